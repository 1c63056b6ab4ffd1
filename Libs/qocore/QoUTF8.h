#pragma once

// UTF-8 <-> UTF-16 at the Linux boundary. Invalid input never fails: ill-formed UTF-8 is replaced by
// U+FFFD per maximal subpart (as Python's "replace" handler does) and lone surrogates are encoded
// as U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace QoUTF8
{
// Number of UTF-8 bytes of the UTF-16 text.
size_t EncodedLength(const char16_t* text, size_t count) noexcept;
// Writes the UTF-8 bytes; out must hold EncodedLength(text, count) bytes. Returns the byte count.
size_t Encode(const char16_t* text, size_t count, char* out) noexcept;
std::string Encode(std::u16string_view text);

// Number of UTF-16 units the bytes decode to.
size_t DecodedLength(const char* bytes, size_t count) noexcept;
// Writes the UTF-16 units; out must hold DecodedLength(bytes, count) units. Returns the unit count.
size_t Decode(const char* bytes, size_t count, char16_t* out) noexcept;
std::u16string Decode(std::string_view bytes);
} // namespace QoUTF8
