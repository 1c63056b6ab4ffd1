#pragma once

// The JSON value grammar: a value of any kind (125), the content of a string up to its closing quote
// (126), an escape inside it (132) and a number (122). Objects and arrays nest through the value
// production; the root production (124) shares their bodies. Every scalar and container is reported
// to the builder through the OnJSON operations while events are on.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_JSON_Value(uint64_t* position, QoXMLScannerState* state);        // 125
bool QoXMLScanner_string(uint64_t* position, QoXMLScannerState* state);            // 126
bool QoXMLScanner_JSON_StringEscape(uint64_t* position, QoXMLScannerState* state); // 132
bool QoXMLScanner_number(uint64_t* position, QoXMLScannerState* state);            // 122

// The body of an object from its '{' (at the position) to its '}', and of an array from its '[' to
// its ']'; the caller has opened the object (120) or array (112) scope at the bracket. On success the
// position is on the closing bracket; on failure the furthest-failure record is written and the
// position is left as it was.
// Without reportStart the object or array stands alone: OnJSONObjectStart or OnJSONArrayStart is left out.
// openFailure names the failure right after '{' (neither a key, '}' nor white space): the root
// object of a text records none, an object as a value records object.
bool QoXMLScanner_JSON_ObjectBody(uint64_t* position, QoXMLScannerState* state, bool reportStart = true,
                                  int32_t openFailure = 0);
bool QoXMLScanner_JSON_ArrayBody(uint64_t* position, QoXMLScannerState* state, bool reportStart = true);
