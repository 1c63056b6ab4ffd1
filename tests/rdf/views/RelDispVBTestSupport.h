/*
 * Lets a test drive the detail diagram and check what it draws and what it asks for. Open loads a
 * document, ties host and diagram to each other and makes the windows; Show then makes a listed
 * resource the root and lays it out, so Open has to come first. The diagram calls back into the
 * host, which logs runs, messages and choice categories, changes the model through the node's
 * actions and refreshes the diagram.
 */
#pragma once

// The detail diagram's item views over real models: a document loaded as the RDF view loads it, a
// diagram window in a pop-up frame with fixed fonts, and a view that runs the nodes' actions in undo
// steps as the RDF view does (one step, taken back with its message kept when the action fails) and
// records what the diagram asks of it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFValueChoices.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispHost.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "rdf/views/QoRDFView_RelDispVB_Kinds.h"
#include "tests/gui/controls/GridTestSupport.h"
#include "tests/rdf/editing/RDFEditingTestSupport.h"

class VBTestHost : public QoRDFView_RelDispHost
{
public:
    // One requested run, stored before its outcome is known, so refused and failed runs are in the
    // lists as well.
    struct Run
    {
        QoRDFGUINode node;
        int32_t index;
        std::string value;
    };

    // --- the grids' part ---
    bool IsGlobalsMode() const override { return false; }
    bool GetShowBlankNodes() const override { return true; }
    void ShowDetails(const QoRDFGUINode&) override {}
    bool RunActionAt(const QoRDFGUINode& node, int32_t index, const QoString& value, bool) override
    {
        runs.push_back(Run{node, index, Utf8(value.View())});
        // A forced failure leaves model and diagram alone: no step is made and RefreshRoot is not
        // reached. Only the log entry and the message remain.
        if (failRuns)
        {
            ShowActionMessage(QoString(u"The action failed."));
            return false;
        }
        // An action's index is its slot in this array, so the range checks here and in HasAction
        // must match its size: 14 is the last valid index and 15 is refused. An empty slot gives
        // false without a message.
        QoRDFGUIAction roles[15];
        node.CollectItemActions(roles);
        bool done = false;
        if (index >= 0 && index < 15 && !roles[index].IsNull())
        {
            auto* step = new QoRDFUndoStep();
            const QoRDFGUIAction& action = roles[index];
            done = action.NeedsValue() ? action.ExecuteWithValue(QoSymbol(value.c_str()), step) : action.Execute(step);
            if (done)
                undo.manager.PushUndo(step);
            else
            {
                // The error text is read before the changes are undone, and the step is undone
                // before it is deleted, since it holds what is needed to go back. A step that was
                // pushed is not deleted here.
                ShowActionMessage(action.GetErrorText());
                QoRDFUndoStep::PerformBackwards(step, nullptr);
                delete step;
            }
        }
        // Reached after a failed action too, so the diagram follows the model after the changes
        // were taken back.
        if (diagram != nullptr)
            diagram->RefreshRoot();
        return done;
    }
    void ShowGridBackgroundMenu(CPoint) override {}
    void OnDelete() override {}
    QoRDFView_GlobalsGrid* GetSiblingGrid(const QoRDFView_GlobalsGrid*) override { return nullptr; }
    bool GetNamespaceColor(const QoSymbol& namespaceText, COLORREF& colour) const override
    {
        // A null namespace is looked up under the empty text, because a key cannot be built from a
        // null pointer. On a miss the caller's colour stays as it was.
        const auto found = colours.find(namespaceText.IsNull() || !namespaceText.c_str() ? u"" : namespaceText.c_str());
        if (found == colours.end())
            return false;
        colour = found->second;
        return true;
    }
    void GetViewFont(int32_t entry, LOGFONTW& font, COLORREF& colour) const override
    {
        // A fixed face at a fixed height, so that sizes do not follow the machine's fonts.
        font = LOGFONTW{};
        font.lfHeight = -12;
        font.lfWeight = entry == 0 ? 700 : 400;
        const char16_t face[] = u"DejaVu Sans Mono";
        for (size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i)
            font.lfFaceName[i] = static_cast<WCHAR>(face[i]);
        // The blue part tells the entries apart: entry 3 gives RGB(0, 0, 30).
        colour = RGB(0, 0, 10 * entry);
    }

    // --- the diagram's part ---
    void ShowGlobals(bool on) override { globalsShown += on ? 1 : 0; }
    bool HasAction(const QoRDFGUINode& node, int32_t index) override
    {
        if (node.IsNull() || index < 0 || index >= 15)
            return false;
        QoRDFGUIAction roles[15];
        node.CollectItemActions(roles);
        return !roles[index].IsNull();
    }
    // One call is logged twice, in valueRuns here and in runs by RunActionAt, so a test can tell a
    // value run from a plain one.
    bool RunValueAction(const QoRDFGUINode& node, int32_t index, const QoString& value) override
    {
        valueRuns.push_back(Run{node, index, Utf8(value.View())});
        return RunActionAt(node, index, value, true);
    }
    bool RunMoveAction(const QoRDFGUINode&, int32_t, const QoRDFGUINode&) override { return false; }
    // Category 7 lists datatypes, 8 languages, and other numbers resources. The result says
    // whether this call found names, not whether the set holds some.
    bool FillActionChoices(const QoRDFGUINode& node, int32_t category, QoRDFView_ChoiceSet& choices) override
    {
        categories.push_back(category);
        QoRDFNameSet names;
        if (category == 7)
            GetDatatypeChoices(node, &names);
        else if (category == 8)
            GetLanguageChoices(node, &names);
        else
            GetResourceChoices(node, &names);
        for (const QoSymbol& name : names)
            choices.insert(QoString(name.c_str()));
        return !names.empty();
    }
    void ShowActionMessage(const QoString& message) override { messages.push_back(Utf8(message.View())); }
    QoRDFDocumentContext* GetDocumentContext() const override { return context; }
    int32_t GetLanguageLevel() const override { return context ? int32_t(context->GetLanguageLevel()) : 2; }
    QoRDFView_RelDispSettings GetDiagramSettings() const override { return settings; }

    // Neither this context nor the diagram below is owned here; the fixture holds both and sets
    // the pointers in Open.
    QoRDFDocumentContext* context = nullptr;
    QoRDFView_RelDisp* diagram = nullptr;
    QoRDFView_RelDispSettings settings;
    std::map<std::u16string, COLORREF> colours;
    std::vector<Run> runs;
    std::vector<Run> valueRuns;
    std::vector<int32_t> categories;
    std::vector<std::string> messages;
    bool failRuns = false;
    int globalsShown = 0;
    RDFTestUndoProvider undo;
};

class RelDispVBTest : public RDFContextTestBase
{
protected:
    // Also called when Open stopped half way, hence the checks. The child window goes before its
    // frame, which would otherwise destroy it. The diagram object is released here because host,
    // declared after it, would be destroyed first.
    void TearDown() override
    {
        if (diagram && diagram->GetSafeHwnd())
            diagram->DestroyWindow();
        diagram.reset();
        if (frame.GetSafeHwnd())
            frame.DestroyWindow();
        QoPumpFor(5);
        RDFContextTestBase::TearDown();
    }

    // Loads the document and makes the diagram over it; nothing is shown yet.
    void Open(const std::string& text, QoRDFLanguageLevel level = 3)
    {
        Write("document.rdf", text);
        ASSERT_TRUE(Load("document.rdf", QoRDFNotation::RDFXML).loaded);
        context->SetLanguageLevel(level);
        host.context = context.get();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"diagram", WS_POPUP | WS_VISIBLE, CRect(20, 20, 820, 620), nullptr,
                                   0));
        diagram = std::make_unique<QoRDFView_RelDisp>(&rendering);
        diagram->SetView(&host);
        host.diagram = diagram.get();
        ASSERT_TRUE(diagram->CreateDiagram(&frame, CRect(0, 0, 800, 600), 1));
        diagram->ShowWindow(SW_SHOW);
        diagram->RefreshSettings();
    }

    // The node of a listed resource (classes, properties, instances, ontologies), shown as the root.
    QoRDFGUINode Show(const std::string& uri)
    {
        QoRDFGUINodeList nodes;
        ListClasses(*context, &nodes, true);
        ListProperties(*context, &nodes, true);
        ListInstances(*context, &nodes, true);
        ListOntologies(*context, &nodes, true);
        // The first match wins, so a resource listed both as a class and as an instance is shown
        // by its class node.
        for (const QoRDFGUINode& node : nodes)
        {
            const QoRDFResource resource = QoRDFResource::Of(node.GetResource());
            if (!resource.IsNull() && RDFUtf8(resource.GetURI()) == uri)
            {
                diagram->SetRoot(node);
                Relayout();
                return diagram->GetRoot();
            }
        }
        // Marks the test as failed but lets it run on, so the caller has to expect a null node.
        ADD_FAILURE() << "not listed: " << uri;
        return QoRDFGUINode();
    }
    void Relayout()
    {
        diagram->RelayoutAll(nullptr);
        QoPumpFor(10);
    }
    QoRDFView_RelDispVB_Common_RenderData* Data(const QoRDFGUINode& node)
    {
        return diagram->GetItemData(QoRDFView_ItemOfNode(node));
    }
    QoRDFView_RelDispVB_Common* ViewOf(const QoRDFGUINode& node)
    {
        // Null when the item has no view or one of another kind; LayOut passes that on as a null
        // result.
        return dynamic_cast<QoRDFView_RelDispVB_Common*>(diagram->GetItemView(QoRDFView_ItemOfNode(node)));
    }
    // The ids of the render data's filled cells, in order, as "part,row".
    std::vector<std::string> CellIds(QoRDFView_RelDispVB_Common_RenderData* data)
    {
        std::vector<std::string> ids;
        for (const auto& cell : data->cells)
            if (cell.type > 0)
                ids.push_back(std::to_string(cell.id.x) + "," + std::to_string(cell.id.y));
        return ids;
    }
    std::string CellText(QoRDFView_RelDispVB_Common_RenderData* data, QoRelDispCell id)
    {
        const auto* cell = data->FindCell(id);
        // The marker keeps a missing cell apart from a cell with empty text.
        return cell ? Utf8(cell->text.View()) : std::string("<none>");
    }
    // The node among the root's children (in any group) that shows the resource or predicate.
    QoRDFGUINode Child(const QoRDFGUINode& parent, int32_t group, size_t index)
    {
        const QoRDFGUINodeList& list =
            group == 0 ? parent.GetChildGroupA() : group == 1 ? parent.GetChildGroupB() : parent.GetChildGroupC();
        return index < list.size() ? list[index] : QoRDFGUINode();
    }

    // The first node below the node (groups A, B and C, depth first) that the predicate wants.
    QoRDFGUINode Walk(const QoRDFGUINode& from, const std::function<bool(const QoRDFGUINode&)>& wanted, int depth = 6)
    {
        // The start node is tested too, and the predicate is not called with a null node. Depth 6
        // reaches six levels below the start.
        if (from.IsNull() || depth < 0)
            return QoRDFGUINode();
        if (wanted(from))
            return from;
        for (const QoRDFGUINodeList* group : {&from.GetChildGroupA(), &from.GetChildGroupB(), &from.GetChildGroupC()})
            for (const QoRDFGUINode& child : *group)
                if (QoRDFGUINode found = Walk(child, wanted, depth - 1); !found.IsNull())
                    return found;
        return QoRDFGUINode();
    }
    // The node laid out by its item view by itself, at (10, 10); the render data is the caller's.
    std::unique_ptr<QoRDFView_RelDispVB_Common_RenderData> LayOut(const QoRDFGUINode& node)
    {
        CClientDC dc(diagram.get());
        auto* view = ViewOf(node);
        if (view == nullptr)
            return nullptr;
        return std::unique_ptr<QoRDFView_RelDispVB_Common_RenderData>(
            view->LayoutItem(node, 0, POINT{10, 10}, POINT{1, 1}, &dc));
    }

    CWnd frame;
    QoRDFView_RelDispRenderingbase rendering;
    // Holds the address of rendering, which is declared before it and so outlives it.
    std::unique_ptr<QoRDFView_RelDisp> diagram;
    VBTestHost host;
};
