#include "Libs/xmldata/src/QoXMLDataFrameBufferBaseImpl.h"

#include <new>

QoXMLDataFrameBufferBaseImpl::~QoXMLDataFrameBufferBaseImpl()
{
    delete[] windowBuffer;
}

void QoXMLDataFrameBufferBaseImpl::AllocateWindow(uint64_t chars)
{
    delete[] windowBuffer;
    windowBuffer = nullptr;
    windowBuffer = new char16_t[chars];
    window = windowBuffer;
}

const char16_t* QoXMLDataFrameBufferBaseImpl::First()
{
    return Load(0) ? windowBuffer : nullptr;
}

const char16_t* QoXMLDataFrameBufferBaseImpl::Next()
{
    return Load(windowEnd) ? windowBuffer : nullptr;
}

int64_t QoXMLDataFrameBufferBaseImpl::GetByteSize()
{
    if (lengthCache >= 0)
        return lengthCache;
    // Counting means producing the whole text; that starts from the first window, and a reader on a
    // later window would lose its place.
    if (windowStart != 0)
        return -1;
    uint64_t chars = 0;
    for (const char16_t* data = First(); data != nullptr; data = Next())
        chars += windowEnd - windowStart;
    First();
    lengthCache = static_cast<int64_t>(chars * sizeof(char16_t));
    return lengthCache;
}
