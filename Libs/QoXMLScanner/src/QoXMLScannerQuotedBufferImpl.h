#pragma once

// A frame buffer that shows prefix + underlying text + suffix as one text without copying the
// underlying text: the window shows the prefix, then the underlying buffer's windows shifted by the
// prefix length, then the suffix. Positions of the underlying text appear shifted by the prefix
// length. The tolerant attribute-value checks put quotes around a text with it.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"

class QoXMLScannerQuotedBufferImpl : public QoFrameBufferImpl<char16_t>
{
public:
    // Which part the window shows.
    enum : int32_t
    {
        PhasePrefix = 0,
        PhaseUnderlying = 1,
        PhaseSuffix = 2,
    };

    // Null texts are empty; a null underlying buffer is an empty text.
    QoXMLScannerQuotedBufferImpl(const QoTextFrameBuffer& underlying, const char16_t* prefix,
                                 const char16_t* suffix);
    ~QoXMLScannerQuotedBufferImpl() override = default;

    // Back to the prefix; the underlying buffer is not touched until the window moves on.
    const char16_t* First() override;
    // On to the next part: the underlying text window by window, then the suffix, then nothing.
    const char16_t* Next() override;
    // Rewinds for a position before the window, then moves on until the window holds it.
    bool Load(uint64_t position) override;
    int32_t GetSourceKind() override { return SourceInMemory; }
    int64_t GetByteSize() override { return -1; }
    // As First, with the underlying buffer read again from its beginning.
    const char16_t* Restart() override;
    // Load goes back by rewinding: that works when the underlying buffer can go back to its start.
    bool CanSeekBack(uint64_t position) override;

    int32_t GetPhase() const { return phase; }

private:
    // Shows the part of the text that starts at offset; an empty part is an empty window.
    void Show(const char16_t* data, uint64_t start, uint64_t end);
    void ShowSuffix();

    QoTextFrameBuffer underlying;
    int32_t phase = PhasePrefix;
    uint64_t offset = 0;
    QoString prefix;
    QoString suffix;
    // The end of the last underlying window shown: the underlying length once it has run out.
    uint64_t underlyingEnd = 0;
};
