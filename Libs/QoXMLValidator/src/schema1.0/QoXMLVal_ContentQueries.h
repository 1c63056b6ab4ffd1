#pragma once

// Content queries that editors and DTD generation ask of a complex type: the element particles its
// content may hold. The queries over an element's node list (allowed children, acceptable content)
// are members of the type, defined in QoXMLVal_ContentQueries.cpp.

#include <vector>

#include "Libs/qocore/QoSymbol.h"

class QoXMLVal_ComplexTypeDefinitionImpl;

// The particles of the type's element content whose terms are element declarations, each declaration
// once, in document order: a declaration's own particle when it is not abstract, then a new particle
// with the same range for each member of its substitution group; with includeWildcards, also a new
// particle for each global element that a wildcard allows (the XML Schema namespace's excepted) among
// the documents the type's schema reaches. sorted orders each run of new particles by (local name,
// namespace). useContentType takes the effective content (the bases' included), else the type's own
// particle. Nothing for simple content.
std::vector<QoSymbol> CollectElementParticles(const QoXMLVal_ComplexTypeDefinitionImpl& type,
                                              bool useContentType, bool includeWildcards, bool sorted);

// The members of a set or a vector of symbols, in its order; none for a null symbol.
std::vector<QoSymbol> SymbolMembers(const QoSymbol& s);

// The complex types of an extension chain, from the most distant base with complex content to the
// type itself; a circle of bases is walked once.
std::vector<QoXMLVal_ComplexTypeDefinitionImpl*> ExtensionChain(QoXMLVal_ComplexTypeDefinitionImpl* type);
// The same chain written into a buffer the caller keeps (cleared first).
void FillExtensionChain(QoXMLVal_ComplexTypeDefinitionImpl* type,
                        std::vector<QoXMLVal_ComplexTypeDefinitionImpl*>& chain);
