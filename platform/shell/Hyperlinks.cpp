/*
 * Starts the desktop's opener for an address and leaves a detached thread to wait for the child,
 * so the caller returns at once.
 */
#include "platform/shell/Hyperlinks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/win32/PathText.h"

extern char** environ;

HRESULT HlinkNavigateString(IUnknown*, LPCWSTR address)
{
    if (address == nullptr || *address == 0)
        return E_INVALIDARG;
    std::string opener = "xdg-open";
    std::string argument = QoPathToUTF8(address);
    // argv wants writable char pointers, hence the two std::string objects, which outlive the
    // spawn call.
    char* argv[] = {opener.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener reads nothing of ours.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, opener.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return E_FAIL;
    // Without this wait the ended child would stay a zombie until this process exits.
    std::thread(
        [child]
        {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return S_OK;
}
