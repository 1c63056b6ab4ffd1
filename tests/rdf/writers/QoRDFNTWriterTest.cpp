/*
 * Builds small repositories, either from statements added in code or from N-Triples text that is
 * read in, and compares the N-Triples text written from them with the exact text expected. Text
 * productions mostly go through NTWriterModel::Write, which takes a window size; some tests drive
 * QoRDFSerializingToNTBufferImpl themselves through First, Next and Restart to look at window
 * bounds. Loaded models carry recorded comments, blank lines and statement order, and a production
 * must follow these without using them up. The recording run of QoRDFNTWriterHolder is different:
 * it stores new positions in the statements, which later productions then follow.
 */
#include "rdf/writers/QoRDFNTWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "tests/rdf/writers/RDFWriterTestSupport.h"
#include "tests/support/TestPaths.h"

namespace
{

// A null datatype or language becomes a default QoSymbol, which the writer treats as absent:
// NTWriterLiteral(u"plain") is written as "plain" with neither ^^ nor @ behind it.
QoSymbol NTWriterLiteral(const char16_t* text, const char16_t* datatype = nullptr,
                         const char16_t* language = nullptr)
{
    return QoRDFLiteral::Create(QoSymbol(text), datatype ? QoSymbol(datatype) : QoSymbol(),
                                language ? QoSymbol(language) : QoSymbol());
}

// The size goes along with the pointer, because a U+0000 inside the text would otherwise end it
// early. The escaped line is converted to UTF-8 so that it can be compared with ordinary string
// literals.
std::string NTWriterEscaped(const std::u16string& text)
{
    std::u16string line;
    QoRDFNTWriter::AppendEscapedLiteralText(QoSymbol(text.c_str(), text.size()), line);
    return Utf8(line);
}

} // namespace

TEST(RDFNTWriterTest, EscapesLiteralTextUnitByUnit)
{
    struct Case
    {
        // A std::u16string and not a pointer, so that a case can hold an embedded U+0000 or half
        // of a surrogate pair.
        std::u16string text;
        std::string written;
    };
    // Printable ASCII stays as it is, apart from the quote and the backslash; the other characters
    // get a short escape or uppercase hex digits. U+1F600 is stored as D83D DE00: (D83D - D800) *
    // 400 + (DE00 - DC00) + 10000, all in hex, gives 1F600 and so one eight-digit escape.
    const Case cases[] = {
        {u"a\tb\nc\rd\"e\\f", "a\\tb\\nc\\rd\\\"e\\\\f"},
        {u"caf\u00e9", "caf\\u00E9"},
        {u"\u007f", "\\u007F"},
        {u"<#~ !", "<#~ !"},
        {std::u16string(1, u'\u0001'), "\\u0001"},
        // U+0000 is a character of the text, not its end.
        {std::u16string(u"a\0b", 3), "a\\u0000b"},
        {u"\u20ac", "\\u20AC"},
        // One character above U+FFFF is one \U escape, not two escapes of its surrogates.
        {u"\U0001F600", "\\U0001F600"},
        {u"x\U0010FFFFy", "x\\U0010FFFFy"},
        // A lone surrogate has no code point: it stays one \u escape.
        {std::u16string(1, char16_t(0xD83D)) + u"a", "\\uD83Da"},
        {std::u16string(1, char16_t(0xDE00)), "\\uDE00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NTWriterEscaped(c.text), c.written) << Utf8(c.text);
}

// The predicates p1 to p6 are added in their alphabetical order, so the expected text does not
// depend on whether order of addition or of predicate decides.
TEST(RDFNTWriterTest, WritesEveryKindOfTerm)
{
    NTWriterModel model;
    const QoRDFResource s = model.Resource(u"http://a.example/s");
    QoRDFResource named;
    named.SetNodeID(QoSymbol(u"x"));
    // Registering returns the resource to use from here on, so the result replaces the local one
    // before a statement refers to it.
    named = model.repository.RegisterResource(named);
    model.Add(s, u"http://a.example/p1", NTWriterLiteral(u"chat", nullptr, u"en"));
    model.Add(s, u"http://a.example/p2", NTWriterLiteral(u"1", u"http://www.w3.org/2001/XMLSchema#int"));
    model.Add(s, u"http://a.example/p3", named);
    model.Add(s, u"http://a.example/p4",
              NTWriterLiteral(u"<a>b</a>", u"http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral"));
    model.Add(s, u"http://a.example/p5", model.Resource(u"http://a.example/o#\u00e9"));
    model.Add(s, u"http://a.example/p6", NTWriterLiteral(u"plain"));
    EXPECT_EQ(model.Write(),
              "<http://a.example/s> <http://a.example/p1> \"chat\"@en .\n"
              "<http://a.example/s> <http://a.example/p2> \"1\"^^<http://www.w3.org/2001/XMLSchema#int> .\n"
              "<http://a.example/s> <http://a.example/p3> _:x .\n"
              "<http://a.example/s> <http://a.example/p4> "
              "\"<a>b</a>\"^^<http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral> .\n"
              "<http://a.example/s> <http://a.example/p5> <http://a.example/o#\xC3\xA9> .\n"
              "<http://a.example/s> <http://a.example/p6> \"plain\" .\n");
}

// Anonymous nodes get numbers in the order in which the text first mentions them, and keep them
// for the rest of that text: a is the object of the first line and b that of the second, so the
// third line repeats both labels.
TEST(RDFNTWriterTest, LabelsAnonymousNodesOncePerProductionAvoidingNamedOnes)
{
    for (const bool clash : {false, true})
    {
        NTWriterModel model;
        QoRDFResource a;
        a.MakeAnonymous(&model.repository);
        a = model.repository.RegisterResource(a);
        QoRDFResource b;
        b.MakeAnonymous(&model.repository);
        b = model.repository.RegisterResource(b);
        const QoRDFResource s = model.Resource(u"http://a.example/s");
        model.Add(s, u"http://a.example/p1", a);
        model.Add(a, u"http://a.example/p2", b);
        model.Add(b, u"http://a.example/p3", a);
        // Stays empty without a clash. The p4 line stands last although it shares its subject with
        // the first line, since the lines follow the order of addition here.
        std::string taken;
        if (clash)
        {
            QoRDFResource named;
            // A user's own node that already bears the first label the writer would generate. Its
            // line comes last, so the writer has to know the labels in use before it writes the
            // first line; a and b then become 2 and 3.
            named.SetNodeID(QoSymbol(u"morvane-generated-1"));
            named = model.repository.RegisterResource(named);
            model.Add(s, u"http://a.example/p4", named);
            taken = "<http://a.example/s> <http://a.example/p4> _:morvane-generated-1 .\n";
        }
        const std::string first = clash ? "2" : "1";
        const std::string second = clash ? "3" : "2";
        const std::string expected = "<http://a.example/s> <http://a.example/p1> _:morvane-generated-" +
                                     first + " .\n_:morvane-generated-" + first +
                                     " <http://a.example/p2> _:morvane-generated-" + second +
                                     " .\n_:morvane-generated-" + second +
                                     " <http://a.example/p3> _:morvane-generated-" + first + " .\n" + taken;
        EXPECT_EQ(model.Write(), expected) << "clash " << clash;
        // A new production starts its numbering again.
        EXPECT_EQ(model.Write(), expected) << "clash " << clash;
    }
}

TEST(RDFNTWriterTest, EveryWindowSizeGivesTheSameText)
{
    const std::string text =
        "# head\n\n<http://a.example/s> <http://a.example/p> \"v\\u00E9\" .\n"
        "# before two\n\n<http://a.example/s> <http://a.example/q> <http://a.example/o> .\n"
        "# tail\n";
    NTWriterModel model(text);
    ASSERT_TRUE(model.ok);
    for (size_t window : {1u, 2u, 3u, 7u, 16u, 63u, 64u, 256u, 16384u})
        EXPECT_EQ(model.Write(window), text) << "window " << window;
}

TEST(RDFNTWriterTest, RecordedLayoutsComeBackAsTheyWereRead)
{
    // Layouts that must not be normalised: the number of blank lines before, between and after
    // statements, the place of a comment relative to them, and the labels of named blank nodes.
    const char* texts[] = {
        // A comment block right above the first statement is the header.
        "# head\n<http://a.example/s> <http://a.example/p> \"1\" .\n",
        // Only comments: they are all trailing lines.
        "# one\n# two\n",
        "\n\n# after blank lines\n\n<http://a.example/s> <http://a.example/p> \"1\" .\n\n\n",
        "<http://a.example/s> <http://a.example/p> \"1\" .\n\n\n# between\n"
        "<http://a.example/s> <http://a.example/q> \"2\" .\n",
        // A label used twice as object is kept.
        "_:n <http://a.example/p> _:m .\n_:o <http://a.example/p> _:m .\n",
    };
    for (const char* text : texts)
    {
        NTWriterModel model(text);
        ASSERT_TRUE(model.ok) << text;
        EXPECT_EQ(model.Write(), text);
    }
}

TEST(RDFNTWriterTest, ReadAllAndRestartGiveTheWholeTextAgain)
{
    const std::string text = "# c\n<http://a.example/s> <http://a.example/p> \"1\" .\n";
    NTWriterModel model(text);
    ASSERT_TRUE(model.ok);
    // A window of 5 characters is far shorter than the text, so ReadAll has to gather many windows
    // into one block.
    QoRefHandle<QoFrameBufferImpl<char16_t>> buffer(new QoRDFSerializingToNTBufferImpl(&model.repository, 5));
    QoMemoryRefCounted all;
    buffer->ReadAll(all);
    ASSERT_FALSE(all.IsNull());
    // The size of the block is in bytes, hence the division to get the number of UTF-16 units.
    EXPECT_EQ(Utf8(std::u16string(static_cast<const char16_t*>(all->data), all->size / sizeof(char16_t))),
              text);
    // After ReadAll has reached the end, Restart must deliver the first window again: the five
    // characters "# c", line feed and "<".
    const char16_t* first = buffer->Restart();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(buffer->windowStart, 0u);
    EXPECT_EQ(std::u16string(first, 5), u"# c\n<");
}

// A production reads the model without changing it: the subject form set here has no effect on the
// N-Triples text and is still attached to the statement afterwards.
TEST(RDFNTWriterTest, ProductionLeavesOtherSourceFormsInPlace)
{
    NTWriterModel model;
    const QoRDFResource s = model.Resource(u"http://a.example/s");
    QoRDFStatement statement = model.Add(s, u"http://a.example/p", NTWriterLiteral(u"1"));
    QoSymbol info;
    SetStatementSubjectForm(info, 3, false);
    statement.SetSourceInfo(info);
    EXPECT_EQ(model.Write(), "<http://a.example/s> <http://a.example/p> \"1\" .\n");
    EXPECT_TRUE(statement.GetSourceInfo().IsSame(info));
}

// The window is exactly as long as the line without its line feed, 64 characters. The first window
// therefore covers 0 to 64 and the second 64 to 65, holding the line feed alone; it must be
// neither lost nor written twice.
TEST(RDFNTWriterTest, WindowFullBeforeTheLineFeedHandsItToTheNextWindow)
{
    const std::string line = "<http://a.example/s> <http://a.example/p> <http://a.example/o> .";
    NTWriterModel model(line + "\n");
    ASSERT_TRUE(model.ok);
    QoRefHandle<QoFrameBufferImpl<char16_t>> buffer(
        new QoRDFSerializingToNTBufferImpl(&model.repository, line.size()));
    const char16_t* first = buffer->First();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(buffer->windowEnd, line.size());
    EXPECT_EQ(first[line.size() - 1], u'.');
    const char16_t* second = buffer->Next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(buffer->windowStart, line.size());
    EXPECT_EQ(buffer->windowEnd, line.size() + 1);
    EXPECT_EQ(second[0], u'\n');
    // At the end of the text Next returns null, and this is what ends the reading loops over a
    // buffer.
    EXPECT_EQ(buffer->Next(), nullptr);
    // The text is produced forwards, so position 0 cannot be loaded again once the window has
    // moved on. Restart is the way back to the start.
    EXPECT_FALSE(buffer->Load(0));
    // The characters before the window are gone, as the buffer announces.
    EXPECT_EQ(buffer->GetByteSize(), -1);
    EXPECT_FALSE(buffer->CanSeekBack(0));
}

// A null repository is accepted and gives null from the first window on; a repository without
// statements gives the empty text.
TEST(RDFNTWriterTest, BufferWithoutRepositoryYieldsNoText)
{
    QoRefHandle<QoFrameBufferImpl<char16_t>> buffer(new QoRDFSerializingToNTBufferImpl(nullptr, 256));
    EXPECT_EQ(buffer->First(), nullptr);
    EXPECT_EQ(buffer->Next(), nullptr);
    NTWriterModel empty;
    EXPECT_EQ(empty.Write(), "");
}

TEST(RDFNTWriterTest, KeepsCommentsBlankLinesAndOrderAndPlacesEdits)
{
    // Out of predicate order on purpose: the recorded order wins over the index's.
    const std::string text = "# header\n"
                             "  # indented\n"
                             "\n"
                             "<http://a.example/s> <http://a.example/z> \"1\" .\n"
                             "# about y\n"
                             "\n"
                             "<http://a.example/s> <http://a.example/y> \"2\" .\n"
                             "<http://a.example/s> <http://a.example/x> \"3\" .\n"
                             "# end\n";
    NTWriterModel model(text);
    ASSERT_TRUE(model.ok);
    // The reader keeps a comment from its first character on.
    const std::string unindented = "# header\n# indented\n" + text.substr(text.find("\n\n") + 1);
    // The search finds the line feed that ends the indented comment, and one further on begins the
    // blank line. The expected text thus differs from the input only by the two spaces before "#
    // indented".
    EXPECT_EQ(model.Write(), unindented);

    // An added statement has no recorded place. It goes behind the last recorded statement but
    // before the trailing "# end", although its predicate sorts before x, y and z.
    model.Add(model.Resource(u"http://a.example/s"), u"http://a.example/a", NTWriterLiteral(u"new"));
    QoRDFStatement y = model.Find(u"http://a.example/y");
    QoRDFResource subject = y.GetSubject();
    QoRDFStatementIterator at = subject.FindStatement(y);
    // The removed statement takes the lines recorded above it along: "# about y" and the blank
    // line below that comment disappear with it.
    ASSERT_TRUE(subject.RemoveStatement(at));
    EXPECT_EQ(model.Write(), "# header\n# indented\n\n"
                             "<http://a.example/s> <http://a.example/z> \"1\" .\n"
                             "<http://a.example/s> <http://a.example/x> \"3\" .\n"
                             "<http://a.example/s> <http://a.example/a> \"new\" .\n"
                             "# end\n");
}

TEST(RDFNTWriterTest, TwoProductionsGiveTheSameText)
{
    const std::string text = "# header\n\n"
                             "<http://a.example/s> <http://a.example/z> \"1\" .\n"
                             "# about y\n"
                             "<http://a.example/s> <http://a.example/y> \"2\" .\n";
    NTWriterModel model(text);
    ASSERT_TRUE(model.ok);
    model.Add(model.Resource(u"http://a.example/s"), u"http://a.example/a", NTWriterLiteral(u"new"));
    // The first production must leave the recorded layout and the place of the added statement as
    // they were, or the second one below would give another text.
    const std::string once = model.Write(16384);
    EXPECT_EQ(once, text + "<http://a.example/s> <http://a.example/a> \"new\" .\n");
    // The text view's refresh, then Save: the recorded comments and order are still there.
    EXPECT_EQ(model.Write(256), once);
    EXPECT_FALSE(model.Find(u"http://a.example/y").GetSourceInfo().IsNull());
}

TEST(RDFNTWriterTest, StatementsWithoutObjectOrFromImportsAreNotWritten)
{
    NTWriterModel model("<http://a.example/s> <http://a.example/p> \"kept\" .\n");
    ASSERT_TRUE(model.ok);
    const QoRDFResource s = model.Resource(u"http://a.example/s");
    QoRDFStatement imported = model.Add(s, u"http://a.example/i", NTWriterLiteral(u"imported"));
    // Add has put the statement into the model like any other; a document other than the main one
    // marks it as imported, and it is left out of the text.
    imported.SetDocument(QoSymbol(u"file:///tmp/other.nt"));
    QoRDFStatement bare = model.Add(s, u"http://a.example/b", NTWriterLiteral(u"bare"));
    // Without an object there is no complete triple to write, so the statement is skipped instead
    // of giving a broken line.
    bare.ClearObject();
    EXPECT_EQ(model.Write(), "<http://a.example/s> <http://a.example/p> \"kept\" .\n");
}

TEST(RDFNTWriterTest, RecordingRunStoresStatementNumbersAndLines)
{
    NTWriterModel model("# one\n\n<http://a.example/s> <http://a.example/z> \"1\" .\n"
                        "<http://a.example/s> <http://a.example/y> \"2\" .\n");
    ASSERT_TRUE(model.ok);
    model.Add(model.Resource(u"http://a.example/s"), u"http://a.example/a", NTWriterLiteral(u"new"));
    QoRDFNTWriterHolder holder(&model.repository);
    // No text is looked at here: the run is made for the numbers and lines that it stores in the
    // source info of the statements.
    holder.WriteNTriplesPositions(0);
    struct Expected
    {
        const char16_t* predicate;
        unsigned number;
        unsigned line;
    };
    for (const Expected& e : {Expected{u"http://a.example/z", 1, 3}, Expected{u"http://a.example/y", 2, 4},
                              Expected{u"http://a.example/a", 3, 5}})
    {
        const QoRDFStatement statement = model.Find(e.predicate);
        EXPECT_EQ(GetNTStatementIndex(statement.GetSourceInfo()), e.number) << Utf8(e.predicate);
        EXPECT_EQ(GetNTStatementLine(statement.GetSourceInfo()), e.line) << Utf8(e.predicate);
        // Recording makes the stored positions match the present terms, so no term may still be
        // flagged as changed.
        EXPECT_FALSE(statement.IsSubjectChangedFlag() || statement.IsPredicateChangedFlag() ||
                     statement.IsObjectChangedFlag());
    }
    // The added statement is now one of the recorded ones: a later addition follows it.
    model.Add(model.Resource(u"http://a.example/s"), u"http://a.example/0", NTWriterLiteral(u"later"));
    EXPECT_EQ(model.Write(), "# one\n\n<http://a.example/s> <http://a.example/z> \"1\" .\n"
                             "<http://a.example/s> <http://a.example/y> \"2\" .\n"
                             "<http://a.example/s> <http://a.example/a> \"new\" .\n"
                             "<http://a.example/s> <http://a.example/0> \"later\" .\n");
}

TEST(RDFNTWriterTest, RecordingRunDropsSourceFormsOfAnotherNotation)
{
    NTWriterModel model("<http://a.example/s> <http://a.example/z> \"1\" .\n");
    ASSERT_TRUE(model.ok);
    // Takes away the repository info that the load left. The recording run must still give the
    // statement its line, and must not set the repository info itself.
    model.repository.SetRepositoryInfo(QoSymbol());
    QoRDFNTWriterHolder holder(&model.repository);
    holder.WriteNTriplesPositions(0);
    EXPECT_TRUE(model.repository.GetRepositoryInfo().IsNull());
    EXPECT_EQ(GetNTStatementLine(model.Find(u"http://a.example/z").GetSourceInfo()), 1u);
}

TEST(RDFNTWriterTest, EditBetweenTwoWindowsDoesNotDisturbTheProduction)
{
    NTWriterModel model;
    const QoRDFResource s = model.Resource(u"http://a.example/s");
    model.Add(s, u"http://a.example/p", NTWriterLiteral(u"1"));
    QoRDFStatement second = model.Add(s, u"http://a.example/q", NTWriterLiteral(u"2"));
    QoRefHandle<QoFrameBufferImpl<char16_t>> buffer(new QoRDFSerializingToNTBufferImpl(&model.repository, 4));
    std::u16string text;
    const char16_t* data = buffer->First();
    ASSERT_NE(data, nullptr);
    // The window is full at four characters, so the production has begun but has not yet reached
    // the second statement.
    text.append(data, 4);
    // The text in progress is the model as it was when the production started.
    QoRDFResource subject = second.GetSubject();
    QoRDFStatementIterator at = subject.FindStatement(second);
    ASSERT_TRUE(subject.RemoveStatement(at));
    // Pruning goes further than removal: it has the repository let go of the removed statement
    // while the buffer still has to write it.
    model.repository.PruneRemovedStatements();
    // The length comes from the window bounds and not from the size asked for, as the last window
    // of a text may be shorter.
    for (data = buffer->Next(); data != nullptr; data = buffer->Next())
        text.append(data, static_cast<size_t>(buffer->windowEnd - buffer->windowStart));
    EXPECT_EQ(Utf8(text), "<http://a.example/s> <http://a.example/p> \"1\" .\n"
                          "<http://a.example/s> <http://a.example/q> \"2\" .\n");
    // A new production starts from the edited model and no longer has the removed statement.
    EXPECT_EQ(model.Write(), "<http://a.example/s> <http://a.example/p> \"1\" .\n");
}
