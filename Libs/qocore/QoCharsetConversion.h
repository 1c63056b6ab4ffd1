#pragma once

// Conversions between UTF-16 text and byte text in a character set named as ICU knows it
// ("utf-8", "ISO-8859-1", "Shift_JIS" ...). Each call opens its own converter. The only failure
// reported is -1 for a converter name that cannot be opened; unmappable or malformed input is
// converted with ICU's substitution. Buffers made here come from operator new[] and are the
// caller's to delete[]. A negative length counts as 0.

class QoString;

// Bytes of length units of text, always followed by a zero byte in the new buffer *out.
int ConvertWideToBytesNew(const char16_t* text, int length, char** out, const char16_t* converterName);
int ConvertWideToBytes(const char16_t* text, char** out, const char16_t* converterName);

// Units written into dest; a zero unit follows when there is room. A result above capacity is the
// size the text needs (only capacity units were written).
int ConvertBytesToWide(const char* bytes, int length, char16_t* dest, int capacity,
                       const char16_t* converterName);
// Into a new zero-terminated buffer *out.
int ConvertBytesToWideNew(const char* bytes, int length, char16_t** out, const char16_t* converterName);
int ConvertStringToWideNew(const char* text, char16_t** out, const char16_t* converterName);
// Into the string's own buffer. The string's length is counted up to the first zero unit.
int ConvertBytesToQoString(const char* bytes, int length, QoString& out, const char16_t* converterName);
