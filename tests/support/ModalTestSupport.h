#pragma once

// What GUI tests run on timers while a modal loop holds them: steps run in turn, answers to the
// message boxes as they come up; and the log that the layer writes of every box shown while
// QO_MESSAGE_LOG names a file (a line a box: its text and its answer).

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "platform/mfc/MessageBox.h"
#include "tests/support/TempFolder.h"

// Runs steps in turn on a timer while a modal loop runs; a step answers true when it is done, and
// is tried again otherwise. Steps do not run inside one another when a step itself waits in a nested
// loop.
class QoStepScript : public wxTimer
{
public:
    explicit QoStepScript(std::vector<std::function<bool()>> steps) : steps(std::move(steps)) { Start(20); }
    bool Finished() const { return next == steps.size(); }
    size_t next = 0;

private:
    void Notify() override
    {
        if (busy || Finished())
            return;
        busy = true;
        if (steps[next]())
            ++next;
        busy = false;
    }
    std::vector<std::function<bool()>> steps;
    bool busy = false;
};

// Answers the modal boxes that come up, one answer each in turn: IDOK presses Enter, IDYES and
// IDNO the buttons' letters Y and N, any other answer Escape; past the list, the answer is otherwise. A modal
// window that leave picks (a dialog the test drives itself) is left alone.
class QoBoxAnswers : public wxTimer
{
public:
    explicit QoBoxAnswers(std::vector<int> answers, int otherwise = IDCANCEL, int milliseconds = 10)
        : answers(std::move(answers)), otherwise(otherwise)
    {
        Start(milliseconds);
    }
    // How many boxes were answered.
    size_t Answered() const { return next; }
    std::function<bool(wxWindow*)> leave;

private:
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxDialog*>(window);
                box != nullptr && box->IsModal() && !(leave && leave(window)))
            {
                const int answer = next < answers.size() ? answers[next] : otherwise;
                ++next;
                wxKeyEvent event(wxEVT_CHAR_HOOK);
                event.m_keyCode = answer == IDOK    ? int(WXK_RETURN)
                                  : answer == IDYES ? int('Y')
                                  : answer == IDNO  ? int('N')
                                                    : int(WXK_ESCAPE);
                event.SetEventObject(box);
                box->GetEventHandler()->ProcessEvent(event);
                return;
            }
    }
    std::vector<int> answers;
    int otherwise;
    size_t next = 0;
};

// The log of the boxes shown while it lives, in a folder of its own or in the one given.
class QoBoxLog
{
public:
    QoBoxLog() : own(std::make_unique<TempFolder>()), path(*own / "boxes.log") { Begin(); }
    explicit QoBoxLog(const std::filesystem::path& folder) : path((folder / "boxes.log").string())
    {
        Begin();
    }
    QoBoxLog(const QoBoxLog&) = delete;
    QoBoxLog& operator=(const QoBoxLog&) = delete;
    ~QoBoxLog() { unsetenv("QO_MESSAGE_LOG"); }

    // The boxes logged since the last call, each as its text and answer; the log starts again.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find('\t') + 1));
        std::filesystem::remove(path);
        return lines;
    }

private:
    void Begin() { setenv("QO_MESSAGE_LOG", path.c_str(), 1); }
    std::unique_ptr<TempFolder> own;
    std::string path;
};
