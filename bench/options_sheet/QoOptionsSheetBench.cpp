// qo_options_sheet: the editor program with one addition: once its main window has painted, it
// opens the RDF/OWL views' options sheet (as Tools > Options builds it) and, alternating with it, a
// wxPropertySheetDialog with the same six pages made of plain wx controls and the face list of
// wxFontEnumerator, and times each from the start of its construction to the first paint of its
// first page. Each side is opened ROUNDS times (default 20); the medians in milliseconds and the
// ratio ours / wx go to standard output, and the program closes as its user would close it.
//
// With "drag", it instead writes a class that is the rdfs:domain of 10,000 properties with labels and
// comments to two files, opens both side by side, shows the class in both detail diagrams and moves the sheet's
// Parent/Child slider 50 steps, each step followed by painting both diagrams at once; beside it, one
// relayout and paint of one diagram (its settings read again, then painted), the two alternating.
// It prints the median milliseconds of a step and of one relayout and paint, and their ratio.
//
// Usage: xvfb-run -a qo_options_sheet [ROUNDS]
//        xvfb-run -a qo_options_sheet drag [STEPS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/fontenum.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "app/shell/OntoforgeApp.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoRDFView_SettingsDlg.h"
#include "gui/uimanager/QoUIBars.h"
#include "gui/uimanager/QoUIManagerBCG.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/views/QoRDFView_GlobalsGrid.h"
#include "rdf/views/QoRDFView_RelDisp.h"

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// Pumps events until the window has painted once after this call; false after 10 s.
bool WaitForPaint(wxWindow* window)
{
    bool painted = false;
    window->Bind(wxEVT_PAINT,
                 [&painted](wxPaintEvent& event)
                 {
                     event.Skip();
                     painted = true;
                 });
    window->Refresh();
    window->Update();
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!painted && Clock::now() < end)
        wxTheApp->Yield(true);
    return painted;
}

wxPanel* Page(wxBookCtrlBase* book, const wxString& title)
{
    auto* page = new wxPanel(book);
    page->SetSizer(new wxBoxSizer(wxVERTICAL));
    book->AddPage(page, title);
    return page;
}

template <typename Control, typename... Arguments> Control* Add(wxPanel* page, Arguments&&... arguments)
{
    auto* control = new Control(page, wxID_ANY, std::forward<Arguments>(arguments)...);
    page->GetSizer()->Add(control, 0, wxALL | wxEXPAND, 2);
    return control;
}

wxArrayString Numbered(const char* format, int from, int to)
{
    wxArrayString items;
    for (int i = from; i <= to; ++i)
        items.Add(wxString::Format(format, i));
    return items;
}

// The language codes the Details page lists, as texts.
const wxArrayString& LanguageCodes()
{
    static const wxArrayString codes = []
    {
        wxArrayString texts;
        QoRDFLanguageCodeSet set;
        FillLanguageCodeSet(&set);
        for (const QoSymbol& code : set)
            texts.Add(wxString::FromUTF8(QoString(code.c_str()).ToUTF8String()));
        return texts;
    }();
    return codes;
}

// The six pages of the options sheet, in plain controls.
void FillPeer(wxPropertySheetDialog& sheet)
{
    wxBookCtrlBase* book = sheet.GetBookCtrl();
    wxPanel* details = Page(book, "Detail View Settings");
    for (int i = 0; i < 5; ++i)
        Add<wxSlider>(details, 50, 30, 500);
    Add<wxCheckBox>(details, "Comments, limit width");
    Add<wxCheckBox>(details, "Show Label with language tag");
    Add<wxComboBox>(details, "", wxDefaultPosition, wxDefaultSize, LanguageCodes());
    Add<wxRadioButton>(details, "Horizontal", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    Add<wxRadioButton>(details, "Vertical");
    for (const char* text :
         {"For Classes", "For Properties", "For Instances", "Show object title on reference"})
        Add<wxCheckBox>(details, text);
    Add<wxButton>(details, "Predefined");

    wxPanel* colour = Page(book, "Color");
    Add<wxRadioButton>(colour, "Solid", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    Add<wxRadioButton>(colour, "Gradient");
    Add<wxButton>(colour, "Color 1");
    Add<wxButton>(colour, "Color 2");
    Add<wxButton>(colour, "Swap Colors");
    wxArrayString orientations;
    orientations.Add("Vertical");
    orientations.Add("Horizontal");
    Add<wxChoice>(colour, wxDefaultPosition, wxDefaultSize, orientations);

    const wxArrayString faces = wxFontEnumerator::GetFacenames();
    for (const char* title : {"RDF/OWL View Fonts", "Text View Fonts"})
    {
        wxPanel* fonts = Page(book, title);
        Add<wxListBox>(fonts, wxDefaultPosition, wxDefaultSize, Numbered("Line %d", 1, 8));
        Add<wxComboBox>(fonts, "", wxDefaultPosition, wxDefaultSize, faces);
        Add<wxCheckBox>(fonts, "Use the same for all");
        Add<wxComboBox>(fonts, "", wxDefaultPosition, wxDefaultSize, Numbered("%d", 2, 72));
        Add<wxCheckBox>(fonts, "Use the same for all");
        for (const char* style : {"B", "I", "U", "S"})
            Add<wxCheckBox>(fonts, style);
        Add<wxButton>(fonts, "Text color...");
    }

    wxPanel* encoding = Page(book, "Encoding");
    for (int i = 0; i < 3; ++i)
        Add<wxComboBox>(encoding, "", wxDefaultPosition, wxDefaultSize, Numbered("Encoding %d", 1, 40));
    Add<wxRadioButton>(encoding, "Little-endian", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    Add<wxRadioButton>(encoding, "Big-endian");

    wxPanel* application = Page(book, "Application");
    Add<wxCheckBox>(application, "Show splash screen");
    Add<wxCheckBox>(application, "Show logo on print");
    Add<wxRadioButton>(application, "Do Nothing", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    Add<wxRadioButton>(application, "Resolve Imports");
    Add<wxRadioButton>(application, "Resolve Imports and Validate");
}

double OpenOurs(CWnd* parent)
{
    const auto start = Clock::now();
    QoRDFView_SettingsDlg sheet(std::vector<QoRDFView*>{}, std::vector<QoRDFView_TextView*>{});
    sheet.Create(parent);
    wxWindow* page = sheet.GetActivePage() != nullptr ? sheet.GetActivePage()->QoGetWxWindow() : nullptr;
    if (page == nullptr || !WaitForPaint(page))
        std::fprintf(stderr, "our sheet did not paint\n");
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    sheet.DestroyWindow();
    return took.count();
}

double OpenPeer(wxWindow* parent)
{
    const auto start = Clock::now();
    auto* sheet = new wxPropertySheetDialog(parent, wxID_ANY, "Options");
    sheet->CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    FillPeer(*sheet);
    sheet->LayoutDialog();
    sheet->Show();
    if (!WaitForPaint(sheet->GetBookCtrl()->GetPage(0)))
        std::fprintf(stderr, "the wx sheet did not paint\n");
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    sheet->Destroy();
    return took.count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A class that is the rdfs:domain of 10,000 properties with labels and comments.
void WriteWideClass(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
           "xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\" "
           "xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n"
           "<owl:Class rdf:about=\"http://example.org/wide#Wide\"/>\n";
    for (int i = 0; i < 10000; ++i)
        out << "<owl:DatatypeProperty rdf:about=\"http://example.org/wide#p" << i
            << "\"><rdfs:domain rdf:resource=\"http://example.org/wide#Wide\"/><rdfs:label>property " << i
            << "</rdfs:label><rdfs:comment>The property number " << i
            << " of the wide class.</rdfs:comment></owl:DatatypeProperty>\n";
    out << "</rdf:RDF>\n";
}

// The view's diagram with the wide class as its root, or null.
QoRDFView_RelDisp* ShowWideClass(OntoforgeQoRDFView* view)
{
    if (view == nullptr)
        return nullptr;
    view->SelectTab(0, 0);
    if (QoRDFView_GlobalsGrid* grid = view->GetGrid(0))
        for (const auto& row : grid->GetRows())
        {
            const QoRDFResource resource =
                row.node.IsNull() ? QoRDFResource() : QoRDFResource::Of(row.node.GetResource());
            if (!resource.IsNull() && resource.GetURI().c_str() != nullptr &&
                std::u16string_view(resource.GetURI().c_str()) == u"http://example.org/wide#Wide")
            {
                view->ShowDetails(row.node);
                return view->GetDetailsDiagram();
            }
        }
    return nullptr;
}

void Paint(QoRDFView_RelDisp* diagram)
{
    diagram->Invalidate(TRUE);
    diagram->UpdateWindow();
    if (wxWindow* window = diagram->QoGetWxWindow())
        window->Update();
}

class SheetBenchApp : public OntoforgeApp
{
public:
    SheetBenchApp(int rounds, bool drag) : m_rounds(rounds), m_drag(drag) {}

    // The 50-step drag of the Parent/Child slider with two views showing the wide class.
    void RunDrag()
    {
        char folder[] = "/tmp/qo_options_sheet.XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        std::vector<QoRDFView_RelDisp*> diagrams;
        std::vector<QoRDFView*> views;
        for (const char* name : {"/wide-a.rdf", "/wide-b.rdf"})
        {
            const std::string path = std::string(folder) + name;
            WriteWideClass(path);
            const QoString wide = QoString::FromUTF8(path);
            auto* doc = dynamic_cast<OntoforgeDoc*>(OpenDocumentFile(wide.c_str()));
            for (int i = 0; i < 50; ++i)
                wxTheApp->Yield(true);
            OntoforgeQoRDFView* view = doc != nullptr ? doc->GetModelView() : nullptr;
            if (QoRDFView_RelDisp* diagram = ShowWideClass(view))
            {
                diagrams.push_back(diagram);
                views.push_back(view);
            }
        }
        if (diagrams.size() != 2)
        {
            std::fprintf(stderr, "the wide class did not show in two diagrams\n");
            std::filesystem::remove_all(folder);
            return;
        }
        // Both documents side by side, as a user shows them by dragging a tab: both diagrams on
        // screen, so that each step paints both.
        if (auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd))
            if (wxAuiNotebook* book = frame->QoGetNotebook(); book != nullptr && book->GetPageCount() == 2)
            {
                book->Split(1, wxRIGHT);
                for (int i = 0; i < 50; ++i)
                    wxTheApp->Yield(true);
            }
        // Paints counted per diagram (the count outlives this run: the windows paint until exit).
        auto counts = std::make_shared<std::vector<int>>(diagrams.size(), 0);
        const std::vector<int>& paints = *counts;
        for (size_t k = 0; k < diagrams.size(); ++k)
            diagrams[k]->QoGetWxWindow()->Bind(wxEVT_PAINT,
                                               [counts, k](wxPaintEvent& event)
                                               {
                                                   event.Skip();
                                                   ++(*counts)[k];
                                               });
        for (QoRDFView_RelDisp* diagram : diagrams)
            Paint(diagram);
        QoRDFView_SettingsDlg sheet(views, std::vector<QoRDFView_TextView*>{});
        sheet.Create(m_pMainWnd);
        sheet.SetActivePage(0);
        CSliderCtrl* slider = sheet.detailsPage.Slider(15569);
        std::vector<double> steps, single;
        int unpainted = 0;
        for (int i = 0; i < m_rounds; ++i)
        {
            auto start = Clock::now();
            const std::vector<int> before = paints;
            slider->QoDrag(i % 2 == 0 ? 20 + i % 30 : 40 - i % 30);
            for (QoRDFView_RelDisp* diagram : diagrams)
                Paint(diagram);
            unpainted += paints[0] == before[0] || paints[1] == before[1];
            steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            start = Clock::now();
            diagrams[0]->RefreshSettings();
            Paint(diagrams[0]);
            single.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (unpainted != 0)
            std::fprintf(stderr, "%d steps left a diagram unpainted\n", unpainted);
        sheet.PressButton(PSBTN_CANCEL);
        const double a = Median(steps), b = Median(single);
        std::printf(
            "Parent/Child slider, %d steps with two views of the 10,000-property class: median step %.2f ms, "
            "one relayout and paint %.2f ms, ratio %.2f (%.2f per view)\n",
            m_rounds, a, b, b > 0 ? a / b : 0.0, b > 0 ? a / b / 2 : 0.0);
        std::fflush(stdout);
        for (CDocument* document : GetDocTemplate()->QoGetDocuments())
            document->SetModifiedFlag(FALSE);
        std::filesystem::remove_all(folder);
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = OntoforgeApp::OnIdle(count);
        if (m_done || m_pMainWnd == nullptr || !m_pMainWnd->IsWindowVisible() || g_uiManager == nullptr)
            return more;
        if (!m_watching)
        {
            // The toolkit toolbar inside the pane's window tells of the main window's first paint.
            QoUIToolBar* bar = g_uiManager->FindToolBar(59392);
            wxWindow* host = bar != nullptr ? bar->QoGetWxWindow() : nullptr;
            if (host == nullptr || host->GetChildren().empty())
                return more;
            m_watching = true;
            wxWindow* toolBar = host->GetChildren().front();
            toolBar->Bind(wxEVT_PAINT,
                          [this](wxPaintEvent& event)
                          {
                              event.Skip();
                              m_painted = true;
                          });
            toolBar->Refresh();
        }
        if (!m_painted)
            return more;
        m_done = true;
        if (m_drag)
        {
            RunDrag();
            m_pMainWnd->PostMessage(WM_CLOSE);
            return more;
        }
        std::vector<double> ours, peer;
        wxWindow* parent = m_pMainWnd->QoGetWxWindow();
        // One untimed round each: first-use costs (fonts, styles) fall on neither side.
        OpenOurs(m_pMainWnd);
        OpenPeer(parent);
        for (int i = 0; i < m_rounds; ++i)
        {
            if (i % 2 == 0)
            {
                ours.push_back(OpenOurs(m_pMainWnd));
                peer.push_back(OpenPeer(parent));
            }
            else
            {
                peer.push_back(OpenPeer(parent));
                ours.push_back(OpenOurs(m_pMainWnd));
            }
        }
        const double a = Median(ours), b = Median(peer);
        std::printf(
            "options sheet to first painted page, median of %d: ours %.2f ms, wxPropertySheetDialog %.2f ms, "
            "ratio %.2f\n",
            m_rounds, a, b, b > 0 ? a / b : 0.0);
        std::fflush(stdout);
        m_pMainWnd->PostMessage(WM_CLOSE);
        return more;
    }

private:
    int m_rounds;
    bool m_drag;
    bool m_watching = false;
    bool m_painted = false;
    bool m_done = false;
};
} // namespace

int main(int argc, char** argv)
{
    const bool drag = argc > 1 && std::string(argv[1]) == "drag";
    const char* count = drag ? (argc > 2 ? argv[2] : nullptr) : (argc > 1 ? argv[1] : nullptr);
    const int rounds = count != nullptr ? std::max(1, std::atoi(count)) : drag ? 50 : 20;
    SheetBenchApp app(rounds, drag);
    char* programOnly[] = {argv[0], nullptr};
    return QoRunWinApp(app, 1, programOnly);
}
