#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace
{
constexpr int32_t MorvanePIData = 144;
} // namespace

// The data scanner's answer; the record marks the first unit that is not data (the scanner leaves the
// position on the last one, or one before the start when it took none).
bool QoXMLScanner_MorvanePIData(uint64_t* position, QoXMLScannerState* state)
{
    const bool matched = QoXMLScanner_ScanPIData(position, state);
    const uint64_t stop = matched ? *position + 1 : *position;
    state->SetFailure(stop, MorvanePIData, state->failure.expectedTokens, QoXMLScannerAdditionalScannersUnit,
                      __LINE__);
    return matched;
}
