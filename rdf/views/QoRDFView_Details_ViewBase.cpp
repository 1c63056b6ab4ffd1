/*
 * Lays out, draws and edits the details box of one RDF node. BuildRenderData turns the node into
 * rows of cells, where a cell's id holds its part in x and its row in y, and records the nodes
 * behind each row in rows and the heights in rowBottoms and marks. Drawing, margins, hit tests and
 * editing look things up in these records, so they rely on the last layout. An edit goes through
 * ActionOf, which turns a cell into a node and an action number; the host runs that action, and
 * the graph then refreshes the node and lays the box out again.
 */
#include "rdf/views/QoRDFView_Details_ViewBase.h"

#include <algorithm>
#include <array>

#include "gui/reldisp/QoRelDispElementIcon.h"
#include "platform/mfc/Icons.h"
#include "platform/win32/Resources.h"
#include "rdf/editing/QoRDFItemViewQueries.h"
#include "rdf/editing/QoRDFValueChoices.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "rdf/views/QoRDFView_Details_Graph.h"
#include "rdf/views/QoRDFView_Icons.h"

namespace
{
// The string-table texts of the box, by their ids 25300 to 25306.
constexpr UINT kFirstTextId = 25300;
// TextIndex is the index here and also the offset from kFirstTextId: TextComment is 3 and so loads
// string 25303. The order of all three has to agree.
constexpr const char16_t* kTextFallbacks[7] = {u"uri",      u"type",  u"label",          u"comment",
                                               u"Property", u"Value", u"edit to add new"};
enum TextIndex
{
    TextUri,
    TextType,
    TextLabel,
    TextComment,
    TextProperty,
    TextValue,
    TextPlaceholder,
};

enum IconIndex
{
    IconDatatypeProperty,
    IconObjectProperty,
    IconReferenceArrow,
    IconLanguageLiteral,
    IconTypedLiteral,
};


// "IDI_DETAILS_DTPROP" and "IDI_DETAILS_OBJECTPROP" (6 x 6), "IDI_DETAILS_REFERENCEARROW" (5 x 5),
// "IDI_DETAILS_DT_LANGPROP" and "IDI_DETAILS_DT_DTPROP" (16 x 16).
void MakeIcons(HICON (&icons)[5])
{
    // The number and length of the strings in each map must match the size passed with it below.
    static const char* const datatype[6] = {"######", "#....#", "#....#", "#....#", "#....#", "######"};
    static const char* const object[6] = {"..##..", ".####.", "######", "######", ".####.", "..##.."};
    static const char* const arrow[5] = {"..#..", "...#.", "#####", "...#.", "..#.."};
    static const char* const language[16] = {
        "................", "................", "....#...........", "...#.#..........",
        "..#...#.........", "..#####.........", "..#...#.........", "..#...#.........",
        "................", "........######..", "........#.......", "........####....",
        "........#.......", "........######..", "................", "................"};
    static const char* const typed[16] = {
        "................", "................", "..######........", "....##..........",
        "....##..........", "....##..........", "....##..........", "....##..........",
        "................", "........####....", "........#...#...", "........#...#...",
        "........#...#...", "........####....", "................", "................"};
    icons[IconDatatypeProperty] = QoRDFView_MakeMapIcon(datatype, 6, 6, RGB(0, 128, 0));
    icons[IconObjectProperty] = QoRDFView_MakeMapIcon(object, 6, 6, RGB(0, 0, 160));
    icons[IconReferenceArrow] = QoRDFView_MakeMapIcon(arrow, 5, 5, RGB(112, 112, 112));
    icons[IconLanguageLiteral] = QoRDFView_MakeMapIcon(language, 16, 16, RGB(0, 96, 0));
    icons[IconTypedLiteral] = QoRDFView_MakeMapIcon(typed, 16, 16, RGB(128, 0, 0));
}

QoString LoadText(int index)
{
    WCHAR buffer[256] = {};
    // LoadStringW returns 0 when the string is missing, and the built-in text is used. Longer
    // strings are cut to the 255 characters that fit before the terminator.
    if (LoadStringW(nullptr, kFirstTextId + UINT(index), buffer, 256) > 0)
        return QoString(buffer);
    return QoString(kTextFallbacks[index]);
}

QoString TextOf(const QoSymbol& symbol)
{
    return QoString(symbol.c_str() ? symbol.c_str() : u"");
}

QoString NameOf(const QoRDFGUINode& node)
{
    return node.IsNull() ? QoString() : node->GetDisplayText();
}

bool IsTypePredicate(const QoRDFGUINode& node)
{
    const QoSymbol uri = node.GetPredicate().GetURI();
    // The null test has to come first, since a string view must not be built from a null pointer.
    return uri.c_str() != nullptr && std::u16string_view(uri.c_str()) == QoRDFVocabularyRDF::psz_type;
}

// The class the type row of an instance shows: the last class node under its type predicates.
QoRDFGUINode ShownClassOf(const QoRDFGUINode& instance)
{
    QoRDFGUINode shown;
    for (const QoRDFGUINode& child : instance.GetChildGroupC())
    {
        if (child.IsNull() || !IsTypePredicate(child))
            continue;
        // A later type predicate overwrites the find of an earlier one. A group that is empty or
        // ends in a null node leaves the earlier find in place.
        const QoRDFGUINodeList& classes = child.GetChildGroupC();
        if (!classes.empty() && !classes.back().IsNull())
            shown = classes.back();
    }
    return shown;
}

bool IsObjectProperty(const QoRDFGUINode& predicate)
{
    // Bit 0 rules a predicate out whatever its other bits say; TypeRowEntry reads the same bit as
    // the mark of a built-in one. IsDatatypeProperty follows the same rule, so a predicate with
    // that bit gets no kind icon.
    const uint32_t word = predicate.GetPredicate().GetTypeFlags();
    return (word & 1) == 0 && (word & TF_OWL_OBJECT_PROPERTY) != 0;
}

bool IsDatatypeProperty(const QoRDFGUINode& predicate)
{
    const uint32_t word = predicate.GetPredicate().GetTypeFlags();
    return (word & 1) == 0 && (word & TF_OWL_DATATYPE_PROPERTY) != 0;
}

bool IsPlaceholder(const QoRDFGUINode& node)
{
    return !node.IsNull() && node->IsPlaceholder();
}
} // namespace

// --- the item view ---

QoRDFView_Details_ViewBase::QoRDFView_Details_ViewBase(QoRDFView_Details_Graph* owner)
    : QoRelDispItemViewBase_Buffered(owner), graph(owner)
{
    // The captions' column is their widest text plus 10: the cell margins take 6 on the left and
    // this on the right.
    margin = 4;
    for (int i = 0; i < 7; ++i)
        texts[i] = LoadText(i);
    MakeIcons(icons);
}

QoRDFView_Details_ViewBase::~QoRDFView_Details_ViewBase()
{
    // The icons were made for this view in the constructor and are freed with it.
    for (HICON& icon : icons)
        if (icon != nullptr)
            DestroyIcon(std::exchange(icon, nullptr));
}

void QoRDFView_Details_ViewBase::SetColumn2(int width)
{
    // A drag may ask for as little as 5 pixels; the minimum is enforced here, so other callers are
    // held to it too.
    column2 = std::max(kMinColumn2, width);
}

QoRDFGUINode QoRDFView_Details_ViewBase::NodeOf(QoRelDispItem item) const
{
    // An item key is the address of its node. A key that no longer belongs to the shown node gives
    // a null node, on which layout and editing back out.
    if (graph != nullptr && item != 0 && item == graph->GetShownItem())
        return graph->GetShownNode();
    return QoRDFGUINode();
}

QoRDFView_GlobalsGridHost* QoRDFView_Details_ViewBase::Host() const
{
    return graph != nullptr ? graph->GetRDFView() : nullptr;
}

QoRDFView_Details_ViewBase::Row* QoRDFView_Details_ViewBase::RowOf(const QoRelDispCell& cell)
{
    return cell.y >= 0 && size_t(cell.y) < rows.size() ? &rows[size_t(cell.y)] : nullptr;
}

void QoRDFView_Details_ViewBase::CreateFonts()
{
    // The fonts are made at the first layout that has a node, since the host that supplies the
    // base font is not known at construction. Later layouts reuse them.
    if (fontsMade)
        return;
    LOGFONTW base{};
    COLORREF colour = 0;
    if (QoRDFView_GlobalsGridHost* host = Host())
        host->GetViewFont(5, base, colour); // "SublineValue"
    else
    {
        base.lfHeight = -12;
        base.lfWeight = FW_NORMAL;
        // Five characters are copied so that the terminator of the four-letter name comes along.
        std::char_traits<char16_t>::copy(base.lfFaceName, u"Sans", 5);
    }
    if (base.lfHeight == 0)
        base.lfHeight = -12;
    normalFont.CreateFontIndirect(&base);
    LOGFONTW italic = base;
    italic.lfItalic = TRUE;
    italicFont.CreateFontIndirect(&italic);
    LOGFONTW bold = base;
    bold.lfWeight = 700;
    boldFont.CreateFontIndirect(&bold);
    fontsMade = true;
}

SIZE QoRDFView_Details_ViewBase::MeasureText(CDC* dc, CFont* font, const QoString& text) const
{
    // Without a device context nothing can be measured and the size is 0 by 0.
    if (dc == nullptr)
        return SIZE{};
    CFont* old = dc->SelectObject(font);
    // An empty text still has a line's height.
    const QoString measured = text.IsEmpty() ? QoString(u"X") : text;
    SIZE size = dc->GetTextExtent(measured.c_str(), int(measured.GetLength()));
    if (text.IsEmpty())
        size.cx = 0;
    dc->SelectObject(old);
    return size;
}

void QoRDFView_Details_ViewBase::MeasureColumn1(CDC* dc)
{
    // Captions are drawn in the normal or the bold font, so the bold one is measured to leave room
    // for both. A widest caption of 48 gives a column of 58.
    int widest = 0;
    for (int index : {TextLabel, TextComment, TextType, TextUri})
        widest = std::max<int>(widest, MeasureText(dc, &boldFont, texts[index]).cx);
    column1 = widest + 10;
}

namespace
{
// One cell of a row as the layout asks for it, before it is measured and placed.
struct CellRequest
{
    // The part becomes the x of the cell's id; the y is the index of the row it was requested for.
    LONG part = 0;
    int32_t type = QO_CELL_TEXT;
    QoString text;
    HICON icon = nullptr;
    CFont* font = nullptr;
    COLORREF colour = 0;
    // The left edge, or -1: right after the row's previous cell.
    LONG left = -1;
    // The right edge, or -1: as wide as measured.
    LONG right = -1;
};
} // namespace

QoRelDispRenderItemDataBase* QoRDFView_Details_ViewBase::BuildRenderData(QoRelDispItem item,
                                                                         QoRelDispItem parent, POINT origin,
                                                                         POINT, CDC* dc)
{
    // The records of the last layout are cleared before the early return below, so an empty box
    // leaves no rows to click and no lines to draw. A mark of -1 means that the line it stands for
    // is absent.
    rows.clear();
    rowBottoms.clear();
    marks[0] = marks[1] = marks[2] = -1;
    const QoRDFGUINode node = NodeOf(item);
    // A node whose resource left the model has nothing left to show.
    if (node.IsNull() || node.IsDetached())
        return CreateRenderData(item, parent, 0);
    CreateFonts();
    std::unique_ptr<CClientDC> ownDC;
    // A layout may be asked for without a device context; the window's own then serves for
    // measuring and is released on return.
    if (dc == nullptr && graph != nullptr && graph->GetSafeHwnd() != nullptr)
    {
        ownDC = std::make_unique<CClientDC>(graph);
        dc = ownDC.get();
    }
    // Measured just while it is still 0, so a width set by dragging the border survives later
    // layouts.
    if (column1 == 0)
        MeasureColumn1(dc);

    // The width of the window's item area: the box fills it without asking for a scroll bar.
    LONG width = 0;
    // Without a window the width stays 0, and the box becomes as wide as its widest row.
    if (graph != nullptr && graph->GetSafeHwnd() != nullptr)
    {
        RECT area{};
        graph->GetItemAreaRect(area);
        width = std::max<LONG>(0, area.right - area.left);
    }
    const LONG c1 = column1;
    const LONG c12 = column1 + column2;
    // Values reach the window's right edge; kWide marks them until the widest row is known.
    constexpr LONG kWide = -2;

    // First the rows and their cells, then the render data with that many cells.
    std::vector<std::vector<CellRequest>> requests;
    std::vector<CellRequest> pending;
    // Cells gather in pending until endRow closes the row. The order of the calls is the order
    // from left to right, which matters for cells whose left edge is -1, and also the order in
    // which NextCell walks them.
    auto add = [&pending](LONG part, int32_t type, const QoString& text, HICON icon, CFont* font,
                          COLORREF colour, LONG left, LONG right) {
        pending.push_back(CellRequest{part, type, text, icon, font, colour, left, right});
    };
    auto endRow = [&](const Row& record)
    {
        // requests and rows grow together, so an index into one is valid for the other and serves
        // as the y of the cell ids. The clear puts the moved-from vector back into a known empty
        // state.
        requests.push_back(std::move(pending));
        pending.clear();
        rows.push_back(record);
    };
    auto addText = [&](LONG part, const QoString& text, CFont* font, COLORREF colour, LONG left, LONG right)
    { add(part, QO_CELL_TEXT, text, nullptr, font, colour, left, right); };
    auto addCombo = [&](LONG part, const QoString& text, CFont* font, COLORREF colour, LONG left, LONG right)
    { add(part, QO_CELL_COMBO, text, nullptr, font, colour, left, right); };
    auto addIcon = [&](LONG part, HICON icon, LONG left)
    { add(part, QO_CELL_ICON, QoString(), icon, nullptr, 0, left, -1); };

    const int32_t level = node->GetLanguageLevel();
    // With a host, language level 0 leaves the type row blank and drops the property table.
    // Without a host both are shown.
    const bool showType = Host() == nullptr || level != 0;
    const bool instance = node.GetType() == QO_NODE_INDIVIDUAL;

    // Row 0: the URI.
    {
        const bool reference = node->IsReference();
        addText(PartCaption, texts[TextUri], &normalFont, kCaptionColour, 0, c1);
        addText(PartValue, NameOf(node), &boldFont, reference ? kReferenceColour : kValueColour, c1, kWide);
        // The arrow is requested at the left edge of the value it belongs to; the placing pass
        // below moves it to its final spot.
        if (reference)
            addIcon(PartArrow, icons[IconReferenceArrow], c1);
        endRow(Row{});
    }
    // Row 1: the kind, and the class of an instance. It is there even when it shows nothing, so that
    // the labels always start at row 2.
    {
        Row record;
        if (showType)
        {
            addText(PartCaption, texts[TextType], &normalFont, kCaptionColour, 0, c1);
            QoString kind(GetNodeTypeName(node.GetType()));
            // An instance's row reads as its kind, an opening bracket, the class in an editable
            // list, the arrow and a closing bracket. Other nodes show just the kind, stretched to
            // the right edge.
            if (instance)
            {
                kind += u" (";
                addText(PartKind, kind, &normalFont, kValueColour, c1, -1);
                const QoRDFGUINode cls = ShownClassOf(node);
                if (!cls.IsNull())
                    record.object = cls;
                else
                {
                    // With no class to show, the row takes its nodes from MakeTypeRow, so that an
                    // edit of the empty class cell has something to act on.
                    const QoRDFGUINodeRow typeRow = node->MakeTypeRow();
                    record.predicate = typeRow.predicate;
                    record.object = typeRow.value;
                }
                addCombo(PartValue, NameOf(cls), &boldFont, kValueColour, -1, -1);
                if (!cls.IsNull())
                    addIcon(PartArrow, icons[IconReferenceArrow], -1);
                else
                    addIcon(PartNoClass, nullptr, -1);
                addText(PartClose, QoString(u")"), &normalFont, kValueColour, -1, -1);
            }
            else
                addText(PartKind, kind, &normalFont, kValueColour, c1, kWide);
        }
        endRow(record);
    }
    // The labels, then the comments.
    for (int which : {TextLabel, TextComment})
    {
        // A copy: the list belongs to the node, which an edit rebuilds.
        const QoRDFGUINodeList list = which == TextLabel ? node->GetLabels(true) : node->GetComments(true);
        for (const QoRDFGUINode& text : list)
        {
            if (text.IsNull())
                continue;
            // A placeholder stands for a text that does not exist yet: it gets a normal instead of
            // a bold caption, no language and the prompt in italics. The prompt is display text,
            // which OnBeginEdit and CommitCell take care not to treat as a value.
            const bool placeholder = IsPlaceholder(text);
            Row record;
            record.text = text;
            addText(PartCaption, texts[which], placeholder ? &normalFont : &boldFont, kCaptionColour, 0, c1);
            addCombo(PartLanguage, placeholder ? QoString() : TextOf(GetNodeLiteralLanguage(text)),
                     &normalFont, kValueColour, c1, c12);
            if (placeholder)
                addText(PartValue, texts[TextPlaceholder], &italicFont, kPlaceholderColour, c12, kWide);
            else
                addText(PartValue, TextOf(GetNodeLiteralText(text)), &normalFont, kValueColour, c12, kWide);
            endRow(record);
        }
    }
    // The number of rows so far, and so one past the last label or comment row. Two labels and one
    // comment occupy rows 2 to 4 and give 5.
    const size_t labelRowsEnd = rows.size();
    // The property table of an instance.
    if (instance && showType)
    {
        addText(PartCaption, texts[TextProperty], &boldFont, kHeaderColour, 0, c12);
        addText(PartValue, texts[TextValue], &boldFont, kHeaderColour, c12, kWide);
        endRow(Row{});
        std::vector<QoRDFGUINodeRow> pairs;
        node->CollectPropertyRows(pairs, true);
        for (const QoRDFGUINodeRow& pair : pairs)
        {
            Row record;
            // Pair rows are where header is cleared. ActionOf, OnBeginEdit and GetCellMargins test
            // it before they treat a row as a property and value pair.
            record.header = false;
            record.predicate = pair.predicate;
            record.object = pair.value;
            record.literal = !pair.value.IsNull() && pair.value.GetType() == QO_NODE_LITERAL;
            LONG captionLeft = 0;
            // With a kind icon the caption starts right after it (-1), otherwise at the left edge
            // (0).
            if (IsDatatypeProperty(pair.predicate) || IsObjectProperty(pair.predicate))
            {
                addIcon(PartKindIcon,
                        icons[IsObjectProperty(pair.predicate) ? IconObjectProperty : IconDatatypeProperty],
                        0);
                captionLeft = -1;
            }
            addText(PartCaption, NameOf(pair.predicate), &normalFont, kValueColour, captionLeft, c12);
            const bool placeholder = IsPlaceholder(pair.value);
            if (record.literal)
            {
                const QoString datatype = TextOf(GetNodeLiteralDatatype(pair.value));
                const bool typed = !datatype.IsEmpty();
                // A literal shows either its datatype or its language, never both, with the switch
                // icon in front. An empty datatype counts as a language literal.
                addIcon(PartSwitch, icons[typed ? IconTypedLiteral : IconLanguageLiteral], c12);
                if (typed)
                    addCombo(PartDatatype, datatype, &normalFont, kValueColour, -1, -1);
                else
                    addCombo(PartLanguage, TextOf(GetNodeLiteralLanguage(pair.value)), &normalFont,
                             kValueColour, -1, -1);
                addText(PartKind, QoString(u"="), &normalFont, kValueColour, -1, -1);
                if (placeholder)
                    addText(PartValue, texts[TextPlaceholder], &italicFont, kPlaceholderColour, -1, kWide);
                else
                    addText(PartValue, TextOf(GetNodeLiteralText(pair.value)), &normalFont, kValueColour, -1,
                            kWide);
            }
            else
            {
                if (placeholder)
                    addCombo(PartValue, texts[TextPlaceholder], &italicFont, kPlaceholderColour, c12, kWide);
                else
                    addCombo(PartValue, NameOf(pair.value), &normalFont, kValueColour, c12, kWide);
                // The arrow marks values of object properties; a double click on it opens the
                // value's node.
                if (IsObjectProperty(pair.predicate))
                    addIcon(PartArrow, icons[IconReferenceArrow], c12);
            }
            endRow(record);
        }
    }

    // CreateRenderData needs the number of cells, so they are counted over the finished requests.
    size_t count = 0;
    for (const std::vector<CellRequest>& row : requests)
        count += row.size();
    RenderData* data = CreateRenderData(item, parent, int32_t(count));
    // Starts at the window's width and serves, after all rows are placed, to find the width of the
    // widest one.
    POINT extent{width, 0};
    size_t next = 0;
    LONG y = 0;
    std::vector<size_t> wide;
    for (size_t rowIndex = 0; rowIndex < requests.size(); ++rowIndex)
    {
        const size_t first = next;
        LONG x = 0;
        LONG bottom = y;
        for (const CellRequest& request : requests[rowIndex])
        {
            const QoRelDispCell id{request.part, LONG(rowIndex)};
            Cell& cell = data->cells[next++];
            // Cells without a fixed left edge start where the previous one ended; x goes back to 0
            // with each row.
            const POINT position{request.left >= 0 ? request.left : x, y};
            switch (request.type)
            {
            case QO_CELL_COMBO:
                AddComboCell(item, id, cell, request.text, position, POINT{}, extent, request.font,
                             request.colour, dc, false, false);
                break;
            case QO_CELL_ICON:
                AddIconCell(item, id, cell, request.icon, position, POINT{}, extent, dc, false);
                break;
            default:
                AddTextCell(item, id, cell, request.text, position, POINT{}, extent, request.font,
                            request.colour, dc, false, false);
                break;
            }
            // Stretching cells are noted by index and widened after the last row. A fixed right
            // edge cuts the cell but cannot turn it inside out: a left edge of 8 with a right edge
            // of 5 gives a width of 0.
            if (request.right == kWide)
                wide.push_back(next - 1);
            else if (request.right >= 0)
                cell.elementRect.right = std::max(cell.elementRect.left, request.right);
            cell.hitRect = cell.elementRect;
            x = cell.elementRect.right;
            // The arrow lies on top of its value, so it must not make the row higher.
            if (request.part != PartArrow)
                bottom = std::max(bottom, cell.elementRect.bottom);
        }
        // Every cell takes the row's height; a reference arrow sits at the bottom left of its value.
        const Cell* value = nullptr;
        // The arrow can only be placed after this search, since its position follows from the
        // value cell of the same row.
        for (size_t i = first; i < next; ++i)
            if (data->cells[i].id.x == PartValue)
                value = &data->cells[i];
        for (size_t i = first; i < next; ++i)
        {
            Cell& cell = data->cells[i];
            if (cell.id.x != PartArrow)
                cell.elementRect.bottom = bottom;
            else if (value != nullptr)
            {
                const RECT margins = GetCellMargins(item, value->id);
                // The arrow is 5 by 5 and rests on the value's lower margin: with a row bottom of
                // 40 and a margin of 3 it runs from 32 to 37.
                const LONG top = bottom - margins.bottom - 5;
                cell.elementRect = RECT{value->elementRect.left, top, value->elementRect.left + 5, top + 5};
            }
            cell.hitRect = cell.elementRect;
        }
        y = bottom;
        rowBottoms.push_back(y);
        // Row 1 is the type row, so mark 0 is where the second column line begins.
        if (rowIndex == 1)
            marks[0] = y;
        // One pixel is added for the thick line under the labels. Three rows ending at 20, 40 and
        // 60 give mark 0 at 40 and mark 1 at 61.
        if (rowIndex + 1 == labelRowsEnd)
            marks[1] = y + 1;
    }
    // The bottom of the property table. Where it stays -1, DrawItem leaves out the table's column
    // line and the graph reports no border 2.
    if (instance && showType)
        marks[2] = y;
    // Values stretch to the window's width, or to the widest row.
    const LONG right = std::max<LONG>(width, extent.x);
    // This waits until all rows are placed, because the last one may be the widest. The hit
    // rectangle is set again so that the whole stretched cell reacts to the mouse.
    for (size_t index : wide)
    {
        Cell& cell = data->cells[index];
        cell.elementRect.right = std::max(cell.elementRect.left, right);
        cell.hitRect = cell.elementRect;
    }
    data->rect = RECT{0, 0, right, y};
    // The rows were placed from 0, 0 and are now moved to the origin together; hitRect is copied
    // afterwards so that it matches the final rectangle.
    data->MoveTo(origin, POINT{0, 0});
    data->hitRect = data->rect;
    return data;
}

void QoRDFView_Details_ViewBase::DrawItem(CDC* dc, QoRelDispRenderItemDataBase* base, POINT offset,
                                          const RECT* clip, bool visible)
{
    // The cells are drawn first so that the grid lines end up on top of them.
    QoRelDispItemViewBase_Buffered::DrawItem(dc, base, offset, clip, visible);
    if (!visible || dc == nullptr || base == nullptr)
        return;
    // The grid lines.
    LONG width = base->rect.right - base->rect.left;
    if (graph != nullptr && graph->GetSafeHwnd() != nullptr)
    {
        // The lines run on to the window's edge even when the box was laid out narrower.
        RECT area{};
        graph->GetItemAreaRect(area);
        width = std::max<LONG>(width, area.right - area.left);
    }
    // rowBottoms, marks and column widths count from the corner of the box, so the corner is first
    // converted to drawing coordinates.
    const LONG left = base->rect.left - offset.x;
    const LONG top = base->rect.top - offset.y;
    CPen thin;
    thin.CreatePen(PS_SOLID, 1, kCaptionColour);
    CPen* old = dc->SelectObject(&thin);
    for (LONG bottom : rowBottoms)
    {
        dc->MoveTo(left, top + bottom);
        dc->LineTo(left + width, top + bottom);
    }
    const LONG c1 = left + column1;
    const LONG c12 = left + column1 + column2;
    // The first column line starts at the top, the second below the type row, since the URI and
    // type values run across it.
    if (marks[1] >= 0)
    {
        dc->MoveTo(c1, top);
        dc->LineTo(c1, top + marks[1]);
        dc->MoveTo(c12, top + marks[0]);
        dc->LineTo(c12, top + marks[1]);
    }
    if (marks[2] >= 0)
    {
        dc->MoveTo(c12, top + marks[1]);
        dc->LineTo(c12, top + marks[2]);
    }
    CPen thick;
    thick.CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    // old still holds the pen that was selected before thin, so a single restore at the end
    // deselects both pens before they are destroyed.
    dc->SelectObject(&thick);
    if (marks[1] >= 0)
    {
        dc->MoveTo(left, top + marks[1]);
        dc->LineTo(left + width, top + marks[1]);
    }
    dc->SelectObject(old);
}

RECT QoRDFView_Details_ViewBase::GetCellMargins(QoRelDispItem, const QoRelDispCell& id)
{
    // BuildRenderData gives the arrow a rectangle of exactly its own size, which leaves no room
    // for margins.
    if (id.x == PartArrow)
        return RECT{};
    if (id.x == PartKindIcon)
        return RECT{0, 2, 0, 0};
    RECT margins{6, 3, margin, 3};
    // Reads the row records, which BuildRenderData completes before it adds the first cell.
    const bool literalRow =
        id.y >= 0 && size_t(id.y) < rows.size() && !rows[size_t(id.y)].header && rows[size_t(id.y)].literal;
    // The test relies on the numeric order of the parts: a part with a value between PartLanguage
    // and PartSwitch gets the narrow margin too.
    if (literalRow && id.x >= PartLanguage && id.x <= PartSwitch)
        margins.bottom = 1;
    if (literalRow && (id.x == PartKind || id.x == PartValue))
        margins.top = 1;
    return margins;
}

UINT QoRDFView_Details_ViewBase::GetCellTextFormat(QoRelDispItem, const QoRelDispCell&)
{
    // DT_NOPREFIX keeps an ampersand in a URI or text from being taken as a shortcut mark.
    return DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE;
}

UINT QoRDFView_Details_ViewBase::GetCellMeasureFormat(QoRelDispItem, const QoRelDispCell&)
{
    // No ellipsis flag here: the measure has to be the text's full extent, against which
    // HasDataTip decides whether the cell cuts it off.
    return DT_NOPREFIX | DT_SINGLELINE;
}

int QoRDFView_Details_ViewBase::GetImageExtent(QoRelDispItem, const QoRelDispCell& id)
{
    // The sizes are those of the maps in MakeIcons. The arrow's 5 also stands in the placing code
    // of BuildRenderData, so the two have to change together.
    switch (id.x)
    {
    case PartKindIcon:
        return 6;
    case PartSwitch:
        return 16;
    case PartArrow:
        return 5;
    default:
        return 16;
    }
}

int QoRDFView_Details_ViewBase::GetCellMinWidth(QoRelDispItem, const QoRelDispCell& id)
{
    const Row* row = RowOf(id);
    // An instance without a class has an empty name in this cell; the minimum keeps it wide enough
    // to see and click. The language and datatype cells of a literal may be empty as well.
    if (id.x == PartValue && id.y == 1)
        return 40;
    if (row != nullptr && row->literal && (id.x == PartLanguage || id.x == PartDatatype))
        return 30;
    return 0;
}

void QoRDFView_Details_ViewBase::OnItemContentChanged(QoRelDispItem item, bool quiet)
{
    QoRelDispItemViewBase_Buffered::OnItemContentChanged(item, quiet);
    if (graph != nullptr)
    {
        // New content can change row heights and cell widths, so a repaint alone would not be
        // enough.
        graph->RequestLayout();
        graph->Invalidate(true);
    }
}

QoRelDispBasisGuiElement* QoRDFView_Details_ViewBase::CreateIcon()
{
    auto* element = new QoRelDispBasisGuiElement_Icon;
    element->SetItemView(this);
    return element;
}

// --- editing ---

int32_t QoRDFView_Details_ViewBase::TypeRowEntry(const QoRDFGUINode& node)
{
    if (node.IsNull())
        return 1;
    // Entry 1 is the action that the URI row uses on the node itself, 2 the one for object values
    // in the property table. A reference gets 2, and so does a built-in node that has a parent;
    // the others get 1.
    const bool builtIn = (node.GetPredicate().GetTypeFlags() & 1) != 0;
    return node->IsReference() || (builtIn && !node.GetParent().IsNull()) ? 2 : 1;
}

bool QoRDFView_Details_ViewBase::ActionOf(QoRelDispItem item, const QoRelDispCell& cell, QoRDFGUINode& node,
                                          int32_t& entry) const
{
    // Finds the node a cell edits and the number of its action: 1 or 2 for a URI or object, 8 for
    // a literal's text, 9 for its datatype, 10 for its language. node and entry may have been
    // written even when the result is false, so callers have to test the result first.
    const QoRDFGUINode shown = NodeOf(item);
    if (shown.IsNull() || cell.y < 0 || size_t(cell.y) >= rows.size())
        return false;
    const Row& row = rows[size_t(cell.y)];
    switch (cell.x)
    {
    case PartKindIcon:
    case PartCaption:
    case PartKind:
    case PartArrow:
    case PartClose:
        return false;
    default:
        break;
    }
    // The row record of the URI holds no nodes; the shown node itself is what gets edited.
    if (cell.y == 0)
    {
        node = shown;
        entry = 1;
        return cell.x == PartValue;
    }
    if (cell.y == 1)
    {
        if (cell.x != PartValue || row.object.IsNull())
            return false;
        node = row.object;
        entry = TypeRowEntry(row.object);
        return true;
    }
    // A row with a text node is a label or comment, where just the language and the text can be
    // edited.
    if (!row.text.IsNull())
    {
        node = row.text;
        entry = cell.x == PartLanguage ? 10 : cell.x == PartValue ? 8 : -1;
        return entry >= 0;
    }
    if (row.header || row.object.IsNull())
        return false;
    node = row.object;
    if (row.literal)
        entry = cell.x == PartValue ? 8 : cell.x == PartLanguage ? 10 : cell.x == PartDatatype ? 9 : -1;
    else
        entry = cell.x == PartValue ? 2 : -1;
    return entry >= 0;
}

bool QoRDFView_Details_ViewBase::IsCellEditable(QoRelDispItem item, const QoRelDispCell& cell)
{
    QoRDFGUINode node;
    int32_t entry = -1;
    if (Host() == nullptr || !ActionOf(item, cell, node, entry))
        return false;
    // The node fills in one action per entry, and a null action means that this edit is not
    // offered. The bounds test keeps entry inside the 15 places.
    QoRDFGUIAction roles[15];
    node.CollectItemActions(roles);
    return entry >= 0 && entry < 15 && !roles[entry].IsNull();
}

void QoRDFView_Details_ViewBase::OnBeginEdit(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (cell.y >= 0 && size_t(cell.y) < rows.size())
    {
        // The prompt of a placeholder is taken out of the cell before the edit starts, so that the
        // user begins with an empty field in the normal font instead of editing the prompt.
        const Row& row = rows[size_t(cell.y)];
        const bool placeholder = IsPlaceholder(row.text) || (!row.header && IsPlaceholder(row.object));
        if (placeholder && cell.x == PartValue)
            SetCellText(item, cell, QoString(), &normalFont, kValueColour);
    }
    // The list is filled now because GetComboEntryCount and GetComboEntryText just read the stored
    // choices.
    if (GetCellKind(item, cell) == 3)
        FillCellChoices(item, cell);
}

void QoRDFView_Details_ViewBase::SetCellText(QoRelDispItem item, const QoRelDispCell& id,
                                             const QoString& text, CFont* cellFont, COLORREF colour)
{
    // Changes the laid-out cell alone, not the node: the next layout builds the cell from the
    // model again.
    RenderData* data = GetRenderData(item);
    Cell* cell = data ? data->FindCell(id) : nullptr;
    if (cell == nullptr || !IsTextCell(*cell))
        return;
    cell->text = text;
    cell->font = cellFont;
    cell->textColor = colour;
}

void QoRDFView_Details_ViewBase::SetCellValue(QoRelDispItem item, const QoRelDispCell& cell,
                                              const QoString& text)
{
    CommitCell(item, cell, text);
}

bool QoRDFView_Details_ViewBase::CommitCell(QoRelDispItem item, const QoRelDispCell& cell,
                                            const QoString& text)
{
    QoRDFView_GlobalsGridHost* host = Host();
    QoRDFGUINode node;
    int32_t entry = -1;
    if (host == nullptr || !ActionOf(item, cell, node, entry))
        return false;
    const RenderData* data = GetRenderData(item);
    const Cell* shown = data ? data->FindCell(cell) : nullptr;
    // This refers into rows, which a new layout clears, so it must not be read once the action has
    // run.
    const Row& row = rows[size_t(cell.y)];
    const bool placeholder = IsPlaceholder(row.text) || (!row.header && IsPlaceholder(row.object));
    // Nothing changed: no action, no undo step. A placeholder's cell shows no value of its own.
    if (shown != nullptr && IsTextCell(*shown) && !placeholder && shown->text.View() == text.View())
        return false;
    // Leaving a placeholder empty must not create an empty label or value.
    if (placeholder && text.IsEmpty())
        return false;
    // Only the node the cell shows: on the type row, the one class shown, never every class of the
    // instance.
    const QoRDFGUINode keep = NodeOf(item);
    bool done = false;
    // While this is set, the graph's IsEditing answers true even though the edit field may already
    // be closed.
    if (graph != nullptr)
        graph->SetCommitting(true);
    done = host->RunActionAt(node, entry, text, host->IsGlobalsMode());
    if (graph != nullptr)
    {
        graph->SetCommitting(false);
        // When the action has led the graph to another node, that node is left as it is. Otherwise
        // the box is rebuilt whether or not the action succeeded.
        if (graph->GetShownNode().GetPointer() == keep.GetPointer())
            graph->RefreshShownNode();
    }
    return done;
}

QoRelDispCell QoRDFView_Details_ViewBase::NextCell(QoRelDispItem item, const QoRelDispCell& from)
{
    const RenderData* data = GetRenderData(item);
    if (data == nullptr)
        return GetNoCell();
    // Cells are searched in layout order, row by row. A start at cell 2 continues with cell 3; no
    // start cell, or one that is not found, begins with the first. The search does not wrap
    // around.
    size_t start = 0;
    if (from != GetNoCell())
    {
        for (size_t i = 0; i < data->cells.size(); ++i)
            if (data->cells[i].id == from)
                start = i + 1;
    }
    for (size_t i = start; i < data->cells.size(); ++i)
        if (IsTextCell(data->cells[i]) && IsCellEditable(item, data->cells[i].id))
            return data->cells[i].id;
    return GetNoCell();
}

QoRelDispCell QoRDFView_Details_ViewBase::PreviousCell(QoRelDispItem item, const QoRelDispCell& from)
{
    const RenderData* data = GetRenderData(item);
    if (data == nullptr)
        return GetNoCell();
    // The mirror of NextCell: without a known start cell the search begins at the last one.
    size_t end = data->cells.size();
    if (from != GetNoCell())
    {
        for (size_t i = 0; i < data->cells.size(); ++i)
            if (data->cells[i].id == from)
                end = i;
    }
    // The index is lowered before it is used, so a start at cell 2 looks at 1 and then 0, and the
    // unsigned counter ends cleanly at 0.
    for (size_t i = end; i-- > 0;)
        if (IsTextCell(data->cells[i]) && IsCellEditable(item, data->cells[i].id))
            return data->cells[i].id;
    return GetNoCell();
}

int QoRDFView_Details_ViewBase::FillCellChoices(QoRelDispItem item, const QoRelDispCell& cell)
{
    // Cleared first, so that a cell without an action leaves an empty list and not that of the
    // previous cell.
    choices.clear();
    QoRDFGUINode node;
    int32_t entry = -1;
    if (!ActionOf(item, cell, node, entry))
        return 0;
    QoRDFNameSet set;
    if (cell.x == PartDatatype)
        GetDatatypeChoices(node, &set);
    else if (cell.x == PartLanguage)
        GetLanguageChoices(node, &set);
    else
        GetResourceChoices(node, &set);
    for (const auto& name : set)
        choices.push_back(QoString(name.c_str() ? name.c_str() : u""));
    return int(choices.size());
}

int QoRDFView_Details_ViewBase::GetComboEntryCount(QoRelDispItem, int)
{
    return int(choices.size());
}

void QoRDFView_Details_ViewBase::GetComboEntryText(QoString& text, QoRelDispItem, int, int index)
{
    // An index out of range gives an empty text.
    text = index >= 0 && size_t(index) < choices.size() ? choices[size_t(index)] : QoString();
}

// --- mouse ---

bool QoRDFView_Details_ViewBase::OnLButtonDown(QoRelDispItem item, UINT flags, POINT point)
{
    const QoRelDispCell cell = GetCellAt(item, nullptr, point);
    QoRDFView_GlobalsGridHost* host = Host();
    if (cell.x == PartSwitch && host != nullptr && cell.y >= 0 && size_t(cell.y) < rows.size())
    {
        // A copy, because the action below may cause a new layout that clears rows while the
        // object is still in use.
        const Row row = rows[size_t(cell.y)];
        if (row.literal && !row.object.IsNull())
        {
            // The same test as in the layout: a null or empty datatype means a language literal.
            const bool typed = GetNodeLiteralDatatype(row.object).c_str() != nullptr &&
                               *GetNodeLiteralDatatype(row.object).c_str() != u'\0';
            // Stays empty for a typed literal, and running the datatype action with an empty text
            // removes the datatype.
            QoString datatype;
            if (!typed)
            {
                QoRDFNameSet set;
                GetDatatypeChoices(row.object, &set);
                // A plain literal gets the first datatype on offer, or a made-up name when there
                // is none, which the user can then edit in the datatype cell.
                datatype = set.empty() || set.begin()->c_str() == nullptr ? QoString(u"newDataType")
                                                                          : QoString(set.begin()->c_str());
            }
            // A typed literal becomes a plain (language-tagged) one; a plain one gets a datatype.
            graph->SetCommitting(true);
            // Entry 9 is the same datatype action that ActionOf gives for a datatype cell.
            host->RunActionAt(row.object, 9, datatype, host->IsGlobalsMode());
            graph->SetCommitting(false);
            graph->RefreshShownNode();
            return true;
        }
    }
    return QoRelDispItemViewBase::OnLButtonDown(item, flags, point);
}

bool QoRDFView_Details_ViewBase::OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point)
{
    const QoRelDispCell cell = GetCellAt(item, nullptr, point);
    QoRDFView_GlobalsGridHost* host = Host();
    if (cell.x == PartArrow && host != nullptr && cell.y >= 0 && size_t(cell.y) < rows.size())
    {
        const Row row = rows[size_t(cell.y)];
        QoRDFGUINode target;
        // In row 0 the arrow belongs to the shown node, whose row record is empty. In the type row
        // and the property table it belongs to the class or the value kept as object.
        if (cell.y == 0)
            target = NodeOf(item);
        else
            target = row.object;
        if (!target.IsNull())
        {
            host->ShowDetails(target);
            return true;
        }
    }
    return QoRelDispItemViewBase::OnLButtonDblClk(item, flags, point);
}

// --- data tips ---

bool QoRDFView_Details_ViewBase::HasDataTip(QoRelDispItem item, QoRelDispRenderItemDataBase* base,
                                            POINT point)
{
    // The cast is allowed just for render data built by this view; otherwise the item's own data
    // is looked up.
    const RenderData* data =
        base != nullptr && base->itemView == this ? static_cast<RenderData*>(base) : GetRenderData(item);
    const QoRelDispCell id = GetCellAt(item, base, point);
    const Cell* cell = data ? data->FindCell(id) : nullptr;
    if (cell == nullptr || !IsTextCell(*cell))
        return false;
    const RECT margins = GetCellMargins(item, id);
    const RECT& r = cell->elementRect;
    // A tip appears when the text is larger than the cell inside its margins: a cell 100 wide with
    // margins of 6 and 4 leaves 90, so a text of 95 gets one.
    return cell->size.cx > r.right - r.left - margins.left - margins.right ||
           cell->size.cy > r.bottom - r.top - margins.top - margins.bottom;
}

bool QoRDFView_Details_ViewBase::GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* base,
                                                POINT point, QoString& text, QoString&, int&, COLORREF&,
                                                COLORREF&)
{
    if (!HasDataTip(item, base, point))
        return false;
    text = GetCellText(item, GetCellAt(item, base, point));
    return true;
}
