#include "app/shell/OntoforgeDoc.h"

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoXMLTextView.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/MessageBox.h"
#include "resources/resource.h"

namespace
{
// The whole text of a buffer, window by window.
std::u16string ReadAllText(QoTextFrameBuffer& buffer)
{
    std::u16string all;
    if (!buffer)
        return all;
    for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
        all.append(window, size_t(buffer->windowEnd - buffer->windowStart));
    return all;
}
} // namespace

bool QoXMLDocument::LoadData(QoString* failure)
{
    QoXMLFileStorageRecord* record = GetFileRecord();
    if (record == nullptr)
        return false;
    try
    {
        QoTextFrameBuffer buffer;
        record->GetTextBuffer(buffer);
        text = ReadAllText(buffer);
        return true;
    }
    catch (const QoIOError& error)
    {
        if (failure != nullptr)
            *failure = error.GetMessageText();
        return false;
    }
}

// --- Document ---

IMPLEMENT_DYNCREATE(OntoforgeDoc, CDocument)

OntoforgeDoc::OntoforgeDoc() : QoXMLDocument(QoApplication::Instance())
{
    // Until its first view shows.
    viewKind = 10;
}

OntoforgeDoc::~OntoforgeDoc()
{
    if (g_collectingDocument == this)
        g_collectingDocument = nullptr;
}

QoXMLView* OntoforgeDoc::GetActiveView()
{
    if (viewKind != 1)
        return nullptr;
    for (CView* view : QoGetViews())
        if (auto* text = dynamic_cast<QoXMLTextView*>(view))
            return text;
    return nullptr;
}

QoString OntoforgeDoc::GetPathName() const
{
    return QoString(m_strPathName.c_str());
}

void OntoforgeDoc::SetPathName(const QoString& path)
{
    CDocument::SetPathName(path.c_str(), g_addToRecentList ? TRUE : FALSE);
    QoXMLDocument::SetPathName(path);
}

void OntoforgeDoc::SetModified(bool modified)
{
    SetModifiedFlag(modified ? TRUE : FALSE);
    QoXMLDocument::SetModified(modified);
}

void OntoforgeDoc::SetTitle(const QoString& title)
{
    SetTitle(title.c_str());
}

void OntoforgeDoc::SetTitle(LPCWSTR title)
{
    // A title set while the document is modified keeps the mark; the caption has its own.
    std::u16string stored(title != nullptr ? title : u"");
    if (m_bModified)
        stored += u"*";
    CDocument::SetTitle(stored.c_str());
    QoXMLDocument::SetTitle(QoString(title != nullptr ? title : u""));
}

bool OntoforgeDoc::OpenDocument(const QoString& path)
{
    return OnOpenDocument(path.c_str()) != FALSE;
}

bool OntoforgeDoc::Reload(QoXMLFileError&)
{
    QoXMLFileStorageRecord* record = GetFileRecord();
    if (record == nullptr)
        return false;
    // The file is read again from its location; when that fails the text shown stays.
    try
    {
        QoTextFrameBuffer buffer;
        record->LoadText(buffer, true, nullptr, nullptr);
        text = ReadAllText(buffer);
    }
    catch (const QoIOError&)
    {
        QoString message;
        message.FormatResource(IDS_RELOAD_FAILED, m_strTitle.c_str());
        if (application != nullptr)
            application->MessageBox(message, MB_OK | MB_ICONEXCLAMATION, 0, nullptr);
        return false;
    }
    SetModified(false);
    UpdateAllViews(nullptr);
    return true;
}

bool OntoforgeDoc::OnOpened(bool, bool show, int)
{
    QoString failure;
    if (!LoadData(&failure))
        return false;
    if (QoXMLFileStorageRecord* record = GetFileRecord())
    {
        const QoString& location = record->GetIdentifierText();
        if (!location.IsEmpty())
            SetPathName(location);
    }
    nTriples = IsNTriplesName();
    viewKind = 1;
    if (!show)
        return true;
    return EnsureFrame();
}

bool OntoforgeDoc::ShowView(int kind, bool, bool force)
{
    if (kind == viewKind && !force)
        return true;
    // Only the text view exists: asking for another view changes nothing.
    if (kind != 1)
        return false;
    viewKind = kind;
    if (childFrame != nullptr)
    {
        static_cast<CFrameWnd*>(childFrame)->OnUpdateFrameTitle(TRUE);
        childFrame->RefreshViewChooser();
    }
    return true;
}

bool OntoforgeDoc::EnsureFrame()
{
    CDocTemplate* docTemplate = GetDocTemplate();
    if (docTemplate == nullptr)
        return false;
    if (childFrame == nullptr)
    {
        CFrameWnd* frame = docTemplate->CreateNewFrame(this, nullptr);
        if (frame == nullptr)
            return false;
    }
    docTemplate->InitialUpdateFrame(static_cast<CFrameWnd*>(childFrame), this, TRUE);
    childFrame->RefreshViewChooser();
    return true;
}

void OntoforgeDoc::OnCloseDocument()
{
    SetFileRecord(nullptr);
    CDocument::OnCloseDocument();
}
