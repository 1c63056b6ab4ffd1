#include <gtest/gtest.h>

#include <iterator>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteTable.h"

// The schema tests of the W3C sets on model groups, named groups and wildcards beside libxml2's
// schema compiler, Xerces-C (DOMCount) and python3-xmlschema. Every case where the project and the
// expected answer differ is listed with its cause; an unlisted or vanished one fails.
namespace groupsuite
{
using QoSchemaSuite::KnownDifference;

// The documents are validated against the schema for schemas as they load, as the facade loads
// them. The causes: "top particles unreduced" (the derivation check reduces the members of groups, not
// the content particles themselves: a content choice 1..1 of one repeated group reference is
// compared as a choice against the base's choice and passes, where the reference's sequence alone
// would fail, as XML Schema 1.0 has it; 1.1 allows the restriction), "composition" (include, import,
// redefine),
// "unresolved import" (an xs:import whose location does not load, or one without a location for a
// namespace that no loaded schema holds, ends the load with k_Load_UnableToResolveSchemaLocation, as
// this validator does on purpose; the set takes the location as a hint).
const KnownDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_GroupSuiteKnown.inc"
};

class GroupAndWildcardSuites : public QoSchemaSuite::SuiteTable,
                               public ::testing::WithParamInterface<const char*>
{
};

TEST_P(GroupAndWildcardSuites, SchemaTestsAgainstTheExpectedAnswers)
{
    RunTable(GetParam(), knownDifferences, std::size(knownDifferences));
}

INSTANTIATE_TEST_SUITE_P(W3C, GroupAndWildcardSuites,
                         ::testing::Values("msMeta/Group_w3c.xml", "msMeta/Wildcards_w3c.xml",
                                           "sunMeta/MGroupDef.testSet", "sunMeta/MGroup.testSet",
                                           "sunMeta/Wildcard.testSet"));
} // namespace groupsuite
