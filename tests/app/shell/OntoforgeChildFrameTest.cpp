// The document frame with its view chooser, in the program's own process: the strip along the
// bottom under the view, its tabs following the document's view kind, the tab without a view
// switching nothing, and the view kind reported to the UI manager's call point.

#include <gtest/gtest.h>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeViewChooser.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "platform/mfc/WinApp.h"
#include "tests/app/shell/TextViewFrameFixture.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
class ChildFrameTest : public TextViewFrameFixture
{
protected:
    ChildFrameTest() : TextViewFrameFixture(u"FrameTest", 700, 500) {}

    void TearDown() override
    {
        OntoforgeChildFrame::SetViewKindHook(nullptr);
        TextViewFrameFixture::TearDown();
    }

    // A document showing the view kind, in a frame of its own.
    OntoforgeChildFrame* Open(int viewKind, OntoforgeDoc** made = nullptr)
    {
        auto* doc = dynamic_cast<OntoforgeDoc*>(docTemplate->CreateNewDocument());
        if (doc == nullptr)
            return nullptr;
        doc->SetTitle(u"sample.rdf");
        doc->SetViewKind(viewKind);
        CFrameWnd* frame = docTemplate->CreateNewFrame(doc, nullptr);
        if (frame == nullptr)
            return nullptr;
        docTemplate->InitialUpdateFrame(frame, doc, TRUE);
        QoPumpFor(40);
        if (made != nullptr)
            *made = doc;
        return dynamic_cast<OntoforgeChildFrame*>(frame);
    }

    static CRect RectIn(CWnd* window, CWnd* parent)
    {
        CRect r;
        window->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        return r;
    }

    static void Click(OntoforgeViewChooser* chooser, int tab)
    {
        // The middle of the tab: tabs lie side by side with two pixels between them.
        int x = 0;
        for (int i = 0; i < tab; ++i)
        {
            QoViewChooserItem* item = chooser->GetTabs()[size_t(i)];
            x += chooser->TabWidth(item->icon, item->iconSize, item->text) + 2;
        }
        QoViewChooserItem* item = chooser->GetTabs()[size_t(tab)];
        x += chooser->TabWidth(item->icon, item->iconSize, item->text) / 2;
        const LPARAM at = MAKELPARAM(x, chooser->GetHeight() / 2);
        chooser->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        chooser->SendMessage(WM_LBUTTONUP, 0, at);
    }
};

TEST_F(ChildFrameTest, TheStripRunsAlongTheBottomUnderTheView)
{
    OntoforgeChildFrame* frame = Open(1);
    ASSERT_NE(frame, nullptr);
    OntoforgeViewChooser* chooser = frame->GetViewChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(frame->GetActiveView(), nullptr);
    CRect client;
    frame->GetClientRect(&client);
    ASSERT_GT(client.Height(), chooser->GetHeight());
    const int h = chooser->GetHeight();
    EXPECT_EQ(RectIn(chooser, frame), CRect(0, client.bottom - h, client.right, client.bottom));
    EXPECT_EQ(RectIn(frame->GetActiveView(), frame), CRect(0, 0, client.right, client.bottom - h));

    // Tabs "Text" (0) and "RDF/OWL" (2), both with room for an icon; the text view lights "Text".
    ASSERT_EQ(chooser->GetTabs().size(), 2u);
    EXPECT_EQ(chooser->GetTabs()[0]->text, u"Text");
    EXPECT_EQ(chooser->GetTabs()[0]->id, 0);
    EXPECT_EQ(chooser->GetTabs()[0]->secondId, 1);
    EXPECT_EQ(chooser->GetTabs()[1]->text, u"RDF/OWL");
    EXPECT_EQ(chooser->GetTabs()[1]->id, 2);
    EXPECT_EQ(chooser->GetTabs()[1]->secondId, 3);
    for (QoViewChooserItem* tab : chooser->GetTabs())
    {
        EXPECT_EQ(tab->iconSize, 16);
        EXPECT_EQ(tab->icon, nullptr);
    }
    EXPECT_EQ(chooser->GetCurrent(), 0);

    // A larger frame: the strip stays at the bottom at its own height.
    main->MoveWindow(20, 20, 800, 600);
    QoPumpFor(60);
    frame->GetClientRect(&client);
    EXPECT_EQ(RectIn(chooser, frame), CRect(0, client.bottom - h, client.right, client.bottom));
    EXPECT_EQ(RectIn(frame->GetActiveView(), frame).bottom, client.bottom - h);
}

TEST_F(ChildFrameTest, AFrameLowerThanTheStripLeavesTheViewOnePixel)
{
    OntoforgeChildFrame* frame = Open(1);
    ASSERT_NE(frame, nullptr);
    // The layout of a client lower than the strip, as the frame lays it out after a resize.
    frame->QoGetWxWindow()->SetClientSize(300, 5);
    frame->RecalcLayout();
    CRect client;
    frame->GetClientRect(&client);
    ASSERT_EQ(client.Height(), 5);
    CRect view = RectIn(frame->GetActiveView(), frame);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(view.Height(), 1);
}

TEST_F(ChildFrameTest, TabIdsFollowTheDocumentsViewKind)
{
    OntoforgeDoc* doc = nullptr;
    OntoforgeChildFrame* frame = Open(1, &doc);
    ASSERT_NE(frame, nullptr);
    OntoforgeViewChooser* chooser = frame->GetViewChooser();
    const struct
    {
        int viewKind;
        int tabId;
    } cases[] = {{0, 1}, {1, 0}, {2, 4}, {3, 2}, {6, 3}, {10, -1}, {4, -1}, {-1, -1}};
    for (const auto& c : cases)
    {
        doc->SetViewKind(c.viewKind);
        EXPECT_EQ(chooser->GetCurrentTabId(), c.tabId) << "view kind " << c.viewKind;
    }
    // Only the two views light a tab.
    doc->SetViewKind(3);
    chooser->SyncWithActiveView();
    EXPECT_EQ(chooser->GetCurrent(), 1);
    doc->SetViewKind(1);
    chooser->SyncWithActiveView();
    EXPECT_EQ(chooser->GetCurrent(), 0);
}

TEST_F(ChildFrameTest, AViewKindNeitherTextNorModelShowsNoSelectedTab)
{
    for (int kind : {0, 2, 6})
    {
        OntoforgeChildFrame* frame = Open(kind);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetViewChooser()->GetCurrent(), -1) << "view kind " << kind;
    }
}

TEST_F(ChildFrameTest, TheModelTabSwitchesNothingUntilThatViewExists)
{
    OntoforgeDoc* doc = nullptr;
    OntoforgeChildFrame* frame = Open(1, &doc);
    ASSERT_NE(frame, nullptr);
    OntoforgeViewChooser* chooser = frame->GetViewChooser();
    std::vector<int> reported;
    OntoforgeChildFrame::SetViewKindHook(
        [&](OntoforgeChildFrame* f, int kind)
        {
            EXPECT_EQ(f, frame);
            reported.push_back(kind);
        });
    Click(chooser, 1);
    EXPECT_EQ(doc->GetViewKind(), 1);
    EXPECT_EQ(chooser->GetCurrent(), 0) << "the strip stays on the view shown";
    EXPECT_FALSE(doc->ShowModelOnly());
    Click(chooser, 0);
    EXPECT_EQ(doc->GetViewKind(), 1);
    EXPECT_EQ(chooser->GetCurrent(), 0);
    EXPECT_TRUE(reported.empty()) << "no switch happened";

    // The text view shown anew (a document before its first view): the strip and the hook follow.
    doc->SetViewKind(10);
    EXPECT_TRUE(doc->ShowTextOnly());
    EXPECT_EQ(doc->GetViewKind(), 1);
    EXPECT_EQ(chooser->GetCurrent(), 0);
    EXPECT_EQ(reported, std::vector<int>{1});
}

TEST_F(ChildFrameTest, ActivatingAFrameReportsItsViewKind)
{
    OntoforgeChildFrame* first = Open(1);
    OntoforgeChildFrame* second = Open(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<std::pair<OntoforgeChildFrame*, int>> reported;
    OntoforgeChildFrame::SetViewKindHook([&](OntoforgeChildFrame* f, int kind)
                                         { reported.emplace_back(f, kind); });
    // The activation is reported when the toolkit has delivered it: a loaded machine takes longer.
    main->MDIActivate(first);
    QoPumpUntil([&] { return !reported.empty() && reported.back().first == first; }, 10000);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), std::make_pair(first, 1));
    main->MDIActivate(second);
    QoPumpUntil([&] { return reported.back().first == second; }, 10000);
    EXPECT_EQ(reported.back(), std::make_pair(second, 1));
}
} // namespace
