/*
 * Counts a nesting level before testing it, so a refused level has to be taken back by hand.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerRecursionGuard.h"

QoXMLScannerRecursionGuard::QoXMLScannerRecursionGuard(QoXMLScannerState* scanState, uint64_t position)
    : state(scanState)
{
    // Depth 1500 still passes; 1501 throws and leaves 1500.
    if (++state->recursionDepth > QoXMLScannerState::RecursionLimit)
    {
        // The destructor does not run for a constructor that throws.
        state->LeaveProduction();
        throw QoXMLScannerError(u"Libs/QoXMLScanner/generated/QoXMLScannerImpl", 182, position, 0,
                                QoXMLScannerError::KindRecursionLimit, nullptr, nullptr);
    }
}
