/*
 * Gives documents their common behaviour: an event notifier, a link to a file record, and defaults
 * that derived documents override. SetModified, SetPathName and SetTitle keep nothing here; they
 * only raise an event bit for listeners. Document and record point at each other, and a record's
 * back link is cleared only while it still names this document. When the dependency graph runs the
 * document's action, a record flagged as changed is handed to its store for reloading.
 */
#include "app/shell/QoDocument.h"

#include <algorithm>

#include "Libs/qocore/QoEncodingNames.h"
#include "app/QoDocumentPaths.h"
#include "app/shell/QoApplication.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/MessageBox.h"
#include "resources/resource.h"

QoDocument_EventNotifier::~QoDocument_EventNotifier()
{
    // Each listener is taken off the list before it is told, so one that removes itself in the
    // callback does no harm and the loop still ends. Listeners are not deleted.
    while (!listeners.empty())
    {
        QoDocumentListener* listener = listeners.front();
        listeners.pop_front();
        listener->OnNotifierDestroyed();
    }
}

void QoDocument_EventNotifier::AddDocumentListener(QoDocumentListener* listener)
{
    // Null and repeated listeners are ignored, so nobody hears an event twice.
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void QoDocument_EventNotifier::RemoveDocumentListener(QoDocumentListener* listener)
{
    listeners.remove(listener);
}

void QoDocument_EventNotifier::RaiseEvent(uint16_t event)
{
    for (auto it = listeners.begin(); it != listeners.end();)
    {
        // The iterator moves on before the call, because a listener that removes itself
        // invalidates its own list node.
        QoDocumentListener* listener = *it++;
        // A mask of 36 (4 + 32) lets EventModified and EventTitle through but not EventPathName
        // (16).
        if ((listener->eventMask & event) != 0)
            listener->OnDocumentEvent(event);
    }
}

QoDocument::QoDocument(QoApplication* app) : application(app)
{
    // The document listens to its own graph element; this is what leads to OnDependenciesChanged.
    AddListener(static_cast<QoDependenciesAction*>(this));
}

QoDocument::~QoDocument()
{
    if (fileRecord != nullptr && fileRecord->GetDocumentLink() == this)
        fileRecord->SetDocumentLink(nullptr);
    if (application != nullptr)
        application->ForgetDocument(this);
}

bool QoDocument::Reload(QoXMLFileError&)
{
    return false;
}

void QoDocument::SetModified(bool)
{
    RaiseEvent(EventModified);
}

void QoDocument::SetPathName(const QoString&)
{
    RaiseEvent(EventPathName);
}

void QoDocument::SetFileRecord(QoXMLFileStorageRecord* record)
{
    // The old record is released first, so passing the same record again ends with it linked. Null
    // just unlinks.
    if (fileRecord != nullptr && fileRecord->GetDocumentLink() == this)
        fileRecord->SetDocumentLink(nullptr);
    fileRecord = record;
    if (fileRecord != nullptr)
        fileRecord->SetDocumentLink(this);
}

void QoDocument::OnDependenciesChanged(QoDependenciesElement*, int)
{
    QoXMLFileStorageRecord* record = GetFileRecord();
    if (record == nullptr || (record->GetFlags() & (FlagChanged | FlagDependencyChanged)) == 0)
        return;
    // The flags are cleared before the store is asked, so if the action runs again during the
    // reload it returns early unless they were set anew.
    record->SetFlags(FlagChanged | FlagDependencyChanged, false);
    if (QoXMLFileStorage* store = record->GetStorage())
        store->ReloadChangedRecords({record});
}

bool QoDocument::ShowView(int, bool, bool)
{
    RaiseEvent(EventShowView);
    return false;
}

void* QoDocument::GetView(int, bool* existed)
{
    if (existed != nullptr)
        *existed = false;
    return nullptr;
}

void QoDocument::ActivateView(void*)
{
    RaiseEvent(EventActivateView);
}

void QoDocument::SetTitle(const QoString&)
{
    RaiseEvent(EventTitle);
}

QoString QoDocument::GetLocation() const
{
    QoString text;
    // Without a record the path is not consulted and the title is used.
    if (fileRecord != nullptr)
        text = GetPathName();
    if (text.IsEmpty())
        text = GetTitle();
    // A file URL stands for its file's path.
    if (text.StartsWithNoCase(u"file:"))
        text = QoString::FileURLToPath(text.c_str());
    return text;
}

QoString QoDocument::GetExtension() const
{
    QoString extension = GetPathName().GetExtension(true);
    // typeIndex is still -1 here if no type was set.
    if (extension.IsEmpty() && application != nullptr)
        extension = application->GetDefaultExtension(typeIndex);
    return extension;
}

void QoDocument::ReplaceSuffix(const QoString& text)
{
    const QoString path = GetPathName();
    // The :: is needed, as the member of the same name hides the free function.
    const QoString newPath = ::ReplaceSuffix(path, text);
    if (!(newPath == path))
        SetPathName(newPath);
    // Read only after SetPathName, since an override of that may have changed the title.
    const QoString title = GetTitle();
    const QoString newTitle = ::ReplaceSuffix(title, text);
    if (!(newTitle == title))
        SetTitle(newTitle);
    RaiseEvent(EventSuffix);
}

bool QoDocument::QueryA()
{
    // Listeners cannot veto: their callback returns nothing, so the answer here is true.
    RaiseEvent(EventQueryA);
    return true;
}

bool QoDocument::QueryB()
{
    RaiseEvent(EventQueryB);
    return true;
}

bool QoDocument::AskReload(bool modified, QoXMLFileError& error)
{
    if (fileRecord == nullptr)
        return false;
    QoString text;
    text.FormatResource(modified ? IDS_RELOAD_MODIFIED : IDS_RELOAD_UNMODIFIED,
                        fileRecord->GetIdentifierText().c_str());
    // With no application to show the question, the answer counts as Yes.
    const int answer = application != nullptr ? application->MessageBox(text, MB_YESNO, 0, nullptr) : IDYES;
    if (answer == IDNO)
        return false;
    // The result of Reload is not passed on: true means that the reload was tried.
    Reload(error);
    return true;
}

QoString QoDocument::GetDocumentEncodingName(bool ignoreStored) const
{
    // An encoding id of 0 counts as none stored.
    if (ignoreStored || fileRecord == nullptr || fileRecord->GetEncodingId() == 0)
        return QoString();
    const char16_t* name = GetEncodingName(fileRecord->GetEncodingId());
    return name != nullptr ? QoString(name) : QoString();
}

void QoDocument::SetDocumentTypeIndex(int index)
{
    // Stored before the event, so listeners that ask for the index get the new one.
    typeIndex = index;
    RaiseEvent(EventTypeIndex);
}

void QoDocument::NotifyRemoved()
{
    RaiseEvent(EventRemoved);
    // Closing comes last, after listeners have heard of the removal; nothing here touches the
    // document afterwards.
    if (application == nullptr || !application->KeepRemovedDocument(this))
        CloseDocument();
}
