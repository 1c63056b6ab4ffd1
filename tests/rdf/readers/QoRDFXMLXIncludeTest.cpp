// An RDF/XML ontology split into files joined by xi:include loads as one: its statements are those
// that rapper reads from the document that `xmllint --xinclude` joins.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/readers/QoRDFReaderCommon.h"
#include "rdf/readers/QoRDFXMLLoader.h"
#include "tests/rdf/readers/RDFReaderTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ValidatorStartup.h"

namespace
{
constexpr const char* Namespaces = "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                                   "xmlns:rdfs='http://www.w3.org/2000/01/rdf-schema#' "
                                   "xmlns:owl='http://www.w3.org/2002/07/owl#'";

class RDFXMLXIncludeTest : public ::testing::Test
{
protected:
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override { RestartValidator(); }

    std::vector<std::string> PeerLinesOf(const std::string& ntriples)
    {
        QoRDFRepository peer;
        QoRDFProblemList ignored;
        QoRDFNTLoader nt(&peer, &ignored);
        EXPECT_TRUE(nt.Load(ReaderTextSource(ReaderUnescapeIRIs(ntriples), u"/tmp/peer.nt"), false, false));
        std::vector<std::string> lines = ReaderCanonicalLines(ReaderGraphLines(peer));
        ReaderClear(peer);
        return lines;
    }

    TempFolder folder;
};

TEST_F(RDFXMLXIncludeTest, ASplitOntologyLoadsAsTheJoinedOne)
{
    if (!std::filesystem::exists("/usr/bin/rapper") || !std::filesystem::exists("/usr/bin/xmllint"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper or xmllint is not installed";
    // A class in a file of its own, the properties picked out of a second document by pointers, and
    // a comment brought in as text.
    TempFolder::Write(folder / "main.rdf",
                      "<rdf:RDF " + std::string(Namespaces) +
                          " xmlns:xi='http://www.w3.org/2001/XInclude'>\n"
                          "<owl:Ontology rdf:about='http://example.org/onto'><rdfs:comment><xi:include "
                          "href='comment.txt' parse='text'/></rdfs:comment></owl:Ontology>\n"
                          "<xi:include href='class.rdf'/>\n"
                          "<xi:include href='properties.rdf' xpointer='element(/1/1)'/>\n"
                          "<xi:include href='properties.rdf' xpointer='element(/1/2)'/>\n"
                          "</rdf:RDF>\n");
    TempFolder::Write(folder / "comment.txt", "Split in three files & joined again");
    TempFolder::Write(folder / "class.rdf", "<owl:Class " + std::string(Namespaces) +
                                                " rdf:about='http://example.org/onto#Person'>"
                                                "<rdfs:label xml:lang='en'>Person</rdfs:label></owl:Class>");
    TempFolder::Write(folder / "properties.rdf",
                      "<rdf:RDF " + std::string(Namespaces) +
                          ">"
                          "<owl:ObjectProperty rdf:about='http://example.org/onto#knows'>"
                          "<rdfs:domain rdf:resource='http://example.org/onto#Person'/></owl:ObjectProperty>"
                          "<owl:DatatypeProperty rdf:about='http://example.org/onto#name'/>"
                          "<owl:Class rdf:about='http://example.org/onto#NotIncluded'/>"
                          "</rdf:RDF>");

    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoRDFRepository repository;
    QoRDFProblemList problems;
    QoRDFXMLLoader loader(&repository, &problems);
    loader.resolveXIncludes = true;
    ASSERT_TRUE(loader.LoadFromLocation(&storage, QoString::FromUTF8(folder / "main.rdf").c_str(), false))
        << QoString(loader.message).ToUTF8String();
    const std::vector<std::string> ours = ReaderCanonicalLines(ReaderGraphLines(repository));
    ReaderClear(repository);

    std::string joined;
    ASSERT_EQ(ReaderRunPeer("xmllint --xinclude --noxincludenode --nonet " +
                                ReaderQuote(folder / "main.rdf") + " > " +
                                ReaderQuote(folder / "joined.rdf") + " && rapper -q -i rdfxml -o ntriples " +
                                ReaderQuote(folder / "joined.rdf") + " http://example.org/onto",
                            joined),
              0);
    const std::vector<std::string> theirs = PeerLinesOf(joined);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours.size(), 7u);
    EXPECT_TRUE(std::none_of(ours.begin(), ours.end(),
                             [](const std::string& line)
                             { return line.find("NotIncluded") != std::string::npos; }));
}
} // namespace
