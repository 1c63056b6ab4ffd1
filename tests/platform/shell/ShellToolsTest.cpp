/*
 * Runs small command-line tools through RunShellTool and checks what comes back: the arguments as
 * given, both output streams in full, the exit status and whether the program started at all.
 */
#include "platform/shell/ShellTools.h"

#include <gtest/gtest.h>

TEST(ShellToolsTest, ArgumentsReachTheToolUnreadByAShell)
{
    const std::string tricky = "a b; echo $HOME `id` \"q\" 'r' *";
    // printf puts one argument in place of each %s, so the text comes back unchanged only if no
    // shell expanded or split it.
    const QoShellToolResult result = RunShellTool({"printf", "%s|%s", tricky, "second"});
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(tricky + "|second", result.output);
    EXPECT_TRUE(result.errors.empty());
}

TEST(ShellToolsTest, ExitStatusErrorsAndLongOutputAreCollected)
{
    // More output on both streams than a pipe holds, so that a reader of one stream alone would hang.
    const QoShellToolResult result =
        RunShellTool({"sh", "-c", "head -c 200000 /dev/zero; head -c 100000 /dev/zero >&2; exit 3"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(3, result.exitCode);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(200000u, result.output.size());
    EXPECT_EQ(100000u, result.errors.size());

    const QoShellToolResult input = RunShellTool({"cat"});
    EXPECT_TRUE(input.Succeeded()) << "standard input is empty, not the test's";
    EXPECT_TRUE(input.output.empty());
}

TEST(ShellToolsTest, AMissingProgramIsNotStarted)
{
    EXPECT_FALSE(RunShellTool({"qo-no-such-tool-here"}).started);
    EXPECT_FALSE(RunShellTool({}).started);
    // The shell ends itself by a signal and so has no exit status, which is reported as -1 and as
    // no success.
    EXPECT_FALSE(RunShellTool({"sh", "-c", "kill -9 $$"}).Succeeded());
    EXPECT_EQ(-1, RunShellTool({"sh", "-c", "kill -9 $$"}).exitCode);
}
