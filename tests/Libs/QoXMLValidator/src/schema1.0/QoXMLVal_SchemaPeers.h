#pragma once

// Two more judges of whole schema documents beside libxml2, each run once for a whole list:
// python3-xmlschema (XMLSchema10) in one Python process, and Xerces-C through DOMCount's list mode
// (-v=always -n -s -f), which reads a schema only through an instance that names it, so each schema
// gets a small no-namespace wrapper that includes or imports it and an instance of the wrapper's
// one element. A verdict is 1 (the schema loads), 0 (refused) or -1 (the peer said nothing of it).

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/PythonPeer.h"

namespace QoSchemaPeers
{
inline bool DOMCountAvailable()
{
    return access("/usr/bin/DOMCount", X_OK) == 0;
}

// Throws std::runtime_error when Python or the module is not at hand.
inline std::vector<int> XmlschemaLoads(const std::vector<std::string>& schemas)
{
    const std::vector<std::string> lines =
        PythonPeer::Run("import xmlschema\n"
                        "for path in lines:\n"
                        "    try:\n"
                        "        xmlschema.XMLSchema10(path, allow='local')\n"
                        "        print('1')\n"
                        "    except Exception:\n"
                        "        print('0')\n",
                        schemas);
    std::vector<int> verdicts;
    for (const std::string& line : lines)
        verdicts.push_back(line == "1" ? 1 : line == "0" ? 0 : -1);
    verdicts.resize(schemas.size(), -1);
    return verdicts;
}

// The target namespace of the schema document; empty for none or a document that does not parse.
inline std::string TargetNamespaceOf(const std::string& path)
{
    xmlDocPtr doc =
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    std::string ns;
    if (xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr)
        if (xmlChar* value = xmlGetProp(root, reinterpret_cast<const xmlChar*>("targetNamespace")))
        {
            ns = reinterpret_cast<const char*>(value);
            xmlFree(value);
        }
    xmlFreeDoc(doc);
    return ns;
}

inline std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '&' ? "&amp;" : c == '\'' ? "&apos;" : c == '<' ? "&lt;" : std::string(1, c);
    return out;
}

// Xerces-C's verdicts on instances that name their schemas: 1 valid, 0 not, -1 no verdict.
inline std::vector<int> XercesValidates(const std::vector<std::string>& instances,
                                        const std::filesystem::path& listPath)
{
    {
        std::ofstream list(listPath);
        for (const std::string& instance : instances)
            list << instance << "\n";
    }
    // One line on the standard output per file: its element count, or that errors occurred.
    const std::string command =
        "/usr/bin/DOMCount -l -v=always -n -s -f '" + listPath.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("DOMCount does not start");
    std::vector<int> verdicts;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe))
    {
        const std::string line(buffer);
        if (line.find_first_not_of(" \r\n") == std::string::npos)
            continue;
        verdicts.push_back(line.rfind("Errors occurred", 0) == 0       ? 0
                           : line.find(" elems)") != std::string::npos ? 1
                                                                       : -1);
    }
    pclose(pipe);
    verdicts.resize(instances.size(), -1);
    return verdicts;
}

// Xerces-C's verdicts on schema documents; the wrappers, instances and list go to the work folder.
inline std::vector<int> XercesLoads(const std::vector<std::string>& schemas,
                                    const std::filesystem::path& work)
{
    std::filesystem::create_directories(work);
    std::vector<std::string> instances;
    for (size_t i = 0; i < schemas.size(); ++i)
    {
        const std::string ns = TargetNamespaceOf(schemas[i]);
        const std::string location = Escaped(std::filesystem::absolute(schemas[i]).string());
        const std::string wrapper = "w" + std::to_string(i) + ".xsd";
        std::ofstream(work / wrapper)
            << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
            << (ns.empty() ? "<xs:include schemaLocation='" + location + "'/>"
                           : "<xs:import namespace='" + Escaped(ns) + "' schemaLocation='" + location + "'/>")
            << "<xs:element name='qoPeerWrapperRoot'/></xs:schema>";
        const std::filesystem::path instance = work / ("i" + std::to_string(i) + ".xml");
        std::ofstream(instance) << "<qoPeerWrapperRoot xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                   "xsi:noNamespaceSchemaLocation='"
                                << wrapper << "'/>";
        instances.push_back(instance.string());
    }
    return XercesValidates(instances, work / "domcount-list.txt");
}
} // namespace QoSchemaPeers
