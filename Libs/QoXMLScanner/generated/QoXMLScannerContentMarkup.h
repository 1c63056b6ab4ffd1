#pragma once

// Comments, CDATA sections and processing instructions as the productions that hold content scan
// them, once the characters that select the item have been read. The caller has opened the scope of
// the item at its '<'; each body reports the events and sets the last matches of the construct (from
// the '<'), closes a scope naming the construct after its end event, and leaves the position on the
// final '>'. A failure is offered under sourceUnit; the caller restores the position and the scope
// stack.

#include <cstdint>

class QoXMLScannerState;

// The position is on the first '-' of "<!--".
bool QoXMLScanner_CommentInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit);
// The position is on the '[' of "<![".
bool QoXMLScanner_CDSectInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit);
// The position is on the '?' of "<?".
bool QoXMLScanner_PIInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit);
