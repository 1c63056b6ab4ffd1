#pragma once

// What the shell stand-in did for the process, one line per event, in order: the Shell Link
// object's drop calls and resolutions and every program started by ShellExecuteExW. Nothing here
// installs or shows anything, so the lines are how a caller (the harness that plays the shell, a
// test) learns what a shell extension asked of the shell.

#include <string>
#include <vector>

void QoAppendShellRecord(std::u16string line);
// The lines recorded so far.
std::vector<std::u16string> QoShellRecord();
void QoClearShellRecord();
