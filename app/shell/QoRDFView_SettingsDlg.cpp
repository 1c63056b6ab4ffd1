/*
 * Runs the Options sheet and carries its values between controls, the one live settings instance
 * and the open views. Handlers on the details and colour pages write their controls into the live
 * instance and call the sheet's ApplyToViews, which compares the settings with those last shown to
 * choose between a cheap and a full refresh. Encodings wait for the page's OnOK, and fonts stay in
 * a working copy until OK or Apply. The backup must be taken before a page writes anything,
 * because Cancel restores the live instance from it.
 */
#include "app/shell/QoRDFView_SettingsDlg.h"

#include <algorithm>

#include "Libs/qocore/QoEncodingNames.h"
#include "app/shell/OntoforgeApp.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoRDFView.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "app/shell/QoRDFView_SettingsDlgFonts.h"
#include "app/shell/QoRDFView_TabbedViews.h"
#include "platform/mfc/MessageBox.h"
#include "rdf/editing/QoRDFResourceListing.h"

namespace
{
// The range of one slider, both ends included. The order of the rows matters, since ShowSettings
// and SliderPositions pair them by index. The two width sliders share 30 to 500, so OnHScroll can
// set either one to the other's position without clamping.
struct SliderRange
{
    int id;
    int minimum;
    int maximum;
};
// Max, Min, comment width, parent/child and child/child distances.
constexpr SliderRange kSliders[] = {
    {15567, 30, 500}, {15566, 30, 500}, {15568, 30, 700}, {15569, 7, 50}, {15570, 1, 50}};

// Returns a reference to the shared instance, so an assignment through it takes effect at once and
// Cancel has to undo it from the backup.
QoRDFView_SettingsDetails& Live()
{
    return QoRDFView_SettingsDetails::Instance();
}

bool Checked(const CDialog* page, int id)
{
    return page->IsDlgButtonChecked(id) == BST_CHECKED;
}

void Check(CDialog* page, int id, bool on)
{
    page->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
}

// Gives 0 when the control is missing or is no slider, a value below the minimum of all five
// ranges.
int SliderPos(const CDialog* page, int id)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(page->GetDlgItem(id));
    return slider != nullptr ? slider->GetPos() : 0;
}

// Goes through the application object when there is one, otherwise through a plain message box
// without an owner window.
int Ask(const char16_t* text, unsigned type)
{
    if (QoApplication* application = QoApplication::Instance())
        return application->MessageBox(QoString(text), type, 0, nullptr);
    return MessageBoxW(nullptr, text, u"Ontoforge", type);
}
} // namespace

// --- encoding helpers ---

bool QoRDFView_EncodingRowPasses(int id, bool all, int mask)
{
    // Checked before the mask, because the first range below has no upper end: with mask 1, id
    // 2500 passes when "all" is set and fails when it is clear.
    if (!all && id >= 2000)
        return false;
    // The ranges overlap from 90 to 199, where either bit is enough. Id 60 needs bit 2, id 20
    // needs bit 1, and id 45 passes with neither.
    return ((mask & 1) != 0 && ((id >= 1 && id <= 39) || id >= 90)) ||
           ((mask & 2) != 0 && id >= 50 && id <= 199);
}

// The item index in the combo box is also the index into names, and SelectedEncodingName depends
// on that. Anything added to one must be added to the other at the same place.
void FillEncodingList(CComboBox* combo, std::vector<QoString>& names, const QoString& select, bool all,
                      int mask)
{
    // Cleared even without a combo box, so that no names from an earlier fill remain.
    names.clear();
    if (combo == nullptr)
        return;
    combo->ResetContent();
    for (const QoEncodingEntry& entry : EncodingTable)
        if (QoRDFView_EncodingRowPasses(entry.id, all, mask))
        {
            combo->AddString(entry.displayName);
            names.emplace_back(entry.name);
        }
    // The first row is the choice when the wanted name is empty; an empty list gets no selection.
    int index = names.empty() ? CB_ERR : 0;
    auto found = std::find_if(names.begin(), names.end(),
                              [&](const QoString& name) { return name.View() == select.View(); });
    if (found != names.end())
        index = int(found - names.begin());
    else if (!select.IsEmpty())
    {
        // A stored name the list does not offer stays until the user picks another.
        const char16_t* display = GetEncodingDisplayName(GetEncodingIdFromName(select.c_str()));
        // The display name is used only when the stored name survives the way to its id and back
        // unchanged. A name that leads to an id with a different canonical name is shown as it was
        // stored, so the user sees the text that will be kept.
        bool exact = display != nullptr &&
                     GetEncodingName(GetEncodingIdFromName(select.c_str())) != nullptr &&
                     select.View() == GetEncodingName(GetEncodingIdFromName(select.c_str()));
        combo->AddString(exact ? display : select.c_str());
        names.push_back(select);
        // The extra item is the last one: after 12 offered rows it has index 12.
        index = int(names.size()) - 1;
    }
    combo->SetCurSel(index);
}

// Any value other than 2 counts as little-endian. A stored 0 therefore checks the first button,
// and GetByteOrderFromButtons reads it back as 1.
void SetByteOrderButtons(CDialog* dialog, int byteOrder, int littleEndianId, int bigEndianId)
{
    Check(dialog, littleEndianId, byteOrder != 2);
    Check(dialog, bigEndianId, byteOrder == 2);
}

int GetByteOrderFromButtons(CDialog* dialog, int littleEndianId)
{
    return Checked(dialog, littleEndianId) ? 1 : 2;
}

QoString SelectedEncodingName(CComboBox* combo, const std::vector<QoString>& names)
{
    int index = combo != nullptr ? combo->GetCurSel() : CB_ERR;
    // Covers a missing combo box, no selection (CB_ERR is negative) and an index beyond the list;
    // all give an empty name.
    return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : QoString();
}

void UpdateByteOrderButtons(CDialog* dialog, CComboBox* combo, const std::vector<QoString>& names,
                            int littleEndianId, int bigEndianId)
{
    QoString name = SelectedEncodingName(combo, names);
    // The ids from 2000 are the ones with a byte order to choose. An empty name is not looked up
    // and disables both buttons. Disabling leaves the check marks alone, so the order can still be
    // read.
    bool wide = !name.IsEmpty() && GetEncodingIdFromName(name.c_str()) >= 2000;
    for (int id : {littleEndianId, bigEndianId})
        if (CWnd* button = dialog->GetDlgItem(id))
            button->EnableWindow(wide);
}

// --- pages ---

IMPLEMENT_DYNAMIC(QoRDFView_SettingsDlgPage, CMFCPropertyPage)
BEGIN_MESSAGE_MAP(QoRDFView_SettingsDlgPage, CMFCPropertyPage)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(QoRDFView_SettingsDlgPage_Details, QoRDFView_SettingsDlgPage)
BEGIN_MESSAGE_MAP(QoRDFView_SettingsDlgPage_Details, QoRDFView_SettingsDlgPage)
ON_BN_CLICKED(15547, OnClicked)
ON_BN_CLICKED(15548, OnClicked)
ON_BN_CLICKED(15551, OnClicked)
ON_BN_CLICKED(15552, OnClicked)
ON_BN_CLICKED(15557, OnClicked)
ON_BN_CLICKED(15558, OnClicked)
ON_BN_CLICKED(15555, OnClicked)
ON_BN_CLICKED(15556, OnClicked)
ON_CBN_EDITCHANGE(15549, OnLanguageEdited)
ON_CBN_SELCHANGE(15549, OnLanguageChosen)
ON_BN_CLICKED(15554, OnPredefined)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL QoRDFView_SettingsDlgPage_Details::OnInitDialog()
{
    QoRDFView_SettingsDlgPage::OnInitDialog();
    // The ranges must be set before ShowSettings sets the positions, because the clamping works
    // against the range in force at that moment.
    for (const SliderRange& range : kSliders)
        if (CSliderCtrl* slider = Slider(range.id))
            slider->SetRange(range.minimum, range.maximum);
    if (auto* languages = dynamic_cast<CComboBox*>(GetDlgItem(15549)))
    {
        QoRDFLanguageCodeSet codes;
        FillLanguageCodeSet(&codes);
        for (const QoSymbol& code : codes)
            languages->AddString(code.c_str());
    }
    ShowSettings();
    return TRUE;
}

// Used both when the page opens and after the predefined settings were taken, so it sets each
// control of the page from the live values and relies on nothing shown before.
void QoRDFView_SettingsDlgPage_Details::ShowSettings()
{
    const QoRDFView_SettingsDetails& live = Live();
    // A stored value outside the range shows at the range's end (the slider clamps it) and stays
    // stored until the slider moves.
    const int values[] = {live.MaxWidth, live.MinWidth, live.CommentMinWidth, live.ParentChildDist,
                          live.ChildChildDist};
    // values and kSliders are matched by index; a new slider needs its entry at the same place in
    // both, and room in the arrays of five positions.
    for (size_t i = 0; i < std::size(kSliders); ++i)
        if (CSliderCtrl* slider = Slider(kSliders[i].id))
            slider->SetPos(values[i]);
    // Read back from the sliders, not copied from the values. A stored MaxWidth of 800 shows as
    // 500 and is remembered as 500, so a scroll message without a move is not mistaken for a
    // change.
    takenPositions = SliderPositions();
    Check(this, 15547, live.ShowComments);
    Check(this, 15548, live.ShowLabelsAsName);
    SetDlgItemText(15549, live.ShowLabelAsNameLangTag.c_str());
    CheckRadioButton(15551, 15552, live.vertical ? 15552 : 15551);
    Check(this, 15557, live.ShowReferenceClass);
    Check(this, 15558, live.ShowReferenceProperty);
    Check(this, 15555, live.ShowReferenceIndividuals);
    Check(this, 15556, live.ShowReferenceName);
}

// The positions in the order of kSliders, for comparing all five sliders in one step.
std::array<int, 5> QoRDFView_SettingsDlgPage_Details::SliderPositions() const
{
    std::array<int, 5> positions{};
    for (size_t i = 0; i < std::size(kSliders) && i < positions.size(); ++i)
        positions[i] = SliderPos(this, kSliders[i].id);
    return positions;
}

// Takes the whole page at once, whichever control sent the message, so a click on a check box also
// stores the slider positions and the language text.
void QoRDFView_SettingsDlgPage_Details::ReadDetails()
{
    QoRDFView_SettingsDetails& live = Live();
    live.MaxWidth = SliderPos(this, 15567);
    live.MinWidth = SliderPos(this, 15566);
    live.CommentMinWidth = SliderPos(this, 15568);
    live.ParentChildDist = SliderPos(this, 15569);
    live.ChildChildDist = SliderPos(this, 15570);
    live.ShowComments = Checked(this, 15547);
    live.ShowLabelsAsName = Checked(this, 15548);
    std::u16string tag;
    GetDlgItemText(15549, tag);
    live.ShowLabelAsNameLangTag = QoString(tag.c_str());
    // Only the first radio button is asked; the pair is exclusive, so the setting is vertical
    // whenever that one is clear.
    live.vertical = !Checked(this, 15551);
    live.ShowReferenceClass = Checked(this, 15557);
    live.ShowReferenceProperty = Checked(this, 15558);
    live.ShowReferenceIndividuals = Checked(this, 15555);
    live.ShowReferenceName = Checked(this, 15556);
    SetModified(TRUE);
}

void QoRDFView_SettingsDlgPage_Details::OnClicked()
{
    ReadDetails();
    // A page that was not added to a sheet has no views to tell.
    if (sheet != nullptr)
        sheet->ApplyToViews();
}

// The edit field already holds the typed text when this notification arrives, so reading the whole
// page picks it up, and the views follow each keystroke.
void QoRDFView_SettingsDlgPage_Details::OnLanguageEdited()
{
    OnClicked();
}

// The text comes from the chosen list item, because at a selection change the edit field still
// holds the previous text. ReadDetails would store the old tag here, so the tag is set directly.
void QoRDFView_SettingsDlgPage_Details::OnLanguageChosen()
{
    auto* languages = dynamic_cast<CComboBox*>(GetDlgItem(15549));
    int index = languages != nullptr ? languages->GetCurSel() : CB_ERR;
    if (index == CB_ERR)
        return;
    std::u16string text;
    languages->GetLBText(index, text);
    Live().ShowLabelAsNameLangTag = QoString(text.c_str());
    if (sheet != nullptr)
        sheet->ApplyToViews();
}

// All the sliders report here. The code and position of the message are not needed, since the
// positions are read from the sliders themselves.
void QoRDFView_SettingsDlgPage_Details::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    (void)code;
    (void)position;
    CSliderCtrl* minimum = Slider(15566);
    CSliderCtrl* maximum = Slider(15567);
    // For a slider the argument points to the slider control; the pointer is only compared, not
    // used as a scroll bar.
    auto* from = reinterpret_cast<CWnd*>(bar);
    if (minimum != nullptr && maximum != nullptr)
    {
        // Keeps the minimum at or below the maximum by pushing the slider that was not moved. With
        // a maximum of 200, dragging the minimum to 220 takes the maximum to 220 too. This must
        // come before the positions are read, so that both changes are stored and shown together.
        if (from == minimum && maximum->GetPos() < minimum->GetPos())
            maximum->SetPos(minimum->GetPos());
        else if (from == maximum && maximum->GetPos() < minimum->GetPos())
            minimum->SetPos(maximum->GetPos());
    }
    // A move sends several messages (track, position, end) at one place: the views follow once.
    const std::array<int, 5> positions = SliderPositions();
    if (positions == takenPositions)
        return;
    ReadDetails();
    // Remembered after storing, so that the remaining messages of the same move end at the
    // comparison above.
    takenPositions = positions;
    if (sheet != nullptr)
        sheet->ApplyToViews();
}

bool QoRDFView_SettingsDlgPage_Details::AskPredefined()
{
    if (predefinedAnswer)
        return predefinedAnswer();
    return Ask(u"Do you really want to change the whole display configuration to predefined settings?",
               MB_OKCANCEL) == IDOK;
}

void QoRDFView_SettingsDlgPage_Details::OnPredefined()
{
    if (!AskPredefined())
        return;
    // The live instance is assigned from a default-constructed one, which carries the defaults.
    // The controls must be refreshed before anything reads the page, or the old values would be
    // stored again.
    Live() = QoRDFView_SettingsDetails();
    ShowSettings();
    if (sheet != nullptr)
        sheet->ApplyToViews();
}

IMPLEMENT_DYNCREATE(QoRDFView_SettingsDlgPage_Color, QoRDFView_SettingsDlgPage)
BEGIN_MESSAGE_MAP(QoRDFView_SettingsDlgPage_Color, QoRDFView_SettingsDlgPage)
ON_BN_CLICKED(15538, OnKind)
ON_BN_CLICKED(15584, OnKind)
ON_CBN_SELCHANGE(15546, OnDirection)
ON_BN_CLICKED(15539, OnColor1)
ON_BN_CLICKED(15585, OnColor2)
ON_BN_CLICKED(15587, OnSwap)
END_MESSAGE_MAP()

QoNativeControl* QoRDFView_SettingsDlgPage_Color::QoGetOwnControl(int id, const std::u16string& className)
{
    (void)className;
    // Gives the dialog the two member buttons for their ids, so that color1 and color2 are the
    // very controls the handlers read and set.
    return id == 15539 ? &color1 : id == 15585 ? &color2 : nullptr;
}

BOOL QoRDFView_SettingsDlgPage_Color::OnInitDialog()
{
    QoRDFView_SettingsDlgPage::OnInitDialog();
    const QoRDFView_SettingsDetails& live = Live();
    // Supplies the default colours for the automatic buttons, so they stay equal to the initial
    // values of the settings class.
    const QoRDFView_SettingsDetails fresh;
    if (auto* directions = dynamic_cast<CComboBox*>(GetDlgItem(15546)))
    {
        for (const char16_t* text : {u"Horizontal", u"Vertical", u"Diagonal NW to SE", u"Diagonal NE to SW"})
            directions->AddString(text);
        // The list index is the stored orientation, so the order of the four texts is fixed. A
        // stored 7 selects index 3, the last one.
        directions->SetCurSel(std::clamp(live.BGOrientation, 0, 3));
    }
    for (CMFCColorButton* button : {&color1, &color2})
    {
        button->SetColumnsNumber(10);
        button->EnableOtherButton(u"Other");
        button->EnableAutomaticButton(u"Default", button == &color1 ? fresh.BGColor1 : fresh.BGColor2);
    }
    color1.SetColor(live.BGColor1);
    color2.SetColor(live.BGColor2);
    CheckRadioButton(15538, 15584, live.BGSolidColor ? 15538 : 15584);
    UpdateEnabling();
    Invalidate();
    return TRUE;
}

// The second colour, the direction and the swap button matter only for a gradient and are disabled
// while the solid background is chosen.
void QoRDFView_SettingsDlgPage_Color::UpdateEnabling()
{
    bool gradient = !Checked(this, 15538);
    for (int id : {15585, 15546, 15587})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(gradient);
}

// Stores the whole page, so the colour handlers must first replace the automatic marker by a real
// colour.
void QoRDFView_SettingsDlgPage_Color::ReadColor()
{
    QoRDFView_SettingsDetails& live = Live();
    live.BGColor1 = color1.GetColor();
    live.BGColor2 = color2.GetColor();
    if (auto* directions = dynamic_cast<CComboBox*>(GetDlgItem(15546)))
        live.BGOrientation = directions->GetCurSel();
    live.BGSolidColor = Checked(this, 15538);
    SetModified(TRUE);
}

// The kind is the one choice on this page that changes which controls are usable, so the enabling
// is renewed here and not in the other handlers.
void QoRDFView_SettingsDlgPage_Color::OnKind()
{
    ReadColor();
    if (sheet != nullptr)
        sheet->ApplyToViews();
    UpdateEnabling();
}

void QoRDFView_SettingsDlgPage_Color::OnDirection()
{
    ReadColor();
    if (sheet != nullptr)
        sheet->ApplyToViews();
}

void QoRDFView_SettingsDlgPage_Color::OnColor1()
{
    // The automatic entry stores its colour, never the marker.
    if (color1.GetColor() == COLORREF(-1))
        color1.SetColor(color1.GetAutomaticColor());
    OnDirection();
}

void QoRDFView_SettingsDlgPage_Color::OnColor2()
{
    if (color2.GetColor() == COLORREF(-1))
        color2.SetColor(color2.GetAutomaticColor());
    OnDirection();
}

// Both buttons are set before the page is read, so the views are told once, with the finished
// pair.
void QoRDFView_SettingsDlgPage_Color::OnSwap()
{
    COLORREF first = color1.GetColor();
    color1.SetColor(color2.GetColor());
    color2.SetColor(first);
    OnDirection();
}

IMPLEMENT_DYNCREATE(QoRDFView_SettingsDlgPage_Encoding, QoRDFView_SettingsDlgPage)
BEGIN_MESSAGE_MAP(QoRDFView_SettingsDlgPage_Encoding, QoRDFView_SettingsDlgPage)
ON_CBN_SELCHANGE(15502, OnNewChanged)
END_MESSAGE_MAP()

BOOL QoRDFView_SettingsDlgPage_Encoding::OnInitDialog()
{
    QoRDFView_SettingsDlgPage::OnInitDialog();
    const QoUtilXMLEncodingSettings& encodings = Live().encodings;
    // The list must be filled before the byte order buttons are updated, because that step looks
    // up the selected name in newNames.
    FillEncodingList(Combo(15502), newNames, encodings.encodingNew, true, 1);
    SetByteOrderButtons(this, int(encodings.byteOrderNew), 15503, 15504);
    UpdateByteOrderButtons(this, Combo(15502), newNames, 15503, 15504);
    // With "all" clear, the ids from 2000 are not offered for opening; a stored one still appears
    // as the extra item at the end.
    FillEncodingList(Combo(15501), openNames, encodings.encodingOpen, false, 1);
    FillEncodingList(Combo(15506), nonXMLNames, encodings.encodingNonXML, true, 3);
    for (int id : {15525, 15523, 15524, 15505})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    return TRUE;
}

void QoRDFView_SettingsDlgPage_Encoding::OnNewChanged()
{
    UpdateByteOrderButtons(this, Combo(15502), newNames, 15503, 15504);
}

// The selections reach the live settings here and not while the user chooses, so a cancelled
// choice was never stored. The framework calls it for OK and for Apply.
void QoRDFView_SettingsDlgPage_Encoding::OnOK()
{
    QoUtilXMLEncodingSettings& encodings = Live().encodings;
    encodings.encodingNew = SelectedEncodingName(Combo(15502), newNames);
    // Stored even while the buttons are disabled, so the chosen order is kept for a later switch
    // to an encoding that uses it.
    encodings.byteOrderNew = uint32_t(GetByteOrderFromButtons(this, 15503));
    encodings.encodingOpen = SelectedEncodingName(Combo(15501), openNames);
    encodings.encodingNonXML = SelectedEncodingName(Combo(15506), nonXMLNames);
}

IMPLEMENT_DYNCREATE(QoRDFView_SettingsDlgPage_Application, QoRDFView_SettingsDlgPage)
BEGIN_MESSAGE_MAP(QoRDFView_SettingsDlgPage_Application, QoRDFView_SettingsDlgPage)
ON_BN_CLICKED(15532, OnClicked)
ON_BN_CLICKED(15536, OnClicked)
ON_BN_CLICKED(15561, OnClicked)
ON_BN_CLICKED(15562, OnClicked)
ON_BN_CLICKED(15563, OnClicked)
END_MESSAGE_MAP()

BOOL QoRDFView_SettingsDlgPage_Application::OnInitDialog()
{
    QoRDFView_SettingsDlgPage::OnInitDialog();
    const QoRDFView_SettingsDetails& live = Live();
    Check(this, 15532, live.ShowSplash);
    Check(this, 15536, live.ShowLogoOnPrint);
    int action = live.OnOpenAction;
    // A value other than 0, 1 or 2 passes the id 0, which matches no button and leaves all three
    // clear.
    CheckRadioButton(15561, 15563, action == 0 ? 15561 : action == 1 ? 15562 : action == 2 ? 15563 : 0);
    return TRUE;
}

// The views are not told, since neither the grids nor the diagrams compare any of these three
// settings.
void QoRDFView_SettingsDlgPage_Application::OnClicked()
{
    QoRDFView_SettingsDetails& live = Live();
    live.ShowSplash = Checked(this, 15532);
    live.ShowLogoOnPrint = Checked(this, 15536);
    // The first button is not asked: 0 is stored when neither of the other two is checked.
    live.OnOpenAction = Checked(this, 15562) ? 1 : Checked(this, 15563) ? 2 : 0;
    SetModified(TRUE);
}

// --- sheet ---

IMPLEMENT_DYNAMIC(QoRDFView_SettingsDlg, CMFCPropertySheet)
BEGIN_MESSAGE_MAP(QoRDFView_SettingsDlg, CMFCPropertySheet)
END_MESSAGE_MAP()

QoRDFView_SettingsDlg::QoRDFView_SettingsDlg(std::vector<QoRDFView*> rdfViews,
                                             std::vector<QoRDFView_TextView*> textViews)
    : CMFCPropertySheet(u"Options", nullptr, 0), fonts(QoRDFViewFontSettings::Instance()), backup(Live()),
      schemaFontsPage(std::make_unique<QoRDFView_SettingsDlgPage_SchemaFonts>()),
      textFontsPage(std::make_unique<QoRDFView_SettingsTextFonts>()), rdfViews(std::move(rdfViews)),
      textViews(std::move(textViews))
{
    m_psh.dwFlags &= ~PSH_HASHELP;
    SetLook(PropSheetLook_Tabs, 100);
    // The order of this list is the order of the tabs. Each page gets its sheet pointer before it
    // is added, so its handlers can reach ApplyToViews from the start.
    for (QoRDFView_SettingsDlgPage* page : std::initializer_list<QoRDFView_SettingsDlgPage*>{
             &detailsPage, &colorPage, schemaFontsPage.get(), textFontsPage.get(), &encodingPage,
             &applicationPage})
    {
        page->m_psp.dwFlags &= ~PSP_HASHELP;
        page->sheet = this;
        AddPage(page);
    }
    // The grids show the settings the sheet opens on.
    gridsShown = CurrentGridSettings();
    diagramsShown = CurrentDiagramSettings();
    // Together with the two copies above this is the starting point for the first ApplyToViews;
    // without it, the first change would always count as more than a change of distances.
    distancesShown = {Live().ParentChildDist, Live().ChildChildDist};
}

QoRDFView_SettingsDlg::~QoRDFView_SettingsDlg()
{
    // The window goes first, while the pages it shows still exist as members.
    DestroyWindow();
}

BOOL QoRDFView_SettingsDlg::OnInitDialog()
{
    CMFCPropertySheet::OnInitDialog();
    // A modified page enables the Apply button, which is thus available before anything was
    // changed.
    detailsPage.SetModified(TRUE);
    return TRUE;
}

// The fonts are represented by the count of confirmations: the sheet changes the live fonts only
// together with that count, so comparing it stands in for comparing the fonts.
QoRDFView_SettingsDlg::GridSettings QoRDFView_SettingsDlg::CurrentGridSettings() const
{
    return GridSettings{Live().namespaceColors, Live().ShowLabelsAsName, Live().ShowLabelAsNameLangTag,
                        fontsConfirmed};
}

// The values are matched to the members of DiagramSettings by position, so both lists must change
// together. The two distances are left out on purpose, as ApplyToViews compares them separately.
QoRDFView_SettingsDlg::DiagramSettings QoRDFView_SettingsDlg::CurrentDiagramSettings() const
{
    const QoRDFView_SettingsDetails& live = Live();
    return DiagramSettings{live.ShowComments,
                           live.CommentMinWidth,
                           live.ShowLabelsAsName,
                           live.ShowLabelAsNameLangTag,
                           live.MinWidth,
                           live.MaxWidth,
                           live.vertical,
                           live.BGSolidColor,
                           live.BGColor1,
                           live.BGColor2,
                           live.BGOrientation,
                           live.ShowReferenceName,
                           live.ShowReferenceClass,
                           live.ShowReferenceProperty,
                           live.ShowReferenceIndividuals,
                           live.ShowConsistencyWarnings,
                           live.namespaceColors,
                           fontsConfirmed};
}

void QoRDFView_SettingsDlg::ApplyToViews()
{
    ++applyCount;
    // Drawn before the diagrams are invalidated, so that their next paint finds the new
    // background.
    Live().UpdateBackgroundBitmap();
    const GridSettings grids = CurrentGridSettings();
    const bool refillGrids = !(grids == gridsShown);
    gridsShown = grids;
    const DiagramSettings drawn = CurrentDiagramSettings();
    const std::array<int32_t, 2> distances{Live().ParentChildDist, Live().ChildChildDist};
    // True only when a distance changed and nothing else did. ParentChildDist from 15 to 20 takes
    // the short way; MinWidth from 50 to 60 takes the full refresh, and so does a call without any
    // change.
    const bool distancesOnly = drawn == diagramsShown && distances != distancesShown;
    // Remembered before the views are visited, so the comparison stays right even when no view is
    // open.
    diagramsShown = drawn;
    distancesShown = distances;
    for (QoRDFView* view : rdfViews)
    {
        if (QoRDFView_RelDisp* diagram = view->GetDetailsDiagram();
            diagram != nullptr && diagram->GetSafeHwnd() != nullptr && distancesOnly)
        {
            // Every item keeps its size: the diagram moves them once, at its next paint.
            diagram->RefreshDistances();
            diagram->Invalidate(TRUE);
        }
        else if (diagram != nullptr && diagram->GetSafeHwnd() != nullptr)
        {
            // Widths, distances, direction and colours change the drawing resources and the layout.
            diagram->RefreshSettings();
            diagram->RefreshRoot();
            diagram->Invalidate(TRUE);
        }
        // Independent of the diagram: the grids are refilled even when the view has no diagram
        // window.
        if (refillGrids)
            view->RefreshGrids();
    }
    for (QoRDFView_TextView* text : textViews)
        text->ApplyTextFont();
}

void QoRDFView_SettingsDlg::OnOK()
{
    CMFCPropertySheet::OnOK();
    // The sheet can stay open after the base call, for instance when a page refuses its input. The
    // fonts then remain in the working copy.
    if (!QoIsEnded())
        return;
    QoRDFViewFontSettings::Instance() = fonts;
    // Must be raised before ApplyToViews, because the higher count is what makes the grids refill
    // and the diagrams measure again with the new fonts.
    ++fontsConfirmed;
    ApplyToViews();
}

void QoRDFView_SettingsDlg::OnCancel()
{
    CMFCPropertySheet::OnCancel();
    // The fonts need no restoring: changes not confirmed by Apply exist only in the working copy.
    Live() = backup;
    ApplyToViews();
}

void QoRDFView_SettingsDlg::OnApplyNow()
{
    // Has to run first: the encoding page stores its selections during this call, and the backup
    // below must already contain them.
    CMFCPropertySheet::OnApplyNow();
    QoRDFViewFontSettings::Instance() = fonts;
    ++fontsConfirmed;
    ApplyToViews();
    // What Apply confirmed is what Cancel returns to.
    backup = Live();
    // Applying clears the modified mark; setting it again keeps Apply available for the next
    // change.
    detailsPage.SetModified(TRUE);
}

// Collects the model view and the text tab of each open document. Without an application or a
// document template the lists stay empty and the sheet still edits the settings.
void QoRunRDFViewOptions()
{
    std::vector<QoRDFView*> rdfViews;
    std::vector<QoRDFView_TextView*> textViews;
    auto* app = dynamic_cast<OntoforgeApp*>(AfxGetApp());
    if (app != nullptr && app->GetDocTemplate() != nullptr)
        for (CDocument* document : app->GetDocTemplate()->QoGetDocuments())
            if (auto* doc = dynamic_cast<OntoforgeDoc*>(document))
            {
                if (OntoforgeQoRDFView* view = doc->GetModelView())
                    rdfViews.push_back(view);
                if (QoRDFView_TabbedViews* tabs = doc->GetTabbedViews())
                    if (QoRDFView_TextView* text = tabs->GetTextView())
                        textViews.push_back(text);
            }
    QoRDFView_SettingsDlg sheet(std::move(rdfViews), std::move(textViews));
    // The result is not needed, since the sheet's own handlers have already confirmed or restored
    // the settings. The view pointers are used only while this call and the sheet last.
    sheet.DoModal();
}
