/*
 * Lists one folder as tree entries and tidies the location texts of the URL dialog.
 * ListRemoteFolder picks the source by the service in the folder's URL: the local disk is walked
 * directly, while a server's reply is fetched through a QoURLUtil and read as FTP lines or as a
 * WebDAV multistatus. SharePoint states are laid over the finished WebDAV entries by a second
 * request, which uses the login the first one ended with. Entries derive their shown names from
 * their URLs, and sorting comes last. The location functions work on text alone and send no
 * request.
 */
#include "app/shell/QoURLRemoteFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "io/url/QoURLResponse.h"
#include "io/url/QoURLUtil.h"
#include "platform/win32/FindFiles.h"
#include "platform/win32/Handles.h"
#include "resources/resource.h"

namespace qo_url_remote_folder_detail
{
bool StartsWithFtp(const QoString& text)
{
    QoString lead(text);
    lead.TrimLeft();
    return lead.StartsWithNoCase(u"ftp://");
}

// Folds the ASCII letters only; 'é' and 'É' stay different characters.
char16_t FoldNameChar(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// Compares as the system's case-insensitive compare does: letters as upper case.
int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    // Folding to upper case decides where the characters between 'Z' and 'a' go: '_' (0x5F) sorts
    // after every letter, where folding to lower case would put it before them.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (FoldNameChar(a[i]) != FoldNameChar(b[i]))
            return FoldNameChar(a[i]) < FoldNameChar(b[i]) ? -1 : 1;
    // With an equal common part the shorter text comes first, so "doc" precedes "docs".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The last path segment, upper case, of a name or URL.
QoString LastSegmentUpper(const QoString& text)
{
    QoString segment(text);
    while (segment.GetLength() > 0 && segment.View().back() == u'/')
        segment.Truncate(segment.GetLength() - 1);
    const size_t slash = segment.View().find_last_of(u"/\\");
    if (slash != std::u16string_view::npos)
        segment = segment.Mid(static_cast<long long>(slash + 1));
    segment.MakeUpper(false);
    return segment;
}

// The response of the util, detached: its bytes up to the first zero byte.
std::string TakeResponse(QoURLUtil& util)
{
    // The size bounds the search for the zero byte below, so a reply without one is not read past
    // its end. The buffer now belongs to this function and is released with free on each way out.
    const uint32_t length = util.GetReceivedSize();
    const std::unique_ptr<uint8_t, decltype(&std::free)> bytes(util.TakeData(true), &std::free);
    if (bytes == nullptr)
        return std::string();
    const char* start = reinterpret_cast<const char*>(bytes.get());
    return std::string(start, strnlen(start, length));
}

// Each line is one type character followed by the name: "Dsrc" is the folder "src", and any first
// character other than 'D' makes a file. The prefix must already end in '/', since it is joined to
// the name as it stands.
void ReadFtpListing(const std::string& reply, const QoString& prefix,
                    std::vector<QoURLDlgFolderEntry>& entries)
{
    size_t lineStart = 0;
    while (lineStart < reply.size())
    {
        // A last line without a line feed still counts and ends with the reply.
        size_t lineEnd = reply.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = reply.size();
        const std::string_view line(reply.data() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.empty())
            continue;
        // The listing's names are UTF-8.
        entries.emplace_back(prefix + QoString::FromUTF8(line.substr(1)), line[0] == 'D');
    }
}

// False when the reply is no readable multistatus document (nothing is listed then).
bool ReadMultistatus(const std::string& reply, const QoURLDlgFolderEntry& folder, uint32_t service,
                     const QoString& server, INTERNET_PORT port, std::vector<QoURLDlgFolderEntry>& entries)
{
    if (!QoURLIsXMLResponse(reply.data(), reply.size()))
        return false;
    // A multistatus has no document type: one that declares entities is no server's answer.
    if (reply.find("<!DOCTYPE") != std::string::npos)
        return false;
    const QoURLDocument document(QoURLParseResponseBytes(1, reply.data(), reply.size()));
    // Well-formed XML of another kind, such as a web page, must be told apart from an empty
    // folder: the first returns false and makes ListRemoteFolder report a failure, the second
    // returns true without entries.
    bool multistatus = false;
    QoURLForEachElement(document.get(), u"multistatus", [&](const QoXMLData*) { multistatus = true; });
    if (!multistatus)
        return false;
    const QoString base = QoURLLocationBase(service, server, port);
    QoURLForEachResponse(
        document.get(),
        [&](const QoXMLData* response)
        {
            bool isFolder = false;
            QoURLVersionProperties state;
            QoString href = QoURLReadResponse(response,
                                              [&](const QoXMLData* property)
                                              {
                                                  // The version properties are tried first, and only a
                                                  // property they do not take is tested as the
                                                  // resource type. The flag is or-ed, so a later
                                                  // property cannot turn a folder back into a file.
                                                  if (!QoURLReadVersionProperty(property, state) &&
                                                      QoURLHasLocalName(property, u"resourcetype"))
                                                      isFolder |= QoURLHasLocalName(
                                                          QoURLFirstElement(property), u"collection");
                                              });
            if (href.IsEmpty() && state.displayName.IsEmpty())
                return;
            // Servers may answer with a bare path; it is completed with the folder's own scheme,
            // server and port, because an entry's URL has to be absolute.
            if (!href.IsEmpty() && href.View().front() == u'/')
                href = base + href;
            if (service == QoURLServiceHttps && href.View().starts_with(u"http://"))
                href = QoString(u"https://") + href.Mid(7);
            // The folder's own answer, with or without its final '/': listed, the folder would
            // hold itself without end.
            if (href.View() == folder.url.View() || href.View() == QoString(folder.url + u"/").View() ||
                QoString(href + u"/").View() == folder.url.View())
                return;
            // An entry on another server (scheme, host or port) is not this folder's: new
            // folders, deletes and check-ins would follow it there with this server's login.
            if (!QoURLOnSameTarget(href, service, server, port))
                return;
            QoURLDlgFolderEntry entry(href, isFolder);
            entry.checkedIn = state.checkedIn;
            entry.checkedOut = state.checkedOut;
            entry.canUndoCheckOut = state.undoable;
            // WebDAV versioning is inferred from the states alone: a file that reports none of the
            // three counts as not versioned, unless the SharePoint states say more later.
            entry.versioning = state.checkedIn || state.checkedOut || state.undoable ? 1 : 0;
            entries.push_back(std::move(entry));
        });
    return true;
}

// Amends entries already listed and adds none. When the query fails, they keep the states read
// from the multistatus.
void AddSharePointStates(const QoURLDlgFolderEntry& folder, std::vector<QoURLDlgFolderEntry>& entries,
                         bool reload, const QoString& user, const QoString& password, bool interactive)
{
    QoXMLURLUtil util(user.c_str(), password.c_str());
    util.SetUseCache(!reload);
    util.SetShowMessages(interactive);
    util.SetAllowPrompt(true);
    std::vector<QoURLFolderEntry> items;
    if (!util.GetCheckoutStates(folder.url.c_str(), items))
        return;
    for (QoURLDlgFolderEntry& entry : entries)
    {
        if (entry.isFolder)
            continue;
        // The two answers are matched by last segment without regard to ASCII or other letter case
        // as MakeUpper folds it, since the item's text may be a name or a whole URL.
        const QoString name = LastSegmentUpper(entry.name);
        for (const QoURLFolderEntry& item : items)
        {
            if (LastSegmentUpper(item.text).View() != name.View())
                continue;
            // The kind is only ever raised, and SharePoint wins when both bits are set because it
            // is tested second. The four states below are overwritten even when their bits are
            // clear, so a matching item replaces what the multistatus said.
            const int32_t state = item.value;
            if (state & VS_DELTAV)
                entry.versioning = 1;
            if (state & VS_SHAREPOINT)
                entry.versioning = 2;
            entry.checkedIn = (state & VS_CHECKED_IN) != 0;
            entry.checkedOut = (state & VS_CHECKED_OUT) != 0;
            entry.canUndoCheckOut = (state & VS_UNDO_CHECKOUT) != 0;
            entry.checkedOutByOther = (state & VS_OTHER_USER) != 0;
        }
    }
}

void ListLocalFolder(const QoString& folderURL, const QoString& object,
                     std::vector<QoURLDlgFolderEntry>& entries)
{
    // The URL's path is percent-encoded, but the file system needs the plain name. "*.*" matches
    // all names on Windows, also those without a dot.
    QoString path(object);
    path.UnescapeURI();
    QoString pattern(path);
    if (pattern.IsEmpty() || pattern.View().back() != u'/')
        pattern.Append(u"/");
    pattern.Append(u"*.*");
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    // All final slashes are cut and one is put back, so that entry URLs have a single '/' before
    // the name however the folder was written.
    QoString prefix(folderURL);
    while (prefix.GetLength() > 0 && prefix.View().back() == u'/')
        prefix.Truncate(prefix.GetLength() - 1);
    prefix.Append(u"/");
    // FindFirstFileW has already filled in the first name, so the test comes at the end; continue
    // jumps to that test and so still moves on to the next name.
    do
    {
        const std::u16string_view name(data.cFileName);
        if (name == u"." || name == u"..")
            continue;
        // Names on disk are plain text and are escaped to become part of a URL; the entry's
        // constructor decodes them again for display.
        QoString escaped(data.cFileName);
        escaped.EscapeURI(1);
        entries.emplace_back(prefix + escaped, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}
} // namespace qo_url_remote_folder_detail
using namespace qo_url_remote_folder_detail;

QoURLDlgFolderEntry::QoURLDlgFolderEntry(const QoString& location, bool folder) : isFolder(folder)
{
    SetURL(location);
}

void QoURLDlgFolderEntry::SetURL(const QoString& text)
{
    url = text;
    // The replacement is made in place, one character for one, and must precede the search for the
    // last segment, which looks for '/' only.
    for (char16_t* c = url.GetBuffer(); *c != 0; ++c)
        if (*c == u'\\')
            *c = u'/';
    const std::u16string_view view = url.View();
    size_t slash = view.rfind(u'/');
    if (slash != std::u16string_view::npos && slash + 1 == view.size() && slash > 0)
        slash = view.rfind(u'/', slash - 1);
    name = slash == std::u16string_view::npos ? url : url.Mid(static_cast<long long>(slash + 1));
    // ReadFtpListing puts names into URLs without escaping them, so a '%' there is part of the
    // name and must not be decoded.
    if (!StartsWithFtp(url))
        name.UnescapeURI();
    if (name.GetLength() > 0 && name.View().back() == u'/')
        name.Truncate(name.GetLength() - 1);
}

void SortFolderEntries(std::vector<QoURLDlgFolderEntry>& entries)
{
    // The sort is stable: names that differ only in letter case keep the order in which they were
    // listed.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QoURLDlgFolderEntry& a, const QoURLDlgFolderEntry& b)
                     {
                         if (a.isFolder != b.isFolder)
                             return a.isFolder;
                         return CompareNoCase(a.name.View(), b.name.View()) < 0;
                     });
}

// Reads a reply without sending anything. New entries are appended, and those already in the list
// stay.
void QoReadRemoteFolderReply(const QoURLDlgFolderEntry& folder, const std::string& reply,
                             std::vector<QoURLDlgFolderEntry>& entries)
{
    uint32_t service = 0;
    QoString server, object;
    INTERNET_PORT port = 0;
    if (QoCrackURL(folder.url.c_str(), service, server, object, port) &&
        (service == QoURLServiceHttp || service == QoURLServiceHttps))
        ReadMultistatus(reply, folder, service, server, port, entries);
}

void ListRemoteFolder(const QoURLDlgFolderEntry& folder, std::vector<QoURLDlgFolderEntry>& entries,
                      bool reload, QoString& user, QoString& password, bool interactive, bool sharePoint)
{
    entries.clear();
    if (!folder.isFolder)
        return;
    uint32_t service = 0;
    QoString server, object;
    INTERNET_PORT port = 0;
    if (!QoCrackURL(folder.url.c_str(), service, server, object, port))
        service = 0;

    QoURLUtil util(user.c_str(), password.c_str());
    util.SetUseCache(!reload);
    util.SetShowMessages(interactive);
    util.SetAllowPrompt(true);
    if (service == QoURLServiceFile)
    {
        // The local folder is read here, name by name.
        ListLocalFolder(folder.url, object, entries);
        SortFolderEntries(entries);
        return;
    }
    // On failure the list stays empty and the caller's user name and password are left as they
    // were.
    if (!util.ListFolder(folder.url.c_str()))
    {
        SortFolderEntries(entries);
        return;
    }
    // The login is copied back before the reply is read because AddSharePointStates below signs in
    // with it.
    user = util.GetUserName();
    password = util.GetPassword();
    const std::string reply = TakeResponse(util);
    switch (service)
    {
    case QoURLServiceFtp:
    {
        // The server's own port stays in the entries' URLs: without it they would name another
        // server.
        QoString prefix = QoURLLocationBase(service, server, port) + object;
        if (prefix.IsEmpty() || prefix.View().back() != u'/')
            prefix.Append(u"/");
        ReadFtpListing(reply, prefix, entries);
        break;
    }
    case QoURLServiceHttp:
    case QoURLServiceHttps:
        // An answer that is no folder listing (a web page, a cut or refused document) lists
        // nothing; the user is told once why the folder stays empty.
        if (!ReadMultistatus(reply, folder, service, server, port, entries))
        {
            QoString message;
            message.FormatResource(IDS_URL_HTTP_OPERATION_FAILED, u"PROPFIND", folder.url.c_str());
            util.ReportError(message, 0, 0);
        }
        if (sharePoint)
            AddSharePointStates(folder, entries, reload, user, password, interactive);
        break;
    default:
        break;
    }
    SortFolderEntries(entries);
}

QoString QoURLWithoutUserInfo(const QoString& location)
{
    const std::u16string_view text = location.View();
    const size_t schemeEnd = text.find(u"://");
    if (schemeEnd == std::u16string_view::npos)
        return location;
    const size_t authorityStart = schemeEnd + 3;
    size_t authorityEnd = text.find_first_of(u"/?#", authorityStart);
    if (authorityEnd == std::u16string_view::npos)
        authorityEnd = text.size();
    const size_t at = text.substr(authorityStart, authorityEnd - authorityStart).rfind(u'@');
    if (at == std::u16string_view::npos)
        return location;
    std::u16string result(text.substr(0, authorityStart));
    result += text.substr(authorityStart + at + 1);
    return QoString(result.c_str(), static_cast<long long>(result.size()));
}

void QoAddToURLHistory(qovector<QoString>& history, const QoString& location)
{
    // Made before any entry is erased, so the location may itself be an element of the history.
    const QoString kept = QoURLWithoutUserInfo(location);
    // Older entries are also compared without their login, which removes ones stored with it.
    // After an erase the index stays, because the next entry has moved into its place.
    for (size_t i = 0; i < history.size();)
        if (history[i].View() == kept.View() || QoURLWithoutUserInfo(history[i]).View() == kept.View())
            history.erase(history.begin() + static_cast<long>(i));
        else
            ++i;
    history.insert(history.begin(), kept);
    while (history.size() > 30)
        history.pop_back();
}

bool QoIsAcceptableURLLocation(const QoString& text)
{
    int error = 0;
    const QoResourceIdentifier location(text.c_str(), &error);
    if (error != QoURIErrorNone || !location.IsValid())
        return false;
    // Any kind outside the four refuses the text, while no kind at all passes here: "docs/a.xml"
    // is accepted, but "/docs/a.xml" fails the test below.
    const unsigned kind = location.GetKindFlags();
    if ((kind & ~unsigned(QoURLKindFile | QoURLKindHttp | QoURLKindHttps | QoURLKindFtp)) != 0)
        return false;
    const QoResourceIdentifierImpl* parts = location.GetPointer();
    if (parts != nullptr && parts->path.View().starts_with(u'/'))
        return kind != 0 && location.HasScheme() && parts->Has(QoResourceIdentifierImpl::StateHasAuthority);
    return true;
}

QoString QoNormalizeURLLocation(const QoString& text)
{
    if (QoIsAcceptableURLLocation(text))
        return text;
    // Encoding works on UTF-8 bytes, so 'é' becomes "%c3%a9" and a space "%20". ':' and '/' are
    // not encoded and the location keeps its structure; '%' is, so an escape within refused text
    // is encoded once more.
    const std::string bytes = text.ToUTF8String();
    std::u16string encoded;
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : bytes)
    {
        // Zero is caught by the first test; strchr would otherwise find it as the end of its list.
        if (c < 0x21 || c > 0x7E || std::strchr("<>#%{}\\^`", c) != nullptr)
        {
            encoded += u'%';
            encoded += char16_t(hex[c >> 4]);
            encoded += char16_t(hex[c & 15]);
        }
        else
            encoded += char16_t(c);
    }
    const QoString escaped(encoded.c_str(), static_cast<long long>(encoded.size()));
    return QoIsAcceptableURLLocation(escaped) ? escaped : text;
}
