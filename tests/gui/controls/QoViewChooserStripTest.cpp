// Strips along a side: tab placement from the start offset, tabs scrolled out of the strip, the
// scroll limit and the up-down range, paddings by style, the strip band and the content left free;
// and the edit commands handed to the focused edit field.

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/window.h>

#include "gui/controls/QoFocusedEdit.h"
#include "gui/controls/QoViewChooser.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
// A tab of a fixed size, so that the layout's arithmetic shows.
class FixedTab : public QoViewChooserItem
{
public:
    // The size is settled here and handed out unchanged by Measure, so the numbers expected in the
    // tests follow from the sizes they pass.
    FixedTab(int width, int height) : width(width), height(height) {}
    // Ignores the device context and the strip, so neither font nor caption can shift a tab's
    // size.
    void Measure(RECT* size, CDC*, QoViewChooser*) override { *size = RECT{0, 0, width, height}; }
    int width;
    int height;
};

// A strip whose tabs are given as a plain list of sizes, one tab for each entry in the same order;
// an empty list makes a strip without tabs.
class SideStrip : public QoViewChooser
{
public:
    SideStrip(CWnd* frame, std::vector<SIZE> sizes) : QoViewChooser(nullptr, frame), sizes(std::move(sizes))
    {
    }
    // Each tab goes into two lists: m_items owns it, m_tabs refers to it by raw pointer, so a tab
    // must stay in m_items as long as m_tabs names it.
    void PopulateTabs() override
    {
        int id = 0;
        for (SIZE s : sizes)
        {
            auto tab = std::make_unique<FixedTab>(int(s.cx), int(s.cy));
            // Ids count from 1, so the tab at index 0 has id 1.
            tab->id = ++id;
            tab->strip = this;
            // The raw pointer has to be taken before the move below, which leaves tab empty.
            m_tabs.push_back(tab.get());
            m_items.push_back(std::move(tab));
        }
    }
    std::vector<SIZE> sizes;
};

// Holds one visible 600 x 400 frame and at most one strip on it; a test calls Make to get its
// strip and reads the layout from that.
class ViewChooserStripTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"strips", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 440),
                                   nullptr, 0));
    }
    void TearDown() override
    {
        // The strip is a child of the frame and was given a pointer to it, so it goes first.
        strip.reset();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    // The sides as the tests use them: 0 left, 1 right, 2 top, 3 bottom. A further call replaces
    // the strip, so a reference from an earlier call is then dangling.
    SideStrip& Make(int side, int style, const RECT& rect, std::vector<SIZE> sizes, uint16_t margin = 0)
    {
        strip = std::make_unique<SideStrip>(&frame, std::move(sizes));
        // Set before the window is created, because the tests read the layout right after creation
        // without asking for a new one.
        strip->SetMargin(margin);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference can't do.
        EXPECT_TRUE(strip->CreateStrip(&frame, rect, 4321, style, side));
        return *strip;
    }
    // As a vector in the order left, top, right, bottom, a rectangle compares in one step and a
    // failure prints all four numbers.
    static std::vector<int> Rect(const RECT& r)
    {
        return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
    }

    CWnd frame;
    // Declared after the frame, so it is also destroyed before it.
    std::unique_ptr<SideStrip> strip;
};

// Style 3 has no padding, so the tabs are exactly their measured size.
constexpr int kNoPadding = 3;

TEST_F(ViewChooserStripTest, LeftStripOfThreeTabsInTwoHundredPixelsScrollsUpToTheThird)
{
    // Down a left side the heights add up to the length, 3 * 100 = 300, while the widths only set
    // the thickness: 40 for the widest plus margin 2 gives 42.
    SideStrip& s = Make(0, kNoPadding, CRect(0, 0, 120, 200), {{30, 100}, {40, 100}, {30, 100}}, 2);
    EXPECT_EQ(4321, s.GetDlgCtrlID());
    EXPECT_EQ(2, s.GetScrollLimit()) << "the first tab whose offset, 200, exceeds 300 - 200";
    int lower = -1, upper = -1;
    s.GetArrows().GetRange32(lower, upper);
    EXPECT_EQ(2, lower) << "left and right strips count down";
    EXPECT_EQ(0, upper);
    EXPECT_EQ(300, s.GetTotalWidth());
    EXPECT_EQ(42, s.GetThickness()) << "the widest tab and the margin";
    // From the start offset 1 down the side, across the band from the margin to its far edge - 1.
    EXPECT_EQ((std::vector<int>{2, 1, 41, 101}), Rect(s.GetTabs()[0]->rect));
    EXPECT_EQ((std::vector<int>{2, 101, 41, 201}), Rect(s.GetTabs()[1]->rect));
    EXPECT_EQ((std::vector<int>{2, 201, 41, 301}), Rect(s.GetTabs()[2]->rect));
    EXPECT_EQ((std::vector<int>{2, 0, 42, 200}), Rect(s.GetStripRect()));
    RECT content;
    s.GetContentRect(&content);
    EXPECT_EQ((std::vector<int>{42, 0, 120, 200}), Rect(content));
}

TEST_F(ViewChooserStripTest, TabsBeforeTheFirstVisibleOneTakeNoSpace)
{
    // Along the top the widths add up: 100 + 80 + 60 = 240, which is 90 more than the strip's 150.
    // The first offset above 90 is 100, that of tab 1.
    SideStrip& s = Make(2, kNoPadding, CRect(0, 0, 150, 40), {{100, 20}, {80, 24}, {60, 20}});
    EXPECT_EQ(1, s.GetScrollLimit()) << "offsets 0, 100, 180 against 240 - 150";
    int lower = -1, upper = -1;
    s.GetArrows().GetRange32(lower, upper);
    EXPECT_EQ(0, lower) << "top and bottom strips count up";
    EXPECT_EQ(1, upper);

    // The position counts only while the up-down control is shown.
    s.GetArrows().SetPos32(1);
    s.LayoutTabs();
    EXPECT_EQ((std::vector<int>{1, 0, 101, 23}), Rect(s.GetTabs()[0]->rect));

    // Now position 1 takes effect: tab 0 shrinks to nothing and tab 1 moves to the start offset,
    // spanning 1 to 81, with tab 2 following up to 141.
    s.GetArrows().ShowWindow(SW_SHOW);
    s.LayoutTabs();
    EXPECT_EQ(1, s.GetTabs()[0]->rect.left);
    EXPECT_EQ(1, s.GetTabs()[0]->rect.right) << "an empty rectangle ending at the start offset";
    EXPECT_EQ((std::vector<int>{1, 0, 81, 23}), Rect(s.GetTabs()[1]->rect));
    EXPECT_EQ((std::vector<int>{81, 0, 141, 23}), Rect(s.GetTabs()[2]->rect));
}

TEST_F(ViewChooserStripTest, TabsThatFitNeedNoScrolling)
{
    // The tabs need 200 of 400 pixels. Their height of 20 makes the band, which lies at the lower
    // edge from 30 - 20 = 10 and leaves the 10 pixels above to the content.
    SideStrip& s = Make(3, kNoPadding, CRect(0, 0, 400, 30), {{100, 20}, {100, 20}});
    EXPECT_EQ(0, s.GetScrollLimit());
    EXPECT_EQ((std::vector<int>{0, 10, 400, 30}), Rect(s.GetStripRect())) << "bottom band";
    RECT content;
    s.GetContentRect(&content);
    EXPECT_EQ((std::vector<int>{0, 0, 400, 10}), Rect(content));
}

TEST_F(ViewChooserStripTest, PaddingsFaceTheContentWithTwoPixels)
{
    struct Case
    {
        int style, side;
        // Left, top, right, bottom. A left strip has its content to the right, so there the third
        // number is the 2.
        std::vector<int> padding;
    };
    const Case cases[] = {
        {1, 0, {5, 5, 2, 5}}, {1, 1, {2, 5, 5, 5}}, {2, 2, {5, 5, 5, 2}},
        {2, 3, {5, 2, 5, 5}}, {7, 3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.side);
        SideStrip& s = Make(c.side, c.style, CRect(0, 0, 200, 200), {});
        EXPECT_EQ(c.padding, Rect(s.GetTabPadding()));
        strip.reset();
    }
    // Style 0 grows with the strip's font: half the height of "?" along a top strip.
    SideStrip& s = Make(2, 0, CRect(0, 0, 200, 200), {});
    CClientDC dc(&s);
    RECT q{0, 0, 0, 0};
    // DT_CALCRECT only measures: it sets the rectangle to the text's size and draws nothing.
    dc.DrawText(u"?", 1, &q, DT_CALCRECT | DT_SINGLELINE);
    const int h = int(q.bottom - q.top);
    // The halving is in integers: a height of 15 would give 7 + 2 = 9 at the left and right.
    EXPECT_EQ((std::vector<int>{h / 2 + 2, 2, h / 2 + 2, 2}), Rect(s.GetTabPadding()));
}

TEST_F(ViewChooserStripTest, TheCurrentTabIsNeverNegative)
{
    SideStrip& s = Make(2, kNoPadding, CRect(0, 0, 200, 30), {{50, 20}, {50, 20}});
    s.SetCurrent(-3);
    EXPECT_EQ(0, s.GetCurrentTab());
    s.SetCurrent(1);
    EXPECT_EQ(1, s.GetCurrentTab());
}

// An edit field and a plain window on one frame. The edit commands take no target, they find it by
// the focus, so each test starts with the focus confirmed on the field.
class FocusedEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"edits", WS_POPUP | WS_VISIBLE, CRect(40, 40, 440, 140), nullptr, 0));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 300, 34), &frame, 5));
        ASSERT_TRUE(
            other.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(10, 50, 100, 80), &frame, 6));
        edit.SetWindowText(u"abcdef");
        edit.SetFocus();
        // The focus may arrive only with later events, so the events are pumped until it is there.
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &edit; }));
    }
    void TearDown() override
    {
        edit.DestroyWindow();
        other.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    // The clipboard takes ownership of the data object, so it must not be deleted here; the locker
    // closes the clipboard at the end of the scope.
    static void SetClipboard(const wxString& text)
    {
        wxClipboardLocker lock;
        wxTheClipboard->SetData(new wxTextDataObject(text));
    }
    // Without text on the clipboard the data object stays empty and so does the result.
    static wxString Clipboard()
    {
        wxClipboardLocker lock;
        wxTextDataObject data;
        wxTheClipboard->GetData(data);
        return data.GetText();
    }

    CWnd frame;
    CEdit edit;
    CWnd other;
};

// Records the last Enable call as 1 or 0; -1 means that there was none, which tells "left alone"
// from "disabled".
class RecordingCmdUI : public CCmdUI
{
public:
    void Enable(BOOL on) override { enabled = on != FALSE ? 1 : 0; }
    int enabled = -1;
};

TEST_F(FocusedEditTest, CommandsReachTheFocusedFieldAndChangeItsText)
{
    struct Case
    {
        const char* name;
        int selStart, selEnd;
        // Lambdas without captures convert to this plain pointer, which lets the commands with an
        // argument share the table with those without.
        bool (*command)();
        std::u16string text;
    };
    const Case cases[] = {
        {"cut", 1, 3, [] { return CutInFocusedEdit(); }, u"adef"},
        {"paste over the selection", 0, 2, [] { return PasteInFocusedEdit(); }, u"Xcdef"},
        {"clear the selection", 2, 4, [] { return ClearInFocusedEdit(false); }, u"abef"},
        {"clear without selection deletes nothing", 2, 2, [] { return ClearInFocusedEdit(false); },
         u"abcdef"},
        {"delete after the caret", 2, 2, [] { return ClearInFocusedEdit(true); }, u"abdef"},
        {"delete the selection", 1, 5, [] { return ClearInFocusedEdit(true); }, u"af"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Renewed for every case, since a cut replaces the clipboard: after the first case it
        // holds "bc", which the paste would then insert in place of "X".
        SetClipboard("X");
        edit.SetWindowText(u"abcdef");
        edit.SetSel(c.selStart, c.selEnd);
        // True means that the field took the command, not that the text changed: clearing without
        // a selection returns true as well.
        EXPECT_TRUE(c.command());
        QoPumpFor(10);
        EXPECT_EQ(c.text, edit.QoGetWindowText());
    }
    // A known other text first, so that a copy that does nothing can't pass on what was left
    // there.
    SetClipboard("before");
    edit.SetWindowText(u"abcdef");
    edit.SetSel(2, 5);
    EXPECT_TRUE(CopyInFocusedEdit());
    EXPECT_EQ("cde", Clipboard().utf8_string());
    EXPECT_EQ(u"abcdef", edit.QoGetWindowText());
}

TEST_F(FocusedEditTest, EnablingFollowsTheSelectionAndTheClipboard)
{
    RecordingCmdUI copy, clear, clearAfterCaret, paste;
    edit.SetSel(3, 3);
    EXPECT_TRUE(UpdateEditCommandForFocusedEdit(&copy));
    EXPECT_EQ(0, copy.enabled) << "no selection, nothing to copy";
    EXPECT_TRUE(UpdateClearForFocusedEdit(false, &clear));
    EXPECT_EQ(0, clear.enabled);
    // With true the command can delete the character after the caret even without a selection; the
    // update still reports itself handled but makes no Enable call.
    EXPECT_TRUE(UpdateClearForFocusedEdit(true, &clearAfterCaret));
    EXPECT_EQ(-1, clearAfterCaret.enabled) << "left as it is";
    edit.SetSel(1, 4);
    // The same recorder as before, so the 1 has to replace the 0 from the empty selection.
    EXPECT_TRUE(UpdateEditCommandForFocusedEdit(&copy));
    EXPECT_EQ(1, copy.enabled);
    SetClipboard("text");
    EXPECT_TRUE(UpdatePasteForFocusedEdit(&paste));
    EXPECT_EQ(1, paste.enabled);
}

TEST_F(FocusedEditTest, WithTheFocusElsewhereTheViewHandlesTheCommand)
{
    other.SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() != &edit; }));
    // The field keeps text and a selection, so a command that ignored the focus would have
    // something to act on and the unchanged text below would fail.
    edit.SetSel(0, 3);
    RecordingCmdUI ui;
    EXPECT_FALSE(CopyInFocusedEdit());
    EXPECT_FALSE(CutInFocusedEdit());
    EXPECT_FALSE(PasteInFocusedEdit());
    EXPECT_FALSE(ClearInFocusedEdit(true));
    EXPECT_FALSE(UpdateEditCommandForFocusedEdit(&ui));
    EXPECT_FALSE(UpdatePasteForFocusedEdit(&ui));
    EXPECT_FALSE(UpdateClearForFocusedEdit(false, &ui));
    // One recorder served all three updates, so -1 shows that none of them touched it.
    EXPECT_EQ(-1, ui.enabled);
    EXPECT_EQ(u"abcdef", edit.QoGetWindowText());
}

} // namespace
