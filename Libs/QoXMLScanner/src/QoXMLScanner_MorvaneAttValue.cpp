#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttValue.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerQuotedBufferImpl.h"
#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"

namespace
{
constexpr int32_t MorvaneAttValue1 = 141;
constexpr int32_t MorvaneAttValue2 = 142;

// Puts the state's own buffer back however the scan ends; a builder may throw.
class OwnBufferRestorer
{
public:
    OwnBufferRestorer(QoXMLScannerState* state) : state(state), own(state->buffer) {}
    ~OwnBufferRestorer() { state->buffer = own; }
    OwnBufferRestorer(const OwnBufferRestorer&) = delete;
    OwnBufferRestorer& operator=(const OwnBufferRestorer&) = delete;

    const QoTextFrameBuffer& Own() const { return own; }

private:
    QoXMLScannerState* state;
    QoTextFrameBuffer own;
};

// Whether the text has a unit at the position: a 0 stored in it is a unit, the end is not.
bool HasUnitAt(QoXMLScannerState* state, uint64_t position)
{
    if (state->CharAt(position) != 0)
        return true;
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    return !(position >= buffer->windowStart && position == buffer->windowEnd);
}

// The whole text of the run between two quotes as an attribute value. The scan runs over the
// quoted text, whose positions are one more than the run's own: the closing quote of a whole value
// is the run's length + 1.
bool CheckAttValue(uint64_t* position, QoXMLScannerState* state, const char16_t* quote, int32_t production)
{
    uint64_t reached;
    uint64_t stop;
    {
        OwnBufferRestorer restorer(state);
        QoTextFrameBuffer quoted(new QoXMLScannerQuotedBufferImpl(restorer.Own(), quote, quote));
        QoFrameBufferCachedImpl<char16_t>* cache = new QoFrameBufferCachedImpl<char16_t>(quoted.GetPointer());
        // The value is read from its start: every unit stays readable.
        cache->SetKeepFromMark(0);
        state->buffer = QoTextFrameBuffer(cache);
        uint64_t p = 0;
        const bool matched = QoXMLScanner_AttValue(&p, state);
        const uint64_t e = matched ? p : state->failure.position;
        if (HasUnitAt(state, e + 1))
        {
            // Stopped at a unit of the text (an early quote, a '<', a broken reference): valid up
            // to the unit before it.
            reached = e - 2;
            stop = e - 1;
        }
        else if (matched)
        {
            reached = e - 2;
            stop = e - 2;
        }
        else
        {
            // A reference still open at the added closing quote ("a&b", "x&#"): the text ends
            // inside it, so the text is valid only up to the unit before its '&'.
            uint64_t ampersand = e - 1;
            while (ampersand > 1 && state->CharAt(ampersand) != u'&')
                --ampersand;
            reached = ampersand - 2;
            stop = e - 1;
        }
    }
    if (state->buffer)
        state->buffer->First();
    state->SetFailure(stop, production, state->failure.expectedTokens, QoXMLScannerAdditionalScannersUnit,
                      __LINE__);
    *position = reached;
    return true;
}
} // namespace

bool QoXMLScanner_MorvaneAttValue1(uint64_t* position, QoXMLScannerState* state)
{
    return CheckAttValue(position, state, u"\"", MorvaneAttValue1);
}

bool QoXMLScanner_MorvaneAttValue2(uint64_t* position, QoXMLScannerState* state)
{
    return CheckAttValue(position, state, u"'", MorvaneAttValue2);
}
