#pragma once
// Shared by the suites that open in-place editors under real input: a tree window that shows one item
// view for every item, the hook log such views keep, cell rectangles in client terms and a pointer
// moved to a point of a window.

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"
#include "tests/support/GuiTestSupport.h"

#include "platform/mfc/ToolkitLayout.h"

#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

// The entries joined by ", "; the log is emptied.
inline std::string TakeJoinedLog(std::vector<std::string>& log)
{
    std::string s;
    for (const std::string& e : log)
        s += (s.empty() ? "" : ", ") + e;
    log.clear();
    return s;
}

// Whether the toolkit has placed the window, its ancestors and its descendants where the program put
// them: until the toolkit's next layout pass a window moved or resized takes clicks at its old place.
inline bool QoLaidOut(const wxWindow* window)
{
    if (!QoToolkitLaidOut(window, wxGetTopLevelParent(const_cast<wxWindow*>(window))))
        return false;
    for (const wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel() && child->IsShown() && !QoLaidOut(child))
            return false;
    return true;
}

// Moves the pointer to a client point of the window, once the toolkit has laid the window out, and
// waits until the X server has the pointer there.
inline void MovePointerTo(wxUIActionSimulator& input, CWnd& window, POINT client)
{
    if (const wxWindow* native = window.QoGetWxWindow(); native != nullptr)
        QoPumpUntil([&] { return QoLaidOut(native); });
    POINT p = client;
    window.ClientToScreen(&p);
    input.MouseMove(p.x, p.y);
    QoPumpUntil(
        [&]
        {
            POINT now{};
            GetCursorPos(&now);
            return now.x == p.x && now.y == p.y;
        });
}

// A cell's rectangle in the item window's client coordinates.
template <class Window, class View>
RECT ClientCellRect(Window& window, View& view, QoRelDispItem item, const QoRelDispCell& cell)
{
    RECT r = view.GetCellRect(item, cell);
    POINT offset;
    window.GetScrollOffset(offset, false);
    ::OffsetRect(&r, -offset.x, -offset.y);
    return r;
}

struct SingleViewRenderingHolder
{
    QoRelDispRenderingBase_Tree tree;
};

// A tree whose root, item 1, is expanded and has the children 2 to lastChild; every item shows the view.
template <class View, QoRelDispItem lastChild>
class SingleViewWindow : public SingleViewRenderingHolder, public QoRelDisp
{
public:
    SingleViewWindow() : QoRelDisp(&tree), view(this) {}
    ~SingleViewWindow() override { tree.GetRenderData().Clear(); }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &view; }
    void ResetItemViewCaches() override
    {
        view.ResetDrawCache();
        if (tree.GetExpanderView() != nullptr)
            tree.GetExpanderView()->ResetDrawCache();
    }
    bool IsItemExpanded(QoRelDispItem item) override { return item == 1; }
    void SetItemExpanded(QoRelDispItem, const bool&) override {}
    QoRelDispItem GetRootItem() override { return 1; }
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& out) override
    {
        out.clear();
        if (item == 1)
            for (QoRelDispItem child = 2; child <= lastChild; ++child)
                out.push_back(child);
    }
    bool HasChildren(QoRelDispItem item) override { return item == 1; }

    View view;
};
