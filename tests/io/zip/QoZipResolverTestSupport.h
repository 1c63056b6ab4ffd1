#pragma once

// Helpers of the zip-layer tests: archives written by Python's zipfile from a small description,
// member reads and writes through the resolver chain, and what Python and Info-ZIP say of an
// archive afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOOutput.h"
#include "io/resolver/QoIOQueries.h"
#include "io/resolver/QoIOResolver.h"
#include "io/zip/QoZipResolver.h"
#include "resources/resource.h"
#include "tests/io/zip/ZipTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"

namespace zipresolvertest
{
// One entry of an archive made by Python: a name, stored or deflated, its bytes, and optionally a
// comment and an extra field (raw bytes).
struct Entry
{
    Entry(std::string name, std::string data, bool deflated = true, std::string comment = {},
          std::string extra = {})
        : name(std::move(name)), data(std::move(data)), deflated(deflated), comment(std::move(comment)),
          extra(std::move(extra))
    {
    }
    std::string name;
    std::string data;
    bool deflated;
    std::string comment;
    std::string extra;
};

// Writes the archive with Python's zipfile; comment is the archive's global comment.
inline void MakeArchive(const std::string& path, const std::vector<Entry>& entries,
                        const std::string& comment = "")
{
    std::vector<std::string> input{PythonPeer::HexBytes(path), PythonPeer::HexBytes(comment)};
    for (const Entry& e : entries)
        input.push_back(PythonPeer::HexBytes(e.name) + " " + (e.deflated ? "8" : "0") + " " +
                        PythonPeer::HexBytes(e.data) + " " + PythonPeer::HexBytes(e.comment) + " " +
                        PythonPeer::HexBytes(e.extra));
    PythonPeer::Run("import zipfile\n"
                    "h = lambda s: bytes.fromhex(s)\n"
                    "with zipfile.ZipFile(h(lines[0]).decode(), 'w') as z:\n"
                    "    z.comment = h(lines[1])\n"
                    "    for line in lines[2:]:\n"
                    "        name, method, data, comment, extra = (line.split(' ') + [''] * 5)[:5]\n"
                    "        i = zipfile.ZipInfo(h(name).decode(), (2011, 5, 4, 13, 2, 58))\n"
                    "        i.compress_type = int(method)\n"
                    "        i.comment = h(comment)\n"
                    "        i.extra = h(extra)\n"
                    "        z.writestr(i, h(data))\n"
                    "print('ok')\n",
                    input);
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline QoResourceIdentifier Location(const std::string& text)
{
    return QoResourceIdentifier(QoString::FromUTF8(text).c_str());
}

// The whole content of a location read through the chain; a QoIOError passes on.
inline std::string ReadLocation(const std::string& location, QoIOEventHandler* handler = nullptr,
                                const QoIOAccessOptions& options = QoIOAccessOptions())
{
    if (handler == nullptr)
        handler = &QoIODefaultEventHandler::Instance();
    std::unique_ptr<QoIOInput> input(OpenIOInput(Location(location), handler, options));
    input->Open();
    std::string bytes;
    char buffer[7001];
    for (uint32_t n; (n = input->Read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    input->Close();
    return bytes;
}

// Writes a location through the chain as a writer does: Open, Write, Flush, Close.
inline void WriteLocation(const std::string& location, const std::string& bytes,
                          QoIOEventHandler* handler = nullptr,
                          const QoIOAccessOptions& options = QoIOAccessOptions())
{
    if (handler == nullptr)
        handler = &QoIODefaultEventHandler::Instance();
    std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(location), handler, options));
    output->Open();
    output->WriteFully(bytes.data(), bytes.size());
    output->Flush();
    output->Close();
}

// The reason of the QoIOError that action throws, or 0 when it throws none.
template <class Action> int32_t ReasonOf(Action action)
{
    try
    {
        action();
    }
    catch (const QoIOError& error)
    {
        return error.GetCode();
    }
    return 0;
}

inline bool UnzipTestPasses(const std::string& archive)
{
    return ZipTest::Shell("unzip -tqq " + ZipTest::Quote(archive) + " >/dev/null 2>&1").status == 0;
}

// Python's records of every entry (ZipTest::PythonEntryRecords) with the stored bytes' hash, keyed
// by name, so that entries can be compared across a rewrite whatever their order.
inline std::map<std::string, std::string> EntryRecordsByName(const std::string& archive)
{
    const auto lines = PythonPeer::Run(
        "import zipfile, hashlib, struct\n"
        "path = bytes.fromhex(lines[0]).decode()\n"
        "raw = open(path, 'rb').read()\n"
        "for i in zipfile.ZipFile(path).infolist():\n"
        "    o = i.header_offset\n"
        "    n, m = struct.unpack('<HH', raw[o + 26:o + 30])\n"
        "    stored = raw[o + 30 + n + m:o + 30 + n + m + i.compress_size]\n"
        "    print(i.filename.encode().hex(), i.flag_bits, i.compress_type, i.CRC, i.compress_size,\n"
        "          i.file_size, i.date_time, i.external_attr, i.extra.hex(), i.comment.hex(),\n"
        "          hashlib.sha1(stored).hexdigest())\n",
        {PythonPeer::HexBytes(archive)});
    std::map<std::string, std::string> records;
    for (const std::string& line : lines)
        records[PythonPeer::BytesFromHex(line.substr(0, line.find(' ')))] = line;
    return records;
}

// The content of one member as Python's zipfile reads it; throws when it is missing.
inline std::string PythonMember(const std::string& archive, const std::string& name)
{
    const auto lines = PythonPeer::Run("import zipfile\n"
                                       "h = lambda s: bytes.fromhex(s).decode()\n"
                                       "print(zipfile.ZipFile(h(lines[0])).read(h(lines[1])).hex())\n",
                                       {PythonPeer::HexBytes(archive), PythonPeer::HexBytes(name)});
    return lines.empty() ? std::string() : PythonPeer::BytesFromHex(lines[0]);
}

// Skips the test where the peers are missing.
#define QO_REQUIRE_ZIP_PEERS()                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        if (!PythonPeer::Available() || !ZipTest::HaveInfoZip())                                             \
            QO_SKIP_OR_FAIL_UNDER_CI() << "python3, zip or unzip is missing";                                \
    } while (false)

// Every test of the zip layer runs with the layer installed.
class ZipLayerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { InstallZipIOHook(); }

    std::string Path(const std::string& name) const { return folder / name; }

    TempFolder folder;
};
} // namespace zipresolvertest
