/*
 * Loads a document's text and keeps its two views, the text (kind 1) and the RDF/OWL model (kind
 * 3), in step. The member text is the hub between them: leaving the text view commits the edits to
 * it and rebuilds the model from it, and leaving the model view brings it up to date and fills the
 * text view. OnOpened loads the data, makes the frame and calls ShowView, whose work SwitchView
 * does. Load failures go through ReportLoadError to the problem receiver. The views belong to the
 * frame, so their cached pointers last only as long as the link to it.
 */
#include "app/shell/OntoforgeDoc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoFrameBufferSharedTextImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "app/shell/MainFrame.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "app/shell/QoRDFView_TabbedViews.h"
#include "app/shell/QoXMLTextView.h"
#include "platform/mfc/Cursors.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/MessageBox.h"
#include "rdf/views/QoRDFView_Details_Graph.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "resources/resource.h"

namespace
{
// While set, this receiver takes the place of the main window's error pane, see
// GetProblemReceiver. The pointer is not owned.
QoRDFView_RDFMessageReceiver* g_receiverOverride = nullptr;

// Layer: with QO_DOCUMENT_LOG naming a file, every view switch appends "switch\t<title>\t<kind
// asked>\t<1 done, 0 refused>\t<kind shown>" and every load problem "problem\t<title>\t<line>\t<text>",
// so that a test driving the program can follow the document's views.
void AppendDocumentLog(const std::string& line)
{
    const char* path = getenv("QO_DOCUMENT_LOG");
    if (path == nullptr || *path == 0)
        return;
    // The file is opened and closed for each line, so a reader following it sees a line as soon as
    // it is written. A file that cannot be opened is passed over silently.
    if (FILE* log = fopen(path, "a"))
    {
        fprintf(log, "%s\n", line.c_str());
        fclose(log);
    }
}

// The whole text of a buffer, window by window.
std::u16string ReadAllText(QoTextFrameBuffer& buffer)
{
    std::u16string all;
    if (!buffer)
        return all;
    // Room for the whole text at once: growing by doubling copies a large document several times
    // over. A byte a unit covers the common encodings; pages never written cost no memory.
    const int64_t bytes = buffer->GetByteSize();
    // The cast to unsigned is reached only for a positive size, and the limit keeps reserve from
    // throwing. For 1000 bytes room for 1000 units is reserved: enough for a one-byte encoding,
    // twice the need of UTF-16.
    if (bytes > 0 && uint64_t(bytes) < all.max_size())
        all.reserve(size_t(bytes));
    for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
        all.append(window, size_t(buffer->windowEnd - buffer->windowStart));
    return all;
}
} // namespace

QoTextFrameBuffer QoSharedTextBuffer(const QoSharedText& text)
{
    // The buffer shares ownership of the string, so it stays readable after the document replaces
    // its text. A document without a string gets a buffer over an empty one, never over null.
    std::shared_ptr<const std::u16string> shared = text.Share();
    if (!shared)
        shared = std::make_shared<const std::u16string>();
    return QoTextFrameBuffer(new QoFrameBufferSharedTextImpl(std::move(shared)));
}

namespace
{
// One slot for the whole program: a tree that is already parsed and the buffer it was parsed from.
// The tree is not owned, so whoever offers it must keep it alive.
const QoXMLData* g_offeredTree = nullptr;
QoTextFrameBuffer g_offeredSource;

// Whether the buffer holds exactly the text.
bool BufferHoldsText(const QoTextFrameBuffer& buffer, const QoSharedText& shared)
{
    if (!buffer)
        return false;
    // A buffer still reading the document's own string holds it: the string is never changed, only
    // replaced, so the units need no comparison.
    if (auto* sharing = dynamic_cast<QoFrameBufferSharedTextImpl*>(buffer.GetPointer());
        sharing != nullptr && shared.Share() != nullptr && sharing->GetSharedText() == shared.Share())
        return true;
    const std::u16string& text = shared.Get();
    size_t at = 0;
    for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
    {
        const size_t length = size_t(buffer->windowEnd - buffer->windowStart);
        // The length is checked first, and since "at" never passes the size the subtraction cannot
        // wrap. With a text of 10 units, windows of 6 and 4 bring "at" to 10; a further window of
        // 1 unit fails, because 1 is more than the 0 left.
        if (length > text.size() - at || text.compare(at, length, window, length) != 0)
            return false;
        at += length;
    }
    // A buffer that ends early matched only the beginning of the text.
    return at == text.size();
}
} // namespace

// Has to be called before LoadData, which picks the offer up. A null tree withdraws the offer and
// lets go of the source buffer.
void QoXMLDocument::OfferParsedTree(const QoXMLData* tree, const QoTextFrameBuffer& source)
{
    g_offeredTree = tree;
    g_offeredSource = tree != nullptr ? source : QoTextFrameBuffer();
}

bool QoXMLDocument::TakeParsedTreeFor(QoXMLFileStorageRecord* record)
{
    // The tree can be taken once: both members are emptied before the checks, so a refused call
    // uses it up too.
    const QoXMLData* tree = std::exchange(parsedTree, nullptr);
    QoTextFrameBuffer source = std::exchange(parsedTreeSource, QoTextFrameBuffer());
    // The tree is good only while the record still has it as its document, is enabled and has the
    // same change stamp as at loading time.
    if (record == nullptr || tree == nullptr || record->PeekDocument() != tree ||
        record->GetChangeStamp() != parsedTreeStamp || !record->IsEnabled())
        return false;
    QoTextFrameBuffer buffer;
    record->GetTextBuffer(buffer);
    // The record's side is not enough, since the document's text may have been replaced by a
    // commit from the text view. The tree fits only if the buffer is the one it came from and
    // still holds the current text.
    return buffer.IsSame(source) && BufferHoldsText(buffer, text);
}

// Returns false without touching the failure text when there is no file record, and false with the
// message when reading throws an I/O error.
bool QoXMLDocument::LoadData(QoString* failure)
{
    QoXMLFileStorageRecord* record = GetFileRecord();
    if (record == nullptr)
        return false;
    // A tree remembered from an earlier load does not belong to the text about to be read.
    parsedTree = nullptr;
    parsedTreeSource.Release();
    try
    {
        QoTextFrameBuffer buffer;
        record->GetTextBuffer(buffer);
        // Decided before the buffer may be exchanged below; the comparison with the offered source
        // would fail for the new one.
        const bool offered = g_offeredTree != nullptr && record->PeekDocument() == g_offeredTree &&
                             buffer.IsSame(g_offeredSource);
        // A text the record keeps in memory is kept once: a string the record's buffer shares becomes
        // the document's as it is; otherwise the record's buffer becomes one over the document's
        // string, and the buffer it held goes.
        auto* sharing = dynamic_cast<QoFrameBufferSharedTextImpl*>(buffer.GetPointer());
        std::shared_ptr<const std::u16string> shared =
            sharing != nullptr ? sharing->GetSharedText() : nullptr;
        if (shared)
            text.Adopt(std::move(shared));
        else
        {
            text = ReadAllText(buffer);
            // A buffer of another source kind stays in the record as it is; only a text held in
            // memory would otherwise exist twice.
            if (buffer && buffer->GetSourceKind() == QoFrameBufferImpl<char16_t>::SourceInMemory)
            {
                buffer = QoSharedTextBuffer(text);
                record->SetTextBuffer(buffer);
            }
        }
        if (offered)
        {
            parsedTree = g_offeredTree;
            // Read after SetTextBuffer, so whatever that call does to the stamp is already
            // included.
            parsedTreeStamp = record->GetChangeStamp();
            // This is the buffer the record holds now, perhaps the exchanged one, and
            // TakeParsedTreeFor compares with exactly this object.
            parsedTreeSource = buffer;
            // Taken: the offer no longer holds the text it came from.
            g_offeredTree = nullptr;
            g_offeredSource.Release();
        }
        return true;
    }
    catch (const QoIOError& error)
    {
        if (failure != nullptr)
            *failure = error.GetMessageText();
        return false;
    }
}

// --- Document ---

IMPLEMENT_DYNCREATE(OntoforgeDoc, CDocument)

OntoforgeDoc::OntoforgeDoc() : QoXMLDocument(QoApplication::Instance())
{
    // Until its first view shows.
    viewKind = 10;
}

OntoforgeDoc::~OntoforgeDoc()
{
    // The global pointer must not outlive the document it names.
    if (g_collectingDocument == this)
        g_collectingDocument = nullptr;
}

QoXMLView* OntoforgeDoc::GetActiveView()
{
    if (viewKind == 3)
        return modelView;
    // Neither view counts as active at kind 10, before the first view shows, or at -1, when no
    // text view could be found.
    if (viewKind != 1)
        return nullptr;
    if (textView != nullptr)
        return textView;
    // GetView may not have cached the text view yet, so the document's views are searched for one.
    for (CView* view : QoGetViews())
        if (auto* text = dynamic_cast<QoXMLTextView*>(view))
            return text;
    return nullptr;
}

QoString OntoforgeDoc::GetPathName() const
{
    return QoString(m_strPathName.c_str());
}

// Both base classes keep a path of their own, so they are set together; the same holds for the
// modified flag and the title below.
void OntoforgeDoc::SetPathName(const QoString& path)
{
    CDocument::SetPathName(path.c_str(), g_addToRecentList ? TRUE : FALSE);
    QoXMLDocument::SetPathName(path);
}

void OntoforgeDoc::SetModified(bool modified)
{
    SetModifiedFlag(modified ? TRUE : FALSE);
    QoXMLDocument::SetModified(modified);
}

void OntoforgeDoc::SetTitle(const QoString& title)
{
    SetTitle(title.c_str());
}

void OntoforgeDoc::SetTitle(LPCWSTR title)
{
    // A title set while the document is modified keeps the mark; the caption has its own.
    std::u16string stored(title != nullptr ? title : u"");
    // For the title "a.rdf" of a modified document CDocument stores "a.rdf*" while QoXMLDocument
    // gets "a.rdf". A null title counts as empty.
    if (m_bModified)
        stored += u"*";
    CDocument::SetTitle(stored.c_str());
    QoXMLDocument::SetTitle(QoString(title != nullptr ? title : u""));
}

bool OntoforgeDoc::OpenDocument(const QoString& path)
{
    return OnOpenDocument(path.c_str()) != FALSE;
}

bool OntoforgeDoc::Reload(QoXMLFileError&)
{
    QoXMLFileStorageRecord* record = GetFileRecord();
    if (record == nullptr)
        return false;
    // The file is read again from its location; when that fails the text shown stays.
    try
    {
        QoTextFrameBuffer buffer;
        // When this throws, text has not been assigned yet, which is what keeps the old text on
        // screen.
        record->LoadText(buffer, true, nullptr, nullptr);
        text = ReadAllText(buffer);
        // The record then reads from the document's own string, so the text is in memory once, as
        // in LoadData.
        if (buffer && buffer->GetSourceKind() == QoFrameBufferImpl<char16_t>::SourceInMemory)
            record->SetTextBuffer(QoSharedTextBuffer(text));
    }
    catch (const QoIOError&)
    {
        QoString message;
        message.FormatResource(IDS_RELOAD_FAILED, m_strTitle.c_str());
        if (application != nullptr)
            application->MessageBox(message, MB_OK | MB_ICONEXCLAMATION, 0, nullptr);
        return false;
    }
    // Must come before the views are refilled: FillTextView remembers the flag it finds and puts
    // it back afterwards.
    SetModified(false);
    // The view shown is filled again in place: the text, or the model read from the new text.
    MarkOtherViewStale();
    if (IsDisplayed())
        ShowInitialView(true, viewKind);
    else
        UpdateAllViews(nullptr);
    return true;
}

// --- Document: the views ---

void OntoforgeDoc::SetChildFrame(OntoforgeChildFrame* frame)
{
    // Setting the same frame again must not drop the view pointers, which are still good.
    if (frame == childFrame)
        return;
    childFrame = frame;
    // The views live in the frame: a new frame, or none, has other views or none.
    if (modelView != nullptr && modelLink == modelView)
        modelLink = nullptr;
    // Only the pointers and the displayed flag go. The view kind stays, so EnsureFrame can show
    // the same kind in a new frame.
    textView = nullptr;
    modelView = nullptr;
    displayed = false;
}

QoRDFView_TabbedViews* OntoforgeDoc::GetTabbedViews() const
{
    if (childFrame == nullptr)
        return nullptr;
    // The parent frame is compared because only the tabs inside the linked frame hold the views
    // that GetView may cache.
    for (CView* view : const_cast<OntoforgeDoc*>(this)->QoGetViews())
        if (auto* tabs = dynamic_cast<QoRDFView_TabbedViews*>(view);
            tabs != nullptr && tabs->GetParentFrame() == static_cast<CFrameWnd*>(childFrame))
            return tabs;
    return nullptr;
}

void OntoforgeDoc::SetProblemReceiverOverride(QoRDFView_RDFMessageReceiver* receiver)
{
    g_receiverOverride = receiver;
}

QoRDFView_RDFMessageReceiver* OntoforgeDoc::GetProblemReceiver() const
{
    if (g_receiverOverride != nullptr)
        return g_receiverOverride;
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        return main->GetErrorBarReceiver();
    return nullptr;
}

// Looks a view up in the frame on first use, connects it and caches it; later calls return the
// cached one and set "existed" to true. It does not show the view. Null means that the frame has
// no such view or that the kind is neither 1 nor 3.
void* OntoforgeDoc::GetView(int kind, bool* existed)
{
    if (existed != nullptr)
        *existed = false;
    QoRDFView_TabbedViews* tabs = GetTabbedViews();
    if (kind == 3)
    {
        if (modelView == nullptr)
        {
            OntoforgeQoRDFView* view = tabs != nullptr ? tabs->GetModelView() : nullptr;
            if (view == nullptr)
                return nullptr;
            modelView = view;
            // Done once per frame: SetChildFrame clears the pointer, so the view of a new frame is
            // connected again here.
            view->SetProblemReceiver(GetProblemReceiver());
            view->SetTriples(nTriples);
            view->ListenTo(&undoManager);
            if (modelLink == nullptr)
                modelLink = view;
        }
        else if (existed != nullptr)
            *existed = true;
        modelView->SetDocument(this);
        // The cast to QoXMLView comes before the turn into void*. With several base classes the
        // address may differ from the view's own, and ActivateView compares with the address of
        // this base.
        return static_cast<QoXMLView*>(modelView);
    }
    if (kind == 1)
    {
        if (textView == nullptr)
        {
            QoXMLScintillaTextView* view = tabs != nullptr ? tabs->GetTextView() : nullptr;
            // A frame that holds the text view alone.
            if (view == nullptr && tabs == nullptr)
                for (CView* candidate : QoGetViews())
                    if (auto* text = dynamic_cast<QoXMLScintillaTextView*>(candidate);
                        text != nullptr && childFrame != nullptr &&
                        text->GetParentFrame() == static_cast<CFrameWnd*>(childFrame))
                    {
                        view = text;
                        break;
                    }
            if (view == nullptr)
                return nullptr;
            textView = view;
            // The qualified call picks the SetDocument of QoXMLTextView among those the view
            // inherits.
            view->QoXMLTextView::SetDocument(this);
            if (auto* rdfText = dynamic_cast<QoRDFView_TextView*>(view))
            {
                // N-Triples are plain text; everything else is coloured as XML.
                rdfText->SetTextLanguage(nTriples ? 4 : 1, false, true);
                rdfText->ApplyTextFont();
            }
        }
        else if (existed != nullptr)
            *existed = true;
        textView->QoXMLTextView::SetDocument(this);
        return static_cast<QoXMLView*>(textView);
    }
    return nullptr;
}

void OntoforgeDoc::ActivateView(void* view)
{
    if (childFrame == nullptr || view == nullptr)
        return;
    CView* shown = nullptr;
    // The untyped pointer is recognised by its address as a QoXMLView. One that matches neither
    // cached view is ignored.
    if (textView != nullptr && view == static_cast<QoXMLView*>(textView))
        shown = textView;
    else if (modelView != nullptr && view == static_cast<QoXMLView*>(modelView))
        shown = modelView;
    if (shown != nullptr)
        static_cast<CFrameWnd*>(childFrame)->SetActiveView(shown);
}

void OntoforgeDoc::FillTextView(const std::u16string& fill)
{
    if (textView == nullptr)
        return;
    const QoString text(fill.c_str(), static_cast<long long>(fill.size()));
    // Remembered before the fill, because putting text into the control can change the flag; the
    // end of the method puts it back if it did.
    const bool wasModified = m_bModified != FALSE;
    if (auto* rdfText = dynamic_cast<QoRDFView_TextView*>(textView))
        rdfText->FillText(text);
    else
    {
        textView->SetTextAndReset(text, true);
        textView->SetSavePoint();
    }
    // Putting the document's own text in is no edit: the flag stays as it was, and the text view
    // keeps it while its text is back at this point.
    textView->HoldSavePoint(wasModified);
    if ((m_bModified != FALSE) != wasModified)
        SetModified(wasModified);
}

// Carries the edits of the text view into the member text. Before the first view shows, the
// control does not hold the document's text yet, and committing it would overwrite the loaded
// text.
void OntoforgeDoc::CommitTextView()
{
    if (textView == nullptr || !IsDisplayed())
        return;
    bool failed = false;
    textView->CommitToDocument(failed);
}

// Brings the window of a view to the front without moving any content; SwitchView has filled it by
// then. A null view pointer still selects the tab but ends before activation and focus.
void OntoforgeDoc::ShowViewWindow(int kind)
{
    QoRDFView_TabbedViews* tabs = GetTabbedViews();
    CView* shown = kind == 3 ? static_cast<CView*>(modelView) : static_cast<CView*>(textView);
    if (tabs != nullptr)
        tabs->SetActiveView(kind == 3 ? QoRDFView_TabbedViews::kModelTab : QoRDFView_TabbedViews::kTextTab);
    if (childFrame == nullptr || shown == nullptr)
        return;
    auto* frame = static_cast<CFrameWnd*>(childFrame);
    // A frame still being made activates its view (and gives it the focus) when it is shown.
    const bool onScreen = frame->GetSafeHwnd() != nullptr && frame->IsWindowVisible();
    // For a frame not yet visible only the tab is chosen; ShowFrame calls this method again after
    // the frame's first update.
    if (!onScreen)
        return;
    frame->SetActiveView(shown);
    if (shown->GetSafeHwnd() != nullptr && shown->IsWindowVisible())
        shown->SetFocus();
    frame->OnUpdateFrameTitle(TRUE);
}

bool OntoforgeDoc::IsDisplayed() const
{
    if (displayed)
        return true;
    // A frame whose first update made one of the document's views active shows it already.
    CView* active = childFrame != nullptr ? static_cast<CFrameWnd*>(childFrame)->GetActiveView() : nullptr;
    // A cast of a null pointer gives null, so a document without a frame or an active view counts
    // as not displayed.
    return dynamic_cast<QoXMLScintillaTextView*>(active) != nullptr ||
           dynamic_cast<OntoforgeQoRDFView*>(active) != nullptr;
}

void OntoforgeDoc::RefreshDetailsBar()
{
    // The overview pane follows the diagram of the document that shows its model, while the diagram
    // shows (not the grids).
    OntoforgeOverviewBar::ShowDiagramOfActiveView(
        modelView != nullptr && viewKind == 3 && !modelView->IsGlobalsMode() ? modelView->GetDetailsDiagram()
                                                                             : nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    QoRDFView_Details_Graph* graph = frame != nullptr ? frame->GetDetailsPane().GetGraph() : nullptr;
    if (graph == nullptr)
        return;
    // Only a document that shows its model may fill the pane.
    if (modelView == nullptr || viewKind != 3)
    {
        // The active document shows its text: the pane shows no item of any document.
        if (graph->GetRDFView() != nullptr || !graph->GetShownNode().IsNull())
            graph->ShowNode(nullptr, QoRDFGUINode());
        // The test above spares a pane that is already empty another update.
        return;
    }
    modelView->SetDetailsBar(graph);
    // In globals mode the item comes from the first grid, otherwise it is the diagram's focus
    // node.
    if (modelView->IsGlobalsMode())
    {
        if (QoRDFView_GlobalsGrid* grid = modelView->GetGrid(0))
            graph->ShowNode(modelView, grid->GetCurrentNode());
    }
    else if (QoRDFView_RelDisp* diagram = modelView->GetDetailsDiagram())
        graph->ShowNode(modelView, diagram->GetFocusNode());
}

// Wraps SwitchView with the status text, the wait cursor and the log. The second parameter is not
// used. With force the view is refilled even if it already shows.
bool OntoforgeDoc::ShowView(int kind, bool, bool force)
{
    // Leaving the model view enables its windows again, whether or not the switch then succeeds.
    if (viewKind == 3 && kind != 3 && modelView != nullptr)
        modelView->EnableWindows(true);
    if (kind == viewKind && !force && IsDisplayed())
        return true;
    if (application != nullptr)
        application->SetStatusText(0, QoString());
    bool result = false;
    {
        // The inner block ends the wait cursor before the log is written and the status text
        // restored.
        CWaitCursor wait;
        result = SwitchView(kind, force);
    }
    // The kind shown is read after the switch. If the model cannot be built from the text of a
    // displayed document, the line ends with 3, 0, 1: asked for 3, refused, still showing 1.
    AppendDocumentLog("switch\t" + GetTitle().ToUTF8String() + "\t" + std::to_string(kind) + "\t" +
                      (result ? "1" : "0") + "\t" + std::to_string(viewKind));
    if (application != nullptr)
        application->SetStatusText(0, application->GetIdleStatusText());
    return result;
}

// First fetches the view asked for, then moves the content out of the view being left, and changes
// viewKind last. An early return of false thus leaves viewKind as it was, unless ReportLoadError
// has switched to the text. With force the kind does not change: the current view is filled again
// from text.
bool OntoforgeDoc::SwitchView(int kind, bool force)
{
    if (childFrame == nullptr)
        return false;
    // Taken before anything is shown, because IsDisplayed becomes true further down.
    const bool first = !IsDisplayed();
    // A freshly loaded document starts from its text; a switch by the user leaves no history.
    if (first)
        viewKind = 1;
    else
        undoManager.ClearAll();
    // For a forced refill asked with kind 1 the view needed is the current one, which may be the
    // model.
    if (GetView(force && kind == 1 ? viewKind : kind, nullptr) == nullptr)
        return false;
    bool result = true;
    if (viewKind == 1)
    {
        // Kind 1 asked for while the text is already displayed needs no fill, which would throw
        // away the control's state.
        if (force || (kind == 1 && first))
            FillTextView(text);
        else if (kind == 3)
        {
            // The model is read from the member text, so edits still in the control must get there
            // first. On the first showing this does nothing.
            CommitTextView();
            QoXMLFileStorageRecord* record = GetFileRecord();
            const bool stored = record != nullptr && !record->GetIdentifierText().IsEmpty() && !newUntitled;
            // A new untitled document is not read on its first showing, since it has no stored
            // text to read. Once it is displayed, a switch from the text to the model always reads
            // the text.
            if ((stored || !first) && !modelView->RebuildModel(true))
            {
                ReportLoadError();
                // A document already on screen simply stays in its text view.
                if (!first)
                    return false;
                // The document still opens, in its text.
                if (GetView(1, nullptr) == nullptr)
                    return true;
                FillTextView(text);
                // The model was the view asked for, so it is recorded as the previous one. The
                // result is true, which keeps OnOpened from destroying the frame.
                previousViewKind = 3;
                viewKind = 1;
                displayed = true;
                textStale = false;
                ShowViewWindow(1);
                childFrame->RefreshViewChooser();
                return true;
            }
        }
    }
    else if (viewKind == 3)
    {
        if (force)
        {
            // After a reload the model is read from the new text while the kind stays 3.
            if (!modelView->RebuildModel(true))
            {
                ReportLoadError();
                return false;
            }
        }
        else if (kind == 1)
        {
            // The text the model gives: written anew in N-Triples, the document's own (brought up to
            // date when the model changed) in RDF/XML. A model the writer refuses keeps the view.
            if (nTriples && !modelView->IsLoadFailed())
            {
                std::u16string generated;
                if (!modelView->WriteModelAs(true, generated))
                    return false;
                text = generated;
                // Setting the text's change count to the model's marks the new text as up to date
                // with the model.
                modelView->SetTextChanges(modelView->GetModelChanges());
            }
            else if (!modelView->UpdateText())
                return false;
            if (GetView(1, nullptr) == nullptr)
                return false;
            FillTextView(text);
        }
    }
    if (!result)
        return false;
    if (!force)
    {
        // A forced refill skips this block, as the kind, the strip and the caption stay the same.
        previousViewKind = viewKind;
        viewKind = kind;
        childFrame->RefreshViewChooser();
        static_cast<CFrameWnd*>(childFrame)->OnUpdateFrameTitle(TRUE);
    }
    if (kind == 1)
        textStale = false;
    else
        modelStale = false;
    displayed = true;
    // Uses viewKind rather than kind, since the two can differ in a forced call.
    ShowViewWindow(viewKind);
    if (viewKind == 3 && modelView != nullptr && modelView->GetDocumentContext() != nullptr)
        if (QoRDFView_RDFMessageReceiver* receiver = GetProblemReceiver())
        {
            // The receiver gets the address of the context's own list, so problems added to that
            // list later belong to the same list.
            receiver->SetMessages(this, &modelView->GetDocumentContext()->GetProblems());
            receiver->ShowReceiver();
        }
    return result;
}

bool OntoforgeDoc::ShowInitialView(bool refill, int kind)
{
    // A refill keeps the current kind and ignores the one passed in; otherwise a negative kind
    // stands for the model.
    if (refill)
        return ShowView(viewKind, false, true);
    if (kind < 0)
        kind = 3;
    return ShowView(kind, false, false);
}

// Builds the model behind the text view, which stays in front. It fails unless the text is the
// current kind and both views exist.
bool OntoforgeDoc::RebuildModelFromText(bool check)
{
    GetView(3, nullptr);
    if (modelView == nullptr || textView == nullptr || viewKind != 1)
        return false;
    CommitTextView();
    return modelView->RebuildModel(check);
}

// Looks for the best description of a failed load in three steps: the XML scanner's error with its
// position, then the first error in the model's problem list, then a general message. Exactly one
// problem is reported.
void OntoforgeDoc::ReportLoadError()
{
    // Without any text view to fall back on, -1 records that no view is usable. A document
    // displaying its model is moved to the text instead, where the faulty line can be shown.
    if (viewKind == 1 && textView == nullptr && GetView(1, nullptr) == nullptr)
        viewKind = -1;
    else if (viewKind != 1 && IsDisplayed())
        ShowView(1, false, false);
    QoXMLFileStorageRecord* record = GetFileRecord();
    const QoXMLScannerError* failure = record != nullptr ? &record->GetScannerError() : nullptr;
    if (failure != nullptr && failure->kind != QoXMLScannerError::KindNone &&
        failure->position != QoXMLScannerError::NoPosition)
    {
        QoString message;
        failure->GetMessageText(message);
        // The scanner gives an offset into the text, while the pane lists problems by line, so the
        // offset is converted.
        QoRDFProblemEntry problem(
            MakeLoaderProblemPosition(uint32_t(QoLineOfOffset(text, failure->position))),
            QoRDFProblemEntry::KIND_ERROR);
        FillMessageTemplate(problem, message.c_str(), std::span<const QoSymbol>());
        AddLoadProblem(problem);
        return;
    }
    // Not a failure of the XML scanner (a reader's, or an N-Triples line): the reader's first error.
    if (modelView != nullptr && modelView->GetDocumentContext() != nullptr)
        for (const QoRDFProblemEntry& entry : modelView->GetDocumentContext()->GetProblems())
            if (entry.kind == QoRDFProblemEntry::KIND_ERROR)
            {
                // A copy is needed because AddLoadProblem empties the very list this entry lives
                // in. For the same reason the loop returns right after the call.
                QoRDFProblemEntry problem = entry;
                // An error placed at a node of the text (the well-formedness and namespace checks
                // of the reader) also gets the line the node starts on: the pane lists it by line.
                const auto [node, line] = GetProblemSourcePosition(problem.subject);
                // A position that already has a line, or a node without a known start, is left as
                // it is.
                if (node != nullptr && line == 0 && node->GetSourceStart() >= 0)
                {
                    auto* position = new QoRDFMessageLoaderProblemImpl;
                    position->node = QoRDFSourceNode(node);
                    position->line = uint32_t(QoLineOfOffset(text, size_t(node->GetSourceStart())));
                    problem.subject = QoSymbol();
                    problem.subject._SetImpl(position);
                }
                AddLoadProblem(problem);
                return;
            }
    // No error information at all: the pane still says that the text did not read.
    QoString unknown;
    unknown.LoadString(IDS_UNKNOWN_PARSE_ERROR);
    QoRDFProblemEntry problem(MakeLoaderProblemPosition(uint32_t(0)), QoRDFProblemEntry::KIND_ERROR);
    FillMessageTemplate(problem, unknown.c_str(), std::span<const QoSymbol>());
    AddLoadProblem(problem);
    if (childFrame == nullptr)
        EnsureFrame();
}

void OntoforgeDoc::AddLoadProblem(const QoRDFProblemEntry& problem)
{
    // Connects the model view if the frame has one, so that its context's list can be used.
    // Without it the document's own loadProblems holds the entry.
    GetView(3, nullptr);
    QoRDFView_RDFMessageReceiver* receiver = GetProblemReceiver();
    QoRDFProblemList* list = &loadProblems;
    if (modelView != nullptr && modelView->GetDocumentContext() != nullptr)
        list = &modelView->GetDocumentContext()->GetProblems();
    // The load error replaces everything listed before, since those entries describe a model that
    // is no longer current.
    list->clear();
    list->push_back(problem);
    QoString message;
    for (const QoSymbol& part : problem.parts)
    {
        // String parts go into the message unchanged; any other symbol is turned into text by
        // FormatProblemSymbol.
        if (part.IsKindOf(QoSymbolStringImpl::GetStringClass()))
            message.Append(part.c_str());
        else
            FormatProblemSymbol(message, part);
    }
    AppendDocumentLog("problem\t" + GetTitle().ToUTF8String() + "\t" +
                      std::to_string(GetProblemSourcePosition(problem.subject).second) + "\t" +
                      message.ToUTF8String());
    if (receiver != nullptr)
    {
        receiver->SetMessages(this, list);
        receiver->ShowReceiver();
    }
}

// Null means that there is no model view or that it has no context yet; an empty list means that
// no problem is known.
QoRDFProblemList* OntoforgeDoc::GetProblemList()
{
    if (modelView == nullptr || modelView->GetDocumentContext() == nullptr)
        return nullptr;
    return &modelView->GetDocumentContext()->GetProblems();
}

// Goes to the place a problem is about, in the model or in the text, and switches views when the
// place exists only in the other one. Returns false when nothing could be selected.
bool OntoforgeDoc::ShowProblemPosition(const QoSymbol& target)
{
    if (target.IsNull() || target.IsKindOf(QoSymbolStringImpl::GetStringClass()))
        return false;
    // A loader problem points into the text, so it is never looked for in the model, which may not
    // have been built.
    const bool loaderProblem = target.IsKindOf(QoRDFMessageLoaderProblemImpl::GetClassRecord());
    if (viewKind == 3 && !loaderProblem && modelView != nullptr)
        return modelView->GoToProblemTarget(target) != nullptr;
    // Gives a source node, a line or neither; the line is 0 when unknown.
    const std::pair<QoXMLData*, uint32_t> place = GetProblemSourcePosition(target);
    if (viewKind == 3)
        ShowView(1, false, false);
    else if (place.first == nullptr && place.second == 0)
    {
        // The target has no place in the text, so the model is the only view that can show it.
        if (modelView != nullptr && modelView->GetDocumentContext() != nullptr && ShowView(3, false, false))
            return modelView->GoToProblemTarget(target) != nullptr;
        return false;
    }
    // The switch to the text may have been refused, so its outcome is checked here.
    if (viewKind != 1 || textView == nullptr)
        return false;
    long long start = -1;
    long long end = -1;
    if (place.first != nullptr)
    {
        start = place.first->GetSourceStart();
        // A node whose end is unknown or lies before its start gives an empty range at the start.
        end = std::max<long long>(start, place.first->GetSourceEnd());
    }
    else if (place.second > 0)
    {
        const Sci_Position line = Sci_Position(place.second) - 1;
        constexpr unsigned kLineEndPosition = 2136;
        start = textView->ScintillaAccessor::PositionFromLine(line);
        end = static_cast<long long>(textView->Send(kLineEndPosition, uintptr_t(line)));
    }
    if (start < 0)
        return false;
    // Scrolled first, so the selection is made in lines already visible.
    ScrollTextIntoView(start, end);
    textView->SelectRange(start, end);
    return true;
}

void OntoforgeDoc::ScrollTextIntoView(long long start, long long end)
{
    if (textView == nullptr)
        return;
    constexpr unsigned kLineScroll = 2168;
    const Sci_Position startLine = textView->LineFromPosition(Sci_Position(start));
    const Sci_Position endLine = textView->LineFromPosition(Sci_Position(end));
    const Sci_Position firstVisible = textView->GetFirstVisibleLine();
    const Sci_Position lastVisible = textView->GetLastVisibleLine();
    if (startLine < firstVisible)
        textView->Send(kLineScroll, 0, intptr_t(startLine - firstVisible));
    else if (lastVisible >= 0 && endLine > lastVisible)
        textView->Send(kLineScroll, 0, intptr_t(endLine - lastVisible));
}

void OntoforgeDoc::RefreshFromFile()
{
    if (childFrame == nullptr || modelView == nullptr || modelView->GetDocumentContext() == nullptr ||
        modelView->IsLoadFailed())
        return;
    // While the text shows, the model is first rebuilt from it, because the check below works on
    // the model. A failed rebuild ends the refresh.
    if (viewKind != 3 && !(viewKind == 1 && RebuildModelFromText(true)))
        return;
    QoRDFProblemList& problems = modelView->GetDocumentContext()->GetProblems();
    // The semantic check depends on the user's setting; without it the list holds what reading the
    // model put there.
    if (QoRDFView_SettingsDetails::Instance().OnOpenAction == 2)
        modelView->CheckSemantics(problems);
    if (QoRDFView_RDFMessageReceiver* receiver = GetProblemReceiver())
    {
        receiver->SetMessages(this, &problems);
        receiver->ShowReceiver();
    }
}

// Marks the view that is not showing as out of date and returns it, or null if it has not been
// connected yet.
void* OntoforgeDoc::MarkOtherViewStale()
{
    if (viewKind == 3)
    {
        if (textView == nullptr)
            return nullptr;
        textStale = true;
        return static_cast<QoXMLView*>(textView);
    }
    if (modelView == nullptr)
        return nullptr;
    modelStale = true;
    // The model view is told as well, since it keeps its own record of changes.
    modelView->SetModelChanged(true);
    return static_cast<QoXMLView*>(modelView);
}

void OntoforgeDoc::ActivateCurrentView()
{
    if (childFrame == nullptr)
        return;
    // Brings the current view to the front again without refilling it.
    ShowViewWindow(viewKind);
}

// Loads the data and, if asked to show it, makes the frame and displays the view; a negative view
// stands for the model. A document opened without being shown gets kind 1, so EnsureFrame can
// later display its text.
bool OntoforgeDoc::OnOpened(bool, bool show, int view)
{
    QoString failure;
    if (!LoadData(&failure))
        return false;
    if (QoXMLFileStorageRecord* record = GetFileRecord())
    {
        const QoString& location = record->GetIdentifierText();
        if (!location.IsEmpty())
            SetPathName(location);
    }
    // Asked after the path is set and before ShowView, because GetView hands the flag to the views
    // when it connects them.
    nTriples = IsNTriplesName();
    const bool addToRecent = g_addToRecentList;
    if (!show)
        g_addToRecentList = false;
    bool result = true;
    if (show)
    {
        CDocTemplate* docTemplate = GetDocTemplate();
        if (childFrame == nullptr && docTemplate != nullptr)
            docTemplate->CreateNewFrame(this, nullptr);
        result = ShowView(view < 0 ? 3 : view, false, false);
        if (result)
            ShowFrame();
        else if (childFrame != nullptr)
        {
            // The link is cut before the window is destroyed, so the frame's cleanup finds nothing
            // to undo. The local copy is needed because SetChildFrame clears the member.
            OntoforgeChildFrame* frame = childFrame;
            SetChildFrame(nullptr);
            static_cast<CFrameWnd*>(frame)->DestroyWindow();
        }
    }
    else
        viewKind = 1;
    g_addToRecentList = addToRecent;
    return result;
}

// Runs the frame's first update and then corrects what it activated. It expects SwitchView to have
// filled the view already.
void OntoforgeDoc::ShowFrame()
{
    if (childFrame == nullptr)
        return;
    CDocTemplate* docTemplate = GetDocTemplate();
    auto* frame = static_cast<CFrameWnd*>(childFrame);
    if (docTemplate != nullptr)
        docTemplate->InitialUpdateFrame(frame, this, TRUE);
    else
        frame->InitialUpdateFrame(this, TRUE);
    // The first update made the frame's first view active; the view shown is the one of the kind.
    if (childFrame != nullptr)
    {
        ShowViewWindow(viewKind);
        childFrame->RefreshViewChooser();
        // The panes follow the view now shown.
        RefreshDetailsBar();
    }
}

bool OntoforgeDoc::EnsureFrame()
{
    CDocTemplate* docTemplate = GetDocTemplate();
    if (docTemplate == nullptr)
        return false;
    // A successful creation is expected to link the frame through OnCreateClient; the test that
    // follows catches a frame that did not.
    if (childFrame == nullptr && docTemplate->CreateNewFrame(this, nullptr) == nullptr)
        return false;
    if (childFrame == nullptr)
        return false;
    // Kinds 10 and -1 name no view that could be shown, so the frame then appears without a
    // switch.
    if (!IsDisplayed() && (viewKind == 1 || viewKind == 3))
        ShowView(viewKind, false, false);
    ShowFrame();
    return true;
}

void OntoforgeDoc::OnCloseDocument()
{
    // The receiver was given the address of a list that goes away with this document or its view,
    // so it is emptied first. If it lists another document's problems it is left alone.
    if (QoRDFView_RDFMessageReceiver* receiver = GetProblemReceiver();
        receiver != nullptr && receiver->GetDocument() == this)
        receiver->SetMessages(nullptr, nullptr);
    SetFileRecord(nullptr);
    // Comes last, because the base class may delete the document in this call.
    CDocument::OnCloseDocument();
}
