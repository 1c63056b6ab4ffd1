/*
 * Stores logical-font descriptions and turns them into GDI fonts. Reading a description marks it
 * with needsRecreate, and GetFont makes the font again before handing it out. The text-view group
 * doesn't wait for that: unless it is writing, its Serialize recreates the fonts at once. Its own
 * reset values go over those of the single description, so the order of steps there matters.
 */
#include "gui/textview/QoXMLFontSettings.h"

#include <algorithm>

#include "gui/controls/QoGuiDrawing.h"
#include "gui/textview/QoTextViewSettingsInstance.h"

using morvane::serialize::NoCheckers;
using morvane::serialize::Serializer;

namespace
{
// The kind of the serialiser that resets to defaults.
constexpr int32_t ResetKind = 3;

// Works on a 32-bit copy and changes the member only when reading. A stored number above 255 loses
// its upper bits: 256 becomes 0.
void SerializeByte(Serializer& s, const char16_t* name, BYTE* member, BYTE defaultValue)
{
    int32_t value = *member;
    s.SerializeInt(name, &value, defaultValue, NoCheckers());
    if (s.IsReading())
        *member = static_cast<BYTE>(value);
}

void SerializeFlag(Serializer& s, const char16_t* name, BYTE* member, BYTE defaultValue)
{
    bool value = *member != 0;
    s.SerializeBool(name, &value, defaultValue != 0, s.GetOptions(), NoCheckers());
    if (s.IsReading())
        *member = value ? 1 : 0;
}

void SetFaceName(LOGFONTW& log, const QoString& face)
{
    // The description holds 31 units and a terminator: a longer name is cut there, never past a
    // whole surrogate pair.
    const char16_t* chars = face.c_str();
    const size_t total = static_cast<size_t>(face.GetLength());
    size_t length = std::min<size_t>(total, LF_FACESIZE - 1);
    // Only a name that is really cut needs this test. Of 40 units with a high surrogate as the
    // 31st, 30 are copied.
    if (length > 0 && length < total && chars[length - 1] >= 0xD800 && chars[length - 1] <= 0xDBFF)
        --length;
    // Clearing the whole array supplies the terminator behind the copied units.
    std::fill(std::begin(log.lfFaceName), std::end(log.lfFaceName), u'\0');
    std::copy_n(chars, length, log.lfFaceName);
}
} // namespace

void QoXMLFontSetting::Serialize(Serializer& s)
{
    Serializer::ChildScope scope(s, u"UNICODE");
    // When the child can't be entered the description keeps its values, but a reset goes on so
    // that the defaults are still applied.
    if (!scope.IsEntered() && s.GetKind() != ResetKind)
        return;
    const LOGFONTW& defaults = *GetDefaultGuiLogFont();
    QoString face(logFont.lfFaceName);
    s.SerializeString(u"FaceName", &face, defaults.lfFaceName, NoCheckers());
    int32_t height = logFont.lfHeight;
    s.SerializeInt(u"Height", &height, defaults.lfHeight, NoCheckers());
    int32_t weight = logFont.lfWeight;
    s.SerializeInt(u"Weight", &weight, defaults.lfWeight, NoCheckers());
    SerializeFlag(s, u"Italic", &logFont.lfItalic, defaults.lfItalic);
    SerializeFlag(s, u"StrikeOut", &logFont.lfStrikeOut, defaults.lfStrikeOut);
    SerializeFlag(s, u"Underline", &logFont.lfUnderline, defaults.lfUnderline);
    SerializeByte(s, u"CharSet", &logFont.lfCharSet, defaults.lfCharSet);
    SerializeByte(s, u"OutPrecision", &logFont.lfOutPrecision, defaults.lfOutPrecision);
    SerializeByte(s, u"ClipPrecision", &logFont.lfClipPrecision, defaults.lfClipPrecision);
    SerializeByte(s, u"PitchAndFamily", &logFont.lfPitchAndFamily, defaults.lfPitchAndFamily);
    s.SerializeInt(u"Color", &color, 0, NoCheckers());
    if (s.IsReading())
    {
        // Width, escapement, orientation and quality aren't serialised and stay as logFont has
        // them.
        SetFaceName(logFont, face);
        logFont.lfHeight = height;
        logFont.lfWeight = weight;
        needsRecreate = true;
    }
}

void QoXMLFontSetting::Recreate()
{
    needsRecreate = false;
    // The CFont must give up its old GDI object before it can take a new one. Pointers from
    // GetFont stay valid, since the CFont itself isn't replaced.
    font.DeleteObject();
    font.CreateFontIndirect(&logFont);
}

// At least one entry is made because GetFontSetting falls back to entry 0. Both initialisers read
// the parameter: the member count is set after fonts and has no value yet at that point.
QoXMLFontSettings::QoXMLFontSettings(int32_t count)
    : fonts(new QoXMLFontSetting[std::max(count, 1)]), count(std::max(count, 1))
{
}

CFont* QoXMLFontSettings::GetFont(int32_t index)
{
    QoXMLFontSetting& setting = GetFontSetting(index);
    if (setting.needsRecreate)
        setting.Recreate();
    return &setting.font;
}

void QoXMLTextFontSettings::Serialize(Serializer& s)
{
    s.SerializeChildObject(u"Contents", &fonts[0]);
    s.SerializeUInt(u"TextViewBackColor", &textViewBackColor, 0xFFFFFF, NoCheckers());
    s.SerializeBool(u"UseTextViewBackColorForAll", &useTextViewBackColorForAll, false, s.GetOptions(),
                    NoCheckers());
    if (s.IsWriting())
        return;
    // Has to follow the serialising of fonts[0], which would otherwise put its own defaults over
    // these.
    if (s.GetKind() == ResetKind)
        ResetFontsToDefaults();
    for (int32_t i = 0; i < count; ++i)
        fonts[i].Recreate();
}

void QoXMLTextFontSettings::ResetFontsToDefaults()
{
    QoXMLFontSetting& setting = fonts[0];
    setting.logFont = *GetDefaultGuiLogFont();
    // A negative height asks for a character height of 13 logical units instead of a cell height.
    setting.logFont.lfHeight = -13;
    setting.logFont.lfWeight = FW_NORMAL;
    setting.logFont.lfItalic = 0;
    setting.color = 0;
    setting.needsRecreate = true;
}

QoXMLTextFontSettings* GetXMLTextFontSettings()
{
    return QoGetTextViewSettingsInstance<QoXMLTextFontSettings>();
}
