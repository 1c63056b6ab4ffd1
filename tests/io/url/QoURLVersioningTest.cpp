// WebDAV versioning against a DeltaV responder of the test's own: the requests as sent, the states
// they leave and the version state read back from PROPFIND.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/url/QoURLPrompts.h"
#include "io/url/QoURLUtil.h"
#include "tests/support/DeltaVServer.h"
#include "tests/support/URLTestPrompts.h"

namespace url_versioning_test
{
using namespace qo_remote_test;

// Keeps every message box; logins are cancelled; counts the wait cursor's turns.
class VersioningPrompts : public RecordingURLPrompts
{
public:
    // Each call that shows the cursor adds one and each call that hides it takes one away, so
    // balanced calls end at zero and a forgotten hide leaves a positive count.
    void ShowWaitCursor(bool on) override { cursor += on ? 1 : -1; }
    int cursor = 0;
};

// Compared byte for byte with the body received, so tabs, line ends and the order of the
// properties all count. Its length also gives the expected Content-Length.
const char* const propfindBody = "<?xml version='1.0'?>\n<a:propfind xmlns:a='DAV:'>\n\t<a:prop>\n"
                                 "\t\t<a:displayname/>\n\t\t<a:resourcetype/>\n\t\t<a:checked-in/>\n"
                                 "\t\t<a:checked-out/>\n\t\t<a:supported-method-set/>\n\t</a:prop>\n"
                                 "</a:propfind>\n";

// The argument goes in exactly as given, so the caller must pass text in which markup characters
// are already escaped.
std::string CommentBody(const std::string& escaped)
{
    return "<?xml version='1.0'?>\n<a:propertyupdate "
           "xmlns:a='DAV:'>\n\t<a:set>\n\t\t<a:prop>\n\t\t\t<a:comment>" +
           escaped + "</a:comment>\n\t\t</a:prop>\n\t</a:set>\n</a:propertyupdate>\n";
}

class URLVersioningTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Comes before the first request, because proxy variables in the environment could lead
        // the loopback requests away from the test's own server.
        ClearProxyEnvironment();
        server = new DeltaVServer;
        // Each string holds a path, its checked-in or checked-out state and whether undo is
        // offered. The test that changes a state works in /f/, apart from /v/ and /w/, whose
        // folder states are summed up from their members. If the start fails, ready stays false
        // and reason is handed to the check that opens each test.
        ready = server->Start({"/v/in.owl in undo", "/v/out.owl out undo", "/v/outonly.owl out noundo",
                               "/v/plain.owl none noundo", "/w/in.owl in undo", "/w/plain.owl none undo",
                               "/f/doc.owl in undo", "/g/doc.owl out noundo"},
                              reason);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // The prompts found here are kept, since the fixture's own object dies with the test and
        // must not stay installed. Clearing the credentials cache keeps a login of an earlier test
        // from answering for this one.
        previous = SetURLPrompts(&prompts);
        QoURLUtil::ClearCredentialsCache();
    }
    void TearDown() override { SetURLPrompts(previous); }

    static QoString At(const std::string& path)
    {
        // Reads the port from the running server, so it is of use only after Start has succeeded.
        return QoString::FromUTF8("http://127.0.0.1:" + std::to_string(server->port) + path);
    }
    // The requests since the mark.
    static std::vector<RecordedRequest> Since(size_t mark)
    {
        // The mark is the number of requests logged before a call. Limiting it to the size of the
        // log keeps the start iterator within range, and a mark at the end gives an empty vector.
        std::vector<RecordedRequest> all = server->Requests();
        return std::vector<RecordedRequest>(all.begin() + static_cast<long>(std::min(mark, all.size())),
                                            all.end());
    }

    // One server serves the whole suite, so its request log and document states carry over from
    // test to test. Tests therefore compare against a mark and not against an empty log.
    static inline DeltaVServer* server = nullptr;
    static inline bool ready = false;
    static inline std::string reason;
    // GoogleTest builds a new fixture for each test, so the boxes and the cursor count start
    // afresh every time.
    VersioningPrompts prompts;
    QoURLPrompts* previous = nullptr;
};

TEST_F(URLVersioningTest, StatesOfDocumentsAndFolders)
{
    QO_REQUIRE_SERVER(ready, reason);
    const struct
    {
        const char* path;
        // The flags are bits joined with OR. For /v/ the members give 9 | 14 | 10 | 0 = 15. For
        // /w/ they give 9 | 0 = 9: the undo offered by its unversioned member adds nothing.
        int32_t state;
    } cases[] = {
        {"/v/in.owl", VS_CHECKED_IN | VS_DELTAV},                               // 9
        {"/v/out.owl", VS_CHECKED_OUT | VS_UNDO_CHECKOUT | VS_DELTAV},          // 14
        {"/v/outonly.owl", VS_CHECKED_OUT | VS_DELTAV},                         // 10
        {"/v/plain.owl", 0},                                                    // not under version control
        {"/v/", VS_CHECKED_IN | VS_CHECKED_OUT | VS_UNDO_CHECKOUT | VS_DELTAV}, // its members together
        {"/w/", VS_CHECKED_IN | VS_DELTAV},
        {"/missing.owl", 0}, // 404
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Taken anew for every case, so that exactly one PROPFIND is expected per query.
        const size_t mark = server->Requests().size();
        QoURLUtil util;
        EXPECT_EQ(util.GetVersionState(At(c.path).c_str(), 1), c.state);
        EXPECT_EQ(util.TakeData(false), nullptr) << "the reply is consumed";
        const std::vector<RecordedRequest> sent = Since(mark);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].line, std::string("PROPFIND ") + c.path + " HTTP/1.1");
        EXPECT_EQ(sent[0].Header("Accept"), "text/*");
        EXPECT_EQ(sent[0].Header("User-Agent"), "Ontoforge");
        EXPECT_EQ(sent[0].Header("Depth"), "1");
        EXPECT_EQ(sent[0].Header("Content-Type"), "text/xml");
        EXPECT_EQ(sent[0].Header("Content-Length"), std::to_string(std::string(propfindBody).size()));
        EXPECT_EQ(sent[0].body, propfindBody);
    }
    EXPECT_EQ(prompts.cursor, 0) << "every wait cursor shown is taken away";
    // An unversioned document and a missing one both give state 0; only the message box tells them
    // apart.
    ASSERT_EQ(prompts.boxes.size(), 1u) << "only the 404 is reported";
    EXPECT_NE(prompts.boxes[0].find("(404)"), std::string::npos) << prompts.boxes[0];
}

TEST_F(URLVersioningTest, CheckOutCommentCheckInAndUndo)
{
    QO_REQUIRE_SERVER(ready, reason);
    const QoString doc = At("/f/doc.owl");
    QoURLUtil util;
    // 9 is checked in. The check-out below needs this starting state, so the test stops here if it
    // does not hold.
    ASSERT_EQ(util.GetVersionState(doc.c_str(), 1), 9);

    // Set after the state query, so that its PROPFIND is not counted with the CHECKOUT.
    size_t mark = server->Requests().size();
    ASSERT_TRUE(util.CheckOut(doc.c_str()));
    std::vector<RecordedRequest> sent = Since(mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].line, "CHECKOUT /f/doc.owl HTTP/1.1");
    // Only what the session adds by itself: the agent, no content.
    EXPECT_EQ(sent[0].Header("User-Agent"), "Ontoforge");
    EXPECT_EQ(sent[0].Header("Content-Type"), "<none>");
    EXPECT_EQ(sent[0].Header("Depth"), "<none>");
    EXPECT_TRUE(sent[0].body.empty());
    EXPECT_EQ(util.GetVersionState(doc.c_str(), 1), 14);

    // Undo must bring the state from 14 back to 9. The document is then checked out again, because
    // the comments and the check-in below work on a checked-out document.
    ASSERT_TRUE(util.UndoCheckOut(doc.c_str()));
    EXPECT_EQ(util.GetVersionState(doc.c_str(), 1), 9);
    ASSERT_TRUE(util.CheckOut(doc.c_str()));

    // A comment with markup characters arrives escaped; one with other scripts in UTF-8, counted in bytes.
    const struct
    {
        const char* comment;
        // The literals are split after \x9C because the next letters, b and e, are hex digits and
        // would be read as part of the escape.
        const char* escaped;
    } comments[] = {
        {"fixed <rdfs:label> & \"quotes\" 'too'",
         "fixed &lt;rdfs:label&gt; &amp; &quot;quotes&quot; &apos;too&apos;"},
        {"\xC3\x9C"
         "berarbeitet \xE2\x80\x93 \xE6\x9C\xAC\xE4\xBD\x93 \xF0\x9F\x98\x80",
         "\xC3\x9C"
         "berarbeitet \xE2\x80\x93 \xE6\x9C\xAC\xE4\xBD\x93 \xF0\x9F\x98\x80"},
    };
    for (const auto& c : comments)
    {
        SCOPED_TRACE(c.comment);
        mark = server->Requests().size();
        ASSERT_TRUE(util.SetComment(doc.c_str(), QoString::FromUTF8(c.comment).c_str()));
        sent = Since(mark);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].line, "PROPPATCH /f/doc.owl HTTP/1.1");
        EXPECT_EQ(sent[0].Header("Accept"), "text/*");
        EXPECT_EQ(sent[0].Header("User-Agent"), "Ontoforge");
        EXPECT_EQ(sent[0].Header("Content-Type"), "text/xml");
        EXPECT_EQ(sent[0].Header("Depth"), "<none>");
        const std::string body = CommentBody(c.escaped);
        EXPECT_EQ(sent[0].body, body);
        // The second comment has 19 characters but takes 29 bytes in UTF-8, so a length counted in
        // characters would be 10 short.
        EXPECT_EQ(sent[0].Header("Content-Length"), std::to_string(body.size()));
    }

    mark = server->Requests().size();
    ASSERT_TRUE(util.CheckIn(doc.c_str()));
    sent = Since(mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].line, "CHECKIN /f/doc.owl HTTP/1.1");
    EXPECT_TRUE(sent[0].body.empty());
    EXPECT_EQ(util.GetVersionState(doc.c_str(), 1), 9);
    // The streamed message is evaluated only when the check fails, so boxes[0] is not touched
    // while the vector is empty.
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes[0];
}

TEST_F(URLVersioningTest, CommandsThatDoNotApplyOrCannotBeSent)
{
    QO_REQUIRE_SERVER(ready, reason);
    QoURLUtil util;
    // The server refuses a second check-out: the status is reported.
    EXPECT_FALSE(util.CheckOut(At("/g/doc.owl").c_str()));
    // The document starts out checked out, which is why CHECKOUT is answered with 409. The count
    // is asserted because boxes[0] is read next.
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].find("could not CHECKOUT file '/g/doc.owl'"), std::string::npos)
        << prompts.boxes[0];
    EXPECT_NE(prompts.boxes[0].find("(409)"), std::string::npos);

    // Versioning is WebDAV's: other locations are refused before anything is sent.
    const size_t mark = server->Requests().size();
    // Drops the 409 message, so that the four boxes counted below belong to the four refused
    // calls.
    prompts.boxes.clear();
    EXPECT_FALSE(util.CheckIn(u"file:///tmp/doc.owl"));
    EXPECT_FALSE(util.UndoCheckOut(u"ftp://127.0.0.1:1/doc.owl"));
    EXPECT_FALSE(util.SetComment(u"gopher://127.0.0.1:1/doc.owl", u"c"));
    EXPECT_EQ(util.GetVersionState(u"file:///tmp/doc.owl", 1), 0);
    // Every refusal reports itself, including the state query, which returns 0 and has no failure
    // value of its own here.
    ASSERT_EQ(prompts.boxes.size(), 4u);
    for (const std::string& box : prompts.boxes)
        EXPECT_NE(box.find("does not seem to specifiy a supported transfer protocol"), std::string::npos)
            << box;
    EXPECT_EQ(server->Requests().size(), mark);

    // A reply that is no multistatus gives no state.
    server->SetPropfindReply("/odd/", "not a multistatus");
    EXPECT_EQ(util.GetVersionState(At("/odd/").c_str(), 1), 0);
    // This reply begins as a proper multistatus but ends before its closing tags, so recognising
    // the root element alone is not enough to give a state.
    server->SetPropfindReply("/broken/", "<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'><D:response>");
    EXPECT_EQ(util.GetVersionState(At("/broken/").c_str(), 1), 0);
}
} // namespace url_versioning_test
