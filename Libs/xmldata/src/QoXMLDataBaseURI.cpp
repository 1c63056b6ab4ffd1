#include <cstddef>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

// Base URIs of nodes: the xml:base values in scope, resolved from the outermost inwards against the
// document's base (RFC 3986 section 5).

namespace
{
bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A value that names a complete location by itself: it starts with a scheme (a drive letter counts as
// one), or it is a Windows network path. Everything else, "//host/..." included, is resolved.
bool IsCompleteLocation(const char16_t* value)
{
    if (value[0] == u'\\' && value[1] == u'\\')
        return true;
    if (!IsAsciiLetter(value[0]))
        return false;
    for (const char16_t* p = value + 1; *p != 0; ++p)
    {
        if (*p == u':')
            return true;
        if (!IsAsciiLetter(*p) && !(*p >= u'0' && *p <= u'9') && *p != u'+' && *p != u'-' && *p != u'.')
            return false;
    }
    return false;
}

// The reference resolved against the base. An empty reference, a fragment or a query keeps the base's
// path, and its query unless the reference brings one; an empty xml:base thus gives the enclosing base.
QoString ResolveAgainst(const QoString& base, const char16_t* reference)
{
    if (reference[0] == 0 || reference[0] == u'#' || reference[0] == u'?')
    {
        std::u16string_view kept = base.View();
        kept = kept.substr(0, kept.find(u'#'));
        if (reference[0] == u'?')
            kept = kept.substr(0, kept.find(u'?'));
        QoString result(kept.data(), static_cast<long long>(kept.size()));
        result.Append(reference);
        return result;
    }
    // A base that is no URI (none at all, or a relative path) still combines as a path.
    const QoString fallback = QoString::ResolveRelativePath(QoString(reference), base, nullptr, true, true);
    return ResolveURI(base, reference, fallback, nullptr, 0, false);
}
} // namespace

void QoXMLData::ComputeBaseURI(const QoXMLData* node, QoString& out, bool useBaseOverride)
{
    out.Clear();
    if (node == nullptr)
        return;

    // Innermost first.
    qovector<const char16_t*> references;
    bool complete = false;
    for (const QoXMLData* n = node; n != nullptr; n = n->GetParent())
    {
        const QoXMLDataScopeRecord* scope = n->GetScopeRecord();
        if (scope == nullptr || scope->baseAttribute == nullptr)
            continue;
        const char16_t* value = scope->baseAttribute->GetValue();
        if (IsCompleteLocation(value))
        {
            out = value;
            complete = true;
            break;
        }
        references.push_back(value);
    }
    if (!complete)
    {
        const QoXMLDataStore* store = node->GetStore();
        const char16_t* base = useBaseOverride ? store->GetBaseURI() : store->GetSourceURL();
        out = base ? base : u"";
    }
    for (size_t i = references.size(); i-- > 0;)
        out = ResolveAgainst(out, references[i]);
}
