/*
 * Drives the Win32 registry calls against hive files in a temporary folder and checks both what
 * reads back and what stands on disk. The fixture points MORVANE_REGISTRY_DIR at its folder and
 * drops the loaded hives, so its tests start from files of their own; Restart drops them again to
 * force a new read. Tests of file writes keep a hard link to the old file and compare the two, and
 * tests of several processes open further Hive objects on the same file. The last two tests need
 * no fixture: they cover the places of the hives and the named mutexes.
 */
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/win32/LastError.h"
#include "platform/win32/Mutexes.h"
#include "platform/win32/PathText.h"
#include "platform/win32/RegistryHive.h"
#include "tests/support/TempFolder.h"

namespace
{
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable is set before the hives are dropped, so the next access loads from this
        // folder and not from one an earlier test used.
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
    }
    void TearDown() override
    {
        // The hives go while the variable still names the folder; the folder member itself is
        // destroyed after TearDown.
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }

    // A fresh start of the program: the hives are read from their files again.
    static void Restart() { QoRegistryForgetHives(); }

    // Makes the missing keys along the path, or opens the key that is there. A failure is recorded
    // but does not stop the test. The caller must close the handle, since an open key holds back
    // the write of the file.
    static HKEY Create(HKEY root, const char16_t* path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(0, RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        return key;
    }
    static void SetText(HKEY key, const char16_t* name, const std::u16string& text)
    {
        // The size is in bytes and includes the terminator: "one" takes (3 + 1) * 2 = 8.
        ASSERT_EQ(0, RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>((text.size() + 1) * 2)));
    }
    static void SetNumber(HKEY key, const char16_t* name, DWORD number)
    {
        ASSERT_EQ(0, RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4));
    }
    // Tells a missing key from a missing value by two marker texts, so a test can check which of
    // them is gone. A text that does not fit the buffer also comes back as "<no value>".
    static std::u16string Text(HKEY root, const char16_t* path, const char16_t* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != 0)
            return u"<no key>";
        // Zeroed, so that a shorter value stored without a terminator still ends in the buffer.
        char16_t buffer[256] = {};
        DWORD size = sizeof buffer, type = 0;
        const LSTATUS status =
            RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        return status != 0 ? u"<no value>" : std::u16string(buffer);
    }
    std::string UserFile() const { return folder / "user.reg"; }

    TempFolder folder;
};

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirCase)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\MiXed\\Inner");
    SetText(key, u"ValueName", u"one");
    SetText(key, u"VALUENAME", u"two"); // the same value
    SetNumber(key, u"Zeta", 1);
    SetNumber(key, u"alpha", 2);
    ASSERT_EQ(0, RegCloseKey(key));
    Restart();

    EXPECT_EQ(u"two", Text(HKEY_CURRENT_USER, u"SOFTWARE\\mixed\\inner", u"valuename"));
    HKEY software = nullptr;
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"software", 0, KEY_READ, &software));
    char16_t name[64];
    // Counted in characters, not bytes. On return it holds the length without the terminator, 5
    // for "MiXed".
    DWORD size = 64;
    ASSERT_EQ(0, RegEnumKeyExW(software, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"MiXed", std::u16string(name));
    EXPECT_EQ(5u, size);
    RegCloseKey(software);

    HKEY inner = nullptr;
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\MiXed\\Inner", 0, KEY_READ, &inner));
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i)
    {
        // The call replaces size by the length of the name found, so it is set anew for each one.
        // Left at 4 after "Zeta", it would be too small for "alpha" and end the loop early.
        size = 64;
        if (RegEnumValueW(inner, i, name, &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        names.emplace_back(name);
    }
    RegCloseKey(inner);
    // Values come in the order they were first set, with the case of their first name.
    EXPECT_EQ((std::vector<std::u16string>{u"ValueName", u"Zeta", u"alpha"}), names);
}

TEST_F(RegistryTest, SubKeysEnumerateInNameOrderIgnoringCase)
{
    for (const char16_t* name : {u"b", u"A", u"c", u"B2"})
        RegCloseKey(Create(HKEY_CURRENT_USER, (std::u16string(u"K\\") + name).c_str()));
    HKEY key = Create(HKEY_CURRENT_USER, u"K");
    std::vector<std::u16string> names;
    char16_t name[16];
    DWORD size = 16;
    for (DWORD i = 0; size = 16, RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == 0;
         ++i)
        names.emplace_back(name);
    RegCloseKey(key);
    // Without regard to case "b" is a prefix of "B2" and comes first. A plain comparison of
    // character codes would give A, B2, b, c instead.
    EXPECT_EQ((std::vector<std::u16string>{u"A", u"b", u"B2", u"c"}), names);
}

// Every value keeps its type and its bytes exactly, also texts without a terminator, of odd length
// or with characters the text file must escape.
TEST_F(RegistryTest, ValuesKeepTypeAndBytesAcrossARestart)
{
    struct Case
    {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // The texts are little-endian UTF-16. In Escapes the pair 0x00, 0xD8 is the lone surrogate
    // D800, which has no valid UTF-8 form and so cannot stand in the file as it is. ShortNumber is
    // a REG_DWORD of two bytes: the size must come from the data, not from the type.
    const std::vector<Case> cases = {
        {u"Text", REG_SZ, {'a', 0, 'b', 0, 0, 0}},
        {u"NoTerminator", REG_SZ, {'a', 0, 'b', 0}},
        {u"OddLength", REG_SZ, {'a', 0, 'b'}},
        {u"Empty", REG_SZ, {}},
        {u"EmbeddedZero", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}},
        {u"Escapes", REG_SZ, {'"', 0, '\\', 0, 1, 0, '\n', 0, 0x00, 0xD8, 0xE9, 0, 0, 0}},
        {u"Expand", REG_EXPAND_SZ, {'%', 0, 'X', 0, '%', 0, 0, 0}},
        {u"Number", REG_DWORD, {1, 2, 3, 4}},
        {u"ShortNumber", REG_DWORD, {1, 2}},
        {u"Binary", REG_BINARY, {0, 0xFF, 0x10}},
        {u"Quad", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0x80}},
        {u"Multi", REG_MULTI_SZ, {'a', 0, 0, 0, 0, 0}},
        {u"", REG_SZ, {'d', 0, 0, 0}},
        {u"Name with \"quotes\" and \\ ]", REG_DWORD, {0, 0, 0, 0}},
    };
    // The bracket in the key's name is the character that closes a key line in the file, so the
    // name must survive that as well.
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Types\\Odd]%Name");
    for (const Case& c : cases)
        ASSERT_EQ(0,
                  RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())));
    ASSERT_EQ(0, RegCloseKey(key));
    Restart();

    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\types\\odd]%name", 0, KEY_READ, &key));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QoUTF16ToUTF8(c.name));
        DWORD type = 0, size = 0;
        // Without a buffer the call reports just type and size; the second call then reads into a
        // buffer of exactly that size. For Empty that is 0 bytes, which must still succeed.
        ASSERT_EQ(0, RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &size));
        EXPECT_EQ(c.type, type);
        std::vector<BYTE> data(size);
        ASSERT_EQ(0, RegQueryValueExW(key, c.name, nullptr, &type, data.data(), &size));
        EXPECT_EQ(c.data, data);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, AValueChangesItsTypeInPlace)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"T");
    SetText(key, u"V", u"text");
    // "v" names the value just set as "V", so the ten bytes of text give way to a number of four
    // bytes, and no second value appears.
    SetNumber(key, u"v", 7);
    DWORD type = 0, number = 0, size = 4;
    ASSERT_EQ(0, RegQueryValueExW(key, u"V", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ(7u, number);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ErrorCodes)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"E");
    SetText(key, u"Long", u"abcdef");
    HKEY readOnly = nullptr;
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"E", 0, KEY_READ, &readOnly));
    HKEY none = nullptr, machine = nullptr;
    char16_t buffer[4];
    DWORD size = sizeof buffer, type = 0, one = 1;
    // The calls run while the array is filled, from top to bottom, and lean on that order: E\Sub
    // is made after the enumeration that must find no sub-key, and readOnly is closed after the
    // write through it was refused. The codes are 2 not found, 5 access denied, 6 invalid handle,
    // 234 more data and 259 no more items.
    struct Case
    {
        const char* what;
        LSTATUS got;
        LSTATUS expected;
    } cases[] = {
        {"open a missing key", RegOpenKeyExW(HKEY_CURRENT_USER, u"E\\Missing", 0, KEY_READ, &none), 2},
        {"query a missing value", RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, nullptr), 2},
        {"buffer too small",
         RegQueryValueExW(key, u"Long", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), 234},
        {"delete a missing value", RegDeleteValueW(key, u"Missing"), 2},
        {"write through a read-only key",
         RegSetValueExW(readOnly, u"X", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), 5},
        {"create under the machine hive",
         RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &machine,
                         nullptr),
         5},
        {"open the machine hive for writing",
         RegOpenKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_ALL_ACCESS, &machine), 5},
        {"enumerate past the end", RegEnumKeyExW(key, 0, buffer, &size, nullptr, nullptr, nullptr, nullptr),
         259},
        {"delete a key with sub-keys",
         (RegCloseKey(Create(key, u"Sub")), RegDeleteKeyW(HKEY_CURRENT_USER, u"E")), 5},
        {"use a closed key",
         (RegCloseKey(readOnly), RegQueryValueExW(readOnly, u"Long", nullptr, &type, nullptr, nullptr)), 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.got) << c.what;
    // "abcdef" needs (6 + 1) * 2 = 14 bytes and the buffer has 8. The calls after that query must
    // leave the reported size alone.
    EXPECT_EQ(14u, size) << "the size needed, terminator included";
    RegCloseKey(key);
}

TEST_F(RegistryTest, ClassesRootMergesTheUserOverTheMachine)
{
    // The calls refuse writes to the machine hive, so its file is written by hand, before the
    // first access loads it. In the file "@" stands for the value without a name.
    TempFolder::Write(folder / "machine.reg",
                      "; Morvane registry 1\n[]\n[Software\\Classes\\.rdf]\n@=sz:\"MachineProg\"\n"
                      "\"Only\"=sz:\"machine\"\n[Software\\Classes\\MachineOnly]\n; end\n");
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Classes\\.rdf");
    SetText(key, u"", u"UserProg");
    RegCloseKey(key);
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Classes\\UserOnly"));

    // A null name and an empty one both mean the default value. The user's text hides the
    // machine's, while "Only", which the user's key lacks, still shows through from the machine
    // hive.
    EXPECT_EQ(u"UserProg", Text(HKEY_CLASSES_ROOT, u".RDF", nullptr));
    EXPECT_EQ(u"machine", Text(HKEY_CLASSES_ROOT, u".rdf", u"Only"));
    EXPECT_EQ(u"MachineProg", Text(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.rdf", u""));
    std::vector<std::u16string> names;
    char16_t name[32];
    DWORD size;
    for (DWORD i = 0;
         size = 32, RegEnumKeyExW(HKEY_CLASSES_ROOT, i, name, &size, nullptr, nullptr, nullptr, nullptr) == 0;
         ++i)
        names.emplace_back(name);
    // ".rdf" is in both hives but is listed once, and the merged list is in name order like that
    // of a single hive.
    EXPECT_EQ((std::vector<std::u16string>{u".rdf", u"MachineOnly", u"UserOnly"}), names);

    // Writes through the merged root land in the user's hive.
    ASSERT_EQ(
        0, RegCreateKeyExW(HKEY_CLASSES_ROOT, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    SetText(key, u"", u"x");
    RegCloseKey(key);
    EXPECT_EQ(u"x", Text(HKEY_CURRENT_USER, u"Software\\Classes\\New", u""));
    EXPECT_EQ(0, RegDeleteKeyW(HKEY_CLASSES_ROOT, u"New"));
    EXPECT_EQ(u"<no key>", Text(HKEY_CLASSES_ROOT, u"New", u""));
    // MachineOnly has no key in the user's hive that could be deleted, so the call is refused.
    EXPECT_EQ(5, RegDeleteKeyW(HKEY_CLASSES_ROOT, u"MachineOnly")) << "the machine's keys stay";
}

TEST_F(RegistryTest, TheFileIsWrittenOnceWhenTheLastKeyCloses)
{
    HKEY outer = Create(HKEY_CURRENT_USER, u"Software\\W");
    HKEY inner = Create(outer, u"Inner");
    SetNumber(inner, u"A", 1);
    SetNumber(outer, u"B", 2);
    RegCloseKey(inner);
    // The outer handle is still open, so closing the inner one must not write yet.
    EXPECT_FALSE(std::filesystem::exists(UserFile()));
    ASSERT_EQ(0, RegCloseKey(outer));
    const std::string text = TempFolder::Read(UserFile());
    // A parent stands before its sub-keys and each key is followed by its own values. So "B" comes
    // before "A", although it was set later.
    EXPECT_EQ(
        "; Morvane registry 1\n[]\n[Software]\n[Software\\W]\n\"B\"=dword:00000002\n[Software\\W\\Inner]\n"
        "\"A\"=dword:00000001\n; end\n",
        text);
    // A write with no key open reaches the file at once.
    SetNumber(HKEY_CURRENT_USER, u"Top", 3);
    EXPECT_NE(text, TempFolder::Read(UserFile()));
    // The lock file stays beside the hive, and no temporary file is left from the writes.
    EXPECT_EQ((std::vector<std::string>{"user.reg", "user.reg.lock"}), folder.Names());
}

TEST_F(RegistryTest, ABatchWritesTheFileOnceAtItsEnd)
{
    SetNumber(HKEY_CURRENT_USER, u"Before", 1);
    const std::string before = TempFolder::Read(UserFile());
    {
        QoRegistryWriteBatch batch;
        {
            // Batches nest. The end of this one writes nothing, because the outer one is still
            // open.
            QoRegistryWriteBatch inner;
            HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Layout");
            SetNumber(key, u"A", 1);
            RegCloseKey(key);
        }
        // Keys closed, values written with no key open, a key deleted: all wait for the batch.
        SetNumber(HKEY_CURRENT_USER, u"Top", 2);
        HKEY gone = Create(HKEY_CURRENT_USER, u"Software\\Gone");
        RegCloseKey(gone);
        ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Gone"));
        // Compared with the text from before the batch: neither the closed keys nor the writes
        // without an open key have reached the file.
        EXPECT_EQ(before, TempFolder::Read(UserFile()));
        // What the batch wrote reads back before it ends.
        HKEY key = nullptr;
        ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Layout", 0, KEY_READ, &key));
        DWORD value = 0, size = 4;
        EXPECT_EQ(0, RegQueryValueExW(key, u"A", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size));
        EXPECT_EQ(1u, value);
        RegCloseKey(key);
    }
    // "Gone" was made and deleted within the batch and leaves no trace in the file.
    EXPECT_EQ("; Morvane registry 1\n[]\n\"Before\"=dword:00000001\n\"Top\"=dword:00000002\n[Software]\n"
              "[Software\\Layout]\n\"A\"=dword:00000001\n; end\n",
              TempFolder::Read(UserFile()));
    // A batch that wrote nothing leaves the file alone; a key still open after it writes at its close.
    HKEY open = Create(HKEY_CURRENT_USER, u"Software\\Late");
    {
        QoRegistryWriteBatch batch;
    }
    SetNumber(open, u"L", 3);
    {
        // "L" is pending when this batch ends, but the open handle still holds the write back
        // until its close below.
        QoRegistryWriteBatch batch;
    }
    EXPECT_EQ(std::string::npos, TempFolder::Read(UserFile()).find("Late"));
    RegCloseKey(open);
    EXPECT_NE(std::string::npos, TempFolder::Read(UserFile()).find("\"L\"=dword:00000003"));
}

// Setting a value to what it holds writes no file; a change writes it once. A hard link keeps the
// file seen before alive, so a written file (a new one renamed over it) always has another inode.
TEST_F(RegistryTest, AValueSetToWhatItHoldsWritesNothingAndAChangeWritesOnce)
{
    const std::u16string text = u"layout";
    // The same 14 bytes that SetText stores for the text above: six letters and the terminator,
    // two bytes each.
    const BYTE textBytes[] = {'l', 0, 'a', 0, 'y', 0, 'o', 0, 'u', 0, 't', 0, 0, 0};
    const DWORD seven = 7, eight = 8;
    const BYTE raw[] = {1, 2, 3};
    struct SetCase
    {
        const char* label;
        const char16_t* name;
        DWORD type;
        const void* data;
        DWORD size;
        bool writes;
    };
    // The cases build on each other and must keep their order. Number is 7 until the third case
    // makes it 8, so a later case that set 7 would count as a write.
    const SetCase cases[] = {
        {"the same number", u"Number", REG_DWORD, &seven, 4, false},
        {"the same number, the name in other case", u"NUMBER", REG_DWORD, &seven, 4, false},
        {"another number", u"Number", REG_DWORD, &eight, 4, true},
        {"the same text", u"Text", REG_SZ, textBytes, sizeof textBytes, false},
        {"the same text as another type", u"Text", REG_EXPAND_SZ, textBytes, sizeof textBytes, true},
        {"the same bytes", u"Raw", REG_BINARY, raw, 3, false},
        {"fewer of the same bytes", u"Raw", REG_BINARY, raw, 2, true},
        {"the same empty value", u"Empty", REG_BINARY, nullptr, 0, false},
        {"a new value", u"New", REG_DWORD, &seven, 4, true},
    };
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Same");
    SetNumber(key, u"Number", 7);
    SetText(key, u"Text", text);
    ASSERT_EQ(0, RegSetValueExW(key, u"Raw", 0, REG_BINARY, raw, 3));
    ASSERT_EQ(0, RegSetValueExW(key, u"Empty", 0, REG_BINARY, nullptr, 0));
    RegCloseKey(key);
    const std::string seen = UserFile() + ".seen";
    for (const SetCase& c : cases)
    {
        // The old link must go first, since create_hard_link fails when the name exists. The new
        // one then marks the file as it is before this case.
        std::filesystem::remove(seen);
        std::filesystem::create_hard_link(UserFile(), seen);
        const std::string before = TempFolder::Read(UserFile());
        ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Same", 0, KEY_ALL_ACCESS, &key));
        EXPECT_EQ(0, RegSetValueExW(key, c.name, 0, c.type, static_cast<const BYTE*>(c.data), c.size))
            << c.label;
        // The last open key closes here, so this is the point where a change reaches the file.
        RegCloseKey(key);
        // equivalent is true while both names lead to the same file, which means that no new file
        // was renamed over user.reg.
        EXPECT_EQ(c.writes, !std::filesystem::equivalent(UserFile(), seen)) << c.label;
        EXPECT_EQ(c.writes, before != TempFolder::Read(UserFile())) << c.label;
        // Read back after a restart: the value as set, in any case.
        Restart();
        ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Same", 0, KEY_READ, &key));
        BYTE back[32] = {};
        DWORD type = 0, size = sizeof back;
        ASSERT_EQ(0, RegQueryValueExW(key, c.name, nullptr, &type, back, &size)) << c.label;
        RegCloseKey(key);
        EXPECT_EQ(c.type, type) << c.label;
        ASSERT_EQ(c.size, size) << c.label;
        // The empty case has null data, which memcmp must not be given even for a length of 0.
        EXPECT_EQ(0, c.size == 0 ? 0 : std::memcmp(back, c.data, c.size)) << c.label;
    }
    std::filesystem::remove(seen);
    // A handle opened for reading is refused even a value it would not change.
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Same", 0, KEY_READ, &key));
    EXPECT_EQ(5, RegSetValueExW(key, u"New", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4))
        << "access denied";
    RegCloseKey(key);
}

// Changes that come back to what the file holds (a key created again, a key deleted and written
// anew, a value changed and set back in one batch) leave the file as it is: the same inode, no
// temporary left; one that changes it is still written.
TEST_F(RegistryTest, ChangesThatLeaveTheTextAsItIsWriteNoFile)
{
    // Visible is set before Name. That order is part of the file's text, and the case that writes
    // the values the other way round depends on it.
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Layout\\Bar");
    SetNumber(key, u"Visible", 1);
    SetText(key, u"Name", u"Main");
    RegCloseKey(key);
    struct Case
    {
        const char* label;
        // A plain function pointer is enough, because the lambdas capture nothing and use the
        // fixture's static helpers. An ASSERT that fails inside one leaves just that lambda.
        void (*change)();
        bool writes;
    };
    const Case cases[] = {
        {"the keys created again", [] { RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Layout\\Bar")); },
         false},
        {"the key deleted and written anew",
         []
         {
             // Without a batch the delete would be written at once, as no key is open, and the
             // file would be replaced even though its text comes back in the end.
             QoRegistryWriteBatch batch;
             ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Layout\\Bar"));
             HKEY bar = Create(HKEY_CURRENT_USER, u"Software\\Layout\\Bar");
             SetNumber(bar, u"Visible", 1);
             SetText(bar, u"Name", u"Main");
             RegCloseKey(bar);
         },
         false},
        {"a value changed and set back",
         []
         {
             QoRegistryWriteBatch batch;
             HKEY bar = Create(HKEY_CURRENT_USER, u"Software\\Layout\\Bar");
             // The 0 exists only within the batch. At its end the value is 1 again, so the text
             // equals the file.
             SetNumber(bar, u"Visible", 0);
             SetNumber(bar, u"Visible", 1);
             RegCloseKey(bar);
         },
         false},
        {"the values written again in another order",
         []
         {
             QoRegistryWriteBatch batch;
             ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Layout\\Bar"));
             HKEY bar = Create(HKEY_CURRENT_USER, u"Software\\Layout\\Bar");
             // Values stand in the order they were first set, and the delete forgot the old order.
             // Name before Visible is therefore another text with the same content.
             SetText(bar, u"Name", u"Main");
             SetNumber(bar, u"Visible", 1);
             RegCloseKey(bar);
         },
         true},
        {"a value changed",
         []
         {
             HKEY bar = Create(HKEY_CURRENT_USER, u"Software\\Layout\\Bar");
             SetNumber(bar, u"Visible", 0);
             RegCloseKey(bar);
         },
         true},
    };
    const std::string seen = UserFile() + ".seen";
    for (const Case& c : cases)
    {
        std::filesystem::remove(seen);
        std::filesystem::create_hard_link(UserFile(), seen);
        const std::string before = TempFolder::Read(UserFile());
        // A batch in the change ends before this returns, so the write, if there is one, has
        // happened by the checks below.
        c.change();
        EXPECT_EQ(c.writes, !std::filesystem::equivalent(UserFile(), seen)) << c.label;
        EXPECT_EQ(c.writes, before != TempFolder::Read(UserFile())) << c.label;
        EXPECT_EQ((std::vector<std::string>{"user.reg", "user.reg.lock", "user.reg.seen"}), folder.Names())
            << c.label;
        // Nothing stays pending: the next restart reads what was set.
        Restart();
        // In each case Name ends up as "Main", also where the file was left alone, so a lost
        // change would show here.
        EXPECT_EQ(u"Main", Text(HKEY_CURRENT_USER, u"Software\\Layout\\Bar", u"Name")) << c.label;
    }
    std::filesystem::remove(seen);
}

// An empty key deleted and made again under its name (a list of keys written anew) leaves the file as
// it is; any other end of such a change is written.
TEST_F(RegistryTest, AnEmptyKeyDeletedAndMadeAgainWritesNoFile)
{
    struct Case
    {
        const char* label;
        void (*change)();
        bool writes;
        std::vector<std::u16string> keys; // under "Bars" after a restart
    };
    const Case cases[] = {
        {"made again",
         []
         {
             QoRegistryWriteBatch batch;
             ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Bars\\Empty"));
             RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Bars\\Empty"));
         },
         false, {u"Empty", u"Full"}},
        {"made again, its parents named in other case",
         []
         {
             // The parents were not deleted and keep the names they have. "Empty" itself is
             // spelled as before, so the text does not change.
             QoRegistryWriteBatch batch;
             ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\bars\\Empty"));
             RegCloseKey(Create(HKEY_CURRENT_USER, u"software\\BARS\\Empty"));
         },
         false, {u"Empty", u"Full"}},
        {"deleted", [] { ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Bars\\Empty")); }, true,
         {u"Full"}},
        {"made again in other case",
         []
         {
             QoRegistryWriteBatch batch;
             // The old spelling goes with the deleted key. The new one is stored as "EMPTY", which
             // is a change of the text although the name counts as the same.
             ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Bars\\Empty"));
             RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Bars\\EMPTY"));
         },
         true, {u"EMPTY", u"Full"}},
        {"made again with a value",
         []
         {
             QoRegistryWriteBatch batch;
             ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Bars\\Empty"));
             HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Bars\\Empty");
             SetNumber(key, u"Visible", 1);
             RegCloseKey(key);
         },
         true, {u"Empty", u"Full"}},
        {"made again with a key inside",
         []
         {
             // The list below holds just the keys directly under Bars, so it is the same as
             // before; it is the new Inner key that makes the file differ.
             QoRegistryWriteBatch batch;
             ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Bars\\Empty"));
             RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Bars\\Empty\\Inner"));
         },
         true, {u"Empty", u"Full"}},
        {"another key made in its place",
         []
         {
             QoRegistryWriteBatch batch;
             ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Bars\\Empty"));
             RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Bars\\Other"));
         },
         true, {u"Full", u"Other"}},
        {"a key with a value deleted and made again empty",
         []
         {
             // Full had the value Visible. Made again without it, the key has its old name but
             // other content, so the file must be written.
             QoRegistryWriteBatch batch;
             ASSERT_EQ(0, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Bars\\Full"));
             RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Bars\\Full"));
         },
         true, {u"Empty", u"Full"}},
    };
    const std::string seen = UserFile() + ".seen";
    for (const Case& c : cases)
    {
        // Each case needs the same start, whatever the one before left. The file is removed before
        // the restart, so that the next access finds no file and begins with an empty hive.
        std::filesystem::remove(UserFile());
        Restart();
        RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Bars\\Empty"));
        HKEY full = Create(HKEY_CURRENT_USER, u"Software\\Bars\\Full");
        SetNumber(full, u"Visible", 1);
        RegCloseKey(full);
        std::filesystem::remove(seen);
        std::filesystem::create_hard_link(UserFile(), seen);
        // Taken after the setup is on disk, so the comparisons below see the effect of the change
        // alone.
        const std::string before = TempFolder::Read(UserFile());
        c.change();
        EXPECT_EQ(c.writes, !std::filesystem::equivalent(UserFile(), seen)) << c.label;
        EXPECT_EQ(c.writes, before != TempFolder::Read(UserFile())) << c.label;
        Restart();
        EXPECT_EQ((std::vector<std::string>{"user.reg", "user.reg.lock", "user.reg.seen"}), folder.Names())
            << c.label;
        HKEY bars = nullptr;
        ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Bars", 0, KEY_READ, &bars));
        std::vector<std::u16string> keys;
        char16_t name[64];
        // size comes back as the length of the last name, so the loop step sets it to the full
        // buffer again.
        for (DWORD i = 0, size = 64; RegEnumKeyExW(bars, i, name, &size, nullptr, nullptr, nullptr, nullptr) == 0;
             ++i, size = 64)
            keys.emplace_back(name);
        RegCloseKey(bars);
        EXPECT_TRUE(keys == c.keys) << c.label;
    }
    std::filesystem::remove(seen);
}

// A value set to what this process last read, in the turn in which another process changed it, is
// still written: it was set after the other's change.
TEST_F(RegistryTest, AValueSetBackInTheTurnOfAnotherProcesssChangeIsWritten)
{
    using namespace QoRegistryDetail;
    // Starts the counting of turns, and stops it in the destructor so that an ASSERT leaving the
    // test early cannot carry it over into the tests after this one.
    struct Turns
    {
        Turns() { QoRegistryNextTurn(); }
        ~Turns() { StopCountingTurns(); }
    } turns;
    const std::vector<BYTE> one = {1, 0, 0, 0}, two = {2, 0, 0, 0};
    // Each Hive object holds its own view of the file, so two of them stand for two processes
    // within one test.
    Hive mine(UserFile(), true);
    ASSERT_EQ(0, mine.Change({Change::SetValue, {u"Software"}, u"V", REG_DWORD, one}));
    ASSERT_EQ(0, mine.Flush());
    QoRegistryNextTurn();
    // Reads the file in the new turn. From here on "mine" holds V = 1 and has no reason to look
    // again before the next turn.
    mine.Root();
    {
        Hive other(UserFile(), true);
        other.Root();
        ASSERT_EQ(0, other.Change({Change::SetValue, {u"Software"}, u"V", REG_DWORD, two}));
        ASSERT_EQ(0, other.Flush());
    }
    // "mine" still has V = 1 in memory while the file holds 2. If the new value were compared with
    // memory, this would pass for no change and the other's 2 would stay.
    ASSERT_EQ(0, mine.Change({Change::SetValue, {u"Software"}, u"V", REG_DWORD, one}));
    ASSERT_EQ(0, mine.Flush());
    Hive reader(UserFile(), true);
    // Read through a third Hive, so the answer comes from the file and not from what "mine"
    // remembers.
    const Value* value = reader.Root().Find({u"Software"})->FindValue(u"V");
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(one, value->data);
}

// What is compared is the file as it is now: a value another process changed since is set back.
TEST_F(RegistryTest, AValueAnotherProcessChangedIsWrittenAgain)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Shared");
    SetNumber(key, u"V", 1);
    RegCloseKey(key);
    {
        using namespace QoRegistryDetail;
        // Changes the file to V = 2 without the hive behind the Reg calls taking part, as another
        // process would.
        Hive other(UserFile(), true);
        other.Root();
        ASSERT_EQ(0, other.Change({Change::SetValue, {u"Shared"}, u"V", REG_DWORD, {2, 0, 0, 0}}));
        ASSERT_EQ(0, other.Flush());
    }
    // There is no Restart before this. The loaded hive last wrote V = 1 itself, so setting 1 again
    // is written only if the comparison uses the file's present 2.
    key = Create(HKEY_CURRENT_USER, u"Shared");
    SetNumber(key, u"V", 1);
    RegCloseKey(key);
    Restart();
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"Shared", 0, KEY_READ, &key));
    DWORD value = 0, size = 4;
    ASSERT_EQ(0, RegQueryValueExW(key, u"V", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size));
    RegCloseKey(key);
    EXPECT_EQ(1u, value);
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsKeptAsideAndTheDefaultsLoad)
{
    const std::string good = "; Morvane registry 1\n[]\n[K]\n\"V\"=dword:00000001\n; end\n";
    // The first case loses its last 4 bytes, "end" and the line break. The key and value before
    // them are whole, so the missing end mark alone tells that the file was cut. The second stops
    // after 30 bytes, in the middle of the name of V. The binary one gives its length, 12, because
    // its first byte is zero and would end a plain C string.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", good.substr(0, good.size() - 4)},
        {"half a line", good.substr(0, 30)},
        {"empty", ""},
        {"binary", std::string("\x00\x01\xff\xfe garbage", 12)},
        {"not UTF-8", "; Morvane registry 1\n[]\n[K\xC0\xAF]\n; end\n"},
        {"bad syntax", "; Morvane registry 1\n[]\n[K]\nV=dword:1\n; end\n"},
        {"value before any key", "; Morvane registry 1\n\"V\"=dword:00000001\n; end\n"},
        {"unknown escape", "; Morvane registry 1\n[]\n\"V\\q\"=dword:00000001\n; end\n"},
    };
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        // Each case gets a folder of its own, so the files counted below come from this case
        // alone. The Restart makes the next access use it.
        TempFolder scratch;
        setenv("MORVANE_REGISTRY_DIR", scratch.Path().c_str(), 1);
        Restart();
        TempFolder::Write(scratch / "user.reg", bytes);
        ::testing::internal::CaptureStderr();
        // This is the first access after the restart, so it loads the damaged file. K must be
        // missing even where its line was intact: nothing is taken over from such a file.
        EXPECT_EQ(u"<no key>", Text(HKEY_CURRENT_USER, u"K", u"V"));
        const std::string warning = ::testing::internal::GetCapturedStderr();
        std::vector<std::string> names = scratch.Names();
        // The lock file and the file put aside. The damaged text is moved away, so there is no
        // user.reg until something is written.
        ASSERT_EQ(2u, names.size());
        const std::string kept = names[0] == "user.reg.lock" ? names[1] : names[0];
        // rfind from position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(0u, kept.rfind("user.reg.unreadable-", 0));
        EXPECT_EQ(bytes, TempFolder::Read(scratch / kept)) << "kept unchanged";
        EXPECT_NE(std::string::npos, warning.find(kept));

        SetNumber(HKEY_CURRENT_USER, u"Next", 1);
        Restart();
        // The write made a new user.reg beside the lock file and the one put aside.
        EXPECT_EQ(3u, scratch.Names().size());
        DWORD size = 0;
        HKEY key = nullptr;
        ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &key));
        EXPECT_EQ(0, RegQueryValueExW(key, u"Next", nullptr, nullptr, nullptr, &size));
        RegCloseKey(key);
        EXPECT_EQ(bytes, TempFolder::Read(scratch / kept)) << "never overwritten";
    }
}

TEST_F(RegistryTest, TemporaryFilesOfACrashedWriteGoAtTheNextStart)
{
    TempFolder::Write(folder / "user.reg", "; Morvane registry 1\n[]\n[K]\n; end\n");
    TempFolder::Write(folder / "user.reg.tmp-123-456", "; Morvane registry 1\n[]\n[K");
    // K has no value V, so Text gives "<no value>". "<no key>" would mean that user.reg was not
    // loaded.
    EXPECT_NE(u"<no key>", Text(HKEY_CURRENT_USER, u"K", u"V"));
    EXPECT_EQ((std::vector<std::string>{"user.reg", "user.reg.lock"}), folder.Names());
}

// Two instances: each re-reads what the other wrote before writing, so both keep their keys.
TEST_F(RegistryTest, TwoWritersOfOneFileKeepEachOthersChanges)
{
    using namespace QoRegistryDetail;
    Hive first(UserFile(), true), second(UserFile(), true);
    // Both look at the file before either has written, so the view of "second" is out of date by
    // the time it flushes.
    first.Root();
    second.Root();
    ASSERT_EQ(0, first.Change({Change::CreateKey, {u"First"}}));
    ASSERT_EQ(0, second.Change({Change::CreateKey, {u"Second"}}));
    ASSERT_EQ(0, first.Flush());
    ASSERT_EQ(0, second.Change({Change::SetValue, {u"Second"}, u"V", REG_DWORD, {1, 0, 0, 0}}));
    // Writing out its own view whole would drop "First". Its pending changes have to be applied to
    // the file as it is now.
    ASSERT_EQ(0, second.Flush());
    Hive reader(UserFile(), true);
    EXPECT_NE(nullptr, reader.Root().Find({u"First"}));
    ASSERT_NE(nullptr, reader.Root().Find({u"Second"}));
    EXPECT_NE(nullptr, reader.Root().Find({u"Second"})->FindValue(u"V"));
    // And the first instance sees the second's key at its next look.
    EXPECT_NE(nullptr, first.Root().Find({u"second"}));
}

// A program with an event loop looks at the file once per turn of it: the reads of one turn see one
// state of the file, and another process's change shows at the next turn.
TEST_F(RegistryTest, AnotherProcesssChangeIsSeenAtTheNextTurn)
{
    using namespace QoRegistryDetail;
    HKEY key = Create(HKEY_CURRENT_USER, u"Shared");
    SetText(key, u"V", u"first");
    RegCloseKey(key);
    struct Turns
    {
        Turns() { QoRegistryNextTurn(); }
        ~Turns() { StopCountingTurns(); }
    } turns;
    // The first read of this turn. Later reads in the turn keep to what it found, even after the
    // write by "other" below.
    EXPECT_EQ(u"first", Text(HKEY_CURRENT_USER, u"Shared", u"V"));
    {
        Hive other(UserFile(), true);
        other.Root();
        const std::u16string second = u"second";
        // The end lies one past the terminator, so the data has (6 + 1) * 2 = 14 bytes, as SetText
        // would store it.
        std::vector<BYTE> data(reinterpret_cast<const BYTE*>(second.c_str()),
                               reinterpret_cast<const BYTE*>(second.c_str() + second.size() + 1));
        ASSERT_EQ(0, other.Change({Change::SetValue, {u"Shared"}, u"V", REG_SZ, data}));
        ASSERT_EQ(0, other.Flush());
    }
    // The file already holds "second", but the turn has not changed yet.
    EXPECT_EQ(u"first", Text(HKEY_CURRENT_USER, u"Shared", u"V"));
    QoRegistryNextTurn();
    EXPECT_EQ(u"second", Text(HKEY_CURRENT_USER, u"Shared", u"V"));
    // A write within a turn still goes on top of what the other process wrote.
    {
        Hive other(UserFile(), true);
        other.Root();
        ASSERT_EQ(0, other.Change({Change::SetValue, {u"Shared"}, u"W", REG_DWORD, {7, 0, 0, 0}}));
        ASSERT_EQ(0, other.Flush());
    }
    key = Create(HKEY_CURRENT_USER, u"Shared");
    SetText(key, u"X", u"own");
    RegCloseKey(key);
    const std::string text = TempFolder::Read(UserFile());
    // This turn's reads began before "W" was written, so finding it beside "X" shows that the
    // write took the file as it was then.
    EXPECT_NE(std::string::npos, text.find("\"W\"=dword:00000007")) << text;
    EXPECT_NE(std::string::npos, text.find("\"X\"=sz:\"own\"")) << text;
}

TEST_F(RegistryTest, AFailedWriteStaysPendingAndIsReported)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"K");
    SetNumber(key, u"V", 1);
    // A folder in the file's place makes the replacing rename fail, whatever the process's rights.
    std::filesystem::create_directory(UserFile());
    ::testing::internal::CaptureStderr();
    // The close of the last key does the write, so its result is where the caller learns of the
    // failure. The error output is captured to keep it out of the test's own.
    EXPECT_NE(0, RegCloseKey(key));
    ::testing::internal::GetCapturedStderr();
    std::filesystem::remove(UserFile());
    // Nothing was set since the failed close, so what this writes is the change that stayed
    // pending.
    EXPECT_EQ(0, RegFlushKey(HKEY_CURRENT_USER));
    Restart();
    DWORD size = 0;
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"K", 0, KEY_READ, &key));
    EXPECT_EQ(0, RegQueryValueExW(key, u"V", nullptr, nullptr, nullptr, &size));
    RegCloseKey(key);
}

TEST(RegistryFilesTest, TheEnvironmentPlacesTheHives)
{
    // Unset first, because this variable would otherwise decide the folder in place of the XDG
    // ones.
    unsetenv("MORVANE_REGISTRY_DIR");
    setenv("XDG_CONFIG_HOME", "/cfg/home", 1);
    setenv("XDG_CONFIG_DIRS", "/etc/one:/etc/two", 1);
    EXPECT_EQ("/cfg/home/morvane/user.reg", QoRegistryHiveFile(HKEY_CURRENT_USER));
    // XDG_CONFIG_DIRS is a list separated by colons, and the machine hive is placed in its first
    // entry.
    EXPECT_EQ("/etc/one/morvane/machine.reg", QoRegistryHiveFile(HKEY_LOCAL_MACHINE));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
    setenv("HOME", "/home/someone", 1);
    // Without the XDG variables the places are the defaults of that standard: .config in the home
    // folder for the user, /etc/xdg for the machine.
    EXPECT_EQ("/home/someone/.config/morvane/user.reg", QoRegistryHiveFile(HKEY_CURRENT_USER));
    EXPECT_EQ("/etc/xdg/morvane/machine.reg", QoRegistryHiveFile(HKEY_LOCAL_MACHINE));
}

TEST(NamedMutexTest, TimedWaitsSeeTheOwnerAndReleaseFreesIt)
{
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    HANDLE first = CreateMutexW(nullptr, FALSE, u"Software/Morvane/Test");
    HANDLE second = CreateMutexW(nullptr, FALSE, u"Software/Morvane/Test");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // No one holds the mutex yet, so even a wait without a limit returns at once.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, INFINITE));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(second, 0));
    // The thread owns the mutex through the first handle, but a release through the second is
    // refused: the handle that took it must free it.
    EXPECT_FALSE(ReleaseMutex(second));
    EXPECT_EQ(ERROR_NOT_OWNER, GetLastError());
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second, 0));
    EXPECT_TRUE(ReleaseMutex(second));
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    // The locks share one sub-folder, so nothing else appears in the runtime folder itself.
    EXPECT_EQ((std::vector<std::string>{"morvane-locks"}), runtime.Names());
    EXPECT_TRUE(std::filesystem::exists(runtime.Path() / "morvane-locks" / "Software%2FMorvane%2FTest.lock"));
    // The lock file is named after the mutex, and a mutex without a name, which Windows allows, is
    // refused here.
    EXPECT_EQ(nullptr, CreateMutexW(nullptr, FALSE, nullptr));
    unsetenv("XDG_RUNTIME_DIR");
}
} // namespace
