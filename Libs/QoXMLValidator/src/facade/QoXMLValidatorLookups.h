#pragma once

// Small look-ups on data trees and information items that other parts of the program ask of the
// validator library. None of them keeps state.

#include <map>

#include "Libs/QoXMLValidator/src/facade/QoXMLValIDTable.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLDataIDTable.h"

class QoXMLData;

// The element item that the table names for the ID; the empty item when the entry is missing or
// holds anything but an element.
QoInfoset_InformationItem LookUpElementID(const QoXMLDataIDTable& table, const char16_t* id);
// The element that carries the ID in a validation's ID table: the element of the defining attribute,
// or the defining element itself; the empty item when the ID is not defined there.
QoInfoset_InformationItem LookUpElementID(const QoXMLValIDTable& table, const char16_t* id);
// The element of the item's document that carries the ID, by the ID table that schema validation left
// on the document element and by the table of the item's node; the one earlier in document order
// when both know it.
QoInfoset_InformationItem FindElementByID(const QoInfoset_InformationItem& item, const char16_t* id);
// Whichever of two element items comes first in document order; an ancestor comes before its
// descendants. An empty item gives the other.
QoInfoset_InformationItem FirstInDocumentOrder(const QoInfoset_InformationItem& a,
                                               const QoInfoset_InformationItem& b);
// The attribute of the element with exactly that local name and namespace (the empty text for no
// namespace); null when there is none or the node is not an element.
QoXMLData* FindAttributeByExpandedName(const QoXMLData* element, const char16_t* localName,
                                       const char16_t* namespaceName);
// Prefix text to the item of the namespace-declaration attribute that binds it in scope.
using QoXMLValNamespaceDeclarationMap =
    std::map<const char16_t*, QoInfoset_InformationItem, QoXMLDataScopeRecord::PrefixLess>;
// The declarations in scope at an element, or at an attribute (without the default namespace, which
// does not reach unprefixed attributes); empty for any other node and for null.
QoXMLValNamespaceDeclarationMap GetNamespaceDeclarationsOfNode(const QoXMLData* node);
// The file URL of a location; the null symbol when it has none.
QoSymbol MakeFileURLSymbol(const QoSymbol& location);
