#pragma once

// The text of a component's flag set, as the component-constraint messages show it: one word per
// flag bit in a fixed order, separated by ", ".

#include <cstddef>
#include <cstdint>

#include "Libs/QoXMLValidator/src/datatypes/QoTextChunkList.h"
#include "Libs/qocore/QoSymbol.h"

// Appends the words of the set bits (bits 21 to 31 are ignored) with a ", " chunk before every word
// but the first; answers the number of chunks the list then holds.
size_t FormatComponentFlags(uint32_t flags, QoTextChunkList& chunks);
// The disallowed substitutions of an element declaration joined into one text; the empty symbol when
// there are none or the handle holds no element declaration.
QoSymbol GetDisallowedSubstitutionsText(const QoSymbol& elementDeclaration);
