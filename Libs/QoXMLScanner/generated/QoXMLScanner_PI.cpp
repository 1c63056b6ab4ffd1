/*
 * Matches one processing instruction and, when events are on, reports its start, target and end to
 * the builder. A single cursor moves through opening, target, optional data and closing; the first
 * test that fails picks an expected-token list, and all failures leave through one exit. The
 * caller's position changes only on success, when it lands on the '>'.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PI.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t PI = 35;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_PI";
const int32_t scope[] = {PI, PI, 0};
const int32_t noTokens[] = {QoXMLScannerError::TokenListEnd};
const int32_t expectOpen[] = {3, QoXMLScannerError::TokenListEnd};           // "<?"
const int32_t expectQuestion[] = {7, QoXMLScannerError::TokenListEnd};       // "?"
const int32_t expectTarget[] = {14, QoXMLScannerError::TokenListEnd};        // PITarget
const int32_t expectEndOrBlank[] = {23, 5, QoXMLScannerError::TokenListEnd}; // "?>", S
const int32_t expectData[] = {31, QoXMLScannerError::TokenListEnd};          // the PI data expression
const int32_t expectEnd[] = {23, QoXMLScannerError::TokenListEnd};           // "?>"
const int32_t expectClose[] = {10, QoXMLScannerError::TokenListEnd};         // ">"
} // namespace

bool QoXMLScanner_PI(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    const int32_t* failed = nullptr;
    uint64_t line = 0;
    // Each ++p runs only after the test before it has passed, so on failure p is already the place
    // to report.
    if (state->CharAt(p) != u'<')
        failed = expectOpen, line = __LINE__;
    else if (state->CharAt(++p) != u'?')
        failed = expectQuestion, line = __LINE__;
    else if (!QoXMLScanner_PITarget(&++p, state))
        failed = expectTarget, line = __LINE__;
    if (failed == nullptr)
    {
        if (state->EventsOn())
        {
            // Sent before the closing is checked, so a builder can get a start and target for an
            // instruction that then fails.
            state->builder->OnPIStart(state, &p);
            state->builder->OnPITarget(state, &p);
        }
        ++p;
        // A '?' right after the target means there is no data: in "<?a?>" p is 3 here and 4 at the
        // '>'.
        if (state->CharAt(p) != u'?')
        {
            // Each matcher stops on its last character, hence the ++p before the next part: in
            // "<?a b?>" p goes 3 (blank), 4 ('b'), 5 ('?'), then 6 ('>').
            if (!QoXMLScanner_S(&p, state))
                failed = expectEndOrBlank, line = __LINE__;
            else if (!QoXMLScanner_ScanPIData(&++p, state))
                failed = expectData, line = __LINE__;
            else if (state->CharAt(++p) != u'?')
                failed = expectEnd, line = __LINE__;
        }
        if (failed == nullptr && state->CharAt(++p) != u'>')
            failed = expectClose, line = __LINE__;
    }
    if (failed != nullptr)
    {
        state->OfferFailure(p, PI, failed, unit, line);
        state->scopes.Truncate(depth);
        return false;
    }
    state->OfferFailure(p + 1, 0, noTokens, unit, __LINE__);
    *position = p;
    // Recorded before OnPIEnd, so the span is in place when the builder runs.
    state->SetLastMatch(PI, entry, p);
    if (state->EventsOn())
        state->builder->OnPIEnd(state, position);
    state->scopes.Truncate(depth);
    return true;
}
