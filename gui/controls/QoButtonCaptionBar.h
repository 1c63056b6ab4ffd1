#pragma once

// A thin strip with a caption text between two rows of items: child windows (buttons, toolbars),
// fixed spaces and separators, one row at the left edge and one at the right edge. The owner makes
// the item windows as children of the bar with the bar's control ids; their commands go through
// the bar to its command target. Tooltip texts come from the command's string ("status\ntip").

#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndMessages.h"

class QoButtonCaptionBar : public CWnd
{
    DECLARE_DYNAMIC(QoButtonCaptionBar)
public:
    struct Item
    {
        // 0 empty space, 1 child window, 2 separator.
        int kind = 0;
        CWnd* window = nullptr;
        int width = 0;
        int height = 0;
    };

    QoButtonCaptionBar();
    ~QoButtonCaptionBar() override;

    // 1, 2, 3, ...: the control id of the next item window.
    UINT NextControlId() { return ++m_lastControlId; }
    void AddSpace(bool right, SIZE size, bool separator);
    void AddWindow(bool right, CWnd* window);
    void AddItem(bool right, const Item& item);
    void RelayoutItems();

    virtual COLORREF GetBackgroundColour();
    virtual void FillBackground(CDC* dc, const RECT& rect);
    // Draws the bar as a paint does.
    void Paint(CDC* dc);

    const RECT& GetLeftArea() const { return m_leftArea; }
    const RECT& GetRightArea() const { return m_rightArea; }
    const std::vector<Item>& GetLeftItems() const { return m_leftItems; }
    const std::vector<Item>& GetRightItems() const { return m_rightItems; }

    QoString m_caption;
    // Receives the bar's commands; null sends them to the parent.
    CWnd* m_commandTarget = nullptr;
    // 0xFFFFFFFF draws no line under the bar.
    COLORREF m_bottomLineColour = 0;

    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    // The tooltip text of a command id (TTN_NEEDTEXTW): false when its string has none.
    bool OnNeedText(NMHDR* header);

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DECLARE_MESSAGE_MAP()

    RECT m_leftArea{0, 0, 0, 18};
    RECT m_rightArea{0, 0, 0, 18};
    std::vector<Item> m_leftItems;
    std::vector<Item> m_rightItems;
    CFont m_font;
    UINT m_lastControlId = 0;
    int m_itemSpacing = 4;
    int m_minimumHeight = 18;
    QoString m_toolTipText;
};
