// The "Errors" pane: problems grouped by subject as the model reports them, the inconsistency switch,
// a double click showing the problem's item in the document, and the clear command.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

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

// Reports no active document and no active view, so the only document in play here is the one a
// test hands to SetMessages.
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
    // Records the target instead of navigating and returns true for each request. The order of
    // calls is kept, so a test can check the first click at index 0, the second at index 1 and so
    // on.
    bool ShowProblemPosition(const QoSymbol& target) override
    {
        shown.push_back(target);
        return true;
    }
    // Hands out the very list that the window tests also pass to SetMessages, so a clear done
    // through the document shows up in the member itself.
    QoRDFProblemList* GetProblemList() override { return &problems; }

    QoRDFProblemList problems;
    std::vector<QoSymbol> shown;
};
#define QO_ERRORBAR_TEST_NS u"http://example.org/onto#"

// The pane's lines as "level:text", children in braces, lines apart by "; ".
std::string Describe(OntoforgeErrorBar& bar, const QoAppOutputCore_Line& line)
{
    // The level is the raw kind number. The icon cell adds nothing to the text: a kind 2 line with
    // an icon and the parts "Missing ", the subject and "." gives "2:Missing ex:Person.".
    std::string text = std::to_string(line.kind) + ":" + bar.GetOutput().GetLineText(line).ToUTF8String();
    if (line.GetChildren().empty())
        return text;
    text += "{";
    bool first = true;
    for (const auto& child : line.GetChildren())
    {
        // Recurses, so deeper nesting would show as braces inside braces. The separator goes
        // before each child but the first, which leaves no trailing comma.
        text += (first ? "" : ", ") + Describe(bar, *child);
        first = false;
    }
    return text + "}";
}

// Covers the whole pane from its top lines down. A pane without lines gives an empty string, which
// the tests use as the sign that it was emptied.
std::string Describe(OntoforgeErrorBar& bar)
{
    std::string text;
    for (const auto& line : *bar.GetOutput().GetPageLines())
        text += (text.empty() ? "" : "; ") + Describe(bar, *line);
    return text;
}

class ErrorBarTest : public testing::Test
{
protected:
    ErrorBarTest()
    {
        // With this prefix a subject prints as "ex:Person" rather than as its full URI; the
        // expected strings in the tests rely on it.
        repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(QO_ERRORBAR_TEST_NS)));
        person = repository.RegisterResource(QoRDFResource(QO_ERRORBAR_TEST_NS u"Person"));
        name = repository.RegisterResource(QoRDFResource(QO_ERRORBAR_TEST_NS u"name"));
    }
    void SetUp() override
    {
        // The frame has to exist first because the pane is created as its child. A failed ASSERT
        // in SetUp keeps the test body from running.
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"errors", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 300), nullptr, 0));
        ASSERT_TRUE(bar.Create(u"Errors", &frame, CRect(0, 0, 700, 300), TRUE, 32804, WS_CHILD | WS_VISIBLE));
        bar.SetWindowPos(nullptr, 0, 0, 700, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        QoPumpFor(20);
    }
    void TearDown() override
    {
        // The switch is reached by reference and outlives the fixture, so it is put back here;
        // otherwise a test that turned it on would change what later tests see.
        QoShowInconsistencies() = false;
        // The child pane goes before its parent frame, and the last pump lets events still queued
        // by both be handled before the next test.
        bar.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(10);
    }

    // A problem about the subject: a text, the subject itself, and a text again.
    QoRDFProblemEntry Problem(const QoSymbol& subject, int kind, const char16_t* text)
    {
        QoRDFProblemEntry entry(subject, kind);
        // The three parts become columns 1 to 3 of the line when the kind has an icon in column 0,
        // and columns 0 to 2 when it has none.
        entry.parts = {QoSymbol(text), subject, QoSymbol(u".")};
        return entry;
    }

    // Members are built in this order and destroyed in reverse, so both application objects exist
    // before the repository, the frame and the pane, and outlive them.
    BarTestWinApp winApp;
    BarTestApplication application;
    QoRDFRepository repository;
    QoSymbol person;
    QoSymbol name;
    CWnd frame;
    OntoforgeErrorBar bar;
};

TEST_F(ErrorBarTest, LinesAreGroupedBySubjectInTheOrderSubjectsFirstAppear)
{
    const QoSymbol loaderLine = MakeLoaderProblemPosition(12u);
    // Has no parts on purpose: the line must then take its text from the subject.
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
    // In the first case Person comes first and heads a group, name opens a second one, and the two
    // later Person problems become children of the first line in list order. The head is the
    // earliest problem, even when a child has a higher kind, as the second case shows with 0 above
    // 2.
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
        // Set before SetMessages, which fills the pane for this case; the same three problems give
        // one line with the switch off and two groups with it on.
        QoShowInconsistencies() = c.inconsistencies;
        bar.SetMessages(nullptr, &c.problems);
        EXPECT_EQ(Describe(bar), c.shown);
    }
    // A null list is accepted as well and leaves the pane empty, just as an empty list does.
    bar.SetMessages(nullptr, nullptr);
    EXPECT_EQ(Describe(bar), "");
}

TEST_F(ErrorBarTest, APartNamingAModelItemIsALinkAndTextIsNot)
{
    QoRDFProblemList problems = {Problem(person, 2, u"Missing "), Problem(name, 5, u"Other ")};
    bar.SetMessages(nullptr, &problems);
    const QoAppOutput_RootLines& lines = *bar.GetOutput().GetPageLines();
    ASSERT_EQ(lines.size(), 2u);
    const QoAppOutputCore_Line& first = *lines.front();
    // One icon and the three parts of the problem.
    ASSERT_EQ(first.GetColumnCount(), 4);
    EXPECT_TRUE(first.GetPartAt(0, 0)->IsIcon());
    EXPECT_EQ(first.GetPartAt(0, 0)->GetContent(), bar.GetOutput().m_hIconError);
    EXPECT_EQ(first.GetPartAt(0, 1)->GetSymbol(), nullptr);
    auto* link = dynamic_cast<OntoforgeErrorBar_AppOutput_Symbol*>(first.GetPartAt(0, 2)->GetSymbol());
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->GetTarget() == person);
    EXPECT_EQ(link->GetKind(), 7);
    // State 0 is what the pane's own link gets; a null symbol and a plain URL symbol both get 2.
    EXPECT_EQ(bar.GetOutput().GetLinkState(link), 0);
    EXPECT_EQ(bar.GetOutput().GetLinkState(nullptr), 2);
    QoAppOutputCore_SymbolURL url(QoString(u"http://example.org/"));
    EXPECT_EQ(bar.GetOutput().GetLinkState(&url), 2) << "only the pane's own links are live";
    // The line carries a link of its own besides the one in column 2. Both lead to the same
    // subject but have different ids, so they stay two separate symbols.
    auto* subject = dynamic_cast<OntoforgeErrorBar_AppOutput_Symbol*>(first.GetSymbol());
    ASSERT_NE(subject, nullptr);
    EXPECT_TRUE(subject->GetTarget() == person);
    EXPECT_NE(subject->GetId(), link->GetId());
    EXPECT_EQ(link->Clone(), nullptr);
    // A kind without an icon starts with its text.
    EXPECT_FALSE(lines.back()->GetPartAt(0, 0)->IsIcon());
    EXPECT_EQ(bar.GetOutput().GetLineText(*lines.back()).ToUTF8String(), "Other ex:name.");
    // The filter offers the four levels in their order.
    const auto& entries = bar.GetOutput().GetFilterEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].first, 2);
    EXPECT_EQ(entries[3].first, 9);
    EXPECT_EQ(entries[3].second.ToUTF8String(), "Inconsistency Warnings");
}

// The pane on a real window: what a click on a linked name, a line and F4 show; the clear command.
class ErrorBarWindowTest : public ErrorBarTest
{
protected:
    void SetUp() override
    {
        ErrorBarTest::SetUp();
        // Three problems over two subjects: Person heads the first group with one child, and name
        // stands alone.
        doc.problems = {Problem(person, 2, u"Missing "), Problem(name, 1, u"Unused "),
                        Problem(person, 1, u"Odd ")};
    }
    QoAppOutput_RelDisp& List() { return *bar.GetOutput().GetListWindow(); }
    // Needs at least one line in the pane. The pointer is to a line the pane holds, so tests fetch
    // it again after SetMessages rather than keep it.
    QoAppOutputCore_Line* FirstLine() { return bar.GetOutput().GetPageLines()->front().get(); }
    // Clicks the cell of the line with the mouse.
    void Click(QoAppOutputCore_Line* line, QoRelDispCell cell)
    {
        // The list identifies an item by the address of its line.
        const QoRelDispItem item = QoRelDispItem(uintptr_t(line));
        List().EnsureLayout(nullptr);
        // The cell's rectangle comes from the item's render data, so nothing can be clicked until
        // that exists.
        ASSERT_TRUE(QoPumpUntil([&] { return List().FindRenderData(item, false, false, false) != nullptr; }));
        QoRelDispRenderItemDataBase_GridItem* data =
            List().FindRenderData(item, false, false, false)->AsGridItem();
        ASSERT_NE(data, nullptr);
        const QoRelDispCellRecord* record = data->GetCellRecord(cell);
        ASSERT_NE(record, nullptr);
        // Takes the middle of the cell, so 10 to 50 gives 30, then converts to client and on to
        // screen coordinates, which the simulator expects.
        POINT point = List().ToClient(POINT{(record->hitRect.left + record->hitRect.right) / 2,
                                            (record->hitRect.top + record->hitRect.bottom) / 2});
        List().ClientToScreen(&point);
        input.MouseMove(point.x, point.y);
        // Lets the move be handled before the button goes down.
        QoPumpFor(30);
        input.MouseClick();
        QoPumpFor(50);
    }

    ProblemDoc doc;
    wxUIActionSimulator input;
};

TEST_F(ErrorBarWindowTest, TheListShowsTheGroupsWithTheirLevelIcons)
{
    bar.SetMessages(&doc, &doc.problems);
    EXPECT_EQ(bar.GetDocument(), &doc);
    EXPECT_EQ(Describe(bar), "2:Missing ex:Person.{1:Odd ex:Person.}; 1:Unused ex:name.");
    const QoRelDispItem first = QoRelDispItem(uintptr_t(FirstLine()));
    EXPECT_TRUE(List().IsItemExpanded(first));
    std::vector<QoRelDispItem> shown;
    List().GetChildren(List().GetRootItem(), shown);
    // Two, not three: the second Person problem sits below the first line, not at the root.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_NE(FirstLine()->GetPartAt(0, 0)->GetContent(),
              bar.GetOutput().GetPageLines()->back()->GetPartAt(0, 0)->GetContent())
        << "an error and a warning";
}

TEST_F(ErrorBarWindowTest, ALinkedNameShowsItsItemAndPlainTextDoesNot)
{
    // Without a document nothing is shown anywhere.
    bar.SetMessages(nullptr, &doc.problems);
    // The cell names the column first, so {2, 0} is the subject's link after the icon and the
    // first text, the part that GetPartAt(0, 2) returns.
    Click(FirstLine(), {2, 0});
    EXPECT_TRUE(doc.shown.empty());

    bar.SetMessages(&doc, &doc.problems);
    Click(FirstLine(), {2, 0});
    ASSERT_EQ(doc.shown.size(), 1u);
    EXPECT_TRUE(doc.shown[0] == person);
    // A plain text part falls back to the line's own link: its subject.
    Click(FirstLine(), {1, 0});
    ASSERT_EQ(doc.shown.size(), 2u);
    EXPECT_TRUE(doc.shown[1] == person);

    // A loader problem leads to its position, also by F4.
    const QoSymbol position = MakeLoaderProblemPosition(7u);
    QoRDFProblemEntry atLine(position, QoRDFProblemEntry::KIND_ERROR);
    atLine.parts = {position, QoSymbol(u": bad")};
    doc.problems = {atLine};
    bar.SetMessages(&doc, &doc.problems);
    // Simulated keys go to the focused window, so the list needs the focus before F4 is sent.
    List().SetFocus();
    QoPumpFor(10);
    input.Char(WXK_F4);
    QoPumpFor(30);
    // The two clicks above left two entries, so F4 has to add exactly one.
    ASSERT_EQ(doc.shown.size(), 3u);
    EXPECT_TRUE(doc.shown[2] == position);
}

TEST_F(ErrorBarWindowTest, ClearEmptiesThePaneAndTheDocumentsList)
{
    bar.SetMessages(&doc, &doc.problems);
    // The Clear button runs the clear command.
    for (const auto& button : bar.GetOutput().GetStoredButtons())
        if (button->type == QoAppOutput::kClear)
            button->window->QoClick();
    QoPumpFor(20);
    EXPECT_TRUE(doc.problems.empty());
    // Clearing drops the problems but not the link to the document.
    EXPECT_EQ(bar.GetDocument(), &doc);
    EXPECT_EQ(Describe(bar), "");
    std::vector<QoRelDispItem> shown;
    List().GetChildren(List().GetRootItem(), shown);
    EXPECT_TRUE(shown.empty());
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
    // The list handed in without a document keeps its entry; only the pane's lines are gone.
    EXPECT_EQ(other.size(), 1u);
}
} // namespace error_bar_test
