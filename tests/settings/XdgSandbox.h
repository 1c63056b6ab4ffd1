#pragma once

// A desktop of its own for one test: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME in a temporary folder,
// the system's data folders reduced to the shared MIME database, and no desktop session, so that
// xdg-mime answers from these folders alone. The environment is restored afterwards.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/shell/ShellTools.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

class XdgSandbox
{
public:
    XdgSandbox()
    {
        std::filesystem::create_directories(folder / "home");
        std::filesystem::create_directories(folder / "data/applications");
        std::filesystem::create_directories(folder / "config");
        std::filesystem::create_directories(folder / "system");
        std::error_code ignored;
        std::filesystem::create_directory_symlink("/usr/share/mime", folder / "system/mime", ignored);
        Set("HOME", folder / "home");
        Set("XDG_DATA_HOME", folder / "data");
        Set("XDG_CONFIG_HOME", folder / "config");
        Set("XDG_DATA_DIRS", folder / "system");
        Set("XDG_CONFIG_DIRS", folder / "system");
        for (const char* name :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
              "XDG_MENU_PREFIX", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            Unset(name);
    }
    ~XdgSandbox()
    {
        for (const auto& [name, value] : saved)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    std::string Data() const { return folder / "data"; }
    std::string Config() const { return folder / "config"; }

    // The missing tool, or the empty text when all of them are there.
    static std::string MissingTool()
    {
        for (const char* tool : {"xdg-mime", "mimetype", "update-mime-database", "update-desktop-database",
                                 "desktop-file-validate"})
            if (!RunShellTool({"sh", "-c", "command -v \"$0\"", tool}).Succeeded())
                return tool;
        return std::string();
    }

    TempFolder folder;

private:
    void Remember(const std::string& name)
    {
        if (saved.count(name))
            return;
        const char* value = std::getenv(name.c_str());
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    void Set(const std::string& name, const std::filesystem::path& value)
    {
        Remember(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        Remember(name);
        unsetenv(name.c_str());
    }

    std::map<std::string, std::optional<std::string>> saved;
};

// Skips (fails under CI) a test whose desktop tools are missing.
#define QO_REQUIRE_XDG_TOOLS()                                                                               \
    if (const std::string missing = XdgSandbox::MissingTool(); !missing.empty())                             \
    QO_SKIP_OR_FAIL_UNDER_CI() << missing << " is missing (scripts/packages.txt)"
