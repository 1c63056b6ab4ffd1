// The store's operations on its folder watcher, which it makes on first use and frees when it stops.

#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "io/store/QoXMLFileStorageWatcher.h"

// Passes watch requests on to one folder watcher held by the store. Starting, setting a target and
// updating a folder create it when it is missing, while asking for the event does not and gives
// null instead.
bool QoXMLFileStorage::StartWatcher()
{
    if (watcher == nullptr)
        watcher = new QoXMLFileStorageWatcher;
    return watcher->StartWatcher();
}

void QoXMLFileStorage::SetWatchTarget(HWND window, int command)
{
    if (watcher == nullptr)
        watcher = new QoXMLFileStorageWatcher;
    watcher->SetWatchTarget(window, command);
}

HANDLE QoXMLFileStorage::GetChangedEvent() const
{
    return watcher != nullptr ? watcher->GetChangedEvent() : nullptr;
}

void QoXMLFileStorage::UpdateWatchedFolder(QoXMLFileStorageRecord* record, int mode)
{
    if (record == nullptr)
        return;
    if (watcher == nullptr)
        watcher = new QoXMLFileStorageWatcher;
    // The callback tells the watcher whether a record other than this one lies in the same folder,
    // so a shared folder can be told from one that only this record uses.
    watcher->UpdateWatchedFolder(
        record->GetIdentifier(), mode,
        [this, record](const QoString& folder)
        {
            QoString other;
            for (QoXMLFileStorageRecord* each = FirstRecord(); each != nullptr; each = NextRecord())
            {
                if (each == record)
                    continue;
                QoXMLFileStorageWatcher::GetWatchedFolderPath(other, each->GetIdentifier());
                if (other == folder)
                    return true;
            }
            return false;
        });
}

void QoXMLFileStorage::StopWatcher()
{
    delete watcher;
    // Null makes a second stop harmless and lets the next use create a new watcher.
    watcher = nullptr;
}
