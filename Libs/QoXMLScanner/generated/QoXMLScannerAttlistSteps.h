#pragma once

// The attribute-list grammar (AttlistDecl, AttDef, AttType and its alternatives, DefaultDecl) in one
// body: the declaration contains the others written out, and each of them run by its number is the
// same body with the few differences of a production of its own (plain white space for separators,
// where it stops, which record and event it ends with). Every function here is a complete production:
// it opens and cuts back its own scopes, restores the position on failure and offers its failures
// under unit.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerAttlist
{
// The declaration from the 'A' of "<!A" (*position on it, lt the '<'; the caller matched "<!" and
// opened the scope that starts at lt). With resynchronise, a declaration that fails after a
// parameter-entity reference was consumed is skipped to the next '>' and reported complete;
// without, that recovery is left to the caller.
bool DeclarationAfterA(uint64_t* position, QoXMLScannerState* state, uint64_t lt, const char16_t* unit,
                       bool resynchronise);

// The productions as the production table runs them.
bool RunAttlistDecl(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
bool RunAttDef(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
bool RunAttType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
bool RunStringType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
bool RunTokenizedType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
bool RunEnumeratedType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
bool RunNotationType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
bool RunEnumeration(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
bool RunDefaultDecl(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
} // namespace QoXMLScannerAttlist
