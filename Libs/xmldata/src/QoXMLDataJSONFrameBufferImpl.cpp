#include "Libs/xmldata/src/QoXMLDataJSONFrameBufferImpl.h"

#include "Libs/xmldata/src/QoXMLDataJSONWriter.h"

QoXMLDataJSONFrameBufferImpl::QoXMLDataJSONFrameBufferImpl(QoXMLData* treeRoot, int32_t convert,
                                                           int64_t option)
    : QoXMLDataFrameBufferBaseImpl(treeRoot), writer(QoXMLDataJSONWriter::Create(treeRoot)), option(option)
{
    AllocateWindow(WindowChars);
    writer->SetConvert(convert != 0);
}

QoXMLDataJSONFrameBufferImpl::~QoXMLDataJSONFrameBufferImpl() = default;

void QoXMLDataJSONFrameBufferImpl::EmptyWindow()
{
    window = nullptr;
    windowStart = 0;
    windowEnd = 0;
}

bool QoXMLDataJSONFrameBufferImpl::Load(uint64_t position)
{
    // Once any text was produced, the start can only be had by producing it again. (An empty
    // window at the end of the text counts too: the buffer must be readable again after that.)
    if (position == 0 && windowEnd > 0)
    {
        writer->Reset(nullptr);
        EmptyWindow();
        // The tree may have changed since the text was counted.
        lengthCache = -1;
    }
    while (windowEnd <= position)
    {
        const uint64_t produced = writer->Generate(windowBuffer, WindowChars);
        windowStart = windowEnd;
        windowEnd += produced;
        window = produced > 0 ? windowBuffer : nullptr;
        if (produced == 0)
            break;
    }
    if (writer->IsPositionsOnly())
        return !writer->IsFinished();
    return InWindow(position);
}

void QoXMLDataJSONFrameBufferImpl::Reset(QoXMLData* newRoot)
{
    if (newRoot != nullptr)
        root = newRoot;
    writer->Reset(newRoot);
    lengthCache = -1;
    EmptyWindow();
}

void QoXMLDataJSONFrameBufferImpl::SetWriterOptions(bool continuation, int64_t value)
{
    writer->SetPositionsOnly(continuation, value);
}
