#pragma once

// A static splitter (CSplitterWnd) over the toolkit's splitter window: one column of at most two rows
// whose panes are child windows made by class (CreateView) or by their callers with the pane ids
// (IdFromRowCol); RecalcLayout gives the upper row its ideal height and the lower row the rest. The
// user drags the bar between the rows; a drag that ends goes through StopTracking, which takes the
// dragged height as the upper row's ideal. The tabbed view (CTabView) holds views of which one shows.

#include <vector>

#include "platform/mfc/DocView.h"

class QoSplitterPanes;

class CSplitterWnd : public CWnd
{
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // Rows 1 or 2 and one column (FALSE otherwise): the panes are made afterwards.
    virtual BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                              UINT id = 0xE900);
    // Makes a window of the class as the pane (row, col); its size's height is the row's ideal height.
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initialSize,
                            CCreateContext* context);
    // The pane window with the pane's id, also one made again after its first window was destroyed.
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const;
    int GetRowCount() const { return int(m_rows.size()); }
    int GetColumnCount() const { return m_rows.empty() ? 0 : 1; }
    // The ideal height (taken by the next RecalcLayout) and the least height of a row.
    void SetRowInfo(int row, int idealHeight, int minimumHeight);
    // The row's present height and its least height.
    void GetRowInfo(int row, int& currentHeight, int& minimumHeight) const;
    virtual void RecalcLayout();
    // A row drag ended: accepted, the dragged height becomes the upper row's ideal and the layout
    // follows; refused, nothing changes.
    virtual void StopTracking(BOOL accept);

    // Layer: a drag of the bar to the position (the upper row's height) ends, as the user's release
    // does.
    void QoEndRowDrag(int position, bool accept);
    // Layer: the toolkit's splitter window that holds the panes.
    wxWindow* QoGetSplitterWindow() const;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int width, int height);
    void OnDestroy();

private:
    struct RowInfo
    {
        int ideal = 0;
        int minimum = 0;
    };
    std::vector<RowInfo> m_rows;
    int m_trackedPosition = -1;
    QoSplitterPanes* m_panes = nullptr;
};

// The tabbed view, as little as the document's views need: views added by class, one of them
// shown over the whole client area; the frame's view chooser is the strip that switches them.
class CTabView : public CView
{
    DECLARE_DYNAMIC(CTabView)
public:
    // Makes the view as a hidden child at the index (appended when the index is out of range); its
    // index, or -1 when it could not be made.
    int AddView(const CRuntimeClass* viewClass, const std::u16string& label, int index = -1,
                CCreateContext* context = nullptr);
    // Shows the view of the index and hides the others; FALSE for an index without a view.
    BOOL SetActiveView(int index);
    CView* GetActiveView() const;
    int GetActiveViewIndex() const { return m_active; }
    CView* GetView(int index) const;
    int GetTabsNum() const { return int(m_views.size()); }
    const std::u16string& GetTabLabel(int index) const;
    int FindTab(const CView* view) const;

protected:
    DECLARE_MESSAGE_MAP()
    void OnSize(UINT type, int width, int height);

private:
    struct Tab
    {
        CView* view = nullptr;
        std::u16string label;
    };
    std::vector<Tab> m_views;
    int m_active = -1;
};
