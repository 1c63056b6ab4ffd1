// The store on every kind of location it reads: local files, built-in resources and members of
// archives (served here by a resolver hook of the test, as the zip layer would serve them), and the
// store's archive bookkeeping.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Libs/qocore/QoLocationText.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/resolver/QoIOOutput.h"
#include "io/resolver/QoIOResolver.h"
#include "tests/io/resolver/IOTestSupport.h"
#include "tests/io/store/StoreTestSupport.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlfilestoragelocationstest
{
namespace storelocations
{
using namespace storetest;

// Archive members by their path inside the archive ("a.xml" for ".../set.zip|zip/a.xml").
std::map<std::string, std::string> members;
// The hook that was in place before the test's own. ServeMembers passes on whatever it does not
// answer itself, so this must hold the previous hook before the first such request. The fixture's
// constructor sets it.
QoIOResolverHook behindMembers = nullptr;

// Returns what follows the last "|zip/" of the location: ".../set.zip|zip/sub/b.dtd" gives
// "sub/b.dtd". The 5 added below is the length of that marker. A location without the marker gives
// an empty string, which ServeMembers would look up like any other path.
std::string MemberPath(const QoResourceIdentifier& location)
{
    QoString text;
    location.ToString(text, false);
    const std::string utf8 = text.ToUTF8String();
    const size_t marker = utf8.rfind("|zip/");
    return marker == std::string::npos ? std::string() : utf8.substr(marker + 5);
}

// Collects the bytes of a member and stores them when closed.
class MemberOutput : public QoIOOutput
{
public:
    MemberOutput(QoIOEventHandler* handler, const QoResourceIdentifier& location)
        : QoIOOutput(handler, location)
    {
    }
    // Starting from empty keeps the bytes of an earlier writing out of the next one if the same
    // output is opened again.
    void Open() override { bytes.clear(); }
    // The member is published here and not in Write, so members holds its earlier text, or no
    // entry, until the output is closed. An entry of the same path is replaced.
    void Close() override { members[MemberPath(location)] = bytes; }
    uint32_t Write(const void* data, uint32_t count) override
    {
        // Appended by count, so zero bytes are kept and a text may arrive in several pieces.
        // Returning count reports the whole piece as taken.
        bytes.append(static_cast<const char*>(data), count);
        return count;
    }

    std::string bytes;
};

// Answers input and output requests for locations inside an archive from the members map. Other
// kinds of request for a member, and requests for locations outside archives, go to the hook that
// was installed before, so local files and built-in resources are read by the usual way.
void* ServeMembers(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                   const QoIOAccessOptions& options, int32_t requestKind)
{
    if ((location.GetKindFlags() & QoURLKindInArchive) != 0)
    {
        const std::string path = MemberPath(location);
        if (requestKind == QoIORequestInput)
        {
            // An unknown path gets an input with 2 in place of 0 and an empty text. Looking it up
            // with find leaves the map as it was, where operator[] would add an empty member.
            const auto found = members.find(path);
            return new FakeInput(handler, location, found == members.end() ? 2 : 0,
                                 found == members.end() ? "" : found->second);
        }
        if (requestKind == QoIORequestOutput)
            return new MemberOutput(handler, location);
    }
    return behindMembers(location, handler, options, requestKind);
}

// 100-ns units since 1970, as the store keeps file times.
int64_t TicksNow()
{
    using namespace std::chrono;
    // One second is 1,000,000,000 ns, which becomes 10,000,000 of these units.
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

// Gives the text that the store should return for a built-in resource, read from the source tree.
// The file is opened as binary so that its line ends stay as they are, and a leading UTF-8 mark is
// cut because the decoded text does not contain it.
std::string BuiltInText(const char* file)
{
    std::ifstream in(std::filesystem::path(QO_SOURCE_DIR) / "resources/ystream" / file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return text;
}

// Installs ServeMembers for the length of one test and gives the test a folder and a store. A test
// fills members with the texts it wants served, or leaves it empty where just the names of
// locations matter.
class StoreLocationsTest : public ::testing::Test
{
protected:
    // The assignment runs after the members of the fixture are built, so building them must not
    // send a request that ServeMembers would have to forward.
    StoreLocationsTest() : resolver(ServeMembers) { behindMembers = resolver.Previous(); }
    // The map is global and outlives the fixture. Without this a later test would find the members
    // of an earlier one.
    ~StoreLocationsTest() override { members.clear(); }

    // The archive exists as a local file whose own bytes are no member's text.
    QoString Member(const std::string& path)
    {
        StoreFolder::Write(folder.File("set.zip"), "PK\x03\x04 not a member");
        // Nothing is added to members here, so a test may use the location of a member that has no
        // text, as MoveArchiveRebasesItsMembers does.
        return folder.Location("set.zip|zip/" + path);
    }

    StoreFolder folder;
    ScopedResolver resolver;
    KeepMarkHandler handler;
    // Declared last, so it is destroyed first, while the handler it points to, the hook and the
    // folder still exist.
    QoXMLFileStorage store{nullptr, nullptr, nullptr, &handler};
};

// Documents and texts load from where their location points, whether the record is new or was
// opened before.
TEST_F(StoreLocationsTest, DocumentsAndTextsLoadFromTheirOwnLocation)
{
    StoreFolder::Write(folder.File("local.xml"), "<local>text</local>");
    members["a.xml"] = "<member>inside</member>";
    members["sub/b.dtd"] = "<!ELEMENT b EMPTY>";
    // Each row gives the expected text and, where the test knows it, the name of the first node
    // under the root. The built-in row has a null name and asks just that there is such a node.
    // For the DTD the name is that of the declared element, b.
    const struct
    {
        std::string name;
        QoString location;
        std::string text;
        const char* rootName; // the first child of the parsed document
    } locations[] = {
        {"local", folder.Location("local.xml"), "<local>text</local>", "local"},
        {"built-in", QoString(u"morvane://ystream/xml.xsd"), BuiltInText("xml.xsd"), nullptr},
        {"member", Member("a.xml"), "<member>inside</member>", "member"},
        {"member in a folder", Member("sub/b.dtd"), "<!ELEMENT b EMPTY>", "b"},
    };
    for (const auto& row : locations)
        for (const bool openFirst : {false, true})
            for (const bool document : {true, false})
            {
                SCOPED_TRACE(row.name + (openFirst ? ", open record" : ", new record") +
                             (document ? ", document" : ", text"));
                // A store for each combination, 16 in all from 4 locations, 2 ways of opening and
                // 2 ways of loading. With a shared store the record of an earlier round would be
                // found again and the "new record" case would not be tested.
                QoXMLFileStorage local{nullptr, nullptr, nullptr, &handler};
                QoXMLFileStorageRecord* opened = nullptr;
                if (openFirst)
                {
                    bool created = false;
                    opened = local.OpenRecord(row.location.c_str(), nullptr, nullptr, &created);
                    ASSERT_TRUE(created);
                }
                QoXMLFileError error;
                QoXMLFileStorageRecord* record = nullptr;
                QoTextFrameBuffer text;
                if (document)
                {
                    QoXMLData* tree = local.LoadDocument(row.location.c_str(), 5, error, &record, nullptr,
                                                         nullptr, nullptr, false);
                    ASSERT_NE(tree, nullptr) << error.GetMessage().ToUTF8String();
                    // The list of children is read only when there is one, so an empty tree ends
                    // in the failed assertion below and not in a bad access.
                    const QoXMLData* first = tree->HasChildren() ? tree->BeginChildren()->node : nullptr;
                    ASSERT_NE(first, nullptr);
                    if (row.rootName != nullptr)
                    {
                        EXPECT_EQ(QoString(first->GetName()).ToUTF8String(), row.rootName);
                    }
                    ASSERT_NE(record, nullptr);
                    // LoadDocument returns a tree, so the text is fetched from the record. Both
                    // ways of loading can then be compared with the same expected text.
                    record->GetTextBuffer(text);
                }
                else
                {
                    local.LoadTextBuffer(text, row.location.c_str(), error, &record, nullptr, nullptr,
                                         nullptr);
                    ASSERT_TRUE(text) << error.GetMessage().ToUTF8String();
                }
                EXPECT_EQ(TextOf(text), row.text);
                if (openFirst)
                {
                    // The load has to find the record opened before. A second record for the same
                    // location would leave two states of one file.
                    EXPECT_EQ(record, opened);
                }
                local.RemoveUnregistered(local.GetTouchedElements());
            }
}

TEST_F(StoreLocationsTest, StampNowCountsInFileTimeUnits)
{
    // A member's time stands beside a local file's time written at the same moment.
    StoreFolder::Write(folder.File("now.xml"), "<a/>");
    bool created = false;
    QoXMLFileStorageRecord* file =
        store.OpenRecord(folder.Location("now.xml").c_str(), nullptr, nullptr, &created);
    file->RefreshOwnFileInfo(true);
    int64_t fileTime = 0;
    file->GetFileTime(fileTime);

    QoXMLFileStorageRecord* member = store.OpenRecord(Member("a.xml").c_str(), nullptr, nullptr, &created);
    // No member text is needed: the time comes from the clock and not from the archive.
    member->StampNow();
    int64_t stored = 0;
    member->GetStoredTime(stored);
    // 100,000,000 units of 100 ns are 10 seconds. That leaves room for a slow run, while a time in
    // seconds or milliseconds would miss by many orders of magnitude.
    constexpr int64_t tenSeconds = 100000000;
    EXPECT_LT(std::llabs(stored - TicksNow()), tenSeconds);
    // Refreshing must keep the stamped time for a member, so the value read afterwards is the
    // stored one exactly.
    member->RefreshOwnFileInfo(true);
    int64_t memberTime = 0;
    member->GetFileTime(memberTime);
    EXPECT_EQ(memberTime, stored);
    EXPECT_LT(std::llabs(memberTime - fileTime), tenSeconds);
}

// A text read straight from its file and then replaced leaves the sizes of what was read.
TEST_F(StoreLocationsTest, ReplacingAStreamedTextRecordsWhatWasRead)
{
    const std::string bytes = "\xEF\xBB\xBF<a>\xC3\xA9\xC3\xA9</a>"; // 3 + 11 bytes, 9 characters
    StoreFolder::Write(folder.File("a.xml"), bytes);
    bool created = false;
    QoXMLFileStorageRecord* record =
        store.OpenRecord(folder.Location("a.xml").c_str(), nullptr, nullptr, &created);
    QoTextFrameBuffer text;
    // With false the text stays tied to the file and is not kept in memory, which is the case
    // where the sizes could be lost when the buffer is replaced.
    record->LoadText(text, false, nullptr, nullptr);
    EXPECT_EQ(TextOf(text), "<a>\xC3\xA9\xC3\xA9</a>");
    const std::u16string replacement = u"<b/>";
    record->SetTextBuffer(QoTextFrameBuffer(
        new QoFrameBufferMemoryImpl<char16_t>(replacement.data(), replacement.size(), true)));
    // Both sizes describe the file that was read, 14 bytes and 9 characters, and not the
    // replacement of 4 characters.
    EXPECT_EQ(record->GetSourceSize(), bytes.size());
    EXPECT_EQ(record->GetDecodedSize(), 9u);
}

// The question has a side effect: asked with another location, the record stops being backed. The
// same location is therefore asked first, while the record is still backed by what LoadText read.
TEST_F(StoreLocationsTest, IsOtherLocation)
{
    StoreFolder::Write(folder.File("a.xml"), "<a/>");
    bool created = false;
    QoXMLFileStorageRecord* record =
        store.OpenRecord(folder.Location("a.xml").c_str(), nullptr, nullptr, &created);
    QoTextFrameBuffer text;
    record->LoadText(text, true, nullptr, nullptr);
    ASSERT_TRUE(record->IsBacked());
    EXPECT_FALSE(record->IsOtherLocation(folder.Location("a.xml").c_str()));
    EXPECT_TRUE(record->IsBacked()) << "the same location keeps the record backed";
    EXPECT_TRUE(record->IsOtherLocation(folder.Location("b.xml").c_str()));
    EXPECT_FALSE(record->IsBacked()) << "another location is not what the record read";
}

// The part of the path before "|zip/" changes and the path inside the archive stays:
// "set.zip|zip/a.xml" becomes "moved.zip|zip/a.xml". A record in the same folder but outside the
// archive keeps its path.
TEST_F(StoreLocationsTest, MoveArchiveRebasesItsMembers)
{
    const QoString first = Member("a.xml");
    const QoString second = Member("sub/b.xml");
    StoreFolder::Write(folder.File("other.xml"), "<o/>");
    bool created = false;
    QoXMLFileStorageRecord* a = store.OpenRecord(first.c_str(), nullptr, nullptr, &created);
    QoXMLFileStorageRecord* b = store.OpenRecord(second.c_str(), nullptr, nullptr, &created);
    QoXMLFileStorageRecord* other =
        store.OpenRecord(folder.Location("other.xml").c_str(), nullptr, nullptr, &created);
    FakeDocument linked;
    b->SetDocumentLink(&linked);

    store.MoveArchive(QoResourceIdentifier(folder.Location("set.zip").c_str()),
                      QoResourceIdentifier(folder.Location("moved.zip").c_str()));
    EXPECT_EQ(a->GetFilePathText().ToUTF8String(), folder.File("moved.zip|zip/a.xml"));
    // A record with a document is renamed through its document.
    EXPECT_EQ(linked.pathName, folder.File("moved.zip|zip/sub/b.xml"));
    EXPECT_EQ(other->GetFilePathText().ToUTF8String(), folder.File("other.xml"));
    // The document is a local of the test and dies before the store of the fixture, so the record
    // must let go of it first.
    b->SetDocumentLink(nullptr);
}

// Members are written whether or not their document was modified, but just the modified documents
// are put in the set. The map starts empty, so the texts compared below can only have come from
// MemberOutput::Close.
TEST_F(StoreLocationsTest, SaveArchiveMembersWritesEachMemberAndCollectsModifiedDocuments)
{
    bool created = false;
    QoXMLFileStorageRecord* a = store.OpenRecord(Member("a.xml").c_str(), nullptr, nullptr, &created);
    QoXMLFileStorageRecord* b = store.OpenRecord(Member("b.xml").c_str(), nullptr, nullptr, &created);
    const std::u16string textA = u"<a>new</a>", textB = u"<b/>";
    a->SetTextBuffer(
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(textA.data(), textA.size(), true)));
    b->SetTextBuffer(
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(textB.data(), textB.size(), true)));
    FakeDocument modified, unmodified;
    modified.modified = true;
    a->SetDocumentLink(&modified);
    b->SetDocumentLink(&unmodified);

    std::set<QoDocumentDependenciesElement*> changed;
    store.SaveArchiveMembers(QoResourceIdentifier(folder.Location("set.zip").c_str()), changed);
    EXPECT_EQ(members["a.xml"], "<a>new</a>");
    EXPECT_EQ(members["b.xml"], "<b/>");
    EXPECT_EQ(changed, std::set<QoDocumentDependenciesElement*>{&modified});

    // Saved documents are no longer modified.
    store.ClearDocumentsModified({a, b});
    // The call takes records, and the flag is cleared on the document linked to the record, so the
    // links must still be set at that point.
    EXPECT_FALSE(modified.IsModified());
    a->SetDocumentLink(nullptr);
    b->SetDocumentLink(nullptr);
}
} // namespace storelocations

} // namespace qoxmlfilestoragelocationstest
