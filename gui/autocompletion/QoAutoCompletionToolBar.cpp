/*
 * Shows a list of button descriptions as one or more rows, each row being its own wxAuiToolBar,
 * and passes clicks to the owner window as WM_COMMAND. The descriptions in buttons are the source;
 * Rebuild turns them into bars, cut into rows at the indexes in rowStarts. CalcFixedLayout chooses
 * those indexes from measured widths and returns the size needed, and LayoutRows then places the
 * bars. State changes and queries by id work on the live bars, so they find nothing until bars
 * have been built.
 */
#include "gui/autocompletion/QoAutoCompletionToolBar.h"

#include <algorithm>
#include <cmath>

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/dcclient.h>

#include "gui/autocompletion/QoAutoCompletionParameters.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/IconHandle.h"

namespace
{
// Turns an icon into a 16 by 16 bitmap with transparency; a missing icon or one without colour
// data gives a null bitmap, which makes Rebuild show the caption instead.
wxBitmap IconBitmap(HICON icon)
{
    if (icon == nullptr || !icon->color.IsOk())
        return wxNullBitmap;
    wxImage image = icon->color.Copy();
    // The mask is read at the image's own coordinates, so it is used only when both sizes agree. A
    // mask pixel above 127 becomes fully transparent, the others keep their alpha.
    if (icon->mask.IsOk() && icon->mask.GetSize() == image.GetSize())
    {
        if (!image.HasAlpha())
            image.InitAlpha();
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (icon->mask.GetRed(x, y) > 127)
                    image.SetAlpha(x, y, 0);
    }
    // Scaling comes after the mask is applied, because the mask matches only the unscaled pixels.
    if (image.GetWidth() != 16 || image.GetHeight() != 16)
        image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

// The ring over a button whose category is still being gathered: a gradient from white to green
// round the button's face, turning one step at each drawing.
void DrawBusyRing(wxDC& dc, const wxRect& button, int angle)
{
    const wxRect area(button.x + 1, button.y + 1, button.width - 3, button.height - 3);
    const wxRect face(button.x + 4, button.y + 4, button.width - 9, button.height - 9);
    if (area.width <= 0 || area.height <= 0)
        return;
    // A square as wide as the area widened by half its height on each side, centred on the area.
    const int side = area.width + area.height;
    const wxPoint centre(area.x + area.width / 2, area.y + area.height / 2);
    const double outer = side / 2.0;
    const double inner = outer / 2.0;
    // The four strips form the frame between area and face, and clipping to them keeps the
    // button's picture uncovered. For a 24 by 24 button at 0,0 the area is 21 wide, the face 15,
    // and each strip 3 pixels thick.
    const wxRect strips[] = {
        wxRect(area.x, area.y, area.width, std::max(0, face.y - area.y)),
        wxRect(area.x, face.GetBottom() + 1, area.width, std::max(0, area.GetBottom() - face.GetBottom())),
        wxRect(area.x, face.y, std::max(0, face.x - area.x), face.height),
        wxRect(face.GetRight() + 1, face.y, std::max(0, area.GetRight() - face.GetRight()), face.height),
    };
    constexpr int steps = 36;
    for (const wxRect& strip : strips)
    {
        if (strip.width <= 0 || strip.height <= 0)
            continue;
        wxDCClipper clip(dc, strip);
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int i = 0; i < steps; ++i)
        {
            // From white at the start angle to green a full turn later.
            const double t = double(i) / steps;
            // Halfway round, at i = 18, t is 0.5 and the colour is (127, 207, 127); the last step
            // comes close to (0, 160, 0).
            const wxColour colour(static_cast<unsigned char>(255 - 255 * t),
                                  static_cast<unsigned char>(255 - (255 - 160) * t),
                                  static_cast<unsigned char>(255 - 255 * t));
            dc.SetBrush(wxBrush(colour));
            const double a0 = (360 - angle + i * 10.0) * M_PI / 180.0;
            // Each segment spans 10 degrees plus one of overlap, so rounding to whole pixels
            // leaves no gaps between neighbours. The y coordinates are subtracted because screen y
            // grows downwards; a larger angle therefore turns the ring clockwise.
            const double a1 = (360 - angle + (i + 1) * 10.0 + 1) * M_PI / 180.0;
            const wxPoint points[] = {
                wxPoint(centre.x + int(std::lround(inner * std::cos(a0))),
                        centre.y - int(std::lround(inner * std::sin(a0)))),
                wxPoint(centre.x + int(std::lround(outer * std::cos(a0))),
                        centre.y - int(std::lround(outer * std::sin(a0)))),
                wxPoint(centre.x + int(std::lround(outer * std::cos(a1))),
                        centre.y - int(std::lround(outer * std::sin(a1)))),
                wxPoint(centre.x + int(std::lround(inner * std::cos(a1))),
                        centre.y - int(std::lround(inner * std::sin(a1)))),
            };
            dc.DrawPolygon(4, points);
        }
    }
}

// Draws buttons in the default style and adds the ring while a button's category is not ready. The
// turning angle is kept in the button description, not here, so it continues when bars and their
// art are replaced.
class QoAutoCompletionToolBarArt : public wxAuiDefaultToolBarArt
{
public:
    explicit QoAutoCompletionToolBarArt(std::vector<QoAutoCompletionToolbarButton>& buttons)
        : buttons(buttons)
    {
    }
    wxAuiToolBarArt* Clone() override { return new QoAutoCompletionToolBarArt(buttons); }
    void DrawButton(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect) override
    {
        wxAuiDefaultToolBarArt::DrawButton(dc, wnd, item, rect);
        for (QoAutoCompletionToolbarButton& button : buttons)
            if (int(button.id) == item.GetId() && button.category != nullptr && !button.category->ready)
            {
                DrawBusyRing(dc, rect, button.ringAngle);
                // Any repaint advances the ring, not just those from Animate; 350 wraps to 0.
                button.ringAngle = (button.ringAngle + 10) % 360;
            }
    }

private:
    // Refers to the toolbar's vector itself rather than to its elements, so adding buttons does
    // not invalidate it. Clones share it, and the vector must outlive every bar using this art.
    std::vector<QoAutoCompletionToolbarButton>& buttons;
};
} // namespace

QoAutoCompletionToolBar::~QoAutoCompletionToolBar() = default;

// The owner is stored because the click handler in NewBar sends the commands to it. The small
// rectangle is only a starting size; rows are sized by LayoutRows.
BOOL QoAutoCompletionToolBar::Create(CWnd* ownerWindow)
{
    owner = ownerWindow;
    return CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), ownerWindow, 0xE800);
}

// Only records the description. If bars already exist, the button appears at the next Rebuild.
void QoAutoCompletionToolBar::AddButton(const QoAutoCompletionToolbarButton& button)
{
    buttons.push_back(button);
}

void QoAutoCompletionToolBar::AddSeparator()
{
    QoAutoCompletionToolbarButton separator;
    separator.separator = true;
    buttons.push_back(separator);
}

wxAuiToolBar* QoAutoCompletionToolBar::NewBar()
{
    auto* bar = new wxAuiToolBar(QoGetWxWindow(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_HORZ_LAYOUT | (textLabels ? wxAUI_TB_TEXT : 0));
    bar->SetArtProvider(new QoAutoCompletionToolBarArt(buttons));
    bar->SetToolBitmapSize(wxSize(16, 16));
    // The popup never keeps the focus: neither does its toolbar.
    bar->Bind(wxEVT_TOOL,
              [this](wxCommandEvent& event)
              {
                  // SendMessage returns only after the owner has handled the command, so whatever
                  // the command changes is done when this handler ends.
                  if (owner != nullptr && owner->GetSafeHwnd() != nullptr)
                      owner->SendMessage(WM_COMMAND, WPARAM(event.GetId()), 0);
              });
    return bar;
}

// Replaces all bars with new ones made from buttons and rowStarts, with captions throughout when
// labels is true. The new bars are not positioned, so LayoutRows has to follow before they are
// shown in place.
void QoAutoCompletionToolBar::Rebuild(bool labels)
{
    textLabels = labels;
    for (wxAuiToolBar* bar : bars)
        bar->Destroy();
    bars.clear();
    if (rowStarts.empty())
        rowStarts.push_back(0);
    for (size_t row = 0; row < rowStarts.size(); ++row)
    {
        wxAuiToolBar* bar = NewBar();
        // A row ends where the next one starts, the last at the end of the list: with starts 0 and
        // 5 and 8 buttons, the rows hold 0 to 4 and 5 to 7.
        const size_t end = row + 1 < rowStarts.size() ? rowStarts[row + 1] : buttons.size();
        for (size_t i = rowStarts[row]; i < end; ++i)
        {
            const QoAutoCompletionToolbarButton& b = buttons[i];
            if (b.separator)
            {
                // A separator that starts or ends a row stays out of it.
                if (i != rowStarts[row] && i + 1 != end)
                    bar->AddSeparator();
                continue;
            }
            const wxBitmap bitmap = IconBitmap(b.icon);
            // A button without a usable image gets its caption whatever the label setting, since
            // it would otherwise be blank.
            const bool caption = textLabels || b.showCaption || !bitmap.IsOk();
            const QoString tip = GetTooltip(b.id);
            wxAuiToolBarItem* tool = bar->AddTool(
                int(b.id), caption ? QoWxString(b.caption.View().data(), b.caption.GetLength()) : wxString(),
                bitmap, QoWxString(tip.View().data(), tip.GetLength()),
                b.check ? wxITEM_CHECK : wxITEM_NORMAL);
            // States are combined with "or" so that a button can be both checked and disabled.
            if (b.check && b.checked)
                tool->SetState(tool->GetState() | wxAUI_BUTTON_STATE_CHECKED);
            if (!b.enabled)
                tool->SetState(tool->GetState() | wxAUI_BUTTON_STATE_DISABLED);
        }
        if (!textLabels)
        {
            // Captions of buttons without an image show beside it all the same.
            bar->SetWindowStyleFlag(bar->GetWindowStyleFlag() | wxAUI_TB_TEXT);
        }
        bar->Realize();
        bars.push_back(bar);
    }
    rowHeight = bars.empty() ? 0 : bars.front()->GetBestSize().GetHeight();
}

// Returns the widest row's width and the sum of the row heights. With wrap set, rows are filled
// from left to right up to the given width; otherwise everything goes back into one row.
SIZE QoAutoCompletionToolBar::CalcFixedLayout(int width)
{
    if (bars.empty())
        Rebuild(textLabels);
    if (wrap && !bars.empty())
    {
        const std::vector<int> widths = MeasureButtons();
        const int padding = rowOverhead;
        std::vector<size_t> starts{0};
        int used = padding;
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            // The second condition keeps at least one button in each row, even one wider than the
            // space. With width 101, overhead 10 and buttons of 40, two reach 90; the third would
            // reach 130, above 100, so it starts a row at 50.
            if (used + widths[i] > width - 1 && i > starts.back())
            {
                starts.push_back(i);
                used = padding;
            }
            used += widths[i];
        }
        // Bars are rebuilt only when the breaks moved, so repeated layout at a similar width keeps
        // the existing ones.
        if (starts != rowStarts)
        {
            rowStarts = starts;
            Rebuild(textLabels);
        }
    }
    else if (rowStarts.size() > 1)
    {
        rowStarts = {0};
        Rebuild(textLabels);
    }
    SIZE size{0, 0};
    for (wxAuiToolBar* bar : bars)
    {
        const wxSize best = bar->GetBestSize();
        size.cx = std::max<LONG>(size.cx, best.GetWidth());
        size.cy += best.GetHeight();
    }
    return size;
}

// Builds a temporary single-row bar to get each button's width, then restores the previous bars
// and row breaks. It also sets rowOverhead, so callers must read that after this call.
std::vector<int> QoAutoCompletionToolBar::MeasureButtons()
{
    // All buttons in one row wide enough for all: the toolkit's own sizes of each.
    const std::vector<size_t> kept = rowStarts;
    std::vector<wxAuiToolBar*> shown;
    // Rebuild destroys whatever is in bars, so the current ones are moved out of its reach first.
    shown.swap(bars);
    rowStarts = {0};
    Rebuild(textLabels);
    wxAuiToolBar* all = bars.front();
    all->SetSize(0, 0, 100000, all->GetBestSize().GetHeight());
    std::vector<int> widths(buttons.size(), 0);
    const int separator = all->GetArtProvider()->GetElementSize(wxAUI_TBART_SEPARATOR_SIZE);
    int sum = 0;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        widths[i] = buttons[i].separator ? separator : all->GetToolRect(int(buttons[i].id)).GetWidth();
        sum += widths[i];
    }
    // What a row needs besides its buttons: the bar's own margins and gaps.
    rowOverhead = std::max(0, all->GetBestSize().GetWidth() - sum);
    all->Destroy();
    bars.swap(shown);
    rowStarts = kept;
    return widths;
}

// Stacks the bars from the top at full client width, using the same best heights that
// CalcFixedLayout adds up.
void QoAutoCompletionToolBar::LayoutRows()
{
    CRect client;
    GetClientRect(&client);
    int y = 0;
    for (wxAuiToolBar* bar : bars)
    {
        const int h = bar->GetBestSize().GetHeight();
        bar->SetSize(0, y, client.Width(), h);
        y += h;
    }
}

int QoAutoCompletionToolBar::IndexOf(UINT id) const
{
    // Separators are skipped so that the id they were left with cannot match a search.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (!buttons[i].separator && buttons[i].id == id)
            return int(i);
    return -1;
}

// Changes the live tool only. The description in buttons is untouched, and a later Rebuild starts
// from the checked and enabled values stored there.
void QoAutoCompletionToolBar::SetState(UINT id, bool checked, bool enabled)
{
    for (wxAuiToolBar* bar : bars)
        if (wxAuiToolBarItem* item = bar->FindTool(int(id)))
        {
            const bool wasChecked = (item->GetState() & wxAUI_BUTTON_STATE_CHECKED) != 0;
            const bool wasEnabled = (item->GetState() & wxAUI_BUTTON_STATE_DISABLED) == 0;
            // Comparing with the current state first avoids toggling and repainting when nothing
            // changed; only check items can be toggled.
            if (wasChecked != checked && item->GetKind() == wxITEM_CHECK)
                bar->ToggleTool(int(id), checked);
            if (wasEnabled != enabled)
                bar->EnableTool(int(id), enabled);
            if (wasChecked != checked || wasEnabled != enabled)
                bar->Refresh(false);
        }
}

// A button sits in one row only, so the first bar that knows the id answers; an unknown id counts
// as unchecked.
bool QoAutoCompletionToolBar::IsChecked(UINT id) const
{
    for (wxAuiToolBar* bar : bars)
        if (bar->FindTool(int(id)) != nullptr)
            return bar->GetToolToggled(int(id));
    return false;
}

bool QoAutoCompletionToolBar::IsEnabled(UINT id) const
{
    for (wxAuiToolBar* bar : bars)
        if (bar->FindTool(int(id)) != nullptr)
            return bar->GetToolEnabled(int(id));
    return false;
}

// A text set in tooltips wins over the string resource. In a resource such as "Show all
// fields\nFields" the tip is the part after the first line break, "Fields"; without a break the
// whole text is used, and a missing resource gives an empty tip.
QoString QoAutoCompletionToolBar::GetTooltip(UINT id) const
{
    const auto found = tooltips.find(int32_t(id));
    if (found != tooltips.end())
        return found->second;
    QoString text;
    if (!text.LoadString(id))
        return QoString();
    const std::u16string_view all = text.View();
    const size_t newline = all.find(u'\n');
    if (newline == std::u16string_view::npos)
        return text;
    const std::u16string_view tip = all.substr(newline + 1);
    return QoString(tip.data(), static_cast<long long>(tip.size()));
}

// Acts like a mouse click from code: disabled or unknown buttons do nothing, and a check button
// toggles before its event is sent, so the receiver sees the new state. The event reaches the
// handler bound in NewBar.
void QoAutoCompletionToolBar::Click(UINT id)
{
    for (wxAuiToolBar* bar : bars)
        if (wxAuiToolBarItem* item = bar->FindTool(int(id)))
        {
            if (!bar->GetToolEnabled(int(id)))
                return;
            if (item->GetKind() == wxITEM_CHECK)
                bar->ToggleTool(int(id), !bar->GetToolToggled(int(id)));
            wxCommandEvent event(wxEVT_TOOL, int(id));
            event.SetEventObject(bar);
            bar->GetEventHandler()->ProcessEvent(event);
            // Leaving at once matters, because the command may have caused a Rebuild that changed
            // the list being walked.
            return;
        }
}

void QoAutoCompletionToolBar::Animate()
{
    for (wxAuiToolBar* bar : bars)
    {
        bar->Refresh(true);
        // Update paints immediately instead of waiting for the next idle paint, so each call moves
        // the rings on by a step; 36 steps make a full turn.
        bar->Update();
    }
}

RECT QoAutoCompletionToolBar::GetButtonScreenRect(UINT id) const
{
    for (wxAuiToolBar* bar : bars)
        if (bar->FindTool(int(id)) != nullptr)
        {
            // The tool's rectangle is relative to its own bar, so the corner is converted through
            // that bar; an unknown id gives an empty rectangle at 0,0.
            wxRect r = bar->GetToolRect(int(id));
            const wxPoint origin = bar->ClientToScreen(r.GetPosition());
            return RECT{origin.x, origin.y, origin.x + r.width, origin.y + r.height};
        }
    return RECT{0, 0, 0, 0};
}
