#pragma once

// The name classes of XML 1.0 as runs of UTF-16 units, for code that builds range sets from them.

// Calls add(context, first, last) for each run of consecutive units, in ascending order, of the
// name-start characters (Letter, '_', ':') or, with nameChars, of the name characters (Letter,
// Digit, '.', '-', '_', ':', CombiningChar, Extender).
void ForEachXMLNameRun(bool nameChars, void (*add)(void* context, char16_t first, char16_t last), void* context);
