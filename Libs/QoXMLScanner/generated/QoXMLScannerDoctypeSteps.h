#pragma once

// The document type declaration as the document and the prolog write it out, from the 'D' of
// "<!DOCTYPE" on: name, optional external ID, optional internal subset, '>'. The external ID and the
// markup declarations of the subset belong to the DTD grammar and are reached through the production
// table; comments, processing instructions and parameter-entity references between declarations
// are markup declarations there too.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace QoXMLScannerSteps
{
// p on the 'D', lt on the '<'. On success p is on the final '>', the last match is (doctypedecl,
// lt, '>') and OnDoctypeEnd has been reported. A failure has been offered under unit.
bool DoctypeAfterD(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit);

// What sets a form of the declaration apart: its start and end events, the production its own
// failures and record name, and its internal subset (the items after '[', p ending before the ']').
struct QoXMLScannerDoctypeForm
{
    void (QoXMLScannerXMLBuilder::*start)(QoXMLScannerState*, uint64_t*);
    void (QoXMLScannerXMLBuilder::*end)(QoXMLScannerState*, uint64_t*);
    int32_t production;
    bool (*subset)(uint64_t& p, QoXMLScannerState* state, const char16_t* unit);
};
bool DoctypeWithForm(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit,
                     const QoXMLScannerDoctypeForm& form);
} // namespace QoXMLScannerSteps
