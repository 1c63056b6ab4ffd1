#pragma once

// Whether the toolkit has laid windows out where the program put them. A window moved or sized since
// the toolkit's last layout pass is still where it was drawn, and takes clicks there, while its place
// on the screen is the one asked for.

class wxWindow;

// True when the window and each of its parents below the ancestor have the toolkit's place the
// program gave them; false when the walk meets a top-level window or right-to-left layout before the
// ancestor, or the ancestor lays out right to left.
bool QoToolkitLaidOut(const wxWindow* window, const wxWindow* ancestor);
