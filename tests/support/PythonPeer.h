#pragma once

// Runs a small Python program under /usr/bin/python3 as a peer that judges our results: the lines
// given are its standard input, the lines it prints are returned. Texts cross the pipe as hex
// (UTF-16 units as 4 digits each, big-endian; bytes as 2 digits), so that empty texts, lone
// surrogates and control characters survive. The program gets a prelude with these helpers:
//   units(h)     -> str from hex UTF-16 units (lone surrogates kept)
//   hexunits(s)  -> hex UTF-16 units of a str
//   replaced(s)  -> s with every lone surrogate replaced by U+FFFD
//   lines        -> the input lines

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace PythonPeer
{
inline const char* Interpreter()
{
    return "/usr/bin/python3";
}

inline bool Available()
{
    return access(Interpreter(), X_OK) == 0;
}

inline std::string HexUnits(std::u16string_view s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char16_t c : s)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(c >> shift) & 0xF];
    return out;
}

inline std::string HexBytes(std::string_view s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s)
    {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

inline std::u16string UnitsFromHex(const std::string& h)
{
    std::u16string out;
    for (size_t i = 0; i + 4 <= h.size(); i += 4)
        out += static_cast<char16_t>(std::stoul(h.substr(i, 4), nullptr, 16));
    return out;
}

inline std::string BytesFromHex(const std::string& h)
{
    std::string out;
    for (size_t i = 0; i + 2 <= h.size(); i += 2)
        out += static_cast<char>(std::stoul(h.substr(i, 2), nullptr, 16));
    return out;
}

// Python that makes xmlschema remember that a schema is built once it is: xmlschema asks it of every
// schema its global maps hold (the schema for schemas' own among them) at each build and each
// validation, and each time walks all their components, a third of what building a small schema
// costs. Clearing the maps forgets what was remembered. Defines remember_built(xmlschema_module).
inline constexpr const char rememberBuilt[] = R"PY(
def remember_built(xmlschema):
    import weakref
    known = weakref.WeakSet()
    built = xmlschema.XMLSchemaBase.built.fget
    def remembered(schema):
        if schema in known:
            return True
        if built(schema):
            known.add(schema)
            return True
        return False
    xmlschema.XMLSchemaBase.built = property(remembered)
    clear = xmlschema.XsdGlobals.clear
    def forgetting(maps, *args, **kwargs):
        known.clear()
        return clear(maps, *args, **kwargs)
    xmlschema.XsdGlobals.clear = forgetting
)PY";

// Throws std::runtime_error with Python's error output when the program fails.
inline std::vector<std::string> Run(const std::string& program, const std::vector<std::string>& input)
{
    static const char prelude[] = R"PY(
import sys
def units(h): return bytes.fromhex(h).decode('utf-16-be', 'surrogatepass')
def hexunits(s): return s.encode('utf-16-be', 'surrogatepass').hex().upper()
def replaced(s): return ''.join('\ufffd' if 0xD800 <= ord(c) <= 0xDFFF else c for c in s)
lines = sys.stdin.read().split('\n')[:-1]
)PY";
    char folder[] = "/tmp/qo-python-peer-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    const std::string dir = folder;
    const std::string script = dir + "/peer.py", in = dir + "/in.txt", err = dir + "/err.txt";
    {
        std::ofstream out(script);
        out << prelude;
        // A program that uses xmlschema finds it imported and remembering; one that cannot import
        // it fails at its own import as before.
        if (program.find("xmlschema") != std::string::npos)
            out << rememberBuilt
                << "try:\n    import xmlschema as _xmlschema\nexcept Exception:\n    _xmlschema = None\n"
                   "if _xmlschema is not None:\n    remember_built(_xmlschema)\n";
        out << program << '\n';
        std::ofstream lines(in);
        for (const std::string& line : input)
            lines << line << '\n';
    }
    const std::string command = std::string(Interpreter()) + " -I " + script + " < " + in + " 2> " + err;
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe != nullptr)
    {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, n);
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    std::stringstream errors;
    errors << std::ifstream(err).rdbuf();
    std::remove(script.c_str());
    std::remove(in.c_str());
    std::remove(err.c_str());
    rmdir(dir.c_str());
    if (status != 0)
        throw std::runtime_error("python3 failed: " + errors.str());

    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = output.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(output.substr(start, nl - start));
    return lines;
}
} // namespace PythonPeer
