#pragma once

// The fonts, pens, brushes, icons and lengths with which the detail diagram's item views draw and
// lay out their items. Each diagram window owns one and rescales it whenever its zoom factor
// changes, so that every length and font here is already multiplied by the zoom factor.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/GdiObjects.h"

class QoRDFView_RelDispHost;

// The entries of the view font settings the diagram uses, in their order.
enum QoRDFView_FontEntry : int32_t
{
    QoRDFView_FontName = 0,
    QoRDFView_FontRestrictions = 1,
    QoRDFView_FontContainer = 2,
    QoRDFView_FontCardinality = 3,
    QoRDFView_FontSublineLabel = 4,
    QoRDFView_FontSublineValue = 5,
    QoRDFView_FontLanguageTag = 6,
    QoRDFView_FontComment = 7,
    QoRDFView_FontCount = 8,
};

// The state pens and brushes: selected or not, in a focused window or not; and the shadow.
enum QoRDFView_StateColor : int32_t
{
    QoRDFView_SelectedFocused = 0,
    QoRDFView_UnselectedFocused = 1,
    QoRDFView_SelectedUnfocused = 2,
    QoRDFView_UnselectedUnfocused = 3,
    QoRDFView_Shadow = 4,
    QoRDFView_StateColorCount = 5,
};

// The property characteristic marks (8 x 8), each with its disabled form.
enum QoRDFView_CharacteristicIcon : int32_t
{
    QoRDFView_FunctionalDisabled = 0,
    QoRDFView_Functional = 1,
    QoRDFView_InverseFunctionalDisabled = 2,
    QoRDFView_InverseFunctional = 3,
    QoRDFView_TransitiveDisabled = 4,
    QoRDFView_Transitive = 5,
    QoRDFView_SymmetricDisabled = 6,
    QoRDFView_Symmetric = 7,
    QoRDFView_CharacteristicIconCount = 8,
};

// The reference colour: the reference arrow and the frame of a reference shown elsewhere.
inline constexpr COLORREF kQoRDFViewReferenceColor = RGB(255, 255, 192);

class QoRDFView_CommonGDI
{
public:
    QoRDFView_CommonGDI();
    QoRDFView_CommonGDI(const QoRDFView_CommonGDI&) = delete;
    QoRDFView_CommonGDI& operator=(const QoRDFView_CommonGDI&) = delete;
    virtual ~QoRDFView_CommonGDI();

    // The view whose settings and fonts the next rescale reads; null: the defaults.
    void SetHost(const QoRDFView_RelDispHost* owner) { host = owner; }
    const QoRDFView_RelDispHost* GetHost() const { return host; }
    // Recomputes the fonts and lengths for the zoom factor from the settings.
    void Rescale(float zoom);
    // Takes the parent/child and child/child distances from the settings again, nothing else.
    void RescaleDistances();
    float GetZoom() const { return zoom; }

    void SetShowComments(bool on) { showComments = on; }
    bool GetShowComments() const { return showComments; }
    void SetShowBlankNodes(bool on) { showBlankNodes = on; }
    bool GetShowBlankNodes() const { return showBlankNodes; }
    bool GetShowLabelsAsName() const { return showLabelsAsName; }
    const QoString& GetLabelLanguage() const { return labelLanguage; }

    // The entry's font (already zoomed) and its text colour.
    CFont* GetFont(int32_t entry);
    COLORREF GetFontColor(int32_t entry) const;
    // The text colours of the last rescale of any diagram, for every item view of the process.
    static COLORREF GetPublishedColor(int32_t entry);

    // Direction flags.
    bool vertical = false;
    bool horizontal = true;

    // Pens.
    CPen penBlack2;
    CPen penSilver1;
    CPen penBlack0;
    CPen penBlackDotted;
    CPen penSilver0;
    CPen penSilverDotted;
    CPen penGreyDashed;
    CPen statePens[QoRDFView_StateColorCount];
    CPen referencePen;
    // Brushes.
    CBrush stateBrushes[QoRDFView_StateColorCount];
    CBrush referenceBrush;
    CBrush lightYellowBrush;

    // Icons (empty when they could not be made: drawing with them draws nothing).
    HICON characteristicIcons[QoRDFView_CharacteristicIconCount] = {};
    HICON languagePropertyIcon = nullptr;
    HICON datatypePropertyIcon = nullptr;

    // Lengths in pixels, already multiplied by the zoom factor.
    int32_t parentChildDist = 0;
    int32_t halfParentChildDist = 0;
    int32_t childChildDist = 0;
    int32_t siblingChildDist = 0;
    int32_t commentMinWidth = 20;
    int32_t minWidth = 0;
    int32_t maxWidth = 0;
    int32_t shadowWidth = 0;      // 5 z
    int32_t extraShadowWidth = 0; // 3 z
    int32_t length10 = 0;
    int32_t length15 = 0;
    int32_t length9 = 0;
    int32_t length8 = 0;
    int32_t length2 = 0;
    int32_t length4 = 0;
    int32_t length19 = 0;
    int32_t length6 = 0;
    int32_t connectiveWidth = 0;
    int32_t arrowDiagonal = 0;
    int32_t restrictionLabelWidth = 0;
    int32_t labelTextHeight = 0;
    int32_t markHeight = 0;
    int32_t restrictionRowHeight = 0;

private:
    void MakeIcons();

    const QoRDFView_RelDispHost* host = nullptr;
    float zoom = 1.0f;
    CFont fonts[QoRDFView_FontCount];
    COLORREF fontColors[QoRDFView_FontCount] = {};
    bool showComments = true;
    bool showLabelsAsName = true;
    QoString labelLanguage;
    bool showBlankNodes = false;
};
