#pragma once

// The owner-drawn grid control. It holds no cell data: a cell provider names, for every position,
// the cell view that measures, draws and handles the cell. Fixed header columns and rows carry the
// indices -fixed .. -1 and never scroll.

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "gui/controls/QoDragOverToolTip.h"
#include "gui/controls/QoGridSelection.h"
#include "platform/mfc/OleDragDrop.h"
#include "platform/mfc/Wnd.h"

class QoGrid;
class QoGridCellView;
class QoGridDataSource;
class QoGridToolTipWnd;
class wxTimer;

// The clipboard format of every grid's data, registered once per process.
UINT QoGridClipboardFormat();

// Margins, line widths and similar pairs: (left, top, right, bottom) or (horizontal, vertical).
struct QoGridMargins
{
    int left;
    int top;
    int right;
    int bottom;
};

class QoGridCell
{
public:
    QoGridCell() = default;
    QoGridCell(const QoGridCell&) = delete;
    QoGridCell& operator=(const QoGridCell&) = delete;
    virtual ~QoGridCell() = default;

    virtual void Attach(QoGrid* grid);
    // The cell's data and its size in bytes; what the data is, provider and views agree on.
    virtual const void* GetData(QoGridCellPos cell, size_t& size);
    virtual const void* GetDisplayData(QoGridCellPos cell, size_t& size);
    virtual void SetData(QoGridCellPos cell, const void* data, size_t size);
    virtual void ProviderHook() {}
    virtual QoGridCellView* GetCellView(QoGridCellPos cell) = 0;
    virtual const void* GetEditData(QoGridCellPos cell, size_t& size);
    virtual void OnViewportChanged() {}

    QoGrid* GetGrid() const { return m_grid; }
    bool m_enabled = true;

protected:
    QoGrid* m_grid = nullptr;
    friend class QoGrid;
};

class QoGridCellView
{
public:
    QoGridCellView();
    QoGridCellView(const QoGridCellView&) = delete;
    QoGridCellView& operator=(const QoGridCellView&) = delete;
    virtual ~QoGridCellView() = default;

    virtual void Attach(QoGridCell* provider) { m_provider = provider; }
    virtual void Draw(CDC* dc, QoGridCellPos cell, const CRect& rect);
    virtual void DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines);
    virtual void DrawContent(CDC* dc, QoGridCellPos cell, const CRect& content);
    virtual void DrawGridLines(CDC* dc, QoGridCellPos cell, const CRect& rect);
    virtual bool IsDrawnSelected(QoGridCellPos cell);
    virtual bool IsSelectedIfAnyCell(QoGridCellPos cell);
    virtual int GetSize(int index, bool vertical);
    virtual QoGridMargins GetMargins(QoGridCellPos cell);
    virtual CRect GetContentRect(QoGridCellPos cell);
    virtual void OnEditorMoved(QoGridCellPos cell, const CRect& editorInfo);
    virtual bool IsInContent(QoGridCellPos cell, CPoint offset);
    virtual CPoint GetScrollHint(QoGridCellPos cell);
    virtual CPoint GetOuterScrollHint(QoGridCellPos cell);
    virtual COLORREF GetBackColor(QoGridCellPos cell);
    virtual int GetBackgroundMode(QoGridCellPos cell);
    virtual CBrush* GetBackBrush(QoGridCellPos cell);
    virtual CSize GetGridLineWidths(QoGridCellPos cell);
    virtual std::pair<COLORREF, COLORREF> GetGridLineColors(QoGridCellPos cell);
    virtual std::pair<CPen*, CPen*> GetGridLinePens(QoGridCellPos cell);
    virtual bool IsSelectable(QoGridCellPos cell);
    virtual bool IsEditable(QoGridCellPos cell);
    virtual bool AcceptsInput(QoGridCellPos cell);
    virtual bool OnKey(QoGridCellPos cell, int kind, UINT key, UINT repeat, UINT flags);
    virtual int GetEditAction(QoGridCellPos cell);
    virtual QoGridCellPos GetFocusCell(QoGridCellPos cell);
    virtual QoGridCellPos GetClickCell(QoGridCellPos cell, CPoint offset);
    virtual QoGridCellPos GetStepCell(QoGridCellPos cell);
    virtual void OnCurrentChanging(QoGridCellPos cell, bool becomingCurrent);
    virtual void OnCurrentChanged(QoGridCellPos cell, bool isCurrent);
    virtual bool CanBeginEdit(QoGridCellPos cell);
    virtual QoGridCellPos GetOwnerCell(QoGridCellPos cell);
    virtual bool IsClipped(QoGridCellPos cell);
    // Mouse dragging, resizing and fitting of columns (vertical false) and rows.
    virtual bool CanDrag(QoGridCellPos cell, bool vertical);
    virtual bool CanResize(QoGridCellPos cell, bool vertical);
    virtual void OnBeginResize(int32_t index, bool vertical);
    // The user finished resizing: the new size, not limited (the view decides).
    virtual void SetSize(int32_t index, bool vertical, int size);
    virtual bool CanAutoFit(QoGridCellPos cell, bool vertical);
    virtual void AutoFit(int32_t index, bool vertical);
    // Tips over the cell: the delay before showing and the time shown (milliseconds); the expansion
    // tip that shows a cut cell in full, or else a text tip with the text asked here.
    virtual void GetTipDelays(QoGridCellPos cell, int& initial, int& visible);
    virtual bool WantsExpansionTip(QoGridCellPos cell, CPoint point, CPoint offset);
    virtual bool GetToolTipText(QoDragOverToolTip* tip, QoString& text, QoGridCellPos cell, CPoint point,
                                CPoint offset);
    // The cursor over the point (offset from the cell's origin) with the MK_ key flags; null shows
    // the grid's arrow.
    virtual HCURSOR GetCursor(QoGridCellPos cell, CPoint offset, UINT keyFlags);
    // Where the expansion tip of a cut cell shows, in screen coordinates; empty for none.
    virtual CRect GetTipRect(QoGridCellPos cell, const CRect& screenCellRect);
    // (horizontal, vertical): -1 left or top, 0 centre, 1 right or bottom, other: the whole height.
    virtual std::pair<int, int> GetAlignment(QoGridCellPos cell);
    // Lets a derived view switch off a built-in behaviour of the views derived from this one (by
    // code): a true flag makes that view do what this base does instead.
    virtual std::pair<bool, bool> GetFeatureSwitch(int code);

    // Mouse actions given to a view (offset from the owner cell's top-left corner; button 1 left,
    // 2 right, 0 none; the MK_ key flags): 0 press, or back onto the pressed cell; 1 release, or off
    // the pressed cell; 2 move; 3 click; 4 double click; 5 leave.
    virtual void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags);
    // Whether a double click of the button at the offset is a second press there instead (a push
    // button's), as the views take it: no by default.
    virtual bool TakesDoubleClickAsPress(QoGridCellPos cell, CPoint offset, int button);
    // The mouse action that activates the cell (3, a click) and what activation does (nothing).
    virtual int GetActivateAction(QoGridCellPos cell);
    virtual void OnActivate(QoGridCellPos cell);
    // True makes a press inside the edited cell go to the view instead of ending the edit.
    virtual bool IsInEditArea(QoGridCellPos cell, CPoint offset);

    // Editing: the grid owns the window CreateEditor returns; the editor info is the content
    // rectangle in the editor's own coordinates.
    virtual CWnd* CreateEditor(QoGridCellPos cell, const CRect& rect);
    virtual bool IsEditorKey(const MSG* message);
    virtual void InitEditor(QoGridCellPos cell, CWnd* editor, const CRect& editorInfo);
    virtual void BeforeEndEdit(QoGridCellPos cell);
    // False keeps the editor open unless the end is forced.
    virtual bool ValidateEdit(QoGridCellPos cell, bool commit, bool force);
    virtual void CommitEdit(QoGridCellPos cell);
    virtual void RevertEdit(QoGridCellPos cell);
    virtual void OnEditBegun(QoGridCellPos cell);
    virtual void OnEditEnded(QoGridCellPos cell);
    virtual bool NeedsRepaintAfterEdit(QoGridCellPos cell);
    // The value being edited and its size in bytes; null without an open editor.
    virtual const void* GetEditValue(QoGridCellPos cell, size_t& size);
    // Whether a window that takes the focus from the editor belongs to the grid's side.
    virtual bool IsOwnWindow(QoGridCellPos cell, CWnd* window);
    virtual bool FocusEditorOnStart(QoGridCellPos cell);
    // The menu resource the editor shows on a right click; 0 leaves it to the editor.
    virtual UINT GetContextMenuId(QoGridCellPos cell);
    virtual void ShowContextMenu(QoGridCellPos cell, UINT menuId, UINT flags);
    // The edit commands while the cell is edited; the defaults disable them and do nothing.
    virtual void OnUpdateCopy(CCmdUI* ui);
    virtual void OnUpdateCut(CCmdUI* ui);
    virtual void OnUpdatePaste(CCmdUI* ui);
    virtual void OnUpdateUndo(CCmdUI* ui);
    virtual void OnUpdateRedo(CCmdUI* ui);
    virtual void OnUpdateClear(CCmdUI* ui);
    virtual void OnUpdateSelectAll(CCmdUI* ui);
    virtual void OnCopy();
    virtual void OnCut();
    virtual void OnPaste();
    virtual void OnUndo();
    virtual void OnRedo();
    virtual void OnClear();
    virtual void OnSelectAll();

    // Chains this view to a next one that answers what this view does not override.
    void SetNextView(QoGridCellView* next);
    QoGridCell* GetProvider() const { return m_provider; }
    QoGrid* GetGrid() const;

    // Shared caches of solid brushes by colour and solid pens by width and colour.
    static CBrush* TBackBrush(COLORREF colour);
    static CPen* TGridLinePen(int width, COLORREF colour);

protected:
    QoGridCellView* Outer() const { return m_outer; }
    // The next view, after making this view its outer view; null without one.
    QoGridCellView* Forward();

    QoGridCellView* m_next = nullptr;
    QoGridCellView* m_outer;
    QoGridCellPos m_clickCell = QoGridNoCell;
    QoGridCell* m_provider = nullptr;
};

class QoGrid : public CWnd
{
    DECLARE_DYNCREATE(QoGrid)
public:
    // A laid-out column or row: start, end of the cell, end including its grid line.
    struct SpanEntry
    {
        int start;
        int end;
        int endLine;
    };

    QoGrid();
    ~QoGrid() override;

    virtual BOOL Create(CWnd* parent, const RECT& rect, bool horizontalBar, bool verticalBar, UINT id,
                        bool clientEdge, DWORD exStyle = 0);
    virtual BOOL CreatePopup(CWnd* owner, const RECT& rect, bool horizontalBar, bool verticalBar,
                             bool clientEdge, DWORD exStyle = 0);
    virtual void SetCellProvider(QoGridCell* provider);
    virtual void SetSize(CSize size, bool unused = false);
    virtual void SetFixedCount(CSize fixed, bool unused = false);
    virtual void RecalcLayout(bool resetSelection);

    // Selection, current cell and keys.
    virtual void SelectOnly(QoGridCellPos cell, bool align);
    virtual void SetCurrentCellRaw(QoGridCellPos cell);
    virtual bool StepCurrentCell(bool vertical, int delta, QoGridCellPos& position, QoGridCellPos& reference);
    virtual void SetCurrentCell(QoGridCellPos cell, bool shift, bool ctrl, bool toggle, bool align,
                                int32_t keepIndex, bool keepVertical);
    virtual bool IsCurrentCell(QoGridCellPos cell);
    virtual void OnNavigationKey(UINT key);
    virtual void SetSelectionStyle(unsigned style, bool apply);
    virtual void SelectAll();
    virtual void ClearSelection();
    virtual void InvertSelection();
    virtual void SelectRange(QoGridCellPos from, QoGridCellPos to, bool add);
    virtual void SelectCell(QoGridCellPos cell, bool on);
    virtual void ToggleCellSelection(QoGridCellPos cell);
    virtual int64_t GetSelectedCount();
    virtual QoGridCellPos GetFirstSelected();
    virtual QoGridCellPos GetNextSelected();
    virtual bool IsCellSelected(QoGridCellPos cell);
    virtual bool HasSelection();
    virtual void OnSelectionChanged(QoGridCellPos from, QoGridCellPos to);
    virtual unsigned GetSelectionEdges(QoGridCellPos cell);
    virtual bool WantsBlockSelection(QoGridCellPos pressCell, QoGridCellPos cell);
    virtual void SetMarkStyle(unsigned style);
    virtual void SetMarkColumn(int32_t index);
    virtual void MarkAll();
    virtual void ClearMarks();
    virtual void InvertMarks();
    virtual void MarkRange(QoGridCellPos from, QoGridCellPos to, bool add);
    virtual void MarkCell(QoGridCellPos cell, bool on);
    virtual void ToggleMark(QoGridCellPos cell);
    virtual int64_t GetMarkedCount();
    virtual QoGridCellPos GetFirstMarked();
    virtual QoGridCellPos GetNextMarked();
    virtual bool IsMarked(QoGridCellPos cell);
    virtual bool HasMarks();
    virtual void OnMarksChanged(QoGridCellPos from, QoGridCellPos to);

    // Options.
    virtual void SetPageAxis(bool vertical) { m_pageAxis = vertical; }
    virtual void SetPaintOrder(bool rowsOuter) { m_paintOrder = rowsOuter; }
    virtual void SetRedraw(bool on) { m_redraw = on; }
    virtual void SetWaitCursor(bool on) { m_waitCursor = on; }
    virtual void SetShowFocusRect(bool on) { m_showFocusRect = on; }
    virtual void SetSelectionEnabled(bool on) { m_selectionEnabled = on; }
    virtual void SetDoubleBuffer(bool on) { m_doubleBuffer = on; }
    virtual bool SetScrollBarCtrls(CScrollBar* horizontal, CScrollBar* vertical);
    virtual void SetBlitScroll(bool on) { m_blitScroll = on; }
    virtual void SetThumbTracking(bool on) { m_thumbTracking = on; }
    virtual void SetDragSelect(bool on) { m_dragSelect = on; }
    virtual void SetProportionalThumb(std::array<bool, 2> on) { m_proportionalThumb = on; }
    virtual void SetAutoHideScrollBars(std::array<bool, 2> on) { m_autoHide = on; }
    virtual void EnablePositionCache(bool on, bool relayout);
    virtual void SetLiveResize(bool on) { m_liveResize = on; }
    virtual void SetMinCellSize(int width, int height) { m_minCellSize = {width, height}; }

    // Painting and scrolling.
    virtual void RedrawCell(QoGridCellPos cell, bool includeLines);
    virtual void DrawCell(CDC* dc, QoGridCellPos cell, bool lines, bool focus);
    virtual void BeforePaint(CDC* dc, QoGridCellPos first, QoGridCellPos last);
    virtual void AfterPaint(CDC* dc, QoGridCellPos first, QoGridCellPos last);
    virtual void PaintRectNow(const CRect& rect);
    virtual void Paint(CDC* dc, CRect rect, bool focus);
    virtual void DrawBackgroundImage(CDC* dc, const CRect& rect);
    virtual void DrawSeparators(CDC* dc, bool vertical, QoGridCellPos first, QoGridCellPos last);
    virtual void SetPalette(CPalette* palette) { m_palette = palette; }
    CPalette* GetPalette() const { return m_palette; }
    virtual void SetBackgroundImage(CBitmap* bitmap, CPoint offset, bool fixed);
    virtual CRect GetVisibleCellRect(QoGridCellPos cell, bool onlyIfVisible);
    // In-place editing: one cell at a time, its editor window owned by the grid.
    virtual bool BeginEdit(QoGridCellPos cell);
    virtual bool EndEdit(bool commit, bool force);
    virtual void EndEditAndMove(bool forward);
    // The next editable cell in reading order, or the cell itself when there is none.
    virtual QoGridCellPos NextCellPosition(QoGridCellPos cell, bool forward);
    virtual void ComputeEditorRect(QoGridCellPos cell);
    // Moves the open editor after a layout change or a scroll.
    void PositionEditor();
    QoGridCellPos GetEditedCell() const { return m_editedCell; }
    CWnd* GetEditorWindow() const { return m_editor.get(); }
    CRect GetEditorRect() const { return m_editorRect; }
    CRect GetEditorInfo() const { return m_editorInfo; }
    // Style flags: 4 lets typing start an edit.
    void SetStyleFlags(unsigned flags) { m_styleFlags = flags; }
    unsigned GetStyleFlags() const { return m_styleFlags; }

    // Resizing columns and rows by their borders (QoGridMouse.cpp). HitTestBorder gives the column
    // border's index in out.column or the row border's in out.row (the other INT32_MIN); false
    // when the point is on no border.
    virtual bool IsTrackingResize();
    virtual void DrawResizeTracking();
    virtual bool HitTestBorder(QoGridCellPos& out, QoGridCellPos cell, CPoint offset, bool autoFit);
    virtual void FinishResize(CPoint point, bool erase);
    void UpdateCursor(UINT keyFlags);
    // Escape during a resize: the line goes and a live resize returns to the size at the press.
    void CancelResize();
    bool IsResizing(bool vertical) const { return m_resizing[vertical]; }

    // Data of the grid on the clipboard and in drags. The base transports only its window handle
    // (with the process, so that another process's grid data counts as none); derived grids put
    // their rows on it and insert them.
    virtual bool CanCopy();
    virtual bool CanCut();
    virtual bool CanClear();
    virtual bool CanPaste();
    virtual bool CanDrag();
    virtual bool CanUndo();
    virtual bool CanRedo();
    virtual bool CanAcceptDrop(COleDataObject* data, QoGridCellPos position, DROPEFFECT effect, DWORD buttons,
                               bool dropping);
    virtual HGLOBAL RenderData();
    virtual bool DeleteData();
    virtual bool InsertData(HGLOBAL data, QoGridCellPos position);
    virtual bool MoveData(HGLOBAL data, QoGridCellPos position);
    virtual void OnDataChanged();
    virtual bool Copy();
    virtual bool Cut();
    virtual bool Clear();
    virtual bool Paste();
    virtual bool Undo();
    virtual bool Redo();
    virtual void SetClipboardFormat(UINT format) { m_clipboardFormat = format; }
    UINT GetClipboardFormat() const { return m_clipboardFormat; }
    // The grid's process and window when the block holds this process's grid data, else null.
    static HWND DataWindow(HGLOBAL data);
    virtual void EnableEditCommands(bool on) { m_editCommands = on; }
    // Presses of the left and right button may start drags of rows or columns.
    virtual void EnableDragDrop(bool left, bool right);
    bool IsDragDropEnabled() const { return m_dragLeft || m_dragRight; }

    // Drag and drop of rows or columns (QoGridDrag.cpp).
    virtual void OfferDragData(COleDataSource* source);
    virtual DROPEFFECT GetAllowedDropEffects();
    virtual COleDataSource* CreateDataSource();
    virtual void BeforeDrag() {}
    virtual bool DeleteMovedData();
    // True when the drag really started (the pointer moved more than 3 pixels).
    virtual bool DoDragDrop(DROPEFFECT& effect);
    virtual void OnDragStarted(QoGridCellPos pressCell) { (void)pressCell; }
    virtual void OnDragFinished(QoGridCellPos pressCell, DROPEFFECT effect)
    {
        (void)pressCell;
        (void)effect;
    }
    virtual bool GetDropAxis(COleDataObject* data);
    virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
    virtual QoGridCellPos GetDropPosition(CPoint point);
    virtual DROPEFFECT GetDropEffect(DWORD keyState);
    virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave();
    virtual bool OnDrop(COleDataObject* data, DROPEFFECT effect, DWORD buttons, QoGridCellPos position);
    // The drag source's feedback: the drag starts once the pointer left the press by 3 pixels.
    bool GiveDragFeedback();
    bool IsDraggingFromSelf() const { return m_dragFromSelf; }
    bool IsDropFeedbackOn() const { return m_dropFeedback; }
    // The insertion line per axis (-1 none) and where a drop would insert.
    int GetInsertionLine(bool vertical) const { return m_insertLine[vertical]; }
    QoGridCellPos GetDropCell() const { return m_dropPosition; }
    void SetAutoScroll(bool columns, bool rows) { m_autoScroll = {columns, rows}; }
    void SetSuppressSelfDrop(bool on) { m_suppressSelfDrop = on; }

    // Tips (QoGridTips.cpp): the expansion tip window and the text tip; HideTips hides both.
    void HideTips();
    QoGridToolTipWnd* GetToolTipWnd() const { return m_tipWnd.get(); }
    QoDragOverToolTip& GetTextTip() { return m_textTip; }
    void SetTipPainting(bool on) { m_tipPainting[0] = m_tipPainting[1] = on; }

    // Mouse buttons (1 left, 2 right) as cell actions.
    virtual void OnButtonDown(int button, UINT flags, CPoint point);
    virtual void OnButtonUp(int button, UINT flags, CPoint point);
    virtual void OnButtonDblClk(int button, UINT flags, CPoint point);
    void DispatchCellMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT flags);
    // True between a mouse button's press on the grid and its release.
    bool IsPressing() const { return m_buttonDown; }
    virtual CRect GetCellInvalidateRect(QoGridCellPos cell);
    virtual void DrawFocusRect(CDC* dc, QoGridCellPos cell);

    // Geometry.
    virtual std::array<QoGridCellPos, 2> GetCellSpan(QoGridCellPos cell);
    virtual std::pair<int, int> GetAxisExtent(int32_t index, bool vertical, bool includeLine, bool clamp);
    virtual CRect GetCellBounds(QoGridCellPos cell, bool includeLine, bool clamp);
    virtual std::pair<int, int> GetSpanExtent(QoGridCellPos cell, bool vertical, bool includeLine,
                                              bool clamp);
    virtual CRect GetCellRect(QoGridCellPos cell, bool includeLine);
    virtual void ScrollTo(QoGridCellPos firstVisible, CPoint offset, bool redraw);
    virtual void OnScroll(bool vertical, UINT code);
    virtual void GetSpanExtentAt(QoGridCellPos cell, bool vertical, bool includeLine,
                                 std::pair<int, int>& out);
    virtual bool HasFocus(CWnd* window = nullptr);
    virtual void OnFocusChanged();
    virtual int32_t AdjustFirstVisible(bool vertical, int32_t index)
    {
        (void)vertical;
        return index;
    }
    virtual int AdjustScrollBarValue(bool vertical, int value)
    {
        (void)vertical;
        return value;
    }
    virtual void UpdateScrollBar(bool vertical);
    virtual bool BeginClip(CDC* dc, const CRect& rect);

    CScrollBar* GetScrollBarCtrl(int bar) const override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Printing (QoGridPrint.cpp): pages of columns across and rows down, the fixed header columns
    // and rows repeated on every page. The printer DC is not owned.
    virtual void SetPrintDC(CDC* dc) { m_printDC = dc; }
    virtual void SetPrintFixed(bool columns, bool rows) { m_printFixed = {columns, rows}; }
    virtual void SetPrintMarkedOnly(bool on) { m_printMarkedOnly = on; }
    // Per axis: kPrintCutCells cuts a cell that does not fit at the page edge; any other value moves
    // it to the next page, the page ending that many units after the cell's start.
    static constexpr int kPrintCutCells = 2147483647;
    virtual void SetPrintPageLimit(int columns, int rows) { m_printPageLimit = {columns, rows}; }
    // Bit 0: all columns fit the page width; bit 1: all rows fit the page height.
    virtual void SetPrintFitMode(unsigned bits) { m_printFitMode = bits; }
    virtual void SetPrintMargins(const QoGridMargins& margins) { m_printMargins = margins; }
    QoGridMargins GetPrintMargins() const { return m_printMargins; }
    // Width and height of the printed fixed headers and of count columns and rows from the first
    // cell, less the offsets into the first ones.
    virtual CSize MeasureRange(QoGridCellPos first, CSize count, CPoint offsets);
    // How many whole columns and rows fit the page from the first cell (at most the maximum
    // counts). leftover: per axis the part of a cell that continues on the next page (0: none).
    // unused: per axis the page space left after the printed cells, in the page rectangle's units.
    virtual CSize PrintPage(CRect pageRect, QoGridCellPos first, CPoint offsets, CSize maxCounts,
                            CPoint& leftover, CSize* unused = nullptr);
    virtual void OnPagePrepared() {}
    // One screen pixel prints as one screen pixel's physical size.
    virtual void ScalePrintDC();
    // The fit mode's scale: the DC's window extent grows until what is to be printed fits; the page
    // rectangle follows in the new units.
    virtual void FitPrintScale(CRect& pageRect, QoGridCellPos first, CPoint& offsets, CSize counts);
    // The printable area in logical units.
    virtual CRect GetPrintPageRect();
    // Called when a cell that does not fit moves to the next page.
    virtual void AdjustPageBreak(int32_t& index, bool vertical, int position)
    {
        (void)index;
        (void)vertical;
        (void)position;
    }
    // Prints one page: the repeated headers, then the counted columns and rows from the first cell.
    virtual void PrintRange(CRect pageRect, QoGridCellPos first, CPoint offsets, CSize counts, bool recount);
    virtual void BeforePrintRange() {}
    virtual void AfterPrintRange() {}

    // Non-virtual.
    CSize GetSize() const { return CSize(m_size[0], m_size[1]); }
    CSize GetFixedCount() const { return CSize(m_fixed[0], m_fixed[1]); }
    QoGridCellPos GetCurrentCell() const { return m_current; }
    bool GetOrientation() const { return m_orientation; }
    unsigned GetSelectionStyle() const { return m_selectionStyle; }
    bool IsEditing() const { return !(m_editedCell == QoGridNoCell); }
    bool IsPrinting() const { return m_printing; }
    bool IsSelectionEnabled() const { return m_selectionEnabled; }
    bool IsTipPainting() const { return m_tipPainting[0] || m_tipPainting[1]; }
    bool HasCells() const { return m_size[0] + m_fixed[0] > 0 && m_size[1] + m_fixed[1] > 0; }
    CRect GetScrollAreaRect(bool cutColumns, bool cutRows);
    bool HitTestAxis(bool vertical, int pixel, int32_t& index, int& offset, bool includeLine);
    bool HitTestCell(CPoint point, QoGridCellPos& cell, CPoint& offset, bool includeLine);
    void LayoutAxis(bool vertical);
    void ClampFirstVisible(bool vertical);
    bool IsIndexFullyVisible(int32_t index, bool vertical, bool includeLine);
    void SetBackgroundColor(COLORREF colour);
    COLORREF GetBackgroundColor() const { return m_backgroundColour; }
    QoGridCellPos ComputeScrollToShow(QoGridCellPos cell, bool includeLine, bool align);
    void SelectRow(int32_t row, bool align) { SelectOnly(QoGridCellPos{m_current.column, row}, align); }
    QoGridCell* GetCellProvider() const { return m_provider; }
    QoGridCellPos GetFirstVisible() const { return m_firstVisible; }
    CPoint GetScrollOffset() const { return CPoint(m_scrollOffset[0], m_scrollOffset[1]); }
    int GetVisibleCount(bool vertical) const { return m_visibleCount[vertical]; }
    const std::vector<SpanEntry>& GetSpanTable(bool vertical) const { return m_spans[vertical]; }
    int GetScrollRange(bool vertical) const { return m_scrollRange[vertical]; }
    QoGridCellPos GetReferenceCell() const { return m_reference; }
    QoGridCellPos GetAnchor() const { return m_anchor; }
    int32_t GetMarkColumn() const { return m_markColumn; }
    bool GetMarkOrientation() const { return m_markOrientation; }
    QoGridCellView* ViewOf(QoGridCellPos cell);
    // While painting with the wait-cursor option on, the first slow data look-up shows the
    // hourglass; painting restores the cursor it replaced when it ends.
    void ShowWaitCursorWhilePainting();
    // The column-resize, row-resize and arrow cursors.
    HCURSOR GetGridCursor(int which) const { return m_cursors[which]; }

    bool IsPositionCacheOn() const { return m_positionCache; }
    const std::vector<SpanEntry>& GetPositionCache(bool vertical) const { return m_positionCaches[vertical]; }

    // Shared GDI objects of every grid: the focus rectangle's pens and the null brush.
    static CPen* FocusPen(bool focused);
    // The dotted black pen of separator lines.
    static CPen* SeparatorPen();

    // One separator on a column or row; it may own up to two icons, destroyed with the grid when the
    // ownership flag of the icon says so.
    struct Separator
    {
        HICON icons[2] = {nullptr, nullptr};
        bool ownsIcon[2] = {false, false};
    };

protected:
    DECLARE_MESSAGE_MAP()

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnMouseHWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSysChar(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    // The move handling; true when the selection was dragged on (a repeat may scroll further).
    bool HandleMouseMove(UINT flags, CPoint point);
    // The expansion or text tip for a pointer move over a cell (no button down).
    void UpdateTips(QoGridCellPos owner, CPoint point, CPoint offset, bool shown);
    // The standard edit commands: the edited cell's view answers while a cell is edited.
    afx_msg void OnEditCommand(UINT id);
    afx_msg void OnUpdateEditCommand(CCmdUI* ui);
    // The owner of the cell under a client point (grid lines included) and the point's offset from
    // the owner's top-left corner; false off the cells.
    bool HitOwnerCell(CPoint point, QoGridCellPos& owner, CPoint& offset);

    // Gives a key to the current cell's view: kinds 0 character, 1 key down, 2 key up, 3 system
    // character, 4 system key down, 5 system key up.
    void DispatchKey(int kind, UINT key, UINT repeat, UINT flags);
    // Adds or removes cells of the selection or the marks; ChangeCell is false when nothing changed.
    static void ChangeRange(QoGridSelection& set, QoGridCellPos from, QoGridCellPos to, bool add);
    static bool ChangeCell(QoGridSelection& set, QoGridCellPos cell, bool on);
    int32_t RecordIndex(QoGridCellPos cell) const { return m_orientation ? cell.row : cell.column; }
    // Sum of sizes and line widths of the indices from .. to - 1 of one axis.
    int AxisSpan(bool vertical, int32_t from, int32_t to);
    std::pair<int, int> IndexSize(bool vertical, int32_t index);
    // The cached entry of an ordinary index, or null when the position cache does not hold it.
    const SpanEntry* CachedEntry(bool vertical, int32_t index) const;
    void PaintWindow(CDC* dc, bool focus);
    // One axis of a page: whole indices from first that fit the extent, the part of a cut index that
    // continues, and the extent the page uses.
    struct AxisPage
    {
        int32_t count = 0;
        int leftover = 0;
        int used = 0;
    };
    AxisPage MeasureAxisPage(bool vertical, int extent, int32_t first, int offset, int32_t maxCount);
    int PrintedFixedExtent(bool vertical);
    // Printing marked records only: whether the axis is the records' one and whether a record of it
    // is marked (rows unless the marks run along the columns).
    bool IsPrintedRecordAxis(bool vertical) const { return m_printMarkedOnly && vertical == m_markOrientation; }
    bool IsRecordMarked(int32_t index);
    // The marked records among the counted ones of a page, one after another from the headers on.
    void PrintMarkedRecords(const CRect& clip, QoGridCellPos first, CPoint offsets, CSize counts);
    // Paint with the painting flag set, restoring a cursor that a wait cursor replaced.
    void PaintMarked(CDC* dc, const CRect& rect, bool focus);

    int32_t m_size[2] = {0, 0};
    int32_t m_fixed[2] = {0, 0};
    QoGridCellPos m_firstVisible{0, 0};
    int m_scrollOffset[2] = {0, 0};
    bool m_hasScrollBar[2] = {false, false};
    int m_scrollRange[2] = {0, 0};
    CScrollBar* m_scrollBarCtrl[2] = {nullptr, nullptr};
    std::vector<SpanEntry> m_spans[2];
    int m_visibleCount[2] = {0, 0};
    QoGridCell* m_provider = nullptr;
    QoGridCellPos m_current{0, 0};
    QoGridCellPos m_reference{0, 0};
    unsigned m_selectionStyle = 2;
    bool m_orientation = true;
    QoGridSelection m_selection;
    unsigned m_markStyle = 2;
    bool m_markOrientation = true;
    QoGridSelection m_marks;
    bool m_pageAxis = true;
    bool m_paintOrder = true;
    QoGridCellPos m_anchor{-1, -1};
    bool m_waitCursor = false;
    bool m_showFocusRect = true;
    bool m_selectionEnabled = true;
    bool m_redraw = true;
    bool m_doubleBuffer = false;
    bool m_positionCache = false;
    bool m_blitScroll = true;
    // While an ended edit gives the focus back from its editor, which looked like the grid's own.
    bool m_focusFromEditor = false;
    bool m_thumbTracking = true;
    bool m_dragSelect = true;
    std::array<bool, 2> m_proportionalThumb{true, true};
    std::array<bool, 2> m_autoHide{false, false};
    bool m_resizing[2] = {false, false};
    bool m_liveResize = false;
    int32_t m_markColumn = INT32_MIN;
    QoGridCellPos m_editedCell = QoGridNoCell;
    QoGridCellPos m_pressCell = QoGridNoCell;
    // The press that the mouse handling follows: client point ((-1, -1) without one), offset in the
    // press cell, button and key flags, and whether the pointer is over the press cell now.
    CPoint m_pressPoint{-1, -1};
    CPoint m_pressOffset{0, 0};
    int m_pressButton = 0;
    UINT m_pressFlags = 0;
    bool m_pressed = false;
    // A button is held since a press on the grid (also one that went to an open editor's cell).
    bool m_buttonDown = false;
    QoGridCellPos m_hoverCell = QoGridNoCell;
    std::unique_ptr<CWnd> m_editor;
    CRect m_editorRect;
    CRect m_editorInfo;
    unsigned m_styleFlags = 0;
    CBrush* m_backgroundBrush = nullptr;
    COLORREF m_backgroundColour = 0;
    CBitmap* m_backgroundImage = nullptr;
    CPoint m_imageOffset;
    CRect m_imageRect;
    bool m_imageFixed = false;
    CPalette* m_palette = nullptr;
    bool m_tipPainting[2] = {false, false};
    bool m_selectionPainting = true;
    bool m_printing = false;
    CRect m_printClip;
    CDC* m_printDC = nullptr;
    std::array<bool, 2> m_printFixed{true, true};
    bool m_printMarkedOnly = false;
    std::array<int, 2> m_printPageLimit{0, 0};
    unsigned m_printFitMode = 0;
    QoGridMargins m_printMargins{0, 0, 0, 0};
    bool m_painting = false;
    HCURSOR m_savedCursor = nullptr;
    bool m_waitShown = false;
    HCURSOR m_cursors[3] = {nullptr, nullptr, nullptr};
    std::array<int, 2> m_minCellSize{1, 1};
    int m_visibleCapacity[2] = {INT32_MAX, INT32_MAX};
    // Positions of every ordinary column and row from 0, kept while the position cache is on.
    std::vector<SpanEntry> m_positionCaches[2];
    // Separator lines along the start of columns (0) and rows (1); drawn per axis when switched on.
    std::map<int32_t, std::vector<Separator>> m_separators[2];
    bool m_separatorsOn[2] = {false, false};
    // Resizing: the index, its size at the press, the tracking point and the line's offset from
    // it (the line lies on the border's grid line).
    int32_t m_resizeIndex = 0;
    int m_resizeSize = 0;
    CPoint m_trackPoint{0, 0};
    int m_lineOffset = -1;
    bool m_dragAxis = true;
    // The mark drag: the record it started on (-1 none) and the mark state it applies.
    int32_t m_markDragStart = -1;
    bool m_markDragState = false;
    // Drag and drop.
    bool m_dragLeft = false;
    bool m_dragRight = false;
    bool m_dragFromSelf = false;
    bool m_droppedOnSelf = false;
    bool m_dropFeedback = false;
    bool m_dropAxis = true;
    int m_insertLine[2] = {-1, -1};
    QoGridCellPos m_dropPosition = QoGridNoCell;
    std::array<bool, 2> m_autoScroll{true, true};
    bool m_suppressSelfDrop = true;
    std::unique_ptr<COleDropTarget> m_dropTarget;
    UINT m_clipboardFormat = QoGridClipboardFormat();
    bool m_editCommands = false;
    std::unique_ptr<QoGridToolTipWnd> m_tipWnd;
    // The cursor this grid made current (null: the windows' own).
    HCURSOR m_shownCursor = nullptr;
    // Repeats the last move while the button is held and the pointer rests.
    std::unique_ptr<wxTimer> m_repeatTimer;
    CPoint m_repeatPoint{0, 0};
    UINT m_repeatFlags = 0;
    QoDragOverToolTip m_textTip;
    friend class QoGridDropTarget;
};

// The expansion tip: a cut cell drawn in full in a bordered pop-up over it, after the initial
// delay while the pointer stays on the cell, and for the visible time while it stays on the grid.
class QoGridToolTipWnd : public CWnd
{
public:
    explicit QoGridToolTipWnd(QoGrid* grid) : m_grid(grid) {}
    // A bordered tool pop-up without a taskbar entry, hidden.
    bool CreateTipWindow(QoGrid* grid);
    void ShowForCell(QoGridCellPos cell, const CRect& tipRect, const CRect& cellRect, int initialDelay,
                     int visibleTime);
    void QueueTipHide();
    // 0 idle, 1 waiting for the initial delay, 2 shown.
    int GetState() const { return m_state; }
    QoGridCellPos GetTipCell() const { return m_cell; }
    CRect GetTipRect() const { return m_tipRect; }

    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);

protected:
    DECLARE_MESSAGE_MAP()

private:
    QoGrid* m_grid;
    QoGridCellPos m_cell = QoGridNoCell;
    CRect m_tipRect;
    CRect m_cellRect;
    CRect m_gridRect;
    int m_state = 0;
    int m_initialDelay = 500;
    int m_visibleTime = 3000;
    int m_elapsed = 0;
    bool m_timer = false;
};
