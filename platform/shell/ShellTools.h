#pragma once

// The desktop's command-line tools (xdg-mime, update-mime-database, update-desktop-database ...)
// run as processes of their own: the program is found on PATH and started with posix_spawn and an
// argument vector, never through a shell, so no argument is ever read as shell syntax.

#include <string>
#include <vector>

struct QoShellToolResult
{
    bool started = false; // false when the program could not be started (not found, not executable)
    int exitCode = -1;    // the exit status; -1 when it was ended by a signal or never started
    std::string output;   // everything it wrote to its standard output
    std::string errors;   // everything it wrote to its standard error

    bool Succeeded() const { return started && exitCode == 0; }
};

// Runs arguments[0] with the arguments and the program's environment, its standard input from
// /dev/null, and waits for its end. An empty vector starts nothing.
QoShellToolResult RunShellTool(const std::vector<std::string>& arguments);
