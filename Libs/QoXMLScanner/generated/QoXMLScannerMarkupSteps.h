#pragma once

// The two constructs that the document-level productions (document, prolog, extParsedEnt) write out
// in a form of their own; comments in content, CDATA sections, processing instructions and end tags
// are the content bodies that element and content use. Each step takes the position on the last
// character already matched and leaves it on its own last character. A failure has been offered
// under the caller's source unit, and the caller restores the position and the scope stack.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerSteps
{
// A comment before or after the root element, from the first '-' of "<!--" (p on it; lt is the '<'):
// OnCommentStart, the text, "-->"; last match (Comment, lt, '>'), OnCommentEnd, pop of Comment. After
// a '-' the next two characters are looked at together, so "--" not followed by '>' fails at the
// second '-', where a comment in content fails at the character after it.
bool PrologCommentAfterFirstDash(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit);
// A reference that is an item of its own (p on the '&'): OnReferenceStart, a character or entity
// reference, last match (Reference, '&', ';'), OnReference. It opens no scope: the caller's item scope
// is on top while its events run.
bool ReferenceAfterAmpersand(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);
} // namespace QoXMLScannerSteps
