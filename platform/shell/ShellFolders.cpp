#include "platform/shell/ShellFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win32/PathText.h"

namespace
{
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != 0)
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
std::string BaseFolder(const char* variable, const char* fallbackBelowHome)
{
    const char* value = std::getenv(variable);
    std::string folder = value != nullptr && value[0] == '/' ? value : HomeFolder() + "/" + fallbackBelowHome;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The first absolute entry of a colon-separated list of folders, else the default.
std::string FirstOfList(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    std::string list = value != nullptr ? value : "";
    for (size_t start = 0; start <= list.size();)
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/')
            return entry;
        start = end + 1;
    }
    return fallback;
}

// One line of user-dirs.dirs: XDG_<name>_DIR="$HOME/..." or XDG_<name>_DIR="/...", as the shell
// that xdg-user-dir sources it with reads it: blanks before the name, none around the '=', backslash
// escapes in the value. The last line of a name counts; lines of other shapes are passed over.
bool ReadUserDirLine(const std::string& line, const std::string& wanted, std::string& value)
{
    size_t p = line.find_first_not_of(" \t");
    const std::string key = "XDG_" + wanted + "_DIR";
    if (p == std::string::npos || line.compare(p, key.size(), key) != 0)
        return false;
    p += key.size();
    if (line.compare(p, 2, "=\"") != 0)
        return false;
    p += 2;
    std::string result;
    if (line.compare(p, 5, "$HOME") == 0 && p + 5 < line.size() && (line[p + 5] == '/' || line[p + 5] == '"'))
    {
        result = HomeFolder();
        p += 5;
    }
    else if (p >= line.size() || line[p] != '/')
        return false;
    for (; p < line.size() && line[p] != '"'; ++p)
    {
        if (line[p] == '\\' && p + 1 < line.size())
            ++p;
        result += line[p];
    }
    value = result;
    return true;
}

std::string UserDir(const std::string& name, const std::string& fallback)
{
    std::ifstream file(BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string value = fallback;
    for (std::string line; std::getline(file, line);)
        ReadUserDirLine(line, name, value);
    return value;
}

// The folder behind a CSIDL; empty when there is none.
std::string FolderOf(int csidl)
{
    switch (csidl)
    {
    case CSIDL_DESKTOPDIRECTORY:
        return UserDir("DESKTOP", HomeFolder() + "/Desktop");
    case CSIDL_PERSONAL:
        return UserDir("DOCUMENTS", HomeFolder());
    case CSIDL_TEMPLATES:
        return UserDir("TEMPLATES", HomeFolder());
    case CSIDL_MYPICTURES:
        return UserDir("PICTURES", HomeFolder());
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU:
        return BaseFolder("XDG_DATA_HOME", ".local/share") + "/applications";
    case CSIDL_STARTUP:
        return BaseFolder("XDG_CONFIG_HOME", ".config") + "/autostart";
    case CSIDL_APPDATA:
        return BaseFolder("XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA:
        return BaseFolder("XDG_DATA_HOME", ".local/share");
    case CSIDL_FONTS:
        return BaseFolder("XDG_DATA_HOME", ".local/share") + "/fonts";
    case CSIDL_COMMON_APPDATA:
        return FirstOfList("XDG_CONFIG_DIRS", "/etc/xdg");
    default:
        return "";
    }
}
} // namespace

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL)
{
    std::string folder = FolderOf(csidl);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::u16string text = QoUTF8ToUTF16(folder);
    if (path == nullptr || text.empty() || text.size() >= MAX_PATH)
        return FALSE;
    std::copy(text.begin(), text.end(), path);
    path[text.size()] = 0;
    return TRUE;
}
