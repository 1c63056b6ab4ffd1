// The element particles of a complex type's content: document order, each declaration once,
// substitution group members and wildcard-allowed globals as new particles with the range of the
// particle they stand in.

#include <gtest/gtest.h>

#include <algorithm>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

class ContentQueriesTest : public SchemaFixture
{
protected:
    // "name[min,max]" of each particle, max -1 for unbounded.
    static std::string Listing(const std::vector<QoSymbol>& particles)
    {
        std::string out;
        for (const QoSymbol& p : particles)
        {
            const QoXMLVal_ParticleImpl* particle = AsParticle(p);
            const QoXMLVal_ElementDeclarationImpl* d =
                particle ? AsElementDeclaration(particle->term) : nullptr;
            out +=
                (out.empty() ? "" : " ") + (d ? SchemaU8(d->GetComponentName().c_str()) : std::string("?")) +
                "[" + std::to_string(particle->minOccurs) + "," +
                (particle->maxOccurs == OCCURS_UNBOUNDED ? "-1" : std::to_string(particle->maxOccurs)) + "]";
        }
        return out;
    }
};

TEST_F(ContentQueriesTest, CollectElementParticles)
{
    const QoSymbol schema = LoadSchema(
        "<xs:element name='h' abstract='true'/><xs:element name='z' substitutionGroup='t:h'/>"
        "<xs:element name='m' substitutionGroup='t:h'/><xs:element name='g'/>"
        "<xs:complexType name='base'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>"
        "<xs:complexType name='c'><xs:complexContent><xs:extension base='t:base'><xs:sequence>"
        "<xs:element ref='t:h' minOccurs='0' maxOccurs='3'/><xs:choice><xs:element name='b'/>"
        "<xs:element name='c'/></xs:choice><xs:element name='e'/><xs:any namespace='##targetNamespace' "
        "maxOccurs='2'/>"
        "</xs:sequence></xs:extension></xs:complexContent></xs:complexType>"
        "<xs:complexType name='s'><xs:simpleContent><xs:extension base='xs:int'/></xs:simpleContent>"
        "</xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    auto* impl = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(impl->Find(SymbolSpaceTypes, u"c"));
    ASSERT_NE(c, nullptr);
    struct Case
    {
        bool useContentType, includeWildcards, sorted;
        std::vector<std::string> expected; // a set gives the members in either order unless sorted
    };
    const Case cases[] = {
        // The abstract head gives no particle of its own, its members take its range; the base's a
        // comes first with the effective content only.
        {true,
         false,
         false,
         {"a[1,1] z[0,3] m[0,3] b[1,1] c[1,1] e[1,1]", "a[1,1] m[0,3] z[0,3] b[1,1] c[1,1] e[1,1]"}},
        {false, false, false, {"z[0,3] m[0,3] b[1,1] c[1,1] e[1,1]", "m[0,3] z[0,3] b[1,1] c[1,1] e[1,1]"}},
        {false, false, true, {"m[0,3] z[0,3] b[1,1] c[1,1] e[1,1]"}},
        // The wildcard's globals not taken yet, the abstract head among them, with its range.
        {false, true, true, {"m[0,3] z[0,3] b[1,1] c[1,1] e[1,1] g[1,2] h[1,2]"}},
    };
    for (const Case& k : cases)
    {
        const std::string listing =
            Listing(CollectElementParticles(*c, k.useContentType, k.includeWildcards, k.sorted));
        EXPECT_NE(std::find(k.expected.begin(), k.expected.end(), listing), k.expected.end())
            << listing << " (" << k.useContentType << k.includeWildcards << k.sorted << ")";
    }
    EXPECT_TRUE(CollectElementParticles(*AsComplexType(impl->Find(SymbolSpaceTypes, u"s")), true, true, true)
                    .empty());
}
