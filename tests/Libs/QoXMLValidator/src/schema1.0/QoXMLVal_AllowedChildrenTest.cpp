// The editor queries of a complex type over an element's children: which declarations may be
// inserted at a position (with required flags), whether a node list is acceptable content, and
// whether a child list can be completed to valid content.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace allowedchildren
{
class AllowedChildren : public SchemaFixture
{
protected:
    // Loads the schema body (namespace urn:t, qualified elements) and the instance; the root
    // element's complex type is the one of its global declaration.
    bool Prepare(const std::string& body, const std::string& instance)
    {
        schema = LoadSchema(body, nullptr, "elementFormDefault='qualified'");
        if (!schema.GetPointer())
            return false;
        const std::string name = "i" + std::to_string(++counter) + ".xml";
        std::ofstream(folder / name, std::ios::binary) << instance;
        QoXMLData* document = Load(folder / name);
        root = document ? document->GetFirstChildElement() : nullptr;
        if (!root)
            return false;
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        const QoXMLVal_ElementDeclarationImpl* d =
            AsElementDeclaration(s->Find(SymbolSpaceElements, root->GetLocalName()));
        type = d ? AsComplexType(d->typeDefinition) : nullptr;
        return type != nullptr;
    }

    // The entry of the index-th element child of the root, or the end of its children.
    QoXMLDataChildEntry* ElementPosition(int index) const
    {
        QoXMLDataChildEntry* pos = root->BeginChildren();
        for (int seen = 0; !root->IsEnd(pos); pos = pos->next)
            if (pos->node->IsElement() && seen++ == index)
                return pos;
        return pos;
    }

    // "name" for an optional entry, "name!" for a required one, space-separated in the order given;
    // members of one substitution group come in the automaton's order, so sorted asks for name order.
    std::string Allowed(int index, int32_t mode = 0, bool sorted = false)
    {
        std::vector<QoSymbol> elements;
        std::vector<uint8_t> required;
        const int32_t n = type->GetAllowedChildElements(root->BeginChildren(), ElementPosition(index),
                                                        ElementPosition(1 << 20), mode, &elements, &required);
        EXPECT_EQ(size_t(n), elements.size());
        EXPECT_EQ(required.size(), elements.size());
        std::vector<std::string> names;
        for (size_t i = 0; i < elements.size(); ++i)
            names.push_back(SchemaU8(AsElementDeclaration(elements[i])->GetComponentName().c_str()) +
                            (required[i] ? "!" : ""));
        if (sorted)
            std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& name : names)
            out += (out.empty() ? "" : " ") + name;
        return out;
    }

    bool Acceptable(bool checkRequired)
    {
        return type->IsAcceptableContent(root->BeginChildren(), root->BeginChildren(),
                                         ElementPosition(1 << 20), checkRequired);
    }

    QoSymbol schema;
    QoXMLData* root = nullptr;
    QoXMLVal_ComplexTypeDefinitionImpl* type = nullptr;
};

std::string Instance(const std::string& children, const std::string& attributes = "")
{
    return "<r xmlns='urn:t' xmlns:xi='http://www.w3.org/2001/XInclude' "
           "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'" +
           attributes + ">" + children + "</r>";
}

TEST_F(AllowedChildren, OffersWhatTheModelTakesAtThePositionWithRequiredFlags)
{
    const std::string globals =
        "<xs:element name='h' abstract='true'/><xs:element name='m' substitutionGroup='t:h'/>"
        "<xs:element name='n' substitutionGroup='t:h'/><xs:element name='g'/>";
    struct Case
    {
        const char* model; // the content of r's anonymous complex type
        const char* children;
        int position;
        int32_t mode;
        const char* expected;
        bool sorted = false;
    } const cases[] = {
        // Between a and c of (a, b, c): b, required.
        {"<xs:sequence><xs:element name='a'/><xs:element name='b'/><xs:element name='c'/></xs:sequence>",
         "<a/><c/>", 1, 0, "b!"},
        // Each alternative of a choice is optional.
        {"<xs:choice><xs:element name='a'/><xs:element name='b'/></xs:choice>", "", 0, 0, "a b"},
        // An occurrence whose minimum is not reached is required; once reached, optional.
        {"<xs:sequence><xs:element name='a'/><xs:element name='b' minOccurs='2' "
         "maxOccurs='3'/></xs:sequence>",
         "<a/><b/>", 2, 0, "b!"},
        {"<xs:sequence><xs:element name='a'/><xs:element name='b' minOccurs='2' "
         "maxOccurs='3'/></xs:sequence>",
         "<a/><b/><b/>", 3, 0, "b"},
        {"<xs:sequence><xs:element name='a'/><xs:element name='b' minOccurs='0'/><xs:element name='c'/>"
         "</xs:sequence>",
         "<a/>", 1, 0, "b c!"},
        // Mode 1 keeps only what the following children still accept after it; mode 2 replaces the
        // first of them.
        {"<xs:sequence><xs:element name='a' minOccurs='0'/><xs:element name='b' minOccurs='0'/>"
         "<xs:element name='c'/></xs:sequence>",
         "<c/>", 0, 1, "a b"},
        {"<xs:sequence><xs:element name='a' minOccurs='0'/><xs:element name='b' minOccurs='0'/>"
         "<xs:element name='c'/></xs:sequence>",
         "<b/><c/>", 0, 1, "a"},
        {"<xs:sequence><xs:element name='a' minOccurs='0'/><xs:element name='b' minOccurs='0'/>"
         "<xs:element name='c'/></xs:sequence>",
         "<a/><c/>", 0, 2, "a b"},
        // An abstract head is not offered, the members of its group are.
        {"<xs:sequence><xs:element ref='t:h'/></xs:sequence>", "", 0, 0, "m! n!", true},
        // A wildcard offers the globals of its namespaces, abstract ones left out.
        {"<xs:sequence><xs:any namespace='##targetNamespace' minOccurs='0'/></xs:sequence>", "", 0, 0,
         "g m n r"},
        // An XInclude include element is passed over.
        {"<xs:sequence><xs:element name='a'/><xs:element name='b'/></xs:sequence>",
         "<a/><xi:include href='x'/>", 2, 0, "b!"},
        // An all group offers what is not there yet, each optional.
        {"<xs:all><xs:element name='a'/><xs:element name='b'/><xs:element name='c'/></xs:all>", "<b/>", 1, 0,
         "a c"},
        // Empty content and simple content offer nothing.
        {"", "", 0, 0, ""},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.model) + " | " + k.children);
        ASSERT_TRUE(Prepare(globals + "<xs:element name='r'><xs:complexType>" + k.model +
                                "</xs:complexType></xs:element>",
                            Instance(k.children)));
        EXPECT_EQ(Allowed(k.position, k.mode, k.sorted), k.expected);
    }
}

// A type keeps its answer at each place of its model: asked again, at places of one state that
// differ only in their counts, in any order and in every mode, it answers as a type asked once; a
// list that already holds names keeps them and takes the rest.
TEST_F(AllowedChildren, KeptAnswersStandForTheirPlaceOnly)
{
    const std::string body = "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a'/>"
                             "<xs:element name='b' minOccurs='2' maxOccurs='3'/>"
                             "<xs:element name='c' minOccurs='0'/></xs:sequence></xs:complexType></xs:element>";
    const std::string children = Instance("<a/><b/><b/><b/><c/>");
    struct Place
    {
        int position;
        int32_t mode;
        const char* expected; // mode 0 only; the others are judged against a type asked once
    } const places[] = {{3, 0, "b c"}, {2, 0, "b!"}, {1, 0, "b!"}, {4, 0, "c"}, {0, 0, "a!"}, {5, 0, ""},
                        {2, 1, nullptr},  {3, 1, nullptr},  {4, 2, nullptr}, {1, 2, nullptr}};
    std::vector<std::string> once;
    for (const Place& p : places)
    {
        ASSERT_TRUE(Prepare(body, children));
        once.push_back(Allowed(p.position, p.mode));
        if (p.expected)
        {
            EXPECT_EQ(once.back(), p.expected) << p.position;
        }
    }
    ASSERT_TRUE(Prepare(body, children));
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(places); ++i)
            EXPECT_EQ(Allowed(places[i].position, places[i].mode), once[i])
                << round << " " << places[i].position << " " << places[i].mode;

    // A list that holds c already: c stays first, b follows once.
    std::vector<QoSymbol> elements;
    std::vector<uint8_t> required;
    type->GetAllowedChildElements(root->BeginChildren(), ElementPosition(4), ElementPosition(1 << 20), 0,
                                  &elements, &required);
    ASSERT_EQ(elements.size(), 1u);
    type->GetAllowedChildElements(root->BeginChildren(), ElementPosition(3), ElementPosition(1 << 20), 0,
                                  &elements, &required);
    std::string names;
    for (const QoSymbol& e : elements)
        names += SchemaU8(AsElementDeclaration(e)->GetComponentName().c_str()) + " ";
    EXPECT_EQ(names, "c b ");
    EXPECT_EQ(required, (std::vector<uint8_t>{0, 0}));
}

TEST_F(AllowedChildren, ExtensionChainsStepThroughTheBaseContentFirst)
{
    ASSERT_TRUE(Prepare("<xs:complexType name='B'><xs:sequence><xs:element name='a'/></xs:sequence>"
                        "</xs:complexType><xs:element name='r'><xs:complexType><xs:complexContent>"
                        "<xs:extension base='t:B'><xs:sequence><xs:element name='b' maxOccurs='2'/>"
                        "</xs:sequence></xs:extension></xs:complexContent></xs:complexType></xs:element>",
                        Instance("<a/><b/>")));
    EXPECT_EQ(Allowed(0), "a!");
    EXPECT_EQ(Allowed(1), "b!");
    EXPECT_EQ(Allowed(2), "b");

    // Before b, c: a may come (the base's), b not (it would stand twice), though a and b are each
    // the first position of their automaton.
    ASSERT_TRUE(
        Prepare("<xs:complexType name='B'><xs:sequence><xs:element name='a' minOccurs='0'/></xs:sequence>"
                "</xs:complexType><xs:element name='r'><xs:complexType><xs:complexContent>"
                "<xs:extension base='t:B'><xs:sequence><xs:element name='b' minOccurs='0'/>"
                "<xs:element name='c'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>"
                "</xs:element>",
                Instance("<b/><c/>")));
    EXPECT_EQ(Allowed(0, 1), "a");
    // At the start: the base's a, then the extension's b and c, as a and b may both be left out.
    EXPECT_EQ(Allowed(0, 0), "a b c!");
}

TEST_F(AllowedChildren, ChildrenTheModelRefusesBeforeThePositionRaise)
{
    ASSERT_TRUE(Prepare("<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a'/>"
                        "<xs:element name='b'/></xs:sequence></xs:complexType></xs:element>",
                        Instance("<b/><a/>")));
    try
    {
        Allowed(1);
        ADD_FAILURE() << "no record";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_cvc_model_group);
        EXPECT_EQ(SchemaU8(e.node->GetLocalName()), "b");
    }
    // The handle keeps the record in the facade instead; a refused child after the position is no error.
    facade.ClearExceptions();
    const QoXMLVal_ComplexTypeDefinition handle(HoldSymbol(type));
    std::vector<QoSymbol> elements;
    EXPECT_EQ(handle.TryGetAllowedChildElements(root->BeginChildren(), ElementPosition(1), ElementPosition(9),
                                                0, &elements, nullptr),
              -1);
    EXPECT_TRUE(facade.HasError());
    EXPECT_EQ(Allowed(0), "a!");

    // Text in element-only content before the position raises as validation does.
    ASSERT_TRUE(Prepare("<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a'/>"
                        "</xs:sequence></xs:complexType></xs:element>",
                        Instance("text<a/>")));
    EXPECT_THROW(Allowed(1), QoXMLValidatorException);
}

TEST_F(AllowedChildren, QueriesLeaveTheAutomatonCountersAsTheyWere)
{
    ASSERT_TRUE(Prepare("<xs:element name='r'><xs:complexType><xs:sequence>"
                        "<xs:element name='b' minOccurs='2' maxOccurs='3'/></xs:sequence></xs:complexType>"
                        "</xs:element>",
                        Instance("<b/><b/>")));
    std::vector<QoDFACounter> before = *type->CompileContentAutomaton()->GetCounters();
    EXPECT_EQ(Allowed(2), "b");
    const std::vector<QoDFACounter>& after = *type->CompileContentAutomaton()->GetCounters();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].count, after[i].count);
}

TEST_F(AllowedChildren, AcceptableContentTakesPrefixesAndDeclaredAttributes)
{
    const std::string type = "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a'/>"
                             "<xs:element name='b'/></xs:sequence><xs:attribute name='req' use='required'/>"
                             "<xs:attribute name='opt'/><xs:anyAttribute namespace='##other'/>"
                             "</xs:complexType></xs:element>";
    struct Case
    {
        const char* children;
        const char* attributes;
        bool accepted;
        bool acceptedWithRequired;
    } const cases[] = {
        {"<a/>", " req='1'", true, true},
        {"<a/> <b/>", " req='1' opt='2' xsi:type='x'", true, true},
        {"<a/>", "", true, false},
        {"<b/>", " req='1'", false, false},
        {"<a/><b/><b/>", " req='1'", false, false},
        {"x<a/>", " req='1'", false, false},
        {"<a/><xi:include href='x'/>", " req='1'", true, true},
        // Only the wildcard would take it: not acceptable.
        {"<a/>", " req='1' xmlns:o='urn:o' o:w='1'", false, false},
        {"<a/>", " req='1' bad='1'", false, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.children) + " |" + k.attributes);
        ASSERT_TRUE(Prepare(type, Instance(k.children, k.attributes)));
        EXPECT_EQ(Acceptable(false), k.accepted);
        EXPECT_EQ(Acceptable(true), k.acceptedWithRequired);
    }

    // An all group takes each of its elements once.
    const std::string all = "<xs:element name='r'><xs:complexType><xs:all><xs:element name='a'/>"
                            "<xs:element name='b'/></xs:all></xs:complexType></xs:element>";
    ASSERT_TRUE(Prepare(all, Instance("<b/><a/>")));
    EXPECT_TRUE(Acceptable(false));
    ASSERT_TRUE(Prepare(all, Instance("<b/><b/>")));
    EXPECT_FALSE(Acceptable(false));
}

TEST_F(AllowedChildren, ChildListsThatInsertionsCanCompleteAreAcceptable)
{
    const std::string sequence = "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a'/>"
                                 "<xs:element name='b'/><xs:element name='c'/></xs:sequence></xs:complexType>"
                                 "</xs:element>";
    struct Case
    {
        const char* children;
        bool accepted;
        int32_t count;
    } const cases[] = {
        {"<a/><c/>", true, 3},                    // b inserted: a path of three
        {"<a/><b/><c/>", true, 3}, {"", true, 0}, // nothing to match: no path
        {"<c/><a/>", false, 0},    {"x<a/>", false, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.children);
        ASSERT_TRUE(Prepare(sequence, Instance(k.children)));
        int32_t count = -1;
        EXPECT_EQ(type->IsAcceptableChildList(root, count), k.accepted);
        if (k.accepted)
        {
            EXPECT_EQ(count, k.count);
        }
    }
    // An all group counts its nodes; a repeated element is refused.
    const std::string all = "<xs:element name='r'><xs:complexType><xs:all><xs:element name='a'/>"
                            "<xs:element name='b'/></xs:all></xs:complexType></xs:element>";
    ASSERT_TRUE(Prepare(all, Instance("<b/><a/>")));
    int32_t count = 0;
    EXPECT_TRUE(type->IsAcceptableChildList(root, count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(Prepare(all, Instance("<a/><a/>")));
    EXPECT_FALSE(type->IsAcceptableChildList(root, count));
}
} // namespace allowedchildren
