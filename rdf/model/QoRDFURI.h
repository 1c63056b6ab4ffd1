#pragma once

// Small URI operations of the RDF model: lenient parsing of a URI text, the rooted test, the text
// form and resolution of a reference against a base.

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoSymbol.h"

QoResourceIdentifier MakeURIFromSymbol(const QoSymbol& text);
// A text with characters that a URI must not hold is percent-encoded (as UTF-8) and parsed again.
// Always answers 0: callers test the result with IsRootedURI.
int ParseURIFromSymbolLenient(QoResourceIdentifier& identifier, const QoSymbol& text);
bool IsRootedURI(const QoResourceIdentifier& identifier);
QoSymbol URIToText(const QoResourceIdentifier& identifier);
// Resolves the reference against the base, which receives the result: 0, or the resolver's code
// (6 the base has no scheme, 7 an opaque base with a reference that has a path).
int ResolveURIText(QoResourceIdentifier& base, const QoResourceIdentifier& reference);

namespace qordf_detail
{
// rdf:_n with n a decimal number without leading zero: a container membership property's name.
bool IsContainerMembershipURI(const QoSymbol& uri);
} // namespace qordf_detail
