#pragma once

// Figures of the detail diagram's item boxes: the outlines of the seven kinds, the symbols drawn
// inside the boxes, the reference arrow, focus frames and the property characteristic icons.
// Coordinates are those of the device context: the drawing origin is already subtracted. Lines are
// drawn with the pen that the caller selected, fills with its brush, unless a routine says otherwise.

#include <vector>

#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/IconHandle.h"

// The outline shapes of the seven kinds.
enum QoRDFViewVBShape : int
{
    QoRDFViewVBShapeClass = 0,       // a box with both left corners cut
    QoRDFViewVBShapeBox = 1,         // property and literal
    QoRDFViewVBShapeRounded = 2,     // individual
    QoRDFViewVBShapeOctagon = 3,     // container
    QoRDFViewVBShapePentagon = 4,    // connective, pointing down
    QoRDFViewVBShapeHexagon = 5,     // restriction and relation, pointed left and right
};

// The lengths the symbols need, in device pixels at the zoom factor z.
struct QoRDFViewVBLengths
{
    float z = 1.0f;
    long shadow = 5;             // S = 5·z
    long extra = 0;              // E = 3·z of a multiple item, else 0
    long connectiveWidth = 25;   // Wc: the larger of 25·z and the width of "123" plus 10
    long labelTextHeight = 13;   // the height of "range" in the "Restrictions" font
    long arrowDiagonal = 2;      // ⌊√((5·z)² / 2)⌋ − 1
};

// A filled polygon: the current brush fills the pixels whose centres lie inside (even-odd), then the
// current pen draws the closed outline.
void QoRDFViewVB_Polygon(CDC* dc, const POINT* points, int count);
// A focus frame around the rectangle: its pixels inverted on every other dot.
void QoRDFViewVB_FocusFrame(CDC* dc, const RECT& rect);

// The corner points of a shape in the rectangle (l, t, r, b); the rounded box answers its rectangle.
std::vector<POINT> QoRDFViewVB_OutlinePoints(int shape, const RECT& rect, long shadow);
// The outline of a shape, filled; corner is the rounded box's corner width and height (10·z).
void QoRDFViewVB_DrawOutline(CDC* dc, int shape, const RECT& rect, long shadow, long corner);

// The reference arrow with its lower left at the point, size a (5·z). The caller selects the
// reference pen (and brush when printing).
void QoRDFViewVB_DrawReferenceArrow(CDC* dc, POINT point, long a, bool printing, COLORREF colour);

// The small property symbol at the box's left-top (kinds 9, 10, 15, 16).
void QoRDFViewVB_DrawPropertySymbol(CDC* dc, int kindCode, long boxLeft, long boxTop, float z);
// The ontology's cube at (e, f), side 15·z.
void QoRDFViewVB_DrawOntologyCube(CDC* dc, long e, long f, float z);
// A container's symbol (kinds 23 to 26 and 28) in the symbol area of the item rectangle.
void QoRDFViewVB_DrawContainerSymbol(CDC* dc, int kindCode, const RECT& item, POINT origin,
                                     const QoRDFViewVBLengths& lengths);
// A connective's symbol (kinds 38 to 42); the shadow brush fills the union and complement ellipses.
void QoRDFViewVB_DrawConnectiveSymbol(CDC* dc, int kindCode, const RECT& item, POINT origin,
                                      const QoRDFViewVBLengths& lengths, CBrush* shadowBrush);
// A restriction's or relation's symbol (kinds 34 to 36, 48 to 51, 53 to 55); texts in the font and
// colour given, the disjoint circle with the wide pen.
void QoRDFViewVB_DrawRestrictionSymbol(CDC* dc, int kindCode, const RECT& item, POINT origin,
                                       const QoRDFViewVBLengths& lengths, CFont* font, COLORREF textColour,
                                       CPen* widePen);

// The 8 x 8 characteristic icons, row 11 functional, 12 inverse functional, 13 transitive, 14
// symmetric; set gives the form that marks a characteristic the property has. Made once, kept.
HICON QoRDFViewVB_CharacteristicIcon(int row, bool set);
// The 16 x 16 icons of a literal: with a datatype (true) or with a language (false).
HICON QoRDFViewVB_LiteralIcon(bool datatype);
