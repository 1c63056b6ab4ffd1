#pragma once
// Production 94, ETag.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_ETag(uint64_t* position, QoXMLScannerState* state);

// The end tag as the productions that hold element content scan it, with "</" already seen and the
// position on the '/'; the caller has opened the scope of the item at the '<'. Reports OnEndTagStart,
// OnEndTagName and OnEndTagEnd (last match ETag, '<' to '>'), then closes a scope naming ETag. On success
// the position is on the '>'; a failure is offered under sourceUnit.
bool QoXMLScanner_ETagInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit);
