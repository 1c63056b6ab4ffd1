/*
 * Matches the standalone pseudo-attribute, including the white space before it, by giving the
 * shared RunPseudoAttribute this production's scope and SDDeclAfterBlank as the step for what
 * follows the blank.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_SDDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"

namespace
{
constexpr int32_t SDDecl = 51;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_SDDecl";
const int32_t scope[] = {SDDecl, SDDecl, 0};
} // namespace

// S 'standalone' Eq ("'" ('yes' | 'no') "'" | '"' ('yes' | 'no') '"')
bool QoXMLScanner_SDDecl(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerSteps::RunPseudoAttribute(position, state, scope, unit,
                                                 QoXMLScannerSteps::SDDeclAfterBlank, __LINE__);
}
