#pragma once

// The auto-completion popup: a bordered pop-up window that never keeps the focus, with the entry
// list (a tree grid of the item-view framework under a column header) and, when asked for, a
// toolbar of category and mode buttons along its bottom edge and a sizing grip. The box hands it to
// the editing component as its external list.

#include <cstdint>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "gui/autocompletion/QoAutoCompletionParameters.h"
#include "gui/autocompletion/ScintillaListBox.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"
#include "gui/reldisp/QoRelDisp_TreeGrid.h"
#include "gui/autocompletion/QoAutoCompletionToolBar.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndMessages.h"

class QoAutoCompletionControl;

// Command ids of the popup's toolbar.
constexpr UINT QoAutoCompletionSuggestionCommand = 25000;
constexpr UINT QoAutoCompletionSetAllCommand = 25001;
constexpr UINT QoAutoCompletionClearAllCommand = 25002;
constexpr UINT QoAutoCompletionFirstCategoryCommand = 25003;
constexpr UINT QoAutoCompletionLastCategoryCommand = 25018;
constexpr UINT QoAutoCompletionFirstExtraCommand = 25020;
constexpr UINT QoAutoCompletionLastExtraCommand = 25024;
constexpr UINT QoAutoCompletionSingleModeCommand = 25025;
constexpr UINT QoAutoCompletionAlternativeCommand = 25032;
// Posted to the popup when a click chooses an entry.
constexpr UINT QoAutoCompletionChooseMessage = WM_USER + 43;

class QoAutocompletion_HeaderControl : public QoRelDisp_HeaderControl
{
public:
    QoAutocompletion_HeaderControl(QoRelDisp* treeGrid, QoRelDisp_HeaderParent* host)
        : QoRelDisp_HeaderControl(treeGrid, host)
    {
    }
    int GetHeight() override { return hidden ? 0 : QoRelDisp_HeaderControl::GetHeight(); }
    void OnSortColumnClicked() override;

    bool hidden = false;
};

class QoAutoCompletion_RenderingBase : public QoRelDispRenderingBase_Tree
{
public:
    explicit QoAutoCompletion_RenderingBase(QoAutoCompletionParameters* parameters);
    // With no item the list says that nothing matches.
    void DrawItems(CDC* dc, const RECT& updateRect) override;
    // In cell mode the pointer marks the cell under it (the item views colour it); the row itself
    // keeps its colours.
    void OnMouseHover(POINT point) override;
    void OnMouseLeave() override;
    void DrawHotRow(CDC*, const RECT&, COLORREF) override {}

    QoAutoCompletionParameters* parameters;
    // The pointer's last screen position: only a real move changes the hover cell.
    POINT lastCursor{};
    // The cell (header column, row) under the pointer; -1, -1 when none.
    QoRelDispCell hoverCell = kQoRelDispNoCell;
};

class QoAutoCompletionRelDispGrid_VB : public QoRelDisp_TreeGrid_VB
{
public:
    QoAutoCompletionRelDispGrid_VB(QoRelDisp_TreeGrid_RelDisp* grid, QoAutoCompletionParameters* parameters);
    bool OnLButtonDown(QoRelDispItem item, UINT flags, POINT point) override;
    bool OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point) override;
    RECT GetCellMargins(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetCellTextColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetSelectedCellTextColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetBackColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetInactiveBackColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetSelectedBackColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetInactiveSelectedBackColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    // The cell the pointer marks in cell mode: the one whose text a click would insert (the main
    // column's when the pointer is over an empty cell of the row).
    bool IsHoverCell(QoRelDispItem item, const QoRelDispCell& cell);
    // In alternative mode the main column shows the entry's alternative text where it has one.
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell& cell) override;
    // After the cells are drawn: the typed text inside the main column in the highlight colour.
    void DrawCellRange(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data, POINT offset, const RECT* clip,
                       bool visible, int first, int count) override;

    QoAutoCompletionParameters* parameters;
    QoRelDisp_TreeGrid_RelDisp* grid;
    // The tree grid's rendering when it is the list's own.
    QoAutoCompletion_RenderingBase* rendering = nullptr;
    COLORREF hoverText;
    COLORREF hoverBack;

private:
    void Choose(QoRelDispItem item, POINT point);
};

class QoAutoCompletion_TreeGrid_RelDisp : public QoRelDisp_TreeGrid_RelDisp
{
public:
    QoAutoCompletion_TreeGrid_RelDisp(QoRelDispRenderingBase* renderingBase, QoRelDisp_HeaderParent* host)
        : QoRelDisp_TreeGrid_RelDisp(renderingBase, host), parent(host)
    {
    }
    QoRelDisp_HeaderParent* parent;
};

class QoAutoCompletion_RelDisp_TreeGridParent : public QoRelDisp_TreeGridParent
{
public:
    explicit QoAutoCompletion_RelDisp_TreeGridParent(QoAutoCompletionParameters* parameters)
        : parameters(parameters)
    {
    }
    QoRelDisp_HeaderControl* CreateHeaderControl(QoRelDisp* treeGrid) override;
    QoRelDispRenderingBase* CreateRenderingBase() override;
    QoRelDisp* CreateTreeGrid(QoRelDispRenderingBase* renderingBase) override;
    QoRelDisp_TreeGrid_VB* CreateItemView(QoRelDisp_TreeGrid_RelDisp* grid) override;

    QoAutoCompletionParameters* parameters;
};

class QoAutoCompletionControl : public CWnd
{
public:
    // Pixels of the sizing band along the right and bottom edges of a resizable popup.
    static constexpr int SizingBand = 4;
    static constexpr int GripSize = 16;

    explicit QoAutoCompletionControl(QoAutoCompletionParameters* parameters);
    ~QoAutoCompletionControl() override;

    // Makes the pop-up window at (100, 100), 150 x 80, owned by the editor window.
    BOOL CreatePopup(CWnd* editor);

    void FillList(bool keepSelection);
    void RefreshToolbar();
    void SelectRow(int row);
    int GetSelectedRow();
    void GetValue(int row, char16_t* buffer, int size);
    void SelectByText(const QoString& text);
    int GetRowCount() const;
    const QoAutoCompletionEntry* GetEntryAtRow(int row) const;
    int GetFirstCheckedRow() const;
    void SortByHeaderColumn(int headerColumn, bool ascending);
    void SetDoubleClickAction(ScintillaNS::ListBox::DoubleClickAction action, void* data);
    // The place the popup keeps as its anchor: its top-left corner when the editor asked its size.
    RECT GetDesiredRect();
    // The description of the focus row in the list's tip window beside the list, or no tip.
    void PlaceDescriptionTip();
    // The clicked cell (column, row) when a click chooses.
    void SetClickedCell(POINT cell) { clickedCell = cell; }

    const QoString& GetTypedFilterText() const { return typedFilterText; }
    const QoString& GetPendingSelectionText() const { return pendingSelectionText; }
    bool IsKeyboardMode() const { return keyboardMode; }
    // Keys set the keyboard mode, a pointer move in cell mode clears it.
    void SetKeyboardMode(bool on) { keyboardMode = on; }
    bool IsGripShown() const;
    QoAutoCompletion_RelDisp_TreeGridParent& GetListParent() { return listParent; }
    QoRelDisp_TreeGrid_RelDisp* GetTreeGrid() const { return listParent.GetTreeGridWindow(); }
    QoAutoCompletionToolBar& GetToolBar() { return toolbar; }
    bool HasToolBar() const { return toolbarWanted && toolbar.GetSafeHwnd() != nullptr; }
    QoAutoCompletionParameters* GetParameters() const { return parameters; }
    // Hit test of a point in screen coordinates, as the sizing drag sees it.
    LRESULT HitTest(POINT screen);
    LRESULT HitTestClient(POINT client);

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnShowWindow(BOOL show, UINT status);
    LRESULT OnNcHitTest(CPoint point);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnSetFocus(CWnd* old);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    LRESULT OnChoose(WPARAM, LPARAM);
    void OnToolCommand(UINT id);

    // The toolbar's buttons, and their check and enable states from the parameters.
    bool CreateToolBar();
    void SetupHeader();
    bool IsCommandChecked(UINT id) const;
    bool IsCommandEnabled(UINT id) const;
    void AddEntryLine(QoAutoCompletionEntry& entry, bool noPreviousFocus, bool reselect);
    void SelectLine(int row);
    void ClearListSelection();
    // The client area that the list and toolbar share (less the sizing band).
    CRect ContentRect();

    QoAutoCompletion_RelDisp_TreeGridParent listParent;
    QoAutoCompletionParameters* parameters;
    QoAutoCompletionToolBar toolbar;
    bool toolbarWanted;
    bool gripAtCreate = false;
    int toolbarHeight = 0;
    int toolbarWidth = 0;
    // The entries listed, in row order.
    std::vector<QoAutoCompletionEntry*> rows;
    // The row a fill selects, -1 for none yet.
    int fillSelection = -1;
    bool keyboardMode = true;
    POINT clickedCell{-1, -1};
    CWnd* editor = nullptr;
    QoString pendingSelectionText;
    QoString typedFilterText;
    ScintillaNS::ListBox::DoubleClickAction doubleClickAction = nullptr;
    void* doubleClickData = nullptr;
    bool shown = false;
    POINT anchor{0, 0};
    UINT_PTR busyTimer = UINT_PTR(-1);
    // A sizing drag: the edge code and where it started.
    LRESULT sizing = HTNOWHERE;
    POINT sizingStart{0, 0};
    CRect sizingRect;
};

class QoAutoCompletionBox : public ScintillaNS::ListBox
{
public:
    explicit QoAutoCompletionBox(QoAutoCompletionParameters* parameters);
    ~QoAutoCompletionBox() override;

    void SetFont(void*) override {}
    bool Create(CWnd* parent, int controlId, POINT location, int lineHeight, bool unicodeMode) override;
    void SetAverageCharWidth(int) override {}
    void SetVisibleRows(int) override {}
    RECT GetDesiredRect() override { return control.GetDesiredRect(); }
    int CaretFromEdge() override { return 1; }
    void Clear() override {}
    void Append(const char16_t*, int) override {}
    int Length() override;
    void Select(int row) override { control.SelectRow(row); }
    int GetSelection() override { return control.GetSelectedRow(); }
    int Find(const char16_t*) override { return -1; }
    void GetValue(int row, char16_t* buffer, int size) override { control.GetValue(row, buffer, size); }
    void RegisterImage(int, const char*) override {}
    void ClearRegisteredImages() override {}
    void SetDoubleClickAction(DoubleClickAction action, void* data) override
    {
        control.SetDoubleClickAction(action, data);
    }
    void SetList(const char16_t*, char, char) override {}
    int GetListCount() override { return 0; }
    void SelectByText(const char16_t* text) override { control.SelectByText(QoString(text)); }
    void SetRowHeight(int) override {}
    void SetMaxListWidth(int) override {}
    void GetListWindowRect(RECT* rect) override;
    void SetIconSize(int) override {}
    void SetTypeSeparator(char) override {}

    QoAutoCompletionControl& GetControl() { return control; }

private:
    QoAutoCompletionControl control;
    CWnd* parentWindow = nullptr;
};
