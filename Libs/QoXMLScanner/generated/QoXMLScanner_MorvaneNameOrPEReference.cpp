/*
 * Matches one item that is either a parameter-entity reference or a name, decided by whether its
 * first character is '%'. RunTolerant runs NameOrReferenceBody, which moves p to the last
 * character of the item and reports a name to the builder.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneNameOrPEReference.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTolerantSteps.h"

namespace
{
using namespace QoXMLScannerTolerantSteps;
constexpr const char16_t* nameOrReferenceUnit =
    u"Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneNameOrPEReference";
const int32_t nameOrReferenceScope[] = {NameOrReference, 0};
const int32_t expectReferenceOrName[] = {55, 8, QoXMLScannerSteps::End}; // "%", Name

bool NameOrReferenceBody(uint64_t& p, QoXMLScannerState* state, int32_t& /*stopProduction*/)
{
    if (state->CharAt(p) == u'%')
        return ReferenceAt(p, state, nameOrReferenceUnit);
    // The name is read on a copy, so that a failure is reported at p, where the item starts.
    uint64_t q = p;
    if (!QoXMLScanner_Name(&q, state))
        return QoXMLScannerSteps::Fail(state, p, NameOrReference, expectReferenceOrName, nameOrReferenceUnit,
                                       __LINE__);
    p = q;
    // QoXMLScanner_Name raises no event itself. p must be moved first, as the builder gets it as
    // the end of the name.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    return true;
}
} // namespace

// PEReference | Name
bool QoXMLScanner_MorvaneNameOrPEReference(uint64_t* position, QoXMLScannerState* state)
{
    return RunTolerant(position, state, nameOrReferenceScope, NameOrReference, nameOrReferenceUnit,
                       NameOrReferenceBody);
}
