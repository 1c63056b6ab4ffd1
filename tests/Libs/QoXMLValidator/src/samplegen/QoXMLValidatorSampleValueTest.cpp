// Sample values of schema types: the value each facet leads to, IDs and IDREFs kept consistent, QName
// prefixes rebound to the generated document's, and the placeholder where no value can be made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace
{
std::string ValueNarrow(const QoString& s)
{
    return s.ToUTF8String();
}

std::string ValueNarrow(const QoSymbol& s)
{
    return SchemaU8(s.c_str());
}
} // namespace

class SampleValueTest : public SchemaFixture
{
protected:
    // The sample of the named type of the schema, with the settings given.
    std::string Sample(const QoSymbol& schema, const char16_t* name, bool* made = nullptr,
                       const QoXMLValidatorSampleXMLSettings& settings = {})
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        const QoSymbol type = s ? s->Find(SymbolSpaceTypes, name) : QoSymbol();
        EXPECT_TRUE(type.GetPointer()) << SchemaU8(name);
        QoString text;
        const bool ok = GenerateSampleValue(settings, type, text);
        if (made)
            *made = ok;
        return ValueNarrow(text);
    }
};

// What each kind of facet leads to, without requested value or examples.
TEST_F(SampleValueTest, FacetsDecideTheValue)
{
    const QoSymbol schema = LoadSchema(R"(
        <xs:simpleType name='minEx'><xs:restriction base='xs:integer'><xs:minExclusive value='5'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='maxEx'><xs:restriction base='xs:integer'><xs:maxExclusive value='5'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='both'><xs:restriction base='xs:decimal'><xs:minExclusive value='5'/><xs:maxExclusive value='5.3'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='none'><xs:restriction base='xs:integer'><xs:minExclusive value='5'/><xs:maxExclusive value='6'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='threeDigits'><xs:restriction base='xs:integer'><xs:pattern value='[0-9]{3}'/><xs:maxInclusive value='150'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='signed'><xs:restriction base='xs:integer'><xs:pattern value='[+-]?[0-9]+'/><xs:maxExclusive value='-4'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='len3'><xs:restriction base='xs:string'><xs:length value='3'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='max1000'><xs:restriction base='xs:string'><xs:maxLength value='1000'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='lang9'><xs:restriction base='xs:language'><xs:length value='9'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='lang19'><xs:restriction base='xs:language'><xs:minLength value='19'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='hex2'><xs:restriction base='xs:hexBinary'><xs:length value='2'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='b64'><xs:restriction base='xs:base64Binary'><xs:minLength value='4'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='digits52'><xs:restriction base='xs:decimal'><xs:totalDigits value='5'/><xs:fractionDigits value='2'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='fraction3'><xs:restriction base='xs:decimal'><xs:fractionDigits value='3'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='enumX'><xs:restriction base='xs:string'><xs:enumeration value='x'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='ints'><xs:list itemType='xs:int'/></xs:simpleType>
        <xs:simpleType name='min0'><xs:restriction base='t:ints'><xs:minLength value='0'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='min0max0'><xs:restriction base='t:ints'><xs:minLength value='0'/><xs:maxLength value='0'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='three'><xs:restriction base='t:ints'><xs:length value='3'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='idList'><xs:list itemType='xs:ID'/></xs:simpleType>
        <xs:simpleType name='twoIds'><xs:restriction base='t:idList'><xs:length value='2'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='dates'><xs:union memberTypes='xs:date xs:int'/></xs:simpleType>
        <xs:simpleType name='narrowUnion'><xs:restriction base='t:dates'><xs:pattern value='[0-9]+'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='huge'><xs:restriction base='xs:string'><xs:length value='2000000000'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='hugeList'><xs:restriction base='t:ints'><xs:minLength value='2000000000'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='hugePattern'><xs:restriction base='xs:string'><xs:pattern value='a+'/><xs:minLength value='2000000000'/></xs:restriction></xs:simpleType>
        <xs:complexType name='simpleContent'><xs:simpleContent><xs:extension base='t:minEx'/></xs:simpleContent></xs:complexType>
        <xs:complexType name='elementOnly'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>
        <xs:complexType name='empty'/>
    )");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        const char16_t* type;
        const char* expected;
    };
    const Case cases[] = {
        {u"minEx", "6"},
        {u"maxEx", "4"},
        // The step goes on to tenths when a whole one would pass the second bound.
        {u"both", "5.1"},
        {u"len3", "aaa"},
        {u"max1000", std::string(100, 'a').c_str()},
        // Subtags of a language tag have at most eight letters.
        {u"lang9", "aaaaaaa-a"},
        {u"lang19", "aaaaaaaa-aaaaaaaa-a"},
        {u"hex2", "6161"},
        {u"b64", "YWFhYQ=="},
        {u"digits52", "123.12"},
        {u"fraction3", "1.123"},
        // An enumeration value "x" is a value like any other.
        {u"enumX", "x"},
        // Items are the item type's samples; minLength 0 still gives one unless maxLength is 0 too.
        {u"ints", "0"},
        {u"min0", "0"},
        {u"min0max0", ""},
        {u"three", "0 0 0"},
        // Items repeat, except IDs, which must differ.
        {u"twoIds", "ID_1 ID_2"},
        // The first member that gives a value; the union's own pattern passes over the date.
        {u"dates", "1967-08-13"},
        {u"narrowUnion", "0"},
        {u"simpleContent", "6"},
        {u"empty", ""},
    };
    for (const Case& c : cases)
    {
        bool made = false;
        const std::string value = Sample(schema, c.type, &made);
        EXPECT_TRUE(made) << SchemaU8(c.type);
        // max1000's expectation is a temporary: compare in place.
        if (std::u16string_view(c.type) == u"max1000")
            EXPECT_EQ(value, std::string(100, 'a'));
        else
            EXPECT_EQ(value, c.expected) << SchemaU8(c.type);
    }
    const std::string three = Sample(schema, u"threeDigits");
    ASSERT_EQ(three.size(), 3u) << three;
    EXPECT_LE(std::stoi(three), 150);
    EXPECT_LT(std::stoi(Sample(schema, u"signed")), -4);

    // No value at all, or none within reach: the placeholder, or the caller's text for it.
    for (const char16_t* type : {u"none", u"elementOnly", u"huge", u"hugeList", u"hugePattern"})
    {
        bool made = true;
        EXPECT_EQ(Sample(schema, type, &made), "**** VALID TEXT REQUIRED ****") << SchemaU8(type);
        EXPECT_FALSE(made);
    }
    QoXMLValidatorSampleXMLSettings quiet;
    quiet.placeholderText = QoString(u"");
    EXPECT_EQ(Sample(schema, u"huge", nullptr, quiet), "");
}

// The generated values are the validator's: every one above passes the type's own check.
TEST_F(SampleValueTest, RequestedValuesAndExamples)
{
    const QoSymbol schema = LoadSchema(R"(
        <xs:simpleType name='any'><xs:restriction base='xs:string'/></xs:simpleType>
        <xs:simpleType name='nonEmpty'><xs:restriction base='xs:string'><xs:minLength value='1'/></xs:restriction></xs:simpleType>
        <xs:simpleType name='hinted'>
          <xs:annotation><xs:appinfo><e:exampleValues xmlns:e='urn:x-ontoforge:schema-extensions:example-values'>
            <e:example value='too long for it'/><e:example value='fit'/></e:exampleValues></xs:appinfo></xs:annotation>
          <xs:restriction base='xs:string'><xs:maxLength value='5'/></xs:restriction></xs:simpleType>
    )");
    ASSERT_TRUE(schema.GetPointer());
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    QoXMLValidatorSampleXMLGeneratorImpl run{QoXMLValidatorSampleXMLSettings()};
    QoXMLValidatorSampleXMLDataGenerator& data = run.GetDataGenerator();
    QoSymbol out(u"unchanged");
    // An empty requested value is taken where the type accepts it; a refused one is passed over.
    ASSERT_TRUE(
        data.AssignSample(s->Find(SymbolSpaceTypes, u"any"), out, QoSymbol(), QoSymbol(), false, false));
    EXPECT_EQ(ValueNarrow(out), "");
    ASSERT_TRUE(
        data.AssignSample(s->Find(SymbolSpaceTypes, u"nonEmpty"), out, QoSymbol(), QoSymbol(), false, false));
    EXPECT_EQ(ValueNarrow(out), "a");
    // A requested "x" is a value, not the run's no-value marker.
    ASSERT_TRUE(
        data.AssignSample(s->Find(SymbolSpaceTypes, u"any"), out, QoSymbol(u"x"), QoSymbol(), false, false));
    EXPECT_EQ(ValueNarrow(out), "x");
    // The first example the type accepts.
    const QoSymbol hinted = s->Find(SymbolSpaceTypes, u"hinted");
    ASSERT_TRUE(data.AssignSample(hinted, out, run.GetNoValue(), QoSymbol(), false, false));
    EXPECT_EQ(ValueNarrow(out), "fit");
    // Examples off: the facet's value.
    QoXMLValidatorSampleXMLSettings plain;
    plain.useSampleValueHints = false;
    EXPECT_EQ(Sample(schema, u"hinted", nullptr, plain), "aaaaa");
}

// IDs and IDREFs of one run: an IDREF made first is pending, the next ID takes it, and the one after
// gets a new number; an IDREF asked later names an ID that exists.
TEST_F(SampleValueTest, IDsAndIDREFsStayConsistent)
{
    QoXMLValidatorSampleXMLGeneratorImpl run{QoXMLValidatorSampleXMLSettings()};
    QoXMLValidatorSampleXMLDataGenerator& data = run.GetDataGenerator();
    auto held = [](QoSymbolImpl* type)
    {
        QoSymbol handle;
        handle = type;
        return handle;
    };
    const QoSymbol id = held(BuiltIn(u"ID")), idref = held(BuiltIn(u"IDREF")),
                   idrefs = held(BuiltIn(u"IDREFS"));
    auto sample = [&](const QoSymbol& type)
    {
        QoSymbol out;
        EXPECT_TRUE(data.AssignSample(type, out, run.GetNoValue(), QoSymbol(), false, false));
        return ValueNarrow(out);
    };
    EXPECT_EQ(sample(idref), "ID_1");
    EXPECT_EQ(data.GetPendingIDREFs().count(u"ID_1"), 1u);
    EXPECT_EQ(sample(id), "ID_1");
    EXPECT_TRUE(data.GetPendingIDREFs().empty());
    EXPECT_EQ(sample(id), "ID_2");
    EXPECT_EQ(sample(idref), "ID_1");
    EXPECT_EQ(sample(idrefs), "ID_1");
    EXPECT_EQ(data.GetUsedIDs(), (std::set<std::u16string>{u"ID_1", u"ID_2"}));

    // A requested IDREF value that is no ID yet waits for one; one that an ID holds does not.
    QoSymbol out;
    ASSERT_TRUE(data.AssignSample(idref, out, QoSymbol(u"later"), QoSymbol(), true, false));
    ASSERT_TRUE(data.AssignSample(idref, out, QoSymbol(u"ID_2"), QoSymbol(), true, false));
    EXPECT_EQ(data.GetPendingIDREFs(), (std::set<std::u16string>{u"later"}));
    EXPECT_EQ(sample(id), "later");
    // Taken once, a value is no candidate for a second ID.
    EXPECT_EQ(sample(id), "ID_3");
}

// A QName's prefix follows the generated document's map: a namespace that the map binds to another
// prefix is written with that one.
TEST_F(SampleValueTest, QNamePrefixesFollowTheGeneratedDocument)
{
    const QoSymbol schema = LoadSchema(R"(
        <xs:simpleType name='q'><xs:restriction base='xs:QName'><xs:enumeration value='t:a'/><xs:enumeration value='t:b'/></xs:restriction></xs:simpleType>
        <xs:notation name='gif' public='image/gif'/>
        <xs:simpleType name='n'><xs:restriction base='xs:NOTATION'><xs:enumeration value='t:gif'/></xs:restriction></xs:simpleType>
    )");
    ASSERT_TRUE(schema.GetPointer());
    EXPECT_EQ(Sample(schema, u"q"), "t:a");
    EXPECT_EQ(Sample(schema, u"n"), "t:gif");

    QoXMLValidatorNamespacePrefixMap map;
    map.AddNamespace(QoSymbol(u"urn:elsewhere"), u"t", true);
    map.AddNamespaceWithoutPrefix(QoSymbol(u"urn:t"));
    QoXMLValidatorSampleXMLSettings settings;
    settings.prefixMap = &map;
    EXPECT_EQ(Sample(schema, u"q", nullptr, settings), "n1:a");
    EXPECT_TRUE(map.Find(QoSymbol(u"urn:t"))->used);
    // The default namespace of the generated document needs no prefix at all.
    QoXMLValidatorNamespacePrefixMap defaults;
    defaults.AddNamespace(QoSymbol(u"urn:t"), u"", true);
    defaults.AssignPrefixes();
    settings.prefixMap = &defaults;
    EXPECT_EQ(Sample(schema, u"q", nullptr, settings), "a");
    EXPECT_TRUE(defaults.IsDefaultUsed());
}

// A complex type's own examples serve its simple content; a derived type without examples finds
// its base's.
TEST_F(SampleValueTest, ComplexTypesWithExamples)
{
    const QoSymbol schema = LoadSchema(R"(
        <xs:complexType name='base'>
          <xs:annotation><xs:appinfo><e:exampleValues xmlns:e='urn:x-ontoforge:schema-extensions:example-values'>
            <e:example value='-1'/><e:example value='42'/></e:exampleValues></xs:appinfo></xs:annotation>
          <xs:simpleContent><xs:extension base='xs:positiveInteger'/></xs:simpleContent></xs:complexType>
        <xs:complexType name='derived'><xs:simpleContent><xs:restriction base='t:base'>
          <xs:maxInclusive value='7'/></xs:restriction></xs:simpleContent></xs:complexType>
    )");
    ASSERT_TRUE(schema.GetPointer());
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    // The first example the content type accepts.
    EXPECT_EQ(Sample(schema, u"base"), "42");
    // No examples of its own: the facets decide; the base's would not fit anyway.
    EXPECT_EQ(Sample(schema, u"derived"), "7");
    QoXMLValidatorSampleXMLGeneratorImpl run{QoXMLValidatorSampleXMLSettings()};
    const QoSymbol base = s->Find(SymbolSpaceTypes, u"base");
    EXPECT_EQ(run.GetDataGenerator()
                  .FindComplexTypeWithSampleHints(s->Find(SymbolSpaceTypes, u"derived"))
                  .GetPointer(),
              base.GetPointer());
    EXPECT_EQ(run.GetDataGenerator().FindComplexTypeWithSampleHints(base).GetPointer(), base.GetPointer());
    // Examples off: the datatype's own sample.
    QoXMLValidatorSampleXMLSettings plain;
    plain.useSampleValueHints = false;
    bool made = false;
    EXPECT_NE(Sample(schema, u"base", &made, plain), "42");
    EXPECT_TRUE(made);
}
