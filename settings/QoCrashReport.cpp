/*
 * Leaves a text report with a backtrace when the program dies from a fatal signal or an unhandled
 * exception. InstallCrashHandler works out the paths in normal running and copies them into fixed
 * buffers, so that the handlers need only read them. Both handlers write through WriteCrashReport
 * and then let the process end by the default action of the signal.
 */
#include "settings/QoCrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <string>

namespace
{
// What the handler writes to, prepared outside it.
struct CrashReportTarget
{
    char documents[4096];
    char folder[4096];
    char file[4096];
};

// Starts zeroed; an empty file path makes WriteCrashReport return without writing.
CrashReportTarget crashTarget{};
bool crashHandlerInstalled = false;
QoString crashShortVersion;

const int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void CopyInto(char (&buffer)[4096], const std::string& text)
{
    // Longer text is cut to 4095 bytes, which leaves room for the closing zero.
    const size_t n = std::min(text.size(), sizeof buffer - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

void CrashWriteText(int fd, const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0)
    {
        // A write may take only part of the text, so the loop goes on with the rest; an error or a
        // zero count gives up.
        const ssize_t wrote = ::write(fd, text, length);
        if (wrote <= 0)
            return;
        text += wrote;
        length -= static_cast<size_t>(wrote);
    }
}

const char* CrashSignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "unknown signal";
    }
}

// The report; no allocation, no locks, no stdio.
void WriteCrashReport(const char* reason)
{
    struct stat status;
    // The documents folder must already exist, as only the one folder below it is created here.
    if (crashTarget.file[0] == 0 || ::stat(crashTarget.documents, &status) != 0)
        return;
    if (::stat(crashTarget.folder, &status) != 0 && ::mkdir(crashTarget.folder, 0700) != 0)
        return;
    const int fd = ::open(crashTarget.file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    CrashWriteText(fd, "The program ended unexpectedly: ");
    CrashWriteText(fd, reason);
    CrashWriteText(fd, "\nBacktrace:\n");
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void CrashSignalHandler(int signal)
{
    // The signal is blocked while its handler runs, so the one raised below takes effect on return
    // and ends the process with the original signal.
    WriteCrashReport(CrashSignalName(signal));
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

[[noreturn]] void CrashTerminateHandler()
{
    // SIGABRT goes back to its default before the abort; otherwise CrashSignalHandler would run
    // too and overwrite this report with its own.
    WriteCrashReport("std::terminate (an exception was not handled)");
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// The program file's modification date, local time, "%Y%m%d"; empty when it cannot be read.
std::string ProgramDate(const std::string& program)
{
    struct stat status;
    if (::stat(program.c_str(), &status) != 0)
        return "";
    std::tm parts{};
    localtime_r(&status.st_mtime, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &parts);
    return text;
}
} // namespace

QoString GetProgramPath()
{
    char path[4096];
    // readlink adds no closing zero, so the text is built from the returned length; a failure
    // gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return QoString::FromUTF8(std::string_view(path, n > 0 ? static_cast<size_t>(n) : 0));
}

std::string GetDocumentsFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty setting is ignored in favour of .config in the home folder.
    const std::string configFolder = config && *config == '/' ? config : HomeFolder() + "/.config";
    std::ifstream dirs(configFolder + "/user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);)
    {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        // The prefix test comes first, so back() is not reached for an empty line.
        if (line.rfind(key, 0) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // A leading $HOME is five characters long: "$HOME/Papers" becomes the home folder followed
        // by "/Papers". A value that is still not absolute is skipped.
        if (value.rfind("$HOME", 0) == 0)
            value = HomeFolder() + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return HomeFolder() + "/Documents";
}

std::string GetCrashReportPath()
{
    const std::string program = GetProgramPath().ToUTF8String();
    std::string name = program.substr(program.rfind('/') + 1);
    // Cuts the last extension, so "tool.bin" gives "tool" and "a.b.c" gives "a.b"; a name whose
    // only dot comes first, like ".tool", stays whole.
    name = name.substr(0, name.rfind('.') == std::string::npos || name.rfind('.') == 0 ? name.size()
                                                                                       : name.rfind('.'));
    // No version resource here: the build number counts as 0 and stays out of the name.
    return GetDocumentsFolder() + "/Morvane/" + name + "_" + crashShortVersion.ToUTF8String() + "_" +
           ProgramDate(program) + "_x64.dmp";
}

void InstallCrashHandler(const QoString& shortVersionText)
{
    // Must be set before GetCrashReportPath below, which puts it into the file name.
    crashShortVersion = shortVersionText;
    const std::string documents = GetDocumentsFolder();
    CopyInto(crashTarget.documents, documents);
    CopyInto(crashTarget.folder, documents + "/Morvane");
    CopyInto(crashTarget.file, GetCrashReportPath());
    // A repeated call refreshes the version and paths but installs the handlers only once.
    if (crashHandlerInstalled)
        return;
    crashHandlerInstalled = true;
    // The first backtrace loads what backtrace needs, so that the handler loads nothing.
    void* frames[4];
    ::backtrace(frames, 4);
    // A stack of its own, so that a stack overflow can still be reported.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    for (int signal : CrashSignals)
    {
        struct sigaction action
        {
        };
        action.sa_handler = CrashSignalHandler;
        // SA_ONSTACK selects the alternate stack; SA_RESETHAND restores the default action on
        // entry, so the same fault inside the handler ends the process instead of looping.
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    std::set_terminate(CrashTerminateHandler);
}
