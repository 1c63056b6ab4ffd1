#include "io/resolver/QoIOErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/win32/SystemErrors.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioerrortexttest
{
namespace
{
TEST(QoIOErrorTextTest, GivesTheTextAndNumberOfTheLastSystemError)
{
    const struct
    {
        int error;
        uint32_t number;
    } cases[] = {{ENOENT, 2}, {EACCES, 5}, {ENOSPC, 112}};
    for (const auto& c : cases)
    {
        QoSetLastErrorFromErrno(c.error);
        QoString text(u"stale");
        EXPECT_EQ(GetIOErrorText(text), c.number);
        EXPECT_EQ(text.ToUTF8String(), std::strerror(c.error));
        EXPECT_EQ(GetLastError(), c.number) << "the last error stays";
    }
    SetLastError(0x2FFFFFFF); // a number with no text
    QoString text(u"stale");
    EXPECT_EQ(GetIOErrorText(text), 0x2FFFFFFFu);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(GetLastError(), 0x2FFFFFFFu);
}
} // namespace

} // namespace qoioerrortexttest
