// The view font settings: the defaults of a fresh installation, what a stored entry without a face
// keeps, the round trip through the registry, and the entry an unknown index gives.

#include "app/shell/QoRDFViewFontSettings.h"

#include <gtest/gtest.h>

#include "gui/controls/QoGuiDrawing.h"
#include "settings/QoIniRegistry.h"
#include "tests/settings/SettingsTestSupport.h"

// Each test gets its own sandbox and registry root, and the settings under test reach stored
// values only through that root. The sandbox is declared before the root, so it is set up first
// and torn down last.
class RDFViewFontSettingsTest : public ::testing::Test
{
protected:
    QoIniSection* Key(const char16_t* path) { return root.GetSection(path); }

    SettingsSandbox sandbox;
    QoIniRegistry root{u"Morvane"};
};

TEST_F(RDFViewFontSettingsTest, FreshInstallationDefaults)
{
    QoRDFViewFontSettings settings;
    settings.Load(&root);
    // Of the entries checked, only 0 is bold (700), and 2, 4 and 7 are grey with equal channels
    // (0x80 each).
    const struct
    {
        int index;
        LONG weight;
        COLORREF color;
    } cases[] = {{0, 700, 0},        {1, 400, 0},        {2, 400, 0x808080},
                 {4, 400, 0x808080}, {7, 400, 0x808080}, {8, 400, 0}};
    for (const auto& c : cases)
    {
        const QoRDFViewFontSettings::Entry& entry = settings.GetEntry(c.index);
        EXPECT_EQ(entry.font.lfWeight, c.weight) << c.index;
        EXPECT_EQ(entry.color, c.color) << c.index;
        EXPECT_EQ(entry.backColor, 0xFFFFFFu) << c.index;
    }
    const LOGFONTW& comment = settings.GetEntry(7).font;
    // The exact heights are checked only where Tahoma is available. Entry 2 is two thirds of entry
    // 7: 2 * -9 / 3 = -6. With another face only that ratio is checked.
    if (IsTrueTypeFaceAvailable(u"Tahoma", GetDefaultGuiLogFont()->lfCharSet))
    {
        EXPECT_EQ(std::u16string(comment.lfFaceName), u"Tahoma");
        EXPECT_EQ(comment.lfHeight, -9);
        EXPECT_EQ(settings.GetEntry(2).font.lfHeight, -6);
    }
    else
        EXPECT_EQ(settings.GetEntry(2).font.lfHeight, (2 * comment.lfHeight) / 3);
    // Index 9 is not reached through GetEntry: it gives entry 0.
    EXPECT_EQ(&settings.GetEntry(9), &settings.GetEntry(0));
    // Comparing addresses shows that the very same entry comes back, not an equal copy.
    EXPECT_EQ(&settings.GetEntry(-1), &settings.GetEntry(0));
}

TEST_F(RDFViewFontSettingsTest, StoredEntryWithoutFaceKeepsWeightItalicAndColours)
{
    // These values are what Load reads into entry 7, so they must be stored before it runs. No
    // face name is written.
    QoIniSection* comment = Key(u"RDFViewFonts\\Comment\\UNICODE");
    comment->GetKey(u"Weight")->SetInt(700);
    comment->GetKey(u"Italic")->SetInt(1);
    comment->GetKey(u"Color")->SetInt(0x0000FF);
    comment->GetKey(u"BackColor")->SetInt(0x00FF00);
    comment->GetKey(u"Height")->SetInt(-30);
    QoRDFViewFontSettings settings;
    settings.Load(&root);
    const QoRDFViewFontSettings::Entry& entry = settings.GetEntry(7);
    EXPECT_EQ(entry.font.lfWeight, 700);
    EXPECT_EQ(entry.font.lfItalic, 1);
    EXPECT_EQ(entry.color, 0x0000FFu);
    EXPECT_EQ(entry.backColor, 0x00FF00u);
    // Without a face the stored height is not read.
    EXPECT_NE(entry.font.lfHeight, -30);
}

TEST_F(RDFViewFontSettingsTest, SavedEntriesReadBack)
{
    QoRDFViewFontSettings settings;
    settings.Load(&root);
    // The reference is into the settings object, so the edits below are what Save writes.
    QoRDFViewFontSettings::Entry& text = settings.GetEntry(8);
    // The count 12 is the 11 characters of the name and its terminating null.
    std::copy_n(u"Courier New", 12, text.font.lfFaceName);
    text.font.lfHeight = -17;
    text.font.lfUnderline = 1;
    text.color = 0x112233;
    settings.Save(&root);
    // The test never set this weight, so Save also writes fields left at their defaults.
    EXPECT_EQ(Key(u"TextFonts\\Contents\\UNICODE")->GetKey(u"Weight")->GetInt(0), 400);

    // A second object makes the values come from the registry, not from the edited entry.
    QoRDFViewFontSettings read;
    read.Load(&root);
    const QoRDFViewFontSettings::Entry& back = read.GetEntry(8);
    EXPECT_EQ(std::u16string(back.font.lfFaceName), u"Courier New");
    EXPECT_EQ(back.font.lfHeight, -17);
    EXPECT_EQ(back.font.lfUnderline, 1);
    EXPECT_EQ(back.color, 0x112233u);
    // A stored container keeps its own height.
    EXPECT_EQ(read.GetEntry(2).font.lfHeight, settings.GetEntry(2).font.lfHeight);
}
