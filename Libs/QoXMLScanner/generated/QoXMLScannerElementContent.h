#pragma once

// The content of an element and its end tag, as element reads them and as the document reads the
// root element's: items one after the other, each under a scope of its own above the element's
// (content; ETag and content for an item that starts with "</", "<!" or "<?"), child elements by a
// call of the element production each.

#include <cstdint>

class QoXMLScannerState;

// The position is on the first character after the start tag's '>'. On success it is on the end
// tag's '>', OnEndTagEnd has been reported and the end tag's scope closed; the caller reports
// OnElementEnd. A failure is offered under sourceUnit; the caller restores the position and the
// scope stack.
bool QoXMLScanner_ElementContent(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit);
