#pragma once

// The program's encoding ids and the names that go with them: the canonical name written into XML
// declarations and handed to converters, the display name shown in encoding lists, and the aliases
// by which a name from outside is recognised.

#include <cstddef>

struct QoEncodingEntry
{
    int id;
    const char16_t* name; // canonical
    const char16_t* displayName;
    const char16_t* aliases; // ';'-separated, upper case
    bool byteOrderSuffix;    // a trailing "LE"/"BE" on one of its names still names it
};

// The rows in their fixed order (encoding lists show them in this order).
inline constexpr size_t EncodingTableSize = 39;
extern const QoEncodingEntry EncodingTable[EncodingTableSize];

// Canonical and display name of an id, or null; 42 is read as 41.
const char16_t* GetEncodingName(int id);
const char16_t* GetEncodingDisplayName(int id);
// The id that the whole name stands for, or 0. Case is ignored and '_' is read as '-'. A name is
// a row's canonical name or alias, an alias behind "X-", a number alias behind a registry or
// vendor prefix ("ISO8859-1", "cp1251", "IBM037"), any of these with the year of the standard's
// edition (":1987"), and for the wide encodings also with the byte order ("UTF-16LE").
int GetEncodingIdFromName(const char16_t* name);
// The id of a font's Windows character set, or defaultId for a character set not in the table.
int GetEncodingIdFromCharset(unsigned charset, int defaultId);

// Conversions through two program-wide buffers of 512 characters: each call overwrites the
// previous result, so use or copy it first (one thread only). Longer texts are cut to 511.
// Narrowing keeps the low 8 bits of each unit; widening extends each byte without sign.
const char* NarrowToStaticBuffer(const char16_t* text);
const char16_t* WidenToStaticBuffer(const char* text);
