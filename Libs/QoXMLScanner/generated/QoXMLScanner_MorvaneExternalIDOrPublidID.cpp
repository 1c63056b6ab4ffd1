#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneExternalIDOrPublidID.h"

#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneExternalID.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTolerantSteps.h"

namespace
{
using namespace QoXMLScannerTolerantSteps;
constexpr const char16_t* idOrPublicUnit =
    u"Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneExternalIDOrPublidID";
const int32_t idOrPublicScope[] = {ExternalIDOrPublicID, 0};

bool IDOrPublicBody(uint64_t& p, QoXMLScannerState* state, int32_t& stopProduction)
{
    return MorvaneExternalIDBody(p, state, true, stopProduction, idOrPublicUnit);
}
} // namespace

// 'PUBLIC' S L (S T)? | 'SYSTEM' S T, L and T standing for a literal or a parameter-entity reference.
bool QoXMLScanner_MorvaneExternalIDOrPublidID(uint64_t* position, QoXMLScannerState* state)
{
    return RunTolerant(position, state, idOrPublicScope, ExternalIDOrPublicID, idOrPublicUnit,
                       IDOrPublicBody);
}
