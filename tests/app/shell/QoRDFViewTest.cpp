// The RDF/OWL view on real files: the rebuild from the document's text, the write back, the failed
// reads that must leave the text alone, the undo hooks and the tabs per level; and the view as a
// window: its splitter rows, tab controls and grids, the modes, and edits through the grids.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <wx/uiaction.h>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoRDFView.h"
#include "app/shell/QoRDFViewFontSettings.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "app/shell/QoRDFViewPanes.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "platform/mfc/WinApp.h"
#include "tests/support/TestPaths.h"
#include "rdf/model/QoRDFModel.h"
#include "resources/resource.h"
#include "tests/gui/controls/GridTestSupport.h"
#include "tests/app/shell/RDFViewTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/ShownScrollBar.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"

// Drives an RDF/OWL view from ontology text to rows on screen and back again. The fixture saves a
// text to a temporary file, loads it into a document and hands both to a new view; RebuildModel
// then parses the document's text into a repository, and GetDocumentText or WriteModelToData turn
// the model into text again. A recording receiver keeps what the view reports, so tests can tell a
// refused read or write from a good one. The window tests make that same view a child of a frame,
// after which it owns itself, and they work it with real pointer and key input. Settings shared by
// the whole process, such as colours, fonts and the maximized flag, are changed by some tests and
// put back afterwards.
class RDFViewReceiver : public QoRDFView_RDFMessageReceiver
{
public:
    // Gives the document of the latest SetMessages call, and null until the first one.
    QoDocument* GetDocument() const override { return shownDocument; }
    void SetMessages(QoDocument* document, const QoRDFProblemList* problems) override
    {
        // The whole state is taken over from the latest call except shown, which counts the calls.
        shownDocument = document;
        ++shown;
        // Starting from zero makes errors the count of the latest list, not a sum over the test. A
        // read that succeeds after a failed one can therefore bring it back to 0, and a null list
        // counts as no errors.
        errors = 0;
        if (problems != nullptr)
            for (const QoRDFProblemEntry& entry : *problems)
                errors += entry.kind == QoRDFProblemEntry::KIND_ERROR ? 1 : 0;
    }
    // Nothing is brought to the front here; the request is counted. A test that wants to watch one
    // operation sets forward to 0 first, because an earlier rebuild may have raised it already.
    void ShowReceiver() override { ++forward; }

    QoDocument* shownDocument = nullptr;
    int shown = 0;
    int forward = 0;
    int errors = 0;
};

namespace
{

// The text after the start tag of the root element.
std::string AfterRootTag(const std::string& text)
{
    // A missing root passes npos on, and the text then comes back whole, so a comparison of two
    // such texts still compares everything. The first '>' behind the name counts as the end of the
    // tag, which expects no '>' inside an attribute value. For "<rdf:RDF a='b'>\n<x/>" the result
    // is "\n<x/>".
    const size_t root = text.find("<rdf:RDF");
    const size_t end = root == std::string::npos ? root : text.find('>', root);
    return end == std::string::npos ? text : text.substr(end + 1);
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the line ends as they are in the file, which the comparisons with written
    // text depend on. A file that cannot be opened gives an empty string, so callers check for
    // emptiness before they use the result.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Ends in a slash, so a file name can be appended directly.
const std::string Testdata = std::string(QO_TESTDATA_DIR) + "/ontologies/";
} // namespace

// Makes one storage and one document per test and a view that borrows both. Open may be called
// repeatedly within a test; each call loads new text into the same document and puts a new view in
// place of the old one.
class RDFViewTest : public ::testing::Test
{
protected:
    RDFViewTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    // Paired with the RestartValidator call in TearDown: the validator runs with the XML validator
    // while a test of this fixture is under way and is restarted again behind it.
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override
    {
        // The view goes first because it was given the addresses of the document, the storage and
        // the receiver. The record is then taken off the document while the storage still exists;
        // members are destroyed only after TearDown.
        view.reset();
        document.SetFileRecord(nullptr);
        RestartValidator();
    }

    // Opens text as the document of a fresh view, read from a file named name.
    void Open(const std::string& name, const std::string& text, bool triples = false)
    {
        const std::string path = folder / name;
        // When loading fails this returns from Open before a new view is made, so view keeps
        // whatever it held before.
        ASSERT_NO_FATAL_FAILURE(LoadRDFViewTestDocument(storage, document, path, text));
        // Document, storage and the triples flag are all set before any RebuildModel call, since
        // the rebuild reads through them. The flag chooses N-Triples over RDF/XML, for reading and
        // for writing.
        view = std::make_unique<QoRDFView>();
        view->SetDocument(&document);
        view->SetFileStorage(&storage);
        view->SetProblemReceiver(&receiver);
        view->SetTriples(triples);
        // Imports would be fetched from their servers.
        view->SetOnOpenAction(0);
    }
    std::string DocumentText() const { return Utf8(document.GetText()); }
    // Changes the document's text in memory and neither the file on disk nor the model. The view
    // notices at its next RebuildModel.
    void Type(const std::string& text) { document.SetText(QoString::FromUTF8(text).c_str()); }
    // Counts the resources of the model in the view's context, so it needs a rebuild before it and
    // a view that is still held by the fixture.
    size_t Resources() const { return view->GetDocumentContext()->GetRepository()->GetResources().size(); }

    // Declared first and therefore destroyed last, so the files outlive the storage and the
    // document that were opened on them.
    TempFolder folder;
    QoXMLFileStorage storage;
    RDFViewTestDocument document;
    RDFViewReceiver receiver;
    // Owns the view until OpenWindow releases it to its window; it is empty from then on.
    std::unique_ptr<QoRDFView> view;
};

namespace
{
// One class under a root whose start tag spans two lines. The closing tag starts its own line, so
// a test can insert a further element directly in front of it.
const char* const SmallOntology = "<?xml version=\"1.0\"?>\n"
                                  "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                                  "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n"
                                  "  <owl:Class rdf:about=\"http://example.org/Person\"/>\n"
                                  "</rdf:RDF>\n";
} // namespace

// Both files go through the same storage and document one after the other, each with a new view,
// so the second round also shows that nothing of the first model is left over.
TEST_F(RDFViewTest, OpenedOntologyWritesBackItsOwnText)
{
    for (const char* name : {"foaf.rdf", "skos.rdf"})
    {
        SCOPED_TRACE(name);
        const std::string original = ReadFile(Testdata + name);
        ASSERT_FALSE(original.empty());
        Open(name, original);
        EXPECT_TRUE(view->RebuildModel(true));
        EXPECT_FALSE(view->IsLoadFailed());
        // A low floor instead of an exact count: it shows that the file was really read, because
        // an empty model would also agree with itself in the comparisons below.
        EXPECT_GT(Resources(), 50u);
        QoString text;
        EXPECT_TRUE(view->GetDocumentText(text));
        // The writer puts the root's declarations on one line each; the rest is the file's.
        EXPECT_EQ(AfterRootTag(Utf8(text.View())), AfterRootTag(original));
        // GetDocumentText does more than fill its argument: the text it wrote also becomes the
        // document's text.
        EXPECT_EQ(DocumentText(), Utf8(text.View()));
        // The second call starts from the text the first one left in the document. Equality of the
        // whole text, root tag included, shows that writing settles after one pass and that
        // repeated saves do not keep changing the file.
        QoString again;
        EXPECT_TRUE(view->GetDocumentText(again));
        EXPECT_EQ(Utf8(again.View()), Utf8(text.View()));
    }
}

TEST_F(RDFViewTest, RebuildReadsTheTextAsTypedNotTheFile)
{
    Open("small.rdf", SmallOntology);
    ASSERT_TRUE(view->RebuildModel(true));
    // The class has to be absent at first, or finding it after the second rebuild would prove
    // nothing.
    EXPECT_TRUE(view->GetDocumentContext()
                    ->GetRepository()
                    ->FindResourceByText(u"http://example.org/Animal")
                    .IsNull());
    std::string typed = SmallOntology;
    // The line goes in just ahead of the closing tag. The file in the temporary folder still holds
    // the smaller ontology, so a view that went back to disk would not find Animal below.
    typed.insert(typed.find("</rdf:RDF>"), "  <owl:Class rdf:about=\"http://example.org/Animal\"/>\n");
    Type(typed);
    ASSERT_TRUE(view->RebuildModel(true));
    EXPECT_FALSE(view->GetDocumentContext()
                     ->GetRepository()
                     ->FindResourceByText(u"http://example.org/Animal")
                     .IsNull());
}

// Whatever did not read stays as typed: the empty model writes nothing, and neither the write-back
// nor the text for saving replaces it.
TEST_F(RDFViewTest, UnreadableTextStaysAsTyped)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool triples;
    };
    // In order: tags that do not match, well-formed XML with a foreign root, N-Triples whose
    // second statement has an unclosed literal, and no text at all. The line ends differ on
    // purpose, CRLF, LF and lone CR, so the equality checks also catch a failed read that
    // normalizes them.
    const Case cases[] = {
        {"broken.rdf", "<?xml version=\"1.0\"?>\r\n<rdf:RDF xmlns:rdf=\"x\">\r\n<a></b>\r\n", false},
        {"other.rdf", "<?xml version=\"1.0\"?>\n<html><body/></html>\n", false},
        {"broken.nt", "<http://a> <http://b> <http://c> .\r<http://a> <http://b> \"open .\r", true},
        {"empty.rdf", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open(c.name, c.text, c.triples);
        EXPECT_FALSE(view->RebuildModel(true));
        EXPECT_TRUE(view->IsLoadFailed());
        // Even a failed read leaves a context behind. Its model is empty, which is why the write
        // calls that follow have to refuse: writing it would wipe out what the user typed.
        ASSERT_NE(view->GetDocumentContext(), nullptr);
        EXPECT_FALSE(view->WriteModelToData());
        EXPECT_EQ(DocumentText(), c.text);
        // Filled with other words beforehand, so the comparison shows that GetDocumentText sets
        // its argument to the typed text although it returns false. The empty case would pass
        // unnoticed if the string started out empty.
        QoString text(u"not this");
        EXPECT_FALSE(view->GetDocumentText(text));
        EXPECT_EQ(Utf8(text.View()), c.text);
        EXPECT_EQ(DocumentText(), c.text);
    }
}

TEST_F(RDFViewTest, FailedReadReportsOneErrorAndReadsAgainOnceMended)
{
    // The root uses a prefix that is not declared and the tags do not match, yet the receiver is
    // to hold a single error, not one per symptom.
    Open("broken.rdf", "<?xml version=\"1.0\"?>\n<rdf:RDF>\n<a></b>\n");
    EXPECT_FALSE(view->RebuildModel(true));
    EXPECT_EQ(receiver.errors, 1);
    EXPECT_GT(receiver.forward, 0);
    const QoString why = view->DescribeLoadFailure();
    EXPECT_FALSE(why.IsEmpty());
    // "Unknown parse error." is the answer when no reason is known, as for a document without a
    // record. A text that was read and rejected has to name its own reason.
    EXPECT_NE(why, QoString(u"Unknown parse error."));
    Type(SmallOntology);
    EXPECT_TRUE(view->RebuildModel(true));
    EXPECT_FALSE(view->IsLoadFailed());
    // The receiver lowers its count only when it is handed a new list, so 0 here means that the
    // successful rebuild reported too and the old error no longer stands.
    EXPECT_EQ(receiver.errors, 0);
    QoString text;
    EXPECT_TRUE(view->GetDocumentText(text));
    EXPECT_EQ(AfterRootTag(Utf8(text.View())), AfterRootTag(SmallOntology));
}

TEST_F(RDFViewTest, NTriplesKeepTheirCommentsAndOrder)
{
    // Subject b comes before a and "2" before "1", so a writer that sorted its statements would
    // show. The comment and the empty line carry no triple and can survive only if the written
    // text is built on the typed one.
    const std::string text = "# people\n"
                             "<http://example.org/b> <http://example.org/p> \"2\" .\n"
                             "\n"
                             "<http://example.org/a> <http://example.org/p> \"1\" .\n";
    Open("people.nt", text, true);
    ASSERT_TRUE(view->RebuildModel(true));
    QoString written;
    EXPECT_TRUE(view->GetDocumentText(written));
    EXPECT_EQ(Utf8(written.View()), text);
    // A second write gives the same text.
    EXPECT_TRUE(view->WriteModelToData());
    EXPECT_EQ(DocumentText(), text);
}

TEST_F(RDFViewTest, LevelIsKeptAcrossRebuildsAndStartsAtOWLFull)
{
    Open("small.rdf", SmallOntology);
    ASSERT_TRUE(view->RebuildModel(true));
    // A new view stands at 2 after its first rebuild. The level belongs to the view and not to the
    // model it reads, so the 4 set below has to outlast the model being replaced.
    EXPECT_EQ(view->GetLanguageLevel(), 2);
    view->SetLanguageLevel(4);
    ASSERT_TRUE(view->RebuildModel(true));
    EXPECT_EQ(view->GetLanguageLevel(), 4);
}

namespace
{
// Records the level passed to each hook call, in order, and does not call the base class's
// version.
class LevelHookView : public QoRDFView
{
public:
    void OnLanguageLevelChanged(int32_t level) override { calls.push_back(level); }
    std::vector<int32_t> calls;
};
} // namespace

TEST_F(RDFViewTest, LevelChangeCallsTheHookOnlyAcrossRDFOrRDFS)
{
    Open("small.rdf", SmallOntology);
    auto hooked = std::make_unique<LevelHookView>();
    LevelHookView* hook = hooked.get();
    // The plain view made by Open is destroyed here and the recording one takes its place, without
    // a problem receiver. The raw pointer hook stays valid as long as view keeps this object.
    view = std::move(hooked);
    view->SetDocument(&document);
    view->SetFileStorage(&storage);
    view->SetOnOpenAction(0);
    ASSERT_TRUE(view->RebuildModel(true));
    // The view starts at 2. Going from 2 to 1 calls the hook, and so does 1 to 3, because one side
    // is 1; 3 to 4 stays among the higher levels and is silent; 4 to 0 calls it again. Four
    // changes thus leave three entries.
    view->SetLanguageLevel(1);
    view->SetLanguageLevel(3);
    view->SetLanguageLevel(4);
    view->SetLanguageLevel(0);
    EXPECT_EQ(hook->calls, (std::vector<int32_t>{1, 3, 0}));
}

// The upper row's tabs per level, the lower row per upper tab, and the kept selection.
TEST_F(RDFViewTest, TabsFollowTheLevel)
{
    const std::vector<int32_t> all = {0, 1, 2, 3, 4};
    // Level 0 has the single tab of kind 2, level 1 the first three kinds, and from level 2 on the
    // full row of five.
    const struct
    {
        int32_t level;
        std::vector<int32_t> tabs;
    } levels[] = {{0, {2}}, {1, {0, 1, 2}}, {2, all}, {3, all}, {4, all}};
    for (const auto& c : levels)
        EXPECT_EQ(QoRDFViewUpperTabs(c.level), c.tabs) << c.level;

    // The kinds are numbered through both rows: 0 to 4 are upper tabs, 5 and 6 belong below kind
    // 0, and 7 below kind 1. The other upper kinds have nothing below them.
    EXPECT_EQ(QoRDFViewLowerTabs(0), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(QoRDFViewLowerTabs(1), (std::vector<int32_t>{7}));
    for (int32_t kind : {2, 3, 4})
        EXPECT_TRUE(QoRDFViewLowerTabs(kind).empty()) << kind;

    // Kind 2 is the one tab here whose caption changes. With the last argument true it reads
    // Resources at level 0 and Instances at level 1; with false it reads Resources even at level
    // 3.
    EXPECT_EQ(QoRDFViewTabCaptionId(2, 0, true), unsigned(IDS_RDFVIEW_TAB_RESOURCES));
    EXPECT_EQ(QoRDFViewTabCaptionId(2, 1, true), unsigned(IDS_RDFVIEW_TAB_INSTANCES));
    EXPECT_EQ(QoRDFViewTabCaptionId(2, 3, false), unsigned(IDS_RDFVIEW_TAB_RESOURCES));
    // Tab kinds and grid modes are separate numberings that agree only from 3 on: kind 0 is mode
    // 1, kind 1 is mode 2 and kind 2 is mode 0. A number that is no tab kind, such as 9, gives 8,
    // the mode of a grid without content.
    const int32_t modes[] = {1, 2, 0, 3, 4, 5, 6, 7};
    for (int32_t kind = 0; kind < 8; ++kind)
        EXPECT_EQ(QoRDFViewGridModeOfTab(kind), modes[kind]) << kind;
    EXPECT_EQ(QoRDFViewGridModeOfTab(9), 8);

    // No window has been created here, so tabs, selection and modes have to be kept by the view
    // itself and not read from its controls.
    Open("small.rdf", SmallOntology);
    ASSERT_TRUE(view->RebuildModel(true));
    EXPECT_EQ(view->GetSelectedTab(0), 0);
    EXPECT_EQ(view->GetGridMode(0), 1);
    EXPECT_EQ(view->GetTabs(1), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(view->GetSelectedTab(1), 5);
    EXPECT_EQ(view->GetGridMode(1), 5);

    // Kind 4 has no lower tabs, so the lower grid changes to the empty mode 8 and does not keep
    // the rows of the tab before.
    view->SelectTab(0, 4);
    EXPECT_TRUE(view->GetTabs(1).empty());
    EXPECT_EQ(view->GetGridMode(1), 8);
    // Level 0 has no kind 4, so the selection falls to the one tab left, 2. Going up to level 4
    // brings the five tabs back but not the earlier choice: 2 is still offered and is therefore
    // kept.
    view->SetLanguageLevel(0);
    EXPECT_EQ(view->GetTabs(0), (std::vector<int32_t>{2}));
    EXPECT_EQ(view->GetSelectedTab(0), 2);
    view->SetLanguageLevel(4);
    EXPECT_EQ(view->GetTabs(0).size(), 5u);
    EXPECT_EQ(view->GetSelectedTab(0), 2);
    EXPECT_EQ(view->GetGridMode(0), 0);
}

TEST_F(RDFViewTest, UndoStepsThatRecordNothingLeaveNoTrace)
{
    Open("small.rdf", SmallOntology);
    ASSERT_TRUE(view->RebuildModel(true));
    QoUndoManager* manager = document.GetUndoManager();
    {
        // The block matters: the guard decides at the end of its scope whether the step is kept.
        // This one opened a real QoRDFUndoStep but nothing was put into it, so no entry reaches
        // the manager and the document stays unmodified.
        QoRDFUndoStepBegin empty(view.get());
        ASSERT_TRUE(empty.IsOpen());
        EXPECT_NE(dynamic_cast<QoRDFUndoStep*>(static_cast<morvane::utility::UndoStep*>(empty.GetStep())),
                  nullptr);
    }
    EXPECT_EQ(manager->GetUndoDepth(), 0);
    EXPECT_FALSE(document.modified);
    {
        QoRDFUndoStepBegin edit(view.get());
        ASSERT_TRUE(edit.IsOpen());
        // One part is enough for the step to count as an edit. On leaving the block it is put on
        // the undo stack and the document is marked modified, although no statement of the model
        // has changed.
        edit.GetStep()->NewPart();
    }
    EXPECT_EQ(manager->GetUndoDepth(), 1);
    EXPECT_TRUE(document.modified);
}

TEST_F(RDFViewTest, UndoGuardWithoutViewOpensNothing)
{
    // A null view is allowed. Nothing is opened and GetStep gives null, so code that may lack a
    // view can create the guard and ask IsOpen.
    QoRDFUndoStepBegin none(nullptr);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.GetStep(), nullptr);
}

// A write the writer refuses leaves the text as it stands, and the text for saving says so. A
// predicate without a qualified name cannot be written as RDF/XML: the model is read from
// N-Triples and then written as RDF/XML.
TEST_F(RDFViewTest, RefusedWriteKeepsTheText)
{
    // What follows the last slash is "1", and an XML name may not begin with a digit. The
    // predicate therefore cannot be divided into a namespace and a local name, which an RDF/XML
    // property element needs.
    const std::string text = "<http://example.org/a> <http://example.org/1> \"x\" .\n";
    Open("unsplittable.nt", text, true);
    ASSERT_TRUE(view->RebuildModel(true));
    // Switched after the read: the model is in memory, the document still holds N-Triples, and
    // only the write that follows uses the other format.
    view->SetTriples(false);
    // Cleared so that the count below comes from the refused write and not from the rebuild. The
    // error count needs no such step, as each list replaces it.
    receiver.forward = 0;
    EXPECT_FALSE(view->WriteModelToData());
    EXPECT_GT(receiver.errors, 0);
    EXPECT_GT(receiver.forward, 0);
    EXPECT_EQ(DocumentText(), text);
    QoString out;
    EXPECT_FALSE(view->GetDocumentText(out));
    EXPECT_EQ(Utf8(out.View()), text);
}

TEST_F(RDFViewTest, ADocumentWithoutRecordReadsNothingForAnUnknownReason)
{
    // Put together by hand because Open would load a file and give the document a record, and the
    // missing record is the point of this test.
    view = std::make_unique<QoRDFView>();
    view->SetDocument(&document);
    view->SetFileStorage(&storage);
    EXPECT_FALSE(view->RebuildModel(true));
    EXPECT_TRUE(view->IsLoadFailed());
    EXPECT_EQ(view->DescribeLoadFailure(), QoString(u"Unknown parse error."));
    // The result is false and the argument is set to the document's text, which is empty as
    // nothing was loaded; the "x" has to go.
    QoString out(u"x");
    EXPECT_FALSE(view->GetDocumentText(out));
    EXPECT_TRUE(out.IsEmpty());
}

namespace
{
// Splits at line feeds and drops them. A final line feed adds no empty entry: "a\nb\n" gives two
// lines, and so does "a\nb".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

// A renamed class changes only the lines that name it, and undoing the rename gives the unedited
// text again.
TEST_F(RDFViewTest, RenameWritesOnlyTheLinesNamingIt)
{
    const std::string original = ReadFile(Testdata + "foaf.rdf");
    ASSERT_FALSE(original.empty());
    Open("foaf.rdf", original);
    ASSERT_TRUE(view->RebuildModel(true));
    // The reference is the view's own output before the edit and not the file, because the writer
    // lays out the root tag in its own way. Taking the file would count those lines as changed by
    // the rename.
    QoString unedited;
    ASSERT_TRUE(view->GetDocumentText(unedited));

    QoRDFRepository* repository = view->GetDocumentContext()->GetRepository();
    QoRDFResource person = repository->FindResourceByText(u"http://xmlns.com/foaf/0.1/Person");
    ASSERT_FALSE(person.IsNull());
    {
        // The guard has to close before the depth is checked, since the step reaches the manager
        // at the end of the block. The rename is given the step so that it can record its changes
        // there.
        QoRDFUndoStepBegin step(view.get());
        QoString message;
        SetResourceNameFromText(repository, person, u"http://example.org/Human", step.GetStep(), false,
                                message);
        // The message carries the reason for a refused name, so an empty one means that the rename
        // went through.
        EXPECT_TRUE(message.IsEmpty()) << Utf8(message.View());
    }
    EXPECT_TRUE(document.modified);
    EXPECT_EQ(document.GetUndoManager()->GetUndoDepth(), 1);

    QoString edited;
    ASSERT_TRUE(view->GetDocumentText(edited));
    const std::vector<std::string> before = Lines(Utf8(unedited.View()));
    const std::vector<std::string> after = Lines(Utf8(edited.View()));
    // Lines are compared by position, which makes sense only when none was added or removed, hence
    // the fatal check ahead of the loop.
    ASSERT_EQ(before.size(), after.size());
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
        {
            // A changed line has to have held the old name and to hold the new one now; a line
            // altered for another reason, for instance by reordering, fails on one of the two
            // checks.
            ++changed;
            EXPECT_NE(before[i].find("Person"), std::string::npos) << before[i];
            EXPECT_NE(after[i].find("Human"), std::string::npos) << after[i];
        }
    // Without this a rename that never reached the text would pass, as the loop would have found
    // nothing to check.
    EXPECT_GT(changed, 0u);

    // Undo as the view's Undo runs it: the step backwards, with nothing recorded.
    QoRDFUndoStep::PerformBackwards(static_cast<QoRDFUndoStep*>(document.GetUndoManager()->GetUndoTop()),
                                    nullptr);
    QoString undone;
    ASSERT_TRUE(view->GetDocumentText(undone));
    EXPECT_EQ(Utf8(undone.View()), Utf8(unedited.View()));
}

// --- the view as a window ---

namespace
{
// Gives an empty string for a null node and for one whose term is not a resource, so callers can
// compare with a URI without testing the node first.
std::string URIOf(const QoRDFGUINode& node)
{
    const QoRDFResource resource = node.IsNull() ? QoRDFResource() : QoRDFResource::Of(node.GetResource());
    return resource.IsNull() ? std::string() : Utf8(std::u16string_view(resource.GetURI().c_str()));
}

// Two kinds count as blank: nodes with no identifier at all and nodes that have a node id. A null
// node does not.
bool IsBlank(const QoRDFGUINode& node)
{
    const QoRDFResource resource = node.IsNull() ? QoRDFResource() : QoRDFResource::Of(node.GetResource());
    return !resource.IsNull() && (resource.GetKind() == QoRDFResource::KIND_ANONYMOUS ||
                                  resource.GetKind() == QoRDFResource::KIND_NODE_ID);
}

std::vector<std::string> Texts(const std::vector<QoString>& texts)
{
    std::vector<std::string> out;
    for (const QoString& text : texts)
        out.push_back(Utf8(text.View()));
    return out;
}

// Two classes, one property with Keeper as its domain and Animal as its range, three named
// individuals and one zoo:Animal with no name. The nameless one becomes a blank node, the single
// extra row that appears when blank nodes are shown.
const char* const Zoo = "<?xml version=\"1.0\"?>\n"
                        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                        "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"\n"
                        "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\"\n"
                        "         xmlns:zoo=\"http://example.org/zoo#\">\n"
                        "  <owl:Ontology rdf:about=\"http://example.org/zoo\"/>\n"
                        "  <owl:Class rdf:about=\"http://example.org/zoo#Animal\"/>\n"
                        "  <owl:Class rdf:about=\"http://example.org/zoo#Keeper\"/>\n"
                        "  <owl:ObjectProperty rdf:about=\"http://example.org/zoo#feeds\">\n"
                        "    <rdfs:domain rdf:resource=\"http://example.org/zoo#Keeper\"/>\n"
                        "    <rdfs:range rdf:resource=\"http://example.org/zoo#Animal\"/>\n"
                        "  </owl:ObjectProperty>\n"
                        "  <zoo:Animal rdf:about=\"http://example.org/zoo#rex\"/>\n"
                        "  <zoo:Animal rdf:about=\"http://example.org/zoo#tom\"/>\n"
                        "  <zoo:Keeper rdf:about=\"http://example.org/zoo#ann\"/>\n"
                        "  <zoo:Animal/>\n"
                        "</rdf:RDF>\n";
} // namespace

// Adds a frame window and keeps the view as its child. After OpenWindow the pointer to use is
// window; view is empty, so helpers of the base class that go through view do not apply here.
class RDFViewWindowTest : public RDFViewTest
{
protected:
    void SetUp() override
    {
        RDFViewTest::SetUp();
        // The frame is 900 by 800 pixels (920 - 20 and 820 - 20), the same as OpenWindow's default
        // rectangle, so the view fills it. It is visible because the tests send pointer and key
        // events through the window system.
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"rdf view", WS_POPUP | WS_VISIBLE, CRect(20, 20, 920, 820),
                                   nullptr, 0));
    }
    void TearDown() override
    {
        // The child goes before its frame, and both go before the base class detaches the
        // document's record, which the view was made to work on. Pumping in between lets the
        // events of the destroyed windows run out while the document still exists.
        CloseWindow();
        if (frame.GetSafeHwnd() != nullptr)
            frame.DestroyWindow();
        QoPumpFor(5);
        // This flag is static and so shared by all views. Clearing it here also covers a test that
        // stops early after having set it.
        QoRDFView::SetChildFramesMaximized(false);
        RDFViewTest::TearDown();
    }

    // The document of a fresh view made as a child window of the frame (of rect's size), then read.
    QoRDFView* OpenWindow(const std::string& name, const std::string& text, bool triples = false,
                          CRect rect = CRect(0, 0, 900, 800))
    {
        Open(name, text, triples);
        // Ownership ends here: the view deletes itself together with its window, so a unique_ptr
        // still holding it would delete it a second time.
        window = view.release();
        if (!window->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, rect, &frame, 1))
        {
            window = nullptr;
            ADD_FAILURE() << "the view's window";
            return nullptr;
        }
        // The model is read before OnInitialUpdate, so the first update already has rows to show.
        // The result is only kept, not checked, which leaves it to the test whether a failed read
        // is acceptable.
        rebuilt = window->RebuildModel(true);
        window->OnInitialUpdate();
        // Gives the toolkit time to lay out and paint the new window before a test measures or
        // clicks it.
        QoPumpFor(30);
        return window;
    }
    QoRDFView* OpenFile(const std::string& name, bool triples = false)
    {
        const std::string text = ReadFile(Testdata + name);
        // A missing or empty file gives null without reporting a failure itself; callers assert on
        // the returned pointer.
        if (text.empty())
            return nullptr;
        return OpenWindow(name, text, triples);
    }
    // Does nothing when no view is open, so a test may close its window, open another, and leave
    // the rest to TearDown.
    void CloseWindow()
    {
        // The view deletes itself with its window.
        if (window != nullptr && window->GetSafeHwnd() != nullptr)
            window->DestroyWindow();
        window = nullptr;
    }
    // Gives the grid's own index of the first row that shows uri, or -1. Tests use the sign: at
    // least 0 means that the item is listed, below 0 that it is gone.
    int32_t RowOf(int32_t gridRow, const std::string& uri)
    {
        for (const auto& row : window->GetGrid(gridRow)->GetRows())
            if (URIOf(row.node) == uri)
                return row.index;
        return -1;
    }
    // Selects through the grid's interface without any click and replaces the earlier selection. A
    // missing row is a fatal failure, but that leaves this helper and not the test that called it.
    void SelectRow(int32_t gridRow, const std::string& uri)
    {
        const int32_t row = RowOf(gridRow, uri);
        ASSERT_GE(row, 0) << uri;
        window->GetGrid(gridRow)->SelectOnly(QoGridCellPos{2, row}, false);
        QoPumpFor(10);
    }
    // A set, so the order of the rows and repeated names play no part in comparisons. Blank nodes
    // are left out because they have no URI to compare.
    std::set<std::string> RowURIs(int32_t gridRow)
    {
        std::set<std::string> uris;
        for (const auto& row : window->GetGrid(gridRow)->GetRows())
            if (!IsBlank(row.node))
                uris.insert(URIOf(row.node));
        return uris;
    }
    // Asks the splitter, not the view, so a test can hold the height the view believes in against
    // the one that is really laid out.
    int UpperRowHeight()
    {
        int current = 0;
        int minimum = 0;
        window->GetSplitter()->GetRowInfo(0, current, minimum);
        return current;
    }
    void Resize(int width, int height)
    {
        window->MoveWindow(0, 0, width, height, TRUE);
        QoPumpFor(20);
    }

    CWnd frame;
    // Not owned by the fixture: the object goes away with its window, and CloseWindow sets this to
    // null.
    QoRDFView* window = nullptr;
    // What RebuildModel returned for the latest OpenWindow call.
    bool rebuilt = false;
    wxUIActionSimulator input;
};

// The upper row's tabs and captions per level, and what each upper tab, chosen as the user chooses
// it, leaves in the lower row.
TEST_F(RDFViewWindowTest, TabsPerLevelAndTheLowerRowPerUpperTab)
{
    ASSERT_NE(OpenWindow("zoo.rdf", Zoo), nullptr);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(window->GetSelectedTab(0), 0) << "a new view opens on Classes";
    EXPECT_EQ(window->GetGridMode(0), QO_GLOBALS_CLASSES);
    // The view starts with the two grid rows; the diagram exists from the beginning but is hidden.
    EXPECT_TRUE(window->GetSplitter()->IsWindowVisible());
    EXPECT_FALSE(window->GetDetailsDiagram()->IsWindowVisible());

    const std::vector<std::string> five = {"Classes", "Properties", "Instances", "allDifferent",
                                           "Ontologies"};
    const struct
    {
        int32_t level;
        std::vector<std::string> captions;
    } levels[] = {
        {0, {"Resources"}}, {1, {"Classes", "Properties", "Instances"}}, {2, five}, {3, five}, {4, five}};
    for (const auto& c : levels)
    {
        // The loop begins with level 0, which offers only kind 2, so the selection moves there and
        // stays through the higher levels. The choices below thus start from kind 2 and not from
        // Classes.
        window->SetLanguageLevel(c.level);
        EXPECT_EQ(window->GetTabs(0), QoRDFViewUpperTabs(c.level)) << c.level;
        EXPECT_EQ(Texts(window->GetTabCaptions(0)), c.captions) << c.level;
    }

    // The order makes each choice a real change: kind 2 is selected beforehand, and no entry
    // repeats the one before it.
    const struct
    {
        int32_t kind;
        int32_t upperMode;
        std::vector<std::string> lower;
        int32_t lowerMode;
    } choices[] = {
        {4, QO_GLOBALS_ONTOLOGIES, {}, QO_GLOBALS_EMPTY},
        {0, QO_GLOBALS_CLASSES, {"Instances for Class", "ClassProperties"}, QO_GLOBALS_INSTANCES_FOR_CLASS},
        {1, QO_GLOBALS_PROPERTIES, {"Domains for Property"}, QO_GLOBALS_DOMAINS_FOR_PROPERTY},
        {2, QO_GLOBALS_INSTANCES, {}, QO_GLOBALS_EMPTY},
        {3, QO_GLOBALS_ALL_DIFFERENT, {}, QO_GLOBALS_EMPTY},
    };
    QoRDFView_TabControl* upper = window->GetTabControl(0);
    for (const auto& c : choices)
    {
        SCOPED_TRACE(c.kind);
        // QoChoose takes a position in the row. At level 4 all five upper kinds are present in
        // order, so here the position equals the kind.
        upper->QoChoose(c.kind);
        QoPumpFor(20);
        EXPECT_EQ(window->GetSelectedTab(0), c.kind);
        EXPECT_EQ(window->GetGridMode(0), c.upperMode);
        EXPECT_EQ(Texts(window->GetTabCaptions(1)), c.lower);
        // With lower tabs the first of them is selected; with none the selection is -1 and the
        // grid is empty.
        EXPECT_EQ(window->GetSelectedTab(1), c.lower.empty() ? -1 : QoRDFViewLowerTabs(c.kind).front());
        EXPECT_EQ(window->GetGridMode(1), c.lowerMode);
    }
    // The chosen kind stays across a level that keeps it, and falls to the first tab otherwise.
    window->SetLanguageLevel(0);
    // Kind 3 was chosen last and does not exist at level 0, hence the fall to 2, which level 4
    // then keeps.
    EXPECT_EQ(window->GetSelectedTab(0), 2);
    window->SetLanguageLevel(4);
    EXPECT_EQ(window->GetSelectedTab(0), 2);
    EXPECT_EQ(window->GetGridMode(0), QO_GLOBALS_INSTANCES);
    // The lower row's own tabs set only its grid.
    upper->QoChoose(0);
    QoPumpFor(10);
    // Position 1 of the lower row, not kind 1: below Classes the kinds are 5 and 6, so this picks
    // 6, the class properties.
    window->GetTabControl(1)->QoChoose(1);
    QoPumpFor(10);
    EXPECT_EQ(window->GetGridMode(1), QO_GLOBALS_CLASS_PROPERTIES);
    EXPECT_EQ(window->GetGridMode(0), QO_GLOBALS_CLASSES);
    EXPECT_EQ(window->GetTabs(1).size(), 2u);
}

// The upper row keeps its share of the height through resizes; a drag of the bar sets a new share.
TEST_F(RDFViewWindowTest, RowShareKeptOnResizeAndSetByADrag)
{
    ASSERT_NE(OpenWindow("zoo.rdf", Zoo), nullptr);
    const struct
    {
        int height;
        // At a share of 75 percent, 800 gives 600 and 400 gives 300; 601 gives 450.75, cut to 450.
        // The share has to stay at exactly 75 throughout. If it were worked out anew from the
        // rounded height, 450 of 601, it would drift a little with every resize.
        int upper;
    } before[] = {{800, 600}, {400, 300}, {601, 450}};
    for (const auto& c : before)
    {
        Resize(900, c.height);
        EXPECT_EQ(window->GetRowShare(), 75.0f);
        EXPECT_EQ(window->GetFirstRowHeight(), c.upper) << c.height;
        EXPECT_EQ(UpperRowHeight(), c.upper) << c.height;
    }
    Resize(900, 500);
    // Ending a drag at 200 of 500 pixels makes the share 40 percent. The later heights follow from
    // it: 700 gives 280, and 333 gives 133.2, cut to 133.
    window->GetSplitter()->QoEndRowDrag(200, true);
    QoPumpFor(20);
    EXPECT_EQ(window->GetRowShare(), 40.0f);
    EXPECT_EQ(window->GetFirstRowHeight(), 200);
    EXPECT_FALSE(window->GetSplitter()->IsRowTracked());
    // A refused drag changes nothing.
    window->GetSplitter()->QoEndRowDrag(400, false);
    EXPECT_EQ(window->GetRowShare(), 40.0f);
    for (const auto& [height, upper] : {std::pair{700, 280}, std::pair{333, 133}})
    {
        Resize(900, height);
        EXPECT_EQ(window->GetFirstRowHeight(), upper) << height;
        EXPECT_EQ(UpperRowHeight(), upper) << height;
    }
    // The grids sit below their tabs inside their rows.
    for (int32_t row : {0, 1})
    {
        CRect tabs;
        CRect grid;
        window->GetTabControl(row)->GetWindowRect(&tabs);
        window->GetGrid(row)->GetWindowRect(&grid);
        // The grid has to start some way below the top of the tab control, leaving the tabs
        // visible, and may not reach past its bottom edge.
        EXPECT_GT(grid.top, tabs.top + 5) << row;
        EXPECT_LE(grid.bottom, tabs.bottom) << row;
        EXPECT_GT(grid.Height(), 0) << row;
    }
}

// A grid's place below its tabs is the same at the view's first layout, made before the toolkit has
// placed the tabs' pages, and at every later one.
TEST_F(RDFViewWindowTest, GridsKeepTheirPlaceBelowTheTabsFromTheFirstLayoutOn)
{
    ASSERT_NE(OpenWindow("zoo.rdf", Zoo), nullptr);
    // Measures from the top of the row's own tab control, so the lower row moving down the screen
    // when the height changes does not affect the result.
    auto gridTop = [&](int32_t row)
    {
        CRect tabs;
        CRect grid;
        window->GetTabControl(row)->GetWindowRect(&tabs);
        window->GetGrid(row)->GetWindowRect(&grid);
        return grid.top - tabs.top;
    };
    const int first[] = {gridTop(0), gridTop(1)};
    QoPumpFor(100);
    Resize(900, 700);
    // Back at the opening size after a different one, so a place that is right only after a
    // resize, or only before one, shows up as a difference.
    Resize(900, 800);
    for (int32_t row : {0, 1})
        EXPECT_EQ(gridTop(row), first[row]) << row;
}

// The upper row's first height: 3/5 of the main window's area while child frames are maximized,
// else 3/4 of the parent's height; a view made without a size keeps it until its first resize.
TEST_F(RDFViewWindowTest, DefaultRowHeights)
{
    // The expected heights are worked out from the frame's real client area, which for a popup
    // without borders should be the 800 pixels it was made with, giving 600.
    CRect frameArea;
    frame.GetClientRect(&frameArea);
    CWnd mainWindow;
    ASSERT_TRUE(mainWindow.CreateEx(0, nullptr, u"main", WS_POPUP, CRect(0, 0, 500, 500), nullptr, 0));
    std::unique_ptr<CWinApp> ownApp;
    // The main window is reached through the application object. When the test program has none, a
    // temporary one is made for this test; an existing one is only borrowed and gets its own main
    // window back afterwards.
    if (AfxGetApp() == nullptr)
        ownApp = std::make_unique<CWinApp>(u"test");
    CWnd* const mainBefore = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = &mainWindow;
    const struct
    {
        bool maximized;
        int height;
        // Half as large as a typical window on purpose: 3/5 of 500 is 300, which cannot be
        // mistaken for 3/4 of the frame. The share goes with the rule that was applied, 60 or 75
        // percent.
        float share;
    } cases[] = {{false, frameArea.Height() * 3 / 4, 75.0f}, {true, 500 * 3 / 5, 60.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maximized);
        QoRDFView::SetChildFramesMaximized(c.maximized);
        // The empty rectangle is what makes the view fall back on its defaults; with a size it
        // would divide its own height.
        ASSERT_NE(OpenWindow("zoo.rdf", Zoo, false, CRect(0, 0, 0, 0)), nullptr);
        EXPECT_EQ(window->GetFirstRowHeight(), c.height);
        EXPECT_EQ(window->GetRowShare(), c.share);
        CloseWindow();
        view.reset();
    }
    // The pointer is put back before the temporary application and the main window go away, so it
    // never refers to a destroyed window.
    AfxGetApp()->m_pMainWnd = mainBefore;
    ownApp.reset();
    mainWindow.DestroyWindow();

    // Without a parent: 60 pixels.
    QoRDFView::SetChildFramesMaximized(false);
    Open("zoo.rdf", Zoo);
    window = view.release();
    // A popup of its own instead of a child of the frame. The height is a fixed number here, but
    // the share is already the usual 75 percent, ready for the first real size.
    ASSERT_TRUE(window->CreateEx(0, nullptr, u"", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0));
    EXPECT_EQ(window->GetFirstRowHeight(), 60);
    EXPECT_EQ(window->GetRowShare(), 75.0f);
}

// Choosing a class fills "Instances for Class" and "ClassProperties" below; a property fills
// "Domains for Property"; the rows follow every change of the selection.
TEST_F(RDFViewWindowTest, SelectingAnItemFillsTheLowerRow)
{
    ASSERT_NE(OpenWindow("zoo.rdf", Zoo), nullptr);
    const std::string zoo = "http://example.org/zoo#";
    const struct
    {
        int32_t upperKind;
        const char* selected;
        int32_t lowerKind;
        std::set<std::string> rows;
    } cases[] = {
        {0, "Animal", 5, {zoo + "rex", zoo + "tom"}},
        {0, "Keeper", 5, {zoo + "ann"}},
        {0, "Keeper", 6, {zoo + "feeds"}},
        {0, "Animal", 6, {}},
        {1, "feeds", 7, {zoo + "Keeper"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selected + std::string(" ") + std::to_string(c.lowerKind));
        if (window->GetSelectedTab(0) != c.upperKind)
            window->SelectTab(0, c.upperKind);
        // The lower tab is chosen before the row, so the rows checked below come from the change
        // of selection and not from filling a newly chosen tab.
        window->SelectTab(1, c.lowerKind);
        SelectRow(0, zoo + c.selected);
        EXPECT_EQ(window->GetGridMode(1), QoRDFViewGridModeOfTab(c.lowerKind));
        EXPECT_EQ(RowURIs(1), c.rows);
        // The names and the rows are read through separate calls; both have to describe the same
        // number of entries.
        EXPECT_EQ(window->GetGridRowNames(1).size(), window->GetGrid(1)->GetRows().size());
    }

    // foaf: the properties whose domain is foaf:Person, as rdflib reads the file, are among
    // foaf:Person's class properties.
    CloseWindow();
    ASSERT_NE(OpenFile("foaf.rdf"), nullptr);
    SelectRow(0, "http://xmlns.com/foaf/0.1/Person");
    window->SelectTab(1, 6);
    const std::set<std::string> properties = RowURIs(1);
    // Checked ahead of the Python test, so a machine without python3 still covers this much.
    EXPECT_FALSE(properties.empty());
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    const std::vector<std::string> domains = PythonPeer::Run(
        "import rdflib\n"
        "g = rdflib.Graph().parse(lines[0], format='xml')\n"
        "for p in g.subjects(rdflib.RDFS.domain, rdflib.URIRef('http://xmlns.com/foaf/0.1/Person')):\n"
        "    print(str(p))\n",
        {Testdata + "foaf.rdf"});
    EXPECT_FALSE(domains.empty());
    // Checked in one direction only: each property that rdflib finds has to be listed, while the
    // grid may list more than those with a direct domain statement.
    for (const std::string& property : domains)
        EXPECT_TRUE(properties.count(property)) << property;
}

// The diagram's background is the settings' 100 x 100 gradient repeated over the window: the
// gradient's ends lie at the corners of every tile, for each of the four directions; "Solid" gives
// the first colour alone.
TEST_F(RDFViewWindowTest, DiagramBackgroundIsTheSettingsGradientRepeatedAtItsSize)
{
    ASSERT_NE(OpenWindow("zoo.rdf", Zoo), nullptr);
    QoRDFView_RelDisp* diagram = window->GetDetailsDiagram();
    ASSERT_NE(diagram, nullptr);
    QoRDFView_SettingsDetails& live = QoRDFView_SettingsDetails::Instance();
    // The settings object is shared by the process, so a full copy is kept and assigned back at
    // the end, followed by a rebuild of the bitmap made from it.
    const QoRDFView_SettingsDetails saved = live;
    CRect client;
    diagram->GetClientRect(&client);
    RECT area;
    diagram->GetItemAreaRect(area);
    // Two tiles of 100 pixels must fit each way, as the furthest probe lies at 100 + 99 = 199
    // pixels from the area's corner.
    ASSERT_GE(area.right - area.left, 200);
    ASSERT_GE(area.bottom - area.top, 200);
    const COLORREF first = RGB(200, 40, 0);
    const COLORREF second = RGB(0, 120, 240);
    // Halfway between the two ends, channel by channel: (200 + 0) / 2 = 100, (40 + 120) / 2 = 80
    // and (0 + 240) / 2 = 120. The diagonal directions show it at the two corners that lie off the
    // diagonal.
    const COLORREF middle = RGB(100, 80, 120);
    // The steepest channel changes by 240 over 100 pixels, about 2.4 per pixel, so a corner pixel
    // may miss the pure end colour slightly. A tolerance of 8 allows for that and for rounding and
    // still tells the three colours apart.
    const auto near = [](COLORREF a, COLORREF b)
    {
        return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 8 &&
               std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 8 &&
               std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 8;
    };
    // Orientation 0 runs from left to right, 1 from top to bottom, 2 from the top left to the
    // bottom right, and 3 from the top right to the bottom left. The last case repeats 2 with the
    // solid flag, which has to override the direction.
    const struct
    {
        int32_t orientation;
        bool solid;
        // At the tile's top left, top right, bottom left and bottom right pixels.
        COLORREF corners[4];
    } cases[] = {
        {0, false, {first, second, first, second}},  {1, false, {first, first, second, second}},
        {2, false, {first, middle, middle, second}}, {3, false, {middle, first, second, middle}},
        {2, true, {first, first, first, first}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.orientation) + (c.solid ? " solid" : ""));
        live.BGColor1 = first;
        live.BGColor2 = second;
        live.BGOrientation = c.orientation;
        live.BGSolidColor = c.solid;
        // As the options sheet does when it applies.
        live.UpdateBackgroundBitmap();
        QoMemorySurface surface(client.Width(), client.Height());
        // The diagram draws itself into memory, so windows that overlap it on the screen cannot
        // disturb the pixels.
        diagram->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
        const wxImage image = surface.Image();
        // The first tile's corner holds the diagram's back button: the tiles after it.
        for (const POINT tile : {POINT{100, 0}, POINT{0, 100}, POINT{100, 100}})
        {
            const int x = area.left + tile.x;
            const int y = area.top + tile.y;
            // Tiles are counted from the item area's corner and not from the window's. Adding 99
            // reaches the last pixel of a tile, where the gradient has to be complete just before
            // the next tile starts over.
            const POINT probes[4] = {{x, y}, {x + 99, y}, {x, y + 99}, {x + 99, y + 99}};
            for (int corner = 0; corner < 4; ++corner)
                EXPECT_TRUE(near(QoImagePixel(image, probes[corner].x, probes[corner].y), c.corners[corner]))
                    << "tile " << tile.x << "," << tile.y << " corner " << corner << ": " << std::hex
                    << QoImagePixel(image, probes[corner].x, probes[corner].y);
        }
    }
    live = saved;
    live.UpdateBackgroundBitmap();
}

// A name typed into the upper grid's editor renames the resource in one undo step, by a prefixed
// name and by a full URI; Undo gives the old name back and Redo the new one.
TEST_F(RDFViewWindowTest, RenameInPlaceIsOneUndoStep)
{
    ASSERT_NE(OpenFile("foaf.rdf"), nullptr);
    QoRDFView_GlobalsGrid* grid = window->GetGrid(0);
    QoUndoManager* manager = document.GetUndoManager();
    const std::string foaf = "http://xmlns.com/foaf/0.1/";
    // The first name is typed with a prefix and has to be expanded to the foaf namespace; the
    // second is a full URI that moves the resource to another namespace and is taken as it is.
    const struct
    {
        const char* from;
        const char* typed;
        std::string uri;
    } cases[] = {
        {"Person", "foaf:Human", foaf + "Human"},
        {"Document", "http://example.org/other#Paper", "http://example.org/other#Paper"},
    };
    QoRDFRepository* repository = window->GetDocumentContext()->GetRepository();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const int32_t row = RowOf(0, foaf + c.from);
        ASSERT_GE(row, 0);
        // Taken before each edit, so the check below shows that this one rename added exactly one
        // step on top of the earlier ones.
        const int32_t depth = manager->GetUndoDepth();
        const CRect cell = grid->GetCellRect(QoGridCellPos{3, row}, false);
        QoMovePointerTo(input, *grid, cell.CenterPoint());
        QoPumpFor(30);
        input.MouseDblClick();
        // The double click opens the editor through events, so the test has to wait for it; text
        // sent too early would go elsewhere.
        ASSERT_TRUE(QoPumpUntil([&] { return grid->IsEditing(); }));
        EXPECT_TRUE(window->IsEditing());
        // Selects the old name in the editor so that the typed text replaces it instead of being
        // added to it.
        input.Char('A', wxMOD_CONTROL);
        QoPumpFor(30);
        input.Text(c.typed);
        QoPumpFor(30);
        input.Char(WXK_RETURN);
        ASSERT_TRUE(QoPumpUntil([&] { return !grid->IsEditing(); }));
        QoPumpFor(30);
        EXPECT_EQ(manager->GetUndoDepth(), depth + 1);
        EXPECT_TRUE(document.modified);
        // The repository is checked as well as the grid: a row could show a new name while the
        // model still held the old one.
        EXPECT_TRUE(repository->FindResourceByText(QoString::FromUTF8(foaf + c.from).c_str()).IsNull());
        EXPECT_FALSE(repository->FindResourceByText(QoString::FromUTF8(c.uri).c_str()).IsNull());
        EXPECT_GE(RowOf(0, c.uri), 0);
        EXPECT_LT(RowOf(0, foaf + c.from), 0);
    }
    // Steps come off the stack in reverse, so Document returns first and Person second.
    for (const auto& c : {cases[1], cases[0]})
    {
        window->UndoRedo(true);
        EXPECT_GE(RowOf(0, foaf + c.from), 0) << c.from;
        EXPECT_LT(RowOf(0, c.uri), 0) << c.uri;
    }
    EXPECT_EQ(manager->GetUndoDepth(), 0);
    // With all steps undone the document counts as unmodified again, not merely as changed back.
    EXPECT_FALSE(document.modified);
    // A single redo brings back the oldest undone step, the rename to Human, and marks the
    // document modified once more.
    window->UndoRedo(false);
    EXPECT_GE(RowOf(0, foaf + "Human"), 0);
    EXPECT_TRUE(document.modified);
}

namespace
{
// Every upper tab and both lower tabs of a class list at least two rows.
const char* const Farm = "<?xml version=\"1.0\"?>\n"
                         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                         "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"\n"
                         "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\"\n"
                         "         xmlns:farm=\"http://example.org/farm#\">\n"
                         "  <owl:Ontology rdf:about=\"http://example.org/farm\"/>\n"
                         "  <owl:Ontology rdf:about=\"http://example.org/barn\"/>\n"
                         "  <owl:Class rdf:about=\"http://example.org/farm#Animal\"/>\n"
                         "  <owl:Class rdf:about=\"http://example.org/farm#Farmer\"/>\n"
                         "  <owl:Class rdf:about=\"http://example.org/farm#Food\"/>\n"
                         "  <owl:ObjectProperty rdf:about=\"http://example.org/farm#eats\">\n"
                         "    <rdfs:domain rdf:resource=\"http://example.org/farm#Animal\"/>\n"
                         "  </owl:ObjectProperty>\n"
                         "  <owl:DatatypeProperty rdf:about=\"http://example.org/farm#weight\">\n"
                         "    <rdfs:domain rdf:resource=\"http://example.org/farm#Animal\"/>\n"
                         "  </owl:DatatypeProperty>\n"
                         "  <owl:ObjectProperty rdf:about=\"http://example.org/farm#feeds\">\n"
                         "    <rdfs:domain rdf:resource=\"http://example.org/farm#Farmer\"/>\n"
                         "    <rdfs:domain rdf:resource=\"http://example.org/farm#Food\"/>\n"
                         "  </owl:ObjectProperty>\n"
                         "  <farm:Animal rdf:about=\"http://example.org/farm#cow\"/>\n"
                         "  <farm:Animal rdf:about=\"http://example.org/farm#pig\"/>\n"
                         "  <farm:Farmer rdf:about=\"http://example.org/farm#joe\"/>\n"
                         "  <owl:AllDifferent>\n"
                         "    <owl:distinctMembers rdf:parseType=\"Collection\">\n"
                         "      <farm:Animal rdf:about=\"http://example.org/farm#cow\"/>\n"
                         "      <farm:Animal rdf:about=\"http://example.org/farm#pig\"/>\n"
                         "    </owl:distinctMembers>\n"
                         "  </owl:AllDifferent>\n"
                         "  <owl:AllDifferent>\n"
                         "    <owl:distinctMembers rdf:parseType=\"Collection\">\n"
                         "      <farm:Farmer rdf:about=\"http://example.org/farm#joe\"/>\n"
                         "      <farm:Animal rdf:about=\"http://example.org/farm#cow\"/>\n"
                         "    </owl:distinctMembers>\n"
                         "  </owl:AllDifferent>\n"
                         "</rdf:RDF>\n";
} // namespace

// After the user has chosen another tab, a click on a row other than the selected one selects it and
// gives its grid the focus, in both rows and whichever tab was chosen before: the tabs' pages must
// not come over the grids inside the tab controls. Delete then removes the row clicked.
TEST_F(RDFViewWindowTest, AClickAfterATabChangeSelectsTheRowAndFocusesItsGrid)
{
    ASSERT_NE(OpenWindow("farm.rdf", Farm), nullptr);
    ASSERT_TRUE(rebuilt);
    ASSERT_EQ(window->GetTabs(0).size(), 5u);
    // The order carries meaning: Classes comes directly before the two lower-row choices, because
    // those need the class list above to click Animal in. The last entry returns to Properties for
    // the deletion at the end.
    const struct
    {
        int32_t row;
        int32_t kind;
    } choices[] = {
        {0, QoRDFViewTabProperties},        {0, QoRDFViewTabInstances},  {0, QoRDFViewTabOntologies},
        {0, QoRDFViewTabAllDifferent},      {0, QoRDFViewTabClasses},    {1, QoRDFViewTabClassProperties},
        {1, QoRDFViewTabInstancesForClass}, {0, QoRDFViewTabProperties},
    };
    // Clicks with the real pointer and waits until the grid reports the row as its first selected
    // one. It checks nothing itself, so a click that does not arrive shows in the assertions of
    // the caller.
    auto clickRow = [&](QoRDFView_GlobalsGrid* grid, int32_t row)
    {
        QoMovePointerTo(input, *grid, grid->GetCellRect(QoGridCellPos{2, row}, false).CenterPoint());
        QoPumpFor(20);
        input.MouseClick();
        QoPumpUntil([&] { return grid->HasSelection() && grid->GetFirstSelected().row == row; });
        QoPumpFor(20);
    };
    for (const auto& c : choices)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", tab " << c.kind);
        if (c.row == 1)
        {
            // The lower row lists what belongs to the class selected above.
            clickRow(window->GetGrid(0), RowOf(0, "http://example.org/farm#Animal"));
            ASSERT_EQ(URIOf(window->GetGrid(0)->GetCurrentNode()), "http://example.org/farm#Animal");
        }
        const std::vector<int32_t> kinds = window->GetTabs(c.row);
        // Turns the kind into a position, which is what QoChoose expects. In the lower row kinds 5
        // and 6 are at positions 0 and 1.
        const auto index = std::find(kinds.begin(), kinds.end(), c.kind);
        ASSERT_NE(index, kinds.end());
        window->GetTabControl(c.row)->QoChoose(int(index - kinds.begin()));
        QoPumpFor(30);
        ASSERT_EQ(window->GetSelectedTab(c.row), c.kind);
        QoRDFView_GlobalsGrid* grid = window->GetGrid(c.row);
        ASSERT_GE(grid->GetRows().size(), 2u);
        const int32_t before = grid->HasSelection() ? grid->GetFirstSelected().row : -1;
        // Picks a row that is not selected yet: row 0 if row 1 is selected, otherwise row 1.
        // Clicking the selected row would pass even if the click never reached the grid. At least
        // two rows are needed for this.
        const int32_t target = before == 1 ? 0 : 1;
        clickRow(grid, target);
        ASSERT_TRUE(grid->HasSelection());
        EXPECT_EQ(grid->GetFirstSelected().row, target);
        EXPECT_EQ(CWnd::GetFocus(), grid);
    }
    // The last choice leaves the properties' second row selected by the click.
    QoRDFView_GlobalsGrid* upper = window->GetGrid(0);
    // The URI is read before the deletion, as the row cannot be asked for it afterwards.
    const std::string clicked = URIOf(upper->GetRowNode(upper->GetFirstSelected().row));
    ASSERT_FALSE(clicked.empty());
    EXPECT_TRUE(window->CanDelete());
    window->OnDelete();
    EXPECT_LT(RowOf(0, clicked), 0) << clicked;
    // Depth 1 also shows that all the clicks and tab changes above recorded nothing; the deletion
    // is the only step.
    EXPECT_EQ(document.GetUndoManager()->GetUndoDepth(), 1);
}

namespace
{
// An ontology of 80 classes, C10 to C89 of http://example.org/many#: more rows than a grid shows.
std::string ManyClassesOntology()
{
    std::string text = "<?xml version=\"1.0\"?>\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                       "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n";
    // Starting at 10 gives every name two digits, so the order of the names as text is the same as
    // the order of the numbers.
    for (int k = 10; k < 90; ++k)
        text += "  <owl:Class rdf:about=\"http://example.org/many#C" + std::to_string(k) + "\"/>\n";
    return text + "</rdf:RDF>\n";
}
} // namespace

// The delete button at the right end of the grid's button row takes a press anywhere on it, its
// right half too, while the grid has more rows than it shows: the grid's scroll bar lies beside
// the grid, not over its buttons.
TEST_F(RDFViewWindowTest, TheDeleteButtonTakesAPressAtItsRightEdgeWhileTheGridScrolls)
{
    ASSERT_NE(OpenWindow("many.rdf", ManyClassesOntology()), nullptr);
    ASSERT_TRUE(rebuilt);
    QoRDFView_GlobalsGrid* grid = window->GetGrid(0);
    ASSERT_EQ(grid->GetRows().size(), 80u);
    CRect client;
    grid->GetClientRect(&client);
    // Row -1 is the button row above the data rows, so this rectangle shows where the buttons lie.
    const CRect bar = grid->GetCellRect(QoGridCellPos{0, -1}, false);
    ASSERT_GT(grid->GetCellRect(QoGridCellPos{2, 79}, false).bottom, client.bottom)
        << "the rows must not fit";
    // The button is 20 pixels square at the right end of the row; each press is on its right half.
    ASSERT_GE(bar.Width(), 40);
    // Distances from the right end, all within the last 10 of the button's 20 pixels. They also
    // choose the classes to delete: 2, 5 and 8 give C22, C25 and C28.
    const int offsets[] = {2, 5, 8};
    int undo = 0;
    for (const int offset : offsets)
    {
        const std::string uri = "http://example.org/many#C" + std::to_string(20 + offset);
        SCOPED_TRACE(uri);
        SelectRow(0, uri);
        ASSERT_TRUE(grid->HasSelection());
        // Ten pixels down is the middle of the button's height. The point must also lie in the
        // client area, where a scroll bar placed beside the grid takes nothing away.
        const CPoint press(bar.right - offset, bar.top + 10);
        ASSERT_TRUE(client.PtInRect(press));
        // The pointer comes to the button from the rows, as the user's does, long enough after the
        // last press for this one to be a press of its own, not the second of a double click.
        QoMovePointerTo(input, *grid, CPoint(bar.right - 60, bar.bottom + 40));
        QoPumpFor(600);
        QoMovePointerTo(input, *grid, press);
        QoPumpFor(100);
        input.MouseClick();
        QoPumpUntil([&] { return RowOf(0, uri) < 0; });
        QoPumpFor(20);
        EXPECT_LT(RowOf(0, uri), 0) << "press " << offset << " pixels from the right end";
        // Each press has to add one step of its own, so a press that was lost or counted twice
        // shows at once.
        EXPECT_EQ(document.GetUndoManager()->GetUndoDepth(), ++undo);
    }
    EXPECT_EQ(grid->GetRows().size(), 77u);
}

// Two quick presses on the delete button delete two rows, each its own undo step: the second
// press, which the window system reports as a double click, presses the button again.
TEST_F(RDFViewWindowTest, TwoQuickPressesOnTheDeleteButtonDeleteTwoRows)
{
    ASSERT_NE(OpenWindow("many.rdf", ManyClassesOntology()), nullptr);
    ASSERT_TRUE(rebuilt);
    QoRDFView_GlobalsGrid* grid = window->GetGrid(0);
    ASSERT_EQ(grid->GetRows().size(), 80u);
    const CRect bar = grid->GetCellRect(QoGridCellPos{0, -1}, false);
    const std::string uri = "http://example.org/many#C30";
    SelectRow(0, uri);
    ASSERT_TRUE(grid->HasSelection());
    const CPoint press(bar.right - 10, bar.top + 10);
    QoMovePointerTo(input, *grid, CPoint(bar.right - 60, bar.bottom + 40));
    // A pause long enough that the first press stands alone; the second is meant to pair with it
    // and not with an earlier click.
    QoPumpFor(600);
    QoMovePointerTo(input, *grid, press);
    QoPumpFor(100);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return RowOf(0, uri) < 0; }));
    ASSERT_EQ(grid->GetRows().size(), 79u);
    ASSERT_TRUE(grid->HasSelection()) << "the second press needs a row to delete";
    // Sent with no pause and no pointer movement after the first deletion, so the two presses fall
    // close enough together to be reported as a double click. The deletion must have left some row
    // selected, or the button would have nothing to work on.
    input.MouseClick();
    QoPumpUntil([&] { return grid->GetRows().size() == 78u; });
    QoPumpFor(20);
    EXPECT_EQ(grid->GetRows().size(), 78u);
    EXPECT_EQ(document.GetUndoManager()->GetUndoDepth(), 2);
}

// The grid's scroll bar shows the rows in view and follows the wheel and the keys; a press on its
// trough and a drag of its thumb scroll the grid.
TEST_F(RDFViewWindowTest, TheGridsScrollBarShowsTheRowsInViewAndScrollsThem)
{
    // xdotool supplies the turns of the wheel; the rest of the input goes through the simulator.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    ASSERT_NE(OpenWindow("many.rdf", ManyClassesOntology()), nullptr);
    ASSERT_TRUE(rebuilt);
    QoRDFView_GlobalsGrid* grid = window->GetGrid(0);
    ASSERT_EQ(grid->GetRows().size(), 80u);
    QoPumpFor(50);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(grid->GetScrollInfo(SB_VERT, &info, SIF_ALL));
    // Between 5 and 59 of the 80 rows have to be in view, which leaves room to scroll and a page
    // worth the name at any font size. The page is read once and used for the whole test, so the
    // window is not resized here.
    ASSERT_GT(info.nPage, 4u);
    ASSERT_LT(info.nPage, 60u) << "the rows must not fit";
    const int page = int(info.nPage);
    auto first = [&] { return grid->GetFirstVisible().row; };
    // What the bar shows against the rows in view.
    auto expectBarAt = [&](int32_t row, const char* after)
    {
        SCOPED_TRACE(after);
        const QoShownScrollBar bar = QoVerticalScrollBarOf(*grid);
        ASSERT_TRUE(bar.shown);
        EXPECT_EQ(bar.range, info.nMax - info.nMin + 1);
        EXPECT_EQ(bar.page, page);
        EXPECT_EQ(bar.value, row);
        const int thumb = bar.thumbBottom - bar.thumbTop;
        EXPECT_NEAR(thumb, bar.TroughLength() * page / bar.range, 3);
        EXPECT_NEAR(bar.thumbTop, bar.troughTop + (bar.TroughLength() - thumb) * row / (bar.range - page), 3);
    };
    expectBarAt(0, "opening");

    CRect client;
    grid->GetClientRect(&client);
    QoMovePointerTo(input, *grid, CPoint(client.Width() / 2, client.Height() / 2));
    // Under X11 button 5 is the wheel turned down. Two notches have to lead to row 6, so one notch
    // moves the grid by three rows.
    ASSERT_EQ(std::system("xdotool click --repeat 2 --delay 40 5 >/dev/null 2>&1"), 0);
    ASSERT_TRUE(QoPumpUntil([&] { return first() == 6; }, 2000)) << first();
    QoPumpFor(30);
    expectBarAt(6, "two notches of the wheel down");

    grid->SetFocus();
    QoPumpFor(30);
    input.Char(WXK_END, wxMOD_CONTROL);
    // The furthest row that can be first leaves a full page below it: with a page of 20 that is
    // row 60, and the thumb then touches the end of the trough.
    ASSERT_TRUE(QoPumpUntil([&] { return first() == 80 - page; }, 1000)) << first();
    QoPumpFor(30);
    expectBarAt(80 - page, "Ctrl+End");
    EXPECT_NEAR(QoVerticalScrollBarOf(*grid).thumbBottom, QoVerticalScrollBarOf(*grid).troughBottom, 3);
    input.Char(WXK_HOME, wxMOD_CONTROL);
    ASSERT_TRUE(QoPumpUntil([&] { return first() == 0; }, 1000)) << first();
    QoPumpFor(30);
    expectBarAt(0, "Ctrl+Home");
    // The current row goes a page down each time, the rows once it leaves them.
    input.Char(WXK_PAGEDOWN);
    QoPumpFor(50);
    input.Char(WXK_PAGEDOWN);
    // Only some movement is asked for, because the exact row depends on the page; the bar is then
    // held against whatever row the grid reports.
    ASSERT_TRUE(QoPumpUntil([&] { return first() > 0; }, 1000));
    QoPumpFor(30);
    expectBarAt(first(), "Page Down twice");
    for (int k = 0; k < 3; ++k)
        input.Char(WXK_DOWN);
    QoPumpFor(100);
    expectBarAt(first(), "Down three times");

    // A press on the trough above the thumb scrolls a page up (where the toolkit's setting does not
    // send the thumb to the pointer instead).
    GtkSettings* settings = gtk_settings_get_default();
    gboolean warps = FALSE;
    // The setting belongs to the toolkit and so to the whole process. Its value is kept and put
    // back after both kinds of press have been tried.
    g_object_get(settings, "gtk-primary-button-warps-slider", &warps, nullptr);
    g_object_set(settings, "gtk-primary-button-warps-slider", FALSE, nullptr);
    QoShownScrollBar bar = QoVerticalScrollBarOf(*grid);
    int32_t before = first();
    input.MouseMove(bar.x, bar.TroughAt(0.05));
    QoPumpFor(300);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return first() < before; }, 1000));
    QoPumpFor(300);
    EXPECT_GE(before - first(), page - 1) << "a page, less the row kept in view";
    EXPECT_LE(before - first(), page);
    expectBarAt(first(), "a press on the trough");
    // Where the setting sends the thumb to the pointer, a press near the trough's end shows the last rows.
    g_object_set(settings, "gtk-primary-button-warps-slider", TRUE, nullptr);
    bar = QoVerticalScrollBarOf(*grid);
    input.MouseMove(bar.x, bar.TroughAt(0.95));
    QoPumpFor(600);
    input.MouseClick();
    // The result of the wait is not checked here, so that the setting is put back first; the row
    // is compared after that.
    QoPumpUntil([&] { return first() == 80 - page; }, 1000);
    QoPumpFor(300);
    g_object_set(settings, "gtk-primary-button-warps-slider", warps, nullptr);
    EXPECT_EQ(first(), 80 - page);
    expectBarAt(first(), "a press on the trough that sends the thumb to the pointer");

    // A drag of the thumb to the top brings the first row into view, the rows following the thumb.
    bar = QoVerticalScrollBarOf(*grid);
    before = first();
    ASSERT_GT(before, 0);
    input.MouseMove(bar.x, bar.ThumbMiddle());
    QoPumpFor(300);
    input.MouseDown();
    QoPumpFor(100);
    std::vector<int32_t> passed;
    for (int step = 1; step <= 8; ++step)
    {
        // Eight equal steps lead from the middle of the thumb to the top of the trough, all
        // reckoned from the position before the drag. The two extra pixels carry the last step
        // past the end, so rounding cannot leave the grid at row 1.
        input.MouseMove(bar.x, bar.ThumbMiddle() - step * (bar.ThumbMiddle() - bar.troughTop) / 8 - 2);
        QoPumpFor(40);
        passed.push_back(first());
    }
    input.MouseUp();
    QoPumpFor(100);
    EXPECT_LT(passed.front(), before) << "the rows follow the thumb while it is dragged";
    // Read backwards the rows have to be in ascending order, which means that no step of the drag
    // moved the grid down again.
    EXPECT_TRUE(std::is_sorted(passed.rbegin(), passed.rend()));
    EXPECT_EQ(first(), 0);
    expectBarAt(0, "a drag of the thumb to the top");
}

// Delete removes every selected row of the upper grid in one undo step; Undo brings them all back.
TEST_F(RDFViewWindowTest, DeleteSelectedRowsInOneStep)
{
    ASSERT_NE(OpenWindow("zoo.rdf", Zoo), nullptr);
    window->SelectTab(0, 2);
    const std::string zoo = "http://example.org/zoo#";
    QoRDFView_GlobalsGrid* grid = window->GetGrid(0);
    SelectRow(0, zoo + "rex");
    // The last argument adds the cell to the selection. The first row was selected alone, so three
    // rows are selected when Delete runs, and the depth of 1 shows that they are not deleted one
    // step at a time.
    grid->SelectCell(QoGridCellPos{2, RowOf(0, zoo + "tom")}, true);
    grid->SelectCell(QoGridCellPos{2, RowOf(0, zoo + "ann")}, true);
    window->OnDelete();
    EXPECT_EQ(document.GetUndoManager()->GetUndoDepth(), 1);
    for (const char* name : {"rex", "tom", "ann"})
        EXPECT_LT(RowOf(0, zoo + name), 0) << name;
    window->UndoRedo(true);
    for (const char* name : {"rex", "tom", "ann"})
        EXPECT_GE(RowOf(0, zoo + name), 0) << name;
}

// The diagram's show-blank-nodes flag refills both grids; the namespace colours and the name font
// of the view settings reach the grids' cells.
TEST_F(RDFViewWindowTest, BlankNodesAndSettingsReachTheGrids)
{
    ASSERT_NE(OpenWindow("zoo.rdf", Zoo), nullptr);
    window->SelectTab(0, 0);
    SelectRow(0, "http://example.org/zoo#Animal");
    window->SelectTab(0, 2);
    const size_t named = window->GetGrid(0)->GetRows().size();
    // The rows and the distinct named URIs are equal in number, so no blank node and no repeated
    // name is among them.
    EXPECT_EQ(named, RowURIs(0).size()) << "no blank node while they are hidden";
    window->SetShowBlankNodes(true);
    EXPECT_TRUE(window->GetShowBlankNodes());
    // One more row, the zoo:Animal without a name.
    EXPECT_EQ(window->GetGrid(0)->GetRows().size(), named + 1);
    window->SetShowBlankNodes(false);
    EXPECT_EQ(window->GetGrid(0)->GetRows().size(), named);

    const bool comments = window->GetShowComments();
    window->SetShowComments(!comments);
    EXPECT_EQ(window->GetShowComments(), !comments);

    // A reference into the settings shared by the process; the copy beside it is what gets put
    // back once the colours have been read.
    auto& colours = QoRDFView_SettingsDetails::Instance().namespaceColors;
    const auto coloursBefore = colours;
    colours[QoString(u"http://example.org/zoo#")] = RGB(10, 200, 30);
    COLORREF colour = 0;
    EXPECT_TRUE(window->GetNamespaceColor(QoSymbol(u"http://example.org/zoo#"), colour));
    EXPECT_EQ(colour, RGB(10, 200, 30));
    // A namespace without an entry gives false, so a caller can tell a missing colour from a black
    // one.
    EXPECT_FALSE(window->GetNamespaceColor(QoSymbol(u"http://example.org/other#"), colour));
    const int32_t rex = RowOf(0, "http://example.org/zoo#rex");
    ASSERT_GE(rex, 0);
    // No row is to be selected while the colour is read, so that the value can come from the
    // namespace and not from a highlighted row.
    window->GetGrid(0)->ClearSelection();
    auto* model = static_cast<QoRDFView_GlobalsGridCell*>(window->GetGrid(0)->GetCellProvider());
    EXPECT_EQ(model->GetRulesView().GetBackColor(QoGridCellPos{2, rex}), RGB(10, 200, 30));
    colours = coloursBefore;

    QoRDFViewFontSettings::Entry& name = QoRDFViewFontSettings::Instance().GetEntry(0);
    const COLORREF nameBefore = name.color;
    name.color = RGB(120, 0, 60);
    // Changing the entry alone does not reach the grids; this call hands the new colour to both of
    // them.
    window->RefreshGrids();
    EXPECT_EQ(window->GetGrid(0)->GetNameColor(), RGB(120, 0, 60));
    EXPECT_EQ(window->GetGrid(1)->GetNameColor(), RGB(120, 0, 60));
    name.color = nameBefore;
}

// Details mode shows one item; back in globals mode its tab is chosen and its row selected. A
// detached node changes nothing.
TEST_F(RDFViewWindowTest, ShowDetailsAndBackToGlobals)
{
    ASSERT_NE(OpenWindow("zoo.rdf", Zoo), nullptr);
    window->SelectTab(0, 4);
    const int32_t row = RowOf(0, "http://example.org/zoo");
    ASSERT_GE(row, 0);
    const QoRDFGUINode ontology = window->GetGrid(0)->GetRowNode(row);
    // Leaves the ontologies tab again on purpose. The way back from the details then has to choose
    // kind 4 itself, and the check on the selected tab cannot pass by chance.
    window->SelectTab(0, 0);

    window->ShowDetails(QoRDFGUINode());
    EXPECT_TRUE(window->IsGlobalsMode());

    window->ShowDetails(ontology);
    QoPumpFor(20);
    EXPECT_FALSE(window->IsGlobalsMode());
    EXPECT_TRUE(window->GetDetailsDiagram()->IsWindowVisible());
    EXPECT_FALSE(window->GetSplitter()->IsWindowVisible());
    EXPECT_EQ(window->GetDetailsDiagram()->GetRootText(), ontology->GetDisplayText());
    CRect view;
    CRect diagram;
    window->GetClientRect(&view);
    window->GetDetailsDiagram()->GetClientRect(&diagram);
    // In details mode the diagram takes the whole client area, as the splitter is hidden.
    EXPECT_EQ(diagram.Size(), view.Size());

    window->ShowGlobals(true);
    QoPumpFor(20);
    EXPECT_TRUE(window->IsGlobalsMode());
    EXPECT_TRUE(window->GetSplitter()->IsWindowVisible());
    EXPECT_FALSE(window->GetDetailsDiagram()->IsWindowVisible());
    EXPECT_EQ(window->GetSelectedTab(0), 4);
    EXPECT_EQ(URIOf(window->GetGrid(0)->GetCurrentNode()), "http://example.org/zoo");

    // A problem about a property leads to its row under "Properties".
    const QoRDFResource feeds =
        window->GetDocumentContext()->GetRepository()->FindResourceByText(u"http://example.org/zoo#feeds");
    ASSERT_FALSE(feeds.IsNull());
    // Works from the resource alone: the view finds the tab that lists it, chooses that tab,
    // selects the row and returns its node.
    const QoRDFGUINode target = window->GoToProblemNode(feeds);
    EXPECT_EQ(URIOf(target), "http://example.org/zoo#feeds");
    EXPECT_EQ(window->GetSelectedTab(0), 1);
    EXPECT_EQ(URIOf(window->GetGrid(0)->GetCurrentNode()), "http://example.org/zoo#feeds");
    // A symbol that is no resource has no row to go to, and the answer is a null node.
    EXPECT_TRUE(window->GoToProblemNode(QoSymbol(u"plain text")).IsNull());
}

namespace
{
// Per document, level and upper tab: the named resources the tab must list ("N"), the number of
// all-different sets ("A"), and the resources whose types explain a difference ("C").
const char rowsProgram[] = R"PY(
import rdflib, re
from rdflib import URIRef, BNode
R = 'http://www.w3.org/1999/02/22-rdf-syntax-ns#'
S = 'http://www.w3.org/2000/01/rdf-schema#'
O = 'http://www.w3.org/2002/07/owl#'
X = 'http://www.w3.org/2001/XMLSchema#'
def names(ns, text): return [ns + n for n in text.split()]
vocabulary_properties = set(
    names(R, 'type value first rest subject predicate object') +
    names(S, 'domain range subClassOf subPropertyOf member label comment seeAlso isDefinedBy') +
    names(O, 'allValuesFrom someValuesFrom hasValue cardinality maxCardinality minCardinality complementOf '
             'differentFrom disjointWith distinctMembers equivalentClass equivalentProperty intersectionOf '
             'inverseOf oneOf onProperty sameAs unionOf versionInfo imports priorVersion '
             'backwardCompatibleWith incompatibleWith'))
vocabulary = vocabulary_properties | set(
    names(R, 'Property Statement List nil Seq Bag Alt _n') +
    names(S, 'Resource Datatype Class Container ContainerMembershipProperty Literal') +
    names(O, 'Thing Nothing AllDifferent AnnotationProperty Class DataRange DatatypeProperty DeprecatedClass '
             'DeprecatedProperty FunctionalProperty InverseFunctionalProperty ObjectProperty Ontology '
             'OntologyProperty Restriction SymmetricProperty TransitiveProperty'))
membership = re.compile(re.escape(R) + '_[1-9][0-9]*$')
def built_in(term, level):
    t = str(term)
    return t in vocabulary or membership.match(t) is not None or (level != 0 and t.startswith(X))
def typed(g, types):
    values = ' '.join('<%s>' % t for t in types)
    return {row[0] for row in g.query('SELECT DISTINCT ?x WHERE { ?x <%stype> ?t . VALUES ?t { %s } }' % (R, values))}
CLASS = {1: [S + 'Class'], 2: [S + 'Class', O + 'Class', O + 'Restriction'], 3: [O + 'Class', O + 'Restriction']}
PROPERTY = {1: [R + 'Property'],
            2: [R + 'Property'] + names(O, 'ObjectProperty DatatypeProperty AnnotationProperty OntologyProperty'),
            3: names(O, 'ObjectProperty DatatypeProperty AnnotationProperty OntologyProperty')}
NOT_INSTANCE = {1: [R + 'Property', S + 'Datatype', S + 'Class'],
                2: [R + 'Property', S + 'Datatype', S + 'Class'] +
                   names(O, 'AllDifferent AnnotationProperty Class DataRange DatatypeProperty ObjectProperty '
                            'Ontology OntologyProperty Restriction')}
for number, path in enumerate(lines):
    g = rdflib.Graph().parse(path, format='nt' if path.endswith('.nt') else 'xml')
    everything = {r[0] for r in g.query('SELECT DISTINCT ?x WHERE { { ?x ?p ?o } UNION { ?s ?x ?o } UNION '
                                        '{ ?s ?p ?x FILTER(!isLiteral(?x)) } }')}
    for term in everything:
        if isinstance(term, URIRef):
            types = [str(t) for t in g.objects(term, URIRef(R + 'type'))]
            if any(t in vocabulary_properties for t in types):
                print('C', number, str(term).encode().hex(), 'typed-as-vocabulary-property')
            if any(t.startswith(X) for t in types):
                print('C', number, str(term).encode().hex(), 'typed-as-xml-schema-datatype')
    for level in range(5):
        ruled = min(level, 3)
        listed = {0: typed(g, CLASS[ruled]) if level else set(),
                  1: typed(g, PROPERTY[ruled]) if level else set(),
                  2: everything - (typed(g, NOT_INSTANCE[min(level, 2)]) if level else set()),
                  4: typed(g, [O + 'Ontology']) if level >= 2 else set()}
        for tab, found in listed.items():
            for term in found:
                if isinstance(term, BNode):
                    continue
                if tab in (2, 4) and built_in(term, level):
                    continue
                if tab in (0, 1) and str(term) in vocabulary:
                    continue
                print('N', number, level, tab, str(term).encode().hex())
        print('A', number, level, len(typed(g, [O + 'AllDifferent'])) if level >= 2 else 0)
)PY";
} // namespace

// The rows of every upper tab at every level, blank nodes hidden, against python3-rdflib's SPARQL
// over the rdf:type statements that the level counts. Differences with a known cause are counted
// and printed; any other fails.
TEST_F(RDFViewWindowTest, TabRowsEqualSPARQLAtEveryLevel)
{
    const std::vector<std::string> names = {"foaf.rdf", "skos.rdf", "dcterms.rdf",
                                            "schemaorg-current-https.rdf", "foaf.nt"};
    std::vector<std::string> files;
    for (const std::string& name : names)
        files.push_back(Testdata + name);
    for (const std::string& file : files)
        if (!std::filesystem::exists(file))
            QO_SKIP_OR_FAIL_UNDER_CI() << "missing test data: " << file;
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    // One Python run covers all files, which are known from here on by their position in the list.
    // The output lines are "N document level tab uri", "A document level count" and "C document
    // uri cause". URIs travel as hex, so no character in them can break the splitting at spaces.
    const std::vector<std::string> output = PythonPeer::Run(rowsProgram, files);

    // document -> level -> tab -> URIs; document -> level -> all-different sets; causes by URI.
    std::map<size_t, std::map<int, std::map<int, std::set<std::string>>>> expected;
    std::map<size_t, std::map<int, size_t>> allDifferent;
    std::map<size_t, std::map<std::string, std::string>> causes;
    for (const std::string& line : output)
    {
        std::istringstream in(line);
        std::string tag;
        // Hides the fixture's document inside this loop; here it is the number of a file, as it is
        // in the loop over names below.
        size_t document = 0;
        in >> tag >> document;
        if (tag == "C")
        {
            std::string uri, cause;
            in >> uri >> cause;
            causes[document][PythonPeer::BytesFromHex(uri)] = cause;
            continue;
        }
        int level = 0;
        in >> level;
        if (tag == "A")
            in >> allDifferent[document][level];
        else
        {
            int tab = 0;
            std::string uri;
            in >> tab >> uri;
            expected[document][level][tab].insert(PythonPeer::BytesFromHex(uri));
        }
    }

    // Cause and tab together form the key; the value holds the number of differences and the first
    // of them as an example.
    std::map<std::string, std::pair<size_t, std::string>> explained;
    size_t compared = 0;
    for (size_t document = 0; document < names.size(); ++document)
    {
        CloseWindow();
        ASSERT_NE(OpenFile(names[document], names[document].ends_with(".nt")), nullptr);
        ASSERT_TRUE(rebuilt) << names[document];
        // The Python program leaves out blank nodes, so the grid has to hide them for the two
        // lists to agree.
        ASSERT_FALSE(window->GetShowBlankNodes());
        for (int level = 0; level <= 4; ++level)
        {
            window->SetLanguageLevel(level);
            for (int32_t tab : window->GetTabs(0))
            {
                SCOPED_TRACE(names[document] + " level " + std::to_string(level) + " tab " +
                             std::to_string(tab));
                window->SelectTab(0, tab);
                ASSERT_EQ(window->GetGridMode(0), QoRDFViewGridModeOfTab(tab));
                const std::vector<QoString> shown = window->GetGridRowNames(0);
                ASSERT_EQ(shown.size(), window->GetGrid(0)->GetRows().size());
                // Only the number of sets is compared, not their members or names. The continue
                // also keeps this tab out of the count of compared tabs.
                if (tab == QoRDFViewTabAllDifferent)
                {
                    EXPECT_EQ(shown.size(), allDifferent[document][level]);
                    continue;
                }
                const std::set<std::string> listed = RowURIs(0);
                // If the program printed nothing for this tab, the lookup creates an empty set,
                // and any row the view lists then counts as a difference.
                const std::set<std::string>& wanted = expected[document][level][tab];
                std::vector<std::pair<std::string, const char*>> differences;
                // Both directions are needed: this loop finds rows the view misses, the next one
                // rows it should not have.
                for (const std::string& uri : wanted)
                    if (!listed.count(uri))
                        differences.push_back({uri, "unlisted"});
                for (const std::string& uri : listed)
                    if (!wanted.count(uri))
                        differences.push_back({uri, "listed without a type the tab names"});
                for (const auto& [uri, how] : differences)
                {
                    // A difference is let through only if the program named a cause for this very
                    // URI in this document; otherwise the test fails and says which way the lists
                    // differ.
                    const auto cause = causes[document].find(uri);
                    if (cause == causes[document].end())
                    {
                        ADD_FAILURE() << how << ": " << uri;
                        continue;
                    }
                    auto& [count, example] = explained[cause->second + " (tab " + std::to_string(tab) + ")"];
                    if (count++ == 0)
                        example = uri + " in " + names[document] + " at level " + std::to_string(level);
                }
                // Per document this adds 1 tab at level 0, 3 at level 1 and 4 at each of the
                // levels 2 to 4, that is 16, or 80 for the five files.
                ++compared;
            }
        }
    }
    std::printf("tabs compared: %zu\n", compared);
    for (const auto& [cause, seen] : explained)
        std::printf("difference by cause %s: %zu, e.g. %s\n", cause.c_str(), seen.first, seen.second.c_str());
}

namespace
{
// Keeps the messages the view would show to the user, so a test can count them without a dialog
// opening.
class MessageView : public QoRDFView
{
public:
    void ShowActionMessage(const QoString& message) override { messages.push_back(Utf8(message.View())); }
    std::vector<std::string> messages;
};
} // namespace

// A rename the model refuses leaves no undo step, no change and an unmodified document, and says
// why; one it accepts is one step. The grids work before the view has a window.
TEST_F(RDFViewTest, RefusedRenameLeavesNoStep)
{
    Open("zoo.rdf", Zoo);
    auto made = std::make_unique<MessageView>();
    MessageView* messages = made.get();
    view = std::move(made);
    view->SetDocument(&document);
    view->SetFileStorage(&storage);
    view->SetOnOpenAction(0);
    ASSERT_TRUE(view->RebuildModel(true));
    ASSERT_EQ(view->GetGridMode(0), QO_GLOBALS_CLASSES);
    // Taken from the grid's rows, which are filled although no window exists. The same node is
    // used for the refused rename and for the accepted one, so the refusal must not leave it
    // detached.
    QoRDFGUINode keeper;
    for (const auto& row : view->GetGrid(0)->GetRows())
        if (URIOf(row.node) == "http://example.org/zoo#Keeper")
            keeper = row.node;
    ASSERT_FALSE(keeper.IsNull());
    QoUndoManager* manager = document.GetUndoManager();

    // Animal already names another class, so the rename is turned down: the call gives false,
    // exactly one message appears, and node, undo stack and document are as they were.
    EXPECT_FALSE(view->RunActionAt(keeper, 1, QoString(u"http://example.org/zoo#Animal"), true));
    EXPECT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(manager->GetUndoDepth(), 0);
    EXPECT_FALSE(document.modified);
    EXPECT_EQ(URIOf(keeper), "http://example.org/zoo#Keeper");

    EXPECT_TRUE(view->RunActionAt(keeper, 1, QoString(u"http://example.org/zoo#Warden"), true));
    EXPECT_EQ(manager->GetUndoDepth(), 1);
    EXPECT_TRUE(document.modified);
    std::vector<std::string> names = Texts(view->GetGridRowNames(0));
    // The grid shows the name with the prefix the document declares for the namespace, not the
    // full URI that was passed in.
    EXPECT_NE(std::find(names.begin(), names.end(), "zoo:Warden"), names.end())
        << ::testing::PrintToString(names);
    // Undoing the only step restores the shown name and also clears the document's modified state.
    view->UndoRedo(true);
    names = Texts(view->GetGridRowNames(0));
    EXPECT_NE(std::find(names.begin(), names.end(), "zoo:Keeper"), names.end())
        << ::testing::PrintToString(names);
    EXPECT_FALSE(document.modified);
}
