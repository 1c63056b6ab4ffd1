#pragma once

// The productions of lazily scanned documents: one item per call, so that a pull step stops as soon
// as one child exists. content (97) and Misc (105) leave the position one past the item they scanned;
// CharData (98) leaves it on the last character of its run. When 97 or 105 fail as a whole, the
// failure record holds their own stopping point.

#include <cstdint>

class QoXMLScannerState;

// One item of element content: a run of character data and references, a comment, a CDATA section,
// a processing instruction, an end tag, or the start tag of a child element (its content is left).
bool QoXMLScanner_pull_document_element(uint64_t* position, QoXMLScannerState* state);
// One run of character data and references, ended by OnPullCharData.
bool QoXMLScanner_pull_document_chardata(uint64_t* position, QoXMLScannerState* state);
// One item after the document element: white space, a comment or a processing instruction.
bool QoXMLScanner_pull_document_final(uint64_t* position, QoXMLScannerState* state);
