#pragma once

// The document type declaration in the pull form, from the 'D' of "<!DOCTYPE" on: the grammar of the
// ordinary one, reported with the pull events (OnPullDoctypeStart and OnPullDoctypeEnd; a
// parameter-entity reference between declarations as OnPullInternalSubset at its '%' and
// OnPullPEReference at its ';'); every subset item leaves record 106, the declaration record 107.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerSteps
{
// p on the 'D', lt on the '<'. On success p is on the final '>'; a failure has been offered under unit.
bool PullDoctypeAfterD(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit);
} // namespace QoXMLScannerSteps
