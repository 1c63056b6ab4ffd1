#pragma once

// The status bar of the feature pack over wxStatusBar: a pane at the bottom of its frame, below
// every other pane, whose panes are set from indicator ids. The separator pane (id 0) stretches and
// shows the frame's messages (the bar's window text); the key indicators CAP, NUM and SCRL show
// their text while their lock is on and nothing otherwise, updated in idle time.

#include <string>
#include <vector>

#include "platform/mfc/Panes.h"

class CFont;
class CFrameWnd;
class wxStatusBar;

constexpr UINT ID_INDICATOR_EXT = 0xE700;
constexpr UINT ID_INDICATOR_CAPS = 0xE701;
constexpr UINT ID_INDICATOR_NUM = 0xE702;
constexpr UINT ID_INDICATOR_SCRL = 0xE703;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;

// Pane styles.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class CMFCStatusBar : public CPane
{
    DECLARE_DYNAMIC(CMFCStatusBar)
public:
    using CPane::GetPaneStyle;
    using CPane::SetPaneStyle;

    virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT id = AFX_IDW_STATUS_BAR);
    virtual BOOL CreateEx(CWnd* parent, DWORD controlStyle = 0,
                          DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    using CPane::CreateEx;
    BOOL DestroyWindow() override;

    // One pane per id (ID_SEPARATOR: the message pane); a pane's text is its id's string, and a
    // fixed pane is as wide as that text. FALSE for a null list with a count.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return int(m_panes.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    BOOL SetPaneText(int index, LPCWSTR text, BOOL update = TRUE);
    std::u16string GetPaneText(int index) const;
    // Layer: the text a pane shows at most: a key indicator's text also while its key is off.
    std::u16string QoGetPaneFullText(int index) const;
    void SetPaneWidth(int index, int width);
    int GetPaneWidth(int index) const;
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    // The pane's rectangle in the bar's client coordinates.
    void GetItemRect(int index, LPRECT rect) const;
    // The font the panes' texts are drawn with (the default GUI font), for measuring them.
    CFont* GetFont() const;

    // The key indicators and the panes' command states, as idle time asks for them.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void QoDescribe(wxAuiPaneInfo& info) const override;
    // The bar's text is its message, not a caption: the stored layout does not change with it.
    std::u16string QoPaneCaption() const override { return {}; }
    wxStatusBar* QoGetStatusBar() const { return m_bar; }

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Whether a lock key (VK_CAPITAL, VK_NUMLOCK, VK_SCROLL) is on.
    virtual bool QoIsKeyToggled(UINT virtualKey) const;

private:
    struct Pane
    {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        std::u16string text;
        std::u16string indicator; // the text a key indicator shows while its key is on
    };
    void Apply();
    int TextWidth(const std::u16string& text) const;

    std::vector<Pane> m_panes;
    wxStatusBar* m_bar = nullptr;
    // What the toolkit's field takes around its text: its borders and text margins.
    int m_fieldInset = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
