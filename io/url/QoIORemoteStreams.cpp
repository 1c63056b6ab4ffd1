/*
 * Moves the bytes of remote streams over WinINet handles, with one transfer object inside each
 * input or output stream. Open resolves the location and, except for an HTTP write, runs the
 * attempt loop that connects, asks the event handler about failures and follows redirects; an HTTP
 * write runs that loop from Flush. Reads then draw on the request handle the loop left open.
 * Output must be flushed before it is closed, because closing discards whatever has not been sent
 * or renamed into place. Failures reach the caller as a thrown QoIOError, in most cases after the
 * handler has been given a message line.
 */
#include "io/url/QoIORemoteStreams.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOErrorText.h"
#include "io/resolver/QoIOMessageLines.h"
#include "io/resolver/QoIOResolver.h"
#include "io/url/QoURLUtil.h"
#include "platform/win32/LastError.h"
#include "settings/QoSettings.h"

namespace qo_remote_detail
{
// A server that keeps sending the request elsewhere is given up after this many turns.
constexpr int maxRedirects = 10;

// Lets the WinINet calls see an unset proxy, user or password as absent, which is not the same as
// an empty string.
const char16_t* OrNull(const QoString& text)
{
    return text.IsEmpty() ? nullptr : text.c_str();
}

// Reports the line, then throws the error.
[[noreturn]] void Raise(QoIOEventHandler* handler, const QoResourceIdentifier& location, int32_t operation,
                        int32_t reason, QoXMLAppOutputMsgLine* line)
{
    // Callers pass a newly made line, so this handle keeps it alive while the error is built and
    // the handler reports it.
    const QoXMLAppOutputMsgLineHandle held(line);
    QoIOError error(operation, location, reason, line);
    if (line != nullptr)
        handler->ReportMessage(location, line);
    throw error;
}
} // namespace qo_remote_detail

using namespace qo_remote_detail;

// Only copies the options; nothing is connected yet. The user and password belong to no server
// until ResolveLocation first runs, which it recognises by credentialsKind still being 0.
QoWinInetTransfer::QoWinInetTransfer(const QoIOAccessOptions& options)
    : proxyHost(options.proxyHost), proxyPort(options.proxyPort), proxyUser(options.proxyUser),
      proxyPassword(options.proxyPassword), user(options.user), password(options.password),
      verb(options.requestVerb), timeout(options.timeoutMs), reload(options.reload)
{
}

QoWinInetTransfer::~QoWinInetTransfer()
{
    Close();
}

// Closes from the innermost handle outwards, request before connection before session, and nulls
// all three so that a repeated call does nothing.
void QoWinInetTransfer::CloseHandles()
{
    if (request != nullptr)
        InternetCloseHandle(request);
    if (connection != nullptr)
        InternetCloseHandle(connection);
    if (session != nullptr)
        InternetCloseHandle(session);
    request = connection = session = nullptr;
}

// A non-empty uploadPath means that an FTP upload is under way. Without one this does nothing, so
// it can be called for reads and HTTP transfers too.
void QoWinInetTransfer::DropFtpUpload()
{
    if (uploadPath.IsEmpty())
        return;
    if (request != nullptr)
    {
        // The delete goes over the same connection, so the file being written has to be closed
        // first.
        InternetCloseHandle(request);
        request = nullptr;
    }
    if (connection != nullptr)
        FtpDeleteFileW(connection, uploadPath.c_str());
    uploadPath.Clear();
}

void QoWinInetTransfer::Close()
{
    // Must come before CloseHandles, since deleting the partial file still needs the connection.
    DropFtpUpload();
    CloseHandles();
    std::free(uploadData);
    uploadData = nullptr;
    uploadSize = 0;
}

void QoWinInetTransfer::ResolveLocation(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                                        bool writing)
{
    QoString locationUser, locationPassword;
    // Fills host, port and path for the connect and request calls. A kind of 0 means the location
    // names no server this transfer can reach, and the open ends here.
    kind = static_cast<int32_t>(location.GetServerParts(host, port, path, locationUser, locationPassword));
    if (kind == 0)
        Raise(handler, location, QoIOError::KindOpenInput, 5, new QoIOMessageLine_RemoteBadURI(location));
    (void)writing;
    // A user or password written in the location takes precedence over the one from the options or
    // from an earlier answer.
    if (!locationUser.IsEmpty())
        user = locationUser;
    if (!locationPassword.IsEmpty())
        password = locationPassword;
    // Records which server the credentials are for: the first one resolved, or a later one whose
    // location brings its own. ForgetCredentialsElsewhere compares against this record.
    if (credentialsKind == 0 || !locationUser.IsEmpty() || !locationPassword.IsEmpty())
    {
        credentialsKind = kind;
        credentialsHost = host;
        credentialsPort = port;
    }
}

// Runs after ResolveLocation on a redirect, when kind, host and port already describe the new
// server. If the next location has no user or password of its own, going from port 443 to 8443 on
// the same host is enough to clear both. The proxy credentials stay, as the proxy does not change.
void QoWinInetTransfer::ForgetCredentialsElsewhere()
{
    if (kind == credentialsKind && port == credentialsPort &&
        QoSameHostName(host.View(), credentialsHost.View()))
        return;
    user.Clear();
    password.Clear();
    credentialsKind = kind;
    credentialsHost = host;
    credentialsPort = port;
}

void QoWinInetTransfer::ReadSystemProxy()
{
    // The query writes the structure and the strings it points to into one block, so the buffer is
    // far larger than the structure and aligned for it.
    alignas(INTERNET_PROXY_INFO) unsigned char buffer[8192] = {};
    DWORD length = sizeof buffer;
    // Cleared up front, so that the handler is offered an empty proxy when the session has none to
    // report.
    proxyHost.Clear();
    proxyPort = 0;
    if (session == nullptr || !InternetQueryOptionW(session, INTERNET_OPTION_PROXY, buffer, &length))
        return;
    const auto* info = reinterpret_cast<const INTERNET_PROXY_INFO*>(buffer);
    if (info->lpszProxy == nullptr || *info->lpszProxy == 0)
        return;
    const QoResourceIdentifier proxy(info->lpszProxy);
    QoString path, ignoredUser, ignoredPassword;
    proxy.GetServerParts(proxyHost, proxyPort, path, ignoredUser, ignoredPassword);
}

void QoWinInetTransfer::Prepare(QoIOEventHandler* handler, QoResourceIdentifier& location, bool writing)
{
    // Ends whatever an earlier open left behind, including an unfinished FTP upload, before the
    // members are filled again.
    Close();
    // A verb from the options wins; the default depends only on the direction. The verb is kept
    // across retries and redirects.
    if (verb.IsEmpty())
        verb = writing ? u"PUT" : u"GET";
    ResolveLocation(handler, location, writing);
    // An HTTP request needs its whole body when it is sent, so the connection waits for
    // SendUpload. An FTP write goes on, because its data is streamed into a file that must be open
    // first.
    if (writing && kind != QoURLKindFtp)
        return;
    Transfer(handler, location, writing);
}

void QoWinInetTransfer::Transfer(QoIOEventHandler* handler, QoResourceIdentifier& location, bool writing)
{
    const int32_t operation = writing ? QoIOError::KindOpenOutput : QoIOError::KindOpenInput;
    DWORD flags = reload ? INTERNET_FLAG_RELOAD : 0;
    if (kind == QoURLKindHttp)
        flags |= INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
    else if (kind == QoURLKindHttps)
        flags |= INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS |
                 INTERNET_FLAG_SECURE;
    // Counts over the whole transfer and is not reset by retries. Ten redirects are followed; the
    // eleventh falls through to the general send failure.
    int redirects = 0;

    // Fails the attempt: report, close as much as the case says, throw.
    auto fail = [&](int32_t op, int32_t reason, QoXMLAppOutputMsgLine* line, bool allHandles)
    {
        const QoXMLAppOutputMsgLineHandle held(line);
        QoIOError error(op, location, reason, line);
        if (line != nullptr)
            handler->ReportMessage(location, line);
        if (allHandles)
            CloseHandles();
        else
        {
            // Used for failures while connecting, where connection and request are still null and
            // the session is the only open handle.
            if (session != nullptr)
                InternetCloseHandle(session);
            session = nullptr;
        }
        throw error;
    };
    // Makes a new line on each call, because askCredentials and fail each put the line they
    // receive into a handle of their own.
    auto authorizationLine = [&]() -> QoXMLAppOutputMsgLine*
    {
        if (writing)
            return new QoIOMessageLine_RemoteAuthorizationWriteError(location);
        return new QoIOMessageLine_RemoteAuthorizationReadError(location);
    };
    auto askCredentials = [&](QoXMLAppOutputMsgLine* line)
    {
        const QoXMLAppOutputMsgLineHandle held(line);
        QoIOError error(operation, location, 8, line);
        int32_t answer = 0;
        // A nonzero result means try again, with whatever user and password now hold. The caller
        // then repeats the connect or the whole attempt.
        if (handler->OnAuthorizationError(answer, error, user, password) != 0)
        {
            // What the user typed belongs to the server that asked.
            credentialsKind = kind;
            credentialsHost = host;
            credentialsPort = port;
            return true;
        }
        return false;
    };
    auto askProxy = [&](QoXMLAppOutputMsgLine* line)
    {
        const QoXMLAppOutputMsgLineHandle held(line);
        // Replaces the current proxy host and port with the system's, so the handler is asked
        // about those. It needs the session, which is why the callers ask before closing anything.
        ReadSystemProxy();
        QoIOError error(operation, location, 7, line);
        int32_t answer = 0;
        return handler->OnProxyError(answer, error, proxyHost, proxyPort, proxyUser, proxyPassword) != 0;
    };
    // Changes nothing in the transfer; a nonzero answer simply repeats the same request.
    auto askRetry = [&](int32_t reason, QoXMLAppOutputMsgLine* line)
    {
        const QoXMLAppOutputMsgLineHandle held(line);
        QoIOError error(operation, location, reason, line);
        int32_t answer = 0;
        return handler->OnError(answer, error) != 0;
    };

    for (;;) // one attempt a turn
    {
        // Every retry and redirect comes back here with the handles of the previous attempt still
        // open, so they are released before new ones overwrite them.
        CloseHandles();
        QoString proxyText;
        if (!proxyHost.IsEmpty())
        {
            if (proxyPort == 0)
                proxyText = proxyHost;
            else
            {
                const char16_t* scheme = GetServerSchemeName(static_cast<unsigned>(kind));
                proxyText.Format(u"%s=%s://%s:%u", scheme, scheme, proxyHost.c_str(),
                                 static_cast<unsigned>(proxyPort));
            }
        }
        const QoString& agent = QoSettings::GetApplicationName();
        session = InternetOpenW(agent.c_str(),
                                proxyText.IsEmpty() ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_PROXY,
                                OrNull(proxyText), nullptr, 0);
        if (session == nullptr)
            throw QoIOError(QoIOError::KindOpenInput, location, 1, nullptr);

        // A break inside the connect loop only leaves that loop, so this flag carries the wish for
        // a new attempt out of it. New credentials can be tried on the same session, but the proxy
        // is fixed when the session is opened, so a new proxy needs a new session.
        bool startOver = false;
        for (;;) // connect
        {
            DWORD ms = timeout;
            InternetSetOptionW(session, INTERNET_OPTION_SEND_TIMEOUT, &ms, sizeof ms);
            InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms);
            connection = InternetConnectW(session, host.c_str(), port, OrNull(user), OrNull(password),
                                          kind == QoURLKindFtp ? INTERNET_SERVICE_FTP : INTERNET_SERVICE_HTTP,
                                          flags, 0);
            if (connection != nullptr)
                break;
            // Read at once, before another call can replace the thread's last error.
            const DWORD number = GetLastError();
            if (number == ERROR_INTERNET_INCORRECT_USER_NAME || number == ERROR_INTERNET_INCORRECT_PASSWORD)
            {
                if (askCredentials(authorizationLine()))
                    continue;
                fail(operation, 8, authorizationLine(), false);
            }
            if (number == ERROR_INTERNET_NOT_PROXY_REQUEST ||
                number == ERROR_INTERNET_PROXY_SERVER_UNREACHABLE)
            {
                if (askProxy(new QoIOMessageLine_RemoteProxyAuthorizationError(location)))
                {
                    startOver = true;
                    break;
                }
                fail(operation, 7, new QoIOMessageLine_RemoteProxyAuthorizationError(location), false);
            }
            QoString text;
            GetIOErrorText(text);
            if (number == ERROR_INTERNET_CONNECTION_ABORTED || number == ERROR_INTERNET_CONNECTION_RESET ||
                number == ERROR_INTERNET_SERVER_UNREACHABLE)
            {
                // Held here rather than in one of the helpers, because this question has its own
                // handler method, which can change the proxy as well as ask for another try.
                const QoXMLAppOutputMsgLineHandle line(new QoIOMessageLine_RemoteConnectionFailed(location));
                QoIOError error(operation, location, 6, line.GetPointer());
                int32_t answer = 0;
                if (handler->OnConnectionError(answer, error, proxyHost, proxyPort, proxyUser,
                                               proxyPassword) != 0)
                {
                    startOver = true;
                    break;
                }
                fail(operation, 6, new QoIOMessageLine_RemoteConnectionFailed(location), false);
            }
            fail(operation, 1, new QoIOMessageLine_RemoteOtherConnectionError(location, text.c_str()), false);
        }
        if (startOver)
            continue;

        // Set on the connection before a request is opened from it, so that the first request can
        // already answer the proxy.
        if (!proxyUser.IsEmpty())
        {
            InternetSetOptionW(connection, INTERNET_OPTION_PROXY_USERNAME,
                               const_cast<char16_t*>(proxyUser.c_str()),
                               static_cast<DWORD>(proxyUser.GetLength() * 2));
            InternetSetOptionW(connection, INTERNET_OPTION_PROXY_PASSWORD,
                               const_cast<char16_t*>(proxyPassword.c_str()),
                               static_cast<DWORD>(proxyPassword.GetLength() * 2));
        }

        if (kind == QoURLKindFtp)
        {
            // A reference and not a copy: for a write, uploadPath is only filled below, and the
            // open call must see that new name.
            const QoString& target = writing ? uploadPath : path;
            if (writing)
            {
                // The upload goes to a file beside the target, renamed over it when complete.
                const char16_t* slash = nullptr;
                for (const char16_t* p = path.c_str(); *p != 0; ++p)
                    if (*p == u'/')
                        slash = p;
                // For the path "/a/b.xml" the last slash is at index 2, so the folder part has
                // length 3 and, with process number 1234, the upload goes to
                // "/a/.b.xml.1234.part". Staying in the same folder lets the final step be a plain
                // rename. A path without a slash gives length 0 and just the file name.
                const long long folderLength = slash == nullptr ? 0 : slash - path.c_str() + 1;
                uploadPath.Assign(path.c_str(), folderLength);
                QoString name;
                name.Format(u".%s.%u.part", path.c_str() + folderLength, static_cast<unsigned>(getpid()));
                uploadPath.Append(name);
            }
            request = FtpOpenFileW(connection, target.c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                                   FTP_TRANSFER_TYPE_BINARY, 0);
            if (request != nullptr)
                return;
            const DWORD number = GetLastError();
            if (number == ERROR_INTERNET_ITEM_NOT_FOUND)
            {
                if (askRetry(9, new QoIOMessageLine_RemoteFileNotFound(location)))
                    continue;
                // The open failed, so the name is forgotten before the throw. A later Flush then
                // finds no upload and returns without a rename.
                uploadPath.Clear();
                fail(operation, 9, new QoIOMessageLine_RemoteFileNotFound(location), true);
            }
            QoString text;
            GetIOErrorText(text);
            uploadPath.Clear();
            fail(operation, 1, new QoIOMessageLine_RemoteOtherFTPError(location, text.c_str()), true);
        }

        static const char16_t* acceptTypes[] = {u"*/*", nullptr};
        request = HttpOpenRequestW(connection, verb.c_str(), path.c_str(), nullptr, nullptr, acceptTypes,
                                   flags | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_RESYNCHRONIZE, 0);
        if (request == nullptr)
        {
            QoString text;
            GetIOErrorText(text);
            fail(QoIOError::KindOpenInput, 1,
                 new QoIOMessageLine_RemoteOpenHTTPRequestFailed(location, text.c_str()), true);
        }
        // The send call takes the size as 32 bits. A body of 4294967296 bytes would be cut to 0 by
        // the cast below, so anything above 4294967295 is refused.
        if (uploadSize > 0xFFFFFFFFull)
            fail(QoIOError::KindOpenOutput, 11, new QoIOMessageLine_RemoteWriteLimit4GB(location), true);
        // A read has no upload data, so it sends a null body of size 0 through the same call.
        if (!HttpSendRequestW(request, nullptr, 0, uploadData, static_cast<DWORD>(uploadSize)))
        {
            const DWORD number = GetLastError();
            if (number == ERROR_INTERNET_INCORRECT_USER_NAME || number == ERROR_INTERNET_INCORRECT_PASSWORD ||
                number == ERROR_INTERNET_LOGIN_FAILURE)
            {
                if (askCredentials(authorizationLine()))
                    continue;
                fail(operation, 8, authorizationLine(), true);
            }
            if (number == ERROR_INTERNET_NOT_PROXY_REQUEST ||
                number == ERROR_INTERNET_PROXY_SERVER_UNREACHABLE)
            {
                if (askProxy(new QoIOMessageLine_RemoteProxyAuthorizationError(location)))
                    continue;
                fail(operation, 7, new QoIOMessageLine_RemoteProxyAuthorizationError(location), true);
            }
            if (number == ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION && redirects < maxRedirects)
            {
                char16_t target[4096] = {};
                // The length is in bytes, not characters, and is set anew because the query
                // overwrites it.
                DWORD length = sizeof target;
                if (HttpQueryInfoW(request, HTTP_QUERY_LOCATION, target, &length, nullptr))
                {
                    QoString current;
                    location.ToString(current, false);
                    // The server may send a relative target, so it is resolved against the current
                    // location first. If the result is empty or does not parse, the redirect ends
                    // as a send failure below.
                    const QoString resolved = ResolveURI(current.c_str(), target, nullptr, nullptr, 0, false);
                    QoResourceIdentifier next;
                    if (!resolved.IsEmpty() && next.Parse(resolved.c_str()) == 0)
                    {
                        // What was asked for over TLS is never fetched in clear.
                        QoString nextHost, nextPath, nextUser, nextPassword;
                        INTERNET_PORT nextPort = 0;
                        if (kind == QoURLKindHttps &&
                            next.GetServerParts(nextHost, nextPort, nextPath, nextUser, nextPassword) !=
                                QoURLKindHttps)
                        {
                            SetInternetFailureDetail("refused to go on to " +
                                                     QoMaskLocationPassword(resolved.c_str()).ToUTF8String());
                            // GetIOErrorText takes no error number, so the reason for the refusal
                            // is put in place as the last error before it is called.
                            SetLastError(ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
                            QoString text;
                            GetIOErrorText(text);
                            fail(operation, 1,
                                 new QoIOMessageLine_RemoteSendHTTPRequestFailed(location, text.c_str()),
                                 true);
                        }
                        ++redirects;
                        // The caller's location is changed too, so the stream's later read errors
                        // and messages name the place that finally answered. ResolveLocation reads
                        // it next, and the credentials check relies on what that call fills in.
                        location = next;
                        ResolveLocation(handler, location, writing);
                        ForgetCredentialsElsewhere();
                        // The flags were built for the first scheme. Without this step a redirect
                        // from HTTP to HTTPS would be opened without TLS.
                        if (kind == QoURLKindHttps)
                            flags |= INTERNET_FLAG_SECURE;
                        else
                            flags &= ~INTERNET_FLAG_SECURE;
                        // A redirect to FTP is not followed. For a write, the next turn would open
                        // an upload file and return without sending the collected data.
                        if (kind == QoURLKindFtp)
                            fail(operation, 1, new QoIOMessageLine_RemoteSendHTTPRequestFailed(location, u""),
                                 true);
                        continue;
                    }
                }
            }
            QoString text;
            GetIOErrorText(text);
            fail(operation, 1, new QoIOMessageLine_RemoteSendHTTPRequestFailed(location, text.c_str()), true);
        }

        char16_t status[4096] = {};
        DWORD length = sizeof status;
        // The zeroed buffer leaves the code empty when the query fails. That matches no case below
        // and ends as an unexpected response.
        HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, status, &length, nullptr);
        const std::u16string_view code(status);
        if (code == u"407")
        {
            if (askProxy(new QoIOMessageLine_RemoteProxyAuthorizationError(location)))
                continue;
            fail(operation, 7, new QoIOMessageLine_RemoteProxyAuthorizationError(location), true);
        }
        if (code == u"401")
        {
            if (askCredentials(authorizationLine()))
                continue;
            fail(operation, 8, authorizationLine(), true);
        }
        if (code == u"403")
        {
            if (askRetry(10, new QoIOMessageLine_RemoteFileForbidden(location)))
                continue;
            fail(operation, 10, new QoIOMessageLine_RemoteFileForbidden(location), true);
        }
        if (code == u"404")
        {
            if (askRetry(9, new QoIOMessageLine_RemoteFileNotFound(location)))
                continue;
            fail(operation, 9, new QoIOMessageLine_RemoteFileNotFound(location), true);
        }
        // The request stays open on success, since ReceiveData reads the body from it. Other
        // codes, even 206, count as unexpected.
        if (code == u"200" || code == u"201" || code == u"204")
            return;
        QoString text(status);
        text.Append(u" ");
        char16_t statusText[4096] = {};
        length = sizeof statusText;
        if (HttpQueryInfoW(request, HTTP_QUERY_STATUS_TEXT, statusText, &length, nullptr))
            text.Append(statusText);
        // Unlike fail, this closes no handles; they remain until Close or the next attempt.
        Raise(handler, location, QoIOError::KindOpenInput, 1,
              new QoIOMessageLine_RemoteUnexpectedHTTPResponse(location, text.c_str()));
    }
}

uint32_t QoWinInetTransfer::ReceiveData(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                                        void* buffer, uint32_t count)
{
    if (request == nullptr)
        return 0;
    uint32_t total = 0;
    // One call may deliver less than was asked for, so reading goes on until the buffer is full or
    // the server has no more. Pieces of 1500, 1500 and 1096 bytes make up a request for 4096. A
    // result below count therefore means the end of the data, not a pause.
    while (total < count)
    {
        DWORD read = 0;
        if (!InternetReadFile(request, static_cast<unsigned char*>(buffer) + total, count - total, &read))
            Raise(handler, location, QoIOError::KindRead, 1, new QoIOMessageLine_RemoteReadError(location));
        if (read == 0)
            break;
        total += read;
    }
    return total;
}

uint32_t QoWinInetTransfer::CollectOrSend(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                                          const void* data, uint32_t count)
{
    if (kind != QoURLKindFtp)
    {
        if (count == 0)
            return 0;
        // The result goes into a separate variable because a failed realloc leaves the old block
        // allocated; uploadData still points to it, so Close can free it.
        auto* grown = static_cast<uint8_t*>(std::realloc(uploadData, uploadSize + count));
        if (grown == nullptr)
            Raise(handler, location, QoIOError::KindWrite, 1, new QoIOMessageLine_RemoteWriteError(location));
        uploadData = grown;
        std::memcpy(uploadData + uploadSize, data, count);
        uploadSize += count;
        return count;
    }
    DWORD written = 0;
    if (request == nullptr || !InternetWriteFile(request, data, count, &written))
    {
        // After a failed write the partial file is useless, so it is removed before the error is
        // thrown. The target itself has not been touched.
        DropFtpUpload();
        Raise(handler, location, QoIOError::KindWrite, 1, new QoIOMessageLine_RemoteWriteError(location));
    }
    return written;
}

void QoWinInetTransfer::SendUpload(QoIOEventHandler* handler, QoResourceIdentifier& location)
{
    if (kind == QoURLKindFtp)
    {
        if (uploadPath.IsEmpty())
            return;
        // The file must be closed before it is renamed, and the result of closing decides whether
        // the upload counts as complete. The handle is nulled either way, so that DropFtpUpload
        // does not close it again.
        const bool complete = request != nullptr && InternetCloseHandle(request);
        request = nullptr;
        if (complete && FtpRenameFileW(connection, uploadPath.c_str(), path.c_str()))
        {
            // Marks the upload as finished; otherwise Close would try to delete the partial name.
            uploadPath.Clear();
            return;
        }
        DropFtpUpload();
        Raise(handler, location, QoIOError::KindWrite, 1, new QoIOMessageLine_RemoteWriteError(location));
    }
    // The pointer is null again after a send, so a second Flush without new data does not repeat
    // the request.
    if (uploadData == nullptr)
        return;
    try
    {
        Transfer(handler, location, true);
    }
    catch (...)
    {
        // The data is dropped on failure too, so a later Flush does not send the same body again.
        // The error itself goes on to the caller.
        std::free(uploadData);
        uploadData = nullptr;
        uploadSize = 0;
        throw;
    }
    std::free(uploadData);
    uploadData = nullptr;
    uploadSize = 0;
}

QoIOInputRemote::QoIOInputRemote(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                                 const QoIOAccessOptions& options)
    : QoIOInput(handler, location), transfer(options)
{
}

QoIOInputRemote::~QoIOInputRemote() = default;

void QoIOInputRemote::Open()
{
    // Hands over the stream's own location, which a redirect may replace.
    transfer.Prepare(handler, location, false);
}

void QoIOInputRemote::Close()
{
    transfer.Close();
}

uint32_t QoIOInputRemote::Read(void* buffer, uint32_t count)
{
    return transfer.ReceiveData(handler, location, buffer, count);
}

QoIOOutputRemote::QoIOOutputRemote(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                                   const QoIOAccessOptions& options)
    : QoIOOutput(handler, location), transfer(options)
{
}

QoIOOutputRemote::~QoIOOutputRemote() = default;

void QoIOOutputRemote::Open()
{
    transfer.Prepare(handler, location, true);
}

// Does not send anything: collected HTTP data is freed and an FTP upload that was not flushed is
// deleted.
void QoIOOutputRemote::Close()
{
    transfer.Close();
}

void QoIOOutputRemote::Flush()
{
    transfer.SendUpload(handler, location);
}

uint32_t QoIOOutputRemote::Write(const void* data, uint32_t count)
{
    return transfer.CollectOrSend(handler, location, data, count);
}

void* CreateIORemoteStream(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                           const QoIOAccessOptions& options, int32_t requestKind)
{
    // The cast to the base class comes before the conversion to void*, so the pointer holds the
    // address of the QoIOInput part and can be cast back to that type. The output branch does the
    // same with QoIOOutput, and any other kind gives null.
    if (requestKind == QoIORequestInput)
        return static_cast<QoIOInput*>(new QoIOInputRemote(handler, location, options));
    if (requestKind == QoIORequestOutput)
        return static_cast<QoIOOutput*>(new QoIOOutputRemote(handler, location, options));
    return nullptr;
}

void InstallIORemoteStreams()
{
    SetIORemoteStreamFactory(CreateIORemoteStream);
}
