// Type metadata over small schemas and DTDs: the structural answers per type, facets, proposals and
// description rows, value and content checks with their messages, occurrence ranges (beside an
// exhaustive count of random content models), child names at a node, and the attribute lists with
// xsi:nil and xsi:type. Queries leave the validator and the nodes as they found them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorComponentMetaData.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"

namespace typemetadata
{
using TypeMeta = QoXMLValidatorTypeDefinitionImpl;

// The text goes on as a bare pointer, so its length is lost and a string with a null character
// inside is cut at that point.
std::string U8(const std::u16string& s)
{
    return SchemaU8(s.c_str());
}

std::string U8(const QoString& s)
{
    return SchemaU8(s.c_str());
}

// The separator depends on the index, not on the text so far, so empty entries still show: a, an
// empty text and b join to a, two separators and b. An empty vector gives an empty string, which
// the tables use for "no proposals".
std::string Join(const std::vector<QoString>& texts, const char* separator = " ")
{
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i ? separator : "") + U8(texts[i]);
    return out;
}

// Names come in the order of the vector, so a comparison also checks the order. Unlike Join, the
// blank depends on the output so far: an unnamed item at the front leaves no mark, one further on
// leaves a trailing or double blank.
std::string Names(const std::vector<QoXMLValidatorMetaData>& items)
{
    std::string out;
    for (const QoXMLValidatorMetaData& m : items)
        out += (out.empty() ? "" : " ") + U8(m->GetNameText());
    return out;
}

// Runs to the longer of the two vectors and writes a question mark for the side that ran out, so
// vectors of unequal length fail the comparison instead of being read past their end. One label A
// with values 1 and 2 gives A=1|?=2|. A label that exists but is empty shows as nothing before the
// equals sign.
std::string Rows(const std::vector<QoString>& labels, const std::vector<QoString>& values)
{
    std::string out;
    for (size_t i = 0; i < std::max(labels.size(), values.size()); ++i)
        out +=
            (i < labels.size() ? U8(labels[i]) : "?") + "=" + (i < values.size() ? U8(values[i]) : "?") + "|";
    return out;
}

// The pointer is borrowed from the handle. T(TypeOf(...))->Call() works because the temporary
// handle lives until the end of the full expression; to keep a TypeMeta reference for longer, hold
// the handle in a variable first, as the tests do.
TypeMeta* T(const QoXMLValidatorMetaData& m)
{
    return m.As<TypeMeta>();
}

// A written form of a node and its subtree, to see that nothing moved.
std::string Written(QoXMLData* node)
{
    // A null name and a null text are written as empty, so null and empty look the same here.
    // Attribute nodes sit in the same child list as elements and text, so a change to an
    // attribute's name, value or position shows up as well.
    std::string out = SchemaU8(node->GetName() ? node->GetName() : u"") + "[";
    if (node->GetText())
        out += SchemaU8(node->GetText());
    for (QoXMLDataChildEntry* pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
        out += Written(pos->node);
    return out + "]";
}

// Fixture for the tests over schemas. A test loads a schema, wraps a component found in it by
// TypeOf or ElementOf, and queries the wrapper; every wrapper is tied to the one facade of the
// fixture. Queries that depend on an open document need InstallInfo first. The tests over DTDs use
// the facade of their own checked document instead, so what they install there they also remove
// themselves.
class TypeMetadata : public SchemaFixture
{
protected:
    // Looks the name up among the types of the schema and wraps what it finds. A null schema or an
    // unknown name records a failure that does not stop the test, and the wrapper is then built on
    // an empty symbol, so the queries that follow answer as EmptyObjectAnswersEmpty describes.
    QoXMLValidatorMetaData TypeOf(const QoSymbol& schema, const char16_t* name)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        const QoSymbol found = s ? s->Find(SymbolSpaceTypes, name) : QoSymbol();
        EXPECT_TRUE(found.GetPointer()) << SchemaU8(name);
        // The returned handle takes over the new object; nothing else has to free it.
        return new TypeMeta(found, &facade);
    }
    // Built-in types belong to no loaded schema, so they are wrapped straight from the definition,
    // without a lookup in a test's schema.
    QoXMLValidatorMetaData BuiltInType(const char16_t* name)
    {
        return new TypeMeta(HoldSymbol(BuiltIn(name)), &facade);
    }
    // The metadata of a global element, reached as editors reach it.
    QoXMLValidatorMetaData ElementOf(const QoSymbol& schema, const char16_t* name)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        // Elements and types have separate name tables in a schema, so an element and a type may
        // share a name; the symbol space decides which one is found.
        const QoSymbol found = s ? s->Find(SymbolSpaceElements, name) : QoSymbol();
        EXPECT_TRUE(found.GetPointer()) << SchemaU8(name);
        return new QoXMLValidatorElementImpl(found, &facade);
    }
    // The entry object of the schema's document, installed on the facade as an open document's is.
    void InstallInfo(const QoSymbol& schema)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        QoSymbol entity;
        QoXMLVal_entity::Create(entity, s ? s->node : nullptr, QoSymbol(u"urn:schema"));
        QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        QoXMLVal_entity(entity).SetSchema(schema);
        QoRefHandle<QoXMLValidatorInfoInterface> info(new QoXMLValidatorInfoImpl(entity, &facade));
        facade.SetInfo(info);
    }
    // Runs after each test, also when a fatal assertion ended it early. Putting an empty handle in
    // place makes the facade let go of the info object, and with it of the entity and schema of
    // that test; where nothing was installed it changes nothing.
    void TearDown() override
    {
        QoRefHandle<QoXMLValidatorInfoInterface> none;
        facade.SetInfo(none);
    }
    // Writes the text to a file and loads it, so the nodes come from the real parser. The result
    // is the root element, not the document. A failed load records a failure and gives null, which
    // callers that go on to use the node assert against.
    QoXMLData* Instance(const std::string& text)
    {
        // A fresh number for each call keeps a second instance in the same test from overwriting
        // the file of the first.
        const std::string name = "i" + std::to_string(++counter) + ".xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Load opens it. Binary mode keeps line ends as they are written in the
        // test.
        std::ofstream(folder / name, std::ios::binary) << text;
        QoXMLData* document = Load(folder / name);
        EXPECT_NE(document, nullptr) << text;
        return document ? document->GetFirstChildElement() : nullptr;
    }
};

// ---- structure ----

const char* const structureSchema = R"(
<xs:simpleType name='i1'><xs:restriction base='xs:int'/></xs:simpleType>
<xs:simpleType name='i2'><xs:restriction base='t:i1'/></xs:simpleType>
<xs:simpleType name='i3'><xs:restriction base='t:i2'/></xs:simpleType>
<xs:simpleType name='ints'><xs:list itemType='xs:int'/></xs:simpleType>
<xs:simpleType name='one'><xs:restriction base='t:ints'><xs:length value='1'/></xs:restriction></xs:simpleType>
<xs:simpleType name='two'><xs:restriction base='t:ints'><xs:length value='2'/></xs:restriction></xs:simpleType>
<xs:simpleType name='u'><xs:union memberTypes='xs:int xs:date'/></xs:simpleType>
<xs:simpleType name='ul'><xs:union memberTypes='xs:int t:ints'/></xs:simpleType>
<xs:simpleType name='fl' final='list'><xs:restriction base='xs:string'/></xs:simpleType>
<xs:simpleType name='fr' final='restriction'><xs:restriction base='xs:string'/></xs:simpleType>
<xs:complexType name='seq' block='#all'><xs:sequence><xs:element name='a' type='xs:string'/>
  <xs:element name='b' type='xs:string' maxOccurs='unbounded'/></xs:sequence></xs:complexType>
<xs:complexType name='ch'><xs:choice maxOccurs='3'><xs:element name='a' type='xs:string'/>
  <xs:element name='b' type='xs:string'/></xs:choice></xs:complexType>
<xs:complexType name='mix' mixed='true'><xs:sequence><xs:element name='a' type='xs:string'/></xs:sequence></xs:complexType>
<xs:complexType name='sc'><xs:simpleContent><xs:extension base='xs:decimal'>
  <xs:attribute name='unit' type='xs:string'/></xs:extension></xs:simpleContent></xs:complexType>
<xs:complexType name='emp'/>
<xs:complexType name='abs' abstract='true'><xs:complexContent><xs:extension base='t:seq'/></xs:complexContent></xs:complexType>
)";

// One type with the answers expected from it. The numbers are the raw codes that the getters
// return, and the schema text above shows which declaration each belongs to.
struct StructureRow
{
    const char16_t* name;
    // In the rows 16 goes with simple types, 8 with complex types, and 4 with sc, whose content is
    // a simple type. The last one decides whether GetSimpleContentType answers at all.
    int32_t kind;
    // The code of the nearest built-in ancestor: i3 goes through i2 and i1 to xs:int and answers
    // 38, fl and fr answer the 3 of xs:string. Lists and unions have only anySimpleType above them
    // and answer 2, complex types answer 0.
    int32_t builtIn;
    // 1 is extension, 2 restriction, 4 list and 8 union. Complex types written without a base
    // count as restrictions of anyType, hence the 2 for seq, ch, mix and emp.
    int32_t derivation;
    const char* base;
    // Whether a value may have several items, not merely whether the type comes from a list: one
    // restricts ints to length 1 and answers false, two allows two items and answers true, and ul
    // is true because one of its members is a list.
    bool list;
    bool mixed;
    bool allowsText;
    int32_t model;
    // Final and block use the same bits as the derivation column. The restriction in fr gives 2;
    // block='#all' on seq gives 3, which is extension 1 plus restriction 2. The type abs extends
    // seq and still expects 0, since block is not inherited.
    int32_t final;
    int32_t block;
    bool abstract;
    // The names of the member types in declared order, or of the item type. A restriction of a
    // list, such as one or two, still answers the item type of the list it restricts.
    const char* itemOrMembers;
};

TEST_F(TypeMetadata, StructureOfSchemaTypes)
{
    const QoSymbol schema = LoadSchema(structureSchema);
    ASSERT_TRUE(schema.GetPointer());
    const StructureRow rows[] = {
        {u"i3", 16, 38, 2, "i2", false, false, true, 0, 0, 0, false, ""},
        {u"ints", 16, 2, 4, "anySimpleType", true, false, true, 0, 0, 0, false, "int"},
        {u"one", 16, 2, 2, "ints", false, false, true, 0, 0, 0, false, "int"},
        {u"two", 16, 2, 2, "ints", true, false, true, 0, 0, 0, false, "int"},
        {u"u", 16, 2, 8, "anySimpleType", false, false, true, 0, 0, 0, false, "int date"},
        {u"ul", 16, 2, 8, "anySimpleType", true, false, true, 0, 0, 0, false, "int ints"},
        {u"fl", 16, 3, 2, "string", false, false, true, 0, 0, 0, false, ""},
        {u"fr", 16, 3, 2, "string", false, false, true, 0, 2, 0, false, ""},
        {u"seq", 8, 0, 2, "anyType", false, false, false, 0x400000, 0, 3, false, ""},
        {u"ch", 8, 0, 2, "anyType", false, false, false, 0x200000, 0, 0, false, ""},
        {u"mix", 8, 0, 2, "anyType", false, true, true, 0x400000, 0, 0, false, ""},
        {u"sc", 4, 0, 1, "decimal", false, false, true, 0, 0, 0, false, ""},
        {u"emp", 8, 0, 2, "anyType", false, false, false, 0x40000, 0, 0, false, ""},
        {u"abs", 8, 0, 1, "seq", false, false, false, 0x400000, 0, 0, true, ""},
    };
    for (const StructureRow& row : rows)
    {
        SCOPED_TRACE(SchemaU8(row.name));
        // The handle stays in a variable for the whole round because t below refers into the
        // object it owns.
        const QoXMLValidatorMetaData m = TypeOf(schema, row.name);
        TypeMeta& t = *T(m);
        EXPECT_EQ(t.GetKind(), row.kind);
        EXPECT_EQ(t.GetBuiltInTypeCode(), row.builtIn);
        EXPECT_EQ(t.GetDerivationMethod(), row.derivation);
        const QoXMLValidatorMetaData base = t.GetBaseType();
        // A null base is written as a dash, which no row expects, so a lost base fails as a
        // readable mismatch instead of a null access.
        EXPECT_EQ(base.IsNull() ? std::string("-") : U8(base->GetNameText()), row.base);
        EXPECT_EQ(t.IsList(), row.list);
        EXPECT_EQ(t.IsMixed(), row.mixed);
        EXPECT_EQ(t.AllowsText(), row.allowsText);
        EXPECT_EQ(t.GetContentModel(), row.model);
        EXPECT_EQ(t.GetFinal(), row.final);
        EXPECT_EQ(t.GetBlock(), row.block);
        EXPECT_EQ(t.IsAbstract(), row.abstract);
        EXPECT_TRUE(t.IsGlobal());
        EXPECT_TRUE(t.IsUserDefined());
        EXPECT_EQ(U8(t.GetNamespaceText()), "urn:t");
        // Member types and item type are gathered in one list. No type in the table has both, so a
        // union that also answered an item type, or the reverse, would show up as an extra name.
        std::vector<QoXMLValidatorMetaData> parts;
        t.GetMemberTypes(parts);
        if (const QoXMLValidatorMetaData item = t.GetItemType(); !item.IsNull())
            parts.push_back(item);
        EXPECT_EQ(Names(parts), row.itemOrMembers);
        // The answer is null for plain simple types too: the content type is asked of complex
        // types with simple content, not of the simple type itself.
        EXPECT_EQ(t.GetSimpleContentType().IsNull(), row.kind != 4);
    }
    // The content simple type of simple content, and the types derived from others.
    EXPECT_EQ(U8(T(TypeOf(schema, u"sc"))->GetSimpleContentType()->GetNameText()), "decimal");
    // Derivation is followed over several steps, i3 to i2 to i1 to int, and over extension as well
    // as restriction. It has a direction, so seq does not derive from abs, and a null handle is
    // answered with false.
    EXPECT_TRUE(T(TypeOf(schema, u"i3"))->IsDerivedFrom(BuiltInType(u"int")));
    EXPECT_TRUE(T(TypeOf(schema, u"abs"))->IsDerivedFrom(TypeOf(schema, u"seq")));
    EXPECT_FALSE(T(TypeOf(schema, u"seq"))->IsDerivedFrom(TypeOf(schema, u"abs")));
    EXPECT_FALSE(T(TypeOf(schema, u"i3"))->IsDerivedFrom(QoXMLValidatorMetaData()));
    // The same codes as in the table: 38 for the int ancestry of i3, and 2 for a union, which has
    // anySimpleType as its base.
    EXPECT_TRUE(T(TypeOf(schema, u"i3"))->IsOfDatatype(38));
    EXPECT_TRUE(T(TypeOf(schema, u"u"))->IsOfDatatype(2));
    // Built-in types and anyType.
    EXPECT_FALSE(T(BuiltInType(u"int"))->IsUserDefined());
    EXPECT_FALSE(T(BuiltInType(u"anySimpleType"))->IsUserDefined());
    // As the root of the simple types, anySimpleType answers its own code and 0 for the
    // derivation, which none of the types in the table does.
    EXPECT_EQ(T(BuiltInType(u"anySimpleType"))->GetBuiltInTypeCode(), 2);
    EXPECT_EQ(T(BuiltInType(u"anySimpleType"))->GetDerivationMethod(), 0);
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(validator->GetBuiltInSchema().GetPointer());
    // The type anyType is complex, so it is taken from the type table of the validator's built-in
    // schema rather than through BuiltInType.
    const QoXMLValidatorMetaData anyType(new TypeMeta(s->Find(SymbolSpaceTypes, u"anyType"), &facade));
    EXPECT_EQ(T(anyType)->GetBuiltInTypeCode(), 1);
}

// IsDerivedFrom gets its argument as a handle of its own, so it must give that reference back on
// each path out. The test counts references around one call that answers true and one that answers
// false.
TEST_F(TypeMetadata, HandleTakenByIsDerivedFromIsFreed)
{
    const QoSymbol schema = LoadSchema(structureSchema);
    for (const char16_t* name : {u"i1", u"seq"})
    {
        QoXMLValidatorMetaData other = TypeOf(schema, name);
        // A second handle made from the raw pointer shares the count kept in the object itself.
        // With other and watch alive the count is therefore 2, and watch keeps the object alive so
        // that the count can still be read after the call.
        const QoRefHandle<QoXMLValidatorMetaData::Impl> watch(other.Get());
        ASSERT_EQ(watch.GetRefCount(), 2u);
        // The answer differs; the handle goes either way.
        EXPECT_EQ(T(TypeOf(schema, u"i3"))->IsDerivedFrom(std::exchange(other, QoXMLValidatorMetaData())),
                  name[0] == u'i');
        // The exchange emptied other and moved its reference into the argument. Once the call is
        // over only watch is left; a count of 2 here would mean that the call kept the reference.
        EXPECT_EQ(watch.GetRefCount(), 1u);
    }
}

// A wrapper over an empty symbol must answer each query with a neutral value instead of failing,
// because lookups that find nothing still hand out such objects.
TEST_F(TypeMetadata, EmptyObjectAnswersEmpty)
{
    const QoXMLValidatorMetaData m(new TypeMeta(QoSymbol(), &facade));
    TypeMeta& t = *T(m);
    EXPECT_EQ(t.GetKind(), 0);
    EXPECT_TRUE(t.GetName().IsNull());
    // True also for the empty object: only a type found to be built in answers false.
    EXPECT_TRUE(t.IsUserDefined());
    EXPECT_FALSE(t.IsList() || t.IsMixed() || t.AllowsText() || t.IsAbstract() || t.IsGlobal());
    std::vector<QoXMLValidatorMetaData> v;
    std::vector<QoString> labels, values;
    // The three counts are unsigned and added up, so the sum is zero only if each of them is. None
    // of the calls may add to the vector they share.
    EXPECT_EQ(t.GetMemberTypes(v) + t.GetAttributes(v, true, true, true) +
                  t.GetChildElements(v, true, true, true),
              0u);
    t.GetInfo(labels, values);
    EXPECT_TRUE(labels.empty() && values.empty());
    QoString message(u"kept");
    // Both checks answer false: without a type there is nothing that could accept a value, and a
    // null node is refused too.
    EXPECT_FALSE(t.CheckValue(QoString(u"x"), false, &message, 0));
    EXPECT_FALSE(t.CheckNodeValue(nullptr, true, nullptr));
}

// ---- facets, proposals, rows ----

const char* const facetSchema = R"(
<xs:simpleType name='en'><xs:restriction base='xs:string'>
  <xs:enumeration value='b'/><xs:enumeration value='A'/><xs:enumeration value='a'/><xs:enumeration value='c'/>
  <xs:enumeration value='b'/></xs:restriction></xs:simpleType>
<xs:simpleType name='en2'><xs:restriction base='t:en'/></xs:simpleType>
<xs:simpleType name='amp'><xs:restriction base='xs:string'><xs:enumeration value='a&amp;b'/></xs:restriction></xs:simpleType>
<xs:simpleType name='u'><xs:union memberTypes='xs:int xs:date'/></xs:simpleType>
<xs:simpleType name='r'><xs:annotation><xs:documentation>
   Small numbers. </xs:documentation></xs:annotation>
  <xs:restriction base='xs:int'><xs:minInclusive value='1'/><xs:maxExclusive value='9'/>
  <xs:pattern value='[0-9]'/></xs:restriction></xs:simpleType>
<xs:complexType name='ch'><xs:choice><xs:element name='a'/><xs:element name='b'/></xs:choice></xs:complexType>
<xs:complexType name='mixseq' mixed='true'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>
<xs:complexType name='emp'/>
<xs:complexType name='sc'><xs:simpleContent><xs:extension base='t:en'/></xs:simpleContent></xs:complexType>
)";

// Each type is asked twice, for its value proposals and for its description rows. The single
// checks after the table separate what a type declares itself from what it takes over from its
// base.
TEST_F(TypeMetadata, FacetsProposalsAndRows)
{
    const QoSymbol schema = LoadSchema(facetSchema);
    ASSERT_TRUE(schema.GetPointer());
    struct Row
    {
        const char16_t* type;
        // Proposals are sorted and without duplicates: en declares b, A, a, c and b again, and
        // proposes A a b c. Types without an enumeration, such as u and r, propose nothing.
        const char* proposals;
        const char* rows;
    };
    // The row of u has an empty label for the list of members and whiteSpace twice, once for int
    // and once for date. For r its own minInclusive 1 hides the one of int, while maxInclusive
    // 2147483647 stays beside its own maxExclusive 9 because they are different facets. The
    // pattern row lists its own pattern first and then the inherited one. For sc the rows describe
    // en, the type of its content.
    const Row rows[] = {
        // The rows show the facets in effect, the bases' and the members' too.
        {u"en", "A a b c", "Datatype=en|whiteSpace=preserve|Enumeration=A\na\nb\nc|"},
        {u"en2", "A a b c", "Datatype=en2|whiteSpace=preserve|Enumeration=A\na\nb\nc|"},
        {u"u", "",
         "Datatype=u|=(union of int, date)|minInclusive=-2147483648|maxInclusive=2147483647|fractionDigits=0|"
         "whiteSpace=collapse|whiteSpace=collapse|"},
        {u"r", "",
         "Datatype=r|minInclusive=1|maxExclusive=9|maxInclusive=2147483647|fractionDigits=0|whiteSpace="
         "collapse|"
         "Pattern=[0-9]\n[\\-+]?[0-9]+|Annotation=Small numbers.|"},
        {u"ch", "", "Model=choice|"},
        {u"mixseq", "", "Model=mixed|"},
        {u"emp", "", "Model=empty|"},
        {u"sc", "A a b c", "Datatype=en|whiteSpace=preserve|Enumeration=A\na\nb\nc|"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(SchemaU8(row.type));
        const QoXMLValidatorMetaData m = TypeOf(schema, row.type);
        std::vector<QoString> values;
        T(m)->GetValueProposals(false, values);
        EXPECT_EQ(Join(values), row.proposals);
        std::vector<QoString> labels, texts;
        T(m)->GetInfo(labels, texts);
        EXPECT_EQ(Rows(labels, texts), row.rows);
    }
    // The restriction without facets of its own has its base's enumeration.
    const QoXMLValidatorMetaData en2Handle = TypeOf(schema, u"en2");
    TypeMeta& en2 = *T(en2Handle);
    EXPECT_TRUE(en2.HasEnumeration());
    std::vector<QoXMLValidatorMetaData> facets;
    // Enumerations are the declared facets, not the proposals: all five in declared order, the
    // repeated b included, so the first is b and not A.
    EXPECT_EQ(en2.GetEnumerations(facets, false), 5u);
    EXPECT_EQ(U8(facets[0].As<QoXMLValidatorFacetImpl>()->GetValue()), "b");
    EXPECT_FALSE(en2.HasPatterns());
    // Other facets and patterns by kind, every kind with the all-kinds flag.
    const QoXMLValidatorMetaData rHandle = TypeOf(schema, u"r");
    TypeMeta& r = *T(rHandle);
    EXPECT_TRUE(r.HasOtherFacets() && r.HasPatterns() && !r.HasEnumeration());
    // Only the facets written in r itself are counted, not the maxInclusive and the pattern of int
    // that the description rows above show. The vector still held the five enumerations of en2, so
    // the names also prove that the call starts it afresh.
    EXPECT_EQ(r.GetOtherFacets(facets, false), 2u);
    EXPECT_EQ(Names(facets), "minInclusive maxExclusive");
    EXPECT_EQ(r.GetPatterns(facets, false), 1u);
    // Built-in types report no patterns though their definitions carry some.
    EXPECT_FALSE(T(BuiltInType(u"integer"))->HasPatterns());
    EXPECT_TRUE(T(BuiltInType(u"integer"))->HasOtherFacets());
    // Escaped proposals, and booleans that replace what the vector held.
    std::vector<QoString> values{QoString(u"old")};
    T(TypeOf(schema, u"amp"))->GetValueProposals(true, values);
    EXPECT_EQ(Join(values), "old a&amp;b");
    T(BuiltInType(u"boolean"))->GetValueProposals(false, values);
    EXPECT_EQ(Join(values), "true false");
}

// Closes the loop between two queries: what GetSampleValue makes up must pass CheckValue of the
// same type. The names cover an enumeration, a range with a pattern, a union and simple content.
TEST_F(TypeMetadata, SampleValueIsValidForItsType)
{
    const QoSymbol schema = LoadSchema(facetSchema);
    for (const char16_t* name : {u"en", u"r", u"u", u"sc"})
    {
        SCOPED_TRACE(SchemaU8(name));
        const QoXMLValidatorMetaData m = TypeOf(schema, name);
        QoString sample;
        T(m)->GetSampleValue(sample);
        EXPECT_NE(sample.GetLength(), 0);
        // The hardest case is r, where the sample must be a single digit and also lie from 1 up to
        // but not including 9, so only 1 to 8 pass.
        EXPECT_TRUE(T(m)->CheckValue(sample, false, nullptr, 0)) << U8(sample);
    }
}

// ---- DTD types ----

TEST_F(TypeMetadata, DTDTypesAnswerTheirDeclarations)
{
    // In a DTD there are no separate type components: an element declaration or an attribute
    // definition is wrapped as a type directly. The document declares an element with element
    // content, an empty one, a mixed one, and four attributes that differ in type and default.
    QoDTDCheckedDocument doc(
        u"<!DOCTYPE d [<!ELEMENT d (e, f)><!ELEMENT e EMPTY><!ELEMENT f (#PCDATA|e)*>"
        u"<!NOTATION n SYSTEM 'n.exe'><!ENTITY un SYSTEM 'u.bin' NDATA n><!ENTITY parsed 'text'>"
        u"<!ATTLIST d yn (yes|no) #REQUIRED c CDATA 'dflt' toks NMTOKENS #IMPLIED ents ENTITIES #IMPLIED>]>"
        u"<d yn='no'><e/><f/></d>");
    // The checks below read the declarations, so a document that did not come through its own
    // check stops the test here.
    ASSERT_EQ(doc.outcome.kind, 0);
    QoSymbol entity;
    // The same arrangement as InstallInfo, but for a DTD and on the facade of the checked
    // document: the entity gets its kind and the doctype made from the document before the info
    // object is built on it.
    QoXMLVal_entity::Create(entity, doc.document.get(), QoSymbol(u"urn:dtd"));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindDTD);
    QoXMLVal_entity(entity).SetDoctype(doc.validator.MakeDoctype(doc.document.get()));
    QoRefHandle<QoXMLValidatorInfoInterface> info(new QoXMLValidatorInfoImpl(entity, &doc.facade));
    doc.facade.SetInfo(info);

    auto type = [&](const QoSymbol& c) { return QoXMLValidatorMetaData(new TypeMeta(c, &doc.facade)); };
    const QoXMLValidatorMetaData d = type(doc.Find(u"/elementdecl", u"d"));
    const QoXMLValidatorMetaData f = type(doc.Find(u"/elementdecl", u"f"));
    // Element declarations answer the same codes as complex types of a schema, and 0x400000 is
    // again the sequence.
    EXPECT_EQ(T(d)->GetKind(), 8);
    EXPECT_EQ(T(d)->GetContentModel(), 0x400000);
    EXPECT_FALSE(T(d)->IsMixed() || T(d)->AllowsText());
    EXPECT_TRUE(T(f)->IsMixed() && T(f)->AllowsText());
    // Mixed content of a DTD has a model code of its own. A mixed schema type, such as mix above,
    // keeps the code of its sequence and is told apart by IsMixed alone.
    EXPECT_EQ(T(f)->GetContentModel(), 0x100000);
    EXPECT_EQ(U8(T(d)->GetNameText()), "d");

    // What one attribute definition answers as a simple type. The type name is the DTD's keyword,
    // or Enumeration where the values are listed, while the Datatype row shows the name of the
    // attribute itself.
    struct Row
    {
        const char16_t* attribute;
        const char* name;
        int32_t code;
        bool list;
        // Only the enumerated attribute counts as user defined, since its values are given in the
        // DTD; the keyword types are built in.
        bool userDefined;
        const char* rows;
        const char* proposals;
    };
    // The last row of the description follows the default declaration: REQUIRED and IMPLIED are
    // shown as the occurrence, and a default value replaces it, as c shows with dflt. Enumerated
    // values come sorted, so yes|no is listed as no, yes.
    const Row rows[] = {
        {u"yn", "Enumeration", 48, false, true, "Datatype=yn|Enumeration=no\nyes|Occurrence=REQUIRED|",
         "no yes"},
        {u"c", "CDATA", 47, false, false, "Datatype=c|Type=CDATA|Default=dflt|", ""},
        {u"toks", "NMTOKENS", 26, true, false, "Datatype=toks|Type=NMTOKENS|Occurrence=IMPLIED|", ""},
        // Only unparsed entities may be named: the parsed one is not proposed.
        {u"ents", "ENTITIES", 33, true, false, "Datatype=ents|Type=ENTITIES|Occurrence=IMPLIED|", "un"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(SchemaU8(row.attribute));
        const QoXMLValidatorMetaData a = type(doc.FindAttribute(u"d", row.attribute));
        ASSERT_FALSE(a.IsNull());
        EXPECT_EQ(T(a)->GetKind(), 16);
        EXPECT_EQ(U8(T(a)->GetNameText()), row.name);
        EXPECT_EQ(T(a)->GetBuiltInTypeCode(), row.code);
        EXPECT_EQ(T(a)->IsList(), row.list);
        EXPECT_EQ(T(a)->IsUserDefined(), row.userDefined);
        std::vector<QoString> labels, values;
        T(a)->GetInfo(labels, values);
        EXPECT_EQ(Rows(labels, values), row.rows);
        // Cleared because GetInfo filled the vector just before, and proposals may be appended to
        // what it holds.
        values.clear();
        T(a)->GetValueProposals(false, values);
        EXPECT_EQ(Join(values), row.proposals);
    }
    // Element content takes white space only; the attribute check follows the definition.
    QoString message;
    EXPECT_TRUE(T(d)->CheckValue(QoString(u"  \n"), false, &message, 0));
    EXPECT_FALSE(T(d)->CheckValue(QoString(u"x"), false, &message, 0));
    EXPECT_EQ(U8(message), "Element content model does not allow text, only whitespace characters.");
    EXPECT_TRUE(T(f)->CheckValue(QoString(u"any text"), false, nullptr, 0));
    // The enumerated values decide here: yes is one of the two declared, maybe is not.
    const QoXMLValidatorMetaData yn = type(doc.FindAttribute(u"d", u"yn"));
    EXPECT_TRUE(T(yn)->CheckValue(QoString(u"yes"), false, nullptr, 0));
    EXPECT_FALSE(T(yn)->CheckValue(QoString(u"maybe"), false, nullptr, 0));
    // Attributes and children of the element type.
    std::vector<QoString> names;
    std::vector<uint8_t> required;
    // No node is given, so names are as declared. Outputs that are not wanted may be null. The
    // required flags run parallel to the names, so the single 1 belongs to yn, the only attribute
    // declared as required.
    T(d)->GetAttributeNames(nullptr, &names, &required, nullptr);
    EXPECT_EQ(Join(names), "yn c toks ents");
    EXPECT_EQ(std::vector<uint8_t>(required), (std::vector<uint8_t>{1, 0, 0, 0}));
    std::vector<QoXMLValidatorMetaData> children;
    // The comma runs the call first and then hands the filled vector to Names. The children come
    // in the order of the content model.
    EXPECT_EQ(Names((T(d)->GetChildElements(children, true, false, false), children)), "e f");
    TypeMeta::OccurrenceMap ranges;
    // The declaration (#PCDATA|e)* names one element that may be left out or repeated without
    // limit; the text part has no entry in the map.
    T(f)->GetOccurrenceRanges(ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges.begin()->second, std::make_pair(0u, TypeMeta::Unbounded));
    T(d)->GetOccurrenceRanges(ranges);
    // Keys are pairs of name and namespace, and the namespace is empty for a DTD. An absent key
    // would be inserted by the index operator as 0 and 0, which still fails against 1 and 1.
    EXPECT_EQ((ranges[{u"e", u""}]), std::make_pair(1u, 1u));
    // TearDown clears the facade of the fixture only, so the info object is taken off the
    // document's own facade here, before the locals go.
    QoRefHandle<QoXMLValidatorInfoInterface> none;
    doc.facade.SetInfo(none);
}

// In a grammar whose DTD names are qualified names, an element and its type answer the local part and
// the namespace its prefix is bound to.
TEST_F(TypeMetadata, NamespaceAwareDTDNames)
{
    // Element names with a prefix are plain names to a DTD; the fixed xmlns:z attribute and the
    // declaration on the root give the prefix its namespace.
    QoDTDCheckedDocument doc(
        u"<!DOCTYPE z:d [<!ELEMENT z:d (z:e)><!ELEMENT z:e EMPTY>"
        u"<!ATTLIST z:d xmlns:z CDATA #FIXED 'urn:z'>]><z:d xmlns:z='urn:z'><z:e/></z:d>");
    ASSERT_EQ(doc.outcome.kind, 0);
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, doc.document.get(), QoSymbol(u"urn:dtd"));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindDTD);
    QoXMLVal_entity(entity).SetDoctype(doc.validator.MakeDoctype(doc.document.get()));
    // The prefixes are the document's, as a run records them.
    QoXMLDataNodeVector declarations;
    QoXMLData* root = doc.document->GetFirstChildElement();
    // Attributes are found by walking the child list of the root. Only the namespace declarations
    // among them are collected, here the single xmlns:z, and handed to the entity as its prefix
    // bindings.
    for (QoXMLDataChildPos pos = root->BeginChildren(); pos && !root->IsEnd(pos); pos = pos->next)
        if (pos->node->IsAttribute() && QoXMLData::IsNamespaceDeclarationName(pos->node->GetName()))
            declarations.push_back(pos->node);
    QoXMLVal_entity(entity).SetNamespaceNodes(declarations);
    // The handle owns the object; the plain pointer is kept beside it because SetNamespaceAware is
    // called on the concrete class later.
    auto* info = new QoXMLValidatorInfoImpl(entity, &doc.facade);
    QoRefHandle<QoXMLValidatorInfoInterface> handle(info);
    doc.facade.SetInfo(handle);
    const QoSymbol e = doc.Find(u"/elementdecl", u"z:e");
    // Both objects are made before the switch and used on both sides of it, so their answers have
    // to follow the current setting instead of being fixed when they were made.
    QoXMLValidatorElementImpl element(e, &doc.facade);
    TypeMeta type(e, &doc.facade);
    // Without the setting the name is the qualified one from the DTD and there is no namespace.
    EXPECT_EQ(U8(element.GetNameText()), "z:e");
    EXPECT_EQ(U8(element.GetNamespaceText()), "");
    // From here on the name is split at the prefix: z:e answers e, and the namespace is what the
    // root binds z to. The element and its type must agree.
    info->SetNamespaceAware(true);
    EXPECT_EQ(U8(element.GetNameText()), "e");
    EXPECT_EQ(U8(element.GetNamespaceText()), "urn:z");
    EXPECT_EQ(U8(type.GetNameText()), "e");
    EXPECT_EQ(U8(type.GetNamespaceText()), "urn:z");
    QoRefHandle<QoXMLValidatorInfoInterface> none;
    doc.facade.SetInfo(none);
}

// ---- value and content checks ----

TEST_F(TypeMetadata, ValueChecksWithTheirMessages)
{
    const QoSymbol schema = LoadSchema(structureSchema);
    struct Row
    {
        const char16_t* type; // null: xs:int
        const char16_t* value;
        bool valid;
        const char* message;
    };
    // The blanks around 12 are collapsed before the check, as xs:int asks for. The three items fit
    // ints but break the length 2 of two. The type seq takes no text at all and has a different
    // message, mix takes any text, and sc is checked by its decimal content while the message
    // names sc itself.
    const Row rows[] = {
        {nullptr, u"12", true, ""},
        {nullptr, u" 12 ", true, ""},
        {nullptr, u"1.5", false, "Value 1.5 is not allowed with respect to simpleType int."},
        {u"ints", u"1 2 3", true, ""},
        {u"two", u"1 2 3", false, "Value 1 2 3 is not allowed with respect to simpleType two."},
        {u"seq", u"text", false, "Content type is not simpleContent."},
        {u"mix", u"any text at all", true, ""},
        {u"sc", u"2.5", true, ""},
        {u"sc", u"x", false, "Value x is not allowed with respect to simpleType sc."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(SchemaU8(row.value));
        const QoXMLValidatorMetaData m = row.type ? TypeOf(schema, row.type) : BuiltInType(u"int");
        QoString message;
        // The number of pending records is taken before the call and compared after it: CheckValue
        // is a question, so its errors go into the message and not into the results of a
        // validation run.
        const size_t pending = facade.GetPendingRecords().size();
        EXPECT_EQ(T(m)->CheckValue(QoString(row.value), false, &message, 0), row.valid);
        EXPECT_EQ(U8(message), row.message);
        EXPECT_EQ(facade.GetPendingRecords().size(), pending);
        EXPECT_EQ(T(m)->CheckValue(QoString(row.value), false, nullptr, 0), row.valid);
    }
}

// Checks run on real nodes and borrow the validator, so the test compares the tree, the
// validator's mode and its namespace context before and after. Only the single-node validation is
// meant to leave something, namely its record on the node.
TEST_F(TypeMetadata, NodeChecksLeaveNoTrace)
{
    const QoSymbol schema = LoadSchema(structureSchema);
    QoXMLData* root = Instance("<r a='5' b='x'><v>5</v><w><a>1</a>tail</w><f><a>1</a><b>2</b></f></r>");
    ASSERT_NE(root, nullptr);
    // Finds an attribute or a child element by name, as both are in the one child list. Only
    // direct children are looked at, so a gives the attribute of the root and not the elements a
    // inside w and f.
    auto child = [&](const char16_t* name)
    {
        for (QoXMLDataChildEntry* pos = root->BeginChildren(); pos && !root->IsEnd(pos); pos = pos->next)
            if (std::u16string_view(pos->node->GetName()) == name)
                return pos->node;
        return static_cast<QoXMLData*>(nullptr);
    };
    QoXMLData* attributeA = child(u"a");
    QoXMLData* v = child(u"v");
    // Taken before the first check and compared at the very end, so that it covers all the checks
    // in between.
    const std::string before = Written(root);
    const QoXMLValidatorMetaData intType = BuiltInType(u"int");
    EXPECT_FALSE(T(intType)->CheckNodeValue(nullptr, true, nullptr));
    // An element whose text sits in its first text child.
    EXPECT_TRUE(T(intType)->CheckNodeValue(v, false, nullptr));
    EXPECT_FALSE(T(intType)->CheckNodeValue(child(u"b"), false, nullptr));
    EXPECT_TRUE(T(TypeOf(schema, u"seq"))->CheckNodeValue(v, true, nullptr));

    // Single-node validation: the record lands on the node, the validator's setting comes back.
    const int mode = validator->GetAssessmentMode();
    QoXMLData* context = validator->GetInstanceNamespaceContext();
    // A complex type without simple content cannot type an attribute, so the call fails and leaves
    // no record. This has to come before the successful call below, since that one puts a record
    // on the same node.
    EXPECT_FALSE(T(TypeOf(schema, u"seq"))->ValidateAttributeNode(attributeA, nullptr));
    QoSymbol record;
    EXPECT_TRUE(GetAttributePSVI(record, QoInfoset_InformationItem::FromAttributeNode(attributeA)).IsNull());
    EXPECT_TRUE(T(intType)->ValidateAttributeNode(attributeA, nullptr));
    EXPECT_FALSE(GetAttributePSVI(record, QoInfoset_InformationItem::FromAttributeNode(attributeA)).IsNull());
    QoString message;
    // The attribute b holds x, which is no int: the call fails and, as a message was asked for,
    // says why.
    EXPECT_FALSE(T(intType)->ValidateAttributeNode(child(u"b"), &message));
    EXPECT_NE(message.GetLength(), 0);
    EXPECT_TRUE(T(intType)->ValidateElementNode(v, nullptr));
    EXPECT_EQ(validator->GetAssessmentMode(), mode);
    EXPECT_EQ(validator->GetInstanceNamespaceContext(), context);

    // Content checks exchange the children for the check only.
    QoXMLData* w = child(u"w");
    QoXMLData* f = child(u"f");
    // The two nodes trade children during a check, so each is written out on its own to see that
    // both get theirs back in the same order.
    const std::string wBefore = Written(w), fBefore = Written(f);
    // The verdict is about the children of the second node: f has a and b, as seq asks for,
    // whereas w has only an a and some text. For emp the same children are refused, because it
    // allows none.
    EXPECT_TRUE(T(TypeOf(schema, u"seq"))->CheckContent(w, f, true));
    EXPECT_FALSE(T(TypeOf(schema, u"emp"))->CheckContent(w, f, false));
    EXPECT_EQ(Written(w), wBefore);
    EXPECT_EQ(Written(f), fBefore);
    // Without a first node the second is checked alone: v holds the text 5, while w contains an
    // element, which no simple type allows.
    EXPECT_TRUE(T(intType)->CheckContent(nullptr, v, true));
    EXPECT_FALSE(T(intType)->CheckContent(nullptr, w, true));
    int32_t count = -1;
    EXPECT_TRUE(T(intType)->CountMatchingChildren(v, count));
    // The root has element children, so nothing in it fits a simple type.
    EXPECT_FALSE(T(intType)->CountMatchingChildren(root, count));
    EXPECT_EQ(Written(root), before);
}

// ---- occurrence ranges ----

TEST_F(TypeMetadata, OccurrenceRangesOfTheEdgeCases)
{
    const QoSymbol schema = LoadSchema(R"(
<xs:element name='h' abstract='true'/>
<xs:element name='m1' substitutionGroup='t:h'/><xs:element name='m2' substitutionGroup='t:h'/>
<xs:complexType name='s'><xs:sequence maxOccurs='2'><xs:element name='a'/>
  <xs:element name='b' maxOccurs='unbounded'/></xs:sequence></xs:complexType>
<xs:complexType name='c'><xs:choice maxOccurs='3'><xs:element name='a'/><xs:element name='b'/></xs:choice></xs:complexType>
<xs:complexType name='w'><xs:sequence><xs:element name='a'/><xs:any namespace='##any'/></xs:sequence></xs:complexType>
<xs:complexType name='g'><xs:sequence><xs:element ref='t:h' maxOccurs='4'/></xs:sequence></xs:complexType>
<xs:complexType name='big'><xs:sequence minOccurs='3000000000' maxOccurs='3000000000'><xs:element name='a'/>
  </xs:sequence></xs:complexType>)");
    ASSERT_TRUE(schema.GetPointer());
    const std::u16string ns = u"urn:t";
    struct Row
    {
        const char16_t* type;
        const char16_t* element;
        // Elements reached by reference are global and carry the target namespace in the key;
        // local elements of this schema are unqualified and have an empty one.
        bool qualified;
        uint32_t min;
        uint32_t max;
    };
    const uint32_t U = TypeMeta::Unbounded;
    // In s the sequence runs once or twice, so a has 1 to 2 and b no upper limit. In c all three
    // turns may pick the same element or never pick it, hence 0 to 3. In w the wildcard accepts
    // further a elements, so only the lower bound stays 1. In g each of up to four places may be
    // taken by either member, so no single name is certain to occur.
    const Row rows[] = {
        {u"s", u"a", false, 1, 2},
        {u"s", u"b", false, 1, U},
        {u"c", u"a", false, 0, 3},
        {u"c", u"b", false, 0, 3},
        {u"w", u"a", false, 1, U},
        {u"g", u"m1", true, 0, 4},
        {u"g", u"m2", true, 0, 4},
        {u"g", u"h", true, 0, 4},
        // A group's counts beyond the signed range are counts, not unbounded.
        {u"big", u"a", false, 3000000000u, 3000000000u},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(SchemaU8(row.type) + " " + SchemaU8(row.element));
        TypeMeta::OccurrenceMap map;
        // The map is declared inside the loop, so an entry of an earlier row cannot stand in for
        // one that this type fails to report.
        T(TypeOf(schema, row.type))->GetOccurrenceRanges(map);
        const auto it = map.find({row.element, row.qualified ? ns : u""});
        // Stops the test before an end iterator is read in the next check.
        ASSERT_NE(it, map.end());
        EXPECT_EQ(it->second, std::make_pair(row.min, row.max));
    }
    // The abstract head is left out of the children, its members are in.
    std::vector<QoXMLValidatorMetaData> children;
    T(TypeOf(schema, u"g"))->GetChildElements(children, true, false, false);
    EXPECT_EQ(Names(children), "m1 m2");
}

// The groups, wildcards and facets a type hands out are the objects editors walk content models with.
TEST_F(TypeMetadata, PartsAreTheFullMetadataObjects)
{
    const QoSymbol schema = LoadSchema(R"(
<xs:complexType name='s'><xs:sequence minOccurs='0' maxOccurs='2'><xs:element name='a'/>
  <xs:choice><xs:element name='b'/><xs:element name='c' maxOccurs='3'/></xs:choice>
  <xs:any namespace='##other' processContents='lax'/></xs:sequence>
  <xs:anyAttribute namespace='urn:x urn:y' processContents='skip'/></xs:complexType>
<xs:complexType name='e'><xs:complexContent><xs:extension base='t:s'>
  <xs:anyAttribute namespace='##any'/></xs:extension></xs:complexContent></xs:complexType>
<xs:complexType name='local'><xs:sequence><xs:element name='a'/><xs:any namespace='##local'/>
  </xs:sequence></xs:complexType>
<xs:simpleType name='m'><xs:restriction base='xs:string'><xs:maxLength value='9' fixed='true'/>
  </xs:restriction></xs:simpleType>)");
    ASSERT_TRUE(schema.GetPointer());
    // The group handle is kept in a variable because g points into the object it owns.
    const QoXMLValidatorMetaData group = T(TypeOf(schema, u"s"))->GetContentModelGroup();
    auto* g = group.As<QoXMLValidatorModelGroupImpl>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetCompositor(), ContentModelSequence);
    EXPECT_EQ(g->GetMinOccurs(), 0);
    EXPECT_EQ(g->GetMaxOccurs(), 2);
    std::vector<QoXMLValidatorMetaData> children;
    // The count returned covers the direct parts only: the element a, the nested choice as a group
    // of its own, and the wildcard. The elements b and c are reached through the choice.
    ASSERT_EQ(g->GetChildren(&children), 3u);
    EXPECT_EQ(children[0]->GetKind(), MetaElement);
    EXPECT_EQ(children[1].As<QoXMLValidatorModelGroupImpl>()->GetCompositor(), ContentModelChoice);
    auto* any = children[2].As<QoXMLValidatorWildcardImpl>();
    ASSERT_NE(any, nullptr);
    // Of the process codes 2 stands for lax, 1 for skip and 3 for strict, as the wildcards in this
    // test show. The namespace constraint is 2 for ##other and 3 for a list of namespaces.
    EXPECT_EQ(any->GetProcessContents(), 2);
    EXPECT_EQ(any->GetNamespaceConstraint(), 2);
    // Occurrences through the sequence (0..2): the choice makes b and c optional.
    TypeMeta::OccurrenceMap map;
    T(TypeOf(schema, u"s"))->GetOccurrenceRanges(map);
    const uint32_t U = TypeMeta::Unbounded;
    EXPECT_EQ((map[{u"a", u""}]), std::make_pair(0u, 2u));
    EXPECT_EQ((map[{u"b", u""}]), std::make_pair(0u, 2u));
    // The bounds multiply on the way down: up to 2 turns of the sequence, each able to choose c,
    // which allows 3, makes 6. The minimum is 0, since the sequence itself may be left out.
    EXPECT_EQ((map[{u"c", u""}]), std::make_pair(0u, 6u));
    // ##other takes no unqualified element, ##local does.
    T(TypeOf(schema, u"local"))->GetOccurrenceRanges(map);
    EXPECT_EQ((map[{u"a", u""}]), std::make_pair(1u, U));

    // Attribute wildcards are bare wildcards: they still answer for themselves, and count once.
    std::vector<QoXMLValidatorMetaData> wildcards;
    ASSERT_EQ(T(TypeOf(schema, u"s"))->GetAttributeWildcards(wildcards, false), 1u);
    auto* w = wildcards[0].As<QoXMLValidatorWildcardImpl>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetProcessContents(), 1);
    EXPECT_EQ(w->GetNamespaceConstraint(), 3);
    std::vector<QoString> namespaces;
    EXPECT_EQ(w->GetNamespaces(&namespaces), 2u);
    // Sorted first, so the comparison does not depend on the order in which the namespaces are
    // handed out.
    std::sort(namespaces.begin(), namespaces.end(),
              [](const QoString& x, const QoString& y) { return x.View() < y.View(); });
    EXPECT_EQ(Join(namespaces), "urn:x urn:y");
    EXPECT_TRUE(w->AllowsNamespace(QoSymbol(u"urn:y")));
    EXPECT_FALSE(w->AllowsNamespace(QoSymbol(u"urn:z")));
    EXPECT_EQ(w->GetMinOccurs(), 1);
    EXPECT_EQ(w->GetMaxOccurs(), 1);
    wildcards.clear();
    T(TypeOf(schema, u"e"))->GetAttributeWildcards(wildcards, false);
    // The type e extends s, and both have an attribute wildcard. One combined wildcard comes back,
    // with the processing of the derived type: its declaration names none, and strict is the
    // default in XML Schema.
    ASSERT_EQ(wildcards.size(), 1u);
    EXPECT_EQ(wildcards[0].As<QoXMLValidatorWildcardImpl>()->GetProcessContents(), 3);

    std::vector<QoXMLValidatorMetaData> facets;
    // The whiteSpace facet that m takes over from xs:string is not counted, only the maxLength it
    // declares.
    ASSERT_EQ(T(TypeOf(schema, u"m"))->GetOtherFacets(facets, false), 1u);
    auto* f = facets[0].As<QoXMLValidatorFacetImpl>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFacetKind(), FacetKindMaxLength);
    EXPECT_TRUE(f->IsFixedFacet());
    EXPECT_EQ(U8(f->GetValue()), "9");
}

TEST_F(TypeMetadata, DTDPartsAreTheFullMetadataObjects)
{
    QoDTDCheckedDocument doc(
        u"<!DOCTYPE d [<!ELEMENT d (a?, (b+ | nowhere)*, a)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>"
        u"<!NOTATION png SYSTEM 'p'><!NOTATION gif SYSTEM 'g'>"
        u"<!ATTLIST d shape NOTATION (png|gif) #IMPLIED pick (x|y) 'x'>]><d><a/></d>");
    auto type = [&](const QoSymbol& c) { return QoXMLValidatorMetaData(new TypeMeta(c, &doc.facade)); };
    const QoXMLValidatorMetaData d = type(doc.Find(u"/elementdecl", u"d"));
    const QoXMLValidatorMetaData group = T(d)->GetContentModelGroup();
    auto* g = group.As<QoXMLValidatorModelGroupImpl>();
    // Stops here if the group is of another class, before g is used.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetCompositor(), ContentModelSequence);
    // The undeclared name has no element to count; the declared ones keep their own occurrence.
    TypeMeta::OccurrenceMap map;
    T(d)->GetOccurrenceRanges(map);
    // Checked before the index operator is used below, as that would add an entry for a name it
    // does not find.
    EXPECT_EQ(map.size(), 2u);
    // The content is a?, then any number of b+ or nowhere, then a. The two places for a add up to
    // 0+1 at least and 1+1 at most; b sits in a choice under a star, so it may be absent or come
    // without limit.
    EXPECT_EQ((map[{u"a", u""}]), std::make_pair(1u, 2u));
    EXPECT_EQ((map[{u"b", u""}]), std::make_pair(0u, TypeMeta::Unbounded));
    // The values of a NOTATION attribute are enumeration facets as an enumerated attribute's are.
    for (const char16_t* attribute : {u"shape", u"pick"})
    {
        SCOPED_TRACE(SchemaU8(attribute));
        std::vector<QoXMLValidatorMetaData> facets;
        ASSERT_EQ(T(type(doc.FindAttribute(u"d", attribute)))->GetEnumerations(facets, false), 2u);
        for (const QoXMLValidatorMetaData& facet : facets)
        {
            auto* f = facet.As<QoXMLValidatorFacetImpl>();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->GetFacetKind(), FacetKindEnumeration);
            EXPECT_EQ(SchemaU8(std::u16string(f->GetNameText()).c_str()), "enumeration");
            EXPECT_FALSE(f->IsFixedFacet());
        }
        // The first facet is the first value declared. For shape that is png, although gif would
        // sort before it, so the facets keep the declared order where the proposals are sorted.
        EXPECT_EQ(U8(facets[0].As<QoXMLValidatorFacetImpl>()->GetValue()),
                  attribute[0] == u's' ? "png" : "x");
    }
}

// A random content model over distinct names, as schema text and as the counts it admits.
struct Model
{
    int kind = 0; // 0 element, 1 sequence, 2 choice
    // Used for elements only: the number in the name e0, e1 and so on, and also the index of that
    // element in the count vectors.
    int name = 0;
    // Occurrences of this node within its parent; the maximum may be TypeMeta::Unbounded.
    uint32_t min = 1, max = 1;
    std::vector<Model> children;
};

// Sums are cut off at this value, which keeps the sets of counts finite. Large finite counts and
// no limit then compare as equal, so 6 and unbounded both become 4, and the results of the type
// must be cut in the same way before comparing.
constexpr uint32_t kCap = 4; // counts from here on stand for "unbounded"

using Counts = std::set<std::vector<uint32_t>>;

// Gives the count vectors reachable by repeating a part between min and max times, where once
// holds those of a single turn and each turn may pick a different one. With a single vector 1, min
// 1 and max 3 the result is 1, 2 and 3. The minimum has to stay within the cap, as otherwise no
// turn would qualify; the models here use 0 or 1.
Counts Repeat(const Counts& once, uint32_t min, uint32_t max, size_t names)
{
    Counts out;
    // Holds the sums after k turns, starting with all zeros for no turn at all.
    Counts current{std::vector<uint32_t>(names, 0)};
    // Four turns are enough for an unbounded maximum: an element that occurs once per turn has
    // reached the cap by then, and more turns add nothing.
    const uint32_t top = std::min<uint32_t>(max, kCap);
    for (uint32_t k = 0; k <= top; ++k)
    {
        // Sums of fewer turns than min are needed to go on from, but they are not results
        // themselves.
        if (k >= min)
            out.insert(current.begin(), current.end());
        Counts next;
        for (const auto& a : current)
            for (const auto& b : once)
            {
                std::vector<uint32_t> sum(names);
                for (size_t i = 0; i < names; ++i)
                    sum[i] = std::min(kCap, a[i] + b[i]);
                next.insert(sum);
            }
        current.swap(next);
        // With no way to take a turn there is nothing to add up further; the zero turns were
        // already recorded if min allowed them.
        if (current.empty())
            break;
    }
    return out;
}

// Works from the leaves up. An element counts one of its own name, a sequence adds one choice from
// each child, and a choice takes the vectors of all children side by side; the occurrences of the
// node itself are applied last. A sequence of e0 once and e1 optionally admits 1,0 and 1,1.
Counts Admitted(const Model& m, size_t names)
{
    Counts once;
    if (m.kind == 0)
    {
        std::vector<uint32_t> v(names, 0);
        v[m.name] = 1;
        once.insert(v);
    }
    else if (m.kind == 1)
    {
        // The all-zero vector is the neutral start for adding. From an empty set the loops below
        // would produce nothing.
        once.insert(std::vector<uint32_t>(names, 0));
        for (const Model& c : m.children)
        {
            Counts next;
            for (const auto& a : once)
                for (const auto& b : Admitted(c, names))
                {
                    std::vector<uint32_t> sum(names);
                    for (size_t i = 0; i < names; ++i)
                        sum[i] = std::min(kCap, a[i] + b[i]);
                    next.insert(sum);
                }
            // The next child is combined with the sums so far, so after the loop each vector
            // stands for one pick from every child.
            once.swap(next);
        }
    }
    else
        for (const Model& c : m.children)
            for (const auto& v : Admitted(c, names))
                once.insert(v);
    return Repeat(once, m.min, m.max, names);
}

std::string Text(const Model& m)
{
    // Both bounds are written out even where they are 1, and the unbounded value becomes the
    // schema's keyword, since its number would be read as an ordinary count.
    const std::string range =
        " minOccurs='" + std::to_string(m.min) + "' maxOccurs='" +
        (m.max == TypeMeta::Unbounded ? std::string("unbounded") : std::to_string(m.max)) + "'";
    if (m.kind == 0)
        return "<xs:element name='e" + std::to_string(m.name) + "'" + range + "/>";
    std::string out = m.kind == 1 ? "<xs:sequence" : "<xs:choice";
    out += range + ">";
    for (const Model& c : m.children)
        out += Text(c);
    return out + (m.kind == 1 ? "</xs:sequence>" : "</xs:choice>");
}

// Compares the computed ranges with a second, independent way of counting. The type works out
// bounds, while Admitted lists the possible counts; the smallest and largest count of each name
// have to match the range.
TEST_F(TypeMetadata, OccurrenceRangesMatchAnExhaustiveCount)
{
    // A fixed seed with plain remainders gives the same models on each run and with each standard
    // library, so a failing model can be reproduced. Its schema text is shown by the trace.
    std::mt19937 random(62);
    const uint32_t maxima[] = {1, 2, 3, TypeMeta::Unbounded};
    for (int round = 0; round < 24; ++round)
    {
        // Shared by all levels of the recursion, so no two elements of a model have the same name.
        // Each range then belongs to a single place in the model.
        int names = 0;
        // Held in a std::function so that the lambda can call itself for the children.
        std::function<Model(int)> make = [&](int depth)
        {
            Model m;
            // At the third level, or once three names are taken, only elements are made, which
            // ends the recursion. Elsewhere about one node in three is an element and the rest are
            // sequences and choices.
            m.kind = depth >= 2 || names >= 3 || random() % 3 == 0 ? 0 : 1 + random() % 2;
            // The content of a complex type must be a group, so an element drawn at the top
            // becomes a sequence.
            if (depth == 0 && m.kind == 0)
                m.kind = 1;
            m.min = random() % 2;
            m.max = maxima[random() % 4];
            if (m.max < m.min)
                m.max = m.min;
            // Elements take the next free name. Groups get one to three children but stop as soon
            // as four names are in use, so the names run from e0 to e3 at most.
            if (m.kind == 0)
                m.name = names++;
            else
                for (int i = 0, n = 1 + random() % 3; i < n && names < 4; ++i)
                    m.children.push_back(make(depth + 1));
            return m;
        };
        const Model model = make(0);
        const std::string text = Text(model);
        SCOPED_TRACE(text);
        const QoSymbol schema = LoadSchema("<xs:complexType name='x'>" + text + "</xs:complexType>");
        ASSERT_TRUE(schema.GetPointer());
        TypeMeta::OccurrenceMap map;
        T(TypeOf(schema, u"x"))->GetOccurrenceRanges(map);
        const Counts admitted = Admitted(model, static_cast<size_t>(names));
        for (int i = 0; i < names; ++i)
        {
            // The start values are the opposite ends, so the first vector sets both bounds.
            uint32_t lo = kCap, hi = 0;
            for (const auto& v : admitted)
            {
                lo = std::min(lo, v[i]);
                hi = std::max(hi, v[i]);
            }
            // One character is enough for the number, as a model has four names at most.
            const std::u16string name = u"e" + std::u16string(1, char16_t(u'0' + i));
            const auto it = map.find({name, u""});
            ASSERT_NE(it, map.end()) << i;
            // The range is cut at the cap like the counts are: a sequence of up to 2 turns around
            // an element with maximum 3 reports 6, which compares as 4.
            EXPECT_EQ(std::min(it->second.first, kCap), lo) << "e" << i;
            EXPECT_EQ(std::min(it->second.second, kCap), hi) << "e" << i;
        }
    }
}

TEST_F(TypeMetadata, RepeatableChildren)
{
    const QoSymbol schema = LoadSchema(R"(
<xs:complexType name='rs'><xs:sequence maxOccurs='unbounded'><xs:element name='a'/><xs:element name='b'/>
  </xs:sequence></xs:complexType>
<xs:complexType name='ra'><xs:sequence><xs:element name='a' maxOccurs='unbounded'/><xs:element name='b'/>
  </xs:sequence></xs:complexType>
<xs:complexType name='one'><xs:sequence maxOccurs='3'><xs:element name='a'/></xs:sequence></xs:complexType>)",
                                       nullptr, "");
    QoXMLData* root = Instance("<a/>");
    struct Row
    {
        const char16_t* type;
        bool repeatable;
    };
    // The question is whether another a may stand directly beside the one given. In rs only the
    // pair of a and b repeats, so two a in a row do not fit. In ra the element itself repeats, and
    // in one the repeated sequence holds nothing but a, so its turns put them side by side.
    for (const Row& row : {Row{u"rs", false}, Row{u"ra", true}, Row{u"one", true}})
        EXPECT_EQ(T(TypeOf(schema, row.type))->IsRepeatable(root), row.repeatable) << SchemaU8(row.type);
}

// ---- names at a node and attributes ----

TEST_F(TypeMetadata, QualifiedNamesAtANode)
{
    // With the qualified form the local element a belongs to urn:t and needs a prefix, while the
    // attribute local stays unqualified and g, a global attribute, is in the namespace.
    const QoSymbol schema = LoadSchema(R"(
<xs:complexType name='k'><xs:sequence><xs:element name='a'/></xs:sequence>
  <xs:attribute name='local'/><xs:attribute ref='t:g'/></xs:complexType>
<xs:attribute name='g'/>)",
                                       nullptr, "elementFormDefault='qualified'");
    struct Row
    {
        const char* document;
        const char* elements;
        const char* attributes;
    };
    // The names depend on the bindings at the node. Where no usable prefix is bound to urn:t,
    // question marks hold its place, so the name is still listed but shows that a declaration is
    // needed.
    const Row rows[] = {
        {"<r xmlns:p='urn:t'/>", "p:a", "local p:g"},
        // The default namespace covers the element but no attribute.
        {"<r xmlns='urn:t'/>", "a", "local ???:g"},
        {"<r xmlns='urn:other'/>", "???:a", "local ???:g"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.document);
        QoXMLData* root = Instance(row.document);
        std::vector<QoString> names, documentation;
        T(TypeOf(schema, u"k"))->GetChildElementNames(root, &names, &documentation);
        EXPECT_EQ(Join(names), row.elements);
        // One entry for each name, also for elements without documentation, so both vectors can be
        // read by the same index.
        EXPECT_EQ(documentation.size(), names.size());
        // The vector still holds the element names from above; that only attributes are joined
        // below shows that the call replaces its content.
        T(TypeOf(schema, u"k"))->GetAttributeNames(root, &names, nullptr, nullptr);
        EXPECT_EQ(Join(names), row.attributes);
    }
}

TEST_F(TypeMetadata, AttributesWithXsiNilAndXsiType)
{
    // The types around B cover the cases for xsi:type: derived by extension, derived but abstract,
    // derived in two steps with a restriction at the end, and unrelated. The elements differ in
    // whether they are nillable and whether their type is simple.
    const QoSymbol schema = LoadSchema(R"(
<xs:complexType name='B'><xs:attribute name='x' use='required'/><xs:attribute name='y'/></xs:complexType>
<xs:complexType name='D1'><xs:complexContent><xs:extension base='t:B'/></xs:complexContent></xs:complexType>
<xs:complexType name='D2' abstract='true'><xs:complexContent><xs:extension base='t:B'/></xs:complexContent></xs:complexType>
<xs:complexType name='D3'><xs:complexContent><xs:restriction base='t:D1'>
  <xs:attribute name='x' use='required'/></xs:restriction></xs:complexContent></xs:complexType>
<xs:complexType name='Other'/>
<xs:element name='e' type='t:B' nillable='true'/>
<xs:element name='plain' type='t:B'/>
<xs:element name='num' type='xs:decimal' nillable='true'/>)");
    ASSERT_TRUE(schema.GetPointer());
    // Has to come before the first query, so that the facade has an open schema document to answer
    // from.
    InstallInfo(schema);
    // The root already has the attribute y and binds both prefixes. These two facts decide the
    // names and the attributes still available below.
    QoXMLData* root =
        Instance("<p:e xmlns:p='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' y='1'/>");
    ASSERT_NE(root, nullptr);
    // Goes from the element to its type. The result is a handle of its own, so it outlives the
    // element wrapper, which is gone at the end of the statement.
    auto typeOf = [&](const char16_t* element)
    { return ElementOf(schema, element).As<QoXMLValidatorElementImpl>()->GetTypeDefinition(); };

    // Expects xsi:type to be the last attribute, as it is in the lists here, and the list not to
    // be empty. The values are sorted, so their order does not matter.
    auto xsiTypeValues = [&](const std::vector<QoXMLValidatorMetaData>& attributes)
    {
        uint8_t fixed = 0;
        std::vector<QoString> values;
        attributes.back().As<QoXMLValidatorAttributeImpl>()->GetValueCandidates(&fixed, values);
        std::sort(values.begin(), values.end(),
                  [](const QoString& a, const QoString& b) { return U8(a) < U8(b); });
        return Join(values);
    };
    std::vector<QoXMLValidatorMetaData> attributes;
    // The result holds what the type allows and not what is free: y is listed although the root
    // has it. The nil attribute comes in because e is nillable.
    T(typeOf(u"e"))->CollectAttributes(root, attributes, true, true, false);
    EXPECT_EQ(Names(attributes), "x y nil type");
    EXPECT_EQ(U8(attributes[2]->GetNamespaceText()), "http://www.w3.org/2001/XMLSchema-instance");
    // The named types derived from B that are not abstract, with the node's prefix.
    EXPECT_EQ(xsiTypeValues(attributes), "p:B p:D1 p:D3");
    attributes.clear();
    // The element plain is not nillable, so there is no nil. The next call differs in the last
    // argument only, which shows that this argument adds the type attribute.
    T(typeOf(u"plain"))->GetAttributes(attributes, true, false, true);
    EXPECT_EQ(Names(attributes), "x y type");
    attributes.clear();
    T(typeOf(u"plain"))->GetAttributes(attributes, true, false, false);
    EXPECT_EQ(Names(attributes), "x y");

    // Without a node a built-in type is named with the schema namespace's prefix, never xsi.
    attributes.clear();
    // A simple type has no attributes of its own, so only the two from the instance namespace
    // remain.
    T(typeOf(u"num"))->GetAttributes(attributes, true, false, true);
    EXPECT_EQ(Names(attributes), "nil type");
    const std::string values = xsiTypeValues(attributes);
    EXPECT_NE(values.find("xs:integer"), std::string::npos) << values;
    EXPECT_NE(values.find("xs:decimal"), std::string::npos) << values;
    EXPECT_EQ(values.find("xsi:"), std::string::npos) << values;
    EXPECT_EQ(values.find("xs:string"), std::string::npos) << values;

    // What the element still may take, its own attribute node excepted when asked.
    std::vector<QoString> names;
    std::vector<uint8_t> required;
    // The root has y, so it drops out; x is still to be set and is the only required one. The
    // names carry the prefix that the root binds to the instance namespace.
    T(typeOf(u"e"))->GetAvailableAttributeNames(root, nullptr, &names, &required, nullptr);
    EXPECT_EQ(Join(names), "x xsi:nil xsi:type");
    EXPECT_EQ(required, (std::vector<uint8_t>{1, 0, 0}));
    QoXMLData* y = nullptr;
    for (QoXMLDataChildEntry* pos = root->BeginChildren(); pos && !root->IsEnd(pos); pos = pos->next)
        if (std::u16string_view(pos->node->GetName()) == u"y")
            y = pos->node;
    ASSERT_NE(y, nullptr);
    // With y as the exception it counts as free again. This is what an editor needs when it
    // renames that very attribute.
    T(typeOf(u"e"))->GetAvailableAttributeNames(root, y, &names, nullptr, nullptr);
    EXPECT_EQ(Join(names), "x y xsi:nil xsi:type");
    EXPECT_TRUE(T(typeOf(u"e"))->HasAvailableAttributes(root, nullptr));
    // A declaration by name: kind 64 looks at the attribute node's element.
    const QoXMLValidatorMetaData found =
        T(typeOf(u"e"))->FindDeclarationAtNode(QoSymbol(u"y"), QoSymbol(), 64, y);
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(U8(found->GetNameText()), "y");
    // An unknown name gives a null handle rather than a wrapper around nothing.
    EXPECT_TRUE(T(typeOf(u"e"))->FindDeclarationAtNode(QoSymbol(u"z"), QoSymbol(), 64, y).IsNull());
}
} // namespace typemetadata

namespace typemetadata
{
// xsi:type takes what validation takes: a union's member types for the union (built-in ones and
// what derives from them included), never the union for a member, nothing its element or type
// blocks; anySimpleType takes every simple type and the complex types of simple content.
TEST_F(TypeMetadata, XsiTypeCandidatesFollowValidation)
{
    // U is a union over A and int, UU a union over U, and RU a restriction of U. Types B, E and R
    // serve the blocks, and S is the complex type with simple content. Several elements use the
    // same type with different blocks.
    const QoSymbol schema = LoadSchema(R"(
<xs:simpleType name='A'><xs:restriction base='xs:string'/></xs:simpleType>
<xs:simpleType name='RA'><xs:restriction base='t:A'/></xs:simpleType>
<xs:simpleType name='U'><xs:union memberTypes='t:A xs:int'/></xs:simpleType>
<xs:simpleType name='UU'><xs:union memberTypes='t:U xs:boolean'/></xs:simpleType>
<xs:simpleType name='RU'><xs:restriction base='t:U'/></xs:simpleType>
<xs:complexType name='B' block='extension'/>
<xs:complexType name='E'><xs:complexContent><xs:extension base='t:B'/></xs:complexContent></xs:complexType>
<xs:complexType name='R'><xs:complexContent><xs:restriction base='t:B'/></xs:complexContent></xs:complexType>
<xs:complexType name='S'><xs:simpleContent><xs:extension base='xs:string'>
  <xs:attribute name='x'/></xs:extension></xs:simpleContent></xs:complexType>
<xs:element name='u' type='t:U'/><xs:element name='a' type='t:A'/><xs:element name='b' type='t:B'/>
<xs:element name='rb' type='t:B' block='restriction'/><xs:element name='uu' type='t:UU'/>
<xs:element name='ru' type='t:RU'/><xs:element name='any' type='xs:anySimpleType'/>
<xs:element name='ub' type='t:U' block='restriction'/>)");
    ASSERT_TRUE(schema.GetPointer());
    InstallInfo(schema);
    struct Row
    {
        const char16_t* element;
        const char* candidates; // sorted
    };
    // Every built-in datatype and every simple type of the grammar for anySimpleType, and S, whose
    // base xs:string derives from it.
    const char* const any =
        "A ENTITIES ENTITY ID IDREF IDREFS NCName NMTOKEN NMTOKENS NOTATION Name QName RA RU S U UU anyURI "
        "base64Binary boolean byte date dateTime decimal double duration float gDay gMonth gMonthDay gYear "
        "gYearMonth hexBinary int integer language long negativeInteger nonNegativeInteger "
        "nonPositiveInteger normalizedString positiveInteger short string time token unsignedByte "
        "unsignedInt unsignedLong unsignedShort";
    // For u the candidates are U, its restriction RU, the member A with its RA, and int with short
    // and byte; long is above int and so not among them. RU offers the same members but not U, its
    // own base. B blocks extension, so E drops out and R stays; for rb the block of the element
    // removes R too.
    const Row rows[] = {
        {u"u", "A RA RU U byte int short"},
        // A member that is a union itself is not taken (nor by libxml2 and Xerces), its members are.
        {u"uu", "A RA UU boolean byte int short"},
        {u"ru", "A RA RU byte int short"},
        {u"a", "A RA"},
        {u"b", "B R"},
        {u"rb", "B"},
        // A blocked restriction blocks the members too.
        {u"ub", "U"},
        {u"any", any},
    };
    // The lists are kept by type and blocks once made (b and rb share their type, as u and ub do):
    // asked again, the same answers.
    for (int round = 0; round < 2; ++round)
    {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(SchemaU8(row.element) + (round ? " again" : ""));
            const QoXMLValidatorMetaData type =
                ElementOf(schema, row.element).As<QoXMLValidatorElementImpl>()->GetTypeDefinition();
            // Stops before the pointer is used if the element has no type.
            ASSERT_TRUE(T(type));
            std::vector<QoXMLValidatorMetaData> candidates;
            T(type)->GetXsiTypeCandidates(candidates);
            std::vector<std::string> names;
            for (const QoXMLValidatorMetaData& c : candidates)
                names.push_back(U8(c->GetNameText()));
            // Sorted by bytes, which puts capitals before small letters, as the expected lists are
            // written.
            std::sort(names.begin(), names.end());
            std::string joined;
            for (const std::string& n : names)
                joined += (joined.empty() ? "" : " ") + n;
            EXPECT_EQ(joined, row.candidates);
        }
    }
    // An element of anySimpleType is offered xsi:type; without a node only the built-in names,
    // which the schema namespace's prefix names.
    const QoXMLValidatorMetaData anySimple =
        ElementOf(schema, u"any").As<QoXMLValidatorElementImpl>()->GetTypeDefinition();
    std::vector<QoXMLValidatorMetaData> attributes;
    T(anySimple)->GetAttributes(attributes, true, false, true);
    // Has to hold before the last entry is read below.
    ASSERT_EQ(Names(attributes), "type");
    uint8_t fixed = 0;
    std::vector<QoString> values;
    attributes.back().As<QoXMLValidatorAttributeImpl>()->GetValueCandidates(&fixed, values);
    // These are the 19 primitive and 25 derived datatypes of XML Schema 1.0. The six types of the
    // grammar are left out because without a node there is no prefix for their namespace, and
    // anySimpleType itself is not proposed either.
    EXPECT_EQ(values.size(), 44u);
    for (const QoString& v : values)
        EXPECT_TRUE(U8(v).starts_with("xs:")) << U8(v);
}
} // namespace typemetadata

namespace typemetadata
{
// IDREFS values are proposed from the IDs that validation recorded for the document.
TEST_F(TypeMetadata, IdrefsProposeTheDocumentsIds)
{
    // The attributes refs and one both refer to IDs but differ in type, so the same recorded IDs
    // can be tried with IDREFS and with IDREF.
    QoDTDCheckedDocument doc(u"<!DOCTYPE d [<!ELEMENT d (i*)><!ELEMENT i EMPTY>"
                             u"<!ATTLIST i id ID #IMPLIED refs IDREFS #IMPLIED one IDREF #IMPLIED>]>"
                             u"<d><i id='b2'/><i id='a1' refs='b2'/><i refs='a1'/></d>");
    ASSERT_EQ(doc.outcome.kind, 0);
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, doc.document.get(), QoSymbol(u"urn:dtd"));
    // The entity stands for an instance document here, not for a DTD as in the tests above,
    // because IDs belong to the document that defines them.
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
    QoXMLVal_entity(entity).SetDoctype(doc.validator.MakeDoctype(doc.document.get()));
    QoXMLVal_entity(entity).SetValidator(&doc.validator); // as a validation run leaves it
    // The ID values a validation run records for the document (b2 and a1 define IDs; the entry object
    // lists them in the table's order).
    QoXMLDataIDTable recorded;
    for (const char16_t* id : {u"b2", u"a1"})
        recorded[QoString(id)] = QoSymbol(id);
    // The table is handed over before the info object is made, so the IDs are in place when the
    // proposals are asked for.
    QoXMLVal_entity(entity).SetInfosetMap(recorded);
    QoRefHandle<QoXMLValidatorInfoInterface> info(new QoXMLValidatorInfoImpl(entity, &doc.facade));
    doc.facade.SetInfo(info);
    const QoXMLValidatorMetaData refs(new TypeMeta(doc.FindAttribute(u"i", u"refs"), &doc.facade));
    const QoXMLValidatorMetaData one(new TypeMeta(doc.FindAttribute(u"i", u"one"), &doc.facade));
    // The entry that is already there must survive: proposals for IDREFS are appended, and they
    // come as a1 b2 although b2 was recorded first.
    std::vector<QoString> values{QoString(u"kept")};
    T(refs)->GetValueProposals(false, values);
    EXPECT_EQ(Join(values), "kept a1 b2");
    // IDREF itself has no such case.
    values.clear();
    T(one)->GetValueProposals(false, values);
    EXPECT_EQ(Join(values), "");
    // The entity was given the address of a validator that belongs to the local document, so the
    // pointer is taken back before the document goes.
    QoXMLVal_entity(entity).SetValidator(nullptr);
    QoRefHandle<QoXMLValidatorInfoInterface> none;
    doc.facade.SetInfo(none);
}
} // namespace typemetadata
