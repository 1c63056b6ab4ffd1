#pragma once

// Finds the encoding that a text names for itself. Positions are in UTF-16 units.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"

class QoIOEncodingDetector
{
public:
    virtual ~QoIOEncodingDetector() = default;

    // True with the declared name when the text declares an encoding.
    virtual bool Detect(const QoTextFrameBuffer& buffer, QoString& name) = 0;
    // The first character of the encoding name (0 when none was found).
    virtual uint64_t GetEncodingStart() const { return encodingStart; }
    // The closing quote of the encoding name.
    virtual uint64_t GetEncodingEnd() const { return encodingEnd; }
    // Just after the declaration's first pseudo-attribute.
    virtual uint64_t GetDeclarationEnd() const { return declarationEnd; }

protected:
    uint64_t encodingStart = 0;
    uint64_t encodingEnd = 0;
    uint64_t declarationEnd = 0;
};
