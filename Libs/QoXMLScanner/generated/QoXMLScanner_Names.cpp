#include "Libs/QoXMLScanner/generated/QoXMLScanner_Names.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

namespace
{
constexpr int32_t Names = 95;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_Names";

const int32_t ownScope[] = {Names, Names, 0};
// Token index 8: Name.
const int32_t expectName[] = {8, End};
const int32_t expectBlank[] = {QoXMLScannerTokenBlank, End};
} // namespace

// Name (#x20 Name)*: names separated by exactly one space, and a space must be followed by a name.
bool QoXMLScanner_Names(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, ownScope);
    uint64_t p = entry;
    if (!QoXMLScanner_Name(&p, state))
    {
        state->OfferFailure(entry, Names, expectName, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    for (;;)
    {
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
        const uint64_t last = p;
        if (state->CharAt(last + 1) != u' ')
        {
            state->OfferFailure(last + 1, Names, expectBlank, unit, __LINE__);
            *position = last;
            state->SetLastMatch(Names, entry, last);
            state->scopes.Truncate(depth);
            return true;
        }
        p = last + 2;
        if (!QoXMLScanner_Name(&p, state))
        {
            // No stepping back before the space: the text fails as a whole, and Name has recorded where.
            state->OfferFailure(last + 1, Names, expectName, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
    }
}
