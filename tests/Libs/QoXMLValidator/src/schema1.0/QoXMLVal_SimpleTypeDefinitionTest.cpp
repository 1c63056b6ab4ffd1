/*
 * Checks simple type definitions from two sides: the built-in types as read from the schema for
 * schemas, and types that the tests declare in small schemas and then feed with values. The table
 * tests walk rows of type, input and expected verdict, look the type up by name and call
 * ValidateSimpleValue on it. A refusal leaves records in the facade's pending list, which all
 * calls in a test share, so the list is cleared ahead of the checks that read it. Prefixed QName
 * values also need a namespace context on the validator, set before the call and put back to null
 * after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace
{
// The 19 primitive types come first, string to NOTATION, followed by the 25 types derived from
// them. anySimpleType is not among them, because IsBuiltinTypeName is expected to refuse that
// name.
const char16_t* const builtInNames[] = {u"string",
                                        u"boolean",
                                        u"decimal",
                                        u"float",
                                        u"double",
                                        u"duration",
                                        u"dateTime",
                                        u"time",
                                        u"date",
                                        u"gYearMonth",
                                        u"gYear",
                                        u"gMonthDay",
                                        u"gDay",
                                        u"gMonth",
                                        u"hexBinary",
                                        u"base64Binary",
                                        u"anyURI",
                                        u"QName",
                                        u"NOTATION",
                                        u"normalizedString",
                                        u"token",
                                        u"language",
                                        u"NMTOKEN",
                                        u"NMTOKENS",
                                        u"Name",
                                        u"NCName",
                                        u"ID",
                                        u"IDREF",
                                        u"IDREFS",
                                        u"ENTITY",
                                        u"ENTITIES",
                                        u"integer",
                                        u"nonPositiveInteger",
                                        u"negativeInteger",
                                        u"long",
                                        u"int",
                                        u"short",
                                        u"byte",
                                        u"nonNegativeInteger",
                                        u"unsignedLong",
                                        u"unsignedInt",
                                        u"unsignedShort",
                                        u"unsignedByte",
                                        u"positiveInteger"};
} // namespace

using BuiltInTypes = SchemaFixture;

// Every built-in type of the schema for schemas is read with its code, variety and whiteSpace.
TEST_F(BuiltInTypes, ReadFromTheSchemaForSchemas)
{
    for (const char16_t* n : builtInNames)
    {
        // The trace lasts until the end of this round, so a failure in any check below names the
        // type it was on.
        SCOPED_TRACE(SchemaU8(n));
        QoXMLVal_SimpleTypeDefinitionImpl* t = BuiltIn(n);
        // This check is fatal because the lines below go through the pointer. It ends the whole
        // test, so names after a missing one are not tried.
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsBuiltin());
        // The code held by the loaded definition must agree with the one looked up from the name
        // alone, so the schema and the name table cannot drift apart unnoticed.
        EXPECT_EQ(t->GetBuiltinTypeCode(), GetBuiltinTypeCode(QoString(n)));
        const std::u16string_view name(n);
        // These three plural names are the only built-in lists; the other names are atomic, and no
        // built-in is a union.
        const bool isList = name == u"NMTOKENS" || name == u"IDREFS" || name == u"ENTITIES";
        EXPECT_EQ(t->GetVariety(), isList ? VarietyList : VarietyAtomic);
        QoXMLVal_FacetImpl* ws = t->GetFacet(u"whiteSpace", false);
        ASSERT_NE(ws, nullptr);
        // string keeps its white space and normalizedString turns each tab or line break into a
        // space. The rest collapse, so a number or date may stand between blanks and still be
        // valid.
        const char16_t* expected = name == u"string"             ? u"preserve"
                                   : name == u"normalizedString" ? u"replace"
                                                                 : u"collapse";
        EXPECT_EQ(SchemaU8(ws->value.c_str()), SchemaU8(expected));
        EXPECT_EQ(t->IsPrimitive(), QoXMLVal_SimpleTypeDefinitionImpl::IsPrimitiveTypeName(n));
    }
    // anySimpleType stands outside the table, so its code is checked by itself.
    EXPECT_EQ(BuiltIn(u"anySimpleType")->GetBuiltinTypeCode(), 2);
}

// The names come from the datatypes' one table: its other entries and aliases name no XML Schema type.
TEST_F(BuiltInTypes, OnlyTheSchemaTypeNamesAreBuiltInNames)
{
    // The two flags are not independent: a primitive name is also a built-in name, so primitive
    // without builtIn would be a wrong row.
    struct Case
    {
        const char16_t* name;
        bool builtIn;
        bool primitive;
    };
    // Matching is exact in case, so "String" is refused while "string" is accepted. The empty name
    // and the null name must both get a plain false from the two lookups.
    const Case cases[] = {
        {u"string", true, true},
        {u"NOTATION", true, true},
        {u"token", true, false},
        {u"positiveInteger", true, false},
        {u"anySimpleType", false, false},
        {u"anyType", false, false},
        {u"CDATA", false, false},
        {u"Enumeration", false, false},
        {u"NotationType", false, false},
        {u"String", false, false},
        {u"", false, false},
        {nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        // The streamed name is evaluated only when the check fails, so the null row does not reach
        // SchemaU8 as long as the lookups answer as expected.
        EXPECT_EQ(QoXMLVal_SimpleTypeDefinitionImpl::IsBuiltinTypeName(c.name), c.builtIn)
            << SchemaU8(c.name);
        EXPECT_EQ(QoXMLVal_SimpleTypeDefinitionImpl::IsPrimitiveTypeName(c.name), c.primitive)
            << SchemaU8(c.name);
    }
}

// The facets a built-in admits are those its hasFacet annotations list (the datatypes recommendation, 4.1.5).
TEST_F(BuiltInTypes, ApplicableFacetsFollowTheHasFacetAnnotations)
{
    // Types with an order take the four bounds but no length facets. A date or a float has no
    // count of units that a length could measure.
    const std::set<std::u16string> ordered = {u"pattern",      u"enumeration",  u"whiteSpace",
                                              u"maxInclusive", u"maxExclusive", u"minInclusive",
                                              u"minExclusive"};
    // decimal extends the ordered set with the two digit facets, which have a meaning only for
    // decimal notation; float and double therefore stay with the plain ordered set.
    std::set<std::u16string> decimal = ordered;
    decimal.insert(u"totalDigits");
    decimal.insert(u"fractionDigits");
    const std::set<std::u16string> lengthy = {u"length",  u"minLength",   u"maxLength",
                                              u"pattern", u"enumeration", u"whiteSpace"};
    // boolean is the narrowest row: it admits neither bounds nor lengths, and not even
    // enumeration.
    const std::set<std::u16string> boolean = {u"pattern", u"whiteSpace"};
    // The rows point at the sets above and do not copy them, so the sets must stay in scope until
    // the loop is done. A derived type is expected to admit what its base does: token as string,
    // integer and unsignedByte as decimal. NMTOKENS is a list, yet has the same six facets as
    // string.
    const struct
    {
        const char16_t* type;
        const std::set<std::u16string>* facets;
    } rows[] = {
        {u"string", &lengthy},       {u"token", &lengthy},   {u"anyURI", &lengthy},
        {u"hexBinary", &lengthy},    {u"QName", &lengthy},   {u"NOTATION", &lengthy},
        {u"boolean", &boolean},      {u"decimal", &decimal}, {u"integer", &decimal},
        {u"unsignedByte", &decimal}, {u"float", &ordered},   {u"date", &ordered},
        {u"duration", &ordered},     {u"gMonth", &ordered},  {u"NMTOKENS", &lengthy},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(SchemaU8(row.type));
        // Comparing whole sets catches a surplus facet as well as a missing one.
        EXPECT_EQ(BuiltIn(row.type)->GetApplicableFacets(), *row.facets);
    }
}

using SimpleTypeValues = SchemaFixture;

// Values against types of every variety and facet; each row's type is declared in one schema.
TEST_F(SimpleTypeValues, ValidateAgainstTheirTypes)
{
    // Patterns within one restriction are alternatives, while patterns of successive restrictions
    // must all match. So "abc" and "123" both pass alnum, but "bcd" fails alnumA: it matches the
    // inherited [a-z]+ and not the added a.* pattern.
    const QoSymbol schema = LoadSchema(R"(
      <xs:simpleType name='dec'><xs:restriction base='xs:decimal'><xs:enumeration value='1'/><xs:enumeration value='2.50'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='alnum'><xs:restriction base='xs:string'><xs:pattern value='[0-9]+'/><xs:pattern value='[a-z]+'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='alnumA'><xs:restriction base='t:alnum'><xs:pattern value='a.*'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='ints'><xs:list itemType='xs:int'/></xs:simpleType>
      <xs:simpleType name='twoInts'><xs:restriction base='t:ints'><xs:maxLength value='2'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='intOrBool'><xs:union memberTypes='xs:int xs:boolean'/></xs:simpleType>
      <xs:simpleType name='hex3'><xs:restriction base='xs:hexBinary'><xs:length value='3'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='str3'><xs:restriction base='xs:string'><xs:length value='3'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='ub'><xs:restriction base='xs:unsignedByte'/></xs:simpleType>
      <xs:simpleType name='tok'><xs:restriction base='xs:token'><xs:enumeration value='a  b'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='range'><xs:restriction base='xs:decimal'><xs:minExclusive value='0'/><xs:maxInclusive value='10.5'/><xs:totalDigits value='3'/><xs:fractionDigits value='1'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='day'><xs:restriction base='xs:date'><xs:maxInclusive value='2000-01-01'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='qn'><xs:restriction base='xs:QName'><xs:length value='1'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='bounded'><xs:restriction base='xs:string'><xs:minLength value='2'/><xs:maxLength value='4'/></xs:restriction></xs:simpleType>
    )");
    ASSERT_NE(schema.GetPointer(), nullptr);
    // Enumerations compare values, not spelling: "1.0" equals 1 and "2.5" equals 2.50. Length
    // counts what the type is made of: "0A0B0C" is six digits but three octets, and "ab" plus
    // U+1F600 is four UTF-16 units but three characters. For a list it counts items, so "1 2 3"
    // breaks maxLength 2. The length 1 on qn does not bind at all, since "anything" passes; "1abc"
    // fails there as a name.
    const struct
    {
        const char16_t* type;
        const char16_t* value;
        // The range rows separate the facets: "0" hits the exclusive lower bound, "10.6" has
        // allowed digits but exceeds 10.5, and "1.25" lies in range with three digits but has two
        // after the point. For tok, both the enumerated "a  b" and the input " a b " collapse to
        // "a b" before they are compared.
        bool valid;
    } rows[] = {
        {u"dec", u"1.0", true},      {u"dec", u"2.5", true},          {u"dec", u"3", false},
        {u"dec", u"x", false},       {u"alnum", u"abc", true},        {u"alnum", u"123", true},
        {u"alnum", u"a1", false},    {u"alnumA", u"abc", true},       {u"alnumA", u"bcd", false},
        {u"ints", u"1 2  3", true},  {u"ints", u"1 x 3", false},      {u"ints", u"", true},
        {u"twoInts", u"1 2", true},  {u"twoInts", u"1 2 3", false},   {u"intOrBool", u"true", true},
        {u"intOrBool", u"12", true}, {u"intOrBool", u"maybe", false}, {u"hex3", u"0A0B0C", true},
        {u"hex3", u"0A0B", false},   {u"str3", u"abc", true},         {u"str3", u"ab\U0001F600", true},
        {u"str3", u"abcd", false},   {u"ub", u"255", true},           {u"ub", u"300", false},
        {u"tok", u" a b ", true},    {u"tok", u"a c", false},         {u"range", u"10.5", true},
        {u"range", u"0", false},     {u"range", u"10.6", false},      {u"range", u"1.25", false},
        {u"range", u"123.4", false}, {u"day", u"1999-12-31", true},   {u"day", u"2000-01-02", false},
        {u"qn", u"anything", true},  {u"qn", u"1abc", false},         {u"bounded", u"a", false},
        {u"bounded", u"abcd", true}, {u"bounded", u"abcde", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(SchemaU8(row.type) + " '" + SchemaU8(row.value) + "'");
        QoXMLVal_SimpleTypeDefinitionImpl* t = Type(schema, row.type);
        ASSERT_NE(t, nullptr);
        // Causes left by an earlier refused row would make the emptiness check below fail for a
        // valid one.
        facade.GetPendingRecords().clear();
        EXPECT_EQ(t->ValidateSimpleValue(QoSymbol(row.value), true, nullptr), row.valid);
        // A rejection leaves its causes, an acceptance none.
        EXPECT_EQ(facade.GetPendingRecords().empty(), row.valid);
    }
}

// A type whose patterns all have the texts of the built-in types' patterns (which compile) makes them
// when a value first meets them; the values get the same verdicts as from patterns made with the
// schema, and a pattern of any other text, however close, is still judged when the schema loads.
TEST_F(SimpleTypeValues, PatternsOfBuiltInTextsJudgeValuesAndOthersStillFailTheLoad)
{
    // In ncname the new pattern is added to the one inherited from name, so "a:b" passes the base
    // and fails the derived type. mixed joins a built-in text with one of another kind as
    // alternatives: "1 2" passes only through the second. The attribute values are in single
    // quotes, which keeps the sequence that would end the raw string out of the text.
    const QoSymbol schema = LoadSchema(R"(
      <xs:simpleType name='name'><xs:restriction base='xs:string'><xs:pattern value='\i\c*'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='ncname'><xs:restriction base='t:name'><xs:pattern value='[\i-[:]][\c-[:]]*'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='mixed'><xs:restriction base='xs:string'><xs:pattern value='\c+'/><xs:pattern value='[0-9] [0-9]'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='selector'><xs:restriction base='xs:token'><xs:pattern value='(\.//)?(((child::)?((\i\c*:)?(\i\c*|\*)))|\.)(/(((child::)?((\i\c*:)?(\i\c*|\*)))|\.))*(\|(\.//)?(((child::)?((\i\c*:)?(\i\c*|\*)))|\.)(/(((child::)?((\i\c*:)?(\i\c*|\*)))|\.))*)*'/></xs:restriction></xs:simpleType>
    )");
    ASSERT_NE(schema.GetPointer(), nullptr);
    // The selector rows follow its grammar: ".//a/p:b|c" has the optional .// prefix, a path of
    // two steps and a second path after the bar. "a//b" fails because .// may only open a path,
    // and "@a" because no step may be an attribute.
    const struct
    {
        const char16_t* type;
        const char16_t* value;
        bool valid;
    } rows[] = {
        {u"name", u"a:b", true},    {u"name", u"_x-1.2", true}, {u"name", u"1a", false},
        {u"name", u"a b", false},   {u"ncname", u"ab", true},   {u"ncname", u"a:b", false},
        {u"ncname", u"1a", false},  {u"mixed", u"x.y", true},   {u"mixed", u"1 2", true},
        {u"mixed", u"a b", false},  {u"selector", u".//a/p:b|c", true},
        {u"selector", u"child::a/*", true},  {u"selector", u"a//b", false},
        {u"selector", u"@a", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(SchemaU8(row.type) + " '" + SchemaU8(row.value) + "'");
        QoXMLVal_SimpleTypeDefinitionImpl* t = Type(schema, row.type);
        ASSERT_NE(t, nullptr);
        facade.GetPendingRecords().clear();
        EXPECT_EQ(t->ValidateSimpleValue(QoSymbol(row.value), true, nullptr), row.valid);
    }
    // Each entry holds the facets of one restriction of xs:string. The unfinished ones lack just a
    // closing bracket or parenthesis, so a comparison by prefix or by length alone could mistake
    // them for a built-in text.
    const char* const invalid[] = {
        R"(<xs:pattern value='\i\c*'/><xs:pattern value='[a'/>)", // beside a built-in text
        R"(<xs:pattern value='\i\c*('/>)",                        // a built-in text, then more
        R"(<xs:pattern value='[\i-[:]][\c-[:]*'/>)",              // one unit short of one
        // the selector's text of the built-in schema without its last group's close
        R"(<xs:pattern value='(\.//)?(((child::)?((\i\c*:)?(\i\c*|\*)))|\.)(/(((child::)?((\i\c*:)?(\i\c*|\*)))|\.))*(\|(\.//)?(((child::)?((\i\c*:)?(\i\c*|\*)))|\.)(/(((child::)?((\i\c*:)?(\i\c*|\*)))|\.))*'/>)",
    };
    for (const char* facets : invalid)
    {
        SCOPED_TRACE(facets);
        QoXMLValidatorException failure;
        // Zeroed before the load so that the kind checked below can only have been set by this
        // round's failure.
        failure.kind = 0;
        // Two things are expected of a bad pattern: no schema comes back, and the exception names
        // the pattern rule, not some later error. No value is validated here, so the pattern must
        // have been compiled during the load.
        EXPECT_EQ(LoadSchema(std::string("<xs:simpleType name='p'><xs:restriction base='xs:string'>") + facets +
                                 "</xs:restriction></xs:simpleType>",
                             &failure)
                      .GetPointer(),
                  nullptr);
        EXPECT_EQ(failure.kind, k_Schema_src_pattern_valid);
    }
}

// The facets that test a value may stand anywhere up the chain, below or above a type whose only
// facet is whiteSpace, and the governing whiteSpace facet is the nearest; asking twice answers alike.
TEST_F(SimpleTypeValues, FacetsAndWhiteSpaceAreFoundUpTheWholeChain)
{
    // len2wsPlain has no facet of its own, so its maxLength lies two steps up, beyond a type that
    // holds only whiteSpace. A search that stopped at the first type with facets would miss it and
    // accept "abc". In replacedLen the order is reversed: length is on the type itself and
    // whiteSpace on its base.
    const QoSymbol schema = LoadSchema(R"(
      <xs:simpleType name='len2'><xs:restriction base='xs:string'><xs:maxLength value='2'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='len2ws'><xs:restriction base='t:len2'><xs:whiteSpace value='collapse'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='len2wsPlain'><xs:restriction base='t:len2ws'/></xs:simpleType>
      <xs:simpleType name='one'><xs:restriction base='xs:token'><xs:enumeration value='x y'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='onePlain'><xs:restriction base='t:one'/></xs:simpleType>
      <xs:simpleType name='small'><xs:restriction base='xs:byte'/></xs:simpleType>
      <xs:simpleType name='replaced'><xs:restriction base='xs:string'><xs:whiteSpace value='replace'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='replacedLen'><xs:restriction base='t:replaced'><xs:length value='3'/></xs:restriction></xs:simpleType>
      <xs:simpleType name='kept'><xs:restriction base='xs:string'/></xs:simpleType>
    )");
    ASSERT_NE(schema.GetPointer(), nullptr);
    // White space is handled before length is measured: "  ab\t" collapses to "ab" and fits
    // maxLength 2, while "a b" keeps its inner blank and has three characters. Replacing does not
    // merge blanks, so "a\tb" becomes the three characters "a b", but "a  b" stays at four and is
    // refused by length 3.
    const struct
    {
        const char16_t* type;
        const char16_t* value;
        const char16_t* actual; // null: refused
    } rows[] = {
        {u"len2ws", u"  ab\t", u"ab"},        {u"len2ws", u"a b", nullptr},
        {u"len2wsPlain", u" a ", u"a"},        {u"len2wsPlain", u"abc", nullptr},
        {u"onePlain", u" x\n y ", u"x y"},     {u"onePlain", u"y", nullptr},
        {u"small", u"127", u"127"},            {u"small", u" -128", u"-128"},
        {u"small", u"128", nullptr},           {u"replaced", u"a\tb\n", u"a b "},
        {u"replacedLen", u"a\tb", u"a b"},     {u"replacedLen", u"a  b", nullptr},
        {u"kept", u" a\tb ", u" a\tb "},
    };
    // The whole table is repeated, not each row twice in turn, so by the second round each type
    // has already judged all of its values, and nothing it keeps from them may change an answer.
    for (int round = 0; round < 2; ++round)
        for (const auto& row : rows)
        {
            SCOPED_TRACE(SchemaU8(row.type) + " '" + SchemaU8(row.value) + "' round " + std::to_string(round));
            QoXMLVal_SimpleTypeDefinitionImpl* t = Type(schema, row.type);
            ASSERT_NE(t, nullptr);
            // A fresh symbol for each row, so the text compared below cannot stem from the row
            // before.
            QoSymbol actual;
            EXPECT_EQ(t->ValidateSimpleValue(QoSymbol(row.value), true, &actual), row.actual != nullptr);
            if (row.actual)
            {
                // The symbol's text pointer is tested first, because building a string from a null
                // pointer is undefined; null is compared as empty text.
                EXPECT_EQ(std::u16string(actual.c_str() ? actual.c_str() : u""), row.actual);
            }
            facade.GetPendingRecords().clear();
        }
}

// A QName needs a bound prefix and a lexically valid name: "p:1abc" is not valid when p is bound.
TEST_F(SimpleTypeValues, QNamePrefixMustBeBoundAndTheNameValid)
{
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name='q'><xs:restriction base='xs:QName'/></xs:simpleType>");
    QoXMLVal_SimpleTypeDefinitionImpl* q = Type(schema, u"q");
    ASSERT_NE(q, nullptr);
    // The schema's own element binds t.
    validator->SetInstanceNamespaceContext(static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->node);
    // The four cases split the two conditions: t is bound and "a" is a name, "1abc" is no name as
    // it starts with a digit, u is bound nowhere, and an unprefixed name needs no binding.
    EXPECT_TRUE(q->ValidateSimpleValue(QoSymbol(u"t:a"), true, nullptr));
    EXPECT_FALSE(q->ValidateSimpleValue(QoSymbol(u"t:1abc"), true, nullptr));
    EXPECT_FALSE(q->ValidateSimpleValue(QoSymbol(u"u:a"), true, nullptr));
    EXPECT_TRUE(q->ValidateSimpleValue(QoSymbol(u"a"), true, nullptr));
    // The context is a node taken out of the loaded schema, so it is withdrawn before that schema
    // goes out of scope.
    validator->SetInstanceNamespaceContext(nullptr);
}

// The causes a failure leaves: grouped enumeration misses, then the summary entries.
TEST_F(SimpleTypeValues, CausesOfAFailureStayPending)
{
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name='dec'><xs:restriction base='xs:decimal'><xs:enumeration value='1'/>"
                   "<xs:enumeration value='2.50'/></xs:restriction></xs:simpleType>"
                   "<xs:simpleType name='ib'><xs:union memberTypes='xs:int xs:boolean'/></xs:simpleType>"
                   "<xs:simpleType name='ints'><xs:list itemType='xs:int'/></xs:simpleType>");
    facade.GetPendingRecords().clear();
    EXPECT_FALSE(Type(schema, u"dec")->ValidateSimpleValue(QoSymbol(u"3"), true, nullptr));
    // Comparing the whole list fixes the number and order of the entries too: the datatype entry
    // precedes the one for the simple type.
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {k_Schema_cvc_datatype_valid, "2.enumerations"},
        {k_Schema_cvc_simple_type, "1"},
    };
    EXPECT_EQ(Pending(), expected);
    // Refusing a value leaves the same two entries however long the enumeration is.
    std::string values;
    // Gives the values v0 to v4999. "w" misses all of them, and " v4999 " matches the very last
    // once token has collapsed its blanks.
    for (int i = 0; i < 5000; ++i)
        values += "<xs:enumeration value='v" + std::to_string(i) + "'/>";
    const QoSymbol many = LoadSchema("<xs:simpleType name='many'><xs:restriction base='xs:token'>" + values +
                                     "</xs:restriction></xs:simpleType>");
    facade.GetPendingRecords().clear();
    EXPECT_FALSE(Type(many, u"many")->ValidateSimpleValue(QoSymbol(u"w"), true, nullptr));
    EXPECT_EQ(Pending(), expected);
    facade.GetPendingRecords().clear();
    EXPECT_TRUE(Type(many, u"many")->ValidateSimpleValue(QoSymbol(u" v4999 "), true, nullptr));
    EXPECT_TRUE(facade.GetPendingRecords().empty());
    // QName enumerations are tested value by value, each miss a grouped cause.
    const QoSymbol names = LoadSchema("<xs:simpleType name='qn'><xs:restriction base='xs:QName'>"
                                      "<xs:enumeration value='t:a'/><xs:enumeration value='t:b'/>"
                                      "</xs:restriction></xs:simpleType>");
    // The value carries the prefix t, so the binding must be in place for the refusal to come from
    // the enumeration and not from the prefix.
    validator->SetInstanceNamespaceContext(static_cast<QoXMLVal_SchemaImpl*>(names.GetPointer())->node);
    facade.GetPendingRecords().clear();
    EXPECT_FALSE(Type(names, u"qn")->ValidateSimpleValue(QoSymbol(u"t:c"), true, nullptr));
    validator->SetInstanceNamespaceContext(nullptr);
    // Two enumerated values leave three enumeration entries here, ahead of the same two summary
    // entries as before, which makes five in all.
    const std::vector<std::pair<int32_t, std::string>> byValue = {
        {k_Schema_cvc_enumeration_valid, ""}, {k_Schema_cvc_enumeration_valid, ""},
        {k_Schema_cvc_enumeration_valid, ""}, {k_Schema_cvc_datatype_valid, "2.enumerations"},
        {k_Schema_cvc_simple_type, "1"},
    };
    EXPECT_EQ(Pending(), byValue);
    facade.GetPendingRecords().clear();
    facade.GetPendingRecords().clear();
    // int is tried first and refuses "true", then boolean accepts it. The empty list afterwards
    // shows that the causes of the failed member are dropped once another one matches. The first
    // schema's types are still in use here, after two more schemas were loaded.
    EXPECT_TRUE(Type(schema, u"ib")->ValidateSimpleValue(QoSymbol(u"true"), true, nullptr));
    EXPECT_TRUE(facade.GetPendingRecords().empty());
    // The matched member is the built-in definition itself, compared by pointer, not a copy of it.
    EXPECT_EQ(Type(schema, u"ib")->GetLastMatchedMember(), BuiltIn(u"boolean"));
    EXPECT_FALSE(Type(schema, u"ints")->ValidateSimpleValue(QoSymbol(u"1 x 3"), true, nullptr));
    const auto causes = Pending();
    // Makes the two indexed reads below valid, and requires at least one more entry after them.
    ASSERT_GE(causes.size(), 3u);
    // The entries run from the inside out: the item "x", which is no int, is reported first, and
    // then the list that contains it.
    EXPECT_EQ(causes[0], std::make_pair(int32_t(k_Schema_cvc_datatype_valid), std::string("1.2.1")));
    EXPECT_EQ(causes[1], std::make_pair(int32_t(k_Schema_cvc_datatype_valid), std::string("1.2.2")));
}
