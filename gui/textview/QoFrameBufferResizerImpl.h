#pragma once

// Serves another frame buffer's content in windows of a chosen size, from a base offset up to a
// limit. The content ends where the source ends, not at a 0 element: a text may hold U+0000.

#include <cstdint>
#include <algorithm>
#include <memory>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"

template <class T> class QoFrameBufferResizerImpl : public QoFrameBufferImpl<T>
{
public:
    using Source = QoRefHandle<QoFrameBufferImpl<T>>;

    // end is the source position to stop at, -1 for the source's end. Throws std::bad_alloc when
    // the window cannot be had.
    QoFrameBufferResizerImpl(const Source& source, uint64_t windowSize, uint64_t offset, int64_t end)
        : source(source), block(new T[windowSize > 0 ? windowSize : 1]),
          windowSize(windowSize > 0 ? windowSize : 1), offset(offset),
          limit(end < 0 ? UINT64_MAX : (static_cast<uint64_t>(end) > offset ? end - offset : 0))
    {
        this->window = block.get();
    }

    void* GetSourceObject() override { return source ? source->GetSourceObject() : nullptr; }
    const T* First() override { return Load(0) ? this->window : nullptr; }
    const T* Next() override { return Load(this->windowEnd) ? this->window : nullptr; }
    const T* Restart() override { return First(); }
    int32_t GetSourceKind() override { return source ? source->GetSourceKind() : 0; }
    int64_t GetByteSize() override { return source ? source->GetByteSize() : 0; }
    bool CanSeekBack(uint64_t position) override { return source && source->CanSeekBack(position + offset); }
    T CharBefore(uint64_t) override { return 0; }

    bool Load(uint64_t position) override
    {
        this->windowStart = this->windowEnd = position;
        if (!source)
            return false;
        const uint64_t stop =
            position < limit && limit - position > windowSize ? position + windowSize : limit;
        QoFrameBufferImpl<T>& from = *source;
        uint64_t end = position;
        while (end < stop)
        {
            const uint64_t at = offset + end;
            if (at < from.windowStart && !from.CanSeekBack(at))
            {
                // A source that cannot go back: only what it kept before its window.
                block[end - position] = from.CharBefore(at);
                ++end;
                continue;
            }
            if (!(from.window != nullptr && at >= from.windowStart && at < from.windowEnd) &&
                (!from.Load(at) || from.window == nullptr || at < from.windowStart || at >= from.windowEnd))
                break; // the source has ended
            const uint64_t run = std::min(stop - end, from.windowEnd - at);
            std::copy_n(from.window + (at - from.windowStart), run, block.get() + (end - position));
            end += run;
        }
        this->windowEnd = end;
        return end > position;
    }

private:
    Source source;
    std::unique_ptr<T[]> block;
    uint64_t windowSize;
    uint64_t offset;
    uint64_t limit;
};
