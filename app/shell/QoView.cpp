/*
 * Holds what the document views share: nested update scopes, side panes, and for XML views the
 * breakpoint list, the inspector's reports and the exchange of text with the document. Scopes only
 * move a counter until the outermost one ends; then the panes are refreshed, the view's own hook
 * runs and the document gets its event. Text goes through virtual calls, so a view that holds its
 * own text writes it to the document on commit, while the others read the document's. The XML view
 * owns its data maintainer but merely points to document and inspector.
 */
#include "app/shell/QoView.h"

#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoDocument.h"
#include "Libs/qocore/QoEncodingNames.h"
#include "io/store/QoXMLDataMaintainer.h"
#include "io/store/QoXMLDataMaintainerBufferImpl.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/Wnd.h"

namespace
{
// Null for a null document and for one of another class, so callers need a single test.
QoXMLDocument* AsXMLDocument(QoDocument* document)
{
    return dynamic_cast<QoXMLDocument*>(document);
}
} // namespace

bool QoViewPane::IsShown() const
{
    return parent != nullptr && window != nullptr && parent->IsWindowVisible() && window->IsWindowVisible();
}

// Inside a destructor a virtual call stops at this class, so a derived view's own DeleteAllPanes
// is not reached from here.
QoView::~QoView()
{
    QoView::DeleteAllPanes();
}

QoViewPaneHost* QoView::GetPaneHost(bool)
{
    // The application offers no place for side panes.
    return nullptr;
}

void QoView::DeleteAllPanes()
{
    panes.clear();
}

void QoView::EndUpdate()
{
    // With two scopes open the depth goes 2, 1, 0 and only the second end notifies. Each call
    // needs an earlier BeginUpdate, or the count passes zero and later scopes end unnoticed.
    if (--updateDepth == 0)
        NotifyUpdated();
}

void QoView::NotifyUpdated()
{
    RefreshPanes(refreshVisibleOnly);
    OnUpdateEnded();
    if (document != nullptr)
        document->RaiseEvent(QoDocument::EventNotifyA);
}

void QoView::RefreshPanes(bool visibleOnly)
{
    for (auto& pane : panes)
    {
        // A hidden pane keeps its old content here; OnActivate refreshes the visible ones when the
        // view becomes active again.
        if (visibleOnly && !pane->IsShown())
            continue;
        QoViewPaneHost* host = GetPaneHost(false);
        // A pane is updated only while a host is showing panes. Without a host, as with this
        // class's GetPaneHost, each pane that gets this far is cleared.
        if (host != nullptr && host->ShowsPanes())
            pane->Update();
        else
        {
            pane->Clear();
            if (host != nullptr)
                host->HidePanePlaces();
        }
    }
}

void QoView::ClearPanes()
{
    for (auto& pane : panes)
        pane->Clear();
}

bool QoView::AnyPaneVisible() const
{
    for (const auto& pane : panes)
        if (pane->IsShown())
            return true;
    return false;
}

void QoView::OnActivate(bool activate, bool otherViewInvolved)
{
    // A missing host skips the pane work but not the activation event below.
    if (QoViewPaneHost* host = GetPaneHost(activate))
    {
        if (activate)
        {
            if (host->ShowsPanes())
                RefreshPanes(true);
            else if (AnyPaneVisible())
            {
                ClearPanes();
                host->HidePanePlaces();
            }
        }
        else if (otherViewInvolved)
            ClearPanes();
    }
    if (activate && document != nullptr)
        document->RaiseEvent(QoDocument::EventActivateView);
}

QoXMLView::~QoXMLView()
{
    // The inspector must drop its pointer to this view first, or it could report to a destroyed
    // object. OnInspectorDestroyed nulls the field, so an inspector that went earlier is not
    // called.
    if (inspector != nullptr)
        inspector->Unregister(this);
    dataMaintainer.reset();
}

bool QoXMLView::RemoveBreakpointFor(void* object)
{
    for (size_t i = 0; i < breakpoints.GetCount(); ++i)
    {
        MarkwrightXMLBreakpoint* record = breakpoints.GetAt(i);
        // Kind 0 is what makes the static_cast valid, so it has to be tested first. Returning
        // right after the removal also means the shifted indexes don't matter.
        if (record->GetKind() != 0 ||
            static_cast<MarkwrightXMLBreakpointData*>(record)->GetBinding() != object)
            continue;
        breakpoints.RemoveAt(i);
        return true;
    }
    return false;
}

size_t QoXMLView::SetBreakpoints(const std::vector<const MarkwrightXMLBreakpoint*>& source)
{
    // The list is emptied before the source is read, so the source must not point to this list's
    // own records.
    breakpoints.Clear();
    for (const MarkwrightXMLBreakpoint* record : source)
    {
        // A record that is not a data breakpoint gives null here; its copy has neither node nor
        // binding but still takes the flags and the name.
        const auto* data = dynamic_cast<const MarkwrightXMLBreakpointData*>(record);
        auto copy = std::make_unique<MarkwrightXMLBreakpointData>(
            data != nullptr ? data->GetNode() : nullptr, data != nullptr ? data->GetBinding() : nullptr);
        copy->setFlags = record->setFlags;
        copy->enabledFlags = record->enabledFlags;
        copy->name = record->name;
        breakpoints.Append(std::move(copy));
    }
    return source.size();
}

void QoXMLView::SetEncoding(const QoString& encodingName)
{
    QoXMLFileStorageRecord* record = document != nullptr ? document->GetFileRecord() : nullptr;
    if (record != nullptr)
        record->SetEncodingId(GetEncodingIdFromName(encodingName.c_str()));
}

QoUndoManager* QoXMLView::GetUndoManager()
{
    QoXMLDocument* xml = AsXMLDocument(document);
    return xml != nullptr ? xml->GetUndoManager() : nullptr;
}

void QoXMLView::UpdatePanes(bool clear)
{
    if (clear)
        ClearPanes();
    else
        RefreshPanes(false);
}

QoString QoXMLView::GetText()
{
    QoString text;
    GetTextInto(text);
    return text;
}

void QoXMLView::GetTextInto(QoString& out)
{
    // A view with its own text must override GetText, otherwise the caller's string stays as it
    // was.
    if (HoldsOwnText())
        return;
    QoXMLDocument* xml = AsXMLDocument(document);
    if (xml == nullptr)
        return;
    const std::u16string& text = xml->GetText();
    out = QoString(text.c_str(), static_cast<long long>(text.size()));
}

bool QoXMLView::CommitToDocument(bool& failed)
{
    // Nothing in this version sets the flag; true also covers the cases where there was nothing to
    // write.
    failed = false;
    if (!HoldsOwnText())
        return true;
    QoXMLDocument* xml = AsXMLDocument(document);
    if (xml == nullptr)
        return true;
    const QoString text = GetText();
    xml->SetText(std::u16string(text.View()));
    return true;
}

QoTextFrameBuffer QoXMLView::GetTextBuffer()
{
    // The buffer gets a bare pointer, and the view keeps ownership of the maintainer.
    return QoTextFrameBuffer(new QoXMLDataMaintainerBufferImpl(dataMaintainer.get(), 1));
}

void QoXMLView::EnableAndClearPanes()
{
    EnableWindows(true);
    ClearPanes();
}

bool QoXMLView::IsKindSupported()
{
    const int kind = GetViewKind();
    return kind != 2 && kind != 9;
}

void* QoXMLView::ActivateDataMaintainer()
{
    activeSource = dataMaintainer.get();
    return activeSource;
}

void QoXMLView::SetDataMaintainer(QoXMLDataMaintainer* maintainer)
{
    // Takes ownership and deletes the former maintainer. The virtual call after it must follow,
    // because activeSource may still hold the deleted one's address.
    dataMaintainer.reset(maintainer);
    ActivateDataMaintainer();
}

void QoXMLView::OnInspectorReport(QoXSLInspector* reporting, bool finished, int argument)
{
    if (reporting == nullptr || finished)
        return;
    reporting->FillValues(inspectorValues, argument);
    reporting->FillResults(inspectorResults);
}

void QoXMLView::OnInspectorDestroyed(QoXSLInspector* destroyed)
{
    if (destroyed == inspector)
        inspector = nullptr;
}

QoViewUpdateCmdUIBegin::QoViewUpdateCmdUIBegin(QoView* view, bool count) : view(view)
{
    if (count && view != nullptr)
    {
        // Remembered so that the destructor closes a scope only if this object opened one; the
        // view must outlive it.
        counted = true;
        view->BeginUpdate();
    }
}

QoViewUpdateCmdUIBegin::~QoViewUpdateCmdUIBegin()
{
    if (counted)
        view->EndUpdate();
}
