#pragma once

// The layout and drawing of the detail diagram: the tree of editing nodes that starts at the
// diagram's root becomes one box per node, with the node's three child groups placed around it, in
// either direction. It also draws what belongs to no item: the reference frames and the
// back-to-globals icon, and takes the click on that icon.

#include <cstdint>
#include <vector>

#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "platform/mfc/Cursors.h"
#include "rdf/editing/QoRDFGUINode.h"

class QoRDFView_CommonGDI;
class QoRDFView_RelDisp;
class QoRDFView_RelDispVB_Common;
class QoRDFView_RelDispVB_Common_RenderData;
struct QoRDFView_ConnectorEnd;

class QoRDFView_RelDispRenderingbase : public QoRelDispRenderingBase
{
public:
    using ItemData = QoRDFView_RelDispVB_Common_RenderData;

    QoRDFView_RelDispRenderingbase();
    ~QoRDFView_RelDispRenderingbase() override;

    void SetCommonGDI(QoRDFView_CommonGDI* resources) { gdi = resources; }
    QoRDFView_CommonGDI* GetCommonGDI() const { return gdi; }
    QoRDFView_RelDisp* GetDiagram() const;

    void DrawItems(CDC* dc, const RECT& visibleRect) override;
    void DrawFixedParts(CDC* dc) override;
    void LayoutItems(CDC* dc, const RECT& visibleRect, bool full) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    // The frames from the items upwards; the union of the whole tree.
    RECT RecomputeFrames();
    // The render data of the root item; null without one.
    ItemData* GetRootData() const;
    // The item's record and its rectangle (for drawing one item alone).
    RECT GetItemRect(QoRelDispItem item) const;
    // The rectangle of the back-to-globals icon, client coordinates corrected by the scroll offset.
    static RECT GetBackToGlobalsRect() { return RECT{0, 0, 19, 20}; }
    // Where the icon is drawn: fixed at the window's corner while the diagram scrolls.
    static RECT GetBackToGlobalsPaintRect() { return RECT{0, 0, 20, 21}; }
    HICON GetBackToGlobalsIcon() const { return backIcon; }
    // Lets go of the nodes of the last layout (its records must be gone).
    void ReleaseNodes() { nodes.clear(); }
    // The nodes the last layout laid out, in layout order.
    const std::vector<QoRDFGUINode>& GetLaidOutNodes() const { return nodes; }

    // The next layout moves the records it has rather than making them again: only distances
    // changed, so every item keeps its size. Any other layout request drops this.
    void KeepRecordsNextLayout(bool keep) { keepRecordsNext = keep; }
    bool KeepsRecordsNextLayout() const { return keepRecordsNext; }

    // The extent that the last layout set (margins and centring included).
    RECT ComputeExtent() const override;

protected:
    struct Pass;
    // Lays out the node's subtree at p (which it advances across the main axis); the subtree's
    // rectangle, and the item's record.
    RECT LayoutNode(Pass& pass, const QoRDFGUINode& node, POINT& p, QoRelDispItem parentKey, bool siblingMode,
                    LONG& centre, ItemData*& record);
    RECT LayoutGroupC(Pass& pass, const QoRDFGUINode& node, ItemData* item, POINT& q, bool& any);
    RECT LayoutGroupA(Pass& pass, const QoRDFGUINode& node, ItemData* item, POINT& p, LONG& centre,
                      bool& any);
    RECT LayoutGroupB(Pass& pass, const QoRDFGUINode& node, ItemData* item, POINT& q, bool& any);
    // Lays out the children (a copy, as layout may rebuild the node's lists) one after the other from
    // q, each record added to records; the rectangle they take (any tells whether there is one).
    RECT LayoutChildren(Pass& pass, QoRDFGUINodeList children, ItemData* item,
                        std::vector<ItemData*>& records, POINT& q, bool& any);
    ItemData* PlaceRecord(Pass& pass, QoRDFView_RelDispVB_Common* view, const QoRDFGUINode& node,
                          QoRelDispItem parentKey, POINT p);
    RECT RecomputeFramesOf(ItemData* data);
    bool IsFramed(const QoRDFGUINode& node, int32_t type) const;
    static void MoveItem(ItemData* data, POINT offset);
    // Where anything an item draws (frame, shadow, box, title, connectors) may lie: the bounds of
    // those parts (none when any is false); parent tells whether it draws connectors.
    struct Reach
    {
        RECT bounds{};
        bool any = false;
        bool parent = false;
        // The item's group C children among the kept connector ends (see KeptReaches).
        uint32_t firstEnd = 0;
        uint32_t ends = 0;
    };
    Reach ReachOf(const ItemData* data) const;
    // Whether what the reach bounds may be drawn into the area.
    virtual bool ReachesInto(const Reach& reach, const RECT& area) const;
    // Moves the item with its groups C and B (and A when asked), frames included.
    static void ShiftSubtree(ItemData* data, POINT offset, bool includeGroupA);

    QoRDFView_CommonGDI* gdi = nullptr;
    HICON backIcon = nullptr;
    std::vector<QoRDFGUINode> nodes;
    RECT layoutExtent{};
    bool keepRecordsNext = false;
    // The reference options of the last layout.
    bool showReferenceClass = true;
    bool showReferenceProperty = true;
    bool showReferenceIndividuals = true;
    bool showReferenceName = true;

private:
    // The reaches of the items in render data order, and their group C children's connector ends,
    // kept from paint to paint while the diagram has laid out nothing and the items are the same: a
    // paint of a large diagram then reads small arrays instead of every item's record.
    const std::vector<Reach>& KeptReaches();
    struct KeptReachKey
    {
        uint64_t layouts = 0;
        uint64_t changes = 0;
        size_t count = 0;
        const QoRDFView_CommonGDI* gdi = nullptr;
        bool vertical = false;
        int32_t parentChildDist = 0;
        int32_t shadowWidth = 0;
        bool operator==(const KeptReachKey&) const = default;
    };
    std::vector<Reach> reaches;
    std::vector<QoRDFView_ConnectorEnd> keptEnds;
    KeptReachKey reachKey;
    bool reachesKept = false;
};
