/*
 * Matches the system part of an identifier: a quoted literal, or a parameter-entity reference in
 * its place. RunTolerant runs SystemPartBody, which picks the alternative by the first character.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneSystemLiteral.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTolerantSteps.h"

namespace
{
using namespace QoXMLScannerTolerantSteps;
constexpr const char16_t* systemPartUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneSystemLiteral";
const int32_t systemPartScope[] = {SystemLiteral, 0};

bool SystemPartBody(uint64_t& p, QoXMLScannerState* state, int32_t& /*stopProduction*/)
{
    if (state->CharAt(p) == u'%')
        return ReferenceAt(p, state, systemPartUnit);
    // Whatever is not '%' is tried as a literal. The token list passed along names the reference
    // too, since either could have stood here.
    return QoXMLScannerSteps::SystemLiteralAt(p, state, SystemLiteral, expectLiteralOrReference,
                                              systemPartUnit);
}
} // namespace

// SystemLiteral | PEReference
bool QoXMLScanner_MorvaneSystemLiteral(uint64_t* position, QoXMLScannerState* state)
{
    return RunTolerant(position, state, systemPartScope, SystemLiteral, systemPartUnit, SystemPartBody);
}
