// The RDF/XML writer against the W3C RDF/XML suite and the shared ontologies: models read from the
// suite's expected N-Triples written as new documents and read back, by this program and by rapper;
// recorded documents written back unedited.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "tests/rdf/writers/RDFXMLWriterTestSupport.h"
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

// Cases where a reader gives another graph than the written one on purpose, with the reason.
const std::map<std::string, std::string>& ListedForThisReader()
{
    // The reader does not canonicalise an XML literal: white space between its elements is left out.
    static const std::map<std::string, std::string> listed = {
        {"rdfms-xml-literal-namespaces-test001", "XML literal white space"},
        {"rdfms-xml-literal-namespaces-test002", "XML literal white space"},
    };
    return listed;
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
        EXPECT_EQ(agrees, !ListedForThisReader().count(cases[i].name)) << cases[i].name;
    }
    std::printf("written as new documents: %zu eval cases, %d read back by this reader as expected\n",
                cases.size(), same);
}

TEST_F(RDFXMLWriterW3CNewDocumentTest, ReadBackByRapper)
{
    if (!std::filesystem::exists("/usr/bin/rapper"))
        GTEST_SKIP() << "rapper is not installed";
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
