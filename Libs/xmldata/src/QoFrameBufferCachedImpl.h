#pragma once

// QoFrameBufferCachedImpl: wraps the input buffer of one scan and keeps the units already read, so
// that the backtracking scanner can go back to any earlier position even when the input comes in
// windows that cannot be loaded again (a decoded file, a stream). What must stay readable is told
// by the keep-from mark: builders move it forward past every completed node, so the history holds
// only the text still being built. A source that can load earlier windows itself (a buffer over
// memory) is passed through and nothing is copied.
//
// The history always holds the units just before the current window: positions
// [windowStart - historyLength, windowStart).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"

template <class T> class QoFrameBufferCachedImpl : public QoFrameBufferImpl<T>
{
public:
    // The keep-from mark that keeps nothing.
    static constexpr uint64_t KeepNothing = ~uint64_t(0);

    // The source must not be null. Shows the source's current window.
    explicit QoFrameBufferCachedImpl(QoFrameBufferImpl<T>* source);
    ~QoFrameBufferCachedImpl() override { std::free(history); }

    // Back to the start of the input. The history goes (and the mark with it) unless the mark is 0.
    const T* First() override;
    const T* Next() override;
    // Positions before the window are not loaded: they are read from the history.
    bool Load(uint64_t position) override;
    int32_t GetSourceKind() override { return source->GetSourceKind(); }
    int64_t GetByteSize() override { return source->GetByteSize(); }
    // As First, with the source read again from its beginning.
    const T* Restart() override;
    // The unit at a position before the window; 0 when the history no longer holds it.
    T CharBefore(uint64_t position) override;

    // Positions from the mark on stay readable after the window moves on; KeepNothing for none.
    void SetKeepFromMark(uint64_t position) noexcept { keepFrom = position; }
    uint64_t GetKeepFromMark() const noexcept { return keepFrom; }
    bool IsPassThrough() const noexcept { return passThrough; }
    uint64_t GetHistoryLength() const noexcept { return historyLength; }
    QoFrameBufferImpl<T>* GetSource() const noexcept { return source.GetPointer(); }

private:
    void CopyWindow();
    // Before the window moves on: keeps the units from the mark up to the window end.
    void KeepWindowInHistory();
    void DropHistoryUnlessMarkAtStart();

    QoRefHandle<QoFrameBufferImpl<T>> source;
    T* history = nullptr;
    uint64_t historyLength = 0;
    uint64_t historyCapacity = 0;
    uint64_t keepFrom = KeepNothing;
    bool passThrough;
};

template <class T>
QoFrameBufferCachedImpl<T>::QoFrameBufferCachedImpl(QoFrameBufferImpl<T>* source)
    : source(source), passThrough(source->CanSeekBack(0))
{
    CopyWindow();
}

template <class T> void QoFrameBufferCachedImpl<T>::CopyWindow()
{
    this->windowStart = source->windowStart;
    this->windowEnd = source->windowEnd;
    this->window = this->windowEnd > this->windowStart ? source->window : nullptr;
}

template <class T> void QoFrameBufferCachedImpl<T>::DropHistoryUnlessMarkAtStart()
{
    if (passThrough || keepFrom == 0)
        return;
    std::free(history);
    history = nullptr;
    historyLength = historyCapacity = 0;
    keepFrom = KeepNothing;
}

template <class T> const T* QoFrameBufferCachedImpl<T>::First()
{
    DropHistoryUnlessMarkAtStart();
    source->First();
    CopyWindow();
    return this->window;
}

template <class T> const T* QoFrameBufferCachedImpl<T>::Restart()
{
    DropHistoryUnlessMarkAtStart();
    source->Restart();
    CopyWindow();
    return this->window;
}

template <class T> const T* QoFrameBufferCachedImpl<T>::Next()
{
    if (!passThrough)
        KeepWindowInHistory();
    source->Next();
    CopyWindow();
    return this->window;
}

template <class T> void QoFrameBufferCachedImpl<T>::KeepWindowInHistory()
{
    const uint64_t start = this->windowStart;
    const uint64_t end = this->windowEnd;
    // After a rewind the history may still describe a later stretch; it then holds nothing usable.
    const uint64_t held = historyLength <= start ? start - historyLength : start;
    // Units dropped before the mark was moved back cannot be had again.
    const uint64_t from = keepFrom > held ? keepFrom : held;
    if (keepFrom == KeepNothing || from >= end)
    {
        historyLength = 0;
        return;
    }
    const uint64_t count = end - from;
    if (count > historyCapacity)
    {
        // Geometric growth: a long node read in small windows must not copy its history each time.
        const uint64_t capacity = count > 2 * historyCapacity ? count : 2 * historyCapacity;
        T* grown = static_cast<T*>(std::realloc(history, capacity * sizeof(T)));
        if (grown == nullptr)
            throw std::bad_alloc();
        history = grown;
        historyCapacity = capacity;
    }
    uint64_t kept = 0;
    if (from < start)
    {
        kept = start - from;
        std::memmove(history, history + (historyLength - kept), kept * sizeof(T));
    }
    const uint64_t windowFrom = from > start ? from : start;
    if (end > windowFrom)
        std::memcpy(history + kept, this->window + (windowFrom - start), (end - windowFrom) * sizeof(T));
    historyLength = count;
}

template <class T> bool QoFrameBufferCachedImpl<T>::Load(uint64_t position)
{
    if (passThrough)
    {
        const bool loaded = source->Load(position);
        CopyWindow();
        return loaded;
    }
    if (position == 0)
        First();
    else
        while (position >= this->windowEnd && Next() != nullptr)
        {
        }
    return this->InWindow(position);
}

template <class T> T QoFrameBufferCachedImpl<T>::CharBefore(uint64_t position)
{
    if (passThrough)
        return Load(position) && this->InWindow(position) ? this->window[position - this->windowStart] : T(0);
    if (position >= this->windowStart || historyLength > this->windowStart)
        return 0;
    const uint64_t index = position + historyLength - this->windowStart;
    return index < historyLength ? history[index] : T(0);
}
