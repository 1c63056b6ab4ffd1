/*
 * Keeps one process-wide table of ten fonts with their colours, filled from the registry and
 * written back to it. Load has LoadEntry build each entry in layers: the default GUI font first,
 * then the stored values, or the built-in weight and colours where there is no section.
 * LoadEntry's result, whether a face name was stored, decides if the comment and container entries
 * get sizes worked out in Load instead. GetEntry hands out references into the same table, so a
 * change made through one is what Save writes.
 */
#include "app/shell/QoRDFViewFontSettings.h"

#include <cwchar>

#include "Libs/qocore/QoString.h"
#include "gui/controls/QoGuiDrawing.h"
#include "settings/QoIniRegistry.h"

namespace
{
// Where an entry is stored, and the weight and text colour it takes when the registry holds none.
struct EntryDefaults
{
    const char16_t* section;
    const char16_t* name;
    LONG weight;
    COLORREF color;
};

// The position in this table is the entry's index everywhere: Load names 7 (Comment) and 2
// (Container) by number, and callers of GetEntry pass the same indexes. Reordering the rows would
// apply the special sizes to other entries.
const EntryDefaults Defaults[QoRDFViewFontSettings::EntryCount] = {
    {u"RDFViewFonts", u"Name", 700, 0x000000},         {u"RDFViewFonts", u"Restrictions", 400, 0x000000},
    {u"RDFViewFonts", u"Container", 400, 0x808080},    {u"RDFViewFonts", u"Cardinality", 400, 0x000000},
    {u"RDFViewFonts", u"SublineLabel", 400, 0x808080}, {u"RDFViewFonts", u"SublineValue", 400, 0x000000},
    {u"RDFViewFonts", u"LanguageTag", 400, 0x000000},  {u"RDFViewFonts", u"Comment", 400, 0x808080},
    {u"RDFViewFonts", u"TextView", 400, 0x000000},     {u"TextFonts", u"Contents", 400, 0x000000},
};

// Load and Save both build their paths here, so what one writes the other finds. Index 7 gives
// RDFViewFonts\Comment\UNICODE and index 9 gives TextFonts\Contents\UNICODE.
QoString KeyPath(int32_t index)
{
    QoString path(Defaults[index].section);
    path.Append(u"\\");
    path.Append(Defaults[index].name);
    path.Append(u"\\UNICODE");
    return path;
}
} // namespace

QoRDFViewFontSettings& QoRDFViewFontSettings::Instance()
{
    static QoRDFViewFontSettings instance;
    return instance;
}

// The index is not checked and must be 0 to 9. A null registry takes the same branch as a missing
// section. The result is true only for a stored, non-empty face name; a section without one still
// sets weight, italics and colours but returns false.
bool QoRDFViewFontSettings::LoadEntry(QoIniRoot* registry, int32_t index)
{
    Entry& entry = entries[size_t(index)];
    const EntryDefaults& defaults = Defaults[index];
    if (const LOGFONTW* gui = GetDefaultGuiLogFont())
        entry.font = *gui;
    bool stored = false;
    QoIniSection* section = registry != nullptr ? registry->GetSection(KeyPath(index).c_str()) : nullptr;
    if (section != nullptr)
    {
        const QoString face = section->GetKey(u"FaceName")->GetString(u"");
        if (!face.IsEmpty())
        {
            stored = true;
            // A longer name is cut to LF_FACESIZE - 1 characters, which leaves room for the
            // terminating zero written below.
            const size_t length = std::min<size_t>(size_t(face.GetLength()), LF_FACESIZE - 1);
            std::copy_n(face.c_str(), length, entry.font.lfFaceName);
            entry.font.lfFaceName[length] = 0;
            // Without a stored height the one from the default GUI font stays.
            entry.font.lfHeight = section->GetKey(u"Height")->GetInt(entry.font.lfHeight);
            entry.font.lfStrikeOut = BYTE(section->GetKey(u"StrikeOut")->GetInt(0));
            entry.font.lfUnderline = BYTE(section->GetKey(u"Underline")->GetInt(0));
            entry.font.lfCharSet = BYTE(section->GetKey(u"CharSet")->GetInt(0));
            entry.font.lfOutPrecision = BYTE(section->GetKey(u"OutPrecision")->GetInt(0));
            entry.font.lfClipPrecision = BYTE(section->GetKey(u"ClipPrecision")->GetInt(0));
            entry.font.lfPitchAndFamily = BYTE(section->GetKey(u"PitchAndFamily")->GetInt(0));
        }
        entry.font.lfWeight = section->GetKey(u"Weight")->GetInt(defaults.weight);
        entry.font.lfItalic = BYTE(section->GetKey(u"Italic")->GetInt(0));
        entry.color = section->GetKey(u"Color")->GetUInt(defaults.color);
        entry.backColor = section->GetKey(u"BackColor")->GetUInt(0xFFFFFF);
    }
    else
    {
        entry.font.lfWeight = defaults.weight;
        entry.font.lfItalic = 0;
        entry.color = defaults.color;
        entry.backColor = 0xFFFFFF;
    }
    return stored;
}

void QoRDFViewFontSettings::Load(QoIniRoot* registry)
{
    // Keeps a later call without a registry from overwriting loaded or edited entries with
    // defaults. A call with a registry reads everything again.
    if (registry == nullptr && loaded)
        return;
    bool commentStored = false;
    bool containerStored = false;
    for (int32_t index : {0, 1, 3, 4, 5, 6, 8, 7, 2, 9})
    {
        const bool stored = LoadEntry(registry, index);
        if (index == 7)
        {
            commentStored = stored;
            // A fresh installation draws comments small.
            if (!commentStored)
            {
                const LOGFONTW* gui = GetDefaultGuiLogFont();
                const BYTE charSet = gui != nullptr ? gui->lfCharSet : 0;
                if (IsTrueTypeFaceAvailable(u"Tahoma", charSet))
                {
                    LOGFONTW& font = entries[7].font;
                    // Seven characters: the six of the name and its terminating zero.
                    std::copy_n(u"Tahoma", 7, font.lfFaceName);
                    font.lfHeight = -9;
                    font.lfCharSet = charSet;
                }
            }
        }
        if (index == 2)
            containerStored = stored;
    }
    // Runs after the loop because it needs the final comment height, stored or set above. With the
    // small comment font of -9 the container gets 2 * -9 / 3 = -6; the sign stays, so it is still
    // a character height.
    if (!containerStored)
        entries[2].font.lfHeight = (2 * entries[7].font.lfHeight) / 3;
    loaded = true;
}

// Writes the entries as they stand and does not load first, so a Load or GetEntry must have come
// before. Once face names are saved, the next Load finds them stored and leaves the comment and
// container sizes as they were written.
void QoRDFViewFontSettings::Save(QoIniRoot* registry) const
{
    if (registry == nullptr)
        return;
    for (int32_t index = 0; index < EntryCount; ++index)
    {
        const Entry& entry = entries[size_t(index)];
        QoIniSection* section = registry->GetSection(KeyPath(index).c_str());
        section->GetKey(u"FaceName")->SetString(entry.font.lfFaceName);
        section->GetKey(u"Height")->SetInt(entry.font.lfHeight);
        section->GetKey(u"Weight")->SetInt(entry.font.lfWeight);
        // Any non-zero flag is stored as 1, so the registry holds plain 0 or 1.
        section->GetKey(u"Italic")->SetInt(entry.font.lfItalic != 0 ? 1 : 0);
        section->GetKey(u"StrikeOut")->SetInt(entry.font.lfStrikeOut != 0 ? 1 : 0);
        section->GetKey(u"Underline")->SetInt(entry.font.lfUnderline != 0 ? 1 : 0);
        section->GetKey(u"CharSet")->SetInt(entry.font.lfCharSet);
        section->GetKey(u"OutPrecision")->SetInt(entry.font.lfOutPrecision);
        section->GetKey(u"ClipPrecision")->SetInt(entry.font.lfClipPrecision);
        section->GetKey(u"PitchAndFamily")->SetInt(entry.font.lfPitchAndFamily);
        section->GetKey(u"Color")->SetUInt(entry.color);
        section->GetKey(u"BackColor")->SetUInt(entry.backColor);
    }
}

QoRDFViewFontSettings::Entry& QoRDFViewFontSettings::GetEntry(int32_t index)
{
    if (!loaded)
        Load(nullptr);
    if (index < 0 || index > 8)
        index = 0;
    return entries[size_t(index)];
}
