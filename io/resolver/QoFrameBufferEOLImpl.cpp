/*
 * Converts line ends window by window. First rewinds, Next fills the one buffer with the following
 * stretch, and Load repeats these until a position is inside; positions count converted
 * characters, not source ones. State kept between windows lets a line end straddle two of them.
 */
#include "io/resolver/QoFrameBufferEOLImpl.h"

#include <cstdlib>
#include <cstring>
#include <new>

QoFrameBufferEOLImpl::QoFrameBufferEOLImpl(const QoTextFrameBuffer& source, const char16_t* lineEnd,
                                           uint64_t lineEndLength, uint64_t capacity)
    : source(source), lineEnd(nullptr), lineEndLength(lineEndLength), pending(lineEndLength),
      capacity(capacity), buffer(nullptr)
{
    // At least one unit is requested, since malloc may return null for size 0, which would pass
    // for a failure.
    this->lineEnd =
        static_cast<char16_t*>(std::malloc((lineEndLength ? lineEndLength : 1) * sizeof(char16_t)));
    buffer = static_cast<char16_t*>(std::malloc((capacity ? capacity : 1) * sizeof(char16_t)));
    if (this->lineEnd == nullptr || buffer == nullptr)
    {
        // The destructor does not run when the constructor throws.
        std::free(this->lineEnd);
        std::free(buffer);
        throw std::bad_alloc();
    }
    if (lineEndLength)
        std::memcpy(this->lineEnd, lineEnd, lineEndLength * sizeof(char16_t));
}

QoFrameBufferEOLImpl::~QoFrameBufferEOLImpl()
{
    std::free(lineEnd);
    std::free(buffer);
}

const char16_t* QoFrameBufferEOLImpl::First()
{
    windowStart = windowEnd = sourcePosition = 0;
    lastWasCR = 0;
    pending = lineEndLength;
    if (source)
        source->First();
    return Next();
}

const char16_t* QoFrameBufferEOLImpl::Next()
{
    windowStart = windowEnd;
    window = buffer;
    uint64_t i = 0;
    while (i < capacity)
    {
        // A line end may be split: with capacity 4 and CR LF, the source abc LF d gives abc CR,
        // then LF d.
        while (pending < lineEndLength && i < capacity)
            buffer[i++] = lineEnd[pending++];
        if (i == capacity)
            break;
        const char16_t c = source ? source->CharAt(sourcePosition) : 0;
        ++sourcePosition;
        if (c == 0)
            break;
        if (c == u'\r')
        {
            lastWasCR = 1;
            pending = 0;
        }
        else if (c == u'\n')
        {
            // The LF of a CR LF pair: its line end went out with the CR.
            if (lastWasCR)
                lastWasCR = 0;
            else
                pending = 0;
        }
        else
        {
            lastWasCR = 0;
            buffer[i++] = c;
        }
    }
    windowEnd = windowStart + i;
    return i ? window : nullptr;
}

// Going back means converting again from the start; false means Next had nothing more to give.
bool QoFrameBufferEOLImpl::Load(uint64_t position)
{
    if (position < windowStart)
        First();
    while (position >= windowEnd)
        if (Next() == nullptr)
            return false;
    return true;
}
