/*
 * Presents three pieces of text as one run of positions by changing what the inherited window
 * points at. First puts the window on the prefix, Next moves it one window on, and Load drives
 * both until the wanted position is reached. With a quote on each side of ab, the windows are
 * [0,1), [1,3) and [3,4). The methods share phase, offset and underlyingEnd, which must change
 * together with the window.
 */
#include "Libs/QoXMLScanner/src/QoXMLScannerQuotedBufferImpl.h"

QoXMLScannerQuotedBufferImpl::QoXMLScannerQuotedBufferImpl(const QoTextFrameBuffer& underlying,
                                                           const char16_t* prefix, const char16_t* suffix)
    : underlying(underlying), prefix(prefix ? prefix : u""), suffix(suffix ? suffix : u"")
{
    First();
}

void QoXMLScannerQuotedBufferImpl::Show(const char16_t* data, uint64_t start, uint64_t end)
{
    windowStart = start;
    windowEnd = end;
    window = end > start ? data : nullptr;
}

void QoXMLScannerQuotedBufferImpl::ShowSuffix()
{
    phase = PhaseSuffix;
    offset = static_cast<uint64_t>(prefix.GetLength()) + underlyingEnd;
    Show(suffix.c_str(), offset, offset + static_cast<uint64_t>(suffix.GetLength()));
}

const char16_t* QoXMLScannerQuotedBufferImpl::First()
{
    phase = PhasePrefix;
    offset = 0;
    Show(prefix.c_str(), 0, static_cast<uint64_t>(prefix.GetLength()));
    // An empty prefix is no window of its own: position 0 must be readable after a rewind.
    if (window == nullptr)
        return Next();
    return window;
}

const char16_t* QoXMLScannerQuotedBufferImpl::Restart()
{
    if (underlying)
        underlying->Restart();
    return First();
}

const char16_t* QoXMLScannerQuotedBufferImpl::Next()
{
    switch (phase)
    {
    case PhasePrefix:
    {
        phase = PhaseUnderlying;
        offset = static_cast<uint64_t>(prefix.GetLength());
        // Drops the length left by an earlier pass: ShowSuffix adds it to the prefix length, so an
        // empty text must count as 0.
        underlyingEnd = 0;
        const char16_t* data = underlying ? underlying->First() : nullptr;
        if (data == nullptr)
        {
            // An empty text between prefix and suffix: the suffix follows at once.
            ShowSuffix();
        }
        else
        {
            underlyingEnd = underlying->windowEnd;
            Show(data, offset + underlying->windowStart, offset + underlying->windowEnd);
        }
        break;
    }
    case PhaseUnderlying:
    {
        // Needs no null test: without an underlying buffer the prefix case goes straight to the
        // suffix phase.
        const char16_t* data = underlying->Next();
        if (data == nullptr)
        {
            ShowSuffix();
        }
        else
        {
            underlyingEnd = underlying->windowEnd;
            Show(data, offset + underlying->windowStart, offset + underlying->windowEnd);
        }
        break;
    }
    default:
        // Leaves an empty window at the end position; a null window in the suffix phase is what
        // stops the loop in Load.
        Show(nullptr, windowEnd, windowEnd);
        break;
    }
    return window;
}

bool QoXMLScannerQuotedBufferImpl::CanSeekBack(uint64_t /*position*/)
{
    // The position does not matter, because Load goes back through First whatever the distance.
    return !underlying || underlying->CanSeekBack(0);
}

bool QoXMLScannerQuotedBufferImpl::Load(uint64_t position)
{
    if (position < windowStart)
        First();
    while (position >= windowEnd)
    {
        if (phase == PhaseSuffix && window == nullptr)
            break;
        Next();
    }
    return InWindow(position);
}
