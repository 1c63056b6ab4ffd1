#pragma once

// Shortcut (.lnk) files for the tests of the shell stand-in and of shell extensions: the header,
// link information with a local path, string data and an installer's Darwin block, in the layout
// that the shell writes.

#include <cstdint>
#include <fstream>
#include <string>

struct TestShellLink
{
    std::string targetPath;         // the link information's local path (ASCII); none when empty
    std::u16string description;     // string data: the name
    std::u16string workingDirectory; // string data: the working folder
    std::u16string arguments;       // string data: the arguments
    std::u16string darwin;          // the Darwin block's descriptor; no block when empty
    bool advertised = true;         // the header's HasDarwinID flag, when there is a descriptor
};

namespace TestShellLinkDetail
{
inline void U16(std::string& out, uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}
inline void U32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}
inline void Counted(std::string& out, const std::u16string& text)
{
    U16(out, uint16_t(text.size()));
    for (char16_t c : text)
        U16(out, c);
}
} // namespace TestShellLinkDetail

inline std::string BuildTestShellLink(const TestShellLink& link)
{
    using namespace TestShellLinkDetail;
    uint32_t flags = 0x80; // IsUnicode
    if (!link.targetPath.empty())
        flags |= 0x02;
    if (!link.description.empty())
        flags |= 0x04;
    if (!link.workingDirectory.empty())
        flags |= 0x10;
    if (!link.arguments.empty())
        flags |= 0x20;
    if (!link.darwin.empty() && link.advertised)
        flags |= 0x1000;
    std::string out;
    U32(out, 0x4C);
    const unsigned char linkClass[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    out.append(reinterpret_cast<const char*>(linkClass), 16);
    U32(out, flags);
    U32(out, 0x20);              // archive attribute
    out.append(24, '\0');        // creation, access and write times
    U32(out, 0);                 // file size
    U32(out, 0);                 // icon index
    U32(out, 1);                 // SW_SHOWNORMAL
    U16(out, 0);                 // hot key
    out.append(10, '\0');        // reserved
    if (!link.targetPath.empty())
    {
        std::string volume;
        U32(volume, 0x11);       // volume id size
        U32(volume, 3);          // a fixed drive
        U32(volume, 0x1D2C3B4A); // serial number
        U32(volume, 0x10);       // label offset
        volume += '\0';          // empty label
        const uint32_t localOffset = 0x1C + uint32_t(volume.size());
        const uint32_t suffixOffset = localOffset + uint32_t(link.targetPath.size()) + 1;
        const uint32_t size = suffixOffset + 1;
        U32(out, size);
        U32(out, 0x1C);
        U32(out, 1); // volume id and local base path
        U32(out, 0x1C);
        U32(out, localOffset);
        U32(out, 0); // no network link
        U32(out, suffixOffset);
        out += volume;
        out += link.targetPath;
        out += '\0';
        out += '\0'; // empty common path suffix
    }
    if (!link.description.empty())
        Counted(out, link.description);
    if (!link.workingDirectory.empty())
        Counted(out, link.workingDirectory);
    if (!link.arguments.empty())
        Counted(out, link.arguments);
    if (!link.darwin.empty())
    {
        U32(out, 0x314);
        U32(out, 0xA0000006);
        std::string ansi(260, '\0');
        for (size_t i = 0; i < link.darwin.size() && i < 259; ++i)
            ansi[i] = char(link.darwin[i]);
        out += ansi;
        std::string wide;
        for (size_t i = 0; i < 260; ++i)
            U16(wide, i < link.darwin.size() && i < 259 ? link.darwin[i] : 0);
        out += wide;
    }
    U32(out, 0); // terminal block
    return out;
}

inline void WriteTestShellLink(const std::string& file, const TestShellLink& link)
{
    std::ofstream(file, std::ios::binary) << BuildTestShellLink(link);
}
