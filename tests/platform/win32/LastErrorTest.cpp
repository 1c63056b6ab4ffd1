/*
 * Checks that the last error code is kept per thread, so a call in one thread leaves the code of
 * another as it was.
 */
#include "platform/win32/LastError.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST(LastErrorTest, EachThreadKeepsItsOwnCode)
{
    SetLastError(ERROR_INVALID_HANDLE);
    DWORD seenByOther = 12345;
    std::thread other(
        [&]
        {
            seenByOther = GetLastError();
            SetLastError(ERROR_INVALID_PARAMETER);
        });
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}
} // namespace
