#pragma once

// The JSON colouriser and fold routine, lexer 68 "json". A string is coloured as an object key or
// as a value by what stands around it.

#include "gui/textview/lexers/QoLexerCommon.h"
#include "gui/textview/lexers/QoXMLLexer.h"

enum QoJSONStyle : int
{
    JSON_STYLE_DEFAULT = 0,
    JSON_STYLE_KEY = 1,
    JSON_STYLE_STRING = 2,
    JSON_STYLE_NUMBER = 3,
    JSON_STYLE_KEYWORD = 4,
    JSON_STYLE_OPERATOR = 5,
};

constexpr int QoJSONLexerId = 68;

namespace QoJSONLexer
{
// Styles length units from start, always starting outside any token; keywords[0] holds "true false
// null". Returns the range styled.
QoLexedRange Colourise(QoLexerTarget& target, long long start, long long length,
                       const QoLexerKeywords& keywords);
// Fold words of the lines of the range ("fold.compact"): objects fold, arrays do not.
void Fold(QoLexerTarget& target, long long start, long long length);
QoLexedRange Lex(QoLexerTarget& target, long long start, long long length, const QoLexerKeywords& keywords);
} // namespace QoJSONLexer
