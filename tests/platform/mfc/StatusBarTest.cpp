/*
 * Checks the panes of CMFCStatusBar and the typed values of CSettingsStore. The status bar tests
 * set a text, a width or a lock key and read the outcome from the bar and often from the toolkit's
 * status bar below it as well, so that the two must agree. Indicators change in an update pass,
 * which a test either calls directly or waits for while pumping messages. The store tests point
 * the registry at a temporary folder and forget the loaded hives before and after each test, so no
 * value passes from one test to the next.
 */
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include "platform/mfc/SettingsStore.h"
#include "platform/win32/Registry.h"
#include "tests/platform/mfc/BarsTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

using namespace bars_test;

namespace
{
// A status bar whose lock keys are what the test says.
class KeyStatusBar : public CMFCStatusBar
{
public:
    // The virtual keys taken to be on; a new set shows at the next update pass.
    std::set<UINT> on;

protected:
    // Answers from the set, so the indicators do not depend on the state of the real keyboard.
    bool QoIsKeyToggled(UINT key) const override { return on.count(key) != 0; }
};

class StatusBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = MakeFrame(record);
        ASSERT_NE(nullptr, frame);
        // Lets the messages of the frame's creation run before the test looks at it.
        QoPumpFor(20);
    }
    void TearDown() override
    {
        // The frame is null when SetUp failed, and TearDown runs even then.
        if (frame != nullptr)
            frame->DestroyWindow();
        // Handles what the destruction left in the queue while record, which the frame writes to,
        // still exists.
        QoPumpFor(20);
    }

    FrameRecord record;
    TestFrame* frame = nullptr;
};

TEST_F(StatusBarTest, IndicatorsShowTheLockKeysThatAreOn)
{
    KeyStatusBar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 60600));
    // The separator makes pane 0, the message pane, so the lock keys have panes 1 to 3.
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    ASSERT_TRUE(bar.SetIndicators(indicators, 4));
    ASSERT_EQ(4, bar.GetCount());
    EXPECT_EQ(4, bar.QoGetStatusBar()->GetFieldsCount());
    EXPECT_EQ(ID_INDICATOR_NUM, bar.GetItemID(2));
    EXPECT_EQ(3, bar.CommandToIndex(ID_INDICATOR_SCRL));
    // The separator gets its stretching, borderless style from SetIndicators; nothing here asks
    // for it.
    EXPECT_EQ(SBPS_NOBORDERS | SBPS_STRETCH, bar.GetPaneStyle(0));

    struct Case
    {
        std::set<UINT> on;
        std::vector<std::u16string> shown; // CAP, NUM, SCRL
    };
    // No key, one, two together and three together, so that a pane following another pane's key
    // would show.
    const Case cases[] = {
        {{}, {u"", u"", u""}},
        {{VK_CAPITAL}, {u"CAP", u"", u""}},
        {{VK_NUMLOCK, VK_SCROLL}, {u"", u"NUM", u"SCRL"}},
        {{VK_CAPITAL, VK_NUMLOCK, VK_SCROLL}, {u"CAP", u"NUM", u"SCRL"}},
    };
    for (const Case& c : cases)
    {
        bar.on = c.on;
        bar.OnUpdateCmdUI(frame, FALSE);
        for (int i = 0; i < 3; ++i)
        {
            // The table leaves out the message pane, so entry i belongs to pane i + 1.
            EXPECT_EQ(Utf8(c.shown[size_t(i)]), Utf8(bar.GetPaneText(i + 1))) << "pane " << i + 1;
            EXPECT_EQ(Utf8(c.shown[size_t(i)]), bar.QoGetStatusBar()->GetStatusText(i + 1).utf8_string());
        }
    }
    // Idle time asks by itself.
    bar.on = {};
    // The last case left the three keys on and nothing calls the update here, so the texts can
    // vanish only through the idle pass.
    EXPECT_TRUE(QoPumpUntil([&] { return bar.GetPaneText(1).empty() && bar.GetPaneText(3).empty(); }));
    // The bar is a local object in a window that outlives it; its own window must be gone before
    // the object is.
    bar.DestroyWindow();
}

// Presses and releases the key through xdotool and waits for the tool to end, so the key has been
// sent before the caller starts to pump.
void PressKey(const char* key)
{
    ChildProcess tool({"/usr/bin/xdotool", "key", key});
    tool.Wait();
}

// The X server's own lock state, as a user pressing Caps Lock or Num Lock sets it.
TEST_F(StatusBarTest, LocksPressedOnTheKeyboardShowTheirIndicators)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    CMFCStatusBar& bar = frame->m_status;
    struct Lock
    {
        const char* key;
        int pane;
        const char16_t* shown;
    };
    const Lock locks[] = {{"Caps_Lock", 1, u"CAP"}, {"Num_Lock", 2, u"NUM"}};
    for (const Lock& lock : locks)
    {
        // A press toggles the lock, so one that was on at the start would turn the expectations
        // below round.
        ASSERT_TRUE(QoPumpUntil([&] { return bar.GetPaneText(lock.pane).empty(); })) << lock.key << " is off";
        PressKey(lock.key);
        // The lock stays on after the key is released.
        EXPECT_TRUE(QoPumpUntil([&] { return bar.GetPaneText(lock.pane) == lock.shown; }, 5000)) << lock.key;
        // Pumps on for a while, so that a text shown merely during the press would be gone again.
        QoPumpFor(100);
        EXPECT_EQ(Utf8(lock.shown), Utf8(bar.GetPaneText(lock.pane))) << lock.key;
        for (const Lock& other : locks)
        {
            // Compared by address: both loops run over the same array, and the lock just pressed
            // is left out.
            if (&other != &lock)
            {
                EXPECT_EQ("", Utf8(bar.GetPaneText(other.pane))) << lock.key << " shows " << other.key;
            }
        }
        // The second press switches the lock off, which leaves the keyboard as it was found and
        // the pane empty for the next round.
        PressKey(lock.key);
        EXPECT_TRUE(QoPumpUntil([&] { return bar.GetPaneText(lock.pane).empty(); }, 5000)) << lock.key;
    }
}

TEST_F(StatusBarTest, PanesAreAsWideAsTheirTextAndTheMessagePaneStretches)
{
    CMFCStatusBar& bar = frame->m_status;
    // The pane rectangles below depend on the bar's width, which the layout sets.
    frame->RecalcLayout();
    CRect message, caps, scroll;
    bar.GetItemRect(0, &message);
    bar.GetItemRect(1, &caps);
    bar.GetItemRect(3, &scroll);
    CRect client;
    bar.GetClientRect(&client);
    EXPECT_GT(message.Width(), client.Width() / 2) << "the message pane takes what is left";
    EXPECT_GT(caps.Width(), 0);
    EXPECT_GT(scroll.Width(), caps.Width()) << "SCRL is the longer text";
    EXPECT_LE(scroll.right, client.right);

    // Measured with the bar's own font, a pane's text fits its pane.
    CClientDC dc(&bar);
    // Without the bar's font the text would be measured in the device context's default one. The
    // old font goes back in before the context ends.
    CFont* old = dc.SelectObject(bar.GetFont());
    const CSize text = dc.GetTextExtent(u"SCRL", 4);
    dc.SelectObject(old);
    EXPECT_GE(scroll.Width(), text.cx);
    // The pane may be wider than its text by at most 16 pixels.
    EXPECT_LE(scroll.Width(), text.cx + 16);

    bar.SetPaneWidth(1, 90);
    EXPECT_EQ(90, bar.GetPaneWidth(1));
    CRect wider;
    bar.GetItemRect(1, &wider);
    EXPECT_GT(wider.Width(), caps.Width());
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(ID_INDICATOR_CAPS, id);
    EXPECT_EQ(90, width);

    CRect none;
    // The bar has panes 0 to 3. For pane 7 the rectangle comes back empty and a text is refused.
    bar.GetItemRect(7, &none);
    EXPECT_TRUE(none.IsRectEmpty());
    EXPECT_FALSE(bar.SetPaneText(7, u"x"));
    EXPECT_FALSE(bar.SetIndicators(nullptr, 2));
}

// A pane fitted to its text, as the main window fits its key indicators (the text's width and 4),
// shows the whole text: the toolkit draws it inside the field's borders after a margin, so the
// field is wider than the pane by what the toolkit takes; the pane's width reads back as set.
TEST_F(StatusBarTest, APaneFittedToItsTextShowsItWhole)
{
    KeyStatusBar bar;
    // With the three locks on, each indicator pane has a text to measure.
    bar.on = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL};
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 60601));
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    ASSERT_TRUE(bar.SetIndicators(indicators, 4));
    bar.SetWindowPos(nullptr, 0, 0, 400, 24, SWP_NOZORDER);
    // Puts the texts into the panes before their widths are worked out.
    bar.OnUpdateCmdUI(frame, FALSE);
    wxStatusBar* toolkit = bar.QoGetStatusBar();

    CClientDC dc(&bar);
    CFont* old = dc.SelectObject(bar.GetFont());
    struct Case
    {
        int pane;
        const char16_t* text;
        int room; // the pane's width less the text's
        bool whole;
    };
    // Pane 1 is fitted three times: 4 wider than its text, exactly as wide and 8 narrower. Only
    // the last may cut the text.
    const Case cases[] = {
        {1, u"CAP", 4, true},    {2, u"NUM", 4, true},  {3, u"SCRL", 4, true},
        {1, u"CAP", 0, true},    {3, u"SCRL", 30, true},
        {1, u"CAP", -8, false}, // too narrow: the check does see what is drawn
    };
    for (const Case& c : cases)
    {
        const std::u16string text = c.text;
        ASSERT_EQ(Utf8(text), Utf8(bar.GetPaneText(c.pane)));
        const int textWidth = dc.GetTextExtent(text.c_str(), int(text.size())).cx;
        // For a text 30 wide, a room of 4 gives 34, and one of -8 gives 22.
        const int width = textWidth + c.room;
        bar.SetPaneInfo(c.pane, bar.GetItemID(c.pane), 0, width);
        // The toolkit notes while drawing whether it shortened a text, so the field must be
        // painted at its new width before IsEllipsized is asked.
        toolkit->Refresh();
        toolkit->Update();
        QoPumpFor(30);

        UINT id = 0, style = 0;
        int readBack = 0;
        bar.GetPaneInfo(c.pane, id, style, readBack);
        EXPECT_EQ(width, readBack) << Utf8(text) << " " << c.room;
        EXPECT_EQ(width, bar.GetPaneWidth(c.pane)) << Utf8(text) << " " << c.room;
        EXPECT_EQ(c.whole, !toolkit->GetField(c.pane).IsEllipsized()) << Utf8(text) << " " << c.room;
        EXPECT_EQ(Utf8(text), toolkit->GetStatusText(c.pane).utf8_string());
        // The field holds the pane's width inside its borders and text margins.
        wxRect field;
        ASSERT_TRUE(toolkit->GetFieldRect(c.pane, field));
        if (c.whole)
        {
            // Two pixels come off at each side before the text has to fit; the case that is too
            // narrow is left out.
            EXPECT_GE(field.width - 2 * 2, textWidth) << Utf8(text) << " " << c.room;
        }
    }
    dc.SelectObject(old);

    // The message pane's width is what its text has: its field less the margins, and it shrinks
    // by what a wider indicator takes.
    wxRect message;
    ASSERT_TRUE(toolkit->GetFieldRect(0, message));
    EXPECT_EQ(message.width - 2 * 2, bar.GetPaneWidth(0));
    const int before = bar.GetPaneWidth(0);
    // The bar's whole width stays the same, so 20 more for pane 3 is 20 less for the message pane.
    bar.SetPaneWidth(3, bar.GetPaneWidth(3) + 20);
    EXPECT_EQ(before - 20, bar.GetPaneWidth(0));
    bar.DestroyWindow();
}

TEST_F(StatusBarTest, TheFramesMessagesGoToTheMessagePane)
{
    frame->SetMessageText(u"Loading the ontology");
    EXPECT_EQ("Loading the ontology", Utf8(frame->m_status.GetPaneText(0)));
    EXPECT_EQ("Loading the ontology", frame->m_status.QoGetStatusBar()->GetStatusText(0).utf8_string());
    // The message must not spill over into the indicator beside it.
    EXPECT_EQ("", Utf8(frame->m_status.GetPaneText(1)));
    frame->m_status.SetPaneText(0, u"Ready");
    EXPECT_EQ("Ready", frame->m_status.QoGetStatusBar()->GetStatusText(0).utf8_string());
}

// A registry of its own for each test.
class SettingsStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The variable comes first: hives forgotten before it is set could be loaded again from
        // the former place.
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
    }
    void TearDown() override
    {
        // Drops what was loaded from this test's folder, so the next test starts without it.
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }

    TempFolder folder;
};

TEST_F(SettingsStoreTest, ValuesReadBackOnlyAsTheTypeTheyWereWritten)
{
    {
        // The second argument decides about writing: FALSE here allows it, TRUE below makes a
        // store for reading. This store ends with the block, before the values are read back.
        CSettingsStore store(FALSE, FALSE);
        ASSERT_TRUE(store.CreateKey(u"Software\\Morvane Tests\\Store\\Section"));
        // The 0 in the middle would cut the value short if it were handled as text.
        const BYTE bytes[] = {1, 2, 0, 255};
        EXPECT_TRUE(store.Write(u"Number", 42));
        EXPECT_TRUE(store.Write(u"Negative", -3));
        EXPECT_TRUE(store.Write(u"Text", u"some text"));
        EXPECT_TRUE(store.Write(u"Bytes", bytes, 4));
    }
    // Makes the store below load the values afresh instead of finding them in memory.
    QoRegistryForgetHives();
    CSettingsStore store(FALSE, TRUE);
    ASSERT_TRUE(store.Open(u"Software\\Morvane Tests\\Store\\Section"));
    int number = -1;
    DWORD unsignedNumber = 0;
    std::u16string text = u"default";
    // Starts with a byte of its own, so a read that appended instead of replacing would show.
    std::vector<BYTE> bytes{9};
    EXPECT_TRUE(store.Read(u"Number", number));
    EXPECT_EQ(42, number);
    EXPECT_TRUE(store.Read(u"Negative", number));
    EXPECT_EQ(-3, number);
    EXPECT_TRUE(store.Read(u"Text", text));
    EXPECT_EQ("some text", Utf8(text));
    EXPECT_TRUE(store.Read(u"Bytes", bytes));
    EXPECT_EQ((std::vector<BYTE>{1, 2, 0, 255}), bytes);

    // Another type than asked for reads as missing, and the default stays.
    struct Case
    {
        const char16_t* name;
        std::function<bool()> read;
    };
    // The type of the captured variable picks the overload of Read, and so the type asked for.
    const Case wrong[] = {
        {u"Text", [&] { return store.Read(u"Text", number) != FALSE; }},
        {u"Bytes", [&] { return store.Read(u"Bytes", unsignedNumber) != FALSE; }},
        {u"Number", [&] { return store.Read(u"Number", text) != FALSE; }},
        {u"Number", [&] { return store.Read(u"Number", bytes) != FALSE; }},
        {u"Missing", [&] { return store.Read(u"Missing", number) != FALSE; }},
    };
    // New values that were never stored: a failed read that still wrote to its variable would be
    // noticed.
    number = 7;
    text = u"kept";
    bytes = {5};
    for (const Case& c : wrong)
        EXPECT_FALSE(c.read()) << Utf8(c.name);
    EXPECT_EQ(7, number);
    EXPECT_EQ("kept", Utf8(text));
    EXPECT_EQ(std::vector<BYTE>{5}, bytes);

    EXPECT_FALSE(store.Write(u"Number", 1)) << "a read-only store writes nothing";
    EXPECT_FALSE(store.CreateKey(u"Software\\Morvane Tests\\Store\\Other"));
    // Opening fails as well, so the refused CreateKey left no key behind.
    EXPECT_FALSE(store.Open(u"Software\\Morvane Tests\\Store\\Other"));
}

TEST_F(SettingsStoreTest, ADoubledBackslashNamesTheSameKey)
{
    CSettingsStore store(FALSE, FALSE);
    // In the path itself two backslashes stand before GlobalView; the empty name between them must
    // not become a key.
    ASSERT_TRUE(store.CreateKey(u"Software\\Morvane Tests\\App\\Workspace\\\\GlobalView"));
    EXPECT_TRUE(store.Write(u"Valid", 1));
    // Opened while the first store still has its key open: the value is visible without closing
    // the writer.
    CSettingsStore reader(FALSE, TRUE);
    ASSERT_TRUE(reader.Open(u"Software\\Morvane Tests\\App\\Workspace\\GlobalView"));
    int valid = 0;
    EXPECT_TRUE(reader.Read(u"Valid", valid));
    EXPECT_EQ(1, valid);
    ASSERT_TRUE(reader.Open(u"Software\\Morvane Tests\\App\\Workspace"));
    EXPECT_EQ(std::vector<std::u16string>{u"GlobalView"}, reader.QoGetSubKeys()) << "no key without a name";
}

TEST_F(SettingsStoreTest, KeysAreDeletedWithWhatIsBelowThemOnlyWhenAsked)
{
    CSettingsStore store(FALSE, FALSE);
    ASSERT_TRUE(store.CreateKey(u"Software\\Morvane Tests\\Tree\\A\\B"));
    ASSERT_TRUE(store.CreateKey(u"Software\\Morvane Tests\\Tree\\A\\C"));
    // Goes into the key created last, C; CreateKey makes its key the current one.
    EXPECT_TRUE(store.Write(u"Value", 1));
    EXPECT_TRUE(store.DeleteValue(u"Value"));
    // The value is gone by now, and deleting a missing value reports failure.
    EXPECT_FALSE(store.DeleteValue(u"Value"));
    store.Close();
    EXPECT_FALSE(store.DeleteKey(u"Software\\Morvane Tests\\Tree\\A")) << "it has sub-keys";
    // The refused deletion took nothing away: B is still there.
    EXPECT_TRUE(store.Open(u"Software\\Morvane Tests\\Tree\\A\\B"));
    store.Close();
    // With TRUE the keys B and C go together with A; Tree above them stays.
    EXPECT_TRUE(store.DeleteKey(u"Software\\Morvane Tests\\Tree\\A", TRUE));
    EXPECT_FALSE(store.Open(u"Software\\Morvane Tests\\Tree\\A\\B"));
    EXPECT_FALSE(store.Open(u"Software\\Morvane Tests\\Tree\\A"));
    EXPECT_TRUE(store.Open(u"Software\\Morvane Tests\\Tree"));
}
} // namespace
