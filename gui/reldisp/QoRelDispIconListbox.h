#pragma once
// An owner-drawn list box of icons with texts: the icon picker of the in-item icon element. Rows are
// drawn by DrawItem over the toolkit's virtual list; keys and presses reach the window as messages
// first, so that a subclass may take them before the list moves its selection.

#include "platform/mfc/DialogControls.h"
#include "platform/mfc/OwnerDraw.h"
#include "Libs/qocore/QoString.h"

#include <vector>

class QoRelDispIconListbox : public CListBox
{
    DECLARE_DYNAMIC(QoRelDispIconListbox)
public:
    struct Entry
    {
        HICON icon = nullptr;
        QoString text;
    };

    QoRelDispIconListbox() = default;

    void SetShowIcons(const bool& show) { m_showIcons = show; }
    bool GetShowIcons() const { return m_showIcons; }
    // The scale of the icons (the data source's zoom factor, given once at creation).
    void SetZoom(float zoom) { m_zoom = zoom; }
    float GetZoom() const { return m_zoom; }
    // The unscaled icon size.
    void SetIconSize(int width, int height);
    // Appends the row; its index.
    int AddEntry(const QoString& text, HICON icon);
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // The size that shows every text beside its icon, at most GetMaxVisibleRows rows high.
    SIZE ComputeSize(CFont* font);
    int GetRowHeight() const { return m_rowHeight; }

    // Selection as LB_SETCURSEL and LB_GETCURSEL answer it; -1 is none.
    int GetCurSel() const { return m_selected; }
    int SetCurSel(int index);
    int GetTopIndex() const;
    // The row under a client point, or -1.
    int RowAt(POINT client) const;

    virtual CFont* GetListFont() { return nullptr; }
    virtual int GetMaxVisibleRows() { return 10; }
    virtual void DrawItem(LPDRAWITEMSTRUCT draw);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measure);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    friend class QoRelDispIconListNative;
    // Paints one row through DrawItem on the toolkit's device context.
    void PaintRow(wxDC& dc, const wxRect& rect, size_t row);
    int ItemHeight();
    void MoveSelection(int index, bool notify);
    void Forward(wxEvent& event);
    HFONT RowFont();

    std::vector<Entry> m_entries;
    bool m_showIcons = true;
    float m_zoom = 1.0f;
    int m_iconWidth = 16;
    int m_iconHeight = 16;
    int m_rowHeight = -1;
    int m_selected = -1;
    HFONT m_windowFont = nullptr;
    bool m_defaultReached = false;
};
