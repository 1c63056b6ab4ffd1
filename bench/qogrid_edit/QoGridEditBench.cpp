// qogrid_edit: 1,000 cells edited one after the other (F2, 10 characters, Enter, then the next row) in a
// text column and in a combo column of 10,000 sorted items, in the grid control and in wxGrid with
// wxGridCellTextEditor and wxGridCellChoiceEditor. Both get the same key events from the X server
// (XTest, sent at once rather than one by one with a wait as wxUIActionSimulator does); a cell is timed
// from its F2 until its new value is stored. The sides take
// turns in blocks of 100 cells so that both meet the same load. Prints milliseconds per cell, mean and
// median, the ratios ours / wxGrid, and the peak resident memory. Run it under xvfb-run.
//
// Usage: qogrid_edit [cells] [ours|wx]   (a side alone: its peak memory without the other's)

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "gui/controls/QoGrid.h"
#include "gui/controls/QoGridComboView.h"
#include "gui/controls/QoGridTextView.h"

namespace
{
constexpr int kItems = 10000;
constexpr int kBlock = 100;

std::string ItemText(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "it%08d", i);
    return text;
}

// The 10 characters typed into row r: an item of the list, so that the combo completes nothing more.
std::string Typed(int row)
{
    return ItemText((row * 7919) % kItems);
}

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

bool WaitFor(const std::function<bool()>& done, int seconds = 5)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
    }
    return true;
}

// Whether the window's frame has the keyboard. The toolkit names the focus window at once and asks the
// display server to move the keyboard there, but keys sent before the server did so still go to the
// frame that had it: the frame's own notice of the focus tells that the move is done.
bool HasKeyboard(wxWindow* window)
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(window != nullptr ? wxGetTopLevelParent(window) : nullptr);
    return top != nullptr && top->IsActive();
}

long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

struct Times
{
    std::vector<double> values;
    double Mean() const
    {
        double sum = 0;
        for (double v : values)
            sum += v;
        return values.empty() ? 0 : sum / double(values.size());
    }
    double Median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Column 0 plain text, column 1 a combo over the items.
class BenchCombo : public QoGridComboView
{
public:
    BenchCombo()
    {
        for (int i = 0; i < kItems; ++i)
            items.push_back(Wide(ItemText(i)));
    }
    bool IsEditable(QoGridCellPos cell) override { return cell.row >= 0; }
    int GetItemCount(QoGridCellPos) override { return kItems; }
    const char16_t* GetItemText(QoGridCellPos, int row) override { return items[size_t(row)].c_str(); }
    int GetSize(int index, bool vertical) override
    {
        return vertical ? QoGridComboView::GetSize(index, true) : 200;
    }
    std::vector<std::u16string> items;
};

class BenchText : public QoGridTextView
{
public:
    bool IsEditable(QoGridCellPos cell) override { return cell.row >= 0; }
    int GetSize(int index, bool vertical) override
    {
        return vertical ? QoGridTextView::GetSize(index, true) : 200;
    }
};

class BenchCells : public QoGridCell
{
public:
    explicit BenchCells(int rows) : m_texts(size_t(rows) * 2)
    {
        m_text.Attach(this);
        m_combo.Attach(this);
    }
    const void* GetData(QoGridCellPos cell, size_t& size) override
    {
        if (const void* mark = QoGridCell::GetData(cell, size))
            return mark;
        std::u16string& text = At(cell.column, cell.row);
        size = text.size() * 2 + 2;
        return text.c_str();
    }
    void SetData(QoGridCellPos cell, const void* data, size_t size) override
    {
        At(cell.column, cell.row).assign(static_cast<const char16_t*>(data), size / 2 - 1);
    }
    QoGridCellView* GetCellView(QoGridCellPos cell) override
    {
        return cell.column == 0 ? static_cast<QoGridCellView*>(&m_text) : &m_combo;
    }
    std::u16string& At(int column, int row) { return m_texts[size_t(row) * 2 + size_t(column)]; }

private:
    BenchText m_text;
    BenchCombo m_combo;
    std::vector<std::u16string> m_texts;
};

// Key presses through the X server, as a keyboard gives them.
class Keys
{
public:
    Keys() : m_display(XOpenDisplay(nullptr)) {}
    ~Keys()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    bool IsOk() const { return m_display != nullptr; }
    void Send(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    }
    void Flush() { XFlush(m_display); }

private:
    Display* m_display;
};

// F2, then once the editor is there and has the keys, the 10 characters and Enter.
template <class IsEditing> bool TypeCell(Keys& keys, const std::string& text, IsEditing isEditing)
{
    keys.Send(XK_F2);
    keys.Flush();
    if (!WaitFor(isEditing))
        return false;
    for (char c : text)
        keys.Send(KeySym(c));
    keys.Send(XK_Return);
    keys.Flush();
    return true;
}

struct OurSide
{
    explicit OurSide(int rows) : cells(rows)
    {
        frame.CreateEx(0, nullptr, u"QoGrid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 500), nullptr, 0);
        cells.Attach(&grid);
        grid.Create(&frame, CRect(0, 0, 480, 480), false, true, 1, true);
        grid.SetSize(CSize(2, rows));
    }
    ~OurSide()
    {
        grid.EndEdit(false, true);
        grid.DestroyWindow();
        frame.DestroyWindow();
    }
    bool Focus()
    {
        grid.SetFocus();
        return WaitFor([&] { return CWnd::GetFocus() == &grid && HasKeyboard(grid.QoGetWxWindow()); });
    }
    bool Edit(Keys& keys, int column, int row, Times& times)
    {
        grid.SelectOnly(QoGridCellPos{column, row}, true);
        grid.SetCurrentCellRaw(QoGridCellPos{column, row});
        grid.UpdateWindow();
        const std::string text = Typed(row);
        const std::u16string wide = Wide(text);
        auto start = std::chrono::steady_clock::now();
        if (!TypeCell(keys, text,
                      [&] {
                          return grid.IsEditing() && CWnd::GetFocus() != nullptr && CWnd::GetFocus() != &grid;
                      }) ||
            !WaitFor([&] { return !grid.IsEditing() && cells.At(column, row) == wide; }))
        {
            const std::u16string& got = cells.At(column, row);
            std::fprintf(stderr, "qogrid_edit: still editing %d, stored \"%s\"\n", int(grid.IsEditing()),
                         std::string(got.begin(), got.end()).c_str());
            return false;
        }
        times.values.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        return true;
    }

    CWnd frame;
    QoGrid grid;
    BenchCells cells;
};

struct WxSide
{
    explicit WxSide(int rows)
    {
        window = new wxFrame(nullptr, wxID_ANY, "wxGrid", wxPoint(520, 0), wxSize(500, 500));
        grid = new wxGrid(window, wxID_ANY, wxPoint(0, 0), wxSize(480, 480));
        grid->CreateGrid(rows, 2);
        grid->SetRowLabelSize(0);
        grid->SetDefaultColSize(200);
        wxArrayString choices;
        for (int i = 0; i < kItems; ++i)
            choices.Add(ItemText(i));
        auto* column = new wxGridCellAttr;
        column->SetEditor(new wxGridCellChoiceEditor(choices, true));
        grid->SetColAttr(1, column);
        window->Show();
    }
    ~WxSide() { window->Destroy(); }
    bool Focus()
    {
        window->Raise();
        grid->GetGridWindow()->SetFocus();
        return WaitFor(
            [&]
            {
                wxWindow* focus = wxWindow::FindFocus();
                return (focus == grid || focus == grid->GetGridWindow()) && HasKeyboard(grid);
            });
    }
    bool Edit(Keys& keys, int column, int row, Times& times)
    {
        grid->SetGridCursor(row, column);
        grid->Update();
        const std::string text = Typed(row);
        auto start = std::chrono::steady_clock::now();
        if (!TypeCell(keys, text,
                      [&]
                      {
                          return grid->IsCellEditControlShown() && wxWindow::FindFocus() != nullptr &&
                                 wxWindow::FindFocus() != grid->GetGridWindow();
                      }) ||
            !WaitFor(
                [&] { return !grid->IsCellEditControlEnabled() && grid->GetCellValue(row, column) == text; }))
            return false;
        times.values.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        return true;
    }

    wxFrame* window;
    wxGrid* grid;
};
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const std::string only = argc > 2 ? argv[2] : "";
    wxApp::SetInstance(new wxApp);
    // The toolkit sees no arguments of ours.
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qogrid_edit: no display\n");
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    Keys keys;
    if (!keys.IsOk())
    {
        std::fprintf(stderr, "qogrid_edit: no display for the keys\n");
        return 2;
    }
    const bool runOurs = only.empty() || only == "ours";
    const bool runWx = only.empty() || only == "wx";
    std::unique_ptr<OurSide> ours;
    std::unique_ptr<WxSide> theirs;
    if (runOurs)
        ours = std::make_unique<OurSide>(count);
    if (runWx)
        theirs = std::make_unique<WxSide>(count);
    WaitFor([] { return false; }, 1);

    const char* names[2] = {"text", "combo"};
    Times ourTimes[2];
    Times wxTimes[2];
    for (int column = 0; column < 2; ++column)
        for (int first = 0; first < count; first += kBlock)
        {
            const int last = std::min(count, first + kBlock);
            if (ours)
            {
                if (!ours->Focus())
                {
                    std::fprintf(stderr, "qogrid_edit: the grid control did not take the focus\n");
                    return 1;
                }
                for (int row = first; row < last; ++row)
                    if (!ours->Edit(keys, column, row, ourTimes[column]))
                    {
                        std::fprintf(stderr, "qogrid_edit: %s cell %d of the grid control not stored\n",
                                     names[column], row);
                        return 1;
                    }
            }
            if (theirs)
            {
                if (!theirs->Focus())
                {
                    std::fprintf(stderr, "qogrid_edit: wxGrid did not take the focus\n");
                    return 1;
                }
                for (int row = first; row < last; ++row)
                    if (!theirs->Edit(keys, column, row, wxTimes[column]))
                    {
                        std::fprintf(stderr, "qogrid_edit: %s cell %d of wxGrid not stored\n", names[column],
                                     row);
                        return 1;
                    }
            }
        }
    std::printf("%d cells per column (F2, 10 characters, Enter), ms per cell mean / median\n", count);
    for (int column = 0; column < 2; ++column)
    {
        if (ours)
            std::printf("  grid control %-5s  %7.2f / %7.2f\n", names[column], ourTimes[column].Mean(),
                        ourTimes[column].Median());
        if (theirs)
            std::printf("  wxGrid       %-5s  %7.2f / %7.2f\n", names[column], wxTimes[column].Mean(),
                        wxTimes[column].Median());
        if (ours && theirs)
            std::printf("  ratio ours / wxGrid (%s): mean %.2f, median %.2f\n", names[column],
                        ourTimes[column].Mean() / wxTimes[column].Mean(),
                        ourTimes[column].Median() / wxTimes[column].Median());
    }
    std::printf("  peak resident memory: %ld kB\n", PeakKilobytes());
    ours.reset();
    theirs.reset();
    wxEntryCleanup();
    return 0;
}
