/*
 * Turns the parsed parts of a location back into text: the whole identifier, a file path, the
 * location for input and output, a folder, server parts or a form for showing. Compose joins the
 * parts as URI text, while LocalFilePath builds the decoded path of a local file; the methods
 * choose between them by the state and kind flags in the implementation. The queries read the same
 * flags and answer for a null handle too. Implementations are shared between handles, so a change
 * must go through MakeUnique first, as GetFolderPath does on its copy.
 */
#include "Libs/qocore/QoResourceIdentifier.h"

#include <string_view>

#include "Libs/qocore/QoApplicationLocationServices.h"
#include "Libs/qocore/QoLocationDisplay.h"
#include "Libs/qocore/QoResourceIdentifierParts.h"

using namespace QoURIParts;
using Impl = QoResourceIdentifierImpl;

namespace
{
const char16_t kArchiveMarker[] = u"|zip";

// The text of an identifier from its parts; the archive paths and the fragment only on request.
void Compose(const Impl& impl, QoString& out, bool normalisedPath, bool withArchivePaths, bool withFragment)
{
    // Cleared before any part is read, so out must not be one of impl's own strings.
    out.Clear();
    if (!impl.Has(Impl::StateValid))
    {
        out = impl.rawText;
        return;
    }
    if (impl.Has(Impl::StateHasScheme))
        out.Append(impl.scheme);
    if (impl.Has(Impl::StateHasAuthority))
        out.Append(impl.authority);
    const QoString& path = normalisedPath ? impl.normalisedPath : impl.path;
    // The location handed to input and output keeps the "/" an empty path stands for.
    if (!withFragment || !impl.Has(Impl::StateEmptyPath) || path != u"/")
        out.Append(path);
    if (impl.Has(Impl::StateHasQuery))
        out.Append(impl.query);
    if (withArchivePaths && impl.Has(Impl::StateArchiveMode))
    {
        // Archive mode without any archive path still writes one bare marker, so the path
        // "set.zip" comes out as "set.zip|zip" and the mode stays visible in the text.
        if (impl.archivePaths.empty())
            out.Append(kArchiveMarker);
        for (const QoString& archivePath : impl.archivePaths)
        {
            out.Append(kArchiveMarker);
            out.Append(archivePath);
        }
    }
    if (withFragment && impl.Has(Impl::StateHasFragment))
        out.Append(impl.fragment);
}

// The local path of a "file:" identifier, percent-decoded. A drive ("/C:/dir") or a host
// ("//server/share") gives the Windows form with backslashes; any other path is a POSIX path and
// stays as it is. Returns true for the Windows forms.
bool LocalFilePath(const Impl& impl, QoString& out)
{
    bool windows = true;
    if (impl.authority == u"//")
    {
        // The slash in front of the drive is dropped: "/C:/dir" becomes "C:/dir" here and "C:\dir"
        // after the replacement below.
        if (IsDrivePath(impl.path.View()))
            out.Assign(impl.path.c_str() + 1, impl.path.GetLength() - 1);
        else
        {
            out = impl.path;
            windows = false;
        }
    }
    else
    {
        // The authority holds the host with its "//", so "//server" and "/share/a" join to
        // "//server/share/a" and end as "\\server\share\a".
        out = impl.authority;
        out.Append(impl.path);
    }
    // Separators are turned before decoding, so a slash that was escaped as "%2F" is not taken for
    // a separator and stays "/".
    if (windows)
        out.Replace(u"/", 1, u"\\", 1);
    out.AssignPercentDecoded(out.c_str(), static_cast<size_t>(out.GetLength()));
    return windows;
}

bool IsLocalFile(const Impl& impl)
{
    // A file path that is not rooted has no local form here; callers go on to their other cases
    // for it.
    return impl.Has(Impl::StateValid) && (impl.kindFlags & QoURLKindFile) &&
           impl.path.View().starts_with(u'/');
}
} // namespace

// --- construction ---

QoResourceIdentifier::QoResourceIdentifier(const char16_t* text, int* error, unsigned long long* parseFlags)
    : QoRefHandle<QoResourceIdentifierImpl>(new QoResourceIdentifierImpl)
{
    int result = QoURIErrorNone;
    // Null or empty text is not parsed: the new implementation keeps its default state, which is
    // valid, and the error is 0.
    if (text != nullptr && text[0] != 0)
        result = Parse(text, false, parseFlags);
    if (error)
        *error = result;
}

QoResourceIdentifierImpl* QoResourceIdentifier::MakeUnique()
{
    if (ptr == nullptr)
        QoRefHandle<QoResourceIdentifierImpl>::operator=(new QoResourceIdentifierImpl);
    else if (ptr->refCount > 1)
    {
        auto* copy = new QoResourceIdentifierImpl;
        copy->CopyFrom(*ptr);
        // The base operator is named because this class's own operator= hides it. It counts the
        // copy for this handle and drops the shared one: with three holders, the old object is
        // left with 2 references and the copy has 1.
        QoRefHandle<QoResourceIdentifierImpl>::operator=(copy);
    }
    return ptr;
}

// --- queries ---

unsigned QoResourceIdentifier::GetKindFlags() const
{
    return ptr ? ptr->kindFlags : 0;
}

bool QoResourceIdentifier::IsValid() const
{
    // A null handle counts as an empty location, which is valid.
    return ptr == nullptr || ptr->Has(Impl::StateValid);
}

bool QoResourceIdentifier::IsArchive() const
{
    return (GetKindFlags() & QoURLKindArchive) != 0;
}

bool QoResourceIdentifier::IsInArchive() const
{
    return (GetKindFlags() & QoURLKindInArchive) != 0;
}

bool QoResourceIdentifier::HasScheme() const
{
    return ptr && ptr->Has(Impl::StateHasScheme);
}

bool QoResourceIdentifier::HasArchivePath() const
{
    return ptr && ptr->Has(Impl::StateArchiveMode);
}

bool QoResourceIdentifier::HasRootedPath() const
{
    // HasScheme must come first: it is false for a null handle and so guards the use of ptr.
    return HasScheme() && ptr->path.View().starts_with(u'/');
}

const char16_t* QoResourceIdentifier::GetFileName() const
{
    if (ptr == nullptr)
        return u"";
    const QoString* source = &ptr->normalisedPath;
    if (ptr->Has(Impl::StateArchiveMode))
    {
        // Searched from the innermost archive path outwards. Archive paths "/a/b.zip" and "" give
        // "b.zip"; if all are empty, the name comes from the path of the archive itself.
        for (auto it = ptr->archivePaths.rbegin(); it != ptr->archivePaths.rend(); ++it)
            if (!it->IsEmpty())
            {
                source = &*it;
                break;
            }
    }
    const std::u16string_view text = source->View();
    const size_t slash = text.rfind(u'/');
    return source->c_str() + (slash == std::u16string_view::npos ? 0 : slash + 1);
}

const char16_t* QoResourceIdentifier::GetExtension() const
{
    if (ptr == nullptr)
        return nullptr;
    const std::u16string_view name(GetFileName());
    const size_t dot = name.rfind(u'.');
    if (name.empty() || dot == std::u16string_view::npos)
        return nullptr;
    // Still points into the storage GetFileName chose. "a.tar.gz" gives "gz", and a name ending in
    // a dot gives an empty text rather than null.
    return name.data() + dot + 1;
}

void QoResourceIdentifier::GetTypeExtension(QoString& out) const
{
    QoApplicationLocationServices* application = QoApplicationLocationServices::GetCurrent();
    // A global resource is looked up by its file path through the application; when there is no
    // current application, the extension is read from the name as for other locations.
    if ((GetKindFlags() & QoURLKindGlobalResource) && application)
    {
        QoString filePath;
        _GetFilePath(filePath, true);
        application->GetTypeExtension(out, filePath);
        return;
    }
    const char16_t* extension = GetExtension();
    if (extension)
        out = extension;
    else
        out.Clear();
}

const qovector<QoString>& QoResourceIdentifier::GetArchivePaths() const
{
    // A static empty list lets a null handle return a reference that outlives the call.
    static const qovector<QoString> kNone;
    return ptr ? ptr->archivePaths : kNone;
}

const char16_t* GetServerSchemeName(unsigned kindFlags)
{
    if (kindFlags & QoURLKindFtp)
        return u"ftp";
    if (kindFlags & QoURLKindHttp)
        return u"http";
    if (kindFlags & QoURLKindHttps)
        return u"https";
    if (kindFlags & QoURLKindFile)
        return u"file";
    return nullptr;
}

// --- composition ---

void QoResourceIdentifier::ToString(QoString& out, bool normalisedPath) const
{
    out.Clear();
    if (ptr)
        Compose(*ptr, out, normalisedPath, true, true);
}

void QoResourceIdentifier::_GetFilePath(QoString& out, bool skipEmptyArchivePaths) const
{
    out.Clear();
    if (ptr == nullptr)
        return;
    const Impl& impl = *ptr;
    if (!impl.Has(Impl::StateValid))
    {
        out = impl.rawText;
        return;
    }
    bool windows = false;
    if (IsLocalFile(impl))
        windows = LocalFilePath(impl, out);
    else
        Compose(impl, out, true, false, true);
    if (!impl.Has(Impl::StateArchiveMode))
        return;
    for (const QoString& archivePath : impl.archivePaths)
    {
        // Skipping drops the marker as well as the path. With the drive path "/C:/set.zip" and the
        // archive paths "" and "/ont/a.owl", skipping gives "C:\set.zip|zip\ont\a.owl".
        if (archivePath.IsEmpty() && skipEmptyArchivePaths)
            continue;
        // Member paths follow the separators of the path in front of them.
        QoString member(archivePath);
        if (windows)
            member.Replace(u"/", 1, u"\\", 1);
        member.AssignPercentDecoded(member.c_str(), static_cast<size_t>(member.GetLength()));
        out.Append(kArchiveMarker);
        out.Append(member);
    }
}

void QoResourceIdentifier::GetIOLocation(QoString& out) const
{
    out.Clear();
    if (ptr == nullptr)
        return;
    const Impl& impl = *ptr;
    // The order of the cases matters, the first match deciding. Local files and server or global
    // locations come without archive paths, so the text names the outer file; server locations
    // keep their query but lose the fragment. The last case gives the full text.
    if (IsLocalFile(impl))
        LocalFilePath(impl, out);
    else if (!impl.Has(Impl::StateValid))
        out = impl.rawText;
    else if (impl.kindFlags & QoURLKindServerOrGlobalMask)
        Compose(impl, out, true, false, false);
    else if (impl.kindFlags & QoURLKindYStream)
    {
        std::u16string_view name = impl.path.View();
        if (name.starts_with(u'/'))
            name.remove_prefix(1);
        out.Assign(name.data(), static_cast<long long>(name.size()));
    }
    else
        Compose(impl, out, true, true, true);
}

void QoResourceIdentifier::GetFolderPath(QoString& out, bool insideArchive) const
{
    out.Clear();
    if (ptr == nullptr)
        return;
    // The copy shares the implementation, so MakeUnique detaches it and the changes below leave
    // this identifier as it was.
    QoResourceIdentifier copy(*this);
    Impl* impl = copy.MakeUnique();
    // Without these parts in the composed text, a "/" inside a query or fragment cannot be taken
    // for the last separator of the path.
    impl->Set(Impl::StateHasQuery, false);
    impl->Set(Impl::StateHasFragment, false);
    if (!insideArchive)
        impl->Set(Impl::StateArchiveMode, false);
    impl->ClassifyScheme();
    QoString filePath;
    copy._GetFilePath(filePath, false);
    // What precedes the returned position is the folder; with no separator, out stays empty from
    // the clearing above.
    if (const char16_t* after = filePath.FindLastSeparator(true))
        out.Assign(filePath.c_str(), after - filePath.c_str());
}

unsigned QoResourceIdentifier::GetServerParts(QoString& host, unsigned short& port, QoString& path,
                                              QoString& user, QoString& password) const
{
    auto fail = [&]
    {
        // All outputs are cleared, since path, user and password may already be filled when the
        // host or port turns out malformed.
        host.Clear();
        path.Clear();
        user.Clear();
        password.Clear();
        port = 0;
        return 0u;
    };
    const unsigned kind = GetKindFlags() & QoURLKindServerMask;
    // A null handle has no kind flags, so the test for 0 also keeps ptr from being used when null.
    if (kind == 0 || !ptr->Has(Impl::StateValid) || !ptr->Has(Impl::StateHasAuthority) ||
        !ptr->authority.View().starts_with(u"//"))
        return fail();
    const Impl& impl = *ptr;
    const unsigned server = (kind & QoURLKindFtp)    ? QoURLKindFtp
                            : (kind & QoURLKindHttp) ? QoURLKindHttp
                                                     : QoURLKindHttps;

    // An FTP path names a file on the server and is decoded; an HTTP request target needs its
    // escapes and its query.
    if (server == QoURLKindFtp)
        path.AssignPercentDecoded(impl.path.c_str(), static_cast<size_t>(impl.path.GetLength()));
    else
    {
        path = impl.path;
        if (impl.Has(Impl::StateHasQuery))
            path.Append(impl.query);
    }

    // For "//user:pw@host:8080" the "@" is found at 7 and the first colon at 4, giving "user" and
    // "pw"; "host:8080" remains. Later colons belong to the password.
    std::u16string_view rest = impl.authority.View().substr(2);
    const size_t at = rest.find(u'@');
    if (at != std::u16string_view::npos)
    {
        const std::u16string_view userInfo = rest.substr(0, at);
        const size_t colon = userInfo.find(u':');
        if (colon != std::u16string_view::npos)
        {
            user.Assign(userInfo.data(), static_cast<long long>(colon));
            password.Assign(userInfo.data() + colon + 1, static_cast<long long>(userInfo.size() - colon - 1));
        }
        else
            user.Assign(userInfo.data(), static_cast<long long>(userInfo.size()));
        rest.remove_prefix(at + 1);
    }

    // An IPv6 literal keeps its brackets; its port colon follows the ']'.
    size_t colon = std::u16string_view::npos;
    if (rest.starts_with(u'['))
    {
        const size_t close = rest.find(u']');
        if (close == std::u16string_view::npos)
            return fail();
        // In "[::1]:8080" the bracket closes at 4 and the port colon is at 5; a plain search would
        // have stopped at the colon at 1. Other text after the bracket is refused.
        if (close + 1 < rest.size())
        {
            if (rest[close + 1] != u':')
                return fail();
            colon = close + 1;
        }
    }
    else
        colon = rest.find(u':');

    if (colon == std::u16string_view::npos)
    {
        host.Assign(rest.data(), static_cast<long long>(rest.size()));
        port = server == QoURLKindFtp ? 21 : server == QoURLKindHttp ? 80 : 443;
        return server;
    }
    const std::u16string_view digits = rest.substr(colon + 1);
    unsigned value = 0;
    if (digits.empty())
        return fail();
    for (char16_t c : digits)
    {
        if (c < u'0' || c > u'9')
            return fail();
        value = value * 10 + (c - u'0');
        // Tested at every digit, so a long number cannot overflow: value is at most 65535 before
        // the next step, which gives at most 655359.
        if (value >= 65536)
            return fail();
    }
    host.Assign(rest.data(), static_cast<long long>(colon));
    port = static_cast<unsigned short>(value);
    return server;
}

// --- forms for showing ---

void QoResourceIdentifier::ToDisplayString(QoString& out, bool normalisedPath) const
{
    ToString(out, normalisedPath);
    // Only the composed text is masked; the identifier keeps its password for connecting.
    MaskLocationPassword(out);
}

void QoResourceIdentifier::GetDisplayPath(QoString& out) const
{
    // Empty archive paths leave no marker here, whereas ToDisplayString writes one for each.
    GetFilePath(out);
    MaskLocationPassword(out);
}
