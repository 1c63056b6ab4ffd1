// The output window in a test frame, filled by the test: the three copies, the filter, F4 and
// Shift+F4, F3 and Shift+F3 with their wrap questions, arrows and Space, a clicked link reaching the
// desktop's opener, the menus' items and states, and how the line view draws a line's cells.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include "app/shell/QoAppOutput.h"
#include "gui/controls/QoButtonCaptionBar.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UrlOpenerStub.h"

namespace app_output_test
{
// An output window that keeps the links it was asked to follow, and follows kind 1 as the base does.
class RecordingOutput : public QoAppOutput
{
public:
    void ActivateLink(QoAppOutputCore_SymbolBase* link, bool doubleClick) override
    {
        activated.push_back(link != nullptr ? link->GetId() : -1);
        QoAppOutput::ActivateLink(link, doubleClick);
    }
    // Asked by the list on each of its paints.
    bool IsPaintingEnabled() override
    {
        ++paints;
        return true;
    }
    std::vector<int> activated;
    int paints = 0;
};

std::string OutText(const QoString& text)
{
    return text.ToUTF8String();
}

std::string ClipboardText()
{
    std::string text;
    if (wxTheClipboard->Open())
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText().utf8_str().data();
        wxTheClipboard->Close();
    }
    return text;
}

void SetClipboardText(const char* text)
{
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

class AppOutputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"output", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 400), nullptr, 0));
        output.AddLevelName(2, QoString(u"Errors"), true);
        output.AddLevelName(1, QoString(u"Warnings"), true);
        output.AddLevelName(0, QoString(u"Infos"), true);
        output.AddLevelName(9, QoString(u"Inconsistency Warnings"), true);
        ASSERT_TRUE(output.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
        output.SetWindowPos(nullptr, 0, 0, 700, 400, SWP_NOZORDER | SWP_NOACTIVATE);
        QoPumpFor(20);
    }
    void TearDown() override
    {
        output.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(10);
    }

    // A line of the level with an icon and one text part per text; the first text may carry a kind-1
    // link to the location.
    QoAppOutputCore_Line* Line(int level, std::initializer_list<const char16_t*> texts,
                               const char16_t* location = nullptr)
    {
        auto* line = new QoAppOutputCore_Line(
            location != nullptr ? new QoAppOutputCore_SymbolURL(QoString(location)) : nullptr, level);
        line->AddIconPart(output.m_hIconError);
        bool first = true;
        for (const char16_t* text : texts)
        {
            line->AddTextPart(text, first && location != nullptr
                                        ? new QoAppOutputCore_SymbolURL(QoString(location))
                                        : nullptr);
            first = false;
        }
        return line;
    }

    // The validator's shape of lines: a message with cause and hint lines as children, the location
    // as a link. "a" error with children, "b" warning, "c" info, "d" error.
    void FillMessages()
    {
        QoAppOutput_RootLines& lines = *output.GetPageLines();
        lines.clear();
        a = Line(2, {u"file:///t/a.xml:3:7", u": Element 'x' is not declared."}, u"file:///t/a.xml#3:7");
        auto* cause = Line(2, {u"Reason: ", u"no declaration"});
        cause->GetChildren().PushBackNew(Line(0, {u"Hint: declare it"}));
        a->GetChildren().PushBackNew(cause);
        lines.PushBackNew(a);
        b = Line(1, {u"b warning"}, u"file:///t/b.xml");
        lines.PushBackNew(b);
        c = Line(0, {u"c info"});
        lines.PushBackNew(c);
        d = Line(2, {u"d error"});
        lines.PushBackNew(d);
        output.Rebuild();
        QoPumpFor(20);
    }

    QoAppOutputCore_Line* Focus()
    {
        QoAppOutput_RelDisp* list = output.GetListWindow();
        return list != nullptr ? list->LineOf(list->GetFocusItem()) : nullptr;
    }
    void Press(int key, int modifiers = wxMOD_NONE)
    {
        output.GetListWindow()->SetFocus();
        QoPumpFor(10);
        input.Char(key, modifiers);
        QoPumpFor(30);
    }
    // The items of the list as shown: text of each visible line, children in braces.
    std::string Shown(QoRelDispItem item = 0)
    {
        QoAppOutput_RelDisp& list = *output.GetListWindow();
        if (item == 0)
            item = list.GetRootItem();
        std::vector<QoRelDispItem> children;
        list.GetChildren(item, children);
        std::string text;
        for (QoRelDispItem child : children)
        {
            text += (text.empty() ? "" : "; ") + OutText(output.GetLineText(*list.LineOf(child)));
            if (list.HasChildren(child))
                text += "{" + Shown(child) + "}";
        }
        return text;
    }

    CWnd frame;
    RecordingOutput output;
    wxUIActionSimulator input;
    QoAppOutputCore_Line* a = nullptr;
    QoAppOutputCore_Line* b = nullptr;
    QoAppOutputCore_Line* c = nullptr;
    QoAppOutputCore_Line* d = nullptr;
};

TEST_F(AppOutputTest, TheButtonsAreMadeInTheirGroupsOrder)
{
    std::vector<int> types;
    for (const auto& button : output.GetStoredButtons())
        types.push_back(button->type);
    EXPECT_EQ(types, (std::vector<int>{5, 1, 0, 7, 8, 9, 10, 11, 12, 4}));
    // The buttons are children of the caption bar, which lies above the list.
    RECT bar{};
    RECT list{};
    output.GetCaptionBar()->GetWindowRect(&bar);
    output.GetListWindow()->GetWindowRect(&list);
    EXPECT_LE(bar.bottom, list.top);
    EXPECT_EQ(output.GetStoredButtons()[0]->window->GetParent(), output.GetCaptionBar());
}

// Each caption button shows its whole name: as wide as its label needs, side by side in the bar.
TEST_F(AppOutputTest, TheCaptionButtonsAreAsWideAsTheirNames)
{
    RECT bar{};
    output.GetCaptionBar()->GetWindowRect(&bar);
    LONG previousRight = bar.left;
    for (const auto& button : output.GetStoredButtons())
    {
        wxWindow* native = button->window->QoGetNative();
        ASSERT_NE(native, nullptr);
        const std::string name = output.GetButtonText(button->type).ToUTF8String();
        EXPECT_EQ(native->GetLabel().utf8_string(), name);
        RECT at{};
        button->window->GetWindowRect(&at);
        EXPECT_GE(at.right - at.left, native->GetTextExtent(wxString::FromUTF8(name)).x) << name;
        EXPECT_GE(at.right - at.left, native->GetBestSize().x) << name;
        EXPECT_GE(at.left, previousRight) << name << " overlaps the button before it";
        EXPECT_GE(bar.bottom, at.bottom) << name;
        previousRight = at.right;
    }
}

TEST_F(AppOutputTest, AnEmptyWindowEnablesOnlyWhatCanRun)
{
    struct Case
    {
        int type;
        bool enabled;
    } const cases[] = {{4, false}, {9, false}, {10, false}, {5, true},   {7, false},  {8, false},
                       {0, false}, {1, false}, {11, false}, {12, false}, {13, false}, {-1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(output.IsCommandEnabled(c.type, -1), c.enabled) << c.type;
    for (const auto& button : output.GetStoredButtons())
        EXPECT_EQ(bool(button->window->IsWindowEnabled()), button->type == 5) << button->type;

    // The context menu shows the same states: Filter, Copy x3, Find x3, Clear, apart by separators.
    HMENU menu = QoAppOutputBuildContextMenu(output);
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        WCHAR text[100] = {};
        GetMenuStringW(menu, UINT(i), text, 100, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        std::string item = OutText(QoString(reinterpret_cast<const char16_t*>(text)));
        if ((state & MF_SEPARATOR) != 0)
            item = "-";
        else if ((state & MF_GRAYED) != 0)
            item += " (off)";
        items.push_back(item);
    }
    DestroyMenu(menu);
    EXPECT_EQ(items, (std::vector<std::string>{"Filter", "-", "Copy (off)", "Copy With Children (off)",
                                               "Copy All (off)", "-", "Find (off)", "Find Previous (off)",
                                               "Find Next (off)", "-", "Clear (off)"}));
    EXPECT_EQ(OutText(output.GetButtonText(13)), "");
    EXPECT_EQ(OutText(output.GetLevelName(9)), " Inconsistency Warnings");
    EXPECT_EQ(OutText(output.GetLevelName(5)), "");
}

// With lines the context menu's states follow the focus and the search text.
TEST_F(AppOutputTest, TheContextMenuFollowsTheLinesTheFocusAndTheSearchText)
{
    const auto offItems = [this]
    {
        HMENU menu = QoAppOutputBuildContextMenu(output);
        std::string off;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
        {
            WCHAR text[100] = {};
            GetMenuStringW(menu, UINT(i), text, 100, MF_BYPOSITION);
            const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
            if ((state & MF_SEPARATOR) == 0 && (state & MF_GRAYED) != 0)
                off += (off.empty() ? "" : ", ") + OutText(QoString(reinterpret_cast<const char16_t*>(text)));
        }
        DestroyMenu(menu);
        return off;
    };
    FillMessages();
    struct Case
    {
        const char* name;
        bool focus;
        const char16_t* search;
        const char* off;
    } const cases[] = {
        {"lines only", false, u"", "Copy, Copy With Children, Find Previous, Find Next"},
        {"a search text", false, u"error", "Copy, Copy With Children"},
        {"a focus line", true, u"", "Find Previous, Find Next"},
        {"both", true, u"error", ""},
    };
    for (const Case& c : cases)
    {
        if (c.focus)
            output.GetListWindow()->SetSelection(QoRelDispItem(uintptr_t(b)), true, false, true);
        output.GetSearchParams().findText = QoString(c.search);
        EXPECT_EQ(offItems(), c.off) << c.name;
    }
}

TEST_F(AppOutputTest, TheCopiesIndentChildrenByTabsAndSkipHiddenLevels)
{
    FillMessages();
    // A second row of a child is not indented.
    QoAppOutputCore_Line* cause = a->GetChildren().front().get();
    cause->NewRow();
    cause->AddTextPart(u"second row");
    output.Rebuild();
    output.GetListWindow()->SetSelection(QoRelDispItem(uintptr_t(a)), true, false, true);

    EXPECT_EQ(OutText(output.GetCopyText(QoAppOutput::kCopy)),
              "file:///t/a.xml:3:7: Element 'x' is not declared.");
    EXPECT_EQ(
        OutText(output.GetCopyText(QoAppOutput::kCopyWithChildren)),
        "file:///t/a.xml:3:7: Element 'x' is not declared.\n\tReason: no declaration\nsecond row\n\t\tHint: "
        "declare it");
    EXPECT_EQ(
        OutText(output.GetCopyText(QoAppOutput::kCopyAll)),
        "file:///t/a.xml:3:7: Element 'x' is not declared.\n\tReason: no declaration\nsecond row\n\t\tHint: "
        "declare it\nb warning\nc info\nd error");

    // Infos hidden: the grandchild and "c" go from every copy.
    output.OnFilterCommand(QoAppOutput::kFirstFilterEntryId + 2);
    output.GetListWindow()->SetSelection(QoRelDispItem(uintptr_t(a)), true, false, true);
    EXPECT_EQ(OutText(output.GetCopyText(QoAppOutput::kCopyAll)),
              "file:///t/a.xml:3:7: Element 'x' is not declared.\n\tReason: no declaration\nsecond row\nb "
              "warning\nd error");
    // The first root line hidden: the text begins with a line end.
    output.OnFilterCommand(QoAppOutput::kFirstFilterEntryId + 0);
    EXPECT_EQ(OutText(output.GetCopyText(QoAppOutput::kCopyAll)), "\nb warning");

    // Ctrl+C copies the focus line to the clipboard.
    output.OnFilterCommand(QoAppOutput::kCheckAllId);
    SetClipboardText("before");
    output.GetListWindow()->SetSelection(QoRelDispItem(uintptr_t(b)), true, false, true);
    Press('c', wxMOD_CONTROL);
    EXPECT_EQ(ClipboardText(), "b warning");
    // Copy All through its button.
    for (const auto& button : output.GetStoredButtons())
        if (button->type == QoAppOutput::kCopyAll)
            button->window->QoClick();
    QoPumpFor(20);
    EXPECT_EQ(ClipboardText().substr(0, 10), "file:///t/");
}

// Copy All hands the clipboard the UTF-8 of the page's text: a surrogate pair split between two
// parts is one character, a lone surrogate (also one before a line end or at the very end) is
// U+FFFD, and a page of thousands of lines arrives whole.
TEST_F(AppOutputTest, CopyAllPutsThePagesTextOnTheClipboardAsItsUTF8)
{
    QoAppOutput_RootLines& lines = *output.GetPageLines();
    lines.clear();
    const char16_t endsHigh[] = {u'x', 0xD83D, 0};
    const char16_t startsLow[] = {0xDE00, u'y', 0};
    const char16_t lone[] = {0xDE00, u' ', 0xD83D, u' ', 0xE9, 0};
    lines.PushBackNew(Line(2, {endsHigh, startsLow}));
    lines.PushBackNew(Line(2, {lone, endsHigh}));
    auto* parent = Line(2, {u"parent"});
    parent->GetChildren().PushBackNew(Line(1, {u"child ü中"}));
    lines.PushBackNew(parent);
    for (int i = 0; i < 3000; ++i)
    {
        const std::string number = std::to_string(i);
        const std::u16string text(number.begin(), number.end());
        lines.PushBackNew(Line(0, {u"a line of the long page, number ", text.c_str()}));
    }
    lines.PushBackNew(Line(2, {endsHigh}));
    output.Rebuild();

    const std::string expected = OutText(output.GetCopyText(QoAppOutput::kCopyAll));
    EXPECT_GT(expected.size(), 100000u);
    const std::string start =
        "x\xF0\x9F\x98\x80y\n\xEF\xBF\xBD \xEF\xBF\xBD \xC3\xA9x\xEF\xBF\xBD\nparent\n\tchild "
        "\xC3\xBC\xE4\xB8\xAD\n";
    EXPECT_EQ(expected.substr(0, start.size()), start);
    EXPECT_EQ(expected.substr(expected.size() - 4), "x\xEF\xBF\xBD");
    SetClipboardText("before");
    output.ExecuteCommand(QoAppOutput::kCopyAll, -1);
    EXPECT_EQ(ClipboardText(), expected);
}

TEST_F(AppOutputTest, TheFilterHidesLevelsWithTheirSubtreesAndBringsThemBack)
{
    FillMessages();
    const std::string all =
        "file:///t/a.xml:3:7: Element 'x' is not declared.{Reason: no declaration{Hint: declare "
        "it}}; b warning; c info; d error";
    EXPECT_EQ(Shown(), all);
    // Uncheck All, then Warnings: exactly the warnings show.
    output.OnFilterCommand(QoAppOutput::kUncheckAllId);
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(output.IsFilterCommandChecked(QoAppOutput::kUncheckAllId));
    EXPECT_FALSE(output.IsFilterCommandChecked(QoAppOutput::kCheckAllId));
    output.OnFilterCommand(QoAppOutput::kFirstFilterEntryId + 1);
    EXPECT_EQ(Shown(), "b warning");
    EXPECT_TRUE(output.IsFilterCommandChecked(QoAppOutput::kFirstFilterEntryId + 1));
    EXPECT_FALSE(output.IsFilterCommandChecked(QoAppOutput::kFirstFilterEntryId + 0));
    EXPECT_FALSE(output.IsFilterCommandChecked(QoAppOutput::kUncheckAllId));
    // Errors back: the error's subtree returns in its old order, its info grandchild still hidden.
    output.OnFilterCommand(QoAppOutput::kFirstFilterEntryId + 0);
    EXPECT_EQ(
        Shown(),
        "file:///t/a.xml:3:7: Element 'x' is not declared.{Reason: no declaration}; b warning; d error");
    output.OnFilterCommand(QoAppOutput::kCheckAllId);
    EXPECT_EQ(Shown(), all);
    // The filter menu lists the entries after Check All, Uncheck All and a separator.
    HMENU menu = QoAppOutputBuildFilterMenu(output);
    EXPECT_EQ(GetMenuItemCount(menu), 7);
    EXPECT_EQ(GetMenuItemID(menu, 3), QoAppOutput::kFirstFilterEntryId);
    EXPECT_NE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    DestroyMenu(menu);

    // A collapsed line stays collapsed over a rebuild: the flag lives in the line.
    a->expanded = false;
    output.Rebuild();
    EXPECT_FALSE(output.GetListWindow()->IsItemExpanded(QoRelDispItem(uintptr_t(a))));
}

TEST_F(AppOutputTest, F4WalksTheMessageLinesAndFollowsTheirLinks)
{
    FillMessages();
    // A line without rows and links is no message line.
    output.GetPageLines()->PushBackNew(new QoAppOutputCore_Line(nullptr, 2));
    output.Rebuild();
    const int aLink = a->GetSymbol()->GetId();
    const int bLink = b->GetSymbol()->GetId();
    QoAppOutputCore_Line* cause = a->GetChildren().front().get();
    QoAppOutputCore_Line* hint = cause->GetChildren().front().get();
    const std::vector<QoAppOutputCore_Line*> order = {a, cause, hint, b, c, d};

    for (size_t i = 0; i < order.size(); ++i)
    {
        Press(WXK_F4);
        EXPECT_EQ(Focus(), order[i]) << i;
    }
    EXPECT_EQ(output.activated, (std::vector<int>{aLink, bLink}));
    // Past the last message line the focus goes, and the next F4 starts again at the first.
    Press(WXK_F4);
    EXPECT_EQ(Focus(), nullptr);
    Press(WXK_F4);
    EXPECT_EQ(Focus(), a);
    // Shift+F4 from no focus starts at the last line.
    output.GetListWindow()->SetFocusItem(0);
    Press(WXK_F4, wxMOD_SHIFT);
    EXPECT_EQ(Focus(), d);
    Press(WXK_F4, wxMOD_SHIFT);
    EXPECT_EQ(Focus(), c);
    // Hidden levels are skipped.
    output.OnFilterCommand(QoAppOutput::kFirstFilterEntryId + 1);
    output.GetListWindow()->SetSelection(QoRelDispItem(uintptr_t(c)), true, false, true);
    Press(WXK_F4, wxMOD_SHIFT);
    EXPECT_EQ(Focus(), hint) << (Focus() ? OutText(output.GetLineText(*Focus())) : "none");
}

TEST_F(AppOutputTest, ArrowsMoveWithoutFollowingAndSpaceFollows)
{
    FillMessages();
    QoAppOutput_RelDisp& list = *output.GetListWindow();
    list.SetSelection(QoRelDispItem(uintptr_t(c)), true, false, true);
    Press(WXK_DOWN);
    EXPECT_EQ(Focus(), d);
    Press(WXK_DOWN);
    EXPECT_EQ(Focus(), d) << "the last line keeps the focus";
    Press(WXK_UP);
    Press(WXK_UP);
    EXPECT_EQ(Focus(), b);
    EXPECT_TRUE(output.activated.empty());
    Press(WXK_SPACE);
    EXPECT_EQ(output.activated, (std::vector<int>{b->GetSymbol()->GetId()}));
    list.SetSelection(QoRelDispItem(uintptr_t(a)), true, false, true);
    Press(WXK_UP);
    EXPECT_EQ(Focus(), a) << "the first line keeps the focus";
}

TEST_F(AppOutputTest, F3AndShiftF3SearchAgainAndAskAtTheEnds)
{
    FillMessages();
    // Without a search text neither does anything.
    output.GetListWindow()->SetSelection(QoRelDispItem(uintptr_t(b)), true, false, true);
    Press(WXK_F3);
    Press(WXK_F3, wxMOD_SHIFT);
    EXPECT_EQ(Focus(), b);
    EXPECT_FALSE(output.IsCommandEnabled(QoAppOutput::kFindNext, -1));

    output.GetSearchParams().findText = QoString(u"error");
    EXPECT_TRUE(output.IsCommandEnabled(QoAppOutput::kFindNext, -1));
    Press(WXK_F3);
    EXPECT_EQ(Focus(), d);
    {
        // After the last match: the question; OK goes on from the first line.
        QoBoxLog log;
        QoBoxAnswers answers({IDOK});
        Press(WXK_F3);
        EXPECT_EQ(Focus(), d) << "the only other match lies past the end, and it is d again";
        const auto boxes = log.Take();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].substr(0, 16), "Reached the end.");
    }
    {
        // Backwards from b: past the beginning, Cancel ends the search where it was.
        output.GetListWindow()->SetSelection(QoRelDispItem(uintptr_t(b)), true, false, true);
        QoBoxLog log;
        QoBoxAnswers answers({IDCANCEL});
        Press(WXK_F3, wxMOD_SHIFT);
        const auto boxes = log.Take();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].substr(0, 22), "Reached the beginning.");
        EXPECT_EQ(Focus(), b);
    }
    bool wrapped = true;
    QoRelDispFindData params;
    params.findText = QoString(u"Reason");
    EXPECT_TRUE(output.FindNext(params, true, wrapped));
    EXPECT_EQ(Focus(), a->GetChildren().front().get());
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(OutText(output.GetSearchParams().findText), "Reason");
}

TEST_F(AppOutputTest, AClickedLinkReachesTheOpenerWithItsExactText)
{
    UrlOpenerStub opener;
    FillMessages();
    QoAppOutput_RelDisp& list = *output.GetListWindow();
    list.EnsureLayout(nullptr);
    ASSERT_TRUE(QoPumpUntil(
        [&] { return list.FindRenderData(QoRelDispItem(uintptr_t(a)), false, false, false) != nullptr; }));
    QoRelDispRenderItemDataBase_GridItem* data =
        list.FindRenderData(QoRelDispItem(uintptr_t(a)), false, false, false)->AsGridItem();
    ASSERT_NE(data, nullptr);
    const QoRelDispCellRecord* cell = data->GetCellRecord(QoRelDispCell{1, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(list.GetView().IsLinkCell(QoRelDispItem(uintptr_t(a)), QoRelDispCell{1, 0}));
    EXPECT_FALSE(list.GetView().IsLinkCell(QoRelDispItem(uintptr_t(a)), QoRelDispCell{2, 0}));
    POINT point = list.ToClient(POINT{(cell->hitRect.left + cell->hitRect.right) / 2,
                                      (cell->hitRect.top + cell->hitRect.bottom) / 2});
    list.ClientToScreen(&point);
    input.MouseMove(point.x, point.y);
    QoPumpFor(30);
    input.MouseClick();
    QoPumpFor(50);
    EXPECT_EQ(Focus(), a);
    EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"file:///t/a.xml#3:7"}));
}

TEST_F(AppOutputTest, AListLeftAloneAfterAClickAndKeysStopsPainting)
{
    FillMessages();
    QoAppOutput_RelDisp& list = *output.GetListWindow();
    list.EnsureLayout(nullptr);
    ASSERT_TRUE(QoPumpUntil(
        [&] { return list.FindRenderData(QoRelDispItem(uintptr_t(c)), false, false, false) != nullptr; }));
    const RECT& box = list.FindRenderData(QoRelDispItem(uintptr_t(c)), false, false, false)->rect;
    POINT point = list.ToClient(POINT{box.left + 40, (box.top + box.bottom) / 2});
    list.ClientToScreen(&point);
    input.MouseMove(point.x, point.y);
    QoPumpFor(30);
    input.MouseClick();
    QoPumpFor(50);
    ASSERT_EQ(Focus(), c);
    Press(WXK_DOWN);
    Press(WXK_UP);
    ASSERT_EQ(Focus(), c);
    // Let the repaints the click and keys asked for come through, then leave the window alone.
    QoPumpFor(300);
    output.paints = 0;
    QoPumpFor(1000);
    EXPECT_LE(output.paints, 2);
}

TEST(AppOutputTipTest, LongTipsAreCutAtThreeQuartersOfTheScreen)
{
    std::u16string lines;
    for (int i = 0; i < 200; ++i)
        lines += u"line " + std::u16string(1, char16_t(u'a' + i % 26)) + u"\n";
    lines.pop_back();
    struct Case
    {
        const char* name;
        int lineHeight;
        int screen;
        size_t kept;
        bool cut;
    } const cases[] = {
        {"40 lines fit", 15, 800, 40, true},
        {"all fit", 2, 800, 200, false},
        {"no height measured", 0, 800, 200, false},
        {"no screen", 15, 0, 200, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string tip =
            QoAppOutputShortenTip(QoString(lines.c_str()), c.lineHeight, c.screen).ToUTF8String();
        size_t count = 1;
        for (char ch : tip)
            count += ch == '\n';
        EXPECT_EQ(count, c.kept + (c.cut ? 1 : 0));
        EXPECT_EQ(tip.size() >= 4 && tip.substr(tip.size() - 4) == "\n...", c.cut);
    }
    // CR LF counts as one line end.
    EXPECT_EQ(QoAppOutputShortenTip(QoString(u"a\r\nb\r\nc"), 10, 27).ToUTF8String(), "a\r\nb\n...");
}

// A theme whose one picture is opaque: no alpha channel at all.
class OpaqueArt : public wxArtProvider
{
protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize&) override
    {
        if (id != "qo-test-opaque")
            return wxNullBitmap;
        wxImage red(16, 16);
        red.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 0);
        return wxBitmap(red, 24);
    }
};

TEST(AppOutputIconTest, OpaqueAndMissingThemePicturesStillMakeIcons)
{
    // Either used to fail the toolkit's check that an image has the alpha it is asked to drop (in the
    // program: a message box at start).
    wxArtProvider::Push(new OpaqueArt);
    HICON opaque = QoAppOutputMakeThemeIcon("qo-test-opaque");
    HICON missing = QoAppOutputMakeThemeIcon("qo-test-no-such-picture");
    wxArtProvider::Pop();
    ASSERT_NE(opaque, nullptr);
    EXPECT_NE(missing, nullptr);
    QoMemorySurface surface(18, 18);
    ASSERT_TRUE(DrawIconEx(surface.dc.GetSafeHdc(), 1, 1, opaque, 16, 16, 0, nullptr, DI_NORMAL));
    const wxImage drawn = surface.Image();
    // Every pixel of an opaque picture shows, and nothing around it.
    EXPECT_EQ(QoImageRow(drawn, 0, 0, 18, RGB(255, 0, 0)), std::string(18, '.'));
    for (int y = 1; y <= 16; ++y)
        EXPECT_EQ(QoImageRow(drawn, y, 0, 18, RGB(255, 0, 0)), "." + std::string(16, '#') + ".")
            << "row " << y;
    EXPECT_EQ(QoImageRow(drawn, 17, 0, 18, RGB(255, 0, 0)), std::string(18, '.'));
}

TEST_F(AppOutputTest, TheLineViewDrawsCellsByTheirParts)
{
    auto* line = new QoAppOutputCore_Line(nullptr, 2);
    line->AddIconPart(output.m_hIconError, nullptr, nullptr, 3, 0, {}, {16, 16}, 8);
    QoAppOutputCore_LinePart* bold =
        line->AddTextPart(u"bold", new QoAppOutputCore_SymbolURL(QoString(u"x")), 1);
    line->AddTextPart(u"red", nullptr, 9, nullptr, 0, 0, QoAppOutputCore_Margins{1, 2, 3, 4});
    line->AddTextPart(u"plain");
    bold->SetRange(10, 200);
    output.GetPageLines()->PushBackNew(line);
    output.Rebuild();
    QoAppOutput_VB& view = output.GetListWindow()->GetView();
    const QoRelDispItem item = QoRelDispItem(uintptr_t(line));

    const POINT centre = view.GetImageCenter(item, QoRelDispCell{0, 0}, RECT{0, 0, 20, 20}, SIZE{16, 16});
    EXPECT_EQ(centre.x, 20 - 8);
    EXPECT_EQ(centre.y, 20 - 8);
    EXPECT_EQ(view.GetCellKind(item, {0, 0}), 4);
    EXPECT_EQ(view.GetCellKind(item, {1, 0}), 1);
    EXPECT_EQ(view.GetCellKind(item, {9, 0}), 4);
    EXPECT_EQ(view.GetGridSize(item).cx, 4);
    EXPECT_EQ(view.GetGridSize(item).cy, 1);

    LOGFONTW font{};
    view.GetCellFont(item, {1, 0})->GetLogFont(&font);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_TRUE(font.lfUnderline);
    view.GetCellFont(item, {3, 0})->GetLogFont(&font);
    EXPECT_NE(font.lfWeight, FW_BOLD);
    EXPECT_FALSE(font.lfUnderline);

    EXPECT_EQ(view.GetCellTextColor(item, {2, 0}), RGB(255, 0, 0));
    EXPECT_EQ(view.GetCellTextColor(item, {3, 0}), RGB(0, 0, 0));
    const RECT iconMargins = view.GetCellMargins(item, {0, 0});
    EXPECT_EQ(iconMargins.left, 2);
    EXPECT_EQ(iconMargins.top, 0);
    const RECT ownMargins = view.GetCellMargins(item, {2, 0});
    EXPECT_EQ(ownMargins.bottom, 4);
    EXPECT_EQ(view.GetCellMargins(item, {3, 0}).left, 0);
    EXPECT_EQ(view.GetCellMinWidth(item, {1, 0}), 10);
    EXPECT_EQ(view.GetCellMaxWidth(item, {1, 0}), 200);
    EXPECT_EQ(view.GetCellMaxWidth(item, {3, 0}), 65535);
    EXPECT_NE(view.GetCellLinePen(item, {0, 0}, true), nullptr);
    EXPECT_NE(view.GetCellLinePen(item, {0, 0}, false), nullptr);
    EXPECT_EQ(view.GetCellLinePen(item, {3, 0}, true), nullptr);
    // The icons are measured through the drawing layer.
    auto* measured = new QoAppOutputCore_Line;
    EXPECT_EQ(measured->AddIconPart(output.m_hIconWarning)->GetSize().width, 16);
    delete measured;
}
} // namespace app_output_test
