/*
 * Flattens the type of each named element or attribute declaration into a chain of restriction
 * levels, then walks an instance tree and tests its text and attribute values against those
 * chains. ReadSchema must come first: it fills a SchemaReading, which CheckInstance only reads,
 * and that object has to outlive the check because its entries point into the tree it holds. Named
 * types are indexed before declarations are read, as a declaration may refer to a type further
 * down. A verdict counts only while both the reading's own cause and the one CheckInstance sets
 * are empty.
 */
#pragma once

// The simple types of a schema from the W3C suites, read without the schema components: the
// element and attribute declarations whose types are built-in types or restrictions of them with
// facets. Every element and attribute of an instance whose name is declared with such a type is
// checked through the datatypes, as the components will check it; what needs more (lists, unions,
// xsi:type, names declared twice with different types ...) comes back as a cause.

#include <set>

#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuiteDocument.h"

namespace QoXSSuite
{
inline const std::u16string kXSD = u"http://www.w3.org/2001/XMLSchema";

// One simple type as a chain of restriction levels, most basic first.
struct SimpleType
{
    // A direct use of a built-in type is one level without facets, and each restriction adds one.
    // If B (minLength 2) restricts A (maxLength 5) and A restricts string, the chain is string
    // without facets, then maxLength 5, then minLength 2, all three with the base "string".
    std::vector<Restriction> levels;
    std::string unsupported; // the cause when the datatypes alone cannot judge it
};

struct SchemaReading
{
    // Keyed by local name alone; the nodes belong to the document below.
    std::map<std::u16string, const QoXMLData*> namedTypes;
    std::map<std::u16string, SimpleType> elements, attributes;
    std::set<std::u16string> conflicting;
    // A cause that concerns the whole schema. CheckInstance does not look at it, so the caller has
    // to.
    std::string unsupported;
    Document document;
};

// Codes outside 3 to 46 are turned away, and ResolveTypeName then reports the name as its cause.
inline bool IsBuiltinName(const std::string& name)
{
    return GetBuiltinTypeCode(QoString(QoXSDatatypeTestSupport::Widen(name).c_str())) >= 3 &&
           GetBuiltinTypeCode(QoString(QoXSDatatypeTestSupport::Widen(name).c_str())) <= 46;
}

// Declared ahead because this function and ResolveSimpleType call each other.
inline void ResolveTypeName(const std::u16string& qname, const QoXMLData* scope, SchemaReading& s,
                            SimpleType& out, int depth);

// Appends to out the levels of the base first and its own level last, so the recursion must come
// before the push. The first list, union or restriction child decides the result.
inline void ResolveSimpleType(const QoXMLData* simpleType, SchemaReading& s, SimpleType& out, int depth)
{
    for (QoXMLData* child : Elements(simpleType))
    {
        const std::u16string kind = LocalName(child);
        if (kind == u"list" || kind == u"union")
        {
            out.unsupported = QoXSDatatypeTestSupport::Narrow(kind.c_str()) + " types";
            return;
        }
        if (kind != u"restriction")
            continue;
        std::u16string base;
        // A restriction names its base in an attribute or holds it as an inner simple type; both
        // ways lead to the levels below this one.
        if (Attribute(child, u"base", base))
            ResolveTypeName(base, child, s, out, depth + 1);
        else
            for (QoXMLData* inner : Elements(child))
                if (LocalName(inner) == u"simpleType")
                    ResolveSimpleType(inner, s, out, depth + 1);
        // A cause from further down ends the chain here, before a level is added to a base that
        // could not be resolved.
        if (!out.unsupported.empty())
            return;
        Restriction level;
        // Every level repeats the name of the built-in type at the front, not that of its direct
        // base. It stays empty when the restriction gave no base at all.
        level.base = out.levels.empty() ? std::string() : out.levels.front().base;
        for (QoXMLData* facet : Elements(child))
        {
            std::u16string value;
            // The inner simple type was already used as the base above, and an annotation
            // restricts nothing.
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

// Splits "xs:int" into the prefix "xs" and the local name "int"; a name without a colon is looked
// up with the empty prefix. A built-in type ends the recursion with one level, a named type of the
// schema continues it.
inline void ResolveTypeName(const std::u16string& qname, const QoXMLData* scope, SchemaReading& s,
                            SimpleType& out, int depth)
{
    const size_t colon = qname.find(u':');
    const std::u16string prefix = colon == std::u16string::npos ? u"" : qname.substr(0, colon);
    const std::u16string local = colon == std::u16string::npos ? qname : qname.substr(colon + 1);
    std::u16string ns;
    LookupNamespace(scope, prefix, ns);
    // Types that restrict each other would recurse without end. Each step to a base adds one to
    // the depth, so the chain is given up at depth 21, even when it is merely long.
    if (depth > 20)
    {
        out.unsupported = "circular types";
        return;
    }
    if (ns == kXSD)
    {
        const std::string name = QoXSDatatypeTestSupport::Narrow(local.c_str());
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
        // ReadDeclarations compares against this exact text to leave such declarations out; change
        // both together.
        out.unsupported = "complex or unknown types";
        return;
    }
    ResolveSimpleType(it->second, s, out, depth);
}

// The first declaration of a name stays in the table; a later one that differs only marks the name
// as conflicting.
inline void Declare(std::map<std::u16string, SimpleType>& table, SchemaReading& s, const std::u16string& name,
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
        // Two plain "int" declarations agree. Two uses of one named restriction do not, since
        // their chains have two levels or more.
        return a.unsupported == b.unsupported && a.levels.size() == 1 && b.levels.size() == 1 &&
               a.levels[0].base == b.levels[0].base && a.levels[0].facets.empty() &&
               b.levels[0].facets.empty();
    };
    if (!same(it->second, t))
        s.conflicting.insert(name);
}

inline void ReadDeclarations(const QoXMLData* node, SchemaReading& s)
{
    for (QoXMLData* child : Elements(node))
    {
        const std::u16string kind = LocalName(child);
        std::u16string name, type;
        // A declaration that only refers to another has no name and is passed over here.
        if ((kind == u"element" || kind == u"attribute") && Attribute(child, u"name", name))
        {
            SimpleType t;
            bool simple = false;
            if (Attribute(child, u"type", type))
            {
                ResolveTypeName(type, child, s, t, 0);
                // Names of complex or unknown types stay out of the tables, so CheckInstance
                // passes over their own text but still visits their children.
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
        // Goes into every child, so declarations nested in complex types and groups are found as
        // well as the global ones.
        ReadDeclarations(child, s);
    }
}

// The verdict of the datatypes on one instance; cause is set when they cannot judge it.
inline bool CheckInstance(QoXMLData* element, const SchemaReading& s, std::string& cause)
{
    // The walk goes on after a cause is set, and a later cause replaces an earlier one. The result
    // may therefore be true or false beside a cause, which has to be looked at first.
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
        // Searching for "ength" catches length, minLength and maxLength with one test, whatever
        // the case of the L.
        for (const Restriction& level : t.levels)
            for (const Facet& f : level.facets)
                if (f.name.find(u"ength") != std::u16string::npos &&
                    (t.levels.front().base == "QName" || t.levels.front().base == "NOTATION"))
                    cause = "length facets on QName (XML Schema 1.0's second edition leaves them unapplied)";
        // Each level judges the value with its own facets; the white space of every level applies.
        for (const Restriction& level : t.levels)
        {
            // A copy, because white space facets of other levels are added to it. If one level
            // collapses white space and the next sets maxLength 3, the second must also see the
            // collapse before it judges "  abc  ".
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
    // Attributes stand before the other children, so the loop ends at the first node that is not
    // one.
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos) && pos->node->IsAttribute();
         pos = pos->next)
    {
        const std::u16string attribute = pos->node->GetName();
        if (attribute.rfind(u"xmlns", 0) == 0 || attribute.rfind(u"xsi:", 0) == 0)
            continue;
        // For "p:a" this looks up "a". Without a colon, find gives npos, and adding one wraps to
        // 0, so the whole name is kept.
        auto a = s.attributes.find(attribute.substr(attribute.find(u':') + 1));
        if (a != s.attributes.end())
            check(a->second, AttributeValue(pos->node));
    }
    // The recursive call stands on the left of && so that children are visited, and their causes
    // collected, even after a value has failed.
    for (QoXMLData* child : Elements(element))
        valid = CheckInstance(child, s, cause) && valid;
    return valid;
}

// The XML Schema 1.0 answer of a test: "valid", "invalid" or "" when the test is for 1.1 only.
inline std::u16string Expected(const QoXMLData* test)
{
    std::u16string version, answer;
    if (Attribute(test, u"version", version) && version == u"1.1")
        return u"";
    for (QoXMLData* e : Elements(test))
        if (LocalName(e) == u"expected")
        {
            std::u16string v, validity;
            Attribute(e, u"validity", validity);
            // An entry without a version or for 1.0 replaces what was found before, one for 1.1 is
            // never taken, and another version counts only while there is no answer yet. With 1.1
            // "invalid" followed by 1.0 "valid", the answer is "valid".
            if (!Attribute(e, u"version", v) || v == u"1.0" || answer.empty())
                if (!Attribute(e, u"version", v) || v != u"1.1")
                    answer = validity;
        }
    return answer;
}

inline std::u16string Href(const QoXMLData* test, const std::u16string& documentKind)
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

// The declarations of a schema file; they point into its tree, which the reading keeps.
inline std::unique_ptr<SchemaReading> ReadSchema(const std::filesystem::path& file)
{
    auto reading = std::make_unique<SchemaReading>();
    reading->document = Load(file);
    // The result is never null: a failed load gives empty tables and a cause.
    if (reading->document == nullptr)
    {
        reading->unsupported = "schemas the parser refuses";
        return reading;
    }
    QoXMLData* root = Root(reading->document);
    for (QoXMLData* top : Elements(root))
    {
        std::u16string name;
        if (LocalName(top) == u"simpleType" && Attribute(top, u"name", name))
            reading->namedTypes[name] = top;
        // Reading continues with this file's own declarations, but the cause tells that the tables
        // may lack types from elsewhere.
        if (LocalName(top) == u"include" || LocalName(top) == u"import" || LocalName(top) == u"redefine")
            reading->unsupported = "include, import and redefine";
    }
    ReadDeclarations(root, *reading);
    return reading;
}
} // namespace QoXSSuite
