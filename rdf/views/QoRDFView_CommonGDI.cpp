/*
 * Creates and rescales the drawing resources of one diagram. Pens, brushes and icons are made once
 * in the constructor, while Rescale derives the lengths and fonts from the host's settings and the
 * zoom factor. Its steps depend on each other: the text measures at the end need the new fonts and
 * some of the new lengths. Rescale also copies the text colours into an array shared by the whole
 * process, so GetPublishedColor answers with those of whichever diagram was rescaled last.
 */
#include "rdf/views/QoRDFView_CommonGDI.h"

#include <algorithm>
#include <cmath>

#include "gui/controls/QoGuiDrawing.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "rdf/views/QoRDFView_RelDispHost.h"
#include "rdf/views/QoRDFView_Icons.h"

namespace
{
// Indexed by QoRDFView_StateColor, so a change to the order of that enumeration has to be made
// here too.
const COLORREF StateColors[QoRDFView_StateColorCount] = {
    RGB(220, 220, 255), RGB(255, 255, 255), RGB(220, 220, 220), RGB(255, 255, 255), RGB(192, 192, 192)};

// Published at every rescale, read by the item views of every diagram.
COLORREF publishedColors[QoRDFView_FontCount] = {};

int32_t Scaled(int32_t value, float zoom)
{
    // The cast cuts toward zero: 5 at zoom 0.5 gives 2, and a font height of -12 at 0.75 gives -9.
    return static_cast<int32_t>(static_cast<float>(value) * zoom);
}

// The entry's font when no view is there to ask: the GUI font, bold for the name.
void DefaultFont(int32_t entry, LOGFONTW& font, COLORREF& colour)
{
    // Without a GUI font the structure stays zeroed; a height of 0 lets GDI choose its default
    // height.
    font = LOGFONTW{};
    if (const LOGFONTW* gui = GetDefaultGuiLogFont())
        font = *gui;
    if (entry == QoRDFView_FontName)
        font.lfWeight = 700;
    colour = entry == QoRDFView_FontContainer || entry == QoRDFView_FontSublineLabel ||
                     entry == QoRDFView_FontComment
                 ? RGB(128, 128, 128)
                 : RGB(0, 0, 0);
}

SIZE Measure(CDC& dc, const char16_t* text, UINT format)
{
    RECT r{0, 0, 0, 0};
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
    // DT_CALCRECT makes DrawText size the rectangle to the text instead of drawing, so an empty
    // rectangle comes back with the text's extent.
    dc.DrawText(text, length, &r, format | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}
} // namespace

QoRDFView_CommonGDI::QoRDFView_CommonGDI()
{
    for (int32_t i = 0; i < QoRDFView_StateColorCount; ++i)
    {
        statePens[i].CreatePen(PS_SOLID, 1, StateColors[i]);
        stateBrushes[i].CreateSolidBrush(StateColors[i]);
    }
    referencePen.CreatePen(PS_SOLID, 1, kQoRDFViewReferenceColor);
    referenceBrush.CreateSolidBrush(kQoRDFViewReferenceColor);
    penBlack2.CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    penSilver1.CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    penBlack0.CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    // Dotted and dashed pens need a width of at most 1; CreatePen makes wider ones solid.
    penBlackDotted.CreatePen(PS_DOT, 0, RGB(0, 0, 0));
    penSilver0.CreatePen(PS_SOLID, 0, RGB(192, 192, 192));
    penSilverDotted.CreatePen(PS_DOT, 0, RGB(192, 192, 192));
    penGreyDashed.CreatePen(PS_DASH, 0, RGB(128, 128, 128));
    lightYellowBrush.CreateSolidBrush(RGB(255, 255, 192));
    // No host is set yet, so this takes the default settings and fonts.
    Rescale(1.0f);
    MakeIcons();
    // Until the owner's next rescale the construction values hold.
    showComments = true;
    // These assignments replace what Rescale has just derived. showBlankNodes is the exception: a
    // rescale does not touch it.
    commentMinWidth = 20;
    showLabelsAsName = true;
    labelLanguage.Clear();
    markHeight = 0;
    showBlankNodes = false;
}

QoRDFView_CommonGDI::~QoRDFView_CommonGDI()
{
    // The icons are plain handles without a destructor of their own; entries that could not be
    // loaded are null and skipped.
    for (HICON& icon : characteristicIcons)
        if (icon != nullptr)
            DestroyIcon(std::exchange(icon, nullptr));
    if (languagePropertyIcon != nullptr)
        DestroyIcon(std::exchange(languagePropertyIcon, nullptr));
    if (datatypePropertyIcon != nullptr)
        DestroyIcon(std::exchange(datatypePropertyIcon, nullptr));
}

void QoRDFView_CommonGDI::MakeIcons()
{
    // The position of a name is its QoRDFView_CharacteristicIcon value, with each disabled form
    // before its enabled one.
    static const char16_t* const names[QoRDFView_CharacteristicIconCount] = {
        u"IDI_PROPERTY_FUNCTIONAL_DISABLED",        u"IDI_PROPERTY_FUNCTIONAL",
        u"IDI_PROPERTY_INVERSEFUNCTIONAL_DISABLED", u"IDI_PROPERTY_INVERSEFUNCTIONAL",
        u"IDI_PROPERTY_TRANSITIVE_DISABLED",        u"IDI_PROPERTY_TRANSITIVE",
        u"IDI_PROPERTY_SYMETRIC_DISABLED",          u"IDI_PROPERTY_SYMETRIC"};
    for (int32_t i = 0; i < QoRDFView_CharacteristicIconCount; ++i)
        characteristicIcons[i] = QoRDFView_LoadIcon(names[i], 8, 8);
    languagePropertyIcon = QoRDFView_LoadIcon(u"IDI_DETAILS_DT_LANGPROP", 16, 16);
    datatypePropertyIcon = QoRDFView_LoadIcon(u"IDI_DETAILS_DT_DTPROP", 16, 16);
}

CFont* QoRDFView_CommonGDI::GetFont(int32_t entry)
{
    // An entry out of range falls back to entry 0, so the result is never null.
    return entry >= 0 && entry < QoRDFView_FontCount ? &fonts[entry] : &fonts[0];
}

COLORREF QoRDFView_CommonGDI::GetFontColor(int32_t entry) const
{
    return entry >= 0 && entry < QoRDFView_FontCount ? fontColors[entry] : fontColors[0];
}

COLORREF QoRDFView_CommonGDI::GetPublishedColor(int32_t entry)
{
    return entry >= 0 && entry < QoRDFView_FontCount ? publishedColors[entry] : publishedColors[0];
}

void QoRDFView_CommonGDI::RescaleDistances()
{
    const QoRDFView_RelDispSettings settings =
        host != nullptr ? host->GetDiagramSettings() : QoRDFView_RelDispSettings();
    // Uses the zoom factor of the last Rescale, which keeps the distances in proportion to the
    // fonts and the other lengths.
    parentChildDist = Scaled(settings.ParentChildDist, zoom);
    halfParentChildDist = parentChildDist / 2;
    childChildDist = siblingChildDist = Scaled(settings.ChildChildDist, zoom);
}

void QoRDFView_CommonGDI::Rescale(float z)
{
    zoom = z;
    const QoRDFView_RelDispSettings settings =
        host != nullptr ? host->GetDiagramSettings() : QoRDFView_RelDispSettings();

    // 1. What comes straight from the settings.
    vertical = settings.vertical;
    horizontal = !vertical;
    showComments = settings.ShowComments;
    showLabelsAsName = settings.ShowLabelsAsName;
    labelLanguage = settings.ShowLabelAsNameLangTag;

    // 2. Lengths.
    parentChildDist = Scaled(settings.ParentChildDist, z);
    // The scaled distance is halved as an integer: 25 gives 12.
    halfParentChildDist = parentChildDist / 2;
    childChildDist = siblingChildDist = Scaled(settings.ChildChildDist, z);
    commentMinWidth = Scaled(settings.CommentMinWidth, z);
    minWidth = Scaled(settings.MinWidth, z);
    maxWidth = Scaled(settings.MaxWidth, z);
    shadowWidth = Scaled(5, z);
    extraShadowWidth = Scaled(3, z);
    length10 = Scaled(10, z);
    length15 = Scaled(15, z);
    length9 = Scaled(9, z);
    length8 = Scaled(8, z);
    length2 = Scaled(2, z);
    length4 = Scaled(4, z);
    length19 = Scaled(19, z);
    length6 = Scaled(6, z);
    // The side of a square whose diagonal is shadowWidth, less one pixel: a width of 5 gives the
    // root of 12.5, cut to 3, and so 2.
    arrowDiagonal = static_cast<int32_t>(std::sqrt(static_cast<double>(shadowWidth) * shadowWidth / 2.0)) - 1;

    // 3. Fonts, "SublineLabel" right after "Restrictions".
    static const int32_t order[QoRDFView_FontCount] = {0, 1, 4, 5, 6, 7, 2, 3};
    for (int32_t entry : order)
    {
        LOGFONTW font{};
        COLORREF colour = 0;
        if (host != nullptr)
            host->GetViewFont(entry, font, colour);
        else
            DefaultFont(entry, font, colour);
        // Hosts and DefaultFont both supply the font at zoom 1, so the zoom is applied here and
        // nowhere else.
        font.lfHeight = Scaled(font.lfHeight, z);
        // The member still holds the font of the previous rescale. It is freed before a new one is
        // attached, so no device context may have it selected at this point.
        fonts[entry].DeleteObject();
        fonts[entry].CreateFontIndirect(&font);
        fontColors[entry] = colour;
        publishedColors[entry] = colour;
    }

    // 4. What the "Restrictions" font measures.
    CDC memory;
    CWnd* main = AfxGetMainWnd();
    std::unique_ptr<CClientDC> client;
    CDC* dc = nullptr;
    if (main != nullptr && main->GetSafeHwnd() != nullptr)
    {
        client = std::make_unique<CClientDC>(main);
        dc = client.get();
    }
    else if (memory.CreateCompatibleDC(nullptr))
        dc = &memory;
    // Without a device context the measured lengths keep their previous values, which are 0 at
    // first.
    if (dc == nullptr)
        return;
    CFont* old = dc->SelectObject(&fonts[QoRDFView_FontRestrictions]);
    const SIZE range = Measure(*dc, u"range", 0);
    const SIZE some = Measure(*dc, u"some", 0);
    const SIZE mark = Measure(*dc, u"!", 0);
    const SIZE number = Measure(*dc, u"123", DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Deselecting the font here is what allows the next rescale to delete it.
    dc->SelectObject(old);
    // The 10 pixels around the number do not scale: a number 18 wide gives 28 at zoom 1, above the
    // minimum of 25.
    connectiveWidth = std::max<int32_t>(Scaled(25, z), number.cx + 10);
    restrictionLabelWidth = std::max(range.cx, some.cx) + shadowWidth + length8;
    labelTextHeight = range.cy;
    markHeight = mark.cy;
    // At zoom 1 a text 13 high needs 13 + 5 with the shadow and 13 + 4 with the padding, so the
    // row becomes 18.
    restrictionRowHeight =
        std::max<int32_t>(labelTextHeight + shadowWidth, std::max(some.cy, range.cy) + length4);
}
