/*
 * Checks the table of file extension settings against a registry and a desktop that belong to the
 * test alone. Entries come about in two ways: FindGroup makes one on demand from built-in values,
 * while GetGroup puts one into the user list, which SaveSetting stores. Stored values are written
 * with plain registry calls before the table is added, because the user list is already filled
 * when AddGroup returns. A restart between saving and adding a new table shows what really
 * survives in the store.
 */
#include "settings/QoXMLSettingsFileExtensions.h"

#include <gtest/gtest.h>

#include "settings/ToClearAllT.h"
#include "settings/ToRegistryT.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/settings/XdgSandbox.h"

using namespace morvane::serialize;

namespace
{
class FileExtensionsTest : public ::testing::Test
{
protected:
    // Adds a new table to the shared settings object and returns it for use; the tests do not
    // delete it. After a restart a test calls this again and no longer uses the earlier pointer.
    QoXMLSettingsFileExtensions* Table()
    {
        return QoSettings::Instance().AddGroup(new QoXMLSettingsFileExtensions);
    }
    // Stores one number below the key of an extension. The extension is used as given, with its
    // dot and its case, so a test can store ".CSS" and look up "css".
    static void SetStored(const char16_t* extension, const char16_t* name, DWORD value)
    {
        HKEY key = nullptr;
        const std::u16string path = std::u16string(u"Software\\Morvane\\Ontoforge\\FileExt\\") + extension;
        ASSERT_EQ(0, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                     &key, nullptr));
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
        RegCloseKey(key);
    }
    // Writes the list the way the table stores it: UseExt, UseExt1, UseExt2 and so on. Callers add
    // the empty text that ends the list themselves. Sizes are in bytes with the closing null, so
    // ".cs" takes 3 * 2 + 2 = 8.
    static void SetUseExt(std::vector<std::u16string> list)
    {
        HKEY key = nullptr;
        ASSERT_EQ(0, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Morvane\\Ontoforge\\FileExt", 0, nullptr,
                                     0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        for (size_t i = 0; i < list.size(); ++i)
            RegSetValueExW(key, Serializer::NumberedName(u"UseExt", static_cast<int>(i)).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(list[i].c_str()),
                           static_cast<DWORD>(list[i].size() * 2 + 2));
        RegCloseKey(key);
    }

    SettingsSandbox sandbox;
    XdgSandbox desktop; // the associations are read from an empty desktop of its own
};

TEST_F(FileExtensionsTest, BuiltInEntries)
{
    auto* table = Table();
    // The field asked is what a caller passes, the others are what the entry has to hold. Blanks,
    // tabs and line ends around the name are dropped, letters become lower case and a missing dot
    // is added, so " RDF " finds ".rdf". For "owl" the texts are built from the name:
    // "OWL-Document" and "owlfile". An empty name leaves just "-Document" and "file".
    struct Case
    {
        const char16_t* asked;
        const char16_t* extension;
        const char16_t* userName;
        const char16_t* group;
        const char16_t* contentType;
        uint32_t conform, defaultView;
        bool grid, coloring;
    } cases[] = {
        {u" RDF ", u".rdf", u"Resource Description Framework", u"rdffile", u"text/xml", 0, 1, true, true},
        {u"owl", u".owl", u"OWL-Document", u"owlfile", u"", 0, 1, true, true},
        {u".ZIP", u".zip", u"ZIP Archive", u"zipfile", u"", 2, 8, false, true},
        {u"kmz", u".kmz", u"KMZ-Document", u"kmzfile", u"", 2, 8, false, true},
        {u"docx", u".docx", u"MS Office Word OpenXML", u"docxfile", u"", 2, 8, false, true},
        {u"txt", u".txt", u"Text file", u"txtfile", u"", 4, 1, false, false},
        {u"cvs", u".cvs", u"CVS-Document", u"cvsfile", u"", 0, 1, true, false},
        {u"\t.Xsd\n", u".xsd", u"W3C XML Schema", u"xsdfile", u"text/xml", 0, 3, false, true},
        {u"dtd", u".dtd", u"Document Type Definition", u"dtdfile", u"application/xml-dtd", 0, 1, true, true},
        {u"", u".", u"-Document", u"file", u"", 0, 1, true, true},
    };
    for (const Case& c : cases)
    {
        QoXMLSettingsFileExtGroup* entry = table->FindGroup(c.asked);
        SCOPED_TRACE(entry->extension.ToUTF8String());
        EXPECT_EQ(QoString(c.extension), entry->extension);
        EXPECT_EQ(QoString(c.userName), entry->userName);
        EXPECT_EQ(QoString(c.group), entry->group);
        EXPECT_EQ(QoString(c.contentType), entry->contentType);
        EXPECT_EQ(c.conform, entry->conform);
        EXPECT_EQ(c.defaultView, entry->defaultView);
        EXPECT_EQ(c.grid, entry->gridAutoTables);
        EXPECT_EQ(c.coloring, entry->textSyntaxColoring);
        // No association on this system; "." only has a stale key removed and keeps its default.
        EXPECT_EQ(entry->extension == u".", entry->openWith);
        EXPECT_EQ(entry, table->FindGroup(c.asked)) << "the same entry on the second call";
    }
    // Looking up entries must not add them to the user list, or they would be stored with it.
    EXPECT_TRUE(table->userList.empty());
}

TEST_F(FileExtensionsTest, TheUserListIsStoredSortedWithAnEmptyEnd)
{
    auto* table = Table();
    // The entries are added as xml, then rdf; the saved file has to list them the other way round.
    table->GetGroup(table->userList, u"xml")->gridAutoTables = false;
    table->GetGroup(table->userList, u".rdf");
    QoSettings::Instance().SaveSetting(table);
    const std::string file = TempFolder::Read(sandbox.UserFile());
    EXPECT_NE(std::string::npos,
              file.find("\"UseExt\"=sz:\".rdf\"\n\"UseExt1\"=sz:\".xml\"\n\"UseExt2\"=sz:\"\"\n"))
        << file;
    EXPECT_NE(std::string::npos,
              file.find("[Software\\Morvane\\Ontoforge\\FileExt\\.xml]\n\"Conform2\"=sz:\"XML\""));
    EXPECT_EQ(std::string::npos, file.find("UserName")) << "texts stay out of the registry";

    // A shorter list stays short after a restart.
    delete table->userList.front();
    table->userList.erase(table->userList.begin());
    QoSettings::Instance().SaveSetting(table);
    SettingsSandbox::Restart();
    auto* read = Table();
    ASSERT_EQ(1u, read->userList.size());
    EXPECT_EQ(QoString(u".xml"), read->userList[0]->extension);
    EXPECT_FALSE(read->userList[0]->gridAutoTables);
    // The name is not stored, so after the restart it can only come from the built-in values.
    EXPECT_EQ(QoString(u"Extensible Markup Language"), read->userList[0]->userName);
}

TEST_F(FileExtensionsTest, StoredValuesOverTheBuiltInOnes)
{
    SetUseExt({u".wsdl", u".xsd", u".CSS", u".cs", u".foo", u""});
    SetStored(u".wsdl", u"DefaultView", 3);
    SetStored(u".xsd", u"DefaultView", 3);
    // The colouring is stored under two names, with and without the 2; .CSS uses one and .cs the
    // other, and both have to be read.
    SetStored(u".CSS", u"TextSyntaxColoring2", 0);
    SetStored(u".cs", u"TextSyntaxColoring", 0);
    HKEY key = nullptr;
    ASSERT_EQ(0, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Morvane\\Ontoforge\\FileExt\\.foo", 0,
                                 nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // The size is in bytes: three characters and the closing null, two bytes each.
    RegSetValueExW(key, u"Conform", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"ZIP"), 8);
    RegCloseKey(key);

    auto* table = Table();
    EXPECT_EQ(4u, table->FindGroup(u"wsdl")->defaultView) << "an older view 3 of .wsdl becomes 4";
    // The change from 3 to 4 applies to .wsdl and not to every extension that has a 3 stored.
    EXPECT_EQ(3u, table->FindGroup(u"xsd")->defaultView);
    EXPECT_FALSE(table->FindGroup(u"css")->textSyntaxColoring);
    EXPECT_FALSE(table->FindGroup(u"cs")->textSyntaxColoring);
    QoXMLSettingsFileExtGroup* xml = table->FindGroup(u"foo");
    EXPECT_EQ(2u, xml->conform) << "the older key, when the newer is missing";
    // Only Conform was stored for .foo; view 8 and the missing grid follow from the value ZIP.
    EXPECT_EQ(8u, xml->defaultView);
    EXPECT_FALSE(xml->gridAutoTables);
    xml->defaultView = 1;
    QoXMLSettingsFileExtensions::ApplyBuiltInDefaults(xml);
    EXPECT_EQ(8u, xml->defaultView) << "a stored ZIP keeps view 8 whenever the defaults apply";
}

// A pointer obtained from FindGroup stays usable over a reset, as on-demand entries are not part
// of the user list.
TEST_F(FileExtensionsTest, AResetEmptiesTheUserListOnly)
{
    auto* table = Table();
    table->GetGroup(table->userList, u"xml");
    QoXMLSettingsFileExtGroup* onDemand = table->FindGroup(u"owl");
    QoSettings::Instance().ResetSetting(table);
    EXPECT_TRUE(table->userList.empty());
    EXPECT_EQ(onDemand, table->FindGroup(u"owl"));
}
} // namespace
