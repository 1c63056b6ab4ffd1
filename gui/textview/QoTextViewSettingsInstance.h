#pragma once

// One process-wide instance of a text-view settings group, made on first use: registered with
// QoSettings, reset to its defaults and loaded. When QoSettings releases it the pointer is cleared,
// and the next use makes the group again.

#include "settings/QoSettings.h"

template <class T> T*& QoTextViewSettingsSlot()
{
    static T* group = nullptr;
    return group;
}

template <class T> T* QoGetTextViewSettingsInstance()
{
    T*& slot = QoTextViewSettingsSlot<T>();
    if (slot == nullptr)
        slot = QoSettings::Instance().AddGroup(new T,
                                               [](QoSettingBase* released)
                                               {
                                                   if (QoTextViewSettingsSlot<T>() == released)
                                                       QoTextViewSettingsSlot<T>() = nullptr;
                                                   return true;
                                               });
    return slot;
}
