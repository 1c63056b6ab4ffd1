#pragma once

// The rooted test of the readers: a URI text with a scheme of its own and a path that begins with
// "/". The identifier parser also takes "/x" and "//host/x" as local paths and gives them a scheme,
// but in a document they are references, never absolute URIs.

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoSymbol.h"

bool QoRDFHasSchemeText(const char16_t* text);
// Parses the text leniently (bad characters percent-encoded) into identifier; true when it is rooted.
bool QoRDFParseRootedURI(const QoSymbol& text, QoResourceIdentifier& identifier);
