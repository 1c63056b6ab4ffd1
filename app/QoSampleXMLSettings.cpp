/*
 * Hands out the two settings groups for sample content, both through the shared template for group
 * instances.
 */
#include "app/QoSampleXMLSettings.h"

#include "app/QoSettingsGroupInstance.h"
#include "settings/QoSettingsGroups.h"

QoXMLGenerateXMLSettings* GetGenerateXMLSettings()
{
    return QoGetSettingsGroupInstance<QoXMLGenerateXMLSettings>();
}

QoXMLAutoAppendXMLSettings* GetAutoAppendXMLSettings()
{
    return QoGetSettingsGroupInstance<QoXMLAutoAppendXMLSettings>();
}
