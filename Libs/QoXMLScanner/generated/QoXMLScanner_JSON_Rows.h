#pragma once

// The JSON productions that only the production table reaches, by number: the keywords, a quoted
// string, four hex digits, the stand-alone object and array with their prologs and epilogs, a
// member, a following array item, a value with its white space and the white space at a text's end.

#include <cstdint>

class QoXMLScannerState;

bool QoXMLScanner_JSON_Null(uint64_t* position, QoXMLScannerState* state);          // 109
bool QoXMLScanner_JSON_Array_epilog(uint64_t* position, QoXMLScannerState* state);  // 111
bool QoXMLScanner_JSON_Array(uint64_t* position, QoXMLScannerState* state);         // 112
bool QoXMLScanner_JSON_Next_Value(uint64_t* position, QoXMLScannerState* state);    // 114
bool QoXMLScanner_JSON_String(uint64_t* position, QoXMLScannerState* state);        // 115
bool QoXMLScanner_JSON_Object_prolog(uint64_t* position, QoXMLScannerState* state); // 117
bool QoXMLScanner_JSON_epilog(uint64_t* position, QoXMLScannerState* state);        // 119
bool QoXMLScanner_JSON_Object(uint64_t* position, QoXMLScannerState* state);        // 120
bool QoXMLScanner_JSON_Array_prolog(uint64_t* position, QoXMLScannerState* state);  // 121
bool QoXMLScanner_JSON_KeyValue(uint64_t* position, QoXMLScannerState* state);      // 127
bool QoXMLScanner_JSON_Value_space(uint64_t* position, QoXMLScannerState* state);   // 128
bool QoXMLScanner_JSON_4HexDigits(uint64_t* position, QoXMLScannerState* state);    // 129
bool QoXMLScanner_JSON_Boolean(uint64_t* position, QoXMLScannerState* state);       // 130
bool QoXMLScanner_JSON_Object_epilog(uint64_t* position, QoXMLScannerState* state); // 131
