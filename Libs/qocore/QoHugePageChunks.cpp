#include "Libs/qocore/QoHugePageChunks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

void* QoHugePageChunks::Map(size_t bytes) noexcept
{
    if (bytes == 0 || bytes > SIZE_MAX - 2 * PageBytes)
        return nullptr;
    const size_t length = RoundUp(bytes);
    // mmap only promises 4 KB alignment: map one huge page more and cut the ends off.
    const size_t spanBytes = length + PageBytes;
    void* span = mmap(nullptr, spanBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (span == MAP_FAILED)
        return nullptr;
    const auto spanStart = reinterpret_cast<uintptr_t>(span);
    const uintptr_t start = (spanStart + PageBytes - 1) & ~static_cast<uintptr_t>(PageBytes - 1);
    if (start > spanStart)
        munmap(span, start - spanStart);
    const uintptr_t tail = start + length;
    const uintptr_t spanEnd = spanStart + spanBytes;
    if (spanEnd > tail)
        munmap(reinterpret_cast<void*>(tail), spanEnd - tail);
    auto* range = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
    // Refused on kernels without transparent huge pages: small pages serve as well, only slower.
    madvise(range, length, MADV_HUGEPAGE);
#endif
    return range;
}

void QoHugePageChunks::Unmap(void* range, size_t bytes) noexcept
{
    if (range != nullptr)
        munmap(range, RoundUp(bytes));
}

void QoHugePageChunks::Advise(void* range, size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<uintptr_t>(range);
    if (range == nullptr || bytes < PageBytes || start > UINTPTR_MAX - bytes)
        return;
    const uintptr_t first = (start + PageBytes - 1) & ~static_cast<uintptr_t>(PageBytes - 1);
    const uintptr_t last = (start + bytes) & ~static_cast<uintptr_t>(PageBytes - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)range;
    (void)bytes;
#endif
}

namespace
{
constexpr const char* qoHugePageTunable = "glibc.malloc.hugetlb=1";
// Carried across the restart: what GLIBC_TUNABLES held before it, "-" for nothing, else "=" and the
// value. The restarted program gives that back, so that the programs it starts get the environment
// they would have had.
constexpr const char* qoTunablesBefore = "QO_GLIBC_TUNABLES_BEFORE";

void GiveBackTunables(const char* before) noexcept
{
    if (before[0] == '=')
        setenv("GLIBC_TUNABLES", before + 1, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(qoTunablesBefore);
}
} // namespace

void QoHugePageChunks::UseForHeap(char** argv) noexcept
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (const char* before = std::getenv(qoTunablesBefore);
        before != nullptr && tunables != nullptr && std::strstr(tunables, qoHugePageTunable) != nullptr)
    {
        // Restarted: the C library has read its tunables by now.
        GiveBackTunables(before);
        return;
    }
    if (argv == nullptr || argv[0] == nullptr ||
        (tunables != nullptr && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr))
        return;
    const std::string previous = tunables != nullptr ? std::string("=") + tunables : std::string("-");
    std::string value = tunables != nullptr && *tunables != 0 ? std::string(tunables) + ":" : std::string();
    value += qoHugePageTunable;
    if (setenv(qoTunablesBefore, previous.c_str(), 1) != 0)
        return;
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0)
    {
        unsetenv(qoTunablesBefore);
        return;
    }
    // The C library reads its tunables only while a program starts: start this one again with it
    // set. Where that fails, the program goes on with small pages and the environment it had.
    execv("/proc/self/exe", argv);
    GiveBackTunables(previous.c_str());
}
