#pragma once
// Kind 4: an icon centred in its cell (the cell's value is an HICON), measured as the animation is,
// with the overlays the view adds; a single click on an editable cell opens a list of icons to choose
// from over the cell, and the chosen icon's name is committed.

#include "gui/reldisp/QoRelDispElement.h"
#include "gui/reldisp/QoRelDispIconListbox.h"

#include <memory>
#include <vector>

class QoRelDispBasisGuiElement_Icon;

// One choice of the picker.
struct QoRelDispIconEntry
{
    HICON icon = nullptr;
    QoString name;
};

// An icon drawn over a cell's icon, centred on its own point.
struct QoRelDispOverlayIcon
{
    HICON icon = nullptr;
    SIZE size{};
    POINT centre{};
};

class QoRelDispBasisGuiElement_Icon_Edit : public QoRelDispIconListbox
{
public:
    QoRelDispBasisGuiElement_Icon_Edit(QoRelDispItem item, const QoRelDispCell& cell,
                                       QoRelDispBasisGuiElement_Icon* element);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CFont* GetListFont() override;

    // The focus loss to judge after the press that caused it; the focus given back after a press.
    static constexpr UINT kFocusCheckMessage = WM_USER + 0x565;
    static constexpr UINT kRefocusMessage = WM_USER + 0x566;

    QoRelDispItem item;
    QoRelDispCell cell;
    QoRelDispBasisGuiElement_Icon* element;
    bool closing = false;

private:
    void OnKillFocus();
};

class QoRelDispBasisGuiElement_Icon_EditParent : public CWnd
{
public:
    // Creates the picker over the cell as a child of the root item window; nothing is made for a cell
    // without area, and list stays null.
    QoRelDispBasisGuiElement_Icon_EditParent(QoRelDispItemViewBase* view, QoRelDispBasisGuiElement_Icon* element,
                                             QoRelDispItem item, const QoRelDispCell& cell, POINT scrollOffset);
    ~QoRelDispBasisGuiElement_Icon_EditParent() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Sizes the picker for its list and places it at the cell, clipped to the root item window.
    void Place();
    // The picker's rectangle for the cell moved by the offset, in the root window's client coordinates,
    // with the part clipped away at the left and the unclipped width.
    RECT PickerRect(POINT offset, LONG& clippedAway, LONG& fullWidth);

    static constexpr UINT_PTR kFollowTimer = 565;
    static constexpr UINT kFollowPeriod = 150;
    static constexpr UINT kListId = 128;

    QoRelDispItem item;
    QoRelDispCell cell;
    QoRelDispItemViewBase* view;
    QoRelDispBasisGuiElement_Icon* element;
    std::unique_ptr<QoRelDispBasisGuiElement_Icon_Edit> list;
};

class QoRelDispBasisGuiElement_Icon : public QoRelDispBasisGuiElement_Animate
{
public:
    ~QoRelDispBasisGuiElement_Icon() override;
    void Draw(RECT& rect, CDC* dc, bool paint) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    CWnd* GetEditWindow() override;
    void BeginEdit(QoRelDispItem item, const QoRelDispCell& cell, bool byMouse) override;
    void EndEdit(QoRelDispItem item, const QoRelDispCell& cell, bool commit) override;

    virtual void SetIconChoices(const std::vector<QoRelDispIconEntry>& entries, SIZE size);
    virtual void SetIconChoices(const std::vector<QoRelDispIconEntry>& entries);

    QoRelDispBasisGuiElement_Icon_EditParent* GetEditor() const { return editor; }
    const std::vector<QoRelDispIconEntry>& GetIconChoices() const { return choices; }
    SIZE GetIconSize() const { return iconSize; }

protected:
    QoRelDispBasisGuiElement_Icon_EditParent* editor = nullptr;
    std::vector<QoRelDispIconEntry> choices;
    SIZE iconSize{16, 16};
};
