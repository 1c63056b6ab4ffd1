// The internet functions on libcurl against servers on loopback: status and headers, the error
// numbers callers rely on, redirects left to the caller, the proxy of the environment, FTP logins
// and commands.

#include "platform/inet/WinInet.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/RemoteServers.h"

using namespace qo_remote_test;

namespace wininet_test
{
std::u16string Wide(const std::string& text)
{
    return QoUTF8ToUTF16(text);
}

// One HTTP request on a fresh session; the handles are closed by the destructor.
struct Request
{
    // Opens session, connection and request in turn but sends nothing; the test does that through
    // the request handle. Failures are not checked here, so a handle may be null.
    Request(int port, const std::string& path, const char16_t* verb = u"GET", DWORD flags = 0,
            const char* user = nullptr, const char* password = nullptr)
    {
        session = InternetOpenW(u"Ontoforge", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        // Named variables keep the converted texts alive through InternetConnectW. Without a user
        // or password the call gets null, which is not the same as an empty text.
        const std::u16string wideUser = user ? Wide(user) : u"";
        const std::u16string widePassword = password ? Wide(password) : u"";
        connection = InternetConnectW(session, u"127.0.0.1", static_cast<INTERNET_PORT>(port),
                                      user ? wideUser.c_str() : nullptr,
                                      password ? widePassword.c_str() : nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        request = HttpOpenRequestW(connection, verb, Wide(path).c_str(), nullptr, nullptr, nullptr, flags, 0);
    }
    ~Request()
    {
        // Handles are closed in the reverse of their opening, the request before the connection it
        // belongs to and the session last.
        if (request)
            InternetCloseHandle(request);
        if (connection)
            InternetCloseHandle(connection);
        if (session)
            InternetCloseHandle(session);
    }
    DWORD Status() const
    {
        // With the number flag the status arrives as a DWORD instead of text, so the length is the
        // size of that variable. A query that writes nothing leaves 0, which is no HTTP status.
        DWORD status = 0, length = sizeof status;
        HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr);
        return status;
    }
    std::string Header(DWORD level) const
    {
        char16_t text[1024] = {};
        // HttpQueryInfoW counts bytes, so the length is 2048 for 1024 characters. The marker
        // returned on failure keeps an absent header apart from an empty one.
        DWORD length = sizeof text;
        if (!HttpQueryInfoW(request, level, text, &length, nullptr))
            return "<none>";
        return QoUTF16ToUTF8(text);
    }
    std::string Body() const
    {
        std::string bytes;
        // Smaller than the bodies in these tests, so reading takes several rounds; 10000 bytes
        // need at least four.
        char buffer[3000];
        DWORD n = 0;
        // A successful read of 0 bytes marks the end of the body. A failed read also ends the
        // loop, and the body then comes out short, which the comparison in the test shows.
        while (InternetReadFile(request, buffer, sizeof buffer, &n) && n != 0)
            bytes.append(buffer, n);
        return bytes;
    }
    // Takes the thread's last error, so it has to be called directly after the call that failed.
    std::string ErrorText() const
    {
        char16_t text[1024] = {};
        DWORD length = 0;
        GetInternetErrorText(GetLastError(), text, 1024, &length);
        return QoUTF16ToUTF8(text);
    }
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
};
} // namespace wininet_test

using namespace wininet_test;

// libcurl is opened on the first transfer. Defined first, so that in a run of the whole program the
// missing library is met before anything has loaded the real one, and again after.
TEST(WinInetLibraryTest, AMissingNetworkLibraryFailsEveryTransferWithItsName)
{
    // The library name is a setting of the whole process, so it is put back when the test ends,
    // for the tests that follow.
    struct Restore
    {
        ~Restore() { SetInternetLibraryName(nullptr); }
    } restore;
    // Nothing listens on port 1: with the library, a transfer fails at the connection.
    auto transfer = [](DWORD service)
    {
        // Makes one attempt for the service and returns the error number with its text. HTTP first
        // needs the network when the request is sent, FTP already when the connection is opened.
        HINTERNET session = InternetOpenW(u"Ontoforge", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        EXPECT_NE(session, nullptr) << "a session needs no library";
        HINTERNET connection = InternetConnectW(session, u"127.0.0.1", 1, nullptr, nullptr, service, 0, 0);
        HINTERNET request = nullptr;
        if (service == INTERNET_SERVICE_HTTP && connection != nullptr)
        {
            request = HttpOpenRequestW(connection, u"GET", u"/x.xml", nullptr, nullptr, nullptr, 0, 0);
            EXPECT_FALSE(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
        }
        else
            EXPECT_EQ(connection, nullptr) << "an FTP connection logs in at once";
        // Taken before any further call, since closing the handles could replace the last error.
        const DWORD number = GetLastError();
        char16_t text[1024] = {};
        DWORD length = 0;
        GetInternetErrorText(number, text, 1024, &length);
        // Request before connection before session. For FTP there is no request, and the
        // connection is null as well, so null handles are skipped.
        for (HINTERNET handle : {request, connection, session})
            if (handle != nullptr)
                InternetCloseHandle(handle);
        return std::make_pair(number, QoUTF16ToUTF8(text));
    };
    const char* const missing = "libcurl-missing.so.4";
    // The first round ends with the real library loaded. The second therefore shows that a changed
    // name still takes effect after a load, and that the standard name can be restored once more.
    for (const char* step : {"before any load", "after a load"})
    {
        SCOPED_TRACE(step);
        SetInternetLibraryName(missing);
        for (DWORD service : {INTERNET_SERVICE_HTTP, INTERNET_SERVICE_FTP})
        {
            const auto [number, text] = transfer(service);
            EXPECT_EQ(number, ERROR_INTERNET_INTERNAL_ERROR);
            EXPECT_NE(text.find("the network library could not be loaded"), std::string::npos) << text;
            // The text must name the library that was looked for, so that a user can tell what to
            // install.
            EXPECT_NE(text.find(missing), std::string::npos) << text;
        }
        // The standard name again: the next transfer loads it and fails only at the connection.
        SetInternetLibraryName(nullptr);
        for (DWORD service : {INTERNET_SERVICE_HTTP, INTERNET_SERVICE_FTP})
        {
            const auto [number, text] = transfer(service);
            // This number can come only from an attempt to connect, so it proves that the library
            // was loaded.
            EXPECT_EQ(number, ERROR_INTERNET_CANNOT_CONNECT) << text;
        }
    }
}

// The servers are started once for the suite and shared by its tests, which keep apart by using
// different paths and ports.
class WinInetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { servers = new SharedServers; }
    static void TearDownTestSuite()
    {
        delete servers;
        // The trusted CA file is a setting of the process, so it is cleared for tests outside this
        // suite.
        SetInternetTrustedCAFile(nullptr);
    }
    static inline SharedServers* servers = nullptr;
};

TEST_F(WinInetTest, StatusHeadersAndBody)
{
    QO_REQUIRE_SERVER(servers->apacheReady, servers->apacheReason);
    WriteWhole(servers->apache.DocumentRoot() + "/open/h.xml", std::string(10000, 'h'));
    Request get(servers->apache.httpPort, "/open/h.xml");
    ASSERT_TRUE(HttpSendRequestW(get.request, nullptr, 0, nullptr, 0));
    // Sending returns once the answer's headers can be read; the body is fetched separately
    // through Body.
    EXPECT_EQ(get.Status(), 200u);
    EXPECT_EQ(get.Header(HTTP_QUERY_STATUS_TEXT), "OK");
    EXPECT_EQ(get.Header(HTTP_QUERY_CONTENT_LENGTH), "10000");
    EXPECT_EQ(get.Body(), std::string(10000, 'h'));

    // Larger than what the layer lets wait unread, read in small pieces: curl is paused and resumed.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // Since 131 is 5 * 26 + 1, the letter moves on by one for each byte, and i / 4093 adds one
    // more step every 4093 bytes: byte 4092 is 'k' and byte 4093 is 'm'. A lost, repeated or
    // swapped piece of the body is thus very likely to show.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + (i * 131 + i / 4093) % 26);
    WriteWhole(servers->apache.DocumentRoot() + "/open/big.txt", big);
    Request large(servers->apache.httpPort, "/open/big.txt");
    ASSERT_TRUE(HttpSendRequestW(large.request, nullptr, 0, nullptr, 0));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 3 MB.
    EXPECT_TRUE(large.Body() == big);

    Request missing(servers->apache.httpPort, "/open/none.xml");
    // An HTTP error status is still an answer: the send succeeds and the caller reads the status.
    ASSERT_TRUE(HttpSendRequestW(missing.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(missing.Status(), 404u);

    // A login is sent only when asked for, and a wrong one leaves the 401 to the caller.
    Request wrong(servers->apache.httpPort, "/digest/x.xml", u"GET", 0, markerUser, "wrong");
    ASSERT_TRUE(HttpSendRequestW(wrong.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(wrong.Status(), 401u);
    const std::u16string password = Wide(markerPassword);
    // The new password is set on the connection, and the request that is already open uses it when
    // it is sent again.
    InternetSetOptionW(wrong.connection, INTERNET_OPTION_PASSWORD, const_cast<char16_t*>(password.c_str()),
                       0);
    ASSERT_TRUE(HttpSendRequestW(wrong.request, nullptr, 0, nullptr, 0)) << "the same request sent again";
    // 404 in place of 401 means that the login was accepted and the server went on to look for the
    // file, which this test has not created.
    EXPECT_EQ(wrong.Status(), 404u);
}

TEST_F(WinInetTest, RedirectsAreTheCallersAndErrorsKeepTheirNumbers)
{
    QO_REQUIRE_SERVER(servers->apacheReady, servers->apacheReason);
    Request moved(servers->apache.httpPort, "/open/moved/x.xml");
    // By default a redirect makes the send fail, but the answer is kept, so its Location header
    // can still be read below.
    EXPECT_FALSE(HttpSendRequestW(moved.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION);
    EXPECT_EQ(moved.Header(HTTP_QUERY_LOCATION),
              "http://127.0.0.1:" + std::to_string(servers->recorder.port) + "/x.xml");
    Request kept(servers->apache.httpPort, "/open/moved/x.xml", u"GET", INTERNET_FLAG_NO_AUTO_REDIRECT);
    ASSERT_TRUE(HttpSendRequestW(kept.request, nullptr, 0, nullptr, 0));
    // With the flag the redirect counts as an ordinary answer: the send succeeds and the status is
    // 302.
    EXPECT_EQ(kept.Status(), 302u);

    struct Case
    {
        std::string host;
        int port;
        DWORD flags;
        DWORD error;
        const char* words; // in the error text
    };
    // The last two cases reach the same HTTPS port. By the name localhost and without a trusted CA
    // the issuer is refused; by address and with the CA trusted, only the host name is left to
    // object to.
    const Case cases[] = {
        {"127.0.0.1", 1, 0, ERROR_INTERNET_CANNOT_CONNECT, "connect"},
        {"localhost", servers->apache.httpsPort, INTERNET_FLAG_SECURE, ERROR_INTERNET_INVALID_CA,
         "self-signed"},
        {"127.0.0.1", servers->apache.httpsPort, INTERNET_FLAG_SECURE, ERROR_INTERNET_SEC_CERT_CN_INVALID,
         "host name"},
    };
    // Clears a CA file set earlier, because the self-signed case needs the issuer to be unknown.
    SetInternetTrustedCAFile(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
        // The setting stays on after this case, so the case that needs no trusted CA has to come
        // before it.
        if (c.error == ERROR_INTERNET_SEC_CERT_CN_INVALID)
            SetInternetTrustedCAFile(servers->apache.CAFile().c_str());
        HINTERNET session = InternetOpenW(u"Ontoforge", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        HINTERNET connection =
            InternetConnectW(session, Wide(c.host).c_str(), static_cast<INTERNET_PORT>(c.port), nullptr,
                             nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        HINTERNET request = HttpOpenRequestW(connection, u"GET", u"/", nullptr, nullptr, nullptr, c.flags, 0);
        EXPECT_FALSE(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
        // Saved at once, as the calls that follow could change the last error.
        const DWORD number = GetLastError();
        char16_t text[1024] = {};
        DWORD length = 0;
        ASSERT_TRUE(GetInternetErrorText(number, text, 1024, &length));
        EXPECT_EQ(number, c.error) << QoUTF16ToUTF8(text);
        // The text has to say what went wrong too; the words are looked for in it because the rest
        // may vary.
        EXPECT_NE(QoUTF16ToUTF8(text).find(c.words), std::string::npos) << QoUTF16ToUTF8(text);
        InternetCloseHandle(request);
        InternetCloseHandle(connection);
        InternetCloseHandle(session);
    }
    SetInternetTrustedCAFile(nullptr);
}

TEST_F(WinInetTest, TheEnvironmentsProxyIsUsed)
{
    QO_REQUIRE_SERVER(servers->recorderReady, servers->recorderReason);
    const std::string proxy = "http://127.0.0.1:" + std::to_string(servers->recorder.port);
    ::setenv("http_proxy", proxy.c_str(), 1);
    {
        // The target is port 1, as in the cases above where connecting fails, so a successful send
        // must have gone through the proxy. The handles close at the end of the block, before the
        // variable is removed.
        Request viaProxy(1, "/through.xml");
        EXPECT_TRUE(HttpSendRequestW(viaProxy.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(viaProxy.Body(), "recorded");
        // Aligned for the structure that is read out of it, and larger than that structure to
        // leave room for texts it points to.
        alignas(INTERNET_PROXY_INFO) unsigned char buffer[1024];
        DWORD length = sizeof buffer;
        ASSERT_TRUE(InternetQueryOptionW(viaProxy.session, INTERNET_OPTION_PROXY, buffer, &length));
        EXPECT_EQ(QoUTF16ToUTF8(reinterpret_cast<INTERNET_PROXY_INFO*>(buffer)->lpszProxy), proxy);
    }
    ::unsetenv("http_proxy");
    // A request to a proxy names the whole URL instead of the path alone, and that is what the
    // recorder must have seen.
    EXPECT_NE(servers->recorder.Requests().find("GET http://127.0.0.1:1/through.xml -\n"), std::string::npos);
}

TEST(WinInetFtpTest, LoginCommandsAndFiles)
{
    FtpServer ftp;
    std::string reason;
    if (!ftp.Start(reason))
        QO_SKIP_OR_FAIL_UNDER_CI() << "server not available: " << reason;
    HINTERNET session = InternetOpenW(u"Ontoforge", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    const std::u16string user = Wide(markerUser), password = Wide(markerPassword);
    // Opening an FTP connection includes the login, so a wrong password gives a null handle here
    // and not an error at the first command. The session stays usable for the next attempt.
    EXPECT_EQ(InternetConnectW(session, u"127.0.0.1", static_cast<INTERNET_PORT>(ftp.port), user.c_str(),
                               u"wrong", INTERNET_SERVICE_FTP, 0, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_PASSWORD);
    HINTERNET connection = InternetConnectW(session, u"127.0.0.1", static_cast<INTERNET_PORT>(ftp.port),
                                            user.c_str(), password.c_str(), INTERNET_SERVICE_FTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(FtpCreateDirectoryW(connection, u"/d"));
    // Opening for writing starts an upload that the writes below feed piece by piece.
    HINTERNET file = FtpOpenFileW(connection, u"/d/f.txt", GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0);
    ASSERT_NE(file, nullptr);
    DWORD written = 0;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(InternetWriteFile(file, "0123456789", 10, &written));
    // Closing the handle completes the upload, so it must come before the file is read back. 50
    // writes of 10 bytes make 500.
    EXPECT_TRUE(InternetCloseHandle(file));
    EXPECT_EQ(ReadWhole(ftp.Root() + "/d/f.txt").size(), 500u);
    EXPECT_TRUE(FtpRenameFileW(connection, u"/d/f.txt", u"/d/g.txt"));
    // The old name is gone after the renaming, and that is reported when the file is opened, not
    // at the first read.
    EXPECT_EQ(FtpOpenFileW(connection, u"/d/f.txt", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_ITEM_NOT_FOUND);
    // The folder still holds g.txt, so the server refuses; the refusal arrives as the extended
    // error. After the file is deleted the same call succeeds.
    EXPECT_FALSE(FtpRemoveDirectoryW(connection, u"/d")) << "not empty";
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
    EXPECT_TRUE(FtpDeleteFileW(connection, u"/d/g.txt"));
    EXPECT_TRUE(FtpRemoveDirectoryW(connection, u"/d"));
    // A line end in a name cannot smuggle in a second command.
    EXPECT_FALSE(FtpCreateDirectoryW(connection, u"/x\r\nDELE /y"));
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
}

namespace wininet_find_test
{
// The parts of a directory entry that the tests compare, with the size and the time each joined
// into one number.
struct Found
{
    std::string name;
    bool folder;
    unsigned long long size;
    long long unixTime;
};

long long UnixTimeOf(const FILETIME& time)
{
    // The high half is widened before the shift, because a 32-bit value cannot be shifted by 32.
    const unsigned long long ticks =
        (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // A FILETIME counts steps of 100 nanoseconds from 1601; the subtraction moves the start to
    // 1970 and the division gives seconds, so 116444736010000000 becomes 1. Zero stays 0 and
    // stands for no time, since the unsigned subtraction would wrap.
    return ticks == 0 ? 0 : static_cast<long long>((ticks - 116444736000000000ULL) / 10000000ULL);
}

Found FoundOf(const WIN32_FIND_DATAW& data)
{
    return {QoUTF16ToUTF8(std::u16string_view(data.cFileName)),
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
            (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
            UnixTimeOf(data.ftLastWriteTime)};
}

// Every entry of the pattern, by name; error is the last error when nothing was found.
std::map<std::string, Found> FindAll(HINTERNET connection, const char16_t* pattern, DWORD& error)
{
    // Keyed by name, so the order in which the server lists entries does not matter. Two entries
    // of the same name would count as one.
    std::map<std::string, Found> found;
    WIN32_FIND_DATAW data{};
    HINTERNET find = FtpFindFirstFileW(connection, pattern, &data, INTERNET_FLAG_RELOAD, 1);
    // Read directly after the search, before another call can change it.
    error = find == nullptr ? GetLastError() : 0;
    if (find == nullptr)
        return found;
    // The first entry arrives with the call that opens the search, so it is stored before the next
    // one is asked for.
    do
        found[FoundOf(data).name] = FoundOf(data);
    while (InternetFindNextFileW(find, &data));
    // The loop ends on any failure; this makes sure that it was the end of the list and not a
    // broken transfer.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(InternetCloseHandle(find));
    return found;
}

// pyftpdlib without MLSD, as servers that list only with LIST.
const char* listOnlyServer = R"(import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
port, home, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
FTPHandler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "MLSD"}
FTPServer(("127.0.0.1", port), FTPHandler).serve_forever()
)";
} // namespace wininet_find_test

// The same folder through MLSD and through a server that only has LIST.
TEST(WinInetFtpTest, FolderFinderReadsMachineAndUnixListings)
{
    using namespace wininet_find_test;
    FtpServer ftp;
    std::string reason;
    if (!ftp.Start(reason))
        QO_SKIP_OR_FAIL_UNDER_CI() << "server not available: " << reason;
    // Declared before the process that uses it, so it is destroyed after that process object.
    ServerFolder listOnlyFolder;
    std::filesystem::create_directories(listOnlyFolder / "home");
    ServerProcess listOnly;
    const int listOnlyPort = FreePort();
    // The arguments follow the order in which the script reads them: port, home folder, user,
    // password.
    const bool listOnlyReady =
        StartPythonScript(listOnly, listOnlyFolder, "listonly.py", listOnlyServer,
                          {std::to_string(listOnlyPort), listOnlyFolder / "home", markerUser, markerPassword},
                          listOnlyPort, reason);
    ASSERT_TRUE(listOnlyReady) << reason;

    // 2020-03-04 05:06:07 UTC.
    const long long stamp = 1583298367;
    // Both servers get the same five entries in /d, so one set of expectations serves for both.
    // The names include a space and characters outside ASCII, which a parser of listing lines
    // could cut or garble.
    for (const std::string& home : {ftp.Root(), listOnlyFolder / "home"})
    {
        std::filesystem::create_directories(home + "/d/sub");
        std::filesystem::create_directories(home + "/d/empty");
        WriteWhole(home + "/d/a.txt", "12345");
        WriteWhole(home + "/d/with space.xml", "");
        WriteWhole(home + "/d/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.owl", "xyz");
        // The two times are last access and last change; the listing is compared with the second.
        const timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ::utimensat(AT_FDCWD, (home + "/d/a.txt").c_str(), times, 0);
    }

    for (const int port : {ftp.port, listOnlyPort})
    {
        // Decides which time is expected for a.txt. MLSD gives it to the second; LIST gives the
        // day, so 18367 seconds are taken off and 1583298367 becomes 1583280000, midnight UTC.
        const bool machine = port == ftp.port;
        SCOPED_TRACE(machine ? "MLSD" : "LIST");
        HINTERNET session = InternetOpenW(u"Ontoforge", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        const std::u16string user = Wide(markerUser), password = Wide(markerPassword);
        HINTERNET connection = InternetConnectW(session, u"127.0.0.1", static_cast<INTERNET_PORT>(port),
                                                user.c_str(), password.c_str(), INTERNET_SERVICE_FTP, 0, 0);
        ASSERT_NE(connection, nullptr);

        char16_t current[300] = {};
        // Counted in characters here, unlike the byte length that HttpQueryInfoW takes.
        DWORD length = 300;
        ASSERT_TRUE(FtpGetCurrentDirectoryW(connection, current, &length));
        EXPECT_EQ(QoUTF16ToUTF8(current), "/");

        DWORD error = 0;
        // The mask *.* also takes names without a dot, such as sub.
        const auto all = FindAll(connection, u"/d/*.*", error);
        // Five means that the folder's own entry and its parent's are not reported. The test stops
        // here on another number, before the lookups below could throw.
        ASSERT_EQ(all.size(), 5u) << error;
        EXPECT_TRUE(all.at("sub").folder);
        EXPECT_TRUE(all.at("empty").folder);
        EXPECT_FALSE(all.at("a.txt").folder);
        EXPECT_EQ(all.at("a.txt").size, 5u);
        EXPECT_EQ(all.at("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.owl").size, 3u);
        EXPECT_EQ(all.count("with space.xml"), 1u);
        // LIST gives only the day of an older file.
        EXPECT_EQ(all.at("a.txt").unixTime, machine ? stamp : stamp - stamp % 86400);

        // The login folder when the pattern names no folder; a mask of its own.
        EXPECT_EQ(FindAll(connection, u"*", error).count("d"), 1u);
        const auto texts = FindAll(connection, u"/d/*.txt", error);
        // The mask has to be applied to the names: /d holds five entries and one ends in .txt.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts.begin()->first, "a.txt");

        // An empty folder and a folder that does not exist both give no entries. The error tells
        // them apart: ERROR_NO_MORE_FILES for the first, some other number, not 0, for the second.
        EXPECT_TRUE(FindAll(connection, u"/d/empty/*.*", error).empty());
        EXPECT_EQ(error, ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindAll(connection, u"/missing/*.*", error).empty());
        EXPECT_NE(error, ERROR_NO_MORE_FILES);
        EXPECT_NE(error, 0u);
        InternetCloseHandle(connection);
        InternetCloseHandle(session);
    }
}
