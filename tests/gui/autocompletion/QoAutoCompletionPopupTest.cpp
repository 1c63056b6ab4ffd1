// The auto-completion popup in a test frame, driven as the editing component drives it and typed
// and clicked with the toolkit's input simulator: 500 entries in four categories, the toolbar's
// buttons, typing that filters and selects, sizing from the right and bottom edges and the grip, and
// the focus that stays with the editor.
#include "gui/autocompletion/QoAutoCompletionControl.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <wx/image.h>
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include "gui/autocompletion/QoAutoCompletionSettings.h"
#include "gui/controls/QoGuiDrawing.h"
#include "gui/reldisp/QoRelDispDragOverDataTipWnd.h"
#include "tests/gui/textview/ScintillaTestSupport.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"

namespace
{
// Categories are numbered from 1, so category c has its prefix at index c - 1. The same text
// serves as the category's caption and as the Kind column.
const char16_t* const prefixes[] = {u"alpha", u"Beta", u"gamma", u"delta"};

// Builds a name with a three-digit number, so Word(3, 49) is "gamma049". The padding makes text
// order equal number order, and it holds for numbers from 0 to 999 only.
QoString Word(int category, int n)
{
    std::u16string text = prefixes[category - 1];
    text += char16_t(u'0' + n / 100);
    text += char16_t(u'0' + n / 10 % 10);
    text += char16_t(u'0' + n % 10);
    return QoString(text.c_str(), static_cast<long long>(text.size()));
}

// What the screen shows of a window, saved for a look at the popup.
wxImage Screenshot(CWnd* window, const char* name)
{
    // Everything the popup has to paint is painted first.
    wxWindow* top = wxGetTopLevelParent(window->QoGetWxWindow());
    // Paints the whole top-level window, then lets the event loop run, because the picture is
    // taken from the screen and not from the widget.
    top->Refresh(true);
    top->Update();
    QoPumpFor(60);
    CRect r;
    window->GetWindowRect(&r);
    // The server's pixels, read afresh each time.
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.left, r.top,
                                                   std::max(1, int(r.Width())), std::max(1, int(r.Height())));
    EXPECT_NE(pixels, nullptr);
    // Without a picture an invalid image is returned, as the calls below would need a real buffer.
    if (pixels == nullptr)
        return wxImage();
    const std::string path = std::string(QO_BINARY_DIR) + "/" + name + ".png";
    gdk_pixbuf_save(pixels, path.c_str(), "png", nullptr, nullptr);
    // The caller owns the buffer that GDK returned, so it is released here. The image handed back
    // is loaded from the saved file.
    g_object_unref(pixels);
    return wxImage(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

// The columns of the image where a pixel of the band of rows is near the colour.
std::pair<int, int> ColumnsOf(const wxImage& image, int top, int bottom, COLORREF colour)
{
    // Both stay -1 if no pixel comes near the colour, which callers use as the sign for not found.
    int first = -1, last = -1;
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = std::max(0, top); y < std::min(bottom, image.GetHeight()); ++y)
        {
            const COLORREF p = QoImagePixel(image, x, y);
            // Each channel may differ by less than 40, so that smoothed letter edges still count
            // as the colour.
            if (std::abs(int(GetRValue(p)) - int(GetRValue(colour))) < 40 &&
                std::abs(int(GetGValue(p)) - int(GetGValue(colour))) < 40 &&
                std::abs(int(GetBValue(p)) - int(GetBValue(colour))) < 40)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
    return {first, last};
}

class PopupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each character the editor takes leads to WordTyped, which passes the word so far to the
        // popup. This stands for the editing component's own handler.
        window.Control()->Bind(wxEVT_STC_CHARADDED, [this](wxStyledTextEvent&) { WordTyped(); });
        window.Editor()->SetFocus();
        // A focus change arrives through the event loop, so the test waits for it; keys sent
        // earlier could miss the editor.
        QoPumpUntil([&] { return CWnd::GetFocus() == window.Editor(); });
    }
    void TearDown() override
    {
        // The popup goes while the editor and the parameters it points to still exist, and the
        // pump lets events still waiting for it run out.
        box.reset();
        QoPumpFor(10);
    }

    // 125 entries in each of four categories; every second one (63 of them) a suggestion.
    void MakeParameters(bool checkBoxes = false, bool resizable = true)
    {
        // Replaces any earlier record. An open box holds a raw pointer to the old one, so it has
        // to be closed before this is called a second time.
        parameters =
            std::make_unique<QoAutoCompletionParameters>(checkBoxes, resizable, 320, 240, true, true, true);
        parameters->columns = {{QoString(u"Name"), 140, CLR_INVALID}, {QoString(u"Kind"), 90, CLR_INVALID}};
        // The buttons wrap into rows as wide as the popup.
        parameters->wrapToolbar = true;
        for (int c = 1; c <= 4; ++c)
            parameters->AddCategory(c, QoString(prefixes[c - 1]));
    }
    // Entries are stored category by category and, within each, by rising number.
    void FillEntries()
    {
        parameters->entries.clear();
        for (int c = 1; c <= 4; ++c)
            for (int n = 0; n < 125; ++n)
            {
                QoAutoCompletionEntry entry;
                entry.columns = {Word(c, n), QoString(prefixes[c - 1])};
                entry.category = c;
                entry.suggested = n % 2 == 0;
                parameters->entries.push_back(entry);
            }
    }

    // What the editing component does: the box made at the caret, sized as it asks, shown without
    // taking the focus, the first row selected.
    void Open()
    {
        // Entries a test has put in are kept; the 500 standard ones are made only for an empty
        // list.
        if (parameters->entries.empty())
            FillEntries();
        // The box borrows the parameters and does not own them, so they have to stay alive until
        // it is closed.
        box = std::make_unique<QoAutoCompletionBox>(parameters.get());
        ASSERT_TRUE(box->Create(window.Editor(), 0, POINT{0, 0}, 0, true));
        box->SetDoubleClickAction(&PopupTest::Chosen, this);
        const RECT desired = box->GetDesiredRect();
        const Sci_Position caret = window.accessor.GetCurrentPos();
        POINT at = window.accessor.PointFromPosition(caret);
        // One line lower, so that the popup opens below the text being typed and does not cover
        // it.
        at.y += window.accessor.GetLineHeight();
        // The caret's point is relative to the editor, while the popup is placed in screen
        // coordinates.
        window.Editor()->ClientToScreen(&at);
        Popup()->SetWindowPos(nullptr, at.x, at.y, desired.right - desired.left, desired.bottom - desired.top,
                              SWP_NOZORDER | SWP_NOACTIVATE);
        Popup()->ShowWindow(SW_SHOWNA);
        box->Select(0);
        // Remembers where the word begins. WordTyped sends the text from here to the caret, so
        // anything in the editor before this point is left out.
        wordStart = caret;
        QoPumpFor(60);
    }
    void Close()
    {
        // The box is destroyed before the entries it shows are cleared. The parameters object
        // itself stays, which carries the size and the column widths over to the next Open, and
        // that call then fills the list again.
        box.reset();
        parameters->ClearEntries();
        QoPumpFor(10);
    }
    // Usable only between Open and Close, as it goes through the box.
    QoAutoCompletionControl* Popup() { return &box->GetControl(); }

    void WordTyped()
    {
        // The handler stays bound for the whole test, so characters can also arrive while no popup
        // is open.
        if (!box)
            return;
        const Sci_Position caret = window.accessor.GetCurrentPos();
        // The whole word is sent each time, not the last character: typing "gam" gives "g", "ga"
        // and "gam" in turn.
        box->SelectByText(window.accessor.GetTextRange(wordStart, caret).c_str());
    }
    // The box takes a plain function and a data pointer, so the fixture travels as the data. The
    // value recorded is what would be inserted for the selected row, cut to the buffer's length.
    static void Chosen(void* data)
    {
        auto* self = static_cast<PopupTest*>(data);
        char16_t buffer[64];
        self->box->GetValue(self->box->GetSelection(), buffer, 64);
        self->chosen.emplace_back(buffer);
    }

    void Type(const char* text)
    {
        const std::u16string before(window.accessor.GetText().View());
        input.Text(text);
        // Simulated keys come back through the window system some time later, so the text's length
        // is watched until all of them have arrived. A failed assertion leaves only this helper;
        // the calling test goes on.
        ASSERT_TRUE(QoPumpUntil(
            [&] { return window.accessor.GetText().GetLength() == long(before.size() + strlen(text)); }))
            << "typed " << text;
        QoPumpFor(20);
    }
    void ClickButton(UINT id)
    {
        // The rectangle is asked for at each click, since the wrapped buttons can move with the
        // popup. An empty one means that the button is not shown.
        const RECT r = Popup()->GetToolBar().GetButtonScreenRect(id);
        ASSERT_GT(r.right, r.left) << "button " << id;
        input.MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The pointer's move is handled before the button goes down, so the click lands on a
        // button that has already seen it.
        QoPumpFor(30);
        input.MouseClick();
        QoPumpFor(60);
    }
    std::u16string RowText(int row)
    {
        const QoAutoCompletionEntry* entry = Popup()->GetEntryAtRow(row);
        // A row that does not exist, such as the -1 of an empty selection, gives "(none)", so
        // tests can compare it like any name.
        return entry != nullptr ? std::u16string(entry->columns[0].View()) : u"(none)";
    }
    // Collects the categories from the rows that are listed, so it tells what the filters let
    // through and not what the parameters say.
    std::set<int32_t> ListedCategories()
    {
        std::set<int32_t> listed;
        for (int r = 0; r < Popup()->GetRowCount(); ++r)
            listed.insert(Popup()->GetEntryAtRow(r)->category);
        return listed;
    }

    // Members are destroyed in reverse order, so the box goes before the parameters and the editor
    // window it depends on, and the sandboxed settings go last.
    SettingsSandbox sandbox;
    ScintillaTestWindow window;
    wxUIActionSimulator input;
    std::unique_ptr<QoAutoCompletionParameters> parameters;
    std::unique_ptr<QoAutoCompletionBox> box;
    Sci_Position wordStart = 0;
    std::vector<std::u16string> chosen;
};

TEST_F(PopupTest, TypingFiltersTheListAndTheSuggestionButtonListsEveryEntry)
{
    MakeParameters();
    Open();
    // Only suggestions at first; sorted by name, the first one selected.
    EXPECT_EQ(4 * 63, box->Length());
    EXPECT_EQ(0, box->GetSelection());
    EXPECT_EQ(u"alpha000", RowText(0));
    EXPECT_TRUE(Popup()->GetToolBar().IsChecked(QoAutoCompletionSuggestionCommand));
    EXPECT_EQ(QoString(u"Context Sensitive Suggestion"),
              Popup()->GetToolBar().GetTooltip(QoAutoCompletionSuggestionCommand));
    EXPECT_EQ(QoString(u"Set All Categories"),
              Popup()->GetToolBar().GetTooltip(QoAutoCompletionSetAllCommand));

    ClickButton(QoAutoCompletionSuggestionCommand);
    // Turning the filter off adds the entries with odd numbers: 252 become 500.
    EXPECT_EQ(500, box->Length());
    EXPECT_FALSE(Popup()->GetToolBar().IsChecked(QoAutoCompletionSuggestionCommand));
    EXPECT_FALSE(EnsureAutoCompletionSettings()->autoSuggestionActive);

    Type("gam");
    // All 125 entries of the third category begin with "gam", as the suggestion filter is off by
    // now.
    EXPECT_EQ(125, box->Length());
    EXPECT_EQ(u"gamma000", RowText(0));
    EXPECT_EQ(0, box->GetSelection()) << "the entry selected before is gone: the first row";
    Type("ma04");
    // "gamma04" fits gamma040 to gamma049, which makes ten rows with gamma049 as row 9.
    EXPECT_EQ(10, box->Length());
    EXPECT_EQ(u"gamma049", RowText(9));
    Screenshot(Popup(), "autocompletion-typed");

    // A word that nothing begins with leaves the list empty, saying so.
    Type("x");
    EXPECT_EQ(0, box->Length());
    EXPECT_EQ(-1, box->GetSelection());
    // Starts with a character that is not the terminator, so the check below shows that GetValue
    // wrote an empty text for the missing row.
    char16_t buffer[8] = {u'?'};
    box->GetValue(0, buffer, 8);
    EXPECT_EQ(u'\0', buffer[0]);
    Screenshot(Popup(), "autocompletion-empty");
    QoString noMatch;
    ASSERT_TRUE(noMatch.LoadString(25027));
    EXPECT_EQ(QoString(u"None of the available suggestion entries match the current filter criteria."),
              noMatch);
}

TEST_F(PopupTest, TypedTextSelectsWithACaseSensitivePassFirst)
{
    MakeParameters();
    parameters->filterByTypedText = false;
    // None of the entries below is marked as a suggestion. All four are listed nevertheless,
    // because the suggestion filter does not apply without its button.
    parameters->suggestionButton = false;
    parameters->entries = {};
    for (const char16_t* name : {u"abc", u"ABd", u"abe", u"Abf"})
    {
        QoAutoCompletionEntry entry;
        entry.columns = {QoString(name)};
        entry.category = 1;
        parameters->entries.push_back(entry);
    }
    // The first pass respects case, so "Ab" selects Abf although three rows before it match when
    // case is ignored. "aBe" has no exact match, and the second pass finds abe. With caseSensitive
    // set the order changes, and the single pass takes the first row that fits in any case, so
    // "ab" selects ABd.
    struct Case
    {
        bool caseSensitive;
        const char* typed;
        std::u16string selected;
    };
    // Sorted ignoring case: abc, ABd, abe, Abf.
    const Case cases[] = {
        {false, "AB", u"ABd"},
        {false, "Ab", u"Abf"},
        {false, "ab", u"abc"},
        {false, "aBe", u"abe"},
        // Sorted by units: ABd, Abf, abc, abe; one pass ignoring case.
        {true, "ab", u"ABd"},
        {true, "aBe", u"abe"},
        {true, "q", u"(none)"},
    };
    for (const Case& c : cases)
    {
        // Set before Open, because the list is sorted when the popup is made.
        parameters->caseSensitive = c.caseSensitive;
        Open();
        ASSERT_EQ(4, box->Length());
        // Without filtering the first pass runs whether or not a row had the focus.
        box->Select(-1);
        Type(c.typed);
        EXPECT_EQ(4, box->Length());
        EXPECT_EQ(c.selected, RowText(box->GetSelection())) << c.caseSensitive << " " << c.typed;
        // An empty editor puts the caret back at the start, so the next case types its word from
        // there.
        window.accessor.SetText(u"");
        // Only the box is destroyed. Close would also clear the entries, and the next Open would
        // then fill in the 500 standard ones.
        box.reset();
    }
}

TEST_F(PopupTest, SetAllClearAllAndSingleModeFromTheToolbar)
{
    MakeParameters();
    Open();
    // The tool bar belongs to the popup, so this reference is valid only until Close.
    QoAutoCompletionToolBar& bar = Popup()->GetToolBar();
    EXPECT_FALSE(bar.IsEnabled(QoAutoCompletionSetAllCommand)) << "nothing is hidden";
    EXPECT_TRUE(bar.IsEnabled(QoAutoCompletionClearAllCommand));
    // The category buttons have consecutive ids in the order the categories were added, so the
    // offset is the category's number minus 1.
    for (UINT id = QoAutoCompletionFirstCategoryCommand; id < QoAutoCompletionFirstCategoryCommand + 4; ++id)
        EXPECT_TRUE(bar.IsChecked(id)) << id;

    ClickButton(QoAutoCompletionFirstCategoryCommand + 1);
    EXPECT_EQ((std::set<int32_t>{1, 3, 4}), ListedCategories());
    EXPECT_FALSE(bar.IsChecked(QoAutoCompletionFirstCategoryCommand + 1));
    EXPECT_TRUE(bar.IsEnabled(QoAutoCompletionSetAllCommand));

    ClickButton(QoAutoCompletionClearAllCommand);
    // No category is left to show, so the list is empty and the button that clears them has
    // nothing more to do.
    EXPECT_EQ(0, box->Length());
    EXPECT_FALSE(bar.IsEnabled(QoAutoCompletionClearAllCommand));
    EXPECT_EQ((std::set<int32_t>{1, 2, 3, 4}), EnsureAutoCompletionSettings()->hiddenCategories);
    Screenshot(Popup(), "autocompletion-cleared");

    ClickButton(QoAutoCompletionSetAllCommand);
    EXPECT_EQ(4 * 63, box->Length());
    EXPECT_TRUE(EnsureAutoCompletionSettings()->hiddenCategories.empty());

    // Single mode: one category at a time, the category buttons choose which.
    ClickButton(QoAutoCompletionSingleModeCommand);
    EXPECT_TRUE(bar.IsChecked(QoAutoCompletionSingleModeCommand));
    EXPECT_EQ(std::set<int32_t>{1}, ListedCategories());
    // With one category shown at a time, setting all of them has no meaning, so the button is
    // disabled although other categories are out of view.
    EXPECT_FALSE(bar.IsEnabled(QoAutoCompletionSetAllCommand));
    ClickButton(QoAutoCompletionFirstCategoryCommand + 2);
    EXPECT_EQ(std::set<int32_t>{3}, ListedCategories());
    EXPECT_TRUE(bar.IsChecked(QoAutoCompletionFirstCategoryCommand + 2));
    EXPECT_FALSE(bar.IsChecked(QoAutoCompletionFirstCategoryCommand));
    Screenshot(Popup(), "autocompletion-single-mode");

    // The next popup starts in the same mode, from the settings.
    Close();
    // A new record, so the mode and the category can have come only from the settings. The old one
    // may be replaced now because the box that pointed to it is closed.
    MakeParameters();
    EXPECT_TRUE(parameters->singleMode);
    EXPECT_EQ(3, parameters->singleModeCategory);
    Open();
    EXPECT_EQ(std::set<int32_t>{3}, ListedCategories());
}

TEST_F(PopupTest, SizedOnlyFromTheRightTheBottomAndTheGrip)
{
    MakeParameters();
    Open();
    CRect r;
    Popup()->GetWindowRect(&r);
    EXPECT_EQ(320, r.Width());
    EXPECT_EQ(240, r.Height());
    struct Case
    {
        int x, y;
        LRESULT hit;
    };
    // Taken from the control, so the points below follow if the band's width changes.
    const int band = QoAutoCompletionControl::SizingBand;
    // The right and bottom of a rectangle lie just outside it, so the last pixel is one less. The
    // left and top edges count as client area because the popup does not size there. The grip
    // reaches further in than the band: 2 pixels beyond the band is still the corner, 15 is not.
    const Case cases[] = {
        {r.right - 1, r.top + 50, HTRIGHT},
        {r.left + 50, r.bottom - 1, HTBOTTOM},
        {r.right - 1, r.bottom - 1, HTBOTTOMRIGHT},
        {r.left, r.top + 50, HTCLIENT},
        {r.left + 50, r.top, HTCLIENT},
        {r.left + 50, r.top + 50, HTCLIENT},
        {r.right - band - 2, r.bottom - band - 2, HTBOTTOMRIGHT},
        {r.right - band - 15, r.bottom - band - 15, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, Popup()->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)))
            << c.x - r.left << "," << c.y - r.top;

    // A drag on the bottom right corner; the list follows.
    input.MouseMove(r.right - 2, r.bottom - 2);
    // Each step is handled before the next, as a real drag would be; a move that came before the
    // press would not size the window.
    QoPumpFor(30);
    input.MouseDown();
    QoPumpFor(30);
    // The pointer goes from 2 pixels inside the corner to 58 and 38 outside it, which is 60 to the
    // right and 40 down: 320 by 240 becomes 380 by 280.
    input.MouseMove(r.right + 58, r.bottom + 38);
    QoPumpFor(30);
    input.MouseUp();
    ASSERT_TRUE(QoPumpUntil(
        [&]
        {
            CRect now;
            Popup()->GetWindowRect(&now);
            return now.Width() == 380 && now.Height() == 280;
        }));
    EXPECT_TRUE(QoPumpUntil([] { return CWnd::GetCapture() == nullptr; })) << "the drag ends with the button";
    // The window's size, border included: the next popup is not smaller by the border.
    EXPECT_EQ(380, parameters->popupWidth);
    EXPECT_EQ(280, parameters->popupHeight);
    CRect list;
    Popup()->GetListParent().GetWindowRect(&list);
    CRect client;
    Popup()->GetClientRect(&client);
    // The list leaves a strip as wide as the band free at its right, where the pointer can take
    // hold of the edge.
    EXPECT_EQ(client.Width() - band, list.Width());

    // A column made wider, then the next popup: the size and the width stay.
    QoRelDisp_HeaderControl* header = Popup()->GetListParent().GetHeader();
    // Moves only the right edge of the first column, from a width of 140 to 165. The popup writes
    // the width back to the parameters as it closes, so the check comes after Close.
    header->GetColumns()[0].right += 25;
    Close();
    EXPECT_EQ(165, parameters->columns[0].width);
    Open();
    Popup()->GetWindowRect(&r);
    EXPECT_EQ(380, r.Width());
    EXPECT_EQ(280, r.Height());
    // The header was destroyed with the first popup, so it is looked up again.
    header = Popup()->GetListParent().GetHeader();
    EXPECT_EQ(165, header->GetColumns()[0].right - header->GetColumns()[0].left);
    Screenshot(Popup(), "autocompletion-reopened-resized");

    // Not resizable: client everywhere, no grip.
    Close();
    // The second argument makes the popup a fixed size. The new record also drops the size and
    // width changed above.
    MakeParameters(false, false);
    Open();
    Popup()->GetWindowRect(&r);
    EXPECT_FALSE(Popup()->IsGripShown());
    for (const POINT p : {POINT{r.right - 1, r.bottom - 1}, POINT{r.right - 1, r.top + 20}})
        EXPECT_EQ(HTCLIENT, Popup()->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
}

TEST_F(PopupTest, ClicksChooseAndTheFocusGoesBackToTheEditor)
{
    MakeParameters();
    Open();
    // The grid's rectangle does not include the header, so rows are counted from its top.
    const CRect row = [&]
    {
        CRect grid;
        Popup()->GetTreeGrid()->GetWindowRect(&grid);
        return grid;
    }();
    // The third row of the list.
    const int rowHeight = 18;
    input.MouseMove(row.left + 30, row.top + rowHeight * 2 + rowHeight / 2);
    QoPumpFor(30);
    input.MouseClick();
    // The list fills only when the box calls Chosen, so a row that was merely selected would not
    // end this wait.
    ASSERT_TRUE(QoPumpUntil([&] { return !chosen.empty(); }));
    // Compared with the row that is now selected, not with a fixed name, so the test does not
    // depend on the exact row height. The next check only makes sure that it is no longer the
    // first row, which Open had selected.
    EXPECT_EQ(chosen.back(), RowText(box->GetSelection()));
    EXPECT_NE(0, box->GetSelection());
    EXPECT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == window.Editor(); }))
        << "the focus is back in the editor";
    // Typing still reaches the editor.
    Type("z");
}

TEST_F(PopupTest, CheckedEntriesAreJoinedAndTheFirstIsTheSelection)
{
    MakeParameters(true);
    parameters->entries.clear();
    for (const char16_t* name : {u"A", u"B", u"C", u"D"})
    {
        QoAutoCompletionEntry entry;
        entry.columns = {QoString(name)};
        entry.category = 1;
        entry.suggested = 1;
        entry.checked = name[0] == u'A' || name[0] == u'C';
        parameters->entries.push_back(entry);
    }
    Open();
    ASSERT_EQ(4, box->Length());
    box->Select(-1);
    // Select(-1) removes the selection and this the focus row, so that the answer can come only
    // from the check marks.
    Popup()->GetTreeGrid()->SetFocusItem(0);
    EXPECT_EQ(0, box->GetSelection()) << "no focus row: the first checked one";
    char16_t buffer[16];
    // Row 3 is D, which is not checked. Checked entries take precedence over the row asked for, so
    // the text is still the joined one.
    box->GetValue(3, buffer, 16);
    EXPECT_EQ(std::u16string(u"A, C"), buffer);
    // Never more than the buffer holds.
    box->GetValue(3, buffer, 3);
    // Room for three units means two characters and the terminator.
    EXPECT_EQ(std::u16string(u"A,"), buffer);
}
TEST_F(PopupTest, TypedLettersAreHighlightedInTheMainColumn)
{
    MakeParameters();
    parameters->highlightTypedText = true;
    parameters->entries.clear();
    for (const char16_t* name : {u"elder", u"Elm", u"ELEVEN"})
    {
        QoAutoCompletionEntry entry;
        entry.columns = {QoString(name), QoString(u"kind")};
        entry.category = 1;
        entry.suggested = 1;
        parameters->entries.push_back(entry);
    }
    Open();
    Type("el");
    // All three names begin with "el" when case is ignored, and they are sorted as elder, ELEVEN,
    // Elm.
    ASSERT_EQ(3, box->Length());
    ASSERT_EQ(0, box->GetSelection());
    const wxImage image = Screenshot(Popup(), "autocompletion-highlight");
    CRect grid, popup;
    Popup()->GetTreeGrid()->GetWindowRect(&grid);
    Popup()->GetWindowRect(&popup);
    // The second line is used because the selected first one is drawn in other colours. The
    // rectangle is relative to the grid, so its offset inside the popup is added below to find the
    // row in the picture.
    const RECT first = Popup()->GetTreeGrid()->GetTreeGridItemView()->GetCellRect(
        Popup()->GetTreeGrid()->GetRootLine()->children[1]->AsItem(), QoRelDispCell{0, 0});
    const int rowHeight = first.bottom - first.top;
    ASSERT_GT(rowHeight, 0);
    // The second row (not selected): the two letters in the highlight colour, at the text's start.
    const int top = grid.top - popup.top + first.top;
    const auto [left, right] = ColumnsOf(image, top, top + rowHeight, RGB(160, 0, 160));
    ASSERT_GE(left, 0) << "no highlighted letters";
    // The highlight has to begin close to the row's left edge and end soon after it, so a whole
    // name in the highlight colour would fail.
    EXPECT_LT(left, 10);
    EXPECT_LT(right, 30) << "only the two letters";
    // The selected first row shows them in the lighter colour.
    const int selectedTop = top - rowHeight;
    // The first row lies one row height above. The last check looks for the same lighter colour in
    // the second row, where it must be missing.
    EXPECT_GE(
        ColumnsOf(image, selectedTop, selectedTop + rowHeight, parameters->selectedHighlightColour).first, 0);
    EXPECT_EQ(-1, ColumnsOf(image, top, top + rowHeight, parameters->selectedHighlightColour).first);
}

TEST_F(PopupTest, HeaderClicksSortAndEqualKeysKeepTheirOrder)
{
    MakeParameters();
    parameters->entries.clear();
    struct Row
    {
        const char16_t* name;
        const char16_t* kind;
        int32_t group;
    };
    // The last entry is in a higher group than the others, and the third has no second column at
    // all, which the null stands for.
    const Row rows[] = {{u"b", u"x", 0}, {u"a", u"y", 0}, {u"c", nullptr, 0}, {u"b", u"w", 1}};
    for (const Row& r : rows)
    {
        QoAutoCompletionEntry entry;
        entry.columns = {QoString(r.name)};
        if (r.kind != nullptr)
            entry.columns.push_back(QoString(r.kind));
        entry.category = 1;
        entry.suggested = 1;
        entry.group = r.group;
        parameters->entries.push_back(entry);
    }
    parameters->sortColumns = {0};
    Open();
    // Puts name and kind of each row into one string, so a single comparison checks the whole
    // order. A missing kind adds nothing.
    auto order = [&]
    {
        std::u16string names;
        for (int r = 0; r < box->Length(); ++r)
            names += std::u16string(Popup()->GetEntryAtRow(r)->columns[0].View()) +
                     std::u16string(Popup()->GetEntryAtRow(r)->Column(1).View());
        return names;
    };
    // The higher group first; then by name, the two names b in the order of the list.
    EXPECT_EQ(u"bwaybxc", order());
    // A click on the header's second column: by kind, ascending, grouping off. The entry without
    // the column (padded as the list was filled) sorts as the empty text, first.
    QoRelDisp_HeaderControl* header = Popup()->GetListParent().GetHeader();
    const auto& columns = header->GetColumns();
    // Window rectangles are in screen coordinates and the column edges are relative to the header,
    // so its left edge is added to reach the middle of the second column.
    CRect headerRect;
    header->GetWindowRect(&headerRect);
    input.MouseMove(headerRect.left + (columns[1].left + columns[1].right) / 2,
                    headerRect.top + header->GetHeight() / 2);
    QoPumpFor(30);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return !parameters->groupFirst; }));
    EXPECT_EQ(1, parameters->primarySortColumn);
    // By kind the order is empty, w, x, y, which gives c, bw, bx, ay. The entry of the higher
    // group no longer leads, so grouping is really off.
    EXPECT_EQ(u"cbwbxay", order());
}

TEST_F(PopupTest, ACategoryStillGatheredTurnsItsRing)
{
    MakeParameters();
    // Categories are looked up by their id, so this is the second button. It is set before Open so
    // that the popup starts with the ring.
    parameters->categories[2].ready = false;
    Open();
    QoAutoCompletionToolBar& bar = Popup()->GetToolBar();
    const int index = bar.IndexOf(QoAutoCompletionFirstCategoryCommand + 1);
    ASSERT_GE(index, 0);
    // The ring turns with a timer, so the angle is watched for a while instead of being read once.
    EXPECT_TRUE(QoPumpUntil([&] { return bar.GetButton(index).ringAngle >= 30; }, 3000))
        << "the timer redraws it";
    Screenshot(Popup(), "autocompletion-busy");
    // No events run between reading the angle and marking the category ready, so the timer cannot
    // turn the ring in between.
    const int before = bar.GetButton(index).ringAngle;
    parameters->categories[2].ready = true;
    QoPumpFor(400);
    EXPECT_EQ(before, bar.GetButton(index).ringAngle) << "ready: no ring drawn";
    // The first category was ready from the start, so its ring was never turned.
    EXPECT_EQ(0, bar.GetButton(bar.IndexOf(QoAutoCompletionFirstCategoryCommand)).ringAngle);
}
TEST_F(PopupTest, TheFocusRowsDescriptionShowsBesideTheList)
{
    MakeParameters();
    parameters->entries.clear();
    for (const char16_t* name : {u"one", u"two", u"three"})
    {
        QoAutoCompletionEntry entry;
        entry.columns = {QoString(name)};
        entry.category = 1;
        entry.suggested = 1;
        // Only "three" has an h as its second letter, so it is the one entry without a
        // description.
        if (name[1] != u'h')
            entry.description = QoString(u"About ") + QoString(name);
        parameters->entries.push_back(entry);
    }
    Open();
    QoRelDispDragOverDataTipWnd& tip = Popup()->GetTreeGrid()->GetHoverTip();
    // Sorted: one, three, two; the first row has the focus.
    ASSERT_TRUE(QoPumpUntil([&] { return tip.IsShown(); }));
    EXPECT_EQ(QoString(u"About one"), tip.GetText());
    box->Select(2);
    // The text is tested together with the visibility, because the tip of the row before may still
    // be showing.
    ASSERT_TRUE(QoPumpUntil([&] { return tip.IsShown() && tip.GetText() == QoString(u"About two"); }));
    EXPECT_EQ(Popup()->GetTreeGrid(), tip.GetTipOwner());
    // Beside the list, level with the focus row.
    CRect list;
    Popup()->GetTreeGrid()->GetWindowRect(&list);
    const RECT row = Popup()->GetTreeGrid()->GetTreeGridItemView()->GetCellRect(
        Popup()->GetTreeGrid()->GetRootLine()->children[2]->AsItem(), QoRelDispCell{0, 0});
    ASSERT_NE(tip.GetTipWindow(), nullptr);
    const wxRect at = tip.GetTipWindow()->GetScreenRect();
    // The right edge of a rectangle lies just outside it, so equal values mean that the tip
    // touches the list without covering it.
    EXPECT_EQ(list.right, at.GetLeft());
    EXPECT_NEAR(list.top + row.top, at.GetTop(), 2);
    Screenshot(window.Frame(), "autocompletion-description");
    // A row without a description has no tip.
    box->Select(1);
    EXPECT_TRUE(QoPumpUntil([&] { return !tip.IsShown(); }));
    box->Select(0);
    ASSERT_TRUE(QoPumpUntil([&] { return tip.IsShown(); }));
    Close();
    QoPumpFor(20);
}
TEST_F(PopupTest, InCellModeTheClickedColumnIsInserted)
{
    MakeParameters();
    parameters->cellMode = true;
    Open();
    CRect grid;
    Popup()->GetTreeGrid()->GetWindowRect(&grid);
    // The cell in the second column of the second row. Its name is alpha002 and its kind "alpha",
    // so the inserted text tells which column was used.
    const RECT kind = Popup()->GetTreeGrid()->GetTreeGridItemView()->GetCellRect(
        Popup()->GetTreeGrid()->GetRootLine()->children[1]->AsItem(), QoRelDispCell{1, 0});
    ASSERT_GT(kind.right, kind.left);
    input.MouseMove(grid.left + (kind.left + kind.right) / 2, grid.top + (kind.top + kind.bottom) / 2);
    QoPumpFor(30);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(u"alpha", chosen.back()) << "the second column of the row";
}

TEST_F(PopupTest, InCellModeThePointerMarksTheCellThatAClickInserts)
{
    MakeParameters();
    parameters->cellMode = true;
    // Filled here so that one entry can be changed before the popup opens; Open keeps a list that
    // is not empty. The changed entry has number 2, which is even, so it is a suggestion and gets
    // a row.
    FillEntries();
    // One entry without a kind: over its empty cell the name's cell is marked.
    std::next(parameters->entries.begin(), 2)->columns[1] = QoString();
    Open();
    QoRelDisp_TreeGrid_RelDisp* grid = Popup()->GetTreeGrid();
    auto* view = dynamic_cast<QoAutoCompletionRelDispGrid_VB*>(grid->GetTreeGridItemView());
    ASSERT_NE(view, nullptr);
    CRect screen;
    grid->GetWindowRect(&screen);
    // Finds the grid's line whose data holds the given row number. Zero means that there is none.
    const auto lineOfRow = [&](int row) -> QoRelDispItem
    {
        for (const auto& line : grid->GetRootLine()->children)
            if (int(line->data) == row)
                return line->AsItem();
        return 0;
    };
    // Moves to the middle of a cell without clicking, then lets the popup handle the move.
    const auto pointAt = [&](QoRelDispItem item, LONG column)
    {
        const RECT r = view->GetCellRect(item, QoRelDispCell{column, 0});
        input.MouseMove(screen.left + (r.left + r.right) / 2, screen.top + (r.top + r.bottom) / 2);
        QoPumpFor(40);
    };
    // The row is found by its empty kind, so the test does not rely on where sorting puts the
    // entry.
    int emptyRow = -1;
    for (int row = 0; row < Popup()->GetRowCount(); ++row)
        if (Popup()->GetEntryAtRow(row)->Column(1).IsEmpty())
            emptyRow = row;
    ASSERT_GE(emptyRow, 0);
    // A row two below the changed one. It has a kind, so the pointer marks the cell it is over.
    const QoRelDispItem second = lineOfRow(emptyRow + 2);
    const QoRelDispItem empty = lineOfRow(emptyRow);
    ASSERT_NE(second, 0u);
    ASSERT_NE(empty, 0u);

    // Keys rule until the pointer moves.
    EXPECT_TRUE(Popup()->IsKeyboardMode());
    pointAt(second, 1);
    EXPECT_FALSE(Popup()->IsKeyboardMode());
    EXPECT_TRUE(view->IsHoverCell(second, QoRelDispCell{1, 0}));
    EXPECT_FALSE(view->IsHoverCell(second, QoRelDispCell{0, 0}));
    EXPECT_FALSE(view->IsHoverCell(empty, QoRelDispCell{1, 0}));
    // The marked cell takes its colours from the view's hover pair. The check after this one makes
    // sure that the mark can be told from the window's ordinary background.
    EXPECT_EQ(view->GetBackColor(second, QoRelDispCell{1, 0}), view->hoverBack);
    EXPECT_NE(view->hoverBack, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(view->GetCellTextColor(second, QoRelDispCell{1, 0}), view->hoverText);
    const wxImage marked = Screenshot(window.Frame(), "autocompletion-hover-cell");
    EXPECT_TRUE(marked.IsOk());

    pointAt(empty, 1);
    EXPECT_TRUE(view->IsHoverCell(empty, QoRelDispCell{0, 0})) << "the name is what a click inserts";
    EXPECT_FALSE(view->IsHoverCell(empty, QoRelDispCell{1, 0}));
    // The mark moves with the pointer, so the cell it left is plain again.
    EXPECT_FALSE(view->IsHoverCell(second, QoRelDispCell{1, 0}));

    // A key hands the marking back to the selection.
    box->Select(0);
    EXPECT_TRUE(Popup()->IsKeyboardMode());
    EXPECT_FALSE(view->IsHoverCell(empty, QoRelDispCell{0, 0}));
}

TEST_F(PopupTest, OutsideCellModeThePointerMarksNoCell)
{
    MakeParameters();
    Open();
    QoRelDisp_TreeGrid_RelDisp* grid = Popup()->GetTreeGrid();
    auto* view = dynamic_cast<QoAutoCompletionRelDispGrid_VB*>(grid->GetTreeGridItemView());
    ASSERT_NE(view, nullptr);
    CRect screen;
    grid->GetWindowRect(&screen);
    const QoRelDispItem item = grid->GetRootLine()->children[1]->AsItem();
    const RECT r = view->GetCellRect(item, QoRelDispCell{1, 0});
    input.MouseMove(screen.left + (r.left + r.right) / 2, screen.top + (r.top + r.bottom) / 2);
    QoPumpFor(40);
    // The pointer is over a real cell with text, the same position that is marked in cell mode.
    EXPECT_FALSE(view->IsHoverCell(item, QoRelDispCell{1, 0}));
    // Moving the pointer does not end keyboard mode here, so the selection alone stays
    // highlighted.
    EXPECT_TRUE(Popup()->IsKeyboardMode());
}

TEST_F(PopupTest, TypedCharactersOfTheStripSetAloneChangeNothing)
{
    MakeParameters();
    parameters->stripCharacters = QoString(u"<&");
    Open();
    // A row other than the first, so that a reset of the selection would show.
    box->Select(3);
    // Nothing is left once the strip characters are removed, so filter, list and selection all
    // stay as they were.
    box->SelectByText(u"<&<");
    EXPECT_EQ(4 * 63, box->Length());
    EXPECT_EQ(3, box->GetSelection());
    EXPECT_TRUE(Popup()->GetTypedFilterText().IsEmpty());
    // The part after them is the word typed.
    box->SelectByText(u"<gamma01");
    EXPECT_EQ(QoString(u"gamma01"), Popup()->GetTypedFilterText());
    // "gamma01" fits gamma010 to gamma019, and the suggestion filter lets the five even numbers
    // through.
    EXPECT_EQ(5, box->Length());
}
TEST_F(PopupTest, TheAlternativeButtonShowsAndInsertsTheAlternativeTexts)
{
    MakeParameters();
    parameters->alternativeColumn = true;
    parameters->alternativeCaption = QoString(u"Qualified");
    // The last column supplies the alternative texts. It gets no column of its own on the screen,
    // so the header shows one column although two are defined.
    parameters->columns = {{QoString(u"Name"), 140, CLR_INVALID},
                           {QoString(u"Qualified"), 90, RGB(0, 0, 160)}};
    parameters->entries.clear();
    // The second entry has an empty alternative text, which tests the fallback to its name.
    for (const auto& [name, qualified] : {std::pair{u"a1", u"ns:a1"}, std::pair{u"b2", u""}})
    {
        QoAutoCompletionEntry entry;
        entry.columns = {QoString(name), QoString(qualified)};
        entry.category = 1;
        entry.suggested = 1;
        parameters->entries.push_back(entry);
    }
    Open();
    EXPECT_EQ(1, Popup()->GetListParent().GetHeader()->GetColumnCount()) << "the last column is not shown";
    EXPECT_EQ(QoString(u"Qualified (Alt)"),
              Popup()->GetToolBar().GetTooltip(QoAutoCompletionAlternativeCommand));
    QoAutoCompletionRelDispGrid_VB* view =
        static_cast<QoAutoCompletionRelDispGrid_VB*>(Popup()->GetTreeGrid()->GetTreeGridItemView());
    // Reads the text the view would draw in the first column, which can differ from the entry's
    // own first text once the button is pressed.
    auto cellText = [&](int row)
    {
        return std::u16string(QoRelDispCellText(view->GetCellValue(
            Popup()->GetTreeGrid()->GetRootLine()->children[size_t(row)]->AsItem(), QoRelDispCell{0, 0})));
    };
    EXPECT_EQ(u"a1", cellText(0));
    char16_t buffer[16];
    box->GetValue(0, buffer, 16);
    EXPECT_EQ(std::u16string(u"a1"), buffer);

    ClickButton(QoAutoCompletionAlternativeCommand);
    EXPECT_TRUE(parameters->alternativeToggle);
    EXPECT_TRUE(Popup()->GetToolBar().IsChecked(QoAutoCompletionAlternativeCommand));
    EXPECT_EQ(u"ns:a1", cellText(0));
    EXPECT_EQ(u"b2", cellText(1)) << "no alternative text: the name";
    // What is inserted has to agree with what is shown: the alternative text for the first row,
    // the name for the second.
    box->GetValue(0, buffer, 16);
    EXPECT_EQ(std::u16string(u"ns:a1"), buffer);
    box->GetValue(1, buffer, 16);
    EXPECT_EQ(std::u16string(u"b2"), buffer);
    box->Select(1);
    Screenshot(Popup(), "autocompletion-alternative");
    // Every button shows in full: the rows wrap inside the popup, left of the grip.
    CRect popup;
    Popup()->GetWindowRect(&popup);
    QoAutoCompletionToolBar& bar = Popup()->GetToolBar();
    for (int i = 0; i < bar.GetCount(); ++i)
        if (!bar.GetButton(i).separator)
        {
            const RECT r = bar.GetButtonScreenRect(bar.GetButton(i).id);
            EXPECT_GT(r.right, r.left) << bar.GetButton(i).id;
            EXPECT_LE(r.right, popup.right - QoAutoCompletionControl::GripSize) << bar.GetButton(i).id;
        }
}
// A provider's record with a hook for its extra buttons.
class ExtraParameters : public QoAutoCompletionParameters
{
public:
    using QoAutoCompletionParameters::QoAutoCompletionParameters;
    // Keeps the ids in the order they arrive, so a click that came twice would show as well.
    void OnExtraCommand(int32_t command) override { commands.push_back(command); }
    std::vector<int32_t> commands;
};

TEST_F(PopupTest, ExtraButtonsReachTheProviderAndAShortListShrinksThePopup)
{
    auto extra = std::make_unique<ExtraParameters>(false, true, 320, 240, true, true, true);
    // Taken before the pointer is moved into the fixture, which knows only the base type. The move
    // does not relocate the object, so this pointer is valid as long as the fixture's record is.
    ExtraParameters* hooks = extra.get();
    parameters = std::move(extra);
    parameters->columns = {{QoString(u"Name"), 140, CLR_INVALID}};
    parameters->AddCategory(1, QoString(u"alpha"));
    parameters->extraButtons = {
        {25020, nullptr, QoString(u"Refresh"), QoString(u"Gather the entries again")}};
    // The popup is allowed to become lower than the 240 asked for if the rows do not fill it. The
    // width is not affected.
    parameters->fitToContent = true;
    parameters->wrapToolbar = true;
    for (const char16_t* name : {u"a", u"b"})
    {
        QoAutoCompletionEntry entry;
        entry.columns = {QoString(name)};
        entry.category = 1;
        entry.suggested = 1;
        parameters->entries.push_back(entry);
    }
    Open();
    EXPECT_EQ(QoString(u"Gather the entries again"), Popup()->GetToolBar().GetTooltip(25020));
    ClickButton(25020);
    // One click gives one command, carrying the id that the button was given above.
    EXPECT_EQ(std::vector<int32_t>{25020}, hooks->commands);
    // Two rows need far less than the 240 pixels asked for: the popup is lower by what the list
    // does not fill.
    CRect r;
    Popup()->GetWindowRect(&r);
    EXPECT_EQ(320, r.Width());
    // A loose limit, since the real height depends on the font and on how the buttons wrap.
    EXPECT_LT(r.Height(), 200);
    Screenshot(Popup(), "autocompletion-fitted");
}
} // namespace
