/*
 * Tests the settings registry: groups are added to a shared instance, which loads them from the
 * registry, and are saved one at a time or, with a null argument, all together. A save writes a
 * group only when its values differ from what is known to be stored, so many tests compare the
 * state of the hive file before and after. A simulated restart separates what reached the file
 * from what only lived in memory. Group pointers belong to the instance and must be fetched again
 * after a restart. The last tests cover the callbacks that tell a group's owner of its end.
 */
#include "settings/QoSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "settings/QoSettingsGroups.h"
#include "settings/ToRegistryT.h"
#include "tests/settings/SettingsTestSupport.h"

namespace
{
// The order in which groups were serialised for writing.
std::vector<std::string>& SaveLog()
{
    // The log lives as long as the process and is shared by the tests, so a test has to clear it
    // before it counts on its contents.
    static std::vector<std::string> log;
    return log;
}

// Records its tag when it is serialised by a writing serializer of kind 4. Other passes over the
// same method are not logged, so that the log shows the order of the saves alone.
struct LoggedGroup : QoSettingBase
{
    explicit LoggedGroup(const char* tag = "") : tag(tag) {}
    void Serialize(morvane::serialize::Serializer& s) override
    {
        if (s.GetKind() == 4 && s.IsWriting())
            SaveLog().push_back(tag);
        s.SerializeInt(u"Value", &value, 0, morvane::serialize::NoCheckers());
    }
    const char* tag;
    int32_t value = 0;
};

// Names another application and its own class, so its value lies under
// Software\Morvane\Sibling\Common and not below this application's key.
struct OtherAppGroup : QoSettingBase
{
    void Serialize(morvane::serialize::Serializer& s) override
    {
        s.SerializeInt(u"Shared", &value, 0, morvane::serialize::NoCheckers());
    }
    const char16_t* GetApplicationKey() const override { return u"Sibling"; }
    const char16_t* GetClassName() const override { return u"Common"; }
    int32_t value = 0;
};

// Tells whether a file was written between two moments. Replacing the file by a rename changes the
// inode, and writing in place changes the modification time, so equal states mean that neither
// happened.
struct FileState
{
    ino_t inode;
    int64_t modified;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& file)
{
    struct stat status
    {
    };
    EXPECT_EQ(0, ::stat(file.c_str(), &status));
    // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005. Two
    // writes within the same second can still be told apart.
    return {status.st_ino, static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

class QoSettingsTest : public ::testing::Test
{
protected:
    SettingsSandbox sandbox;
};

TEST_F(QoSettingsTest, AGroupWithoutAKeyKeepsItsDefaultsAndAnUnchangedSaveWritesNothing)
{
    auto* group = QoSettings::Instance().AddGroup(new QoUtilSettingFileAlert);
    EXPECT_TRUE(group->watchForFileChanges);
    QoSettings::Instance().SaveSetting(group);
    EXPECT_FALSE(std::filesystem::exists(sandbox.UserFile()));
    // Changed and changed back before the save: nothing either.
    group->watchForFileChanges = false;
    // What counts is the value at the time of the save, not that it was assigned: true, false and
    // true again equals the loaded state.
    group->watchForFileChanges = true;
    QoSettings::Instance().SaveSetting(nullptr);
    EXPECT_FALSE(std::filesystem::exists(sandbox.UserFile()));
}

TEST_F(QoSettingsTest, AChangedGroupWritesAllItsMembersUnderItsClassName)
{
    auto* group = QoSettings::Instance().AddGroup(new QoUtilSettingFileAlert);
    // One member changes, yet both must appear in the file, because a changed group is written as
    // a whole.
    group->askBeforeAutoFileReload = false;
    QoSettings::Instance().SaveSetting(group);
    const std::string file = TempFolder::Read(sandbox.UserFile());
    EXPECT_NE(std::string::npos, file.find("[Software\\Morvane\\Ontoforge\\Settings]\n"
                                           "\"WatchForFileChanges\"=dword:00000001\n"
                                           "\"AskBeforeAutoFileReload\"=dword:00000000\n"));

    // A second save of the unchanged group leaves the file as it is.
    const FileState before = StateOf(sandbox.UserFile());
    QoSettings::Instance().SaveSetting(group);
    QoSettings::Instance().SaveSetting(nullptr);
    EXPECT_EQ(before, StateOf(sandbox.UserFile()));

    SettingsSandbox::Restart();
    // Loading must also set the state that later saves compare with. Otherwise the first save
    // after each start would write the file again.
    auto* again = QoSettings::Instance().AddGroup(new QoUtilSettingFileAlert);
    EXPECT_FALSE(again->askBeforeAutoFileReload);
    QoSettings::Instance().SaveSetting(nullptr);
    EXPECT_EQ(before, StateOf(sandbox.UserFile())) << "loaded, unchanged, not written";
}

TEST_F(QoSettingsTest, GroupsAreVisitedInRegistrationOrderAndDoNotSaveIsHonoured)
{
    SaveLog().clear();
    auto& settings = QoSettings::Instance();
    auto* first = settings.AddGroup(new LoggedGroup("first"));
    auto* skipped = settings.AddGroup(new LoggedGroup("skipped"));
    auto* last = settings.AddGroup(new LoggedGroup("last"));
    // All three differ from the default 0 and so would be written; the middle one is missing from
    // the log only because of its doNotSave flag.
    first->value = skipped->value = last->value = 1;
    skipped->doNotSave = 1;
    settings.SaveSetting(nullptr);
    EXPECT_EQ((std::vector<std::string>{"first", "last"}), SaveLog());
}

TEST_F(QoSettingsTest, AShrunkListStaysShortAfterARestart)
{
    auto* group = QoSettings::Instance().AddGroup(new QoURLParams);
    group->urls = {QoString(u"http://a/"), QoString(u"http://b/"), QoString(u"http://c/")};
    QoSettings::Instance().SaveSetting(group);
    // The list goes from a, b, c to b, c. If the old third item stayed in the registry, the
    // restart would read b, c, c.
    group->urls.erase(group->urls.begin());
    QoSettings::Instance().SaveSetting(group);
    SettingsSandbox::Restart();
    auto* read = QoSettings::Instance().AddGroup(new QoURLParams);
    EXPECT_EQ((qovector<QoString>{QoString(u"http://b/"), QoString(u"http://c/")}), read->urls);
}

// A saved password beyond Latin-1 changes, is saved and reads back changed after a restart (here
// the secrets stay in the process's memory; the process tests use a real secret store).
TEST_F(QoSettingsTest, AChangedPasswordBeyondLatin1IsSavedAcrossRestarts)
{
    // The first two have the same length and differ only in their last letter. Narrowed to Latin-1
    // with a substitute for each letter, they would look equal and the change would go unsaved.
    const QoString passwords[] = {QoString(u"\u043f\u0430\u0440\u043e\u043b\u044c"),
                                  QoString(u"\u043f\u0430\u0440\u043e\u043b\u0438"), QoString(u"plain"),
                                  QoString(u"\u0434\u0430")};
    auto* group = QoSettings::Instance().AddGroup(new QoURLParams);
    group->savePassword = true;
    for (const QoString& password : passwords)
    {
        SCOPED_TRACE(password.ToUTF8String());
        group->password = password;
        QoSettings::Instance().SaveSetting(group);
        SettingsSandbox::Restart();
        // The old group went with the restart, so the loop continues with the newly loaded one.
        // The savePassword flag is set only once, before the loop, and thus has to survive each
        // round as well.
        group = QoSettings::Instance().AddGroup(new QoURLParams);
        EXPECT_TRUE(group->savePassword);
        EXPECT_EQ(password.ToUTF8String(), group->password.ToUTF8String());
    }
}

TEST_F(QoSettingsTest, AFailedSaveIsTriedAgainByTheNextSave)
{
    auto* group = QoSettings::Instance().AddGroup(new QoUtilSettingFileAlert);
    group->watchForFileChanges = false;
    // A directory takes the place of the hive file, since a file cannot be renamed over a
    // directory. Error output is captured meanwhile to keep the expected message out of the test
    // log.
    std::filesystem::create_directory(sandbox.UserFile()); // the replacing rename fails
    ::testing::internal::CaptureStderr();
    QoSettings::Instance().SaveSetting(group);
    ::testing::internal::GetCapturedStderr();
    std::filesystem::remove(sandbox.UserFile());
    // The group has not changed since the failed attempt. It is written now only if that failure
    // did not mark its values as stored.
    QoSettings::Instance().SaveSetting(group);
    SettingsSandbox::Restart();
    EXPECT_FALSE(QoSettings::Instance().AddGroup(new QoUtilSettingFileAlert)->watchForFileChanges);
}

TEST_F(QoSettingsTest, AGroupOfAnotherApplicationIsNotWrittenWhenItsKeyAlreadyHoldsItsValues)
{
    auto* group = QoSettings::Instance().AddGroup(new OtherAppGroup);
    EXPECT_EQ(QoString(u"Software\\Morvane\\Sibling"), QoSettings::RegistryPathFor(group));
    // The sibling application stores the value meanwhile.
    HKEY key = nullptr;
    ASSERT_EQ(0, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Morvane\\Sibling\\Common", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const DWORD three = 3;
    // This goes past the settings registry: the group still holds the 0 it was loaded with while
    // its key now holds 3.
    RegSetValueExW(key, u"Shared", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 4);
    RegCloseKey(key);
    const FileState before = StateOf(sandbox.UserFile());
    // The value differs from the loaded 0 but equals the stored 3, so the save finds nothing to
    // write. The later 4 differs from both and must reach the file.
    group->value = 3;
    QoSettings::Instance().SaveSetting(group);
    EXPECT_EQ(before, StateOf(sandbox.UserFile()));
    EXPECT_EQ(3, group->value);
    group->value = 4;
    QoSettings::Instance().SaveSetting(group);
    EXPECT_NE(before, StateOf(sandbox.UserFile()));
    EXPECT_EQ(4, group->value);
}

TEST_F(QoSettingsTest, ResetGivesDefaultsAndMarkUnsavedGroupsUsesTheGroupsAnswer)
{
    // Answers yes to being left out, whereas the plain LoggedGroup beside it keeps the inherited
    // answer; only the first may end up with doNotSave set.
    struct Excluded : LoggedGroup
    {
        bool ExcludeFromSaveAfterLayoutReset() const override { return true; }
    };
    auto* group = QoSettings::Instance().AddGroup(new Excluded);
    auto* kept = QoSettings::Instance().AddGroup(new LoggedGroup);
    group->value = 9;
    QoSettings::Instance().ResetSetting(group);
    EXPECT_EQ(0, group->value);
    QoSettings::Instance().MarkUnsavedGroups();
    EXPECT_EQ(1, group->doNotSave);
    EXPECT_EQ(0, kept->doNotSave);
}

TEST_F(QoSettingsTest, OwnerCallbacksRunAndReceiversOutliveTheRegistry)
{
    static int released = 0;
    // The static lets the lambda count without a capture. It is reset here because the test may be
    // repeated within one process.
    released = 0;
    struct Receiver : QoSettingsUpdateReceiver
    {
        void SettingsUpdated() override {}
    };
    auto* receiver = new Receiver;
    auto* group =
        QoSettings::Instance().AddGroup(new LoggedGroup, [](QoSettingBase*) { return ++released > 0; });
    receiver->DependOn(group);
    // Depending on the same group twice is deliberate: the end of the registry must still leave
    // the receiver unregistered.
    receiver->DependOn(group);
    QoSettings::DestroyInstance();
    EXPECT_EQ(1, released);
    EXPECT_FALSE(receiver->registered);
    // The receiver is deleted after the registry. Its destructor must cope with that and not
    // create a new instance by asking for one.
    delete receiver;
    EXPECT_FALSE(QoSettings::Exists()) << "a late receiver does not bring the registry back";
}

// A group's owner hears of its end however its values were replaced: assigning a default group over a
// registered one keeps the registered one's callback, and destroying the settings releases it.
TEST_F(QoSettingsTest, AGroupAssignedNewValuesStillTellsItsOwnerWhenItGoes)
{
    static std::vector<QoSettingBase*> released;
    released.clear();
    auto* group = QoSettings::Instance().AddGroup(new LoggedGroup("owned"),
                                                  [](QoSettingBase* gone)
                                                  {
                                                      released.push_back(gone);
                                                      return true;
                                                  });
    // This group was never registered and has no callback. Assigning it must carry over the value,
    // the tag and the base class's doNotSave, but not its lack of a callback.
    LoggedGroup fresh("fresh");
    fresh.value = 7;
    fresh.doNotSave = 1;
    *group = fresh;
    EXPECT_EQ(group->value, 7);
    EXPECT_EQ(group->doNotSave, 1);
    EXPECT_STREQ(group->tag, "fresh");
    QoSettings::DestroyInstance();
    // The size is asserted first because the next line reads element 0. That line compares
    // addresses only, as the group itself is already gone.
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], group);
}
} // namespace
