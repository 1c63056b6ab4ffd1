#pragma once

// The character classes of XML 1.0 (Appendix B) over single UTF-16 units. A surrogate unit belongs
// to no class: the units of a pair are tested one by one, never combined.

bool IsXMLLetter(char16_t ch) noexcept; // BaseChar or Ideographic
bool IsXMLIdeographic(char16_t ch) noexcept;
bool IsXMLCombiningChar(char16_t ch) noexcept;
bool IsXMLDigit(char16_t ch) noexcept;
bool IsXMLExtender(char16_t ch) noexcept;
