// quillon-drop SHORTCUT FILE...: plays the shell for one drop of the files on the shortcut through
// the drop handler of shortcut files registered in HKEY_CLASSES_ROOT, and prints each answer and
// what the shell was asked to do. Ends with 0 when the handler took the drop (S_OK).

#include <cstdio>
#include <cstdlib>

#include "platform/shell/ShellRecord.h"
#include "tests/support/ShellHarness.h"

namespace
{
void Print(const char* what, HRESULT result)
{
    std::printf("%s 0x%08X\n", what, static_cast<unsigned>(result));
}

std::u16string Absolute(const char* path)
{
    char* resolved = realpath(path, nullptr);
    std::u16string text = QoUTF8ToUTF16(resolved != nullptr ? resolved : path);
    std::free(resolved);
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: quillon-drop SHORTCUT FILE...\n");
        return 2;
    }
    std::vector<std::u16string> files;
    for (int i = 2; i < argc; ++i)
        files.push_back(Absolute(argv[i]));
    const ShellDropRun run = PlayShellDrop(Absolute(argv[1]), files);
    if (!run.failure.empty())
    {
        std::fprintf(stderr, "quillon-drop: %s\n", run.failure.c_str());
        return 2;
    }
    std::printf("library %s\n", QoUTF16ToUTF8(run.library).c_str());
    Print("Load", run.load);
    std::printf("DragEnter 0x%08X effect %u\n", static_cast<unsigned>(run.enter), run.enterEffect);
    std::printf("DragOver 0x%08X effect %u\n", static_cast<unsigned>(run.over), run.overEffect);
    std::printf("Drop 0x%08X effect %u\n", static_cast<unsigned>(run.end), run.dropEffect);
    std::printf("Release %u\n", run.lastRelease);
    Print("DllCanUnloadNow", run.canUnload);
    std::printf("unloaded %s\n", run.unloaded ? "yes" : "no");
    for (const std::u16string& line : QoShellRecord())
        std::printf("shell %s\n", QoUTF16ToUTF8(line).c_str());
    return run.enter == S_OK && run.end == S_OK ? 0 : 1;
}
