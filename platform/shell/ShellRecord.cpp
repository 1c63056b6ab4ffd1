/*
 * Keeps one process-wide list of lines behind one mutex; readers get a copy taken under the lock.
 */
#include "platform/shell/ShellRecord.h"

#include <mutex>

namespace
{
std::mutex g_recordLock;

std::vector<std::u16string>& Lines()
{
    // Built on first use, so it is ready even for a caller running during static initialization.
    static std::vector<std::u16string> lines;
    return lines;
}
} // namespace

void QoAppendShellRecord(std::u16string line)
{
    const std::lock_guard<std::mutex> hold(g_recordLock);
    Lines().push_back(std::move(line));
}

std::vector<std::u16string> QoShellRecord()
{
    const std::lock_guard<std::mutex> hold(g_recordLock);
    return Lines();
}

void QoClearShellRecord()
{
    const std::lock_guard<std::mutex> hold(g_recordLock);
    Lines().clear();
}
