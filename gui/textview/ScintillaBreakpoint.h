#pragma once

// Mark styles of the editing component: a marker is registered with the component by its first
// colour, then draws its mark over ranges of the text, one record per line.

#include <cstdint>

#include "gui/textview/ScintillaAccessor.h"

class ScintillaMarker
{
public:
    virtual ~ScintillaMarker() = default;
    // Registers the style: the records of the previous drawing with its first colour go.
    virtual void Register() = 0;
    virtual int32_t Query() { return 0; }
    virtual int32_t GetMarkerKind() = 0;
};

class ScintillaSelectionMarker : public ScintillaMarker
{
public:
    ScintillaSelectionMarker(ScintillaAccessor* accessor, int32_t colour1, int32_t colour2)
        : colour1(colour1), colour2(colour2), accessor(accessor)
    {
    }
    void Register() override;
    // Marks the positions [from, to] (both included), a record per line.
    void DrawRange(Sci_Position from, Sci_Position to, bool drawFlag);

    int32_t colour1;
    int32_t colour2;
    uint8_t flag = 1;

protected:
    ScintillaAccessor* accessor;
};

class ScintillaBreakpoint : public ScintillaSelectionMarker
{
public:
    using ScintillaSelectionMarker::ScintillaSelectionMarker;
    int32_t GetMarkerKind() override { return 1; }
};

// The six mark styles of breakpoints, as (fill, frame) in COLORREF: red, blue and grey.
enum class QoBreakpointStyle
{
    None = -1,
    Red,
    RedBlue,
    RedGrey,
    Blue,
    BlueGrey,
    Grey,
};
inline constexpr int32_t QoBreakpointColours[6][2] = {
    {0x0000FF, 0x0000FF}, {0x0000FF, 0xFF0000}, {0x0000FF, 0x808080},
    {0xFF0000, 0xFF0000}, {0xFF0000, 0x808080}, {0x808080, 0x808080},
};
// The style of a breakpoint's two state words: bit 0 the breakpoint, bit 1 the trace point; the first
// word says which are set, the second which of them are enabled.
QoBreakpointStyle QoChooseBreakpointStyle(int32_t setFlags, int32_t enabledFlags);
