// The "Errors" pane: problems grouped by subject as the model reports them, the inconsistency switch,
// a double click showing the problem's item in the document, and the clear command.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "app/shell/MainFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeErrorBar.h"
#include "app/shell/QoApplication.h"
#include "platform/mfc/WinApp.h"
#include "rdf/model/QoRDFRepository.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"

namespace error_bar_test
{
class BarTestWinApp : public CWinApp
{
public:
    BarTestWinApp() : CWinApp(u"ErrorBarTest") {}
};

class BarTestApplication : public QoApplication
{
public:
    QoDocument* GetActiveDocument() override { return nullptr; }
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
};

// A document that keeps its problems and the targets it was asked to show.
class ProblemDoc : public OntoforgeDoc
{
public:
    bool ShowProblemPosition(const QoSymbol& target) override
    {
        shown.push_back(target);
        return true;
    }
    QoRDFProblemList* GetProblemList() override { return &problems; }

    QoRDFProblemList problems;
    std::vector<QoSymbol> shown;
};
#define QO_ERRORBAR_TEST_NS u"http://example.org/onto#"

// The pane's lines as "level:text", children in braces, lines apart by "; ".
std::string Describe(const OntoforgeErrorBar_Line& line)
{
    std::string text = std::to_string(line.level) + ":" + line.GetText().ToUTF8String();
    if (line.children.empty())
        return text;
    text += "{";
    for (size_t i = 0; i < line.children.size(); ++i)
        text += (i ? ", " : "") + Describe(*line.children[i]);
    return text + "}";
}

std::string Describe(OntoforgeErrorBar& bar)
{
    std::string text;
    for (const auto& line : bar.GetOutput().GetLines())
        text += (text.empty() ? "" : "; ") + Describe(*line);
    return text;
}

// The tree as the user sees it, in the same form.
std::string DescribeTree(wxTreeCtrl& tree, wxTreeItemId parent)
{
    std::string text;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk();
         item = tree.GetNextChild(parent, cookie))
    {
        text += (text.empty() ? "" : "; ") + std::string(tree.GetItemText(item).utf8_str());
        if (tree.HasChildren(item))
            text += "{" + DescribeTree(tree, item) + "}";
    }
    return text;
}

class ErrorBarTest : public testing::Test
{
protected:
    ErrorBarTest()
    {
        repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(QO_ERRORBAR_TEST_NS)));
        person = repository.RegisterResource(QoRDFResource(QO_ERRORBAR_TEST_NS u"Person"));
        name = repository.RegisterResource(QoRDFResource(QO_ERRORBAR_TEST_NS u"name"));
    }
    void TearDown() override { QoShowInconsistencies() = false; }

    // A problem about the subject: a text, the subject itself, and a text again.
    QoRDFProblemEntry Problem(const QoSymbol& subject, int kind, const char16_t* text)
    {
        QoRDFProblemEntry entry(subject, kind);
        entry.parts = {QoSymbol(text), subject, QoSymbol(u".")};
        return entry;
    }

    BarTestWinApp winApp;
    BarTestApplication application;
    QoRDFRepository repository;
    QoSymbol person;
    QoSymbol name;
    OntoforgeErrorBar bar;
};

TEST_F(ErrorBarTest, LinesAreGroupedBySubjectInTheOrderSubjectsFirstAppear)
{
    const QoSymbol loaderLine = MakeLoaderProblemPosition(12u);
    QoRDFProblemEntry bare(QoSymbol(u"The file is empty."), QoRDFProblemEntry::KIND_ERROR);
    QoRDFProblemEntry atLine(loaderLine, QoRDFProblemEntry::KIND_ERROR);
    atLine.parts = {loaderLine, QoSymbol(u": unexpected end")};
    struct Case
    {
        const char* name;
        QoRDFProblemList problems;
        bool inconsistencies;
        std::string shown;
    };
    const Case cases[] = {
        {"one class interleaved with a property",
         {Problem(person, 2, u"Missing "), Problem(name, 1, u"Unused "), Problem(person, 1, u"Odd "),
          Problem(person, 0, u"See ")},
         false,
         "2:Missing ex:Person.{1:Odd ex:Person., 0:See ex:Person.}; 1:Unused ex:name."},
        {"the first problem of a subject decides where its group stands, not the kind",
         {Problem(name, 0, u"Info "), Problem(person, 2, u"Error "), Problem(name, 2, u"Error ")},
         false,
         "0:Info ex:name.{2:Error ex:name.}; 2:Error ex:Person."},
        {"inconsistencies left out while switched off",
         {Problem(person, 9, u"Maybe "), Problem(name, 2, u"Error "), Problem(person, 9, u"Again ")},
         false,
         "2:Error ex:name."},
        {"inconsistencies grouped under their subject once switched on",
         {Problem(person, 9, u"Maybe "), Problem(name, 2, u"Error "), Problem(person, 9, u"Again ")},
         true,
         "9:Maybe ex:Person.{9:Again ex:Person.}; 2:Error ex:name."},
        {"a text subject without parts is its own text; a loader position is rendered",
         {bare, atLine},
         false,
         "2:The file is empty.; 2:Line 12: unexpected end"},
        {"no problems", {}, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoShowInconsistencies() = c.inconsistencies;
        bar.SetMessages(nullptr, &c.problems);
        EXPECT_EQ(Describe(bar), c.shown);
    }
    bar.SetMessages(nullptr, nullptr);
    EXPECT_EQ(Describe(bar), "");
}

TEST_F(ErrorBarTest, APartNamingAModelItemIsALinkAndTextIsNot)
{
    QoRDFProblemList problems = {Problem(person, 2, u"Missing "), Problem(name, 5, u"Other ")};
    bar.SetMessages(nullptr, &problems);
    const auto& lines = bar.GetOutput().GetLines();
    ASSERT_EQ(lines.size(), 2u);
    const OntoforgeErrorBar_Line& first = *lines[0];
    ASSERT_EQ(first.parts.size(), 4u);
    EXPECT_TRUE(first.parts[0].icon);
    EXPECT_EQ(first.parts[1].link, nullptr);
    ASSERT_NE(first.parts[2].link, nullptr);
    EXPECT_TRUE(first.parts[2].link->GetTarget() == person);
    EXPECT_EQ(first.parts[2].link->GetKind(), 7);
    EXPECT_EQ(bar.GetOutput().GetLinkState(first.parts[2].link.get()), 0);
    EXPECT_EQ(bar.GetOutput().GetLinkState(nullptr), 2);
    EXPECT_TRUE(first.symbol->GetTarget() == person);
    // Every symbol has an id of its own.
    EXPECT_NE(first.symbol->GetId(), first.parts[2].link->GetId());
    // A kind without an icon starts with its text.
    EXPECT_FALSE(lines[1]->parts[0].icon);
    EXPECT_EQ(lines[1]->GetText().ToUTF8String(), "Other ex:name.");
}

// The pane's window on a real frame: what it shows, a double click, the clear command.
class ErrorBarWindowTest : public ErrorBarTest
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "errors", wxDefaultPosition, wxSize(500, 300));
        ASSERT_TRUE(bar.GetOutput().Create(frame));
        bar.GetOutput().SetSize(480, 260);
        frame->Show();
        doc.problems = {Problem(person, 2, u"Missing "), Problem(name, 1, u"Unused "),
                        Problem(person, 1, u"Odd ")};
    }
    void TearDown() override
    {
        frame->Destroy();
        QoPumpFor(10);
        ErrorBarTest::TearDown();
    }
    wxTreeCtrl& Tree() { return *bar.GetOutput().GetWindow(); }
    wxTreeItemId FirstLine()
    {
        wxTreeItemIdValue cookie;
        return Tree().GetFirstChild(Tree().GetRootItem(), cookie);
    }
    void DoubleClick(wxTreeItemId item)
    {
        wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, &Tree(), item);
        Tree().GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    ProblemDoc doc;
};

TEST_F(ErrorBarWindowTest, TheTreeShowsTheGroupsWithTheirLevelIcons)
{
    // The icons are read from the theme with the first line, not at start-up.
    EXPECT_EQ(Tree().GetImageList(), nullptr);
    bar.SetMessages(&doc, &doc.problems);
    ASSERT_NE(Tree().GetImageList(), nullptr);
    EXPECT_EQ(Tree().GetImageList()->GetImageCount(), 4);
    EXPECT_EQ(bar.GetDocument(), &doc);
    EXPECT_EQ(DescribeTree(Tree(), Tree().GetRootItem()),
              "Missing ex:Person.{Odd ex:Person.}; Unused ex:name.");
    const wxTreeItemId first = FirstLine();
    EXPECT_TRUE(Tree().IsExpanded(first));
    const wxTreeItemId second = Tree().GetNextSibling(first);
    EXPECT_NE(Tree().GetItemImage(first), Tree().GetItemImage(second)) << "an error and a warning";
    EXPECT_GE(Tree().GetItemImage(first), 0);
}

TEST_F(ErrorBarWindowTest, ADoubleClickShowsTheLinesSubjectInItsDocument)
{
    // Without a document nothing is shown anywhere.
    bar.SetMessages(nullptr, &doc.problems);
    DoubleClick(FirstLine());
    EXPECT_TRUE(doc.shown.empty());

    bar.SetMessages(&doc, &doc.problems);
    DoubleClick(FirstLine());
    ASSERT_EQ(doc.shown.size(), 1u);
    EXPECT_TRUE(doc.shown[0] == person);
    // A loader problem leads to its position.
    const QoSymbol position = MakeLoaderProblemPosition(7u);
    QoRDFProblemEntry atLine(position, QoRDFProblemEntry::KIND_ERROR);
    atLine.parts = {position, QoSymbol(u": bad")};
    doc.problems = {atLine};
    bar.SetMessages(&doc, &doc.problems);
    DoubleClick(FirstLine());
    ASSERT_EQ(doc.shown.size(), 2u);
    EXPECT_TRUE(doc.shown[1] == position);
}

TEST_F(ErrorBarWindowTest, ClearEmptiesThePaneAndTheDocumentsList)
{
    bar.SetMessages(&doc, &doc.problems);
    bar.GetOutput().OnClear();
    EXPECT_TRUE(doc.problems.empty());
    EXPECT_EQ(bar.GetDocument(), &doc);
    EXPECT_EQ(Describe(bar), "");
    EXPECT_EQ(Tree().GetChildrenCount(Tree().GetRootItem()), 0u);
    // Coming back to the document does not bring them back.
    bar.SetMessages(nullptr, nullptr);
    bar.SetMessages(&doc, &doc.problems);
    EXPECT_EQ(Describe(bar), "");

    // Without a document the pane is emptied and stays without one.
    QoRDFProblemList other = {Problem(name, 2, u"Error ")};
    bar.SetMessages(nullptr, &other);
    bar.GetOutput().OnClear();
    EXPECT_EQ(bar.GetDocument(), nullptr);
    EXPECT_EQ(Describe(bar), "");
    EXPECT_EQ(other.size(), 1u);
}
} // namespace error_bar_test
