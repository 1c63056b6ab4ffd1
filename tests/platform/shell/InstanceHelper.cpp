// The second program of the instance-channel tests.
//   forward NAME LOCATION...  starts as the application does: prints "owner", "forwarded" or
//                             "alone"; exits 0 only when the running instance took the locations.
//   own NAME                  listens and prints "listening"; then reads commands from its input:
//                             "run" hands the queued locations over ("open <text>" each, newlines
//                             and backslashes escaped) and prints "ran"; "quit" or the end of input
//                             ends it. Locations that arrive after the first "run" are handed over
//                             as the application's GUI thread would, through the waker.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/shell/InstanceChannel.h"
#include "platform/win32/PathText.h"

namespace
{
void Print(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string Escaped(const std::u16string& location)
{
    std::string out;
    for (char c : QoUTF16ToUTF8(location))
    {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

int Own(const std::u16string& name)
{
    QoInstanceServer server;
    if (server.Listen(name.c_str()) != QoInstanceServer::Listening)
    {
        Print("not listening");
        return 2;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    server.SetHandler([](const std::u16string& location) { Print("open " + Escaped(location)); },
                      [wake]
                      {
                          const uint64_t one = 1;
                          [[maybe_unused]] const ssize_t wrote = ::write(wake, &one, sizeof one);
                      });
    Print("listening");
    std::string input;
    for (;;)
    {
        pollfd fds[2] = {{0, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents & POLLIN)
        {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wake, &count, sizeof count);
            server.RunQueuedCommands();
            Print("ran");
        }
        if (fds[0].revents == 0)
            continue;
        char chunk[256];
        const ssize_t got = ::read(0, chunk, sizeof chunk);
        if (got <= 0)
            return 0;
        input.append(chunk, static_cast<size_t>(got));
        for (size_t end; (end = input.find('\n')) != std::string::npos;)
        {
            const std::string command = input.substr(0, end);
            input.erase(0, end + 1);
            if (command == "quit")
                return 0;
            if (command == "run")
            {
                server.RunQueuedCommands();
                Print("ran");
            }
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "own") == 0)
        return Own(QoUTF8ToUTF16(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "forward") == 0)
    {
        std::vector<std::u16string> locations;
        for (int i = 3; i < argc; ++i)
            locations.push_back(QoUTF8ToUTF16(argv[i]));
        QoInstanceServer server;
        switch (QoClaimSingleInstance(server, QoUTF8ToUTF16(argv[2]).c_str(), locations))
        {
        case QoInstanceStart::Forwarded:
            Print("forwarded");
            return 0;
        case QoInstanceStart::Owner:
            Print("owner");
            return 3;
        case QoInstanceStart::Alone:
            Print("alone");
            return 4;
        }
    }
    return 64;
}
