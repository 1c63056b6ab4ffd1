/*
 * Runs one program and gathers what it writes. The child gets the write ends of two pipes as its
 * output and error streams; the parent closes its own copies, since a pipe reports its end only
 * when no writer is left. Both read ends are then polled until they finish, and only after that is
 * the child waited for. A failure before the start returns a result with started still false.
 */
#include "platform/shell/ShellTools.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace
{
// Reads what is there; false at the end of the stream or on an error.
bool Drain(int fd, std::string& into)
{
    char buffer[4096];
    for (;;)
    {
        // One read per call: the pipe blocks, so a second read with nothing queued would hang here
        // while the other stream fills up.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
        {
            into.append(buffer, static_cast<size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}
} // namespace

QoShellToolResult RunShellTool(const std::vector<std::string>& arguments)
{
    QoShellToolResult result;
    if (arguments.empty() || arguments[0].empty())
        return result;
    std::vector<char*> argv;
    // The pointers borrow the caller's strings, which outlive the spawn.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(err, O_CLOEXEC) != 0)
    {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 lose close-on-exec, so the program keeps 1 and 2 while the original
    // pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (failed == 0)
    {
        // Both streams are read together, so that a tool that fills one of them never blocks.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* into[2] = {&result.output, &result.errors};
        int open = 2;
        while (open > 0)
        {
            if (::poll(fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (int i = 0; i < 2; ++i)
                if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                    !Drain(fds[i].fd, *into[i]))
                {
                    // poll skips a negative descriptor; the pipe itself is closed below through
                    // out and err.
                    fds[i].fd = -1;
                    --open;
                }
        }
        int status = 0;
        pid_t waited;
        while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR)
        {
        }
        result.started = true;
        if (waited == child && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    ::close(out[0]);
    ::close(err[0]);
    return result;
}
