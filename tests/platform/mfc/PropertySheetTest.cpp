/*
 * Builds property sheets out of pages that record what happens to them, then presses the sheet's
 * buttons, or steers a page's controls, and compares the records with what is expected. A page
 * receives its calls and messages from the sheet, notes them, and passes messages on to its base
 * class. Controls are reached through a page only after its sheet has been created. Each test has
 * its own pages and sheets, while the answer given to the colour dialog is shared and has to be
 * reset.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/notebook.h>

#include "platform/mfc/OptionControls.h"
#include "platform/mfc/PropertySheet.h"
#include "platform/win32/ResourceModule.h"
#include "tests/platform/mfc/TestDialogs.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
// Initialised before main runs, so the dialog templates are registered by the time a test creates
// a sheet from their numbers.
const HINSTANCE sheetTestModule = QoRegisterResourceModule(QoMfcTestDialogTable);

// A page that counts its OK and cancel processing and hears its slider and colour button.
class CountingPage : public CMFCPropertyPage
{
public:
    explicit CountingPage(UINT id, bool refuse = false) : CMFCPropertyPage(id), refuseLeave(refuse) {}

    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    BOOL OnKillActive() override { return refuseLeave ? FALSE : TRUE; }
    int oks = 0;
    int cancels = 0;
    bool refuseLeave = false;
    std::vector<std::pair<UINT, int>> scrolls;
    int colorClicks = 0;
    CMFCColorButton color;

protected:
    // Offers the page's own member for control 102, so GetDlgItem(102) returns the address of
    // color. Null for every other id leaves that control to the base class, which is how the
    // slider at 101 comes about.
    QoNativeControl* QoGetOwnControl(int id, const std::u16string&) override
    {
        return id == 102 ? &color : nullptr;
    }
    // Notes the message first and then hands it on unchanged with its result, so recording does
    // not alter how the page handles it.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // The low word is the scroll code and the high word the position, so a step to 16 is
        // stored as {SB_LINEDOWN, 16}.
        if (message == WM_HSCROLL)
            scrolls.emplace_back(LOWORD(wParam), int(HIWORD(wParam)));
        if (message == WM_COMMAND && LOWORD(wParam) == 102 && HIWORD(wParam) == BN_CLICKED)
            ++colorClicks;
        return CMFCPropertyPage::OnWndMsg(message, wParam, lParam, result);
    }
};

class SheetTest : public ::testing::Test
{
protected:
    void SetUp() override { (void)sheetTestModule; }
};

TEST_F(SheetTest, PagesAreMadeWhenShownAndOnlyThoseRunTheirOkProcessing)
{
    CountingPage first(60150);
    CountingPage second(60151);
    CMFCPropertySheet sheet(u"Sheet");
    // The flag has to be cleared before Create. The later sheet leaves its flags alone and does
    // get a help button.
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    EXPECT_FALSE(sheet.QoHasHelpButton());
    EXPECT_TRUE(sheet.QoIsPageCreated(0));
    EXPECT_FALSE(sheet.QoIsPageCreated(1));
    EXPECT_EQ(sheet.QoGetBook()->GetPageText(0), "First");
    EXPECT_EQ(sheet.QoGetBook()->GetPageText(1), "Second");
    // Apply comes with a modified page and goes with its processing.
    EXPECT_FALSE(sheet.QoIsApplyEnabled());
    // A press of the disabled button is refused and runs no OK processing, which is why the count
    // after the next press is 1.
    EXPECT_FALSE(sheet.PressButton(PSBTN_APPLYNOW));
    first.SetModified();
    EXPECT_TRUE(sheet.QoIsApplyEnabled());
    EXPECT_TRUE(sheet.PressButton(PSBTN_APPLYNOW));
    EXPECT_EQ(first.oks, 1);
    EXPECT_EQ(second.oks, 0);
    EXPECT_FALSE(sheet.QoIsApplyEnabled());
    EXPECT_FALSE(sheet.QoIsEnded());

    EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
    EXPECT_TRUE(sheet.QoIsEnded());
    EXPECT_EQ(sheet.QoGetResult(), IDOK);
    // One from Apply and one from OK. The second page was never shown, so it stays at 0.
    EXPECT_EQ(first.oks, 2);
    EXPECT_EQ(second.oks, 0);
    // The same page objects join another sheet below, so this sheet's windows go first.
    sheet.DestroyWindow();

    // Shown once, the second page takes part; Cancel runs the cancel processing only.
    CMFCPropertySheet again(u"Sheet");
    again.AddPage(&first);
    again.AddPage(&second);
    ASSERT_TRUE(again.Create());
    EXPECT_TRUE(again.QoHasHelpButton());
    ASSERT_TRUE(again.SetActivePage(1));
    EXPECT_TRUE(again.QoIsPageCreated(1));
    EXPECT_EQ(again.GetActivePage(), &second);
    EXPECT_TRUE(again.PressButton(PSBTN_CANCEL));
    EXPECT_EQ(again.QoGetResult(), IDCANCEL);
    EXPECT_EQ(first.cancels, 1);
    EXPECT_EQ(second.cancels, 1);
    EXPECT_EQ(first.oks, 2);
}

TEST_F(SheetTest, APageThatRefusesToBeLeftKeepsTheSheetOpen)
{
    CountingPage first(60150, true);
    CMFCPropertySheet sheet(u"Sheet");
    sheet.AddPage(&first);
    ASSERT_TRUE(sheet.Create());
    // OnKillActive answers FALSE, which stops the sheet before it reaches OnOK, so the count stays
    // 0.
    sheet.PressButton(PSBTN_OK);
    EXPECT_FALSE(sheet.QoIsEnded());
    EXPECT_EQ(first.oks, 0);
    first.refuseLeave = false;
    sheet.PressButton(PSBTN_OK);
    EXPECT_TRUE(sheet.QoIsEnded());
}

TEST_F(SheetTest, SliderKeepsItsPositionInRangeAndTellsTheParent)
{
    CountingPage first(60150);
    CMFCPropertySheet sheet(u"Sheet");
    sheet.AddPage(&first);
    ASSERT_TRUE(sheet.Create());
    auto* slider = dynamic_cast<CSliderCtrl*>(first.GetDlgItem(101));
    ASSERT_NE(slider, nullptr);
    slider->SetRange(7, 50);
    // The slider fits the line its template gives it (the theme's own would not show there).
    EXPECT_LE(slider->QoGetNative()->GetBestSize().y, slider->QoGetWxWindow()->GetClientSize().y);
    // Positions outside 7 to 50 are moved to the nearer end: 3 becomes 7 and 99 becomes 50.
    slider->SetPos(3);
    EXPECT_EQ(slider->GetPos(), 7);
    slider->SetPos(99);
    EXPECT_EQ(slider->GetPos(), 50);
    slider->SetPos(15);
    slider->QoStep(SB_LINEDOWN);
    EXPECT_EQ(slider->GetPos(), 16);
    slider->QoDrag(40);
    EXPECT_EQ(slider->GetPos(), 40);
    // The step sends two notifications and the drag three. The SetPos calls add none, or the list
    // would be longer.
    std::vector<std::pair<UINT, int>> expected{{SB_LINEDOWN, 16},
                                               {SB_ENDSCROLL, 16},
                                               {SB_THUMBTRACK, 40},
                                               {SB_THUMBPOSITION, 40},
                                               {SB_ENDSCROLL, 40}};
    EXPECT_EQ(first.scrolls, expected);
    // The position of 40 lies below the new range and is pulled up to 60.
    slider->SetRange(60, 70);
    EXPECT_EQ(slider->GetPos(), 60);
    slider->EnableWindow(FALSE);
    slider->QoStep(SB_LINEDOWN);
    EXPECT_EQ(slider->GetPos(), 60);
}

TEST_F(SheetTest, ColorButtonOffersAutomaticPaletteAndOther)
{
    CountingPage first(60150);
    CMFCPropertySheet sheet(u"Sheet");
    sheet.AddPage(&first);
    ASSERT_TRUE(sheet.Create());
    CMFCColorButton& button = first.color;
    ASSERT_EQ(first.GetDlgItem(102), &button);
    button.EnableAutomaticButton(u"Default", 0xF8E4D8);
    button.EnableOtherButton(u"Other");
    button.SetColumnsNumber(10);
    EXPECT_EQ(button.GetColumnsNumber(), 10);
    EXPECT_EQ(button.QoGetPalette().size() % 10, 0u);
    button.SetColor(0x123456);
    EXPECT_EQ(button.GetColor(), 0x123456u);

    button.QoChooseAutomatic();
    // COLORREF(-1) stands for the automatic choice. The colour shown for it is kept apart and read
    // with GetAutomaticColor.
    EXPECT_EQ(button.GetColor(), COLORREF(-1));
    EXPECT_EQ(button.GetAutomaticColor(), 0xF8E4D8u);
    button.QoChoose(button.QoGetPalette()[3]);
    EXPECT_EQ(button.GetColor(), button.QoGetPalette()[3]);

    // "Other" asks the colour dialog with the current colour; its Cancel changes nothing.
    COLORREF offered = 0;
    // The lambda holds a reference to the local variable offered, so it must be replaced before
    // this test returns.
    CColorDialog::QoSetAnswer(
        [&](COLORREF& color)
        {
            offered = color;
            color = 0x00ABCDEF;
            return INT_PTR(IDOK);
        });
    button.QoChooseOther();
    EXPECT_EQ(offered, button.QoGetPalette()[3]);
    EXPECT_EQ(button.GetColor(), 0x00ABCDEFu);
    CColorDialog::QoSetAnswer([](COLORREF&) { return INT_PTR(IDCANCEL); });
    button.QoChooseOther();
    EXPECT_EQ(button.GetColor(), 0x00ABCDEFu);
    // The answer outlives the button and the sheet, so it is taken back here.
    CColorDialog::QoSetAnswer(nullptr);
    // Automatic, the palette entry and the accepted dialog make three clicks. SetColor and the
    // cancelled dialog send none.
    EXPECT_EQ(first.colorClicks, 3);
}
} // namespace
