// Context menus of the UI manager, shown as popups under the X server and driven by keys: where the
// chosen command goes, which menus show nothing, and the popups of the application's context-menu
// manager.

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "gui/uimanager/OntoforgeUIManager.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/ContextMenus.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/Menu.h"
#include "tests/gui/uimanager/UIManagerTestSupport.h"
#include "tests/support/GuiTestSupport.h"

// Every command counts as handled and enabled; the window remembers the commands it ran.
template <class Base> class Recording : public Base
{
public:
    // Tests clear this between choices, because Ran compares the whole vector and a command left
    // over from an earlier case would fail it.
    std::vector<UINT> commands;

protected:
    BOOL OnCmdMsg(UINT id, int code, void* extra) override
    {
        // Ids below 100 keep the base class's routing and are not recorded, so the vector only
        // ever holds ids from 100 up.
        if (id < 100)
            return Base::OnCmdMsg(id, code, extra);
        // An update query has to enable the entry, since a disabled one could not be chosen.
        // Another call that carries something in extra is answered TRUE without being recorded, so
        // that only commands really run are counted.
        if (code == int(CN_UPDATE_COMMAND_UI))
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
        else if (extra == nullptr)
            commands.push_back(id);
        return TRUE;
    }
};

class ContextMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new Recording<CFrameWnd>;
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        child = new Recording<CWnd>;
        ASSERT_TRUE(child->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 120}, frame, 100));
        frame->ShowWindow(SW_SHOW);
        QoPumpFor(100);
    }
    void TearDown() override
    {
        // The workspace outlives the windows of the fixture, so it must not keep a pointer to the
        // frame that is about to go.
        app.m_pMainWnd = nullptr;
        child->DestroyWindow();
        delete child;
        // No delete follows, because a CFrameWnd frees itself once its window is destroyed; a
        // plain CWnd does not, which is why the child is deleted by hand.
        frame->DestroyWindow();
        QoPumpFor(20);
    }
    // Keys typed once the popup is open: the toolkit's popup runs its own loop.
    void TypeWhileOpen(std::vector<int> keys)
    {
        // Call this before showing the menu, because the show call does not return until the popup
        // closes. The one-shot timer fires inside the popup's loop, 300 ms later, when the popup
        // has had time to open.
        typer.keys = std::move(keys);
        typer.StartOnce(300);
    }
    POINT Inside()
    {
        // Client point (60, 60) lies within the child, whose rectangle runs from (10, 10) to (200,
        // 120). The show calls take screen coordinates, hence the conversion.
        POINT p{60, 60};
        frame->ClientToScreen(&p);
        return p;
    }
    // A menu whose first entry is a popup of the commands 200, 201 and 202.
    static HMENU ThreeCommands()
    {
        // Through MF_POPUP the inner menu belongs to the outer one, so destroying the outer
        // destroys both; a test that wants to keep the popup has to remove it first.
        HMENU popup = CreatePopupMenu();
        for (UINT id : {200u, 201u, 202u})
            AppendMenuW(popup, MF_STRING, id, u"Item");
        HMENU menu = CreateMenu();
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Popup");
        return menu;
    }
    bool Ran(Recording<CFrameWnd>* window, UINT id)
    {
        // The command can arrive after the show call has returned, so events are pumped until
        // there is one. The comparison is exact: for id 201, {201} passes, while {202} or {201,
        // 201} fails.
        return QoPumpUntil([&] { return !window->commands.empty(); }) &&
               window->commands == std::vector<UINT>{id};
    }

    struct Typer : wxTimer
    {
        std::vector<int> keys;
        void Notify() override
        {
            wxUIActionSimulator input;
            for (int key : keys)
            {
                input.Char(key);
                wxMilliSleep(30);
            }
        }
    } typer;
    // Declared before app, so it is in place when the workspace is constructed and outlives it.
    RegistrySandbox sandbox;
    TestUIWorkspace app{u"UI_test"};
    Recording<CFrameWnd>* frame = nullptr;
    Recording<CWnd>* child = nullptr;
};

TEST_F(ContextMenuTest, PlainPopupsSendTheChoiceToTheOwnersFrameAndConsumeTheMenu)
{
    QoUIManager manager;
    struct Case
    {
        const char* what;
        CWnd* owner;
    } cases[] = {{"a window inside the frame", child}, {"the frame itself", frame}};
    // Both owners must give the same result: with FALSE as the last argument the command goes to
    // the frame, even when the owner is the child.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->commands.clear();
        HMENU menu = ThreeCommands();
        // The first Down selects 200, the second 201, and Return runs it.
        TypeWhileOpen({WXK_DOWN, WXK_DOWN, WXK_RETURN});
        const POINT p = Inside();
        EXPECT_TRUE(manager.ShowContextMenu(menu, p.x, p.y, c.owner, FALSE));
        EXPECT_FALSE(IsMenu(menu)) << "the menu is the operation's";
        EXPECT_TRUE(Ran(frame, 201));
        EXPECT_TRUE(child->commands.empty());
    }
}

TEST_F(ContextMenuTest, PlainPopupsOfMenusWithoutAFirstSubmenuShowNothing)
{
    QoUIManager manager;
    const POINT p = Inside();
    HMENU flat = CreatePopupMenu();
    AppendMenuW(flat, MF_STRING, 200, u"Item");
    EXPECT_FALSE(manager.ShowContextMenu(flat, p.x, p.y, child, FALSE));
    EXPECT_FALSE(IsMenu(flat)) << "consumed also when nothing was shown";
    HMENU empty = CreateMenu();
    EXPECT_FALSE(manager.ShowContextMenu(empty, p.x, p.y, child, FALSE));
    EXPECT_FALSE(manager.ShowContextMenu(nullptr, p.x, p.y, child, FALSE));
    EXPECT_FALSE(manager.ShowContextMenuResource(60998, p.x, p.y, child, FALSE)) << "no such menu resource";
    // Gives a command sent by mistake time to arrive; without the pump the empty check could pass
    // too early.
    QoPumpFor(30);
    EXPECT_TRUE(frame->commands.empty());
    QoString name;
    EXPECT_FALSE(manager.GetCommandName(ID_FILE_OPEN, name));
}

TEST_F(ContextMenuTest, PlainPopupsOfAMenuResourceShowItsFirstSubmenu)
{
    QoUIManager manager;
    TypeWhileOpen({WXK_DOWN, WXK_DOWN, WXK_RETURN});
    const POINT p = Inside();
    EXPECT_TRUE(
        manager.ShowContextMenuResource(OntoforgeUIManager::kFileContextMenu, p.x, p.y, child, FALSE));
    EXPECT_TRUE(Ran(frame, ID_FILE_SAVE_AS));
}

TEST_F(ContextMenuTest, ThemedPopupsComeFromTheContextMenuManager)
{
    ASSERT_TRUE(app.InitContextMenuManager());
    OntoforgeUIManager manager;
    app.manager = &manager;
    manager.Initialize(&app);
    app.m_pMainWnd = frame;
    UINT registered = 0;
    ASSERT_NE(app.GetContextMenuManager()->GetMenuByName(u"File", &registered), nullptr);
    EXPECT_EQ(registered, OntoforgeUIManager::kFileContextMenu);
    const POINT p = Inside();

    // By resource id, without an owner: the main window takes the command.
    TypeWhileOpen({WXK_DOWN, WXK_RETURN});
    EXPECT_TRUE(
        manager.ShowContextMenuResource(OntoforgeUIManager::kFileContextMenu, p.x, p.y, nullptr, FALSE));
    EXPECT_TRUE(Ran(frame, ID_FILE_SAVE));
    EXPECT_FALSE(manager.ShowContextMenuResource(OntoforgeUIManager::kMainMenu, p.x, p.y, frame, FALSE))
        << "only registered menus";

    // By handle: the menu handed over is the popup itself, and it stays the caller's unless the
    // popup destroys it; with its own message the owner takes the command.
    frame->commands.clear();
    HMENU menu = ThreeCommands();
    HMENU popup = GetSubMenu(menu, 0);
    // Three Downs stop at 202, the last entry. The popup itself is passed below, not its parent as
    // in the plain test, where the first submenu is taken.
    TypeWhileOpen({WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN});
    EXPECT_TRUE(manager.ShowContextMenu(popup, p.x, p.y, child, TRUE));
    EXPECT_TRUE(IsMenu(popup));
    ASSERT_TRUE(QoPumpUntil([&] { return !child->commands.empty(); }));
    EXPECT_EQ(child->commands, std::vector<UINT>{202});
    EXPECT_TRUE(frame->commands.empty());
    // RemoveMenu detaches the popup without destroying it, so DestroyMenu on the parent leaves it
    // valid for the next call.
    RemoveMenu(menu, 0, MF_BYPOSITION);
    DestroyMenu(menu);
    TypeWhileOpen({WXK_ESCAPE});
    // The last argument, TRUE, hands the popup over to be destroyed. Escape closes it without a
    // command, yet the result is not null, because the popup was shown.
    EXPECT_NE(manager.ShowPopupMenu(popup, p.x, p.y, child, FALSE, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(popup)) << "destroyed after it was shown";
    QoPumpFor(30);
    EXPECT_TRUE(frame->commands.empty()) << "closed without a choice";
}

TEST_F(ContextMenuTest, ThemedPopupsNeedTheWorkspaceAndItsContextMenuManager)
{
    const POINT p = Inside();
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 200, u"Item");
    {
        OntoforgeUIManager uninitialised;
        EXPECT_FALSE(uninitialised.ShowContextMenuResource(OntoforgeUIManager::kFileContextMenu, p.x, p.y,
                                                           frame, FALSE));
        EXPECT_EQ(uninitialised.ShowPopupMenu(popup, p.x, p.y, frame, FALSE, FALSE), nullptr);
        EXPECT_FALSE(uninitialised.ShowContextMenu(popup, p.x, p.y, frame, FALSE));
    }
    // A workspace without its context-menu manager: nothing registered, nothing shown.
    OntoforgeUIManager manager;
    app.manager = &manager;
    manager.Initialize(&app);
    EXPECT_EQ(app.GetContextMenuManager(), nullptr);
    EXPECT_FALSE(
        manager.ShowContextMenuResource(OntoforgeUIManager::kFileContextMenu, p.x, p.y, frame, FALSE));
    EXPECT_EQ(manager.ShowPopupMenu(popup, p.x, p.y, frame, FALSE, FALSE), nullptr);
    EXPECT_TRUE(IsMenu(popup));
    DestroyMenu(popup);
    QoPumpFor(30);
    EXPECT_TRUE(frame->commands.empty());
}

namespace
{
// Where the at-cursor variants put their popup.
class PositionOfBase : public QoUIManager
{
public:
    BOOL ShowContextMenu(HMENU, int32_t x, int32_t y, CWnd*, BOOL) override
    {
        at = {x, y};
        return TRUE;
    }
    BOOL ShowContextMenuResource(UINT, int32_t x, int32_t y, CWnd*, BOOL) override
    {
        at = {x, y};
        return TRUE;
    }
    POINT at{-1, -1};
};

class PositionOfThemed : public OntoforgeUIManager
{
public:
    BOOL ShowContextMenuResource(UINT, int32_t x, int32_t y, CWnd*, BOOL) override
    {
        at = {x, y};
        return TRUE;
    }
    // ShowContextMenu is not overridden here, so the themed menu variant passes only if the
    // product's own version hands its position on to one of the two overridden calls.
    CMFCPopupMenu* ShowPopupMenu(HMENU, int32_t x, int32_t y, CWnd*, BOOL, BOOL) override
    {
        at = {x, y};
        return nullptr;
    }
    POINT at{-1, -1};
};
} // namespace

TEST_F(ContextMenuTest, AtCursorVariantsTakeThePointerWhereItIsAtTheCall)
{
    PositionOfBase base;
    PositionOfThemed themed;
    const std::vector<std::pair<const char*, std::function<POINT()>>> variants = {
        {"plain menu", [&] { return base.ShowContextMenuAtCursor(nullptr, frame, FALSE), base.at; }},
        {"plain resource", [&] { return base.ShowContextMenuResourceAtCursor(175, frame, FALSE), base.at; }},
        {"themed menu", [&] { return themed.ShowContextMenuAtCursor(nullptr, frame, FALSE), themed.at; }},
        {"themed resource",
         [&] { return themed.ShowContextMenuResourceAtCursor(175, frame, FALSE), themed.at; }},
        {"themed popup",
         [&] { return themed.ShowPopupMenuAtCursor(nullptr, frame, FALSE, FALSE), themed.at; }},
    };
    int offset = 0;
    for (const auto& [what, show] : variants)
    {
        SCOPED_TRACE(what);
        // Each variant gets its own target, (40, 50), then (47, 64), then (54, 78) and so on,
        // because base and themed are shared and a position left from the previous variant must
        // not pass.
        POINT target{40 + offset, 50 + 2 * offset};
        offset += 7;
        frame->ClientToScreen(&target);
        wxUIActionSimulator().MouseMove(target.x, target.y);
        POINT now{};
        // The X server moves the pointer asynchronously, so the test waits until GetCursorPos
        // reports the target.
        ASSERT_TRUE(
            QoPumpUntil([&] { return GetCursorPos(&now) && now.x == target.x && now.y == target.y; }));
        const POINT at = show();
        EXPECT_EQ(at.x, target.x);
        EXPECT_EQ(at.y, target.y);
    }
}
