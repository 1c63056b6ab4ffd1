/*
 * Joins one RDF document's model to the panes that show it: two tabbed grids in a splitter, or a
 * diagram of a single resource, with one of the two visible at a time. RebuildModel loads the
 * document's text into documentContext, the context that the panes then read. Edits run as actions
 * inside an undo step, after which the panes are refreshed, and the write methods turn the model
 * back into text. The panes keep plain pointers and node handles into the model, so they must be
 * emptied before the context is replaced and filled again afterwards.
 */
#include "app/shell/QoRDFView.h"

#include "Libs/qocore/QoProcessEnd.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoRDFViewFontSettings.h"
#include "app/shell/QoRDFViewPanes.h"
#include "app/shell/QoRDFView_Print.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "gui/controls/QoMemDC.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "rdf/editing/QoRDFCreateActions.h"
#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/views/QoRDFView_Details_Graph.h"
#include "rdf/writers/QoRDFNTWriter.h"
#include "rdf/writers/QoRDFXMLWriter.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "resources/resource.h"

// The framework creates the view through its default constructor, so the document, the storage and
// the details bar can reach it only afterwards.
IMPLEMENT_DYNCREATE(QoRDFView, CView)

BEGIN_MESSAGE_MAP(QoRDFView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
QO_MSG_ENTRY(QoRDFView::kContextMenuMessage,
             self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                                 CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
             return 0;)
ON_COMMAND_RANGE(1024, 1074, OnMenuAction)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrint)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_COMMAND(ID_EDIT_FIND, OnEditFind)
ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateEditFind)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
END_MESSAGE_MAP()

namespace
{
// Shared by all views and read when a view makes its panes, so a change leaves panes that already
// exist as they are.
bool childFramesMaximized = false;
// This number equals kGridId without a clash, because the diagram is a child of the view and each
// grid is a child of its own tab control.
constexpr UINT kDetailsDiagramId = 0xFFFF;
constexpr UINT kGridId = 0xFFFF;
constexpr UINT kFirstMenuAction = 1039;
} // namespace

// --- tabs ---

int32_t QoRDFViewGridModeOfTab(int32_t kind)
{
    // Tab kinds and grid modes are numbered apart: the instances tab is mode 0, classes 1 and
    // properties 2. A kind without a case gets mode 8.
    switch (kind)
    {
    case QoRDFViewTabClasses:
        return 1;
    case QoRDFViewTabProperties:
        return 2;
    case QoRDFViewTabInstances:
        return 0;
    case QoRDFViewTabAllDifferent:
        return 3;
    case QoRDFViewTabOntologies:
        return 4;
    case QoRDFViewTabInstancesForClass:
        return 5;
    case QoRDFViewTabClassProperties:
        return 6;
    case QoRDFViewTabDomainsForProperty:
        return 7;
    default:
        return 8;
    }
}

uint32_t QoRDFViewTabCaptionId(int32_t kind, int32_t level, bool hasContext)
{
    switch (kind)
    {
    case QoRDFViewTabClasses:
        return IDS_RDFVIEW_TAB_CLASSES;
    case QoRDFViewTabProperties:
        return IDS_RDFVIEW_TAB_PROPERTIES;
    case QoRDFViewTabInstances:
        // One tab has two captions. At level 0, or as long as there is no context, it reads as
        // resources; at level 1 with a context it reads as instances.
        return level == 0 || !hasContext ? IDS_RDFVIEW_TAB_RESOURCES : IDS_RDFVIEW_TAB_INSTANCES;
    case QoRDFViewTabAllDifferent:
        return IDS_RDFVIEW_TAB_ALLDIFFERENT;
    case QoRDFViewTabOntologies:
        return IDS_RDFVIEW_TAB_ONTOLOGIES;
    case QoRDFViewTabInstancesForClass:
        return IDS_RDFVIEW_TAB_INSTANCES_FOR_CLASS;
    case QoRDFViewTabClassProperties:
        return IDS_RDFVIEW_TAB_CLASS_PROPERTIES;
    case QoRDFViewTabDomainsForProperty:
        return IDS_RDFVIEW_TAB_DOMAINS_FOR_PROPERTY;
    default:
        // Zero stands for "no caption", so a caller has to test it before loading a string.
        return 0;
    }
}

// The list grows with the language level: level 0 gives instances alone, level 1 gives classes,
// properties and instances, and level 2 adds all-different and ontologies for five tabs. Any other
// value is treated like level 2. The order counts, because OnInitialUpdate opens the first entry.
std::vector<int32_t> QoRDFViewUpperTabs(int32_t level)
{
    std::vector<int32_t> tabs;
    if (level != 0)
    {
        tabs.push_back(QoRDFViewTabClasses);
        tabs.push_back(QoRDFViewTabProperties);
    }
    tabs.push_back(QoRDFViewTabInstances);
    if (level != 0 && level != 1)
    {
        tabs.push_back(QoRDFViewTabAllDifferent);
        tabs.push_back(QoRDFViewTabOntologies);
    }
    return tabs;
}

// The lower row depends on the kind chosen above: classes bring two tabs, properties one, and the
// remaining kinds none, so the list may be empty.
std::vector<int32_t> QoRDFViewLowerTabs(int32_t upperKind)
{
    if (upperKind == QoRDFViewTabClasses)
        return {QoRDFViewTabInstancesForClass, QoRDFViewTabClassProperties};
    if (upperKind == QoRDFViewTabProperties)
        return {QoRDFViewTabDomainsForProperty};
    return {};
}

// Finds the tab that lists a node of the given display type, for example type 2 on the properties
// tab. ShowGlobals relies on -1 being the answer for types that no tab lists.
int32_t QoRDFViewTabOfDisplayType(int32_t displayType)
{
    switch (displayType)
    {
    case 1:
        return QoRDFViewTabClasses;
    case 2:
        return QoRDFViewTabProperties;
    case 3:
        return QoRDFViewTabInstances;
    case 14:
        return QoRDFViewTabOntologies;
    case 17:
        return QoRDFViewTabAllDifferent;
    default:
        return -1;
    }
}

// --- the undo guard ---

QoRDFUndoStepBegin::QoRDFUndoStepBegin(QoRDFView* view) : QoUndoStepBegin(view, 0) {}

// The cast holds because QoRDFView::CreateUndoStep makes its steps as QoRDFUndoStep. If that
// method made another type, this line would have to change with it.
QoRDFUndoStep* QoRDFUndoStepBegin::GetStep() const
{
    return static_cast<QoRDFUndoStep*>(QoUndoStepBegin::GetStep());
}

// --- the view ---

QoRDFView::QoRDFView()
    : relDispRendering(std::make_unique<QoRDFView_RelDispRenderingbase>()),
      relDisp(std::make_unique<QoRDFView_RelDisp>(relDispRendering.get())),
      upperTabs(std::make_unique<QoRDFView_TabControl>()),
      upperGrid(std::make_unique<QoRDFView_GlobalsGrid>()),
      lowerTabs(std::make_unique<QoRDFView_TabControl>()),
      lowerGrid(std::make_unique<QoRDFView_GlobalsGrid>()),
      onOpenAction(QoRDFView_SettingsDetails::Instance().OnOpenAction)
{
    // The panes exist as objects from the start, so that the model and the tabs work before the
    // window is made (and without one); OnCreate makes their windows.
    for (auto [tabs, other, grid, model] :
         {std::tuple{upperTabs.get(), lowerTabs.get(), upperGrid.get(), &upperModel},
          std::tuple{lowerTabs.get(), upperTabs.get(), lowerGrid.get(), &lowerModel}})
    {
        // Each pass wires one row: the tabs learn their view, their sibling row and their grid,
        // and the row's model is attached to the same grid. These are plain pointers, while the
        // view keeps the ownership.
        tabs->SetView(this);
        tabs->SetSibling(other);
        tabs->SetGrid(grid);
        grid->SetView(this);
        model->Attach(grid);
    }
    upperGrid->SetUpper(true);
    relDisp->SetView(this);
}

QoRDFView::~QoRDFView()
{
    // Everything that holds a node of the model lets go of it before the model goes.
    if (detailsBar != nullptr && detailsBar->GetRDFView() == this)
        detailsBar->ShowNode(nullptr, QoRDFGUINode());
    // An empty node makes the diagram drop its root. That is why the diagram object itself can be
    // freed later than the model.
    relDisp->SetRoot(QoRDFGUINode());
    upperGrid.reset();
    lowerGrid.reset();
    upperTabs.reset();
    lowerTabs.reset();
    // The undo steps hold handles into the model: they go before it.
    if (QoUndoManager* manager = GetUndoManager())
        manager->ClearAll();
    // At the program's end the model and its source tree, a node per statement, resource and element,
    // are left to the process's end: nothing reads them after the view, and freeing them one by one
    // walks millions of nodes scattered over the heap for nothing.
    if (QoProcessEnd::LeavesFreeingToExit())
        static_cast<void>(documentContext.release());
    else
        documentContext.reset();
    relDisp.reset();
    if (splitter)
    {
        // The window is destroyed while the splitter object still exists. Without a handle, as
        // when the panes were never made, only the object is freed.
        if (splitter->GetSafeHwnd() != nullptr)
            splitter->DestroyWindow();
        splitter.reset();
    }
}

void QoRDFView::SetChildFramesMaximized(bool on)
{
    childFramesMaximized = on;
}

bool QoRDFView::GetChildFramesMaximized()
{
    return childFramesMaximized;
}

QoXMLFileStorage* QoRDFView::GetFileStorage() const
{
    // A storage set on this view takes precedence over the program-wide one. The result can still
    // be null when neither is set, and ReloadAllImports tests for that.
    return fileStorage != nullptr ? fileStorage : g_fileStorage;
}

QoXMLDocument* QoRDFView::XMLDocument() const
{
    // Gives null both for a missing document and for one that is not an XML document, so callers
    // test the result before using it.
    return dynamic_cast<QoXMLDocument*>(document);
}

int32_t QoRDFView::GetLanguageLevel() const
{
    // Without a context the level is 0, which reduces the upper row to the instances tab.
    return documentContext ? documentContext->GetLanguageLevel() : 0;
}

// Makes the storage record hold the text to be read and returns the record's identifier. An empty
// result means there is no record, and RebuildModel then asks for a load without a storage.
QoString QoRDFView::PrepareRecord()
{
    QoXMLDocument* xml = XMLDocument();
    QoXMLFileStorageRecord* record = xml != nullptr ? xml->GetFileRecord() : nullptr;
    if (record == nullptr)
        return QoString();
    // The tree that the opening parsed from this very text is read as it is.
    if (xml->TakeParsedTreeFor(record))
        return record->GetIdentifierText();
    // The store's tree and text are replaced by the document's text: the readers take what the
    // user sees, not what the file held when it was opened. The record shares the document's string.
    record->SetDocument(nullptr);
    record->SetTextBuffer(xml->GetSharedTextBuffer());
    return record->GetIdentifierText();
}

// Replaces the model in a fixed order: the panes let go, the document is loaded, the panes get the
// new context, and the old grid modes and tabs come back. The result tells whether the load
// succeeded, but the panes are refilled in either case.
bool QoRDFView::RebuildModel(bool checkSyntax)
{
    // A failure from an earlier load must not outlive it: while this flag is set, writing is
    // refused and OnDraw paints the error text.
    loadFailed = false;
    QoRDFLoadRequest request;
    request.notation = triples ? QoRDFNotation::NTriples : QoRDFNotation::RDFXML;
    request.newDocument = g_newDocumentMark;
    request.loadTimeCheck = checkSyntax;
    // The setting may be any number; the request receives just 0 or 1.
    request.onOpenAction = onOpenAction != 0 ? 1 : 0;
    request.defaultEncoding = QoSymbol(QoRDFView_SettingsDetails::Instance().encodings.encodingNew.c_str());
    request.location = PrepareRecord();
    // Without a record there is nothing to read: the load fails and the model stays empty.
    if (!request.location.IsEmpty())
        request.storage = GetFileStorage();
    // The grids, the diagram and the details pane hold nodes of the old model: they let go first.
    const int32_t upperMode = upperGrid->GetMode();
    // Both modes are read before the grids are emptied, because Refill is given the empty mode
    // below and the tabs' choice would otherwise be lost.
    const int32_t lowerMode = lowerGrid->GetMode();
    // Remembered before the load, so that the details bar is told at the end only when a model had
    // been shown before.
    const bool hadContext = documentContext != nullptr;
    if (detailsBar != nullptr && detailsBar->GetRDFView() == this)
        detailsBar->ShowNode(nullptr, QoRDFGUINode());
    relDisp->SetRoot(QoRDFGUINode());
    for (QoRDFView_GlobalsGrid* grid : {upperGrid.get(), lowerGrid.get()})
    {
        grid->SetDocumentContext(nullptr);
        grid->Refill(QO_GLOBALS_EMPTY);
    }
    // The context's owning pointer is passed by reference and may hold another object afterwards.
    // The grids therefore fetch the raw pointer again below instead of reusing an old one.
    const QoRDFLoadOutcome outcome = LoadRDFDocument(documentContext, request);
    if (!outcome.loaded)
        loadFailed = true;
    ShowProblems(true);
    for (QoRDFView_GlobalsGrid* grid : {upperGrid.get(), lowerGrid.get()})
        grid->SetDocumentContext(documentContext.get());
    // The diagram's root was cleared above, so this returns to the grids without looking for a row
    // to select.
    ShowGlobals(true);
    upperGrid->Refill(upperMode);
    lowerGrid->Refill(lowerMode);
    // The new document may have another language level, and the set of upper tabs follows from
    // that level.
    RebuildTabs();
    if (hadContext && globalsMode)
        upperGrid->NotifyDetailsBar();
    Invalidate(true);
    // Invalidate only marks the area for a later paint; this call paints at once.
    if (GetSafeHwnd() != nullptr)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return outcome.loaded;
}

void QoRDFView::SetLanguageLevel(int32_t level)
{
    const int32_t old = documentContext ? documentContext->GetLanguageLevel() : 0;
    if (!documentContext)
        return;
    // The hook runs before the context changes, and only when the old or the new level is 0 or 1.
    // Going from 3 to 1 calls it; going from 2 to 3 does not.
    if (old <= 1 || level <= 1)
        OnLanguageLevelChanged(level);
    // The level is changed before the grids and tabs are rebuilt, since RebuildTabs asks the
    // context for it.
    ChangeRDFLanguageLevel(*documentContext, level);
    RefillGrids();
    RebuildTabs();
    relDisp->RefreshRoot();
    ShowProblems(true);
}

bool QoRDFView::CheckSyntax(QoRDFProblemList& problems)
{
    // An edit under way is committed first, so that the check sees what the user has typed.
    EndEditing(true);
    // Without a context the answer is false and the caller's list is left untouched.
    return documentContext && documentContext->CheckSyntax(&problems);
}

bool QoRDFView::CheckSemantics(QoRDFProblemList& problems)
{
    EndEditing(true);
    return documentContext && documentContext->CheckConsistency(&problems);
}

bool QoRDFView::ReloadAllImports()
{
    EndEditing(true);
    if (detailsBar != nullptr && detailsBar->GetRDFView() == this)
        detailsBar->ShowNode(nullptr, QoRDFGUINode());
    if (!globalsMode)
    {
        // Clearing the root first keeps ShowGlobals from searching the grids for a resource that
        // the reload may take away.
        relDisp->SetRoot(QoRDFGUINode());
        ShowGlobals(true);
    }
    if (!documentContext)
        return false;
    // The grids hold nodes of resources that the imports named: they let go before those leave.
    const int32_t upperMode = upperGrid->GetMode();
    const int32_t lowerMode = lowerGrid->GetMode();
    for (QoRDFView_GlobalsGrid* grid : {upperGrid.get(), lowerGrid.get()})
    {
        grid->SetDocumentContext(nullptr);
        grid->Refill(QO_GLOBALS_EMPTY);
    }
    // Emptied before the reload, so that ShowProblems does not repeat entries from earlier work.
    documentContext->GetProblems().clear();
    // The imported documents are read from their files again: their records leave the store,
    // except those a document of the program shows (it keeps its text and its own reload).
    QoXMLFileStorage* storage = GetFileStorage();
    if (storage != nullptr)
    {
        const QoRDFRepository* repository = documentContext->GetRepository();
        // The names are copied out first, so the repository's own list is not being walked while
        // records leave the storage. The main document is kept out, as only its imports are read
        // again.
        std::vector<QoSymbol> imported;
        for (const QoSymbol& document : repository->GetDocuments())
            if (!document.IsSame(repository->GetMainDocument()))
                imported.push_back(document);
        for (const QoSymbol& document : imported)
        {
            // The error is local and not reported here: a document without a record has nothing to
            // release and is passed over.
            QoXMLFileError error;
            QoXMLFileStorageRecord* record = storage->FindRecord(document.c_str(), nullptr, error, true);
            if (record != nullptr && !record->HasDocumentLink())
                storage->ReleaseRecord(record, true);
        }
    }
    ReloadAllRDFImports(*documentContext, storage);
    ShowProblems(true);
    for (QoRDFView_GlobalsGrid* grid : {upperGrid.get(), lowerGrid.get()})
        grid->SetDocumentContext(documentContext.get());
    upperGrid->Refill(upperMode);
    lowerGrid->Refill(lowerMode);
    RebuildTabs();
    Invalidate(true);
    return true;
}

// Hands the context's problem list to the receiver, even when it is empty. The flag decides only
// about bringing the receiver up: with false, it appears just when there is something to show.
void QoRDFView::ShowProblems(bool always)
{
    if (problemReceiver == nullptr || !documentContext)
        return;
    const QoRDFProblemList& problems = documentContext->GetProblems();
    problemReceiver->SetMessages(document, &problems);
    if (always || !problems.empty())
        problemReceiver->ShowReceiver();
}

// Replaces the document's text with the model written out, and returns true only when that
// happened. It and GetDocumentText call each other, but for opposite notations, triples here and
// RDF/XML there, so the calls end after one turn.
bool QoRDFView::WriteModelToData()
{
    QoXMLDocument* xml = XMLDocument();
    if (loadFailed || !documentContext || xml == nullptr)
        return false;
    if (triples)
    {
        QoString text;
        if (!GetDocumentText(text))
            return false;
        xml->SetText(std::u16string(text.View()));
        return true;
    }
    QoRDFXMLWriteContext writeContext = documentContext->MakeWriteContext();
    // Cleared before writing, because the test after the write takes any entry in this list as a
    // reason to show the problems.
    documentContext->GetProblems().clear();
    QoXMLFileStorageRecord* record = xml->GetFileRecord();
    const QoString location = record != nullptr ? record->GetIdentifierText() : QoString();
    QoXMLData* tree = WriteRDFXML(writeContext, location.c_str());
    const int32_t status = writeContext.GetStatus();
    // Two states count as written. With a generated prefix the text is still replaced, but the
    // problems are shown as well.
    const bool written = status == QoRDFXMLWriteContext::STATUS_WRITTEN ||
                         status == QoRDFXMLWriteContext::STATUS_PREFIX_GENERATED;
    if (status != QoRDFXMLWriteContext::STATUS_WRITTEN || !documentContext->GetProblems().empty())
        ShowProblems(true);
    // A refused write leaves the text as it is: only a written tree replaces it.
    if (!written || tree == nullptr)
        return false;
    xml->SetText(std::u16string(SerializeRDFXMLDocument(tree).View()));
    return true;
}

// Returns true when the text was produced from the model. On failure the caller still gets the
// document's present text, if there is an XML document; otherwise the output is left unchanged.
bool QoRDFView::GetDocumentText(QoString& out)
{
    QoXMLDocument* xml = XMLDocument();
    auto standingText = [&]
    {
        if (xml != nullptr)
            out = QoString(xml->GetText().c_str(), static_cast<long long>(xml->GetText().size()));
    };
    // The empty model of a failed rebuild writes nothing: the text stands as typed.
    if (loadFailed || !documentContext)
    {
        standingText();
        return false;
    }
    if (!triples)
    {
        // For RDF/XML the text takes a detour through the document, so asking for it also replaces
        // the document's text. If the write is refused, the standing text is returned together
        // with false.
        const bool written = WriteModelToData();
        standingText();
        return written;
    }
    documentContext->GetProblems().clear();
    std::u16string text;
    // The writer delivers the triples in windows of a buffer. Each window's length is the distance
    // from its start to its end, and a null window ends the loop.
    QoTextFrameBuffer buffer(new QoRDFSerializingToNTBufferImpl(documentContext->GetRepository(), 64 * 1024));
    for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
        text.append(window, size_t(buffer->windowEnd - buffer->windowStart));
    out = QoString(text.c_str(), static_cast<long long>(text.size()));
    ShowProblems(false);
    return true;
}

morvane::utility::UndoStep* QoRDFView::CreateUndoStep()
{
    return new QoRDFUndoStep();
}

void QoRDFView::OnUndoStepEnd(morvane::utility::UndoStep* step)
{
    // A step that recorded nothing leaves the document's modified state alone. If it lies on top
    // of the undo stack it is removed, or the user would get an undo that does nothing. A null
    // step counts as a change.
    if (step == nullptr || step->GetPartCount() > 0)
    {
        if (document != nullptr)
            document->SetModified(true);
    }
    else if (QoUndoManager* manager = GetUndoManager(); manager != nullptr && manager->GetUndoTop() == step)
        manager->DeleteUndoTop();
    NotifyUpdated();
}

// Builds the message that OnDraw paints after a failed load. It takes the first error entry that
// yields any text, skips other kinds of entry, and falls back to a general message from the
// resources.
QoString QoRDFView::DescribeLoadFailure() const
{
    if (documentContext)
        for (const QoRDFProblemEntry& entry : documentContext->GetProblems())
        {
            if (entry.kind != QoRDFProblemEntry::KIND_ERROR)
                continue;
            QoString text;
            for (const QoSymbol& part : entry.parts)
            {
                // Plain strings are added as they are; literals and other symbols need formatting
                // to become readable.
                if (QoRDFLiteral::Of(part).IsNull() && part.IsKindOf(QoSymbolStringImpl::GetStringClass()))
                    text.Append(part.c_str());
                else
                    FormatProblemSymbol(text, part);
            }
            if (!text.IsEmpty())
                return text;
        }
    QoString unknown;
    unknown.LoadString(IDS_UNKNOWN_PARSE_ERROR);
    return unknown;
}

void QoRDFView::Invalidate(bool erase)
{
    // The model and tabs also work before the window exists, and the framework's call needs a
    // valid handle.
    if (GetSafeHwnd() != nullptr)
        CWnd::Invalidate(erase ? TRUE : FALSE);
}

void QoRDFView::OnDraw(CDC* dc)
{
    if (!loadFailed || dc == nullptr || GetSafeHwnd() == nullptr)
        return;
    // The panes show an empty model; the view says why instead.
    CRect area;
    GetClientRect(&area);
    // Leaves a margin of 8 on each side: an area of 200 by 100 gives the text 184 by 84, and
    // longer lines are wrapped inside it.
    area.DeflateRect(8, 8);
    const QoString text = DescribeLoadFailure();
    dc->DrawText(text.c_str(), static_cast<int>(text.GetLength()), &area, DT_LEFT | DT_TOP | DT_WORDBREAK);
}

// --- tabs and modes ---

// --- window and panes ---

int QoRDFView::OnCreate(LPCREATESTRUCT create)
{
    // A result of -1 makes Windows give up creating the window; the same is returned below when
    // the diagram cannot be made.
    if (CView::OnCreate(create) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    // Globals mode is shown first: the diagram waits hidden.
    if (!relDisp->CreateDiagram(this, client, kDetailsDiagramId))
        return -1;
    // The settings' gradient picture, repeated over the diagram at its own size.
    relDisp->SetBackgroundStretch(false);
    relDisp->SetBackgroundBitmap(QoRDFView_SettingsDetails::Instance().EnsureBackgroundBitmap());
    CreateGlobalsPanes();
    BindContextMenuRequests();
    return 0;
}

void QoRDFView::CreateGlobalsPanes()
{
    CRect client;
    GetClientRect(&client);
    // Stands only when neither a maximized layout nor a parent window supplies a height to
    // measure.
    int defaultHeight = 60;
    if (childFramesMaximized)
    {
        CRect area;
        if (CWnd* main = AfxGetMainWnd())
            main->GetClientRect(&area);
        // A main window 1000 high gives the upper row 600; in the other branch a parent 400 high
        // gives it 300. The shares of 60 and 75 set below match these fractions.
        defaultHeight = area.Height() * 3 / 5;
    }
    else if (CWnd* parent = GetParent())
    {
        CRect area;
        parent->GetClientRect(&area);
        defaultHeight = area.Height() * 3 / 4;
    }
    // Zero means that no height has been set yet. A height that is already there is kept, along
    // with its share.
    if (firstRowHeight == 0)
    {
        firstRowHeight = defaultHeight;
        rowShare = childFramesMaximized ? 60.0f : 75.0f;
    }

    splitter = std::make_unique<QoRDFView_SplitterWnd>(this);
    // On failure the splitter object stays without a window, which is why the layout methods test
    // its handle as well as the pointer.
    if (!splitter->CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, 0xE900))
        return;
    splitter->SetRowInfo(0, firstRowHeight, 0);
    // The lower row gets what is left but never a negative height: 250 in all with 300 for the
    // upper row gives 0.
    splitter->SetRowInfo(1, std::max(0, int(client.Height()) - firstRowHeight), 0);
    const int heights[2] = {firstRowHeight, std::max(0, int(client.Height()) - firstRowHeight)};
    QoRDFView_TabControl* rows[2] = {upperTabs.get(), lowerTabs.get()};
    QoRDFView_GlobalsGrid* grids[2] = {upperGrid.get(), lowerGrid.get()};
    for (int row = 0; row < 2; ++row)
    {
        QoRDFView_TabControl* tabs = rows[row];
        // A splitter finds its panes by child id, so each tab control must be the splitter's child
        // and carry the id for its row and column.
        if (!tabs->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, heights[row]), splitter.get(),
                          UINT(splitter->IdFromRowCol(row, 0))))
            continue;
        tabs->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
        QoRDFView_GlobalsGrid* grid = grids[row];
        grid->SetDetailsBar(detailsBar);
        // The context may still be null at this point; RebuildModel hands over the real one after
        // a load.
        grid->SetDocumentContext(documentContext.get());
        grid->Create(tabs, CRect(0, 0, 100, std::max(1, heights[row])), false, true, kGridId, false);
        grid->ShowWindow(SW_SHOW);
    }
    lowerGrid->Refill(QO_GLOBALS_EMPTY);
    upperGrid->Refill(QO_GLOBALS_CLASSES);
    RebuildTabs();
    // The layout moves the pane windows, so it has to come after the loop that creates them.
    splitter->RecalcLayout();
    splitter->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void QoRDFView::OnSize(UINT /*type*/, int /*width*/, int /*height*/)
{
    // The size passed in is not needed, because each layout method asks for the client area
    // itself.
    LayoutCurrentMode();
}

void QoRDFView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (upperTabs->GetKinds().empty())
        return;
    // Opens the first tab: instances at level 0, classes at higher levels. A tab control sends no
    // notice when code changes its selection, so OnSelChange is called by hand, here and wherever
    // a tab is selected.
    upperTabs->SelectTabByKind(upperTabs->GetKinds().front());
    upperTabs->OnSelChange();
}

void QoRDFView::LayoutCurrentMode()
{
    if (globalsMode)
        LayoutGlobals();
    else
        LayoutDetails();
}

void QoRDFView::LayoutGlobals()
{
    // Moving and showing child windows can send messages that lead back here through OnSize. The
    // flag makes such a nested call return at once.
    if (GetSafeHwnd() == nullptr || layingOut)
        return;
    layingOut = true;
    CRect client;
    GetClientRect(&client);
    if (splitter && splitter->GetSafeHwnd() != nullptr)
    {
        splitter->MoveWindow(&client, TRUE);
        splitter->ShowWindow(SW_SHOW);
    }
    if (relDisp->GetSafeHwnd() != nullptr)
        relDisp->ShowWindow(SW_HIDE);
    layingOut = false;
    // The hook runs when the mode really changes, not on each resize. It comes after layingOut is
    // cleared, so a layout started from it is not swallowed.
    if (shownMode != 1)
    {
        shownMode = 1;
        OnDisplayModeShown();
    }
}

void QoRDFView::LayoutDetails()
{
    if (GetSafeHwnd() == nullptr || layingOut)
        return;
    layingOut = true;
    CRect client;
    GetClientRect(&client);
    // The diagram is sized while the splitter still covers the view, and shown only after the
    // splitter is hidden.
    if (relDisp->GetSafeHwnd() != nullptr)
        relDisp->MoveWindow(&client, TRUE);
    if (splitter && splitter->GetSafeHwnd() != nullptr)
        splitter->ShowWindow(SW_HIDE);
    if (relDisp->GetSafeHwnd() != nullptr)
    {
        relDisp->ShowWindow(SW_SHOW);
        relDisp->SetFocus();
    }
    layingOut = false;
    if (shownMode != 0)
    {
        shownMode = 0;
        OnDisplayModeShown();
    }
}

// --- modes ---

void QoRDFView::ShowGlobals(bool on)
{
    // Coming back from the diagram, the grids should show the resource the user was looking at.
    // The root is copied first, then its tab is chosen and its row selected. All other calls just
    // set the mode and lay it out.
    if (!globalsMode && on && relDisp->HasRoot())
    {
        const QoRDFGUINode root = relDisp->GetRoot();
        globalsMode = true;
        LayoutGlobals();
        const int32_t kind = QoRDFViewTabOfDisplayType(root->GetDisplayType());
        const std::vector<int32_t>& kinds = upperTabs->GetKinds();
        // The tab changes only if it is not selected already and exists at this level. At level 1
        // an ontology, display type 14, has no tab, so the current one stays.
        if (kind >= 0 && kind != upperTabs->GetSelectedKind() &&
            std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
        {
            upperTabs->SelectTabByKind(kind);
            upperTabs->OnSelChange();
        }
        upperGrid->SelectResource(root.GetResource(), false);
        return;
    }
    globalsMode = on;
    LayoutCurrentMode();
}

void QoRDFView::ShowDetails(const QoRDFGUINode& node)
{
    // A detached node is refused before anything changes, so the view stays in its present mode.
    if (node.IsDetached())
        return;
    relDisp->SetRoot(node);
    globalsMode = false;
    LayoutDetails();
}

void QoRDFView::RefillGrids()
{
    for (QoRDFView_GlobalsGrid* grid : {upperGrid.get(), lowerGrid.get()})
    {
        grid->SetDocumentContext(documentContext.get());
        // Refilling with the grid's own mode reads the rows anew without changing what kind of
        // rows it lists.
        grid->Refill(grid->GetMode());
    }
}

void QoRDFView::RefreshGrids()
{
    RefillGrids();
}

bool QoRDFView::IsAllDifferentTab() const
{
    return upperGrid->GetMode() == QO_GLOBALS_ALL_DIFFERENT;
}

bool QoRDFView::GetShowBlankNodes() const
{
    return relDisp->GetShowBlankNodes();
}

void QoRDFView::SetShowBlankNodes(bool on)
{
    // The diagram keeps this setting for the whole view, and GetShowBlankNodes reads it there. The
    // grids are refilled after it is set so that their rows can follow it.
    relDisp->SetShowBlankNodes(on);
    upperGrid->Refill(upperGrid->GetMode());
    lowerGrid->Refill(lowerGrid->GetMode());
}

bool QoRDFView::GetShowComments() const
{
    return relDisp->GetShowComments();
}

void QoRDFView::SetShowComments(bool on)
{
    relDisp->SetShowComments(on);
    relDisp->RefreshRoot();
}

void QoRDFView::SetDetailsBar(QoRDFView_Details_Graph* bar)
{
    // The bar is not owned here. It can be showing a node of another view, which is why the code
    // that clears it first compares its view with this one.
    detailsBar = bar;
    relDisp->SetDetailsGraph(bar);
    upperGrid->SetDetailsBar(bar);
    lowerGrid->SetDetailsBar(bar);
}

// Ends an edit in the diagram and in either grid, keeping the typed value when commit is true and
// dropping it otherwise. The result is true in every case.
bool QoRDFView::EndEditing(bool commit)
{
    relDisp->EndEditing(commit);
    for (QoRDFView_GlobalsGrid* grid : {upperGrid.get(), lowerGrid.get()})
        if (grid->IsEditing())
            grid->EndEdit(commit, true);
    return true;
}

bool QoRDFView::IsEditing() const
{
    return relDisp->IsEditing() || upperGrid->IsEditing() || lowerGrid->IsEditing() ||
           (detailsBar != nullptr && detailsBar->IsEditing());
}

void QoRDFView::SuspendRedraw()
{
    if (GetSafeHwnd() != nullptr)
        SendMessage(WM_SETREDRAW, FALSE, 0);
}

void QoRDFView::ResumeRedraw(bool redrawNow)
{
    if (GetSafeHwnd() == nullptr)
        return;
    // Turning redrawing on again does not repaint what changed in the meantime, so the caller can
    // ask for a full repaint at once.
    SendMessage(WM_SETREDRAW, TRUE, 0);
    if (redrawNow)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// --- tabs ---

QoRDFView_TabControl* QoRDFView::GetTabControl(int32_t row) const
{
    // Row 0 is the upper and row 1 the lower. Any other number gives null, which the getters below
    // turn into an empty list, -1 or the empty grid mode.
    return row == 0 ? upperTabs.get() : row == 1 ? lowerTabs.get() : nullptr;
}

QoRDFView_GlobalsGrid* QoRDFView::GetGrid(int32_t row) const
{
    return row == 0 ? upperGrid.get() : row == 1 ? lowerGrid.get() : nullptr;
}

std::vector<int32_t> QoRDFView::GetTabs(int32_t row) const
{
    const QoRDFView_TabControl* tabs = GetTabControl(row);
    return tabs != nullptr ? tabs->GetKinds() : std::vector<int32_t>();
}

std::vector<QoString> QoRDFView::GetTabCaptions(int32_t row) const
{
    std::vector<QoString> captions;
    if (const QoRDFView_TabControl* tabs = GetTabControl(row))
        for (size_t i = 0; i < tabs->GetKinds().size(); ++i)
            captions.push_back(tabs->GetTabCaption(int32_t(i)));
    return captions;
}

int32_t QoRDFView::GetSelectedTab(int32_t row) const
{
    const QoRDFView_TabControl* tabs = GetTabControl(row);
    return tabs != nullptr ? tabs->GetSelectedKind() : -1;
}

int32_t QoRDFView::GetGridMode(int32_t row) const
{
    const QoRDFView_GlobalsGrid* grid = GetGrid(row);
    return grid != nullptr ? grid->GetMode() : QO_GLOBALS_EMPTY;
}

std::vector<QoString> QoRDFView::GetGridRowNames(int32_t row) const
{
    std::vector<QoString> names;
    if (const QoRDFView_GlobalsGrid* grid = GetGrid(row))
        for (const QoRDFView_GlobalsGrid::Row& record : grid->GetRows())
            names.push_back(record.GetText());
    return names;
}

void QoRDFView::RebuildTabs()
{
    // The selected resource and tab are noted first, because clearing the tabs and choosing one
    // again refills the grid beneath them.
    const QoSymbol resource = upperGrid->HasSelection() ? upperGrid->GetCurrentResource() : QoSymbol();
    const int32_t remembered = upperTabs->GetSelectedKind();
    upperTabs->ClearTabs();
    // The remembered kind may be missing from the new list: after a change from level 2 to level
    // 0, the ontologies tab is gone.
    for (int32_t kind : QoRDFViewUpperTabs(GetLanguageLevel()))
        upperTabs->AddTab(kind);
    upperTabs->SelectTabByKind(remembered);
    upperTabs->OnSelChange();
    upperGrid->SelectResourceQuietly(resource, false);
}

void QoRDFView::SelectTab(int32_t row, int32_t kind)
{
    QoRDFView_TabControl* tabs = GetTabControl(row);
    if (tabs == nullptr)
        return;
    const std::vector<int32_t>& kinds = tabs->GetKinds();
    // A kind that the row does not offer now is ignored, such as classes at level 0, and the
    // selection stays.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return;
    tabs->SelectTabByKind(kind);
    tabs->OnSelChange();
}

// --- what the grids ask ---

QoRDFView_GlobalsGrid* QoRDFView::GetSiblingGrid(const QoRDFView_GlobalsGrid* grid)
{
    if (grid == upperGrid.get())
        return lowerGrid.get();
    if (grid == lowerGrid.get())
        return upperGrid.get();
    return nullptr;
}

bool QoRDFView::GetNamespaceColor(const QoSymbol& namespaceText, COLORREF& colour) const
{
    if (namespaceText.IsNull() || namespaceText.c_str() == nullptr)
        return false;
    const auto& colours = QoRDFView_SettingsDetails::Instance().namespaceColors;
    // The lookup needs the exact namespace text. When it fails, the caller's colour is left as it
    // was, so a default can be set beforehand.
    const auto found = colours.find(QoString(namespaceText.c_str()));
    if (found == colours.end())
        return false;
    colour = COLORREF(found->second);
    return true;
}

void QoRDFView::GetViewFont(int32_t entry, LOGFONTW& font, COLORREF& colour) const
{
    const QoRDFViewFontSettings::Entry& settings = QoRDFViewFontSettings::Instance().GetEntry(entry);
    font = settings.font;
    colour = settings.color;
}

// --- edit commands ---

void QoRDFView::ShowActionMessage(const QoString& message)
{
    if (message.IsEmpty())
        return;
    MessageBoxW(GetSafeHwnd(), message.c_str(), u"", MB_OK);
}

// Runs one of a node's 15 actions inside the given step. False means that the action ran and
// failed. An empty node, an index out of range or a missing action returns true with ran left
// false, so callers can tell "nothing to do" from "failed".
bool QoRDFView::RunEntry(const QoRDFGUINode& node, int32_t index, const QoString& value, QoRDFUndoStep* step,
                         bool& ran)
{
    ran = false;
    if (node.IsNull() || index < 0 || index >= 15)
        return true;
    // The node fills in the actions it offers, and slots it does not offer stay null. The index
    // from the caller picks a slot, with 0 being the one OnDelete uses.
    QoRDFGUIAction roles[15];
    node.CollectItemActions(roles);
    if (roles[index].IsNull())
        return true;
    const QoRDFActionRun run =
        RunRDFGUIActionOnStep(roles[index], step, QoRDFActionPath::TypedValue, QoSymbol(value.c_str()));
    ran = run.ran;
    if (run.ran && !run.succeeded)
    {
        ShowActionMessage(roles[index].GetErrorText());
        return false;
    }
    return true;
}

bool QoRDFView::RunActionAt(const QoRDFGUINode& node, int32_t index, const QoString& value, bool refresh)
{
    // A rename and a comment come from within an edit, which is ending already.
    if (index != 1 && index != 2)
        EndEditing(true);
    bool done = false;
    {
        // The guard lives only inside this block, so the step has ended before the diagram and
        // grids are refreshed.
        QoRDFUndoStepBegin step(this);
        if (step.IsOpen())
        {
            bool ran = false;
            // Both parts are needed: an entry that the node does not offer is no failure, but
            // neither was anything done.
            done = RunEntry(node, index, value, step.GetStep(), ran) && ran;
        }
    }
    relDisp->RefreshRoot();
    if (refresh)
        RefreshGrids();
    return done;
}

// Runs the same action on several nodes in a single undo step, so one undo takes them all back.
// Unlike RunActionAt, it also returns true when a node does not offer the action; only a failed
// run or a step that does not open gives false.
bool QoRDFView::RunActionOnItems(const QoRDFGUINodeList& nodes, int32_t index, const QoString& value,
                                 bool refresh)
{
    if (nodes.empty())
        return false;
    if (index != 1 && index != 2)
        EndEditing(true);
    bool all = true;
    {
        QoRDFUndoStepBegin step(this);
        if (!step.IsOpen())
            return false;
        for (const QoRDFGUINode& node : nodes)
        {
            // An earlier entry may have taken this node's resource with it.
            if (node.IsDetached())
                continue;
            bool ran = false;
            if (!RunEntry(node, index, value, step.GetStep(), ran))
            {
                // The failed run took the whole step back already: nothing of the others stays.
                all = false;
                break;
            }
        }
    }
    relDisp->RefreshRoot();
    if (refresh)
        RefreshGrids();
    return all;
}

// Takes the top step from one stack, runs it backwards while a new step records the opposite
// changes, and puts that new step on the other stack. After an undo, the redo stack therefore
// holds what is needed to repeat the change.
void QoRDFView::UndoRedo(bool undo)
{
    // The first undo cancels an edit under way.
    if (IsEditing())
    {
        EndEditing(false);
        return;
    }
    QoUndoManager* manager = GetUndoManager();
    if (manager == nullptr)
        return;
    if (undo ? manager->CanUndo() : manager->CanRedo())
    {
        auto* step = static_cast<QoRDFUndoStep*>(undo ? manager->GetUndoTop() : manager->GetRedoTop());
        auto* inverse = new QoRDFUndoStep();
        // The step leaves its stack before it is run. From then on this method owns it and deletes
        // it at the end, while the recorded inverse passes to the manager.
        if (undo)
            manager->PopUndo();
        else
            manager->PopRedo();
        QoRDFUndoStep::PerformBackwards(step, inverse);
        if (undo)
            manager->PushRedo(inverse);
        else
            manager->PushUndo(inverse);
        delete step;
    }
    if (GetSafeHwnd() != nullptr)
        SendMessage(WM_SETREDRAW, TRUE, 0);
    relDisp->RefreshRoot();
    RefreshGrids();
    NotifyUpdated();
    if (globalsMode)
    {
        // The undo may have removed or moved the current row, so it is settled before the details
        // bar is told what to show.
        upperGrid->EnsureCurrentRow();
        upperGrid->NotifyDetailsBar();
    }
    if (document != nullptr)
        document->SetModified(manager->IsModified());
}

void QoRDFView::OnDelete()
{
    // An edit under way is committed first, so that no cell or field is still open on a resource
    // about to go.
    EndEditing(true);
    if (globalsMode)
    {
        if (upperGrid->GetCurrentResource().IsNull())
            return;
        QoRDFGUINodeList nodes;
        // All selected resources are deleted together as one undo step, and the details bar is
        // told because the node it showed may be gone.
        if (upperGrid->CollectSelectedResources(nodes) > 0)
        {
            RunActionOnItems(nodes, 0, QoString(), true);
            upperGrid->NotifyDetailsBar();
        }
        return;
    }
    // In the diagram only the node with the focus is deleted; without one nothing happens.
    const QoRDFGUINode focus = relDisp->GetFocusNode();
    if (!focus.IsNull())
        RunActionAt(focus, 0, QoString(), true);
}

// --- problems ---

QoRDFGUINode QoRDFView::GoToProblemNode(const QoSymbol& problem)
{
    // Brings the resource that a problem names into view and returns its node, or an empty node
    // when there is none to show.
    if (!documentContext || problem.IsNull())
        return QoRDFGUINode();
    // A plain string is just message text and names no resource. Literals are let through to the
    // search.
    if (QoRDFLiteral::Of(problem).IsNull() && problem.IsKindOf(QoSymbolStringImpl::GetStringClass()))
        return QoRDFGUINode();
    std::vector<QoSymbol> path;
    const QoRDFProblemTarget target = CollectProblemTargets(*documentContext, problem, path);
    if (target.root.IsNull())
        return QoRDFGUINode();
    if (!globalsMode)
    {
        // The mode is set directly and not through ShowGlobals, which would select the diagram's
        // root instead of the problem's resource.
        globalsMode = true;
        LayoutGlobals();
    }
    // Looks only at the rows the upper grid holds at this moment, so the other tabs must be opened
    // one by one to be searched.
    auto findRow = [&]() -> QoRDFGUINode
    {
        for (const QoRDFView_GlobalsGrid::Row& row : upperGrid->GetRows())
            if (!row.node.IsNull() && row.node.GetResource() == target.root)
                return row.node;
        return QoRDFGUINode();
    };
    // The tab shown first, then the others in their order.
    QoRDFGUINode node = findRow();
    const int32_t before = upperTabs->GetSelectedKind();
    // The loop runs over a copy of the kinds, since SelectTab works on the same tab control. With
    // properties shown among classes, properties and instances, the search order is properties,
    // classes, instances.
    for (int32_t kind : std::vector<int32_t>(upperTabs->GetKinds()))
    {
        if (!node.IsNull())
            break;
        if (kind == before)
            continue;
        SelectTab(0, kind);
        node = findRow();
    }
    if (node.IsNull())
    {
        // The search has left another tab open, so the one the user had is restored before giving
        // up.
        SelectTab(0, before);
        return node;
    }
    upperGrid->SelectResource(target.root, false);
    return node;
}

void* QoRDFView::GoToProblemTarget(const QoSymbol& problem)
{
    const QoRDFGUINode node = GoToProblemNode(problem);
    // The caller gets a bare pointer that does not keep the node alive, so it should not be stored
    // beyond a refill of the grid. Null means that no row was found.
    return node.IsNull() ? nullptr : static_cast<void*>(node.GetPointer());
}
