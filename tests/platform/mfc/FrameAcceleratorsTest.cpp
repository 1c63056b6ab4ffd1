// A frame's accelerator table: the keys of its windows become its commands before the windows see
// them, commands its menus would show disabled are not run, and the keyboard manager's tables win.

#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "platform/mfc/Accelerators.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Registry.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"

// Handles the commands in `handled`, reports those in `disabled` disabled, and remembers each run
// with the high word of its WM_COMMAND (1: a key's).
class KeysFrame : public CFrameWnd
{
public:
    std::set<UINT> handled{ID_FILE_OPEN, ID_FILE_NEW, ID_EDIT_CLEAR};
    // An id must also be in `handled` to count here, since OnCmdMsg passes the others to the base
    // class before it looks at this set.
    std::set<UINT> disabled{ID_FILE_NEW};
    std::vector<std::pair<UINT, UINT>> commands;

protected:
    BOOL OnCmdMsg(UINT id, int code, void* extra) override
    {
        if (handled.count(id) == 0)
            return CFrameWnd::OnCmdMsg(id, code, extra);
        if (code == int(CN_UPDATE_COMMAND_UI))
        {
            if (disabled.count(id) != 0)
                static_cast<CCmdUI*>(extra)->Enable(FALSE);
            return disabled.count(id) != 0;
        }
        // A call with `extra` set is answered TRUE but not recorded, so asking about a command
        // does not count as running it. The high word of WM_COMMAND is 1 for an accelerator and 0
        // for a menu, which lets the tests see where a run came from.
        if (extra == nullptr)
            commands.push_back({id, UINT(HIWORD(GetCurrentMessage()->wParam))});
        return TRUE;
    }
};

// A window inside the frame that remembers the keys it was given.
class KeysChild : public CWnd
{
public:
    std::vector<WPARAM> keys;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN)
            keys.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives a test a shown frame with resource 128, a child window inside it and a registry folder of
// its own. Key() calls the frame's PreTranslateMessage directly, so its result tells whether the
// frame took the key, and `commands` tells what ran.
class FrameAcceleratorsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
        frame = Frame(128);
        child = new KeysChild;
        ASSERT_TRUE(child->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 300, 200}, frame, 100));
    }
    void TearDown() override
    {
        // Key() leaves Ctrl forced to 0 or 1 after it returns; this keeps that state from reaching
        // the next test.
        QoOverrideKeyState(VK_CONTROL, -1);
        // The child goes while its parent still exists. The test deletes it by hand, whereas the
        // frames delete themselves with their windows.
        child->DestroyWindow();
        delete child;
        for (KeysFrame* made : frames)
            made->DestroyWindow();
        QoPumpFor(20);
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }
    KeysFrame* Frame(UINT resourceId)
    {
        auto* made = new KeysFrame;
        EXPECT_TRUE(made->LoadFrame(resourceId, WS_OVERLAPPEDWINDOW));
        made->ShowWindow(SW_SHOW);
        QoPumpFor(50);
        frames.push_back(made);
        return made;
    }
    // The key as the frame sees it on its way from the window that has it.
    BOOL Key(CFrameWnd* to, CWnd* from, WPARAM key, bool control)
    {
        // A WM_KEYDOWN carries the key but not Ctrl, so the modifier has to be set apart from the
        // message, in both directions.
        QoOverrideKeyState(VK_CONTROL, control ? 1 : 0);
        MSG message{from->GetSafeHwnd(), WM_KEYDOWN, key, 1, 0, {0, 0}};
        return to->PreTranslateMessage(&message);
    }

    TempFolder folder;
    CWinAppEx app{u"Ontoforge"};
    std::vector<KeysFrame*> frames;
    KeysFrame* frame = nullptr;
    KeysChild* child = nullptr;
};

TEST_F(FrameAcceleratorsTest, KeysOfTheTableRunTheFramesEnabledCommands)
{
    struct Case
    {
        const char* what;
        WPARAM key;
        bool control;
        BOOL autoEnable;
        UINT command; // 0: the key is not translated and stays the window's
    } cases[] = {
        {"Ctrl+O", 'O', true, TRUE, ID_FILE_OPEN},
        {"O alone", 'O', false, TRUE, 0},
        {"Delete", VK_DELETE, false, TRUE, ID_EDIT_CLEAR},
        {"Ctrl+N, disabled by its handler", 'N', true, TRUE, 0},
        {"Ctrl+S, no handler: disabled as in the menus", 'S', true, TRUE, 0},
        {"Ctrl+S without automatic disabling", 'S', true, FALSE, ID_FILE_SAVE},
        {"Ctrl+N stays disabled", 'N', true, FALSE, 0},
        {"Ctrl+Q, no key of the table", 'Q', true, TRUE, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->commands.clear();
        // With TRUE a command without a handler counts as disabled, which stops Ctrl+S. With FALSE
        // Ctrl+S goes out, while Ctrl+N is still refused because its handler disables it.
        frame->m_bAutoMenuEnable = c.autoEnable;
        EXPECT_EQ(Key(frame, child, c.key, c.control), c.command != 0 ? TRUE : FALSE);
        // ID_FILE_SAVE is not in `handled`, so OnCmdMsg passes it on without recording it; the
        // TRUE from Key() is the one sign that it was sent.
        if (c.command == ID_FILE_SAVE)
            EXPECT_TRUE(frame->commands.empty()) << "sent, though nothing here runs it";
        else if (c.command != 0)
            EXPECT_EQ(frame->commands, (std::vector<std::pair<UINT, UINT>>{{c.command, 1}}));
        else
            EXPECT_TRUE(frame->commands.empty());
    }
}

TEST_F(FrameAcceleratorsTest, OnlyTheFramesOwnWindowsAndTableCount)
{
    // This frame has the same table as the first, so when the first refuses its key the reason is
    // the window, not a missing entry.
    KeysFrame* other = Frame(128);
    KeysFrame* plain = Frame(0);
    EXPECT_FALSE(Key(frame, other, 'O', true)) << "a key of another top-level window";
    EXPECT_FALSE(Key(plain, plain, 'O', true)) << "a frame without a table";
    EXPECT_TRUE(Key(other, other, 'O', true)) << "the frame's own key";
    EXPECT_TRUE(frame->commands.empty());
    EXPECT_TRUE(plain->commands.empty());
    EXPECT_EQ(other->commands.size(), 1u);
}

TEST_F(FrameAcceleratorsTest, TheKeyboardManagersTableReplacesTheResources)
{
    ASSERT_TRUE(app.InitKeyboardManager());
    app.GetKeyboardManager()->SetAccelerators(128, {{FVIRTKEY | FCONTROL, 'R', WORD(ID_FILE_OPEN)}});
    EXPECT_FALSE(Key(frame, child, 'O', true));
    EXPECT_TRUE(Key(frame, child, 'R', true));
    EXPECT_EQ(frame->commands, (std::vector<std::pair<UINT, UINT>>{{ID_FILE_OPEN, 1}}));
    // Back to the resource's table, which the frame takes at the next key.
    app.GetKeyboardManager()->SetAccelerators(128, {});
    // Ctrl+R made the first entry in `commands`, so this key makes the second.
    EXPECT_TRUE(Key(frame, child, 'O', true));
    EXPECT_EQ(frame->commands.size(), 2u);
}

TEST_F(FrameAcceleratorsTest, TypedKeysReachTheFrameBeforeTheWindow)
{
    // The keys here are real input that travels through the toolkit, unlike the messages made by
    // Key().
    child->SetFocus();
    wxUIActionSimulator input;
    POINT inside{50, 50};
    child->ClientToScreen(&inside);
    input.MouseMove(inside.x, inside.y);
    QoPumpFor(100);
    input.Char('o', wxMOD_CONTROL);
    input.Char('x');
    // The wait ends at the first key the child gets, which may be Ctrl itself. The pumping after
    // it lets the rest arrive, and the counts look for single keys instead of comparing the whole
    // list.
    ASSERT_TRUE(QoPumpUntil([&] { return !child->keys.empty(); }));
    QoPumpFor(50);
    EXPECT_EQ(frame->commands, (std::vector<std::pair<UINT, UINT>>{{ID_FILE_OPEN, 1}}));
    EXPECT_EQ(std::count(child->keys.begin(), child->keys.end(), WPARAM('O')), 0) << "taken by the frame";
    EXPECT_EQ(std::count(child->keys.begin(), child->keys.end(), WPARAM('X')), 1);
}
