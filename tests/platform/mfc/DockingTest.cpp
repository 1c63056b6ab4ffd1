/*
 * Exercises how a frame's toolbars, docking panes, status bar and document notebook are laid out
 * through wxAUI, and how that layout is changed, deferred, painted, stored in the registry and
 * read back. All tests but the last run on a fixture that points the registry at a temporary
 * folder and keeps track of the frames still open. Layouts are compared by taking a snapshot of
 * the listed panes in one frame and matching it field by field against a snapshot from another.
 * The storing tests keep one order: save, close the first frame, spoil or keep the stored values,
 * then load into a new frame. The deferral and resize tests compare the docking manager's layout
 * counter before and after a step. Events are pumped between steps because closing, sizing and
 * painting finish only in the event loop.
 */
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>
#include <wx/frame.h>

#include "platform/mfc/Panes.h"
#include "platform/mfc/SettingsStore.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Registry.h"
#include "tests/platform/mfc/BarsTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

using namespace bars_test;

namespace
{
// The panes a snapshot covers: one missing from this list is never compared, so a new pane of the
// test frame belongs here too.
const UINT allPanes[] = {idViewOptions, idMain,     idClasses, idProperties,      idMisc,
                         idErrors,      idOverview, idDetails, AFX_IDW_STATUS_BAR};

// Where a pane is: what the docking manager says of it and where its window is.
struct PanePlace
{
    // The four docking fields stay at -1 for a floating pane, and for an id without a pane or
    // without an entry in the docking manager.
    int direction = -1, layer = -1, row = -1, position = -1;
    bool shown = false, floating = false;
    // Filled only for a pane that is both shown and docked; otherwise it stays the empty default
    // rectangle.
    wxRect window;
    // Set only while the pane floats, so that docked panes do not differ by a floating place they
    // merely remember.
    wxPoint floatingAt;
    wxSize floatingSize;

    // Compares every field, the floating position and size included, though the printed form
    // leaves those two out: two places can differ and still print alike.
    bool operator==(const PanePlace&) const = default;
};

// GoogleTest finds this operator through the namespace of PanePlace and uses it to print both
// sides of a failed comparison.
std::ostream& operator<<(std::ostream& out, const PanePlace& p)
{
    return out << "dir " << p.direction << " layer " << p.layer << " row " << p.row << " pos " << p.position
               << (p.shown ? " shown" : " hidden") << (p.floating ? " floating" : "") << " window ("
               << p.window.x << "," << p.window.y << " " << p.window.width << "x" << p.window.height << ")";
}

// Reads one pane's place without changing anything. An unknown pane gives the default place, so
// two frames that both lack a pane count as equal there.
PanePlace Place(TestFrame& frame, UINT id)
{
    CBasePane* pane = frame.GetPane(id);
    PanePlace place;
    if (pane == nullptr)
        return place;
    const wxAuiPaneInfo* info = frame.GetDockingManager()->QoGetInfo(pane);
    if (info == nullptr)
        return place;
    place.floating = info->IsFloating();
    place.shown = info->IsShown();
    // Only the half that applies is filled in: the dock fields of a floating pane and the floating
    // fields of a docked one would make equal layouts look different.
    if (place.floating)
    {
        place.floatingAt = info->floating_pos;
        place.floatingSize = info->floating_size;
    }
    else
    {
        place.direction = info->dock_direction;
        place.layer = info->dock_layer;
        place.row = info->dock_row;
        place.position = info->dock_pos;
    }
    // The rectangle is relative to the parent window, so frames at different places on the screen
    // can be compared. A hidden window may still hold the rectangle it last had, which says
    // nothing of the layout.
    if (place.shown && !place.floating)
        place.window = pane->QoGetWxWindow()->GetRect();
    return place;
}

std::map<UINT, PanePlace> Places(TestFrame& frame)
{
    std::map<UINT, PanePlace> places;
    for (UINT id : allPanes)
        places[id] = Place(frame, id);
    return places;
}

// Reports each differing pane by its id and goes on to the next. The lookup by at() throws on a
// missing id, so both maps should come from Places, which fills in the same ids each time.
void ExpectSamePlaces(const std::map<UINT, PanePlace>& expected, const std::map<UINT, PanePlace>& actual)
{
    for (const auto& [id, place] : expected)
        EXPECT_EQ(place, actual.at(id)) << "pane " << id;
}

// In the parent window's coordinates: rectangles of docked panes can be compared with each other
// and with the frame's client size, but not with screen positions.
wxRect Rect(CBasePane& pane)
{
    return pane.QoGetWxWindow()->GetRect();
}

// A registry of its own for each test, with an application that names its section.
class DockingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is set before the hives are forgotten, so that whatever is read next comes
        // from this test's folder and not from what an earlier test had loaded.
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
        app.SetRegistryKey(u"Morvane Tests");
        app.SetRegistryBase(u"Workspace");
    }
    // The frames go first, and the events pumped afterwards let their windows finish closing while
    // the records and the application, members of the fixture, still exist.
    void TearDown() override
    {
        for (TestFrame* frame : frames)
            frame->DestroyWindow();
        QoPumpFor(20);
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }

    // Gives a frame that is already laid out: events are pumped so that its windows settle, then
    // the layout is computed once more. Each record has its own allocation, so a growing vector
    // does not move one handed to an earlier frame.
    TestFrame& NewFrame()
    {
        records.emplace_back(std::make_unique<FrameRecord>());
        TestFrame* frame = MakeFrame(*records.back());
        frames.push_back(frame);
        QoPumpFor(30);
        frame->RecalcLayout();
        return *frame;
    }

    void CloseFrame(TestFrame& frame)
    {
        // Taken off the list before it is destroyed, or TearDown would destroy the same frame a
        // second time.
        std::erase(frames, &frame);
        frame.DestroyWindow();
        QoPumpFor(20);
    }

    TempFolder folder;
    // This name becomes part of the section path, between the registry key and the base:
    // Software\Morvane Tests\BarsTest\Workspace.
    CWinAppEx app{u"BarsTest"};
    // Kept until the fixture itself goes, so a record outlives its frame even when the test closes
    // that frame early.
    std::vector<std::unique_ptr<FrameRecord>> records;
    // Only the frames still open; TearDown destroys whatever is left here.
    std::vector<TestFrame*> frames;
};

TEST_F(DockingTest, ToolbarsLieInTwoRowsAndPanesWhereDockingPutThem)
{
    TestFrame& frame = NewFrame();
    const wxRect main = Rect(frame.m_main), viewOptions = Rect(frame.m_viewOptions);
    const wxRect classes = Rect(frame.m_classes), misc = Rect(frame.m_misc),
                 properties = Rect(frame.m_properties);
    // First row: Main, then View options to its right.
    EXPECT_EQ(main.y, viewOptions.y);
    // GetRight and GetBottom give the last pixel inside a rectangle: a bar at x 0 with a width of
    // 100 ends at 99, and its neighbour may begin at 100.
    EXPECT_LE(main.GetRight(), viewOptions.x);
    // Second row under it: Classes, Misc, Properties.
    EXPECT_EQ(classes.y, misc.y);
    EXPECT_EQ(classes.y, properties.y);
    EXPECT_GE(classes.y, main.GetBottom());
    EXPECT_LE(classes.GetRight(), misc.x);
    EXPECT_LE(misc.GetRight(), properties.x);
    for (CMFCToolBar* bar :
         {&frame.m_main, &frame.m_viewOptions, &frame.m_classes, &frame.m_misc, &frame.m_properties})
    {
        EXPECT_TRUE(bar->IsVisible()) << "arranged toolbars are shown, the hidden one too";
        EXPECT_TRUE(bar->IsDocked());
        EXPECT_EQ(CBRS_ALIGN_TOP, bar->GetCurrentAlignment());
    }

    // Overview left of Errors in one bottom row; Details at the right; the status bar below all.
    const wxRect errors = Rect(frame.m_errors), overview = Rect(frame.m_overview),
                 details = Rect(frame.m_details);
    // The alignment is what the pane itself reports; the rectangles below check that its window
    // really lies on that side.
    EXPECT_EQ(CBRS_ALIGN_BOTTOM, frame.m_errors.GetCurrentAlignment());
    EXPECT_EQ(CBRS_ALIGN_BOTTOM, frame.m_overview.GetCurrentAlignment());
    EXPECT_EQ(CBRS_ALIGN_RIGHT, frame.m_details.GetCurrentAlignment());
    EXPECT_EQ(errors.y, overview.y);
    EXPECT_LT(overview.x, errors.x);
    // The panes' first sizes, less the frame's borders and sashes around them.
    EXPECT_NEAR(150, errors.height, 16);
    EXPECT_NEAR(300, details.width, 16);
    EXPECT_GT(details.width, errors.height);
    const wxRect status = Rect(frame.m_status);
    EXPECT_GE(status.y, errors.GetBottom());
    const wxSize client = frame.QoGetWxWindow()->GetClientSize();
    // With a client height of 600 the last row of the status bar is 599, hence the added one.
    EXPECT_EQ(client.y, status.GetBottom() + 1) << "the status bar ends the frame";
    EXPECT_NEAR(client.x, status.width, 1);

    // The notebook of documents fills what is left.
    const wxRect notebook = frame.QoGetNotebook()->GetRect();
    EXPECT_GE(notebook.y, classes.GetBottom());
    EXPECT_LE(notebook.GetBottom(), errors.y);
    EXPECT_LE(notebook.GetRight(), details.x);
    EXPECT_GT(notebook.width, 100);
    // The picture is for looking at; nothing in the test compares it.
    QoSaveWindowPicture(frame.QoGetTopFrame(), "docking-default.png");
}

TEST_F(DockingTest, ShowPaneTogglesAndTheLayoutFollows)
{
    TestFrame& frame = NewFrame();
    const int notebookBottom = frame.QoGetNotebook()->GetRect().GetBottom();
    frame.ShowPane(&frame.m_errors, FALSE, FALSE, TRUE);
    EXPECT_FALSE(frame.m_errors.IsVisible());
    EXPECT_FALSE(frame.m_errors.QoGetWxWindow()->IsShown());
    EXPECT_TRUE(frame.m_overview.IsVisible());
    // Errors and Overview share the bottom row, so the row disappears, and the notebook grows
    // downwards, only once both are hidden.
    frame.ShowPane(&frame.m_overview, FALSE, FALSE, TRUE);
    EXPECT_GT(frame.QoGetNotebook()->GetRect().GetBottom(), notebookBottom) << "the bottom row is gone";

    // A delayed show waits for the next layout.
    frame.ShowPane(&frame.m_errors, TRUE, TRUE, TRUE);
    EXPECT_TRUE(frame.m_errors.IsVisible());
    EXPECT_FALSE(frame.m_errors.QoGetWxWindow()->IsShown());
    frame.RecalcLayout();
    EXPECT_TRUE(frame.m_errors.QoGetWxWindow()->IsShown());

    frame.m_misc.ShowPane(FALSE, FALSE, TRUE);
    EXPECT_FALSE(frame.m_misc.IsVisible());
    // A hidden pane keeps its id and can still be found; an id that no pane has gives null.
    EXPECT_EQ(&frame.m_misc, frame.GetPane(idMisc));
    EXPECT_EQ(nullptr, frame.GetPane(12345));
}

// Changes made while the layout is deferred wait for the last resume and then end where the same
// changes made one by one end; a rectangle given meanwhile means the panes as shown.
TEST_F(DockingTest, DeferredChangesTakeOneLayoutAndEndWhereImmediateOnesEnd)
{
    // The steps done one by one, each laid out as it is made. The deferred block below repeats
    // them by hand, so a step changed here must be changed there as well.
    auto change = [](TestFrame& frame)
    {
        frame.ShowPane(&frame.m_classes, FALSE, FALSE, TRUE);
        frame.ShowPane(&frame.m_properties, FALSE, FALSE, TRUE);
        frame.ShowPane(&frame.m_errors, FALSE, FALSE, TRUE);
        frame.ShowPane(&frame.m_classes, TRUE, FALSE, TRUE);
        // Into the row of "Main", right of it.
        CRect at;
        frame.m_main.GetWindowRect(&at);
        frame.ScreenToClient(&at);
        // Begins one pixel inside the right edge of Main and stays within its height. With Main at
        // right 200, top 0 and bottom 28, the target runs from 199 to 240 across and from 1 to 27
        // down.
        const CRect target(at.right - 1, at.top + 1, at.right + 40, at.bottom - 1);
        frame.DockPane(&frame.m_misc, 0, &target);
    };
    TestFrame& immediate = NewFrame();
    change(immediate);
    QoPumpFor(20);

    TestFrame& deferred = NewFrame();
    CDockingManager* docking = deferred.GetDockingManager();
    // Taken before any change, to show later that the notebook has not moved while the layout is
    // held back.
    const wxRect notebook = deferred.QoGetNotebook()->GetRect();
    const int layouts = docking->QoGetLayoutCount();
    {
        // Deferrals nest: the layout resumes only when the outermost of these objects goes out of
        // scope, so the inner block can end without effect.
        QoDeferredLayout outer(&deferred);
        {
            QoDeferredLayout inner(&deferred);
            deferred.ShowPane(&deferred.m_classes, FALSE, FALSE, TRUE);
            deferred.ShowPane(&deferred.m_properties, FALSE, FALSE, TRUE);
            deferred.ShowPane(&deferred.m_errors, FALSE, FALSE, TRUE);
            // Even an explicit request for a layout is held back while a deferral is in force.
            deferred.RecalcLayout();
        }
        EXPECT_EQ(layouts, docking->QoGetLayoutCount()) << "the inner resume lays nothing out";
        EXPECT_EQ(notebook, deferred.QoGetNotebook()->GetRect());
        EXPECT_TRUE(deferred.m_errors.QoGetWxWindow()->IsShown()) << "its window waits";
        EXPECT_FALSE(deferred.m_errors.IsVisible()) << "the pane's state does not";
        deferred.ShowPane(&deferred.m_classes, TRUE, FALSE, TRUE);
        // The position of Main has to be read before the target is built from it, since the
        // rectangle means a place among the panes now on the screen.
        CRect at;
        deferred.m_main.GetWindowRect(&at);
        deferred.ScreenToClient(&at);
        const CRect target(at.right - 1, at.top + 1, at.right + 40, at.bottom - 1);
        deferred.DockPane(&deferred.m_misc, 0, &target);
        // Docking by a rectangle first lays out the changes that were waiting, which is the single
        // layout counted inside the deferral.
        EXPECT_EQ(layouts + 1, docking->QoGetLayoutCount()) << "the rectangle needs the panes as shown";
        // Hidden and shown again, the pane ends as it began: the end state still matches the
        // immediate frame, which never made these two calls.
        deferred.ShowPane(&deferred.m_overview, FALSE, FALSE, TRUE);
        deferred.ShowPane(&deferred.m_overview, TRUE, FALSE, TRUE);
    }
    // One layout for the rectangle and one for the outer resume, however many changes were made.
    EXPECT_EQ(layouts + 2, docking->QoGetLayoutCount());
    EXPECT_FALSE(deferred.QoGetWxWindow()->IsFrozen()) << "the frame paints again";
    QoPumpFor(20);
    ExpectSamePlaces(Places(immediate), Places(deferred));
    EXPECT_EQ(Place(deferred, idMain).row, Place(deferred, idMisc).row);

    // Nothing changed: the resume lays nothing out.
    {
        QoDeferredLayout idle(&deferred);
    }
    EXPECT_EQ(layouts + 2, docking->QoGetLayoutCount());
}

TEST_F(DockingTest, FloatingAPaneTakesItOutOfItsRowAndBack)
{
    TestFrame& frame = NewFrame();
    // The rectangle holds edges, not a size: 300 to 600 across and 200 to 400 down make a window
    // 300 wide and 200 high.
    frame.GetDockingManager()->FloatPane(&frame.m_details, RECT{300, 200, 600, 400});
    EXPECT_TRUE(frame.m_details.IsFloating());
    EXPECT_FALSE(frame.m_details.IsDocked());
    EXPECT_NE(frame.QoGetWxWindow(), frame.m_details.QoGetWxWindow()->GetParent())
        << "in a window of its own";
    // Docked without a rectangle, the pane returns to the side it came from, here the right.
    frame.DockPane(&frame.m_details);
    EXPECT_TRUE(frame.m_details.IsDocked());
    EXPECT_EQ(CBRS_ALIGN_RIGHT, frame.m_details.GetCurrentAlignment());
    EXPECT_EQ(frame.QoGetWxWindow(), frame.m_details.QoGetWxWindow()->GetParent());
}

// The user's changes: a toolbar hidden, one floated, one moved to a row of its own, a pane made larger.
void ChangeLayout(TestFrame& frame)
{
    // A free function that returns nothing, as the fatal assertions below require. A failure in
    // them ends only this function, and the calling test carries on.
    frame.ShowPane(&frame.m_misc, FALSE, FALSE, TRUE);
    frame.GetDockingManager()->FloatPane(&frame.m_properties, RECT{420, 300, 560, 340});
    frame.DockPane(&frame.m_viewOptions);
    wxAuiManager& aui = frame.GetDockingManager()->QoGetManager();
    // A dock keeps its size once laid out: as when the user drags its sash, the layout is given anew.
    wxString layout = aui.SavePerspective();
    // The key names a dock by direction, layer and row; direction 2 is the right side in wxAUI,
    // where Details lies.
    const int at = layout.Find("dock_size(2,0,0)=");
    ASSERT_NE(wxNOT_FOUND, at);
    // Cuts out the old number only: from "dock_size(2,0,0)=302|dock_size(" the rest is
    // "dock_size(", and the new size with its own bar is put in front of it.
    const wxString rest = layout.Mid(size_t(at)).AfterFirst('|');
    layout = layout.Left(size_t(at)) + "dock_size(2,0,0)=380|" + rest;
    // Loading the text also updates the layout, so no separate update is needed for the new size
    // to apply.
    ASSERT_TRUE(aui.LoadPerspective(layout));
}

TEST_F(DockingTest, SavedStateComesBackInANewFrame)
{
    TestFrame& first = NewFrame();
    ChangeLayout(first);
    // Takes one of the five buttons away, so that the restored toolbar can be told from a freshly
    // made one, which has all five.
    first.m_main.RemoveButton(2);
    QoPumpFor(30);
    ASSERT_NEAR(380, Rect(first.m_details).width, 16) << "the changed size is in force";
    // Taken after the events have settled and before the frame is closed: this is the state that
    // the second frame has to reproduce.
    const std::map<UINT, PanePlace> left = Places(first);
    EXPECT_TRUE(left.at(idProperties).floating);
    EXPECT_FALSE(left.at(idMisc).shown);
    ASSERT_TRUE(app.SaveState(&first));
    EXPECT_EQ(u"Workspace", app.GetRegistryBase());
    CloseFrame(first);

    // Opened read-only, just to see that the summary key was written below the section.
    CSettingsStore store(FALSE, TRUE);
    EXPECT_TRUE(store.Open(u"Software\\Morvane Tests\\BarsTest\\Workspace\\ControlBars-Summary"));

    QoRegistryForgetHives(); // as in the next run
    TestFrame& second = NewFrame();
    // Without this check the comparison after loading could pass even if loading did nothing.
    EXPECT_NE(left, Places(second)) << "a new frame starts with the default layout";
    ASSERT_TRUE(app.LoadState(&second));
    QoPumpFor(30);
    ExpectSamePlaces(left, Places(second));
    EXPECT_EQ(Rect(second.m_details).width, left.at(idDetails).window.width);
    EXPECT_TRUE(second.m_properties.IsFloating());
    EXPECT_FALSE(second.m_misc.IsVisible());
    // Four buttons are left of five, and index 3 now holds the paste command.
    ASSERT_EQ(4, second.m_main.GetCount()) << "the toolbar's buttons as they were left";
    EXPECT_EQ(cmdPaste, second.m_main.GetItemID(3));
    QoSaveWindowPicture(second.QoGetTopFrame(), "docking-restored.png");
}

TEST_F(DockingTest, ASectionNameBecomesTheRegistryBase)
{
    TestFrame& frame = NewFrame();
    frame.ShowPane(&frame.m_errors, FALSE, FALSE, TRUE);
    // The name given here replaces the base set in SetUp, and the paths asked for afterwards are
    // built from it.
    ASSERT_TRUE(app.SaveState(&frame, u"Workspace\\GlobalView"));
    EXPECT_EQ(u"Workspace\\GlobalView", app.GetRegistryBase());
    // The path ends in a backslash, so a key name can be appended directly; a subsection is closed
    // by a backslash in the same way.
    EXPECT_EQ(u"Software\\Morvane Tests\\BarsTest\\Workspace\\GlobalView\\", app.GetRegSectionPath());
    EXPECT_EQ(u"Software\\Morvane Tests\\BarsTest\\Workspace\\GlobalView\\Sub\\",
              app.GetRegSectionPath(u"Sub"));
    // The key a doubled backslash names is the same key.
    CSettingsStore store(FALSE, TRUE);
    EXPECT_TRUE(store.Open((app.GetRegSectionPath() + u"\\ControlBars-Summary").c_str()));

    // Shown again before loading, so that the pane can become hidden only through the stored
    // state. The failed load in between must leave it shown.
    frame.ShowPane(&frame.m_errors, TRUE, FALSE, TRUE);
    app.SetRegistryBase(u"Workspace");
    EXPECT_FALSE(app.LoadState(&frame)) << "nothing stored under the plain section";
    EXPECT_TRUE(frame.m_errors.IsVisible());
    EXPECT_TRUE(app.LoadState(&frame, u"Workspace\\GlobalView"));
    EXPECT_FALSE(frame.m_errors.IsVisible());

    // Called without a section name, so it clears the application's current section; the summary
    // key can no longer be opened after it.
    EXPECT_TRUE(app.CleanState());
    EXPECT_FALSE(store.Open((app.GetRegSectionPath() + u"ControlBars-Summary").c_str()));
}

// Garbage under the section: what cannot be read gives the defaults and the window comes up.
TEST_F(DockingTest, GarbageStateGivesTheDefaults)
{
    TestFrame& first = NewFrame();
    // Recorded before the frame is changed: each spoiled state has to lead back to exactly these
    // places.
    const std::map<UINT, PanePlace> defaults = Places(first);
    // The stored state differs from the defaults on purpose. If a load took over some panes before
    // it met the bad part, the comparison below would show it.
    ChangeLayout(first);
    ASSERT_TRUE(app.SaveState(&first));
    CloseFrame(first);
    const std::u16string summary = app.GetRegSectionPath() + u"ControlBars-Summary";
    CSettingsStore store(FALSE, FALSE);
    ASSERT_TRUE(store.Open(summary.c_str()));
    std::u16string layout;
    // The intact text is kept, both to be written back before each case and as the material the
    // cases are cut from.
    ASSERT_TRUE(store.Read(u"Layout", layout));

    struct Case
    {
        const char* what;
        // Runs on the opened, writable store after the good values were written, and overwrites
        // just the value it is about.
        std::function<void(CSettingsStore&)> spoil;
    };
    const Case cases[] = {
        {"a layout cut in half",
         [&](CSettingsStore& s) { s.Write(u"Layout", layout.substr(0, layout.size() / 2).c_str()); }},
        {"a layout cut before its last delimiter",
         [&](CSettingsStore& s) { s.Write(u"Layout", layout.substr(0, layout.size() - 1).c_str()); }},
        {"a layout that is a number", [](CSettingsStore& s) { s.Write(u"Layout", DWORD(7)); }},
        {"a layout of another kind", [](CSettingsStore& s) { s.Write(u"Layout", u"layout9|name=1;|"); }},
        {"a pane's number that is not one",
         [&](CSettingsStore& s)
         {
             std::u16string bad = layout;
             const size_t at = bad.find(u"row=");
             // Replaces five characters, the key and the first digit: "row=0" becomes "row=x". A
             // row of two digits, "row=10", would become "row=x0", which is no number either.
             bad.replace(at, 5, u"row=x");
             s.Write(u"Layout", bad.c_str());
         }},
        {"a pane left out",
         [&](CSettingsStore& s)
         {
             std::u16string bad = layout;
             const size_t from = bad.find(u"name=59411;");
             // Removes the whole entry with its closing bar, so what remains is still well formed
             // and only the pane is missing: "a|name=59411;row=0|b" becomes "a|b".
             bad.erase(from, bad.find(u'|', from) + 1 - from);
             s.Write(u"Layout", bad.c_str());
         }},
        {"a version text", [](CSettingsStore& s) { s.Write(u"Version", u"1"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.Open(summary.c_str()));
        // Both values are restored first, because the case before may have spoiled either of them
        // and each case should test one fault alone.
        store.Write(u"Version", DWORD(1));
        store.Write(u"Layout", layout.c_str());
        c.spoil(store);
        // Closed before the new frame loads, so that the load meets the finished values.
        store.Close();
        TestFrame& frame = NewFrame();
        // A refused load must report failure, leave the default places untouched and still let the
        // window show.
        EXPECT_FALSE(app.LoadState(&frame));
        QoPumpFor(20);
        ExpectSamePlaces(defaults, Places(frame));
        EXPECT_TRUE(frame.QoGetTopFrame()->IsShown());
        CloseFrame(frame);
    }
}

// A layout that reads whole but makes a toolbar a docking pane, or a docking pane a toolbar, keeps
// each pane's kind.
TEST_F(DockingTest, AStoredLayoutDoesNotChangeWhatKindOfPaneEachIs)
{
    TestFrame& first = NewFrame();
    // Saved without any change, so the state bits altered below are the only difference from the
    // defaults.
    ASSERT_TRUE(app.SaveState(&first));
    CloseFrame(first);
    const std::u16string summary = app.GetRegSectionPath() + u"ControlBars-Summary";
    CSettingsStore store(FALSE, FALSE);
    ASSERT_TRUE(store.Open(summary.c_str()));
    std::u16string layout;
    ASSERT_TRUE(store.Read(u"Layout", layout));
    // Every pane's state bits: only "docked and shown" left.
    for (size_t at = layout.find(u";state="); at != std::u16string::npos;
         at = layout.find(u";state=", at + 1))
    {
        const size_t end = layout.find(u';', at + 1);
        layout.replace(at, end - at, u";state=0");
    }
    ASSERT_TRUE(store.Write(u"Layout", layout.c_str()));
    store.Close();

    TestFrame& frame = NewFrame();
    // The text is well formed, so the load succeeds, unlike the garbage cases; the stored bits are
    // just not allowed to decide what kind of pane each one is.
    EXPECT_TRUE(app.LoadState(&frame));
    CDockingManager& docking = *frame.GetDockingManager();
    EXPECT_TRUE(docking.QoGetInfo(&frame.m_main)->IsToolbar());
    EXPECT_TRUE(docking.QoGetInfo(&frame.m_main)->IsFixed());
    EXPECT_FALSE(docking.QoGetInfo(&frame.m_main)->HasCaption());
    // Caption and close button tell a docking pane from a toolbar, and both must survive a stored
    // value that names neither.
    EXPECT_TRUE(docking.QoGetInfo(&frame.m_errors)->HasCaption());
    EXPECT_TRUE(docking.QoGetInfo(&frame.m_errors)->HasCloseButton());
    EXPECT_FALSE(docking.QoGetInfo(&frame.m_status)->IsMovable());
    EXPECT_NEAR(Rect(frame.m_main).height, frame.m_main.CalcFixedLayout(FALSE, TRUE).cy, 1)
        << "a toolbar row";
}

// A toolbar is named after it is made: its caption follows, so that a floated one shows its name from
// the first run on and the layout a first run stores is the one a restored run stores again. The
// status bar's text is its message, never a caption.
TEST_F(DockingTest, PanesAreCaptionedByTheirNamesAndTheStoredLayoutStaysTheSame)
{
    const std::u16string summary = app.GetRegSectionPath() + u"ControlBars-Summary";
    // Opens the store anew on each call, so it returns what is in the registry at that moment. If
    // the key cannot be opened, the test is marked as failed and the text is empty.
    const auto storedLayout = [&]
    {
        CSettingsStore store(FALSE, TRUE);
        std::u16string layout;
        EXPECT_TRUE(store.Open(summary.c_str()) && store.Read(u"Layout", layout));
        return layout;
    };
    // The conversion yields a temporary buffer; copying it into a string within the same
    // expression keeps the text after the buffer is gone.
    const auto captionOf = [](TestFrame& frame, CBasePane& pane)
    { return std::string(frame.GetDockingManager()->QoGetInfo(&pane)->caption.utf8_str().data()); };
    TestFrame& first = NewFrame();
    // Set before the captions are read, so that a message leaking into the caption would show in
    // the last entry of the table.
    first.m_status.SetWindowText(u"Ready");
    const std::pair<CBasePane*, std::string> captions[] = {
        {&first.m_main, "Main"},     {&first.m_viewOptions, "View options"}, {&first.m_classes, "Classes"},
        {&first.m_errors, "Errors"}, {&first.m_details, "Details"},          {&first.m_status, ""},
    };
    for (const auto& [pane, caption] : captions)
        EXPECT_EQ(caption, captionOf(first, *pane));
    ASSERT_TRUE(app.SaveState(&first));
    CloseFrame(first);
    const std::u16string layout = storedLayout();
    EXPECT_NE(std::u16string::npos, layout.find(u";caption=View options;"));
    // The stored entry of the status bar has to hold an empty caption: its name is directly
    // followed by "caption=;".
    const std::string status = "name=" + std::to_string(AFX_IDW_STATUS_BAR) + ";caption=;";
    EXPECT_NE(std::string::npos, Utf8(layout).find(status));

    QoRegistryForgetHives(); // as in the next run
    TestFrame& second = NewFrame();
    ASSERT_TRUE(app.LoadState(&second));
    // A message different from the one in the first run: if it reached the caption, the two stored
    // layouts could not be equal.
    second.m_status.SetWindowText(u"Another message");
    second.m_classes.SetWindowText(u"Class tools");
    EXPECT_EQ("Class tools", captionOf(second, second.m_classes));
    // The old name is put back before saving, since the stored layout contains the captions and is
    // compared as a whole.
    second.m_classes.SetWindowText(u"Classes");
    ASSERT_TRUE(app.SaveState(&second));
    EXPECT_EQ(Utf8(layout), Utf8(storedLayout())) << "the restored run stores the layout it read";
    CloseFrame(second);
    // A toolbar floated in a run with no stored layout is titled by its name.
    TestFrame& third = NewFrame();
    third.GetDockingManager()->FloatPane(&third.m_misc, RECT{420, 300, 560, 340});
    QoPumpFor(30);
    const wxAuiPaneInfo* misc = third.GetDockingManager()->QoGetInfo(&third.m_misc);
    ASSERT_TRUE(misc->IsFloating());
    EXPECT_EQ("Misc", captionOf(third, third.m_misc));
    // The floating window exists only while the pane floats, so it is checked before its title is
    // read.
    ASSERT_NE(nullptr, misc->frame);
    EXPECT_EQ("Misc", std::string(misc->frame->GetTitle().utf8_str().data()));
}

TEST_F(DockingTest, GarbageButtonsKeepTheToolbarsDefaults)
{
    TestFrame& first = NewFrame();
    // An empty toolbar is stored, which gives the later cases short but valid bytes. Five buttons
    // after a load then prove that the stored value was refused.
    first.m_main.RemoveAllButtons();
    ASSERT_TRUE(app.SaveState(&first));
    CloseFrame(first);
    const std::u16string key = app.GetRegSectionPath() + u"ToolBar-59392";
    CSettingsStore store(FALSE, FALSE);
    ASSERT_TRUE(store.Open(key.c_str()));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(store.Read(u"Buttons", bytes));

    struct Case
    {
        const char* what;
        std::function<void()> spoil;
    };
    std::vector<BYTE> longer = bytes;
    longer.push_back(0);
    std::vector<BYTE> countTooHigh = bytes;
    // Byte 4 holds the number of buttons. The bytes come from an empty toolbar, so a count of
    // three promises buttons that do not follow.
    countTooHigh[4] = 3;
    // Begins like a valid state and announces one button, so that the refusal comes from the kind
    // of the button and not from the start or the count.
    const BYTE unknownKind[] = {'Q', 'T', 'B', '1', 1, 0, 0, 0, 3, 0, 0, 0, 'X', 0, 'Y', 0, 'Z', 0};
    const Case cases[] = {
        {"bytes beyond the state", [&] { store.Write(u"Buttons", longer.data(), UINT(longer.size())); }},
        {"more buttons than the bytes hold",
         [&] { store.Write(u"Buttons", countTooHigh.data(), UINT(countTooHigh.size())); }},
        {"a kind of button nobody knows",
         [&] { store.Write(u"Buttons", unknownKind, UINT(sizeof unknownKind)); }},
        {"a text in place of bytes", [&] { store.Write(u"Buttons", u"QTB1"); }},
        {"no bytes at all", [&] { store.Write(u"Buttons", nullptr, 0); }},
    };
    // Nothing has to be restored between the cases, since each one replaces the whole value.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.Open(key.c_str()));
        c.spoil();
        store.Close();
        TestFrame& frame = NewFrame();
        // The result is left unchecked, because the question here is only which buttons the
        // toolbar has afterwards.
        app.LoadState(&frame);
        ASSERT_EQ(5, frame.m_main.GetCount()) << "the buttons of the resource stay";
        EXPECT_EQ(cmdOpen, frame.m_main.GetItemID(0));
        CloseFrame(frame);
    }
    // Keys that are not toolbars of the frame are no toolbar's.
    ASSERT_TRUE(store.CreateKey((app.GetRegSectionPath() + u"ToolBar-abc").c_str()));
    store.Write(u"Buttons", bytes.data(), UINT(bytes.size()));
    ASSERT_TRUE(store.Open(key.c_str()));
    store.Write(u"Buttons", bytes.data(), UINT(bytes.size()));
    store.Close();
    TestFrame& frame = NewFrame();
    EXPECT_TRUE(app.LoadState(&frame));
    EXPECT_EQ(0, frame.m_main.GetCount()) << "the stored empty toolbar";
    EXPECT_EQ(3, frame.m_viewOptions.GetCount());
}

TEST_F(DockingTest, DocumentTabsAreAtTheBottomAndTheMiddleOfTheLayout)
{
    TestFrame& frame = NewFrame();
    wxAuiNotebook* notebook = frame.QoGetNotebook();
    EXPECT_NE(0, notebook->GetWindowStyleFlag() & wxAUI_NB_BOTTOM);
    // For a window it does not manage, wxAUI returns an invalid entry rather than failing, so IsOk
    // has to be asked before the direction is read.
    const wxAuiPaneInfo& centre = frame.GetDockingManager()->QoGetManager().GetPane(notebook);
    ASSERT_TRUE(centre.IsOk()) << "the notebook made again for its tabs is the layout's centre";
    EXPECT_EQ(wxAUI_DOCK_CENTER, centre.dock_direction);

    // Each document's tab with its own icon.
    auto* child = new CMDIChildWndEx;
    ASSERT_TRUE(child->LoadFrame(0, WS_CHILD | WS_OVERLAPPEDWINDOW, &frame));
    child->SetWindowText(u"first.owl");
    frame.QoRefreshTab(child);
    ASSERT_EQ(1u, notebook->GetPageCount());
    // One flat colour, so that a single pixel in the middle is enough to recognise the icon on the
    // tab.
    wxImage red(16, 16);
    red.SetRGB(wxRect(0, 0, 16, 16), 220, 0, 0);
    frame.QoSetTabIcon(child, wxBitmap(red));
    const wxBitmap shown = notebook->GetPageBitmap(0);
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(220, shown.ConvertToImage().GetRed(8, 8));
    // Tabs without icons drop them.
    frame.EnableMDITabs(TRUE, FALSE, TRUE);
    EXPECT_FALSE(notebook->GetPageBitmap(0).IsOk());
    frame.QoSetTabIcon(child, wxBitmap(red));
    EXPECT_FALSE(notebook->GetPageBitmap(0).IsOk());
    // The document window goes before TearDown destroys the frame that holds it.
    child->DestroyWindow();
}
// Dock art that counts what it draws: the frame's pane borders, captions, sashes and background.
class CountingArt : public wxAuiDefaultDockArt
{
public:
    // Each drawing method adds one to the caller's counter and then draws as the default art does,
    // so the frame looks the same while it is being counted.
    explicit CountingArt(int& drawn) : m_drawn(drawn) {}
    void DrawSash(wxDC& dc, wxWindow* window, int orientation, const wxRect& rect) override
    {
        ++m_drawn;
        wxAuiDefaultDockArt::DrawSash(dc, window, orientation, rect);
    }
    void DrawBackground(wxDC& dc, wxWindow* window, int orientation, const wxRect& rect) override
    {
        ++m_drawn;
        wxAuiDefaultDockArt::DrawBackground(dc, window, orientation, rect);
    }
    void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                     wxAuiPaneInfo& pane) override
    {
        ++m_drawn;
        wxAuiDefaultDockArt::DrawCaption(dc, window, text, rect, pane);
    }
    void DrawBorder(wxDC& dc, wxWindow* window, const wxRect& rect, wxAuiPaneInfo& pane) override
    {
        ++m_drawn;
        wxAuiDefaultDockArt::DrawBorder(dc, window, rect, pane);
    }

private:
    int& m_drawn;
};

// The toolkit hands each repaint of a pane to the frame's window as well: the frame's dock art is
// drawn for a repaint that reaches it (a pane's caption), not for one that the pane's window covers.
TEST_F(DockingTest, RepaintsInsideAPaneLeaveTheFramesDockArtAlone)
{
    TestFrame& frame = NewFrame();
    int drawn = 0;
    wxAuiManager& manager = frame.GetDockingManager()->QoGetManager();
    // The manager takes ownership of the art and deletes it, so it has to be allocated on the heap
    // and not deleted here.
    manager.SetArtProvider(new CountingArt(drawn));
    manager.Update();
    QoPumpFor(50);
    wxWindow* window = frame.QoGetWxWindow();
    // Converted to the coordinates of the frame's window, because that is the window whose areas
    // are invalidated below.
    const wxRect pane = QoChildClientRectInAncestor(window, frame.m_errors.QoGetWxWindow());
    ASSERT_GT(pane.width, 40);
    ASSERT_GT(pane.height, 40);
    // Pending paints are worked off before the counter is reset, so that only drawing caused by
    // the given area is counted. Update paints at once, and the second pump collects whatever
    // follows later.
    const auto drawnFor = [&](const wxRect& area)
    {
        QoPumpFor(20);
        drawn = 0;
        window->RefreshRect(area, false);
        window->Update();
        QoPumpFor(20);
        return drawn;
    };
    // Starts 10 pixels inside the pane and is 20 wide, so it ends at 30, well within the 40
    // asserted above.
    EXPECT_EQ(drawnFor(wxRect(pane.x + 10, pane.y + 10, 20, 20)), 0);
    // Begins five pixels above the pane's window, in the caption, and reaches five pixels into the
    // window.
    EXPECT_GT(drawnFor(wxRect(pane.x + 10, pane.y - 5, 20, 10)), 0) << "over the pane's caption";
}

// The frame's window hears of its size again whenever the frame is shown, sized or configured by the
// window manager, its size changed or not: only a new size lays the panes out (and paints them) again.
TEST_F(DockingTest, OnlyANewSizeOfTheFrameLaysItsPanesOut)
{
    TestFrame& frame = NewFrame();
    CDockingManager* docking = frame.GetDockingManager();
    wxWindow* window = frame.QoGetWxWindow();
    // Sends a size event straight to the window's handlers without resizing anything, which
    // imitates a window manager that repeats a known size.
    auto sizeEvent = [&](wxSize size)
    {
        wxSizeEvent event(size, window->GetId());
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    };
    const wxSize size = window->GetSize();
    const int layouts = docking->QoGetLayoutCount();
    sizeEvent(size);
    sizeEvent(size);
    EXPECT_EQ(layouts, docking->QoGetLayoutCount()) << "the same size again";

    wxWindow* top = wxGetTopLevelParent(window);
    top->SetSize(top->GetSize() + wxSize(-60, -40));
    // The new size arrives through the event loop, so the test waits for it; the size recorded
    // earlier is the one to compare with.
    ASSERT_TRUE(QoPumpUntil([&] { return window->GetSize() != size; }));
    QoPumpFor(30);
    EXPECT_GT(docking->QoGetLayoutCount(), layouts) << "a new size";
    const wxRect notebook = frame.QoGetNotebook()->GetRect();
    EXPECT_LE(notebook.GetRight(), window->GetClientSize().x) << "the panes follow the new size";
    EXPECT_LE(notebook.GetBottom(), window->GetClientSize().y);
    // Counted anew after the resize: repeating the size now in force must again cause no layout.
    const int resized = docking->QoGetLayoutCount();
    sizeEvent(window->GetSize());
    EXPECT_EQ(resized, docking->QoGetLayoutCount());
}

// A frame placed and shown at the start passes through several sizes before it paints (its first
// size, the placement's, the toolkit's while it maps): with its layout deferred until the first
// paint, none of them is laid out but the one it paints with, and the window is made at the
// placement's size, not at the natural size of its contents.
TEST_F(DockingTest, AFrameDeferredUntilItsFirstPaintIsLaidOutOnceAtItsPlacedSize)
{
    // A window manager that tells the frame's decorations: the toolkit then realises the window
    // before it shows it, the case where the window was made at its contents' size.
    GPid windowManager = 0;
    // If this program is not installed, or cannot be started, the process id stays 0 and the test
    // runs without it.
    if (g_file_test("/usr/bin/openbox", G_FILE_TEST_IS_EXECUTABLE))
    {
        char* argv[] = {const_cast<char*>("/usr/bin/openbox"), nullptr};
        if (g_spawn_async(nullptr, argv, nullptr,
                          GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                          nullptr, &windowManager, nullptr))
            QoPumpFor(500);
    }
    // Stops the window manager in a destructor, so that it also ends when a fatal assertion leaves
    // the test early.
    struct StopWindowManager
    {
        GPid pid;
        ~StopWindowManager()
        {
            if (pid != 0)
            {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
                g_spawn_close_pid(pid);
            }
        }
    } stop{windowManager};
    // Built by hand instead of by NewFrame, which pumps events and lays the frame out: here the
    // frame must still be unshown when the deferral begins.
    records.emplace_back(std::make_unique<FrameRecord>());
    RegisterResources();
    auto* frame = new TestFrame(*records.back());
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    frames.push_back(frame);
    CDockingManager* docking = frame->GetDockingManager();
    wxFrame* top = frame->QoGetTopFrame();
    ASSERT_NE(docking, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_FALSE(top->IsShown());

    docking->QoDeferLayoutUntilPainted();
    EXPECT_TRUE(docking->QoWaitsForFirstPaint());
    const int layouts = docking->QoGetLayoutCount();
    // Three things that would otherwise lay the panes out: a new size, an explicit request and a
    // pane being shown. The counter must not move for any of them.
    top->SetSize(top->GetSize() + wxSize(40, 30));
    frame->RecalcLayout();
    docking->ShowPane(frame->GetPane(idDetails), TRUE, FALSE);
    EXPECT_EQ(layouts, docking->QoGetLayoutCount()) << "nothing is laid out before the window paints";

    WINDOWPLACEMENT placement;
    ASSERT_TRUE(frame->GetWindowPlacement(&placement));
    // The edges are 40 to 860 across and 30 to 640 down, so 820 by 610. The checks below allow a
    // little less, for at least 800 by 580.
    placement.rcNormalPosition = RECT{40, 30, 40 + 820, 30 + 610};
    placement.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(frame->SetWindowPlacement(&placement));
    // Read before any events are pumped, so the size is the one the window was made with and not
    // one it was given later.
    GdkWindow* made = gtk_widget_get_window(top->GetHandle());
    ASSERT_NE(made, nullptr) << "showing realises the window";
    EXPECT_GE(gdk_window_get_width(made), 800) << "made at the placement's size";
    EXPECT_GE(gdk_window_get_height(made), 580);

    ASSERT_TRUE(QoPumpUntil([&] { return !docking->QoWaitsForFirstPaint(); }));
    // Noted right after the first paint, to find out below whether the frame was sized again
    // afterwards.
    const wxSize painted = frame->QoGetWxWindow()->GetClientSize();
    EXPECT_EQ(layouts + 1, docking->QoGetLayoutCount()) << "one layout, at the size the window paints with";
    QoPumpFor(100);
    const wxWindow* window = frame->QoGetWxWindow();
    const wxRect notebook = frame->QoGetNotebook()->GetRect();
    EXPECT_GT(notebook.width, 100);
    EXPECT_LE(notebook.GetRight(), window->GetClientSize().x);
    EXPECT_LE(notebook.GetBottom(), window->GetClientSize().y);
    const wxRect details = Rect(*frame->GetPane(idDetails));
    // GetRight is the last pixel inside, so one of the three pixels makes up for that and the
    // others leave room for a border.
    EXPECT_GE(details.GetRight() + 3, window->GetClientSize().x) << "the right pane at the right edge";
    // A later change of size is a valid reason for another layout, so the count is checked only if
    // the size has stayed the same.
    if (window->GetClientSize() == painted)
    {
        EXPECT_EQ(layouts + 1, docking->QoGetLayoutCount()) << "nothing new to lay out after the paint";
    }

    // Afterwards a new size is laid out at once.
    const int before = docking->QoGetLayoutCount();
    top->SetSize(top->GetSize() + wxSize(-50, -20));
    ASSERT_TRUE(QoPumpUntil([&] { return docking->QoGetLayoutCount() > before; }));
}

// A frame that goes, or stores its layout, before its first paint: the stored layout is a laid-out
// one (the docks' sizes are the layout's), and nothing waits on a frame that is gone.
TEST_F(DockingTest, ALayoutStoredBeforeTheFirstPaintIsLaidOutFirst)
{
    // This frame is not put on the fixture's list, because the test destroys it itself and
    // TearDown must not do so again.
    records.emplace_back(std::make_unique<FrameRecord>());
    RegisterResources();
    auto* frame = new TestFrame(*records.back());
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    CDockingManager* docking = frame->GetDockingManager();
    docking->QoDeferLayoutUntilPainted();
    docking->ShowPane(frame->GetPane(idErrors), TRUE, FALSE);
    const int layouts = docking->QoGetLayoutCount();
    // Saving needs real dock sizes, so it runs the pending layout once, without ending the wait
    // for the first paint.
    const std::u16string layout = docking->QoSaveLayout();
    EXPECT_EQ(layouts + 1, docking->QoGetLayoutCount());
    EXPECT_NE(layout.find(u"dock_size("), std::u16string::npos) << Utf8(layout);
    EXPECT_TRUE(docking->QoWaitsForFirstPaint()) << "later changes still wait for the paint";
    // Shown and destroyed with no events pumped in between, so the frame goes while it still
    // waits; pumping afterwards gives anything left waiting the chance to run.
    frame->ShowWindow(SW_SHOW);
    frame->DestroyWindow();
    QoPumpFor(50);
}

// The manager's paint runs for a repaint of its window that reaches beyond its children (here the
// border it draws round its pane, or the sash between two panes) and not for one that its shown
// children cover, which draw all of it.
TEST(DockingPaintTest, PaintsTheChildrenCoverAreLeftToThem)
{
    auto* top = new wxFrame(nullptr, wxID_ANY, "paints", wxPoint(0, 0), wxSize(400, 300));
    auto* managed = new wxWindow(top, wxID_ANY);
    auto* child = new wxWindow(managed, wxID_ANY);
    auto* side = new wxWindow(managed, wxID_ANY);
    // Manages the inner window, not the frame, so the paints counted below are those of that
    // window alone.
    wxAuiManager manager(managed);
    manager.AddPane(child, wxAuiPaneInfo().CenterPane().PaneBorder(true));
    manager.AddPane(
        side,
        wxAuiPaneInfo().Left().CaptionVisible(false).PaneBorder(false).BestSize(100, 100).MinSize(100, 100));
    manager.Update();
    int managerPaints = 0;
    // wxWidgets tries the handler bound last first, so the order matters: the counter is bound
    // before the call that filters paints and counts those that still get through to the manager.
    manager.Bind(wxEVT_PAINT,
                 [&](wxPaintEvent& event)
                 {
                     ++managerPaints;
                     // Passes the event on, so that the manager's own paint still runs after it
                     // has been counted.
                     event.Skip();
                 });
    QoLeaveCoveredPaintsToChildren(manager);
    top->Show();
    QoPumpFor(100);
    const wxRect inside = child->GetRect();
    const wxRect beside = side->GetRect();
    ASSERT_GT(inside.width, 40);
    ASSERT_GT(inside.height, 40);
    ASSERT_GT(beside.width, 40);
    // At least one pixel must lie between the two panes, or there would be no sash for the last
    // check to repaint.
    ASSERT_LT(beside.GetRight() + 1, inside.x) << "a sash between the panes";
    // Every area is invalidated before the single Update, so they can be painted together. Pending
    // paints are drained before the counter is reset.
    const auto paintsFor = [&](std::initializer_list<wxRect> areas)
    {
        QoPumpFor(20);
        managerPaints = 0;
        for (const wxRect& area : areas)
            managed->RefreshRect(area, false);
        managed->Update();
        QoPumpFor(20);
        return managerPaints;
    };
    EXPECT_EQ(paintsFor({wxRect(inside.x + 10, inside.y + 10, 20, 20)}), 0);
    // One pixel to the left of the child is enough: the area is no longer fully covered, so the
    // manager has to paint.
    EXPECT_GE(paintsFor({wxRect(inside.x - 1, inside.y + 10, 20, 20)}), 1) << "over the pane's border";
    // Spans the sash and a few pixels of both panes. With the left pane ending at 99 and the other
    // starting at 105, it begins at 94 and is 16 wide, so it ends at 109.
    EXPECT_GE(
        paintsFor({wxRect(beside.GetRight() - 5, beside.y + 10, inside.x - beside.GetRight() + 10, 20)}), 1)
        << "over the sash";
    // The manager hooks itself into the window's event handling and has to be detached before that
    // window is destroyed.
    manager.UnInit();
    top->Destroy();
    QoPumpFor(20);
}
} // namespace
