#pragma once

// A stand-in for a template dialog: a top-level window whose child controls sit at the rectangles
// (client coordinates) a template would give them, so that a layout finds them by id.

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "gui/controls/QoDialogLayout.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/GuiTestSupport.h"

class QoTestDialog
{
public:
    QoTestDialog(int clientWidth, int clientHeight)
    {
        EXPECT_TRUE(dialog.CreateEx(0, nullptr, u"dialog", WS_POPUP | WS_VISIBLE,
                                    CRect(40, 40, 40 + clientWidth, 40 + clientHeight), nullptr, 0));
    }
    ~QoTestDialog()
    {
        for (auto& [id, control] : controls)
            control->DestroyWindow();
        controls.clear();
        dialog.DestroyWindow();
        QoPumpFor(5);
    }

    CWnd* Add(int id, const RECT& rect, bool visible = true, CWnd* parent = nullptr)
    {
        auto control = std::make_unique<CWnd>();
        EXPECT_TRUE(control->Create(nullptr, u"", visible ? WS_VISIBLE : 0, rect,
                                    parent != nullptr ? parent : &dialog, UINT(id)));
        CWnd* made = control.get();
        controls[id] = std::move(control);
        return made;
    }

    CWnd* Control(int id) const
    {
        auto found = controls.find(id);
        return found != controls.end() ? found->second.get() : nullptr;
    }

    // Where the control's window is, in the client coordinates of its parent.
    CRect RectOf(int id) const
    {
        CWnd* control = Control(id);
        CRect rect;
        if (control == nullptr)
            return rect;
        control->GetWindowRect(&rect);
        control->GetParent()->ScreenToClient(&rect);
        return rect;
    }

    bool Shown(int id) const
    {
        CWnd* control = Control(id);
        return control != nullptr && (control->GetStyle() & WS_VISIBLE) != 0;
    }

    CWnd dialog;
    std::map<int, std::unique_ptr<CWnd>> controls;
};

inline std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
