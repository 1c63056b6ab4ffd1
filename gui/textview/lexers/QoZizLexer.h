#pragma once

// Lexer 60 "ziz": C-family code (the styles 0 to 19 of the component's C-family lexer, drawn here,
// since the component's own lexer cannot run inside another) with embedded blocks in square
// brackets (styles 20 to 26). Its fold is the component's C-family fold.

#include "gui/textview/lexers/QoLexerCommon.h"
#include "gui/textview/lexers/QoXMLLexer.h"

constexpr int QoZizLexerId = 60;

enum QoZizStyle : int
{
    ZIZ_STYLE_DEFAULT = 0,
    ZIZ_STYLE_COMMENT = 1,
    ZIZ_STYLE_COMMENT_LINE = 2,
    ZIZ_STYLE_COMMENT_DOC = 3,
    ZIZ_STYLE_NUMBER = 4,
    ZIZ_STYLE_WORD = 5,
    ZIZ_STYLE_STRING = 6,
    ZIZ_STYLE_CHARACTER = 7,
    ZIZ_STYLE_UUID = 8,
    ZIZ_STYLE_PREPROCESSOR = 9,
    ZIZ_STYLE_OPERATOR = 10,
    ZIZ_STYLE_IDENTIFIER = 11,
    ZIZ_STYLE_STRING_EOL = 12,
    ZIZ_STYLE_VERBATIM = 13,
    ZIZ_STYLE_REGEX = 14,
    ZIZ_STYLE_COMMENT_LINE_DOC = 15,
    ZIZ_STYLE_WORD2 = 16,
    ZIZ_STYLE_COMMENT_DOC_KEYWORD = 17,
    ZIZ_STYLE_COMMENT_DOC_KEYWORD_ERROR = 18,
    ZIZ_STYLE_GLOBAL_CLASS = 19,
    ZIZ_STYLE_BLOCK_SEPARATOR = 20,
    ZIZ_STYLE_BLOCK = 21,
    ZIZ_STYLE_BLOCK_STRING = 22,
    ZIZ_STYLE_BLOCK_COMMENT = 23,
    ZIZ_STYLE_BLOCK_KEYWORD = 24,
    ZIZ_STYLE_BLOCK_VARIABLE = 25,
    ZIZ_STYLE_BLOCK_MEMBER = 26,
};

namespace QoZizLexer
{
// keywords[0] the C keywords (5), [1] the block keywords (24), [2] the second keywords (16), [3]
// the documentation keywords, [4] the global classes (19). Reads "styling.within.preprocessor".
QoLexedRange Colourise(QoLexerTarget& target, long long start, long long length, int initStyle,
                       const QoLexerKeywords& keywords);
// The C-family fold over the styles of the range's lines: braces, brackets and parentheses of
// operator style; with "fold.comment" stream comments and "//{" ... "//}"; with
// "fold.preprocessor" "#if" / "#region" ... "#end"; "fold.compact" and "fold.at.else" as usual.
void Fold(QoLexerTarget& target, long long start, long long length);
} // namespace QoZizLexer
