// The RDF view's detail diagram as the X server shows it, on real ontologies: for each kind of item
// its outline, fill and shadow, the symbol of each node kind, the characteristic and literal icons,
// the stacked box of a multiple item, the fill in each selection and focus state and the focus frame
// of a label row. Every probe lies where the diagram's own layout puts the item; a failing case
// names its probes and saves the window's picture. One view opens each document once and serves
// every case on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <wx/image.h>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoRDFView.h"
#include "io/store/QoXMLFileStorage.h"
#include "platform/mfc/Icons.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "rdf/views/QoRDFView_RelDispVB_Common.h"
#include "rdf/views/QoRDFView_RelDispVB_Drawing.h"
#include "rdf/views/QoRDFView_RelDispVB_Kinds.h"
#include "tests/app/shell/RDFViewTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"
#include "tests/support/WindowGrab.h"

namespace diagram_pixels_test
{
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr SIZE kBackButton{20, 21};

using ItemData = QoRDFView_RelDispVB_Common_RenderData;

// Kinds the test data holds nowhere: an ontology property, a deprecated class and the three named
// containers, each a value of the shelf's property.
const char* const kContainers = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"
         xmlns:owl="http://www.w3.org/2002/07/owl#"
         xmlns:kit="http://example.org/kit#">
  <owl:Ontology rdf:about="http://example.org/kit"/>
  <owl:OntologyProperty rdf:about="http://example.org/kit#follows"/>
  <owl:ObjectProperty rdf:about="http://example.org/kit#holds"/>
  <owl:Class rdf:about="http://example.org/kit#Shelf"/>
  <owl:Class rdf:about="http://example.org/kit#OldShelf">
    <rdf:type rdf:resource="http://www.w3.org/2002/07/owl#DeprecatedClass"/>
  </owl:Class>
  <kit:Shelf rdf:about="http://example.org/kit#shelf">
    <kit:holds><rdf:Seq rdf:about="http://example.org/kit#seq"><rdf:li>a</rdf:li></rdf:Seq></kit:holds>
    <kit:holds><rdf:Alt rdf:about="http://example.org/kit#alt"><rdf:li>b</rdf:li></rdf:Alt></kit:holds>
    <kit:holds><rdf:Bag rdf:about="http://example.org/kit#bag"><rdf:li>c</rdf:li></rdf:Bag></kit:holds>
  </kit:Shelf>
</rdf:RDF>
)";

// One item of a diagram: the document (a path below the test data, or the inline containers), the
// globals tab and row text of the root, and the item: the first laid out of the view kind and node
// kind (-1: any), multiple or deprecated when asked. icons: the characteristic rows the item shows with their
// state, "11+" set, "13-" not set.
struct Case
{
    const char* what;
    const char* file;
    int tab;
    const char* root;
    int view;
    int kind;
    bool multiple = false;
    const char* icons = "";
    // A literal: whether it has a datatype (its icon), else a language.
    int typed = -1;
    // A deprecated item, outlined in silver.
    bool deprecated = false;
};

const char* const kFoaf = "ontologies/foaf.rdf";
const char* const kSkos = "ontologies/skos.rdf";
const char* const kDcterms = "ontologies/dcterms.rdf";
const char* const kOwl = "ontologies/owl.owl";
const char* const kWine = "owl-tests/owl1/miscellaneous/consistent001.rdf";
const char* const kFood = "owl-tests/owl1/miscellaneous/consistent002.rdf";
const char* const kLogic = "owl-tests/owl1/description-logic/consistent020.rdf";
const char* const kInline = "";
const char* const kSatisfiable = "http://oiled.man.example.net/test#Satisfiable";

const Case kCases[] = {
    // The six outlines, each with the symbol its node kind draws.
    {"class", kFoaf, 0, "foaf:Agent", QoRDFView_ViewClass, -1},
    {"deprecated class", kInline, 0, "kit:OldShelf", QoRDFView_ViewClass, -1, false, "", -1, true},
    {"object property", kFoaf, 0, "foaf:Agent", QoRDFView_ViewProperty, 9},
    {"datatype property", kWine, 1, "vin:yearValue", QoRDFView_ViewProperty, 10},
    {"annotation property", kOwl, 1, "owl:sameIndividualAs", QoRDFView_ViewProperty, 15},
    {"ontology property", kInline, 1, "kit:follows", QoRDFView_ViewProperty, 16},
    {"literal with a language", kSkos, 0, "skos:Collection", QoRDFView_ViewLiteral, -1, false, "", 0},
    {"literal with a datatype", kDcterms, 0, "dcterms:Agent", QoRDFView_ViewLiteral, -1, false, "", 1},
    {"individual", kSkos, 0, "skos:Collection", QoRDFView_ViewIndividual, 0},
    {"ontology", kSkos, 0, "skos:Collection", QoRDFView_ViewIndividual, 5},
    {"rdf:Seq", kInline, 2, "kit:shelf", QoRDFView_ViewContainer, 23},
    {"rdf:Alt", kInline, 2, "kit:shelf", QoRDFView_ViewContainer, 24},
    {"rdf:Bag", kInline, 2, "kit:shelf", QoRDFView_ViewContainer, 25},
    {"rdf:List", kOwl, 1, "owl:sameIndividualAs", QoRDFView_ViewContainer, 26},
    {"owl:oneOf", kWine, 0, "vin:AlsatianWine", QoRDFView_ViewContainer, 28},
    {"rdfs:subClassOf", kSkos, 0, "skos:OrderedCollection", QoRDFView_ViewConnective, 38},
    {"rdfs:subPropertyOf", kSkos, 0, "skos:Collection", QoRDFView_ViewConnective, 39},
    {"owl:unionOf", kSkos, 0, "skos:Collection", QoRDFView_ViewConnective, 40},
    {"owl:intersectionOf", kWine, 0, "vin:AlsatianWine", QoRDFView_ViewConnective, 41},
    {"owl:complementOf", kLogic, 0, kSatisfiable, QoRDFView_ViewConnective, 42},
    {"owl:hasValue", kWine, 0, "vin:AlsatianWine", QoRDFView_ViewRestrictionAndRelation, 34},
    {"owl:allValuesFrom", kWine, 0, "vin:AlsatianWine", QoRDFView_ViewRestrictionAndRelation, 35},
    {"owl:someValuesFrom", kWine, 0, "vin:AlsatianWine", QoRDFView_ViewRestrictionAndRelation, 36},
    {"owl:disjointWith", kSkos, 0, "skos:Collection", QoRDFView_ViewRestrictionAndRelation, 48},
    {"owl:equivalentClass", kLogic, 0, kSatisfiable, QoRDFView_ViewRestrictionAndRelation, 49},
    {"owl:equivalentProperty", kDcterms, 1, "dcterms:creator", QoRDFView_ViewRestrictionAndRelation, 50},
    {"owl:AllDifferent", kWine, 3, "", QoRDFView_ViewRestrictionAndRelation, 51},
    {"owl:differentFrom", kWine, 0, "vin:Anjou", QoRDFView_ViewRestrictionAndRelation, 53},
    {"owl:sameAs", kFood, 0, "food:BlandFishCourse", QoRDFView_ViewRestrictionAndRelation, 54},
    {"owl:inverseOf", kSkos, 0, "skos:Collection", QoRDFView_ViewRestrictionAndRelation, 55},
    // A restricted property of maximum cardinality 2 or more is a stack of two boxes.
    {"multiple", kLogic, 0, kSatisfiable, QoRDFView_ViewProperty, -1, true},
    // The characteristic icons as each property's types say.
    {"functional", kWine, 1, "vin:hasVintageYear", QoRDFView_ViewProperty, 9, false, "11+ 12- 13- 14-"},
    {"inverse functional", kFoaf, 1, "foaf:homepage", QoRDFView_ViewProperty, -1, false, "11- 12+"},
    {"transitive", kSkos, 1, "skos:broaderTransitive", QoRDFView_ViewProperty, 9, false, "13+ 14-"},
    {"symmetric", kSkos, 1, "skos:related", QoRDFView_ViewProperty, 9, false, "11- 13- 14+"},
};

enum class Expect
{
    Ink,
    NotInk,
    Colour,
};

struct Probe
{
    std::string what;
    POINT at;
    Expect expect;
    // The ink's colour, or the colour asked.
    COLORREF colour = kInk;
};

std::string Hex(COLORREF c)
{
    if (c == 0xFFFFFFFF)
        return "none";
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The probes of the outline of the view kind in the outline rectangle O (client coordinates): the
// four corners and the points that tell the shapes apart, in the outline's colour. groupB: a bus
// ends at the lower left corner.
void OutlineProbes(int view, const RECT& O, LONG S, bool groupB, COLORREF ink, std::vector<Probe>& probes)
{
    const size_t first = probes.size();
    const LONG l = O.left, t = O.top, r = O.right, b = O.bottom;
    const LONG mx = (l + r) / 2, my = t + (b - t) / 2;
    // Which corners carry ink: top left, top right, bottom left, bottom right.
    std::string corners;
    switch (view)
    {
    case QoRDFView_ViewClass:
        corners = ".#.#";
        probes.push_back({"class: top edge from l + S", POINT{l + S, t}, Expect::Ink});
        probes.push_back({"class: left edge from t + S", POINT{l, t + S}, Expect::Ink});
        break;
    case QoRDFView_ViewProperty:
    case QoRDFView_ViewLiteral:
        corners = "####";
        break;
    case QoRDFView_ViewIndividual:
        corners = "....";
        probes.push_back({"rounded: top middle", POINT{mx, t}, Expect::Ink});
        probes.push_back({"rounded: left middle", POINT{l, my}, Expect::Ink});
        break;
    case QoRDFView_ViewContainer:
        corners = "....";
        probes.push_back({"octagon: top edge from l + S", POINT{l + S, t}, Expect::Ink});
        probes.push_back({"octagon: left edge from t + S", POINT{l, t + S}, Expect::Ink});
        probes.push_back({"octagon: right edge from t + S", POINT{r, t + S}, Expect::Ink});
        probes.push_back({"octagon: the cut", POINT{l + S / 2, t + S - S / 2}, Expect::Ink});
        break;
    case QoRDFView_ViewConnective:
        corners = "##..";
        probes.push_back({"pentagon: bottom tip", POINT{mx, b}, Expect::Ink});
        probes.push_back({"pentagon: right edge to b - S", POINT{r, b - S}, Expect::Ink});
        break;
    case QoRDFView_ViewRestrictionAndRelation:
        corners = "....";
        probes.push_back({"hexagon: left tip", POINT{l, my}, Expect::Ink});
        probes.push_back({"hexagon: right tip", POINT{r, my}, Expect::Ink});
        probes.push_back({"hexagon: top edge from l + S", POINT{l + S, t}, Expect::Ink});
        break;
    default:
        break;
    }
    const POINT at[] = {{l, t}, {r, t}, {l, b}, {r, b}};
    const char* names[] = {"top left", "top right", "bottom left", "bottom right"};
    for (size_t i = 0; i < corners.size(); ++i)
        if (!(i == 2 && groupB))
            probes.push_back(
                {std::string("corner ") + names[i], at[i], corners[i] == '#' ? Expect::Ink : Expect::NotInk});
    for (size_t i = first; i < probes.size(); ++i)
        probes[i].colour = ink;
}

// The probes of the symbol that the node kind draws in the item rectangle R (client coordinates)
// at the zoom factor m.z; nameTop: the top of the name row, below the box without one.
void SymbolProbes(int view, int kind, const RECT& R, LONG nameTop, const QoRDFViewVBLengths& m,
                  std::vector<Probe>& probes)
{
    auto ink = [&](const char* what, LONG x, LONG y) { probes.push_back({what, POINT{x, y}, Expect::Ink}); };
    auto none = [&](const char* what, LONG x, LONG y) {
        probes.push_back({what, POINT{x, y}, Expect::NotInk});
    };
    auto colour = [&](const char* what, LONG x, LONG y, COLORREF c) {
        probes.push_back({what, POINT{x, y}, Expect::Colour, c});
    };
    // Lengths scaled by the zoom factor, cut to whole pixels.
    const float z = m.z;
    auto Z = [z](double n) { return static_cast<LONG>(n * z); };
    const LONG S = m.shadow, E = m.extra;
    if (view == QoRDFView_ViewProperty)
    {
        const LONG w = Z(2), left = R.left + w, top = R.top + w, bottom = top + Z(4);
        auto X = [&](double n) { return left + Z(n); };
        auto Y = [&](double n) { return top + Z(n); };
        switch (kind)
        {
        case 9:
            ink("object: the rounded mark's top", (left + X(5)) / 2, top);
            ink("object: its bottom", (left + X(5)) / 2, bottom - 1);
            none("object: its inside", (left + X(5)) / 2, (top + bottom) / 2);
            break;
        case 10:
            ink("datatype: D's stem", X(0), Y(2));
            ink("datatype: D's bow", X(2), Y(2));
            ink("datatype: T's stem", X(4), Y(2));
            none("datatype: between D and T", X(3), Y(2));
            break;
        case 15:
            ink("annotation: first dot", X(0), Y(2));
            ink("annotation: second dot", X(2), Y(2));
            ink("annotation: third dot", X(4), Y(2));
            none("annotation: between the dots", X(1), Y(2));
            none("annotation: above the dots", X(2), top);
            break;
        case 16:
            ink("ontology property: the V", X(1), Y(1));
            ink("ontology property: the middle stem", X(2), Y(5));
            ink("ontology property: the right side", X(4), Y(3));
            none("ontology property: above the V", X(2), top);
            break;
        default:
            break;
        }
        return;
    }
    if (view == QoRDFView_ViewIndividual && kind != 5)
        none("rounded: no cut", R.left + S / 2, R.top + S - S / 2);
    if (view == QoRDFView_ViewIndividual && kind == 5)
    {
        // The cube: a V from (e, f) down to (e + g, f + g) and up to e + 2g, sides 2g high, the stem.
        const LONG e = R.left + Z(2), f = R.top + Z(2), g = Z(15) / 3;
        ink("ontology: the cube's left side", e, f + g);
        ink("ontology: the cube's right side", e + 2 * g, f + g);
        // Above the reference arrow that a referenced ontology's box has at its lower left.
        ink("ontology: the cube's stem", e + g, f + g + g / 2);
        none("ontology: above the V", e + g, f + g / 3);
        return;
    }
    if (view == QoRDFView_ViewContainer)
    {
        const LONG Wc = m.connectiveWidth;
        const LONG X0 = (R.left + R.right - S) / 2 - Wc / 2;
        // Centred in the box, or above the name row when there is one.
        const LONG Y0 = (R.top + std::min(R.bottom - S, nameTop)) / 2 - Z(19.0 / 2);
        const LONG X1 = X0 + Wc, Y1 = Y0 + Z(19);
        const LONG cx = (X0 + X1) / 2, cy = (Y0 + Y1) / 2;
        // A dot's half side.
        const LONG half = Z(1.5);
        switch (kind)
        {
        case 23:
            ink("Seq: the line", X0 + 1, cy);
            ink("Seq: the middle dot", cx, cy - 1);
            ink("Seq: the right dot", cx + Z(5), cy + 1);
            none("Seq: between the dots", cx + half + 1, cy - 1);
            break;
        case 24:
        {
            const LONG a = Z(3), g = Z(4);
            const LONG m0 = X0 + Wc / 2 - 2 * (a / 2), p = X0 + Wc / 2 + a, q = p + g;
            ink("Alt: the lever", m0 - g + 1, cy - 2);
            ink("Alt: the upper dot", cx, cy - g);
            ink("Alt: the bracket", q, cy + 2);
            none("Alt: between the dots", cx, cy - g / 2);
            break;
        }
        case 25:
        {
            const LONG X0b = X0 + Z(3), w = X1 - X0b, k = w / 8;
            const LONG step = Z((19 - 4) / 3.0 - 4 / (3.0 * z)) + 1;
            const LONG y0 = static_cast<LONG>(Y0 + z) + static_cast<LONG>((15 * z - 4 - 3 * (step - 1)) / 2);
            const LONG xs[] = {X0b + 1, X0b + 3 * k + 1, X0b + 2 * k + 1, X0b + k + 1};
            for (int i = 0; i < 4; ++i)
                ink("Bag: a row", xs[i] + w / 4, y0 + step * i);
            none("Bag: left of the second row", xs[1] - half - 1, y0 + step);
            break;
        }
        case 26:
        {
            const LONG e = Z(1), X0c = X0 + Wc / 8 - 1, X1c = X1 - 1 - Wc / 8;
            ink("List: the 1", X0c + Z(3), cy);
            ink("List: the 2's upper right", cx + e, cy - 1);
            none("List: the 2's upper left", cx - e, cy - 1);
            ink("List: the 2's lower left", cx - e, cy + 1);
            none("List: the 2's lower right", cx + e, cy + 1);
            ink("List: the 3", X1c, cy + 1);
            break;
        }
        case 28:
        {
            const LONG e = Z(1);
            LONG o = Z((19 + 1 / z - 2.0 * e / z) / 3);
            if (o % 2 == 0)
                o -= 1;
            const LONG g = static_cast<LONG>((19 * z + 1 - 2 * e - 3 * o) / 2), r = o / 2;
            const LONG v = X0 + Wc / 2 + Z(3), x = v + Wc / 6;
            for (int k = 0; k < 3; ++k)
            {
                const LONG y = Y0 + g + k * (o + e);
                ink("oneOf: a box's top", (x + X1) / 2, y);
                none("oneOf: a box's inside", (x + X1) / 2, y + r);
                ink("oneOf: a box's lead", v + 1, y + r);
            }
            break;
        }
        default:
            break;
        }
        return;
    }
    if (view == QoRDFView_ViewConnective)
    {
        const LONG left = R.left + 2, right = R.right - S - E - 2;
        const LONG h = Z(15), my = (R.top + R.bottom - S - E - 1) / 2, top = my - h / 2, bottom = top + h;
        const LONG q = h / 4, mx = (left + right) / 2;
        switch (kind)
        {
        case 38:
        case 39:
            ink("subClassOf: the arrow's tip", mx, top);
            ink("subClassOf: the stem", mx, bottom - 1);
            none("subClassOf: beside the tip", mx - 1 - Z(1), top + Z(2));
            break;
        case 40:
        {
            const LONG d = q + h / 3, k = Z(25) / 2, y = my + (q - h / 3 - 1) / 2;
            colour("unionOf: the silver ellipse", left + 2, my, kSilver);
            ink("unionOf: the left circle's edge", left + k - d, y);
            colour("unionOf: inside the left circle", left + k - d / 2, y, kSilver);
            break;
        }
        case 41:
        {
            const LONG hh = h + h % 2;
            ink("intersectionOf: the left ring", left, top + hh / 2);
            ink("intersectionOf: the right ring", right - 1, top + hh / 2);
            none("intersectionOf: the overlap", mx, top + hh / 2);
            break;
        }
        case 42:
            colour("complementOf: the silver ellipse", mx, my, kSilver);
            colour("complementOf: the white circle", left + (Z(25) / 2) / 2, my, kWhite);
            break;
        default:
            break;
        }
        return;
    }
    if (view != QoRDFView_ViewRestrictionAndRelation)
        return;
    const LONG L = R.left + Z(8), Rr = R.right - S - E - Z(8), T = R.top + 2, B = T + Z(15);
    const LONG cx = (L + Rr) / 2, cy = (T + B) / 2;
    const LONG u = Z(25.0 / 6), v = Z(15.0 / 6);
    const LONG L1 = L + u, R1 = Rr - u, L2 = L + 2 * u, R2 = Rr - 2 * u;
    const LONG H = m.labelTextHeight;
    const LONG y0 = R.bottom - S - E - H;
    // The equals mark: two bars 2·z high with a gap of z.
    auto equals = [&](const char* what, LONG y)
    {
        ink(what, cx, y);
        none(what, cx, y + 2 * Z(1));
        ink(what, cx, y + 3 * Z(1));
    };
    const LONG lowerEquals = static_cast<LONG>(cy + 2 * z);
    auto text = [&](const char* what, LONG top)
    {
        // Some ink of the text in the line.
        for (LONG x = L; x < Rr; ++x)
            for (LONG y = top; y < top + H; ++y)
                probes.push_back({what, POINT{x, y}, Expect::Colour, 0xFFFFFFFF});
    };
    switch (kind)
    {
    case 34:
        equals("hasValue: the equals mark", cy - Z(2.5));
        break;
    case 35:
    case 36:
        text(kind == 35 ? "allValuesFrom: the text" : "someValuesFrom: the text", y0);
        equals("all/some: the equals mark", static_cast<LONG>(y0 - 4 * z));
        break;
    case 48:
    {
        const LONG d = m.arrowDiagonal, ym = T + v + Z(5) - Z(1), ys = static_cast<LONG>(ym + d + z);
        const LONG k = B - ys, hh = k / 2;
        ink("disjointWith: the circle's top", cx, T + v);
        ink("disjointWith: the left arrow's head", static_cast<LONG>(cx - d - z) - k, B - hh);
        ink("disjointWith: the right arrow's head", static_cast<LONG>(cx + d + z) + k, B - hh);
        none("disjointWith: inside the circle", cx - Z(2), T + v + Z(3));
        break;
    }
    case 49:
    {
        const LONG y1 = T + v - 1, y2 = static_cast<LONG>(cy + z - 1);
        ink("equivalentClass: the class's right edge", R2, (y1 + y2) / 2);
        none("equivalentClass: the class's cut corner", L2, y1);
        equals("equivalentClass: the equals mark", lowerEquals);
        break;
    }
    case 50:
        ink("equivalentProperty: the box's corner", L2, T + v);
        equals("equivalentProperty: the equals mark", lowerEquals);
        break;
    case 51:
    {
        const LONG yt = R.top + Z(7.5);
        LONG Y = static_cast<LONG>(yt + 3 * z);
        if ((Y - T) % 2 != 0)
            Y += 1;
        const LONG h = (Y - T) / 2, w = std::min<LONG>(3 * h, (R2 - L2) / 2), mm = (L2 + R2) / 2;
        ink("AllDifferent: the first box's top", mm - w / 2, T);
        ink("AllDifferent: the second box's bottom", mm + w / 2, Y - 1);
        text("AllDifferent: the text", yt);
        break;
    }
    case 53:
    {
        const LONG Yd = static_cast<LONG>(y0 + 3 * z);
        ink("differentFrom: the pill's top", (L2 + R2) / 2, T);
        none("differentFrom: the pill's inside", (L2 + R2) / 2, (T + Yd) / 2);
        text("differentFrom: the text", y0);
        break;
    }
    case 54:
        ink("sameAs: the pill's top", (L2 + R2) / 2, T + v);
        equals("sameAs: the equals mark", lowerEquals);
        break;
    case 55:
        ink("inverseOf: the lower right half", R1 - Z(3), B - v - Z(2));
        none("inverseOf: the upper left half", L1 + Z(3), T + v + Z(2));
        break;
    default:
        break;
    }
}

// The colour of most pixels inside the rectangle; 0xFFFFFFFF when it lies outside the picture.
COLORREF MostOf(const wxImage& image, const RECT& r)
{
    std::map<COLORREF, int> counts;
    for (LONG y = std::max<LONG>(0, r.top); y < std::min<LONG>(image.GetHeight(), r.bottom); ++y)
        for (LONG x = std::max<LONG>(0, r.left); x < std::min<LONG>(image.GetWidth(), r.right); ++x)
            ++counts[QoImagePixel(image, int(x), int(y))];
    if (counts.empty())
        return 0xFFFFFFFF;
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Whether the icon's opaque pixels appear pixel for pixel somewhere around the rectangle: the
// pixels that come out the same drawn on black and on white.
bool ShowsIcon(const wxImage& image, const RECT& r, HICON icon)
{
    if (icon == nullptr)
        return false;
    const int w = QoGetIconSize(icon).cx, h = QoGetIconSize(icon).cy;
    QoMemorySurface surface(2 * w, h);
    surface.dc.FillSolidRect(w, 0, w, h, kInk);
    DrawIcon(surface.dc.GetSafeHdc(), 0, 0, icon);
    DrawIcon(surface.dc.GetSafeHdc(), w, 0, icon);
    const wxImage picture = surface.Image();
    struct Pixel
    {
        int x, y;
        COLORREF colour;
    };
    std::vector<Pixel> opaque;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (QoImagePixel(picture, i, j) == QoImagePixel(picture, w + i, j))
                opaque.push_back({i, j, QoImagePixel(picture, i, j)});
    if (opaque.empty())
        return false;
    for (LONG y = r.top - h; y <= r.bottom; ++y)
        for (LONG x = r.left - w; x <= r.right; ++x)
        {
            bool same = true;
            for (size_t k = 0; k < opaque.size() && same; ++k)
            {
                const LONG px = x + opaque[k].x, py = y + opaque[k].y;
                same = px >= 0 && py >= 0 && px < image.GetWidth() && py < image.GetHeight() &&
                       QoImagePixel(image, int(px), int(py)) == opaque[k].colour;
            }
            if (same)
                return true;
        }
    return false;
}

class DiagramPixelsTest : public ::testing::Test
{
protected:
    DiagramPixelsTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    void SetUp() override
    {
        RestartValidatorWithXMLValidator();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"rdf view", WS_POPUP | WS_VISIBLE, CRect(20, 20, 1020, 920),
                                   nullptr, 0));
        std::filesystem::create_directories(Pictures());
    }
    void TearDown() override
    {
        Close();
        if (frame.GetSafeHwnd() != nullptr)
            frame.DestroyWindow();
        QoPumpFor(5);
        RestartValidator();
    }

    static std::string Pictures() { return std::string(QO_BINARY_DIR) + "/pictures"; }

    // The document opened in a new view, as the program opens one.
    bool Open(const std::string& file)
    {
        Close();
        std::string text = kContainers;
        if (!file.empty())
        {
            std::stringstream bytes;
            bytes << std::ifstream(std::string(QO_TESTDATA_DIR) + "/" + file, std::ios::binary).rdbuf();
            text = bytes.str();
        }
        if (text.empty())
            return false;
        const std::string path = folder / ("document" + std::to_string(++opened) + ".rdf");
        document = std::make_unique<RDFViewTestDocument>();
        document->path = QoString::FromUTF8(path);
        LoadRDFViewTestDocument(storage, *document, path, text);
        window = new OntoforgeQoRDFView();
        window->SetDocument(document.get());
        window->SetFileStorage(&storage);
        window->SetOnOpenAction(0);
        if (!window->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 900), &frame, 1) ||
            !window->RebuildModel(true))
            return false;
        window->OnInitialUpdate();
        QoPumpFor(20);
        return true;
    }
    void Close()
    {
        if (window != nullptr && window->GetSafeHwnd() != nullptr)
            window->DestroyWindow();
        window = nullptr;
        if (document != nullptr)
            document->SetFileRecord(nullptr);
        document.reset();
    }
    QoRDFView_RelDisp* Diagram() { return window->GetDetailsDiagram(); }

    // The grid row of the tab whose text is given (the first row for an empty text) shown as the
    // diagram's root, every group expanded; false when there is no such row.
    bool ShowRoot(int tab, const std::string& text)
    {
        window->SelectTab(0, tab);
        for (const auto& row : window->GetGrid(0)->GetRows())
            if (!row.node.IsNull() && (text.empty() || Utf8(row.node->GetDisplayText().View()) == text))
            {
                window->ShowDetails(row.node);
                Diagram()->ExpandAll(Diagram()->GetRootItem());
                Diagram()->EnsureLayout(nullptr);
                return true;
            }
        return false;
    }

    int ViewKindOf(ItemData* data)
    {
        for (int k = 0; k < QoRDFView_ViewCount; ++k)
            if (Diagram()->GetItemViewOfKind(k) == static_cast<void*>(data->GetBufferedView()))
                return k;
        return -1;
    }

    ItemData* FindItem(const Case& c)
    {
        const auto& all = Diagram()->GetDiagramRendering()->GetRenderData();
        for (size_t i = 0; i < all.size(); ++i)
        {
            auto* data = static_cast<ItemData*>(all[i]);
            if (ViewKindOf(data) == c.view && (c.kind < 0 || data->GetNode().GetKind() == c.kind) &&
                (!c.multiple || data->multiple) && (!c.deprecated || data->deprecated) &&
                (c.typed < 0 || Typed(data) == (c.typed == 1)))
                return data;
        }
        return nullptr;
    }
    // A literal's box shows its datatype in cell (2, 11).
    static bool Typed(ItemData* data) { return data->FindCell(QoRelDispCell{2, 11}) != nullptr; }

    // The item in view and the window as the X server shows it after its own paint.
    wxImage Grab(ItemData* data)
    {
        if (data != nullptr)
            Diagram()->BringItemIntoView(data->item, nullptr);
        Diagram()->Invalidate(TRUE);
        Diagram()->UpdateWindow();
        QoPumpFor(30);
        return QoGrabClient(*Diagram());
    }
    POINT Offset()
    {
        POINT offset{};
        Diagram()->GetScrollOffset(offset, true);
        return offset;
    }
    static RECT Moved(const RECT& r, POINT by)
    {
        return RECT{r.left - by.x, r.top - by.y, r.right - by.x, r.bottom - by.y};
    }

    // The probes that fail, a line each.
    static std::string Failed(const wxImage& image, const std::vector<Probe>& probes)
    {
        std::string failed;
        std::map<std::string, int> textInk;
        for (const Probe& p : probes)
        {
            if (p.at.x < 0 || p.at.y < 0 || p.at.x >= image.GetWidth() || p.at.y >= image.GetHeight())
            {
                failed += "  " + p.what + ": off the window\n";
                continue;
            }
            // The window's button back to the globals covers its top left corner.
            if (p.at.x < kBackButton.cx && p.at.y < kBackButton.cy)
                continue;
            const COLORREF seen = QoImagePixel(image, int(p.at.x), int(p.at.y));
            if (p.expect == Expect::Colour && p.colour == 0xFFFFFFFF)
            {
                textInk[p.what] += QoIsTextInk(seen, kInk) ? 1 : 0;
                continue;
            }
            const bool good = p.expect == Expect::NotInk ? seen != p.colour : seen == p.colour;
            if (!good)
                failed += "  " + p.what + " at (" + std::to_string(p.at.x) + ", " + std::to_string(p.at.y) +
                          "): " + Hex(seen) + "\n";
        }
        for (const auto& [what, count] : textInk)
            if (count == 0)
                failed += "  " + what + ": no ink\n";
        return failed;
    }

    TempFolder folder;
    QoXMLFileStorage storage;
    std::unique_ptr<RDFViewTestDocument> document;
    CWnd frame;
    OntoforgeQoRDFView* window = nullptr;
    int opened = 0;
};

// Each case's item on the screen: its outline, its fill white and its shadow silver, the symbol of
// its node kind, a multiple item's stacked box and mark, the characteristic icons in the form the
// property's types ask and a literal's icon.
TEST_F(DiagramPixelsTest, EveryKindShowsItsOutlineAndSymbolOnTheScreen)
{
    if (!std::filesystem::exists(std::string(QO_TESTDATA_DIR) + "/" + kWine))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the test data is missing";
    if (IsSkipped())
        return;
    // The cases by document, each document opened once.
    std::map<std::string, std::vector<const Case*>> byFile;
    for (const Case& c : kCases)
        byFile[c.file].push_back(&c);
    for (const auto& [file, cases] : byFile)
    {
        SCOPED_TRACE(file.empty() ? "the containers" : file);
        ASSERT_TRUE(Open(file));
        const QoRDFView_CommonGDI& gdi = Diagram()->GetCommonGDI();
        for (float zoom : {1.0f, 2.0f})
        {
            Diagram()->SetZoom(zoom, true);
            // The root shown last: cases under the same root share its layout.
            std::string shown;
            wxImage grabbed;
            POINT grabbedAt{};
            for (const Case* c : cases)
            {
                SCOPED_TRACE(std::string(c->what) + (zoom == 1.0f ? "" : " at zoom 2"));
                const std::string root = std::to_string(c->tab) + c->root;
                if (root != shown)
                {
                    ASSERT_TRUE(ShowRoot(c->tab, c->root)) << c->root;
                    grabbed = wxImage();
                }
                shown = root;
                const LONG S = gdi.shadowWidth;
                ItemData* data = FindItem(*c);
                ASSERT_NE(data, nullptr) << "no item of the kind under " << c->root;
                // The picture of the last case serves while the window stays where it was.
                Diagram()->BringItemIntoView(data->item, nullptr);
                const POINT offset = Offset();
                if (!grabbed.IsOk() || offset.x != grabbedAt.x || offset.y != grabbedAt.y)
                {
                    grabbed = Grab(data);
                    grabbedAt = Offset();
                }
                const wxImage& image = grabbed;
                const bool selected = Diagram()->IsItemSelected(data->item);
                const LONG E = data->multiple ? gdi.extraShadowWidth : 0;
                const RECT R = Moved(data->rect, offset);
                const RECT O{R.left, R.top, R.right - S - E, R.bottom - S - E};
                auto* view = static_cast<QoRDFView_RelDispVB_Common*>(data->GetBufferedView());
                std::vector<Probe> probes;
                OutlineProbes(c->view, O, S, !data->childrenB.empty(), data->deprecated ? kSilver : kInk,
                              probes);
                LONG nameTop = R.bottom;
                for (const auto& cell : data->cells)
                    if (cell.type > 0 && (cell.id.y == 6 || cell.id.y == 8 || cell.id.y == 9))
                        nameTop = std::min(nameTop, cell.elementRect.top - offset.y);
                SymbolProbes(c->view, data->GetNode().GetKind(), R, nameTop, view->GetSymbolLengths(data),
                             probes);
                // The shadow below the bottom middle; the fill of an unselected item white.
                probes.push_back({"shadow", POINT{(O.left + O.right) / 2 + S + E, O.bottom + S + E - 1},
                                  Expect::Colour, kSilver});
                std::string failed = Failed(image, probes);
                const int kind = data->GetNode().GetKind();
                if (!selected && c->view != QoRDFView_ViewConnective)
                {
                    const COLORREF fill =
                        MostOf(image, RECT{O.left + S + 1, O.top + 2, O.right - S, O.bottom - 1});
                    if (fill != kWhite)
                        failed += "  fill: " + Hex(fill) + "\n";
                }
                else if (!selected && kind != 40 && kind != 42)
                {
                    const COLORREF fill =
                        MostOf(image, RECT{O.left + 2, O.top + 2, O.right - 1, O.bottom - S});
                    if (fill != kWhite)
                        failed += "  fill: " + Hex(fill) + "\n";
                }
                if (data->multiple)
                {
                    // The stacked box between the item and its shadow: its right edge E beyond the
                    // item's, white inside, and the mark down from the outline's bottom edge.
                    const LONG o = S + E;
                    const LONG y = (O.top + O.bottom) / 2;
                    const std::vector<Probe> stacked = {
                        {"stack: the item's right edge", POINT{O.right, y}, Expect::Ink},
                        {"stack: between the edges", POINT{O.right + 1, y}, Expect::Colour, kWhite},
                        {"stack: the stacked box's edge", POINT{O.right + E, y}, Expect::Ink},
                        {"stack: the shadow beyond", POINT{O.right + E + 2, y}, Expect::Colour, kSilver},
                        {"stack: the mark", POINT{O.right - 2 * o + o / 2, O.bottom + o / 2}, Expect::Ink},
                    };
                    failed += Failed(image, stacked);
                }
                // The characteristic icons: each row in the form its state asks, not in the other.
                // The icons are compared with their pictures at zoom 1.
                std::istringstream icons(zoom == 1.0f ? c->icons : "");
                for (std::string icon; icons >> icon;)
                {
                    const int row = std::stoi(icon.substr(0, 2));
                    const bool set = icon[2] == '+';
                    const auto* cell = data->FindCell(QoRelDispCell{0, row});
                    auto* property = dynamic_cast<QoRDFView_RelDispVB_Property*>(view);
                    if (cell == nullptr || property == nullptr)
                    {
                        failed += "  no icon in row " + std::to_string(row) + "\n";
                        continue;
                    }
                    const RECT r = Moved(cell->elementRect, offset);
                    if (!ShowsIcon(image, r, property->GetCharacteristicIcon(row, set)) ||
                        ShowsIcon(image, r, property->GetCharacteristicIcon(row, !set)))
                        failed +=
                            "  row " + std::to_string(row) + " not shown " + (set ? "set" : "not set") + "\n";
                }
                if (c->typed >= 0 && zoom == 1.0f)
                {
                    auto* literal = dynamic_cast<QoRDFView_RelDispVB_Literal*>(view);
                    const auto* cell = data->FindCell(QoRelDispCell{0, 8});
                    if (literal == nullptr || cell == nullptr ||
                        !ShowsIcon(image, Moved(cell->elementRect, offset),
                                   literal->GetLiteralIcon(c->typed == 1)) ||
                        ShowsIcon(image, Moved(cell->elementRect, offset),
                                  literal->GetLiteralIcon(c->typed != 1)))
                        failed += "  the literal's icon\n";
                }
                if (!failed.empty())
                {
                    std::string name = c->what;
                    std::replace_if(
                        name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '-');
                    const std::string picture =
                        Pictures() + "/diagram-pixels-" + name + (zoom == 1.0f ? "" : "-zoom2") + ".png";
                    image.SaveFile(picture, wxBITMAP_TYPE_PNG);
                    ADD_FAILURE() << "item " << Moved(data->rect, offset).left << "," << R.top << " - "
                                  << R.right << "," << R.bottom << ":\n"
                                  << failed << "the window: " << picture;
                }
            }
        }
    }
}

// The selected item's fill in each focus state: light blue while the diagram has the keyboard
// focus, light grey once the grid has it; an unselected item white in both. The focus item's label
// row is framed by inverted dots that a second paint without the focus cell takes away.
TEST_F(DiagramPixelsTest, SelectionColoursFollowTheFocusAndTheFocusRowIsFramed)
{
    if (!std::filesystem::exists(std::string(QO_TESTDATA_DIR) + "/" + kFoaf))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the test data is missing";
    if (IsSkipped())
        return;
    ASSERT_TRUE(Open(kFoaf));
    ASSERT_TRUE(ShowRoot(0, "foaf:Agent"));
    QoRDFView_RelDisp* diagram = Diagram();
    diagram->SelectAndShow(diagram->GetRoot());
    ItemData* root = diagram->GetItemData(diagram->GetRootItem());
    ASSERT_NE(root, nullptr);
    const LONG S = diagram->GetCommonGDI().shadowWidth;
    auto fill = [&](const wxImage& image, ItemData* data)
    {
        const RECT R = Moved(data->rect, Offset());
        return MostOf(image, RECT{R.left + S + 1, R.top + 2, R.right - 2 * S, R.bottom - S - 1});
    };
    struct State
    {
        const char* name;
        CWnd* focus;
        COLORREF selected;
    };
    const State states[] = {{"focused", diagram, RGB(220, 220, 255)},
                            {"unfocused", window->GetGrid(0), RGB(220, 220, 220)},
                            {"focused again", diagram, RGB(220, 220, 255)}};
    for (const State& state : states)
    {
        SCOPED_TRACE(state.name);
        state.focus->SetFocus();
        ASSERT_TRUE(QoPumpUntil([&] { return diagram->IsActive() == (state.focus == diagram); }));
        diagram->BringItemIntoView(root->item, nullptr);
        const wxImage image = Grab(nullptr);
        ASSERT_TRUE(diagram->IsItemSelected(root->item));
        // Another class's box that the window shows whole.
        ItemData* other = nullptr;
        for (auto* base : diagram->GetDiagramRendering()->GetRenderData())
        {
            auto* data = static_cast<ItemData*>(base);
            const RECT r = Moved(data->rect, Offset());
            if (other == nullptr && data != root && ViewKindOf(data) == QoRDFView_ViewClass &&
                !diagram->IsItemSelected(data->item) && r.left >= 0 && r.top >= 0 &&
                r.right < image.GetWidth() && r.bottom < image.GetHeight())
                other = data;
        }
        ASSERT_NE(other, nullptr) << "no other class in the window";
        const COLORREF unselected = fill(image, other);
        EXPECT_EQ(Hex(fill(image, root)), Hex(state.selected));
        EXPECT_EQ(Hex(unselected), Hex(kWhite));
        if (fill(image, root) != state.selected || unselected != kWhite)
            image.SaveFile(Pictures() + "/diagram-pixels-state-" + std::string(state.name) + ".png",
                           wxBITMAP_TYPE_PNG);
    }

    // The focus row: a label row of an item with a labels table (the label shown as the name, 9, or
    // a row of the table below it, 30 on).
    ItemData* labelled = nullptr;
    int32_t row = 0;
    for (auto* base : diagram->GetDiagramRendering()->GetRenderData())
        for (int32_t y : {9, 30, 31, 32, 33})
        {
            auto* data = static_cast<ItemData*>(base);
            if (labelled == nullptr && data->FindCell(QoRelDispCell{1, y}) != nullptr &&
                data->FindCell(QoRelDispCell{2, y}) != nullptr)
            {
                labelled = data;
                row = y;
            }
        }
    ASSERT_NE(labelled, nullptr) << "no item shows a labels table";
    auto* view = static_cast<QoRDFView_RelDispVB_Common*>(labelled->GetBufferedView());
    diagram->SetFocusItem(labelled->item);
    view->SetFocusCell(labelled->item, QoRelDispCell{0, 8});
    const wxImage still = Grab(labelled);
    view->SetFocusCell(labelled->item, QoRelDispCell{2, row});
    const wxImage framed = Grab(labelled);
    const POINT offset = Offset();
    const RECT language = Moved(labelled->FindCell(QoRelDispCell{1, row})->elementRect, offset);
    const RECT text = Moved(labelled->FindCell(QoRelDispCell{2, row})->elementRect, offset);
    // Along the frame's top and bottom lines every other pixel is the inverse of what was there,
    // the others unchanged; nothing changes inside the row.
    auto line = [&](LONG y)
    {
        std::string dots;
        for (LONG x = language.left; x < text.right; ++x)
        {
            const COLORREF was = QoImagePixel(still, int(x), int(y));
            const COLORREF now = QoImagePixel(framed, int(x), int(y));
            dots += now == was ? '.' : now == (~was & 0xFFFFFF) ? '#' : '?';
        }
        return dots;
    };
    std::string expected;
    for (LONG x = language.left; x < text.right; ++x)
        expected += (x - language.left) % 2 == 0 ? '#' : '.';
    EXPECT_EQ(line(language.top - 1), expected);
    const std::string bottom = line(text.bottom);
    EXPECT_EQ(bottom.find('?'), std::string::npos) << bottom;
    EXPECT_NE(bottom.find('#'), std::string::npos) << bottom;
    const std::string middle = line((text.top + text.bottom) / 2);
    EXPECT_EQ(middle.substr(1, middle.size() - 2).find_first_not_of('.'), std::string::npos) << middle;
    if (HasFailure())
        framed.SaveFile(Pictures() + "/diagram-pixels-focus-row.png", wxBITMAP_TYPE_PNG);
}
} // namespace diagram_pixels_test
