/*
 * Keeps documents, their views and their frames tied together from creation to deletion. A
 * template makes a document, then a frame whose creation context carries that document, and the
 * view attaches itself in OnCreate. Documents and templates hold lists of plain pointers, matched
 * by a back pointer in the member, so both sides have to change together. When the last view
 * leaves a document with m_bAutoDelete set, OnChangedViewList closes and deletes it, so removing a
 * view or destroying a frame may free the document.
 */
#include "platform/mfc/DocView.h"

#include <algorithm>

#include <wx/string.h>

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/WinApp.h"

// --- Document ---

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // RemoveDocument takes this pointer off the template's list, which would otherwise keep the
    // address of a deleted document.
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCWSTR title)
{
    m_strTitle = title != nullptr ? title : u"";
    // A frame holding several views of this document is refreshed once for each of them; a view
    // without a frame is skipped.
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCWSTR path, BOOL addToRecent)
{
    m_strPathName = path != nullptr ? path : u"";
    // The title is the file's name.
    const size_t slash = m_strPathName.find_last_of(u"/\\");
    // "docs/a.txt" gives the title "a.txt"; a path without a separator is used whole.
    SetTitle((slash == std::u16string::npos ? m_strPathName : m_strPathName.substr(slash + 1)).c_str());
    if (addToRecent && AfxGetApp() != nullptr)
        AfxGetApp()->AddToRecentFileList(m_strPathName.c_str());
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    // Cleared after DeleteContents, so an override that marks the document modified while emptying
    // it still leaves it unmodified.
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The path is not stored here; OpenDocumentFile calls SetPathName once this has returned TRUE.
BOOL CDocument::OnOpenDocument(LPCWSTR path)
{
    (void)path;
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}

void CDocument::OnCloseDocument()
{
    // The frames go first; a frame's view leaves the list when its window is destroyed.
    const BOOL autoDelete = m_bAutoDelete;
    // Destroying the frames removes the views, and the last RemoveView reaches OnChangedViewList.
    // With the flag still set, that would enter this method again and delete the document in the
    // middle of the loop.
    m_bAutoDelete = FALSE;
    // Collected beforehand because m_viewList shrinks while frames are destroyed. A frame with two
    // views is entered once, so it is destroyed once.
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame();
            frame != nullptr && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    for (CFrameWnd* frame : frames)
    {
        PreCloseFrame(frame);
        frame->DestroyWindow();
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // Callers must not touch the document after this method returns, since it may be gone.
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // Only the last frame of a document asks to save it.
    for (CView* view : m_viewList)
        if (view->GetParentFrame() != frame)
            return TRUE;
    return SaveModified();
}

void CDocument::OnChangedViewList()
{
    // This is how closing the last window ends a document: the view's destructor calls RemoveView,
    // the list becomes empty, and OnCloseDocument finds no frames left and deletes the document.
    if (m_viewList.empty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::AddView(CView* view)
{
    // A second attach of the same view is ignored, so the list holds no duplicates and one
    // RemoveView is enough.
    if (view == nullptr || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
        return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto found = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (found == m_viewList.end())
        return;
    m_viewList.erase(found);
    view->m_pDocument = nullptr;
    // Has to stay the last statement, because it can delete this document.
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A position is the index plus one, so that null can stand for the end. With two views the
    // walk goes 1, 2, null.
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CView* CDocument::GetNextView(POSITION& position) const
{
    // A null position wraps round to a huge index here, which is harmless as the test below
    // rejects it before any access. Positions are indexes, so adding or removing views during a
    // walk shifts what they refer to.
    const size_t index = reinterpret_cast<uintptr_t>(position) - 1;
    if (position == nullptr || index >= m_viewList.size())
    {
        position = nullptr;
        return nullptr;
    }
    position = index + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 2)) : nullptr;
    return m_viewList[index];
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CCmdTarget* hintObject)
{
    // The copy keeps the loop valid if an OnUpdate changes m_viewList; a view added meanwhile is
    // not told. A null sender means every view is updated.
    for (CView* view : std::vector<CView*>(m_viewList))
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
}

// --- View ---

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CView::~CView()
{
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

int CView::OnCreate(LPCREATESTRUCT create)
{
    // The creation parameter must be null or point to a CCreateContext, since the cast is
    // unchecked. Without a document in it the view stays unattached.
    auto* context = static_cast<CCreateContext*>(create->lpCreateParams);
    if (context != nullptr && context->m_pCurrentDoc != nullptr)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnUpdate(CView*, LPARAM, CCmdTarget*)
{
    Invalidate();
}

void CView::OnActivateView(BOOL activate, CView*, CView*)
{
    if (activate)
        SetFocus();
}

CFrameWnd* CView::GetParentFrame() const
{
    // Starts at the parent and climbs, so windows between the view and its nearest frame, such as
    // a splitter, are passed over.
    for (CWnd* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        if (parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(parent);
    return nullptr;
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra)
{
    if (CWnd::OnCmdMsg(id, code, extra))
        return TRUE;
    // Commands the view does not handle go on to its document, which is how ID_FILE_CLOSE can
    // reach CDocument::OnFileClose.
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(id, code, extra);
}

// --- Templates ---

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass, const WCHAR* docStrings)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass),
      m_strDocStrings(docStrings != nullptr ? docStrings : u"")
{
}

CDocTemplate::~CDocTemplate()
{
    for (CDocument* doc : std::vector<CDocument*>(m_docList))
    {
        // With the back pointer cleared, the document's destructor does not call RemoveDocument on
        // a template that is itself being destroyed.
        doc->m_pDocTemplate = nullptr;
        delete doc;
    }
}

BOOL CDocTemplate::GetDocString(std::u16string& out, DocStringIndex index) const
{
    // Skips one separator per index. In "Main\nDoc\nFile", docName (1) moves start to 5, the next
    // separator is at 8, and the result is "Doc". The last text runs to the end of the string.
    size_t start = 0;
    for (int i = 0; i < int(index); ++i)
    {
        start = m_strDocStrings.find(u'\n', start);
        if (start == std::u16string::npos)
        {
            out.clear();
            return FALSE;
        }
        ++start;
    }
    const size_t end = m_strDocStrings.find(u'\n', start);
    out = m_strDocStrings.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (m_pDocClass == nullptr)
        return nullptr;
    CCmdTarget* made = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(made);
    // An object of another class is deleted rather than leaked; deleting null is harmless when
    // nothing was made.
    if (doc == nullptr)
    {
        delete made;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    if (m_pFrameClass == nullptr)
        return nullptr;
    CCmdTarget* made = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(made);
    if (frame == nullptr)
    {
        delete made;
        return nullptr;
    }
    // The context lives on the stack, so it is valid only while LoadFrame runs and must not be
    // kept by the frame or view.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, AfxGetMainWnd(), &context))
    {
        // A frame that never got a window is not deleted by its window.
        if (frame->GetSafeHwnd() == nullptr)
            delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    if (frame != nullptr)
        frame->InitialUpdateFrame(doc, makeVisible);
}

CDocument* CDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (doc == nullptr)
        return nullptr;
    // If making the frame fails after a view has attached, that view's removal would delete the
    // document, and the delete below would then free it twice.
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE; // not while its frame is made
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (frame == nullptr)
    {
        delete doc;
        return nullptr;
    }
    if (path == nullptr)
    {
        // Set before OnNewDocument, so an override can still replace the title.
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument())
        {
            // Destroying the frame takes its views with it, and the last one leaving deletes an
            // auto-deleting document, so there is no delete here.
            frame->DestroyWindow();
            return nullptr;
        }
        // Counted only on success, so a failed attempt does not use up a number.
        ++m_nUntitledCount;
    }
    else
    {
        if (!doc->OnOpenDocument(path))
        {
            frame->DestroyWindow();
            return nullptr;
        }
        // Done after a successful read, which keeps files that failed to open out of the recent
        // list.
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

void CDocTemplate::SetDefaultTitle(CDocument* doc)
{
    std::u16string title;
    if (!GetDocString(title, docName) || title.empty())
        title = u"Untitled";
    // The first document gets 1, as in "Untitled1", because the count is raised only after it has
    // been made.
    title += QoFromWxString(wxString::Format("%u", m_nUntitledCount + 1));
    doc->SetTitle(title.c_str());
}

BOOL CDocTemplate::SaveAllModified()
{
    // Stops at the first document that refuses; those saved before it stay saved.
    for (CDocument* doc : std::vector<CDocument*>(m_docList))
        if (doc->IsModified() && !doc->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Closing one document may delete others, so each pointer is looked up in the live list before
    // it is used.
    for (CDocument* doc : std::vector<CDocument*>(m_docList))
        if (std::find(m_docList.begin(), m_docList.end(), doc) != m_docList.end())
            doc->OnCloseDocument();
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    if (doc == nullptr || std::find(m_docList.begin(), m_docList.end(), doc) != m_docList.end())
        return;
    m_docList.push_back(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    auto found = std::find(m_docList.begin(), m_docList.end(), doc);
    if (found == m_docList.end())
        return;
    m_docList.erase(found);
    doc->m_pDocTemplate = nullptr;
}

POSITION CDocTemplate::GetFirstDocPosition() const
{
    return m_docList.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CDocument* CDocTemplate::GetNextDoc(POSITION& position) const
{
    const size_t index = reinterpret_cast<uintptr_t>(position) - 1;
    if (position == nullptr || index >= m_docList.size())
    {
        position = nullptr;
        return nullptr;
    }
    position = index + 1 < m_docList.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 2)) : nullptr;
    return m_docList[index];
}

// --- Control views ---

IMPLEMENT_DYNAMIC(CCtrlView, CView)

BEGIN_MESSAGE_MAP(CCtrlView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlView::CCtrlView(LPCWSTR className, DWORD style)
    : m_strClass(className != nullptr ? className : u""), m_dwDefaultStyle(style)
{
}

BOOL CCtrlView::CreateEx(DWORD exStyle, LPCWSTR, LPCWSTR windowName, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id, LPVOID param)
{
    // The caller's class name is ignored, and its style can add to the default bits but not remove
    // them.
    return CView::CreateEx(exStyle, m_strClass.c_str(), windowName, style | m_dwDefaultStyle, rect, parent,
                           id, param);
}

void CCtrlView::OnPaint()
{
    // Hands the message to the control's own window procedure. CView::OnPaint is not run, so
    // OnDraw is not called for painting.
    Default();
}
