#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"

namespace
{
constexpr int32_t PEReference = 61;
}

// White space, and while parameter-entity references are recognised, at most one reference with
// white space after it.
bool QoXMLScanner_SOrPEReference(uint64_t* position, QoXMLScannerState* state)
{
    uint64_t p = *position;
    bool consumed = false;
    if (QoXMLScanner_S(&p, state))
    {
        ++p;
        consumed = true;
    }
    if (state->parameterEntityDepth > 0)
    {
        state->SetFlag(QoXMLScannerState::FlagPETrying);
        // Reached through the table: the reference production lives with the declarations.
        const QoXMLScannerProductionFunction peReference = GetProductionFunction(PEReference);
        if (peReference != nullptr && peReference(&p, state))
        {
            ++p;
            state->SetFlag(QoXMLScannerState::FlagPEConsumed);
            consumed = true;
        }
        else
        {
            // A reference that is not there is no failure: the attempt leaves no trace.
            state->failure.ClearToNone();
        }
        state->ClearFlag(QoXMLScannerState::FlagPETrying);
        if (QoXMLScanner_S(&p, state))
        {
            ++p;
            consumed = true;
        }
    }
    if (!consumed)
        return false;
    *position = p - 1;
    return true;
}
