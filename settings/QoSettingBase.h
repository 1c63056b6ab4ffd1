#pragma once

// One settings group: its members are serialised by Serialize; QoSettings resets, loads and saves it.

#include <cstdint>

#include "settings/SerializeClasses.h"

class QoSettingBase : public morvane::serialize::Class
{
public:
    // Called with the group when it is destroyed, so that its owner forgets it.
    using OwnerCallback = bool (*)(QoSettingBase* group);

    QoSettingBase() = default;
    ~QoSettingBase() override
    {
        if (ownerCallback)
            ownerCallback(this);
    }
    const char16_t* GetClassName() const override { return u"Settings"; }
    // The application key the group lives under; empty for the running application's own key.
    virtual const char16_t* GetApplicationKey() const { return u""; }
    virtual bool ExcludeFromSaveAfterLayoutReset() const { return false; }

    OwnerCallback ownerCallback = [](QoSettingBase*) { return true; };
    // 1: SaveSetting skips the group; any value but 0 keeps it out of registry writes.
    int32_t doNotSave = 0;
};
