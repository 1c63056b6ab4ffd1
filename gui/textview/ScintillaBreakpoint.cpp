/*
 * Turns a marked range into one record per line for the accessor, and picks the mark style for a
 * breakpoint's state bits. Register and DrawRange identify records by the same first colour and
 * marker kind, so registering a marker clears what it drew before.
 */
#include "gui/textview/ScintillaBreakpoint.h"

void ScintillaSelectionMarker::Register()
{
    accessor->RemoveSelectionMarks(colour1, GetMarkerKind());
}

void ScintillaSelectionMarker::DrawRange(Sci_Position from, Sci_Position to, bool drawFlag)
{
    const Sci_Position line0 = accessor->LineFromPosition(from);
    const Sci_Position line1 = accessor->LineFromPosition(to);
    const Sci_Position s0 = accessor->PositionFromLine(line0);
    ScintillaMarkRecord record;
    record.colour1 = colour1;
    record.colour2 = colour2;
    record.markerKind = GetMarkerKind();
    record.drawFlag = drawFlag ? 1 : 0;
    record.flag = flag;
    if (line0 == line1)
    {
        record.startColumn = from - s0;
        record.endColumn = to - s0;
        accessor->AddSelectionMark(line0, record);
        return;
    }
    record.startColumn = from - s0;
    record.endColumn = -1;
    accessor->AddSelectionMark(line0, record);
    record.startColumn = -1;
    for (Sci_Position line = line0 + 1; line < line1; ++line)
        accessor->AddSelectionMark(line, record);
    record.endColumn = to - accessor->PositionFromLine(line1);
    accessor->AddSelectionMark(line1, record);
}

// An enabled bit counts only if its set bit is there: set 3 with enabled 1 gives RedGrey, while
// set 1 with enabled 2 gives Grey. None means that neither bit is set.
QoBreakpointStyle QoChooseBreakpointStyle(int32_t setFlags, int32_t enabledFlags)
{
    const bool breakpoint = (setFlags & 1) != 0;
    const bool tracePoint = (setFlags & 2) != 0;
    const bool breakpointOn = breakpoint && (enabledFlags & 1) != 0;
    const bool tracePointOn = tracePoint && (enabledFlags & 2) != 0;
    if (breakpoint && tracePoint)
    {
        if (breakpointOn && tracePointOn)
            return QoBreakpointStyle::RedBlue;
        if (breakpointOn)
            return QoBreakpointStyle::RedGrey;
        if (tracePointOn)
            return QoBreakpointStyle::BlueGrey;
        return QoBreakpointStyle::Grey;
    }
    if (tracePoint)
        return tracePointOn ? QoBreakpointStyle::Blue : QoBreakpointStyle::Grey;
    if (breakpoint)
        return breakpointOn ? QoBreakpointStyle::Red : QoBreakpointStyle::Grey;
    return QoBreakpointStyle::None;
}
