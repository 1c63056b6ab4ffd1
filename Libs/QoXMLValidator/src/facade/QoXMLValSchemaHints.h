#pragma once

// Schema-location hints: the xsi:schemaLocation pairs and xsi:noNamespaceSchemaLocation values of an
// instance, read into (namespace, location, attribute) records in document order.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLValidator;
class QoXMLValidatorImpl;

struct QoXMLValSchemaHint
{
    QoSymbol ns; // null for noNamespaceSchemaLocation
    QoSymbol location;
    QoXMLData* attribute = nullptr; // not owned
};
using QoXMLValSchemaHintList = std::vector<QoXMLValSchemaHint>;
// Namespace (with whether it is absent) -> the first location seen for it.
using QoXMLValSchemaHintMap = std::map<std::pair<bool, std::u16string>, QoSymbol>;

// The hints of the element (a document is replaced by its document element) and, with recurse, of its
// descendants; true when there is one. With a list, a schemaLocation value with an odd number of
// tokens raises k_Schema_schemaLocation "pairs" when rethrow is set (else the answer is false).
bool FindSchemaLocationHints(QoXMLData* node, QoXMLValSchemaHintList* list, QoXMLValSchemaHintMap* map,
                             bool recurse, bool rethrow);
// One schemaLocation value: pairs of namespace and location; a repeated pair is listed once.
bool ParseSchemaLocationPairs(QoXMLData* attribute, QoXMLValSchemaHintList* list, QoXMLValSchemaHintMap* map,
                              const QoSymbol* value = nullptr);
// One noNamespaceSchemaLocation value: the whole text is one location.
bool ParseNoNamespaceSchemaLocation(QoXMLData* attribute, QoXMLValSchemaHintList* list,
                                    QoXMLValSchemaHintMap* map, const QoSymbol* value = nullptr);

// The validator factory of the entity pool with the XML Schema validator beside the XML 1.0 one.
// Not installed at start-up: a caller that wants instances checked against their hinted schemas
// installs it (QoXMLVal_EntityPool::SetValidatorFactory).
QoXMLValidatorImpl* MakeXMLSchemaValidator(int code, QoXMLValidator* owner, const QoSymbol& entity);
