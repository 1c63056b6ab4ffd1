#pragma once

// More colourisers of the program's own, none selected by its configuration builders: the Haskell
// lexer 58 "hs" with its fold routine, the SQL field lexers 64 "sqlct" (a column type) and 65
// "sqlcl" (a list of option keywords with values), and the keyword fold routine that runs after the
// component's VB colourisers (8 "vb", 28 "vbscript").

#include "gui/textview/lexers/QoLexerCommon.h"
#include "gui/textview/lexers/QoXMLLexer.h"

enum QoScriptLexerId : int
{
    QoHaskellLexerId = 58,
    QoSqlColumnTypeLexerId = 64,
    QoSqlOptionListLexerId = 65,
};

enum QoHaskellStyle : int
{
    HASKELL_STYLE_DEFAULT = 0,
    HASKELL_STYLE_KEYWORD = 1,
    HASKELL_STYLE_BLOCK_COMMENT = 2,
    HASKELL_STYLE_LINE_COMMENT = 3,
    HASKELL_STYLE_STRING = 4,
    HASKELL_STYLE_FUNCTION = 5,
    HASKELL_STYLE_DATATYPE = 6,
    HASKELL_STYLE_CLASS = 7,
    HASKELL_STYLE_CONSTRUCTOR = 8,
    HASKELL_STYLE_IDENTIFIER = 10,
};

// The keyword style of the component's VB colourisers, which the VB fold reads.
constexpr int QoVBKeywordStyle = 3;

namespace QoScriptLexers
{
// Lexer 58: keywords[0] to [4] are the keywords, the prelude's functions, datatypes, classes and
// constructors. A comment or string that the start lies in is styled again from its first unit.
QoLexedRange ColouriseHaskell(QoLexerTarget& target, long long start, long long length, int initStyle,
                              const QoLexerKeywords& keywords);
// Fold words of the lines of the range: block comments fold with "fold.comment".
void FoldHaskell(QoLexerTarget& target, long long start, long long length);
// Lexer 64: the whole text, one column type; lists 0 to 3 are the type names (letter case ignored).
void ColouriseSqlColumnType(QoLexerTarget& target, const QoLexerKeywords& keywords);
// Lexer 65: keywords[0] are the options, [1] their value words (letter case ignored).
QoLexedRange ColouriseSqlOptionList(QoLexerTarget& target, long long start, long long length,
                                    const QoLexerKeywords& keywords);
// Fold words from "sub" and "function" ... "end sub" / "end function" in VB keyword style.
void FoldVB(QoLexerTarget& target, long long start, long long length);
} // namespace QoScriptLexers
