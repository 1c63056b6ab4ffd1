#pragma once

// The program's last close. Once every document has been saved or dropped at the user's word and the
// main window is going, the program ends: the largest structures of a document (its model and the tree
// it was read from, millions of nodes for a large ontology) then need not be taken apart node by node,
// since the process's end gives their memory back at once. Whatever must reach a file (documents,
// settings) is written before or after that as usual; only the freeing is left out.
// Builds that check for leaks keep the full teardown, so that their checks go on covering it.

namespace QoProcessEnd
{
// Marks the process as ending; it stays marked.
void MarkEnding() noexcept;
// Whether the process was marked as ending.
bool IsEnding() noexcept;
// Whether an owner may leave its structure to the process's end instead of freeing it: the process is
// ending and the build checks for no leaks.
bool LeavesFreeingToExit() noexcept;
// Takes the mark back, for tests that run several closes in one process.
void ResetForTesting() noexcept;
} // namespace QoProcessEnd
