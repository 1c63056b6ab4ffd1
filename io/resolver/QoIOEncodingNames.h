#pragma once

// Tests on encoding names as ICU knows them. Names are ASCII; ICU gets the low 8 bits of each unit.

#include <cstdint>

#include "Libs/qocore/QoString.h"

// A null name is known (nothing asked for); an empty one is not.
bool IsKnownEncodingName(const char16_t* name);
// ICU's loose comparison (case, '-', '_' and spaces ignored), or b is one of a's aliases.
bool SameEncodingName(const char16_t* a, const char16_t* b);
// As SameEncodingName, but a null name is the same only as itself.
bool IsSameEncoding(const char16_t* a, const char16_t* b);
// UTF-8 and the UTF-16 and UTF-32 names with or without byte order.
bool IsUnicodeEncoding(const char16_t* name);
// "UTF-16" or "UTF-32": the byte order comes from a mark.
bool IsGenericUnicodeEncoding(const char16_t* name);
// The generic "UTF-16" and "UTF-32" with a little- (1) or big-endian (2) order named; any other
// name or order stays as it is.
QoString ResolveByteOrder(const char16_t* name, int32_t byteOrder);
