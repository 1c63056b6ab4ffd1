#pragma once

// Where the tests find the checkout and the shared suites. The paths are compiled into one small
// generated source of the build folder, so that every other test compiles the same in any checkout
// (and so is shared through the compiler cache).

namespace QoTestPaths
{
// The repository root.
const char* SourceDir();
// The shared conformance suites and real files (may be absent: tests that need them skip).
const char* TestDataDir();
} // namespace QoTestPaths

#define QO_SOURCE_DIR (QoTestPaths::SourceDir())
#define QO_TESTDATA_DIR (QoTestPaths::TestDataDir())
