#pragma once

// The addresses of the element whose start tag holds a text position: an XPath location path (ending
// in the attribute under the caret, if any) and an XPointer of the element() scheme. One scan of the
// whole text records every element; with an entity resolver the document type is read, so that
// identifiers (attributes or elements of type ID) are known and the XPointer can start from one.

#include <cstdint>

#include "Libs/qocore/QoString.h"

class QoXMLSAX2EntityResolver;
class QoXMLSAX2ResolverContext;

// rangeStart and rangeEnd (UTF-16 units) delimit the start tag of interest: the element whose name lies
// inside is the one addressed. xpath and xpointer are left as they are when no element is found there
// or the text is not well-formed up to the end. Returns whether the scan succeeded.
bool ComputeXPathAndXPointer(const char16_t* text, QoXMLSAX2EntityResolver* resolver,
                             QoXMLSAX2ResolverContext* context, uint64_t rangeStart, uint64_t rangeEnd,
                             uint64_t caret, QoString* xpath, QoString* xpointer);
