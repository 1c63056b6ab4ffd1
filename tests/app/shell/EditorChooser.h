#pragma once

// The view choosers' and the documents' logs as an editor-process test reads them, and the Text tab
// chosen by mouse.

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/shell/EditorProcess.h"

namespace editor_test
{
// A window's or a strip's place on the screen.
struct Geometry
{
    int x = -1, y = -1, width = -1, height = -1;
};

// The area of the screen as it shows now, read from the server alone rather than cut from a picture
// of the whole screen; an empty picture when the area does not lie wholly on the screen.
inline wxImage ScreenArea(const Geometry& area)
{
    return QoScreenArea(area.x, area.y, area.width, area.height);
}

// One line of the view choosers' log: what a strip showed when it was painted.
struct StripLine
{
    std::string title;
    std::string current;
    Geometry strip;
    Geometry view;
    std::map<std::string, std::pair<int, int>> tabs; // text -> client x from, to
};

inline Geometry ParseGeometry(const std::string& text)
{
    Geometry g;
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &g.x, &g.y, &g.width, &g.height);
    return g;
}

inline std::vector<std::string> Fields(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    return fields;
}

// The last strip painted, if it belongs to the document with the title.
inline std::optional<StripLine> LastStrip(const Scratch& scratch, const std::string& title)
{
    const std::vector<std::string> lines = scratch.ChooserLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    {
        std::vector<std::string> fields = Fields(*it, '\t');
        if (fields.size() != 6 || fields[0] != "strip")
            continue;
        if (fields[1] != title)
            return std::nullopt;
        StripLine strip{fields[1], fields[2], ParseGeometry(fields[3]), ParseGeometry(fields[4]), {}};
        for (const std::string& tab : Fields(fields[5], '|'))
        {
            const size_t colon = tab.rfind(':');
            int from = 0, to = 0;
            std::sscanf(tab.c_str() + colon + 1, "%d-%d", &from, &to);
            strip.tabs[tab.substr(0, colon)] = {from, to};
        }
        return strip;
    }
    return std::nullopt;
}

inline bool Told(const Scratch& scratch, const std::string& line)
{
    const std::vector<std::string> lines = scratch.ChooserLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline void ClickTab(const StripLine& strip, const std::string& tab)
{
    const auto [from, to] = strip.tabs.at(tab);
    const int x = strip.strip.x + (from + to) / 2;
    const int y = strip.strip.y + strip.strip.height / 2;
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdotool({"click", "1"});
}

// Waits until the document's strip was last painted with the tab lit; that strip.
inline std::optional<StripLine> WaitForStrip(const Scratch& scratch, const std::string& title,
                                             const std::string& current)
{
    std::optional<StripLine> strip;
    WaitUntil(
        [&]
        {
            strip = LastStrip(scratch, title);
            return strip.has_value() && strip->current == current;
        },
        60000);
    return strip.has_value() && strip->current == current ? strip : std::nullopt;
}

inline bool DocumentTold(const Scratch& scratch, const std::string& line)
{
    const std::vector<std::string> lines = scratch.DocumentLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The document's Text tab chosen by mouse; true once the text shows.
inline bool ShowTextTab(const Scratch& scratch, const std::string& title)
{
    std::optional<StripLine> strip = WaitForStrip(scratch, title, "RDF/OWL");
    if (!strip)
        return false;
    ClickTab(*strip, "Text");
    return WaitForStrip(scratch, title, "Text").has_value();
}

// A click into the text of the window, as a user starts, and Ctrl+Home; true once the status line
// shows the caret at the start. A click that arrives while the tab is still changing views reaches
// the view going away: then the click and the key go again.
inline bool ClickIntoTextAtStart(const Scratch& scratch, const std::string& window)
{
    const auto atStart = [&]
    {
        const std::vector<std::string> lines = scratch.StatusLines();
        return !lines.empty() && lines.back() == "1\tLn 1, Col 1";
    };
    for (int attempt = 0; attempt < 6; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Xdotool({"mousemove", "--window", window, "400", "300", "click", "1"});
        Keys({"ctrl+Home"});
        if (WaitUntil(atStart, 10000))
            return true;
    }
    return false;
}
} // namespace editor_test
