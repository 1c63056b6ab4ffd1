/*
 * Checks how element declarations inside model groups are built and refused, how namespaces are
 * read from the document tree, and how children are matched against an all group. Most tests hand
 * a schema body to LoadSchema and then either inspect the components or, through ExpectOutcomes,
 * compare the kind and clause of the failure. The namespace tests load one file and edit its tree
 * between readings, so a result kept from an earlier reading would show. AllContent builds on the
 * same helpers and keeps one loaded schema for validating small documents. Code that loads
 * repeatedly with the one validator resets it in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace
{
// One row of a table for ExpectOutcomes. The pointers are borrowed, so a body built as a
// std::string must outlive the table. The clause is not compared when kind is 0.
struct Outcome
{
    const char* body;
    int32_t kind; // 0: the schema loads
    const char* clause;
};

// Notes the children that content validation hands on, in order.
class RecordingValidator : public QoXMLVal_SchemaValidator_1_0
{
public:
    using QoXMLVal_SchemaValidator_1_0::QoXMLVal_SchemaValidator_1_0;
    std::vector<std::pair<std::string, std::string>> assessed; // (element, declaration)

protected:
    // The base method is not called, so a child is noted and its own content is not assessed. A
    // symbol that is no element declaration is noted with an empty name.
    void ValidateElementWithDeclaration(QoXMLData* element, const QoSymbol& declaration, int) override
    {
        const auto* d = AsElementDeclaration(declaration);
        assessed.emplace_back(SchemaU8(element->GetLocalName()), d ? SchemaU8(d->name.c_str()) : "");
    }
};
} // namespace

class ElementParticles : public SchemaFixture
{
protected:
    // The cast is unchecked: the symbol must hold a schema or nothing. An empty symbol gives null,
    // which Element and ComplexType turn into a null result.
    QoXMLVal_SchemaImpl* Schema(const QoSymbol& schema)
    {
        return static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    }
    QoXMLVal_ElementDeclarationImpl* Element(const QoSymbol& schema, const char16_t* name)
    {
        return Schema(schema) ? AsElementDeclaration(Schema(schema)->Find(SymbolSpaceElements, name))
                              : nullptr;
    }
    QoXMLVal_ComplexTypeDefinitionImpl* ComplexType(const QoSymbol& schema, const char16_t* name)
    {
        return Schema(schema) ? AsComplexType(Schema(schema)->Find(SymbolSpaceTypes, name)) : nullptr;
    }
    // The model group of a complex type's own particle.
    QoXMLVal_ModelGroupImpl* Content(QoXMLVal_ComplexTypeDefinitionImpl* type)
    {
        // A null type gives null, so the result of a failed lookup can be passed straight in and
        // the caller needs only one assertion.
        return type ? AsModelGroup(QoXMLVal_Particle(type->explicitParticle).GetTerm()) : nullptr;
    }

    void ExpectOutcomes(const std::vector<Outcome>& table)
    {
        for (const Outcome& o : table)
        {
            QoXMLValidatorException failure;
            // Both fields are cleared for each row, so a refusal that fills in nothing is seen as
            // kind 0 and fails the comparison instead of repeating the row before.
            failure.kind = 0;
            failure.clause = nullptr;
            const QoSymbol schema = LoadSchema(o.body, &failure);
            // The rows reuse names such as c and g in the same namespace, so each load has to
            // start without the components and pending records of the last. After the reset the
            // schema symbol is only asked whether it is null.
            validator->Reset();
            facade.GetPendingRecords().clear();
            if (!o.kind)
            {
                EXPECT_TRUE(schema.GetPointer())
                    << o.body << ": kind " << failure.kind << " " << SchemaU8(failure.clause);
                continue;
            }
            // A row with a kind needs three things at once: no schema, the right kind and the
            // right clause. The body is printed with each, as it is what tells the rows apart.
            EXPECT_FALSE(schema.GetPointer()) << o.body;
            EXPECT_EQ(failure.kind, o.kind) << o.body << " " << SchemaU8(failure.clause);
            EXPECT_EQ(SchemaU8(failure.clause), o.clause) << o.body;
        }
    }
};

TEST_F(ElementParticles, LocalDeclarationsStandInTheirGroups)
{
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name='code'><xs:restriction base='xs:int'/></xs:simpleType>"
                   "<xs:element name='g' type='xs:string'/>"
                   "<xs:complexType name='c'><xs:sequence>"
                   "<xs:element name='a' type='t:code' minOccurs='0' maxOccurs='3'/>"
                   "<xs:element name='b'><xs:complexType><xs:choice><xs:element name='inner'/></xs:choice>"
                   "</xs:complexType></xs:element>"
                   "<xs:element name='q' form='qualified'/>"
                   "<xs:element name='gone' minOccurs='0' maxOccurs='0'/>"
                   "<xs:element ref='t:g'/>"
                   "</xs:sequence></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    QoXMLVal_ModelGroupImpl* group = Content(ComplexType(schema, u"c"));
    ASSERT_NE(group, nullptr);
    // Four particles: the one that may occur zero times at most stands for nothing.
    ASSERT_EQ(group->GetParticles().size(), 4u);
    // The terms keep document order without the dropped declaration: 0 is a, 1 is b, 2 is q and 3
    // is the reference to g. The checks below rely on these indices.
    std::vector<const QoXMLVal_ElementDeclarationImpl*> terms;
    for (const QoSymbol& p : group->GetParticles())
        terms.push_back(AsElementDeclaration(QoXMLVal_Particle(p).GetTerm()));
    for (const auto* d : terms)
        ASSERT_NE(d, nullptr);
    EXPECT_EQ(QoXMLVal_Particle(group->GetParticles()[0]).GetMaxOccurs(), 3u);
    EXPECT_EQ(terms[0]->typeDefinition.GetPointer(),
              Schema(schema)->Find(SymbolSpaceTypes, u"code").GetPointer());
    // A local declaration is neither global nor qualified unless its form says so.
    EXPECT_FALSE(terms[0]->IsGlobal());
    // No namespace may be represented by a null symbol or by an empty text; either passes.
    EXPECT_TRUE(terms[0]->GetTargetNamespace().IsNull() || !*terms[0]->GetTargetNamespace().c_str());
    // q is written with form='qualified', so it takes the target namespace, while a, without a
    // form, has none.
    EXPECT_EQ(SchemaU8(terms[2]->GetTargetNamespace().c_str()), "urn:t");
    // The anonymous type of b has resolved its own local declaration, whose type is anyType.
    const QoXMLVal_ModelGroupImpl* inner = Content(AsComplexType(terms[1]->typeDefinition));
    ASSERT_NE(inner, nullptr);
    const auto* innerDeclaration =
        AsElementDeclaration(QoXMLVal_Particle(inner->GetParticles().at(0)).GetTerm());
    ASSERT_NE(innerDeclaration, nullptr);
    // The pointers are compared, so inner must share the built-in schema's own anyType component;
    // an equal copy would fail.
    EXPECT_EQ(innerDeclaration->typeDefinition.GetPointer(),
              Schema(validator->GetBuiltInSchema())->Find(SymbolSpaceTypes, u"anyType").GetPointer());
    // A reference uses the global declaration and counts it.
    EXPECT_EQ(terms[3], Element(schema, u"g"));
    EXPECT_EQ(Element(schema, u"g")->GetReferenceCount(), 1u);
}

// The schema's own elements are known by their namespace, whichever prefix names it and wherever
// it is declared; an edit to a declaration between two loads of the same tree counts at the second.
TEST_F(ElementParticles, GroupMembersByTheirNamespace)
{
    const std::string path = folder / "ns.xsd";
    // On the root, o names a foreign namespace, so a, h, f and z are not the schema's. The first
    // inner sequence rebinds o to the schema namespace, which brings in c. The element d rebinds
    // xs on itself and drops out, though its own tag uses that prefix. What remains in order is b,
    // c, e, g.
    std::ofstream(path, std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:o='urn:other'>"
           "<xs:complexType name='c'><xs:choice>"
           "<o:element name='a'/><xs:element name='b'/><o:element name='h'/>"
           "<xs:sequence xmlns:o='http://www.w3.org/2001/XMLSchema'><o:element name='c'/>"
           "<xs:element xmlns:xs='urn:other' name='d'/><xs:element name='e'/></xs:sequence>"
           "<xs:sequence><o:element name='f'/><xs:element name='g'/></xs:sequence><o:element name='z'/>"
           "</xs:choice></xs:complexType></xs:schema>";
    QoXMLData* document = Load(path);
    ASSERT_NE(document, nullptr);
    // The local names of the declarations in the content of c, depth first.
    auto members = [&]()
    {
        QoSymbol schema;
        // The same tree is loaded each time without being parsed again, so an edit made through
        // SetAttribute is the only thing that differs between two calls.
        validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
        std::string names;
        std::function<void(const QoXMLVal_ModelGroupImpl*)> walk = [&](const QoXMLVal_ModelGroupImpl* g)
        {
            // A null group gives an empty vector, so a term that is neither a declaration nor a
            // group ends its branch. The conditional makes a temporary vector, which the range
            // loop keeps alive until it ends.
            for (const QoSymbol& p : g ? g->GetParticles() : std::vector<QoSymbol>())
            {
                const QoSymbol term = QoXMLVal_Particle(p).GetTerm();
                if (const auto* d = AsElementDeclaration(term))
                    names += SchemaU8(d->name.c_str());
                else
                    walk(AsModelGroup(term));
            }
        };
        walk(Content(ComplexType(schema, u"c")));
        // The names were already copied into a string, so the components can go before the next
        // load declares c again.
        validator->Reset();
        return names;
    };
    EXPECT_EQ(members(), "bceg");
    QoXMLData* root = document->GetFirstChildElement();
    ASSERT_NE(root, nullptr);
    root->SetAttribute(u"xmlns:o", u"http://www.w3.org/2001/XMLSchema");
    // With o now naming the schema namespace at the root, a, h, f and z join in. c was in already
    // through its nearer declaration, and d stays out because its own xs declaration still wins.
    EXPECT_EQ(members(), "abhcefgz");
    root->SetAttribute(u"xmlns:o", u"urn:other");
    // Going back checks the other direction: members accepted by the second load must not stay
    // accepted in the third.
    EXPECT_EQ(members(), "bceg");
}

// A namespace text of the caller's, written anew at the same address and set again, is read again:
// the schema's elements, all of them named through it, are no longer the schema's.
TEST_F(ElementParticles, SchemaNamespaceTextSetAgain)
{
    const std::string path = folder / "held.xsd";
    // The root and its child both use the prefix o, so the text of this single declaration decides
    // whether the document is a schema at all.
    std::ofstream(path, std::ios::binary) << "<o:schema xmlns:o='urn:other'><o:element name='a'/></o:schema>";
    QoXMLData* document = Load(path);
    ASSERT_NE(document, nullptr);
    QoXMLData* root = document->GetFirstChildElement();
    ASSERT_NE(root, nullptr);
    QoXMLData* declaration = root->FindAttribute(u"xmlns:o");
    ASSERT_NE(declaration, nullptr);
    // Static storage keeps the text valid for as long as the tree may point to it.
    static char16_t held[] = u"http://www.w3.org/2001/XMLSchema";
    // Whether the document reads as a schema that declares a.
    auto declaresA = [&]()
    {
        QoSymbol schema;
        bool found = false;
        // A refused document and one that loads without a both count as not declaring it, so the
        // exception is an expected answer here.
        try
        {
            validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
            found = Element(schema, u"a") != nullptr;
        }
        catch (const QoXMLValidatorException&)
        {
        }
        validator->Reset();
        return found;
    };
    declaration->SetTextPointer(held);
    EXPECT_TRUE(declaresA());
    // Index 31 is the last of the 32 characters, so XMLSchema becomes XMLSchemX. The address and
    // the length stay the same, and a check of those two alone would miss the change.
    held[31] = u'X';
    // Setting the same pointer again is the step that announces the new text; the write into the
    // array goes past the tree.
    declaration->SetTextPointer(held);
    EXPECT_FALSE(declaresA());
    held[31] = u'a';
    declaration->SetTextPointer(held);
    EXPECT_TRUE(declaresA());
}

// A QName's namespace is what its prefix names where it stands, also when the declaration's text
// changes in its place between two names, and a long prefix resolves as a short one does.
TEST_F(ElementParticles, QNameNamespacesFollowTheirDeclarations)
{
    const std::string longPrefix(40, 'q');
    const std::string path = folder / "qnames.xsd";
    // The tree is one line of descent, r, c, e, f, g, h. The prefix p means urn:aaa from r down to
    // f, and urn:ggg at g and h.
    std::ofstream(path, std::ios::binary)
        << "<r xmlns:p='urn:aaa' xmlns:" << longPrefix << "='urn:long'>"
           "<c><e><f><g xmlns:p='urn:ggg'><h/></g></f></e></c></r>";
    QoXMLData* document = Load(path);
    ASSERT_NE(document, nullptr);
    QoXMLData* root = document->GetFirstChildElement();
    ASSERT_NE(root, nullptr);
    QoXMLData* c = root->GetFirstChildElement();
    ASSERT_NE(c, nullptr);
    // Each below the one before: c, e, f, then g, which declares p again, and h.
    QoXMLData* e = c->GetFirstChildElement();
    QoXMLData* f = e ? e->GetFirstChildElement() : nullptr;
    QoXMLData* g = f ? f->GetFirstChildElement() : nullptr;
    QoXMLData* h = g ? g->GetFirstChildElement() : nullptr;
    ASSERT_TRUE(e && f && g && h);
    // The namespace a name resolves to at an element, "-" when its prefix is not declared there.
    auto resolve = [](QoXMLData* at, const std::u16string& name)
    {
        // Three answers are kept apart: "-" for an undeclared prefix, an empty string for a name
        // in no namespace, and otherwise the namespace. Each name passed in must end in the local
        // name x, which is checked on every success.
        QoSymbol localName, ns;
        if (!QoXMLVal_SchemaValidator_1_0::ResolveCollapsedQName(name, at, localName, ns))
            return std::string("-");
        EXPECT_EQ(SchemaU8(localName.c_str()), "x");
        return ns.c_str() ? SchemaU8(ns.c_str()) : std::string();
    };
    const std::u16string longName = std::u16string(longPrefix.begin(), longPrefix.end()) + u":x";
    // Asking twice, then at g, then at c again catches an answer remembered for the prefix alone
    // without regard to the element.
    EXPECT_EQ(resolve(c, u"p:x"), "urn:aaa");
    EXPECT_EQ(resolve(c, u"p:x"), "urn:aaa");
    EXPECT_EQ(resolve(g, u"p:x"), "urn:ggg");
    EXPECT_EQ(resolve(c, u"p:x"), "urn:aaa");
    EXPECT_EQ(resolve(c, longName), "urn:long");
    // Without a prefix and without a default namespace the name still resolves, to no namespace;
    // this differs from the undeclared o below.
    EXPECT_EQ(resolve(c, u"x"), "");
    EXPECT_EQ(resolve(c, u"o:x"), "-");
    // Down the tree from where a prefix was last resolved, and past a nearer declaration of it.
    EXPECT_EQ(resolve(e, u"p:x"), "urn:aaa");
    EXPECT_EQ(resolve(f, u"p:x"), "urn:aaa");
    // The calls before this one gave urn:aaa for p on ancestors of h. The walk up from h meets the
    // declaration on g first, so that answer must not be carried down.
    EXPECT_EQ(resolve(h, u"p:x"), "urn:ggg");
    EXPECT_EQ(resolve(h, u"p:x"), "urn:ggg");
    // The same length of text, so that it may take the old text's room.
    root->SetAttribute(u"xmlns:p", u"urn:bbb");
    // The edit at the root has to reach c and f, which were both resolved before it, and must
    // leave g and h alone since their declaration is on g.
    EXPECT_EQ(resolve(c, u"p:x"), "urn:bbb");
    EXPECT_EQ(resolve(f, u"p:x"), "urn:bbb");
    EXPECT_EQ(resolve(h, u"p:x"), "urn:ggg");
    EXPECT_EQ(resolve(g, u"p:x"), "urn:ggg");
    // Now the nearer declaration changes, and h must follow it although its last answer was
    // urn:ggg.
    g->SetAttribute(u"xmlns:p", u"urn:hhh");
    EXPECT_EQ(resolve(h, u"p:x"), "urn:hhh");
    root->SetAttribute(u"xmlns:p", u"urn:aaa");
    EXPECT_EQ(resolve(c, u"p:x"), "urn:aaa");
    // A text of the caller's, written anew at the same address and set again, is read again.
    static char16_t held[] = u"urn:eee";
    QoXMLData* declaration = root->FindAttribute(u"xmlns:p");
    ASSERT_NE(declaration, nullptr);
    declaration->SetTextPointer(held);
    EXPECT_EQ(resolve(c, u"p:x"), "urn:eee");
    // Exactly 7 characters are overwritten, turning urn:eee into urn:fff, and the terminator after
    // them stays in place.
    std::copy_n(u"urn:fff", 7, held);
    declaration->SetTextPointer(held);
    EXPECT_EQ(resolve(c, u"p:x"), "urn:fff");
    // A declaration whose text pointer is null is expected to count as no declaration, so p
    // becomes undeclared at c.
    declaration->SetTextPointer(nullptr);
    EXPECT_EQ(resolve(c, u"p:x"), "-");
}

TEST_F(ElementParticles, LocalDeclarationRules)
{
    // In these rows clause 2.1 covers both a missing name and ref and the two written together,
    // while 2.2 covers another property beside ref. The rows with a ref declare g globally, so the
    // refusal comes from the extra attribute and not from an unresolved name.
    ExpectOutcomes({
        {"<xs:element name='h'/><xs:complexType name='c'><xs:sequence>"
         "<xs:element name='x' substitutionGroup='t:h'/></xs:sequence></xs:complexType>",
         k_Schema_e_props_correct, "3"},
        {"<xs:complexType name='c'><xs:sequence><xs:element name='x' type='xs:int' default='abc'/>"
         "</xs:sequence></xs:complexType>",
         k_Schema_cos_valid_default, "1"},
        {"<xs:complexType name='c'><xs:sequence><xs:element type='xs:int'/></xs:sequence></xs:complexType>",
         k_Schema_src_element, "2.1"},
        {"<xs:complexType name='c'><xs:sequence><xs:element name='x' default='1' fixed='1'/></xs:sequence>"
         "</xs:complexType>",
         k_Schema_src_element, "1"},
        {"<xs:complexType name='c'><xs:sequence><xs:element name='x' type='xs:int'><xs:simpleType>"
         "<xs:restriction base='xs:int'/></xs:simpleType></xs:element></xs:sequence></xs:complexType>",
         k_Schema_src_element, "3"},
        {"<xs:complexType name='c'><xs:sequence><xs:element name='x' type='t:missing'/></xs:sequence>"
         "</xs:complexType>",
         k_Schema_src_resolve, "4.2"},
        {"<xs:element name='g'/><xs:complexType name='c'><xs:sequence><xs:element ref='t:g' type='xs:int'/>"
         "</xs:sequence></xs:complexType>",
         k_Schema_src_element, "2.2"},
        // A reference carries none of a declaration's own properties, whichever is written.
        {"<xs:element name='g'/><xs:complexType name='c'><xs:sequence><xs:element ref='t:g' name='g'/>"
         "</xs:sequence></xs:complexType>",
         k_Schema_src_element, "2.1"},
        {"<xs:element name='g'/><xs:complexType name='c'><xs:sequence><xs:element ref='t:g' nillable='true'/>"
         "</xs:sequence></xs:complexType>",
         k_Schema_src_element, "2.2"},
        {"<xs:element name='g'/><xs:complexType name='c'><xs:sequence><xs:element ref='t:g' default='a'/>"
         "</xs:sequence></xs:complexType>",
         k_Schema_src_element, "2.2"},
        {"<xs:element name='g'/><xs:complexType name='c'><xs:sequence><xs:element ref='t:g' fixed='a'/>"
         "</xs:sequence></xs:complexType>",
         k_Schema_src_element, "2.2"},
        {"<xs:element name='g'/><xs:complexType name='c'><xs:sequence><xs:element ref='t:g' form='qualified'/>"
         "</xs:sequence></xs:complexType>",
         k_Schema_src_element, "2.2"},
        {"<xs:element name='g'/><xs:complexType name='c'><xs:sequence><xs:element ref='t:g' block='#all'/>"
         "</xs:sequence></xs:complexType>",
         k_Schema_src_element, "2.2"},
        // a group definition whose only child is an element has no model group
        {"<xs:group name='g'><xs:element name='a'/></xs:group>", k_Schema_mgd_props_correct, ""},
    });
}

TEST_F(ElementParticles, ElementDeclarationsConsistent)
{
    // t1 and t2 have the same definition, so a conflict between them can only come from their
    // being different types. The type named string shares its local name with xs:string and serves
    // body 3.
    const std::string named =
        "<xs:simpleType name='t1'><xs:restriction base='xs:int'/></xs:simpleType>"
        "<xs:simpleType name='t2'><xs:restriction base='xs:int'/></xs:simpleType>"
        "<xs:simpleType name='string'><xs:restriction base='xs:string'/></xs:simpleType>";
    auto type = [&](const std::string& content)
    { return named + "<xs:complexType name='c'>" + content + "</xs:complexType>"; };
    // The table below takes c_str() of these strings, so the vector must stay alive and unchanged
    // until ExpectOutcomes returns.
    const std::vector<std::string> bodies = {
        // 0: same named type twice, also through a nested group
        type("<xs:sequence><xs:element name='x' type='t:t1'/><xs:choice><xs:element name='x' type='t:t1'/>"
             "</xs:choice></xs:sequence>"),
        // 1: two anonymous types
        type(
            "<xs:sequence><xs:element name='x'><xs:simpleType><xs:restriction base='xs:int'/></xs:simpleType>"
            "</xs:element><xs:element name='x'><xs:simpleType><xs:restriction base='xs:int'/></xs:simpleType>"
            "</xs:element></xs:sequence>"),
        // 2: named types t1 and t2
        type("<xs:choice><xs:element name='x' type='t:t1'/><xs:element name='x' type='t:t2'/></xs:choice>"),
        // 3: one name in two namespaces
        type("<xs:choice><xs:element name='x' type='xs:string'/><xs:element name='x' type='t:string'/>"
             "</xs:choice>"),
        // 4: the same name in another namespace is another element
        type("<xs:choice><xs:element name='x' type='t:t1'/><xs:element name='x' form='qualified' "
             "type='t:t2'/></xs:choice>"),
        // 5: through a named group deep inside
        named + "<xs:group name='g'><xs:sequence><xs:element name='x' type='t:t2'/></xs:sequence></xs:group>"
                "<xs:complexType name='c'><xs:sequence><xs:element name='x' type='t:t1'/><xs:sequence>"
                "<xs:group ref='t:g'/></xs:sequence></xs:sequence></xs:complexType>",
        // 6: a member of a referenced head meets a local declaration of its name
        named +
            "<xs:element name='h' type='xs:int'/><xs:element name='m' type='t:t1' substitutionGroup='t:h'/>"
            "<xs:complexType name='c'><xs:sequence><xs:element ref='t:h'/><xs:element name='m' "
            "form='qualified' type='t:t2'/></xs:sequence></xs:complexType>",
        // 7: the same global declaration twice is consistent whatever its type
        named + "<xs:element name='e'><xs:simpleType><xs:restriction base='xs:int'/></xs:simpleType>"
                "</xs:element><xs:complexType name='c'><xs:sequence><xs:element ref='t:e'/>"
                "<xs:element ref='t:e'/></xs:sequence></xs:complexType>",
        // 8: in a named group outside any type
        named + "<xs:group name='g'><xs:choice><xs:element name='x' type='t:t1'/><xs:element name='x' "
                "type='t:t2'/></xs:choice></xs:group>",
    };
    // The clause tells how the two types differ: 1 when both are anonymous, 2 when their names
    // differ, 3 when only their namespaces do. In body 6 the conflict comes through substitution:
    // the reference to h also admits the global m of type t1, and the local m is qualified, so it
    // has the same expanded name with type t2.
    ExpectOutcomes({
        {bodies[0].c_str(), 0, ""},
        {bodies[1].c_str(), k_Schema_cos_element_consistent, "1"},
        {bodies[2].c_str(), k_Schema_cos_element_consistent, "2"},
        {bodies[3].c_str(), k_Schema_cos_element_consistent, "3"},
        {bodies[4].c_str(), 0, ""},
        {bodies[5].c_str(), k_Schema_cos_element_consistent, "2"},
        {bodies[6].c_str(), k_Schema_cos_element_consistent, "2"},
        {bodies[7].c_str(), 0, ""},
        {bodies[8].c_str(), k_Schema_cos_element_consistent, "2"},
    });
    // Raised inside a type, the error is reported at the complexType element.
    QoXMLValidatorException failure;
    // ExpectOutcomes compares only kind and clause, so body 2 is loaded once more to look at the
    // node. The assertion on it guards the dereference that follows.
    EXPECT_FALSE(LoadSchema(bodies[2], &failure).GetPointer());
    ASSERT_NE(failure.node, nullptr);
    EXPECT_EQ(SchemaU8(failure.node->GetLocalName()), "complexType");
}

TEST_F(ElementParticles, AllGroupsLimitedAndUnambiguous)
{
    // An all group must be the whole content of its type and occur at most once. Reaching it
    // through a group reference or an extension that adds nothing is accepted; any sequence or
    // choice around it gives cos_all_limited, even when the all group is empty. In the last row
    // both declarations have the expanded name h in urn:t, yet they don't clash, because the
    // abstract one contributes only m.
    ExpectOutcomes({
        {"<xs:complexType name='c'><xs:all><xs:element name='a'/><xs:element name='b' minOccurs='0'/>"
         "</xs:all></xs:complexType>",
         0, ""},
        {"<xs:complexType name='c'><xs:all minOccurs='0'><xs:element name='a'/></xs:all></xs:complexType>", 0,
         ""},
        {"<xs:complexType name='c'><xs:all maxOccurs='2'><xs:element name='a'/></xs:all></xs:complexType>",
         k_Schema_cos_all_limited, "1"},
        {"<xs:complexType name='c'><xs:sequence><xs:all><xs:element name='a'/></xs:all></xs:sequence>"
         "</xs:complexType>",
         k_Schema_cos_all_limited, "1"},
        {"<xs:complexType name='c'><xs:choice><xs:sequence><xs:all/></xs:sequence></xs:choice>"
         "</xs:complexType>",
         k_Schema_cos_all_limited, "1"},
        {"<xs:group name='g'><xs:all><xs:element name='a'/></xs:all></xs:group>"
         "<xs:complexType name='c'><xs:group ref='t:g'/></xs:complexType>",
         0, ""},
        {"<xs:group name='g'><xs:all><xs:element name='a'/></xs:all></xs:group>"
         "<xs:complexType name='c'><xs:sequence><xs:group ref='t:g'/></xs:sequence></xs:complexType>",
         k_Schema_cos_all_limited, "1"},
        {"<xs:complexType name='b'><xs:all><xs:element name='a'/></xs:all></xs:complexType>"
         "<xs:complexType name='c'><xs:complexContent><xs:extension base='t:b'/></xs:complexContent>"
         "</xs:complexType>",
         0, ""},
        {"<xs:element name='e'><xs:complexType><xs:sequence><xs:all/></xs:sequence></xs:complexType>"
         "</xs:element>",
         k_Schema_cos_all_limited, "1"},
        // two particles for one name
        {"<xs:complexType name='c'><xs:all><xs:element name='a'/><xs:element name='a'/></xs:all>"
         "</xs:complexType>",
         k_Schema_cos_nonambig, ""},
        // two heads whose substitution groups share a member
        {"<xs:element name='h1'/><xs:element name='h2' substitutionGroup='t:h1'/>"
         "<xs:element name='m' substitutionGroup='t:h2'/>"
         "<xs:complexType name='c'><xs:all><xs:element ref='t:h1'/><xs:element ref='t:h2'/></xs:all>"
         "</xs:complexType>",
         k_Schema_cos_nonambig, ""},
        // an abstract head stands only for its members
        {"<xs:element name='h' abstract='true'/><xs:element name='m' substitutionGroup='t:h'/>"
         "<xs:complexType name='c'><xs:all><xs:element ref='t:h'/><xs:element name='h' "
         "form='qualified'/></xs:all></xs:complexType>",
         0, ""},
    });
}

// The content of c has a and h required and b optional, with m able to stand for h. The validator
// is not reset after the load, so the group stays usable for the whole test.
class AllContent : public ElementParticles
{
protected:
    // Fatal assertions can't be used in a constructor, so a failed load only leaves group null,
    // and each test has to assert on it before use.
    AllContent()
    {
        schema =
            LoadSchema("<xs:element name='h'/><xs:element name='m' substitutionGroup='t:h'/>"
                       "<xs:complexType name='c'><xs:all><xs:element name='a' form='qualified'/>"
                       "<xs:element name='b' form='qualified' minOccurs='0'/><xs:element ref='t:h'/></xs:all>"
                       "</xs:complexType>");
        // The cast gives null when the content is missing or is not an all group.
        group = dynamic_cast<QoXMLVal_allImpl*>(Content(ComplexType(schema, u"c")));
    }

    // The kind and clause that validating the document element's children raises; (0, "") when none.
    std::pair<int32_t, std::string> Validate(const std::string& children, bool mixed, bool emptyAllowed,
                                             ChildSummary* summary = nullptr,
                                             QoXMLVal_SchemaValidator* context = nullptr)
    {
        // The counter gives each call its own file, so documents loaded earlier in a test are not
        // overwritten. The root declares only the prefix t, which leaves an unprefixed child in no
        // namespace.
        const std::string name = "i" + std::to_string(++counter) + ".xml";
        std::ofstream(folder / name, std::ios::binary) << "<r xmlns:t='urn:t'>" << children << "</r>";
        QoXMLData* document = Load(folder / name);
        QoXMLData* root = document ? document->GetFirstChildElement() : nullptr;
        // No row expects kind -1, so children that don't parse fail the comparison and can't pass
        // for valid content.
        if (!root)
            return {-1, "unreadable"};
        ChildSummary own;
        try
        {
            // The check is called directly on the root's children, without looking up a
            // declaration for the root. The outcome comes as an exception, which is turned into a
            // pair so that it can stand in a table.
            QoXMLVal_ModelGroupImpl::ValidateAllContent(HoldSymbol(group), root, context, mixed, emptyAllowed,
                                                        summary ? *summary : own);
        }
        catch (const QoXMLValidatorException& e)
        {
            return {e.kind, SchemaU8(e.clause)};
        }
        return {0, ""};
    }

    // This symbol holds the schema that group points into and has to live as long as that plain
    // pointer is used.
    QoSymbol schema;
    QoXMLVal_allImpl* group = nullptr;
};

TEST_F(AllContent, ElementTableByExpandedName)
{
    // The table has four entries for three particles, because the member m gets one of its own
    // beside its head h.
    ASSERT_NE(group, nullptr);
    // Completed with its type: a, b, the head and its member.
    EXPECT_EQ(group->GetElementTableSize(), 4u);
    QoSymbol declaration, particle;
    // The two results differ for a substitute: the declaration is that of m itself, while the
    // particle is the one written for h. This is how h and m can be seen as filling the same
    // place.
    EXPECT_TRUE(group->FindElement(u"urn:t", u"m", declaration, particle));
    EXPECT_EQ(AsElementDeclaration(declaration), Element(schema, u"m"));
    EXPECT_EQ(AsElementDeclaration(QoXMLVal_Particle(particle).GetTerm()), Element(schema, u"h"));
    // a is qualified, so its name without a namespace must not be found.
    EXPECT_FALSE(group->FindElement(nullptr, u"a", declaration, particle));
}

TEST_F(AllContent, ChildrenInAnyOrderEachOnce)
{
    ASSERT_NE(group, nullptr);
    // White space, comments and processing instructions between the children change nothing, while
    // other text and CDATA are refused unless the content is mixed. An absent required child is
    // 3.missing, a second child for a filled particle is 3.duplicate, and a name outside the table
    // is 3.unexpected. So <t:b/><t:h/> fails for lack of a, but <t:a/><t:h/> passes without b.
    const struct
    {
        const char* children;
        bool mixed, emptyAllowed;
        int32_t kind;
        const char* clause;
    } cases[] = {
        {"<t:a/><t:h/>", false, false, 0, ""},
        {"<t:m/><t:b/><t:a/>", false, false, 0, ""},
        {" <t:h/>\n<t:a/> ", false, false, 0, ""},
        {"<t:a/>", false, false, k_Schema_cvc_model_group, "3.missing"},
        {"<t:b/><t:h/>", false, false, k_Schema_cvc_model_group, "3.missing"},
        {"<t:a/><t:h/><t:a/>", false, false, k_Schema_cvc_model_group, "3.duplicate"},
        // the head and its member fill one particle
        {"<t:a/><t:h/><t:m/>", false, false, k_Schema_cvc_model_group, "3.duplicate"},
        {"<t:a/><t:h/><t:x/>", false, false, k_Schema_cvc_model_group, "3.unexpected"},
        {"<a/><t:h/>", false, false, k_Schema_cvc_model_group, "3.unexpected"},
        {"<t:a/>text<t:h/>", false, false, k_Schema_cvc_complex_type, "2.3"},
        {"<t:a/>text<t:h/>", true, false, 0, ""},
        {"<t:a/><![CDATA[x]]><t:h/>", false, false, k_Schema_cvc_complex_type, "2.3"},
        {"<!-- c --><?pi x?><t:a/><t:h/>", false, false, 0, ""},
        {"", false, true, 0, ""},
        {"  ", false, true, 0, ""},
        {"", false, false, k_Schema_cvc_model_group, "3.missing"},
        // empty content is allowed only without element children
        {"<t:b/>", false, true, k_Schema_cvc_model_group, "3.missing"},
    };
    // Expectations that don't stop the test let one run show every failing row, each with its
    // children and flags.
    for (const auto& c : cases)
        EXPECT_EQ(Validate(c.children, c.mixed, c.emptyAllowed),
                  std::make_pair(c.kind, std::string(c.clause)))
            << c.children << " mixed " << c.mixed << " empty allowed " << c.emptyAllowed;
}

TEST_F(AllContent, MatchedChildrenGoOnWithTheirDeclarations)
{
    ASSERT_NE(group, nullptr);
    // The test takes a reference of its own, so handles made and dropped during validation can't
    // bring the count to zero. The checks that follow are non-fatal, which ensures that the
    // release at the end is reached.
    auto* recording = new RecordingValidator(&facade, QoSymbol());
    recording->AddRef();
    ChildSummary summary;
    // The leading x is character data, which needs mixed to be true here, and it sets the flag in
    // the summary without adding to the element count.
    EXPECT_EQ(Validate("x<t:m/> <t:a/>", true, false, &summary, recording), std::make_pair(0, std::string()));
    EXPECT_EQ(summary.elementCount, 2u);
    EXPECT_TRUE(summary.hasCharacterData);
    // The order is that of the document, m before a, though the group is written a first. The
    // child m arrives with its own declaration and not with that of its head h.
    EXPECT_EQ(recording->assessed,
              (std::vector<std::pair<std::string, std::string>>{{"m", "m"}, {"a", "a"}}));
    // The owner is cleared first because the release may destroy the object, after which it can't
    // be touched.
    recording->SetOwner(nullptr);
    recording->ReleaseRef();
}
