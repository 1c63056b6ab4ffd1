#pragma once

// Documents, their views and the templates that make both with a frame for them.

#include <string>
#include <vector>

#include "platform/mfc/Wnd.h"

class CDocTemplate;
class CFrameWnd;
class CView;
struct CPrintInfo;
class CPreviewView;
class CDocument;

using POSITION = void*;

// What a frame needs to make its client: the view class, the document, the template.
struct CCreateContext
{
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const std::u16string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCWSTR title);
    const std::u16string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCWSTR path, BOOL addToRecent = TRUE);
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCWSTR path);
    // Closes the document's frames and, when it deletes itself, the document.
    virtual void OnCloseDocument();
    virtual BOOL SaveModified() { return TRUE; }
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void PreCloseFrame(CFrameWnd* frame) { (void)frame; }
    virtual void DeleteContents() {}
    virtual void OnChangedViewList();
    virtual void UpdateFrameCounts() {}

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& position) const;
    const std::vector<CView*>& QoGetViews() const { return m_viewList; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CCmdTarget* hintObject = nullptr);

    std::u16string m_strTitle;
    std::u16string m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
    // File > Close: the document is asked to save when modified, then its frames close.
    void OnFileClose();

private:
    std::vector<CView*> m_viewList;
    friend class CDocTemplate;
};

class CView : public CWnd
{
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    virtual void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    virtual void OnDraw(CDC* dc) { (void)dc; }
    CFrameWnd* GetParentFrame() const;

    // Printing (PrintPreview.h): prepared (asks for the output unless previewing), begun, each page
    // prepared and printed, ended; a preview ends through OnEndPrintPreview.
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info)
    {
        (void)dc;
        (void)info;
    }
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info)
    {
        (void)dc;
        (void)info;
    }
    virtual void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview);
    BOOL DoPreparePrinting(CPrintInfo* info);
    // Prints every page into the PDF file that DoPreparePrinting names.
    void OnFilePrint();
    BOOL OnCmdMsg(UINT id, int code, void* extra) override;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnPaint();
    // Views delete themselves with their windows.
    void PostNcDestroy() override { delete this; }

    CDocument* m_pDocument = nullptr;
    friend class CDocument;
};

// Makes documents of one class with frames and views of given classes.
class CDocTemplate : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex
    {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    // docStrings: the "\n"-separated texts of the resource (window title, document name, ...).
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass, const WCHAR* docStrings = nullptr);
    ~CDocTemplate() override;

    BOOL GetDocString(std::u16string& out, DocStringIndex index) const;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    // Null path: a new document with the default title (OnNewDocument); else OnOpenDocument.
    virtual CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* doc);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    POSITION GetFirstDocPosition() const;
    CDocument* GetNextDoc(POSITION& position) const;
    const std::vector<CDocument*>& QoGetDocuments() const { return m_docList; }
    UINT GetResourceId() const { return m_nIDResource; }

    UINT m_nUntitledCount = 0;

protected:
    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    std::u16string m_strDocStrings;
    std::vector<CDocument*> m_docList;
};

class CMultiDocTemplate : public CDocTemplate
{
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    using CDocTemplate::CDocTemplate;
};

// A view whose window is a control of a window class (the editing component's "scintilla"): the class
// name and default style replace those the frame gives, and the control paints itself.
class CCtrlView : public CView
{
    DECLARE_DYNAMIC(CCtrlView)
public:
    CCtrlView(LPCWSTR className, DWORD style);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr) override;

protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();

    std::u16string m_strClass;
    DWORD m_dwDefaultStyle;
};
