/*
 * Drives a Scintilla control for a program that counts text in UTF-16 units while the component
 * counts UTF-8 bytes. Positions from callers pass through ToComponent before a message is sent,
 * and answers come back through FromComponent; both rest on an index that is built when first
 * needed. A notification filter, set by SetWindow, keeps that index and the cached text in step
 * with edits and rewrites the positions in each notification to units. SetWindow therefore has to
 * come first: without a window Send answers 0 and positions pass unchanged. Line numbers need no
 * conversion, since both sides count lines alike.
 */
#include "gui/textview/ScintillaAccessor.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <wx/stc/stc.h>

#include "platform/mfc/Cursors.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/GdiRaster.h"

namespace
{
constexpr unsigned SCI_SETCURRENTPOS = 2141;
constexpr int styleLineNumber = 33;
constexpr int styleBraceLight = 34;
constexpr int styleDefault = 32;

// Counts the units before the terminating 0; a null pointer counts as an empty text.
size_t Length16(const char16_t* text)
{
    size_t n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}
} // namespace

// The component's document as the position index reads it.
class ScintillaAccessor::Source : public ScintillaTextSource
{
public:
    explicit Source(wxStyledTextCtrl* control) : m_control(control) {}
    int64_t Length() const override { return m_control->GetLength(); }
    int64_t LineCount() const override { return m_control->GetLineCount(); }
    int64_t LineStart(int64_t line) const override
    {
        // A line index past the last one gives the text's length, so the end of the last line can
        // be asked for like the end of the others. With three lines, LineStart(3) is Length().
        return line >= LineCount() ? Length() : m_control->PositionFromLine(int(line));
    }
    int64_t LineFromPosition(int64_t position) const override
    {
        return m_control->LineFromPosition(int(position));
    }
    const char* Bytes() const override
    {
        // The component joins its buffer into one block for this call, and the pointer holds only
        // until the text next changes. A null answer becomes an empty string, so a reader gets a
        // pointer it can use.
        const char* bytes = m_control->GetCharacterPointer();
        return bytes != nullptr ? bytes : "";
    }
    const char* Range(int64_t start, int64_t length) const override
    {
        if (length <= 0)
            return "";
        // Points into the component's own buffer and copies nothing, so the bytes must be used
        // before the next change of the text. They are not ended by a 0 at the range's end; the
        // reader has to keep to the length.
        const char* bytes = m_control->GetRangePointer(int(start), int(length));
        return bytes != nullptr ? bytes : "";
    }

private:
    wxStyledTextCtrl* m_control;
};

ScintillaAccessor::ScintillaAccessor() = default;

ScintillaAccessor::~ScintillaAccessor()
{
    *alive = false;
    // The window object may be gone already (a view ends after its window): its pointer is a key only.
    if (filterKey != 0)
        QoScintillaRemoveNotifyFilter(window, filterKey);
}

// Moves the accessor to another window, or to none with null. What was derived from the old
// document (index, cached text, source) is dropped here, because it would describe the wrong text.
void ScintillaAccessor::SetWindow(CWnd* newWindow)
{
    // The filter is registered under the old window's pointer, so it has to be removed before that
    // pointer is overwritten.
    if (filterKey != 0)
        QoScintillaRemoveNotifyFilter(window, filterKey);
    window = newWindow;
    filterKey = 0;
    index.Invalidate();
    unitTextValid = false;
    source.reset();
    if (wxStyledTextCtrl* control = Control(); control != nullptr)
    {
        // A source exists only when the window has a control behind it. A null source is what the
        // conversions and OnNotification test to know that there is no document.
        source = std::make_unique<Source>(control);
        filterKey = QoScintillaAddNotifyFilter(window, [this](SCNotification& n) { OnNotification(n); });
    }
}

wxStyledTextCtrl* ScintillaAccessor::Control() const
{
    return window != nullptr ? QoScintillaControl(window) : nullptr;
}

// The one way to the component for most methods. With useDirect the message goes by a plain
// function call instead of through the window's message queue handling; otherwise it is an
// ordinary SendMessageW. Without a window the answer is 0, which callers read as false, position 0
// or an empty size.
intptr_t ScintillaAccessor::Send(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (window == nullptr)
        return 0;
    HWND handle = window->GetSafeHwnd();
    if (!useDirect)
        return SendMessageW(handle, message, wParam, lParam);
    if (directFunction == nullptr)
    {
        // The function and its object pointer are asked for by message once and kept for later
        // calls. Both are needed: if either is null, the message is not sent and 0 is returned.
        directFunction = reinterpret_cast<SciFnDirect>(SendMessageW(handle, SCI_GETDIRECTFUNCTION, 0, 0));
        directPointer = reinterpret_cast<void*>(SendMessageW(handle, SCI_GETDIRECTPOINTER, 0, 0));
    }
    if (directFunction == nullptr || directPointer == nullptr)
        return 0;
    return directFunction(directPointer, message, wParam, lParam);
}

// --- positions ---

void ScintillaAccessor::EnsureIndex()
{
    // Reads the text again only when the index has been marked invalid, so a run of position
    // queries between two edits pays for one rebuild at most.
    if (source != nullptr && !index.IsValid())
        index.Rebuild(*source);
}

// Units to bytes. In a text of "a", U+00E9, U+1F600 and "b", the "b" is at unit 4 (1 + 1 + 2) and
// at byte 7 (1 + 2 + 4). For plain ASCII text the two numbers are equal, so a forgotten conversion
// shows only with other characters.
Sci_Position ScintillaAccessor::ToComponent(Sci_Position units)
{
    if (source == nullptr)
        return units;
    EnsureIndex();
    return Sci_Position(index.BytesFromUnits(*source, units));
}

// Bytes to units, the way back from ToComponent; it must be given a position in the text as it
// stands now, since the index describes the current text.
Sci_Position ScintillaAccessor::FromComponent(Sci_Position bytes)
{
    if (source == nullptr)
        return bytes;
    EnsureIndex();
    return Sci_Position(index.UnitsFromBytes(*source, bytes));
}

// The whole text in units, converted once and kept until an edit, a quiet load or a new window
// clears unitTextValid. The reference is to the cache itself, so its contents change when the text
// is next read after an edit.
const std::u16string& ScintillaAccessor::UnitText()
{
    if (!unitTextValid)
    {
        unitText.clear();
        if (source != nullptr)
            unitText = qo_scintilla::ToUnits(source->Bytes(), size_t(source->Length()));
        unitTextValid = true;
    }
    return unitText;
}

// Rewrites a notification in place from bytes to units before the program sees it. The order
// matters: the index is first brought up to the change, then the position is converted with it.
// Insertions take their length from the raw text, deletions from the count taken before the text
// went.
void ScintillaAccessor::OnNotification(SCNotification& n)
{
    if (source == nullptr)
        return;
    // Counted from the bytes carried by the notification itself: an inserted U+00E9 has a
    // rawLength of 2 and gives 1 unit.
    const int64_t rawUnits =
        n.rawText != nullptr ? qo_scintilla::CountUnits(n.rawText, size_t(n.rawLength)) : 0;
    if (n.nmhdr.code == SCN_MODIFIED)
    {
        const int type = n.modificationType;
        if ((type & SC_MOD_INSERTTEXT) != 0)
        {
            unitTextValid = false;
            // An index that is not valid is left alone, as the conversion below rebuilds it from
            // the text that already holds the insertion.
            if (index.IsValid())
                index.Update(*source, n.position, n.length);
            n.position = FromComponent(n.position);
            n.length = rawUnits;
            return;
        }
        if ((type & SC_MOD_DELETETEXT) != 0)
        {
            unitTextValid = false;
            if (index.IsValid())
                index.Update(*source, n.position, 0);
            n.position = FromComponent(n.position);
            // The deleted text is no longer in the document, so its length in units cannot be
            // worked out here; it is the number kept by the SC_MOD_BEFOREDELETE notification that
            // comes ahead of this one.
            n.length = removedUnits;
            return;
        }
        if ((type & SC_MOD_BEFOREDELETE) != 0)
        {
            // The text is still there at this moment, so both ends can be converted and the
            // difference is the count of units about to go. Removing U+1F600 arrives as 4 bytes
            // and leaves 2 in removedUnits.
            Sci_Position start = FromComponent(n.position);
            removedUnits = FromComponent(n.position + n.length) - start;
            n.position = start;
            n.length = removedUnits;
            return;
        }
        if ((type & SC_MOD_BEFOREINSERT) != 0)
        {
            n.position = FromComponent(n.position);
            n.length = rawUnits;
            return;
        }
        // Other changes that cover a range, such as a change of styles, have both ends converted
        // against the current text. One without a length falls through to the conversion of its
        // position alone.
        if (n.length > 0)
        {
            Sci_Position start = FromComponent(n.position);
            n.length = FromComponent(n.position + n.length) - start;
            n.position = start;
            return;
        }
    }
    // Position 0 is the same in both counts, and a negative value stands for no position, so
    // neither is converted.
    if (n.position > 0)
        n.position = FromComponent(n.position);
}

// --- one-message operations ---

void ScintillaAccessor::SetReadOnly(bool readOnly)
{
    Send(SCI_SETREADONLY, readOnly ? 1 : 0);
}
bool ScintillaAccessor::GetReadOnly()
{
    return Send(SCI_GETREADONLY) != 0;
}
void ScintillaAccessor::Clear()
{
    Send(SCI_CLEAR);
}
void ScintillaAccessor::ClearAll()
{
    // With the text gone, its line end no longer binds: the next text that is set or appended
    // chooses the line end mode again.
    Send(SCI_CLEARALL);
    lineEndKnown = false;
}
void ScintillaAccessor::SelectAll()
{
    Send(SCI_SELECTALL);
}
bool ScintillaAccessor::CanUndo()
{
    return Send(SCI_CANUNDO) != 0;
}
bool ScintillaAccessor::CanRedo()
{
    return Send(SCI_CANREDO) != 0;
}
bool ScintillaAccessor::CanPaste()
{
    return Send(SCI_CANPASTE) != 0;
}
void ScintillaAccessor::EmptyUndoBuffer()
{
    Send(SCI_EMPTYUNDOBUFFER);
}
void ScintillaAccessor::BeginUndoAction()
{
    Send(SCI_BEGINUNDOACTION);
}
void ScintillaAccessor::EndUndoAction()
{
    Send(SCI_ENDUNDOACTION);
}
void ScintillaAccessor::SetSavePoint()
{
    // Goes by window message even when useDirect is on, unlike the methods that use Send.
    if (window != nullptr)
        SendMessageW(window->GetSafeHwnd(), SCI_SETSAVEPOINT, 0, 0);
}
void ScintillaAccessor::SetUndoCollection(bool collect)
{
    Send(SCI_SETUNDOCOLLECTION, collect ? 1 : 0);
}
void ScintillaAccessor::GotoPos(Sci_Position pos)
{
    Send(SCI_GOTOPOS, uintptr_t(ToComponent(pos)));
}
void ScintillaAccessor::SetWordWrap(bool wrap)
{
    Send(SCI_SETWRAPMODE, wrap ? 1 : 0);
}
void ScintillaAccessor::ClearCmdKey(int key)
{
    Send(SCI_CLEARCMDKEY, uintptr_t(key));
}
Sci_Position ScintillaAccessor::GetCurrentPos()
{
    return FromComponent(Send(SCI_GETCURRENTPOS));
}
Sci_Position ScintillaAccessor::GetAnchor()
{
    return FromComponent(Send(SCI_GETANCHOR));
}
Sci_Position ScintillaAccessor::LineFromPosition(Sci_Position pos)
{
    return Send(SCI_LINEFROMPOSITION, uintptr_t(ToComponent(pos)));
}
Sci_Position ScintillaAccessor::GetLineNumber(Sci_Position pos)
{
    return LineFromPosition(pos) + 1;
}
// Gives a column that starts at 1. The work is done in bytes, because the component's column and
// the scan of the line both need them.
Sci_Position ScintillaAccessor::GetColumnNumber(Sci_Position pos)
{
    // Columns count units from the line start, tabs expanded as the component expands them.
    Sci_Position bytes = ToComponent(pos);
    Sci_Position line = Send(SCI_LINEFROMPOSITION, uintptr_t(bytes));
    Sci_Position start = Send(SCI_POSITIONFROMLINE, uintptr_t(line));
    Sci_Position column = Send(SCI_GETCOLUMN, uintptr_t(bytes));
    // The component counts a character above the basic plane as one column, the program as two units.
    Sci_Position astral = 0;
    if (source != nullptr)
    {
        const char* text = source->Range(start, bytes - start);
        // In UTF-8 a byte of 0xF0 or more begins a four-byte character, so each is counted once.
        // After U+1D11E and "a" the component says column 2, astral is 1, and the result is 2 + 1
        // + 1 = 4.
        for (Sci_Position i = 0; i < bytes - start; ++i)
            if (static_cast<unsigned char>(text[i]) >= 0xF0)
                ++astral;
    }
    return column + astral + 1;
}
// The length in units with the line end included. A byte length cannot be converted by itself, as
// it depends on the characters in it, so both ends are converted and subtracted. A line past the
// text has no start and gives 0.
Sci_Position ScintillaAccessor::LineLength(Sci_Position line)
{
    Sci_Position start = Send(SCI_POSITIONFROMLINE, uintptr_t(line));
    if (start < 0)
        return 0;
    Sci_Position length = Send(SCI_LINELENGTH, uintptr_t(line));
    return FromComponent(start + length) - FromComponent(start);
}
Sci_Position ScintillaAccessor::GetCurrentLine()
{
    return Send(SCI_LINEFROMPOSITION, uintptr_t(Send(SCI_GETCURRENTPOS)));
}
Sci_Position ScintillaAccessor::GetCurrentLineNumber()
{
    return GetCurrentLine() + 1;
}
void ScintillaAccessor::ScrollCaret()
{
    Send(SCI_SCROLLCARET);
}
Sci_Position ScintillaAccessor::PositionFromLine(Sci_Position line)
{
    Sci_Position start = Send(SCI_POSITIONFROMLINE, uintptr_t(line));
    // The component answers -1 for a line beyond the text; that is handed on as it is and not
    // converted into a position.
    return start < 0 ? start : FromComponent(start);
}
Sci_Position ScintillaAccessor::PositionFromLineNumber(Sci_Position number)
{
    return PositionFromLine(number - 1);
}
Sci_Position ScintillaAccessor::GetTextLength()
{
    EnsureIndex();
    // EnsureIndex has run by now, so the total belongs to the present text.
    return source != nullptr ? Sci_Position(index.TotalUnits()) : 0;
}
Sci_Position ScintillaAccessor::GetLineCount()
{
    return Send(SCI_GETLINECOUNT);
}
Sci_Position ScintillaAccessor::GetFirstVisibleLine()
{
    return Send(SCI_GETFIRSTVISIBLELINE);
}
Sci_Position ScintillaAccessor::GetEndStyled()
{
    return FromComponent(Send(SCI_GETENDSTYLED));
}
int ScintillaAccessor::GetLineHeight()
{
    return int(Send(SCI_TEXTHEIGHT, 32));
}
int ScintillaAccessor::GetStyleAt(Sci_Position pos)
{
    // Only the low seven bits are kept, so the result lies between 0 and 127, the range that the
    // style loops below cover.
    return int(Send(SCI_GETSTYLEAT, uintptr_t(ToComponent(pos))) & 0x7F);
}
void ScintillaAccessor::Colourise(Sci_Position start, Sci_Position end)
{
    // A negative end is the component's sign for the end of the text and has to reach it
    // unconverted.
    Send(SCI_COLOURISE, uintptr_t(ToComponent(start)), end < 0 ? -1 : ToComponent(end));
}
Sci_Position ScintillaAccessor::GetSelectionStart()
{
    return FromComponent(Send(SCI_GETSELECTIONSTART));
}
Sci_Position ScintillaAccessor::GetSelectionEnd()
{
    return FromComponent(Send(SCI_GETSELECTIONEND));
}
void ScintillaAccessor::SetSel(Sci_Position anchor, Sci_Position caret)
{
    // Negative values have a meaning of their own in SCI_SETSEL: a negative caret is the end of
    // the text, a negative anchor means no selection. They are passed on without conversion.
    Send(SCI_SETSEL, uintptr_t(anchor < 0 ? anchor : ToComponent(anchor)),
         caret < 0 ? caret : ToComponent(caret));
}
void ScintillaAccessor::ScrollUp(int lines)
{
    Send(SCI_LINESCROLL, 0, -lines);
}
void ScintillaAccessor::ScrollDown(int lines)
{
    Send(SCI_LINESCROLL, 0, lines);
}
bool ScintillaAccessor::GetFoldExpanded(Sci_Position line)
{
    return Send(SCI_GETFOLDEXPANDED, uintptr_t(line)) != 0;
}
void ScintillaAccessor::ToggleFold(Sci_Position line)
{
    Send(SCI_TOGGLEFOLD, uintptr_t(line));
}
void ScintillaAccessor::ShowWhitespace()
{
    Send(SCI_SETVIEWWS, 1);
}
void ScintillaAccessor::HideWhitespace()
{
    Send(SCI_SETVIEWWS, 0);
}
void ScintillaAccessor::ShowLineEnds()
{
    Send(SCI_SETVIEWEOL, 1);
}
void ScintillaAccessor::HideLineEnds()
{
    Send(SCI_SETVIEWEOL, 0);
}
void ScintillaAccessor::ShowIndentGuides()
{
    Send(SCI_SETINDENTATIONGUIDES, 1);
}
void ScintillaAccessor::HideIndentGuides()
{
    Send(SCI_SETINDENTATIONGUIDES, 0);
}
void ScintillaAccessor::HideLineNumberMargin()
{
    Send(SCI_SETMARGINWIDTHN, 0, 0);
}
void ScintillaAccessor::HideBookmarkMargin()
{
    Send(SCI_SETMARGINWIDTHN, 1, 0);
}
void ScintillaAccessor::HideFoldMargin()
{
    Send(SCI_SETMARGINWIDTHN, 2, 0);
}
void ScintillaAccessor::AddBookmark(Sci_Position lineNumber)
{
    // Bookmarks are marker number 0 and callers count lines from 1, the component from 0.
    // HasBookmark and HasBookmarks test the mask 1, which is the bit of marker 0.
    Send(SCI_MARKERADD, uintptr_t(lineNumber - 1), 0);
}
void ScintillaAccessor::DeleteBookmark(Sci_Position lineNumber)
{
    Send(SCI_MARKERDELETE, uintptr_t(lineNumber - 1), 0);
}
bool ScintillaAccessor::HasBookmark(Sci_Position lineNumber)
{
    return (Send(SCI_MARKERGET, uintptr_t(lineNumber - 1)) & 1) != 0;
}
void ScintillaAccessor::DeleteAllBookmarks()
{
    Send(SCI_MARKERDELETEALL, 0);
}
bool ScintillaAccessor::HasBookmarks()
{
    return Send(SCI_MARKERNEXT, 0, 1) != -1;
}
void ScintillaAccessor::CallTipShow(Sci_Position pos, const QoString& text)
{
    std::string bytes = qo_scintilla::ToBytes(text.View());
    Send(SCI_CALLTIPSHOW, uintptr_t(ToComponent(pos)), reinterpret_cast<intptr_t>(bytes.c_str()));
}
void ScintillaAccessor::CallTipCancel()
{
    Send(SCI_CALLTIPCANCEL);
}
void ScintillaAccessor::StyleSetBack(int style, COLORREF colour)
{
    Send(SCI_STYLESETBACK, uintptr_t(style), intptr_t(colour));
}
void ScintillaAccessor::SetCaretFore(COLORREF colour)
{
    Send(SCI_SETCARETFORE, uintptr_t(colour));
}
bool ScintillaAccessor::AutoCActive()
{
    return Send(SCI_AUTOCACTIVE) != 0;
}
void ScintillaAccessor::AutoCCancel()
{
    Send(SCI_AUTOCCANCEL);
}
void ScintillaAccessor::AutoCComplete()
{
    Send(SCI_AUTOCCOMPLETE);
}
void ScintillaAccessor::AutoCSetDropRestOfWord(bool drop)
{
    Send(SCI_AUTOCSETDROPRESTOFWORD, drop ? 1 : 0);
}
void ScintillaAccessor::AutoCSetMaxHeight(int rows)
{
    Send(SCI_AUTOCSETMAXHEIGHT, uintptr_t(rows));
}
void ScintillaAccessor::SetWordChars(const QoString& chars)
{
    if (window == nullptr)
        return;
    std::string bytes = qo_scintilla::ToBytes(chars.View());
    SendMessageW(window->GetSafeHwnd(), SCI_SETWORDCHARS, 0, reinterpret_cast<LPARAM>(bytes.c_str()));
}

// --- operations of a changed component ---

void ScintillaAccessor::ReserveCapacity(Sci_Position units)
{
    // The component keeps a style byte beside every text byte, and both grow by this: three bytes a
    // unit would hold six times the file's size before a byte is read.
    if (units > 0)
        Send(SCI_ALLOCATE, uintptr_t(std::min<Sci_Position>(units + 1, INT_MAX - 1)));
}

// Silences the text change events while a large text is loaded in pieces, so that the notification
// filter does not convert each piece. It has to be matched by EndQuietLoad, which restores the
// mask and drops what was cached from the text before.
void ScintillaAccessor::BeginQuietLoad()
{
    constexpr unsigned SCI_GETMODEVENTMASK = 2378;
    // An event is sent when any of its bits is in the mask: the bits that say who performed a text
    // change go too.
    constexpr intptr_t performed = 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000;
    // The check before an insertion carries the inserted text too.
    constexpr intptr_t insertCheck = 0x100000;
    constexpr intptr_t textEvents = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_MOD_BEFOREINSERT |
                                    SC_MOD_BEFOREDELETE | performed | insertCheck;
    // A saved mask of 0 or more means a quiet load is running. A second call must not save the
    // mask again: it would store the silenced one, and the events would stay off after the end.
    if (loudEventMask >= 0)
        return;
    loudEventMask = Send(SCI_GETMODEVENTMASK);
    Send(SCI_SETMODEVENTMASK, uintptr_t(loudEventMask & ~textEvents));
}

void ScintillaAccessor::EndQuietLoad()
{
    // Without a running load there is no mask to restore, so an extra call does nothing.
    if (loudEventMask < 0)
        return;
    Send(SCI_SETMODEVENTMASK, uintptr_t(loudEventMask));
    loudEventMask = -1;
    // Nobody heard the pieces: the index is read from the text when next asked.
    index.Invalidate();
    unitTextValid = false;
}

// Styles the range anew even where it has styles already, unlike EnsureStyledTo, which stops at
// what is done.
void ScintillaAccessor::RestyleRange(Sci_Position start, Sci_Position end)
{
    wxStyledTextCtrl* control = Control();
    if (control == nullptr)
        return;
    Sci_Position from = ToComponent(start);
    Sci_Position to = ToComponent(end);
    control->Colourise(int(from), int(to));
    // The styled part ends one before the range's end, so that the next pass looks at it again.
    if (to > 0)
        control->StartStyling(int(to - 1));
    control->Refresh(false);
}

// Makes sure the text is styled up to end, or to the text's end for a negative one. The first
// argument is not used, as the start comes from where the styling has got to.
void ScintillaAccessor::EnsureStyledTo(Sci_Position, Sci_Position end)
{
    wxStyledTextCtrl* control = Control();
    if (control == nullptr)
        return;
    Sci_Position to = end < 0 ? control->GetLength() : ToComponent(end);
    const Sci_Position endStyled = control->GetEndStyled();
    if (endStyled >= to)
        return;
    // What lies before the styled part's end keeps its styles: the pass goes on from the start of the
    // line that end is in, as the component's own styling does, not from the caller's start (after an
    // edit near the end of a large text, styling from its beginning at every key took the whole text).
    if (control->GetLexer() == wxSTC_LEX_CONTAINER)
    {
        // The program's lexer styles on the component's request, and the styles it changes redraw
        // their own range; the component's colourise call would redraw the whole window at every key.
        wxStyledTextEvent needed(wxEVT_STC_STYLENEEDED, control->GetId());
        // The event carries the position the styles are needed up to, as the component's own
        // request does, and is handled before ProcessWindowEvent returns. The caller can therefore
        // read the styles straight after.
        needed.SetEventObject(control);
        needed.SetPosition(int(to));
        control->ProcessWindowEvent(needed);
        return;
    }
    // The component's lexers work from line starts, so the pass begins at the start of a line even
    // when endStyled lies in the middle of it.
    const Sci_Position from = control->PositionFromLine(control->LineFromPosition(int(endStyled)));
    control->Colourise(int(from), int(to));
    control->Refresh(false);
}

// Replaces [start, end) so that one undo brings the old text back. A negative start or an end
// before the start changes nothing; equal ends insert.
void ScintillaAccessor::ReplaceRangeAsOneStep(const QoString& text, Sci_Position start, Sci_Position end)
{
    if (end < start || start < 0)
        return;
    std::string bytes = qo_scintilla::ToBytes(text.View());
    // Both ends are converted before the text changes, as afterwards the index would answer for
    // the new text.
    Sci_Position from = ToComponent(start);
    Sci_Position to = ToComponent(end);
    Send(SCI_BEGINUNDOACTION);
    Send(SCI_SETTARGETSTART, uintptr_t(from));
    Send(SCI_SETTARGETEND, uintptr_t(to));
    // The byte count goes along with the pointer, so a 0 inside the text is inserted like other
    // characters.
    Send(SCI_REPLACETARGET, bytes.size(), reinterpret_cast<intptr_t>(bytes.data()));
    Send(SCI_ENDUNDOACTION);
}

// Takes UTF-8 and goes through units, so that it shares AppendText's handling of read-only texts
// and of the line end mode.
void ScintillaAccessor::AppendText8(const char* text, Sci_Position length)
{
    if (text == nullptr)
        return;
    std::u16string converted = qo_scintilla::ToUnits(text, size_t(length));
    AppendText(converted.c_str(), Sci_Position(converted.size()));
}

// Gives one cell for each UTF-16 unit in the range, so the cells line up with the positions
// callers use. A negative start counts as 0, a negative end as the end of the text, and an empty
// range gives no cells.
std::vector<ScintillaAccessor::Cell> ScintillaAccessor::GetStyledCells(Sci_Position start, Sci_Position end)
{
    std::vector<Cell> cells;
    wxStyledTextCtrl* control = Control();
    if (control == nullptr || source == nullptr)
        return cells;
    const Sci_Position from = ToComponent(std::max<Sci_Position>(start, 0));
    const Sci_Position to = end < 0 ? control->GetLength() : ToComponent(end);
    if (to <= from)
        return cells;
    const char* bytes = source->Range(from, to - from);
    const size_t length = size_t(to - from);
    size_t i = 0;
    while (i < length)
    {
        uint32_t cp = 0;
        const int n = qo_scintilla::DecodeAt(bytes, length, i, cp);
        const auto style = static_cast<unsigned char>(control->GetStyleAt(int(from + Sci_Position(i))));
        if (cp >= 0x10000)
        {
            // A character above U+FFFF becomes two cells of the same style. For U+1F600 the rest
            // is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
            cells.push_back({char16_t(0xD800 + ((cp - 0x10000) >> 10)), style});
            cells.push_back({char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)), style});
        }
        else
            cells.push_back({char16_t(cp), style});
        // The step is the number of bytes the character took, so the style is read at the first
        // byte of each character.
        i += size_t(n);
    }
    return cells;
}

// Widens the horizontal scroll range to fit the lines on screen. Only these are measured, which
// keeps the cost apart from the text's size, and the width grows but is not reduced here.
void ScintillaAccessor::UpdateScrollWidth()
{
    wxStyledTextCtrl* control = Control();
    if (control == nullptr)
        return;
    Sci_Position first = GetFirstVisibleLine();
    Sci_Position last = std::min(GetLastVisibleLine(), GetLineCount() - 1);
    int widest = 1;
    for (Sci_Position line = first; line <= last; ++line)
    {
        int start = control->PositionFromLine(int(line));
        int end = control->GetLineEndPosition(int(line));
        // The difference of the two x values does not depend on how far the view is scrolled
        // sideways. The width of one "M" is added as room after the last character.
        int width = control->PointFromPosition(end).x - control->PointFromPosition(start).x;
        widest = std::max(widest, width + control->TextWidth(styleDefault, "M"));
    }
    if (widest > control->GetScrollWidth())
        control->SetScrollWidth(widest);
}

// --- operations with logic of their own ---

void ScintillaAccessor::SetMatchCase(bool on)
{
    // The three switches share searchFlags, each setting or clearing its own bit, so they can be
    // called in any order.
    searchFlags = on ? searchFlags | SCFIND_MATCHCASE : searchFlags & ~SCFIND_MATCHCASE;
}
void ScintillaAccessor::SetWholeWord(bool on)
{
    searchFlags = on ? searchFlags | SCFIND_WHOLEWORD : searchFlags & ~SCFIND_WHOLEWORD;
}
void ScintillaAccessor::SetRegularExpression(bool on)
{
    searchFlags = on ? searchFlags | SCFIND_REGEXP : searchFlags & ~SCFIND_REGEXP;
}

void ScintillaAccessor::SetNormaliseLineEnds(bool on)
{
    normaliseLineEnds = on;
    // Pasted text is converted by the component itself, so the setting has to reach it too;
    // inserted text is converted in NormalisedBytes.
    if (wxStyledTextCtrl* control = Control(); control != nullptr)
        control->SetPasteConvertEndings(on);
}

int ScintillaAccessor::GetLineEndMode()
{
    wxStyledTextCtrl* control = Control();
    return control != nullptr ? control->GetEOLMode() : SC_EOL_LF;
}

// Converts a text to bytes, with its line ends turned into the one of the mode when normalising is
// on. In LF mode "a\r\nb\rc" becomes "a\nb\nc"; with normalising off the line ends stay as they
// are.
std::string ScintillaAccessor::NormalisedBytes(const char16_t* text, size_t length, int mode) const
{
    if (!normaliseLineEnds)
        return qo_scintilla::ToBytes(std::u16string_view(text, length));
    const char16_t* lineEnd = mode == SC_EOL_CRLF ? u"\r\n" : mode == SC_EOL_CR ? u"\r" : u"\n";
    std::u16string normalised;
    normalised.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] == u'\r' || text[i] == u'\n')
        {
            // CR followed by LF is one line end: the LF is skipped here, or the pair would come
            // out as two line ends.
            if (text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n')
                ++i;
            normalised += lineEnd;
        }
        else
            normalised.push_back(text[i]);
    }
    return qo_scintilla::ToBytes(normalised);
}

// Inserts at pos, or at the caret for a negative one. The component's target is borrowed for this
// and set back to its former numbers afterwards.
void ScintillaAccessor::InsertText(Sci_Position pos, const QoString& text)
{
    const size_t length = size_t(text.GetLength());
    std::string bytes = NormalisedBytes(text.c_str(), length, GetLineEndMode());
    // The caret comes from the component and is in bytes already, so only a position given by the
    // caller is converted.
    Sci_Position at = pos < 0 ? Send(SCI_GETCURRENTPOS) : ToComponent(pos);
    // Through the target, so that a 0 unit in the text does not end it.
    Sci_Position targetStart = Send(SCI_GETTARGETSTART);
    Sci_Position targetEnd = Send(SCI_GETTARGETEND);
    Send(SCI_SETTARGETSTART, uintptr_t(at));
    Send(SCI_SETTARGETEND, uintptr_t(at));
    Send(SCI_REPLACETARGET, bytes.size(), reinterpret_cast<intptr_t>(bytes.data()));
    Send(SCI_SETTARGETSTART, uintptr_t(targetStart));
    Send(SCI_SETTARGETEND, uintptr_t(targetEnd));
}

// Picks the component's line end mode from the text now in it. It runs after each set or append
// but decides only while lineEndKnown is false, so the first line end found stays the rule for the
// pieces that follow.
void ScintillaAccessor::AfterTextSet()
{
    if (wxStyledTextCtrl* control = Control(); control != nullptr && !lineEndKnown)
    {
        // The line end of the text's first line end is the one Enter and inserted text take.
        const char* bytes = control->GetCharacterPointer();
        const size_t length = size_t(control->GetLength());
        const void* cr = std::memchr(bytes, '\r', length);
        const void* lf = std::memchr(bytes, '\n', length);
        if (cr != nullptr || lf != nullptr)
        {
            lineEndKnown = true;
            // Whichever of the two characters comes first in the text decides; if one is missing,
            // the other does.
            const char* first = cr == nullptr ? static_cast<const char*>(lf)
                                : lf == nullptr || static_cast<const char*>(cr) < lf
                                    ? static_cast<const char*>(cr)
                                    : static_cast<const char*>(lf);
            // For "a\r\nb" the first line end is the CR at 1, the byte after it is LF, and the
            // mode is CRLF. The length is checked before first[1] is read, so a CR as the last
            // byte gives CR.
            int mode = *first == '\n'                                           ? SC_EOL_LF
                       : size_t(first - bytes) + 1 < length && first[1] == '\n' ? SC_EOL_CRLF
                                                                                : SC_EOL_CR;
            control->SetEOLMode(mode);
        }
        else
            control->SetEOLMode(SC_EOL_LF);
    }
}

void ScintillaAccessor::SetText(const char16_t* text)
{
    SetTextUnits(text, Length16(text));
}

void ScintillaAccessor::SetText(const QoString& text)
{
    SetTextUnits(text.c_str(), size_t(text.GetLength()));
}

// Replaces the whole text. A null text leaves the content alone but still runs OnTextSet and the
// margin update; an empty one clears the content.
void ScintillaAccessor::SetTextUnits(const char16_t* text, size_t length)
{
    // The component ignores changes to a read-only text, so the flag is lifted for the change and
    // put back before OnTextSet runs.
    const bool readOnly = GetReadOnly();
    if (readOnly)
        Send(SCI_SETREADONLY, 0);
    if (text != nullptr)
    {
        // The loaded text keeps its line ends as they are.
        std::string bytes = qo_scintilla::ToBytes(std::u16string_view(text, length));
        // Clearing and appending form one undo step, so that a single undo does not stop at an
        // empty text.
        Send(SCI_BEGINUNDOACTION);
        Send(SCI_CLEARALL);
        Send(SCI_APPENDTEXT, bytes.size(), reinterpret_cast<intptr_t>(bytes.data()));
        Send(SCI_ENDUNDOACTION);
        // Has to come before AfterTextSet, which would otherwise keep the line end mode of the
        // text just replaced.
        lineEndKnown = false;
        AfterTextSet();
    }
    if (readOnly)
        Send(SCI_SETREADONLY, 1);
    OnTextSet();
    UpdateMargins();
}

// Adds to the end without touching the margins or calling OnTextSet; a caller that loads in pieces
// has to update the margins itself when done.
void ScintillaAccessor::AppendText(const char16_t* text, Sci_Position length)
{
    const bool readOnly = GetReadOnly();
    if (readOnly)
        Send(SCI_SETREADONLY, 0);
    if (text != nullptr && length > 0)
    {
        // The first piece in an empty text chooses the line end mode afresh.
        if (Send(SCI_GETLENGTH) == 0)
            lineEndKnown = false;
        std::string bytes = qo_scintilla::ToBytes(std::u16string_view(text, size_t(length)));
        Send(SCI_APPENDTEXT, bytes.size(), reinterpret_cast<intptr_t>(bytes.data()));
        AfterTextSet();
    }
    if (readOnly)
        Send(SCI_SETREADONLY, 1);
}

QoString ScintillaAccessor::GetText()
{
    const std::u16string& text = UnitText();
    return QoString(text.c_str(), (long long)text.size());
}

// Returns [start, end) in units. A negative start, an empty or reversed range, or no document
// gives an empty string.
QoString ScintillaAccessor::GetTextRange(Sci_Position start, Sci_Position end)
{
    if (start < 0 || start >= end || source == nullptr)
        return QoString();
    Sci_Position from = ToComponent(start);
    Sci_Position to = ToComponent(end);
    std::u16string text = qo_scintilla::ToUnits(source->Range(from, to - from), size_t(to - from));
    return QoString(text.c_str(), (long long)text.size());
}

// The buffer needs room for end - start units and a terminating 0. A range that is empty or starts
// below 0 leaves it untouched, without even the 0.
void ScintillaAccessor::GetTextRangeInto(Sci_Position start, Sci_Position end, char16_t* buffer)
{
    if (start < 0 || start >= end || buffer == nullptr)
        return;
    QoString text = GetTextRange(start, end);
    const long long n = std::min<long long>(text.GetLength(), end - start);
    std::copy(text.c_str(), text.c_str() + n, buffer);
    buffer[n] = 0;
}

char16_t ScintillaAccessor::GetCharAt(Sci_Position pos)
{
    if (pos < 0)
        return 0;
    EnsureIndex();
    if (source == nullptr || pos >= Sci_Position(index.TotalUnits()))
        return 0;
    // The unit itself, the second half of a surrogate pair included.
    Sci_Position lineStart = PositionFromLine(index.LineFromUnits(pos));
    // The reading starts at the line's start and goes past pos, so a surrogate pair that pos falls
    // into is decoded whole. With a pair at units 1 and 2 of the line, pos at 2 takes offset 2,
    // the second half.
    QoString text = GetTextRange(lineStart, pos + 2);
    const long long offset = pos - lineStart;
    return offset < text.GetLength() ? text.c_str()[offset] : char16_t(0);
}

// The line's text together with its line end; an empty last line or a line outside the text gives
// an empty string.
QoString ScintillaAccessor::GetLine(Sci_Position line)
{
    Sci_Position start = PositionFromLine(line);
    Sci_Position length = LineLength(line);
    if (length < 1 || start < 0)
        return QoString();
    return GetTextRange(start, start + length);
}

QoString ScintillaAccessor::GetSelectedText()
{
    Sci_Position start = GetSelectionStart();
    Sci_Position end = GetSelectionEnd();
    if (end - start < 0)
        return QoString();
    Sci_Position line = LineFromPosition(start);
    // Not a pure query: if the selection starts on a collapsed fold header, that fold is opened
    // first.
    if (!GetFoldExpanded(line) && (Send(SCI_GETFOLDLEVEL, uintptr_t(line)) & SC_FOLDLEVELHEADERFLAG) != 0)
        ToggleFold(line);
    return GetTextRange(start, end);
}

bool ScintillaAccessor::IsSelectionEmpty()
{
    // Compares the component's own byte positions, as equality needs no conversion.
    return Send(SCI_GETSELECTIONSTART) == Send(SCI_GETSELECTIONEND);
}

// Anchor and caret go to the same place, which leaves no selection. Unlike GotoPos, this does not
// scroll the caret into view.
void ScintillaAccessor::SetCaret(Sci_Position pos)
{
    Sci_Position at = ToComponent(pos);
    Send(SCI_SETANCHOR, uintptr_t(at));
    Send(SCI_SETCURRENTPOS, uintptr_t(at));
}

// Works on a read-only text as well, by lifting the flag for the change. The caller's numbers are
// copied into a Range, so the moved end is dropped here.
void ScintillaAccessor::ReplaceRange(const QoString& text, Sci_Position start, Sci_Position end)
{
    const bool readOnly = GetReadOnly();
    if (readOnly)
        Send(SCI_SETREADONLY, 0);
    Range range{start, end};
    ReplaceRangeAndAdvance(text, range);
    if (readOnly)
        Send(SCI_SETREADONLY, 1);
}

// Replaces the range, puts the caret after the new text and moves range.end to the new text's end.
// A read-only text has to be unlocked by the caller, as ReplaceRange does.
void ScintillaAccessor::ReplaceRangeAndAdvance(const QoString& text, Range& range)
{
    std::string bytes = qo_scintilla::ToBytes(text.View());
    Sci_Position from = ToComponent(range.start);
    Sci_Position to = ToComponent(range.end);
    Send(SCI_SETSELECTIONSTART, uintptr_t(from));
    Send(SCI_SETSELECTIONEND, uintptr_t(to));
    // The selection replaced through the target, so that a 0 unit in the text does not end it.
    Sci_Position selStart = Send(SCI_GETSELECTIONSTART);
    Sci_Position selEnd = Send(SCI_GETSELECTIONEND);
    Send(SCI_SETTARGETSTART, uintptr_t(selStart));
    Send(SCI_SETTARGETEND, uintptr_t(selEnd));
    Send(SCI_REPLACETARGET, bytes.size(), reinterpret_cast<intptr_t>(bytes.data()));
    // The caret is placed in bytes, so the byte size of the text is used here and its length in
    // units below.
    Send(SCI_GOTOPOS, uintptr_t(selStart + Sci_Position(bytes.size())));
    // With a range of 5 to 9 and the text "abc" the end becomes 8, while the start stays 5.
    range.end = range.start + Sci_Position(text.GetLength());
}

void ScintillaAccessor::Cut()
{
    CWaitCursor wait;
    // The clipboard gets LF line ends from the window itself.
    Send(SCI_CUT);
}

void ScintillaAccessor::Copy()
{
    CWaitCursor wait;
    if (!IsSelectionEmpty())
    {
        Send(SCI_COPY);
        return;
    }
    // The caret's whole line with its line end.
    Sci_Position line = Send(SCI_LINEFROMPOSITION, uintptr_t(Send(SCI_GETCURRENTPOS)));
    Sci_Position start = Send(SCI_POSITIONFROMLINE, uintptr_t(line));
    Send(SCI_COPYRANGE, uintptr_t(start), start + Send(SCI_LINELENGTH, uintptr_t(line)));
}

void ScintillaAccessor::Paste()
{
    CWaitCursor wait;
    Send(SCI_PASTE);
    // The line count may have gained or lost a digit, so the line number margin is measured again;
    // undo and redo do the same.
    UpdateMargins();
}

void ScintillaAccessor::Undo()
{
    Send(SCI_UNDO);
    UpdateMargins();
}

void ScintillaAccessor::Redo()
{
    Send(SCI_REDO);
    UpdateMargins();
}

POINT ScintillaAccessor::PointFromPosition(Sci_Position pos)
{
    Sci_Position at = ToComponent(pos);
    // A coordinate of 2^31 or more does not fit a LONG and would turn negative, so it is held at
    // INT_MAX.
    auto clampValue = [](intptr_t v) { return v >= (intptr_t(1) << 31) ? LONG(INT_MAX) : LONG(v); };
    return POINT{clampValue(Send(SCI_POINTXFROMPOSITION, 0, at)),
                 clampValue(Send(SCI_POINTYFROMPOSITION, 0, at))};
}

// Answers from the style at pos alone, so the text has to be styled up to there first.
bool ScintillaAccessor::IsInCommentOrInstruction(Sci_Position pos)
{
    int style = GetStyleAt(pos);
    return style == 9 || style == 10 || style == 13 || style == 15;
}

// Measures each line of the text, not just those on screen as UpdateScrollWidth does, so the time
// grows with the text.
int ScintillaAccessor::GetWidestLineWidth()
{
    wxStyledTextCtrl* control = Control();
    if (control == nullptr)
        return 0;
    const int m = control->TextWidth(styleDefault, "M");
    const char* bytes = control->GetCharacterPointer();
    int widest = 0;
    const int count = control->GetLineCount();
    for (int line = 0; line < count; ++line)
    {
        int length = control->LineLength(line);
        if (length <= 0)
            continue;
        int start = control->PositionFromLine(line);
        int x0 = control->PointFromPosition(start).x;
        int last = start + length - 1;
        // Steps back over the line end to the last character, but not before the line's start. A
        // line "ab\r\n" starting at 10 has last at 13 and ends at 11, the "b"; the "M" width
        // stands for that character's own width.
        while (last > start && (bytes[last] == '\r' || bytes[last] == '\n'))
            --last;
        widest = std::max(widest, control->PointFromPosition(last).x - x0 + m);
    }
    return widest;
}

int ScintillaAccessor::GetTotalHeight()
{
    // Counts the lines of the text, so wrapped rows and collapsed folds do not alter it.
    return int(GetLineCount()) * GetLineHeight();
}

Sci_Position ScintillaAccessor::GetLastVisibleLine()
{
    return GetFirstVisibleLine() + Send(SCI_LINESONSCREEN) - 1;
}

// Scrolls so that the line comes near the middle of the window. The scroll is relative to the
// present view, so a line above the middle gives a negative count and scrolls back.
void ScintillaAccessor::CentreLine(Sci_Position line)
{
    if (line < 0 || window == nullptr)
        return;
    Sci_Position start = Send(SCI_POSITIONFROMLINE, uintptr_t(line));
    intptr_t y = Send(SCI_POINTYFROMPOSITION, 0, start);
    RECT rect{};
    window->GetWindowRect(&rect);
    intptr_t h = (rect.bottom - rect.top) / 2;
    // At least 1, because the height is a divisor below.
    int height = std::max(1, GetLineHeight());
    // With a window 400 high, a line height of 16 and the line at y 520, this is (520 - 200) / 16
    // + 1 = 21, and the step below makes it 22 lines.
    intptr_t n = (y - h) / height + 1;
    if (n > 0)
        ++n;
    Send(SCI_LINESCROLL, 0, n);
}

void ScintillaAccessor::ShowRange(Sci_Position a, Sci_Position b)
{
    Sci_Position first = LineFromPosition(std::min(a, b));
    Sci_Position last = LineFromPosition(std::max(a, b));
    if (last - first < Send(SCI_LINESONSCREEN))
        CentreLine(first + (last - first) / 2);
    else
        Send(SCI_LINESCROLL, 0, first - GetFirstVisibleLine());
}

// Line and column both count from 0 here, and a negative value of either is taken as 0.
void ScintillaAccessor::GotoLineColumn(Sci_Position line, Sci_Position column)
{
    Sci_Position count = GetLineCount();
    if (line < 0)
        line = 0;
    else if (line > count)
        line = count - 1;
    // The fold around the line is opened before the caret moves there, so it does not end up in
    // hidden text.
    EnsureLineVisible(line);
    Send(SCI_GOTOLINE, uintptr_t(line));
    Sci_Position p = GetCurrentPos();
    Sci_Position length = LineLength(LineFromPosition(p));
    // An empty last line has length 0, and length - 1 would put the caret before its start.
    // Elsewhere the column stops ahead of the line's last unit: in "abcd\n" a column of 9 becomes
    // 4, just before the LF.
    if (length == 0)
        GotoPos(p);
    else
        GotoPos(p + std::min(length - 1, std::max<Sci_Position>(column, 0)));
}

void ScintillaAccessor::ShowFocusedSelection()
{
    // The 1 tells the component to use the given colour instead of its own. Colours have red in
    // the lowest byte, so 0xC56A31 is red 0x31, green 0x6A, blue 0xC5.
    Send(SCI_SETSELFORE, 1, 0xFFFFFF);
    Send(SCI_SETSELBACK, 1, 0xC56A31);
}

void ScintillaAccessor::ShowUnfocusedSelection()
{
    Send(SCI_SETSELFORE, 1, 0);
    Send(SCI_SETSELBACK, 1, 0xC0C0C0);
}

int32_t ScintillaAccessor::GetMappedValue(int32_t key)
{
    return mappedValues[key];
}

// --- fonts ---

void ScintillaAccessor::SetAllStyles(unsigned message, uintptr_t value, bool brace, uintptr_t braceValue)
{
    // The component's predefined styles from 32 on lie in this range, the brace style 34 among
    // them. Its own value therefore has to be set after the loop, which would overwrite it.
    for (int style = 0; style < 128; ++style)
        Send(message, uintptr_t(style), intptr_t(value));
    if (brace)
        Send(message, styleBraceLight, intptr_t(braceValue));
}

void ScintillaAccessor::SetFontNameAllStyles(const QoString& face)
{
    std::string bytes = qo_scintilla::ToBytes(face.View());
    for (int style = 0; style < 128; ++style)
        Send(SCI_STYLESETFONT, uintptr_t(style), reinterpret_cast<intptr_t>(bytes.c_str()));
}

void ScintillaAccessor::SetFontSizeAllStyles(int points)
{
    // Matching braces stand out by being one point larger, and SetBoldAllStyles keeps them bold
    // whatever the other styles get.
    SetAllStyles(SCI_STYLESETSIZE, uintptr_t(points), true, uintptr_t(points + 1));
}

void ScintillaAccessor::SetBoldAllStyles(bool bold)
{
    SetAllStyles(SCI_STYLESETBOLD, bold ? 1 : 0, true, 1);
}

void ScintillaAccessor::SetItalicAllStyles(bool italic)
{
    SetAllStyles(SCI_STYLESETITALIC, italic ? 1 : 0, false, 0);
}

void ScintillaAccessor::SetUnderlineAllStyles(bool underline)
{
    SetAllStyles(SCI_STYLESETUNDERLINE, underline ? 1 : 0, false, 0);
}

void ScintillaAccessor::SetFontForAllStyles(const LOGFONTW& font)
{
    size_t n = 0;
    // A face name that fills the array has no terminating 0, so the count stops at LF_FACESIZE.
    while (n < size_t(LF_FACESIZE) && font.lfFaceName[n] != 0)
        ++n;
    SetFontNameAllStyles(QoString(font.lfFaceName, (long long)n));
    // Used for the conversion to points when there is no window to ask.
    int dpi = 96;
    if (window != nullptr && window->GetSafeHwnd() != nullptr)
    {
        CClientDC dc(window);
        dpi = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    }
    // -MulDiv(height, 72, dpi), rounded as MulDiv rounds.
    const long long scaled = (long long)font.lfHeight * 72;
    // A height of -13 at 96 dpi gives -936, then -((936 + 48) / 96) = -10, and the sign turned
    // below makes 10 points. Negative heights are handled by their amount, so that halves round
    // away from zero.
    const long long rounded = scaled >= 0 ? (scaled + dpi / 2) / dpi : -((-scaled + dpi / 2) / dpi);
    SetFontSizeAllStyles(int(-rounded));
    SetBoldAllStyles(font.lfWeight == 700);
    SetItalicAllStyles(font.lfItalic != 0);
    SetUnderlineAllStyles(font.lfUnderline != 0);
    // The margins are measured in the line number style's font, which has just changed.
    UpdateMargins();
}

void ScintillaAccessor::SetFontForAllStyles(HFONT font)
{
    LOGFONTW record{};
    // A null handle, or one whose record cannot be read, leaves the styles as they are.
    if (font != nullptr && GetObjectW(font, sizeof(record), &record) != 0)
        SetFontForAllStyles(record);
}

// --- margins ---

void ScintillaAccessor::ShowLineNumberMargin()
{
    const intptr_t w8 = Send(SCI_TEXTWIDTH, styleLineNumber, reinterpret_cast<intptr_t>("8"));
    int digits = 0;
    for (Sci_Position count = GetLineCount(); count > 0; count /= 10)
        ++digits;
    // One digit more than the line count has, and 3 pixels: for 1250 lines and a digit width of 7
    // that is 7 * 5 + 3 = 38.
    Send(SCI_SETMARGINWIDTHN, 0, w8 * (digits + 1) + 3);
}

void ScintillaAccessor::ShowBookmarkMargin()
{
    Send(SCI_SETMARGINWIDTHN, 1, 3 * Send(SCI_TEXTWIDTH, styleLineNumber, reinterpret_cast<intptr_t>("8")));
}

void ScintillaAccessor::ShowFoldMargin()
{
    Send(SCI_SETMARGINWIDTHN, 2, 2 * Send(SCI_TEXTWIDTH, styleLineNumber, reinterpret_cast<intptr_t>("8")));
}

// Sets the widths of the margins that are switched on. One that is switched off is not hidden
// here; that takes the matching Hide method.
void ScintillaAccessor::UpdateMargins()
{
    if (settings.lineNumberMargin)
        ShowLineNumberMargin();
    if (settings.bookmarksMargin)
        ShowBookmarkMargin();
    if (settings.foldingMargin)
        ShowFoldMargin();
    UpdateScrollWidth();
}

// --- folding ---

void ScintillaAccessor::ExpandAll()
{
    Sci_Position count = GetLineCount();
    // Showing lines and marking folds as expanded are separate states in the component: the flags
    // alone would leave the lines hidden.
    Send(SCI_SHOWLINES, 0, count - 1);
    for (Sci_Position line = 0; line < count; ++line)
        Send(SCI_SETFOLDEXPANDED, uintptr_t(line), 1);
}

// Shows the lines below a fold header and marks the headers among them as expanded. The line is
// passed by reference and ends up past the part handled, so the loop goes on where a nested call
// stopped.
void ScintillaAccessor::ExpandFold(Sci_Position& line, int level)
{
    Sci_Position last = Send(SCI_GETLASTCHILD, uintptr_t(line), level & SC_FOLDLEVELNUMBERMASK);
    ++line;
    while (line <= last)
    {
        Send(SCI_SHOWLINES, uintptr_t(line), line);
        int lineLevel = level != -1 ? level : int(Send(SCI_GETFOLDLEVEL, uintptr_t(line)));
        if ((lineLevel & SC_FOLDLEVELHEADERFLAG) != 0)
        {
            if (Send(SCI_GETFOLDEXPANDED, uintptr_t(line)) == 0)
                Send(SCI_SETFOLDEXPANDED, uintptr_t(line), 1);
            ExpandFold(line, -1);
        }
        else
            ++line;
    }
}

void ScintillaAccessor::EnsurePositionVisible(Sci_Position pos)
{
    EnsureLineVisible(LineFromPosition(pos));
}

void ScintillaAccessor::EnsureLineVisible(Sci_Position line)
{
    // A negative line or one already visible needs no work, so folds are left as the user set
    // them.
    if (line < 0 || Send(SCI_GETLINEVISIBLE, uintptr_t(line)) != 0)
        return;
    // Line 0 is examined too: a text whose only collapsed header is its first line opens as well.
    for (Sci_Position header = line; header >= 0; --header)
    {
        int level = int(Send(SCI_GETFOLDLEVEL, uintptr_t(header)));
        if ((level & SC_FOLDLEVELHEADERFLAG) != 0 && Send(SCI_GETLINEVISIBLE, uintptr_t(header)) != 0)
        {
            Send(SCI_SETFOLDEXPANDED, uintptr_t(header), 1);
            Sci_Position from = header;
            ExpandFold(from, level);
            return;
        }
    }
}

// Leaves the line itself open and closes the folds beneath it, so that its direct children show as
// closed headers.
void ScintillaAccessor::CollapseChildren(Sci_Position line)
{
    if (Send(SCI_GETFOLDEXPANDED, uintptr_t(line)) == 0)
        Send(SCI_TOGGLEFOLD, uintptr_t(line));
    CWaitCursor wait;
    // Fold levels are set during styling, so the whole text is styled before the levels are read.
    Send(SCI_COLOURISE, 0, -1);
    const int levelNumber = int(Send(SCI_GETFOLDLEVEL, uintptr_t(line))) & SC_FOLDLEVELNUMBERMASK;
    const Sci_Position count = GetLineCount();
    for (Sci_Position child = line + 1; child < count; ++child)
    {
        int level = int(Send(SCI_GETFOLDLEVEL, uintptr_t(child)));
        // The first line that is not deeper than the starting line ends its fold; what follows
        // belongs to others.
        if ((level & SC_FOLDLEVELNUMBERMASK) <= levelNumber)
            break;
        if ((level & SC_FOLDLEVELHEADERFLAG) != 0 && Send(SCI_GETFOLDEXPANDED, uintptr_t(child)) != 0)
            Send(SCI_TOGGLEFOLD, uintptr_t(child));
    }
}

// The counterpart of CollapseChildren. It goes from top to bottom, so an outer fold is open before
// those inside it are toggled.
void ScintillaAccessor::ExpandChildren(Sci_Position line)
{
    if (Send(SCI_GETFOLDEXPANDED, uintptr_t(line)) == 0)
        Send(SCI_TOGGLEFOLD, uintptr_t(line));
    const int levelNumber = int(Send(SCI_GETFOLDLEVEL, uintptr_t(line))) & SC_FOLDLEVELNUMBERMASK;
    const Sci_Position count = GetLineCount();
    for (Sci_Position child = line + 1; child < count; ++child)
    {
        int level = int(Send(SCI_GETFOLDLEVEL, uintptr_t(child)));
        if ((level & SC_FOLDLEVELNUMBERMASK) <= levelNumber)
            break;
        if ((level & SC_FOLDLEVELHEADERFLAG) != 0 && Send(SCI_GETFOLDEXPANDED, uintptr_t(child)) == 0)
            Send(SCI_TOGGLEFOLD, uintptr_t(child));
    }
}

// --- XSLT detection ---

bool ScintillaAccessor::DetectXSLTVersion(int* version)
{
    // Set before the search, so the caller gets 1 even when the answer is false.
    if (version != nullptr)
        *version = 1;
    Sci_Position length = 0;
    const Sci_Position end = GetTextLength();
    Sci_Position s = FindFrom(-1, end, QoString(u"<xsl:stylesheet"), length);
    if (s < 0)
        s = FindFrom(-1, end, QoString(u"<xsl:transform"), length);
    if (s < 0)
        return false;
    const QoString lt(u"<");
    Sci_Position p = FindFrom(-1, end, lt, length);
    while (p >= 0 && p < s)
    {
        char16_t next = GetCharAt(p + 1);
        // The first "<" that opens neither a comment, a declaration nor an instruction is the root
        // element's, and the walk ends there.
        if (next != u'!' && next != u'?')
            break;
        // A comment or an instruction may hold a "<" of its own: the search goes on after its end.
        Sci_Position after = p;
        if (next == u'?')
            after = FindFrom(p, end, QoString(u"?>"), length);
        else if (GetCharAt(p + 2) == u'-' && GetCharAt(p + 3) == u'-')
            after = FindFrom(p + 3, end, QoString(u"-->"), length);
        // A comment or an instruction without an end leaves no root element to find.
        if (after < 0)
            return false;
        p = FindFrom(after, end, lt, length);
    }
    // Another element comes first, so the stylesheet tag found is nested in it or is mere text.
    if (p != s)
        return false;
    if (version == nullptr)
        return true;
    Sci_Position line = LineFromPosition(s);
    QoString text = GetLine(line);
    // Cut to the part from the tag's "<" up to its first ">", so that a version elsewhere on the
    // line, as in the XML declaration, is not taken.
    std::u16string_view tag = text.View().substr(size_t(s - PositionFromLine(line)));
    tag = tag.substr(0, tag.find(u'>'));
    size_t at = tag.find(u"version");
    if (at == std::u16string_view::npos)
        return true;
    // Steps over the seven letters of "version"; the loop then passes spaces and the equals sign,
    // so version = '2.0' is read as well as version="2.0".
    at += 7;
    while (at < tag.size() && (tag[at] == u' ' || tag[at] == u'='))
        ++at;
    // Only a value beginning with 2.0 gives 2; for others the 1 from the start stands.
    if (at < tag.size() && (tag[at] == u'"' || tag[at] == u'\'') && tag.substr(at + 1, 3) == u"2.0")
        *version = 2;
    return true;
}

// --- selection marks ---

namespace
{
// Six fill colours take indicators 20 to 25 and six frame colours 26 to 31. Raising MarkColours
// alone would let the fills run into the frames.
constexpr int FirstFillIndicator = 20;
constexpr int FirstFrameIndicator = 26;
constexpr size_t MarkColours = 6;

wxColour FromColorRef(int32_t colour)
{
    // Red is in the lowest byte: 0xC56A31 gives red 0x31, green 0x6A and blue 0xC5.
    const auto value = static_cast<uint32_t>(colour);
    return wxColour(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
} // namespace

// Takes away the records of one kind, for a key of 0 in whatever colour, else only those whose
// first colour is the key. Lines left without records are dropped from the map. The drawing
// follows later, through ScheduleMarkSync.
void ScintillaAccessor::RemoveSelectionMarks(int32_t key, int32_t kind)
{
    for (auto line = lineMarks.begin(); line != lineMarks.end();)
    {
        std::erase_if(line->second, [&](const ScintillaMarkRecord& record)
                      { return record.markerKind == kind && (key == 0 || record.colour1 == key); });
        line = line->second.empty() ? lineMarks.erase(line) : std::next(line);
    }
    ScheduleMarkSync();
}

// Records are kept by line and only added up, so the same one given twice is stored twice. A
// negative line is ignored.
void ScintillaAccessor::AddSelectionMark(Sci_Position line, const ScintillaMarkRecord& record)
{
    if (line < 0)
        return;
    lineMarks[line].push_back(record);
    ScheduleMarkSync();
}

void ScintillaAccessor::ScheduleMarkSync()
{
    wxStyledTextCtrl* control = Control();
    // One pending sync serves the changes made until it runs, so removing and adding many marks in
    // a row draws once.
    if (control == nullptr || markSyncPending)
        return;
    markSyncPending = true;
    std::weak_ptr<bool> weak = alive;
    control->CallAfter(
        [this, weak]
        {
            // The accessor may end before the call comes round. The weak pointer tells, as it does
            // not keep the flag alive, and nothing of the accessor may be touched once it has
            // expired.
            if (weak.expired())
                return;
            SyncSelectionMarks();
        });
}

// A colour's place in its list decides its indicator, so the lists must not be reordered while
// marks are drawn. Gives -1 for a colour without one.
int ScintillaAccessor::GetMarkIndicator(int32_t colour, bool frame) const
{
    const std::vector<int32_t>& colours = frame ? frameColours : fillColours;
    const auto found = std::find(colours.begin(), colours.end(), colour);
    if (found == colours.end())
        return -1;
    return (frame ? FirstFrameIndicator : FirstFillIndicator) + int(found - colours.begin());
}

// Finds the colour's indicator or sets up the next free one: the third fill colour gets 22. When
// the six of a list are taken the answer is -1, and that part of a mark is not drawn.
int ScintillaAccessor::MarkIndicator(int32_t colour, bool frame)
{
    if (const int known = GetMarkIndicator(colour, frame); known >= 0)
        return known;
    std::vector<int32_t>& colours = frame ? frameColours : fillColours;
    wxStyledTextCtrl* control = Control();
    if (colours.size() >= MarkColours || control == nullptr)
        return -1;
    colours.push_back(colour);
    const int indicator = (frame ? FirstFrameIndicator : FirstFillIndicator) + int(colours.size()) - 1;
    control->IndicatorSetStyle(indicator, frame ? wxSTC_INDIC_BOX : wxSTC_INDIC_STRAIGHTBOX);
    control->IndicatorSetForeground(indicator, FromColorRef(colour));
    if (!frame)
    {
        // The fill is partly transparent and has no outline, so a frame in another colour stays
        // visible on it.
        control->IndicatorSetAlpha(indicator, 90);
        control->IndicatorSetOutlineAlpha(indicator, 0);
    }
    control->IndicatorSetUnder(indicator, true);
    return indicator;
}

void ScintillaAccessor::SyncSelectionMarks()
{
    // Cleared first, so that a mark changed from here on schedules a new sync.
    markSyncPending = false;
    wxStyledTextCtrl* control = Control();
    if (control == nullptr)
        return;
    // The component's ranges (bytes) of every record: the fill in the first colour, a frame in the
    // second where it differs.
    std::vector<DrawnMark> wanted;
    const Sci_Position lines = GetLineCount();
    for (const auto& [line, records] : lineMarks)
    {
        // A record for a line beyond the text stays in the map and is passed over, so it shows
        // once the text is long enough.
        if (line >= lines)
            continue;
        // The line without its line end.
        const Sci_Position lineStart = FromComponent(control->PositionFromLine(int(line)));
        const Sci_Position lineEnd = FromComponent(control->GetLineEndPosition(int(line)));
        for (const ScintillaMarkRecord& record : records)
        {
            // A negative start column means the line's start, a negative end column the line's
            // end. The end column is included, hence the + 1: in a line from 100 to 120, columns 4
            // to 9 give 104 to 110. Both are held to the line's end, so a mark does not run into
            // the next line.
            const Sci_Position from = record.startColumn < 0
                                          ? lineStart
                                          : std::min(lineEnd, lineStart + Sci_Position(record.startColumn));
            const Sci_Position to = record.endColumn < 0
                                        ? lineEnd
                                        : std::min(lineEnd, lineStart + Sci_Position(record.endColumn) + 1);
            if (to <= from)
                continue;
            // Columns count units, the indicator calls bytes, so the range is converted only after
            // it has been cut to the line.
            const Sci_Position start = ToComponent(from);
            const Sci_Position end = ToComponent(to);
            if (const int fill = MarkIndicator(record.colour1, false); fill >= 0)
                wanted.push_back({start, end, fill});
            if (record.colour2 != record.colour1)
                if (const int frame = MarkIndicator(record.colour2, true); frame >= 0)
                    wanted.push_back({start, end, frame});
        }
    }
    if (wanted == drawnMarks)
        return;
    // Whole-text clears: a drawn mark has moved with the edits since, wherever they put it.
    for (size_t i = 0; i < fillColours.size() + frameColours.size(); ++i)
    {
        control->SetIndicatorCurrent(i < fillColours.size()
                                         ? FirstFillIndicator + int(i)
                                         : FirstFrameIndicator + int(i - fillColours.size()));
        control->IndicatorClearRange(0, control->GetLength());
    }
    for (const DrawnMark& mark : wanted)
    {
        control->SetIndicatorCurrent(mark.indicator);
        control->IndicatorFillRange(int(mark.start), int(mark.end - mark.start));
    }
    // Kept for the comparison at the next sync, which skips the drawing when the ranges and
    // indicators are the same.
    drawnMarks = std::move(wanted);
}
