// qo_textview_peer: the yardstick of bench/textview_compare.sh, a plain wxStyledTextCtrl program: the
// file read whole and given to the control with SetText, the control's own XML lexer, then the same
// steps as qo_textview_bench: the first paint (from the start of the read to the end of the control's
// first paint), colouring to the end of the text, and page-downs each painted. One line
// "first colour pages" in milliseconds goes to standard output, and the processor time of the process
// (user and system) in the same steps to the error stream as "processor time: first colour pages".
//
// Usage: qo_textview_peer FILE PAGES
//        qo_textview_peer FILE typing [KEYS]
// (the typing latency of bench/TextViewTyping.h, the same keys at the same places as
// qo_textview_bench's).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

#include "../TextViewTyping.h"

namespace
{
using Clock = std::chrono::steady_clock;

bool typingFailed = false;

double Milliseconds(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The processor time of the process, user and system, in milliseconds.
double ProcessMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

class PeerApp : public wxApp
{
public:
    bool OnInit() override
    {
        if (argc < 3)
        {
            std::fprintf(stderr, "usage: qo_textview_peer FILE PAGES\n");
            return false;
        }
        const std::string file = argv[1].ToStdString();
        const bool typing = argv[2] == "typing";
        const int pageCount = typing ? 0 : std::atoi(argv[2].c_str());
        const int typedKeys = !typing ? 0 : argc > 3 && std::atoi(argv[3].c_str()) > 0 ? std::atoi(argv[3].c_str()) : 1000;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "peer", wxPoint(0, 0), wxSize(1000, 800));
        frame->Show();
        frame->Update();

        const Clock::time_point start = Clock::now();
        const double startCpu = ProcessMilliseconds();
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        auto* control = new wxStyledTextCtrl(frame, wxID_ANY);
        control->SetLexer(wxSTC_LEX_XML);
        control->StyleSetForeground(wxSTC_H_TAG, wxColour(0x80, 0, 0));
        control->StyleSetForeground(wxSTC_H_ATTRIBUTE, wxColour(0xFF, 0, 0));
        control->StyleSetForeground(wxSTC_H_DOUBLESTRING, wxColour(0, 0, 0xFF));
        control->StyleSetForeground(wxSTC_H_COMMENT, wxColour(0x80, 0x80, 0x80));
        control->SetText(wxString::FromUTF8(bytes.data(), bytes.size()));
        bytes = std::string();
        control->EmptyUndoBuffer();
        frame->SendSizeEvent();
        control->Bind(wxEVT_PAINT,
                      [this](wxPaintEvent& event)
                      {
                          ++paints;
                          event.Skip();
                      });
        PaintNow(control);
        const double first = Milliseconds(start);
        const double firstCpu = ProcessMilliseconds() - startCpu;
        if (typedKeys > 0)
        {
            if (!textview_typing::RunTyping(control, typedKeys))
                typingFailed = true;
            frame->Close(true);
            return true;
        }

        Clock::time_point step = Clock::now();
        double cpu = ProcessMilliseconds();
        control->Colourise(0, -1);
        const double colour = Milliseconds(step);
        const double colourCpu = ProcessMilliseconds() - cpu;

        step = Clock::now();
        cpu = ProcessMilliseconds();
        for (int i = 0; i < pageCount; ++i)
        {
            control->PageDown();
            PaintNow(control);
        }
        const double pages = Milliseconds(step);
        const double pagesCpu = ProcessMilliseconds() - cpu;
        std::fprintf(stderr, "processor time: %.3f %.3f %.3f\n", firstCpu, colourCpu, pagesCpu);
        std::printf("%.3f %.3f %.3f\n", first, colour, pages);
        std::fflush(stdout);
        frame->Close(true);
        return true;
    }

private:
    void PaintNow(wxStyledTextCtrl* control)
    {
        const int before = paints;
        control->Refresh(false);
        control->Update();
        while (paints == before)
        {
            Yield(true);
            control->Update();
        }
    }

    int paints = 0;
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(PeerApp);

int main(int argc, char** argv)
{
    const int status = wxEntry(argc, argv);
    return status != 0 ? status : typingFailed ? 1 : 0;
}
