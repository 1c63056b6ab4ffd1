#pragma once

// The panes of the RDF/OWL view's globals mode: a splitter of two rows, each row a tab control with
// a globals grid inside it. The splitter keeps the upper row at its share of the view's height when
// the view is resized, and a drag of its bar sets a new share. A tab control keeps the kinds of its
// tabs (the kind, not the position, names a tab) and fills the other row when a tab is chosen.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/Splitter.h"

class QoRDFView;
class QoRDFView_GlobalsGrid;

class QoRDFView_SplitterWnd : public CSplitterWnd
{
    DECLARE_DYNAMIC(QoRDFView_SplitterWnd)
public:
    explicit QoRDFView_SplitterWnd(QoRDFView* view = nullptr) : owner(view), measured(view) {}

    void RecalcLayout() override;
    void StopTracking(BOOL accept) override;

    bool IsRowTracked() const { return rowTracked; }
    bool IsResized() const { return resized; }

protected:
    DECLARE_MESSAGE_MAP()
    void OnSize(UINT type, int width, int height);
    // The tab controls' notifications come here, to their parent: each goes back to its control.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The view whose row values are kept, and the window whose client height is measured.
    QoRDFView* owner;
    QoRDFView* measured;
    bool rowTracked = false;
    bool resized = false;
};

class QoRDFView_TabControl : public CTabCtrl
{
    DECLARE_DYNCREATE(QoRDFView_TabControl)
public:
    QoRDFView_TabControl() = default;

    void SetView(QoRDFView* owner) { view = owner; }
    void SetSibling(QoRDFView_TabControl* other) { sibling = other; }
    QoRDFView_TabControl* GetSibling() const { return sibling; }
    void SetGrid(QoRDFView_GlobalsGrid* owned) { grid = owned; }
    QoRDFView_GlobalsGrid* GetGrid() const { return grid; }

    // Empties the tabs and the grid (mode 8).
    void ClearTabs();
    // Appends a tab of the kind with the kind's caption.
    void AddTab(int32_t kind);
    // Selects the first tab of the kind, without notification; nothing when no tab has it.
    void SelectTabByKind(int32_t kind);
    // The chosen tab sets this grid's mode and the sibling's tabs.
    void OnSelChange();
    QoRDFView_GlobalsGrid* GetSiblingGrid() const;

    const std::vector<int32_t>& GetKinds() const { return kinds; }
    // The selected tab's kind, -1 when none is selected.
    int32_t GetSelectedKind() const;
    int32_t GetSelectedIndex() const;
    // The caption a tab shows.
    QoString GetTabCaption(int32_t index) const;
    // The height of the strip of tabs, 0 without a tab.
    int GetTabStripHeight() const;

protected:
    DECLARE_MESSAGE_MAP()
    void OnSize(UINT type, int width, int height);
    BOOL OnEraseBkgnd(CDC* dc);

private:
    void Select(int32_t index);
    // The grid over the client area below the strip of tabs.
    void PlaceGrid();

    std::vector<int32_t> kinds;
    // Captions and selection also for a control without a window (the view's model runs without one).
    std::vector<QoString> captions;
    int32_t selected = -1;
    QoRDFView_TabControl* sibling = nullptr;
    QoRDFView_GlobalsGrid* grid = nullptr;
    QoRDFView* view = nullptr;
};
