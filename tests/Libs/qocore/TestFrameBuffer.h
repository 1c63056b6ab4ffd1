#pragma once

// A stand-in for a frame buffer of 16-bit units: holds its whole text and records the ranges it was
// asked to copy.

#include <string>
#include <utility>

#include "Libs/qocore/QoReferenceCounted.h"

class TestFrameBuffer : public QoReferenceCounted
{
public:
    explicit TestFrameBuffer(std::u16string text) : text(std::move(text)) {}

    // Copies the characters from start up to end; writes no terminating zero.
    void CopyRange(char16_t* dest, long long start, long long end)
    {
        ++calls;
        lastStart = start;
        lastEnd = end;
        text.copy(dest, static_cast<size_t>(end - start), static_cast<size_t>(start));
    }

    std::u16string text;
    int calls = 0;
    long long lastStart = -1;
    long long lastEnd = -1;
};
