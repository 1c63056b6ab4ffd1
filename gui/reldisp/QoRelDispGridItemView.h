/*
 * Declares a grid item view as a set of overridable steps: building render data, drawing from the
 * whole item down to single cells, hit tests, cell navigation, text and the end of an edit. Of the
 * hooks declared here only GetGridSize is pure; many others carry plain defaults, such as spans of
 * one by one, margins of 1 and a shadow offset of 0. The expander grid narrows these steps to one
 * cell: hit tests answer cell 0,0, no cell record, frame, stored value or edit stands behind it,
 * and it builds, draws and takes mouse presses in its own way.
 */
#pragma once
// Grid items: an item as columns and rows of cells with spans, margins, cell lines, a frame and a
// shadow; and the one-cell grid that makes an item's plus/minus expander.

#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispRenderData.h"

class QoRelDispItemViewBase_GridItem : public QoRelDispItemViewBase
{
public:
    explicit QoRelDispItemViewBase_GridItem(QoRelDispItemDataSource* source) : QoRelDispItemViewBase(source)
    {
    }

    // The expander grid derives from this class yet answers 2, so a test for kind 1 leaves it out
    // even though a cast to the grid class succeeds.
    int GetKind() const override { return 1; }
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                 POINT direction, CDC* dc) override;
    void DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT scrollOffset, const RECT* clip,
                  bool visible) override;
    QoRelDispCell GetCellAt(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point) override;
    RECT GetCellRect(QoRelDispItem item, const QoRelDispCell& cell) override;
    QoRelDispCell NextCell(QoRelDispItem item, const QoRelDispCell& cell) override;
    QoRelDispCell PreviousCell(QoRelDispItem item, const QoRelDispCell& cell) override;
    void AppendCellText(QoRelDispItem item, QoString& text, QoRelDispCell cell) override;
    void GetItemText(QoRelDispItem item, QoString& text,
                     std::vector<std::pair<long long, QoRelDispCell>>& cellStarts) override;
    void OnEndEdit(QoRelDispItem item, const QoRelDispCell& cell, bool committed) override;
    // The window of a window-hosting cell under the point; nested tells whether it is an item window.
    virtual CWnd* GetHostedWindow(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point,
                                  bool& nested);

    virtual QoRelDispRenderItemDataBase_GridItem* CreateRenderData(QoRelDispItem item, QoRelDispItem parent);
    virtual void DrawCells(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data, POINT offset,
                           const RECT* clip, bool visible);
    virtual void DrawCellRange(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data, POINT offset,
                               const RECT* clip, bool visible, int first, int count);
    virtual void DrawCell(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data, POINT offset,
                          const QoRelDispCell& cell, const RECT* clip, bool visible);
    virtual bool CentresCellVertically(QoRelDispItem, const QoRelDispCell&) { return false; }
    // Kind 4 is the one kind left unfilled by default; the expander's cell, of kind 5, passes the
    // test and counts as filled.
    virtual bool FillsCellBackground(QoRelDispItem, int kind, const QoRelDispCell&) { return kind != 4; }
    virtual bool ClipsCellsToPaintRect(QoRelDispItem, const QoRelDispCell&, POINT) { return false; }
    virtual void DrawCellsScaled(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data, POINT offset);
    virtual void DrawItemFrame(CDC* dc, QoRelDispItem item, const RECT& rect, const RECT& margins);
    virtual void DrawCellLines(CDC* dc, const QoRelDispCellRecord& record, RECT rect);
    virtual SIZE GetGridSize(QoRelDispItem item) = 0;
    // The default makes a cell cover just its own column and row.
    virtual SIZE GetCellSpan(QoRelDispItem, const QoRelDispCell&) { return SIZE{1, 1}; }
    virtual bool AlignsColumn(QoRelDispItem, const QoRelDispCell&) { return false; }
    // An override may answer null, as the expander grid does, so code that is handed a grid view
    // of unknown class has to test the pointer first.
    virtual QoRelDispCellRecord* GetCell(QoRelDispItem item, const QoRelDispCell& cell);
    // The RECT holds four separate widths, one for each side, not two corners; read as a
    // rectangle, 1,1,1,1 would be empty.
    virtual RECT GetItemMargins(QoRelDispItem) { return RECT{1, 1, 1, 1}; }
    virtual COLORREF GetFrameColor(QoRelDispItem) { return 0; }
    virtual int GetShadowOffset(QoRelDispItem) { return 0; }
    // The three colour bytes are equal, a light grey, so the red and blue order of COLORREF makes
    // no difference here.
    virtual COLORREF GetShadowColor(QoRelDispItem) { return 0xDCDCDC; }
    virtual void DrawShadow(CDC* dc, QoRelDispItem item, const RECT& rect);
    virtual void FillItemBackground(CDC* dc, QoRelDispItem item, const RECT& rect, COLORREF color);
    virtual bool WrapsCellNavigation(QoRelDispItem) { return false; }

    // The hooks above take the item, but this flag belongs to the view and so holds for all the
    // items it draws.
    bool frameUnderCells = false;

protected:
    // The background of the whole item: as a cell's, but counting the view's own editing flag.
    COLORREF GetItemBackColor(QoRelDispItem item);
    // Where a layout or drawing starts: the item rectangle less the scroll offset, or scaled for
    // the overview.
    RECT ScreenRect(const RECT& contentRect, POINT offset) const;
};

class QoRelDispItemViewBase_ExpandButtonGrid : public QoRelDispItemViewBase_GridItem
{
public:
    explicit QoRelDispItemViewBase_ExpandButtonGrid(QoRelDispItemDataSource* source)
        : QoRelDispItemViewBase_GridItem(source)
    {
    }

    int GetKind() const override { return 2; }
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                 POINT direction, CDC* dc) override;
    void DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT scrollOffset, const RECT* clip,
                  bool visible) override;
    bool OnLButtonDown(QoRelDispItem item, UINT flags, POINT point) override;
    int GetCellKind(QoRelDispItem, const QoRelDispCell&) override { return 5; }
    // The point is not looked at, so a caller must already know that it lies on this item's render
    // data.
    QoRelDispCell GetCellAt(QoRelDispItem, QoRelDispRenderItemDataBase*, POINT) override
    {
        return QoRelDispCell{0, 0};
    }
    SIZE GetGridSize(QoRelDispItem) override { return SIZE{1, 1}; }
    QoRelDispCellRecord* GetCell(QoRelDispItem, const QoRelDispCell&) override { return nullptr; }
    // The empty rectangle means that the button's place cannot be found through its cell.
    RECT GetCellRect(QoRelDispItem, const QoRelDispCell&) override { return RECT{}; }
    void DrawItemFrame(CDC*, QoRelDispItem, const RECT&, const RECT&) override {}
    void EndCurrentEdit(bool) override {}
    void SetCellValue(QoRelDispItem, const QoRelDispCell&, const QoString&) override {}
    // The 0 converts to a cell value, so a caller reading this cell gets an ordinary value and no
    // sign that nothing is stored.
    QoRelDispCellValue GetCellValue(QoRelDispItem, const QoRelDispCell&) override { return 0; }
    // The size of the expand button, for the tree's indentation.
    SIZE MeasureExpander(CDC* dc);
};
