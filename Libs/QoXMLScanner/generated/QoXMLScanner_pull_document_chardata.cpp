/*
 * Scans a run of character data and references as one pull item. The loop takes a reference when
 * the unit is '&' and a CharData piece otherwise, reports each reference as it goes, and raises
 * OnPullCharData once for the whole run. Positions are inclusive: last is the final unit taken,
 * and the next piece starts one past it.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_pull_document.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerReferenceBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharData.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t CharData = 98;
constexpr int32_t Reference = 20;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_document_chardata";
const int32_t scope[] = {CharData, CharData, 0};
const int32_t expectRun[] = {15, 16, 17, 20, End}; // "&", "&#", "&#x", CharData
} // namespace

// (CharData | Reference)+ as one run
bool QoXMLScanner_pull_document_chardata(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    uint64_t last = entry;
    bool any = false;
    for (;;)
    {
        // The scanners move only this copy, so a piece that fails part-way leaves last on the
        // previous complete piece.
        uint64_t q = p;
        if (state->CharAt(p) == u'&')
        {
            QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnReferenceStart>(state, &q);
            // A broken reference after a complete token ends the run before it: the next step meets it.
            if (!QoXMLScannerReferenceBody::ScanAfterAmpersand(q, state, unit))
                break;
            state->SetLastMatch(Reference, p, q);
            QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnReference>(state, &q);
        }
        else if (!QoXMLScanner_CharData(&q, state))
            break;
        last = q;
        p = q + 1;
        any = true;
    }
    if (!any)
    {
        Fail(state, entry, CharData, expectRun, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    state->OfferFailure(last + 1, 0, nothingExpected, unit, __LINE__);
    // Replaces the match set for a reference in the loop, so that OnPullCharData is raised with
    // the whole run as the last match: "a&b;c" gives all five units.
    state->SetLastMatch(CharData, entry, last);
    *position = last;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPullCharData>(state, position);
    state->scopes.Truncate(depth);
    return true;
}
