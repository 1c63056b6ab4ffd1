#pragma once

// Data maintainers keep a record's tree in step with its text. A record asks its current maintainer
// to bring the tree up to date whenever someone wants the document: the parsing maintainer parses
// the record's text again when the tree is missing or stale, the neutral one leaves the tree alone.
// Views install maintainers of their own, derived from these bases.

#include <cstdint>

class QoXMLData;
class QoXMLFileStorageRecord;

// The document a maintainer hands out, with the text position it belongs to.
struct QoXMLDataMaintainerDocument
{
    QoXMLData* node = nullptr;
    uint64_t position = 0;
};

class QoXMLDataMaintainer
{
public:
    QoXMLDataMaintainer() = default;
    QoXMLDataMaintainer(const QoXMLDataMaintainer&) = delete;
    QoXMLDataMaintainer& operator=(const QoXMLDataMaintainer&) = delete;
    virtual ~QoXMLDataMaintainer() = default;

    // The record's document node as it is, without updating; null without a record.
    virtual QoXMLData* GetDocument();
    virtual QoXMLFileStorageRecord* GetRecord() = 0;
    // Update, then the document at position 0.
    virtual void GetUpdatedDocument(QoXMLDataMaintainerDocument& out);
    // Brings the tree up to date; true when an update was attempted.
    virtual bool Update() = 0;

    // Update, unless the record's store forbids parsing the record now. Input/output errors while
    // the text is read pass through as QoIOError.
    bool Synchronize();
};

// A maintainer that parses the record's text into its tree when the tree needs it.
class QoXMLDataMaintainerParsingBase : public QoXMLDataMaintainer
{
public:
    bool Update() override;
    virtual bool NeedsUpdate() = 0;
    // Called after every update that ran.
    virtual void OnUpdated() = 0;
};

// The record's own parsing maintainer: parses when the record has no tree or is not active.
class QoXMLDataMaintainerParsing : public QoXMLDataMaintainerParsingBase
{
public:
    explicit QoXMLDataMaintainerParsing(QoXMLFileStorageRecord* record) : record(record) {}

    QoXMLFileStorageRecord* GetRecord() override { return record; }
    bool NeedsUpdate() override;
    void OnUpdated() override {}

private:
    QoXMLFileStorageRecord* record; // owns this maintainer
};

// The maintainer that never touches the tree.
class QoXMLDataMaintainerNeutral : public QoXMLDataMaintainer
{
public:
    explicit QoXMLDataMaintainerNeutral(QoXMLFileStorageRecord* record) : record(record) {}

    QoXMLFileStorageRecord* GetRecord() override { return record; }
    bool Update() override { return false; }

private:
    QoXMLFileStorageRecord* record; // owns this maintainer
};
