#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharData.h"

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t CharData = 39;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_CharData";
const int32_t scope[] = {CharData, CharData, 0};
const int32_t expectCharData[] = {20, QoXMLScannerError::TokenListEnd};
const int32_t noTokens[] = {QoXMLScannerError::TokenListEnd};
} // namespace

bool QoXMLScanner_CharData(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    // Content tries character data before every child element: at a '<' the run is refused at once,
    // leaving what the scan below would leave.
    if (state->CharAt(entry) == u'<')
    {
        state->SetFlag(QoXMLScannerState::FlagWhitespaceOnly);
        state->OfferFailure(entry, CharData, expectCharData, unit, __LINE__);
        return false;
    }
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    if (!QoXMLScanner_ScanCharData(&p, state))
    {
        state->OfferFailure(entry, CharData, expectCharData, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    // The last match still describes what came before the run.
    if (state->EventsOn())
        state->builder->OnCharDataRun(state, &p);
    state->OfferFailure(p + 1, 0, noTokens, unit, __LINE__);
    state->SetLastMatch(CharData, entry, p);
    *position = p;
    if (state->EventsOn())
        state->builder->OnCharData(state, position);
    state->scopes.Truncate(depth);
    return true;
}
