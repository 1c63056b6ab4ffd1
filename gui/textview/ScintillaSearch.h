#pragma once

// The searches of the editing component run over its text as UTF-16 with Boost.Regex and ICU. A
// pattern in the component's syntax becomes a Perl pattern here: \( \) group, \1 to \9 refer back,
// \< and \> are the start and end of a word, ^ and $ anchor at a line's start and end, [ ] is a set,
// . is one character (never a line end), * and + repeat; every other character stands for itself.
// A plain pattern matches its characters literally.

#include <string>
#include <string_view>

std::u16string ScintillaTranslatePattern(std::u16string_view pattern, bool regularExpression);
// A word character of the searches' whole-word and word-boundary rules.
bool ScintillaIsWordChar(char16_t ch);
