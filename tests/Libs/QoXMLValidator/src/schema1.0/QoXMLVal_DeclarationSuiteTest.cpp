#include <gtest/gtest.h>

#include <iterator>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteTable.h"

// The schema tests of the W3C sets on element, attribute and attribute-group declarations,
// notations and annotations beside libxml2's schema compiler, Xerces-C (DOMCount) and
// python3-xmlschema. Every case where the project and the expected answer differ is listed with its
// cause; an unlisted or vanished one fails.
namespace declarationsuite
{
using QoSchemaSuite::KnownDifference;

// The documents are validated against the schema for schemas as they load, as the facade loads
// them. The causes: "structures" (complex types and their rules, with the unique-particle-attribution
// test, are read by components not built yet), "occurrence limit" (an occurrence value above
// 4294967295 is read as unbounded; the set expects the schema refused at an implementation limit),
// "composition" (include, import, redefine), "empty xml:lang" (the program's document of the XML
// namespace, like the W3C's current one, lets xml:lang be empty, as xmllint finds too; the set's
// answer follows the first one, whose xml:lang is a language), "first edition"
// (the set's answer follows the first edition's schema for schemas, which requires a notation's
// public identifier; the newer one that the program reads does not),
// "unresolved import" (an xs:import whose location does not load, or one without a location for a
// namespace that no loaded schema holds, ends the load with k_Load_UnableToResolveSchemaLocation, as
// this validator does on purpose; the set takes the location as a hint).
const KnownDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_DeclarationSuiteKnown.inc"
};

class DeclarationSuites : public QoSchemaSuite::SuiteTable, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(DeclarationSuites, SchemaTestsAgainstTheExpectedAnswers)
{
    RunTable(GetParam(), knownDifferences, std::size(knownDifferences));
}

INSTANTIATE_TEST_SUITE_P(W3C, DeclarationSuites,
                         ::testing::Values("msMeta/Element_w3c.xml", "msMeta/Attribute_w3c.xml",
                                           "msMeta/AttributeGroup_w3c.xml", "msMeta/Notations_w3c.xml",
                                           "msMeta/Annotations_w3c.xml", "sunMeta/ElemDecl.testSet",
                                           "sunMeta/AttrDecl.testSet", "sunMeta/AttrUse.testSet",
                                           "sunMeta/AGroupDef.testSet", "sunMeta/Notation.testSet"));
} // namespace declarationsuite
