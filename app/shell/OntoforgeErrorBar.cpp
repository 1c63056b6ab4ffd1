/*
 * Lists a document's problems as lines of an output window and leads clicks on them back into that
 * document. SetMessages filters the problems, groups them by subject and has
 * OntoforgeErrorBarLineOf build each line; the first problem of a group becomes the top line and
 * the others its children. The pane remembers the document, and its output window asks the pane
 * for it whenever a link is followed or the list is cleared.
 */
#include "app/shell/OntoforgeErrorBar.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include <wx/artprov.h>

#include "Libs/qocore/QoSymbolStringImpl.h"
#include "app/shell/MainFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"
#include "resources/resource.h"

namespace
{
// The levels of the filter with their captions, in the order it offers them.
struct ErrorBarLevel
{
    int kind;
    unsigned caption;
};
// The kind must be the very value the lines carry, since the output window's filter hides a line
// by comparing its kind with these levels.
constexpr ErrorBarLevel kErrorBarLevels[] = {
    {QoRDFProblemEntry::KIND_ERROR, IDS_ERRORBAR_ERRORS},
    {QoRDFProblemEntry::KIND_WARNING, IDS_ERRORBAR_WARNINGS},
    {QoRDFProblemEntry::KIND_INFORMATION, IDS_ERRORBAR_INFOS},
    {QoRDFProblemEntry::KIND_CONSISTENCY_WARNING, IDS_ERRORBAR_INCONSISTENCIES},
};
} // namespace

// --- lines ---

QoAppOutputCore_Line* OntoforgeErrorBarLineOf(OntoforgeErrorBar& bar, const QoRDFProblemEntry& problem)
{
    // The subject becomes the link of the whole line, so a click on a part without a link of its
    // own still leads to the subject.
    auto line = std::make_unique<QoAppOutputCore_Line>(
        new OntoforgeErrorBar_AppOutput_Symbol(problem.subject), problem.kind);
    if (HICON icon = bar.GetKindIcon(problem.kind))
        line->AddIconPart(icon, nullptr, nullptr, 0, 0, {}, {16, 16}, 4);
    for (const QoSymbol& part : problem.parts)
    {
        if (part.IsNull())
            continue;
        // A string symbol is plain message text and gets no link; any other symbol is formatted to
        // a name and linked to itself.
        if (part.IsKindOf(QoSymbolStringImpl::GetStringClass()))
        {
            line->AddTextPart(part.c_str());
            continue;
        }
        QoString text;
        FormatProblemSymbol(text, part);
        line->AddTextPart(text.c_str(), new OntoforgeErrorBar_AppOutput_Symbol(part));
    }
    // A problem without parts would show at most its icon, so a subject that is a string serves as
    // the text.
    if (problem.parts.empty() && !problem.subject.IsNull() &&
        problem.subject.IsKindOf(QoSymbolStringImpl::GetStringClass()))
        line->AddTextPart(problem.subject.c_str());
    // The caller takes over the line and has to put it into an owner, as SetMessages does.
    return line.release();
}

// --- output window ---

void OntoforgeErrorBar_AppOutput::ActivateLink(QoAppOutputCore_SymbolBase* link, bool)
{
    // The cast also gives null for a null link and for links of another class, so those are
    // ignored.
    auto* symbol = dynamic_cast<OntoforgeErrorBar_AppOutput_Symbol*>(link);
    if (symbol == nullptr || bar == nullptr)
        return;
    auto* document = dynamic_cast<QoXMLDocument*>(bar->GetDocument());
    if (document == nullptr)
        return;
    document->ShowProblemPosition(symbol->GetTarget());
    // The output window passes the focus on to its list, so stepping by keyboard can go on after
    // the jump.
    if (GetSafeHwnd() != nullptr)
        SetFocus();
}

// 0 means live; the callers test for exactly that value. URL links and links to collapsed lines
// therefore do nothing in this window.
int OntoforgeErrorBar_AppOutput::GetLinkState(QoAppOutputCore_SymbolBase* link)
{
    return link != nullptr && link->GetKind() == OntoforgeErrorBar_AppOutput_Symbol::kKind ? 0 : 2;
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
    auto* document = dynamic_cast<QoXMLDocument*>(current);
    QoRDFProblemList* problems = document != nullptr ? document->GetProblemList() : nullptr;
    if (problems == nullptr)
        return;
    // The list has to be empty before SetMessages reads it, or the same problems would be listed
    // again at once.
    problems->clear();
    bar->SetMessages(current, problems);
}

// --- pane ---

IMPLEMENT_DYNCREATE(OntoforgeErrorBar, QoBCGPDockingControlBar)

BEGIN_MESSAGE_MAP(OntoforgeErrorBar, QoBCGPDockingControlBar)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

OntoforgeErrorBar::OntoforgeErrorBar()
    : m_wndOutput(this), m_hInconsistencyIcon(QoAppOutputMakeThemeIcon(wxART_QUESTION))
{
}

OntoforgeErrorBar::~OntoforgeErrorBar() = default;

HICON OntoforgeErrorBar::GetKindIcon(int kind)
{
    switch (kind)
    {
    case QoRDFProblemEntry::KIND_ERROR:
        return m_wndOutput.m_hIconError;
    case QoRDFProblemEntry::KIND_WARNING:
        return m_wndOutput.m_hIconWarning;
    case QoRDFProblemEntry::KIND_INFORMATION:
        return m_wndOutput.m_hIconInfo;
    case QoRDFProblemEntry::KIND_CONSISTENCY_WARNING:
        return m_hInconsistencyIcon;
    default:
        return nullptr;
    }
}

int OntoforgeErrorBar::OnCreate(LPCREATESTRUCT)
{
    // The levels go in before Create, because the caption bar gets a filter button only if filter
    // entries exist when its buttons are made.
    for (const ErrorBarLevel& level : kErrorBarLevels)
        m_wndOutput.AddLevelName(level.kind, level.caption, true);
    return m_wndOutput.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, this, 1) ? 0 : -1;
}

void OntoforgeErrorBar::OnSize(UINT, int cx, int cy)
{
    if (m_wndOutput.GetSafeHwnd() != nullptr)
        m_wndOutput.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL OntoforgeErrorBar::PreTranslateMessage(MSG* message)
{
    if (m_wndOutput.GetSafeHwnd() != nullptr && m_wndOutput.HandleAccelerator(message))
        return TRUE;
    return QoBCGPDockingControlBar::PreTranslateMessage(message);
}

void OntoforgeErrorBar::SetMessages(QoDocument* newDocument, const QoRDFProblemList* problems)
{
    // Kept even when there is no window yet, so that GetDocument answers correctly from the first
    // call on.
    document = newDocument;
    QoAppOutput_RootLines* lines = m_wndOutput.GetPageLines();
    // Before the window exists the lines have nowhere to go.
    if (lines == nullptr)
        return;
    lines->clear();
    if (problems != nullptr)
    {
        const bool inconsistencies = QoShowInconsistencies();
        // Subjects in the order they first appear, each with its problems; a subject finds its group
        // through the index, as a model may report problems about many thousands of subjects.
        std::vector<std::vector<const QoRDFProblemEntry*>> groups;
        // The key is the symbol's pointer, so two problems share a group only if their subjects
        // give the same pointer.
        std::unordered_map<const void*, size_t> groupOf;
        for (const QoRDFProblemEntry& problem : *problems)
        {
            if (problem.kind == QoRDFProblemEntry::KIND_CONSISTENCY_WARNING && !inconsistencies)
                continue;
            // The size before the insertion is the index the new group will get. Problems about A,
            // B and A again give A index 0 and B index 1, and the groups hold problems 1 and 3,
            // then problem 2.
            const auto [at, added] = groupOf.try_emplace(problem.subject.GetPointer(), groups.size());
            if (added)
                groups.emplace_back();
            groups[at->second].push_back(&problem);
        }
        // The lines are made in the order they are shown, so that a group's lines lie together in
        // memory: the walks over the whole page (layout, copying) then read it in order.
        for (const auto& group : groups)
        {
            // A group is made together with its first entry, so front() has something to return.
            std::unique_ptr<QoAppOutputCore_Line> top(OntoforgeErrorBarLineOf(*this, *group.front()));
            for (size_t i = 1; i < group.size(); ++i)
                top->GetChildren().PushBackNew(OntoforgeErrorBarLineOf(*this, *group[i]));
            lines->PushBackNew(top.release());
        }
    }
    // The list window names its items by the addresses of lines, and clear() has destroyed the old
    // ones. Rebuild has to run for an empty page too, so that no selection is left on them.
    m_wndOutput.Rebuild();
    m_wndOutput.ScrollToStart();
}

void OntoforgeErrorBar::ShowReceiver()
{
    ShowPane(TRUE, FALSE, TRUE);
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->RecalcLayout();
}
