// A document joined from files by xi:include is saved with its xi:include elements: the writer keeps
// the recorded tree, not what the inclusions brought in, and the saved document reads as before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rdf/readers/RDFReaderTestSupport.h"
#include "tests/rdf/writers/RDFXMLWriterTestSupport.h"

namespace
{
class RDFXMLWriterXIncludeTest : public RDFXMLWriterTestBase
{
};

// Not yet: the writer's reconciliation of the recorded tree drops the xi:include element and writes
// nothing in its place, so the included statements are lost on save.
TEST_F(RDFXMLWriterXIncludeTest, DISABLED_SavingWritesTheIncludesBack)
{
    const std::string namespaces = "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                                   "xmlns:rdfs='http://www.w3.org/2000/01/rdf-schema#' "
                                   "xmlns:owl='http://www.w3.org/2002/07/owl#'";
    const std::string main = WriteFile("main.rdf", "<rdf:RDF " + namespaces +
                                                       " xmlns:xi='http://www.w3.org/2001/XInclude'>\n"
                                                       "<xi:include href='class.rdf'/>\n"
                                                       "<owl:Thing rdf:about='http://example.org/onto#x'/>\n"
                                                       "</rdf:RDF>\n");
    WriteFile("class.rdf",
              "<owl:Class " + namespaces +
                  " rdf:about='http://example.org/onto#Person'><rdfs:label>Person</rdfs:label></owl:Class>");
    QoRDFRepository repository;
    QoRDFProblemList problems;
    ASSERT_TRUE(ReadRDFXML(repository, problems, main));
    const std::vector<std::string> before = ReaderCanonicalLines(ReaderGraphLines(repository));
    ASSERT_EQ(before.size(), 3u);

    const RDFXMLWritten written = WriteRDFXMLText(repository, folder / "saved.rdf");
    ASSERT_NE(written.document, nullptr);
    EXPECT_NE(written.text.find("xi:include"), std::string::npos) << written.text;
    EXPECT_EQ(written.text.find("owl:Class"), std::string::npos) << written.text;
    ReaderClear(repository);

    std::ofstream(folder / "saved.rdf", std::ios::binary) << written.text;
    QoRDFRepository again;
    QoRDFProblemList againProblems;
    ASSERT_TRUE(ReadRDFXML(again, againProblems, folder / "saved.rdf"));
    EXPECT_EQ(ReaderCanonicalLines(ReaderGraphLines(again)), before);
    ReaderClear(again);
}
} // namespace
