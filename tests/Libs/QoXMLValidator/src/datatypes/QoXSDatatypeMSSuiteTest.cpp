// The datatype set of the W3C schema suite (msMeta/DataTypes_w3c.xml over msData/datatypes), XML
// Schema 1.0 answers. Without the schema components, each schema is read for the simple types of its
// element and attribute declarations (built-in types, and restrictions of them with facets); every
// element and attribute of an instance whose name is declared with such a type is checked through
// the datatypes, as the components will check it. Groups that need more are counted by cause:
// schema validity (legal facet values and the like), pattern facets, lists, unions, xsi:type and
// names declared with two different types.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>

#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuiteDocument.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace QoXSDatatypeTestSupport;
using namespace QoXSSuite;

namespace
{
const std::u16string kXSD = u"http://www.w3.org/2001/XMLSchema";

// One simple type as a chain of restriction levels, most basic first.
struct SimpleType
{
    std::vector<Restriction> levels;
    std::string unsupported; // the cause when the datatypes alone cannot judge it
};

struct SchemaReading
{
    std::map<std::u16string, const QoXMLData*> namedTypes;
    std::map<std::u16string, SimpleType> elements, attributes;
    std::set<std::u16string> conflicting;
    std::string unsupported;
};

bool IsBuiltinName(const std::string& name)
{
    return GetBuiltinTypeCode(QoString(Widen(name).c_str())) >= 3 &&
           GetBuiltinTypeCode(QoString(Widen(name).c_str())) <= 46;
}

void ResolveTypeName(const std::u16string& qname, const QoXMLData* scope, SchemaReading& s, SimpleType& out,
                     int depth);

void ResolveSimpleType(const QoXMLData* simpleType, SchemaReading& s, SimpleType& out, int depth)
{
    for (QoXMLData* child : Elements(simpleType))
    {
        const std::u16string kind = LocalName(child);
        if (kind == u"list" || kind == u"union")
        {
            out.unsupported = Narrow(kind.c_str()) + " types";
            return;
        }
        if (kind != u"restriction")
            continue;
        std::u16string base;
        if (Attribute(child, u"base", base))
            ResolveTypeName(base, child, s, out, depth + 1);
        else
            for (QoXMLData* inner : Elements(child))
                if (LocalName(inner) == u"simpleType")
                    ResolveSimpleType(inner, s, out, depth + 1);
        if (!out.unsupported.empty())
            return;
        Restriction level;
        level.base = out.levels.empty() ? std::string() : out.levels.front().base;
        for (QoXMLData* facet : Elements(child))
        {
            std::u16string value;
            if (LocalName(facet) == u"simpleType" || LocalName(facet) == u"annotation")
                continue;
            Attribute(facet, u"value", value);
            level.facets.push_back({LocalName(facet), value, facet});
        }
        out.levels.push_back(level);
        return;
    }
    out.unsupported = "a simple type without restriction";
}

void ResolveTypeName(const std::u16string& qname, const QoXMLData* scope, SchemaReading& s, SimpleType& out,
                     int depth)
{
    const size_t colon = qname.find(u':');
    const std::u16string prefix = colon == std::u16string::npos ? u"" : qname.substr(0, colon);
    const std::u16string local = colon == std::u16string::npos ? qname : qname.substr(colon + 1);
    std::u16string ns;
    LookupNamespace(scope, prefix, ns);
    if (depth > 20)
    {
        out.unsupported = "circular types";
        return;
    }
    if (ns == kXSD)
    {
        const std::string name = Narrow(local.c_str());
        if (!IsBuiltinName(name))
        {
            out.unsupported = "the type " + name;
            return;
        }
        out.levels.push_back({name, {}});
        return;
    }
    auto it = s.namedTypes.find(local);
    if (it == s.namedTypes.end())
    {
        out.unsupported = "complex or unknown types";
        return;
    }
    ResolveSimpleType(it->second, s, out, depth);
}

void Declare(std::map<std::u16string, SimpleType>& table, SchemaReading& s, const std::u16string& name,
             SimpleType t)
{
    auto it = table.find(name);
    if (it == table.end())
    {
        table[name] = std::move(t);
        return;
    }
    // Two declarations of one name: the same built-in type and no facets is harmless, else unsure.
    auto same = [](const SimpleType& a, const SimpleType& b)
    {
        return a.unsupported == b.unsupported && a.levels.size() == 1 && b.levels.size() == 1 &&
               a.levels[0].base == b.levels[0].base && a.levels[0].facets.empty() &&
               b.levels[0].facets.empty();
    };
    if (!same(it->second, t))
        s.conflicting.insert(name);
}

void ReadDeclarations(const QoXMLData* node, SchemaReading& s)
{
    for (QoXMLData* child : Elements(node))
    {
        const std::u16string kind = LocalName(child);
        std::u16string name, type;
        if ((kind == u"element" || kind == u"attribute") && Attribute(child, u"name", name))
        {
            SimpleType t;
            bool simple = false;
            if (Attribute(child, u"type", type))
            {
                ResolveTypeName(type, child, s, t, 0);
                simple = t.unsupported != "complex or unknown types";
            }
            else
                for (QoXMLData* inner : Elements(child))
                    if (LocalName(inner) == u"simpleType")
                    {
                        ResolveSimpleType(inner, s, t, 0);
                        simple = true;
                    }
                    else if (LocalName(inner) == u"complexType")
                    {
                        for (QoXMLData* content : Elements(inner))
                            if (LocalName(content) == u"simpleContent")
                                s.unsupported = "simple content of complex types";
                    }
            if (simple)
                Declare(kind == u"element" ? s.elements : s.attributes, s, name, t);
        }
        if (kind == u"complexType")
            for (QoXMLData* content : Elements(child))
                if (LocalName(content) == u"simpleContent")
                    s.unsupported = "simple content of complex types";
        ReadDeclarations(child, s);
    }
}

// The verdict of the datatypes on one instance; cause is set when they cannot judge it.
bool CheckInstance(QoXMLData* element, const SchemaReading& s, std::string& cause)
{
    bool valid = true;
    std::u16string ignored;
    if (Attribute(element, u"xsi:type", ignored) || Attribute(element, u"xsi:nil", ignored))
        cause = "xsi:type and xsi:nil";
    auto check = [&](const SimpleType& t, const std::u16string& text)
    {
        if (!t.unsupported.empty())
        {
            cause = t.unsupported;
            return;
        }
        for (const Restriction& level : t.levels)
            for (const Facet& f : level.facets)
                if (f.name == u"pattern")
                    cause = "pattern facets";
                else if (f.name.find(u"ength") != std::u16string::npos &&
                         (t.levels.front().base == "QName" || t.levels.front().base == "NOTATION"))
                    cause = "length facets on QName (XML Schema 1.0's second edition leaves them unapplied)";
        // Each level judges the value with its own facets; the white space of every level applies.
        for (const Restriction& level : t.levels)
        {
            Restriction r = level;
            r.base = t.levels.front().base;
            for (const Restriction& other : t.levels)
                for (const Facet& f : other.facets)
                    if (f.name == u"whiteSpace")
                        r.facets.push_back(f);
            if (!IsValidInstance(r, text, element))
                valid = false;
        }
    };
    const std::u16string name = LocalName(element);
    if (s.conflicting.count(name))
        cause = "a name declared with two types";
    auto it = s.elements.find(name);
    if (it != s.elements.end())
        check(it->second, ElementText(element));
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos) && pos->node->IsAttribute();
         pos = pos->next)
    {
        const std::u16string attribute = pos->node->GetName();
        if (attribute.rfind(u"xmlns", 0) == 0 || attribute.rfind(u"xsi:", 0) == 0)
            continue;
        auto a = s.attributes.find(attribute.substr(attribute.find(u':') + 1));
        if (a != s.attributes.end())
            check(a->second, pos->node->GetValue() ? pos->node->GetValue() : u"");
    }
    for (QoXMLData* child : Elements(element))
        valid = CheckInstance(child, s, cause) && valid;
    return valid;
}

// The XML Schema 1.0 answer of a test: "valid", "invalid" or "" when the test is for 1.1 only.
std::u16string Expected(const QoXMLData* test)
{
    std::u16string version, answer;
    if (Attribute(test, u"version", version) && version == u"1.1")
        return u"";
    for (QoXMLData* e : Elements(test))
        if (LocalName(e) == u"expected")
        {
            std::u16string v, validity;
            Attribute(e, u"validity", validity);
            if (!Attribute(e, u"version", v) || v == u"1.0" || answer.empty())
                if (!Attribute(e, u"version", v) || v != u"1.1")
                    answer = validity;
        }
    return answer;
}

std::u16string Href(const QoXMLData* test, const std::u16string& documentKind)
{
    for (QoXMLData* e : Elements(test))
        if (LocalName(e) == documentKind)
        {
            std::u16string href;
            Attribute(e, u"xlink:href", href);
            return href;
        }
    return u"";
}

TEST(QoXSDatatypeMSSuiteTest, InstancesOfTheDatatypeSet)
{
    const fs::path meta = fs::path(QO_TESTDATA_DIR) / "xsdtests" / "msMeta" / "DataTypes_w3c.xml";
    if (!fs::exists(meta))
        GTEST_SKIP() << "the suite is not at " << meta;
    Document metadata = Load(meta);
    ASSERT_NE(metadata, nullptr);
    std::map<std::string, int> causes;
    int agreed = 0, schemaTests = 0;
    std::vector<std::string> differ;
    std::map<fs::path, std::unique_ptr<SchemaReading>> readings;
    for (QoXMLData* group : Elements(Root(metadata)))
    {
        if (LocalName(group) != u"testGroup")
            continue;
        QoXMLData* schemaTest = nullptr;
        std::vector<QoXMLData*> instanceTests;
        for (QoXMLData* e : Elements(group))
            if (LocalName(e) == u"schemaTest")
                schemaTest = e;
            else if (LocalName(e) == u"instanceTest")
                instanceTests.push_back(e);
        if (schemaTest == nullptr)
            continue;
        ++schemaTests;
        const std::u16string schemaExpected = Expected(schemaTest);
        const fs::path schemaFile = meta.parent_path() / Narrow(Href(schemaTest, u"schemaDocument").c_str());
        for (QoXMLData* test : instanceTests)
        {
            const std::u16string expected = Expected(test);
            if (expected.empty())
            {
                ++causes["XML Schema 1.1 only"];
                continue;
            }
            if (schemaExpected != u"valid")
            {
                ++causes["the schema itself is invalid"];
                continue;
            }
            auto& reading = readings[schemaFile];
            if (!reading)
            {
                reading = std::make_unique<SchemaReading>();
                Document schema = Load(schemaFile);
                if (schema == nullptr)
                    reading->unsupported = "schemas the parser refuses";
                else
                {
                    QoXMLData* root = Root(schema);
                    for (QoXMLData* top : Elements(root))
                    {
                        std::u16string name;
                        if (LocalName(top) == u"simpleType" && Attribute(top, u"name", name))
                            reading->namedTypes[name] = top;
                        if (LocalName(top) == u"include" || LocalName(top) == u"import" ||
                            LocalName(top) == u"redefine")
                            reading->unsupported = "include, import and redefine";
                    }
                    ReadDeclarations(root, *reading);
                    // The declarations keep pointers into the schema's tree.
                    static std::vector<Document> keep;
                    keep.push_back(std::move(schema));
                }
            }
            if (!reading->unsupported.empty())
            {
                ++causes[reading->unsupported];
                continue;
            }
            const fs::path instanceFile =
                meta.parent_path() / Narrow(Href(test, u"instanceDocument").c_str());
            Document instance = Load(instanceFile);
            if (instance == nullptr)
            {
                ++causes["instances the parser refuses"];
                continue;
            }
            std::string cause;
            const bool valid = CheckInstance(Root(instance), *reading, cause);
            if (!cause.empty())
            {
                ++causes[cause];
                continue;
            }
            if (valid == (expected == u"valid"))
                ++agreed;
            else
                differ.push_back(instanceFile.filename().string() + " (" + Narrow(expected.c_str()) + ")");
        }
    }
    std::cout << "[ msData   ] " << schemaTests
              << " schema tests wait for the schema components; instance tests: " << agreed << " agree, "
              << differ.size() << " differ\n";
    for (const auto& [cause, count] : causes)
        std::cout << "[ msData   ]   " << count << " x " << cause << "\n";
    // Deliberate differences from the suite's answers, each still applying.
    const std::map<std::string, const char*> known = {
        {"time016.xml (invalid)", "'13:20:60': leap seconds are accepted"},
    };
    for (const std::string& d : differ)
        EXPECT_TRUE(known.count(d)) << d;
    for (const auto& [name, reason] : known)
        EXPECT_NE(std::find(differ.begin(), differ.end(), name), differ.end())
            << name << " no longer differs";
    EXPECT_GT(agreed, 1000);
}
} // namespace
