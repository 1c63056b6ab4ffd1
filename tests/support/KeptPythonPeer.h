#pragma once

// A Python peer kept running for the whole test program: importing a module such as xmlschema and
// building its schema for schemas take a third of a second, more than many sets' own questions, so
// one process answers every batch of the run. The program given defines `answer(lines)`, which prints
// the answers for one batch's lines (it may keep state across batches in globals); the loop around it
// reads a batch ended by an empty line, calls it and ends the answers with a line ".". It prints
// "ready" once its imports are done; a program that cannot start prints something else first.

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/PythonPeer.h"

class KeptPythonPeer
{
public:
    explicit KeptPythonPeer(std::string program) : program(std::move(program)) {}

    // The lines printed for one batch. Throws std::runtime_error where Python is not installed, the
    // program does not start, or the process has ended or ends amid the batch; the next call then
    // starts another.
    std::vector<std::string> Ask(const std::vector<std::string>& lines)
    {
        const std::lock_guard<std::mutex> lock(turn);
        if (process == nullptr)
        {
            if (!PythonPeer::Available())
                throw std::runtime_error(std::string(PythonPeer::Interpreter()) + " is not installed");
            auto started = std::make_unique<ChildProcess>(
                std::vector<std::string>{PythonPeer::Interpreter(), "-I", "-c",
                                         "import sys\n" + program + PythonPeer::rememberBuilt + loop});
            std::string first;
            if (!started->ReadLine(first) || first != "ready")
                throw std::runtime_error("python3 failed: " + first);
            process = std::move(started);
        }
        if (process->WaitFor(0))
        {
            process.reset();
            throw std::runtime_error("python3 ended after an earlier batch");
        }
        for (const std::string& line : lines)
            process->WriteLine(line);
        process->WriteLine("");
        std::vector<std::string> answers;
        std::string answer;
        while (true)
        {
            if (!process->ReadLine(answer))
            {
                process.reset();
                throw std::runtime_error("python3 ended before it had answered every line");
            }
            if (answer == ".")
                break;
            answers.push_back(std::move(answer));
        }
        return answers;
    }

private:
    // A program that imports xmlschema gets it remembering its built schemas (PythonPeer.h).
    static constexpr const char* loop = R"PY(
if "xmlschema" in sys.modules:
    remember_built(sys.modules["xmlschema"])
print("ready", flush=True)
while True:
    lines = []
    while True:
        line = sys.stdin.readline()
        if not line or line == "\n":
            break
        lines.append(line.rstrip("\n"))
    if not line and not lines:
        break
    answer(lines)
    print(".", flush=True)
)PY";

    std::string program;
    std::mutex turn;
    std::unique_ptr<ChildProcess> process;
};
