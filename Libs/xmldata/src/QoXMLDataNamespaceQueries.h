#pragma once

// Questions about the namespaces in scope at a node, answered from the scope records of the node and
// its ancestors.

#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"

class QoXMLData;

// Replaces the map's content by the declarations in scope at the node: the innermost declaration of
// each prefix; no default namespace for an attribute (unprefixed attributes are in no namespace);
// "xml" always bound by the predefined declaration, and "xmlns" too with includeXmlns.
void CollectInScopeNamespaces(const QoXMLData* node, QoXMLDataScopeRecord::PrefixMap& out, bool includeXmlns);

// The prefix bound to the namespace at the node and not hidden by an inner declaration of the same
// prefix; "" for the default namespace; null when no prefix is bound to it.
const char16_t* FindPrefixOfNamespace(const QoXMLData* node, const char16_t* uri);
