#pragma once

// The feature pack's image button: here a flat button that shows only its picture (made 14 x 14
// pixels) and its tooltip; a click notifies BN_CLICKED as a push button does.

#include <string>

#include "platform/mfc/DialogControls.h"

struct HICON__;
using HICON = HICON__*;

class CMFCButton : public CButton
{
    DECLARE_DYNAMIC(CMFCButton)
public:
    CMFCButton() = default;
    ~CMFCButton() override;
    enum FlatStyle
    {
        BUTTONSTYLE_3D,
        BUTTONSTYLE_FLAT,
        BUTTONSTYLE_SEMIFLAT,
        BUTTONSTYLE_NOBORDERS
    };

    // The picture of the icon (the button keeps its own copy; the caller keeps the handle).
    void SetImage(HICON icon, bool autoDestroy = true);
    void SetTooltip(LPCWSTR text);
    // A flat button is as large as its picture.
    void SizeToContent();
    // Layer: the tooltip text and whether a picture is shown.
    std::u16string QoGetTooltip() const { return m_tooltip; }
    bool QoHasImage() const { return m_hasImage; }

    FlatStyle m_nFlatStyle = BUTTONSTYLE_FLAT;
    BOOL m_bTransparent = TRUE;
    BOOL m_bDrawFocus = FALSE;

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    void ShowImage();
    HICON__* m_icon = nullptr;
    bool m_hasImage = false;
    std::u16string m_tooltip;
};

// The size of the feature pack's image buttons in pixels.
constexpr int QO_MFC_IMAGE_BUTTON_SIZE = 14;
