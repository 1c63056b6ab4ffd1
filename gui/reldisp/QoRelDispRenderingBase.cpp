/*
 * Keeps a window's laid-out items and turns mouse and keyboard input into changes of selection,
 * focus and scroll position. The render data vector owns its entries in layout order, while a hash
 * map beside it leads from an item to its primary entry; Add, Replace and Clear keep the two in
 * step. The button-down handlers find the entry under the pointer, change the selection through
 * the window, then look the entry up again and pass the event to its view. A left press may only
 * note a pending change, which OnLButtonUp completes.
 */
#include "gui/reldisp/QoRelDispRenderingBase.h"

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispLayer.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WindowFunctions.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

// --- the item map ---

QoRelDispRenderItemDataBase* QoRelDispItemMap::Find(QoRelDispItem item) const
{
    // The cast only lets the const lookup share FindSlot's probe; nothing is changed through the
    // slot.
    QoRelDispRenderItemDataBase** slot = const_cast<QoRelDispItemMap*>(this)->FindSlot(item);
    return slot != nullptr ? *slot : nullptr;
}

// Probes from the item's home slot until it meets the item or an empty slot. Item 0 marks an empty
// slot, so the data of item 0 live outside the table in zeroData. The returned pointer leads into
// the table: a later Set, Erase, EraseNull or Clear may leave it dangling or on another item.
QoRelDispRenderItemDataBase** QoRelDispItemMap::FindSlot(QoRelDispItem item)
{
    if (item == 0)
        return hasZero ? &zeroData : nullptr;
    if (slots.empty())
        return nullptr;
    // The loop ends because the table is never full: Set grows it while there are still empty
    // slots.
    for (size_t i = Home(item);; i = Next(i))
    {
        if (slots[i].item == item)
            return &slots[i].data;
        if (slots[i].item == 0)
            return nullptr;
    }
}

// Adds an item or replaces its data. The first insertion grows the table from nothing to 16 slots;
// there the fourteenth item still fits, since 14 * 8 = 112 = 16 * 7, and the next call doubles the
// table. Growth comes before the probe because it gives the entries new slots.
void QoRelDispItemMap::Set(QoRelDispItem item, QoRelDispRenderItemDataBase* data)
{
    if (item == 0)
    {
        hasZero = true;
        zeroData = data;
        return;
    }
    // At most seven eighths full: the items of a large tree cost no more than twice their slots, and
    // a probe still meets an empty slot within a few cache lines.
    if ((count + 1) * 8 > slots.size() * 7)
        Grow();
    size_t i = Home(item);
    while (slots[i].item != 0 && slots[i].item != item)
        i = Next(i);
    if (slots[i].item == 0)
        ++count;
    slots[i] = Slot{item, data};
}

void QoRelDispItemMap::Grow()
{
    std::vector<Slot> old;
    old.swap(slots);
    // Starting at 16 and doubling keeps the size a power of two, so countr_zero gives its
    // exponent. 16 slots make the shift 60, and a 64-bit value shifted right by 60 is a slot
    // number below 16. Both must be set before the entries are placed again.
    slots.assign(std::max<size_t>(old.size() * 2, 16), Slot{});
    shift = 64 - std::countr_zero(slots.size());
    for (const Slot& slot : old)
        if (slot.item != 0)
        {
            size_t i = Home(slot.item);
            while (slots[i].item != 0)
                i = Next(i);
            slots[i] = slot;
        }
}

// Removes the entry without leaving a marker: later entries of the same run are moved back
// instead, so that FindSlot can keep stopping at the first empty slot.
void QoRelDispItemMap::Erase(QoRelDispItem item)
{
    if (item == 0)
    {
        hasZero = false;
        zeroData = nullptr;
        return;
    }
    if (slots.empty())
        return;
    size_t hole = Home(item);
    while (slots[hole].item != item)
    {
        if (slots[hole].item == 0)
            return;
        hole = Next(hole);
    }
    // Moves back every later entry of the run that may not live past the hole, so that no probe
    // stops early at it.
    for (size_t j = Next(hole); slots[j].item != 0; j = Next(j))
    {
        // An entry stays if its home lies after the hole and not beyond j. With hole 5 and j 7,
        // home 6 stays and home 4 moves to 5. The second form is for a run that wraps past the
        // end: with 16 slots, hole 15 and j 1, home 14 moves and home 0 stays.
        const size_t home = Home(slots[j].item);
        const bool reachesHole = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
        if (reachesHole)
        {
            slots[hole] = slots[j];
            // The moved entry leaves a new hole, and the search goes on from there; the last hole
            // is emptied after the loop.
            hole = j;
        }
    }
    slots[hole] = Slot{};
    --count;
}

// Rebuilds the table without the entries whose data are null. Erasing them one by one during a
// walk would shift entries under it. The size stays the same, so shift remains right.
void QoRelDispItemMap::EraseNull()
{
    if (hasZero && zeroData == nullptr)
        hasZero = false;
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(old.size(), Slot{});
    count = 0;
    for (const Slot& slot : old)
        if (slot.item != 0 && slot.data != nullptr)
        {
            size_t i = Home(slot.item);
            while (slots[i].item != 0)
                i = Next(i);
            slots[i] = slot;
            ++count;
        }
}

void QoRelDispItemMap::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<Slot>().swap(slots);
    count = 0;
    shift = 64;
    hasZero = false;
    zeroData = nullptr;
}

// --- the render data vector ---

QoRelDispRenderItemDataBase* QoRelDispRenderingLayoutObjectItemVector::FindByItem(QoRelDispItem item) const
{
    return itemMap.Find(item);
}

size_t QoRelDispRenderingLayoutObjectItemVector::FindFirstOf(QoRelDispItem item) const
{
    // Walks the vector instead of asking the map because the callers need a position; size() means
    // not found.
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != nullptr && (*this)[i]->item == item && !(*this)[i]->secondary)
            return i;
    return size();
}

// Has to run before the entry is pushed: an empty vector is the sign that bounds holds nothing yet
// and is to be replaced, not joined.
void QoRelDispRenderingLayoutObjectItemVector::IncludeInBounds(QoRelDispRenderItemDataBase* data)
{
    data->rect = QoRelDispNormalized(data->rect);
    if (empty())
        bounds = data->rect;
    else
        ::UnionRect(&bounds, &bounds, &data->rect);
}

void QoRelDispRenderingLayoutObjectItemVector::Add(QoRelDispRenderItemDataBase* data)
{
    data->rect = QoRelDispNormalized(data->rect);
    bool any = !empty();
    QoRelDispTakeIn(bounds, data->rect, any);
    push_back(data);
    // Secondary entries stay out of the map, so FindByItem gives the primary one; if an item is
    // added twice as primary, the later entry wins.
    if (!data->secondary)
        itemMap.Set(data->item, data);
    NoteChanged();
}

void QoRelDispRenderingLayoutObjectItemVector::Clear()
{
    for (auto& data : *this)
    {
        delete data;
        data = nullptr;
    }
    clear();
    itemMap.Clear();
    // Leaves an extent without size at the old top-left corner.
    bounds.right = bounds.left;
    bounds.bottom = bounds.top;
    NoteChanged();
}

// Puts data in the place of an entry and deletes the old one. bounds is left as it was, so new
// geometry needs ComputeExtent and SetExtent to show in it.
void QoRelDispRenderingLayoutObjectItemVector::Replace(size_t index, QoRelDispRenderItemDataBase* data)
{
    QoRelDispRenderItemDataBase* old = (*this)[index];
    (*this)[index] = data;
    NoteChanged();
    if (!data->secondary)
        itemMap.Set(data->item, data);
    if (old != nullptr && old != data)
    {
        // Only while the map still leads to the old entry. When the new data stand for the same
        // item, Set has already redirected the map, and erasing here would lose the new entry.
        if (itemMap.Find(old->item) == old)
            itemMap.Erase(old->item);
        delete old;
    }
}

// --- the rendering base ---

QoRelDispRenderingBase::~QoRelDispRenderingBase()
{
    renderData.Clear();
}

void QoRelDispRenderingBase::SetWindow(QoRelDisp* newWindow)
{
    window = newWindow;
}

// Layers restrict access only while the window has them enabled; the layer must then be both
// visible and unlocked. Data without a layer are accessible in either case.
bool QoRelDispRenderingBase::IsAccessible(const QoRelDispRenderItemDataBase* data) const
{
    if (data->layer == nullptr || window == nullptr || !window->AreLayersEnabled())
        return true;
    return data->layer->visible && !data->layer->locked;
}

bool QoRelDispRenderingBase::IsCtrlMulti() const
{
    // A negative GetKeyState means that the key is down. The key handler uses this form, while
    // IsCtrlToggle takes the flags that come with a mouse message and also asks for
    // multi-selection.
    return GetKeyState(VK_CONTROL) < 0 && window->GetSafeHwnd() != nullptr && window->ctrlClickToggles;
}

bool QoRelDispRenderingBase::IsCtrlToggle(UINT flags) const
{
    return window->IsMultiSelect() && (flags & MK_CONTROL) != 0 && window->ctrlClickToggles;
}

void QoRelDispRenderingBase::DrawRubberBand(CDC*)
{
    if (window->rubberBand)
    {
        if (window->rubberBandFrame)
            DrawRubberBandFrame();
        return;
    }
    DrawDropMarker();
}

namespace
{
// Inverts the pixels of a rectangle (client coordinates) on the window's screen.
void InvertClientRect(CDC& dc, LONG left, LONG top, LONG right, LONG bottom)
{
    if (right > left && bottom > top)
        dc.PatBlt(left, top, right - left, bottom - top, DSTINVERT);
}
} // namespace

void QoRelDispRenderingBase::DrawRubberBandFrame()
{
    // Inverted, so that drawing the same frame again takes it away.
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    const POINT a = window->ToClient(window->rubberStart);
    const POINT b = window->ToClient(window->rubberCurrent);
    const RECT r = QoRelDispNormalized(RECT{a.x, a.y, b.x, b.y});
    CClientDC dc(window);
    // Each pixel may be inverted only once, as a second time would restore it. The rows take the
    // corners, and the columns run strictly between them. A frame from 10,10 to 14,12 has 5 pixels
    // in each row and 1 in each column. The tests leave out the second row or column when it would
    // coincide with the first.
    InvertClientRect(dc, r.left, r.top, r.right + 1, r.top + 1);
    if (r.bottom > r.top)
        InvertClientRect(dc, r.left, r.bottom, r.right + 1, r.bottom + 1);
    InvertClientRect(dc, r.left, r.top + 1, r.left + 1, r.bottom);
    if (r.right > r.left)
        InvertClientRect(dc, r.right, r.top + 1, r.right + 1, r.bottom);
}

void QoRelDispRenderingBase::DrawDropMarker()
{
    // An elbow from the anchor (rubberStart) along the main axis to the gap, then across to the
    // pointer, both in client coordinates; inverted like the rubber band.
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    const POINT a = window->rubberStart;
    const POINT b = window->rubberCurrent;
    CClientDC dc(window);
    if (window->IsVertical())
    {
        InvertClientRect(dc, a.x, std::min(a.y, b.y), a.x + 1, std::max(a.y, b.y));
        // Rows b.y - 1 and b.y, so that this arm is two pixels thick and lies on both sides of the
        // gap position.
        InvertClientRect(dc, std::min(a.x, b.x), b.y - 1, std::max(a.x, b.x) + 1, b.y + 1);
    }
    else
    {
        InvertClientRect(dc, std::min(a.x, b.x), a.y, std::max(a.x, b.x), a.y + 1);
        InvertClientRect(dc, b.x - 1, std::min(a.y, b.y), b.x + 1, std::max(a.y, b.y) + 1);
    }
}

// Adds the accessible items caught by the rectangle, given in content coordinates, to the
// selection and removes none. It writes to the selection vector directly, without calling
// SelectItem or OnItemSelected.
void QoRelDispRenderingBase::SelectItemsInRect(const RECT& rect)
{
    POINT pointer{};
    ::GetCursorPos(&pointer);
    if (window->GetSafeHwnd() != nullptr)
        window->ScreenToClient(&pointer);
    POINT offset;
    window->GetScrollOffset(offset, true);
    // The scroll offset takes the pointer from client to content coordinates, in which the item
    // rectangles are kept.
    pointer.x += offset.x;
    pointer.y += offset.y;
    QoRelDispItem focusCandidate = 0;
    auto& selection = window->SelectionVector();
    for (QoRelDispRenderItemDataBase* data : renderData)
    {
        if (data == nullptr || !IsAccessible(data))
            continue;
        const RECT r = QoRelDispNormalized(data->rect);
        bool taken = false;
        // With rectTouchSelects an overlap is enough, provided the view, if there is one, confirms
        // it. Otherwise both the top-left and the bottom-right corner must lie inside, so the item
        // has to be enclosed.
        if (window->rectTouchSelects)
        {
            RECT overlap;
            taken = ::IntersectRect(&overlap, &r, &rect) &&
                    (data->itemView == nullptr || data->itemView->IntersectsRect(data, rect));
        }
        else
            taken = QoRelDispPtInRect(rect, POINT{r.left, r.top}) &&
                    QoRelDispPtInRect(rect, POINT{r.right, r.bottom});
        if (!taken)
            continue;
        // A later entry overwrites an earlier one, so the focus goes to the last taken item under
        // the pointer. If there is none, the focus stays where it is.
        if (QoRelDispPtInRect(r, pointer))
            focusCandidate = data->item;
        if (std::find(selection.begin(), selection.end(), data->item) == selection.end())
            selection.push_back(data->item);
    }
    if (focusCandidate != 0 && focusCandidate != window->GetFocusItem())
        window->SetFocusItem(focusCandidate);
}

void QoRelDispRenderingBase::SelectAll()
{
    if (!window->IsMultiSelect())
        return;
    auto& selection = window->SelectionVector();
    selection.clear();
    // An item can have a secondary entry beside its primary one, hence the search before each
    // push.
    for (QoRelDispRenderItemDataBase* data : renderData)
        if (data != nullptr && IsAccessible(data) &&
            std::find(selection.begin(), selection.end(), data->item) == selection.end())
            selection.push_back(data->item);
    window->Invalidate(true);
    window->RequestLayout();
}

QoRelDispRenderItemDataBase* QoRelDispRenderingBase::ItemAtPoint(POINT point)
{
    QoRelDispRenderItemDataBase* hit = nullptr;
    // There is no early exit: where entries overlap, the last accessible hit in layout order wins.
    // The plain rectangle test comes first, so that a view is asked only about entries near the
    // point.
    for (QoRelDispRenderItemDataBase* data : renderData)
    {
        if (data == nullptr || data->itemView == nullptr)
            continue;
        if (QoRelDispPtInRect(data->GetHitRect(), point) && data->itemView->HitTestItem(data, point, true) &&
            IsAccessible(data))
            hit = data;
    }
    return hit;
}

// Works like ItemAtPoint but passes over selected items, so that an item lying under a selected
// one can be found.
QoRelDispRenderItemDataBase* QoRelDispRenderingBase::UnselectedItemAtPoint(POINT point)
{
    QoRelDispRenderItemDataBase* hit = nullptr;
    for (QoRelDispRenderItemDataBase* data : renderData)
    {
        if (data == nullptr || data->itemView == nullptr || window->IsItemSelected(data->item))
            continue;
        if (QoRelDispPtInRect(data->GetHitRect(), point) && data->itemView->HitTestItem(data, point, true) &&
            IsAccessible(data))
            hit = data;
    }
    return hit;
}

QoRelDispRenderItemDataBase* QoRelDispRenderingBase::FindRenderData(QoRelDispItem item, bool wantLinked,
                                                                    bool skipHidden, bool skipLocked)
{
    // The map leads to the primary entry, and its layer also decides for the linked one. With
    // wantLinked the result is null if nothing is linked.
    QoRelDispRenderItemDataBase* data = renderData.FindByItem(item);
    if (data == nullptr)
        return nullptr;
    if (data->layer != nullptr &&
        ((skipHidden && !data->layer->visible) || (skipLocked && data->layer->locked)))
        return nullptr;
    return wantLinked ? data->linked : data;
}

// Finds the gap for a drop as the items on its two sides; both null means no gap. Between items
// only bands of dropTolerance at the edges count. With tolerance 4 and siblings at 0..20 and
// 24..44 on the main axis, positions 18 and 25 both give that pair, and 10, inside the first,
// gives neither. Ahead of the first item only after is set, past the last one only before.
void QoRelDispRenderingBase::FindInsertPosition(QoRelDispRenderItemDataBase*& before,
                                                QoRelDispRenderItemDataBase*& after, POINT point)
{
    before = after = nullptr;
    const bool v = window->IsVertical();
    const LONG pos = v ? point.y : point.x;
    const int m = window->dropTolerance;
    auto lo = [v](const QoRelDispRenderItemDataBase* o) { return v ? o->rect.top : o->rect.left; };
    auto hi = [v](const QoRelDispRenderItemDataBase* o) { return v ? o->rect.bottom : o->rect.right; };
    auto inTrailingBand = [&](const QoRelDispRenderItemDataBase* o)
    { return m > 0 && hi(o) - m < pos && pos <= hi(o); };
    // The neighbour of index i in a direction, stepping over a single secondary object.
    auto neighbour = [this](size_t i, int step) -> long long
    {
        long long j = (long long)i + step;
        if (j >= 0 && j < (long long)renderData.size() && renderData[size_t(j)] != nullptr &&
            renderData[size_t(j)]->secondary)
            j += step;
        return (j >= 0 && j < (long long)renderData.size()) ? j : -1;
    };
    // Steps before backwards over entries with another parent, such as the descendants of the
    // previous sibling, until both sides share a parent. If there is no such entry, before ends as
    // null, which is the case for a first child.
    auto siblingRule = [&](long long beforeIndex)
    {
        while (before != nullptr && after != nullptr && before->parentItem != after->parentItem)
        {
            beforeIndex = neighbour(size_t(beforeIndex), -1);
            before = beforeIndex >= 0 ? renderData[size_t(beforeIndex)] : nullptr;
        }
    };
    QoRelDispRenderItemDataBase* remembered = nullptr;
    for (size_t i = 0; i < renderData.size(); ++i)
    {
        QoRelDispRenderItemDataBase* o = renderData[i];
        if (o == nullptr || o->secondary)
            continue;
        const bool inLow = m >= 1 && lo(o) <= pos && pos < lo(o) + m;
        if (inTrailingBand(o))
        {
            before = o;
            const long long next = neighbour(i, 1);
            after = next >= 0 ? renderData[size_t(next)] : nullptr;
            // An entry that is neither sibling nor child of o belongs to another branch, so the
            // gap has nothing after it. If it is a child of o, the gap lies ahead of that child,
            // and o is its parent, not its neighbour.
            if (after != nullptr && after->parentItem != o->parentItem && after->parentItem != o->item)
                after = nullptr;
            if (after != nullptr && after->parentItem == o->item)
                before = nullptr;
            return;
        }
        if (after == nullptr && (pos <= lo(o) || inLow))
        {
            after = o;
            const long long prev = neighbour(i, -1);
            if (prev < 0)
                return;
            QoRelDispRenderItemDataBase* p = renderData[size_t(prev)];
            if (lo(p) <= pos)
                before = p;
            if ((before != nullptr && inTrailingBand(p)) || inLow || (hi(o) < pos && pos < lo(p)))
            {
                siblingRule(prev);
                return;
            }
            // The position lies in no band that belongs to this gap, so the two candidates are
            // withdrawn.
            before = after = nullptr;
            return;
        }
        if (before == nullptr && lo(o) <= pos)
            remembered = o;
    }
    // Reached only if the position is past the leading edge of each primary entry. The remembered
    // one is then the last of them, and it counts only when the position is also past its end.
    if (before == nullptr && remembered != nullptr)
    {
        if (inTrailingBand(remembered) || pos > hi(remembered))
            before = remembered;
    }
}

QoRelDispRenderItemDataBase* QoRelDispRenderingBase::NextItemFromPosition(POINT point)
{
    const bool v = window->IsVertical();
    const LONG pos = v ? point.y : point.x;
    QoRelDispRenderItemDataBase* best = nullptr;
    for (QoRelDispRenderItemDataBase* data : renderData)
    {
        if (data == nullptr || data->secondary)
            continue;
        const LONG edge = v ? data->rect.top : data->rect.left;
        // Takes the nearest leading edge strictly beyond the position, whatever the order of the
        // entries; on a tie the earlier entry stays.
        if (edge > pos && (best == nullptr || edge < (v ? best->rect.top : best->rect.left)))
            best = data;
    }
    return best;
}

QoRelDispRenderItemDataBase* QoRelDispRenderingBase::ItemAtY(LONG y)
{
    // Both limits are exclusive: a rect from 10 to 20 answers for y from 11 to 19.
    for (QoRelDispRenderItemDataBase* data : renderData)
        if (data != nullptr && !data->secondary && data->rect.top < y && y < data->rect.bottom)
            return data;
    return nullptr;
}

int QoRelDispRenderingBase::IndexOfItemAt(POINT clientPoint, bool countSecondary, bool rowOnly)
{
    // From client to content coordinates, because both lookups compare with laid-out rectangles.
    const POINT content{clientPoint.x + window->GetScrollPos(SB_HORZ) - window->GetLeftScrollBarWidth(),
                        clientPoint.y + window->GetScrollPos(SB_VERT)};
    QoRelDispRenderItemDataBase* hit = rowOnly ? ItemAtY(content.y) : ItemAtPoint(content);
    if (hit == nullptr || (hit->secondary && !countSecondary))
        return -1;
    int index = 0;
    for (QoRelDispRenderItemDataBase* data : renderData)
    {
        // Compared before counting, so the index starts at 0. A null entry takes up no number, nor
        // does a secondary one unless countSecondary is set.
        if (data == hit)
            return index;
        if (data != nullptr && (countSecondary || !data->secondary))
            ++index;
    }
    return -1;
}

void QoRelDispRenderingBase::NotifyItemClicked(QoRelDispItem item, bool leftButton)
{
    window->OnItemClicked(item, leftButton);
}

QoRelDispItem QoRelDispRenderingBase::PreviousItem(QoRelDispItem item)
{
    const size_t first = renderData.FindFirstOf(item);
    if (first == 0 || first >= renderData.size())
        return 0;
    // The entry in front may be a secondary one; its item is returned all the same.
    return renderData[first - 1] != nullptr ? renderData[first - 1]->item : 0;
}

QoRelDispItem QoRelDispRenderingBase::NextItem(QoRelDispItem item)
{
    size_t i = renderData.FindFirstOf(item);
    if (i >= renderData.size())
        return 0;
    // Passes over the whole run of entries for this item, so that a secondary entry directly
    // behind the primary one is not taken for the next item.
    while (i < renderData.size() && renderData[i] != nullptr && renderData[i]->item == item)
        ++i;
    return i < renderData.size() && renderData[i] != nullptr ? renderData[i]->item : 0;
}

QoRelDispItem QoRelDispRenderingBase::GetVisibleItem(bool firstOnly)
{
    RECT area;
    window->GetItemAreaRect(area);
    POINT offset;
    window->GetScrollOffset(offset, false);
    // The size of the item area, placed at the scroll offset, is the visible part in content
    // coordinates.
    const RECT visible{offset.x, offset.y, offset.x + (area.right - area.left),
                       offset.y + (area.bottom - area.top)};
    QoRelDispItem found = 0;
    for (QoRelDispRenderItemDataBase* data : renderData)
    {
        if (data == nullptr || data->secondary)
            continue;
        RECT overlap;
        if (::IntersectRect(&overlap, &data->rect, &visible))
        {
            // Without firstOnly the loop runs on, and the last primary item that overlaps the
            // visible part is returned.
            found = data->item;
            if (firstOnly)
                break;
        }
    }
    return found;
}

QoRelDispItem QoRelDispRenderingBase::ItemInDirection(QoRelDispItem item, UINT key)
{
    if (item == 0 || (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN))
        return 0;
    QoRelDispRenderItemDataBase* start = FindRenderData(item, false, true, true);
    if (start == nullptr)
        return 0;
    const RECT& sr = start->rect;
    const POINT s = key == VK_LEFT    ? GetLeftMidPoint(sr)
                    : key == VK_UP    ? GetTopMidPoint(sr)
                    : key == VK_RIGHT ? GetRightMidPoint(sr)
                                      : GetBottomMidPoint(sr);
    const bool sideways = key == VK_LEFT || key == VK_RIGHT;
    const QoRelDispItem root = window->GetRootItem();
    // Costs in 64 bits: the squared sideways term outgrows 32 bits beyond about 92,700 pixels.
    uint64_t bestCost = UINT64_MAX;
    uint64_t bestSide = UINT64_MAX;
    QoRelDispItem best = 0;
    renderData.itemMap.ForEach(
        [&](QoRelDispItem candidate, QoRelDispRenderItemDataBase* data)
        {
            if (candidate == item || data == nullptr)
                return;
            if (candidate == root && !window->keyboardReachesRoot)
                return;
            if (!IsItemNavigable(candidate, data))
                return;
            const RECT& r = data->rect;
            // Measured from the middle of the start's edge on the side of the key. Right, Up and
            // Down want the candidate wholly beyond that point, while Left asks only that its left
            // edge be further left.
            const bool inDirection = key == VK_LEFT    ? r.left < s.x
                                     : key == VK_RIGHT ? s.x < r.left
                                     : key == VK_UP    ? r.bottom < s.y
                                                       : s.y < r.top;
            if (!inDirection)
                return;
            // Becomes the candidate's point nearest to s, found for each axis on its own: the
            // coordinate of s if it is within range, else the closer edge. If s lies inside the
            // candidate, the cost is 0.
            POINT n = s;
            if (!QoRelDispPtInRect(r, s))
            {
                if (!(r.left <= s.x && s.x <= r.right))
                    n.x = std::llabs((long long)s.x - r.left) < std::llabs((long long)s.x - r.right)
                              ? r.left
                              : r.right;
                if (!(r.top <= s.y && s.y < r.bottom))
                    n.y = std::llabs((long long)s.y - r.top) < std::llabs((long long)s.y - r.bottom)
                              ? r.top
                              : r.bottom;
            }
            const uint64_t dx = uint64_t(std::llabs((long long)s.x - n.x));
            const uint64_t dy = uint64_t(std::llabs((long long)s.y - n.y));
            const uint64_t along = sideways ? dx : dy;
            const uint64_t side = sideways ? dy : dx;
            // The distance along the key's direction plus about a quarter of the squared distance
            // to the side, which favours items straight ahead. One in line and 40 pixels away
            // costs 40; one 20 away but 10 to the side costs 20 + (5 * 10) / 2 = 45 and loses.
            const uint64_t cost = along + ((side / 2) * side) / 2;
            // Equal candidates go to the lowest item, whatever the map's order.
            if (cost < bestCost ||
                (cost == bestCost && (side < bestSide || (side == bestSide && candidate < best))))
            {
                bestCost = cost;
                bestSide = side;
                best = candidate;
            }
        });
    return best;
}

bool QoRelDispRenderingBase::IsItemNavigable(QoRelDispItem, QoRelDispRenderItemDataBase* data)
{
    if (data == nullptr || !IsAccessible(data))
        return false;
    if (data->itemView == nullptr)
        return true;
    const int kind = data->itemView->GetKind();
    // The arrow keys pass over views of kind 4 and of kind 3, the kind that HasWaypointParent
    // looks for in a parent.
    return kind != 3 && kind != 4;
}

bool QoRelDispRenderingBase::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const QoRelDispItem focus = window->GetFocusItem();
    switch (key)
    {
    case VK_SHIFT:
        if (window->IsMultiSelect())
        {
            // Fixes the end from which SelectRange extends the selection; without a focus item the
            // anchor is cleared, and SelectRange then does nothing.
            if (focus != 0)
                window->SetAnchorItem(focus);
            else
                window->SetAnchorItem(0);
            return true;
        }
        break;
    case VK_ESCAPE:
        if (window->IsEditing())
            return true;
        break;
    case VK_SPACE:
        // Ctrl+Space toggles the focused item, which complements Ctrl+Up and Ctrl+Down below: they
        // move the focus without selecting.
        if (IsCtrlMulti())
        {
            if (focus != 0)
            {
                if (window->IsItemSelected(focus))
                    window->RemoveFromSelection(focus);
                else
                    window->SelectItem(focus, false, false);
            }
            window->Invalidate(true);
            return true;
        }
        break;
    // The four scrolling keys break instead of returning, so after the scroll they still reach the
    // view of a single selected item, and its answer becomes the result.
    case VK_PRIOR:
        window->Scroll(SB_VERT, SB_PAGEUP, 0);
        break;
    case VK_NEXT:
        window->Scroll(SB_VERT, SB_PAGEDOWN, 0);
        break;
    case VK_HOME:
        window->Scroll(SB_VERT, SB_TOP, 0);
        break;
    case VK_END:
        window->Scroll(SB_VERT, SB_BOTTOM, 0);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (focus != 0)
        {
            // Left and Right select the neighbour even while Ctrl is down, unlike Up and Down.
            if (QoRelDispItem next = ItemInDirection(focus, key))
                window->SelectItem(next, true, false);
            window->RedrawWindow(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
        return true;
    case VK_UP:
    case VK_DOWN:
        if (focus != 0)
        {
            const QoRelDispItem next = ItemInDirection(focus, key);
            if (IsCtrlMulti())
            {
                // Without a neighbour the focus stays where it is.
                if (next != 0)
                    window->SetFocusItem(next);
            }
            else if (next != 0)
                window->SelectItem(next, true, false);
            window->Invalidate(true);
        }
        return true;
    default:
        break;
    }
    // A key not consumed above goes to a view only if exactly one item is selected, since
    // otherwise there is no single receiver.
    if (window->GetSelectedCount() == 1)
    {
        const QoRelDispItem item = window->GetFirstSelectedItem();
        if (QoRelDispItemViewBase_NoCellId* view = window->GetItemView(item))
            return view->OnKeyDown(item, key, repeat, flags);
    }
    return false;
}

bool QoRelDispRenderingBase::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (window->GetSelectedCount() != 1)
        return false;
    const QoRelDispItem item = window->GetFirstSelectedItem();
    QoRelDispItemViewBase_NoCellId* view = window->GetItemView(item);
    return view != nullptr && view->OnKeyUp(item, key, repeat, flags);
}

bool QoRelDispRenderingBase::OnChar(UINT ch, UINT repeat, UINT flags)
{
    const QoRelDispItem focus = window->GetFocusItem();
    switch (ch)
    {
    case u'+':
        if (focus != 0)
        {
            window->SetItemExpanded(focus, true);
            window->OnItemExpansionChanged(focus, true);
            window->EnsureItemVisible(focus, true);
        }
        return true;
    case u'-':
        if (focus != 0)
        {
            window->SetItemExpanded(focus, false);
            // Without an entry for the focused item there is nothing to announce or scroll to. The
            // layer does not matter here, hence no skipping of hidden or locked items.
            if (FindRenderData(focus, false, false, false) != nullptr)
            {
                window->OnItemExpansionChanged(focus, false);
                window->EnsureItemVisible(focus, false);
            }
        }
        return true;
    case u'*':
        if (focus != 0)
        {
            window->ExpandAllBelow(focus);
            if (FindRenderData(focus, false, false, false) != nullptr)
            {
                window->OnItemExpansionChanged(focus, true);
                window->EnsureItemVisible(focus, true);
            }
        }
        return true;
    case u'/':
        // Unless collapseAllKey is set, the slash is an ordinary character and goes on to the
        // focused item's view.
        if (window->collapseAllKey)
        {
            if (focus != 0)
            {
                window->CollapseAllBelow(focus);
                window->RequestLayout();
                window->Invalidate(true);
            }
            return true;
        }
        break;
    default:
        break;
    }
    if (focus == 0)
        return false;
    // Characters go to the focused item, whereas OnKeyDown passes keys to the single selected one.
    // On a hidden or locked layer the item receives none.
    QoRelDispRenderItemDataBase* data = FindRenderData(focus, false, true, true);
    if (data == nullptr || data->itemView == nullptr)
        return false;
    return data->itemView->OnChar(focus, ch, repeat, flags);
}

void QoRelDispRenderingBase::KeepCursorOverContent(POINT before, bool secondary)
{
    if (!(secondary ? window->keepCursorOverSecondary : window->keepCursorOverMain))
        return;
    POINT after;
    window->GetScrollOffset(after, false);
    if (after.x == before.x && after.y == before.y)
        return;
    POINT cursor{};
    // The cursor follows the content. If the offset went from y 100 to 130, the content moved up
    // by 30 pixels, and the cursor moves by 100 - 130 = -30.
    if (GetCursorPos(&cursor))
        SetCursorPos(cursor.x + (before.x - after.x), cursor.y + (before.y - after.y));
}

bool QoRelDispRenderingBase::OnLButtonDown(UINT flags, POINT point)
{
    QoRelDispRenderItemDataBase* o = ItemAtPoint(point);
    // The window is asked first about a press on empty ground; if it takes the press, the
    // selection stays as it is.
    if (o == nullptr && window->OnBackgroundButtonDown(true, point))
        return true;
    const bool ctrlToggle = IsCtrlToggle(flags);
    POINT before;
    window->GetScrollOffset(before, false);
    bool result = false;
    if (o != nullptr)
    {
        // From here on only these copies are used, not o: Replace and Clear delete entries, so one
        // found before the selection calls should not be relied on after them.
        const QoRelDispItem i = o->item;
        const bool p = o->secondary;
        window->SetPendingSelect(0);
        window->SetPendingDeselect(0);
        const bool selected = window->IsItemSelected(i);
        // Pressing one of several selected items must not break up the selection yet, so the
        // change is only noted: a deselect with Ctrl, a select without it. In the remaining cases
        // the item is selected at once, except that a secondary entry needs
        // SelectsOnSecondaryClick to agree.
        if (selected || !window->DefersSelectionOnPress(i))
        {
            if (selected && (flags & MK_CONTROL) != 0 && window->ctrlClickToggles &&
                window->GetSelectedCount() > 1)
                window->SetPendingDeselect(i);
            else if (!ctrlToggle && window->IsMultiSelect() && window->GetSelectedCount() > 1 && selected &&
                     (!p || SelectsOnSecondaryClick(i)))
                window->SetPendingSelect(i);
            else if (!p || SelectsOnSecondaryClick(i))
                window->SelectItem(i, !ctrlToggle, true);
        }
        else
            window->SetPendingSelect(i);
        NotifyItemClicked(i, true);
        // For a secondary hit this gives the data linked to the primary entry. It is null on a
        // hidden or locked layer, and the view is then not told.
        QoRelDispRenderItemDataBase* r = FindRenderData(i, p, true, true);
        if (r != nullptr && r->itemView != nullptr)
            result = r->itemView->OnLButtonDown(i, flags, point);
        KeepCursorOverContent(before, p);
        return result;
    }
    if (window->ClearsOnEmptyClick() && !ctrlToggle)
        window->ClearSelection();
    KeepCursorOverContent(before, false);
    return false;
}

bool QoRelDispRenderingBase::OnLButtonUp(UINT flags, POINT point)
{
    QoRelDispRenderItemDataBase* o = ItemAtPoint(point);
    if (o == nullptr)
        return false;
    const QoRelDispItem item = o->item;
    // The change that the press held back takes place now; 0 stands for nothing pending. The click
    // is announced again because the selection differs from what it was at the press.
    if (window->GetPendingSelect() != 0)
    {
        window->SelectItem(item, true, true);
        NotifyItemClicked(item, true);
        window->SetPendingSelect(0);
    }
    if (window->GetPendingDeselect() != 0)
    {
        window->RemoveFromSelection(item);
        NotifyItemClicked(item, true);
        window->SetPendingDeselect(0);
    }
    QoRelDispRenderItemDataBase* r = FindRenderData(item, o->secondary, true, true);
    return r != nullptr && r->itemView != nullptr && r->itemView->OnLButtonUp(item, flags, point);
}

bool QoRelDispRenderingBase::OnLButtonDblClk(UINT flags, POINT point)
{
    QoRelDispRenderItemDataBase* o = ItemAtPoint(point);
    if (o == nullptr)
        return window->OnBackgroundDoubleClick(true, point);
    if (o->item == 0)
        return false;
    // A double click on a selected item leaves the selection alone; otherwise Ctrl decides, as for
    // a single press, how the item is selected.
    if (!window->IsItemSelected(o->item))
        window->SelectItem(o->item, !IsCtrlToggle(flags), true);
    QoRelDispRenderItemDataBase* r = FindRenderData(o->item, o->secondary, true, true);
    return r != nullptr && r->itemView != nullptr && r->itemView->OnLButtonDblClk(o->item, flags, point);
}

bool QoRelDispRenderingBase::OnRButtonDown(UINT flags, POINT point)
{
    QoRelDispRenderItemDataBase* o = ItemAtPoint(point);
    const bool ctrlToggle = IsCtrlToggle(flags);
    POINT before;
    window->GetScrollOffset(before, false);
    if (o == nullptr)
    {
        if (window->OnBackgroundButtonDown(false, point))
            return true;
        if (window->ClearsOnEmptyClick() && !ctrlToggle)
            window->ClearSelection();
        return false;
    }
    // Done before the click is announced and the view is called, so that both see the updated
    // selection.
    SelectOnClick(o, ctrlToggle);
    bool result = false;
    QoRelDispRenderItemDataBase* r = FindRenderData(o->item, o->secondary, true, true);
    if (r != nullptr)
    {
        NotifyItemClicked(o->item, false);
        if (r->item != 0 && r->itemView != nullptr)
            result = r->itemView->OnRButtonDown(o->item, flags, point);
    }
    KeepCursorOverContent(before, o->secondary);
    return result;
}

bool QoRelDispRenderingBase::OnRButtonUp(UINT flags, POINT point)
{
    // The release goes to the view of the hit entry itself; there is no change of selection and no
    // second lookup as in the press handler.
    QoRelDispRenderItemDataBase* o = ItemAtPoint(point);
    return o != nullptr && o->itemView != nullptr && o->itemView->OnRButtonUp(o->item, flags, point);
}

bool QoRelDispRenderingBase::OnRButtonDblClk(UINT flags, POINT point)
{
    QoRelDispRenderItemDataBase* o = ItemAtPoint(point);
    if (o == nullptr)
        return window->OnBackgroundDoubleClick(false, point);
    if (!window->IsItemSelected(o->item))
        window->SelectItem(o->item, true, false);
    QoRelDispRenderItemDataBase* r = FindRenderData(o->item, o->secondary, true, true);
    return r != nullptr && r->itemView != nullptr && r->itemView->OnRButtonDblClk(o->item, flags, point);
}

// Rebuilds the selection as the anchor snapshot plus the entries from the anchor to the item in
// layout order. Starting from the snapshot lets a range shrink again when the item moves closer to
// the anchor. The old selection is kept aside to tell which items changed.
void QoRelDispRenderingBase::SelectRange(QoRelDispItem item)
{
    const QoRelDispItem anchor = window->GetAnchorItem();
    if (item == 0 || anchor == 0)
        return;
    auto& selection = window->SelectionVector();
    const std::vector<QoRelDispItem> old = selection;
    selection = window->GetAnchorSnapshot();
    size_t i = 0;
    // Finds whichever end comes first, so the range works in both directions. With the order A B C
    // D, anchor C and item A, the walk starts at A, takes C as the other end and adds A, B and C.
    while (i < renderData.size() &&
           !(renderData[i] != nullptr && (renderData[i]->item == anchor || renderData[i]->item == item)))
        ++i;
    if (i < renderData.size())
    {
        const QoRelDispItem otherEnd = renderData[i]->item == anchor ? item : anchor;
        QoRelDispItem previous = 0;
        bool first = true;
        for (; i < renderData.size(); ++i)
        {
            QoRelDispRenderItemDataBase* data = renderData[i];
            if (data == nullptr)
                continue;
            const QoRelDispItem current = data->item;
            // Neighbouring entries of the same item, such as a primary and its secondary one, are
            // handled once; the search in the selection catches repeats further apart.
            const bool repeated = !first && current == previous;
            previous = current;
            first = false;
            if (!repeated && std::find(selection.begin(), selection.end(), current) == selection.end())
            {
                selection.push_back(current);
                // Announced only if it was not selected before the call, so items that stay
                // selected cause no notification.
                if (std::find(old.begin(), old.end(), current) == old.end())
                    window->OnItemSelected(current);
            }
            // Checked after the item is added, so the far end belongs to the range. If both ends
            // are the same item, the walk stops at its first entry.
            if (current == otherEnd)
                break;
        }
    }
    // Runs once the new selection is complete, so an item that was dropped with the snapshot and
    // then added again by the range does not count as gone.
    for (QoRelDispItem gone : old)
        if (std::find(selection.begin(), selection.end(), gone) == selection.end())
            window->OnItemDeselected(gone);
    window->SetFocusItem(item);
    window->Invalidate(true);
}

RECT QoRelDispRenderingBase::GetDisplayExtent() const
{
    const RECT& e = renderData.bounds;
    // One pixel wider on the left and right: bounds from 0 to 100 give -1 to 101. Top and bottom
    // are unchanged.
    return RECT{e.left - 1, e.top, e.right + 1, e.bottom};
}

RECT QoRelDispRenderingBase::GetItemsBoundingRect(std::vector<QoRelDispItem> items) const
{
    RECT bounds{};
    bool any = false;
    for (const QoRelDispRenderItemDataBase* data : renderData)
    {
        // Secondary entries of a wanted item count too, so the result covers each place where it
        // is laid out. Without a match it is an all-zero rectangle.
        if (data == nullptr || std::find(items.begin(), items.end(), data->item) == items.end())
            continue;
        const RECT r = QoRelDispNormalized(data->rect);
        QoRelDispTakeIn(bounds, r, any);
    }
    return bounds;
}

// Measures the entries afresh and leaves the stored bounds alone; SetExtent is the step that
// stores a result.
RECT QoRelDispRenderingBase::ComputeExtent() const
{
    RECT bounds{};
    bool any = false;
    for (const QoRelDispRenderItemDataBase* data : renderData)
    {
        if (data == nullptr)
            continue;
        const RECT r = QoRelDispNormalized(data->rect);
        QoRelDispTakeIn(bounds, r, any);
    }
    return bounds;
}

void QoRelDispRenderingBase::SetExtent(const RECT& rect)
{
    renderData.bounds = rect;
    // The scroll bars depend on the extent, so they are updated after it is stored. Before
    // SetWindow there is no window to update.
    if (window != nullptr)
        window->UpdateScrollBars();
}

void QoRelDispRenderingBase::SelectOnClick(QoRelDispRenderItemDataBase* data, bool keep)
{
    // An existing selection survives if the item is part of it or if keep is set, so a right press
    // on one of several selected items leaves them all selected. With nothing selected the item is
    // selected even when keep is set.
    if (window->GetSelectedCount() > 0 && (keep || window->IsItemSelected(data->item)))
        return;
    window->SelectItem(data->item, true, true);
}
