#pragma once

// The fonts and colours of the RDF/OWL views: the details diagram's eight entries, the text tab's
// and the text fonts' "Contents", kept in the registry under "RDFViewFonts" and "TextFonts". A font
// comes from the registry only when its face name was stored; weight, italics and colours are read
// in any case.

#include <array>
#include <cstdint>

#include "platform/mfc/GdiTypes.h"

class QoIniRoot;

class QoRDFViewFontSettings
{
public:
    struct Entry
    {
        LOGFONTW font{};
        COLORREF color = 0;
        COLORREF backColor = 0xFFFFFF;
    };
    static constexpr int32_t EntryCount = 10;

    // The process-wide instance.
    static QoRDFViewFontSettings& Instance();

    // Null: the defaults (and nothing when they were loaded already).
    void Load(QoIniRoot* registry);
    void Save(QoIniRoot* registry) const;
    // Entries 0 to 8; any other index gives entry 0. Loads the defaults first when nothing was loaded.
    Entry& GetEntry(int32_t index);
    bool IsLoaded() const { return loaded; }

private:
    bool LoadEntry(QoIniRoot* registry, int32_t index);

    std::array<Entry, EntryCount> entries{};
    bool loaded = false;
};
