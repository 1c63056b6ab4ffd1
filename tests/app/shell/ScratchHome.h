#pragma once

// A home of a test's own for the program's shell tests.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Registry.h"
#include "tests/support/TempFolder.h"

// A home of the test's own: the registry and the user's folders are in it while it lives.
class ScratchHome
{
public:
    ScratchHome()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "MORVANE_REGISTRY_DIR"})
        {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", folder.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / ".local/share").c_str(), 1);
        unsetenv("MORVANE_REGISTRY_DIR");
        QoRegistryForgetHives();
    }
    ~ScratchHome()
    {
        for (const auto& [name, value] : saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        QoRegistryForgetHives();
    }
    std::string operator/(const std::string& name) const { return folder / name; }

    TempFolder folder;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
