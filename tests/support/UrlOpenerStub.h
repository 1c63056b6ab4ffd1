#pragma once

// A recording stand-in for the desktop's URL opener: a script named xdg-open in a folder of its own
// that is put first on PATH while the object lives. Each run writes its arguments, one a line, to a
// record file; no browser is started.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"

class UrlOpenerStub
{
public:
    UrlOpenerStub()
    {
        const char* path = std::getenv("PATH");
        oldPath = path != nullptr ? path : "";
        TempFolder::Write(folder / "xdg-open",
                          "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                          "mv \"$0.part\" \"$0.record\"\n");
        std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
        setenv("PATH", (folder.Path().string() + ":" + oldPath).c_str(), 1);
    }
    ~UrlOpenerStub() { setenv("PATH", oldPath.c_str(), 1); }
    UrlOpenerStub(const UrlOpenerStub&) = delete;
    UrlOpenerStub& operator=(const UrlOpenerStub&) = delete;

    // The arguments of the one run, once it has written them; empty when it never ran (a watchdog
    // of a minute guards against a hang, it does not time the opener).
    std::vector<std::string> WaitForArguments() const
    {
        const std::string record = folder / "xdg-open.record";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> arguments;
        if (!std::filesystem::exists(record))
            return arguments;
        const std::string text = TempFolder::Read(record);
        for (size_t start = 0; start < text.size();)
        {
            const size_t end = text.find('\n', start);
            arguments.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return arguments;
    }
    const TempFolder& Folder() const { return folder; }

private:
    TempFolder folder;
    std::string oldPath;
};
