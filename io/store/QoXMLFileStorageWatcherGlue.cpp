#include "io/store/QoXMLFileStorage.h"

// Stand-in until the watcher's own glue lands: no thread, no folders watched.

bool QoXMLFileStorage::StartWatcher()
{
    return false;
}

void QoXMLFileStorage::SetWatchTarget(HWND /*window*/, int /*command*/) {}

void QoXMLFileStorage::UpdateWatchedFolder(QoXMLFileStorageRecord* /*record*/, int /*mode*/) {}

void QoXMLFileStorage::StopWatcher() {}
