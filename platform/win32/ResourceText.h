#pragma once

// The string table's texts read where the table keeps them, without a copy.

#include <string_view>

#include "platform/win32/WinTypes.h"

struct QoStringResourceEntry;

// The string-table entry of the first module in search order (main module, then registration order)
// that holds the id, or null.
const QoStringResourceEntry* QoFindStringResourceEntry(UINT id);
// The text of that entry (what LoadString copies), or the empty text.
std::u16string_view QoStringResourceText(UINT id);
