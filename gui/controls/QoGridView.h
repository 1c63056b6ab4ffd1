#pragma once

// The view that hosts one grid in a document frame: the grid fills its client area, takes the
// commands first and prints over column pages across and row pages down.

#include <vector>

#include "gui/controls/QoGrid.h"
#include "gui/controls/QoViewReplacement.h"

class QoGridView : public QoCViewReplacement
{
    DECLARE_DYNCREATE(QoGridView)
public:
    QoGridView();
    ~QoGridView() override;

    // The hosted grid, owned from then on; its window is a child of the view.
    void SetGrid(QoGrid* grid) { m_grid = grid; }
    QoGrid* GetGrid() const { return m_grid; }

    BOOL OnCmdMsg(UINT id, int code, void* extra) override;
    void OnDraw(CDC* dc) override { (void)dc; }
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;

    virtual void SetViewData(void* data) { m_viewData = data; }
    virtual void SetCustomPagination(bool on) { m_customPagination = on; }
    virtual BOOL StartPagination(CDC* dc, CPrintInfo* info);
    virtual void PaginateUpTo(CDC* dc, CPrintInfo* info);
    virtual void OnCustomPaginate(CDC* dc) { (void)dc; }

    // The pages found so far on one axis (columns 0, rows 1).
    struct AxisPages
    {
        std::vector<int> first;
        std::vector<int> offset;
        std::vector<int> count;
        std::vector<int> unused;
    };
    const AxisPages& GetPages(bool vertical) const { return m_pages[vertical]; }
    // The page counts once known, 0 before.
    int GetColumnPages() const { return m_pageCount[0]; }
    int GetRowPages() const { return m_pageCount[1]; }

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* old);
    DECLARE_MESSAGE_MAP()

private:
    // Finds the next page of the axis; false when the axis is complete.
    bool NextPage(bool vertical);

    QoGrid* m_grid = nullptr;
    void* m_viewData = nullptr;
    bool m_customPagination = false;
    CRect m_pageRect;
    int m_currentPage = 0;
    int m_pageCount[2] = {0, 0};
    AxisPages m_pages[2];
};
