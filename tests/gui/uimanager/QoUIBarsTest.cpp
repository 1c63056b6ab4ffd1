// The manager's toolbars on a real frame: made from lists and resources, their defaults put back,
// shown and hidden per kind of view; and the captions of menu buttons.

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>

#include "gui/uimanager/OntoforgeUIManager.h"
#include "gui/uimanager/QoUIBars.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "gui/uimanager/QoUIVisualManager.h"
#include "tests/gui/uimanager/UIManagerTestSupport.h"
#include "tests/support/GuiTestSupport.h"

namespace ui_bars_test
{
// The frame that the fixture docks its toolbars on. It lets toolbars dock and keeps the id sent
// with each toolbar reset message, so a test can check which bars announced new buttons and how
// often.
class Frame : public CMDIFrameWndEx
{
public:
    // Ids in order of arrival. Creating a bar adds to it as well, so a test interested in a later
    // message clears it first.
    std::vector<WPARAM> resets;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create)
    {
        // The base class has to build the window before docking can be enabled on it; -1 makes the
        // creation fail, which the assertion on LoadFrame in SetUp then reports.
        if (CMDIFrameWndEx::OnCreate(create) == -1)
            return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        return 0;
    }
    LRESULT OnResetToolBar(WPARAM id, LPARAM)
    {
        resets.push_back(id);
        return 0;
    }
};

// The reset message has a number registered at run time, not a constant, so it needs
// ON_REGISTERED_MESSAGE and not ON_MESSAGE.
BEGIN_MESSAGE_MAP(Frame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_REGISTERED_MESSAGE(AFX_WM_RESETTOOLBAR, OnResetToolBar)
END_MESSAGE_MAP()

class QoUIBarsTest : public testing::Test
{
protected:
    // The order matters: the frame exists and is the workspace's main window before the manager is
    // initialized with that workspace and given the frame. The pump at the end lets pending window
    // events run before the test body starts.
    void SetUp() override
    {
        frame = new Frame;
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        frame->ShowWindow(SW_SHOW);
        workspace.m_pMainWnd = frame;
        manager = std::make_unique<OntoforgeUIManager>();
        workspace.manager = manager.get();
        manager->Initialize(&workspace);
        manager->SetMainFrame(frame);
        QoPumpFor(20);
    }
    // The workspace lets go of the frame before it is destroyed, and the manager outlives the
    // frame's destruction and the events that follow. The final reset does nothing when a test has
    // already dropped the manager itself.
    void TearDown() override
    {
        workspace.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        QoPumpFor(20);
        manager.reset();
    }
    // An empty button list is passed as a null pointer with count 0, so the buttons come from the
    // resource; with a list, callers pass resource 0. The result is looked up by id and is null
    // when no bar was made, so callers assert on it.
    QoUIToolBar* MakeBar(UINT id, UINT resource, const std::vector<UINT>& buttons = {})
    {
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(manager->CreateToolBar(frame, nullptr, QoString(u"Bar"), id, resource,
                                           buttons.empty() ? nullptr : buttons.data(), buttons.size(), 0,
                                           nullptr, true, nullptr));
        return manager->FindToolBar(id);
    }
    // Writes a separator as 0, the same form MakeBar takes, so {32873, 0, 60999} can be compared
    // directly. The bar must not be null.
    std::vector<UINT> Ids(CMFCToolBar* bar)
    {
        std::vector<UINT> ids;
        for (int i = 0; i < bar->GetCount(); ++i)
            ids.push_back(bar->GetButton(i)->IsSeparator() ? 0 : bar->GetItemID(i));
        return ids;
    }

    // Declared first and so destroyed last: the sandbox is still in place while the workspace and
    // the manager are taken down.
    RegistrySandbox sandbox;
    TestUIWorkspace workspace{u"UI_bars"};
    Frame* frame = nullptr;
    std::unique_ptr<OntoforgeUIManager> manager;
};

TEST_F(QoUIBarsTest, AToolBarFromAListHasItsSeparatorsAndNoImageWhereTheCollectionHasNone)
{
    // 32873 has an image from toolbar 168 of the collection; 60999 has none.
    QoUIToolBar* bar = MakeBar(59500, 0, {32873, 0, 60999});
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(3, bar->GetCount());
    EXPECT_GE(bar->GetButton(0)->GetImage(), 0);
    EXPECT_TRUE(bar->GetButton(1)->IsSeparator());
    EXPECT_EQ(-1, bar->GetButton(2)->GetImage());
    // Exactly one message for one new bar. Made without a resource, the bar reports its own id,
    // 59500; a bar with a resource reports the resource id, as the restore test shows with 170.
    EXPECT_EQ((std::vector<WPARAM>{59500}), frame->resets) << "the frame hears of the new buttons";
    EXPECT_TRUE(bar->restorable);
    // The separator counts as a saved button too.
    EXPECT_EQ(3u, bar->GetSavedCount());
    EXPECT_EQ(32959, bar->GetCustomizeCommand());
    EXPECT_TRUE(frame->GetDockingManager()->IsPaneDocked(bar));

    // From a resource; a name the edition hides, or no frame, makes nothing.
    QoUIToolBar* classes = MakeBar(59403, 168);
    ASSERT_NE(nullptr, classes);
    EXPECT_EQ((std::vector<UINT>{32873, 32874, 32875, 32876, 32877, 32878, 32879}), Ids(classes));
    // The bar's name is "Classes" and the list says "CLASSES", so this also checks that the match
    // ignores case.
    const std::vector<QoString> hidden{QoString(u"CLASSES")};
    EXPECT_FALSE(manager->CreateToolBar(frame, &hidden, QoString(u"Classes"), 59600, 168, nullptr, 0, 0,
                                        nullptr, true, nullptr));
    EXPECT_FALSE(manager->CreateToolBar(nullptr, nullptr, QoString(u"Misc"), 59601, 172, nullptr, 0, 0,
                                        nullptr, true, nullptr));
    EXPECT_EQ(nullptr, manager->FindToolBar(59600));
    EXPECT_EQ(nullptr, manager->FindToolBar(59601));
    // Only 59500 and 59403 remain; the two refused calls left no entry behind.
    EXPECT_EQ(2u, manager->GetBars().size());
}

TEST_F(QoUIBarsTest, RestoringPutsBackTheDefaultsOfTheLastSave)
{
    QoUIToolBar* bar = MakeBar(59404, 170);
    ASSERT_NE(nullptr, bar);
    const std::vector<UINT> defaults = Ids(bar);
    // The bar is made to differ from its resource before saving, so that restoring the saved
    // buttons can't be confused with reloading the resource.
    bar->RemoveButton(0);
    bar->InsertButton(CMFCToolBarButton(32890, -1));
    // A second save replaces the first without doubling it.
    bar->SaveDefaultButtons();
    bar->SaveDefaultButtons();
    const std::vector<UINT> saved = Ids(bar);
    ASSERT_NE(defaults, saved);
    // Emptied, so whatever Ids finds after the restore can only have come from the saved buttons.
    bar->RemoveAllButtons();
    frame->resets.clear();
    EXPECT_TRUE(bar->RestoreOriginalState());
    EXPECT_EQ(saved, Ids(bar));
    EXPECT_EQ((std::vector<WPARAM>{170}), frame->resets) << "with the bar's resource id";

    // A bar without saved buttons is left empty.
    QoUIToolBar empty;
    empty.RestoreDefaultButtons(true);
    EXPECT_EQ(0, empty.GetCount());
}

TEST_F(QoUIBarsTest, ViewsShowAndHideTheRealToolBars)
{
    for (UINT id : OntoforgeUIManager::kToolBars)
        ASSERT_NE(nullptr, MakeBar(id, 128));
    manager->CreateModificationSets();
    manager->CreateBars();
    // A reference, not a copy: the last check reads through it what the manager has stored for the
    // text view by then.
    const auto& text = manager->FindViewEntry(OntoforgeUIManager::kTextView)->toolBarStates->states;
    manager->viewsEnabled = true;
    manager->ActivateView(OntoforgeUIManager::kRDFView);
    for (UINT id : OntoforgeUIManager::kToolBars)
        EXPECT_TRUE(manager->FindToolBar(id)->IsVisible()) << id << " shown the first time";
    // Two rows: "Main", "View options"; "Classes", "Misc", "Properties".
    CDockingManager* docking = frame->GetDockingManager();
    // Only equality of rows is compared, since the grouping matters here and not the row numbers.
    auto row = [&](UINT id) { return docking->QoGetInfo(manager->FindToolBar(id))->dock_row; };
    EXPECT_EQ(row(59392), row(59402));
    EXPECT_EQ(row(59403), row(59405));
    EXPECT_EQ(row(59403), row(59404));
    EXPECT_NE(row(59392), row(59403));

    // Shown the first time, a view gets the default arrangement; then the user hides two toolbars.
    manager->ActivateView(OntoforgeUIManager::kTextView);
    for (UINT id : OntoforgeUIManager::kToolBars)
        EXPECT_TRUE(manager->FindToolBar(id)->IsVisible()) << id;
    // Hidden through the frame, not the manager, as a user would do it. The manager has to pick up
    // the change itself when the view is left.
    for (UINT id : {59392u, 59403u})
        frame->ShowPane(manager->FindToolBar(id), FALSE, FALSE, TRUE);

    manager->ActivateView(OntoforgeUIManager::kRDFView);
    for (UINT id : OntoforgeUIManager::kToolBars)
        EXPECT_TRUE(manager->FindToolBar(id)->IsVisible()) << id << " visible in this view";
    manager->ActivateView(OntoforgeUIManager::kTextView);
    EXPECT_FALSE(manager->FindToolBar(59392)->IsVisible()) << "hidden by the user in this view";
    EXPECT_FALSE(manager->FindToolBar(59403)->IsVisible());
    EXPECT_TRUE(manager->FindToolBar(59404)->IsVisible());
    // The hidden state is also in the view's stored states, not just on the window.
    EXPECT_FALSE(text.at(59403).visible);
}

// A switch shows and hides several toolbars: the frame is laid out once for all of them, and the
// toolbars end as the view wants them; the first show docks them anew in its two rows.
TEST_F(QoUIBarsTest, AViewSwitchLaysTheFrameOutOnce)
{
    for (UINT id : OntoforgeUIManager::kToolBars)
        ASSERT_NE(nullptr, MakeBar(id, 128));
    manager->CreateModificationSets();
    manager->CreateBars();
    manager->viewsEnabled = true;
    ASSERT_TRUE(frame->IsWindowVisible());
    CDockingManager* docking = frame->GetDockingManager();
    manager->ActivateView(OntoforgeUIManager::kRDFView);
    auto row = [&](UINT id) { return docking->QoGetInfo(manager->FindToolBar(id))->dock_row; };
    EXPECT_EQ(row(59392), row(59402)) << "placed by where the neighbour is shown";
    EXPECT_EQ(row(59403), row(59405));
    EXPECT_NE(row(59392), row(59403));
    // Both views have now been activated once, so the loop below measures plain switches without
    // the first arrangement.
    manager->ActivateView(OntoforgeUIManager::kTextView);
    // Hidden in the text view only, which gives every switch below two toolbars to change.
    for (UINT id : {59403u, 59404u})
        frame->ShowPane(manager->FindToolBar(id), FALSE, FALSE, TRUE);

    // The text view is active on entry, so starting with the RDF view makes each of the four
    // passes a real change of view.
    for (int i = 0; i < 4; ++i)
    {
        const int32_t view = i % 2 == 0 ? OntoforgeUIManager::kRDFView : OntoforgeUIManager::kTextView;
        // Read anew in each pass. If each of the two changing toolbars caused its own layout, the
        // count would rise by more than one.
        const int before = docking->QoGetLayoutCount();
        manager->ActivateView(view);
        EXPECT_EQ(before + 1, docking->QoGetLayoutCount()) << "view " << view;
        for (UINT id : {59403u, 59404u})
            EXPECT_EQ(view == OntoforgeUIManager::kRDFView, manager->FindToolBar(id)->IsVisible())
                << id << " in view " << view;
        EXPECT_TRUE(manager->FindToolBar(59392)->IsVisible());
    }
    // No layout is left waiting afterwards.
    const int before = docking->QoGetLayoutCount();
    // A layout still pending would be carried out here and raise the count.
    docking->QoFlushLayout();
    EXPECT_EQ(before, docking->QoGetLayoutCount());
}

TEST_F(QoUIBarsTest, UserButtonsOutliveTheImagesOfAManagerThatIsGone)
{
    ASSERT_EQ(&manager->GetUserImages(), CMFCToolBar::GetUserImages());
    ASSERT_GT(manager->GetUserImages().GetCount(), 0);
    // A toolbar of the frame's own, not the manager's, with a button drawn from the user images.
    auto* bar = new CMFCToolBar;
    ASSERT_TRUE(
        bar->CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(1, 1, 1, 1), 59550));
    // Image 0 with the last argument TRUE means the first of the user images, not of the bar's
    // own.
    bar->InsertButton(CMFCToolBarButton(60998, 0, u"User", TRUE));
    bar->AdjustLayout();
    frame->DockPane(bar);
    QoPumpFor(20);

    // The manager goes first: its images are no longer the toolbars'.
    workspace.manager = nullptr;
    // The workspace's pointer is cleared first so that it never refers to a destroyed manager.
    manager.reset();
    EXPECT_EQ(nullptr, CMFCToolBar::GetUserImages());
    // Laid out again (under the address sanitizer a freed list would be read here).
    bar->AdjustLayout();
    QoPumpFor(20);
    EXPECT_EQ(1, bar->GetCount());
    // The test created this bar itself and deletes it while the frame still exists; TearDown
    // destroys the frame later.
    delete bar;

    // A list that goes while registered unregisters itself.
    {
        // The inner scope ends the list's life while it is still registered. Its destructor must
        // clear the shared pointer, or toolbars would go on using a dead list.
        CMFCToolBarImages images;
        ASSERT_TRUE(images.Load(10200));
        ASSERT_TRUE(CMFCToolBar::SetUserImages(&images));
        EXPECT_EQ(&images, CMFCToolBar::GetUserImages());
    }
    EXPECT_EQ(nullptr, CMFCToolBar::GetUserImages());
    // An empty list is refused.
    CMFCToolBarImages empty;
    EXPECT_FALSE(CMFCToolBar::SetUserImages(&empty));
    EXPECT_EQ(nullptr, CMFCToolBar::GetUserImages());
}

TEST(QoUIMenuButtonText, DoubledAmpersandsStayOneAndTheAccessKeyIsDrawnUnderlined)
{
    // A caption with its ampersands and the text expected without them. In "a&&&b" the first two
    // make one ampersand and the third marks the b, giving "a&b"; a lone ampersand at the end
    // marks nothing and is dropped.
    struct Row
    {
        const char16_t* caption;
        const char16_t* stripped;
    } const rows[] = {{u"Save && E&xit", u"Save & Exit"},
                      {u"&File", u"File"},
                      {u"a&&&b", u"a&b"},
                      {u"&&", u"&"},
                      {u"end&", u"end"},
                      {u"", u""}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(QoString(row.stripped), QoUIStripMenuText(QoString(row.caption)));
        QoUIToolBarMenuButtonDC dc(nullptr, QoString(row.caption));
        // Given the stripped text, the drawing context answers with the caption it was built from,
        // ampersands included, so the access key can be underlined.
        const auto chosen = dc.ChooseText(row.stripped, int(std::u16string(row.stripped).size()));
        EXPECT_EQ(QoString(row.caption), QoString(chosen.first)) << "the full caption is drawn";
    }
    QoUIToolBarMenuButtonDC dc(nullptr, QoString(u"Save && E&xit"));
    // The trailing blank makes this 12 characters against the 11 of the stripped caption, so a
    // near match must not be replaced.
    const char16_t* other = u"Save & Exit ";
    EXPECT_EQ(other, dc.ChooseText(other, 12).first) << "another text is drawn as given";
}

TEST(QoUIVisualManagerColours, TextOnTheCommandListBackground)
{
    // The limit lies between 0xC0 and 0xC1: with all three channels at 0xC0 the text is still
    // white, while a single channel at 0xC1, tried in the lowest and the highest byte, turns it
    // black.
    EXPECT_EQ(0xFFFFFFu, QoUIVisualManager::CommandListTextColour(0xC0C0C0));
    EXPECT_EQ(0u, QoUIVisualManager::CommandListTextColour(0x0000C1));
    EXPECT_EQ(0u, QoUIVisualManager::CommandListTextColour(0xC10000));
    EXPECT_EQ(0xFFFFFFu, QoUIVisualManager::CommandListTextColour(0));
}
} // namespace ui_bars_test
