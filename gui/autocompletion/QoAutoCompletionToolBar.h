#pragma once

// The popup's toolbar along its bottom edge: mode buttons, the creator's extra buttons and one
// toggle per present category, on the toolkit's toolbar with text labels and tooltips. Its commands
// go to the popup; its check and enable states come from the popup's update pass. A category whose
// entries are still being gathered shows a turning ring over its button.

#include <cstdint>
#include <map>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Wnd.h"

class wxAuiToolBar;
struct QoAutoCompletionCategory;

class QoAutoCompletionToolbarButton
{
public:
    UINT id = 0;
    bool separator = false;
    bool check = false;
    QoString caption;
    bool showCaption = false;
    HICON icon = nullptr;
    // The category of a category button (not owned), and the angle its busy ring starts at.
    QoAutoCompletionCategory* category = nullptr;
    int ringAngle = 0;
    // The state the last update pass gave, kept over rebuilds of the rows.
    bool checked = false;
    bool enabled = true;
};

class QoAutoCompletionToolBar : public CWnd
{
public:
    QoAutoCompletionToolBar() = default;
    ~QoAutoCompletionToolBar() override;

    // A child of owner; the commands of its buttons go to owner as WM_COMMAND.
    BOOL Create(CWnd* owner);
    void AddButton(const QoAutoCompletionToolbarButton& button);
    void AddSeparator();
    int GetCount() const { return static_cast<int>(buttons.size()); }
    const QoAutoCompletionToolbarButton& GetButton(int index) const { return buttons[size_t(index)]; }
    // Builds the toolkit's tools from the buttons; with text labels every caption shows.
    void Rebuild(bool textLabels);
    // The size the buttons need, wrapped into rows of at most width pixels when wrapping is on.
    SIZE CalcFixedLayout(int width);
    // Places the rows in the window as the last layout computed them.
    void LayoutRows();

    // The update pass: check and enable states from the callbacks.
    template <class Checked, class Enabled> void UpdateStates(Checked checked, Enabled enabled)
    {
        for (QoAutoCompletionToolbarButton& button : buttons)
            if (!button.separator)
            {
                button.checked = checked(button.id);
                button.enabled = enabled(button.id);
                SetState(button.id, button.checked, button.enabled);
            }
    }
    bool IsChecked(UINT id) const;
    bool IsEnabled(UINT id) const;
    int IndexOf(UINT id) const;
    // The tooltip shown for a command: the map's text, else the part after "\n" of the command's
    // string-table entry.
    QoString GetTooltip(UINT id) const;
    // As a click on the button with the id.
    void Click(UINT id);
    // Turns the busy rings one step and redraws.
    void Animate();
    // The screen rectangle of a command's button; empty when not shown.
    RECT GetButtonScreenRect(UINT id) const;

    std::map<int32_t, QoString> tooltips;
    bool wrap = false;
    int gripAllowance = 0;

private:
    void SetState(UINT id, bool checked, bool enabled);
    // Each button's width as the toolkit lays it out (a separator's too).
    std::vector<int> MeasureButtons();
    wxAuiToolBar* NewBar();

    CWnd* owner = nullptr;
    std::vector<QoAutoCompletionToolbarButton> buttons;
    std::vector<wxAuiToolBar*> bars;
    // Per row, the index of its first button.
    std::vector<size_t> rowStarts;
    bool textLabels = false;
    int rowHeight = 0;
    int rowOverhead = 0;
};
