/*
 * Carries an export from a target path to a finished file. Open calls Prepare to choose where to
 * write, Write fills the handle, and Commit flushes, closes and moves the result, or turns to
 * Discard when an error is recorded. A nonzero error stops later writes, and done tells the
 * destructor that no cleanup is left.
 */
#include "gui/reldisp/QoRelDispImageTarget.h"

#include "Libs/qocore/QoString.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/SystemErrors.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

std::u16string FromPath(const fs::path& path)
{
    return std::u16string(QoString::FromUTF8(path.string()).c_str());
}
} // namespace

QoRelDispImageTarget::QoRelDispImageTarget(const char16_t* path) : target(path != nullptr ? path : u"") {}

// An export abandoned without Commit or Discard, by an early return for example, is cleaned up
// here.
QoRelDispImageTarget::~QoRelDispImageTarget()
{
    if (!done)
        Discard();
}

// The path is chosen once; later calls only report whether an error is recorded.
bool QoRelDispImageTarget::Prepare()
{
    if (prepared)
        return error == 0;
    prepared = true;
    fs::path path(QoString(target.c_str()).ToUTF8String());
    std::error_code ec;
    // A link is followed, so that the file it names is replaced and the link stays.
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status))
    {
        if (fs::is_symlink(fs::symlink_status(path, ec)))
        {
            const fs::path resolved = fs::canonical(path, ec);
            if (!ec)
            {
                path = resolved;
                // Commit moves onto target, so it must name the resolved file, and the new file is
                // then made in that file's folder.
                target = FromPath(path);
            }
        }
        if (!fs::is_regular_file(status) && !fs::is_directory(status))
        {
            inPlace = true;
            writePath = target;
            return true;
        }
    }
    // Shared by all targets in the process and raised atomically, so concurrent exports get
    // different names; the process id separates processes.
    static std::atomic<unsigned> serial{0};
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (!fs::is_directory(folder, ec))
    {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    // For a.png, process 4242 and serial 0 this builds .a.png.4242-0.part, in the target's own
    // folder so that the final move stays within one file system.
    std::string name = ".";
    name += path.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(serial.fetch_add(1));
    name += ".part";
    writePath = FromPath(folder / name);
    return true;
}

bool QoRelDispImageTarget::Open()
{
    if (!Prepare())
        return false;
    handle = CreateFileW(writePath.c_str(), GENERIC_WRITE, 0, nullptr, inPlace ? OPEN_EXISTING : CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
    {
        handle = nullptr;
        error = GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE;
        return false;
    }
    // Set only after a successful open, so Discard does not delete a file that CREATE_NEW refused
    // to overwrite.
    created = true;
    return true;
}

void QoRelDispImageTarget::Write(const void* data, size_t size)
{
    if (error != 0 || handle == nullptr)
        return;
    const auto* bytes = static_cast<const BYTE*>(data);
    while (size > 0)
    {
        // WriteFile takes a 32-bit length, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const DWORD chunk = DWORD(std::min<size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes, chunk, &written, nullptr))
        {
            error = GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE;
            return;
        }
        bytes += chunk;
        size -= chunk;
    }
}

void QoRelDispImageTarget::Close()
{
    if (handle != nullptr)
    {
        CloseHandle(handle);
        handle = nullptr;
    }
}

bool QoRelDispImageTarget::Commit()
{
    if (error == 0 && handle != nullptr && !inPlace && !FlushFileBuffers(handle))
        error = GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE;
    Close();
    if (error != 0)
    {
        Discard();
        return false;
    }
    // Set before the move, since a failed move deletes the new file right here.
    done = true;
    if (inPlace)
        return true;
    if (!MoveFileExW(writePath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        error = GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE;
        DeleteFileW(writePath.c_str());
        return false;
    }
    return true;
}

void QoRelDispImageTarget::Discard()
{
    Close();
    done = true;
    if (created && !inPlace && !writePath.empty())
    {
        // DeleteFileW may change the last error, which the caller may still want to read.
        const DWORD kept = GetLastError();
        DeleteFileW(writePath.c_str());
        SetLastError(kept);
    }
}
