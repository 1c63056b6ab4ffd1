#include "io/store/QoXMLFileStorageWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Events.h"
#include "platform/win32/PathText.h"
#include "tests/io/store/WatcherTestSupport.h"
#include "tests/support/InotifyCounts.h"
#include "tests/support/TempFolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlfilestoragewatchertest
{
namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace watchertest;

QoResourceIdentifier Identifier(const std::string& path)
{
    return QoResourceIdentifier(U16(path).c_str());
}

QoString Folder(const std::string& path)
{
    return QoString(U16(path + "/").c_str());
}

const QoXMLFileStorageWatcher::FolderInUse NotInUse = [](const QoString&) { return false; };

// The folders the process's change notifications watch.
int FolderWatches()
{
    return inotifycount::InotifyWatches();
}

class Watcher : public ::testing::Test
{
protected:
    // A folder of the temporary folder with one file in it; answers the file's path.
    std::string MakeFile(const std::string& folder, const std::string& name = "a.owl")
    {
        fs::create_directories(temp / folder);
        const std::string file = temp / (folder + "/" + name);
        TempFolder::Write(file, "<a/>");
        return file;
    }

    void Watch(QoXMLFileStorageWatcher& watcher, const std::string& file)
    {
        watcher.UpdateWatchedFolder(Identifier(file), 0, NotInUse);
    }

    TempFolder temp;
};

TEST(WatcherFolderPath, OnlyLocalFilesHaveOne)
{
    const struct
    {
        const char16_t* location;
        const char16_t* folder;
    } cases[] = {
        {u"/data/onto/a.owl", u"/data/onto/"},   {u"file:///data/onto/a.owl", u"/data/onto/"},
        {u"/data/Onto/a.owl", u"/data/Onto/"},   {u"/data/onto/set.zip|zip/inner/a.owl", u"/data/onto/"},
        {u"http://example.org/onto/a.owl", u""}, {u"https://example.org/onto/a.owl", u""},
        {u"ftp://example.org/onto/a.owl", u""},  {u"morvane://ystream/XMLSchema.xsd", u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QoUTF16ToUTF8(c.location));
        QoString folder(u"stale");
        QoXMLFileStorageWatcher::GetWatchedFolderPath(folder, QoResourceIdentifier(c.location));
        EXPECT_EQ(std::u16string(folder.c_str()), std::u16string(c.folder));
    }
}

TEST_F(Watcher, RecordsOfOneFolderShareOneEntry)
{
    QoXMLFileStorageWatcher watcher;
    const std::string a = MakeFile("one", "a.owl");
    const std::string b = MakeFile("one", "b.owl");
    Watch(watcher, a);
    Watch(watcher, b);
    EXPECT_EQ(watcher.GetWatchedFolderCount(), 1u);

    // The folder stays while another record lives there, and goes with the last one.
    QoString asked;
    watcher.UpdateWatchedFolder(Identifier(a), 1,
                                [&](const QoString& folder)
                                {
                                    asked = folder;
                                    return true;
                                });
    EXPECT_TRUE(asked == Folder(temp / "one"));
    EXPECT_TRUE(watcher.IsFolderWatched(Folder(temp / "one")));
    watcher.UpdateWatchedFolder(Identifier(b), 1, NotInUse);
    EXPECT_EQ(watcher.GetWatchedFolderCount(), 0u);
}

TEST_F(Watcher, UpdatesThatChangeNothing)
{
    QoXMLFileStorageWatcher watcher;
    const std::string a = MakeFile("one");
    const std::string b = MakeFile("two");
    Watch(watcher, a);
    bool asked = false;
    const QoXMLFileStorageWatcher::FolderInUse ask = [&](const QoString&)
    {
        asked = true;
        return false;
    };
    watcher.UpdateWatchedFolder(Identifier(b), 1, ask); // not watched
    watcher.UpdateWatchedFolder(Identifier(a), 2, ask); // no such mode
    watcher.UpdateWatchedFolder(Identifier(temp / "missing/a.owl"), 0, ask);
    watcher.UpdateWatchedFolder(Identifier("http://example.org/a.owl"), 0, ask);
    watcher.UpdateWatchedFolder(Identifier("morvane://ystream/XMLSchema.xsd"), 0, ask);
    EXPECT_FALSE(asked);
    EXPECT_EQ(watcher.GetWatchedFolderCount(), 1u);
    EXPECT_TRUE(watcher.IsFolderWatched(Folder(temp / "one")));
}

TEST_F(Watcher, FoldersThatDifferInCaseAreDistinct)
{
    QoXMLFileStorageWatcher watcher;
    const std::string lower = MakeFile("onto");
    const std::string upper = MakeFile("Onto");
    Watch(watcher, lower);
    Watch(watcher, upper);
    EXPECT_EQ(watcher.GetWatchedFolderCount(), 2u);
    watcher.UpdateWatchedFolder(Identifier(upper), 1, NotInUse);
    EXPECT_TRUE(watcher.IsFolderWatched(Folder(temp / "onto")));
    EXPECT_FALSE(watcher.IsFolderWatched(Folder(temp / "Onto")));
}

TEST_F(Watcher, SixtyTwoFoldersAreWatchedAndTheSixtyThirdIsNot)
{
    QueueWindow window;
    QoXMLFileStorageWatcher watcher;
    std::vector<std::string> files;
    for (int i = 1; i <= 63; ++i)
        files.push_back(MakeFile("f" + std::to_string(i)));
    const int instances = inotifycount::InotifyInstances();
    const int watches = FolderWatches();
    for (const std::string& file : files)
        Watch(watcher, file);
    EXPECT_EQ(watcher.GetWatchedFolderCount(), 62u);
    // The folders share the process's one inotify instance.
    EXPECT_EQ(FolderWatches(), watches + 62);
    EXPECT_LE(inotifycount::InotifyInstances(), instances + 1);
    EXPECT_TRUE(watcher.IsFolderWatched(Folder(temp / "f62")));
    EXPECT_FALSE(watcher.IsFolderWatched(Folder(temp / "f63")));

    watcher.SetWatchTarget(window.Handle(), AlertCommand);
    ASSERT_TRUE(watcher.StartWatcher());
    // The last handle of the wait still reports.
    AppendFromOtherProcess(files[61]);
    EXPECT_EQ(window.CountAfterFirst(), 1u);

    // A freed place takes the next folder.
    watcher.UpdateWatchedFolder(Identifier(files[0]), 1, NotInUse);
    Watch(watcher, files[62]);
    EXPECT_TRUE(watcher.IsFolderWatched(Folder(temp / "f63")));
    AppendFromOtherProcess(files[62]);
    EXPECT_EQ(window.WaitFor(2), 2u);
}

TEST_F(Watcher, AnEditByAnotherProcessGivesExactlyOneNoticeToTheTarget)
{
    QueueWindow window;
    QoXMLFileStorageWatcher watcher;
    const std::string file = MakeFile("one");
    Watch(watcher, file);
    watcher.SetWatchTarget(window.Handle(), AlertCommand);
    ASSERT_TRUE(watcher.StartWatcher());
    EXPECT_TRUE(watcher.StartWatcher()); // already running

    AppendFromOtherProcess(file);
    EXPECT_EQ(window.CountAfterFirst(), 1u);
    const auto messages = window.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].first, WM_COMMAND);
    EXPECT_EQ(messages[0].second, static_cast<WPARAM>(AlertCommand));
    // With a target window the event stays unset.
    EXPECT_EQ(WaitForSingleObject(watcher.GetChangedEvent(), 0), WAIT_TIMEOUT);
}

TEST_F(Watcher, ABurstOfWritesGivesOneNotice)
{
    QueueWindow window;
    QoXMLFileStorageWatcher watcher;
    const std::string file = MakeFile("one");
    Watch(watcher, file);
    watcher.SetWatchTarget(window.Handle(), AlertCommand);
    ASSERT_TRUE(watcher.StartWatcher());
    // On a loaded machine a step can stall past the quiet period; then the burst really was two.
    auto longestGap = std::chrono::steady_clock::duration::zero();
    auto last = std::chrono::steady_clock::now();
    for (int step = 0; step < 10; ++step)
    {
        TempFolder::Write(file, std::string(step + 1, 'x'));
        const auto now = std::chrono::steady_clock::now();
        longestGap = std::max(longestGap, now - last);
        last = now;
        std::this_thread::sleep_for(20ms);
    }
    const size_t notices = window.CountAfterFirst();
    if (longestGap < 150ms)
        EXPECT_EQ(notices, 1u);
    else
        EXPECT_GE(notices, 1u);
}

TEST_F(Watcher, WithoutATargetTheChangedEventIsSetAndAZeroWaitConsumesIt)
{
    QoXMLFileStorageWatcher watcher;
    EXPECT_EQ(watcher.GetChangedEvent(), nullptr);
    const std::string file = MakeFile("one");
    Watch(watcher, file);
    ASSERT_TRUE(watcher.StartWatcher());
    HANDLE changed = watcher.GetChangedEvent();
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(WaitForSingleObject(changed, 0), WAIT_TIMEOUT);

    fs::remove(file);
    EXPECT_EQ(WaitForSingleObject(changed, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(changed, 0), WAIT_TIMEOUT);

    // Removing the target sends the next notice back to the event; the old window gets nothing.
    QueueWindow window;
    watcher.SetWatchTarget(window.Handle(), AlertCommand);
    TempFolder::Write(file, "<b/>");
    EXPECT_EQ(window.WaitFor(1), 1u);
    watcher.SetWatchTarget(nullptr, 0);
    std::this_thread::sleep_for(Settle); // let a late notice of that write land first
    const size_t before = window.Count();
    fs::remove(file);
    EXPECT_EQ(WaitForSingleObject(changed, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(window.Count(), before);
}

TEST_F(Watcher, FolderChangesWhileRunningTakeEffect)
{
    QueueWindow window;
    QoXMLFileStorageWatcher watcher;
    const std::string a = MakeFile("one");
    const std::string b = MakeFile("two");
    Watch(watcher, a);
    watcher.SetWatchTarget(window.Handle(), AlertCommand);
    ASSERT_TRUE(watcher.StartWatcher());

    // Added after the start: watched without a restart.
    Watch(watcher, b);
    AppendFromOtherProcess(b);
    EXPECT_EQ(window.CountAfterFirst(), 1u);

    // Dropped while the worker waits on it: its changes give no notice, the other folder's do.
    watcher.UpdateWatchedFolder(Identifier(b), 1, NotInUse);
    AppendFromOtherProcess(b);
    AppendFromOtherProcess(a);
    EXPECT_EQ(window.WaitFor(2), 2u);
    std::this_thread::sleep_for(Settle);
    EXPECT_EQ(window.Count(), 2u);
}

TEST_F(Watcher, FolderUpdatesDoNotWaitForNoticesInDelivery)
{
    // The target is never drained while the GUI thread keeps changing the folder list and another
    // thread keeps writing into a watched folder: neither side may wait for the other.
    QueueWindow window;
    QoXMLFileStorageWatcher watcher;
    const std::string watched = MakeFile("watched");
    const std::string churn = MakeFile("churn");
    Watch(watcher, watched);
    watcher.SetWatchTarget(window.Handle(), AlertCommand);
    ASSERT_TRUE(watcher.StartWatcher());

    std::atomic<bool> writing{true};
    std::thread writer(
        [&]
        {
            for (int i = 0; writing; ++i)
            {
                TempFolder::Write(watched, std::to_string(i));
                std::this_thread::sleep_for(std::chrono::milliseconds(i % 2 ? 1 : 250));
            }
        });
    while (window.Count() < 3 && window.WaitFor(window.Count() + 1) > 0)
    {
        for (int i = 0; i < 20; ++i)
        {
            Watch(watcher, churn);
            watcher.SetWatchTarget(window.Handle(), AlertCommand);
            watcher.UpdateWatchedFolder(Identifier(churn), 1, NotInUse);
        }
    }
    writing = false;
    writer.join();
    EXPECT_GE(window.Count(), 3u);
    EXPECT_EQ(watcher.GetWatchedFolderCount(), 1u);
}

TEST_F(Watcher, ShutdownWithAPendingNoticeAndAnUndrainedTargetEnds)
{
    const int before = FolderWatches();
    {
        QueueWindow window;
        QoXMLFileStorageWatcher watcher;
        const std::string file = MakeFile("one");
        Watch(watcher, file);
        watcher.SetWatchTarget(window.Handle(), AlertCommand);
        ASSERT_TRUE(watcher.StartWatcher());
        AppendFromOtherProcess(file);
        // The destructor runs while the notice waits out its quiet period.
    }
    {
        QoXMLFileStorageWatcher watcher;
        ASSERT_TRUE(watcher.StartWatcher());
        watcher.StopWatcher();
        EXPECT_FALSE(watcher.IsRunning());
        // A stopped watcher stays stopped; updates go on without it.
        EXPECT_FALSE(watcher.StartWatcher());
        Watch(watcher, MakeFile("two"));
        EXPECT_EQ(watcher.GetWatchedFolderCount(), 1u);
    }
    {
        // Never started: its folders' notifications close with it as well.
        QoXMLFileStorageWatcher watcher;
        Watch(watcher, MakeFile("three"));
        EXPECT_EQ(FolderWatches(), before + 1);
    }
    EXPECT_EQ(FolderWatches(), before);
}
} // namespace

} // namespace qoxmlfilestoragewatchertest
