/*
 * Shows a tree of message lines in a list below a bar of command buttons, with stepping,
 * filtering, copying and searching. The output window owns the lines; the list window names each
 * item by its line's address, and the item view reads cells from the line's parts. Buttons, menus
 * and most shortcut keys end in ExecuteCommand, clicks in a link activation. After a change to the
 * lines Rebuild has to run, since it sets the parent pointers, drops the selection and asks for a
 * new layout. Filter levels must be added before Create, and the list window is made when first
 * needed.
 */
#include "app/shell/QoAppOutput.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "Libs/qocore/QoUTF8.h"
#include "gui/controls/QoButtonCaptionBar.h"
#include "gui/controls/QoGuiDrawing.h"
#include "gui/reldisp/QoRelDispElementIcon.h"
#include "gui/reldisp/QoRelDisp_FindDlg.h"
#include "platform/mfc/ContextMenus.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/Icons.h"
#include "platform/mfc/Menu.h"
#include "platform/shell/Hyperlinks.h"
#include "resources/resource.h"

namespace
{
constexpr UINT kCaptionBarId = 65535;
// Private commands of the deferred layout.
constexpr UINT kLayoutDeferId = 18180;
// OnCommand tests these two ids before all others, so no button or menu command of this window may
// use them.
constexpr UINT kLayoutRunId = 18181;
constexpr UINT kContextMenuMessage = 0x007B; // WM_CONTEXTMENU
constexpr UINT kKeyF3 = VK_F1 + 2;
constexpr UINT kKeyF4 = VK_F1 + 3;

// The drawing size of an icon, for the line model's icon parts.
bool MeasureOutputIcon(HICON icon, int& width, int& height)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return false;
    BITMAP bitmap{};
    // An icon without a colour bitmap is measured by its mask.
    HBITMAP measured = info.hbmColor != nullptr ? info.hbmColor : info.hbmMask;
    const bool ok = measured != nullptr && GetObjectW(measured, sizeof bitmap, &bitmap) != 0;
    // GetIconInfo makes new bitmaps for the caller, so both are deleted on success and on failure
    // alike. The measured sizes were copied into the structure before.
    if (info.hbmColor != nullptr)
        DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr)
        DeleteObject(info.hbmMask);
    if (!ok)
        return false;
    width = bitmap.bmWidth;
    height = bitmap.bmHeight;
    return true;
}

// An icon of a picture and its mask (black where the picture shows, white where it does not).
HICON MakeMaskedIcon(const wxImage& image, const wxImage& mask)
{
    auto* colour = new HBITMAP__;
    colour->bitmap = wxBitmap(image, 24);
    auto* monochrome = new HBITMAP__;
    monochrome->bitmap = wxBitmap(mask, 24);
    // Marks the bitmap as the one-bit mask that goes into the ICONINFO below.
    monochrome->bitsPerPixel = 1;
    ICONINFO info{TRUE, 0, 0, monochrome, colour};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies the bitmaps, so the two made here are still ours to delete.
    DeleteObject(colour);
    DeleteObject(monochrome);
    return icon;
}

// A 16 x 16 icon of the theme's picture: opaque pixels in the mask are black, the others white.
HICON MakeOutputIconOnce(const wxArtID& art)
{
    // A theme without the picture gives a blank one.
    const wxBitmap picture = wxArtProvider::GetBitmap(art, wxART_MENU, wxSize(16, 16));
    wxImage image = picture.IsOk() ? picture.ConvertToImage() : wxImage();
    if (!image.IsOk())
        image = wxImage(16, 16, true);
    if (image.GetWidth() != 16 || image.GetHeight() != 16)
        image.Rescale(16, 16);
    wxImage mask(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // A pixel is either shown or not: alpha 128 and above counts as opaque, 127 and below
            // as transparent.
            const bool opaque = !image.HasAlpha() || image.GetAlpha(x, y) >= 128;
            const unsigned char m = opaque ? 0 : 255;
            mask.SetRGB(x, y, m, m, m);
            // An icon's colour bits are combined with the background by XOR where the mask is
            // white. Only black leaves the background unchanged there.
            if (!opaque)
                image.SetRGB(x, y, 0, 0, 0);
        }
    // A picture without transparency (a theme's opaque one, or the blank one) has no alpha to take
    // away.
    if (image.HasAlpha())
        image.ClearAlpha();
    return MakeMaskedIcon(image, mask);
}

// Icons live as long as the process: each picture is made once.
HICON MakeOutputIcon(const wxArtID& art)
{
    // The map is made with new and not destroyed, so the icons stay usable while other static
    // objects are torn down at exit. The picture's art id is the key, and later requests get the
    // same handle.
    static auto& made = *new std::map<wxString, HICON>;
    auto found = made.find(art);
    if (found == made.end())
        found = made.emplace(art, MakeOutputIconOnce(art)).first;
    return found->second;
}

// The mask is white all over and the picture black, so drawing this icon leaves the background as
// it is while it still takes up 16 x 16 pixels.
HICON MakeEmptyIconOnce()
{
    wxImage white(16, 16);
    white.SetRGB(wxRect(0, 0, 16, 16), 255, 255, 255);
    return MakeMaskedIcon(wxImage(16, 16, true), white);
}

QoString AppOutputText(UINT id)
{
    QoString text;
    text.LoadString(id);
    return text;
}

// An item is the address of its line. The root item is the address of the line list instead and
// must not come here; LineOf sorts it out.
QoAppOutputCore_Line* AsLine(QoRelDispItem item)
{
    return reinterpret_cast<QoAppOutputCore_Line*>(uintptr_t(item));
}

// The link of a cell: the part's own or shared symbol, else the line's.
QoAppOutputCore_SymbolBase* CellLink(QoAppOutputCore_Line* line, QoAppOutputCore_LinePart* part)
{
    // The first symbol found wins, whether or not its link is live. The line must not be null, as
    // the last step reads it without a check.
    if (part != nullptr && part->GetSymbol() != nullptr)
        return part->GetSymbol();
    if (part != nullptr && part->GetSharedSymbol() != nullptr)
        return part->GetSharedSymbol().get();
    return line->GetSymbol() != nullptr ? line->GetSymbol() : line->GetSharedSymbol().get();
}

// The parts follow each other without a separator, and icons add nothing.
QoString RowText(const QoAppOutputCore_LinePart::ptrVector& row)
{
    QoString text;
    for (const QoAppOutputCore_LinePart* part : row)
        if (!part->IsIcon())
            text.Append(static_cast<const QoAppOutputCore_LinePart_Text*>(part)->GetText());
    return text;
}

// UTF-8 bytes in pieces of moderate size. The text of a large page is megabytes long: in one block
// it would lie in memory fresh to the process, whose every page costs a fault when first written,
// while pieces of this size mostly reuse memory the process already has.
class AppOutputUTF8Pieces
{
public:
    // Appends the text's UTF-8 as QoUTF8 encodes a whole text: a surrogate pair split between two
    // appends is one character, a lone surrogate becomes U+FFFD.
    void append(std::u16string_view text)
    {
        // Counted before any surrogate is held back, so text that consists of a waiting surrogate
        // does not look empty to the caller.
        units += text.size();
        if (text.empty())
            return;
        // Declared outside the block because the view points into it until Write has returned.
        std::u16string joined;
        if (held != 0)
        {
            joined.reserve(text.size() + 1);
            joined.push_back(held);
            joined.append(text);
            text = joined;
            held = 0;
        }
        // A high surrogate at the end waits for what follows it.
        if (text.back() >= 0xD800 && text.back() <= 0xDBFF)
        {
            // For example, "a" with the first half of a pair writes only "a". The next append puts
            // the held half before its own text, and the pair is encoded as one character of four
            // bytes.
            held = text.back();
            text.remove_suffix(1);
        }
        Write(text);
    }
    // Ends the text: a high surrogate still waiting stands alone.
    void Finish()
    {
        if (held == 0)
            return;
        // Write encodes the lone unit as U+FFFD. Clearing the held unit first makes a second call
        // of Finish harmless.
        const char16_t lone = held;
        held = 0;
        Write(std::u16string_view(&lone, 1));
    }
    // How many UTF-16 units were appended.
    size_t Units() const { return units; }
    // Moves the bytes out, so it is meant to be called once, after Finish.
    std::vector<std::string> TakePieces() { return std::move(pieces); }

private:
    void Write(std::u16string_view text)
    {
        const size_t bytes = QoUTF8::EncodedLength(text.data(), text.size());
        if (bytes == 0)
            return;
        // A piece is filled only up to the capacity it already has, so its bytes are not moved by
        // a later append. With 536 bytes free, a text of 1,000 bytes starts a new piece; a text
        // longer than kPieceSize gets a piece of its own length.
        if (pieces.empty() || pieces.back().capacity() - pieces.back().size() < bytes)
        {
            pieces.emplace_back();
            pieces.back().reserve(std::max(kPieceSize, bytes));
        }
        std::string& piece = pieces.back();
        const size_t at = piece.size();
        // The encoder writes straight into the piece, so the length worked out above has to be
        // exactly what Encode produces.
        piece.resize(at + bytes);
        QoUTF8::Encode(text.data(), text.size(), piece.data() + at);
    }

    static constexpr size_t kPieceSize = 64 * 1024;
    std::vector<std::string> pieces;
    size_t units = 0;
    char16_t held = 0;
};

// Clipboard text kept as the UTF-8 bytes it is pasted as. The toolkit's own text object holds a wide
// copy and converts it back on every request: for the text of a large page that is most of the
// copy's time. Other formats and readers of the text get it as the toolkit's object would give it.
class AppOutputClipboardText : public wxTextDataObject
{
public:
    // The toolkit's base object is left without text of its own; whatever asks for the text has to
    // go through the overrides below.
    explicit AppOutputClipboardText(std::vector<std::string> pieces) : pieces(std::move(pieces)) {}
    // The calls without a format stay the toolkit's: they ask for the preferred one below.
    using wxTextDataObject::GetDataHere;
    using wxTextDataObject::GetDataSize;

    // The one added stands for the terminating character, which the toolkit's object counts too.
    size_t GetTextLength() const override { return GetText().length() + 1; }
    wxString GetText() const override
    {
        std::string all;
        for (const std::string& piece : pieces)
            all += piece;
        return wxString::FromUTF8(all.data(), all.size());
    }
    // Replaces all pieces by one, so text set later does not mix with the old.
    void SetText(const wxString& text) override { pieces.assign(1, text.utf8_string()); }

    size_t GetDataSize(const wxDataFormat& format) const override
    {
        // Only this format is served from the stored bytes; the others take the base class's way
        // through GetText.
        if (format != wxDF_UNICODETEXT)
            return wxTextDataObject::GetDataSize(format);
        // As the toolkit's object: the bytes up to the first NUL character.
        size_t size = 0;
        for (const std::string& piece : pieces)
        {
            // A piece shorter by this count holds a NUL, and nothing after it counts. The pieces
            // "abc" and "d", NUL, "e" give 3 + 1 = 4 bytes.
            const size_t n = strnlen(piece.data(), piece.size());
            size += n;
            if (n < piece.size())
                break;
        }
        return size;
    }
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override
    {
        if (format != wxDF_UNICODETEXT)
            return wxTextDataObject::GetDataHere(format, buffer);
        if (buffer == nullptr)
            return false;
        // The buffer must have room for GetDataSize bytes, and no terminator is added. Once
        // nothing is left, the remaining pieces copy zero bytes.
        size_t left = GetDataSize(format);
        auto* out = static_cast<char*>(buffer);
        for (const std::string& piece : pieces)
        {
            const size_t n = std::min(left, piece.size());
            std::memcpy(out, piece.data(), n);
            out += n;
            left -= n;
        }
        return true;
    }

private:
    std::vector<std::string> pieces;
};

// Puts the text on the clipboard as Unicode text.
void CopyTextToClipboard(AppOutputUTF8Pieces& text)
{
    // Has to come before TakePieces, or a high surrogate still held back would be missing from the
    // end.
    text.Finish();
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes over the data object, so it must not be deleted here. If the clipboard
    // could not be opened, no object is made and the old contents stay.
    wxTheClipboard->SetData(new AppOutputClipboardText(text.TakePieces()));
    wxTheClipboard->Close();
}

// An icon cell drawn over its cell's colour off screen first: drawn straight onto the list it would
// mix its mask into the whole surface.
class AppOutputIconElement : public QoRelDispBasisGuiElement_Icon
{
public:
    void Draw(RECT& rect, CDC* dc, bool paint) override
    {
        QoRelDispItemViewBase* view = GetItemView();
        if (!paint || view == nullptr || dc == nullptr)
            return;
        // The cell's value is the handle that the item view returned from the part's content;
        // GetCellKind makes sure that text cells do not come here as icons.
        const auto icon = reinterpret_cast<HICON>(view->GetCellValue(GetItem(), GetCell()));
        if (icon == nullptr)
            return;
        const RECT area = ImageArea(rect);
        const SIZE size = Measure(dc);
        // The view gives the centre of the picture, while drawing starts at its corner: a 16 pixel
        // icon centred at 20 starts at 12.
        const POINT centre = view->GetImageCenter(GetItem(), GetCell(), area, size);
        CBrush brush;
        brush.CreateSolidBrush(view->GetCellBackColor(GetItem(), GetCell()));
        ::DrawIconEx(dc->GetSafeHdc(), centre.x - size.cx / 2, centre.y - size.cy / 2, icon, size.cx, size.cy,
                     0, static_cast<HBRUSH>(brush.GetSafeHandle()), DI_NORMAL);
    }
};

// One button to be made. The tip is 0 for next and previous, whose tips are put together from the
// level's name.
struct ButtonLook
{
    int type;
    UINT tip;
};
} // namespace

// --- item view ---

QoAppOutput_VB::QoAppOutput_VB(QoRelDispItemDataSource* source, QoAppOutput* owner)
    : QoRelDispItemViewBase_GridItem(source), owner(owner)
{
    SetFonts(GetDefaultGuiFont());
}

void QoAppOutput_VB::SetFonts(CFont* baseFont)
{
    LOGFONTW log{};
    if (baseFont == nullptr || baseFont->GetSafeHandle() == nullptr || baseFont->GetLogFont(&log) == 0)
        return;
    // A font object has to be empty before a new font is created in it. If the base font cannot be
    // read, the method has returned above and the old fonts stay in use.
    normalFont.DeleteObject();
    underlinedFont.DeleteObject();
    boldFont.DeleteObject();
    boldUnderlinedFont.DeleteObject();
    normalFont.CreateFontIndirect(&log);
    // One description is changed step by step: underlined, then bold as well, then bold without
    // the underline. Reordering these lines would give the wrong fonts.
    log.lfUnderline = TRUE;
    underlinedFont.CreateFontIndirect(&log);
    log.lfWeight = FW_BOLD;
    boldUnderlinedFont.CreateFontIndirect(&log);
    log.lfUnderline = FALSE;
    boldFont.CreateFontIndirect(&log);
}

// A cell's x is its column and y its row, while GetPartAt takes the row first. Negative
// coordinates mean that no cell was hit. The item has to be a line, not the root.
QoAppOutputCore_LinePart* QoAppOutput_VB::PartOf(QoRelDispItem item, const QoRelDispCell& cell)
{
    QoAppOutputCore_Line* line = AsLine(item);
    if (line == nullptr || cell.x < 0 || cell.y < 0)
        return nullptr;
    return line->GetPartAt(cell.y, cell.x);
}

// The width is the number of columns and the height the number of rows. The root item has no line
// and so has no cells.
SIZE QoAppOutput_VB::GetGridSize(QoRelDispItem item)
{
    auto* window = static_cast<QoAppOutput_RelDisp*>(GetDataSource());
    QoAppOutputCore_Line* line = window->LineOf(item);
    if (line == nullptr)
        return SIZE{0, 0};
    return SIZE{line->GetColumnCount(), line->GetRowCount()};
}

// Text cells are kind 1. Icons are kind 4, and so is a place in the grid where a row has no part.
int QoAppOutput_VB::GetCellKind(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    return part != nullptr && !part->IsIcon() ? 1 : 4;
}

QoRelDispCellValue QoAppOutput_VB::GetCellValue(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    // A pointer passed as a number: the icon element turns it back into an icon handle.
    return part != nullptr ? QoRelDispCellValue(part->GetContent()) : 0;
}

RECT QoAppOutput_VB::GetCellMargins(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    // Margins set on the part go before the defaults, even if they are all zero. Without them an
    // icon keeps 2 pixels free on its left and right, and text none.
    if (part != nullptr && part->GetMargins() != nullptr)
    {
        const QoAppOutputCore_Margins& m = *part->GetMargins();
        return RECT{m.left, m.top, m.right, m.bottom};
    }
    if (part != nullptr && part->IsIcon())
        return RECT{2, 0, 2, 0};
    return RECT{0, 0, 0, 0};
}

// Style 1 makes a text bold and a live link underlines it. The two are independent, which is why
// four fonts are kept.
CFont* QoAppOutput_VB::GetCellFont(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    const bool bold = part != nullptr && !part->IsIcon() &&
                      static_cast<const QoAppOutputCore_LinePart_Text*>(part)->GetStyle() == 1;
    const bool link = IsLinkCell(item, cell);
    if (bold)
        return link ? &boldUnderlinedFont : &boldFont;
    return link ? &underlinedFont : &normalFont;
}

SIZE QoAppOutput_VB::GetImageSize(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    if (part == nullptr || !part->IsIcon())
        return SIZE{16, 16};
    const auto size = static_cast<const QoAppOutputCore_LinePart_Icon*>(part)->GetSize();
    return SIZE{size.width, size.height};
}

POINT QoAppOutput_VB::GetImageCenter(QoRelDispItem item, const QoRelDispCell& cell, const RECT& rect,
                                     SIZE size)
{
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    if (part == nullptr || !part->IsIcon())
        return centre;
    // The value counts through a grid of three by three places, row by row. 5 gives column 2 and
    // row 1: at the right edge, halfway down. 4 is the middle.
    const int alignment = static_cast<const QoAppOutputCore_LinePart_Icon*>(part)->GetAlignment();
    const int column = alignment % 3;
    const int row = alignment / 3;
    // A value outside the grid leaves the picture in the middle of the cell.
    if (alignment < 0 || alignment > 8)
        return centre;
    if (column == 0)
        centre.x = rect.left + size.cx / 2;
    else if (column == 2)
        centre.x = rect.right - size.cx / 2;
    if (row == 0)
        centre.y = rect.top + size.cy / 2;
    else if (row == 2)
        centre.y = rect.bottom - size.cy / 2;
    return centre;
}

CPen* QoAppOutput_VB::GetCellLinePen(QoRelDispItem item, const QoRelDispCell& cell, bool vertical)
{
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    if (part == nullptr)
        return nullptr;
    // Bit 0 draws the line on the right, bit 1 the one below.
    const uint8_t bit = vertical ? 1 : 2;
    // The pen belongs to the output window, so the caller must not delete it; null means no line.
    return (part->GetFlags() & bit) != 0 ? &owner->GetSeparatorPen() : nullptr;
}

COLORREF QoAppOutput_VB::GetCellTextColor(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    if (part == nullptr || part->IsIcon())
        return RGB(0, 0, 0);
    switch (static_cast<const QoAppOutputCore_LinePart_Text*>(part)->GetStyle())
    {
    case 2:
        return RGB(52, 98, 108);
    case 3:
    case 6:
        return RGB(0, 0, 128);
    case 4:
    case 5:
        return RGB(0, 0, 204);
    case 7:
        return RGB(20, 160, 20);
    case 8:
        return RGB(0, 7, 128);
    case 9:
        return RGB(255, 0, 0);
    case 10:
        return RGB(255, 40, 0);
    // Style 1 ends here as well: it differs by its bold font, not by its colour.
    default:
        return RGB(0, 0, 0);
    }
}

int QoAppOutput_VB::GetCellMinWidth(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    // A negative start means that no smallest width was set.
    return part != nullptr && part->GetRangeStart() >= 0 ? part->GetRangeStart() : 0;
}

int QoAppOutput_VB::GetCellMaxWidth(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoAppOutputCore_LinePart* part = PartOf(item, cell);
    // A negative end means that no largest width was set, and 65535 then stands in as the limit.
    return part != nullptr && part->GetRangeEnd() >= 0 ? part->GetRangeEnd() : 65535;
}

// Gives an item's text together with the offset at which each text cell starts, so that a place in
// the text can be traced to its cell. A row with "ab" and "cd" above a row with "ef" gives "abcd",
// a line feed and "ef", with starts at 0, 2 and 5. Icon cells get no entry.
void QoAppOutput_VB::GetItemText(QoRelDispItem item, QoString& text,
                                 std::vector<std::pair<long long, QoRelDispCell>>& cellStarts)
{
    text.Clear();
    cellStarts.clear();
    QoAppOutputCore_Line* line = static_cast<QoAppOutput_RelDisp*>(GetDataSource())->LineOf(item);
    if (line == nullptr)
        return;
    for (int row = 0; row < line->GetRowCount(); ++row)
    {
        if (row > 0)
            text.Append(u"\n");
        const auto& parts = line->GetRow(row);
        for (size_t column = 0; column < parts.size(); ++column)
        {
            if (parts[column]->IsIcon())
                continue;
            cellStarts.emplace_back(text.GetLength(), QoRelDispCell{LONG(column), LONG(row)});
            text.Append(static_cast<const QoAppOutputCore_LinePart_Text*>(parts[column])->GetText());
        }
    }
}

QoRelDispBasisGuiElement* QoAppOutput_VB::CreateIcon()
{
    return new AppOutputIconElement;
}

// Only the part's own and shared symbols count here. A link that belongs to the whole line can
// still be followed by a click, but it neither underlines the cell nor changes the cursor.
bool QoAppOutput_VB::IsLinkCell(QoRelDispItem item, const QoRelDispCell& cell)
{
    QoAppOutputCore_LinePart* part = PartOf(item, cell);
    if (part == nullptr)
        return false;
    QoAppOutputCore_SymbolBase* shared = part->GetSharedSymbol().get();
    QoAppOutputCore_SymbolBase* own = part->GetSymbol();
    const bool live = (own != nullptr && owner->GetLinkState(own) == 0) ||
                      (shared != nullptr && owner->GetLinkState(shared) == 0);
    if (!live)
        return false;
    // The owner has the last word. It is given the shared symbol if the part has one, even when
    // the own symbol is the live one.
    return owner->IsLinkShown(AsLine(item), cell, shared != nullptr ? shared : own);
}

QoRelDispCell QoAppOutput_VB::CellAtContentPoint(QoRelDispItem item, POINT point)
{
    // An item without render data has no cell positions, so no cell can be found for the point.
    QoRelDispRenderItemDataBase* data = GetDataSource()->FindRenderData(item, false, false, false);
    if (data == nullptr)
        return kQoRelDispNoCell;
    return GetCellAt(item, data, point);
}

bool QoAppOutput_VB::Click(QoRelDispItem item, POINT point, bool doubleClick)
{
    auto* window = static_cast<QoAppOutput_RelDisp*>(GetDataSource());
    QoAppOutputCore_Line* line = window->LineOf(item);
    if (line == nullptr)
        return false;
    const QoRelDispCell cell = CellAtContentPoint(item, point);
    if (cell == kQoRelDispNoCell)
        return false;
    QoAppOutputCore_LinePart* part = PartOf(item, cell);
    // In order of precedence: the part's links before the line's, and in each case the own symbol
    // before the shared one.
    QoAppOutputCore_SymbolBase* candidates[] = {
        part != nullptr ? part->GetSymbol() : nullptr,
        part != nullptr ? part->GetSharedSymbol().get() : nullptr,
        line->GetSymbol(),
        line->GetSharedSymbol().get(),
    };
    for (QoAppOutputCore_SymbolBase* link : candidates)
        if (link != nullptr && owner->GetLinkState(link) == 0)
        {
            // Only the first live link is followed. That can rebuild or empty the page, so the
            // line and its parts must not be used after this call.
            owner->ActivateLineLink(line, link, doubleClick);
            break;
        }
    owner->UpdateButtons();
    return true;
}

bool QoAppOutput_VB::OnLButtonDown(QoRelDispItem item, UINT flags, POINT point)
{
    // The base class handles the press first, so selection and focus are settled before a link is
    // followed. What it returns is not used.
    QoRelDispItemViewBase_GridItem::OnLButtonDown(item, flags, point);
    return Click(item, point, false);
}

bool QoAppOutput_VB::OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point)
{
    QoRelDispItemViewBase_GridItem::OnLButtonDblClk(item, flags, point);
    return Click(item, point, true);
}

// The first rule that fits decides: the hint for a collapsed target, the part's own tooltip, the
// part's text if the owner wants that, the text of the cell's row, and the text of the whole line
// where no part was hit.
QoString QoAppOutput_VB::GetTipText(QoAppOutputCore_Line* line, const QoRelDispCell& cell)
{
    const QoRelDispItem item = QoRelDispItem(uintptr_t(line));
    QoAppOutputCore_LinePart* part = PartOf(item, cell);
    QoAppOutputCore_SymbolBase* link = CellLink(line, part);
    QoString text;
    if (link != nullptr && owner->IsExpandPlaceholder(line, link, cell))
    {
        owner->GetExpandPlaceholderTip(line, link, cell, text);
        return text;
    }
    if (part != nullptr && !part->GetTooltip().IsEmpty())
        return part->GetTooltip();
    if (part != nullptr && owner->ShowPartTextAsTip(line, cell))
        return part->IsIcon() ? QoString() : static_cast<QoAppOutputCore_LinePart_Text*>(part)->GetText();
    if (part != nullptr)
        return RowText(line->GetRow(cell.y));
    return owner->GetLineText(*line);
}

bool QoAppOutput_VB::HasDataTip(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point)
{
    QoAppOutputCore_Line* line = static_cast<QoAppOutput_RelDisp*>(GetDataSource())->LineOf(item);
    if (line == nullptr || data == nullptr)
        return false;
    const QoRelDispCell cell = GetCellAt(item, data, point);
    QoAppOutputCore_LinePart* part = PartOf(item, cell);
    QoAppOutputCore_SymbolBase* link = CellLink(line, part);
    if (link != nullptr && owner->IsExpandPlaceholder(line, link, cell))
        return true;
    if (part != nullptr && !part->GetTooltip().IsEmpty())
        return true;
    // Otherwise only a line that the window cuts off needs its text as a tip.
    auto* window = static_cast<QoAppOutput_RelDisp*>(GetDataSource());
    // The rectangle is that of the whole item, so a line partly scrolled out of view gets a tip on
    // each of its cells.
    return !window->IsRectWhollyVisible(data->rect);
}

bool QoAppOutput_VB::GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point,
                                    QoString& text, QoString&, int&, COLORREF&, COLORREF&)
{
    QoAppOutputCore_Line* line = static_cast<QoAppOutput_RelDisp*>(GetDataSource())->LineOf(item);
    if (line == nullptr || data == nullptr)
        return false;
    text = GetTipText(line, GetCellAt(item, data, point));
    // A tip no higher than three quarters of the screen.
    CFont* font = GetDefaultGuiFont();
    // Stays 0 while there is no window to measure with, and QoAppOutputShortenTip then returns the
    // text as it is.
    int lineHeight = 0;
    if (CWnd* window = GetDataSource()->GetWindow(); window != nullptr && window->GetSafeHwnd() != nullptr)
    {
        CClientDC dc(window);
        CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
        RECT r{0, 0, 0, 0};
        dc.DrawText(u"!", 1, &r, DT_CALCRECT);
        lineHeight = r.bottom - r.top;
        // The font has to be out of the device context before the context is released at the end
        // of the block.
        if (old != nullptr)
            dc.SelectObject(old);
    }
    text = QoAppOutputShortenTip(text, lineHeight, GetSystemMetrics(SM_CYSCREEN));
    return true;
}

HICON QoAppOutputMakeThemeIcon(const char* art)
{
    return MakeOutputIcon(wxArtID(art));
}

QoString QoAppOutputShortenTip(const QoString& text, int lineHeight, int screenHeight)
{
    if (lineHeight <= 0 || screenHeight <= 0)
        return text;
    // The number of lines that fit into three quarters of the screen. A height of 1080 with lines
    // of 16 gives 810 / 16 = 50.
    const int keep = screenHeight * 3 / 4 / lineHeight;
    const std::u16string s(text.c_str());
    int lines = 1;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != u'\r' && s[i] != u'\n')
            continue;
        // At the n-th line break the counter is n, so the cut falls at the end of the last line
        // that fits, and the dots take one more line.
        if (lines == keep)
            return QoString(s.substr(0, i).c_str()) + QoString(u"\n...");
        // A CR LF pair ends one line.
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            ++i;
        ++lines;
    }
    return text;
}

// --- list window ---

QoAppOutput_RelDisp::QoAppOutput_RelDisp(QoAppOutput_RootLines* rootLines, QoAppOutput* owner,
                                         QoRelDispRenderingBase* rendering)
    : QoRelDisp(rendering), owner(owner), view(std::make_unique<QoAppOutput_VB>(this, owner)),
      rootLines(rootLines), handCursor(LoadCursorW(nullptr, IDC_HAND))
{
    findRoot = false;
}

QoAppOutput_RelDisp::~QoAppOutput_RelDisp()
{
    // The render data point to the view.
    if (GetRenderingBase() != nullptr)
        GetRenderingBase()->GetRenderData().Clear();
}

QoAppOutputCore_Line* QoAppOutput_RelDisp::LineOf(QoRelDispItem item) const
{
    // Zero means no item, and the root item is the address of the list of root lines. Neither may
    // be read as a line.
    if (item == 0 || item == QoRelDispItem(uintptr_t(rootLines)))
        return nullptr;
    return AsLine(item);
}

void QoAppOutput_RelDisp::GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children)
{
    children.clear();
    const QoAppOutputCore_Line::ptrList* lines = nullptr;
    if (item == GetRootItem())
        lines = rootLines;
    else if (QoAppOutputCore_Line* line = LineOf(item))
        lines = &line->GetChildren();
    if (lines == nullptr)
        return;
    // A line of a hidden level is left out together with everything below it, because its children
    // are not asked for.
    for (const auto& line : *lines)
        if (!owner->IsLevelHidden(line->kind))
            children.push_back(QoRelDispItem(uintptr_t(line.get())));
}

bool QoAppOutput_RelDisp::HasChildren(QoRelDispItem item)
{
    std::vector<QoRelDispItem> children;
    // Asks for the filtered children, so a line whose children are all hidden counts as having
    // none.
    GetChildren(item, children);
    return !children.empty();
}

QoRelDispItem QoAppOutput_RelDisp::GetParentItem(QoRelDispItem item)
{
    QoAppOutputCore_Line* line = LineOf(item);
    if (line == nullptr)
        return 0;
    // A root line has no parent line and belongs to the root item. This relies on the parent
    // pointers that Rebuild sets.
    return line->parent != nullptr ? QoRelDispItem(uintptr_t(line->parent)) : GetRootItem();
}

QoRelDispItemViewBase_NoCellId* QoAppOutput_RelDisp::GetItemView(QoRelDispItem item)
{
    // One view serves all items, the root included, so its methods have to cope with an item that
    // has no line.
    return item != 0 ? view.get() : nullptr;
}

void QoAppOutput_RelDisp::ResetItemViewCaches()
{
    view->ResetDrawCache();
    if (auto* tree = dynamic_cast<QoRelDispRenderingBase_Tree*>(GetRenderingBase());
        tree != nullptr && tree->GetExpanderView() != nullptr)
        tree->GetExpanderView()->ResetDrawCache();
}

bool QoAppOutput_RelDisp::IsItemExpanded(QoRelDispItem item)
{
    QoAppOutputCore_Line* line = LineOf(item);
    // The root has no line to keep a state in and counts as expanded; otherwise nothing would be
    // shown.
    return line == nullptr || line->expanded;
}

void QoAppOutput_RelDisp::SetItemExpanded(QoRelDispItem item, const bool& expanded)
{
    if (QoAppOutputCore_Line* line = LineOf(item))
        line->expanded = expanded;
}

void QoAppOutput_RelDisp::OnFocusItemChanged(QoRelDispItem)
{
    owner->UpdateButtons();
}

void QoAppOutput_RelDisp::OnFocusItemLeft(QoRelDispItem)
{
    owner->UpdateButtons();
}

void QoAppOutput_RelDisp::OnItemClicked(QoRelDispItem, bool)
{
    owner->UpdateButtons();
}

// Level -1 accepts a line of any level. Without a focus the search starts at the top. Unlike the
// window's own next command, it does not follow the line's link.
bool QoAppOutput_RelDisp::NextLine(int level)
{
    QoAppOutputCore_Line* next = owner->FindMessageLine(true, level);
    if (next == nullptr)
        return false;
    SetSelection(QoRelDispItem(uintptr_t(next)), true, false, true);
    BringItemIntoView(QoRelDispItem(uintptr_t(next)), nullptr);
    owner->UpdateButtons();
    return true;
}

bool QoAppOutput_RelDisp::PreviousLine(int level)
{
    // Without a focus there is nothing to go back from. FindMessageLine on its own would answer
    // with the last line.
    if (GetFocusItem() == 0)
        return false;
    QoAppOutputCore_Line* previous = owner->FindMessageLine(false, level);
    if (previous == nullptr)
        return false;
    SetSelection(QoRelDispItem(uintptr_t(previous)), true, false, true);
    BringItemIntoView(QoRelDispItem(uintptr_t(previous)), nullptr);
    Invalidate();
    owner->UpdateButtons();
    return true;
}

BOOL QoAppOutput_RelDisp::PreTranslateMessage(MSG* message)
{
    if (owner->HandleAccelerator(message))
        return TRUE;
    return QoRelDisp::PreTranslateMessage(message);
}

BOOL QoAppOutput_RelDisp::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message)
    {
    case WM_KEYDOWN:
        // The arrows move from line to line without following links.
        if ((wParam == VK_UP || wParam == VK_DOWN) && GetFocusItem() != 0)
        {
            if (wParam == VK_UP)
                PreviousLine(-1);
            else
                NextLine(-1);
            if (result != nullptr)
                *result = 0;
            return TRUE;
        }
        break;
    case WM_CHAR:
        if (wParam == u' ' && GetFocusItem() != 0)
        {
            if (QoAppOutputCore_Line* line = LineOf(GetFocusItem()))
            {
                // The space key takes only the line's link, not those of its parts. The shared
                // symbol is looked at only when the line has no symbol of its own.
                QoAppOutputCore_SymbolBase* link =
                    line->GetSymbol() != nullptr ? line->GetSymbol() : line->GetSharedSymbol().get();
                if (link != nullptr && owner->GetLinkState(link) == 0)
                    owner->ActivateLink(link, false);
            }
            if (result != nullptr)
                *result = 0;
            return TRUE;
        }
        break;
    case kContextMenuMessage:
    {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // If no menu could be shown, the message goes on to the base class.
        if (owner->ShowContextMenu(point))
        {
            if (result != nullptr)
                *result = 0;
            return TRUE;
        }
        break;
    }
    case WM_RBUTTONUP:
    {
        // The layer sends no context-menu message: the button's release opens the menu.
        const BOOL handled = QoRelDisp::OnWndMsg(message, wParam, lParam, result);
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(&point);
        // The base class has handled the release by now, so the menu's entries are enabled
        // according to the focus as it then is.
        owner->ShowContextMenu(point);
        return handled;
    }
    case WM_SETCURSOR:
    {
        POINT point{};
        GetCursorPos(&point);
        ScreenToClient(&point);
        // Hit testing works in the coordinates of the scrolled content, so the mouse position is
        // converted from screen to window and then to content.
        const POINT content = ToContent(point);
        QoRelDispRenderItemDataBase* data = HitTest(content);
        if (data != nullptr && !data->secondary && LineOf(data->item) != nullptr &&
            view->IsLinkCell(data->item, view->GetCellAt(data->item, data, content)))
        {
            // Returning TRUE ends the handling of the message; otherwise the default handling
            // would put the ordinary cursor back.
            SetCursor(handCursor);
            if (result != nullptr)
                *result = TRUE;
            return TRUE;
        }
        break;
    }
    case WM_PAINT:
        if (!owner->IsPaintingEnabled())
        {
            // Marks the window as painted. Without this Windows would keep sending paint messages
            // for as long as painting is switched off.
            ValidateRect(nullptr);
            if (result != nullptr)
                *result = 0;
            return TRUE;
        }
        break;
    default:
        break;
    }
    return QoRelDisp::OnWndMsg(message, wParam, lParam, result);
}

// --- output window ---

QoAppOutput::CStoredButton::~CStoredButton()
{
    // The button object belongs to this entry. Its window is destroyed first, while the object
    // that handles its messages still exists.
    if (window == nullptr)
        return;
    if (window->GetSafeHwnd() != nullptr)
        window->DestroyWindow();
    delete window;
}

// The place of each key in this table decides what it does, as HandleAccelerator switches on the
// index: F4 next, Shift+F4 previous, Ctrl+F find, Shift+F3 find previous, F3 find next, Ctrl+C
// copy. A new key needs its case there and a higher loop limit.
QoAppOutput::QoAppOutput()
    : accelerators{{kKeyF4, false, false}, {kKeyF4, true, false},  {'F', false, true},
                   {kKeyF3, true, false},  {kKeyF3, false, false}, {'C', false, true}}
{
    QoAppOutputCore_SetIconMeasure(MeasureOutputIcon);
    m_hIconError = MakeOutputIcon(wxART_ERROR);
    m_hIconWarning = MakeOutputIcon(wxART_WARNING);
    m_hIconInfo = MakeOutputIcon(wxART_INFORMATION);
    // One blank icon is shared by all output windows, as the themed ones are through their map.
    static HICON empty = MakeEmptyIconOnce();
    m_hIconEmpty = empty;
    separatorPen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    // Only the description is kept here; GetListWindow makes the font from it when the list is
    // created.
    if (CFont* font = GetDefaultGuiFont(); font != nullptr && font->GetSafeHandle() != nullptr)
        font->GetLogFont(&fontDescription);
}

QoAppOutput::~QoAppOutput()
{
    // The list window goes before its rendering and its lines.
    if (listWindow != nullptr && listWindow->GetSafeHwnd() != nullptr)
        listWindow->DestroyWindow();
    listWindow.reset();
    // The list window's destructor still clears the rendering's data, so the rendering may go only
    // after it.
    rendering.reset();
    // The buttons are child windows of the caption bar. They are destroyed one by one while the
    // bar still exists, so that its end does not reach them.
    storedButtons.clear();
    if (captionBar != nullptr && captionBar->GetSafeHwnd() != nullptr)
        captionBar->DestroyWindow();
    captionBar.reset();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL QoAppOutput::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CreateEx(0, nullptr, u"", style | WS_CHILD, rect, parent, id))
        return FALSE;
    // Called directly once the window exists, not from a message. If it fails, Create reports
    // failure as well.
    return OnCreate() == 0;
}

int QoAppOutput::OnCreate()
{
    // From here on GetListWindow may make the list; UpdateButtons below already does so.
    pageCreated = true;
    rootLines.clear();
    captionBar = std::make_unique<QoButtonCaptionBar>();
    RECT client{};
    GetClientRect(&client);
    if (!captionBar->CreateEx(0, nullptr, u"CaptionBar", WS_CHILD | WS_VISIBLE, client, this, kCaptionBarId))
        return -1;
    // Clicks on the bar's buttons are thus sent to this window, where OnCommand finds the button
    // by its control id.
    captionBar->m_commandTarget = this;
    CreateDefaultButtons();
    UpdateButtons();
    // Comes last, because the bar's height depends on the buttons it holds.
    Layout();
    return 0;
}

void QoAppOutput::AddLevelName(int level, UINT stringId, bool inFilter)
{
    AddLevelName(level, AppOutputText(stringId), inFilter);
}

// Names for the filter become entries of its menu, and their order gives the command ids. The
// others only supply a level's name for tips, through GetLevelName.
void QoAppOutput::AddLevelName(int level, const QoString& name, bool inFilter)
{
    auto& entries = inFilter ? filterEntries : extraLevelNames;
    // The filter menu has room for 50 entries.
    if (inFilter && entries.size() >= kLastFilterEntryId - kFirstFilterEntryId + 1)
        return;
    entries.emplace_back(level, name);
}

QoAppOutput_RelDisp* QoAppOutput::CreateListWindow(QoAppOutput_RootLines* lines, QoAppOutput* owner,
                                                   QoRelDispRenderingBase* renderingBase)
{
    return new QoAppOutput_RelDisp(lines, owner, renderingBase);
}

// Makes the list at the first call after the window exists and returns null before that, so
// callers have to test the result.
QoAppOutput_RelDisp* QoAppOutput::GetListWindow()
{
    if (listWindow != nullptr)
        return listWindow.get();
    if (!pageCreated || GetSafeHwnd() == nullptr)
        return nullptr;
    rendering = std::make_unique<QoRelDispRenderingBase_Tree>();
    // The list works directly on the lines and the rendering owned here, so both have to outlive
    // it.
    listWindow.reset(CreateListWindow(&rootLines, this, rendering.get()));
    if (listWindow == nullptr)
        return nullptr;
    if (fontDescription.lfHeight != 0 || fontDescription.lfFaceName[0] != 0)
    {
        listFont.DeleteObject();
        listFont.CreateFontIndirect(&fontDescription);
        // Set before the list's window is created, so that its first layout already uses this
        // font.
        listWindow->GetView().SetFonts(&listFont);
    }
    RECT client{};
    GetClientRect(&client);
    const int top = CaptionHeight();
    listWindow->Create(this, 0, top, client.right, std::max<int>(0, int(client.bottom) - top), true, true, 1,
                       false);
    listWindow->SetDataTipOptions(false, -1, 500, -1);
    return listWindow.get();
}

int QoAppOutput::CaptionHeight() const
{
    if (captionBar == nullptr)
        return 0;
    // The bar is as high as the taller of its two areas, since buttons may sit on either side.
    return int(std::max(captionBar->GetLeftArea().bottom - captionBar->GetLeftArea().top,
                        captionBar->GetRightArea().bottom - captionBar->GetRightArea().top));
}

void QoAppOutput::Layout()
{
    RECT client{};
    GetClientRect(&client);
    int top = 0;
    if (captionBar != nullptr && captionBar->GetSafeHwnd() != nullptr)
    {
        if (!captionBar->IsWindowVisible())
            captionBar->ShowWindow(SW_SHOW);
        // At least 20 pixels, so that the bar does not collapse while it holds nothing high
        // enough.
        top = std::max(CaptionHeight(), 20);
        captionBar->SetWindowPos(nullptr, 0, 0, client.right, top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The list gets the rest of the height: 200 with a bar of 24 leaves 176. In a window lower
    // than the bar the height is held at 0 and does not turn negative.
    if (listWindow != nullptr && listWindow->GetSafeHwnd() != nullptr)
        listWindow->SetWindowPos(nullptr, 0, top, client.right, std::max<int>(0, int(client.bottom) - top),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL QoAppOutput::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message)
    {
    case WM_SIZE:
    {
        const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
        // The first size lays out at once; later ones from the queue, once the sizing is over.
        if (!layoutDeferred)
        {
            Layout();
            // The switch to delayed layouts comes through the queue, so sizes that arrive before
            // this command is handled are still laid out at once.
            PostMessage(WM_COMMAND, kLayoutDeferId, 0);
        }
        else
            PostMessage(WM_COMMAND, kLayoutRunId, 0);
        return handled;
    }
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
        {
            if (result != nullptr)
                *result = 0;
            return TRUE;
        }
        break;
    case WM_SETFOCUS:
        if (listWindow != nullptr && listWindow->GetSafeHwnd() != nullptr)
        {
            // The list handles the keys, so the focus must not stay on the frame around it.
            listWindow->SetFocus();
            if (result != nullptr)
                *result = 0;
            return TRUE;
        }
        break;
    case kContextMenuMessage:
        if (ShowContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return TRUE;
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

bool QoAppOutput::OnCommand(WPARAM wParam, LPARAM)
{
    const UINT id = LOWORD(wParam);
    if (id == kLayoutDeferId)
    {
        layoutDeferred = true;
        return TRUE;
    }
    if (id == kLayoutRunId)
    {
        Layout();
        return TRUE;
    }
    if (id >= kCheckAllId && id <= kLastFilterEntryId)
    {
        OnFilterCommand(id);
        return TRUE;
    }
    if (id >= kFirstContextId && id <= kLastContextId)
    {
        // The menu's id is the first context id plus the command type, so the type is the
        // difference.
        const int type = int(id - kFirstContextId);
        // The level comes from the button of the same type; without such a button it stays -1,
        // which means any level.
        int level = -1;
        for (const auto& button : storedButtons)
            if (button->type == type)
            {
                level = button->level;
                break;
            }
        // Tested again at the moment of the command, as the lines may have changed since the menu
        // was built.
        if (IsCommandEnabled(type, level))
            ExecuteCommand(type, level);
        return TRUE;
    }
    for (const auto& button : storedButtons)
        if (button->window != nullptr && button->window->GetDlgCtrlID() == int(id))
        {
            ExecuteCommand(button->type, button->level);
            // Returning at once also ends the walk over the buttons, so the command may do as it
            // likes with the page.
            return true;
        }
    return false;
}

BOOL QoAppOutput::PreTranslateMessage(MSG* message)
{
    if (HandleAccelerator(message))
        return TRUE;
    return CWnd::PreTranslateMessage(message);
}

void QoAppOutput::CreateDefaultButtons()
{
    if (captionBar == nullptr)
        return;
    bool firstGroup = true;
    auto addGroup = [&](std::initializer_list<ButtonLook> buttons)
    {
        // Groups stand 5 pixels apart and the buttons within a group 2.
        captionBar->AddSpace(false, SIZE{5, 5}, false);
        bool first = true;
        for (const ButtonLook& look : buttons)
        {
            if (!first)
                captionBar->AddSpace(false, SIZE{2, 5}, false);
            first = false;
            auto stored = std::make_unique<CStoredButton>();
            stored->type = look.type;
            stored->level = -1;
            auto* button = new CButton;
            // The bar hands out the id, and OnCommand later recognises the button by it.
            const UINT id = captionBar->NextControlId();
            // The button shows its command's name; its tip says more. Made at the small size that
            // fits the toolkit's button to its label, then widened to the whole name.
            QoString caption = GetButtonText(look.type);
            button->Create(caption.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 14, 14},
                           captionBar.get(), id);
            if (wxWindow* native = button->QoGetNative())
            {
                const wxSize fit = native->GetBestSize();
                button->MoveWindow(0, 0, std::max(14, fit.x), std::max(14, fit.y), FALSE);
            }
            QoString tip;
            if (look.type == kNext || look.type == kPrevious)
            {
                // Level -1 stands for any level and has a name only if one was registered for it.
                // Without a name the plain tip is used; with one the name is put into the tip.
                const QoString name = GetLevelName(-1);
                if (name.IsEmpty())
                    tip = AppOutputText(look.type == kNext ? IDS_APPOUTPUT_TIP_NEXT
                                                           : IDS_APPOUTPUT_TIP_PREVIOUS);
                else
                    tip.Format(AppOutputText(look.type == kNext ? IDS_APPOUTPUT_TIP_NEXT_LEVEL
                                                                : IDS_APPOUTPUT_TIP_PREVIOUS_LEVEL)
                                   .c_str(),
                               name.c_str());
            }
            else
                tip = AppOutputText(look.tip);
            if (wxWindow* native = button->QoGetWxWindow())
                native->SetToolTip(wxString::FromUTF8(tip.ToUTF8String()));
            captionBar->AddWindow(false, button);
            // The bar places the button, but the stored entry owns it and deletes it.
            stored->window = button;
            storedButtons.push_back(std::move(stored));
        }
        firstGroup = false;
    };
    // Without filter entries the menu would have nothing to switch, so the button is left out.
    // Entries added later do not bring it in.
    if (!filterEntries.empty())
        addGroup({{kFilter, IDS_APPOUTPUT_TIP_FILTER}});
    addGroup({{kNext, 0}, {kPrevious, 0}});
    addGroup({{kCopy, IDS_APPOUTPUT_TIP_COPY},
              {kCopyWithChildren, IDS_APPOUTPUT_TIP_COPY_WITH_CHILDREN},
              {kCopyAll, IDS_APPOUTPUT_TIP_COPY_ALL}});
    addGroup({{kFind, IDS_APPOUTPUT_TIP_FIND},
              {kFindPrevious, IDS_APPOUTPUT_TIP_FIND_PREVIOUS},
              {kFindNext, IDS_APPOUTPUT_TIP_FIND_NEXT}});
    addGroup({{kClear, IDS_APPOUTPUT_TIP_CLEAR}});
    (void)firstGroup;
    captionBar->RelayoutItems();
}

// Has to follow each change to the lines, their expansion or the hidden levels. It sets the parent
// pointers of the whole tree before the list asks for a new layout, as GetParentItem reads them.
void QoAppOutput::Rebuild()
{
    for (const auto& line : rootLines)
    {
        line->parent = nullptr;
        line->SetParentOfChildren();
    }
    if (QoAppOutput_RelDisp* list = GetListWindow())
    {
        // Lines gone from the list may still be selected.
        list->DeselectAll();
        list->SetFocusItem(0);
        list->ResetItemViewCaches();
        list->RequestLayout(false, true);
    }
    // Runs after the focus was dropped, because the copy and stepping buttons depend on it.
    UpdateButtons();
    NotifyObservers();
}

void QoAppOutput::ScrollToStart()
{
    if (listWindow == nullptr || listWindow->GetSafeHwnd() == nullptr)
        return;
    listWindow->SetScrollPos(SB_HORZ, 0, true);
    listWindow->Invalidate();
}

bool QoAppOutput::HandleAccelerator(const MSG* message)
{
    if (message == nullptr || message->message != WM_KEYDOWN)
        return false;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const UINT key = UINT(message->wParam);
    // The key and both modifiers have to match exactly, so F4 with Ctrl held does nothing here.
    for (int i = 0; i < 6; ++i)
    {
        const Accelerator& a = accelerators[i];
        if (a.key != key || a.shift != shift || a.ctrl != ctrl)
            continue;
        switch (i)
        {
        case 0:
            ExecuteCommand(kNext, GetNavigationLevel(shift, key));
            break;
        case 1:
            ExecuteCommand(kPrevious, GetNavigationLevel(shift, key));
            break;
        case 2:
            ShowFindDialog();
            break;
        case 3:
            FindPreviousAgain();
            break;
        case 4:
            FindNextAgain();
            break;
        default:
            ExecuteCommand(kCopy, -1);
            break;
        }
        // The key counts as used even if the command found nothing to do, so it does not reach
        // another handler.
        return true;
    }
    return false;
}

// The own symbol is preferred, but unlike with the space key a dead one gives way to a live shared
// one. Null means that there is nothing to follow.
QoAppOutputCore_SymbolBase* QoAppOutput::LiveLinkOf(QoAppOutputCore_Line* line)
{
    if (line == nullptr)
        return nullptr;
    if (line->GetSymbol() != nullptr && GetLinkState(line->GetSymbol()) == 0)
        return line->GetSymbol();
    if (line->GetSharedSymbol() != nullptr && GetLinkState(line->GetSharedSymbol().get()) == 0)
        return line->GetSharedSymbol().get();
    return nullptr;
}

void QoAppOutput::ExecuteCommand(int type, int level)
{
    QoAppOutput_RelDisp* list = GetListWindow();
    switch (type)
    {
    case kPrevious:
    case kNext:
    {
        if (list == nullptr)
            return;
        QoAppOutputCore_Line* line = FindMessageLine(type == kNext, level);
        // At the end of the page the selection is dropped instead of kept. The next press then
        // finds no focus and starts over, from the first line going forward or the last going
        // back.
        if (line == nullptr)
        {
            list->DeselectAll();
            list->SetFocusItem(0);
        }
        else
        {
            list->SetSelection(QoRelDispItem(uintptr_t(line)), true, false, true);
            list->BringItemIntoView(QoRelDispItem(uintptr_t(line)), nullptr);
            // Following the link can rebuild the page, so the line is not used after this call.
            if (QoAppOutputCore_SymbolBase* link = LiveLinkOf(line))
                ActivateLink(link, false);
        }
        list->Invalidate();
        UpdateButtons();
        return;
    }
    case kClear:
        // The virtual OnClear decides what is emptied. Rebuild follows in any case, so a derived
        // class that already rebuilt the page only has it done twice.
        OnClear();
        Rebuild();
        return;
    case kFilter:
    {
        POINT point{0, 0};
        bool placed = false;
        // The menu opens below its button. Without that button it opens at the window's upper left
        // corner, converted to screen coordinates.
        for (const auto& button : storedButtons)
            if (button->type == kFilter && button->window != nullptr)
            {
                RECT r{};
                button->window->GetWindowRect(&r);
                point = POINT{r.left, r.bottom};
                placed = true;
                break;
            }
        if (!placed)
            ClientToScreen(&point);
        ShowFilterMenu(point);
        return;
    }
    case kCopy:
    case kCopyWithChildren:
    case kCopyAll:
    {
        CWaitCursor wait;
        // The whole page's text goes from its lines to the clipboard's bytes without a copy in between.
        AppOutputUTF8Pieces bytes;
        // Going through GetCopyText here would build the whole page as one string first; the
        // pieces are filled line by line instead.
        if (type == kCopyAll)
            AppendCopyAllText(bytes);
        else
            bytes.append(GetCopyText(type).View());
        // An empty page or a missing focus leaves the clipboard as it was. A focused line that has
        // only icons still counts as copied and puts an empty text there.
        if (bytes.Units() != 0 || (type != kCopyAll && list != nullptr && list->GetFocusItem() != 0))
            CopyTextToClipboard(bytes);
        return;
    }
    case kFind:
        ShowFindDialog();
        return;
    case kFindPrevious:
        FindPreviousAgain();
        return;
    case kFindNext:
        FindNextAgain();
        return;
    default:
        return;
    }
}

QoString QoAppOutput::GetLineText(const QoAppOutputCore_Line& line) const
{
    QoString text;
    for (int row = 0; row < line.GetRowCount(); ++row)
    {
        // The line end goes between rows and not after the last, so a single row comes out without
        // one.
        if (row > 0)
            text.Append(QoAppOutputLineEnd());
        text.Append(RowText(line.GetRow(row)));
    }
    return text;
}

// Writes a line and all its descendants of shown levels, collapsed ones too. The line itself gets
// no prefix; each child gets a line end and one tab more than its parent. A with child B and
// grandchild C gives "A", tab "B" and two tabs "C", each on its own line. The output type needs
// nothing but an append for a piece of text.
template <class Out>
void QoAppOutput::AppendTreeText(const QoAppOutputCore_Line& line, std::u16string& prefix, Out& out) const
{
    const std::u16string_view lineEnd(QoAppOutputLineEnd());
    // The rows' texts go straight into the buffer: no text of its own for every line.
    for (int row = 0; row < line.GetRowCount(); ++row)
    {
        if (row > 0)
            out.append(lineEnd);
        for (const QoAppOutputCore_LinePart* part : line.GetRow(row))
            if (!part->IsIcon())
                out.append(static_cast<const QoAppOutputCore_LinePart_Text*>(part)->GetText().View());
    }
    prefix.push_back(u'\t');
    for (const auto& child : line.GetChildren())
    {
        if (IsLevelHidden(child->kind))
            continue;
        out.append(lineEnd);
        out.append(std::u16string_view(prefix));
        AppendTreeText(*child, prefix, out);
    }
    // Takes the tab off again, so the one string serves the whole recursion and comes back to the
    // caller unchanged.
    prefix.pop_back();
}

QoString QoAppOutput::GetTreeText(const QoAppOutputCore_Line& line, const QoString& prefix) const
{
    // The recursion tests only the children's levels, so the line it starts with has to be tested
    // here.
    if (IsLevelHidden(line.kind))
        return QoString();
    // Built in a growing buffer: the text of a large page is megabytes long.
    std::u16string text;
    // A copy, because the recursion changes the prefix as it goes down. It indents the descendants
    // and is not written before the line itself.
    std::u16string deeper(prefix.View());
    AppendTreeText(line, deeper, text);
    return QoString(text.data(), static_cast<long long>(text.size()));
}

QoString QoAppOutput::GetCopyText(int type)
{
    // Takes the list as it is, without making one. With no list or no focus the two commands for a
    // single line give an empty text.
    QoAppOutput_RelDisp* list = listWindow.get();
    QoAppOutputCore_Line* focus = list != nullptr ? list->LineOf(list->GetFocusItem()) : nullptr;
    switch (type)
    {
    case kCopy:
        return focus != nullptr ? GetLineText(*focus) : QoString();
    case kCopyWithChildren:
        return focus != nullptr ? GetTreeText(*focus, QoString()) : QoString();
    case kCopyAll:
    {
        std::u16string text;
        AppendCopyAllText(text);
        return QoString(text.data(), static_cast<long long>(text.size()));
    }
    default:
        return QoString();
    }
}

template <class Out> void QoAppOutput::AppendCopyAllText(Out& text) const
{
    std::u16string prefix;
    bool first = true;
    for (const auto& line : rootLines)
    {
        // Every root line after the list's first starts on a new line, even when the first is
        // filtered out.
        const bool hidden = IsLevelHidden(line->kind);
        // With root lines A and B the text is A, a line end and B. If a hidden line comes before
        // them, it starts with a line end.
        if (!first && !hidden)
            text.append(std::u16string_view(QoAppOutputLineEnd()));
        first = false;
        if (!hidden)
            AppendTreeText(*line, prefix, text);
    }
}

// Visits a line before its children and ends as soon as the visitor returns true, which is passed
// up through all levels. Children of collapsed lines and whole branches below a hidden level are
// skipped.
bool QoAppOutput::WalkVisible(const QoAppOutputCore_Line::ptrList& lines,
                              const std::function<bool(QoAppOutputCore_Line*)>& visit) const
{
    for (const auto& line : lines)
    {
        if (IsLevelHidden(line->kind))
            continue;
        if (visit(line.get()))
            return true;
        if (line->expanded && WalkVisible(line->GetChildren(), visit))
            return true;
    }
    return false;
}

QoAppOutputCore_Line* QoAppOutput::FindMessageLine(bool forward, int level)
{
    QoAppOutputCore_Line* focus =
        listWindow != nullptr ? listWindow->LineOf(listWindow->GetFocusItem()) : nullptr;
    auto qualifies = [&](QoAppOutputCore_Line* line)
    {
        // A line without rows still counts if it has a link to follow.
        return (level == -1 || line->kind == level) &&
               (line->GetRowCount() > 0 || line->GetSymbol() != nullptr ||
                line->GetSharedSymbol() != nullptr);
    };
    // The shown lines are walked in their order and the walk stops at the answer, so that a press of
    // F4 costs the lines up to the next message, not the whole page. A focus that is not shown
    // counts as none: forward gives the first message, backward the last.
    QoAppOutputCore_Line* first = nullptr;
    // The latest matching line so far. When the walk reaches the focus going backward, this is the
    // answer.
    QoAppOutputCore_Line* last = nullptr;
    QoAppOutputCore_Line* found = nullptr;
    bool passedFocus = false;
    const bool stopped = WalkVisible(rootLines,
                                     [&](QoAppOutputCore_Line* line)
                                     {
                                         if (line == focus && focus != nullptr)
                                         {
                                             if (!forward)
                                             {
                                                 // Null when no matching line comes before the focus;
                                                 // the walk still ends, so that no later line is
                                                 // taken for an answer.
                                                 found = last;
                                                 return true;
                                             }
                                             passedFocus = true;
                                             return false;
                                         }
                                         if (!qualifies(line))
                                             return false;
                                         if (forward && (passedFocus || focus == nullptr))
                                         {
                                             found = line;
                                             return true;
                                         }
                                         if (first == nullptr)
                                             first = line;
                                         last = line;
                                         return false;
                                     });
    if (stopped)
        return found;
    // The focus was not among the shown lines (or nothing followed it going forward).
    if (forward)
        return passedFocus ? nullptr : first;
    return last;
}

bool QoAppOutput::IsCommandEnabled(int type, int level)
{
    QoAppOutput_RelDisp* list = listWindow.get();
    switch (type)
    {
    case kPrevious:
        // Asks the same search that the command will run, so an enabled button has a line to go
        // to.
        return FindMessageLine(false, level) != nullptr;
    case kNext:
        return FindMessageLine(true, level) != nullptr;
    case kClear:
    case kCopyAll:
    case kFind:
        return !rootLines.empty();
    case kFilter:
        return true;
    case kCopy:
    case kCopyWithChildren:
        // Both copy commands start from the focused line, so the list and its focus decide, not
        // the number of lines.
        return list != nullptr && list->GetFocusItem() != 0;
    case kFindPrevious:
    case kFindNext:
        return !rootLines.empty() && !searchParams.findText.IsEmpty();
    default:
        return false;
    }
}

void QoAppOutput::UpdateButtons()
{
    // Makes the list if it can be made yet, because IsCommandEnabled reads the pointer and does
    // not create one.
    GetListWindow();
    for (const auto& button : storedButtons)
        if (button->window != nullptr && button->window->GetSafeHwnd() != nullptr)
            button->window->EnableWindow(IsCommandEnabled(button->type, button->level));
}

void QoAppOutput::OnFilterCommand(UINT id)
{
    if (id == kCheckAllId)
        hiddenLevels.clear();
    else if (id == kUncheckAllId)
    {
        // Only levels with a filter entry can be hidden; lines of other kinds stay visible after
        // all entries are unchecked.
        for (const auto& [level, name] : filterEntries)
            hiddenLevels.insert(level);
    }
    else if (id >= kFirstFilterEntryId && id - kFirstFilterEntryId < filterEntries.size())
    {
        const int level = filterEntries[id - kFirstFilterEntryId].first;
        // Erasing tells whether the level was hidden. If nothing was erased it was shown, and is
        // hidden now.
        if (!hiddenLevels.erase(level))
            hiddenLevels.insert(level);
    }
    else
        return;
    // Not reached for an id without an entry, so such a command leaves the selection alone.
    Rebuild();
}

bool QoAppOutput::IsFilterCommandChecked(UINT id) const
{
    if (id == kCheckAllId)
        return hiddenLevels.empty();
    if (id == kUncheckAllId)
        return hiddenLevels.size() == filterEntries.size();
    if (id >= kFirstFilterEntryId && id - kFirstFilterEntryId < filterEntries.size())
        return !IsLevelHidden(filterEntries[id - kFirstFilterEntryId].first);
    return false;
}

// The caller owns the menu and has to destroy it, unless it is attached to another menu as a
// submenu.
HMENU QoAppOutputBuildFilterMenu(const QoAppOutput& output)
{
    HMENU menu = CreatePopupMenu();
    auto add = [&](UINT id, const QoString& text) {
        AppendMenuW(menu, MF_STRING | (output.IsFilterCommandChecked(id) ? MF_CHECKED : 0), id, text.c_str());
    };
    add(QoAppOutput::kCheckAllId, AppOutputText(IDS_APPOUTPUT_CHECK_ALL));
    add(QoAppOutput::kUncheckAllId, AppOutputText(IDS_APPOUTPUT_UNCHECK_ALL));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // The entry's index is added to the first id, and OnFilterCommand subtracts it again. The
    // order of the entries must not change while a menu is open.
    for (size_t i = 0; i < output.GetFilterEntries().size(); ++i)
        add(QoAppOutput::kFirstFilterEntryId + UINT(i), output.GetFilterEntries()[i].second);
    return menu;
}

HMENU QoAppOutputBuildContextMenu(QoAppOutput& output)
{
    HMENU menu = CreatePopupMenu();
    // -1 means that nothing stands above yet, so the menu does not begin with a separator.
    int lastGroup = -1;
    bool filterSubmenu = false;
    if (!output.GetFilterEntries().empty())
    {
        // The submenu now belongs to the menu and is destroyed along with it.
        AppendMenuW(menu, MF_POPUP, UINT_PTR(QoAppOutputBuildFilterMenu(output)),
                    AppOutputText(IDS_APPOUTPUT_FILTER).c_str());
        filterSubmenu = true;
        lastGroup = 0;
    }
    for (const auto& button : output.GetStoredButtons())
    {
        const int group = QoAppOutput::GetCommandGroup(button->type);
        // With the submenu in place, an entry for the filter button would offer the same menu
        // twice.
        if (!output.IsGroupInContextMenu(group) || (filterSubmenu && button->type == QoAppOutput::kFilter))
            continue;
        const QoString text = output.GetButtonText(button->type);
        if (text.IsEmpty())
            continue;
        if (lastGroup != -1 && lastGroup != group)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        lastGroup = group;
        // The command type is carried in the id, which OnCommand takes apart again.
        const UINT id = QoAppOutput::kFirstContextId + UINT(button->type);
        AppendMenuW(menu, MF_STRING | (output.IsCommandEnabled(button->type, button->level) ? 0 : MF_GRAYED),
                    id, text.c_str());
    }
    return menu;
}

void QoAppOutput::ShowFilterMenu(POINT screenPoint)
{
    HMENU menu = QoAppOutputBuildFilterMenu(*this);
    CMFCPopupMenu popup;
    popup.Create(this, screenPoint.x, screenPoint.y, menu, FALSE, TRUE);
    DestroyMenu(menu);
}

bool QoAppOutput::ShowContextMenu(POINT screenPoint)
{
    HMENU menu = QoAppOutputBuildContextMenu(*this);
    // False tells the callers that no menu appeared, so they can pass the message on.
    if (GetMenuItemCount(menu) == 0)
    {
        DestroyMenu(menu);
        return false;
    }
    // A point of (-1, -1) comes from the keyboard: the menu opens at the window's corner.
    if (screenPoint.x == -1 && screenPoint.y == -1)
    {
        screenPoint = POINT{0, 0};
        ClientToScreen(&screenPoint);
    }
    CMFCPopupMenu popup;
    popup.Create(this, screenPoint.x, screenPoint.y, menu, FALSE, TRUE);
    DestroyMenu(menu);
    return true;
}

// Commands with the same number stand together in the context menu, with a separator between
// different numbers; the number also serves to leave a whole group out.
int QoAppOutput::GetCommandGroup(int type)
{
    if (type >= 0 && type <= 3)
        return 1;
    if (type == kClear)
        return 4;
    if (type == kFilter)
        return 0;
    if (type >= 6 && type <= 9)
        return 2;
    if (type >= 10 && type <= 12)
        return 3;
    return 5;
}

QoString QoAppOutput::GetLevelName(int level)
{
    // The filter's names are searched first, so they win over an extra name for the same level.
    // The space in front lets the name be put straight into a tip's text.
    for (const auto* entries : {&filterEntries, &extraLevelNames})
        for (const auto& [entryLevel, name] : *entries)
            if (entryLevel == level)
                return QoString(u" ") + name;
    return QoString();
}

QoString QoAppOutput::GetButtonText(int type)
{
    // The command type is the index, so this order has to match the command constants: 7 gives the
    // copy text and 12 the one for find next.
    static const UINT ids[] = {
        IDS_APPOUTPUT_PREVIOUS,     IDS_APPOUTPUT_NEXT,  IDS_APPOUTPUT_PREVIOUS_LINE,
        IDS_APPOUTPUT_NEXT_LINE,    IDS_APPOUTPUT_CLEAR, IDS_APPOUTPUT_FILTER,
        IDS_APPOUTPUT_COPY_SUBLINE, IDS_APPOUTPUT_COPY,  IDS_APPOUTPUT_COPY_WITH_CHILDREN,
        IDS_APPOUTPUT_COPY_ALL,     IDS_APPOUTPUT_FIND,  IDS_APPOUTPUT_FIND_PREVIOUS,
        IDS_APPOUTPUT_FIND_NEXT};
    if (type < 0 || type > 12)
        return QoString();
    return AppOutputText(ids[type]);
}

void QoAppOutput::ActivateLink(QoAppOutputCore_SymbolBase* link, bool)
{
    if (link == nullptr)
        return;
    // The kind is what makes the cast below valid, so a symbol class must not return another
    // class's kind.
    if (link->GetKind() == QoAppOutputCore_SymbolURL::kKind)
    {
        const QoString& text = static_cast<QoAppOutputCore_SymbolURL*>(link)->GetText();
        if (!text.IsEmpty())
            OpenExternalLink(text);
        return;
    }
    if (link->GetKind() == QoAppOutputCore_SymbolLine::kKind)
    {
        QoAppOutputCore_Line* line = static_cast<QoAppOutputCore_SymbolLine*>(link)->GetLine();
        if (line != nullptr && !line->expanded)
        {
            line->expanded = true;
            // Expanding adds lines to the shown page, so the list needs a new layout. A target
            // that is already expanded causes no rebuild and keeps the selection.
            Rebuild();
        }
    }
}

void QoAppOutput::ActivateLineLink(QoAppOutputCore_Line*, QoAppOutputCore_SymbolBase* link, bool doubleClick)
{
    // The line is not needed here; a derived class can override this method if it has to know
    // which line was clicked.
    ActivateLink(link, doubleClick);
}

void QoAppOutput::OpenExternalLink(const QoString& text)
{
    CWaitCursor wait;
    HlinkNavigateString(nullptr, reinterpret_cast<LPCWSTR>(text.c_str()));
}

bool QoAppOutput::IsExpandPlaceholder(QoAppOutputCore_Line*, QoAppOutputCore_SymbolBase* link,
                                      const QoRelDispCell&)
{
    if (link == nullptr || link->GetKind() != QoAppOutputCore_SymbolLine::kKind)
        return false;
    QoAppOutputCore_Line* target = static_cast<QoAppOutputCore_SymbolLine*>(link)->GetLine();
    // Once the target is expanded the link no longer counts as a placeholder, and its cell gets an
    // ordinary tip.
    return target != nullptr && !target->expanded;
}

void QoAppOutput::GetExpandPlaceholderTip(QoAppOutputCore_Line* line, QoAppOutputCore_SymbolBase* link,
                                          const QoRelDispCell& cell, QoString& text)
{
    // The text is left as it was when the link is no placeholder.
    if (IsExpandPlaceholder(line, link, cell))
        text = AppOutputText(IDS_APPOUTPUT_EXPAND_TIP);
}

void QoAppOutput::ShowFindDialog()
{
    QoAppOutput_RelDisp* list = GetListWindow();
    if (list == nullptr)
        return;
    // The dialog gets the window's own search settings, so what is entered there also serves the
    // find again commands.
    QoRelDisp_FindDlg dialog(list, &searchParams, nullptr);
    dialog.DoModal();
    // The list may have lost its window while the dialog was open.
    if (list->GetSafeHwnd() != nullptr)
        list->SetFocus();
    UpdateButtons();
}

bool QoAppOutput::RunFind(const QoRelDispFindData& params, bool forward, bool quiet, bool& wrapped)
{
    wrapped = false;
    QoAppOutput_RelDisp* list = GetListWindow();
    if (list == nullptr)
        return false;
    // Saved before the copy below, which would replace the dialog's place with the caller's.
    const int32_t left = searchParams.dialogLeft;
    const int32_t top = searchParams.dialogTop;
    // FindNextAgain and FindPreviousAgain pass the stored settings themselves, and those need no
    // copy onto themselves.
    if (&params != &searchParams)
        searchParams = params;
    // The dialog's place stays the window's own.
    searchParams.dialogLeft = left;
    searchParams.dialogTop = top;
    // Set after the copy, so the method called decides the direction and not the settings passed
    // in.
    searchParams.findForward = forward;
    const bool found = list->FindText(searchParams, quiet, wrapped);
    if (list->GetSafeHwnd() != nullptr)
        list->SetFocus();
    // The search text may be new and the focus may have moved, and both decide which buttons are
    // enabled.
    UpdateButtons();
    return found;
}

bool QoAppOutput::FindNext(const QoRelDispFindData& params, bool quiet, bool& wrapped)
{
    return RunFind(params, true, quiet, wrapped);
}

bool QoAppOutput::FindPrevious(const QoRelDispFindData& params, bool quiet, bool& wrapped)
{
    return RunFind(params, false, quiet, wrapped);
}

bool QoAppOutput::FindNextAgain()
{
    // Without a text from an earlier search there is nothing to repeat, so the key does nothing
    // and does not open the dialog.
    if (searchParams.findText.IsEmpty())
        return false;
    bool wrapped = false;
    return FindNext(searchParams, false, wrapped);
}

bool QoAppOutput::FindPreviousAgain()
{
    if (searchParams.findText.IsEmpty())
        return false;
    // Only receives the answer that FindPrevious insists on giving; the caller of this method does
    // not learn whether the search wrapped.
    bool wrapped = false;
    return FindPrevious(searchParams, false, wrapped);
}
