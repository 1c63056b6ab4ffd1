// The options sheet of the RDF/OWL views: the encoding lists, the live changes of the pages, OK,
// Apply and Cancel against the live settings and fonts, and the round trip through the registry.

#include "app/shell/QoRDFView_SettingsDlg.h"

#include <algorithm>
#include <cstdio>

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "Libs/qocore/QoEncodingNames.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/QoRDFView.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/views/QoRDFView_GlobalsGrid.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "app/shell/QoRDFView_SettingsDlgFonts.h"
#include "settings/QoIniRegistry.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/app/shell/RDFViewTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ValidatorStartup.h"
#include "tests/support/Utf8.h"

namespace
{
// Returns a reference to the one shared object, so an assignment to Live() replaces the settings
// that the sheet works on.
QoRDFView_SettingsDetails& Live()
{
    return QoRDFView_SettingsDetails::Instance();
}

// Runs every table row through the filter. The result is a set, so the order of the table does not
// matter and the sizes checked later count distinct names.
std::set<std::u16string> ListRows(bool all, int mask)
{
    std::set<std::u16string> rows;
    for (const QoEncodingEntry& entry : EncodingTable)
        if (QoRDFView_EncodingRowPasses(entry.id, all, mask))
            rows.insert(entry.name);
    return rows;
}

// Gives an empty text for a missing combo box or one without a selection, so a test fails on the
// comparison and does not crash.
std::u16string Selected(CComboBox* combo)
{
    std::u16string text;
    if (combo != nullptr && combo->GetCurSel() >= 0)
        combo->GetLBText(combo->GetCurSel(), text);
    return text;
}

// Starting at -1 searches the list from its top. A text that is not listed gives CB_ERR, which is
// -1.
int IndexOf(CComboBox* combo, const std::u16string& text)
{
    return combo->FindStringExact(-1, text.c_str());
}
} // namespace

// Tests start from default settings whatever ran before. The sheet changes the shared settings
// while it is open, so both singletons are copied first and put back at the end.
class SettingsSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = Live();
        // The fonts are saved but not reset, so a test that needs certain fonts has to set them
        // before it opens the sheet.
        savedFonts = QoRDFViewFontSettings::Instance();
        Live() = QoRDFView_SettingsDetails();
    }
    void TearDown() override
    {
        Live() = saved;
        QoRDFViewFontSettings::Instance() = savedFonts;
    }
    // Opens a sheet on a page: 0 details, 1 colours, 2 schema fonts, 3 text font, 4 encodings, 5
    // application. Without views there is nothing to redraw, and the tests read the live settings
    // and applyCount. EXPECT is used because the ASSERT macros need a function that returns
    // nothing.
    std::unique_ptr<QoRDFView_SettingsDlg> Open(int page = 0)
    {
        auto sheet = std::make_unique<QoRDFView_SettingsDlg>(std::vector<QoRDFView*>{},
                                                             std::vector<QoRDFView_TextView*>{});
        EXPECT_TRUE(sheet->Create());
        EXPECT_TRUE(sheet->SetActivePage(page));
        return sheet;
    }

    QoRDFView_SettingsDetails saved;
    QoRDFViewFontSettings savedFonts;
};

TEST(RDFViewEncodingLists, EachListShowsTheRowsOfItsMask)
{
    // New XML files: everything but the code pages.
    std::set<std::u16string> newRows = ListRows(true, 1);
    // XML files of unknown encoding: neither the code pages nor the 16- and 32-bit encodings.
    std::set<std::u16string> openRows = ListRows(false, 1);
    // Non-XML files: the code pages as well.
    std::set<std::u16string> nonXMLRows = ListRows(true, 3);
    // These two rows pass none of the three filters, not even the one that lets the Windows code
    // pages in.
    for (const char16_t* name : {u"IBM437", u"IBM850"})
    {
        EXPECT_FALSE(newRows.count(name) || openRows.count(name) || nonXMLRows.count(name)) << Utf8(name);
    }
    // Only the second bit of the mask separates these names: mask 3 offers them, mask 1 does not.
    for (const char16_t* name : {u"windows-1250", u"windows-1252", u"windows-1258", u"windows-874"})
    {
        EXPECT_TRUE(nonXMLRows.count(name)) << Utf8(name);
        EXPECT_FALSE(newRows.count(name) || openRows.count(name)) << Utf8(name);
    }
    // Here the first argument decides: with the same mask 1, true lets these three in and false
    // keeps them out.
    for (const char16_t* name : {u"UTF-16", u"ISO-10646-UCS-2", u"ISO-10646-UCS-4"})
    {
        EXPECT_TRUE(newRows.count(name) && nonXMLRows.count(name)) << Utf8(name);
        EXPECT_FALSE(openRows.count(name)) << Utf8(name);
    }
    for (const char16_t* name : {u"ISO-8859-1", u"US-ASCII", u"ebcdic-cp-us", u"Shift_JIS", u"EUC-JP",
                                 u"ISO-2022-JP", u"Big5", u"UTF-7", u"UTF-8"})
        EXPECT_TRUE(newRows.count(name) && openRows.count(name) && nonXMLRows.count(name)) << Utf8(name);
    // The sizes agree with the names above: the list for new files has 27 rows, and without the
    // three 16- and 32-bit encodings 24 remain. A row added to the encoding table changes these
    // numbers.
    EXPECT_EQ(newRows.size(), 27u);
    EXPECT_EQ(openRows.size(), 24u);
    EXPECT_EQ(nonXMLRows.size(), 37u);
}

TEST_F(SettingsSheetTest, EncodingPageKeepsAStoredNameItsListDoesNotOfferAndSetsTheByteOrder)
{
    // UTF-16 is in the table but filtered out of this list, while the name below is a made-up one.
    // Both ways of missing from a list must survive OK.
    Live().encodings.encodingOpen = QoString(u"UTF-16");
    Live().encodings.encodingNonXML = QoString(u"x-made-up");
    auto sheet = Open(4);
    QoRDFView_SettingsDlgPage_Encoding& page = sheet->encodingPage;
    CComboBox* open = page.Combo(15501);
    ASSERT_NE(open, nullptr);
    // The 24 rows of the filtered list and one more for the stored UTF-16.
    EXPECT_EQ(open->GetCount(), 25);
    // An encoding from the table appears with its descriptive text, a name without one appears as
    // it is stored.
    EXPECT_EQ(Selected(open), u"Unicode UTF-16");
    EXPECT_EQ(Selected(page.Combo(15506)), u"x-made-up");
    EXPECT_EQ(Selected(page.Combo(15502)), u"Unicode UTF-8");
    EXPECT_FALSE(page.GetDlgItem(15505)->IsWindowVisible());

    // The byte order buttons follow the encoding for new files.
    CComboBox* fresh = page.Combo(15502);
    // The encoding for new files is still UTF-8 here, so there is no byte order to choose.
    EXPECT_FALSE(page.GetDlgItem(15503)->IsWindowEnabled());
    fresh->QoChoose(IndexOf(fresh, u"Unicode UTF-16"));
    EXPECT_TRUE(page.GetDlgItem(15503)->IsWindowEnabled());
    EXPECT_TRUE(page.GetDlgItem(15504)->IsWindowEnabled());
    dynamic_cast<CButton*>(page.GetDlgItem(15504))->QoClick();
    sheet->PressButton(PSBTN_OK);
    EXPECT_EQ(Live().encodings.encodingOpen, QoString(u"UTF-16"));
    EXPECT_EQ(Live().encodings.encodingNonXML, QoString(u"x-made-up"));
    EXPECT_EQ(Live().encodings.encodingNew, QoString(u"UTF-16"));
    // The default is 1, so the 2 comes from the click on the second button.
    EXPECT_EQ(Live().encodings.byteOrderNew, 2u);

    // Picking another takes it; UTF-8 disables the byte order again.
    Live().encodings.encodingOpen = QoString(u"UTF-16");
    auto again = Open(4);
    // The combo boxes belong to the sheet they were taken from, so both pointers are fetched again
    // from the new one.
    open = again->encodingPage.Combo(15501);
    open->QoChoose(IndexOf(open, u"ISO 8859-15 (Latin-9/West European with Euro)"));
    fresh = again->encodingPage.Combo(15502);
    fresh->QoChoose(IndexOf(fresh, u"Unicode UTF-8"));
    EXPECT_FALSE(again->encodingPage.GetDlgItem(15504)->IsWindowEnabled());
    again->PressButton(PSBTN_OK);
    EXPECT_EQ(Live().encodings.encodingOpen, QoString(u"ISO-8859-15"));
}

TEST_F(SettingsSheetTest, PagesNeverShownLeaveTheirValues)
{
    Live().encodings.encodingOpen = QoString(u"UTF-16");
    auto sheet = Open(0);
    // Apply is enabled as soon as the sheet opens, before anything has changed.
    EXPECT_TRUE(sheet->QoIsApplyEnabled());
    sheet->PressButton(PSBTN_OK);
    // Page 4 was not activated, so its controls do not exist. OK must pass over it, or reading its
    // controls would lose the stored UTF-16.
    EXPECT_FALSE(sheet->QoIsPageCreated(4));
    EXPECT_EQ(Live().encodings.encodingOpen, QoString(u"UTF-16"));
}

TEST_F(SettingsSheetTest, DetailSlidersClampWhenShownPushEachOtherAndRedrawAtOnce)
{
    // Both values lie outside their sliders: 90 is above the maximum of 50, and 5 is below the
    // minimum of 30.
    Live().ParentChildDist = 90;
    Live().MinWidth = 5;
    auto sheet = Open(0);
    QoRDFView_SettingsDlgPage_Details& page = sheet->detailsPage;
    EXPECT_EQ(page.Slider(15569)->GetPos(), 50);
    EXPECT_EQ(page.Slider(15566)->GetPos(), 30);
    // Shown clamped, stored as they were until a slider moves.
    EXPECT_EQ(Live().ParentChildDist, 90);
    EXPECT_EQ(Live().MinWidth, 5);

    int before = sheet->applyCount;
    // The maximum width is 200 by default, so a minimum of 300 has to push it up to 300.
    page.Slider(15566)->QoDrag(300);
    EXPECT_EQ(page.Slider(15567)->GetPos(), 300);
    EXPECT_EQ(Live().MinWidth, 300);
    EXPECT_EQ(Live().MaxWidth, 300);
    // One moved slider takes over the values of the whole page. That is when the 90 stored for
    // this distance becomes the 50 that its slider shows.
    EXPECT_EQ(Live().ParentChildDist, 50);
    EXPECT_GT(sheet->applyCount, before);
    // The push works the other way too: a maximum of 100 pulls the minimum down from 300.
    page.Slider(15567)->QoDrag(100);
    EXPECT_EQ(page.Slider(15566)->GetPos(), 100);
    EXPECT_EQ(Live().MinWidth, 100);
    page.Slider(15570)->QoStep(SB_LINEDOWN);
    EXPECT_EQ(Live().ChildChildDist, 13);

    // From here on each click must change the live setting at once, without Apply.
    dynamic_cast<CButton*>(page.GetDlgItem(15552))->QoClick();
    EXPECT_TRUE(Live().vertical);
    dynamic_cast<CButton*>(page.GetDlgItem(15547))->QoClick();
    EXPECT_FALSE(Live().ShowComments);
    dynamic_cast<CButton*>(page.GetDlgItem(15555))->QoClick();
    EXPECT_FALSE(Live().ShowReferenceIndividuals);
    auto* languages = dynamic_cast<CComboBox*>(page.GetDlgItem(15549));
    ASSERT_GT(languages->GetCount(), 100);
    languages->QoChoose(IndexOf(languages, u"de"));
    EXPECT_EQ(Live().ShowLabelAsNameLangTag, QoString(u"de"));
}

TEST_F(SettingsSheetTest, ColorPageSolidDisablesTheGradientControlsAndDefaultStoresItsColour)
{
    // Differs from the default, so the test can tell a colour read from the settings from one set
    // by the automatic choice below.
    Live().BGColor1 = 0x112233;
    auto sheet = Open(1);
    QoRDFView_SettingsDlgPage_Color& page = sheet->colorPage;
    EXPECT_EQ(page.color1.GetColor(), 0x112233u);
    EXPECT_TRUE(page.GetDlgItem(15585)->IsWindowEnabled());
    dynamic_cast<CButton*>(page.GetDlgItem(15538))->QoClick();
    EXPECT_TRUE(Live().BGSolidColor);
    // The list for the direction of the gradient (15546) and the button that swaps the two colours
    // (15587) are among these. They mean nothing for a solid background.
    for (int id : {15585, 15546, 15587})
        EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
    page.color1.QoChooseAutomatic();
    // The automatic choice stores the default colour itself, not a marker for "automatic".
    EXPECT_EQ(Live().BGColor1, 0xF8E4D8u);
    EXPECT_EQ(page.color1.GetColor(), 0xF8E4D8u);

    dynamic_cast<CButton*>(page.GetDlgItem(15584))->QoClick();
    EXPECT_FALSE(Live().BGSolidColor);
    EXPECT_TRUE(page.GetDlgItem(15587)->IsWindowEnabled());
    // Swaps the colours: the first was just set to 0xF8E4D8, the second still has its default
    // 0xFFFFFF.
    dynamic_cast<CButton*>(page.GetDlgItem(15587))->QoClick();
    EXPECT_EQ(Live().BGColor1, 0xFFFFFFu);
    EXPECT_EQ(Live().BGColor2, 0xF8E4D8u);
    dynamic_cast<CComboBox*>(page.GetDlgItem(15546))->QoChoose(3);
    EXPECT_EQ(Live().BGOrientation, 3);
}

TEST_F(SettingsSheetTest, ApplyCommitsAndCancelReturnsToTheLastApply)
{
    auto sheet = Open(0);
    // The two kinds of change travel differently: a slider writes to the live settings at once,
    // while fonts wait in the sheet's own copy until Apply or OK.
    sheet->detailsPage.Slider(15569)->QoDrag(20);
    sheet->fonts.GetEntry(0).color = 0x0000FF;
    // Apply makes distance 20 and colour 0x0000FF the state that a later Cancel returns to.
    sheet->PressButton(PSBTN_APPLYNOW);
    EXPECT_TRUE(sheet->QoIsApplyEnabled());
    EXPECT_EQ(QoRDFViewFontSettings::Instance().GetEntry(0).color, 0x0000FFu);

    sheet->detailsPage.Slider(15569)->QoDrag(30);
    sheet->fonts.GetEntry(0).color = 0x00FF00;
    EXPECT_EQ(Live().ParentChildDist, 30);
    sheet->PressButton(PSBTN_CANCEL);
    // Back to the applied 20, neither the 30 set since nor the 15 the sheet was opened with.
    EXPECT_EQ(Live().ParentChildDist, 20);
    EXPECT_EQ(QoRDFViewFontSettings::Instance().GetEntry(0).color, 0x0000FFu);
}

TEST_F(SettingsSheetTest, PredefinedThenCancelBringsTheOpeningSettingsBack)
{
    Live().ChildChildDist = 40;
    Live().OnOpenAction = 0;
    Live().namespaceColors[QoString(u"http://example.org/#")] = 0x0000FF;
    auto sheet = Open(0);
    // The callback answers the page's question. With false the button must leave everything as it
    // is.
    sheet->detailsPage.predefinedAnswer = [] { return false; };
    dynamic_cast<CButton*>(sheet->detailsPage.GetDlgItem(15554))->QoClick();
    EXPECT_EQ(Live().ChildChildDist, 40);
    sheet->detailsPage.predefinedAnswer = [] { return true; };
    dynamic_cast<CButton*>(sheet->detailsPage.GetDlgItem(15554))->QoClick();
    EXPECT_EQ(Live().ChildChildDist, 12);
    // The open action and the namespace colours are not set on this page, yet they are reset too:
    // the button restores the settings as a whole.
    EXPECT_EQ(Live().OnOpenAction, 2);
    EXPECT_TRUE(Live().namespaceColors.empty());
    EXPECT_EQ(sheet->detailsPage.Slider(15570)->GetPos(), 12);
    sheet->PressButton(PSBTN_CANCEL);
    // Nothing was applied in between, so Cancel returns to the values from before the sheet was
    // opened, the namespace colour included.
    EXPECT_EQ(Live().ChildChildDist, 40);
    EXPECT_EQ(Live().OnOpenAction, 0);
    EXPECT_EQ(Live().namespaceColors.size(), 1u);
}

TEST_F(SettingsSheetTest, ApplicationPageSetsLogoAndOpenAction)
{
    auto sheet = Open(5);
    QoRDFView_SettingsDlgPage_Application& page = sheet->applicationPage;
    // The ids of the three buttons follow the stored value: 15561 stands for 0, 15562 for 1 and
    // 15563 for the default 2.
    EXPECT_EQ(page.IsDlgButtonChecked(15563), UINT(BST_CHECKED));
    dynamic_cast<CButton*>(page.GetDlgItem(15562))->QoClick();
    EXPECT_EQ(Live().OnOpenAction, 1);
    dynamic_cast<CButton*>(page.GetDlgItem(15561))->QoClick();
    EXPECT_EQ(Live().OnOpenAction, 0);
    dynamic_cast<CButton*>(page.GetDlgItem(15536))->QoClick();
    EXPECT_FALSE(Live().ShowLogoOnPrint);
    // The two flags are separate, so switching the logo off must leave the splash setting alone.
    EXPECT_TRUE(Live().ShowSplash);
}

TEST_F(SettingsSheetTest, ConfirmedSettingsComeBackFromTheRegistry)
{
    // The inner block destroys the first sheet before anything is read back, so only the live
    // settings carry its result on.
    SettingsSandbox sandbox;
    {
        auto sheet = Open(0);
        dynamic_cast<CButton*>(sheet->detailsPage.GetDlgItem(15552))->QoClick();
        sheet->detailsPage.Slider(15566)->QoDrag(80);
        sheet->SetActivePage(1);
        dynamic_cast<CButton*>(sheet->colorPage.GetDlgItem(15538))->QoClick();
        sheet->SetActivePage(4);
        CComboBox* open = sheet->encodingPage.Combo(15501);
        // The list shows a descriptive text, but what is stored and read back below is the plain
        // name "US-ASCII".
        open->QoChoose(IndexOf(open, u"US-ASCII (ISO-646-US)"));
        sheet->PressButton(PSBTN_OK);
    }
    QoIniRegistry root{u"Morvane"};
    // OK has only brought the changes into the live settings here. Writing them to the registry is
    // a separate step that the test does itself.
    Live().Save(&root, u"ViewSettings");
    // Vertical is stored as 0. The fallback 99 keeps a missing key from passing as vertical.
    EXPECT_EQ(root.GetSection(u"ViewSettings")->GetKey(u"DrawDir")->GetUInt(99), 0u);
    QoRDFView_SettingsDetails read;
    read.Load(&root, u"ViewSettings");
    EXPECT_TRUE(read.vertical);
    EXPECT_EQ(read.MinWidth, 80);
    EXPECT_TRUE(read.BGSolidColor);
    EXPECT_EQ(read.encodings.encodingOpen, QoString(u"US-ASCII"));

    // Shown again from what was read.
    Live() = read;
    auto sheet = Open(0);
    EXPECT_EQ(sheet->detailsPage.Slider(15566)->GetPos(), 80);
    EXPECT_EQ(sheet->detailsPage.IsDlgButtonChecked(15552), UINT(BST_CHECKED));
    sheet->PressButton(PSBTN_CANCEL);
}

namespace
{
// Returns a reference into the sheet's own fonts, so a test can both read and change the working
// copy through it.
LOGFONTW& WorkingFont(QoRDFView_SettingsDlg& sheet, int entry)
{
    return sheet.fonts.GetEntry(entry).font;
}

std::u16string FaceOfRecord(const LOGFONTW& font)
{
    return std::u16string(font.lfFaceName, std::char_traits<char16_t>::length(font.lfFaceName));
}

// Clears the whole array first, so nothing of a longer old name is left and the new one ends with
// a zero. The name must be shorter than the array, because the copy itself does not check the
// length.
void SetFace(LOGFONTW& font, const char16_t* face)
{
    std::u16string text(face);
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy(text.begin(), text.end(), font.lfFaceName);
}

// Asks fontconfig's command line tool, a source independent of the page's own list. The result is
// empty if the command cannot be started, so the caller has to check for that before comparing.
std::set<std::string> FcListScalableFamilies()
{
    std::set<std::string> families;
    FILE* pipe = popen("fc-list :scalable=True family", "r");
    if (pipe == nullptr)
        return families;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr)
    {
        std::string text(line);
        // fgets keeps the line end, which would make a name without a comma differ from the listed
        // one.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // One line per face: its family names, comma-separated; the first is the family.
        families.insert(text.substr(0, text.find(',')));
    }
    pclose(pipe);
    return families;
}
} // namespace

TEST_F(SettingsSheetTest, FontPagesChangeTheWorkingCopyOnly)
{
    // Entries 0 to 7 are the lines of the schema page. They get one face and heights from -11 to
    // -18. This goes into the live fonts before the sheet opens, because the sheet edits its own
    // copy of them.
    for (int entry = 0; entry < 8; ++entry)
    {
        LOGFONTW& font = QoRDFViewFontSettings::Instance().GetEntry(entry).font;
        SetFace(font, u"DejaVu Sans");
        font.lfHeight = -(11 + entry);
    }
    QoRDFViewFontSettings::Instance().GetEntry(7).font.lfWeight = 600;
    auto sheet = Open(2);
    QoRDFView_SettingsDlgPage_SchemaFonts& page = *sheet->schemaFontsPage;
    ASSERT_EQ(page.lines.size(), 8u);
    EXPECT_EQ(page.lines[7]->name, QoString(u"Comment"));
    // One column across the grid, one row per line, as high as its font.
    CRect client;
    page.grid.GetClientRect(&client);
    // The argument picks the direction: false gives the columns, true the rows.
    ASSERT_EQ(page.grid.GetSpanTable(false).size(), 1u);
    EXPECT_GE(page.grid.GetSpanTable(false)[0].endLine, client.Width() - 2);
    ASSERT_EQ(page.grid.GetSpanTable(true).size(), 8u);
    const auto& rows = page.grid.GetSpanTable(true);
    // Row 7 has a font height of 18 and row 0 one of 11, so their spans must differ.
    EXPECT_GT(rows[7].end - rows[7].start, rows[0].end - rows[0].start);
    // Same faces, different sizes: only "the same face" is checked.
    EXPECT_TRUE(page.sameFace);
    EXPECT_FALSE(page.sameSize);
    EXPECT_EQ(page.IsDlgButtonChecked(15516), UINT(BST_CHECKED));
    EXPECT_EQ(page.IsDlgButtonChecked(15518), UINT(BST_UNCHECKED));

    // The calls below act on the current row, so the row has to be selected first.
    page.SelectRow(7);
    EXPECT_EQ(page.CurrentRow(), 7);
    // Bold on a weight of 600 gives 700, again 400.
    page.ToggleBold();
    EXPECT_EQ(WorkingFont(*sheet, 7).lfWeight, 700);
    EXPECT_EQ(dynamic_cast<CButton*>(page.GetDlgItem(15512))->GetCheck(), BST_CHECKED);
    page.ToggleBold();
    EXPECT_EQ(WorkingFont(*sheet, 7).lfWeight, 400);
    // The live font keeps its 600 through both toggles, which shows that only the working copy
    // changed.
    EXPECT_EQ(QoRDFViewFontSettings::Instance().GetEntry(7).font.lfWeight, 600);

    // Sizes 2 to 72; 1, 73 and no number change nothing.
    struct SizeCase
    {
        const char16_t* text;
        LONG height;
    };
    // The refused texts come first, while row 7 still has its -18. The accepted ones are points
    // turned into pixels at 96 per inch and rounded: 9 gives 9 * 96 / 72 = 12, 2 gives 2.67 and so
    // 3. The minus sign marks a character height in a LOGFONT.
    for (const SizeCase& c : {SizeCase{u"1", -18}, SizeCase{u"73", -18}, SizeCase{u"x", -18},
                              SizeCase{u"2", -3}, SizeCase{u"72", -96}, SizeCase{u"9", -12}})
    {
        page.ChooseSizeText(QoString(c.text));
        EXPECT_EQ(WorkingFont(*sheet, 7).lfHeight, c.height) << Utf8(c.text);
    }
    // The sizes are not tied together yet, so row 0 has kept its own.
    EXPECT_EQ(WorkingFont(*sheet, 0).lfHeight, -11);
    // With the same size for all, every line takes it; faces stay.
    dynamic_cast<CButton*>(page.GetDlgItem(15518))->QoClick();
    EXPECT_TRUE(page.sameSize);
    page.ChooseSizeText(QoString(u"12"));
    // 12 points are 12 * 96 / 72 = 16 pixels, now in all eight lines although only row 7 is
    // selected.
    for (int entry = 0; entry < 8; ++entry)
        EXPECT_EQ(WorkingFont(*sheet, entry).lfHeight, -16) << entry;
    page.SelectRow(0);
    // The size box shows points, so the stored -16 must come back as 12 and not as 16.
    EXPECT_EQ(Utf8(page.GetDlgItem(15511)->QoGetWindowText().c_str()), "12");
    page.SelectRow(7);

    // A face chosen takes the default character set and reaches every line with the same face.
    WorkingFont(*sheet, 7).lfCharSet = 0;
    // The box for "the same face" has been checked since the page opened, so the choice made in
    // row 7 also changes rows 0 to 6. Its character set was set to 0 just before, to make the
    // change to the default one visible.
    page.ChooseFace(QoString(u"Liberation Serif"));
    for (int entry = 0; entry < 8; ++entry)
    {
        EXPECT_EQ(FaceOfRecord(WorkingFont(*sheet, entry)), u"Liberation Serif") << entry;
        EXPECT_EQ(WorkingFont(*sheet, entry).lfCharSet, DEFAULT_CHARSET);
    }
    // A face without Latin characters is refused and the line keeps its face.
    page.quiet = true;
    // Replaces the check of the face. It refuses whatever it is given, so an installed face can
    // play the one without Latin characters.
    page.faceCheck = [](const LOGFONTW&) { return false; };
    page.ChooseFace(QoString(u"DejaVu Serif"));
    EXPECT_EQ(page.refusals, 1);
    EXPECT_EQ(FaceOfRecord(WorkingFont(*sheet, 7)), u"Liberation Serif");
    // A face that is not installed changes nothing.
    page.faceCheck = nullptr;
    // The replaced check has been taken away again, so this face is turned down for not being
    // installed. The count of refusals is not looked at here.
    page.ChooseFace(QoString(u"No Such Face"));
    EXPECT_EQ(FaceOfRecord(WorkingFont(*sheet, 7)), u"Liberation Serif");

    sheet->PressButton(PSBTN_CANCEL);
    // Cancel drops the working copy, and the live fonts still have the face they had before the
    // sheet opened.
    EXPECT_EQ(FaceOfRecord(QoRDFViewFontSettings::Instance().GetEntry(7).font), u"DejaVu Sans");
}

TEST_F(SettingsSheetTest, FontFaceListHoldsTheScalableFamilies)
{
    auto sheet = Open(2);
    std::set<std::string> listed;
    for (const auto& [face, charsets] : sheet->schemaFontsPage->installed)
        listed.insert(Utf8(face));
    std::set<std::string> expected = FcListScalableFamilies();
    // An empty set means that fc-list gave nothing, and then the comparison would say nothing
    // about the page.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(listed, expected);
    auto* faces = dynamic_cast<CComboBox*>(sheet->schemaFontsPage->GetDlgItem(15509));
    // The set above hides duplicates, so the number of items in the combo box is compared as well.
    EXPECT_EQ(size_t(faces->GetCount()), expected.size());
}

TEST_F(SettingsSheetTest, TextFontPageUsesOneLineWithBothBoxesCheckedAndDisabled)
{
    auto sheet = Open(3);
    QoRDFView_SettingsTextFonts& page = *sheet->textFontsPage;
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_EQ(page.lines[0]->name, QoString(u"Text"));
    // With a single line there are no others to share a face or a size with, so the two boxes have
    // nothing to switch.
    for (int id : {15516, 15518})
    {
        EXPECT_EQ(page.IsDlgButtonChecked(id), UINT(BST_CHECKED)) << id;
        EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    EXPECT_EQ(page.GetDlgItem(15515), nullptr);
    // Gives the colour dialog its answer in advance. The setting is static and outlives this
    // sheet, so it is taken back right after the click.
    CColorDialog::QoSetAnswer(
        [](COLORREF& color)
        {
            color = 0x00EEDDCC;
            return INT_PTR(IDOK);
        });
    dynamic_cast<CButton*>(page.GetDlgItem(15571))->QoClick();
    CColorDialog::QoSetAnswer(nullptr);
    // Entry 8 follows the eight entries of the schema page. The colour first goes to the sheet's
    // copy and reaches the live fonts with OK.
    EXPECT_EQ(sheet->fonts.GetEntry(8).backColor, 0x00EEDDCCu);
    sheet->PressButton(PSBTN_OK);
    EXPECT_EQ(QoRDFViewFontSettings::Instance().GetEntry(8).backColor, 0x00EEDDCCu);
}

// The style buttons of both font pages take the place holder's place in the "Styles" box: the
// first at its top-left corner, each as large as its text asks, the four styles in one row and the
// colour buttons in a row below, all inside the place holder's width and the box.
TEST_F(SettingsSheetTest, StyleButtonsStandInThePlaceHolderAsTheDialogLaysItOut)
{
    struct PageCase
    {
        int index;
        std::vector<int> toggles;
        std::vector<int> colours;
    };
    // The pages differ in two buttons: page 2 has a fourth style button, 15515, and page 3 has a
    // second colour button, 15571.
    const PageCase cases[] = {{2, {15512, 15513, 15514, 15515}, {15519}}, {3, {15512, 15513, 15514}, {15519, 15571}}};
    auto sheet = Open(0);
    for (const PageCase& c : cases)
    {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(sheet->SetActivePage(c.index));
        CMFCPropertyPage* page = sheet->GetPage(c.index);
        // The rectangles are given in dialog units, as left, top, width and height. MapDialogRect
        // turns them into pixels by the page's font, so the test does not depend on a certain font
        // size.
        CRect holder(159, 119, 159 + 116, 119 + 38);
        page->MapDialogRect(&holder);
        CRect box(153, 107, 153 + 128, 107 + 56);
        page->MapDialogRect(&box);
        // Finds a button, checks its size and its bounds, and returns its rectangle in the page's
        // coordinates. Each call repeats the checks, so the comparisons below cover every button
        // they name.
        auto placed = [&](int id)
        {
            CWnd* button = page->GetDlgItem(id);
            EXPECT_NE(button, nullptr) << id;
            CRect rect;
            if (button == nullptr)
                return rect;
            // GetWindowRect gives screen coordinates. Without the conversion they could not be
            // compared with the place holder's.
            button->GetWindowRect(&rect);
            page->ScreenToClient(&rect);
            auto* control = dynamic_cast<QoNativeControl*>(button);
            const wxSize best = control != nullptr && control->QoGetNative() != nullptr
                                    ? control->QoGetNative()->GetBestSize()
                                    : wxSize(0, 0);
            EXPECT_GE(rect.Width(), best.x) << id;
            EXPECT_GE(rect.Height(), best.y) << id;
            // Left and right are held to the place holder, top and bottom only to the box around
            // it, so the row of colour buttons may reach below the place holder.
            EXPECT_GE(rect.left, holder.left) << id;
            EXPECT_LE(rect.right, holder.right) << id;
            EXPECT_TRUE(rect.left >= box.left && rect.right <= box.right && rect.top >= box.top &&
                        rect.bottom <= box.bottom)
                << id << " at " << rect.left << "," << rect.top << " " << rect.Width() << "x" << rect.Height();
            return rect;
        };
        const CRect first = placed(c.toggles.front());
        EXPECT_EQ(first.TopLeft(), holder.TopLeft());
        for (int id : c.toggles)
            EXPECT_EQ(placed(id).top, first.top) << id;
        // Strictly greater, so there is a gap between neighbours and they do not even touch.
        for (size_t i = 1; i < c.toggles.size(); ++i)
            EXPECT_GT(placed(c.toggles[i]).left, placed(c.toggles[i - 1]).right) << c.toggles[i];
        for (int id : c.colours)
            EXPECT_GT(placed(id).top, first.bottom) << id;
        EXPECT_EQ(placed(c.colours.front()).left, holder.left);
    }
}

namespace
{
// The view is given a receiver for its problem messages. This one drops them and has no document,
// because the tests look only at the diagram.
class SheetTestReceiver : public QoRDFView_RDFMessageReceiver
{
public:
    QoDocument* GetDocument() const override { return nullptr; }
    void SetMessages(QoDocument*, const QoRDFProblemList*) override {}
    void ShowReceiver() override {}
};
} // namespace

// Apply and OK reach the open views: the detail diagram lays itself out in the direction just chosen,
// and Cancel brings back the direction it had.
TEST_F(SettingsSheetTest, TheDiagramFollowsTheDirectionAtApplyAndCancel)
{
    RestartValidatorWithXMLValidator();
    TempFolder folder;
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    RDFViewTestDocument document;
    LoadRDFViewTestDocument(storage, document, folder / "zoo.rdf", R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:owl="http://www.w3.org/2002/07/owl#">
  <owl:Class rdf:about="http://example.org/zoo#Animal"/>
</rdf:RDF>
)");
    // Parent window of the view, so it has to exist before the view is created and is destroyed
    // after it.
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"sheet", WS_POPUP | WS_VISIBLE, CRect(20, 20, 620, 460), nullptr, 0));
    SheetTestReceiver receiver;
    auto* view = new QoRDFView();
    // The document, the storage and the receiver are handed over before the window is created and
    // the model built.
    view->SetDocument(&document);
    view->SetFileStorage(&storage);
    view->SetProblemReceiver(&receiver);
    view->SetOnOpenAction(0);
    ASSERT_TRUE(view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 440), &frame, 1));
    ASSERT_TRUE(view->RebuildModel(true));
    view->OnInitialUpdate();
    // Lets waiting window messages run, so that work the view has put off is done before the
    // diagram is looked at.
    QoPumpFor(30);
    QoRDFView_RelDisp* diagram = view->GetDetailsDiagram();
    ASSERT_NE(diagram, nullptr);
    ASSERT_FALSE(Live().vertical);
    // The diagram takes the default settings that the fixture has put in place, which gives a
    // known horizontal start.
    diagram->RefreshSettings();
    EXPECT_FALSE(diagram->IsVertical());

    // This sheet is given the view, unlike those from Open, so its changes must reach the diagram.
    QoRDFView_SettingsDlg sheet(std::vector<QoRDFView*>{view}, std::vector<QoRDFView_TextView*>{});
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(0));
    dynamic_cast<CButton*>(sheet.detailsPage.GetDlgItem(15552))->QoClick();
    EXPECT_TRUE(Live().vertical);
    // Makes vertical the state that Cancel returns to below.
    sheet.PressButton(PSBTN_APPLYNOW);
    QoPumpFor(30);
    EXPECT_TRUE(diagram->IsVertical());
    // Back to horizontal without Apply: the diagram follows a click on this page at once.
    dynamic_cast<CButton*>(sheet.detailsPage.GetDlgItem(15551))->QoClick();
    QoPumpFor(30);
    EXPECT_FALSE(diagram->IsVertical());
    sheet.PressButton(PSBTN_CANCEL);
    QoPumpFor(30);
    // Cancel returns to the applied vertical, not to the horizontal the sheet was opened with, and
    // the diagram must follow the settings.
    EXPECT_TRUE(Live().vertical);
    EXPECT_TRUE(diagram->IsVertical());

    view->DestroyWindow();
    frame.DestroyWindow();
}

namespace
{
// Every laid-out item's record and rectangle, by item.
std::map<QoRelDispItem, std::pair<const void*, RECT>> LaidOut(QoRDFView_RelDisp* diagram)
{
    CClientDC dc(diagram);
    // The layout has to be up to date before the records are read, otherwise the rectangles could
    // be those of an earlier one.
    diagram->EnsureLayout(&dc);
    // Keyed by item, so two layouts can be compared whatever the order of their records. The
    // record's address is kept just to see whether it is still the same one and is not followed.
    std::map<QoRelDispItem, std::pair<const void*, RECT>> items;
    for (QoRelDispRenderItemDataBase* data : diagram->GetDiagramRendering()->GetRenderData())
        items[data->item] = {data, data->rect};
    return items;
}

// Turns the rectangles into text, so a failed comparison prints the places. The addresses are left
// out, because a whole layout may make new records.
std::string Rects(const std::map<QoRelDispItem, std::pair<const void*, RECT>>& items)
{
    std::string text;
    for (const auto& [item, placed] : items)
        text += std::to_string(placed.second.left) + "," + std::to_string(placed.second.top) + " " +
                std::to_string(placed.second.right) + "," + std::to_string(placed.second.bottom) + "\n";
    return text;
}
} // namespace

// A distance slider moves the diagram's items without making their records again, to the places a
// whole layout gives them; any other change lays the diagram out anew.
TEST_F(SettingsSheetTest, ADistanceStepMovesTheItemsWhereAWholeLayoutPutsThem)
{
    RestartValidatorWithXMLValidator();
    TempFolder folder;
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    RDFViewTestDocument document;
    std::string text = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#" xmlns:owl="http://www.w3.org/2002/07/owl#">
  <owl:Class rdf:about="http://example.org/zoo#Animal"><rdfs:comment>Anything that lives in the zoo and
  eats.</rdfs:comment></owl:Class>
)";
    // Six properties with the class as their domain give the diagram six children around it,
    // enough for both distances to matter. The long comments give the items a text that wraps.
    for (int i = 0; i < 6; ++i)
        text += "  <owl:DatatypeProperty rdf:about=\"http://example.org/zoo#p" + std::to_string(i) +
                "\"><rdfs:domain rdf:resource=\"http://example.org/zoo#Animal\"/><rdfs:label>property " +
                std::to_string(i) + "</rdfs:label><rdfs:comment>The property number " + std::to_string(i) +
                " of an animal, with a comment long enough to wrap.</rdfs:comment></owl:DatatypeProperty>\n";
    text += "</rdf:RDF>\n";
    LoadRDFViewTestDocument(storage, document, folder / "zoo.rdf", text);
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"sheet", WS_POPUP | WS_VISIBLE, CRect(20, 20, 620, 460), nullptr, 0));
    SheetTestReceiver receiver;
    auto* view = new QoRDFView();
    view->SetDocument(&document);
    view->SetFileStorage(&storage);
    view->SetProblemReceiver(&receiver);
    view->SetOnOpenAction(0);
    ASSERT_TRUE(view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 440), &frame, 1));
    ASSERT_TRUE(view->RebuildModel(true));
    view->OnInitialUpdate();
    QoPumpFor(30);
    view->SelectTab(0, 0);
    QoRDFGUINode animal;
    // Looks for the class by its displayed text, because the node to show comes from the view's
    // own rows.
    if (QoRDFView_GlobalsGrid* grid = view->GetGrid(0))
        for (const auto& row : grid->GetRows())
            if (!row.node.IsNull() && Utf8(row.node->GetDisplayText().c_str()).find("Animal") != std::string::npos)
                animal = row.node;
    ASSERT_FALSE(animal.IsNull());
    view->ShowDetails(animal);
    QoPumpFor(30);
    QoRDFView_RelDisp* diagram = view->GetDetailsDiagram();
    ASSERT_NE(diagram, nullptr);
    ASSERT_NE(diagram->GetSafeHwnd(), nullptr);
    // Taken with the default distances of 15 and 12. The check of the main axis near the end
    // measures from here.
    const auto before = LaidOut(diagram);
    // The class and its six properties make at least seven items.
    ASSERT_GE(before.size(), 7u);
    // The check near the end compares left edges, which lie along the main axis only in a
    // horizontal diagram.
    ASSERT_FALSE(Live().vertical);

    QoRDFView_SettingsDlg sheet(std::vector<QoRDFView*>{view}, std::vector<QoRDFView_TextView*>{});
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(0));
    for (int id : {15569, 15570})
    {
        SCOPED_TRACE(id);
        // Taken again for each slider, so the second one is compared with the result of the first
        // and not with the start.
        const auto shown = LaidOut(diagram);
        sheet.detailsPage.Slider(id)->QoDrag(id == 15569 ? 30 : 20);
        // The flag is set by the slider and used up by the next layout, so it is read once before
        // LaidOut and once after it.
        EXPECT_TRUE(diagram->GetDiagramRendering()->KeepsRecordsNextLayout());
        const auto moved = LaidOut(diagram);
        EXPECT_FALSE(diagram->GetDiagramRendering()->KeepsRecordsNextLayout());
        ASSERT_EQ(moved.size(), shown.size());
        int changed = 0;
        for (const auto& [item, placed] : moved)
        {
            ASSERT_EQ(shown.count(item), 1u);
            // The same record, of the same size.
            EXPECT_EQ(placed.first, shown.at(item).first);
            EXPECT_EQ(placed.second.right - placed.second.left,
                      shown.at(item).second.right - shown.at(item).second.left);
            EXPECT_EQ(placed.second.bottom - placed.second.top,
                      shown.at(item).second.bottom - shown.at(item).second.top);
            changed += placed.second.left != shown.at(item).second.left ||
                       placed.second.top != shown.at(item).second.top;
        }
        // Without at least one moved item, the comparisons above would also pass for a slider that
        // does nothing.
        EXPECT_GT(changed, 0);
        const RECT extent = diagram->GetDiagramRendering()->ComputeExtent();
        // A whole layout with the same settings puts every item in the same place.
        diagram->RefreshSettings();
        const auto whole = LaidOut(diagram);
        // Compares places only. Unlike the step before it, the whole layout does not have to keep
        // the records.
        EXPECT_EQ(Rects(whole), Rects(moved));
        const RECT wholeExtent = diagram->GetDiagramRendering()->ComputeExtent();
        EXPECT_TRUE(EqualRect(&extent, &wholeExtent));
    }
    // The parent/child distance moves the children along the main axis by twice its change.
    const auto now = LaidOut(diagram);
    // Only the parent/child distance, raised from 15 to 30, moves items sideways, so each shifted
    // left edge must have moved by 2 * 15 = 30. The other distance, raised from 12 to 20, works
    // across the main axis and leaves the left edges alone.
    int shifted = 0;
    for (const auto& [item, placed] : now)
        if (before.at(item).second.left != placed.second.left)
        {
            EXPECT_EQ(placed.second.left - before.at(item).second.left, 2 * (30 - 15));
            ++shifted;
        }
    // The six properties at least. The class itself may stay where it was.
    EXPECT_GE(shifted, 6);
    // A width is not a distance: the items are made again.
    sheet.detailsPage.Slider(15567)->QoDrag(300);
    EXPECT_FALSE(diagram->GetDiagramRendering()->KeepsRecordsNextLayout());
    sheet.PressButton(PSBTN_CANCEL);
    view->DestroyWindow();
    frame.DestroyWindow();
}

// Bad values in the registry: slider values out of range show clamped and stay as stored until a
// slider moves; a namespace-colour count beyond the stored entries loads the entries there are; a
// number where a text belongs reads as the default; an unknown face stays as stored and shows in
// the face box without a list item. The rest loads as stored.
TEST_F(SettingsSheetTest, BadStoredSettingsGiveDefaultsOrClampsAndTheRestAsStored)
{
    SettingsSandbox sandbox;
    QoIniRegistry root{u"Morvane"};
    QoIniSection* values = root.GetSection(u"ViewSettings");
    // One row per slider: the key, the field as a pointer to a member, the stored value, the
    // control id and the clamped position. The pointer lets the loops below read any of the five
    // fields in the same way.
    const struct
    {
        const char16_t* name;
        int32_t QoRDFView_SettingsDetails::*field;
        int stored;
        int id;
        int shown;
    } sliders[] = {{u"MaxWidth", &QoRDFView_SettingsDetails::MaxWidth, 5000, 15567, 500},
                   {u"MinWidth", &QoRDFView_SettingsDetails::MinWidth, 5, 15566, 30},
                   {u"CommentMinWidth", &QoRDFView_SettingsDetails::CommentMinWidth, -40, 15568, 30},
                   {u"ParentChildDist", &QoRDFView_SettingsDetails::ParentChildDist, 90, 15569, 50},
                   {u"ChildChildDist", &QoRDFView_SettingsDetails::ChildChildDist, 0, 15570, 1}};
    for (const auto& s : sliders)
        values->GetKey(s.name)->SetInt(s.stored);
    // The count promises 1000 entries, but the loop below stores only two.
    values->GetKey(u"NsToColorCount")->SetInt(1000);
    for (int n = 0; n < 2; ++n)
    {
        QoString section, ns;
        // The name has no ViewSettings prefix, because it is looked up from a section that is
        // already that one.
        section.Format(u"NsToColor%d", n);
        ns.Format(u"http://example.org/%d#", n);
        values->GetSection(section.c_str())->GetKey(u"NS")->SetString(ns.c_str());
        values->GetSection(section.c_str())->GetKey(u"color")->SetInt(0x10 + n);
    }
    // Numbers under two keys that are read as text, so both must fall back to their defaults:
    // UTF-8 and no language.
    values->GetKey(u"EncodingOpen")->SetInt(5);
    values->GetKey(u"ShowLabelAsNameLangTag")->SetInt(7);
    values->GetKey(u"OnOpenAction")->SetInt(1);
    values->GetKey(u"BGColor1")->SetUInt(0x123456);
    values->GetKey(u"EncodingNew")->SetString(u"UTF-16");
    values->GetKey(u"DrawDir")->SetInt(0);
    QoIniSection* name = root.GetSection(u"RDFViewFonts\\Name\\UNICODE");
    name->GetKey(u"FaceName")->SetString(u"No Such Face Qx");
    name->GetKey(u"Height")->SetInt(-17);

    QoRDFView_SettingsDetails read;
    read.Load(&root, u"ViewSettings");
    // Load does not clamp. The out-of-range numbers arrive in the object just as they were stored.
    for (const auto& s : sliders)
        EXPECT_EQ(read.*s.field, s.stored) << Utf8(s.name);
    const std::map<QoString, uint32_t> colours{{QoString(u"http://example.org/0#"), 0x10},
                                               {QoString(u"http://example.org/1#"), 0x11}};
    // Checked before the lookups, which would add a missing namespace to the map.
    EXPECT_EQ(read.namespaceColors.size(), 2u);
    for (const auto& [ns, colour] : colours)
        EXPECT_EQ(read.namespaceColors[ns], colour) << Utf8(ns.View());
    EXPECT_EQ(read.encodings.encodingOpen, QoString(u"UTF-8"));
    EXPECT_TRUE(read.ShowLabelAsNameLangTag.IsEmpty());
    EXPECT_EQ(read.OnOpenAction, 1);
    EXPECT_EQ(read.BGColor1, 0x123456u);
    EXPECT_EQ(read.encodings.encodingNew, QoString(u"UTF-16"));
    EXPECT_TRUE(read.vertical);
    QoRDFViewFontSettings fonts;
    fonts.Load(&root);
    EXPECT_EQ(FaceOfRecord(fonts.GetEntry(0).font), u"No Such Face Qx");
    EXPECT_EQ(fonts.GetEntry(0).font.lfHeight, -17);

    // The sheet takes its values from the shared objects, so both are replaced before it is
    // opened.
    Live() = read;
    QoRDFViewFontSettings::Instance() = fonts;
    auto sheet = Open(0);
    for (const auto& s : sliders)
    {
        // Opening the page clamps what is shown and writes nothing back, so looking at the
        // settings does not change them.
        EXPECT_EQ(sheet->detailsPage.Slider(s.id)->GetPos(), s.shown) << Utf8(s.name);
        EXPECT_EQ(Live().*s.field, s.stored) << Utf8(s.name);
    }
    // A slider moved: the page's values are taken, all within range.
    sheet->detailsPage.Slider(15570)->QoStep(SB_LINEDOWN);
    // The moved slider stood at 1 for a stored 0, so one step gives 2. The other fields take what
    // their sliders show, for example 500 for the stored 5000.
    for (const auto& s : sliders)
        EXPECT_EQ(Live().*s.field, s.id == 15570 ? s.shown + 1 : s.shown) << Utf8(s.name);

    sheet->SetActivePage(2);
    QoRDFView_SettingsDlgPage_SchemaFonts& page = *sheet->schemaFontsPage;
    page.SelectRow(0);
    auto* faces = dynamic_cast<CComboBox*>(page.GetDlgItem(15509));
    // No list item is selected, yet the edit part of the box shows the name.
    EXPECT_EQ(faces->GetCurSel(), CB_ERR);
    EXPECT_EQ(Utf8(faces->QoGetWindowText().c_str()), "No Such Face Qx");
    // The font page has been shown, so OK takes its fonts over. The face without a list item must
    // not be replaced by one from the list.
    sheet->PressButton(PSBTN_OK);
    EXPECT_EQ(FaceOfRecord(QoRDFViewFontSettings::Instance().GetEntry(0).font), u"No Such Face Qx");
    Live().Save(&root, u"ViewSettings");
    // Saving writes the number of colours really held, which replaces the 1000.
    EXPECT_EQ(values->GetKey(u"NsToColorCount")->GetInt(-1), 2);
}

// One move of a slider sends its track, position and end messages at one place: the views are told
// once, and a message that moves nothing tells them nothing.
TEST_F(SettingsSheetTest, ASliderMoveTellsTheViewsOnce)
{
    auto sheet = Open(0);
    CSliderCtrl* slider = sheet->detailsPage.Slider(15569);
    // The tests compare differences of this counter, so notifications from opening the sheet do
    // not matter.
    int before = sheet->applyCount;
    slider->QoDrag(30);
    EXPECT_EQ(sheet->applyCount, before + 1);
    EXPECT_EQ(Live().ParentChildDist, 30);
    before = sheet->applyCount;
    // The slider already stands at 30, so its messages bring no new value.
    slider->QoDrag(30);
    EXPECT_EQ(sheet->applyCount, before);
    slider->QoStep(SB_LINEDOWN);
    EXPECT_EQ(sheet->applyCount, before + 1);
    EXPECT_EQ(Live().ParentChildDist, 31);
    sheet->PressButton(PSBTN_CANCEL);
    // Nothing was applied, so Cancel goes back to the default of 15 that the fixture has set, past
    // both moves.
    EXPECT_EQ(Live().ParentChildDist, 15);
}

namespace
{
// A control of a page as the toolkit shows it: its place in the page and what its text needs.
struct ShownControl
{
    // The toolkit window gives the label and the size it needs, while the rectangle is that of the
    // host around it. The window belongs to the page, so the pointer is good only while the sheet
    // exists.
    wxWindow* native = nullptr;
    wxRect rect;
};

// Builds the text for a failure message: class, label, position and size, for example wxCheckBox
// "Bold" at 10,20 60x24.
std::string Describe(const ShownControl& control)
{
    std::string text(control.native->GetLabel().utf8_str());
    return std::string(wxString(control.native->GetClassInfo()->GetClassName()).utf8_str()) + " \"" + text + "\" at " +
           std::to_string(control.rect.x) + "," + std::to_string(control.rect.y) + " " +
           std::to_string(control.rect.width) + "x" + std::to_string(control.rect.height);
}
} // namespace

// Every page of the sheet, as the toolkit draws it: no two shown controls cover each other, a
// control that reaches into a group box lies wholly inside it, and the text of every label, check
// box and radio button fits its control.
TEST_F(SettingsSheetTest, EveryPageShowsItsControlsApartAndTheirTextsWhole)
{
    auto sheet = Open(0);
    ASSERT_GE(sheet->GetPageCount(), 6);
    for (int index = 0; index < sheet->GetPageCount(); ++index)
    {
        // A page is created when it is first activated, so its controls can be looked at only
        // after this.
        ASSERT_TRUE(sheet->SetActivePage(index));
        CMFCPropertyPage* page = sheet->GetPage(index);
        SCOPED_TRACE(Utf8(page->QoGetWindowText().c_str()));
        std::vector<ShownControl> boxes;
        std::vector<ShownControl> controls;
        for (wxWindow* host : page->QoGetWxWindow()->GetChildren())
        {
            // The control is the shown toolkit window inside its host (a radio button keeps a
            // hidden partner there).
            auto shown = std::find_if(host->GetChildren().begin(), host->GetChildren().end(),
                                      [](wxWindow* child) { return child->IsShown(); });
            if (!host->IsShown() || shown == host->GetChildren().end())
                continue;
            // The host's rectangle is relative to the page, so the rectangles of different
            // controls can be compared directly.
            ShownControl control{*shown, host->GetRect()};
            (dynamic_cast<wxStaticBox*>(control.native) != nullptr ? boxes : controls).push_back(control);
        }
        // Guards the loops below, which would pass without checking anything on a page where no
        // control was found.
        ASSERT_FALSE(controls.empty());
        // Starting j at i + 1 takes each pair once and does not compare a control with itself.
        // Group boxes are kept in their own list, since controls are meant to lie inside them.
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i].rect.Intersects(controls[j].rect))
                    << Describe(controls[i]) << " covers " << Describe(controls[j]);
        for (const ShownControl& box : boxes)
            for (const ShownControl& control : controls)
            {
                // A control wholly outside the box is fine. Once it shares some area with the box,
                // it has to lie inside it completely.
                if (control.rect.Intersects(box.rect))
                {
                    EXPECT_TRUE(box.rect.Contains(control.rect))
                        << Describe(control) << " crosses the frame of " << Describe(box);
                }
            }
        for (const ShownControl& control : controls)
        {
            wxWindow* native = control.native;
            bool labelled = dynamic_cast<wxCheckBox*>(native) != nullptr ||
                            dynamic_cast<wxRadioButton*>(native) != nullptr ||
                            dynamic_cast<wxStaticText*>(native) != nullptr;
            // Other kinds of control, such as lists and sliders, are left out, as are labels
            // without a text.
            if (!labelled || native->GetLabel().empty())
                continue;
            // What the toolkit asks for the text (with the box or the mark in front of it).
            wxSize needed = native->GetBestSize();
            EXPECT_LE(needed.x, control.rect.width) << Describe(control) << " wants " << needed.x;
            EXPECT_LE(needed.y, control.rect.height) << Describe(control) << " wants " << needed.y;
        }
    }
}
