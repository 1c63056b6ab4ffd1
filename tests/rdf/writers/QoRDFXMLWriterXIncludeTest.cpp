// A document joined from files by xi:include is saved with its xi:include elements: the writer keeps
// the recorded tree, not what the inclusions brought in, and the saved document reads as before. An
// inclusion whose statements the user changed is written out in its place, so that nothing is lost;
// the part files are never written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "rdf/readers/QoRDFNTLoader.h"
#include "tests/rdf/readers/RDFReaderTestSupport.h"
#include "tests/rdf/writers/RDFXMLWriterTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace
{
constexpr const char* Namespaces = "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                                   "xmlns:rdfs='http://www.w3.org/2000/01/rdf-schema#' "
                                   "xmlns:owl='http://www.w3.org/2002/07/owl#'";
constexpr const char16_t* Onto = u"http://example.org/onto#";
constexpr const char16_t* RDFSLabel = u"http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char16_t* RDFSComment = u"http://www.w3.org/2000/01/rdf-schema#comment";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class RDFXMLWriterXIncludeTest : public RDFXMLWriterTestBase
{
public:
    // A main document with a class in a file of its own, a property picked out of another file by a
    // pointer and a comment brought in as text.
    std::string WriteSplit()
    {
        WriteFile("class.rdf", "<owl:Class " + std::string(Namespaces) +
                                   " rdf:about='http://example.org/onto#Person'>"
                                   "<rdfs:label>Person</rdfs:label></owl:Class>");
        WriteFile("properties.rdf", "<rdf:RDF " + std::string(Namespaces) +
                                        "><owl:ObjectProperty rdf:about='http://example.org/onto#knows'/>"
                                        "<owl:Class rdf:about='http://example.org/onto#NotIncluded'/></rdf:RDF>");
        WriteFile("comment.txt", "Split & joined");
        return WriteFile("main.rdf", "<rdf:RDF " + std::string(Namespaces) +
                                         " xmlns:xi='http://www.w3.org/2001/XInclude'>\n"
                                         "<owl:Ontology rdf:about='http://example.org/onto'><rdfs:comment><xi:include "
                                         "href='comment.txt' parse='text'/></rdfs:comment></owl:Ontology>\n"
                                         "<xi:include href='class.rdf'/>\n"
                                         "<xi:include href='properties.rdf' xpointer='element(/1/1)'/>\n"
                                         "<owl:Thing rdf:about='http://example.org/onto#x'/>\n"
                                         "</rdf:RDF>\n");
    }

    static QoSymbol Plain(const char16_t* text) { return QoRDFLiteral::Create(QoSymbol(text), QoSymbol(), QoSymbol()); }

    QoRDFResource Resource(const std::u16string& uri) { return repository.FindResourceByText(uri.c_str()); }

    QoRDFStatement StatementOf(const QoRDFResource& subject, const char16_t* predicate)
    {
        for (const QoRDFStatement& statement : repository.GetPredicateIndex())
            if (statement.GetSubject().IsSame(subject) && statement.GetPredicate().GetURI().EqualsText(predicate))
                return statement;
        return QoRDFStatement();
    }

    void Add(const QoRDFResource& subject, const char16_t* predicate, const char16_t* literal)
    {
        QoRDFStatement statement;
        statement.SetSubject(subject);
        statement.SetPredicate(repository.RegisterResource(QoRDFResource(predicate)));
        statement.SetObjectLiteral(Plain(literal));
        statement.SetDocument(repository.GetMainDocument());
        repository.AddStatement(statement);
    }

    // Writes the model to the path and reads the written file back with its inclusions: its
    // statements must be the model's as it was written.
    std::string SaveAndCompare(const std::string& path)
    {
        const std::vector<std::string> model = ReaderCanonicalLines(ReaderGraphLines(repository));
        const RDFXMLWritten written = WriteRDFXMLText(repository, path);
        EXPECT_NE(written.document, nullptr);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << written.text;
        QoRDFRepository again;
        QoRDFProblemList problems;
        EXPECT_TRUE(ReadRDFXML(again, problems, path)) << written.text;
        EXPECT_EQ(ReaderCanonicalLines(ReaderGraphLines(again)), model) << written.text;
        ReaderClear(again);
        return written.text;
    }

    QoRDFRepository repository;
    QoRDFProblemList problems;
};

TEST_F(RDFXMLWriterXIncludeTest, SavingWritesTheIncludesBack)
{
    const std::string main = WriteSplit();
    const std::string parts = ReadText(folder / "class.rdf") + ReadText(folder / "properties.rdf");
    ASSERT_TRUE(ReadRDFXML(repository, problems, main));
    ASSERT_EQ(ReaderGraphLines(repository).size(), 6u);
    // A statement of the main document's own resource changes; the inclusions stay.
    Add(Resource(std::u16string(Onto) + u"x"), RDFSLabel, u"an x");
    const std::string text = SaveAndCompare(folder / "saved.rdf");
    EXPECT_EQ(Count(text, "<xi:include"), 3u) << text;
    EXPECT_EQ(text.find("owl:Class"), std::string::npos) << text;
    EXPECT_EQ(text.find("Split"), std::string::npos) << text;
    EXPECT_NE(text.find("an x"), std::string::npos) << text;
    EXPECT_EQ(ReadText(folder / "class.rdf") + ReadText(folder / "properties.rdf"), parts);
    ReaderClear(repository);
}

// Each change to what an inclusion brought in writes that inclusion out in its place; the others stay.
TEST_F(RDFXMLWriterXIncludeTest, AChangedInclusionIsWrittenInItsPlace)
{
    struct Case
    {
        const char* name;
        std::function<void(RDFXMLWriterXIncludeTest&)> edit;
        const char* savedAs;
        size_t includesLeft;
    };
    const std::vector<Case> cases = {
        {"an included statement removed",
         [](RDFXMLWriterXIncludeTest& t)
         {
             QoRDFResource person = t.Resource(std::u16string(Onto) + u"Person");
             QoRDFStatementIterator at = person.FindStatement(t.StatementOf(person, RDFSLabel));
             ASSERT_TRUE(person.RemoveStatement(at));
         },
         "saved-%.rdf", 2},
        {"an included literal changed",
         [](RDFXMLWriterXIncludeTest& t)
         {
             QoRDFResource person = t.Resource(std::u16string(Onto) + u"Person");
             t.StatementOf(person, RDFSLabel).SetObjectLiteral(RDFXMLWriterXIncludeTest::Plain(u"Human"));
         },
         "saved-%.rdf", 2},
        {"a statement added to an included resource",
         [](RDFXMLWriterXIncludeTest& t) { t.Add(t.Resource(std::u16string(Onto) + u"knows"), RDFSLabel, u"knows"); },
         "saved-%.rdf", 2},
        {"the literal brought in as text changed",
         [](RDFXMLWriterXIncludeTest& t)
         {
             QoRDFResource ontology = t.Resource(u"http://example.org/onto");
             t.StatementOf(ontology, RDFSComment).SetObjectLiteral(RDFXMLWriterXIncludeTest::Plain(u"Joined"));
         },
         "saved-%.rdf", 2},
        // An href names a file beside the document it is in.
        {"saved into another folder", [](RDFXMLWriterXIncludeTest&) {}, "elsewhere/saved-%.rdf", 0},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string main = WriteSplit();
        ASSERT_TRUE(ReadRDFXML(repository, problems, main));
        c.edit(*this);
        // A name of its own for each write: the file store keeps what it read.
        std::string savedAs = c.savedAs;
        savedAs.replace(savedAs.find('%'), 1, std::to_string(++n));
        const std::string text = SaveAndCompare(folder / savedAs);
        EXPECT_EQ(Count(text, "<xi:include"), c.includesLeft) << text;
        EXPECT_EQ(text.find("NotIncluded"), std::string::npos) << text;
        EXPECT_EQ(Count(text, "Person<"), text.find("Human") == std::string::npos && c.includesLeft == 0 ? 1u : 0u)
            << text;
        ReaderClear(repository);
    }
}

// foaf, skos and owl.owl split into part files joined by xi:include read as the statements that rapper
// reads from xmllint's joined document; saved, they keep their inclusions and read the same again. The
// hrefs are absolute: an ontology's xml:base is the base they would be resolved against.
TEST_F(RDFXMLWriterXIncludeTest, SplitOntologiesReadAndSaveWithTheirInclusions)
{
    if (!std::filesystem::exists("/usr/bin/rapper") || !std::filesystem::exists("/usr/bin/xmllint"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper or xmllint is not installed";
    const std::filesystem::path shared = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies";
    for (const char* name : {"foaf.rdf", "skos.rdf", "owl.owl"})
    {
        SCOPED_TRACE(name);
        const std::filesystem::path source = shared / name;
        if (!std::filesystem::exists(source))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << source << " is not there";
            continue;
        }
        // The split: every third top-level element of rdf:RDF into part A (whole file, one element
        // per include by pointer), every third into part B (included whole, as an rdf:RDF document
        // whose children a pointer picks), the rest stays.
        const std::string split = folder / (std::string(name) + "-split");
        std::filesystem::create_directories(split);
        std::string out;
        ASSERT_EQ(ReaderRunPeer("/usr/bin/python3 - " + ReaderQuote(source) + " " + ReaderQuote(split) + R"( <<'PY'
import sys, xml.dom.minidom as m
src, out = sys.argv[1], sys.argv[2]
doc = m.parse(src)
root = doc.documentElement
XI = 'http://www.w3.org/2001/XInclude'
root.setAttribute('xmlns:xi', XI)
elements = [n for n in root.childNodes if n.nodeType == n.ELEMENT_NODE]
a = doc.implementation.createDocument(root.namespaceURI, root.tagName, None)
for k, v in root.attributes.items():
    a.documentElement.setAttribute(k, v)
picked = 0
for i, e in enumerate(elements):
    if i % 3 == 1:
        part = 'part%d.rdf' % i
        d = doc.implementation.createDocument(None, None, None)
        copy = d.importNode(e, True)
        for k, v in root.attributes.items():
            if k.startswith('xmlns') and not copy.hasAttribute(k):
                copy.setAttribute(k, v)
        if root.hasAttribute('xml:base') and not copy.hasAttribute('xml:base'):
            copy.setAttribute('xml:base', root.getAttribute('xml:base'))
        d.appendChild(copy)
        open(out + '/' + part, 'w', encoding='utf-8').write(d.toxml())
        inc = doc.createElementNS(XI, 'xi:include'); inc.setAttribute('href', 'file://' + out + '/' + part)
        root.replaceChild(inc, e)
    elif i % 3 == 2:
        picked += 1
        picked_copy = a.importNode(e, True)
        # Its base written on it: libxml2 gives an element picked by a pointer its file's address as
        # base, not the base it inherits there.
        if root.hasAttribute('xml:base') and not picked_copy.hasAttribute('xml:base'):
            picked_copy.setAttribute('xml:base', root.getAttribute('xml:base'))
        a.documentElement.appendChild(picked_copy)
        inc = doc.createElementNS(XI, 'xi:include'); inc.setAttribute('href', 'file://' + out + '/picked.rdf')
        inc.setAttribute('xpointer', 'element(/1/%d)' % picked)
        root.replaceChild(inc, e)
open(out + '/picked.rdf', 'w', encoding='utf-8').write(a.toxml())
open(out + '/main.rdf', 'w', encoding='utf-8').write(doc.toxml())
PY)",
                                out),
                  0)
            << out;
        const std::string main = split + "/main.rdf";
        std::string joined;
        ASSERT_EQ(ReaderRunPeer("xmllint --xinclude --noxincludenode --nonet " + ReaderQuote(main) + " > " +
                                    ReaderQuote(split + "/joined.rdf") + " && rapper -q -i rdfxml -o ntriples " +
                                    ReaderQuote(split + "/joined.rdf") + " " + ReaderQuote("file://" + main),
                                joined),
                  0);
        QoRDFRepository peer;
        QoRDFProblemList ignored;
        QoRDFNTLoader nt(&peer, &ignored);
        ASSERT_TRUE(nt.Load(ReaderTextSource(ReaderUnescapeIRIs(joined), u"/tmp/peer.nt"), false, false));
        const std::vector<std::string> theirs = ReaderCanonicalLines(ReaderGraphLines(peer));
        ReaderClear(peer);

        const bool read = ReadRDFXML(repository, problems, main);
        ASSERT_TRUE(read) << (problems.empty() ? std::string() : RDFXMLProblemText(problems.back()));
        EXPECT_EQ(ReaderCanonicalLines(ReaderGraphLines(repository)), theirs);
        const size_t includes = Count(ReadText(main), "<xi:include");
        ASSERT_GT(includes, 2u);
        const std::string text = SaveAndCompare(split + "/saved.rdf");
        EXPECT_EQ(Count(text, "<xi:include"), includes);
        ReaderClear(repository);
    }
}
// An attribute that the document's DTD defaults on xi:include belongs to the xi:include element:
// an inclusion written out in its place leaves it behind with the element, it does not move to the
// element that held the inclusion.
TEST_F(RDFXMLWriterXIncludeTest, AnInclusionWrittenOutLeavesItsDefaultedAttributesBehind)
{
    WriteFile("class.rdf", "<owl:Class " + std::string(Namespaces) +
                               " rdf:about='http://example.org/onto#Person'>"
                               "<rdfs:label>Person</rdfs:label></owl:Class>");
    const std::string main = WriteFile(
        "main.rdf", "<!DOCTYPE rdf:RDF [<!ATTLIST xi:include marker CDATA 'defaulted'>]>\n<rdf:RDF " +
                        std::string(Namespaces) +
                        " xmlns:xi='http://www.w3.org/2001/XInclude'>\n"
                        "<owl:Thing rdf:about='http://example.org/onto#x'/>\n"
                        "<xi:include href='class.rdf'/>\n"
                        "</rdf:RDF>\n");
    ASSERT_TRUE(ReadRDFXML(repository, problems, main));
    QoRDFResource person = Resource(std::u16string(Onto) + u"Person");
    StatementOf(person, RDFSLabel).SetObjectLiteral(Plain(u"Human"));
    const std::string text = SaveAndCompare(folder / "saved.rdf");
    EXPECT_EQ(Count(text, "<xi:include"), 0u) << text;
    EXPECT_NE(text.find("Human"), std::string::npos) << text;
    EXPECT_EQ(text.find("marker="), std::string::npos) << text;
    ReaderClear(repository);
}
// A parse="text" that the document's DTD defaults on xi:include makes the inclusion a text as much as
// a written one does: written out in its place, the file's characters are escaped as a text's.
TEST_F(RDFXMLWriterXIncludeTest, AnInclusionDefaultedToTextIsWrittenOutAsText)
{
    WriteFile("comment.txt", "Split & <joined>");
    const std::string main = WriteFile(
        "main.rdf", "<!DOCTYPE rdf:RDF [<!ATTLIST xi:include parse (xml|text) 'text'>]>\n<rdf:RDF " +
                        std::string(Namespaces) +
                        " xmlns:xi='http://www.w3.org/2001/XInclude'>\n"
                        "<owl:Ontology rdf:about='http://example.org/onto'><rdfs:comment><xi:include "
                        "href='comment.txt'/></rdfs:comment></owl:Ontology>\n"
                        "</rdf:RDF>\n");
    // Read, the text is the comment's literal and xi:include's defaulted parse stays with xi:include:
    // it is no attribute of rdfs:comment.
    ASSERT_TRUE(ReadRDFXML(repository, problems, main));
    EXPECT_TRUE(problems.empty());
    const QoRDFStatement comment = StatementOf(Resource(u"http://example.org/onto"), RDFSComment);
    ASSERT_FALSE(comment.IsNull());
    const std::vector<std::string> lines = ReaderGraphLines(repository);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("Split & <joined>") != std::string::npos; }),
              1);
    // An href names a file beside the document it is in: saved elsewhere, the inclusion is written out.
    const std::string text = SaveAndCompare(folder / "elsewhere/saved.rdf");
    EXPECT_EQ(Count(text, "<xi:include"), 0u) << text;
    EXPECT_NE(text.find("Split &amp; &lt;joined&gt;"), std::string::npos) << text;
    ReaderClear(repository);
}
} // namespace
