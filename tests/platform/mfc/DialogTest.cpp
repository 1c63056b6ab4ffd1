/*
 * Drives the dialog layer against real toolkit widgets: a compiled template is read, built into
 * controls, filled from members, worked as a user would, and read back. Most tests share
 * ControlsDialog, whose members feed its data exchange and whose heard vector logs messages and
 * notifications in order of arrival. A test creates the dialog before it touches any control and
 * destroys the window before the object goes out of scope. Effects that arrive through the event
 * loop, such as focus, layout and sizing, are waited for by pumping events.
 */
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win32/ResourceModule.h"
#include "platform/win32/Resources.h"
#include "tests/platform/mfc/TestDialogs.h"
#include "tests/support/GuiTestSupport.h"

// Lets a failed rectangle comparison print its edges. It stands outside the anonymous namespace
// because googletest finds it by argument-dependent lookup, which does not look through to the
// anonymous one.
inline std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace
{
// Registration happens during static initialisation, so the templates can be found by the time the
// first test runs. The handle is kept for the test that reads the raw resource bytes.
const HINSTANCE testModule = QoRegisterResourceModule(QoMfcTestDialogTable);
const LPCWSTR kControls = MAKEINTRESOURCEW(60100);

// Turns the control's screen rectangle into its parent's client coordinates, the space in which
// MapDialogRect places template items. The control must exist and have a parent.
CRect RectIn(const CWnd* control)
{
    CRect rect;
    control->GetWindowRect(&rect);
    control->GetParent()->ScreenToClient(&rect);
    return rect;
}

// The result is null when the id names no control or one of another class, so a caller that uses
// it directly relies on the template for the type.
template <class T> T* Item(CDialog& dialog, int id)
{
    return dynamic_cast<T*>(dialog.GetDlgItem(id));
}

// The members of the controls dialog and what it heard.
class ControlsDialog : public CDialog
{
public:
    ControlsDialog() : CDialog(60100) {}

    std::u16string name = u"first";
    int check = BST_CHECKED;
    // Zero-based position within the group that starts at control 103, so 1 stands for control
    // 104.
    int radio = 1;
    std::u16string comboText = u"beta";
    int listIndex = 2;
    int number = 7;
    int minimum = 0;
    int maximum = 100;
    int maxChars = 100;
    // Any value but 0 makes OnInitDialog end the dialog with that value as its result; 0 lets it
    // run.
    int endInInit = 0;
    // Messages and notifications in the order they came. List, combo and button notifications
    // carry a tag above the low 16 bits, because LBN_SELCHANGE and CBN_SELCHANGE have the same
    // value and would otherwise look alike.
    std::vector<UINT> heard;

    BOOL OnInitDialog() override
    {
        // The base class loads the members into the controls, so this comes before a possible
        // EndDialog.
        CDialog::OnInitDialog();
        if (endInInit != 0)
            EndDialog(endInInit);
        return TRUE;
    }

protected:
    // The order of the calls is part of what is tested: a failing check ends the exchange there,
    // so members handled earlier have their new values and later ones keep their old. A name that
    // is too long therefore leaves check untouched, while a bad number comes after check has been
    // read.
    void DoDataExchange(CDataExchange* dx) override
    {
        // The items must be there before the combo and list transfers below, which select "beta"
        // and index 2 among them. Reading back needs no filling.
        if (!dx->m_bSaveAndValidate)
            Fill();
        DDX_Text(dx, 100, name);
        DDV_MaxChars(dx, name, maxChars);
        DDX_Check(dx, 102, check);
        DDX_Radio(dx, 103, radio);
        DDX_CBString(dx, 107, comboText);
        DDX_LBIndex(dx, 109, listIndex);
        DDX_Text(dx, 110, number);
        DDV_MinMaxInt(dx, number, minimum, maximum);
    }

    // Records the three messages and still passes each one on, since the base class does the real
    // work, including the call of OnInitDialog.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOWWINDOW || message == WM_DESTROY || message == WM_INITDIALOG)
            heard.push_back(message);
        return CDialog::WindowProc(message, wParam, lParam);
    }

    void OnEditChange() { heard.push_back(EN_CHANGE); }
    void OnListChange() { heard.push_back(0x10000 | LBN_SELCHANGE); }
    void OnComboChange() { heard.push_back(0x20000 | CBN_SELCHANGE); }
    void OnCheckClicked() { heard.push_back(0x30000 | BN_CLICKED); }
    DECLARE_MESSAGE_MAP()

private:
    void Fill()
    {
        auto* combo = Item<CComboBox>(*this, 107);
        auto* list = Item<CListBox>(*this, 109);
        // Loading can run more than once for the same dialog, as with UpdateData(FALSE) after
        // creation. The combo's count stands for both controls, which are filled together, so a
        // second pass adds no duplicates.
        if (combo->GetCount() > 0)
            return;
        for (const char16_t* text : {u"alpha", u"beta", u"gamma"})
        {
            combo->AddString(text);
            list->AddString(text);
        }
    }
};

// Controls without an entry here, such as the radio buttons and the number edit 110, add nothing
// to heard when they are used.
BEGIN_MESSAGE_MAP(ControlsDialog, CDialog)
ON_EN_CHANGE(100, OnEditChange)
ON_LBN_SELCHANGE(109, OnListChange)
ON_CBN_SELCHANGE(107, OnComboChange)
ON_BN_CLICKED(102, OnCheckClicked)
END_MESSAGE_MAP()

TEST(DialogTemplateTest, FoundByIdAndByNameAndReadOnlyWhenWhole)
{
    EXPECT_TRUE(QoLoadDialogTemplate(kControls));
    // A string of the form "#number" names the same resource as the integer id.
    EXPECT_TRUE(QoLoadDialogTemplate(u"#60100"));
    // Names are matched without regard to case: LimitedDialog asks for this same template in
    // capitals.
    std::optional<QoDialogTemplate> named = QoLoadDialogTemplate(u"qo_test_named");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->caption, u"Named");
    EXPECT_EQ(named->pointSize, 8);
    EXPECT_EQ(named->face, u"MS Shell Dlg");
    EXPECT_NE(named->style & WS_THICKFRAME, 0u);
    EXPECT_EQ(CRect(named->rect), CRect(0, 0, 120, 60));
    EXPECT_FALSE(QoLoadDialogTemplate(MAKEINTRESOURCEW(60199)));
    EXPECT_FALSE(QoLoadDialogTemplate(u"QO_TEST_MISSING"));
    EXPECT_FALSE(QoLoadDialogTemplate(nullptr));

    std::optional<QoDialogTemplate> controls = QoLoadDialogTemplate(kControls);
    ASSERT_TRUE(controls);
    ASSERT_EQ(controls->items.size(), 18u);
    const QoDialogItemTemplate& hidden = controls->items[15];
    EXPECT_EQ(hidden.id, 115);
    EXPECT_EQ(hidden.className, u"Static");
    // Masking both bits and comparing with one checks two things together: the item is a child
    // window, and it is not visible.
    EXPECT_EQ(hidden.style & (WS_CHILD | WS_VISIBLE), WS_CHILD);
    EXPECT_EQ(controls->items[16].id, IDOK);

    // Every cut of the compiled bytes, and one byte too many, is refused.
    HRSRC found = FindResourceW(testModule, kControls, RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(testModule, found)));
    // Copied because the resource itself cannot grow, and the last check needs one byte after its
    // end.
    std::vector<unsigned char> data(bytes, bytes + SizeofResource(testModule, found));
    for (size_t cut = 0; cut < data.size(); ++cut)
        EXPECT_FALSE(QoReadDialogTemplate(data.data(), cut)) << cut;
    data.push_back(0);
    EXPECT_FALSE(QoReadDialogTemplate(data.data(), data.size()));
}

TEST(DialogTest, TheTemplateMakesItsControlsWhereItSays)
{
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create(kControls));
    EXPECT_EQ(dialog.QoGetWindowText(), u"Controls");
    SIZE units = dialog.QoGetBaseUnits();
    EXPECT_GT(units.cx, 3);
    EXPECT_GT(units.cy, 8);
    std::optional<QoDialogTemplate> source = QoLoadDialogTemplate(kControls);
    ASSERT_TRUE(source);
    CRect client;
    dialog.GetClientRect(&client);
    // The template gives dialog units, which MapDialogRect turns into pixels: horizontally times
    // the base width over 4, vertically times the base height over 8. With base units of 6 by 13,
    // an area 40 by 16 becomes 60 by 26. The result is compared with the client area, so caption
    // and frame come on top of the designed size.
    CRect designed = source->rect;
    dialog.MapDialogRect(&designed);
    EXPECT_EQ(client.Size(), designed.Size());

    struct Kind
    {
        int id;
        const CRuntimeClass* kind;
    };
    // Check boxes and radio buttons are both CButton, as in Win32, where the style and not the
    // class tells them apart.
    const Kind kinds[] = {{100, RUNTIME_CLASS(CEdit)},           {101, RUNTIME_CLASS(CStatic)},
                          {102, RUNTIME_CLASS(CButton)},         {103, RUNTIME_CLASS(CButton)},
                          {107, RUNTIME_CLASS(CComboBox)},       {109, RUNTIME_CLASS(CListBox)},
                          {111, RUNTIME_CLASS(CSpinButtonCtrl)}, {112, RUNTIME_CLASS(CTabCtrl)},
                          {113, RUNTIME_CLASS(CProgressCtrl)},   {114, RUNTIME_CLASS(CHeaderCtrl)}};
    for (const Kind& kind : kinds)
    {
        CWnd* control = dialog.GetDlgItem(kind.id);
        ASSERT_NE(control, nullptr) << kind.id;
        EXPECT_TRUE(control->IsKindOf(kind.kind)) << kind.id;
    }
    ASSERT_EQ(dialog.QoGetControls().size(), source->items.size());
    for (const QoDialogItemTemplate& item : source->items)
    {
        CWnd* control = dialog.GetDlgItem(item.id);
        ASSERT_NE(control, nullptr) << item.id;
        CRect expected = item.rect;
        dialog.MapDialogRect(&expected);
        CRect actual = RectIn(control);
        // A combo's template height takes in its dropped list, while the closed control has a
        // height of its own. Only its left, top and right edges are therefore held to the
        // template.
        if (control->IsKindOf(RUNTIME_CLASS(CComboBox)))
            expected.bottom = expected.top + actual.Height();
        EXPECT_EQ(actual, expected) << item.id;
        // This reads the control's own style bit, which does not depend on whether the dialog
        // itself is on screen. Control 115 is the one the template hides.
        EXPECT_EQ((control->GetStyle() & WS_VISIBLE) != 0, item.id != 115) << item.id;
    }
    // Texts reach the toolkit's controls, also when set later.
    auto* label = dynamic_cast<wxStaticText*>(Item<CStatic>(dialog, 101)->QoGetNative());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "Label");
    dialog.SetDlgItemText(101, u"Changed");
    EXPECT_EQ(label->GetLabel(), "Changed");
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// A push button made with its text and its window's size looks as one made blank at the default size
// and labelled afterwards (the toolkit's button takes its padding from how it was made), narrow or
// wide, and its label follows later texts.
TEST(DialogTest, AButtonMadeWithItsTextLooksAsOneLabelledAfterwards)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"", WS_POPUP, CRect(0, 0, 300, 100), nullptr, 0));
    // Asks GTK directly for the label, so that the test sees what is drawn and not a text
    // remembered in a layer above. GTK gives null for a button without a label, which counts as
    // empty here.
    auto shownLabel = [](wxWindow* native)
    {
        const char* shown = gtk_button_get_label(GTK_BUTTON(native->GetHandle()));
        return std::string(shown != nullptr ? shown : "");
    };
    struct Case
    {
        int width;
        std::string text;
    };
    for (const Case& c : {Case{14, "Copy All"}, Case{14, "F"}, Case{14, ""}, Case{80, "Find Next"}, Case{80, ""}})
    {
        const std::u16string text(c.text.begin(), c.text.end());
        // The widths used are 14 and 80, so 40 merely separates them. The narrow reference button
        // is made with an exact fit and a blank label, the wide one with neither.
        const bool small = c.width < 40;
        CButton button;
        ASSERT_TRUE(button.Create(text.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, c.width, 14},
                                  &parent, 1));
        wxWindow* native = button.QoGetNative();
        ASSERT_NE(native, nullptr);
        auto* labelled = new wxButton(parent.QoGetWxWindow(), wxID_ANY, small ? wxString(" ") : wxString(),
                                      wxDefaultPosition, wxDefaultSize, small ? wxBU_EXACTFIT : 0);
        // The best size depends on the font, so the reference takes the tested button's font
        // before the two are measured.
        labelled->SetFont(native->GetFont());
        labelled->SetLabel(wxString::FromUTF8(c.text));
        EXPECT_EQ(native->GetBestSize(), labelled->GetBestSize()) << c.width << " '" << c.text << "'";
        // Made at its window's size, it keeps no minimum of that size.
        EXPECT_EQ(native->GetSize(), wxSize(c.width, 14)) << c.width;
        EXPECT_EQ(native->GetMinSize(), labelled->GetMinSize()) << c.width;
        EXPECT_EQ(shownLabel(native), shownLabel(labelled)) << c.width;
        EXPECT_EQ(shownLabel(native), c.text) << c.width;
        button.SetWindowText(u"Other");
        // Changing the text and then restoring it shows that a button made with its label, or with
        // an empty one, still takes later texts.
        EXPECT_EQ(shownLabel(native), "Other");
        button.SetWindowText(text.c_str());
        EXPECT_EQ(shownLabel(native), c.text) << c.width;
        labelled->Destroy();
        button.DestroyWindow();
    }
    parent.DestroyWindow();
}

// A narrow combo box of a dialog line keeps most of its width for its text: the theme's side padding
// of the drop button and the field took all but some 20 px of a 58-px combo.
TEST(DialogTest, ANarrowComboKeepsMostOfItsWidthForItsText)
{
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create(kControls));
    // GTK gives sizes only to widgets that are shown, so without this the allocated widths below
    // would never settle.
    dialog.ShowWindow(SW_SHOW);
    CComboBox* combo = Item<CComboBox>(dialog, 107);
    CRect place = RectIn(combo);
    combo->MoveWindow(place.left, place.top, 58, place.Height());
    // Set inside the wait below and used after it; the successful last round leaves it pointing at
    // the combo's text field.
    GtkWidget* entry = nullptr;
    ASSERT_TRUE(QoPumpUntil(
        [&]
        {
            auto* box = static_cast<GtkWidget*>(combo->QoGetNative()->GetHandle());
            entry = box != nullptr ? gtk_bin_get_child(GTK_BIN(box)) : nullptr;
            return entry != nullptr && gtk_widget_get_allocated_width(box) == 58;
        }));
    // The box may have its new width before its child has been laid out within it, so the entry
    // gets some more time before it is measured.
    QoPumpFor(50);
    // At least 34 of the 58 pixels go to the text, which leaves at most 24 for the drop button and
    // the padding.
    EXPECT_GE(gtk_widget_get_allocated_width(entry), 34);
    dialog.DestroyWindow();
}

// A dialog that keeps what its WM_HELP messages said.
class HelpDialog : public ControlsDialog
{
public:
    std::vector<HELPINFO> asked;

    LRESULT OnHelp(WPARAM, LPARAM lParam)
    {
        // Stored by value, because the structure belongs to the sender and need not outlive the
        // message.
        asked.push_back(*reinterpret_cast<const HELPINFO*>(lParam));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// Chained to ControlsDialog's map, so the handlers inherited from there go on working.
BEGIN_MESSAGE_MAP(HelpDialog, ControlsDialog)
ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

TEST(DialogTest, F1AsksTheDialogForHelpAboutTheFocusedControl)
{
    HelpDialog dialog;
    ASSERT_TRUE(dialog.Create(kControls));
    dialog.ShowWindow(SW_SHOW);
    CWnd* edit = dialog.GetDlgItem(100);
    edit->SetFocus();
    // The simulated key goes to whichever window has the focus, and focus arrives through the
    // event loop; a key sent too early could miss the edit.
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == edit; }));
    QoPumpFor(30);
    wxUIActionSimulator input;
    input.Char(WXK_F1);
    ASSERT_TRUE(QoPumpUntil([&] { return !dialog.asked.empty(); }));
    // A second help message for the same key press would arrive in this time and break the count
    // of one.
    QoPumpFor(30);
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].cbSize, sizeof(HELPINFO));
    EXPECT_EQ(dialog.asked[0].iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(dialog.asked[0].iCtrlId, 100);
    EXPECT_EQ(dialog.asked[0].hItemHandle, edit->GetSafeHwnd());
    // With a modifier it is another key; the dialog stays open either way.
    input.Char(WXK_F1, wxMOD_SHIFT);
    // Nothing is expected to happen, so there is no condition to wait for, only a fixed time.
    QoPumpFor(50);
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
    dialog.DestroyWindow();
}

TEST(DialogTest, DataGoesToTheControlsAndComesBackAsTheUserLeftIt)
{
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create(kControls));
    // OnInitDialog wrote the members into the controls.
    EXPECT_EQ(dialog.GetDlgItem(100)->QoGetWindowText(), u"first");
    EXPECT_TRUE(static_cast<wxCheckBox*>(Item<CButton>(dialog, 102)->QoGetNative())->GetValue());
    // The member radio is 1, so the second button of the group, 104, is on and the first is off.
    EXPECT_FALSE(static_cast<wxRadioButton*>(Item<CButton>(dialog, 103)->QoGetNative())->GetValue());
    EXPECT_TRUE(static_cast<wxRadioButton*>(Item<CButton>(dialog, 104)->QoGetNative())->GetValue());
    EXPECT_EQ(Item<CComboBox>(dialog, 107)->GetCurSel(), 1);
    EXPECT_EQ(static_cast<wxListBox*>(Item<CListBox>(dialog, 109)->QoGetNative())->GetSelection(), 2);
    EXPECT_EQ(dialog.GetDlgItem(110)->QoGetWindowText(), u"7");

    // The user's doing, each with the notification the dialog listens for.
    dialog.heard.clear();
    Item<CEdit>(dialog, 100)->QoType(u"second");
    Item<CButton>(dialog, 102)->QoClick();
    Item<CButton>(dialog, 105)->QoClick();
    Item<CComboBox>(dialog, 107)->QoChoose(2);
    Item<CListBox>(dialog, 109)->QoChoose(0);
    // The blanks around the number are deliberate: reading it back must still give 42.
    Item<CEdit>(dialog, 110)->QoType(u" 42 ");
    // Six actions leave four entries, since radio button 105 and edit 110 have no handler in the
    // message map. Typing a whole text counts as one change.
    EXPECT_EQ(dialog.heard, (std::vector<UINT>{EN_CHANGE, 0x30000 | BN_CLICKED, 0x20000 | CBN_SELCHANGE,
                                               0x10000 | LBN_SELCHANGE}));
    // The radio group ends at the check box that starts the next one.
    EXPECT_EQ(Item<CButton>(dialog, 104)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Item<CButton>(dialog, 106)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dialog.QoGetGroup(dialog.GetDlgItem(104)).size(), 3u);
    // The group is 103 to 105, so the item after its last button is its first again.
    EXPECT_EQ(dialog.GetNextDlgGroupItem(dialog.GetDlgItem(105)), dialog.GetDlgItem(103));

    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.name, u"second");
    EXPECT_EQ(dialog.check, BST_UNCHECKED);
    EXPECT_EQ(dialog.radio, 2);
    EXPECT_EQ(dialog.comboText, u"gamma");
    EXPECT_EQ(dialog.listIndex, 0);
    EXPECT_EQ(dialog.number, 42);

    // A drop-down takes text that is no item; a list keeps only its items.
    dialog.comboText = u"delta";
    dialog.UpdateData(FALSE);
    EXPECT_EQ(Item<CComboBox>(dialog, 107)->GetCurSel(), CB_ERR);
    EXPECT_EQ(dialog.GetDlgItem(107)->QoGetWindowText(), u"delta");
    // Unlike 107, this combo has no text field: it is a wxChoice underneath and can show only its
    // own items.
    auto* list = Item<CComboBox>(dialog, 108);
    list->AddString(u"one");
    list->AddString(u"two");
    // A prefix is enough to select: "tw" fits no item exactly but begins "two", at index 1.
    std::u16string chosen = u"tw";
    // Made by hand to write one control alone, without running the dialog's whole exchange.
    CDataExchange write(&dialog, FALSE);
    DDX_CBString(&write, 108, chosen);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(static_cast<wxChoice*>(list->QoGetNative())->GetSelection(), 1);
    EXPECT_EQ(list->QoGetWindowText(), u"two");
    // With no item that begins so, the earlier selection is cleared instead of being left at
    // "two".
    chosen = u"three";
    DDX_CBString(&write, 108, chosen);
    EXPECT_EQ(list->GetCurSel(), CB_ERR);
    EXPECT_EQ(list->QoGetWindowText(), u"");
    dialog.DestroyWindow();
}

TEST(DialogTest, AFailedCheckStopsTheExchangeAndKeepsTheMembers)
{
    struct Case
    {
        const char16_t* name;
        const char16_t* number;
        int maxChars;
        const char16_t* message; // empty: the exchange succeeds
    };
    // The failing numbers are one with a letter after it, an empty text (which does not count as
    // 0), one beyond the 32-bit maximum of 2147483647, and one just past the allowed 100. The last
    // row fails earlier, at the name: 7 characters against a limit of 3.
    const Case cases[] = {
        {u"ok", u"12", 100, u""},
        {u"ok", u"12x", 100, u"Enter a whole number."},
        {u"ok", u"", 100, u"Enter a whole number."},
        {u"ok", u"99999999999", 100, u"Enter a whole number."},
        {u"ok", u"101", 100, u"Enter a whole number from 0 to 100."},
        {u"toolong", u"12", 3, u"Enter no more than 3 characters."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.number, c.number + std::char_traits<char16_t>::length(c.number)));
        ControlsDialog dialog;
        ASSERT_TRUE(dialog.Create(kControls));
        dialog.maxChars = c.maxChars;
        dialog.SetDlgItemText(100, c.name);
        dialog.SetDlgItemText(110, c.number);
        // A value no check box state has, so it shows afterwards whether the exchange got as far
        // as check.
        dialog.check = -5;
        bool ok = dialog.UpdateData(TRUE) != FALSE;
        EXPECT_EQ(ok, c.message[0] == 0);
        EXPECT_EQ(dialog.QoGetDataFailure(), c.message);
        // What came before the failing check was read; nothing after it.
        if (!ok)
        {
            // A limit of 3 marks the row that fails at the name, before check is read, so -5
            // remains. The number rows fail after it, when check already holds the box's state.
            EXPECT_EQ(dialog.check, c.maxChars == 3 ? -5 : BST_CHECKED);
        }
        dialog.DestroyWindow();
    }
}

TEST(DialogTest, AModalDialogRunsUntilItEnds)
{
    struct Case
    {
        const char* name;
        std::function<void(ControlsDialog&)> act; // run once the dialog shows
        int endInInit;
        INT_PTR result;
    };
    const Case cases[] = {
        {"OK", [](ControlsDialog& d) { Item<CButton>(d, IDOK)->QoClick(); }, 0, IDOK},
        {"Cancel", [](ControlsDialog& d) { Item<CButton>(d, IDCANCEL)->QoClick(); }, 0, IDCANCEL},
        {"close box", [](ControlsDialog& d) { d.QoCloseBox(); }, 0, IDCANCEL},
        {"OK refused, then Cancel",
         [](ControlsDialog& d)
         {
             d.SetDlgItemText(110, u"many");
             // The number cannot be read, so OK does not end the dialog. It has to be still open
             // for the Cancel that follows, which then decides the result.
             Item<CButton>(d, IDOK)->QoClick();
             EXPECT_EQ(d.QoGetDataFailure(), u"Enter a whole number.");
             Item<CButton>(d, IDCANCEL)->QoClick();
         },
         0, IDCANCEL},
        {"ended at once", [](ControlsDialog&) {}, 77, 77},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlsDialog dialog;
        dialog.endInInit = c.endInInit;
        // Queued before DoModal because that call does not return until the dialog ends; the
        // dialog's own event loop picks the action up.
        wxTheApp->CallAfter(
            [&dialog, &c]
            {
                // Shows later whether the exchange ran: name becomes "typed" if OK read the
                // controls, and stays "first" after a plain Cancel.
                dialog.SetDlgItemText(100, u"typed");
                c.act(dialog);
            });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
        // A refused OK read the text before the failing number.
        EXPECT_EQ(dialog.name, c.result == IDOK || std::string(c.name).find("refused") != std::string::npos
                                   ? u"typed"
                                   : u"first");
        // A dialog ended during its initialisation may return before the queued call has run.
        // Pumping here lets it run while the dialog it refers to still exists.
        QoPumpFor(10);
    }
    // Without a template no window is made, and DoModal reports -1 instead of waiting.
    CDialog missing(60199);
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST(DialogTest, NotificationsAreHandledByTheirCodeOnly)
{
    // An edit that shares the id of OK: typing in it must not press OK.
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create(kControls));
    dialog.ShowWindow(SW_SHOW);
    CEdit stray;
    // The edit sends its change notification under the id IDOK, so only the notification code
    // tells it from a press of the OK button.
    ASSERT_TRUE(stray.Create(WS_VISIBLE | WS_BORDER, CRect(0, 0, 40, 20), &dialog, IDOK));
    stray.QoType(u"x");
    EXPECT_EQ(stray.QoGetWindowText(), u"x");
    EXPECT_TRUE(QoPumpUntil([&] { return dialog.IsWindowVisible() != FALSE; }));
    stray.DestroyWindow();
    dialog.DestroyWindow();
    // Counted after DestroyWindow, so that WM_DESTROY is among the recorded messages.
    EXPECT_EQ(std::count(dialog.heard.begin(), dialog.heard.end(), WM_INITDIALOG), 1);
    EXPECT_EQ(std::count(dialog.heard.begin(), dialog.heard.end(), WM_SHOWWINDOW), 1);
    EXPECT_EQ(std::count(dialog.heard.begin(), dialog.heard.end(), WM_DESTROY), 1);
}

TEST(DialogTest, TheSmallerControlsKeepTheirState)
{
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create(kControls));

    // The spin shows its position in the edit before it and tells the dialog.
    auto* spin = Item<CSpinButtonCtrl>(dialog, 111);
    // The spin adopts the control that precedes it in the template, here the number edit.
    EXPECT_EQ(spin->GetBuddy(), dialog.GetDlgItem(110));
    spin->SetRange32(0, 3);
    spin->SetPos32(2);
    EXPECT_EQ(dialog.GetDlgItem(110)->QoGetWindowText(), u"2");
    // From 2 the first step reaches the top, 3, and the second stays there without wrapping, so
    // one step down gives 2 again.
    spin->QoStep(1);
    spin->QoStep(1);
    EXPECT_EQ(spin->GetPos32(), 3);
    spin->QoStep(-1);
    EXPECT_EQ(dialog.GetDlgItem(110)->QoGetWindowText(), u"2");
    // The return value is the previous position, 2, while the new one is held to the range: 50
    // becomes 3.
    EXPECT_EQ(spin->SetPos32(50), 2);
    EXPECT_EQ(spin->GetPos32(), 3);

    // Tabs: only the user's choice notifies.
    auto* tabs = Item<CTabCtrl>(dialog, 112);
    EXPECT_EQ(tabs->InsertItem(0, u"First"), 0);
    // An index past the end appends, so the tab asked for at 5 lands at 1.
    EXPECT_EQ(tabs->InsertItem(5, u"Second"), 1);
    EXPECT_EQ(tabs->GetItemCount(), 2);
    EXPECT_EQ(tabs->QoGetItemText(1), u"Second");
    // The result is the tab selected before, which shows that the first tab inserted had become
    // the current one. An index with no tab gives -1.
    EXPECT_EQ(tabs->SetCurSel(1), 0);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(tabs->SetCurSel(2), -1);

    // Progress: a step past the top starts again from the bottom.
    auto* progress = Item<CProgressCtrl>(dialog, 113);
    // With steps of 10 the position goes 10, 20 and then 30, which is 5 past the top of 25 and so
    // becomes 5. SetPos does not wrap: -3 is held at the bottom, 0.
    progress->SetRange32(0, 25);
    progress->SetStep(10);
    progress->StepIt();
    progress->StepIt();
    EXPECT_EQ(progress->GetPos(), 20);
    progress->StepIt();
    EXPECT_EQ(progress->GetPos(), 5);
    progress->SetPos(-3);
    EXPECT_EQ(progress->GetPos(), 0);

    // Header: columns by index with their text and width.
    auto* header = Item<CHeaderCtrl>(dialog, 114);
    HDITEMW column{HDI_TEXT | HDI_WIDTH, 80, const_cast<LPWSTR>(u"Name"), nullptr, 0, 0, 0};
    EXPECT_EQ(header->InsertItem(0, &column), 0);
    column.pszText = const_cast<LPWSTR>(u"Value");
    // Inserting at 0 again moves "Name" to index 1 and puts "Value" first.
    EXPECT_EQ(header->InsertItem(0, &column), 0);
    EXPECT_EQ(header->GetItemCount(), 2);
    EXPECT_EQ(header->QoGetItemText(1), u"Name");
    // Room for two characters and the terminator, so "Value" comes back cut to "Va" and still
    // properly ended.
    char16_t text[3];
    HDITEMW read{HDI_TEXT | HDI_WIDTH, 0, text, nullptr, 3, 0, 0};
    EXPECT_TRUE(header->GetItem(0, &read));
    EXPECT_EQ(std::u16string(text), u"Va");
    EXPECT_EQ(read.cxy, 80);
    EXPECT_FALSE(header->GetItem(2, &read));
    dialog.DestroyWindow();
}

// A dialog that answers the size query with fixed limits: no smaller than 260 by 150 and no larger
// than 400 by 300, measured over the whole window.
class LimitedDialog : public CDialog
{
public:
    explicit LimitedDialog(LPCWSTR name) : CDialog(name) {}

protected:
    void OnGetMinMaxInfo(MINMAXINFO* info)
    {
        info->ptMinTrackSize = POINT{260, 150};
        info->ptMaxTrackSize = POINT{400, 300};
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LimitedDialog, CDialog)
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

TEST(DialogTest, TheWindowKeepsToItsTrackingSizesAndAThinFrameToItsSize)
{
    LimitedDialog sizable(u"QO_TEST_NAMED");
    ASSERT_TRUE(sizable.Create(u"QO_TEST_NAMED"));
    sizable.ShowWindow(SW_SHOW);
    auto windowSize = [](CWnd& window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect.Size();
    };
    struct Step
    {
        CSize asked;
        CSize got;
    };
    // A size within the limits is taken as asked, 900 by 900 is cut to the maximum, and 10 by 10
    // is raised to the minimum.
    for (Step step : {Step{CSize(300, 200), CSize(300, 200)}, Step{CSize(900, 900), CSize(400, 300)},
                      Step{CSize(10, 10), CSize(260, 150)}})
    {
        sizable.MoveWindow(50, 50, step.asked.cx, step.asked.cy);
        // The window system applies a new size some time after the call, so the test waits for it
        // instead of reading it at once.
        EXPECT_TRUE(QoPumpUntil([&] { return windowSize(sizable) == step.got; }))
            << step.asked.cx << " gave " << windowSize(sizable).cx << "x" << windowSize(sizable).cy;
    }
    sizable.DestroyWindow();

    ControlsDialog thin;
    ASSERT_TRUE(thin.Create(kControls));
    thin.ShowWindow(SW_SHOW);
    CSize fixed = windowSize(thin);
    thin.MoveWindow(50, 50, fixed.cx + 100, fixed.cy + 100);
    // Gives an unwanted resize time to take effect; checked at once, the old size would prove
    // nothing.
    QoPumpFor(100);
    EXPECT_EQ(windowSize(thin), fixed);
    // Given a sizing frame, it may be sized.
    thin.ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
    thin.MoveWindow(50, 50, fixed.cx + 100, fixed.cy + 100);
    EXPECT_TRUE(QoPumpUntil([&] { return windowSize(thin) == CSize(fixed.cx + 100, fixed.cy + 100); }));
    thin.DestroyWindow();
}

TEST(DialogTest, TheDefaultHitTestKnowsTheClientArea)
{
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create(kControls));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QoPumpUntil([&] { return dialog.IsWindowVisible() != FALSE; }));
    CRect client;
    dialog.GetClientRect(&client);
    // WM_NCHITTEST takes a point in screen coordinates, packed into lParam.
    dialog.ClientToScreen(&client);
    EXPECT_EQ(dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(client.left + 3, client.top + 3)), HTCLIENT);
    // The point lies 30 pixels right of the client area, far enough to be clear of the thin frame
    // as well.
    EXPECT_EQ(dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(client.right + 30, client.top + 3)), HTNOWHERE);
    dialog.DestroyWindow();
}
} // namespace
