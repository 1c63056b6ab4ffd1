#include <gtest/gtest.h>

#include <iterator>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteTable.h"

// The schema tests of the W3C sets on complex types, their derivations and their content models
// beside libxml2's schema compiler, Xerces-C (DOMCount) and python3-xmlschema.
namespace complextypesuite
{
using QoSchemaSuite::KnownDifference;

// The documents load as the facade loads a schema document, validated against the schema for
// schemas first: what that finds (misplaced children, bad attribute values, duplicate IDs) agrees
// with the set. The causes:
// "composition" - include, import, redefine: a document that does not load or does not match its
//   import, or a name from another document that is not found;
// "XML Schema namespace as target" - a document whose target namespace is XML Schema's own and
//   that imports the XML namespace without a location resolves xml:lang (through the built-in
//   components), which the set expects unresolved; with any other target namespace the same import
//   resolves nothing ("composition");
// "single-wildcard base", "top particles unreduced", "element as a group" - the particle restriction
//   check's own approximations, as the particle set's list explains them;
// "unresolved import" (an xs:import whose location does not load, or one without a location for a
// namespace that no loaded schema holds, ends the load with k_Load_UnableToResolveSchemaLocation, as
// this validator does on purpose; the set takes the location as a hint);
const KnownDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeSuiteKnown.inc"
};

class ComplexTypeSuites : public QoSchemaSuite::SuiteTable, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ComplexTypeSuites, SchemaTestsAgainstTheExpectedAnswers)
{
    // Counted models that libxml2 unrolls without end.
    RunTable(GetParam(), knownDifferences, std::size(knownDifferences),
             {"particlesZ012", "particlesZ015", "particlesZ020"});
}

INSTANTIATE_TEST_SUITE_P(W3C, ComplexTypeSuites,
                         ::testing::Values("msMeta/ComplexType_w3c.xml", "sunMeta/CType.testSet",
                                           "msMeta/ModelGroups_w3c.xml", "msMeta/Particles_w3c.xml",
                                           "msMeta/Errata10_w3c.xml", "msMeta/Additional_w3c.xml"));
} // namespace complextypesuite
