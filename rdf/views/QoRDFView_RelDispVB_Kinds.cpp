/*
 * Supplies what sets the box of one kind of RDF node apart from the common box: its outline, extra
 * cells, inner symbol, texts, and the effect of clicks and edits. Layout runs first and appends
 * cells with a (column, row) id; hit tests, tips and editing later find them by that id, so a cell
 * number must mean the same in all these methods. What a class does not handle itself goes on to
 * the common class. Drawing works from the laid-out rectangles less the drawing origin. The shared
 * gdi object holds pens, brushes, icons and measured sizes; where it is absent, drawing is skipped
 * or a substitute size or icon is used.
 */
#include "rdf/views/QoRDFView_RelDispVB_Kinds.h"

#include <algorithm>

#include "platform/mfc/Dc.h"
#include "rdf/editing/QoRDFItemViewQueries.h"
#include "rdf/views/QoRDFView_CommonGDI.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispVB_Drawing.h"
#include "resources/resource.h"

namespace
{
// A null symbol and one without characters both become the empty string, so callers can test
// IsEmpty or compare views with no null check of their own.
QoString VbkText(const QoSymbol& symbol)
{
    return QoString(symbol.IsNull() || symbol.c_str() == nullptr ? u"" : symbol.c_str());
}

QoString VbkDisplayName(const QoRDFGUINode& node)
{
    return node.IsNull() ? QoString() : VbkText(node->GetDisplayName());
}

// The product is cut toward zero, not rounded, so the sum of scaled parts can fall short of the
// scaled sum: at z = 0.95, 8 and 2 give 7 + 1 = 8, while 10 gives 9. Code that must line up has to
// scale the same parts.
LONG VbkScaled(float z, double n)
{
    return static_cast<LONG>(n * z);
}
} // namespace

// --- class ---

void QoRDFView_RelDispVB_Class::DrawOutline(CDC* dc, const RECT& rect)
{
    // The shadow length is cut to whole pixels, 7 at a zoom of 1.5. The final zero is the corner
    // size, which matters to the rounded box alone.
    QoRDFViewVB_DrawOutline(dc, QoRDFViewVBShapeClass, rect, static_cast<long>(5 * Zoom()), 0);
}

// --- property ---

void QoRDFView_RelDispVB_Property::DrawOutline(CDC* dc, const RECT& rect)
{
    QoRDFViewVB_DrawOutline(dc, QoRDFViewVBShapeBox, rect, 0, 0);
}

// Clears the text when the node is not a restriction property, so a string reused by the caller
// does not carry over the prefix of an earlier node.
bool QoRDFView_RelDispVB_Property::GetTypeText(const QoRDFGUINode& node, QoString& text)
{
    if (QoRDFView_DrawType(node) == QO_NODE_RESTRICTION_PROPERTY)
    {
        text.LoadString(IDS_RDFVIEW_RESTRICTION_PREFIX);
        return true;
    }
    text = QoString();
    return false;
}

// Both texts are emptied before the type test, so the early return leaves no old bounds behind. A
// bound that is not set also comes out as an empty text.
void QoRDFView_RelDispVB_Property::GetCardinalityTexts(const QoRDFGUINode& node, QoString& minimum,
                                                       QoString& maximum)
{
    minimum = QoString();
    maximum = QoString();
    if (QoRDFView_DrawType(node) != QO_NODE_RESTRICTION_PROPERTY)
        return;
    const QoRDFCardinalityBounds bounds = node.GetCardinalityBounds();
    minimum = VbkText(bounds.minimum);
    maximum = VbkText(bounds.maximum);
}

// Four is the most that LayoutExtraRows can use, one cell for each entry of its table; a property
// with two applicable characteristics takes two. A new table entry needs a higher number here.
// Zero also serves LayoutExtraRows as the sign that the node has no such row.
int32_t QoRDFView_RelDispVB_Property::CountExtraCells(const QoRDFGUINode& node)
{
    const int32_t type = QoRDFView_DrawType(node);
    return type == QO_NODE_PROPERTY || type == QO_NODE_RESTRICTION_PROPERTY ? 4 : 0;
}

// The characteristic icons have no margins because LayoutExtraRows already computes their exact
// positions. The cells of rows 6 to 9 get a top margin of 8·z, the height of those icons, which
// stand at the top of the box.
RECT QoRDFView_RelDispVB_Property::GetCellMargins(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (cell.y >= 11 && cell.y <= 14)
        return RECT{0, 0, 0, 0};
    RECT margins = QoRDFView_RelDispVB_Common::GetCellMargins(item, cell);
    if (cell.y >= 6 && cell.y <= 9)
        margins.top = VbkScaled(Zoom(), 8);
    return margins;
}

int QoRDFView_RelDispVB_Property::GetImageExtent(QoRelDispItem item, const QoRelDispCell& cell)
{
    // 8·z: the icon element applies the zoom factor itself.
    if (cell.y >= 11 && cell.y <= 14)
        return 8;
    return QoRDFView_RelDispVB_Common::GetImageExtent(item, cell);
}

// Puts the icons of the applicable characteristics side by side from the left. One that does not
// apply leaves no gap: at z = 1 the step is 8 + 2 = 10, so with functional and transitive
// applicable the icons stand at x and x + 10.
void QoRDFView_RelDispVB_Property::LayoutExtraRows(const QoRDFGUINode& node, LayoutState& state)
{
    if (CountExtraCells(node) == 0 || gdi == nullptr)
        return;
    const uint32_t applicable = GetApplicableCharacteristics(node);
    if (applicable == 0)
        return;
    const float z = Zoom();
    const RECT inset = GetItemInset();
    const LONG step = VbkScaled(z, 8) + VbkScaled(z, 2);
    // The left margin is borrowed from cell (0, 8), so that the icons start in line with that
    // cell. Row 11 itself would answer zero.
    LONG x = state.box.x + inset.left + GetCellMargins(state.data->item, QoRelDispCell{0, 8}).left;
    // This distance of 2 is not scaled, so it is the same at every zoom factor, unlike the step
    // between the icons.
    const LONG y = state.box.y + 2;
    // Ties a bit of the applicable mask to a cell row and to the test for whether the node has the
    // characteristic. The row is the key elsewhere: it selects the icon and the tip text, and
    // OnLButtonDown derives the action from it. Reordering entries merely moves icons; renumbering
    // a row breaks those links.
    struct Mark
    {
        uint32_t bit;
        int32_t row;
        bool (*shown)(const QoRDFGUINode&);
    };
    static const Mark marks[] = {
        {QO_CHARACTERISTIC_FUNCTIONAL, 11, &IsFunctionalShown},
        {QO_CHARACTERISTIC_INVERSE_FUNCTIONAL, 12, &IsInverseFunctionalShown},
        {QO_CHARACTERISTIC_TRANSITIVE, 13, &IsTransitiveShown},
        {QO_CHARACTERISTIC_SYMMETRIC, 14, &IsSymmetricShown},
    };
    for (const Mark& mark : marks)
    {
        if ((applicable & mark.bit) == 0)
            continue;
        // The "_DISABLED" picture stands for a characteristic the property has.
        const bool set = mark.shown(node);
        HICON icon = GetCharacteristicIcon(mark.row, set);
        // A cell is taken only after the mask test, so a characteristic that does not apply uses
        // none up.
        Cell& cell = NextCellOf(state);
        AddIconCell(state.data->item, QoRelDispCell{0, mark.row}, cell, icon, POINT{x, y}, state.spacing, state.extent,
                    state.dc, state.keep);
        x += step;
    }
}

// The kind code decides which symbol is drawn. The previous pen is selected again at the end, so
// the shared pen does not stay in the device context after the call.
void QoRDFView_RelDispVB_Property::DrawDecoration(CDC* dc, ItemData* data, POINT origin)
{
    if (dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    CPen* old = dc->SelectObject(&gdi->penBlack0);
    QoRDFViewVB_DrawPropertySymbol(dc, data->GetNode().GetKind(), data->rect.left - origin.x,
                                   data->rect.top - origin.y, Zoom());
    dc->SelectObject(old);
}

// Prefers the loaded icon and falls back to the drawn one when gdi is absent or its entry is null.
// The row check also keeps the index within 0 to 7.
HICON QoRDFView_RelDispVB_Property::GetCharacteristicIcon(int32_t row, bool set) const
{
    if (row < 11 || row > 14)
        return nullptr;
    // The resources' icons come in pairs, the "_DISABLED" form first.
    const int32_t index = (row - 11) * 2 + (set ? 0 : 1);
    HICON icon = gdi != nullptr ? gdi->characteristicIcons[index] : nullptr;
    return icon != nullptr ? icon : QoRDFViewVB_CharacteristicIcon(row, set);
}

// Answers the row of the characteristic icon under the point, or -1 for null data or no hit. It
// relies on the cells that LayoutExtraRows made, so an item not yet laid out has no hits. The
// point must be in the same coordinates as the cells' rectangles.
int32_t QoRDFView_RelDispVB_Property::GetCharacteristicAt(ItemData* data, POINT point)
{
    if (data == nullptr)
        return -1;
    for (const Cell& cell : data->cells)
        if (cell.type > 0 && cell.id.y >= 11 && cell.id.y <= 14 && QoRelDispPtInRect(cell.elementRect, point))
            return cell.id.y;
    return -1;
}

// Data of another type turns into null in the cast, which counts as no hit and leaves the answer
// to the common class. The test is the same as in GetDataTipText, so the two agree on where a
// characteristic tip exists.
bool QoRDFView_RelDispVB_Property::HasDataTip(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point)
{
    if (GetCharacteristicAt(dynamic_cast<ItemData*>(data), point) >= 0)
        return true;
    return QoRDFView_RelDispVB_Common::HasDataTip(item, data, point);
}

// Over a characteristic icon the text is the full OWL identifier of that characteristic; title,
// icon and colours stay as the caller passed them.
bool QoRDFView_RelDispVB_Property::GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point,
                                                  QoString& text, QoString& title, int& icon, COLORREF& textColor,
                                                  COLORREF& backColor)
{
    switch (GetCharacteristicAt(dynamic_cast<ItemData*>(data), point))
    {
    case 11:
        text = QoString(u"http://www.w3.org/2002/07/owl#FunctionalProperty");
        return true;
    case 12:
        text = QoString(u"http://www.w3.org/2002/07/owl#InverseFunctionalProperty");
        return true;
    case 13:
        text = QoString(u"http://www.w3.org/2002/07/owl#TransitiveProperty");
        return true;
    case 14:
        text = QoString(u"http://www.w3.org/2002/07/owl#SymmetricProperty");
        return true;
    default:
        return QoRDFView_RelDispVB_Common::GetDataTipText(item, data, point, text, title, icon, textColor, backColor);
    }
}

// Handles a click on a characteristic icon of a plain property. On a restriction property the
// icons are shown too, but the type test sends the click to the common class, as happens when the
// action is not offered or the click lands elsewhere.
bool QoRDFView_RelDispVB_Property::OnLButtonDown(QoRelDispItem item, UINT flags, POINT point)
{
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    if (!node.IsNull() && node.GetType() == QO_NODE_PROPERTY)
    {
        const int32_t row = GetCharacteristicAt(FindItemData(node), point);
        // The toggles of functional, inverse functional, transitive and symmetric are the node's
        // roles 4 to 7; they run as every edit does: one undo step, taken back with its message
        // shown when the action fails, the diagram and the grids refreshed.
        if (row >= 11 && row <= 14 && OffersAction(node, row - 7))
        {
            RunEntry(node, row - 7, QoString());
            return true;
        }
    }
    return QoRDFView_RelDispVB_Common::OnLButtonDown(item, flags, point);
}

// --- literal ---

void QoRDFView_RelDispVB_Literal::DrawOutline(CDC* dc, const RECT& rect)
{
    QoRDFViewVB_DrawOutline(dc, QoRDFViewVBShapeBox, rect, 0, 0);
}

bool QoRDFView_RelDispVB_Literal::GetTypeText(const QoRDFGUINode&, QoString& text)
{
    text = QoString(u"=");
    return true;
}

// The title is the literal's own text rather than the node's display name. Its colour is asked for
// with a fixed false, so it does not follow the inactive state as the datatype and language cells
// do.
void QoRDFView_RelDispVB_Literal::GetTitle(const QoRDFGUINode& node, QoString& text, CFont*& font, COLORREF& colour)
{
    text = node.IsNull() ? QoString() : VbkText(GetNodeLiteralText(node));
    font = EntryFont(QoRDFView_FontName);
    colour = EntryColor(QoRDFView_FontName, false);
}

// Reserves the height of the row with the icon and the datatype or language. The margins count
// with their signs: a mark height of 20 with top 1 and bottom -1 gives 18. The same number is the
// extra height and the downward offset, so the two cannot drift apart.
POINT QoRDFView_RelDispVB_Literal::GetDecorationOffset(const QoRDFGUINode&, LONG& extraHeight)
{
    const RECT margins = GetCellMargins(0, QoRelDispCell{2, 11});
    const LONG h = (gdi != nullptr ? gdi->markHeight : 0) - margins.top + margins.bottom;
    extraHeight = h;
    return POINT{0, h};
}

// Lays out an icon and, to its right, one combo cell. A non-empty datatype decides both: it gives
// cell (2, 11) with the datatype, while an empty one gives cell (1, 8) with the language. A
// language is therefore not shown beside a datatype.
void QoRDFView_RelDispVB_Literal::LayoutExtraRows(const QoRDFGUINode& node, LayoutState& state)
{
    if (node.IsNull())
        return;
    const QoString datatype = VbkText(GetNodeLiteralDatatype(node));
    const bool typed = !datatype.IsEmpty();
    HICON icon = GetLiteralIcon(typed);
    const POINT at{state.box.x + GetCellMargins(state.data->item, QoRelDispCell{0, 8}).left, state.box.y};
    Cell& iconCell = NextCellOf(state);
    AddIconCell(state.data->item, QoRelDispCell{0, 8}, iconCell, icon, at, state.spacing, state.extent, state.dc,
                state.keep);
    Cell& cell = NextCellOf(state);
    // The combo starts where the icon ends, so AddIconCell must have filled in the rectangle
    // first. iconCell is read here after a second NextCellOf, which must therefore leave the cells
    // already handed out in place.
    const POINT next{iconCell.elementRect.right, state.box.y};
    const bool inactive = QoRDFView_IsInactive(node);
    if (typed)
        AddComboCell(state.data->item, QoRelDispCell{2, 11}, cell, datatype, next, state.spacing, state.extent,
                     EntryFont(QoRDFView_FontSublineValue), EntryColor(QoRDFView_FontSublineValue, inactive), state.dc,
                     state.keep, false);
    else
        AddComboCell(state.data->item, QoRelDispCell{1, 8}, cell, VbkText(GetNodeLiteralLanguage(node)), next,
                     state.spacing, state.extent, EntryFont(QoRDFView_FontSublineValue),
                     EntryColor(QoRDFView_FontSublineValue, inactive), state.dc, state.keep, false);
    // Widens the item to the end of the combo, less the spacing. The larger value is kept, so a
    // wider title above or below is not cut down to this row.
    state.extent.x = std::max<LONG>(state.extent.x, cell.elementRect.right - state.spacing.x);
}

HICON QoRDFView_RelDispVB_Literal::GetLiteralIcon(bool typed) const
{
    HICON icon = nullptr;
    if (gdi != nullptr)
        icon = typed ? gdi->datatypePropertyIcon : gdi->languagePropertyIcon;
    return icon != nullptr ? icon : QoRDFViewVB_LiteralIcon(typed);
}

// The exact test for (2, 11) has to stand before the general one for row 11, which would otherwise
// answer 1 for the datatype combo as well.
int QoRDFView_RelDispVB_Literal::GetCellElementKind(const QoRDFGUINode& node, const QoRelDispCell& cell)
{
    if (cell == QoRelDispCell{0, 8})
        return 4;
    if (cell == QoRelDispCell{2, 11})
        return 3;
    if (cell.y == 11)
        return 1;
    return QoRDFView_RelDispVB_Common::GetCellElementKind(node, cell);
}

// The entry numbers 9, 8 and 10 for datatype, text and language are the ones CommitCellText runs.
// They must be changed in both places, or a cell would be opened for one action and committed with
// another.
bool QoRDFView_RelDispVB_Literal::CanEditCell(const QoRDFGUINode& node, const QoRelDispCell& cell)
{
    if (cell == QoRelDispCell{2, 11})
        return OffersAction(node, 9);
    if (cell == QoRelDispCell{2, 8})
        return OffersAction(node, 8);
    if (cell == QoRelDispCell{1, 8})
        return OffersAction(node, 10);
    return QoRDFView_RelDispVB_Common::CanEditCell(node, cell);
}

// Translates the cell into an entry number and the value it has now. An entry still at -1 means
// that the cell is not one of the literal's own, and the common class takes over the whole commit.
void QoRDFView_RelDispVB_Literal::CommitCellText(const QoRDFGUINode& node, const QoRelDispCell& cell,
                                                 const QoString& text)
{
    int32_t entry = -1;
    QoString current;
    if (cell == QoRelDispCell{2, 11})
    {
        entry = 9;
        current = VbkText(GetNodeLiteralDatatype(node));
    }
    else if (cell == QoRelDispCell{2, 8})
    {
        entry = 8;
        current = VbkText(GetNodeLiteralText(node));
    }
    else if (cell == QoRelDispCell{1, 8})
    {
        entry = 10;
        current = VbkText(GetNodeLiteralLanguage(node));
    }
    if (entry < 0)
    {
        QoRDFView_RelDispVB_Common::CommitCellText(node, cell, text);
        return;
    }
    // An unchanged text runs no entry, so leaving a cell without typing adds no undo step. The
    // refresh follows in both cases.
    if (!node.IsNull() && text.View() != current.View())
        RunEntry(node, entry, text);
    RefreshAfterCommit();
}

// Refills the shared list of choices and answers its size. Each call for a datatype or language
// cell replaces the earlier list, and without a host or a node the list is left empty and the
// answer is 0.
int QoRDFView_RelDispVB_Literal::FillCellChoices(const QoRDFGUINode& node, const QoRelDispCell& cell)
{
    if (cell != QoRelDispCell{2, 11} && cell != QoRelDispCell{1, 8})
        return QoRDFView_RelDispVB_Common::FillCellChoices(node, cell);
    choices.clear();
    if (QoRDFView_RelDispHost* host = GetHost(); host != nullptr && !node.IsNull())
        host->FillActionChoices(node, cell.y == 11 ? 7 : 8, choices);
    return static_cast<int>(choices.size());
}

// The order is datatype, language, value. Forward leaves the item after the value, backward after
// the datatype, and entering forward from no cell starts at the value. Cells not named here, and
// no cell when going backward, are left to the common class.
QoRelDispCell QoRDFView_RelDispVB_Literal::StepEditableCell(const QoRDFGUINode& node, const QoRelDispCell& cell,
                                                            bool forward)
{
    const QoRelDispCell none = GetNoCell();
    const QoRelDispCell value{2, 8};
    const QoRelDispCell language{1, 8};
    const QoRelDispCell datatype{2, 11};
    if (forward)
    {
        if (cell == none)
            return value;
        if (cell == datatype)
            return language;
        if (cell == language)
            return value;
        if (cell == value)
            return none;
    }
    else
    {
        if (cell == value)
            return language;
        if (cell == language)
            return datatype;
        if (cell == datatype)
            return none;
    }
    return QoRDFView_RelDispVB_Common::StepEditableCell(node, cell, forward);
}

bool QoRDFView_RelDispVB_Literal::OnLButtonDown(QoRelDispItem item, UINT flags, POINT point)
{
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    ItemData* data = FindItemData(node);
    if (data != nullptr && GetCellAt(item, data, point) == QoRelDispCell{0, 8})
    {
        // The icon switches between a datatype and a language: without a datatype the first one
        // offered, or "newDataType" when none is.
        QoString value;
        if (VbkText(GetNodeLiteralDatatype(node)).IsEmpty())
        {
            // The call is made for its effect on the member list, whose first element is read
            // right after it; another call in between would replace the list.
            FillCellChoices(node, QoRelDispCell{2, 11});
            value = choices.empty() ? QoString(u"newDataType") : *choices.begin();
        }
        RunEntry(node, 9, value);
        return true;
    }
    return QoRDFView_RelDispVB_Common::OnLButtonDown(item, flags, point);
}

// --- individual ---

void QoRDFView_RelDispVB_Individual::DrawOutline(CDC* dc, const RECT& rect)
{
    QoRDFViewVB_DrawOutline(dc, QoRDFViewVBShapeRounded, rect, 0, VbkScaled(Zoom(), 10));
}

// An ontology's content moves 10·z to the right to make room for the cube that DrawDecoration puts
// at the left. Other individuals have no symbol and no offset.
POINT QoRDFView_RelDispVB_Individual::GetDecorationOffset(const QoRDFGUINode& node, LONG& extraHeight)
{
    extraHeight = 0;
    if (QoRDFView_DrawType(node) == QO_NODE_ONTOLOGY)
        return POINT{VbkScaled(Zoom(), 10), 0};
    return POINT{0, 0};
}

// The cube's corner lies 2·z inside the box on both axes: at z = 1.5, a box at (100, 50) with the
// origin at (0, 0) has it at (103, 53).
void QoRDFView_RelDispVB_Individual::DrawDecoration(CDC* dc, ItemData* data, POINT origin)
{
    if (dc == nullptr || data == nullptr || gdi == nullptr || QoRDFView_DrawType(data->GetNode()) != QO_NODE_ONTOLOGY)
        return;
    const float z = Zoom();
    CPen* old = dc->SelectObject(&gdi->penBlack0);
    QoRDFViewVB_DrawOntologyCube(dc, data->rect.left + VbkScaled(z, 2) - origin.x,
                                 data->rect.top + VbkScaled(z, 2) - origin.y, z);
    dc->SelectObject(old);
}

// --- container ---

void QoRDFView_RelDispVB_Container::DrawOutline(CDC* dc, const RECT& rect)
{
    QoRDFViewVB_DrawOutline(dc, QoRDFViewVBShapeOctagon, rect, static_cast<long>(5 * Zoom()), 0);
}

// Naming kind 2 means that the container has no name row. GetTitle makes the same test and answers
// an empty text with a null font, so both must change together.
bool QoRDFView_RelDispVB_Container::HasNameRow(const QoRDFGUINode& node)
{
    return QoRDFView_NamingKind(node) != 2;
}

void QoRDFView_RelDispVB_Container::GetTitle(const QoRDFGUINode& node, QoString& text, CFont*& font,
                                             COLORREF& colour)
{
    if (QoRDFView_NamingKind(node) == 2)
    {
        text = QoString();
        font = nullptr;
        colour = 0;
        return;
    }
    QoRDFView_RelDispVB_Common::GetTitle(node, text, font, colour);
}

bool QoRDFView_RelDispVB_Container::GetCellTip(const QoRDFGUINode& node, const QoRelDispCell&, QoString& tip)
{
    if (node.IsNull())
        return false;
    tip = VbkDisplayName(node);
    return true;
}

// The 19·z is also the height that GetDecorationSize answers; if the two differed, the content
// would no longer begin where the symbol's room ends.
POINT QoRDFView_RelDispVB_Container::GetDecorationOffset(const QoRDFGUINode&, LONG& extraHeight)
{
    extraHeight = 0;
    return POINT{0, VbkScaled(Zoom(), 19)};
}

SIZE QoRDFView_RelDispVB_Container::GetDecorationSize()
{
    const float z = Zoom();
    const LONG wc = gdi != nullptr ? gdi->connectiveWidth : VbkScaled(z, 25);
    // The 5·z is cut first and then doubled: at z = 1.5 without gdi the width is 37 + 2 · 7 = 51
    // and the height 28.
    return SIZE{wc + 2 * VbkScaled(z, 5), VbkScaled(z, 19)};
}

void QoRDFView_RelDispVB_Container::DrawDecoration(CDC* dc, ItemData* data, POINT origin)
{
    if (dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    // The symbol is centred in the box; a named container's box holds its name row below the
    // symbol's room, so there it is centred in the part above that row, where the text cannot
    // paint over it.
    RECT area = data->rect;
    if (HasNameRow(data->GetNode()))
    {
        // Looks for the highest top edge among the cells of rows 6, 8 and 9. Starting from the
        // box's bottom means that, if no such cell is laid out, the area stays the whole box.
        LONG nameTop = area.bottom;
        for (const Cell& cell : data->cells)
            if (cell.type > 0 && (cell.id.y == 6 || cell.id.y == 8 || cell.id.y == 9))
                nameTop = std::min(nameTop, cell.elementRect.top);
        if (nameTop < area.bottom)
            area.bottom = nameTop + gdi->shadowWidth;
    }
    CPen* oldPen = dc->SelectObject(&gdi->penBlack0);
    // SelectStockObject answers the replaced object as a general GDI object. As it was a brush
    // that was replaced, the cast to CBrush further down is valid and puts the caller's brush
    // back.
    CGdiObject* oldBrush = dc->SelectStockObject(WHITE_BRUSH);
    QoRDFViewVB_DrawContainerSymbol(dc, data->GetNode().GetKind(), area, origin, GetSymbolLengths(data));
    dc->SelectObject(static_cast<CBrush*>(oldBrush));
    dc->SelectObject(oldPen);
}

// --- connective ---

void QoRDFView_RelDispVB_Connective::DrawOutline(CDC* dc, const RECT& rect)
{
    QoRDFViewVB_DrawOutline(dc, QoRDFViewVBShapePentagon, rect, static_cast<long>(5 * Zoom()), 0);
}

int32_t QoRDFView_RelDispVB_Connective::GetMinItemWidth()
{
    return VbkScaled(Zoom(), 25);
}

// The 15·z is given both as extra height and as downward offset, so the box grows by as much as
// its content moves down. The sideways 25·z equals the minimum width.
POINT QoRDFView_RelDispVB_Connective::GetDecorationOffset(const QoRDFGUINode&, LONG& extraHeight)
{
    const float z = Zoom();
    extraHeight = VbkScaled(z, 15);
    return POINT{VbkScaled(z, 25), VbkScaled(z, 15)};
}

// The text is empty because the kind is shown by its symbol. Font and colour are still filled in,
// unlike for a container without a name row.
void QoRDFView_RelDispVB_Connective::GetTitle(const QoRDFGUINode&, QoString& text, CFont*& font, COLORREF& colour)
{
    text = QoString();
    font = EntryFont(QoRDFView_FontName);
    colour = EntryColor(QoRDFView_FontName, false);
}

// Answers the display name anywhere in the box, without looking at the cell under the point. The
// colours keep the caller's values.
bool QoRDFView_RelDispVB_Connective::GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase*, POINT,
                                                    QoString& text, QoString& title, int& icon, COLORREF&, COLORREF&)
{
    title = QoString();
    icon = -1;
    text = VbkDisplayName(QoRDFView_NodeOfItem(item));
    return true;
}

void QoRDFView_RelDispVB_Connective::DrawDecoration(CDC* dc, ItemData* data, POINT origin)
{
    if (dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    CPen* oldPen = dc->SelectObject(&gdi->penBlack0);
    CGdiObject* oldBrush = dc->SelectStockObject(WHITE_BRUSH);
    QoRDFViewVB_DrawConnectiveSymbol(dc, data->GetNode().GetKind(), data->rect, origin, GetSymbolLengths(data),
                                     &gdi->stateBrushes[QoRDFView_Shadow]);
    dc->SelectObject(static_cast<CBrush*>(oldBrush));
    dc->SelectObject(oldPen);
}

// --- restriction and relation ---

namespace
{
// Tells the kinds that show a text row from those that show a symbol. HasNameRow and
// GetDecorationOffset both ask here, so a kind gets either a name row or the 15·z of room for its
// symbol, not both.
bool VbkHasCaption(int32_t kind)
{
    return kind == 32 || kind == 33 || kind == 37 || kind == 52;
}
} // namespace

void QoRDFView_RelDispVB_RestrictionAndRelation::DrawOutline(CDC* dc, const RECT& rect)
{
    // The hexagon keeps its unscaled shadow width also when drawn at a scale.
    const long S = gdi != nullptr ? gdi->shadowWidth : static_cast<long>(5 * Zoom());
    QoRDFViewVB_DrawOutline(dc, QoRDFViewVBShapeHexagon, rect, S, 0);
}

// Kinds 32, 33 and 37 have fixed captions. Those with an empty caption get their symbol and labels
// from DrawDecoration, so a title would double them. Other kinds, among them 52, which does have a
// name row, take the common title, as does a null node through kind 0.
void QoRDFView_RelDispVB_RestrictionAndRelation::GetTitle(const QoRDFGUINode& node, QoString& text, CFont*& font,
                                                          COLORREF& colour)
{
    const int32_t kind = node.IsNull() ? 0 : node.GetKind();
    const char16_t* caption = nullptr;
    switch (kind)
    {
    case 32:
        caption = u"domain";
        break;
    case 33:
        caption = u"range";
        break;
    case 37:
        caption = u"{...}";
        break;
    case 34:
    case 35:
    case 36:
    case 48:
    case 49:
    case 50:
    case 51:
    case 53:
    case 54:
    case 55:
        caption = u"";
        break;
    default:
        QoRDFView_RelDispVB_Common::GetTitle(node, text, font, colour);
        return;
    }
    text = QoString(caption);
    font = EntryFont(QoRDFView_FontRestrictions);
    colour = EntryColor(QoRDFView_FontRestrictions, false);
}

bool QoRDFView_RelDispVB_RestrictionAndRelation::HasNameRow(const QoRDFGUINode& node)
{
    return !node.IsNull() && VbkHasCaption(node.GetKind());
}

// Row 8 is read-only in all columns; other rows follow the common rule.
bool QoRDFView_RelDispVB_RestrictionAndRelation::CanEditCell(const QoRDFGUINode& node, const QoRelDispCell& cell)
{
    if (cell.y == 8)
        return false;
    return QoRDFView_RelDispVB_Common::CanEditCell(node, cell);
}

UINT QoRDFView_RelDispVB_RestrictionAndRelation::GetCellTextFormat(QoRelDispItem item, const QoRelDispCell& cell)
{
    const UINT format = QoRDFView_RelDispVB_Common::GetCellTextFormat(item, cell);
    // DT_LEFT is zero, so adding DT_CENTER is enough to centre left-aligned text. Rows from 30 on
    // keep the common alignment.
    return cell.y < 30 ? format | DT_CENTER : format;
}

bool QoRDFView_RelDispVB_RestrictionAndRelation::GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase*,
                                                                POINT, QoString& text, QoString& title, int& icon,
                                                                COLORREF&, COLORREF&)
{
    title = QoString();
    icon = -1;
    text = VbkDisplayName(QoRDFView_NodeOfItem(item));
    return true;
}

// Captioned kinds need no room for a symbol; the others move their content 15·z down.
POINT QoRDFView_RelDispVB_RestrictionAndRelation::GetDecorationOffset(const QoRDFGUINode& node, LONG& extraHeight)
{
    extraHeight = 0;
    if (!node.IsNull() && VbkHasCaption(node.GetKind()))
        return POINT{0, 0};
    return POINT{0, VbkScaled(Zoom(), 15)};
}

SIZE QoRDFView_RelDispVB_RestrictionAndRelation::GetDecorationSize()
{
    if (gdi == nullptr)
        return SIZE{0, 0};
    return SIZE{gdi->restrictionLabelWidth, gdi->restrictionRowHeight};
}

// Labels inside the symbol use the same font and colour as the captions from GetTitle, so both
// sorts of box look alike. The wide pen is handed over rather than selected here, since the symbol
// routine needs it for the disjoint circle alone.
void QoRDFView_RelDispVB_RestrictionAndRelation::DrawDecoration(CDC* dc, ItemData* data, POINT origin)
{
    if (dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    CPen* oldPen = dc->SelectObject(&gdi->penBlack0);
    QoRDFViewVB_DrawRestrictionSymbol(dc, data->GetNode().GetKind(), data->rect, origin, GetSymbolLengths(data),
                                      EntryFont(QoRDFView_FontRestrictions),
                                      EntryColor(QoRDFView_FontRestrictions, false), &gdi->penBlack2);
    dc->SelectObject(oldPen);
}
