/*
 * Shows font entries as rows of a grid, drawn in their own font and colours, and lets the user
 * edit the current row. The rows point into the sheet's settings, so a control writes straight
 * into the entry; AfterChange then remakes the drawing font, copies shared properties to the other
 * rows and repaints. In the other direction, a change of row makes the text view call
 * UpdateControls, which loads the controls from the entry. A derived page must fill the lines and
 * set the two sameness flags before it calls the shared OnInitDialog.
 */
#include "app/shell/QoRDFView_SettingsDlgFonts.h"

#include <algorithm>
#include <cwchar>

#include <wx/window.h>

#include "app/shell/QoApplication.h"
#include "platform/mfc/FontEnumeration.h"
#include "platform/mfc/MessageBox.h"

namespace
{
// These ids are both the window ids of the buttons made in OnInitDialog and the keys of the
// message map, so the two uses must agree.
constexpr UINT kBold = 15512;
constexpr UINT kItalic = 15513;
constexpr UINT kUnderline = 15514;
constexpr UINT kStrikeOut = 15515;
constexpr UINT kTextColor = 15519;
constexpr UINT kBackColor = 15571;

int ScreenPixelsPerInch()
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    return std::max(1, screen.GetDeviceCaps(LOGPIXELSY));
}

// Multiplies in 64 bits so that the product cannot overflow, then rounds to the nearest integer,
// halves away from zero; the divisor must be positive. For 10 points at 96 pixels per inch, 960
// plus 36 is 996, and 996 / 72 gives 13.
int MulDivRound(int value, int multiplier, int divisor)
{
    long long product = (long long)value * multiplier;
    return int(product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor);
}

std::u16string FaceOf(const LOGFONTW& font)
{
    return std::u16string(font.lfFaceName, std::char_traits<char16_t>::length(font.lfFaceName));
}

// Runs once per enumerated font, with data carrying the address of the map to fill. Returning 1
// continues the enumeration, also for a skipped font; 0 would end it.
int CollectFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data)
{
    (void)metrics;
    // Only the scalable faces, each under its face name and character set.
    if ((type & TRUETYPE_FONTTYPE) == 0)
        return 1;
    auto* installed = reinterpret_cast<QoRDFView_SettingsDlgPage_Fonts::InstalledFonts*>(data);
    // EnumFontFamiliesExW passes its callback an ENUMLOGFONTEXW, which begins with the LOGFONTW,
    // so this cast reaches the script name.
    const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
    QoRDFView_SettingsDlgPage_Fonts::InstalledFont entry;
    entry.font = *font;
    entry.script = QoString(full->elfScript);
    (*installed)[QoString(FaceOf(*font).c_str())][font->lfCharSet] = entry;
    return 1;
}

// The installed faces, enumerated once for the run: the enumeration measures every face, which
// takes long enough to be felt each time a font page is shown.
const QoRDFView_SettingsDlgPage_Fonts::InstalledFonts& InstalledFontTable()
{
    // The static is filled on the first call and kept until the program ends, so fonts installed
    // later do not appear.
    static const QoRDFView_SettingsDlgPage_Fonts::InstalledFonts table = []
    {
        QoRDFView_SettingsDlgPage_Fonts::InstalledFonts fonts;
        LOGFONTW pattern{};
        pattern.lfCharSet = DEFAULT_CHARSET;
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        EnumFontFamiliesExW(screen.GetSafeHdc(), &pattern, &CollectFace, reinterpret_cast<LPARAM>(&fonts), 0);
        return fonts;
    }();
    return table;
}

const char16_t* const kSizes[] = {u"8",  u"9",  u"10", u"11", u"12", u"14", u"16", u"18",
                                  u"20", u"22", u"24", u"26", u"28", u"36", u"48", u"72"};
} // namespace

// --- line ---

QoRDFView_SettingsDlgPage_FontsLine::QoRDFView_SettingsDlgPage_FontsLine(const QoString& name,
                                                                         LOGFONTW* record,
                                                                         COLORREF* textColor,
                                                                         COLORREF* backColor)
    : name(name), record(record), textColor(textColor), backColor(backColor)
{
    MakeFont();
}

QoRDFView_SettingsDlgPage_FontsLine::~QoRDFView_SettingsDlgPage_FontsLine()
{
    font.DeleteObject();
}

// Must follow each change to the record, because the grid draws with this font object and not with
// the record. Colours need no such step, as the view reads them through the pointers.
void QoRDFView_SettingsDlgPage_FontsLine::MakeFont()
{
    // A CFont must hold no handle when CreateFontIndirect attaches a new one, so the old font goes
    // first.
    font.DeleteObject();
    if (record != nullptr)
        font.CreateFontIndirect(record);
}

// --- grid model and view ---

QoGridCellView* QoRDFView_SettingsDlgPage_FontsGridCell::GetCellView(QoGridCellPos cell)
{
    (void)cell;
    return &page->textView;
}

const char16_t* QoRDFView_SettingsDlgPage_FontsTextView::GetText(QoGridCellPos cell)
{
    if (cell.row < 0 || size_t(cell.row) >= page->lines.size())
        return u"";
    return page->lines[size_t(cell.row)]->name.c_str();
}

CFont* QoRDFView_SettingsDlgPage_FontsTextView::GetFont(QoGridCellPos cell)
{
    if (cell.row >= 0 && size_t(cell.row) < page->lines.size() &&
        page->lines[size_t(cell.row)]->font.m_hObject != nullptr)
        return &page->lines[size_t(cell.row)]->font;
    return QoGridTextView::GetFont(cell);
}

COLORREF QoRDFView_SettingsDlgPage_FontsTextView::GetTextColor(QoGridCellPos cell)
{
    if (cell.row >= 0 && size_t(cell.row) < page->lines.size())
        return *page->lines[size_t(cell.row)]->textColor;
    return QoGridTextView::GetTextColor(cell);
}

COLORREF QoRDFView_SettingsDlgPage_FontsTextView::GetTextBackColor(QoGridCellPos cell)
{
    return GetBackColor(cell);
}

COLORREF QoRDFView_SettingsDlgPage_FontsTextView::GetBackColor(QoGridCellPos cell)
{
    if (cell.row >= 0 && size_t(cell.row) < page->lines.size() &&
        page->lines[size_t(cell.row)]->backColor != nullptr)
        return *page->lines[size_t(cell.row)]->backColor;
    return 0xFFFFFF;
}

QoGridMargins QoRDFView_SettingsDlgPage_FontsTextView::GetMargins(QoGridCellPos cell)
{
    (void)cell;
    return QoGridMargins{3, 2, 3, 2};
}

// The single column fills the grid's client width less one pixel, but is at least 20 wide: a
// client width of 301 gives 300. Row heights come from the base view.
int QoRDFView_SettingsDlgPage_FontsTextView::GetSize(int index, bool vertical)
{
    if (!vertical)
    {
        CRect client;
        if (QoGrid* grid = GetGrid(); grid != nullptr && grid->GetSafeHwnd() != nullptr)
            grid->GetClientRect(&client);
        return std::max(20, client.Width() - 1);
    }
    return QoGridTextView::GetSize(index, vertical);
}

void QoRDFView_SettingsDlgPage_FontsTextView::DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect,
                                                             bool lines)
{
    // The fill covers the whole cell, so it has to come before the frame.
    dc->FillSolidRect(&rect, GetBackColor(cell));
    QoGrid* grid = GetGrid();
    if (grid != nullptr && grid->IsCurrentCell(cell))
    {
        // The current row: a one-pixel frame inset on the left, top and bottom.
        CRect frame(rect.left + 1, rect.top + 1, rect.right, rect.bottom - 1);
        CBrush brush(GetSysColor(COLOR_HIGHLIGHT));
        dc->FrameRect(&frame, &brush);
    }
    (void)lines;
}

// Keeps the controls in step with the grid. UpdateControls asks the grid for the current row
// itself; the cell is used here just to leave out positions without a row.
void QoRDFView_SettingsDlgPage_FontsTextView::OnCurrentChanged(QoGridCellPos cell, bool isCurrent)
{
    QoGridTextView::OnCurrentChanged(cell, isCurrent);
    if (isCurrent && cell.row >= 0)
        page->UpdateControls();
}

// --- base page ---

IMPLEMENT_DYNAMIC(QoRDFView_SettingsDlgPage_Fonts, QoRDFView_SettingsDlgPage)
BEGIN_MESSAGE_MAP(QoRDFView_SettingsDlgPage_Fonts, QoRDFView_SettingsDlgPage)
ON_CBN_SELCHANGE(15509, OnFaceChanged)
ON_CBN_EDITCHANGE(15511, OnSizeEdited)
ON_CBN_SELCHANGE(15511, OnSizeChosen)
ON_BN_CLICKED(15516, OnSameClicked)
ON_BN_CLICKED(15518, OnSameClicked)
ON_BN_CLICKED(kBold, ToggleBold)
ON_BN_CLICKED(kItalic, ToggleItalic)
ON_BN_CLICKED(kUnderline, ToggleUnderline)
ON_BN_CLICKED(kStrikeOut, ToggleStrikeOut)
ON_BN_CLICKED(kTextColor, ChooseTextColor)
ON_BN_CLICKED(kBackColor, ChooseBackColor)
END_MESSAGE_MAP()

QoRDFView_SettingsDlgPage_Fonts::QoRDFView_SettingsDlgPage_Fonts()
    : QoRDFView_SettingsDlgPage(15508), cellModel(this), textView(this)
{
    textView.Attach(&cellModel);
}

QoRDFView_SettingsDlgPage_Fonts::~QoRDFView_SettingsDlgPage_Fonts() = default;

// The line stores addresses inside the sheet's entry, not copies, so the entry must stay in place
// while the line exists. Without a background the pointer is null, which GetBackColor and
// ChooseBackColor check for.
void QoRDFView_SettingsDlgPage_Fonts::AddLine(const char16_t* name, int entry, bool withBackground)
{
    QoRDFViewFontSettings::Entry& e = sheet->fonts.GetEntry(entry);
    lines.push_back(std::make_unique<QoRDFView_SettingsDlgPage_FontsLine>(
        QoString(name), &e.font, &e.color, withBackground ? &e.backColor : nullptr));
}

// DDX_Check works on int variables, so the flags pass through locals and are written back when
// data flows from the controls to the page.
void QoRDFView_SettingsDlgPage_Fonts::DoDataExchange(CDataExchange* dx)
{
    int face = sameFace ? BST_CHECKED : BST_UNCHECKED;
    int size = sameSize ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(dx, 15516, face);
    DDX_Check(dx, 15518, size);
    if (dx->m_bSaveAndValidate)
    {
        sameFace = face == BST_CHECKED;
        sameSize = size == BST_CHECKED;
    }
}

BOOL QoRDFView_SettingsDlgPage_Fonts::OnInitDialog()
{
    QoRDFView_SettingsDlgPage::OnInitDialog();
    installed = InstalledFontTable();
    if (auto* faces = dynamic_cast<CComboBox*>(GetDlgItem(15509)))
        for (const auto& [face, charsets] : installed)
            faces->AddString(face.c_str());
    if (auto* sizes = dynamic_cast<CComboBox*>(GetDlgItem(15511)))
        for (const char16_t* size : kSizes)
            sizes->AddString(size);

    // The grid in the place holder's rectangle.
    if (CWnd* holder = GetDlgItem(15517))
    {
        // The rectangle is read before the holder is destroyed, and converted because
        // GetWindowRect reports screen coordinates while a child is placed in client coordinates.
        // Destroying the holder also frees id 15517 for the grid.
        CRect rect;
        holder->GetWindowRect(&rect);
        ScreenToClient(&rect);
        holder->DestroyWindow();
        grid.Create(this, rect, false, true, 15517, true);
        grid.SetCellProvider(&cellModel);
        grid.SetDoubleBuffer(true);
        grid.SetShowFocusRect(false);
    }
    // The style buttons in the place holder's stead, from its top-left corner: each of the size its
    // text asks of the toolkit (a push button at least a dialog line of 14 units high), left to
    // right with the dialog's spacing, a row ending where the place holder ends; the colour
    // buttons start a row of their own.
    if (CWnd* holder = GetDlgItem(15521))
    {
        CRect rect;
        holder->GetWindowRect(&rect);
        ScreenToClient(&rect);
        holder->DestroyWindow();
        // MapDialogRect scales by a quarter of the base width and an eighth of the base height.
        // With base units of 8 by 16 pixels, 4 by 14 becomes a gap of 8 and a push button height
        // of 28.
        CRect units(0, 0, 4, 14);
        MapDialogRect(&units);
        const int gap = std::max(1, int(units.right));
        const int pushHeight = units.bottom;
        int x = rect.left;
        int y = rect.top;
        int rowHeight = 0;
        bool toggles = true;
        for (UINT id : StyleButtons())
        {
            const char16_t* text = id == kBold        ? u"B"
                                   : id == kItalic    ? u"I"
                                   : id == kUnderline ? u"U"
                                   : id == kStrikeOut ? u"S"
                                   : id == kTextColor ? u"Text color..."
                                                      : u"Background...";
            const bool toggle = id == kBold || id == kItalic || id == kUnderline || id == kStrikeOut;
            auto button = std::make_unique<CButton>();
            // The button starts at one pixel because its best size can be asked once the native
            // control exists with its text. BS_CHECKBOX does not flip its own check mark, so the
            // toggle handlers call UpdateControls to show the new state.
            button->Create(text, (toggle ? BS_CHECKBOX : BS_PUSHBUTTON) | WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                           CRect(x, y, x + 1, y + 1), this, id);
            wxSize best(1, 1);
            if (wxWindow* native = button->QoGetNative())
                best = native->GetBestSize();
            const int width = best.x;
            const int height = toggle ? best.y : std::max(best.y, pushHeight);
            // The first button of a row does not wrap, so one wider than the place holder is still
            // placed without leaving an empty row above it. In a row from 0 to 200, a button of
            // width 60 at x = 150 would end at 210 and moves down.
            if (x != rect.left && (x + width > rect.right || toggle != toggles))
            {
                x = rect.left;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            toggles = toggle;
            button->MoveWindow(x, y, width, height);
            x += width + gap;
            rowHeight = std::max(rowHeight, height);
            styleButtons.push_back(std::move(button));
        }
    }
    grid.SetFixedCount(CSize(0, 0));
    grid.SetSize(CSize(1, int(lines.size())));
    grid.RecalcLayout(true);
    if (!lines.empty())
        grid.SelectOnly(QoGridCellPos{0, 0}, false);
    grid.Invalidate();
    UpdateControls();
    return TRUE;
}

// Before the grid window exists, row 0 counts as current. The result is -1 when no line matches,
// and callers must test for it before indexing lines.
int QoRDFView_SettingsDlgPage_Fonts::CurrentRow() const
{
    int row = grid.GetSafeHwnd() != nullptr ? grid.GetCurrentCell().row : 0;
    return row >= 0 && size_t(row) < lines.size() ? row : -1;
}

void QoRDFView_SettingsDlgPage_Fonts::SelectRow(int row)
{
    if (row < 0 || size_t(row) >= lines.size())
        return;
    grid.SelectOnly(QoGridCellPos{0, row}, true);
    UpdateControls();
}

void QoRDFView_SettingsDlgPage_Fonts::UpdateControls()
{
    int row = CurrentRow();
    if (row < 0)
        return;
    const LOGFONTW& font = *lines[size_t(row)]->record;
    std::u16string face = FaceOf(font);
    if (auto* faces = dynamic_cast<CComboBox*>(GetDlgItem(15509)))
    {
        int index = faces->FindStringExact(-1, face.c_str());
        std::u16string item;
        if (index != CB_ERR)
            faces->GetLBText(index, item);
        // FindStringExact ignores case; the face list's item must match exactly.
        faces->SetCurSel(index != CB_ERR && item == face ? index : CB_ERR);
        // Set after SetCurSel, which replaces the edit text and clears it for CB_ERR, so that a
        // face that is not installed still shows by name.
        faces->SetWindowText(face.c_str());
    }
    // Reverses the conversion in ChooseSizeText, ignoring the sign of lfHeight. A height of -13 at
    // 96 pixels per inch gives (936 + 48) / 96, which is 10 points.
    int points = MulDivRound(std::abs(font.lfHeight), 72, ScreenPixelsPerInch());
    QoString number;
    number.Format(u"%d", points);
    std::u16string size = number.c_str();
    if (auto* sizes = dynamic_cast<CComboBox*>(GetDlgItem(15511)))
    {
        sizes->SetCurSel(sizes->FindString(-1, size.c_str()));
        sizes->SetWindowText(size.c_str());
    }
    auto press = [this](UINT id, bool on)
    {
        if (auto* button = dynamic_cast<CButton*>(GetDlgItem(int(id))))
            button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    };
    // Bold means a weight of exactly 700, as in ToggleBold: a weight of 600 shows as not bold, and
    // the first click makes it 700.
    press(kBold, font.lfWeight == 700);
    press(kItalic, font.lfItalic != 0);
    press(kUnderline, font.lfUnderline != 0);
    press(kStrikeOut, font.lfStrikeOut != 0);
}

// A faceCheck that has been set replaces the glyph lookup. The question mark alone represents
// Latin coverage.
bool QoRDFView_SettingsDlgPage_Fonts::MeasureFace(const LOGFONTW& font)
{
    if (faceCheck)
        return faceCheck(font);
    return QoFaceHasCharacter(font.lfFaceName, U'?');
}

void QoRDFView_SettingsDlgPage_Fonts::ShowRefusal()
{
    const char16_t* text =
        u"We are sorry, but the font you have selected cannot be used, because it does not contain any "
        u"characters for the regular (Latin-1) character set.\nPlease choose a font that covers Latin text.";
    if (quiet)
        return;
    if (QoApplication* application = QoApplication::Instance())
        application->MessageBox(QoString(text), MB_OK, 0, nullptr);
    else
        MessageBoxW(GetSafeHwnd(), text, u"Ontoforge", MB_OK);
}

void QoRDFView_SettingsDlgPage_Fonts::ChooseFace(const QoString& face)
{
    int row = CurrentRow();
    auto found = installed.find(face);
    if (row < 0 || found == installed.end() || found->second.empty())
        return;
    // The inner map is ordered by character set number, so this is the record with the lowest one.
    // The face is tested before anything is written, so a refusal leaves the line's record
    // unchanged.
    const LOGFONTW& chosen = found->second.begin()->second.font;
    if (!MeasureFace(chosen))
    {
        ++refusals;
        if (auto* faces = dynamic_cast<CComboBox*>(GetDlgItem(15509)))
            faces->SetWindowText(face.c_str());
        ShowRefusal();
        return;
    }
    LOGFONTW& record = *lines[size_t(row)]->record;
    std::copy_n(chosen.lfFaceName, LF_FACESIZE, record.lfFaceName);
    record.lfFaceName[LF_FACESIZE - 1] = 0;
    record.lfOutPrecision = chosen.lfOutPrecision;
    record.lfClipPrecision = chosen.lfClipPrecision;
    record.lfPitchAndFamily = chosen.lfPitchAndFamily;
    // The line is not tied to the one character set whose record happened to come first in the
    // map.
    record.lfCharSet = DEFAULT_CHARSET;
    AfterChange();
}

// Runs on each edit of the size field, so unfinished text must have no effect: typing 12 passes
// through 1, which is below the lower limit of 2 and ignored, and then applies 12.
void QoRDFView_SettingsDlgPage_Fonts::ChooseSizeText(const QoString& text)
{
    int row = CurrentRow();
    if (row < 0)
        return;
    // Text that is no number reads as 0, which is out of range.
    int size = 0;
    for (char16_t c : text.View())
    {
        // Testing the value before it is multiplied keeps a long run of digits from overflowing:
        // reading stops at the next digit once 1000 is passed.
        if (c < u'0' || c > u'9' || size > 1000)
        {
            size = 0;
            break;
        }
        size = size * 10 + (c - u'0');
    }
    if (size < 2 || size > 72)
        return;
    // A negative lfHeight asks for character height instead of cell height. At 96 pixels per inch,
    // 12 points become -(12 * 96 / 72) = -16.
    lines[size_t(row)]->record->lfHeight = -MulDivRound(size, ScreenPixelsPerInch(), 72);
    AfterChange();
}

// The common last step after a change to the current line. Its font is remade here because
// Propagate skips the current row, and both must be done before the repaint.
void QoRDFView_SettingsDlgPage_Fonts::AfterChange()
{
    int row = CurrentRow();
    if (row >= 0)
        lines[size_t(row)]->MakeFont();
    Propagate();
    RepaintAll();
}

// Copies face and size, independently of each other, from the current row to the others. Weight,
// italic, underline, strike-out and colours stay with their line. A receiving line needs its font
// remade, or the grid would go on drawing the old one.
void QoRDFView_SettingsDlgPage_Fonts::Propagate()
{
    int row = CurrentRow();
    if (row < 0 || (!sameFace && !sameSize))
        return;
    const LOGFONTW& from = *lines[size_t(row)]->record;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (int(i) == row)
            continue;
        LOGFONTW& to = *lines[i]->record;
        if (sameFace)
        {
            std::copy_n(from.lfFaceName, LF_FACESIZE, to.lfFaceName);
            to.lfCharSet = from.lfCharSet;
            to.lfOutPrecision = from.lfOutPrecision;
            to.lfClipPrecision = from.lfClipPrecision;
            to.lfPitchAndFamily = from.lfPitchAndFamily;
        }
        if (sameSize)
            to.lfHeight = from.lfHeight;
        lines[i]->MakeFont();
    }
}

void QoRDFView_SettingsDlgPage_Fonts::RepaintAll()
{
    if (grid.GetSafeHwnd() != nullptr)
    {
        grid.RecalcLayout(false);
        grid.Invalidate();
    }
    Invalidate();
}

void QoRDFView_SettingsDlgPage_Fonts::ToggleBold()
{
    int row = CurrentRow();
    if (row < 0)
        return;
    LOGFONTW& record = *lines[size_t(row)]->record;
    record.lfWeight = record.lfWeight == 700 ? 400 : 700;
    AfterChange();
    UpdateControls();
}

void QoRDFView_SettingsDlgPage_Fonts::ToggleItalic()
{
    int row = CurrentRow();
    if (row < 0)
        return;
    // Any nonzero value counts as on and becomes 0, and 0 becomes 1. Underline and strike-out
    // follow the same rule.
    lines[size_t(row)]->record->lfItalic = lines[size_t(row)]->record->lfItalic ? 0 : 1;
    AfterChange();
    UpdateControls();
}

void QoRDFView_SettingsDlgPage_Fonts::ToggleUnderline()
{
    int row = CurrentRow();
    if (row < 0)
        return;
    lines[size_t(row)]->record->lfUnderline = lines[size_t(row)]->record->lfUnderline ? 0 : 1;
    AfterChange();
    UpdateControls();
}

void QoRDFView_SettingsDlgPage_Fonts::ToggleStrikeOut()
{
    int row = CurrentRow();
    if (row < 0)
        return;
    lines[size_t(row)]->record->lfStrikeOut = lines[size_t(row)]->record->lfStrikeOut ? 0 : 1;
    AfterChange();
    UpdateControls();
}

void QoRDFView_SettingsDlgPage_Fonts::ChooseTextColor()
{
    int row = CurrentRow();
    if (row < 0)
        return;
    CColorDialog dialog(*lines[size_t(row)]->textColor, CC_FULLOPEN | CC_RGBINIT, this);
    if (dialog.DoModal() != IDOK)
        return;
    *lines[size_t(row)]->textColor = dialog.GetColor();
    AfterChange();
}

void QoRDFView_SettingsDlgPage_Fonts::ChooseBackColor()
{
    int row = CurrentRow();
    if (row < 0 || lines[size_t(row)]->backColor == nullptr)
        return;
    CColorDialog dialog(*lines[size_t(row)]->backColor, CC_FULLOPEN | CC_RGBINIT, this);
    if (dialog.DoModal() != IDOK)
        return;
    *lines[size_t(row)]->backColor = dialog.GetColor();
    AfterChange();
}

// UpdateData comes first because it moves the state of the boxes into sameFace and sameSize, which
// Propagate reads. Ticking a box applies the current row's face or size to the others at once;
// clearing it brings no earlier values back.
void QoRDFView_SettingsDlgPage_Fonts::SameForAllClicked()
{
    UpdateData(TRUE);
    Propagate();
    RepaintAll();
}

void QoRDFView_SettingsDlgPage_Fonts::OnSameClicked()
{
    SameForAllClicked();
}

void QoRDFView_SettingsDlgPage_Fonts::OnFaceChanged()
{
    auto* faces = dynamic_cast<CComboBox*>(GetDlgItem(15509));
    int index = faces != nullptr ? faces->GetCurSel() : CB_ERR;
    if (index == CB_ERR)
        return;
    // While a combo box reports a new selection, its edit text can still be the previous one, so
    // the name is read from the list by index.
    std::u16string face;
    faces->GetLBText(index, face);
    ChooseFace(QoString(face.c_str()));
}

void QoRDFView_SettingsDlgPage_Fonts::OnFaceKillFocus()
{
    auto* faces = dynamic_cast<CComboBox*>(GetDlgItem(15509));
    if (faces == nullptr)
        return;
    std::u16string text = faces->QoGetWindowText();
    if (!text.empty() && faces->FindString(-1, text.c_str()) != CB_ERR)
        OnFaceChanged();
}

void QoRDFView_SettingsDlgPage_Fonts::OnSizeEdited()
{
    if (CWnd* sizes = GetDlgItem(15511))
        ChooseSizeText(QoString(sizes->QoGetWindowText().c_str()));
}

void QoRDFView_SettingsDlgPage_Fonts::OnSizeChosen()
{
    auto* sizes = dynamic_cast<CComboBox*>(GetDlgItem(15511));
    int index = sizes != nullptr ? sizes->GetCurSel() : CB_ERR;
    if (index == CB_ERR)
        return;
    std::u16string text;
    sizes->GetLBText(index, text);
    sizes->SetWindowText(text.c_str());
    ChooseSizeText(QoString(text.c_str()));
}

// --- the two pages ---

IMPLEMENT_DYNCREATE(QoRDFView_SettingsDlgPage_SchemaFonts, QoRDFView_SettingsDlgPage_Fonts)

QoRDFView_SettingsDlgPage_SchemaFonts::QoRDFView_SettingsDlgPage_SchemaFonts()
{
    m_psp.pszTitle = u"RDF/OWL View Fonts";
    m_psp.dwFlags |= PSP_USETITLE;
}

// A name's position in the array is also its entry index in the sheet's settings, so the order
// must match entries 0 to 7. Entry 8 belongs to the text page.
void QoRDFView_SettingsDlgPage_SchemaFonts::AddLines()
{
    static const char16_t* const names[] = {u"Name",         u"Restriction",     u"Container",
                                            u"Cardinality",  u"Subline - Label", u"Subline - Value",
                                            u"Language Tag", u"Comment"};
    for (int entry = 0; entry < 8; ++entry)
        AddLine(names[entry], entry, true);
}

// AddLines passes the backgrounds on, so the grid shows them, but this page has no button to
// change them.
std::vector<UINT> QoRDFView_SettingsDlgPage_SchemaFonts::StyleButtons() const
{
    return {kBold, kItalic, kUnderline, kStrikeOut, kTextColor};
}

BOOL QoRDFView_SettingsDlgPage_SchemaFonts::OnInitDialog()
{
    lines.clear();
    AddLines();
    // Compares the lines with the first one: heights of -13, -13 and -16 give false. An empty list
    // gives true without reaching front().
    auto same = [this](auto get)
    {
        return std::all_of(lines.begin(), lines.end(),
                           [&](const auto& line)
                           { return get(*line->record) == get(*lines.front()->record); });
    };
    sameFace = same([](const LOGFONTW& f) { return FaceOf(f); });
    sameSize = same([](const LOGFONTW& f) { return f.lfHeight; });
    return QoRDFView_SettingsDlgPage_Fonts::OnInitDialog();
}

void QoRDFView_SettingsDlgPage_SchemaFonts::UpdateControls()
{
    QoRDFView_SettingsDlgPage_Fonts::UpdateControls();
    if (CWnd* color = GetDlgItem(int(kTextColor)))
        color->EnableWindow(TRUE);
}

IMPLEMENT_DYNCREATE(QoRDFView_SettingsTextFonts, QoRDFView_SettingsDlgPage_Fonts)

QoRDFView_SettingsTextFonts::QoRDFView_SettingsTextFonts()
{
    m_psp.pszTitle = u"Text  View Fonts";
    m_psp.dwFlags |= PSP_USETITLE;
}

void QoRDFView_SettingsTextFonts::AddLines()
{
    AddLine(u"Text", 8, true);
}

std::vector<UINT> QoRDFView_SettingsTextFonts::StyleButtons() const
{
    return {kBold, kItalic, kUnderline, kTextColor, kBackColor};
}

// With a single line there is no other row to copy to, so both boxes are shown ticked and then
// disabled. The line must exist before the base call, which sizes the grid from it.
BOOL QoRDFView_SettingsTextFonts::OnInitDialog()
{
    lines.clear();
    AddLines();
    sameFace = true;
    sameSize = true;
    QoRDFView_SettingsDlgPage_Fonts::OnInitDialog();
    for (int id : {15516, 15518})
        if (CWnd* box = GetDlgItem(id))
            box->EnableWindow(FALSE);
    return TRUE;
}
