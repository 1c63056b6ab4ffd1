#pragma once

// The colour groups of the text views, one per language family: a foreground and a background
// colour (COLORREF, 0x00BBGGRR) per style entry, stored as "TextColor" and "TextBackColor" plus the
// group's prefix and the entry's name, directly in the application's key.

#include <memory>

#include "settings/QoSettingBase.h"

class QoTextViewColorSettings : public QoSettingBase
{
public:
    // The arrays stay unfilled: a new group is reset to its defaults before use.
    explicit QoTextViewColorSettings(uint32_t count);
    const char16_t* GetClassName() const override { return u""; }

    // The entry's colour; an index at or above the count gives entry 0.
    uint32_t* GetForeColor(uint32_t index);
    uint32_t* GetBackColor(uint32_t index);
    uint32_t GetCount() const { return count; }

protected:
    struct Entry
    {
        const char16_t* name;
        uint32_t fore;
        uint32_t back;
        uint32_t index;
    };
    // Names every listed entry's two keys, in the order of the list.
    void SerializeEntries(morvane::serialize::Serializer& serializer, const char16_t* prefix,
                          const Entry* entries, size_t entryCount);

    std::unique_ptr<uint32_t[]> foreColors;
    std::unique_ptr<uint32_t[]> backColors;
    uint32_t count;
};

class QoTextViewColorSettingsXML : public QoTextViewColorSettings
{
public:
    QoTextViewColorSettingsXML() : QoTextViewColorSettings(32) {}
    void Serialize(morvane::serialize::Serializer& serializer) override;
};

class QoTextViewColorSettingsCPP : public QoTextViewColorSettings
{
public:
    QoTextViewColorSettingsCPP() : QoTextViewColorSettings(10) {}
    // Never written to the registry; read, reset and flattened like the others.
    void Serialize(morvane::serialize::Serializer& serializer) override;
};

class QoTextViewColorSettingsCSS : public QoTextViewColorSettings
{
public:
    QoTextViewColorSettingsCSS() : QoTextViewColorSettings(15) {}
    void Serialize(morvane::serialize::Serializer& serializer) override;
};

class QoTextViewColorSettingsJSON : public QoTextViewColorSettings
{
public:
    QoTextViewColorSettingsJSON() : QoTextViewColorSettings(6) {}
    void Serialize(morvane::serialize::Serializer& serializer) override;
};

// The shared instances, made on first use.
QoTextViewColorSettingsXML* GetTextViewColorSettingsXML();
QoTextViewColorSettingsCPP* GetTextViewColorSettingsCPP();
QoTextViewColorSettingsCSS* GetTextViewColorSettingsCSS();
QoTextViewColorSettingsJSON* GetTextViewColorSettingsJSON();
