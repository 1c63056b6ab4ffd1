/*
 * Brings a record's tree up to date by parsing its text again. Synchronize first asks the record's
 * store for permission, then Update reads the text, parses it as JSON or as XML, hands the tree to
 * the record, calls OnUpdated and last stores the scanner's error. A failed parse still answers
 * true but leaves the record without a tree, so a caller has to look at GetDocument as well.
 */
#include "io/store/QoXMLDataMaintainer.h"

#include <memory>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"

namespace
{
constexpr int KindJSON = 3;

// Nodes end through DeleteSelf, not delete; the handle also frees them when an exception leaves
// Update.
struct DeleteNode
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using OwnedNode = std::unique_ptr<QoXMLData, DeleteNode>;
} // namespace

QoXMLData* QoXMLDataMaintainer::GetDocument()
{
    QoXMLFileStorageRecord* record = GetRecord();
    return record != nullptr ? record->GetDocumentNode() : nullptr;
}

void QoXMLDataMaintainer::GetUpdatedDocument(QoXMLDataMaintainerDocument& out)
{
    Update();
    out.node = GetDocument();
    out.position = 0;
}

bool QoXMLDataMaintainer::Synchronize()
{
    QoXMLFileStorageRecord* record = GetRecord();
    if (record != nullptr)
    {
        QoXMLFileStorage* store = record->GetStorage();
        if (store != nullptr && !store->MayParseRecord(record))
            return false;
    }
    return Update();
}

bool QoXMLDataMaintainerParsingBase::Update()
{
    if (!NeedsUpdate())
        return false;
    QoXMLFileStorageRecord* record = GetRecord();
    QoTextFrameBuffer text;
    // Input/output errors while the text is read go to the caller.
    record->GetTextBuffer(text);
    const int kind = record->GetDocumentKind();
    QoXMLScannerDriver driver(false);
    OwnedNode result;
    if (kind == KindJSON)
    {
        // Each JSON parse fills a new node object, so a pointer to the former node must not be
        // kept across an update.
        result.reset(CreateDocumentNodeForKind(kind));
        if (!driver.ParseJSON(text, result.get(), false))
            result.reset();
    }
    else
    {
        // The record keeps the same node object across updates: whoever holds the node sees the new
        // children.
        OwnedNode old(record->TakeDocument());
        if (old)
        {
            old->DeleteAllChildren();
            record->DeleteAttachments();
        }
        const QoXMLFileStorage* store = record->GetStorage();
        const bool dropBlankText = store == nullptr || !store->KeepsBlankText();
        OwnedNode parsed(driver.ParseEntityDocument(text, kind, false, nullptr, dropBlankText));
        if (!parsed)
        {
            old.reset();
        }
        else if (old)
        {
            old->MoveToStore(parsed->GetStore());
            old->MoveChildrenFrom(old->EndChildren(), parsed.get(), parsed->BeginChildren(),
                                  parsed->EndChildren(), nullptr, false);
            old->SetSourceRange(parsed->GetSourceStart(), parsed->GetSourceEnd());
            parsed.reset();
            result = std::move(old);
        }
        else
        {
            result = std::move(parsed);
        }
    }
    const bool parsed = result != nullptr;
    // The record takes ownership here, before OnUpdated, so that an override already finds the new
    // tree.
    record->SetDocument(result.release());
    OnUpdated();
    record->SetScannerError(parsed ? QoXMLScannerError() : driver.GetLastError());
    return true;
}

bool QoXMLDataMaintainerParsing::NeedsUpdate()
{
    // A tree on a record that is not enabled counts as stale and is parsed again.
    return record->GetDocumentNode() == nullptr || !record->IsEnabled();
}
