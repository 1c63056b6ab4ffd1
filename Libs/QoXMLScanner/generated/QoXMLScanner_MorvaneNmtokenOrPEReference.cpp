/*
 * Matches one item that is either a parameter-entity reference or a name token, told apart by a
 * leading '%'. It works as the name variant does, but a token may start with any name character,
 * so 1a is accepted here and not there.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneNmtokenOrPEReference.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTolerantSteps.h"

namespace
{
using namespace QoXMLScannerTolerantSteps;
constexpr const char16_t* nmtokenOrReferenceUnit =
    u"Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneNmtokenOrPEReference";
const int32_t nmtokenOrReferenceScope[] = {NmtokenOrReference, 0};
const int32_t expectReferenceOrNmtoken[] = {55, 100, QoXMLScannerSteps::End}; // "%", Nmtoken

bool NmtokenOrReferenceBody(uint64_t& p, QoXMLScannerState* state, int32_t& /*stopProduction*/)
{
    if (state->CharAt(p) == u'%')
        return ReferenceAt(p, state, nmtokenOrReferenceUnit);
    // A copy again: p has to stay on the start of the item for the failure, whose token list names
    // both alternatives.
    uint64_t q = p;
    if (!QoXMLScanner_Nmtoken(&q, state))
        return QoXMLScannerSteps::Fail(state, p, NmtokenOrReference, expectReferenceOrNmtoken,
                                       nmtokenOrReferenceUnit, __LINE__);
    p = q;
    // QoXMLScanner_Nmtoken only records the match, so the event is raised here, with p already on
    // the last character of the token.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnNmtoken>(state, &p);
    return true;
}
} // namespace

// PEReference | Nmtoken
bool QoXMLScanner_MorvaneNmtokenOrPEReference(uint64_t* position, QoXMLScannerState* state)
{
    return RunTolerant(position, state, nmtokenOrReferenceScope, NmtokenOrReference, nmtokenOrReferenceUnit,
                       NmtokenOrReferenceBody);
}
