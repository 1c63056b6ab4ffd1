#pragma once

// A child process of a test: a program with arguments and extra environment, its standard input
// and output on pipes. Lines are read from its output; it can be killed and waited for.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ChildProcess
{
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make pipes");
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // The process's environment with the given variables put over it.
        std::vector<char*> envp;
        for (char** variable = environ; *variable != nullptr; ++variable)
        {
            const std::string_view entry(*variable);
            const std::string_view name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& extra : environment)
                replaced =
                    replaced || (extra.size() > name.size() && extra.compare(0, name.size(), name) == 0 &&
                                 extra[name.size()] == '=');
            if (!replaced)
                envp.push_back(*variable);
        }
        for (const std::string& extra : environment)
            envp.push_back(const_cast<char*>(extra.c_str()));
        envp.push_back(nullptr);
        // Started without a copy of this process (a test program is large, and its sanitizers'
        // mappings larger still): the child shares the memory until it has started the program.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        ::posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
        {
            // A program that cannot start ends at once with 127, as a shell reports it.
            pid = ::fork();
            if (pid < 0)
                throw std::runtime_error("cannot fork");
            if (pid == 0)
                ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        toChild = input[1];
        fromChild = output[0];
    }
    ~ChildProcess()
    {
        if (pid > 0 && !waited)
        {
            ::kill(pid, SIGKILL);
            Wait();
        }
        CloseInput();
        ::close(fromChild);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of output without its line end; false at the end of the output.
    bool ReadLine(std::string& line)
    {
        line.clear();
        for (;;)
        {
            const size_t end = buffer.find('\n');
            if (end != std::string::npos)
            {
                line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return true;
            }
            char chunk[4096];
            const ssize_t got = ::read(fromChild, chunk, sizeof chunk);
            if (got <= 0)
                return false;
            buffer.append(chunk, static_cast<size_t>(got));
        }
    }
    // Whether output is waiting after the given time, without reading it.
    bool HasOutputWithin(int milliseconds)
    {
        if (buffer.find('\n') != std::string::npos)
            return true;
        pollfd fd{fromChild, POLLIN, 0};
        return ::poll(&fd, 1, milliseconds) > 0;
    }
    void WriteLine(const std::string& line)
    {
        const std::string text = line + "\n";
        if (::write(toChild, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("cannot write to the child");
    }
    void CloseInput()
    {
        if (toChild >= 0)
            ::close(toChild);
        toChild = -1;
    }
    void Kill(int signal) { ::kill(pid, signal); }
    // The wait status.
    int Wait()
    {
        if (!waited)
        {
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            waited = true;
        }
        return status;
    }
    // Waits at most the given time for the process to end; true when it has (its status then as
    // Wait gives it).
    bool WaitFor(int milliseconds)
    {
        for (int waitedFor = 0; !waited; waitedFor += 20)
        {
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid)
                waited = true;
            else if (waitedFor >= milliseconds)
                return false;
            else
                ::usleep(20000);
        }
        return true;
    }
    pid_t Pid() const { return pid; }

private:
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    int status = 0;
    bool waited = false;
    std::string buffer;
};
