// The running editor on a copy of foaf.rdf, driven by keys and clicks: a class typed into the Text tab
// is read into the RDF/OWL view and saved (rapper counts one triple more), and a malformed edit is
// refused by the RDF/OWL tab with one error at its line, the text left as typed.

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>

#include "tests/app/shell/EditorChooser.h"
#include "tests/app/shell/EditorProcess.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace model_switch_editor_test
{
using namespace editor_test;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What `rapper -i rdfxml -c` counts in the file; -1 when it refuses it.
long RapperCount(const std::string& file)
{
    ChildProcess rapper({"/bin/sh", "-c", "exec /usr/bin/rapper -i rdfxml -c \"$1\" 2>&1", "sh", file});
    const std::regex counted("returned ([0-9]+) triples");
    long count = -1;
    std::smatch match;
    for (std::string line; rapper.ReadLine(line);)
        if (std::regex_search(line, match, counted))
            count = std::stol(match[1]);
    const int status = rapper.Wait();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? count : -1;
}

std::string ClipboardText()
{
    std::string out;
    if (!wxTheClipboard->Open())
        return out;
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data))
        out = data.GetText().utf8_string();
    wxTheClipboard->Close();
    return out;
}

// The document log's lines of one kind for the document ("switch", "problem").
std::vector<std::string> DocumentLinesOf(const Scratch& scratch, const std::string& kind)
{
    std::vector<std::string> found;
    for (const std::string& line : scratch.DocumentLines())
        if (line.rfind(kind + "\tfoaf.rdf\t", 0) == 0)
            found.push_back(line);
    return found;
}

class TextViewModelSwitchEditorTest : public WindowManagedEditorTest
{
};

TEST_F(TextViewModelSwitchEditorTest, TypedClassIsReadAndSavedAndAMalformedEditIsRefused)
{
    const std::string source = std::string(QO_TESTDATA_DIR) + "/ontologies/foaf.rdf";
    if (!std::filesystem::exists(source))
        QO_SKIP_OR_FAIL_UNDER_CI() << source << " is missing (the shared test data)";
    if (!std::filesystem::exists("/usr/bin/rapper"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper (raptor2-utils) is not installed";
    const std::string folder = scratch.Path("work");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/foaf.rdf";
    // A writable copy: the shared data is read-only.
    std::ofstream(file, std::ios::binary) << Bytes(source);
    const std::string original = Bytes(file);
    const long before = RapperCount(file);
    ASSERT_GT(before, 0);

    Editor editor(scratch, {file});
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^foaf\\.rdf - Ontoforge$").empty(); }, 120000));
    const std::string window = WindowNamed("^foaf\\.rdf - Ontoforge$");
    Activate(window);
    ASSERT_TRUE(ShowTextTab(scratch, "foaf.rdf"));
    ASSERT_TRUE(ClickIntoTextAtStart(scratch, window));

    // A new line above "</rdf:RDF>" (the last line before the final line end), and the class typed in.
    const std::string typed = "  <rdfs:Class rdf:about=\"http://example.org/typed#Pet\"/>";
    Keys({"ctrl+End", "Up", "Home", "Return", "Up"});
    Xdotool({"type", "--delay", "60", typed});
    std::string expected = original;
    expected.insert(expected.rfind("</rdf:RDF>"), typed + "\n");
    std::string copied;
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            Keys({"ctrl+a", "ctrl+c"});
            return (copied = ClipboardText()) == expected;
        },
        30000))
        << "typed: " << copied.substr(copied.size() > 200 ? copied.size() - 200 : 0);
    EXPECT_TRUE(WaitUntil([&] { return scratch.Tabs().find(" *") != std::string::npos; }, 30000));

    // To the RDF/OWL view: the text reads.
    std::optional<StripLine> strip = WaitForStrip(scratch, "foaf.rdf", "Text");
    ASSERT_TRUE(strip.has_value());
    const size_t switchesBefore = DocumentLinesOf(scratch, "switch").size();
    ClickTab(*strip, "RDF/OWL");
    ASSERT_TRUE(WaitUntil([&] { return DocumentLinesOf(scratch, "switch").size() > switchesBefore; }, 60000));
    EXPECT_EQ(DocumentLinesOf(scratch, "switch").back(), "switch\tfoaf.rdf\t3\t1\t3");
    ASSERT_TRUE(WaitForStrip(scratch, "foaf.rdf", "RDF/OWL").has_value());

    // Ctrl+S from the RDF/OWL view writes the text as typed: one triple more.
    Activate(window);
    Keys({"ctrl+s"});
    EXPECT_TRUE(WaitUntil([&] { return Bytes(file) == expected; }, 30000))
        << "the saved file is the typed text";
    EXPECT_EQ(RapperCount(file), before + 1);
    EXPECT_TRUE(WaitUntil([&] { return scratch.Tabs().find(" *") == std::string::npos; }, 30000))
        << scratch.Tabs();

    // Back in the text, line 11 (the owl:Ontology start tag; no line above it wraps) made malformed:
    // an "x" right after its last attribute's quote.
    ASSERT_TRUE(ShowTextTab(scratch, "foaf.rdf"));
    ASSERT_TRUE(ClickIntoTextAtStart(scratch, window));
    for (int line = 1; line < 11; ++line)
        Keys({"Down"});
    Keys({"End", "Left", "x"});
    std::string malformed = expected;
    const std::string startTag = "<owl:Ontology rdf:about=\"http://xmlns.com/foaf/0.1/\"";
    ASSERT_NE(malformed.find(startTag), std::string::npos);
    malformed.insert(malformed.find(startTag) + startTag.size(), "x");
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            Keys({"ctrl+a", "ctrl+c"});
            return (copied = ClipboardText()) == malformed;
        },
        30000));

    const size_t problemsBefore = DocumentLinesOf(scratch, "problem").size();
    const size_t refusalsBefore = DocumentLinesOf(scratch, "switch").size();
    strip = WaitForStrip(scratch, "foaf.rdf", "Text");
    ASSERT_TRUE(strip.has_value());
    ClickTab(*strip, "RDF/OWL");
    ASSERT_TRUE(WaitUntil([&] { return DocumentLinesOf(scratch, "switch").size() > refusalsBefore; }, 60000));
    EXPECT_EQ(DocumentLinesOf(scratch, "switch").back(), "switch\tfoaf.rdf\t3\t0\t1") << "refused";
    const std::vector<std::string> problems = DocumentLinesOf(scratch, "problem");
    ASSERT_EQ(problems.size(), problemsBefore + 1) << "one error line";
    EXPECT_EQ(problems.back().rfind("problem\tfoaf.rdf\t11\t", 0), 0u) << problems.back();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(WaitForStrip(scratch, "foaf.rdf", "Text").has_value()) << "the text stays";
    SaveScreen("editor-text-view-refused-switch");

    // The text is as typed, and Ctrl+Z takes the edit back to the saved text.
    Activate(window);
    ASSERT_TRUE(ClickIntoTextAtStart(scratch, window));
    Keys({"ctrl+a", "ctrl+c"});
    EXPECT_EQ(ClipboardText(), malformed) << "the refused switch left the text untouched";
    Keys({"ctrl+z"});
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            Keys({"ctrl+a", "ctrl+c"});
            return ClipboardText() == expected;
        },
        30000));
    EXPECT_TRUE(WaitUntil([&] { return scratch.Tabs().find(" *") == std::string::npos; }, 30000))
        << "back at the saved text: " << scratch.Tabs();
    EXPECT_TRUE(scratch.Messages().empty());
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
    EXPECT_EQ(Bytes(file), expected);
}
} // namespace model_switch_editor_test
