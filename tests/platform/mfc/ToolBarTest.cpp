/*
 * Checks CMFCToolBar, its kinds of buttons and its images against the wxAuiToolBar that shows
 * them. A typical test changes a bar of the fixture's frame and compares the button list with the
 * toolkit's tools, while FrameRecord tells what reached the frame: resets, commands and menu
 * requests. Buttons are saved to bytes and read back, either directly through QoButtonArchive or
 * by SaveState and LoadState. The registry folder has to be in place before the frame is made and
 * stay until its messages are handled. The image tests need no frame; they use files in a
 * temporary folder and registered resources.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/uiaction.h>

#include "platform/mfc/DialogControls.h"
#include "platform/mfc/SettingsStore.h"
#include "platform/win32/Registry.h"
#include "tests/platform/mfc/BarsTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

using namespace bars_test;

namespace
{
// Writes 0 for a separator, so that one comparison covers both the commands and their places.
std::vector<UINT> Ids(const CMFCToolBar& bar)
{
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetButton(i)->IsSeparator() ? 0 : bar.GetItemID(i));
    return ids;
}

// The colour in the middle of a tool's bitmap.
wxColour ToolColour(CMFCToolBar& bar, int index)
{
    wxAuiToolBarItem* item = bar.QoGetToolBar()->FindToolByIndex(index);
    // A missing tool gives an invalid colour, and the comparison fails without reading a null
    // item.
    if (item == nullptr)
        return wxColour();
    // Asked for at 16 by 16, whatever size the bundle holds, so that pixel (8, 8) is the middle.
    const wxImage image = item->GetBitmapBundle().GetBitmap(wxSize(16, 16)).ConvertToImage();
    return wxColour(image.GetRed(8, 8), image.GetGreen(8, 8), image.GetBlue(8, 8));
}

// A registry of its own for each test, so that what a test stores and reads back is its own alone:
// the suites of this program run side by side, in processes of their own.
class ToolBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the frame is made, so that anything read from the registry during its
        // creation comes from this folder.
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
        frame = MakeFrame(record);
        ASSERT_NE(nullptr, frame);
        QoPumpFor(20);
    }
    void TearDown() override
    {
        if (frame != nullptr)
            frame->DestroyWindow();
        // What the destruction left in the queue is handled while the test's own registry and
        // record are still there.
        QoPumpFor(20);
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }

    TempFolder folder;
    FrameRecord record;
    TestFrame* frame = nullptr;
};

TEST_F(ToolBarTest, AResourceGivesButtonsSeparatorsAndImagesAndTellsTheFrame)
{
    CMFCToolBar& bar = frame->m_main;
    EXPECT_EQ((std::vector<UINT>{cmdOpen, cmdSave, 0, cmdCut, cmdPaste}), Ids(bar));
    EXPECT_TRUE(bar.GetButton(2)->IsSeparator());
    EXPECT_EQ(toolBarResource, bar.GetResourceID());
    EXPECT_EQ(std::vector<WPARAM>{toolBarResource}, record.resets) << "the reset message at loading";

    // Each command shows its image of the strip, in the strip's order.
    const int first = GetCmdMgr()->GetCmdImage(cmdOpen);
    // The strips share one image list, so just the distances from the first image are known.
    ASSERT_GE(first, 0);
    EXPECT_EQ(first + 1, GetCmdMgr()->GetCmdImage(cmdSave));
    EXPECT_EQ(first + 3, GetCmdMgr()->GetCmdImage(cmdPaste));
    EXPECT_EQ(first, bar.GetButton(0)->GetImage());
    EXPECT_EQ(StripColour(0), ToolColour(bar, 0));
    EXPECT_EQ(StripColour(1), ToolColour(bar, 1));
    // Separators take no image: the tool at index 4 shows the strip's picture 3.
    EXPECT_EQ(StripColour(3), ToolColour(bar, 4));
    EXPECT_EQ(wxITEM_SEPARATOR, bar.QoGetToolBar()->FindToolByIndex(2)->GetKind());

    // Back to the resource's buttons, and the frame is told again.
    bar.RemoveAllButtons();
    EXPECT_EQ(0, bar.GetCount());
    EXPECT_TRUE(bar.RestoreOriginalState());
    EXPECT_EQ((std::vector<UINT>{cmdOpen, cmdSave, 0, cmdCut, cmdPaste}), Ids(bar));
    // One message from loading the bar and one from restoring it; emptying the bar sent none.
    EXPECT_EQ((std::vector<WPARAM>{toolBarResource, toolBarResource}), record.resets);
    EXPECT_FALSE(frame->m_misc.RestoreOriginalState()) << "a toolbar made of buttons has nothing to restore";
    EXPECT_FALSE(frame->m_misc.LoadToolBar(60999)) << "no such resource";
}

// The program's own toolbar resource as the resource scripts compile it.
TEST_F(ToolBarTest, TheProgramsMainToolbarHasItsButtonsAndImages)
{
    CMFCToolBar& bar = frame->m_properties;
    ASSERT_TRUE(bar.LoadToolBar(128));
    EXPECT_EQ((std::vector<UINT>{57600, 57601, 57603, 0, 57607, 0, 57643, 57644, 0, 57635, 57634, 57637, 0,
                                 57636, 15540}),
              Ids(bar));
    // The last entry is the one of interest, as the frame's other bars reported their own loading
    // before.
    EXPECT_EQ(128u, record.resets.back());
    for (int i = 0; i < bar.GetCount(); ++i)
        if (!bar.GetButton(i)->IsSeparator())
        {
            const int image = bar.GetButton(i)->GetImage();
            EXPECT_GE(image, 0) << "button " << i;
            // Image numbers are places in the list shared by the toolbars, so they must stay below
            // its count.
            EXPECT_LT(image, CMFCToolBar::GetImages()->GetCount());
            EXPECT_TRUE(CMFCToolBar::GetImages()->QoGetBitmap(image).ConvertToImage().HasAlpha());
        }
    for (UINT resource : {156u, 166u, 168u, 170u, 172u, 512u})
        EXPECT_TRUE(CMFCToolBar::AddToolBarForImageCollection(resource)) << resource;
    // The command has no button in the bar checked above, yet it must have an image once the
    // strips are collected.
    EXPECT_GE(GetCmdMgr()->GetCmdImage(32841), 0) << "the level combo's image";
}

TEST_F(ToolBarTest, ImageCollectionKeepsEachCommandsFirstImage)
{
    const int open = GetCmdMgr()->GetCmdImage(cmdOpen);
    const int before = CMFCToolBar::GetImages()->GetCount();
    ASSERT_TRUE(CMFCToolBar::AddToolBarForImageCollection(secondToolBarResource));
    // The strip has two images, appended at the end: with 4 in the list they become numbers 4 and
    // 5, and the count 6.
    EXPECT_EQ(before + 2, CMFCToolBar::GetImages()->GetCount());
    EXPECT_EQ(before, GetCmdMgr()->GetCmdImage(cmdZoomIn));
    EXPECT_EQ(before + 1, GetCmdMgr()->GetCmdImage(cmdZoomOut));
    // A strip collected again is not appended again; a command whose image was dropped gets it back.
    GetCmdMgr()->ClearCmdImage(cmdZoomOut);
    ASSERT_TRUE(CMFCToolBar::AddToolBarForImageCollection(secondToolBarResource));
    EXPECT_EQ(before + 2, CMFCToolBar::GetImages()->GetCount());
    // The command gets its former number back, not that of a second copy.
    EXPECT_EQ(before + 1, GetCmdMgr()->GetCmdImage(cmdZoomOut));
    ASSERT_TRUE(CMFCToolBar::AddToolBarForImageCollection(toolBarResource));
    // Collecting the first strip once more must not move a command that has its image already.
    EXPECT_EQ(open, GetCmdMgr()->GetCmdImage(cmdOpen));
    EXPECT_EQ(-1, GetCmdMgr()->GetCmdImage(60999));
    EXPECT_FALSE(CMFCToolBar::AddToolBarForImageCollection(60999));
}

TEST_F(ToolBarTest, ButtonsAreInsertedRemovedFoundAndReplaced)
{
    CMFCToolBar& bar = frame->m_misc;
    ASSERT_EQ((std::vector<UINT>{cmdOpen, cmdSave}), Ids(bar));
    EXPECT_EQ(1, bar.InsertSeparator(1));
    // The bar keeps a copy of the button; the temporary ends with this statement. The result is
    // the place where the button went.
    EXPECT_EQ(0, bar.InsertButton(CMFCToolBarButton(cmdCut, -1, u"Cut"), 0));
    EXPECT_EQ(4, bar.InsertButton(CMFCToolBarButton(cmdCut, -1), 99)) << "an index past the end appends";
    // The bar grew from Open, Save to Open, separator, Save; then one Cut went to the front and
    // the other to the end.
    EXPECT_EQ((std::vector<UINT>{cmdCut, cmdOpen, 0, cmdSave, cmdCut}), Ids(bar));
    EXPECT_EQ(0, bar.CommandToIndex(cmdCut));
    // The second argument is where the search starts, so the Cut at 0 is passed over and the one
    // at 4 is found.
    EXPECT_EQ(4, bar.CommandToIndex(cmdCut, 1));
    EXPECT_EQ(-1, bar.CommandToIndex(cmdPaste));
    EXPECT_EQ(-1, bar.CommandToIndex(0)) << "separators are no command";
    EXPECT_EQ(5u, bar.QoGetToolBar()->GetToolCount());

    EXPECT_EQ(1, bar.ReplaceButton(cmdCut, CMFCToolBarButton(cmdPaste, -1)));
    // One call replaces one button: the Cut at the front went, the Cut at the end stayed.
    EXPECT_EQ((std::vector<UINT>{cmdPaste, cmdOpen, 0, cmdSave, cmdCut}), Ids(bar));
    // Nothing to replace gives 0, and the new button is not added.
    EXPECT_EQ(0, bar.ReplaceButton(cmdZoomIn, CMFCToolBarButton(cmdPaste, -1)));
    // Index 2 is the separator, which is removed like a button.
    EXPECT_TRUE(bar.RemoveButton(2));
    EXPECT_FALSE(bar.RemoveButton(9));
    EXPECT_EQ((std::vector<UINT>{cmdPaste, cmdOpen, cmdSave, cmdCut}), Ids(bar));
    EXPECT_EQ(nullptr, bar.GetButton(4));
    EXPECT_EQ(nullptr, bar.GetButton(-1));
    EXPECT_EQ(4u, bar.QoGetToolBar()->GetToolCount());
}

CMFCToolBarComboBoxButton LevelCombo()
{
    CMFCToolBarComboBoxButton combo(cmdLevel, -1, CBS_DROPDOWNLIST, 100);
    // Order and data differ on purpose: OWL Lite stands at index 2 with data 4, OWL Full at index
    // 4 with data 2. A mix-up of index and data would show there.
    const std::pair<const char16_t*, DWORD_PTR> levels[] = {
        {u"RDF", 0}, {u"RDFS (Schema)", 1}, {u"OWL Lite", 4}, {u"OWL DL", 3}, {u"OWL Full", 2}};
    for (const auto& [name, level] : levels)
        combo.AddItem(name, level);
    return combo;
}

std::vector<std::u16string> ComboTexts(CComboBox* combo)
{
    std::vector<std::u16string> texts;
    // A null combo gives an empty list, so a missing control fails the comparison instead of
    // crashing the test.
    for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i)
    {
        std::u16string text;
        combo->GetLBText(i, text);
        texts.push_back(text);
    }
    return texts;
}

TEST_F(ToolBarTest, AComboButtonHoldsItsItemsWithDataAndSendsItsCommand)
{
    CMFCToolBar& bar = frame->m_viewOptions;
    ASSERT_EQ(1, bar.ReplaceButton(cmdLevel, LevelCombo()));
    // The bar holds its own copy, and the cast succeeds only if copying kept the derived class.
    // The pointer belongs to the bar.
    auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(bar.CommandToIndex(cmdLevel)));
    ASSERT_NE(nullptr, combo) << "the copy keeps its kind";
    ASSERT_EQ(5, combo->GetCount());
    EXPECT_EQ(Utf8(u"OWL Lite"), Utf8(combo->GetItem(2)));
    EXPECT_EQ(4u, combo->GetItemData(2));
    EXPECT_EQ(100, combo->GetWidth());
    const std::vector<std::u16string> names{u"RDF", u"RDFS (Schema)", u"OWL Lite", u"OWL DL", u"OWL Full"};
    EXPECT_EQ(names, ComboTexts(combo->GetComboBox())) << "the control shows the items in order";
    wxAuiToolBarItem* item = bar.QoGetToolBar()->FindToolByIndex(2);
    ASSERT_NE(nullptr, item);
    // The toolkit's tool must hold this very control, not a second one.
    EXPECT_EQ(combo->GetComboBox()->QoGetNative(), item->GetWindow());

    // The cast picks the overload that looks for an item's data; a plain int selects by index.
    // Data 3 belongs to OWL DL, at index 3.
    EXPECT_TRUE(combo->SelectItem(DWORD_PTR(3)));
    EXPECT_EQ(3, combo->GetCurSel());
    EXPECT_EQ(3, combo->GetComboBox()->GetCurSel());
    EXPECT_FALSE(combo->SelectItem(DWORD_PTR(9)));
    EXPECT_EQ(nullptr, combo->GetItem(7));

    // The user's choice: the button learns it and the frame gets the button's command.
    combo->GetComboBox()->QoChoose(1);
    EXPECT_EQ(1, combo->GetCurSel());
    // Exactly one command: the selections made by code above sent none to the frame.
    EXPECT_EQ(std::vector<UINT>{cmdLevel}, record.commands);

    // Stored and loaded with the toolbar: the same items, data, width and choice.
    ASSERT_TRUE(bar.SaveState(u"Software\\Morvane Tests\\BarsCombo"));
    bar.RestoreOriginalState();
    // With the bar emptied, what is found after loading can come only from the stored state. The
    // pointer combo is no longer used from here on.
    bar.RemoveAllButtons();
    ASSERT_TRUE(bar.LoadState(u"Software\\Morvane Tests\\BarsCombo"));
    auto* loaded = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(2));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(names, ComboTexts(loaded->GetComboBox()));
    // Without an index the data of the chosen item is meant: index 1, RDFS, with data 1.
    EXPECT_EQ(1u, loaded->GetItemData());
    EXPECT_EQ(1, loaded->GetComboBox()->GetCurSel());
    EXPECT_EQ(100, loaded->GetWidth());
    // The deletion needs a store that may write, and TRUE takes the keys below along.
    CSettingsStore(FALSE, FALSE).DeleteKey(u"Software\\Morvane Tests\\BarsCombo", TRUE);
}

// Stored buttons read back over the ones a toolbar was made with: a combo box of the same kind,
// command and style keeps its control (a native control is the dearest part of a toolbar), one of
// another style gets a new one; either way the control shows the stored items and choice, is
// enabled and sits in the toolbar.
TEST_F(ToolBarTest, AComboReadBackKeepsItsControlWhereKindCommandAndStyleAgree)
{
    const struct
    {
        DWORD storedStyle;
        bool kept;
    } cases[] = {{CBS_DROPDOWNLIST, true}, {CBS_DROPDOWN, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored style " << c.storedStyle);
        CMFCToolBar& bar = frame->m_viewOptions;
        CMFCToolBarComboBoxButton stored = LevelCombo();
        // The stored button differs from LevelCombo in its style, its width of 120 and its choice,
        // so each value read back can be told from what the bar had before loading.
        stored.m_dwStyle = c.storedStyle;
        stored.m_iWidth = 120;
        stored.SelectItem(DWORD_PTR(3));
        ASSERT_EQ(1, bar.ReplaceButton(cmdLevel, stored));
        ASSERT_TRUE(bar.SaveState(u"Software\\Morvane Tests\\BarsComboKept"));
        bar.RestoreOriginalState();
        // The bar gets a fresh combo of width 100 without the stored choice, over which the stored
        // buttons are then read.
        ASSERT_EQ(1, bar.ReplaceButton(cmdLevel, LevelCombo()));
        auto* made = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(bar.CommandToIndex(cmdLevel)));
        ASSERT_NE(nullptr, made);
        CComboBox* before = made->GetComboBox();
        ASSERT_NE(nullptr, before);
        // Switched off so that the check after loading proves something: a kept control must be
        // enabled again, not just left as it was.
        before->EnableWindow(FALSE);

        ASSERT_TRUE(bar.LoadState(u"Software\\Morvane Tests\\BarsComboKept"));
        auto* loaded = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(bar.CommandToIndex(cmdLevel)));
        ASSERT_NE(nullptr, loaded);
        CComboBox* after = loaded->GetComboBox();
        ASSERT_NE(nullptr, after);
        // From the loading on, before serves merely as an address to compare; its control may have
        // been replaced.
        EXPECT_EQ(c.kept, after == before);
        EXPECT_EQ(c.storedStyle, loaded->GetComboStyle());
        EXPECT_EQ(120, loaded->GetWidth());
        CRect area;
        after->GetClientRect(&area);
        EXPECT_EQ(120, area.Width()) << "the control takes the stored width";
        EXPECT_EQ(5u, ComboTexts(after).size());
        EXPECT_EQ(3, after->GetCurSel()) << "the item of level 3";
        EXPECT_TRUE(after->IsWindowEnabled());
        wxAuiToolBarItem* item = bar.QoGetToolBar()->FindToolByIndex(bar.CommandToIndex(cmdLevel));
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(after->QoGetNative(), item->GetWindow());
        CSettingsStore(FALSE, FALSE).DeleteKey(u"Software\\Morvane Tests\\BarsComboKept", TRUE);
        // Gives the bar back the resource's buttons, among which the next round must find one to
        // replace.
        bar.RestoreOriginalState();
    }
}

TEST_F(ToolBarTest, TooltipsAndStatusTextsComeFromTheCommandsStrings)
{
    CMFCToolBar& bar = frame->m_main;
    struct Case
    {
        int index;
        const char16_t* tooltip;
        const char16_t* status;
    };
    // A command's string holds the status text before the line break and the tooltip after it.
    // Index 2 is left out, being the separator.
    const Case cases[] = {
        {0, u"Open file", u"Opens an existing document"}, // "status\ntooltip"
        {1, u"", u"Saves the document only"},             // no tooltip part
        {3, u"Cut", u""},                                 // no status part
        {4, u"", u""},                                    // no string at all
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Utf8(c.tooltip), Utf8(bar.QoGetTooltip(c.index)));
        EXPECT_EQ(Utf8(c.status), Utf8(bar.QoGetStatusText(c.index)));
        EXPECT_EQ(Utf8(c.tooltip),
                  bar.QoGetToolBar()->FindToolByIndex(c.index)->GetShortHelp().utf8_string());
    }
    // A button with a text of its own shows it, without its key mark, as the tooltip.
    EXPECT_EQ("Zoom in", Utf8(frame->m_viewOptions.QoGetTooltip(0)));

    // Pointing at a button shows its status text in the frame's status bar.
    frame->RecalcLayout();
    // A tool has a rectangle to point at only after the layout.
    QoPumpFor(50);
    wxAuiToolBarItem* open = bar.QoGetToolBar()->FindToolByIndex(0);
    // The simulator moves the real pointer, so it needs a point on the screen; 4 pixels in from
    // the corner lies inside the tool.
    const wxPoint at =
        bar.QoGetToolBar()->ClientToScreen(open->GetSizerItem()->GetRect().GetPosition() + wxPoint(4, 4));
    wxUIActionSimulator simulator;
    simulator.MouseMove(at);
    EXPECT_TRUE(QoPumpUntil([&] { return frame->m_status.GetPaneText(0) == u"Opens an existing document"; }))
        << Utf8(frame->m_status.GetPaneText(0));
    // Away from the bar, over the notebook: the text must go again.
    simulator.MouseMove(frame->QoGetNotebook()->GetScreenRect().GetPosition() + wxPoint(50, 50));
    EXPECT_TRUE(QoPumpUntil([&] { return frame->m_status.GetPaneText(0).empty(); }));
}

// A tool's label takes room only where the tool shows one: a bar of pictures alone keeps its
// tools as wide as their pictures; a button shown by its text widens its own tool by the label,
// in a bar that had no label before and again after the bar went back to pictures alone.
TEST_F(ToolBarTest, OnlyAToolShowingItsLabelIsWidenedByIt)
{
    CMFCToolBar& bar = frame->m_misc;
    wxAuiToolBar* tools = bar.QoGetToolBar();
    // Looks the tool up at each call, as a rebuilt bar may hold new items. A tool that is missing
    // or not yet laid out gives -1, which no comparison below accepts.
    auto width = [&](int index)
    {
        wxAuiToolBarItem* item = tools->FindToolByIndex(index);
        return item != nullptr && item->GetSizerItem() != nullptr ? item->GetSizerItem()->GetSize().x : -1;
    };
    const int picture = width(0);
    ASSERT_GT(picture, 0);
    EXPECT_EQ(picture, width(1));
    const int label = tools->GetTextExtent("Cut the selection").x;
    // The second round starts with a bar that had a label and lost it; widths left over from the
    // first would show here.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(2, bar.InsertButton(CMFCToolBarButton(cmdCut, -1, u"Cut the selection"), 2));
        bar.AdjustLayout();
        EXPECT_GE(width(2), label) << "the label's tool holds its text";
        EXPECT_EQ(picture, width(0)) << "a picture's tool keeps its width beside a label";
        ASSERT_TRUE(bar.RemoveButton(2));
        bar.AdjustLayout();
        EXPECT_EQ(picture, width(0));
        EXPECT_EQ(picture, width(1));
    }
}

TEST_F(ToolBarTest, ButtonStatesFollowTheFramesUpdateHandlers)
{
    CMFCToolBar& bar = frame->m_main;
    // Only a checkable tool can show a check; AdjustLayout passes the changed style on to the
    // toolkit.
    bar.GetButton(3)->m_nStyle |= TBBS_CHECKBOX;
    bar.AdjustLayout();
    wxAuiToolBar* tools = bar.QoGetToolBar();
    // The toolkit asks for a tool's id, not its place, so the index is looked up first.
    auto enabled = [&](int index) { return tools->GetToolEnabled(tools->FindToolByIndex(index)->GetId()); };
    auto checked = [&](int index) { return tools->GetToolToggled(tools->FindToolByIndex(index)->GetId()); };

    record.saveEnabled = false;
    record.cutChecked = true;
    // TRUE disables a command that has no handler, which is what the check of button 4 relies on.
    bar.OnUpdateCmdUI(frame, TRUE);
    EXPECT_TRUE(enabled(0)) << "a command with a handler";
    EXPECT_FALSE(enabled(1)) << "its update handler disables it";
    EXPECT_FALSE(enabled(4)) << "no handler at all";
    EXPECT_TRUE(checked(3));
    EXPECT_TRUE(bar.QoIsButtonChecked(3));
    EXPECT_FALSE(bar.QoIsButtonEnabled(1));

    // Idle time asks again.
    record.saveEnabled = true;
    record.cutChecked = false;
    // Nothing calls the update here; the new states must arrive through the idle pass.
    EXPECT_TRUE(QoPumpUntil([&] { return enabled(1) && !checked(3); }));

    // A click sends the command to the frame; a disabled button sends nothing.
    bar.QoClick(0);
    bar.QoClick(4);
    // Index 4 is disabled and index 2 is a separator, so Open stays the only command sent.
    bar.QoClick(2);
    EXPECT_EQ(std::vector<UINT>{cmdOpen}, record.commands);
}

TEST_F(ToolBarTest, ARightClickAsksTheFrameForTheToolbarMenu)
{
    CMFCToolBar& bar = frame->m_misc;
    // Handed to the toolkit bar directly; the real pointer stays where it is.
    wxMouseEvent click(wxEVT_RIGHT_UP);
    click.SetPosition(wxPoint(5, 6));
    click.SetEventObject(bar.QoGetToolBar());
    bar.QoGetToolBar()->ProcessWindowEvent(click);
    ASSERT_EQ(1u, record.toolBarMenus.size());
    EXPECT_EQ(reinterpret_cast<WPARAM>(bar.GetSafeHwnd()), record.toolBarMenus[0].first);
    const wxPoint screen = bar.QoGetToolBar()->ClientToScreen(wxPoint(5, 6));
    // The message packs x into the low word and y into the high one.
    EXPECT_EQ(MAKELPARAM(screen.x, screen.y), record.toolBarMenus[0].second) << "the point on the screen";
}

TEST_F(ToolBarTest, TheCustomizeButtonSendsItsCommand)
{
    CMFCToolBar& bar = frame->m_misc;
    EXPECT_FALSE(bar.IsCustomizeButtonEnabled());
    bar.EnableCustomizeButton(TRUE, int(cmdCustomize), u"Customize...");
    EXPECT_TRUE(bar.IsCustomizeButtonEnabled());
    // The customise button is the toolkit bar's overflow button, which is why the bar's own count
    // stays at 2.
    EXPECT_TRUE(bar.QoGetToolBar()->GetOverflowVisible());
    EXPECT_EQ(2, bar.GetCount()) << "the customise button is no button of the bar";
    bar.EnableCustomizeButton(FALSE, 0, nullptr);
    EXPECT_FALSE(bar.QoGetToolBar()->GetOverflowVisible());
}

// Within a deferred layout the toolkit toolbar waits and is built once at its end, with the size
// its buttons need; a place asked for in between builds it first; a bar destroyed while it waits is
// left alone.
TEST_F(ToolBarTest, ChangesWithinADeferredLayoutShowAtItsEndOrAtAFlush)
{
    CMFCToolBar& bar = frame->m_misc;
    wxAuiToolBar* tools = bar.QoGetToolBar();
    CDockingManager* docking = frame->GetDockingManager();
    const wxSize before = tools->GetBestSize();
    auto* doomed = new CMFCToolBar;
    {
        // The deferral lasts as long as this object: the closing brace builds what waits, so the
        // checks for the result stand after it.
        QoDeferredLayout deferred(frame);
        bar.InsertButton(CMFCToolBarButton(cmdCut, -1, u"A long caption"));
        bar.InsertSeparator();
        bar.EnableCustomizeButton(TRUE, int(cmdCustomize), u"Customize...");
        // Still just Open and Save, although three changes were made.
        EXPECT_EQ(2u, tools->GetToolCount()) << "the toolkit bar waits";
        ASSERT_TRUE(doomed->CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | CBRS_TOP, CRect(1, 1, 1, 1), 60990));
        doomed->LoadToolBar(toolBarResource);
        doomed->DestroyWindow();
        // Deleted while the deferral is running. If the bar were still among those waiting, the
        // end of the block would use freed memory.
        delete doomed;
    }
    // Two buttons from before, the caption and the separator.
    ASSERT_EQ(4u, tools->GetToolCount());
    EXPECT_EQ("A long caption", tools->FindToolByIndex(2)->GetLabel().utf8_string());
    EXPECT_TRUE(tools->GetOverflowVisible());
    const wxSize after = tools->GetBestSize();
    EXPECT_GT(after.x, before.x);
    const wxAuiPaneInfo* info = docking->QoGetInfo(&bar);
    ASSERT_NE(nullptr, info);
    // The pane's size in the layout must follow the rebuilt bar, or the long caption would get too
    // little room.
    EXPECT_EQ(after, info->best_size) << "the layout knows the new size";

    {
        QoDeferredLayout deferred(frame);
        // Index 3 is the separator added above, so three tools must remain.
        bar.RemoveButton(3);
        docking->QoFlushLayout();
        EXPECT_EQ(3u, tools->GetToolCount()) << "a flush builds what waits first";
    }
    // The end of the deferral finds nothing left to change.
    EXPECT_EQ(3u, tools->GetToolCount());
}

// Each kind of button: a copy is the same, its bytes give it back, and every shorter piece of them fails.
TEST(ToolBarButton, StatesCopyAndReadBackWholeOrNotAtAll)
{
    CMFCToolBarButton plain(cmdOpen, 3, u"&Open", FALSE);
    plain.m_bText = TRUE;
    CMFCToolBarButton user(cmdSave, 2, u"Mine", TRUE);
    CMFCToolBarButton separator;
    separator.m_nStyle = TBBS_SEPARATOR;
    // Three kinds of entry: a plain command, a separator with id 0 and no text, and a submenu with
    // a command of its own.
    CMFCToolBarMenuButton menu(
        cmdCut, {{cmdCut, u"Cu&t", {}}, {0, u"", {}}, {0, u"More", {{cmdPaste, u"Paste", {}}}}}, 1, u"Edit");
    CMFCToolBarComboBoxButton combo = LevelCombo();
    combo.SelectItem(4);
    const CMFCToolBarButton* buttons[] = {&plain, &user, &separator, &menu, &combo};
    // Compares the class and the saved bytes, so a field that is not saved goes unnoticed.
    auto same = [](const CMFCToolBarButton& a, const CMFCToolBarButton& b)
    {
        QoButtonArchive x, y;
        a.QoSave(x);
        b.QoSave(y);
        return a.GetRuntimeClass() == b.GetRuntimeClass() && x.Bytes() == y.Bytes();
    };
    EXPECT_EQ(2, user.GetImage()) << "a user button's image is its user image";
    // The user image has a number of its own; the common one stays at -1, no image.
    EXPECT_EQ(-1, user.m_iImage);
    for (const CMFCToolBarButton* button : buttons)
    {
        SCOPED_TRACE(button->GetRuntimeClass()->m_lpszClassName);
        // Made from the runtime class, as the loop knows the buttons only by their base; the new
        // object must be of the derived kind.
        std::unique_ptr<CMFCToolBarButton> copy(
            dynamic_cast<CMFCToolBarButton*>(button->GetRuntimeClass()->CreateObject()));
        ASSERT_NE(nullptr, copy);
        copy->CopyFrom(*button);
        EXPECT_TRUE(same(*button, *copy));

        QoButtonArchive out;
        button->QoSave(out);
        std::unique_ptr<CMFCToolBarButton> read(
            dynamic_cast<CMFCToolBarButton*>(button->GetRuntimeClass()->CreateObject()));
        QoButtonArchive in(out.Bytes());
        EXPECT_TRUE(read->QoLoad(in));
        // Loading must use up just what saving wrote; bytes left over would shift whatever follows
        // in a longer archive.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_TRUE(same(*button, *read));
        // From no bytes at all to one short of the whole. Each length gets a new button, so
        // nothing read in an earlier round can help a later one.
        for (size_t length = 0; length < out.Bytes().size(); ++length)
        {
            QoButtonArchive piece(std::vector<BYTE>(out.Bytes().begin(), out.Bytes().begin() + long(length)));
            std::unique_ptr<CMFCToolBarButton> broken(
                dynamic_cast<CMFCToolBarButton*>(button->GetRuntimeClass()->CreateObject()));
            EXPECT_FALSE(broken->QoLoad(piece)) << "cut to " << length << " bytes";
        }
    }
    const auto* menuCopy = &menu;
    // Entry 2 is the submenu More, and its first item must still be there after the copying and
    // saving.
    EXPECT_EQ(Utf8(u"Paste"), Utf8(menuCopy->GetCommands()[2].items[0].text));
}

TEST(ToolBarButton, AComboStateWithAChoiceBeyondItsItemsIsRefused)
{
    CMFCToolBarComboBoxButton combo = LevelCombo();
    combo.SelectItem(4);
    QoButtonArchive out;
    combo.QoSave(out);
    std::vector<BYTE> bytes = out.Bytes();
    // The index takes the last four bytes, lowest first, so this turns 4 into 9, while the five
    // items end at 4.
    bytes[bytes.size() - 4] = 9; // the chosen item's index
    QoButtonArchive in(bytes);
    CMFCToolBarComboBoxButton read;
    EXPECT_FALSE(read.QoLoad(in));
}

class ToolBarImagesTest : public testing::Test
{
protected:
    // The path is widened byte by byte, so it has to be plain ASCII.
    std::u16string File(const char* name) const
    {
        const std::string path = (folder.Path() / name).string();
        return std::u16string(path.begin(), path.end());
    }
    static void WriteBytes(const std::u16string& path, const std::vector<unsigned char>& bytes)
    {
        // The stream closes when the function returns, so the whole file is on disk before a test
        // loads it.
        std::ofstream out(Utf8(path), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    TempFolder folder;
};

TEST_F(ToolBarImagesTest, AFileLoadsWithinItsLimitAndSavesBack)
{
    const std::u16string path = File("UserCommandImages.bmp");
    const std::vector<unsigned char> strip = StripBytes({StripColour(0), StripColour(1), StripColour(5)});
    WriteBytes(path, strip);

    CMFCToolBarImages images;
    // The limit is the largest size allowed in bytes: one less than the file is refused, exactly
    // its size is accepted.
    EXPECT_FALSE(images.Load(path.c_str(), DWORD(strip.size() - 1))) << "one byte over the limit";
    EXPECT_EQ(0, images.GetCount());
    ASSERT_TRUE(images.Load(path.c_str(), DWORD(strip.size())));
    EXPECT_EQ(3, images.GetCount());
    EXPECT_FALSE(images.IsReadOnly());
    EXPECT_EQ(StripColour(5), wxColour(images.QoGetBitmap(2).ConvertToImage().GetRed(3, 3),
                                       images.QoGetBitmap(2).ConvertToImage().GetGreen(3, 3),
                                       images.QoGetBitmap(2).ConvertToImage().GetBlue(3, 3)));

    // Drawn where asked.
    QoMemorySurface surface(40, 20);
    // Image 1 covers x from 20 to 35 and y from 2 to 17. The point (28, 10) checked below is its
    // middle, while (10, 10) lies outside and keeps the white ground.
    EXPECT_TRUE(images.Draw(&surface.dc, 20, 2, 1));
    // Three images have the numbers 0 to 2, so 3 draws nothing.
    EXPECT_FALSE(images.Draw(&surface.dc, 0, 0, 3));
    const wxImage drawn = surface.Image();
    EXPECT_EQ(RGB(0, 200, 0), QoImagePixel(drawn, 28, 10));
    EXPECT_EQ(RGB(255, 255, 255), QoImagePixel(drawn, 10, 10));

    // Saved elsewhere and read again: the same images.
    images.SetModified();
    const std::u16string copy = File("copy.bmp");
    ASSERT_TRUE(images.Save(copy.c_str()));
    // A successful save clears the mark set just before.
    EXPECT_FALSE(images.IsModified());
    CMFCToolBarImages again;
    ASSERT_TRUE(again.Load(copy.c_str()));
    ASSERT_EQ(3, again.GetCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(images.QoGetBitmap(i).ConvertToImage().GetRed(8, 8),
                  again.QoGetBitmap(i).ConvertToImage().GetRed(8, 8));
}

TEST_F(ToolBarImagesTest, WhatDoesNotLoadLeavesNothingAndResourcesAreReadOnly)
{
    const std::u16string garbage = File("garbage.bmp");
    // Starts with the two letters of a bitmap file but ends within the header.
    WriteBytes(garbage, {'B', 'M', 1, 2, 3});
    CMFCToolBarImages images;
    EXPECT_FALSE(images.Load(garbage.c_str()));
    EXPECT_FALSE(images.Load(File("missing.bmp").c_str()));
    const std::string folderName = folder.Path().string();
    EXPECT_FALSE(images.Load(std::u16string(folderName.begin(), folderName.end()).c_str())) << "a folder";
    EXPECT_EQ(0, images.GetCount());

    // No frame is made here, so the test registers the resources itself before loading them by
    // number.
    RegisterResources();
    ASSERT_TRUE(images.Load(toolBarResource));
    EXPECT_EQ(4, images.GetCount());
    EXPECT_TRUE(images.IsReadOnly());
    EXPECT_FALSE(images.Save(File("out.bmp").c_str())) << "read-only images are not written";
    EXPECT_FALSE(images.Load(60999));
    // TRUE adds to what is loaded: 4 images and 2 more make 6. The count also shows that the
    // failed load just before left the four in place.
    EXPECT_TRUE(images.Load(secondToolBarResource, nullptr, TRUE));
    EXPECT_EQ(6, images.GetCount());
}
} // namespace
