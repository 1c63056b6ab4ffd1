#pragma once

// Reading the schema test suites with the project's own parser: a document's tree, element
// children, local names, attribute values and the namespace declarations in scope. The facets are
// applied as the schema components will: white space first, then the value, then each facet
// through the datatype's own operations, pattern facets through the pattern engine.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDecimal.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeInteger.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype_regexpImpl.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"
#include "Libs/qocore/QoStringRef.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/PeerTreeFlattening.h"

namespace QoXSSuite
{
struct DeleteNode
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using Document = std::unique_ptr<QoXMLData, DeleteNode>;

inline Document Load(const std::filesystem::path& file)
{
    Document doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    if (!driver.ParseBufferIntoXMLData(doc.get(), peertest::OpenText(file), 89, false, false, false))
        return nullptr;
    return doc;
}

inline std::vector<QoXMLData*> Elements(const QoXMLData* node)
{
    std::vector<QoXMLData*> out;
    for (QoXMLDataChildPos pos = node->FirstNonAttributeChild(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
            out.push_back(pos->node);
    return out;
}

inline QoXMLData* Root(const Document& doc)
{
    auto elements = Elements(doc.get());
    return elements.empty() ? nullptr : elements.front();
}

inline std::u16string LocalName(const QoXMLData* node)
{
    std::u16string name = node->GetName();
    const size_t colon = name.find(u':');
    return colon == std::u16string::npos ? name : name.substr(colon + 1);
}

// The tree keeps texts as written; a value has its character and entity references replaced.
inline std::u16string ExpandReferences(const char16_t* written)
{
    QoStringRef text(written ? written : u"");
    text.UnescapeEntities(true, true);
    return std::u16string(text.c_str(), size_t(text.GetLength()));
}

// An attribute's value as XML gives it: line breaks and tabs written as such become spaces, then
// the references are replaced (so that "&#x9;" stays a tab).
inline std::u16string AttributeValue(QoXMLData* attribute)
{
    const char16_t* v = attribute->GetValue();
    std::u16string written;
    for (const char16_t* p = v ? v : u""; *p != 0; ++p)
        if (!(p[0] == u'\r' && p[1] == u'\n'))
            written += (*p == u'\t' || *p == u'\n' || *p == u'\r') ? u' ' : *p;
    return ExpandReferences(written.c_str());
}

// The attribute's value; absent gives false.
inline bool Attribute(const QoXMLData* node, const std::u16string& name, std::u16string& value)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos) && pos->node->IsAttribute();
         pos = pos->next)
        if (name == pos->node->GetName())
        {
            value = AttributeValue(pos->node);
            return true;
        }
    return false;
}

// The namespace bound to a prefix at this element ("" for the default); false when unbound.
inline bool LookupNamespace(const QoXMLData* node, const std::u16string& prefix, std::u16string& ns)
{
    const std::u16string attribute = prefix.empty() ? u"xmlns" : u"xmlns:" + prefix;
    for (; node != nullptr && node->IsElement(); node = node->GetParent())
        if (Attribute(node, attribute, ns))
            return true;
    if (prefix == u"xml")
    {
        ns = u"http://www.w3.org/XML/1998/namespace";
        return true;
    }
    ns.clear();
    return prefix.empty();
}

inline std::u16string ElementText(QoXMLData* element)
{
    return ExpandReferences(element->GetValue());
}

// The whiteSpace facet: 0 preserve, 1 replace, 2 collapse.
inline std::u16string ApplyWhiteSpace(const std::u16string& text, int mode)
{
    std::u16string out;
    for (char16_t c : text)
        out += (mode > 0 && (c == u'\t' || c == u'\n' || c == u'\r')) ? u' ' : c;
    if (mode < 2)
        return out;
    std::u16string collapsed;
    for (char16_t c : out)
        if (c != u' ' || (!collapsed.empty() && collapsed.back() != u' '))
            collapsed += c;
    if (!collapsed.empty() && collapsed.back() == u' ')
        collapsed.pop_back();
    return collapsed;
}

inline int BuiltinWhiteSpace(const std::string& type)
{
    return type == "string" ? 0 : type == "normalizedString" ? 1 : 2;
}

struct Facet
{
    std::u16string name;
    std::u16string value;
    const QoXMLData* element; // for the namespaces of QName values
};

struct Restriction
{
    std::string base; // the built-in type's local name
    std::vector<Facet> facets;
};

inline bool ReadRestriction(const QoXMLData* node, Restriction& out)
{
    for (QoXMLData* child : Elements(node))
    {
        if (LocalName(child) == u"restriction")
        {
            std::u16string base;
            Attribute(child, u"base", base);
            out.base = QoXSDatatypeTestSupport::Narrow(base.substr(base.find(u':') + 1).c_str());
            for (QoXMLData* facet : Elements(child))
            {
                std::u16string value;
                Attribute(facet, u"value", value);
                out.facets.push_back({LocalName(facet), value, facet});
            }
            return true;
        }
        if (ReadRestriction(child, out))
            return true;
    }
    return false;
}

// A QName value takes the namespace its prefix is bound to where it was written.
inline bool ResolveQName(QoXSDatatype& value, const QoXMLData* scope)
{
    auto* q = dynamic_cast<QoXSDatatype_QName*>(&value);
    if (q == nullptr || !q->IsValid())
        return true;
    QoXSQNameParts parts = q->GetParts();
    std::u16string ns;
    if (!LookupNamespace(scope, parts.prefix.IsNull() ? u"" : parts.prefix.c_str(), ns))
        return false;
    parts.namespaceName = QoSymbol(ns.c_str(), ns.size());
    q->SetParts(parts, false);
    return true;
}

inline std::unique_ptr<QoXSDatatype> MakeResolved(const std::string& type, const std::u16string& text,
                                                  const QoXMLData* scope, bool& resolved)
{
    auto value = QoXSDatatypeTestSupport::Make(type.c_str(), text);
    resolved = ResolveQName(*value, scope);
    return value;
}

inline int TotalDigits(const QoXSDatatype& v)
{
    if (auto* d = dynamic_cast<const QoXSDatatype_decimal*>(&v))
        return d->GetTotalDigits();
    if (auto* i = dynamic_cast<const QoXSDatatype_int*>(&v))
        return i->GetTotalDigits();
    if (auto* u = dynamic_cast<const QoXSDatatype_unsignedInt*>(&v))
        return u->GetTotalDigits();
    if (auto* l = dynamic_cast<const QoXSDatatype_long*>(&v))
        return l->GetTotalDigits();
    if (auto* ul = dynamic_cast<const QoXSDatatype_unsignedLong*>(&v))
        return ul->GetTotalDigits();
    return -1;
}

inline int FractionDigits(const QoXSDatatype& v)
{
    auto* d = dynamic_cast<const QoXSDatatype_decimal*>(&v);
    return d ? d->GetFractionDigits() : 0; // the fixed-width integers have no fraction
}

// Pattern facets compiled once by their text; a suite test clears it when it ends, so that the
// automata and their states do not outlive it.
inline std::map<std::u16string, QoSymbol>& CompiledPatterns()
{
    static std::map<std::u16string, QoSymbol> compiled;
    return compiled;
}

// The patterns of one restriction step: the text after white space must match one of them. A
// pattern that does not compile matches nothing.
inline bool MatchesPatterns(const Restriction& r, const std::u16string& text)
{
    std::map<std::u16string, QoSymbol>& compiled = CompiledPatterns();
    bool any = false;
    for (const Facet& f : r.facets)
        if (f.name == u"pattern")
        {
            any = true;
            auto [it, added] = compiled.try_emplace(f.value);
            if (added)
                (void)CompileRegexpSymbol(it->second, QoSymbol(f.value.c_str(), f.value.size()), nullptr,
                                          false);
            QoXMLRegexDFA* dfa = GetCompiledRegexp(it->second);
            if (dfa != nullptr && dfa->Match(text.c_str(), nullptr))
                return true;
        }
    return !any;
}

// Whether the instance text is valid for the restriction, pattern facets included.
inline bool IsValidInstance(const Restriction& r, const std::u16string& rawText,
                            const QoXMLData* instanceScope)
{
    int whiteSpace = BuiltinWhiteSpace(r.base);
    for (const Facet& f : r.facets)
        if (f.name == u"whiteSpace")
            whiteSpace = f.value == u"collapse"  ? 2
                         : f.value == u"replace" ? std::max(whiteSpace, 1)
                                                 : whiteSpace;
    const std::u16string text = ApplyWhiteSpace(rawText, whiteSpace);
    bool resolved = true;
    auto value = MakeResolved(r.base, text, instanceScope, resolved);
    if (!value->IsValid() || !resolved || !MatchesPatterns(r, text))
        return false;
    bool anyEnumeration = false, enumerationMatched = false;
    for (const Facet& f : r.facets)
    {
        const std::u16string facetText = ApplyWhiteSpace(f.value, BuiltinWhiteSpace(r.base));
        if (f.name == u"length" || f.name == u"minLength" || f.name == u"maxLength")
        {
            const long long n = std::atoll(QoXSDatatypeTestSupport::Narrow(f.value.c_str()).c_str());
            const int64_t length = value->GetLength();
            if ((f.name == u"length" && length != n) || (f.name == u"minLength" && length < n) ||
                (f.name == u"maxLength" && length > n))
                return false;
        }
        else if (f.name == u"totalDigits" || f.name == u"fractionDigits")
        {
            const int n = std::atoi(QoXSDatatypeTestSupport::Narrow(f.value.c_str()).c_str());
            if ((f.name == u"totalDigits" ? TotalDigits(*value) : FractionDigits(*value)) > n)
                return false;
        }
        else if (f.name == u"enumeration" || f.name.rfind(u"min", 0) == 0 || f.name.rfind(u"max", 0) == 0)
        {
            auto bound = MakeResolved(r.base, facetText, f.element, resolved);
            const int c = value->Compare(bound.get());
            if (f.name == u"enumeration")
            {
                anyEnumeration = true;
                enumerationMatched = enumerationMatched || c == QoXSEqual;
            }
            else if ((f.name == u"minInclusive" && !(c & 12)) || (f.name == u"minExclusive" && !(c & 4)) ||
                     (f.name == u"maxInclusive" && !(c & 10)) || (f.name == u"maxExclusive" && !(c & 2)))
                return false;
        }
    }
    return !anyEnumeration || enumerationMatched;
}

} // namespace QoXSSuite
