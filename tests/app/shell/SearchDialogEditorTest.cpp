// The find dialog in the program as its users start it: Ctrl+F in the Text tab opens it, the word
// typed there is found with Enter, which closes the dialog, and the caret's line shows in the
// status line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/shell/EditorChooser.h"
#include "tests/app/shell/EditorProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

using namespace editor_test;

class SearchDialogEditorTest : public WindowManagedEditorTest
{
};

namespace
{
std::string LastStatusLine(const Scratch& scratch)
{
    const std::vector<std::string> lines = scratch.StatusLines();
    return lines.empty() ? std::string() : lines.back();
}
} // namespace

TEST_F(SearchDialogEditorTest, CtrlFFindsAWordByKeys)
{
    const std::string source = std::string(QO_TESTDATA_DIR) + "/ontologies/foaf.rdf";
    if (!std::filesystem::exists(source))
        QO_SKIP_OR_FAIL_UNDER_CI() << "no " << source;
    const std::string folder = scratch.Path("work");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(source, folder + "/foaf.rdf");
    // The line of the first "Organization" (case ignored, as the dialog starts).
    int expectedLine = 0;
    {
        std::ifstream in(source);
        int number = 0;
        for (std::string line; std::getline(in, line) && expectedLine == 0;)
        {
            ++number;
            std::string lower = line;
            for (char& c : lower)
                c = char(std::tolower((unsigned char)c));
            if (lower.find("organization") != std::string::npos)
                expectedLine = number;
        }
    }
    ASSERT_GT(expectedLine, 3);

    Editor editor(scratch, {folder + "/foaf.rdf"});
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^foaf\\.rdf - Ontoforge$").empty(); }));
    const std::string window = WindowNamed("^foaf\\.rdf - Ontoforge$");
    Activate(window);
    // An ontology opens in its RDF/OWL view: the search is the Text tab's.
    ASSERT_TRUE(ShowTextTab(scratch, "foaf.rdf"));
    ASSERT_TRUE(ClickIntoTextAtStart(scratch, window))
        << (scratch.StatusLines().empty() ? std::string() : scratch.StatusLines().back());

    Keys({"ctrl+f"});
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^Find$").empty(); }, 30000)) << "the find dialog opens";
    const std::string dialog = WindowNamed("^Find$");
    Activate(dialog);
    // The word at the caret is proposed, all of it selected: typing replaces it.
    Xdotool({"type", "--delay", "60", "Organization"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SaveScreen("editor-find-dialog");
    Keys({"Return"});
    EXPECT_TRUE(WaitUntil([] { return WindowsNamed("^Find$").empty(); }, 30000))
        << "Enter closes after a hit";
    const std::string expected = "1\tLn " + std::to_string(expectedLine) + ",";
    EXPECT_TRUE(WaitUntil([&] { return LastStatusLine(scratch).rfind(expected, 0) == 0; }, 30000))
        << LastStatusLine(scratch) << " expected line " << expectedLine;
    EXPECT_TRUE(scratch.Messages().empty());

    // Ctrl+F again: the history holds the word.
    Activate(window);
    Keys({"ctrl+f"});
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^Find$").empty(); }, 30000));
    SaveScreen("editor-find-dialog-again");
    Keys({"Escape"});
    EXPECT_TRUE(WaitUntil([] { return WindowsNamed("^Find$").empty(); }, 30000)) << "Escape closes";
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}
