// The edit field on the screen: its selection and formatting rectangle, the notifications and
// messages real typing produces, the parent's colours, and focus.
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestDisplay.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A parent that records the notifications of its children and answers their colour requests.
class RecordingParent : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && lParam != 0)
        {
            const UINT code = HIWORD(wParam);
            log.push_back(code == EN_UPDATE ? "update" : code == EN_CHANGE ? "change" : "other");
            if (code == EN_UPDATE)
                textsAtUpdate.push_back(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))->QoGetWindowText());
            if (code == EN_UPDATE && onUpdate)
                onUpdate(static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
            return 0;
        }
        if (message == WM_CTLCOLOREDIT)
        {
            ++colorRequests;
            if (!answerColors)
                return 0;
            CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
            dc->SetTextColor(textColor);
            return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(*brush));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)
            log.push_back((msg->message == WM_KEYDOWN ? "pre-key " : "pre-char ") +
                          std::to_string(msg->wParam));
        // Escape is taken here, before the field sees it.
        return msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && eatEscape;
    }

    std::vector<std::string> log;
    std::vector<std::u16string> textsAtUpdate;
    // Called at each EN_UPDATE with the field.
    std::function<void(CEdit*)> onUpdate;
    int colorRequests = 0;
    bool answerColors = false;
    bool eatEscape = false;
    COLORREF textColor = RGB(200, 0, 0);
    CBrush* brush = nullptr;
};

// An edit field that records the messages its handlers see.
class RecordingEdit : public CEdit
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAR)
            log->push_back("char " + std::to_string(wParam));
        else if (message == WM_KEYDOWN)
            log->push_back("key " + std::to_string(wParam));
        else if (message == WM_SETFOCUS)
            log->push_back("setfocus");
        else if (message == WM_KILLFOCUS)
            log->push_back("killfocus");
        else if (message == WM_LBUTTONDOWN)
            log->push_back("lbuttondown");
        if (message == WM_PAINT && paintOver && wParam != 0)
        {
            // Over what the field drew: a red box at its top left.
            const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
            CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
            dc->FillSolidRect(2, 2, 6, 5, RGB(255, 0, 0));
            LOGFONTW font{};
            dc->GetCurrentFont()->GetLogFont(&font);
            paintFontHeight = font.lfHeight;
            ++paintsOver;
            return result;
        }
        // A handler that swallows 'x' (no default handling: the field never shows it).
        if (message == WM_CHAR && wParam == 'x')
            return 0;
        // A handler that destroys the field from inside its own key event.
        if (message == WM_KEYDOWN && wParam == VK_F2 && destroyOnF2)
        {
            wxWindow* native = QoGetNative();
            DestroyWindow();
            // The toolkit control outlives its event: how it waits for its end.
            nativeWaitsRealized = gtk_widget_get_realized(native->GetHandle()) != FALSE;
            nativeWaitsShown = native->IsShown();
            return 0;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string>* log = nullptr;
    bool destroyOnF2 = false;
    bool nativeWaitsRealized = true;
    bool nativeWaitsShown = true;
    bool paintOver = false;
    int paintsOver = 0;
    LONG paintFontHeight = 0;
};

class EditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, u"edit", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 120), nullptr, 0));
        edit = std::make_unique<RecordingEdit>();
        edit->log = &parent.log;
    }
    void TearDown() override
    {
        edit.reset();
        other.DestroyWindow();
        parent.DestroyWindow();
        QoPumpFor(5);
    }
    void Make(DWORD style)
    {
        ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 210, 40), &parent, 128));
        ASSERT_TRUE(other.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(220, 10, 280, 40), &parent, 2));
    }
    void FocusEdit()
    {
        edit->SetFocus();
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == edit.get(); }));
        QoPumpFor(30);
        parent.log.clear();
    }
    std::string Log()
    {
        std::string s;
        for (const std::string& e : parent.log)
            s += (s.empty() ? "" : ", ") + e;
        parent.log.clear();
        return s;
    }
    RecordingParent parent;
    std::unique_ptr<RecordingEdit> edit;
    CWnd other;
    wxUIActionSimulator input;
};

TEST_F(EditTest, SelectionMessagesFollowTheSystemRules)
{
    Make(ES_MULTILINE | ES_AUTOHSCROLL);
    edit->SetWindowText(u"abcdefgh");
    struct Case
    {
        int start, end;
        int wantStart, wantEnd;
    };
    const Case cases[] = {
        {0, -1, 0, 8},               // all
        {2, 5, 2, 5},  {5, 2, 2, 5}, // reversed
        {3, 99, 3, 8},               // beyond the end
        {-1, 0, 3, 3},               // no selection, the caret stays at the start of the last one
    };
    for (const Case& c : cases)
    {
        edit->SendMessage(EM_SETSEL, WPARAM(c.start), LPARAM(c.end));
        DWORD start = 77;
        DWORD end = 77;
        const LRESULT packed =
            edit->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(int(start), c.wantStart) << c.start << ".." << c.end;
        EXPECT_EQ(int(end), c.wantEnd) << c.start << ".." << c.end;
        EXPECT_EQ(LOWORD(packed), c.wantStart);
        EXPECT_EQ(HIWORD(packed), c.wantEnd);
    }
    // Setting the text of a multi-line field notifies nothing.
    EXPECT_EQ(Log(), "");
}

TEST_F(EditTest, TheFormattingRectangleIsKeptAndDefaultsToTheClientArea)
{
    Make(ES_MULTILINE | ES_AUTOHSCROLL);
    RECT r{};
    edit->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(CRect(r), CRect(0, 0, 200, 30));
    const RECT inner{1, 0, 198, 30};
    edit->SetRect(&inner);
    edit->GetRect(&r);
    EXPECT_EQ(CRect(r), CRect(inner));
    edit->SendMessage(EM_SETRECTNP, 0, 0);
    edit->GetRect(&r);
    EXPECT_EQ(CRect(r), CRect(0, 0, 200, 30));
    // Scrolling the caret into view of a long line without blanks is harmless.
    edit->SetWindowText(std::u16string(100000, u'w').c_str());
    edit->SendMessage(EM_SETSEL, 100000, 100000);
    edit->SendMessage(EM_SCROLLCARET);
    QoPumpFor(30);
    EXPECT_EQ(edit->GetWindowTextLength(), 100000);
}

TEST_F(EditTest, TypedKeysReachPreTranslationThenTheFieldThenTheParentsNotifications)
{
    Make(ES_MULTILINE | ES_AUTOHSCROLL);
    FocusEdit();
    input.Char('a');
    ASSERT_TRUE(QoPumpUntil([&] { return edit->QoGetWindowText() == u"a"; }));
    QoPumpFor(30);
    // Key-up messages are not recorded; the parent's pre-translation sees key and character first.
    EXPECT_EQ(Log(), "pre-key 65, key 65, pre-char 97, char 97, update, change");
    EXPECT_EQ(parent.textsAtUpdate.back(), u"a");

    // A character its handler swallows never reaches the field.
    input.Char('x');
    input.Char('b');
    ASSERT_TRUE(QoPumpUntil([&] { return edit->QoGetWindowText() == u"ab"; }));
    parent.log.clear();

    // Ctrl+Enter puts a line break into a multi-line field; a key its parent takes never arrives.
    input.Char(WXK_RETURN, wxMOD_CONTROL);
    ASSERT_TRUE(QoPumpUntil([&] { return edit->QoGetWindowText() == u"ab\n"; }));
    parent.log.clear();
    parent.eatEscape = true;
    input.Char(WXK_ESCAPE);
    QoPumpFor(50);
    EXPECT_EQ(Log(), "pre-key 27");
    EXPECT_EQ(edit->QoGetWindowText(), u"ab\n");
}

// The primary selection follows the field's selection as each key leaves it: also when the typed
// character replaced the selected text and the program, told of the new text, selected a completion.
// It holds the selected text while there is one; once nothing is selected the field gives it up.
TEST_F(EditTest, ThePrimarySelectionHoldsWhatEachKeyLeavesSelected)
{
    Make(ES_MULTILINE | ES_AUTOHSCROLL);
    FocusEdit();
    const std::u16string item = u"alphabet";
    parent.onUpdate = [&](CEdit* field)
    {
        const std::u16string text = field->QoGetWindowText();
        int start = 0;
        int end = 0;
        field->GetSel(start, end);
        if (!text.empty() && text.size() < item.size() && item.compare(0, text.size(), text) == 0 &&
            start == end && start == int(text.size()))
        {
            field->SetWindowText(item.c_str());
            field->SetSel(int(text.size()), int(item.size()));
        }
    };
    GtkClipboard* primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
    auto selected = [&]
    {
        gchar* text = gtk_clipboard_wait_for_text(primary);
        const std::string held = text != nullptr ? text : "(none)";
        g_free(text);
        return held;
    };
    auto selection = [&]
    {
        int start = 0;
        int end = 0;
        edit->GetSel(start, end);
        return std::pair<int, int>(start, end);
    };

    input.Char('a');
    ASSERT_TRUE(QoPumpUntil([&] { return edit->QoGetWindowText() == item; }));
    QoPumpFor(30);
    EXPECT_EQ(selected(), "lphabet");
    input.Char('l');
    ASSERT_TRUE(QoPumpUntil([&] { return selection() == std::pair<int, int>(2, 8); }));
    QoPumpFor(30);
    EXPECT_EQ(edit->QoGetWindowText(), item);
    EXPECT_EQ(selected(), "phabet");

    parent.onUpdate = nullptr;
    input.Char('p');
    ASSERT_TRUE(QoPumpUntil([&] { return edit->QoGetWindowText() == u"alp"; }));
    QoPumpFor(30);
    EXPECT_EQ(gtk_clipboard_get_owner(primary), nullptr) << "nothing selected, nothing held";
    EXPECT_EQ(selected(), "(none)");
    // Shift+Home selects by the toolkit's own key handling.
    input.Char(WXK_HOME, wxMOD_SHIFT);
    ASSERT_TRUE(QoPumpUntil([&] { return selection() == std::pair<int, int>(0, 3); }));
    QoPumpFor(30);
    EXPECT_EQ(selected(), "alp");
}

// Keys that come together (queued before the field handles the first) each replace the completion the
// key before selected: the primary selection changes hands once, after the last of them, and then
// holds what that key left selected. Other programs see one change of owner, not a give-up and a
// claim for every key.
TEST_F(EditTest, KeysTypedTogetherChangeThePrimarySelectionOnceForWhatTheLastLeftSelected)
{
    Make(ES_MULTILINE | ES_AUTOHSCROLL);
    FocusEdit();
    const std::u16string item = u"alphabet";
    parent.onUpdate = [&](CEdit* field)
    {
        const std::u16string text = field->QoGetWindowText();
        int start = 0;
        int end = 0;
        field->GetSel(start, end);
        if (!text.empty() && text.size() < item.size() && item.compare(0, text.size(), text) == 0 &&
            start == end && start == int(text.size()))
        {
            field->SetWindowText(item.c_str());
            field->SetSel(int(text.size()), int(item.size()));
        }
    };
    GtkClipboard* primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
    int ownerChanges = 0;
    const gulong watch = g_signal_connect(
        primary, "owner-change",
        G_CALLBACK(+[](GtkClipboard*, GdkEvent*, gpointer count) { ++*static_cast<int*>(count); }),
        &ownerChanges);
    QoPumpFor(30);
    ownerChanges = 0;
    // Through the server, with no event handled in between.
    ASSERT_TRUE(test_display::PressKey("a"));
    ASSERT_TRUE(test_display::PressKey("l"));
    ASSERT_TRUE(test_display::PressKey("p"));
    ASSERT_TRUE(QoPumpUntil(
        [&]
        {
            int start = 0;
            int end = 0;
            edit->GetSel(start, end);
            return edit->QoGetWindowText() == item && start == 3 && end == 8;
        }));
    QoPumpFor(60);
    gchar* held = gtk_clipboard_wait_for_text(primary);
    EXPECT_STREQ(held, "habet");
    g_free(held);
    EXPECT_NE(gtk_clipboard_get_owner(primary), nullptr);
    EXPECT_EQ(ownerChanges, 1);
    g_signal_handler_disconnect(primary, watch);
}

TEST_F(EditTest, ACharacterSentByTheProgramIsInserted)
{
    Make(ES_MULTILINE);
    edit->SendMessage(WM_CHAR, 'q', 1);
    QoPumpFor(10);
    EXPECT_EQ(edit->QoGetWindowText(), u"q");
    EXPECT_EQ(Log(), "char 113, update, change");
}

TEST_F(EditTest, APressSentByTheProgramPutsTheCaretAtTheNearestCharacterBoundary)
{
    // Where each character stands, as the toolkit shows it in a field on the screen.
    const std::u16string text = u"abcdefgh\nwxyz";
    Make(ES_MULTILINE | ES_AUTOHSCROLL);
    edit->SetWindowText(text.c_str());
    auto* shown = dynamic_cast<wxTextCtrl*>(edit->QoGetNative());
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QoPumpUntil([&] { return shown->GetSize().y > 1 && shown->PositionToCoords(9).y > 0; }));
    QoPumpFor(30);
    std::vector<wxPoint> at;
    for (size_t k = 0; k <= text.size(); ++k)
        at.push_back(shown->PositionToCoords(long(k)));
    const int third = at[3].x - at[2].x;
    const int line = at[9].y - at[0].y;
    ASSERT_GT(third, 2);
    struct Case
    {
        int x, y, want;
    };
    const Case cases[] = {
        {at[2].x + 1, at[0].y + 2, 2},          // just inside the third character: before it
        {at[2].x + third - 1, at[0].y + 2, 3},  // at its right edge: after it
        {at[11].x + 1, at[9].y + 2, 11},        // on the second line
        {190, at[0].y + 2, 8},                  // right of a line: its end
        {at[4].x + 1, 0, 4},                    // above the text: on the first line
        {at[11].x + 1, at[9].y + line + 5, 11}, // below the text: on the last line
        {190, 39, 13},
    };
    // The field on the screen, and a field made a moment ago that was never shown: the same answers.
    for (const bool fresh : {false, true})
    {
        SCOPED_TRACE(fresh ? "fresh" : "shown");
        if (fresh)
        {
            edit->DestroyWindow();
            ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL,
                                     CRect(10, 10, 210, 40), &parent, 128));
            edit->SetWindowText(text.c_str());
        }
        for (const Case& c : cases)
        {
            edit->SendMessage(EM_SETSEL, 0, -1);
            edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
            int start = -1;
            int end = -1;
            edit->GetSel(start, end);
            EXPECT_EQ(start, c.want) << c.x << "," << c.y;
            EXPECT_EQ(end, c.want) << c.x << "," << c.y;
        }
    }
}

TEST_F(EditTest, TheFieldShowsTheColoursItsParentAnswers)
{
    Make(ES_MULTILINE);
    edit->SetWindowText(u"colours");
    CBrush blue(RGB(0, 0, 255));
    parent.brush = &blue;
    parent.answerColors = true;
    edit->Invalidate();
    ASSERT_TRUE(QoPumpUntil([&] { return edit->QoGetShownBackColor() == RGB(0, 0, 255); }));
    EXPECT_EQ(edit->QoGetShownTextColor(), RGB(200, 0, 0));
    EXPECT_GT(parent.colorRequests, 0);
    // The screen shows it: most of the field is the brush's colour.
    QoPumpFor(100);
    CRect client;
    edit->GetClientRect(&client);
    wxBitmap shot(client.Width(), client.Height(), 24);
    {
        wxClientDC source(edit->QoGetWxWindow());
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, client.Width(), client.Height(), &source, 0, 0);
    }
    const wxImage image = shot.ConvertToImage();
    int blueCount = 0;
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x)
            blueCount += QoImagePixel(image, x, y) == RGB(0, 0, 255) ? 1 : 0;
    EXPECT_GT(blueCount, client.Width() * client.Height() / 2);

    // A pattern brush gives the colour in the middle of its picture.
    CBitmap picture;
    picture.CreateBitmap(8, 8, 1, 32, nullptr);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&picture);
        dc.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
        dc.FillSolidRect(2, 2, 4, 4, RGB(0, 128, 0));
        dc.SelectObject(old);
    }
    CBrush pattern;
    pattern.CreatePatternBrush(&picture);
    parent.brush = &pattern;
    edit->Invalidate();
    ASSERT_TRUE(QoPumpUntil([&] { return edit->QoGetShownBackColor() == RGB(0, 128, 0); }));
}

// The box of a picture's dark pixels (text in black on a light ground); empty when there are none.
CRect DarkBox(const wxImage& image)
{
    CRect box(image.GetWidth(), image.GetHeight(), 0, 0);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128)
            {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.left < box.right ? box : CRect();
}

wxImage GrabClient(CWnd& window)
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

// The field shows its text in the font it was given, as large as a device context draws the same
// text in that font, whether the font comes before or after the text, and for text typed later.
TEST_F(EditTest, TheFieldsTextTakesTheFontItWasGiven)
{
    struct Case
    {
        DWORD style;
        LONG height;
        bool fontFirst;
    };
    const Case cases[] = {{ES_MULTILINE | ES_AUTOHSCROLL, -11, false},
                          {ES_MULTILINE | ES_AUTOHSCROLL, -11, true},
                          {ES_MULTILINE | ES_AUTOHSCROLL, -20, false},
                          {ES_AUTOHSCROLL, -11, false},
                          {ES_AUTOHSCROLL, -20, true}};
    const std::u16string text = u"Country";
    for (const Case& c : cases)
    {
        SCOPED_TRACE("style " + std::to_string(c.style) + " height " + std::to_string(c.height) +
                     (c.fontFirst ? " font first" : " text first"));
        edit = std::make_unique<RecordingEdit>();
        edit->log = &parent.log;
        other.DestroyWindow();
        Make(c.style);
        LOGFONTW log{};
        log.lfHeight = c.height;
        std::copy_n(u"Liberation Sans", 16, log.lfFaceName);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&log));
        if (c.fontFirst)
            edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
        edit->SetWindowText(text.c_str());
        if (!c.fontFirst)
            edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);

        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap picture;
        picture.CreateBitmap(200, 40, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&picture);
        dc.FillSolidRect(0, 0, 200, 40, RGB(255, 255, 255));
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.TextOut(2, 2, text.c_str(), int(text.size()));
        dc.SelectObject(oldFont);
        dc.SelectObject(old);
        const CRect drawn = DarkBox(QoBitmapPixels(static_cast<HBITMAP>(picture.m_hObject)));
        ASSERT_FALSE(drawn.IsRectEmpty());

        CRect shown;
        ASSERT_TRUE(QoPumpUntil(
            [&]
            {
                shown = DarkBox(GrabClient(*edit));
                return std::abs(shown.Width() - drawn.Width()) <= 1;
            }))
            << "the field's text is " << shown.Width() << " x " << shown.Height() << " px, drawn "
            << drawn.Width() << " x " << drawn.Height();
        EXPECT_NEAR(shown.Height(), drawn.Height(), 1);

        // Text typed after the font takes it too: twice the text, twice as wide and a space more.
        const CRect single = shown;
        edit->SendMessage(EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
        edit->ReplaceSel((u" " + text).c_str());
        ASSERT_EQ(edit->QoGetWindowText(), text + u" " + text);
        EXPECT_TRUE(QoPumpUntil(
            [&]
            {
                shown = DarkBox(GrabClient(*edit));
                return shown.Width() > 2 * single.Width() &&
                       shown.Width() < 2 * single.Width() + single.Height();
            }))
            << shown.Width() << " against " << single.Width();
    }
}

// After the toolkit drew the field, its window procedure gets WM_PAINT with a device context over
// the field in wParam: what a handler draws there shows over the text, in both kinds of field.
TEST_F(EditTest, APaintWithAContextFollowsTheToolkitsDrawing)
{
    for (const DWORD style : {DWORD(ES_MULTILINE | ES_AUTOHSCROLL), DWORD(ES_AUTOHSCROLL)})
    {
        SCOPED_TRACE(style);
        edit = std::make_unique<RecordingEdit>();
        edit->log = &parent.log;
        edit->paintOver = true;
        other.DestroyWindow();
        Make(style);
        edit->SetWindowText(u"WWWW");
        edit->Invalidate();
        ASSERT_TRUE(QoPumpUntil(
            [&]
            {
                const wxImage image = GrabClient(*edit);
                return QoImageRow(image, 4, 0, 10, RGB(255, 0, 0)) == "..######.." &&
                       QoImageColumn(image, 4, 0, 9, RGB(255, 0, 0)) == "..#####..";
            }));
        EXPECT_GT(edit->paintsOver, 0);
        // The text is still there, reaching beyond the box.
        EXPECT_GT(DarkBox(GrabClient(*edit)).right, 20);

        // The context has the field's font, also once the handle given is deleted.
        {
            LOGFONTW log{};
            log.lfHeight = -15;
            std::copy_n(u"Liberation Sans", 16, log.lfFaceName);
            CFont font;
            ASSERT_TRUE(font.CreateFontIndirect(&log));
            edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
        }
        edit->paintsOver = 0;
        edit->Invalidate();
        ASSERT_TRUE(QoPumpUntil([&] { return edit->paintsOver > 0; }));
        EXPECT_EQ(edit->paintFontHeight, -15);
    }
}

TEST_F(EditTest, FocusIsTheFieldsAndItHearsOfEachChangeOnce)
{
    Make(ES_MULTILINE);
    edit->SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == edit.get(); }));
    QoPumpFor(30);
    // Focus given again while it has it is no change.
    edit->SetFocus();
    QoPumpFor(30);
    other.SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &other; }));
    QoPumpFor(30);
    EXPECT_EQ(Log(), "setfocus, killfocus");

    // A press on the field reaches it as its message, and the field takes the focus.
    CRect r;
    edit->GetWindowRect(&r);
    input.MouseMove(r.left + 20, r.top + 10);
    QoPumpFor(30);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == edit.get(); }));
    QoPumpFor(30);
    const std::string log = Log();
    EXPECT_NE(log.find("lbuttondown"), std::string::npos) << log;
    EXPECT_NE(log.find("setfocus"), std::string::npos) << log;
}

TEST_F(EditTest, DestroyingTheFieldInsideItsOwnKeyEventIsSafe)
{
    Make(ES_MULTILINE);
    edit->destroyOnF2 = true;
    FocusEdit();
    input.Char(WXK_F2);
    ASSERT_TRUE(QoPumpUntil([&] { return edit->GetSafeHwnd() == nullptr; }));
    // It waited hidden and off the screen's windows, not built again for another window there.
    EXPECT_FALSE(edit->nativeWaitsShown);
    EXPECT_FALSE(edit->nativeWaitsRealized);
    QoPumpFor(50);
    // Typing goes nowhere now and nothing breaks.
    input.Char('z');
    QoPumpFor(30);
    EXPECT_EQ(edit->QoGetWindowText(), u"");
}
TEST_F(EditTest, TheFieldFollowsItsWindowSmallerAndLarger)
{
    // The field is made at its window's size; that size is no least size it keeps.
    for (DWORD style : {DWORD(0), DWORD(ES_MULTILINE | ES_AUTOHSCROLL), DWORD(ES_MULTILINE)})
    {
        SCOPED_TRACE(style);
        Make(style);
        wxWindow* native = edit->QoGetNative();
        ASSERT_NE(native, nullptr);
        for (CRect rect : {CRect(10, 10, 70, 30), CRect(10, 10, 290, 90), CRect(5, 5, 45, 21)})
        {
            edit->MoveWindow(&rect, TRUE);
            QoPumpFor(20);
            EXPECT_EQ(native->GetSize(), wxSize(rect.Width(), rect.Height()));
        }
        edit->DestroyWindow();
        other.DestroyWindow();
        edit = std::make_unique<RecordingEdit>();
        edit->log = &parent.log;
    }
    // Nor does a tall window make the field's own height (its preferred one) any taller.
    RecordingEdit tall;
    ASSERT_TRUE(tall.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &parent, 129));
    RecordingEdit low;
    ASSERT_TRUE(low.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 20), &parent, 130));
    EXPECT_EQ(tall.QoGetNativeHeight(), low.QoGetNativeHeight());
    EXPECT_LT(tall.QoGetNativeHeight(), 100);
}

// What a multi-line field's toolkit control holds beyond its window: text, selection, modification,
// whether it takes typing, enabled, colours, font, margins, tab stops, overwrite mode, scrolling,
// wrapping, text tags and focus.
std::string Describe(CEdit& edit)
{
    auto* field = dynamic_cast<wxTextCtrl*>(edit.QoGetNative());
    if (field == nullptr)
        return "no field";
    GtkWidget* outer = field->GetHandle();
    GtkTextView* view = GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(outer)));
    long from = 0;
    long to = 0;
    field->GetSelection(&from, &to);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(gtk_text_view_get_buffer(view), &start);
    GSList* tags = gtk_text_iter_get_tags(&start);
    const bool tagged = tags != nullptr;
    g_slist_free(tags);
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(outer);
    std::string s = "text '" + field->GetValue().ToStdString() + "'";
    s += " sel " + std::to_string(from) + "-" + std::to_string(to);
    s += field->IsModified() ? " modified" : "";
    s += edit.SendMessage(EM_CANUNDO) != 0 ? " undo" : "";
    s += field->IsEditable() ? " editable" : " read-only";
    s += field->IsEnabled() ? " enabled" : " disabled";
    s += " colours " + field->GetForegroundColour().GetAsString(wxC2S_HTML_SYNTAX).ToStdString() + " on " +
         field->GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
    s += " font " + field->GetFont().GetNativeFontInfoDesc().ToStdString();
    s += " margins " + std::to_string(gtk_text_view_get_left_margin(view)) + "," +
         std::to_string(gtk_text_view_get_top_margin(view)) + "," +
         std::to_string(gtk_text_view_get_right_margin(view)) + "," +
         std::to_string(gtk_text_view_get_bottom_margin(view));
    PangoTabArray* tabs = gtk_text_view_get_tabs(view);
    s += tabs != nullptr ? " tabs" : "";
    if (tabs != nullptr)
        pango_tab_array_free(tabs);
    s += gtk_text_view_get_overwrite(view) ? " overwrite" : "";
    s += " scrolled " + std::to_string(int(gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(scrolled)))) +
         "," + std::to_string(int(gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(scrolled))));
    s += " wrap " + std::to_string(int(gtk_text_view_get_wrap_mode(view)));
    s += tagged ? " tagged" : "";
    s += wxWindow::FindFocus() == field ? " focused" : "";
    return s;
}

// A multi-line field's toolkit control outlives its window, to serve the next field of its style:
// what the next field gets is as a new one, and only it hears of its control's events.
TEST_F(EditTest, AFieldMadeAfterAnotherWentCarriesNothingOfIt)
{
    for (DWORD style : {DWORD(ES_MULTILINE), DWORD(ES_MULTILINE | ES_AUTOHSCROLL)})
    {
        SCOPED_TRACE(style);
        // A field deleted inside its own event earlier is kept once that event is over.
        QoPumpFor(50);
        const CRect rect(10, 10, 210, 60);
        // Two kept fields at most: the third of three at once is a new one.
        std::vector<std::unique_ptr<RecordingEdit>> fields;
        std::vector<std::string> oldLog;
        for (UINT id = 140; id < 143; ++id)
        {
            fields.push_back(std::make_unique<RecordingEdit>());
            fields.back()->log = &oldLog;
            ASSERT_TRUE(fields.back()->Create(WS_CHILD | WS_VISIBLE | style, rect, &parent, id));
        }
        QoPumpFor(30);
        const std::string fresh = Describe(*fields[2]);

        // The first is used in every way a field can be, then goes (its object stays, to hear anything
        // that still reaches it).
        RecordingEdit& used = *fields[0];
        wxWindow* native = used.QoGetNative();
        std::u16string lines;
        for (int line = 0; line < 40; ++line)
            lines += u"a long line of the field's text, number " + std::u16string(1, char16_t(u'A' + line % 26)) + u"\n";
        used.SetWindowText(lines.c_str());
        LOGFONTW log{};
        log.lfHeight = -20;
        std::copy_n(u"Liberation Serif", 17, log.lfFaceName);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&log));
        used.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
        int tabStop = 32;
        used.SendMessage(EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
        CRect format(7, 5, 150, 40);
        used.SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
        CBrush blue(RGB(0, 0, 255));
        parent.brush = &blue;
        parent.answerColors = true;
        used.SetFocus();
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &used; }));
        used.SendMessage(EM_SETSEL, 0, 0);
        input.Char(WXK_INSERT);
        input.Char(WXK_DELETE);
        ASSERT_TRUE(QoPumpUntil([&] { return used.QoGetWindowText().size() + 1 == lines.size(); }));
        used.SendMessage(EM_LIMITTEXT, 3);
        used.SendMessage(EM_SETSEL, WPARAM(lines.size() - 3), -1);
        used.SendMessage(EM_SCROLLCARET);
        ASSERT_TRUE(QoPumpUntil([&] { return used.QoGetShownBackColor() == RGB(0, 0, 255); }));
        QoPumpFor(50);
        used.SendMessage(EM_SETREADONLY, TRUE);
        const std::string usedState = Describe(used);
        EXPECT_NE(usedState.find("overwrite"), std::string::npos) << usedState;
        EXPECT_NE(usedState.find("modified"), std::string::npos) << usedState;
        EXPECT_NE(usedState, fresh);
        used.EnableWindow(FALSE);
        parent.answerColors = false;
        fields[1].reset();
        fields[2].reset();
        used.DestroyWindow();
        QoPumpFor(20);
        oldLog.clear();

        // The next field of the style gets that control, as new.
        Make(style);
        edit->MoveWindow(&rect, TRUE);
        QoPumpFor(30);
        ASSERT_EQ(edit->QoGetNative(), native);
        EXPECT_EQ(Describe(*edit), fresh);

        // Typing reaches the new field and its parent, nothing the old one.
        FocusEdit();
        for (char c : std::string("abcd"))
            input.Char(c);
        ASSERT_TRUE(QoPumpUntil([&] { return edit->QoGetWindowText() == u"abcd"; }));
        EXPECT_NE(Log().find("char 97"), std::string::npos);
        EXPECT_TRUE(oldLog.empty());
        fields.clear();
        edit = std::make_unique<RecordingEdit>();
        edit->log = &parent.log;
        other.DestroyWindow();
    }
}
// A kept field waits with its scroll bars held from following its scrolling; serving again, its bar
// follows it as a new field's does, first scrolled by the program and then by the user.
TEST_F(EditTest, AKeptFieldsScrollBarFollowsItsScrollingWhenItServesAgain)
{
    const DWORD style = ES_MULTILINE | WS_VSCROLL;
    std::u16string lines;
    for (int line = 0; line < 40; ++line)
        lines += u"line " + std::u16string(1, char16_t(u'A' + line % 26)) + u"\n";
    RecordingEdit first;
    first.log = &parent.log;
    ASSERT_TRUE(first.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 210, 60), &parent, 150));
    first.SetWindowText(lines.c_str());
    QoPumpFor(30);
    wxWindow* native = first.QoGetNative();
    first.DestroyWindow();
    QoPumpFor(20);

    Make(style);
    ASSERT_EQ(edit->QoGetNative(), native);
    edit->SetWindowText(lines.c_str());
    QoPumpFor(30);
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(native->GetHandle()));
    ASSERT_NE(bar, nullptr);
    int moves = 0;
    auto count = +[](GtkRange*, gpointer data) { ++*static_cast<int*>(data); };
    const gulong handler = g_signal_connect(bar, "value-changed", G_CALLBACK(count), &moves);
    edit->SendMessage(EM_SETSEL, WPARAM(lines.size() - 1), -1);
    edit->SendMessage(EM_SCROLLCARET);
    EXPECT_TRUE(QoPumpUntil([&] { return moves > 0; }));
    const int byProgram = moves;
    FocusEdit();
    input.Char(WXK_HOME, wxMOD_CONTROL);
    EXPECT_TRUE(
        QoPumpUntil([&] { return moves > byProgram && gtk_range_get_value(GTK_RANGE(bar)) == 0.0; }));
    g_signal_handler_disconnect(bar, handler);
}
} // namespace
