#pragma once

// Counts one level of element nesting for the element and content productions and takes it back on
// every way out, an exception included. Past the limit it throws a recursion-limit error, so deep
// input ends the scan with a message instead of overflowing the stack.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

class QoXMLScannerRecursionGuard
{
public:
    // Throws QoXMLScannerError of kind 4 at position when the depth after the increment exceeds
    // the limit; the depth is then already taken back.
    QoXMLScannerRecursionGuard(QoXMLScannerState* state, uint64_t position);
    ~QoXMLScannerRecursionGuard() { state->LeaveProduction(); }
    QoXMLScannerRecursionGuard(const QoXMLScannerRecursionGuard&) = delete;
    QoXMLScannerRecursionGuard& operator=(const QoXMLScannerRecursionGuard&) = delete;

private:
    QoXMLScannerState* state;
};
