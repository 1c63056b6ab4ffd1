#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unordered_map>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_HostileSchemaBodies.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

// Schemas built to hurt: long circles and chains of references, huge substitution groups and
// occurrence products past 32 bits. Each loads or fails with its kind, without deep nesting (the
// sanitizer build would overflow its stack) and without walks that grow with the square of the input
// beyond what the result itself needs.
class HostileSchemas : public SchemaFixture
{
protected:
    static constexpr int n = 10000;

    std::pair<int32_t, std::string> Outcome(const std::string& body)
    {
        QoXMLValidatorException failure;
        failure.kind = 0;
        failure.clause = nullptr;
        const QoSymbol schema = LoadSchema(body, &failure);
        validator->Reset();
        if (schema.GetPointer())
            return {0, ""};
        return {failure.kind, SchemaU8(failure.clause)};
    }
    static std::string Name(const char* prefix, int i) { return prefix + std::to_string(i); }
    // The kind of the failure validating the document against the schema, 0 when it is valid.
    int32_t ValidationKind(const QoSymbol& schema, QoXMLData* document)
    {
        int32_t kind = 0;
        validator->SetGrammar(schema);
        try
        {
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& e)
        {
            kind = e.kind;
        }
        facade.GetPendingRecords().clear();
        validator->SetGrammar(QoSymbol());
        return kind;
    }
    QoXMLVal_SchemaImpl* Schema(const QoSymbol& schema)
    {
        return static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    }
    QoXMLVal_ModelGroupImpl* ContentGroup(const QoSymbol& schema, const char16_t* type)
    {
        const auto* c = AsComplexType(Schema(schema)->Find(SymbolSpaceTypes, type));
        return c ? AsModelGroup(QoXMLVal_Particle(c->explicitParticle).GetTerm()) : nullptr;
    }
};

TEST_F(HostileSchemas, SubstitutionCircleThroughTheStart)
{
    std::string body;
    for (int i = 0; i < n; ++i)
        body +=
            "<xs:element name='" + Name("e", i) + "' substitutionGroup='t:" + Name("e", (i + 1) % n) + "'/>";
    // A particle on the circle as well: its walks over the group must end too.
    body += "<xs:complexType name='c'><xs:sequence><xs:element ref='t:e0'/></xs:sequence></xs:complexType>";
    EXPECT_EQ(Outcome(body), std::make_pair(int32_t{k_Schema_e_props_correct}, std::string("6")));
}

TEST_F(HostileSchemas, SubstitutionCycleBesideTheStart)
{
    // A long tail runs into a circle of two that does not contain it.
    std::string body = "<xs:element name='c' substitutionGroup='t:d'/><xs:element name='d' "
                       "substitutionGroup='t:c'/>";
    for (int i = 0; i < n; ++i)
        body += "<xs:element name='" + Name("b", i) +
                "' substitutionGroup='t:" + (i + 1 < n ? Name("b", i + 1) : std::string("c")) + "'/>";
    EXPECT_EQ(Outcome(body), std::make_pair(int32_t{k_Schema_e_props_correct}, std::string("6")));
}

TEST_F(HostileSchemas, NamedGroupsInACircle)
{
    std::string body;
    for (int i = 0; i < n; ++i)
        body += "<xs:group name='" + Name("g", i) + "'><xs:sequence><xs:element name='" + Name("x", i) +
                "'/><xs:group ref='t:" + Name("g", (i + 1) % n) + "'/></xs:sequence></xs:group>";
    EXPECT_EQ(Outcome(body), std::make_pair(int32_t{k_Schema_mg_props_correct}, std::string("2")));
}

TEST_F(HostileSchemas, AttributeGroupsInACircle)
{
    std::string body;
    for (int i = 0; i < n; ++i)
        body += "<xs:attributeGroup name='" + Name("g", i) + "'><xs:attribute name='" + Name("a", i) +
                "'/><xs:attributeGroup ref='t:" + Name("g", (i + 1) % n) + "'/></xs:attributeGroup>";
    EXPECT_EQ(Outcome(body), std::make_pair(int32_t{k_Schema_src_attribute_group}, std::string("3")));
}

TEST_F(HostileSchemas, GroupsNestedThroughReferences)
{
    // Each level holds an element of its own and one of a shared name, then the next level.
    std::string body = "<xs:complexType name='c'><xs:group ref='t:g0'/></xs:complexType>";
    for (int i = 0; i < n; ++i)
    {
        body += "<xs:group name='" + Name("g", i) + "'><xs:sequence><xs:element name='" + Name("x", i) +
                "' type='xs:int'/><xs:element name='shared' type='xs:string' minOccurs='0'/>";
        if (i + 1 < n)
            body += "<xs:group ref='t:" + Name("g", i + 1) + "'/>";
        body += "</xs:sequence></xs:group>";
    }
    // Not completed: a content automaton refuses a model nested this deep (its own limit), while the
    // range is computed over any depth.
    const QoSymbol schema = LoadSchema(body, nullptr, "", 0x800 | 0x2000);
    ASSERT_TRUE(schema.GetPointer());
    uint32_t range[2] = {0, 0};
    const QoXMLVal_ModelGroupImpl* top = ContentGroup(schema, u"c");
    ASSERT_NE(top, nullptr);
    top->GetEffectiveTotalRange(range, 1, 1);
    EXPECT_EQ(range[0], uint32_t(n));
    EXPECT_EQ(range[1], uint32_t(2 * n));
    validator->Reset();
    // The same chain with a clash at its far end fails on the first group that holds both.
    const std::string clash = body +
                              "<xs:group name='tail'><xs:sequence><xs:group ref='t:g0'/><xs:element "
                              "name='" +
                              Name("x", n - 1) + "' type='xs:string'/></xs:sequence></xs:group>";
    EXPECT_EQ(Outcome(clash), std::make_pair(int32_t{k_Schema_cos_element_consistent}, std::string("2")));
}

TEST_F(HostileSchemas, HeadWithAHundredThousandMembers)
{
    const int members = 100000;
    std::string body = hostileschemas::HeadWithMembers("h", "m", members, " type='xs:string'");
    body += "<xs:complexType name='seq'><xs:sequence><xs:element ref='t:h' maxOccurs='unbounded'/>"
            "<xs:element name='local' type='xs:int'/></xs:sequence></xs:complexType>"
            "<xs:complexType name='all'><xs:all><xs:element ref='t:h'/><xs:element name='local'/></xs:all>"
            "</xs:complexType>";
    const QoSymbol schema = LoadSchema(body);
    ASSERT_TRUE(schema.GetPointer());
    const auto* all = dynamic_cast<QoXMLVal_allImpl*>(ContentGroup(schema, u"all"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetElementTableSize(), size_t(members) + 2);
    validator->Reset();
    // One member met again under its own name with another type breaks consistency.
    EXPECT_EQ(Outcome(body + "<xs:complexType name='clash'><xs:choice><xs:element ref='t:h'/>"
                             "<xs:element name='m99999' form='qualified' type='xs:int'/></xs:choice>"
                             "</xs:complexType>"),
              std::make_pair(int32_t{k_Schema_cos_element_consistent}, std::string("2")));
}

// A chain of heads, each declaration the head of the one before, the last of type int: every
// declaration below a head stands for it, whatever the heads between block or whether they are
// abstract, so the head at the top has the whole chain in its group. Each member was listed under
// every head above it (the square of the chain); the long chain loads in time linear in its length
// and answers as a short one does.
TEST_F(HostileSchemas, ChainOfSubstitutionHeads)
{
    for (const int links : {8, 20000})
    {
        SCOPED_TRACE(links);
        // Two links in the middle: one abstract, one that blocks substitution for itself.
        const int abstractAt = links / 2, blockingAt = links / 4;
        const std::string top = Name("e", links - 1), abstract = Name("e", abstractAt),
                          blocking = Name("e", blockingAt);
        std::string body = "<xs:element name='r'><xs:complexType><xs:sequence><xs:element ref='t:" + top +
                           "' maxOccurs='unbounded'/></xs:sequence></xs:complexType></xs:element>"
                           "<xs:element name='s'><xs:complexType><xs:sequence><xs:element ref='t:" +
                           blocking + "'/></xs:sequence></xs:complexType></xs:element>";
        for (int i = 0; i < links; ++i)
            body += "<xs:element name='" + Name("e", i) + "'" + (i == abstractAt ? " abstract='true'" : "") +
                    (i == blockingAt ? " block='substitution'" : "") +
                    (i + 1 < links ? " substitutionGroup='t:" + Name("e", i + 1) + "'/>"
                                   : std::string(" type='xs:int'/>"));
        const QoSymbol schema = LoadSchema(body);
        ASSERT_TRUE(schema.GetPointer());
        auto groupSize = [&](const std::string& name)
        {
            const auto* d =
                AsElementDeclaration(Schema(schema)->Find(SymbolSpaceElements, SchemaU16(name).c_str()));
            if (!d)
                return size_t(-1);
            const QoSymbol group = d->GetSubstitutionGroup(false);
            return group.GetPointer() ? static_cast<size_t>(group.GetCount()) : size_t(0);
        };
        // Everything below but the abstract link; nothing for the blocking one; its own members for a
        // head between them, asked again after the top's (the groups are gathered when asked).
        EXPECT_EQ(groupSize(top), size_t(links - 2));
        EXPECT_EQ(groupSize(blocking), 0u);
        EXPECT_EQ(groupSize(abstract), size_t(abstractAt));
        EXPECT_EQ(groupSize(top), size_t(links - 2));
        EXPECT_EQ(groupSize("e0"), 0u);
        const struct
        {
            std::string text;
            bool valid;
        } instances[] = {
            {"<r xmlns='urn:t'><e0>1</e0><" + top + ">2</" + top + "></r>", true},
            {"<r xmlns='urn:t'><" + Name("e", links - 3) + ">1</" + Name("e", links - 3) + "></r>", true},
            {"<r xmlns='urn:t'><" + blocking + ">1</" + blocking + "></r>", true},
            {"<r xmlns='urn:t'><" + abstract + ">1</" + abstract + "></r>", false},
            {"<r xmlns='urn:t'><e0>x</e0></r>", false},
            {"<s xmlns='urn:t'><" + blocking + ">1</" + blocking + "></s>", true},
            {"<s xmlns='urn:t'><e0>1</e0></s>", false},
        };
        for (const auto& instance : instances)
        {
            const std::string name = Name("i", ++counter) + ".xml";
            std::ofstream(folder / name, std::ios::binary) << instance.text;
            QoXMLData* document = Load(folder / name);
            ASSERT_NE(document, nullptr);
            const int32_t kind = ValidationKind(schema, document);
            EXPECT_EQ(kind == 0, instance.valid) << instance.text.substr(0, 80) << " kind " << kind;
        }
        validator->Reset();
    }
}

TEST_F(HostileSchemas, OccurrenceProductsBeyond32Bits)
{
    const QoSymbol schema =
        LoadSchema("<xs:complexType name='c'><xs:sequence minOccurs='70000' maxOccurs='70000'>"
                   "<xs:element name='a' minOccurs='70000' maxOccurs='70000'/></xs:sequence></xs:complexType>"
                   "<xs:complexType name='d'><xs:choice minOccurs='65536' maxOccurs='65536'><xs:sequence "
                   "minOccurs='65536' maxOccurs='65536'><xs:element name='a' minOccurs='0' maxOccurs='2'/>"
                   "</xs:sequence></xs:choice></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    auto range = [&](const char16_t* type)
    {
        const auto* c = AsComplexType(Schema(schema)->Find(SymbolSpaceTypes, type));
        const QoXMLVal_Particle p(c->explicitParticle);
        uint32_t r[2] = {0, 0};
        QoXMLVal_ModelGroup(p.GetTerm()).GetEffectiveTotalRange(r, p.GetMinOccurs(), p.GetMaxOccurs());
        return std::make_pair(r[0], r[1]);
    };
    // 70000 * 70000 passes 2^32: in 32 bits the minimum would have been 605032704.
    EXPECT_EQ(range(u"c"), std::make_pair(OCCURS_UNBOUNDED, OCCURS_UNBOUNDED));
    // 65536 * 65536 * 2 saturates likewise; the minimum stays 0.
    EXPECT_EQ(range(u"d"), std::make_pair(0u, OCCURS_UNBOUNDED));
}

// Long chains of named types, each naming the next: as the base of an extension or a restriction,
// and as the type of the one element of its content (whose resolution, marking and checks used to
// nest once per link and ran out of stack at a few thousand). Each loads, in time linear in the chain.
TEST_F(HostileSchemas, ChainsOfNamedTypes)
{
    constexpr int links = 10000;
    struct Chain
    {
        const char* what;
        std::string (*link)(const std::string& name, const std::string& next);
        const char* end;
    };
    const Chain chains[] = {
        {"complex extensions", hostileschemas::ComplexExtensionLink, "xs:anyType"},
        {"simple restrictions",
         [](const std::string& name, const std::string& next) {
             return "<xs:simpleType name='" + name + "'><xs:restriction base='" + next +
                    "'/></xs:simpleType>";
         },
         "xs:string"},
        {"element types",
         [](const std::string& name, const std::string& next)
         {
             return "<xs:complexType name='" + name + "'><xs:sequence><xs:element name='x' type='" + next +
                    "'/></xs:sequence></xs:complexType>";
         },
         "xs:string"},
    };
    for (const Chain& chain : chains)
    {
        std::string body;
        for (int i = 0; i < links; ++i)
            body += chain.link(Name("c", i), i + 1 < links ? "t:" + Name("c", i + 1) : std::string(chain.end));
        EXPECT_EQ(Outcome(body), std::make_pair(int32_t{0}, std::string())) << chain.what;
    }
    // The same extension chain closed into a circle at its far end is refused.
    std::string circle;
    for (int i = 0; i < links; ++i)
        circle += chains[0].link(Name("c", i), "t:" + Name("c", (i + 1) % links));
    EXPECT_EQ(Outcome(circle).first, k_Schema_ct_props_correct);
}

// More chains, each link naming the next through a reference inside its content: elements whose
// anonymous types require the next element (whose checks used to nest once per link and ran out of
// stack at a few thousand), simple-content extensions, attributes of restricted types. Each loads.
TEST_F(HostileSchemas, ChainsThroughReferencesInContent)
{
    constexpr int links = 3000;
    struct Chain
    {
        const char* what;
        std::string (*link)(const std::string& name, const std::string& next, bool last);
    };
    const Chain chains[] = {
        {"required element references",
         [](const std::string& name, const std::string& next, bool last)
         {
             return "<xs:element name='" + name + "'><xs:complexType><xs:sequence>" +
                    (last ? std::string() : "<xs:element ref='t:" + next + "'/>") +
                    "</xs:sequence></xs:complexType></xs:element>";
         }},
        {"simple-content extensions",
         [](const std::string& name, const std::string& next, bool last)
         {
             return "<xs:complexType name='" + name + "'><xs:simpleContent><xs:extension base='" +
                    (last ? std::string("xs:string") : "t:" + next) + "'/></xs:simpleContent></xs:complexType>";
         }},
        {"required attribute types",
         [](const std::string& name, const std::string& next, bool last)
         {
             return "<xs:simpleType name='" + name + "'><xs:restriction base='" +
                    (last ? std::string("xs:string") : "t:" + next) + "'/></xs:simpleType>" +
                    "<xs:attribute name='" + name + "' type='t:" + name + "'/>";
         }},
    };
    for (const Chain& chain : chains)
    {
        std::string body;
        for (int i = 0; i < links; ++i)
            body += chain.link(Name("c", i), Name("c", i + 1), i + 1 == links);
        EXPECT_EQ(Outcome(body), std::make_pair(int32_t{0}, std::string())) << chain.what;
    }
}

// A chain of extensions whose every link adds an optional element to the content and an attribute:
// the content nests once per link and each type has every attribute of the links before it. The first
// link and every thousandth have an attribute wildcard, which the links widen as they go, and a
// restriction at the far end prohibits the first link's attribute. It loads in time and memory linear
// in the chain, and instances of the last types are judged by all the links.
TEST_F(HostileSchemas, ExtensionChainAddingAttributesAndElements)
{
    constexpr int links = 10000;
    auto link = [](int i)
    {
        std::string own = "<xs:sequence><xs:element name='" + Name("p", i) +
                          "' minOccurs='0'/></xs:sequence><xs:attribute name='" + Name("a", i) +
                          "' type='xs:int'/>";
        if (i % 1000 == 0)
            own += "<xs:anyAttribute namespace='urn:" + Name("w", i) + "' processContents='skip'/>";
        if (i == 0)
            return "<xs:complexType name='c0'>" + own + "</xs:complexType>";
        return "<xs:complexType name='" + Name("c", i) +
               "'><xs:complexContent><xs:extension base='t:" + Name("c", i - 1) + "'>" + own +
               "</xs:extension></xs:complexContent></xs:complexType>";
    };
    const std::string last = Name("c", links - 1);
    std::string body = "<xs:element name='r' type='t:" + last + "'/><xs:element name='q' type='t:q'/>" +
                       "<xs:complexType name='q'><xs:complexContent><xs:restriction base='t:" + last +
                       "'><xs:attribute name='a0' use='prohibited'/></xs:restriction></xs:complexContent>" +
                       "</xs:complexType>";
    for (int i = 0; i < links; ++i)
        body += link(i);
    const QoSymbol schema = LoadSchema(body, nullptr, "elementFormDefault='qualified'");
    ASSERT_TRUE(schema.GetPointer());
    // Every use once, the bases' first, in the order of the links.
    auto useNames = [&](const char16_t* type)
    {
        std::vector<std::string> names;
        std::vector<QoSymbol> uses;
        AsComplexType(Schema(schema)->Find(SymbolSpaceTypes, type))->CollectAttributeUses(uses, true);
        for (const QoSymbol& u : uses)
            names.push_back(AsAttributeUse(u) && AsAttributeUse(u)->GetDeclaration()
                                ? SchemaU8(AsAttributeUse(u)->GetDeclaration()->name.c_str())
                                : "?");
        return names;
    };
    std::vector<std::string> expected;
    for (int i = 0; i < links; ++i)
        expected.push_back(Name("a", i));
    EXPECT_EQ(useNames(SchemaU16(last).c_str()), expected);
    expected.erase(expected.begin());
    EXPECT_EQ(useNames(u"q"), expected);
    const auto* end = AsComplexType(Schema(schema)->Find(SymbolSpaceTypes, SchemaU16(last).c_str()));
    EXPECT_EQ(end->GetAttributeUseCount(), size_t(links));
    const QoXMLVal_Wildcard wildcard(end->attributeWildcard);
    for (int i = 0; i < links; i += 1000)
        EXPECT_TRUE(wildcard.AllowsNamespace(QoSymbol(SchemaU16("urn:" + Name("w", i)).c_str()))) << i;
    EXPECT_FALSE(wildcard.AllowsNamespace(QoSymbol(u"urn:w1")));

    const std::string middle = Name("a", links / 2), final = Name("a", links - 1);
    const std::string inner = Name("p", links / 2), tail = Name("p", links - 1);
    const std::string wild = " xmlns:w='urn:w0' xmlns:v='urn:w9000' xmlns:x='urn:w1' ";
    const struct
    {
        std::string element;
        std::string attributes;
        std::string children;
        int32_t kind;
        const char* at;
    } instances[] = {
        {"r", "a0='1' " + middle + "='2' " + final + "='3' w:n='any' v:n='any'",
         "<p0/><" + inner + "/><" + tail + "/>", 0, ""},
        {"r", "a0='x' " + final + "='3'", "<" + tail + "/>", k_Schema_cvc_attribute, "a0"},
        {"r", final + "='3' x:n='1'", "", k_Schema_cvc_wildcard_namespace, "n"},
        {"r", final + "='3'", "<" + tail + "/><p0/>", k_Schema_cvc_model_group, "p0"},
        {"q", "a1='1' " + final + "='3'", "", 0, ""},
        {"q", "a0='1' " + final + "='3'", "", k_Schema_cvc_complex_type, "a0"},
        {"q", "w:n='1'", "", k_Schema_cvc_complex_type, "n"},
    };
    for (const auto& instance : instances)
    {
        const std::string name = Name("i", ++counter) + ".xml";
        std::ofstream(folder / name, std::ios::binary)
            << "<" << instance.element << " xmlns='urn:t'" << wild << instance.attributes << ">"
            << instance.children << "</" << instance.element << ">";
        QoXMLData* document = Load(folder / name);
        ASSERT_NE(document, nullptr);
        int32_t kind = 0;
        std::string at;
        validator->SetGrammar(schema);
        try
        {
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& e)
        {
            kind = e.kind;
            at = e.node ? SchemaU8(e.node->GetLocalName()) : "";
        }
        facade.GetPendingRecords().clear();
        validator->SetGrammar(QoSymbol());
        EXPECT_EQ(std::make_pair(kind, at), std::make_pair(instance.kind, std::string(instance.at)))
            << instance.element << " " << instance.attributes << instance.children;
    }
    validator->Reset();
}

// Past its first links an extension chain shares its bases' attribute uses instead of copying them;
// the last link of a long one is still judged against every use it inherits.
TEST_F(HostileSchemas, LastLinkOfALongChainAgainstItsInheritedUses)
{
    constexpr int links = 300;
    const struct
    {
        const char* what;
        const char* own;
        int32_t kind;
        const char* clause;
    } cases[] = {
        {"a new attribute", "<xs:attribute name='z' type='xs:int'/>", 0, ""},
        {"the first link's group again", "<xs:attributeGroup ref='t:g'/>", 0, ""},
        {"the first link's attribute again", "<xs:attribute name='a0'/>", k_Schema_ct_props_correct, "4"},
        {"a second ID", "<xs:attribute name='z' type='xs:ID'/>", k_Schema_ct_props_correct, "5"},
    };
    for (const auto& c : cases)
    {
        std::string body =
            "<xs:attributeGroup name='g'><xs:attribute name='id' type='xs:ID'/></xs:attributeGroup>"
            "<xs:complexType name='c0'><xs:attribute name='a0'/><xs:attributeGroup ref='t:g'/>"
            "</xs:complexType>";
        for (int i = 1; i <= links; ++i)
            body += "<xs:complexType name='" + Name("c", i) +
                    "'><xs:complexContent><xs:extension base='t:" + Name("c", i - 1) + "'>" +
                    (i < links ? "<xs:attribute name='" + Name("a", i) + "'/>" : c.own) +
                    "</xs:extension></xs:complexContent></xs:complexType>";
        EXPECT_EQ(Outcome(body), std::make_pair(c.kind, std::string(c.clause))) << c.what;
    }
}

// A chain of unions, each naming the next as its one member type, the last two built-in types
// (its resolution used to nest once per link and ran out of stack). The schema loads, every link
// ends with the same two members, and an instance of an element of the first link validates.
TEST_F(HostileSchemas, ChainOfUnions)
{
    constexpr int links = 30000;
    std::string body = "<xs:element name='r' type='t:u0'/>";
    for (int i = 0; i < links; ++i)
        body += "<xs:simpleType name='" + Name("u", i) + "'><xs:union memberTypes='" +
                (i + 1 < links ? "t:" + Name("u", i + 1) : std::string("xs:int xs:boolean")) +
                "'/></xs:simpleType>";
    const QoSymbol schema = LoadSchema(body);
    ASSERT_TRUE(schema.GetPointer());
    for (const char16_t* name : {u"u0", u"u15000", u"u29999"})
    {
        QoXMLVal_SimpleTypeDefinitionImpl* u = Type(schema, name);
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->memberTypes.size(), 2u);
        EXPECT_EQ(u->memberTypes[0], BuiltIn(u"int"));
        EXPECT_EQ(u->memberTypes[1], BuiltIn(u"boolean"));
    }
    const struct
    {
        const char* text;
        int32_t kind;
    } values[] = {{"42", 0}, {"true", 0}, {"forty-two", k_Schema_cvc_type}};
    for (const auto& v : values)
    {
        const std::string name = Name("i", ++counter) + ".xml";
        std::ofstream(folder / name, std::ios::binary) << "<r xmlns='urn:t'>" << v.text << "</r>";
        QoXMLData* document = Load(folder / name);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(ValidationKind(schema, document), v.kind) << v.text;
    }
}

// The same chain closed into a circle is refused as a short circle is, whatever its length.
TEST_F(HostileSchemas, CircleOfUnions)
{
    for (const int links : {3, 30000})
    {
        std::string body;
        for (int i = 0; i < links; ++i)
            body += "<xs:simpleType name='" + Name("u", i) + "'><xs:union memberTypes='t:" +
                    Name("u", (i + 1) % links) + " xs:int'/></xs:simpleType>";
        EXPECT_EQ(Outcome(body), std::make_pair(int32_t{k_Schema_src_simple_type}, std::string("4"))) << links;
    }
}

// A chain of attribute groups, each referring to the next, the last holding the one attribute (the
// check of each definition used to walk the whole rest of the chain: 8,000 took half a minute). It
// loads; the first, a middle and the last definition, and the type that refers to the first, have
// the one use. Closed into a circle at its far end, or with a definition at its end referring to
// itself, it is refused as before.
TEST_F(HostileSchemas, ChainOfAttributeGroupReferences)
{
    constexpr int links = 5000;
    auto chain = [](int last)
    {
        std::string body = "<xs:complexType name='c'><xs:attributeGroup ref='t:a0'/></xs:complexType>";
        for (int i = 0; i < links; ++i)
            body += "<xs:attributeGroup name='" + Name("a", i) + "'>" +
                    (i + 1 < links ? "<xs:attributeGroup ref='t:" + Name("a", i + 1) + "'/>"
                     : last < 0    ? std::string("<xs:attribute name='v' type='xs:int'/>")
                                   : "<xs:attributeGroup ref='t:" + Name("a", last) + "'/>") +
                    "</xs:attributeGroup>";
        return body;
    };
    const QoSymbol schema = LoadSchema(chain(-1));
    ASSERT_TRUE(schema.GetPointer());
    for (const char16_t* name : {u"a0", u"a2500", u"a4999"})
    {
        const auto* g = AsAttributeGroup(Schema(schema)->Find(SymbolSpaceAttributeGroups, name));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->attributeUses.GetCount(), 1u);
    }
    const auto* c = AsComplexType(Schema(schema)->Find(SymbolSpaceTypes, u"c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->attributeUses.GetCount(), 1u);
    validator->Reset();
    for (int last : {0, links - 1})
        EXPECT_EQ(Outcome(chain(last)),
                  std::make_pair(int32_t{k_Schema_src_attribute_group}, std::string("3")))
            << last;
}

// A chain of named groups, each a sequence of a reference to the next, the last of one element: the
// schema loads, and whether a group's particle may be empty is found in one walk over any depth (the
// walk nested once a level), also where a group high on the chain was answered before. Not completed:
// the content automaton refuses the nesting of an optional element's range this deep (its own limit).
TEST_F(HostileSchemas, ChainOfGroupReferences)
{
    constexpr int links = 5000;
    for (const char* minOccurs : {"1", "0"})
    {
        SCOPED_TRACE(minOccurs);
        std::string body = "<xs:complexType name='c'><xs:group ref='t:g0'/></xs:complexType>";
        for (int i = 0; i < links; ++i)
            body += "<xs:group name='" + Name("g", i) + "'><xs:sequence>" +
                    (i + 1 < links ? "<xs:group ref='t:" + Name("g", i + 1) + "'/>"
                                   : "<xs:element name='v' type='xs:int' minOccurs='" +
                                         std::string(minOccurs) + "'/>") +
                    "</xs:sequence></xs:group>";
        const QoSymbol schema = LoadSchema(body, nullptr, "", 0x800 | 0x2000);
        ASSERT_TRUE(schema.GetPointer());
        const bool emptiable = minOccurs[0] == '0';
        std::unordered_map<const void*, bool> known;
        for (const char16_t* name : {u"g4999", u"g2500", u"g0"})
        {
            const auto* g = AsModelGroupDefinition(Schema(schema)->Find(SymbolSpaceModelGroups, name));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(QoXMLVal_ParticleImpl::IsEmptiable(g->particle), emptiable);
            EXPECT_EQ(QoXMLVal_ParticleImpl::IsEmptiable(g->particle, known), emptiable);
        }
        const auto* c = AsComplexType(Schema(schema)->Find(SymbolSpaceTypes, u"c"));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(QoXMLVal_ParticleImpl::IsEmptiable(c->explicitParticle), emptiable);
        validator->Reset();
    }
}
