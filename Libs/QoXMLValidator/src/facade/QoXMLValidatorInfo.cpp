/*
 * Answers two facade queries by delegation: the category comes from the component's validation
 * entity on each call, the default object from QoXMLValStartup.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorInfo.h"

#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"

int32_t QoXMLValidatorInfoInterface::GetComponentCategory() const
{
    return QoXMLVal_entity(component).GetKind();
}

QoXMLValidatorInfoDefaultImpl* QoXMLValidatorInfoDefaultImpl::Instance()
{
    return QoXMLValStartup::GetDefaultInfo();
}
