/*
 * Checks how errno values become Win32 error codes and how those codes turn back into text.
 * Setting an error from an errno also records that errno, since several of them share one code and
 * the text must still be the errno's own. The order of calls therefore matters: a text has to be
 * read before the next errno is recorded.
 */
#include "platform/win32/SystemErrors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/PathText.h"

namespace
{
// With the allocate flag, FormatMessageW takes the address of a pointer in place of a buffer,
// hence the cast, and the caller has to release the memory with LocalFree. If no text is found the
// pointer stays null and the result is empty.
std::u16string SystemText(DWORD code)
{
    LPWSTR text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::u16string result = text ? std::u16string(text, length) : u"";
    LocalFree(text);
    return result;
}

// Uses the returned pointer and not the buffer, because this form of strerror_r may return a text
// stored elsewhere.
std::u16string StrError(int error)
{
    char buffer[256];
    return QoUTF8ToUTF16(strerror_r(error, buffer, sizeof buffer));
}

TEST(SystemErrorsTest, ErrnoValuesMapToTheCodesThePartsTestAndKeepTheirText)
{
    const struct
    {
        int error;
        DWORD code;
    } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_ACCESS_DENIED},
        {ENOSPC, ERROR_DISK_FULL},
        {EEXIST, ERROR_FILE_EXISTS},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EPIPE, ERROR_GEN_FAILURE},
    };
    for (const auto& c : cases)
    {
        // EACCES, EPERM, EISDIR and EROFS all give ERROR_ACCESS_DENIED, so the code alone could
        // not tell which text to return.
        EXPECT_EQ(QoSetLastErrorFromErrno(c.error), c.code) << c.error;
        EXPECT_EQ(GetLastError(), c.code);
        // The text is the errno's own, also where several errno values share one code.
        EXPECT_EQ(SystemText(c.code), StrError(c.error)) << c.error;
    }
}

TEST(SystemErrorsTest, CodesSetWithoutAnErrnoHaveTexts)
{
    QoSetLastErrorFromErrno(EROFS);
    SetLastError(ERROR_ACCESS_DENIED); // same code, set directly afterwards: still the errno's text
    EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED), StrError(EROFS));
    // An errno of 0 drops the remembered EROFS, and the code goes back to its default text, that
    // of EACCES.
    QoSetLastErrorFromErrno(0);
    EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED), StrError(EACCES));
    EXPECT_FALSE(SystemText(ERROR_SHARING_VIOLATION).empty());
    EXPECT_EQ(SystemText(12345), u"");
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

TEST(SystemErrorsTest, AFixedBufferMustHoldTheTextAndItsTerminator)
{
    QoSetLastErrorFromErrno(ENOENT);
    const std::u16string expected = StrError(ENOENT);
    // Room for the characters but not the terminator: a text of 25 characters fails with 25 places
    // and succeeds with 26, returning 25.
    std::u16string buffer(expected.size(), u'#');
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer.data(),
                             static_cast<DWORD>(buffer.size()), nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    buffer.assign(expected.size() + 1, u'#');
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer.data(),
                             static_cast<DWORD>(buffer.size()), nullptr),
              expected.size());
    // Compares up to the terminator, as the buffer itself is one element longer than the text.
    EXPECT_EQ(buffer.c_str(), expected);
}
} // namespace
