/*
 * Matches literals, parameter-entity references and white space for declarations that accept a
 * reference in place of a literal. A step that matches leaves the position on the last character
 * it took, so the next one starts one further on. RunTolerant puts a scope, a last match and an
 * end offer around a caller's body.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerTolerantSteps.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneSystemLiteral.h"

namespace QoXMLScannerTolerantSteps
{
const int32_t expectLiteralOrReference[] = {33, 34, 55, QoXMLScannerSteps::End};

bool ReferenceAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    uint64_t q = p;
    if (!QoXMLScannerEntitySteps::PEReferenceAt(q, state, unit))
        return false;
    // PEReferenceAt ends one past the ';': for "%a;" at 4, q comes back as 7 and p becomes 6.
    p = q - 1;
    return true;
}

bool PublicPartAt(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit)
{
    // A broken reference is not tried again as a literal, and its failure is not offered under the
    // caller's production.
    if (state->CharAt(p) == u'%')
        return ReferenceAt(p, state, unit);
    return QoXMLScannerSteps::PubidLiteralAt(p, state, production, expectLiteralOrReference, unit);
}

bool SystemPartAt(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit)
{
    // The copy keeps p on the first character, however far the literal got before it failed.
    uint64_t q = p;
    if (!QoXMLScanner_MorvaneSystemLiteral(&q, state))
        return QoXMLScannerSteps::Fail(state, p, production, expectLiteralOrReference, unit, __LINE__);
    p = q;
    return true;
}

bool BlankAfter(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit)
{
    // With p on 7 and blanks at 8 and 9, S runs from 8 and p ends on 9.
    uint64_t q = p + 1;
    if (!QoXMLScanner_S(&q, state))
        return QoXMLScannerSteps::Fail(state, p + 1, production, QoXMLScannerSteps::expectS, unit, __LINE__);
    p = q;
    return true;
}

bool RunTolerant(uint64_t* position, QoXMLScannerState* state, const int32_t* scope, int32_t production,
                 const char16_t* unit,
                 bool (*body)(uint64_t& p, QoXMLScannerState* state, int32_t& stopProduction))
{
    const uint64_t start = *position;
    const size_t depth = QoXMLScannerSteps::Open(state, start, scope);
    uint64_t p = start;
    int32_t stopProduction = 0;
    const bool matched = body(p, state, stopProduction);
    if (matched)
    {
        state->SetLastMatch(production, start, p);
        if (stopProduction == 0)
            state->OfferFailure(p + 1, 0, QoXMLScannerSteps::nothingExpected, unit, __LINE__);
        else
            state->OfferFailure(p + 1, stopProduction, QoXMLScannerSteps::expectS, unit, __LINE__);
        *position = p;
    }
    // Scopes that a failed body left open are dropped here too; *position has not moved then.
    state->scopes.Truncate(depth);
    return matched;
}
} // namespace QoXMLScannerTolerantSteps
