/*
 * Supplies toolbar bitmaps, button lists and command strings built in memory, then a frame that
 * uses them. MakeFrame registers the resources first and then loads the frame; creating the window
 * runs TestFrame::OnCreate, which makes the bars and panes and docks them. Afterwards messages and
 * commands that reach the frame are written to the FrameRecord passed in by the test, and the
 * update handlers read their flags from that same record, so it has to outlive the frame.
 */
#pragma once

// The bars tests' own resources (a toolbar with its image strip, the strings of its commands) and a
// main frame built as the editor builds its own: a status bar, five toolbars in two rows, three
// docking panes (two side by side at the bottom, one at the right) and the notebook of documents.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "platform/mfc/Frames.h"
#include "platform/mfc/Panes.h"
#include "platform/mfc/StatusBar.h"
#include "platform/mfc/ToolBar.h"
#include "platform/win32/ResourceModule.h"
#include "tests/support/GuiTestSupport.h"

namespace bars_test
{
constexpr UINT toolBarResource = 60500;       // commands 60010, 60011, separator, 60012, 60013
constexpr UINT secondToolBarResource = 60501; // commands 60020, 60021
constexpr UINT cmdOpen = 60010;
constexpr UINT cmdSave = 60011;
constexpr UINT cmdCut = 60012;
constexpr UINT cmdPaste = 60013;
constexpr UINT cmdLevel = 60014;
constexpr UINT cmdCustomize = 60015;
constexpr UINT cmdZoomIn = 60020;
constexpr UINT cmdZoomOut = 60021;

constexpr UINT idViewOptions = 59402;
constexpr UINT idMain = 0xE800;
constexpr UINT idClasses = 59403;
constexpr UINT idProperties = 59404;
constexpr UINT idMisc = 59405;
constexpr UINT idErrors = 32804;
constexpr UINT idOverview = 32894;
constexpr UINT idDetails = 59411;

// A toolbar resource as resource scripts compile them.
inline std::vector<unsigned char> ToolBarBytes(const std::vector<UINT>& commands)
{
    std::vector<unsigned char> bytes;
    // Appends the low byte first, so 60010 (0xEA6A) becomes 6A EA. Values have to fit in 16 bits,
    // as higher bits are dropped.
    auto word = [&](UINT value)
    {
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    };
    // The header is four words: version, image width, image height and item count. One word per
    // item follows, so five items take 8 + 10 = 18 bytes.
    word(1);
    word(16);
    word(16);
    word(UINT(commands.size()));
    for (UINT command : commands)
        word(command);
    return bytes;
}

// A strip of 16 x 16 images, each filled with its own colour, as a bitmap file.
inline std::vector<unsigned char> StripBytes(const std::vector<wxColour>& colours)
{
    // Image i covers x from 16 * i to 16 * i + 15; four colours give a strip of 64 x 16.
    wxImage strip(int(colours.size()) * 16, 16);
    for (size_t i = 0; i < colours.size(); ++i)
        strip.SetRGB(wxRect(int(i) * 16, 0, 16, 16), colours[i].Red(), colours[i].Green(), colours[i].Blue());
    wxMemoryOutputStream out;
    strip.SaveFile(out, wxBITMAP_TYPE_BMP);
    std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The index runs from 0 to 5 and is not checked. Images 0 to 3 go into the first toolbar's strip,
// 4 and 5 into the second's, so a pixel's colour tells which image was drawn.
inline const wxColour& StripColour(int image)
{
    static const wxColour colours[] = {wxColour(200, 0, 0),   wxColour(0, 200, 0),   wxColour(0, 0, 200),
                                       wxColour(200, 200, 0), wxColour(0, 200, 200), wxColour(200, 0, 200)};
    return colours[image];
}

// Registers the test resources once for the program.
inline void RegisterResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Item 0 is a separator. It has no image, so five items go with four colours. The vectors are
    // static because the entries below keep raw pointers to their bytes.
    static const std::vector<unsigned char> toolBar = ToolBarBytes({cmdOpen, cmdSave, 0, cmdCut, cmdPaste});
    static const std::vector<unsigned char> strip =
        StripBytes({StripColour(0), StripColour(1), StripColour(2), StripColour(3)});
    static const std::vector<unsigned char> second = ToolBarBytes({cmdZoomIn, cmdZoomOut});
    static const std::vector<unsigned char> secondStrip = StripBytes({StripColour(4), StripColour(5)});
    // Type 241 is a toolbar and type 2 a bitmap; a toolbar and its strip are paired by having the
    // same resource name.
    static const QoEmbeddedResourceEntry files[] = {
        {u"#241", u"#60500", toolBar.data(), DWORD(toolBar.size())},
        {u"#2", u"#60500", strip.data(), DWORD(strip.size())},
        {u"#241", u"#60501", second.data(), DWORD(second.size())},
        {u"#2", u"#60501", secondStrip.data(), DWORD(secondStrip.size())},
    };
    // The length leaves out the terminating zero.
    auto entry = [](UINT id, const char16_t* text) {
        return QoStringResourceEntry{id, UINT(std::char_traits<char16_t>::length(text)), text};
    };
    // The part before the newline is the status bar message, the part after it the tooltip. The
    // entries cover both parts, a message alone and a tooltip alone; Paste has no string at all.
    static const QoStringResourceEntry strings[] = {
        entry(cmdOpen, u"Opens an existing document\nOpen file"),
        entry(cmdSave, u"Saves the document only"),
        entry(cmdCut, u"\nCut"),
    };
    static const QoResourceTable table{"bars-tests", strings, std::size(strings), files, std::size(files)};
    QoRegisterResourceModule(table);
}

// The record of what reached the frame.
struct FrameRecord
{
    // Filled by the frame's handlers in order of arrival, repeats included.
    std::vector<WPARAM> resets;
    std::vector<std::pair<WPARAM, LPARAM>> toolBarMenus;
    std::vector<UINT> commands;
    // These two go the other way: a test sets them and the update handlers apply them to Save and
    // Cut.
    bool saveEnabled = true;
    bool cutChecked = false;
};

class TestFrame : public CMDIFrameWndEx
{
public:
    explicit TestFrame(FrameRecord& record) : m_record(record) {}

    CMFCStatusBar m_status;
    CMFCToolBar m_viewOptions, m_main, m_classes, m_properties, m_misc;
    CDockablePane m_errors, m_overview, m_details;

    // Finds a bar by its control id, the one passed to CreateEx, not by the id of its toolbar
    // resource. Gives nullptr when none matches.
    CMFCToolBar* ToolBar(UINT id)
    {
        for (CMFCToolBar* bar : {&m_viewOptions, &m_main, &m_classes, &m_properties, &m_misc})
            if (UINT(bar->GetDlgCtrlID()) == id)
                return bar;
        return nullptr;
    }

    // As the toolbar manager docks a bar next to a docked neighbour: at a rectangle just right of
    // it, in the client coordinates of the frame.
    void DockNextTo(CBasePane* bar, CBasePane* neighbour)
    {
        CRect rect;
        neighbour->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // Asks for the size of the bar laid out horizontally; only the width is used, since the
        // height comes from the neighbour.
        const CSize size = bar->CalcFixedLayout(FALSE, TRUE);
        // Overlaps the neighbour by one pixel and stays one pixel inside its top and bottom. With
        // a neighbour at (0, 0, 100, 26) and a width of 60, the target is (99, 1, 159, 25), still
        // 60 wide.
        CRect target(rect.right - 1, rect.top + 1, rect.right + size.cx - 1, rect.bottom - 1);
        bar->MoveWindow(&target);
        GetDockingManager()->DockPane(bar, 0, &target);
    }

    // The two rows: "Main", "View options"; and "Classes", "Misc", "Properties".
    void ArrangeToolbars()
    {
        // Classes is created without WS_VISIBLE, so the bars are all shown before any is docked.
        for (CMFCToolBar* bar : {&m_viewOptions, &m_main, &m_classes, &m_properties, &m_misc})
            ShowPane(bar, TRUE, FALSE, TRUE);
        // Each neighbour has to be docked before the bar that goes beside it, because DockNextTo
        // reads the neighbour's current rectangle. Properties therefore comes after Misc.
        DockPane(&m_main);
        DockNextTo(&m_viewOptions, &m_main);
        DockPane(&m_classes);
        DockNextTo(&m_misc, &m_classes);
        DockNextTo(&m_properties, &m_misc);
    }

protected:
    DECLARE_MESSAGE_MAP()

    int OnCreate(LPCREATESTRUCT create)
    {
        // The base class sets up the frame before any child is made. Returning -1 here or below
        // makes the creation of the window fail, which MakeFrame reports.
        if (CMDIFrameWndEx::OnCreate(create) == -1)
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                          ID_INDICATOR_SCRL};
        if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 4))
            return -1;
        // The frame has to accept docking before a bar or pane can be docked to it.
        EnableDocking(CBRS_ALIGN_ANY);
        EnableMDITabs(TRUE, TRUE, TRUE);
        const DWORD shown =
            WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
        struct Bar
        {
            CMFCToolBar* bar;
            UINT id;
            const char16_t* name;
            DWORD style;
        };
        const Bar bars[] = {{&m_viewOptions, idViewOptions, u"View options", shown},
                            {&m_main, idMain, u"Main", shown},
                            {&m_classes, idClasses, u"Classes", shown & ~WS_VISIBLE},
                            {&m_properties, idProperties, u"Properties", shown},
                            {&m_misc, idMisc, u"Misc", shown}};
        for (const Bar& bar : bars)
        {
            if (!bar.bar->CreateEx(this, TBSTYLE_FLAT, bar.style, CRect(1, 1, 1, 1), bar.id))
                return -1;
            bar.bar->SetWindowText(bar.name);
            bar.bar->EnableDocking(CBRS_ALIGN_ANY);
        }
        // Comes before the buttons below, whose GetCmdImage calls look up the command images that
        // this toolbar brings in.
        m_main.LoadToolBar(toolBarResource);
        // Image -1 means no image, so these buttons show their text.
        m_viewOptions.InsertButton(CMFCToolBarButton(cmdZoomIn, -1, u"Zoom &in"));
        m_viewOptions.InsertSeparator();
        m_viewOptions.InsertButton(CMFCToolBarButton(cmdLevel, -1, u"Level"));
        m_classes.InsertButton(CMFCToolBarButton(cmdCut, GetCmdMgr()->GetCmdImage(cmdCut)));
        m_properties.InsertButton(CMFCToolBarButton(cmdPaste, GetCmdMgr()->GetCmdImage(cmdPaste)));
        m_misc.InsertButton(CMFCToolBarButton(cmdOpen, GetCmdMgr()->GetCmdImage(cmdOpen)));
        m_misc.InsertButton(CMFCToolBarButton(cmdSave, GetCmdMgr()->GetCmdImage(cmdSave)));
        const DWORD paneStyle = WS_CHILD | WS_VISIBLE | CBRS_FLOAT_MULTI;
        if (!m_errors.Create(u"Errors", this, CRect(0, 0, 150, 150), TRUE, idErrors,
                             paneStyle | CBRS_BOTTOM) ||
            !m_overview.Create(u"Overview", this, CRect(0, 0, 150, 150), TRUE, idOverview,
                               paneStyle | CBRS_BOTTOM) ||
            !m_details.Create(u"Details", this, CRect(0, 0, 300, 150), TRUE, idDetails,
                              paneStyle | CBRS_RIGHT))
            return -1;
        // Each pane has to allow docking before the DockPane calls that follow.
        for (CDockablePane* pane : {&m_errors, &m_overview, &m_details})
            pane->EnableDocking(CBRS_ALIGN_ANY);
        // Errors is docked first because Overview takes its place relative to it.
        DockPane(&m_errors);
        DockPaneLeftOf(&m_overview, &m_errors);
        DockPane(&m_details);
        ArrangeToolbars();
        return 0;
    }

    LRESULT OnResetToolBar(WPARAM wParam, LPARAM)
    {
        m_record.resets.push_back(wParam);
        return 0;
    }
    LRESULT OnToolBarMenu(WPARAM wParam, LPARAM lParam)
    {
        // Both parameters are kept as raw numbers, leaving a test to unpack them.
        m_record.toolBarMenus.emplace_back(wParam, lParam);
        return 0;
    }
    void OnOpen() { m_record.commands.push_back(cmdOpen); }
    void OnSave() { m_record.commands.push_back(cmdSave); }
    void OnCut() { m_record.commands.push_back(cmdCut); }
    void OnLevel() { m_record.commands.push_back(cmdLevel); }
    void OnCustomize() { m_record.commands.push_back(cmdCustomize); }
    // Runs on each update of the command's state, so a changed flag shows at the next update and
    // not at once.
    void OnUpdateSave(CCmdUI* ui) { ui->Enable(m_record.saveEnabled); }
    void OnUpdateCut(CCmdUI* ui) { ui->SetCheck(m_record.cutChecked ? 1 : 0); }

private:
    // Held by reference, so a test sees new entries without asking the frame.
    FrameRecord& m_record;
};

// The window as the screen shows it, left as pictures/<name> to look at.
inline void QoSaveWindowPicture(wxWindow* window, const std::string& name)
{
    const std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    if (!wxDirExists(folder))
        wxMkdir(folder);
    // Refresh only marks the window as needing paint; Update makes it paint now.
    window->Refresh();
    window->Update();
    // The X server paints on its own time.
    QoPumpFor(150);
    // Copies from the screen and not from the window, so anything lying over the window appears in
    // the picture too.
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    // The bitmap has to be released from the memory DC before it is saved.
    memory.SelectObject(wxNullBitmap);
    bitmap.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG);
}

// A shown frame of the given size with its layout done.
inline TestFrame* MakeFrame(FrameRecord& record)
{
    // Needed before LoadFrame, since OnCreate loads a toolbar from these resources.
    RegisterResources();
    auto* frame = new TestFrame(record);
    if (!frame->LoadFrame(0, WS_OVERLAPPEDWINDOW))
    {
        // ADD_FAILURE does not stop the test, so the caller has to check for nullptr.
        ADD_FAILURE() << "the frame was not made";
        return nullptr;
    }
    frame->ShowWindow(SW_SHOW);
    return frame;
}
} // namespace bars_test
