#pragma once

// Three small colourisers for path expressions, none with a fold routine: lexer 63 "xpath" (a unit
// found in keyword list 0), lexer 66 "xpath2" (words of three lists, comments, variables and
// attribute names) and lexer 67 "idc" (the separators of identity-constraint paths).

#include "gui/textview/lexers/QoLexerCommon.h"
#include "gui/textview/lexers/QoXMLLexer.h"

enum QoXPath2Style : int
{
    XPATH2_STYLE_DEFAULT = 0,
    XPATH2_STYLE_LIST0 = 1,
    XPATH2_STYLE_LIST2 = 2,
    XPATH2_STYLE_LIST1 = 3,
    XPATH2_STYLE_COMMENT = 4,
    XPATH2_STYLE_VARIABLE = 5,
    XPATH2_STYLE_ATTRIBUTE = 6,
};

enum QoXPathLexerId : int
{
    QoXPathLexerId = 63,
    QoXPath2LexerId = 66,
    QoIdentityPathLexerId = 67,
};

namespace QoXPathLexers
{
// Lexer 63: each unit alone is looked up in keywords[0]: style 1 when found, else 0.
QoLexedRange ColouriseXPath(QoLexerTarget& target, long long start, long long length,
                            const QoLexerKeywords& keywords);
// Lexer 66 (initStyle the style of the unit before start; a comment is styled again from its start).
QoLexedRange ColouriseXPath2(QoLexerTarget& target, long long start, long long length, int initStyle,
                             const QoLexerKeywords& keywords);
// Lexer 67: each "/" and "|" style 1, the runs between them 0 (the first run keeps initStyle).
QoLexedRange ColouriseIdentityPath(QoLexerTarget& target, long long start, long long length, int initStyle);
} // namespace QoXPathLexers
