// The built-in simple types as python3-xmlschema reads them from the same schema for schemas: each
// type's variety, whiteSpace and admitted facets, and which facets a restriction of it may use.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace
{
struct PeerType
{
    std::string whiteSpace;
    bool list = false;
    std::set<std::string> facets;
};

// Asks xmlschema for the XSD 1.0 built-ins: "name|whiteSpace|list|facet,facet,...". The 1.1 facets
// "assertion" and "explicitTimezone", which xmlschema admits on 1.0 types too, are left out.
std::map<std::string, PeerType> ReadPeerTypes()
{
    static const char program[] = R"PY(
import xmlschema
ms = xmlschema.XMLSchema10.meta_schema
ms.build()
XSD = '{http://www.w3.org/2001/XMLSchema}'
for key, t in ms.maps.types.items():
    if not key.startswith(XSD) or not hasattr(t, 'admitted_facets') or t.admitted_facets is None:
        continue
    name = key[len(XSD):]
    if name == 'anySimpleType' or not t.is_simple():
        continue
    facets = sorted(f[len(XSD):] for f in t.admitted_facets if f[len(XSD):] not in ('assertion', 'explicitTimezone'))
    print(name + '|' + str(t.white_space) + '|' + ('1' if t.is_list() else '0') + '|' + ','.join(facets))
)PY";
    std::map<std::string, PeerType> out;
    for (const std::string& line : PythonPeer::Run(program, {}))
    {
        std::istringstream in(line);
        std::string name, ws, list, facets;
        std::getline(in, name, '|');
        std::getline(in, ws, '|');
        std::getline(in, list, '|');
        std::getline(in, facets);
        PeerType& t = out[name];
        t.whiteSpace = ws;
        t.list = list == "1";
        std::istringstream f(facets);
        for (std::string facet; std::getline(f, facet, ',');)
            t.facets.insert(facet);
    }
    return out;
}

bool PeerAvailable()
{
    if (!PythonPeer::Available())
        return false;
    try
    {
        PythonPeer::Run("import xmlschema", {});
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

using BuiltInTypesAgainstPeer = SchemaFixture;

TEST_F(BuiltInTypesAgainstPeer, VarietyWhiteSpaceAndFacetsEqualThePeers)
{
    if (!PeerAvailable())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema is not installed";
    const std::map<std::string, PeerType> peer = ReadPeerTypes();
    ASSERT_GE(peer.size(), 44u);
    size_t compared = 0;
    for (const auto& [name, expected] : peer)
    {
        const std::u16string name16 = SchemaU16(name);
        if (!QoXMLVal_SimpleTypeDefinitionImpl::IsBuiltinTypeName(name16.c_str()))
            continue; // xmlschema's 1.1 types (dateTimeStamp, dayTimeDuration ...)
        SCOPED_TRACE(name);
        QoXMLVal_SimpleTypeDefinitionImpl* t = BuiltIn(name16.c_str());
        ASSERT_NE(t, nullptr);
        ++compared;
        EXPECT_EQ(t->GetVariety() == VarietyList, expected.list);
        QoXMLVal_FacetImpl* ws = t->GetFacet(u"whiteSpace", false);
        ASSERT_NE(ws, nullptr);
        EXPECT_EQ(SchemaU8(ws->value.c_str()), expected.whiteSpace);
        std::set<std::string> ours;
        for (const auto& facet : t->GetApplicableFacets())
            ours.insert(SchemaU8(facet.c_str()));
        EXPECT_EQ(ours, expected.facets);
    }
    EXPECT_EQ(compared, 44u) << "every built-in type of XML Schema 1.0 but anySimpleType";
}

// A restriction of each built-in with one facet whose value fits every type it applies to: loaded
// without a complaint exactly where the peer admits the facet.
TEST_F(BuiltInTypesAgainstPeer, ARestrictionAcceptsExactlyTheFacetsThePeerAdmits)
{
    if (!PeerAvailable())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema is not installed";
    const std::map<std::string, PeerType> peer = ReadPeerTypes();
    const struct
    {
        const char* facet;
        const char* value;
    } facets[] = {{"length", "1"},      {"minLength", "1"},      {"maxLength", "1"},
                  {"totalDigits", "1"}, {"fractionDigits", "0"}, {"pattern", ".*"}};
    int checked = 0;
    for (const auto& [name, expected] : peer)
    {
        const std::u16string name16 = SchemaU16(name);
        if (!QoXMLVal_SimpleTypeDefinitionImpl::IsBuiltinTypeName(name16.c_str()))
            continue;
        // A restriction of NOTATION without an enumeration of declared notations is refused whatever
        // its other facets (enumeration-required-notation); its admitted facets are compared above.
        if (name == "NOTATION")
            continue;
        for (const auto& f : facets)
        {
            SCOPED_TRACE(name + " with " + f.facet);
            QoXMLValidatorException failure{};
            facade.GetPendingRecords().clear();
            const QoSymbol schema = LoadSchema(
                std::string("<xs:simpleType name='r'><xs:restriction base='xs:") + name + "'><xs:" + f.facet +
                    " value='" + f.value + "'/></xs:restriction></xs:simpleType>",
                &failure);
            const bool accepted = schema.GetPointer() != nullptr && facade.GetPendingRecords().empty();
            EXPECT_EQ(accepted, expected.facets.count(f.facet) == 1);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 43 * 6);
}
