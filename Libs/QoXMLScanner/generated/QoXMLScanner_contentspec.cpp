#include "Libs/QoXMLScanner/generated/QoXMLScanner_contentspec.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentModel.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerElementDeclBody.h"

using namespace QoXMLScannerContentModel;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_contentspec";
}

// 'EMPTY' | 'ANY' | Mixed | children, with the parameter-entity rules of the external subset.
bool QoXMLScanner_contentspec(uint64_t* position, QoXMLScannerState* state)
{
    uint64_t p = *position;
    if (!QoXMLScanner_ContentSpecInline(&p, state, unit))
        return false;
    // A group without its indicator or '*' has offered that tail already.
    if (state->CharAt(p) != u')')
        state->OfferFailure(p + 1, 0, expectNothing, unit, __LINE__);
    *position = p;
    return true;
}
