/*
 * Matches a list of name tokens and reports each one as soon as it is read. The loop alternates
 * between a token and a single space until something other than a space follows. On failure the
 * caller's position is unchanged, but tokens already reported are not taken back.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t Nmtokens = 28;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_Nmtokens";
const int32_t scope[] = {Nmtokens, Nmtokens, 0};
const int32_t expectNmtoken[] = {100, QoXMLScannerError::TokenListEnd};
const int32_t expectBlank[] = {QoXMLScannerTokenBlank, QoXMLScannerError::TokenListEnd};
} // namespace

// Nmtoken (#x20 Nmtoken)*: exactly one space between tokens, and a space must be followed by one.
bool QoXMLScanner_Nmtokens(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    if (!QoXMLScanner_Nmtoken(&p, state))
    {
        state->OfferFailure(p, Nmtokens, expectNmtoken, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    for (;;)
    {
        if (state->EventsOn())
            state->builder->OnNmtoken(state, &p);
        // last keeps the end of the token, since p moves on to look for the space and the list may
        // end here.
        const uint64_t last = p;
        ++p;
        if (state->CharAt(p) != u' ')
        {
            // A list that ends well still offers a record that a blank could have continued it.
            state->OfferFailure(p, Nmtokens, expectBlank, unit, __LINE__);
            *position = last;
            state->SetLastMatch(Nmtokens, entry, last);
            state->scopes.Truncate(depth);
            return true;
        }
        ++p;
        // After a space there is no way back to the shorter list. For "a  b" from 0, the second
        // space at 2 is no token, so the whole list fails there, as it does for a trailing space.
        if (!QoXMLScanner_Nmtoken(&p, state))
        {
            state->OfferFailure(p, Nmtokens, expectNmtoken, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
    }
}
