// Document-library commands against a SOAP responder of the test's own: it answers the Lists and
// SiteData services from a scenario file, parses every body as XML (a malformed one gets 400) and
// records each request byte for byte, so the site discovery, the state queries and the commands are
// checked request by request.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "io/url/QoURLUtil.h"
#include "tests/support/DeltaVServer.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/RemoteServers.h"
#include "tests/support/SharePointResponder.h"
#include "tests/support/URLTestPrompts.h"

using namespace qo_remote_test;

namespace sharepoint_test
{
QoString Text(const std::string& utf8)
{
    return QoString::FromUTF8(utf8);
}

const std::string kEnvelopeApostrophes =
    "<soap:Envelope xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
    "xmlns:xsd='http://www.w3.org/2001/XMLSchema' xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'>";
const std::string kService = "http://schemas.microsoft.com/sharepoint/soap/";
const std::string kDeclaration = "<?xml version='1.0' encoding='utf-8'?>";
const std::string kListHeaders =
    "Accept: text/*\r\nUser-Agent: Ontoforge\r\nContent-Type: text/xml\r\nSOAPAction: \"";
const std::vector<std::string> kOurHeaders = {"Accept", "User-Agent", "Content-Type", "SOAPAction"};

std::string ListItemsBody(const std::string& list, const std::string& query, const std::string& folder)
{
    return kDeclaration + kEnvelopeApostrophes + "\n<soap:Body>\n<GetListItems xmlns='" + kService +
           "'><listName>" + list + "</listName><query>" + query + "</query><queryOptions><QueryOptions>" +
           (folder.empty() ? "" : "<Folder>" + folder + "</Folder>") +
           "</QueryOptions></queryOptions></GetListItems></soap:Body></soap:Envelope>";
}

const std::string kMine = "<Query><Where><Eq><FieldRef Name='CheckoutUser' /><Value Type='Integer'><UserID "
                          "Type='Integer' /></Value></Eq></Where></Query>";
const std::string kOthers =
    "<Query><Where><Neq><FieldRef Name='CheckoutUser' /><Value Type='Integer'><UserID "
    "Type='Integer' /></Value></Neq></Where></Query>";
const std::string kFree = "<Query><Where><IsNull><FieldRef Name='CheckoutUser' /></IsNull></Where></Query>";

// A root site whose only library lies elsewhere, and a team site two levels down whose library
// "Shared Documents" has the internal name {DOCS}; "Shared Documents Archive" is listed after it
// and must not take its place.
const std::string kTeamSites = R"({
  "sites": {
    "/": [{"title": "Root Pages", "internal": "{ROOT}", "view": "/Pages/Views/All"}],
    "/sites/team/": [
      {"title": "Shared Documents", "internal": "{DOCS}", "view": "/sites/team/Shared Documents/Views/All"},
      {"title": "Archive", "internal": "{ARCHIVE}", "view": "/sites/team/Shared Documents Archive/Views/All"}]
  },
  "items": {
    "{ROOT}": {"IsNull": [{"ows_FileRef": "5;#Pages/home.xml"}]},
    "{DOCS}": {
      "Eq": [{"ows_FileRef": "11;#sites/team/Shared Documents/sub/mine.xml", "ows_CheckoutUser": "1;#Me"}],
      "IsNull": [{"ows_FileRef": "12;#sites/team/Shared Documents/sub/free.xml"},
                 {"ows_FileRef": "13;#sites/team/Shared Documents/sub/my report & notes.xml"},
                 {"ows_FileRef": "11;#sites/team/Shared Documents/sub/mine.xml"}],
      "Neq": [{"ows_FileRef": "14;#sites/team/Shared Documents/sub/theirs.xml", "ows_CheckoutUser": "7;#Bob"}]
    }
  }
})";

class SharePointTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ClearProxyEnvironment();
        responder = new SoapResponder;
        ready = responder->Start(reason);
    }
    static void TearDownTestSuite()
    {
        delete responder;
        responder = nullptr;
    }
    void SetUp() override
    {
        if (!ready)
            QO_SKIP_OR_FAIL_UNDER_CI() << "SOAP responder not available: " << reason;
        previous = SetURLPrompts(&prompts);
        QoURLUtil::ClearCredentialsCache();
        responder->SetScenario(kTeamSites);
        responder->Forget();
    }
    void TearDown() override
    {
        if (ready)
            SetURLPrompts(previous);
        for (const std::string& box : prompts.boxes)
            EXPECT_EQ(box.find(markerPassword), std::string::npos) << box;
    }
    static std::string At(const std::string& path) { return responder->Base() + path; }

    static inline SoapResponder* responder = nullptr;
    static inline bool ready = false;
    static inline std::string reason;
    RecordingURLPrompts prompts;
    QoURLPrompts* previous = nullptr;
};

TEST_F(SharePointTest, DiscoveryWalksDownToTheSiteAndResolvesTheLibrary)
{
    const std::string document = At("/sites/team/Shared%20Documents/report.xml");
    QoXMLURLUtil util;
    QoString list, folder;
    const QoString site = util.FindSharePointSite(Text(document).c_str(), &list, &folder);
    EXPECT_EQ(site.ToUTF8String(), At("/sites/team/_vti_bin/"));
    EXPECT_EQ(list.ToUTF8String(), "{DOCS}");
    EXPECT_EQ(folder.ToUTF8String(), "Shared Documents\\report.xml");
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.front();

    // The root site first (whose lists hold no "sites"), then one segment (no site there), then two.
    const std::vector<Recorded> requests = responder->Requests();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/_vti_bin/sitedata.asmx", "GetListCollection"},
        {"/_vti_bin/lists.asmx", "GetListItems"},
        {"/sites/_vti_bin/sitedata.asmx", "GetListCollection"},
        {"/sites/team/_vti_bin/sitedata.asmx", "GetListCollection"},
        {"/sites/team/_vti_bin/lists.asmx", "GetListItems"}};
    ASSERT_EQ(requests.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].path, expected[i].first);
        EXPECT_EQ(requests[i].Action(), expected[i].second);
    }
    EXPECT_EQ(requests[1].fields.at("listName"), "sites");

    // Every text of both requests, byte for byte.
    const Recorded& collection = requests[3];
    EXPECT_EQ(collection.HeaderLines(kOurHeaders), kListHeaders + kService + "GetListCollection\"");
    EXPECT_EQ(collection.body, kDeclaration + kEnvelopeApostrophes + "<soap:Body><GetListCollection xmlns='" +
                                   kService + "' /></soap:Body></soap:Envelope>");
    EXPECT_EQ(collection.Header("Content-Length"), std::to_string(collection.body.size()));
    const Recorded& items = requests[4];
    EXPECT_EQ(items.HeaderLines(kOurHeaders), kListHeaders + kService + "GetListItems\"");
    EXPECT_EQ(items.body, ListItemsBody("{DOCS}", kMine, "Shared Documents\\report.xml"));
}

TEST_F(SharePointTest, CheckoutStatesOfAFolderAndOfOneDocument)
{
    QoXMLURLUtil util;
    std::vector<QoURLFolderEntry> entries;
    ASSERT_TRUE(util.GetCheckoutStates(Text(At("/sites/team/Shared%20Documents/sub/")).c_str(), entries));
    std::vector<std::pair<std::string, int32_t>> states;
    for (const QoURLFolderEntry& entry : entries)
        states.emplace_back(entry.text.ToUTF8String(), entry.value);
    // Mine 22 OR-ed with the 17 of the "not checked out" answer that lists it too; names by code unit.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"free.xml", 17}, {"mine.xml", 23}, {"my report & notes.xml", 17}, {"theirs.xml", 80}};
    EXPECT_EQ(states, expected);
    EXPECT_TRUE(prompts.boxes.empty());

    // Discovery once, then the three queries against the site and list it found.
    const std::vector<Recorded> requests = responder->Requests();
    ASSERT_EQ(requests.size(), 8u);
    const std::vector<std::string> queries = {kMine, kMine, kFree, kOthers};
    for (size_t i = 0; i < queries.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Recorded& r = requests[4 + i];
        EXPECT_EQ(r.path, "/sites/team/_vti_bin/lists.asmx");
        EXPECT_EQ(r.body, ListItemsBody("{DOCS}", queries[i], "Shared Documents\\sub"));
    }

    // A name written with %20 finds its row; a name no row has reads 0.
    responder->Forget();
    EXPECT_EQ(util.GetCheckoutState(
                  Text(At("/sites/team/Shared%20Documents/sub/my%20report%20&%20notes.xml")).c_str()),
              VS_SHAREPOINT | VS_CHECKED_IN);
    EXPECT_EQ(util.GetCheckoutState(Text(At("/sites/team/Shared%20Documents/sub/theirs.xml")).c_str()),
              VS_SHAREPOINT | VS_OTHER_USER);
    EXPECT_EQ(util.GetCheckoutState(Text(At("/sites/team/Shared%20Documents/sub/none.xml")).c_str()), 0);
    // The document's own folder is what was queried.
    EXPECT_EQ(responder->Requests().back().fields.at("Folder"), "Shared Documents\\sub");
    // A library of the root site resolves as well.
    EXPECT_EQ(util.GetCheckoutState(Text(At("/Pages/home.xml")).c_str()), VS_SHAREPOINT | VS_CHECKED_IN);

    // No site answers: the states fail with an empty list and no message.
    responder->SetScenario("{}");
    entries.push_back({u"stale", 1});
    EXPECT_FALSE(util.GetCheckoutStates(Text(At("/sites/team/Shared%20Documents/sub/")).c_str(), entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(SharePointTest, CommandsSendTheirRequestsToTheDiscoveredSite)
{
    const std::string document = At("/sites/team/Shared%20Documents/report.xml");
    QoXMLURLUtil util;
    ASSERT_TRUE(util.SharePointCheckOut(Text(document).c_str()));
    ASSERT_TRUE(util.SharePointCheckIn(Text(document).c_str(), u"Reviewed", 1));
    ASSERT_TRUE(util.SharePointCheckIn(Text(document).c_str(), nullptr, -5));
    ASSERT_TRUE(util.SharePointUndoCheckOut(Text(document).c_str()));
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.front();

    std::vector<Recorded> commands;
    for (const Recorded& r : responder->Requests())
        if (r.Action() != "GetListCollection" && r.Action() != "GetListItems")
            commands.push_back(r);
    ASSERT_EQ(commands.size(), 4u);
    for (const Recorded& r : commands)
        EXPECT_EQ(r.path, "/sites/team/_vti_bin/lists.asmx");

    const Recorded& out = commands[0];
    // No Accept line of its own: only what the session adds by itself.
    EXPECT_EQ(out.Header("Accept"), "*/*");
    EXPECT_EQ(out.HeaderLines({"User-Agent", "Content-Type", "SOAPAction"}),
              "User-Agent: Ontoforge\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \"" + kService +
                  "CheckOutFile\"");
    EXPECT_EQ(
        out.body,
        kDeclaration +
            "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><CheckOutFile xmlns=\"" +
            kService + "\"><pageUrl>" + document +
            "</pageUrl><checkoutToLocal>true</checkoutToLocal></CheckOutFile></soap:Body></soap:Envelope>");

    const std::string checkIn = kDeclaration + kEnvelopeApostrophes + "\n<soap:Body>\n<CheckInFile xmlns='" +
                                kService + "'><pageUrl>" + document + "</pageUrl>\n<comment>";
    EXPECT_EQ(commands[1].HeaderLines(kOurHeaders), kListHeaders + kService + "CheckInFile\"");
    EXPECT_EQ(commands[1].body,
              checkIn +
                  "Reviewed</comment><CheckinType>1</CheckinType></CheckInFile></soap:Body></soap:Envelope>");
    // No comment is an empty one; a negative type goes out as 0.
    EXPECT_EQ(commands[2].body,
              checkIn + "</comment><CheckinType>0</CheckinType></CheckInFile></soap:Body></soap:Envelope>");

    EXPECT_EQ(commands[3].HeaderLines(kOurHeaders), kListHeaders + kService + "UndoCheckOut\"");
    EXPECT_EQ(commands[3].body, kDeclaration + kEnvelopeApostrophes +
                                    "\n<soap:Body>\n<UndoCheckOut  xmlns='" + kService + "'><pageUrl>" +
                                    document + "</pageUrl>\n</UndoCheckOut></soap:Body></soap:Envelope>");
    for (const Recorded& r : commands)
        EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
}

TEST_F(SharePointTest, AFaultShowsTheServerErrorWithItsCodeAndStrings)
{
    QoXMLURLUtil util;
    EXPECT_FALSE(
        util.SharePointCheckIn(Text(At("/sites/team/Shared%20Documents/locked.xml")).c_str(), u"c", 0));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0], "HTTP error: Internal error in server '127.0.0.1'.\r\nFaultcode: soap:Server"
                                "\r\nFaultstring: The file is locked & cannot change."
                                "\r\nErrorstring: It is checked out to <another user>.");

    // With messages off the fault is quiet.
    prompts.boxes.clear();
    util.SetShowMessages(false);
    EXPECT_FALSE(util.SharePointCheckOut(Text(At("/sites/team/Shared%20Documents/locked.xml")).c_str()));
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(SharePointTest, InsertedTextsAreEscapedAndSentAsUtf8)
{
    // A library and a comment holding markup characters, and a comment beyond ASCII.
    responder->SetScenario(R"({
      "sites": {"/sites/team/": [{"title": "R&D <new>", "internal": "{RND}", "view": "/sites/team/R&D <new>/Views/All"}]},
      "items": {"{RND}": {"IsNull": [{"ows_FileRef": "3;#sites/team/R&D <new>/a&b.xml"}]}}
    })");
    const std::string document = At("/sites/team/R&D%20%3Cnew%3E/a&b.xml");
    QoXMLURLUtil util;
    EXPECT_EQ(util.GetCheckoutState(Text(document).c_str()), VS_SHAREPOINT | VS_CHECKED_IN);
    const std::string comment = "Fixed </comment><CheckinType>2</CheckinType> & more";
    ASSERT_TRUE(util.SharePointCheckIn(Text(document).c_str(), Text(comment).c_str(), 1));
    const std::string accents = "\xC3\x9C"
                                "berarbeitet \xE2\x80\x93 \xF0\x9F\x93\x84";
    ASSERT_TRUE(util.SharePointCheckIn(Text(document).c_str(), Text(accents).c_str(), 0));
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.front();

    std::vector<Recorded> checkIns;
    for (const Recorded& r : responder->Requests())
    {
        // The folder view asks for the library folder, a command's discovery for the document.
        if (r.Action() == "GetListItems")
        {
            EXPECT_TRUE(r.fields.at("Folder") == "R&D <new>" || r.fields.at("Folder") == "R&D <new>\\a&b.xml")
                << r.fields.at("Folder");
        }
        if (r.Action() == "CheckInFile")
            checkIns.push_back(r);
    }
    ASSERT_EQ(checkIns.size(), 2u);
    // The server reads back exactly what was given, and the type stays the caller's.
    EXPECT_EQ(checkIns[0].fields.at("comment"), comment);
    EXPECT_EQ(checkIns[0].fields.at("CheckinType"), "1");
    EXPECT_EQ(checkIns[0].fields.at("pageUrl"), document);
    EXPECT_NE(checkIns[0].body.find("<comment>Fixed &lt;/comment&gt;&lt;CheckinType&gt;2&lt;/CheckinType&gt; "
                                    "&amp; more</comment>"),
              std::string::npos)
        << checkIns[0].body;
    EXPECT_NE(
        checkIns[0].body.find("<pageUrl>" + At("/sites/team/R&amp;D%20%3Cnew%3E/a&amp;b.xml") + "</pageUrl>"),
        std::string::npos);
    EXPECT_EQ(checkIns[1].fields.at("comment"), accents);
    EXPECT_NE(checkIns[1].body.find("<comment>" + accents + "</comment>"), std::string::npos);
    EXPECT_EQ(checkIns[1].Header("Content-Length"), std::to_string(checkIns[1].body.size()));
}

TEST_F(SharePointTest, DiscoveryEndsAtTheDocumentOrWithoutAServer)
{
    // No site anywhere: every level from the root down to the document is asked once, then it ends.
    responder->SetScenario("{}");
    QoXMLURLUtil util;
    EXPECT_EQ(util.FindSharePointSite(Text(At("/a/b/c/d.xml")).c_str()).ToUTF8String(),
              At("/a/b/c/d.xml/_vti_bin/"));
    std::vector<std::string> paths;
    for (const Recorded& r : responder->Requests())
        paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/_vti_bin/sitedata.asmx", "/a/_vti_bin/sitedata.asmx",
                                               "/a/b/_vti_bin/sitedata.asmx", "/a/b/c/_vti_bin/sitedata.asmx",
                                               "/a/b/c/d.xml/_vti_bin/sitedata.asmx"}));
    // A folder location ends at the folder.
    responder->Forget();
    util.FindSharePointSite(Text(At("/a/b/")).c_str());
    EXPECT_EQ(responder->Requests().size(), 3u);

    // A server that answers every level: the root site at once.
    responder->SetScenario(R"({"anySite": true, "items": {"*": {}}})");
    responder->Forget();
    EXPECT_EQ(util.FindSharePointSite(Text(At("/a/b/c/d.xml")).c_str()).ToUTF8String(), At("/_vti_bin/"));
    EXPECT_EQ(responder->Requests().size(), 2u);

    // Without a server in the location there is nothing to ask; the command then names its target.
    responder->Forget();
    EXPECT_EQ(util.FindSharePointSite(u"report.xml").ToUTF8String(), "/_vti_bin/");
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_FALSE(util.SharePointCheckOut(u"report.xml"));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].rfind("'/_vti_bin/lists.asmx' does not seem", 0), 0u) << prompts.boxes[0];
    EXPECT_TRUE(responder->Requests().empty());
}

TEST_F(SharePointTest, CandidatesNeverLeaveTheLocationsServer)
{
    SoapResponder other;
    std::string otherReason;
    ASSERT_TRUE(other.Start(otherReason)) << otherReason;
    other.SetScenario(R"({"anySite": true, "items": {"*": {}}})");
    // A location that names another server after a "//" in its query, with a login given.
    const std::string document =
        At("/sites/team/Shared%20Documents/report.xml?from=") + other.Base() + "/sites/x";
    QoXMLURLUtil util(Text(markerUser).c_str(), Text(markerPassword).c_str());
    ASSERT_TRUE(util.SharePointCheckOut(Text(document).c_str()));
    EXPECT_TRUE(other.Requests().empty());
    const std::vector<Recorded> requests = responder->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/_vti_bin/sitedata.asmx");
    EXPECT_EQ(requests.back().path, "/sites/team/_vti_bin/lists.asmx");
}
} // namespace sharepoint_test
