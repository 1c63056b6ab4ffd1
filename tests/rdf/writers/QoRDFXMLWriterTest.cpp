/*
 * Tests the RDF/XML writer by round trip and by exact text. A model is loaded from N-Triples or
 * built by hand, its graph is recorded as canonical lines, and the writer turns it into text. The
 * fixture stores that text as a file and reads it back with this program's reader, and with rapper
 * where it is installed, expecting the recorded graph each time. Other tests compare the written
 * text, the status and the problem list directly. The graph has to be recorded before the write,
 * because writing can change the model: blank nodes may get node IDs and namespaces may get
 * prefixes.
 */
#include "rdf/writers/QoRDFXMLWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/rdf/writers/RDFXMLWriterTestSupport.h"
#include "tests/support/TestPaths.h"

// A macro and not a constant, so that it joins neighbouring string literals at compile time.
// Behind `u""` the joined literal becomes a char16_t one, so the same macro serves both the UTF-8
// texts and the QoSymbol arguments.
#define XW_RDF "http://www.w3.org/1999/02/22-rdf-syntax-ns#"

class RDFXMLWriterTest : public RDFXMLWriterTestBase
{
protected:
    // The N-Triples text written as a new RDF/XML document, and that document read back by this
    // program's reader: the graph must be the same.
    RDFXMLWritten WriteBack(const std::string& nt, std::vector<std::string>* readBack = nullptr)
    {
        // The expectation on `ok` does not end the test: text that fails to load is reported here
        // and the write still runs.
        NTWriterModel model(nt);
        EXPECT_TRUE(model.ok);
        const std::vector<std::string> expected = ReaderCanonicalLines(ReaderGraphLines(model.repository));
        return WriteAndReadBack(model.repository, expected, readBack);
    }

    // The model written as RDF/XML into a file of its own (the file store keeps what it read once),
    // read back by this program's reader and by rapper: both give the expected graph.
    RDFXMLWritten WriteAndReadBack(QoRDFRepository& repository, const std::vector<std::string>& expected,
                                   std::vector<std::string>* readBack = nullptr)
    {
        // The counter is raised before it is used, so the first file of a test is out1.rdf.
        // NewDocumentForms works out this name in advance from `fileNumber + 1`; the two must
        // change together.
        const std::string name = "out" + std::to_string(++fileNumber) + ".rdf";
        // The writer gets the path under which the text is stored below. URIs in the document's
        // own namespace are written relative to it, so another path here would change the graph
        // that is read back.
        RDFXMLWritten written = WriteRDFXMLText(repository, folder / name);
        // A write stopped by the check ends here, with no file stored and nothing compared. The
        // caller learns of it from the returned status.
        if (written.status == QoRDFXMLWriteContext::STATUS_CHECK_FAILED)
            return written;
        const std::string path = WriteFile(name, written.text);
        QoRDFRepository again;
        QoRDFProblemList problems;
        EXPECT_TRUE(ReadRDFXML(again, problems, path))
            << written.text << (problems.empty() ? "" : RDFXMLProblemText(problems[0]));
        const std::vector<std::string> lines = ReaderCanonicalLines(ReaderGraphLines(again));
        EXPECT_EQ(lines, expected) << written.text;
        // Filled even if the comparison above failed, since EXPECT_EQ lets the function go on.
        if (readBack)
            *readBack = lines;
        again.Clear();
        // Where rapper is missing the test still passes on the strength of this program's reader
        // alone.
        if (std::filesystem::exists("/usr/bin/rapper"))
        {
            // The file is handed over together with its file URI: a reference such as `#a` has to
            // resolve to the same absolute URI that the expected graph holds.
            const auto peer = ReaderRapperRead({{path, "file://" + path}}, "rdfxml");
            EXPECT_TRUE(peer[0].has_value()) << "rapper refused:\n" << written.text;
            // The expectation above does not stop the function, so this test keeps an empty result
            // from being dereferenced.
            if (peer[0])
            {
                NTWriterModel theirs(ReaderUnescapeIRIs(*peer[0]), u"/tmp/peer.nt");
                EXPECT_EQ(ReaderCanonicalLines(ReaderGraphLines(theirs.repository)), expected)
                    << written.text;
            }
        }
        return written;
    }

    // A new anonymous blank node of the model.
    static QoRDFResource Anonymous(NTWriterModel& model)
    {
        // The URI is just a starting value. The node is made anonymous before it is registered, so
        // the repository takes in a blank node and not a resource with this URI. Callers must go
        // on with the returned resource.
        QoRDFResource node(u"urn:x-placeholder");
        node.MakeAnonymous(&model.repository);
        return model.repository.RegisterResource(node);
    }

    // Number of the last file written by WriteAndReadBack. GoogleTest builds a new fixture for
    // each test, so it starts at 0 in each one.
    int fileNumber = 0;

    // The body of a written document: what stands inside the root element.
    static std::string Body(const std::string& text)
    {
        // The first `>` after the root's name ends its start tag. This relies on no namespace
        // value in the tag holding a bare `>`.
        const size_t open = text.find('>', text.find("<rdf:RDF"));
        const size_t close = text.rfind("</rdf:RDF>");
        // A root without content is written as `<rdf:RDF .../>` and has no end tag. The whole text
        // is then returned, so that a failed comparison shows what was written.
        if (open == std::string::npos || close == std::string::npos)
            return text;
        // For `<rdf:RDF>\n</rdf:RDF>` open is 8 and close is 10, so one character from index 9 is
        // returned: the line end. The body therefore keeps the line ends next to the root's tags.
        return text.substr(open + 1, close - open - 1);
    }
};

#define XW_EX "http://a.example/ns#"

TEST_F(RDFXMLWriterTest, EmptyRepositoryGivesDeclarationAndEmptyRoot)
{
    for (const char* encoding : {"", "UTF-8"})
    {
        QoRDFRepository repository;
        // Both prefixes are declared though no statement uses them: the root must carry the
        // declared prefixes even in an empty document.
        repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"" XW_EX)));
        repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdf"), QoSymbol(u"" XW_RDF)));
        repository.SetEncoding(QoSymbol(QoString::FromUTF8(encoding).c_str()));
        const RDFXMLWritten written = WriteRDFXMLText(repository, folder / "empty.rdf");
        EXPECT_EQ(written.status, QoRDFXMLWriteContext::STATUS_WRITTEN);
        // The encoding is expected in the declaration just when the tested name has characters;
        // otherwise the declaration holds the version alone.
        const std::string declaration =
            *encoding ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" : "<?xml version=\"1.0\"?>";
        EXPECT_EQ(written.text,
                  declaration + "\n<rdf:RDF xmlns:ex=\"" XW_EX "\" xmlns:rdf=\"" XW_RDF "\"/>\n");
        repository.Clear();
    }
}

// New documents: the forms the writer chooses, as exact text inside the root element.
TEST_F(RDFXMLWriterTest, NewDocumentForms)
{
    struct Case
    {
        const char* name;
        std::string nt;
        std::string body;
    };
    // Nesting adds two spaces a level, while literal text stands directly between its tags, as
    // white space there would become part of the value. A blank node referred to once loses its
    // label, even a named one such as `_:b`. Referred to twice, it keeps the label; in the third
    // case the reference under s is an empty element and the one under t holds the property.
    const Case cases[] = {
        {"literals",
         "<http://a.example/s> <" XW_EX "p> \"a<b&c\" .\n"
         "<http://a.example/s> <" XW_EX "q> \"hi\"@en .\n"
         "<http://a.example/s> <" XW_EX "r> \"1\"^^<http://www.w3.org/2001/XMLSchema#int> .\n",
         "\n  <rdf:Description rdf:about=\"http://a.example/s\">"
         "\n    <ex:p>a&lt;b&amp;c</ex:p>"
         "\n    <ex:q xml:lang=\"en\">hi</ex:q>"
         "\n    <ex:r rdf:datatype=\"http://www.w3.org/2001/XMLSchema#int\">1</ex:r>"
         "\n  </rdf:Description>\n"},
        {"a blank node referred to once is nested without attributes",
         "<http://a.example/s> <" XW_EX "p> _:b .\n_:b <" XW_EX "q> \"v\" .\n",
         "\n  <rdf:Description rdf:about=\"http://a.example/s\">"
         "\n    <ex:p>"
         "\n      <rdf:Description>"
         "\n        <ex:q>v</ex:q>"
         "\n      </rdf:Description>"
         "\n    </ex:p>"
         "\n  </rdf:Description>\n"},
        {"a named blank node keeps its node ID; its first reference holds its properties",
         "<http://a.example/s> <" XW_EX "p> _:b .\n<http://a.example/t> <" XW_EX "p> _:b .\n"
         "_:b <" XW_EX "q> \"v\" .\n",
         "\n  <rdf:Description rdf:about=\"http://a.example/s\">"
         "\n    <ex:p>"
         "\n      <rdf:Description rdf:nodeID=\"b\"/>"
         "\n    </ex:p>"
         "\n  </rdf:Description>"
         "\n  <rdf:Description rdf:about=\"http://a.example/t\">"
         "\n    <ex:p>"
         "\n      <rdf:Description rdf:nodeID=\"b\">"
         "\n        <ex:q>v</ex:q>"
         "\n      </rdf:Description>"
         "\n    </ex:p>"
         "\n  </rdf:Description>\n"},
        {"a well-formed list referred to once is a collection",
         "<http://a.example/s> <" XW_EX "p> _:l1 .\n"
         "_:l1 <" XW_RDF "first> <http://a.example/x> .\n_:l1 <" XW_RDF "rest> _:l2 .\n"
         "_:l2 <" XW_RDF "first> <http://a.example/y> .\n_:l2 <" XW_RDF "rest> <" XW_RDF "nil> .\n",
         "\n  <rdf:Description rdf:about=\"http://a.example/s\">"
         "\n    <ex:p rdf:parseType=\"Collection\">"
         "\n      <rdf:Description rdf:about=\"http://a.example/x\"/>"
         "\n      <rdf:Description rdf:about=\"http://a.example/y\"/>"
         "\n    </ex:p>"
         "\n  </rdf:Description>\n"},
        {"a list that ends in another resource is written statement by statement",
         "<http://a.example/s> <" XW_EX "p> _:l1 .\n"
         "_:l1 <" XW_RDF "first> <http://a.example/x> .\n_:l1 <" XW_RDF "rest> <http://a.example/end> .\n",
         "\n  <rdf:Description rdf:about=\"http://a.example/s\">"
         "\n    <ex:p>"
         "\n      <rdf:Description>"
         "\n        <rdf:first>"
         "\n          <rdf:Description rdf:about=\"http://a.example/x\"/>"
         "\n        </rdf:first>"
         "\n        <rdf:rest>"
         "\n          <rdf:Description rdf:about=\"http://a.example/end\"/>"
         "\n        </rdf:rest>"
         "\n      </rdf:Description>"
         "\n    </ex:p>"
         "\n  </rdf:Description>\n"},
        {"an ampersand in a URI", "<http://a.example/?a=1&b=2> <" XW_EX "p> \"v\" .\n",
         "\n  <rdf:Description rdf:about=\"http://a.example/?a=1&amp;b=2\">"
         "\n    <ex:p>v</ex:p>"
         "\n  </rdf:Description>\n"},
        {"an XML literal",
         "<http://a.example/s> <" XW_EX "p> \"<b xmlns=\\\"urn:x\\\">bold</b> text\"^^<" XW_RDF
         "XMLLiteral> .\n",
         "\n  <rdf:Description rdf:about=\"http://a.example/s\">"
         "\n    <ex:p rdf:parseType=\"Literal\"><b xmlns=\"urn:x\">bold</b> text</ex:p>"
         "\n  </rdf:Description>\n"},
        {"a URI in the document's own namespace is written relative", "<SELF#a> <" XW_EX "p> \"v\" .\n",
         "\n  <rdf:Description rdf:about=\"#a\">"
         "\n    <ex:p>v</ex:p>"
         "\n  </rdf:Description>\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SELF stands for the URI of the file that will be written.
        std::string nt = c.nt;
        // The name must be the one WriteAndReadBack picks next. Each case writes one file, so in
        // the eighth case fileNumber is 7 and SELF becomes the URI of out8.rdf. Adding another
        // write to the loop before this point would still work, one between here and the write
        // would not.
        if (const size_t self = nt.find("SELF"); self != std::string::npos)
            nt.replace(self, 4, "file://" + (folder / ("out" + std::to_string(fileNumber + 1) + ".rdf")));
        NTWriterModel model(nt);
        // Without this entry the writer would generate a prefix for the namespace, and both the
        // status and the element names expected below would differ.
        model.repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"" XW_EX)));
        const std::vector<std::string> expected = ReaderCanonicalLines(ReaderGraphLines(model.repository));
        const RDFXMLWritten written = WriteAndReadBack(model.repository, expected);
        EXPECT_EQ(written.status, QoRDFXMLWriteContext::STATUS_WRITTEN);
        // The root's namespace declarations are left out of the comparison; the cases fix just
        // what stands inside it.
        EXPECT_EQ(Body(written.text), c.body);
    }
}

// An anonymous blank node referred to by two new statements becomes a named one with the first free
// generated ID, and both references use it.
TEST_F(RDFXMLWriterTest, BlankNodeReferredToTwiceGetsGeneratedNodeID)
{
    NTWriterModel model("<http://a.example/s> <" XW_EX "p> \"v\" .\n");
    model.repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"" XW_EX)));
    // The first generated ID is taken.
    QoRDFResource taken(u"urn:x-placeholder");
    // The ID is set before registration, so that the repository knows the node under it when the
    // writer looks for a free one.
    taken.SetNodeID(QoSymbol(u"generated-nodeID-1"));
    taken = model.repository.RegisterResource(taken);
    model.Add(taken, u"" XW_EX "p", QoRDFLiteral::Create(QoSymbol(u"taken"), QoSymbol(), QoSymbol()));
    const QoRDFResource b = Anonymous(model);
    model.Add(model.Resource(u"http://a.example/s"), u"" XW_EX "q", b);
    model.Add(model.Resource(u"http://a.example/t"), u"" XW_EX "q", b);
    model.Add(b, u"" XW_EX "r", QoRDFLiteral::Create(QoSymbol(u"v"), QoSymbol(), QoSymbol()));
    // Recorded while b is still anonymous. The round trip then also shows that giving it an ID
    // leaves the graph the same.
    const std::vector<std::string> expected = ReaderCanonicalLines(ReaderGraphLines(model.repository));
    const RDFXMLWritten written = WriteAndReadBack(model.repository, expected);
    // The variable was filled before the write, yet it shows the new kind and ID: the resource
    // shares its state with the repository's, and the writer changes the model itself, not a copy.
    EXPECT_EQ(b.GetKind(), QoRDFResource::KIND_NODE_ID);
    EXPECT_EQ(Utf8(b.GetNodeID().c_str()), "generated-nodeID-2");
    // One of the two references holds b's property and the other, looked for below, is an empty
    // element. The test leaves open whether s or t gets the full one.
    EXPECT_NE(
        written.text.find("<rdf:Description rdf:nodeID=\"generated-nodeID-2\">\n        <ex:r>v</ex:r>"),
        std::string::npos)
        << written.text;
    EXPECT_NE(written.text.find("<rdf:Description rdf:nodeID=\"generated-nodeID-2\"/>"), std::string::npos);
}

// A predicate has to be written as a qualified name, so a namespace without a prefix gets a
// generated one. The writer adds it to the repository, which is why a second write of the same
// model reports the plain status.
TEST_F(RDFXMLWriterTest, GeneratedPrefixGivesStatusThree)
{
    NTWriterModel model("<http://a.example/s> <http://b.example/terms/p> \"v\" .\n");
    const RDFXMLWritten written = WriteRDFXMLText(model.repository, folder / "out.rdf");
    EXPECT_EQ(written.status, QoRDFXMLWriteContext::STATUS_PREFIX_GENERATED);
    // Looked up by namespace, as the test does not fix the generated prefix. The namespace is the
    // predicate's URI up to its last slash, which leaves `p` as the local name.
    const QoRDFPrefixEntry* entry = model.repository.FindNamespaceEntry(QoSymbol(u"http://b.example/terms/"));
    ASSERT_NE(entry, nullptr);
    const std::string prefix = Utf8(entry->prefix.c_str());
    EXPECT_NE(written.text.find("xmlns:" + prefix + "=\"http://b.example/terms/\""), std::string::npos);
    EXPECT_NE(written.text.find("<" + prefix + ":p>v</" + prefix + ":p>"), std::string::npos);
    // The second write finds the prefix declared.
    EXPECT_EQ(WriteRDFXMLText(model.repository, folder / "out.rdf").status,
              QoRDFXMLWriteContext::STATUS_WRITTEN);
}

// The check before writing: errors stop the write (status 2) and leave the recorded document alone.
TEST_F(RDFXMLWriterTest, CheckReportsAndStops)
{
    struct Case
    {
        const char* nt;
        int32_t status;
        const char* text; // of the one entry
        int32_t kind;
    };
    // The first predicate ends in a slash, so no local name is left for an element name. The
    // others put a reserved RDF term in subject, predicate and object position in turn; the
    // message names the position for the last two and says plain "URI" for a subject.
    const Case cases[] = {
        {"<http://a.example/s> <http://a.example/p/> \"v\" .\n", QoRDFXMLWriteContext::STATUS_CHECK_FAILED,
         "\"<http://a.example/p/>\" cannot be represented as a QName", QoRDFProblemEntry::KIND_ERROR},
        {"<" XW_RDF "about> <" XW_EX "p> \"v\" .\n", QoRDFXMLWriteContext::STATUS_CHECK_FAILED,
         "URI '" XW_RDF "about' is a reserved or obsolete syntactic term.", QoRDFProblemEntry::KIND_ERROR},
        {"<http://a.example/s> <" XW_RDF "nodeID> \"v\" .\n", QoRDFXMLWriteContext::STATUS_CHECK_FAILED,
         "Predicate URI '" XW_RDF "nodeID' is a reserved or obsolete syntactic term.",
         QoRDFProblemEntry::KIND_ERROR},
        {"<http://a.example/s> <" XW_EX "p> <" XW_RDF "ID> .\n", QoRDFXMLWriteContext::STATUS_CHECK_FAILED,
         "Object URI '" XW_RDF "ID' is a reserved or obsolete syntactic term.",
         QoRDFProblemEntry::KIND_ERROR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nt);
        NTWriterModel model(c.nt);
        model.repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"" XW_EX)));
        const RDFXMLWritten written = WriteRDFXMLText(model.repository, folder / "out.rdf");
        EXPECT_EQ(written.status, c.status);
        EXPECT_EQ(written.document, nullptr);
        bool found = false;
        // It is enough that one entry has both the kind and the text; further entries do not fail
        // the case.
        for (const QoRDFProblemEntry& entry : written.problems)
            found =
                found || (entry.kind == c.kind && RDFXMLProblemText(entry).find(c.text) != std::string::npos);
        EXPECT_TRUE(found) << (written.problems.empty() ? "" : RDFXMLProblemText(written.problems[0]));
    }
}

// Things that cannot be written, but whose absence spoils nothing else, are left out with a
// warning, and the write still succeeds.
TEST_F(RDFXMLWriterTest, StatementWithoutObjectAndUnusedResourceAreWarnings)
{
    NTWriterModel model("<http://a.example/s> <" XW_EX "p> \"v\" .\n");
    model.repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"" XW_EX)));
    // The null symbol as object gives a statement that has a subject and a predicate but no
    // object.
    model.Add(model.Resource(u"http://a.example/s"), u"" XW_EX "q", QoSymbol());
    // Asking the model for the resource registers it; no statement refers to it.
    model.Resource(u"http://a.example/unused");
    const RDFXMLWritten written = WriteRDFXMLText(model.repository, folder / "out.rdf");
    EXPECT_EQ(written.status, QoRDFXMLWriteContext::STATUS_WRITTEN);
    // An ASSERT, because the lines below index the first two problems. They also fix the order:
    // the statement's warning comes before the resource's.
    ASSERT_EQ(RDFXMLCountProblems(written.problems, QoRDFProblemEntry::KIND_WARNING), 2u);
    EXPECT_NE(RDFXMLProblemText(written.problems[0]).find("is not serialized because it lacks an object"),
              std::string::npos);
    EXPECT_EQ(RDFXMLProblemText(written.problems[1]),
              "\"Resource \"<http://a.example/unused>\" is not serialized because it is not used in any "
              "statements.\"");
    EXPECT_EQ(written.text.find("ex:q"), std::string::npos);
    EXPECT_EQ(written.text.find("unused"), std::string::npos);
}

// Blank nodes that only refer to each other (or to themselves) have no statement that could nest
// them: they get generated node IDs and are written, not dropped.
TEST_F(RDFXMLWriterTest, BlankNodeCycleIsWrittenWithNodeIDs)
{
    // Each case: the statements as (subject, object) indexes of three anonymous nodes.
    const std::vector<std::vector<std::pair<int, int>>> cases = {
        {{0, 1}, {1, 0}},
        {{0, 0}},
        {{0, 1}, {1, 2}, {2, 0}},
    };
    // The cases are a pair pointing at each other, a node pointing at itself and a ring of three.
    // Nodes that a case does not use, such as 1 and 2 in the second, stand in no statement and add
    // nothing to the graph.
    for (const auto& edges : cases)
    {
        NTWriterModel model("<http://a.example/s> <" XW_EX "q> \"v\" .\n");
        model.repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"" XW_EX)));
        const QoRDFResource nodes[3] = {Anonymous(model), Anonymous(model), Anonymous(model)};
        for (const auto& [from, to] : edges)
            model.Add(nodes[from], u"" XW_EX "p", nodes[to]);
        const std::vector<std::string> expected = ReaderCanonicalLines(ReaderGraphLines(model.repository));
        const RDFXMLWritten written = WriteAndReadBack(model.repository, expected);
        SCOPED_TRACE(written.text);
        // The model is new for each case and holds no generated ID yet, so numbering starts at 1.
        EXPECT_NE(written.text.find("rdf:nodeID=\"generated-nodeID-1\""), std::string::npos);
    }
}

// An XML literal that is not well-formed content is written whole, as a typed literal, with a warning.
TEST_F(RDFXMLWriterTest, MalformedXMLLiteralIsWrittenTyped)
{
    // WriteBack declares no prefix for the predicate's namespace, so the element's name is
    // generated. The search below therefore starts at the attribute. The literal has an unclosed
    // tag and a bare ampersand, either of which rules out writing it as parsed XML.
    const RDFXMLWritten written =
        WriteBack("<http://a.example/s> <" XW_EX "p> \"<a>unclosed & more\"^^<" XW_RDF "XMLLiteral> .\n");
    EXPECT_NE(written.text.find("rdf:datatype=\"" XW_RDF "XMLLiteral\">&lt;a&gt;unclosed &amp; more</"),
              std::string::npos)
        << written.text;
    ASSERT_EQ(RDFXMLCountProblems(written.problems, QoRDFProblemEntry::KIND_WARNING), 1u);
    EXPECT_NE(RDFXMLProblemText(written.problems[0]).find("is not well-formed XML content"),
              std::string::npos);
}

// Characters outside the basic plane, line ends and markup characters in literals and URIs reach
// both readers unchanged.
TEST_F(RDFXMLWriterTest, CharactersReachTheReadersUnchanged)
{
    // The doubled backslashes leave the escapes to the N-Triples loader. U+1F600 takes two UTF-16
    // units, D83D and DE00, which must come out as one character. An XML parser turns a raw `\r\n`
    // into `\n`, so the carriage return survives only if it is written as a character reference.
    // The comparisons are made inside WriteBack, so its result is not needed.
    WriteBack("<http://a.example/s> <" XW_EX "p> \"smile \\U0001F600 and \\u00E9\" .\n"
              "<http://a.example/s> <" XW_EX "q> \"line\\r\\nnext\\ttab\" .\n"
              "<http://a.example/s> <" XW_EX "r> \"quote \\\" apos ' gt >\"@en .\n");
}
