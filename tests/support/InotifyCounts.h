#pragma once

// The inotify instances this process holds and the watches on them, as /proc/self shows them.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace inotifycount
{
// The descriptors of the process's inotify instances.
inline std::vector<std::string> InotifyDescriptors()
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string() == "anon_inode:inotify")
            found.push_back(entry.path().filename().string());
    }
    return found;
}

inline int InotifyInstances()
{
    return static_cast<int>(InotifyDescriptors().size());
}

// The watches of all instances: fdinfo lists one "inotify wd:" line for each.
inline int InotifyWatches()
{
    int count = 0;
    for (const std::string& fd : InotifyDescriptors())
    {
        std::ifstream info("/proc/self/fdinfo/" + fd);
        for (std::string line; std::getline(info, line);)
            if (line.rfind("inotify wd:", 0) == 0)
                ++count;
    }
    return count;
}
} // namespace inotifycount
