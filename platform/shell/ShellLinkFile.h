#pragma once

// The reader of shortcut (.lnk) files: the header, the link information's local path, the string
// data and the extra data blocks that name an installer's product (the Darwin block). The target
// ID list and the other extra blocks are stepped over. Every length and offset is checked against
// the file: a file that breaks the form is refused whole, never read in part.

#include <string>
#include <string_view>

#include "platform/win32/WinTypes.h"

// Flags of the header.
constexpr DWORD SLDF_HAS_ID_LIST = 0x00000001;
constexpr DWORD SLDF_HAS_LINK_INFO = 0x00000002;
constexpr DWORD SLDF_HAS_NAME = 0x00000004;
constexpr DWORD SLDF_HAS_RELPATH = 0x00000008;
constexpr DWORD SLDF_HAS_WORKINGDIR = 0x00000010;
constexpr DWORD SLDF_HAS_ARGS = 0x00000020;
constexpr DWORD SLDF_HAS_ICONLOCATION = 0x00000040;
constexpr DWORD SLDF_UNICODE = 0x00000080;
constexpr DWORD SLDF_FORCE_NO_LINKINFO = 0x00000100;
constexpr DWORD SLDF_HAS_EXP_SZ = 0x00000200;
constexpr DWORD SLDF_HAS_DARWINID = 0x00001000;

// Signatures of extra data blocks.
constexpr DWORD EXP_SZ_LINK_SIG = 0xA0000001;
constexpr DWORD EXP_DARWIN_ID_SIG = 0xA0000006;

struct QoShellLinkFile
{
    DWORD linkFlags = 0;
    DWORD fileAttributes = 0;
    DWORD fileSize = 0;
    LONG iconIndex = 0;
    DWORD showCommand = 0;
    WORD hotKey = 0;
    // The link information: the local base path and the common path suffix (the ANSI forms read
    // as Windows-1252 when no Unicode form is there).
    bool hasLocalPath = false;
    std::u16string localBasePath;
    std::u16string commonPathSuffix;
    // The string data, each present when its flag is set.
    std::u16string name;
    std::u16string relativePath;
    std::u16string workingDirectory;
    std::u16string arguments;
    std::u16string iconLocation;
    // The Darwin block's descriptor: its Unicode form, else its ANSI form.
    bool hasDarwinBlock = false;
    std::u16string darwinDescriptor;

    // The target's path: the local base path followed by the common path suffix; empty without it.
    std::u16string TargetPath() const { return hasLocalPath ? localBasePath + commonPathSuffix : std::u16string(); }
};

// False when the bytes are not a shortcut file or break its form.
bool QoParseShellLink(std::string_view bytes, QoShellLinkFile& link);
// The file read whole (at most 16 MiB) and parsed; false when it cannot be read or parsed.
bool QoReadShellLinkFile(LPCWSTR path, QoShellLinkFile& link);
