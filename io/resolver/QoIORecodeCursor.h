/*
 * Holds the byte pointers and lengths through which a converter and its caller share an input and
 * an output buffer.
 */
#pragma once

// The input and output windows of one conversion call; the converter advances the current
// pointers to where it stopped.

#include <cstdint>

struct QoIORecodeCursor
{
    void Set(const uint8_t* inBegin, const uint8_t* inCurrent, uint64_t inLength, uint8_t* outBegin,
             uint8_t* outCurrent, uint64_t outLength, uint8_t flushAtEnd)
    {
        inputBegin = inBegin;
        inputCurrent = inCurrent;
        inputLength = inLength;
        outputBegin = outBegin;
        outputCurrent = outCurrent;
        outputLength = outLength;
        flush = flushAtEnd;
    }
    // Starts an empty input at p; SetInputLength must follow to say how many bytes are there.
    void SetInput(const uint8_t* p)
    {
        inputBegin = inputCurrent = p;
        inputLength = 0;
    }
    void SetInputLength(uint64_t n) { inputLength = n; }
    void SetOutput(uint8_t* p, uint64_t n)
    {
        outputBegin = outputCurrent = p;
        outputLength = n;
    }
    // Lengths count from the begin pointers, not the current ones: with inputLength 100 and 30
    // bytes taken, 70 remain. A current pointer past the length would wrap to a huge number.
    uint64_t InputRemaining() const { return inputLength - static_cast<uint64_t>(inputCurrent - inputBegin); }
    uint64_t OutputRemaining() const
    {
        return outputLength - static_cast<uint64_t>(outputCurrent - outputBegin);
    }
    uint64_t OutputProduced() const { return static_cast<uint64_t>(outputCurrent - outputBegin); }
    void RewindInput() { inputCurrent = inputBegin; }
    void RewindOutput() { outputCurrent = outputBegin; }
    // Returns to the start of both windows but keeps their lengths, so the same buffers can be
    // gone through again.
    void Rewind()
    {
        RewindInput();
        RewindOutput();
        flush = 0;
    }

    const uint8_t* inputBegin = nullptr;
    const uint8_t* inputCurrent = nullptr;
    uint64_t inputLength = 0;
    uint8_t* outputBegin = nullptr;
    uint8_t* outputCurrent = nullptr;
    uint64_t outputLength = 0;
    // End of input: the converter is to flush what it holds.
    uint8_t flush = 0;
};
