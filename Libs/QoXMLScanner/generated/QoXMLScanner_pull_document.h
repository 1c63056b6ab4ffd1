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
// One item at the start of a document: white space, a comment, a processing instruction, the XML
// declaration, the document type declaration with its internal subset, or the root's start tag
// (OnPullContent; its content is left). The position is left one past the item.
bool QoXMLScanner_pull_document_initial(uint64_t* position, QoXMLScannerState* state);
// One item of the prolog after the document type declaration: white space, a comment, a processing
// instruction or the root's start tag; the position is left one past the item.
bool QoXMLScanner_pull_document_prolog2(uint64_t* position, QoXMLScannerState* state);
// The start tag of one element, reported as a lazily scanned element's; the position is left on '>'.
bool QoXMLScanner_pull_document_stag_wrapper(uint64_t* position, QoXMLScannerState* state);
// The first item of an external parsed entity: its text declaration (the position left on its '>')
// or one step of content (the position left one past the item).
bool QoXMLScanner_pull_extParsedEnt_initial(uint64_t* position, QoXMLScannerState* state);
// One item of the prolog before the root: white space, a comment, a processing instruction, the
// document type declaration in the pull form or the root's start tag; the position one past it.
bool QoXMLScanner_pull_document_prolog1(uint64_t* position, QoXMLScannerState* state);
// The pull form of the document type declaration, its internal subset and a parameter-entity
// reference between declarations; the position is left on the construct's last character.
bool QoXMLScanner_pull_doctypedecl(uint64_t* position, QoXMLScannerState* state);
bool QoXMLScanner_pull_intSubset(uint64_t* position, QoXMLScannerState* state);
bool QoXMLScanner_pull_intSubset_PEReference(uint64_t* position, QoXMLScannerState* state);
