#pragma once

// The frame of one open document: a tab of the main frame, always filling its client area; its
// caption is the document's title with " *" while the document is modified. The document's view
// fills the frame above the view chooser, the strip of tabs along its bottom edge.

#include <functional>

#include "platform/mfc/Frames.h"

class OntoforgeDoc;
class OntoforgeViewChooser;

class QoBCGPMDIChildWnd : public CMDIChildWndEx
{
    DECLARE_DYNCREATE(QoBCGPMDIChildWnd)
};

class OntoforgeChildFrame : public QoBCGPMDIChildWnd
{
    DECLARE_DYNCREATE(OntoforgeChildFrame)
public:
    ~OntoforgeChildFrame() override;

    BOOL OnCreateClient(LPCREATESTRUCT create, CCreateContext* context) override;
    void RecalcLayout(BOOL notify = TRUE) override;
    void ActivateFrame(int showCommand = -1) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    std::u16string GetFrameText() const override;
    void GetMessageString(UINT id, std::u16string& text) const override;
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) override;
    OntoforgeDoc* GetDoc() const { return m_pDoc; }
    OntoforgeViewChooser* GetViewChooser() const { return m_pViewChooser; }

    // After the document switched views: the chooser selects the new view's tab and the view kind
    // is reported.
    void RefreshViewChooser();

    // The UI manager's call point: told the view kind (1 the text, 3 the RDF/OWL view) of the
    // document frame that becomes active and of every view switch in it, so that it can show the
    // toolbars and menus of that view.
    using ViewKindHook = std::function<void(OntoforgeChildFrame* frame, int viewKind)>;
    static void SetViewKindHook(ViewKindHook hook);
    void ReportViewKind();

protected:
    DECLARE_MESSAGE_MAP()
    void OnClose();
    void OnDestroy();

private:
    OntoforgeDoc* m_pDoc = nullptr;
    OntoforgeViewChooser* m_pViewChooser = nullptr;
};
