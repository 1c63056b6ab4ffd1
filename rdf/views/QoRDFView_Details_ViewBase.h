#pragma once

// The details box: the item view of the details pane. It draws one node of the RDF editing layer as
// a table as wide as the window: the node's URI, its kind (with the class of an instance), its labels
// and comments with their language tags and, for an instance, its property values. Most values are
// edited in place; every change runs as an action of the node's table through the RDF view, so that
// it is one undo step there.
//
// Cells are named (part, row): the row indexes the row list, the part says what the cell shows.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/GdiObjects.h"
#include "rdf/editing/QoRDFGUINode.h"
#include "rdf/views/QoRelDispItemViewBase_Buffered.h"

class QoRDFView_Details_Graph;
class QoRDFView_GlobalsGridHost;

class QoRDFView_Details_ViewBase : public QoRelDispItemViewBase_Buffered
{
public:
    // The parts of a row.
    enum Part : LONG
    {
        PartKindIcon = 0,
        PartCaption = 1,
        PartLanguage = 2,
        PartDatatype = 3,
        PartSwitch = 4,
        PartKind = 5,
        PartArrow = 6,
        PartNoClass = 7,
        PartValue = 8,
        PartClose = 9,
    };

    // One table row: header rows are the URI, type, label, comment and "Property"/"Value" rows.
    struct Row
    {
        bool header = true;
        bool literal = false;
        // The label or comment node of a label or comment row.
        QoRDFGUINode text;
        // The predicate and object of a property row; on the type row the instance's class node
        // (object) and the type statement's pair when it has none.
        QoRDFGUINode predicate;
        QoRDFGUINode object;
    };

    explicit QoRDFView_Details_ViewBase(QoRDFView_Details_Graph* graph);
    ~QoRDFView_Details_ViewBase() override;

    // --- the framework's item view ---
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                 POINT direction, CDC* dc) override;
    void DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT scrollOffset, const RECT* clip,
                  bool visible) override;
    bool HitTestItem(QoRelDispRenderItemDataBase*, POINT, bool) override { return true; }
    bool HasDataTip(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point) override;
    bool GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point, QoString& text,
                        QoString& title, int& icon, COLORREF& textColor, COLORREF& backColor) override;
    bool OnLButtonDown(QoRelDispItem item, UINT flags, POINT point) override;
    bool OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point) override;

    // The end of an in-place edit that keeps its text: the commit.
    void SetCellValue(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text) override;
    RECT GetCellMargins(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetSelectedCellTextColor(QoRelDispItem item, const QoRelDispCell& cell) override
    {
        return GetCellTextColor(item, cell);
    }
    UINT GetCellTextFormat(QoRelDispItem, const QoRelDispCell&) override;
    UINT GetCellMeasureFormat(QoRelDispItem, const QoRelDispCell&) override;
    int GetImageExtent(QoRelDispItem item, const QoRelDispCell& cell) override;
    // The class of the type row and the tag of a literal keep room for a choice.
    int GetCellMinWidth(QoRelDispItem item, const QoRelDispCell& cell) override;
    // The box shows no selection colour.
    COLORREF GetSelectedBackColor(QoRelDispItem, const QoRelDispCell&) override { return 0xFFFFFF; }
    COLORREF GetInactiveSelectedBackColor(QoRelDispItem, const QoRelDispCell&) override { return 0xFFFFFF; }
    bool IsCellEditable(QoRelDispItem item, const QoRelDispCell& cell) override;
    void OnBeginEdit(QoRelDispItem item, const QoRelDispCell& cell) override;
    QoRelDispCell NextCell(QoRelDispItem item, const QoRelDispCell& cell) override;
    QoRelDispCell PreviousCell(QoRelDispItem item, const QoRelDispCell& cell) override;
    int GetComboEntryCount(QoRelDispItem item, int column) override;
    void GetComboEntryText(QoString& text, QoRelDispItem item, int column, int index) override;
    // A change inside the box lays it out again and redraws the whole window.
    void OnItemContentChanged(QoRelDispItem item, bool quiet) override;
    bool IsItemExpanded(QoRelDispItem) override { return true; }
    void SetItemExpanded(QoRelDispItem, bool) override {}
    QoRelDispBasisGuiElement* CreateIcon() override;

    // --- its own ---
    // Fills the choice list of a combo cell and answers its size.
    int FillCellChoices(QoRelDispItem item, const QoRelDispCell& cell);
    const std::vector<QoString>& GetChoices() const { return choices; }
    // Replaces the text, font and colour of a text or combo cell.
    void SetCellText(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text, CFont* font,
                     COLORREF colour);
    // Runs the action that an edit of the cell to the text stands for; false when nothing ran or
    // the action failed.
    bool CommitCell(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text);

    int GetColumn1() const { return column1; }
    int GetColumn2() const { return column2; }
    void SetColumn1(int width) { column1 = width; }
    // The second column is never narrower than 30.
    void SetColumn2(int width);
    // 0 below the URI and type rows, 1 below the label and comment rows (plus 1), 2 below the
    // property table (-1 without one).
    LONG GetMark(int index) const { return index >= 0 && index < 3 ? marks[index] : -1; }
    const std::vector<Row>& GetRows() const { return rows; }
    const std::vector<LONG>& GetRowBottoms() const { return rowBottoms; }
    RenderData* GetRenderData(QoRelDispItem item) const { return FindRenderDataOf(item); }
    QoRDFView_Details_Graph* GetGraph() const { return graph; }

    static constexpr int kMinColumn2 = 30;
    static constexpr COLORREF kCaptionColour = RGB(192, 192, 192);
    static constexpr COLORREF kHeaderColour = RGB(0, 0, 0);
    static constexpr COLORREF kValueColour = RGB(0, 0, 0);
    static constexpr COLORREF kReferenceColour = RGB(112, 112, 112);
    static constexpr COLORREF kPlaceholderColour = RGB(112, 112, 112);

private:
    QoRDFGUINode NodeOf(QoRelDispItem item) const;
    QoRDFView_GlobalsGridHost* Host() const;
    // The node whose action table an edit of the cell runs, and the entry.
    bool ActionOf(QoRelDispItem item, const QoRelDispCell& cell, QoRDFGUINode& node, int32_t& entry) const;
    // The class node of the type row whose entry runs: 2 when it is a reference or a built-in term.
    static int32_t TypeRowEntry(const QoRDFGUINode& node);
    void CreateFonts();
    void MeasureColumn1(CDC* dc);
    SIZE MeasureText(CDC* dc, CFont* font, const QoString& text) const;
    Row* RowOf(const QoRelDispCell& cell);
    static bool IsTextCell(const Cell& cell)
    {
        return cell.type == QO_CELL_TEXT || cell.type == QO_CELL_COMBO;
    }

    QoRDFView_Details_Graph* graph;
    QoString texts[7];
    HICON icons[5] = {};
    CFont normalFont;
    CFont italicFont;
    CFont boldFont;
    bool fontsMade = false;
    int column1 = 0;
    int column2 = 50;
    std::vector<Row> rows;
    std::vector<LONG> rowBottoms;
    LONG marks[3] = {-1, -1, -1};
    std::vector<QoString> choices;
};
