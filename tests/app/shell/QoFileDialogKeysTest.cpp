// The file dialog with the toolkit's chooser, driven by keys (xdotool): ten files chosen come back
// in the chooser's order, a 300-character name goes through.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/QoFileDialog.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace
{
// Keys for the chooser with the title, once it shows; an Escape later ends a chooser that is
// still up, so that a test never hangs.
void KeysForChooser(const std::string& title, const std::string& keys)
{
    const std::string command = "(xdotool search --sync --name '" + title +
                                "' windowfocus --sync %1 sleep 0.5 " + keys +
                                " >/dev/null 2>&1; sleep 15; xdotool search --name '" + title +
                                "' key --window %1 Escape >/dev/null 2>&1) &";
    ASSERT_EQ(0, std::system(command.c_str()));
}

bool HaveXdotool()
{
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

TEST(QoFileDialogKeys, TenFilesChosenKeepTheChoosersOrder)
{
    if (!HaveXdotool())
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    TempFolder temp;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
    {
        names.push_back(temp / ("f" + std::to_string(i) + ".rdf"));
        TempFolder::Write(names.back(), "<r/>");
    }
    QoFileDialog dialog(true, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                        u"RDF|*.rdf||", nullptr, 10240);
    dialog.m_initialFolder = U16(temp.Path().string());
    dialog.m_title = u"Open Ten";
    KeysForChooser("Open Ten", "key ctrl+a sleep 0.3 key Return");
    ASSERT_EQ(IDOK, dialog.DoModal()) << dialog.GetExtendedError();
    std::vector<std::string> chosen;
    for (const std::u16string& path : dialog.GetPaths())
        chosen.push_back(Utf8(path));
    std::vector<std::string> sorted = chosen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(10u, chosen.size());
}

TEST(QoFileDialogKeys, ALongNameIsSavedAsTyped)
{
    if (!HaveXdotool())
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    TempFolder temp;
    std::string deep = temp.Path().string();
    while (deep.size() + 41 < 280)
        deep += "/" + std::string(40, 'd');
    std::filesystem::create_directories(deep);
    const std::string name = deep + "/" + std::string(300 - deep.size() - 5, 'n') + ".rdf";
    ASSERT_EQ(300u, name.size());
    QoFileDialog dialog(false, u"rdf", U16(name).c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        u"RDF|*.rdf||");
    dialog.m_title = u"Save Long";
    KeysForChooser("Save Long", "key Return");
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(name, Utf8(dialog.GetPathName()));
}
} // namespace
