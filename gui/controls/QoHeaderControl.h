#pragma once

// A custom-drawn column header: captions with optional icons, sizable edges, a sort arrow, and three
// looks (push buttons, flat with sunken edges, or a gradient from one base colour). Columns are
// plain records with pixel positions; a caption may span later columns and a column may join the
// next one. In adjacent mode each column ends where the next begins and dragging an edge shifts the
// later columns; in free mode each column's edges move on their own, bounded by the neighbours.
// Derived headers follow the user through the virtual hooks.

#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"

class QoHeaderControl : public CWnd
{
    DECLARE_DYNAMIC(QoHeaderControl)
public:
    // Column flags.
    static constexpr DWORD kLeftEdgeSizable = 1;
    static constexpr DWORD kRightEdgeSizable = 2;
    static constexpr DWORD kMovable = 4;
    // Parts of a column under the mouse.
    static constexpr int kLeftEdge = 0;
    static constexpr int kRightEdge = 1;
    static constexpr int kBody = 2;
    // Space between a caption and its column's edges.
    static constexpr int kTextMargin = 5;
    // "Take the scroll offset" and "take the client width" for the first left and last right.
    static constexpr int kUnset = int(0x80000000);

    struct Column
    {
        QoString text;
        HICON icon = nullptr;
        int left = 0;
        int right = 0;
        void* data = nullptr;
        COLORREF background = 0;
        COLORREF textColour = 0;
        DWORD flags = 0;
        bool joined = false;
        int span = 1;
        int coveredBy = -1;
        bool sortable = false;
    };

    QoHeaderControl(bool freeMode, bool flat);
    ~QoHeaderControl() override;

    BOOL Create(CWnd* parent);
    void AddColumn(const QoString& text, int left, int right, COLORREF textColour, COLORREF background,
                   void* data = nullptr, HICON icon = nullptr, DWORD flags = kRightEdgeSizable,
                   bool sortable = false, bool joined = false, int span = 1);
    void RemoveAllColumns();
    std::vector<Column>& GetColumns() { return m_columns; }
    int GetColumnCount() const { return int(m_columns.size()); }
    void SetScrollOffset(int offset);
    int GetScrollOffset() const { return m_scrollOffset; }
    void SetSortDescending(bool on) { m_sortDescending = on; }
    void SetSortColumn(int index) { m_sortColumn = index; }
    void SetFlat(bool on) { m_flat = on; }
    void SetGradientStyle(bool on, COLORREF base);
    void SetGradientColours(COLORREF base);
    const COLORREF* GetGradientColours() const { return m_gradient; }
    void SetLastColumnStretched(bool on) { m_lastStretched = on; }
    void SetFirstLeft(int x) { m_firstLeft = x; }
    void SetLastRight(int x) { m_lastRight = x; }
    void SetPosition(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    // The caption's width in the header font with both margins and one pixel.
    int GetTextWidth(const QoString& text);
    // Places the header at its position across the parent's client width, as high as its font.
    void PositionInParent();
    // Adjacent mode: sorts the columns and closes the gaps between them.
    void Relayout();
    CFont& GetFont() { return m_font; }
    int GetDragColumn() const { return m_dragColumn; }

    // (column, part) under x, or (-1, -1).
    std::pair<int, int> HitTestEdge(int x) const;
    std::pair<int, int> HitTestColumn(int x) const;

    // --- Hooks ---
    virtual int GetHeight() { return m_height; }
    virtual void SetHeight(int height) { m_height = height; }
    virtual void DrawColumn(CDC* dc, Column& column, int index);
    virtual void Redraw();
    virtual void OnHook() {}
    virtual bool IsLastColumnStretched() { return m_lastStretched; }
    virtual void OnColumnDoubleClick(int index, CPoint point)
    {
        (void)index;
        (void)point;
    }
    virtual int GetSortColumn() { return m_sortColumn; }
    virtual bool IsSortDescending() { return m_sortDescending; }
    virtual void DrawColumnGradient(CDC* dc, Column& column, int index);
    virtual void OnColumnResized(int index, int part)
    {
        (void)index;
        (void)part;
    }
    virtual void OnColumnResizing(int index, int part)
    {
        (void)index;
        (void)part;
    }
    virtual void OnSortColumnClicked() {}
    virtual UINT GetTextFormat(int index)
    {
        (void)index;
        return m_textFormat;
    }

    // Draws the whole header as a paint does.
    void Paint(CDC* dc);
    void DrawSortArrow(CDC* dc, int x, bool descending);

    void OnPaint();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnKillFocus(CWnd* newWindow);

protected:
    DECLARE_MESSAGE_MAP()

    void BeginDrag(int x);
    void EndDrag();
    void DragEdgeFree(int x);
    void DragEdgeAdjacent(int x);
    void SortByLeft();
    // The rectangle a column's caption covers, before the scroll offset is taken off.
    RECT CaptionRect(int index) const;

    int m_x = 0;
    int m_y = 0;
    int m_height = 0;
    int m_scrollOffset = 0;
    std::vector<Column> m_columns;
    int m_dragColumn = -1;
    int m_dragPart = 0;
    int m_moveOffset = 0;
    int m_dragStartLeft = 0;
    int m_dragStartRight = 0;
    bool m_doubleBuffered = true;
    bool m_freeMode;
    bool m_flat;
    int m_firstLeft = kUnset;
    int m_lastRight = kUnset;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    bool m_lastStretched = true;
    UINT m_textFormat = DT_CENTER;
    CFont m_font;
    bool m_gradientStyle = false;
    COLORREF m_gradient[6]{};
};
