#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvanePubidLiteral.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerTolerantSteps.h"

namespace
{
using namespace QoXMLScannerTolerantSteps;
constexpr const char16_t* pubidPairUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_MorvanePubidLiteral";
const int32_t pubidPairScope[] = {PubidLiteral, 0};

bool PubidPairBody(uint64_t& p, QoXMLScannerState* state, int32_t& /*stopProduction*/)
{
    if (!PublicPartAt(p, state, PubidLiteral, pubidPairUnit) ||
        !BlankAfter(p, state, PubidLiteral, pubidPairUnit))
        return false;
    ++p;
    return SystemPartAt(p, state, PubidLiteral, pubidPairUnit);
}
} // namespace

// L S T: the two literals of a public identifier, either of them a parameter-entity reference.
bool QoXMLScanner_MorvanePubidLiteral(uint64_t* position, QoXMLScannerState* state)
{
    return RunTolerant(position, state, pubidPairScope, PubidLiteral, pubidPairUnit, PubidPairBody);
}
