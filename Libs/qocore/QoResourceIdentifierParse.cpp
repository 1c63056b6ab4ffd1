#include "Libs/qocore/QoResourceIdentifier.h"

#include <string>
#include <string_view>

#include "Libs/qocore/QoResourceIdentifierParts.h"

using namespace QoURIParts;

namespace
{
// Parser states of ParseAbsolute.
enum
{
    StateStart = 0,
    StateAfterScheme = 1,
    StateAuthority = 2,
    StatePath = 3,
    StateQuery = 4,
    StateArchivePath = 5,
    StateFragment = 6,
};

void OrInto(unsigned long long* parseFlags, unsigned long long flags)
{
    if (parseFlags)
        *parseFlags |= flags;
}

bool StartsWith(const QoString& text, std::u16string_view prefix)
{
    return text.View().starts_with(prefix);
}

// Percent encoding of one piece of a local path. '?' is a file-name character here, not a query,
// and '"' may occur in a name although the URI syntax refuses it.
void AppendEncodedPathPiece(QoString& out, const char16_t* text, size_t length, bool backslashToSlash)
{
    if (length == 0)
        return;
    QoString piece;
    PercentEncodeUTF8(piece, text, length, backslashToSlash, nullptr);
    piece.Replace(u"?", 1, u"%3f", 3);
    piece.Replace(u"\"", 1, u"%22", 3);
    out.Append(piece);
}
// A scheme of two characters or more and its ':' open the text (one letter is a drive).
bool StartsWithScheme(const char16_t* text, const char16_t* end)
{
    if (text == end || !IsAsciiLetter(*text))
        return false;
    for (const char16_t* p = text + 1; p < end; ++p)
    {
        const char16_t c = *p;
        if (c == u':')
            return p - text >= 2;
        if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return false;
}

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The characters past ASCII that an IRI holds as they are; returns how many units the one at p
// takes (a surrogate pair is one character), or 0 when it is not one of them.
size_t IRICharacterLength(const char16_t* p, const char16_t* end)
{
    const char16_t c = *p;
    if (c < 0xA0 || (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFF0)
        return 0;
    if (c >= 0xD800 && c <= 0xDBFF)
        return p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF ? 2 : 0;
    return c >= 0xDC00 && c <= 0xDFFF ? 0 : 1;
}

// The URI character check. A text with a scheme may be an IRI (RDF bases and names are): its
// characters past ASCII pass. A relative text keeps the plain check, so that callers that escape a
// refused reference still do.
int CheckCharacters(const char16_t* text, size_t length, bool allowArchiveMarker)
{
    const char16_t* const end = text + length;
    const bool iri = StartsWithScheme(text, end);
    const char16_t* from = text;
    while (from < end)
    {
        const char16_t* at = nullptr;
        const int error = CheckURICharacters(from, static_cast<size_t>(end - from), allowArchiveMarker, &at);
        if (error != 1 || !iri || at == nullptr || at >= end)
            return error;
        const size_t units = IRICharacterLength(at, end);
        if (units == 0)
            return error;
        // Inside an escape: "%" or "%4" before it.
        if ((at - text >= 1 && at[-1] == u'%') || (at - text >= 2 && at[-2] == u'%' && IsHexDigit(at[-1])))
            return QoURIErrorBadEscape;
        from = at + units;
    }
    return 0;
}
} // namespace

// --- the implementation's parts ---

void QoResourceIdentifierImpl::Reset()
{
    rawText.Clear();
    scheme.Clear();
    authority.Clear();
    path.Clear();
    normalisedPath.Clear();
    query.Clear();
    archivePaths.clear();
    fragment.Clear();
    kindFlags = 0;
    stateFlags = StateValid;
}

void QoResourceIdentifierImpl::CopyFrom(const QoResourceIdentifierImpl& other)
{
    if (&other == this)
        return;
    rawText = other.rawText;
    scheme = other.scheme;
    authority = other.authority;
    path = other.path;
    normalisedPath = other.normalisedPath;
    query = other.query;
    archivePaths = other.archivePaths;
    fragment = other.fragment;
    kindFlags = other.kindFlags;
    stateFlags = other.stateFlags;
}

void QoResourceIdentifierImpl::StorePart(int state, const char16_t* start, const char16_t* end,
                                         unsigned long long* parseFlags)
{
    const long long count = end - start;
    switch (state)
    {
    case StateAuthority:
        authority.Assign(start, count);
        Set(StateHasAuthority, true);
        break;
    case StateQuery:
        query.Assign(start, count);
        Set(StateHasQuery, true);
        break;
    case StateFragment:
        fragment.Assign(start, count);
        Set(StateHasFragment, true);
        break;
    case StateArchivePath:
    {
        QoString archivePath(start, count);
        archivePath.Replace(u"\\", 1, u"/", 1);
        if (RemoveDotSegmentsIn(archivePath) & QoDotSegmentsAboveRoot)
            OrInto(parseFlags, QoURIParseArchiveClimbedAboveRoot);
        archivePaths.push_back(std::move(archivePath));
        Set(StateArchiveMode, true);
        break;
    }
    default:
        path.Assign(start, count);
        break;
    }
}

unsigned QoResourceIdentifierImpl::NormalisePath()
{
    normalisedPath = path;
    unsigned flags = RemoveDotSegmentsIn(normalisedPath);
    // A relative path keeps its leading ".." segments: they still mean something after resolution.
    if ((flags & QoDotSegmentsAboveRoot) && !StartsWith(path, u"/"))
    {
        normalisedPath = path;
        flags = 0;
    }
    return flags;
}

void QoResourceIdentifierImpl::ClassifyScheme()
{
    kindFlags = 0;
    if (Has(StateHasScheme))
    {
        const bool slashAuthority = Has(StateHasAuthority) && StartsWith(authority, u"//");
        if (scheme == u"morvane:")
        {
            struct Row
            {
                std::u16string_view prefix;
                unsigned kind;
            };
            static constexpr Row kRows[] = {
                {u"//ystream", QoURLKindYStream},
                {u"//db2schema", QoURLKindDB2Schema},
                {u"//oracleschema", QoURLKindOracleSchema},
                {u"//sqlserverschema", QoURLKindSQLServerSchema},
                {u"//file_resource", QoURLKindGlobalResource},
                {u"//projectfile_resource", QoURLKindGlobalResource},
                {u"//folder_resource", QoURLKindGlobalResource},
                {u"//database_resource", QoURLKindGlobalResource},
            };
            if (Has(StateHasAuthority))
                for (const Row& row : kRows)
                    if (StartsWith(authority, row.prefix))
                    {
                        kindFlags = static_cast<uint16_t>(row.kind);
                        break;
                    }
        }
        else if (scheme == u"http:")
            kindFlags = slashAuthority ? unsigned{QoURLKindHttp} : 0u;
        else if (scheme == u"https:")
            kindFlags = slashAuthority ? unsigned{QoURLKindHttps} : 0u;
        else if (scheme == u"file:")
            kindFlags = slashAuthority ? unsigned{QoURLKindFile} : 0u;
        else if (scheme == u"ftp:")
            kindFlags = QoURLKindFtp;
        else
            kindFlags = QoURLKindOtherScheme;
    }
    if (Has(StateArchiveMode) && !archivePaths.empty())
    {
        if (!archivePaths.front().IsEmpty())
            kindFlags |= QoURLKindInArchive;
        if (archivePaths.back().IsEmpty())
            kindFlags |= QoURLKindArchive;
    }
}

// --- parsing ---

int QoResourceIdentifierImpl::ParseAbsolute(const char16_t* text, unsigned long long* parseFlags,
                                            size_t length, bool allowArchiveMarker)
{
    if (length == 0 && text != nullptr)
        length = std::char_traits<char16_t>::length(text);
    Set(StateValid, true);
    if (length == 0)
        return QoURIErrorNone;
    Set(StateValid, false);
    if (const int error = CheckCharacters(text, length, allowArchiveMarker))
        return error;

    const char16_t* const end = text + length;
    const char16_t* s = text;
    int state = StateStart;
    // A ':' after a '/' of a scheme-less first part is a path character ("dir/a:b.owl").
    bool slashInFirstPart = false;
    auto isMarker = [&](const char16_t* p) { return allowArchiveMarker && IsArchiveMarker(p, end); };
    for (const char16_t* p = text; p < end; ++p)
    {
        const char16_t c = *p;
        if (state == StateFragment)
            break;
        if (state == StateAuthority)
        {
            if (c == u'/' || c == u'?' || c == u'#')
            {
                StorePart(state, s, p, parseFlags);
                s = p;
                state = c == u'/' ? StatePath : c == u'?' ? StateQuery : StateFragment;
            }
            continue;
        }
        if (state == StateArchivePath)
        {
            if (c == u'#')
            {
                StorePart(state, s, p, parseFlags);
                s = p;
                state = StateFragment;
            }
            else if (c == u'|' && isMarker(p))
            {
                StorePart(state, s, p, parseFlags);
                p += 3;
                s = p + 1;
            }
            continue;
        }
        // States 0, 1, 3 and 4: each state also applies the tests of the states after it.
        if (state == StateStart && c == u':' && !slashInFirstPart)
        {
            if (p == text)
                return QoURIErrorLeadingColon;
            scheme.Assign(s, p - s + 1);
            Set(StateHasScheme, true);
            s = p + 1;
            state = StateAfterScheme;
            continue;
        }
        if (state <= StateAfterScheme && c == u'/')
        {
            if (p + 1 < end && p[1] == u'/')
            {
                if (p != s)
                    return QoURIErrorMisplacedSlashes;
                ++p; // s stays on the first '/': the authority keeps its "//"
                state = StateAuthority;
            }
            else
                slashInFirstPart = true;
            continue;
        }
        if (state <= StatePath && c == u'?')
        {
            StorePart(state, s, p, parseFlags);
            s = p;
            state = StateQuery;
            continue;
        }
        if (c == u'#')
        {
            StorePart(state, s, p, parseFlags);
            s = p;
            state = StateFragment;
            continue;
        }
        if (c == u'|' && isMarker(p))
        {
            StorePart(state, s, p, parseFlags);
            p += 3;
            s = p + 1;
            state = StateArchivePath;
        }
    }
    StorePart(state, s, end, parseFlags);

    if (Has(StateHasScheme) && !IsValidURIScheme(scheme.c_str(), static_cast<size_t>(scheme.GetLength())))
        return QoURIErrorBadCharacter;
    if (path.IsEmpty())
    {
        if (Has(StateHasAuthority))
        {
            path = u"/";
            Set(StateRootPathAdded, true);
            OrInto(parseFlags, QoURIParseRootPathAdded);
        }
        else if (Has(StateHasScheme))
            return QoURIErrorEmptyPath;
    }
    OrInto(parseFlags, NormalisePath());
    Set(StateValid, true);
    return QoURIErrorNone;
}

int QoResourceIdentifierImpl::ParseUNCPath(unsigned long long* parseFlags)
{
    QoString encoded;
    PercentEncodeUTF8(encoded, rawText.c_str(), 0, true, u"|");
    QoString text(u"file:");
    text.Append(encoded);
    return ParseAbsolute(text.c_str(), parseFlags, 0, true);
}

int QoResourceIdentifierImpl::ParseDrivePath(unsigned long long* parseFlags)
{
    QoString encoded;
    PercentEncodeUTF8(encoded, rawText.c_str(), 0, true, u"|");
    QoString text(u"file:///");
    text.Append(encoded);
    return ParseAbsolute(text.c_str(), parseFlags, 0, true);
}

// A local POSIX path "/dir/a b.owl" becomes "file:///dir/a%20b.owl". A backslash is an ordinary
// file-name character here and is kept (encoded); member paths after an archive marker use either
// separator, as in every archive path.
int QoResourceIdentifierImpl::ParseLocalPath(unsigned long long* parseFlags)
{
    const char16_t* const begin = rawText.c_str();
    const char16_t* const end = begin + rawText.GetLength();
    QoString text(u"file://");
    const char16_t* piece = begin;
    bool inArchive = false;
    for (const char16_t* p = begin; p < end; ++p)
    {
        if (*p == u'|' && IsArchiveMarker(p, end))
        {
            AppendEncodedPathPiece(text, piece, static_cast<size_t>(p - piece), inArchive);
            text.Append(p, 4);
            p += 3;
            piece = p + 1;
            inArchive = true;
        }
    }
    AppendEncodedPathPiece(text, piece, static_cast<size_t>(end - piece), inArchive);
    return ParseAbsolute(text.c_str(), parseFlags, 0, true);
}

int QoResourceIdentifierImpl::ParseRelative(bool escapeRelative, unsigned long long* parseFlags)
{
    if (!escapeRelative)
        return ParseAbsolute(rawText.c_str(), parseFlags, static_cast<size_t>(rawText.GetLength()), true);
    QoString encoded;
    PercentEncodeUTF8(encoded, rawText.c_str(), 0, true, u"|");
    return ParseAbsolute(encoded.c_str(), parseFlags, static_cast<size_t>(encoded.GetLength()), true);
}

// With a scheme of two characters or more the text is neither a drive path nor a local path, and its
// first ':' ends the scheme, so Parse takes it as an absolute URI. After "//" every character up to the
// first '/', '?' or '#' is the authority; whatever follows it, the path is rooted ("/" is added when
// the authority ends the text or is followed by a query or fragment). What remains is the character
// check that the parse makes first, here without archive markers.
bool IsPlainRootedURIText(const char16_t* text, size_t length)
{
    if (text == nullptr || length < 5 || !IsAsciiLetter(text[0]))
        return false;
    size_t i = 1;
    for (; i < length && text[i] != u':'; ++i)
    {
        const char16_t c = text[i];
        if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    if (i < 2 || length - i < 3 || text[i + 1] != u'/' || text[i + 2] != u'/')
        return false;
    return CheckURICharacters(text, length, false) == 0;
}

int QoResourceIdentifier::Parse(const char16_t* text, bool escapeRelative, unsigned long long* parseFlags)
{
    QoString raw(text); // text may be this identifier's own storage
    QoResourceIdentifierImpl* impl = MakeUnique();
    impl->Reset();
    impl->rawText = std::move(raw);
    const std::u16string_view t = impl->rawText.View();
    const size_t n = t.size();

    int error;
    bool slashText = false;
    auto separatorBeforeColon = [&]
    {
        for (size_t i = 2; i < n; ++i)
        {
            if (t[i] == u':')
                return false;
            if (IsSeparator(t[i]))
                return true;
        }
        return false;
    };
    if (n > 2 && IsSeparator(t[0]) && IsSeparator(t[1]) && separatorBeforeColon())
    {
        error = impl->ParseUNCPath(parseFlags);
        slashText = t[0] == u'/';
    }
    else if (n > 2 && IsAsciiLetter(t[0]) && t[1] == u':' && IsSeparator(t[2]))
        error = impl->ParseDrivePath(parseFlags);
    else if (n > 0 && t[0] == u'/' && (n == 1 || !IsSeparator(t[1])))
    {
        error = impl->ParseLocalPath(parseFlags);
        slashText = true;
    }
    else
    {
        const size_t first = t.find_first_of(u"/:?\\");
        if (first != std::u16string_view::npos && t[first] == u':')
            error = impl->ParseAbsolute(impl->rawText.c_str(), parseFlags, n, true);
        else
            error = impl->ParseRelative(escapeRelative, parseFlags);
    }
    impl->Set(QoResourceIdentifierImpl::StateSlashText, slashText && error == QoURIErrorNone);
    impl->ClassifyScheme();
    return error;
}
