/*
 * Runs the Win32 menu, accelerator and toolbar calls, and the MFC classes built on them, against
 * the program's own resources and against small menus made by hand. The resource tests load by
 * number and flatten what they find into strings, vectors and maps, so one comparison can cover a
 * whole menu or button strip. The popup tests need a live frame: TrackPopupMenu blocks, so a timer
 * started beforehand types the keys, and the frame records the commands that reach it. The
 * keyboard test points the registry at a temporary folder and works in blocks, where a later block
 * reads what an earlier one saved.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/mfc/Accelerators.h"
#include "platform/mfc/ContextMenus.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Resources.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"

namespace
{
// Win32 takes a resource number in place of a name pointer. The number is widened to pointer size
// first so that the cast is between equal widths. The result points at no string and must not be
// read through.
LPCWSTR Id(UINT id)
{
    return reinterpret_cast<LPCWSTR>(ULONG_PTR(id));
}

std::string Narrow(const std::u16string& text)
{
    return QoWxString(text.c_str()).utf8_string();
}

std::u16string Text(HMENU menu, UINT item, UINT flags)
{
    // A null buffer asks for the length alone, without the terminator. A lookup that fails gives 0
    // and so an empty string.
    std::u16string text(size_t(GetMenuStringW(menu, item, nullptr, 0, flags)), u'\0');
    // The count includes the terminator, hence the + 1: "&File" has length 5 and is fetched with
    // 6. The extra null falls on the string's own terminator.
    GetMenuStringW(menu, item, text.data(), int(text.size()) + 1, flags);
    return text;
}

// The command names as the UI manager builds them from a menu: "&" removed, cut at the tab, the
// first name of an id kept.
void WalkNames(HMENU menu, std::map<UINT, std::string>& names)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        // One call tells three kinds of entry apart: -1 is an entry that opens a submenu, 0 a
        // separator, anything else a command.
        const UINT id = GetMenuItemID(menu, i);
        if (id == UINT(-1))
        {
            WalkNames(GetSubMenu(menu, i), names);
            continue;
        }
        if (id == 0)
            continue;
        std::u16string text = Text(menu, UINT(i), MF_BYPOSITION);
        text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
        // Without a tab, find gives npos and substr keeps the whole text. "&Open...\tCtrl+O" ends
        // up as "Open...".
        text = text.substr(0, text.find(u'\t'));
        // emplace leaves an entry that is already there alone, which is what keeps the first name;
        // an assignment through [] would keep the last.
        names.emplace(id, Narrow(text));
    }
}

// A menu's items in order, one line each: "id text" or "-" or "[text]" around a submenu's items.
std::string Outline(HMENU menu)
{
    // Entries end with a space, so an expected outline does too, also just before a closing
    // bracket. A command adds its number, not its text.
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        const UINT id = GetMenuItemID(menu, i);
        if (id == UINT(-1))
            out +=
                "[" + Narrow(Text(menu, UINT(i), MF_BYPOSITION)) + ": " + Outline(GetSubMenu(menu, i)) + "] ";
        else if (id == 0)
            out += "- ";
        else
            out += std::to_string(id) + " ";
    }
    return out;
}

// Reads a toolbar resource as 16-bit words: three fixed values, a count, then that many ids with 0
// for a separator. For 15 ids the size must be 8 + 2 * 15 = 38 bytes. A missing resource gives an
// empty list, so the caller's comparison fails without a crash. The checks are EXPECT because
// gtest's ASSERT cannot be used in a function that returns a value.
std::vector<WORD> ToolbarButtons(UINT id)
{
    HRSRC found = FindResourceW(nullptr, Id(id), RT_TOOLBAR);
    if (found == nullptr)
        return {};
    const auto* data = static_cast<const WORD*>(LockResource(LoadResource(nullptr, found)));
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1], 16);
    EXPECT_EQ(data[2], 16);
    EXPECT_EQ(SizeofResource(nullptr, found), 8u + 2u * data[3]);
    return std::vector<WORD>(data + 4, data + 4 + data[3]);
}
} // namespace

TEST(MenuResources, TheMenusHoldTheirPopupsInOrder)
{
    struct Case
    {
        UINT id;
        std::vector<std::string> titles;
    } cases[] = {
        {128, {"&File", "&View", "&Tools", "&Help"}},
        {129, {"&File", "&Edit", "&View", "RDF/OWL", "&Tools", "&Window", "&Help"}},
        {130, {"My menu"}},
        {131, {"Toolbars"}},
        {175, {"&File"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        HMENU menu = LoadMenuW(nullptr, Id(c.id));
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> titles;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
        {
            // GetMenuItemID also gives -1 for a position past the end, but i stays below the item
            // count, so here it can mean a popup alone.
            EXPECT_EQ(GetMenuItemID(menu, i), UINT(-1)) << "every top-level entry is a popup";
            titles.push_back(Narrow(Text(menu, UINT(i), MF_BYPOSITION)));
        }
        EXPECT_EQ(titles, c.titles);
        DestroyMenu(menu);
    }
}

TEST(MenuResources, PopupsHoldTheirCommandsSeparatorsAndSubmenus)
{
    HMENU menu = LoadMenuW(nullptr, Id(175));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Outline(GetSubMenu(menu, 0)),
              "57603 57604 32899 [E&xport to: 32861 32862 ] 32907 57602 32850 - 57607 57609 ");
    // A menu that belongs to no window is not freed by the system, so it is destroyed before the
    // variable takes the next handle.
    DestroyMenu(menu);
    menu = LoadMenuW(nullptr, Id(131));
    EXPECT_EQ(Outline(GetSubMenu(menu, 0)), "59392 ");
    DestroyMenu(menu);
    menu = LoadMenuW(nullptr, Id(129));
    HMENU rdf = GetSubMenu(menu, 3);
    EXPECT_EQ(Narrow(Text(rdf, 0, MF_BYPOSITION)), "&RDF/OWL Level");
    EXPECT_EQ(Outline(GetSubMenu(rdf, 0)), "32842 32843 32844 32845 32846 ");
    EXPECT_EQ(Narrow(Text(menu, 32843, MF_BYCOMMAND)), "RDF&S (Schema)") << "found inside a submenu";
    EXPECT_EQ(GetMenuState(menu, ID_FILE_MRU_FILE1, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(GetSubMenu(menu, 0), 5, MF_BYPOSITION), MF_SEPARATOR);
    // The toolbar list's placeholder sits in View's "&Toolbars" submenu.
    HMENU view = GetSubMenu(menu, 2);
    EXPECT_EQ(Narrow(Text(view, 0, MF_BYPOSITION)), "&Toolbars");
    EXPECT_EQ(GetMenuItemID(GetSubMenu(view, 0), 0), 32771u);
    DestroyMenu(menu);
}

TEST(MenuResources, CommandNamesOfTheMainMenuDropMarksAndShortcuts)
{
    HMENU menu = LoadMenuW(nullptr, Id(128));
    std::map<UINT, std::string> names;
    WalkNames(menu, names);
    DestroyMenu(menu);
    const std::map<UINT, std::string> expected = {{57601, "Open..."},
                                                  {57600, "New"},
                                                  {32860, "Options..."},
                                                  {32959, "Customize..."},
                                                  {32897, "Namespace Imports for RDF..."},
                                                  {57664, "About Ontoforge..."},
                                                  {32771, "Toolbars"},
                                                  {23800, "Show Possible Inconsistencies"},
                                                  {57667, "Table of Contents"}};
    // For an id the menu lacks, [] adds an empty name. A missing command therefore shows up as a
    // mismatch, and the loop goes on to the others.
    for (const auto& [id, name] : expected)
        EXPECT_EQ(names[id], name) << id;

    // The first name met for an id stays.
    HMENU twice = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 7, u"&First\tCtrl+F");
    AppendMenuW(popup, MF_STRING, 7, u"&Second");
    AppendMenuW(twice, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Menu");
    // A name left over from the main menu would win over a new one with the same id, since
    // WalkNames does not overwrite.
    names.clear();
    WalkNames(twice, names);
    EXPECT_EQ(names[7], "First");
    // Destroying the bar destroys the popup attached to it as well, so popup needs no call of its
    // own.
    DestroyMenu(twice);
}

TEST(MenuResources, ToolbarsListTheirButtonsAndImages)
{
    // The zeros are separators. Their places count in the comparison just as the order of the
    // buttons does.
    const std::map<UINT, std::vector<WORD>> expected = {
        {128, {57600, 57601, 57603, 0, 57607, 0, 57643, 57644, 0, 57635, 57634, 57637, 0, 57636, 15540}},
        {156, {32840, 23803, 0, 32841, 0, 32863, 32864, 0, 23800, 0, 32856, 0, 32887}},
        {168, {32873, 32874, 32875, 32876, 32877, 32878, 32879}},
        {170, {32880, 32881, 32882, 32883, 0, 32884}},
        {172, {32890, 32891, 0, 32892, 0, 32893, 32885, 32886, 32889}},
        {512, {35106, 35103, 35104, 35105, 35102}},
    };
    for (const auto& [id, buttons] : expected)
        EXPECT_EQ(ToolbarButtons(id), buttons) << id;
    // Each strip has one 16 x 16 image a button.
    for (UINT id : {128u, 156u, 166u, 168u, 170u, 172u, 512u})
    {
        SCOPED_TRACE(id);
        // 166 is not in the table above, so its strip is measured against whatever buttons its own
        // resource lists.
        const std::vector<WORD> buttons = ToolbarButtons(id);
        ASSERT_FALSE(buttons.empty());
        HRSRC found = FindResourceW(nullptr, Id(id), RT_BITMAP);
        ASSERT_NE(found, nullptr);
        // The data stored as RT_BITMAP is decoded as PNG. The stream reads the resource memory in
        // place and makes no copy.
        wxMemoryInputStream stream(LockResource(LoadResource(nullptr, found)),
                                   SizeofResource(nullptr, found));
        wxImage strip(stream, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(strip.IsOk());
        EXPECT_EQ(strip.GetHeight(), 16);
        // Separators have no image and are left out of the count. Toolbar 128 lists 15 words, 4 of
        // them zero, so its strip must be 16 * 11 = 176 pixels wide.
        EXPECT_EQ(strip.GetWidth(),
                  16 * int(std::count_if(buttons.begin(), buttons.end(), [](WORD b) { return b; })));
    }
    EXPECT_NE(FindResourceW(nullptr, Id(10200), RT_BITMAP), nullptr);
}

// Every shortcut a menu shows is a key of the table, and every key of the table is a command of a menu.
TEST(MenuResources, AcceleratorsMatchTheShortcutsTheMenusShow)
{
    HACCEL table = LoadAcceleratorsW(nullptr, Id(128));
    ASSERT_NE(table, nullptr);
    // With a null buffer the call returns the number of entries, which sizes the vector for the
    // second call.
    std::vector<ACCEL> entries(size_t(CopyAcceleratorTableW(table, nullptr, 0)));
    CopyAcceleratorTableW(table, entries.data(), int(entries.size()));
    // The entries were copied out, so the table can go before they are used.
    DestroyAcceleratorTable(table);
    HMENU menu = LoadMenuW(nullptr, Id(129));
    std::set<std::pair<UINT, std::string>> shown;
    // A std::function, because the lambda has to call itself by name; one declared with auto could
    // not.
    std::function<void(HMENU)> walk = [&](HMENU m)
    {
        for (int i = 0; i < GetMenuItemCount(m); ++i)
        {
            if (HMENU sub = GetSubMenu(m, i))
                walk(sub);
            const std::u16string text = Text(m, UINT(i), MF_BYPOSITION);
            // An entry with no tab in its text shows no shortcut and is skipped. What follows the
            // tab is kept with the command's id, for example 57601 with "Ctrl+O".
            if (size_t tab = text.find(u'\t'); tab != std::u16string::npos)
                shown.insert({GetMenuItemID(m, i), Narrow(text.substr(tab + 1))});
        }
    };
    walk(menu);
    std::set<std::pair<UINT, std::string>> keys;
    for (const ACCEL& entry : entries)
    {
        // The lookup by command searches the submenus too and gives -1 if no entry has the id.
        // This covers keys with any modifiers, unlike the set built below.
        EXPECT_NE(GetMenuState(menu, entry.cmd, MF_BYCOMMAND), UINT(-1)) << entry.cmd;
        // Keys with Ctrl alone are compared by text. The virtual key code of a letter or digit
        // equals its ASCII character, so 'O' gives "Ctrl+O". A menu text with another form of
        // shortcut would stand in shown without a partner and fail the final comparison.
        if (entry.fVirt == (FVIRTKEY | FCONTROL))
            keys.insert({entry.cmd, std::string("Ctrl+") + char(entry.key)});
    }
    EXPECT_EQ(keys, shown);
    DestroyMenu(menu);
}

// Every command of the menus and toolbars has a prompt, status text and tooltip.
TEST(MenuResources, CommandsHavePrompts)
{
    // A set, since the same command can sit in several menus and toolbars and needs one check.
    std::set<UINT> commands;
    std::function<void(HMENU)> walk = [&](HMENU m)
    {
        for (int i = 0; i < GetMenuItemCount(m); ++i)
            if (HMENU sub = GetSubMenu(m, i))
                walk(sub);
            else if (UINT id = GetMenuItemID(m, i); id != 0)
                commands.insert(id);
    };
    for (UINT id : {128u, 129u, 175u})
    {
        HMENU menu = LoadMenuW(nullptr, Id(id));
        walk(menu);
        DestroyMenu(menu);
    }
    for (UINT id : {128u, 156u, 168u, 170u, 172u})
        for (WORD button : ToolbarButtons(id))
            if (button != 0)
                commands.insert(button);
    // The level items have no prompt of their own.
    for (UINT id = 32842; id <= 32846; ++id)
        commands.erase(id);
    for (UINT id : commands)
    {
        WCHAR text[512];
        ASSERT_GT(LoadStringW(nullptr, id, text, 512), 0) << id;
        // A newline parts the status text from the tooltip, so a string without one has no
        // tooltip.
        EXPECT_NE(std::u16string(text).find(u'\n'), std::u16string::npos) << id;
    }
}

TEST(MenuTemplate, ADamagedTemplateGivesNoMenu)
{
    HRSRC found = FindResourceW(nullptr, Id(129), RT_MENU);
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
    const size_t size = SizeofResource(nullptr, found);
    // Cuts the template at 0, 7, 14, 21 and so on, always short of its full size. The odd step
    // makes the cuts fall on odd as well as even byte counts, so they also split 16-bit values.
    for (size_t cut = 0; cut < size; cut += 7)
        EXPECT_EQ(QoLoadMenuTemplate(data, cut), nullptr) << cut;
    HMENU whole = QoLoadMenuTemplate(data, size);
    EXPECT_NE(whole, nullptr);
    DestroyMenu(whole);
    EXPECT_EQ(LoadMenuW(nullptr, Id(60999)), nullptr);
}

TEST(MenuFunctions, PositionsCommandsAndStates)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(file, MF_STRING, 10, u"&Open"));
    ASSERT_TRUE(AppendMenuW(file, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(file, MF_STRING | MF_CHECKED, 11, u"&Wrap"));
    ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File"));
    // file already hangs in bar. A second parent would mean that destroying one menu leaves the
    // other with a dead submenu.
    EXPECT_FALSE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"Again")) << "one parent";
    EXPECT_FALSE(AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(bar), u"Loop")) << "no cycle";

    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);
    EXPECT_EQ(GetMenuItemID(file, 3), UINT(-1));
    EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1));
    // For a submenu the state carries the number of its items in the high byte: three items give
    // 0x300, and with MF_POPUP 0x310.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP | (3u << 8));
    // Changes by command reach into the submenu; the result is the former state.
    EXPECT_EQ(CheckMenuItem(bar, 11, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
    // The call before this one cleared the mark, so the same call now reports the item as
    // unchecked.
    EXPECT_EQ(CheckMenuItem(bar, 11, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_UNCHECKED));
    // MF_ENABLED is 0, so a zero here is the former state and not a failure; an item that is not
    // found gives -1, as in the check of 99 below.
    EXPECT_EQ(EnableMenuItem(bar, 10, MF_BYCOMMAND | MF_GRAYED), BOOL(MF_ENABLED));
    EXPECT_EQ(GetMenuState(file, 10, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(bar, 99, MF_BYCOMMAND), DWORD(-1));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);

    // Insert before a command and at a position; modify; remove keeps a submenu, delete destroys it.
    ASSERT_TRUE(InsertMenuW(bar, 11, MF_BYCOMMAND, 12, u"&New"));
    ASSERT_TRUE(InsertMenuW(file, 0, MF_BYPOSITION, 13, u"&First"));
    // The items were 10, separator, 11. Inserting 12 through bar found 11 inside file and put 12
    // before it there; 13 then went in at position 0.
    EXPECT_EQ(Outline(file), "13 10 - 12 11 ");
    ASSERT_TRUE(ModifyMenuW(file, 12, MF_BYCOMMAND | MF_STRING, 14, u"&Renamed"));
    EXPECT_EQ(Narrow(Text(file, 14, MF_BYCOMMAND)), "&Renamed");
    WCHAR small[4];
    // The size of 4 includes the terminator, so three characters of "&Renamed" fit, and 3 is
    // returned.
    EXPECT_EQ(GetMenuStringW(file, 14, small, 4, MF_BYCOMMAND), 3);
    EXPECT_EQ(std::u16string(small), u"&Re");
    // Position 1 holds command 10 at this point, behind 13.
    ASSERT_TRUE(DeleteMenu(file, 1, MF_BYPOSITION));
    EXPECT_EQ(Outline(file), "13 - 14 11 ");
    // After the removal file has no parent, which is why it can be appended again below although a
    // second parent was refused above.
    ASSERT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(file));
    ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File"));
    ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(file));
    // The handle is dead by now. The count is -1 and not 0, so a destroyed menu can be told from
    // an empty one.
    EXPECT_EQ(GetMenuItemCount(file), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    DestroyMenu(bar);
    EXPECT_FALSE(DestroyMenu(bar));
}

TEST(MenuFunctions, CMenuOwnsWhatItAttachesAndWrapsWhatItDoesNot)
{
    HMENU sub = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(129));
        CMenu* file = menu.GetSubMenu(0);
        ASSERT_NE(file, nullptr);
        // The bare handle is kept because the check after the block needs it when the CMenu that
        // loaded the menu is gone.
        sub = file->GetSafeHmenu();
        EXPECT_EQ(menu.GetSubMenu(0), file) << "the same wrapper for the same menu";
        std::u16string text;
        // The length counts the mark, the tab and the shortcut: 8 for "&Open...", 1 for the tab
        // and 6 for "Ctrl+O" make 15.
        EXPECT_EQ(file->GetMenuString(ID_FILE_OPEN, text, MF_BYCOMMAND), 15);
        EXPECT_EQ(Narrow(text), "&Open...\tCtrl+O");
    }
    EXPECT_FALSE(IsMenu(sub)) << "the menu and its submenus go with the CMenu";
    CMenu kept;
    ASSERT_TRUE(kept.CreatePopupMenu());
    // Detach gives the handle up, so kept no longer destroys the menu and the test has to do it.
    HMENU handle = kept.Detach();
    EXPECT_TRUE(IsMenu(handle));
    DestroyMenu(handle);
}

// The owner window for popups and accelerators. It answers ids 100 to 103 itself and hands the
// rest to CFrameWnd. A state query sets the item from the fields below; a command goes into the
// list, which tests read afterwards.
class MenuCommandFrame : public CFrameWnd
{
public:
    std::vector<std::pair<UINT, UINT>> commands; // id, code
    // Cleared by a test to have item 100 greyed at the next state query.
    bool firstEnabled = true;

protected:
    BOOL OnCmdMsg(UINT id, int code, void* extra) override
    {
        if (id < 100 || id > 103)
            return CFrameWnd::OnCmdMsg(id, code, extra);
        if (code == int(CN_UPDATE_COMMAND_UI))
        {
            // Item 100 follows firstEnabled while 101 to 103 stay enabled; 103 alone gets a check
            // mark.
            static_cast<CCmdUI*>(extra)->Enable(id != 100 || firstEnabled);
            static_cast<CCmdUI*>(extra)->SetCheck(id == 103 ? 1 : 0);
            return TRUE;
        }
        // Without extra data the call is the command itself. The high word of WM_COMMAND's wParam
        // tells its source: 0 for a menu, 1 for an accelerator. It is read from the current
        // message, so the command has to arrive as one.
        if (extra == nullptr)
            commands.push_back({id, UINT(HIWORD(GetCurrentMessage()->wParam))});
        return TRUE;
    }
};

class MenuPopupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // There is no matching delete: an MFC frame deletes itself when its window is destroyed,
        // which TearDown does.
        frame = new MenuCommandFrame;
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        frame->ShowWindow(SW_SHOW);
        // Lets the window appear before a popup is placed over it.
        QoPumpFor(100);
        popup = CreatePopupMenu();
        // The digit in the title is the id less 100, so 100 to 102 read "Item 0" to "Item 2".
        for (UINT id : {100u, 101u, 102u})
            AppendMenuW(popup, MF_STRING, id,
                        (u"Item " + std::u16string(1, char16_t(u'0' + id - 100))).c_str());
    }
    void TearDown() override
    {
        // The check allows a test to destroy the popup itself.
        if (IsMenu(popup))
            DestroyMenu(popup);
        frame->DestroyWindow();
        QoPumpFor(20);
    }
    // Keys typed while the popup is open: the toolkit's popup runs its own loop.
    void TypeWhileOpen(std::vector<int> keys)
    {
        // Must be called before TrackPopupMenu, which does not return while the popup is open. The
        // 300 ms give the popup time to appear; keys typed earlier would miss it.
        typer.keys = std::move(keys);
        typer.StartOnce(300);
    }
    POINT Inside()
    {
        POINT p{60, 60};
        // TrackPopupMenu takes screen coordinates, so the client point is converted in place.
        frame->ClientToScreen(&p);
        return p;
    }

    struct Typer : wxTimer
    {
        std::vector<int> keys;
        void Notify() override
        {
            // Simulated input goes to whatever has the focus, not to a chosen window, so the popup
            // must be up and active by now.
            wxUIActionSimulator input;
            for (int key : keys)
            {
                input.Char(key);
                wxMilliSleep(30);
            }
        }
    } typer;
    MenuCommandFrame* frame = nullptr;
    HMENU popup = nullptr;
};

TEST_F(MenuPopupTest, ReturnCmdAnswersTheChosenCommandWithoutSendingIt)
{
    // The first Down selects item 100 and Return chooses it.
    TypeWhileOpen({WXK_DOWN, WXK_RETURN});
    const POINT p = Inside();
    const BOOL chosen =
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, frame->GetSafeHwnd(), nullptr);
    EXPECT_EQ(chosen, 100);
    // Gives a command posted by mistake time to arrive; without the wait the empty list would
    // prove little.
    QoPumpFor(50);
    EXPECT_TRUE(frame->commands.empty());
}

TEST_F(MenuPopupTest, TheChosenCommandReachesTheOwnerAfterTheStatesWereAsked)
{
    frame->firstEnabled = false; // the update makes the first item grey: the keys choose the second
    TypeWhileOpen({WXK_DOWN, WXK_RETURN});
    const POINT p = Inside();
    // Without TPM_RETURNCMD the result says that the call succeeded, not which command was chosen.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, p.x, p.y, 0, frame->GetSafeHwnd(), nullptr));
    // The grey state that the frame gave during the query was written back to the menu itself,
    // which started out enabled.
    EXPECT_EQ(GetMenuState(popup, 100, MF_BYCOMMAND), MF_GRAYED);
    // The command may still be in the queue when the popup returns, so messages are pumped until
    // the frame has it.
    ASSERT_TRUE(QoPumpUntil([&] { return !frame->commands.empty(); }));
    EXPECT_EQ(frame->commands[0].first, 101u);
    EXPECT_EQ(frame->commands[0].second, 0u) << "a menu's command, not an accelerator's";
}

TEST_F(MenuPopupTest, ClosingWithoutChoiceSendsNothing)
{
    TypeWhileOpen({WXK_ESCAPE});
    const POINT p = Inside();
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, p.x, p.y, 0, frame->GetSafeHwnd(), nullptr), 0);
    // Nothing to show or no owner: no popup at all.
    HMENU empty = CreatePopupMenu();
    EXPECT_FALSE(TrackPopupMenu(empty, 0, p.x, p.y, 0, frame->GetSafeHwnd(), nullptr));
    DestroyMenu(empty);
    EXPECT_FALSE(TrackPopupMenu(popup, 0, p.x, p.y, 0, nullptr, nullptr));
    QoPumpFor(30);
    EXPECT_TRUE(frame->commands.empty());
}

TEST_F(MenuPopupTest, ContextMenuManagerShowsRegisteredMenusOnly)
{
    CContextMenuManager manager;
    ASSERT_TRUE(manager.AddMenu(u"File", 175));
    // The menu number is taken already; a different name does not make it a new entry.
    EXPECT_FALSE(manager.AddMenu(u"Other", 175));
    EXPECT_FALSE(manager.AddMenu(u"Missing", 60998));
    EXPECT_NE(manager.GetMenuByName(u"File"), nullptr);
    const POINT p = Inside();
    // Menu 130 exists as a resource, but this manager was not given it.
    EXPECT_FALSE(manager.ShowPopupMenu(130u, p.x, p.y, frame)) << "not added";

    // A menu whose first entry is no popup shows nothing.
    HMENU flat = CreatePopupMenu();
    AppendMenuW(flat, MF_STRING, 100, u"Item");
    HMENU noPopup = GetSubMenu(flat, 0);
    EXPECT_EQ(noPopup, nullptr);
    DestroyMenu(flat);

    TypeWhileOpen({WXK_DOWN, WXK_DOWN, WXK_RETURN});
    // The last argument is autoDestroy. With FALSE the menu stays the test's own, and TearDown
    // destroys it.
    CMFCPopupMenu* shown = manager.ShowPopupMenu(popup, p.x, p.y, frame, TRUE, FALSE);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(IsMenu(popup)) << "not destroyed without autoDestroy";
    // Two Downs reach the second item, 101. The choice can still be read from the returned object
    // after the popup has closed.
    EXPECT_EQ(shown->QoGetChosenCommand(), 101u);
    ASSERT_TRUE(QoPumpUntil([&] { return !frame->commands.empty(); }));
    EXPECT_EQ(frame->commands[0].first, 101u);
}

TEST_F(MenuPopupTest, AcceleratorsTurnKeysIntoCommands)
{
    // Ctrl+O, Delete without modifiers, and the character q, which has no FVIRTKEY and so matches
    // WM_CHAR instead of a key press.
    const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'O', 101}, {FVIRTKEY, VK_DELETE, 102}, {0, 'q', 100}};
    HACCEL table = CreateAcceleratorTableW(entries, 3);
    struct Case
    {
        UINT message;
        WPARAM key;
        bool control;
        UINT command; // 0: not translated
    } cases[] = {
        {WM_KEYDOWN, 'O', true, 101},        {WM_KEYDOWN, 'O', false, 0},      {WM_KEYUP, 'O', true, 0},
        {WM_KEYDOWN, VK_DELETE, false, 102}, {WM_KEYDOWN, VK_DELETE, true, 0}, {WM_CHAR, 'q', false, 100},
        {WM_KEYDOWN, 'Q', false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.key << " " << c.control);
        frame->commands.clear();
        // No real key is held down, so the state of Ctrl is pretended: 1 for held, 0 for up.
        QoOverrideKeyState(VK_CONTROL, c.control ? 1 : 0);
        MSG message{frame->GetSafeHwnd(), c.message, c.key, 1, 0, {0, 0}};
        EXPECT_EQ(TranslateAcceleratorW(frame->GetSafeHwnd(), table, &message), c.command != 0 ? 1 : 0);
        if (c.command != 0)
        {
            // Checked without pumping: the command has to be delivered before
            // TranslateAcceleratorW returns.
            ASSERT_EQ(frame->commands.size(), 1u);
            EXPECT_EQ(frame->commands[0], std::make_pair(c.command, 1u));
        }
        else
            EXPECT_TRUE(frame->commands.empty());
    }
    QoOverrideKeyState(VK_CONTROL, -1);
    DestroyAcceleratorTable(table);
    MSG message{frame->GetSafeHwnd(), WM_KEYDOWN, 'O', 1, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorW(frame->GetSafeHwnd(), table, &message), 0) << "a destroyed table";
}

TEST(KeyboardManager, TheUsersTablesSurviveARestart)
{
    TempFolder folder;
    setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
    // Comes after the new directory is set, so that registry data held from before is not used in
    // its place.
    QoRegistryForgetHives();
    {
        CKeyboardManager manager;
        HACCEL resource = manager.GetAccelerators(128);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(CopyAcceleratorTableW(resource, nullptr, 0), 10);
        // One entry takes the place of the resource's ten. Table 200 below has no resource behind
        // it and exists through SetAccelerators alone.
        manager.SetAccelerators(128, {{FVIRTKEY | FSHIFT, VK_F2, 57601}});
        manager.SetAccelerators(200, {{FVIRTKEY, 'A', 1}, {FVIRTKEY | FALT, 'B', 2}});
        ASSERT_TRUE(manager.SaveState(u"Software\\Test\\Keys"));
    }
    QoRegistryForgetHives();
    {
        CKeyboardManager manager;
        ASSERT_TRUE(manager.LoadState(u"Software\\Test\\Keys"));
        ACCEL read[4]{};
        // The buffer has room for four, so a count of 1 shows that the stored table replaced the
        // resource's entries and was not added to them.
        ASSERT_EQ(CopyAcceleratorTableW(manager.GetAccelerators(128), read, 4), 1);
        EXPECT_EQ(read[0].fVirt, FVIRTKEY | FSHIFT);
        EXPECT_EQ(read[0].key, VK_F2);
        EXPECT_EQ(read[0].cmd, 57601);
        ASSERT_EQ(CopyAcceleratorTableW(manager.GetAccelerators(200), read, 4), 2);
        EXPECT_EQ(read[1].fVirt, FVIRTKEY | FALT);
        // A reset saved drops the stored tables.
        manager.ResetAll();
        ASSERT_TRUE(manager.SaveState(u"Software\\Test\\Keys"));
    }
    QoRegistryForgetHives();
    {
        CKeyboardManager manager;
        manager.LoadState(u"Software\\Test\\Keys");
        // With nothing stored, 128 falls back to its ten resource entries, while 200 has nothing
        // to fall back to and gives null.
        EXPECT_EQ(CopyAcceleratorTableW(manager.GetAccelerators(128), nullptr, 0), 10)
            << "the resource's again";
        EXPECT_EQ(manager.GetAccelerators(200), nullptr);
    }
    QoRegistryForgetHives();
    unsetenv("MORVANE_REGISTRY_DIR");
}
