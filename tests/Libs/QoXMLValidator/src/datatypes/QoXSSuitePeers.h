#pragma once

// The peers that judge whole schema-suite cases: libxml2's schema validation (what xmllint --schema
// runs), in this process, and python3-xmlschema, one process for a whole list of cases.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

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
inline std::vector<std::string>
XmlschemaVerdicts(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& cases)
{
    std::vector<std::string> input;
    for (const auto& [xsd, xml] : cases)
        input.push_back(xsd.string() + " " + xml.string());
    return PythonPeer::Run("import xmlschema\n"
                           "schemas = {}\n"
                           "for line in lines:\n"
                           "    xsd, xml = line.split(' ')\n"
                           "    try:\n"
                           "        if xsd not in schemas: schemas[xsd] = xmlschema.XMLSchema10(xsd)\n"
                           "        schema = schemas[xsd]\n"
                           "    except Exception:\n"
                           "        print('E'); continue\n"
                           "    try:\n"
                           "        print('1' if schema.is_valid(xml) else '0')\n"
                           "    except Exception:\n"
                           "        print('0')\n",
                           input);
}
} // namespace QoXSSuitePeers
