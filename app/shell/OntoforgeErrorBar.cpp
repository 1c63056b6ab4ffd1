#include "app/shell/OntoforgeErrorBar.h"

#include <atomic>

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include "app/shell/MainFrame.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "app/shell/OntoforgeDoc.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/WinApp.h"
#include "resources/resource.h"

namespace
{
std::atomic<uint64_t> errorBarNextSymbolId{0};

// The levels of the list with their captions, in the order the filter offers them.
struct ErrorBarLevel
{
    int kind;
    unsigned caption;
    const char* art;
};
constexpr ErrorBarLevel kErrorBarLevels[] = {
    {QoRDFProblemEntry::KIND_ERROR, IDS_ERRORBAR_ERRORS, wxART_ERROR},
    {QoRDFProblemEntry::KIND_WARNING, IDS_ERRORBAR_WARNINGS, wxART_WARNING},
    {QoRDFProblemEntry::KIND_INFORMATION, IDS_ERRORBAR_INFOS, wxART_INFORMATION},
    {QoRDFProblemEntry::KIND_CONSISTENCY_WARNING, IDS_ERRORBAR_INCONSISTENCIES, wxART_QUESTION},
};

// The image of a level in the tree's list, or -1 for a level without an icon.
int ErrorBarImageOfLevel(int level)
{
    for (size_t i = 0; i < std::size(kErrorBarLevels); ++i)
        if (kErrorBarLevels[i].kind == level)
            return int(i);
    return -1;
}

class ErrorBarLineData : public wxTreeItemData
{
public:
    explicit ErrorBarLineData(const OntoforgeErrorBar_Line* line) : line(line) {}
    const OntoforgeErrorBar_Line* line;
};

wxString ErrorBarText(const QoString& text)
{
    return QoWxString(text.c_str());
}
} // namespace

// --- lines ---

OntoforgeErrorBar_AppOutput_Symbol::OntoforgeErrorBar_AppOutput_Symbol(const QoSymbol& target)
    : id(errorBarNextSymbolId++), target(target)
{
}

QoString OntoforgeErrorBar_Line::GetText() const
{
    QoString text;
    for (const OntoforgeErrorBar_LinePart& part : parts)
        if (!part.icon)
            text.Append(part.text);
    return text;
}

std::unique_ptr<OntoforgeErrorBar_Line> OntoforgeErrorBarLineOf(const QoRDFProblemEntry& problem)
{
    auto line = std::make_unique<OntoforgeErrorBar_Line>();
    line->level = problem.kind;
    line->symbol = std::make_shared<OntoforgeErrorBar_AppOutput_Symbol>(problem.subject);
    if (ErrorBarImageOfLevel(problem.kind) >= 0)
        line->parts.push_back({true, QoString(), nullptr});
    for (const QoSymbol& part : problem.parts)
    {
        if (part.IsNull())
            continue;
        if (part.IsKindOf(QoSymbolStringImpl::GetStringClass()))
        {
            line->parts.push_back({false, QoString(part.c_str()), nullptr});
            continue;
        }
        QoString text;
        FormatProblemSymbol(text, part);
        line->parts.push_back({false, text, std::make_shared<OntoforgeErrorBar_AppOutput_Symbol>(part)});
    }
    if (problem.parts.empty() && !problem.subject.IsNull() &&
        problem.subject.IsKindOf(QoSymbolStringImpl::GetStringClass()))
        line->parts.push_back({false, QoString(problem.subject.c_str()), nullptr});
    return line;
}

// --- list window ---

OntoforgeErrorBar_AppOutput::~OntoforgeErrorBar_AppOutput()
{
    delete images;
}

bool OntoforgeErrorBar_AppOutput::Create(wxWindow* parent)
{
    if (parent == nullptr || tree != nullptr)
        return tree != nullptr;
    tree =
        new wxTreeCtrl(parent, 1, wxPoint(0, 0), wxSize(100, 100),
                       wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxTR_NO_LINES);
    if (images != nullptr)
        tree->SetImageList(images);
    tree->AddRoot(wxString());
    tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &OntoforgeErrorBar_AppOutput::OnActivated, this);
    tree->Bind(wxEVT_TREE_ITEM_MENU, &OntoforgeErrorBar_AppOutput::OnMenu, this);
    // The tree goes with its parent window; the pointer must not outlive it.
    tree->Bind(wxEVT_DESTROY,
               [this](wxWindowDestroyEvent& event)
               {
                   if (event.GetEventObject() == tree)
                       tree = nullptr;
                   event.Skip();
               });
    Rebuild();
    return true;
}

void OntoforgeErrorBar_AppOutput::SetSize(int cx, int cy)
{
    if (tree != nullptr)
        tree->SetSize(0, 0, cx, cy);
}

void OntoforgeErrorBar_AppOutput::AddLevelName(int level, const QoString& name)
{
    levelNames[level] = name;
}

void OntoforgeErrorBar_AppOutput::Rebuild()
{
    if (tree == nullptr)
        return;
    tree->Freeze();
    // The level icons come from the icon theme, which costs a start-up its reading: they are made with
    // the first line.
    if (images == nullptr && !lines.empty())
    {
        images = new wxImageList(16, 16, true);
        for (const ErrorBarLevel& level : kErrorBarLevels)
            images->Add(wxArtProvider::GetBitmap(level.art, wxART_MENU, wxSize(16, 16)));
        tree->SetImageList(images);
    }
    const wxTreeItemId root = tree->GetRootItem();
    tree->DeleteChildren(root);
    for (const auto& line : lines)
    {
        const wxTreeItemId item =
            tree->AppendItem(root, ErrorBarText(line->GetText()), ErrorBarImageOfLevel(line->level), -1,
                             new ErrorBarLineData(line.get()));
        for (const auto& child : line->children)
            tree->AppendItem(item, ErrorBarText(child->GetText()), ErrorBarImageOfLevel(child->level), -1,
                             new ErrorBarLineData(child.get()));
        tree->Expand(item);
    }
    tree->Thaw();
}

void OntoforgeErrorBar_AppOutput::ScrollToStart()
{
    if (tree == nullptr)
        return;
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
    if (first.IsOk())
        tree->ScrollTo(first);
}

const OntoforgeErrorBar_Line* OntoforgeErrorBar_AppOutput::LineOfItem(void* itemId) const
{
    if (tree == nullptr || itemId == nullptr)
        return nullptr;
    auto* data = dynamic_cast<ErrorBarLineData*>(tree->GetItemData(wxTreeItemId(itemId)));
    return data != nullptr ? data->line : nullptr;
}

void OntoforgeErrorBar_AppOutput::OnActivated(wxTreeEvent& event)
{
    const OntoforgeErrorBar_Line* line = LineOfItem(event.GetItem().GetID());
    if (line == nullptr)
        return;
    // The line stands for its subject: the item the problem is about, or where the loader met it.
    ActivateLink(line->symbol.get());
}

void OntoforgeErrorBar_AppOutput::OnMenu(wxTreeEvent&)
{
    if (tree == nullptr)
        return;
    wxMenu menu;
    menu.Append(wxID_CLEAR, "Clear");
    menu.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnClear(); }, wxID_CLEAR);
    tree->PopupMenu(&menu);
}

void OntoforgeErrorBar_AppOutput::ActivateLink(const OntoforgeErrorBar_AppOutput_Symbol* symbol)
{
    if (symbol == nullptr || GetLinkState(symbol) != 0 || bar == nullptr)
        return;
    auto* document = dynamic_cast<QoXMLDocument*>(bar->GetDocument());
    if (document == nullptr)
        return;
    document->ShowProblemPosition(symbol->GetTarget());
    if (tree != nullptr)
        tree->SetFocus();
}

int OntoforgeErrorBar_AppOutput::GetLinkState(const OntoforgeErrorBar_AppOutput_Symbol* symbol) const
{
    return symbol != nullptr && symbol->GetKind() == OntoforgeErrorBar_AppOutput_Symbol::kKind ? 0 : 2;
}

void OntoforgeErrorBar_AppOutput::OnClear()
{
    if (bar == nullptr)
        return;
    QoDocument* current = bar->GetDocument();
    if (current == nullptr)
    {
        bar->SetMessages(nullptr, nullptr);
        return;
    }
    // The document forgets its problems too, so that coming back to it does not list them again.
    auto* document = dynamic_cast<QoXMLDocument*>(current);
    QoRDFProblemList* problems = document != nullptr ? document->GetProblemList() : nullptr;
    if (problems == nullptr)
        return;
    problems->clear();
    bar->SetMessages(current, problems);
}

// --- pane ---

IMPLEMENT_DYNCREATE(OntoforgeErrorBar, QoBCGPDockingControlBar)

BEGIN_MESSAGE_MAP(OntoforgeErrorBar, QoBCGPDockingControlBar)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

OntoforgeErrorBar::OntoforgeErrorBar() : m_wndOutput(this) {}

OntoforgeErrorBar::~OntoforgeErrorBar() = default;

int OntoforgeErrorBar::OnCreate(LPCREATESTRUCT)
{
    for (const ErrorBarLevel& level : kErrorBarLevels)
    {
        QoString caption;
        caption.LoadString(level.caption);
        m_wndOutput.AddLevelName(level.kind, caption);
    }
    return m_wndOutput.Create(QoGetWxWindow()) ? 0 : -1;
}

void OntoforgeErrorBar::OnSize(UINT, int cx, int cy)
{
    m_wndOutput.SetSize(cx, cy);
}

void OntoforgeErrorBar::SetMessages(QoDocument* newDocument, const QoRDFProblemList* problems)
{
    document = newDocument;
    m_wndOutput.ClearLines();
    if (problems != nullptr)
    {
        const bool inconsistencies = QoShowInconsistencies();
        // Subjects in the order they first appear, each with its lines.
        std::vector<std::pair<const void*, std::vector<std::unique_ptr<OntoforgeErrorBar_Line>>>> groups;
        for (const QoRDFProblemEntry& problem : *problems)
        {
            if (problem.kind == QoRDFProblemEntry::KIND_CONSISTENCY_WARNING && !inconsistencies)
                continue;
            const void* subject = problem.subject.GetPointer();
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [subject](const auto& entry) { return entry.first == subject; });
            if (group == groups.end())
            {
                groups.emplace_back(subject, std::vector<std::unique_ptr<OntoforgeErrorBar_Line>>());
                group = groups.end() - 1;
            }
            group->second.push_back(OntoforgeErrorBarLineOf(problem));
        }
        for (auto& [subject, lines] : groups)
        {
            std::unique_ptr<OntoforgeErrorBar_Line> first = std::move(lines.front());
            for (size_t i = 1; i < lines.size(); ++i)
                first->children.push_back(std::move(lines[i]));
            m_wndOutput.AddLine(std::move(first));
        }
    }
    m_wndOutput.Rebuild();
    m_wndOutput.ScrollToStart();
}

void OntoforgeErrorBar::ShowReceiver()
{
    ShowPane(TRUE, FALSE, TRUE);
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->RecalcLayout();
}
