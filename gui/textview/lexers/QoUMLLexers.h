#pragma once

// The colourisers of one-line UML feature texts: an attribute or operation signature (lexer 56
// "uml", with the keyword lists "visibility" and "direction"), a template signature (61 "umlts")
// and a template binding list (62 "umlsl"). They keep no state between calls: each colours its
// range from the first unit.

#include "gui/textview/lexers/QoLexerCommon.h"
#include "gui/textview/lexers/QoXMLLexer.h"

enum QoUMLLexerId : int
{
    QoUMLLexerId = 56,
    QoUMLTemplateSignatureLexerId = 61,
    QoUMLBindingListLexerId = 62,
};

enum QoUMLStyle : int
{
    UML_STYLE_SEPARATOR = 0,
    UML_STYLE_STEREOTYPE = 1,
    UML_STYLE_VISIBILITY = 2,
    UML_STYLE_NAME = 3,
    UML_STYLE_TYPE = 4,
    UML_STYLE_MULTIPLICITY = 5,
    UML_STYLE_DEFAULT_VALUE = 6,
    UML_STYLE_PUNCTUATION = 8,
    UML_STYLE_DERIVED = 9,
    UML_STYLE_DIRECTION = 10,
    UML_STYLE_PARAMETER = 11,
    UML_STYLE_PROPERTIES = 12,
    UML_STYLE_TEMPLATE_CLOSE = 13,
    UML_STYLE_TEMPLATE_OPEN_END = 14,
    UML_STYLE_TEMPLATE_PARAMETER = 15,
    UML_STYLE_TEMPLATE_TYPE = 16,
    UML_STYLE_AFTER_TEMPLATE = 17,
    UML_STYLE_TEMPLATE_PROPERTIES = 18,
    UML_STYLE_TEMPLATE_DEFAULT = 19,
    UML_STYLE_BINDING = 21,
    UML_STYLE_BINDING_PUNCTUATION = 22,
    UML_STYLE_BINDING_ARROW = 23,
    UML_STYLE_BINDING_ARGUMENT = 24,
    UML_STYLE_BINDING_TARGET = 25,
};

namespace QoUMLLexers
{
// Lexer 56: keywords[0] is the "visibility" list, [1] the "direction" list.
QoLexedRange ColouriseFeature(QoLexerTarget& target, long long start, long long length, int initStyle,
                              const QoLexerKeywords& keywords);
// Lexer 61.
QoLexedRange ColouriseTemplateSignature(QoLexerTarget& target, long long start, long long length,
                                        int initStyle, const QoLexerKeywords& keywords);
// Lexer 62.
QoLexedRange ColouriseBindingList(QoLexerTarget& target, long long start, long long length, int initStyle,
                                  const QoLexerKeywords& keywords);
} // namespace QoUMLLexers
