// Component handles: neutral answers on a null handle, forwarding otherwise, and a parent walk that
// ends on a loop.

#include <gtest/gtest.h>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaComponent.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace
{
using HandleTest = SchemaFixture;

// A handle made without a component must answer these getters with a null symbol, a null pointer,
// false or 0, and must turn the calls that do work into no-ops. Callers can then chain handle
// calls without testing for null first.
TEST_F(HandleTest, ANullHandleAnswersNeutrallyAndCallsNothing)
{
    const QoXMLVal_SchemaComponent none;
    EXPECT_EQ(none.GetImpl(), nullptr);
    EXPECT_EQ(none.GetName().GetPointer(), nullptr);
    EXPECT_EQ(none.GetTargetNamespace().GetPointer(), nullptr);
    EXPECT_EQ(none.GetParent().GetPointer(), nullptr);
    EXPECT_EQ(none.GetSchema().GetPointer(), nullptr);
    EXPECT_EQ(none.GetOwnerSchema().GetPointer(), nullptr);
    EXPECT_EQ(none.GetDefinitionItem(), nullptr);
    EXPECT_FALSE(none.IsResolved());
    EXPECT_FALSE(none.IsTopLevel());
    EXPECT_FALSE(none.HasParent());
    EXPECT_FALSE(none.IsBelow(validator->GetBuiltInSchema()));
    // The calls from here to SetContainer return nothing to compare; they pass by coming back
    // without touching a component that is not there.
    none.SetSchemaValidator(validator);
    none.ReleaseReferences(QoSymbol());
    none.ReadAttributes();
    none.ResolveReferences();
    none.PropagateMark(true);
    none.CheckRepresentationConstraints();
    none.CompleteDefinition();
    none.AddChild(validator->GetBuiltInSchema());
    none.SetContainer(validator->GetBuiltInSchema());
    const QoXMLVal_TypeDefinition noType;
    EXPECT_EQ(noType.GetBaseType().GetPointer(), nullptr);
    EXPECT_EQ(noType.GetFinal(), 0u);
    EXPECT_FALSE(noType.IsDerivedFrom(QoSymbol(u"anyType"), QoSymbol(XMLSchemaNamespace)));
    // The base here is a real type, so the refusal comes from the missing type behind the handle
    // and not from a missing argument.
    EXPECT_FALSE(noType.IsValidlyDerivedFrom(HoldSymbol(BuiltIn(u"string")), 0, false));
    // A value of another class is no component either.
    EXPECT_EQ(QoXMLVal_SchemaComponent(QoSymbol(u"text")).GetImpl(), nullptr);
}

TEST_F(HandleTest, AHandleForwardsToItsComponent)
{
    // The base xs:int has a long chain above it (long, integer, decimal, anySimpleType, anyType),
    // which lets the derivation questions below ask about near and distant ancestors.
    const QoSymbol schema = LoadSchema("<xs:simpleType name='a' final='list'><xs:restriction base='xs:int'/>"
                                       "</xs:simpleType>");
    const QoXMLVal_TypeDefinition a(HoldSymbol(Type(schema, u"a")));
    // A null handle answers false or null without failing, so the test stops here if the type was
    // not found.
    ASSERT_NE(a.GetImpl(), nullptr);
    EXPECT_TRUE(a.GetName() == QoSymbol(u"a"));
    EXPECT_TRUE(a.GetTargetNamespace() == QoSymbol(u"urn:t"));
    EXPECT_TRUE(a.IsResolved());
    EXPECT_TRUE(a.IsTopLevel());
    EXPECT_TRUE(a.HasParent());
    EXPECT_EQ(a.GetSchema().GetPointer(), schema.GetPointer());
    EXPECT_EQ(a.GetOwnerSchema().GetPointer(), schema.GetPointer());
    EXPECT_TRUE(a.IsBelow(schema));
    EXPECT_EQ(a.GetBaseType().GetPointer(), BuiltIn(u"int"));
    EXPECT_EQ(a.GetFinal(), uint32_t(DerivationList));
    // Derivation is followed through the whole chain: a, int, long, integer. xs:string lies on
    // another branch, so the same question about it is false.
    EXPECT_TRUE(a.IsDerivedFrom(QoSymbol(u"integer"), QoSymbol(XMLSchemaNamespace)));
    EXPECT_TRUE(a.IsDerivedFrom(QoSymbol(u"anyType"), QoSymbol(XMLSchemaNamespace)));
    EXPECT_FALSE(a.IsDerivedFrom(QoSymbol(u"string"), QoSymbol(XMLSchemaNamespace)));
    EXPECT_TRUE(a.IsValidlyDerivedFrom(HoldSymbol(BuiltIn(u"decimal")), 0, false));
    // IsBelow walks the parents that contain a component, not its base types: a is derived from
    // int but stands in its own schema.
    EXPECT_FALSE(a.IsBelow(HoldSymbol(BuiltIn(u"int"))));
}

TEST_F(HandleTest, IsBelowEndsOnParentChainsThatLoop)
{
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name='a'><xs:restriction base='xs:int'/></xs:simpleType>"
                   "<xs:simpleType name='b'><xs:restriction base='xs:int'/></xs:simpleType>"
                   "<xs:simpleType name='c'><xs:restriction base='xs:int'/></xs:simpleType>");
    QoXMLVal_SimpleTypeDefinitionImpl* a = Type(schema, u"a");
    QoXMLVal_SimpleTypeDefinitionImpl* b = Type(schema, u"b");
    QoXMLVal_SimpleTypeDefinitionImpl* c = Type(schema, u"c");
    // a -> b -> c -> b: the walk from a never meets a again.
    a->parent = b;
    // Together with the lines around it this gives a tail (a) that leads into a ring (b, c). A
    // walk that watches just for its starting point would circle there without end.
    b->parent = c;
    c->parent = b;
    // c is met on the second step, before the ring closes, so the loop does not hide a true
    // answer.
    EXPECT_TRUE(QoXMLVal_SchemaComponent(HoldSymbol(a)).IsBelow(HoldSymbol(c)));
    EXPECT_FALSE(QoXMLVal_SchemaComponent(HoldSymbol(a)).IsBelow(schema));
    // b -> c -> b: back at the start.
    EXPECT_FALSE(QoXMLVal_SchemaComponent(HoldSymbol(b)).IsBelow(schema));
    // The parents get back their schema, so that whatever follows a parent after this point no
    // longer meets the ring.
    for (auto* t : {a, b, c})
        t->parent = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
}
} // namespace

namespace
{
using AnnotationTest = SchemaFixture;

// Takes the first entry of the schema's annotation space and gives null when there is none or it
// is of another class. The schema must have loaded, because it is used at once.
QoXMLVal_AnnotationImpl* AnnotationOf(const QoSymbol& schema)
{
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    const QoSymbol& list = s->GetSpace(SymbolSpaceAnnotations);
    return list.GetCount() ? dynamic_cast<QoXMLVal_AnnotationImpl*>(list.VectorGetAt(0).GetPointer())
                           : nullptr;
}

// hasFacet elements count in the facet namespace only, whichever prefix names it: a sibling that takes the
// same prefix to another namespace lists nothing, and neither does an appinfo that does so for its children.
TEST_F(AnnotationTest, HasFacetKindsKeepToTheFacetNamespace)
{
    const std::string hfp = "http://www.w3.org/2001/XMLSchema-hasFacetAndProperty";
    // The kinds of the hasFacet elements in an annotation are joined into one set of bits. In the
    // first row ' pattern ' counts once trimmed and hasProperty adds nothing; in the last, g means
    // the facet namespace on its second use only, and the unknown name 'nothing' sets no bit.
    const struct
    {
        std::string appinfos;
        uint32_t kinds;
    } rows[] = {
        {"<xs:appinfo><h:hasFacet name='length'/><h:hasFacet name=' pattern '/><h:hasProperty name='length'/>"
         "</xs:appinfo>",
         FacetLength | FacetPattern},
        {"<xs:appinfo><h:hasFacet name='length'/><h:hasFacet xmlns:h='urn:other' name='pattern'/>"
         "<h:hasFacet name='enumeration'/></xs:appinfo>",
         FacetLength | FacetEnumeration},
        {"<xs:appinfo xmlns:h='urn:other'><h:hasFacet name='length'/><h:hasFacet "
         "name='pattern'/></xs:appinfo>"
         "<xs:appinfo><h:hasFacet name='whiteSpace'/></xs:appinfo>",
         FacetWhiteSpace},
        {"<xs:appinfo><g:hasFacet xmlns:g='urn:other' name='length'/><g:hasFacet xmlns:g='" + hfp +
             "' name='totalDigits'/><h:hasFacet name='nothing'/></xs:appinfo>",
         FacetTotalDigits},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.appinfos);
        // The annotation binds h to the facet namespace, so an h element is outside it just where
        // a row binds the prefix again.
        const QoSymbol schema =
            LoadSchema("<xs:annotation xmlns:h='" + hfp + "'>" + row.appinfos + "</xs:annotation>");
        QoXMLVal_AnnotationImpl* a = AnnotationOf(schema);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetHasFacetKinds(), row.kinds);
    }
}

TEST_F(AnnotationTest, DocumentationTextsAppinfosAndExampleValues)
{
    const std::string ex = "urn:x-ontoforge:schema-extensions:example-values";
    // Three near misses stand beside the wanted example values: an example element of another
    // namespace, an exampleValues of another namespace, and one that is not inside an appinfo.
    const QoSymbol schema =
        LoadSchema("<xs:annotation id='n1' xmlns:e='" + ex +
                   "' xmlns:f='urn:foreign'>"
                   "<xs:documentation xml:lang='en'>a<b>c</b></xs:documentation>"
                   "<f:documentation><![CDATA[b]]></f:documentation><xs:documentation>d</xs:documentation>"
                   "<xs:appinfo source='s'><e:exampleValues><e:example value='1'/><f:example value='no'/>"
                   "<e:example/><e:example value=' 3 '/></e:exampleValues>"
                   "<f:exampleValues><e:example value='no'/></f:exampleValues></xs:appinfo>"
                   "<e:exampleValues><e:example value='not in an appinfo'/></e:exampleValues>"
                   "</xs:annotation>");
    QoXMLVal_AnnotationImpl* a = AnnotationOf(schema);
    ASSERT_NE(a, nullptr);
    // The texts of the documentations are joined in document order, taking in nested elements and
    // CDATA: a, c, b, d.
    EXPECT_EQ(a->documentationText, u"acbd");
    EXPECT_EQ(a->documentations.size(), 3u) << "a foreign documentation counts as well";
    EXPECT_EQ(a->appinfos.size(), 1u);
    // id of the annotation, xml:lang, source; the namespace declarations are not attributes.
    EXPECT_EQ(a->attributes.size(), 3u);
    // An e:example without a value still takes a place in the list, so positions match the
    // elements.
    ASSERT_EQ(a->exampleValues.size(), 3u);
    EXPECT_TRUE(a->exampleValues[0] == QoSymbol(u"1"));
    EXPECT_EQ(a->exampleValues[1].GetPointer(), nullptr) << "an example without value gives an empty one";
    EXPECT_TRUE(a->exampleValues[2] == QoSymbol(u" 3 ")) << "as written";

    // A copy has the lists, not the values or the text.
    QoSymbol copy;
    auto* c = new QoXMLVal_AnnotationImpl(nullptr, nullptr, validator);
    copy._SetImpl(c);
    a->CopyTo(*c, a->schema);
    EXPECT_EQ(c->documentations.size(), 3u);
    EXPECT_EQ(c->attributes.size(), 3u);
    EXPECT_TRUE(c->exampleValues.empty());
    EXPECT_TRUE(c->documentationText.empty());
}
} // namespace
