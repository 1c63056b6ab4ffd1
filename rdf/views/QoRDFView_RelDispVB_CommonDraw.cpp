// How an item of the detail diagram is painted: its shadow, its outline in the item's colour, the
// kind's symbol, its cells, the lines of its labels table, the reference arrow, the focus and hover
// frames, and the connectors to its three child groups.

#include <algorithm>
#include <cmath>

#include "platform/mfc/Dc.h"
#include "rdf/views/QoRDFView_CommonGDI.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispVB_Common.h"
#include "rdf/views/QoRDFView_RelDispVB_Drawing.h"

namespace
{
// Shifts a rectangle from the diagram's coordinates to those of the device context by taking the
// paint origin away: a left edge of 100 with an origin of 30 is drawn at 70. Item data keeps
// diagram coordinates, so this step belongs to painting only.
RECT VbdOffset(const RECT& r, POINT by)
{
    return RECT{r.left - by.x, r.top - by.y, r.right - by.x, r.bottom - by.y};
}

// A null clip means no limit, so everything meets it. Rectangles are half open: one whose right
// edge is 10 does not meet a clip that starts at 10, and one of zero width lying on the clip's
// edge does not meet it either.
bool VbdMeets(const RECT& r, const RECT* clip)
{
    if (clip == nullptr)
        return true;
    return r.left < clip->right && clip->left < r.right && r.top < clip->bottom && clip->top < r.bottom;
}

// Each channel is cut to 80 percent and truncated, so 204 becomes 163. GetItemColors uses this to
// tell a selected item from an unselected one when the namespace has its own colour.
COLORREF VbdDarker(COLORREF c)
{
    auto part = [](BYTE v) { return static_cast<BYTE>(v * 0.8); };
    return RGB(part(GetRValue(c)), part(GetGValue(c)), part(GetBValue(c)));
}

// A rectangle with every coordinate divided by the zoom factor (drawing on a scaled device context).
RECT VbdUnscaled(const RECT& r, float z)
{
    // The guard also keeps a zero or negative factor out of the division.
    if (z == 1.0f || z <= 0.0f)
        return r;
    // Each edge is truncated on its own, so a size can change by a pixel: with a factor of 2,
    // edges 3 and 6 become 1 and 3, a width of 2 and not 1.5.
    return RECT{static_cast<LONG>(r.left / z), static_cast<LONG>(r.top / z), static_cast<LONG>(r.right / z),
                static_cast<LONG>(r.bottom / z)};
}

POINT VbdUnscaled(POINT p, float z)
{
    if (z == 1.0f || z <= 0.0f)
        return p;
    return POINT{static_cast<LONG>(p.x / z), static_cast<LONG>(p.y / z)};
}
} // namespace

// --- colours and pens ---

COLORREF QoRDFView_RelDispVB_Common::GetItemColors(const QoRDFGUINode& node, bool selected, CBrush*& brush,
                                                   CPen*& pen)
{
    // Both stay null when the namespace has no colour and gdi is missing, so callers test the
    // pointers before they select them.
    brush = nullptr;
    pen = nullptr;
    COLORREF assigned = 0;
    QoRDFView_RelDispHost* host = GetHost();
    // A colour assigned to the node's namespace wins over the four state colours, and then focus
    // plays no part: only the selection changes the result.
    if (host != nullptr && !node.IsNull() && host->GetNamespaceColor(node->GetNamespaceText(), assigned))
    {
        const COLORREF colour = selected ? VbdDarker(assigned) : assigned;
        // The one brush and pen are rebuilt on each call that gets here, so the returned pointers
        // show the colour of the latest call. GDI does not delete an object that is selected in a
        // device context, therefore callers put the old brush back before another call comes.
        itemBrush.DeleteObject();
        itemPen.DeleteObject();
        itemBrush.CreateSolidBrush(colour);
        itemPen.CreatePen(PS_SOLID, 0, colour);
        brush = &itemBrush;
        pen = &itemPen;
        return colour;
    }
    // Printing and cell editing count as focused, so that the selection keeps its focused colour
    // although the diagram itself is not active.
    const bool focused = (diagram != nullptr && diagram->IsActive()) || IsEditing() ||
                         (dataSource != nullptr && dataSource->IsPrinting());
    int32_t state = 0;
    if (focused)
        state = selected ? QoRDFView_SelectedFocused : QoRDFView_UnselectedFocused;
    else
        state = selected ? QoRDFView_SelectedUnfocused : QoRDFView_UnselectedUnfocused;
    // Indexed by the same state value as gdi->stateBrushes and gdi->statePens, so the order here
    // has to follow the numeric order of the state constants.
    static const COLORREF colours[] = {RGB(220, 220, 255), RGB(255, 255, 255), RGB(220, 220, 220),
                                       RGB(255, 255, 255)};
    if (gdi != nullptr)
    {
        brush = &gdi->stateBrushes[state];
        pen = &gdi->statePens[state];
    }
    return colours[state];
}

// Runs the whole of GetItemColors for its return value alone. With a namespace colour this also
// rebuilds itemBrush and itemPen, so it must not run while one of them is selected for drawing.
COLORREF QoRDFView_RelDispVB_Common::GetCellBackColor(QoRelDispItem item, bool selected)
{
    CBrush* brush = nullptr;
    CPen* pen = nullptr;
    return GetItemColors(QoRDFView_NodeOfItem(item), selected, brush, pen);
}

// The cell is ignored: the cells of an item share the item's background. The four overrides differ
// only in the selected flag, since GetItemColors finds out the focus by itself.
COLORREF QoRDFView_RelDispVB_Common::GetBackColor(QoRelDispItem item, const QoRelDispCell&)
{
    return GetCellBackColor(item, false);
}

COLORREF QoRDFView_RelDispVB_Common::GetInactiveBackColor(QoRelDispItem item, const QoRelDispCell&)
{
    return GetCellBackColor(item, false);
}

COLORREF QoRDFView_RelDispVB_Common::GetInactiveSelectedBackColor(QoRelDispItem item, const QoRelDispCell&)
{
    return GetCellBackColor(item, true);
}

COLORREF QoRDFView_RelDispVB_Common::GetSelectedBackColor(QoRelDispItem item, const QoRelDispCell&)
{
    return GetCellBackColor(item, true);
}

// Leaves the chosen pen selected and gives back its argument unchanged; saving and restoring the
// old pen is the caller's part. Without gdi the context keeps the pen it had.
bool QoRDFView_RelDispVB_Common::SelectConnectorPen(CDC* dc, bool solid, bool deprecated)
{
    if (dc == nullptr || gdi == nullptr)
        return solid;
    // Dotted lines get solid gaps in the window's colour.
    dc->SetBkColor(dataSource != nullptr ? dataSource->GetBackgroundColor() : RGB(255, 255, 255));
    if (solid)
        dc->SelectObject(deprecated ? &gdi->penSilver0 : &gdi->penBlack0);
    else
        dc->SelectObject(deprecated ? &gdi->penSilverDotted : &gdi->penBlackDotted);
    return solid;
}

// Maps the item's flags to a pen: optional gives dotted, deprecated gives silver. The outlines and
// the lines leading to an item both use this, so an item and its connector match.
void QoRDFView_RelDispVB_Common::SelectItemConnectorPen(CDC* dc, ItemData* data)
{
    if (data != nullptr)
        SelectConnectorPen(dc, !data->optional, data->deprecated != 0);
}

// --- pass 1: shadows ---

void QoRDFView_RelDispVB_Common::DrawItemShadow(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool selected,
                                                bool visible)
{
    if (dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    // The visible flag skips the test. Otherwise meeting the clip with either the item's rectangle
    // or its outer one is enough.
    if (!visible && !VbdMeets(data->rect, clip) && !VbdMeets(data->outer, clip))
        return;
    const bool scaled = dataSource != nullptr && dataSource->IsPaintingOverview();
    const float z = scaled ? OverviewDivisor() : Zoom();
    const LONG S = gdi->shadowWidth;
    const LONG E = data->multiple ? gdi->extraShadowWidth : 0;
    // The item's rectangle includes room for the shadow, so the box itself is smaller by e. With a
    // rectangle from 0 to 100, S = 3 and E = 2, the box spans 0 to 95, the shadow 5 to 100 and the
    // stacked box 2 to 97.
    const LONG e = S + E;
    const RECT R = VbdOffset(data->rect, origin);
    const RECT O{R.left, R.top, R.right - e, R.bottom - e};
    auto outline = [&](RECT r)
    {
        if (scaled)
            r = VbdUnscaled(r, z);
        DrawOutline(dc, r);
    };
    CPen* oldPen = dc->SelectObject(&gdi->statePens[QoRDFView_Shadow]);
    CBrush* oldBrush = dc->SelectObject(&gdi->stateBrushes[QoRDFView_Shadow]);
    // Drawn first because the stacked box, and later the item from DrawItemShape, must cover all
    // of the shadow but its right and lower rim.
    outline(RECT{O.left + e, O.top + e, O.right + e, O.bottom + e});
    if (data->multiple)
    {
        // The stacked box between the shadow and the item.
        CBrush* brush = nullptr;
        CPen* pen = nullptr;
        // The shadow brush is the selected one at this point, so GetItemColors is free to delete
        // and recreate itemBrush.
        GetItemColors(data->GetNode(), selected, brush, pen);
        if (brush != nullptr)
            dc->SelectObject(brush);
        SelectItemConnectorPen(dc, data);
        outline(RECT{O.left + E, O.top + E, O.right + E, O.bottom + E});
    }
    // Takes itemBrush out of the context again, which the next GetItemColors call needs in order
    // to delete it.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// --- pass 2: connectors ---

void QoRDFView_RelDispVB_Common::DrawConnectors(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool,
                                                bool)
{
    if (dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    const bool scaled = dataSource != nullptr && dataSource->IsPaintingOverview();
    const float z = scaled ? OverviewDivisor() : 1.0f;
    // The origin is taken off before the division: x = 260 with an origin of 60 and a divisor of 2
    // gives 100. All the tests against the clip below use coordinates from before this conversion.
    auto at = [&](POINT p) { return VbdUnscaled(POINT{p.x - origin.x, p.y - origin.y}, z); };
    auto line = [&](POINT a, POINT b)
    {
        const POINT from = at(a);
        const POINT to = at(b);
        dc->MoveTo(from);
        dc->LineTo(to);
    };
    CPen* oldPen = dc->GetCurrentPen();
    const bool vertical = gdi->vertical;
    const LONG P = gdi->parentChildDist;
    const LONG S = gdi->shadowWidth;

    // Group C: from the anchor to the bend line P beyond the item, along it, then to each child.
    if (!data->childrenC.empty())
    {
        // For a horizontal layout with left 100, a width of 80 and P = 20, the bend line lies at x
        // = 200.
        const LONG bend = vertical ? data->rect.top + data->size.cy + P : data->rect.left + data->size.cx + P;
        // On the screen each child's run along the bend line, which may cross a group of thousands, is
        // drawn only where it meets the visible part: from a whole number of dash periods (24 pixels
        // hold every pen's) after its start, so that the dashes fall where they would, to just past
        // the visible part's end.
        constexpr LONG kDashPeriods = 24;
        constexpr LONG kMargin = 2 * kDashPeriods;
        // Printing and the overview draw every run in full; there the clip is not used to shorten
        // anything.
        const bool clipRuns = clip != nullptr && !scaled && dc->IsPrinting() == FALSE;
        RECT nearby{};
        if (clipRuns)
            nearby = RECT{clip->left - kMargin, clip->top - kMargin, clip->right + kMargin, clip->bottom + kMargin};
        // Leaving out a repeated line is right only when the pen overwrites. In a mode that
        // combines with the pixels below, a second pass would change them.
        const bool copying = dc->GetROP2() == R2_COPYPEN;
        LONG lastFrom = 0;
        LONG lastTo = 0;
        int lastPen = -1;
        int selectedPen = -1;
        bool anySolid = false;
        auto connect = [&](const QoRDFView_ConnectorEnd& end)
        {
            // Noted before any clipping, so a child outside the visible part still makes the
            // common piece at the anchor solid. Otherwise that piece would change its look while
            // scrolling.
            anySolid = anySolid || !end.optional;
            const POINT start = vertical ? POINT{data->anchorC.x, bend} : POINT{bend, data->anchorC.y};
            const POINT corner = vertical ? POINT{end.anchorIn.x, bend} : POINT{bend, end.anchorIn.y};
            if (!clipRuns)
            {
                SelectItemConnectorPen(dc, end.child);
                dc->MoveTo(at(start));
                dc->LineTo(at(corner));
                dc->LineTo(at(end.anchorIn));
                return;
            }
            // The added 1 gives a straight line some extent: a vertical one at x = 50 becomes 50
            // to 51, while an empty width could fail the half-open test.
            const RECT path{std::min({start.x, corner.x, end.anchorIn.x}),
                            std::min({start.y, corner.y, end.anchorIn.y}),
                            std::max({start.x, corner.x, end.anchorIn.x}) + 1,
                            std::max({start.y, corner.y, end.anchorIn.y}) + 1};
            if (!VbdMeets(path, &nearby))
                return;
            // The child's pen goes into the DC only when a line is drawn with it: past the visible
            // part most children draw nothing.
            const int pen = (end.optional ? 1 : 0) + (end.deprecated != 0 ? 2 : 0);
            auto usePen = [&]
            {
                if (pen != selectedPen)
                    SelectItemConnectorPen(dc, end.child);
                selectedPen = pen;
            };
            // The run along the axis of the bend line, clipped to the near part.
            const LONG from = vertical ? start.x : start.y;
            const LONG to = vertical ? corner.x : corner.y;
            const LONG low = vertical ? nearby.left : nearby.top;
            const LONG high = vertical ? nearby.right : nearby.bottom;
            const bool acrossMeets = vertical ? bend >= nearby.top && bend < nearby.bottom
                                              : bend >= nearby.left && bend < nearby.right;
            LONG runFrom = from;
            LONG runTo = to;
            if (to > from)
            {
                // Going right from 100 to 5000 with a near part of 1000 to 2000, the 900 pixels
                // before it hold 37 whole periods, so the run starts at 100 + 888 = 988 and ends
                // at 2000.
                runFrom = from + std::max<LONG>(0, low - from) / kDashPeriods * kDashPeriods;
                runTo = std::min(to, high);
            }
            else if (to < from)
            {
                // The mirrored case, measured back from the far end: from 5000 to 100 with the
                // same near part, 3000 pixels are 125 periods, so the run goes from 2000 to 1000.
                runFrom = from - std::max<LONG>(0, from - high) / kDashPeriods * kDashPeriods;
                runTo = std::max(to, low);
            }
            auto onBend = [&](LONG along) { return vertical ? POINT{along, bend} : POINT{bend, along}; };
            // A run that ends before the near part comes out reversed and is dropped: from 100 to
            // 300 with a near part starting at 1000 gives 988 to 300.
            if (acrossMeets && runFrom != runTo && (to > from ? runFrom < runTo : runFrom > runTo))
            {
                // The children past the visible part all clip to one run: drawn again in the same
                // pen with nothing drawn between, it would change no pixel.
                if (!(copying && runFrom == lastFrom && runTo == lastTo && pen == lastPen))
                {
                    usePen();
                    dc->MoveTo(at(onBend(runFrom)));
                    dc->LineTo(at(onBend(runTo)));
                }
                lastFrom = runFrom;
                lastTo = runTo;
                lastPen = pen;
            }
            // The last piece, from the bend line to the child, is tested by itself, since it can
            // be visible when the run is not and the other way round.
            const RECT stub{std::min(corner.x, end.anchorIn.x), std::min(corner.y, end.anchorIn.y),
                            std::max(corner.x, end.anchorIn.x) + 1, std::max(corner.y, end.anchorIn.y) + 1};
            if (VbdMeets(stub, &nearby))
            {
                usePen();
                dc->MoveTo(at(corner));
                dc->LineTo(at(end.anchorIn));
                // The stub may have painted over the run at the corner, so the next equal run has
                // to be drawn again to give the same pixels as full drawing.
                lastPen = -1;
            }
        };
        // A kept array of ends, when there is one, replaces the walk over the child objects. Both
        // ways feed the same lambda, so a change to connect holds for both.
        if (data->keptEndsC != nullptr)
            for (size_t i = 0; i < data->keptEndsCCount; ++i)
                connect(data->keptEndsC[i]);
        else
            for (ItemData* child : data->childrenC)
                if (child != nullptr)
                    connect(
                        QoRDFView_ConnectorEnd{child, child->anchorIn, child->optional, child->deprecated});
        // Drawn last so that the shared piece ends up solid as soon as one child is not optional,
        // whatever pen the last child used. It is never silver.
        SelectConnectorPen(dc, anySolid, false);
        line(data->anchorC, vertical ? POINT{data->anchorC.x, bend} : POINT{bend, data->anchorC.y});
    }
    // Group A: straight lines.
    for (ItemData* child : data->childrenA)
    {
        if (child == nullptr)
            continue;
        SelectItemConnectorPen(dc, child);
        // Each line has its own course from the anchor to the child, so no shared piece needs a
        // pen of its own here.
        line(data->anchorA, child->anchorIn);
    }
    // Group B: a bus half the distance before the item, joined at the item's corner.
    if (!data->childrenB.empty())
    {
        bool anySolid = false;
        POINT junction{};
        POINT busEnd{};
        for (ItemData* child : data->childrenB)
        {
            if (child == nullptr)
                continue;
            SelectItemConnectorPen(dc, child);
            anySolid = anySolid || !child->optional;
            if (vertical)
            {
                // With the item's top at 200 and P = 40 the bus lies at 180. It and the junction
                // depend on the item alone, so each child writes the same values and the last
                // one's serve for the final line.
                const LONG bus = data->rect.top - P / 2;
                junction = POINT{data->rect.left + S, data->rect.top};
                const POINT a = at(child->anchorIn);
                dc->MoveTo(a);
                dc->LineTo(at(POINT{child->anchorIn.x, bus}));
                dc->LineTo(at(POINT{junction.x, bus}));
                busEnd = POINT{junction.x, bus};
            }
            else
            {
                const LONG bus = data->rect.left - P / 2;
                junction = POINT{data->rect.left, data->rect.bottom - S};
                const POINT a = at(child->anchorIn);
                dc->MoveTo(a);
                dc->LineTo(at(POINT{bus, child->anchorIn.y}));
                dc->LineTo(at(POINT{bus, junction.y}));
                busEnd = POINT{bus, junction.y};
            }
        }
        // Same rule as for group C: the piece shared by the children is solid if at least one of
        // them is not optional.
        SelectConnectorPen(dc, anySolid, false);
        line(junction, busEnd);
    }
    dc->SelectObject(oldPen);
}

void QoRDFView_RelDispVB_Common::DrawConnectorsScaled(CDC* dc, ItemData* data, POINT origin, const RECT* clip,
                                                      bool selected, bool visible)
{
    // The scaled coordinates are taken when the data source draws at a scale.
    DrawConnectors(dc, data, origin, clip, selected, visible);
}

// --- pass 3: the item ---

void QoRDFView_RelDispVB_Common::DrawItemShape(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool selected,
                                               bool visible)
{
    if (dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    // Only the item's own rectangle is tested here, not the outer one. DrawItem makes the wider
    // test itself and passes true.
    if (!visible && !VbdMeets(data->rect, clip))
        return;
    const bool scaled = dataSource != nullptr && dataSource->IsPaintingOverview();
    const float z = scaled ? OverviewDivisor() : Zoom();
    const LONG S = gdi->shadowWidth;
    const LONG E = data->multiple ? gdi->extraShadowWidth : 0;
    const RECT R = VbdOffset(data->rect, origin);
    const RECT O{R.left, R.top, R.right - S - E, R.bottom - S - E};
    CBrush* brush = nullptr;
    CPen* pen = nullptr;
    // Called before anything is selected, because it may delete and rebuild itemBrush. The pen it
    // returns is not used: the outline takes the connector pen, so optional items get a dotted
    // border.
    GetItemColors(data->GetNode(), selected, brush, pen);
    CBrush* oldBrush = brush != nullptr ? dc->SelectObject(brush) : dc->GetCurrentBrush();
    CPen* oldPen = dc->GetCurrentPen();
    SelectItemConnectorPen(dc, data);
    DrawOutline(dc, scaled ? VbdUnscaled(O, z) : O);
    if (data->multiple)
    {
        // The multiple mark at the bottom right, with the outline's pen.
        const LONG o = S + E;
        // With O.right = 95, O.bottom = 60, S = 3 and E = 2 the points are (85, 60), (90, 65) and
        // (93, 62): down to the shadow's lower edge and back up to that of the stacked box.
        POINT points[] = {{O.right - 2 * o, O.bottom}, {O.right - o, O.bottom + o}, {O.right - E, O.bottom + E}};
        if (scaled)
            for (POINT& p : points)
                p = VbdUnscaled(p, z);
        dc->Polyline(points, 3);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void QoRDFView_RelDispVB_Common::DrawItem(CDC* dc, QoRelDispRenderItemDataBase* base, POINT origin, const RECT* clip,
                                          bool visible)
{
    // A null pointer or data of another view type gives null here and draws nothing.
    auto* data = dynamic_cast<ItemData*>(base);
    if (dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    const bool selected = dataSource != nullptr && dataSource->IsItemSelected(data->item);
    const bool shown = visible || drawingAlone || VbdMeets(data->rect, clip) || VbdMeets(data->outer, clip);
    if (!shown)
        return;
    DrawItemShape(dc, data, origin, clip, selected, true);
    // In the overview an item is just its shape; symbol, cells, table lines and frames are left
    // out.
    if (dataSource != nullptr && dataSource->IsPaintingOverview())
        return;
    // The symbol comes after the shape, whose fill would cover it, and before the cells, so that
    // cell contents stay on top.
    DrawDecoration(dc, data, origin);

    // The cells; the title cell is shown only as the caption of the item's reference frame.
    const bool framed = data->frame.right > data->frame.left && data->frame.bottom > data->frame.top;
    for (Cell& cell : data->cells)
        if (cell.element != nullptr && cell.type > 0 && (framed || cell.id != QoRelDispCell{0, 0}))
            DrawCell(dc, data, cell, origin, clip, data->flags);

    const LONG S = gdi->shadowWidth;
    const LONG E = data->multiple ? gdi->extraShadowWidth : 0;
    const RECT R = VbdOffset(data->rect, origin);
    const RECT O{R.left, R.top, R.right - S - E, R.bottom - S - E};

    // The lines of the labels table.
    if (!data->rowSeparators.empty())
    {
        CPen* oldPen = dc->SelectObject(&gdi->penSilver1);
        const LONG f = O.right;
        // The two columns are kept in diagram coordinates and need the origin taken off, whereas
        // the row separators are offsets from the item's top.
        const LONG language = data->languageColumn - origin.x;
        const LONG text = data->textColumn - origin.x;
        for (size_t i = 0; i < data->rowSeparators.size(); ++i)
        {
            const LONG y = R.top + data->rowSeparators[i];
            // The first separator marks the top of the table, so the column lines start there and
            // run down to the box's bottom. A column at or beyond the right edge gets no line.
            if (i == 0)
            {
                for (LONG x : {language, text})
                    if (x < f)
                    {
                        dc->MoveTo(static_cast<int>(x), static_cast<int>(y));
                        dc->LineTo(static_cast<int>(x), static_cast<int>(O.bottom));
                    }
            }
            // A separator at 0 would fall on the upper outline, so only the column lines are drawn
            // for it. The line begins one pixel in, and LineTo leaves out its end point, so
            // neither side of the box is overpainted.
            if (data->rowSeparators[i] > 0)
            {
                dc->MoveTo(static_cast<int>(R.left + 1), static_cast<int>(y));
                dc->LineTo(static_cast<int>(f), static_cast<int>(y));
            }
        }
        dc->SelectObject(oldPen);
    }

    // The reference arrow at the lower left of the name area.
    if (data->reference)
    {
        const float z = Zoom();
        // Without a table the name area reaches down to the box's bottom. At zoom 1.5 the arrow
        // stands 3 pixels in and 4 up, from 1.5 * 3 truncated. HitsReferenceArrow repeats this
        // sum, so the two must change together.
        const LONG y0 = data->rowSeparators.empty() ? O.bottom : R.top + data->rowSeparators.front();
        DrawReferenceArrow(dc, POINT{R.left + static_cast<LONG>(2 * z),
                                     y0 - static_cast<LONG>(z * static_cast<LONG>(2 * z))});
    }
    // The frames invert what is below them, so they have to come after everything else of the
    // item.
    DrawRowFocus(dc, data, origin);
    DrawCardinalityHover(dc, data, origin);
}

void QoRDFView_RelDispVB_Common::DrawReferenceArrow(CDC* dc, POINT point)
{
    if (dc == nullptr)
        return;
    // Truncated, so zoom 1 gives a side of 5 and zoom 1.5 one of 7.
    const LONG A = static_cast<LONG>(5 * Zoom());
    CPen* oldPen = dc->SelectObject(&referencePen);
    CBrush* oldBrush = dc->GetCurrentBrush();
    // Only the printed arrow is made of filled polygons; on the screen it consists of lines and
    // the brush does not matter.
    if (dc->IsPrinting())
        dc->SelectObject(&referenceBrush);
    QoRDFViewVB_DrawReferenceArrow(dc, point, A, dc->IsPrinting() != FALSE, RGB(204, 208, 128));
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Works in diagram coordinates, so the point must not have the origin taken off. At zoom 1 with
// the item's left at 100 and y0 at 60, the hit square covers x from 102 to 106 and y from 53 to
// 57.
bool QoRDFView_RelDispVB_Common::HitsReferenceArrow(ItemData* data, POINT point)
{
    if (data == nullptr || !data->reference || gdi == nullptr)
        return false;
    const float z = Zoom();
    const LONG A = static_cast<LONG>(5 * z);
    const LONG S = gdi->shadowWidth;
    const LONG E = data->multiple ? gdi->extraShadowWidth : 0;
    const LONG y0 = data->rowSeparators.empty() ? data->rect.bottom - S - E
                                                : data->rect.top + data->rowSeparators.front();
    const LONG left = data->rect.left + static_cast<LONG>(2 * z);
    const LONG bottom = y0 - static_cast<LONG>(z * static_cast<LONG>(2 * z));
    return point.x >= left && point.x < left + A && point.y >= bottom - A && point.y < bottom;
}

bool QoRDFView_RelDispVB_Common::OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point)
{
    ItemData* data = FindItemData(QoRDFView_NodeOfItem(item));
    // HitsReferenceArrow answers false for missing data, so an item without any falls through to
    // the base class, as does a double click beside the arrow.
    if (diagram != nullptr && HitsReferenceArrow(data, point))
    {
        diagram->SetRoot(QoRDFView_NodeOfItem(item), true);
        diagram->RelayoutAll(nullptr);
        return true;
    }
    return QoRelDispItemViewBase_Buffered::OnLButtonDblClk(item, flags, point);
}

void QoRDFView_RelDispVB_Common::DrawRowFocus(CDC* dc, ItemData* data, POINT origin)
{
    if (dc == nullptr || data == nullptr || diagram == nullptr)
        return;
    if (diagram->GetFocusItem() != data->item || dc->IsPrinting() || diagram->IsPrinting() ||
        diagram->IsPaintingOverview())
        return;
    const QoRelDispCell focus = GetFocusCell();
    // Only row 9 and rows above 30 get a frame that spans two cells.
    if (focus.y != 9 && focus.y <= 30)
        return;
    const Cell* a = data->FindCell(QoRelDispCell{1, focus.y});
    const Cell* b = data->FindCell(QoRelDispCell{2, focus.y});
    // The frame needs a full pair: columns 1 and 2, or 3 and 4 when the row has neither of the
    // first two. A row with only one cell of a pair gets none.
    if (a == nullptr && b != nullptr)
        return;
    if (a == nullptr && b == nullptr)
    {
        a = data->FindCell(QoRelDispCell{3, focus.y});
        b = data->FindCell(QoRelDispCell{4, focus.y});
    }
    if (a == nullptr || b == nullptr)
        return;
    // The union of both cells, one pixel taller at each end: tops of 40 and 41 and bottoms of 52
    // and 55 give a frame from 39 to 56.
    const RECT frame{std::min(a->elementRect.left, b->elementRect.left) - origin.x,
                     std::min(a->elementRect.top, b->elementRect.top) - 1 - origin.y,
                     std::max(a->elementRect.right, b->elementRect.right) - origin.x,
                     std::max(a->elementRect.bottom, b->elementRect.bottom) + 1 - origin.y};
    dc->SetTextColor(RGB(0, 0, 0));
    QoRDFViewVB_FocusFrame(dc, frame);
}

void QoRDFView_RelDispVB_Common::DrawCardinalityHover(CDC* dc, ItemData* data, POINT origin)
{
    if (dc == nullptr || data == nullptr || diagram == nullptr)
        return;
    const QoRDFGUINode node = data->GetNode();
    for (const QoRelDispCell cell : {QoRelDispCell{0, 3}, QoRelDispCell{0, 5}})
    {
        // A hovered cell gets a frame only if it can be edited, so the frame doubles as a sign
        // that a click has an effect.
        if (!diagram->IsHotCell(data->item, cell) || !CanEditCell(node, cell))
            continue;
        const Cell* found = data->FindCell(cell);
        if (found == nullptr)
            return;
        dc->SetTextColor(RGB(0, 0, 0));
        QoRDFViewVB_FocusFrame(dc, VbdOffset(found->elementRect, origin));
        return;
    }
}

void QoRDFView_RelDispVB_Common::DrawItemAlone(CDC* dc, ItemData* data, POINT origin)
{
    if (data == nullptr)
        return;
    // Makes DrawItem skip its visibility test while the single item is painted. The null clip lets
    // the shadow and the cells through too; connectors are not drawn. The flag is reset at the end
    // so that normal painting clips again.
    drawingAlone = true;
    const bool selected = dataSource != nullptr && dataSource->IsItemSelected(data->item);
    DrawItemShadow(dc, data, origin, nullptr, selected, true);
    DrawItem(dc, data, origin, nullptr, true);
    drawingAlone = false;
}
