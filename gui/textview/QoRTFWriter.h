#pragma once

// The Rich Text Format form of a styled range, as copy and drag put it beside the plain text: one
// font, a colour table of the 32 styles' fore- and background colours, and per run the style's
// colours, size and font attributes.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/GdiTypes.h"

class ScintillaAccessor;

struct QoRTFStyle
{
    COLORREF fore = 0x000000; // 0x00BBGGRR
    COLORREF back = 0xFFFFFF;
    int points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct QoRTFStyleTable
{
    QoString face; // the font of style 0
    QoRTFStyle styles[32];
};

// The RTF of the units with one style each (styles[i] & 31 for text[i]). Every character is below
// 128 except 128 to 255, which stand as themselves; callers take each unit's low byte. Empty when
// memory runs out.
QoString QoWriteStyledTextAsRTF(const QoRTFStyleTable& table, std::u16string_view text,
                                const unsigned char* styles);

// The style table of the accessor's component.
QoRTFStyleTable QoReadRTFStyleTable(ScintillaAccessor& accessor);

// The RTF of the range between the two positions (either order) of the accessor's text, styled
// first where styling lags behind.
QoString WriteStyledRangeAsRTF(ScintillaAccessor& accessor, long long start, long long end);

// The RTF of a rectangle's pieces (units, top to bottom), each followed by a line end in style 0.
QoString WriteStyledPiecesAsRTF(ScintillaAccessor& accessor,
                                const std::vector<std::pair<long long, long long>>& pieces);

// Copy and Cut in the accessor's window put the RTF of the copied range, or rectangle, beside the text.
void QoInstallRichCopy(ScintillaAccessor& accessor);

// The RTF narrowed to bytes, a unit's low byte each, as the clipboard takes it.
std::string QoRTFBytes(const QoString& rtf);
