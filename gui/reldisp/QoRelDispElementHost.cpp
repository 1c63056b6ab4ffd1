/*
 * Shows real child windows inside the cells of an item view, either as live windows laid over the
 * cell or as pictures drawn into the device context. The shared base takes the window pointer from
 * the cell value and keeps a map from window handle to clip frame, so that a live window can be
 * cut off at the edge of the item area. Draw decides between live and drawn on each call, and
 * moves the window to the cell in both cases. Mouse handlers translate the outer diagram's click
 * into the hosted window's coordinates and pass it on. A nested diagram is normally drawn by its
 * own DrawAll, and is clipped as a live window only while an editor is open in it.
 */
#include "gui/reldisp/QoRelDispElementHost.h"

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispMemDC.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndMessages.h"

#include <algorithm>
#include <string>

namespace
{
// WM_PRINT's whole picture: frame, client area, background and child windows.
constexpr LPARAM kPrintWhole = PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN;

// What the picture of a hosted window starts as, to tell whether the window drew into it.
constexpr COLORREF kUnpainted = RGB(1, 254, 3);

// Samples a grid instead of reading each pixel, since GetPixel is slow. A width of 240 gives a
// step of 10 and 24 columns; below 24 the division gives 0, so the step is raised to 1 to keep the
// loops moving.
bool IsPainted(CDC& dc, int width, int height)
{
    const int stepX = std::max(1, width / 24);
    const int stepY = std::max(1, height / 24);
    for (int y = 0; y < height; y += stepY)
        for (int x = 0; x < width; x += stepX)
            if (dc.GetPixel(x, y) != kUnpainted)
                return true;
    return false;
}

// A toolkit control cannot draw itself into another surface: it is pictured as a frame round its text.
void DrawControlPicture(const CWnd* window, CDC& dc, int width, int height)
{
    const RECT all{0, 0, width, height};
    dc.FillSolidRect(&all, GetSysColor(COLOR_WINDOW));
    dc.Draw3dRect(&all, RGB(128, 128, 128), RGB(128, 128, 128));
    const std::u16string text = window->QoGetWindowText();
    if (text.empty())
        return;
    // The text keeps 3 pixels from the sides and 1 from the top and bottom, so it does not run
    // over the frame line. DT_NOPREFIX below leaves an ampersand in the text as it is.
    RECT inner{3, 1, width - 3, height - 1};
    const int mode = dc.SetBkMode(TRANSPARENT);
    const COLORREF color = dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.DrawText(reinterpret_cast<const WCHAR*>(text.c_str()), int(text.size()), &inner,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SetTextColor(color);
    dc.SetBkMode(mode);
}

// Reads the window's own style bit, not IsWindowVisible, which also asks the parents. A window
// inside a hidden clip frame therefore still counts as shown.
bool IsShown(const CWnd* window)
{
    return (window->GetStyle() & WS_VISIBLE) != 0;
}

// The cell rectangle made normal and reduced by the cell's margins.
RECT InnerRect(QoRelDispItemViewBase* view, QoRelDispItem item, const QoRelDispCell& cell, const RECT& rect)
{
    return QoRelDispReduced(QoRelDispNormalized(rect), view->GetCellMargins(item, cell));
}

// The frame a hosted window lies in while it is clipped; it has nothing of its own to draw.
class QoRelDispHostClipWnd : public CWnd
{
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Claims the background as erased, so nothing is filled in behind the hosted window and it
        // does not flicker when the frame moves.
        if (message == WM_ERASEBKGND)
            return 1;
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
};
} // namespace

// Destroying a frame also destroys its child windows, so each hosted window that still lies in its
// frame goes back to its former parent first. The elements do not own the hosted windows.
QoRelDispBasisGuiElement_HostBase::~QoRelDispBasisGuiElement_HostBase()
{
    for (auto& [hosted, clip] : clips)
    {
        CWnd* window = CWnd::FromHandle(hosted);
        CWnd* home = CWnd::FromHandle(clip.home);
        if (window != nullptr && home != nullptr && window->GetParent() == clip.frame.get())
            window->SetParent(home);
        if (clip.frame != nullptr && clip.frame->GetSafeHwnd() != nullptr)
            clip.frame->DestroyWindow();
    }
}

CWnd* QoRelDispBasisGuiElement_HostBase::HostedValue() const
{
    if (view == nullptr)
        return nullptr;
    // The cell value is the window pointer itself, stored as a number; an override takes its place
    // when one is set. A value of 0 becomes a null pointer, which callers must check.
    return reinterpret_cast<CWnd*>(hasValueOverride ? valueOverride : view->GetCellValue(item, cell));
}

// The wanted size is the window's present outer size, borders included. Draw resizes the window to
// the cell, so a later call reports that size. Without a created window the size is zero.
SIZE QoRelDispBasisGuiElement_HostBase::Measure(CDC*)
{
    CWnd* window = HostedValue();
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return SIZE{};
    RECT r;
    window->GetWindowRect(&r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Null means the window is not clipped. Draw relies on this to know whether the window's position
// counts from the frame or from the item window.
CWnd* QoRelDispBasisGuiElement_HostBase::GetClipWindow(const CWnd* hosted) const
{
    if (hosted == nullptr)
        return nullptr;
    auto it = clips.find(hosted->GetSafeHwnd());
    return it != clips.end() ? it->second.frame.get() : nullptr;
}

// Expects rect in client coordinates of the item window. The frame covers only the part inside the
// item area, while the window keeps its full size and is shifted within it. With rect (-20, 50,
// 80, 90) and area (0, 0, 300, 200) the frame is (0, 50, 80, 90) and the window sits in it at
// (-20, 0), 100 by 40.
void QoRelDispBasisGuiElement_HostBase::PlaceClipped(CWnd* window, const RECT& rect, bool paint)
{
    QoRelDispItemDataSource* source = view != nullptr ? view->GetDataSource() : nullptr;
    CWnd* itemWindow = source != nullptr ? source->GetWindow() : nullptr;
    if (itemWindow == nullptr || itemWindow->GetSafeHwnd() == nullptr)
        return;
    RECT area;
    source->GetItemAreaRect(area);
    RECT visible{};
    // The intersection is evaluated first, so visible is filled in even when paint is false.
    // Without paint the window is treated as if it lay outside the area.
    const bool shows = ::IntersectRect(&visible, &rect, &area) != FALSE && paint;

    // This adds an empty entry for a window seen for the first time, so the failure paths below
    // must erase it again. After an erase the reference is dead, hence the immediate return.
    Clip& clip = clips[window->GetSafeHwnd()];
    // A frame whose window has been destroyed is replaced as well. The new one is created hidden
    // and is shown further down, once it is in place.
    if (clip.frame == nullptr || clip.frame->GetSafeHwnd() == nullptr)
    {
        clip.frame = std::make_unique<QoRelDispHostClipWnd>();
        const RECT start = shows ? visible : RECT{0, 0, 1, 1};
        if (!clip.frame->CreateEx(0, nullptr, u"", WS_CHILD | WS_CLIPCHILDREN, start, itemWindow, 0))
        {
            clips.erase(window->GetSafeHwnd());
            window->MoveWindow(&rect, shows);
            return;
        }
    }
    if (window->GetParent() != clip.frame.get())
    {
        // The parent must be read before SetParent changes it; the destructor and Unclip later
        // give the window back to it.
        CWnd* home = window->GetParent();
        if (window->SetParent(clip.frame.get()) == nullptr)
        {
            clips.erase(window->GetSafeHwnd());
            window->MoveWindow(&rect, shows);
            return;
        }
        clip.home = home != nullptr ? home->GetSafeHwnd() : itemWindow->GetSafeHwnd();
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (shows)
    {
        // The frame moves without a repaint, because the hosted window is repainted as a whole by
        // Invalidate and UpdateWindow below. The window's position counts from the frame's corner,
        // so the visible origin is subtracted.
        clip.frame->MoveWindow(&visible, FALSE);
        window->MoveWindow(rect.left - visible.left, rect.top - visible.top, width, height, TRUE);
        if (!IsShown(clip.frame.get()))
            clip.frame->ShowWindow(SW_SHOWNA);
        clip.frame->BringWindowToTop();
        window->Invalidate(FALSE);
        window->UpdateWindow();
    }
    else
    {
        // Nothing of the window lies in the item area: it shows nothing, yet stays a visible child.
        window->MoveWindow(0, 0, width, height, FALSE);
        if (IsShown(clip.frame.get()))
            clip.frame->ShowWindow(SW_HIDE);
        // Drops the pending update, so that the window gets no paint for a place where nothing of
        // it can be seen.
        window->ValidateRect(nullptr);
    }
}

// Puts the window back under its former parent and then destroys the frame; the other order would
// destroy the window with it. A window that was never clipped is left alone.
void QoRelDispBasisGuiElement_HostBase::Unclip(CWnd* window)
{
    auto it = clips.find(window->GetSafeHwnd());
    if (it == clips.end())
        return;
    if (CWnd* home = CWnd::FromHandle(it->second.home); home != nullptr && window->GetParent() != home)
        window->SetParent(home);
    if (it->second.frame != nullptr && it->second.frame->GetSafeHwnd() != nullptr)
        it->second.frame->DestroyWindow();
    clips.erase(it);
}

// --- Kind 6: a child window -------------------------------------------------------------------------

void QoRelDispBasisGuiElement_CWnd::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (view == nullptr || dc == nullptr)
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    CWnd* window = HostedValue();
    bool live = view->ShowsHostedWindow(item, cell);
    // The last item gets a second chance to show its window live, by a separate question to the
    // view.
    if (!live && source != nullptr && source->IsLastItem(item))
        live = view->ShowsHostedWindowWhenLast(item);
    // A live window exists only on the screen, so printing always takes the picture path.
    if (dc->IsPrinting())
        live = false;
    if (window == nullptr)
        return;
    RECT r = InnerRect(view, item, cell, rect);
    // The cell is moved right by the width of a scroll bar on the left side; with a 17 pixel bar,
    // a left edge of 100 becomes 117.
    const int bar = source != nullptr ? source->GetLeftScrollBarWidth() : 0;
    ::OffsetRect(&r, bar, 0);
    if (window->GetSafeHwnd() == nullptr)
        return;
    if (live)
    {
        if (!IsShown(window))
            window->ShowWindow(SW_SHOWNA);
        PlaceClipped(window, r, paint);
        return;
    }
    // Pictured: the live window is hidden and drawn into the device context instead.
    if (IsShown(window))
        window->ShowWindow(SW_HIDE);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Inside a clip frame the position counts from the frame, so the window goes to its origin;
    // otherwise it counts from the parent and takes the cell rectangle.
    if (GetClipWindow(window) != nullptr)
        window->MoveWindow(0, 0, width, height, FALSE);
    else
        window->MoveWindow(&r, FALSE);
    if (paint && width > 0 && height > 0)
    {
        QoRelDispMemDC picture(dc, width, height);
        if (picture.GetSafeHdc() != nullptr)
        {
            // The marker colour is laid down first, so that IsPainted can tell whether WM_PRINT
            // changed anything. The window is hidden by now, but kPrintWhole lacks
            // PRF_CHECKVISIBLE, so hidden windows are asked to draw too.
            picture.FillSolidRect(0, 0, width, height, kUnpainted);
            window->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(picture.GetSafeHdc()), kPrintWhole);
            if (!IsPainted(picture, width, height))
                DrawControlPicture(window, picture, width, height);
            picture.Blit(dc, r.left, r.top, SRCCOPY);
        }
    }
    window->ValidateRect(nullptr);
}

// Sends the click as a client message, or as ncMessage when it falls on the window's border or
// caption. Returns false when there is no window to receive it.
bool QoRelDispBasisGuiElement_CWnd::PassMouse(UINT message, UINT ncMessage, POINT point)
{
    if (view == nullptr)
        return false;
    QoRelDispItemDataSource* source = view->GetDataSource();
    auto* window = reinterpret_cast<CWnd*>(view->GetCellValue(item, cell));
    CWnd* itemWindow = source != nullptr ? source->GetWindow() : nullptr;
    if (window == nullptr || window->GetSafeHwnd() == nullptr || itemWindow == nullptr)
        return false;
    POINT offset{};
    source->GetScrollOffset(offset, false);
    // The point is in content coordinates; taking off the scroll offset gives the item window's
    // client position. A content x of 500 with an offset of 120 lies at 380.
    POINT p{point.x - offset.x, point.y - offset.y};
    ::MapWindowPoints(itemWindow->GetSafeHwnd(), window->GetSafeHwnd(), &p, 1);
    // A pictured window is hidden, so it is shown while it handles the message and hidden again
    // afterwards.
    const bool wasHidden = !IsShown(window);
    if (wasHidden)
        window->ShowWindow(SW_SHOWNA);
    RECT client;
    window->GetClientRect(&client);
    if (::PtInRect(&client, p))
        window->SendMessage(message, 0, MAKELPARAM(p.x, p.y));
    else
    {
        // Non-client messages carry screen coordinates, and their wParam is the hit-test code, so
        // the window is asked for it first.
        window->ClientToScreen(&p);
        const LRESULT hit = window->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        window->SendMessage(ncMessage, WPARAM(hit), MAKELPARAM(p.x, p.y));
    }
    // The window may be gone when a click closed it.
    if (CWnd::FromHandle(window->GetSafeHwnd()) != window)
        return true;
    if (wasHidden)
        window->ShowWindow(SW_HIDE);
    // Redraws the item window at once, so that a pictured window shows the state the click left it
    // in.
    itemWindow->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    window->Invalidate(TRUE);
    return true;
}

bool QoRelDispBasisGuiElement_CWnd::OnLButtonDown(UINT flags, POINT point)
{
    QoRelDispBasisGuiElement::OnLButtonDown(flags, point);
    return PassMouse(WM_LBUTTONDOWN, WM_NCLBUTTONDOWN, point);
}

bool QoRelDispBasisGuiElement_CWnd::OnLButtonUp(UINT, POINT point)
{
    return PassMouse(WM_LBUTTONUP, WM_NCLBUTTONUP, point);
}

bool QoRelDispBasisGuiElement_CWnd::OnLButtonDblClk(UINT, POINT point)
{
    return PassMouse(WM_LBUTTONDBLCLK, WM_NCLBUTTONDBLCLK, point);
}

bool QoRelDispBasisGuiElement_CWnd::OnRButtonDown(UINT flags, POINT point)
{
    QoRelDispBasisGuiElement::OnLButtonDown(flags, point);
    return PassMouse(WM_RBUTTONDOWN, WM_NCRBUTTONDOWN, point);
}

bool QoRelDispBasisGuiElement_CWnd::OnRButtonUp(UINT, POINT point)
{
    return PassMouse(WM_RBUTTONUP, WM_NCRBUTTONUP, point);
}

bool QoRelDispBasisGuiElement_CWnd::OnRButtonDblClk(UINT, POINT point)
{
    return PassMouse(WM_RBUTTONDBLCLK, WM_NCRBUTTONDBLCLK, point);
}

// --- Kind 7: a nested item window -------------------------------------------------------------------

QoRelDisp* QoRelDispBasisGuiElement_RelDisp::Nested() const
{
    return reinterpret_cast<QoRelDisp*>(HostedValue());
}

void QoRelDispBasisGuiElement_RelDisp::Draw(RECT& rect, CDC* dc, bool paint)
{
    QoRelDisp* nested = view != nullptr ? Nested() : nullptr;
    if (nested == nullptr)
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    RECT r = InnerRect(view, item, cell, rect);
    if (nested->IsEditing() && view->ShowNestedWindowLive(item, cell))
    {
        // An editor is open inside: the nested window shows itself, so that the editor works.
        ::OffsetRect(&r, source != nullptr ? source->GetLeftScrollBarWidth() : 0, 0);
        if (nested->GetSafeHwnd() == nullptr)
            return;
        if (!IsShown(nested))
            nested->ShowWindow(SW_SHOWNA);
        // PlaceClipped repaints at once through UpdateWindow, so the embedded flag must be off
        // during the call. It is put back afterwards because the usual path may draw the diagram
        // again.
        const bool wasEmbedded = nested->IsEmbedded();
        nested->SetEmbedded(false);
        PlaceClipped(nested, r, paint);
        nested->SetEmbedded(wasEmbedded);
        return;
    }
    // The usual case: the nested diagram is drawn as part of this one.
    RECT placed = r;
    // The shift applies only to where the window is put; DrawAll below still draws at the
    // unshifted cell corner.
    const POINT shift = PartialScrollShift();
    ::OffsetRect(&placed, shift.x, shift.y);
    if (nested->GetSafeHwnd() == nullptr)
        return;
    // Must come before the move, since placed counts from the former parent and not from a clip
    // frame.
    Unclip(nested);
    if (!IsShown(nested))
        nested->ShowWindow(SW_SHOWNA);
    nested->MoveWindow(&placed, TRUE);
    nested->BringWindowToTop();
    // Without paint, or while the overview is being painted, the window is only positioned. Its
    // pending updates and those of its scroll bars, which are windows of their own, are then
    // dropped.
    if (paint && (source == nullptr || !source->IsPaintingOverview()))
    {
        nested->DrawAll(dc, r.left, r.top);
        return;
    }
    for (int axis : {SB_VERT, SB_HORZ})
        if (CWnd* bar = nested->GetScrollBar(axis); bar != nullptr && bar->GetSafeHwnd() != nullptr)
            bar->ValidateRect(nullptr);
    nested->ValidateRect(nullptr);
}

bool QoRelDispBasisGuiElement_RelDisp::PassMouse(UINT message, UINT flags)
{
    QoRelDisp* nested = view != nullptr ? Nested() : nullptr;
    QoRelDispItemDataSource* source = view != nullptr ? view->GetDataSource() : nullptr;
    CWnd* itemWindow = source != nullptr ? source->GetWindow() : nullptr;
    if (nested == nullptr || nested->GetSafeHwnd() == nullptr || itemWindow == nullptr)
        return false;
    // The cursor's own position: the point handed in is that of the outer diagram's cell.
    POINT p{};
    ::GetCursorPos(&p);
    itemWindow->ScreenToClient(&p);
    ::MapWindowPoints(itemWindow->GetSafeHwnd(), nested->GetSafeHwnd(), &p, 1);
    // The scroll bars are tried first, while p is still a plain client position; the scroll offset
    // is added only after that.
    if (nested->ForwardMouseToScrollBar(true, message, flags, p))
        return true;
    POINT offset{};
    nested->GetScrollOffset(offset, false);
    // Turns the client position into a content position, which the rendering expects: x 40 with an
    // offset of 200 becomes 240.
    p.x += offset.x;
    p.y += offset.y;
    nested->SetFocus();
    QoRelDispRenderingBase* rendering = nested->GetRenderingBase();
    if (rendering == nullptr)
        return false;
    switch (message)
    {
    case WM_LBUTTONDOWN:
        return rendering->OnLButtonDown(flags, p);
    case WM_LBUTTONUP:
        return rendering->OnLButtonUp(flags, p);
    case WM_LBUTTONDBLCLK:
        return rendering->OnLButtonDblClk(flags, p);
    case WM_RBUTTONDOWN:
        return rendering->OnRButtonDown(flags, p);
    // The handlers below pass only five messages, so what is left here is WM_RBUTTONUP.
    default:
        return rendering->OnRButtonUp(flags, p);
    }
}

// The base class gets the outer diagram's point, while PassMouse works from the cursor and takes
// only the flags.
bool QoRelDispBasisGuiElement_RelDisp::OnLButtonDown(UINT flags, POINT point)
{
    QoRelDispBasisGuiElement::OnLButtonDown(flags, point);
    return PassMouse(WM_LBUTTONDOWN, flags);
}

bool QoRelDispBasisGuiElement_RelDisp::OnLButtonUp(UINT flags, POINT point)
{
    QoRelDispBasisGuiElement::OnLButtonDown(flags, point);
    return PassMouse(WM_LBUTTONUP, flags);
}

bool QoRelDispBasisGuiElement_RelDisp::OnLButtonDblClk(UINT flags, POINT)
{
    return PassMouse(WM_LBUTTONDBLCLK, flags);
}

bool QoRelDispBasisGuiElement_RelDisp::OnRButtonDown(UINT flags, POINT point)
{
    QoRelDispBasisGuiElement::OnLButtonDown(flags, point);
    return PassMouse(WM_RBUTTONDOWN, flags);
}

bool QoRelDispBasisGuiElement_RelDisp::OnRButtonUp(UINT flags, POINT point)
{
    QoRelDispBasisGuiElement::OnLButtonDown(flags, point);
    return PassMouse(WM_RBUTTONUP, flags);
}

// --- The item view's side ---------------------------------------------------------------------------

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateCWnd()
{
    // Each call makes a new element, and nothing here keeps a pointer to it.
    return new QoRelDispBasisGuiElement_CWnd;
}

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateRelDisp()
{
    return new QoRelDispBasisGuiElement_RelDisp;
}
