/*
 * Returns a frame buffer's window pointer, or null without a buffer or units.
 */
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

const char16_t* GetFrameBufferWindowData(const QoTextFrameBuffer& buffer)
{
    if (!buffer || buffer->windowStart >= buffer->windowEnd)
        return nullptr;
    return buffer->window;
}
