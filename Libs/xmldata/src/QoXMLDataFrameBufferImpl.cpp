/*
 * Feeds the text generated from a data tree to a frame buffer reader one window at a time: Load
 * pulls windows from the writer until the asked position lies inside, and Reset rewinds writer and
 * window together so that the offsets keep matching the output.
 */
#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"

#include <new>

#include "Libs/xmldata/src/QoXMLDataFinder.h"

QoXMLDataFrameBufferImpl::QoXMLDataFrameBufferImpl(QoXMLData* treeRoot, const QoXMLDataTextOptions& options)
    : QoXMLDataFrameBufferBaseImpl(treeRoot), settings(options)
{
    AllocateWindow(WindowChars);
    writer = QoXMLDataFinder::Create(root, settings);
    if (writer == nullptr)
        throw std::bad_alloc();
}

QoXMLDataFrameBufferImpl::~QoXMLDataFrameBufferImpl()
{
    QoXMLDataFinder::Destroy(writer);
}

bool QoXMLDataFrameBufferImpl::Load(uint64_t position)
{
    // Going back to the start produces the text again from the beginning.
    if (position == 0 && windowEnd != 0)
    {
        writer->Reset(nullptr);
        windowStart = windowEnd = 0;
    }
    while (position >= windowEnd)
    {
        windowStart = windowEnd;
        const uint64_t written = writer->Match(windowBuffer, WindowChars);
        if (written == 0)
            break;
        windowEnd += written;
    }
    if (position >= windowEnd)
        return false;
    // A nonzero position before the window fails, since the writer has moved past it: with 65536
    // to 131072 loaded, position 100 gives false.
    return position >= windowStart;
}

void QoXMLDataFrameBufferImpl::Reset(QoXMLData* newRoot)
{
    if (newRoot != nullptr)
        root = newRoot;
    writer->Reset(root);
    windowStart = windowEnd = 0;
    // The text of another tree has another length.
    lengthCache = -1;
}
