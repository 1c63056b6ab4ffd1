/*
 * Exercises a tree of section and key objects laid over the registry key of one company and
 * application. Sections are looked up by path and kept, so asking again gives the same object, and
 * the keys they hand out read and write registry values directly. The tests therefore compare
 * object addresses for the tree, and returned values or the user's hive file for what was stored.
 */
#include "settings/QoIniRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/settings/SettingsTestSupport.h"

namespace
{
class QoIniRegistryTest : public ::testing::Test
{
protected:
    SettingsSandbox sandbox;
    QoIniRegistry root{u"Morvane"};
};

TEST_F(QoIniRegistryTest, SectionsAreFoundByPathOnceAndKeepSeparatorsInOneLevel)
{
    QoIniSection* section = root.GetSection(u"View\\Diagram");
    EXPECT_EQ(section, root.GetSection(u"\\\\View\\Diagram"));
    EXPECT_EQ(section, root.GetSection(u"View")->GetSection(u"Diagram"));
    EXPECT_EQ(QoString(u"View\\Diagram"), section->GetPath());
    // Only the root splits a path. A section takes its argument as one level and turns the
    // separator into an underscore.
    QoIniSection* flat = root.GetSection(u"View")->GetSection(u"a\\b");
    EXPECT_EQ(QoString(u"View\\a_b"), flat->GetPath());
    // Case counts in the tree, not in the registry.
    QoIniSection* upper = root.GetSection(u"VIEW\\Diagram");
    EXPECT_NE(section, upper);
    EXPECT_NE(section->GetKey(u"Zoom"), section->GetKey(u"ZOOM"));
    // Two different key objects lead to one stored value, because registry names ignore case: 3
    // written as "Zoom" is read as "zoom".
    section->GetKey(u"Zoom")->SetInt(3);
    EXPECT_EQ(3, upper->GetKey(u"zoom")->GetInt(0));
}

TEST_F(QoIniRegistryTest, ValuesReadAndWriteThroughTheApplicationKey)
{
    QoIniKey* key = root.GetSection(u"Window")->GetKey(u"Colour");
    EXPECT_EQ(42, key->GetInt(42)) << "missing value: the default";
    key->SetBool(true);
    EXPECT_TRUE(key->GetBool(false));
    // A number other than 0 is appended to the value name, so index 3 addresses "Colour3" beside
    // the plain "Colour".
    key->SetString(u"ab", 3);
    EXPECT_EQ(QoString(u"ab"), key->GetString(u"", 3));
    EXPECT_EQ(QoString(u"Colour3"), key->GetValueName(3));
    EXPECT_EQ(QoString(u"Colour"), key->GetValueName(0));
    const std::string file = TempFolder::Read(sandbox.UserFile());
    EXPECT_NE(
        std::string::npos,
        file.find("[Software\\Morvane\\Ontoforge\\Window]\n\"Colour\"=dword:00000001\n\"Colour3\"=sz:\"ab\""))
        << file;

    // A REG_SZ of at most 4 bytes reads as those bytes; a longer one gives the default.
    EXPECT_EQ(-1, key->GetInt(-1, 3));
    // With its terminator "a" takes exactly 4 bytes, 61 00 00 00, which read as a little-endian
    // number give 0x61. The "ab" at index 3 takes 6 bytes and so gave the default.
    key->SetString(u"a", 4);
    EXPECT_EQ(0x61, key->GetInt(-1, 4));
    EXPECT_EQ(1.5, root.ReadDouble(u"Window", u"Colour", 1.5));
    EXPECT_FALSE(root.WriteDouble(u"Window", u"Colour", 2.0));
}

TEST_F(QoIniRegistryTest, ValueNamesAreCachedUntilAWriteAndDeletionForgetsTheKey)
{
    QoIniSection* section = root.GetSection(u"Empty");
    // The list starts with an entry to show that the call replaces its contents even when the
    // section has no values.
    qovector<QoString> names{QoString(u"stale")};
    section->GetValueNames(names);
    EXPECT_TRUE(names.empty());
    // The empty list has been fetched already, so these writes must discard the cached names or A
    // and B would not appear.
    section->GetKey(u"A")->SetInt(1);
    section->GetKey(u"B")->SetInt(2);
    section->GetValueNames(names);
    EXPECT_EQ((qovector<QoString>{QoString(u"A"), QoString(u"B")}), names);
    // DeleteValue also drops the key object, so a pointer fetched before it must not be used to
    // reach the value afterwards.
    QoIniKey* a = section->GetKey(u"A");
    EXPECT_TRUE(section->DeleteValue(u"A"));
    EXPECT_NE(a, section->GetKey(u"A")) << "a new key object";
    section->GetValueNames(names);
    EXPECT_EQ((qovector<QoString>{QoString(u"B")}), names);
    EXPECT_FALSE(section->DeleteValue(u"Missing"));

    qovector<QoString> sections;
    root.EnumSectionNames(sections);
    EXPECT_EQ((qovector<QoString>{QoString(u"Empty")}), sections);
}

TEST_F(QoIniRegistryTest, AReadOnlyRootWithoutItsKeysReadsDefaultsAndWritesNothing)
{
    // Its keys do not exist and it may not create them, so reads fall back to the default and
    // writes report failure.
    QoIniRegistry readOnly(u"Nobody", u"App", HKEY_CURRENT_USER, u"software", false, 0);
    QoIniKey* key = readOnly.GetSection(u"S")->GetKey(u"K");
    EXPECT_EQ(QoString(u"d"), key->GetString(u"d"));
    EXPECT_FALSE(key->SetInt(1, 0));
    EXPECT_FALSE(std::filesystem::exists(sandbox.UserFile()));
    // A company without an application name reaches no key.
    QoIniRegistry noApplication(u"Morvane", u"", HKEY_CURRENT_USER, u"software", true, 0);
    EXPECT_FALSE(noApplication.GetSection(u"S")->GetKey(u"K")->SetInt(1, 0));
}

TEST_F(QoIniRegistryTest, ANumberWhereATextBelongsReadsAsMissing)
{
    QoIniKey* key = root.GetSection(u"Window")->GetKey(u"Title");
    // The number 0x41 is the character code of "A", so reading its bytes as text would give "A"
    // and not the default.
    key->SetInt(0x41);
    EXPECT_EQ(QoString(u"default"), key->GetString(u"default"));
    key->SetString(u"A");
    EXPECT_EQ(QoString(u"A"), key->GetString(u"default"));
}
} // namespace
