// A drag entering an item window of a document that is not the active one activates that document's
// frame, when the window asks for it and the main window is an MDI frame.
#include "gui/reldisp/QoRelDispDragDrop.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"
#include "tests/gui/reldisp/RelDispTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class DragActivateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_unique<CWinApp>(u"DragActivate");
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        app->m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        for (int i = 0; i < 2; ++i)
        {
            children[i] = new CMDIChildWnd;
            ASSERT_TRUE(children[i]->LoadFrame(0, WS_OVERLAPPEDWINDOW, main));
            children[i]->ShowWindow(SW_SHOW);
            ASSERT_TRUE(windows[i].Create(children[i], 0, 0, 200, 150, false, false, 1, false));
        }
        main->MDIActivate(children[1]);
        ASSERT_EQ(main->MDIGetActive(), children[1]);
        source.DelayRenderData(windows[0].clipFormat);
    }
    void TearDown() override
    {
        for (TableWindow& w : windows)
            w.DestroyWindow();
        // Child frames delete themselves when destroyed.
        for (CMDIChildWnd* child : children)
            if (child != nullptr)
                child->DestroyWindow();
        if (main != nullptr)
            main->DestroyWindow();
        app.reset();
        QoPumpFor(20);
    }
    DROPEFFECT Enter(TableWindow& w)
    {
        COleDataObject data(&source);
        return w.OnDragEnter(&data, MK_LBUTTON, POINT{10, 10});
    }

    std::unique_ptr<CWinApp> app;
    CMDIFrameWnd* main = nullptr;
    CMDIChildWnd* children[2] = {nullptr, nullptr};
    TableWindow windows[2];
    COleDataSource source;
};

TEST_F(DragActivateTest, EnteringAWindowOfAnInactiveDocumentActivatesItsFrame)
{
    // Off by default: the active document stays.
    EXPECT_EQ(Enter(windows[0]), 0x80000007u);
    EXPECT_EQ(main->MDIGetActive(), children[1]);

    windows[0].activateOnDragEnter = true;
    EXPECT_EQ(Enter(windows[0]), 0x80000007u);
    EXPECT_EQ(main->MDIGetActive(), children[0]);
    // Entering the active document's window again changes nothing.
    EXPECT_EQ(Enter(windows[0]), 0x80000007u);
    EXPECT_EQ(main->MDIGetActive(), children[0]);
}

TEST_F(DragActivateTest, WithoutAnMdiMainWindowOrFrameNothingIsActivated)
{
    windows[0].activateOnDragEnter = true;
    // A main window that is no MDI frame.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, u"plain", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    app->m_pMainWnd = &plain;
    EXPECT_EQ(Enter(windows[0]), 0x80000007u);
    EXPECT_EQ(main->MDIGetActive(), children[1]);
    app->m_pMainWnd = main;

    // An item window outside every MDI child frame.
    TableWindow outside;
    outside.activateOnDragEnter = true;
    ASSERT_TRUE(outside.Create(&plain, 0, 0, 100, 100, false, false, 1, false));
    EXPECT_EQ(Enter(outside), 0x80000007u);
    EXPECT_EQ(main->MDIGetActive(), children[1]);
    outside.DestroyWindow();
    plain.DestroyWindow();
}
} // namespace
