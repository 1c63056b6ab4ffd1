/*
 * Runs the encoding part of an XML declaration through the shared pseudo-attribute driver, giving
 * it this production's scope, unit name and the step that handles what follows the leading white
 * space.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EncodingDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"

namespace
{
constexpr int32_t EncodingDecl = 21;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_EncodingDecl";
const int32_t scope[] = {EncodingDecl, EncodingDecl, 0};
} // namespace

// S 'encoding' Eq ('"' EncName '"' | "'" EncName "'")
bool QoXMLScanner_EncodingDecl(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerSteps::RunPseudoAttribute(position, state, scope, unit,
                                                 QoXMLScannerSteps::EncodingDeclAfterBlank, __LINE__);
}
