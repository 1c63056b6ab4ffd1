#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

namespace
{
constexpr int32_t Name = 90;
const int32_t scope[] = {Name, 0};
} // namespace

namespace QoXMLScannerNameDetail
{
// The ASCII name characters, which every edition's tables agree on: tested here without a call.
constexpr bool IsASCIILetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

constexpr bool IsASCIINameChar(char16_t c)
{
    return IsASCIILetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_' || c == u':';
}

// The same as a table: one load per character in the loop over the window.
struct ASCIINameChars
{
    bool is[128] = {};
    constexpr ASCIINameChars()
    {
        for (char16_t c = 0; c < 128; ++c)
            is[c] = IsASCIINameChar(c);
    }
};
constexpr ASCIINameChars asciiNameChars;
} // namespace QoXMLScannerNameDetail

// ('_' | ':' | Letter) NameChar*. A failure replaces the record whatever it held, naming Name.
bool QoXMLScanner_Name(uint64_t* position, QoXMLScannerState* state)
{
    // Nothing below reads the scopes: the scope of this production is never opened.
    const uint64_t entry = *position;
    const char16_t first = state->CharAt(entry);
    if (first != u'_' && first != u':' && !QoXMLScannerNameDetail::IsASCIILetter(first) &&
        (first < 0x80 || !QoXMLScanner_Letter(position, state)))
    {
        state->SetFailure(entry, Name, nullptr, u"Libs/QoXMLScanner/generated/QoXMLScanner_Name", __LINE__);
        return false;
    }
    uint64_t p = entry + 1;
    bool ended = false;
    // ASCII straight from the window; the loop below takes over at its end or at another character.
    if (const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
        buffer != nullptr && buffer->window != nullptr && p >= buffer->windowStart && p < buffer->windowEnd)
    {
        const char16_t* window = buffer->window;
        const uint64_t windowStart = buffer->windowStart;
        const char16_t* at = window + (p - windowStart);
        const char16_t* const end = window + (buffer->windowEnd - windowStart);
        while (at < end && *at < 128 && QoXMLScannerNameDetail::asciiNameChars.is[*at])
            ++at;
        p = windowStart + static_cast<uint64_t>(at - window);
        // Any other ASCII unit ends the name.
        ended = at < end && *at < 0x80;
    }
    while (!ended)
    {
        const char16_t c = state->CharAt(p);
        if (c < 0x80 ? !QoXMLScannerNameDetail::IsASCIINameChar(c) : !QoXMLScanner_NameChar(&p, state))
            break;
        ++p;
    }
    *position = p - 1;
    state->SetLastMatch(Name, entry, *position);
    state->PushPopExpectedTokens(scope);
    return true;
}
