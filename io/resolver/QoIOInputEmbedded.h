#pragma once

// Reads a built-in document ("morvane://ystream/<name>") straight from the program image.

#include <cstdint>

#include "io/resolver/QoIOInput.h"

// The bytes of the built-in document of that name (letter case ignored) and their number; null
// with size 0 when there is none.
const void* FindYStreamResource(const char16_t* name, uint32_t& size);

class QoIOInputEmbedded : public QoIOInput
{
public:
    using QoIOInput::QoIOInput;

    // Asks the handler when the document does not exist: 2 looks again, any other answer reports
    // the line and throws.
    void Open() override;
    void Close() override;
    uint32_t Read(void* buffer, uint32_t count) override;

private:
    // Into the program image; nothing is freed. Null while closed.
    const unsigned char* start = nullptr;
    const unsigned char* current = nullptr;
    const unsigned char* end = nullptr;
};
