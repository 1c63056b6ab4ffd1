// The RDF/OWL view's model half on real files: the rebuild from the document's text, the write
// back, the failed reads that must leave the text alone, the undo hooks and the tabs per level.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoRDFView.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "resources/resource.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"

class RDFViewTextDocument : public QoXMLDocument
{
public:
    RDFViewTextDocument() : QoXMLDocument(nullptr) {}
    QoString GetPathName() const override { return QoString(); }
    QoXMLView* GetActiveView() override { return nullptr; }
    QoString GetTitle() const override { return QoString(); }
    bool OpenDocument(const QoString&) override { return true; }
    void CloseDocument() override {}
    bool IsModified() const override { return modified; }
    void SetModified(bool on) override { modified = on; }
    bool OnOpened(bool, bool, int) override { return true; }

    bool modified = false;
};

class RDFViewReceiver : public QoRDFView_RDFMessageReceiver
{
public:
    QoDocument* GetDocument() const override { return shownDocument; }
    void SetMessages(QoDocument* document, const QoRDFProblemList* problems) override
    {
        shownDocument = document;
        ++shown;
        errors = 0;
        if (problems != nullptr)
            for (const QoRDFProblemEntry& entry : *problems)
                errors += entry.kind == QoRDFProblemEntry::KIND_ERROR ? 1 : 0;
    }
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
    const size_t root = text.find("<rdf:RDF");
    const size_t end = root == std::string::npos ? root : text.find('>', root);
    return end == std::string::npos ? text : text.substr(end + 1);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

const std::string Testdata = std::string(QO_TESTDATA_DIR) + "/ontologies/";
} // namespace

class RDFViewTest : public ::testing::Test
{
protected:
    RDFViewTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override
    {
        view.reset();
        document.SetFileRecord(nullptr);
        RestartValidator();
    }

    // Opens text as the document of a fresh view, read from a file named name.
    void Open(const std::string& name, const std::string& text, bool triples = false)
    {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        QoXMLFileError error;
        QoXMLFileStorageRecord* record = nullptr;
        QoTextFrameBuffer buffer;
        storage.LoadTextBuffer(buffer, QoString::FromUTF8(path).c_str(), error, &record, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(record, nullptr);
        document.SetFileRecord(record);
        ASSERT_TRUE(document.LoadData(nullptr));
        view = std::make_unique<QoRDFView>();
        view->SetDocument(&document);
        view->SetFileStorage(&storage);
        view->SetProblemReceiver(&receiver);
        view->SetTriples(triples);
        // Imports would be fetched from their servers.
        view->SetOnOpenAction(0);
    }
    std::string DocumentText() const { return Utf8(document.GetText()); }
    void Type(const std::string& text) { document.SetText(QoString::FromUTF8(text).c_str()); }
    size_t Resources() const { return view->GetDocumentContext()->GetRepository()->GetResources().size(); }

    TempFolder folder;
    QoXMLFileStorage storage;
    RDFViewTextDocument document;
    RDFViewReceiver receiver;
    std::unique_ptr<QoRDFView> view;
};

namespace
{
const char* const SmallOntology = "<?xml version=\"1.0\"?>\n"
                                  "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                                  "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n"
                                  "  <owl:Class rdf:about=\"http://example.org/Person\"/>\n"
                                  "</rdf:RDF>\n";
} // namespace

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
        EXPECT_GT(Resources(), 50u);
        QoString text;
        EXPECT_TRUE(view->GetDocumentText(text));
        // The writer puts the root's declarations on one line each; the rest is the file's.
        EXPECT_EQ(AfterRootTag(Utf8(text.View())), AfterRootTag(original));
        EXPECT_EQ(DocumentText(), Utf8(text.View()));
        QoString again;
        EXPECT_TRUE(view->GetDocumentText(again));
        EXPECT_EQ(Utf8(again.View()), Utf8(text.View()));
    }
}

TEST_F(RDFViewTest, RebuildReadsTheTextAsTypedNotTheFile)
{
    Open("small.rdf", SmallOntology);
    ASSERT_TRUE(view->RebuildModel(true));
    EXPECT_TRUE(view->GetDocumentContext()
                    ->GetRepository()
                    ->FindResourceByText(u"http://example.org/Animal")
                    .IsNull());
    std::string typed = SmallOntology;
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
        ASSERT_NE(view->GetDocumentContext(), nullptr);
        EXPECT_FALSE(view->WriteModelToData());
        EXPECT_EQ(DocumentText(), c.text);
        QoString text(u"not this");
        EXPECT_FALSE(view->GetDocumentText(text));
        EXPECT_EQ(Utf8(text.View()), c.text);
        EXPECT_EQ(DocumentText(), c.text);
    }
}

TEST_F(RDFViewTest, FailedReadReportsOneErrorAndReadsAgainOnceMended)
{
    Open("broken.rdf", "<?xml version=\"1.0\"?>\n<rdf:RDF>\n<a></b>\n");
    EXPECT_FALSE(view->RebuildModel(true));
    EXPECT_EQ(receiver.errors, 1);
    EXPECT_GT(receiver.forward, 0);
    const QoString why = view->DescribeLoadFailure();
    EXPECT_FALSE(why.IsEmpty());
    EXPECT_NE(why, QoString(u"Unknown parse error."));
    Type(SmallOntology);
    EXPECT_TRUE(view->RebuildModel(true));
    EXPECT_FALSE(view->IsLoadFailed());
    EXPECT_EQ(receiver.errors, 0);
    QoString text;
    EXPECT_TRUE(view->GetDocumentText(text));
    EXPECT_EQ(AfterRootTag(Utf8(text.View())), AfterRootTag(SmallOntology));
}

TEST_F(RDFViewTest, NTriplesKeepTheirCommentsAndOrder)
{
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
    EXPECT_EQ(view->GetLanguageLevel(), 2);
    view->SetLanguageLevel(4);
    ASSERT_TRUE(view->RebuildModel(true));
    EXPECT_EQ(view->GetLanguageLevel(), 4);
}

namespace
{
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
    view = std::move(hooked);
    view->SetDocument(&document);
    view->SetFileStorage(&storage);
    view->SetOnOpenAction(0);
    ASSERT_TRUE(view->RebuildModel(true));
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
    const struct
    {
        int32_t level;
        std::vector<int32_t> tabs;
    } levels[] = {{0, {2}}, {1, {0, 1, 2}}, {2, all}, {3, all}, {4, all}};
    for (const auto& c : levels)
        EXPECT_EQ(QoRDFViewUpperTabs(c.level), c.tabs) << c.level;

    EXPECT_EQ(QoRDFViewLowerTabs(0), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(QoRDFViewLowerTabs(1), (std::vector<int32_t>{7}));
    for (int32_t kind : {2, 3, 4})
        EXPECT_TRUE(QoRDFViewLowerTabs(kind).empty()) << kind;

    EXPECT_EQ(QoRDFViewTabCaptionId(2, 0, true), unsigned(IDS_RDFVIEW_TAB_RESOURCES));
    EXPECT_EQ(QoRDFViewTabCaptionId(2, 1, true), unsigned(IDS_RDFVIEW_TAB_INSTANCES));
    EXPECT_EQ(QoRDFViewTabCaptionId(2, 3, false), unsigned(IDS_RDFVIEW_TAB_RESOURCES));
    const int32_t modes[] = {1, 2, 0, 3, 4, 5, 6, 7};
    for (int32_t kind = 0; kind < 8; ++kind)
        EXPECT_EQ(QoRDFViewGridModeOfTab(kind), modes[kind]) << kind;
    EXPECT_EQ(QoRDFViewGridModeOfTab(9), 8);

    Open("small.rdf", SmallOntology);
    ASSERT_TRUE(view->RebuildModel(true));
    EXPECT_EQ(view->GetSelectedTab(0), 0);
    EXPECT_EQ(view->GetGridMode(0), 1);
    EXPECT_EQ(view->GetTabs(1), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(view->GetSelectedTab(1), 5);
    EXPECT_EQ(view->GetGridMode(1), 5);

    view->SelectTab(0, 4);
    EXPECT_TRUE(view->GetTabs(1).empty());
    EXPECT_EQ(view->GetGridMode(1), 8);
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
        edit.GetStep()->NewPart();
    }
    EXPECT_EQ(manager->GetUndoDepth(), 1);
    EXPECT_TRUE(document.modified);
}

TEST_F(RDFViewTest, UndoGuardWithoutViewOpensNothing)
{
    QoRDFUndoStepBegin none(nullptr);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.GetStep(), nullptr);
}

// A write the writer refuses leaves the text as it stands, and the text for saving says so. A
// predicate without a qualified name cannot be written as RDF/XML: the model is read from
// N-Triples and then written as RDF/XML.
TEST_F(RDFViewTest, RefusedWriteKeepsTheText)
{
    const std::string text = "<http://example.org/a> <http://example.org/1> \"x\" .\n";
    Open("unsplittable.nt", text, true);
    ASSERT_TRUE(view->RebuildModel(true));
    view->SetTriples(false);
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
    view = std::make_unique<QoRDFView>();
    view->SetDocument(&document);
    view->SetFileStorage(&storage);
    EXPECT_FALSE(view->RebuildModel(true));
    EXPECT_TRUE(view->IsLoadFailed());
    EXPECT_EQ(view->DescribeLoadFailure(), QoString(u"Unknown parse error."));
    QoString out(u"x");
    EXPECT_FALSE(view->GetDocumentText(out));
    EXPECT_TRUE(out.IsEmpty());
}

namespace
{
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
    QoString unedited;
    ASSERT_TRUE(view->GetDocumentText(unedited));

    QoRDFRepository* repository = view->GetDocumentContext()->GetRepository();
    QoRDFResource person = repository->FindResourceByText(u"http://xmlns.com/foaf/0.1/Person");
    ASSERT_FALSE(person.IsNull());
    {
        QoRDFUndoStepBegin step(view.get());
        QoString message;
        SetResourceNameFromText(repository, person, u"http://example.org/Human", step.GetStep(), false,
                                message);
        EXPECT_TRUE(message.IsEmpty()) << Utf8(message.View());
    }
    EXPECT_TRUE(document.modified);
    EXPECT_EQ(document.GetUndoManager()->GetUndoDepth(), 1);

    QoString edited;
    ASSERT_TRUE(view->GetDocumentText(edited));
    const std::vector<std::string> before = Lines(Utf8(unedited.View()));
    const std::vector<std::string> after = Lines(Utf8(edited.View()));
    ASSERT_EQ(before.size(), after.size());
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
        {
            ++changed;
            EXPECT_NE(before[i].find("Person"), std::string::npos) << before[i];
            EXPECT_NE(after[i].find("Human"), std::string::npos) << after[i];
        }
    EXPECT_GT(changed, 0u);

    // Undo as the view's Undo runs it: the step backwards, with nothing recorded.
    QoRDFUndoStep::PerformBackwards(static_cast<QoRDFUndoStep*>(document.GetUndoManager()->GetUndoTop()),
                                    nullptr);
    QoString undone;
    ASSERT_TRUE(view->GetDocumentText(undone));
    EXPECT_EQ(Utf8(undone.View()), Utf8(unedited.View()));
}
