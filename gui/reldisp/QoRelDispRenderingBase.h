#pragma once
// The layout, drawing and input strategy of an item window, and the render data it keeps.

#include "gui/reldisp/QoRelDispRenderData.h"

#include <cstdint>
#include <map>
#include <vector>

class CDC;
class QoRelDisp;

// The main render data of each item: a table of open addressing, one allocation for all entries
// (a node per entry costs an allocation and a fresh cache line each on a large layout). It keeps no
// order: who walks it and needs one breaks ties by item.
class QoRelDispItemMap
{
public:
    // The object of the item, or null.
    QoRelDispRenderItemDataBase* Find(QoRelDispItem item) const;
    // The slot of the item's object, for changing it in place; null without the item.
    QoRelDispRenderItemDataBase** FindSlot(QoRelDispItem item);
    void Set(QoRelDispItem item, QoRelDispRenderItemDataBase* data);
    void Erase(QoRelDispItem item);
    // Drops the entries whose object is null.
    void EraseNull();
    void Clear();
    size_t size() const { return count + (hasZero ? 1 : 0); }
    template <class F> void ForEach(F&& visit) const
    {
        if (hasZero)
            visit(QoRelDispItem(0), zeroData);
        for (const Slot& slot : slots)
            if (slot.item != 0)
                visit(slot.item, slot.data);
    }

private:
    struct Slot
    {
        QoRelDispItem item = 0; // 0: empty; item 0 has a place of its own
        QoRelDispRenderItemDataBase* data = nullptr;
    };
    size_t Home(QoRelDispItem item) const { return size_t((item * 0x9E3779B97F4A7C15ULL) >> shift); }
    size_t Next(size_t index) const { return (index + 1) & (slots.size() - 1); }
    void Grow();

    std::vector<Slot> slots;
    size_t count = 0;
    int shift = 64;
    bool hasZero = false;
    QoRelDispRenderItemDataBase* zeroData = nullptr;
};

// The render data of the last layout, in layout order, owning them; main objects are also mapped by item.
class QoRelDispRenderingLayoutObjectItemVector : public std::vector<QoRelDispRenderItemDataBase*>
{
public:
    QoRelDispRenderingLayoutObjectItemVector() { reserve(300); }
    QoRelDispRenderingLayoutObjectItemVector(const QoRelDispRenderingLayoutObjectItemVector&) = delete;
    QoRelDispRenderingLayoutObjectItemVector&
    operator=(const QoRelDispRenderingLayoutObjectItemVector&) = delete;
    virtual ~QoRelDispRenderingLayoutObjectItemVector() { Clear(); }

    virtual QoRelDispRenderItemDataBase* FindByItem(QoRelDispItem item) const;
    virtual size_t FindFirstOf(QoRelDispItem item) const;

    // Takes ownership.
    void Add(QoRelDispRenderItemDataBase* data);
    void IncludeInBounds(QoRelDispRenderItemDataBase* data);
    void Clear();
    // Puts a new object in the place of an old one (which it deletes) in the vector and the map.
    void Replace(size_t index, QoRelDispRenderItemDataBase* data);
    // Counts the changes of the list: Add, Clear and Replace count themselves; who removes entries or
    // moves them in place says so here, so that what is derived from them is made again.
    void NoteChanged() { ++changes; }
    uint64_t GetChanges() const { return changes; }

    RECT bounds{};
    QoRelDispItemMap itemMap;

private:
    uint64_t changes = 0;
};

class QoRelDispRenderingBase
{
public:
    QoRelDispRenderingBase() = default;
    QoRelDispRenderingBase(const QoRelDispRenderingBase&) = delete;
    QoRelDispRenderingBase& operator=(const QoRelDispRenderingBase&) = delete;
    virtual ~QoRelDispRenderingBase();

    virtual void DrawItems(CDC* dc, const RECT& visibleRect) = 0;
    // On the screen, after the items: what stays at its place in the window while the items scroll.
    virtual void DrawFixedParts(CDC*) {}
    virtual void LayoutItems(CDC* dc, const RECT& visibleRect, bool full) = 0;
    virtual void DrawRubberBand(CDC* dc);
    virtual void DrawRubberBandFrame();
    virtual void DrawDropMarker();
    virtual void SetWindow(QoRelDisp* window);
    virtual void SelectItemsInRect(const RECT& rect);
    virtual void SelectAll();
    virtual QoRelDispRenderItemDataBase* ItemAtPoint(POINT point);
    virtual QoRelDispRenderItemDataBase* UnselectedItemAtPoint(POINT point);
    virtual QoRelDispRenderItemDataBase* FindRenderData(QoRelDispItem item, bool wantLinked, bool skipHidden,
                                                        bool skipLocked);
    virtual void FindInsertPosition(QoRelDispRenderItemDataBase*& before, QoRelDispRenderItemDataBase*& after,
                                    POINT point);
    virtual QoRelDispRenderItemDataBase* NextItemFromPosition(POINT point);
    virtual QoRelDispRenderItemDataBase* ItemAtY(LONG y);
    virtual int IndexOfItemAt(POINT clientPoint, bool countSecondary, bool rowOnly);
    virtual void NotifyItemClicked(QoRelDispItem item, bool leftButton);
    virtual QoRelDispItem PreviousItem(QoRelDispItem item);
    virtual QoRelDispItem NextItem(QoRelDispItem item);
    virtual QoRelDispItem GetVisibleItem(bool firstOnly);
    virtual QoRelDispItem ItemInDirection(QoRelDispItem item, UINT key);
    virtual bool IsItemNavigable(QoRelDispItem item, QoRelDispRenderItemDataBase* data);
    virtual POINT GetRightMidPoint(const RECT& r) const
    {
        return POINT{r.right, r.bottom - (r.bottom - r.top) / 2};
    }
    virtual POINT GetLeftMidPoint(const RECT& r) const
    {
        return POINT{r.left, r.top + (r.bottom - r.top) / 2};
    }
    virtual POINT GetTopMidPoint(const RECT& r) const
    {
        return POINT{r.left + (r.right - r.left) / 2, r.top};
    }
    virtual POINT GetBottomMidPoint(const RECT& r) const
    {
        return POINT{r.right - (r.right - r.left) / 2, r.bottom};
    }
    virtual bool OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual bool OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual bool OnChar(UINT ch, UINT repeat, UINT flags);
    virtual bool OnLButtonDown(UINT flags, POINT point);
    virtual bool OnLButtonUp(UINT flags, POINT point);
    virtual bool OnLButtonDblClk(UINT flags, POINT point);
    virtual bool OnRButtonDown(UINT flags, POINT point);
    virtual bool OnRButtonUp(UINT flags, POINT point);
    virtual bool OnRButtonDblClk(UINT flags, POINT point);
    virtual void SelectRange(QoRelDispItem item);
    virtual RECT GetDisplayExtent() const;
    virtual void UpdateExtent() { SetExtent(ComputeExtent()); }
    virtual RECT GetItemsBoundingRect(std::vector<QoRelDispItem> items) const;
    virtual RECT ComputeExtent() const;
    virtual void SetExtent(const RECT& rect);
    virtual void OnMouseLeave() {}
    virtual void OnMouseHover(POINT) {}
    virtual size_t GetRenderDataCount() const { return renderData.size(); }
    virtual void ScrollItemIntoView(QoRelDispItem, bool) {}
    virtual bool SelectsOnSecondaryClick(QoRelDispItem) { return true; }
    virtual void SetColumnWidth(int) {}
    virtual QoRelDispItem GetHotItem() const { return 0; }
    virtual void ClearHotItem() {}
    virtual bool UsesPlaceholders() const { return false; }
    virtual void SelectOnClick(QoRelDispRenderItemDataBase* data, bool keep);

    QoRelDisp* GetWindow() const { return window; }
    QoRelDispRenderingLayoutObjectItemVector& GetRenderData() { return renderData; }
    const QoRelDispRenderingLayoutObjectItemVector& GetRenderData() const { return renderData; }

protected:
    // Whether an item takes part in hit tests and selection: no layer, layers off, or a visible and
    // unlocked layer.
    bool IsAccessible(const QoRelDispRenderItemDataBase* data) const;
    bool IsCtrlMulti() const;
    bool IsCtrlToggle(UINT flags) const;
    // Moves the cursor back over the content it was on when a selection scrolled the window.
    void KeepCursorOverContent(POINT before, bool secondary);

    QoRelDisp* window = nullptr;
    QoRelDispRenderingLayoutObjectItemVector renderData;
};
