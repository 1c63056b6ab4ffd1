#pragma once

// Reference: EntityRef or CharRef. The scanner only delimits references; builders interpret them.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

// The production (20): reports OnReferenceStart, then OnCharRef or OnName and OnEntityRef, then
// OnReference.
bool QoXMLScanner_Reference(uint64_t* position, QoXMLScannerState* state);

// The same reference as the productions that hold references in content or attribute values scan it,
// with the '&' already seen at the position: one scope naming Reference at the '&' (so that builders
// tell its name from a tag's), the same events and failures, and no expectation offered after the
// ';'. sourceUnit names the calling production in failure records.
bool QoXMLScanner_ReferenceInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit);
