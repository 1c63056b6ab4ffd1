#pragma once
// One piece of a line whose characters share a style: the unit of a styled text drawn outside the
// editing component.

#include "Libs/qocore/QoString.h"

#include <cstdint>

struct ScintillaStyledRun
{
    QoString text;
    int32_t style = 0;
};
