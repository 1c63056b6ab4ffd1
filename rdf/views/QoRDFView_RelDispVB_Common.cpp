/*
 * Lays out a graph node as a diagram item made of cells, and answers the framework's questions
 * about those cells: their format, editability, choices, tips and expand state. LayoutItem fills a
 * render data record in which every filled cell has an id of column x and row y. Later calls find
 * the record again through FindItemData and decide by that id what a cell means. Rows that stand
 * for a label or comment are tied to their statement node by the record's rowMap. A committed edit
 * goes to the host as an action, after which the diagram is refreshed from the model and laid out
 * again. The list of choices is shared state of the view, refilled for whichever cell asked last.
 */
#include "rdf/views/QoRDFView_RelDispVB_Common.h"

#include <algorithm>
#include <cwctype>

#include "gui/reldisp/QoRelDispElementIcon.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"
#include "rdf/editing/QoRDFItemViewQueries.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/views/QoRDFView_CommonGDI.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "rdf/views/QoRDFView_RelDispVB_Drawing.h"

namespace
{
constexpr COLORREF kVbSilver = RGB(192, 192, 192);
constexpr COLORREF kVbGrey = RGB(128, 128, 128);
constexpr COLORREF kVbReference = RGB(204, 208, 128);

// A null symbol becomes an empty text, so callers can compare or measure the result without
// testing for null themselves.
QoString VbText(const QoSymbol& symbol)
{
    return QoString(symbol.IsNull() || symbol.c_str() == nullptr ? u"" : symbol.c_str());
}

// A decimal integer text; false for anything else.
bool VbReadInteger(const QoString& text, long long& value)
{
    const std::u16string_view view = text.View();
    // Eighteen digits at most: the largest such number, 999999999999999999, still fits a long
    // long, so the loop below cannot overflow. An empty text is refused as well.
    if (view.empty() || view.size() > 18)
        return false;
    value = 0;
    for (char16_t c : view)
    {
        // Signs, blanks and letters all fail here. On failure value may hold the digits read so
        // far ("12x" leaves 12), so callers must test the result first.
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// The element and hit rectangles are changed together; a cell resized in one only would be drawn
// in one place and clicked in another.
void VbSetRight(QoRelDispItemViewBase_Buffered_RenderData_Cell& cell, LONG right)
{
    cell.elementRect.right = right;
    cell.hitRect.right = right;
}

void VbSetBottom(QoRelDispItemViewBase_Buffered_RenderData_Cell& cell, LONG bottom)
{
    cell.elementRect.bottom = bottom;
    cell.hitRect.bottom = bottom;
}

void VbMoveCell(QoRelDispItemViewBase_Buffered_RenderData_Cell& cell, LONG dx, LONG dy)
{
    for (RECT* r : {&cell.elementRect, &cell.hitRect})
    {
        r->left += dx;
        r->right += dx;
        r->top += dy;
        r->bottom += dy;
    }
}

LONG VbWidth(const QoRelDispItemViewBase_Buffered_RenderData_Cell& cell)
{
    return cell.elementRect.right - cell.elementRect.left;
}
} // namespace

// --- what the views ask of a node ---

int32_t QoRDFView_NamingKind(const QoRDFGUINode& node)
{
    return node.IsNull() ? 0 : node->GetNameForm();
}

bool QoRDFView_IsInactive(const QoRDFGUINode& node)
{
    // Resource nodes answer false; statement and literal nodes of an imported document are read-only.
    return !node.IsNull() && node->IsImported();
}

// The type flags come from the node's own resource or, when it has none, from its predicate. A
// root without a parent, and class, individual and literal nodes, are ruled out before the flags
// are read.
bool QoRDFView_IsBuiltInChild(const QoRDFGUINode& node)
{
    if (node.IsNull() || node.GetParent().IsNull())
        return false;
    const int32_t type = node.GetType();
    if (type == QO_NODE_CLASS || type == QO_NODE_INDIVIDUAL || type == QO_NODE_LITERAL)
        return false;
    QoRDFResource resource = QoRDFResource::Of(node.GetResource());
    if (resource.IsNull())
        resource = node.GetPredicate();
    return !resource.IsNull() && (resource.GetTypeFlags() & 1) != 0;
}

QoString QoRDFView_NodeName(const QoRDFGUINode& node)
{
    return node.IsNull() ? QoString() : node->GetDisplayText();
}

// Display types 0 and 12 do not decide the drawing; for these the node's own type is used instead.
int32_t QoRDFView_DrawType(const QoRDFGUINode& node)
{
    if (node.IsNull())
        return 0;
    const int32_t display = node->GetDisplayType();
    return display == 0 || display == 12 ? node.GetType() : display;
}

// --- render data ---

QoRDFView_RelDispVB_Common_RenderData::QoRDFView_RelDispVB_Common_RenderData(QoRelDispItem key,
                                                                             QoRelDispItemViewBase_Buffered* view,
                                                                             QoRelDispItem parent, int32_t cellCount)
    : QoRelDispItemViewBase_Buffered_RenderData(key, view, parent, cellCount)
{
}

QoRDFView_RelDispVB_Common_RenderData::~QoRDFView_RelDispVB_Common_RenderData()
{
    ClearChildren();
    rowMap.clear();
}

// Moves the item to its new position first and only then widens the given rectangle by the item's
// box and frame. With (0,0,10,10) passed in and a box at (5,5,30,8), the result is (0,0,30,10).
RECT QoRDFView_RelDispVB_Common_RenderData::Bounds(POINT position, POINT anchor, const RECT& with)
{
    MoveTo(position, anchor);
    RECT out = with;
    for (const RECT& r : {rect, frame})
    {
        // Only a rectangle without both width and height is left out, so an unset frame does not
        // pull the bounds towards the origin.
        if (r.right <= r.left && r.bottom <= r.top)
            continue;
        out.left = std::min(out.left, r.left);
        out.top = std::min(out.top, r.top);
        out.right = std::max(out.right, r.right);
        out.bottom = std::max(out.bottom, r.bottom);
    }
    return out;
}

// The lists hold plain pointers: clearing them forgets the children but does not delete them.
void QoRDFView_RelDispVB_Common_RenderData::ClearChildren()
{
    // The row separators belong to the item's own layout, which makes them anew each time: the
    // diagram's layout empties the child lists after an item is laid out, and the table keeps its
    // lines.
    childrenC.clear();
    childrenA.clear();
    childrenB.clear();
}

// Moves the descendants, not the item itself, which the caller must move. Leaving out group A
// applies to this level only; below it the recursion passes true, so each moved child takes its
// whole subtree along.
void QoRDFView_RelDispVB_Common_RenderData::MoveSubtree(POINT offset, bool includeGroupA, CDC* dc)
{
    auto move = [&](std::vector<Self*>& group)
    {
        for (Self* child : group)
        {
            if (child == nullptr)
                continue;
            child->MoveBy(offset.x, offset.y);
            child->MoveSubtree(offset, true, dc);
        }
    };
    move(childrenC);
    move(childrenB);
    if (includeGroupA)
        move(childrenA);
}

// Rows 3 and 5 hold the minimum and the maximum. A hit on row 4, the dots between them, counts as
// no hit.
QoRelDispCell QoRDFView_RelDispVB_Common_RenderData::HitCardinalityCell(POINT point)
{
    auto* view = GetBufferedView();
    if (view == nullptr)
        return kQoRelDispNoCell;
    const QoRelDispCell cell = view->GetCellAt(item, this, point);
    return cell.y == 3 || cell.y == 5 ? cell : kQoRelDispNoCell;
}

// A null node means that the row stands for no label or comment. CanEditCell and CommitCellText
// rely on this to tell statement rows from the item's own rows.
QoRDFGUINode QoRDFView_RelDispVB_Common_RenderData::GetRowNode(int32_t row) const
{
    const auto found = rowMap.find(row);
    return found == rowMap.end() ? QoRDFGUINode() : found->second;
}

// Shifts every absolute coordinate this class adds to the base record. The row separators are
// missing on purpose: LayoutLabelRows stores them relative to the top of the box, so they stay
// right after a move.
void QoRDFView_RelDispVB_Common_RenderData::MoveBy(LONG dx, LONG dy)
{
    QoRelDispItemViewBase_Buffered_RenderData::MoveBy(dx, dy);
    for (POINT* p : {&anchorC, &anchorIn, &anchorA})
    {
        p->x += dx;
        p->y += dy;
    }
    for (RECT* r : {&outer})
    {
        r->left += dx;
        r->right += dx;
        r->top += dy;
        r->bottom += dy;
    }
    // A frame that was never set is left at its empty value instead of being shifted.
    if (frame.right > frame.left || frame.bottom > frame.top)
    {
        frame.left += dx;
        frame.right += dx;
        frame.top += dy;
        frame.bottom += dy;
    }
    // The two columns are absolute x positions, so only dx applies to them.
    languageColumn += dx;
    textColumn += dx;
}

// The focus cell is kept by the view and names no item, while each item numbers its label rows
// from 31. The caller must therefore pass the record of the item that has the focus; another
// item's record would answer with its own node of the same row number.
QoRDFGUINode GetRowNodeOfFocusCell(QoRelDispRenderItemDataBase* base)
{
    auto* data = dynamic_cast<QoRDFView_RelDispVB_Common_RenderData*>(base);
    if (data == nullptr)
        return QoRDFGUINode();
    auto* view = dynamic_cast<QoRDFView_RelDispVB_Common*>(data->GetBufferedView());
    if (view == nullptr)
        return QoRDFGUINode();
    const QoRelDispCell focus = view->GetFocusCell();
    if (focus == view->GetNoCell())
        return QoRDFGUINode();
    return data->GetRowNode(focus.y);
}

// --- item view ---

QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common(QoRDFView_RelDisp* window)
    : QoRelDispItemViewBase_Buffered(window), diagram(window)
{
    referencePen.CreatePen(PS_SOLID, 1, kVbReference);
    referenceBrush.CreateSolidBrush(kVbReference);
}

QoRDFView_RelDispVB_Common::~QoRDFView_RelDispVB_Common()
{
    choices.clear();
}

QoRDFView_RelDispHost* QoRDFView_RelDispVB_Common::GetHost() const
{
    return diagram != nullptr ? diagram->GetView() : nullptr;
}

// Without the drawing resources the diagram counts as unscaled.
float QoRDFView_RelDispVB_Common::Zoom() const
{
    return gdi != nullptr ? gdi->GetZoom() : 1.0f;
}

// The result is above zero in every case, so it can be divided by; a missing data source or a
// scale of zero or less gives 1.
float QoRDFView_RelDispVB_Common::OverviewDivisor() const
{
    const float scale = dataSource != nullptr ? dataSource->GetOverviewScale() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

CFont* QoRDFView_RelDispVB_Common::EntryFont(int32_t entry) const
{
    return gdi != nullptr ? gdi->GetFont(entry) : nullptr;
}

// An inactive item is silver whatever entry is asked for. GetTitle passes false, so the name keeps
// its normal colour even in an imported document.
COLORREF QoRDFView_RelDispVB_Common::EntryColor(int32_t entry, bool inactive) const
{
    if (inactive)
        return kVbSilver;
    return gdi != nullptr ? gdi->GetFontColor(entry) : 0;
}

// The extra shadow is counted only for a record whose multiple flag is set. LayoutItem sets that
// flag, so lengths asked for without a record, or before its layout, leave the extra shadow out.
QoRDFViewVBLengths QoRDFView_RelDispVB_Common::GetSymbolLengths(const ItemData* data) const
{
    QoRDFViewVBLengths lengths;
    lengths.z = Zoom();
    if (gdi != nullptr)
    {
        lengths.shadow = gdi->shadowWidth;
        lengths.extra = data != nullptr && data->multiple ? gdi->extraShadowWidth : 0;
        lengths.connectiveWidth = gdi->connectiveWidth;
        lengths.labelTextHeight = gdi->labelTextHeight;
        lengths.arrowDiagonal = gdi->arrowDiagonal;
    }
    return lengths;
}

QoRelDispItemViewBase_Buffered::RenderData* QoRDFView_RelDispVB_Common::CreateRenderData(QoRelDispItem key,
                                                                                        QoRelDispItem parent,
                                                                                        int32_t cellCount)
{
    return new ItemData(key, this, parent, cellCount);
}

QoRelDispRenderItemDataBase* QoRDFView_RelDispVB_Common::BuildRenderData(QoRelDispItem item, QoRelDispItem parent,
                                                                         POINT origin, POINT direction, CDC* dc)
{
    return LayoutItem(QoRDFView_NodeOfItem(item), parent, origin, direction, dc);
}

// Gives null for a null node, for a node that has no record and for a record of another class.
// Callers treat all three as "not laid out".
QoRDFView_RelDispVB_Common::ItemData* QoRDFView_RelDispVB_Common::FindItemData(const QoRDFGUINode& node) const
{
    if (node.IsNull())
        return nullptr;
    return dynamic_cast<ItemData*>(FindRenderDataOf(QoRDFView_ItemOfNode(node)));
}

void QoRDFView_RelDispVB_Common::OnItemContentChanged(QoRelDispItem item, bool quiet)
{
    QoRelDispItemViewBase_Buffered::OnItemContentChanged(item, quiet);
    if (diagram != nullptr)
    {
        // The records are given up before the layout is requested, so that the coming layout
        // builds the item anew from its changed content.
        if (QoRDFView_RelDispRenderingbase* rendering = diagram->GetDiagramRendering())
            rendering->KeepRecordsNextLayout(false);
        diagram->RequestLayout(false);
        diagram->InvalidateAll();
    }
}

// --- what the kinds change ---

int32_t QoRDFView_RelDispVB_Common::CountLabels(const QoRDFGUINode& node)
{
    // LayoutItem reserves three cells for each label counted here, for the caption, the language
    // and the text.
    return node.IsNull() ? 0 : static_cast<int32_t>(node->GetLabels(false).size());
}

int32_t QoRDFView_RelDispVB_Common::CountComments(const QoRDFGUINode& node)
{
    return node.IsNull() ? 0 : static_cast<int32_t>(node->GetComments(false).size());
}

int32_t QoRDFView_RelDispVB_Common::GetMinItemWidth()
{
    return gdi != nullptr ? gdi->minWidth : 0;
}

// The answer here is no shift and no extra height. LayoutItem moves the type and name cells by the
// returned offset and keeps the box at least as tall as extraHeight asks.
POINT QoRDFView_RelDispVB_Common::GetDecorationOffset(const QoRDFGUINode&, LONG& extraHeight)
{
    extraHeight = 0;
    return POINT{0, 0};
}

SIZE QoRDFView_RelDispVB_Common::GetDecorationSize()
{
    return SIZE{0, 0};
}

// The return value says whether there is a button at all, and expanded only which way it points.
// It is set to false first, so it is defined even when there is no button.
bool QoRDFView_RelDispVB_Common::GetGroupCButton(const QoRDFGUINode& node, bool& expanded)
{
    expanded = false;
    if (node.IsNull() || !node.HasChildGroupC())
        return false;
    expanded = node.IsGroupCExpanded();
    return true;
}

bool QoRDFView_RelDispVB_Common::GetGroupAButton(const QoRDFGUINode& node, bool& expanded)
{
    expanded = false;
    if (node.IsNull() || !node.HasChildGroupA())
        return false;
    expanded = node.AreGroupsABExpanded();
    return true;
}

bool QoRDFView_RelDispVB_Common::GetTypeText(const QoRDFGUINode&, QoString& text)
{
    text = QoString();
    return false;
}

void QoRDFView_RelDispVB_Common::GetTitle(const QoRDFGUINode& node, QoString& text, CFont*& font, COLORREF& colour)
{
    text = node.IsNull() ? QoString() : VbText(node->GetDisplayName());
    font = EntryFont(QoRDFView_FontName);
    colour = EntryColor(QoRDFView_FontName, false);
}

bool QoRDFView_RelDispVB_Common::HasNameRow(const QoRDFGUINode&)
{
    return true;
}

// Two empty texts make LayoutItem leave the multiple and optional flags false.
void QoRDFView_RelDispVB_Common::GetCardinalityTexts(const QoRDFGUINode&, QoString& minimum, QoString& maximum)
{
    minimum = QoString();
    maximum = QoString();
}

bool QoRDFView_RelDispVB_Common::GetTitleLanguage(const QoRDFGUINode&, QoString& language)
{
    language = QoString();
    return false;
}

// --- layout ---

QoRelDispItemViewBase_Buffered::Cell& QoRDFView_RelDispVB_Common::NextCellOf(LayoutState& state)
{
    // Growing by four at a time covers the case where the count made beforehand was too small:
    // with 10 cells and next at 10, room for 14 is asked. Afterwards next is the number of cells
    // in use, which LayoutItem needs for its loops.
    if (state.next >= state.data->GetCellCount())
        state.data->EnsureCells(state.next + 4);
    return *state.data->GetCell(state.next++);
}

// P is the top left corner of the box, and all cells get absolute positions from it. The rows are:
// 0 the title, 1 and 2 the expand buttons, 3 to 5 the cardinality, 6 the type, 7 the name's
// prefix, 8 the name, 9 a label shown as the name, 30 the node's own name below such a label, and
// from 31 the labels followed by the comments. The steps build on one another: the box needs the
// extent of the rows, and the cardinality, comments and buttons need the finished box.
QoRDFView_RelDispVB_Common::ItemData* QoRDFView_RelDispVB_Common::LayoutItem(const QoRDFGUINode& node,
                                                                             QoRelDispItem parentKey, POINT P,
                                                                             POINT /*directions*/, CDC* dc)
{
    const QoRelDispItem key = QoRDFView_ItemOfNode(node);
    const bool vertical = gdi != nullptr && gdi->vertical;
    const bool inactive = QoRDFView_IsInactive(node);
    const LONG S = gdi != nullptr ? gdi->shadowWidth : 5;
    const LONG E = gdi != nullptr ? gdi->extraShadowWidth : 3;
    const bool showLabels = gdi != nullptr && gdi->GetShowLabelsAsName();
    const bool showComments = gdi != nullptr && gdi->GetShowComments();

    // 2. start point, spacing and extent.
    const RECT inset = GetItemInset();
    // q is the pen: the top left corner of the next cell of the content, moved right or down as
    // cells are added.
    POINT q{P.x + inset.left, P.y + inset.top};
    POINT spacing{inset.right + S, inset.bottom + S};

    // 3. what the kind says.
    QoString minimum;
    QoString maximum;
    GetCardinalityTexts(node, minimum, maximum);
    bool expandedC = false;
    bool expandedA = false;
    const bool buttonC = GetGroupCButton(node, expandedC);
    const bool buttonA = GetGroupAButton(node, expandedA);
    QoString typeText;
    const bool hasType = GetTypeText(node, typeText);
    const bool restricted = !node.IsNull() && QoRDFView_DrawType(node) == QO_NODE_RESTRICTION_PROPERTY;

    // 4. a label shown as the name.
    QoRDFGUINode chosen;
    if (showLabels && !node.IsNull())
    {
        // The first label in the wanted language is taken, otherwise the first label of all. With
        // labels in "en" and "de", wanting "de" picks the second, and wanting "fr" or nothing
        // picks the first.
        const QoRDFGUINodeList& labels = node->GetLabels(false);
        const QoString& wanted = gdi->GetLabelLanguage();
        if (!wanted.IsEmpty())
            for (const QoRDFGUINode& label : labels)
                if (VbText(GetNodeLiteralLanguage(label)).View() == wanted.View())
                {
                    chosen = label;
                    break;
                }
        if (chosen.IsNull() && !labels.empty())
            chosen = labels.front();
    }
    QoString titleLanguage;
    const bool hasTitleLanguage = GetTitleLanguage(node, titleLanguage);

    // 5. the cells' capacity.
    int32_t count = 1 + (buttonC ? 1 : 0) + (buttonA ? 1 : 0) + (hasType ? 1 : 0);
    if (!showLabels)
        count += 1;
    else if (chosen.IsNull())
        count += 2 + (hasTitleLanguage ? 1 : 0);
    else
        count += 5;
    // All labels are counted, even the one shown as the name, which gets no row later. With two
    // labels, one of them chosen, and nothing else, this gives 1 + 5 + 6 = 12 cells, of which 9
    // are filled; step 19 empties the other three.
    count += 3 * CountLabels(node);
    if (showComments)
        count += 2 * CountComments(node);
    count += CountExtraCells(node);
    if (restricted)
        count += CountCardinalityCells();

    // 6. the render data: while a cell of this item is edited in place the diagram keeps its
    // records, and the item's own is laid out again in place.
    const bool keep = IsEditing() && GetEditingItem() == key && FindItemData(node) != nullptr;
    // A new record is made unless an editor is open on this item. A kept record still has the cell
    // count of its last layout and must be grown to the present one.
    ItemData* data = keep ? FindItemData(node) : static_cast<ItemData*>(CreateRenderData(key, parentKey, count));
    if (keep)
        data->EnsureCells(count);
    // The row map is rebuilt by the label and comment rows below. An entry left from an earlier
    // layout would let an edit reach a statement that no longer belongs to that row.
    data->rowMap.clear();
    data->ClearChildren();
    QoRelDispCell editedCell = kQoRelDispNoCell;
    if (QoRelDispBasisGuiElement* editing = GetEditingElement())
        if (editing->GetEditItem() == key)
            editedCell = editing->GetEditCell();

    // 7. flags.
    long long value = 0;
    // A maximum of "2" or more sets multiple, while "1", an empty text or anything that is no
    // plain number does not. Likewise only a minimum that reads as zero sets optional.
    data->multiple = !maximum.IsEmpty() && VbReadInteger(maximum, value) && value >= 2;
    data->optional = !minimum.IsEmpty() && VbReadInteger(minimum, value) && value == 0;
    data->reference = !node.IsNull() && node->IsReference();
    data->deprecated = !node.IsNull() && node->IsDeprecated();
    // The second shadow needs its own room, so the spacing must be widened before it is copied
    // into the layout state and used for the starting extent.
    if (data->multiple)
    {
        spacing.x += E;
        spacing.y += E;
    }

    LayoutState state;
    state.data = data;
    state.box = P;
    state.spacing = spacing;
    // The cell adders keep the extent as the content's corner less the spacing; the box adds the
    // spacing back, so that the shadow and the inset lie outside the content.
    state.extent = POINT{P.x - spacing.x, P.y - spacing.y};
    state.dc = dc;
    state.keep = keep;
    // The bottom of everything laid out so far, the title cell aside.
    LONG bottom = q.y;
    // Not called for the title cell, so that the caption of a framed reference adds no height to
    // the box.
    auto grow = [&](const Cell& cell) { bottom = std::max(bottom, cell.elementRect.bottom); };

    // 8. the title cell: drawn only as the caption of a framed reference.
    {
        QoString title;
        CFont* titleFont = nullptr;
        COLORREF titleColour = 0;
        GetTitle(node, title, titleFont, titleColour);
        Cell& cell = NextCellOf(state);
        // The title cell reports its extent into a throwaway point, so a long caption does not
        // widen the box.
        POINT ignored = P;
        AddTextCell(key, QoRelDispCell{0, 0}, cell, chosen.IsNull() ? title : VbText(GetNodeLiteralText(chosen)), q,
                    spacing, ignored, EntryFont(QoRDFView_FontName), inactive ? kVbSilver : kVbGrey, dc, keep, false);
        // An empty hit rectangle keeps the title cell from catching clicks meant for the cells
        // that share its place.
        cell.hitRect = RECT{};
    }

    // 9. the decoration's room.
    LONG extraHeight = 0;
    const POINT decoration = GetDecorationOffset(node, extraHeight);
    q.x += decoration.x;
    q.y += decoration.y;
    // Sets a floor for the height. With P.y at 20, an extraHeight of 30 and a spacing of 10,
    // extent.y is at least 40, and the box then ends at 60 or lower.
    state.extent.y = std::max<LONG>(state.extent.y, P.y + extraHeight - spacing.y);
    bottom = std::max<LONG>(bottom, q.y);

    // 10. the type cell, the name following on its line.
    if (hasType)
    {
        Cell& cell = NextCellOf(state);
        AddTextCell(key, QoRelDispCell{0, 6}, cell, typeText, q, spacing, state.extent, EntryFont(QoRDFView_FontName),
                    RGB(0, 0, 0), dc, keep, false);
        q.x += VbWidth(cell);
        grow(cell);
    }

    // 11. the name row.
    LONG rowStart = q.x;
    if (!chosen.IsNull())
    {
        Cell& language = NextCellOf(state);
        AddComboCell(key, QoRelDispCell{1, 9}, language, VbText(GetNodeLiteralLanguage(chosen)), q, spacing,
                     state.extent, EntryFont(QoRDFView_FontLanguageTag), EntryColor(QoRDFView_FontLanguageTag, inactive),
                     dc, keep, false);
        Cell& text = NextCellOf(state);
        AddTextCell(key, QoRelDispCell{2, 9}, text, VbText(GetNodeLiteralText(chosen)),
                    POINT{language.elementRect.right, q.y}, spacing, state.extent, EntryFont(QoRDFView_FontName),
                    EntryColor(QoRDFView_FontName, false), dc, keep, false);
        // Both cells take the lower of the two bottoms, so the row has one height even when the
        // fonts differ.
        const LONG b = std::max(language.elementRect.bottom, text.elementRect.bottom);
        VbSetBottom(language, b);
        VbSetBottom(text, b);
        grow(text);
    }
    else if (HasNameRow(node))
    {
        // The prefix is left out while the name itself is being edited, so the name cell then
        // starts at the place of the prefix.
        if (showLabels && ShowsNamePrefix() && editedCell != QoRelDispCell{2, 8})
        {
            const int32_t naming = QoRDFView_NamingKind(node);
            Cell& prefix = NextCellOf(state);
            // Other naming kinds still get the cell, only with an empty text.
            AddTextCell(key, QoRelDispCell{0, 7}, prefix,
                        QoString(naming == 1 ? u"uri:" : naming == 3 ? u"nodeID:" : u""), q, spacing, state.extent,
                        EntryFont(QoRDFView_FontSublineLabel), EntryColor(QoRDFView_FontSublineLabel, inactive), dc,
                        keep, false);
            q.x += VbWidth(prefix);
            grow(prefix);
        }
        rowStart = q.x;
        QoString title;
        CFont* titleFont = nullptr;
        COLORREF titleColour = 0;
        GetTitle(node, title, titleFont, titleColour);
        POINT at = q;
        Cell* language = nullptr;
        if (hasTitleLanguage)
        {
            language = &NextCellOf(state);
            AddComboCell(key, QoRelDispCell{1, 8}, *language, titleLanguage, at, spacing, state.extent,
                         EntryFont(QoRDFView_FontLanguageTag), EntryColor(QoRDFView_FontLanguageTag, inactive), dc,
                         keep, false);
            at.x = language->elementRect.right;
        }
        Cell& name = NextCellOf(state);
        // A name that is picked rather than written gets a combo cell. GetCellElementKind makes
        // the same choice for {2, 8}, and the two must agree.
        if (IsNameChosen(node))
            AddComboCell(key, QoRelDispCell{2, 8}, name, title, at, spacing, state.extent, titleFont, titleColour, dc,
                         keep, false);
        else
            AddTextCell(key, QoRelDispCell{2, 8}, name, title, at, spacing, state.extent, titleFont, titleColour, dc,
                        keep, false);
        if (language != nullptr)
        {
            const LONG b = std::max(language->elementRect.bottom, name.elementRect.bottom);
            VbSetBottom(*language, b);
            VbSetBottom(name, b);
        }
        grow(name);
    }

    // 12. the labels table.
    const int32_t firstCell = state.next;
    (void)firstCell;
    // LayoutLabelRows starts at extent.y + spacing.y, so the bottom of the name row has to be in
    // the extent first. With bottom at 60 and a spacing of 10, extent.y becomes 50 and the table
    // starts at 60.
    state.extent.y = std::max<LONG>(state.extent.y, bottom - spacing.y);
    // The first row number the labels left free. The comments go on from there, so that labels and
    // comments never share a key in the row map: two labels take 31 and 32, and the first comment
    // gets 33.
    const int32_t nextRow = LayoutLabelRows(node, chosen, state, rowStart);

    // 13. the box.
    LayoutExtraRows(node, state);
    const SIZE decorationSize = GetDecorationSize();
    state.extent.x = std::max<LONG>(state.extent.x, P.x + decorationSize.cx - spacing.x);
    state.extent.y = std::max<LONG>(state.extent.y, P.y + decorationSize.cy - spacing.y);
    // Turns the extent back into a width. With P.x at 100, a spacing of 10 and content ending at
    // 180, extent.x is 170, W is 80, and the box runs from 100 to 190, ten beyond the content for
    // inset and shadow.
    LONG W = state.extent.x + spacing.x - P.x;
    if (W <= GetMinItemWidth())
        W = GetMinItemWidth();
    // A maximum width of zero or less means no limit. The maximum is applied after the minimum and
    // wins if the two conflict.
    const LONG maxWidth = gdi != nullptr && gdi->maxWidth > 0 ? gdi->maxWidth : 0xFFFF;
    if (W > maxWidth)
        W = maxWidth;
    const RECT box{P.x, P.y, P.x + W + spacing.x, state.extent.y + 2 * spacing.y};
    data->rect = box;
    data->outer = box;

    // 14. stretch the name rows and the label texts to the box's width, cut every other cell there.
    const LONG limit = P.x + W;
    // This loop must run before the cardinality, comment and button cells are added. Those lie
    // outside the content, and a comment may be wider than the box, so they must not be cut at its
    // edge.
    for (int32_t i = 0; i < state.next; ++i)
    {
        Cell& cell = *data->GetCell(i);
        if (cell.id == QoRelDispCell{0, 0} || cell.type <= 0)
            continue;
        // The text in row 30 is not stretched, only cut when it is too long. Rows from 31 on are
        // stretched only while they start above the bottom of the box.
        const bool stretch = cell.id.x == 2 && (cell.id.y == 8 || cell.id.y == 9 ||
                                               (cell.id.y >= 31 && cell.elementRect.top < box.bottom));
        if (stretch || cell.elementRect.right > limit)
            VbSetRight(cell, std::max(cell.elementRect.left, limit));
    }

    // 15. the size; what follows starts below the box.
    data->size = SIZE{box.right - box.left, box.bottom - box.top};
    POINT below{P.x, box.bottom + 1};

    // 16. the cardinality row and the comments.
    if (restricted)
    {
        LayoutCardinalityRow(state, minimum, maximum);
        // The comments must start below the cardinality row, which lies under the box and has just
        // lowered the outer bottom.
        below.y = std::max<LONG>(below.y, data->outer.bottom);
    }
    if (showComments)
        LayoutCommentRows(node, state, nextRow, below);

    // 17. the expand button of group C.
    const LONG innerRight = box.right - S - (data->multiple ? E : 0);
    const LONG innerBottom = box.bottom - S - (data->multiple ? E : 0);
    const LONG middleX = (box.left + innerRight) / 2;
    const LONG middleY = (box.top + innerBottom) / 2;
    auto takeIn = [data](const RECT& r)
    {
        data->outer.left = std::min(data->outer.left, r.left);
        data->outer.top = std::min(data->outer.top, r.top);
        data->outer.right = std::max(data->outer.right, r.right);
        data->outer.bottom = std::max(data->outer.bottom, r.bottom);
    };
    // The position depends on the button's size, which is known only once the cell exists. The
    // cell is therefore added at the origin, measured, and then set where the callback says. Its
    // extent goes to a scratch point, because the box is already final.
    auto placeButton = [&](const QoRelDispCell& id, bool expanded, auto where) -> RECT
    {
        Cell& cell = NextCellOf(state);
        POINT scratch = P;
        AddExpandButtonCell(key, id, cell, expanded, POINT{0, 0}, POINT{0, 0}, scratch, dc, keep);
        const SIZE size{cell.elementRect.right - cell.elementRect.left, cell.elementRect.bottom - cell.elementRect.top};
        const POINT at = where(size);
        cell.elementRect = RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
        cell.hitRect = cell.elementRect;
        takeIn(cell.elementRect);
        return cell.elementRect;
    };
    if (buttonC)
    {
        // Group C's button hangs below the middle of the box in a vertical diagram and sits to the
        // right of it in a horizontal one. The anchor is the button's centre.
        const RECT r = placeButton(QoRelDispCell{0, 1}, expandedC,
                                   [&](SIZE s)
                                   {
                                       return vertical ? POINT{middleX - s.cx / 2, innerBottom}
                                                       : POINT{innerRight, middleY - s.cy / 2};
                                   });
        data->anchorC = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    else
        data->anchorC = vertical ? POINT{middleX, box.top} : POINT{box.right - S, middleY};

    // 18. the expand button of group A.
    if (buttonA)
    {
        // In a horizontal diagram the button stands on top of the box and overlaps its upper edge
        // by one pixel: its bottom is box.top + 1. The anchor is then the middle of the button's
        // top edge, not its centre.
        const RECT r = placeButton(QoRelDispCell{0, 2}, expandedA,
                                   [&](SIZE s)
                                   {
                                       return vertical ? POINT{innerRight, middleY - s.cy / 2}
                                                       : POINT{middleX - s.cx / 2, box.top + 1 - s.cy};
                                   });
        data->anchorA = vertical ? POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}
                                 : POINT{(r.left + r.right) / 2, r.top};
    }
    else
        data->anchorA = vertical ? POINT{innerRight, middleY} : POINT{middleX, box.top};

    // 19. cells this layout did not fill hold nothing.
    for (int32_t i = state.next; i < data->GetCellCount(); ++i)
    {
        Cell& cell = *data->GetCell(i);
        cell.Clear();
        cell.id = QoRelDispCell{-1, -1};
        cell.type = QO_CELL_EMPTY;
        cell.elementRect = RECT{};
        cell.hitRect = RECT{};
        cell.element = nullptr;
    }
    // Clicks count on everything that belongs to the item, including the comments, buttons and
    // cardinality outside the box.
    data->hitRect = data->outer;
    return data;
}

// Adds a row of caption, language and text for each label, preceded by row 30 with the node's own
// name when a label has taken the name's place. The rows are first placed one below the other at
// their natural widths and then aligned as a grid. The result is the next free row number, which
// is 31 when there are no rows.
int32_t QoRDFView_RelDispVB_Common::LayoutLabelRows(const QoRDFGUINode& node, const QoRDFGUINode& chosen,
                                                    LayoutState& state, LONG rowStart)
{
    ItemData* data = state.data;
    const QoRelDispItem key = data->item;
    const bool inactive = QoRDFView_IsInactive(node);
    const QoRDFGUINodeList empty;
    const QoRDFGUINodeList& labels = node.IsNull() ? empty : node->GetLabels(false);
    const size_t rows = labels.size() + (chosen.IsNull() ? 0 : 1);
    // One slot for each label and one for row 30 if it exists. The slot of the label shown as the
    // name stays zero, because that label gets no row.
    data->rowSeparators.assign(rows, 0);
    data->languageColumn = 0;
    data->textColumn = 0;
    if (rows == 0)
        return 31;

    QoRelDispCell edited = kQoRelDispNoCell;
    if (QoRelDispBasisGuiElement* editing = GetEditingElement())
        if (editing->GetEditItem() == key)
            edited = editing->GetEditCell();

    // Each row's three cells, to be set to the grid's columns afterwards.
    struct Row
    {
        Cell* caption;
        Cell* language;
        Cell* text;
    };
    std::vector<Row> table;
    LONG y = state.extent.y + state.spacing.y;
    size_t separator = 0;
    auto addRow = [&](int32_t row, const QoString& caption, const QoString& language, const QoString& text,
                      bool languageCombo)
    {
        // Kept relative to the top of the box: a row at y = 60 in a box that starts at 20 gives
        // 40.
        data->rowSeparators[separator++] = y - state.box.y;
        Cell& c0 = NextCellOf(state);
        AddTextCell(key, QoRelDispCell{0, row}, c0, caption, POINT{rowStart, y}, state.spacing, state.extent,
                    EntryFont(QoRDFView_FontSublineLabel), EntryColor(QoRDFView_FontSublineLabel, inactive), state.dc,
                    state.keep, false);
        Cell& c1 = NextCellOf(state);
        if (languageCombo)
            AddComboCell(key, QoRelDispCell{1, row}, c1, language, POINT{c0.elementRect.right, y}, state.spacing,
                         state.extent, EntryFont(QoRDFView_FontLanguageTag),
                         EntryColor(QoRDFView_FontLanguageTag, inactive), state.dc, state.keep, false);
        else
            AddTextCell(key, QoRelDispCell{1, row}, c1, language, POINT{c0.elementRect.right, y}, state.spacing,
                        state.extent, EntryFont(QoRDFView_FontLanguageTag),
                        EntryColor(QoRDFView_FontLanguageTag, inactive), state.dc, state.keep, false);
        Cell& c2 = NextCellOf(state);
        AddTextCell(key, QoRelDispCell{2, row}, c2, text, POINT{c1.elementRect.right, y}, state.spacing, state.extent,
                    EntryFont(QoRDFView_FontSublineValue), EntryColor(QoRDFView_FontSublineValue, inactive), state.dc,
                    state.keep, false);
        // All three cells end at the lowest bottom, and the next row starts exactly there, so the
        // rows join without gaps.
        const LONG b = std::max({c0.elementRect.bottom, c1.elementRect.bottom, c2.elementRect.bottom});
        for (Cell* c : {&c0, &c1, &c2})
            VbSetBottom(*c, b);
        table.push_back(Row{&c0, &c1, &c2});
        y = b;
    };

    if (!chosen.IsNull())
    {
        // While the text in row 30 is being edited its caption is blank.
        const bool nameEdited = edited == QoRelDispCell{2, 30};
        addRow(30, QoString(nameEdited ? u" " : QoRDFView_NamingKind(node) == 3 ? u"nodeID" : u"uri"), QoString(u" "),
               node->GetDisplayText(), false);
    }
    int32_t row = 31;
    for (const QoRDFGUINode& label : labels)
    {
        // With labels A, B and C and B shown as the name, A gets row 31 and C gets row 33. The row
        // numbers thus follow the label's place in the list, whichever label is chosen, and the
        // separator index is moved on in the same way.
        if (label.GetPointer() == chosen.GetPointer())
        {
            // The label shown as the name keeps its row number but no cells.
            ++row;
            ++separator;
            continue;
        }
        data->rowMap[row] = label;
        addRow(row, QoString(u"label"), VbText(GetNodeLiteralLanguage(label)), VbText(GetNodeLiteralText(label)), true);
        ++row;
    }

    // The table as a grid: caption, language and text columns as wide as their widest cell.
    LONG captionRight = rowStart;
    LONG languageWidth = 0;
    LONG textWidth = 0;
    for (const Row& r : table)
    {
        captionRight = std::max(captionRight, r.caption->elementRect.right);
        languageWidth = std::max(languageWidth, VbWidth(*r.language));
        textWidth = std::max(textWidth, VbWidth(*r.text));
    }
    data->languageColumn = captionRight;
    data->textColumn = captionRight + languageWidth;
    const LONG textEnd = data->textColumn + textWidth;
    for (const Row& r : table)
    {
        r.caption->elementRect.left = r.caption->hitRect.left = rowStart;
        VbSetRight(*r.caption, captionRight);
        r.language->elementRect.left = r.language->hitRect.left = data->languageColumn;
        VbSetRight(*r.language, data->textColumn);
        r.text->elementRect.left = r.text->hitRect.left = data->textColumn;
        VbSetRight(*r.text, textEnd);
    }
    // The aligned table can be wider than any single row was when added, because the widest
    // language and the widest text may be in different rows. The extent has to take this in before
    // the box is made.
    state.extent.x = std::max<LONG>(state.extent.x, textEnd - state.spacing.x);
    return row;
}

// Places the comments below the box, one per row, in columns 3 and 4. They enlarge only the outer
// rectangle, never the box. Each row is entered in the row map, through which an edit finds its
// comment.
void QoRDFView_RelDispVB_Common::LayoutCommentRows(const QoRDFGUINode& node, LayoutState& state, int32_t row,
                                                   POINT position)
{
    ItemData* data = state.data;
    if (node.IsNull() || CountComments(node) == 0)
        return;
    const QoRelDispItem key = data->item;
    const bool inactive = QoRDFView_IsInactive(node);
    const LONG S = gdi != nullptr ? gdi->shadowWidth : 5;
    const LONG E = gdi != nullptr && data->multiple ? gdi->extraShadowWidth : 0;
    LONG x = position.x;
    // With group C open below the item, the comments start at the middle of the visible box, the
    // same x as middleX in LayoutItem, instead of at its left edge.
    if (gdi != nullptr && gdi->vertical && node.IsGroupCExpanded() && node.HasChildGroupC() &&
        !node.GetChildGroupC().empty())
        x = (data->rect.left + data->rect.right - S - E) / 2;
    const LONG minimumWidth = gdi != nullptr ? gdi->commentMinWidth : 0;
    LONG y = position.y;
    LONG widest = x;
    POINT scratch = state.box;
    for (const QoRDFGUINode& comment : node->GetComments(false))
    {
        data->rowMap[row] = comment;
        Cell& language = NextCellOf(state);
        AddComboCell(key, QoRelDispCell{3, row}, language, VbText(GetNodeLiteralLanguage(comment)), POINT{x, y},
                     state.spacing, scratch, EntryFont(QoRDFView_FontLanguageTag),
                     EntryColor(QoRDFView_FontLanguageTag, inactive), state.dc, state.keep, false);
        Cell& text = NextCellOf(state);
        AddTextCell(key, QoRelDispCell{4, row}, text, VbText(GetNodeLiteralText(comment)),
                    POINT{language.elementRect.right, y}, state.spacing, scratch, EntryFont(QoRDFView_FontComment),
                    EntryColor(QoRDFView_FontComment, inactive), state.dc, state.keep, false);
        if (VbWidth(text) < minimumWidth)
            VbSetRight(text, text.elementRect.left + minimumWidth);
        // A later row is never narrower than an earlier one.
        widest = std::max(widest, text.elementRect.right);
        // Rows already placed are not widened again: texts ending at 300 and 250 both end at 300,
        // but 250 followed by 300 stays as it is.
        VbSetRight(text, widest);
        y = std::max(language.elementRect.bottom, text.elementRect.bottom);
        data->outer.right = std::max(data->outer.right, widest);
        data->outer.bottom = std::max(data->outer.bottom, y);
        ++row;
    }
}

// Lays out minimum, dots and maximum under the box, flush with its right edge. The box rectangle
// must be set already. The row adds to the item's size and outer rectangle and leaves the box as
// it is.
void QoRDFView_RelDispVB_Common::LayoutCardinalityRow(LayoutState& state, const QoString& minimum,
                                                      const QoString& maximum)
{
    ItemData* data = state.data;
    const QoRelDispItem key = data->item;
    const bool inactive = QoRDFView_IsInactive(data->GetNode());
    POINT scratch = state.box;
    const LONG top = data->rect.bottom + 1;
    Cell* cells[3];
    const QoString texts[3] = {minimum, QoString(u".."), maximum};
    LONG x = 0;
    for (int i = 0; i < 3; ++i)
    {
        cells[i] = &NextCellOf(state);
        AddTextCell(key, QoRelDispCell{0, 3 + i}, *cells[i], texts[i], POINT{x, top}, state.spacing, scratch,
                    EntryFont(QoRDFView_FontCardinality), EntryColor(QoRDFView_FontCardinality, inactive), state.dc,
                    state.keep, false);
        x = cells[i]->elementRect.right;
    }
    // Right end on the box's right edge.
    const LONG dx = data->rect.right - x;
    LONG height = 0;
    for (Cell* cell : cells)
    {
        VbMoveCell(*cell, dx, 0);
        height = std::max(height, cell->elementRect.bottom - top);
    }
    data->size.cy += height;
    data->outer.bottom = std::max(data->outer.bottom, top + height);
    // A row wider than the box sticks out on the left, so the outer rectangle must follow it
    // there.
    data->outer.left = std::min(data->outer.left, cells[0]->elementRect.left);
}

// --- cells ---

bool QoRDFView_RelDispVB_Common::IsNameChosen(const QoRDFGUINode& node) const
{
    // True when the name refers to something that exists and is picked, not written. The answer
    // selects the cell type, the action run on commit and the list offered, so these stay in step.
    return !node.IsNull() && (node->IsReference() || QoRDFView_IsBuiltInChild(node));
}

bool QoRDFView_RelDispVB_Common::OffersAction(const QoRDFGUINode& node, int32_t index) const
{
    if (node.IsNull())
        return false;
    // The host's answer is final when there is one. Without it the node's own actions are
    // collected, and only there is the index checked against the 15 slots.
    if (QoRDFView_RelDispHost* host = GetHost())
        return host->HasAction(node, index);
    QoRDFGUIAction roles[15];
    node.CollectItemActions(roles);
    return index >= 0 && index < 15 && !roles[index].IsNull();
}

// False also means that nothing could be run, because there is no host or the node is null.
bool QoRDFView_RelDispVB_Common::RunEntry(const QoRDFGUINode& node, int32_t index, const QoString& value)
{
    QoRDFView_RelDispHost* host = GetHost();
    if (host == nullptr || node.IsNull())
        return false;
    return host->RunActionAt(node, index, value, true);
}

int QoRDFView_RelDispVB_Common::GetCellKind(QoRelDispItem item, const QoRelDispCell& cell)
{
    return GetCellElementKind(QoRDFView_NodeOfItem(item), cell);
}

// Kind 5 is an expand button, 3 a combo and 1 a plain text. The kinds must match the way the
// layout adds the cells: in row 30 the language column is added as text, so it falls through to 1.
int QoRDFView_RelDispVB_Common::GetCellElementKind(const QoRDFGUINode& node, const QoRelDispCell& cell)
{
    if (cell.y == 1 || cell.y == 2)
        return 5;
    if ((cell.y == 9 || cell.y > 30) && (cell.x == 1 || cell.x == 3))
        return 3;
    if (cell.y == 8)
    {
        if (cell.x == 1)
            return 3;
        if (cell.x == 2)
            return IsNameChosen(node) ? 3 : 1;
    }
    return 1;
}

bool QoRDFView_RelDispVB_Common::IsCellEditable(QoRelDispItem item, const QoRelDispCell& cell)
{
    return CanEditCell(QoRDFView_NodeOfItem(item), cell);
}

// The tests go from special to general. The name, the cardinality and the rows tied to a statement
// depend on an action being offered; only cells not caught by these reach the general rules by row
// and column at the end.
bool QoRDFView_RelDispVB_Common::CanEditCell(const QoRDFGUINode& node, const QoRelDispCell& cell)
{
    if (node.IsNull())
        return false;
    if (cell == QoRelDispCell{2, 8})
        return OffersAction(node, IsNameChosen(node) ? 2 : 1);
    if (cell.y == 3 || cell.y == 5)
        return OffersAction(node, cell.y == 3 ? 11 : 12);
    ItemData* data = FindItemData(node);
    if (data != nullptr)
    {
        // A row's caption ("label") is no value of its statement: it is not edited.
        const QoRDFGUINode rowNode = data->GetRowNode(cell.y);
        // The action is asked of the label or comment node, not of the item's node: 8 for the text
        // columns 2 and 4, and 10 for the language. CommitCellText uses the same numbers.
        if (!rowNode.IsNull())
            return cell.x != 0 && OffersAction(rowNode, cell.x == 2 || cell.x == 4 ? 8 : 10);
    }
    if (cell.y == 30)
    {
        if (cell.x != 2)
            return false;
        if (data == nullptr)
            return true;
        return OffersAction(node, node->IsReference() ? 2 : 1);
    }
    if (cell.y == 8)
        return true;
    if (cell.y == 9 || cell.y > 30)
        return cell.x != 0;
    return cell.x == 3 || cell.x == 4;
}

// In rows from 31 on, a label's language can be typed, while in the comment columns 3 and 4 typing
// is refused. IsComboDropListOnly is the exact opposite of this answer.
bool QoRDFView_RelDispVB_Common::AllowsTyping(const QoRelDispCell& cell)
{
    if (cell.y == 0 || cell.y == 3 || cell.y == 4 || cell.y == 5)
        return false;
    if (cell.y >= 31 && (cell.x == 3 || cell.x == 4))
        return false;
    return true;
}

bool QoRDFView_RelDispVB_Common::IsComboDropListOnly(QoRelDispItem, const QoRelDispCell& cell)
{
    return !AllowsTyping(cell);
}

// The name looks like plain text until it is edited. Only its editor can have a drop button, and
// only if there is something to choose.
bool QoRDFView_RelDispVB_Common::ShowsDropButton(QoRelDispItem, const QoRelDispCell& cell)
{
    return cell != QoRelDispCell{2, 8};
}

bool QoRDFView_RelDispVB_Common::EditorHasDropButton(QoRelDispItem, const QoRelDispCell& cell)
{
    if (cell == QoRelDispCell{2, 8})
        return !choices.empty();
    return true;
}

bool QoRDFView_RelDispVB_Common::ReservesDropButtonSpace(QoRelDispItem, const QoRelDispCell& cell)
{
    return cell != QoRelDispCell{2, 8};
}

QoRelDispBasisGuiElement* QoRDFView_RelDispVB_Common::CreateIcon()
{
    return new QoRelDispBasisGuiElement_Icon;
}

void QoRDFView_RelDispVB_Common::OnEditStarted(QoRelDispItem, const QoRelDispCell&)
{
    SetEditBackgroundColor(dataSource != nullptr ? dataSource->GetBackgroundColor() : RGB(255, 255, 255));
}

// The combo callbacks pass only a column, so the row is taken from the element in use: the one
// being edited first, then the cached combo. If neither is in that column, the row is -1, which
// FillCellChoices treats as a language cell.
QoRelDispCell QoRDFView_RelDispVB_Common::ComboCellOf(int column)
{
    for (QoRelDispBasisGuiElement* element : {GetEditingElement(), GetCachedElement(3)})
        if (element != nullptr && element->GetCell().x == column)
            return element->GetCell();
    return QoRelDispCell{column, -1};
}

// IsItemExpanded and SetItemExpanded are given only the item. Which of its two buttons is meant is
// read from the cached button element, row 1 for group C and row 2 for the other.
QoRelDispCell QoRDFView_RelDispVB_Common::ButtonCell()
{
    QoRelDispBasisGuiElement* element = GetCachedElement(5);
    return element != nullptr ? element->GetCell() : kQoRelDispNoCell;
}

// Asking for the count also refills the choices. It must come before the entry texts are asked
// for, since GetComboEntryText reads from the same list.
int QoRDFView_RelDispVB_Common::GetComboEntryCount(QoRelDispItem item, int column)
{
    return FillCellChoices(QoRDFView_NodeOfItem(item), ComboCellOf(column));
}

void QoRDFView_RelDispVB_Common::GetComboEntryText(QoString& text, QoRelDispItem, int, int index)
{
    text = GetChoiceText(index);
}

QoString QoRDFView_RelDispVB_Common::GetChoiceText(int index) const
{
    // An index out of range gives an empty text. Each call walks from the start of the list, so
    // the cost grows with the index.
    if (index < 0 || static_cast<size_t>(index) >= choices.size())
        return QoString();
    auto it = choices.begin();
    std::advance(it, index);
    return *it;
}

// The old choices are dropped first, so without a host or a node the list is empty and not that of
// another cell. The name gets the choices of one action; other cells get language tags, the
// general codes together with those collected from the document.
int QoRDFView_RelDispVB_Common::FillCellChoices(const QoRDFGUINode& node, const QoRelDispCell& cell)
{
    choices.clear();
    QoRDFView_RelDispHost* host = GetHost();
    if (host == nullptr || node.IsNull())
        return 0;
    if (cell == QoRelDispCell{2, 8})
    {
        host->FillActionChoices(node, IsNameChosen(node) ? 3 : 4, choices);
        return static_cast<int>(choices.size());
    }
    QoRDFDocumentContext* context = host->GetDocumentContext();
    if (context == nullptr)
        return 0;
    QoRDFLanguageCodeSet codes;
    FillLanguageCodeSet(&codes);
    CollectLanguageTags(*context, &codes);
    for (const auto& code : codes)
        choices.insert(VbText(code));
    return static_cast<int>(choices.size());
}

void QoRDFView_RelDispVB_Common::SetCellValue(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text)
{
    // An editor closed on the text its cell shows changes nothing and leaves no undo step.
    if (text.View() == GetCellText(item, cell).View())
        return;
    CommitCellText(QoRDFView_NodeOfItem(item), cell, text);
}

// Sorts the cell the same way as CanEditCell and runs the matching action: on the item's node for
// its name and cardinality, on the statement's node for a label or comment. The refresh at the end
// runs even when no action did.
void QoRDFView_RelDispVB_Common::CommitCellText(const QoRDFGUINode& node, const QoRelDispCell& cell,
                                                const QoString& text)
{
    QoRDFView_RelDispHost* host = GetHost();
    if (host != nullptr && !node.IsNull())
    {
        if (cell == QoRelDispCell{2, 8})
        {
            // Compared with the node's name in the model, because the text in the cell may be a
            // title that differs from it. An unchanged name runs no action.
            if (text.View() != QoRDFView_NodeName(node).View())
                RunEntry(node, IsNameChosen(node) ? 2 : 1, text);
        }
        else if (cell.y == 3 || cell.y == 5)
            host->RunValueAction(node, cell.y == 3 ? 11 : 12, text);
        else
        {
            ItemData* data = FindItemData(node);
            const QoRDFGUINode rowNode = data != nullptr ? data->GetRowNode(cell.y) : QoRDFGUINode();
            if (!rowNode.IsNull() && cell.x != 0)
                RunEntry(rowNode, cell.x == 2 || cell.x == 4 ? 8 : 10, text);
            else if (cell == QoRelDispCell{2, 30} && data != nullptr)
            {
                if (text.View() != QoRDFView_NodeName(node).View())
                    RunEntry(node, node->IsReference() ? 2 : 1, text);
            }
        }
    }
    RefreshAfterCommit();
}

void QoRDFView_RelDispVB_Common::RefreshAfterCommit()
{
    // Whatever ran, the diagram shows the model as it is now.
    QoRDFView_RelDispHost* host = GetHost();
    if (diagram != nullptr)
    {
        // The root is refreshed before the layout, which reads the nodes. The details bar comes
        // last, so it shows the focus node as it is after the refresh.
        diagram->RefreshRoot();
        diagram->RelayoutAll(nullptr);
        diagram->InvalidateAll();
        if (QoRDFView_DetailsBar* details = diagram->GetDetailsGraph())
            if (host != nullptr)
                details->ShowNode(host, diagram->GetFocusNode());
    }
}

// Puts the model's name back into the name cell or row 30. Only the text in the record changes;
// neither the model nor the layout is touched. Detached and literal nodes are left alone.
void QoRDFView_RelDispVB_Common::RestoreCellText(const QoRDFGUINode& node, const QoRelDispCell& cell)
{
    if (node.IsNull() || node.IsDetached() || node.GetType() == QO_NODE_LITERAL)
        return;
    if (cell == QoRelDispCell{2, 8} || cell == QoRelDispCell{2, 30})
        UpdateCellText(node, cell, QoRDFView_NodeName(node));
}

void QoRDFView_RelDispVB_Common::UpdateCellText(const QoRDFGUINode& node, const QoRelDispCell& cell,
                                                const QoString& text)
{
    ItemData* data = FindItemData(node);
    if (data == nullptr)
        return;
    // A cell that is missing or is neither text nor combo is passed over silently.
    Cell* found = data->FindCell(cell);
    if (found != nullptr && (found->type == QO_CELL_TEXT || found->type == QO_CELL_COMBO))
        found->text = text;
}

QoRelDispCell QoRDFView_RelDispVB_Common::NextCell(QoRelDispItem item, const QoRelDispCell& cell)
{
    return StepEditableCell(QoRDFView_NodeOfItem(item), cell, true);
}

QoRelDispCell QoRDFView_RelDispVB_Common::PreviousCell(QoRelDispItem item, const QoRelDispCell& cell)
{
    return StepEditableCell(QoRDFView_NodeOfItem(item), cell, false);
}

// Steps in the order in which the layout added the cells: the name, then the labels and, further
// on, the cardinality and the comments. It does not wrap around; at either end the result is no
// cell.
QoRelDispCell QoRDFView_RelDispVB_Common::StepEditableCell(const QoRDFGUINode& node, const QoRelDispCell& cell,
                                                           bool forward)
{
    ItemData* data = FindItemData(node);
    if (data == nullptr)
        return GetNoCell();
    int32_t index = -1;
    for (int32_t i = 0; i < data->GetCellCount(); ++i)
        if (data->GetCell(i)->id == cell && data->GetCell(i)->type > 0)
        {
            index = i;
            break;
        }
    // If the given cell is not found, the index stays at -1: going forward then starts at the
    // first cell, while going backward has nowhere to start.
    if (index < 0 && !forward)
        return GetNoCell();
    for (int32_t i = forward ? index + 1 : index - 1; i >= 0 && i < data->GetCellCount(); i += forward ? 1 : -1)
    {
        const Cell& candidate = *data->GetCell(i);
        if ((candidate.type == QO_CELL_TEXT || candidate.type == QO_CELL_COMBO) && CanEditCell(node, candidate.id))
            return candidate.id;
    }
    return GetNoCell();
}

RECT QoRDFView_RelDispVB_Common::GetCellMargins(QoRelDispItem, const QoRelDispCell& cell)
{
    const float z = Zoom();
    // The cast cuts off the fraction: at a zoom of 1.5 this is 3, and the margins below become 12
    // on the left and 7 on the right.
    const LONG two = static_cast<LONG>(2 * z);
    if (cell.y == 1 || cell.y == 2)
        return RECT{0, 0, 0, 0};
    if (cell.y == 4)
        return RECT{0, two, 0, 0};
    if (cell.y == 3 || cell.y == 5)
        return RECT{2, two, 2, 2};
    RECT margins{static_cast<LONG>(8 * z), two, static_cast<LONG>(5 * z), two};
    // Without a right margin the prefix stands close to the name that follows it.
    if (cell.y == 7)
        margins.right = 0;
    // Comment rows have no margin above or below, so they follow each other closely.
    if (cell.y >= 30 && (cell.x == 3 || cell.x == 4))
        margins.top = margins.bottom = 0;
    return margins;
}

UINT QoRDFView_RelDispVB_Common::GetCellTextFormat(QoRelDispItem, const QoRelDispCell& cell)
{
    // The column is tested before the row, because comment texts lie in rows above 30 too and
    // would otherwise get the format of the label rows. GetCellMeasureFormat follows the same
    // order.
    if (cell.x == 4)
        return 0x2810;
    if (cell.y < 30)
        return 0x8800;
    return 0xA814;
}

UINT QoRDFView_RelDispVB_Common::GetCellMeasureFormat(QoRelDispItem, const QoRelDispCell& cell)
{
    if (cell.x == 4)
        return 0x2C10;
    if (cell.y < 30)
        return 0x800;
    return 0x2C14;
}

DWORD QoRDFView_RelDispVB_Common::GetCellEditStyle(QoRelDispItem, const QoRelDispCell& cell)
{
    return cell.x == 4 ? 0x50000144 : 0x50000184;
}

int QoRDFView_RelDispVB_Common::GetCellMaxWidth(QoRelDispItem, const QoRelDispCell& cell)
{
    // Only a comment text is limited here, since it lies outside the box. The cells inside are
    // measured in full and cut to the box by LayoutItem. 0xFFFF stands for no limit.
    if (cell.x == 4 && gdi != nullptr && gdi->maxWidth != 0xFFFF && gdi->maxWidth > 0)
        return gdi->maxWidth;
    return 0xFFFF;
}

RECT QoRDFView_RelDispVB_Common::GetEditInsets(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (GetCellElementKind(QoRDFView_NodeOfItem(item), cell) != 3)
        return RECT{0, 0, 0, 0};
    if (cell != QoRelDispCell{2, 8})
        return RECT{3, 0, 5, 0};
    // The editor of the name is placed before its list is filled: the list is filled here.
    FillCellChoices(QoRDFView_NodeOfItem(item), cell);
    LONG w = GetCellMargins(item, cell).right;
    if (!choices.empty())
        w += GetSystemMetrics(SM_CXVSCROLL);
    return RECT{0, 0, w, 0};
}

void QoRDFView_RelDispVB_Common::FillCellBackground(CDC* dc, const COLORREF& color, QoRelDispItem item,
                                                    const QoRelDispCell& cell, const RECT& rect)
{
    QoRelDispItemViewBase_Buffered::FillCellBackground(dc, color, item, cell, rect);
}

bool QoRDFView_RelDispVB_Common::IsItemExpanded(QoRelDispItem item)
{
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    if (node.IsNull())
        return false;
    const QoRelDispCell cell = ButtonCell();
    if (cell.y == 1)
        return node.IsGroupCExpanded();
    if (cell.y == 2)
        return node.AreGroupsABExpanded();
    return false;
}

void QoRDFView_RelDispVB_Common::SetItemExpanded(QoRelDispItem item, bool expanded)
{
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    if (node.IsNull())
        return;
    // With no button cached in row 1 or 2 nothing is changed, and no layout is started.
    const QoRelDispCell cell = ButtonCell();
    if (cell.y == 1)
        node.SetGroupCExpanded(expanded ? 1 : 0);
    else if (cell.y == 2)
        node.SetGroupsABExpanded(expanded ? 1 : 0);
    else
        return;
    if (diagram != nullptr)
    {
        diagram->BringItemIntoViewAfterLayout(item);
        diagram->RelayoutAll(nullptr);
        diagram->InvalidateAll();
    }
}

// --- data tips ---

bool QoRDFView_RelDispVB_Common::GetTruncatedCellTip(const QoRDFGUINode& node, const QoRelDispCell& cell,
                                                     QoString& tip)
{
    ItemData* data = FindItemData(node);
    if (data == nullptr)
        return false;
    const Cell* found = data->FindCell(cell);
    if (found == nullptr || (found->type != QO_CELL_TEXT && found->type != QO_CELL_COMBO))
        return false;
    const RECT margins = GetCellMargins(data->item, cell);
    const LONG width = found->elementRect.right - found->elementRect.left - margins.left - margins.right;
    const LONG height = found->elementRect.bottom - found->elementRect.top - margins.top - margins.bottom;
    if (width < found->size.cx || height < found->size.cy)
    {
        tip = found->text;
        return true;
    }
    return false;
}

// Offers the full URI as a tip for the name cell, provided the cell shows something else. Naming
// kinds 2 and 3, an empty cell and a resource without a URI give no tip.
bool QoRDFView_RelDispVB_Common::GetCellTip(const QoRDFGUINode& node, const QoRelDispCell& cell, QoString& tip)
{
    if (cell != QoRelDispCell{2, 8} || node.IsNull())
        return false;
    ItemData* data = FindItemData(node);
    const Cell* found = data != nullptr ? data->FindCell(cell) : nullptr;
    if (found == nullptr || found->text.IsEmpty())
        return false;
    const int32_t naming = QoRDFView_NamingKind(node);
    if (naming == 2 || naming == 3)
        return false;
    const QoRDFResource resource = QoRDFResource::Of(node.GetResource());
    if (resource.IsNull() || resource.GetURI().IsNull())
        return false;
    const QoString uri = VbText(resource.GetURI());
    if (uri.IsEmpty() || uri.View() == found->text.View())
        return false;
    // For resources with one of these type flags the display text is shown in place of the URI.
    tip = (resource.GetTypeFlags() & 0x4E000) != 0 ? GetResourceDisplayText(resource) : uri;
    return true;
}

bool QoRDFView_RelDispVB_Common::GetTipAt(const QoRDFGUINode& node, ItemData* data, POINT point, QoString& tip)
{
    if (data == nullptr || node.IsNull())
        return false;
    const QoRelDispCell cell = GetCellAt(data->item, data, point);
    // A cut-off text comes first: its full wording is shown rather than the URI, which is tried
    // only when the cell's text fits.
    return GetTruncatedCellTip(node, cell, tip) || GetCellTip(node, cell, tip);
}

// Uses the same search as GetDataTipText, so a tip announced here is also found when its text is
// asked for.
bool QoRDFView_RelDispVB_Common::HasDataTip(QoRelDispItem item, QoRelDispRenderItemDataBase* base, POINT point)
{
    QoString tip;
    return GetTipAt(QoRDFView_NodeOfItem(item), dynamic_cast<ItemData*>(base), point, tip);
}

bool QoRDFView_RelDispVB_Common::GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* base, POINT point,
                                                QoString& text, QoString& title, int& icon, COLORREF&, COLORREF&)
{
    // The tip has neither a title nor an icon, and the two colours are left as the caller set
    // them.
    title = QoString();
    icon = -1;
    return GetTipAt(QoRDFView_NodeOfItem(item), dynamic_cast<ItemData*>(base), point, text);
}
