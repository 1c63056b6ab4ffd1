/*
 * Keeps an RDF model and its document's text in step by means of two counters. Edits, undo and
 * redo raise the model's counter; a successful write or a rebuild from the text brings the text's
 * counter level with it. The maintainer writes the model out only when the two differ. The view
 * also maps command ids, writes the model to a string in either of two formats, and tells the
 * document when its diagram shows or hides.
 */
#include "app/shell/OntoforgeQoRDFView.h"

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/writers/QoRDFNTWriter.h"
#include "rdf/writers/QoRDFXMLWriter.h"

namespace
{
constexpr UINT kReloadImports = 32856;

struct CommandPair
{
    UINT view;
    UINT application;
};

// The view's own edit commands and the application's commands that carry their images and tooltips.
constexpr CommandPair kCommandMap[] = {
    {15550, 32873}, {15551, 32874}, {15552, 32879}, {15553, 32875}, {15554, 32876},
    {15555, 32877}, {15556, 32878}, {15557, 32880}, {15558, 32881}, {15559, 32882},
    {15560, 32883}, {15561, 32884}, {15586, 32893}, {15587, 32892}, {15592, 32890},
    {15593, 32891}, {15594, 32889}, {15595, 32886}, {15596, 32885},
};
} // namespace

// --- the text maintainer ---

QoXMLFileStorageRecord* OntoforgeRDFViewXMLDataMaintainer::GetRecord()
{
    QoDocument* document = view->GetViewDocument();
    return document != nullptr ? document->GetFileRecord() : nullptr;
}

// Without an XML document the result is a default-made buffer, so callers have to expect one
// without content.
QoTextFrameBuffer OntoforgeRDFViewXMLDataMaintainer::GetTextBuffer()
{
    auto* xml = dynamic_cast<QoXMLDocument*>(view->GetViewDocument());
    if (xml == nullptr)
        return QoTextFrameBuffer();
    return xml->GetSharedTextBuffer();
}

bool OntoforgeRDFViewXMLDataMaintainer::UpdateText()
{
    // An edit still open is ended first, so that a change it makes is counted before the counters
    // are compared.
    view->EndEditing(true);
    // Nothing changed in the model since the text was written or read: it is in step.
    if (view->GetModelChanges() == view->GetTextChanges())
    {
        view->SetTextInStep(true);
        return true;
    }
    bool written = false;
    // The recorded scanner error belongs to the text that is about to be replaced, so it is reset
    // before the write.
    if (QoXMLFileStorageRecord* record = GetRecord())
        record->SetScannerError(QoXMLScannerError());
    if (view->GetViewDocument() != nullptr)
    {
        written = view->WriteModelToData();
        if (written)
        {
            view->CountTextWrite();
            // Only a successful write levels the counters. After a failure they stay apart, and
            // the next call tries the write again.
            view->SetTextChanges(view->GetModelChanges());
        }
    }
    view->SetTextInStep(written);
    return written;
}

void OntoforgeRDFViewXMLDataMaintainer::GetUpdatedDocument(QoXMLDataMaintainerDocument& out)
{
    // The result is not looked at: after a failed write the base class still fills the document.
    UpdateText();
    QoXMLDataMaintainer::GetUpdatedDocument(out);
}

// --- the view ---

IMPLEMENT_DYNCREATE(OntoforgeQoRDFView, QoRDFView)

OntoforgeQoRDFView::OntoforgeQoRDFView()
{
    // It has to be this maintainer class, because GetMaintainer casts to it without a check.
    SetDataMaintainer(new OntoforgeRDFViewXMLDataMaintainer(this));
}

OntoforgeQoRDFView::~OntoforgeQoRDFView()
{
    // The manager keeps a pointer to its listener, so the view has to leave it before it is gone.
    if (listened != nullptr)
        listened->RemoveListener(this);
}

UINT OntoforgeQoRDFView::MapCommandId(UINT defaultId, UINT viewCommand)
{
    // For example, 15550 gives 32873, while a command that is not in the table gives defaultId.
    // CaptionOfCommand reads the same table the other way round.
    for (const CommandPair& pair : kCommandMap)
        if (pair.view == viewCommand)
            return pair.application;
    return defaultId;
}

UINT OntoforgeQoRDFView::CaptionOfCommand(UINT command)
{
    for (const CommandPair& pair : kCommandMap)
        if (pair.application == command)
            return pair.view;
    return 0;
}

void OntoforgeQoRDFView::ReloadImports()
{
    if (auto* doc = dynamic_cast<CCmdTarget*>(GetViewDocument()))
        doc->OnCmdMsg(kReloadImports, 0, nullptr);
}

void OntoforgeQoRDFView::ListenTo(QoUndoManager* manager)
{
    // Returning here keeps the view from being taken out and added again when the same manager is
    // passed twice.
    if (manager == listened)
        return;
    if (listened != nullptr)
        listened->RemoveListener(this);
    listened = manager;
    if (listened != nullptr)
        listened->AddListener(this);
}

bool OntoforgeQoRDFView::RebuildModel(bool checkSyntax)
{
    const bool built = QoRDFView::RebuildModel(checkSyntax);
    // The model is what the text says now (or, after a failure, writes nothing): in step.
    ++modelChanges;
    // Both counters end on a new value, so code that kept an earlier count can tell that the model
    // was rebuilt.
    textChanges = modelChanges;
    m_bTextInStep = true;
    return built;
}

void OntoforgeQoRDFView::OnUndoStepEnd(morvane::utility::UndoStep* step)
{
    // A step that holds no parts changed nothing and is not counted; a null step is counted, as
    // nothing shows that it was empty.
    if (step == nullptr || step->GetPartCount() > 0)
        ++modelChanges;
    QoRDFView::OnUndoStepEnd(step);
}

void OntoforgeQoRDFView::OnUndoChanged(QoUndoManager* manager)
{
    // An undo or redo changes the model; a history that was emptied (a view switch) does not.
    if (manager != nullptr && (manager->CanUndo() || manager->CanRedo()))
        ++modelChanges;
}

bool OntoforgeQoRDFView::UpdateText()
{
    // The empty model of a failed rebuild writes nothing: the text stands as typed.
    if (IsLoadFailed())
        return true;
    return GetMaintainer()->UpdateText();
}

bool OntoforgeQoRDFView::WriteModelAs(bool nTriples, std::u16string& out)
{
    QoRDFDocumentContext* context = GetDocumentContext();
    if (IsLoadFailed() || context == nullptr)
        return false;
    if (nTriples)
    {
        out.clear();
        // The serializer hands out its text one window at a time, and a null window ends it. Each
        // window's length is taken from the buffer's own bounds, not from a terminator.
        QoTextFrameBuffer buffer(new QoRDFSerializingToNTBufferImpl(context->GetRepository(), 16384));
        for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
            out.append(window, size_t(buffer->windowEnd - buffer->windowStart));
        return true;
    }
    QoRDFXMLWriteContext writeContext = context->MakeWriteContext();
    QoDocument* doc = GetViewDocument();
    QoXMLFileStorageRecord* record = doc != nullptr ? doc->GetFileRecord() : nullptr;
    const QoString location = record != nullptr ? record->GetIdentifierText() : QoString();
    QoXMLData* tree = WriteRDFXML(writeContext, location.c_str());
    const int32_t status = writeContext.GetStatus();
    // A write that had to generate a prefix counts as a success as well. With any other status the
    // caller's string is left as it was.
    if (tree == nullptr || (status != QoRDFXMLWriteContext::STATUS_WRITTEN &&
                            status != QoRDFXMLWriteContext::STATUS_PREFIX_GENERATED))
        return false;
    out = std::u16string(SerializeRDFXMLDocument(tree).View());
    return true;
}

// --- the I/O event sink ---

OntoforgeIOEventHandler& OntoforgeIOEventHandler::Instance()
{
    // Made at the first call and shared by all later callers.
    static OntoforgeIOEventHandler handler;
    return handler;
}

void OntoforgeQoRDFView::OnDisplayModeShown()
{
    // The panes that follow the active document's diagram (the overview) learn that it shows or hides.
    auto* doc = dynamic_cast<OntoforgeDoc*>(GetViewDocument());
    if (doc == nullptr)
        return;
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CWnd* active = main != nullptr ? main->MDIGetActive() : nullptr;
    // While another document's frame is active, the panes follow that one and must not be
    // refreshed from here. With no active child frame the refresh still takes place.
    if (active != nullptr && active != doc->GetChildFrame())
        return;
    doc->RefreshDetailsBar();
}
