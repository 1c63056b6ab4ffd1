#pragma once

// The XPath subset of identity constraints: a selector is one or more paths of element steps joined by
// '|'; a field is the same, except that the last step of a path may be an attribute ('@' name test).
// An element step may spell its axis ("child::" name test) and an attribute step its own
// ("attribute::" name test). White space is taken between any two tokens: around '/', '|', '@' and
// "::", after an axis name, between the '.' and the "//" of a leading ".//" and at both ends; never
// inside "//", "::" or a qualified name. The productions report the parts of each path to the builder (OnXPathPathStart or
// OnXPathFieldPathStart, OnXPathDescendant, OnXPathAttribute, OnXPathNCName, OnXPathWildcard,
// OnXPathStepEnd).

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_XPath_Desc(uint64_t* position, QoXMLScannerState* state);           // 3 "." S? "//"
bool QoXMLScanner_XPath_Step(uint64_t* position, QoXMLScannerState* state);           // 6
bool QoXMLScanner_XPath_NameTest(uint64_t* position, QoXMLScannerState* state);       // 8
bool QoXMLScanner_XPath_FieldPath(uint64_t* position, QoXMLScannerState* state);      // 31
bool QoXMLScanner_XPath_Path(uint64_t* position, QoXMLScannerState* state);           // 32
bool QoXMLScanner_XPath_Attribute(uint64_t* position, QoXMLScannerState* state);      // 65 "@"
bool QoXMLScanner_XPath_NameTest_part2(uint64_t* position, QoXMLScannerState* state); // 72
bool QoXMLScanner_XPath_Wildcard(uint64_t* position, QoXMLScannerState* state);       // 84 "*"
bool QoXMLScanner_XPath_Selector(uint64_t* position, QoXMLScannerState* state);       // 88
bool QoXMLScanner_XPath_Field(uint64_t* position, QoXMLScannerState* state);          // 91
