#pragma once

// The text of a component's flag set, as the component-constraint messages show it: one word per
// flag bit in a fixed order, separated by ", ".

#include <cstddef>
#include <cstdint>

#include "Libs/QoXMLValidator/src/datatypes/QoTextChunkList.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoXMLVal_SchemaComponentImpl;

// Appends the words of the set bits (bits 21 to 31 are ignored) with a ", " chunk before every word
// but the first; answers the number of chunks the list then holds.
size_t FormatComponentFlags(uint32_t flags, QoTextChunkList& chunks);
// The disallowed substitutions of an element declaration joined into one text; the empty symbol when
// there are none or the handle holds no element declaration.
QoSymbol GetDisallowedSubstitutionsText(const QoSymbol& elementDeclaration);

// What the analysers of schema-component records ask of the components they name.
namespace qoconstraintanalysis
{
// The schema component a handle holds; null for any other handle.
QoXMLVal_SchemaComponentImpl* AsComponent(const QoSymbol& s);
// The element item of the schema element that defines a component; the null item without one.
QoInfoset_InformationItem DefiningItem(const QoXMLVal_SchemaComponentImpl* c);
// The attribute a of the element that defines the component, else the attribute b of its schema's
// element, wrapped; the null item's symbol when neither is written.
QoSymbol AttributeOrDefault(const QoSymbol& component, const char16_t* a, const char16_t* b);
// A complex or simple type's base type; the null symbol for anything else.
QoSymbol BaseType(const QoSymbol& type);
} // namespace qoconstraintanalysis
