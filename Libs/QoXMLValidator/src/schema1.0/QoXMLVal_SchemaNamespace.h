#pragma once
// Whether a namespace is the schema namespace, by a text of a data tree or by a symbol, answered
// for the common case without comparing its 32 units.

#include <cstdint>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qoschema
{
// A namespace text of a data tree. A document's schema elements name it through one declaration or a
// few: the last text found to be it is known by its address while no data tree changes.
inline bool IsSchemaNamespaceText(const char16_t* ns)
{
    struct Found
    {
        const char16_t* text = nullptr;
        uint64_t editCount = 0;
    };
    thread_local Found found;
    if (!ns)
        return false;
    const uint64_t editCount = QoXMLData::GetEditCount();
    if (ns == found.text && editCount == found.editCount)
        return true;
    if (!SameZeroEndedText(ns, XMLSchemaNamespace))
        return false;
    found = {ns, editCount};
    return true;
}

// A namespace symbol. The names of a load share one symbol for each namespace: the last symbol found
// to hold the schema namespace answers by identity; held, it stays what it was.
inline bool IsSchemaNamespace(const QoSymbol& ns)
{
    thread_local QoSymbol known;
    if (ns.GetPointer() && ns.GetPointer() == known.GetPointer())
        return true;
    if (!SameText(ns, XMLSchemaNamespace))
        return false;
    if (ns.GetPointer())
        known = ns;
    return true;
}

// An element of the schema namespace with the given local name; the local name is compared first,
// and the namespace looked up through the scopes only for a match.
inline bool IsSchemaElementNamed(const QoXMLData* element, const char16_t* localName)
{
    if (!element || !element->IsElement())
        return false;
    const char16_t* local = element->GetLocalName();
    if (!local || !SameZeroEndedText(local, localName))
        return false;
    return IsSchemaNamespaceText(element->GetNamespaceURI());
}
} // namespace qoschema
