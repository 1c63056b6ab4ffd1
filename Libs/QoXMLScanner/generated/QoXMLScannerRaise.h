#pragma once

// Reports one builder event the way every production does: only while events are on. Builders get
// a pointer to the production's position, which only SkipToMarkupBoundary moves.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

template <void (QoXMLScannerXMLBuilder::*Event)(QoXMLScannerState*, uint64_t*)>
inline void QoXMLScannerRaise(QoXMLScannerState* state, uint64_t* position)
{
    if (state->EventsOn() && state->builder != nullptr)
        (state->builder->*Event)(state, position);
}
