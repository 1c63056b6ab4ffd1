// Documents read and written at HTTP, HTTPS and FTP locations through the resolver chain, against
// real servers on loopback: logins asked through the handler, redirects, certificates, and
// connections cut in the middle of a transfer.

#include "io/url/QoIORemoteStreams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOOutput.h"
#include "io/resolver/QoIOResolver.h"
#include "platform/inet/WinInet.h"
#include "tests/support/RemoteServers.h"

using namespace qo_remote_test;

// A test whose server could not start is skipped, but fails where every server must be there (CI).
#define QO_NEED_PEER(ready, reason)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (!(ready) && std::getenv("CI") != nullptr)                                                        \
            FAIL() << "server not available under CI: " << (reason);                                         \
        QO_REQUIRE_SERVER(ready, reason);                                                                    \
    } while (false)

namespace remote_streams_test
{
std::string Narrow(const QoString& text)
{
    return text.ToUTF8String();
}

// Answers logins from a script, refuses everything else, and keeps the text of every line it
// was shown or asked about.
class ScriptedHandler : public QoIODefaultEventHandler
{
public:
    // Each question uses up the front pair of the script, so one entry answers one question and
    // the next question gets 0 once the list is empty. The count goes up before the script is
    // looked at, so refused questions count too. The answer is written into the caller's variable,
    // and the same reference is returned.
    int32_t& OnAuthorizationError(int32_t& answer, const QoIOError& error, QoString& user,
                                  QoString& password) override
    {
        ++loginQuestions;
        texts.push_back(Narrow(error.GetMessageText()));
        answer = 0;
        if (!logins.empty())
        {
            user = QoString::FromUTF8(logins.front().first);
            password = QoString::FromUTF8(logins.front().second);
            logins.erase(logins.begin());
            answer = 1;
        }
        return answer;
    }
    // Stores 0 in the caller's variable and returns that reference. The text is kept first, so the
    // password check also covers errors that never leave the transfer as an exception.
    int32_t& OnError(int32_t& answer, const QoIOError& error) override
    {
        texts.push_back(Narrow(error.GetMessageText()));
        return answer = 0;
    }
    // The line is rendered here because it exists only as an object. The default handler still
    // receives it afterwards, so whatever it does with a message also happens in these tests.
    void ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line) override
    {
        QoString text;
        line->RenderAsText(text, nullptr);
        texts.push_back(Narrow(text));
        QoIODefaultEventHandler::ReportMessage(resource, line);
    }

    // User and password pairs, taken from the front. Pairs that were not asked for stay for the
    // next transfer with the same handler, so a test has to offer exactly as many as it expects to
    // be used.
    std::vector<std::pair<std::string, std::string>> logins;
    int loginQuestions = 0;
    // Everything shown to the user, plus the exception texts added by Attempt. ExpectNoMarker
    // searches it for the password.
    std::vector<std::string> texts;
};

// What a transfer left behind. The code, kind and message are filled in only by a QoIOError. After
// a failed read, bytes can hold the part that arrived before the error, so check ok first.
struct Outcome
{
    bool ok = false;
    std::string bytes;
    int32_t code = 0;
    int32_t kind = 0;
    std::string message;
};

QoResourceIdentifier Location(const std::string& text)
{
    return QoResourceIdentifier(QoString::FromUTF8(text).c_str());
}

// Runs a transfer; a QoIOError becomes the outcome (and one more text the handler saw).
template <class Body> Outcome Attempt(ScriptedHandler& handler, Body body)
{
    // The body gets this object by reference, so what it stored before throwing is still there for
    // the caller.
    Outcome outcome;
    try
    {
        body(outcome);
        // Reached only when the whole body has run, its closing call included.
        outcome.ok = true;
    }
    catch (const QoIOError& error)
    {
        // Other exception types are not caught here. They leave the test body, and gtest reports
        // them as a failure.
        outcome.code = error.GetCode();
        outcome.kind = error.GetKind();
        outcome.message = Narrow(error.GetMessageText());
        // An exception's text may never pass through the handler, so it is added by hand. Without
        // this line the password check would not see it.
        handler.texts.push_back(outcome.message);
    }
    return outcome;
}

// Opens the location through the resolver and collects all bytes. Every step is inside Attempt, so
// a location that cannot be resolved and a connection lost halfway both come back as an Outcome.
Outcome Read(const std::string& location, ScriptedHandler& handler, const QoIOAccessOptions& options = {})
{
    return Attempt(handler,
                   [&](Outcome& outcome)
                   {
                       std::unique_ptr<QoIOInput> input(OpenIOInput(Location(location), &handler, options));
                       input->Open();
                       char buffer[65536];
                       // A count of 0 ends the loop. A 300000-byte document needs at least five
                       // calls that deliver data, since the buffer holds 65536 bytes, so reading
                       // across calls is exercised as well.
                       while (const uint32_t n = input->Read(buffer, sizeof buffer))
                           outcome.bytes.append(buffer, n);
                       input->Close();
                   });
}

// Sends bytes in blocks of at most 7000: a document of 50001 bytes goes out as seven full blocks
// and one of 1001. Empty bytes would still run Open, Flush and Close, with no block between them.
Outcome Write(const std::string& location, const std::string& bytes, ScriptedHandler& handler,
              const QoIOAccessOptions& options = {})
{
    return Attempt(handler,
                   [&](Outcome&)
                   {
                       std::unique_ptr<QoIOOutput> output(
                           OpenIOOutput(Location(location), &handler, options));
                       output->Open();
                       // In pieces, as the writers deliver them.
                       for (size_t at = 0; at < bytes.size(); at += 7000)
                           output->WriteFully(bytes.data() + at, std::min<size_t>(7000, bytes.size() - at));
                       // Flush has to come before Close, because an output closed without it drops
                       // what was written. An error raised by either call makes the outcome a
                       // failure.
                       output->Flush();
                       output->Close();
                   });
}

// Builds a document of exactly size bytes. The opening takes 27 and the end tag 6, so any size
// below 33 still gives 33. The letters depend on position and seed and repeat every 26 bytes. A
// lost block of 7000 shifts the rest by 6 places and shows up in a comparison, and seeds that
// differ modulo 26, such as 'o' and 'n', differ at every letter.
std::string Document(size_t size, char seed)
{
    std::string text = "<?xml version=\"1.0\"?>\n<doc>";
    while (text.size() + 6 < size)
        text.push_back(static_cast<char>('a' + (text.size() * 7 + static_cast<size_t>(seed)) % 26));
    return text + "</doc>";
}

// Without arguments this is the login the test servers accept. Tests pass "wrong" as the password
// to make the server refuse and the handler be asked.
QoIOAccessOptions WithLogin(const char* user = markerUser, const char* password = markerPassword)
{
    QoIOAccessOptions options;
    options.user = QoString::FromUTF8(user);
    options.password = QoString::FromUTF8(password);
    return options;
}

// Looks for the password only; the user name may appear. EXPECT is used so that one hit does not
// stop the search through the remaining texts.
void ExpectNoMarker(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
        EXPECT_EQ(text.find(markerPassword), std::string::npos) << text;
}
} // namespace remote_streams_test

using namespace remote_streams_test;

// The servers are started once and shared by the whole suite, while gtest builds a new fixture
// object, and so a new handler, for each test. Files and recorded requests therefore outlast a
// test; login scripts, question counts and texts do not.
class RemoteStreamsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InstallIORemoteStreams();
        // Constructing this does not mean that the servers run. Each test checks the ready flags
        // it depends on before it uses a port.
        servers = new SharedServers;
    }
    static void TearDownTestSuite()
    {
        delete servers;
        SetInternetTrustedCAFile(nullptr);
    }
    void TearDown() override
    {
        // Runs after every test of the suite, so each one also checks that its texts hold no
        // password. A test that uses a handler of its own has to make this check itself.
        ExpectNoMarker(handler.texts);
        // The CA file setting outlasts the test that made it. Left in place, it would let a later
        // test accept a certificate that it expects to be refused.
        SetInternetTrustedCAFile(nullptr);
    }

    // The path starts with a slash and is already percent-encoded; it is appended as it stands.
    std::string Http(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(servers->apache.httpPort) + path;
    }
    std::string Ftp(const std::string& path) const
    {
        return "ftp://127.0.0.1:" + std::to_string(servers->ftp.port) + path;
    }

    static inline SharedServers* servers = nullptr;
    // Shared by all transfers of one test, so loginQuestions is a running total and not a count
    // per transfer.
    ScriptedHandler handler;
};

TEST_F(RemoteStreamsTest, SavesAndOpensThroughEveryLoginKind)
{
    QO_REQUIRE_SERVER(servers->apacheReady, servers->apacheReason);
    struct Case
    {
        const char* folder;
        bool optionsLogin; // else the handler is asked
    };
    const Case cases[] = {
        {"/open/", false}, {"/basic/", true}, {"/basic/", false}, {"/digest/", true}, {"/digest/", false}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + (c.optionsLogin ? " options" : " prompt"));
        // A fresh handler for each case lets the question count start at zero.
        ScriptedHandler local;
        // The name on disk has a real space, while the location spells it %20. Comparing the two
        // shows that the path is decoded on the way to the server.
        const std::string name = "doc" + std::to_string(++n) + " x.owl";
        // Size and seed both change with n, from 50001 to 50005 bytes, so a file left by another
        // case cannot pass for this one.
        const std::string bytes = Document(50000 + static_cast<size_t>(n), static_cast<char>(n));
        const bool needsLogin = std::string(c.folder) != "/open/";
        // Two pairs, because the save and the read that follows each ask once; a login typed for
        // the first is not expected to carry over to the second.
        if (needsLogin && !c.optionsLogin)
            local.logins = {{markerUser, markerPassword}, {markerUser, markerPassword}};
        const QoIOAccessOptions options = c.optionsLogin ? WithLogin() : QoIOAccessOptions{};
        const Outcome saved = Write(Http(c.folder + std::string("doc") + std::to_string(n) + "%20x.owl"),
                                    bytes, local, options);
        ASSERT_TRUE(saved.ok) << saved.message;
        // Compared inside EXPECT_TRUE so that a mismatch does not print two documents of 50 KB.
        // The file is read from the server's folder, which tests the save independently of the
        // read below.
        EXPECT_TRUE(ReadWhole(servers->apache.DocumentRoot() + c.folder + name) == bytes);
        const Outcome read =
            Read(Http(c.folder + std::string("doc") + std::to_string(n) + "%20x.owl"), local, options);
        ASSERT_TRUE(read.ok) << read.message;
        EXPECT_TRUE(read.bytes == bytes);
        // For "/basic/" without a login in the options the save asks once and the read asks once,
        // which makes 2. With "/open/", or with the login in the options, nobody is asked.
        EXPECT_EQ(local.loginQuestions, needsLogin && !c.optionsLogin ? 2 : 0);
        ExpectNoMarker(local.texts);
    }
}

TEST_F(RemoteStreamsTest, RefusedLoginsAndMissingFilesFailWithTheirReasons)
{
    QO_REQUIRE_SERVER(servers->apacheReady, servers->apacheReason);
    // The file has to exist, so that the failure can only be due to the login and not to an absent
    // document.
    WriteWhole(servers->apache.DocumentRoot() + "/basic/there.xml", "<there/>");
    // No login offered: asked once, refused, reported as a login failure.
    Outcome outcome = Read(Http("/basic/there.xml"), handler);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.code, 8);
    EXPECT_EQ(handler.loginQuestions, 1);
    // A wrong password, then the right one typed in.
    handler.logins = {{markerUser, markerPassword}};
    outcome = Read(Http("/basic/there.xml"), handler, WithLogin(markerUser, "wrong"));
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.bytes, "<there/>");
    // The count continues from the first read: one question there and one here, after the server
    // turned down the password from the options.
    EXPECT_EQ(handler.loginQuestions, 2);
    outcome = Read(Http("/open/missing.xml"), handler);
    // An absent file has a code of its own, different from the 8 of a refused login, and the
    // message names the file.
    EXPECT_EQ(outcome.code, 9);
    EXPECT_NE(outcome.message.find("missing.xml"), std::string::npos) << outcome.message;
    // Without the factory's scheme the location is no server location.
    outcome = Read("http:nohost", handler);
    EXPECT_FALSE(outcome.ok);
}

// The network library is opened on the first transfer; without it a document is not read, and the
// message says which location and why.
TEST_F(RemoteStreamsTest, AMissingNetworkLibraryIsReportedWithTheLocation)
{
    // The destructor puts the library name back on every way out of the test. Otherwise the
    // transfers of later tests would fail to load the library as well.
    struct Restore
    {
        ~Restore() { SetInternetLibraryName(nullptr); }
    } restore;
    SetInternetLibraryName("libcurl-missing.so.4");
    // No server is needed for these locations, since loading the library fails before any
    // connection is tried.
    const char* const locations[] = {"http://127.0.0.1:1/doc.owl", "ftp://127.0.0.1:1/doc.owl"};
    for (const char* location : locations)
    {
        SCOPED_TRACE(location);
        const Outcome read = Read(location, handler);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.code, 1);
        EXPECT_NE(read.message.find(location), std::string::npos) << read.message;
        // The text searched for stops after the library name, without the closing bracket, so
        // whatever detail follows the name does not matter.
        EXPECT_NE(read.message.find("the network library could not be loaded (libcurl-missing.so.4"),
                  std::string::npos)
            << read.message;
        const Outcome saved = Write(location, "<doc/>", handler);
        EXPECT_FALSE(saved.ok);
        EXPECT_NE(saved.message.find("libcurl-missing.so.4"), std::string::npos) << saved.message;
    }
}

TEST_F(RemoteStreamsTest, CredentialsStayWithTheirServer)
{
    QO_REQUIRE_SERVER(servers->apacheReady && servers->recorderReady,
                      servers->apacheReason + servers->recorderReason);
    // A redirect to another port carries no login, neither from the options nor from the location.
    Outcome outcome = Read(Http("/basic/moved/elsewhere.xml"), handler, WithLogin());
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.bytes, "recorded");
    // The login is written into the location itself and no options are passed, which makes this
    // the second way a login could leak through a redirect.
    const std::string withUser = "http://" + std::string(markerUser) + ":" + markerPassword +
                                 "@127.0.0.1:" + std::to_string(servers->apache.httpPort) +
                                 "/basic/moved/second.xml";
    outcome = Read(withUser, handler);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    // The match is exact: both requests, in this order, each with a dash where a login would
    // stand. The recorder is shared, so a request left in its log by another test would fail this
    // too.
    EXPECT_EQ(servers->recorder.Requests(), "GET /elsewhere.xml -\nGET /second.xml -\n");
    // A redirect on the same server keeps it.
    WriteWhole(servers->apache.DocumentRoot() + "/basic/kept.xml", "<kept/>");
    outcome = Read(Http("/basic/here/kept.xml"), handler, WithLogin());
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.bytes, "<kept/>");
    // Still zero after all the reads above, so the redirect on the same server was answered with
    // the login from the options and not by asking again.
    EXPECT_EQ(handler.loginQuestions, 0);
    // A server that sends the request round in circles is given up.
    outcome = Read(Http("/open/loop"), handler);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.code, 1);
}

// What is asked for over TLS is never fetched in clear: a redirect from HTTPS to plain HTTP is
// refused with its reason, and no request goes to the plain location. Redirects that stay on TLS are
// followed.
TEST_F(RemoteStreamsTest, HttpsIsNeverRedirectedToPlainHttp)
{
    QO_NEED_PEER(servers->apacheReady && servers->recorderReady,
                 servers->apacheReason + servers->recorderReason);
    // With the certificate accepted, a refusal below can only come from the redirect.
    SetInternetTrustedCAFile(servers->apache.CAFile().c_str());
    const std::string tls = "https://localhost:" + std::to_string(servers->apache.httpsPort);
    // The recorder is shared with other tests, so its log is compared with this earlier state and
    // not with an empty one.
    const std::string before = servers->recorder.Requests();
    const struct
    {
        const char* path;
        bool login;
    } cases[] = {{"/open/moved/clear.xml", false}, {"/basic/moved/third.xml", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const Outcome outcome = Read(tls + c.path, handler, c.login ? WithLogin() : QoIOAccessOptions());
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.code, 1);
        // The failure belongs to opening the input, so no byte of a document has been handed to
        // the reader.
        EXPECT_EQ(outcome.kind, QoIOError::KindOpenInput);
        // The message names the location asked for and why it was not read.
        EXPECT_NE(outcome.message.find(tls + c.path), std::string::npos) << outcome.message;
        EXPECT_NE(outcome.message.find("would leave a secure connection for one that is not secure"),
                  std::string::npos)
            << outcome.message;
        EXPECT_EQ(handler.loginQuestions, 0);
    }
    // Saving is refused the same way, before any byte goes out in clear.
    const Outcome saved = Write(tls + "/open/moved/saved.xml", "<secret/>", handler);
    EXPECT_FALSE(saved.ok);
    // One check for the two reads and the save together: had any of them followed its redirect,
    // the log would have grown.
    EXPECT_EQ(servers->recorder.Requests(), before);

    WriteWhole(servers->apache.DocumentRoot() + "/basic/tls-kept.xml", "<kept/>");
    // The counterpart to the refusals: this redirect stays on HTTPS and on the same server, so it
    // is followed and the login still works.
    const Outcome kept = Read(tls + "/basic/here/tls-kept.xml", handler, WithLogin());
    EXPECT_TRUE(kept.ok) << kept.message;
    EXPECT_EQ(kept.bytes, "<kept/>");
}

TEST_F(RemoteStreamsTest, CutConnectionsLeaveTheOldFileOrFail)
{
    QO_REQUIRE_SERVER(servers->apacheReady, servers->apacheReason);
    const std::string old = Document(3000, 'o');
    WriteWhole(servers->apache.DocumentRoot() + "/open/cut.xml", old);
    WriteWhole(servers->apache.DocumentRoot() + "/open/big.xml", Document(300000, 'b'));
    {
        // The limit of 20000 is far below the 300000 bytes of the document, so the cut falls
        // inside the transfer. The last argument is true for the download and false for the
        // upload.
        CuttingRelay relay(servers->apache.httpPort, 20000, true);
        ASSERT_TRUE(relay.Start());
        const Outcome outcome =
            Read("http://127.0.0.1:" + std::to_string(relay.port) + "/open/big.xml", handler);
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.message, "");
    }
    {
        CuttingRelay relay(servers->apache.httpPort, 20000, false);
        ASSERT_TRUE(relay.Start());
        const Outcome outcome = Write("http://127.0.0.1:" + std::to_string(relay.port) + "/open/cut.xml",
                                      Document(300000, 'n'), handler);
        EXPECT_FALSE(outcome.ok);
        // Over HTTP a cut upload is reported as a failure to open the output, whereas the FTP test
        // below gets the write kind.
        EXPECT_EQ(outcome.kind, QoIOError::KindOpenOutput);
    }
    // Read from the server's folder and not through a transfer, so the result does not depend on
    // the connection that was cut.
    EXPECT_TRUE(ReadWhole(servers->apache.DocumentRoot() + "/open/cut.xml") == old);
}

TEST_F(RemoteStreamsTest, CertificatesAreChecked)
{
    QO_REQUIRE_SERVER(servers->apacheReady, servers->apacheReason);
    WriteWhole(servers->apache.DocumentRoot() + "/open/tls.xml", "<tls/>");
    const std::string byName =
        "https://localhost:" + std::to_string(servers->apache.httpsPort) + "/open/tls.xml";
    // Same server, port and file as byName; only the host differs, which isolates the check of the
    // name in the certificate.
    const std::string byAddress =
        "https://127.0.0.1:" + std::to_string(servers->apache.httpsPort) + "/open/tls.xml";
    // Self-signed and not trusted: refused, the problem named.
    Outcome outcome = Read(byName, handler);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("certificate"), std::string::npos) << outcome.message;
    SetInternetTrustedCAFile(servers->apache.CAFile().c_str());
    // The same request as before. Only the CA file has changed, so that alone turns the refusal
    // into a success.
    outcome = Read(byName, handler);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.bytes, "<tls/>");
    // Trusted, but for another name.
    outcome = Read(byAddress, handler);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("host name"), std::string::npos) << outcome.message;
    // Saving over TLS.
    outcome = Write("https://localhost:" + std::to_string(servers->apache.httpsPort) + "/open/tls-saved.xml",
                    "<saved/>", handler);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(ReadWhole(servers->apache.DocumentRoot() + "/open/tls-saved.xml"), "<saved/>");
}

TEST_F(RemoteStreamsTest, PythonTlsServerIsReadWithItsCAFileOnly)
{
    // A server of its own with its own CA file, outside the shared set. The first read must fail
    // because no CA file is set at that point, TearDown having removed any from an earlier test.
    HttpsPythonServer server;
    std::string reason;
    QO_REQUIRE_SERVER(server.Start(reason), reason);
    WriteWhole(server.Root() + "/p.xml", "<python/>");
    const std::string location = "https://localhost:" + std::to_string(server.port) + "/p.xml";
    Outcome outcome = Read(location, handler);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("certificate"), std::string::npos) << outcome.message;
    SetInternetTrustedCAFile(server.CAFile().c_str());
    outcome = Read(location, handler);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.bytes, "<python/>");
}

TEST_F(RemoteStreamsTest, FtpSavesOpensAndLogsIn)
{
    QO_REQUIRE_SERVER(servers->ftpReady, servers->ftpReason);
    // A folder made for this test holds nothing but the uploaded document, so counting its entries
    // reveals a leftover upload file.
    std::filesystem::create_directories(servers->ftp.Root() + "/dir");
    const std::string bytes = Document(120000, 'f');
    // The path is decoded; the login comes from the options.
    Outcome outcome = Write(Ftp("/dir/a%20b.owl"), bytes, handler, WithLogin());
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_TRUE(ReadWhole(servers->ftp.Root() + "/dir/a b.owl") == bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(servers->ftp.Root() + "/dir"), {}), 1)
        << "no upload file is left beside the target";
    outcome = Read(Ftp("/dir/a%20b.owl"), handler, WithLogin());
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_TRUE(outcome.bytes == bytes);
    // A refused login asks the handler, whose answer is used for the next connect.
    handler.logins = {{markerUser, markerPassword}};
    outcome = Read(Ftp("/dir/a%20b.owl"), handler, WithLogin(markerUser, "wrong"));
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(handler.loginQuestions, 1);
    // The only scripted pair was used up by the read before, so this time the question is refused
    // and the login failure comes through.
    outcome = Read(Ftp("/dir/a%20b.owl"), handler, WithLogin(markerUser, "wrong"));
    EXPECT_EQ(outcome.code, 8);
    outcome = Read(Ftp("/dir/none.owl"), handler, WithLogin());
    EXPECT_EQ(outcome.code, 9);
    // A password written in the location wins over the options and is never shown.
    const std::string inLocation = "ftp://" + std::string(markerUser) + ":" + markerPassword +
                                   "@127.0.0.1:" + std::to_string(servers->ftp.port) + "/dir/none.owl";
    outcome = Read(inLocation, handler, WithLogin(markerUser, "wrong"));
    // Code 9 and not 8 is the proof: the server got as far as looking for the file, so it accepted
    // the password from the location. The wrong one from the options would have ended in a login
    // failure, as no scripted answers are left.
    EXPECT_EQ(outcome.code, 9);
    EXPECT_NE(outcome.message.find("none.owl"), std::string::npos);
}

TEST_F(RemoteStreamsTest, FtpCutUploadLeavesTheTargetAsItWas)
{
    // A separate server, started with a limit of 30000, so that the shared one keeps serving whole
    // files. Both transfers below are of 200000 bytes and run into that limit.
    FtpServer cutting;
    std::string reason;
    QO_REQUIRE_SERVER(cutting.Start(reason, 30000), reason);
    const std::string old = Document(2000, 'o');
    WriteWhole(cutting.Root() + "/t.owl", old);
    WriteWhole(cutting.Root() + "/big.owl", Document(200000, 'g'));
    Outcome outcome = Write("ftp://127.0.0.1:" + std::to_string(cutting.port) + "/t.owl",
                            Document(200000, 'n'), handler, WithLogin());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.kind, QoIOError::KindWrite);
    EXPECT_TRUE(ReadWhole(cutting.Root() + "/t.owl") == old);
    outcome = Read("ftp://127.0.0.1:" + std::to_string(cutting.port) + "/big.owl", handler, WithLogin());
    EXPECT_FALSE(outcome.ok) << "a cut download is reported, at the open or at a read";
    // A write that is closed without Flush leaves nothing either.
    {
        std::unique_ptr<QoIOOutput> output(OpenIOOutput(
            Location("ftp://127.0.0.1:" + std::to_string(cutting.port) + "/t.owl"), &handler, WithLogin()));
        output->Open();
        output->Write("<x/>", 4);
        output->Close();
    }
    EXPECT_TRUE(ReadWhole(cutting.Root() + "/t.owl") == old);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(cutting.Root()))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    // Exactly the two files put there by hand: neither the cut upload nor the output closed
    // without Flush left a partial file.
    EXPECT_EQ(names, (std::vector<std::string>{"big.owl", "t.owl"}));
    EXPECT_EQ(cutting.Log().find(markerPassword), std::string::npos);
}

TEST_F(RemoteStreamsTest, PasswordsReachNoOutput)
{
    QO_REQUIRE_SERVER(servers->apacheReady && servers->ftpReady, servers->apacheReason + servers->ftpReason);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The three transfers put the password in an HTTP location, in the options and in an FTP
    // location. Their outcomes are ignored, because only what gets printed matters here.
    const std::string secretHttp = "http://" + std::string(markerUser) + ":" + markerPassword +
                                   "@127.0.0.1:" + std::to_string(servers->apache.httpPort) +
                                   "/basic/nothing.xml";
    Read(secretHttp, handler);
    Write("http://127.0.0.1:1/nowhere.xml", "<x/>", handler, WithLogin());
    Read("ftp://" + std::string(markerUser) + ":" + markerPassword + "@127.0.0.1:1/x.owl", handler);
    // Fetching the text also ends the capture. It has to happen before the checks, or their
    // failure messages would be swallowed too.
    const std::string out =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find(markerPassword), std::string::npos) << out;
    // Each failed transfer adds at least its exception text, so three transfers give three or
    // more. This makes sure that the check in TearDown has something to search.
    EXPECT_GE(handler.texts.size(), 3u);
}

TEST_F(RemoteStreamsTest, HttpWritesWaitForFlushAndProxiesAreUsedAsGiven)
{
    QO_REQUIRE_SERVER(servers->recorderReady, servers->recorderReason);
    const std::string base = "http://127.0.0.1:" + std::to_string(servers->recorder.port);
    {
        // Nothing reaches the server before Flush; Close without it drops the data.
        std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(base + "/unsent.xml"), &handler, {}));
        output->Open();
        output->Write("<unsent/>", 9);
        output->Close();
    }
    EXPECT_EQ(servers->recorder.Requests().find("unsent"), std::string::npos);
    // A proxy of the options: host and port, the request naming the whole location.
    QoIOAccessOptions options;
    options.proxyHost = u"127.0.0.1";
    options.proxyPort = static_cast<uint16_t>(servers->recorder.port);
    // Names under .example are reserved and belong to no real host, so this read can succeed only
    // if the request goes to the proxy.
    const Outcome outcome = Read("http://origin.example/via-proxy.xml", handler, options);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.bytes, "recorded");
    EXPECT_NE(servers->recorder.Requests().find("GET http://origin.example/via-proxy.xml -"),
              std::string::npos);
}

TEST_F(RemoteStreamsTest, ASilentServerTimesOut)
{
    // Accepts connections (the backlog does) but never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the system choose a free one. getsockname then writes the
    // chosen port back into the same structure, from where the location takes it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    QoIOAccessOptions options;
    // One second keeps the test short. The connection itself succeeds, so it is the wait for an
    // answer that has to run out.
    options.timeoutMs = 1000;
    const Outcome outcome =
        Read("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x.xml", handler, options);
    ::close(listener);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("timed out"), std::string::npos) << outcome.message;
}

// Suites run side by side: a port chosen for one test's server is taken by no other socket before
// the server binds it (else a test beside it could start its own server there and answer this one),
// while the server itself binds and answers on it.
TEST(RemoteServerPortTest, AChosenPortIsKeptForItsServer)
{
    const int port = FreePort();
    ASSERT_GT(port, 0);
    // Returns the socket still open, together with the port it got, or -1 when the bind is
    // refused. The caller closes the socket in both cases. A wanted port of 0 asks the system for
    // any free one.
    const auto bindTo = [](int wanted)
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(wanted));
        socklen_t length = sizeof address;
        int bound = -1;
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            bound = ntohs(address.sin_port);
        return std::pair<int, int>(s, bound);
    };
    // Neither a socket that asks for it nor one that asks for any free port gets it.
    const auto [named, namedPort] = bindTo(port);
    EXPECT_EQ(namedPort, -1);
    std::vector<int> others;
    // The sockets stay open until the loop is over, so every round has to get another port.
    // Closing each at once could hand out the same few ports again and test far less.
    for (int i = 0; i < 200; ++i)
    {
        const auto [s, bound] = bindTo(0);
        others.push_back(s);
        EXPECT_NE(bound, port);
    }
    ::close(named);
    for (const int s : others)
        ::close(s);
    // The server started on it answers there.
    ServerFolder folder;
    // Declared after the folder, so it is destroyed before the folder its script was placed in.
    ServerProcess server;
    std::string reason;
    // The port is passed twice: as text, for the script to bind, and as a number to the helper.
    // Python's HTTPServer sets SO_REUSEADDR before it binds, which the plain sockets above do not.
    ASSERT_TRUE(StartPythonScript(server, folder, "serve.py", R"(import sys, http.server
http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), http.server.SimpleHTTPRequestHandler).serve_forever()
)",
                                  {std::to_string(port)}, port, reason))
        << reason;
    EXPECT_TRUE(PortAnswers(port));
}
