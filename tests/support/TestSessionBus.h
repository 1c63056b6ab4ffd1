#pragma once

// A D-Bus session bus of a test's own: dbus-daemon started for it and its address in
// DBUS_SESSION_BUS_ADDRESS until Stop. Without dbus-daemon nothing is started and IsThere is false.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

class TestSessionBus
{
public:
    void Start()
    {
        if (!std::filesystem::exists("/usr/bin/dbus-daemon"))
            return;
        bus = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"});
        std::string address;
        if (bus->ReadLine(address) && !address.empty())
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    // The servers end with their bus: they are reaped here rather than left to the system.
    void Stop()
    {
        if (bus)
        {
            bus->Kill(SIGTERM);
            bus->Wait();
            bus.reset();
        }
        for (int wait = 0; wait < 400; ++wait)
        {
            const pid_t ended = waitpid(-1, nullptr, WNOHANG);
            if (ended < 0)
                break;
            if (ended == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    static bool IsThere() { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

private:
    std::unique_ptr<ChildProcess> bus;
};
