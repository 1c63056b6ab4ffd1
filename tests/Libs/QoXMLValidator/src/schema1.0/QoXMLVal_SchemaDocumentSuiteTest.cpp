#include <gtest/gtest.h>

#include <iterator>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteTable.h"

// The schema tests of the W3C sets on schema documents as a whole, identity constraints, Sun's
// mixed set and Boeing's purchase orders beside libxml2's schema compiler, Xerces-C (DOMCount) and
// python3-xmlschema. Every case where the project and the expected answer differ is listed with its
// cause; an unlisted or vanished one fails.
namespace schemadocumentsuite
{
using QoSchemaSuite::KnownDifference;

// The documents load as the facade loads a schema document, validated against the schema for
// schemas first: what that finds (misplaced children, bad attribute values, duplicate IDs, an
// identity constraint without a name, selector or field) agrees with the sets. The causes:
// "composition" - include, import, redefine: a document that does not load or does not match its
//   import, or a name from another document that is not found;
// "path white space" - a selector or field path with white space between its steps or around
//   "|" or "::" ("child:: a", ". | .//b"): the set takes the XPath subset's grammar, which allows it,
//   the pattern that XMLSchema.xsd gives the xpath attribute does not (xmllint validating the
//   document against XMLSchema.xsd refuses it too);
// "empty namespace name" - an empty targetNamespace or import namespace is read as no namespace;
//   the set expects it refused;
// "unresolved import" (an xs:import whose location does not load, or one without a location for a
// namespace that no loaded schema holds, ends the load with k_Load_UnableToResolveSchemaLocation, as
// this validator does on purpose; the set takes the location as a hint);
// "file name case" (a location that names an existing file in another case: file names differ by case
// here).
const KnownDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDocumentSuiteKnown.inc"
};

class SchemaDocumentSuites : public QoSchemaSuite::SuiteTable,
                             public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SchemaDocumentSuites, SchemaTestsAgainstTheExpectedAnswers)
{
    RunTable(GetParam(), knownDifferences, std::size(knownDifferences));
}

INSTANTIATE_TEST_SUITE_P(W3C, SchemaDocumentSuites,
                         ::testing::Values("msMeta/Schema_w3c.xml", "msMeta/IdentityConstraint_w3c.xml",
                                           "sunMeta/Schema.testSet", "sunMeta/IdConstrDefs.testSet",
                                           "sunMeta/suntest.testSet", "boeingMeta/BoeingXSDTestSet.testSet"));
} // namespace schemadocumentsuite
