// The text view and the RDF/OWL view of one real ontology in one frame: what is typed into the text
// reaches the model and the saved file, a text that does not read keeps the text view as it was, and
// what is deleted in the model is gone from the text. The saved files are judged by rapper.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/OntoforgeViewChooser.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoRDFView_TabbedViews.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/views/QoRDFView_GlobalsGrid.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"
#include "tests/app/shell/OntologyFrameFixture.h"

namespace text_model_test
{
const std::string Foaf = "http://xmlns.com/foaf/0.1/";
const std::string RdfType = "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>";
const std::string RdfsClass = "<http://www.w3.org/2000/01/rdf-schema#Class>";

// The triples rapper reads from the RDF/XML file, in N-Triples, as a set (foaf has no blank nodes);
// ok false when rapper refused the file.
struct RapperTriples
{
    bool ok = false;
    std::set<std::string> triples;
};

RapperTriples ReadWithRapper(const std::string& file)
{
    RapperTriples result;
    ChildProcess rapper(
        {"/usr/bin/rapper", "-q", "-i", "rdfxml", "-o", "ntriples", file, "http://example.org/base"});
    for (std::string line; rapper.ReadLine(line);)
        if (!line.empty())
            result.triples.insert(line);
    const int status = rapper.Wait();
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// The line of xmllint's first error for the text, 0 when it reads it.
int XmllintErrorLine(const std::string& file)
{
    ChildProcess lint({"/bin/sh", "-c", "exec /usr/bin/xmllint --noout \"$1\" 2>&1", "sh", file});
    std::string line;
    const std::regex located(":([0-9]+): .*error");
    int first = 0;
    for (std::smatch match; lint.ReadLine(line);)
        if (first == 0 && std::regex_search(line, match, located))
            first = std::stoi(match[1]);
    lint.Wait();
    return first;
}

class TextAndModelViewsTest : public OntologyFrameFixture
{
protected:
    TextAndModelViewsTest() : OntologyFrameFixture(u"TextAndModelViewsTest", 900, 700) {}

    void SetUp() override
    {
        source = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies" / "foaf.rdf";
        if (!std::filesystem::exists(source))
            QO_SKIP_OR_FAIL_UNDER_CI() << source << " is missing (the shared test data)";
        if (!std::filesystem::exists("/usr/bin/rapper") || !std::filesystem::exists("/usr/bin/xmllint"))
            QO_SKIP_OR_FAIL_UNDER_CI()
                << "rapper (raptor2-utils) and xmllint (libxml2-utils) judge the files";
        OntologyFrameFixture::SetUp();
        original = ReadWithRapper(source.string());
        ASSERT_TRUE(original.ok);
        ASSERT_GT(original.triples.size(), 600u);
    }

    // A writable copy of foaf.rdf under the name (the store keeps what it read of each file) opened as
    // the application opens a file: in the RDF/OWL view.
    OntoforgeDoc* OpenFoaf(const std::string& name = "foaf.rdf")
    {
        OntoforgeDoc* doc = Open(name, FileBytes(source.string()));
        return opened ? doc : nullptr;
    }

    // The text inserted in the text view as an edit of the user's, before the unit at.
    static void InsertAt(OntoforgeDoc* doc, size_t at, const std::string& text)
    {
        TextView(doc)->ScintillaAccessor::InsertText(Sci_Position(at), QoString::FromUTF8(text));
    }
    static void ReplaceAt(OntoforgeDoc* doc, size_t at, size_t length, const std::string& text)
    {
        TextView(doc)->ScintillaAccessor::ReplaceRange(QoString::FromUTF8(text), Sci_Position(at),
                                                       Sci_Position(at + length));
    }

    // The URIs the upper grid lists under its Classes tab.
    static std::set<std::string> ClassRows(OntoforgeDoc* doc)
    {
        OntoforgeQoRDFView* view = doc->GetModelView();
        view->SelectTab(0, QoRDFViewTabClasses);
        std::set<std::string> uris;
        for (const QoRDFView_GlobalsGrid::Row& row : view->GetGrid(0)->GetRows())
        {
            const QoRDFResource resource =
                row.node.IsNull() ? QoRDFResource() : QoRDFResource::Of(row.node.GetResource());
            if (!resource.IsNull())
                uris.insert(Utf8(std::u16string_view(resource.GetURI().c_str())));
        }
        return uris;
    }

    std::filesystem::path source;
    RapperTriples original;
};

// A class typed into the text is a class of the model after the switch, and the file saved from
// either view has exactly that one triple more than the original, as rapper reads both.
TEST_F(TextAndModelViewsTest, AClassTypedIntoTheTextIsInTheModelAndTheSavedFile)
{
    const std::string typed = "  <rdfs:Class rdf:about=\"http://example.org/typed#Pet\"/>\n";
    const std::string added = "<http://example.org/typed#Pet> " + RdfType + " " + RdfsClass + " .";
    for (const bool saveFromModel : {true, false})
    {
        SCOPED_TRACE(saveFromModel ? "saved from the RDF/OWL view" : "saved from the text view");
        OntoforgeDoc* doc = OpenFoaf(saveFromModel ? "model.rdf" : "text.rdf");
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->GetViewKind(), 3);
        EXPECT_EQ(ClassRows(doc).count("http://example.org/typed#Pet"), 0u);
        ASSERT_TRUE(doc->ShowTextOnly());
        const std::string before = Shown(doc);
        ASSERT_TRUE(before == FileBytes(path)) << "the text view shows the file";
        const size_t end = before.rfind("</rdf:RDF>");
        ASSERT_NE(end, std::string::npos);
        InsertAt(doc, end, typed);
        EXPECT_TRUE(doc->IsModified());

        ASSERT_TRUE(doc->ShowModelOnly());
        EXPECT_EQ(doc->GetViewKind(), 3);
        EXPECT_EQ(ClassRows(doc).count("http://example.org/typed#Pet"), 1u);
        EXPECT_EQ(ClassRows(doc).count(Foaf + "Person"), 1u) << "the rest of the model stays";
        if (!saveFromModel)
        {
            ASSERT_TRUE(doc->ShowTextOnly());
        }

        ASSERT_TRUE(doc->SaveDocument(false, false, QoString::FromUTF8(path)));
        EXPECT_FALSE(doc->IsModified());
        std::string expected = before;
        expected.insert(end, typed);
        EXPECT_TRUE(FileBytes(path) == expected) << "the text as typed, nothing else";
        const RapperTriples saved = ReadWithRapper(path);
        ASSERT_TRUE(saved.ok);
        EXPECT_EQ(saved.triples.size(), original.triples.size() + 1);
        std::set<std::string> wanted = original.triples;
        wanted.insert(added);
        EXPECT_EQ(saved.triples, wanted);
        doc->OnCloseDocument();
    }
}

// An edit that does not read refuses the switch: the text view stays with the text and its undo
// history as they were, and the pane shows one error at the edit's line, the line xmllint names.
TEST_F(TextAndModelViewsTest, AMalformedEditRefusesTheSwitchWithOneErrorLineAtItsLine)
{
    struct Case
    {
        const char* what;
        const char* find; // the edit replaces the first occurrence
        const char* replacement;
        uint32_t line;
    };
    const Case cases[] = {
        {"an end tag of another name", "</rdfs:Class>", "</rdfs:Klass>", 22},
        {"an undeclared entity", "<rdfs:label>Document</rdfs:label>", "<rdfs:label>Doc&ument;</rdfs:label>",
         27},
        {"an unbound prefix", "<rdfs:label>Group</rdfs:label>", "<rdfx:label>Group</rdfx:label>", 36},
        {"a second attribute of one name", "<rdfs:Class rdf:about=\"http://xmlns.com/foaf/0.1/Image\">",
         "<rdfs:Class rdf:about=\"http://xmlns.com/foaf/0.1/Image\" rdf:about=\"x\">", 40},
        {"an unbound prefix on the last line of a start tag of ten",
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema#\">",
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema#\" rdfx:x=\"1\">", 10},
    };
    int files = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OntoforgeDoc* doc = OpenFoaf("edit" + std::to_string(++files) + ".rdf");
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->ShowTextOnly());
        const std::string before = Shown(doc);
        const size_t at = before.find(c.find);
        ASSERT_NE(at, std::string::npos);
        ReplaceAt(doc, at, std::strlen(c.find), c.replacement);
        const std::string typed = Shown(doc);
        // xmllint places the error where the pane must.
        const std::string judged = folder / "judged.rdf";
        std::ofstream(judged, std::ios::binary) << typed;
        EXPECT_EQ(XmllintErrorLine(judged), int(c.line));

        pane.errorLines.clear();
        EXPECT_FALSE(doc->ShowModelOnly());
        EXPECT_EQ(doc->GetViewKind(), 1);
        EXPECT_EQ(doc->GetTabbedViews()->GetActiveViewIndex(), QoRDFView_TabbedViews::kTextTab);
        EXPECT_EQ(doc->GetChildFrame()->GetViewChooser()->GetCurrent(), 0);
        EXPECT_EQ(pane.errorLines, std::vector<uint32_t>{c.line});
        EXPECT_EQ(pane.shownDocument, doc);
        EXPECT_TRUE(Shown(doc) == typed) << "the text is untouched";
        EXPECT_TRUE(doc->IsModified());
        // The edit can still be taken back, and then the switch goes through.
        ASSERT_TRUE(TextView(doc)->CanUndo()) << "the refused switch keeps the text's history";
        TextView(doc)->Undo();
        EXPECT_TRUE(Shown(doc) == before) << "the edit undone";
        EXPECT_TRUE(doc->ShowModelOnly());
        EXPECT_EQ(doc->GetViewKind(), 3);
        doc->OnCloseDocument();
    }
}

// A class deleted in the RDF/OWL view is gone from the text shown after the switch back, and the
// saved file lacks exactly the class's triples.
TEST_F(TextAndModelViewsTest, AClassDeletedInTheModelIsGoneFromTheText)
{
    OntoforgeDoc* doc = OpenFoaf();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetViewKind(), 3);
    const std::string deleted = Foaf + "LabelProperty";
    OntoforgeQoRDFView* view = doc->GetModelView();
    view->SelectTab(0, QoRDFViewTabClasses);
    int32_t row = -1;
    for (const QoRDFView_GlobalsGrid::Row& candidate : view->GetGrid(0)->GetRows())
        if (!candidate.node.IsNull() &&
            Utf8(std::u16string_view(QoRDFResource::Of(candidate.node.GetResource()).GetURI().c_str())) ==
                deleted)
            row = candidate.index;
    ASSERT_GE(row, 0);
    view->GetGrid(0)->SelectOnly(QoGridCellPos{2, row}, false);
    QoPumpFor(10);
    view->OnDelete();
    EXPECT_EQ(ClassRows(doc).count(deleted), 0u);
    EXPECT_TRUE(doc->IsModified());

    ASSERT_TRUE(doc->ShowTextOnly());
    const std::string text = Shown(doc);
    EXPECT_EQ(text.find("LabelProperty"), std::string::npos);
    EXPECT_NE(text.find(Foaf + "PersonalProfileDocument"), std::string::npos) << "its neighbours stay";
    EXPECT_TRUE(doc->IsModified());

    ASSERT_TRUE(doc->SaveDocument(false, false, QoString::FromUTF8(path)));
    EXPECT_TRUE(FileBytes(path) == text) << "the saved file is the text shown";
    const RapperTriples saved = ReadWithRapper(path);
    ASSERT_TRUE(saved.ok);
    std::set<std::string> wanted;
    for (const std::string& triple : original.triples)
        if (triple.rfind("<" + deleted + ">", 0) != 0)
            wanted.insert(triple);
    EXPECT_EQ(original.triples.size() - wanted.size(), 6u);
    EXPECT_EQ(saved.triples, wanted);
    // Back in the model, the class stays deleted.
    ASSERT_TRUE(doc->ShowModelOnly());
    EXPECT_EQ(ClassRows(doc).count(deleted), 0u);
    EXPECT_EQ(ClassRows(doc).count(Foaf + "Person"), 1u);
}
} // namespace text_model_test
