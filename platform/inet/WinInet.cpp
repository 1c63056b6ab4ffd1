/*
 * Serves HTTP and FTP through the WinInet calls by running libcurl, which the first transfer opens
 * at run time. A handle is the address of an Object whose kind is checked before it is cast back.
 * Connections point to their session, and requests and files to their connection, without owning
 * them, so the parent must be closed last. A transfer moves only while a call runs it: Prepare
 * sets it up, Start adds it to its multi handle, and Drive turns curl until the caller's condition
 * holds, while callbacks fill or drain the buffers in Transfer. Failures end in Fail, which sets
 * the last error and its detail text.
 */
#include "platform/inet/WinInet.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"

namespace qo_inet_detail
{
// Prepare hands this path to curl when it is not empty; otherwise curl keeps its own certificate
// store. A change reaches transfers prepared afterwards, not those already set up.
std::string trustedCAFile;

// libcurl is opened on the first transfer rather than linked: with the libraries it needs (TLS,
// Kerberos, LDAP, SSH ...) it would be loaded and relocated at every start of the editor, which
// reads a remote file rarely. Its headers give the types and constants; these are the functions.
struct CurlFunctions
{
    // The types come from the declarations in curl's headers, so a call through a field is checked
    // like a direct one, yet nothing here makes the linker need the library.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_pause) easy_pause = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// Filled by the first load that succeeds and kept for the life of the process (the library is never
// closed): every handle made since calls through it. Only read once Prepare has seen the load succeed.
CurlFunctions curl;

// The name with its version number, which is the one an installed library is found under without
// the development files. It also comes back when SetInternetLibraryName is given null.
constexpr const char* standardCurlLibrary = "libcurl.so.4";

// What is remembered about loading: one attempt is made for a name, and its outcome, good or bad,
// is repeated to later callers until the name is set again.
struct CurlLoader
{
    // Guards the members below and the one assignment to `curl`.
    std::mutex mutex;
    std::string name = standardCurlLibrary;
    bool tried = false;    // the current name was tried
    std::string failure;   // why it could not be loaded; empty when it was
    bool resolved = false; // `curl` is filled
};

// A static inside a function is built at its first use, and only once even when threads race for
// it, so it does not depend on the order in which global objects are built.
CurlLoader& Loader()
{
    static CurlLoader loader;
    return loader;
}

// Looks up one function and casts it to the type of the field that receives it. The first missing
// name is the one kept in failure; LoadCurl asks for the whole list and then judges by whether
// that text is still empty.
template <class F> bool Resolve(void* library, const char* symbol, F& function, std::string& failure)
{
    function = reinterpret_cast<F>(dlsym(library, symbol));
    if (function == nullptr && failure.empty())
        failure = std::string("it lacks the function ") + symbol;
    return function != nullptr;
}

// Opens the library on first use; false with the reason when it cannot be loaded.
bool LoadCurl(std::string& failure)
{
    CurlLoader& loader = Loader();
    const std::lock_guard lock(loader.mutex);
    if (!loader.tried)
    {
        // Set before the attempt, so that a failure is remembered too: later transfers get the
        // stored reason at once instead of searching for the library again.
        loader.tried = true;
        loader.failure.clear();
        // Clears any older error, so that the text read after dlopen belongs to this attempt.
        dlerror();
        // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at some
        // later call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded
        // afterwards.
        void* library = dlopen(loader.name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            const char* reason = dlerror();
            loader.failure = reason != nullptr ? reason : loader.name + ": cannot be opened";
        }
        else if (loader.resolved)
            dlclose(library); // the functions of an earlier load stay in use
        else
        {
            // Collected in a local first: `curl` is never left half filled when a function is
            // missing.
            CurlFunctions found;
            std::string missing;
            Resolve(library, "curl_global_init", found.global_init, missing);
            Resolve(library, "curl_easy_init", found.easy_init, missing);
            Resolve(library, "curl_easy_cleanup", found.easy_cleanup, missing);
            Resolve(library, "curl_easy_setopt", found.easy_setopt, missing);
            Resolve(library, "curl_easy_getinfo", found.easy_getinfo, missing);
            Resolve(library, "curl_easy_strerror", found.easy_strerror, missing);
            Resolve(library, "curl_easy_pause", found.easy_pause, missing);
            Resolve(library, "curl_multi_init", found.multi_init, missing);
            Resolve(library, "curl_multi_cleanup", found.multi_cleanup, missing);
            Resolve(library, "curl_multi_add_handle", found.multi_add_handle, missing);
            Resolve(library, "curl_multi_remove_handle", found.multi_remove_handle, missing);
            Resolve(library, "curl_multi_perform", found.multi_perform, missing);
            Resolve(library, "curl_multi_info_read", found.multi_info_read, missing);
            Resolve(library, "curl_multi_poll", found.multi_poll, missing);
            Resolve(library, "curl_slist_append", found.slist_append, missing);
            Resolve(library, "curl_slist_free_all", found.slist_free_all, missing);
            if (!missing.empty())
            {
                // An older libcurl (curl_multi_poll came with 7.66).
                loader.failure = loader.name + ": " + missing;
                dlclose(library);
            }
            else if (found.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
                loader.failure = loader.name + ": it could not be initialised";
            else
            {
                // Reached only with the full set of functions found and curl initialised. From
                // here on `curl` does not change, which is why callers may use it without the
                // lock.
                curl = found;
                loader.resolved = true;
            }
        }
    }
    // Copied while the lock is held, since SetInternetLibraryName followed by another load could
    // change the stored text.
    failure = loader.failure;
    return failure.empty();
}

// Reports a failure to the caller of the API. The last error is set after the detail, so that it
// stands whatever storing the detail does to it. The detail is handed on even when empty.
void Fail(DWORD number, std::string detail = {})
{
    SetInternetFailureDetail(std::move(detail));
    SetLastError(number);
}

// The tag a handle is recognised by. The short transfers that run FTP commands or read listings
// use FtpFile as well, though they never become handles.
enum class ObjectKind
{
    Session,
    Connection,
    HttpRequest,
    FtpFile,
    FtpFind
};

// The common base of what a handle can point to. Handles are made from an Object pointer and
// turned back into one before the kind is read, so both casts see the same address. The virtual
// destructor lets InternetCloseHandle delete an object without knowing its kind.
struct Object
{
    explicit Object(ObjectKind kind) : kind(kind) {}
    virtual ~Object() = default;
    ObjectKind kind;
};

// Settings that connections start from. The proxy text and the timeouts (in milliseconds, 0 for
// curl's default) are copied when a connection is made, so later changes do not reach it. The
// agent and the direct flag are read through the connection's session pointer at each Prepare.
struct Session : Object
{
    Session() : Object(ObjectKind::Session) {}
    std::string agent;
    std::string proxy; // curl's proxy text; empty: the environment's
    bool direct = false;
    DWORD connectTimeout = 0;
    DWORD receiveTimeout = 0;
};

// Where to connect and as whom; it holds no open socket. Each transfer made from it has its own
// curl handles and so logs in for itself. The session pointer is borrowed.
struct Connection : Object
{
    Connection() : Object(ObjectKind::Connection) {}
    Session* session = nullptr;
    std::string host;
    INTERNET_PORT port = 0;
    std::string user;
    std::string password;
    std::string proxyUser;
    std::string proxyPassword;
    std::string proxy; // the session's proxy for this connection's scheme
    DWORD service = 0;
    DWORD connectTimeout = 0;
    DWORD receiveTimeout = 0;
};

// One transfer driven through a multi handle by the caller's calls.
struct Transfer : Object
{
    // Curl is given the address of this object for its callbacks and of errorBuffer for its
    // messages, so a transfer must stay where it is from Prepare until Release.
    explicit Transfer(ObjectKind kind) : Object(kind) {}
    ~Transfer() override { Release(); }

    // The easy handle leaves the multi handle before either is destroyed, and the lists are freed
    // last because curl keeps pointers to them rather than copies. The pointers are nulled, so
    // Prepare and the destructor can both call this. A transfer that was never prepared has only
    // null pointers and so makes no call through `curl`, which may still be empty.
    void Release()
    {
        if (multi != nullptr && easy != nullptr)
            curl.multi_remove_handle(multi, easy);
        if (easy != nullptr)
            curl.easy_cleanup(easy);
        if (multi != nullptr)
            curl.multi_cleanup(multi);
        if (headerList != nullptr)
            curl.slist_free_all(headerList);
        if (quoteList != nullptr)
            curl.slist_free_all(quoteList);
        easy = nullptr;
        multi = nullptr;
        headerList = nullptr;
        quoteList = nullptr;
    }

    Connection* connection = nullptr;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* quoteList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // True once the easy handle is in the multi handle; before that a read yields no bytes and
    // closing a file has no upload to finish.
    bool started = false;
    // The transfer has ended, well or badly, and result tells which. Once set, Drive no longer
    // turns curl and only reports the result.
    bool done = false;
    CURLcode result = CURLE_OK;

    // What arrived and was not read yet.
    std::string pending;
    // Bytes of pending before this index have been read. Moving an index is cheaper than erasing
    // the front at each read; the text is dropped when the index reaches its end.
    size_t pendingStart = 0;

    // Headers of the latest response.
    long status = 0;
    std::string statusText;
    std::vector<std::string> headers;
    // Set by the first body block. With it HttpSendRequestW and FtpOpenFileW know that the server
    // has answered and that data is on its way.
    bool bodyStarted = false;

    // An upload that streams from InternetWriteFile.
    std::string upload;
    // Bytes of upload before this index have been handed to curl.
    size_t uploadStart = 0;
    // No more bytes will come: SendUpload then answers an empty buffer with the end of the file
    // instead of a pause.
    bool uploadFinished = false;
    // Curl asked for bytes when there were none. It does not ask again until curl_easy_pause
    // continues the transfer, so whoever adds bytes or ends the upload must clear this and
    // continue it.
    bool uploadPaused = false;
    // Curl was told to hold a body block back; InternetReadFile clears this and continues the
    // transfer.
    bool receivePaused = false;

    // The buffer of a reader waiting in InternetReadFile.
    char* target = nullptr;
    size_t targetSize = 0;
    // How much of the reader's buffer is filled; several blocks may go into it during one turn of
    // curl.
    size_t targetFilled = 0;
};

// Opening a request only records these values; the network is first used by HttpSendRequestW. The
// body is a member because curl reads it in place while the transfer runs.
struct HttpRequest : Transfer
{
    HttpRequest() : Transfer(ObjectKind::HttpRequest) {}
    std::string verb;
    std::string path;
    DWORD flags = 0;
    std::vector<std::string> requestHeaders;
    std::string body;
};

struct FtpFile : Transfer
{
    FtpFile() : Transfer(ObjectKind::FtpFile) {}
    bool writing = false;
};

// The entries of one FTP folder listing, handed out one by one.
struct FtpFind : Object
{
    FtpFind() : Object(ObjectKind::FtpFind) {}
    std::vector<WIN32_FIND_DATAW> entries;
    // Index of the entry the next call hands out. FtpFindFirstFileW has already delivered entry 0,
    // so it starts a find at 1.
    size_t next = 0;
};

// Turns a handle back into its object. A null handle and one of another kind both set the error
// and give null, so a caller can return at once without reporting anything itself.
template <class T> T* As(HINTERNET handle, ObjectKind kind)
{
    auto* object = reinterpret_cast<Object*>(handle);
    if (object == nullptr || object->kind != kind)
    {
        Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return static_cast<T*>(object);
}

// The connection of a handle that must serve the service; null (and the error set) otherwise.
Connection* ConnectionFor(HINTERNET handle, DWORD service)
{
    Connection* connection = As<Connection>(handle, ObjectKind::Connection);
    if (connection != nullptr && connection->service != service)
    {
        Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return connection;
}

// A null text becomes an empty one, so optional arguments can be passed on without a test.
std::string Narrow(LPCWSTR text)
{
    return text == nullptr ? std::string() : QoUTF16ToUTF8(std::u16string_view(text));
}

// Bytes that may not stand in a URL as they are become %XX; '%' stays, the path is already escaped.
std::string EscapeForURL(std::string_view text, bool escapePercent)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        // Plain are the visible ASCII characters minus those a URL may not hold. With
        // escapePercent the text is a raw file name, so '%', '?', '#' and ';' are escaped too, or
        // they would act as URL syntax. "a b%20c" becomes "a%20b%2520c" with it and "a%20b%20c"
        // without it. Bytes of 0x80 and above are escaped one by one, so a UTF-8 "é" becomes
        // "%C3%A9".
        const bool plain = c > 0x20 && c < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' &&
                           c != '^' && c != '`' && c != '{' && c != '|' && c != '}' &&
                           (c != '%' || !escapePercent) &&
                           (!escapePercent || (c != '?' && c != '#' && c != ';'));
        if (plain)
            out.push_back(static_cast<char>(c));
        else
        {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// An IPv6 address needs brackets in a URL, since its colons would be read as the start of the
// port: "::1" becomes "[::1]". One that already has them is left alone.
std::string HostForURL(const std::string& host)
{
    if (host.find(':') != std::string::npos && !host.starts_with("["))
        return "[" + host + "]";
    return host;
}

// The internet error number of a failed curl transfer, its detail kept for the error text.
DWORD NumberOf(CURLcode code, const char* detail)
{
    const std::string_view text(detail);
    switch (code)
    {
    case CURLE_OK:
        return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_PROXY_SERVER_UNREACHABLE;
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_LOGIN_DENIED:
        return ERROR_INTERNET_INCORRECT_PASSWORD;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return ERROR_INTERNET_ITEM_NOT_FOUND;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_WEIRD_SERVER_REPLY:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PEER_FAILED_VERIFICATION:
        // Curl gives one code for the different faults of a certificate, so its message is
        // searched for the cause. A text that names none of them counts as an unknown issuer.
        if (text.find("subject name") != std::string_view::npos ||
            text.find("match") != std::string_view::npos)
            return ERROR_INTERNET_SEC_CERT_CN_INVALID;
        if (text.find("expired") != std::string_view::npos ||
            text.find("not yet valid") != std::string_view::npos)
            return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_COULDNT_SET_TYPE:
        return ERROR_INTERNET_EXTENDED_ERROR;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Curl's own message for this transfer tells more than the general text of the code, which serves
// when the buffer is empty. NumberOf reads the same text, so the detail is moved away only
// afterwards.
void FailWith(Transfer& transfer, CURLcode code)
{
    std::string detail = transfer.errorBuffer[0] != 0 ? transfer.errorBuffer : curl.easy_strerror(code);
    const DWORD number = NumberOf(code, detail.c_str());
    Fail(number, std::move(detail));
}

// What may wait unread before curl is paused: memory stays flat whatever the response's size.
constexpr size_t maxPending = 512 * 1024;

// Takes one block of the body. Data goes to a waiting reader only while pending is empty, or newer
// bytes would overtake older ones. With a reader's buffer of 4096 bytes and a block of 16384, the
// first 4096 go straight there and 12288 are kept in pending.
size_t ReceiveBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t n = size * count;
    const bool pendingEmpty = transfer->pendingStart == transfer->pending.size();
    if (pendingEmpty)
    {
        transfer->pending.clear();
        transfer->pendingStart = 0;
        // Straight into the reader's buffer while one waits.
        if (transfer->target != nullptr && transfer->targetFilled < transfer->targetSize)
        {
            const size_t k = std::min(n, transfer->targetSize - transfer->targetFilled);
            std::memcpy(transfer->target + transfer->targetFilled, data, k);
            transfer->targetFilled += k;
            data += k;
            n -= k;
        }
    }
    else if (transfer->pending.size() - transfer->pendingStart >= maxPending)
    {
        // Pausing refuses the whole block: curl keeps it and delivers it again after the transfer
        // is continued. The limit is tested before the block is added, so pending can pass it by
        // one block: with 524287 unread bytes the next block is still taken, with 524288 it is
        // not.
        transfer->receivePaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    transfer->pending.append(data, n);
    transfer->bodyStarted = true;
    // The full size is returned even when part of the block went to the reader; any other number
    // would make curl fail the transfer.
    return size * count;
}

// Keeps the status and headers of the latest response without their line ends. The empty line that
// closes a header block is dropped. FTP replies come through here too but do not begin with
// "HTTP/", so they leave the status at 0.
size_t ReceiveHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.starts_with("HTTP/"))
    {
        // A new response: an interim answer, or the one after a login round.
        transfer->headers.clear();
        transfer->statusText.clear();
        // For "HTTP/1.1 404 Not Found" the first space is at 8, so the number is read from 9 and
        // gives 404; the second is at 12, so the text is "Not Found". A line such as "HTTP/2 200"
        // has no second space and leaves the text empty.
        const size_t space = line.find(' ');
        transfer->status =
            space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
        const size_t second = space == std::string::npos ? std::string::npos : line.find(' ', space + 1);
        if (second != std::string::npos)
            transfer->statusText = line.substr(second + 1);
    }
    else if (!line.empty())
        transfer->headers.push_back(line);
    return size * count;
}

// Hands curl what InternetWriteFile has queued, as much as its buffer takes. An empty queue means
// either the end of the file or that the caller has not written more yet, and uploadFinished tells
// the two apart.
size_t SendUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t available = transfer->upload.size() - transfer->uploadStart;
    if (available == 0)
    {
        if (transfer->uploadFinished)
            return 0;
        transfer->uploadPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    const size_t n = std::min(available, size * count);
    std::memcpy(buffer, transfer->upload.data() + transfer->uploadStart, n);
    transfer->uploadStart += n;
    return n;
}

// Runs the transfer until stop() holds or it ends; false when it ended in failure (reported).
template <class Stop> bool Drive(Transfer& transfer, Stop stop)
{
    while (!transfer.done && !stop())
    {
        int running = 0;
        const CURLMcode code = curl.multi_perform(transfer.multi, &running);
        if (code != CURLM_OK)
        {
            // A failure of the multi handle itself has no CURLcode, so it is recorded as a receive
            // error, which NumberOf turns into a connection reset.
            transfer.done = true;
            transfer.result = CURLE_RECV_ERROR;
            break;
        }
        int left = 0;
        // The end of a transfer and its result are told only through this queue, not through the
        // return value of multi_perform.
        while (CURLMsg* message = curl.multi_info_read(transfer.multi, &left))
            if (message->msg == CURLMSG_DONE)
            {
                transfer.done = true;
                transfer.result = message->data.result;
            }
        // Tested again before the wait: when the callbacks have just produced what was wanted,
        // polling could hold the caller up for as long as a second.
        if (transfer.done || stop())
            break;
        // Sleeps until the connection has something to do, at most 1000 ms, so that curl also gets
        // to check its timeouts on a silent connection.
        if (curl.multi_poll(transfer.multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
        {
            transfer.done = true;
            transfer.result = CURLE_RECV_ERROR;
        }
    }
    if (transfer.done && transfer.result != CURLE_OK)
    {
        FailWith(transfer, transfer.result);
        return false;
    }
    return true;
}

// The settings every transfer of a connection shares.
bool Prepare(Transfer& transfer, Connection& connection, const std::string& url)
{
    // Frees what an earlier run left, which is what lets the same request be sent twice. It also
    // means that header and quote lists must be built after this call.
    transfer.Release();
    std::string loadFailure;
    if (!LoadCurl(loadFailure))
    {
        Fail(ERROR_INTERNET_INTERNAL_ERROR, "the network library could not be loaded (" + loadFailure + ")");
        return false;
    }
    transfer.easy = curl.easy_init();
    transfer.multi = curl.multi_init();
    if (transfer.easy == nullptr || transfer.multi == nullptr)
    {
        Fail(ERROR_INTERNET_INTERNAL_ERROR, "curl could not be started");
        return false;
    }
    transfer.connection = &connection;
    transfer.started = false;
    transfer.done = false;
    transfer.result = CURLE_OK;
    transfer.pending.clear();
    transfer.pendingStart = 0;
    transfer.status = 0;
    transfer.statusText.clear();
    transfer.headers.clear();
    transfer.bodyStarted = false;
    transfer.receivePaused = false;
    transfer.errorBuffer[0] = 0;
    CURL* easy = transfer.easy;
    const Session& session = *connection.session;
    // Curl copies strings given as options, so url may be a temporary. The exceptions used here
    // are the error buffer, the lists and the post data, which must live as long as the transfer.
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl.easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Redirects are not followed here; HttpSendRequestW reports them to its caller.
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl.easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, ReceiveBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReceiveHeader);
    curl.easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    if (!session.agent.empty())
        curl.easy_setopt(easy, CURLOPT_USERAGENT, session.agent.c_str());
    // An empty proxy text tells curl to use none, not even one named in the environment. When the
    // option is left unset, curl looks at the environment itself.
    if (session.direct)
        curl.easy_setopt(easy, CURLOPT_PROXY, "");
    else if (!connection.proxy.empty())
        curl.easy_setopt(easy, CURLOPT_PROXY, connection.proxy.c_str());
    if (!connection.proxyUser.empty())
    {
        curl.easy_setopt(easy, CURLOPT_PROXYUSERNAME, connection.proxyUser.c_str());
        curl.easy_setopt(easy, CURLOPT_PROXYPASSWORD, connection.proxyPassword.c_str());
        curl.easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    }
    if (connection.connectTimeout != 0)
        curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connection.connectTimeout));
    if (connection.receiveTimeout != 0)
    {
        // The receive timeout limits silence, not the whole transfer: curl gives up when less than
        // one byte per second arrived over this time. The time is in whole seconds and at least
        // one, so 30000 ms gives 30 and 500 ms gives 1.
        curl.easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl.easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>(std::max<DWORD>(1, connection.receiveTimeout / 1000)));
    }
    // Set for each transfer: the certificate must lead to a trusted issuer and must name the host.
    // HttpSendRequestW can relax the second afterwards, so its option has to come after Prepare.
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCAFile.empty())
        curl.easy_setopt(easy, CURLOPT_CAINFO, trustedCAFile.c_str());
    return true;
}

// Hands the prepared transfer to its multi handle. Nothing is sent yet; that begins with the first
// turn in Drive.
bool Start(Transfer& transfer)
{
    if (curl.multi_add_handle(transfer.multi, transfer.easy) != CURLM_OK)
    {
        Fail(ERROR_INTERNET_INTERNAL_ERROR, "curl could not start the transfer");
        return false;
    }
    transfer.started = true;
    return true;
}

// With neither a name nor a password nothing is set, and curl logs in to FTP as anonymous. For
// HTTP both schemes are allowed and curl picks one after the server has said what it takes, so a
// request can see more than one response.
void SetCredentials(CURL* easy, const Connection& connection, bool http)
{
    if (connection.user.empty() && connection.password.empty())
        return;
    curl.easy_setopt(easy, CURLOPT_USERNAME, connection.user.c_str());
    curl.easy_setopt(easy, CURLOPT_PASSWORD, connection.password.c_str());
    if (http)
        curl.easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
}

std::string FtpURL(const Connection& connection, std::string_view path)
{
    // "%2F" makes the path absolute on the server instead of relative to the login folder.
    std::string url = "ftp://" + HostForURL(connection.host) + ":" + std::to_string(connection.port) + "/";
    if (path.starts_with('/'))
    {
        url += "%2F";
        path.remove_prefix(1);
    }
    return url + EscapeForURL(path, true);
}

// Runs FTP commands after the login, on the login folder; the commands' server replies fail it.
bool RunFtpCommands(Connection& connection, const std::vector<std::string>& commands)
{
    // Each call makes its own connection and logs in afresh, so a command cannot rely on the state
    // an earlier call left. An empty list just logs in, which InternetConnectW uses to test the
    // name and password.
    Transfer transfer(ObjectKind::FtpFile);
    if (!Prepare(transfer, connection, FtpURL(connection, "")))
        return false;
    SetCredentials(transfer.easy, connection, false);
    for (const std::string& command : commands)
        transfer.quoteList = curl.slist_append(transfer.quoteList, command.c_str());
    // Without a body curl lists no folder after the commands; what is left is the login and the
    // commands, sent in the order of the list.
    curl.easy_setopt(transfer.easy, CURLOPT_NOBODY, 1L);
    curl.easy_setopt(transfer.easy, CURLOPT_QUOTE, transfer.quoteList);
    if (!Start(transfer))
        return false;
    return Drive(transfer, [] { return false; });
}

std::string FtpCommandPath(LPCWSTR path)
{
    std::string text = Narrow(path);
    // A command is one line: a line end in a name would start a second command.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

bool CopyText(std::u16string_view text, LPVOID buffer, DWORD* length)
{
    // Lengths are in bytes here. "OK" needs 6 with its terminator; a shorter or null buffer gets 6
    // as the length to come back with, while success reports 4, without the terminator.
    const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    if (buffer == nullptr || *length < needed)
    {
        *length = needed;
        Fail(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
    static_cast<char16_t*>(buffer)[text.size()] = 0;
    *length = static_cast<DWORD>(text.size() * sizeof(char16_t));
    return true;
}

// A length of 0 means that the text ends at its terminator. A caller may also count terminators in
// the length; they are taken off, or they would end up inside a user name or password.
std::string OptionText(LPVOID buffer, DWORD length)
{
    const auto* text = static_cast<const char16_t*>(buffer);
    if (text == nullptr)
        return {};
    std::u16string_view view =
        length == 0 ? std::u16string_view(text) : std::u16string_view(text, length / 2);
    while (!view.empty() && view.back() == 0)
        view.remove_suffix(1);
    return QoUTF16ToUTF8(view);
}

size_t CollectListing(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Reads a folder listing of the connection with the command ("MLSD" or "LIST") into text.
bool ReadFtpListing(Connection& connection, const std::string& folder, const char* command, std::string& text,
                    CURLcode& failure)
{
    Transfer transfer(ObjectKind::FtpFile);
    // A location without the final "/" would name a file, and curl would try to fetch it instead
    // of listing it.
    std::string url = FtpURL(connection, folder);
    // A listing is asked of a folder location, which ends with "/".
    if (!url.ends_with('/'))
        url += '/';
    if (!Prepare(transfer, connection, url))
        return false;
    SetCredentials(transfer.easy, connection, false);
    // The whole listing is kept: nothing reads it piecemeal.
    curl.easy_setopt(transfer.easy, CURLOPT_WRITEFUNCTION, CollectListing);
    // Replaces the transfer that Prepare set as the callback's data: CollectListing casts this
    // pointer to a string, so the two options must change together.
    curl.easy_setopt(transfer.easy, CURLOPT_WRITEDATA, &text);
    curl.easy_setopt(transfer.easy, CURLOPT_CUSTOMREQUEST, command);
    if (!Start(transfer))
        return false;
    // Set only here, so when Prepare or Start fails it keeps the value the caller gave it.
    // FtpFindFirstFileW passes CURLE_OK in and so can tell a failed setup from a refused command.
    failure = CURLE_OK;
    if (!Drive(transfer, [] { return false; }))
    {
        failure = transfer.result;
        return false;
    }
    return true;
}

// A UTC calendar time as a file time.
FILETIME FtpFileTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    // timegm reads the parts as UTC, whatever the local time zone is.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    timespec time{};
    time.tv_sec = timegm(&parts);
    return QoFileTimeOfUnixTime(time);
}

// Accepts digits only and gives -1 for anything else, an empty text included, so that 0 remains a
// valid value: "07" is 7 and "1a" is -1.
int FtpNumber(std::string_view text)
{
    int value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return text.empty() ? -1 : value;
}

// The month from 1 to 12, or 0 when the word is not one. ParseUnixListLine uses the 0 to find
// where the date stands.
int FtpMonth(std::string_view name)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name.size() == 3 && strncasecmp(name.data(), months[i], 3) == 0)
            return i + 1;
    return 0;
}

// Fills the entry's name; false when the name cannot stand as one entry of the folder.
bool SetFtpEntryName(WIN32_FIND_DATAW& entry, std::string_view name)
{
    // The name comes from the server. One with a "/" would lead out of the listed folder when
    // joined to a path.
    if (name.empty() || name.find('/') != std::string_view::npos)
        return false;
    const std::u16string wide = QoUTF8ToUTF16(name);
    // A name cut to fit would name another entry.
    if (wide.empty() || wide.size() >= MAX_PATH)
        return false;
    // The entry was zeroed by the parser and the length is below MAX_PATH, so the terminator fits:
    // the longest name has 259 UTF-16 units.
    std::memcpy(entry.cFileName, wide.data(), wide.size() * sizeof(char16_t));
    entry.cFileName[wide.size()] = 0;
    return true;
}

// Splits the size over two 32-bit halves: 5368709120 bytes (0x140000000) become 1 in the high part
// and 0x40000000 in the low one.
void SetFtpEntrySize(WIN32_FIND_DATAW& entry, unsigned long long size)
{
    entry.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    entry.nFileSizeLow = static_cast<DWORD>(size);
}

// One line of an MLSD listing: "fact=value;fact=value; name".
bool ParseMlsdLine(std::string_view line, WIN32_FIND_DATAW& entry)
{
    // The first space ends the facts, and later ones belong to the name:
    // "type=file;size=1024;modify=20240315120000; a b.txt" gives "a b.txt" with 1024 bytes and
    // noon of 15 March 2024.
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return false;
    std::string_view facts = line.substr(0, space);
    entry = WIN32_FIND_DATAW{};
    entry.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    while (!facts.empty())
    {
        // The last fact may lack its ";". find then gives npos, and both minimums clamp to the end
        // of the text, so the loop finishes.
        const size_t end = std::min(facts.find(';'), facts.size());
        const std::string_view fact = facts.substr(0, end);
        facts.remove_prefix(std::min(end + 1, facts.size()));
        const size_t equals = fact.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string name(fact.substr(0, equals));
        const std::string_view value = fact.substr(equals + 1);
        if (strcasecmp(name.c_str(), "type") == 0)
        {
            // "cdir" and "pdir" are the folder itself and its parent, which are not entries of it.
            // strncasecmp is bounded by the length because value is a view without a terminator,
            // and the length test keeps a shorter value from matching as a prefix.
            if (strncasecmp(value.data(), "cdir", value.size()) == 0 && value.size() == 4)
                return false;
            if (strncasecmp(value.data(), "pdir", value.size()) == 0 && value.size() == 4)
                return false;
            if (value.size() == 3 && strncasecmp(value.data(), "dir", 3) == 0)
                entry.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        }
        else if (strcasecmp(name.c_str(), "size") == 0)
            SetFtpEntrySize(entry, std::strtoull(std::string(value).c_str(), nullptr, 10));
        else if (strcasecmp(name.c_str(), "modify") == 0 && value.size() >= 14)
        {
            // The value is YYYYMMDDHHMMSS; a fraction after the 14 digits is ignored. A part that
            // is no number comes back as -1 and leaves the entry without a time, though it is
            // still listed.
            const int year = FtpNumber(value.substr(0, 4)), month = FtpNumber(value.substr(4, 2)),
                      day = FtpNumber(value.substr(6, 2)), hour = FtpNumber(value.substr(8, 2)),
                      minute = FtpNumber(value.substr(10, 2)), second = FtpNumber(value.substr(12, 2));
            if (year > 0 && month > 0 && day > 0 && hour >= 0 && minute >= 0 && second >= 0)
                entry.ftLastWriteTime = FtpFileTime(year, month, day, hour, minute, second);
        }
    }
    return SetFtpEntryName(entry, line.substr(space + 1));
}

// One line of a Unix "ls -l" listing: mode, links, owner, group, size, month, day, time or year,
// name ("name -> target" for a link).
bool ParseUnixListLine(std::string_view line, WIN32_FIND_DATAW& entry)
{
    // Fields are split at runs of spaces, but only until the date is found, so that spaces in the
    // name survive. "-rw-r--r-- 1 ftp ftp 2048 Mar 15 10:30 my file.txt" stops at 8 fields, with
    // the size in the fourth from the end and the name after the next space.
    std::vector<std::string_view> fields;
    size_t position = 0;
    size_t nameStart = std::string_view::npos;
    while (position < line.size())
    {
        while (position < line.size() && line[position] == ' ')
            ++position;
        if (position >= line.size())
            break;
        size_t end = line.find(' ', position);
        if (end == std::string_view::npos)
            end = line.size();
        fields.push_back(line.substr(position, end - position));
        position = end;
        // The date is three fields: a month, a day and a time or year; the name follows it.
        const size_t n = fields.size();
        // Counting back from the date, not forward from the start, lets listings without an owner
        // or group column through as well. At least 6 fields are needed, so that a size and a mode
        // stand before the date.
        if (n >= 6 && FtpMonth(fields[n - 3]) != 0 && FtpNumber(fields[n - 2]) > 0)
        {
            nameStart = position + 1;
            break;
        }
    }
    const size_t n = fields.size();
    // Drops lines without a date, such as "total 12", and lines that end right after the date,
    // where nameStart lies past the end. The first test also protects fields[0], since a blank
    // line has no fields.
    if (nameStart == std::string_view::npos || nameStart > line.size() || fields[0].empty())
        return false;
    entry = WIN32_FIND_DATAW{};
    entry.dwFileAttributes = fields[0][0] == 'd' ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    SetFtpEntrySize(entry, std::strtoull(std::string(fields[n - 4]).c_str(), nullptr, 10));
    const int month = FtpMonth(fields[n - 3]), day = FtpNumber(fields[n - 2]);
    const std::string_view last = fields[n - 1];
    int year = 0, hour = 0, minute = 0;
    if (last.size() == 5 && last[2] == ':')
    {
        // "HH:MM" stands for a time within the last half year.
        const std::time_t now = std::time(nullptr);
        std::tm today{};
        gmtime_r(&now, &today);
        // The line has no year, so this year is taken, or the last one when the month is still to
        // come: read in February 2024, "Nov 20 10:30" is a time in 2023.
        year = today.tm_year + 1900;
        if (month > today.tm_mon + 1)
            --year;
        hour = std::max(0, FtpNumber(last.substr(0, 2)));
        minute = std::max(0, FtpNumber(last.substr(3, 2)));
    }
    else
        year = std::max(0, FtpNumber(last));
    // A last field that is neither a time nor a number gives year 0, and the entry keeps an empty
    // write time.
    if (year > 0)
        entry.ftLastWriteTime = FtpFileTime(year, month, day, hour, minute, 0);
    std::string_view name = line.substr(nameStart);
    // For a link the listing shows "latest -> v2", and the entry is "latest". Without an arrow
    // find gives npos, and substr keeps the whole name.
    if (fields[0][0] == 'l')
        name = name.substr(0, name.find(" -> "));
    if (name == "." || name == "..")
        return false;
    return SetFtpEntryName(entry, name);
}

// Whether the name matches the last part of a find pattern; "*.*" matches every name.
bool FtpNameMatches(const std::string& mask, const std::string& name)
{
    if (mask.empty() || mask == "*" || mask == "*.*")
        return true;
    // The comparison respects case, as file names on a Unix server do: "*.txt" does not match
    // "A.TXT".
    return fnmatch(mask.c_str(), name.c_str(), 0) == 0;
}

} // namespace qo_inet_detail

using namespace qo_inet_detail;

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR, DWORD)
{
    // Only records the settings; the network is not used and the library not loaded, so a missing
    // library shows at the first transfer.
    auto session = std::make_unique<Session>();
    session->agent = Narrow(agent);
    session->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
    if (accessType == INTERNET_OPEN_TYPE_PROXY)
        session->proxy = Narrow(proxy);
    // The step through Object* matters: As and InternetCloseHandle read the handle as an Object,
    // so that is the address it must hold. The caller now owns the object and gives it up with
    // InternetCloseHandle.
    return reinterpret_cast<HINTERNET>(static_cast<Object*>(session.release()));
}

HINTERNET InternetConnectW(HINTERNET sessionHandle, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD, DWORD_PTR)
{
    Session* session = As<Session>(sessionHandle, ObjectKind::Session);
    if (session == nullptr)
        return nullptr;
    if (service != INTERNET_SERVICE_HTTP && service != INTERNET_SERVICE_FTP)
    {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->session = session;
    connection->host = Narrow(serverName);
    connection->service = service;
    // Port 0 asks for the service's usual one: 21 for FTP and 80 for HTTP.
    connection->port = port != 0                         ? port
                       : service == INTERNET_SERVICE_FTP ? INTERNET_DEFAULT_FTP_PORT
                                                         : INTERNET_DEFAULT_HTTP_PORT;
    connection->user = Narrow(userName);
    connection->password = Narrow(password);
    connection->connectTimeout = session->connectTimeout;
    connection->receiveTimeout = session->receiveTimeout;
    // A session's proxy text may name one proxy per scheme ("http=http://host:port ftp=...").
    connection->proxy = session->proxy;
    if (!session->proxy.empty() && session->proxy.find('=') != std::string::npos)
    {
        // An entry for the wanted scheme wins wherever it stands, and an "https=" entry fills in
        // only while nothing is chosen. For HTTP, "https=p:1;http=q:2" first picks "p:1" and then
        // "q:2". When no entry fits, the proxy is left empty and Prepare sets none.
        const std::string wanted = service == INTERNET_SERVICE_FTP ? "ftp=" : "http=";
        std::string chosen;
        size_t start = 0;
        while (start < session->proxy.size())
        {
            size_t end = session->proxy.find_first_of(" ;", start);
            if (end == std::string::npos)
                end = session->proxy.size();
            const std::string entry = session->proxy.substr(start, end - start);
            if (entry.starts_with(wanted) || (chosen.empty() && entry.starts_with("https=")))
                chosen = entry.substr(entry.find('=') + 1);
            start = end + 1;
        }
        connection->proxy = chosen;
    }
    // An FTP connection proves its login here, so a wrong password fails the connect and not the
    // first file. RunFtpCommands has set the error by then, and the unique_ptr destroys the
    // connection. An HTTP connection contacts nobody yet.
    if (service == INTERNET_SERVICE_FTP && !RunFtpCommands(*connection, {}))
        return nullptr;
    return reinterpret_cast<HINTERNET>(static_cast<Object*>(connection.release()));
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    auto* object = reinterpret_cast<Object*>(handle);
    if (object == nullptr)
    {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The handle is gone after this call even when FALSE is returned; FALSE tells that an upload
    // could not be completed.
    BOOL result = TRUE;
    if (object->kind == ObjectKind::FtpFile)
    {
        auto* file = static_cast<FtpFile*>(object);
        // Only an upload still under way needs finishing. One that has ended reported its outcome
        // to the write that saw it.
        if (file->writing && file->started && !file->done)
        {
            // The end of the upload: let curl finish and see whether the server took it all.
            file->uploadFinished = true;
            if (file->uploadPaused)
            {
                file->uploadPaused = false;
                // Curl stopped asking when the queue ran dry; without this it would never call
                // SendUpload again and never learn that the file has ended.
                curl.easy_pause(file->easy, CURLPAUSE_CONT);
            }
            if (!Drive(*file, [] { return false; }))
                result = FALSE;
        }
    }
    delete object;
    return result;
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length)
{
    auto* object = reinterpret_cast<Object*>(handle);
    if (object == nullptr)
    {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A find handle has no options.
    if (object->kind == ObjectKind::FtpFind)
    {
        Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    // A null buffer counts as 0, which for a timeout means curl's own default.
    auto number = [&] { return buffer != nullptr ? *static_cast<const DWORD*>(buffer) : 0u; };
    // Null only for a session, as find handles were turned away above; the casts to Session below
    // rest on that. An option set on a request or file lands in its connection, so it applies to
    // the connection's other transfers too, from their next Prepare on.
    Connection* connection = object->kind == ObjectKind::Connection ? static_cast<Connection*>(object)
                             : object->kind == ObjectKind::HttpRequest || object->kind == ObjectKind::FtpFile
                                 ? static_cast<Transfer*>(object)->connection
                                 : nullptr;
    switch (option)
    {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    {
        // The send timeout has no field of its own and shares the connect timeout, so the later of
        // the two calls wins.
        DWORD& target =
            option == INTERNET_OPTION_RECEIVE_TIMEOUT
                ? (connection ? connection->receiveTimeout : static_cast<Session*>(object)->receiveTimeout)
                : (connection ? connection->connectTimeout : static_cast<Session*>(object)->connectTimeout);
        target = number();
        return TRUE;
    }
    case INTERNET_OPTION_USERNAME:
    case INTERNET_OPTION_PASSWORD:
    case INTERNET_OPTION_PROXY_USERNAME:
    case INTERNET_OPTION_PROXY_PASSWORD:
        // Names and passwords belong to a connection; for a session this falls through to the
        // invalid parameter error.
        if (connection == nullptr)
            break;
        (option == INTERNET_OPTION_USERNAME         ? connection->user
         : option == INTERNET_OPTION_PASSWORD       ? connection->password
         : option == INTERNET_OPTION_PROXY_USERNAME ? connection->proxyUser
                                                    : connection->proxyPassword) = OptionText(buffer, length);
        return TRUE;
    default:
        break;
    }
    Fail(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD* length)
{
    auto* object = reinterpret_cast<Object*>(handle);
    if (object == nullptr || option != INTERNET_OPTION_PROXY || length == nullptr ||
        object->kind == ObjectKind::FtpFind)
    {
        Fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Session* session = object->kind == ObjectKind::Session ? static_cast<Session*>(object)
                       : object->kind == ObjectKind::Connection
                           ? static_cast<Connection*>(object)->session
                           : static_cast<Transfer*>(object)->connection->session;
    std::string proxy = session->proxy;
    // With no proxy of its own and no direct access, the session uses what the environment names,
    // so that is looked up for the answer. The first variable that is set and not empty wins.
    if (proxy.empty() && !session->direct)
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy"})
            if (const char* value = std::getenv(name); value != nullptr && *value != 0)
            {
                proxy = value;
                break;
            }
    const std::u16string text = QoUTF8ToUTF16(proxy);
    // The texts are stored in the caller's buffer right behind the structure: the proxy, its
    // terminator, and one more zero that serves as an empty bypass list. The pointers in the
    // structure lead into that buffer and are valid as long as it is.
    const DWORD needed =
        static_cast<DWORD>(sizeof(INTERNET_PROXY_INFO) + (text.size() + 2) * sizeof(char16_t));
    if (buffer == nullptr || *length < needed)
    {
        *length = needed;
        Fail(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* info = static_cast<INTERNET_PROXY_INFO*>(buffer);
    auto* texts = reinterpret_cast<char16_t*>(info + 1);
    std::memcpy(texts, text.data(), text.size() * sizeof(char16_t));
    texts[text.size()] = 0;
    texts[text.size() + 1] = 0;
    info->dwAccessType = proxy.empty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY;
    info->lpszProxy = texts;
    info->lpszProxyBypass = texts + text.size() + 1;
    *length = needed;
    return TRUE;
}

// TRUE with 0 bytes read means the end of the data. A call may return fewer bytes than asked for,
// since it comes back as soon as there are some, so callers loop until 0.
BOOL InternetReadFile(HINTERNET handle, LPVOID buffer, DWORD count, DWORD* read)
{
    auto* object = reinterpret_cast<Object*>(handle);
    if (object == nullptr ||
        (object->kind != ObjectKind::HttpRequest && object->kind != ObjectKind::FtpFile) || read == nullptr)
    {
        Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    auto& transfer = *static_cast<Transfer*>(object);
    *read = 0;
    if (!transfer.started)
        return TRUE;
    auto fromPending = [&]
    {
        const size_t n = std::min<size_t>(count, transfer.pending.size() - transfer.pendingStart);
        std::memcpy(buffer, transfer.pending.data() + transfer.pendingStart, n);
        transfer.pendingStart += n;
        *read = static_cast<DWORD>(n);
        return TRUE;
    };
    // Bytes already received come first, both to keep their order and because they can be handed
    // out without touching the network.
    if (transfer.pendingStart < transfer.pending.size())
        return fromPending();
    // Must be set before the transfer is continued: curl_easy_pause may deliver the held block
    // from inside the call, and it then goes straight into this buffer. Drive sees that at its
    // first test and does not wait.
    transfer.target = static_cast<char*>(buffer);
    transfer.targetSize = count;
    transfer.targetFilled = 0;
    if (transfer.receivePaused)
    {
        // What curl held back goes into the reader's buffer now.
        transfer.receivePaused = false;
        curl.easy_pause(transfer.easy, CURLPAUSE_CONT);
    }
    const bool ok =
        Drive(transfer,
              [&] { return transfer.targetFilled > 0 || transfer.pendingStart < transfer.pending.size(); });
    // The buffer belongs to the caller only for this call. A pointer left here would let a later
    // block be written into memory that may be gone.
    transfer.target = nullptr;
    // Data that arrived before a failure is still handed out with TRUE. The next call finds the
    // transfer done, gets no bytes, and Drive then reports the failure.
    if (transfer.targetFilled > 0)
    {
        *read = static_cast<DWORD>(transfer.targetFilled);
        return TRUE;
    }
    if (transfer.pendingStart < transfer.pending.size())
        return fromPending();
    return ok ? TRUE : FALSE;
}

BOOL InternetWriteFile(HINTERNET handle, LPCVOID buffer, DWORD count, DWORD* written)
{
    FtpFile* file = As<FtpFile>(handle, ObjectKind::FtpFile);
    if (file == nullptr || written == nullptr)
        return FALSE;
    *written = 0;
    if (!file->writing || file->done)
    {
        // A transfer that failed earlier reports its real cause again, so the caller gets it even
        // after ignoring it once. A file opened for reading, or an upload that ended well, gets
        // the general text.
        if (file->done && file->result != CURLE_OK)
            FailWith(*file, file->result);
        else
            Fail(ERROR_INTERNET_CONNECTION_ABORTED, "the upload has ended");
        return FALSE;
    }
    // Drops what curl has taken, so that the queue holds only the current write.
    if (file->uploadStart == file->upload.size())
    {
        file->upload.clear();
        file->uploadStart = 0;
    }
    file->upload.append(static_cast<const char*>(buffer), count);
    // Resumes curl, which stopped asking when the queue was empty. The flag is cleared first
    // because SendUpload may run inside the call and set it again.
    if (file->uploadPaused)
    {
        file->uploadPaused = false;
        curl.easy_pause(file->easy, CURLPAUSE_CONT);
    }
    // Returns once curl has taken the bytes, so that memory stays flat whatever the file's size.
    if (!Drive(*file, [&] { return file->uploadStart == file->upload.size() && file->uploadPaused; }))
        return FALSE;
    // Drive also returns true when the transfer ended without an error, but here an end is too
    // early: the caller is still writing and the file would be cut short.
    if (file->done)
    {
        Fail(ERROR_INTERNET_CONNECTION_ABORTED, "the server ended the upload");
        return FALSE;
    }
    *written = count;
    return TRUE;
}

HINTERNET HttpOpenRequestW(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName, LPCWSTR, LPCWSTR,
                           LPCWSTR*, DWORD flags, DWORD_PTR)
{
    Connection* connection = ConnectionFor(connectionHandle, INTERNET_SERVICE_HTTP);
    if (connection == nullptr)
        return nullptr;
    auto request = std::make_unique<HttpRequest>();
    request->connection = connection;
    // A null or empty verb means GET.
    request->verb = verb != nullptr && *verb != 0 ? Narrow(verb) : "GET";
    // The object name may hold a query and escapes already, so '%' and '?' stay as they are. The
    // leading "/" is added because HttpSendRequestW puts the path right behind the port.
    const std::string escaped = EscapeForURL(Narrow(objectName), false);
    request->path = escaped.starts_with('/') ? escaped : '/' + escaped;
    request->flags = flags;
    return reinterpret_cast<HINTERNET>(static_cast<Object*>(request.release()));
}

BOOL HttpAddRequestHeadersW(HINTERNET handle, LPCWSTR headers, DWORD length, DWORD modifiers)
{
    HttpRequest* request = As<HttpRequest>(handle, ObjectKind::HttpRequest);
    if (request == nullptr || headers == nullptr)
        return FALSE;
    // A length of -1 means that the text ends at its terminator.
    const std::u16string_view text = length == static_cast<DWORD>(-1) ? std::u16string_view(headers)
                                                                      : std::u16string_view(headers, length);
    std::string all = QoUTF16ToUTF8(text);
    size_t start = 0;
    while (start < all.size())
    {
        size_t end = all.find("\r\n", start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 2;
        if (line.empty())
            continue;
        // A lone line feed would split one header into two.
        line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
        // The colon is part of the compared name, so "Accept:" does not match an
        // "Accept-Language:" header.
        const std::string name = line.substr(0, line.find(':') + 1);
        auto same = std::find_if(request->requestHeaders.begin(), request->requestHeaders.end(),
                                 [&](const std::string& h)
                                 { return strncasecmp(h.c_str(), name.c_str(), name.size()) == 0; });
        if (same != request->requestHeaders.end())
        {
            // REPLACE puts the new line in place of the first header of that name, ADD_IF_NEW
            // keeps the old one and drops the new, and without either flag both are sent.
            if (modifiers & HTTP_ADDREQ_FLAG_REPLACE)
                *same = line;
            else if (!(modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW))
                request->requestHeaders.push_back(line);
        }
        else
            request->requestHeaders.push_back(line);
    }
    return TRUE;
}

// Returns once the response's headers are known; the body is then read with InternetReadFile. An
// answer such as 404 or 500 still gives TRUE, so callers have to ask HttpQueryInfoW for the
// status.
BOOL HttpSendRequestW(HINTERNET handle, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength)
{
    HttpRequest* request = As<HttpRequest>(handle, ObjectKind::HttpRequest);
    if (request == nullptr)
        return FALSE;
    if (headers != nullptr && headersLength != 0 &&
        !HttpAddRequestHeadersW(handle, headers, headersLength, HTTP_ADDREQ_FLAG_ADD))
        return FALSE;
    Connection& connection = *request->connection;
    const bool secure = request->flags & INTERNET_FLAG_SECURE;
    const std::string url = std::string(secure ? "https://" : "http://") + HostForURL(connection.host) + ":" +
                            std::to_string(connection.port) + request->path;
    // Comes before the lists and options below, since it releases the old handles and lists and
    // sets the defaults that some of those options change.
    if (!Prepare(*request, connection, url))
        return FALSE;
    CURL* easy = request->easy;
    SetCredentials(easy, connection, true);
    if (secure && (request->flags & INTERNET_FLAG_IGNORE_CERT_CN_INVALID))
        curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    if (request->flags & INTERNET_FLAG_RELOAD)
        request->headerList = curl.slist_append(request->headerList, "Cache-Control: no-cache");
    bool hasContentType = false;
    for (const std::string& line : request->requestHeaders)
    {
        hasContentType |= strncasecmp(line.c_str(), "Content-Type:", 13) == 0;
        request->headerList = curl.slist_append(request->headerList, line.c_str());
    }
    // No "Expect: 100-continue" round: small servers answer it badly and it costs a wait.
    request->headerList = curl.slist_append(request->headerList, "Expect:");
    // Copied into the request because curl does not copy the post data, and the upload may still
    // be running after the caller's buffer is gone.
    request->body.assign(static_cast<const char*>(optional), optional != nullptr ? optionalLength : 0);
    // Without this curl would wait for the body that the length header of a HEAD answer announces
    // but the server does not send.
    if (request->verb == "HEAD")
        curl.easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (optional != nullptr || request->verb == "PUT" || request->verb == "POST")
    {
        // A header line with nothing after the colon tells curl to leave that header out;
        // otherwise it would label the body as form data by itself.
        if (!hasContentType)
            request->headerList = curl.slist_append(request->headerList, "Content-Type:");
        // The size is given explicitly so that zero bytes in the body are sent too; without it
        // curl would measure the data as a C string.
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body.size()));
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, request->body.data());
    }
    // Changes only the word in the request line; how the body is sent was settled by the options
    // above.
    if (request->verb != "GET" && request->verb != "HEAD")
        curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request->verb.c_str());
    // Set after the last append: the list starts out null, and its head exists only once a line
    // has been added. The request owns it and frees it in Release.
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, request->headerList);
    if (!Start(*request))
        return FALSE;
    // The answer's headers are known once its body begins or the transfer ends.
    if (!Drive(*request, [&] { return request->bodyStarted; }))
        return FALSE;
    // A redirect counts as a failure, yet the status and headers stay, so the caller can still
    // query Location and decide. Without a Location header, as in a 304, or with the flag against
    // automatic redirects, the answer is returned as it is.
    if (request->status >= 300 && request->status < 400)
        for (const std::string& line : request->headers)
            if (strncasecmp(line.c_str(), "Location:", 9) == 0 &&
                !(request->flags & INTERNET_FLAG_NO_AUTO_REDIRECT))
            {
                Fail(ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION, "the server sent the request elsewhere");
                return FALSE;
            }
    return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET handle, DWORD infoLevel, LPVOID buffer, DWORD* length, DWORD*)
{
    HttpRequest* request = As<HttpRequest>(handle, ObjectKind::HttpRequest);
    if (request == nullptr || length == nullptr)
        return FALSE;
    // Status 0 means that no response line has been read: the request was not sent or got no
    // answer.
    if (request->status == 0)
    {
        Fail(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
    }
    // The low 16 bits choose the value, and flags such as the one for a number stand above them.
    const DWORD level = infoLevel & 0xFFFF;
    std::string value;
    auto header = [&](std::string_view name)
    {
        for (const std::string& line : request->headers)
            if (line.size() > name.size() && line[name.size()] == ':' &&
                strncasecmp(line.c_str(), name.data(), name.size()) == 0)
            {
                std::string_view rest = std::string_view(line).substr(name.size() + 1);
                while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                    rest.remove_prefix(1);
                value = rest;
                return true;
            }
        return false;
    };
    bool found = true;
    switch (level)
    {
    case HTTP_QUERY_STATUS_CODE:
        value = std::to_string(request->status);
        break;
    case HTTP_QUERY_STATUS_TEXT:
        value = request->statusText;
        break;
    case HTTP_QUERY_LOCATION:
        found = header("Location");
        break;
    case HTTP_QUERY_CONTENT_LENGTH:
        found = header("Content-Length");
        break;
    case HTTP_QUERY_RAW_HEADERS_CRLF:
        // The status line is put together again from its parts, as the received one is not kept,
        // so the version in it is fixed. The empty line at the end closes the block as in a real
        // response.
        value = "HTTP/1.1 " + std::to_string(request->status) + " " + request->statusText + "\r\n";
        for (const std::string& line : request->headers)
            value += line + "\r\n";
        value += "\r\n";
        break;
    case HTTP_QUERY_CUSTOM:
        // The buffer brings the header's name in and takes its value out. Narrow copies the name
        // before anything is written to it.
        found = buffer != nullptr && header(Narrow(static_cast<LPCWSTR>(buffer)));
        break;
    default:
        found = false;
        break;
    }
    if (!found)
    {
        Fail(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
    }
    // Converts the text to a DWORD, so status "404" is stored as the number 404 in four bytes. A
    // value without leading digits gives 0.
    if (infoLevel & HTTP_QUERY_FLAG_NUMBER)
    {
        if (buffer == nullptr || *length < sizeof(DWORD))
        {
            *length = sizeof(DWORD);
            Fail(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        *static_cast<DWORD*>(buffer) = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        *length = sizeof(DWORD);
        return TRUE;
    }
    return CopyText(QoUTF8ToUTF16(value), buffer, length) ? TRUE : FALSE;
}

HINTERNET FtpOpenFileW(HINTERNET connectionHandle, LPCWSTR fileName, DWORD access, DWORD, DWORD_PTR)
{
    Connection* connection = ConnectionFor(connectionHandle, INTERNET_SERVICE_FTP);
    if (connection == nullptr)
        return nullptr;
    auto file = std::make_unique<FtpFile>();
    // Any access with GENERIC_WRITE makes this an upload; otherwise the file is read.
    file->writing = access & GENERIC_WRITE;
    if (!Prepare(*file, *connection, FtpURL(*connection, FtpCommandPath(fileName))))
        return nullptr;
    SetCredentials(file->easy, *connection, false);
    // Asks for a binary transfer, since text mode would change line ends on the way.
    curl.easy_setopt(file->easy, CURLOPT_TRANSFERTEXT, 0L);
    if (file->writing)
    {
        curl.easy_setopt(file->easy, CURLOPT_UPLOAD, 1L);
        curl.easy_setopt(file->easy, CURLOPT_READFUNCTION, SendUpload);
        // The address stays valid after release() below: ownership of the file moves to the
        // handle, but the object stays in place.
        curl.easy_setopt(file->easy, CURLOPT_READDATA, file.get());
        if (!Start(*file))
            return nullptr;
        // Up to the data connection: the server has accepted the name when curl first asks for bytes.
        if (!Drive(*file, [&] { return file->uploadPaused; }))
            return nullptr;
        if (file->done)
        {
            Fail(ERROR_INTERNET_EXTENDED_ERROR, "the server ended the upload");
            return nullptr;
        }
    }
    else
    {
        if (!Start(*file))
            return nullptr;
        // Waits for the first bytes so that a missing file fails here and not at the first read.
        // An empty file ends the transfer at once; the handle is still given, and its first read
        // returns 0 bytes.
        if (!Drive(*file, [&] { return file->bodyStarted; }))
            return nullptr;
    }
    return reinterpret_cast<HINTERNET>(static_cast<Object*>(file.release()));
}

BOOL FtpDeleteFileW(HINTERNET connectionHandle, LPCWSTR fileName)
{
    Connection* connection = As<Connection>(connectionHandle, ObjectKind::Connection);
    return connection != nullptr && RunFtpCommands(*connection, {"DELE " + FtpCommandPath(fileName)});
}

BOOL FtpRenameFileW(HINTERNET connectionHandle, LPCWSTR existing, LPCWSTR newName)
{
    Connection* connection = As<Connection>(connectionHandle, ObjectKind::Connection);
    // Both commands go out in one login and in this order, since RNTO completes the RNFR just
    // before it.
    return connection != nullptr && RunFtpCommands(*connection, {"RNFR " + FtpCommandPath(existing),
                                                                 "RNTO " + FtpCommandPath(newName)});
}

BOOL FtpCreateDirectoryW(HINTERNET connectionHandle, LPCWSTR directory)
{
    Connection* connection = As<Connection>(connectionHandle, ObjectKind::Connection);
    return connection != nullptr && RunFtpCommands(*connection, {"MKD " + FtpCommandPath(directory)});
}

BOOL FtpRemoveDirectoryW(HINTERNET connectionHandle, LPCWSTR directory)
{
    Connection* connection = As<Connection>(connectionHandle, ObjectKind::Connection);
    return connection != nullptr && RunFtpCommands(*connection, {"RMD " + FtpCommandPath(directory)});
}

void SetInternetTrustedCAFile(const char* path)
{
    trustedCAFile = path != nullptr ? path : "";
}

// Names the library for the next transfer to open. Functions already loaded stay in use even when
// the new name opens, but when it cannot be opened, LoadCurl fails and so do the transfers after
// it.
void SetInternetLibraryName(const char* name)
{
    CurlLoader& loader = Loader();
    const std::lock_guard lock(loader.mutex);
    loader.name = name != nullptr ? name : standardCurlLibrary;
    loader.tried = false;
}

HINTERNET FtpFindFirstFileW(HINTERNET connectionHandle, LPCWSTR searchFile, WIN32_FIND_DATAW* data, DWORD,
                            DWORD_PTR)
{
    Connection* connection = ConnectionFor(connectionHandle, INTERNET_SERVICE_FTP);
    if (connection == nullptr)
        return nullptr;
    const std::string pattern = FtpCommandPath(searchFile);
    const size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::string text;
    CURLcode failure = CURLE_OK;
    // MLSD is tried first because its facts have a fixed form with a full date in UTC, whereas
    // LIST is meant for people to read.
    bool machineForm = ReadFtpListing(*connection, folder, "MLSD", text, failure);
    // A server without MLSD refuses the command itself; a folder it cannot enter fails before it.
    if (!machineForm && failure != CURLE_OK && failure != CURLE_REMOTE_ACCESS_DENIED &&
        failure != CURLE_LOGIN_DENIED && failure != CURLE_COULDNT_CONNECT &&
        failure != CURLE_OPERATION_TIMEDOUT)
    {
        // Removes what the first attempt may have written, as CollectListing only appends.
        text.clear();
        if (!ReadFtpListing(*connection, folder, "LIST", text, failure))
            return nullptr;
    }
    else if (!machineForm)
        return nullptr;
    auto find = std::make_unique<FtpFind>();
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        WIN32_FIND_DATAW entry;
        // Lines that do not parse are skipped, not treated as an error, as listings hold headings
        // and entries for the folder itself.
        if (!(machineForm ? ParseMlsdLine(line, entry) : ParseUnixListLine(line, entry)))
            continue;
        // The server lists the whole folder, so the pattern is applied here. All matches are kept
        // in the find object, and later calls need no network.
        if (FtpNameMatches(mask, QoUTF16ToUTF8(std::u16string_view(entry.cFileName))))
            find->entries.push_back(entry);
    }
    // A listing without a match gives no handle, so the caller has nothing to close.
    if (find->entries.empty())
    {
        Fail(ERROR_NO_MORE_FILES);
        return nullptr;
    }
    if (data != nullptr)
        *data = find->entries[0];
    find->next = 1;
    return reinterpret_cast<HINTERNET>(static_cast<Object*>(find.release()));
}

BOOL InternetFindNextFileW(HINTERNET handle, LPVOID data)
{
    FtpFind* find = As<FtpFind>(handle, ObjectKind::FtpFind);
    if (find == nullptr)
        return FALSE;
    if (find->next >= find->entries.size())
    {
        Fail(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    if (data != nullptr)
        *static_cast<WIN32_FIND_DATAW*>(data) = find->entries[find->next];
    ++find->next;
    return TRUE;
}

BOOL FtpGetCurrentDirectoryW(HINTERNET connectionHandle, LPWSTR directory, DWORD* length)
{
    Connection* connection = As<Connection>(connectionHandle, ObjectKind::Connection);
    if (connection == nullptr || length == nullptr)
        return FALSE;
    Transfer transfer(ObjectKind::FtpFile);
    if (!Prepare(transfer, *connection, FtpURL(*connection, "")))
        return FALSE;
    SetCredentials(transfer.easy, *connection, false);
    curl.easy_setopt(transfer.easy, CURLOPT_NOBODY, 1L);
    if (!Start(transfer) || !Drive(transfer, [] { return false; }))
        return FALSE;
    // The path belongs to the easy handle and dies with it, so it is converted to a text of our
    // own while transfer is alive.
    const char* path = nullptr;
    curl.easy_getinfo(transfer.easy, CURLINFO_FTP_ENTRY_PATH, &path);
    const std::u16string text = QoUTF8ToUTF16(path != nullptr ? path : "/");
    // Lengths here count characters, not bytes as in CopyText: "/home" needs 6 with its terminator
    // and reports 5 on success.
    if (directory == nullptr || *length < text.size() + 1)
    {
        *length = static_cast<DWORD>(text.size() + 1);
        Fail(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(directory, text.data(), text.size() * sizeof(char16_t));
    directory[text.size()] = 0;
    *length = static_cast<DWORD>(text.size());
    return TRUE;
}
