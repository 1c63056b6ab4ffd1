#pragma once

// A frame buffer whose text is the JSON form of a data tree, produced window by window by a JSON
// writer as the buffer is read. Asking for position 0 after text was produced starts the writer
// again from the root, so the buffer can be read from the start any number of times.

#include <cstdint>
#include <memory>

#include "Libs/xmldata/src/QoXMLDataFrameBufferBaseImpl.h"

class QoXMLDataJSONWriter;

class QoXMLDataJSONFrameBufferImpl : public QoXMLDataFrameBufferBaseImpl
{
public:
    // The root is not owned and must outlive the buffer. convert is the writer's convert option;
    // option is kept with the writer.
    QoXMLDataJSONFrameBufferImpl(QoXMLData* treeRoot, int32_t convert, int64_t option);
    ~QoXMLDataJSONFrameBufferImpl() override;

    bool Load(uint64_t position) override;
    void Reset(QoXMLData* newRoot) override;
    // continuation: positions-only mode of the writer, in which Load answers whether the writer
    // still has work.
    void SetWriterOptions(bool continuation, int64_t value) override;

private:
    void EmptyWindow();

    std::unique_ptr<QoXMLDataJSONWriter> writer;
    int64_t option;
};
