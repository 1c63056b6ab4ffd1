#include "Libs/qocore/QoResourceIdentifier.h"

#include <algorithm>
#include <string_view>

#include "Libs/qocore/QoApplicationLocationServices.h"
#include "Libs/qocore/QoResourceIdentifierParts.h"

using namespace QoURIParts;
using Impl = QoResourceIdentifierImpl;

namespace
{
void OrInto(unsigned long long* parseFlags, unsigned long long flags)
{
    if (parseFlags)
        *parseFlags |= flags;
}

// The text up to and including its last '/', or empty.
QoString UpToLastSlash(const QoString& text)
{
    const size_t slash = text.View().rfind(u'/');
    return slash == std::u16string_view::npos ? QoString()
                                              : QoString(text.c_str(), static_cast<long long>(slash + 1));
}

// A text that began with '/' was parsed as a local path ("/dir/a.owl" is "file:///dir/a.owl").
// As a reference it is the rooted ("/g") or network-path ("//g/x") reference it was written as, so
// that it keeps the base's scheme and, when rooted, its authority. When the text does not parse as
// a reference, the parsed location serves without the scheme (and empty authority) that the
// parser supplied.
QoResourceIdentifier AsReference(const QoResourceIdentifier& reference)
{
    const Impl* source = reference.GetPointer();
    if (source == nullptr || !source->Has(Impl::StateSlashText))
        return reference;
    QoResourceIdentifier again;
    Impl* impl = again.MakeUnique();
    impl->rawText = source->rawText;
    if (impl->ParseRelative(false, nullptr) == QoURIErrorNone)
    {
        impl->ClassifyScheme();
        return again;
    }
    QoResourceIdentifier copy(reference);
    impl = copy.MakeUnique();
    impl->Set(Impl::StateSlashText, false);
    impl->Set(Impl::StateHasScheme, false);
    impl->scheme.Clear();
    if (impl->authority == u"//")
    {
        impl->Set(Impl::StateHasAuthority, false);
        impl->authority.Clear();
    }
    impl->ClassifyScheme();
    return copy;
}

void TakeQuery(Impl& base, const Impl& reference)
{
    base.Set(Impl::StateHasQuery, reference.Has(Impl::StateHasQuery));
    base.query = reference.query;
}

void TakeFragment(Impl& base, const Impl& reference)
{
    base.Set(Impl::StateHasFragment, reference.Has(Impl::StateHasFragment));
    base.fragment = reference.fragment;
}

void TakeArchivePaths(Impl& base, const Impl& reference)
{
    if (!reference.Has(Impl::StateArchiveMode))
        return;
    base.Set(Impl::StateArchiveMode, true);
    base.archivePaths.insert(base.archivePaths.end(), reference.archivePaths.begin(),
                             reference.archivePaths.end());
}

// The new last archive path: dot segments removed; a climb above the archive root is reported.
void SetLastArchivePath(Impl& base, QoString text, unsigned long long* parseFlags)
{
    if (RemoveDotSegmentsIn(text) & QoDotSegmentsAboveRoot)
        OrInto(parseFlags, QoURIParseArchiveClimbedAboveRoot);
    base.archivePaths.back() = std::move(text);
}
} // namespace

int QoResourceIdentifier::Resolve(const QoResourceIdentifier& reference, unsigned long long* parseFlags,
                                  bool translateAliases)
{
    if (IsNull())
    {
        if (reference.IsNull())
            MakeUnique();
        else
            *this = reference;
        return QoURIErrorNone;
    }
    const QoResourceIdentifier ref = AsReference(reference);

    QoApplicationLocationServices* application = QoApplicationLocationServices::GetCurrent();
    if (translateAliases && (GetKindFlags() & QoURLKindGlobalResource) && !ref.HasRootedPath() && application)
    {
        QoString text;
        ToString(text, true);
        const QoString answer = application->ResolveGlobalResourcePath(text);
        if (Parse(answer.c_str(), false, parseFlags) != QoURIErrorNone)
            return QoURIErrorAliasTranslation;
    }

    Impl* base = MakeUnique();
    base->Set(Impl::StateSlashText, false);
    base->Set(Impl::StateEmptyPath, false);
    const bool archiveMode = base->Has(Impl::StateArchiveMode);
    if (ref.IsNull())
    {
        base->Set(Impl::StateHasFragment, false);
        if (!archiveMode)
            base->Set(Impl::StateHasQuery, false);
        base->ClassifyScheme();
        return QoURIErrorNone;
    }
    const Impl& r = *ref.GetPointer();
    if (r.Has(Impl::StateHasScheme))
    {
        base->CopyFrom(r);
        return QoURIErrorNone;
    }
    if (!base->Has(Impl::StateHasScheme))
        return QoURIErrorBaseWithoutScheme;
    if (!base->path.View().starts_with(u'/') && !r.path.IsEmpty())
        return QoURIErrorOpaqueBase;

    // Without a path of its own the reference names the base document: its path, and its query
    // unless the reference has one. A base written without a path keeps none.
    if (!r.Has(Impl::StateHasAuthority) && r.path.IsEmpty() && (!archiveMode || !r.Has(Impl::StateHasQuery)))
    {
        if (r.Has(Impl::StateHasQuery))
            TakeQuery(*base, r);
        TakeFragment(*base, r);
        base->Set(Impl::StateEmptyPath, base->Has(Impl::StateRootPathAdded));
        base->ClassifyScheme();
        return QoURIErrorNone;
    }
    if (!archiveMode)
        base->Set(Impl::StateHasQuery, false);
    if (!archiveMode || r.Has(Impl::StateHasQuery))
        TakeQuery(*base, r);
    TakeFragment(*base, r);

    if (r.Has(Impl::StateHasAuthority))
    {
        // Another server: nothing of the base location stays but its scheme.
        base->Set(Impl::StateHasAuthority, true);
        base->authority = r.authority;
        base->path = r.path;
        OrInto(parseFlags, RemoveDotSegmentsIn(base->path));
        base->normalisedPath = base->path;
        base->Set(Impl::StateRootPathAdded, r.Has(Impl::StateRootPathAdded));
        base->Set(Impl::StateEmptyPath, r.Has(Impl::StateRootPathAdded));
        TakeQuery(*base, r);
        base->Set(Impl::StateArchiveMode, r.Has(Impl::StateArchiveMode));
        base->archivePaths = r.archivePaths;
        base->ClassifyScheme();
        return QoURIErrorNone;
    }

    // The base's "/" supplied for an empty path serves the merge as it stands ("/" + the
    // reference's path); the result's path is written.
    base->Set(Impl::StateRootPathAdded, false);
    const bool inArchive = archiveMode && !base->archivePaths.empty();
    if (r.path.View().starts_with(u'/'))
    {
        if (inArchive)
            SetLastArchivePath(*base, r.path, parseFlags);
        else if ((base->kindFlags & QoURLKindFile) && base->path.GetLength() >= 3 &&
                 base->path.View()[2] == u':')
        {
            base->path.Truncate(3); // keeps the drive: "/C:"
            base->path.Append(r.path);
        }
        else
            base->path = r.path;
    }
    else if (inArchive)
    {
        // The archive itself ("set.zip|zip") is the root folder of its members.
        const QoString& last = base->archivePaths.back();
        QoString joined = last.IsEmpty() ? QoString(u"/") : UpToLastSlash(last);
        joined.Append(r.path);
        SetLastArchivePath(*base, std::move(joined), parseFlags);
    }
    else
    {
        QoString joined = UpToLastSlash(base->path);
        joined.Append(r.path);
        base->path = std::move(joined);
    }
    OrInto(parseFlags, RemoveDotSegmentsIn(base->path));
    base->normalisedPath = base->path;
    TakeArchivePaths(*base, r);
    base->ClassifyScheme();
    return QoURIErrorNone;
}

QoString ResolveURI(const char16_t* base, const char16_t* reference, const char16_t* fallback,
                    const char16_t* secondBase, int escapeMode, bool asFilePath)
{
    QoResourceIdentifier resolved;
    int baseError = -1;
    bool usable = false;
    if (base)
    {
        baseError = resolved.Parse(base, false, nullptr);
        usable = baseError == QoURIErrorNone && resolved.HasRootedPath();
    }
    if (!usable)
    {
        if (secondBase)
            usable = resolved.Parse(secondBase, false, nullptr) == QoURIErrorNone;
        else
            usable = baseError == QoURIErrorNone;
    }
    const QoString fallbackText(fallback);
    if (!usable)
        return fallbackText;

    const bool escape =
        escapeMode == 0 ? (reference && CheckURICharacters(reference, 0, true) != 0) : escapeMode == 1;
    QoResourceIdentifier ref(u"");
    int error = QoURIErrorNone;
    if (reference && reference[0] != 0)
        error = ref.Parse(reference, escape, nullptr);
    if (error == QoURIErrorNone)
        error = resolved.Resolve(ref, nullptr, true);
    if (error != QoURIErrorNone)
        return fallbackText;
    QoString out;
    if (asFilePath)
        resolved.GetFilePath(out);
    else
        resolved.ToString(out, true);
    return out;
}

void QoResourceIdentifier::MakeRelativeTo(const QoResourceIdentifier& base, bool omitSameName)
{
    if (IsNull() || base.IsNull() || !IsValid() || !base.IsValid())
        return;
    if (!HasRootedPath() || !base.HasRootedPath() || HasArchivePath() || base.HasArchivePath())
        return;
    const Impl& a = *ptr;
    const Impl& b = *base.ptr;
    if (a.scheme != b.scheme || a.Has(Impl::StateHasAuthority) != b.Has(Impl::StateHasAuthority) ||
        (a.Has(Impl::StateHasAuthority) && a.authority != b.authority))
        return;
    const std::u16string_view pathA = a.normalisedPath.View();
    const std::u16string_view pathB = b.normalisedPath.View();
    // Without a host, paths on different drives never relate; POSIX paths have no drive.
    if (a.Has(Impl::StateHasAuthority) && a.authority == u"//" &&
        (IsDrivePath(pathA) || IsDrivePath(pathB)) && pathA.substr(0, 3) != pathB.substr(0, 3))
        return;

    size_t common = 0;
    while (common < pathA.size() && common < pathB.size() && pathA[common] == pathB[common])
        ++common;
    const size_t slash = pathA.substr(0, common).rfind(u'/');
    common = slash == std::u16string_view::npos ? 0 : slash + 1;
    const std::u16string_view rest = pathA.substr(common);
    const std::u16string_view baseRest = pathB.substr(common);

    QoString relative;
    if (rest != baseRest)
    {
        for (size_t n = std::count(baseRest.begin(), baseRest.end(), u'/'); n > 0; --n)
            relative.Append(u"../");
        relative.Append(rest.data(), static_cast<long long>(rest.size()));
        // An empty reference would name the base itself, not its folder.
        if (relative.IsEmpty())
            relative = u"./";
    }
    else if (a.Has(Impl::StateHasQuery) || !a.Has(Impl::StateHasFragment) || b.Has(Impl::StateHasQuery))
    {
        // The same resource. A fragment alone may stand without a path unless the base has a query,
        // which a reference without a path keeps; a query keeps the name in front of it.
        const bool nameNeeded = a.Has(Impl::StateHasQuery) || b.Has(Impl::StateHasQuery);
        if (rest.empty())
            relative = u"./";
        else if (!omitSameName || nameNeeded)
            relative.Assign(rest.data(), static_cast<long long>(rest.size()));
    }

    // A ':' in the first segment would read as a scheme.
    const std::u16string_view view = relative.View();
    const size_t colon = view.find(u':');
    if (colon != std::u16string_view::npos && view.substr(0, colon).find(u'/') == std::u16string_view::npos)
        relative.Insert(u"./", 2, 0);

    Impl* impl = MakeUnique();
    impl->Set(Impl::StateSlashText, false);
    impl->Set(Impl::StateHasScheme, false);
    impl->scheme.Clear();
    impl->Set(Impl::StateHasAuthority, false);
    impl->authority.Clear();
    impl->path = relative;
    impl->normalisedPath = relative;
    impl->Set(Impl::StateRootPathAdded, false);
    impl->Set(Impl::StateEmptyPath, false);
    impl->ClassifyScheme();
}
