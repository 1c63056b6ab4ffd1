/*
 * Keeps the text colours of four language groups and names each colour for the serialiser. Every
 * group's Serialize holds a table of names, default colours and array slots, and passes it with
 * the group's prefix to SerializeEntries, which handles two keys per entry. The same tables serve
 * reading and writing, so a key's name and its default are stated in one place. Callers reach the
 * groups through the getters at the end and the colours through pointers into the arrays.
 */
#include "gui/textview/QoTextViewColorSettings.h"

#include <iterator>

#include "gui/textview/QoTextViewSettingsInstance.h"

using morvane::serialize::NoCheckers;
using morvane::serialize::Serializer;

namespace
{
constexpr uint32_t White = 0xFFFFFF;
// The kind of the serialiser that writes the registry.
constexpr int32_t RegistryKind = 4;
} // namespace

// The parentheses after the array sizes set all colours to 0, so text and background are both
// black until Serialize has supplied values.
QoTextViewColorSettings::QoTextViewColorSettings(uint32_t count)
    : foreColors(new uint32_t[count]()), backColors(new uint32_t[count]()), count(count)
{
}

uint32_t* QoTextViewColorSettings::GetForeColor(uint32_t index)
{
    // The pointer leads into the group's own array: writing through it changes the setting, and it
    // is valid only while the group lives. The fallback to entry 0 needs a count of at least 1.
    return &foreColors[index < count ? index : 0];
}

uint32_t* QoTextViewColorSettings::GetBackColor(uint32_t index)
{
    return &backColors[index < count ? index : 0];
}

void QoTextViewColorSettings::SerializeEntries(Serializer& s, const char16_t* prefix, const Entry* entries,
                                               size_t entryCount)
{
    for (size_t i = 0; i < entryCount; ++i)
    {
        const Entry& entry = entries[i];
        // Prefix CPP and name Number give TextColorCPPNumber here and TextBackColorCPPNumber
        // below. Stored settings are found by these names, so renaming an entry loses its saved
        // colours.
        QoString foreKey(u"TextColor");
        foreKey += prefix;
        foreKey += entry.name;
        QoString backKey(u"TextBackColor");
        backKey += prefix;
        backKey += entry.name;
        // The slot comes from the entry, not from its place in the table, and is not checked
        // against the count. Each table must keep its indices below the count its constructor
        // passes.
        s.SerializeUInt(foreKey.c_str(), &foreColors[entry.index], entry.fore, NoCheckers());
        s.SerializeUInt(backKey.c_str(), &backColors[entry.index], entry.back, NoCheckers());
    }
}

void QoTextViewColorSettingsXML::Serialize(Serializer& s)
{
    // Colours have blue in the high byte and red in the low one: 0x0000FF is red, 0xFF0000 is blue
    // and 0x00FFFF is yellow. The table fills slots 0 to 16 of the 32; the others are not
    // serialised here.
    static const Entry entries[] = {
        {u"Element", 0x000080, White, 0},
        {u"Attr", 0x0000FF, White, 1},
        {u"Contents", 0x000000, White, 2},
        {u"Operator", 0xFF0000, White, 3},
        {u"Comment", 0x808080, White, 4},
        {u"CData", 0x000000, White, 5},
        {u"PI", 0x808000, White, 6},
        {u"Doctype", 0x800000, White, 7},
        {u"ASP", 0x000000, 0x00FFFF, 8},
        {u"XQueryKeyword", 0xFF0000, White, 9},
        {u"XQueryComment", 0x008000, White, 10},
        {u"XQueryVariable", 0xA000A0, White, 11},
        {u"XQueryString", 0x0066CC, White, 12},
        {u"XQueryContents", 0x000000, White, 13},
        {u"XQueryOperator", 0x000000, White, 14},
        {u"XQueryFunction", 0x006666, White, 15},
        {u"XQueryPragma", 0x008000, White, 16},
    };
    // This group has no prefix. The others need theirs, since names such as Comment and Operator
    // recur and would otherwise share a key.
    SerializeEntries(s, u"", entries, std::size(entries));
}

void QoTextViewColorSettingsCPP::Serialize(Serializer& s)
{
    // Both conditions matter: reading from the registry goes on, and so does writing with a
    // serialiser of another kind.
    if (s.IsWriting() && s.GetKind() == RegistryKind)
        return;
    static const Entry entries[] = {
        {u"Default", 0x000000, White, 0},      {u"Comment", 0x00A000, White, 1},
        {u"Number", 0x0066CC, White, 2},       {u"String", 0x0000FF, White, 3},
        {u"Preprocessor", 0xFF0000, White, 4}, {u"Identifier", 0x000000, White, 5},
        {u"Operator", 0xFF0066, White, 6},     {u"UUID", 0x050505, White, 7},
        {u"Word", 0xFF0000, White, 8},         {u"Word2", 0x660066, White, 9},
    };
    SerializeEntries(s, u"CPP", entries, std::size(entries));
}

void QoTextViewColorSettingsCSS::Serialize(Serializer& s)
{
    static const Entry entries[] = {
        {u"Default", 0x000000, White, 0},
        {u"Tag", 0x000080, White, 1},
        {u"Class", 0x000080, White, 2},
        {u"PseudoClass", 0x000080, White, 3},
        {u"UnknownPseudoClass", 0x000080, White, 4},
        {u"Operator", 0xFF0000, White, 5},
        {u"Property", 0x0000FF, White, 6},
        {u"UnknownProperty", 0x0000FF, White, 7},
        {u"Value", 0x000000, White, 8},
        {u"Comment", 0x808080, White, 9},
        {u"ID", 0x000080, White, 10},
        {u"Important", 0x0000FF, White, 11},
        {u"Directive", 0x000080, White, 12},
        {u"Attribute", 0x000080, White, 13},
        {u"String", 0x000000, White, 14},
    };
    // Slots 0 to 14 use up the count of 15, so a further entry needs a larger count in the
    // constructor.
    SerializeEntries(s, u"CSS", entries, std::size(entries));
}

void QoTextViewColorSettingsJSON::Serialize(Serializer& s)
{
    // Operator is named before Keyword.
    static const Entry entries[] = {
        {u"Default", 0x000000, White, 0},     {u"StringObject", 0x000080, White, 1},
        {u"StringValue", 0x000000, White, 2}, {u"Number", 0x808000, White, 3},
        {u"Operator", 0xFF0000, White, 5},    {u"Keyword", 0x808000, White, 4},
    };
    // Keys are handled in table order, Operator before Keyword, while their colours still go to
    // slots 5 and 4.
    SerializeEntries(s, u"JSON", entries, std::size(entries));
}

QoTextViewColorSettingsXML* GetTextViewColorSettingsXML()
{
    // The type alone selects the instance. As it is shared, a colour changed through the returned
    // group is seen by its other users.
    return QoGetTextViewSettingsInstance<QoTextViewColorSettingsXML>();
}

QoTextViewColorSettingsCPP* GetTextViewColorSettingsCPP()
{
    return QoGetTextViewSettingsInstance<QoTextViewColorSettingsCPP>();
}

QoTextViewColorSettingsCSS* GetTextViewColorSettingsCSS()
{
    return QoGetTextViewSettingsInstance<QoTextViewColorSettingsCSS>();
}

QoTextViewColorSettingsJSON* GetTextViewColorSettingsJSON()
{
    return QoGetTextViewSettingsInstance<QoTextViewColorSettingsJSON>();
}
