// The document's two views in one frame: which one an opened file shows, the switches of the view
// chooser keeping text and model in step, the texts that do not read, the undo history a switch
// leaves and the saves after them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeBars.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/OntoforgeViewChooser.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoRDFView_NamespaceDlgs.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "app/shell/QoRDFView_TabbedViews.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/ToolBar.h"
#include "platform/mfc/WinApp.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/readers/QoRDFImports.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"
#include "tests/app/shell/OntologyFrameFixture.h"

namespace doc_views_test
{
const char* const PeopleOntology = "<?xml version=\"1.0\"?>\n"
                                   "<!-- people -->\n"
                                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                                   "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n"
                                   "  <owl:Class rdf:about=\"http://example.org/Person\"/>\n"
                                   "</rdf:RDF>\n";

// Two triples, written apart from how the N-Triples writer lays them out.
const char* const SmallTriples =
    "# people\n"
    "<http://example.org/Person>   <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
    "<http://www.w3.org/2002/07/owl#Class> .\n"
    "<http://example.org/Ann> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
    "<http://example.org/Person> .\n";

} // namespace doc_views_test

using namespace doc_views_test;

class DocViewsTest : public OntologyFrameFixture
{
protected:
    DocViewsTest() : OntologyFrameFixture(u"DocViewsTest", 800, 600) {}

    // The file opened as the application opens an RDF/XML file: parsed once, with its blank text,
    // from a text kept in memory, the tree offered to the document. A replacement stands for a text
    // that the record came to hold after that parse.
    OntoforgeDoc* OpenParsed(const std::string& name, const std::string& text,
                             const char* replacement = nullptr)
    {
        path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        storage.SetKeepBlankText(true);
        QoXMLFileError error;
        QoXMLFileStorageRecord* record = nullptr;
        storage.LoadDocument(QoString::FromUTF8(path).c_str(), 5, error, &record, nullptr, nullptr, nullptr,
                             true);
        if (record == nullptr || record->PeekDocument() == nullptr)
            return nullptr;
        parsedTree = record->PeekDocument();
        QoTextFrameBuffer source;
        record->GetTextBuffer(source);
        openingSource = source;
        if (replacement != nullptr)
        {
            const std::u16string other = QoString::FromUTF8(replacement).c_str();
            record->SetTextBuffer(QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(
                other.data(), static_cast<long long>(other.size()), true)));
        }
        QoXMLDocument::OfferParsedTree(parsedTree, source);
        auto* doc = dynamic_cast<OntoforgeDoc*>(docTemplate->OpenDocumentFile(nullptr, FALSE));
        if (doc != nullptr)
        {
            doc->SetFileRecord(record);
            opened = doc->OnOpened(false, true, -1);
        }
        QoXMLDocument::OfferParsedTree(nullptr, QoTextFrameBuffer());
        QoPumpFor(30);
        return doc;
    }

    // What the user types replaces the text of the text tab.
    static void Type(OntoforgeDoc* doc, const std::string& text)
    {
        QoRDFView_TextView* view = TextView(doc);
        view->ReplaceRange(0, view->GetTextLength(), QoString::FromUTF8(text), true);
    }
    static bool HasResource(OntoforgeDoc* doc, const char16_t* uri)
    {
        QoRDFDocumentContext* context = doc->GetModelView()->GetDocumentContext();
        return context != nullptr && !context->GetRepository()->FindResourceByText(uri).IsNull();
    }

    const QoXMLData* parsedTree = nullptr; // the tree OpenParsed offered
    QoTextFrameBuffer openingSource;       // the text that tree was parsed from
};

TEST_F(DocViewsTest, AnOpenedFileShowsItsModelAndTheChooserSwitchesBothWays)
{
    struct Case
    {
        const char* name;
        const char* text;
        int textLanguage; // the text view's language kind: 1 XML, 0 plain
    };
    const Case cases[] = {
        {"people.rdf", PeopleOntology, 1},
        {"people.nt", SmallTriples, 0},
        {"PEOPLE.NT", SmallTriples, 0},
        {"people.owl", PeopleOntology, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OntoforgeDoc* doc = Open(c.name, c.text);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(opened);
        QoRDFView_TabbedViews* tabs = doc->GetTabbedViews();
        ASSERT_NE(tabs, nullptr);
        OntoforgeViewChooser* chooser = doc->GetChildFrame()->GetViewChooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(doc->GetViewKind(), 3);
        EXPECT_EQ(tabs->GetActiveViewIndex(), QoRDFView_TabbedViews::kModelTab);
        EXPECT_EQ(chooser->GetCurrent(), 1) << "the RDF/OWL tab";
        EXPECT_TRUE(HasResource(doc, u"http://example.org/Person"));
        EXPECT_FALSE(doc->IsModified());

        // The user's switches, as the chooser's tabs ask for them.
        const struct
        {
            int tab;
            int kind;
            int previous;
        } steps[] = {{0, 1, 3}, {0, 1, 3}, {2, 3, 1}, {0, 1, 3}, {2, 3, 1}};
        for (const auto& step : steps)
        {
            chooser->OnTabChosen(step.tab);
            EXPECT_EQ(doc->GetViewKind(), step.kind) << "tab " << step.tab;
            EXPECT_EQ(doc->GetPreviousViewKind(), step.previous);
            EXPECT_EQ(tabs->GetActiveViewIndex(),
                      step.kind == 1 ? QoRDFView_TabbedViews::kTextTab : QoRDFView_TabbedViews::kModelTab);
            EXPECT_EQ(chooser->GetCurrent(), step.kind == 1 ? 0 : 1);
            EXPECT_EQ(doc->GetChildFrame()->GetActiveView(),
                      step.kind == 1 ? static_cast<CView*>(TextView(doc)) : doc->GetModelView());
        }
        EXPECT_FALSE(doc->IsModified()) << "switching is no edit";
        EXPECT_EQ(TextView(doc)->GetLanguageKind(), c.textLanguage);
        doc->OnCloseDocument();
    }
}

// Leaving the model shows the text the model gives: N-Triples are written anew, RDF/XML that the
// model did not change is the document's own text with its comment and layout.
TEST_F(DocViewsTest, LeavingTheModelShowsNTriplesFromTheModelAndRDFXMLAsItWas)
{
    OntoforgeDoc* rdf = Open("people.rdf", PeopleOntology);
    ASSERT_NE(rdf, nullptr);
    ASSERT_TRUE(rdf->ShowTextOnly());
    EXPECT_EQ(Shown(rdf), PeopleOntology);
    EXPECT_EQ(rdf->GetModelView()->GetTextWrites(), 0);

    OntoforgeDoc* nt = Open("people.nt", SmallTriples);
    ASSERT_NE(nt, nullptr);
    ASSERT_TRUE(nt->ShowTextOnly());
    const std::string written = Shown(nt);
    EXPECT_NE(written, SmallTriples) << "written by the model: one blank between the terms";
    EXPECT_EQ(written.rfind("# people\n", 0), 0u) << "the writer keeps the comment";
    EXPECT_NE(written.find("<http://example.org/Ann> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                           "<http://example.org/Person> ."),
              std::string::npos)
        << written;
    EXPECT_EQ(Utf8(nt->GetText()), written) << "the text shown is the document's";
    // Back to the model: the same two triples.
    ASSERT_TRUE(nt->ShowModelOnly());
    EXPECT_TRUE(HasResource(nt, u"http://example.org/Ann"));
}

// What was typed in the text tab is what the model is built from.
TEST_F(DocViewsTest, TheModelFollowsTheTextTypedInTheTextTab)
{
    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ShowTextOnly());
    std::string typed = PeopleOntology;
    typed.insert(typed.find("</rdf:RDF>"), "  <owl:Class rdf:about=\"http://example.org/Animal\"/>\n");
    Type(doc, typed);
    EXPECT_TRUE(doc->IsModified()) << "typing marks the document";
    ASSERT_TRUE(doc->ShowModelOnly());
    EXPECT_TRUE(HasResource(doc, u"http://example.org/Animal"));
    ASSERT_TRUE(doc->ShowTextOnly());
    EXPECT_EQ(Shown(doc), typed);
    EXPECT_TRUE(doc->IsModified());
}

// The tree parsed at the opening is the model's source only while it came from the document's text;
// later reads parse the text again.
TEST_F(DocViewsTest, TheFirstModelReadsTheTreeOfTheOpeningOnlyForTheSameText)
{
    std::string animals = PeopleOntology;
    animals.replace(animals.find("Person"), 6, "Animal");
    {
        SCOPED_TRACE("the text the tree came from");
        OntoforgeDoc* doc = OpenParsed("people.rdf", PeopleOntology);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(HasResource(doc, u"http://example.org/Person"));
        // The model holds the very tree that was parsed: no second parse.
        EXPECT_NE(QoRDFSourceTree::Find(parsedTree).lock(), nullptr);
        ASSERT_TRUE(doc->ShowTextOnly());
        EXPECT_EQ(Shown(doc), PeopleOntology) << "the text shown is the file's";
        // What is typed later is read from the text.
        std::string typed = PeopleOntology;
        typed.insert(typed.find("</rdf:RDF>"), "  <owl:Class rdf:about=\"http://example.org/Plant\"/>\n");
        Type(doc, typed);
        ASSERT_TRUE(doc->ShowModelOnly());
        EXPECT_TRUE(HasResource(doc, u"http://example.org/Plant"));
        EXPECT_TRUE(HasResource(doc, u"http://example.org/Person"));
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
    {
        SCOPED_TRACE("a record whose text changed after the parse");
        OntoforgeDoc* doc = OpenParsed("changed.rdf", PeopleOntology, animals.c_str());
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(HasResource(doc, u"http://example.org/Animal")) << "the model is the text's";
        EXPECT_FALSE(HasResource(doc, u"http://example.org/Person")) << "not the tree's";
        ASSERT_TRUE(doc->ShowTextOnly());
        EXPECT_EQ(Shown(doc), animals);
        doc->OnCloseDocument();
    }
}

// An opened file's text is in memory once: the record's buffer and the document hold one string.
// An edit puts a new string in the document's place while a buffer taken before keeps reading the
// old one; an edit undone in the text tab gives the model the file's text again; a save and a
// reload leave record and document sharing the text they hold.
TEST_F(DocViewsTest, TheRecordAndTheDocumentShareOneTextAcrossEditsAndSaves)
{
    auto recordBuffer = [](OntoforgeDoc* doc)
    {
        QoTextFrameBuffer buffer;
        doc->GetFileRecord()->GetTextBuffer(buffer);
        return buffer;
    };
    auto read = [](QoTextFrameBuffer buffer)
    {
        std::u16string all;
        for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
            all.append(window, size_t(buffer->windowEnd - buffer->windowStart));
        return Utf8(all);
    };
    OntoforgeDoc* doc = OpenParsed("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(opened);
    EXPECT_NE(QoRDFSourceTree::Find(parsedTree).lock(), nullptr) << "the tree of the opening is read";
    QoTextFrameBuffer opening = recordBuffer(doc);
    ASSERT_TRUE(opening);
    EXPECT_EQ(opening->First(), doc->GetText().data()) << "one string for record and document";
    EXPECT_TRUE(opening.IsSame(openingSource)) << "the string the file was read into, not a copy of it";
    EXPECT_EQ(read(opening), PeopleOntology);

    std::string typed = PeopleOntology;
    typed.insert(typed.find("</rdf:RDF>"), "  <owl:Class rdf:about=\"http://example.org/Plant\"/>\n");
    ASSERT_TRUE(doc->ShowTextOnly());
    Type(doc, typed);
    ASSERT_TRUE(TextView(doc)->CanUndo());
    TextView(doc)->Undo();
    ASSERT_TRUE(doc->ShowModelOnly());
    EXPECT_EQ(Utf8(doc->GetText()), PeopleOntology);
    EXPECT_FALSE(HasResource(doc, u"http://example.org/Plant"));

    ASSERT_TRUE(doc->ShowTextOnly());
    Type(doc, typed);
    ASSERT_TRUE(doc->ShowModelOnly());
    EXPECT_TRUE(HasResource(doc, u"http://example.org/Plant"));
    EXPECT_EQ(Utf8(doc->GetText()), typed);
    EXPECT_EQ(read(opening), PeopleOntology) << "a buffer taken before reads the text it had";

    ASSERT_TRUE(doc->DoFileSave());
    std::stringstream saved;
    saved << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(saved.str(), typed);
    QoTextFrameBuffer written = recordBuffer(doc);
    EXPECT_EQ(written->First(), doc->GetText().data());
    EXPECT_EQ(read(written), typed);
    EXPECT_EQ(read(opening), PeopleOntology);

    std::ofstream(path, std::ios::binary | std::ios::trunc) << PeopleOntology;
    QoXMLFileError error;
    ASSERT_TRUE(doc->Reload(error));
    EXPECT_EQ(Utf8(doc->GetText()), PeopleOntology);
    EXPECT_EQ(recordBuffer(doc)->First(), doc->GetText().data());
    EXPECT_EQ(read(written), typed) << "the saved text lives on in the buffer taken after the save";
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
}

TEST_F(DocViewsTest, EverySwitchEmptiesBothHistories)
{
    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    QoUndoManager* manager = doc->GetUndoManager();
    manager->PushUndo(new QoRDFUndoStep());
    manager->PushRedo(new QoRDFUndoStep());
    ASSERT_TRUE(doc->ShowTextOnly());
    EXPECT_FALSE(manager->CanUndo());
    EXPECT_FALSE(manager->CanRedo());
    EXPECT_FALSE(TextView(doc)->CanUndo()) << "the text put in is not undoable";

    Type(doc, PeopleOntology);
    ASSERT_TRUE(TextView(doc)->CanUndo());
    manager->PushUndo(new QoRDFUndoStep());
    ASSERT_TRUE(doc->ShowModelOnly());
    EXPECT_FALSE(manager->CanUndo());
    ASSERT_TRUE(doc->ShowTextOnly());
    EXPECT_FALSE(TextView(doc)->CanUndo());
}

// A text that does not read keeps the text tab with one error line, at the line the error is on
// whichever line ends the text uses, and the RDF/OWL tab is refused.
TEST_F(DocViewsTest, ATextThatDoesNotReadStaysInTheTextTabWithOneErrorLine)
{
    struct Case
    {
        const char* name;
        const char* lineEnd;
    };
    const Case cases[] = {{"lf.rdf", "\n"}, {"cr.rdf", "\r"}, {"crlf.rdf", "\r\n"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string eol = c.lineEnd;
        const std::string text = "<?xml version=\"1.0\"?>" + eol +
                                 "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" + eol +
                                 eol + "<a></b>" + eol + "</rdf:RDF>" + eol;
        pane.errorLines.clear();
        OntoforgeDoc* doc = Open(c.name, text);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(opened) << "the document still opens";
        EXPECT_EQ(doc->GetViewKind(), 1);
        EXPECT_EQ(doc->GetTabbedViews()->GetActiveViewIndex(), QoRDFView_TabbedViews::kTextTab);
        EXPECT_EQ(doc->GetChildFrame()->GetViewChooser()->GetCurrent(), 0);
        EXPECT_EQ(Shown(doc), text);
        EXPECT_EQ(pane.errorLines, std::vector<uint32_t>{4});
        EXPECT_EQ(pane.shownDocument, doc);
        EXPECT_TRUE(doc->GetModelView()->IsLoadFailed());

        pane.errorLines.clear();
        EXPECT_FALSE(doc->ShowModelOnly());
        EXPECT_EQ(doc->GetViewKind(), 1);
        EXPECT_EQ(doc->GetTabbedViews()->GetActiveViewIndex(), QoRDFView_TabbedViews::kTextTab);
        EXPECT_EQ(doc->GetChildFrame()->GetViewChooser()->GetCurrent(), 0);
        EXPECT_EQ(pane.errorLines, std::vector<uint32_t>{4});
        EXPECT_FALSE(doc->GetModelView()->DescribeLoadFailure().IsEmpty());
        doc->OnCloseDocument();
    }
}

TEST_F(DocViewsTest, OtherTextsThatDoNotReadRefuseTheModelToo)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"page.rdf", "<?xml version=\"1.0\"?>\n<html><body/></html>\n"},
        {"broken.nt", "<http://a> <http://b> <http://c> .\n<http://a> <http://b> \"open .\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pane.errorLines.clear();
        OntoforgeDoc* doc = Open(c.name, c.text);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(opened);
        EXPECT_EQ(doc->GetViewKind(), 1);
        EXPECT_EQ(pane.errorLines.size(), 1u);
        EXPECT_FALSE(doc->ShowModelOnly());
        EXPECT_EQ(doc->GetViewKind(), 1);
        EXPECT_EQ(Shown(doc), c.text);
        doc->OnCloseDocument();
    }
}

// Saving after a failed rebuild writes the text as the user typed it, never the empty model.
TEST_F(DocViewsTest, ASaveAfterAFailedRebuildWritesTheTextAsTyped)
{
    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ShowTextOnly());
    const std::string typed = std::string(PeopleOntology) + "<broken";
    Type(doc, typed);
    EXPECT_FALSE(doc->ShowModelOnly());
    ASSERT_TRUE(doc->GetModelView()->IsLoadFailed());
    EXPECT_TRUE(doc->SaveDocument(false, false, QoString::FromUTF8(path)));
    EXPECT_EQ(FileBytes(path), typed);
    EXPECT_FALSE(doc->IsModified());
}

// The model is written into the text only when it changed since the text was in step with it.
TEST_F(DocViewsTest, TwoSwitchesWithoutAModelEditWriteOnce)
{
    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    OntoforgeQoRDFView* model = doc->GetModelView();
    ASSERT_TRUE(doc->ShowTextOnly());
    EXPECT_EQ(model->GetTextWrites(), 0) << "a model read from the text is in step with it";
    ASSERT_TRUE(doc->ShowModelOnly());

    // An edit of the model: the next switch writes the text, the one after does not.
    model->NoteModelChanged();
    ASSERT_TRUE(doc->ShowTextOnly());
    EXPECT_EQ(model->GetTextWrites(), 1);
    EXPECT_TRUE(model->IsTextInStep());
    const std::string written = Shown(doc);
    EXPECT_NE(written.find("http://example.org/Person"), std::string::npos) << written;
    ASSERT_TRUE(doc->ShowModelOnly());
    ASSERT_TRUE(doc->ShowTextOnly());
    EXPECT_EQ(model->GetTextWrites(), 1);
    EXPECT_EQ(Shown(doc), written);

    // A save from the model view without an edit writes the text once at most, too.
    ASSERT_TRUE(doc->ShowModelOnly());
    model->NoteModelChanged();
    EXPECT_TRUE(model->UpdateText());
    EXPECT_TRUE(model->UpdateText());
    EXPECT_EQ(model->GetTextWrites(), 2);
}

TEST_F(DocViewsTest, OnlyTheExtensionNtNamesNTriples)
{
    struct Case
    {
        const char* name;
        bool nTriples;
    };
    const Case cases[] = {{"a.nt", true},   {"A.NT", true},   {"a.t", false}, {"a.n", false},
                          {"a.rdf", false}, {"a.owl", false}, {"a", false},   {"a.ntriples", false}};
    for (const Case& c : cases)
        EXPECT_EQ(QoIsNTriplesPath(QoString::FromUTF8(c.name).c_str()), c.nTriples) << c.name;
}

TEST_F(DocViewsTest, ProblemsWithALineSelectThatLineInTheText)
{
    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    // A line problem followed from the model view shows the text with the line selected.
    EXPECT_TRUE(doc->ShowProblemPosition(MakeLoaderProblemPosition(5)));
    EXPECT_EQ(doc->GetViewKind(), 1);
    QoRDFView_TextView* view = TextView(doc);
    long long start = 0;
    long long end = 0;
    view->GetSelection(start, end);
    const std::string selected = Utf8(view->GetTextRange(Sci_Position(start), Sci_Position(end)).View());
    EXPECT_EQ(selected, "  <owl:Class rdf:about=\"http://example.org/Person\"/>");
    EXPECT_FALSE(doc->ShowProblemPosition(QoSymbol(u"only a text")));
}

TEST_F(DocViewsTest, TypingMarksTheDocumentAndMovingTheCaretDoesNot)
{
    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ShowTextOnly());
    QoRDFView_TextView* view = TextView(doc);
    view->GotoPos(10);
    view->GotoPos(30);
    EXPECT_FALSE(doc->IsModified());
    view->ScintillaAccessor::InsertText(5, QoString(u"x"));
    EXPECT_TRUE(doc->IsModified());
    // With no bookmark, the bookmark moves are disabled; one bookmark enables them.
    view->DeleteAllBookmarks();
    EXPECT_FALSE(view->HasBookmarks());
    view->OnToggleBookmark();
    EXPECT_TRUE(view->HasBookmarks());
    view->OnToggleBookmark();
    EXPECT_FALSE(view->HasBookmarks());
}

namespace doc_views_test
{
// A command's state as a menu item shows it.
struct CommandState
{
    bool handled = false;
    bool enabled = false;
    int checked = 0;
};

CommandState StateOf(CCmdTarget* target, UINT id)
{
    CCmdUI ui;
    ui.m_nID = id;
    CommandState state;
    state.handled = ui.DoUpdate(target, FALSE) != FALSE;
    state.enabled = ui.m_enabled != FALSE;
    state.checked = ui.m_check;
    return state;
}

const char* const ImportingOntology = "<?xml version=\"1.0\"?>\n"
                                      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                                      "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n"
                                      "  <owl:Ontology rdf:about=\"http://example.org/people\">\n"
                                      "    <owl:imports rdf:resource=\"IMPORT\"/>\n"
                                      "  </owl:Ontology>\n"
                                      "  <owl:Class rdf:about=\"http://example.org/Person\"/>\n"
                                      "</rdf:RDF>\n";

std::string ImportedOntology(const std::string& className)
{
    return "<?xml version=\"1.0\"?>\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
           "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n"
           "  <owl:Class rdf:about=\"http://example.org/imported#" +
           className + "\"/>\n</rdf:RDF>\n";
}
} // namespace doc_views_test

// The five level commands of the menu: each sets its level, and only the level shown is checked;
// the semantics check is offered at OWL DL and OWL Lite only.
TEST_F(DocViewsTest, LevelCommandsSetTheLevelAndCheckOnlyItsItem)
{
    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetViewKind(), 3);
    for (int level : {0, 1, 2, 3, 4, 2})
    {
        SCOPED_TRACE(level);
        ASSERT_TRUE(doc->OnCmdMsg(UINT(32842 + level), CN_COMMAND, nullptr));
        EXPECT_EQ(doc->GetModelLevel(), level);
        EXPECT_EQ(doc->GetModelView()->GetTabs(0), QoRDFViewUpperTabs(level));
        for (int item = 0; item < 5; ++item)
        {
            const CommandState state = StateOf(doc, UINT(32842 + item));
            EXPECT_TRUE(state.handled && state.enabled);
            EXPECT_EQ(state.checked, item == level ? 1 : 0) << "item " << item;
        }
        EXPECT_EQ(StateOf(doc, 32864).enabled, level == 3 || level == 4) << "semantics check";
        EXPECT_TRUE(StateOf(doc, 32863).enabled) << "syntax check";
    }
}

// The toolbar's level box: a choice sets the level; a level set elsewhere shows in the box. While
// the text is shown the text is read at the chosen level, and a text that does not read leaves
// the view's own level change undone.
TEST_F(DocViewsTest, TheLevelBoxChoosesAndShowsTheLevel)
{
    CMFCToolBar bar;
    bar.InsertButton(OntoforgeToolbarRDFOWLLevelComboButton());
    std::vector<CMFCToolBarButton*> buttons;
    ASSERT_EQ(CMFCToolBar::GetCommandButtons(OntoforgeToolbarRDFOWLLevelComboButton::kCommand, buttons), 1);
    auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(buttons.front());
    ASSERT_NE(combo, nullptr);
    const auto select = [&](const char16_t* text)
    {
        for (int i = 0; i < int(combo->GetCount()); ++i)
            if (std::u16string_view(combo->GetItem(i)) == text)
                combo->SelectItem(i, FALSE);
    };
    const auto shown = [&]
    { return combo->GetCurSel() >= 0 ? Utf8(combo->GetItem(combo->GetCurSel())) : std::string(); };

    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    select(u"OWL Lite");
    ASSERT_TRUE(doc->OnCmdMsg(OntoforgeToolbarRDFOWLLevelComboButton::kCommand, CN_COMMAND, nullptr));
    EXPECT_EQ(doc->GetModelLevel(), 4);
    doc->OnCmdMsg(32842 + 1, CN_COMMAND, nullptr);
    EXPECT_TRUE(StateOf(doc, OntoforgeToolbarRDFOWLLevelComboButton::kCommand).enabled);
    EXPECT_EQ(shown(), "RDFS (Schema)");

    // From the text tab: a text that reads is read at the chosen level.
    ASSERT_TRUE(doc->ShowTextOnly());
    select(u"OWL DL");
    doc->OnCmdMsg(OntoforgeToolbarRDFOWLLevelComboButton::kCommand, CN_COMMAND, nullptr);
    EXPECT_EQ(doc->GetModelLevel(), 3);
    EXPECT_FALSE(doc->GetModelView()->IsLoadFailed());
    // A text that does not read: the model's level is set, the view does not change its own.
    Type(doc, "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><broken");
    select(u"RDF");
    doc->OnCmdMsg(OntoforgeToolbarRDFOWLLevelComboButton::kCommand, CN_COMMAND, nullptr);
    EXPECT_TRUE(doc->GetModelView()->IsLoadFailed());
    EXPECT_EQ(doc->GetViewKind(), 1) << "the text stays";
    // No text of a level does nothing.
    doc->ChooseLevelText(u"OWL 2");
    EXPECT_TRUE(doc->GetModelView()->IsLoadFailed());
}

// The checks from the text tab read the text first: a text that does not read gives its one
// error line; one that reads gives the check's list to the pane.
TEST_F(DocViewsTest, ChecksReadTheTextFirstAndListTheirProblems)
{
    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    doc->OnCmdMsg(32842 + 3, CN_COMMAND, nullptr);
    const int shownBefore = pane.shown;
    EXPECT_TRUE(doc->OnCmdMsg(32863, CN_COMMAND, nullptr));
    EXPECT_GT(pane.shown, shownBefore);
    EXPECT_EQ(pane.shownDocument, doc);
    EXPECT_TRUE(pane.errorLines.empty());
    EXPECT_TRUE(doc->RunCheck(true)) << "one class is consistent";

    ASSERT_TRUE(doc->ShowTextOnly());
    Type(doc, "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
              "<rdf:Description rdf:about=\"http://example.org/a\">\n</rdf:RDF>\n");
    EXPECT_FALSE(doc->RunCheck(false));
    ASSERT_EQ(pane.errorLines.size(), 1u);
    EXPECT_EQ(pane.errorLines.front(), 4u);
    EXPECT_EQ(doc->GetViewKind(), 1);
}

// Blank nodes are offered in the grids of the model view only; comments in the details diagram only.
TEST_F(DocViewsTest, BlankNodesAndCommentsToggleWhereTheyAreOffered)
{
    OntoforgeDoc* doc = Open("people.rdf", PeopleOntology);
    ASSERT_NE(doc, nullptr);
    OntoforgeQoRDFView* view = doc->GetModelView();
    const bool blank = view->GetShowBlankNodes();
    EXPECT_TRUE(StateOf(doc, 32840).enabled);
    EXPECT_EQ(StateOf(doc, 32840).checked, blank ? 1 : 0);
    doc->OnCmdMsg(32840, CN_COMMAND, nullptr);
    EXPECT_EQ(view->GetShowBlankNodes(), !blank);
    EXPECT_EQ(StateOf(doc, 32840).checked, blank ? 0 : 1);
    EXPECT_FALSE(StateOf(doc, 23803).enabled) << "comments belong to the diagram";

    ASSERT_TRUE(doc->ShowTextOnly());
    EXPECT_FALSE(StateOf(doc, 32840).enabled) << "not with the text shown";
}

// Reload all imports reads the imported documents again: what the import says now is in the model,
// what it said before is gone; the document's own resources stay.
TEST_F(DocViewsTest, ReloadAllImportsReadsTheImportsAgain)
{
    const std::filesystem::path imported = folder / "imported.rdf";
    std::ofstream(imported, std::ios::binary) << ImportedOntology("Old");
    std::string text = ImportingOntology;
    text.replace(text.find("IMPORT"), 6, "file://" + imported.string());
    QoRDFView_SettingsDetails::Instance().OnOpenAction = 1;
    OntoforgeDoc* doc = Open("people.rdf", text);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(HasResource(doc, u"http://example.org/imported#Old"));

    std::ofstream(imported, std::ios::binary | std::ios::trunc) << ImportedOntology("New");
    doc->OnCmdMsg(32856, CN_COMMAND, nullptr);
    EXPECT_TRUE(HasResource(doc, u"http://example.org/Person"));
    EXPECT_TRUE(HasResource(doc, u"http://example.org/imported#New"));
    EXPECT_FALSE(HasResource(doc, u"http://example.org/imported#Old"));
    EXPECT_TRUE(doc->GetModelView()->IsGlobalsMode());
}

// The namespace-imports list changed (the dialog's OK): the documents shown at the RDF and RDFS
// levels read the file listed for a namespace they declare; one at an OWL level does not.
TEST_F(DocViewsTest, ChangedNamespaceImportsReloadTheRDFAndRDFSDocumentsOnly)
{
    auto& entries = QoRDFView_SettingsNSImports::Instance().entries;
    const auto saved = entries;
    entries.clear();
    const std::filesystem::path imported = folder / "extra.rdfs";
    std::ofstream(imported, std::ios::binary) << ImportedOntology("Extra");
    const std::string text = "<?xml version=\"1.0\"?>\n"
                             "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                             "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"\n"
                             "         xmlns:x=\"http://example.org/extra#\">\n"
                             "  <rdfs:Class rdf:about=\"http://example.org/Person\"/>\n"
                             "</rdf:RDF>\n";
    struct Case
    {
        const char* name;
        int level;
        bool reloads;
    };
    const Case cases[] = {{"rdf.rdf", 0, true}, {"rdfs.rdf", 1, true}, {"dl.rdf", 3, false}};
    std::vector<OntoforgeDoc*> docs;
    for (const Case& c : cases)
    {
        OntoforgeDoc* doc = Open(c.name, text);
        ASSERT_NE(doc, nullptr) << c.name;
        ASSERT_TRUE(doc->OnCmdMsg(UINT(32842 + c.level), CN_COMMAND, nullptr));
        ASSERT_EQ(doc->GetModelLevel(), c.level);
        ASSERT_FALSE(HasResource(doc, u"http://example.org/imported#Extra")) << c.name;
        docs.push_back(doc);
    }

    entries.emplace_back(QoString(u"http://example.org/extra#"), QoString::FromUTF8(imported.string()));
    QoReloadRDFDocumentImports(*docTemplate);
    for (size_t i = 0; i < docs.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(HasResource(docs[i], u"http://example.org/imported#Extra"), cases[i].reloads);
        EXPECT_TRUE(HasResource(docs[i], u"http://example.org/Person"));
    }
    entries = saved;
}
