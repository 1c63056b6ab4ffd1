/*
 * Matches the version pseudo-attribute, including the white space before it, by giving the shared
 * RunPseudoAttribute this production's scope and VersionInfoAfterBlank as the step for what
 * follows the blank.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_VersionInfo.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"

namespace
{
constexpr int32_t VersionInfo = 48;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_VersionInfo";
const int32_t scope[] = {VersionInfo, VersionInfo, 0};
} // namespace

// S 'version' Eq ("'" VersionNum "'" | '"' VersionNum '"')
bool QoXMLScanner_VersionInfo(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerSteps::RunPseudoAttribute(position, state, scope, unit,
                                                 QoXMLScannerSteps::VersionInfoAfterBlank, __LINE__);
}
