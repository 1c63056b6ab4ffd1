#pragma once

// What a text view's entry provider hands the auto-completion popup for one list: the entries with
// their columns, the categories, the column layout and display options, the toolbar's extra
// buttons and the sort order. The popup reads it while it is open and writes back what the user
// changes (size, column widths, categories, modes); category and mode choices also go to the
// "AutoCompletion" settings.

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/GdiRaster.h"
#include "platform/mfc/GdiTypes.h"

class CCmdUI;
class CDC;
class QoAutoCompletionControl;
class QoAutoCompletionSettings;

struct QoAutoCompletionEntry
{
    int32_t suggested = 0;
    int32_t category = 0;
    std::vector<QoString> columns;
    QoString description;
    bool checked = false;
    uint64_t data = 0;
    int32_t group = 0;

    // The text of a column; empty for a column the entry does not have.
    const QoString& Column(int32_t column) const;
    bool HasColumn(int32_t column) const
    {
        return column >= 0 && static_cast<size_t>(column) < columns.size();
    }
};

struct QoAutoCompletionCategory
{
    QoString name;
    HICON icon = nullptr;
    int32_t id = 0;
    bool ready = true;
    bool present = true;
};

struct QoAutoCompletionColumn
{
    QoString text;
    int32_t width = -1;
    COLORREF colour = CLR_INVALID;
};

struct QoAutoCompletionButton
{
    int32_t command = 0;
    HICON icon = nullptr;
    QoString caption;
    QoString tooltip;
};

class QoAutoCompletionParameters
{
public:
    QoAutoCompletionParameters(bool checkBoxes, bool resizable, int32_t width, int32_t height, bool toolbar,
                               bool suggestionButton, bool categoryButtons);
    QoAutoCompletionParameters(const QoAutoCompletionParameters&) = delete;
    QoAutoCompletionParameters& operator=(const QoAutoCompletionParameters&) = delete;
    virtual ~QoAutoCompletionParameters();

    virtual void JoinColumnTexts(QoString& out, const std::vector<const QoAutoCompletionEntry*>& entries,
                                 int32_t column);
    virtual void GetColumnText(QoString& out, const QoAutoCompletionEntry* entry, int32_t column);
    virtual bool PassesTextFilter(const QoAutoCompletionEntry* entry);
    virtual void OnSettingsChanged(QoAutoCompletionSettings*) {}
    virtual void DetachControl() { attachedControl = nullptr; }
    virtual void OnExtraCommand(int32_t) {}
    virtual void OnUpdateExtraCommand(CCmdUI*) {}
    virtual void OnSingleEntryLeft(const QoAutoCompletionEntry*, int32_t) {}
    virtual void OnTextTyped(QoString) {}
    virtual void OnBeforeFill() {}
    // Draws the first occurrence of needle at or after start (or the last one beginning at or before
    // start, backwards) inside the cell text in colour; the position drawn, -1 when none.
    virtual int DrawMatch(const QoAutoCompletionEntry* entry, bool selected, CDC* dc, const QoString& text,
                          const QoString& needle, COLORREF colour, RECT rect, UINT format, int start,
                          bool backwards);
    virtual bool IsCategoryHidden(int32_t id);
    virtual void SetAlternativeMode(bool on);

    // The position of needle in text at or after start (forwards) or at or before start (backwards),
    // comparing unit by unit with simple case folding; -1 when none.
    static int FindMatch(std::u16string_view text, std::u16string_view needle, int start, bool backwards);

    int32_t GetTextColumn(const QoAutoCompletionEntry* entry, int32_t column) const;
    int32_t MapHeaderColumn(int32_t headerColumn) const;
    int32_t GetInsertColumn(POINT clickedCell) const;
    HICON GetCategoryIcon(int32_t id) const;
    void ShowCategory(QoAutoCompletionCategory& category);
    void HideCategory(QoAutoCompletionCategory& category);
    void ToggleCategory(int32_t id);
    void ShowAllCategories();
    void HideAllCategories();
    void ToggleSingleMode();
    void ToggleSuggestion();
    bool AnyCategoryShown() const;
    void BuildDefaultSortColumns();
    void ClearEntries();

    bool IsAlternativeMode() const { return alternativeColumn && alternativeToggle; }
    bool AnyCategoryHidden() const;
    // The entries listed: the external list when set, else the own one.
    std::list<QoAutoCompletionEntry>& Entries()
    {
        return externalEntries != nullptr ? *externalEntries : entries;
    }
    // Adds a category to the table and appends it to the button order.
    QoAutoCompletionCategory& AddCategory(int32_t id, const QoString& name, HICON icon = nullptr);
    // The category and mode choices into the settings group.
    void StoreHiddenCategories();

    std::map<int32_t, QoAutoCompletionCategory> categories;
    std::vector<QoAutoCompletionCategory*> categoryOrder;
    std::map<int32_t, int32_t> commandMap;
    std::set<int32_t> hiddenCategories;
    std::vector<QoAutoCompletionColumn> columns;
    QoAutoCompletionColumn checkColumn;
    QoAutoCompletionColumn typeColumn;
    COLORREF headerColour = 0xCACACA;
    std::vector<QoAutoCompletionButton> extraButtons;
    bool highlightTypedText = false;
    COLORREF highlightColour = 0xA000A0;
    COLORREF selectedHighlightColour;
    bool checkBoxes;
    bool resizable;
    bool grip = true;
    bool resizableAtCreate;
    bool fitToContent = false;
    bool singleMode;
    bool singleModeButton;
    int32_t singleModeCategory;
    bool toolbar;
    bool categoryCaptions = false;
    bool textLabels = false;
    bool wrapToolbar = false;
    bool suggestionButton;
    bool suggestionFilterActive;
    bool setClearAllButtons;
    bool typeColumnShown = false;
    bool cellMode = false;
    bool filterByTypedText = true;
    bool alternativeToggle = false;
    bool headerShown = true;
    QoString stripCharacters;
    bool compactRows = false;
    int32_t popupWidth;
    int32_t popupHeight;
    std::vector<int32_t> sortColumns;
    int32_t primarySortColumn = -1;
    bool ascending = true;
    bool caseSensitive = true;
    bool groupFirst = true;
    int32_t mainColumn = 0;
    std::list<QoAutoCompletionEntry> entries;
    std::list<QoAutoCompletionEntry>* externalEntries = nullptr;
    QoAutoCompletionControl* attachedControl = nullptr;
    HICON alternativeIcon = nullptr;
    QoString alternativeCaption;
    bool alternativeColumn = false;

private:
    // Refills the attached popup's list and refreshes its toolbar.
    void RefreshControl();
};
