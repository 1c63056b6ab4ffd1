/*
 * Checks how a file extension is tied to the application in two places: shell verbs under the
 * registry's Classes keys, and the desktop entry with the default list that xdg-mime keeps. The
 * fixture gives each test its own registry and XDG folders, so the tests write keys or files first
 * and then ask a new association object. Desktop tests follow a fixed order: install the program's
 * entry, add a rival editor, set a default, then read. Clean-up is checked by comparing the whole
 * list file, which shows what was left alone as well as what was removed.
 */
#include "settings/QoFileTypeAssociation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/win32/PathText.h"
#include "settings/QoDesktopEntry.h"
#include "settings/QoXMLSettingsFileExtensions.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/settings/XdgSandbox.h"

namespace
{
class QoFileTypeAssociationTest : public ::testing::Test
{
protected:
    // Sets a text under HKEY_CURRENT_USER\Software\Classes\path.
    static void SetUserText(const std::u16string& path, const char16_t* name, const std::u16string& text)
    {
        // A failed ASSERT in this helper leaves only the helper, not the calling test, which then
        // goes on without the key.
        HKEY key = nullptr;
        ASSERT_EQ(0, RegCreateKeyExW(HKEY_CURRENT_USER, (u"Software\\Classes\\" + path).c_str(), 0, nullptr,
                                     0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        // The size counts bytes and includes the terminator: "OwlFile" has 7 characters, so 7 * 2
        // + 2 = 16.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() * 2 + 2));
        RegCloseKey(key);
    }
    // Puts the body between the header and the end line of the machine hive's text form. The hives
    // are forgotten afterwards so that the next registry access sees the new file and not one
    // loaded earlier.
    void WriteMachine(const std::string& body)
    {
        TempFolder::Write(sandbox.folder / "machine.reg", "; Morvane registry 1\n[]\n" + body + "; end\n");
        QoRegistryForgetHives();
    }

    SettingsSandbox sandbox;
    XdgSandbox xdg;
};

TEST_F(QoFileTypeAssociationTest, EmptyClassRootsOfferNothingAndCleanUpRemovesNothing)
{
    // The space in the product name and the missing dot are deliberate: the name becomes
    // "Ontoforge" in every derived identifier, and the extension gains its dot.
    QoFileTypeAssociation association(QoString(u"Onto forge"), QoString(u"rdf"));
    association.SetVersion(QoString(u"5"));
    EXPECT_EQ(QoString(u".rdf"), association.GetExtension());
    EXPECT_EQ(QoString(u"Ontoforge.rdf"), association.GetOwnProgId());
    EXPECT_EQ(QoString(u"Ontoforge.5"), association.GetProductMarker());
    EXPECT_EQ(QoString(u"Edit_with_Morvane_Ontoforge"), association.GetProductVerb());
    EXPECT_EQ(std::string(QoDesktopEntryId), association.GetDesktopEntryId());
    EXPECT_FALSE(association.IsOffered());
    EXPECT_FALSE(association.IsDefault());
    association.CleanUp();
    // Looking up and cleaning up must not create keys as a side effect; a single created key would
    // bring the user's hive file into being.
    EXPECT_FALSE(std::filesystem::exists(sandbox.UserFile()));
    EXPECT_EQ((std::vector<std::string>{"config", "data", "home", "system"}), xdg.folder.Names());
}

// The own verb is the Shell subkey whose ProgId value equals the product marker, here
// "Ontoforge.5", whatever the verb is called. The default verb is simply the unnamed value of
// Shell. The two are independent: in the last row "Ontoforge.4" is no match for version 5, so the
// own verb is empty while the default is still reported.
TEST_F(QoFileTypeAssociationTest, VerbLookUpsFollowTheVerbsThatCarryTheMarker)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::u16string, std::u16string>> verbs; // verb, ProgId
        std::u16string defaultVerb;
        std::u16string ownVerb;
    } cases[] = {
        {"own verb Open", {{u"Edit", u"Other.1"}, {u"open", u"Ontoforge.5"}}, u"", u"open"},
        {"own product verb",
         {{u"Edit_with_Morvane_Ontoforge", u"Ontoforge.5"}},
         u"Edit_with_Morvane_Ontoforge2",
         u"Edit_with_Morvane_Ontoforge"},
        {"another version only", {{u"Open", u"Ontoforge.4"}}, u"edit_with_morvane_ontoforge", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row needs an empty registry, or a verb written for an earlier row would still be
        // found.
        SettingsSandbox fresh;
        // The extension's unnamed value names the class, so the look-up goes from .owl to OwlFile
        // and from there to its Shell key.
        SetUserText(u".owl", u"", u"OwlFile");
        for (const auto& [verb, progId] : c.verbs)
            SetUserText(u"OwlFile\\Shell\\" + verb, u"ProgId", progId);
        SetUserText(u"OwlFile\\Shell", u"", c.defaultVerb);
        QoFileTypeAssociation association(QoString(u"Ontoforge"), QoString(u".owl"));
        association.SetVersion(QoString(u"5"));
        EXPECT_EQ(QoString(c.ownVerb.c_str()), association.FindOwnVerb());
        EXPECT_EQ(QoString(c.defaultVerb.c_str()), association.GetDefaultVerb());
    }
}

// A second editor that handles both types, for the user to choose between the two.
void InstallOtherEditor(const XdgSandbox& xdg)
{
    TempFolder::Write(xdg.Data() + "/applications/other-editor.desktop",
                      "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %F\n"
                      "MimeType=application/rdf+xml;application/n-triples;\n");
}

bool SetDefault(const char* entry, const char* type)
{
    return RunShellTool({"xdg-mime", "default", entry, type}).Succeeded();
}

// Creates an executable script and installs the desktop entry for it. It uses EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
QoString InstalledProgram(const XdgSandbox& xdg)
{
    const std::string program = xdg.folder / "ontoforge";
    TempFolder::Write(program, "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    const QoString path(QoUTF8ToUTF16(program).c_str());
    const QoDesktopEntryResult installed = InstallDesktopEntry(path);
    EXPECT_TRUE(installed.succeeded) << QoUTF16ToUTF8(installed.reason.c_str());
    return path;
}

TEST_F(QoFileTypeAssociationTest, OfferedAndDefaultAreReadFromTheDesktop)
{
    QO_REQUIRE_XDG_TOOLS();
    InstalledProgram(xdg);
    InstallOtherEditor(xdg);
    // Both types get the rival as their explicit default, so the first table shows the application
    // as offered but nowhere as default.
    ASSERT_TRUE(SetDefault("other-editor.desktop", "application/rdf+xml"));
    ASSERT_TRUE(SetDefault("other-editor.desktop", "application/n-triples"));

    struct Expected
    {
        const char16_t* extension;
        bool offered;
        bool isDefault;
    };
    auto check = [](std::initializer_list<Expected> rows)
    {
        for (const Expected& row : rows)
        {
            SCOPED_TRACE(QoUTF16ToUTF8(row.extension));
            // A new association for each row keeps an answer from an earlier row, or from before a
            // change of default, out of the result.
            QoFileTypeAssociation association(QoString(u"Ontoforge"), QoString(row.extension));
            association.SetVersion(QoString(u"5"));
            EXPECT_EQ(row.offered, association.IsOffered());
            EXPECT_EQ(row.isDefault, association.IsDefault());
        }
    };
    check({{u".rdf", true, false},
           {u".owl", true, false},
           {u".nt", true, false},
           {u".xml", false, false},
           {u".unknown", false, false}});

    // Only the RDF/XML type changes hands. The extensions .rdf, rdfs and .owl share that type and
    // turn to default together, while .nt belongs to N-Triples and stays with the other editor.
    ASSERT_TRUE(SetDefault("morvane-ontoforge.desktop", "application/rdf+xml"));
    check({{u".rdf", true, true}, {u"rdfs", true, true}, {u".owl", true, true}, {u".nt", true, false}});

    // Another product of the maker has no entry of its own here.
    QoFileTypeAssociation other(QoString(u"Markwright"), QoString(u".rdf"));
    EXPECT_FALSE(other.IsOffered());
    EXPECT_FALSE(other.IsDefault());
}

TEST_F(QoFileTypeAssociationTest, TheFileTypeTableReadsTheAssociationFromTheDesktop)
{
    QO_REQUIRE_XDG_TOOLS();
    auto read = [](const char16_t* extension)
    {
        // The settings are destroyed first so that the table is built again and reads the
        // desktop's present state. The two flags are returned by value because the next call
        // destroys the table they come from.
        QoSettings::DestroyInstance();
        auto* table = QoSettings::Instance().AddGroup(new QoXMLSettingsFileExtensions);
        const QoXMLSettingsFileExtGroup* entry = table->FindGroup(QoString(extension));
        return std::make_pair(entry->openWith, entry->openDefault);
    };
    EXPECT_EQ(std::make_pair(false, false), read(u".rdf")) << "no entry yet";
    InstalledProgram(xdg);
    InstallOtherEditor(xdg);
    ASSERT_TRUE(SetDefault("other-editor.desktop", "application/rdf+xml"));
    EXPECT_EQ(std::make_pair(true, false), read(u".rdf"));
    ASSERT_TRUE(SetDefault("morvane-ontoforge.desktop", "application/rdf+xml"));
    EXPECT_EQ(std::make_pair(true, true), read(u".rdf"));
    // The look-up ignores the leading space, the letter case and the missing dot, so this reaches
    // the same row as ".owl".
    EXPECT_EQ(std::make_pair(true, true), read(u" OWL"));
    EXPECT_EQ(std::make_pair(false, false), read(u".xsd"));
}

TEST_F(QoFileTypeAssociationTest, CleanUpDropsOnlyTheOwnDefaultWhenTheEntryIsGone)
{
    QO_REQUIRE_XDG_TOOLS();
    InstalledProgram(xdg);
    const std::string list = xdg.Config() + "/mimeapps.list";
    // The own entry stands in three kinds of place: an added association, a default list shared
    // with another editor, and a default list of its own. The text/plain line belongs to someone
    // else and must survive.
    const std::string before = "[Added Associations]\napplication/rdf+xml=morvane-ontoforge.desktop;\n\n"
                               "[Default Applications]\n"
                               "application/rdf+xml=morvane-ontoforge.desktop;other-editor.desktop;\n"
                               "application/n-triples=morvane-ontoforge.desktop;\n"
                               "text/plain=other-editor.desktop;\n";
    // The mode is narrowed to 0600 right after writing, so the last check can tell whether
    // rewriting the list kept it.
    TempFolder::Write(list, before);
    ::chmod(list.c_str(), 0600);
    const std::string entry = xdg.Data() + "/applications/morvane-ontoforge.desktop";
    QoFileTypeAssociation(QoString(u"Ontoforge"), QoString(u".rdf")).CleanUp();
    EXPECT_EQ(before, TempFolder::Read(list)) << "the entry is there";

    // Removing just the entry file leaves the list naming an entry that no longer exists, which is
    // the state CleanUp acts on.
    std::filesystem::remove(entry);
    QoFileTypeAssociation gone(QoString(u"Ontoforge"), QoString(u".rdf"));
    EXPECT_FALSE(gone.IsDefault()) << "a default whose entry is gone opens nothing";
    gone.CleanUp();
    // The other editor moves up in the RDF/XML line. The N-Triples line stays because this
    // association stands for .rdf only, and added associations are not defaults.
    EXPECT_EQ("[Added Associations]\napplication/rdf+xml=morvane-ontoforge.desktop;\n\n"
              "[Default Applications]\n"
              "application/rdf+xml=other-editor.desktop;\n"
              "application/n-triples=morvane-ontoforge.desktop;\n"
              "text/plain=other-editor.desktop;\n",
              TempFolder::Read(list));
    // A lone dot names no type and must do no harm. The .nt clean-up then drops the whole
    // N-Triples line, since no other entry remains on it.
    QoFileTypeAssociation(QoString(u"Ontoforge"), QoString(u".")).CleanUp();
    QoFileTypeAssociation(QoString(u"Ontoforge"), QoString(u".nt")).CleanUp();
    EXPECT_EQ("[Added Associations]\napplication/rdf+xml=morvane-ontoforge.desktop;\n\n"
              "[Default Applications]\n"
              "application/rdf+xml=other-editor.desktop;\n"
              "text/plain=other-editor.desktop;\n",
              TempFolder::Read(list));
    EXPECT_FALSE(IsAnyDefaultDesktopEntry(QoDesktopEntryId));
    struct stat info;
    ASSERT_EQ(0, ::stat(list.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u) << "the user's file keeps its permissions";
}

TEST_F(QoFileTypeAssociationTest, HelpersPreferTheUserAndReadOddTexts)
{
    // The value "Odd" is a text of three bytes: one complete UTF-16 character and half of another.
    WriteMachine(
        "[Software\\Classes\\.x]\n@=sz:\"machine\"\n\"Odd\"=hex(1):61,00,62\n\"Number\"=dword:00000001\n");
    QoClassesKeyPair pair;
    pair.Open(QoString(u".x"), true);
    EXPECT_EQ(QoString(u"machine"), pair.ReadValue(u""));
    QoString text;
    EXPECT_TRUE(ReadRegistryString(pair.MachineKey(), u"Odd", text));
    EXPECT_EQ(QoString(u"a"), text) << "an odd byte is dropped, the text is terminated";
    EXPECT_FALSE(ReadRegistryString(pair.MachineKey(), u"Number", text));
    // The pair was opened before the user's key existed, so it has to be opened again to see it;
    // from then on the user's text hides the machine's.
    pair.Close();
    SetUserText(u".x", u"", u"user");
    pair.Open(QoString(u".x"), true);
    EXPECT_EQ(QoString(u"user"), pair.ReadValue(u""));

    // An empty path would mean the root key itself, so it is refused, as is a null root. A missing
    // tree counts as success because nothing is left to delete.
    EXPECT_FALSE(DeleteRegistryTree(HKEY_CURRENT_USER, u""));
    EXPECT_FALSE(DeleteRegistryTree(nullptr, u"x"));
    EXPECT_TRUE(DeleteRegistryTree(HKEY_CURRENT_USER, u"Software\\Missing"));
    EXPECT_TRUE(FindSubKeyByProgId(pair.UserKey(), QoString()).IsEmpty());
}
} // namespace
