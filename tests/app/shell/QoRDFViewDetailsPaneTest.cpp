// The details pane with a real RDF/OWL view: it follows the focus item of the grids and of the detail
// diagram, an edit in it is one undo step of the view whose written document python3-rdflib reads
// back, and a rebuild or the end of the view leaves the pane holding nothing of the old model.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/QoRDFView.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/views/QoRDFView_Details_Graph.h"
#include "rdf/views/QoRDFView_Details_ViewBase.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "tests/app/shell/RDFViewTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"

namespace
{

class DetailsPaneReceiver : public QoRDFView_RDFMessageReceiver
{
public:
    QoDocument* GetDocument() const override { return nullptr; }
    void SetMessages(QoDocument*, const QoRDFProblemList*) override {}
    void ShowReceiver() override {}
};

// The view never opens a message box: a failed action's message is kept.
class DetailsPaneView : public QoRDFView
{
public:
    void ShowActionMessage(const QoString& message) override { messages.push_back(Utf8(message.View())); }
    std::vector<std::string> messages;
};

const char* const kLibrary = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"
         xmlns:owl="http://www.w3.org/2002/07/owl#">
  <owl:Class rdf:about="http://example.org/lib#Book">
    <rdfs:label xml:lang="en">Book</rdfs:label>
  </owl:Class>
  <owl:Class rdf:about="http://example.org/lib#Shelf"/>
</rdf:RDF>
)";

class DetailsPaneTest : public ::testing::Test
{
protected:
    DetailsPaneTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    void SetUp() override
    {
        RestartValidatorWithXMLValidator();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"rdf view", WS_POPUP | WS_VISIBLE, CRect(20, 20, 620, 460),
                                   nullptr, 0));
        ASSERT_TRUE(graph.Create(&frame, 400, 0, 200, 440, true, true, 2, false));
        const std::string path = folder / "library.rdf";
        ASSERT_NO_FATAL_FAILURE(LoadRDFViewTestDocument(storage, document, path, kLibrary));
        view = new DetailsPaneView();
        view->SetDocument(&document);
        view->SetFileStorage(&storage);
        view->SetProblemReceiver(&receiver);
        view->SetOnOpenAction(0);
        view->SetDetailsBar(&graph);
        ASSERT_TRUE(view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 440), &frame, 1));
        ASSERT_TRUE(view->RebuildModel(true));
        view->OnInitialUpdate();
        QoPumpFor(30);
    }
    void TearDown() override
    {
        // The view deletes itself with its window.
        if (view != nullptr && view->GetSafeHwnd() != nullptr)
            view->DestroyWindow();
        view = nullptr;
        if (graph.GetSafeHwnd() != nullptr)
            graph.DestroyWindow();
        if (frame.GetSafeHwnd() != nullptr)
            frame.DestroyWindow();
        QoPumpFor(5);
        document.SetFileRecord(nullptr);
        RestartValidator();
    }

    void Select(const std::string& uri)
    {
        QoRDFView_GlobalsGrid* grid = view->GetGrid(0);
        for (const auto& row : grid->GetRows())
            if (!row.node.IsNull() && Utf8(QoRDFResource::Of(row.node.GetResource()).GetURI().c_str()) == uri)
            {
                grid->SelectOnly(QoGridCellPos{2, row.index}, false);
                QoPumpFor(10);
                return;
            }
        ADD_FAILURE() << uri << " is not listed";
    }
    std::string Shown()
    {
        const QoRDFGUINode& node = graph.GetShownNode();
        return node.IsNull() ? std::string() : Utf8(QoRDFResource::Of(node.GetResource()).GetURI().c_str());
    }
    std::string Written()
    {
        QoString text;
        EXPECT_TRUE(view->GetDocumentText(text));
        return Utf8(text.View());
    }

    TempFolder folder;
    QoXMLFileStorage storage;
    RDFViewTestDocument document;
    DetailsPaneReceiver receiver;
    CWnd frame;
    QoRDFView_Details_RenderingBase rendering;
    QoRDFView_Details_Graph graph{&rendering};
    DetailsPaneView* view = nullptr;
};

TEST_F(DetailsPaneTest, FollowsTheGridAndTheDiagram)
{
    Select("http://example.org/lib#Book");
    EXPECT_EQ(Shown(), "http://example.org/lib#Book");
    EXPECT_EQ(graph.GetRDFView(), static_cast<QoRDFView_GlobalsGridHost*>(view));
    Select("http://example.org/lib#Shelf");
    EXPECT_EQ(Shown(), "http://example.org/lib#Shelf");

    // In the detail diagram the pane shows the diagram's focus item.
    view->ShowDetails(view->GetGrid(0)->GetCurrentNode());
    QoPumpFor(20);
    QoRDFView_RelDisp* diagram = view->GetDetailsDiagram();
    diagram->SetFocusItem(0);
    QoPumpFor(10);
    EXPECT_EQ(Shown(), "") << "no focus item, nothing shown";
    diagram->SelectItem(diagram->GetRootItem(), true, false);
    QoPumpFor(10);
    EXPECT_EQ(Shown(), "http://example.org/lib#Shelf");

    // A rebuild replaces the model: what the pane shows then is of the new one.
    ASSERT_TRUE(view->RebuildModel(true));
    if (!graph.GetShownNode().IsNull())
    {
        EXPECT_EQ(QoRDFResource::Of(graph.GetShownNode().GetResource()).GetRepository(),
                  view->GetDocumentContext()->GetRepository());
    }
    Select("http://example.org/lib#Book");
    EXPECT_EQ(Shown(), "http://example.org/lib#Book");

    // The view goes: the pane lets go of its item.
    view->DestroyWindow();
    view = nullptr;
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(graph.GetRDFView(), nullptr);
}

// An edit in the pane is one undo step of the view: the written document has the new label, and
// undo writes a document that python3-rdflib finds isomorphic to the one before.
TEST_F(DetailsPaneTest, EditIsOneUndoStepOfTheView)
{
    Select("http://example.org/lib#Book");
    QoRDFView_Details_ViewBase* box = graph.GetDetailsView();
    const QoRelDispItem item = graph.GetShownItem();
    ASSERT_NE(item, 0u);
    const std::string before = Written();
    QoUndoManager* manager = view->GetUndoManager();
    ASSERT_NE(manager, nullptr);
    const int32_t depth = manager->GetUndoDepth();
    // Row 2 is the label "Book".
    ASSERT_EQ(Utf8(box->GetCellText(item, QoRelDispCell{QoRDFView_Details_ViewBase::PartValue, 2}).View()),
              "Book");
    EXPECT_TRUE(
        box->CommitCell(item, QoRelDispCell{QoRDFView_Details_ViewBase::PartValue, 2}, QoString(u"Tome")));
    EXPECT_EQ(manager->GetUndoDepth(), depth + 1);
    EXPECT_TRUE(view->messages.empty());
    const std::string after = Written();
    EXPECT_NE(after.find("Tome"), std::string::npos);
    EXPECT_EQ(
        Utf8(graph.GetDetailsView()
                 ->GetCellText(graph.GetShownItem(), QoRelDispCell{QoRDFView_Details_ViewBase::PartValue, 2})
                 .View()),
        "Tome")
        << "the pane shows the edited node";

    view->UndoRedo(true);
    const std::string undone = Written();
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not there";
    static const char program[] = R"PY(
import rdflib
from rdflib.compare import isomorphic
graphs = [rdflib.Graph().parse(data=bytes.fromhex(l).decode('utf-8'), format='xml') for l in lines]
label = rdflib.URIRef('http://www.w3.org/2000/01/rdf-schema#label')
book = rdflib.URIRef('http://example.org/lib#Book')
print(isomorphic(graphs[0], graphs[2]), sorted(str(o) + '@' + str(o.language) for o in graphs[1].objects(book, label)))
)PY";
    const std::vector<std::string> out = PythonPeer::Run(
        program, {PythonPeer::HexBytes(before), PythonPeer::HexBytes(after), PythonPeer::HexBytes(undone)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "True ['Tome@en']");
}

} // namespace
