#pragma once

// Bracketed character class expressions of patterns: groups, negation, ranges, escapes and class
// subtraction, read by a small state machine over zero-terminated UTF-16 text. A surrogate pair
// is one character. Failures report the position of the offending character; nothing throws.

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClass.h"

enum class QoXMLRegexItemKind
{
    ItemChar = 0,   // one character, literal (not '-') or a single-character escape
    ItemHyphen = 1, // an unescaped '-'
    ItemClass = 2,  // a multi-character, category or block escape
};

struct QoXMLRegexCharClassItem
{
    const char16_t* start = nullptr; // the item's first character (the backslash of an escape)
    QoXMLRegexCharClass charClass;
    QoXMLRegexItemKind kind = QoXMLRegexItemKind::ItemChar;
    bool first = false; // the first item of its group
};

// position: at the '['. True: charClass holds the set and position is just after the closing ']'.
// False: position is the error position and charClass is to be discarded.
bool ParseCharClassExpr(const char16_t*& position, QoXMLRegexCharClass& charClass);

// position: at the item's first character. True: position is at the item's last character.
bool ParseCharClassItem(const char16_t*& position, QoXMLRegexCharClassItem& item, bool first);

// The character a single-character escape stands for, or 0 when the letter makes none.
char16_t GetSingleCharEscape(char16_t letter);

// The class of \p{name} or \P{name}: a block when the name begins with "Is", else a category.
bool GetPropertyEscapeClass(const char16_t* name, bool complement, QoXMLRegexCharClass& out);
