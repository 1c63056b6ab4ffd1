/*
 * Tests how a file store keeps its folder watches in step with its records and tells outside edits
 * from its own saves. A store subclass exposes which folders are watched, and the fixture writes
 * files into a temporary folder and opens or loads them as records. The tests of change notices
 * load a file, start the watcher and only then touch the file. The notice arrives as a command in
 * a window's queue, or through an event when no window was set. Collecting the changed records
 * afterwards shows what the store makes of the notice.
 */
#include "io/store/QoXMLFileStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "io/store/QoXMLFileStorageWatcher.h"
#include "platform/win32/Events.h"
#include "tests/io/store/WatcherTestSupport.h"
#include "tests/support/TempFolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlfilestoragewatchergluetest
{
namespace
{
namespace fs = std::filesystem;
using namespace watchertest;

// Derives from the store only to reach its watcher. A store without a watcher counts as watching
// nothing, so an expected 0 does not prove that a watcher exists.
class WatchedStore : public QoXMLFileStorage
{
public:
    explicit WatchedStore(QoIOEventHandler* handler) : QoXMLFileStorage(nullptr, nullptr, nullptr, handler) {}

    size_t WatchedFolders() const { return watcher != nullptr ? watcher->GetWatchedFolderCount() : 0; }
    // Takes the folder without its final slash and adds it, since the watcher keeps folders in the
    // form "/data/onto/".
    bool Watches(const std::string& folder) const
    {
        return watcher != nullptr && watcher->IsFolderWatched(QoString(U16(folder + "/").c_str()));
    }
};

class StoreWatcher : public ::testing::Test
{
protected:
    std::string MakeFile(const std::string& folder, const std::string& name = "a.owl")
    {
        fs::create_directories(temp / folder);
        const std::string file = temp / (folder + "/" + name);
        TempFolder::Write(file, "<a/>\n");
        return file;
    }

    // The location is passed on as it stands, so URLs work here as well as file paths.
    QoXMLFileStorageRecord* Open(const std::string& location)
    {
        return store.OpenRecord(U16(location).c_str(), nullptr, nullptr, nullptr);
    }

    // Reads the file through the store, which makes its record backed by the file.
    QoXMLFileStorageRecord* Load(const std::string& file, QoTextFrameBuffer& text)
    {
        QoXMLFileError error;
        QoXMLFileStorageRecord* record = nullptr;
        store.LoadTextBuffer(text, U16(file).c_str(), error, &record, nullptr, nullptr, nullptr);
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // record. Loading goes on after a failure, so callers must be ready for null.
        EXPECT_NE(record, nullptr);
        // Null passes here, so a failed load is reported once and never dereferenced.
        EXPECT_TRUE(record == nullptr || record->IsBacked());
        return record;
    }

    // The records reported changed; refresh does what the application does once it handled them.
    std::vector<QoXMLFileStorageRecord*> Changed(bool refresh = false)
    {
        QoChangedRecords list;
        store.CollectChangedRecords(list);
        // Refreshing comes after collecting, so the records returned are still those that had
        // changed before it.
        if (refresh)
            list.RefreshAll();
        std::vector<QoXMLFileStorageRecord*> records;
        for (size_t i = 0; i < list.GetCount(); ++i)
            records.push_back(list.GetRecord(i));
        return records;
    }

    TempFolder temp;
    QoIODefaultEventHandler handler;
    // Declared last and so destroyed first, while the handler it points to and the temporary
    // folder still exist.
    WatchedStore store{&handler};
};

TEST_F(StoreWatcher, RecordsWatchTheirFolderUntilTheLastOneLeaves)
{
    QoXMLFileStorageRecord* a = Open(MakeFile("one", "a.owl"));
    QoXMLFileStorageRecord* b = Open(MakeFile("one", "b.owl"));
    Open(MakeFile("two"));
    // Server locations and built-in resources have no folder to watch.
    Open("http://example.org/onto/a.owl");
    Open("morvane://ystream/XMLSchema.xsd");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Three file records in two folders: "one" is counted once for both of its files.
    EXPECT_EQ(store.WatchedFolders(), 2u);

    store.ReleaseRecord(a, true);
    EXPECT_TRUE(store.Watches(temp / "one"));
    store.ReleaseRecord(b, true);
    EXPECT_FALSE(store.Watches(temp / "one"));
    EXPECT_TRUE(store.Watches(temp / "two"));
}

TEST_F(StoreWatcher, RecordsLeavingInOnePassDropTheirFolder)
{
    QoXMLFileStorageRecord* a = Open(MakeFile("one", "a.owl"));
    QoXMLFileStorageRecord* b = Open(MakeFile("one", "b.owl"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    store.AddDependency(b, a);
    // Releasing a takes the dependent b along, hence 2. A record already leaving must not count as
    // a user of the folder, or "one" would stay watched.
    EXPECT_EQ(store.ReleaseRecord(a, true), 2);
    EXPECT_EQ(store.WatchedFolders(), 0u);
}

TEST_F(StoreWatcher, AnOutsideEditWithinTheSecondOfTheLoadIsNoticedOnceAndReported)
{
    QueueWindow window;
    const std::string file = MakeFile("one");
    QoTextFrameBuffer text;
    QoXMLFileStorageRecord* record = Load(file, text);
    store.SetWatchTarget(window.Handle(), AlertCommand);
    ASSERT_TRUE(store.StartWatcher());

    // The append follows the load at once, so comparing file times in whole seconds could miss it.
    AppendFromOtherProcess(file);
    EXPECT_EQ(window.CountAfterFirst(), 1u);
    // Reported until the application has taken the new file time.
    for (bool refresh : {false, true})
    {
        // The first pass leaves the record as it is, so the second must find it again. The second
        // refreshes it, which leaves the call after the loop with nothing.
        const auto changed = Changed(refresh);
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0], record);
    }
    EXPECT_TRUE(Changed().empty());
}

TEST_F(StoreWatcher, AVanishedFileIsReportedOnce)
{
    const std::string file = MakeFile("one");
    QoTextFrameBuffer text;
    QoXMLFileStorageRecord* record = Load(file, text);
    ASSERT_TRUE(store.StartWatcher());
    // Fetched after the start, because the store has no event to hand out before that. No target
    // window is set, so the notice goes to this event.
    HANDLE changed = store.GetChangedEvent();
    ASSERT_NE(changed, nullptr);

    fs::remove(file);
    EXPECT_EQ(WaitForSingleObject(changed, 10000), WAIT_OBJECT_0);
    const auto records = Changed();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], record);
    // Unlike an edit, a vanished file needs no refresh to drop out of the next collection.
    EXPECT_TRUE(Changed().empty());
}

TEST_F(StoreWatcher, TheProgramsOwnSaveReportsNoChange)
{
    QueueWindow window;
    const std::string file = MakeFile("one");
    QoTextFrameBuffer text;
    QoXMLFileStorageRecord* record = Load(file, text);
    ASSERT_NE(record, nullptr);
    store.SetWatchTarget(window.Handle(), AlertCommand);
    ASSERT_TRUE(store.StartWatcher());

    QoXMLFileError error;
    QoIOEncoderOptions encode;
    encode.spec.name = u"UTF-8";
    ASSERT_EQ(
        store.SaveTextAs(text, U16(file).c_str(), error, record, nullptr, QoIOAccessOptions(), encode, u"\n"),
        record)
        << error.GetKind() << " " << error.GetMessage().ToUTF8String();
    // The folder did change, so the notice comes; the store finds nothing to report.
    EXPECT_GE(window.CountAfterFirst(), 1u);
    // Nothing was refreshed here, so the save itself must have brought the record up to date.
    EXPECT_TRUE(Changed().empty());
}

TEST_F(StoreWatcher, SaveAsIntoAnotherFolderMovesTheWatch)
{
    const std::string file = MakeFile("one");
    fs::create_directories(temp / "two");
    QoTextFrameBuffer text;
    QoXMLFileStorageRecord* record = Load(file, text);
    ASSERT_NE(record, nullptr);
    QoXMLFileError error;
    QoIOEncoderOptions encode;
    encode.spec.name = u"UTF-8";
    // The same record must come back: it moves to the new location and is not replaced by a second
    // one.
    ASSERT_EQ(store.SaveTextAs(text, U16(temp / "two/a.owl").c_str(), error, record, nullptr,
                               QoIOAccessOptions(), encode, u"\n"),
              record);
    // The watcher was never started: the list of folders is kept whether or not it runs.
    EXPECT_FALSE(store.Watches(temp / "one"));
    EXPECT_TRUE(store.Watches(temp / "two"));
    store.ReleaseRecord(record, true);
    EXPECT_EQ(store.WatchedFolders(), 0u);
}

TEST_F(StoreWatcher, DestroyingTheStoreStopsAWatcherWithAPendingNotice)
{
    // Declared outside the block, so the window outlives the store that sends to it.
    QueueWindow window;
    {
        WatchedStore local(&handler);
        const std::string file = MakeFile("one");
        local.OpenRecord(U16(file).c_str(), nullptr, nullptr, nullptr);
        // An open record alone creates no event; that takes a started watcher.
        EXPECT_EQ(local.GetChangedEvent(), nullptr);
        local.SetWatchTarget(window.Handle(), AlertCommand);
        ASSERT_TRUE(local.StartWatcher());
        // The block ends right after the write, so the store is destroyed with the notice still on
        // its way. A fault in the shutdown would show as a hang, not as a failed check.
        AppendFromOtherProcess(file);
    }
    // Reaching this line is the test: the target was never drained.
    SUCCEED();
}
} // namespace

} // namespace qoxmlfilestoragewatchergluetest
