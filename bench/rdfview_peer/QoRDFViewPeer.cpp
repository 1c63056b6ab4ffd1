// The yardstick of an ontology opening in the RDF/OWL view (bench/rdfview_compare.sh): the file read
// with libraptor2 (rapper's library), the subjects typed owl:Class collected and sorted, and a
// wxGrid of two columns (type and name) filled with them; the program ends once the grid has painted.
// It uses wx and raptor alone, none of our libraries. Prints the split (read, grid, paint) in ms on
// the error stream.
//
//     qo_rdfview_peer FILE

#include <raptor2.h>

#include <wx/grid.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr const char* kType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
constexpr const char* kClass = "http://www.w3.org/2002/07/owl#Class";

struct Collected
{
    std::vector<std::string> classes;
    long triples = 0;
};

std::string UriText(raptor_term* term)
{
    if (term == nullptr || term->type != RAPTOR_TERM_TYPE_URI)
        return {};
    size_t length = 0;
    const unsigned char* text = raptor_uri_as_counted_string(term->value.uri, &length);
    return std::string(reinterpret_cast<const char*>(text), length);
}

void OnTriple(void* data, raptor_statement* statement)
{
    auto* collected = static_cast<Collected*>(data);
    ++collected->triples;
    if (UriText(statement->predicate) == kType && UriText(statement->object) == kClass)
        collected->classes.push_back(UriText(statement->subject));
}

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The grid over the collected names: the table answers from the vector, as a view over a model does.
class ClassTable : public wxGridTableBase
{
public:
    explicit ClassTable(const std::vector<std::string>& names) : names(names) {}
    int GetNumberRows() override { return int(names.size()); }
    int GetNumberCols() override { return 2; }
    wxString GetValue(int row, int col) override
    {
        return col == 0 ? wxString("owl:Class") : wxString::FromUTF8(names[size_t(row)]);
    }
    void SetValue(int, int, const wxString&) override {}

private:
    const std::vector<std::string>& names;
};

class PeerApp : public wxApp
{
public:
    bool OnInit() override
    {
        if (argc < 2)
        {
            std::fprintf(stderr, "usage: qo_rdfview_peer FILE\n");
            return false;
        }
        start = Clock::now();
        const std::string path = argv[1].ToStdString();
        raptor_world* world = raptor_new_world();
        const bool triples = path.size() > 3 && path.compare(path.size() - 3, 3, ".nt") == 0;
        raptor_parser* parser = raptor_new_parser(world, triples ? "ntriples" : "rdfxml");
        raptor_parser_set_statement_handler(parser, &collected, OnTriple);
        unsigned char* uri = raptor_uri_filename_to_uri_string(path.c_str());
        raptor_uri* base = raptor_new_uri(world, uri);
        const int failed = raptor_parser_parse_file(parser, base, base);
        raptor_free_uri(base);
        raptor_free_memory(uri);
        raptor_free_parser(parser);
        raptor_free_world(world);
        if (failed != 0)
        {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return false;
        }
        std::sort(collected.classes.begin(), collected.classes.end());
        read = Clock::now();

        auto* frame = new wxFrame(nullptr, wxID_ANY, "peer", wxDefaultPosition, wxSize(900, 650));
        grid = new wxGrid(frame, wxID_ANY);
        grid->SetTable(new ClassTable(collected.classes), true);
        grid->SetColLabelValue(0, "Type");
        grid->SetColLabelValue(1, "Name");
        grid->SetColSize(1, 500);
        grid->GetGridWindow()->Bind(wxEVT_PAINT,
                                    [this](wxPaintEvent& event)
                                    {
                                        event.Skip();
                                        if (painted)
                                            return;
                                        painted = true;
                                        CallAfter([this] { Finish(); });
                                    });
        filled = Clock::now();
        frame->Show();
        return true;
    }

private:
    void Finish()
    {
        const Clock::time_point shown = Clock::now();
        std::fprintf(stderr, "triples %ld classes %zu read %.1f grid %.1f paint %.1f total %.1f\n",
                     collected.triples, collected.classes.size(), Ms(start, read), Ms(read, filled),
                     Ms(filled, shown), Ms(start, shown));
        for (wxWindow* top : wxTopLevelWindows)
            top->Destroy();
    }

    Collected collected;
    wxGrid* grid = nullptr;
    bool painted = false;
    Clock::time_point start, read, filled;
};
} // namespace

wxIMPLEMENT_APP(PeerApp);
