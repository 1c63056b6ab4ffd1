#pragma once

// The font groups of the views: each font a logical-font description with the GDI font made from
// it on demand. "TextFonts" holds the text views' font and the background colour that the editor
// configuration may give all styles.

#include <memory>

#include "platform/mfc/GdiObjects.h"
#include "settings/QoSettingBase.h"

class QoXMLFontSetting : public morvane::serialize::Class
{
public:
    QoXMLFontSetting() = default;
    QoXMLFontSetting(const QoXMLFontSetting&) = delete;
    QoXMLFontSetting& operator=(const QoXMLFontSetting&) = delete;
    void Serialize(morvane::serialize::Serializer& serializer) override;

    // Makes the GDI font again from the description.
    void Recreate();

    CFont font;
    LOGFONTW logFont{};
    int32_t color = 0;
    bool needsRecreate = true;
};

class QoXMLFontSettings : public QoSettingBase
{
public:
    explicit QoXMLFontSettings(int32_t count);

    // The GDI font of the entry (entry 0 for an index at or above the count), made again first when
    // its description changed.
    CFont* GetFont(int32_t index);
    QoXMLFontSetting& GetFontSetting(int32_t index) { return fonts[index < count && index >= 0 ? index : 0]; }
    int32_t GetFontCount() const { return count; }

    uint32_t textViewBackColor = 0xFFFFFF;
    bool useTextViewBackColorForAll = false;

protected:
    std::unique_ptr<QoXMLFontSetting[]> fonts;
    int32_t count;
};

class QoXMLTextFontSettings : public QoXMLFontSettings
{
public:
    QoXMLTextFontSettings() : QoXMLFontSettings(1) {}
    const char16_t* GetClassName() const override { return u"TextFonts"; }
    void Serialize(morvane::serialize::Serializer& serializer) override;
    virtual void ResetFontsToDefaults();
};

// The shared instance, made on first use.
QoXMLTextFontSettings* GetXMLTextFontSettings();
