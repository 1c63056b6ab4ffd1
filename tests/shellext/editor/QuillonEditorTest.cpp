// The editor started through its advertised shortcut: two ontologies dropped on the shortcut in the
// harness that plays the shell (quillon-drop) open in the editor as two tabs.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "platform/shell/Installer.h"
#include "platform/win32/PathText.h"
#include "tests/app/shell/EditorProcess.h"
#include "tests/support/LnkInfoPeer.h"
#include "tests/support/ShellLinkWriter.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestRegistryHives.h"

using namespace editor_test;

namespace
{
constexpr char16_t QuillonClassKey[] = u"Software\\Classes\\CLSID\\{5B2E7C41-9A3D-4F60-8E1B-C47D2A9F0E36}";
constexpr GUID EditorProduct = {0x6C0F7A11, 0x2B3C, 0x4D5E, {0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};
constexpr GUID EditorComponent = {0x7D1E8B22, 0x3C4D, 0x5E6F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};

class QuillonEditorTest : public WindowManagedEditorTest
{
};

TEST_F(QuillonEditorTest, FilesDroppedOnTheEditorsAdvertisedShortcutOpenAsTabs)
{
    const std::string ontologies = std::string(QO_TESTDATA_DIR) + "/ontologies/";
    if (!std::filesystem::exists(ontologies + "foaf.rdf"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the shared ontologies are missing: " << ontologies;
    std::filesystem::create_directories(scratch.Path("docs"));
    for (const char* name : {"dc11.rdf", "foaf.rdf"})
        std::filesystem::copy_file(ontologies + name, scratch.Path(std::string("docs/") + name));

    // The installation: the handler registered for shortcut files with the editor as its product,
    // and the installer's record of where the editor's program is.
    {
        TestRegistryHives hives(scratch.Path("registry"));
        hives.Text(HKEY_CURRENT_USER, u"Software\\Classes\\lnkfile\\shellex\\DropHandler", nullptr,
                   u"{5B2E7C41-9A3D-4F60-8E1B-C47D2A9F0E36}");
        hives.Text(HKEY_CURRENT_USER, std::u16string(QuillonClassKey) + u"\\InprocServer32", nullptr,
                   QoUTF8ToUTF16(QO_QUILLON_LIBRARY));
        hives.Dword(HKEY_LOCAL_MACHINE, std::u16string(QuillonClassKey) + u"\\Products\\ontoforge", u"WaitForDDE", 1);
        hives.Text(HKEY_LOCAL_MACHINE,
                   u"Software\\Installer\\Components\\" + QoGuidText(EditorComponent) + u"\\" +
                       QoGuidText(EditorProduct),
                   u"Path", QoUTF8ToUTF16(Program()));
        hives.CommitMachine();
    }
    TestShellLink link;
    link.targetPath = "/opt/Morvane/Ontoforge/ontoforge";
    link.description = u"Ontoforge";
    link.workingDirectory = QoUTF8ToUTF16(scratch.Path("home"));
    link.darwin = QoEncodePackedGuid(EditorProduct) + u"Editor>" + QoEncodePackedGuid(EditorComponent);
    WriteTestShellLink(scratch.Path("Ontoforge.lnk"), link);
    ExpectLnkInfoAgrees({scratch.Path("Ontoforge.lnk")});

    // The shell's drop: the handler starts the editor and waits for its instance channel.
    ChildProcess drop({"/bin/sh", "-c", "exec \"$0\" \"$@\" >\"" + scratch.Path("drop.log") + "\" 2>&1",
                       QO_QUILLON_DROP, scratch.Path("Ontoforge.lnk"), scratch.Path("docs/dc11.rdf"),
                       scratch.Path("docs/foaf.rdf")},
                      scratch.Environment());
    ASSERT_TRUE(drop.WaitFor(120000));
    const int status = drop.Wait();
    const std::vector<std::string> dropLines = FileLines(scratch.Path("drop.log"));
    std::string said;
    for (const std::string& line : dropLines)
        said += line + "\n";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_NE(said.find("DragEnter 0x00000000 effect 2"), std::string::npos) << said;
    EXPECT_NE(said.find("shell ShellExecuteExW mask=0x4100 "), std::string::npos) << said;
    EXPECT_NE(said.find("unloaded yes"), std::string::npos) << said;
    // The drop returned only once the editor listened on its instance channel (the DDE wait).
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("run/morvane-locks/Ontoforge.socket")));

    ASSERT_TRUE(WaitUntil([&] { return !WindowsNamed(" - Ontoforge$").empty(); }, 120000)) << scratch.ErrorOutput();
    ASSERT_TRUE(WaitUntil([&] { return scratch.Tabs().find("\tdc11.rdf|foaf.rdf") != std::string::npos; }, 120000))
        << scratch.Tabs();
    // The picture once the start-up screen has gone and the documents are drawn.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    SaveScreen("quillon-drop-two-tabs");

    // The editor is no child of this process: it is closed by its window, and ended by its id when
    // it does not go.
    const std::string window = MainWindow();
    const std::vector<std::string> pid = Xdotool({"getwindowpid", window});
    Activate(window);
    Keys({"alt+F4"});
    const bool closed = WaitUntil([&] { return WindowsNamed(" - Ontoforge$").empty(); }, 30000);
    if (!pid.empty() && std::stoi(pid[0]) > 1)
        ::kill(std::stoi(pid[0]), closed ? 0 : SIGKILL);
    EXPECT_TRUE(closed);
}
} // namespace
