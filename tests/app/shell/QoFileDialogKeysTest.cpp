// The file dialog with the toolkit's chooser, driven by keys (xdotool): ten files chosen come back
// in the chooser's order, a 300-character name goes through, and with the URL dialog attached the
// switch buttons lead from one to the other and back, keeping the name and the place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/QoSettingsGroupInstance.h"
#include "app/shell/QoFileDialog.h"
#include "app/shell/QoURLDlg.h"
#include "settings/QoSettingsGroups.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"
#include "tests/support/Watchdog.h"

namespace
{
// Keys for the chooser with the title, once it shows, sent again every ten seconds while it stays up
// (a chooser still busy on a loaded machine can miss them); after two and a half minutes an Escape
// ends a chooser that is still up, so that a test never hangs.
void KeysForChooser(const std::string& title, const std::string& keys)
{
    const std::string find = "xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | head -1";
    const std::string command = "(end=$(($(date +%s) + 150)); seen=; while [ $(date +%s) -lt $end ]; do w=$(" +
                                find +
                                "); if [ -n \"$w\" ]; then seen=1; timeout 20 xdotool windowfocus --sync $w; "
                                "sleep 0.5; xdotool " +
                                keys + "; sleep 10; elif [ -n \"$seen\" ]; then exit 0; else sleep 0.5; fi; done; w=$(" +
                                find + "); [ -n \"$w\" ] && xdotool key --window $w Escape) >/dev/null 2>&1 &";
    ASSERT_EQ(0, std::system(command.c_str()));
}

// Runs a script of xdotool lines in the background. "shown NAME [KEY]" waits until one window with the
// title shows, another than the one shown last (the one it replaces may take a while to go on a
// loaded machine; the two dialogs share their title), pressing KEY again every 15 s meanwhile (a
// chooser's name completion popping up late can swallow it), logs its place,
// gives it the focus and saves the screen as NAME.png in the folder (or in the folder QO_SCREENSHOTS
// names). A final Escape to every window with the title ends what is still up, so that a test never
// hangs.
void ScriptInBackground(const TempFolder& folder, const std::string& title, const std::string& lines)
{
    const std::string script = (folder / "keys.sh");
    const char* keep = std::getenv("QO_SCREENSHOTS");
    const std::string shots = keep != nullptr ? keep : folder.Path().string();
    TempFolder::Write(
        script,
        "set -u\nlast=\nshot() { timeout 20 import -window root \"" + shots +
            "/$1.png\"; }\nshown() { sleep 1.5; for i in $(seq 240); do w=$(xdotool search --onlyvisible "
            "--name '" +
            title +
            "'); [ $(echo $w | wc -w) -eq 1 ] && [ \"$w\" != \"$last\" ] && break; [ $# -gt 1 ] && [ $((i % 60)) "
            "-eq 0 ] && xdotool key $2; sleep 0.25; done; last=$w; "
            "echo $1 $(for x in $w; do xdotool "
            "getwindowgeometry --shell $x | grep -v WINDOW; "
            "done | tr '\\n' ' '); timeout 20 xdotool windowfocus --sync $w; shot $1; }\nseen() { timeout 30 "
            "xdotool "
            "search --sync --onlyvisible --name '" +
            title + "' | head -1; }\n" + lines + "\n");
    const std::string command = "(bash '" + script + "' >'" + (folder / "keys.log") + "' 2>&1; sleep 20; " +
                                "for w in $(xdotool search --name '" + title +
                                "'); do xdotool key --window $w Escape; done >/dev/null 2>&1) &";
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
    // The keys' Escape can miss a chooser that shows after it on a loaded machine: the watchdog ends
    // the program then instead of leaving the chooser up for good.
    QoTestWatchdog watchdog(std::chrono::seconds(200), "the chooser of ten files");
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
    QoTestWatchdog watchdog(std::chrono::seconds(200), "the chooser of the long name");
    KeysForChooser("Save Long", "key Return");
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(name, Utf8(dialog.GetPathName()));
}

// The URL dialog attached to a save dialog: a URL name starts in it, its switch button leads to the
// chooser at its own place with the URL's file name, the chooser's leads back with the name typed
// there under the URL's folder, and OK there is the dialog's answer.
TEST(QoFileDialogKeys, TheSwitchButtonsLeadBetweenTheChooserAndTheURLDialog)
{
    if (!HaveXdotool())
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    *QoGetSettingsGroupInstance<QoURLParams>() = QoURLParams();
    TempFolder temp;
    QoURLDlg url(1, u"", false);
    QoFileDialog dialog(false, u"owl", u"http://127.0.0.1:9/dav/onto%20one.owl",
                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, u"OWL|*.owl||");
    dialog.m_title = u"Save Switch";
    dialog.SetExtension(QoFileDialog::kKindURL, &url);
    dialog.SetAvailableKinds(QoFileDialog::kKindFile | QoFileDialog::kKindURL);
    QoTestWatchdog watchdog(std::chrono::seconds(300), "the switch between the chooser and the URL dialog");
    ScriptInBackground(temp, "Save Switch",
                       "seen >/dev/null; shown url\n"
                       "xdotool key alt+f; shown chooser alt+f\n"
                       "xdotool key ctrl+a type 'second.owl'; sleep 0.5\n"
                       "xdotool key alt+u; shown url-again alt+u\n"
                       "xdotool key Return\n");
    ASSERT_EQ(IDOK, dialog.DoModal()) << TempFolder::Read(temp / "keys.log");
    EXPECT_EQ("http://127.0.0.1:9/dav/second.owl", Utf8(dialog.GetPathName()))
        << TempFolder::Read(temp / "keys.log");
    // Each took the other's place: the chooser the URL dialog's (grown to its own minimum size), the
    // URL dialog the chooser's.
    std::map<std::string, std::string> places;
    std::istringstream log(TempFolder::Read(temp / "keys.log"));
    for (std::string line; std::getline(log, line);)
        places[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    EXPECT_EQ(places["chooser"], places["url"]) << TempFolder::Read(temp / "keys.log");
    EXPECT_EQ(places["url-again"], places["url"]) << TempFolder::Read(temp / "keys.log");
    EXPECT_NE(places["url"].find("WIDTH"), std::string::npos) << TempFolder::Read(temp / "keys.log");
    // The URL dialog took the server's folder and the file; OK kept the location.
    EXPECT_EQ("http://127.0.0.1:9/dav/",
              QoGetSettingsGroupInstance<QoURLParams>()->serverURLs.front().ToUTF8String());
    EXPECT_EQ("http://127.0.0.1:9/dav/second.owl",
              QoGetSettingsGroupInstance<QoURLParams>()->lastURL.ToUTF8String());
}
} // namespace
