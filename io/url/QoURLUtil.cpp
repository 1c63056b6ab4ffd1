/*
 * Carries out URL commands such as read, write, delete, copy, rename and create folder over HTTP,
 * FTP and local files. They run through Operate, which cracks the location into members, settles
 * the login and calls a lambda that picks the routine for the scheme. Those members hold one
 * target at a time, so a nested or second Operate replaces them. Replies are kept in one malloc'd
 * block with its length in received until TakeData hands it out. Logins that worked are shared
 * between objects through a process-wide cache.
 */
#include "io/url/QoURLUtil.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "io/resolver/QoIOOutputLocal.h"
#include "io/url/QoURLPrompts.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/Handles.h"
#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"
#include "resources/resource.h"
#include "settings/QoSettings.h"

namespace qo_url_detail
{
// RememberCredentials fills this by position, so the order of the fields is part of its meaning: a
// swap of two would compile and mix up the logins.
struct ServerCredentials
{
    QoString server;
    QoString user;
    QoString password;
    QoString proxyUser;
    QoString proxyPassword;
};

// Logins that worked, by scheme, server and port; in memory only, on the GUI thread only.
std::map<std::u16string, ServerCredentials>& CredentialsCache()
{
    static std::map<std::u16string, ServerCredentials> cache;
    return cache;
}

// The format text comes from the resources, so the compiler cannot check the arguments against it.
// Callers must pass plain values that match its placeholders, such as c_str() pointers and long,
// not QoString objects.
QoString Message(unsigned id, ...)
{
    QoString format;
    format.LoadString(id);
    QoString text;
    va_list args;
    va_start(args, id);
    text.FormatV(format.c_str(), args);
    va_end(args);
    return text;
}

// An empty result means that there is no text for the number; the caller then picks a message
// without a reason.
QoString ErrorText(DWORD number)
{
    char16_t buffer[1024] = {};
    DWORD length = 0;
    if (GetInternetErrorText(number, buffer, 1024, &length))
        return QoString(buffer);
    return QoString();
}

// Lets InternetConnectW see no login at all instead of an empty one. The pointer lives only as
// long as the text it was taken from.
const char16_t* UrlOrNull(const QoString& text)
{
    return text.IsEmpty() ? nullptr : text.c_str();
}

} // namespace qo_url_detail

// Rebuilds the front of a location from the parts QoCrackURL delivers, without the user name and
// password. Appending an object path that starts with a slash gives a full location again.
QoString QoURLLocationBase(uint32_t service, const QoString& server, INTERNET_PORT port)
{
    const char16_t* scheme = nullptr;
    INTERNET_PORT defaultPort = 0;
    switch (service)
    {
    case QoURLServiceFtp:
        scheme = u"ftp://";
        defaultPort = 21;
        break;
    case QoURLServiceGopher:
        scheme = u"gopher://";
        defaultPort = 70;
        break;
    case QoURLServiceHttp:
        scheme = u"http://";
        defaultPort = 80;
        break;
    case QoURLServiceHttps:
        scheme = u"https://";
        defaultPort = 443;
        break;
    case QoURLServiceFile:
        return QoString(u"file://") + server;
    default:
        return QoString();
    }
    QoString base = QoString(scheme) + server;
    if (port != defaultPort)
    {
        QoString number;
        number.Format(u":%u", static_cast<unsigned>(port));
        base.Append(number);
    }
    return base;
}

bool QoURLOnSameTarget(const QoString& location, uint32_t service, const QoString& server, INTERNET_PORT port)
{
    uint32_t otherService = 0;
    QoString otherServer, otherObject;
    INTERNET_PORT otherPort = 0;
    return QoCrackURL(location.c_str(), otherService, otherServer, otherObject, otherPort) &&
           otherService == service && otherPort == port && QoSameHostName(otherServer.View(), server.View());
}

// Folds only A to Z, independent of any locale, and compares all other characters exactly.
// QoCrackURL uses it for scheme names as well.
bool QoSameHostName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

namespace qo_url_detail
{

// Reads an open transfer to its end into one malloc'd block (null when nothing came), 1024 bytes
// at a time, reporting progress.
template <class Progress>
uint8_t* ReadAll(HINTERNET file, uint32_t& received, bool zeroByte, bool& failed, Progress progress)
{
    // The length is not known beforehand, so the bytes collect in a vector and are copied at the
    // end into a malloc'd block, the kind StoreResponse frees. After a failed read the bytes that
    // did arrive are still returned, with failed set, and the caller has to store or free them.
    std::vector<uint8_t> bytes;
    uint8_t block[1024];
    received = 0;
    failed = false;
    for (;;)
    {
        DWORD n = 0;
        if (!InternetReadFile(file, block, sizeof block, &n))
        {
            failed = true;
            break;
        }
        // A successful read of 0 bytes is how the transfer reports its end.
        if (n == 0)
            break;
        bytes.insert(bytes.end(), block, block + n);
        received += n;
        progress(received);
    }
    // The added zero makes the block usable as text but is not counted: 5 received bytes give a
    // block of 6 and received stays 5. An empty reply gets no zero and stays null.
    if (zeroByte && received != 0)
        bytes.push_back(0);
    if (bytes.empty())
        return nullptr;
    auto* result = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(result, bytes.data(), bytes.size());
    return result;
}

// 0 stands for an unknown length, as when the server sends no such header, so progress receivers
// must not divide by it.
uint64_t ContentLength(HINTERNET request)
{
    DWORD value = 0;
    DWORD length = sizeof value;
    return HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &value, &length,
                          nullptr)
               ? value
               : 0;
}

// Writes every byte; false with the last error set.
bool WriteAll(HANDLE file, const uint8_t* bytes, uint32_t count)
{
    DWORD written = 0;
    if (count == 0)
        return true;
    if (!WriteFile(file, bytes, count, &written, nullptr))
        return false;
    if (written == count)
        return true;
    // A short write can succeed as a call and leave no error behind, so one is set here for the
    // message that the caller builds from it.
    SetLastError(ERROR_DISK_FULL);
    return false;
}

// Writes into the file itself, its old bytes kept in memory and put back when the new ones do not
// all arrive: for a folder that takes no new file.
bool WriteInPlaceKeepingOld(HANDLE file, const uint8_t* bytes, uint32_t count)
{
    // Needs a handle open for reading and writing that stands at the start of the file. The old
    // content is read completely before the first byte is overwritten, so a failed read leaves the
    // file unchanged.
    std::vector<uint8_t> old;
    uint8_t block[65536];
    for (;;)
    {
        DWORD read = 0;
        if (!ReadFile(file, block, sizeof block, &read, nullptr))
            return false;
        if (read == 0)
            break;
        old.insert(old.end(), block, block + read);
    }
    // Reading has moved the position to the end; without going back to offset 0 the new bytes
    // would be appended to the old ones.
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    // SetEndOfFile cuts off the old tail: with 10 old bytes and 4 new ones, 6 old bytes would
    // otherwise remain. The flush brings out disk errors while the old content is still in memory.
    if (WriteAll(file, bytes, count) && SetEndOfFile(file) && FlushFileBuffers(file))
        return true;
    // Saved before the restoring calls, which may set an error of their own; the caller should
    // learn why the first write failed.
    const DWORD error = GetLastError();
    if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
        WriteAll(file, old.data(), static_cast<uint32_t>(old.size())))
        SetEndOfFile(file);
    SetLastError(error);
    return false;
}

QoString FinalPathOf(HANDLE file)
{
    // The first call returns the size needed with the terminating zero, the second the length
    // without it. A length below needed is therefore a complete path, and anything else gives an
    // empty result.
    const DWORD needed = GetFinalPathNameByHandleW(file, nullptr, 0, 0);
    if (needed == 0)
        return QoString();
    std::u16string path(needed, u'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), needed, 0);
    return length < needed ? QoString(path.c_str(), static_cast<long long>(length)) : QoString();
}

// Gives the file the bytes as its whole content. They go to a new file beside it, which takes its
// place only once every byte is on the disk, so that a write that fails (a full disk) leaves the old
// file as it was. A link keeps pointing where it did: the file it names is replaced. Devices and
// pipes are written directly. False with the last error set.
bool ReplaceLocalFile(const QoString& path, const uint8_t* bytes, uint32_t count)
{
    // Held open without sharing its writes while the new content is made.
    HANDLE existing = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing file is fine, since it will be created. Any other refusal ends here with the error
    // that CreateFileW has set.
    if (existing == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    // Every exit that still holds the existing file goes through this, because CloseHandle may
    // overwrite the last error that the caller is going to read.
    auto finish = [&](bool ok)
    {
        const DWORD error = GetLastError();
        if (existing != INVALID_HANDLE_VALUE)
            CloseHandle(existing);
        SetLastError(error);
        return ok;
    };
    QoString target = path;
    if (existing != INVALID_HANDLE_VALUE)
    {
        if (GetFileType(existing) != FILE_TYPE_DISK)
            return finish(WriteAll(existing, bytes, count));
        // Resolves links, so that the replacement is made beside the real file and takes that
        // file's place, not the link's. When no path can be had, the given one is used.
        const QoString final = FinalPathOf(existing);
        if (!final.IsEmpty())
            target = final;
    }
    HANDLE replacement = INVALID_HANDLE_VALUE;
    QoString replacementPath;
    // Only a name that is already taken is worth another try, up to 100 times. Any other error,
    // such as a folder that takes no new files, leaves the loop at once. CREATE_NEW makes sure
    // that no existing file is opened as the replacement.
    for (int attempt = 0; attempt < 100 && replacement == INVALID_HANDLE_VALUE; ++attempt)
    {
        replacementPath = ReplacementNameBeside(target);
        replacement = CreateFileW(replacementPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (replacement == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (replacement == INVALID_HANDLE_VALUE)
    {
        // With neither an old file nor a place for a new one there is nothing to write into; the
        // last error is still that of the failed creation.
        if (existing == INVALID_HANDLE_VALUE)
            return false;
        // The first handle can only write and shares only reading, so it has to be closed before
        // the file can be opened again with the read access that keeping the old bytes needs.
        CloseHandle(existing);
        existing = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (existing == INVALID_HANDLE_VALUE)
            return false;
        return finish(WriteInPlaceKeepingOld(existing, bytes, count));
    }
    // Flushed before the rename, so that the name does not move to a file whose content has yet to
    // reach the disk.
    bool ok = WriteAll(replacement, bytes, count) && FlushFileBuffers(replacement);
    DWORD error = GetLastError();
    // CloseHandle stands first in the condition so that it runs after a failed write too. The
    // replacement was opened without sharing and must be closed before it is moved, and closing
    // may itself report a failed write.
    if (!CloseHandle(replacement) && ok)
    {
        ok = false;
        error = GetLastError();
    }
    if (ok)
    {
        // ReplaceFileW needs a file to take the place of; a target that did not exist gets its
        // content by a move instead.
        ok = existing != INVALID_HANDLE_VALUE
                 ? ReplaceFileW(target.c_str(), replacementPath.c_str(), nullptr, 0, nullptr, nullptr)
                 : MoveFileExW(replacementPath.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        error = GetLastError();
    }
    // A failed attempt leaves no stray file beside the target. The error was saved above because
    // this deletion may change it.
    if (!ok)
        DeleteFileW(replacementPath.c_str());
    SetLastError(error);
    return finish(ok);
}
} // namespace qo_url_detail

using namespace qo_url_detail;

bool QoCrackURL(const char16_t* location, uint32_t& service, QoString& server, QoString& object,
                INTERNET_PORT& port)
{
    std::u16string_view text(location != nullptr ? location : u"");
    while (!text.empty() &&
           (text.front() == u' ' || text.front() == u'\t' || text.front() == u'\r' || text.front() == u'\n'))
        text.remove_prefix(1);
    const size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos || colon == 0)
        return false;
    const std::u16string_view scheme = text.substr(0, colon);
    struct Known
    {
        const char16_t* name;
        uint32_t code;
        INTERNET_PORT port;
    };
    static const Known known[] = {{u"ftp", QoURLServiceFtp, 21},
                                  {u"gopher", QoURLServiceGopher, 70},
                                  {u"http", QoURLServiceHttp, 80},
                                  {u"https", QoURLServiceHttps, 443},
                                  {u"file", QoURLServiceFile, 0}};
    const Known* match = nullptr;
    for (const Known& k : known)
        if (QoSameHostName(scheme, k.name))
            match = &k;
    if (match == nullptr)
        return false;
    service = match->code;
    port = match->port;
    server.Clear();
    std::u16string_view rest = text.substr(colon + 1);
    // Only a file location may do without the two slashes: "file:/a/b" gives the object "/a/b" and
    // an empty server.
    if (!rest.starts_with(u"//"))
    {
        if (service != QoURLServiceFile)
            return false;
        object.Assign(rest.data(), static_cast<long long>(rest.size()));
        return true;
    }
    rest.remove_prefix(2);
    const size_t end = rest.find_first_of(u"/?#");
    std::u16string_view authority = rest.substr(0, end);
    std::u16string_view path =
        end == std::u16string_view::npos ? std::u16string_view(u"/") : rest.substr(end);
    // A user name and password in the location are dropped here and do not become the login. The
    // last @ counts, so a password that contains one does not spill into the server name.
    const size_t at = authority.rfind(u'@');
    if (at != std::u16string_view::npos)
        authority.remove_prefix(at + 1);
    // The last colon starts a port unless a bracket closes after it: in "[::1]" it belongs to the
    // address, in "[::1]:81" it starts the port.
    size_t portColon = authority.rfind(u':');
    if (portColon != std::u16string_view::npos &&
        authority.find(u']', portColon) == std::u16string_view::npos)
    {
        unsigned value = 0;
        for (char16_t c : authority.substr(portColon + 1))
        {
            // Checking the value before each further digit keeps the multiplication small enough
            // not to overflow. A last digit that goes past the limit, as in 65536, is caught after
            // the loop.
            if (c < u'0' || c > u'9' || value > 65535)
                return false;
            value = value * 10 + (c - u'0');
        }
        if (value > 65535)
            return false;
        // A colon with nothing behind it, as in "host:", keeps the default port of the scheme.
        if (portColon + 1 < authority.size())
            port = static_cast<INTERNET_PORT>(value);
        authority = authority.substr(0, portColon);
    }
    if (authority.empty() && service != QoURLServiceFile)
        return false;
    server.Assign(authority.data(), static_cast<long long>(authority.size()));
    if (path.starts_with(u'?'))
        object = QoString(u"/") + QoString(std::u16string(path).c_str());
    else
        object.Assign(path.data(), static_cast<long long>(path.size()));
    return true;
}

QoString QoMaskLocationPassword(const char16_t* location)
{
    std::u16string text(location != nullptr ? location : u"");
    const size_t start = text.find(u"://");
    if (start == std::u16string::npos)
        return QoString(text.c_str());
    const size_t authorityStart = start + 3;
    const size_t authorityEnd = text.find_first_of(u"/?#", authorityStart);
    const size_t at = text.rfind(u'@', authorityEnd == std::u16string::npos ? text.size() : authorityEnd);
    if (at == std::u16string::npos || at < authorityStart)
        return QoString(text.c_str());
    // A first colon behind the @ belongs to the port, as in "user@host:21", so there is no
    // password to hide.
    const size_t colon = text.find(u':', authorityStart);
    if (colon == std::u16string::npos || colon > at)
        return QoString(text.c_str());
    text.replace(colon + 1, at - colon - 1, u"****");
    return QoString(text.c_str());
}

QoURLUtilBase::~QoURLUtilBase()
{
    std::free(response);
}

// The arguments are the expected total, 0 when unknown, the bytes so far and a number for the kind
// of operation. The read loops call it after every block.
void QoURLUtilBase::OnTransferProgress(uint64_t, uint64_t, int) {}

// Puts the switches back and drops a reply that nobody took. Logins set by SetCredentials are left
// as they are.
void QoURLUtilBase::ResetOptions()
{
    useCache = true;
    showMessages = true;
    allowPrompt = true;
    std::free(response);
    response = nullptr;
    received = 0;
}

// With detach the caller owns the block and must release it with std::free; without it the pointer
// is valid only until the next response is stored. received is unchanged either way, so the length
// can still be read afterwards.
uint8_t* QoURLUtilBase::TakeData(bool detach)
{
    uint8_t* data = response;
    if (detach)
        response = nullptr;
    return data;
}

int QoURLUtilBase::ReportError(const QoString& text, unsigned type, unsigned helpId)
{
    // Silence counts as OK pressed, the same answer the windowless prompts give.
    if (!showMessages)
        return 1;
    return GetURLPrompts().ShowMessageBox(text, type, helpId);
}

// Takes over a malloc'd block, or null to drop the old one. It must not be the block already
// stored, which is freed first, and the caller sets received itself.
void QoURLUtilBase::StoreResponse(uint8_t* bytes)
{
    std::free(response);
    response = bytes;
}

// Null and empty both mean "not given", separately for user and password. A part that is not given
// may be filled from the cache by ParseTarget.
void QoURLUtil::SetCredentials(const char16_t* user, const char16_t* pass)
{
    userName = user != nullptr ? user : u"";
    password = pass != nullptr ? pass : u"";
    userGiven = !userName.IsEmpty();
    passwordGiven = !password.IsEmpty();
}

void QoURLUtil::ClearCredentialsCache()
{
    CredentialsCache().clear();
}

// Built from the members that QoCrackURL filled, so it is only meaningful after a location was
// parsed. Scheme and port are part of it: http and https on one host keep separate logins.
QoString QoURLUtil::ServerKey() const
{
    QoString key;
    key.Format(u"%u://%s:%u", static_cast<unsigned>(service), server.c_str(), static_cast<unsigned>(port));
    return key;
}

bool QoURLUtil::ParseTarget(const char16_t* location, QoString& proxyUser, QoString& proxyPassword,
                            DWORD& flags)
{
    flags = INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_TRANSFER_BINARY;
    // Without the cache every request is made to go to the server.
    if (!useCache)
        flags |= INTERNET_FLAG_RELOAD;
    if (userGiven)
        connectUser = userName;
    if (passwordGiven)
        connectPassword = password;
    if (!QoCrackURL(location, service, server, object, port))
    {
        ReportUnsupported(location);
        return false;
    }
    // Credentials of an earlier operation of this object belong to its target only.
    const QoString key = ServerKey();
    // This must come after the new target is known and before the cache is asked: first the
    // leftovers of another server go, then a cached login may take their place. Explicitly given
    // parts are kept through both steps.
    if (!credentialsTarget.IsEmpty() && credentialsTarget.View() != key.View())
    {
        if (!userGiven)
            connectUser.Clear();
        if (!passwordGiven)
            connectPassword.Clear();
    }
    credentialsTarget = key;
    // The cache is also where a proxy login comes from at this point; without an entry it stays
    // empty until the user is asked.
    auto found = CredentialsCache().find(std::u16string(key.View()));
    if (found != CredentialsCache().end())
    {
        if (!userGiven)
            connectUser = found->second.user;
        if (!passwordGiven)
            connectPassword = found->second.password;
        proxyUser = found->second.proxyUser;
        proxyPassword = found->second.proxyPassword;
    }
    if (service == QoURLServiceFtp)
    {
        std::u16string_view text(location);
        while (!text.empty() && (text.front() == u' ' || text.front() == u'\t' || text.front() == u'\r' ||
                                 text.front() == u'\n'))
            text.remove_prefix(1);
        const size_t slash = text.size() > 6 ? text.find(u'/', 6) : std::u16string_view::npos;
        object = slash == std::u16string_view::npos ? QoString()
                                                    : QoString(std::u16string(text.substr(slash)).c_str());
    }
    return true;
}

void QoURLUtil::RememberCredentials(const QoString& proxyUser, const QoString& proxyPassword)
{
    // Only a complete login is worth keeping; an anonymous access leaves no entry.
    if (connectUser.IsEmpty() || connectPassword.IsEmpty())
        return;
    CredentialsCache()[std::u16string(ServerKey().View())] = {server, connectUser, connectPassword, proxyUser,
                                                              proxyPassword};
    // The working login is copied back, but userGiven and passwordGiven are not set, so this alone
    // does not make ParseTarget treat it as given by the caller.
    userName = connectUser;
    password = connectPassword;
}

void QoURLUtil::ReadResponse(HINTERNET request, int progressKind, bool zeroByte)
{
    // The old reply is released before the new one is read, so that the two are not in memory
    // together.
    StoreResponse(nullptr);
    const uint64_t total = ContentLength(request);
    bool failed = false;
    uint8_t* bytes = ReadAll(request, received, zeroByte, failed,
                             [&](uint32_t soFar) { OnTransferProgress(total, soFar, progressKind); });
    StoreResponse(bytes);
}

// Makes at most two attempts, each with its own session. A 401 in the first asks the user and
// starts the second with the new login; a 401 there resends once with the same login and no
// dialog. A 407 is resent on the open request. Transport failures are reported and end the loop,
// and proxyUser and proxyPassword return what the user entered.
bool QoURLUtil::SendHttpRequest(QoString verb, QoString headers, DWORD flags, QoString& proxyUser,
                                QoString& proxyPassword, int progressKind, bool zeroByte, const uint8_t* body,
                                uint32_t bodyLength)
{
    bool result = false;
    bool proxyRetry = true;
    int attempt = 0;
    bool retry = true;
    const QoString& agent = QoSettings::GetApplicationName();
    while (retry && attempt < 2)
    {
        // Cleared at the start of each attempt, so every continue below ends the loop; only a new
        // server login sets it again.
        retry = false;
        ++attempt;
        HINTERNET session = InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        HINTERNET connection = nullptr;
        HINTERNET request = nullptr;
        // Closes in the reverse order of opening and sets the handles to null, so a handle that
        // was not opened, or was closed already, is passed over.
        auto closeAll = [&]
        {
            if (request != nullptr)
                InternetCloseHandle(request);
            if (connection != nullptr)
                InternetCloseHandle(connection);
            if (session != nullptr)
                InternetCloseHandle(session);
            request = connection = session = nullptr;
        };
        auto platformFailure = [&]
        {
            // The error is read first, because closing the handles may replace it.
            const QoString text = ErrorText(GetLastError());
            if (text.IsEmpty())
                ReportError(Message(IDS_URL_HTTP_OPERATION_FAILED, verb.c_str(), object.c_str()), 0, 0);
            else
                ReportError(
                    Message(IDS_URL_HTTP_OPERATION_FAILED_TEXT, verb.c_str(), object.c_str(), text.c_str()),
                    0, 0);
            closeAll();
        };
        if (session == nullptr)
        {
            platformFailure();
            continue;
        }
        connection = InternetConnectW(session, server.c_str(), port, UrlOrNull(connectUser),
                                      UrlOrNull(connectPassword), INTERNET_SERVICE_HTTP, 0, 1);
        if (connection == nullptr)
        {
            ReportError(Message(IDS_URL_HTTP_CONNECT_FAILED, server.c_str()), 0, 0);
            closeAll();
            continue;
        }
        for (const QoString& line : extraHeaders)
        {
            headers.Append(line);
            headers.Append(u"\r\n");
        }
        DWORD requestFlags = flags;
        if (service == QoURLServiceHttps)
        {
            requestFlags |= INTERNET_FLAG_SECURE;
            if (ignoreInvalidCertificateName)
                requestFlags |= INTERNET_FLAG_IGNORE_CERT_CN_INVALID;
            if (ignoreInvalidCertificateDate)
                requestFlags |= INTERNET_FLAG_IGNORE_CERT_DATE_INVALID;
        }
        request = HttpOpenRequestW(connection, verb.c_str(), object.c_str(), nullptr, nullptr, nullptr,
                                   requestFlags, 1);
        if (request == nullptr)
        {
            ReportError(Message(IDS_URL_HTTP_REQUEST_FAILED, verb.c_str(), object.c_str(), server.c_str()), 0,
                        0);
            closeAll();
            continue;
        }
        HttpAddRequestHeadersW(request, headers.c_str(), static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW);
        auto setProxyLogin = [&]
        {
            InternetSetOptionW(connection, INTERNET_OPTION_PROXY_USERNAME,
                               const_cast<char16_t*>(proxyUser.c_str()), 0);
            InternetSetOptionW(connection, INTERNET_OPTION_PROXY_PASSWORD,
                               const_cast<char16_t*>(proxyPassword.c_str()), 0);
        };
        // A proxy login that is already known goes along with the first request, which can spare
        // the user the dialog.
        if (!proxyUser.IsEmpty())
            setProxyLogin();

        DWORD status = 0;
        // The result tells only whether the exchange took place. What the server thought of it is
        // in status, so a 404 is a successful send.
        auto send = [&]
        {
            if (!HttpSendRequestW(request, nullptr, 0, const_cast<uint8_t*>(body),
                                  body != nullptr ? bodyLength : 0))
                return false;
            DWORD length = sizeof status;
            status = 0;
            HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                           nullptr);
            return true;
        };
        bool cancelled = false;
        bool failed = !send();
        while (!failed)
        {
            // Other statuses need no login and leave the loop. With prompting off, a 401 or 407
            // also leaves it and is reported like any other bad status.
            if ((status != 401 && status != 407) || !allowPrompt)
                break;
            CPasswordDialog dialog(nullptr, status == 407);
            dialog.m_strSite = server;
            dialog.m_strObject = object;
            // A proxy is asked with what the proxy was given, never with the server's password.
            dialog.m_strUserName = status == 407 ? proxyUser : connectUser;
            dialog.m_strPassword = status == 407 ? proxyPassword : connectPassword;
            // The user is asked only in the first attempt; the second takes the fields as they
            // were filled from the login just entered. The retry message appears only when a login
            // had already been tried.
            if (attempt == 1)
            {
                if (!dialog.m_strUserName.IsEmpty() || !dialog.m_strPassword.IsEmpty())
                    ReportError(Message(IDS_URL_LOGIN_RETRY), 16, 0);
                if (dialog.DoModal() != 1)
                {
                    cancelled = true;
                    break;
                }
            }
            if (status == 407)
            {
                proxyUser = dialog.m_strUserName;
                proxyPassword = dialog.m_strPassword;
                setProxyLogin();
                // The first proxy login goes back to the top of the loop, so that a 401 from the
                // server behind the proxy, or another 407, is still handled. After the second one
                // the outcome stands.
                if (proxyRetry)
                {
                    proxyRetry = false;
                    failed = !send();
                    continue;
                }
                failed = !send();
                break;
            }
            connectUser = dialog.m_strUserName;
            connectPassword = dialog.m_strPassword;
            // Ties the new login to this server, so that ParseTarget keeps it for the next command
            // there and clears it for another target.
            credentialsTarget = ServerKey();
            InternetSetOptionW(connection, INTERNET_OPTION_USERNAME,
                               const_cast<char16_t*>(connectUser.c_str()), 0);
            InternetSetOptionW(connection, INTERNET_OPTION_PASSWORD,
                               const_cast<char16_t*>(connectPassword.c_str()), 0);
            // The first attempt ends here and the next one opens a connection with the new login
            // from the start.
            if (attempt == 1)
            {
                retry = true;
                break;
            }
            failed = !send();
            break;
        }
        // The user has decided, so no message follows.
        if (cancelled)
        {
            closeAll();
            return false;
        }
        if (failed)
        {
            platformFailure();
            continue;
        }
        // Skipped when a second attempt is coming, so the first 401 is not reported as a failure.
        if (!retry)
        {
            if (status == 204)
                result = true;
            else if (status >= 200 && status <= 299)
            {
                ReadResponse(request, progressKind, zeroByte);
                result = true;
            }
            else if (status == 400 || status == 500)
            {
                // The body of the error is stored although the result is false, so the server's
                // explanation can be fetched with TakeData.
                ReadResponse(request, progressKind, zeroByte);
                QoString text = status == 400 ? Message(IDS_URL_HTTP_BAD_REQUEST, server.c_str())
                                              : Message(IDS_URL_HTTP_SERVER_ERROR, server.c_str());
                if (status == 500 && detailedServerErrors)
                    text.Append(GetServerErrorDetails());
                ReportError(text, 0, 0);
            }
            else if (verb.View() == u"MKCOL")
                ReportError(Message(IDS_URL_HTTP_MKCOL_STATUS, object.c_str(), server.c_str(),
                                    static_cast<long>(status)),
                            0, 0);
            else
                ReportError(Message(IDS_URL_HTTP_STATUS, verb.c_str(), object.c_str(), server.c_str(),
                                    static_cast<long>(status)),
                            0, 0);
        }
        closeAll();
    }
    return result;
}

// The frame around a command: parse, run the road, perhaps remember the login. The road may use
// service, server, object and port, which are set by then. RememberCredentials builds its key from
// those members as the road leaves them, so a road that asks for it must not have switched to
// another target.
bool QoURLUtil::Operate(const char16_t* location, const std::function<bool(Target&)>& road)
{
    Target target;
    if (!ParseTarget(location, target.proxyUser, target.proxyPassword, target.flags))
        return false;
    if (!road(target))
        return false;
    if (target.remember)
        RememberCredentials(target.proxyUser, target.proxyPassword);
    return true;
}

bool QoURLUtil::IsHttp() const
{
    return service == QoURLServiceHttp || service == QoURLServiceHttps;
}

// Sends a request without a body. extra must consist of complete header lines, each with its own
// line end, since it is appended as it is.
bool QoURLUtil::HttpCommand(Target& target, const char16_t* verb, const QoString& extra, int progressKind)
{
    QoString headers = QoString(u"Accept: */*\r\nUser-Agent: ") + QoSettings::GetApplicationName() + u"\r\n";
    headers.Append(extra);
    return SendHttpRequest(verb, headers, target.flags, target.proxyUser, target.proxyPassword, progressKind,
                           false, nullptr, 0);
}

void QoURLUtil::ReportUnsupported(const char16_t* location)
{
    ReportError(Message(IDS_URL_UNSUPPORTED_PROTOCOL, QoMaskLocationPassword(location).c_str()), 0, 0);
}

bool QoURLUtil::ReadURL(const char16_t* location)
{
    return Operate(location,
                   [&](Target& target)
                   {
                       bool ok = service == QoURLServiceFtp ? FtpOperation(0, nullptr, 0)
                                 : IsHttp()                 ? HttpCommand(target, u"GET", QoString(), 0)
                                                            : GenericRead(location);
                       // The login enters the cache only after a read that succeeded and left a
                       // response.
                       target.remember = ok && response != nullptr;
                       return ok;
                   });
}

bool QoURLUtil::WriteURL(const char16_t* location, const uint8_t* bytes, uint32_t count, const char16_t* verb,
                         const char16_t* contentType)
{
    return Operate(location,
                   [&](Target& target)
                   {
                       if (service == QoURLServiceFtp)
                           return FtpOperation(3, bytes, count);
                       if (service == QoURLServiceFile)
                           return LocalWrite(location, bytes, count);
                       if (!IsHttp())
                           return false;
                       QoString headers;
                       // The charset is an addition to the content type and is sent only with one:
                       // "text/xml" and "utf-8" give "Content-Type: text/xml; Charset=utf-8".
                       if (contentType != nullptr)
                       {
                           headers = QoString(u"Content-Type: ") + contentType;
                           if (!charset.IsEmpty())
                               headers.Append(QoString(QoString(u"; Charset=") + charset));
                           headers.Append(u"\r\n");
                       }
                       headers.Append(
                           QoString(QoString(u"User-Agent: ") + QoSettings::GetApplicationName() + u"\r\n"));
                       return SendHttpRequest(verb != nullptr ? verb : u"PUT", headers, target.flags,
                                              target.proxyUser, target.proxyPassword, 1, true, bytes, count);
                   });
}

// The codes 4 and 9 are the delete branches of the FTP and local routines. A scheme without a
// branch gives false without a message.
bool QoURLUtil::DeleteURL(const char16_t* location)
{
    return Operate(location,
                   [&](Target& target)
                   {
                       return IsHttp()                      ? HttpCommand(target, u"DELETE", QoString(), 3)
                              : service == QoURLServiceFtp  ? FtpOperation(4, nullptr, 0)
                              : service == QoURLServiceFile ? LocalFileOperation(9)
                                                            : false;
                   });
}

// An HTTP server does the work itself in one request that names the destination. Between FTP
// locations the bytes are downloaded, uploaded and, for a move, the source is deleted afterwards,
// so this takes two or three rounds of Operate.
bool QoURLUtil::CopyOrMove(const char16_t* source, const char16_t* destination, bool move)
{
    bool ftp = false;
    const bool first =
        Operate(source,
                [&](Target& target)
                {
                    if (IsHttp())
                        return HttpCommand(target, move ? u"MOVE" : u"COPY",
                                           QoString(u"Destination: ") + destination + u"\r\n", move ? 6 : 5);
                    if (service != QoURLServiceFtp)
                        return false;
                    // The bytes travel through this road only between FTP locations.
                    uint32_t destinationService = 0;
                    QoString destinationServer, destinationObject;
                    INTERNET_PORT destinationPort = 0;
                    if (!QoCrackURL(destination, destinationService, destinationServer, destinationObject,
                                    destinationPort) ||
                        destinationService != QoURLServiceFtp)
                    {
                        ReportUnsupported(destination);
                        return false;
                    }
                    ftp = true;
                    return FtpOperation(0, nullptr, 0);
                });
    // ftp is set only when the download road was taken; otherwise the first round was the whole
    // command.
    if (!first || !ftp)
        return first;
    // Taken out of the object so that the second round cannot free it. An empty source gives null
    // and 0, and the upload then creates an empty file.
    uint8_t* bytes = TakeData(true);
    const uint32_t count = received;
    const bool written = Operate(destination, [&](Target&) { return FtpOperation(3, bytes, count); });
    std::free(bytes);
    if (!written || !move)
        return written;
    // The source is deleted only after the upload succeeded. It has to be parsed again, because
    // the members now describe the destination.
    return Operate(source, [&](Target&) { return FtpOperation(4, nullptr, 0); });
}

bool QoURLUtil::CopyURL(const char16_t* source, const char16_t* destination)
{
    return CopyOrMove(source, destination, false);
}

bool QoURLUtil::MoveURL(const char16_t* source, const char16_t* destination)
{
    return CopyOrMove(source, destination, true);
}

bool QoURLUtil::RenameURL(const char16_t* source, const char16_t* newLocation)
{
    return Operate(source,
                   [&](Target& target)
                   {
                       if (IsHttp())
                           return HttpCommand(target, u"MOVE",
                                              QoString(u"Destination: ") + newLocation + u"\r\n", 6);
                       // The new location travels through the byte pointer with a count of 0; code
                       // 6 of FtpOperation casts it back to text.
                       return service == QoURLServiceFtp &&
                              FtpOperation(6, reinterpret_cast<const uint8_t*>(newLocation), 0);
                   });
}

bool QoURLUtil::CreateFolder(const char16_t* location)
{
    // The check on the last character below needs at least one, so null and empty locations are
    // refused first.
    if (location == nullptr || *location == 0)
    {
        ReportUnsupported(u"");
        return false;
    }
    // Over HTTP the request goes to the collection, whose location ends with a slash.
    QoString target(location);
    if (target.View().back() != u'/' &&
        (target.StartsWithNoCase(u"http:") || target.StartsWithNoCase(u"https:")))
        target.Append(u"/");
    return Operate(target.c_str(),
                   [&](Target& parsed)
                   {
                       return IsHttp()                      ? HttpCommand(parsed, u"MKCOL", QoString(), 4)
                              : service == QoURLServiceFtp  ? FtpOperation(5, nullptr, 0)
                              : service == QoURLServiceFile ? LocalFileOperation(8)
                                                            : false;
                   });
}

// Performs one command by code: 0 reads, 1 lists, 3 writes, 4 deletes, 5 creates a folder, 6
// renames. bytes is the content for 3 and a zero-terminated new location for 6. It uses the
// server, object and login that ParseTarget has set, and any other code gives false.
bool QoURLUtil::FtpOperation(int code, const uint8_t* bytes, uint32_t count)
{
    const QoString& agent = QoSettings::GetApplicationName();
    HINTERNET session = InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (session == nullptr)
    {
        ReportError(Message(IDS_URL_FTP_CONNECT_FAILED, server.c_str()), 0, 0);
        return false;
    }
    bool result = false;
    for (;;) // login loop
    {
        HINTERNET connection = InternetConnectW(session, server.c_str(), port, connectUser.c_str(),
                                                connectPassword.c_str(), INTERNET_SERVICE_FTP, 0, 1);
        if (connection == nullptr)
        {
            const DWORD number = GetLastError();
            // Only a refused login is worth another round. Each round asks again until the server
            // accepts or the user cancels, with no limit on the number; with prompting off the
            // command fails without a message.
            if (number == ERROR_INTERNET_INCORRECT_USER_NAME || number == ERROR_INTERNET_INCORRECT_PASSWORD ||
                number == ERROR_INTERNET_LOGIN_FAILURE)
            {
                if (!allowPrompt)
                    break;
                CPasswordDialog dialog(nullptr, 0);
                dialog.m_strSite = server;
                dialog.m_strObject = object;
                dialog.m_strUserName = connectUser;
                dialog.m_strPassword = connectPassword;
                if (!connectUser.IsEmpty() || !connectPassword.IsEmpty())
                    ReportError(Message(IDS_URL_LOGIN_RETRY), 16, 0);
                if (dialog.DoModal() != 1)
                    break;
                connectUser = dialog.m_strUserName;
                connectPassword = dialog.m_strPassword;
                credentialsTarget = ServerKey();
                continue;
            }
            ReportError(Message(IDS_URL_FTP_CONNECT_FAILED, server.c_str()), 0, 0);
            break;
        }
        switch (code)
        {
        case 0:
        {
            HINTERNET file =
                FtpOpenFileW(connection, object.c_str(), GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 1);
            // Starts as true so that a file that cannot be opened is reported like one that breaks
            // off.
            bool failed = true;
            if (file != nullptr)
            {
                StoreResponse(nullptr);
                uint8_t* data = ReadAll(file, received, false, failed,
                                        [&](uint32_t soFar) { OnTransferProgress(0, soFar, 0); });
                InternetCloseHandle(file);
                // Half a file is not kept: the bytes of a broken transfer are freed and the
                // response stays empty. No zero byte is added either, because CopyOrMove uploads
                // exactly these bytes.
                if (!failed)
                    StoreResponse(data);
                else
                    std::free(data);
            }
            result = !failed;
            if (!result)
                ReportError(Message(IDS_URL_FTP_READ_FAILED, object.c_str(), server.c_str()), 0, 0);
            break;
        }
        case 1:
            result = FtpList(connection);
            break;
        case 3:
        {
            // Into a file beside the target, renamed over it once the server has every byte.
            const std::u16string target(object.View());
            const size_t slash = target.rfind(u'/');
            const size_t folderLength = slash == std::u16string::npos ? 0 : slash + 1;
            QoString upload;
            // The temporary name stays in the target's folder, where a rename suffices: with
            // process id 42, "/pub/a.txt" is uploaded as "/pub/.a.txt.42.part".
            upload.Format(u"%s.%s.%u.part", std::u16string(target.substr(0, folderLength)).c_str(),
                          target.c_str() + folderLength, static_cast<unsigned>(getpid()));
            HINTERNET file =
                FtpOpenFileW(connection, upload.c_str(), GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 1);
            bool ok = file != nullptr;
            DWORD written = 0;
            if (ok && count != 0)
                ok = InternetWriteFile(file, bytes, count, &written) && written == count;
            // The close comes first in the expression so that it runs after a failed write too. It
            // finishes the transfer, which the rename has to wait for, and its failure counts as a
            // failed upload.
            if (file != nullptr)
                ok = InternetCloseHandle(file) && ok;
            ok = ok && FtpRenameFileW(connection, upload.c_str(), object.c_str());
            // Only an upload that was actually opened leaves something to clean up; the old target
            // has not been touched by it.
            if (!ok && file != nullptr)
                FtpDeleteFileW(connection, upload.c_str());
            result = ok;
            if (!ok)
                ReportError(Message(IDS_URL_FTP_WRITE_FAILED, object.c_str(), server.c_str()), 0, 0);
            break;
        }
        case 4:
        {
            const bool folder = !object.IsEmpty() && object.View().back() == u'/';
            result = folder ? FtpRemoveDirectoryW(connection, object.c_str())
                            : FtpDeleteFileW(connection, object.c_str());
            DWORD number = GetLastError();
            // An extended error is the server's own refusal, and the name may be a folder written
            // without a slash, so it is tried as one. The quiet delete of the recursive walk
            // removes empty folders this way.
            if (!result && number == ERROR_INTERNET_EXTENDED_ERROR)
            {
                result = FtpRemoveDirectoryW(connection, object.c_str());
                number = GetLastError();
            }
            if (!result)
                ReportError(Message(IDS_URL_FTP_REMOVE_FAILED, object.c_str(), server.c_str(),
                                    static_cast<long>(number)),
                            0, 0);
            break;
        }
        case 5:
            result = FtpCreateDirectoryW(connection, object.c_str());
            if (!result)
                ReportError(Message(IDS_URL_FTP_MKDIR_FAILED, object.c_str(), server.c_str()), 0, 0);
            break;
        case 6:
        {
            const char16_t* newLocation = reinterpret_cast<const char16_t*>(bytes);
            uint32_t newService = 0;
            QoString newServer, newObject;
            INTERNET_PORT newPort = 0;
            // A rename stays on its server: a new location elsewhere is refused, not renamed here.
            const bool cracked = QoCrackURL(newLocation, newService, newServer, newObject, newPort);
            // Compares the parts and not the text, so a different case in the host name or a
            // written-out default port still counts as the same server.
            const bool sameServer = cracked && newService == service && newPort == port &&
                                    QoSameHostName(newServer.View(), server.View());
            if (sameServer)
                newObject.UnescapeURI();
            result = sameServer && FtpRenameFileW(connection, object.c_str(), newObject.c_str());
            if (!result)
                ReportError(Message(IDS_URL_FTP_RENAME_FAILED, object.c_str(), server.c_str(),
                                    QoMaskLocationPassword(newLocation).c_str()),
                            0, 0);
            break;
        }
        default:
            break;
        }
        InternetCloseHandle(connection);
        // A break inside the switch leaves only the switch; this one ends the login loop once a
        // connection has done its work.
        break;
    }
    InternetCloseHandle(session);
    return result;
}

bool QoURLUtil::LocalFileOperation(int code)
{
    QoString path(object);
    path.UnescapeURI();
    // The calls that take this object report failures through it instead of throwing, so every
    // failure comes out as false.
    std::error_code error;
    const std::filesystem::path target(QoPathToUTF8(path.c_str()));
    switch (code)
    {
    case 7:
        return LocalList();
    case 8:
        // Creates one level only: a missing parent gives false, and so does a folder that already
        // exists.
        return std::filesystem::create_directory(target, error);
    case 9:
        // remove takes a file or an empty folder. A folder that still has contents stays and gives
        // false, as does a name that does not exist.
        if (std::filesystem::is_directory(target, error))
            return std::filesystem::remove(target, error);
        return std::filesystem::remove(target, error);
    default:
        return false;
    }
}

bool QoURLUtil::LocalWrite(const char16_t* location, const uint8_t* bytes, uint32_t count)
{
    // The path is decoded: "%20" in a file location names a space.
    QoString path(object);
    path.UnescapeURI();
    if (ReplaceLocalFile(path, bytes, count))
        return true;
    // Read at once, before the message calls can replace the error that ReplaceLocalFile left.
    const DWORD number = GetLastError();
    QoString text;
    if (number != 0)
    {
        LPWSTR message = nullptr;
        // With the allocate flag the system creates the buffer and writes its address into
        // message, hence the cast of a pointer to a pointer. LocalFree releases it, and text holds
        // its own copy by then.
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, number, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
        if (length != 0 && message != nullptr)
            text.Assign(message, static_cast<long long>(length));
        LocalFree(message);
    }
    const QoString shown = QoMaskLocationPassword(location);
    if (text.IsEmpty())
        ReportError(Message(IDS_URL_SAVE_FAILED, shown.c_str()), 0, 0);
    else
        ReportError(Message(IDS_URL_SAVE_FAILED_TEXT, shown.c_str(), text.c_str()), 0, 0);
    return false;
}

bool QoURLUtil::GenericRead(const char16_t* location)
{
    // ReadURL sends everything here that is neither FTP nor HTTP, so a gopher location is
    // recognised by QoCrackURL but refused at this point.
    if (service != QoURLServiceFile)
    {
        ReportUnsupported(location);
        return false;
    }
    QoString path(object);
    path.UnescapeURI();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        ReportError(Message(IDS_URL_OPEN_FAILED, QoMaskLocationPassword(location).c_str()), 0, 0);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[1024];
    received = 0;
    for (;;)
    {
        DWORD n = 0;
        if (!ReadFile(file, block, sizeof block, &n, nullptr) || n == 0)
            break;
        bytes.insert(bytes.end(), block, block + n);
        received += n;
        // The file size is not asked for, so the total is given as 0, unknown.
        OnTransferProgress(0, received, 0);
    }
    CloseHandle(file);
    uint8_t* data = nullptr;
    // An empty file gives a null response with a true result, so callers must not take null for a
    // failure.
    if (!bytes.empty())
    {
        data = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
    }
    StoreResponse(data);
    return true;
}
