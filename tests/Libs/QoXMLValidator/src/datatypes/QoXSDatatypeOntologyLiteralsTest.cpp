// Every typed literal of the real ontologies in the shared test data is a valid value of its XML
// Schema datatype, read as the RDF model reads it: the type name after the namespace's '#' goes to
// CreateDatatypeByName with the literal's text as it stands.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuiteDocument.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace QoXSDatatypeTestSupport;

namespace
{
// Gathers typed literals from the ontology files and checks that the datatypes accept them.
// N-Triples files are searched line by line and RDF/XML files are loaded, have their entities
// expanded and are walked as a tree; both ways fill the same list of Literal records. The first
// test then creates a value from each record by type name and text, and counts the literals by
// type. The second gives texts that must be refused and checks that the same object can take a new
// text afterwards.
const std::u16string kXSDNamespace = u"http://www.w3.org/2001/XMLSchema#";

struct Literal
{
    // Names the source in failure messages: file and line number for N-Triples, the file name
    // alone for RDF/XML.
    std::string where;
    std::u16string type, text;
};

// N-Triples: "text"^^<http://www.w3.org/2001/XMLSchema#type>, with the string escapes undone.
void CollectNTriples(const fs::path& file, std::vector<Literal>& out)
{
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        // Starts with the quote that closes the literal, so the position found is also the end of
        // its text. Plain literals and other datatypes lack the marker and are skipped.
        const std::string marker = "\"^^<http://www.w3.org/2001/XMLSchema#";
        const size_t end = line.find(marker);
        if (end == std::string::npos)
            continue;
        // The subject and predicate contain no space followed by a quote, so the first such pair
        // opens the literal; adding 2 steps past it.
        const size_t start = line.find(" \"") + 2;
        std::string text;
        // The backslash is dropped and the character after it copied, so an escaped quote becomes
        // a bare one.
        for (size_t i = start; i < end; ++i)
            text += line[i] == '\\' && i + 1 < end ? line[++i] : line[i];
        const size_t typeStart = end + marker.size();
        out.push_back({file.filename().string() + ":" + std::to_string(number),
                       Widen(line.substr(typeStart, line.find('>', typeStart) - typeStart)), Widen(text)});
    }
}

// Tests an element before its children and goes down to the leaves, so a typed literal is found at
// any depth. The attribute is matched by its written name, prefix included.
void CollectRDFXML(QoXMLData* element, const std::string& where, std::vector<Literal>& out)
{
    std::u16string datatype;
    if ((QoXSSuite::Attribute(element, u"rdf:datatype", datatype)) && datatype.rfind(kXSDNamespace, 0) == 0)
        out.push_back({where, datatype.substr(kXSDNamespace.size()), QoXSSuite::ElementText(element)});
    for (QoXMLData* child : QoXSSuite::Elements(element))
        CollectRDFXML(child, where, out);
}

TEST(QoXSDatatypeOntologyLiteralsTest, EveryTypedLiteralIsValid)
{
    const fs::path folder = fs::path(QO_TESTDATA_DIR) / "ontologies";
    if (!fs::exists(folder))
        GTEST_SKIP() << "no ontologies at " << folder;
    std::vector<Literal> literals;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const fs::path& file = entry.path();
        if (file.extension() == ".nt")
            CollectNTriples(file, literals);
        else if (file.extension() == ".rdf" || file.extension() == ".rdfs" || file.extension() == ".owl")
        {
            QoXSSuite::Document doc = QoXSSuite::Load(file);
            ASSERT_NE(doc, nullptr) << file;
            QoXMLDataEntityError error;
            // Must come before the collection: a datatype written as &xsd;date starts with the
            // full namespace only once the entity is replaced.
            QoXMLDataExpandEntities(doc.get(), QoXMLDataEntityLimits(), &error);
            CollectRDFXML(QoXSSuite::Root(doc), file.filename().string(), literals);
        }
    }
    // Indexing a missing type yields 0, so the date check below fails plainly if no date was
    // collected; it asks for 2 * 115 = 230.
    std::map<std::string, int> perType;
    for (const Literal& l : literals)
    {
        std::unique_ptr<QoXSDatatype> value(
            CreateDatatypeByName(QoSymbol(l.type.c_str()), QoSymbol(l.text.c_str()), 0));
        ASSERT_NE(value, nullptr) << l.where << ": unknown type " << Narrow(l.type.c_str());
        EXPECT_TRUE(value->IsValid())
            << l.where << ": '" << Narrow(l.text.c_str()) << "' is no " << Narrow(l.type.c_str());
        // Asks the same question by a second route, giving the text to an existing value instead
        // of building one from it.
        EXPECT_TRUE(value->IsValidSymbolText(QoSymbol(l.text.c_str())));
        ++perType[Narrow(l.type.c_str())];
    }
    // dc11 and dcterms in both notations hold xsd:date literals.
    EXPECT_GE(perType["date"], 2 * (16 + 99));
    for (const auto& [type, count] : perType)
        std::cout << "[ literals ] " << count << " x xsd:" << type << "\n";
}

// Two outcomes are kept apart: a known type with a bad text gives an object that is not valid, an
// unknown type name gives null.
TEST(QoXSDatatypeOntologyLiteralsTest, IllTypedLiteralsAreTold)
{
    // A typed literal whose text is no value of its type, as the RDF model will see it.
    for (const auto& [type, text] :
         std::vector<std::pair<const char16_t*, const char16_t*>>{{u"date", u"2001-02-29"},
                                                                  {u"date", u" 2001-02-28"},
                                                                  {u"integer", u"12.0"},
                                                                  {u"boolean", u"True"}})
    {
        std::unique_ptr<QoXSDatatype> value(CreateDatatypeByName(QoSymbol(type), QoSymbol(text), 0));
        ASSERT_NE(value, nullptr);
        EXPECT_FALSE(value->IsValid()) << Narrow(text);
        // An invalid start must not stick. The new text is a date, so the two date values become
        // valid while the integer and the boolean stay invalid.
        value->AssignLexical(QoSymbol(u"2001-02-28"));
        EXPECT_EQ(value->IsValid(), std::u16string(type) == u"date");
    }
    EXPECT_EQ(CreateDatatypeByName(QoSymbol(u"XMLLiteral"), QoSymbol(u"x"), 0), nullptr);
}
} // namespace
