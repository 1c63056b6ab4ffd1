#pragma once

// Helpers of the zip tests: shell commands with their output, archives written by Python's zipfile
// from a small description, and member reads through QoZip.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "io/zip/QoZip.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"

namespace ZipTest
{
struct CommandResult
{
    int status = -1;
    std::string output;
};

// Runs a shell command; its standard output (and error, when asked) is returned.
inline CommandResult Shell(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        result.output.append(chunk, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool HaveInfoZip()
{
    return Shell("command -v zip >/dev/null && command -v unzip >/dev/null").status == 0;
}

// Member names of an archive in central-directory order, as Python's zipfile reads them.
inline std::vector<std::string> PythonNames(const std::string& archive)
{
    const auto lines =
        PythonPeer::Run("import zipfile\n"
                        "for i in zipfile.ZipFile(bytes.fromhex(lines[0]).decode()).infolist():\n"
                        "    print(i.filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437').hex())\n",
                        {PythonPeer::HexBytes(archive)});
    std::vector<std::string> names;
    for (const auto& line : lines)
        names.push_back(PythonPeer::BytesFromHex(line));
    return names;
}

// Everything Python's zipfile keeps of each entry besides the data's position: name, flags,
// method, CRC, sizes, date, attributes, central and local extra fields, a hash of the stored (compressed)
// bytes and comment, one line per entry.
inline std::vector<std::string> PythonEntryRecords(const std::string& archive)
{
    return PythonPeer::Run(
        "import hashlib, struct, zipfile\n"
        "p = bytes.fromhex(lines[0]).decode()\n"
        "f = open(p, 'rb')\n"
        "def local_extra(i):\n"
        "    f.seek(i.header_offset)\n"
        "    h = f.read(30)\n"
        "    n, e = struct.unpack('<HH', h[26:30])\n"
        "    f.seek(n, 1)\n"
        "    return f.read(e).hex() + ' ' + hashlib.sha1(f.read(i.compress_size)).hexdigest()\n"
        "for i in zipfile.ZipFile(p).infolist():\n"
        "    print(i.filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437').hex(), "
        "i.flag_bits, i.compress_type, i.CRC,\n"
        "          i.compress_size, i.file_size, i.date_time, i.external_attr,\n"
        "          i.create_system, i.extra.hex(), local_extra(i), i.comment.hex())\n",
        {PythonPeer::HexBytes(archive)});
}

// The bytes of one member read through OpenEntry / ReadEntry / CloseEntry; ok tells whether every
// call succeeded.
inline std::string ReadMember(QoZip& zip, const std::u16string& name, bool& ok)
{
    std::string bytes;
    ok = zip.OpenEntry(name.c_str());
    if (!ok)
        return bytes;
    char buffer[7000];
    int count;
    while ((count = zip.ReadEntry(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(count));
    ok = count == 0;
    ok = zip.CloseEntry() && ok;
    return bytes;
}
} // namespace ZipTest
