#pragma once

// The program's CSS colouriser and fold routine, registered in place of the component's own CSS
// lexer (identifier 38, "css"). Besides the styles it reports the selector ranges of the text to
// the document's range list.

#include "gui/textview/lexers/QoLexerCommon.h"
#include "gui/textview/lexers/QoXMLLexer.h"

enum QoCSSStyle : int
{
    CSS_STYLE_DEFAULT = 0,
    CSS_STYLE_TAG = 1,
    CSS_STYLE_CLASS = 2,
    CSS_STYLE_PSEUDO_CLASS = 3,
    CSS_STYLE_UNKNOWN_PSEUDO_CLASS = 4,
    CSS_STYLE_OPERATOR = 5,
    CSS_STYLE_PROPERTY = 6,
    CSS_STYLE_UNKNOWN_PROPERTY = 7,
    CSS_STYLE_VALUE = 8,
    CSS_STYLE_COMMENT = 9,
    CSS_STYLE_ID = 10,
    CSS_STYLE_IMPORTANT = 11,
    CSS_STYLE_DIRECTIVE = 12,
    CSS_STYLE_DOUBLE_STRING = 13,
    CSS_STYLE_SINGLE_STRING = 14,
    CSS_STYLE_ATTRIBUTE = 15,
};

constexpr int QoCSSLexerId = 38;
// The kind of the selector ranges in the document's range list.
constexpr int64_t QoCSSSelectorRangeKind = 5;

namespace QoCSSLexer
{
// Styles length units from start (initStyle the style of the unit before it); keywords[0] are the
// property names, [1] the pseudo-class names (without the colon). Reports the selector ranges
// from the start on. Returns the range styled.
QoLexedRange Colourise(QoLexerTarget& target, long long start, long long length, int initStyle,
                       const QoLexerKeywords& keywords);
// Fold words of the lines of the range ("fold.comment", "fold.compact").
void Fold(QoLexerTarget& target, long long start, long long length);
QoLexedRange Lex(QoLexerTarget& target, long long start, long long length, int initStyle,
                 const QoLexerKeywords& keywords);
} // namespace QoCSSLexer
