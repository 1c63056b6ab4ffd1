// The editor with global resources: aliases on the command line open their files as tabs and save
// back where they read; an alias that names nothing is refused; a bad configuration file is said
// once, gives no resources and is left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/shell/EditorProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

using namespace editor_test;

namespace
{
std::string GlobalResourceOntology(const std::string& name)
{
    return std::string(QO_TESTDATA_DIR) + "/ontologies/" + name;
}

std::string GlobalResourceFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GlobalResourcesEditorTest : public WindowManagedEditorTest
{
protected:
    void SetUp() override
    {
        WindowManagedEditorTest::SetUp();
        if (!std::filesystem::exists(GlobalResourceOntology("foaf.rdf")))
            QO_SKIP_OR_FAIL_UNDER_CI() << "the shared ontologies are missing: " << GlobalResourceOntology("");
        std::filesystem::create_directories(scratch.Path("work/data/sub"));
        std::filesystem::create_directories(scratch.Path("home/.config/morvane"));
        for (const auto& [from, to] :
             {std::pair{"dc11.rdf", "work/data/sub/a.rdf"}, {"foaf.rdf", "work/onto.rdf"}})
        {
            std::filesystem::copy_file(GlobalResourceOntology(from), scratch.Path(to));
            std::filesystem::permissions(scratch.Path(to), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
            // An old time, so that a save shows.
            std::filesystem::last_write_time(scratch.Path(to), std::filesystem::file_time_type());
        }
    }

    std::string Configuration() const
    {
        return "<?xml version=\"1.0\"?>\n<GlobalResources Version=\"1\"><Resources>"
               "<Resource Alias=\"Data\"><Configurations><Configuration Configuration=\"Default\" "
               "ContentKind=\"Folder\" Location=\"" +
               scratch.Path("work/data/") +
               "\"/></Configurations></Resource>"
               "<Resource Alias=\"Onto\"><Configurations><Configuration Configuration=\"Default\" "
               "ContentKind=\"File\" Location=\"" +
               scratch.Path("work/onto.rdf") +
               "\"/></Configurations></Resource></Resources></GlobalResources>\n";
    }
    std::string ConfigurationFile() const { return scratch.Path("home/.config/morvane/GlobalResources.xml"); }

    bool Saved(const std::string& name) const
    {
        return std::filesystem::last_write_time(scratch.Path(name)) != std::filesystem::file_time_type();
    }
};

TEST_F(GlobalResourcesEditorTest, AliasesOpenAsTabsAndSaveWhereTheyRead)
{
    std::ofstream(ConfigurationFile()) << Configuration();
    Editor editor(scratch, {"morvane://folder_resource/Data/sub/a.rdf", "morvane://file_resource/Onto",
                            "morvane://file_resource/Nothing"});
    // The alias that names nothing is refused; the others are there as tabs.
    ASSERT_TRUE(WaitUntil([&] { return !WindowsNamed(" - Ontoforge$").empty(); }, 120000));
    const std::string window = MainWindow();
    ASSERT_TRUE(AnswerMessage(scratch, 1, "Return", window, 120000));
    EXPECT_EQ(scratch.Messages()[0],
              "Ontoforge\tNo Global Resource could be resolved for the path "
              "\"morvane://file_resource/Nothing\"!\t1");
    ASSERT_TRUE(WaitUntil([&] { return scratch.Tabs() == "Onto\ta.rdf|Onto"; }, 120000)) << scratch.Tabs();
    SaveScreen("global-resources-tabs");

    Activate(window);
    Keys({"ctrl+s"});
    EXPECT_TRUE(WaitUntil([&] { return Saved("work/onto.rdf"); }, 60000));
    // A later start with the folder alias activates its document.
    Editor second(scratch, {"morvane://folder_resource/Data/sub/a.rdf"});
    EXPECT_EQ(second.WaitForExit(), 0);
    ASSERT_TRUE(WaitUntil([&] { return scratch.Tabs() == "a.rdf\ta.rdf|Onto"; }, 60000)) << scratch.Tabs();
    Activate(window);
    Keys({"ctrl+s"});
    EXPECT_TRUE(WaitUntil([&] { return Saved("work/data/sub/a.rdf"); }, 60000));
    // Each file holds its own text again, and the folder stayed a folder with nothing added.
    EXPECT_EQ(GlobalResourceFileBytes(scratch.Path("work/onto.rdf")),
              GlobalResourceFileBytes(GlobalResourceOntology("foaf.rdf")));
    EXPECT_EQ(GlobalResourceFileBytes(scratch.Path("work/data/sub/a.rdf")),
              GlobalResourceFileBytes(GlobalResourceOntology("dc11.rdf")));
    size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path("work/data")))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1U);
    EXPECT_EQ(scratch.Messages().size(), 1U);
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}

TEST_F(GlobalResourcesEditorTest, ABadConfigurationFileIsSaidOnceAndGivesNoResources)
{
    const struct
    {
        const char* name;
        std::string text;
        std::string said;
    } cases[] = {
        {"not well-formed", Configuration().substr(0, 120), ConfigurationFile()},
        {"version 2",
         "<GlobalResources Version=\"2\">" + Configuration().substr(Configuration().find("<Resources>")),
         "The Global Resources Configuration file has a incompatible version number!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::ofstream(ConfigurationFile(), std::ios::trunc) << c.text;
        std::filesystem::remove(scratch.Path("messages.log"));
        // A plain file first: the main window is told apart from the message boxes by its title.
        Editor editor(scratch, {scratch.Path("work/data/sub/a.rdf"), "morvane://file_resource/Onto"});
        ASSERT_TRUE(WaitUntil([&] { return !WindowsNamed(" - Ontoforge$").empty(); }, 120000));
        const std::string window = WindowNamed(" - Ontoforge$");
        // The file's message, then the refusal of the alias that no resource answers.
        ASSERT_TRUE(AnswerMessage(scratch, 1, "Return", window, 120000));
        ASSERT_TRUE(AnswerMessage(scratch, 2, "Return", window, 120000));
        const std::vector<std::string> messages = scratch.Messages();
        EXPECT_NE(messages[0].find(c.said), std::string::npos) << messages[0];
        EXPECT_NE(messages[1].find("morvane://file_resource/Onto"), std::string::npos) << messages[1];
        EXPECT_EQ(GlobalResourceFileBytes(ConfigurationFile()), c.text);
        EXPECT_EQ(scratch.Tabs(), "a.rdf\ta.rdf");
        ExitByKeys(editor);
        EXPECT_EQ(editor.WaitForExit(), 0);
        EXPECT_EQ(scratch.Messages().size(), 2U);
    }
}
} // namespace
