#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttValue.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Reference.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace
{
constexpr int32_t AttValue = 71;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_AttValue";

const int32_t ownScope[] = {AttValue, AttValue, 0};

// Token indices: 15 "&", 16 "&#", 17 "&#x", 33 the double quote, 34 "'", 39 [^<&"], 40 [^<&'].
const int32_t expectNothing[] = {End};
const int32_t expectQuote[] = {33, 34, End};
const int32_t expectInQuoted[] = {33, 15, 16, 17, 39, End};
const int32_t expectInApostrophed[] = {15, 16, 17, 34, 40, End};
} // namespace

bool QoXMLScanner_AttValueInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit,
                                 bool offerAtEnd)
{
    uint64_t p = *position;
    const uint64_t open = p;
    const char16_t quote = state->CharAt(p);
    const bool quoted = quote == u'"';
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnAttValueStart>(state, &p);
    for (;;)
    {
        ++p;
        // Printable ASCII straight from the window while no quote, '&' or '<' comes.
        if (const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
            buffer != nullptr && buffer->window != nullptr && p >= buffer->windowStart &&
            p < buffer->windowEnd)
        {
            const char16_t* const from = buffer->window + (p - buffer->windowStart);
            const char16_t* const end = buffer->window + (buffer->windowEnd - buffer->windowStart);
            p += static_cast<uint64_t>(QoXMLScanner_SkipPlainValueUnits(from, end, quote) - from);
        }
        const char16_t c = state->CharAt(p);
        if (c == quote)
            break;
        if (c == u'&')
        {
            // Under a scope naming Reference at the '&', which the reference closes again.
            if (!QoXMLScanner_ReferenceInline(&p, state, sourceUnit))
                return false;
            continue;
        }
        // Printable ASCII other than '<' is a Char of either value: no call for the common case.
        if (c >= 0x20 && c < 0x7F && c != u'<')
            continue;
        // The tests take either half of a surrogate pair as a Char; a lone surrogate fails here.
        if (!(quoted ? QoXMLScanner_IsAttValueCharQuot(&p, state)
                     : QoXMLScanner_IsAttValueCharApos(&p, state)))
        {
            state->OfferFailure(p, AttValue, quoted ? expectInQuoted : expectInApostrophed, sourceUnit,
                                __LINE__);
            return false;
        }
    }
    if (offerAtEnd)
        state->OfferFailure(p + 1, 0, expectNothing, sourceUnit, __LINE__);
    *position = p;
    state->SetLastMatch(AttValue, open, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnAttValueEnd>(state, &p);
    state->PopExpectedTokens(AttValue);
    return true;
}

// A quoted value run alone.
bool QoXMLScanner_AttValue(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, ownScope);
    uint64_t p = entry;
    bool matched = false;
    const char16_t c = state->CharAt(p);
    if (c != u'"' && c != u'\'')
        state->OfferFailure(p, AttValue, expectQuote, unit, __LINE__);
    else
        matched = QoXMLScanner_AttValueInline(&p, state, unit, true);
    if (matched)
        *position = p;
    state->scopes.Truncate(depth);
    return matched;
}
