#include "rdf/model/QoRDFDisplayName.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFURI.h"
#include "resources/resource.h"

namespace
{

// Equal texts, compared as bytes: for equality the same as unit by unit, and a grid of many rows
// compares two URIs for each.
bool SameText(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

bool DisplayExpandsPrefixes(QoRDFRepository* repository)
{
    auto* hook = repository ? dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook()) : nullptr;
    return hook && hook->GetExpandPrefixes() != 0;
}

} // namespace

QoSymbol AbbreviateForDisplay(const QoSymbol& uri, QoRDFRepository* repository)
{
    if (!repository || DisplayExpandsPrefixes(repository))
        return uri;
    return repository->Abbreviate(uri, false);
}

namespace
{
std::u16string_view TextOf(const QoSymbol& text)
{
    const char16_t* units = nullptr;
    size_t length = 0;
    QoRDFURITextOf(text, units, length);
    return {units, length};
}

// The text a resource named by a URI shows before any decoding: the abbreviated URI, or the URI
// itself (raw) with a fragment of the main document's base shortened to "#name". The view lies in
// the resource's URI or in abbreviated, which the caller keeps.
std::u16string_view ShownURIText(const QoRDFResource& resource, bool& raw, QoSymbol& abbreviated)
{
    const QoSymbol& uri = resource.GetURI();
    QoRDFRepository* repository = resource.GetRepository();
    abbreviated = repository ? repository->Abbreviate(uri, false) : uri;
    // Each text is read once, with its length, without a walk to its end: a grid of many rows asks
    // for every name.
    const std::u16string_view uriText = TextOf(uri);
    std::u16string_view shown = TextOf(abbreviated);
    // A URI that no prefix shortens comes back as the same symbol.
    if (abbreviated.GetPointer() == uri.GetPointer() || SameText(shown, uriText))
    {
        raw = true;
        const QoSymbol base = repository ? repository->GetMainDocumentBaseURI() : QoSymbol();
        const std::u16string_view baseText = TextOf(base);
        if (!baseText.empty() && uriText.size() > baseText.size() &&
            SameText(uriText.substr(0, baseText.size()), baseText) && uriText[baseText.size()] == u'#')
            shown = uriText.substr(baseText.size());
    }
    return shown;
}

// ASCII without a '%' decodes to itself: most names are such, and a grid of many rows asks for each.
bool ShowsAsItStands(std::u16string_view shown)
{
    return !shown.empty() &&
           std::all_of(shown.begin(), shown.end(), [](char16_t c) { return c < 0x80 && c != u'%'; });
}
} // namespace

QoString GetResourceDisplayText(const QoRDFResource& resource, bool* isRaw)
{
    QoString text;
    bool raw = false;
    switch (resource.GetKind())
    {
    case QoRDFResource::KIND_ANONYMOUS:
        text.FormatResource(IDS_RDF_BLANK_NODE_NUMBER,
                            static_cast<size_t>(resource.GetBlankNodeNumber() + 1));
        raw = true;
        break;
    case QoRDFResource::KIND_NODE_ID:
        if (const QoSymbol id = resource.GetNodeID(); id.c_str())
            text.Append(id.c_str());
        raw = true;
        break;
    default:
    {
        QoSymbol abbreviated;
        const std::u16string_view shown = ShownURIText(resource, raw, abbreviated);
        QoString candidate(shown.data(), static_cast<long long>(shown.size()));
        // Either way below gives such a text as it stands.
        if (ShowsAsItStands(shown))
        {
            text = std::move(candidate);
            break;
        }
        QoResourceIdentifier parsed;
        parsed.Parse(candidate.c_str());
        if (!parsed.IsNull() && (parsed.GetKindFlags() & 4) != 0)
            text = candidate;
        else
            text.AssignPercentDecoded(shown.data(), shown.size());
        break;
    }
    }
    if (isRaw)
        *isRaw = raw;
    return text;
}

QoSymbol GetResourceDisplaySymbol(const QoRDFResource& resource, bool* isRaw)
{
    const int32_t kind = resource.GetKind();
    if (kind != QoRDFResource::KIND_ANONYMOUS && kind != QoRDFResource::KIND_NODE_ID)
    {
        bool raw = false;
        QoSymbol abbreviated;
        const std::u16string_view shown = ShownURIText(resource, raw, abbreviated);
        if (ShowsAsItStands(shown))
        {
            if (isRaw)
                *isRaw = raw;
            return QoSymbol(shown.data(), shown.size());
        }
    }
    const QoString text = GetResourceDisplayText(resource, isRaw);
    return QoSymbol(text.c_str());
}

QoString GetBlankNodeLabel(const QoRDFResource& resource)
{
    QoString label;
    const QoSymbol id = resource.GetNodeID();
    label.Format(u"_:%s", id.c_str() ? id.c_str() : u"");
    return label;
}

QoString GetResourceDisplayName(const QoRDFResource& resource)
{
    if (resource.GetKind() == QoRDFResource::KIND_NODE_ID)
        return GetBlankNodeLabel(resource);
    const uint32_t flags = resource.GetTypeFlags();
    // Class bits count only in a word that is no property code.
    const bool className = (flags & TF_PROPERTY_CODE) == 0 &&
                           (flags & (TF_COMPLETE | TF_OWL_THING | TF_OWL_NOTHING | TF_OWL_CLASS)) != 0;
    if (resource.GetKind() == QoRDFResource::KIND_ANONYMOUS || className)
        return GetResourceDisplayText(resource);
    const QoSymbol shown = AbbreviateForDisplay(resource.GetURI(), resource.GetRepository());
    return QoString(shown.c_str() ? shown.c_str() : u"");
}

void SetResourceNameFromText(QoRDFRepository* repository, QoRDFResource& resource, const char16_t* text,
                             QoRDFUndoStep* step, bool allowBlankForms, QoString& message)
{
    message.Clear();
    const std::u16string_view typed(text ? text : u"");
    if (typed.empty())
    {
        message.LoadString(IDS_RDF_RENAME_NAME_REQUIRED);
        return;
    }
    constexpr std::u16string_view blankPrefix = u"blank node ";
    if (allowBlankForms && typed.size() >= 12 && typed.substr(0, blankPrefix.size()) == blankPrefix)
    {
        // A decimal number from 1 on, nothing after it; kept to what the message can show.
        const std::u16string_view digits = typed.substr(blankPrefix.size());
        uint64_t number = 0;
        bool valid = !digits.empty();
        for (const char16_t c : digits)
        {
            if (c < u'0' || c > u'9' || number > (0xFFFFFFFFull - (c - u'0')) / 10)
            {
                valid = false;
                break;
            }
            number = number * 10 + static_cast<uint64_t>(c - u'0');
        }
        if (!valid || number == 0)
        {
            message.FormatResource(IDS_RDF_RENAME_BAD_BLANK_INDEX, text);
            return;
        }
        if (!resource.MakeAnonymousNumbered(number - 1, step))
            message.FormatResource(IDS_RDF_RENAME_BLANK_INDEX_TAKEN, static_cast<unsigned>(number));
        return;
    }
    const QoSymbol typedSymbol(text);
    bool done = false;
    bool renamed = false;
    // A prefix the document declares is expanded whether names show prefixed or in full: an edit
    // often starts from a prefixed display text, and "foaf:Human" is never meant as a URI scheme.
    if (repository && typed[0] != u'#' && repository->FindResourceByURI(typedSymbol).IsNull())
    {
        const QoSymbol expanded = repository->Expand(typedSymbol);
        if (!expanded.IsNull() && !(expanded == typedSymbol))
        {
            renamed = resource.SetURISymbol(expanded, step);
            done = true;
        }
    }
    if (!done && allowBlankForms && typed.size() > 2 && typed.substr(0, 2) == u"_:")
    {
        renamed = resource.SetNodeID(QoSymbol(text + 2), step);
        done = true;
    }
    if (!done)
    {
        QoResourceIdentifier parsed;
        ParseURIFromSymbolLenient(parsed, typedSymbol);
        if (IsRootedURI(parsed))
            renamed = resource.SetURISymbol(typedSymbol, step);
        else
        {
            QoResourceIdentifier base =
                MakeURIFromSymbol(repository ? repository->GetMainDocumentBaseURI() : QoSymbol());
            if (base.IsNull() || ResolveURIText(base, parsed) != 0)
            {
                message.FormatResource(IDS_RDF_RENAME_UNRESOLVABLE, text);
                return;
            }
            renamed = resource.SetURISymbol(URIToText(base), step);
        }
    }
    if (!renamed)
        message.FormatResource(IDS_RDF_RENAME_URI_TAKEN, text);
}
