#include "rdf/writers/QoRDFXMLWriter.h"

#include <gtest/gtest.h>

#include "tests/rdf/writers/RDFXMLWriterTestSupport.h"
#include "tests/support/TestPaths.h"

#define XW_RDF "http://www.w3.org/1999/02/22-rdf-syntax-ns#"

class RDFXMLWriterTest : public RDFXMLWriterTestBase
{
protected:
    // The N-Triples text written as a new RDF/XML document, and that document read back by this
    // program's reader: the graph must be the same.
    RDFXMLWritten WriteBack(const std::string& nt, std::vector<std::string>* readBack = nullptr)
    {
        NTWriterModel model(nt);
        EXPECT_TRUE(model.ok);
        const std::vector<std::string> expected = ReaderCanonicalLines(ReaderGraphLines(model.repository));
        RDFXMLWritten written = WriteRDFXMLText(model.repository, folder / "out.rdf");
        if (written.status == QoRDFXMLWriteContext::STATUS_CHECK_FAILED)
            return written;
        const std::string path = WriteFile("out.rdf", written.text);
        QoRDFRepository again;
        QoRDFProblemList problems;
        EXPECT_TRUE(ReadRDFXML(again, problems, path)) << written.text;
        const std::vector<std::string> lines = ReaderCanonicalLines(ReaderGraphLines(again));
        EXPECT_EQ(lines, expected) << written.text;
        if (readBack)
            *readBack = lines;
        again.Clear();
        return written;
    }
};

TEST_F(RDFXMLWriterTest, Smoke)
{
    RDFXMLWritten w = WriteBack("<http://a.example/s> <http://a.example/p> \"x\" .\n"
                                "<http://a.example/s> <http://a.example/q> _:b .\n"
                                "_:b <http://a.example/p> \"y\"@en .\n");
    std::cout << w.text << "\n";
}

TEST_F(RDFXMLWriterTest, Debug)
{
    std::string nt;
    ReaderReadFile(std::string(QO_TESTDATA_DIR) + "/rdf-tests/rdf11/rdf-xml/" + getenv("XW_CASE"), nt);
    RDFXMLWritten w = WriteBack(nt);
    std::cout << w.text << "\n";
}
