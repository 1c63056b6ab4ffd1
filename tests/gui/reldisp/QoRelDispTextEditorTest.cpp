// The text editor of an item window under real input: the hooks called for a double click, Enter,
// Escape, Tab past check boxes and the focus taken away, the caret where the user clicked, the
// editor following the scroll and clipped to the visible area, and a long text without blanks.
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"
#include "gui/reldisp/QoRelDispTextEditor.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/gui/reldisp/EditorTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
std::string Ascii(const QoString& text)
{
    std::string s;
    for (char16_t c : std::u16string(text.c_str()))
        s += c < 0x80 ? char(c) : '?';
    return s;
}

wxImage GrabItemWindow(CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    wxBitmap shot(client.Width(), client.Height(), 24);
    {
        wxClientDC source(window.QoGetWxWindow());
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, client.Width(), client.Height(), &source, 0, 0);
    }
    return shot.ConvertToImage();
}

// The box of the dark pixels (black text on a light ground) inside an area of the picture.
CRect DarkBox(const wxImage& image, const RECT& area)
{
    CRect box(area.right, area.bottom, area.left, area.top);
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, image.GetHeight()); ++y)
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, image.GetWidth()); ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128)
            {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.left < box.right ? box : CRect();
}

// Items of three cells: a text, a check box and a second text. Every hook of the editing protocol
// is written to the log as it is called.
class EditView : public QoRelDispItemViewBase_GridItem
{
public:
    using QoRelDispItemViewBase_GridItem::QoRelDispItemViewBase_GridItem;
    SIZE GetGridSize(QoRelDispItem) override { return SIZE{3, 1}; }
    int GetCellKind(QoRelDispItem, const QoRelDispCell& cell) override { return cell.x == 1 ? 10 : 1; }
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell& cell) override
    {
        if (cell.x == 1)
            return QoRelDispTextValue(u"");
        return QoRelDispTextValue(texts[{item, cell.x}].c_str());
    }
    void SetCellValue(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text) override
    {
        Log("set " + std::to_string(cell.x) + " " + Ascii(text));
        texts[{item, cell.x}] = text.c_str();
    }
    CPen* GetCellLinePen(QoRelDispItem, const QoRelDispCell&, bool) override { return nullptr; }
    bool GetFixedCellSize(QoRelDispItem, const QoRelDispCell& cell, SIZE& size) override
    {
        if (measured && cell.x == 0)
            return false;
        size = SIZE{cell.x == 1 ? 24 : (cell.x == 0 ? firstWidth : 90), 24};
        return true;
    }
    bool IsCellEditable(QoRelDispItem, const QoRelDispCell&) override { return true; }
    bool OnBeforeCellEdit(QoRelDispItem, const QoRelDispCell& cell, bool byMouse) override
    {
        Log("before " + std::to_string(cell.x) + (byMouse ? " mouse" : " keys"));
        return false;
    }
    void OnBeginEdit(QoRelDispItem, const QoRelDispCell& cell) override
    {
        Log("begin " + std::to_string(cell.x));
    }
    void OnEditStarted(QoRelDispItem, const QoRelDispCell& cell) override
    {
        Log("started " + std::to_string(cell.x));
    }
    void OnBeforeEndEdit(QoRelDispItem, const QoRelDispCell& cell, bool commit) override
    {
        Log("before-end " + std::to_string(cell.x) + (commit ? " commit" : " cancel"));
    }
    void OnEndEdit(QoRelDispItem item, const QoRelDispCell& cell, bool commit) override
    {
        QoRelDispItemViewBase_GridItem::OnEndEdit(item, cell, commit);
        Log("end " + std::to_string(cell.x) + (commit ? " commit" : " cancel"));
    }
    bool CanEndEdit(bool commit, bool forced) override
    {
        Log(std::string("can-end ") + (commit ? "commit" : "cancel") + (forced ? " forced" : ""));
        return canEnd;
    }
    bool CommitOnFocusLoss(QoRelDispItem, const QoRelDispCell&) override { return commitOnFocusLoss; }
    bool KeepEditOnRejectedFocusLoss(QoRelDispItem, const QoRelDispCell&) override { return keepOnRejected; }
    void OnEditTextChanged(QoRelDispItem, const QoRelDispCell&, const QoString& text) override
    {
        Log("changed " + Ascii(text));
    }
    bool IsCellOpaque(QoRelDispItem, const QoRelDispCell&) override { return opaque; }
    bool HasPlaceholder(QoRelDispItem, const QoRelDispCell&) override { return !placeholder.empty(); }
    QoString GetPlaceholderText(QoRelDispItem, const QoRelDispCell&) override
    {
        return QoString(placeholder.c_str());
    }
    COLORREF GetPlaceholderColor(QoRelDispItem, const QoRelDispCell&) override { return RGB(0, 160, 0); }
    void DrawCellBackground(QoRelDispItem, const QoRelDispCell&, CDC* dc, SIZE size) override
    {
        dc->FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 255, 180));
    }

    void Log(const std::string& entry) { log.push_back(entry); }
    std::string TakeLog() { return TakeJoinedLog(log); }

    std::map<std::pair<QoRelDispItem, long>, std::u16string> texts;
    std::vector<std::string> log;
    bool canEnd = true;
    bool commitOnFocusLoss = false;
    bool keepOnRejected = false;
    bool opaque = true;
    std::u16string placeholder;
    LONG firstWidth = 90;
    // The first text is measured instead of given a fixed size.
    bool measured = false;
};

class EditWindow : public SingleViewWindow<EditView, 30>
{
public:
    void AfterPaint(CDC*) override { ++paints; }

    int paints = 0;
};

class TextEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (QoRelDispItem item = 1; item <= 30; ++item)
        {
            w.view.texts[{item, 0}] = u"first " + std::u16string(1, char16_t(u'a' + item % 26));
            w.view.texts[{item, 2}] = u"second";
        }
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"editor", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 300), nullptr, 0));
        ASSERT_TRUE(w.Create(&frame, 10, 10, 300, 200, false, true, 1, false));
        ASSERT_TRUE(other.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(330, 10, 400, 60), &frame, 2));
        w.SetAutoScroll(SB_VERT, true);
        w.RelayoutAll(nullptr);
        w.SetFocus();
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &w; }));
        QoPumpFor(50);
        w.view.log.clear();
    }
    void TearDown() override
    {
        w.EndEditForced(false);
        w.DestroyWindow();
        other.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    // The cell's rectangle in window client coordinates.
    RECT ClientCell(QoRelDispItem item, int x)
    {
        return ClientCellRect(w, w.view, item, QoRelDispCell{x, 0});
    }
    void MoveTo(POINT client) { MovePointerTo(input, w, client); }
    CEdit* Field() { return static_cast<CEdit*>(w.view.GetTextEditWindow()); }
    bool Editing() { return Field() != nullptr && CWnd::GetFocus() == Field(); }
    void OpenByKeys(QoRelDispItem item)
    {
        w.SelectItem(item, true, false);
        QoPumpFor(20);
        input.Char(WXK_F2);
        ASSERT_TRUE(QoPumpUntil([&] { return Editing(); }));
        QoPumpFor(30);
    }

    CWnd frame;
    EditWindow w;
    CWnd other;
    wxUIActionSimulator input;
};

// The point lies below the line of text (the cell is higher than the line): the caret still goes
// to the clicked character of that line.
TEST_F(TextEditorTest, ADoubleClickOpensTheEditorWithTheCaretAtTheClickedCharacter)
{
    const RECT cell = ClientCell(3, 0);
    // Just right of the left edge of the third character's box.
    CClientDC dc(&w);
    dc.SelectObject(w.view.GetCellFont(3, QoRelDispCell{0, 0}));
    const LONG before = dc.GetTextExtent(u"fi", 2).cx;
    const LONG third = dc.GetTextExtent(u"fir", 3).cx - before;
    MoveTo(POINT{cell.left + w.view.GetMargin() + before + third / 3, (cell.top + cell.bottom) / 2});
    input.MouseDblClick();
    ASSERT_TRUE(QoPumpUntil([&] { return Editing(); }));
    QoPumpFor(50);
    EXPECT_EQ(w.view.TakeLog(), "before 0 mouse, begin 0, started 0");
    int start = -1;
    int end = -1;
    Field()->GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(Field()->QoGetWindowText(), u"first d");
    EXPECT_TRUE(w.IsEditing());
    EXPECT_EQ(w.editWindow, Field());

    // Typing goes into the text; Enter commits it.
    input.Char('X', wxMOD_SHIFT);
    ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetWindowText() == u"fiXrst d"; }));
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return Field() == nullptr; }));
    QoPumpFor(30);
    EXPECT_EQ(w.view.TakeLog(),
              "changed fiXrst d, can-end commit, before-end 0 commit, set 0 fiXrst d, end 0 commit");
    EXPECT_FALSE(w.IsEditing());
    EXPECT_EQ(w.editWindow, nullptr);
    // The item window has the keys again.
    EXPECT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &w; }));
}

TEST_F(TextEditorTest, EnterThatTheViewRefusesKeepsTheEditorAndEscapeCancelsAnyway)
{
    OpenByKeys(4);
    EXPECT_EQ(w.view.TakeLog(), "before 0 keys, begin 0, started 0");
    // Opened by keys, the whole text is selected: typing replaces it.
    input.Char('z');
    ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetWindowText() == u"z"; }));
    w.view.canEnd = false;
    input.Char(WXK_RETURN);
    QoPumpFor(100);
    ASSERT_NE(Field(), nullptr);
    EXPECT_EQ(Field()->QoGetWindowText(), u"z");
    EXPECT_EQ(w.view.TakeLog(), "changed z, can-end commit");
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return Field() == nullptr; }));
    QoPumpFor(30);
    EXPECT_EQ(w.view.TakeLog(), "can-end cancel forced, before-end 0 cancel, end 0 cancel");
    EXPECT_EQ(w.view.texts[std::make_pair(QoRelDispItem(4), 0L)], u"first e");
}

TEST_F(TextEditorTest, TabMovesPastTheCheckBoxAndStaysOnTheLastField)
{
    OpenByKeys(5);
    w.view.log.clear();
    input.Char(WXK_TAB);
    ASSERT_TRUE(QoPumpUntil([&] { return Editing() && Field()->QoGetWindowText() == u"second"; }));
    QoPumpFor(30);
    EXPECT_EQ(w.view.TakeLog(), "can-end commit, before-end 0 commit, set 0 first f, end 0 commit, before 2 "
                                "keys, begin 2, started 2");
    // No field after the last one: the editor stays.
    input.Char(WXK_TAB);
    QoPumpFor(100);
    EXPECT_EQ(w.view.TakeLog(), "");
    EXPECT_EQ(Field()->QoGetWindowText(), u"second");
    // Shift+Tab goes back, again past the check box.
    input.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(QoPumpUntil([&] { return Editing() && Field()->QoGetWindowText() == u"first f"; }));
    QoPumpFor(30);
    EXPECT_EQ(
        w.view.TakeLog(),
        "can-end commit, before-end 2 commit, set 2 second, end 2 commit, before 0 keys, begin 0, started 0");
}

// The open editor shows its text as large as the cells show the same text in the same font, also
// zoomed. (Only widths count: the editor's caret makes its ink as high as the line.)
TEST_F(TextEditorTest, TheEditorsTextIsAsLargeAsTheCellsText)
{
    w.view.texts[{5, 0}] = u"Country";
    w.view.texts[{4, 0}] = u"Country";
    for (const float zoom : {1.0f, 2.0f})
    {
        SCOPED_TRACE(zoom);
        w.SetZoom(zoom, false);
        // The view's font follows the zoom.
        w.view.ApplyZoom();
        w.RelayoutAll(nullptr);
        w.RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW);
        QoPumpFor(30);
        OpenByKeys(5);
        // The caret at the start: no selection colours.
        Field()->SendMessage(EM_SETSEL, 0, 0);
        auto* editor =
            static_cast<QoRelDispBasisGuiElement_TextField*>(w.view.GetEditingElement())->GetEditor();
        ASSERT_TRUE(QoPumpUntil([&] { return editor->isPlaced; }));
        CRect placed;
        editor->GetWindowRect(&placed);
        w.ScreenToClient(&placed);
        // The item above, wholly in sight.
        const RECT cell = ClientCell(4, 0);
        RECT area;
        w.GetItemAreaRect(area);
        RECT common;
        ASSERT_TRUE(::IntersectRect(&common, &cell, &area) && ::EqualRect(&common, &cell));
        ASSERT_EQ(Field()->QoGetWindowText(), u"Country");
        LONG shown = 0;
        LONG drawn = 0;
        // The caret may add a pixel or two beside the text; the fault was half the width again.
        EXPECT_TRUE(QoPumpUntil(
            [&]
            {
                const wxImage image = GrabItemWindow(w);
                shown = DarkBox(image, placed).Width();
                drawn = DarkBox(image, cell).Width();

                return drawn > 0 && std::abs(shown - drawn) <= 3;
            }))
            << "the editor's text is " << shown << " px wide, the cell's " << drawn;
        w.EndEditForced(false);
    }
}

// Pixels of the placeholder's green inside an area of the picture (its smoothed edges count too).
int GreenInk(const wxImage& image, const RECT& area)
{
    int n = 0;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, image.GetHeight()); ++y)
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, image.GetWidth()); ++x)
            n += image.GetGreen(x, y) > image.GetRed(x, y) + 60 &&
                         image.GetGreen(x, y) > image.GetBlue(x, y) + 60
                     ? 1
                     : 0;
    return n;
}

// An empty editor shows the placeholder; a character typed takes it away, and it comes back when the
// text is empty again. An editor opened on a text shows none.
TEST_F(TextEditorTest, AnEmptyEditorShowsThePlaceholder)
{
    w.view.placeholder = u"type a name";
    w.view.texts[{8, 0}] = u"";
    w.RelayoutAll(nullptr);
    OpenByKeys(8);
    auto* editor = static_cast<QoRelDispBasisGuiElement_TextField*>(w.view.GetEditingElement())->GetEditor();
    ASSERT_TRUE(QoPumpUntil([&] { return editor->isPlaced; }));
    CRect placed;
    editor->GetWindowRect(&placed);
    w.ScreenToClient(&placed);
    int green = 0;
    EXPECT_TRUE(QoPumpUntil(
        [&]
        {
            green = GreenInk(GrabItemWindow(w), placed);
            return green > 20;
        }))
        << green;
    // Drawn in the editor, from its left edge, within its first line.
    const CRect box = [&]
    {
        const wxImage image = GrabItemWindow(w);
        CRect b(placed.right, placed.bottom, placed.left, placed.top);
        for (int y = placed.top; y < placed.bottom; ++y)
            for (int x = placed.left; x < placed.right; ++x)
                if (GreenInk(image, RECT{x, y, x + 1, y + 1}) != 0)
                    b = CRect(std::min<LONG>(b.left, x), std::min<LONG>(b.top, y),
                              std::max<LONG>(b.right, x + 1), std::max<LONG>(b.bottom, y + 1));
        return b;
    }();
    EXPECT_LT(box.left - placed.left, 4);
    EXPECT_GT(box.Width(), 30);

    input.Char('x');
    ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetWindowText() == u"x"; }));
    EXPECT_TRUE(QoPumpUntil(
        [&]
        {
            green = GreenInk(GrabItemWindow(w), placed);
            return green == 0;
        }))
        << green;
    input.Char(WXK_BACK);
    ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetWindowText().empty(); }));
    EXPECT_TRUE(QoPumpUntil(
        [&]
        {
            green = GreenInk(GrabItemWindow(w), placed);
            return green > 20;
        }))
        << green;
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return Field() == nullptr; }));

    OpenByKeys(9);
    Field()->SendMessage(EM_SETSEL, 0, 0);
    editor = static_cast<QoRelDispBasisGuiElement_TextField*>(w.view.GetEditingElement())->GetEditor();
    ASSERT_TRUE(QoPumpUntil([&] { return editor->isPlaced; }));
    editor->GetWindowRect(&placed);
    w.ScreenToClient(&placed);
    QoPumpFor(100);
    EXPECT_EQ(GreenInk(GrabItemWindow(w), placed), 0);
    EXPECT_FALSE(DarkBox(GrabItemWindow(w), placed).IsRectEmpty());
}

TEST_F(TextEditorTest, TakingTheFocusAwayEndsTheEditAsTheViewSays)
{
    struct Case
    {
        bool commitOnFocusLoss;
        bool canEnd;
        bool keepOnRejected;
        std::string log;
        bool stillOpen;
    };
    const Case cases[] = {
        {false, true, false, "can-end cancel forced, before-end 0 cancel, end 0 cancel", false},
        {true, true, false, "can-end commit forced, before-end 0 commit, set 0 first gy, end 0 commit",
         false},
        // Refused and kept: the editor stays open (without the keys).
        {false, false, true, "can-end cancel forced", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        w.view.commitOnFocusLoss = c.commitOnFocusLoss;
        w.view.canEnd = c.canEnd;
        w.view.keepOnRejected = c.keepOnRejected;
        OpenByKeys(6);
        input.Char(WXK_END);
        input.Char('y');
        ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetWindowText() == u"first gy"; }));
        w.view.log.clear();
        CRect r;
        other.GetWindowRect(&r);
        // Each case presses a point of its own, so that two presses never make a double click.
        const int x = r.left + 10 + 20 * int(&c - cases);
        input.MouseMove(x, r.CenterPoint().y);
        QoPumpFor(30);
        input.MouseClick();
        QoPumpUntil([&] { return CWnd::GetFocus() == &other; });
        QoPumpFor(100);
        EXPECT_EQ(w.view.TakeLog(), c.log);
        EXPECT_EQ(Field() != nullptr, c.stillOpen);
        w.view.canEnd = true;
        w.EndEditForced(false);
        w.view.texts[{6, 0}] = u"first g";
        w.SetFocus();
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &w; }));
        w.view.log.clear();
    }
}

// A press on another item of the same window ends the edit by the press (committed), not by the
// focus leaving the field; the item window has the keys after it.
TEST_F(TextEditorTest, AClickElsewhereInTheWindowCommitsTheEdit)
{
    OpenByKeys(3);
    input.Char('k');
    ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetWindowText() == u"k"; }));
    w.view.log.clear();
    // Another item's second text, inside the visible area.
    const RECT target = ClientCell(5, 2);
    RECT area;
    w.GetItemAreaRect(area);
    const POINT middle{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
    ASSERT_TRUE(QoRelDispPtInRect(area, middle));
    MoveTo(middle);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return Field() == nullptr; }));
    QoPumpFor(50);
    EXPECT_EQ(w.view.TakeLog(), "before-end 0 commit, set 0 k, end 0 commit");
    EXPECT_EQ(CWnd::GetFocus(), &w);
}

TEST_F(TextEditorTest, TheEditorFollowsScrollingAndIsClippedToTheVisibleArea)
{
    // A first cell wider than the window: the editor ends at the visible area's right edge.
    w.view.firstWidth = 500;
    w.RelayoutAll(nullptr);
    w.Invalidate(true);
    QoPumpFor(50);
    OpenByKeys(6);
    w.RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW);
    QoPumpFor(50);
    auto* editor = static_cast<QoRelDispBasisGuiElement_TextField*>(w.view.GetEditingElement())->GetEditor();
    ASSERT_NE(editor, nullptr);
    RECT area;
    w.GetItemAreaRect(area);
    CRect placed;
    editor->GetWindowRect(&placed);
    w.ScreenToClient(&placed);
    RECT cell = ClientCell(6, 0);
    const RECT margins = w.view.GetCellMargins(6, QoRelDispCell{0, 0});
    EXPECT_EQ(placed.left, cell.left + margins.left);
    EXPECT_EQ(placed.top, cell.top + margins.top);
    EXPECT_EQ(placed.right, area.right);
    CRect field;
    editor->edit->GetWindowRect(&field);
    EXPECT_EQ(field.Width(), placed.Width());

    // Scrolled by a line, the editor moves with its cell.
    w.Scroll(SB_VERT, SB_LINEDOWN, 1);
    w.RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW);
    QoPumpFor(50);
    cell = ClientCell(6, 0);
    editor->GetWindowRect(&placed);
    w.ScreenToClient(&placed);
    EXPECT_EQ(placed.top, cell.top + margins.top);
    EXPECT_TRUE(Editing());
}

// Scrolled wholly out of sight (above or below), the item takes its editor along: nothing of it
// stays over the items that took its place; the edit goes on, and scrolled back the editor stands
// over its cell again and commits what was typed.
TEST_F(TextEditorTest, TheEditorGoesOutOfSightWithItsItem)
{
    struct Case
    {
        int linesBefore;
        QoRelDispItem item;
        int linesAfter;
    };
    const Case cases[] = {{0, 7, 12}, {12, 18, -12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        w.SetScrollPos(SB_VERT, 0, true);
        if (c.linesBefore > 0)
            w.Scroll(SB_VERT, SB_LINEDOWN, c.linesBefore);
        w.RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW);
        QoPumpFor(30);
        OpenByKeys(c.item);
        input.Char(WXK_END);
        input.Char('v');
        ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetWindowText().size() == 8; }));
        auto* editor =
            static_cast<QoRelDispBasisGuiElement_TextField*>(w.view.GetEditingElement())->GetEditor();
        RECT area;
        w.GetItemAreaRect(area);
        const auto shown = [&]
        {
            CRect placed;
            editor->GetWindowRect(&placed);
            w.ScreenToClient(&placed);
            RECT common;
            return ::IntersectRect(&common, &placed, &area) != FALSE;
        };
        ASSERT_TRUE(shown());

        w.Scroll(SB_VERT, c.linesAfter > 0 ? SB_LINEDOWN : SB_LINEUP, std::abs(c.linesAfter));
        w.RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW);
        QoPumpFor(50);
        const RECT cell = ClientCell(c.item, 0);
        RECT common;
        ASSERT_FALSE(::IntersectRect(&common, &cell, &area)) << "the item is still in sight";
        EXPECT_FALSE(shown());
        EXPECT_TRUE(Editing());
        input.Char('w');
        ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetWindowText().size() == 9; }));

        w.Scroll(SB_VERT, c.linesAfter > 0 ? SB_LINEUP : SB_LINEDOWN, std::abs(c.linesAfter));
        w.RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW);
        QoPumpFor(50);
        EXPECT_TRUE(shown());
        CRect placed;
        editor->GetWindowRect(&placed);
        w.ScreenToClient(&placed);
        EXPECT_EQ(placed.top,
                  ClientCell(c.item, 0).top + w.view.GetCellMargins(c.item, QoRelDispCell{0, 0}).top);
        input.Char(WXK_RETURN);
        ASSERT_TRUE(QoPumpUntil([&] { return Field() == nullptr; }));
        const std::u16string expected = u"first " + std::u16string(1, char16_t(u'a' + c.item % 26)) + u"vw";
        EXPECT_EQ(w.view.texts[std::make_pair(c.item, 0L)], expected);
    }
}

TEST_F(TextEditorTest, ATransparentCellsEditorShowsTheCellsBackground)
{
    w.view.opaque = false;
    OpenByKeys(7);
    w.RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetShownBackColor() == RGB(255, 255, 180); }));
    // An opaque cell's editor shows the selected background.
    w.EndEditForced(false);
    w.view.opaque = true;
    OpenByKeys(7);
    w.RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetShownBackColor() == RGB(0xDC, 0xDC, 0xFF); }));
    w.view.SetEditBackgroundColor(RGB(10, 20, 30));
    ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetShownBackColor() == RGB(10, 20, 30); }));
}

// A million characters in one line of one cell, of a fixed size and measured: the editor opens
// over the visible part of the cell, takes a key at the end and commits every character.
TEST_F(TextEditorTest, AMegabyteWithoutBlanksIsEditedAndCommittedWhole)
{
    const std::u16string big(1 << 20, u'm');
    for (bool measured : {false, true})
    {
        SCOPED_TRACE(measured ? "measured" : "fixed size");
        w.view.texts[{9, 0}] = big;
        w.view.measured = measured;
        w.RelayoutAll(nullptr);
        OpenByKeys(9);
        ASSERT_EQ(Field()->QoGetWindowText(), big);
        auto* editor =
            static_cast<QoRelDispBasisGuiElement_TextField*>(w.view.GetEditingElement())->GetEditor();
        ASSERT_TRUE(QoPumpUntil([&] { return editor->isPlaced; }));
        RECT area;
        w.GetItemAreaRect(area);
        CRect placed;
        editor->GetWindowRect(&placed);
        w.ScreenToClient(&placed);
        const RECT cell = ClientCell(9, 0);
        const RECT margins = w.view.GetCellMargins(9, QoRelDispCell{0, 0});
        EXPECT_EQ(placed.right, std::min(cell.right - margins.right, area.right));
        EXPECT_GT(placed.Width(), 50);
        input.Char(WXK_END);
        input.Char('q');
        ASSERT_TRUE(QoPumpUntil([&] { return Field()->QoGetWindowText().size() == big.size() + 1; }, 60000));
        input.Char(WXK_RETURN);
        ASSERT_TRUE(QoPumpUntil([&] { return Field() == nullptr; }, 60000));
        EXPECT_EQ(w.view.texts[std::make_pair(QoRelDispItem(9), 0L)], big + u"q");
    }
}

// Nothing changes: nothing is painted, neither with its bars alone nor with an editor whose caret
// blinks (a paint there lays out the edited item again, which for a long text costs the keys).
TEST_F(TextEditorTest, AnIdleItemWindowDoesNotPaint)
{
    ASSERT_TRUE(w.IsScrollBarVisible(SB_VERT));
    QoPumpFor(200);
    w.paints = 0;
    QoPumpFor(500);
    EXPECT_EQ(w.paints, 0);

    OpenByKeys(4);
    QoPumpFor(200);
    w.paints = 0;
    // Longer than a blink of the caret.
    QoPumpFor(1500);
    EXPECT_EQ(w.paints, 0);
    ASSERT_TRUE(Editing());
}

TEST_F(TextEditorTest, AZeroHeightCellOpensNoEditor)
{
    // A cell without height: no editor, no editing state, no hooks after OnBeginEdit.
    auto* element =
        static_cast<QoRelDispBasisGuiElement_TextField*>(w.view.GetElement(10, QoRelDispCell{0, 0}, 1));
    // A cell of an item that is not laid out: its rectangle is empty.
    element->BeginEdit(999, QoRelDispCell{0, 0}, false);
    QoPumpFor(20);
    EXPECT_EQ(element->GetEditor(), nullptr);
    EXPECT_FALSE(w.IsEditing());
    EXPECT_EQ(w.view.TakeLog(), "before 0 keys, begin 0");
}
} // namespace
