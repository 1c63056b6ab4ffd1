// Hyperlinks go to the desktop's opener as one argument, never through a shell.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/shell/Hyperlinks.h"
#include "tests/support/UrlOpenerStub.h"

namespace
{
TEST(HyperlinksTest, TheOpenerGetsTheAddressAsItsOneArgument)
{
    UrlOpenerStub opener;
    const std::string pwned = opener.Folder() / "pwned";
    // Blanks, quotes and a command separator would split or run something in a shell string.
    const std::string address = "https://example.org/a b?x=1&y=\"'; touch " + pwned + "; $(id)";
    ASSERT_EQ(S_OK, HlinkNavigateString(nullptr, U16(address).c_str()));
    EXPECT_EQ(std::vector<std::string>{address}, opener.WaitForArguments());
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST(HyperlinksTest, AnEmptyAddressOrAMissingOpenerFails)
{
    EXPECT_EQ(E_INVALIDARG, HlinkNavigateString(nullptr, u""));
    EXPECT_EQ(E_INVALIDARG, HlinkNavigateString(nullptr, nullptr));
    TempFolder empty;
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", empty.Path().c_str(), 1);
    EXPECT_EQ(E_FAIL, HlinkNavigateString(nullptr, u"https://example.org/"));
    setenv("PATH", oldPath.c_str(), 1);
}
} // namespace
