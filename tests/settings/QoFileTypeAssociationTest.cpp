#include "settings/QoFileTypeAssociation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/settings/SettingsTestSupport.h"

namespace
{
class QoFileTypeAssociationTest : public ::testing::Test
{
protected:
    // Sets a text under HKEY_CURRENT_USER\Software\Classes\path.
    static void SetUserText(const std::u16string& path, const char16_t* name, const std::u16string& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(0, RegCreateKeyExW(HKEY_CURRENT_USER, (u"Software\\Classes\\" + path).c_str(), 0, nullptr,
                                     0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() * 2 + 2));
        RegCloseKey(key);
    }
    void WriteMachine(const std::string& body)
    {
        TempFolder::Write(sandbox.folder / "machine.reg", "; Morvane registry 1\n[]\n" + body + "; end\n");
        QoRegistryForgetHives();
    }

    SettingsSandbox sandbox;
};

TEST_F(QoFileTypeAssociationTest, EmptyClassRootsOfferNothingAndCleanUpRemovesNothing)
{
    QoFileTypeAssociation association(QoString(u"Onto forge"), QoString(u"rdf"));
    association.SetVersion(QoString(u"5"));
    EXPECT_EQ(QoString(u".rdf"), association.GetExtension());
    EXPECT_EQ(QoString(u"Ontoforge.rdf"), association.GetOwnProgId());
    EXPECT_EQ(QoString(u"Ontoforge.5"), association.GetProductMarker());
    EXPECT_EQ(QoString(u"Edit_with_Morvane_Ontoforge"), association.GetProductVerb());
    EXPECT_FALSE(association.IsOffered());
    EXPECT_FALSE(association.IsDefault());
    association.CleanUp();
    EXPECT_FALSE(std::filesystem::exists(sandbox.UserFile()));
}

TEST_F(QoFileTypeAssociationTest, OfferedAndDefaultFollowTheVerbsThatCarryTheMarker)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::u16string, std::u16string>> verbs; // verb, ProgId
        std::u16string defaultVerb;
        bool offered;
        bool isDefault;
    } cases[] = {
        {"own verb Open", {{u"Edit", u"Other.1"}, {u"open", u"Ontoforge.5"}}, u"", true, true},
        {"own verb, default by product verb",
         {{u"Edit_with_Morvane_Ontoforge", u"Ontoforge.5"}},
         u"Edit_with_Morvane_Ontoforge2",
         true,
         true},
        {"own verb, another default",
         {{u"Edit_with_Morvane_Ontoforge", u"Ontoforge.5"}},
         u"open",
         true,
         false},
        {"another version only", {{u"Open", u"Ontoforge.4"}}, u"edit_with_morvane_ontoforge", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SettingsSandbox fresh;
        SetUserText(u".owl", u"", u"OwlFile");
        for (const auto& [verb, progId] : c.verbs)
            SetUserText(u"OwlFile\\Shell\\" + verb, u"ProgId", progId);
        SetUserText(u"OwlFile\\Shell", u"", c.defaultVerb);
        QoFileTypeAssociation association(QoString(u"Ontoforge"), QoString(u".owl"));
        association.SetVersion(QoString(u"5"));
        EXPECT_EQ(c.offered, association.IsOffered());
        EXPECT_EQ(c.isDefault, association.IsDefault());
    }
}

TEST_F(QoFileTypeAssociationTest, CleanUpRemovesOnlyAStaleExtensionKeyOfItsOwn)
{
    SetUserText(u".own", u"", u"Ontoforge.own");
    SetUserText(u".own\\Sub", u"", u"x");
    SetUserText(u".kept", u"", u"Ontoforge.kept");
    SetUserText(u"Ontoforge.kept", u"", u"exists");
    SetUserText(u".other", u"", u"Other.other");
    for (const char16_t* extension : {u".own", u".kept", u".other"})
        QoFileTypeAssociation(QoString(u"Ontoforge"), QoString(extension)).CleanUp();
    HKEY key = nullptr;
    EXPECT_EQ(2, RegOpenKeyExW(HKEY_CLASSES_ROOT, u".own", 0, KEY_READ, &key));
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CLASSES_ROOT, u".kept", 0, KEY_READ, &key));
    RegCloseKey(key);
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CLASSES_ROOT, u".other", 0, KEY_READ, &key));
    RegCloseKey(key);
}

TEST_F(QoFileTypeAssociationTest, HelpersPreferTheUserAndReadOddTexts)
{
    WriteMachine(
        "[Software\\Classes\\.x]\n@=sz:\"machine\"\n\"Odd\"=hex(1):61,00,62\n\"Number\"=dword:00000001\n");
    QoClassesKeyPair pair;
    pair.Open(QoString(u".x"), true);
    EXPECT_EQ(QoString(u"machine"), pair.ReadValue(u""));
    QoString text;
    EXPECT_TRUE(ReadRegistryString(pair.MachineKey(), u"Odd", text));
    EXPECT_EQ(QoString(u"a"), text) << "an odd byte is dropped, the text is terminated";
    EXPECT_FALSE(ReadRegistryString(pair.MachineKey(), u"Number", text));
    pair.Close();
    SetUserText(u".x", u"", u"user");
    pair.Open(QoString(u".x"), true);
    EXPECT_EQ(QoString(u"user"), pair.ReadValue(u""));

    EXPECT_FALSE(DeleteRegistryTree(HKEY_CURRENT_USER, u""));
    EXPECT_FALSE(DeleteRegistryTree(nullptr, u"x"));
    EXPECT_TRUE(DeleteRegistryTree(HKEY_CURRENT_USER, u"Software\\Missing"));
    EXPECT_TRUE(FindSubKeyByProgId(pair.UserKey(), QoString()).IsEmpty());
}
} // namespace
