#pragma once

// ScintillaAccessor: the program's hold on one editing-component window. Callers work through it
// rather than with the component's messages. Every position, length and column it takes or gives is
// a count of UTF-16 units; the component counts UTF-8 bytes, and the accessor converts at its
// boundary through a per-line index that it keeps from the component's modification notifications
// (which it also turns into units before the window's owners see them).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "gui/textview/ScintillaAccessorIndex.h"
#include "gui/textview/ScintillaStyledRun.h"
#include "platform/mfc/GdiTypes.h"
#include "platform/mfc/ScintillaWnd.h"

class CWnd;
class CFont;
class wxStyledTextCtrl;

// One mark over a piece of a line: what a selection marker asks the component to draw there.
// Columns are units from the line's start; -1 as the start column means the line start, -1 as the
// end column the line end (the end column's unit is marked too).
struct ScintillaMarkRecord
{
    int32_t colour1 = 0; // COLORREF 0x00BBGGRR: the fill
    int32_t colour2 = 0; // COLORREF: the frame
    int64_t startColumn = -1;
    int64_t endColumn = -1;
    int32_t markerKind = 0;
    uint8_t drawFlag = 0;
    uint8_t flag = 0;
    bool operator==(const ScintillaMarkRecord&) const = default;
};

// The view settings the accessor reads: the three margin switches.
struct ScintillaAccessorViewSettings
{
    bool lineNumberMargin = true;
    bool bookmarksMargin = true;
    bool foldingMargin = true;
};

class ScintillaAccessor
{
public:
    ScintillaAccessor();
    virtual ~ScintillaAccessor();
    ScintillaAccessor(const ScintillaAccessor&) = delete;
    ScintillaAccessor& operator=(const ScintillaAccessor&) = delete;

    // The window must exist; nothing is sent.
    void SetWindow(CWnd* window);
    CWnd* GetWindow() const { return window; }
    // The component's own dispatch, in its own units: the accessor's operations use it.
    intptr_t Send(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);

    // Position conversion at the boundary.
    Sci_Position ToComponent(Sci_Position units);
    Sci_Position FromComponent(Sci_Position bytes);

    // Single messages.
    void SetReadOnly(bool readOnly);
    bool GetReadOnly();
    void Clear();
    void ClearAll();
    void SelectAll();
    bool CanUndo();
    bool CanRedo();
    bool CanPaste();
    void EmptyUndoBuffer();
    void BeginUndoAction();
    void EndUndoAction();
    void SetSavePoint();
    void SetUndoCollection(bool collect);
    void GotoPos(Sci_Position pos);
    void SetWordWrap(bool wrap);
    void ClearCmdKey(int key);
    Sci_Position GetCurrentPos();
    Sci_Position GetAnchor();
    Sci_Position LineFromPosition(Sci_Position pos);
    Sci_Position GetLineNumber(Sci_Position pos);
    Sci_Position GetColumnNumber(Sci_Position pos);
    Sci_Position LineLength(Sci_Position line);
    Sci_Position GetCurrentLine();
    Sci_Position GetCurrentLineNumber();
    void ScrollCaret();
    Sci_Position PositionFromLine(Sci_Position line);
    Sci_Position PositionFromLineNumber(Sci_Position number);
    Sci_Position GetTextLength();
    Sci_Position GetLineCount();
    Sci_Position GetFirstVisibleLine();
    Sci_Position GetEndStyled();
    int GetLineHeight();
    int GetStyleAt(Sci_Position pos);
    void Colourise(Sci_Position start, Sci_Position end);
    Sci_Position GetSelectionStart();
    Sci_Position GetSelectionEnd();
    void SetSel(Sci_Position anchor, Sci_Position caret);
    void ScrollUp(int lines);
    void ScrollDown(int lines);
    bool GetFoldExpanded(Sci_Position line);
    void ToggleFold(Sci_Position line);
    void ShowWhitespace();
    void HideWhitespace();
    void ShowLineEnds();
    void HideLineEnds();
    void ShowIndentGuides();
    void HideIndentGuides();
    void HideLineNumberMargin();
    void HideBookmarkMargin();
    void HideFoldMargin();
    void AddBookmark(Sci_Position lineNumber);
    void DeleteBookmark(Sci_Position lineNumber);
    bool HasBookmark(Sci_Position lineNumber);
    void DeleteAllBookmarks();
    bool HasBookmarks();
    void CallTipShow(Sci_Position pos, const QoString& text);
    void CallTipCancel();
    void StyleSetBack(int style, COLORREF colour);
    void SetCaretFore(COLORREF colour);
    bool AutoCActive();
    void AutoCCancel();
    void AutoCComplete();
    void AutoCSetDropRestOfWord(bool drop);
    void AutoCSetMaxHeight(int rows);
    void SetWordChars(const QoString& chars);

    // Operations that a changed component answered with messages of its own.
    // Grows the document's storage for that many units (a byte each: the text of an ASCII file; the
    // component grows it further where characters take more).
    void ReserveCapacity(Sci_Position units);
    // Around a load of many pieces: the component tells nobody of the pieces' insertions (no copy of
    // each piece for its notification), and the position index is read again at the end.
    void BeginQuietLoad();
    void EndQuietLoad();
    // Styles the range, leaves the end-styled position one before its end, and redraws.
    void RestyleRange(Sci_Position start, Sci_Position end);
    // Styles up to end (-1: the text end) when the styled part ends before end, from the start of the
    // line the styled part ends in (start is already styled when it lies before that end).
    void EnsureStyledTo(Sci_Position start, Sci_Position end);
    // Deletes [start, end) and inserts the text at start as one undo step; nothing when end < start.
    void ReplaceRangeAsOneStep(const QoString& text, Sci_Position start, Sci_Position end);
    // Appends 8-bit text (UTF-8) at the end; read-only lifted as for AppendText.
    void AppendText8(const char* text, Sci_Position length);
    // Each unit of [start, end) with the style of its character (-1 as end: the text end).
    struct Cell
    {
        char16_t ch;
        unsigned char style;
    };
    std::vector<Cell> GetStyledCells(Sci_Position start = 0, Sci_Position end = -1);
    // The widest line on screen sets the horizontal scroll range.
    void UpdateScrollWidth();

    // Selection marks, kept per line. Removes the records of a key (a marker's first colour) and
    // kind on every line; a key of 0 removes every record of the kind.
    void RemoveSelectionMarks(int32_t key, int32_t kind);
    void AddSelectionMark(Sci_Position line, const ScintillaMarkRecord& record);
    // The records, line by line in order of addition.
    const std::map<Sci_Position, std::vector<ScintillaMarkRecord>>& GetSelectionMarks() const
    {
        return lineMarks;
    }
    // Brings the component's drawing in line with the records; runs by itself after the current
    // event, and touches the component only when the marked ranges changed, so that a marker
    // registered and drawn again at every paint causes no further paint.
    void SyncSelectionMarks();
    // The component's indicator that shows a mark colour (fill or frame); -1 when it shows none.
    int GetMarkIndicator(int32_t colour, bool frame) const;

    // Operations with logic of their own.
    void SetMatchCase(bool on);
    void SetWholeWord(bool on);
    void SetRegularExpression(bool on);
    unsigned GetSearchFlags() const { return searchFlags; }
    void SetStyleFilter(const int* filter) { styleFilter = filter; }
    // Pasted text takes the document's line end while this is set; inserted and set text always does.
    void SetNormaliseLineEnds(bool on);
    void InsertText(Sci_Position pos, const QoString& text);
    void SetText(const char16_t* text);
    // By the string's length: a 0 unit in it stays.
    void SetText(const QoString& text);
    QoString GetText();
    QoString GetTextRange(Sci_Position start, Sci_Position end);
    // Fills buffer (end - start + 1 units, terminated) as GetTextRange reads.
    void GetTextRangeInto(Sci_Position start, Sci_Position end, char16_t* buffer);
    char16_t GetCharAt(Sci_Position pos);
    QoString GetLine(Sci_Position line);
    QoString GetSelectedText();
    bool IsSelectionEmpty();
    void SetCaret(Sci_Position pos);
    void ReplaceRange(const QoString& text, Sci_Position start, Sci_Position end);
    struct Range
    {
        Sci_Position start;
        Sci_Position end;
    };
    void ReplaceRangeAndAdvance(const QoString& text, Range& range);
    // Replaces the selection; with regular expressions the selection, when it is a match of the
    // pattern, fills the replacement's group references as Replace All does. The units inserted.
    Sci_Position ReplaceSelectionAsTarget(const char16_t* text, const QoString& pattern = QoString());
    void AppendText(const char16_t* text, Sci_Position length);
    void Cut();
    void Copy();
    void Paste();
    void Undo();
    void Redo();
    POINT PointFromPosition(Sci_Position pos);
    bool IsInCommentOrInstruction(Sci_Position pos);
    int GetWidestLineWidth();
    int GetTotalHeight();
    Sci_Position GetLastVisibleLine();
    void CentreLine(Sci_Position line);
    void ShowRange(Sci_Position a, Sci_Position b);
    void GotoLineColumn(Sci_Position line, Sci_Position column);
    void ShowFocusedSelection();
    void ShowUnfocusedSelection();
    int32_t GetMappedValue(int32_t key);
    // The line end that Enter and inserted text take: SC_EOL_CRLF, SC_EOL_CR or SC_EOL_LF.
    int GetLineEndMode();

    // Fonts.
    void SetFontForAllStyles(const LOGFONTW& font);
    void SetFontForAllStyles(HFONT font);
    void SetFontNameAllStyles(const QoString& face);
    void SetFontSizeAllStyles(int points);
    void SetBoldAllStyles(bool bold);
    void SetItalicAllStyles(bool italic);
    void SetUnderlineAllStyles(bool underline);

    // Margins.
    void ShowLineNumberMargin();
    void ShowBookmarkMargin();
    void ShowFoldMargin();
    void UpdateMargins();

    // Folding.
    void ExpandAll();
    void ExpandFold(Sci_Position& line, int level);
    void EnsurePositionVisible(Sci_Position pos);
    void EnsureLineVisible(Sci_Position line);
    void CollapseChildren(Sci_Position line);
    void ExpandChildren(Sci_Position line);

    // Whether the text is an XSLT stylesheet; version receives 1 or 2 when given.
    bool DetectXSLTVersion(int* version);

    // Searches.
    bool IsSearchableAt(Sci_Position pos);
    bool IsSearchableRange(Sci_Position from, Sci_Position to);
    int FindNext(const QoString& pattern);
    int FindPrevious(const QoString& pattern);
    int FindNextRange(const QoString& pattern, Sci_Position& start, Sci_Position& end);
    int FindPreviousRange(const QoString& pattern, Sci_Position& start, Sci_Position& end);
    Sci_Position FindFrom(Sci_Position from, Sci_Position to, const QoString& pattern, Sci_Position& length);
    Sci_Position FindShorterMatchEnd(const QoString& pattern, Sci_Position start, Sci_Position end);
    int ReplaceAll(const QoString& pattern, const QoString& replacement, bool inSelection);
    int BookmarkAll(const QoString& pattern);
    void GotoNextBookmark();
    void GotoPreviousBookmark();

    // Styled text measured and drawn outside the component.
    // The text split into runs of one style each, in text order (a line end is a run's character too).
    void GetStyledRuns(std::vector<ScintillaStyledRun>& runs);
    // The widest line in pixels, each run measured in its own style.
    int GetTextWidth();
    // The line count times the line height.
    int GetTextHeight();
    COLORREF GetStyleForeColor(int style);
    // The component's completion list is a pop-up of the toolkit that no window object stands for.
    HWND GetAutoCListWindow() { return nullptr; }

    // The settings the accessor reads (margins).
    ScintillaAccessorViewSettings settings;
    // Set while the view's find or replace dialog is open; the dialogs set and clear them.
    bool findDialogOpen = false;
    bool replaceDialogOpen = false;

protected:
    // Hooks for the windows that derive from the accessor.
    virtual void OnTextSet() {}
    virtual void OnSearchSelected() {}

    wxStyledTextCtrl* Control() const;

private:
    struct Match
    {
        Sci_Position start = -1;
        Sci_Position end = -1;
        std::vector<std::pair<Sci_Position, Sci_Position>> groups;
    };
    class Source;
    class Matcher;

    void OnNotification(SCNotification& notification);
    void EnsureIndex();
    const std::u16string& UnitText();
    void AfterTextSet();
    void SetTextUnits(const char16_t* text, size_t length);
    std::string NormalisedBytes(const char16_t* text, size_t length, int mode) const;
    // One search over [from, to) (to below from: backwards over [to, from)) with the search flags.
    bool FindText(const QoString& pattern, Sci_Position from, Sci_Position to, Match& match);
    void SelectMatch(Sci_Position start, Sci_Position end);
    Sci_Position DollarRuleStart(bool rangeRule, Sci_Position caret, bool& noMatch);
    bool IsRegex() const { return (searchFlags & SCFIND_REGEXP) != 0; }
    std::u16string ExpandReplacement(const QoString& replacement, const Match& match);
    void SetAllStyles(unsigned message, uintptr_t value, bool brace, uintptr_t braceValue);

    std::vector<int> unusedList;
    int32_t unusedValue = 0;
    CWnd* window = nullptr;
    std::map<int32_t, int32_t> mappedValues;
    unsigned searchFlags = 0;
    const int* styleFilter = nullptr;
    bool normaliseLineEnds = false;
    SciFnDirect directFunction = nullptr;
    void* directPointer = nullptr;
    bool useDirect = true;

    std::unique_ptr<Source> source;
    // Defined with the searches, so that no other source needs the matcher's definition.
    struct MatcherDelete
    {
        void operator()(Matcher* matcher) const;
    };
    std::unique_ptr<Matcher, MatcherDelete> matcher;
    ScintillaPositionIndex index;
    int filterKey = 0;
    // Whether the document's line end was taken from its text yet.
    bool lineEndKnown = false;
    // Unit length of the text about to be deleted.
    Sci_Position removedUnits = 0;
    std::u16string unitText;
    bool unitTextValid = false;

    struct DrawnMark
    {
        Sci_Position start;
        Sci_Position end;
        int indicator;
        bool operator==(const DrawnMark&) const = default;
    };
    int MarkIndicator(int32_t colour, bool frame);
    void ScheduleMarkSync();
    std::map<Sci_Position, std::vector<ScintillaMarkRecord>> lineMarks;
    std::vector<DrawnMark> drawnMarks;
    // The colours given indicators, fill and frame each.
    std::vector<int32_t> fillColours;
    std::vector<int32_t> frameColours;
    bool markSyncPending = false;
    intptr_t loudEventMask = -1;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
