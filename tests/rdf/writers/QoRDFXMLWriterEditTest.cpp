// Edits of recorded RDF/XML documents: each changes only the XML it concerns. Every case writes the
// document once without edits, edits the model, writes it again and compares the two texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "tests/rdf/writers/RDFXMLWriterTestSupport.h"
#include "tests/support/TestPaths.h"

// Plain string literals, so that they can follow u"" in the code below: the compiler joins
// adjacent literals and gives the whole the char16_t type of the prefixed one.
#define XE_DC "http://purl.org/dc/elements/1.1/"
#define XE_TERMS "http://purl.org/dc/terms/"
#define XE_RDFS "http://www.w3.org/2000/01/rdf-schema#"

// Holds one loaded document and the text written for it last. Load comes first and sets path and
// baseline; after that each Hunk writes the model, returns the difference from baseline and makes
// the new text the baseline. Edits therefore add up over a test, and a hunk shows just what
// changed since the write before it.
class RDFXMLWriterEditTest : public RDFXMLWriterTestBase
{
public:
    // The repository is cleared in the destructor body, while all members still exist. Hunk does
    // the same with its second repository before that goes out of scope.
    ~RDFXMLWriterEditTest() override { repository.Clear(); }

    // Reads the document (a file of the shared test data, or a text) into the model and writes it
    // back once; false when it is not there.
    bool Load(const std::string& sharedFile, const std::string& text = "")
    {
        // With an empty file name the text is used as it is and the result is true; false can come
        // only from a shared file that cannot be read.
        std::string content = text;
        // Returns before anything is written or read in, so a caller can skip the test with the
        // model still empty.
        if (!sharedFile.empty() && !ReaderReadFile(std::string(QO_TESTDATA_DIR) + "/" + sharedFile, content))
            return false;
        path = WriteFile("edited.rdf", content);
        // An ASSERT cannot be used in a function that returns a value. A failed read is reported
        // as a test failure here, but Load goes on and still returns true.
        EXPECT_TRUE(ReadRDFXML(repository, problems, path));
        // The baseline is the text the writer makes of the unedited model, not the content of the
        // file, so any difference between those two does not turn up in the hunks of the edits.
        baseline = WriteRDFXMLText(repository, path).text;
        return true;
    }

    // The hunk that the edit makes in the written text; the result must read back as the model.
    std::string Hunk()
    {
        // Each write is given the path of the document that was loaded, also after several edits;
        // the copies written below do not take its place.
        const RDFXMLWritten written = WriteRDFXMLText(repository, path);
        EXPECT_NE(written.status, QoRDFXMLWriteContext::STATUS_CHECK_FAILED);
        // The counter gives each copy a name of its own, edited1.rdf, edited2.rdf and so on, and
        // leaves edited.rdf as Load wrote it.
        const std::string second = "edited" + std::to_string(++writes) + ".rdf";
        const std::string copy = WriteFile(second, written.text);
        QoRDFRepository again;
        QoRDFProblemList ignored;
        EXPECT_TRUE(ReadRDFXML(again, ignored, copy)) << written.text;
        // Compares the graphs and not the XML: the copy is read into a second repository, and both
        // models are turned into canonical lines first.
        EXPECT_EQ(ReaderCanonicalLines(ReaderGraphLines(again)),
                  ReaderCanonicalLines(ReaderGraphLines(repository)));
        again.Clear();
        const std::string hunk = RDFXMLHunk(baseline, written.text);
        // Moving the baseline on is what makes a further call without an edit return the empty
        // string.
        baseline = written.text;
        return hunk;
    }

    // Blank nodes are found in the same way, by qordfnode: and their node ID, as in qordfnode:b.
    QoRDFResource Resource(const char16_t* uri) { return repository.FindResourceByText(uri); }

    // The statement of the subject with the predicate (the first one).
    QoRDFStatement Statement(const char16_t* subject, const char16_t* predicate)
    {
        for (const QoRDFStatement& statement : Resource(subject).GetStatements())
            if (statement.GetPredicate().GetURI().EqualsText(predicate))
                return statement;
        // No match gives a default-constructed statement, not a failure of the test, so a wrong
        // name in a case shows up only later.
        return QoRDFStatement();
    }

    // A statement added by the user to the main document.
    void Add(const QoRDFResource& subject, const char16_t* predicate, const QoSymbol& object)
    {
        QoRDFStatement statement;
        statement.SetSubject(subject);
        // Resources are registered first, so that the statement refers to the ones the repository
        // holds and not to local copies.
        statement.SetPredicate(repository.RegisterResource(QoRDFResource(predicate)));
        // The kind of object is found from the symbol itself: QoRDFLiteral::Of gives null for one
        // that is not a literal, and it is then taken as a resource.
        if (QoRDFLiteral literal = QoRDFLiteral::Of(object); !literal.IsNull())
            statement.SetObjectLiteral(literal);
        else
            statement.SetObjectResource(repository.RegisterResource(QoRDFResource::Of(object)));
        statement.SetDocument(repository.GetMainDocument());
        repository.AddStatement(statement);
    }

    // A literal without datatype; a null language leaves it without a language as well.
    static QoSymbol Plain(const char16_t* text, const char16_t* language = nullptr)
    {
        return QoRDFLiteral::Create(QoSymbol(text), QoSymbol(), language ? QoSymbol(language) : QoSymbol());
    }

    QoRDFRepository repository;
    QoRDFProblemList problems;
    std::string path;
    // The text of the last write, by Load or by Hunk, against which the next hunk is taken.
    std::string baseline;
    int writes = 0;
};

struct EditCase
{
    const char* name;
    // Gets the fixture as an argument, so a table can be built from lambdas that capture nothing.
    // An edit may call Hunk itself to put a write between two steps; the hunk compared is then
    // that of the last step.
    std::function<void(RDFXMLWriterEditTest&)> edit;
    const char* hunk; // the written hunk the edit must make, or null for any that reads back right
};

// Each edit in turn on the loaded document: its hunk as given, then a write that changes nothing more.
template <size_t N> void RunEditCases(RDFXMLWriterEditTest& t, const EditCase (&cases)[N])
{
    // The cases share one model and are not reset in between, so their order matters: a case may
    // look up a name that an earlier one has set.
    for (const EditCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.edit(t);
        const std::string hunk = t.Hunk();
        // A null hunk leaves out just the comparison of the XML. The call above has already
        // checked that the written text reads back as the model.
        if (c.hunk)
        {
            EXPECT_EQ(hunk, c.hunk);
        }
        // Writes again without an edit. A difference here would mean that the write before left
        // recorded XML that does not fit its own output.
        EXPECT_EQ(t.Hunk(), "");
    }
}

#define XE_EX "http://a.example/ns#"
// The same as the xml:base of the documents below, so rdf:ID="a", rdf:about="#a" and
// rdf:resource="#a" all name XE_DOC "#a".
#define XE_DOC "http://a.example/doc"

// Edits of the fixture: identifications and references in their three forms, a blank node of a
// parseType "Resource" element, a property attribute.
TEST_F(RDFXMLWriterEditTest, FixtureEdits)
{
    // The names build on each other: #a becomes #a2 and then #a3, and node b becomes c. The first
    // rename turns rdf:ID into rdf:about, the second finds rdf:about and keeps it. Both must also
    // change the reference in ex:next, which stands in another element.
    const EditCase cases[] = {
        {"rename a resource written with rdf:ID",
         [](RDFXMLWriterEditTest& t) { t.Resource(u"" XE_DOC "#a").SetURIText(u"" XE_DOC "#a2"); },
         "-  <ex:Thing rdf:ID=\"a\">\n"
         "+  <ex:Thing rdf:about=\"#a2\">\n"
         "-    <ex:next rdf:resource=\"#a\"/>\n"
         "+    <ex:next rdf:resource=\"#a2\"/>\n"},
        {"rename a resource written with rdf:about (in the same namespace)",
         [](RDFXMLWriterEditTest& t) { t.Resource(u"" XE_DOC "#a2").SetURIText(u"" XE_DOC "#a3"); },
         "-  <ex:Thing rdf:about=\"#a2\">\n"
         "+  <ex:Thing rdf:about=\"#a3\">\n"
         "-    <ex:next rdf:resource=\"#a2\"/>\n"
         "+    <ex:next rdf:resource=\"#a3\"/>\n"},
        {"rename a blank node written with rdf:nodeID",
         [](RDFXMLWriterEditTest& t) { t.Resource(u"qordfnode:b").SetNodeID(QoSymbol(u"c")); },
         "-    <ex:link rdf:nodeID=\"b\"/>\n"
         "+    <ex:link rdf:nodeID=\"c\"/>\n"
         "-  <rdf:Description rdf:nodeID=\"b\" ex:label=\"Beta\">\n"
         "+  <rdf:Description rdf:nodeID=\"c\" ex:label=\"Beta\">\n"},
        {"an rdf:nodeID object changed to a URI resource becomes rdf:resource",
         [](RDFXMLWriterEditTest& t)
         {
             // Only the reference changes its form. The blank node c keeps its own element with
             // rdf:nodeID, since its statements are still in the model.
             t.Statement(u"" XE_DOC "#a3", u"" XE_EX "link")
                 .SetObjectResource(t.repository.RegisterResource(QoRDFResource(u"http://b.example/x")));
         },
         "-    <ex:link rdf:nodeID=\"c\"/>\n"
         "+    <ex:link rdf:resource=\"http://b.example/x\"/>\n"},
        {"add a statement to a parseType Resource node",
         [](RDFXMLWriterEditTest& t)
         {
             // The node made by parseType="Resource" has no ID in the document, so it is reached
             // as the object of ex:part. The new property goes inside that element, at the
             // indentation of ex:size.
             QoRDFResource part = t.Statement(u"" XE_DOC "#a3", u"" XE_EX "part").GetObjectResource();
             t.Add(part, u"" XE_EX "colour", Plain(u"red"));
         },
         "+      <ex:colour>red</ex:colour>\n"},
        {"change the literal of a property attribute",
         [](RDFXMLWriterEditTest& t)
         { t.Statement(u"qordfnode:c", u"" XE_EX "label").SetObjectLiteral(Plain(u"Gamma")); },
         "-  <rdf:Description rdf:nodeID=\"c\" ex:label=\"Beta\">\n"
         "+  <rdf:Description rdf:nodeID=\"c\">\n"
         "+    <ex:label>Gamma</ex:label>\n"},
        {"a plain literal added in a language scope gets xml:lang=\"\"",
         [](RDFXMLWriterEditTest& t)
         { t.Add(t.Resource(u"" XE_DOC "#english"), u"" XE_EX "code", Plain(u"x1")); },
         "+    <ex:code xml:lang=\"\">x1</ex:code>\n"},
    };
    // The element of #english carries xml:lang="en", which its properties inherit. Without an
    // xml:lang="" of its own, the added ex:code would read back as "x1" in English. The label of
    // node b is an attribute at first; the case that changes it expects the attribute gone and a
    // child element in its place.
    if (!Load("", R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:ex="http://a.example/ns#" xml:base="http://a.example/doc">
  <ex:Thing rdf:ID="a">
    <ex:name>Alpha</ex:name>
    <ex:link rdf:nodeID="b"/>
    <ex:part rdf:parseType="Resource">
      <ex:size>3</ex:size>
    </ex:part>
  </ex:Thing>
  <!-- the second node -->
  <rdf:Description rdf:nodeID="b" ex:label="Beta">
    <ex:next rdf:resource="#a"/>
  </rdf:Description>
  <rdf:Description rdf:about="#english" xml:lang="en">
    <ex:name>English</ex:name>
  </rdf:Description>
</rdf:RDF>
)"))
        return;
    RunEditCases(*this, cases);
}

// Edits of a real vocabulary: each touches the lines of its statement only.
TEST_F(RDFXMLWriterEditTest, VocabularyEdits)
{
    // The shared file is larger than the texts in this file, and each hunk lists all the lines
    // that may differ. An edit that made the writer format neighbouring elements anew would show
    // up as extra lines.
    const EditCase cases[] = {
        {"rename a resource written with rdf:about",
         [](RDFXMLWriterEditTest& t)
         { t.Resource(u"" XE_DC "contributor").SetURIText(u"" XE_DC "contributors"); },
         "-  <rdf:Property rdf:about=\"http://purl.org/dc/elements/1.1/contributor\">\n"
         "+  <rdf:Property rdf:about=\"http://purl.org/dc/elements/1.1/contributors\">\n"},
        {"change a predicate",
         [](RDFXMLWriterEditTest& t)
         {
             // The new name has to appear in the start tag and in the end tag, while the datatype
             // attribute and the text between them stay.
             t.Statement(u"" XE_DC "coverage", u"" XE_TERMS "issued")
                 .SetPredicate(t.repository.RegisterResource(QoRDFResource(u"" XE_TERMS "created")));
         },
         "-    <dcterms:issued "
         "rdf:datatype=\"http://www.w3.org/2001/XMLSchema#date\">1999-07-02</dcterms:issued>\n"
         "+    <dcterms:created "
         "rdf:datatype=\"http://www.w3.org/2001/XMLSchema#date\">1999-07-02</dcterms:created>\n"},
        {"change an object",
         [](RDFXMLWriterEditTest& t)
         {
             // The element already refers to its object by rdf:resource and keeps that form; only
             // the value of the attribute is replaced.
             t.Statement(u"" XE_DC "coverage", u"" XE_RDFS "isDefinedBy")
                 .SetObjectResource(t.repository.RegisterResource(QoRDFResource(u"" XE_TERMS)));
         },
         "-    <rdfs:isDefinedBy rdf:resource=\"http://purl.org/dc/elements/1.1/\"/>\n"
         "+    <rdfs:isDefinedBy rdf:resource=\"http://purl.org/dc/terms/\"/>\n"},
        {"change a literal",
         [](RDFXMLWriterEditTest& t) {
             t.Statement(u"" XE_DC "coverage", u"" XE_RDFS "label")
                 .SetObjectLiteral(Plain(u"Coverage area", u"en"));
         },
         "-    <rdfs:label xml:lang=\"en\">Coverage</rdfs:label>\n"
         "+    <rdfs:label xml:lang=\"en\">Coverage area</rdfs:label>\n"},
        {"change a literal's language",
         [](RDFXMLWriterEditTest& t) {
             // Works on the label that the case before changed, so the line taken out says
             // "Coverage area" and no longer "Coverage".
             t.Statement(u"" XE_DC "coverage", u"" XE_RDFS "label")
                 .SetObjectLiteral(Plain(u"Couverture", u"fr"));
         },
         "-    <rdfs:label xml:lang=\"en\">Coverage area</rdfs:label>\n"
         "+    <rdfs:label xml:lang=\"fr\">Couverture</rdfs:label>\n"},
        {"add a statement",
         [](RDFXMLWriterEditTest& t) {
             // A new statement has no recorded form to keep. Its object is written as a nested
             // rdf:Description, unlike the changed rdfs:isDefinedBy above, which stays an
             // rdf:resource attribute.
             t.Add(t.Resource(u"" XE_DC "coverage"), u"" XE_RDFS "seeAlso",
                   QoRDFResource(u"" XE_TERMS "spatial"));
         },
         "+    <rdfs:seeAlso>\n"
         "+      <rdf:Description rdf:about=\"http://purl.org/dc/terms/spatial\"/>\n"
         "+    </rdfs:seeAlso>\n"},
    };
    // A missing shared file skips the test instead of failing it.
    if (!Load("ontologies/dc11.rdf"))
        GTEST_SKIP() << "the shared ontologies are not there";
    RunEditCases(*this, cases);
}

// A statement removed by the user goes with its element; undone after that write it comes back
// without recorded XML, as a new property element of its subject.
TEST_F(RDFXMLWriterEditTest, RemoveThenUndoAfterAWrite)
{
    if (!Load("ontologies/dc11.rdf"))
        GTEST_SKIP() << "the shared ontologies are not there";
    QoRDFResource creator = Resource(u"" XE_DC "creator");
    QoRDFStatement comment = Statement(u"" XE_DC "creator", u"" XE_RDFS "comment");
    // RemoveStatement takes a position in the list of the subject, not a statement, so the
    // statement is looked up there first.
    QoRDFStatementIterator at = creator.FindStatement(comment);
    QoRDFUndoStep step;
    ASSERT_TRUE(creator.RemoveStatement(at, &step));
    // This write between removal and undo is the point of the test: it takes the element out of
    // the document, so the undo has no recorded XML to return to.
    EXPECT_EQ(Hunk(),
              "-    <rdfs:comment xml:lang=\"en\">An entity primarily responsible for making the resource."
              "</rdfs:comment>\n");
    // Null as the second argument means that no step for a redo is recorded.
    QoRDFUndoStep::PerformBackwards(&step, nullptr);
    const std::string hunk = Hunk();
    EXPECT_EQ(hunk,
              "+    <rdfs:comment xml:lang=\"en\">An entity primarily responsible for making the resource."
              "</rdfs:comment>\n");
    // After the creator's last property element.
    const size_t element =
        baseline.find("<rdf:Property rdf:about=\"http://purl.org/dc/elements/1.1/creator\">");
    // The first end tag after the start of the creator's element closes that element, and the
    // searches below go backwards from it.
    const size_t end = baseline.find("</rdf:Property>", element);
    // Each rfind gives the last occurrence before the end tag. The comment must come after the
    // last skos:note, so it has been appended and not put back where it stood.
    EXPECT_EQ(baseline.rfind("<rdfs:comment", end) > baseline.rfind("<skos:note", end), true);
    EXPECT_EQ(Hunk(), "");
}

// A prefix added while the document is open: declared on the root; names stay as they are. Bound
// to a namespace that elements use, it changes no element either: they keep their own prefixes.
TEST_F(RDFXMLWriterEditTest, AddPrefix)
{
    if (!Load("ontologies/dc11.rdf"))
        GTEST_SKIP() << "the shared ontologies are not there";
    repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"http://a.example/ns#")));
    const std::string hunk = Hunk();
    const std::vector<std::string> lines = RDFXMLSplitLines(hunk);
    // Two lines are the old and the new start tag of the root. Any element that changed its prefix
    // would add more.
    ASSERT_EQ(lines.size(), 2u) << hunk;
    EXPECT_EQ(lines[0].rfind("-<rdf:RDF ", 0), 0u);
    // Builds the expected line from the old one: the closing ">" is cut off, the leading "-"
    // becomes "+", and the new declaration follows with a ">" behind it. The work is done on the
    // copy made by substr, so lines[0] stays as it is.
    EXPECT_EQ(lines[1], lines[0].substr(0, lines[0].size() - 1).replace(0, 1, "+") +
                            " xmlns:ex=\"http://a.example/ns#\">");
}

// The subject written as rdf:about="#s" in the documents below.
#define XE_S "http://a.example/doc#s"

// An edit undone after a write: the written element goes back to the restored values, and the redo
// after the next write brings the edit back.
TEST_F(RDFXMLWriterEditTest, UndoAndRedoAfterAWriteAreWritten)
{
    struct UndoCase
    {
        const char* name;
        // Must hand the given step to the setter it calls, or the loop below would have nothing to
        // undo.
        std::function<void(RDFXMLWriterEditTest&, QoRDFUndoStep*)> edit;
        const char* hunk;
    };
    // Unlike the cases of RunEditCases, these do not build on each other: the loop undoes each
    // edit, so each hunk starts from the loaded document.
    const UndoCase cases[] = {
        {"the literal's text",
         [](RDFXMLWriterEditTest& t, QoRDFUndoStep* step) {
             // Changes the literal that the statement already has, whereas SetObjectLiteral in
             // other tests puts another literal in its place.
             QoRDFLiteral::Of(t.Statement(u"" XE_S, u"" XE_EX "p").GetObject())
                 .SetText(QoSymbol(u"xyz"), step);
         },
         "-    <ex:p>abc</ex:p>\n"
         "+    <ex:p>xyz</ex:p>\n"},
        {"the predicate",
         [](RDFXMLWriterEditTest& t, QoRDFUndoStep* step)
         {
             t.Statement(u"" XE_S, u"" XE_EX "p")
                 .SetPredicate(t.repository.RegisterResource(QoRDFResource(u"" XE_EX "r")), step);
         },
         "-    <ex:p>abc</ex:p>\n"
         "+    <ex:r>abc</ex:r>\n"},
        {"the object resource",
         [](RDFXMLWriterEditTest& t, QoRDFUndoStep* step)
         {
             t.Statement(u"" XE_S, u"" XE_EX "q")
                 .SetObjectResource(t.repository.RegisterResource(QoRDFResource(u"" XE_DOC "#o2")), step);
         },
         "-    <ex:q rdf:resource=\"#o\"/>\n"
         "+    <ex:q rdf:resource=\"#o2\"/>\n"},
        {"the subject's URI",
         [](RDFXMLWriterEditTest& t, QoRDFUndoStep* step)
         { t.Resource(u"" XE_S).SetURISymbol(QoSymbol(u"" XE_DOC "#s2"), step); },
         "-  <rdf:Description rdf:about=\"#s\">\n"
         "+  <rdf:Description rdf:about=\"#s2\">\n"},
        {"the literal's language",
         [](RDFXMLWriterEditTest& t, QoRDFUndoStep* step) {
             QoRDFLiteral::Of(t.Statement(u"" XE_S, u"" XE_EX "p").GetObject())
                 .SetLanguage(QoSymbol(u"en"), step);
         },
         "-    <ex:p>abc</ex:p>\n"
         "+    <ex:p xml:lang=\"en\">abc</ex:p>\n"},
    };
    const std::string original = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:ex="http://a.example/ns#" xml:base="http://a.example/doc">
  <rdf:Description rdf:about="#s">
    <ex:p>abc</ex:p>
    <ex:q rdf:resource="#o"/>
  </rdf:Description>
</rdf:RDF>
)";
    if (!Load("", original))
        return;
    // A copy is needed, because every call of Hunk replaces baseline.
    const std::string loaded = baseline;
    for (const UndoCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoRDFUndoStep step;
        c.edit(*this, &step);
        EXPECT_EQ(Hunk(), c.hunk);
        QoRDFUndoStep redo;
        // Undoing the edit fills redo, and performing redo backwards further down brings the edit
        // back and fills again. Each step is used once, and always the one filled last.
        QoRDFUndoStep::PerformBackwards(&step, &redo);
        // Called for its write and its checks. The whole text is compared next, which is stricter
        // than a look at the hunk: after the undo the document must be exactly as it was loaded.
        Hunk();
        EXPECT_EQ(baseline, loaded);
        QoRDFUndoStep again;
        QoRDFUndoStep::PerformBackwards(&redo, &again);
        // The redo must give the same hunk as the edit did at first, although two writes have
        // taken place since then.
        EXPECT_EQ(Hunk(), c.hunk);
        // Leaves the model as loaded for the next case; the write after it brings baseline back as
        // well.
        QoRDFUndoStep::PerformBackwards(&again, nullptr);
        Hunk();
        EXPECT_EQ(baseline, loaded);
    }
}

// Objects whose XML the edit must replace whole: a nested node element that becomes a literal
// leaves no empty property element behind; a literal split by a comment or a CDATA section is
// replaced as one text. Renaming a reification resource rewrites its rdf:ID; a plain literal
// touches its own line only.
TEST_F(RDFXMLWriterEditTest, ReplacedObjectsAndNames)
{
    // In the commented case the literal is read from two pieces of text, "abc" and "def". The new
    // text takes the place of the first, the second goes and the comment stays. The CDATA case
    // reads as x<y>z; the section is given up, so the "<" of the new text has to be escaped as
    // &lt;.
    const EditCase cases[] = {
        {"a nested node element with rdf:about becomes a literal",
         [](RDFXMLWriterEditTest& t)
         { t.Statement(u"" XE_S, u"" XE_EX "about").SetObjectLiteral(Plain(u"L1")); },
         "-    <ex:about>\n"
         "-      <rdf:Description rdf:about=\"#n1\"/>\n"
         "-    </ex:about>\n"
         "+    <ex:about>L1</ex:about>\n"},
        {"a nested node element with rdf:ID becomes a literal",
         [](RDFXMLWriterEditTest& t)
         { t.Statement(u"" XE_S, u"" XE_EX "id").SetObjectLiteral(Plain(u"L2")); },
         nullptr},
        {"a nested node element with rdf:nodeID becomes a literal",
         [](RDFXMLWriterEditTest& t)
         { t.Statement(u"" XE_S, u"" XE_EX "node").SetObjectLiteral(Plain(u"L3")); },
         nullptr},
        {"a literal beside a comment",
         [](RDFXMLWriterEditTest& t)
         { t.Statement(u"" XE_S, u"" XE_EX "commented").SetObjectLiteral(Plain(u"NEW")); },
         "-    <ex:commented>abc<!-- n -->def</ex:commented>\n"
         "+    <ex:commented>NEW<!-- n --></ex:commented>\n"},
        {"a literal with a CDATA section",
         [](RDFXMLWriterEditTest& t)
         { t.Statement(u"" XE_S, u"" XE_EX "cdata").SetObjectLiteral(Plain(u"a<b")); },
         "-    <ex:cdata>x<![CDATA[<y>]]>z</ex:cdata>\n"
         "+    <ex:cdata>a&lt;b</ex:cdata>\n"},
        {"a literal that is a CDATA section alone",
         [](RDFXMLWriterEditTest& t)
         { t.Statement(u"" XE_S, u"" XE_EX "cdataOnly").SetObjectLiteral(Plain(u"plain")); },
         "-    <ex:cdataOnly><![CDATA[<only>]]></ex:cdataOnly>\n"
         "+    <ex:cdataOnly>plain</ex:cdataOnly>\n"},
        {"a plain literal",
         [](RDFXMLWriterEditTest& t)
         { t.Statement(u"" XE_S, u"" XE_EX "plain").SetObjectLiteral(Plain(u"changed")); },
         "-    <ex:plain>first</ex:plain>\n"
         "+    <ex:plain>changed</ex:plain>\n"},
        {"a plain literal's text",
         [](RDFXMLWriterEditTest& t) {
             // Sets the text of the literal "changed" that the case before put there, and so
             // checks that a literal set by an edit and written once can be edited in place.
             QoRDFLiteral::Of(t.Statement(u"" XE_S, u"" XE_EX "plain").GetObject())
                 .SetText(QoSymbol(u"again"));
         },
         "-    <ex:plain>changed</ex:plain>\n"
         "+    <ex:plain>again</ex:plain>\n"},
        {"a typed literal's text",
         [](RDFXMLWriterEditTest& t)
         { QoRDFLiteral::Of(t.Statement(u"" XE_S, u"" XE_EX "typed").GetObject()).SetText(QoSymbol(u"8")); },
         "-    <ex:typed rdf:datatype=\"http://www.w3.org/2001/XMLSchema#int\">7</ex:typed>\n"
         "+    <ex:typed rdf:datatype=\"http://www.w3.org/2001/XMLSchema#int\">8</ex:typed>\n"},
        {"rename a reification resource",
         [](RDFXMLWriterEditTest& t) { t.Resource(u"" XE_DOC "#r").SetURIText(u"" XE_DOC "#r2"); },
         "-    <ex:reified rdf:ID=\"r\">v</ex:reified>\n"
         "+    <ex:reified rdf:ID=\"r2\">v</ex:reified>\n"},
        {"rename a reification resource into another namespace",
         [](RDFXMLWriterEditTest& t) { t.Resource(u"" XE_DOC "#r2").SetURIText(u"http://b.example/r3"); },
         nullptr},
    };
    // The three nested nodes differ in what they leave behind. #n1 has no statements of its own,
    // so it vanishes with its reference. #n2 still has its type ex:T and node n3 its ex:v, so both
    // must be written somewhere else; those two cases have no fixed hunk and are checked by
    // reading back.
    if (!Load("", R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:ex="http://a.example/ns#" xml:base="http://a.example/doc">
  <rdf:Description rdf:about="#s">
    <ex:about>
      <rdf:Description rdf:about="#n1"/>
    </ex:about>
    <ex:id><ex:T rdf:ID="n2"/></ex:id>
    <ex:node><rdf:Description rdf:nodeID="n3"><ex:v>1</ex:v></rdf:Description></ex:node>
    <ex:commented>abc<!-- n -->def</ex:commented>
    <ex:cdata>x<![CDATA[<y>]]>z</ex:cdata>
    <ex:cdataOnly><![CDATA[<only>]]></ex:cdataOnly>
    <ex:plain>first</ex:plain>
    <ex:typed rdf:datatype="http://www.w3.org/2001/XMLSchema#int">7</ex:typed>
    <ex:reified rdf:ID="r">v</ex:reified>
  </rdf:Description>
</rdf:RDF>
)"))
        return;
    RunEditCases(*this, cases);
}

// Removals seen by the RDF/XML writer although the N-Triples text was written in between.
TEST_F(RDFXMLWriterEditTest, RemovalSurvivesAnNTriplesWrite)
{
    if (!Load("", R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:ex="http://a.example/ns#" xml:base="http://a.example/doc">
  <rdf:Description rdf:about="#s">
    <ex:p>one</ex:p>
    <ex:q>two</ex:q>
    <ex:r>three</ex:r>
  </rdf:Description>
</rdf:RDF>
)"))
        return;
    // The first round removes ex:p without an undo step, the second ex:q with one. The rounds
    // share the model, so the second starts from a document that has already lost a line.
    for (const bool withUndo : {false, true})
    {
        SCOPED_TRACE(withUndo ? "with undo" : "without undo");
        QoRDFResource subject = Resource(u"" XE_S);
        QoRDFStatementIterator at =
            subject.FindStatement(Statement(u"" XE_S, withUndo ? u"" XE_EX "q" : u"" XE_EX "p"));
        QoRDFUndoStep step;
        ASSERT_TRUE(subject.RemoveStatement(at, withUndo ? &step : nullptr));
        QoRefHandle<QoFrameBufferImpl<char16_t>> buffer(new QoRDFSerializingToNTBufferImpl(&repository, 256));
        // The loop has no body because the text itself is not needed: it only runs the N-Triples
        // production to its end. That production must leave in place what the RDF/XML writer needs
        // to know about the removal.
        for (const char16_t* data = buffer->First(); data != nullptr; data = buffer->Next())
        {
        }
        const std::string hunk = Hunk();
        EXPECT_EQ(hunk, withUndo ? "-    <ex:q>two</ex:q>\n" : "-    <ex:p>one</ex:p>\n");
    }
}

// Edits that the random edit sequences found: each write must read back as the model.
TEST_F(RDFXMLWriterEditTest, EditsThatMoveXML)
{
    // Captured by reference in the cases below, which is sound because they are run before this
    // function returns.
    const auto find = [](RDFXMLWriterEditTest& t, const char16_t* subject, const char16_t* predicate)
    { return t.Statement(subject, predicate); };
    const EditCase cases[] = {
        {"a statement moved to another subject leaves the element of the one it left",
         [&](RDFXMLWriterEditTest& t)
         {
             // Takes the undo record of the move and is dropped at the end of the edit; nothing is
             // undone here.
             QoRDFUndoStep step;
             // The element of #a has xml:lang="de", so its "m" is a German literal. #b has no
             // language, and the moved element must therefore carry xml:lang="de" itself.
             find(t, u"" XE_DOC "#a", u"" XE_EX "moved")
                 .MoveToSubject(t.Resource(u"" XE_DOC "#b"), nullptr, &step, true);
         },
         "-    <ex:moved>m</ex:moved>\n"
         "+    <ex:moved xml:lang=\"de\">m</ex:moved>\n"},
        {"a literal shared by a reified statement and its rdf:object, once both are elements",
         [&](RDFXMLWriterEditTest& t)
         {
             // The rdf:ID on ex:said stands for a resource of type rdf:Statement. Once that type
             // statement has another predicate, the short form no longer says what the model
             // holds, and the reification has to be spelled out in elements.
             find(t, u"" XE_DOC "#r", u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type")
                 .SetPredicate(t.repository.RegisterResource(QoRDFResource(u"" XE_EX "kind")));
             // Writes the spelled-out form first, so that the language change below meets a
             // literal which is already written in two elements, in ex:said and as rdf:object.
             t.Hunk();
             QoRDFLiteral::Of(find(t, u"" XE_DOC "#a", u"" XE_EX "said").GetObject())
                 .SetLanguage(QoSymbol(u"fr"));
         },
         nullptr},
        {"the object of a reified statement changed",
         [&](RDFXMLWriterEditTest& t)
         {
             // The rdf:ID="r2" on ex:told implies an rdf:object for the reification. After the
             // object has changed, the XML must still give exactly the reification statements that
             // the model has.
             find(t, u"" XE_DOC "#a", u"" XE_EX "told")
                 .SetObjectResource(t.repository.RegisterResource(QoRDFResource(u"" XE_DOC "#other")));
         },
         nullptr},
        {"a property attribute becomes rdf:type",
         [&](RDFXMLWriterEditTest& t)
         {
             // The object remains the literal "L". As an attribute, rdf:type would be read as a
             // reference to a resource, so the value cannot simply stay in an attribute under the
             // new name.
             find(t, u"" XE_DOC "#b", u"" XE_EX "label")
                 .SetPredicate(t.repository.RegisterResource(
                     QoRDFResource(u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type")));
         },
         nullptr},
        {"a list item becomes a literal",
         [&](RDFXMLWriterEditTest& t)
         {
             // The cells of a list written with parseType="Collection" have no ID in the document.
             // The first one is reached through ex:list, and its URI text then serves as the key
             // for finding its rdf:first.
             const QoRDFResource head = find(t, u"" XE_DOC "#a", u"" XE_EX "list").GetObjectResource();
             // A Collection holds node elements, and these stand for resources. With a literal as
             // an item the list can no longer be written in that form.
             find(t, head.GetURI().c_str(), u"http://www.w3.org/1999/02/22-rdf-syntax-ns#first")
                 .SetObjectLiteral(Plain(u"lit"));
         },
         nullptr},
        {"a statement added to a resource whose element the last write removed",
         [&](RDFXMLWriterEditTest& t)
         {
             // The resource gains an element in one write and loses its only statement before the
             // next. The third write has to make a place for it again and not put the new
             // statement into an element that is gone.
             QoRDFResource fresh = t.repository.RegisterResource(QoRDFResource(u"" XE_DOC "#fresh"));
             t.Add(fresh, u"" XE_EX "q", Plain(u"one"));
             t.Hunk();
             QoRDFStatementIterator at = fresh.FindStatement(find(t, u"" XE_DOC "#fresh", u"" XE_EX "q"));
             QoRDFUndoStep step;
             fresh.RemoveStatement(at, &step);
             t.Hunk();
             t.Add(fresh, u"" XE_EX "q", Plain(u"two"));
         },
         nullptr},
        {"an XML literal of a reified statement edited",
         [&](RDFXMLWriterEditTest& t) {
             // The new text is markup itself, and the literal belongs to a statement reified by
             // rdf:ID="rx". Both the element and the reification must read back with the edited
             // XML.
             QoRDFLiteral::Of(find(t, u"" XE_DOC "#a", u"" XE_EX "xml").GetObject())
                 .SetText(QoSymbol(u"<i>new</i>"));
         },
         nullptr},
        {"an XML literal in an element with xml:lang becomes a plain literal",
         [&](RDFXMLWriterEditTest& t)
         { find(t, u"" XE_DOC "#b", u"" XE_EX "xl").SetObjectLiteral(Plain(u"plain")); },
         "-    <ex:xl xml:lang=\"fr\" rdf:parseType=\"Literal\">chat</ex:xl>\n"
         "+    <ex:xl>plain</ex:xl>\n"},
        {"the class of a typed node element changed to one without a QName",
         [&](RDFXMLWriterEditTest& t)
         {
             // This URI ends in a slash, so no local name is left for an element name. The class
             // can no longer be the name of the node element and must be given in another way.
             find(t, u"" XE_DOC "#typed", u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type")
                 .SetObjectResource(
                     t.repository.RegisterResource(QoRDFResource(u"http://b.example/classes/")));
         },
         nullptr},
        {"the class of an rdf:type attribute changed",
         [&](RDFXMLWriterEditTest& t)
         {
             // Here the class stands in an rdf:type attribute of an rdf:Description, not in the
             // element name as for #typed.
             find(t, u"" XE_DOC "#t", u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type")
                 .SetObjectResource(t.repository.RegisterResource(QoRDFResource(u"" XE_EX "D")));
         },
         nullptr},
        {"rename the resource of a property element with property attributes",
         [&](RDFXMLWriterEditTest& t) { t.Resource(u"" XE_DOC "#obj").SetURIText(u"" XE_DOC "#obj2"); },
         "-    <ex:pa rdf:resource=\"#obj\" ex:z=\"val\"/>\n"
         "+    <ex:pa rdf:resource=\"#obj2\" ex:z=\"val\"/>\n"},
        {"a renamed resource whose statements are all new",
         [&](RDFXMLWriterEditTest& t)
         {
             QoRDFResource kept = t.Resource(u"" XE_DOC "#kept");
             QoRDFStatementIterator at = kept.FindStatement(find(t, u"" XE_DOC "#kept", u"" XE_EX "v"));
             QoRDFUndoStep step;
             kept.RemoveStatement(at, &step);
             // This write happens while the resource has no statements. The rename and the new
             // statement after it must not rely on the element written before.
             t.Hunk();
             // The handle taken before the rename is still used for the next statement; a lookup
             // by the old name would not find the resource.
             kept.SetURIText(u"" XE_DOC "#kept2");
             t.Add(kept, u"" XE_EX "w", Plain(u"new"));
         },
         nullptr},
    };
    // The xml:lang="fr" on ex:xl does not show while the content is an XML literal. When that
    // becomes a plain literal, the attribute has to go together with rdf:parseType, or the text
    // would read back as French.
    if (!Load("", R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:ex="http://a.example/ns#" xml:base="http://a.example/doc">
  <rdf:Description rdf:about="#a" xml:lang="de">
    <ex:moved>m</ex:moved>
    <ex:said rdf:ID="r">v</ex:said>
    <ex:told rdf:ID="r2">w</ex:told>
    <ex:xml rdf:ID="rx" rdf:parseType="Literal"><br/></ex:xml>
    <ex:list rdf:parseType="Collection"><rdf:Description rdf:about="#i1"/></ex:list>
  </rdf:Description>
  <rdf:Description rdf:about="#b" ex:label="L">
    <ex:other>o</ex:other>
    <ex:pa rdf:resource="#obj" ex:z="val"/>
    <ex:xl xml:lang="fr" rdf:parseType="Literal">chat</ex:xl>
  </rdf:Description>
  <rdf:Description rdf:about="#t" rdf:type="http://a.example/ns#C"/>
  <ex:C rdf:about="#typed"><ex:v>2</ex:v></ex:C>
  <rdf:Description rdf:about="#kept">
    <ex:v>1</ex:v>
  </rdf:Description>
</rdf:RDF>
)"))
        return;
    RunEditCases(*this, cases);
}

// Blank nodes written in forms that carry no node ID (property attributes, list cells, nested
// elements, the subject of an rdf:ID reification): edits that take such a form away from its node,
// or give the node a second reference, must still read back as the model's graph.
TEST_F(RDFXMLWriterEditTest, BlankNodesInFormsWithoutAnID)
{
    // The first statement of a resource, or a default one when it has none. It is used for a node
    // that has exactly one.
    const auto only = [](const QoRDFResource& resource)
    { return resource.GetStatements().empty() ? QoRDFStatement() : *resource.GetStatements().begin(); };
    const EditCase cases[] = {
        {"the only property attribute of a blank node moved to another subject",
         [&](RDFXMLWriterEditTest& t)
         {
             // The object of <ex:pa ex:z="val"/> is a blank node that exists in the XML only
             // through its attribute.
             const QoRDFResource node = t.Statement(u"" XE_DOC "#a", u"" XE_EX "pa").GetObjectResource();
             QoRDFUndoStep step;
             // Once ex:z has moved to #b, a bare <ex:pa/> would be read as an empty literal. The
             // writer has to find another way to say that the object is a blank node.
             only(node).MoveToSubject(t.Resource(u"" XE_DOC "#b"), nullptr, &step, true);
         },
         nullptr},
        {"a statement moved onto the first cell of a list",
         [&](RDFXMLWriterEditTest& t)
         {
             // A cell in the Collection form can have an rdf:first and an rdf:rest and nothing
             // more. With ex:q added to it, the cell has to be written as an element of its own.
             const QoRDFResource cell = t.Statement(u"" XE_DOC "#a", u"" XE_EX "list").GetObjectResource();
             QoRDFUndoStep step;
             t.Statement(u"" XE_DOC "#b", u"" XE_EX "q").MoveToSubject(cell, nullptr, &step, true);
         },
         nullptr},
        {"the object of a nested blank node made a literal, written, then undone",
         [&](RDFXMLWriterEditTest& t)
         {
             QoRDFUndoStep step;
             t.Statement(u"" XE_DOC "#a", u"" XE_EX "nested").SetObjectLiteral(Plain(u"flat"), &step);
             // While ex:nested is a literal, the blank node still has its ex:r and must be written
             // apart from it. The undo after this write brings the reference back, and it must
             // lead to that same node and not to a new one.
             t.Hunk();
             QoRDFUndoStep::PerformBackwards(&step, nullptr);
         },
         nullptr},
        {"a reification by rdf:ID whose container needs a node ID for another reification",
         [&](RDFXMLWriterEditTest& t)
         {
             // With another type, the reification e1 can no longer be expressed by rdf:ID, so its
             // rdf:subject must name the rdf:Bag, a blank node without an ID. Giving the Bag a
             // node ID must not part it from e4, which is still written by rdf:ID inside it.
             t.Statement(u"" XE_DOC "#e1", u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type")
                 .SetObjectResource(t.repository.RegisterResource(QoRDFResource(u"" XE_EX "C")));
         },
         nullptr},
    };
    // No element here has an rdf:nodeID. The Bag, the list cells, the nested description and the
    // objects of ex:pa and e4 are known only by where they stand, which is what the edits above
    // take away from them.
    if (!Load("", R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:ex="http://a.example/ns#" xml:base="http://a.example/doc">
  <rdf:Description rdf:about="#a">
    <ex:pa ex:z="val"/>
    <ex:list rdf:parseType="Collection"><rdf:Description rdf:about="#i1"/><rdf:Description rdf:about="#i2"/></ex:list>
    <ex:nested><rdf:Description><ex:r>in</ex:r></rdf:Description></ex:nested>
  </rdf:Description>
  <rdf:Description rdf:about="#b">
    <ex:q>x</ex:q>
  </rdf:Description>
  <rdf:Bag>
    <rdf:li rdf:ID="e1">1</rdf:li>
    <rdf:li rdf:ID="e4" ex:bar="foobar"/>
  </rdf:Bag>
</rdf:RDF>
)"))
        return;
    // None of these cases fixes a hunk, so the checks are the comparison of the graphs after each
    // write and the empty hunk of the second write.
    RunEditCases(*this, cases);
}
