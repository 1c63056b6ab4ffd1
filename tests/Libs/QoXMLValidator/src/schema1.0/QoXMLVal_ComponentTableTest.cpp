#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComponentTableSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/support/MissingPrerequisite.h"

// The effective properties of the declarations, attribute uses, attribute groups, named model
// groups and wildcards of every W3C suite schema that python3-xmlschema loads, of the schema for
// schemas and of real schemas from Debian's packages, as lines of text beside xmlschema's: per global element
// its type, nillable, abstract, value constraint, block, final, head and registered substitution members; per
// attribute declaration and use its use and normalised value constraint; per attribute group its
// uses and wildcard; per named group its effective total range; per global component the element
// wildcards inside it. A schema xmlschema loads and the program refuses is a "load" line. Every
// differing line is listed with its cause; an unlisted or vanished one fails.
namespace componenttable
{
// Both sides describe every document a schema composes (includes, redefines and imports; a redefined
// component once, in its new form), leaving out the built-in namespaces' components. The causes:
// "blocked level" (a head whose block
// holds "substitution" stops xmlschema's walk up the chain; the program skips that level and goes
// on to the next head). Where xmlschema departs from XML Schema 1.0: "peer: type of a member" (a
// member without a type takes its head's type; xmlschema answers anyType), "peer: blocked head" (a
// member of a head that blocks substitution keeps its affiliation; xmlschema drops it), "peer:
// meta-schema block default" (xmlschema's own schema for schemas ignores its blockDefault "#all"),
// "peer: particle of no occurrence" (minOccurs and maxOccurs 0 make no component at all). Refused loads:
// "import back without a location" (an imported document that imports the importing namespace by name alone,
// while its schema is still being read, does not find it), "wildcard extension refused" (cos-ct-extends 1.3
// refuses an attribute wildcard extension across an import that the suite and xmlschema accept; not yet
// studied). Real schemas load through the system's and the packages' catalogs (SAML 2 imports XML Signature
// and Encryption from web addresses whose namespaces xmltooling's catalog maps to local copies; xmlschema is
// given the same entries), and the XML namespace imported from a web address that does not load offline
// is the program's own document; wsdl-soap.xsd, which imports the WSDL namespace by name alone, finds
// it registered first, as xmlschema answers it with its own copy. A named group's range is compared with the
// one computed from xmlschema's group structure: its own effective_min_occurs/effective_max_occurs answer
// another question and fail on some unbounded groups.
const KnownComponentDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComponentTableKnown.inc"
};

const char* const peerProgram =
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_EffectiveRangePeer.inc"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComponentTablePeer.inc"
    ;

class ComponentTables : public ComponentTableFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ComponentTables, SuiteSchemasAgainstXmlschema)
{
    const std::string metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + GetParam();
    if (!std::filesystem::exists(metadata))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here: " << metadata;
    }
    std::set<std::string> schemas;
    for (const QoSchemaSuite::SchemaCase& c : QoSchemaSuite::ReadSchemaCases(metadata))
        if (c.expectedValid && c.documents.size() == 1)
            schemas.insert(c.documents.front());
    CompareWithXmlschema(std::vector<std::string>(schemas.begin(), schemas.end()), knownDifferences,
                         std::size(knownDifferences), peerProgram);
}

INSTANTIATE_TEST_SUITE_P(W3C, ComponentTables,
                         ::testing::Values("msMeta/Element_w3c.xml", "msMeta/Attribute_w3c.xml",
                                           "msMeta/AttributeGroup_w3c.xml", "msMeta/Group_w3c.xml",
                                           "msMeta/Wildcards_w3c.xml", "sunMeta/ElemDecl.testSet",
                                           "sunMeta/AttrDecl.testSet", "sunMeta/AttrUse.testSet",
                                           "sunMeta/AGroupDef.testSet", "sunMeta/MGroupDef.testSet",
                                           "sunMeta/MGroup.testSet", "sunMeta/Wildcard.testSet"));

TEST_F(ComponentTableFixture, SchemaForSchemasAgainstXmlschema)
{
    CompareWithXmlschema({std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd"}, knownDifferences,
                         std::size(knownDifferences), peerProgram);
}

// Real schemas load through the system's and the packages' catalogs.
class RealComponentTables : protected PackageCatalogs, public ComponentTableFixture
{
protected:
    RealComponentTables() : ComponentTableFixture(&packageCatalog) { ReadPackageCatalogs(storage); }
};

TEST_F(RealComponentTables, RealSchemasAgainstXmlschema)
{
    const std::vector<std::string> paths = RealSchemas();
    if (paths.empty())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook5-xml or python3-xmlschema's schemas are not installed";
    }
    CompareWithXmlschema(paths, knownDifferences, std::size(knownDifferences), peerProgram,
                         [this](const std::string& path) { return PreloadNamespaces(path); });
}
} // namespace componenttable
