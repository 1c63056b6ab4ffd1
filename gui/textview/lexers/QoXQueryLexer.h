#pragma once

// The XQuery colouriser and fold routine, lexer 57 "xql". Expressions take the styles 16 to 23,
// direct XML constructors the XML styles 0 to 15; the tags are reported as the XML lexer reports
// them, and the variable names of the text fill the document's word set for the typing help.

#include "gui/textview/lexers/QoLexerCommon.h"
#include "gui/textview/lexers/QoXMLLexer.h"

enum QoXQueryStyle : int
{
    XQUERY_STYLE_KEYWORD = 16,
    XQUERY_STYLE_COMMENT = 17,
    XQUERY_STYLE_VARIABLE = 18,
    XQUERY_STYLE_STRING = 19,
    XQUERY_STYLE_CONTENTS = 20,
    XQUERY_STYLE_OPERATOR = 21,
    XQUERY_STYLE_FUNCTION = 22,
    XQUERY_STYLE_PRAGMA = 23,
};

constexpr int QoXQueryLexerId = 57;

namespace QoXQueryLexer
{
// Styles length units from start (initStyle the style of the unit before it; a comment, string or
// pragma it lies in is styled again from its first unit). keywords[0] are the keywords, [1] the
// functions. Returns the range actually styled.
QoLexedRange Colourise(QoLexerTarget& target, long long start, long long length, int initStyle,
                       const QoLexerKeywords& keywords);
// Fold words of the lines of the range ("fold.comment", "fold.compact").
void Fold(QoLexerTarget& target, long long start, long long length);
QoLexedRange Lex(QoLexerTarget& target, long long start, long long length, int initStyle,
                 const QoLexerKeywords& keywords);
} // namespace QoXQueryLexer
