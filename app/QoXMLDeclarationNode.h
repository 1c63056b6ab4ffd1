#pragma once

// The XML declaration as a node of the data tree: the encoding it names, and a new declaration for a
// new document.

#include "Libs/qocore/QoString.h"

class QoXMLData;

// The value of the first attribute named "encoding" (in any case) of the document's XML declaration;
// empty when the document has no declaration or the declaration no such attribute.
QoString EncodingFromDeclarationNode(QoXMLData* document);

// A new declaration node, not yet in a tree: version "1.0" and the encoding, or the encoding that
// new documents get ("EncodingNew") when none is given.
QoXMLData* CreateXMLDeclaration(const QoString& encoding);
