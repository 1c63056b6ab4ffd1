#pragma once

// The encoding named by the declaration at the start of a document's text (the XML declaration, or
// the version declaration of an XQuery module), and the edit that makes the XML declaration name
// another encoding. Only the declaration itself is read: a name that occurs after its "?>" (in a
// comment, a processing instruction or the content) belongs to something else.

#include <cstdint>

#include "Libs/qocore/QoString.h"

// The encoding of the XML declaration at the start of the text, lower-cased; empty when the text
// has no declaration or its first 100 characters name no encoding in it.
QoString EncodingFromXMLDeclaration(const QoString& text);
// The same for an XQuery version declaration ("xquery version \"1.0\" encoding \"utf-8\";").
QoString EncodingFromXQueryDeclaration(const QoString& text);

// Declaration kinds of the file-type table's entries.
enum : uint32_t
{
    QoDeclarationKindXML = 0,
    QoDeclarationKindXQuery = 1,
};

// The encoding that the declaration of a text of that declaration kind names: the encoding table's
// canonical name when the table knows it, else the name as found; empty for other kinds.
QoString GetDeclaredEncodingName(const QoString& text, uint32_t declarationKind);

// Replace the characters [start, end) of the text by the replacement.
struct QoXMLDeclarationEdit
{
    long long start = 0;
    long long end = 0;
    QoString replacement;
};

// The edit that makes the text's XML declaration name the encoding: the value of its encoding
// attribute, a new attribute, or a whole new declaration (ended by one carriage return) in front of
// a text that has none.
QoXMLDeclarationEdit SetXMLDeclarationEncoding(const QoString& text, const QoString& encoding);
