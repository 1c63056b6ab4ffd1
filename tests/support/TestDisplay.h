#pragma once

// The X server of a test that drives other programs' windows, read over one connection of the test's
// own: the screen's pixels, where the keyboard focus is, and whether a menu has popped up. Windows
// are named by their ids, as xdotool prints them.

#include <string>
#include <vector>

namespace test_display
{
// The size of the screen; false when there is no server or it did not answer.
bool ScreenSize(int& width, int& height);

// A rectangle of the screen as the server shows it now, three bytes (red, green, blue) a pixel, row
// by row, written to rgb (width * height * 3 bytes); false when there is no server, it did not
// answer or the rectangle does not lie wholly on the screen.
bool GrabArea(int x, int y, int width, int height, unsigned char* rgb);

// Where the pointer stands on the screen; false when there is no server or it did not answer.
bool PointerAt(int& x, int& y);

// Whether the keyboard focus is on the window or on a window inside it.
bool HasInputFocus(const std::string& window);

// How many menus are popped up (shown windows the window manager does not frame, of a menu's type).
int MenusShown();

// The shown windows whose title matches the extended regular expression (case ignored), each level
// of the tree before the next one, as xdotool's search --onlyvisible --name lists them. A window
// that goes away during the search is left out. Empty when there is no server.
std::vector<std::string> WindowsNamed(const std::string& pattern);

// Presses and releases a key as xdotool's key command names it ("Return", "alt+f", "ctrl+shift+Tab",
// "asterisk"), through the server's test extension, to the window with the keyboard focus. False,
// with nothing pressed, when the server lacks the extension, a key is not on the keyboard map or a
// key is held down already (xdotool would let go of it first).
bool PressKey(const std::string& keys);
} // namespace test_display
