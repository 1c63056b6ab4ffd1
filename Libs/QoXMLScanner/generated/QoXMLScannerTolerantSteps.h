#pragma once

// The pieces that the tolerant declaration productions (134 to 140) share: a parameter-entity
// reference written out in place of a literal, a name or a name token; the public part (a public
// literal or a reference) and the run that each production makes around its body. Every step takes the
// position on the first character it looks at and leaves it on its own last character; a failure has
// been offered under the caller's source unit.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerTolerantSteps
{
constexpr int32_t PEDeclName = 134;
constexpr int32_t ExternalIDOrPublicID = 135;
constexpr int32_t ExternalID = 136;
constexpr int32_t NmtokenOrReference = 137;
constexpr int32_t PubidLiteral = 138;
constexpr int32_t SystemLiteral = 139;
constexpr int32_t NameOrReference = 140;

// '"', "'", "%": what may open a literal that a reference can stand for.
extern const int32_t expectLiteralOrReference[];

// '%' Name ';' from the '%': OnName, record (61, '%', ';'), OnPEReference; p ends on the ';'.
bool ReferenceAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);
// A public literal or a reference; nothing there fails under production.
bool PublicPartAt(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit);
// A system literal or a reference (the system-literal production itself, run from the table's
// function); a failure is offered again at its first character under production, so that the caller's
// number stands there.
bool SystemPartAt(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit);
// Required plain white space after p; none fails there under production. p ends on its last unit.
bool BlankAfter(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit);

// What the seven productions share around their bodies: the scope of the production at the position,
// the body from there, and on a match the last match (production, start, last character) and the
// point after it offered with stopProduction (0: nothing expected, else that production expecting S).
bool RunTolerant(uint64_t* position, QoXMLScannerState* state, const int32_t* scope, int32_t production,
                 const char16_t* unit,
                 bool (*body)(uint64_t& p, QoXMLScannerState* state, int32_t& stopProduction));
} // namespace QoXMLScannerTolerantSteps
