#pragma once

// The peers that judge whole schema-suite cases: libxml2's schema validation (what xmllint --schema
// runs), in this process, and python3-xmlschema, one process for the whole test program.

#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/PythonPeer.h"

namespace QoXSSuitePeers
{
inline void Quiet(void*, xmlErrorPtr) {}

// While it lives, libxml2 reports nothing.
struct QuietLibxml2
{
    QuietLibxml2() { xmlSetStructuredErrorFunc(nullptr, Quiet); }
    ~QuietLibxml2() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    QuietLibxml2(const QuietLibxml2&) = delete;
    QuietLibxml2& operator=(const QuietLibxml2&) = delete;
};

// libxml2's verdicts for a run of instances of one schema after another: the schema is compiled once
// for the instances that follow each other with it.
class Libxml2Schema
{
public:
    Libxml2Schema() = default;
    Libxml2Schema(const Libxml2Schema&) = delete;
    Libxml2Schema& operator=(const Libxml2Schema&) = delete;
    ~Libxml2Schema() { Drop(); }

    // 1 valid, 0 invalid, -1 when libxml2 refuses the schema.
    int Validates(const std::filesystem::path& xsd, const std::filesystem::path& xml)
    {
        if (!compiled || xsd != path)
        {
            Drop();
            compiled = true;
            path = xsd;
            xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.c_str());
            xmlSchemaSetParserStructuredErrors(parser, Quiet, nullptr);
            schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
        }
        if (schema == nullptr)
            return -1;
        xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(validator, Quiet, nullptr);
        const int rc = xmlSchemaValidateFile(validator, xml.c_str(), 0);
        xmlSchemaFreeValidCtxt(validator);
        return rc == 0 ? 1 : 0;
    }

private:
    void Drop()
    {
        if (schema != nullptr)
            xmlSchemaFree(schema);
        schema = nullptr;
        compiled = false;
    }

    bool compiled = false;
    std::filesystem::path path;
    xmlSchemaPtr schema = nullptr;
};

// 1 valid, 0 invalid, -1 when libxml2 refuses the schema.
inline int Libxml2Validates(const std::filesystem::path& xsd, const std::filesystem::path& xml)
{
    return Libxml2Schema().Validates(xsd, xml);
}

// python3-xmlschema's verdict on each (schema, instance): "1" valid, "0" invalid, "E" when it
// refuses the schema. Throws std::runtime_error when Python or the module is not at hand.
//
// One python3 serves every call of the test program, a batch of cases at a time (a line each, an
// empty line after the last; it answers a line each and "." after the last): importing the module
// and building its schema for schemas cost it about a second, which a suite of many small folders
// paid once per folder. Each batch still compiles its schemas anew. Calls from several threads
// take turns.
inline std::vector<std::string>
XmlschemaVerdicts(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& cases)
{
    static const char program[] = R"PY(import sys
try:
    import xmlschema
except Exception as e:
    print("! " + repr(e), flush=True)
    sys.exit(1)
print("ready", flush=True)
while True:
    batch = []
    while True:
        line = sys.stdin.readline()
        if not line or line == "\n":
            break
        batch.append(line.rstrip("\n"))
    if not line and not batch:
        break
    schemas = {}
    for line in batch:
        xsd, xml = line.split(" ")
        try:
            if xsd not in schemas: schemas[xsd] = xmlschema.XMLSchema10(xsd)
            schema = schemas[xsd]
        except Exception:
            print("E"); continue
        try:
            print("1" if schema.is_valid(xml) else "0")
        except Exception:
            print("0")
    print(".", flush=True)
)PY";
    static std::mutex turn;
    static std::unique_ptr<ChildProcess> peer;
    const std::lock_guard<std::mutex> lock(turn);
    if (peer == nullptr)
    {
        if (!PythonPeer::Available())
            throw std::runtime_error(std::string(PythonPeer::Interpreter()) + " is not installed");
        auto started = std::make_unique<ChildProcess>(
            std::vector<std::string>{PythonPeer::Interpreter(), "-I", "-c", program});
        std::string first;
        if (!started->ReadLine(first) || first != "ready")
            throw std::runtime_error("python3 failed: " + first);
        peer = std::move(started);
    }
    if (peer->WaitFor(0))
    {
        peer.reset();
        throw std::runtime_error("python3 ended after an earlier batch");
    }
    for (const auto& [xsd, xml] : cases)
        peer->WriteLine(xsd.string() + " " + xml.string());
    peer->WriteLine("");
    std::vector<std::string> verdicts;
    std::string line;
    while (true)
    {
        if (!peer->ReadLine(line))
        {
            // It ended amid the batch: the next call starts another.
            peer.reset();
            throw std::runtime_error("python3 ended before it had judged every case");
        }
        if (line == ".")
            break;
        verdicts.push_back(line);
    }
    return verdicts;
}
} // namespace QoXSSuitePeers
