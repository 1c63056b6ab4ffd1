#pragma once

// A peer program run once per file through qo_fork_server (ForkServer.c): the program starts once
// with the server preloaded, and each Run is its main in a fork of that process with the file as the
// last argument, what it would print alone and its wait status. Runs have the address-space and
// time limits given at the start.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

class ForkServerPeer
{
public:
    // program and its leading arguments; library is qo_fork_server's path; environment adds
    // variables ("NAME=value"), such as the server's QO_FORK_SERVER_TABS and QO_FORK_SERVER_STDERR.
    ForkServerPeer(const std::string& library, const std::vector<std::string>& command, unsigned long limitKb,
                   unsigned seconds, const std::vector<std::string>& environment = {})
    {
        int toServer[2], fromServer[2];
        if (pipe2(toServer, O_CLOEXEC) != 0)
            return;
        if (pipe2(fromServer, O_CLOEXEC) != 0)
        {
            close(toServer[0]);
            close(toServer[1]);
            return;
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "LD_BIND_NOW=", 12) != 0)
                env.push_back(*e);
        env.push_back("LD_PRELOAD=" + library);
        // Every symbol is bound in the server, once, not in each run.
        env.push_back("LD_BIND_NOW=1");
        env.push_back("QO_FORK_SERVER=1");
        env.push_back("QO_FORK_SERVER_LIMIT_KB=" + std::to_string(limitKb));
        env.push_back("QO_FORK_SERVER_SECONDS=" + std::to_string(seconds));
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> envp, argv;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = command;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(toServer[0]);
        close(fromServer[1]);
        if (!spawned)
        {
            pid_ = -1;
            close(toServer[1]);
            close(fromServer[0]);
            return;
        }
        requests_ = fdopen(toServer[1], "w");
        answers_ = fdopen(fromServer[0], "r");
    }

    ForkServerPeer(const ForkServerPeer&) = delete;
    ForkServerPeer& operator=(const ForkServerPeer&) = delete;

    ~ForkServerPeer()
    {
        if (requests_)
            std::fclose(requests_);
        if (answers_)
            std::fclose(answers_);
        if (pid_ > 0)
        {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    bool Started() const { return requests_ && answers_; }

    // The run's wait status and output; nothing when the server is gone.
    std::optional<std::pair<int, std::string>> Run(const std::string& lastArgument)
    {
        if (!Started() || lastArgument.find('\n') != std::string::npos)
            return std::nullopt;
        if (std::fprintf(requests_, "%s\n", lastArgument.c_str()) < 0 || std::fflush(requests_) != 0)
            return std::nullopt;
        int status = 0;
        long long size = 0;
        if (std::fscanf(answers_, "%d %lld", &status, &size) != 2 || std::fgetc(answers_) != '\n' || size < 0)
            return std::nullopt;
        std::string output(static_cast<size_t>(size), '\0');
        if (size > 0 && std::fread(output.data(), 1, output.size(), answers_) != output.size())
            return std::nullopt;
        return std::make_pair(status, std::move(output));
    }

private:
    pid_t pid_ = -1;
    FILE* requests_ = nullptr;
    FILE* answers_ = nullptr;
};
