/*
 * Gives drawing, item views and in-item elements one interface to the window that holds the items.
 * The defaults describe a vertical, unscrolled window that is not embedded and shows no overview;
 * a concrete window supplies the pure functions and overrides what differs. Painting, editing and
 * focus states are flags kept here, and setting them through the default setters starts no work.
 * By default the expansion hooks lead to RelayoutAll and a partial invalidation to InvalidateAll.
 */
#pragma once
// How renderings, item views and in-item elements reach their item window.

#include "gui/reldisp/QoRelDispTypes.h"

#include <vector>

class CDC;
class CWnd;
class QoRelDispItemViewBase_NoCellId;
class QoRelDispRenderItemDataBase;

class QoRelDispItemDataSource
{
public:
    virtual ~QoRelDispItemDataSource() = default;

    virtual CWnd* GetWindow() = 0;
    virtual CWnd* GetRootWindow() { return GetWindow(); }
    virtual bool IsEmbedded() const { return false; }
    virtual QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem item) = 0;
    virtual int GetAxisDirection(int /*axis*/) const { return 1; }
    virtual void SetZoom(float zoom, bool relayout);
    // Virtual, so reading the backgroundColor field directly can miss an override's answer.
    virtual COLORREF GetBackgroundColor() const { return backgroundColor; }
    virtual bool AreLayersEnabled() const { return false; }
    // The widest a hover data tip may be.
    virtual int GetDataTipMaxWidth() const { return 32767; }
    // By default this just calls OnZoomChanged, so an override that replaces it must call that
    // itself if the hook is still to run.
    virtual void NotifyZoomChanged() { OnZoomChanged(); }
    virtual void OnZoomChanged() {}
    virtual void ResetItemViewCaches() = 0;
    virtual void SetEmbeddedChildFocused(bool focused) { embeddedChildFocused = focused; }
    virtual bool IsEmbeddedChildFocused() const { return embeddedChildFocused; }
    virtual void GetItemAreaRect(RECT& out);
    virtual bool IsLastItem(QoRelDispItem) { return true; }
    // Turning painting on or off drops the remembered focus answer, so a paint does not reuse one
    // from an earlier paint.
    virtual void SetPainting(bool on)
    {
        painting = on;
        paintFocusKnown = false;
    }
    virtual bool IsPainting() const { return painting; }
    // Whether the window holds the keyboard focus. A paint asks the toolkit once, and the cells it
    // draws read that answer.
    bool WindowHasFocus();
    virtual QoRelDispRenderItemDataBase* HitTest(POINT contentPoint) = 0;
    virtual QoRelDispRenderItemDataBase* FindRenderData(QoRelDispItem item, bool wantLink, bool skipHidden,
                                                        bool skipLocked) = 0;
    virtual bool ScrollRectIntoView(const RECT&) { return false; }
    virtual void SetEditing(bool on) { editing = on; }
    virtual bool IsEditing() const { return editing; }
    virtual void SetEndingEdit(bool on) { endingEdit = on; }
    virtual bool IsItemSelected(QoRelDispItem item) = 0;
    virtual bool IsItemExpanded(QoRelDispItem item) = 0;
    virtual void SetItemExpanded(QoRelDispItem item, const bool& expanded) = 0;
    virtual void EnsureItemVisible(QoRelDispItem, bool) {}
    // Like the two hooks below, this lays out everything again without a device context; an
    // override that skips the base has to arrange its own layout.
    virtual void OnItemExpansionChanged(QoRelDispItem, bool) { RelayoutAll(nullptr); }
    virtual void OnItemExpanded(QoRelDispItem) { RelayoutAll(nullptr); }
    virtual void OnItemCollapsed(QoRelDispItem) { RelayoutAll(nullptr); }
    virtual void RelayoutAll(CDC* dc) = 0;
    virtual void RefreshItem(QoRelDispItem item, CDC* dc, bool keepState) = 0;
    virtual void InvalidateAll() = 0;
    // The rectangle is ignored by default, which repaints more than asked but leaves nothing
    // stale.
    virtual void InvalidateContentRect(const RECT&) { InvalidateAll(); }
    virtual void RedrawWindow(UINT flags);
    virtual int GetLeftScrollBarWidth() const { return 0; }
    virtual void GetItemOrigin(POINT& out, const QoRelDispRenderItemDataBase*, bool) { out = POINT{}; }
    // The default writes a zero offset, so the caller's variable is set even when the window does
    // not scroll.
    virtual void GetScrollOffset(POINT& out, bool /*lessLeftBar*/) { out = POINT{}; }
    virtual void GetScrollOffsetNoPartial(POINT& out, bool /*lessLeftBar*/) { out = POINT{}; }
    virtual void GetPartialPaintOffset(POINT& out) { out = POINT{}; }
    virtual bool IsVertical() const { return true; }
    virtual void GetPrintRect(RECT& out) { out = RECT{}; }
    virtual bool IsPaintingOverview() const { return false; }
    virtual float GetOverviewScale() const { return 1.0f; }
    // An item view animates the item: the window's animation timer asks the view for its frames.
    virtual void RegisterAnimatedItem(QoRelDispItem, QoRelDispItemViewBase_NoCellId*) {}

    float GetZoomFactor() const { return zoom; }
    bool IsPrinting() const { return printing; }

    COLORREF backgroundColor = 0xFFFFFF;
    bool printing = false;
    bool embeddedChildFocused = false;
    float zoom = 1.0f;
    // Both limits start equal to zoom, so the three initial values agree; code that changes one
    // should keep minZoom no greater than maxZoom.
    float minZoom = 1.0f;
    float maxZoom = 1.0f;
    bool editing = false;
    bool endingEdit = false;
    bool painting = false;
    bool paintFocusKnown = false;
    // SetPainting clears paintFocusKnown but leaves this value standing, so it may be out of date;
    // ask WindowHasFocus instead.
    bool paintFocus = false;
    // The pointers held here are not owned: the defaulted destructor deletes none of them, so
    // whoever sets one must clear it before its object goes.
    QoRelDispItemViewBase_NoCellId* editingView = nullptr;
    bool ctrlMultiSelect = true;
    RECT visibleRect{};
    bool scrollIntoViewX = true;
    bool scrollIntoViewY = true;
    CDC* paintDC = nullptr;
    CWnd* editWindow = nullptr;
};
