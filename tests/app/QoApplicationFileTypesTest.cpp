/*
 * Checks the helpers that turn a file name into a file type, view kind, icon or open filter, and
 * encoding settings into ids and descriptions. The settings groups behind them are made on first
 * request and then held by the shared settings. A test therefore changes a group or a user entry
 * in place and calls the helper, which sees the change without a save. The sandbox of the fixture
 * keeps these changes from reaching the next test.
 */
#include "app/QoApplicationFileTypes.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/QoSettingsGroups.h"
#include "settings/QoXMLSettingsFileExtensions.h"
#include "tests/settings/SettingsTestSupport.h"

namespace
{
class QoApplicationFileTypesTest : public ::testing::Test
{
protected:
    // Takes the extension without its dot and makes the entry in the user list if it is not there.
    // The returned entry is the live one, so setting a field on it changes what later lookups
    // find.
    static QoXMLSettingsFileExtGroup* AddUserEntry(const char16_t* extension)
    {
        QoXMLSettingsFileExtensions* table = GetFileExtensions();
        return table->GetGroup(table->userList, extension);
    }

    SettingsSandbox sandbox;
};

TEST_F(QoApplicationFileTypesTest, GroupsAreMadeOnceRegisteredAndMadeAgainAfterRelease)
{
    QoUtilXMLEncodingSettings* encodings = GetEncodingSettings();
    ASSERT_NE(nullptr, encodings);
    EXPECT_EQ(encodings, GetEncodingSettings());
    EXPECT_NE(nullptr, GetURLParams());
    EXPECT_NE(nullptr, GetFileExtensions());
    const auto& groups = QoSettings::Instance().GetGroups();
    // Three groups for four requests: the second request for the encodings returned the first
    // object and registered nothing.
    EXPECT_EQ(3u, groups.size());
    EXPECT_NE(groups.end(), std::find(groups.begin(), groups.end(), encodings));
    EXPECT_EQ(QoString(u"UTF-8"), encodings->encodingNew) << "reset to the defaults";

    // A stored value is loaded when the group is made again after its release.
    encodings->encodingOpen = u"ISO-8859-2";
    // Without this save the changed value would be lost, since the restart drops the group in
    // memory.
    QoSettings::Instance().SaveSetting(encodings);
    SettingsSandbox::Restart();
    QoUtilXMLEncodingSettings* again = GetEncodingSettings();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(QoString(u"ISO-8859-2"), again->encodingOpen);
    // The restart emptied the list, and just the encodings have been asked for since.
    EXPECT_EQ(1u, QoSettings::Instance().GetGroups().size());
}

TEST_F(QoApplicationFileTypesTest, TheFileTypeGroupOfANameOrAnExtension)
{
    // The result is in lower case with its dot. A bare word such as "xml" is taken as the
    // extension itself, while a path whose last part has no dot gives ".", even if a folder name
    // has one.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/data/onto.RDF", u".rdf"}, {u"xml", u".xml"},      {u".XSD", u".xsd"},
        {u"C:\\my.dir\\onto", u"."},  {u"/data/noext", u"."}, {u"http://example.org/a.owl", u".owl"},
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(QoString(extension), GetFileTypeGroup(name)->extension) << QoString(name);
}

TEST_F(QoApplicationFileTypesTest, ViewKindsByConformAndFileType)
{
    // The user entry's conform value becomes the view kind, here 3 for a.ont.
    AddUserEntry(u"ont")->conform = 3;
    struct Case
    {
        const char16_t* name;
        int32_t kind;
        bool document;
    };
    const Case cases[] = {
        {u"a.ont", 3, true}, {u"a.dtd", 1, true}, {u"a.ent", 0, false},
        {u"a.xml", 0, true}, {u"a.rdf", 0, true},
    };
    for (const Case& c : cases)
    {
        // Both outputs start with values that no case expects, so a call that leaves one of them
        // unset fails.
        int32_t kind = -7;
        bool document = !c.document;
        GetViewKindForFile(c.name, kind, document);
        EXPECT_EQ(c.kind, kind) << QoString(c.name);
        EXPECT_EQ(c.document, document) << QoString(c.name);
    }
}

TEST_F(QoApplicationFileTypesTest, IconsByTheTableThenByTheFileType)
{
    AddUserEntry(u"mod")->fileType = 1;
    // An exact match in the icon table comes first, and the file type entry decides for the rest.
    // A name without an extension ends at 8601, the same icon as XML.
    const std::pair<const char16_t*, int> cases[] = {
        {u"/data/onto.owl", 8669},
        {u"/data/onto.OWL", 8601}, // the table compares with case; the entry of .owl is XML
        {u"/data/onto.rdf", 8610},
        {u"http://example.org/onto.nt", 8670},
        {u"/data/book.epub", 8774},
        {u"/data/schema.xsd", 8617},
        {u"/data/map.kmz", 8747},   // a zip container by its entry
        {u"/data/table.csv", 8613}, // text by its entry
        {u"/data/a.mod", 8600},     // DTD-like by its entry
        {u"/data/noext", 8601},
    };
    for (const auto& [location, icon] : cases)
        EXPECT_EQ(icon, GetFileIconId(location)) << QoString(location);
}

TEST_F(QoApplicationFileTypesTest, IconIndexIsTheFirstRowWithTheId)
{
    EXPECT_EQ(50, GetFileIconCount());
    // An unknown id gives 0, which is also the index of 8602, so the result alone does not tell
    // whether the id was found.
    const std::pair<int, int> cases[] = {{8602, 0},  {8601, 24}, {8607, 8},  {8669, 35},
                                         {8626, 44}, {8774, 48}, {12345, 0}, {0, 0}};
    for (const auto& [id, index] : cases)
        EXPECT_EQ(index, GetIconIndex(id)) << id;
}

TEST_F(QoApplicationFileTypesTest, OpenFilterOfTheUsersFileTypes)
{
    AddUserEntry(u"xml");
    AddUserEntry(u"xsd");
    QoString filter;
    int32_t size = 0;
    // Here -1 takes the entries of all kinds, in the order they were added.
    BuildOpenFilter(filter, -1, true, size);
    EXPECT_EQ(QoString(u"All Markwright files|*.xml;*.xsd|Extensible Markup Language (*.xml)|*.xml|"
                       u"W3C XML Schema (*.xsd)|*.xsd|"),
              filter);
    // The size covers the leading entry, not the whole filter: 20 for "All Markwright files",
    // twice the 11 of "*.xml;*.xsd", and 5 more make 47.
    EXPECT_EQ(20 + 2 * 11 + 5, size);

    // A kind lists only the entries that open with it; long descriptions are cut.
    AddUserEntry(u"dtd")->userName = u"A description of forty characters, long.";
    AddUserEntry(u"mod")->fileType = 1;
    BuildOpenFilter(filter, 1, true, size);
    EXPECT_EQ(QoString(u"All selected files (*.dtd;*.mod)|*.dtd;*.mod|"
                       u"A description of forty charact... (*.dtd)|*.dtd|MOD-Document (*.mod)|*.mod|"),
              filter);
    // The caption now repeats the patterns in brackets, which makes it 21 + 11 = 32 long and the
    // size 59.
    EXPECT_EQ(32 + 2 * 11 + 5, size);

    // With no matching entry the leading one still stands, with an empty pattern. The earlier text
    // in the filter is replaced, not extended.
    BuildOpenFilter(filter, 0, false, size);
    EXPECT_EQ(QoString(u"All selected files ()||"), filter);
}

TEST_F(QoApplicationFileTypesTest, XSLTExtensions)
{
    // Case is ignored, but the whole extension has to match and come without its dot; empty and
    // null are plain misses.
    EXPECT_TRUE(IsXSLTExtension(u"xsl"));
    EXPECT_TRUE(IsXSLTExtension(u"XSLT"));
    EXPECT_FALSE(IsXSLTExtension(u".xsl"));
    EXPECT_FALSE(IsXSLTExtension(u"xs"));
    EXPECT_FALSE(IsXSLTExtension(u""));
    EXPECT_FALSE(IsXSLTExtension(nullptr));
}

TEST_F(QoApplicationFileTypesTest, EncodingsOfOpenedFiles)
{
    EXPECT_EQ(1000, GetEncodingIdForOpen(true));
    // The argument true selects encodingOpen and false encodingNonXML. Names are matched without
    // regard to case, and an unknown name gives id 0.
    GetEncodingSettings()->encodingOpen = u"utf-16";
    GetEncodingSettings()->encodingNonXML = u"ISO-8859-2";
    EXPECT_EQ(2000, GetEncodingIdForOpen(true));
    EXPECT_EQ(2, GetEncodingIdForOpen(false));
    GetEncodingSettings()->encodingNonXML = u"no such encoding";
    EXPECT_EQ(0, GetEncodingIdForOpen(false));
}

TEST_F(QoApplicationFileTypesTest, EncodingDescriptions)
{
    struct Case
    {
        int id;
        uint32_t flags;
        const char16_t* name;
        int32_t family;
        int32_t byteOrder;
    };
    // A single flag 1, 2, 4 or 8 gives byte order 1, 2, 3 or 4. The combined flags 3 and the value
    // 16 give 0. An id without a name yields an empty one: 7000 with family 4, 0 with family 0.
    const Case cases[] = {
        {31, 0, u"ebcdic-cp-us", 3, 0},
        {1, 1, u"ISO-8859-1", 0, 1},
        {1000, 0, u"UTF-8", 0, 0},
        {2000, 2, u"UTF-16", 1, 2},
        {3000, 4, u"ISO-10646-UCS-2", 1, 3},
        {4000, 8, u"ISO-10646-UCS-4", 2, 4},
        {7000, 3, u"", 4, 0},
        {0, 16, u"", 0, 0},
    };
    for (const Case& c : cases)
    {
        QoXMLEncodingDescription record;
        // The flags go before the id here, the reverse of their order in Case.
        DescribeEncoding(record, 42, c.flags, c.id);
        EXPECT_EQ(QoString(c.name), record.name) << c.id;
        EXPECT_EQ(c.family, record.family) << c.id;
        EXPECT_EQ(c.byteOrder, record.byteOrder) << c.id;
        EXPECT_EQ(42, record.value);
    }
}
} // namespace
