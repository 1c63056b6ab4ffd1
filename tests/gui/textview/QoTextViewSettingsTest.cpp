/*
 * Checks the settings groups behind the text view: their defaults, the keys they write and in
 * which order, what reaches the user's settings file and what comes back from it. Tests of stored
 * values open a SettingsSandbox, change the object a getter hands out, save through QoSettings,
 * call Restart and then ask the getter again. Where only the serialised form matters, a group
 * writes into a KeyRecorder and the ordered pairs are compared, with numbers and flags as decimal
 * text. The last test goes the other way and feeds a group flat text written by a small class of
 * its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/textview/QoTextViewColorSettings.h"
#include "gui/textview/QoXMLFontSettings.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "settings/ToInternalStringFormatT.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The flat-text writer, every value written (defaults too) and each key and text kept in order.
class KeyRecorder : public morvane::serialize::ToInternalStringFormatT<morvane::serialize::Serializer>
{
public:
    // The base takes 1 to write, as the reader in the last test takes 0 to read. The target is set
    // in the body because text is constructed only after the base class.
    explicit KeyRecorder(bool omitDefaults = false) : ToInternalStringFormatT(1)
    {
        SetTarget(&text, 0);
        GetOptions().omitDefaults = omitDefaults;
    }
    void WriteValue(const char16_t* name, const char16_t* value) override
    {
        // The pair is noted before the base writes it, so the flat text is still built in full and
        // the recorder changes nothing in the output.
        written.emplace_back(Utf8(name), Utf8(value));
        ToInternalStringFormatT::WriteValue(name, value);
    }
    QoString text;
    Pairs written;
};

// A new recorder for each call, so pairs of an earlier group never mix into the result.
Pairs Record(morvane::serialize::Class& group)
{
    KeyRecorder recorder;
    group.Serialize(recorder);
    return recorder.written;
}

// A file that cannot be opened gives an empty string, not an error. A check that some text is
// absent would then pass on its own, so the tests pair it with one that looks for a key that must
// be there.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(QoTextViewSettingsTest, FreshUserHasTheDefaultsInSerialisationOrder)
{
    SettingsSandbox sandbox;
    QoXMLTextViewSettings* settings = GetXMLTextViewSettings();
    // The order counts as well as the values: a vector of pairs is compared, so a key that moves
    // fails the test just as a changed default does.
    const Pairs expected = {{"LineNumberMargin", "1"},
                            {"BookmarksMargin", "1"},
                            {"FoldingMargin", "1"},
                            {"IndentGuides", "1"},
                            {"EOL", "0"},
                            {"Whitespace", "0"},
                            {"TextWordWrap", "1"},
                            {"AutoCompleteInTextView", "1"},
                            {"EntryHelperFileSizeLimit", "10"},
                            {"UseTabs", "1"},
                            {"TabWidth", "4"},
                            {"IndentPrettyPrint", "1"}};
    EXPECT_EQ(expected, Record(*settings));
    // A second call hands out the same object, so a change made through one pointer is seen by
    // every later caller.
    EXPECT_EQ(settings, GetXMLTextViewSettings());
}

TEST(QoTextViewSettingsTest, ValuesLieDirectlyInTheApplicationKeyAndComeBack)
{
    SettingsSandbox sandbox;
    QoXMLTextViewSettings* settings = GetXMLTextViewSettings();
    // Each value differs from its default (0, 4 and 10 in the test above), otherwise the reads
    // after the restart could not tell a stored value from a fresh one.
    settings->whitespace = true;
    settings->tabWidth = 2;
    settings->entryHelperFileSizeLimit = 200;
    *GetTextViewColorSettingsXML()->GetForeColor(0) = 0x123456;
    QoSettings::Instance().SaveSetting(nullptr);
    const std::string file = ReadFile(sandbox.UserFile());
    EXPECT_NE(std::string::npos, file.find("TabWidth")) << file;
    // The word may stand nowhere in the file, not even inside a key, so a new stored key whose
    // name contains it would fail here too.
    EXPECT_EQ(std::string::npos, file.find("Settings")) << "no sub-key of the group's own: " << file;

    // The values are read through new getter calls; the pointer taken before the restart is not
    // used again.
    SettingsSandbox::Restart();
    EXPECT_TRUE(GetXMLTextViewSettings()->whitespace);
    EXPECT_EQ(2, GetXMLTextViewSettings()->tabWidth);
    EXPECT_EQ(200u, GetXMLTextViewSettings()->entryHelperFileSizeLimit);
    EXPECT_EQ(0x123456u, *GetTextViewColorSettingsXML()->GetForeColor(0));
}

TEST(QoTextViewSettingsTest, IndentUnit)
{
    struct Case
    {
        bool useTabs;
        int32_t width;
        const char16_t* unit;
    };
    // With tabs the unit is one tab whatever the width, even 0. With spaces it is as many spaces
    // as the width, so 3 gives three, and 0 or a negative width gives an empty unit.
    const Case cases[] = {
        {false, 3, u"   "}, {true, 3, u"\t"}, {true, 0, u"\t"}, {false, 0, u""}, {false, -2, u""}};
    for (const Case& c : cases)
    {
        QoXMLTextViewSettings settings;
        settings.useTabs = c.useTabs;
        settings.tabWidth = c.width;
        EXPECT_EQ(QoString(c.unit), settings.GetIndentUnit()) << c.useTabs << " " << c.width;
    }
}

// Each group's keys with their default colours (decimal COLORREF), in serialisation order.
struct ColourTable
{
    const char* group;
    // A plain function pointer, so the lambdas in the table must capture nothing, and each casts
    // its group to the base class to give the one return type.
    QoTextViewColorSettings* (*get)();
    // Compared with GetCount and not with the number of rows: the XML group counts 32 entries but
    // writes only 17 names.
    uint32_t count;
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue, written as
    // 16711680.
    std::vector<std::pair<const char*, uint32_t>> fore;
};

std::vector<ColourTable> ColourTables()
{
    return {
        {"XML",
         [] { return static_cast<QoTextViewColorSettings*>(GetTextViewColorSettingsXML()); },
         32,
         {{"Element", 0x000080},
          {"Attr", 0x0000FF},
          {"Contents", 0},
          {"Operator", 0xFF0000},
          {"Comment", 0x808080},
          {"CData", 0},
          {"PI", 0x808000},
          {"Doctype", 0x800000},
          {"ASP", 0},
          {"XQueryKeyword", 0xFF0000},
          {"XQueryComment", 0x008000},
          {"XQueryVariable", 0xA000A0},
          {"XQueryString", 0x0066CC},
          {"XQueryContents", 0},
          {"XQueryOperator", 0},
          {"XQueryFunction", 0x006666},
          {"XQueryPragma", 0x008000}}},
        {"CPP",
         [] { return static_cast<QoTextViewColorSettings*>(GetTextViewColorSettingsCPP()); },
         10,
         {{"CPPDefault", 0},
          {"CPPComment", 0x00A000},
          {"CPPNumber", 0x0066CC},
          {"CPPString", 0x0000FF},
          {"CPPPreprocessor", 0xFF0000},
          {"CPPIdentifier", 0},
          {"CPPOperator", 0xFF0066},
          {"CPPUUID", 0x050505},
          {"CPPWord", 0xFF0000},
          {"CPPWord2", 0x660066}}},
        {"CSS",
         [] { return static_cast<QoTextViewColorSettings*>(GetTextViewColorSettingsCSS()); },
         15,
         {{"CSSDefault", 0},
          {"CSSTag", 0x000080},
          {"CSSClass", 0x000080},
          {"CSSPseudoClass", 0x000080},
          {"CSSUnknownPseudoClass", 0x000080},
          {"CSSOperator", 0xFF0000},
          {"CSSProperty", 0x0000FF},
          {"CSSUnknownProperty", 0x0000FF},
          {"CSSValue", 0},
          {"CSSComment", 0x808080},
          {"CSSID", 0x000080},
          {"CSSImportant", 0x0000FF},
          {"CSSDirective", 0x000080},
          {"CSSAttribute", 0x000080},
          {"CSSString", 0}}},
        {"JSON",
         [] { return static_cast<QoTextViewColorSettings*>(GetTextViewColorSettingsJSON()); },
         6,
         {{"JSONDefault", 0},
          {"JSONStringObject", 0x000080},
          {"JSONStringValue", 0},
          {"JSONNumber", 0x808000},
          {"JSONOperator", 0xFF0000},
          {"JSONKeyword", 0x808000}}},
    };
}

TEST(QoTextViewSettingsTest, ColourGroupsHaveTheirDefaultsInOrder)
{
    SettingsSandbox sandbox;
    for (const ColourTable& table : ColourTables())
    {
        QoTextViewColorSettings* group = table.get();
        EXPECT_EQ(table.count, group->GetCount()) << table.group;
        Pairs expected;
        // Each name gives two pairs, the text colour and then its background, before the next name
        // follows.
        for (const auto& [name, colour] : table.fore)
        {
            // ASP alone has a yellow background (65535 in the output); the others are white
            // (16777215). The name is a char pointer, so it is made a string to compare its
            // characters and not its address.
            const uint32_t back = std::string(name) == "ASP" ? 0x00FFFF : 0xFFFFFF;
            expected.emplace_back(std::string("TextColor") + name, std::to_string(colour));
            expected.emplace_back(std::string("TextBackColor") + name, std::to_string(back));
        }
        EXPECT_EQ(expected, Record(*group)) << table.group;
    }
}

// The getters return pointers into the group, so comparing addresses shows which entry was chosen.
// With 32 entries, 31 is the last of its own, while 32 and 40 both fall back to entry 0.
TEST(QoTextViewSettingsTest, ColourIndexAtOrAboveCountGivesEntryZero)
{
    SettingsSandbox sandbox;
    QoTextViewColorSettingsXML* xml = GetTextViewColorSettingsXML();
    EXPECT_EQ(xml->GetForeColor(0), xml->GetForeColor(40));
    EXPECT_EQ(xml->GetForeColor(0), xml->GetForeColor(32));
    EXPECT_NE(xml->GetForeColor(0), xml->GetForeColor(31));
    EXPECT_EQ(xml->GetBackColor(0), xml->GetBackColor(32));
    EXPECT_EQ(0x000080u, *xml->GetForeColor(40));
    QoTextViewColorSettingsJSON* json = GetTextViewColorSettingsJSON();
    // The index is not the place in the serialised order. JSONOperator is written before
    // JSONKeyword, yet its blue is found at index 5, the last one.
    EXPECT_EQ(0x808000u, *json->GetForeColor(4));
    EXPECT_EQ(0xFF0000u, *json->GetForeColor(5));
    EXPECT_EQ(json->GetForeColor(0), json->GetForeColor(6));
}

// The CSS group is changed and saved along with the CPP group as a control: its key must be in the
// file and its colour must survive the restart, which shows that the save itself worked.
TEST(QoTextViewSettingsTest, CppColoursNeverReachTheRegistryButFlattenWhole)
{
    SettingsSandbox sandbox;
    QoTextViewColorSettingsCPP* cpp = GetTextViewColorSettingsCPP();
    *cpp->GetForeColor(8) = 0x0000AA;
    *GetTextViewColorSettingsCSS()->GetForeColor(1) = 0x0000BB;
    QoSettings::Instance().SaveSetting(nullptr);
    const std::string file = ReadFile(sandbox.UserFile());
    EXPECT_EQ(std::string::npos, file.find("CPP")) << file;
    EXPECT_NE(std::string::npos, file.find("TextColorCSSTag")) << file;
    const Pairs flat = Record(*cpp);
    EXPECT_EQ(20u, flat.size());
    // Two pairs per name put the text colour of entry 8 at 8 * 2 = 16, and 0x0000AA is 170 in
    // decimal.
    EXPECT_EQ((std::pair<std::string, std::string>("TextColorCPPWord", "170")), flat[16]);

    SettingsSandbox::Restart();
    // Back at the default, since the changed colour lived only in memory.
    EXPECT_EQ(0xFF0000u, *GetTextViewColorSettingsCPP()->GetForeColor(8));
    EXPECT_EQ(0x0000BBu, *GetTextViewColorSettingsCSS()->GetForeColor(1));
}

TEST(QoTextViewSettingsTest, TextFontsResetGivesArialThirteenNormal)
{
    SettingsSandbox sandbox;
    QoXMLTextFontSettings* fonts = GetXMLTextFontSettings();
    EXPECT_EQ(QoString(u"TextFonts"), QoString(fonts->GetClassName()));
    const LOGFONTW& log = fonts->GetFontSetting(0).logFont;
    EXPECT_EQ(QoString(u"Arial"), QoString(log.lfFaceName));
    // A negative lfHeight asks for a character height, where a positive one would mean the cell
    // height; 400 is the normal weight.
    EXPECT_EQ(-13, log.lfHeight);
    EXPECT_EQ(400, log.lfWeight);
    EXPECT_EQ(0, log.lfItalic);
    EXPECT_EQ(0xFFFFFFu, fonts->textViewBackColor);
    EXPECT_FALSE(fonts->useTextViewBackColorForAll);
    CFont* font = fonts->GetFont(0);
    ASSERT_NE(nullptr, font->GetSafeHandle());
    // An index beyond the fonts or below zero gives the first font, not null.
    EXPECT_EQ(font, fonts->GetFont(5));
    EXPECT_EQ(font, fonts->GetFont(-1));
    // The description is read back from the GDI font itself, so this checks the font that was made
    // and not only the settings it was made from.
    LOGFONTW made{};
    font->GetLogFont(&made);
    EXPECT_EQ(-13, made.lfHeight);
}

TEST(QoTextViewSettingsTest, TextFontsStoreOnlyChangedValuesAndReadThemBack)
{
    SettingsSandbox sandbox;
    QoXMLTextFontSettings* fonts = GetXMLTextFontSettings();
    QoXMLFontSetting& setting = fonts->GetFontSetting(0);
    setting.logFont.lfWeight = 700;
    // The description is changed in place, so the flag that the font no longer matches it has to
    // be set by hand.
    setting.needsRecreate = true;
    fonts->textViewBackColor = 0x202020;
    fonts->useTextViewBackColorForAll = true;
    // A writer of changed values only: the reset's height (the default description has -11), the
    // weight and the group's two values.
    KeyRecorder changed(true);
    fonts->Serialize(changed);
    // Omitted values are judged against the default description and not against the reset, which
    // is why Height appears although the test never touched it. 0x202020 is 2105376 in decimal.
    const Pairs expected = {{"Height", "-13"},
                            {"Weight", "700"},
                            {"TextViewBackColor", "2105376"},
                            {"UseTextViewBackColorForAll", "1"}};
    EXPECT_EQ(expected, changed.written);
    QoSettings::Instance().SaveSetting(nullptr);

    SettingsSandbox::Restart();
    QoXMLTextFontSettings* again = GetXMLTextFontSettings();
    EXPECT_EQ(700, again->GetFontSetting(0).logFont.lfWeight);
    EXPECT_EQ(-13, again->GetFontSetting(0).logFont.lfHeight);
    EXPECT_EQ(0x202020u, again->textViewBackColor);
    EXPECT_TRUE(again->useTextViewBackColorForAll);
    // The font made after the restart must carry the stored weight, so the values have to be read
    // before the font is built.
    LOGFONTW made{};
    again->GetFont(0)->GetLogFont(&made);
    EXPECT_EQ(700, made.lfWeight);
}

// A stored font whose face name is longer than the description holds.
struct StoredFace : morvane::serialize::Class
{
    // Writes the face name under the same nesting as the real font group, Contents and then
    // UNICODE, so that the group finds it when it reads the flat text.
    struct Font : morvane::serialize::Class
    {
        void Serialize(morvane::serialize::Serializer& s) override
        {
            // The scope object keeps the child open until the end of the function, so it must be
            // declared before the value is written.
            morvane::serialize::Serializer::ChildScope scope(s, u"UNICODE");
            // Written without checkers, so a name that is too long reaches the flat text uncut and
            // the cut has to happen on the reading side.
            s.SerializeString(u"FaceName", &face, u"", morvane::serialize::NoCheckers());
        }
        QoString face;
    } font;
    void Serialize(morvane::serialize::Serializer& s) override { s.SerializeChildObject(u"Contents", &font); }
};

TEST(QoTextViewSettingsTest, LongFaceNameIsCutToTheDescription)
{
    SettingsSandbox sandbox;
    struct Case
    {
        const char16_t* stored;
        const char16_t* kept;
    };
    // lfFaceName has 32 units, one of them for the closing zero, which leaves 31. The second name
    // keeps 26 + 5 = 31 units. In the third, 30 are taken and the pair needs two, so it is dropped
    // together with everything behind it.
    const Case cases[] = {
        {u"DejaVu Sans Mono", u"DejaVu Sans Mono"},
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
        // An astral character that does not fit whole is left out, not halved.
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\U0001D11Exyz", u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd"},
    };
    for (const Case& c : cases)
    {
        StoredFace stored;
        stored.font.face = c.stored;
        QoString flat;
        morvane::serialize::ToInternalStringFormatT<morvane::serialize::Serializer> writer(1);
        writer.SetTarget(&flat, 0);
        stored.Serialize(writer);

        QoXMLTextFontSettings group;
        // The reset comes before the read, so the stored name has to replace a face that is
        // already set.
        group.ResetFontsToDefaults();
        morvane::serialize::ToInternalStringFormatT<morvane::serialize::Serializer> reader(0);
        reader.SetTarget(&flat, 0);
        group.Serialize(reader);
        EXPECT_EQ(QoString(c.kept), QoString(group.GetFontSetting(0).logFont.lfFaceName)) << Utf8(c.stored);
    }
}
} // namespace
