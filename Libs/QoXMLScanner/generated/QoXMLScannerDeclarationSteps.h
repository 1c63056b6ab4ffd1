#pragma once

// The XML declaration and the text declaration as the productions that contain them write them out:
// XMLDecl and TextDecl alone, the prolog, the document and the external parsed entity. Each step
// takes the position on the last character already matched, leaves it on its own last character and
// reports the events of its parts; a failure has been offered under the caller's source unit, and
// the caller restores the position and the scope stack.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerSteps
{
// From the 'x' of "<?xml" (p on it; lt is the '<'): OnXMLDeclStart, version, optional encoding and
// standalone value, "?>". Ends with the empty expectation after '>', the last match (XMLDecl, lt,
// '>') and OnXMLDeclEnd.
bool XMLDeclAfterX(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit);
// The same for a text declaration: optional version, required encoding, no standalone value.
bool TextDeclAfterX(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit);

// Required white space and the version pseudo-attribute after it; the white space opens its last
// match, so the caller has opened the scope that starts there.
bool VersionInfoAfterBlank(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);
// The pseudo-attributes from the first letter of the keyword (p on it). Their last match starts at
// the scope open on top, which the caller opened at the white space before the keyword.
bool VersionInfoFromKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);
bool EncodingDeclFromKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);
bool SDDeclFromKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);
// The stand-alone encoding and standalone declarations: S (the production), then the pseudo-attribute
// from its keyword's first letter on.
bool EncodingDeclAfterBlank(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);
bool SDDeclAfterBlank(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);

// Runs one of the stand-alone pseudo-attribute productions (VersionInfo, EncodingDecl, SDDecl): opens
// its scope at the position, matches from the character before it with afterBlank, offers the point
// after the match (under line of unit) and cuts the scope stack back.
bool RunPseudoAttribute(uint64_t* position, QoXMLScannerState* state, const int32_t* scope,
                        const char16_t* unit,
                        bool (*afterBlank)(uint64_t& p, QoXMLScannerState* state, const char16_t* unit),
                        uint64_t line);
} // namespace QoXMLScannerSteps
