#include "rdf/views/QoRDFView_RelDispRenderingbase.h"

#include <algorithm>
#include <utility>

#include "platform/mfc/Dc.h"
#include "platform/mfc/Icons.h"
#include "rdf/views/QoRDFView_CommonGDI.h"
#include "rdf/views/QoRDFView_Icons.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispHost.h"
#include "rdf/views/QoRDFView_RelDispVB_Common.h"

QoRDFView_RelDispRenderingbase::QoRDFView_RelDispRenderingbase()
    : backIcon(QoRDFView_LoadIcon(u"IDI_EDIT_BACKTOGLOBALS", 20, 21))
{
}

QoRDFView_RelDispRenderingbase::~QoRDFView_RelDispRenderingbase()
{
    if (backIcon != nullptr)
        DestroyIcon(backIcon);
    renderData.Clear();
    nodes.clear();
}

QoRDFView_RelDisp* QoRDFView_RelDispRenderingbase::GetDiagram() const
{
    return static_cast<QoRDFView_RelDisp*>(window);
}

QoRDFView_RelDispRenderingbase::ItemData* QoRDFView_RelDispRenderingbase::GetRootData() const
{
    QoRDFView_RelDisp* diagram = GetDiagram();
    if (diagram == nullptr || renderData.empty())
        return nullptr;
    // A pass-through root shows its first child in its place, laid out first.
    ItemData* data = diagram->GetItemData(diagram->GetRootItem());
    return data != nullptr ? data : diagram->GetItemData(renderData.front()->item);
}

RECT QoRDFView_RelDispRenderingbase::GetItemRect(QoRelDispItem item) const
{
    QoRelDispRenderItemDataBase* data = renderData.FindByItem(item);
    return data != nullptr ? data->rect : RECT{};
}

namespace
{
bool IsEmptyRect(const RECT& r)
{
    return r.right <= r.left && r.bottom <= r.top;
}

// Widens bounds by r; an empty bounds takes r.
void Unite(RECT& bounds, bool& any, const RECT& r)
{
    QoRelDispTakeIn(bounds, r, any);
}

// The item with what stands around its box (expand buttons, cardinality and comment rows): what
// follows it keeps clear of all of that, not of the box alone.
RECT Whole(const QoRDFView_RelDispVB_Common_RenderData* data)
{
    RECT r = data->rect;
    if (!IsEmptyRect(data->outer))
    {
        r.left = std::min(r.left, data->outer.left);
        r.top = std::min(r.top, data->outer.top);
        r.right = std::max(r.right, data->outer.right);
        r.bottom = std::max(r.bottom, data->outer.bottom);
    }
    return r;
}

void Offset(RECT& r, LONG dx, LONG dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}
} // namespace

// The state of one layout pass.
struct QoRDFView_RelDispRenderingbase::Pass
{
    CDC* dc = nullptr;
    bool keep = false;
    // Only distances changed: every record is moved, none made again.
    bool moveOnly = false;
    // Records the pass made anew, and records it found and moved.
    size_t made = 0;
    size_t moved = 0;
    QoRelDispItem editingKey = 0;
    bool vertical = false;
    LONG P = 0;
    LONG C = 0;
    LONG siblingC = 0;
    LONG S = 0;
    LONG E = 0;
    QoRelDispItem rootKey = 0;

    // Main axis: from a parent to its group C children (x horizontally, y vertically).
    LONG& Main(POINT& p) const { return vertical ? p.y : p.x; }
    LONG& Cross(POINT& p) const { return vertical ? p.x : p.y; }
    LONG NearMain(const RECT& r) const { return vertical ? r.top : r.left; }
    LONG NearCross(const RECT& r) const { return vertical ? r.left : r.top; }
    LONG FarCross(const RECT& r) const { return vertical ? r.right : r.bottom; }
    LONG LengthMain(const RECT& r) const { return vertical ? r.bottom - r.top : r.right - r.left; }
    LONG LengthCross(const RECT& r) const { return vertical ? r.right - r.left : r.bottom - r.top; }
    POINT AlongMain(LONG d) const { return vertical ? POINT{0, d} : POINT{d, 0}; }
    POINT AlongCross(LONG d) const { return vertical ? POINT{d, 0} : POINT{0, d}; }
    LONG Extra(const ItemData* data) const { return data->multiple != 0 ? E : 0; }
};

RECT QoRDFView_RelDispRenderingbase::ComputeExtent() const
{
    return layoutExtent;
}

void QoRDFView_RelDispRenderingbase::MoveItem(ItemData* data, POINT offset)
{
    if (data == nullptr || (offset.x == 0 && offset.y == 0))
        return;
    data->MoveTo(POINT{data->rect.left + offset.x, data->rect.top + offset.y}, POINT{0, 0});
}

void QoRDFView_RelDispRenderingbase::ShiftSubtree(ItemData* data, POINT offset, bool includeGroupA)
{
    if (data == nullptr || (offset.x == 0 && offset.y == 0))
        return;
    MoveItem(data, offset);
    Offset(data->frame, offset.x, offset.y);
    for (ItemData* child : data->childrenC)
        ShiftSubtree(child, offset, true);
    for (ItemData* child : data->childrenB)
        ShiftSubtree(child, offset, true);
    if (includeGroupA)
        for (ItemData* child : data->childrenA)
            ShiftSubtree(child, offset, true);
}

bool QoRDFView_RelDispRenderingbase::IsFramed(const QoRDFGUINode& node, int32_t type) const
{
    QoRDFView_RelDisp* diagram = GetDiagram();
    if (diagram == nullptr || node.IsSame(diagram->GetRoot()))
        return false;
    const bool option = (type == 1 && showReferenceClass) || (type == 2 && showReferenceProperty) ||
                        (type == 3 && showReferenceIndividuals);
    if (!option)
        return false;
    return (node.HasChildGroupA() && node.AreGroupsABExpanded()) ||
           (node.HasChildGroupC() && node.IsGroupCExpanded()) ||
           (node.HasChildGroupB() && !node.GetChildGroupB().empty());
}

void QoRDFView_RelDispRenderingbase::LayoutItems(CDC* dc, const RECT&, bool)
{
    QoRDFView_RelDisp* diagram = GetDiagram();
    if (diagram == nullptr || gdi == nullptr)
        return;
    // 1. The arrow keys follow the direction.
    diagram->SetVertical(gdi->vertical, false);
    QoRDFView_RelDispHost* host = diagram->GetView();
    const QoRDFView_RelDispSettings settings =
        host != nullptr ? host->GetDiagramSettings() : QoRDFView_RelDispSettings();
    showReferenceClass = settings.ShowReferenceClass;
    showReferenceProperty = settings.ShowReferenceProperty;
    showReferenceIndividuals = settings.ShowReferenceIndividuals;
    showReferenceName = settings.ShowReferenceName;

    // 2. A root whose resource left the model goes, and the view shows its grids again.
    if (!diagram->GetRoot().IsNull() && diagram->GetRoot().IsDetached())
    {
        renderData.Clear();
        diagram->DropRoot();
        nodes.clear();
        layoutExtent = RECT{};
        renderData.bounds = RECT{};
        if (host != nullptr)
            host->ShowGlobals(true);
        return;
    }

    // 3. The previous nodes stay alive until this pass is over; an item being edited in place keeps
    // its record, and then every record is moved rather than made again.
    std::vector<QoRDFGUINode> previous;
    previous.swap(nodes);
    Pass pass;
    pass.dc = dc;
    pass.vertical = gdi->vertical;
    pass.P = gdi->parentChildDist;
    pass.C = gdi->childChildDist;
    pass.siblingC = gdi->siblingChildDist;
    pass.S = gdi->shadowWidth;
    pass.E = gdi->extraShadowWidth;
    pass.rootKey = diagram->GetRootItem();
    if (diagram->IsEditing() && diagram->editingView != nullptr)
    {
        const QoRelDispItem edited = diagram->editingView->GetEditingItem();
        if (edited != 0 && renderData.FindByItem(edited) != nullptr)
        {
            pass.keep = true;
            pass.editingKey = edited;
        }
    }
    if (std::exchange(keepRecordsNext, false) && !pass.keep && !renderData.empty())
        pass.keep = pass.moveOnly = true;
    if (!pass.keep)
        renderData.Clear();

    // 4. The root at (0, 0).
    RECT all{};
    auto layoutRoot = [&]
    {
        if (!diagram->GetRoot().IsNull())
        {
            POINT p{0, 0};
            LONG centre = 0;
            ItemData* record = nullptr;
            all = LayoutNode(pass, diagram->GetRoot(), p, 0, false, centre, record);
        }
    };
    layoutRoot();
    if (pass.moveOnly && (pass.made != 0 || pass.moved != renderData.size()))
    {
        // The tree is not the one the records were made for: the whole layout after all.
        pass.keep = pass.moveOnly = false;
        pass.made = pass.moved = 0;
        nodes.clear();
        renderData.Clear();
        all = RECT{};
        layoutRoot();
    }

    // 5. The scroll extent with its margins, 6. centred across the window on screen.
    if (!pass.keep || pass.moveOnly)
    {
        RECT extent = all;
        extent.left -= 5;
        extent.top -= 30;
        extent.right += 30;
        extent.bottom += 5;
        if (!diagram->IsPrinting())
        {
            RECT area{};
            diagram->GetItemAreaRect(area);
            const LONG client = pass.vertical ? area.right - area.left : area.bottom - area.top;
            const LONG size = pass.vertical ? extent.right - extent.left : extent.bottom - extent.top;
            const LONG free = client - 1 - size;
            if (free > 0)
            {
                LONG& nearSide = pass.vertical ? extent.left : extent.top;
                LONG& farSide = pass.vertical ? extent.right : extent.bottom;
                nearSide -= free / 2;
                farSide += free / 2;
            }
        }
        layoutExtent = extent;
        renderData.bounds = extent;
    }
    if (pass.keep && !pass.moveOnly)
    {
        // Records of the edit's pass may still name nodes of the previous list.
        nodes.insert(nodes.end(), previous.begin(), previous.end());
    }

    // 7. Without a focus item among the laid-out ones the root item takes the focus.
    const QoRelDispItem focus = diagram->GetFocusItem();
    if (!renderData.empty() && !diagram->IsPrinting() &&
        (focus == 0 || renderData.FindByItem(focus) == nullptr))
    {
        QoRelDispItem first =
            renderData.FindByItem(pass.rootKey) != nullptr ? pass.rootKey : renderData.front()->item;
        diagram->SetSelection(first, true, false, true);
    }
    previous.clear();
}

QoRDFView_RelDispRenderingbase::ItemData*
QoRDFView_RelDispRenderingbase::PlaceRecord(Pass& pass, QoRDFView_RelDispVB_Common* view,
                                            const QoRDFGUINode& node, QoRelDispItem parentKey, POINT p)
{
    const QoRelDispItem key = QoRDFView_ItemOfNode(node);
    if (pass.keep)
    {
        QoRelDispRenderItemDataBase* existing = renderData.FindByItem(key);
        if (existing != nullptr && existing->itemView == view)
        {
            auto* data = static_cast<ItemData*>(existing);
            if (key == pass.editingKey)
            {
                // The edited item is made again at its own corner: its view keeps the record.
                const POINT corner{data->rect.left, data->rect.top};
                ItemData* rebuilt = view->LayoutItem(node, parentKey, corner, POINT{1, 1}, pass.dc);
                if (rebuilt != nullptr && rebuilt != data)
                    renderData.Replace(renderData.FindFirstOf(key), rebuilt);
                if (rebuilt != nullptr)
                    data = rebuilt;
            }
            data->ClearChildren();
            data->MoveTo(p, POINT{0, 0});
            ++pass.moved;
            return data;
        }
    }
    ++pass.made;
    ItemData* data = view->LayoutItem(node, parentKey, p, POINT{1, 1}, pass.dc);
    if (data == nullptr)
        return nullptr;
    data->ClearChildren();
    if (pass.keep && renderData.FindByItem(key) != nullptr)
        renderData.Replace(renderData.FindFirstOf(key), data);
    else
        renderData.Add(data);
    // The item's own layout may have put it elsewhere.
    data->MoveTo(p, POINT{0, 0});
    return data;
}

RECT QoRDFView_RelDispRenderingbase::LayoutNode(Pass& pass, const QoRDFGUINode& node, POINT& p,
                                                QoRelDispItem parentKey, bool siblingMode, LONG& centre,
                                                ItemData*& record)
{
    record = nullptr;
    const RECT none{p.x, p.y, p.x, p.y};
    if (node.IsNull())
        return none;
    // 1. The node stays alive while its item exists.
    nodes.push_back(node);
    const int32_t type = node->GetDisplayType();
    if (type == 16)
        return none;
    if (type == 15)
    {
        if (!node.HasChildGroupC() || node.GetChildGroupC().empty())
            return none;
        const QoRDFGUINode first = node.GetChildGroupC().front();
        return LayoutNode(pass, first, p, parentKey, siblingMode, centre, record);
    }
    // 2. The node's item view.
    QoRDFView_RelDisp* diagram = GetDiagram();
    auto* view = static_cast<QoRDFView_RelDispVB_Common*>(diagram->GetItemView(QoRDFView_ItemOfNode(node)));
    if (view == nullptr)
        return none;
    // 3. A reference shown with its own groups stands in a frame.
    const POINT entry = p;
    const bool framed = IsFramed(node, type);
    if (framed)
    {
        p.x += pass.C;
        p.y += pass.C;
    }
    const POINT start = p;
    // 4. The item's record.
    record = PlaceRecord(pass, view, node, parentKey, p);
    if (record == nullptr)
        return none;
    record->frame = RECT{entry.x, entry.y, entry.x, entry.y};
    QoRelDispItemViewBase_Buffered_RenderData_Cell* title = record->FindCell(QoRelDispCell{0, 0});
    // 5. The title of a framed reference goes above the item.
    if (framed && showReferenceName && title != nullptr)
    {
        const LONG height = title->elementRect.bottom - title->elementRect.top;
        MoveItem(record, POINT{0, height});
        p.y += height;
    }
    // 6. The item's centre along the main axis.
    const LONG S = pass.S;
    LONG M = pass.NearMain(record->rect) + (pass.LengthMain(record->rect) - S - pass.Extra(record)) / 2;
    // 7. Group A siblings share one centre.
    if (siblingMode)
    {
        if (M < centre)
        {
            const LONG d = centre - M;
            MoveItem(record, pass.AlongMain(d));
            pass.Main(p) += d;
            M = centre;
        }
        else
            centre = M;
    }
    RECT groupA{};
    RECT groupB{};
    RECT groupC{};
    bool anyA = false;
    bool anyB = false;
    bool anyC = false;
    const bool hasB = node.HasChildGroupB() && !node.GetChildGroupB().empty();
    const bool hasC = node.HasChildGroupC() && node.IsGroupCExpanded() && !node.GetChildGroupC().empty();
    const bool hasA = node.HasChildGroupA() && node.AreGroupsABExpanded() && !node.GetChildGroupA().empty();
    // 8. Vertically, group B stands to the left and the item moves right past it.
    if (pass.vertical && hasB)
    {
        POINT q{p.x, start.y};
        groupB = LayoutGroupB(pass, node, record, q, anyB);
        if (anyB && record->rect.left < groupB.right + pass.C)
        {
            const LONG d = groupB.right + pass.C - record->rect.left;
            MoveItem(record, POINT{d, 0});
            p.x += d;
        }
    }
    // 9. Vertically, group C below the item; what follows starts right of both (also without a
    // group C: group A must not start on the item itself).
    if (pass.vertical)
    {
        if (hasC)
        {
            POINT q{p.x, Whole(record).bottom + 2 * pass.P};
            groupC = LayoutGroupC(pass, node, record, q, anyC);
            p.y = record->rect.top;
        }
        p.x = std::max({anyC ? groupC.right : p.x, p.x, Whole(record).right}) + pass.C;
    }
    // 10. Group A: above the item horizontally, in a row after it vertically.
    if (hasA)
    {
        LONG shared = M;
        groupA = LayoutGroupA(pass, node, record, p, shared, anyA);
        if (shared > M)
        {
            const POINT d = pass.AlongMain(shared - M);
            ShiftSubtree(record, d, false);
            if (anyB)
                Offset(groupB, d.x, d.y);
            if (anyC)
                Offset(groupC, d.x, d.y);
            M = shared;
        }
    }
    // 11. Horizontally, group C to the right; its items advance p downwards.
    if (!pass.vertical && hasC)
    {
        p.x = Whole(record).right + 2 * pass.P;
        p.y = record->rect.top;
        groupC = LayoutGroupC(pass, node, record, p, anyC);
    }
    // 12. Back to the start along the main axis, past the item across it.
    POINT origin = entry;
    pass.Main(p) = pass.Main(origin);
    pass.Cross(p) = std::max(pass.Cross(p), pass.FarCross(Whole(record)) + pass.C);
    // 13. Horizontally, group B below everything else of the item.
    if (!pass.vertical && hasB)
    {
        POINT q{start.x, p.y};
        groupB = LayoutGroupB(pass, node, record, q, anyB);
        if (anyB)
            p.y = std::max(p.y, groupB.bottom + pass.C);
    }
    // 14. Where the connector from the parent ends.
    if (!siblingMode)
        record->anchorIn = pass.vertical ? POINT{record->anchorC.x, record->rect.top}
                                         : POINT{record->rect.left, record->anchorC.y};
    else
        record->anchorIn = POINT{(record->rect.left + record->rect.right - S) / 2,
                                 (record->rect.top + record->rect.bottom - S) / 2};
    // 15. The subtree's bounds, the frame and the title.
    RECT bounds = record->rect;
    bool any = true;
    if (!IsEmptyRect(record->outer))
        Unite(bounds, any, record->outer);
    if (anyA)
        Unite(bounds, any, groupA);
    if (anyB)
        Unite(bounds, any, groupB);
    if (anyC)
        Unite(bounds, any, groupC);
    if (framed)
    {
        bounds.right += pass.C;
        bounds.bottom += pass.C;
        pass.Cross(p) += pass.C;
        record->frame = RECT{entry.x, entry.y, bounds.right, bounds.bottom};
        Unite(bounds, any, record->frame);
    }
    if (title != nullptr)
    {
        if (framed && showReferenceName)
        {
            const LONG width = title->elementRect.right - title->elementRect.left;
            const LONG height = title->elementRect.bottom - title->elementRect.top;
            const LONG left = record->frame.left + pass.C / 2;
            const LONG top = record->frame.top + pass.C / 2;
            title->elementRect = RECT{left, top, std::min(left + width, bounds.right), top + height};
            title->hitRect = title->elementRect;
        }
        else
        {
            title->Clear();
            title->type = 0;
            title->element = nullptr;
            title->elementRect = RECT{};
            title->hitRect = RECT{};
        }
    }
    return bounds;
}

RECT QoRDFView_RelDispRenderingbase::LayoutGroupC(Pass& pass, const QoRDFGUINode& node, ItemData* item,
                                                  POINT& q, bool& any)
{
    // The group is rebuilt on every layout, in the order the node gives.
    RECT group = LayoutChildren(pass, node.GetChildGroupC(), item, item->childrenC, q, any);
    if (item->childrenC.empty())
        return group;
    // The children's anchors centred on the parent's, or the parent centred on its children.
    LONG low = 0;
    LONG high = 0;
    bool first = true;
    for (ItemData* child : item->childrenC)
    {
        const LONG c = pass.Cross(child->anchorIn);
        low = first ? c : std::min(low, c);
        high = first ? c : std::max(high, c);
        first = false;
    }
    const LONG m = (low + high) / 2;
    const LONG anchor = pass.Cross(item->anchorC);
    if (m < anchor)
    {
        const POINT d = pass.AlongCross(anchor - m);
        for (ItemData* child : item->childrenC)
            ShiftSubtree(child, d, true);
        Offset(group, d.x, d.y);
        q.x += d.x;
        q.y += d.y;
    }
    else
    {
        const LONG from = pass.NearCross(item->childrenC.front()->rect);
        LONG to = from;
        for (ItemData* child : item->childrenC)
            to = std::max(to, pass.FarCross(child->rect) - pass.S - pass.Extra(child));
        const LONG middle = (from + to) / 2;
        const LONG own =
            pass.NearCross(item->rect) + (pass.LengthCross(item->rect) - pass.S - pass.Extra(item)) / 2;
        // Forward only: the item never moves back onto what stands before it.
        if (middle > own)
            MoveItem(item, pass.AlongCross(middle - own));
    }
    return group;
}

RECT QoRDFView_RelDispRenderingbase::LayoutGroupA(Pass& pass, const QoRDFGUINode& node, ItemData* item,
                                                  POINT& p, LONG& centre, bool& any)
{
    RECT group{p.x, p.y, p.x, p.y};
    any = false;
    const QoRDFGUINodeList children = node.GetChildGroupA();
    for (const QoRDFGUINode& child : children)
    {
        ItemData* record = nullptr;
        const RECT sub = LayoutNode(pass, child, p, item->item, true, centre, record);
        if (record == nullptr)
            continue;
        item->childrenA.push_back(record);
        Unite(group, any, sub);
        // Horizontally the parent comes below its group A items.
        if (!pass.vertical && item->rect.top < p.y)
            MoveItem(item, POINT{0, p.y - item->rect.top});
    }
    return group;
}

RECT QoRDFView_RelDispRenderingbase::LayoutGroupB(Pass& pass, const QoRDFGUINode& node, ItemData* item,
                                                  POINT& q, bool& any)
{
    return LayoutChildren(pass, node.GetChildGroupB(), item, item->childrenB, q, any);
}

RECT QoRDFView_RelDispRenderingbase::LayoutChildren(Pass& pass, QoRDFGUINodeList children, ItemData* item,
                                                    std::vector<ItemData*>& records, POINT& q, bool& any)
{
    RECT group{q.x, q.y, q.x, q.y};
    any = false;
    for (const QoRDFGUINode& child : children)
    {
        LONG centre = 0;
        ItemData* record = nullptr;
        const RECT sub = LayoutNode(pass, child, q, item->item, false, centre, record);
        if (record == nullptr)
            continue;
        records.push_back(record);
        Unite(group, any, sub);
    }
    return group;
}

RECT QoRDFView_RelDispRenderingbase::RecomputeFrames()
{
    ItemData* rootData = GetRootData();
    return rootData != nullptr ? RecomputeFramesOf(rootData) : RECT{};
}

RECT QoRDFView_RelDispRenderingbase::RecomputeFramesOf(ItemData* data)
{
    RECT u = data->rect;
    bool any = true;
    if (!IsEmptyRect(data->outer))
        Unite(u, any, data->outer);
    for (const std::vector<ItemData*>* group : {&data->childrenC, &data->childrenA, &data->childrenB})
        for (ItemData* child : *group)
            if (child != nullptr)
                Unite(u, any, RecomputeFramesOf(child));
    if (IsEmptyRect(data->frame))
        return u;
    const LONG C = gdi != nullptr ? gdi->childChildDist : 0;
    QoRelDispItemViewBase_Buffered_RenderData_Cell* title = data->FindCell(QoRelDispCell{0, 0});
    const bool titled = showReferenceName && title != nullptr && title->element != nullptr;
    if (titled)
        u.top -= title->elementRect.bottom - title->elementRect.top;
    data->frame = RECT{u.left - C, u.top - C, u.right + C, u.bottom + C};
    if (titled)
    {
        const LONG height = title->elementRect.bottom - title->elementRect.top;
        title->elementRect.top = data->frame.top + C / 2;
        title->elementRect.bottom = title->elementRect.top + height;
        title->hitRect = title->elementRect;
    }
    return data->frame;
}

namespace
{
// Everything an item draws in the passes below lies inside its reach (its frame, box, outer part,
// title, and with children the whole span of its connectors) widened by this margin: more than
// any pen or focus frame reaches past the points it is drawn through.
constexpr LONG kReachMargin = 32;

void Include(RECT& r, bool& any, const RECT& add)
{
    if (add.right <= add.left && add.bottom <= add.top)
        return;
    if (!any)
    {
        r = add;
        any = true;
        return;
    }
    r.left = std::min(r.left, add.left);
    r.top = std::min(r.top, add.top);
    r.right = std::max(r.right, add.right);
    r.bottom = std::max(r.bottom, add.bottom);
}

void Include(RECT& r, bool& any, POINT p)
{
    Include(r, any, RECT{p.x, p.y, p.x + 1, p.y + 1});
}
} // namespace

QoRDFView_RelDispRenderingbase::Reach QoRDFView_RelDispRenderingbase::ReachOf(const ItemData* data) const
{
    Reach reach;
    RECT& r = reach.bounds;
    bool& any = reach.any;
    Include(r, any, data->frame);
    Include(r, any, data->rect);
    Include(r, any, data->outer);
    if (const auto* title = data->FindCell(QoRelDispCell{0, 0}); title != nullptr && title->element != nullptr)
        Include(r, any, title->elementRect);
    reach.parent = !data->childrenC.empty() || !data->childrenB.empty() ||
                   std::any_of(data->childrenA.begin(), data->childrenA.end(),
                               [](const ItemData* c) { return c != nullptr; });
    if (reach.parent)
    {
        // The connectors run between the anchors, the children's ends, the bend line of group C and
        // the bus of group B: their bounding box holds every line.
        const bool vertical = gdi->vertical;
        const LONG P = gdi->parentChildDist;
        const LONG S = gdi->shadowWidth;
        const LONG bend = vertical ? data->rect.top + data->size.cy + P : data->rect.left + data->size.cx + P;
        const LONG bus = vertical ? data->rect.top - P / 2 : data->rect.left - P / 2;
        Include(r, any, data->anchorC);
        Include(r, any, data->anchorA);
        Include(r, any, vertical ? POINT{data->anchorC.x, bend} : POINT{bend, data->anchorC.y});
        Include(r, any, vertical ? POINT{data->rect.left + S, bus} : POINT{bus, data->rect.bottom - S});
        Include(r, any,
                vertical ? POINT{data->rect.left + S, data->rect.top}
                         : POINT{data->rect.left, data->rect.bottom - S});
        for (const std::vector<ItemData*>* group : {&data->childrenC, &data->childrenA, &data->childrenB})
            for (const ItemData* child : *group)
                if (child != nullptr)
                    Include(r, any, child->anchorIn);
    }
    return reach;
}

bool QoRDFView_RelDispRenderingbase::ReachesInto(const Reach& reach, const RECT& area) const
{
    const RECT& r = reach.bounds;
    return reach.any && r.left - kReachMargin < area.right && area.left < r.right + kReachMargin &&
           r.top - kReachMargin < area.bottom && area.top < r.bottom + kReachMargin;
}

const std::vector<QoRDFView_RelDispRenderingbase::Reach>& QoRDFView_RelDispRenderingbase::KeptReaches()
{
    // Every change of an item's place or parts comes with a layout or a change of the list (a
    // remade item view counts as a layout).
    const QoRDFView_RelDisp* diagram = GetDiagram();
    KeptReachKey key;
    key.layouts = diagram->GetLayoutCount();
    key.changes = renderData.GetChanges();
    key.count = renderData.size();
    key.gdi = gdi;
    key.vertical = gdi->vertical;
    key.parentChildDist = gdi->parentChildDist;
    key.shadowWidth = gdi->shadowWidth;
    if (reachesKept && key == reachKey)
        return reaches;
    reaches.clear();
    reaches.reserve(renderData.size());
    keptEnds.clear();
    for (QoRelDispRenderItemDataBase* base : renderData)
    {
        const auto* data = static_cast<const ItemData*>(base);
        Reach& reach = reaches.emplace_back(ReachOf(data));
        reach.firstEnd = uint32_t(keptEnds.size());
        for (ItemData* child : data->childrenC)
            if (child != nullptr)
                keptEnds.push_back(
                    QoRDFView_ConnectorEnd{child, child->anchorIn, child->optional, child->deprecated});
        reach.ends = uint32_t(keptEnds.size() - reach.firstEnd);
    }
    reachKey = key;
    reachesKept = true;
    return reaches;
}

void QoRDFView_RelDispRenderingbase::DrawItems(CDC* dc, const RECT& visibleRect)
{
    QoRDFView_RelDisp* diagram = GetDiagram();
    if (diagram == nullptr || dc == nullptr || gdi == nullptr)
        return;
    POINT offset;
    diagram->GetScrollOffset(offset, false);
    const bool printer = dc->IsPrinting() != FALSE || diagram->IsPrinting();
    const bool scaled = diagram->IsPaintingOverview();
    const float scale = scaled ? diagram->GetOverviewScale() : 1.0f;
    auto meets = [&](const RECT& r)
    {
        RECT meet;
        return !IsEmptyRect(r) && IntersectRect(&meet, &r, &visibleRect) != FALSE;
    };

    // On the screen the surface ends where the visible part does (a window nested in another one
    // paints without that clip): an item that reaches nowhere near it would draw nothing there, and
    // the passes below leave it out. A large diagram's paint then looks closely only at the items
    // in sight (and at the parents whose lines cross it).
    std::vector<ItemData*> drawn;
    ItemData* skippedParent = nullptr;
    // The drawn parents given their kept connector ends for this paint.
    std::vector<ItemData*> withKeptEnds;
    if (printer || scaled || diagram->IsEmbedded())
    {
        drawn.reserve(renderData.size());
        for (QoRelDispRenderItemDataBase* base : renderData)
            drawn.push_back(static_cast<ItemData*>(base));
    }
    else
    {
        const std::vector<Reach>& kept = KeptReaches();
        for (size_t i = 0; i < kept.size(); ++i)
        {
            auto* data = static_cast<ItemData*>(renderData[i]);
            if (ReachesInto(kept[i], visibleRect))
            {
                drawn.push_back(data);
                if (kept[i].ends > 0)
                {
                    data->keptEndsC = keptEnds.data() + kept[i].firstEnd;
                    data->keptEndsCCount = kept[i].ends;
                    withKeptEnds.push_back(data);
                }
            }
            else if (kept[i].parent && data->itemView != nullptr)
                skippedParent = data;
        }
    }

    // 1. and 2. The reference frames, grey text on pale yellow.
    CBrush* oldBrush = dc->SelectObject(&gdi->referenceBrush);
    CPen* oldPen = dc->SelectObject(&gdi->referencePen);
    dc->SetTextColor(RGB(128, 128, 128));
    dc->SetBkColor(RGB(255, 255, 192));
    for (ItemData* data : drawn)
    {
        if (IsEmptyRect(data->frame) || (!printer && !meets(data->frame)))
            continue;
        RECT r = data->frame;
        Offset(r, -offset.x, -offset.y);
        if (scaled && scale > 0.0f)
            r = RECT{LONG(float(r.left) / scale), LONG(float(r.top) / scale), LONG(float(r.right) / scale),
                     LONG(float(r.bottom) / scale)};
        dc->Rectangle(&r);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);

    // 3. Shadows, then connectors, then the items, each pass in layout order.
    for (int step = 0; step < 3; ++step)
    {
        for (ItemData* data : drawn)
        {
            auto* view = static_cast<QoRDFView_RelDispVB_Common*>(data->itemView);
            if (view == nullptr)
                continue;
            bool visible = printer || meets(data->rect) || meets(data->outer);
            const bool selected = diagram->IsItemSelected(data->item);
            if (step == 0)
                view->DrawItemShadow(dc, data, offset, &visibleRect, selected, visible);
            else if (step == 1)
            {
                if (scaled)
                    view->DrawConnectorsScaled(dc, data, offset, &visibleRect, selected, visible);
                else
                    view->DrawConnectors(dc, data, offset, &visibleRect, selected, visible);
            }
            else
            {
                if (!visible)
                    if (const auto* title = data->FindCell(QoRelDispCell{0, 0});
                        title != nullptr && title->element != nullptr)
                        visible = meets(title->elementRect);
                data->Draw(dc, offset, &visibleRect, visible);
            }
        }
        // A parent's connectors set the background colour for their dotted lines wherever they
        // run: the items that follow find the colour they would find had every parent drawn.
        if (step == 1 && skippedParent != nullptr)
        {
            CPen* pen = dc->GetCurrentPen();
            static_cast<QoRDFView_RelDispVB_Common*>(skippedParent->itemView)->SelectConnectorPen(dc, true, false);
            dc->SelectObject(pen);
        }
    }
    for (ItemData* data : withKeptEnds)
    {
        data->keptEndsC = nullptr;
        data->keptEndsCCount = 0;
    }
}

void QoRDFView_RelDispRenderingbase::DrawFixedParts(CDC* dc)
{
    // The way back to the grids, fixed at the window's corner.
    QoRDFView_RelDisp* diagram = GetDiagram();
    if (diagram == nullptr || dc == nullptr || dc->IsPrinting() != FALSE || diagram->IsPrinting() ||
        diagram->IsPaintingOverview() || diagram->GetZoom() != 1.0f || backIcon == nullptr)
        return;
    const RECT icon = GetBackToGlobalsPaintRect();
    DrawIconEx(dc->GetSafeHdc(), icon.left, icon.top, backIcon, icon.right - icon.left, icon.bottom - icon.top, 0,
               nullptr, DI_NORMAL);
}

bool QoRDFView_RelDispRenderingbase::OnLButtonDown(UINT flags, POINT point)
{
    QoRDFView_RelDisp* diagram = GetDiagram();
    if (diagram != nullptr && diagram->GetSafeHwnd() != nullptr)
    {
        const POINT client = diagram->ToClient(point);
        if (QoRelDispPtInRect(GetBackToGlobalsRect(), client) && diagram->GetView() != nullptr)
        {
            diagram->GetView()->ShowGlobals(true);
            return true;
        }
    }
    return QoRelDispRenderingBase::OnLButtonDown(flags, point);
}
