// Folder listings against apache2 (WebDAV), pyftpdlib and file: locations, a DeltaV responder for
// the replies real servers do not give (entries on other servers, a folder's own answer without its
// final "/", the callback's properties), text listings, and the dates of HTTP replies.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "io/url/QoURLPrompts.h"
#include "io/url/QoURLUtil.h"
#include "tests/support/DeltaVServer.h"
#include "tests/support/RemoteServers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/URLTestPrompts.h"

namespace url_listing_test
{
using namespace qo_remote_test;
using Listed = std::set<std::pair<std::string, int>>;

using ListingPrompts = RecordingURLPrompts;

QoString Loc(const std::string& utf8)
{
    return QoString::FromUTF8(utf8);
}

Listed AsSet(const std::vector<QoURLFolderEntry>& entries)
{
    Listed set;
    for (const QoURLFolderEntry& entry : entries)
        set.insert({entry.text.ToUTF8String(), entry.value});
    return set;
}

// Parents come before their contents, and a folder's contents directly after it.
void ExpectDepthFirst(const std::vector<QoURLFolderEntry>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const std::string path = entries[i].text.ToUTF8String();
        const std::string parent = path.substr(0, path.rfind('/'));
        size_t j = i;
        while (j > 0 && entries[j - 1].text.ToUTF8String() != parent)
        {
            // Between a folder and its member lie only the member's siblings and their contents.
            EXPECT_EQ(entries[j - 1].text.ToUTF8String().rfind(parent + "/", 0), 0u) << path;
            --j;
        }
    }
}

struct CallbackCall
{
    std::string location;
    bool folder;
    QoDateTime modified;
    uint64_t size;
};

// Installs the listing callback, which no dialog of the program does.
class CallbackUtil : public QoURLUtil
{
public:
    CallbackUtil() : CallbackUtil(nullptr, nullptr) {}
    CallbackUtil(const char16_t* user, const char16_t* password) : QoURLUtil(user, password)
    {
        listingCallback = [this](const QoString& location, bool folder, const QoDateTime& modified,
                                 uint64_t size) {
            calls.push_back({location.ToUTF8String(), folder, modified, size});
        };
    }
    const CallbackCall* Find(const std::string& location) const
    {
        for (const CallbackCall& call : calls)
            if (call.location == location)
                return &call;
        return nullptr;
    }
    std::vector<CallbackCall> calls;
};

// Answers every listing with a text listing of the test's own.
class TextListingUtil : public QoURLUtil
{
public:
    explicit TextListingUtil(std::string listing) : text(std::move(listing)) {}
    bool ListFolder(const char16_t*) override
    {
        StoreTextListing(text);
        return true;
    }
    std::string text;
};

QoDateTime UtcOf(std::time_t seconds)
{
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return QoDateTime(QoDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                      QoTime(parts.tm_hour, parts.tm_min, parts.tm_sec));
}

QoDateTime LocalOf(std::time_t seconds)
{
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return QoDateTime(QoDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                      QoTime(parts.tm_hour, parts.tm_min, parts.tm_sec));
}

std::string Text(const QoDateTime& value)
{
    QoString text;
    value.ToString(text);
    return text.ToUTF8String();
}

std::time_t ModifiedSeconds(const std::string& path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    return info.st_mtime;
}

const std::string nonAscii = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.owl"; // "été €.owl"

// A test whose server could not start is skipped, but fails where every server must be there (CI).
#define QO_NEED_PEER(ready, reason)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (!(ready) && std::getenv("CI") != nullptr)                                                        \
            FAIL() << "server not available under CI: " << (reason);                                         \
        QO_REQUIRE_SERVER(ready, reason);                                                                    \
    } while (false)

class URLListingTest : public URLPromptsTest<ListingPrompts>
{
protected:
    static void SetUpTestSuite()
    {
        ClearProxyEnvironment();
        apacheReady = apache.Start(1, apacheReason);
        ftpReady = ftp.Start(ftpReason);
        davReady = dav.Start({}, davReason) && elsewhere.Start({}, davReason);
    }
    static std::string Http(const std::string& path) { return Loopback("http", apache.httpPort, path); }
    static std::string Ftp(const std::string& path) { return Loopback("ftp", ftp.port, path); }
    static std::string Dav(const std::string& path) { return Loopback("http", dav.port, path); }

    static inline ApacheServer apache;
    static inline FtpServer ftp;
    static inline DeltaVServer dav, elsewhere;
    static inline bool apacheReady = false, ftpReady = false, davReady = false;
    static inline std::string apacheReason, ftpReason, davReason;
};

TEST_F(URLListingTest, WebDavFoldersAreListedMadeWalkedAndDeleted)
{
    QO_REQUIRE_SERVER(apacheReady, apacheReason);
    QoURLUtil util;
    const std::string base = Http("/open/lst");
    for (const char* folder : {"", "/a", "/a/b", "/empty"})
        ASSERT_TRUE(util.CreateFolder(Loc(base + folder).c_str())) << folder;
    for (const char* file : {"/f.txt", "/a/g.owl", "/a/b/h.owl"})
        ASSERT_TRUE(util.WriteURL(Loc(base + file).c_str(), reinterpret_cast<const uint8_t*>("12345"), 5,
                                  u"PUT", u"text/plain"))
            << file;

    // The folder's own answer is left out with or without the final "/"; hrefs become full
    // locations with the port; folders lose their final "/".
    const Listed expected = {{base + "/a", 1}, {base + "/empty", 1}, {base + "/f.txt", 0}};
    EXPECT_EQ(AsSet(util.ListEntries(Loc(base).c_str(), 1)), expected);
    EXPECT_EQ(AsSet(util.ListEntries(Loc(base + "/").c_str(), 1)), expected);
    EXPECT_EQ(util.TakeData(false), nullptr);
    EXPECT_TRUE(util.ListEntries(Loc(base + "/empty").c_str(), 1).empty());
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_TRUE(util.ListEntries(Loc(base + "/missing").c_str(), 1).empty());
    EXPECT_EQ(prompts.boxes.size(), 1u);

    const std::vector<QoURLFolderEntry> all = util.ListEntriesRecursive(Loc(base).c_str(), 1);
    EXPECT_EQ(AsSet(all), (Listed{{base + "/a", 1},
                                  {base + "/a/b", 1},
                                  {base + "/a/b/h.owl", 0},
                                  {base + "/a/g.owl", 0},
                                  {base + "/empty", 1},
                                  {base + "/f.txt", 0}}));
    ExpectDepthFirst(all);

    ASSERT_TRUE(util.DeleteRecursive(Loc(base).c_str(), 1));
    EXPECT_FALSE(std::filesystem::exists(apache.DocumentRoot() + "/open/lst"));
}

TEST_F(URLListingTest, WebDavListingWithLoginRemembersIt)
{
    QO_REQUIRE_SERVER(apacheReady, apacheReason);
    std::filesystem::create_directories(apache.DocumentRoot() + "/basic/kept/sub");
    WriteWhole(apache.DocumentRoot() + "/basic/kept/" + nonAscii, "x");
    {
        QoURLUtil util(Loc(markerUser).c_str(), Loc(markerPassword).c_str());
        EXPECT_EQ(
            AsSet(util.ListEntries(Loc(Http("/basic/kept")).c_str(), 1)),
            (Listed{{Http("/basic/kept/sub"), 1}, {Http("/basic/kept/%c3%a9t%c3%a9%20%e2%82%ac.owl"), 0}}));
    }
    // The next object for the same server lists with the login that worked.
    QoURLUtil later;
    EXPECT_EQ(later.ListEntries(Loc(Http("/basic/kept")).c_str(), 1).size(), 2u);
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(URLListingTest, FtpFoldersAreListedMadeWalkedAndDeleted)
{
    QO_REQUIRE_SERVER(ftpReady, ftpReason);
    QoURLUtil util(Loc(markerUser).c_str(), Loc(markerPassword).c_str());
    const std::string base = Ftp("/lst");
    for (const char* folder : {"", "/a", "/a/b", "/empty"})
        ASSERT_TRUE(util.CreateFolder(Loc(base + folder).c_str())) << folder;
    for (const char* file : {"/f.txt", "/a/g.owl", "/a/b/h.owl"})
        ASSERT_TRUE(util.WriteURL(Loc(base + file).c_str(), reinterpret_cast<const uint8_t*>("12345"), 5,
                                  nullptr, nullptr))
            << file;
    WriteWhole(ftp.Root() + "/lst/" + nonAscii, "xyz");

    EXPECT_EQ(
        AsSet(util.ListEntries(Loc(base).c_str(), 1)),
        (Listed{{base + "/a", 1}, {base + "/empty", 1}, {base + "/f.txt", 0}, {base + "/" + nonAscii, 0}}));
    // A location with its final "/" keeps it: the names follow a second one.
    EXPECT_EQ(AsSet(util.ListEntries(Loc(base + "/a/").c_str(), 1)),
              (Listed{{base + "/a//b", 1}, {base + "/a//g.owl", 0}}));
    // "/" is the login folder.
    EXPECT_EQ(AsSet(util.ListEntries(Loc(Ftp("/")).c_str(), 1)), (Listed{{Ftp("//lst"), 1}}));
    // An empty FTP folder is a failed listing, without a message.
    EXPECT_FALSE(util.ListFolder(Loc(base + "/empty").c_str()));
    EXPECT_TRUE(util.ListEntries(Loc(base + "/empty").c_str(), 1).empty());
    EXPECT_TRUE(prompts.boxes.empty());

    const std::vector<QoURLFolderEntry> all = util.ListEntriesRecursive(Loc(base).c_str(), 1);
    EXPECT_EQ(all.size(), 7u);
    ExpectDepthFirst(all);
    EXPECT_EQ(AsSet(all).count({base + "/a/b/h.owl", 0}), 1u);

    ASSERT_TRUE(util.DeleteRecursive(Loc(base).c_str(), 1));
    EXPECT_FALSE(std::filesystem::exists(ftp.Root() + "/lst"));
    EXPECT_TRUE(prompts.boxes.empty());
}

// A recursive delete removes links, never what they point at: a link to a folder elsewhere on the
// server (which the server lists as that folder) goes as a link, the folder keeps its files.
TEST_F(URLListingTest, FtpRecursiveDeleteRemovesLinksNotWhatTheyName)
{
    QO_NEED_PEER(ftpReady, ftpReason);
    const std::string root = ftp.Root();
    std::filesystem::create_directories(root + "/outside/sub");
    WriteWhole(root + "/outside/keep.txt", "keep");
    WriteWhole(root + "/outside/sub/deep.txt", "deep");
    std::filesystem::create_directories(root + "/tree/real/inner");
    WriteWhole(root + "/tree/f.txt", "f");
    WriteWhole(root + "/tree/real/inner/g.txt", "g");
    std::filesystem::create_directory_symlink("../outside", root + "/tree/folderlink");
    std::filesystem::create_directory_symlink("../../outside/sub", root + "/tree/real/sublink");
    std::filesystem::create_symlink("../outside/keep.txt", root + "/tree/filelink");
    std::filesystem::create_directory_symlink("outside", root + "/toplink");
    std::filesystem::create_directory_symlink("outside", root + "/toplink2");
    QoURLUtil util(Loc(markerUser).c_str(), Loc(markerPassword).c_str());
    // The listing shows the link as a folder: a walk that trusted it would empty outside.
    EXPECT_EQ(AsSet(util.ListEntries(Loc(Ftp("/tree")).c_str(), 1)).count({Ftp("/tree/folderlink"), 1}), 1u);

    for (const char* location : {"/tree", "/toplink", "/toplink2/"})
    {
        SCOPED_TRACE(location);
        EXPECT_TRUE(util.DeleteRecursive(Loc(Ftp(location)).c_str(), 1));
        EXPECT_EQ(ReadWhole(root + "/outside/keep.txt"), "keep");
        EXPECT_EQ(ReadWhole(root + "/outside/sub/deep.txt"), "deep");
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root + "/tree")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root + "/toplink")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root + "/toplink2")));
    EXPECT_TRUE(prompts.boxes.empty());
    std::filesystem::remove_all(root + "/outside");
}

// Versioning is WebDAV's: on an FTP location the commands only list the folder.
TEST_F(URLListingTest, VersionCommandsOnFtpOnlyList)
{
    QO_REQUIRE_SERVER(ftpReady, ftpReason);
    std::filesystem::create_directories(ftp.Root() + "/ver/empty");
    WriteWhole(ftp.Root() + "/ver/doc.owl", "x");
    QoURLUtil util(Loc(markerUser).c_str(), Loc(markerPassword).c_str());
    EXPECT_EQ(util.GetVersionState(Loc(Ftp("/ver")).c_str(), 1), 0);
    EXPECT_TRUE(util.SetComment(Loc(Ftp("/ver")).c_str(), u"comment"));
    EXPECT_FALSE(util.SetComment(Loc(Ftp("/ver/empty")).c_str(), u"comment"));
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(ReadWhole(ftp.Root() + "/ver/doc.owl"), "x");
}

TEST_F(URLListingTest, LocalFoldersAreListedAndWalked)
{
    TempFolder temp;
    std::filesystem::create_directories(temp / "my dir/sub/deeper");
    std::filesystem::create_directories(temp / "empty");
    WriteWhole(temp / "my dir/a.owl", "a");
    WriteWhole(temp / ("my dir/sub/" + nonAscii), "b");
    const std::string root = "file://" + temp.Path().string();
    QoURLUtil util;

    // The path is decoded for the listing; the entries start with the location as given.
    const std::string escaped = root + "/my%20dir";
    EXPECT_EQ(AsSet(util.ListEntries(Loc(escaped).c_str(), 1)),
              (Listed{{escaped + "/a.owl", 0}, {escaped + "/sub", 1}}));
    const std::vector<QoURLFolderEntry> all = util.ListEntriesRecursive(Loc(root + "/my dir").c_str(), 1);
    EXPECT_EQ(AsSet(all), (Listed{{root + "/my dir/a.owl", 0},
                                  {root + "/my dir/sub", 1},
                                  {root + "/my dir/sub/deeper", 1},
                                  {root + "/my dir/sub/" + nonAscii, 0}}));
    ExpectDepthFirst(all);

    // An empty local folder lists, with nothing in it; a missing one or a file does not.
    EXPECT_TRUE(util.ListFolder(Loc(root + "/empty").c_str()));
    EXPECT_TRUE(util.ListEntries(Loc(root + "/empty").c_str(), 1).empty());
    EXPECT_FALSE(util.ListFolder(Loc(root + "/missing").c_str()));
    EXPECT_FALSE(util.ListFolder(Loc(root + "/my dir/a.owl").c_str()));
    ASSERT_TRUE(util.CreateFolder(Loc(root + "/made").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "made"));
    // Only FTP and WebDAV folders are deleted with their contents.
    EXPECT_FALSE(util.DeleteRecursive(Loc(root + "/my dir").c_str(), 1));
    EXPECT_TRUE(std::filesystem::exists(temp / "my dir/a.owl"));
    // Other services have no listing.
    EXPECT_FALSE(util.ListFolder(u"gopher://127.0.0.1:1/"));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].find("supported transfer protocol"), std::string::npos);
}

TEST_F(URLListingTest, EntriesOnOtherServersAreNeitherListedNorFollowed)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    const std::string other = "http://127.0.0.1:" + std::to_string(elsewhere.port);
    const std::string tls = "https://127.0.0.1:" + std::to_string(dav.port);
    auto response = [](const std::string& href, bool folder)
    {
        return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype>" +
               (folder ? "<D:collection/>" : "") + "</D:resourcetype></D:prop></D:propstat></D:response>";
    };
    auto multistatus = [](const std::string& responses)
    { return "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">" + responses + "</D:multistatus>"; };
    dav.SetPropfindReply("/x/",
                         multistatus(response("/x/", true) + response("/x/sub/", true) +
                                     response("/x/f.owl", false) + response(Dav("/x/full.owl"), false) +
                                     response(other + "/x/evil/", true) + response(tls + "/x/tls/", true) +
                                     response("http://localhost.invalid/x/far/", true)));
    dav.SetPropfindReply("/x/sub/", multistatus(response("/x/sub/", true)));
    elsewhere.SetPropfindReply("/x/evil/",
                               multistatus(response("/x/evil/", true) + response("/x/evil/in", false)));

    QoURLUtil util(Loc(markerUser).c_str(), Loc(markerPassword).c_str());
    const Listed expected = {{Dav("/x/sub"), 1}, {Dav("/x/f.owl"), 0}, {Dav("/x/full.owl"), 0}};
    EXPECT_EQ(AsSet(util.ListEntries(Loc(Dav("/x")).c_str(), 1)), expected);
    EXPECT_EQ(AsSet(util.ListEntriesRecursive(Loc(Dav("/x")).c_str(), 1)), expected);
    EXPECT_TRUE(util.DeleteRecursive(Loc(Dav("/x")).c_str(), 1));
    EXPECT_TRUE(elsewhere.Requests().empty()) << elsewhere.Requests()[0].line;
    // Here: the listing, the sub-folder's listing and one DELETE of the whole folder.
    const std::vector<RecordedRequest> sent = dav.Requests();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.back().line, "DELETE /x HTTP/1.1");
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(URLListingTest, FolderOwnAnswerWithOrWithoutFinalSlash)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    for (const char* self : {"/own", "/own/"})
    {
        dav.SetPropfindReply("/own/",
                             "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>" +
                                 std::string(self) +
                                 "</D:href><D:propstat><D:prop><D:resourcetype><D:collection/></"
                                 "D:resourcetype></D:prop></D:propstat></D:response><D:response><D:href>/"
                                 "own/in.owl</D:href></D:response></D:multistatus>");
        for (const char* location : {"/own", "/own/"})
        {
            SCOPED_TRACE(std::string(self) + " listed as " + location);
            QoURLUtil util;
            EXPECT_EQ(AsSet(util.ListEntries(Loc(Dav(location)).c_str(), 1)),
                      (Listed{{Dav("/own/in.owl"), 0}}));
        }
    }
}

TEST_F(URLListingTest, RepliesWithByteOrderMarkAndReferencesAreRead)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    // A reply led by the UTF-8 byte-order mark is a document; hrefs with references name the file
    // the server meant, CDATA sections are taken as written.
    dav.SetPropfindReply("/refs/",
                         "\xEF\xBB\xBF<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response>"
                         "<D:href>/refs/a&amp;b.owl</D:href></D:response><D:response><D:href><![CDATA[/refs/"
                         "c&amp;d.owl]]></D:href></D:response></D:multistatus>");
    QoURLUtil util;
    EXPECT_EQ(AsSet(util.ListEntries(Loc(Dav("/refs")).c_str(), 1)),
              (Listed{{Dav("/refs/a&b.owl"), 0}, {Dav("/refs/c&amp;d.owl"), 0}}));
}

TEST_F(URLListingTest, ListingCallbackReceivesDatesAndSizes)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    dav.SetPropfindReply("/cb/",
                         "<?xml version=\"1.0\"?>\n<D:multistatus "
                         "xmlns:D=\"DAV:\"><D:response><D:href>/cb/</D:href></D:response>"
                         "<D:response><D:href>/cb/doc.owl</D:href><D:propstat><D:prop><D:resourcetype/>"
                         "<D:getlastmodified>Sun, 06 Nov 1994 08:49:37 GMT</D:getlastmodified>"
                         "<D:getcontentlength>1234abc</D:getcontentlength></D:prop></D:propstat></D:response>"
                         "<D:response><D:href>/cb/sub/</"
                         "D:href><D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype>"
                         "</D:prop></D:propstat></D:response></D:multistatus>\n");
    const size_t mark = dav.Requests().size();
    CallbackUtil util;
    EXPECT_TRUE(util.ListEntries(Loc(Dav("/cb")).c_str(), 1).empty()) << "the callback takes the entries";
    ASSERT_EQ(util.calls.size(), 2u);
    const CallbackCall* doc = util.Find(Dav("/cb/doc.owl"));
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->folder);
    EXPECT_EQ(Text(doc->modified), "1994-11-06T08:49:37");
    EXPECT_EQ(doc->size, 1234u);
    const CallbackCall* sub = util.Find(Dav("/cb/sub"));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->folder);
    EXPECT_EQ(sub->size, 0u);
    EXPECT_FALSE(sub->modified.IsValid());

    const std::vector<RecordedRequest> sent = dav.Requests();
    ASSERT_EQ(sent.size(), mark + 1);
    EXPECT_EQ(sent.back().body,
              "<?xml version='1.0'?>\n<a:propfind xmlns:a='DAV:'>\n\t<a:prop>\n"
              "\t\t<a:displayname/>\n\t\t<a:resourcetype/>\n\t\t<a:checked-in/>\n"
              "\t\t<a:checked-out/>\n\t\t<a:supported-method-set/>\n"
              "\t\t<a:getlastmodified/>\n\t\t<a:getcontentlength/>\n\t</a:prop>\n</a:propfind>\n");
}

TEST_F(URLListingTest, ListingCallbackOfRealServers)
{
    QO_REQUIRE_SERVER(apacheReady, apacheReason);
    QO_REQUIRE_SERVER(ftpReady, ftpReason);
    std::filesystem::create_directories(apache.DocumentRoot() + "/open/cb");
    WriteWhole(apache.DocumentRoot() + "/open/cb/f.txt", "1234567");
    std::filesystem::create_directories(ftp.Root() + "/cb/sub");
    WriteWhole(ftp.Root() + "/cb/f.txt", "1234567");

    CallbackUtil web;
    web.ListEntries(Loc(Http("/open/cb")).c_str(), 1);
    ASSERT_EQ(web.calls.size(), 1u);
    EXPECT_EQ(web.calls[0].location, Http("/open/cb/f.txt"));
    EXPECT_EQ(web.calls[0].size, 7u);
    EXPECT_EQ(Text(web.calls[0].modified),
              Text(UtcOf(ModifiedSeconds(apache.DocumentRoot() + "/open/cb/f.txt"))));

    // FTP entries are told as full locations on the same port, in local time.
    CallbackUtil files(Loc(markerUser).c_str(), Loc(markerPassword).c_str());
    EXPECT_TRUE(files.ListFolder(Loc(Ftp("/cb")).c_str()));
    ASSERT_EQ(files.calls.size(), 2u);
    const CallbackCall* file = files.Find(Ftp("/cb/f.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->folder);
    EXPECT_EQ(file->size, 7u);
    EXPECT_EQ(Text(file->modified), Text(LocalOf(ModifiedSeconds(ftp.Root() + "/cb/f.txt"))));
    ASSERT_NE(files.Find(Ftp("/cb/sub")), nullptr);
    EXPECT_TRUE(files.Find(Ftp("/cb/sub"))->folder);
}

TEST(URLTextListingTest, LinesBecomeEntriesWhateverTheirLength)
{
    // A name longer than any line buffer, names in UTF-8, the dot entries and lines without a name.
    const std::string longName = std::string(300, 'n') + "\xE2\x82\xAC" + std::string(300, 'm') + ".owl";
    TextListingUtil util("Fa.owl\nD.\nD..\nDsub\nF" + longName + "\nF" + nonAscii + "\n\nD\nFlast");
    const std::vector<QoURLFolderEntry> entries = util.ListEntries(u"ftp://h/d", 1);
    ASSERT_EQ(entries.size(), 5u);
    const std::vector<std::pair<std::string, int>> expected = {{"ftp://h/d/a.owl", 0},
                                                               {"ftp://h/d/sub", 1},
                                                               {"ftp://h/d/" + longName, 0},
                                                               {"ftp://h/d/" + nonAscii, 0},
                                                               {"ftp://h/d/last", 0}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(entries[i].text.ToUTF8String(), expected[i].first);
        EXPECT_EQ(entries[i].value, expected[i].second);
    }
    EXPECT_EQ(util.TakeData(false), nullptr) << "the listing is consumed";
}

TEST(URLHttpDateTest, TheThreeFormsAndTheirLimits)
{
    const struct
    {
        const char* text;
        const char* expected; // empty: cleared
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", "1994-11-06T08:49:37"},  // RFC 1123
        {"Sunday, 06-Nov-94 08:49:37 GMT", "1994-11-06T08:49:37"}, // RFC 850
        {"Sun Nov  6 08:49:37 1994", "1994-11-06T08:49:37"},       // asctime
        {"Sun Nov 16 08:49:37 1994", "1994-11-16T08:49:37"},
        {"Wednesday, 06-Nov-49 08:49:37 GMT", "2049-11-06T08:49:37"}, // two-digit years pivot at 50
        {"Friday, 06-Nov-50 08:49:37 GMT", "1950-11-06T08:49:37"},
        {"Monday, 06-Nov-00 08:49:37 GMT", "2000-11-06T08:49:37"},
        {"Sun, 06 NOV 1994 08:49:37 GMT", ""}, // month names in their exact case only
        {"Sun, 06 nov 1994 08:49:37 GMT", ""},
        {"Sun, 31 Nov 1994 08:49:37 GMT", ""}, // no such day
        {"Sun, 06 Nov 1994 24:49:37 GMT", ""},
        {"Sun, 06 Nov 1994 08:49:37 UTC", ""},
        {"Sun, 06 Nov 1994 08:49:37 GMT ", ""}, // one character too many
        {"Sun, 0x Nov 1994 08:49:37 GMT", ""},  // a field that is no number counts as 0
        {"Sun Nov  6 08:49:37 94", ""},
        {"1994-11-06T08:49:37Z", ""},
        {"Sun", ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        QoDateTime value(QoDate(2001, 2, 3), QoTime(4, 5, 6));
        ParseHTTPDate(QoString::FromUTF8(c.text).c_str(), value);
        if (*c.expected != 0)
            EXPECT_EQ(Text(value), c.expected);
        else
        {
            EXPECT_EQ(value.date.year, 0);
            EXPECT_EQ(value.date.month, 0);
            EXPECT_EQ(value.date.day, 0);
            EXPECT_EQ(value.time.hour, 0);
            EXPECT_EQ(value.time.minute, 0);
            EXPECT_EQ(value.time.second, 0);
        }
    }
    QoDateTime value(QoDate(2001, 2, 3), QoTime(4, 5, 6));
    ParseHTTPDate(nullptr, value);
    EXPECT_EQ(value.date.year, 0);
    EXPECT_EQ(MonthFromName(u"Dec"), 12);
    EXPECT_EQ(MonthFromName(u"Jan 1"), 1);
    EXPECT_EQ(MonthFromName(u"De"), 0);
    EXPECT_EQ(MonthFromName(u"dec"), 0);
    EXPECT_EQ(MonthFromName(nullptr), 0);
}
} // namespace url_listing_test
