// The "scintilla" window class: made by name, the component's messages with the changed component's
// own numbers refused, notifications in the component's order reaching the window (reflected) or its
// parent, typed keys passing through the window's handlers, the clipboard in LF.

#include <chrono>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "platform/mfc/DocView.h"
#include "tests/gui/textview/ScintillaTestSupport.h"

namespace
{
struct Seen
{
    UINT code;
    int modificationType;
    Sci_Position position;
    Sci_Position length;
    std::u16string text;
};

// A window of the class that records what it hears and swallows the typed character 'q'.
class RecordingEditor : public CWnd
{
public:
    std::vector<Seen> seen;
    std::vector<WPARAM> chars;

protected:
    DECLARE_MESSAGE_MAP()
    void OnNotify(SCNotification* n, LRESULT*)
    {
        seen.push_back({n->nmhdr.code, n->modificationType, n->position, n->length,
                        n->text != nullptr ? std::u16string(n->text) : std::u16string()});
    }
    void OnChar(UINT ch, UINT, UINT)
    {
        chars.push_back(ch);
        if (ch != 'q')
            Default();
    }
};

BEGIN_MESSAGE_MAP(RecordingEditor, CWnd)
ON_SCINTILLA_NOTIFY_REFLECT(OnNotify)
ON_WM_CHAR()
END_MESSAGE_MAP()

// A parent that records the WM_NOTIFY codes of its children.
class RecordingParent : public CWnd
{
public:
    std::vector<UINT> codes;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnNotifyMessage(WPARAM, LPARAM lParam)
    {
        codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return 0;
    }
};

BEGIN_MESSAGE_MAP(RecordingParent, CWnd)
ON_MESSAGE(WM_NOTIFY, OnNotifyMessage)
END_MESSAGE_MAP()

std::vector<Seen> Modifications(const std::vector<Seen>& seen)
{
    std::vector<Seen> out;
    const int textChanges = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE;
    for (const Seen& s : seen)
        if (s.code == SCN_MODIFIED && (s.modificationType & textChanges) != 0)
            out.push_back(s);
    return out;
}

std::u16string ClipboardText()
{
    std::u16string out;
    if (!wxTheClipboard->Open())
        return out;
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data))
        out = QoFromWxString(data.GetText());
    wxTheClipboard->Close();
    return out;
}
} // namespace

TEST(ScintillaWindowClass, TheClassNameIsComparedWithoutCase)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    const struct
    {
        const char16_t* name;
        bool editor;
    } cases[] = {{u"scintilla", true}, {u"Scintilla", true},   {u"SCINTILLA", true},
                 {u"scintill", false}, {u"scintillas", false}, {u"", false}};
    for (const auto& c : cases)
    {
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, c.name, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 50), &frame, 1));
        EXPECT_EQ(QoScintillaControl(&window) != nullptr, c.editor) << std::string(c.name, c.name + 0);
        window.DestroyWindow();
        EXPECT_EQ(QoScintillaControl(&window), nullptr);
    }
    frame.DestroyWindow();
}

TEST(ScintillaWindowClass, AControlViewOfTheClassIsTheComponent)
{
    class EditorView : public CCtrlView
    {
    public:
        EditorView() : CCtrlView(u"scintilla", WS_CHILD) {}
    };
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    auto* view = new EditorView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 1));
    ASSERT_NE(QoScintillaControl(view), nullptr);
    view->SendMessage(SCI_APPENDTEXT, 3, reinterpret_cast<LPARAM>("abc"));
    EXPECT_EQ(view->SendMessage(SCI_GETLENGTH), 3);
    view->DestroyWindow(); // the view deletes itself
    frame.DestroyWindow();
}

TEST(ScintillaWindowClass, MessagesOfTheChangedComponentAreRefusedAndTheCodePageStays)
{
    ScintillaTestWindow window;
    CWnd* editor = window.Editor();
    wxStyledTextCtrl* control = window.Control();
    const int codePage = control->GetCodePage();
    EXPECT_EQ(codePage, 65001);
    control->SetPasteConvertEndings(true);
    // Numbers that the stock component would take for other messages reach it not at all.
    for (UINT message : {2467u, 4020u, 3003u, 2293u, 2294u, 4015u, 4017u, 2500u})
    {
        EXPECT_TRUE(QoScintillaIsRefusedMessage(message)) << message;
        EXPECT_EQ(editor->SendMessage(message, 0, 0), 0) << message;
    }
    EXPECT_TRUE(control->GetPasteConvertEndings());
    editor->SendMessage(SCI_SETCODEPAGE, 0, 0);
    EXPECT_EQ(control->GetCodePage(), 65001);
    // Stock messages, through the window and through the direct function alike.
    editor->SendMessage(SCI_APPENDTEXT, 2, reinterpret_cast<LPARAM>("\xC3\xA9"));
    EXPECT_EQ(editor->SendMessage(SCI_GETLENGTH), 2);
    EXPECT_EQ(window.accessor.Send(SCI_GETLENGTH), 2);
    EXPECT_EQ(window.accessor.GetTextLength(), 1);
}

TEST(ScintillaWindowClass, ModificationsReachTheWindowInOrderInUnits)
{
    RecordingEditor recorder;
    RecordingEditor* editor = &recorder;
    ScintillaTestWindow window(editor);
    ScintillaAccessor& accessor = window.accessor;
    accessor.InsertText(0, QoString(u"\u00E9\U0001F600x"));
    accessor.InsertText(4, QoString(u"\u4E2D\n"));
    accessor.ReplaceRange(QoString(), 1, 3);
    std::vector<Seen> changes = Modifications(editor->seen);
    const struct
    {
        int type;
        Sci_Position position;
        Sci_Position length;
        std::u16string text;
    } expected[] = {
        {SC_MOD_BEFOREINSERT, 0, 4, u"\u00E9\U0001F600x"}, {SC_MOD_INSERTTEXT, 0, 4, u"\u00E9\U0001F600x"},
        {SC_MOD_BEFOREINSERT, 4, 2, u"\u4E2D\n"},          {SC_MOD_INSERTTEXT, 4, 2, u"\u4E2D\n"},
        {SC_MOD_BEFOREDELETE, 1, 2, u"\U0001F600"},        {SC_MOD_DELETETEXT, 1, 2, u"\U0001F600"},
    };
    ASSERT_EQ(changes.size(), std::size(expected));
    for (size_t i = 0; i < changes.size(); ++i)
    {
        EXPECT_NE(changes[i].modificationType & expected[i].type, 0) << i;
        EXPECT_EQ(changes[i].position, expected[i].position) << i;
        EXPECT_EQ(changes[i].length, expected[i].length) << i;
        EXPECT_EQ(changes[i].text, expected[i].text) << i;
    }
    EXPECT_EQ(std::u16string(accessor.GetText().View()), u"\u00E9x\u4E2D\n");
}

TEST(ScintillaWindowClass, ANotificationTheWindowDoesNotTakeReachesItsParent)
{
    RecordingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd editor;
    ASSERT_TRUE(
        editor.CreateEx(0, u"scintilla", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 7));
    editor.SendMessage(SCI_APPENDTEXT, 1, reinterpret_cast<LPARAM>("a"));
    // Synchronously: nothing was pumped.
    EXPECT_NE(std::find(parent.codes.begin(), parent.codes.end(), SCN_MODIFIED), parent.codes.end());
    editor.DestroyWindow();
    parent.DestroyWindow();
}

TEST(ScintillaWindowClass, TypedCharactersPassThroughTheWindowsHandler)
{
    RecordingEditor recorder;
    RecordingEditor* editor = &recorder;
    ScintillaTestWindow window(editor);
    wxStyledTextCtrl* control = window.Control();
    control->SetFocus();
    for (wxChar ch : {wxChar('a'), wxChar('q'), wxChar('b')})
    {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = int(ch);
        event.m_uniChar = ch;
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(editor->chars, (std::vector<WPARAM>{'a', 'q', 'b'}));
    EXPECT_EQ(std::u16string(window.accessor.GetText().View()), u"ab");
}

// With word wrap on, the component wraps the lines below the window in its idle turns (after a large
// text is loaded, for many seconds; each turn repainted the whole window). While keys come in its idle
// turns wait, and once the keys pause it takes them again.
TEST(ScintillaWindowClass, IdleWrappingWaitsWhileKeysComeIn)
{
    ScintillaTestWindow window;
    wxStyledTextCtrl* control = window.Control();
    control->SetWrapMode(wxSTC_WRAP_WORD);
    std::u16string line;
    for (int word = 0; word < 40; ++word)
        line += u"words ";
    std::u16string text;
    for (int i = 0; i < 3000; ++i)
        text += line + u"\n";
    window.accessor.SetText(QoString(text.c_str()));
    const int last = control->GetLineCount() - 2;
    const auto pressShift = [control]
    {
        // Shift alone: a key that changes nothing.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = WXK_SHIFT;
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    };
    const auto idleTurn = [control]
    {
        wxIdleEvent idle;
        control->ProcessWindowEvent(idle);
    };
    ASSERT_EQ(control->WrapCount(last), 1);
    pressShift();
    idleTurn();
    EXPECT_EQ(control->WrapCount(last), 1) << "the component wrapped in an idle turn right after a key";

    // After the pause: the text area narrows, and idle turns wrap the lines again.
    QoPumpFor(600);
    const int wide = control->WrapCount(last);
    control->SetMarginWidth(0, 250);
    for (int turn = 0; turn < 1000 && control->WrapCount(last) == wide; ++turn)
        idleTurn();
    EXPECT_GT(control->WrapCount(last), wide) << "the component's idle turns did not come back";
}

TEST(ScintillaWindowClass, CopyAndCutGiveLineFeeds)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    accessor.SetText(QoString(u"a\r\nb\rc\n\u00E9"));
    accessor.SelectAll();
    accessor.Copy();
    EXPECT_EQ(ClipboardText(), u"a\nb\nc\n\u00E9");
    accessor.SetSel(2, 5);
    accessor.Cut();
    EXPECT_EQ(ClipboardText(), u"\nb\n");
    EXPECT_EQ(std::u16string(accessor.GetText().View()), u"a\rc\n\u00E9");
    // An empty selection copies the caret's line; the last line without a line end alone.
    accessor.SetCaret(accessor.GetTextLength());
    accessor.Copy();
    EXPECT_EQ(ClipboardText(), u"\u00E9");
    accessor.SetCaret(0);
    accessor.Copy();
    EXPECT_EQ(ClipboardText(), u"a\n");
}

TEST(ScintillaWindowClass, EnterAndInsertedTextTakeTheLineEndTheTextUses)
{
    const struct
    {
        std::u16string text;
        int mode;
        std::u16string afterEnter;
    } cases[] = {
        {u"x\r\ny", SC_EOL_CRLF, u"x\r\ny\r\n"},
        {u"x\ry", SC_EOL_CR, u"x\ry\r"},
        {u"x\ny", SC_EOL_LF, u"x\ny\n"},
        {u"xy", SC_EOL_LF, u"xy\n"},
        {u"", SC_EOL_LF, u"\n"},
        {u"x\r\ny\nz", SC_EOL_CRLF, u"x\r\ny\nz\r\n"},
    };
    for (const auto& c : cases)
    {
        ScintillaTestWindow window;
        ScintillaAccessor& accessor = window.accessor;
        accessor.SetText(c.text.c_str());
        EXPECT_EQ(accessor.GetLineEndMode(), c.mode) << std::string(c.text.begin(), c.text.end());
        accessor.SetCaret(accessor.GetTextLength());
        window.Editor()->SendMessage(2329 /* SCI_NEWLINE */);
        // The loaded text keeps its own line ends; only the new one follows the rule.
        EXPECT_EQ(std::u16string(accessor.GetText().View()), c.afterEnter);
        accessor.SetNormaliseLineEnds(true);
        accessor.InsertText(0, QoString(u"p\nq\r\n"));
        const std::u16string lineEnd = c.mode == SC_EOL_CRLF ? u"\r\n" : c.mode == SC_EOL_CR ? u"\r" : u"\n";
        EXPECT_EQ(std::u16string(accessor.GetText().View()), u"p" + lineEnd + u"q" + lineEnd + c.afterEnter);
    }
    // A text loaded window by window takes the line end of its first line end.
    ScintillaTestWindow window;
    window.accessor.AppendText(u"abc", 3);
    window.accessor.AppendText(u"d\r\ne", 4);
    EXPECT_EQ(window.accessor.GetLineEndMode(), SC_EOL_CRLF);
}

namespace
{
void SetClipboardText(const std::u16string& text)
{
    if (!wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxTextDataObject(QoWxString(text.c_str())));
    wxTheClipboard->Close();
}
} // namespace

// Text from another program may end its lines in LF, CR LF or CR: pasted, every line end becomes
// the one the document uses and no line is lost.
TEST(ScintillaWindowClass, PastedLinesTakeTheDocumentsLineEnd)
{
    const struct
    {
        std::u16string text;
        std::u16string lineEnd;
    } cases[] = {
        {u"x\r\ny", u"\r\n"},
        {u"x\ry", u"\r"},
        {u"x\ny", u"\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lineEnd.size() == 2 ? "CR LF" : c.lineEnd == u"\r" ? "CR" : "LF");
        ScintillaTestWindow window;
        ScintillaAccessor& accessor = window.accessor;
        accessor.SetText(c.text.c_str());
        accessor.SetNormaliseLineEnds(true);
        SetClipboardText(u"1\n2\r\n3\r4\u00E9");
        ASSERT_TRUE(accessor.CanPaste());
        accessor.SetCaret(1);
        accessor.Paste();
        const std::u16string& e = c.lineEnd;
        EXPECT_EQ(std::u16string(accessor.GetText().View()),
                  u"x1" + e + u"2" + e + u"3" + e + u"4\u00E9" + c.text.substr(1));
        EXPECT_EQ(accessor.GetCurrentPos(), Sci_Position(1 + 5 + 3 * e.size()));
    }
}

// Dropped text takes the document's line end as pasted text does.
TEST(ScintillaWindowClass, DroppedLinesTakeTheDocumentsLineEnd)
{
    for (const std::u16string& lineEnd :
         {std::u16string(u"\r\n"), std::u16string(u"\r"), std::u16string(u"\n")})
    {
        ScintillaTestWindow window;
        ScintillaAccessor& accessor = window.accessor;
        accessor.SetText((u"x" + lineEnd + u"y").c_str());
        accessor.SetNormaliseLineEnds(true);
        wxStyledTextCtrl* control = window.Control();
        const wxPoint at = control->PointFromPosition(1);
        // The drag passes over the point first, as the toolkit's drop target makes it.
        control->DoDragEnter(at.x, at.y + 2, wxDragCopy);
        ASSERT_EQ(wxDragCopy, control->DoDragOver(at.x, at.y + 2, wxDragCopy));
        ASSERT_TRUE(control->DoDropText(at.x, at.y + 2, QoWxString(u"1\n2\r\n3\r4")));
        const std::u16string& e = lineEnd;
        EXPECT_EQ(std::u16string(accessor.GetText().View()),
                  u"x1" + e + u"2" + e + u"3" + e + u"4" + e + u"y");
    }
}
