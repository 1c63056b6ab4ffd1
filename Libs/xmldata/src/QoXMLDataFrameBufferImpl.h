#pragma once

// A frame buffer whose windows are the XML text of a data tree, produced window by window while the
// buffer is read. The document puts a freshly loaded tree into the text view through it, and the file
// store writes trees to locations through it. It holds at most one window of 65536 characters.

#include <cstdint>

#include "Libs/xmldata/src/QoXMLDataFrameBufferBaseImpl.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"

class QoXMLDataFinder;

class QoXMLDataFrameBufferImpl : public QoXMLDataFrameBufferBaseImpl
{
public:
    // The root is not owned and must outlive the buffer; the settings are copied.
    QoXMLDataFrameBufferImpl(QoXMLData* treeRoot,
                             const QoXMLDataTextOptions& settings = QoXMLDataTextOptions());
    ~QoXMLDataFrameBufferImpl() override;

    bool Load(uint64_t position) override;
    void Reset(QoXMLData* newRoot) override;
    void SetWriterOptions(bool /*flag*/, int64_t /*value*/) override {}

    const QoXMLDataTextOptions& GetSettings() const noexcept { return settings; }

private:
    QoXMLDataTextOptions settings;
    QoXMLDataFinder* writer = nullptr;
};
