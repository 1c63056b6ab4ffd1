/*
 * Edits a document's text in a Scintilla component, with colouring, folding, breakpoint marks and
 * automatic end tags. Loading or choosing a language creates a configuration builder, which
 * installs the lexer and its words through callbacks in configTarget; the lexer fills
 * documentLists with the tags that the path lookup reads. Component notifications drive the rest:
 * they keep the document's modified flag, move breakpoints and report the caret. Text changes that
 * answer an edit are queued with CallAfter, so they run once the notification or styling pass has
 * returned. Before the lists are replaced, the lexer pointing to them must be dropped.
 */
#include "app/shell/QoXMLScintillaTextView.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include <wx/stc/stc.h>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataXPathXPointer.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoApplication.h"
#include "gui/textview/LexerCatalogue.h"
#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/QoRTFWriter.h"
#include "gui/textview/QoXMLFontSettings.h"
#include "gui/textview/ScintillaBreakpoint.h"
#include "gui/textview/ScintillaSearchDialog.h"
#include "gui/textview/lexers/QoXMLContainerLexer.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/GdiObjects.h"
#include "resources/resource.h"

namespace
{
// Turns the size limit of the settings into text units: a limit of 4 allows 4194304.
constexpr long long MiB = 1048576;
// The style that CompleteEndTag expects on the ">" of a start tag; EndTagName is the style it
// collects the next end tag's name from.
constexpr int StartTagClose = 6;
constexpr int EndTagName = 2;

// Below 0x80 just letters, digits and four signs pass; from there on every unit does, so both
// halves of a surrogate pair stay in the name.
bool IsNameUnit(char16_t c)
{
    return c == u'-' || c == u'.' || c == u'_' || c == u':' || (c >= u'0' && c <= u'9') ||
           (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80;
}
} // namespace

IMPLEMENT_DYNCREATE(QoXMLScintillaTextView, QoTextView)

BEGIN_MESSAGE_MAP(QoXMLScintillaTextView, QoTextView)
ON_WM_SETFOCUS()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_COMMAND(ID_EDIT_REPEAT, RepeatFind)
ON_COMMAND(ID_EDIT_FIND, OpenFindDialog)
ON_COMMAND(ID_EDIT_REPLACE, OpenReplaceDialog)
ON_COMMAND(IDS_CMD_EDIT_FIND_NEXT, FindWordAtCaret)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REPEAT, OnUpdateEditRepeat)
END_MESSAGE_MAP()

QoXMLScintillaTextView::QoXMLScintillaTextView() : documentLists(std::make_unique<QoDocumentLists>())
{
    // Ties the view to both shared settings groups. The callbacks below let a builder configure
    // this view's lexer without knowing it.
    DependOn(GetXMLTextViewSettings());
    DependOn(GetXMLTextFontSettings());
    configTarget.programLexer = [this](int identifier) { InstallLexer(identifier); };
    configTarget.propertySet = [this](const char* name, const char* value)
    {
        // Without a lexer the value is dropped, so a builder has to install the lexer before it
        // sets properties or keywords.
        if (lexer)
            lexer->SetProperty(name, std::atoi(value));
    };
    configTarget.keywordsSet = [this](int index, const char* words)
    {
        if (lexer)
            lexer->SetKeywords(index, words);
    };
    ActivateDataMaintainer();
}

QoXMLScintillaTextView::~QoXMLScintillaTextView()
{
    // An open dialog closes itself before the accessor it works on is gone.
    for (bool replace : {false, true})
        if (ScintillaSearchDialog* dialog = GetOpenSearchDialog(replace))
            dialog->SendMessage(WM_COMMAND, IDCANCEL);
    *alive = false;
    // The lexer refers to this view and to documentLists, and the builder works on configTarget,
    // so both go while those members still exist.
    configBuilder.reset();
    lexer.reset();
}

void* QoXMLScintillaTextView::ActivateDataMaintainer()
{
    // The cast matters because the field is a void pointer: the accessor base may lie at another
    // address than the view, so a reader must cast back to ScintillaAccessor.
    activeSource = static_cast<ScintillaAccessor*>(this);
    return activeSource;
}

void QoXMLScintillaTextView::InstallLexer(int identifier)
{
    // The order counts: the old lexer has a bare pointer to the lists that the next line deletes.
    // Fresh lists also keep the former text's tags away from the new lexer.
    lexer.reset();
    documentLists = std::make_unique<QoDocumentLists>();
    const LexerCatalogue::Entry* entry = LexerCatalogue::Instance().Find(identifier);
    // An entry that can neither colour nor fold is treated like an unknown identifier: no lexer
    // object is made and the component's own lexer is set to 0.
    if (entry != nullptr && (entry->colourise != nullptr || entry->folder != nullptr))
    {
        lexer = std::make_unique<QoXMLContainerLexer>(*this, identifier, documentLists.get());
        // The end of each styling pass is where a deleted "/" gets its answer, since the tag's new
        // styles exist by then.
        lexer->onPassEnded = [this](long long, long long) { AfterStyling(); };
    }
    else
        ScintillaAccessor::Send(SCI_SETLEXER, 0);
}

// --- loading and configuration ---

void QoXMLScintillaTextView::OnInitialUpdate()
{
    QoInstallRichCopy(*this);
    if (wxStyledTextCtrl* control = Control(); control != nullptr)
    {
        // The paint handler and the call it queues can outlive the view, so they test this weak
        // pointer before they touch a member.
        std::weak_ptr<bool> weak = alive;
        control->Bind(wxEVT_PAINT,
                      [this, weak](wxPaintEvent& event)
                      {
                          // Lets the component's own paint handler run as well; without it the
                          // text would not be drawn.
                          event.Skip();
                          if (weak.expired())
                              return;
                          // OnModified sets the flag before a change and clears it after. In
                          // between, text and breakpoint positions may disagree, so a paint is put
                          // off.
                          if (!changeUnderway)
                          {
                              PaintBreakpoints();
                              return;
                          }
                          // Once the change is heard: the breakpoints' text is read then.
                          if (paintPending)
                              return;
                          // Several paints during one change queue a single call.
                          paintPending = true;
                          Control()->CallAfter(
                              [this, weak]
                              {
                                  if (weak.expired())
                                      return;
                                  paintPending = false;
                                  PaintBreakpoints();
                              });
                      });
    }
    QoXMLTextView::SetDocument(dynamic_cast<QoDocument*>(CView::GetDocument()));
    if (auto* xml = dynamic_cast<QoXMLDocument*>(Document()))
    {
        const std::u16string& text = xml->GetText();
        // Kind 2 makes ConfigureForLanguage set up XML colouring; after success it is 1, after a
        // text over the size limit it stays 2.
        languageKind = 2;
        LoadFromBuffer(QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(
                           text.data(), static_cast<long long>(text.size()), false)),
                       false);
    }
    OnUpdate(nullptr, 0, nullptr);
    // Loading is not an edit: undo must not bring back the empty text, and the save point marks
    // the loaded state as unmodified.
    EmptyUndoBuffer();
    SetSavePoint();
    GotoPos(0);
}

void QoXMLScintillaTextView::SetTextAndReset(const QoString& text, bool resetUndo)
{
    // Keeps OnModified from taking the removal of the old text for a user's deletion. An old text
    // of just "/" would otherwise start the end tag completion.
    internalChange = true;
    if (resetUndo)
    {
        // Collection is off while the text is replaced, and the buffer is emptied afterwards
        // because older steps refer to positions in the former text.
        SetUndoCollection(false);
        ScintillaAccessor::SetText(text);
        SetUndoCollection(true);
        EmptyUndoBuffer();
    }
    else
        ScintillaAccessor::SetText(text);
    // Kinds 3, 6 and 7 (XQuery, JavaScript, CSS) are styled to the end at once; for the others a
    // repaint is requested.
    if (languageKind == 3 || languageKind == 6 || languageKind == 7)
        Colourise(0, -1);
    else
        CWnd::Invalidate(TRUE);
    internalChange = false;
    NoteTextChanged();
    NoteGrammarPrologChange(0);
}

bool QoXMLScintillaTextView::SetText(const QoString& text)
{
    // The undo history goes with the old text; SetTextAndReset with false keeps the replacement
    // undoable.
    SetTextAndReset(text, true);
    return true;
}

void QoXMLScintillaTextView::LoadFromBuffer(const QoTextFrameBuffer& buffer, bool keep)
{
    internalChange = true;
    // The size limit leaves a large text uncoloured; below it the lexer colours what is shown.
    LoadText(buffer, keep, false);
    ConfigureForLanguage(keep);
    internalChange = false;
    NoteTextChanged();
    NoteGrammarPrologChange(0);
}

void QoXMLScintillaTextView::CopyViewSettings()
{
    configTarget.SetViewSettings(*GetXMLTextViewSettings());
    // A view that is not a full editor has its margins and guides turned off in its own copies, so
    // the shared settings and other views are unaffected.
    if (fullEditor == 0)
    {
        QoXMLTextViewSettings& copy = configTarget.viewSettings;
        copy.lineNumberMargin = copy.bookmarksMargin = copy.foldingMargin = copy.indentGuides = false;
        settings.lineNumberMargin = settings.bookmarksMargin = settings.foldingMargin = false;
    }
}

void QoXMLScintillaTextView::ConfigureForLanguage(bool keep)
{
    // These languages already have their builder from SetTextLanguage, so new text needs styling
    // only.
    if (languageKind == 3 || languageKind == 6 || languageKind == 7)
    {
        Colourise(0, -1);
        return;
    }
    // Kind 2 marks XML text not yet configured. Anything else, or a load that keeps the present
    // setup, ends here.
    if (languageKind != 2 || keep)
        return;
    const QoXMLTextViewSettings* settingsGroup = GetXMLTextViewSettings();
    CopyViewSettings();
    // Exactly the limit still gets a lexer. Above it the kind remains 2, which also keeps
    // PaintBreakpoints from drawing, as that wants 1 or 3.
    if (GetTextLength() > static_cast<long long>(settingsGroup->entryHelperFileSizeLimit) * MiB)
    {
        // Too large for the lexer and the typing help: the text stays as loaded.
        configBuilder.reset();
        lexer.reset();
        documentLists = std::make_unique<QoDocumentLists>();
        RefreshPanes(true);
        return;
    }
    configBuilder = std::make_unique<ScintillaConfigBuilderXML>(true);
    foldingEnabled = true;
    languageKind = 1;
    SetUpConfigBuilder();
    // Styles just the part in view, so opening a long text doesn't wait for all of it. A negative
    // answer falls back to line index 200 or the last line: 50 lines give 49, 5000 give 200.
    Sci_Position line = GetLastVisibleLine();
    if (line < 0)
        line = GetLineCount() <= 200 ? GetLineCount() - 1 : 200;
    // Adding the line's length takes the range to the end of that line instead of its start.
    Colourise(0, ScintillaAccessor::PositionFromLine(line) + LineLength(line));
}

void QoXMLScintillaTextView::SetTextLanguage(int language, bool normaliseLineEnds, bool option)
{
    // Builder and lexer belong to the former language, and the lexer has to go before the lists it
    // points to are replaced.
    configBuilder.reset();
    lexer.reset();
    // The former language's tags and words are not this one's.
    documentLists = std::make_unique<QoDocumentLists>();
    AutoCCancel();
    CloseCompletion();
    // The copy comes before the word wrap below and before SetUpConfigBuilder, both of which
    // depend on it.
    CopyViewSettings();
    SetWordWrap(configTarget.viewSettings.textWordWrap);
    SetNormaliseLineEnds(normaliseLineEnds);
    // The argument and languageKind are different numberings: 2 becomes kind 3, 7 becomes 6 and 9
    // becomes 7, while C++ and JSON share kind 4. The rest of the view tests the kind.
    switch (language)
    {
    case 1:
        configBuilder = std::make_unique<ScintillaConfigBuilderXML>(option);
        languageKind = 1;
        break;
    case 2:
        configBuilder = std::make_unique<ScintillaConfigBuilderXQuery>(option);
        languageKind = 3;
        break;
    case 3:
        configBuilder = std::make_unique<ScintillaConfigBuilderCPP>(option);
        languageKind = 4;
        break;
    case 7:
        configBuilder = std::make_unique<ScintillaConfigBuilderJS>(option);
        languageKind = 6;
        break;
    case 8:
        configBuilder = std::make_unique<ScintillaConfigBuilderJSON>(option);
        languageKind = 4;
        break;
    case 9:
        // Both style sheet builders end in kind 7, so later code treats the two alike.
        if (css3)
            configBuilder = std::make_unique<ScintillaConfigBuilderCSS3>(option);
        else
            configBuilder = std::make_unique<ScintillaConfigBuilderCSS>(option);
        languageKind = 7;
        break;
    // An unknown language still gets a plain builder, so the setup below has one to work on; kind
    // 0 turns folding off.
    default:
        configBuilder = std::make_unique<ScintillaConfigBuilder>(option);
        languageKind = 0;
        break;
    }
    foldingEnabled = languageKind != 0;
    SetUpConfigBuilder();
    Colourise(0, -1);
    SetFontForAllStyles(GetXMLTextFontSettings()->GetFontSetting(0).logFont);
    UpdateMargins();
}

void QoXMLScintillaTextView::SetUpConfigBuilder()
{
    // Attach comes first because the other steps write to the target. SetLexer precedes keywords
    // and properties, which are lost while no lexer exists. Callers must have created the builder.
    configBuilder->Attach(&configTarget);
    configBuilder->ApplyViewSettings();
    configBuilder->SetLexer();
    configBuilder->SetKeywords();
    configBuilder->SetProperties();
    configBuilder->ApplyColours();
    SetWordChars(QoString(u"-."));
    AutoCSetMaxHeight(10);
}

void QoXMLScintillaTextView::OnUpdate(CView*, LPARAM, CCmdTarget*)
{
    QoXMLTextFontSettings* fonts = GetXMLTextFontSettings();
    SetFontForAllStyles(fonts->GetFontSetting(0).logFont);
    CopyViewSettings();
    // No builder means no language was set or the text is too large; font, copied settings and
    // margins still follow the settings.
    if (!configBuilder)
    {
        UpdateMargins();
        return;
    }
    configBuilder->ApplyViewSettings();
    AutoCCancel();
    SetWordWrap(configTarget.viewSettings.textWordWrap);
    // With colours switched off the plain set is applied, so colours from an earlier setting don't
    // remain.
    if (configBuilder->AreColoursOn())
        configBuilder->ApplyColours();
    else
        configBuilder->ApplyPlainColours();
    UpdateMargins();
}

void QoXMLScintillaTextView::SettingsUpdated()
{
    OnUpdate(nullptr, 0, nullptr);
    Invalidate(true);
}

void QoXMLScintillaTextView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    // When the same view is named as activated and deactivated, no other view is involved and a
    // deactivation leaves the panes filled.
    OnActivate(activate != FALSE, activated != deactivated);
    // The keys go to the component inside the view's window.
    if (activate && Control() != nullptr)
        QoSetFocusWhenMade(Control());
}

void QoXMLScintillaTextView::OnSetFocus(CWnd*)
{
    ShowFocusedSelection();
    ReportCaretPosition();
    Default();
}

// --- window operations ---

void QoXMLScintillaTextView::Invalidate(bool erase)
{
    CWnd::Invalidate(erase ? TRUE : FALSE);
}

void QoXMLScintillaTextView::SuspendRedraw()
{
    SendMessage(WM_SETREDRAW, 0, 0);
}

void QoXMLScintillaTextView::ResumeRedraw(bool redrawNow)
{
    SendMessage(WM_SETREDRAW, 1, 0);
    // Without redrawNow nothing is invalidated here, so the caller has to ask for the repaint of
    // what changed meanwhile.
    if (redrawNow)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void QoXMLScintillaTextView::SetSelection(long long start, long long end)
{
    SetSel(static_cast<Sci_Position>(start), static_cast<Sci_Position>(end));
    // The selection may lie in folded or scrolled-off lines, so its start and then its range are
    // brought into view.
    EnsurePositionVisible(static_cast<Sci_Position>(start));
    ShowRange(static_cast<Sci_Position>(start), static_cast<Sci_Position>(end));
}

void QoXMLScintillaTextView::GetSelection(long long& start, long long& end)
{
    start = GetSelectionStart();
    end = GetSelectionEnd();
}

void QoXMLScintillaTextView::ReplaceSelectionEx(const QoString& text, bool select, bool selectInserted)
{
    Range range{GetSelectionStart(), GetSelectionEnd()};
    // Kept apart because the replacement advances the range. Replacing 5 to 8 by two units leaves
    // range.end at 7, so 5 to 7 gets selected, or the caret goes to 7.
    const Sci_Position start = range.start;
    ReplaceRangeAndAdvance(text, range);
    if (select)
    {
        if (selectInserted)
            SetSel(start, range.end);
        else
            SetCaret(range.end);
    }
    UpdateMargins();
}

void QoXMLScintillaTextView::ReplaceRange(long long start, long long end, const QoString& text,
                                          bool asOneStep)
{
    // One step here means a single undo step for the caller; otherwise the range goes the same way
    // as a replaced selection.
    if (asOneStep)
    {
        ReplaceRangeAsOneStep(text, static_cast<Sci_Position>(start), static_cast<Sci_Position>(end));
        return;
    }
    Range range{static_cast<Sci_Position>(start), static_cast<Sci_Position>(end)};
    ReplaceRangeAndAdvance(text, range);
    UpdateMargins();
}

void QoXMLScintillaTextView::MoveCaret(long long delta)
{
    SetCaret(GetCurrentPos() + static_cast<Sci_Position>(delta));
}

void QoXMLScintillaTextView::HoldSavePoint(bool hold)
{
    // While held, reaching the save point does not clear the document's modified flag. The field
    // must be false before SetSavePoint, whose notification then clears it.
    holdSavePoint = hold;
    if (!hold)
        SetSavePoint();
}

QoString QoXMLScintillaTextView::GetPositionText(long long position)
{
    // A negative position stands for the start of the selection.
    const Sci_Position at = position < 0 ? GetSelectionStart() : static_cast<Sci_Position>(position);
    QoString text;
    text.FormatResource(IDS_CARET_POSITION, static_cast<long>(GetLineNumber(at)),
                        static_cast<long>(GetColumnNumber(at)));
    return text;
}

void QoXMLScintillaTextView::GetLineAndColumn(long long position, long& line, long& column)
{
    const Sci_Position at = static_cast<Sci_Position>(position);
    const Sci_Position lineIndex = LineFromPosition(at);
    line = static_cast<long>(lineIndex + 1);
    column = static_cast<long>(at - ScintillaAccessor::PositionFromLine(lineIndex) + 1);
}

void QoXMLScintillaTextView::PaintBreakpoints()
{
    if (languageKind == 1 || languageKind == 3)
    {
        // Comes first so that the ranges drawn below match the text as it is now.
        ReanchorChangedBreakpoints();
        // Nothing to register or draw while no breakpoint is or was marked.
        if (breakpoints.GetCount() > 0 || !GetSelectionMarks().empty())
        {
            // One style for each colour pair, in table order. QoBreakpointStyle is used as the
            // index below, so its values must keep to that order.
            std::vector<ScintillaBreakpoint> styles;
            for (const auto& colours : QoBreakpointColours)
                styles.emplace_back(this, colours[0], colours[1]);
            for (ScintillaBreakpoint& style : styles)
                style.Register();
            for (size_t i = 0; i < breakpoints.GetCount(); ++i)
            {
                MarkwrightXMLBreakpoint* record = breakpoints.GetAt(i);
                const QoBreakpointStyle chosen =
                    QoChooseBreakpointStyle(record->setFlags, record->enabledFlags);
                // The kind test makes the cast below valid: just kind 1 has a text range. None has
                // no entry among the styles and must not reach the index.
                if (record->GetKind() != 1 || chosen == QoBreakpointStyle::None)
                    continue;
                const auto* text = static_cast<MarkwrightXMLBreakpointText*>(record);
                styles[static_cast<size_t>(chosen)].DrawRange(static_cast<Sci_Position>(text->markStart),
                                                              static_cast<Sci_Position>(text->markEnd),
                                                              false);
            }
        }
    }
    readOnlyAttemptSeen = false;
}

void QoXMLScintillaTextView::QoLogState()
{
    // Without a non-empty path in this variable the method costs one lookup and writes nothing.
    const char* path = getenv("QO_TEXTVIEW_LOG");
    wxStyledTextCtrl* control = Control();
    if (path == nullptr || *path == 0 || control == nullptr)
        return;
    const wxPoint origin = control->GetScreenPosition();
    // The fold margin is the third one, so it starts after the widths of the first two: 30 and 16
    // put it at 46.
    const int foldFrom = control->GetMarginWidth(0) + control->GetMarginWidth(1);
    const int foldTo = foldFrom + control->GetMarginWidth(2);
    const int lineHeight = control->TextHeight(0);
    const int lines = control->GetLineCount();
    int hidden = 0;
    for (int line = 0; line < lines; ++line)
        if (!control->GetLineVisible(line))
            ++hidden;
    wxString shown;
    const int height = control->GetClientSize().y;
    // Counts displayed lines, since folding hides some and wrapping splits others; the bound stops
    // the loop even if the window is taller than the text.
    for (int display = control->GetFirstVisibleLine(); display < control->GetFirstVisibleLine() + lines;
         ++display)
    {
        const int line = control->DocLineFromVisible(display);
        // A wrapped line maps several displayed lines to one document line; only its first is
        // logged.
        if (line >= lines || control->VisibleFromDocLine(line) != display)
            continue;
        const int y = control->PointFromPosition(control->PositionFromLine(line)).y;
        // Stops at the first line that isn't wholly inside the window.
        if (y < 0 || y + lineHeight > height)
            break;
        const int level = control->GetFoldLevel(line);
        // An entry such as 12:48:h:e means line index 12 at height 48, a fold header, expanded; a
        // bar separates entries.
        shown += wxString::Format("%s%d:%d:%s:%s", shown.empty() ? "" : "|", line, y,
                                  (level & wxSTC_FOLDLEVELHEADERFLAG) != 0 ? "h" : "-",
                                  control->GetFoldExpanded(line) ? "e" : "c");
    }
    QoDocument* document = Document();
    const wxString line =
        wxString::Format("text\t%s\t%d,%d\t%d-%d\t%d\t%d\t%s",
                         document != nullptr ? QoWxString(document->GetTitle().c_str()) : wxString(),
                         origin.x, origin.y, foldFrom, foldTo, lineHeight, hidden, shown);
    // Opened for appending and closed each time, so earlier entries stay and each one reaches the
    // file at once.
    if (FILE* log = fopen(path, "a"))
    {
        fprintf(log, "%s\n", line.utf8_str().data());
        fclose(log);
    }
}

void QoXMLScintillaTextView::ReportCaretPosition()
{
    QoApplication* application = QoApplication::Instance();
    if (application == nullptr)
        return;
    const Sci_Position caret = GetCurrentPos();
    const Sci_Position line = LineFromPosition(caret);
    application->ShowCaretPosition(1, static_cast<long>(line + 1),
                                   static_cast<long>(caret - ScintillaAccessor::PositionFromLine(line) + 1));
}

// --- notifications ---

void QoXMLScintillaTextView::OnNotify(SCNotification* notification, LRESULT* result)
{
    // The base class sees each notification first, even a null one, which ends here afterwards.
    QoTextView::OnNotify(notification, result);
    if (notification == nullptr)
        return;
    QoDocument* document = Document();
    switch (notification->nmhdr.code)
    {
    case SCN_SAVEPOINTREACHED:
        // Leaving the save point marks the document modified even while it is held; only the way
        // back is suppressed.
        if (!holdSavePoint && document != nullptr)
            document->SetModified(false);
        break;
    case SCN_SAVEPOINTLEFT:
        if (document != nullptr)
            document->SetModified(true);
        break;
    case SCN_MODIFYATTEMPTRO:
        readOnlyAttemptSeen = true;
        break;
    case SCN_UPDATEUI:
    {
        // Ends with the case, after caret and log are done. If no outer scope is open, its end
        // refreshes the visible panes and notifies the document.
        QoViewUpdateCmdUIBegin scope(this, true);
        FollowCaretWithCompletion();
        ReportCaretPosition();
        QoLogState();
        break;
    }
    case SCN_MARGINCLICK:
        QoLogState();
        break;
    case SCN_MODIFIED:
        OnModified(*notification);
        break;
    default:
        break;
    }
}

void QoXMLScintillaTextView::OnModified(const SCNotification& notification)
{
    // One change reports twice: a before notice, when the text is still the old one, and a notice
    // after it. The two branches below handle them separately.
    const int type = notification.modificationType;
    if ((type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) != 0)
        changeUnderway = true;
    if ((type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) != 0)
    {
        changeUnderway = false;
        NoteTextChanged();
        NoteGrammarPrologChange(notification.position);
        // Breakpoint positions are offsets into the text, so each insertion or deletion has to
        // move them by its place and length.
        if (breakpoints.GetCount() > 0)
            ShiftBreakpoints((type & SC_MOD_INSERTTEXT) != 0, notification.position, notification.length);
        // Removing the "/" of an empty element turns it into a start tag that needs an end tag.
        // XQuery text and the view's own replacements are left out.
        if ((type & SC_MOD_DELETETEXT) != 0 && languageKind != 3 && !internalChange)
        {
            // Just a single deleted "/" counts. Another deletion before the answer forgets the
            // position but not the flag, so CompleteEndTag then uses the caret; an insertion
            // cancels the flag.
            if (notification.text != nullptr && notification.length == 1 && notification.text[0] == u'/')
            {
                slashDeleted = true;
                slashPosition = notification.position;
            }
            else
                slashPosition = -1;
        }
        else if ((type & SC_MOD_INSERTTEXT) != 0)
            slashDeleted = false;
        // A deletion across lines can join text onto a folded line; the line before the
        // selection's end is shown and unfolded so the result stays visible.
        if ((type & SC_MOD_DELETETEXT) != 0 && notification.linesAdded < 0)
        {
            const Sci_Position line = LineFromPosition(GetSelectionEnd());
            if (line >= 1)
            {
                EnsureLineVisible(line - 1);
                if (!GetFoldExpanded(line - 1))
                    ToggleFold(line - 1);
            }
        }
        // The lexer runs when the component next needs styles; a deleted "/" is answered after it.
        if (slashDeleted && !endTagPending && Control() != nullptr)
        {
            // One queued call serves all deletions made before it runs.
            endTagPending = true;
            Control()->CallAfter(
                [this]
                {
                    endTagPending = false;
                    Sci_Position caret = GetCurrentPos();
                    // The 1000 positions match how far CompleteEndTag looks ahead by style. If
                    // this runs a pass, its end calls AfterStyling and clears the flag; if the
                    // text was styled already, the direct call below does it.
                    EnsureStyledTo(0, std::min<Sci_Position>(GetTextLength(), caret + 1000));
                    if (slashDeleted)
                        AfterStyling();
                });
        }
    }
    else if ((type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) != 0)
    {
        // Before the text changes, the line at the selection's end is shown and unfolded, so an
        // edit doesn't happen out of sight.
        const Sci_Position line = LineFromPosition(GetSelectionEnd());
        EnsureLineVisible(line);
        if (!GetFoldExpanded(line))
            ToggleFold(line);
    }
}

void QoXMLScintillaTextView::AfterStyling()
{
    if (!slashDeleted)
        return;
    // Cleared before queuing, so a deletion is answered once even if more styling passes follow.
    slashDeleted = false;
    // Text changes wait until the pass that styled the text has returned.
    if (Control() != nullptr)
        Control()->CallAfter([this] { CompleteEndTag(); });
}

// --- tags ---

void QoXMLScintillaTextView::CompleteEndTag()
{
    // The place of the deleted "/" when it is known; the caret is there unless keys typed since
    // have moved it.
    const Sci_Position caret = GetCurrentPos();
    // With start tag a at 0 and its "/" deleted from 2, c is 2, where the ">" now stands. A
    // position past the shortened text falls back to the caret.
    const Sci_Position c = slashPosition >= 0 && slashPosition < GetTextLength() ? slashPosition : caret;
    slashPosition = -1;
    // Both tests guard against later edits: the place must still hold the ">" that closes a start
    // tag.
    if (GetStyleAt(c) != StartTagClose || GetCharAt(c) != u'>')
        return;
    // The start tag's name, read backwards over at most 400 units.
    const Sci_Position from = std::max<Sci_Position>(0, c - 400);
    const QoString before = GetTextRange(from, c);
    const std::u16string_view back = before.View();
    // The nearest "<" opens the tag. If a tag is longer than the 400 units read, none is found and
    // nothing is inserted.
    const size_t open = back.rfind(u'<');
    if (open == std::u16string_view::npos)
        return;
    size_t nameEnd = open + 1;
    while (nameEnd < back.size() && IsNameUnit(back[nameEnd]))
        ++nameEnd;
    const std::u16string name(back.substr(open + 1, nameEnd - open - 1));
    if (name.empty())
        return;
    // The next end tag's name, up to 1000 units ahead and on the same line.
    std::u16string next;
    // The search is bounded, so a long line costs little; a line break ends it with an empty name,
    // which differs from every start tag name.
    const Sci_Position limit = std::min<Sci_Position>(GetTextLength(), c + 1 + 1000);
    Sci_Position at = c + 1;
    for (; at < limit; ++at)
    {
        const char16_t unit = GetCharAt(at);
        if (unit == u'\r' || unit == u'\n')
            break;
        if (GetStyleAt(at) == EndTagName)
            break;
    }
    for (; at < limit && GetStyleAt(at) == EndTagName; ++at)
    {
        const char16_t unit = GetCharAt(at);
        if (unit != u'/')
            next += unit;
    }
    // An equal name means the element is already closed. A different one, such as the parent's end
    // tag, does not count, and the new tag goes in before it.
    if (next == name)
        return;
    const Sci_Position anchor = ScintillaAccessor::GetAnchor();
    const QoString endTag((u"</" + name + u">").c_str());
    // An empty range right after the ">", so the end tag is inserted and replaces nothing.
    Range range{c + 1, c + 1};
    ReplaceRangeAndAdvance(endTag, range);
    // A caret still at the deletion goes between the two tags, ready for content: from 2 to 3 in
    // the example with element a.
    if (caret == c)
        SetCaret(c + 1);
    else
    {
        // The selection made since stays where it was in the text.
        const auto moved = [&](Sci_Position at) { return at > c ? at + Sci_Position(endTag.GetLength()) : at; };
        // Positions beyond c move by the length of the end tag. With c at 2 and four units
        // inserted, 10 becomes 14 and 1 stays 1.
        SetSel(moved(anchor), moved(caret));
    }
}

int QoXMLScintillaTextView::ClassifyCaretPosition()
{
    const Sci_Position c = GetCurrentPos();
    const int s = GetStyleAt(c);
    // The style before the caret settles cases where the style at it is ambiguous; at the start of
    // the text it counts as 0.
    const int t = c > 0 ? GetStyleAt(c - 1) : 0;
    const char16_t before = c > 0 ? GetCharAt(c - 1) : 0;
    switch (s)
    {
    case 1:
        return 1;
    case 2:
        return 4;
    case 4:
    case 8:
        return 2;
    case 5:
        return 3;
    // At the end of a run of style 1 the caret still belongs to that run.
    case 3:
        return t == 1 ? 1 : 2;
    case 6:
        switch (t)
        {
        case 1:
            return 1;
        case 3:
        case 4:
        case 8:
            return 2;
        case 5:
        case 7:
            return 3;
        case 6:
            // Style 6 is found on both sides of the caret where one tag ends and the next begins;
            // a ">" before it means the caret is between them.
            return before == u'>' ? 3 : 1;
        default:
            return 0;
        }
    case 7:
        switch (t)
        {
        case 2:
            return 4;
        case 5:
            return 3;
        case 6:
            return before == u'>' ? 3 : 1;
        case 7:
            return before == u'>' ? 3 : 4;
        default:
            return 0;
        }
    case 0:
        // Style 0 inside the text has no answer. At the very end there is no unit to take a style
        // from, so the last one decides; an empty text answers 0.
        if (c != GetTextLength() || c == 0)
            return 0;
        switch (t)
        {
        case 1:
            return 1;
        case 2:
            return 4;
        case 3:
        case 4:
        case 8:
            return 2;
        case 5:
            return 3;
        case 6:
            // After an opening "<" or a "/" the tag is still unfinished, while a ">" has closed it
            // and gives 0.
            return before == u'<' || before == u'/' ? 1 : 0;
        case 7:
            return before == u'<' || before == u'/' ? 4 : 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

bool QoXMLScintillaTextView::GetElementPath(long long position, QoString* xpath, QoString* xpointer)
{
    // The tag list is filled by the lexer, which may have styled just the visible part, so the
    // whole text is styled first.
    Colourise(0, -1);
    std::deque<TagEntry> tags;
    // Without tags, as in a text too large for the lexer, the answer is true and both output
    // strings stay untouched.
    if (documentLists->CopyTags(tags) == 0)
        return true;
    // A selected element starts at its "<". Moving one further makes that tag lie before the
    // position, so it is found instead of its predecessor.
    if (!IsSelectionEmpty() && GetCharAt(static_cast<Sci_Position>(position)) == u'<')
        ++position;
    const long long i = documentLists->LastTagBefore(position);
    if (i < 0)
        return true;
    const TagEntry* start = &tags[static_cast<size_t>(i)];
    if (start->kind == 1)
    {
        // The matching start tag of an end tag, searched backwards.
        int counter = 1;
        // The counter holds the end tags still open. For b nested in a, starting at a's end tag,
        // b's end tag makes it 2, b's start tag 1 and a's start tag 0, which is the match.
        // Self-closing tags change nothing.
        const TagEntry* match = nullptr;
        for (long long j = i - 1; j >= 0 && match == nullptr; --j)
        {
            const TagEntry& tag = tags[static_cast<size_t>(j)];
            if (tag.kind == 1)
                ++counter;
            else if (!tag.selfClosing && --counter == 0)
                match = &tag;
        }
        start = match;
    }
    // An end tag without a start tag gives -1 for both, which the unsigned casts below turn into
    // the largest 64-bit value.
    const long long rangeStart = start != nullptr ? start->start : -1;
    const long long rangeEnd = start != nullptr ? start->end : -1;
    const QoString text = ScintillaAccessor::GetText();
    return ComputeXPathAndXPointer(text.c_str(), nullptr, nullptr, static_cast<uint64_t>(rangeStart),
                                   static_cast<uint64_t>(rangeEnd),
                                   static_cast<uint64_t>(GetSelectionStart()), xpath, xpointer);
}
