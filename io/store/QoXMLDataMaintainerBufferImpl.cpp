#include "io/store/QoXMLDataMaintainerBufferImpl.h"

#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLDataJSONFrameBufferImpl.h"
#include "io/store/QoXMLDataMaintainer.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"

namespace
{
constexpr int KindJSON = 3;

bool IsJSONRecord(QoXMLFileStorageRecord* record)
{
    return record != nullptr && record->GetDocumentKind() == KindJSON;
}
} // namespace

QoXMLDataMaintainerBufferImpl::QoXMLDataMaintainerBufferImpl(QoXMLDataMaintainer* maintainer, int32_t mode)
    : maintainer(maintainer), mode(mode)
{
    json = IsJSONRecord(maintainer->GetRecord());
    if (json)
        serializer = QoRefHandle<QoXMLDataFrameBufferBaseImpl>(
            new QoXMLDataJSONFrameBufferImpl(maintainer->GetDocument(), 0, -1));
    else
        serializer = QoRefHandle<QoXMLDataFrameBufferBaseImpl>(
            new QoXMLDataFrameBufferImpl(maintainer->GetDocument(), QoXMLDataTextOptions()));
}

QoXMLDataMaintainerBufferImpl::~QoXMLDataMaintainerBufferImpl() = default;

void QoXMLDataMaintainerBufferImpl::EmptyWindow()
{
    window = nullptr;
    windowStart = 0;
    windowEnd = 0;
}

const char16_t* QoXMLDataMaintainerBufferImpl::First()
{
    Load(0);
    return windowEnd > windowStart ? window : nullptr;
}

const char16_t* QoXMLDataMaintainerBufferImpl::Next()
{
    Load(windowEnd);
    return windowEnd > windowStart ? window : nullptr;
}

bool QoXMLDataMaintainerBufferImpl::Load(uint64_t position)
{
    if (position == 0)
    {
        // A maintainer that had nothing to update still has a tree to show; only a missing tree
        // leaves the buffer empty.
        const bool updated = maintainer->Synchronize();
        QoXMLData* document = maintainer->GetDocument();
        if (!updated && document == nullptr)
        {
            EmptyWindow();
            return false;
        }
        QoXMLFileStorageRecord* record = maintainer->GetRecord();
        // The serialiser was chosen by the record's kind when the buffer was made.
        if (record != nullptr && !json)
        {
            if (QoXMLFileStorage* store = record->GetStorage())
            {
                const auto* xml = static_cast<QoXMLDataFrameBufferImpl*>(serializer.GetPointer());
                store->OnTextSerializerPrepared(record, xml->GetSettings());
            }
        }
        // The tree may be another node object than last time (a JSON record gets a new one with
        // every parse), so the serialiser always starts over from the current one.
        serializer->Reset(document);
        if (document == nullptr)
        {
            EmptyWindow();
            return false;
        }
    }
    const bool answer = serializer->Load(position);
    windowStart = serializer->windowStart;
    windowEnd = serializer->windowEnd;
    window = windowEnd > windowStart ? serializer->window : nullptr;
    return answer;
}

int64_t QoXMLDataMaintainerBufferImpl::GetByteSize()
{
    if (windowEnd > windowStart && windowStart != 0)
        return -1;
    uint64_t units = 0;
    for (const char16_t* data = First(); data != nullptr; data = Next())
        units += windowEnd - windowStart;
    First();
    return static_cast<int64_t>(units * sizeof(char16_t));
}

QoXMLDataMaintainerBufferImpl* CreateMaintainerBuffer(QoXMLDataMaintainer* maintainer, int32_t mode)
{
    return new QoXMLDataMaintainerBufferImpl(maintainer, mode);
}
