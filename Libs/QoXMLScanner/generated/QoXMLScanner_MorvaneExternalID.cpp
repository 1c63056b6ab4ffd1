/*
 * Matches an external identifier: SYSTEM with one part after it, or PUBLIC with two. The entry
 * function gives ExternalIDBody to RunTolerant, and that wrapper calls the shared
 * MorvaneExternalIDBody with publicOnly false, so here a system part must follow the public one.
 * Between steps p stands on the last character taken, and ++p moves on to the next part.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneExternalID.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTolerantSteps.h"

namespace
{
using namespace QoXMLScannerTolerantSteps;
constexpr const char16_t* externalIDUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneExternalID";
const int32_t externalIDScope[] = {ExternalID, 0};

bool ExternalIDBody(uint64_t& p, QoXMLScannerState* state, int32_t& stopProduction)
{
    return MorvaneExternalIDBody(p, state, false, stopProduction, externalIDUnit);
}
} // namespace

bool MorvaneExternalIDBody(uint64_t& p, QoXMLScannerState* state, bool publicOnly, int32_t& stopProduction,
                           const char16_t* unit)
{
    const char16_t c = state->CharAt(p);
    if (c == u'S')
    {
        if (!QoXMLScannerSteps::MatchKeywordLetters(p, state, u"YSTEM", ExternalID, unit, __LINE__) ||
            !BlankAfter(p, state, ExternalID, unit))
            return false;
        // BlankAfter leaves p on the last blank, so the system part starts one further on.
        ++p;
        return SystemPartAt(p, state, ExternalID, unit);
    }
    if (c != u'P')
        return QoXMLScannerSteps::Fail(state, p, ExternalID, QoXMLScannerSteps::expectPublicSystem, unit,
                                       __LINE__);
    if (!QoXMLScannerSteps::MatchKeywordLetters(p, state, u"UBLIC", ExternalID, unit, __LINE__) ||
        !BlankAfter(p, state, ExternalID, unit))
        return false;
    ++p;
    if (!PublicPartAt(p, state, PubidLiteral, unit))
        return false;
    if (publicOnly)
    {
        // Without white space the public literal ends the identifier; with it a system part must follow.
        uint64_t q = p + 1;
        // The blank is tried on the copy q. Without one, p stays on the last character of the
        // public part, so PUBLIC "a"> ends at the closing quote.
        if (!QoXMLScanner_S(&q, state))
        {
            stopProduction = PubidLiteral;
            return true;
        }
        p = q;
    }
    else if (!BlankAfter(p, state, PubidLiteral, unit))
    {
        return false;
    }
    ++p;
    // Once the public part is taken, the steps after it get PubidLiteral instead of ExternalID as
    // the production to report.
    return SystemPartAt(p, state, PubidLiteral, unit);
}

// 'PUBLIC' S L S T | 'SYSTEM' S T, L and T standing for a literal or a parameter-entity reference.
bool QoXMLScanner_MorvaneExternalID(uint64_t* position, QoXMLScannerState* state)
{
    return RunTolerant(position, state, externalIDScope, ExternalID, externalIDUnit, ExternalIDBody);
}
