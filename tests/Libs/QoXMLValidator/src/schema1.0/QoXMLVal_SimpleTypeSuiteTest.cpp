#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteTable.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

// The schema tests of the W3C sets on simple types, each decided by what the simple-type components
// check, beside libxml2's schema compiler (what xmllint --schema runs), Xerces-C (DOMCount) and
// python3-xmlschema. Every case where the project and the expected answer differ is listed with its
// cause; an unlisted or vanished one fails. The peers' columns count their agreement with the
// expected answers; they judge the first document of a case, as libxml2 does.
namespace
{
using QoSchemaSuite::KnownDifference;
using QoSchemaSuite::Libxml2Compiles;

// The documents are validated against the schema for schemas as they load, as the facade loads
// them. The causes: "composition" (include, import, redefine come with schema documents),
// "structures" (rules of element, attribute and complex-type components, not built yet),
// "datatypes" (lexical and order rules of the value classes), "deliberate"
// (a rule this validator keeps on purpose),
// "unresolved import" (an xs:import whose location does not load, or one without a location for a
// namespace that no loaded schema holds, ends the load with k_Load_UnableToResolveSchemaLocation, as
// this validator does on purpose; the set takes the location as a hint).
const KnownDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeSuiteKnown.inc"
};
} // namespace

class SimpleTypeSuites : public QoSchemaSuite::SuiteTable, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SimpleTypeSuites, SchemaTestsAgainstTheExpectedAnswers)
{
    RunTable(GetParam(), knownDifferences, std::size(knownDifferences), {}, true);
}

INSTANTIATE_TEST_SUITE_P(W3C, SimpleTypeSuites,
                         ::testing::Values("msMeta/SimpleType_w3c.xml", "sunMeta/SType.testSet",
                                           "msMeta/DataTypes_w3c.xml", "msMeta/Regex_w3c.xml"));

// A restriction of each built-in with each facet loads exactly when the built-in admits the facet,
// as libxml2's schema compiler decides too. Facet values are samples valid for the type.
using BuiltInFacets = SchemaFixture;

TEST_F(BuiltInFacets, EachBuiltInAdmitsItsFacetsBesideLibxml2)
{
    static const char* const types[] = {"string",
                                        "boolean",
                                        "decimal",
                                        "float",
                                        "double",
                                        "duration",
                                        "dateTime",
                                        "time",
                                        "date",
                                        "gYearMonth",
                                        "gYear",
                                        "gMonthDay",
                                        "gDay",
                                        "gMonth",
                                        "hexBinary",
                                        "base64Binary",
                                        "anyURI",
                                        "QName",
                                        "normalizedString",
                                        "token",
                                        "language",
                                        "NMTOKEN",
                                        "NMTOKENS",
                                        "Name",
                                        "NCName",
                                        "ID",
                                        "IDREF",
                                        "IDREFS",
                                        "ENTITY",
                                        "ENTITIES",
                                        "integer",
                                        "nonPositiveInteger",
                                        "negativeInteger",
                                        "long",
                                        "int",
                                        "short",
                                        "byte",
                                        "nonNegativeInteger",
                                        "unsignedLong",
                                        "unsignedInt",
                                        "unsignedShort",
                                        "unsignedByte",
                                        "positiveInteger"};
    static const char* const facets[] = {"length",       "minLength",    "maxLength",    "pattern",
                                         "enumeration",  "whiteSpace",   "maxInclusive", "maxExclusive",
                                         "minExclusive", "minInclusive", "totalDigits",  "fractionDigits"};
    // The sample value of these types lies on the built-in's own bound, so the range facet leaves
    // nothing (minExclusive 127 under byte's maxInclusive 127): a facet rule rejects it, libxml2 not.
    const std::set<std::string> emptyRanges = {"byte/minExclusive", "unsignedInt/maxExclusive",
                                               "unsignedShort/minExclusive", "unsignedByte/minExclusive"};
    // libxml2 also asks an ENTITY enumeration value to name a declared unparsed entity.
    std::set<std::string> libxml2Differences = emptyRanges;
    libxml2Differences.insert("ENTITY/enumeration");
    libxml2Differences.insert("ENTITIES/enumeration");
    size_t agreeing = 0, cases = 0;
    std::set<std::string> differences;
    for (const char* type : types)
    {
        QoXMLVal_SimpleTypeDefinitionImpl* builtIn = BuiltIn(SchemaU16(type).c_str());
        ASSERT_NE(builtIn, nullptr);
        const QoSymbol sampleSymbol = builtIn->GetDatatype()->GetSampleText();
        std::string sample = SchemaU8(sampleSymbol.c_str());
        if (std::string(type) == "QName")
            sample = "t:a";
        for (const char* facet : facets)
        {
            const std::string f = facet;
            std::string value = sample;
            if (f == "length" || f == "minLength" || f == "maxLength" || f == "totalDigits" ||
                f == "fractionDigits")
                value = f == "totalDigits" ? "10" : f == "fractionDigits" ? "0" : "1";
            else if (f == "pattern")
                value = ".*";
            else if (f == "whiteSpace")
                value = "collapse";
            // Ranges and digits must not clash with the facets the built-in has already.
            const std::string body = std::string("<xs:simpleType name='x'><xs:restriction base='xs:") + type +
                                     "'><xs:" + facet + " value='" + value +
                                     "'/></xs:restriction></xs:simpleType>";
            const std::string name = std::string("facet-") + type + "-" + facet + ".xsd";
            std::ofstream(folder / name, std::ios::binary)
                << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' "
                   "targetNamespace='urn:t'>"
                << body << "</xs:schema>";
            const bool ours = LoadSchemaFile(folder / name, nullptr);
            validator->Reset();
            facade.GetPendingRecords().clear();
            const bool admitted = builtIn->GetApplicableFacets().count(SchemaU16(facet)) != 0;
            const bool theirs = Libxml2Compiles(folder / name);
            ++cases;
            const std::string pair = std::string(type) + "/" + facet;
            EXPECT_EQ(ours, admitted && !emptyRanges.count(pair)) << pair << " " << value;
            if (ours == theirs)
                ++agreeing;
            else
                differences.insert(pair);
        }
    }
    std::cout << cases << " built-in and facet pairs; libxml2 agrees on " << agreeing << "\n";
    EXPECT_EQ(differences, libxml2Differences);
}
