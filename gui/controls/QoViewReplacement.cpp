/*
 * Runs a view's print preview over the application's main window, whichever frame holds the view.
 * StartPrintPreview allocates a preview state and passes it through DoPrintPreview, which builds
 * the preview view and its bar, switches the main frame into preview mode and hands over the view
 * to print. OnEndPrintPreview takes those steps back when the preview closes. Both view bases
 * forward to the same free functions, since one derives from CView and the other from CCtrlView.
 * The state links start and end: it carries the previously active view, and the starter deletes it
 * only when the start fails.
 */
#include "gui/controls/QoViewReplacement.h"

#include <functional>

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/StatusBar.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Resources.h"

namespace
{
CFrameWnd* MainFrame()
{
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

// The feature pack's status bar of the main window, if it has one.
CMFCStatusBar* MainStatusBar(CFrameWnd* frame)
{
    CWnd* bar = frame != nullptr ? frame->GetDlgItem(int(AFX_IDW_STATUS_BAR)) : nullptr;
    // The class check is what makes the static_cast valid; for a status bar of another class the
    // result is null and callers skip the pane.
    return bar != nullptr && bar->IsKindOf(RUNTIME_CLASS(CMFCStatusBar)) ? static_cast<CMFCStatusBar*>(bar)
                                                                         : nullptr;
}

// FALSE means the frame mode and status bar are back as they were and the caller may delete the
// state. TRUE means the caller must leave the state alone.
BOOL DoPrintPreviewOf(CView* self, UINT toolBarId, CView* printView, const CRuntimeClass* previewClass,
                      CPrintPreviewState* state)
{
    // The layer's preview bar has its buttons built in.
    (void)toolBarId;
    CFrameWnd* frame = MainFrame();
    if (frame == nullptr || previewClass == nullptr || state == nullptr)
        return FALSE;
    // Hidden before the preview exists, so each failure path up to the view's creation has to show
    // it again.
    if (CMFCStatusBar* bar = MainStatusBar(frame))
        bar->ShowPane(FALSE, FALSE, FALSE);
    CCreateContext context;
    context.m_pCurrentFrame = frame;
    context.m_pCurrentDoc = self->GetDocument();
    context.m_pLastView = self;

    CCmdTarget* made = previewClass->CreateObject();
    auto* preview = dynamic_cast<CPreviewView*>(made);
    if (preview == nullptr)
    {
        // Reached when creation gave null, where delete does nothing, or an object that is not a
        // preview view.
        delete made;
        if (CMFCStatusBar* bar = MainStatusBar(frame))
            bar->ShowPane(TRUE, FALSE, FALSE);
        return FALSE;
    }
    preview->m_pPreviewState = state;
    frame->OnSetPreviewMode(TRUE, state);

    auto* toolBar = new QoPreviewBar;
    if (!toolBar->Create(frame, AFX_IDW_PREVIEW_BAR))
    {
        frame->OnSetPreviewMode(FALSE, state);
        // A bar that has a window is ended through that window; delete is only for one that never
        // got a window.
        if (toolBar->GetSafeHwnd() != nullptr)
            toolBar->DestroyWindow();
        else
            delete toolBar;
        // The caller deletes the state after FALSE, so the view must let go of it before it is
        // destroyed.
        preview->m_pPreviewState = nullptr;
        delete preview;
        if (CMFCStatusBar* bar = MainStatusBar(frame))
            bar->ShowPane(TRUE, FALSE, FALSE);
        return FALSE;
    }
    preview->m_pToolBar = toolBar;

    // The empty rectangle is enough, because RecalcLayout below sizes the pane with this id.
    if (!preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), frame,
                         AFX_IDW_PANE_FIRST, &context))
    {
        frame->OnSetPreviewMode(FALSE, state);
        preview->m_pPreviewState = nullptr;
        toolBar->DestroyWindow();
        if (CMFCStatusBar* bar = MainStatusBar(frame))
            bar->ShowPane(TRUE, FALSE, FALSE);
        // A view that was not made deleted itself with its window.
        return FALSE;
    }

    // Saved before SetActiveView replaces it; EndPrintPreviewOf activates this view again.
    state->pViewActiveOld = frame->GetActiveView();
    CFrameWnd* activeFrame = frame->GetActiveFrame();
    CView* active = activeFrame != nullptr ? activeFrame->GetActiveView() : nullptr;
    // The printed view is told directly, since SetActiveView informs only the frame's own active
    // view, which can be another one.
    if (active != nullptr && printView != nullptr)
        printView->OnActivateView(FALSE, active, active);

    if (!preview->SetPrintView(printView))
    {
        // The close command ends the preview by its usual route, so TRUE keeps the caller from
        // deleting the state and reporting a failure.
        preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
        return TRUE;
    }
    frame->SetActiveView(preview);
    frame->RecalcLayout();
    frame->UpdateWindow();
    return TRUE;
}

// Owns the state until run returns TRUE; after FALSE or an exception it is deleted here.
void StartPrintPreviewOf(CView* self, const std::function<BOOL(CPrintPreviewState*)>& run)
{
    auto* state = new CPrintPreviewState;
    BOOL started = FALSE;
    try
    {
        started = run(state);
    }
    catch (...)
    {
        delete state;
        throw;
    }
    if (started)
        return;
    char16_t text[256] = {};
    LoadStringW(nullptr, AFX_IDP_COMMAND_FAILURE, text, 256);
    CWinApp* app = AfxGetApp();
    MessageBoxW(self->GetSafeHwnd(), text, app != nullptr ? app->m_pszAppName.c_str() : u"", MB_OK);
    delete state;
}

void EndPrintPreviewOf(CView* self, CDC* dc, CPrintInfo* info, CPreviewView* preview)
{
    self->OnEndPrinting(dc, info);
    CFrameWnd* frame = MainFrame();
    if (frame == nullptr)
        return;
    if (CMFCStatusBar* bar = MainStatusBar(frame))
        bar->ShowPane(TRUE, FALSE, FALSE);
    // Read while the preview still exists, as the state is reached only through it.
    CPrintPreviewState* state = preview != nullptr ? preview->m_pPreviewState : nullptr;
    frame->OnSetPreviewMode(FALSE, state);
    frame->SetActiveView(state != nullptr ? state->pViewActiveOld : nullptr);
    // The main frame's SetActiveView does not reach a view that sits in another frame.
    if (frame != self->GetParentFrame())
        self->OnActivateView(TRUE, self, self);
    if (preview != nullptr)
        preview->DestroyWindow();
    frame->RecalcLayout();
    std::u16string idle;
    frame->GetMessageString(AFX_IDS_IDLEMESSAGE, idle);
    frame->SetMessageText(idle.c_str());
    frame->UpdateWindow();
}
} // namespace

IMPLEMENT_DYNAMIC(QoCViewReplacement, CView)

void QoCViewReplacement::StartPrintPreview()
{
    StartPrintPreviewOf(this,
                        [this](CPrintPreviewState* state)
                        {
                            return DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this,
                                                  RUNTIME_CLASS(QoCViewReplacement_PrintPreview), state);
                        });
}

BOOL QoCViewReplacement::DoPrintPreview(UINT toolBarId, CView* printView, const CRuntimeClass* previewClass,
                                        CPrintPreviewState* state)
{
    return DoPrintPreviewOf(this, toolBarId, printView, previewClass, state);
}

void QoCViewReplacement::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT, CPreviewView* preview)
{
    EndPrintPreviewOf(this, dc, info, preview);
}

IMPLEMENT_DYNAMIC(QoCCtrlViewReplacement, CCtrlView)

void QoCCtrlViewReplacement::StartPrintPreview()
{
    StartPrintPreviewOf(this,
                        [this](CPrintPreviewState* state)
                        {
                            return DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this,
                                                  RUNTIME_CLASS(QoCViewReplacement_PrintPreview), state);
                        });
}

BOOL QoCCtrlViewReplacement::DoPrintPreview(UINT toolBarId, CView* printView,
                                            const CRuntimeClass* previewClass, CPrintPreviewState* state)
{
    return DoPrintPreviewOf(this, toolBarId, printView, previewClass, state);
}

void QoCCtrlViewReplacement::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT, CPreviewView* preview)
{
    EndPrintPreviewOf(this, dc, info, preview);
}

// Dynamic creation is required: DoPrintPreviewOf makes this class through CreateObject.
IMPLEMENT_DYNCREATE(QoCViewReplacement_PrintPreview, CPreviewView)

void QoCViewReplacement_PrintPreview::OnPreviewPrint()
{
    CView* view = m_pOrigView;
    CFrameWnd* frame = view != nullptr ? view->GetParentFrame() : nullptr;
    if (frame == nullptr)
        return;
    // A print command sent to the frame goes to its active view, which need not be the previewed
    // one, so these views are called directly.
    if (view->IsKindOf(RUNTIME_CLASS(QoCViewReplacement)) ||
        view->IsKindOf(RUNTIME_CLASS(QoCCtrlViewReplacement)))
        view->OnFilePrint();
    else
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    // Closing comes last because it takes down the preview that this method runs in.
    OnPreviewClose();
}
