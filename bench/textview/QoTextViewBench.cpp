// qo_textview_bench: the XML text view of the editor on one file, in its document frame, for
// bench/textview_compare.sh. It reads the file as the editor does (its file record decodes it), shows
// it and times: the first paint (from the start of the read to the end of the view's first paint),
// colouring to the end of the text, and page-downs each painted. One line "first colour pages" in
// milliseconds goes to standard output; the processor time of the process (user and system) in the
// same three steps goes to the error stream as "processor time: first colour pages" (steadier than the
// clock when the machine is shared).
//
// Usage: qo_textview_bench FILE PAGES [SIZE-LIMIT-MIB [nowrap]]
// ("nowrap": the view setting of word wrap off, to see what wrapping costs the page-downs).
//        qo_textview_bench FILE typing [KEYS [nowrap]]
// (the typing latency of bench/TextViewTyping.h with the typing help on: KEYS keys, 1,000 unless
// given, at the end and in the middle of the text; lines "place median p99" in microseconds).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <string>

#include <wx/app.h>
#include <wx/stc/stc.h>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"

#include "bench/TextViewTyping.h"

namespace
{
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The processor time of the process, user and system, in milliseconds: steadier than the clock on a
// shared machine, and with the toolkit's threads in it.
double ProcessMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

class BenchApp : public CWinApp
{
public:
    BenchApp(std::string file, int pages, int limit, bool noWrap, int typedKeys)
        : CWinApp(u"TextViewBench"), m_file(std::move(file)), m_pages(pages), m_limit(limit), m_noWrap(noWrap),
          m_typedKeys(typedKeys)
    {
    }

    BOOL InitInstance() override
    {
        if (m_limit > 0)
            GetXMLTextViewSettings()->entryHelperFileSizeLimit = static_cast<uint32_t>(m_limit);
        if (m_noWrap)
            GetXMLTextViewSettings()->textWordWrap = false;
        auto* docTemplate =
            new CMultiDocTemplate(1, RUNTIME_CLASS(OntoforgeDoc), RUNTIME_CLASS(OntoforgeChildFrame),
                                  RUNTIME_CLASS(QoXMLScintillaTextView), u"\nOntology\nOntology\n");
        AddDocTemplate(docTemplate);
        auto* main = new CMDIFrameWnd;
        if (!main->LoadFrame(0, WS_OVERLAPPEDWINDOW))
            return FALSE;
        m_pMainWnd = main;
        main->MoveWindow(0, 0, 1000, 800);
        main->ShowWindow(SW_SHOW);
        main->UpdateWindow();

        const Clock::time_point start = Clock::now();
        const double startCpu = ProcessMilliseconds();
        QoXMLFileStorageRecord record(QoResourceIdentifier(QoString::FromUTF8(m_file).c_str()), nullptr,
                                      nullptr);
        QoTextFrameBuffer loaded;
        record.LoadText(loaded, false, nullptr, nullptr);
        std::u16string text;
        for (const char16_t* window = loaded->First(); window != nullptr; window = loaded->Next())
            text.append(window, size_t(loaded->windowEnd - loaded->windowStart));
        loaded = QoTextFrameBuffer();
        auto* doc = dynamic_cast<OntoforgeDoc*>(docTemplate->CreateNewDocument());
        doc->SetTitle(u"bench.rdf");
        doc->SetViewKind(1);
        doc->SetText(std::move(text));
        CFrameWnd* frame = docTemplate->CreateNewFrame(doc, nullptr);
        docTemplate->InitialUpdateFrame(frame, doc, TRUE);
        auto* view = dynamic_cast<QoXMLScintillaTextView*>(frame->GetActiveView());
        wxStyledTextCtrl* control = view != nullptr ? QoScintillaControl(view) : nullptr;
        if (control == nullptr)
            return FALSE;
        control->Bind(wxEVT_PAINT,
                      [this](wxPaintEvent& event)
                      {
                          ++m_paints;
                          event.Skip();
                      });
        PaintNow(control);
        const double first = Milliseconds(start);
        const double firstCpu = ProcessMilliseconds() - startCpu;
        if (m_typedKeys > 0)
        {
            if (!textview_typing::RunTyping(control, m_typedKeys))
                m_exitCode = 1;
            // Closed without the question whether to save the typed text.
            control->SetSavePoint();
            doc->SetModifiedFlag(FALSE);
            main->PostMessage(WM_CLOSE);
            return TRUE;
        }

        Clock::time_point step = Clock::now();
        double cpu = ProcessMilliseconds();
        view->Colourise(0, -1);
        const double colour = Milliseconds(step);
        const double colourCpu = ProcessMilliseconds() - cpu;

        step = Clock::now();
        cpu = ProcessMilliseconds();
        for (int i = 0; i < m_pages; ++i)
        {
            control->PageDown();
            PaintNow(control);
        }
        const double pages = Milliseconds(step);
        const double pagesCpu = ProcessMilliseconds() - cpu;
        std::fprintf(stderr, "processor time: %.3f %.3f %.3f\n", firstCpu, colourCpu, pagesCpu);
        std::printf("%.3f %.3f %.3f\n", first, colour, pages);
        std::fflush(stdout);
        main->PostMessage(WM_CLOSE);
        return TRUE;
    }

private:
    // Until the component has painted once more.
    void PaintNow(wxStyledTextCtrl* control)
    {
        const int before = m_paints;
        control->Refresh(false);
        control->Update();
        while (m_paints == before)
        {
            wxTheApp->Yield(true);
            control->Update();
        }
    }

    std::string m_file;
    int m_pages;
    int m_limit;
    bool m_noWrap;
    int m_typedKeys;
    int m_paints = 0;

public:
    int m_exitCode = 0;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: qo_textview_bench FILE PAGES [SIZE-LIMIT-MIB [nowrap]]\n"
                             "       qo_textview_bench FILE typing [KEYS [nowrap]]\n");
        return 2;
    }
    const bool typing = std::string(argv[2]) == "typing";
    if (typing)
    {
        const int keys = argc > 3 ? std::atoi(argv[3]) : 1000;
        // The typing help on whatever the file's size.
        BenchApp app(argv[1], 0, 200, argc > 4 && std::string(argv[4]) == "nowrap", keys > 0 ? keys : 1000);
        char* programOnly[] = {argv[0], nullptr};
        const int status = QoRunWinApp(app, 1, programOnly);
        return status != 0 ? status : app.m_exitCode;
    }
    BenchApp app(argv[1], std::atoi(argv[2]), argc > 3 ? std::atoi(argv[3]) : 0,
                 argc > 4 && std::string(argv[4]) == "nowrap", 0);
    char* programOnly[] = {argv[0], nullptr};
    return QoRunWinApp(app, 1, programOnly);
}
