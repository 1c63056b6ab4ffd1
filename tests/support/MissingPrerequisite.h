#pragma once

// What a test does when something it needs from the machine is missing (a peer program, a server,
// a keyring, a Debian package of scripts/packages.txt): on a developer's machine it skips with the
// reason; under CI (the environment variable CI set), whose set-up installs all of them, it fails
// with the reason, so that a lost package cannot turn a check into a silent skip.

#include <gtest/gtest.h>

#include <cstdlib>

namespace qo_test
{
inline bool UnderCI()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && ci[0] != 0;
}
} // namespace qo_test

// Ends the test (or the void helper it stands in) like GTEST_SKIP(), or under CI like GTEST_FAIL();
// stream the reason into it.
#define QO_SKIP_OR_FAIL_UNDER_CI()                                                                           \
    return ::testing::internal::AssertHelper(::qo_test::UnderCI() ? ::testing::TestPartResult::kFatalFailure \
                                                                  : ::testing::TestPartResult::kSkip,        \
                                             __FILE__, __LINE__,                                             \
                                             ::qo_test::UnderCI() ? "Missing under CI" : "Skipped") =        \
               ::testing::Message()
