#pragma once

// Helpers of the validation run that other parts of the validator use as well.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;

// One external identifier of a DOCTYPE: its literals without quotes and the node that carries them.
struct QoXMLValExternalIdentifier
{
    QoSymbol publicId;
    QoSymbol systemId;
    QoXMLData* node = nullptr;
};

// Finds the DOCTYPE of a document (before its first element), or takes a DOCTYPE or external
// identifier node itself. With a list, appends the identifier's literals when there is one; found
// tells whether a DOCTYPE declaration was found. True when a declaration or an identifier was found.
bool FindDoctypeDeclaration(QoXMLData* node, std::vector<QoXMLValExternalIdentifier>* list, bool* found);
// The text between a pair of equal enclosing quotes; any other text unchanged.
QoString StripLiteralQuotes(const char16_t* text);
// Whether the node is an element named "schema" in the XML Schema namespace.
bool IsXMLSchemaElement(const QoXMLData* node);
// 16 for a document whose element is a schema, 1 for another document, 4 for a DTD, else 0.
int GetDocumentValidatorKind(const QoXMLData* node);
