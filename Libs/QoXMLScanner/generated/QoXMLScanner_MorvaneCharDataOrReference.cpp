/*
 * Takes character data and references for as long as they follow one another. The first item must
 * match or the whole production fails; after it, the first item that does not match simply ends
 * the run. ScanItem does the work for both cases, and the position moves only on success.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneCharDataOrReference.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharData.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Reference.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t MorvaneCharDataOrReference = 133;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneCharDataOrReference";
const int32_t scope[] = {MorvaneCharDataOrReference, 0};

// One reference or one run of character data at p, left on its last unit.
bool ScanItem(uint64_t& p, QoXMLScannerState* state)
{
    if (state->CharAt(p) == u'&')
        return QoXMLScanner_ReferenceInline(&p, state, unit);
    if (!QoXMLScanner_CharData(&p, state))
        return false;
    if (state->EventsOn())
        state->builder->OnCharDataRun(state, &p);
    return true;
}
} // namespace

bool QoXMLScanner_MorvaneCharDataOrReference(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    // White space is skipped before the first item only and reaches no OnCharDataRun call from
    // here, though the last match still starts at entry. If no item follows it, the production
    // fails.
    if (state->CharAt(p) != u'&' && QoXMLScanner_S(&p, state))
        ++p;
    if (!ScanItem(p, state))
    {
        // No list: the message names the production itself.
        state->OfferFailure(p, MorvaneCharDataOrReference, nullptr, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    for (;;)
    {
        // Each try runs on a copy, so a failed one leaves p on the last unit of the last good
        // item.
        uint64_t next = p + 1;
        if (!ScanItem(next, state))
            break;
        p = next;
    }
    state->OfferFailure(p + 1, MorvaneCharDataOrReference, nullptr, unit, __LINE__);
    *position = p;
    state->SetLastMatch(MorvaneCharDataOrReference, entry, p);
    state->scopes.Truncate(depth);
    return true;
}
