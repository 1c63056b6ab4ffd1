// The RDF view's commands on small models: the toolbar action commands and the context-menu entries
// each leave one undo step that undo takes back and redo makes again, judged on the written
// documents by rdflib; a failing action leaves nothing and shows its message; the enabling of the
// commands; Find next with its wrap and its not-found message; the prefix mode; the Base URI and
// Find dialogs; the page header on PDF pages; the diagram printed and saved as PNG.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <wx/image.h>
#include <wx/uiaction.h>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoDocumentPrintHeader.h"
#include "app/shell/QoRDFView.h"
#include "app/shell/QoRDFView_Print.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "gui/textview/QoUtilSearchParams.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/PrintDc.h"
#include "platform/mfc/PrintPreview.h"
#include "platform/mfc/Time.h"
#include "platform/mfc/WindowText.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/views/QoRDFView_BaseURIDlg.h"
#include "rdf/views/QoRDFView_FindDlg.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "rdf/views/QoRDFView_RelDispVB_Common.h"
#include "resources/resource.h"
#include "settings/undo/QoUndoManager.h"
#include "tests/app/shell/RDFViewTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PeerOutput.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"

namespace commands_test
{
// The view with its menus and messages recorded instead of shown.
class CommandsView : public OntoforgeQoRDFView
{
public:
    void TrackContextMenu(CMenu&, CPoint screen) override
    {
        ++menusShown;
        menuPoint = screen;
    }
    void ShowActionMessage(const QoString& message) override { messages.push_back(Utf8(message.View())); }

    int menusShown = 0;
    CPoint menuPoint;
    std::vector<std::string> messages;
};

std::string URIOf(const QoRDFGUINode& node)
{
    const QoRDFResource resource = node.IsNull() ? QoRDFResource() : QoRDFResource::Of(node.GetResource());
    return resource.IsNull() ? std::string() : Utf8(std::u16string_view(resource.GetURI().c_str()));
}

bool HaveTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const char* const Zoo = "<?xml version=\"1.0\"?>\n"
                        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                        "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"\n"
                        "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\"\n"
                        "         xmlns:zoo=\"http://example.org/zoo#\">\n"
                        "  <owl:Ontology rdf:about=\"http://example.org/zoo\"/>\n"
                        "  <owl:Class rdf:about=\"http://example.org/zoo#Animal\">\n"
                        "    <rdfs:label>Animal</rdfs:label>\n"
                        "  </owl:Class>\n"
                        "  <owl:Class rdf:about=\"http://example.org/zoo#Keeper\">\n"
                        "    <rdfs:comment>Looks after the animals</rdfs:comment>\n"
                        "  </owl:Class>\n"
                        "  <owl:Class rdf:about=\"http://example.org/zoo#Lion\">\n"
                        "    <rdfs:subClassOf rdf:resource=\"http://example.org/zoo#Animal\"/>\n"
                        "  </owl:Class>\n"
                        "  <owl:ObjectProperty rdf:about=\"http://example.org/zoo#feeds\">\n"
                        "    <rdfs:domain rdf:resource=\"http://example.org/zoo#Keeper\"/>\n"
                        "    <rdfs:range rdf:resource=\"http://example.org/zoo#Animal\"/>\n"
                        "  </owl:ObjectProperty>\n"
                        "  <owl:ObjectProperty rdf:about=\"http://example.org/zoo#eats\"/>\n"
                        "  <zoo:Lion rdf:about=\"http://example.org/zoo#rex\"/>\n"
                        "  <zoo:Animal rdf:about=\"http://example.org/zoo#tom\"/>\n"
                        "  <zoo:Keeper rdf:about=\"http://example.org/zoo#ann\"/>\n"
                        "</rdf:RDF>\n";

const std::string zoo = "http://example.org/zoo#";

// An action that changes the model through a real action and then fails.
class FailingAction : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD>
{
public:
    FailingAction(QoRDFGUIAction inner, const char16_t* text) : inner(std::move(inner)) { message = text; }
    bool Execute(QoRDFUndoStep* step) override
    {
        inner.Execute(step);
        return false;
    }
    QoRDFGUIAction inner;
};

class RDFViewCommandsTest : public ::testing::Test
{
protected:
    RDFViewCommandsTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    void SetUp() override
    {
        RestartValidatorWithXMLValidator();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"rdf view", WS_POPUP | WS_VISIBLE, CRect(20, 20, 920, 820),
                                   nullptr, 0));
        params = QoGetTextSearchParams();
    }
    void TearDown() override
    {
        if (window != nullptr && window->GetSafeHwnd() != nullptr)
            window->DestroyWindow();
        window = nullptr;
        if (frame.GetSafeHwnd() != nullptr)
            frame.DestroyWindow();
        QoPumpFor(5);
        document.SetFileRecord(nullptr);
        QoGetTextSearchParams() = params;
        RestartValidator();
    }

    void Open(const std::string& text = Zoo, const std::string& name = "zoo.rdf")
    {
        const std::string path = folder / name;
        document.path = QoString::FromUTF8(path);
        ASSERT_NO_FATAL_FAILURE(LoadRDFViewTestDocument(storage, document, path, text));
        window = new CommandsView();
        window->SetDocument(&document);
        window->SetFileStorage(&storage);
        window->SetOnOpenAction(0);
        ASSERT_TRUE(
            window->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 800), &frame, 1));
        ASSERT_TRUE(window->RebuildModel(true));
        window->OnInitialUpdate();
        QoPumpFor(20);
    }
    QoRDFGUINode Row(int32_t tab, const std::string& uri)
    {
        window->SelectTab(0, tab);
        for (const auto& row : window->GetGrid(0)->GetRows())
            if (URIOf(row.node) == uri)
                return row.node;
        return QoRDFGUINode();
    }
    // The item of the uri shown as the diagram's root with the focus.
    void Details(int32_t tab, const std::string& uri)
    {
        const QoRDFGUINode node = Row(tab, uri);
        ASSERT_FALSE(node.IsNull()) << uri;
        window->ShowDetails(node);
        QoPumpFor(20);
        Diagram()->SelectAndShow(Diagram()->GetRoot());
        QoPumpFor(10);
        ASSERT_FALSE(Diagram()->GetFocusNode().IsNull());
    }
    QoRDFView_RelDisp* Diagram() { return window->GetDetailsDiagram(); }
    std::string Text()
    {
        QoString text;
        EXPECT_TRUE(window->GetDocumentText(text));
        return Utf8(text.View());
    }
    int Depth() { return document.GetUndoManager()->GetUndoDepth(); }
    bool Command(UINT id) { return window->OnCmdMsg(id, CN_COMMAND, nullptr) != FALSE; }
    // The command's state as a menu item would ask it.
    CCmdUI State(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(window, TRUE);
        return ui;
    }
    // The screen point of the item's box.
    CPoint ScreenOf(const QoRDFGUINode& node)
    {
        Diagram()->EnsureLayout(nullptr);
        QoRDFView_RelDispVB_Common_RenderData* data = Diagram()->GetItemData(QoRDFView_ItemOfNode(node));
        EXPECT_NE(data, nullptr);
        if (data == nullptr)
            return CPoint(0, 0);
        POINT offset;
        Diagram()->GetScrollOffset(offset, true);
        CPoint point((data->rect.left + data->rect.right) / 2 - offset.x, data->rect.top + 4 - offset.y);
        Diagram()->ClientToScreen(&point);
        return point;
    }

    // Gives a relation its first object by the first entry of its menu that writes one at once (an
    // anonymous class); the entries that add a placeholder to be named in the diagram's editor are
    // left to that editor. One undo step; false when no entry writes.
    bool CompleteWithObject(const QoRDFGUINode& relation)
    {
        std::vector<QoRDFGUIAction> actions;
        relation.CollectActions(actions);
        const std::string before = Text();
        for (int32_t category : {QO_ACTION_ADD})
            for (const QoRDFGUIAction& action : actions)
                if (!action.IsNull() && !action.NeedsValue() && action->GetCategory() == category)
                {
                    const int depth = Depth();
                    if (!window->RunAction(relation, action) || Depth() != depth + 1)
                        return false;
                    window->EndEditing(false);
                    if (Text() != before)
                        return true;
                    window->UndoRedo(true);
                }
        return false;
    }

    // The focus on the first item of the diagram, expanded all over, whose node offers the action of
    // the caption.
    void FocusOffering(UINT caption)
    {
        Diagram()->ExpandAll(Diagram()->GetRootItem());
        Diagram()->EnsureLayout(nullptr);
        QoRDFGUINode target;
        std::vector<QoRDFGUINode> pending{Diagram()->GetRoot()};
        std::string offered;
        // A node's groups are made when asked for and may go on for ever: the first 100 nodes.
        for (size_t at = 0; at < pending.size() && at < 100 && target.IsNull(); ++at)
        {
            const QoRDFGUINode node = pending[at];
            std::vector<QoRDFGUIAction> actions;
            node.CollectActions(actions);
            offered += at < 20 ? "[" + std::to_string(node->GetDisplayType()) + ":" : std::string();
            for (const QoRDFGUIAction& action : actions)
            {
                if (!action.IsNull() && UINT(action.GetCommandId()) == caption && !action.NeedsValue())
                    target = node;
                if (at < 20 && !action.IsNull())
                    offered += " " + std::to_string(action.GetCommandId());
            }
            offered += at < 20 ? "] " : "";
            for (const QoRDFGUINodeList* group :
                 {&node.GetChildGroupA(), &node.GetChildGroupB(), &node.GetChildGroupC()})
                for (const QoRDFGUINode& child : *group)
                    if (!child.IsNull())
                        pending.push_back(child);
        }
        ASSERT_FALSE(target.IsNull()) << "no node offers " << caption << ": " << offered;
        Diagram()->SelectAndShow(target);
        QoPumpFor(5);
        ASSERT_TRUE(Diagram()->GetFocusNode().IsSame(target)) << caption;
    }

    // The documents of one edit of the given steps, made by undoing them all and redoing them again.
    struct EditTexts
    {
        std::string before, after, undone, redone;
    };
    EditTexts UndoAndRedo(const std::string& before, const std::string& after, int steps)
    {
        EditTexts texts{before, after, {}, {}};
        for (int i = 0; i < steps; ++i)
            window->UndoRedo(true);
        texts.undone = Text();
        for (int i = 0; i < steps; ++i)
            window->UndoRedo(false);
        texts.redone = Text();
        return texts;
    }

    // The judge's input line for the edit: its number and the paths its four documents are written to.
    std::string JudgeInput(const std::string& stem, int n, const EditTexts& texts)
    {
        std::vector<std::string> paths;
        for (const std::string* text : {&texts.before, &texts.after, &texts.undone, &texts.redone})
        {
            paths.push_back(folder /
                            (stem + std::to_string(n) + "_" + std::to_string(paths.size()) + ".rdf"));
            std::ofstream(paths.back(), std::ios::binary) << *text;
        }
        return std::to_string(n) + "\t" + paths[0] + "\t" + paths[1] + "\t" + paths[2] + "\t" + paths[3];
    }

    TempFolder folder;
    QoXMLFileStorage storage;
    RDFViewTestDocument document;
    CWnd frame;
    CommandsView* window = nullptr;
    QoUtilSearchParams params;
};

namespace
{
// rdflib's verdict on a run of edits: for each case the predicates of the statements "after" has
// and "before" has not, and how many statements of "before" "after" lacks (sorted; a blank node
// stands for any, so that one that gains a statement keeps its others), and whether the undone
// document is isomorphic to "before" and the redone one to "after".
const char judgeProgram[] = R"PY(
import rdflib, sys
from collections import Counter
from rdflib.compare import to_isomorphic
def load(path):
    g = rdflib.Graph()
    g.parse(path, format='xml')
    return g
def ground(g):
    blank = lambda t: '_' if isinstance(t, rdflib.BNode) else str(t)
    return Counter((blank(s), str(p), blank(o)) for s, p, o in g)
for line in lines:
    name, before, after, undone, redone = line.split('\t')
    b, a, u, r = load(before), load(after), load(undone), load(redone)
    only_a, only_b = ground(a) - ground(b), ground(b) - ground(a)
    added = sorted(set(p for _, p, _ in only_a))
    removed = sum(only_b.values())
    print('%s\t%s\t%d\t%d\t%d' % (name, ' '.join(added), removed,
          int(to_isomorphic(u) == to_isomorphic(b)), int(to_isomorphic(r) == to_isomorphic(a))))
)PY";

// Runs the judge on the input lines, one a command: each edit added a statement of its predicate,
// removed none, and its undo and redo gave back the documents before and after.
template <class Case>
void ExpectJudged(const std::vector<std::string>& input, const std::vector<const Case*>& judged)
{
    const std::vector<std::string> verdicts = PythonPeer::Run(judgeProgram, input);
    ASSERT_EQ(verdicts.size(), judged.size());
    for (size_t i = 0; i < verdicts.size(); ++i)
    {
        const Case& c = *judged[i];
        SCOPED_TRACE(c.command);
        std::istringstream line(verdicts[i]);
        std::string name, added, removed, undo, redo;
        std::getline(line, name, '\t');
        std::getline(line, added, '\t');
        std::getline(line, removed, '\t');
        std::getline(line, undo, '\t');
        std::getline(line, redo, '\t');
        EXPECT_NE(added.find(c.predicate), std::string::npos) << added;
        EXPECT_EQ(removed, "0");
        EXPECT_EQ(undo, "1");
        EXPECT_EQ(redo, "1");
    }
}
} // namespace

// Each action command on a small model, as its toolbar button runs it: enabled exactly where the
// focus node offers it, one undo step, the statement it names added, undo and redo judged by rdflib.
TEST_F(RDFViewCommandsTest, ActionCommandsAddTheirStatementsInOneUndoStep)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 with rdflib is needed to judge the written documents";
    const std::string S = "http://www.w3.org/2000/01/rdf-schema#";
    const std::string O = "http://www.w3.org/2002/07/owl#";
    struct Case
    {
        UINT command;
        int32_t tab;
        const char* focus;
        std::string predicate;
    };
    const Case cases[] = {
        {32873, 0, "Keeper", S + "subClassOf"},
        {32874, 0, "Keeper", O + "intersectionOf"},
        {32875, 0, "Keeper", O + "unionOf"},
        {32876, 0, "Keeper", O + "complementOf"},
        {32877, 0, "Keeper", O + "oneOf"},
        {32878, 0, "Keeper", O + "disjointWith"},
        {32879, 0, "Keeper", O + "equivalentClass"},
        {32880, 1, "eats", S + "subPropertyOf"},
        {32881, 1, "eats", S + "domain"},
        {32882, 1, "eats", S + "range"},
        {32883, 1, "eats", O + "equivalentProperty"},
        {32884, 1, "eats", O + "inverseOf"},
    };
    Open();
    // Globals mode: none of the commands.
    for (const Case& c : cases)
        EXPECT_FALSE(State(c.command).m_enabled) << c.command;

    std::vector<std::string> input;
    std::vector<const Case*> judged;
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        window->ShowGlobals(true);
        Details(c.tab, zoo + c.focus);
        EXPECT_TRUE(State(c.command).m_enabled);
        // Class commands are not offered on a property, nor property commands on a class.
        EXPECT_FALSE(State(c.tab == 0 ? 32881 : 32873).m_enabled);
        const std::string before = Text();
        const int depth = Depth();
        ASSERT_TRUE(Command(c.command));
        window->EndEditing(true);
        EXPECT_EQ(Depth(), depth + 1);
        EXPECT_TRUE(window->messages.empty());
        // A relation without an object writes nothing yet: the command went to it, and it takes its
        // first object by its own menu. A list relation writes its empty list at once.
        if (Text() == before)
        {
            const QoRDFGUINode relation = Diagram()->GetFocusNode();
            std::string offered;
            std::vector<QoRDFGUIAction> actions;
            if (!relation.IsNull())
                relation.CollectActions(actions);
            for (const QoRDFGUIAction& action : actions)
                offered += action.IsNull() ? std::string() : Utf8(action->caption.View()) + "; ";
            EXPECT_EQ(URIOf(relation), c.predicate) << "the command goes to the relation it added";
            // Only a named object is offered here, and it is named in the diagram's own editor: the
            // relation alone is checked.
            if (!CompleteWithObject(relation))
            {
                window->UndoRedo(true);
                EXPECT_EQ(Depth(), depth) << offered;
                continue;
            }
        }
        const int steps = Depth() - depth;
        const std::string after = Text();
        EXPECT_NE(after, before);
        const EditTexts texts = UndoAndRedo(before, after, steps);
        EXPECT_EQ(texts.undone, before);
        for (int i = 0; i < steps; ++i)
            window->UndoRedo(true);
        judged.push_back(&c);
        input.push_back(JudgeInput("case", n++, texts));
    }
    ExpectJudged(input, judged);
}

namespace
{
// The zoo with a restriction on Keeper that has no constraint yet and a keeper, for the commands of
// the restriction and statement toolbar.
std::string Farm()
{
    std::string text = Zoo;
    text.insert(text.find("    <rdfs:comment>Looks after"),
                "    <rdfs:subClassOf>\n"
                "      <owl:Restriction>\n"
                "        <owl:onProperty rdf:resource=\"http://example.org/zoo#feeds\"/>\n"
                "      </owl:Restriction>\n"
                "    </rdfs:subClassOf>\n");
    return text;
}
} // namespace

// The restriction and statement toolbar's commands, each on the first item of the expanded diagram
// that offers it (after an "Add Predicate" for the object commands, which need a relation without an
// object): one undo step, the statement it names added, undo and redo judged by rdflib.
TEST_F(RDFViewCommandsTest, RestrictionAndStatementCommandsAddTheirStatementsInOneUndoStep)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 with rdflib is needed to judge the written documents";
    const std::string S = "http://www.w3.org/2000/01/rdf-schema#";
    const std::string O = "http://www.w3.org/2002/07/owl#";
    struct Case
    {
        UINT command;
        UINT caption;
        int32_t tab;
        const char* focus;
        // Run first (to make the relation the command needs), its step part of "before": 0 for none.
        UINT first;
        UINT firstCaption;
        std::string predicate;
    };
    const Case cases[] = {
        {32885, 15596, QoRDFViewTabClasses, "Keeper", 0, 0, O + "allValuesFrom"},
        {32886, 15595, QoRDFViewTabClasses, "Keeper", 0, 0, O + "someValuesFrom"},
        {32889, 15594, QoRDFViewTabClasses, "Keeper", 0, 0, O + "hasValue"},
        {32893, 15586, QoRDFViewTabClasses, "Animal", 32873, 15550, S + "subClassOf"},
        {32892, 15587, QoRDFViewTabInstances, "ann", 0, 0, O + "ObjectProperty"},
        {32890, 15592, QoRDFViewTabInstances, "ann", 32892, 15587, O + "ObjectProperty"},
        {32891, 15593, QoRDFViewTabClasses, "Keeper", 32889, 15594, O + "hasValue"},
    };
    Open(Farm());
    for (const Case& c : cases)
        EXPECT_FALSE(State(c.command).m_enabled) << "globals mode: " << c.command;

    std::vector<std::string> input;
    std::vector<const Case*> judged;
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        window->ShowGlobals(true);
        Details(c.tab, zoo + c.focus);
        if (c.first != 0)
        {
            ASSERT_NO_FATAL_FAILURE(FocusOffering(c.firstCaption));
            ASSERT_TRUE(State(c.first).m_enabled);
            ASSERT_TRUE(Command(c.first));
            window->EndEditing(true);
        }
        const int start = Depth();
        ASSERT_NO_FATAL_FAILURE(FocusOffering(c.caption));
        EXPECT_TRUE(State(c.command).m_enabled);
        const std::string before = Text();
        const int depth = Depth();
        ASSERT_TRUE(Command(c.command));
        window->EndEditing(true);
        EXPECT_EQ(Depth(), depth + 1);
        EXPECT_TRUE(window->messages.empty());
        // A relation without an object writes nothing yet: it takes its first object by its own menu,
        // or else by "Add resource object" and the editor committed as it opened.
        if (Text() == before)
        {
            const QoRDFGUINode relation = Diagram()->GetFocusNode();
            ASSERT_FALSE(relation.IsNull());
            if (!CompleteWithObject(relation))
            {
                ASSERT_TRUE(State(32890).m_enabled) << "the relation the command added takes an object";
                ASSERT_TRUE(Command(32890));
                window->EndEditing(true);
            }
        }
        const int steps = Depth() - depth;
        const std::string after = Text();
        EXPECT_NE(after, before);
        const EditTexts texts = UndoAndRedo(before, after, steps);
        while (Depth() > start - (c.first != 0 ? 1 : 0) && Depth() > 0)
            window->UndoRedo(true);
        judged.push_back(&c);
        input.push_back(JudgeInput("toolbar", n++, texts));
    }
    ExpectJudged(input, judged);
}

// A failing action leaves no undo step and the model as it was, and shows its message; one with
// no message fails silently.
TEST_F(RDFViewCommandsTest, FailingActionLeavesNothingAndShowsItsMessage)
{
    Open();
    Details(0, zoo + "Keeper");
    const QoRDFGUINode node = Diagram()->GetFocusNode();
    std::vector<QoRDFGUIAction> actions;
    node.CollectActions(actions);
    QoRDFGUIAction real;
    for (const QoRDFGUIAction& action : actions)
        if (!action.IsNull() && action.GetCommandId() == 15550)
            real = action;
    ASSERT_FALSE(real.IsNull());
    const std::string before = Text();
    for (const char16_t* message : {u"It did not work.", u""})
    {
        const int depth = Depth();
        window->messages.clear();
        EXPECT_FALSE(window->RunAction(node, QoRDFGUIAction(new FailingAction(real, message))));
        EXPECT_EQ(Depth(), depth);
        EXPECT_EQ(Text(), before);
        if (message[0] != 0)
            EXPECT_EQ(window->messages, std::vector<std::string>{"It did not work."});
        else
            EXPECT_TRUE(window->messages.empty());
    }
}

// The diagram's context menu: the node's listed actions (those with a toolbar command carry its
// id), a separator, its table entries; nothing over an empty spot; from the keyboard at the focus
// item. A table entry chosen runs on the clicked item in one undo step.
TEST_F(RDFViewCommandsTest, DiagramContextMenuListsAndRunsTheClickedNodesActions)
{
    Open();
    Details(0, zoo + "Lion");
    const QoRDFGUINode root = Diagram()->GetRoot();
    window->OnContextMenu(nullptr, ScreenOf(root));
    ASSERT_EQ(window->menusShown, 1);
    const auto& items = window->GetLastMenuItems();
    std::set<UINT> ids;
    size_t separators = 0;
    for (const auto& item : items)
    {
        ids.insert(item.first);
        separators += item.first == 0 ? 1 : 0;
    }
    std::string shown;
    for (const auto& item : items)
        shown += std::to_string(item.first) + " " + Utf8(item.second.View()) + "; ";
    EXPECT_TRUE(ids.count(32874)) << "Add intersectionOf carries the toolbar's command: " << shown;
    EXPECT_TRUE(ids.count(1024)) << "the table's delete entry";
    EXPECT_GE(separators, 1u);
    for (UINT id : ids)
        EXPECT_TRUE(id == 0 || (id >= 1024 && id <= 1074) || (id >= 32873 && id <= 32893)) << id;

    // An empty spot of the diagram offers nothing.
    CPoint empty(880, 780);
    Diagram()->ClientToScreen(&empty);
    window->OnContextMenu(nullptr, empty);
    EXPECT_EQ(window->menusShown, 1);
    EXPECT_TRUE(window->GetLastMenuItems().empty());

    // From the keyboard: at the focus item.
    window->OnContextMenu(nullptr, CPoint(-1, -1));
    EXPECT_EQ(window->menusShown, 2);
    EXPECT_FALSE(window->GetLastMenuItems().empty());

    // The table's add-comment entry on the clicked root, with comments hidden: they are shown, and
    // the comment is one undo step.
    window->SetShowComments(false);
    const std::string before = Text();
    const int depth = Depth();
    window->OnContextMenu(nullptr, ScreenOf(root));
    window->OnMenuAction(1024 + 13);
    window->EndEditing(true);
    EXPECT_TRUE(window->GetShowComments());
    EXPECT_EQ(Depth(), depth + 1);
    window->UndoRedo(true);
    EXPECT_EQ(Text(), before);
    // An id past the entries does nothing.
    window->OnMenuAction(1070);
    EXPECT_EQ(Depth(), depth);
}

// The grids' menus: the selection menu offers the all-different set for two instances, and its
// entry makes one in one undo step and goes to the allDifferent tab; the background menu of the
// Classes tab creates a class and selects its row.
TEST_F(RDFViewCommandsTest, GridMenusRunTheirActions)
{
    Open();
    window->SelectTab(0, QoRDFViewTabInstances);
    QoRDFView_GlobalsGrid* grid = window->GetGrid(0);
    int32_t rex = -1;
    int32_t tom = -1;
    for (const auto& row : grid->GetRows())
    {
        rex = URIOf(row.node) == zoo + "rex" ? row.index : rex;
        tom = URIOf(row.node) == zoo + "tom" ? row.index : tom;
    }
    ASSERT_GE(rex, 0);
    ASSERT_GE(tom, 0);
    grid->SelectOnly(QoGridCellPos{2, rex}, false);
    grid->SelectCell(QoGridCellPos{2, tom}, true);
    window->OnContextMenu(nullptr, CPoint(100, 100));
    ASSERT_EQ(window->menusShown, 1);
    ASSERT_FALSE(window->GetLastMenuItems().empty());
    EXPECT_EQ(window->GetLastMenuItems().front().first, 1039u);
    const int depth = Depth();
    window->OnMenuAction(1039);
    EXPECT_EQ(Depth(), depth + 1);
    EXPECT_EQ(window->GetSelectedTab(0), QoRDFViewTabAllDifferent);
    EXPECT_NE(Text().find("AllDifferent"), std::string::npos);

    window->SelectTab(0, QoRDFViewTabClasses);
    const size_t classes = window->GetGrid(0)->GetRows().size();
    window->ShowGridBackgroundMenu(CPoint(50, 50));
    ASSERT_EQ(window->menusShown, 2);
    ASSERT_FALSE(window->GetLastMenuItems().empty());
    window->OnMenuAction(1039);
    window->EndEditing(true);
    EXPECT_EQ(Depth(), depth + 2);
    EXPECT_EQ(window->GetGrid(0)->GetRows().size(), classes + 1);
    // A menu id that matches no entry does nothing.
    window->OnMenuAction(1070);
    EXPECT_EQ(Depth(), depth + 2);
}

// What each command's state says in globals and details mode.
TEST_F(RDFViewCommandsTest, CommandEnabling)
{
    Open();
    QoGetTextSearchParams().findText = u"Animal";
    struct Case
    {
        UINT id;
        bool globals;
        bool details;
    };
    const Case cases[] = {
        {15540, false, true},                               // Find next
        {ID_EDIT_FIND, false, true},  {32899, false, true}, // Save Diagram As Image...
        {32887, true, true},                                // Expand URIref prefixes
        {32888, true, true},                                // Base URI...
        {ID_EDIT_COPY, false, false}, {ID_EDIT_PASTE, false, false},
    };
    window->SelectTab(0, QoRDFViewTabClasses);
    window->GetGrid(0)->SelectOnly(QoGridCellPos{2, 0}, false);
    EXPECT_TRUE(State(ID_EDIT_CLEAR).m_enabled) << "Delete with a current row";
    for (const Case& c : cases)
        EXPECT_EQ(bool(State(c.id).m_enabled), c.globals) << c.id;
    Details(0, zoo + "Keeper");
    EXPECT_TRUE(State(ID_EDIT_CLEAR).m_enabled);
    for (const Case& c : cases)
        EXPECT_EQ(bool(State(c.id).m_enabled), c.details) << c.id;
    QoGetTextSearchParams().findText = QoString();
    EXPECT_FALSE(State(15540).m_enabled) << "no text, no Find next";

    // Undo and Redo follow the history.
    EXPECT_FALSE(State(ID_EDIT_UNDO).m_enabled);
    ASSERT_TRUE(Command(32873));
    window->EndEditing(true);
    EXPECT_TRUE(State(ID_EDIT_UNDO).m_enabled);
    EXPECT_FALSE(State(ID_EDIT_REDO).m_enabled);
    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    EXPECT_TRUE(State(ID_EDIT_REDO).m_enabled);
}

// Find next goes from the focus item down or up through the laid-out items and wraps round; a text
// found nowhere shows "Cannot find the string '%s'." with the text in it.
TEST_F(RDFViewCommandsTest, FindNextWrapsAndReportsATextFoundNowhere)
{
    Open();
    Details(1, zoo + "feeds");
    Diagram()->EnsureLayout(nullptr);
    const std::vector<QoRDFGUINode> items = Diagram()->GetDiagramRendering()->GetLaidOutNodes();
    ASSERT_GE(items.size(), 3u) << "the diagram lays out the property with its domain and range";
    QoUtilSearchParams& search = QoGetTextSearchParams();
    // Every item's text holds a letter of the name of the property: search for what the root shows.
    search.findText = u"FEEDS";
    search.matchCase = 0;
    search.wholeWord = 0;
    QoRDFView_FindDlg::SetDirection(search, 1);
    Diagram()->SelectAndShow(items.back());
    ASSERT_TRUE(Command(15540));
    EXPECT_EQ(Diagram()->GetFocusNode().GetPointer(), items.front().GetPointer())
        << "downward from the last item wraps to the first";
    QoRDFView_FindDlg::SetDirection(search, 0);
    ASSERT_TRUE(Command(15540));
    EXPECT_EQ(Diagram()->GetFocusNode().GetPointer(), items.front().GetPointer())
        << "upward from the first goes round through the last back to the only match";
    EXPECT_TRUE(window->messages.empty());

    search.matchCase = 1;
    ASSERT_TRUE(Command(15540));
    EXPECT_EQ(window->messages, std::vector<std::string>{"Cannot find the string 'FEEDS'."});
    search.matchCase = 0;
    search.wholeWord = 1;
    search.findText = u"FEED";
    window->messages.clear();
    ASSERT_TRUE(Command(15540));
    EXPECT_EQ(window->messages, std::vector<std::string>{"Cannot find the string 'FEED'."});
}

// "Expand URIref prefixes" flips the context's mode and its check mark on every use.
TEST_F(RDFViewCommandsTest, ExpandPrefixesTogglesItsCheckMark)
{
    Open();
    const int32_t first = window->GetDocumentContext()->GetExpandPrefixes();
    const int check = State(32887).m_check;
    EXPECT_EQ(check, first == 0 ? 1 : 0);
    ASSERT_TRUE(Command(32887));
    EXPECT_EQ(window->GetDocumentContext()->GetExpandPrefixes(), first == 1 ? 0 : 1);
    EXPECT_NE(State(32887).m_check, check);
    ASSERT_TRUE(Command(32887));
    EXPECT_EQ(State(32887).m_check, check);
}

// Delete in details mode removes the focus node in one step; undo brings it back.
TEST_F(RDFViewCommandsTest, DeleteRemovesTheFocusNode)
{
    Open();
    Details(2, zoo + "ann");
    const std::string before = Text();
    ASSERT_TRUE(Command(ID_EDIT_CLEAR));
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(Text().find("#ann"), std::string::npos);
    window->UndoRedo(true);
    // The statements come back; the writer may nest them otherwise.
    const std::string undone = Text();
    EXPECT_NE(undone.find("#ann"), std::string::npos);
    if (PythonPeer::Available())
    {
        const std::string a = folder / "before.rdf";
        const std::string b = folder / "undone.rdf";
        std::ofstream(a, std::ios::binary) << before;
        std::ofstream(b, std::ios::binary) << undone;
        const std::vector<std::string> verdict =
            PythonPeer::Run("import rdflib\nfrom rdflib.compare import isomorphic\n"
                            "g = [rdflib.Graph().parse(p, format='xml') for p in lines[0].split('\\t')]\n"
                            "print(int(isomorphic(g[0], g[1])))\n",
                            {a + "\t" + b});
        EXPECT_EQ(verdict, std::vector<std::string>{"1"}) << "undo gives the statements back";
    }
}

// The Base URI dialog: a relative text is refused with its message and no step; an absolute one is
// one undo step; the unchanged text makes none.
TEST_F(RDFViewCommandsTest, BaseURIDialogChangesTheBaseInOneStep)
{
    class Dialog : public QoRDFView_BaseURIDlg
    {
    public:
        using QoRDFView_BaseURIDlg::QoRDFView_BaseURIDlg;
        void ShowMessage(const QoString& message) override { shown.push_back(Utf8(message.View())); }
        std::vector<std::string> shown;
    };
    Open();
    QoRDFDocumentContext* context = window->GetDocumentContext();
    Dialog dialog(context, window, window);
    const std::string start = Utf8(dialog.GetText().View());
    EXPECT_EQ(start, Utf8(std::u16string_view(context->GetMainBaseURI().c_str())));

    dialog.SetText(u"word");
    EXPECT_FALSE(dialog.Apply());
    EXPECT_EQ(dialog.shown, std::vector<std::string>{"This is not a valid absolute URI!"});
    EXPECT_EQ(Depth(), 0);

    dialog.SetText(QoString::FromUTF8(start));
    EXPECT_TRUE(dialog.Apply());
    EXPECT_EQ(Depth(), 0) << "an unchanged base URI makes no step";

    dialog.SetText(u"http://example.org/elsewhere/zoo.rdf");
    EXPECT_TRUE(dialog.Apply());
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(Utf8(std::u16string_view(context->GetMainBaseURI().c_str())),
              "http://example.org/elsewhere/zoo.rdf");
    window->UndoRedo(true);
    EXPECT_EQ(Utf8(std::u16string_view(window->GetDocumentContext()->GetMainBaseURI().c_str())), start);

    // Run as the user runs it: OK with a relative text stays open, Cancel closes.
    QoBoxAnswers answers({IDOK});
    Dialog modal(window->GetDocumentContext(), window, window);
    QoStepScript script({[&]
                         {
                             modal.SetDlgItemText(QoRDFView_BaseURIDlg::kTextId, u"relative");
                             modal.SendMessage(WM_COMMAND, IDOK, 0);
                             return true;
                         },
                         [&]
                         {
                             EXPECT_TRUE(modal.IsWindowVisible());
                             modal.SendMessage(WM_COMMAND, IDCANCEL, 0);
                             return true;
                         }});
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_EQ(modal.shown.size(), 1u);
    EXPECT_EQ(Depth(), 0);
}

// The Find dialog: centred the first time, then where it was closed; a line break disables "Find
// Next" without a text; Enter stores the options, runs Find next once and closes; "Up" is kept for the next
// time.
TEST_F(RDFViewCommandsTest, FindDialogKeepsPlaceDirectionAndRunsFindNextOnEnter)
{
    class Target : public CWnd
    {
    public:
        BOOL OnCmdMsg(UINT id, int code, void* extra) override
        {
            if (code == CN_COMMAND && id == QoRDFView_FindDlg::kFindNextCommand)
                ++finds;
            return CWnd::OnCmdMsg(id, code, extra);
        }
        int finds = 0;
    };
    class Dialog : public QoRDFView_FindDlg
    {
    public:
        using QoRDFView_FindDlg::PreTranslateMessage;
        using QoRDFView_FindDlg::QoRDFView_FindDlg;
    };
    Target target;
    ASSERT_TRUE(
        target.CreateEx(0, nullptr, u"target", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, 2));
    QoUtilSearchParams search;
    search.findText = u"Animal";
    search.dialogLeft = QoUtilSearchParams::NoPosition;
    QoRDFView_FindDlg::SetDirection(search, 1);

    CRect first;
    {
        Dialog dialog(&target, &search, nullptr);
        QoStepScript script(
            {[&]
             {
                 dialog.GetWindowRect(&first);
                 EXPECT_TRUE(dialog.IsDlgButtonChecked(QoRDFView_FindDlg::kDownId));
                 dialog.SetDlgItemText(QoRDFView_FindDlg::kTextId, u"");
                 dialog.SendMessage(WM_COMMAND, MAKEWPARAM(QoRDFView_FindDlg::kTextId, EN_CHANGE),
                                    LPARAM(dialog.GetDlgItem(QoRDFView_FindDlg::kTextId)->GetSafeHwnd()));
                 EXPECT_FALSE(dialog.GetDlgItem(QoRDFView_FindDlg::kFindNextId)->IsWindowEnabled());
                 dialog.SetDlgItemText(QoRDFView_FindDlg::kTextId, u"Keeper");
                 dialog.SendMessage(WM_COMMAND, MAKEWPARAM(QoRDFView_FindDlg::kTextId, EN_CHANGE),
                                    LPARAM(dialog.GetDlgItem(QoRDFView_FindDlg::kTextId)->GetSafeHwnd()));
                 EXPECT_TRUE(dialog.GetDlgItem(QoRDFView_FindDlg::kFindNextId)->IsWindowEnabled());
                 dialog.SendMessage(WM_COMMAND, MAKEWPARAM(QoRDFView_FindDlg::kUpId, BN_CLICKED), 0);
                 dialog.CheckRadioButton(QoRDFView_FindDlg::kUpId, QoRDFView_FindDlg::kDownId,
                                         QoRDFView_FindDlg::kUpId);
                 dialog.MoveWindow(first.left + 40, first.top + 30, first.Width(), first.Height(), TRUE);
                 MSG enter{};
                 enter.hwnd = dialog.GetSafeHwnd();
                 enter.message = WM_KEYDOWN;
                 enter.wParam = VK_RETURN;
                 dialog.PreTranslateMessage(&enter);
                 return true;
             }});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(target.finds, 1) << "Enter searches once";
    EXPECT_EQ(Utf8(search.findText.View()), "Keeper");
    EXPECT_EQ(QoRDFView_FindDlg::GetDirection(search), 0);
    EXPECT_NE(search.dialogLeft, QoUtilSearchParams::NoPosition);
    const int storedLeft = search.dialogLeft;
    const int storedTop = search.dialogTop;

    QoRDFView_FindDlg again(&target, &search, nullptr);
    CRect second;
    QoStepScript script({[&]
                         {
                             again.GetWindowRect(&second);
                             EXPECT_TRUE(again.IsDlgButtonChecked(QoRDFView_FindDlg::kUpId));
                             again.SendMessage(WM_COMMAND,
                                               MAKEWPARAM(QoRDFView_FindDlg::kFindNextId, BN_CLICKED), 0);
                             EXPECT_TRUE(again.IsWindowVisible()) << "the button keeps the dialog open";
                             again.SendMessage(WM_COMMAND, IDCANCEL, 0);
                             return true;
                         }});
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(second.left, storedLeft);
    EXPECT_EQ(second.top, storedTop);
    EXPECT_EQ(target.finds, 2);
}

// An elephant whose two properties carry labels in lower case beyond ASCII: "ÉCLAT" finds both only
// when the search lower-cases the whole of UTF-16.
std::string ElephantZoo()
{
    std::string text = Zoo;
    text.insert(text.rfind("</rdf:RDF>"),
                "  <owl:Class rdf:about=\"http://example.org/zoo#Elephant\">\n"
                "    <rdfs:subClassOf rdf:resource=\"http://example.org/zoo#Animal\"/>\n"
                "  </owl:Class>\n"
                "  <owl:DatatypeProperty rdf:about=\"http://example.org/zoo#shine\">\n"
                "    <rdfs:label>\xC3\xA9"
                "clat one</rdfs:label>\n"
                "    <rdfs:domain rdf:resource=\"http://example.org/zoo#Elephant\"/>\n"
                "  </owl:DatatypeProperty>\n"
                "  <owl:ObjectProperty rdf:about=\"http://example.org/zoo#glow\">\n"
                "    <rdfs:label>\xC3\xA9"
                "clat two</rdfs:label>\n"
                "    <rdfs:domain rdf:resource=\"http://example.org/zoo#Elephant\"/>\n"
                "  </owl:ObjectProperty>\n");
    return text;
}

// "ÉCLAT" in UTF-8.
const char* const kShoutedEclat = "\xC3\x89"
                                  "CLAT";

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// The pointer on the dialog's control first, then the rest of the arguments.
bool AtControl(CDialog& dialog, int id, const std::string& arguments)
{
    CRect rect;
    dialog.GetDlgItem(id)->GetWindowRect(&rect);
    return Xdotool("mousemove " + std::to_string(rect.CenterPoint().x) + " " +
                   std::to_string(rect.CenterPoint().y) + " " + arguments);
}

// The keyboard's focus in the dialog's text box: the X focus on the dialog (no window manager gives it
// one), then a click into the box.
bool FocusText(CDialog& dialog)
{
    return Xdotool("search --onlyvisible --name '^Find$' windowfocus") &&
           AtControl(dialog, QoRDFView_FindDlg::kTextId, "click 1");
}

bool HasFocus(CDialog& dialog, int id)
{
    CWnd* focus = CWnd::GetFocus();
    return focus != nullptr && focus == dialog.GetDlgItem(id);
}

// Ends a dialog that a test still has open after a while: a step that waits for what never comes
// fails the test instead of stalling it.
class DialogRescue : public wxTimer
{
public:
    explicit DialogRescue(CDialog& dialog) : dialog(dialog) { StartOnce(30000); }

private:
    void Notify() override
    {
        if (dialog.GetSafeHwnd() == nullptr)
            return;
        ADD_FAILURE() << "the dialog was still open";
        dialog.EndDialog(IDABORT);
    }
    CDialog& dialog;
};

// The Find dialog driven by the keyboard and the mouse: a text typed, "Up" clicked, Enter searches once
// upward from the root (round to the last match) and closes. Find next, with a text in upper case
// beyond ASCII, goes up through both matches and round past the first item, down round past the
// last; with match case the text is found nowhere. The next dialog opens where the first was, with
// "Up" checked and the text.
TEST_F(RDFViewCommandsTest, FindByRealInputGoesBothWaysRoundTheDiagram)
{
    if (!HaveTool("xdotool"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is needed to type into the dialog";
    Open(ElephantZoo(), "elephant.rdf");
    Details(0, zoo + "Elephant");
    Diagram()->EnsureLayout(nullptr);
    const std::vector<QoRDFGUINode> items = Diagram()->GetDiagramRendering()->GetLaidOutNodes();
    std::vector<size_t> matches;
    for (size_t i = 0; i < items.size(); ++i)
        if (URIOf(items[i]) == zoo + "shine" || URIOf(items[i]) == zoo + "glow")
            matches.push_back(i);
    ASSERT_EQ(matches.size(), 2u) << "both properties of the domain are laid out";
    ASSERT_GT(matches.front(), 0u);
    const std::string first = URIOf(items[matches.front()]);
    const std::string last = URIOf(items[matches.back()]);
    QoUtilSearchParams& search = QoGetTextSearchParams();
    search.findText = QoString();
    search.matchCase = 0;
    search.wholeWord = 0;
    search.dialogLeft = QoUtilSearchParams::NoPosition;
    QoRDFView_FindDlg::SetDirection(search, 1);

    CRect placed;
    {
        QoRDFView_FindDlg dialog(window, &search, nullptr);
        DialogRescue rescue(dialog);
        QoStepScript script({
            [&] { return dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible(); },
            [&] { return FocusText(dialog); },
            [&] { return HasFocus(dialog, QoRDFView_FindDlg::kTextId); },
            // The keys reach the dialog as typed; a letter beyond ASCII has no key of the server's.
            [&] { return Xdotool("type --delay 20 CLAT"); },
            [&]
            {
                QoString text;
                GetWindowTextAsString(dialog.GetDlgItem(QoRDFView_FindDlg::kTextId), text);
                return text == u"CLAT";
            },
            [&] { return AtControl(dialog, QoRDFView_FindDlg::kUpId, "click 1"); },
            [&] { return dialog.IsDlgButtonChecked(QoRDFView_FindDlg::kUpId) != FALSE; },
            [&]
            {
                dialog.GetWindowRect(&placed);
                placed.OffsetRect(40, 30);
                dialog.MoveWindow(placed.left, placed.top, placed.Width(), placed.Height(), TRUE);
                return true;
            },
            [&]
            {
                CRect now;
                dialog.GetWindowRect(&now);
                return now.TopLeft() == placed.TopLeft();
            },
            [&] { return AtControl(dialog, QoRDFView_FindDlg::kTextId, "click 1 key Return"); },
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(script.Finished()) << "stopped before step " << script.next;
    }
    QoPumpFor(20);
    EXPECT_EQ(URIOf(Diagram()->GetFocusNode()), last)
        << "one search up from the root, round to the last match";
    EXPECT_EQ(Utf8(search.findText.View()), "CLAT");
    EXPECT_EQ(QoRDFView_FindDlg::GetDirection(search), 0);
    EXPECT_EQ(search.dialogLeft, placed.left);
    EXPECT_EQ(search.dialogTop, placed.top);

    // Find next: up, then round past the first item; down, then round past the last. The labels are
    // in lower case: "ÉCLAT" finds them as a whole word only when the search lower-cases all of UTF-16.
    search.findText = QoString::FromUTF8(kShoutedEclat);
    search.wholeWord = 1;
    const struct
    {
        int direction;
        std::string focus;
    } steps[] = {{0, first}, {0, last}, {1, first}, {1, last}, {1, first}};
    for (const auto& step : steps)
    {
        QoRDFView_FindDlg::SetDirection(search, step.direction);
        ASSERT_TRUE(Command(15540));
        EXPECT_EQ(URIOf(Diagram()->GetFocusNode()), step.focus) << (step.direction == 0 ? "up" : "down");
    }
    EXPECT_TRUE(window->messages.empty());
    search.matchCase = 1;
    ASSERT_TRUE(Command(15540));
    EXPECT_EQ(window->messages,
              std::vector<std::string>{"Cannot find the string '" + std::string(kShoutedEclat) + "'."});
    EXPECT_EQ(URIOf(Diagram()->GetFocusNode()), first) << "nothing found, the focus stays";
    search.matchCase = 0;
    QoRDFView_FindDlg::SetDirection(search, 0);
    search.findText = u"CLAT";

    // The next dialog: at the stored place, "Up" checked, the text; Escape closes it and searches
    // nothing.
    QoRDFView_FindDlg again(window, &search, nullptr);
    DialogRescue rescue(again);
    CRect reopened;
    bool up = false;
    QoString shown;
    QoStepScript script({
        [&] { return again.GetSafeHwnd() != nullptr && again.IsWindowVisible(); },
        [&]
        {
            again.GetWindowRect(&reopened);
            up = again.IsDlgButtonChecked(QoRDFView_FindDlg::kUpId) != FALSE;
            GetWindowTextAsString(again.GetDlgItem(QoRDFView_FindDlg::kTextId), shown);
            return FocusText(again);
        },
        [&] { return HasFocus(again, QoRDFView_FindDlg::kTextId); },
        [&] { return Xdotool("key Escape"); },
    });
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Finished()) << "stopped before step " << script.next;
    EXPECT_EQ(reopened.TopLeft(), placed.TopLeft());
    EXPECT_TRUE(up);
    EXPECT_EQ(Utf8(shown.View()), "CLAT");
    EXPECT_EQ(URIOf(Diagram()->GetFocusNode()), first);
}

namespace
{
std::string PdfText(const std::string& path)
{
    return QoRunPeer("pdftotext -layout '" + path + "' - 2>/dev/null");
}

int PdfImages(const std::string& path)
{
    std::istringstream in(QoRunPeer("pdfimages -list '" + path + "' 2>/dev/null"));
    int count = 0;
    std::string line;
    // Two header lines, then one line an image.
    for (int i = 0; std::getline(in, line); ++i)
        count += i >= 2 && !line.empty() ? 1 : 0;
    return count;
}
} // namespace

// The page header on PDF pages: the long path shortened in the middle, the time, "Page n" per page,
// the notice and the logo only with the logo option.
TEST(RDFViewPrintHeaderTest, PathTimePageNoticeAndLogo)
{
    if (!HaveTool("pdftotext") || !HaveTool("pdfimages"))
        QO_SKIP_OR_FAIL_UNDER_CI()
            << "poppler-utils (pdftotext, pdfimages) are needed to read the printed pages";
    TempFolder folder;
    const std::string head = "/home/somebody/ontologies/first-part";
    const std::string tail = "/wine.rdf";
    std::string path = head;
    for (int i = 0; i < 40; ++i)
        path += "/folder" + std::to_string(i);
    path += "/" + tail;
    QoString notice;
    notice.LoadString(IDS_PRINT_NOTICE);
    for (bool logo : {true, false})
    {
        SCOPED_TRACE(logo);
        const std::string file = folder / (logo ? "logo.pdf" : "plain.pdf");
        {
            const CSize page = QoPrintPageSize();
            QoPdfPrintDC dc(file, page);
            ASSERT_TRUE(dc.IsOpen());
            DOCINFOW info{};
            info.cbSize = sizeof info;
            ASSERT_GT(dc.StartDoc(&info), 0);
            for (int number = 1; number <= 3; ++number)
            {
                dc.StartPage();
                const QoPrintHeaderLayout layout =
                    DrawPrintHeader(&dc, RECT{0, 0, page.cx - 1, page.cy - 1}, QoString::FromUTF8(path),
                                    1700000000, number, logo);
                EXPECT_EQ(layout.logoDrawn, logo);
                EXPECT_EQ(layout.logo.cx, 150) << "the logo counts at a seventh of its pixels either way";
                EXPECT_EQ(layout.textTop, (layout.logo.cy - layout.textHeight) / 2);
                EXPECT_EQ(layout.pathRect.right, logo ? (page.cx - 1) / 2 - 75 - 15 : page.cx - 1);
                dc.EndPage();
            }
            dc.EndDoc();
        }
        const std::string text = PdfText(file);
        for (const char* page : {"Page 1", "Page 2", "Page 3"})
            EXPECT_NE(text.find(page), std::string::npos) << page;
        EXPECT_NE(text.find(head.substr(0, 20)), std::string::npos) << text;
        EXPECT_NE(text.find(tail), std::string::npos) << text;
        EXPECT_EQ(text.find("folder39/"), std::string::npos) << "the middle of the path is left out";
        EXPECT_NE(text.find("..."), std::string::npos);
        const std::string time = Utf8(CTime(1700000000).Format(u"%c").View());
        EXPECT_NE(text.find(time.substr(0, 8)), std::string::npos) << time;
        EXPECT_EQ(text.find(Utf8(notice.View())) != std::string::npos, logo);
        EXPECT_EQ(PdfImages(file), logo ? 3 : 0);
    }
}

// The diagram printed to PDF carries its root's name and the header on each page; printing leaves
// the diagram as it was. "Save Diagram As Image..." writes a PNG of the diagram, taller by the
// logo with the option, and is refused in globals mode.
TEST_F(RDFViewCommandsTest, DiagramPrintsAndSavesAsImage)
{
    Open();
    const std::string png = folder / "diagram.png";
    EXPECT_FALSE(window->SaveDiagramAsImage(QoString::FromUTF8(png))) << "globals mode";
    Details(0, zoo + "Lion");
    bool& option = QoRDFView_SettingsDetails::Instance().ShowLogoOnPrint;
    const bool saved = option;
    wxSize sizes[2];
    for (bool logo : {false, true})
    {
        option = logo;
        ASSERT_TRUE(window->SaveDiagramAsImage(QoString::FromUTF8(png)));
        wxImage image;
        ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
        sizes[logo ? 1 : 0] = image.GetSize();
    }
    EXPECT_GT(sizes[0].GetWidth(), 20);
    EXPECT_GT(sizes[0].GetHeight(), 10);
    EXPECT_EQ(sizes[1].GetHeight(), sizes[0].GetHeight() + 42 + 10) << "the picture below the diagram";

    if (!HaveTool("pdftotext") || !HaveTool("pdfinfo"))
    {
        option = saved;
        QO_SKIP_OR_FAIL_UNDER_CI()
            << "poppler-utils (pdftotext, pdfinfo) are needed to read the printed pages";
    }
    option = false;
    const std::string pdf = folder / "diagram.pdf";
    QoSetPrintOutputPath(pdf);
    Diagram()->RelayoutAll(nullptr);
    Diagram()->EnsureLayout(nullptr);
    const RECT extent = Diagram()->GetRenderingBase()->GetDisplayExtent();
    window->GetPrintView().OnFilePrint();
    Diagram()->EnsureLayout(nullptr);
    QoSetPrintOutputPath(std::string());
    option = saved;
    EXPECT_GE(QoPdfPageCount(pdf), 1);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Lion"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1"), std::string::npos);
    EXPECT_NE(text.find("diagram") == std::string::npos ? text.find("zoo.rdf") : 0, std::string::npos);
    const RECT after = Diagram()->GetRenderingBase()->GetDisplayExtent();
    EXPECT_EQ(after.right - after.left, extent.right - extent.left);
    EXPECT_EQ(after.bottom - after.top, extent.bottom - extent.top);
}
} // namespace commands_test

namespace commands_test
{
// The toolkit's own context-menu request reaches the view: a right click on a box of the diagram,
// and the keyboard's request (no position), which opens the menu at the focus item.
TEST_F(RDFViewCommandsTest, RightClickAndMenuKeyOpenTheDiagramMenu)
{
    Open();
    Details(0, zoo + "Keeper");
    wxUIActionSimulator input;
    const CPoint at = ScreenOf(Diagram()->GetRoot());
    input.MouseMove(at.x, at.y);
    QoPumpFor(20);
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    QoPumpUntil([&] { return window->menusShown > 0; }, 2000);
    EXPECT_EQ(window->menusShown, 1);
    EXPECT_FALSE(window->GetLastMenuItems().empty());

    // The request without a position, as the Menu key and Shift+F10 send it.
    wxContextMenuEvent request(wxEVT_CONTEXT_MENU, Diagram()->QoGetWxWindow()->GetId(), wxDefaultPosition);
    request.SetEventObject(Diagram()->QoGetWxWindow());
    Diagram()->QoGetWxWindow()->GetEventHandler()->ProcessEvent(request);
    EXPECT_EQ(window->menusShown, 2);
    const CPoint focus = ScreenOf(Diagram()->GetFocusNode());
    EXPECT_LE(std::abs(window->menuPoint.x - focus.x), 200);
    EXPECT_LE(std::abs(window->menuPoint.y - focus.y), 20);
}
} // namespace commands_test
