/*
 * Stores the bytes in one of several ways, told apart by which handles and names are set. While
 * content is compared only target is open; otherwise bytes go through file, with replacementPath
 * set for a new file and keepsOldContent set when an existing one is overwritten. Close reads this
 * state to choose between swapping, cutting and restoring. Failures travel as the last error to
 * the place that builds the QoIOError, so cleanup on the way saves and restores that value.
 */
#include "io/resolver/QoIOOutputLocal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <exception>
#include <random>

#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOErrorText.h"
#include "io/resolver/QoIOMessageLines.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/SystemErrors.h"

namespace
{
// The first call returns the room needed including the final zero, the second the length without
// it. A length not below the room means the path grew in between; the result is then empty, as it
// is when a call fails, and callers fall back to the path they opened.
QoString FinalPathOf(HANDLE file)
{
    const DWORD needed = GetFinalPathNameByHandleW(file, nullptr, 0, 0);
    if (needed == 0)
        return QoString();
    std::u16string path(needed, u'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), needed, 0);
    return length < needed ? QoString(path.c_str(), static_cast<long long>(length)) : QoString();
}

} // namespace

// Keeps path up to its last '/', or uses "./" when there is none, and adds a random number as 16
// hex digits: "/data/a.xml" gives something like "/data/.qo-00c4f19a7be2035d.tmp". Whether the
// name is free is found out only when CreateReplacement creates the file.
QoString ReplacementNameBeside(const QoString& path)
{
    // One generator per thread, seeded once, so threads share no state and need no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::u16string_view text = path.View();
    const size_t slash = text.rfind(u'/');
    std::u16string name =
        slash == std::u16string_view::npos ? u"./" : std::u16string(text.substr(0, slash + 1));
    name += u".qo-";
    const uint64_t value = random();
    for (int shift = 60; shift >= 0; shift -= 4)
        name += u"0123456789abcdef"[(value >> shift) & 0xF];
    name += u".tmp";
    return QoString(name.c_str(), static_cast<long long>(name.size()));
}

QoIOOutputLocal::QoIOOutputLocal(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                                 const QoIOAccessOptions& options)
    : QoIOOutput(handler, location), options(options)
{
}

QoIOOutputLocal::~QoIOOutputLocal()
{
    // Destructors are noexcept by default, so an error from Close that left this one would end the
    // program.
    try
    {
        Close();
    }
    catch (const QoIOError&)
    {
        // Close reported the failure to the handler before throwing it.
    }
}

// Loops until a way of writing is found or the handler declines: a nonzero result from OnError
// tries again with the location resolved anew, zero throws. On an open stream it does nothing.
void QoIOOutputLocal::Open()
{
    if (IsOpen())
        return;
    // Close compares with this count, so a stream opened while an exception already unwinds can
    // still complete.
    exceptionsAtOpen = std::uncaught_exceptions();
    failed = false;
    matched = 0;
    for (;;)
    {
        QoString path;
        location.GetIOLocation(path);
        if (options.compareBeforeWrite)
        {
            // Write access is asked for although only reading follows at first, since
            // StopComparing may have to write through this same handle.
            HANDLE existing = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, options.outputShareMode,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (existing != INVALID_HANDLE_VALUE && GetFileType(existing) == FILE_TYPE_DISK)
            {
                target = existing;
                // With the resolved path the swap replaces the file that a link points to and
                // leaves the link in place.
                targetPath = FinalPathOf(existing);
                if (targetPath.IsEmpty())
                    targetPath = path;
                targetExists = true;
                compareBuffer.reset(new unsigned char[CompareChunkSize]);
                return;
            }
            if (existing != INVALID_HANDLE_VALUE)
                CloseHandle(existing);
            // Nothing to compare with: written as without comparing, and nothing is reported.
            options.compareBeforeWrite = 0;
        }
        if (OpenForReplacing(path))
            return;

        QoString text;
        const uint32_t number = GetIOErrorText(text);
        const QoXMLAppOutputMsgLineHandle line(new QoIOMessageLine_LocalFileCreateError(location, text));
        QoIOError error(QoIOError::KindOpenOutput, location, number == ERROR_ACCESS_DENIED ? 4 : 1,
                        line.GetPointer());
        handler->ReportMessage(location, line.GetPointer());
        int32_t answer = 0;
        if (handler->OnError(answer, error) == 0)
            throw error;
    }
}

// False with the last error set when the file cannot be written.
bool QoIOOutputLocal::OpenForReplacing(const QoString& path)
{
    // OPEN_EXISTING shows whether the file may be written without creating or emptying it.
    HANDLE existing = CreateFileW(path.c_str(), GENERIC_WRITE, options.outputShareMode, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE)
    {
        // Only a missing file may be created; a missing folder gives another error and ends here.
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
        targetPath = path;
        targetExists = false;
    }
    else
    {
        if (GetFileType(existing) != FILE_TYPE_DISK)
        {
            CloseHandle(existing);
            return OpenInPlace(path);
        }
        target = existing;
        targetPath = FinalPathOf(existing);
        if (targetPath.IsEmpty())
            targetPath = path;
        targetExists = true;
    }
    file = CreateReplacement();
    if (file != INVALID_HANDLE_VALUE)
        return true;
    if (!targetExists)
        return false;
    // The folder takes no new file while the file itself may be written: written in place, its old
    // bytes kept until the new ones are complete.
    CloseHandle(target);
    // Reset so that IsOpen and Close do not take the closed handle for an open one. The file is
    // opened again because keeping its old bytes needs read access too.
    target = INVALID_HANDLE_VALUE;
    return OpenInPlaceKeepingOld(path);
}

// CREATE_ALWAYS empties an existing file at once, so this is used only for targets that are not
// disk files. It sets neither replacementPath nor keepsOldContent, which leaves Close nothing to
// swap or put back.
bool QoIOOutputLocal::OpenInPlace(const QoString& path)
{
    file = CreateFileW(path.c_str(), GENERIC_WRITE, options.outputShareMode, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE;
}

bool QoIOOutputLocal::OpenInPlaceKeepingOld(const QoString& path)
{
    HANDLE existing = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, options.outputShareMode,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER start{};
    // KeepOldContent leaves the position at the end, so it returns to the start for the new bytes.
    if (!KeepOldContent(existing) || !SetFilePointerEx(existing, start, nullptr, FILE_BEGIN))
    {
        // CloseHandle may change the last error that Open turns into its message.
        const DWORD error = GetLastError();
        CloseHandle(existing);
        oldContent.clear();
        keepsOldContent = false;
        SetLastError(error);
        return false;
    }
    file = existing;
    return true;
}

// keepsOldContent is set only after success; it tells an empty old file, which must be restored to
// zero length, from none kept. A 100000-byte file is read as 65536 and 34464 bytes, then the
// buffer grows by a chunk and a read of 0 bytes proves the end.
bool QoIOOutputLocal::KeepOldContent(HANDLE handle)
{
    LARGE_INTEGER size{}, start{};
    if (!GetFileSizeEx(handle, &size) || !SetFilePointerEx(handle, start, nullptr, FILE_BEGIN))
        return false;
    // Read to the end, which may lie past the size asked a moment ago.
    oldContent.assign(static_cast<size_t>(size.QuadPart), '\0');
    size_t have = 0;
    for (;;)
    {
        // With no room left the next read would ask for 0 bytes, and its answer would look like
        // the end of the file.
        if (have == oldContent.size())
            oldContent.resize(have + CompareChunkSize);
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(CompareChunkSize, oldContent.size() - have));
        DWORD read = 0;
        if (!ReadFile(handle, oldContent.data() + have, wanted, &read, nullptr))
            return false;
        if (read == 0)
            break;
        have += read;
    }
    oldContent.resize(have);
    keepsOldContent = true;
    return true;
}

// The final cut matters when the unfinished content was longer: 100 old bytes put back over 250
// new ones leave a file of 100. Empty old content skips the loop and cuts the file to nothing.
bool QoIOOutputLocal::RestoreOldContent(HANDLE handle)
{
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN))
        return false;
    for (size_t at = 0; at < oldContent.size();)
    {
        const DWORD count = static_cast<DWORD>(std::min<size_t>(CompareChunkSize, oldContent.size() - at));
        DWORD written = 0;
        // A write that succeeds with 0 bytes would otherwise repeat forever.
        if (!WriteFile(handle, oldContent.data() + at, count, &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return SetEndOfFile(handle);
}

// CREATE_NEW checks for a free name and creates the file in one step, so an existing file is not
// opened by mistake. Only a name clash leads to another random name, up to 100 tries. Close relies
// on replacementPath, set only on success, to know that there is a file to move or delete.
HANDLE QoIOOutputLocal::CreateReplacement()
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const QoString name = ReplacementNameBeside(targetPath);
        HANDLE created =
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE)
        {
            replacementPath = name;
            return created;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return INVALID_HANDLE_VALUE;
}

// The content differs from the file from here on: the new file receives the equal beginning.
void QoIOOutputLocal::StopComparing()
{
    options.compareBeforeWrite = 0;
    file = CreateReplacement();
    if (file == INVALID_HANDLE_VALUE)
    {
        // No new file can be made beside it: the rest is written into the file itself, its old
        // bytes kept until the new ones are complete.
        LARGE_INTEGER position;
        // The first matched bytes are already right in the file, so writing goes on behind them;
        // the comparing read and KeepOldContent have both moved the position.
        position.QuadPart = static_cast<long long>(matched);
        if (!KeepOldContent(target) || !SetFilePointerEx(target, position, nullptr, FILE_BEGIN))
            ThrowWriteError();
        // The handle moves from target to file so that Close closes it once.
        file = target;
        target = INVALID_HANDLE_VALUE;
        compareBuffer.reset();
        return;
    }
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(target, start, nullptr, FILE_BEGIN))
        ThrowWriteError();
    // Copies through compareBuffer: 150000 matched bytes go as 65536, 65536 and 18928. The chunk
    // that differed is not among them; Write sends it next.
    for (uint64_t copied = 0; copied < matched;)
    {
        const DWORD chunk = static_cast<DWORD>(std::min<uint64_t>(CompareChunkSize, matched - copied));
        DWORD read = 0;
        if (!ReadFile(target, compareBuffer.get(), chunk, &read, nullptr))
            ThrowWriteError();
        if (read != chunk)
        {
            // The file shrank under us: its beginning can no longer be copied.
            SetLastError(ERROR_IO_DEVICE);
            ThrowWriteError();
        }
        WriteToFile(compareBuffer.get(), chunk);
        copied += chunk;
    }
    compareBuffer.reset();
}

// While comparing, data is split into chunks that fit compareBuffer, each passed to a nested call
// that does not enter the loop. For 150000 bytes whose second chunk differs, the first 65536 only
// raise matched, the second chunk starts the new file and is written, and the loop ends with the
// last 18928 bytes written in one go.
uint32_t QoIOOutputLocal::Write(const void* data, uint32_t count)
{
    if (!IsOpen())
        return 0;
    if (!options.compareBeforeWrite)
        return WriteToFile(data, count);

    const auto* at = static_cast<const unsigned char*>(data);
    uint32_t total = 0;
    while (count > CompareChunkSize)
    {
        const uint32_t n = Write(at, CompareChunkSize);
        total += n;
        if (n != CompareChunkSize)
            return total;
        at += CompareChunkSize;
        count -= CompareChunkSize;
        if (!options.compareBeforeWrite)
            break;
    }
    if (options.compareBeforeWrite)
    {
        DWORD read = 0;
        // A failed or short read counts as a difference. The length is tested before the bytes, so
        // leftovers of an earlier chunk are not compared.
        if (ReadFile(target, compareBuffer.get(), count, &read, nullptr) && read == count &&
            std::memcmp(compareBuffer.get(), at, count) == 0)
        {
            matched += count;
            return total + count;
        }
        StopComparing();
    }
    return total + WriteToFile(at, count);
}

// A failed write throws; a partial one comes back as a smaller count.
uint32_t QoIOOutputLocal::WriteToFile(const void* data, uint32_t count)
{
    DWORD written = 0;
    if (!WriteFile(file, data, count, &written, nullptr))
        ThrowWriteError();
    return written;
}

// failed is set so that a caller who catches the error and closes later, with no exception in
// flight, still does not put unfinished content in place. The last error must still be the one of
// the failed call.
void QoIOOutputLocal::ThrowWriteError()
{
    failed = true;
    QoString text;
    GetIOErrorText(text);
    const QoXMLAppOutputMsgLineHandle line(new QoIOMessageLine_LocalFileWriteError(location, text));
    QoIOError error(QoIOError::KindWrite, location, 1, line.GetPointer());
    handler->ReportMessage(location, line.GetPointer());
    throw error;
}

// Handles are closed and the state is cleared before a failure is thrown, so a second Close, such
// as the destructor's, does nothing.
void QoIOOutputLocal::Close()
{
    if (!IsOpen())
        return;
    // Closing while an exception unwinds means the content was not finished.
    const bool complete = !failed && std::uncaught_exceptions() <= exceptionsAtOpen;
    bool placed = true;
    if (!replacementPath.IsEmpty())
    {
        // Flushed before the swap, since a crash soon after it could otherwise leave the final
        // name with content missing.
        placed = complete && FlushFileBuffers(file);
        CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        // The new file was opened without sharing, so it had to be closed first. ReplaceFileW
        // needs an existing target; MoveFileExW serves a new one and also replaces a file that
        // appeared there meanwhile.
        if (placed)
            placed = targetExists ? ReplaceFileW(targetPath.c_str(), replacementPath.c_str(), nullptr, 0,
                                                 nullptr, nullptr)
                                  : MoveFileExW(replacementPath.c_str(), targetPath.c_str(),
                                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!placed)
        {
            const DWORD error = GetLastError();
            DeleteFileW(replacementPath.c_str());
            SetLastError(error);
        }
        replacementPath.Clear();
        // Dropping unfinished content is the intended result here, not a failure to report.
        placed = placed || !complete;
    }
    else if (complete)
    {
        // The old tail of a file that the new content ends before is cut off.
        HANDLE written = file != INVALID_HANDLE_VALUE ? file : target;
        LARGE_INTEGER size{}, position{}, none{};
        // While still comparing, target stands behind the last matched byte: 60 matched bytes of a
        // 100-byte file cut it to 60. Equal values leave the file untouched, and a device whose
        // size cannot be asked is skipped.
        if (GetFileSizeEx(written, &size) && SetFilePointerEx(written, none, &position, FILE_CURRENT) &&
            size.QuadPart != position.QuadPart)
            placed = SetEndOfFile(written);
    }
    else if (keepsOldContent)
    {
        // A write in place that did not complete: the file gets its old bytes back.
        placed = RestoreOldContent(file != INVALID_HANDLE_VALUE ? file : target);
    }
    oldContent.clear();
    oldContent.shrink_to_fit();
    keepsOldContent = false;
    QoString text;
    // Fetched before the handles are closed, as closing may change the last error.
    if (!placed)
        GetIOErrorText(text);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (target != INVALID_HANDLE_VALUE)
        CloseHandle(target);
    file = target = INVALID_HANDLE_VALUE;
    compareBuffer.reset();
    if (placed)
        return;
    const QoXMLAppOutputMsgLineHandle line(new QoIOMessageLine_LocalFileWriteError(location, text));
    QoIOError error(QoIOError::KindWrite, location, 1, line.GetPointer());
    handler->ReportMessage(location, line.GetPointer());
    throw error;
}
