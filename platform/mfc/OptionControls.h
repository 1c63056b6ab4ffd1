#pragma once

// The controls of the option pages: the slider ("msctls_trackbar32"), the colour button with its
// palette pop-up, and the colour dialog.

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/DialogControls.h"

constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;

// A slider: what the user does to it reaches the parent as WM_HSCROLL (WM_VSCROLL for TBS_VERT) with
// the SB_ code in the low word, the position in the high word and the control's handle in lParam.
// The position always lies in the range.
class CSliderCtrl : public QoNativeControl
{
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void SetRangeMin(int minimum, BOOL redraw = FALSE) { SetRange(minimum, m_max, redraw); }
    void SetRangeMax(int maximum, BOOL redraw = FALSE) { SetRange(m_min, maximum, redraw); }
    void GetRange(int& minimum, int& maximum) const
    {
        minimum = m_min;
        maximum = m_max;
    }
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    void SetPos(int position);
    int GetPos() const { return m_pos; }
    int SetLineSize(int size);
    int SetPageSize(int size);
    void SetTicFreq(int frequency) { (void)frequency; }

    // Layer: as the user would: a key or click step (SB_LINE..., SB_PAGE..., SB_TOP, SB_BOTTOM), or a
    // drag of the thumb to the position; the parent gets the messages the user's action gives.
    void QoStep(UINT code);
    void QoDrag(int position);

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    void Show();
    void Moved(UINT code, int position);

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_line = 1;
    int m_page = 20;
};

// The standard colour dialog. DoModal gives IDOK or IDCANCEL; after IDOK GetColor is the choice.
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

class CColorDialog
{
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    virtual ~CColorDialog() = default;
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }

    struct ChooseColor
    {
        COLORREF rgbResult = 0;
        DWORD Flags = 0;
    } m_cc;

    // Layer: while set, DoModal asks the function instead of showing the dialog (the colour is the
    // initial one on the way in and the choice on the way out).
    using Answer = std::function<INT_PTR(COLORREF& color)>;
    static void QoSetAnswer(Answer answer);

private:
    CWnd* m_parent;
};

// A button that shows a colour; a click opens a palette of colours in rows of ten columns, with an
// automatic entry above it and an entry for any other colour (the colour dialog) below it. After
// the user chose, the parent gets BN_CLICKED. GetColor is the chosen colour, or -1 (as COLORREF)
// for the automatic entry.
class CMFCColorButton : public CButton
{
    DECLARE_DYNAMIC(CMFCColorButton)
public:
    CMFCColorButton();
    ~CMFCColorButton() override;

    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }
    COLORREF GetAutomaticColor() const { return m_automatic; }
    void EnableAutomaticButton(LPCWSTR label, COLORREF automatic, BOOL enable = TRUE);
    void EnableOtherButton(LPCWSTR label, BOOL altColorDialog = TRUE, BOOL enable = TRUE);
    void SetColumnsNumber(int columns) { m_columns = columns > 0 ? columns : 10; }
    int GetColumnsNumber() const { return m_columns; }
    const std::vector<COLORREF>& QoGetPalette() const { return m_palette; }

    // Layer: the user's choices: a palette colour, the automatic entry, or "Other" (the colour
    // dialog); each notifies as the pop-up does (nothing when the dialog is cancelled).
    void QoChoose(COLORREF color);
    void QoChooseAutomatic();
    void QoChooseOther();
    void QoClick() override;
    // Layer: the texts of the automatic and the other entry (empty when not offered).
    const std::u16string& QoGetAutomaticLabel() const { return m_automaticLabel; }
    const std::u16string& QoGetOtherLabel() const { return m_otherLabel; }

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    void ShowColor();
    void PopUp();

    COLORREF m_color = 0;
    COLORREF m_automatic = 0;
    std::u16string m_automaticLabel;
    std::u16string m_otherLabel;
    int m_columns = 10;
    std::vector<COLORREF> m_palette;
};
