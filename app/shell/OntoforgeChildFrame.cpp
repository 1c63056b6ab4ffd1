/*
 * Ties a tab's frame to one document and divides its area between the document's view and the
 * strip of tabs below it. OnCreateClient makes the link, lets the base class create the view and
 * then adds the strip; RecalcLayout places both. On activation the frame passes the document's
 * problems, details and view kind on to the panes and the hook. The link runs both ways, so
 * OnClose, OnDestroy and the destructor undo the document's side as well, and methods that can run
 * later test m_pDoc for null.
 */
#include "app/shell/OntoforgeChildFrame.h"

#include <algorithm>

#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "app/shell/OntoforgeViewChooser.h"
#include "app/shell/QoApplication.h"

namespace
{
// The pane id the template's view is made with.
constexpr int kFirstPaneId = 0xE900;

// One hook serves all frames. As a local static it is built at the first call, so it can be set no
// matter in which order the program's globals are initialised.
OntoforgeChildFrame::ViewKindHook& Hook()
{
    static OntoforgeChildFrame::ViewKindHook hook;
    return hook;
}
} // namespace

IMPLEMENT_DYNCREATE(QoBCGPMDIChildWnd, CMDIChildWndEx)
IMPLEMENT_DYNCREATE(OntoforgeChildFrame, QoBCGPMDIChildWnd)

BEGIN_MESSAGE_MAP(OntoforgeChildFrame, QoBCGPMDIChildWnd)
QO_MSG_ENTRY(WM_CLOSE, self->OnClose(); return 0;)
ON_WM_DESTROY()
END_MESSAGE_MAP()

OntoforgeChildFrame::~OntoforgeChildFrame()
{
    // The document may already belong to another frame, so its pointer is cleared only if it still
    // names this one.
    if (m_pDoc != nullptr && m_pDoc->GetChildFrame() == this)
        m_pDoc->SetChildFrame(nullptr);
    delete m_pViewChooser;
}

BOOL OntoforgeChildFrame::OnCreateClient(LPCREATESTRUCT create, CCreateContext* context)
{
    if (context != nullptr)
    {
        // The cast gives null for a document of another class; the frame then works without a
        // document.
        m_pDoc = dynamic_cast<OntoforgeDoc*>(context->m_pCurrentDoc);
        // SetChildFrame drops the document's view pointers, so the link is made before the base
        // class creates the views.
        if (m_pDoc != nullptr)
            m_pDoc->SetChildFrame(this);
    }
    // The template's view holds the document's views; the document shows the one of its kind.
    if (!QoBCGPMDIChildWnd::OnCreateClient(create, context))
        return FALSE;
    m_pViewChooser = new OntoforgeViewChooser(m_pDoc, this);
    if (!m_pViewChooser->Create())
    {
        // The document stays readable without the strip.
        delete m_pViewChooser;
        // With a null pointer RecalcLayout leaves the whole client area to the view.
        m_pViewChooser = nullptr;
    }
    RecalcLayout();
    return TRUE;
}

void OntoforgeChildFrame::RecalcLayout(BOOL)
{
    CRect client;
    GetClientRect(&client);
    CRect rest = client;
    if (m_pViewChooser != nullptr && m_pViewChooser->GetSafeHwnd() != nullptr)
    {
        // In a client area 600 high, a strip of 24 starts at 576 and the view ends there. In one
        // only 10 high the subtraction gives -14, and the maximum below keeps the view's bottom at
        // 1.
        const int height = m_pViewChooser->GetHeight();
        m_pViewChooser->MoveWindow(client.left, client.bottom - height, client.Width(), height);
        // The view keeps at least one pixel.
        rest.bottom = std::max(client.top + 1, client.bottom - height);
    }
    // The template's view (which may hold the active one) fills the rest.
    CWnd* view =
        GetDlgItem(kFirstPaneId) != nullptr ? GetDlgItem(kFirstPaneId) : static_cast<CWnd*>(GetActiveView());
    if (view != nullptr && view->GetSafeHwnd() != nullptr)
        view->MoveWindow(&rest);
}

void OntoforgeChildFrame::RefreshViewChooser()
{
    if (m_pViewChooser != nullptr && m_pViewChooser->GetSafeHwnd() != nullptr)
        m_pViewChooser->SyncWithActiveView();
    // The kind is reported even when the frame has no strip.
    ReportViewKind();
}

void OntoforgeChildFrame::SetViewKindHook(ViewKindHook hook)
{
    Hook() = std::move(hook);
}

void OntoforgeChildFrame::ReportViewKind()
{
    // Calling an empty std::function throws, so the hook is tested first; setting an empty hook
    // turns the reports off.
    if (m_pDoc != nullptr && Hook())
        Hook()(this, m_pDoc->GetViewKind());
}

void OntoforgeChildFrame::OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated)
{
    QoBCGPMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
    // A frame that loses activation leaves the panes alone; the frame that gains it fills them.
    if (!activate || m_pDoc == nullptr)
        return;
    // The error pane always lists the problems of the active document.
    OntoforgeQoRDFView* model = m_pDoc->GetModelView();
    QoRDFView_RDFMessageReceiver* receiver = m_pDoc->GetProblemReceiver();
    if (model != nullptr && model->GetDocumentContext() != nullptr && receiver != nullptr)
        receiver->SetMessages(m_pDoc, &model->GetDocumentContext()->GetProblems());
    m_pDoc->RefreshDetailsBar();
    ReportViewKind();
}

// The show command passed in is ignored.
void OntoforgeChildFrame::ActivateFrame(int)
{
    if (m_pDoc != nullptr)
        m_pDoc->RefreshDetailsBar();
    // Always maximised in the tabbed area.
    QoBCGPMDIChildWnd::ActivateFrame(3);
}

void OntoforgeChildFrame::OnUpdateFrameTitle(BOOL addToTitle)
{
    CMDIFrameWnd* main = GetMDIFrame();
    if (main == nullptr)
        return;
    main->OnUpdateFrameTitle(addToTitle);
    if (m_pDoc == nullptr)
        return;
    std::u16string caption = m_pDoc->GetTitle().c_str();
    if (m_pDoc->IsModified())
        caption += u" *";
    // An unchanged caption is not set again, which spares the window a needless repaint.
    if (caption != QoGetWindowText())
        SetWindowText(caption.c_str());
    main->QoRefreshTab(this);
}

std::u16string OntoforgeChildFrame::GetFrameText() const
{
    if (m_pDoc == nullptr)
        return QoBCGPMDIChildWnd::GetFrameText();
    // The tab says " *" while the document is modified, as the caption does.
    std::u16string text = m_pDoc->GetTitle().c_str();
    if (m_pDoc->IsModified())
        text += u" *";
    return text;
}

void OntoforgeChildFrame::GetMessageString(UINT id, std::u16string& text) const
{
    // The idle text comes from the application; other ids, and an idle request without an
    // application, go to the base class.
    if (id == AFX_IDS_IDLEMESSAGE && QoApplication::Instance() != nullptr)
    {
        text = QoApplication::Instance()->GetIdleStatusText().c_str();
        return;
    }
    QoBCGPMDIChildWnd::GetMessageString(id, text);
}

void OntoforgeChildFrame::OnClose()
{
    // The link is undone before the base class closes the window, so the document cannot reach a
    // frame on its way out. With m_pDoc null, OnDestroy and the destructor then skip this step.
    if (m_pDoc != nullptr && m_pDoc->GetChildFrame() == this)
        m_pDoc->SetChildFrame(nullptr);
    m_pDoc = nullptr;
    QoBCGPMDIChildWnd::OnClose();
}

void OntoforgeChildFrame::OnDestroy()
{
    // Covers a frame that is destroyed without a WM_CLOSE before it.
    if (m_pDoc != nullptr && m_pDoc->GetChildFrame() == this)
        m_pDoc->SetChildFrame(nullptr);
    m_pDoc = nullptr;
    EnableWindow(FALSE);
}
