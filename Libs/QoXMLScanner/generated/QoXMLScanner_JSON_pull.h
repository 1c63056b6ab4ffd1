#pragma once

// The steps of a lazily scanned JSON text. Each reads one value (a container only up to its opening
// bracket and the white space after it) or the bracket that closes the container, and leaves the
// position on the first character it did not consume; on failure the position is restored. None of
// them recurses, so the nesting depth of a text costs no stack.

#include <cstdint>

class QoXMLScannerState;

// JSON (116): the root's opening bracket, after optional white space.
bool QoXMLScanner_JSON_prolog(uint64_t* position, QoXMLScannerState* state);
// array (108): the first item of an array, or its closing bracket.
bool QoXMLScanner_JSON_First_Value_pull(uint64_t* position, QoXMLScannerState* state);
// array (123): a following item (after a comma), or the closing bracket.
bool QoXMLScanner_JSON_Next_Value_pull(uint64_t* position, QoXMLScannerState* state);
// object (113): the first member of an object, or its closing brace.
bool QoXMLScanner_JSON_First_KeyValue_pull(uint64_t* position, QoXMLScannerState* state);
// object (110): a following member (after a comma), or the closing brace.
bool QoXMLScanner_JSON_Next_KeyValue_pull(uint64_t* position, QoXMLScannerState* state);
// value (118): one value by the conventions of ordinary productions (the position on its last
// character); an object or array only up to its opening bracket and the white space after it.
bool QoXMLScanner_JSON_Value_pull(uint64_t* position, QoXMLScannerState* state);
