// The styled text of a component read as runs and measured, for cells that draw it themselves.
#include "gui/textview/ScintillaAccessor.h"

#include <algorithm>

namespace
{
constexpr unsigned SCI_STYLEGETFORE = 2481;
}

// Joins neighbouring cells of equal style into one run. A run is written when the style changes,
// with the style of the cells before; the test for empty text keeps the first cell from writing an
// empty run.
void ScintillaAccessor::GetStyledRuns(std::vector<ScintillaStyledRun>& runs)
{
    runs.clear();
    const std::vector<Cell> cells = GetStyledCells(0, -1);
    std::u16string text;
    int32_t style = -1;
    for (const Cell& cell : cells)
    {
        if (int32_t(cell.style) != style && !text.empty())
        {
            runs.push_back(ScintillaStyledRun{QoString(text.c_str(), (long long)text.size()), style});
            text.clear();
        }
        style = cell.style;
        text += cell.ch;
    }
    // The last run has no style change after it and is written here; without cells there are no
    // runs.
    if (!text.empty())
        runs.push_back(ScintillaStyledRun{QoString(text.c_str(), (long long)text.size()), style});
}

int ScintillaAccessor::GetTextWidth()
{
    std::vector<ScintillaStyledRun> runs;
    GetStyledRuns(runs);
    int widest = 0;
    int line = 0;
    const auto measure = [this](const std::u16string& piece, int32_t style)
    {
        if (piece.empty())
            return 0;
        // The local string must live until Send returns, because the message gets only a pointer
        // to its bytes.
        const std::string bytes = QoString(piece.c_str(), (long long)piece.size()).ToUTF8String();
        return int(Send(SCI_TEXTWIDTH, uintptr_t(style), reinterpret_cast<intptr_t>(bytes.c_str())));
    };
    for (const ScintillaStyledRun& run : runs)
    {
        // A run may hold line ends: each line's pieces add up, the widest line counts.
        const std::u16string text(run.text.c_str(), size_t(run.text.GetLength()));
        size_t start = 0;
        // The index goes one past the text so that the run's last piece is measured too. That end
        // does not close the line: its width stays in line and the next run adds to it. CR LF
        // closes a line twice, and the extra width of 0 can't change the maximum.
        for (size_t i = 0; i <= text.size(); ++i)
        {
            if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
                continue;
            line += measure(text.substr(start, i - start), run.style);
            if (i == text.size())
                break;
            widest = std::max(widest, line);
            line = 0;
            start = i + 1;
        }
    }
    return std::max(widest, line);
}

int ScintillaAccessor::GetTextHeight()
{
    return int(GetLineCount()) * GetLineHeight();
}

COLORREF ScintillaAccessor::GetStyleForeColor(int style)
{
    return COLORREF(Send(SCI_STYLEGETFORE, uintptr_t(style)));
}
