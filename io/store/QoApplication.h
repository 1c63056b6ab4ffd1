#pragma once

// What the file store asks of the application and of its current document.

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

class QoXMLFileStorageRecord;

// The application's current document, as far as the file store is concerned: the list of stored
// files that belong to it.
class OntoforgeDoc
{
public:
    OntoforgeDoc() = default;
    OntoforgeDoc(const OntoforgeDoc&) = delete;
    OntoforgeDoc& operator=(const OntoforgeDoc&) = delete;
    virtual ~OntoforgeDoc() = default;

    qovector<QoXMLFileStorageRecord*>& GetRecords() { return records; }

private:
    qovector<QoXMLFileStorageRecord*> records; // not owned
};

class QoApplication
{
public:
    QoApplication() = default;
    QoApplication(const QoApplication&) = delete;
    QoApplication& operator=(const QoApplication&) = delete;
    virtual ~QoApplication() = default;

    // The folder of the program; the file store makes relative locations absolute against it.
    virtual QoString GetProgramFolder() = 0;
    // Asked when a stored file's validator information went stale; true reloads.
    virtual bool ConfirmReload(QoXMLFileStorageRecord* record, QoString& text) = 0;
    // The document that is current now, or null.
    virtual OntoforgeDoc* GetCurrentDocument() = 0;
};
