// The RDF/XML writer against the W3C RDF/XML suite and the shared ontologies: models read from the
// suite's expected N-Triples written as new documents and read back, by this program and by rapper;
// recorded documents written back unedited.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "tests/rdf/writers/RDFXMLWriterTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace rdfxmlsuite_detail
{
struct EvalCase
{
    std::string name;
    std::string input;  // the case's RDF/XML document
    std::string result; // its expected N-Triples
};

std::vector<EvalCase> EvalCases(bool& present)
{
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/rdf-tests/rdf11/rdf-xml";
    std::string manifest;
    present = ReaderReadFile(folder + "/manifest.ttl", manifest);
    std::vector<EvalCase> cases;
    const std::regex entry(
        R"(<#([^>]+)>\s+a\s+rdft:TestXMLEval\s*;(?:(?!\n<#)[\s\S])*?mf:action\s+<([^>]+)>)");
    for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), entry);
         it != std::sregex_iterator(); ++it)
    {
        const size_t start = static_cast<size_t>(it->position(0));
        const size_t end = manifest.find("\n<#", start + 1);
        const std::string block =
            manifest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::smatch result;
        if (!std::regex_search(block, result, std::regex(R"(mf:result\s+<([^>]+)>)")))
            continue;
        cases.push_back(
            {(*it)[1], folder + "/" + std::string((*it)[2]), folder + "/" + std::string(result[1])});
    }
    return cases;
}

// N-Triples (of a peer or a result file) as canonical lines.
std::vector<std::string> NTLines(const std::string& ntriples)
{
    NTWriterModel model(ReaderUnescapeIRIs(ntriples), u"/tmp/peer.nt");
    return ReaderCanonicalLines(ReaderGraphLines(model.repository));
}

const std::map<std::string, std::string>& ListedForRapper()
{
    // rapper reads the triple but warns about a property in the RDF namespace that RDF does not
    // define, and a warning makes its exit status 2.
    static const std::map<std::string, std::string> listed = {
        {"rdfms-rdf-names-use-warn-002", "rapper warns on rdf:foo"},
        {"rdfms-rdf-names-use-warn-003", "rapper warns on rdf:foo"},
    };
    return listed;
}

// What the data tree does not keep and its writer writes in one form of its own: the layout of a
// start tag (white space between attributes, quotes), an empty element's end tag, the white space in
// a processing instruction, in the XML declaration and the internal subset, and between the nodes
// before and after the root element. Both texts are brought to that form.
std::string WithTreeLayout(const std::string& text)
{
    static const std::regex tag(
        R"(<([A-Za-z_][^\s/>!?]*)((?:\s+[^\s=<>]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(/?)>)");
    static const std::regex attribute(R"(\s+([^\s=<>]+)\s*=\s*("[^"]*"|'[^']*'))");
    std::string out;
    auto last = text.cbegin();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it)
    {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        out += "<" + m[1].str();
        const std::string attributes = m[2].str();
        for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             a != std::sregex_iterator(); ++a)
        {
            std::string value = (*a)[2].str();
            if (value[0] == '\'' && value.find('"') == std::string::npos)
                value = "\"" + value.substr(1, value.size() - 2) + "\"";
            out += " " + (*a)[1].str() + "=" + value;
        }
        out += m[3].str() + ">";
        last = m[0].second;
    }
    out.append(last, text.cend());
    static const std::regex emptyElement(R"(<([A-Za-z_][^\s/>!?]*)([^<>]*[^/<>])?></\1>)");
    out = std::regex_replace(out, emptyElement, "<$1$2/>");
    static const std::regex processingInstruction(R"(<\?([A-Za-z_][^\s?]*)\s+)");
    out = std::regex_replace(out, processingInstruction, "<?$1 ");
    // The prolog: no white space between its nodes, one blank for a run inside them, double quotes in
    // the XML declaration; none after the root element.
    static const std::regex item(
        R"(^\s*(<\?[\s\S]*?\?>|<!--[\s\S]*?-->|<!DOCTYPE[^\[>]*(?:\[[\s\S]*?\])?\s*>))");
    std::string prolog;
    std::smatch m;
    std::string remaining = out;
    while (std::regex_search(remaining, m, item))
    {
        std::string node = m[1].str();
        if (node.rfind("<!--", 0) != 0)
        {
            node = std::regex_replace(node, std::regex(R"(\s+)"), " ");
            node = std::regex_replace(node, std::regex(R"(([\[>]) <)"), "$1<");
            node = std::regex_replace(node, std::regex(R"(> \])"), ">]");
            node = std::regex_replace(node, std::regex(R"( >)"), ">");
            if (node.rfind("<?xml", 0) == 0)
                std::replace(node.begin(), node.end(), '\'', '"');
        }
        prolog += node;
        remaining = m.suffix().str();
    }
    const size_t first = remaining.find_first_not_of(" \t\r\n");
    remaining = first == std::string::npos ? "" : remaining.substr(first);
    const size_t end = remaining.find_last_not_of(" \t\r\n");
    remaining = end == std::string::npos ? "" : remaining.substr(0, end + 1);
    return prolog + remaining;
}

// What a write changes on purpose in a recorded document.
enum Change : unsigned
{
    DeclarationAdded = 1, // an XML declaration where there was none
    RootAdded = 2,        // an rdf:RDF root around a lone node element
    DoctypeRenamed = 4,   // the DOCTYPE named after the root
};

// The change from the original to the written text that a listed change explains, undone: the
// written text as it would be without it.
std::string WithoutChange(std::string written, const std::string& original, unsigned changes)
{
    if ((changes & DeclarationAdded) && written.rfind("<?xml version=\"1.0\"?>", 0) == 0)
        written = written.substr(21);
    if (changes & RootAdded)
    {
        static const std::regex root(R"(<rdf:RDF[^>]*>([\s\S]*)</rdf:RDF>)");
        std::smatch m;
        if (std::regex_search(written, m, root))
        {
            // The declarations went to the new root: give them back to the node element.
            const std::string declarations =
                std::regex_replace(m[0].str().substr(0, m[0].str().find('>')),
                                   std::regex(R"(^<rdf:RDF| xmlns:rdf="[^"]*")"), "");
            std::string inner = m[1].str();
            const size_t nameEnd = inner.find_first_of(" />", 1);
            inner.insert(nameEnd, declarations);
            written = m.prefix().str() + inner + m.suffix().str();
        }
    }
    if (changes & DoctypeRenamed)
    {
        static const std::regex doctype(R"(<!DOCTYPE\s+(\S+))");
        std::smatch was;
        if (std::regex_search(original, was, doctype))
            written = std::regex_replace(written, doctype, "<!DOCTYPE " + was[1].str(),
                                         std::regex_constants::format_first_only);
    }
    return written;
}
} // namespace rdfxmlsuite_detail

using namespace rdfxmlsuite_detail;

// Each eval case's expected graph, read from its N-Triples, written as a new document and read back
// by this program's reader and by rapper: both give the expected graph again.
class RDFXMLWriterW3CNewDocumentTest : public RDFXMLWriterTestBase
{
protected:
    struct Written
    {
        std::string path;
        std::vector<std::string> expected;
    };

    void WriteAll(std::vector<EvalCase>& cases, std::vector<Written>& written)
    {
        bool present = false;
        cases = EvalCases(present);
        if (!present)
            GTEST_SKIP() << "the W3C RDF/XML suite is not in " << QO_TESTDATA_DIR;
        for (const EvalCase& c : cases)
        {
            std::string nt;
            ASSERT_TRUE(ReaderReadFile(c.result, nt)) << c.name;
            NTWriterModel model(ReaderUnescapeIRIs(nt), u"/tmp/expected.nt");
            ASSERT_TRUE(model.ok) << c.name;
            Written w;
            w.expected = ReaderCanonicalLines(ReaderGraphLines(model.repository));
            w.path = folder / (c.name + ".rdf");
            const RDFXMLWritten out = WriteRDFXMLText(model.repository, w.path);
            EXPECT_NE(out.status, QoRDFXMLWriteContext::STATUS_CHECK_FAILED) << c.name;
            EXPECT_EQ(RDFXMLCountProblems(out.problems, QoRDFProblemEntry::KIND_WARNING), 0u) << c.name;
            WriteFile(c.name + ".rdf", out.text);
            written.push_back(w);
        }
    }
};

TEST_F(RDFXMLWriterW3CNewDocumentTest, ReadBackByThisReader)
{
    std::vector<EvalCase> cases;
    std::vector<Written> written;
    WriteAll(cases, written);
    if (cases.empty())
        return;
    int same = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        QoRDFRepository again;
        QoRDFProblemList problems;
        const bool ok = ReadRDFXML(again, problems, written[i].path);
        const std::vector<std::string> lines = ReaderCanonicalLines(ReaderGraphLines(again));
        again.Clear();
        const bool agrees = ok && lines == written[i].expected;
        same += agrees;
        EXPECT_TRUE(agrees) << cases[i].name;
    }
    std::printf("written as new documents: %zu eval cases, %d read back by this reader as expected\n",
                cases.size(), same);
}

class RDFXMLWriterW3CNewDocumentRapperTest : public RDFXMLWriterW3CNewDocumentTest
{
};

TEST_F(RDFXMLWriterW3CNewDocumentRapperTest, ReadBackByRapper)
{
    if (!std::filesystem::exists("/usr/bin/rapper"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper is not installed";
    std::vector<EvalCase> cases;
    std::vector<Written> written;
    WriteAll(cases, written);
    if (cases.empty())
        return;
    std::vector<ReaderPeerFile> files;
    for (const Written& w : written)
        files.push_back({w.path, "file://" + w.path});
    const std::vector<std::optional<std::string>> rapper = ReaderRapperRead(files, "rdfxml");
    int same = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const bool agrees = rapper[i].has_value() && NTLines(*rapper[i]) == written[i].expected;
        same += agrees;
        EXPECT_EQ(agrees, !ListedForRapper().count(cases[i].name)) << cases[i].name;
    }
    std::printf("written as new documents: %zu eval cases, %d read back by rapper as expected\n",
                cases.size(), same);
}

// Recorded documents written back without edits.
class RDFXMLWriterRoundTripTest : public RDFXMLWriterTestBase
{
protected:
    // The document read as the main document and written back for its own location; empty when the
    // reader refuses it.
    std::optional<std::string> RoundTrip(const std::string& path, RDFXMLWritten* result = nullptr)
    {
        QoRDFRepository repository;
        QoRDFProblemList problems;
        if (!ReadRDFXML(repository, problems, path))
        {
            repository.Clear();
            return std::nullopt;
        }
        RDFXMLWritten written = WriteRDFXMLText(repository, path);
        repository.Clear();
        if (result)
            *result = written;
        return written.text;
    }
};

namespace rdfxmlsuite_detail
{
// The on-purpose changes of each file that has any; every other file comes back as it was read
// (in the data tree's layout).
const std::map<std::string, unsigned>& ListedChanges()
{
    static const std::map<std::string, unsigned> listed = {
        {"owl.owl", DoctypeRenamed},
        {"rdf-element-not-mandatory/test001.rdf", RootAdded},
        {"rdf-ns-prefix-confusion/test0001.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0003.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0004.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0005.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0006.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0009.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0010.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0011.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0012.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0013.rdf", DeclarationAdded},
        {"rdf-ns-prefix-confusion/test0014.rdf", DeclarationAdded},
        {"rdfms-difference-between-ID-and-about/test1.rdf", DeclarationAdded},
        {"rdfms-difference-between-ID-and-about/test2.rdf", DeclarationAdded},
        {"rdfms-difference-between-ID-and-about/test3.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test001.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test002.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test003.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test004.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test005.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test006.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test007.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test008.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test009.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test010.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test011.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test012.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test013.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test014.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test015.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test016.rdf", DeclarationAdded},
        {"rdfms-empty-property-elements/test017.rdf", DeclarationAdded},
        {"rdfms-reification-required/test001.rdf", DeclarationAdded},
        {"rdfms-reification-required/test002.rdf", DeclarationAdded},
        {"rdfms-seq-representation/test001.rdf", DeclarationAdded},
        {"rdfms-seq-representation/test002.rdf", DeclarationAdded},
        {"rdfms-uri-substructure/test001.rdf", DeclarationAdded},
    };
    return listed;
}
} // namespace rdfxmlsuite_detail

// Every RDF/XML document of a folder read and written back, compared with what was read.
class RDFXMLWriterRoundTripFolderTest : public RDFXMLWriterRoundTripTest
{
protected:
    // Files whose name holds skip (when not empty) are left out; with only, only those whose name
    // holds it are taken.
    void RunFolder(const std::string& folder, const std::vector<std::string>& extensions,
                   const std::string& skip = "", const std::string& only = "")
    {
        if (!std::filesystem::exists(folder))
            GTEST_SKIP() << folder << " is not there";
        int identical = 0, layout = 0, refused = 0, listed = 0;
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            const bool ofKind = std::find(extensions.begin(), extensions.end(),
                                          entry.path().extension().string()) != extensions.end();
            if (ofKind && (skip.empty() || name.find(skip) == std::string::npos) &&
                (only.empty() || name.find(only) != std::string::npos))
                paths.push_back(entry.path());
        }
        std::sort(paths.begin(), paths.end());
        for (const std::filesystem::path& path : paths)
        {
            const std::string relative = std::filesystem::relative(path, folder).string();
            SCOPED_TRACE(relative);
            std::string original;
            ASSERT_TRUE(ReaderReadFile(path.string(), original));
            // A copy of its own, written back for its own location (no xml:base is added).
            std::string flat = relative;
            std::replace(flat.begin(), flat.end(), '/', '-');
            const std::string copy = WriteFile(flat, original);
            RDFXMLWritten result;
            const std::optional<std::string> written = RoundTrip(copy, &result);
            if (!written)
            {
                ++refused;
                continue;
            }
            const auto found = ListedChanges().find(relative);
            const unsigned changes = found == ListedChanges().end() ? 0 : found->second;
            listed += changes != 0;
            EXPECT_NE(result.status, QoRDFXMLWriteContext::STATUS_CHECK_FAILED);
            if (*written == original)
            {
                ++identical;
                EXPECT_EQ(changes, 0u);
                continue;
            }
            const std::string before = WithTreeLayout(original);
            const std::string after = WithTreeLayout(WithoutChange(*written, original, changes));
            EXPECT_EQ(RDFXMLHunk(before, after), "");
            // Each listed change is needed.
            for (unsigned change : {DeclarationAdded, RootAdded, DoctypeRenamed})
            {
                if (changes & change)
                {
                    EXPECT_NE(WithTreeLayout(WithoutChange(*written, original, changes & ~change)), before)
                        << "change " << change << " is not made";
                }
            }
            layout += before == after;
        }
        std::printf(
            "%zu documents: %d byte-identical, %d in the tree's layout, %d with listed changes, %d refused "
            "by the reader\n",
            paths.size(), identical, layout, listed, refused);
    }
};

class RDFXMLWriterRoundTripW3CTest : public RDFXMLWriterRoundTripFolderTest
{
};
class RDFXMLWriterRoundTripOntologiesTest : public RDFXMLWriterRoundTripFolderTest
{
};

TEST_F(RDFXMLWriterRoundTripW3CTest, SuiteDocumentsComeBackAsRead)
{
    RunFolder(std::string(QO_TESTDATA_DIR) + "/rdf-tests/rdf11/rdf-xml", {".rdf"});
}

TEST_F(RDFXMLWriterRoundTripOntologiesTest, OntologiesComeBackAsRead)
{
    RunFolder(std::string(QO_TESTDATA_DIR) + "/ontologies", {".rdf", ".rdfs", ".owl"}, "schemaorg");
}

// The largest of them in a suite of its own.
class RDFXMLWriterRoundTripSchemaOrgTest : public RDFXMLWriterRoundTripFolderTest
{
};

TEST_F(RDFXMLWriterRoundTripSchemaOrgTest, SchemaOrgComesBackAsRead)
{
    RunFolder(std::string(QO_TESTDATA_DIR) + "/ontologies", {".rdf"}, "", "schemaorg");
}
