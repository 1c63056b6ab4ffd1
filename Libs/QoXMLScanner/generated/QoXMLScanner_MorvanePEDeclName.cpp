/*
 * Matches the percent sign, white space and name that open a parameter-entity declaration. The '%'
 * belongs to the declaration itself, so unlike in the productions with a reference alternative it
 * must be followed by a blank, and %a fails. Only the name is reported to the builder by this
 * body.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvanePEDeclName.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTolerantSteps.h"

namespace
{
using namespace QoXMLScannerTolerantSteps;
constexpr const char16_t* peDeclNameUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_MorvanePEDeclName";
const int32_t peDeclNameScope[] = {PEDeclName, 0};

bool PEDeclNameBody(uint64_t& p, QoXMLScannerState* state, int32_t& /*stopProduction*/)
{
    if (state->CharAt(p) != u'%')
        return QoXMLScannerSteps::Fail(state, p, PEDeclName, QoXMLScannerSteps::SingleToken(55),
                                       peDeclNameUnit, __LINE__);
    if (!BlankAfter(p, state, PEDeclName, peDeclNameUnit))
        return false;
    // p is on the last blank here, so the name starts at p + 1. For "% a" from 0, p is 1, the name
    // is read at 2, and p ends on 2.
    uint64_t q = p + 1;
    // A failure is placed at p + 1, where the name should have started, not on the blank.
    if (!QoXMLScanner_Name(&q, state))
        return QoXMLScannerSteps::Fail(state, p + 1, PEDeclName, QoXMLScannerSteps::SingleToken(8),
                                       peDeclNameUnit, __LINE__);
    p = q;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    return true;
}
} // namespace

// '%' S Name: the name of a parameter-entity declaration with its percent sign.
bool QoXMLScanner_MorvanePEDeclName(uint64_t* position, QoXMLScannerState* state)
{
    return RunTolerant(position, state, peDeclNameScope, PEDeclName, peDeclNameUnit, PEDeclNameBody);
}
