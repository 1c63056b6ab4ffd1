// The server tree's listings: entry names, order, WebDAV multistatus replies with their version
// marks (from a DeltaV responder that also answers with canned and broken replies), FTP listings
// with UTF-8 names from pyftpdlib, local folders; the histories' texts and the acceptable
// locations of the URL dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/QoURLRemoteFolder.h"
#include "io/url/QoURLPrompts.h"
#include "io/url/QoURLUtil.h"
#include "tests/support/DeltaVServer.h"
#include "tests/support/EntityBomb.h"
#include "tests/support/RemoteServers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/URLTestPrompts.h"

namespace qo_url_remote_folder_test
{
using namespace qo_remote_test;

QoString Loc(const std::string& utf8)
{
    return QoString::FromUTF8(utf8);
}

// "name url F|D flags" per entry, one a line; flags: i checked in, o out, u undo, x other user.
std::string Show(const std::vector<QoURLDlgFolderEntry>& entries)
{
    std::string out;
    for (const QoURLDlgFolderEntry& e : entries)
    {
        out += e.name.ToUTF8String() + " " + e.url.ToUTF8String() + (e.isFolder ? " D" : " F");
        std::string flags;
        if (e.checkedIn)
            flags += 'i';
        if (e.checkedOut)
            flags += 'o';
        if (e.canUndoCheckOut)
            flags += 'u';
        if (e.checkedOutByOther)
            flags += 'x';
        // The blank is written together with the flags, so an entry without any reads "F v0"; the
        // number after v is the entry's versioning value as it stands.
        out += (flags.empty() ? "" : " " + flags) + " v" + std::to_string(e.versioning) + "\n";
    }
    return out;
}

TEST(QoURLDlgFolderEntryTest, NamesComeFromTheLastSegment)
{
    struct Case
    {
        const char16_t* url;
        const char16_t* name;
        const char16_t* storedUrl;
    };
    // A closing slash does not count, so "/a/b/" gives b, and with nothing after the host the host
    // is the name. Escapes are decoded as UTF-8 for http (%C3%A9 is é) but left alone for FTP,
    // which is recognised despite the leading blank and the capitals. Backslashes of a file URL
    // turn into slashes in the stored URL as well.
    const Case cases[] = {
        {u"http://h/a/b/", u"b", u"http://h/a/b/"},
        {u"http://h/a/my%20doc.owl", u"my doc.owl", u"http://h/a/my%20doc.owl"},
        {u"http://h/a/%C3%A9t%C3%A9.owl", u"\u00e9t\u00e9.owl", u"http://h/a/%C3%A9t%C3%A9.owl"},
        {u" FTP://h/a/my%20doc.owl", u"my%20doc.owl", u" FTP://h/a/my%20doc.owl"}, // FTP names as they are
        {u"file:///tmp\\x\\y.owl", u"y.owl", u"file:///tmp/x/y.owl"},
        {u"plain", u"plain", u"plain"},
        {u"http://h/", u"h", u"http://h/"},
    };
    for (const Case& c : cases)
    {
        const QoURLDlgFolderEntry entry(c.url, true);
        EXPECT_EQ(entry.name.View(), std::u16string_view(c.name)) << QoString(c.url).ToUTF8String();
        EXPECT_EQ(entry.url.View(), std::u16string_view(c.storedUrl));
        EXPECT_FALSE(entry.childrenListed);
        EXPECT_EQ(entry.versioning, 0);
    }
}

TEST(QoURLDlgFolderEntryTest, FoldersComeFirstThenNamesWithoutCase)
{
    // By code units "Beta" would come before "alpha", since B is 0x42 and a is 0x61. The folders
    // go in at the second and fourth place and must come out in front.
    std::vector<QoURLDlgFolderEntry> entries = {{u"http://h/Beta.xml", false},
                                                {u"http://h/zeta/", true},
                                                {u"http://h/alpha.xml", false},
                                                {u"http://h/Docs/", true}};
    SortFolderEntries(entries);
    std::string order;
    for (const QoURLDlgFolderEntry& e : entries)
        order += e.name.ToUTF8String() + ",";
    EXPECT_EQ(order, "Docs,zeta,alpha.xml,Beta.xml,");
}

TEST(QoURLHistoryTest, HistoriesKeepNoLoginAndAtMostThirty)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    // A login can stand only before the first slash of the path: in the first case "alice:secret@"
    // goes while the '@' in the query "q@x" stays. Text without a login comes back unchanged, with
    // or without a scheme.
    const Case cases[] = {
        {u"http://alice:secret@h:8080/a?q@x", u"http://h:8080/a?q@x"},
        {u"ftp://alice@h/", u"ftp://h/"},
        {u"https://h/a@b/c", u"https://h/a@b/c"}, // an '@' of the path is no login
        {u"file:///tmp/a.owl", u"file:///tmp/a.owl"},
        {u"no scheme", u"no scheme"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoURLWithoutUserInfo(c.in).View(), std::u16string_view(c.out));

    qovector<QoString> history;
    // 35 addresses, numbered 0 to 34, go into a list of at most 30. The newest stands in front, so
    // the five oldest, 0 to 4, fall off the end and 5 is the last one left.
    for (int i = 0; i < 35; ++i)
        QoAddToURLHistory(history, Loc("http://h/" + std::to_string(i)));
    ASSERT_EQ(history.size(), 30u);
    EXPECT_EQ(history.front().ToUTF8String(), "http://h/34");
    EXPECT_EQ(history.back().ToUTF8String(), "http://h/5");
    // Entered again with a login: it moves to the front once, without the login.
    QoAddToURLHistory(history, u"http://bob:pw@h/10");
    EXPECT_EQ(history.size(), 30u);
    EXPECT_EQ(history.front().ToUTF8String(), "http://h/10");
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const QoString& s) { return s.View() == u"http://h/10"; }),
              1);
}

TEST(QoURLLocationTest, AcceptableLocationsAndTheirNormalForm)
{
    struct Case
    {
        const char16_t* text;
        bool acceptable;
        const char16_t* normal;
    };
    // The two results are independent: a blank or a brace makes the text unacceptable as typed,
    // while the normal form has it escaped (blank to %20, '{' to %7b with small hex digits). An
    // accented letter is accepted and stays unescaped. What escaping does not help, such as
    // "mailto:x@h", comes back as it was.
    const Case cases[] = {
        {u"http://h/a.owl", true, u"http://h/a.owl"},
        {u"https://h:8443/x/", true, u"https://h:8443/x/"},
        {u"ftp://h/a.owl", true, u"ftp://h/a.owl"},
        {u"file:///tmp/a.owl", true, u"file:///tmp/a.owl"},
        {u"a.owl", true, u"a.owl"},
        {u"http://h/my doc.owl", false, u"http://h/my%20doc.owl"},
        {u"http://h/\u00e9.owl", true, u"http://h/\u00e9.owl"},
        {u"http://h/a{b}.owl", false, u"http://h/a%7bb%7d.owl"},
        {u"/tmp/a.owl", true, u"/tmp/a.owl"}, // a local path: this system's file locations
        {u"//h", false, u"//h"},              // a network path without a scheme
        {u"mailto:x@h", false, u"mailto:x@h"},
    };
    for (const Case& c : cases)
    {
        const std::string name = QoString(c.text).ToUTF8String();
        EXPECT_EQ(QoIsAcceptableURLLocation(c.text), c.acceptable) << name;
        EXPECT_EQ(QoNormalizeURLLocation(c.text).View(), std::u16string_view(c.normal)) << name;
    }
}

TEST(QoURLRemoteFolderReplyTest, HttpsFoldersKeepTheirSchemeAndPort)
{
    // The empty prop names no resource type and no version properties, so an entry made from it
    // must read as a file with v0.
    auto response = [](const std::string& href)
    { return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop/></D:propstat></D:response>"; };
    const std::string reply = "<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'>" +
                              response("http://h:8443/d") + response("/d/a%20b.owl") +
                              response("http://h:8443/d/b.owl") + response("https://h/d/c.owl") +
                              response("https://H:8443/d/e.owl") + "</D:multistatus>";
    std::vector<QoURLDlgFolderEntry> entries;
    QoReadRemoteFolderReply(QoURLDlgFolderEntry(u"https://h:8443/d/", true), reply, entries);
    EXPECT_EQ(Show(entries), "a b.owl https://h:8443/d/a%20b.owl F v0\n"
                             "b.owl https://h:8443/d/b.owl F v0\n"
                             "e.owl https://H:8443/d/e.owl F v0\n");
}

class QoURLRemoteFolderTest : public URLPromptsTest<>
{
protected:
    // Runs once for the suite, so the tests share both servers and the replies set on them; the
    // WebDAV tests therefore keep to paths of their own (/v/, /c/, /h/).
    static void SetUpTestSuite()
    {
        ClearProxyEnvironment();
        // Each text gives a path, its check-out state and whether that can be undone. They come
        // back in the listing as "iu v1" for in.owl, "o v1" for out.owl and "v0" for plain.owl.
        davReady =
            dav.Start({"/v/in.owl in undo", "/v/out.owl out noundo", "/v/plain.owl none noundo"}, davReason);
        ftpReady = ftp.Start(ftpReason);
    }
    static std::string Dav(const std::string& path) { return Loopback("http", dav.port, path); }
    static std::string Ftp(const std::string& path) { return Loopback("ftp", ftp.port, path); }
    // Passes the fixture's user and password, which a test sets beforehand when the server wants a
    // login. With interactive false a failed listing shows no message.
    std::vector<QoURLDlgFolderEntry> List(const std::string& url, bool interactive = true)
    {
        std::vector<QoURLDlgFolderEntry> entries;
        ListRemoteFolder(QoURLDlgFolderEntry(Loc(url), true), entries, true, user, password, interactive,
                         false);
        return entries;
    }

    static inline DeltaVServer dav;
    static inline FtpServer ftp;
    static inline bool davReady = false, ftpReady = false;
    static inline std::string davReason, ftpReason;
    // Not static: a new fixture object is made for each test, so a login set in one does not reach
    // the next.
    QoString user, password;
};

TEST_F(QoURLRemoteFolderTest, WebDavFoldersListTheirEntriesWithVersionMarks)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    const std::string base = Dav("");
    EXPECT_EQ(Show(List(Dav("/v/"))), "in.owl " + base + "/v/in.owl F iu v1\n" + //
                                          "out.owl " + base + "/v/out.owl F o v1\n" + "plain.owl " + base +
                                          "/v/plain.owl F v0\n");
    EXPECT_TRUE(prompts.boxes.empty());
    // A file is no folder: nothing is asked.
    const size_t before = dav.Requests().size();
    // The list holds an entry before the call and must come back empty, so the call clears what it
    // was given even when it has nothing to list.
    std::vector<QoURLDlgFolderEntry> entries{{u"x", false}};
    ListRemoteFolder(QoURLDlgFolderEntry(Loc(Dav("/v/in.owl")), false), entries, true, user, password, true,
                     false);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(dav.Requests().size(), before);
}

TEST_F(QoURLRemoteFolderTest, RepliesNameOnlyThisServersEntriesAndNeverTheFolderItself)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    const std::string port = std::to_string(dav.port);
    auto response = [](const std::string& href, bool folder)
    {
        return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype>" +
               (folder ? "<D:collection/>" : "") + "</D:resourcetype></D:prop></D:propstat></D:response>";
    };
    // Four hrefs lead elsewhere: another host, another port, https instead of http, and ftp. They
    // are dropped, as are the empty href and the folder itself in both its forms, absolute without
    // a closing slash and as a path with one. An http href below an https folder is taken over,
    // but an https href below an http folder is not.
    dav.SetPropfindReply("/c/", "<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'>" +
                                    response(Dav("/c"), true) + response("/c/", true) +
                                    response("/c/a%20b.owl", false) +
                                    response("http://127.0.0.1:" + port + "/c/full.owl", false) +
                                    response("http://127.0.0.2:" + port + "/c/otherhost.owl", false) +
                                    response("http://127.0.0.1:1/c/otherport.owl", false) +
                                    response("https://127.0.0.1:" + port + "/c/otherscheme.owl", false) +
                                    response("ftp://127.0.0.1/c/ftp.owl", false) +
                                    "<D:response><D:href></D:href></D:response>" +
                                    response("/c/inner/", true) + "</D:multistatus>");
    // inner stands last in the reply and first here, since the listing is sorted. Its name has no
    // closing slash, but its URL keeps it.
    EXPECT_EQ(Show(List(Dav("/c/"))), "inner " + Dav("/c/inner/") + " D v0\n" + "a b.owl " +
                                          Dav("/c/a%20b.owl") + " F v0\n" + "full.owl " + Dav("/c/full.owl") +
                                          " F v0\n");
}

TEST_F(QoURLRemoteFolderTest, BadAnswersListNothing)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    const std::string bomb = QoString(QoEntityBombDeclarations(u"e", u"ha").c_str()).ToUTF8String();
    struct Case
    {
        const char* name;
        std::string body;
    };
    // Each body fails in its own way: the html is well formed but no multistatus, the cut one
    // holds a complete href but ends before its elements are closed, the bomb needs nested
    // entities expanded for its href, and the text is no XML at all. An href read before the error
    // must not be listed either.
    const Case cases[] = {
        {"html", "<html><body><a href='/h/x.owl'>x.owl</a></body></html>"},
        {"cut", "<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'><D:response><D:href>/h/x.owl</D:href>"},
        {"bomb", "<?xml version='1.0'?><!DOCTYPE D:multistatus [" + bomb +
                     "]><D:multistatus xmlns:D='DAV:'><D:response><D:href>/h/&e9;.owl</D:href></D:response>"
                     "</D:multistatus>"},
        {"text", "just text"},
    };
    for (const Case& c : cases)
    {
        dav.SetPropfindReply("/h/", c.body);
        EXPECT_EQ(Show(List(Dav("/h/"))), "") << c.name;
    }
    // A missing folder: one message, nothing listed.
    prompts.boxes.clear();
    EXPECT_EQ(Show(List(Dav("/none/"))), "");
    EXPECT_EQ(prompts.boxes.size(), 1u);
    // Without messages, none is shown.
    prompts.boxes.clear();
    EXPECT_EQ(Show(List(Dav("/none/"), false)), "");
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(QoURLRemoteFolderTest, FtpNamesAreUtf8AndKeepTheServersPort)
{
    QO_REQUIRE_SERVER(ftpReady, ftpReason);
    const std::string accented = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"; // "été €"
    std::filesystem::create_directories(ftp.Root() + "/tree/" + accented);
    WriteWhole(ftp.Root() + "/tree/b.owl", "x");
    WriteWhole(ftp.Root() + "/tree/A.owl", "x");
    user = Loc(markerUser);
    password = Loc(markerPassword);
    // The folder is asked for without a closing slash, and one is put between it and each name.
    // Names go into an FTP URL as they are, with blank and accents unescaped, because names are
    // not decoded from FTP URLs either; the local listing below writes %20 instead.
    EXPECT_EQ(Show(List(Ftp("/tree"))), accented + " " + Ftp("/tree/") + accented + " D v0\n" + "A.owl " +
                                            Ftp("/tree/A.owl") + " F v0\n" + "b.owl " + Ftp("/tree/b.owl") +
                                            " F v0\n");
    EXPECT_EQ(user.ToUTF8String(), markerUser);
    // A refused login lists nothing (the prompt is cancelled).
    password = u"wrong";
    EXPECT_EQ(Show(List(Ftp("/tree"))), "");
}

TEST_F(QoURLRemoteFolderTest, LocalFoldersListByName)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "sub dir");
    WriteWhole(folder / "a b.owl", "x");
    const std::string url = "file://" + folder.Path().string();
    // The folder comes first although "sub dir" sorts after "a b.owl" by name.
    EXPECT_EQ(Show(List(url)),
              "sub dir " + url + "/sub%20dir D v0\n" + "a b.owl " + url + "/a%20b.owl F v0\n");
}
} // namespace qo_url_remote_folder_test
