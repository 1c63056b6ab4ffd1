#pragma once

// The X server of a test that drives other programs' windows, read over one connection of the test's
// own: the screen's pixels, where the keyboard focus is, and whether a menu has popped up. Windows
// are named by their ids, as xdotool prints them.

#include <string>
#include <vector>

namespace test_display
{
// The whole screen as the server shows it now, three bytes (red, green, blue) a pixel, row by row;
// false when there is no server or it did not answer.
bool GrabScreen(int& width, int& height, std::vector<unsigned char>& rgb);

// Whether the keyboard focus is on the window or on a window inside it.
bool HasInputFocus(const std::string& window);

// How many menus are popped up (shown windows the window manager does not frame, of a menu's type).
int MenusShown();
} // namespace test_display
