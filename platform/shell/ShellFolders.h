#pragma once

// Special folders by their CSIDL numbers, taken from the XDG folders of the user: the user folders
// of $XDG_CONFIG_HOME/user-dirs.dirs as xdg-user-dir reads them (Desktop falls back to
// $HOME/Desktop, the others to $HOME), $XDG_CONFIG_HOME and $XDG_DATA_HOME (with their defaults
// ~/.config and ~/.local/share), their "applications", "autostart" and "fonts" folders, and the first
// of $XDG_CONFIG_DIRS for the machine's data. Folders without a Linux counterpart (Send To, Windows,
// system, program files, favourites, administrative tools ...) are not supplied.

#include "platform/win32/FindFiles.h" // MAX_PATH
#include "platform/win32/WindowMessages.h"

constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_FAVORITES = 6;
constexpr int CSIDL_STARTUP = 7;
constexpr int CSIDL_SENDTO = 9;
constexpr int CSIDL_STARTMENU = 11;
constexpr int CSIDL_DESKTOPDIRECTORY = 16;
constexpr int CSIDL_FONTS = 20;
constexpr int CSIDL_TEMPLATES = 21;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_LOCAL_APPDATA = 28;
constexpr int CSIDL_COMMON_APPDATA = 35;
constexpr int CSIDL_WINDOWS = 36;
constexpr int CSIDL_SYSTEM = 37;
constexpr int CSIDL_PROGRAM_FILES = 38;
constexpr int CSIDL_MYPICTURES = 39;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 43;
constexpr int CSIDL_ADMINTOOLS = 48;

// Writes the folder (no trailing separator, at most MAX_PATH - 1 characters) into path, which holds
// MAX_PATH characters. FALSE for a folder that is not supplied or does not fit. The environment is
// read on every call; the folder is never created (create is ignored), and the owner is not used.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
