#include "app/shell/QoRDFView.h"

#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "io/store/QoXMLFileStorage.h"
#include "platform/mfc/Dc.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/writers/QoRDFNTWriter.h"
#include "rdf/writers/QoRDFXMLWriter.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(QoRDFView, CView)

// --- tabs ---

int32_t QoRDFViewGridModeOfTab(int32_t kind)
{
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
        return 0;
    }
}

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

std::vector<int32_t> QoRDFViewLowerTabs(int32_t upperKind)
{
    if (upperKind == QoRDFViewTabClasses)
        return {QoRDFViewTabInstancesForClass, QoRDFViewTabClassProperties};
    if (upperKind == QoRDFViewTabProperties)
        return {QoRDFViewTabDomainsForProperty};
    return {};
}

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

QoRDFUndoStep* QoRDFUndoStepBegin::GetStep() const
{
    return static_cast<QoRDFUndoStep*>(QoUndoStepBegin::GetStep());
}

// --- the view ---

QoRDFView::QoRDFView() : onOpenAction(QoRDFView_SettingsDetails::Instance().OnOpenAction) {}

QoRDFView::~QoRDFView()
{
    // The undo steps hold handles into the model: they go before it.
    if (QoUndoManager* manager = GetUndoManager())
        manager->ClearAll();
    documentContext.reset();
}

QoXMLFileStorage* QoRDFView::GetFileStorage() const
{
    return fileStorage != nullptr ? fileStorage : g_fileStorage;
}

QoXMLDocument* QoRDFView::XMLDocument() const
{
    return dynamic_cast<QoXMLDocument*>(document);
}

int32_t QoRDFView::GetLanguageLevel() const
{
    return documentContext ? documentContext->GetLanguageLevel() : 0;
}

QoString QoRDFView::PrepareRecord()
{
    QoXMLDocument* xml = XMLDocument();
    QoXMLFileStorageRecord* record = xml != nullptr ? xml->GetFileRecord() : nullptr;
    if (record == nullptr)
        return QoString();
    const std::u16string& text = xml->GetText();
    // The store's tree and text are replaced by the document's text: the readers take what the
    // user sees, not what the file held when it was opened.
    record->SetDocument(nullptr);
    record->SetTextBuffer(QoTextFrameBuffer(
        new QoFrameBufferMemoryImpl<char16_t>(text.data(), static_cast<long long>(text.size()), true)));
    return record->GetIdentifierText();
}

bool QoRDFView::RebuildModel(bool checkSyntax)
{
    loadFailed = false;
    QoRDFLoadRequest request;
    request.notation = triples ? QoRDFNotation::NTriples : QoRDFNotation::RDFXML;
    request.newDocument = g_newDocumentMark;
    request.loadTimeCheck = checkSyntax;
    request.onOpenAction = onOpenAction != 0 ? 1 : 0;
    request.defaultEncoding = QoSymbol(QoRDFView_SettingsDetails::Instance().encodings.encodingNew.c_str());
    request.location = PrepareRecord();
    // Without a record there is nothing to read: the load fails and the model stays empty.
    if (!request.location.IsEmpty())
        request.storage = GetFileStorage();
    const QoRDFLoadOutcome outcome = LoadRDFDocument(documentContext, request);
    if (!outcome.loaded)
        loadFailed = true;
    ShowProblems(true);
    RefillGrids();
    RebuildTabs();
    Invalidate(true);
    return outcome.loaded;
}

void QoRDFView::SetLanguageLevel(int32_t level)
{
    const int32_t old = documentContext ? documentContext->GetLanguageLevel() : 0;
    if (!documentContext)
        return;
    if (old <= 1 || level <= 1)
        OnLanguageLevelChanged(level);
    ChangeRDFLanguageLevel(*documentContext, level);
    RebuildTabs();
    RefillGrids();
    ShowProblems(true);
}

bool QoRDFView::CheckSyntax(QoRDFProblemList& problems)
{
    EndEditing(true);
    return documentContext && documentContext->CheckSyntax(&problems);
}

bool QoRDFView::CheckSemantics(QoRDFProblemList& problems)
{
    EndEditing(true);
    return documentContext && documentContext->CheckConsistency(&problems);
}

void QoRDFView::ShowProblems(bool always)
{
    if (problemReceiver == nullptr || !documentContext)
        return;
    const QoRDFProblemList& problems = documentContext->GetProblems();
    problemReceiver->SetMessages(document, &problems);
    if (always || !problems.empty())
        problemReceiver->ShowReceiver();
}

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
    documentContext->GetProblems().clear();
    QoXMLFileStorageRecord* record = xml->GetFileRecord();
    const QoString location = record != nullptr ? record->GetIdentifierText() : QoString();
    QoXMLData* tree = WriteRDFXML(writeContext, location.c_str());
    const int32_t status = writeContext.GetStatus();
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
        const bool written = WriteModelToData();
        standingText();
        return written;
    }
    documentContext->GetProblems().clear();
    std::u16string text;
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
    if (step == nullptr || step->GetPartCount() > 0)
    {
        if (document != nullptr)
            document->SetModified(true);
    }
    else if (QoUndoManager* manager = GetUndoManager(); manager != nullptr && manager->GetUndoTop() == step)
        manager->DeleteUndoTop();
    NotifyUpdated();
}

void* QoRDFView::GoToProblemTarget(const QoSymbol& problem)
{
    // The problem's item is shown by the details diagram, which is not part of this view yet.
    (void)problem;
    return nullptr;
}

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
    area.DeflateRect(8, 8);
    const QoString text = DescribeLoadFailure();
    dc->DrawText(text.c_str(), static_cast<int>(text.GetLength()), &area, DT_LEFT | DT_TOP | DT_WORDBREAK);
}

// --- tabs and modes ---

int32_t QoRDFView::GetSelectedTab(int32_t row) const
{
    const TabRow& tabRow = rows[row];
    if (tabRow.selected < 0 || tabRow.selected >= static_cast<int32_t>(tabRow.tabs.size()))
        return -1;
    return tabRow.tabs[size_t(tabRow.selected)];
}

void QoRDFView::RebuildTabs()
{
    const int32_t remembered = GetSelectedTab(0);
    rows[0].tabs = QoRDFViewUpperTabs(GetLanguageLevel());
    rows[0].selected = -1;
    rows[0].gridMode = 8;
    int32_t keep = 0;
    for (size_t i = 0; i < rows[0].tabs.size(); ++i)
        if (rows[0].tabs[i] == remembered)
            keep = static_cast<int32_t>(i);
    rows[0].selected = keep;
    OnSelChange(0);
}

void QoRDFView::SelectTab(int32_t row, int32_t kind)
{
    TabRow& tabRow = rows[row];
    for (size_t i = 0; i < tabRow.tabs.size(); ++i)
        if (tabRow.tabs[i] == kind)
        {
            tabRow.selected = static_cast<int32_t>(i);
            OnSelChange(row);
            return;
        }
}

void QoRDFView::OnSelChange(int32_t row)
{
    const int32_t kind = GetSelectedTab(row);
    if (kind < 0)
        return;
    TabRow& tabRow = rows[row];
    tabRow.gridMode = QoRDFViewGridModeOfTab(kind);
    if (row != 0)
        return;
    TabRow& lower = rows[1];
    lower.tabs = QoRDFViewLowerTabs(kind);
    lower.selected = lower.tabs.empty() ? -1 : 0;
    lower.gridMode = 8;
    if (!lower.tabs.empty())
        OnSelChange(1);
}
