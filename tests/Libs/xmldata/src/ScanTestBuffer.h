#pragma once

// The buffer a scan reads, as the driver makes it: the history-keeping wrapper, with its keep-from
// mark at 0, over a stream shown in windows of the given size that cannot go back, or over memory
// for a window size of 0. Scanner tables run over every size in ScanWindowSizes and must give the
// same results at each.

#include <cstdint>
#include <string>

#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"

// 65536 stands for the window of a decoded file, 0 for a text in memory.
inline constexpr uint64_t ScanWindowSizes[] = {1, 2, 3, 7, 65536, 0};

inline QoRefHandle<QoFrameBufferCachedImpl<char16_t>> MakeScanBuffer(const std::u16string& text,
                                                                     uint64_t windowSize)
{
    QoRefHandle<QoFrameBufferImpl<char16_t>> source;
    if (windowSize == 0)
        source = new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true);
    else
        source = new WindowedTestBuffer<char16_t>(text, windowSize, false);
    source->First();
    QoRefHandle<QoFrameBufferCachedImpl<char16_t>> cached(
        new QoFrameBufferCachedImpl<char16_t>(source.GetPointer()));
    cached->SetKeepFromMark(0);
    return cached;
}
