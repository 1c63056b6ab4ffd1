/*
 * Arranges the child windows of a resizable dialog through a tree of elements: items that hold one
 * control, and containers that put children in a row, in a column, on top of each other or on
 * switched pages. Sizes passed through the tree are growth over the designed size, not absolute
 * sizes. Init reads the designed rectangles, ComputeMinMax gathers limits from the leaves upwards,
 * and Place hands the growth down by weight until the items move their windows. Init has to come
 * before ComputeTrackSizes and Place, which use the limits it gathers. Containers own their
 * children, and the layout owns the root.
 */
#include "gui/controls/QoDialogLayout.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "gui/controls/QoGuiDrawing.h"
#include "platform/mfc/Wnd.h"

namespace
{
// The window behind a handle, or null once it is gone: layouts outlive the dialogs they arrange.
CWnd* LiveWindow(HWND window)
{
    // FromHandle may return a temporary object that MFC deletes at idle time, so the elements keep
    // the HWND and look the CWnd up again for each use.
    return IsWindow(window) ? CWnd::FromHandle(window) : nullptr;
}

// Adds two limits where INT_MAX means "no limit".
int SaturatedAdd(int a, int b)
{
    // An unlimited operand has to stay unlimited: INT_MAX plus -5 would otherwise become a finite
    // limit just below INT_MAX.
    if (a == INT_MAX || b == INT_MAX)
        return INT_MAX;
    int64_t sum = int64_t(a) + b;
    return int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

bool SameSize(SIZE a, SIZE b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

using Children = std::vector<std::unique_ptr<QoDialogLayoutElem>>;

// Horizontal and vertical containers alike, with the main axis chosen by `vertical`: along it a
// container grows only through weighted children, across it only when it has a weight itself.
void LineComputeMinMax(bool vertical, const Children& children, int ownWeight, SIZE& minSize, SIZE& maxSize,
                       std::vector<size_t>& order, std::vector<int>& sizes)
{
    // Both limits are rebuilt from the children, so a maximum set directly on a row or column is
    // overwritten here. The overlay treats its maximum differently.
    minSize = SIZE{0, 0};
    maxSize = SIZE{0, 0};
    for (const auto& child : children)
    {
        // The child has to be measured first, because its limits are read right after this call.
        child->ComputeMinMax();
        SIZE childMin = child->GetMinSize();
        SIZE childMax = child->GetMaxSize();
        // Minima add up along the main axis, while across it the largest one counts: minima of 10
        // and 20 give 30 along and 20 across.
        AxisCoord(minSize, vertical) =
            SaturatedAdd(AxisCoord(minSize, vertical), AxisCoord(childMin, vertical));
        AxisCoord(minSize, !vertical) =
            std::max(AxisCoord(minSize, !vertical), AxisCoord(childMin, !vertical));
        // A child without weight takes no share of the growth, so it adds nothing to the maximum,
        // however large its own is. A weighted child with maximum 50 beside an unweighted,
        // unlimited one gives 50.
        if (AxisCoord(maxSize, vertical) != INT_MAX)
            AxisCoord(maxSize, vertical) = SaturatedAdd(
                AxisCoord(maxSize, vertical), child->GetWeight() > 0 ? AxisCoord(childMax, vertical) : 0);
        // Without a weight of its own the container keeps 0 here and is lifted to its minimum
        // below, so it does not grow across. Spacers are not present and do not raise this
        // maximum.
        if (ownWeight > 0 && child->IsPresent())
            AxisCoord(maxSize, !vertical) =
                std::max(AxisCoord(maxSize, !vertical), AxisCoord(childMax, !vertical));
    }
    // The maximum must not fall below the minimum. If no child has a weight, the two become equal
    // along the main axis and the container has a fixed size there.
    maxSize.cx = std::max(maxSize.cx, minSize.cx);
    maxSize.cy = std::max(maxSize.cy, minSize.cy);

    // Children with small maxima are served first, so that what they cannot take passes on to the
    // larger ones; equal keys keep the declaration order.
    order.resize(children.size());
    sizes.assign(children.size(), 0);
    std::iota(order.begin(), order.end(), size_t(0));
    // Children without weight get key 0 and so sort before weighted children with a positive
    // maximum; they take nothing from the growth.
    auto key = [&](size_t index)
    {
        const QoDialogLayoutElem& child = *children[index];
        return child.GetWeight() > 0 ? int(AxisCoord(child.GetMaxSize(), vertical)) : 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
}

// Divides the growth along the main axis in two passes: the first computes the shares in the order
// of the maxima, the second places the children in declaration order.
void LinePlace(bool vertical, const Children& children, int totalWeight, POINT position, POINT offset,
               SIZE size, SIZE extra, SIZE& outerSize, std::vector<size_t>& order, std::vector<int>& sizes)
{
    // Children added or removed since the last ComputeMinMax are served in declaration order.
    if (order.size() != children.size())
    {
        order.resize(children.size());
        std::iota(order.begin(), order.end(), size_t(0));
    }
    // sizes is indexed by the child's position, order by the rank in which the children are
    // served.
    sizes.assign(children.size(), 0);

    int remaining = AxisCoord(size, vertical);
    int weights = totalWeight;
    for (size_t k = 0; k < order.size(); ++k)
    {
        QoDialogLayoutElem& child = *children[order[k]];
        int weight = child.GetWeight();
        // With 100 to share among three children of weight 1, the first gets 100/3 = 33, the
        // second 134/2 - 67/2 = 34 and the last the remaining 33, so nothing is lost to rounding.
        int64_t share = 0;
        // Each share is the difference of two running totals, so that the shares add up to the
        // growth exactly; 64 bits keep the products from overflowing.
        if (weights > 0 && weight > 0)
            share = int64_t(weight) * int64_t(k + 1) * remaining / weights -
                    int64_t(weight) * int64_t(k) * remaining / weights;
        // What a child cannot take stays in remaining. With 90 to share, weights 1 and 2 and a
        // maximum of 10 on the first, the first gets 10 and the second 80 instead of 60.
        share = std::min<int64_t>(share, AxisCoord(child.GetMaxSize(), vertical));
        // remaining can be negative when the container is smaller than designed. The upper bound
        // is then raised to 0, since std::clamp needs its bounds in order, and the share becomes
        // 0.
        share = std::clamp<int64_t>(share, 0, std::max(remaining, 0));
        sizes[order[k]] = int(share);
        // The child's weight leaves the divisor together with its share, so the children still to
        // come divide the rest by their own weights alone.
        weights -= weight;
        remaining -= int(share);
    }

    // Positions have to follow the declaration order, not the order of serving, so they are summed
    // up in a separate pass once all shares are known.
    int run = 0;
    for (size_t i = 0; i < children.size(); ++i)
    {
        QoDialogLayoutElem& child = *children[i];
        POINT at{position.x + offset.x, position.y + offset.y};
        AxisCoord(at, vertical) += run;
        SIZE growth{0, 0};
        // The extra size is not divided like the growth: each child gets it in full on top of its
        // share, and the running position moves on by the same amount.
        AxisCoord(growth, vertical) = sizes[i] + AxisCoord(extra, vertical);
        AxisCoord(growth, !vertical) = AxisCoord(size, !vertical) + AxisCoord(extra, !vertical);
        child.Place(at.x, at.y, growth.cx, growth.cy);
        run += sizes[i] + AxisCoord(extra, vertical);
        AxisCoord(outerSize, !vertical) =
            std::max(AxisCoord(outerSize, !vertical), AxisCoord(child.GetOuterSize(), !vertical));
    }
    AxisCoord(outerSize, vertical) = run;
}

// Keeps the serving order and the shares in step with the children after a removal: taking child 1
// out of the order 2, 0, 1 leaves 2, 0, which is renumbered to 1, 0.
void LineRemoved(const std::vector<size_t>& removed, std::vector<size_t>& order, std::vector<int>& sizes)
{
    // Later positions first, so that the earlier ones still name the same children.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
    {
        size_t gone = *it;
        order.erase(std::remove(order.begin(), order.end(), gone), order.end());
        for (size_t& index : order)
            if (index > gone)
                --index;
        if (gone < sizes.size())
            sizes.erase(sizes.begin() + std::ptrdiff_t(gone));
    }
}
} // namespace

// --- element ---

QoDialogLayoutElem::QoDialogLayoutElem(int id, int weight) : m_id(id), m_weight(std::max(weight, 0)) {}

QoDialogLayoutElem::~QoDialogLayoutElem() = default;

void QoDialogLayoutElem::RecomputeWeights() {}

int QoDialogLayoutElem::GetWeight() const
{
    return m_weight;
}

void QoDialogLayoutElem::SetWeight(int weight)
{
    // A negative weight would turn the shares of the other children negative.
    weight = std::max(weight, 0);
    // The parent gets the difference, so it must be told before m_weight changes: going from 1 to
    // 3 passes 2.
    if (m_parent != nullptr)
        m_parent->AdjustTotalWeight(weight - m_weight);
    m_weight = weight;
}

SIZE QoDialogLayoutElem::GetMinSize() const
{
    return m_minSize;
}

SIZE QoDialogLayoutElem::GetMaxSize() const
{
    return m_maxSize;
}

SIZE QoDialogLayoutElem::GetSize() const
{
    return m_size;
}

SIZE QoDialogLayoutElem::GetExtra() const
{
    return m_extra;
}

SIZE QoDialogLayoutElem::GetOuterSize() const
{
    return m_outerSize;
}

POINT QoDialogLayoutElem::GetPosition() const
{
    return m_position;
}

POINT QoDialogLayoutElem::GetOffset() const
{
    return m_offset;
}

POINT QoDialogLayoutElem::GetActualPosition() const
{
    return m_actualPosition;
}

void QoDialogLayoutElem::SetMaxSize(const SIZE* size)
{
    if (size != nullptr)
        m_maxSize = *size;
}

void QoDialogLayoutElem::SetMaxWidth(int cx)
{
    m_maxSize.cx = cx;
}

void QoDialogLayoutElem::SetMaxHeight(int cy)
{
    m_maxSize.cy = cy;
}

// Common first step of the Place methods: it limits the growth and stores the position with and
// without the offset.
void QoDialogLayoutElem::ClampAndStore(int x, int y, int cx, int cy)
{
    // The minimum is applied last and wins over a smaller maximum: with minimum 20 and maximum 10
    // a request for 15 gives 20.
    cx = std::max<int>(std::min<int>(cx, m_maxSize.cx), m_minSize.cx);
    cy = std::max<int>(std::min<int>(cy, m_maxSize.cy), m_minSize.cy);
    m_size = SIZE{cx, cy};
    m_position = POINT{x, y};
    m_actualPosition = POINT{x + m_offset.x, y + m_offset.y};
    // Containers collect the outer size of their children with a maximum, so it has to start from
    // zero at each placing.
    m_outerSize = SIZE{0, 0};
}

// Takes the offset from a rectangle. An element placed at non-negative coordinates moves back by
// the right and bottom edges, so {0, 0, 30, 20} gives (-30, -20); otherwise the left and top edges
// are the offset.
void QoDialogLayoutElem::SetOffsetFromRect(int id, const RECT* rect)
{
    if (id != m_id || rect == nullptr)
        return;
    POINT offset = m_position.x >= 0 && m_position.y >= 0 ? POINT{-rect->right, -rect->bottom}
                                                          : POINT{rect->left, rect->top};
    if (SamePoint(offset, m_offset))
        return;
    m_offset = offset;
    PlaceAgain();
}

// An unchanged offset returns early, which spares a new placing of the element and its children.
void QoDialogLayoutElem::SetOffset(int id, POINT offset)
{
    if (id != m_id || SamePoint(offset, m_offset))
        return;
    m_offset = offset;
    PlaceAgain();
}

void QoDialogLayoutElem::SetExtra(int id, SIZE extra)
{
    if (id != m_id || SameSize(extra, m_extra))
        return;
    m_extra = extra;
    PlaceAgain();
}

// Clears offset and extra size together, so that the element is placed once and not twice.
void QoDialogLayoutElem::ResetOwnAdjustments()
{
    if (SamePoint(m_offset, POINT{0, 0}) && SameSize(m_extra, SIZE{0, 0}))
        return;
    m_offset = POINT{0, 0};
    m_extra = SIZE{0, 0};
    PlaceAgain();
}

void QoDialogLayoutElem::ResetAdjustments(int id)
{
    if (id == m_id)
        ResetOwnAdjustments();
}

void QoDialogLayoutElem::ResetAllAdjustments()
{
    ResetOwnAdjustments();
}

// An element without children has nothing to remove; containers override this.
void QoDialogLayoutElem::RemoveChild(QoDialogLayoutElem* child)
{
    (void)child;
}

void QoDialogLayoutElem::AdjustTotalWeight(int delta)
{
    (void)delta;
}

void QoDialogLayoutElem::Show(bool visible)
{
    (void)visible;
}

void QoDialogLayoutElem::SelectPage(int switchId, int index, bool apply)
{
    (void)switchId;
    (void)index;
    (void)apply;
}

void QoDialogLayoutElem::ApplyPages() {}

QoDialogLayoutElem* QoDialogLayoutElem::FindById(int id)
{
    return id == m_id ? this : nullptr;
}

// --- item ---

QoDialogLayoutItem::QoDialogLayoutItem(int id, int weight) : QoDialogLayoutElem(id, weight) {}

// Reads the control's designed rectangle in the dialog's client coordinates; later placings start
// from it, so the controls must still be where the design put them. A spacer has id 0 and is
// skipped.
void QoDialogLayoutItem::Init(CWnd* dialog, QoDialogLayout* layout)
{
    if (dialog == nullptr || layout == nullptr || m_id == 0)
        return;
    CWnd* control = dialog->GetDlgItem(m_id);
    // A control missing from this opening leaves no window of an earlier one behind.
    m_window = control != nullptr ? control->m_hWnd : nullptr;
    if (control == nullptr)
    {
        m_designRect = m_currentRect = RECT{0, 0, 0, 0};
        return;
    }
    CRect rect;
    control->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    m_designRect = m_currentRect = rect;
}

// An item with an id counts as present even when the dialog has no such control; a spacer, with id
// 0 and no window, does not.
bool QoDialogLayoutItem::IsPresent() const
{
    return m_window != nullptr || m_id != 0;
}

// x and y shift the control from its designed place and cx and cy are added to its designed size.
// A design of {10, 10, 60, 30} placed with (5, 0, 20, 0) becomes {15, 10, 85, 30} if limits and
// adjustments leave these values alone.
void QoDialogLayoutItem::Place(int x, int y, int cx, int cy)
{
    ClampAndStore(x, y, cx, cy);
    // The extra size is added after the clamping, so it can take the control beyond its maximum.
    m_outerSize = SIZE{m_size.cx + m_extra.cx, m_size.cy + m_extra.cy};
    if (m_window == nullptr)
        return;
    int ax = m_actualPosition.x;
    int ay = m_actualPosition.y;
    m_currentRect = RECT{ax + m_designRect.left, ay + m_designRect.top,
                         ax + m_designRect.right + m_outerSize.cx, ay + m_designRect.bottom + m_outerSize.cy};
    // Moves without repainting; the caller has to redraw the dialog. The rectangle is stored even
    // if the window is gone.
    if (CWnd* window = LiveWindow(m_window))
        window->MoveWindow(&m_currentRect, FALSE);
}

void QoDialogLayoutItem::Show(bool visible)
{
    m_visible = visible;
    CWnd* window = LiveWindow(m_window);
    if (window == nullptr)
        return;
    window->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    // A hidden control may have been placed without a repaint, so it is put on its current
    // rectangle again and painted.
    if (visible)
        window->MoveWindow(&m_currentRect, TRUE);
}

// Cuts the control's area out of the clip region, so that drawing the background through dc does
// not paint over it. Hidden controls are left in, because the background must cover their area.
void QoDialogLayoutItem::ExcludeFromClip(CDC* dc)
{
    CWnd* window = LiveWindow(m_window);
    if (dc != nullptr && window != nullptr && window->IsWindowVisible())
        dc->ExcludeClipRect(&m_currentRect);
}

// Puts another window in the place of the control. The new window should have the same parent,
// since the rectangle is in that parent's client coordinates.
bool QoDialogLayoutItem::ReplaceControl(int id, HWND window)
{
    if (id != m_id)
        return false;
    CWnd* old = LiveWindow(m_window);
    if (old != nullptr)
        old->ShowWindow(SW_HIDE);
    // Inserting the new window behind the old one in the z-order keeps its place in the tab order.
    // It takes over the visibility last set through Show.
    if (CWnd* replacement = LiveWindow(window))
        replacement->SetWindowPos(old, m_currentRect.left, m_currentRect.top,
                                  m_currentRect.right - m_currentRect.left,
                                  m_currentRect.bottom - m_currentRect.top,
                                  SWP_NOACTIVATE | (m_visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    m_window = window;
    return true;
}

// Moves the control to another parent and converts its stored rectangles, so that they name the
// same place on the screen.
bool QoDialogLayoutItem::Reparent(int id, HWND newParent)
{
    if (id != m_id || newParent == nullptr || m_window == nullptr)
        return false;
    CWnd* window = LiveWindow(m_window);
    CWnd* parent = LiveWindow(newParent);
    // The old parent has to be fetched before SetParent, after which GetParent would give the new
    // one.
    CWnd* oldParent = window != nullptr ? window->GetParent() : nullptr;
    if (parent == nullptr || oldParent == nullptr)
        return false;
    POINT oldOrigin{0, 0};
    POINT newOrigin{0, 0};
    oldParent->ClientToScreen(&oldOrigin);
    parent->ClientToScreen(&newOrigin);
    // SetParent returns null on failure; the rectangles then stay in the old parent's coordinates.
    if (window->SetParent(parent) == nullptr)
        return false;
    // With the old client origin at (100, 100) and the new one at (120, 130) the shift is (-20,
    // -30), so a left edge of 50 becomes 30. The window itself gets the new rectangle at the next
    // Place or Show.
    int dx = oldOrigin.x - newOrigin.x;
    int dy = oldOrigin.y - newOrigin.y;
    OffsetRect(&m_designRect, dx, dy);
    OffsetRect(&m_currentRect, dx, dy);
    return true;
}

// --- containers ---

QoDialogLayoutContainer::~QoDialogLayoutContainer() = default;

// Takes ownership of the child if it is accepted. A null child or one that already has a parent is
// refused and stays the caller's.
bool QoDialogLayoutContainer::Adopt(QoDialogLayoutElem* child)
{
    if (child == nullptr || child->m_parent != nullptr)
        return false;
    // Adding an element below itself would make a cycle, in which the recursive calls would not
    // end and the elements would own each other.
    for (const QoDialogLayoutElem* up = this; up != nullptr; up = up->m_parent)
        if (up == child)
            return false;
    m_children.emplace_back(child);
    child->m_parent = this;
    return true;
}

// Leaves m_totalWeight as it is; the row, column and overlay versions also account for the child's
// weight.
void QoDialogLayoutContainer::AddChild(QoDialogLayoutElem* child)
{
    Adopt(child);
}

// Unlinks the child without deleting it, so ownership goes back to the caller. Returns the
// positions it had, which derived classes need to correct their indices; the list is empty if it
// was not a child here.
std::vector<size_t> QoDialogLayoutContainer::TakeOut(QoDialogLayoutElem* child)
{
    std::vector<size_t> removed;
    if (child == nullptr)
        return removed;
    size_t kept = 0;
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        if (m_children[i].get() == child)
        {
            m_children[i].release();
            removed.push_back(i);
            continue;
        }
        // Before the first removal this moves an entry onto itself, which leaves a unique_ptr
        // unchanged.
        m_children[kept++] = std::move(m_children[i]);
    }
    m_children.resize(kept);
    if (!removed.empty())
        child->m_parent = nullptr;
    return removed;
}

void QoDialogLayoutContainer::RemoveChild(QoDialogLayoutElem* child)
{
    TakeOut(child);
}

void QoDialogLayoutContainer::Init(CWnd* dialog, QoDialogLayout* layout)
{
    for (const auto& child : m_children)
        child->Init(dialog, layout);
}

// Works from the bottom up, as the weight of a nested container may depend on its children.
void QoDialogLayoutContainer::RecomputeWeights()
{
    m_totalWeight = 0;
    for (const auto& child : m_children)
    {
        child->RecomputeWeights();
        m_totalWeight += child->GetWeight();
    }
}

// The id is matched throughout the subtree, so all elements sharing it are adjusted, whereas
// FindById stops at the first match.
void QoDialogLayoutContainer::SetOffsetFromRect(int id, const RECT* rect)
{
    QoDialogLayoutElem::SetOffsetFromRect(id, rect);
    for (const auto& child : m_children)
        child->SetOffsetFromRect(id, rect);
}

void QoDialogLayoutContainer::SetOffset(int id, POINT offset)
{
    QoDialogLayoutElem::SetOffset(id, offset);
    for (const auto& child : m_children)
        child->SetOffset(id, offset);
}

void QoDialogLayoutContainer::SetExtra(int id, SIZE extra)
{
    QoDialogLayoutElem::SetExtra(id, extra);
    for (const auto& child : m_children)
        child->SetExtra(id, extra);
}

void QoDialogLayoutContainer::ResetAdjustments(int id)
{
    QoDialogLayoutElem::ResetAdjustments(id);
    for (const auto& child : m_children)
        child->ResetAdjustments(id);
}

void QoDialogLayoutContainer::ResetAllAdjustments()
{
    QoDialogLayoutElem::ResetAllAdjustments();
    for (const auto& child : m_children)
        child->ResetAllAdjustments();
}

// Bounding box of the children. UnionRect ignores empty rectangles, so neither the empty start
// value nor a missing control pulls the box to the origin.
RECT QoDialogLayoutContainer::GetDesignRect() const
{
    RECT all{0, 0, 0, 0};
    for (const auto& child : m_children)
    {
        RECT rect = child->GetDesignRect();
        UnionRect(&all, &all, &rect);
    }
    return all;
}

RECT QoDialogLayoutContainer::GetCurrentRect() const
{
    RECT all{0, 0, 0, 0};
    for (const auto& child : m_children)
    {
        RECT rect = child->GetCurrentRect();
        UnionRect(&all, &all, &rect);
    }
    return all;
}

void QoDialogLayoutContainer::Show(bool visible)
{
    for (const auto& child : m_children)
        child->Show(visible);
}

void QoDialogLayoutContainer::SelectPage(int switchId, int index, bool apply)
{
    for (const auto& child : m_children)
        child->SelectPage(switchId, index, apply);
}

void QoDialogLayoutContainer::ApplyPages()
{
    for (const auto& child : m_children)
        child->ApplyPages();
}

void QoDialogLayoutContainer::ExcludeFromClip(CDC* dc)
{
    for (const auto& child : m_children)
        child->ExcludeFromClip(dc);
}

// Searches depth first with the container before its children; among elements with the same id the
// first declared is found.
QoDialogLayoutElem* QoDialogLayoutContainer::FindById(int id)
{
    if (id == m_id)
        return this;
    for (const auto& child : m_children)
        if (QoDialogLayoutElem* found = child->FindById(id))
            return found;
    return nullptr;
}

// Stops at the first item that accepts the id; a switch goes on through all of its pages instead.
bool QoDialogLayoutContainer::ReplaceControl(int id, HWND window)
{
    for (const auto& child : m_children)
        if (child->ReplaceControl(id, window))
            return true;
    return false;
}

bool QoDialogLayoutContainer::Reparent(int id, HWND newParent)
{
    for (const auto& child : m_children)
        if (child->Reparent(id, newParent))
            return true;
    return false;
}

// --- horizontal and vertical ---

void QoDialogLayoutContainerHor::ComputeMinMax()
{
    LineComputeMinMax(false, m_children, m_weight, m_minSize, m_maxSize, m_order, m_sizes);
}

void QoDialogLayoutContainerHor::Place(int x, int y, int cx, int cy)
{
    ClampAndStore(x, y, cx, cy);
    LinePlace(false, m_children, m_totalWeight, m_position, m_offset, m_size, m_extra, m_outerSize, m_order,
              m_sizes);
}

// Updates weight, order and shares along with the child, so the row can be placed at once. The new
// child is served last until ComputeMinMax sorts the order again.
void QoDialogLayoutContainerHor::AddChild(QoDialogLayoutElem* child)
{
    if (!Adopt(child))
        return;
    m_totalWeight += child->GetWeight();
    m_order.push_back(m_children.size() - 1);
    m_sizes.push_back(0);
}

void QoDialogLayoutContainerHor::RemoveChild(QoDialogLayoutElem* child)
{
    std::vector<size_t> removed = TakeOut(child);
    // If the child was not found here, removed is empty and the weight is unchanged. Reading the
    // child's weight after TakeOut is fine because it was released, not deleted.
    m_totalWeight -= int(removed.size()) * (child != nullptr ? child->GetWeight() : 0);
    LineRemoved(removed, m_order, m_sizes);
}

// The column works as the row does, with the height as the main axis.
void QoDialogLayoutContainerVer::ComputeMinMax()
{
    LineComputeMinMax(true, m_children, m_weight, m_minSize, m_maxSize, m_order, m_sizes);
}

void QoDialogLayoutContainerVer::Place(int x, int y, int cx, int cy)
{
    ClampAndStore(x, y, cx, cy);
    LinePlace(true, m_children, m_totalWeight, m_position, m_offset, m_size, m_extra, m_outerSize, m_order,
              m_sizes);
}

void QoDialogLayoutContainerVer::AddChild(QoDialogLayoutElem* child)
{
    if (!Adopt(child))
        return;
    m_totalWeight += child->GetWeight();
    m_order.push_back(m_children.size() - 1);
    m_sizes.push_back(0);
}

void QoDialogLayoutContainerVer::RemoveChild(QoDialogLayoutElem* child)
{
    std::vector<size_t> removed = TakeOut(child);
    m_totalWeight -= int(removed.size()) * (child != nullptr ? child->GetWeight() : 0);
    LineRemoved(removed, m_order, m_sizes);
}

// --- overlay ---

void QoDialogLayoutContainerOvr::ComputeMinMax()
{
    // The maximum is not reset: a maximum set on the overlay caps what its children allow.
    m_minSize = SIZE{0, 0};
    int mx = 0;
    int my = 0;
    for (const auto& child : m_children)
    {
        child->ComputeMinMax();
        SIZE childMin = child->GetMinSize();
        m_minSize.cx = std::max(m_minSize.cx, childMin.cx);
        m_minSize.cy = std::max(m_minSize.cy, childMin.cy);
        // Only present children with a weight can raise the maximum. Without any, the overlay ends
        // up at its minimum and does not grow.
        if (child->IsPresent() && child->GetWeight() > 0)
        {
            SIZE childMax = child->GetMaxSize();
            mx = std::max<int>(mx, childMax.cx);
            my = std::max<int>(my, childMax.cy);
        }
    }
    // If the children allow 100, the overlay is set to 60 and the minimum is 20, the result is 60.
    m_maxSize.cx = std::max<int>(std::min<int>(mx, m_maxSize.cx), m_minSize.cx);
    m_maxSize.cy = std::max<int>(std::min<int>(my, m_maxSize.cy), m_minSize.cy);
}

// All children get the same position and the same growth; each one limits it by its own minimum
// and maximum.
void QoDialogLayoutContainerOvr::Place(int x, int y, int cx, int cy)
{
    ClampAndStore(x, y, cx, cy);
    for (const auto& child : m_children)
    {
        child->Place(x + m_offset.x, y + m_offset.y, m_size.cx + m_extra.cx, m_size.cy + m_extra.cy);
        SIZE outer = child->GetOuterSize();
        m_outerSize.cx = std::max(m_outerSize.cx, outer.cx);
        m_outerSize.cy = std::max(m_outerSize.cy, outer.cy);
    }
}

void QoDialogLayoutContainerOvr::AddChild(QoDialogLayoutElem* child)
{
    if (Adopt(child))
        m_totalWeight = std::max(m_totalWeight, child->GetWeight());
}

// A maximum cannot be corrected by subtraction, so it is taken anew from the remaining children:
// removing weight 3 from 3 and 1 leaves 1.
void QoDialogLayoutContainerOvr::RemoveChild(QoDialogLayoutElem* child)
{
    TakeOut(child);
    m_totalWeight = 0;
    for (const auto& kept : m_children)
        m_totalWeight = std::max(m_totalWeight, kept->GetWeight());
}

// Starts at the second child: the area of the first stays in the clip region, except where the
// others cover it, and can be drawn through dc.
void QoDialogLayoutContainerOvr::ExcludeFromClip(CDC* dc)
{
    for (size_t i = 1; i < m_children.size(); ++i)
        m_children[i]->ExcludeFromClip(dc);
}

// --- switch ---

QoDialogLayoutElem* QoDialogLayoutSwitch::SelectedPage() const
{
    return m_selected >= 0 && m_selected < int(m_children.size()) ? m_children[size_t(m_selected)].get()
                                                                  : nullptr;
}

void QoDialogLayoutSwitch::AddChild(QoDialogLayoutElem* child)
{
    Adopt(child);
}

// Makes one page current; an index outside the pages selects none (-1). Without apply, only the
// selection, limits and weight change and no window is touched.
void QoDialogLayoutSwitch::Select(int index, bool apply)
{
    if (index < -1 || index >= int(m_children.size()))
        index = -1;
    m_selected = index;
    if (apply)
    {
        // All pages are hidden before the selected one is shown. The same control may be on
        // several pages, and hiding a page later would hide it again.
        for (const auto& page : m_children)
            page->Show(false);
        if (QoDialogLayoutElem* page = SelectedPage())
            page->Show(true);
    }
    // Limits and weight have to be those of the new page before PlaceAgain, since placing clamps
    // to them.
    ComputeMinMax();
    RecomputeWeights();
    if (apply)
        PlaceAgain();
}

// All pages are measured, but the limits are those of the selected one. With no page the switch
// has no minimum and no limit to its growth.
void QoDialogLayoutSwitch::ComputeMinMax()
{
    for (const auto& page : m_children)
        page->ComputeMinMax();
    QoDialogLayoutElem* page = SelectedPage();
    m_minSize = page != nullptr ? page->GetMinSize() : SIZE{0, 0};
    m_maxSize = page != nullptr ? page->GetMaxSize() : SIZE{INT_MAX, INT_MAX};
}

void QoDialogLayoutSwitch::RecomputeWeights()
{
    QoDialogLayoutElem* page = SelectedPage();
    if (page != nullptr)
        page->RecomputeWeights();
    m_totalWeight = page != nullptr ? page->GetWeight() : 0;
}

// Places the selected page alone; the others are placed when they are selected with apply. Without
// a page the outer size stays zero.
void QoDialogLayoutSwitch::Place(int x, int y, int cx, int cy)
{
    ClampAndStore(x, y, cx, cy);
    if (QoDialogLayoutElem* page = SelectedPage())
    {
        page->Place(x + m_offset.x, y + m_offset.y, m_size.cx + m_extra.cx, m_size.cy + m_extra.cy);
        m_outerSize = page->GetOuterSize();
    }
}

// Keeps the selection on the same page when an earlier one goes: with page 2 selected, removing
// page 0 makes it page 1. If the index is now past the end, the last page is selected, or none
// when no pages are left.
void QoDialogLayoutSwitch::RemoveChild(QoDialogLayoutElem* child)
{
    for (size_t gone : TakeOut(child))
        if (int(gone) < m_selected)
            --m_selected;
    if (m_selected >= int(m_children.size()))
        Select(int(m_children.size()) - 1, true);
}

// Hiding keeps m_selected, so showing the switch again brings back the same page and not all
// pages.
void QoDialogLayoutSwitch::Show(bool visible)
{
    if (visible)
    {
        Select(m_selected, true);
        return;
    }
    for (const auto& page : m_children)
        page->Show(false);
}

// Requests for another switch are passed on through the selected page, so a switch nested in a
// different page is not reached.
void QoDialogLayoutSwitch::SelectPage(int switchId, int index, bool apply)
{
    if (switchId == m_id)
        Select(index, apply);
    else if (QoDialogLayoutElem* page = SelectedPage())
        page->SelectPage(switchId, index, apply);
}

void QoDialogLayoutSwitch::ApplyPages()
{
    Select(m_selected, true);
}

void QoDialogLayoutSwitch::ExcludeFromClip(CDC* dc)
{
    if (QoDialogLayoutElem* page = SelectedPage())
        page->ExcludeFromClip(dc);
}

// The same control may be on several pages, so each page has to be updated. The call stands before
// "|| any" because the short circuit would otherwise skip it after the first success.
bool QoDialogLayoutSwitch::ReplaceControl(int id, HWND window)
{
    bool any = false;
    for (const auto& page : m_children)
        any = page->ReplaceControl(id, window) || any;
    return any;
}

bool QoDialogLayoutSwitch::Reparent(int id, HWND newParent)
{
    bool any = false;
    for (const auto& page : m_children)
        any = page->Reparent(id, newParent) || any;
    return any;
}

// --- facade ---

QoDialogLayout::QoDialogLayout(QoDialogLayoutElem* root) : m_root(root) {}

QoDialogLayout::QoDialogLayout(SIZE initialSize, QoDialogLayoutElem* root) : m_root(root)
{
    m_initialRect.right = initialSize.cx;
    m_initialRect.bottom = initialSize.cy;
}

// Deleting the root deletes the whole tree, as containers own their children; the elements must
// not be deleted elsewhere.
QoDialogLayout::~QoDialogLayout()
{
    delete m_root;
}

void QoDialogLayout::ExcludeFromClip(CDC* dc)
{
    if (m_root != nullptr)
        m_root->ExcludeFromClip(dc);
}

bool QoDialogLayout::Reparent(int id, HWND newParent)
{
    return m_root != nullptr && m_root->Reparent(id, newParent);
}

bool QoDialogLayout::Reparent(int id, CWnd* newParent)
{
    return Reparent(id, newParent != nullptr ? newParent->m_hWnd : HWND(nullptr));
}

void QoDialogLayout::Init(CWnd* dialog)
{
    // The list holds plain pointers to elements, so entries from an earlier opening are dropped
    // before the tree is initialized again.
    m_separators.clear();
    if (m_root == nullptr)
        return;
    m_root->Init(dialog, this);
    m_root->ComputeMinMax();
}

// Turns the growth limits of the root into window sizes by adding the given size: a width of 300
// with a minimum growth of 0 gives a minimum of 300, and an unlimited maximum stays INT_MAX.
void QoDialogLayout::ComputeTrackSizes(const SIZE* windowSize)
{
    if (windowSize == nullptr || m_root == nullptr)
        return;
    SIZE rootMin = m_root->GetMinSize();
    SIZE rootMax = m_root->GetMaxSize();
    m_minTrackSize = SIZE{SaturatedAdd(windowSize->cx, rootMin.cx), SaturatedAdd(windowSize->cy, rootMin.cy)};
    m_maxTrackSize = SIZE{SaturatedAdd(windowSize->cx, rootMax.cx), SaturatedAdd(windowSize->cy, rootMax.cy)};
}

// dcx and dcy are the growth since the design, not since the last call; (0, 0) puts the controls
// back to their designed places apart from offsets and extra sizes.
void QoDialogLayout::Place(int dcx, int dcy)
{
    if (m_root != nullptr)
        m_root->Place(0, 0, dcx, dcy);
}

SIZE QoDialogLayout::GetMinSize() const
{
    return m_root != nullptr ? m_root->GetMinSize() : SIZE{0, 0};
}

void QoDialogLayout::SelectPage(int switchId, int index, bool apply)
{
    if (m_root == nullptr)
        return;
    m_root->SelectPage(switchId, index, apply);
    // The new page may have other limits and another weight, so the containers above the switch
    // are measured again. They use the new values at their next Place.
    m_root->ComputeMinMax();
    m_root->RecomputeWeights();
}

void QoDialogLayout::ApplyPages()
{
    if (m_root != nullptr)
        m_root->ApplyPages();
}

bool QoDialogLayout::ReplaceControl(int id, HWND window)
{
    return m_root != nullptr && m_root->ReplaceControl(id, window);
}

bool QoDialogLayout::ReplaceControl(int id, CWnd* window)
{
    return ReplaceControl(id, window != nullptr ? window->m_hWnd : HWND(nullptr));
}

void QoDialogLayout::SetInitialRect(const RECT* rect)
{
    if (rect != nullptr)
        m_initialRect = *rect;
}

// With a negative left edge, right and bottom hold the size itself; otherwise they are real edges,
// so left 100 and width 300 give right 400.
void QoDialogLayout::SetInitialSize(SIZE size)
{
    if (m_initialRect.left < 0)
    {
        m_initialRect.right = size.cx;
        m_initialRect.bottom = size.cy;
        return;
    }
    m_initialRect.right = m_initialRect.left + size.cx;
    m_initialRect.bottom = m_initialRect.top + size.cy;
}

// Finds the visible separator under the point, in client coordinates. PtInRect leaves out the
// right and bottom edges; where separators overlap, the first in the list wins.
QoDialogLayoutElem* QoDialogLayout::FindSeparatorAt(POINT point) const
{
    for (QoDialogLayoutElem* separator : m_separators)
    {
        RECT rect = separator->GetCurrentRect();
        if (separator->IsVisible() && PtInRect(&rect, point))
            return separator;
    }
    return nullptr;
}

// --- declarations ---

QoDialogLayoutItem* NewLayoutItem(int id)
{
    return new QoDialogLayoutItem(id, 0);
}

QoDialogLayoutItem* NewLayoutItem(int id, int weight)
{
    return new QoDialogLayoutItem(id, weight);
}

// A spacer has no control and takes growth by its weight of 1. Placed before an unweighted item in
// a row that grows by 40, it can take all 40 and so push the item to the right.
QoDialogLayoutItem* NewLayoutSpacer()
{
    return new QoDialogLayoutItem(0, 1);
}
