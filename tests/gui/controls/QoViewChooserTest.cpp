// The view chooser: tab widths and hit tests, choices that follow what the owner reports, sub-items
// and their menu, the scroll arrows, painting, real clicks and tips.

#include <map>
#include <set>

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "gui/controls/QoGuiDrawing.h"
#include "gui/controls/QoViewChooser.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/Icons.h"
#include "platform/mfc/Menu.h"
#include "platform/win32/ResourceModule.h"
#include "tests/gui/controls/GridTestSupport.h"
#include "tests/gui/controls/TestResources.h"

namespace
{
const HINSTANCE testStrings = QoRegisterResourceModule(QoGuiControlsTestResourceTable);

constexpr UINT kContextMenu = 0x007B;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDarkFrame = RGB(142, 144, 155);
constexpr COLORREF kLightFrame = RGB(172, 168, 153);
constexpr COLORREF kGreyText = RGB(192, 192, 192);

struct TabSpec
{
    int id;
    UINT stringId;
    int iconSize = 0;
    bool visible = true;
    bool enabled = true;
};

// A strip whose owner is the test: it reports `active`, and a chosen view becomes active unless
// the redirect table sends it elsewhere.
class TestChooser : public QoViewChooser
{
public:
    TestChooser(CWnd* frame, std::vector<TabSpec> specs)
        : QoViewChooser(nullptr, frame), specs(std::move(specs))
    {
    }

    void PopulateTabs() override
    {
        for (const TabSpec& spec : specs)
            AddTab(spec.id, spec.id + 100, spec.stringId,
                   icons.count(spec.id) != 0 ? icons[spec.id] : nullptr, spec.iconSize, -1);
    }
    bool IsTabVisible(QoViewChooserItem* item) override
    {
        return Spec(item) == nullptr || Spec(item)->visible;
    }
    bool IsTabEnabled(QoViewChooserItem* item) override
    {
        return disabled.count(item->id) == 0 && (Spec(item) == nullptr || Spec(item)->enabled);
    }
    int GetActiveViewId() override { return active; }
    void OnViewChosen(int* id) override
    {
        chosen.push_back(*id);
        auto to = redirect.find(*id);
        active = to != redirect.end() ? to->second : *id;
    }
    bool HasDropDown(int) override { return dropDownEverywhere; }
    bool GetTooltip(QoViewChooserItem* item, QoString* text, QoString* title) override
    {
        auto found = tips.find(item->id);
        if (found == tips.end())
            return false;
        *text = found->second.c_str();
        *title = u"Title";
        return true;
    }

    // Sub-items as a subclass adds them: in the tab's children and in the list of all items.
    QoViewChooserItem* AddSubItem(QoViewChooserItem* parent, int id, UINT stringId, bool separator = false)
    {
        auto item = std::make_unique<QoViewChooserItem>();
        item->id = id;
        if (stringId != 0)
            item->text.LoadString(stringId);
        item->separator = separator;
        item->strip = this;
        item->parent = parent;
        QoViewChooserItem* made = item.get();
        m_items.push_back(std::move(item));
        parent->children.push_back(made);
        return made;
    }

    TabSpec* Spec(QoViewChooserItem* item)
    {
        for (TabSpec& spec : specs)
            if (spec.id == item->id && item->parent == nullptr)
                return &spec;
        return nullptr;
    }

    std::vector<TabSpec> specs;
    int active = -1;
    std::vector<int> chosen;
    std::map<int, int> redirect;
    std::set<int> disabled;
    std::map<int, std::u16string> tips;
    std::map<int, HICON> icons;
    bool dropDownEverywhere = false;
};

class ViewChooserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"chooser", WS_POPUP | WS_VISIBLE, CRect(40, 40, 740, 120),
                                   nullptr, 0));
        QoViewChooser::SetMenuRunner(
            [this](QoViewChooser*, HMENU menu, POINT screen)
            {
                menus.push_back(QoMenuItemsFromMenu(menu));
                menuPoints.push_back(screen);
                return menuAnswer;
            });
    }
    void TearDown() override
    {
        QoViewChooser::SetMenuRunner(nullptr);
        strip.reset();
        frame.DestroyWindow();
        QoPumpFor(5);
    }

    TestChooser& Make(std::vector<TabSpec> specs)
    {
        strip = std::make_unique<TestChooser>(&frame, std::move(specs));
        return *strip;
    }
    // Creates the strip and gives it the width.
    void Show(int width)
    {
        ASSERT_TRUE(strip->Create());
        strip->MoveWindow(0, 0, width, strip->GetHeight());
        QoPumpFor(30);
    }
    void Resize(int width)
    {
        strip->MoveWindow(0, 0, width, strip->GetHeight());
        QoPumpFor(10);
    }

    // The width of a text in the dialog font, bold or not, measured apart from the strip.
    int TextWidth(UINT stringId, bool bold)
    {
        QoString text;
        text.LoadString(stringId);
        LOGFONTW log = *GetDialogLogFont();
        if (bold)
            log.lfWeight = FW_BOLD;
        CFont font;
        font.CreateFontIndirect(&log);
        CClientDC dc(&frame);
        CFont* old = dc.SelectObject(&font);
        RECT r{0, 0, 0, 0};
        dc.DrawText(text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
        dc.SelectObject(old);
        return r.right - r.left;
    }
    int TabWidth(UINT stringId, int iconSize)
    {
        return TextWidth(stringId, true) + 2 * QoViewChooser::m + iconSize;
    }

    void Click(int x)
    {
        const LPARAM at = MAKELPARAM(x, strip->GetHeight() / 2);
        strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        strip->SendMessage(WM_LBUTTONUP, 0, at);
    }
    void ContextMenuAt(int x)
    {
        POINT p{x, strip->GetHeight() / 2};
        strip->ClientToScreen(&p);
        strip->SendMessage(kContextMenu, reinterpret_cast<WPARAM>(strip->GetSafeHwnd()),
                           MAKELPARAM(p.x, p.y));
    }
    QoString Displayed(int index)
    {
        QoString text;
        HICON icon = nullptr;
        int size = 0;
        strip->GetDisplayed(index, &text, &icon, &size);
        return text;
    }
    CRect ArrowsRect()
    {
        CRect r;
        strip->GetArrows().GetWindowRect(&r);
        strip->ScreenToClient(&r);
        return r;
    }

    CWnd frame;
    std::unique_ptr<TestChooser> strip;
    std::vector<std::vector<QoMenuItem>> menus;
    std::vector<POINT> menuPoints;
    UINT menuAnswer = 0;
};

std::string Text(const QoString& text)
{
    std::string out;
    for (const char16_t* c = text.c_str(); *c != 0; ++c)
        out += char(*c);
    return out;
}

TEST_F(ViewChooserTest, TabsAreMeasuredInTheBoldFontWithMarginsAndIconSize)
{
    // The long caption is wider in bold: a tab measured in the normal font would be too narrow.
    ASSERT_GT(TextWidth(IDS_TEST_TAB_LONG, true), TextWidth(IDS_TEST_TAB_LONG, false));
    Make({{10, IDS_TEST_TAB_ALPHA}, {11, IDS_TEST_TAB_LONG, 16}});
    Show(600);
    struct Case
    {
        UINT stringId;
        int iconSize;
    } cases[] = {
        {IDS_TEST_TAB_ALPHA, 0}, {IDS_TEST_TAB_ALPHA, 16}, {IDS_TEST_TAB_LONG, 0}, {IDS_TEST_TAB_BETA, 24}};
    for (const Case& c : cases)
    {
        QoString text;
        text.LoadString(c.stringId);
        EXPECT_EQ(strip->TabWidth(nullptr, c.iconSize, text), TabWidth(c.stringId, c.iconSize))
            << Text(text) << " with icon size " << c.iconSize;
    }
    // Every tab in bold, the current one (index 0) and the others alike; two pixels of separator each.
    EXPECT_EQ(strip->GetTotalWidth(),
              TabWidth(IDS_TEST_TAB_ALPHA, 0) + 2 + TabWidth(IDS_TEST_TAB_LONG, 16) + 2);

    RECT question{0, 0, 0, 0};
    {
        CClientDC dc(strip.get());
        CFont* old = dc.SelectObject(&strip->GetBoldFont());
        dc.DrawText(u"?", 1, &question, DT_CALCRECT | DT_SINGLELINE);
        dc.SelectObject(old);
    }
    EXPECT_EQ(strip->GetHeight(), question.bottom - question.top + 7 + 1) << "with the bottom line";
    EXPECT_EQ(reinterpret_cast<HFONT>(strip->SendMessage(0x0031)), HFONT(strip->GetBoldFont()))
        << "the bold font is the window's font";

    // A tab measures itself in the strip's font, its icon beside the text.
    RECT size{0, 0, 0, 0};
    CClientDC dc(strip.get());
    strip->GetTabs()[1]->Measure(&size, &dc, strip.get());
    EXPECT_EQ(size.right, TextWidth(IDS_TEST_TAB_LONG, true) + 16);
    EXPECT_EQ(size.bottom, std::max<LONG>(16, question.bottom - question.top));
}

TEST_F(ViewChooserTest, WithoutAParentWindowThereIsNoStrip)
{
    TestChooser orphan(nullptr, {{10, IDS_TEST_TAB_ALPHA}});
    EXPECT_FALSE(orphan.Create());
    EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(orphan.GetTabs().empty()) << "no tabs without a window";
}

TEST_F(ViewChooserTest, HitTestsSkipInvisibleTabsSeparatorsAndOnRequestDisabledOnes)
{
    Make({{10, IDS_TEST_TAB_ALPHA},
          {11, IDS_TEST_TAB_BETA, 16, true, false},
          {12, IDS_TEST_TAB_GAMMA, 0, false},
          {13, IDS_TEST_TAB_LONG}});
    Show(600);
    const int w0 = TabWidth(IDS_TEST_TAB_ALPHA, 0);
    const int w1 = TabWidth(IDS_TEST_TAB_BETA, 16);
    const int w3 = TabWidth(IDS_TEST_TAB_LONG, 0);
    const int x1 = w0 + 2;
    const int x3 = x1 + w1 + 2;
    struct Case
    {
        int x;
        bool enabledOnly;
        int expected;
    } cases[] = {
        {0, false, -1},          {1, false, 0},
        {w0 - 1, false, 0},      {w0, false, -1},
        {w0 + 1, false, -1},     {x1, false, -1},
        {x1 + 1, false, 1},      {x1 + 1, true, -1},
        {x1 + w1 - 1, false, 1}, {x3, false, -1},
        {x3 + 1, false, 3},      {x3 + w3 - 1, true, 3},
        {x3 + w3, false, -1},    {x3 + w3 + 50, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strip->HitTest(CPoint(c.x, 5), nullptr, c.enabledOnly), c.expected)
            << "x " << c.x << (c.enabledOnly ? " enabled only" : "");
    EXPECT_EQ(strip->GetTotalWidth(), w0 + w1 + w3 + 6) << "the invisible tab takes no room";
}

TEST_F(ViewChooserTest, ChoicesFollowWhatTheOwnerThenReports)
{
    TestChooser& c = Make({{10, IDS_TEST_TAB_ALPHA},
                           {11, IDS_TEST_TAB_BETA, 16, true, false},
                           {12, IDS_TEST_TAB_GAMMA},
                           {13, IDS_TEST_TAB_LONG}});
    c.active = 12;
    Show(600);
    EXPECT_EQ(c.GetCurrent(), 2) << "created on the owner's view";
    const int x1 = TabWidth(IDS_TEST_TAB_ALPHA, 0) + 2;
    const int x2 = x1 + TabWidth(IDS_TEST_TAB_BETA, 16) + 2;
    const int x3 = x2 + TabWidth(IDS_TEST_TAB_GAMMA, 0) + 2;

    Click(x3 + 5);
    EXPECT_EQ(c.chosen, std::vector<int>{13});
    EXPECT_EQ(c.GetCurrent(), 3);

    // A disabled tab ignores the click.
    Click(x1 + 5);
    EXPECT_EQ(c.chosen, std::vector<int>{13});
    EXPECT_EQ(c.GetCurrent(), 3);
    EXPECT_EQ(c.GetClicked(), -1);

    // The owner switches to another view than the one chosen: the strip shows that one.
    c.redirect[10] = 12;
    Click(5);
    EXPECT_EQ(c.chosen, (std::vector<int>{13, 10}));
    EXPECT_EQ(c.GetCurrent(), 2);

    // A view no tab stands for leaves the selection; no view at all selects the first tab.
    c.active = 99;
    c.SyncWithActiveView();
    EXPECT_EQ(c.GetCurrent(), 2);
    c.active = -1;
    c.SyncWithActiveView();
    EXPECT_EQ(c.GetCurrent(), 0);
}

TEST_F(ViewChooserTest, RealClicksAndTheContextMenuChooseTabs)
{
    TestChooser& c =
        Make({{10, IDS_TEST_TAB_ALPHA}, {11, IDS_TEST_TAB_BETA, 0, true, false}, {12, IDS_TEST_TAB_GAMMA}});
    c.active = 10;
    Show(600);
    const int x2 = TabWidth(IDS_TEST_TAB_ALPHA, 0) + 2 + TabWidth(IDS_TEST_TAB_BETA, 0) + 2;
    wxUIActionSimulator input;
    POINT p{x2 + 6, c.GetHeight() / 2};
    c.ClientToScreen(&p);
    input.MouseMove(p.x, p.y);
    QoPumpFor(30);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return !c.chosen.empty(); }));
    EXPECT_EQ(c.chosen, std::vector<int>{12});
    EXPECT_EQ(c.GetCurrent(), 2);

    // The context menu on another tab makes it current; on a disabled tab it does nothing.
    ContextMenuAt(6);
    EXPECT_EQ(c.chosen, (std::vector<int>{12, 10}));
    EXPECT_EQ(c.GetCurrent(), 0);
    ContextMenuAt(TabWidth(IDS_TEST_TAB_ALPHA, 0) + 6);
    EXPECT_EQ(c.chosen, (std::vector<int>{12, 10}));
    EXPECT_EQ(c.GetCurrent(), 0);
    EXPECT_TRUE(menus.empty()) << "tabs without sub-items have no menu";

    // A real right click reaches the strip as its context menu.
    POINT q{x2 + 6, c.GetHeight() / 2};
    c.ClientToScreen(&q);
    input.MouseMove(q.x, q.y);
    QoPumpFor(30);
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(QoPumpUntil([&] { return c.chosen.size() == 3; }));
    EXPECT_EQ(c.chosen.back(), 12);
}

class SubItemTest : public ViewChooserTest
{
protected:
    // Alpha (10); Beta (11) with "Sub one" (20), a separator (21) and "More" (22) holding
    // "Second sub-item" (23).
    void MakeWithSubItems()
    {
        TestChooser& c = Make({{10, IDS_TEST_TAB_ALPHA}, {11, IDS_TEST_TAB_BETA}});
        c.active = 10;
        Show(600);
        QoViewChooserItem* beta = c.GetTabs()[1];
        c.AddSubItem(beta, 20, IDS_TEST_SUB_ONE);
        c.AddSubItem(beta, 21, 0, true);
        QoViewChooserItem* more = c.AddSubItem(beta, 22, IDS_TEST_SUB_MENU);
        c.AddSubItem(more, 23, IDS_TEST_SUB_TWO);
        c.RecomputeTotalWidth();
        x1 = TabWidth(IDS_TEST_TAB_ALPHA, 0) + 2;
        w1 = TabWidth(IDS_TEST_TAB_BETA, 0);
    }
    int x1 = 0;
    int w1 = 0;
};

TEST_F(SubItemTest, TheMenuHoldsTheSubItemsAndAChosenOneIsShownOnItsTab)
{
    MakeWithSubItems();
    TestChooser& c = *strip;
    CMenu built;
    ASSERT_TRUE(built.CreatePopupMenu());
    c.BuildMenu(&built, c.GetTabs()[1]);
    const std::vector<QoMenuItem> menu = QoMenuItemsFromMenu(built);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].id, 1044u);
    EXPECT_EQ(menu[0].text, u"Sub one");
    EXPECT_EQ(menu[1].id, 0u) << "separator";
    EXPECT_TRUE(menu[1].text.empty());
    EXPECT_EQ(menu[2].text, u"More");
    ASSERT_EQ(menu[2].items.size(), 1u);
    EXPECT_EQ(menu[2].items[0].id, 1047u);

    // Not current: no arrow, and a click anywhere on the tab selects it.
    Click(x1 + w1 - 3);
    EXPECT_EQ(c.chosen, std::vector<int>{11});
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(c.GetTotalWidth(), TabWidth(IDS_TEST_TAB_ALPHA, 0) + 2 + w1 + 10 + 2)
        << "the current tab's arrow";

    // Current: a click anywhere on it opens the menu, below the point it was made at.
    menuAnswer = 1047;
    Click(x1 + 3);
    ASSERT_EQ(menus.size(), 1u);
    POINT expected{x1 + 3, c.GetHeight() / 2};
    c.ClientToScreen(&expected);
    EXPECT_EQ(menuPoints[0].x, expected.x);
    EXPECT_EQ(menuPoints[0].y, expected.y);
    EXPECT_EQ(c.chosen, (std::vector<int>{11, 23}));
    EXPECT_EQ(c.GetTabs()[1]->selectedSubItem, 23);
    EXPECT_EQ(c.GetCurrent(), 1);
    EXPECT_EQ(Displayed(1), u"Second sub-item") << "the current tab shows its sub-item";

    // Another tab chosen: the inactive tab shows its own text again, and choosing it again asks
    // for its sub-item.
    Click(5);
    EXPECT_EQ(c.GetCurrent(), 0);
    EXPECT_EQ(Displayed(1), u"Beta view");
    Click(x1 + 3);
    EXPECT_EQ(c.chosen.back(), 23);
}

TEST_F(SubItemTest, AnActiveSubItemSelectsItsTabAndTheMenuShowsItsState)
{
    MakeWithSubItems();
    TestChooser& c = *strip;
    c.active = 20;
    c.SyncWithActiveView();
    EXPECT_EQ(c.GetCurrent(), 1);
    EXPECT_EQ(c.GetTabs()[1]->selectedSubItem, 20);

    struct Case
    {
        UINT command;
        bool enabled;
        int check;
    } cases[] = {{1044, true, 1}, {1047, true, 0}, {1045, false, 0}, {1100, false, 0}};
    for (const Case& k : cases)
    {
        CCmdUI ui;
        ui.m_nID = k.command;
        ASSERT_TRUE(ui.DoUpdate(&c, TRUE)) << k.command;
        EXPECT_EQ(ui.m_enabled != FALSE, k.enabled) << k.command;
        EXPECT_EQ(ui.m_check, k.check) << k.command;
    }
    c.disabled.insert(23);
    CCmdUI ui;
    ui.m_nID = 1047;
    ui.DoUpdate(&c, TRUE);
    EXPECT_FALSE(ui.m_enabled);

    // Commands of the range that name no item, or a separator, do nothing.
    const size_t before = c.chosen.size();
    c.SendMessage(WM_COMMAND, 1100, 0);
    c.SendMessage(WM_COMMAND, 1045, 0);
    EXPECT_EQ(c.chosen.size(), before);
    EXPECT_EQ(c.GetTabs()[1]->selectedSubItem, 20);
}

TEST_F(SubItemTest, TheToolkitsPopupMenuTakesTheChoiceByKeys)
{
    MakeWithSubItems();
    TestChooser& c = *strip;
    Click(x1 + 3);
    ASSERT_EQ(c.GetCurrent(), 1);
    QoViewChooser::SetMenuRunner(nullptr);
    // Once the menu is up: the first entry, then the one after the separator's submenu is skipped.
    bool sent = false;
    wxTimer keys;
    keys.Bind(wxEVT_TIMER,
              [&](wxTimerEvent&)
              {
                  wxUIActionSimulator input;
                  input.Char(WXK_DOWN);
                  input.Char(WXK_RETURN);
                  sent = true;
              });
    keys.StartOnce(400);
    const size_t before = c.chosen.size();
    c.ShowDropDownMenu(1, CPoint(x1 + 3, c.GetHeight() / 2));
    EXPECT_TRUE(sent);
    // The popup posts its command to the strip.
    ASSERT_TRUE(QoPumpUntil([&] { return c.chosen.size() > before; }));
    EXPECT_EQ(c.chosen.back(), 20) << "the first entry, \"Sub one\"";
    EXPECT_EQ(c.GetTabs()[1]->selectedSubItem, 20);
}

TEST_F(SubItemTest, OnOtherTabsOnlyTheArrowZoneOpensTheMenu)
{
    MakeWithSubItems();
    TestChooser& c = *strip;
    c.dropDownEverywhere = true;
    c.RecomputeTotalWidth();
    const int w = w1 + 10;
    const int ax = x1 + w - 2 * QoViewChooser::m - 12;
    struct Case
    {
        int x;
        bool onArrow;
    } cases[] = {{x1 + 1, false}, {ax, false}, {ax + 1, true}, {ax + 9, true}, {ax + 10, false}};
    for (const Case& k : cases)
    {
        bool onArrow = false;
        EXPECT_EQ(c.HitTest(CPoint(k.x, 5), &onArrow, true), 1) << k.x;
        EXPECT_EQ(onArrow, k.onArrow) << k.x;
    }

    // A click in the zone opens the menu of the tab without choosing it; the sub-item picked
    // from that menu makes the tab current.
    menuAnswer = 1044;
    Click(ax + 5);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(c.chosen, std::vector<int>{20});
    EXPECT_EQ(c.GetCurrent(), 1);

    // The menu of a tab opened through its context menu takes its pick to that tab, whichever
    // tab was pressed last.
    Click(5);
    EXPECT_EQ(c.GetCurrent(), 0);
    menuAnswer = 1047;
    ContextMenuAt(x1 + 3);
    EXPECT_EQ(c.chosen.back(), 23);
    EXPECT_EQ(c.GetCurrent(), 1);
    EXPECT_EQ(c.GetTabs()[1]->selectedSubItem, 23);
}

TEST_F(ViewChooserTest, ArrowsAppearAtTheRightEndOnlyWhileTheTabsDoNotFit)
{
    Make({{10, IDS_TEST_TAB_ALPHA}, {11, IDS_TEST_TAB_BETA}});
    Show(400);
    const int total = strip->GetTotalWidth();
    ASSERT_LT(total, 400);
    EXPECT_FALSE(strip->AreArrowsShown());
    EXPECT_FALSE(strip->GetArrows().IsWindowVisible());

    Resize(total - 1);
    EXPECT_TRUE(strip->AreArrowsShown());
    EXPECT_TRUE(strip->GetArrows().IsWindowVisible());
    const int h = strip->GetHeight();
    EXPECT_EQ(ArrowsRect(), CRect(total - 1 - 2 * h, 0, total - 1, h))
        << "twice as wide as the strip is high";
    QoPumpFor(60);
    QoGrabClient(*strip).SaveFile(QoPictureFolder() + "/chooser-arrows.png", wxBITMAP_TYPE_PNG);

    Resize(total);
    EXPECT_FALSE(strip->AreArrowsShown());
    EXPECT_FALSE(strip->GetArrows().IsWindowVisible());
}

TEST_F(ViewChooserTest, AStripTooNarrowFromTheStartShowsItsArrows)
{
    Make({{10, IDS_TEST_TAB_ALPHA}, {11, IDS_TEST_TAB_BETA}, {12, IDS_TEST_TAB_LONG}});
    Show(60);
    EXPECT_TRUE(strip->AreArrowsShown());
    EXPECT_TRUE(strip->GetArrows().IsWindowVisible());
}

TEST_F(ViewChooserTest, ArrowsScrollTheFirstShownTabPastInvisibleOnes)
{
    TestChooser& c = Make({{10, IDS_TEST_TAB_ALPHA},
                           {11, IDS_TEST_TAB_BETA},
                           {12, IDS_TEST_TAB_GAMMA},
                           {13, IDS_TEST_TAB_LONG},
                           {14, IDS_TEST_TAB_ALPHA}});
    c.active = 10;
    Show(120);
    ASSERT_TRUE(c.AreArrowsShown());
    CSpinButtonCtrl& arrows = c.GetArrows();
    arrows.QoStep(1);
    EXPECT_EQ(c.GetFirstShown(), 1);
    EXPECT_EQ(c.HitTest(CPoint(1, 5), nullptr, false), 1) << "drawing and hits start at the first shown tab";

    // An invisible tab is skipped the way the arrows moved, both ways.
    c.specs[2].visible = false;
    arrows.QoStep(1);
    EXPECT_EQ(c.GetFirstShown(), 3);
    arrows.QoStep(-1);
    EXPECT_EQ(c.GetFirstShown(), 1);
    arrows.QoStep(1);
    EXPECT_EQ(c.GetFirstShown(), 3) << "the arrows do not stick at an invisible tab";

    // Hidden tabs at the end: the last shown one stays first.
    c.specs[4].visible = false;
    arrows.QoStep(1);
    EXPECT_EQ(c.GetFirstShown(), 3);
    arrows.QoStep(1);
    EXPECT_EQ(c.GetFirstShown(), 3);

    // The spin position and range follow the tabs.
    int low = -1, high = -1;
    arrows.GetRange32(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 4);
}

TEST_F(ViewChooserTest, ClicksOnTheArrowsScrollTheTabs)
{
    TestChooser& c = Make({{10, IDS_TEST_TAB_ALPHA}, {11, IDS_TEST_TAB_BETA}, {12, IDS_TEST_TAB_LONG}});
    c.active = 10;
    Show(120);
    ASSERT_TRUE(c.AreArrowsShown());
    const CRect arrows = ArrowsRect();
    wxUIActionSimulator input;
    auto click = [&](int x)
    {
        POINT p{x, arrows.top + arrows.Height() / 2};
        c.ClientToScreen(&p);
        input.MouseMove(p.x, p.y);
        QoPumpFor(30);
        input.MouseClick();
    };
    click(arrows.right - 4);
    ASSERT_TRUE(QoPumpUntil([&] { return c.GetFirstShown() == 1; })) << "the right arrow";
    click(arrows.right - 4);
    ASSERT_TRUE(QoPumpUntil([&] { return c.GetFirstShown() == 2; }));
    click(arrows.right - 4);
    QoPumpFor(100);
    EXPECT_EQ(c.GetFirstShown(), 2) << "the last tab is the last to come first";
    click(arrows.left + 4);
    ASSERT_TRUE(QoPumpUntil([&] { return c.GetFirstShown() == 1; })) << "the left arrow";
    EXPECT_TRUE(c.chosen.empty()) << "scrolling chooses nothing";
}

TEST_F(ViewChooserTest, TheActiveViewsTabIsScrolledIntoSight)
{
    TestChooser& c = Make({{10, IDS_TEST_TAB_ALPHA},
                           {11, IDS_TEST_TAB_BETA},
                           {12, IDS_TEST_TAB_GAMMA},
                           {13, IDS_TEST_TAB_LONG}});
    c.active = 10;
    // Room for the first tab beside the arrows, not for the long last one.
    ASSERT_TRUE(strip->Create());
    const int width = TabWidth(IDS_TEST_TAB_ALPHA, 0) + 2 * c.GetHeight() + 20;
    ASSERT_LT(width, TabWidth(IDS_TEST_TAB_LONG, 0));
    Resize(width);
    ASSERT_TRUE(c.AreArrowsShown());
    c.active = 13;
    c.SyncWithActiveView();
    EXPECT_EQ(c.GetCurrent(), 3);
    EXPECT_GT(c.GetFirstShown(), 0);
    const CPoint probe(width - ArrowsRect().Width() - 5, c.GetHeight() - 5);
    EXPECT_GE(c.HitTest(probe, nullptr, false), 3) << "the current tab reaches the spot left of the arrows";
    EXPECT_EQ(c.HitTest(CPoint(1, 5), nullptr, false), c.GetFirstShown());

    c.active = 11;
    c.SyncWithActiveView();
    EXPECT_EQ(c.GetFirstShown(), 1) << "a tab before the first shown one becomes the first";
}

class ChooserPaintTest : public ViewChooserTest
{
protected:
    wxImage Picture(const std::string& name)
    {
        wxImage image = QoPrintClient(*strip);
        image.SaveFile(QoPictureFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG);
        return image;
    }
    // Whether any pixel of the rectangle has the colour.
    static bool Has(const wxImage& image, const CRect& r, COLORREF colour)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (QoIsTextInk(QoImagePixel(image, x, y), colour))
                    return true;
        return false;
    }
};

TEST_F(ChooserPaintTest, LinesFramesAndTextColours)
{
    TestChooser& c =
        Make({{10, IDS_TEST_TAB_ALPHA}, {11, IDS_TEST_TAB_BETA, 16, true, false}, {12, IDS_TEST_TAB_LONG}});
    c.active = 10;
    Show(400);
    const wxImage image = Picture("chooser-tabs");
    const int H = c.GetHeight();
    const int w0 = TabWidth(IDS_TEST_TAB_ALPHA, 0);
    const int w1 = TabWidth(IDS_TEST_TAB_BETA, 16);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);

    EXPECT_EQ(QoImageRow(image, 0, 0, 400, kWhite), std::string(400, '#')) << "the white line at the top";
    EXPECT_EQ(QoImageRow(image, H - 1, 0, 400, kDarkFrame), std::string(400, '#')) << "the bottom line";
    // Separator after each tab: a light and a white column over the band.
    for (int x : {w0, w0 + 2 + w1})
    {
        EXPECT_EQ(QoImageColumn(image, x, 1, H - 1, kLightFrame), std::string(size_t(H - 2), '#')) << x;
        EXPECT_EQ(QoImageColumn(image, x + 1, 1, H - 1, kWhite), std::string(size_t(H - 2), '#')) << x;
    }
    // The current tab's double frame: light and white outside, dark and face inside.
    const int m = QoViewChooser::m;
    const int cx = w0 - 2 * m;
    const int cy = H - 3; // band height less one
    EXPECT_EQ(QoImagePixel(image, m, 3), kLightFrame);
    EXPECT_EQ(QoImagePixel(image, m + 3, 1), kLightFrame);
    EXPECT_EQ(QoImagePixel(image, m + cx - 1, 3), kWhite);
    EXPECT_EQ(QoImagePixel(image, m + 3, 1 + cy - 1), kWhite);
    EXPECT_EQ(QoImagePixel(image, m + 1, 4), kDarkFrame);
    EXPECT_EQ(QoImagePixel(image, m + 3, 2), kDarkFrame);
    EXPECT_EQ(QoImagePixel(image, m + cx - 2, 4), face);
    // Other tabs have no frame.
    EXPECT_EQ(QoImagePixel(image, w0 + 2 + m, 3), face);

    // Black text on the enabled tabs, grey and never black on the disabled one.
    EXPECT_TRUE(Has(image, CRect(0, 2, w0, H - 2), kBlack));
    const CRect disabled(w0 + 2, 2, w0 + 2 + w1, H - 2);
    EXPECT_TRUE(Has(image, disabled, kGreyText));
    EXPECT_FALSE(Has(image, disabled, kBlack));
    EXPECT_TRUE(
        Has(image, CRect(w0 + w1 + 4, 2, w0 + w1 + 4 + TabWidth(IDS_TEST_TAB_LONG, 0), H - 2), kBlack));
    // Nothing is drawn right of the last separator but the face.
    const int end = c.GetTotalWidth();
    EXPECT_FALSE(Has(image, CRect(end + 1, 1, 400, H - 1), kBlack));

    // The window shows what a full paint draws.
    QoPumpFor(60);
    wxImage screen = QoGrabClient(c);
    screen.SaveFile(QoPictureFolder() + "/chooser-tabs-screen.png", wxBITMAP_TYPE_PNG);
    int differences = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            differences += QoImagePixel(image, x, y) != QoImagePixel(screen, x, y) ? 1 : 0;
    EXPECT_EQ(differences, 0);
}

TEST_F(ChooserPaintTest, TheCurrentTabWithSubItemsShowsItsArrowInsideItsFrame)
{
    TestChooser& c = Make({{10, IDS_TEST_TAB_ALPHA}, {11, IDS_TEST_TAB_BETA}});
    c.active = 10;
    Show(400);
    c.AddSubItem(c.GetTabs()[0], 20, IDS_TEST_SUB_ONE);
    c.RecomputeTotalWidth();
    const wxImage image = Picture("chooser-arrow");
    const int H = c.GetHeight();
    const int w0 = TabWidth(IDS_TEST_TAB_ALPHA, 0);
    const int ax = w0 - 2 * QoViewChooser::m;
    const int ay = H / 2 - 1;
    // Rows of 7, 5, 3 and 1 black pixels: their right ends.
    EXPECT_EQ(QoImagePixel(image, ax + 6, ay), kBlack);
    EXPECT_NE(QoImagePixel(image, ax + 7, ay), kBlack);
    EXPECT_NE(QoImagePixel(image, ax + 6, ay - 1), kBlack);
    EXPECT_EQ(QoImagePixel(image, ax + 5, ay + 1), kBlack);
    EXPECT_NE(QoImagePixel(image, ax + 6, ay + 1), kBlack);
    EXPECT_EQ(QoImagePixel(image, ax + 3, ay + 3), kBlack);
    EXPECT_NE(QoImagePixel(image, ax + 3, ay + 4), kBlack);
    // The frame takes in the arrow: its white right edge lies 10 pixels further, the separator too.
    EXPECT_EQ(QoImagePixel(image, QoViewChooser::m + (w0 + 10 - 2 * QoViewChooser::m) - 1, 3), kWhite);
    EXPECT_EQ(QoImagePixel(image, w0 + 10, 3), kLightFrame);
    EXPECT_EQ(c.GetTotalWidth(), w0 + 10 + 2 + TabWidth(IDS_TEST_TAB_BETA, 0) + 2);
}

// A 16 x 16 icon: a red square with a transparent border of two pixels.
HICON MakeSquareIcon()
{
    QoMemorySurface mask(16, 16);
    mask.dc.FillSolidRect(2, 2, 12, 12, kBlack);
    QoMemorySurface colour(16, 16);
    colour.dc.FillSolidRect(0, 0, 16, 16, kBlack);
    colour.dc.FillSolidRect(2, 2, 12, 12, RGB(255, 0, 0));
    mask.dc.SelectObject(mask.old);
    colour.dc.SelectObject(colour.old);
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.bitmap.m_hObject),
                  static_cast<HBITMAP>(colour.bitmap.m_hObject)};
    HICON icon = CreateIconIndirect(&info);
    mask.dc.SelectObject(&mask.bitmap);
    colour.dc.SelectObject(&colour.bitmap);
    return icon;
}

TEST_F(ChooserPaintTest, IconsStandBeforeTheTextAndAnIconSizeWithoutIconWidensTheTab)
{
    // The same caption three times: without icon room, with room and no icon, with an icon.
    TestChooser& c = Make({{10, IDS_TEST_TAB_ALPHA},
                           {11, IDS_TEST_TAB_GAMMA},
                           {12, IDS_TEST_TAB_GAMMA, 16},
                           {13, IDS_TEST_TAB_GAMMA, 16}});
    HICON icon = MakeSquareIcon();
    c.icons[13] = icon;
    c.active = 10;
    Show(400);
    const wxImage image = Picture("chooser-icons");
    const int H = c.GetHeight();
    const int top = 1;
    const int bottom = H - 1;
    const int m = QoViewChooser::m;
    const int w0 = TabWidth(IDS_TEST_TAB_ALPHA, 0);
    const int plain = TabWidth(IDS_TEST_TAB_GAMMA, 0);
    const int roomy = TabWidth(IDS_TEST_TAB_GAMMA, 16);
    ASSERT_EQ(roomy, plain + 16);
    // The first black column of a tab's text, from the tab's left edge.
    auto firstInk = [&](int left, int width)
    {
        for (int x = left; x < left + width; ++x)
            for (int y = top + 1; y < bottom - 1; ++y)
                if (QoIsTextInk(QoImagePixel(image, x, y), kBlack))
                    return x - left;
        return -1;
    };
    const int x1 = w0 + 2;
    const int x2 = x1 + plain + 2;
    const int x3 = x2 + roomy + 2;
    const int reference = firstInk(x1, plain);
    ASSERT_GE(reference, 0);
    // Room without an icon: the text is centred over the whole tab, 8 pixels further in.
    EXPECT_EQ(firstInk(x2, roomy), reference + 8);
    // With the icon the text is centred in what the margin and the icon leave.
    EXPECT_EQ(firstInk(x3 + m + 16, roomy - m - 16), reference - m + m / 2);

    // The icon at the margin, centred across the band, its transparent border showing the face.
    const int iconTop = top + (bottom - top - 16) / 2;
    const int iconLeft = x3 + m;
    EXPECT_EQ(QoImagePixel(image, iconLeft + 8, iconTop + 8), RGB(255, 0, 0));
    EXPECT_EQ(QoImagePixel(image, iconLeft + 2, iconTop + 8), RGB(255, 0, 0));
    EXPECT_EQ(QoImagePixel(image, iconLeft + 1, iconTop + 8), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(QoImagePixel(image, iconLeft + 14, iconTop + 8), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(QoImagePixel(image, x2 + m + 2, iconTop + 8), GetSysColor(COLOR_BTNFACE))
        << "no icon, no picture";
    strip.reset();
    DestroyIcon(icon);
}

TEST_F(ViewChooserTest, TipsShowForTabsThatHaveOneAndGoWhenThePointerLeavesTheRow)
{
    TestChooser& c = Make({{10, IDS_TEST_TAB_ALPHA}, {11, IDS_TEST_TAB_BETA}});
    c.tips[11] = u"Beta's tip";
    Show(400);
    const int x1 = TabWidth(IDS_TEST_TAB_ALPHA, 0) + 2;
    c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    EXPECT_FALSE(c.GetToolTip().visible) << "no tip for the first tab";
    // The tip shows only while the pointer itself is over the strip when the delay ends.
    POINT over{x1 + 5, 6};
    c.ClientToScreen(&over);
    wxUIActionSimulator().MouseMove(over.x, over.y);
    QoPumpFor(30);
    c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x1 + 5, 6));
    EXPECT_EQ(c.GetToolTip().GetOwner(), &c);
    EXPECT_EQ(c.GetToolTip().GetText(), u"Beta's tip");
    EXPECT_EQ(c.GetToolTip().GetTitle(), u"Title");
    EXPECT_TRUE(c.GetToolTip().balloon);
    ASSERT_TRUE(QoPumpUntil([&] { return c.GetToolTip().visible; }, 5000)) << "shown after its delay";

    // Along the same row nothing changes; off the row the tip goes.
    c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    EXPECT_TRUE(c.GetToolTip().visible);
    c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
    EXPECT_FALSE(c.GetToolTip().visible);
    EXPECT_TRUE(c.GetToolTip().GetText().IsEmpty());
}
} // namespace
