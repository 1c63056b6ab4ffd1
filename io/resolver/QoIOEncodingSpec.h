#pragma once

// An encoding by name, and for a detected encoding also what the first bytes showed: the width
// family, the byte order and whether a byte-order mark was there.

#include <cstdint>

#include "Libs/qocore/QoString.h"

struct QoIOEncodingSpec
{
    enum : int32_t
    {
        FamilySingleByte = 0, // also UTF-8
        FamilyUTF16 = 1,
        FamilyUTF32 = 2,
        FamilyEBCDIC = 3,
        FamilyBinary = 4,
        FamilyUndetermined = 5,
    };
    enum : int32_t
    {
        OrderNone = 0,
        OrderLittleEndian = 1,
        OrderBigEndian = 2,
        Order2143 = 3, // UTF-32 with swapped 16-bit halves
        Order3412 = 4,
    };

    // Back to the state of a spec before detection.
    void Clear()
    {
        name.Clear();
        family = FamilyUndetermined;
        byteOrder = OrderNone;
        hasBOM = 0;
    }
    // The name with the byte order applied to the generic "UTF-16" and "UTF-32".
    QoString GetResolvedName() const;

    QoString name;
    int32_t family = FamilyUndetermined;
    int32_t byteOrder = OrderNone;
    uint8_t hasBOM = 0;
};
