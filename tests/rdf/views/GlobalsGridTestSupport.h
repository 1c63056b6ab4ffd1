/*
 * GlobalsGridTest builds the whole set-up in Open: it writes and loads the document, creates the
 * windows, and ties each grid to its cell model, the shared view, the details bar and the document
 * context. From then on the grids call back into GlobalsTestView and GlobalsTestDetailsBar, which
 * store what they receive in public fields for a test to read. Changes to the model pass through
 * RunActionAt, which feeds the undo manager. Open or OpenFile has to run before the helpers that
 * read or click a grid.
 */
#pragma once

// The globals grids of the tests: an upper and a lower grid in a pop-up frame over a model loaded
// from a file as the RDF view loads it, and a view that runs the nodes' actions in undo steps as the
// RDF view does, refilling both grids after each, and records what the grids ask of it.

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/uiaction.h>

#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/views/QoRDFView_GlobalsGrid.h"
#include "tests/gui/controls/GridTestSupport.h"
#include "tests/rdf/editing/RDFEditingTestSupport.h"

class GlobalsTestView : public QoRDFView_GlobalsGridHost
{
public:
    bool IsGlobalsMode() const override { return globals; }
    bool GetShowBlankNodes() const override { return blankNodes; }
    void ShowDetails(const QoRDFGUINode& node) override { details.push_back(node); }
    // Returns true only when the action ran and its step went to the undo manager. An index
    // outside 0 to 14 or a null role gives false without a message; an action that fails gives
    // false and leaves its error text in messages.
    bool RunActionAt(const QoRDFGUINode& node, int32_t index, const QoString& value, bool refresh) override
    {
        QoRDFGUIAction roles[15];
        node.CollectItemActions(roles);
        bool done = false;
        if (index >= 0 && index < 15 && !roles[index].IsNull())
        {
            auto* step = new QoRDFUndoStep();
            const QoRDFGUIAction& action = roles[index];
            // The value reaches only actions that ask for one; for the others it is dropped.
            done = action.NeedsValue() ? action.ExecuteWithValue(QoSymbol(value.c_str()), step)
                                       : action.Execute(step);
            if (done)
                undo.manager.PushUndo(step);
            else
            {
                messages.push_back(Utf8(action.GetErrorText().View()));
                // The step holds what the action did before it failed, so it is played backwards
                // first and deleted after; on success it is not deleted here.
                QoRDFUndoStep::PerformBackwards(step, nullptr);
                delete step;
            }
        }
        // The refill follows a failed or skipped action too.
        if (refresh)
            RefillBoth();
        return done;
    }
    void ShowGridBackgroundMenu(CPoint screen) override { menus.push_back(screen); }
    void OnDelete() override { ++deletes; }
    QoRDFView_GlobalsGrid* GetSiblingGrid(const QoRDFView_GlobalsGrid* grid) override
    {
        return grid == upper ? lower : grid == lower ? upper : nullptr;
    }
    bool GetNamespaceColor(const QoSymbol& namespaceText, COLORREF& colour) const override
    {
        // A null text is looked up as an empty one, because a std::u16string key cannot be built
        // from a null pointer.
        const auto found = colours.find(namespaceText.c_str() ? namespaceText.c_str() : u"");
        if (found == colours.end())
            return false;
        colour = found->second;
        return true;
    }
    void GetViewFont(int32_t entry, LOGFONTW& font, COLORREF& colour) const override
    {
        QoGridTextView::DefaultTextFont()->GetLogFont(&font);
        if (entry == 4)
            font.lfItalic = TRUE;
        colour = entry == 4 ? kLabelColour : kNameColour;
    }

    void RefillBoth()
    {
        // Each grid gets its own current mode back, so the rows are built anew while the kind of
        // content stays.
        upper->Refill(upper->GetMode());
        lower->Refill(lower->GetMode());
    }

    static constexpr COLORREF kNameColour = RGB(0, 0, 160);
    static constexpr COLORREF kLabelColour = RGB(0, 120, 0);

    // Not owned. Both stay null until Open sets them, and RefillBoth uses them unchecked.
    QoRDFView_GlobalsGrid* upper = nullptr;
    QoRDFView_GlobalsGrid* lower = nullptr;
    bool globals = true;
    bool blankNodes = true;
    std::map<std::u16string, COLORREF> colours;
    std::vector<QoRDFGUINode> details;
    std::vector<CPoint> menus;
    std::vector<std::string> messages;
    int deletes = 0;
    RDFTestUndoProvider undo;
};

class GlobalsTestDetailsBar : public QoRDFView_DetailsBar
{
public:
    bool IsEditing() const override { return editing; }
    void ShowNode(QoRDFView_GlobalsGridHost* view, const QoRDFGUINode& node) override
    {
        (void)view;
        // A null node is recorded as an empty string, so emptying the bar still adds an entry.
        shown.push_back(node.IsNull() ? std::string() : Utf8(node->GetDisplayText().View()));
    }
    bool editing = false;
    std::vector<std::string> shown;
};

class GlobalsGridTest : public RDFContextTestBase
{
protected:
    void TearDown() override
    {
        // Open may have stopped early or never run, so only windows that exist are destroyed, the
        // grids ahead of their parent frame.
        for (QoRDFView_GlobalsGrid* grid : {&upper, &lower})
            if (grid->GetSafeHwnd())
                grid->DestroyWindow();
        if (frame.GetSafeHwnd())
            frame.DestroyWindow();
        QoPumpFor(5);
        RDFContextTestBase::TearDown();
    }

    // Loads a document (a file of the shared test data, or a text) and shows both grids over it.
    void Open(const std::string& name, const std::string& text)
    {
        Write(name, text);
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(Load(name, QoRDFNotation::RDFXML).loaded);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"globals", WS_POPUP | WS_VISIBLE, CRect(30, 30, 530, 530),
                                   nullptr, 0));
        view.upper = &upper;
        view.lower = &lower;
        upper.SetUpper(true);
        int top = 10;
        for (auto [grid, model] : {std::pair{&upper, &upperModel}, std::pair{&lower, &lowerModel}})
        {
            grid->SetView(&view);
            grid->SetDetailsBar(&bar);
            grid->SetDocumentContext(context.get());
            model->Attach(grid);
            ASSERT_TRUE(grid->Create(&frame, CRect(10, top, 490, top + 230), false, true, 0xFFFF, false));
            // The grids are 230 high with a gap of 10: the upper spans 10 to 240, the lower 250 to
            // 480.
            top += 240;
        }
        lower.Refill(QO_GLOBALS_EMPTY);
        upper.Refill(QO_GLOBALS_CLASSES);
        QoPumpFor(40);
    }
    void OpenFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that cannot be opened also ends up as empty text, so this check reports its path.
        ASSERT_FALSE(text.str().empty()) << path;
        Open("document.rdf", text.str());
    }

    int32_t RowOf(QoRDFView_GlobalsGrid& grid, const std::string& uri)
    {
        for (const auto& row : grid.GetRows())
            if (RDFUtf8(row.node.GetResource().IsNull()
                            ? QoSymbol()
                            : QoRDFResource::Of(row.node.GetResource()).GetURI()) == uri)
                return row.index;
        return -1;
    }
    std::string Text(QoRDFView_GlobalsGrid& grid, int column, int row)
    {
        // The cast is unchecked: the grid's cell provider must be a QoRDFView_GlobalsGridCell.
        auto* model = static_cast<QoRDFView_GlobalsGridCell*>(grid.GetCellProvider());
        return Utf8(model->GetText(QoGridCellPos{column, row}).View());
    }
    std::string CurrentURI(QoRDFView_GlobalsGrid& grid)
    {
        const QoRDFResource resource = QoRDFResource::Of(grid.GetCurrentResource());
        return resource.IsNull() ? std::string() : RDFUtf8(resource.GetURI());
    }
    std::vector<std::string> RowTexts(QoRDFView_GlobalsGrid& grid)
    {
        std::vector<std::string> texts;
        for (const auto& row : grid.GetRows())
            texts.push_back(Utf8(row.GetText().View()));
        return texts;
    }
    // The screen point at the centre of a cell of a grid, with the pointer there.
    void MoveTo(QoRDFView_GlobalsGrid& grid, QoGridCellPos cell, CPoint offset = CPoint(-1, -1))
    {
        const CRect rect = grid.GetCellRect(cell, false);
        // A negative offset.x selects the centre; otherwise the offset counts from the cell's top
        // left corner, so (3, 5) in a cell at (100, 40) gives (103, 45).
        CPoint point = offset.x < 0 ? rect.CenterPoint() : CPoint(rect.left + offset.x, rect.top + offset.y);
        QoMovePointerTo(input, grid, point);
        QoPumpFor(30);
    }
    void Click()
    {
        // Clicks wherever the pointer is, so MoveTo comes first.
        input.MouseClick();
        QoPumpFor(60);
    }

    // Members are destroyed in reverse order, so the grids go before their cell models and the
    // frame goes last.
    CWnd frame;
    QoRDFView_GlobalsGridCell upperModel;
    QoRDFView_GlobalsGridCell lowerModel;
    QoRDFView_GlobalsGrid upper;
    QoRDFView_GlobalsGrid lower;
    GlobalsTestView view;
    GlobalsTestDetailsBar bar;
    wxUIActionSimulator input;
};
