#include "app/shell/OntoforgeChildFrame.h"

#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoApplication.h"

IMPLEMENT_DYNCREATE(QoBCGPMDIChildWnd, CMDIChildWndEx)
IMPLEMENT_DYNCREATE(OntoforgeChildFrame, QoBCGPMDIChildWnd)

BEGIN_MESSAGE_MAP(OntoforgeChildFrame, QoBCGPMDIChildWnd)
QO_MSG_ENTRY(WM_CLOSE, self->OnClose(); return 0;)
ON_WM_DESTROY()
END_MESSAGE_MAP()

OntoforgeChildFrame::~OntoforgeChildFrame()
{
    if (m_pDoc != nullptr && m_pDoc->GetChildFrame() == this)
        m_pDoc->SetChildFrame(nullptr);
}

BOOL OntoforgeChildFrame::OnCreateClient(LPCREATESTRUCT create, CCreateContext* context)
{
    if (context != nullptr)
    {
        m_pDoc = dynamic_cast<OntoforgeDoc*>(context->m_pCurrentDoc);
        if (m_pDoc != nullptr)
            m_pDoc->SetChildFrame(this);
    }
    // Until the view chooser exists the document's text view is the frame's one view.
    return QoBCGPMDIChildWnd::OnCreateClient(create, context);
}

void OntoforgeChildFrame::ActivateFrame(int)
{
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
    if (caption != QoGetWindowText())
        SetWindowText(caption.c_str());
    main->QoRefreshTab(this);
}

std::u16string OntoforgeChildFrame::GetFrameText() const
{
    if (m_pDoc == nullptr)
        return QoBCGPMDIChildWnd::GetFrameText();
    return m_pDoc->GetTitle().c_str();
}

void OntoforgeChildFrame::GetMessageString(UINT id, std::u16string& text) const
{
    if (id == AFX_IDS_IDLEMESSAGE && QoApplication::Instance() != nullptr)
    {
        text = QoApplication::Instance()->GetIdleStatusText().c_str();
        return;
    }
    QoBCGPMDIChildWnd::GetMessageString(id, text);
}

void OntoforgeChildFrame::OnClose()
{
    if (m_pDoc != nullptr && m_pDoc->GetChildFrame() == this)
        m_pDoc->SetChildFrame(nullptr);
    m_pDoc = nullptr;
    QoBCGPMDIChildWnd::OnClose();
}

void OntoforgeChildFrame::OnDestroy()
{
    if (m_pDoc != nullptr && m_pDoc->GetChildFrame() == this)
        m_pDoc->SetChildFrame(nullptr);
    m_pDoc = nullptr;
}
