#pragma once

// The editor program as its users start it, driven from outside: each test gets a home of its own
// (XDG folders, registry folder, runtime folder), starts the program with files, presses keys through
// the X server's test extension (the mouse and the windows with xdotool), and reads what the program
// shows from its logs: the tabs of the main window (QO_WINDOW_LOG), the view choosers under the
// documents (QO_CHOOSER_LOG), the documents' view switches and load problems (QO_DOCUMENT_LOG) and
// every message box with its answer (QO_MESSAGE_LOG).

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/image.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ScreenImage.h"
#include "tests/support/TestDisplay.h"

namespace editor_test
{
inline const std::string& Program()
{
    static const std::string path = QO_EDITOR_PROGRAM;
    return path;
}

// Polls until done answers true or the time is up; the last answer.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 90000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Runs xdotool with the arguments; its output lines.
//
// "mousemove --sync" waits until the pointer has left the place where it stood: when it stands at the
// goal already it never leaves, and xdotool gives up only after some fifteen seconds. There is
// nothing to wait for then, and the move goes without --sync.
inline std::vector<std::string> Xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"/usr/bin/xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int x = 0, y = 0;
    if (arguments.size() >= 4 && arguments[0] == "mousemove" && arguments[1] == "--sync" &&
        test_display::PointerAt(x, y) && arguments[2] == std::to_string(x) &&
        arguments[3] == std::to_string(y))
        command.erase(command.begin() + 2);
    ChildProcess tool(command);
    std::vector<std::string> lines;
    std::string line;
    while (tool.ReadLine(line))
        lines.push_back(line);
    tool.Wait();
    return lines;
}

// The visible windows whose title matches the regular expression, as xdotool's search lists them:
// read over the test's own connection, as the tests poll for windows many times a second.
inline std::vector<std::string> WindowsNamed(const std::string& pattern)
{
    return test_display::WindowsNamed(pattern);
}

// The first visible window whose title matches, waited for until it shows. Empty when none shows
// within the time.
inline std::string WindowNamed(const std::string& pattern, int milliseconds = 90000)
{
    std::string found;
    WaitUntil(
        [&]
        {
            const std::vector<std::string> windows = WindowsNamed(pattern);
            if (windows.empty())
                return false;
            found = windows.front();
            return true;
        },
        milliseconds);
    return found;
}

// Whether the key is a letter alone (in a menu, an item's mnemonic) or Alt with a letter (a menu of
// the menu bar).
inline bool IsLetter(const std::string& key)
{
    return key.size() == 1 && std::islower(static_cast<unsigned char>(key[0]));
}
inline bool OpensMenu(const std::string& key)
{
    return key.size() == 5 && key.rfind("alt+", 0) == 0 && IsLetter(key.substr(4));
}

// Presses the keys one after the other. Before a key that follows one that opens a menu, the menu
// has popped up: before, the key would reach the window below. Alt with a letter waits at most a
// few seconds for it (in a dialog it presses a button); a letter in an open menu, until a submenu
// has popped up or the menu has closed (two seconds at most: with two items on the letter it only
// moves to the next).
inline void Keys(const std::vector<std::string>& keys)
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const bool more = i + 1 < keys.size();
        const int menus = more && (OpensMenu(keys[i]) || IsLetter(keys[i])) ? test_display::MenusShown() : -1;
        // Through the test's own connection, without a process a key; xdotool for what it cannot.
        if (!test_display::PressKey(keys[i]))
            Xdotool({"key", "--clearmodifiers", keys[i]});
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (menus == 0 && OpensMenu(keys[i]) &&
            !WaitUntil([] { return test_display::MenusShown() > 0; }, 5000))
            std::cout << "[ focus ] no menu popped up after " << keys[i] << "\n";
        if (menus > 0 && IsLetter(keys[i]))
            WaitUntil([&] { return test_display::MenusShown() != menus; }, 2000);
    }
}

// Waits until the window has the keyboard focus, so that keys pressed next reach it: the window
// manager moves the focus when it has seen a click or an activation, later than the test goes on.
inline bool WaitForFocus(const std::string& window)
{
    if (WaitUntil([&] { return test_display::HasInputFocus(window); }, 10000))
        return true;
    std::cout << "[ focus ] window " << window << " did not get the keyboard focus\n";
    return false;
}

// Brings the window to the front and waits until it has the keyboard focus.
inline bool Activate(const std::string& window)
{
    Xdotool({"windowactivate", "--sync", window});
    return WaitForFocus(window);
}

inline std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A home of the program's own.
class Scratch
{
public:
    Scratch()
    {
        for (const char* folder : {"home", "home/.config", "home/.local/share", "home/.cache", "registry"})
            std::filesystem::create_directories(Path(folder));
        std::filesystem::create_directories(Path("run"));
        ::chmod(Path("run").c_str(), 0700);
    }

    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }
    std::string DataHome() const { return Path("home/.local/share"); }

    std::vector<std::string> Environment() const
    {
        return {"HOME=" + Path("home"),
                "XDG_CONFIG_HOME=" + Path("home/.config"),
                "XDG_DATA_HOME=" + DataHome(),
                "XDG_CACHE_HOME=" + Path("home/.cache"),
                "XDG_RUNTIME_DIR=" + Path("run"),
                "MORVANE_REGISTRY_DIR=" + Path("registry"),
                "QO_MESSAGE_LOG=" + Path("messages.log"),
                "QO_WINDOW_LOG=" + Path("window.log"),
                "QO_CHOOSER_LOG=" + Path("chooser.log"),
                "QO_BARS_LOG=" + Path("bars.log"),
                "QO_FRAME_LOG=" + Path("frame.log"),
                "QO_STATUS_LOG=" + Path("status.log"),
                "QO_TEXTVIEW_LOG=" + Path("textview.log"),
                "QO_DOCUMENT_LOG=" + Path("document.log"),
                "NO_AT_BRIDGE=1"};
    }

    // The tabs as the main window last showed them: "<active>\t<tab>|<tab>...".
    std::string Tabs() const
    {
        const std::vector<std::string> lines = FileLines(Path("window.log"));
        return lines.empty() ? std::string() : lines.back();
    }
    std::vector<std::string> Messages() const { return FileLines(Path("messages.log")); }
    // What the main window's bars show, a line each (see CMainFrame::DescribeBars), and the context
    // menus it opened.
    std::vector<std::string> Bars() const { return FileLines(Path("bars.log")); }
    std::vector<std::string> FrameEvents() const { return FileLines(Path("frame.log")); }
    // What the view choosers showed and were told, a line each (see OntoforgeViewChooser).
    std::vector<std::string> ChooserLines() const { return FileLines(Path("chooser.log")); }
    // The changes of the main frame's status panes, "<pane>\t<text>" each.
    std::vector<std::string> StatusLines() const { return FileLines(Path("status.log")); }
    // What the text views showed, a line each (see QoXMLScintillaTextView::QoLogState).
    std::vector<std::string> TextViewLines() const { return FileLines(Path("textview.log")); }
    // The documents' view switches and load problems, a line each (see OntoforgeDoc).
    std::vector<std::string> DocumentLines() const { return FileLines(Path("document.log")); }
    std::string ErrorOutput() const
    {
        std::ifstream in(Path("stderr.log"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string Registry() const
    {
        std::ifstream in(Path("registry/user.reg"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    TempFolder folder;
};

// The frames of a sanitizer report that name a module and an offset in it, named by function and
// line where the module's debug information knows them (llvm-symbolizer); the report as it was
// where the symbolizer is missing.
inline std::string Symbolized(const std::string& report)
{
    if (!std::filesystem::exists("/usr/bin/llvm-symbolizer"))
        return report;
    static const std::regex frame(R"(^(\s*#\d+ 0x[0-9a-f]+) +\((.+)\+(0x[0-9a-f]+)\)$)");
    // One frame at a time: the symbolizer answers each line at once, with the function, its place
    // and an empty line.
    ChildProcess symbolizer({"/usr/bin/llvm-symbolizer", "--demangle", "--inlining=false"});
    std::string text;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch match;
        std::string function, place, empty;
        if (std::regex_match(line, match, frame))
        {
            // The frames are return addresses: the call is the instruction before.
            char offset[32];
            std::snprintf(offset, sizeof offset, "0x%llx", std::stoull(match[3].str(), nullptr, 16) - 1);
            symbolizer.WriteLine("\"" + match[2].str() + "\" " + offset);
            if (symbolizer.ReadLine(function) && symbolizer.ReadLine(place) && symbolizer.ReadLine(empty))
            {
                text += match[1].str() + " in " + function + " " + place + " (" + match[2].str() + "+" +
                        match[3].str() + ")\n";
                continue;
            }
        }
        text += line + "\n";
    }
    symbolizer.CloseInput();
    symbolizer.Wait();
    return text;
}

// One start of the program; it is killed when the test ends with it still running.
//
// The program checks for leaks when it ends. It names no frames itself (symbolize=0): the toolkit's
// caches that it leaves behind on purpose are told apart by their libraries' names alone, while
// naming the first frame of each would read the debug information of every library it loaded, half
// a second of processor time at every end. A sanitizer report that it writes is named afterwards and
// shown with the test's output.
class Editor
{
public:
    Editor(const Scratch& scratch, const std::vector<std::string>& arguments, const std::string& folder = "")
        : errors(scratch.Path("stderr.log"))
    {
        // The error stream goes to a file of the scratch home; the program starts in the folder.
        std::vector<std::string> command{"/bin/sh",
                                         "-c",
                                         "cd \"$1\" && shift && exec \"$@\" 2>>\"" + errors + "\"",
                                         "sh",
                                         folder.empty() ? scratch.Path("home") : folder,
                                         Program()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::error_code error;
        errorsFrom = std::filesystem::file_size(errors, error);
        if (error)
            errorsFrom = 0;
        std::vector<std::string> environment = scratch.Environment();
        // Options of the caller's come after and win.
        const char* options = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=symbolize=0:") + (options != nullptr ? options : ""));
        process = std::make_unique<ChildProcess>(command, environment);
    }
    ~Editor()
    {
        if (!process->WaitFor(0))
        {
            process->Kill(SIGKILL);
            process->Wait();
        }
        ShowReport();
    }

    // The exit code, or -1 when the program has not ended in time (or died of a signal).
    int WaitForExit(int milliseconds = 120000)
    {
        if (!process->WaitFor(milliseconds))
            return -1;
        const int status = process->Wait();
        ShowReport();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Running() { return !process->WaitFor(0); }
    // The program's process id: the shell that starts it execs it.
    pid_t Pid() const { return process->Pid(); }

private:
    // Shows a sanitizer report that the program wrote since it started, once.
    void ShowReport()
    {
        if (reported)
            return;
        reported = true;
        std::ifstream in(errors);
        in.seekg(std::streamoff(errorsFrom));
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t start = written.find("==ERROR: ");
        if (start == std::string::npos)
            return;
        std::cout << "[ editor ] the program's sanitizer report:\n"
                  << Symbolized(written.substr(written.rfind('\n', start) + 1)) << std::flush;
    }

    std::string errors;
    uintmax_t errorsFrom = 0;
    bool reported = false;
    std::unique_ptr<ChildProcess> process;
};
// The main window's title ends with the program's name; message boxes carry it alone.
inline std::string MainWindow()
{
    std::vector<std::string> windows = WindowsNamed(" - Ontoforge$");
    if (windows.empty())
        windows = WindowsNamed("^Ontoforge$");
    return windows.empty() ? std::string() : windows.front();
}

// Answers message box number `count` of the log with a key, given only to a box on the screen: a key
// typed while the box is still coming reaches the window behind it, and in a document changes it.
// The main window is told apart by its id (without documents its title is the program's name too).
inline bool AnswerMessage(const Scratch& scratch, size_t count, const std::string& key,
                          const std::string& mainWindow, int milliseconds = 60000)
{
    return WaitUntil(
        [&]
        {
            if (scratch.Messages().size() >= count)
                return true;
            for (const std::string& box : WindowsNamed("^Ontoforge$"))
                if (box != mainWindow)
                {
                    Activate(box);
                    Keys({key});
                    WaitUntil([&] { return scratch.Messages().size() >= count; }, 5000);
                    break;
                }
            return scratch.Messages().size() >= count;
        },
        milliseconds);
}

// The whole screen as the X server shows it now.
inline wxImage Screen()
{
    return QoScreenImage();
}

// The whole screen as a picture in the tests' folder, to look at.
inline void SaveScreen(const std::string& name)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    const std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    std::filesystem::create_directories(folder);
    Screen().SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// Ends the program by its menu: File, Exit. A loaded machine may open the menu after the second
// key went by: then the menu is closed and the keys go again. With documents the File menu has two
// items on "x" ("Export to" first): the window manager closes the window, as Exit does.
inline void ExitByKeys(Editor& editor)
{
    for (int attempt = 0; attempt < 5 && editor.Running(); ++attempt)
    {
        const std::string window = MainWindow();
        if (!window.empty())
            Activate(window);
        if (!window.empty() && !WindowsNamed(" - Ontoforge$").empty())
        {
            Keys({"alt+F4"});
            if (WaitUntil([&] { return !editor.Running(); }, 10000))
                return;
        }
        Keys({"alt+f", "x"});
        if (WaitUntil([&] { return !editor.Running(); }, 10000))
            return;
        // With documents the File menu has two items on "x": the window manager closes the window.
        Keys({"Escape", "Escape", "Escape", "alt+F4"});
        if (WaitUntil([&] { return !editor.Running(); }, 10000))
            return;
    }
}
// A test of the running editor under a window manager of its own (dialogs are activated as top-level
// windows), skipped where xdotool is missing (failing under CI).
class WindowManagedEditorTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (std::filesystem::exists("/usr/bin/openbox"))
        {
            windowManager = new ChildProcess({"/usr/bin/openbox"});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    static void TearDownTestSuite()
    {
        delete windowManager;
        windowManager = nullptr;
    }
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/bin/xdotool"))
            QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    }

    inline static ChildProcess* windowManager = nullptr;
    Scratch scratch;
};
} // namespace editor_test
