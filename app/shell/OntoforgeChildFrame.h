#pragma once

// The frame of one open document: a tab of the main frame, always filling its client area; its
// caption is the document's title with " *" while the document is modified.

#include "platform/mfc/Frames.h"

class OntoforgeDoc;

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
    void ActivateFrame(int showCommand = -1) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    std::u16string GetFrameText() const override;
    void GetMessageString(UINT id, std::u16string& text) const override;
    OntoforgeDoc* GetDoc() const { return m_pDoc; }

protected:
    DECLARE_MESSAGE_MAP()
    void OnClose();
    void OnDestroy();

private:
    OntoforgeDoc* m_pDoc = nullptr;
};
