#pragma once

// Accelerator tables: loaded from the resource scripts' ACCELERATORS (type "#9", 8 bytes an
// entry), made from entries, and translated from key messages into WM_COMMAND; and the keyboard
// manager, which keeps the tables the user changed in the registry.

#include <map>
#include <string>
#include <vector>

#include "platform/mfc/Wnd.h"

struct HACCEL__;
using HACCEL = HACCEL__*;

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

// Null when the module has no such table or it is damaged.
HACCEL LoadAcceleratorsW(HINSTANCE module, LPCWSTR name);
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
// Copies at most count entries; with a null target, the number of entries.
int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key-down (FVIRTKEY entries: the virtual key with exactly the Shift, Ctrl and Alt states of the
// entry) or a character (other entries) that the table holds is sent to the window as WM_COMMAND
// with 1 in the high word; 1 when it was, 0 when the message is no key of the table. A command the
// window's menus would show disabled (CCmdUI; for a frame without a handler when it enables
// menus by their handlers) is not sent, and the key stays the focused window's: 0.
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message);
// Layer: the table of a frame loaded from the resource id: the keyboard manager's when the
// application has one, else the resource's own, loaded once for the process; null when neither.
HACCEL QoFrameAccelerators(UINT resourceId);

// The tables in force for the frames' menu resources: the one the user set, else the resource's.
class CKeyboardManager
{
public:
    CKeyboardManager() = default;
    CKeyboardManager(const CKeyboardManager&) = delete;
    CKeyboardManager& operator=(const CKeyboardManager&) = delete;
    ~CKeyboardManager();

    // The table of the resource id: the user's, else loaded from the resources (kept by the manager);
    // null when neither exists.
    HACCEL GetAccelerators(UINT resourceId);
    // Layer: the user's table for the resource id (an empty list goes back to the resource's).
    void SetAccelerators(UINT resourceId, const std::vector<ACCEL>& entries);
    // Writes the user's tables under the profile's key (null: the application's registry base),
    // one binary value "Accelerators" in a key "Keyboard-<id>" each; keys of tables no longer set are
    // removed. FALSE when the registry refused.
    BOOL SaveState(LPCWSTR profileName = nullptr, void* defaultFrame = nullptr);
    // Reads back what SaveState wrote; a value that is no whole list of entries is ignored.
    BOOL LoadState(LPCWSTR profileName = nullptr, void* defaultFrame = nullptr);
    // Forgets the user's tables.
    void ResetAll();

private:
    std::map<UINT, HACCEL> m_user;
    std::map<UINT, HACCEL> m_loaded;
};
