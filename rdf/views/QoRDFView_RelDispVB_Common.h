#pragma once

// The item view that the seven kinds of boxes of the detail diagram share: what an item consists
// of, how its cells are measured and placed, how it is drawn (shadow, outline, texts, table lines,
// reference arrow, frames, connectors), how its cells are edited in place and what its data tips
// say. The item's render data carries its anchors, its three child lists and its reference frame,
// which the diagram's layout fills.
//
// Cell ids are (part, row): row 0 the title cell of a framed reference, 1 and 2 the expand buttons
// of groups C and A, 3 to 5 the cardinality row, 6 the type cell, 7 the name prefix, 8 the name
// (part 2), its language (part 1) and a literal's icon (part 0), 9 a label shown as the name, 11 to
// 14 a property's characteristic icons (a literal's datatype is (2, 11)), 30 the name row of the
// labels table, 31 and up the label rows (parts 0 to 2) and then the comment rows (parts 3 and 4).

#include <cstdint>
#include <map>
#include <vector>

#include "rdf/editing/QoRDFGUINode.h"
#include "rdf/views/QoRDFView_RelDispHost.h"
#include "rdf/views/QoRelDispItemViewBase_Buffered.h"

class QoRDFView_CommonGDI;
class QoRDFView_RelDisp;
struct QoRDFViewVBLengths;

// An item of the diagram is its node's implementation; the handle gives it and takes it back.
inline QoRelDispItem QoRDFView_ItemOfNode(const QoRDFGUINode& node)
{
    return QoRelDispItem(reinterpret_cast<uintptr_t>(node.GetPointer()));
}
inline QoRDFGUINode QoRDFView_NodeOfItem(QoRelDispItem item)
{
    return QoRDFGUINode(reinterpret_cast<QoRDFGUINodeImpl*>(uintptr_t(item)));
}

// What the item views ask of a node beyond its handle's operations.
// 1 a URI, 2 an anonymous blank node, 3 a blank node with an id.
int32_t QoRDFView_NamingKind(const QoRDFGUINode& node);
// A statement or literal node of an imported document: drawn in silver, not edited.
bool QoRDFView_IsInactive(const QoRDFGUINode& node);
// A child node, other than a class or an individual, that shows a built-in vocabulary term.
bool QoRDFView_IsBuiltInChild(const QoRDFGUINode& node);
// The name edited in place: "_:" and the id for a blank node with an id, else the display name.
QoString QoRDFView_NodeName(const QoRDFGUINode& node);
// The type under which the node is drawn: its display type, or its node type for 0 and 12.
int32_t QoRDFView_DrawType(const QoRDFGUINode& node);

class QoRDFView_RelDispVB_Common_RenderData;

// A group C child as its parent's connectors draw it: where its connector ends and in which pen.
struct QoRDFView_ConnectorEnd
{
    QoRDFView_RelDispVB_Common_RenderData* child = nullptr;
    POINT anchorIn{};
    uint8_t optional = 0;
    uint8_t deprecated = 0;
};

class QoRDFView_RelDispVB_Common_RenderData : public QoRelDispItemViewBase_Buffered_RenderData
{
public:
    using Self = QoRDFView_RelDispVB_Common_RenderData;
    QoRDFView_RelDispVB_Common_RenderData(QoRelDispItem key, QoRelDispItemViewBase_Buffered* view,
                                          QoRelDispItem parent, int32_t cellCount);
    ~QoRDFView_RelDispVB_Common_RenderData() override;

    // Moves the item as MoveTo does, then the union of the rectangle with the item and its frame.
    RECT Bounds(POINT position, POINT anchor, const RECT& with);
    // Empties the three child lists (the row separators stay: the item's layout makes them).
    void ClearChildren();
    // Moves every item of groups C and B (and A when asked) with all their descendants.
    void MoveSubtree(POINT offset, bool includeGroupA, CDC* dc);
    // The minimum or maximum cardinality cell under the point, else no cell.
    QoRelDispCell HitCardinalityCell(POINT point);
    QoRDFGUINode GetNode() const { return QoRDFView_NodeOfItem(item); }
    // The statement node of a label or comment row; none for other rows.
    QoRDFGUINode GetRowNode(int32_t row) const;

    // Where the connectors to the group C children start.
    POINT anchorC{};
    // Where the connector from the parent ends.
    POINT anchorIn{};
    std::vector<Self*> childrenC;
    POINT anchorA{};
    std::vector<Self*> childrenA;
    std::vector<Self*> childrenB;
    // Row number -> the statement node shown in that row (label and comment rows).
    std::map<int32_t, QoRDFGUINode> rowMap;
    // Per labels-table row: its top relative to the box's top.
    std::vector<int32_t> rowSeparators;
    LONG languageColumn = 0;
    LONG textColumn = 0;
    // The item's size as laid out.
    SIZE size{};
    // The reference frame; empty when the item has none.
    RECT frame{};
    // The box, the expand buttons, the cardinality row and the comment rows.
    RECT outer{};
    uint8_t optional = 0;
    uint8_t multiple = 0;
    uint8_t deprecated = 0;
    uint8_t reference = 0;
    // The group C children (without the empty entries) as the diagram's drawing keeps them in one
    // small array, set for the time of one paint of the screen: a parent of thousands of children
    // reads those instead of every child's record. Null otherwise.
    const QoRDFView_ConnectorEnd* keptEndsC = nullptr;
    size_t keptEndsCCount = 0;

protected:
    void MoveBy(LONG dx, LONG dy) override;
};

// The node of the row of the focus cell, when the render data was built by a detail item view that
// has a focus cell; else none (the context menu of a label or comment row).
QoRDFGUINode GetRowNodeOfFocusCell(QoRelDispRenderItemDataBase* data);

class QoRDFView_RelDispVB_Common : public QoRelDispItemViewBase_Buffered
{
public:
    using ItemData = QoRDFView_RelDispVB_Common_RenderData;

    explicit QoRDFView_RelDispVB_Common(QoRDFView_RelDisp* window);
    ~QoRDFView_RelDispVB_Common() override;

    QoRDFView_RelDisp* GetDiagram() const { return diagram; }
    void SetCommonGDI(QoRDFView_CommonGDI* resources) { gdi = resources; }
    QoRDFView_CommonGDI* GetCommonGDI() const { return gdi; }
    // The view that owns the window; null without one.
    QoRDFView_RelDispHost* GetHost() const;

    // --- layout ---
    // Builds the item's render data at the position (diagram coordinates); the direction comes from
    // the drawing resources, not from the axis directions.
    virtual ItemData* LayoutItem(const QoRDFGUINode& node, QoRelDispItem parentKey, POINT position, POINT directions,
                                 CDC* dc);
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                 POINT direction, CDC* dc) override;
    RenderData* CreateRenderData(QoRelDispItem key, QoRelDispItem parent, int32_t cellCount) override;
    void OnItemContentChanged(QoRelDispItem item, bool quiet) override;

    // --- drawing ---
    // The three drawing passes of the diagram: shadows, connectors, then the items themselves.
    virtual void DrawItemShadow(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool selected, bool visible);
    virtual void DrawConnectors(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool selected, bool visible);
    virtual void DrawConnectorsScaled(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool selected,
                                      bool visible);
    void DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT scrollOffset, const RECT* clip,
                  bool visible) override;
    virtual void DrawItemShape(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool selected, bool visible);
    // The item by itself at the origin (the drag image, the focus item).
    virtual void DrawItemAlone(CDC* dc, ItemData* data, POINT origin);
    virtual void DrawReferenceArrow(CDC* dc, POINT point);
    virtual void DrawRowFocus(CDC* dc, ItemData* data, POINT origin);
    virtual void DrawCardinalityHover(CDC* dc, ItemData* data, POINT origin);
    // The item's fill: the namespace colour (x 0.8 when selected) or the state colour; the brush and
    // pen to fill and frame it with.
    virtual COLORREF GetItemColors(const QoRDFGUINode& node, bool selected, CBrush*& brush, CPen*& pen);
    // Chooses the connector pen: solid or dotted, black or (deprecated) silver; true for solid.
    virtual bool SelectConnectorPen(CDC* dc, bool solid, bool deprecated);
    virtual void SelectItemConnectorPen(CDC* dc, ItemData* data);
    virtual RECT GetItemInset() { return RECT{1, 1, 1, 1}; }
    // Each kind draws its outline.
    virtual void DrawOutline(CDC* dc, const RECT& rect) = 0;
    virtual void DrawDecoration(CDC*, ItemData*, POINT) {}
    COLORREF GetBackColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetInactiveBackColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetInactiveSelectedBackColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetSelectedBackColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetCellBackColor(QoRelDispItem item, bool selected) override;
    using QoRelDispItemViewBase_Buffered::GetCellBackColor;
    bool OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point) override;
    // Whether the point (diagram coordinates) lies on the item's reference arrow.
    bool HitsReferenceArrow(ItemData* data, POINT point);

    // --- what the kinds change ---
    virtual int32_t CountLabels(const QoRDFGUINode& node);
    virtual int32_t CountComments(const QoRDFGUINode& node);
    virtual int32_t GetMinItemWidth();
    virtual POINT GetDecorationOffset(const QoRDFGUINode& node, LONG& extraHeight);
    virtual SIZE GetDecorationSize();
    virtual bool GetGroupCButton(const QoRDFGUINode& node, bool& expanded);
    virtual bool GetGroupAButton(const QoRDFGUINode& node, bool& expanded);
    virtual bool GetTypeText(const QoRDFGUINode& node, QoString& text);
    virtual void GetTitle(const QoRDFGUINode& node, QoString& text, CFont*& font, COLORREF& colour);
    virtual bool HasNameRow(const QoRDFGUINode& node);
    virtual bool ShowsNamePrefix() { return true; }
    virtual int32_t CountExtraCells(const QoRDFGUINode&) { return 0; }
    // The kind's own rows inside the box; box is the box's left-top.
    struct LayoutState
    {
        ItemData* data = nullptr;
        int32_t next = 0;
        POINT box{};
        POINT spacing{};
        POINT extent{};
        CDC* dc = nullptr;
        LONG nameLeft = 0;
        bool keep = false;
    };
    virtual void LayoutExtraRows(const QoRDFGUINode&, LayoutState&) {}
    virtual void GetCardinalityTexts(const QoRDFGUINode& node, QoString& minimum, QoString& maximum);
    virtual int32_t CountCardinalityCells() { return 3; }
    virtual bool GetTitleLanguage(const QoRDFGUINode& node, QoString& language);
    // The labels table from the row start; the next free row number.
    virtual int32_t LayoutLabelRows(const QoRDFGUINode& node, const QoRDFGUINode& chosen, LayoutState& state,
                                    LONG rowStart);
    virtual void LayoutCommentRows(const QoRDFGUINode& node, LayoutState& state, int32_t row, POINT position);
    virtual void LayoutCardinalityRow(LayoutState& state, const QoString& minimum, const QoString& maximum);

    // --- cells, editing and data tips ---
    int GetCellKind(QoRelDispItem item, const QoRelDispCell& cell) override;
    void SetCellValue(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text) override;
    RECT GetCellMargins(QoRelDispItem item, const QoRelDispCell& cell) override;
    UINT GetCellTextFormat(QoRelDispItem item, const QoRelDispCell& cell) override;
    UINT GetCellMeasureFormat(QoRelDispItem item, const QoRelDispCell& cell) override;
    DWORD GetCellEditStyle(QoRelDispItem item, const QoRelDispCell& cell) override;
    int GetCellMaxWidth(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool IsItemExpanded(QoRelDispItem item) override;
    void SetItemExpanded(QoRelDispItem item, bool expanded) override;
    bool IsCellEditable(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool IsComboDropListOnly(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool ShowsDropButton(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool EditorHasDropButton(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool ReservesDropButtonSpace(QoRelDispItem item, const QoRelDispCell& cell) override;
    int GetComboEntryCount(QoRelDispItem item, int column) override;
    void GetComboEntryText(QoString& text, QoRelDispItem item, int column, int index) override;
    bool CommitOnFocusLoss(QoRelDispItem, const QoRelDispCell&) override { return true; }
    QoRelDispBasisGuiElement* CreateIcon() override;
    // The in-place editor is erased in the window's background colour.
    void OnEditStarted(QoRelDispItem item, const QoRelDispCell& cell) override;
    RECT GetEditInsets(QoRelDispItem item, const QoRelDispCell& cell) override;
    void FillCellBackground(CDC* dc, const COLORREF& color, QoRelDispItem item, const QoRelDispCell& cell,
                            const RECT& rect) override;
    QoRelDispCell NextCell(QoRelDispItem item, const QoRelDispCell& cell) override;
    QoRelDispCell PreviousCell(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool HasDataTip(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point) override;
    bool GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point, QoString& text,
                        QoString& title, int& icon, COLORREF& textColor, COLORREF& backColor) override;

    // The in-place editing rules by cell; the framework's hooks above call them.
    virtual int GetCellElementKind(const QoRDFGUINode& node, const QoRelDispCell& cell);
    virtual bool CanEditCell(const QoRDFGUINode& node, const QoRelDispCell& cell);
    virtual bool AllowsTyping(const QoRelDispCell& cell);
    virtual void CommitCellText(const QoRDFGUINode& node, const QoRelDispCell& cell, const QoString& text);
    // After every commit: the root rebuilt, the diagram laid out and redrawn, the details pane told.
    void RefreshAfterCommit();
    virtual int FillCellChoices(const QoRDFGUINode& node, const QoRelDispCell& cell);
    QoString GetChoiceText(int index) const;
    const QoRDFView_ChoiceSet& GetChoices() const { return choices; }
    virtual void RestoreCellText(const QoRDFGUINode& node, const QoRelDispCell& cell);
    void UpdateCellText(const QoRDFGUINode& node, const QoRelDispCell& cell, const QoString& text);
    virtual QoRelDispCell StepEditableCell(const QoRDFGUINode& node, const QoRelDispCell& cell, bool forward);
    virtual bool GetTruncatedCellTip(const QoRDFGUINode& node, const QoRelDispCell& cell, QoString& tip);
    virtual bool GetCellTip(const QoRDFGUINode& node, const QoRelDispCell& cell, QoString& tip);
    // The data tip at a point (diagram coordinates); false for none.
    virtual bool GetTipAt(const QoRDFGUINode& node, ItemData* data, POINT point, QoString& tip);
    // Whether the name of the node is chosen from a list (references and built-in terms).
    bool IsNameChosen(const QoRDFGUINode& node) const;
    // Whether entry index of the node's action table exists.
    bool OffersAction(const QoRDFGUINode& node, int32_t index) const;
    // Runs entry index of the node's table through the view, as every edit of the diagram does.
    bool RunEntry(const QoRDFGUINode& node, int32_t index, const QoString& value);

    // The window's settings changed: resources of the view's own are made again.
    virtual void RefreshResources() {}
    // The root was rebuilt: cached data goes.
    virtual void DropCachedData() { choices.clear(); }

    // The item's render data as this view built it; null when none.
    ItemData* FindItemData(const QoRDFGUINode& node) const;
    // The lengths that the symbols of the kinds need, for an item (multiple or not).
    QoRDFViewVBLengths GetSymbolLengths(const ItemData* data) const;
    float Zoom() const;
    // What the overview miniature divides every coordinate by while it is painted.
    float OverviewDivisor() const;

protected:
    // The font and colour of an entry of the view font list, silver for an inactive node.
    CFont* EntryFont(int32_t entry) const;
    COLORREF EntryColor(int32_t entry, bool inactive) const;
    // The combo element's current cell when it is in the column, else (column, -1).
    QoRelDispCell ComboCellOf(int column);
    // The expand button element's current cell.
    QoRelDispCell ButtonCell();
    // The cell of the render data at the index of the layout, growing the cells when needed.
    Cell& NextCellOf(LayoutState& state);

    QoRDFView_RelDisp* diagram;
    QoRDFView_CommonGDI* gdi = nullptr;
    bool drawingAlone = false;
    // The fill of an item with a namespace colour, made again for each such item.
    CBrush itemBrush;
    CPen itemPen;
    CPen referencePen;
    CBrush referenceBrush;
    QoRDFView_ChoiceSet choices;
};
