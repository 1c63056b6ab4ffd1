#pragma once

// What a decoder or an encoder is created with.

#include <cstdint>

#include "io/resolver/QoIOEncodingSpec.h"

struct QoIODecoderOptions
{
    enum : uint64_t
    {
        DetectByteOrderMarks = 1,
        DetectFirstByteShapes = 2, // "<" and "<?" in the first four bytes
        DetectZeroBytes = 4,
        DetectDeclaration = 8, // asked of the event handler
        DetectAll = 15,
    };

    uint64_t detectFlags = DetectAll;
    // Used when detection leaves the choice open; an empty name asks the handler for its default.
    QoIOEncodingSpec spec;
    // The flag byte: bit 0 is always set and not read; bit 1 keeps U+0000 as it is, for readers that
    // refuse it where it stands instead of reading a replacement character; bit 2 turns every line
    // end into one CR.
    uint8_t flagBit0 : 1 = 1;
    uint8_t keepZeroUnits : 1 = 0;
    uint8_t normaliseLineEnds : 1 = 0;
};

struct QoIOEncoderOptions
{
    // Target encoding, byte order for the generic Unicode names, and whether a mark is wanted.
    QoIOEncodingSpec spec;
    // The handler may choose the encoding from the text and decide on the mark.
    uint8_t askHandler : 1 = 0;
};
