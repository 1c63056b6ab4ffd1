#pragma once

// The text of the calling thread's last system error, as the failures of the input/output layer
// show it. Returns the error number.

#include <cstdint>

#include "Libs/qocore/QoString.h"

uint32_t GetIOErrorText(QoString& text);
