#pragma once

// A frame buffer over a text shown in windows of a fixed size, as a reader of a stream shows it:
// Load only moves forward unless seeking back is allowed, and the positions before the window are
// answered by CharBefore from a short history.

#include <string>
#include <utility>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"

template <class T> class WindowedTestBuffer : public QoFrameBufferImpl<T>
{
public:
    WindowedTestBuffer(std::basic_string<T> content, uint64_t windowSize, bool seekBack)
        : content(std::move(content)), windowSize(windowSize), seekBack(seekBack)
    {
    }

    const T* First() override
    {
        ++restarts;
        Show(0);
        return this->windowEnd > this->windowStart ? this->window : nullptr;
    }
    const T* Next() override
    {
        Show(this->windowEnd);
        return this->windowEnd > this->windowStart ? this->window : nullptr;
    }
    bool Load(uint64_t position) override
    {
        ++loads;
        if (position < this->windowStart)
            First();
        while (position >= this->windowEnd)
            if (Next() == nullptr)
                return false;
        return true;
    }
    int32_t GetSourceKind() override { return QoFrameBufferImpl<T>::SourceLocation; }
    int64_t GetByteSize() override { return -1; }
    const T* Restart() override { return First(); }
    bool CanSeekBack(uint64_t) override { return seekBack; }
    T CharBefore(uint64_t position) override
    {
        ++historyReads;
        return position + 1 == this->windowStart ? content[position] : T(0);
    }

    std::basic_string<T> content;
    uint64_t windowSize;
    bool seekBack;
    int loads = 0;
    int restarts = 0;
    int historyReads = 0;

private:
    void Show(uint64_t start)
    {
        const uint64_t size = content.size();
        this->windowStart = start < size ? start : size;
        this->windowEnd = start + windowSize < size ? start + windowSize : size;
        this->window = this->windowEnd > this->windowStart ? content.data() + this->windowStart : nullptr;
    }
};
