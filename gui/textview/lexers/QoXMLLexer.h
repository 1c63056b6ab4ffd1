#pragma once

// The program's XML colouriser, its fold routine and the tag report, registered as the lexers 54
// (with folding), 55 (without) and 69 (a variant with folding and no tag report). The styles are
// shared with the colour settings, the typing help, the search filter and the XQuery lexer.

#include "gui/textview/lexers/QoLexerTarget.h"

class QoLexerAccessor;

enum QoXMLStyle : int
{
    XML_STYLE_DEFAULT = 0,
    XML_STYLE_ELEMENT = 1,
    XML_STYLE_END_ELEMENT = 2,
    XML_STYLE_ATTRIBUTE = 3,
    XML_STYLE_ATTRIBUTE_VALUE = 4,
    XML_STYLE_CONTENT = 5,
    XML_STYLE_TAG = 6,
    XML_STYLE_END_TAG = 7,
    XML_STYLE_ATTRIBUTE_OP = 8,
    XML_STYLE_COMMENT_DELIM = 9,
    XML_STYLE_COMMENT = 10,
    XML_STYLE_CDATA = 11,
    XML_STYLE_CDATA_DELIM = 12,
    XML_STYLE_PI = 13,
    XML_STYLE_DECLARATION = 14,
    XML_STYLE_SCRIPT = 15,
};

enum QoXMLLexerId : int
{
    QoXMLLexerFolding = 54,
    QoXMLLexerPlain = 55,
    QoXMLLexerVariant = 69,
};

// Fold word parts: the level number, the blank-line and header flags.
constexpr int32_t QoFoldLevelBase = 0x400;
constexpr int32_t QoFoldLevelNumberMask = 0x0FFF;
constexpr int32_t QoFoldLevelWhiteFlag = 0x1000;
constexpr int32_t QoFoldLevelHeaderFlag = 0x2000;

struct QoLexedRange
{
    long long start = 0;
    long long end = 0; // one past the last unit styled
};

namespace QoXMLLexer
{
bool IsXMLLexer(int identifier);
bool Folds(int identifier);
bool ReportsTags(int identifier);

// Styles length units from start, initStyle being the style of the unit before start (the restart
// rule may move the start back to the tag that the edit lies in), and reports the tags of the range
// to the document's lists (54, 55). Returns the range actually styled.
QoLexedRange Colourise(QoLexerTarget& target, int identifier, long long start, long long length,
                       int initStyle);
// Walks the styled range and reports its tags (units of styles 6 and 7) to the document's lists.
void ReportTags(QoLexerAccessor& styler, QoDocumentLists& lists, long long start, long long end);
// Writes the fold words of the lines of the range from the styles ("fold.comment", "fold.compact").
void Fold(QoLexerTarget& target, long long start, long long length);
// Both, as the component runs a lexer for the range it needs styled.
QoLexedRange Lex(QoLexerTarget& target, int identifier, long long start, long long length, int initStyle);
} // namespace QoXMLLexer
