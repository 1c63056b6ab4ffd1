#pragma once

// The window in which a document is read and edited as text: the text view on the editing
// component, the XML logic over it and the settings that shape it. It picks the configuration by
// the text's size, keeps the document's modified flag with the component's save point, reports the
// caret's line and column, and adds the end tag that a deleted "/" of an empty-element tag leaves
// missing.

#include <memory>
#include <vector>

#include "app/shell/QoTextCompletionGrammar.h"
#include "app/shell/QoXMLTextView.h"
#include "gui/textview/QoTextCompletionList.h"
#include "gui/textview/QoTextView.h"
#include "gui/textview/ScintillaConfigBuilder.h"
#include "settings/QoSettings.h"

class QoXMLContainerLexer;
class QoTextCompletionGrammar;
class QoDocumentLists;
class ScintillaSearchDialog;

class QoXMLScintillaTextView : public QoTextView, public QoXMLTextView, public QoSettingsUpdateReceiver
{
    DECLARE_DYNCREATE(QoXMLScintillaTextView)
public:
    QoXMLScintillaTextView();
    ~QoXMLScintillaTextView() override;

    // ---- MFC view ----
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    void OnNotify(SCNotification* notification, LRESULT* result) override;
    void SettingsUpdated() override;

    // ---- the text view's own operations ----
    void SetTextAndReset(const QoString& text, bool resetUndo);
    void LoadFromBuffer(const QoTextFrameBuffer& buffer, bool keep);
    void ConfigureForLanguage(bool keep);
    // Chooses the configuration and lexer of a text language (1 XML, 2 XQuery, 3 C, 7 JavaScript,
    // 8 JSON, 9 CSS, any other plain text) and colours the whole text; option is the builder's
    // use-text-view-back-colour switch.
    void SetTextLanguage(int language, bool normaliseLineEnds, bool option);
    // CSS texts take the CSS3 word lists.
    void SetCSS3(bool on) { css3 = on; }
    int GetLanguageKind() const { return languageKind; }
    void SetLanguageKind(int kind) { languageKind = kind; }
    ScintillaConfigBuilder* GetConfigBuilder() const { return configBuilder.get(); }

    // ---- the view bases ----
    int GetViewKind() override { return 1; }
    void Invalidate(bool erase) override;
    void SuspendRedraw() override;
    void ResumeRedraw(bool redrawNow) override;
    bool SetText(const QoString& text) override;
    QoString GetText() override { return ScintillaAccessor::GetText(); }
    void GetTextInto(QoString& out) override { out = ScintillaAccessor::GetText(); }
    QoTextFrameBuffer GetTextBuffer() override { return CreateTextBuffer(); }
    void* ActivateDataMaintainer() override;
    void SelectRange(long long start, long long end) override { SetSelection(start, end); }
    long long PositionFromLineNumber(long long line) override
    {
        return ScintillaAccessor::PositionFromLineNumber(static_cast<Sci_Position>(line));
    }
    bool IsFullEditor() override { return fullEditor != 0; }
    // The full find and replace dialogs, or the basic ones.
    void SetFullEditor(bool full) { fullEditor = full ? 1 : 0; }

    // ---- the XML text interface ----
    void GetAllText(QoString& out) override { out = ScintillaAccessor::GetText(); }
    void SetSelection(long long start, long long end) override;
    void GetSelection(long long& start, long long& end) override;
    void ReplaceSelectionEx(const QoString& text, bool select, bool selectInserted) override;
    void ReplaceRange(long long start, long long end, const QoString& text, bool asOneStep) override;
    void MoveCaret(long long delta) override;
    long long PositionFromLine(long long line) override { return PositionFromLineNumber(line); }

    // ---- breakpoints ----
    QoString GetRangeText(long long start, long long end) override
    {
        return GetTextRange(static_cast<Sci_Position>(start), static_cast<Sci_Position>(end));
    }
    void GetLineAndColumn(long long position, long& line, long& column) override;
    // The drawn part ends at the range's last unit.
    void AdjustBreakpointMark(long long&, long long& markEnd) override { --markEnd; }
    // Before each paint: re-anchors the breakpoints whose text changed, registers the six mark styles and
    // marks each breakpoint with the style of its state (XML and JSON texts only).
    void PaintBreakpoints();
    bool WasReadOnlyAttemptSeen() const { return readOnlyAttemptSeen; }

    // "Ln %ld, Col %ld" of a position (the selection start when negative).
    QoString GetPositionText(long long position);
    // 1 element name of a start tag, 2 its attributes, 3 content, 4 end tag, 0 elsewhere.
    int ClassifyCaretPosition();
    void CompleteEndTag();
    // The XPath of the element at the position into out ([0] the path, [1] the XPointer).
    bool GetElementPath(long long position, QoString* xpath, QoString* xpointer);
    void ReportCaretPosition();
    // Layer: with QO_TEXTVIEW_LOG naming a file, every caret or margin event appends one line
    // "text\t<title>\t<component x,y on the screen>\t<fold margin from-to>\t<line height>\t<hidden
    // lines>\t<lines>", where lines lists each line shown whole as "<line>:<top y>:<h (header) or ->:<e
    // (expanded) or c>".
    void QoLogState();
    // Layer: with QO_TEXTVIEW_LOG naming a file, every completion list shown appends one line
    // "list\t<document title>\t<mode>\t<x>,<y>,<width>,<height>\t<entries separated by spaces>".
    void QoLogCompletion();
    bool IsSavePointHeld() const { return holdSavePoint; }
    void HoldSavePoint(bool hold);

    // ---- typing help ----
    // flags is -1 for a pick from the list (an Enter follows it).
    void OnChar(UINT character, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    void OnListItemChosen(SCNotification* notification);
    // The completion list, null until the first one is shown.
    QoTextCompletionList* GetCompletionList() const { return completionList.get(); }
    int GetCompletionMode() const { return completionMode; }
    // The element's mandatory attributes as written in its start tag (' name="value"' each), from the
    // grammar of the text at the caret; empty without grammar.
    QoString GetMandatoryAttributesText(const QoString& elementName);
    // Reads the caret's context within the budget: 0 nothing (budget spent or another position), 1
    // before the first element or after the root, 3 the open elements found, 4 those and the elements
    // before the caret at its level. Kept as the view's context result.
    int UpdateCaretContext(int budgetMs);
    int GetContextResult() const { return contextResult; }
    const QoTextCaretContext& GetCaretContext() const { return caretContext; }

    // ---- text commands ----
    void ToggleXMLComment(long long start, long long end);
    void ToggleXQueryComment(long long start, long long end);
    void UndoRedo(bool undo);
    // Repeats the newest search of the shared history; beeps when there is none.
    void RepeatFind();
    void FindWordAtCaret();
    // Open the view's modeless find or replace dialog, or bring the open one forward; a beep while
    // the other one is open.
    void OpenFindDialog() { OpenSearchDialog(false); }
    void OpenReplaceDialog() { OpenSearchDialog(true); }
    // The open dialog, null when none is.
    ScintillaSearchDialog* GetOpenSearchDialog(bool replace) const;

    // ---- printing ----
    // The selection or the whole text, laid out in pages below a blank header band.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    int GetPrintPageCount() const { return static_cast<int>(pageStarts.size()); }

protected:
    DECLARE_MESSAGE_MAP()
    void OnSetFocus(CWnd* old);
    void OnEditUndo() { UndoRedo(true); }
    void OnEditRedo() { UndoRedo(false); }
    void OnUpdateEditUndo(CCmdUI* commandUI);
    void OnUpdateEditRedo(CCmdUI* commandUI);
    void OnUpdateEditRepeat(CCmdUI* commandUI);

private:
    void OnModified(const SCNotification& notification);
    void AfterStyling();
    // Makes the component's lexer for the builder's identifier (the program's lexers with bodies).
    void InstallLexer(int identifier);
    QoDocument* Document() const { return QoXMLTextView::GetViewDocument(); }
    void CopyViewSettings();
    // The new builder's set-up steps in their order, and the list settings.
    void SetUpConfigBuilder();
    // The pass after a typed character: Enter's indentation, the end tag after ">".
    void StartCompletion(char16_t character);
    // The lists that need no grammar: the "<!" keywords of a DTD, XQuery keywords, functions and
    // variables, the CSS words by the style at the caret. explicitRequest is Ctrl+Space.
    void OfferCompletion(char16_t character, bool explicitRequest);
    void OfferCSSCompletion();
    // The lists of an XML document with a grammar: elements, attributes, values, entities, the open
    // element after "</"; the XSLT name lists. True when it dealt with the character.
    bool OfferGrammarCompletion(char16_t character, bool explicitRequest);
    // The grammar of the view's text, loaded when its prolog changed; null without one.
    QoTextCompletionGrammar* Grammar();
    // A change of the text at position: the start of the text read for the grammar is read again
    // when the change lies in it.
    void NoteGrammarPrologChange(long long position);
    // The name lists of an XSLT stylesheet for an attribute value of the tag.
    void AddXSLTNames(const QoTextTag& tag, const std::u16string& attribute, qovector<QoString>& items);
    // The end tag (and, with "AutoAppendChildren", the mandatory content) after a typed ">".
    QoString MandatoryContentAt(const std::u16string& name, Sci_Position caret);
    void ShowCompletion(int mode, const qovector<QoString>& items, COLORREF colour,
                        const qovector<QoString>* second = nullptr);
    void CloseCompletion();
    // Replaces the word with the entry and adds what its mode adds after it. typed is the character
    // that took it (0 for Enter, Tab or a click); true when that character went in with the entry and
    // is not to be inserted.
    bool AcceptCompletion(int index, char16_t typed = 0);
    // Whether a character typed while the list is shown takes the selected entry in a mode.
    bool AcceptsOnCharacter(int mode, char16_t ch) const;
    // A key for the shown list: true when the list took it.
    bool CompletionKey(UINT key);
    // After a caret move: the list follows the typed word, or closes once the caret leaves it.
    void FollowCaretWithCompletion();
    bool IsCompletionWordChar(char16_t c) const;
    bool IsDTDDocument();
    // Deletes the end tag that a "/" typed before it makes superfluous; true when it did.
    bool CollapseEmptyElement();
    void AfterFailedFind(const QoString& text);
    void OpenSearchDialog(bool replace);
    int AskUser(const QoString& text, unsigned type);

    std::unique_ptr<ScintillaConfigBuilder> configBuilder;
    std::unique_ptr<QoXMLContainerLexer> lexer;
    std::unique_ptr<QoDocumentLists> documentLists;
    // Valid while the accessor's open flag of its kind is set: the dialogs delete themselves.
    ScintillaSearchDialog* findDialog = nullptr;
    ScintillaSearchDialog* replaceDialog = nullptr;
    int languageKind = 1;
    int fullEditor = 1;
    bool holdSavePoint = false;
    bool readOnlyAttemptSeen = false;
    bool foldingEnabled = false;
    bool css3 = false;
    bool internalChange = false;
    bool slashDeleted = false;
    // Where the deleted "/" was (its tag's ">" is there now), or -1 once another deletion may have
    // moved it: keys typed before the end tag comes can move the caret away.
    Sci_Position slashPosition = -1;
    bool endTagPending = false;
    bool mouseClicked = false;
    int chosenIndex = -1;
    // The printed range in the component's positions and where each page starts.
    int printStart = 0;
    int printEnd = 0;
    std::vector<int> pageStarts;
    long long printTime = 0;
    std::unique_ptr<QoTextCompletionList> completionList;
    int completionMode = 8;
    long long wordStart = 0;
    long long wordEnd = 0;
    qovector<QoString> completionItems;
    qovector<QoString> completionSecond;
    std::shared_ptr<QoTextCompletionGrammar> grammar;
    // The start of the text as the grammar was last looked for in it, while no change reached it.
    QoString grammarProlog;
    bool grammarPrologRead = false;
    QoTextCaretContext caretContext;
    int contextResult = 0;
    bool elementNamesAllowed = true;
    char16_t valueQuote = 0;
    // Units: the rest of the word after the caret stays when an entry is taken.
    bool keepRestOfWord = false;
    // Between a change's announcement and its notification: the component may paint in between
    // (its scroll range follows the new lines), before the text's positions are known again.
    bool changeUnderway = false;
    bool paintPending = false;
    // Lets the component's paint handler know that the view is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
