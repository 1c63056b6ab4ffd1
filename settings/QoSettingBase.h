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
    QoSettingBase(const QoSettingBase&) = default;
    // Takes the other group's values; the callback stays this group's own, so that its owner still
    // hears of its end (a default group assigned over a registered one left the owner holding a
    // pointer to a group that was gone).
    QoSettingBase& operator=(const QoSettingBase& other)
    {
        doNotSave = other.doNotSave;
        return *this;
    }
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
