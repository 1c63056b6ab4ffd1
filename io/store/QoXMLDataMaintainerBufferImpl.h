#pragma once

// The text of a maintained tree as a UTF-16 frame buffer: reading from the start brings the tree up
// to date through the maintainer and serialises it again, as XML or, for JSON records, as JSON.
// The buffer does not keep the maintainer alive.

#include <cstdint>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLDataFrameBufferBaseImpl.h"

class QoXMLDataMaintainer;

class QoXMLDataMaintainerBufferImpl : public QoFrameBufferImpl<char16_t>
{
public:
    // Source kind reported while mode is not 0 (the text view's own buffers).
    static constexpr int32_t SourceMaintained = 4;

    QoXMLDataMaintainerBufferImpl(QoXMLDataMaintainer* maintainer, int32_t mode);
    ~QoXMLDataMaintainerBufferImpl() override;

    void* GetSourceObject() override { return maintainer; }
    const char16_t* First() override;
    const char16_t* Next() override;
    bool Load(uint64_t position) override;
    int32_t GetSourceKind() override { return mode != 0 ? SourceMaintained : SourceInMemory; }
    // The bytes of the whole text; -1 while a later window than the first is current.
    int64_t GetByteSize() override;
    const char16_t* Restart() override { return First(); }
    bool CanSeekBack(uint64_t /*position*/) override { return false; }
    char16_t CharBefore(uint64_t /*position*/) override { return 0; }

private:
    void EmptyWindow();

    QoXMLDataMaintainer* maintainer;
    QoRefHandle<QoXMLDataFrameBufferBaseImpl> serializer;
    int32_t mode;
    bool json = false; // the serialiser writes JSON
};

// A maintainer buffer over the maintainer's tree.
QoXMLDataMaintainerBufferImpl* CreateMaintainerBuffer(QoXMLDataMaintainer* maintainer, int32_t mode);
