/*
 * Answers two small queries: the kind of the held component, and the default info object that
 * QoXMLValStartup provides.
 */
#include "Libs/QoXMLValidator/src/QoXMLValidatorInfo.h"

#include "Libs/QoXMLValidator/src/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/QoXMLValidationComponent.h"

int32_t QoXMLValidatorInfoInterface::GetComponentCategory() const
{
    return QoXMLVal_entity(component).GetKind();
}

QoXMLValidatorInfoDefaultImpl* QoXMLValidatorInfoDefaultImpl::Instance()
{
    return QoXMLValStartup::GetDefaultInfo();
}
