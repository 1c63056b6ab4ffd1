// Remote file operations of the URL dialogs against apache2 (WebDAV, basic and digest logins),
// pyftpdlib and local file locations; the message boxes and the login dialog are answered by the test.

#include "io/url/QoURLUtil.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "io/url/QoURLPrompts.h"
#include "tests/support/RemoteServers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/URLTestPrompts.h"

using namespace qo_remote_test;

namespace url_util_test
{
QoString Text(const std::string& utf8)
{
    return QoString::FromUTF8(utf8);
}

struct DialogSeen
{
    std::string site, object, user, password;
    int proxy;
};

// Keeps every box and dialog; answers dialogs from a script (cancel when it is empty).
class ScriptedPrompts : public QoURLPrompts
{
public:
    int ShowMessageBox(const QoString& text, unsigned type, unsigned) override
    {
        boxes.push_back(text.ToUTF8String());
        types.push_back(type);
        return 1;
    }
    int ShowPasswordDialog(CPasswordDialog& dialog) override
    {
        dialogs.push_back({dialog.m_strSite.ToUTF8String(), dialog.m_strObject.ToUTF8String(),
                           dialog.m_strUserName.ToUTF8String(), dialog.m_strPassword.ToUTF8String(),
                           dialog.m_bProxy});
        if (answers.empty())
            return 2;
        dialog.m_strUserName = Text(answers.front().first);
        dialog.m_strPassword = Text(answers.front().second);
        answers.pop_front();
        return 1;
    }
    std::vector<std::string> boxes;
    std::vector<unsigned> types;
    std::vector<DialogSeen> dialogs;
    std::deque<std::pair<std::string, std::string>> answers;
};

std::string Taken(QoURLUtil& util)
{
    uint8_t* data = util.TakeData(true);
    std::string bytes(reinterpret_cast<const char*>(data), util.GetReceivedSize());
    std::free(data);
    return bytes;
}

bool Write(QoURLUtil& util, const std::string& location, const std::string& bytes)
{
    return util.WriteURL(Text(location).c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<uint32_t>(bytes.size()), u"PUT", u"text/xml");
}
} // namespace url_util_test

using namespace url_util_test;

class URLUtilTest : public URLPromptsTest<ScriptedPrompts>
{
protected:
    static void SetUpTestSuite() { servers = new SharedServers; }
    static void TearDownTestSuite()
    {
        delete servers;
        SetInternetTrustedCAFile(nullptr);
    }
    std::string Http(const std::string& path) const
    {
        return Loopback("http", servers->apache.httpPort, path);
    }
    std::string Ftp(const std::string& path) const { return Loopback("ftp", servers->ftp.port, path); }
    std::string Dav(const std::string& path) const { return servers->apache.DocumentRoot() + path; }

    static inline SharedServers* servers = nullptr;
};

TEST_F(URLUtilTest, WebDavOperationsWithEveryLogin)
{
    QO_REQUIRE_SERVER(servers->apacheReady, servers->apacheReason);
    for (const char* folder : {"/open", "/basic", "/digest"})
    {
        SCOPED_TRACE(folder);
        const std::string base = Http(folder);
        QoURLUtil util(Text(markerUser).c_str(), Text(markerPassword).c_str());
        ASSERT_TRUE(util.CreateFolder(Text(base + "/made").c_str())); // the slash is added
        EXPECT_TRUE(std::filesystem::is_directory(Dav(std::string(folder) + "/made")));
        ASSERT_TRUE(Write(util, base + "/made/a.xml", "<a/>"));
        EXPECT_EQ(ReadWhole(Dav(std::string(folder) + "/made/a.xml")), "<a/>");
        ASSERT_TRUE(util.ReadURL(Text(base + "/made/a.xml").c_str()));
        EXPECT_EQ(Taken(util), "<a/>");
        ASSERT_TRUE(util.CopyURL(Text(base + "/made/a.xml").c_str(), Text(base + "/made/b.xml").c_str()));
        ASSERT_TRUE(util.MoveURL(Text(base + "/made/b.xml").c_str(), Text(base + "/made/c.xml").c_str()));
        ASSERT_TRUE(util.RenameURL(Text(base + "/made/c.xml").c_str(), Text(base + "/made/d.xml").c_str()));
        EXPECT_FALSE(std::filesystem::exists(Dav(std::string(folder) + "/made/b.xml")));
        EXPECT_EQ(ReadWhole(Dav(std::string(folder) + "/made/d.xml")), "<a/>");
        ASSERT_TRUE(util.DeleteURL(Text(base + "/made/").c_str()));
        EXPECT_FALSE(std::filesystem::exists(Dav(std::string(folder) + "/made")));
        EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.front();
        EXPECT_TRUE(prompts.dialogs.empty());
    }
}

TEST_F(URLUtilTest, LoginPromptAndRememberedLoginStayWithTheirServer)
{
    QO_REQUIRE_SERVER(servers->apacheReady && servers->recorderReady,
                      servers->apacheReason + servers->recorderReason);
    WriteWhole(Dav("/basic/p.xml"), "<p/>");
    {
        QoURLUtil util;
        prompts.answers = {{markerUser, markerPassword}};
        ASSERT_TRUE(util.ReadURL(Text(Http("/basic/p.xml")).c_str()));
        EXPECT_EQ(Taken(util), "<p/>");
        ASSERT_EQ(prompts.dialogs.size(), 1u);
        EXPECT_EQ(prompts.dialogs[0].site, "127.0.0.1");
        EXPECT_EQ(prompts.dialogs[0].object, "/basic/p.xml");
        EXPECT_EQ(prompts.dialogs[0].user, "");
        EXPECT_EQ(prompts.dialogs[0].proxy, 0);
        EXPECT_EQ(util.GetUserName().ToUTF8String(), markerUser);
        EXPECT_EQ(util.GetPassword().ToUTF8String(), markerPassword);
    }
    {
        // A later object for the same server starts with the login that worked.
        QoURLUtil util;
        ASSERT_TRUE(util.ReadURL(Text(Http("/basic/p.xml")).c_str()));
        EXPECT_EQ(prompts.dialogs.size(), 1u);
    }
    {
        // Same host, another port: neither the cache nor the object's earlier login goes there.
        QoURLUtil util;
        ASSERT_TRUE(util.ReadURL(Text(Http("/basic/p.xml")).c_str()));
        ASSERT_TRUE(util.ReadURL(
            Text("http://127.0.0.1:" + std::to_string(servers->recorder.port) + "/other.xml").c_str()));
        const std::string requests = servers->recorder.Requests();
        EXPECT_NE(requests.find("GET /other.xml -\n"), std::string::npos) << requests;
        EXPECT_EQ(requests.find("GET /other.xml Basic"), std::string::npos) << requests;
    }
}

TEST_F(URLUtilTest, WrongLoginShowsTheRetryMessageAndCancelEndsQuietly)
{
    QO_REQUIRE_SERVER(servers->apacheReady, servers->apacheReason);
    WriteWhole(Dav("/digest/w.xml"), "<w/>");
    QoURLUtil util(Text(markerUser).c_str(), u"wrong");
    EXPECT_FALSE(util.ReadURL(Text(Http("/digest/w.xml")).c_str()));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0],
              "Incorrect username or password. Please retype username and password and try again.");
    EXPECT_EQ(prompts.types[0], 16u);
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].user, markerUser);

    // With prompts off, the 401 is an ordinary failure.
    QoURLUtil quiet;
    quiet.SetAllowPrompt(false);
    EXPECT_FALSE(quiet.ReadURL(Text(Http("/digest/w.xml")).c_str()));
    EXPECT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_NE(prompts.boxes.back().find("(401)"), std::string::npos) << prompts.boxes.back();
    // With messages off, nothing is shown.
    const size_t boxes = prompts.boxes.size();
    quiet.SetShowMessages(false);
    EXPECT_FALSE(quiet.ReadURL(Text(Http("/open/none.xml")).c_str()));
    EXPECT_EQ(prompts.boxes.size(), boxes);
}

TEST_F(URLUtilTest, FailuresNameTheirCase)
{
    QO_REQUIRE_SERVER(servers->apacheReady, servers->apacheReason);
    QoURLUtil util;
    struct Case
    {
        std::function<bool()> run;
        std::string expected; // the start of the message
    };
    const std::string secret = "xyz://" + std::string(markerUser) + ":" + markerPassword + "@host/a.xml";
    const Case cases[] = {
        {[&] { return util.ReadURL(Text(Http("/open/none.xml")).c_str()); },
         "HTTP error: could not GET file '/open/none.xml' on server '127.0.0.1' (404)."},
        {[&] { return util.CreateFolder(Text(Http("/open")).c_str()); },
         "HTTP error: could not create directory '/open/' on server '127.0.0.1' (405)."},
        {[&] { return util.CreateFolder(u""); },
         "'' does not seem to specifiy a supported transfer protocol."},
        {[&] { return util.ReadURL(Text(secret).c_str()); },
         "'xyz://alice:****@host/a.xml' does not seem to specifiy a supported transfer protocol."},
        {[&] { return util.ReadURL(u"http://127.0.0.1:1/x.xml"); },
         "HTTP operation 'GET' could not be performed on URL '/x.xml' due to an error:\n\r"},
    };
    for (const Case& c : cases)
    {
        prompts.boxes.clear();
        EXPECT_FALSE(c.run());
        ASSERT_EQ(prompts.boxes.size(), 1u) << c.expected;
        EXPECT_EQ(prompts.boxes[0].substr(0, c.expected.size()), c.expected);
    }
}

TEST_F(URLUtilTest, FtpOperationsAndLogin)
{
    QO_REQUIRE_SERVER(servers->ftpReady, servers->ftpReason);
    QoURLUtil util(Text(markerUser).c_str(), Text(markerPassword).c_str());
    ASSERT_TRUE(util.CreateFolder(Text(Ftp("/box")).c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(servers->ftp.Root() + "/box"));
    ASSERT_TRUE(Write(util, Ftp("/box/f.owl"), "<f/>"));
    EXPECT_EQ(ReadWhole(servers->ftp.Root() + "/box/f.owl"), "<f/>");
    ASSERT_TRUE(util.ReadURL(Text(Ftp("/box/f.owl")).c_str()));
    EXPECT_EQ(Taken(util), "<f/>");
    ASSERT_TRUE(util.CopyURL(Text(Ftp("/box/f.owl")).c_str(), Text(Ftp("/box/g.owl")).c_str()));
    ASSERT_TRUE(util.MoveURL(Text(Ftp("/box/g.owl")).c_str(), Text(Ftp("/box/h.owl")).c_str()));
    ASSERT_TRUE(util.RenameURL(Text(Ftp("/box/h.owl")).c_str(), Text(Ftp("/box/i.owl")).c_str()));
    EXPECT_EQ(ReadWhole(servers->ftp.Root() + "/box/i.owl"), "<f/>");
    EXPECT_FALSE(std::filesystem::exists(servers->ftp.Root() + "/box/g.owl"));
    EXPECT_FALSE(std::filesystem::exists(servers->ftp.Root() + "/box/h.owl"));
    ASSERT_TRUE(util.DeleteURL(Text(Ftp("/box/i.owl")).c_str()));
    ASSERT_TRUE(util.DeleteURL(Text(Ftp("/box/f.owl")).c_str()));
    ASSERT_TRUE(util.DeleteURL(Text(Ftp("/box")).c_str())); // a file delete first, then the folder
    EXPECT_FALSE(std::filesystem::exists(servers->ftp.Root() + "/box"));
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.front();

    // A refused login asks until the user gets it right or cancels.
    QoURLUtil asking(Text(markerUser).c_str(), u"wrong");
    prompts.answers = {{markerUser, "still wrong"}, {markerUser, markerPassword}};
    ASSERT_TRUE(asking.CreateFolder(Text(Ftp("/asked")).c_str()));
    EXPECT_EQ(prompts.dialogs.size(), 2u);
    QoURLUtil cancelled(Text(markerUser).c_str(), u"wrong");
    EXPECT_FALSE(cancelled.CreateFolder(Text(Ftp("/cancelled")).c_str()));
    QoURLUtil quiet(Text(markerUser).c_str(), u"wrong");
    quiet.SetAllowPrompt(false);
    const size_t boxes = prompts.boxes.size();
    EXPECT_FALSE(quiet.CreateFolder(Text(Ftp("/quiet")).c_str()));
    EXPECT_EQ(prompts.boxes.size(), boxes);
}

TEST_F(URLUtilTest, FtpRefusesToCarryFilesElsewhere)
{
    QO_REQUIRE_SERVER(servers->ftpReady && servers->apacheReady, servers->ftpReason + servers->apacheReason);
    WriteWhole(servers->ftp.Root() + "/stay.owl", "<stay/>");
    QoURLUtil util(Text(markerUser).c_str(), Text(markerPassword).c_str());
    // Copy and move write only to FTP locations.
    EXPECT_FALSE(util.CopyURL(Text(Ftp("/stay.owl")).c_str(), Text(Http("/open/copied.owl")).c_str()));
    EXPECT_FALSE(util.MoveURL(Text(Ftp("/stay.owl")).c_str(), u"file:///tmp/moved.owl"));
    EXPECT_FALSE(std::filesystem::exists(Dav("/open/copied.owl")));
    EXPECT_FALSE(std::filesystem::exists(servers->ftp.Root() + "/open/copied.owl"));
    // A rename to another server does not rename on this one.
    EXPECT_FALSE(util.RenameURL(Text(Ftp("/stay.owl")).c_str(), u"ftp://elsewhere.example/renamed.owl"));
    EXPECT_EQ(ReadWhole(servers->ftp.Root() + "/stay.owl"), "<stay/>");
    EXPECT_FALSE(std::filesystem::exists(servers->ftp.Root() + "/renamed.owl"));
    EXPECT_EQ(prompts.boxes.size(), 3u);
}

TEST_F(URLUtilTest, LocalLocationsAreDecoded)
{
    TempFolder folder;
    const std::string base = "file://" + folder.Path().string();
    QoURLUtil util;
    ASSERT_TRUE(util.CreateFolder(Text(base + "/new%20folder").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "new folder"));
    ASSERT_TRUE(Write(util, base + "/new%20folder/a%20b.xml", "<ab/>"));
    EXPECT_EQ(ReadWhole(folder / "new folder/a b.xml"), "<ab/>");
    ASSERT_TRUE(util.ReadURL(Text(base + "/new%20folder/a%20b.xml").c_str()));
    EXPECT_EQ(Taken(util), "<ab/>");
    ASSERT_TRUE(util.DeleteURL(Text(base + "/new%20folder/a%20b.xml").c_str()));
    ASSERT_TRUE(util.DeleteURL(Text(base + "/new%20folder").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "new folder"));
    EXPECT_FALSE(Write(util, base + "/missing/x.xml", "<x/>"));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].rfind("'" + base + "/missing/x.xml' could not be saved", 0), 0u)
        << prompts.boxes[0];
}

// A file location written again gets the new bytes whole or keeps the old ones: a write cut short by
// a full disk (here the file-size limit of a child process) fails with its message and leaves the
// file as it was. A link keeps pointing at the file it named, and the file keeps its permissions.
TEST_F(URLUtilTest, LocalWritesReplaceTheFileWholeOrNotAtAll)
{
    TempFolder folder;
    const std::string base = "file://" + folder.Path().string();
    const std::string old = "<old>" + std::string(3000, 'o') + "</old>";
    TempFolder::Write(folder / "doc.owl", old);
    ASSERT_EQ(::chmod((folder / "doc.owl").c_str(), 0640), 0);
    std::filesystem::create_symlink(folder / "doc.owl", folder / "link.owl");
    std::string big;
    while (big.size() < 1024 * 1024)
        big += "<s>" + std::to_string(big.size()) + "</s>";

    for (const char* name : {"doc.owl", "new.owl"})
    {
        SCOPED_TRACE(name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ScriptedPrompts seen;
            SetURLPrompts(&seen);
            QoURLUtil util;
            const bool written = Write(util, base + "/" + name, big);
            const bool told = seen.boxes.size() == 1 &&
                              seen.boxes[0].find("could not be saved due to an error") != std::string::npos;
            ::_exit(!written && told ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(ReadWhole(folder / "doc.owl"), old);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"doc.owl", "link.owl"}));

    QoURLUtil util;
    ASSERT_TRUE(Write(util, base + "/link.owl", big));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.owl"));
    EXPECT_EQ(ReadWhole(folder / "doc.owl"), big);
    struct stat info
    {
    };
    ASSERT_EQ(::stat((folder / "doc.owl").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_TRUE(Write(util, base + "/doc.owl", "<short/>"));
    EXPECT_EQ(ReadWhole(folder / "doc.owl"), "<short/>");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"doc.owl", "link.owl"}));
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(URLUtilTest, ProxyLoginIsAskedForItselfAndSentToTheProxy)
{
    QO_REQUIRE_SERVER(servers->recorderReady, servers->recorderReason);
    const std::string proxy = "http://127.0.0.1:" + std::to_string(servers->recorder.port);
    ::setenv("http_proxy", proxy.c_str(), 1);
    QoURLUtil util(Text(markerUser).c_str(), Text(markerPassword).c_str());
    prompts.answers = {{"proxyuser", "proxypass"}};
    const bool ok = util.ReadURL(u"http://origin.example/proxied/a.xml");
    ::unsetenv("http_proxy");
    ASSERT_TRUE(ok);
    EXPECT_EQ(Taken(util), "recorded");
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].proxy, 1);
    EXPECT_EQ(prompts.dialogs[0].site, "origin.example");
    // The proxy's dialog does not show the server's login.
    EXPECT_EQ(prompts.dialogs[0].user, "");
    EXPECT_EQ(prompts.dialogs[0].password, "");
    EXPECT_NE(servers->recorder.Requests().find("proxy Basic cHJveHl1c2VyOnByb3h5cGFzcw=="),
              std::string::npos)
        << servers->recorder.Requests();
}
