/*
 * Loads N-Triples text through QoRDFNTLoader and checks the graph, the problem list, the error
 * text and the line count that come out. Many tests go through NTRead, which performs one load in
 * its constructor and keeps the results; tests that need other window sizes, or several loads into
 * one repository, drive the loader themselves. Graphs are compared as text lines from
 * ReaderGraphLines, not by the order of statements in the input. The helpers below the loader
 * (name table, hash, unit search, plain shape test) are checked directly against a simpler
 * equivalent. The suite tests read files under QO_TESTDATA_DIR, skip when their folder or manifest
 * is absent, and compare with outside parsers whose output is read back through the same loader.
 */
#include "rdf/readers/QoRDFNTLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"
#include "tests/rdf/readers/RDFReaderTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace
{

// One finished load with all that the assertions look at. The work is done in the constructor, so
// a test writes the input and then only inspects the members; a failed load is not an exception
// but ok == false with message and line filled in.
struct NTRead
{
    // The loader gets the addresses of repository and problems, and statements refer back to the
    // repository (NamesMetAgainAreOneObject compares GetRepository() with &read.repository). Both
    // therefore have to live as long as the assertions, not just as long as the load.
    QoRDFRepository repository;
    QoRDFProblemList problems;
    bool ok = false;
    QoString message;
    // Counted from 0 when the load fails: an error on the third line leaves 2 here. After a
    // successful load it is the number of lines read, and a last line without a line end counts
    // too.
    unsigned line = 0;

    explicit NTRead(const std::string& text, bool rename = false, bool isImport = false,
                    const char16_t* location = u"/tmp/t.nt")
    {
        // The loader is local to the constructor, so its message and line are copied to members
        // before it goes; the repository and the problems were written in place.
        QoRDFNTLoader loader(&repository, &problems);
        ok = loader.Load(ReaderTextSource(text, location), isImport, rename);
        message = loader.message;
        line = loader.line;
    }
    std::vector<std::string> Lines() const { return ReaderGraphLines(repository); }
    std::string Message() const { return Utf8(message); }
};

// The text in windows of chunk units each.
QoRDFTextSource ChunkedSource(const std::u16string& text, size_t chunk, const char16_t* location)
{
    // The text reaches the loader in pieces instead of as one block, which is how a name, an
    // escape or a CR LF pair can be made to lie across a window border. The new buffer is handed
    // straight to the QoTextFrameBuffer handle and nothing here keeps another pointer to it.
    QoRDFTextSource source;
    source.location = location;
    source.text = QoTextFrameBuffer(new scannertest::WindowedBuffer(text, chunk, true));
    return source;
}

std::vector<std::string> NTLines(std::initializer_list<const char*> lines)
{
    return std::vector<std::string>(lines.begin(), lines.end());
}

} // namespace

// The six statements end in CR LF, CR, LF, LF, LF and the end of the text, so one read covers each
// kind of line end as well as resource, blank node, typed, tagged, empty and XML literal objects.
// The fourth has its period right after the label _:b1, which must not become part of the label.
TEST(RDFNTLoaderTest, ReadsStatementsOfEveryObjectKind)
{
    NTRead read("<http://a.example/s> <http://a.example/p> <http://a.example/o> .\r\n"
                "_:b1 <http://a.example/p> \"x\"@en-GB .\r"
                "<http://a.example/s> <http://a.example/q> \"1\"^^<http://www.w3.org/2001/XMLSchema#int> .\n"
                "<http://a.example/s> <http://a.example/r> _:b1.\n"
                "<http://a.example/s> <http://a.example/e> \"\" .\n"
                "<http://a.example/s> <http://a.example/x> "
                "\"<a>b</a>\"^^<http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral> .");
    ASSERT_TRUE(read.ok) << read.Message();
    const std::vector<std::string> lines = read.Lines();
    // The expected lines are in byte order, not input order: '<' sorts before '_', so the blank
    // node's statement moves from second to last place.
    EXPECT_EQ(
        lines,
        NTLines({"<http://a.example/s> <http://a.example/e> \"\"",
                 "<http://a.example/s> <http://a.example/p> <http://a.example/o>",
                 "<http://a.example/s> <http://a.example/q> \"1\"^^<http://www.w3.org/2001/XMLSchema#int>",
                 "<http://a.example/s> <http://a.example/r> _:b1",
                 "<http://a.example/s> <http://a.example/x> "
                 "\"<a>b</a>\"^^<http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral>",
                 "_:b1 <http://a.example/p> \"x\"@en-GB"}));
    EXPECT_EQ(read.repository.GetMainDocument().c_str(), std::u16string(u"file:///tmp/t.nt"));
    EXPECT_EQ(read.line, 6u);
}

// Escapes, the lenient base-16 conversion and the white-space test.
TEST(RDFNTLoaderTest, LiteralEscapes)
{
    struct Case
    {
        // Raw N-Triples source including its quotes, so the backslashes are the loader's to
        // interpret and not the compiler's. A character beyond the 16-bit range is expected as a
        // surrogate pair: \U0001F600 must come out as the two units D83D DE00.
        const char* literal;
        std::u16string text; // empty: malformed
    };
    const Case cases[] = {
        {R"("a\"b\\c\n\r\t")", u"a\"b\\c\n\r\t"},
        {R"("\u00e9")", u"\u00e9"},
        {R"("\U0001F600")", u"\U0001F600"},
        {R"("\u 0e9")", u"\u00e9"}, // leading blank, as the unsigned conversion allows
        {R"("\u+0e9")", u"\u00e9"}, // a sign
        {R"("\u0x41")", u"A"},      // a 0x
        {R"("\u-041")", u""},       // a minus would wrap round
        {R"("\u00g9")", u""},       // not a digit
        {R"("\u0x")", u""},         // nothing after the 0x (and too short)
        {R"("\U00110000")", u""},   // beyond Unicode
        {R"("\q")", u""},           // unknown escape
        {R"("abc)", u""},           // no closing quote
        {R"("\u00e")", u""},        // too short before the end of the line
    };
    for (const Case& c : cases)
    {
        // Each literal is put in as the object of an otherwise valid statement, so a failure can
        // only come from the literal itself.
        NTRead read(std::string("<http://a.example/s> <http://a.example/p> ") + c.literal + " .");
        // An empty expected text stands for refusal, so this table cannot hold a literal that is
        // validly empty; the empty literal is covered in ReadsStatementsOfEveryObjectKind.
        if (c.text.empty())
        {
            EXPECT_FALSE(read.ok) << c.literal;
            EXPECT_EQ(read.Message(), "Malformed or incomplete literal.") << c.literal;
            continue;
        }
        ASSERT_TRUE(read.ok) << c.literal << ": " << read.Message();
        const QoRDFResource s = read.repository.FindResourceByText(u"http://a.example/s");
        ASSERT_FALSE(s.IsNull());
        ASSERT_EQ(s.GetStatements().size(), 1u);
        EXPECT_EQ(std::u16string(QoRDFLiteral::Of(s.GetStatements().begin()->GetObject()).GetText().c_str()),
                  c.text)
            << c.literal;
    }
}

// N-Triples allows a raw U+0000 in a literal; the literal keeps it and what follows.
TEST(RDFNTLoaderTest, RawNulInALiteralIsKept)
{
    // The explicit lengths are needed because std::string built from a plain character pointer
    // stops at the first NUL: the first text would be empty and the second just "a". One case has
    // the NUL in front and the other in the middle, so text on both sides of it is covered.
    for (const std::string& literal : {std::string("\0a", 2), std::string("a\0b", 3)})
    {
        NTRead read("<http://a.example/s> <http://a.example/p> \"" + literal + "\" .");
        ASSERT_TRUE(read.ok) << read.Message();
        const QoRDFResource s = read.repository.FindResourceByText(u"http://a.example/s");
        ASSERT_FALSE(s.IsNull());
        ASSERT_EQ(s.GetStatements().size(), 1u);
        const QoSymbol text = QoRDFLiteral::Of(s.GetStatements().begin()->GetObject()).GetText();
        // Built from pointer and count, since c_str() alone would be cut at the U+0000 and lose
        // what follows. Without the count "\0a" would compare as an empty text even if the loader
        // had kept both units.
        EXPECT_EQ(std::u16string(text.c_str(), static_cast<size_t>(text.GetCount())),
                  std::u16string(literal.begin(), literal.end()));
    }
}

// The accepted units include line and paragraph layout characters and wide Unicode spaces. The
// refused ones are chosen as near misses: the no-break spaces U+00A0, U+2007 and U+202F, the zero
// width space U+200B, and U+0000, which must not count as white space because a literal may hold
// it raw.
TEST(RDFNTLoaderTest, WhiteSpaceTestIsLocaleFree)
{
    for (char16_t c :
         {u'\t', u'\n', u'\v', u'\f', u'\r', u' ', u'\u1680', u'\u2000', u'\u200A', u'\u2028', u'\u3000'})
        EXPECT_TRUE(QoRDFNTIsWhiteSpace(c)) << int(c);
    for (char16_t c : {u'a', u'\u00A0', u'\u2007', u'\u202F', u'\u200B', u'\0'})
        EXPECT_FALSE(QoRDFNTIsWhiteSpace(c)) << int(c);
    // An ideographic space separates the parts of a statement.
    NTRead read("<http://a.example/s>\u3000<http://a.example/p>\u3000<http://a.example/o>\u3000.");
    EXPECT_TRUE(read.ok) << read.Message();
}

// Each syntax error: its text, and the line it is reported at (counted from 0; 0 gives no position).
TEST(RDFNTLoaderTest, SyntaxErrors)
{
    struct Case
    {
        // One input line without its line end. The same text is read twice below, once as the
        // whole document and once between other lines, so it must not contain a line end of its
        // own.
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        // The URI runs to the first ">": the blank is percent-encoded and the object is missing.
        {"<http://a.example/s <http://a.example/p> <http://a.example/o> .",
         "Syntax error in specification of statement object!"},
        {"<http://a.example/s> <http://a.example/p> <http://a.example/o .", "Illegal URI specification!"},
        {"<urn:x> <http://a.example/p> <http://a.example/o> .", "URI 'urn:x' is not absolute."},
        {"<s> <http://a.example/p> <http://a.example/o> .", "URI 's' is not absolute."},
        // The parser would take these for local paths: in a document they are references.
        {"</s> <http://a.example/p> <http://a.example/o> .", "URI '/s' is not absolute."},
        {"<//host/s> <http://a.example/p> <http://a.example/o> .", "URI '//host/s' is not absolute."},
        {"_:1a <http://a.example/p> <http://a.example/o> .", "Node ID '1a' is not an NCName."},
        {"_1 <http://a.example/p> <http://a.example/o> .", "Syntax error in node ID."},
        {"\"s\" <http://a.example/p> <http://a.example/o> .",
         "Syntax error in specification of subject resource!"},
        {"<http://a.example/s> _:p <http://a.example/o> .",
         "Syntax error in specification of predicate resource!"},
        {"<http://a.example/s> <http://a.example/p> o .",
         "Syntax error in specification of statement object!"},
        {"<http://a.example/s> <http://a.example/p> <http://a.example/o>",
         "Statement lines must end with a period."},
        {"<http://a.example/s> <http://a.example/p> \"x\"^^ <http://a.example/d> .",
         "Datatype URI must begin with '<'."},
        // Nothing runs on past the line end, though the next line holds what is missing.
        {"<http://a.example/s> <http://a.example/p> \"x .", "Malformed or incomplete literal."},
        {"<http://a.example/s> <http://a.example/p> \"x\\u00", "Malformed or incomplete literal."},
        {"<http://a.example/s> <http://a.example/p> \"x\\", "Malformed or incomplete literal."},
        {"<http://a.example/s> <http://a.example/p>", "Syntax error in specification of statement object!"},
        {"<http://a.example/s> <http://a.example/p", "Illegal URI specification!"},
        // A second statement after the period is refused, not dropped.
        {"<http://a.example/s> <http://a.example/p> <http://a.example/o> . <http://a.example/s> "
         "<http://a.example/p> <http://a.example/o2> .",
         "Statement lines must end with a period."},
    };
    for (const Case& c : cases)
    {
        NTRead first(c.line);
        EXPECT_FALSE(first.ok) << c.line;
        EXPECT_EQ(first.Message(), c.message) << c.line;
        // One failure makes one problem entry. Reading stops at the first syntax error, so a later
        // line cannot add a second entry or hide the first.
        ASSERT_EQ(first.problems.size(), 1u);
        EXPECT_EQ(first.problems[0].kind, QoRDFProblemEntry::KIND_ERROR);
        EXPECT_EQ(GetProblemSourcePosition(first.problems[0].subject).second, 0u) << "line 0 has no position";

        NTRead third(std::string("# c\n<http://a.example/s> <http://a.example/p> <http://a.example/o> .\n") +
                     c.line + "\n<http://a.example/s> <http://a.example/p> <http://a.example/later> .\n");
        EXPECT_FALSE(third.ok);
        EXPECT_EQ(third.line, 2u);
        ASSERT_EQ(third.problems.size(), 1u);
        // The line in the problem's source position and loader.line come out the same, both
        // counted from 0. The message is checked in the problem's first part as well, because a
        // user of the problem list does not see loader.message.
        EXPECT_EQ(GetProblemSourcePosition(third.problems[0].subject).second, 2u);
        ASSERT_FALSE(third.problems[0].parts.empty());
        EXPECT_EQ(Utf8(third.problems[0].parts[0].c_str()), c.message);
        // The earlier statement stays; nothing after the failing line is read; the document is not recorded.
        EXPECT_EQ(third.Lines(), NTLines({"<http://a.example/s> <http://a.example/p> <http://a.example/o>"}))
            << c.line;
        // A failed load keeps the statements already added but does not enter the document in the
        // repository, so the presence of statements does not mean that their document was read to
        // the end.
        EXPECT_TRUE(third.repository.GetDocuments().empty());
    }
}

// Input that a strict reader would refuse but that must go on loading. Tightening the loader
// breaks this test, so a change here is a change of what documents are accepted.
TEST(RDFNTLoaderTest, LeniencyKeptOnPurpose)
{
    // Text after the period that is a comment; a language tag right before the period; an empty tag;
    // an authority without a path; no white space at all.
    NTRead read("<http://a.example/s> <http://a.example/p> \"x\"@en. # note\n"
                "<http://a.example/s> <http://a.example/q> \"y\"@ .\n"
                "<http://a.example><http://a.example/p><http://a.example/o>.\n");
    ASSERT_TRUE(read.ok) << read.Message();
    EXPECT_EQ(read.Lines(), NTLines({"<http://a.example/s> <http://a.example/p> \"x\"@en",
                                     "<http://a.example/s> <http://a.example/q> \"y\"",
                                     "<http://a.example> <http://a.example/p> <http://a.example/o>"}));
}

TEST(RDFNTLoaderTest, CommentsHeaderAndLines)
{
    // Header ended by a blank line; comments between statements go to the second; trailing comments.
    NTRead read(
        "# head 1\n# head 2\n\n# c1\n<http://a.example/s> <http://a.example/p> <http://a.example/o> .\n"
        "  # c2\n<http://a.example/s> <http://a.example/p> <http://a.example/o2> .\n# tail",
        false);
    ASSERT_TRUE(read.ok) << read.Message();
    // The comments are kept in the source information, not in the graph: header and trailing
    // comments hang on the repository, and the comments before a statement hang on that statement.
    // This is what lets them be found again after loading.
    const QoSymbol& repositoryInfo = read.repository.GetRepositoryInfo();
    const QoSymbol& header = GetNTHeaderComments(repositoryInfo);
    // Three entries for two comments: "# head 1", "# head 2" and a null symbol that stands for the
    // blank line. Code that walks the header has to expect the null entry; a header without a
    // closing blank line has none, as the noBlank read at the end shows with a count of 1.
    ASSERT_EQ(header.GetCount(), 3u);
    EXPECT_EQ(Utf8(header.VectorGetAt(0).c_str()), "# head 1");
    EXPECT_TRUE(header.VectorGetAt(2).IsNull()) << "the blank line closes the header";
    ASSERT_EQ(GetNTTrailingComments(repositoryInfo).GetCount(), 1u);
    EXPECT_EQ(Utf8(GetNTTrailingComments(repositoryInfo).VectorGetAt(0).c_str()), "# tail");

    const QoRDFResource s = read.repository.FindResourceByText(u"http://a.example/s");
    // Keyed by the object's text, since the two statements share subject and predicate and the
    // order in which GetStatements() delivers them is not relied on.
    std::map<std::string, QoSymbol> infos;
    for (const QoRDFStatement& statement : s.GetStatements())
        infos[ReaderTermText(statement.GetObject())] = statement.GetSourceInfo();
    const QoSymbol& first = infos["<http://a.example/o>"];
    const QoSymbol& second = infos["<http://a.example/o2>"];
    EXPECT_EQ(GetNTStatementIndex(first), 0u);
    EXPECT_EQ(GetNTStatementLine(first), 4u);
    ASSERT_EQ(GetNTStatementComments(first).GetCount(), 1u);
    EXPECT_EQ(Utf8(GetNTStatementComments(first).VectorGetAt(0).c_str()), "# c1");
    EXPECT_EQ(GetNTStatementIndex(second), 1u);
    EXPECT_EQ(GetNTStatementLine(second), 6u);
    ASSERT_EQ(GetNTStatementComments(second).GetCount(), 1u);
    // The comment was indented by two blanks in the input and is stored from its '#' on.
    EXPECT_EQ(Utf8(GetNTStatementComments(second).VectorGetAt(0).c_str()), "# c2");

    // Without a blank line the block above the first statement is still the header.
    NTRead noBlank("# only\n<http://a.example/s> <http://a.example/p> <http://a.example/o> .\n");
    // The comment goes to the header and not to the statement below it, although nothing separates
    // the two. Only once a blank line has closed the header does a comment above the first
    // statement belong to that statement, as "# c1" does above.
    EXPECT_EQ(GetNTHeaderComments(noBlank.repository.GetRepositoryInfo()).GetCount(), 1u);
}

TEST(RDFNTLoaderTest, PiecesOfTheFrameBufferJoin)
{
    // A line split over windows, and a CR LF split between two windows.
    const std::u16string text = u"<http://a.example/s> <http://a.example/p> <http://a.example/o> .\r\n"
                                u"<http://a.example/s> <http://a.example/p> \"long literal\" .\r\n";
    // The first line has 64 units before its CR, so find gives 64 and the window size is 65: the
    // first window ends with the CR and the second begins with the LF. The remaining 61 units fit
    // into the second window.
    const QoRDFTextSource source = ChunkedSource(text, text.find(u'\r') + 1, u"/tmp/pieces.nt");
    QoRDFRepository repository;
    QoRDFProblemList problems;
    QoRDFNTLoader loader(&repository, &problems);
    ASSERT_TRUE(loader.Load(source, false, false)) << Utf8(loader.message);
    // Blank lines are legal, so a CR LF taken for two line ends would still load both statements;
    // only the line count would show it, with 3 instead of 2.
    EXPECT_EQ(loader.line, 2u) << "CR LF across windows is one line end";
    EXPECT_EQ(ReaderGraphLines(repository).size(), 2u);
}

// Whatever the windows of the frame buffer, the read is the same: lines cut anywhere, CR LF split
// between windows, and a failing line reported at the same line.
TEST(RDFNTLoaderTest, EveryWindowSizeReadsTheSame)
{
    const std::u16string good = u"# header\r\n\r\n"
                                u"<http://a.example/s> <http://a.example/p> <http://a.example/o> .\r\n"
                                u"# before the second\r"
                                u"<http://a.example/s> <http://a.example/q> \"t\\u0041b\tc\"@en . # after\n"
                                u"\n"
                                u"  _:b <http://a.example/p> \"\\\"q\"^^<http://a.example/d> .\r\n"
                                u"<http://a.example/s> <http://a.example/p> _:b .\r"
                                u"# trailing";
    const std::u16string bad = u"<http://a.example/s> <http://a.example/p> <http://a.example/o> .\r\n"
                               u"<http://a.example/s> <http://a.example/q> \"ok\" .\n"
                               u"<http://a.example/s> <http://a.example/p> \"cut\r"
                               u"\" .\n";
    struct Result
    {
        // Plain copies of everything compared, because the repository and the loader end with each
        // call of the lambda. The defaulted comparison covers all members, so a member added here
        // takes part in the check at once.
        bool ok = false;
        unsigned line = 0;
        std::string message;
        std::vector<std::string> lines;
        std::vector<unsigned> statementLines;
        size_t header = 0;
        size_t trailing = 0;
        bool operator==(const Result&) const = default;
    };
    const auto read = [](const std::u16string& text, size_t chunk)
    {
        const QoRDFTextSource source = ChunkedSource(text, chunk, u"/tmp/windows.nt");
        QoRDFRepository repository;
        QoRDFProblemList problems;
        QoRDFNTLoader loader(&repository, &problems);
        Result result;
        result.ok = loader.Load(source, false, false);
        result.line = loader.line;
        result.message = Utf8(loader.message);
        result.lines = ReaderGraphLines(repository);
        // The predicate index is walked to reach the statements of all subjects in one loop. Its
        // order is not part of the comparison, hence the sort of the line numbers that follows.
        for (const QoRDFStatement& statement : repository.GetPredicateIndex())
            result.statementLines.push_back(GetNTStatementLine(statement.GetSourceInfo()));
        std::sort(result.statementLines.begin(), result.statementLines.end());
        result.header = GetNTHeaderComments(repository.GetRepositoryInfo()).GetCount();
        result.trailing = GetNTTrailingComments(repository.GetRepositoryInfo()).GetCount();
        return result;
    };
    // The read in a single window is the reference, and it is checked against fixed numbers first;
    // otherwise a loader wrong in the same way for every window size would still agree with
    // itself.
    const Result whole = read(good, good.size());
    ASSERT_TRUE(whole.ok) << whole.message;
    EXPECT_EQ(whole.line, 9u);
    EXPECT_EQ(whole.lines.size(), 4u);
    EXPECT_EQ(whole.statementLines, (std::vector<unsigned>{2, 4, 6, 7}));
    EXPECT_EQ(whole.header, 2u);
    EXPECT_EQ(whole.trailing, 1u);
    const Result wholeBad = read(bad, bad.size());
    EXPECT_FALSE(wholeBad.ok);
    EXPECT_EQ(wholeBad.line, 2u);
    EXPECT_EQ(wholeBad.message, "Malformed or incomplete literal.");
    // Each size from one unit up to one less than the whole text is tried, so every position in
    // both texts becomes a window border at least once.
    for (const auto& [text, expected] : {std::pair{&good, &whole}, std::pair{&bad, &wholeBad}})
        for (size_t chunk = 1; chunk < text->size(); ++chunk)
            EXPECT_TRUE(read(*text, chunk) == *expected)
                << Utf8(text->substr(0, 20).c_str()) << " in windows of " << chunk;
}

TEST(RDFNTLoaderTest, NamesMetAgainAreOneObject)
{
    NTRead read("<http://a.example/s> <http://a.example/p> \"x\"^^<http://www.w3.org/2001/XMLSchema#int> .\n"
                "<http://a.example/o> <http://a.example/p> \"y\"^^<http://www.w3.org/2001/XMLSchema#int> .\n"
                "<http://a.example/s> <http://a.example/q> \"z\"@en .\n"
                "<http://a.example/o> <http://a.example/q> \"w\"@en .\n"
                "<http://a.example/s> <http://a.example/p> <http://a.example/o> .\n"
                // Fails after its subject: the subject is not left registered.
                "<http://a.example/t> <http://a.example/p> .\n");
    // The load fails on purpose at its sixth line. The five statements before it stay and are
    // examined, while the name first met on the failing line must not have entered the repository.
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(read.line, 5u);
    const QoRDFResource s = read.repository.FindResourceByText(u"http://a.example/s");
    const QoRDFResource o = read.repository.FindResourceByText(u"http://a.example/o");
    ASSERT_FALSE(s.IsNull());
    ASSERT_FALSE(o.IsNull());
    EXPECT_TRUE(read.repository.FindResourceByText(u"http://a.example/t").IsNull());
    EXPECT_EQ(s.GetStatements().size(), 3u);
    EXPECT_EQ(read.repository.GetPredicateIndex().size(), 5u);
    std::vector<QoRDFLiteral> typed;
    std::vector<QoRDFLiteral> tagged;
    for (const QoRDFStatement& statement : read.repository.GetPredicateIndex())
    {
        // The statements are checked for pointing at shared objects, not just at equal texts: the
        // repository is the same one, and the object of the fifth statement is the very resource
        // that is the subject of the second and fourth.
        EXPECT_EQ(statement.GetPredicate().GetRepository(), &read.repository);
        if (statement.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE)
        {
            EXPECT_TRUE(statement.GetObjectResource().IsSame(o));
        }
        // Of() gives a null literal for a resource object, so the one statement with a resource
        // falls out here. The other four divide into two typed and two tagged literals.
        const QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
        if (!literal.IsNull())
            (literal.GetKind() == QoRDFLiteral::KIND_TYPED ? typed : tagged).push_back(literal);
    }
    ASSERT_EQ(typed.size(), 2u);
    ASSERT_EQ(tagged.size(), 2u);
    EXPECT_EQ(Utf8(typed[1].GetDatatype().c_str()), "http://www.w3.org/2001/XMLSchema#int");
    EXPECT_NE(typed[0].GetXSDDatatype(), nullptr);
    EXPECT_EQ(Utf8(tagged[1].GetLanguage().c_str()), "en");
    EXPECT_TRUE(typed[0].GetDatatype().IsSame(typed[1].GetDatatype())) << "one datatype name for all";
    EXPECT_TRUE(tagged[0].GetLanguage().IsSame(tagged[1].GetLanguage())) << "one language tag for all";
}

// Names read in a row: the text of the last subject or predicate is compared in place, so a name that
// only begins like it, or runs on past it, is another resource.
TEST(RDFNTLoaderTest, NamesInARowAreComparedWhole)
{
    NTRead read("<http://a.example/s> <http://a.example/p> \"1\" .\n"
                "<http://a.example/s> <http://a.example/p> \"2\" .\n"
                "<http://a.example/s2> <http://a.example/p2> \"3\" .\n"
                "<http://a.example/s> <http://a.example/p> \"4\" .\n"
                "<http://a.example/> <http://a.example/p> \"5\" .\n"
                "<http://a.example/s> <http://a.example/p> <http://a.example/s> .\n"
                "_:b <http://a.example/p> \"6\" .\n"
                "<http://a.example/s> <http://a.example/p> \"7\" .\n");
    ASSERT_TRUE(read.ok) << read.Message();
    const QoRDFResource s = read.repository.FindResourceByText(u"http://a.example/s");
    ASSERT_FALSE(s.IsNull());
    // The five are "1", "2", "4", the statement with s itself as object, and "7". A comparison
    // that stopped at the length of the last name would add "3" from s2; the blank node before "7"
    // makes sure that the name is found again after a subject of another kind.
    EXPECT_EQ(s.GetStatements().size(), 5u);
    EXPECT_EQ(read.repository.FindResourceByText(u"http://a.example/s2").GetStatements().size(), 1u);
    EXPECT_EQ(read.repository.FindResourceByText(u"http://a.example/").GetStatements().size(), 1u);
    for (const QoRDFStatement& statement : s.GetStatements())
    {
        EXPECT_TRUE(statement.GetSubject().IsSame(s));
        EXPECT_EQ(Utf8(statement.GetPredicate().GetURI().c_str()), "http://a.example/p");
        if (statement.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE)
        {
            EXPECT_TRUE(statement.GetObjectResource().IsSame(s));
        }
    }

    // The last subject's text with no '>' after it on its line.
    NTRead cut("<http://a.example/s> <http://a.example/p> \"1\" .\n"
               "<http://a.example/s\n");
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.line, 1u);
}

// Enough names to make the table of names met grow several times, each met again afterwards.
TEST(RDFNTLoaderTest, ManyNamesMetAgain)
{
    std::string text;
    // Each pass writes the same 500 statements. Since 31 and 500 have no common factor, (i * 31) %
    // 500 takes each value once, so the objects are the same 500 names in another order and bring
    // in no new resource.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 500; ++i)
            text += "<http://a.example/s" + std::to_string(i) + "> <http://a.example/p" +
                    std::to_string(i % 7) + "> <http://a.example/s" + std::to_string((i * 31) % 500) +
                    "> .\n";
    NTRead read(text);
    ASSERT_TRUE(read.ok) << read.Message();
    // 500 names for subjects and objects plus 7 predicates. A name lost while the table grows
    // would show up when it is met again, as a second resource or a missing statement.
    EXPECT_EQ(read.repository.GetResources().size(), 507u);
    for (int i = 0; i < 500; ++i)
    {
        const std::string digits = std::to_string(i);
        const std::u16string uri = u"http://a.example/s" + std::u16string(digits.begin(), digits.end());
        const QoRDFResource s = read.repository.FindResourceByText(uri.c_str());
        ASSERT_FALSE(s.IsNull()) << i;
        // The second pass repeats the first one's triples, and within one document both copies are
        // kept, so each subject has 2 statements and not 1.
        EXPECT_EQ(s.GetStatements().size(), 2u) << i;
    }
}

// The table on its own, with hashes chosen to collide, and the unit search at every offset.
TEST(RDFNTLoaderTest, NameTableAndUnitSearch)
{
    // The list is complete before the table is filled, because the table is given pointers into
    // these strings. Adding more strings afterwards could move the text of the short ones and
    // leave those pointers dangling.
    std::vector<std::u16string> names;
    for (int i = 0; i < 300; ++i)
    {
        const std::string digits = std::to_string(i);
        names.push_back(u"name" + std::u16string(digits.begin(), digits.end()));
    }
    QoRDFNTDetail::NameTable<int> table;
    // Three hash values for all names: long runs of slots that the look-ups walk through.
    for (size_t i = 0; i < names.size(); ++i)
        table.Add(names[i].data(), names[i].size(), i % 3, static_cast<int>(i));
    // Adds a name a second time under its own hash, 2, but with another value. The loop below must
    // still find 5 for it and never 99.
    table.Add(names[5].data(), names[5].size(), 5 % 3, 99);
    for (size_t i = 0; i < names.size(); ++i)
    {
        // The caller supplies the hash, and it has to be the one used in Add. With about 100 names
        // on each of the three values, equal hashes prove nothing, so the look-up has to compare
        // the texts to find the right entry.
        const auto* found = table.Find(names[i].data(), names[i].size(), i % 3);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->value, static_cast<int>(i)) << "the first value of a name is kept";
        EXPECT_EQ(found->text, names[i].data());
    }
    // Both look-ups use a hash that is present in the table. "name5x" goes one unit beyond a
    // stored name and "name" is only the beginning of many, so either would be found if the
    // lengths were not compared.
    EXPECT_EQ(table.Find(u"name5x", 6, 5 % 3), nullptr);
    EXPECT_EQ(table.Find(u"name", 4, 0), nullptr);
    table.Clear();
    EXPECT_EQ(table.Find(names[0].data(), names[0].size(), 0), nullptr);

    // The hash of a text does not depend on where the text lies.
    const std::u16string a = u"http://a.example/abcdefg";
    // The extra unit in front shifts the same text by two bytes, so a hash that reads several
    // units at a time meets it at another address. Lengths from 0 to 24 cover whole blocks as well
    // as every kind of remainder.
    const std::u16string b = u"x" + a;
    for (size_t length = 0; length <= a.size(); ++length)
        EXPECT_EQ(QoRDFNTDetail::HashUnits(a.data(), length), QoRDFNTDetail::HashUnits(b.data() + 1, length));

    // A URI text scanned and hashed in one pass: the same stop and hash as the search and the hash
    // apart, for every length, start and stop.
    const std::u16string units = u"http://a.example/0123456789abcdefghijklmnop";
    for (const char16_t stop : {u'>', u'\n', u'\r', u'x'})
        for (size_t start = 0; start < 4; ++start)
            for (size_t length = 0; start + length <= units.size(); ++length)
            {
                // Without a stop the text ends right after the URI text.
                std::u16string text = units.substr(0, start + length);
                // 'x' is only a mark for "append nothing"; it also occurs inside the text as an
                // ordinary unit. For the real stops a further '>' follows, so a scan that overran
                // a line end would find a bracket later on and return a wrong position instead of
                // failing visibly.
                if (stop != u'x')
                    text += std::u16string(1, stop) + u"> tail";
                const char16_t* begin = text.data() + start;
                const char16_t* finish = text.data() + text.size();
                uint64_t hash = 0;
                // Without a stop the scan returns the end of the range, which equals begin +
                // length here, so a caller has to tell a closing '>' from the end of the text by
                // itself. The hash covers the units before the stop and leaves the stop out.
                const char16_t* found = QoRDFNTDetail::ScanURIText(begin, finish, hash);
                EXPECT_EQ(found, begin + length) << start << " " << length;
                EXPECT_EQ(hash, QoRDFNTDetail::HashUnits(begin, length)) << start << " " << length;
            }

    // The wanted unit at every offset of texts of every length up to three blocks; units whose low
    // or high byte matches it are not taken for it.
    for (size_t length = 0; length <= 24; ++length)
    {
        // '>' is 0x3E. The filler alternates U+013E, whose low byte is 3E, and U+3E00, whose high
        // byte is 3E, so a search that compares bytes instead of whole units would report a match
        // where there is none.
        std::u16string text(length, u'\u3E00');
        for (size_t i = 0; i < length; i += 2)
            text[i] = u'\u013E';
        // With no wanted unit present the search returns the end of the range, also for the empty
        // range of length 0.
        EXPECT_EQ(QoRDFNTDetail::FindUnit(text.data(), text.data() + length, u'>', u'"', u'\n'),
                  text.data() + length);
        for (size_t at = 0; at < length; ++at)
        {
            std::u16string hit = text;
            hit[at] = u'"';
            // A second wanted unit directly behind the first. The search has to return the
            // earliest position, whatever the order of the three units in the argument list; '>'
            // is the first argument but stands later in the text.
            if (at + 1 < length)
                hit[at + 1] = u'>';
            EXPECT_EQ(QoRDFNTDetail::FindUnit(hit.data(), hit.data() + length, u'>', u'"', u'\n'),
                      hit.data() + at)
                << length << " " << at;
        }
    }
}

// Names of the plain shape skip the rooted test's parse: over every IRI of the W3C suites and every
// beginning of one, wherever the shape says yes, the test says so too.
TEST(RDFNTLoaderSuiteTest, PlainRootedShapeAgreesWithTheRootedTest)
{
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/rdf-tests/rdf11";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the W3C suites are not in " << folder;
    // The first group catches what stands between angle brackets in N-Triples and Turtle, the
    // second the value of an RDF/XML attribute. Just one of the two takes part in a match, which
    // is why the loop asks which one matched.
    const std::regex iri("<([^<>\\s\"]*)>|(?:about|resource|datatype)=\"([^\"]*)\"");
    std::set<std::u16string> names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
    {
        const std::string extension = item.path().extension().string();
        if (extension != ".nt" && extension != ".ttl" && extension != ".rdf")
            continue;
        std::string text;
        ASSERT_TRUE(ReaderReadFile(item.path().string(), text)) << item.path();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), iri); it != std::sregex_iterator();
             ++it)
            names.insert(QoString::FromUTF8(((*it)[1].matched ? (*it)[1] : (*it)[2]).str().c_str()).c_str());
    }
    // Guards the comparison against passing on nothing, for instance when the folder exists but
    // the files in it no longer match the expression.
    ASSERT_GT(names.size(), 200u);
    // Shapes the suites lack: a raw U+0000 (a symbol's text ends there), the program's own
    // locations, archive markers, blanks, broken escapes and characters beyond ASCII.
    for (const std::u16string& crafted :
         {std::u16string(u"http://a/b\0c d", 14), std::u16string(u"ab://\0"), std::u16string(u"ab:\0//x"),
          std::u16string(u"morvane://x/a b<>"), std::u16string(u"http://a/b|zip/c"),
          std::u16string(u"http://a|zip/c"), std::u16string(u"http://a/b c"),
          std::u16string(u"http://a/%4g%"), std::u16string(u"http://a/\u00e9#\u00e9"),
          std::u16string(u"http:/a"), std::u16string(u"c://a/b")})
        names.insert(crafted);
    size_t plain = 0, rooted = 0, tried = 0;
    for (const std::u16string& name : names)
        for (size_t length = 0; length <= name.size(); ++length)
        {
            const QoSymbol text(name.data(), length);
            QoResourceIdentifier identifier;
            // The parse is the reference. The shape test may say no to a rooted name, which only
            // costs the parse, but a yes for a name that is not rooted would let the loader accept
            // what it must refuse; so only this one direction is asserted.
            const bool isRooted = QoRDFParseRootedURI(text, identifier);
            const bool isPlain = IsPlainRootedURIText(name.data(), length);
            ++tried;
            rooted += isRooted;
            plain += isPlain;
            if (isPlain)
            {
                EXPECT_TRUE(isRooted) << Utf8(name.substr(0, length).c_str());
            }
        }
    // Most of the rooted names take the short way.
    EXPECT_GT(plain * 10, rooted * 8) << plain << " plain of " << rooted << " rooted, " << tried << " tried";
}

TEST(RDFNTLoaderTest, BlankNodesImportsAndPrefixes)
{
    // As objects, "once" occurs one time, "twice" two times and "a" not at all. With renaming on,
    // only the node that is the object of exactly one statement gets a temporary name; the other
    // two keep their labels.
    const std::string text = "_:a <http://a.example/p> _:once .\n"
                             "_:a <http://a.example/p> _:twice .\n"
                             "_:a <http://a.example/q> _:twice .\n"
                             "_:once <http://a.example/p> \"x\" .\n";
    NTRead renamed(text, true);
    ASSERT_TRUE(renamed.ok);
    std::set<std::string> uris;
    for (const QoRDFResource& r : renamed.repository.GetResources())
    {
        uris.insert(Utf8(r.GetURI().c_str()));
        EXPECT_FALSE(r.GetWorkBit(0) || r.GetWorkBit(1)) << "tracking marks cleared";
    }
    EXPECT_TRUE(uris.count("qordfnode:a"));
    EXPECT_TRUE(uris.count("qordfnode:twice"));
    EXPECT_FALSE(uris.count("qordfnode:once"));
    EXPECT_EQ(std::count_if(uris.begin(), uris.end(),
                            [](const std::string& u) { return u.rfind("qordftemp:", 0) == 0; }),
              1);
    // The text declares no prefixes, as N-Triples has no syntax for them, so the entry for owl
    // comes from the load itself.
    EXPECT_NE(renamed.repository.FindPrefixEntry(QoSymbol(u"owl")), nullptr);

    // The same text twice into one repository adds nothing; an import names its blank nodes by scope.
    QoRDFRepository repository;
    QoRDFProblemList problems;
    QoRDFNTLoader loader(&repository, &problems);
    ASSERT_TRUE(loader.Load(ReaderTextSource(text, u"/tmp/main.nt"), false, false));
    const size_t count = ReaderGraphLines(repository).size();
    // The second text has one statement more, and even that is not added though the load reports
    // success. The location is what counts: a document already recorded is not read again, so
    // changed content under the same location has no effect.
    ASSERT_TRUE(loader.Load(
        ReaderTextSource(text + "<http://a.example/s> <http://a.example/p> \"new\" .\n", u"/tmp/main.nt"),
        false, false));
    EXPECT_EQ(ReaderGraphLines(repository).size(), count);
    ASSERT_TRUE(loader.Load(ReaderTextSource(text, u"/tmp/imported.nt"), true, false));
    // The import's node "a" becomes qordfnode1:a, apart from the main document's qordfnode:a, so
    // equal labels in two documents do not fall together.
    EXPECT_FALSE(repository.FindResourceByText(u"qordfnode1:a").IsNull());
    // An import leaves the main document as it was. Two documents are recorded after three loads,
    // because the repeated load of main.nt adds no entry.
    EXPECT_EQ(repository.GetMainDocument().c_str(), std::u16string(u"file:///tmp/main.nt"));
    EXPECT_EQ(repository.GetDocuments().size(), 2u);
}

// The W3C N-Triples suite, driven by its manifest: every positive case gives serdi's triples, every
// negative case an error, except the cases this reader accepts on purpose, listed by cause.
TEST(RDFNTLoaderSuiteTest, W3CNTriplesSuite)
{
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/rdf-tests/rdf11/rdf-n-triples";
    std::string manifest;
    if (!ReaderReadFile(folder + "/manifest.ttl", manifest))
        GTEST_SKIP() << "the W3C N-Triples suite is not in " << folder;
    const bool haveSerdi = std::filesystem::exists("/usr/bin/serdi");
    const bool haveRapper = std::filesystem::exists("/usr/bin/rapper");

    // Accepted on purpose: IRIs are only tested for being rooted, bad characters are percent-encoded
    // and escapes are not read in them; language tags are not checked.
    const std::map<std::string, std::string> acceptedOnPurpose = {
        {"nt-syntax-bad-uri-01", "IRI: a blank is percent-encoded"},
        {"nt-syntax-bad-uri-02", "IRI: escapes are not read in IRIs"},
        {"nt-syntax-bad-uri-03", "IRI: escapes are not read in IRIs"},
        {"nt-syntax-bad-uri-04", "IRI: bad characters are percent-encoded"},
        {"nt-syntax-bad-uri-05", "IRI: bad characters are percent-encoded"},
        {"nt-syntax-bad-lang-01", "language tags are not checked"},
    };
    // Refused on purpose though the suite reads them.
    const std::map<std::string, std::string> refusedOnPurpose = {
        {"literal_with_BACKSPACE", "RDF 1.0 string escapes (no \\b)"},
        {"literal_with_FORM_FEED", "RDF 1.0 string escapes (no \\f)"},
        {"minimal_whitespace", "a subject label ends at white space only"},
        {"nt-syntax-bnode-03", "NCName blank-node labels"},
        {"nt-syntax-uri-04", "IRIs: rooted only"},
    };
    // Read, but with other triples than the peers: escapes in IRIs stay text.
    const std::map<std::string, std::string> otherTriplesOnPurpose = {
        {"nt-syntax-uri-02", "IRI: escapes are not read in IRIs"},
        {"nt-syntax-uri-03", "IRI: escapes are not read in IRIs"},
    };

    // Groups: the entry's name, its test type and the file to read. The part that skips to
    // mf:action stops before a line that begins a new entry, so an entry without an action cannot
    // borrow the file of the next one.
    const std::regex entry(
        R"(<#([^>]+)>\s+rdf:type\s+rdft:(TestNTriplesPositiveSyntax|TestNTriplesNegativeSyntax)\s*;(?:(?!\n<#)[\s\S])*?mf:action\s+<([^>]+)>)");
    int cases = 0, agreeOwn = 0, agreeSerdi = 0, agreeRapper = 0, agreeRdflib = 0;
    std::set<std::string> accepted, refused;
    // rdflib reads all the cases in one process.
    std::vector<ReaderPeerFile> peerFiles;
    for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), entry);
         it != std::sregex_iterator(); ++it)
        peerFiles.push_back({folder + "/" + std::string((*it)[3]), ""});
    // One result for each file in manifest order: a text where rdflib read the file, no value
    // where it refused. The list is empty when rdflib is not there at all, which the code below
    // takes as "not compared" and not as disagreement.
    const std::vector<std::optional<std::string>> rdflib = ReaderRdflibRead(peerFiles, "nt");
    for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), entry);
         it != std::sregex_iterator(); ++it)
    {
        const std::string name = (*it)[1];
        const bool positive = (*it)[2] == "TestNTriplesPositiveSyntax";
        const std::string path = folder + "/" + std::string((*it)[3]);
        std::string text;
        ASSERT_TRUE(ReaderReadFile(path, text)) << path;
        ++cases;
        // The temporary string behind c_str() lives until the end of this declaration, which
        // covers the whole load because the load happens in the constructor.
        NTRead read(text, false, false, QoString::FromUTF8(path).c_str());
        if (positive && !read.ok)
            refused.insert(name);
        if (!positive && read.ok)
            accepted.insert(name);
        if (!positive && !read.ok)
        {
            ASSERT_EQ(read.problems.size(), 1u) << name;
            EXPECT_EQ(read.problems[0].kind, QoRDFProblemEntry::KIND_ERROR) << name;
        }
        if (read.ok == positive)
            ++agreeOwn;

        std::string peerOut;
        if (haveSerdi)
        {
            const int status = ReaderRunPeer(
                "serdi -q -i ntriples -o ntriples " + ReaderQuote(path) + " 2>/dev/null", peerOut);
            const bool peerOk = status == 0;
            // Agreement has two steps: both accept or both refuse, and when both accept, the
            // triples are equal too. A case that both refuse counts as agreement whatever the
            // reasons were.
            bool same = peerOk == read.ok;
            if (peerOk && read.ok)
            {
                NTRead peer(peerOut);
                EXPECT_TRUE(peer.ok) << name << ": serdi's output read back: " << peer.Message();
                same = peer.Lines() == read.Lines();
                // Works in both directions: a case not listed must give serdi's triples, and a
                // listed one must differ. A loader that began to read escapes in IRIs would fail
                // here until the entries are taken off the list.
                EXPECT_EQ(same, !otherTriplesOnPurpose.count(name)) << name;
            }
            agreeSerdi += same;
        }
        if (haveRapper)
        {
            const int status = ReaderRunPeer(
                "rapper -q -i ntriples -o ntriples " + ReaderQuote(path) + " 2>/dev/null", peerOut);
            const bool peerOk = status == 0;
            bool same = peerOk == read.ok;
            // Rapper and rdflib only feed the printed totals. Their differences do not fail the
            // test, unlike those with serdi above.
            if (peerOk && read.ok)
                same = NTRead(peerOut).Lines() == read.Lines();
            agreeRapper += same;
        }
        if (!rdflib.empty())
        {
            // cases was already raised for this entry, so the first entry uses index 0. This holds
            // only because the loop that filled peerFiles ran the same expression over the same
            // manifest.
            const std::optional<std::string>& peer = rdflib[static_cast<size_t>(cases - 1)];
            bool same = peer.has_value() == read.ok;
            if (peer && read.ok)
                same = NTRead(*peer).Lines() == read.Lines();
            agreeRdflib += same;
        }
    }
    // Fixed so that entries silently missed by the expression, or a changed suite, are noticed;
    // the agreement figures would otherwise just shrink.
    EXPECT_EQ(cases, 70);
    if (rdflib.empty() && qo_test::UnderCI())
        ADD_FAILURE() << "rdflib (python3-rdflib) is not installed under CI: not compared";
    std::string acceptedList, refusedList;
    for (const std::string& n : accepted)
        acceptedList += n + " ";
    for (const std::string& n : refused)
        refusedList += n + " ";
    std::printf(
        "N-Triples suite: %d cases, %d as the manifest says; serdi agrees on %d, rapper on %d, rdflib on "
        "%d%s\naccepted negative: %s\nrefused positive: %s\n",
        cases, agreeOwn, agreeSerdi, agreeRapper, agreeRdflib,
        rdflib.empty() ? " (rdflib is not installed)" : "", acceptedList.c_str(), refusedList.c_str());
    for (const auto& [name, cause] : acceptedOnPurpose)
        EXPECT_TRUE(accepted.count(name)) << name << " (" << cause << ")";
    for (const auto& [name, cause] : refusedOnPurpose)
        EXPECT_TRUE(refused.count(name)) << name << " (" << cause << ")";
    // Together with the loops above this makes the sets equal: each listed name occurred, and
    // equal sizes leave no room for an unlisted one. The list in the message shows which name was
    // new.
    EXPECT_EQ(accepted.size(), acceptedOnPurpose.size()) << acceptedList;
    EXPECT_EQ(refused.size(), refusedOnPurpose.size()) << refusedList;
}

// Every N-Triples file of the shared ontologies gives the triples serdi gives.
TEST(RDFNTLoaderSuiteTest, OntologiesAgreeWithSerdi)
{
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/ontologies";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no ontologies in " << folder;
    // Here serdi is the only reference, so without it the test has nothing to compare and stops;
    // the macro's name says how that is treated under CI. The W3C test can go on without it, since
    // the manifest still gives the expected outcome.
    if (!std::filesystem::exists("/usr/bin/serdi"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "serdi is not installed";
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder))
    {
        if (item.path().extension() != ".nt")
            continue;
        const std::string path = item.path().string();
        std::string text, peerOut;
        ASSERT_TRUE(ReaderReadFile(path, text));
        NTRead read(text, false, false, QoString::FromUTF8(path).c_str());
        ASSERT_TRUE(read.ok) << path << ": line " << read.line << ": " << read.Message();
        // A status other than 0 ends the test, because a partial output read back would look like
        // a difference in the loader.
        ASSERT_EQ(
            ReaderRunPeer("serdi -q -i ntriples -o ntriples " + ReaderQuote(path) + " 2>/dev/null", peerOut),
            0);
        NTRead peer(peerOut);
        ASSERT_TRUE(peer.ok) << peer.Message();
        EXPECT_EQ(read.Lines(), peer.Lines()) << path;
        std::printf("%s: %zu triples, as serdi\n", item.path().filename().c_str(), read.Lines().size());
        ++files;
    }
    // A folder without any .nt file would pass the loop without comparing anything, so at least
    // one file is required.
    EXPECT_GT(files, 0);
}
