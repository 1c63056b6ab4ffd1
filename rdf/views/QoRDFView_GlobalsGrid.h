#pragma once

// The globals grid: the list of a document's classes, properties, instances, all-different sets or
// ontologies in one row of the RDF view's splitter, or of what belongs to the item selected in the
// other row. One row is one editing node; its name is renamed in place, its button cell opens it
// in the details diagram, and the upper grid's header row holds the "create" and "delete" buttons.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gui/controls/QoGridButtonView.h"
#include "rdf/views/QoRDFView_GlobalsGridHost.h"

class QoRDFDocumentContext;
class QoRDFView_GlobalsGridCell;

// The lists a grid shows.
enum : int32_t
{
    QO_GLOBALS_INSTANCES = 0,
    QO_GLOBALS_CLASSES = 1,
    QO_GLOBALS_PROPERTIES = 2,
    QO_GLOBALS_ALL_DIFFERENT = 3,
    QO_GLOBALS_ONTOLOGIES = 4,
    QO_GLOBALS_INSTANCES_FOR_CLASS = 5,
    QO_GLOBALS_CLASS_PROPERTIES = 6,
    QO_GLOBALS_DOMAINS_FOR_PROPERTY = 7,
    QO_GLOBALS_EMPTY = 8,
};

// Column 1's text in the class and property lists, by the node's kind; empty for other kinds.
const char16_t* GetGlobalsTypeName(int32_t kind);

// The chain's first view: it answers sizes, colours, editability, the edit trigger and the joined
// cells for every view of the grid model.
class QoRDFView_GlobalsGrid_CellView : public QoGridCellView
{
public:
    int GetSize(int index, bool vertical) override;
    COLORREF GetBackColor(QoGridCellPos cell) override;
    bool IsEditable(QoGridCellPos cell) override;
    int GetEditAction(QoGridCellPos cell) override;
    QoGridCellPos GetOwnerCell(QoGridCellPos cell) override;

    // Widths of columns 0 to 2 are measured again on the next question.
    void ForgetColumnWidths() { m_widths.reset(); }

private:
    std::optional<std::array<int, 3>> m_widths;
};

class QoRDFView_GlobalsGrid_TextView : public QoGridTextView
{
public:
    int GetSize(int index, bool vertical) override;
    const char16_t* GetText(QoGridCellPos cell) override;
    CFont* GetFont(QoGridCellPos cell) override;
    COLORREF GetTextColor(QoGridCellPos cell) override;
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override;

private:
    QoString m_text;
};

class QoRDFView_GlobalsGrid_ButtonCellView : public QoGridButtonView
{
public:
    int GetSize(int index, bool vertical) override;
    void DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect) override;
    const char16_t* GetText(QoGridCellPos cell) override;
    // Keyboard navigation goes past the button to the row's name.
    QoGridCellPos GetStepCell(QoGridCellPos cell) override;
};

class QoRDFView_GlobalsGrid_ToolBarView : public QoGridToolBarView
{
public:
    int GetSize(int index, bool vertical) override;
    void DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines) override;
    CSize GetButtonLayout(QoGridCellPos cell) override;
    CRect GetButtonRect(QoGridCellPos cell, QoGridCellPos button) override;
    HICON GetButtonIcon(QoGridCellPos cell, QoGridCellPos button) override;
    void OnButtonClicked(QoGridCellPos cell, QoGridCellPos button) override;
};

// The grid's model: the texts of the rows of the grid it is attached to, and its views.
class QoRDFView_GlobalsGridCell : public QoGridCell
{
public:
    QoRDFView_GlobalsGridCell();
    ~QoRDFView_GlobalsGridCell() override;

    QoGridCellView* GetCellView(QoGridCellPos cell) override;
    const void* GetData(QoGridCellPos cell, size_t& size) override;
    void SetData(QoGridCellPos cell, const void* data, size_t size) override;

    QoString GetText(QoGridCellPos cell);
    // A committed rename: runs the row node's rename and keeps its row current.
    void SetText(QoGridCellPos cell, const QoString& text);

    QoRDFView_GlobalsGrid* GetGlobalsGrid() const;
    QoRDFView_GlobalsGrid_CellView& GetRulesView() { return m_cellView; }
    QoRDFView_GlobalsGrid_TextView& GetTextView() { return m_textView; }
    QoRDFView_GlobalsGrid_ToolBarView& GetToolBarView() { return m_toolBarView; }

private:
    QoRDFView_GlobalsGrid_CellView m_cellView;
    QoRDFView_GlobalsGrid_ToolBarView m_toolBarView;
    QoRDFView_GlobalsGrid_ButtonCellView m_buttonView;
    QoRDFView_GlobalsGrid_TextView m_textView;
    QoGridButtonView m_plainButtonView;
    QoRDFGUINode m_emptyNode;
    QoString m_data;
};

class QoRDFView_GlobalsGrid : public QoGrid
{
public:
    struct Row
    {
        int32_t index = 0;
        QoRDFGUINode node;

        // The node's display text, made when it is first asked for: of a list of many rows, a paint
        // shows a screenful.
        const QoString& GetText() const
        {
            if (!textMade)
            {
                text = node.IsNull() ? QoString() : node->GetDisplayText();
                textMade = true;
            }
            return text;
        }

    private:
        mutable QoString text;
        mutable bool textMade = false;
    };

    QoRDFView_GlobalsGrid();
    ~QoRDFView_GlobalsGrid() override;

    virtual void Refill(int32_t mode);

    // The current row's resource; null without one.
    QoSymbol GetCurrentResource();
    // The current row's node; null without one.
    QoRDFGUINode GetCurrentNode();
    void SelectResource(const QoSymbol& resource, bool edit);
    void SelectResourceQuietly(const QoSymbol& resource, bool edit);
    void NotifyDetailsBar();
    // Appends the nodes of the selected rows, each once, in selection order; answers the list's size.
    int CollectSelectedResources(QoRDFGUINodeList& list);
    void EnsureCurrentRow();
    QoRDFView_GlobalsGrid* GetSiblingGrid();
    void UpdateFonts();

    void OnSelectionChanged(QoGridCellPos from, QoGridCellPos to) override;
    void OnButtonDown(int button, UINT flags, CPoint point) override;
    // A rename committed by the edit runs once the editor is gone.
    bool EndEdit(bool commit, bool force) override;

    void SetDocumentContext(QoRDFDocumentContext* context) { m_context = context; }
    QoRDFDocumentContext* GetDocumentContext() const { return m_context; }
    void SetView(QoRDFView_GlobalsGridHost* view) { m_view = view; }
    QoRDFView_GlobalsGridHost* GetView() const { return m_view; }
    void SetDetailsBar(QoRDFView_DetailsBar* bar) { m_detailsBar = bar; }
    void SetUpper(bool upper) { m_upper = upper; }
    bool IsUpper() const { return m_upper; }
    bool IsQuiet() const { return m_quiet; }
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    int32_t GetMode() const { return m_mode; }
    const std::vector<Row>& GetRows() const { return m_rows; }
    // The row record at a grid row; null outside the rows.
    const Row* GetRow(int32_t row) const;
    // The row's node, or null for a row outside the rows.
    QoRDFGUINode GetRowNode(int32_t row) const;
    bool IsIdentifiedBlankNode(int32_t row) const;
    // The cell that shows "nodeID:" before an identified blank node's id: column 2 beside the type
    // column, else column 1, which the label's joined cells are drawn and edited as.
    bool IsLabelCell(QoGridCellPos cell) const;
    bool HasTypeColumn() const { return m_mode == QO_GLOBALS_CLASSES || m_mode == QO_GLOBALS_PROPERTIES; }

    CFont* GetNameFont() { return &m_nameFont; }
    CFont* GetStruckOutNameFont() { return &m_struckOutFont; }
    CFont* GetLabelFont() { return &m_labelFont; }
    COLORREF GetNameColor() const { return m_nameColour; }
    COLORREF GetLabelColor() const { return m_labelColour; }

    // Called by the model for a committed rename.
    void RenameRow(int32_t row, const QoString& text);

private:
    QoRDFGUINode FindRowNode(const QoSymbol& resource, int32_t& row) const;

    std::vector<Row> m_rows;
    int32_t m_mode = QO_GLOBALS_EMPTY;
    QoRDFDocumentContext* m_context = nullptr;
    QoRDFView_GlobalsGridHost* m_view = nullptr;
    QoRDFView_DetailsBar* m_detailsBar = nullptr;
    bool m_upper = false;
    CFont m_nameFont;
    CFont m_struckOutFont;
    CFont m_labelFont;
    COLORREF m_nameColour = RGB(0, 0, 0);
    COLORREF m_labelColour = RGB(0, 0, 0);
    bool m_quiet = false;
    bool m_firstRefillPending = true;
    // A rename committed while the editor was still open.
    struct PendingRename
    {
        int32_t row;
        QoString text;
    };
    std::optional<PendingRename> m_pendingRename;
};
