#pragma once

// Bases of the program's views whose print preview always takes over the application's main
// window, wherever the view itself sits (a tab, a splitter pane, a child of another window), and hides
// the main window's status bar while it is shown.

#include "platform/mfc/PrintPreview.h"

// Views that draw themselves.
class QoCViewReplacement : public CView
{
    DECLARE_DYNAMIC(QoCViewReplacement)
public:
    // The preview of this view over the main window; a failure to start it is reported in a message box.
    void StartPrintPreview();
    BOOL DoPrintPreview(UINT toolBarId, CView* printView, const CRuntimeClass* previewClass,
                        CPrintPreviewState* state);
    void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview) override;
};

// Views whose window is a control.
class QoCCtrlViewReplacement : public CCtrlView
{
    DECLARE_DYNAMIC(QoCCtrlViewReplacement)
public:
    QoCCtrlViewReplacement(LPCWSTR className, DWORD style) : CCtrlView(className, style) {}
    void StartPrintPreview();
    BOOL DoPrintPreview(UINT toolBarId, CView* printView, const CRuntimeClass* previewClass,
                        CPrintPreviewState* state);
    void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview) override;
};

// The preview these views open: its Print prints the previewed view at once, then closes.
class QoCViewReplacement_PrintPreview : public CPreviewView
{
    DECLARE_DYNCREATE(QoCViewReplacement_PrintPreview)
protected:
    void OnPreviewPrint() override;
};
