// Sample values of every built-in type restricted by each of its facets and by every pair of them,
// judged by the project's validator, libxml2's schema validator (what xmllint --schema runs, in this
// process) and python3-xmlschema (one process for all values): each value must pass all three, or the
// placeholder must come for a cause listed here.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleJudges.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/PythonPeer.h"

namespace
{
// Facets of one built-in type, each one element; every one and every pair of them is tried.
struct TypeFacets
{
    // Local name without the xs prefix, which the test adds; labels use it as it stands.
    const char* type;
    // Ready-made XML. One string may hold two elements, as Enumeration does, and still counts as
    // one facet when pairs are formed.
    std::vector<std::string> facets;
};

// The value stands in single quotes, so an apostrophe must be escaped as well as an ampersand. A
// less-than sign passes through unchanged, so callers must not hand one in.
std::string Facet(const char* name, const std::string& value)
{
    std::string escaped;
    for (char c : value)
        escaped += c == '&' ? std::string("&amp;") : c == '\'' ? std::string("&apos;") : std::string(1, c);
    return std::string("<xs:") + name + " value='" + escaped + "'/>";
}

// Inclusive and exclusive facets share the same bounds, so a sample equal to a bound is right for
// one and wrong for the other. Of the six pairs among the four, Compatible leaves four: a lower
// with an upper bound each time.
std::vector<std::string> Range(const std::string& lo, const std::string& hi)
{
    return {Facet("minInclusive", lo), Facet("maxInclusive", hi), Facet("minExclusive", lo),
            Facet("maxExclusive", hi)};
}

// The unit depends on the base: characters for strings, octets for the binary types, items for
// lists. The given length must lie from 2 to 10 to agree with the enumeration values paired with
// the other two facets.
std::vector<std::string> Lengths(const std::string& length)
{
    return {Facet("length", length), Facet("minLength", "2"), Facet("maxLength", "10")};
}

// Both values travel in one string, so they are never split up: a pair with another facet offers
// the generator two candidates.
std::vector<std::string> Enumeration(const std::string& a, const std::string& b)
{
    return {Facet("enumeration", a) + Facet("enumeration", b)};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    // Keeps the order of the parts. Labels name facets in that order, and the list of known
    // placeholders is matched against the labels.
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The facets of an entry are chosen to fit together: wherever there is an enumeration, both its
// values satisfy the entry's pattern, bounds, digit and length facets. For integer, -3 and 7 lie
// within -20 and 90, have at most two digits and match the pattern. Keep this when changing a
// value, or a pair may have no valid value at all.
std::vector<TypeFacets> BuiltInTypes()
{
    std::vector<TypeFacets> out;
    // The bounds fit the narrowest of the five, byte, which runs from -128 to 127.
    for (const char* t : {"integer", "long", "int", "short", "byte"})
        out.push_back({t, Join({Range("-20", "90"),
                                {Facet("totalDigits", "2"), Facet("pattern", "-?[0-9]{1,2}")},
                                Enumeration("-3", "7")})});
    // The upper bound stays below zero because negativeInteger does not contain it.
    for (const char* t : {"nonPositiveInteger", "negativeInteger"})
        out.push_back({t, Join({Range("-90", "-3"),
                                {Facet("totalDigits", "2"), Facet("pattern", "-[0-9]{1,2}")},
                                Enumeration("-10", "-5")})});
    // The lower bound is above zero for positiveInteger, and 90 is within unsignedByte's 255.
    for (const char* t : {"nonNegativeInteger", "positiveInteger", "unsignedLong", "unsignedInt",
                          "unsignedShort", "unsignedByte"})
        out.push_back({t, Join({Range("3", "90"),
                                {Facet("totalDigits", "2"), Facet("pattern", "[0-9]{1,2}")},
                                Enumeration("5", "7")})});
    // The pattern demands a decimal point, so a plain integer such as 3, fine for the bounds, is
    // not enough here.
    out.push_back({"decimal", Join({Range("-2.5", "90.75"),
                                    {Facet("totalDigits", "5"), Facet("fractionDigits", "2"),
                                     Facet("pattern", "-?[0-9]+\\.[0-9]{1,2}")},
                                    Enumeration("1.5", "2.25")})});
    // Both bounds and both enumeration values are exact in binary, so rounding cannot make the
    // judges disagree at a bound.
    for (const char* t : {"float", "double"})
        out.push_back(
            {t,
             Join({Range("-2.5", "90.5"), {Facet("pattern", "[0-9]+\\.[0-9]")}, Enumeration("1.5", "2.5")})});
    // Durations are only partly ordered: P1M against P30D is undecided. Bounds in days alone
    // compare clearly with other day counts.
    out.push_back({"duration",
                   Join({Range("P1D", "P20D"), {Facet("pattern", "P[0-9]+D")}, Enumeration("P2D", "P3D")})});
    // Written without a time zone throughout, since a zoned and an unzoned value close to each
    // other have no defined order.
    out.push_back({"dateTime", Join({Range("2001-01-01T00:00:00", "2009-12-31T23:00:00"),
                                     {Facet("pattern", "200[0-9]-.*")},
                                     Enumeration("2003-05-06T07:08:09", "2004-01-01T00:00:00")})});
    out.push_back({"date", Join({Range("2001-01-01", "2009-12-31"),
                                 {Facet("pattern", "200[0-9]-.*")},
                                 Enumeration("2003-05-06", "2004-07-08")})});
    out.push_back({"time", Join({Range("01:00:00", "22:30:00"),
                                 {Facet("pattern", "[01][0-9]:.*")},
                                 Enumeration("03:04:05", "11:00:00")})});
    out.push_back({"gYearMonth", Join({Range("2001-02", "2009-11"),
                                       {Facet("pattern", "200[0-9]-.*")},
                                       Enumeration("2003-05", "2004-07")})});
    out.push_back(
        {"gYear",
         Join({Range("2001", "2009"), {Facet("pattern", "200[0-9]")}, Enumeration("2003", "2004")})});
    out.push_back({"gMonthDay", Join({Range("--02-03", "--11-28"),
                                      {Facet("pattern", "--0[0-9]-.*")},
                                      Enumeration("--03-04", "--05-06")})});
    out.push_back(
        {"gDay",
         Join({Range("---03", "---28"), {Facet("pattern", "---1[0-9]")}, Enumeration("---12", "---15")})});
    out.push_back(
        {"gMonth",
         Join({Range("--02", "--11"), {Facet("pattern", "--0[0-9]")}, Enumeration("--03", "--05")})});
    // XML Schema allows no enumeration, bounds or lengths on boolean.
    out.push_back({"boolean", {Facet("pattern", "true|false")}});
    // abc and bab are valid NCNames, so the same values serve all nine types, the strictest
    // included.
    for (const char* t :
         {"string", "normalizedString", "token", "NMTOKEN", "Name", "NCName", "ID", "IDREF", "ENTITY"})
        out.push_back({t, Join({Lengths("3"), {Facet("pattern", "[a-c]{2,4}")}, Enumeration("abc", "bab")})});
    out.push_back(
        {"language",
         Join({Lengths("5"), {Facet("pattern", "[a-z]{2}(-[A-Z]{2})?")}, Enumeration("en-GB", "de-AT")})});
    out.push_back(
        {"anyURI", Join({Lengths("5"), {Facet("pattern", "urn:[a-z]+")}, Enumeration("urn:a", "urn:b")})});
    // Three octets make six hex digits, so 0A0B0C has length 3, not 6. Likewise the four base64
    // characters YWFh below stand for three octets.
    out.push_back(
        {"hexBinary",
         Join({Lengths("3"), {Facet("pattern", "([0-9A-F]{2})+")}, Enumeration("0A0B0C", "FFFFFF")})});
    out.push_back({"base64Binary",
                   Join({Lengths("3"), {Facet("pattern", "[A-Za-z0-9+/=]+")}, Enumeration("YWFh", "YWJj")})});
    // The prefix t has to be bound wherever a value is judged; the test does so separately for
    // each of the three judges.
    out.push_back({"QName", Join({{Facet("pattern", "t:[a-z]+")}, Enumeration("t:a", "t:bb")})});
    // Length 3 means three items, as in a b c, while the pattern applies to the whole text and
    // must therefore admit the space.
    for (const char* t : {"NMTOKENS", "IDREFS", "ENTITIES"})
        out.push_back(
            {t, Join({Lengths("3"), {Facet("pattern", "[a-c ]+")}, Enumeration("a b c", "b c a")})});
    return out;
}

std::string FacetName(const std::string& facet)
{
    // Skips the opening bracket and xs: (four characters) and reads up to the first space. For an
    // enumeration of two elements that gives the name of the first, which is the name of both.
    return facet.substr(4, facet.find(' ') - 4);
}

// Pairs that a schema may not hold in one restriction.
bool Compatible(const std::string& a, const std::string& b)
{
    // Each pair is listed in one order and looked up in both, so callers need not care which facet
    // comes first.
    const std::set<std::pair<std::string, std::string>> excluded = {{"length", "minLength"},
                                                                    {"length", "maxLength"},
                                                                    {"minInclusive", "minExclusive"},
                                                                    {"maxInclusive", "maxExclusive"}};
    return !excluded.count({a, b}) && !excluded.count({b, a});
}

// One simple type of the generated schema. Its position in the vector is what later steps use to
// refer to it.
struct Case
{
    std::string name;   // the simple type's name
    std::string label;  // base type and facet names
    std::string facets; // the restriction's children
    std::string base;   // the restriction's base
};

// Placeholders that the grammar leaves no other choice for, by label.
struct KnownPlaceholder
{
    // Must equal the label the test builds: type, then the facets in the order BuiltInTypes lists
    // them. With pattern before minExclusive the entry would match no case.
    const char* label;
    const char* cause;
};
const KnownPlaceholder knownPlaceholders[] = {
    {"duration minExclusive pattern",
     "the pattern's shortest text P0D lies below the bound, and the step from the "
     "bound (P1Y) leaves the pattern"},
};

std::string Hex(const std::string& s)
{
    return PythonPeer::HexBytes(s);
}
} // namespace

// Gives the test a suite name of its own and adds nothing to the fixture.
class SampleValuePeerTest : public SchemaFixture
{
};

// All cases go into one schema, which is loaded once. Three passes follow: the first generates the
// values and asks the project's validator, the second asks libxml2, the third Python. Cases that
// end in a placeholder drop out in the first pass, so the later ones work on lines and judged,
// which grow in step.
TEST_F(SampleValuePeerTest, EveryBuiltInTypeWithPairsOfItsFacets)
{
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    }
    std::vector<Case> cases;
    auto add = [&](const std::string& base, const std::string& label, const std::string& facets) {
        // The size is read before the push, so the first case is c0 and the number in a name is
        // the case's index. The leading letter makes it a valid XML name.
        cases.push_back({"c" + std::to_string(cases.size()), label, facets, base});
    };
    for (const TypeFacets& t : BuiltInTypes())
    {
        const std::string base = std::string("xs:") + t.type;
        // The bare base type, with an empty restriction.
        add(base, t.type, "");
        for (size_t i = 0; i < t.facets.size(); ++i)
        {
            add(base, std::string(t.type) + " " + FacetName(t.facets[i]), t.facets[i]);
            // Starting after i takes each pair once. The six facets of duration give 15 pairs,
            // less the two excluded, which with the six single facets and the bare type makes 20
            // cases.
            for (size_t j = i + 1; j < t.facets.size(); ++j)
                if (Compatible(FacetName(t.facets[i]), FacetName(t.facets[j])))
                    add(base,
                        std::string(t.type) + " " + FacetName(t.facets[i]) + " " + FacetName(t.facets[j]),
                        t.facets[i] + t.facets[j]);
        }
    }
    // NOTATION only by enumeration; lists and unions of the user's own.
    add("xs:NOTATION", "NOTATION enumeration", Facet("enumeration", "t:gif"));
    add("xs:NOTATION", "NOTATION enumeration pattern",
        Facet("enumeration", "t:gif") + Facet("pattern", "t:g.*"));
    // The labels carry the facets' full text, since names alone would not tell minLength 0 from
    // minLength 3. With maxLength 0 the empty list is the one valid value.
    for (const std::string& facets :
         {std::string(), Facet("length", "2"), Facet("minLength", "0"), Facet("minLength", "3"),
          Facet("maxLength", "0"), Facet("minLength", "0") + Facet("maxLength", "0"),
          Facet("pattern", "[1-3 ]+"), Facet("enumeration", "1 2") + Facet("enumeration", "3"),
          Facet("length", "2") + Facet("pattern", "[0-9 ]+")})
        add("t:intList", "list of int " + facets, facets);
    // The pattern 2.* can be met through either member, by a date such as 2001-02-03 or an integer
    // such as 2.
    for (const std::string& facets : {std::string(), Facet("pattern", "[0-9]+"), Facet("pattern", "2.*"),
                                      Facet("enumeration", "2001-02-03") + Facet("enumeration", "4")})
        add("t:intOrDate", "union of date and int " + facets, facets);

    // The notation must be declared, because an enumeration on NOTATION may name declared
    // notations only.
    std::string body =
        "<xs:notation name='gif' public='image/gif'/>"
        "<xs:simpleType name='intList'><xs:list itemType='xs:int'/></xs:simpleType>"
        "<xs:simpleType name='intOrDate'><xs:union memberTypes='xs:date xs:int'/></xs:simpleType>";
    // libxml2 takes an ENTITY value only where the instance's DTD declares that unparsed entity, and
    // refuses these types' enumerations in a schema: it reads the schema without them.
    auto entityBased = [](const Case& c) { return c.base == "xs:ENTITY" || c.base == "xs:ENTITIES"; };
    std::string libxml2Body = body;
    for (const Case& c : cases)
    {
        // The type serves the project's validator and Python, which look it up by name. The
        // element, ec0 for the type c0, is there for libxml2, which judges documents.
        const std::string declarations =
            "<xs:simpleType name='" + c.name + "'><xs:restriction base='" + c.base + "'>" + c.facets +
            "</xs:restriction></xs:simpleType><xs:element name='e" + c.name + "' type='t:" + c.name + "'/>";
        body += declarations;
        if (!entityBased(c))
            libxml2Body += declarations;
    }
    const std::string libxml2Path = folder / "libxml2.xsd";
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before libxml2 opens it.
    std::ofstream(libxml2Path, std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' targetNamespace='urn:t'>"
        << libxml2Body << "</xs:schema>";
    const QoSymbol schema = LoadSchema(body);
    ASSERT_TRUE(schema.GetPointer());
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());

    // QName values resolve "t" as the generated document would declare it.
    NodeHolder document = NewDocument();
    // Belongs to the document once appended, so the document must stay in scope as long as the
    // validator is given this element.
    auto* context = new QoXMLDataElement(u"context", nullptr, document->GetStore());
    document->AppendChild(context);
    context->AppendNewAttribute(u"xmlns:t", u"urn:t");

    std::map<std::string, std::string> known;
    for (const KnownPlaceholder& k : knownPlaceholders)
        known[k.label] = k.cause;
    std::vector<std::string> lines;
    // Index into cases for each entry of lines. If case 1 ends in a placeholder, judged holds 0
    // and 2, and the second line belongs to case 2.
    std::vector<size_t> judged;
    std::map<std::string, int> placeholdersByCause;
    int made = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        QoXMLVal_SimpleTypeDefinitionImpl* type =
            AsSimpleType(s->Find(SymbolSpaceTypes, SchemaU16(c.name).c_str()));
        ASSERT_NE(type, nullptr) << c.label;
        // The generator takes a symbol, while the lookup above was narrowed to a plain pointer.
        QoSymbol held;
        held = type;
        QoString text;
        if (!GenerateSampleValue(QoXMLValidatorSampleXMLSettings(), held, text))
        {
            // Even without a value the text is set, to this fixed wording.
            EXPECT_EQ(text.ToUTF8String(), "**** VALID TEXT REQUIRED ****");
            auto cause = known.find(c.label);
            // A placeholder is accepted for a listed label alone. In both cases nothing is added
            // to lines or judged, which keeps them parallel.
            if (cause == known.end())
                ADD_FAILURE() << "placeholder for " << c.label;
            else
                ++placeholdersByCause[cause->second];
            continue;
        }
        ++made;
        const std::string value = text.ToUTF8String();
        // Set around the single call, so that t:a resolves here and no context is left behind.
        validator->SetInstanceNamespaceContext(context);
        const bool ours = type->ValidateValue(QoSymbol(text.c_str()), true, nullptr);
        validator->SetInstanceNamespaceContext(nullptr);
        EXPECT_TRUE(ours) << c.label << ": '" << value << "' refused by the project's validator";
        lines.push_back(c.name + " " + Hex(value));
        judged.push_back(i);
    }

    // Python reads the full schema that LoadSchema stored, ENTITY types included, not the reduced
    // one written for libxml2.
    const std::string schemaPath = folder / ("s" + std::to_string(counter) + ".xsd");
    Libxml2Judge libxml2(libxml2Path);
    // Without a readable schema every document below would be refused, so one message ends the
    // test instead.
    ASSERT_TRUE(libxml2.Ready()) << "libxml2 does not read the schema";
    size_t byLibxml2 = 0;
    for (size_t k = 0; k < judged.size(); ++k)
    {
        const Case& c = cases[judged[k]];
        // These types are absent from the schema libxml2 read, so their elements would be unknown
        // to it.
        if (entityBased(c))
            continue;
        ++byLibxml2;
        // Takes the value back from the line's second field. This has to happen before the path is
        // inserted below, which moves every line up by one.
        const std::string value = PythonPeer::BytesFromHex(lines[k].substr(lines[k].find(' ') + 1));
        EXPECT_TRUE(libxml2.Accepts(SampleElementDocument("t:e" + c.name, "xmlns:t='urn:t'", value)))
            << c.label << ": '" << value << "' refused by libxml2";
    }
    // The script expects the path first. From here on value k stands in lines[k + 1].
    lines.insert(lines.begin(), Hex(schemaPath));
    // Builds the schema once, then prints one verdict per remaining line. The namespaces argument
    // binds t for QName and NOTATION values.
    const std::vector<std::string> verdicts = PythonPeer::Run(R"PY(
import xmlschema
schema = xmlschema.XMLSchema10(bytes.fromhex(lines[0]).decode())
for line in lines[1:]:
    name, value = line.split(' ')
    text = bytes.fromhex(value).decode()
    t = schema.maps.types['{urn:t}' + name]
    print('ok' if t.is_valid(text, namespaces={'t': 'urn:t'}) else 'bad')
)PY",
                                                              lines);
    // Both vectors are indexed together below, so a missing verdict must stop the test.
    ASSERT_EQ(verdicts.size(), judged.size());
    // The message shows the type's name and the value in hex, as sent to Python.
    for (size_t k = 0; k < judged.size(); ++k)
        EXPECT_EQ(verdicts[k], "ok") << cases[judged[k]].label << ": '" << lines[k + 1]
                                     << "' refused by xmlschema";

    std::set<std::string> labels;
    for (const Case& c : cases)
        labels.insert(c.label);
    // Catches a list entry that matches no case, for instance after a facet was renamed or moved.
    for (const KnownPlaceholder& k : knownPlaceholders)
        EXPECT_TRUE(labels.count(k.label)) << k.label << " is no case";
    size_t listed = 0;
    for (const auto& [cause, n] : placeholdersByCause)
        listed += n;
    // Every listed entry must have come up as a placeholder. With one entry listed must be 1; if
    // that case yields a value it stays 0 and the test fails.
    EXPECT_EQ(listed, std::size(knownPlaceholders))
        << "a listed placeholder now has a value: take it off the list";
    std::cout << "  " << cases.size() << " types: " << made
              << " values valid under the project and xmlschema, " << byLibxml2
              << " of them judged by libxml2 too";
    for (const auto& [cause, n] : placeholdersByCause)
        std::cout << "; " << n << " placeholders (" << cause << ")";
    std::cout << "\n";
}
