#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/toplevel.h>

#include "app/dialogs/QoResizableDialog.h"
#include "gui/controls/QoDialogLayoutTables.h"
#include "platform/win32/ResourceModule.h"
#include "tests/app/dialogs/TestDialogs.h"
#include "tests/support/GuiTestSupport.h"

// The six start-up layouts on their dialog templates in a resizable dialog, resized under Xvfb. The
// templates give the designed rectangles (in dialog units, so in pixels by the font); what each
// control does when the dialog grows is worked out by hand from the layout's tree: a shift and a
// growth in terms of the dialog's growth (dx, dy).

inline std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace
{
constexpr int kGrid = 0xFFFE; // the grid the table dialogs put in place of control 15559

CSize Plus(CSize a, CSize b)
{
    return CSize(a.cx + b.cx, a.cy + b.cy);
}

const HINSTANCE testModule = QoRegisterResourceModule(QoAppDialogsTestTable);

std::string PictureFolder()
{
    std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    if (!wxDirExists(folder))
        wxMkdir(folder);
    return folder;
}

// A layout's remembered placement is process-wide: every test starts without one.
void ForgetPlacement(QoDialogLayout& layout)
{
    RECT unset{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    layout.SetInitialRect(&unset);
}

template <class Base> class TestDialog : public QoResizableDialog<Base>
{
public:
    using Resizable = QoResizableDialog<Base>;

    TestDialog(LPCWSTR name, QoDialogLayout* layout, int page = -1, bool grid = false, CWnd* parent = nullptr)
        : Resizable(name, layout, parent), m_page(page), m_withGrid(grid)
    {
    }

    BOOL OnInitDialog() override
    {
        BOOL result = Resizable::OnInitDialog();
        // As the dialogs themselves do: their own window in place of the placeholder, then the page.
        if (m_withGrid)
        {
            grid.CreateEx(WS_EX_CLIENTEDGE, nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), this, kGrid);
            this->m_pLayout->ReplaceControl(15559, &grid);
        }
        if (m_page >= 0)
        {
            this->m_pLayout->SelectPage(-1, m_page, true);
            this->m_pLayout->ComputeTrackSizes(&this->m_sizeInitialWindow);
        }
        return result;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_STYLECHANGED)
            ++styleChanges;
        return Resizable::WindowProc(message, wParam, lParam);
    }

    void MakeResizableOnInit() { this->m_bMakeResizable = true; }

    CWnd grid;
    int styleChanges = 0;

private:
    int m_page;
    bool m_withGrid;
};

CRect RectIn(const CWnd* control)
{
    CRect rect;
    if (control == nullptr)
        return rect;
    control->GetWindowRect(&rect);
    control->GetParent()->ScreenToClient(&rect);
    return rect;
}

CSize ClientSize(const CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    return CSize(client.Width(), client.Height());
}

CRect WindowRect(const CWnd& window)
{
    CRect rect;
    window.GetWindowRect(&rect);
    return rect;
}

// Sizes the client area and waits until the window has it (the toolkit sizes asynchronously).
bool ResizeClient(CWnd& dialog, CSize size)
{
    CRect window = WindowRect(dialog);
    dialog.MoveWindow(window.left, window.top, size.cx, size.cy);
    bool done = QoPumpUntil([&] { return ClientSize(dialog) == size; });
    if (!done)
        std::cerr << "client " << ClientSize(dialog).cx << "x" << ClientSize(dialog).cy << " wanted "
                  << size.cx << "x" << size.cy << " window " << WindowRect(dialog).Width() << "x"
                  << WindowRect(dialog).Height() << "\n";
    return done;
}

void SavePicture(const std::string& name, CDialog& dialog)
{
    // The controls where the layout put them, outlined and numbered.
    CSize size = ClientSize(dialog);
    wxBitmap bitmap(size.cx, size.cy);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        for (CWnd* control : dialog.QoGetControls())
        {
            if ((control->GetStyle() & WS_VISIBLE) == 0)
                continue;
            CRect r = RectIn(control);
            dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
            dc.DrawText(std::to_string(control->GetDlgCtrlID()), r.left + 2, r.top + 1);
        }
        if (CWnd* grid = dialog.GetDlgItem(kGrid))
        {
            CRect r = RectIn(grid);
            dc.SetPen(*wxBLUE_PEN);
            dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
            dc.DrawText("grid", r.left + 2, r.top + 1);
        }
    }
    bitmap.SaveFile(PictureFolder() + "/resizable-" + name + ".png", wxBITMAP_TYPE_PNG);
}

// What a control does when the dialog grows by (dx, dy): its design rectangle is moved by (x, y)
// and grown by (cx, cy).
struct Move
{
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};
using Rule = std::function<Move(int id, int dx, int dy)>;

// Two weighted children share g: the first k = 0 takes g/2 (rounded down), the second the rest.
int FirstOfTwo(int g)
{
    return 1 * 1 * g / 2;
}

Move TableRule(int addId, int deleteId, int id, int dx, int dy)
{
    // H w1 (stretch grid, V w0 (OK, Cancel, spacer, Add, Delete, spacer)); in the column the four
    // buttons are served first (no weight), then the spacers at k = 4 and 5: 5*dy/2 - 4*dy/2.
    int gap = 5 * dy / 2 - 4 * dy / 2;
    if (id == kGrid)
        return {0, 0, dx, dy};
    if (id == IDOK || id == IDCANCEL)
        return {dx, 0, 0, 0};
    if (id == addId || id == deleteId)
        return {dx, gap, 0, 0};
    return {};
}

Move FileAlertRule(int id, int dx, int dy)
{
    // H w1 (V w1 (18126, S w1 (pages), 18128, H w0 (spacer, buttons))): the page takes all extra
    // height, every row the extra width; the button row's spacer pushes the buttons right.
    switch (id)
    {
    case 18126:
        return {0, 0, dx, 0};
    case 18123: // page 0
    case 18122: // page 1, above 18127
        return {0, 0, dx, dy};
    case 18127:
    case 18128:
        return {0, dy, dx, 0};
    case 18119:
    case 18120:
    case IDCANCEL:
        return {dx, dy, 0, 0};
    default:
        return {};
    }
}

Move URLRule(int id, int dx, int dy)
{
    // Bottom row H w0 (S w1, spacer, Open, Cancel): the unweighted buttons are served first, then
    // the switch at k = 2 takes 3*dx/2 - 2*dx/2 and the spacer the rest.
    int page = 3 * dx / 2 - 2 * dx / 2;
    int first = FirstOfTwo(page);
    switch (id)
    {
    case 15503: // the location combo: the only stretch of the top that may widen
        return {0, 0, dx, 0};
    case 18205: // "Available files" and the tree take all extra height
    case 15513:
        return {0, 0, dx, dy};
    case 15507:
        return {0, 0, dx, 0};
    case 15517:
        return {dx, 0, 0, 0};
    case 15500:
    case 15518:
        return {dx, dy, 0, 0};
    case 18219: // the SharePoint check box stays at the left of the folder buttons' row
        return {0, dy, 0, 0};
    case 18215:
        return {0, dy, first, 0};
    case 18214:
        return {first, dy, page - first, 0};
    case 18216:
        return {0, dy, page, 0};
    case IDOK:
    case IDCANCEL:
        return {dx, dy, 0, 0};
    default:
        // The label, the two groups of radio buttons and the identification group keep their
        // place and size: their rows have no weight.
        return {};
    }
}

struct TableCase
{
    const char* name;
    LPCWSTR templateName;
    std::function<QoDialogLayout&()> layout;
    int page;  // page of the switch, -1 for none
    bool grid; // a grid replaces the hidden placeholder 15559
    bool ex;   // over CDialogEx
    std::set<int> hidden;
    Rule rule;
};

void PrintTo(const TableCase& table, std::ostream* out)
{
    *out << table.name;
}

const TableCase kTables[] = {
    {"FileAlert", u"IDD_FILEALERT_DLG", &QoFileAlertDlgLayout, 1, false, false, {18123}, &FileAlertRule},
    {"FileAlertWithoutCheckBox",
     u"IDD_FILEALERT_DLG_WITHOUT_CHECKBOX",
     &QoFileAlertDlgWithoutCheckBoxLayout,
     0,
     false,
     false,
     {18122, 18127},
     &FileAlertRule},
    {"URL", MAKEINTRESOURCEW(15509), &QoURLDlgLayout, 0, false, true, {18216}, &URLRule},
    {"URLSecondPage", MAKEINTRESOURCEW(15509), &QoURLDlgLayout, 1, false, true, {18215, 18214}, &URLRule},
    {"NamespaceColors",
     MAKEINTRESOURCEW(15574),
     &QoNamespaceColorsDlgLayout,
     -1,
     true,
     false,
     {15559},
     [](int id, int dx, int dy) { return TableRule(15582, 15583, id, dx, dy); }},
    {"NamespaceImports",
     MAKEINTRESOURCEW(15573),
     &QoNamespaceImportsDlgLayout,
     -1,
     true,
     false,
     {15559},
     [](int id, int dx, int dy) { return TableRule(15582, 15583, id, dx, dy); }},
    {"Abbreviation",
     MAKEINTRESOURCEW(15553),
     &QoAbbreviationDlgLayout,
     -1,
     true,
     false,
     {15559},
     [](int id, int dx, int dy) { return TableRule(15527, 15560, id, dx, dy); }},
};

std::unique_ptr<CDialog> MakeDialog(const TableCase& table)
{
    QoDialogLayout* layout = &table.layout();
    if (table.ex)
        return std::make_unique<TestDialog<CDialogEx>>(table.templateName, layout, table.page, table.grid);
    return std::make_unique<TestDialog<CDialog>>(table.templateName, layout, table.page, table.grid);
}

class ResizableTableTest : public testing::TestWithParam<TableCase>
{
};

TEST_P(ResizableTableTest, ControlsMoveAndGrowAsTheLayoutSays)
{
    const TableCase& table = GetParam();
    ForgetPlacement(table.layout());
    std::unique_ptr<CDialog> dialog = MakeDialog(table);
    ASSERT_TRUE(dialog->Create(table.templateName));

    // Designed rectangles: where the template puts the controls (the grid where its placeholder is;
    // a drop-down combo box as high as its edit field). Read from the template, not the windows: a
    // switch placed by an earlier dialog of the kind moves its page before the first arrangement.
    std::optional<QoDialogTemplate> source = QoLoadDialogTemplate(table.templateName);
    ASSERT_TRUE(source);
    std::map<int, CRect> design;
    for (const QoDialogItemTemplate& item : source->items)
    {
        CRect rect = item.rect;
        dialog->MapDialogRect(&rect);
        if (auto* combo = dynamic_cast<CComboBox*>(dialog->GetDlgItem(item.id)))
            rect.bottom = rect.top + RectIn(combo).Height();
        design[item.id] = rect;
    }
    if (table.grid)
        design[kGrid] = design.at(15559);
    const CSize designedClient = ClientSize(*dialog);
    const CRect designedWindow = WindowRect(*dialog);

    dialog->ShowWindow(SW_SHOW);
    ASSERT_TRUE(QoPumpUntil([&] { return dialog->IsWindowVisible() != FALSE; }));
    // Never smaller than designed, no limit to growing.
    EXPECT_EQ(CSize(dialog->QoGetAppliedMinTrackSize()), designedWindow.Size());
    EXPECT_EQ(CSize(dialog->QoGetAppliedMaxTrackSize()), CSize(INT_MAX, INT_MAX));

    const CSize steps[] = {CSize(100, 60), CSize(9, 7), CSize(0, 0)};
    for (CSize step : steps)
    {
        SCOPED_TRACE(testing::Message() << "growth " << step.cx << ", " << step.cy);
        ASSERT_TRUE(ResizeClient(*dialog, Plus(designedClient, step)));
        for (const auto& [id, rect] : design)
        {
            bool hidden = table.hidden.count(id) != 0;
            CWnd* control = dialog->GetDlgItem(id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_EQ((control->GetStyle() & WS_VISIBLE) != 0, !hidden) << "control " << id;
            Move move = hidden ? Move{} : table.rule(id, step.cx, step.cy);
            CRect expected(rect.left + move.x, rect.top + move.y, rect.right + move.x + move.cx,
                           rect.bottom + move.y + move.cy);
            EXPECT_EQ(RectIn(control), expected) << "control " << id;
        }
        if (step == CSize(100, 60))
            SavePicture(table.name, *dialog);
    }
    dialog->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Tables, ResizableTableTest, testing::ValuesIn(kTables),
                         [](const testing::TestParamInfo<TableCase>& info)
                         { return std::string(info.param.name); });

TEST(ResizableDialogTest, WeightedSiblingsShareTheGrowthAndACappedOnePassesOnWhatItCannotTake)
{
    // H w1 (A, B, C), each stretching: 10 pixels go 3, 4 and 3; with B capped at 2, B is served
    // first and the rest is shared 4 and 4.
    struct Case
    {
        int capB;
        Move a, b, c;
    };
    const Case cases[] = {{INT_MAX, {0, 0, 3, 0}, {3, 0, 4, 0}, {7, 0, 3, 0}},
                          {2, {0, 0, 4, 0}, {4, 0, 2, 0}, {6, 0, 4, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.capB);
        QoDialogLayoutItem* b = NewLayoutItem(60202, 1);
        b->SetMaxWidth(c.capB);
        QoDialogLayout layout(
            WithWeight(NewLayoutHor(NewLayoutItem(60201, 1), b, NewLayoutItem(60203, 1)), 1));
        TestDialog<CDialog> dialog(MAKEINTRESOURCEW(60200), &layout);
        ASSERT_TRUE(dialog.Create(MAKEINTRESOURCEW(60200)));
        const CRect designA = RectIn(dialog.GetDlgItem(60201));
        const CRect designB = RectIn(dialog.GetDlgItem(60202));
        const CRect designC = RectIn(dialog.GetDlgItem(60203));
        const CSize designed = ClientSize(dialog);
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(ResizeClient(dialog, Plus(designed, CSize(10, 0))));
        auto moved = [](CRect r, Move m)
        { return CRect(r.left + m.x, r.top + m.y, r.right + m.x + m.cx, r.bottom + m.y + m.cy); };
        EXPECT_EQ(RectIn(dialog.GetDlgItem(60201)), moved(designA, c.a));
        EXPECT_EQ(RectIn(dialog.GetDlgItem(60202)), moved(designB, c.b));
        EXPECT_EQ(RectIn(dialog.GetDlgItem(60203)), moved(designC, c.c));
        dialog.DestroyWindow();
    }
}

TEST(ResizableDialogTest, TheWindowIsNotMadeSmallerThanDesigned)
{
    QoDialogLayout& layout = QoNamespaceImportsDlgLayout();
    ForgetPlacement(layout);
    TestDialog<CDialog> dialog(MAKEINTRESOURCEW(15573), &layout, -1, true);
    ASSERT_TRUE(dialog.Create(MAKEINTRESOURCEW(15573)));
    const CRect designWindow = WindowRect(dialog);
    const CRect designAdd = RectIn(dialog.GetDlgItem(15582));
    const CSize designed = ClientSize(dialog);
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QoPumpUntil([&] { return dialog.IsWindowVisible() != FALSE; }));

    CRect window = WindowRect(dialog);
    dialog.MoveWindow(window.left, window.top, designed.cx - 50, designed.cy - 30);
    QoPumpFor(100);
    EXPECT_EQ(WindowRect(dialog).Size(), designWindow.Size());
    EXPECT_EQ(RectIn(dialog.GetDlgItem(15582)), designAdd);
    // Even told so directly, the layout gives no control less than its design.
    dialog.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(designed.cx - 50, designed.cy - 30));
    EXPECT_EQ(RectIn(dialog.GetDlgItem(15582)), designAdd);
    dialog.DestroyWindow();
}

TEST(ResizableDialogTest, ReopeningADialogOfTheSameKindRestoresItsRectangle)
{
    QoDialogLayout& layout = QoURLDlgLayout();
    ForgetPlacement(layout);
    CRect closedAt;
    CRect comboAt;
    {
        TestDialog<CDialogEx> first(MAKEINTRESOURCEW(15509), &layout, 0);
        ASSERT_TRUE(first.Create(MAKEINTRESOURCEW(15509)));
        first.ShowWindow(SW_SHOW);
        CRect window = WindowRect(first);
        CSize client = ClientSize(first);
        first.MoveWindow(window.left + 30, window.top + 20, client.cx + 60, client.cy + 40);
        ASSERT_TRUE(QoPumpUntil([&] { return ClientSize(first) == Plus(client, CSize(60, 40)); }));
        ASSERT_TRUE(QoPumpUntil(
            [&] { return WindowRect(first).TopLeft() == CPoint(window.left + 30, window.top + 20); }));
        closedAt = WindowRect(first);
        comboAt = RectIn(first.GetDlgItem(15503));
        first.DestroyWindow();
    }
    EXPECT_EQ(CRect(*layout.GetInitialRect()), closedAt);

    TestDialog<CDialogEx> second(MAKEINTRESOURCEW(15509), &layout, 0);
    ASSERT_TRUE(second.Create(MAKEINTRESOURCEW(15509)));
    second.ShowWindow(SW_SHOW);
    EXPECT_TRUE(QoPumpUntil([&] { return WindowRect(second) == closedAt; })) << WindowRect(second);
    // Arranged for that size at once, before the toolkit reports it.
    EXPECT_EQ(RectIn(second.GetDlgItem(15503)), comboAt);
    second.DestroyWindow();
}

TEST(ResizableDialogTest, ARememberedSizeGrowsTheDialogAboutItsCentreAndNeverBelowItsMinimum)
{
    QoDialogLayout& layout = QoAbbreviationDlgLayout();
    struct Case
    {
        int dw;
        int dh;
        CSize change; // what the window grows by
    };
    const Case cases[] = {{41, 21, CSize(41, 21)}, {-30, 10, CSize(0, 10)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dw << ", " << c.dh);
        ForgetPlacement(layout);
        CRect designed;
        {
            TestDialog<CDialog> probe(MAKEINTRESOURCEW(15553), &layout, -1, true);
            ASSERT_TRUE(probe.Create(MAKEINTRESOURCEW(15553)));
            probe.ShowWindow(SW_SHOW);
            ASSERT_TRUE(QoPumpUntil([&] { return probe.IsWindowVisible() != FALSE; }));
            designed = WindowRect(probe);
            probe.DestroyWindow();
        }
        ForgetPlacement(layout);
        layout.SetInitialSize(SIZE{designed.Width() + c.dw, designed.Height() + c.dh});
        TestDialog<CDialog> dialog(MAKEINTRESOURCEW(15553), &layout, -1, true);
        ASSERT_TRUE(dialog.Create(MAKEINTRESOURCEW(15553)));
        CRect before = WindowRect(dialog);
        const CRect gridDesign = RectIn(dialog.GetDlgItem(15559));
        dialog.ShowWindow(SW_SHOW);
        CRect expected(before.left + c.change.cx / -2, before.top + c.change.cy / -2,
                       before.right + (c.change.cx + 1) / 2, before.bottom + (c.change.cy + 1) / 2);
        EXPECT_TRUE(QoPumpUntil([&] { return WindowRect(dialog) == expected; }))
            << WindowRect(dialog) << " " << expected;
        EXPECT_EQ(CRect(*layout.GetInitialRect()), expected);
        CRect grid = RectIn(dialog.GetDlgItem(kGrid));
        EXPECT_EQ(grid.Size(), Plus(gridDesign.Size(), c.change));
        dialog.DestroyWindow();
    }
}

TEST(ResizableDialogTest, BeforeTheFirstShowTheLimitsAreOpenAndAfterItTheLayoutsOwn)
{
    QoDialogLayout& layout = QoFileAlertDlgLayout();
    ForgetPlacement(layout);
    TestDialog<CDialog> dialog(u"IDD_FILEALERT_DLG", &layout, 1);
    ASSERT_TRUE(dialog.Create(u"IDD_FILEALERT_DLG"));
    auto ask = [&]
    {
        MINMAXINFO info{};
        info.ptMinTrackSize = POINT{50, 50};
        info.ptMaxTrackSize = POINT{1234, 567};
        dialog.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    };
    MINMAXINFO before = ask();
    EXPECT_EQ(CPoint(before.ptMinTrackSize), CPoint(0, 0));
    EXPECT_EQ(CPoint(before.ptMaxTrackSize), CPoint(1234, 567));

    const CRect designed = WindowRect(dialog);
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QoPumpUntil([&] { return dialog.IsWindowVisible() != FALSE; }));
    MINMAXINFO after = ask();
    EXPECT_EQ(CPoint(after.ptMinTrackSize), CPoint(designed.Width(), designed.Height()));
    // The layout sets no maximum, so the window's own stays.
    EXPECT_EQ(CPoint(after.ptMaxTrackSize), CPoint(1234, 567));
    dialog.DestroyWindow();
}

TEST(ResizableDialogTest, MinimisingDoesNotRearrange)
{
    QoDialogLayout& layout = QoNamespaceColorsDlgLayout();
    ForgetPlacement(layout);
    TestDialog<CDialog> dialog(MAKEINTRESOURCEW(15574), &layout, -1, true);
    ASSERT_TRUE(dialog.Create(MAKEINTRESOURCEW(15574)));
    const CSize designed = ClientSize(dialog);
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(ResizeClient(dialog, Plus(designed, CSize(80, 50))));
    const CRect grown = RectIn(dialog.GetDlgItem(kGrid));
    const CRect add = RectIn(dialog.GetDlgItem(15582));

    dialog.SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(RectIn(dialog.GetDlgItem(kGrid)), grown);
    EXPECT_EQ(RectIn(dialog.GetDlgItem(15582)), add);
    // Restored, it is arranged for its size again.
    dialog.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(designed.cx + 40, designed.cy + 50));
    EXPECT_EQ(RectIn(dialog.GetDlgItem(kGrid)).Width(), grown.Width() - 40);
    dialog.DestroyWindow();
}

TEST(ResizableDialogTest, AChildDialogShowsNoGripAndAPopupAnswersItsGripAsTheSizingCorner)
{
    QoDialogLayout childLayout(NewLayoutItem(60201));
    QoDialogLayout popupLayout(NewLayoutItem(60201));
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, CRect(20, 20, 420, 220), nullptr, 0));
    TestDialog<CDialog> child(MAKEINTRESOURCEW(60220), &childLayout, -1, false, &parent);
    ASSERT_TRUE(child.Create(MAKEINTRESOURCEW(60220), &parent));
    child.ShowWindow(SW_SHOW);
    TestDialog<CDialog> popup(MAKEINTRESOURCEW(60200), &popupLayout);
    ASSERT_TRUE(popup.Create(MAKEINTRESOURCEW(60200)));
    popup.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QoPumpUntil([&] { return popup.IsWindowVisible() && child.IsWindowVisible(); }));

    EXPECT_FALSE(child.IsGripShown());
    EXPECT_TRUE(popup.IsGripShown());
    auto hitAtCorner = [](CWnd& window, CPoint inset)
    {
        CRect rect = WindowRect(window);
        CPoint point(rect.right - inset.x, rect.bottom - inset.y);
        return window.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    };
    EXPECT_EQ(hitAtCorner(child, CPoint(2, 2)), HTCLIENT);
    EXPECT_EQ(hitAtCorner(popup, CPoint(2, 2)), HTBOTTOMRIGHT);
    SIZE grip = QoGetSizeGripSize();
    EXPECT_EQ(hitAtCorner(popup, CPoint(grip.cx + 1, 2)), HTCLIENT);
    EXPECT_EQ(CRect(popup.GetGripRect()).Size(), CSize(grip));
    child.DestroyWindow();
    popup.DestroyWindow();
    parent.DestroyWindow();
}

TEST(ResizableDialogTest, MakeDialogResizableGivesAThinFrameASizingFrameOnce)
{
    QoDialogLayout layout(NewLayoutItem(60201));
    TestDialog<CDialog> dialog(MAKEINTRESOURCEW(60210), &layout);
    dialog.MakeResizableOnInit();
    ASSERT_TRUE(dialog.Create(MAKEINTRESOURCEW(60210)));
    EXPECT_EQ(dialog.GetStyle() & (WS_THICKFRAME | WS_SYSMENU), WS_THICKFRAME | WS_SYSMENU);
    EXPECT_EQ(dialog.styleChanges, 1);
    // The window may now be sized: its limits are no longer its own size.
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QoPumpUntil([&] { return dialog.IsWindowVisible() != FALSE; }));
    EXPECT_EQ(CSize(dialog.QoGetAppliedMaxTrackSize()), CSize(INT_MAX, INT_MAX));
    MakeDialogResizable(&dialog);
    EXPECT_EQ(dialog.styleChanges, 1);
    dialog.DestroyWindow();

    // Without a caption, or without a window, nothing changes.
    TestDialog<CDialog> bare(MAKEINTRESOURCEW(60230), &layout);
    bare.MakeResizableOnInit();
    ASSERT_TRUE(bare.Create(MAKEINTRESOURCEW(60230)));
    EXPECT_EQ(bare.GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_EQ(bare.styleChanges, 0);
    CSize fixed = WindowRect(bare).Size();
    EXPECT_EQ(CSize(bare.QoGetAppliedMinTrackSize()), fixed);
    EXPECT_EQ(CSize(bare.QoGetAppliedMaxTrackSize()), fixed);
    bare.DestroyWindow();
    MakeDialogResizable(&bare);
    MakeDialogResizable(nullptr);
    EXPECT_EQ(bare.styleChanges, 0);
}
} // namespace
