/*
 * Implements file handles as heap objects that each own a POSIX descriptor and remember the access
 * they were opened with. Opening validates the arguments, consults the share table, opens the
 * descriptor and registers the object; destroying the object undoes both. The calls on a handle
 * first turn it back into such an object, then use its descriptor and report failures through the
 * last error. A per-thread fault setting can make writes fail after a chosen number of bytes.
 */
#include "platform/win32/Files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/FileShareTable.h"
#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"

namespace
{
class QoFileObject : public QoKernelObject
{
public:
    QoFileObject(int fd, DWORD access) : fd(fd), access(access) {}
    ~QoFileObject() override
    {
        // The table knows this handle by its address, so the entry must go before the memory can
        // be reused for another object.
        QoFileShareTable::Remove(this);
        ::close(fd);
    }

    int fd;
    DWORD access;
};

// An error of ERROR_SUCCESS means that no fault is set. The state is per thread, so a fault does
// not disturb writes on other threads.
struct WriteFault
{
    uint64_t remaining = 0;
    DWORD error = ERROR_SUCCESS;
};
thread_local WriteFault writeFault;

QoFileObject* FileOf(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The run-time type check refuses handles of other kernel object kinds, such as a directory
    // listing.
    auto* file = dynamic_cast<QoFileObject*>(static_cast<QoKernelObject*>(handle));
    if (file == nullptr)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

BOOL Fail(int error)
{
    QoSetLastErrorFromErrno(error);
    return FALSE;
}
} // namespace

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    if (name == nullptr || name[0] == 0)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool reading = access & GENERIC_READ;
    const bool writing = access & GENERIC_WRITE;
    int flags = O_CLOEXEC;
    // O_PATH yields a descriptor that can be examined but not read or written, and needs no read
    // permission on the file itself.
    if (!reading && !writing)
        flags |= O_PATH;
    else
        flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    switch (disposition)
    {
    case CREATE_NEW:
        // O_EXCL makes the open fail if the name already exists, with no gap between the test and
        // the creation.
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // A handle without data access only names an existing file; truncating needs write access.
    if (((flags & O_PATH) && disposition != OPEN_EXISTING) || ((flags & O_TRUNC) && !writing))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    const std::string path = QoPathToUTF8(name);
    // Checked before the open, so that a refused open has not created or truncated anything.
    const std::string key = QoFileShareTable::KeyOf(path);
    if (QoFileShareTable::Conflicts(key, access, shareMode))
    {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    // A file without any write permission bit is read-only, also for a privileged process.
    struct stat existing;
    // A missing file fails the stat and passes on to the open, which may create it. Devices and
    // other special files are left to the kernel's own check.
    if (writing && ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        (existing.st_mode & 0222) == 0)
    {
        QoSetLastErrorFromErrno(EACCES);
        return INVALID_HANDLE_VALUE;
    }
    int fd;
    do
        fd = ::open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        QoSetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    if (!(flags & O_PATH))
    {
        struct stat info;
        // A folder can be opened for reading by open(2), so it has to be recognised and refused
        // afterwards. Handles with access 0 skip this test and may name a folder.
        const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
        if (error != 0)
        {
            ::close(fd);
            QoSetLastErrorFromErrno(error);
            return INVALID_HANDLE_VALUE;
        }
        if (flagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN)
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    // The object must exist before registration, since its address is the owner under which the
    // table files it.
    auto* file = new QoFileObject(fd, access);
    // Another thread may have opened the file meanwhile.
    if (!QoFileShareTable::Add(file, key, access, shareMode))
    {
        // The destructor closes the descriptor; the error is set afterwards so that it is what the
        // caller sees.
        delete file;
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED)
{
    if (read)
        *read = 0;
    QoFileObject* file = FileOf(handle);
    if (file == nullptr)
        return FALSE;
    if (!(file->access & GENERIC_READ))
        return Fail(EACCES);
    DWORD done = 0;
    // A single read may return less than asked. With 10 bytes left and a count of 16, the first
    // turn gets 10 and the second gets 0, so the call succeeds with *read = 10.
    while (done < count)
    {
        const ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // Bytes read before the failure are still in the buffer, so their number is reported
            // along with the error.
            if (read)
                *read = done;
            return Fail(errno);
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (read)
        *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED)
{
    if (written)
        *written = 0;
    QoFileObject* file = FileOf(handle);
    if (file == nullptr)
        return FALSE;
    if (!(file->access & GENERIC_WRITE))
        return Fail(EACCES);
    DWORD allowed = count;
    bool faulted = false;
    // Takes this call's share from the budget. With 10 bytes remaining, a write of 4 passes and
    // leaves 6; a following write of 8 stores 6 bytes and then fails, and later non-empty writes
    // store nothing.
    if (writeFault.error != ERROR_SUCCESS)
    {
        if (writeFault.remaining < count)
        {
            allowed = static_cast<DWORD>(writeFault.remaining);
            faulted = true;
        }
        writeFault.remaining -= allowed;
    }
    DWORD done = 0;
    while (done < allowed)
    {
        const ssize_t n = ::write(file->fd, static_cast<const char*>(data) + done, allowed - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            if (written)
                *written = done;
            return Fail(errno);
        }
        done += static_cast<DWORD>(n);
    }
    if (written)
        *written = done;
    // Reported only after the permitted bytes were written, so the caller sees a partial write as
    // on a disk that fills up.
    if (faulted)
    {
        SetLastError(writeFault.error);
        return FALSE;
    }
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method)
{
    QoFileObject* file = FileOf(handle);
    if (file == nullptr)
        return FALSE;
    if (method > FILE_END)
        return Fail(EINVAL);
    // The distance is signed: -10 from FILE_END in a file of 100 bytes gives position 90. A result
    // before the start makes lseek fail.
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(file->fd, static_cast<off_t>(distance.QuadPart), whence);
    if (position < 0)
        return Fail(errno);
    if (newPosition)
        newPosition->QuadPart = position;
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size)
{
    QoFileObject* file = FileOf(handle);
    if (file == nullptr)
        return FALSE;
    struct stat info;
    if (::fstat(file->fd, &info) != 0)
        return Fail(errno);
    size->QuadPart = info.st_size;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE handle)
{
    QoFileObject* file = FileOf(handle);
    if (file == nullptr)
        return FALSE;
    // A seek by 0 from the current position only reads the position. At 30 in a file of 100 bytes
    // the file is cut to 30; beyond the end it grows, and the gap reads as zeros.
    const off_t position = ::lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd, position) != 0)
        return Fail(errno);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    QoFileObject* file = FileOf(handle);
    if (file == nullptr)
        return FALSE;
    if (::fsync(file->fd) != 0)
        return Fail(errno);
    return TRUE;
}

DWORD GetFileType(HANDLE handle)
{
    QoFileObject* file = FileOf(handle);
    if (file == nullptr)
        return FILE_TYPE_UNKNOWN;
    struct stat info;
    if (::fstat(file->fd, &info) != 0)
    {
        QoSetLastErrorFromErrno(errno);
        return FILE_TYPE_UNKNOWN;
    }
    // FILE_TYPE_UNKNOWN is both an answer and the failure result, so the last error is cleared to
    // let the caller tell them apart.
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

DWORD GetFinalPathNameByHandleW(HANDLE handle, LPWSTR buffer, DWORD size, DWORD)
{
    QoFileObject* file = FileOf(handle);
    if (file == nullptr)
        return 0;
    const std::string link = "/proc/self/fd/" + std::to_string(file->fd);
    std::string target(256, '\0');
    for (;;)
    {
        const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
        if (n < 0)
        {
            QoSetLastErrorFromErrno(errno);
            return 0;
        }
        // readlink neither terminates its result nor reports truncation, so a completely filled
        // buffer counts as too small and is doubled, from 256 to 512 and so on.
        if (static_cast<size_t>(n) < target.size())
        {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    const std::u16string text = QoUTF8ToUTF16(target);
    if (buffer == nullptr || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    // The extra unit copies the terminator that c_str guarantees.
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return static_cast<DWORD>(text.size());
}

void QoSetWriteFileFault(uint64_t bytesBeforeFailure, DWORD error)
{
    // Replaces the whole setting, so whatever was left of an earlier budget is dropped.
    writeFault = {bytesBeforeFailure, error};
}
