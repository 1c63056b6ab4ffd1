/*
 * Keeps the popup's filter and column state and answers the questions that filling, drawing and
 * inserting ask of it. The constructor copies the filter choices from the settings, and the
 * toggles change that copy, write it back and then have the attached control refill its list and
 * refresh its toolbar. Without an attached control the state still changes and just the redraw is
 * left out. Column numbers from 0 up are entry texts, while -1 and -2 stand for the type and check
 * box columns in header mapping; the text lookup uses -1 for no text.
 */
#include "gui/autocompletion/QoAutoCompletionParameters.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "gui/autocompletion/QoAutoCompletionControl.h"
#include "gui/autocompletion/QoAutoCompletionSettings.h"
#include "gui/controls/QoGuiDrawing.h"
#include "platform/mfc/Dc.h"
#include "resources/resource.h"

namespace
{
// Column() returns a reference, so the empty result needs an object that outlives the call.
const QoString noText;

char16_t FoldUnit(char16_t unit)
{
    // Simple folding keeps one unit for one unit, so positions in the folded text are positions in
    // the text.
    const UChar32 folded = u_foldCase(unit, U_FOLD_CASE_DEFAULT);
    // A fold that needs two units would shift later positions, so the unit is kept as it is.
    // Surrogates are looked up one at a time and therefore compare exactly.
    return folded <= 0xFFFF ? static_cast<char16_t>(folded) : unit;
}

// The caller guarantees that at + needle.size() does not pass the end of the text; FindMatch does
// so by limiting its positions.
bool MatchesAt(std::u16string_view text, std::u16string_view needle, size_t at)
{
    for (size_t i = 0; i < needle.size(); ++i)
        if (FoldUnit(text[at + i]) != FoldUnit(needle[i]))
            return false;
    return true;
}

COLORREF Lightened(COLORREF colour)
{
    short hue = 0, lightness = 0, saturation = 0;
    ColorRGBToHLS(colour, hue, lightness, saturation);
    // Moves the lightness 70 percent of the way to the maximum of 240, keeping hue and saturation:
    // 100 becomes 100 + 0.7 * 140 = 198.
    const double raised = lightness + 0.7 * (240 - lightness);
    return ColorHLSToRGB(hue, saturation, static_cast<short>(std::lround(raised)));
}
} // namespace

const QoString& QoAutoCompletionEntry::Column(int32_t column) const
{
    return HasColumn(column) ? columns[static_cast<size_t>(column)] : noText;
}

QoAutoCompletionParameters::QoAutoCompletionParameters(bool checkBoxes, bool resizable, int32_t width,
                                                       int32_t height, bool toolbar, bool suggestionButton,
                                                       bool categoryButtons)
    : selectedHighlightColour(Lightened(0xA000A0)), checkBoxes(checkBoxes), resizable(resizable),
      resizableAtCreate(resizable), singleModeButton(categoryButtons), toolbar(toolbar),
      suggestionButton(suggestionButton), setClearAllButtons(categoryButtons), popupWidth(width),
      popupHeight(height)
{
    checkColumn.width = 26;
    typeColumn.text.LoadString(IDS_AUTOCOMPLETION_TYPE);
    // These fields are copies, so a later change has to be stored in the settings too, as the
    // toggles do.
    QoAutoCompletionSettings* settings = EnsureAutoCompletionSettings();
    singleMode = settings->singleMode;
    suggestionFilterActive = settings->autoSuggestionActive;
    hiddenCategories = settings->hiddenCategories;
    singleModeCategory = settings->singleModeCategory;
}

QoAutoCompletionParameters::~QoAutoCompletionParameters() = default;

// Adding a known id again replaces its name and icon but keeps its place in the order.
// categoryOrder holds the addresses of the map's elements, so the container must not move them
// when it grows.
QoAutoCompletionCategory& QoAutoCompletionParameters::AddCategory(int32_t id, const QoString& name,
                                                                  HICON icon)
{
    QoAutoCompletionCategory& category = categories[id];
    category.id = id;
    category.name = name;
    category.icon = icon;
    if (std::find(categoryOrder.begin(), categoryOrder.end(), &category) == categoryOrder.end())
        categoryOrder.push_back(&category);
    return category;
}

// Tells which column really supplies the text that GetColumnText gives: the column itself, else
// the main column, else -1. With main column 0, an empty column 2 yields 0.
int32_t QoAutoCompletionParameters::GetTextColumn(const QoAutoCompletionEntry* entry, int32_t column) const
{
    if (entry == nullptr)
        return -1;
    if (!entry->Column(column).IsEmpty())
        return column;
    if (column == mainColumn)
        return -1;
    return entry->Column(mainColumn).IsEmpty() ? -1 : mainColumn;
}

void QoAutoCompletionParameters::GetColumnText(QoString& out, const QoAutoCompletionEntry* entry,
                                               int32_t column)
{
    out = QoString();
    if (entry == nullptr)
        return;
    if (!entry->Column(column).IsEmpty())
        out = entry->Column(column);
    else if (column != mainColumn)
        out = entry->Column(mainColumn);
}

// Tests whether the main column starts with the typed text, ignoring case, so "se" keeps "SELECT".
// With the filter off, no control or nothing typed, even a null entry passes; once there is typed
// text, an entry with an empty main column fails.
bool QoAutoCompletionParameters::PassesTextFilter(const QoAutoCompletionEntry* entry)
{
    if (!filterByTypedText || attachedControl == nullptr)
        return true;
    const QoString& typed = attachedControl->GetTypedFilterText();
    if (typed.IsEmpty())
        return true;
    if (entry == nullptr || entry->Column(mainColumn).IsEmpty())
        return false;
    const std::u16string_view text = entry->Column(mainColumn).View();
    const std::u16string_view start = typed.View();
    // Must come before the loop, which indexes the text up to the typed length.
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(start[i])))
            return false;
    return true;
}

// Single mode looks at one id alone and leaves the hidden set untouched, so the earlier choice
// applies again when the mode ends.
bool QoAutoCompletionParameters::IsCategoryHidden(int32_t id)
{
    if (singleMode)
        return id != singleModeCategory;
    return hiddenCategories.count(id) != 0;
}

void QoAutoCompletionParameters::JoinColumnTexts(QoString& out,
                                                 const std::vector<const QoAutoCompletionEntry*>& list,
                                                 int32_t column)
{
    std::u16string joined;
    for (const QoAutoCompletionEntry* entry : list)
    {
        QoString text;
        GetColumnText(text, entry, column);
        // Skipping empty texts before the separator is added keeps "a", "" and "b" as "a, b".
        if (text.IsEmpty())
            continue;
        if (!joined.empty())
            joined += u", ";
        joined += text.View();
    }
    out = QoString(joined.c_str(), static_cast<long long>(joined.size()));
}

// Turns a header position into a column number. With both extra columns 0, 1, 2 become -2, -1, 0;
// with the type column alone 0, 1 become -1, 0.
int32_t QoAutoCompletionParameters::MapHeaderColumn(int32_t h) const
{
    if (checkBoxes && typeColumnShown)
        return h - 2;
    if (typeColumnShown)
        return h - 1;
    // Without a type column -1 has to be skipped, so 0, 1, 2 become -2, 0, 1.
    if (checkBoxes)
        return h == 0 ? -2 : h - 1;
    return h;
}

// A clicked cell of (-1, -1) means no click, which leaves the main column. The result can be
// negative when the click hit the type or check box column. Alternative mode replaces only the
// main column, by the last one: with three columns and main column 0 it gives 2, while a click on
// column 1 stays 1.
int32_t QoAutoCompletionParameters::GetInsertColumn(POINT clickedCell) const
{
    int32_t column = mainColumn;
    if (cellMode && (clickedCell.x != -1 || clickedCell.y != -1))
        column = MapHeaderColumn(clickedCell.x);
    if (IsAlternativeMode() && column == mainColumn && !columns.empty())
        column = static_cast<int32_t>(columns.size()) - 1;
    return column;
}

HICON QoAutoCompletionParameters::GetCategoryIcon(int32_t id) const
{
    const auto found = categories.find(id);
    return found != categories.end() ? found->second.icon : nullptr;
}

// Searches from start, ignoring case, and returns the position or -1. For "an" in "banana",
// forwards from 2 finds 3 and backwards from 2 finds 1. Backwards from 10 begins at the last
// possible position, 4, and finds 3; forwards from 10 finds nothing.
int QoAutoCompletionParameters::FindMatch(std::u16string_view text, std::u16string_view needle, int start,
                                          bool backwards)
{
    if (text.empty() || needle.empty() || needle.size() > text.size())
        return -1;
    // The size check above keeps this unsigned subtraction from wrapping.
    const int last = static_cast<int>(text.size() - needle.size());
    if (backwards)
    {
        for (int p = std::min(std::max(start, 0), last); p >= 0; --p)
            if (MatchesAt(text, needle, static_cast<size_t>(p)))
                return p;
        return -1;
    }
    for (int p = std::max(start, 0); p <= last; ++p)
        if (MatchesAt(text, needle, static_cast<size_t>(p)))
            return p;
    return -1;
}

// Paints the match over text that is already drawn and returns its position; a null dc makes it a
// pure search.
int QoAutoCompletionParameters::DrawMatch(const QoAutoCompletionEntry*, bool, CDC* dc, const QoString& text,
                                          const QoString& needle, COLORREF colour, RECT rect, UINT format,
                                          int start, bool backwards)
{
    const int p = FindMatch(text.View(), needle.View(), start, backwards);
    if (p < 0 || dc == nullptr)
        return p;
    // The width of the text before the match gives the offset, so the dc must have the same font
    // selected as when the whole text was drawn, and the text must start at rect.left.
    if (p > 0)
        rect.left += dc->GetTextExtent(text.View().data(), p).cx;
    const COLORREF previous = dc->SetTextColor(colour);
    dc->DrawText(text.View().data() + p, static_cast<int>(needle.View().size()), &rect, format);
    dc->SetTextColor(previous);
    return p;
}

void QoAutoCompletionParameters::SetAlternativeMode(bool on)
{
    alternativeToggle = on;
    if (attachedControl != nullptr && attachedControl->GetSafeHwnd() != nullptr)
    {
        attachedControl->Invalidate(TRUE);
        // The grid is a window of its own and is invalidated separately. The rows stay as they
        // are, since only the text shown in them changes.
        if (CWnd* grid = attachedControl->GetTreeGrid(); grid != nullptr && grid->GetSafeHwnd() != nullptr)
            grid->Invalidate(TRUE);
        attachedControl->RefreshToolbar();
    }
}

void QoAutoCompletionParameters::StoreHiddenCategories()
{
    EnsureAutoCompletionSettings()->hiddenCategories = hiddenCategories;
}

// Does not refresh the popup; the callers do that once after their changes, so showing many
// categories costs a single refill.
void QoAutoCompletionParameters::ShowCategory(QoAutoCompletionCategory& category)
{
    if (!category.present)
        return;
    hiddenCategories.erase(category.id);
    StoreHiddenCategories();
    // Entries that come back come back unchecked.
    if (attachedControl != nullptr)
        for (QoAutoCompletionEntry& entry : Entries())
            if (entry.category == category.id)
                entry.checked = false;
}

void QoAutoCompletionParameters::HideCategory(QoAutoCompletionCategory& category)
{
    if (!category.present)
        return;
    hiddenCategories.insert(category.id);
    StoreHiddenCategories();
}

// The refill keeps the selection, so a toggle does not lose the user's row.
void QoAutoCompletionParameters::RefreshControl()
{
    if (attachedControl == nullptr)
        return;
    attachedControl->FillList(true);
    attachedControl->RefreshToolbar();
}

void QoAutoCompletionParameters::ToggleCategory(int32_t id)
{
    // In single mode the current category cannot be switched off, as that would leave nothing to
    // show.
    if (singleMode && id == singleModeCategory)
    {
        RefreshControl();
        return;
    }
    const auto found = categories.find(id);
    if (found == categories.end() || !found->second.present)
        return;
    QoAutoCompletionCategory& category = found->second;
    if (!IsCategoryHidden(id))
        HideCategory(category);
    else if (!singleMode)
        ShowCategory(category);
    else
    {
        // Reached only in single mode, for another category: with 3 current, toggling 5 makes 5
        // the one shown and changes no hidden flag.
        singleModeCategory = id;
        EnsureAutoCompletionSettings()->singleModeCategory = id;
    }
    RefreshControl();
}

void QoAutoCompletionParameters::ShowAllCategories()
{
    for (QoAutoCompletionCategory* category : categoryOrder)
        if (category->present && IsCategoryHidden(category->id))
            ShowCategory(*category);
    RefreshControl();
}

void QoAutoCompletionParameters::HideAllCategories()
{
    for (QoAutoCompletionCategory* category : categoryOrder)
        if (category->present && !IsCategoryHidden(category->id))
            HideCategory(*category);
    RefreshControl();
}

void QoAutoCompletionParameters::ToggleSingleMode()
{
    if (!singleMode)
    {
        int32_t show = singleModeCategory;
        if (show == -1)
        {
            // With no remembered category, the first present one that is not hidden is taken, in
            // the order of adding; if all are hidden, the first present one.
            for (QoAutoCompletionCategory* category : categoryOrder)
                if (category->present && hiddenCategories.count(category->id) == 0)
                {
                    show = category->id;
                    break;
                }
            if (show == -1)
                for (QoAutoCompletionCategory* category : categoryOrder)
                    if (category->present)
                    {
                        show = category->id;
                        break;
                    }
        }
        // Has to be set before ToggleCategory, which would otherwise hide a visible category
        // instead of making it the single one.
        singleMode = true;
        if (show != -1)
            ToggleCategory(show);
    }
    else
    {
        singleMode = false;
        RefreshControl();
    }
    EnsureAutoCompletionSettings()->singleMode = singleMode;
}

void QoAutoCompletionParameters::ToggleSuggestion()
{
    suggestionFilterActive = !suggestionFilterActive;
    // Switching the filter off brings the entries that are not suggested back into the list, and
    // they return unchecked.
    if (!suggestionFilterActive)
        for (QoAutoCompletionEntry& entry : Entries())
            if (entry.suggested == 0)
                entry.checked = false;
    RefreshControl();
    QoAutoCompletionSettings* settings = EnsureAutoCompletionSettings();
    settings->autoSuggestionActive = suggestionFilterActive;
    OnSettingsChanged(settings);
}

// Reads the hidden set directly, so single mode has no influence. Categories that are not present
// are passed over, because the set can still hold their ids from the settings.
bool QoAutoCompletionParameters::AnyCategoryShown() const
{
    for (const auto& [id, category] : categories)
        if (category.present && hiddenCategories.count(id) == 0)
            return true;
    return false;
}

bool QoAutoCompletionParameters::AnyCategoryHidden() const
{
    for (const auto& [id, category] : categories)
        if (category.present && hiddenCategories.count(id) != 0)
            return true;
    return false;
}

// An order that already exists is kept. Otherwise the type column leads, then the main column,
// then the rest: with the type shown, main column 1 and three columns, the order is -1, 1, 0, 2.
void QoAutoCompletionParameters::BuildDefaultSortColumns()
{
    if (!sortColumns.empty())
        return;
    if (typeColumnShown)
        sortColumns.push_back(-1);
    if (mainColumn != -1)
        sortColumns.push_back(mainColumn);
    for (int32_t c = 0; c < static_cast<int32_t>(columns.size()); ++c)
        if (c != mainColumn)
            sortColumns.push_back(c);
}

// The popup is not refilled here. Its rows hold entry pointers, so a fill has to follow before
// they are used again.
void QoAutoCompletionParameters::ClearEntries()
{
    entries.clear();
    externalEntries = nullptr;
}
