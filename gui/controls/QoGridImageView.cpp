/*
 * Draws pictures and check boxes in grid cells, and toggles the boxes by mouse or space key. A
 * view can stand in front of another: a call goes to the next view first, which is told who
 * forwarded it, and the default at the end asks its questions back through that outer view so that
 * its overrides count. Drawing collects size, position and colours this way before it touches the
 * device context. A check state is the first byte of the provider's data for the cell, read for
 * painting and written on a toggle, after which the cell is redrawn. All check boxes share one set
 * of pens and brushes.
 */
#include "gui/controls/QoGridImageView.h"

#include <memory>

#include "platform/mfc/Icons.h"

namespace qo_gridimage_detail
{
// Codes of the feature switches these views ask before their own behaviour.
constexpr int kDrawContent = 3;
// For this switch both halves of the answer count, horizontal and vertical; for the other three
// only the first is read.
constexpr int kAlignment = 6;
constexpr int kKeyboard = 25;
constexpr int kMouse = 26;

// Left, centre or right (top, centre, bottom) of an extent in a range; centring truncates toward
// zero, so a box wider than its cell overhangs both sides alike.
int Place(int alignment, int low, int high, int extent)
{
    switch (alignment)
    {
    case -1:
        return low;
    case 0:
        // A box of 11 between 10 and 31 starts at 10 + 10 / 2 = 15. In a range from 0 to 6 the
        // difference is -5, which halves to -2, so it sticks out by 2 before and 3 after.
        return low + (high - low - extent) / 2;
    case 1:
        return high - extent;
    default:
        return 0;
    }
}

// The bitmap drawn at the point with every pixel of the transparent colour left out.
void DrawTransparent(CDC* dc, HBITMAP bitmap, CPoint at, CSize size, COLORREF transparent)
{
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = memory.SelectObject(bitmap);
    wxImage pixels = memory.QoReadPixels(RECT{0, 0, size.cx, size.cy});
    // The bitmap is the caller's and must not stay selected, since a bitmap can be in only one
    // memory DC at a time.
    memory.SelectObject(old);
    if (!pixels.IsOk())
        return;
    for (int y = 0; y < pixels.GetHeight(); ++y)
        for (int x = 0; x < pixels.GetWidth(); ++x)
        {
            COLORREF c = RGB(pixels.GetRed(x, y), pixels.GetGreen(x, y), pixels.GetBlue(x, y));
            // RGB leaves the top byte zero, so it is masked off the given colour as well;
            // otherwise a value with flag bits there would match no pixel.
            if (c != (transparent & 0xFFFFFF))
                dc->SetPixel(at.x + x, at.y + y, c);
        }
}

// The shared drawing objects of the check box.
struct CheckShared
{
    CBitmap checkerBits;
    CBrush checker;
    CBrush frame{RGB(127, 127, 127)};
    CPen checked{PS_SOLID, 1, RGB(0, 0, 0)};
    CPen checkedSelected{PS_SOLID, 1, RGB(255, 255, 255)};
    CPen grey{PS_SOLID, 1, RGB(127, 127, 127)};

    CheckShared()
    {
        // Monochrome rows are padded to 16 bits.
        static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        // Two bytes for each of the eight rows: i = 3 puts the pattern in bits[6] and the padding
        // in bits[7].
        BYTE bits[16];
        for (int i = 0; i < 8; ++i)
        {
            bits[2 * i] = BYTE(rows[i]);
            bits[2 * i + 1] = 0;
        }
        checkerBits.CreateBitmap(8, 8, 1, 1, bits);
        // A brush made from a monochrome bitmap takes its colours from the DC's text and
        // background colours when it is used, so DrawContent sets the text colour around the fill.
        checker.CreatePatternBrush(&checkerBits);
    }
};

CheckShared& Check()
{
    // Created at the first call and never deleted, so the objects outlast every view, even those
    // destroyed at program exit.
    static CheckShared* shared = new CheckShared;
    return *shared;
}
} // namespace qo_gridimage_detail

#define QO_FORWARD_IMAGE(call)                                                                               \
    if (QoGridImageView* next = ForwardImage())                                                              \
    return next->call
#define QO_FORWARD_CHECK(call)                                                                               \
    if (QoGridCheckBoxView* next = ForwardCheck())                                                           \
    return next->call

// A view nobody forwards to is its own outer view.
QoGridImageView::QoGridImageView() : m_outerImage(this) {}

// More than a getter: it makes this view the outer one of the next before each call, so the
// questions the next view asks come back here.
QoGridImageView* QoGridImageView::ForwardImage()
{
    if (m_nextImage == nullptr)
        return nullptr;
    m_nextImage->m_outerImage = this;
    return m_nextImage;
}

void QoGridImageView::DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect)
{
    QO_FORWARD_IMAGE(DrawContent(dc, cell, rect));
    QoGridImageView* outer = OuterImage();
    // When the switch is on, the base class draws the cell instead of the image.
    if (outer->GetFeatureSwitch(qo_gridimage_detail::kDrawContent).first)
        return QoGridCellView::DrawContent(dc, cell, rect);
    CSize size = outer->GetImageSize(cell);
    CPoint at = outer->GetImagePos(cell, rect, size);
    COLORREF transparent = outer->GetTransparentColor(cell);
    // CLR_INVALID means no transparent colour. The image is then copied as a block, and an icon is
    // tried only when there is no image DC.
    if (transparent == CLR_INVALID)
    {
        if (CDC* memory = outer->CreateImageDC(cell, dc))
        {
            CPoint source = outer->GetSourceOrigin(cell);
            dc->BitBlt(at.x, at.y, size.cx, size.cy, memory, source.x, source.y, outer->GetRasterOp(cell));
            outer->ReleaseImageDC(cell, memory);
        }
        else if (HICON icon = outer->GetIcon(cell))
            DrawIconEx(dc->GetSafeHdc(), at.x, at.y, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    // With a transparent colour the bitmap is read directly: the image DC, source origin, raster
    // operation and icon play no part here.
    HBITMAP bitmap = outer->GetBitmap(cell);
    if (bitmap == nullptr)
        return;
    QoGrid* grid = GetGrid();
    CPalette* palette = grid != nullptr ? grid->GetPalette() : nullptr;
    // Selected before drawing and put back afterwards, because the DC belongs to the caller.
    // Without a grid palette both steps are skipped.
    CPalette* oldPalette = palette != nullptr ? dc->SelectPalette(palette, FALSE) : nullptr;
    if (palette != nullptr)
        dc->RealizePalette();
    qo_gridimage_detail::DrawTransparent(dc, bitmap, at, size, transparent);
    if (palette != nullptr)
        dc->SelectPalette(oldPalette, FALSE);
}

HBITMAP QoGridImageView::GetBitmap(QoGridCellPos cell)
{
    QO_FORWARD_IMAGE(GetBitmap(cell));
    return nullptr;
}

// Returns null when there is no bitmap or the DC can't be made. A DC that is returned holds the
// bitmap and must go back through ReleaseImageDC.
CDC* QoGridImageView::CreateImageDC(QoGridCellPos cell, CDC* dc)
{
    QO_FORWARD_IMAGE(CreateImageDC(cell, dc));
    HBITMAP bitmap = OuterImage()->GetBitmap(cell);
    if (bitmap == nullptr)
        return nullptr;
    auto memory = std::make_unique<CDC>();
    if (!memory->CreateCompatibleDC(dc))
        return nullptr;
    memory->SelectObject(bitmap);
    return memory.release();
}

COLORREF QoGridImageView::GetTransparentColor(QoGridCellPos cell)
{
    QO_FORWARD_IMAGE(GetTransparentColor(cell));
    return CLR_INVALID;
}

void QoGridImageView::ReleaseImageDC(QoGridCellPos cell, CDC* dc)
{
    QO_FORWARD_IMAGE(ReleaseImageDC(cell, dc));
    // Deleting the DC lets go of the bitmap it held.
    delete dc;
}

CSize QoGridImageView::GetImageSize(QoGridCellPos cell)
{
    QO_FORWARD_IMAGE(GetImageSize(cell));
    // A bitmap takes precedence over an icon. Icons count as 32 by 32 whatever their real size,
    // and DrawContent stretches them to that; with neither, the size is zero.
    if (HBITMAP bitmap = OuterImage()->GetBitmap(cell))
    {
        BITMAP info{};
        if (GetObjectW(bitmap, sizeof(info), &info) != 0)
            return CSize(info.bmWidth, info.bmHeight);
        return CSize(0, 0);
    }
    if (OuterImage()->GetIcon(cell) != nullptr)
        return CSize(32, 32);
    return CSize(0, 0);
}

CPoint QoGridImageView::GetImagePos(QoGridCellPos cell, const CRect& rect, CSize size)
{
    QO_FORWARD_IMAGE(GetImagePos(cell, rect, size));
    auto [horizontal, vertical] = OuterImage()->GetAlignment(cell);
    return CPoint(qo_gridimage_detail::Place(horizontal, rect.left, rect.right, size.cx),
                  qo_gridimage_detail::Place(vertical, rect.top, rect.bottom, size.cy));
}

CPoint QoGridImageView::GetSourceOrigin(QoGridCellPos cell)
{
    QO_FORWARD_IMAGE(GetSourceOrigin(cell));
    return CPoint(0, 0);
}

DWORD QoGridImageView::GetRasterOp(QoGridCellPos cell)
{
    QO_FORWARD_IMAGE(GetRasterOp(cell));
    return SRCCOPY;
}

HICON QoGridImageView::GetIcon(QoGridCellPos cell)
{
    QO_FORWARD_IMAGE(GetIcon(cell));
    return nullptr;
}

QoGridCheckBoxView::QoGridCheckBoxView() : m_outerCheck(this)
{
    // Creates the shared pens and brushes with the first check box rather than in the middle of
    // painting.
    qo_gridimage_detail::Check();
}

QoGridCheckBoxView* QoGridCheckBoxView::ForwardCheck()
{
    if (m_nextCheck == nullptr)
        return nullptr;
    m_nextCheck->m_outerCheck = this;
    return m_nextCheck;
}

// The brush stays the property of the shared set; the caller must not delete it.
CBrush* QoGridCheckBoxView::CheckerBrush()
{
    return &qo_gridimage_detail::Check().checker;
}

void QoGridCheckBoxView::DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect)
{
    QO_FORWARD_CHECK(DrawContent(dc, cell, rect));
    QoGridCheckBoxView* outer = OuterCheck();
    if (outer->GetFeatureSwitch(qo_gridimage_detail::kDrawContent).first)
        return QoGridCellView::DrawContent(dc, cell, rect);
    auto& shared = qo_gridimage_detail::Check();
    int size = outer->GetBoxSize();
    CPoint at = outer->GetBoxPos(cell, rect);
    CRect box(at.x, at.y, at.x + size, at.y + size);
    // 0 is off, 1 is checked, and anything else is the grey state.
    BYTE check = outer->GetCheck(cell);
    // The system draws the whole radio button, so the colours and the frame below don't apply, and
    // the grey state looks the same as checked.
    if (outer->UsesRadioLook(cell))
    {
        dc->DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONRADIO | (check != 0 ? DFCS_CHECKED : 0));
        return;
    }
    COLORREF back = outer->GetBoxBackColor(cell);
    if (back != CLR_INVALID)
        dc->FillSolidRect(&box, back);
    if (check != 0)
    {
        // On a selected cell the white pen wins, and the grey state gets no dots there. A colour
        // from GetCheckColor replaces whichever pen was chosen, but leaves the dots.
        CPen* pen = &shared.grey;
        if (outer->IsDrawnSelected(cell))
            pen = &shared.checkedSelected;
        else if (check == 1)
            pen = &shared.checked;
        else
        {
            // The grey state: light grey dots on the DC's background colour, aligned to the box so
            // that every box shows the same pattern.
            CPoint oldOrigin = dc->SetBrushOrg(box.left % 2, box.top % 2);
            COLORREF oldText = dc->SetTextColor(RGB(192, 192, 192));
            dc->FillRect(&box, &shared.checker);
            dc->SetTextColor(oldText);
            dc->SetBrushOrg(oldOrigin);
        }
        // Declared outside the if so that it lives until the old pen is selected back; a pen must
        // not be deleted while a DC holds it.
        CPen ownPen;
        COLORREF colour = outer->GetCheckColor(cell);
        if (colour != CLR_INVALID)
        {
            ownPen.CreatePen(PS_SOLID, 1, colour);
            pen = &ownPen;
        }
        CPen* old = dc->SelectObject(pen);
        // The same tick three times, each one pixel lower, gives a thick stroke. LineTo leaves out
        // its end point, so the first pass runs from 2,4 down to 4,6 and up to 8,2. The offsets
        // are fixed and fit a box of 11.
        for (int i = 0; i < 3; ++i)
        {
            dc->MoveTo(at.x + 2, at.y + 4 + i);
            dc->LineTo(at.x + 4, at.y + 6 + i);
            dc->LineTo(at.x + 9, at.y + 1 + i);
        }
        dc->SelectObject(old);
    }
    COLORREF frame = outer->GetFrameColor(cell);
    // The default colour uses the shared brush; any other needs one of its own for this call.
    if (frame == RGB(127, 127, 127))
        dc->FrameRect(&box, &shared.frame);
    else
    {
        CBrush brush(frame);
        dc->FrameRect(&box, &brush);
    }
}

std::pair<int, int> QoGridCheckBoxView::GetAlignment(QoGridCellPos cell)
{
    QO_FORWARD_CHECK(GetAlignment(cell));
    auto [baseHorizontal, baseVertical] = OuterCheck()->GetFeatureSwitch(qo_gridimage_detail::kAlignment);
    std::pair<int, int> base =
        baseHorizontal || baseVertical ? QoGridCellView::GetAlignment(cell) : std::pair<int, int>{0, 0};
    // Each axis is decided alone: centred unless its switch is on, then taken from the base class.
    // Switches of true and false with a base of -1 and 1 give -1 and 0.
    return {baseHorizontal ? base.first : 0, baseVertical ? base.second : 0};
}

void QoGridCheckBoxView::OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags)
{
    QO_FORWARD_CHECK(OnMouse(cell, offset, action, button, keyFlags));
    QoGridCellView::OnMouse(cell, offset, action, button, keyFlags);
    QoGridCheckBoxView* outer = OuterCheck();
    QoGrid* grid = GetGrid();
    if (grid == nullptr || outer->GetFeatureSwitch(qo_gridimage_detail::kMouse).first)
        return;
    if (action != 3 || button != 1 || !outer->IsEditable(cell))
        return;
    if (outer->HitBoxOnly(cell))
    {
        // The offset counts from the cell's corner, while GetBoxRect works in the coordinates of
        // the rectangle it gets, so the point is moved into those first.
        CRect cellRect = grid->GetCellRect(cell, false);
        CPoint point(cellRect.left + offset.x, cellRect.top + offset.y);
        if (!outer->GetBoxRect(cell, cellRect).PtInRect(point))
            return;
    }
    // Any state but 0 goes to 0, and 0 goes to 1. The grey state is thus cleared by a click and
    // never set by one.
    outer->SetCheck(cell, outer->GetCheck(cell) == 0 ? 1 : 0);
    grid->RedrawCell(cell, false);
}

bool QoGridCheckBoxView::OnKey(QoGridCellPos cell, int kind, UINT key, UINT repeat, UINT flags)
{
    QO_FORWARD_CHECK(OnKey(cell, kind, key, repeat, flags));
    // The base class sees the key in every case, and its answer is returned unless the space key
    // toggles the box.
    bool handled = QoGridCellView::OnKey(cell, kind, key, repeat, flags);
    QoGridCheckBoxView* outer = OuterCheck();
    QoGrid* grid = GetGrid();
    if (grid == nullptr || outer->GetFeatureSwitch(qo_gridimage_detail::kKeyboard).first)
        return handled;
    // In Windows key flags 0x4000 marks a key that was already down, so holding the space bar
    // toggles only once.
    if (kind != 1 || key != VK_SPACE || (flags & 0x4000) != 0)
        return handled;
    outer->SetCheck(cell, outer->GetCheck(cell) == 0 ? 1 : 0);
    grid->RedrawCell(cell, false);
    return true;
}

// Makes BeginEdit refuse: the box changes in place and needs no editor window.
bool QoGridCheckBoxView::CanBeginEdit(QoGridCellPos cell)
{
    QO_FORWARD_CHECK(CanBeginEdit(cell));
    return false;
}

COLORREF QoGridCheckBoxView::GetFrameColor(QoGridCellPos cell)
{
    QO_FORWARD_CHECK(GetFrameColor(cell));
    return RGB(127, 127, 127);
}

COLORREF QoGridCheckBoxView::GetBoxBackColor(QoGridCellPos cell)
{
    QO_FORWARD_CHECK(GetBoxBackColor(cell));
    return CLR_INVALID;
}

COLORREF QoGridCheckBoxView::GetCheckColor(QoGridCellPos cell)
{
    QO_FORWARD_CHECK(GetCheckColor(cell));
    return CLR_INVALID;
}

bool QoGridCheckBoxView::UsesRadioLook(QoGridCellPos cell)
{
    QO_FORWARD_CHECK(UsesRadioLook(cell));
    return false;
}

CPoint QoGridCheckBoxView::GetBoxPos(QoGridCellPos cell, const CRect& rect)
{
    QO_FORWARD_CHECK(GetBoxPos(cell, rect));
    QoGridCheckBoxView* outer = OuterCheck();
    auto [horizontal, vertical] = outer->GetAlignment(cell);
    int size = outer->GetBoxSize();
    // In a cell of 40 by 20 at 0,0, a centred box of 11 starts at (40 - 11) / 2 = 14 and (20 - 11)
    // / 2 = 4.
    return CPoint(qo_gridimage_detail::Place(horizontal, rect.left, rect.right, size),
                  qo_gridimage_detail::Place(vertical, rect.top, rect.bottom, size));
}

// Built from the same position and size that DrawContent uses, so the area that takes clicks is
// the box as painted.
CRect QoGridCheckBoxView::GetBoxRect(QoGridCellPos cell, const CRect& rect)
{
    QO_FORWARD_CHECK(GetBoxRect(cell, rect));
    CPoint at = OuterCheck()->GetBoxPos(cell, rect);
    int size = OuterCheck()->GetBoxSize();
    return CRect(at.x, at.y, at.x + size, at.y + size);
}

bool QoGridCheckBoxView::HitBoxOnly(QoGridCellPos cell)
{
    QO_FORWARD_CHECK(HitBoxOnly(cell));
    return false;
}

BYTE QoGridCheckBoxView::GetCheck(QoGridCellPos cell)
{
    QO_FORWARD_CHECK(GetCheck(cell));
    if (m_provider == nullptr)
        return 0;
    size_t size = 0;
    const void* data = m_provider->GetDisplayData(cell, size);
    // Only the first byte counts; missing or empty data reads as unchecked.
    return data != nullptr && size > 0 ? *static_cast<const BYTE*>(data) : 0;
}

void QoGridCheckBoxView::SetCheck(QoGridCellPos cell, BYTE value)
{
    QO_FORWARD_CHECK(SetCheck(cell, value));
    // The pointer is to this method's own parameter and is valid only during the call.
    if (m_provider != nullptr)
        m_provider->SetData(cell, &value, 1);
}

int QoGridCheckBoxView::GetBoxSize()
{
    QO_FORWARD_CHECK(GetBoxSize());
    // The tick in DrawContent reaches 9 pixels to the right, so a smaller box from an override
    // would be overrun.
    return 11;
}

#undef QO_FORWARD_IMAGE
#undef QO_FORWARD_CHECK
