/*
 * Starts a program with posix_spawn behind the call shape of ShellExecuteExW. A call is checked in
 * turn for structure size, verb, program and folder; from the verb on, a failure goes through
 * Fail, which records the call and sets the last error. A successful spawn leaves a child that has
 * to be waited for exactly once: by the caller when it asked for the process, by WaitForChannel,
 * or by a detached thread.
 */
#include "platform/shell/ShellExecute.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/shell/InstanceChannel.h"
#include "platform/shell/ShellRecord.h"
#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"

extern char** environ;

namespace
{
// How long SEE_MASK_FLAG_DDEWAIT waits for the started program's channel.
constexpr auto DdeWait = std::chrono::seconds(10);

std::u16string LaunchText(LPCWSTR text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

std::u16string LaunchNumber(const char* format, unsigned long long value)
{
    // Room for the longest result: 20 decimal digits, or "0x" and 16 hex digits, plus the
    // terminator.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return QoUTF8ToUTF16(text);
}

// A null verb is written as "(null)" to tell it from an empty one. Each argument has its own
// brackets, so [a b] is one argument and [a][b] are two.
void Record(const SHELLEXECUTEINFOW& info, const std::vector<std::u16string>& arguments, bool started)
{
    std::u16string line = u"ShellExecuteExW mask=" + LaunchNumber("0x%llX", info.fMask) + u" window=" +
                          LaunchNumber("%llu", reinterpret_cast<uintptr_t>(info.hwnd)) + u" verb=" +
                          (info.lpVerb != nullptr ? LaunchText(info.lpVerb) : u"(null)") + u" file=" + LaunchText(info.lpFile) +
                          u" parameters=" + LaunchText(info.lpParameters) + u" directory=" + LaunchText(info.lpDirectory) +
                          u" show=" + LaunchNumber("%llu", static_cast<unsigned>(info.nShow)) + u" arguments=";
    for (const std::u16string& argument : arguments)
        line += u"[" + argument + u"]";
    line += started ? u" started" : u" failed";
    QoAppendShellRecord(std::move(line));
}

BOOL Fail(const SHELLEXECUTEINFOW& info, const std::vector<std::u16string>& arguments, DWORD error)
{
    // Recorded first and the error set last, so that nothing the recording does can replace the
    // code the caller reads.
    Record(info, arguments, false);
    SetLastError(error);
    return FALSE;
}

bool IsVerbOpen(LPCWSTR verb)
{
    if (verb == nullptr || verb[0] == 0)
        return true;
    const std::u16string text = verb;
    if (text.size() != 4)
        return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter: 'O' is 0x4F and becomes 0x6F.
    // Other characters do not match.
    for (size_t i = 0; i < 4; ++i)
        if ((text[i] | 0x20) != u"open"[i])
            return false;
    return true;
}

// Waits until the program owns its channel or has ended (and then reaps it).
void WaitForChannel(pid_t pid)
{
    const auto until = std::chrono::steady_clock::now() + DdeWait;
    while (std::chrono::steady_clock::now() < until)
    {
        int status = 0;
        // WNOHANG only looks. Once the child is reaped its id may be given to another process, so
        // this returns without reaching the second wait below.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        if (QoProcessOwnsInstanceChannel(pid))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The program still runs, with its channel or after the time limit; a background thread reaps
    // it when it ends, so no zombie stays behind.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}
} // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info, const std::vector<std::u16string>& arguments)
{
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared before the remaining checks, so a failed call leaves no old handle in the structure.
    info->hProcess = nullptr;
    info->hInstApp = nullptr;
    if (!IsVerbOpen(info->lpVerb))
        return Fail(*info, arguments, ERROR_NO_ASSOCIATION);
    const std::string program = QoPathToUTF8(info->lpFile);
    struct stat status{};
    if (program.empty() || program.front() != '/' || ::stat(program.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode) || ::access(program.c_str(), X_OK) != 0)
        return Fail(*info, arguments, ERROR_FILE_NOT_FOUND);
    const std::string folder = QoPathToUTF8(info->lpDirectory);
    if (!folder.empty() && (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)))
        return Fail(*info, arguments, ERROR_PATH_NOT_FOUND);

    std::vector<std::string> texts;
    texts.push_back(program);
    for (const std::u16string& argument : arguments)
        texts.push_back(QoUTF16ToUTF8(argument));
    // The pointers lead into the strings of texts, so they are taken only after its last
    // push_back: a vector that grows moves its strings, and short ones carry their characters with
    // them.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The program leaves the starter's process group, as a program the shell starts would.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, so the returned value is what
    // gets translated.
    if (error != 0)
        return Fail(*info, arguments, QoSetLastErrorFromErrno(error));
    Record(*info, arguments, true);
    // This flag is tested first: WaitForChannel reaps the child, which would take the exit status
    // from a caller that wants to wait itself.
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(pid));
    else if (info->fMask & SEE_MASK_FLAG_DDEWAIT)
        WaitForChannel(pid);
    else
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    // A small number above 32 means success to older callers.
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

HWND GetDesktopWindow()
{
    return nullptr;
}
