#pragma once

// The productions of the scanner, each in the source unit named after it. Every one has the shape of
// QoXMLScannerProductionFunction; the character-class productions test the one character at the
// position without moving it.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

// White space (44) and white space with an optional parameter-entity reference between declarations.
bool QoXMLScanner_S(uint64_t* position, QoXMLScannerState* state);
bool QoXMLScanner_SOrPEReference(uint64_t* position, QoXMLScannerState* state);

// Names and name tokens.
bool QoXMLScanner_Name(uint64_t* position, QoXMLScannerState* state);     // 90
bool QoXMLScanner_NCName(uint64_t* position, QoXMLScannerState* state);   // 49
bool QoXMLScanner_Nmtoken(uint64_t* position, QoXMLScannerState* state);  // 22
bool QoXMLScanner_Nmtokens(uint64_t* position, QoXMLScannerState* state); // 28

// One-character tests: no scope, no record, position unchanged. Under the relaxed tables Letter and
// NameChar also take either half of a surrogate pair for U+10000 to U+EFFFF; Char takes either half of
// any valid pair.
bool QoXMLScanner_Letter(uint64_t* position, QoXMLScannerState* state);     // 63
bool QoXMLScanner_NameChar(uint64_t* position, QoXMLScannerState* state);   // 93
bool QoXMLScanner_NCNameChar(uint64_t* position, QoXMLScannerState* state); // 87
bool QoXMLScanner_Char(uint64_t* position, QoXMLScannerState* state);       // 85
bool QoXMLScanner_IsIdeographicChar(uint64_t* position, QoXMLScannerState* state);

// One-character productions with a scope, a last match and a failure record of their own.
bool QoXMLScanner_Digit(uint64_t* position, QoXMLScannerState* state);         // 4
bool QoXMLScanner_CombiningChar(uint64_t* position, QoXMLScannerState* state); // 59
bool QoXMLScanner_BaseChar(uint64_t* position, QoXMLScannerState* state);      // 64
bool QoXMLScanner_Ideographic(uint64_t* position, QoXMLScannerState* state);   // 67

// Ignore (43) and Extender (62) as productions: they match nothing.
bool QoXMLScanner_MatchNothing(uint64_t* position, QoXMLScannerState* state);

// Tests of one UTF-16 unit; a surrogate unit passes none of them.
bool QoXMLScanner_IsXMLChar(char16_t ch);
bool QoXMLScanner_IsLetterEd4(char16_t ch);
bool QoXMLScanner_IsLetterEd5(char16_t ch);
bool QoXMLScanner_IsNameCharRelaxed(char16_t ch);
bool QoXMLScanner_IsNameCharFourthEdition(char16_t ch);
