#include "Libs/QoXMLScanner/generated/QoXMLScanner_VersionNum.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
constexpr int32_t VersionNum = 13;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_VersionNum";

bool IsVersionChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u':' || c == u'-';
}
} // namespace

// ([a-zA-Z0-9_.:] | '-')+, whatever the number says: the version does not choose how the text is read.
bool QoXMLScanner_VersionNum(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    uint64_t p = entry;
    while (IsVersionChar(state->CharAt(p)))
        ++p;
    if (p == entry)
    {
        // The caller names VersionNum at the same place, under its own production.
        state->SetFailure(entry, VersionNum, nullptr, unit, __LINE__);
        return false;
    }
    *position = p - 1;
    QoXMLScannerSteps::Complete<&QoXMLScannerXMLBuilder::OnVersionNum>(state, *position, VersionNum, entry);
    return true;
}
