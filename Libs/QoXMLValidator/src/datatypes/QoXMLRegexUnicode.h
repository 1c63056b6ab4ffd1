#pragma once

// The character data of patterns: the Unicode 4.1.0 blocks behind \p{IsX}, the general categories
// behind \p{X} and the multi-character escapes \s \S \i \I \c \C \d \D \w \W, each as a character
// class. Names match exactly and case-sensitively. A failed look-up returns false and leaves out
// as it was.

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClass.h"

// name: the block name without its "Is" prefix; a null pointer counts as empty text.
bool GetBlockClass(const char16_t* name, QoXMLRegexCharClass& out);
bool GetCategoryClass(const char16_t* name, QoXMLRegexCharClass& out);
// name: the one letter after the backslash.
bool GetMultiCharEscapeClass(const char16_t* name, QoXMLRegexCharClass& out);

// A character of the class, preferring a letter, digit, punctuation, separator or symbol so that
// sample texts stay readable; the class must not be empty.
char32_t GetSampleChar(const QoXMLRegexCharClass& charClass);
