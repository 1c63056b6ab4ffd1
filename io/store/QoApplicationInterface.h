#pragma once

// What the file store asks of the application and of its current document.

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

class QoXMLFileStorageRecord;

// The document that collects the stored files opened while it imports: the list of stored
// files that belong to it.
class QoLoadedFilesDocument
{
public:
    QoLoadedFilesDocument() = default;
    QoLoadedFilesDocument(const QoLoadedFilesDocument&) = delete;
    QoLoadedFilesDocument& operator=(const QoLoadedFilesDocument&) = delete;
    virtual ~QoLoadedFilesDocument() = default;

    qovector<QoXMLFileStorageRecord*>& GetRecords() { return records; }

private:
    qovector<QoXMLFileStorageRecord*> records; // not owned
};

class QoApplicationInterface
{
public:
    QoApplicationInterface() = default;
    QoApplicationInterface(const QoApplicationInterface&) = delete;
    QoApplicationInterface& operator=(const QoApplicationInterface&) = delete;
    virtual ~QoApplicationInterface() = default;

    // The folder of the program; the file store makes relative locations absolute against it.
    virtual QoString GetProgramFolder() = 0;
    // Asked when a stored file's validator information went stale; true reloads.
    virtual bool ConfirmReload(QoXMLFileStorageRecord* record, QoString& text) = 0;
    // The document that is current now, or null.
    virtual QoLoadedFilesDocument* GetCurrentDocument() = 0;
};
