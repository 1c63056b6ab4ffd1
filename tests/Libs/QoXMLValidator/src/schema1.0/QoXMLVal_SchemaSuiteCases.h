#pragma once

// The schema tests of a W3C metadata file, and libxml2's schema compiler (what xmllint --schema
// runs) as a judge of one schema document.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace QoSchemaSuite
{
struct SchemaCase
{
    std::string name;
    std::vector<std::string> documents;
    bool expectedValid;
};

inline std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

inline bool Named(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == name;
}

// The XML Schema 1.0 schema tests of a metadata file: 1.1-only groups and tests left out, the 1.0
// answer taken where there are two.
inline std::vector<SchemaCase> ReadSchemaCases(const std::string& metadata)
{
    std::vector<SchemaCase> cases;
    xmlDocPtr doc =
        xmlReadFile(metadata.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return cases;
    const std::filesystem::path folder = std::filesystem::path(metadata).parent_path();
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
    {
        if (!Named(group, "testGroup") || Attribute(group, "version") == "1.1")
            continue;
        for (xmlNodePtr test = group->children; test; test = test->next)
        {
            if (!Named(test, "schemaTest") || Attribute(test, "version") == "1.1")
                continue;
            SchemaCase c{Attribute(test, "name"), {}, false};
            bool answered = false;
            for (xmlNodePtr part = test->children; part; part = part->next)
            {
                if (Named(part, "schemaDocument"))
                {
                    xmlChar* href =
                        xmlGetNsProp(part, reinterpret_cast<const xmlChar*>("href"),
                                     reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink"));
                    if (href)
                        c.documents.push_back(
                            (folder / reinterpret_cast<const char*>(href)).lexically_normal().string());
                    xmlFree(href);
                }
                else if (Named(part, "expected"))
                {
                    const std::string version = Attribute(part, "version");
                    if (!version.empty() && version != "1.0")
                        continue;
                    c.expectedValid = Attribute(part, "validity") == "valid";
                    answered = true;
                }
            }
            if (answered && !c.documents.empty())
                cases.push_back(c);
        }
    }
    xmlFreeDoc(doc);
    return cases;
}

// One instance test of a metadata file: the schema document of its group and the verdict expected.
struct InstanceCase
{
    std::string schema;
    std::string instance;
    bool valid;
};

// The XML Schema 1.0 instance tests of the groups whose one schema document the suite holds valid,
// in the file's order.
inline std::vector<InstanceCase> ReadInstanceCases(const std::string& metadata)
{
    std::vector<InstanceCase> out;
    xmlDocPtr doc =
        xmlReadFile(metadata.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return out;
    const std::filesystem::path folder = std::filesystem::path(metadata).parent_path();
    const auto href = [&](xmlNodePtr node)
    {
        xmlChar* value = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("href"),
                                      reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink"));
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return (folder / text).lexically_normal().string();
    };
    // 1: valid, 0: invalid, -1: no 1.0 answer.
    const auto expected = [](xmlNodePtr test)
    {
        int answer = -1;
        for (xmlNodePtr e = test->children; e; e = e->next)
            if (Named(e, "expected") && (Attribute(e, "version").empty() || Attribute(e, "version") == "1.0"))
                answer = Attribute(e, "validity") == "valid"     ? 1
                         : Attribute(e, "validity") == "invalid" ? 0
                                                                 : -1;
        return answer;
    };
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
    {
        if (!Named(group, "testGroup") || Attribute(group, "version") == "1.1")
            continue;
        std::vector<std::string> schemas;
        bool schemaValid = false;
        for (xmlNodePtr test = group->children; test; test = test->next)
            if (Named(test, "schemaTest"))
            {
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (Named(d, "schemaDocument"))
                        schemas.push_back(href(d));
                schemaValid = expected(test) == 1;
            }
        if (schemas.size() != 1 || !schemaValid)
            continue;
        for (xmlNodePtr test = group->children; test; test = test->next)
            if (Named(test, "instanceTest") && expected(test) >= 0 && Attribute(test, "version") != "1.1")
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (Named(d, "instanceDocument"))
                        out.push_back({schemas[0], href(d), expected(test) == 1});
    }
    xmlFreeDoc(doc);
    return out;
}

inline void Quiet(void*, const char*, ...) {}

inline bool Libxml2Compiles(const std::string& path)
{
    // Nothing from the network, nothing on the error stream.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    xmlSetGenericErrorFunc(nullptr, Quiet);
    // libxml2 loses a few bytes on some of the suite's schemas; that is the peer's leak, not ours.
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler peerLeaksIgnored;
#endif
    xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaSetParserErrors(context, Quiet, Quiet, nullptr);
    xmlSchemaPtr schema = xmlSchemaParse(context);
    const bool ok = schema != nullptr;
    xmlSchemaFree(schema);
    xmlSchemaFreeParserCtxt(context);
    return ok;
}
// libxml2's verdicts (what xmllint --schema gives) on the documents against the schema document:
// 'V' valid, 'I' invalid, 'N' not read; empty when the schema does not compile.
inline std::string Libxml2VerdictsHere(const std::string& schemaPath,
                                       const std::vector<std::string>& documents)
{
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    xmlSetGenericErrorFunc(nullptr, Quiet);
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler peerLeaksIgnored;
#endif
    xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(schemaPath.c_str());
    xmlSchemaSetParserErrors(context, Quiet, Quiet, nullptr);
    xmlSchemaPtr schema = xmlSchemaParse(context);
    xmlSchemaFreeParserCtxt(context);
    std::string out;
    if (!schema)
        return out;
    for (const std::string& d : documents)
    {
        xmlDocPtr doc =
            xmlReadFile(d.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc)
        {
            out += 'N';
            continue;
        }
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidErrors(valid, Quiet, Quiet, nullptr);
        out += xmlSchemaValidateDoc(valid, doc) == 0 ? 'V' : 'I';
        xmlSchemaFreeValidCtxt(valid);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(schema);
    return out;
}
// Libxml2VerdictsHere in a child process given seconds at most: libxml2 makes its automata
// deterministic state by state, and some content models (a repeated choice of counted elements)
// take it minutes. "T" when the time ran out.
inline std::string Libxml2Verdicts(const std::string& schemaPath, const std::vector<std::string>& documents,
                                   int seconds = 10)
{
    int ends[2];
    if (pipe(ends) != 0)
        return Libxml2VerdictsHere(schemaPath, documents);
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        const std::string verdicts = Libxml2VerdictsHere(schemaPath, documents) + "\n";
        if (write(ends[1], verdicts.data(), verdicts.size()) < 0)
            _exit(1);
        _exit(0);
    }
    close(ends[1]);
    std::string out;
    bool ended = false;
    for (int waited = 0; waited < seconds * 10 && !ended; ++waited)
    {
        pollfd p{ends[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0)
        {
            char buffer[4096];
            const ssize_t n = read(ends[0], buffer, sizeof buffer);
            if (n <= 0)
                ended = true;
            else
                out.append(buffer, static_cast<size_t>(n));
            ended = ended || (!out.empty() && out.back() == '\n');
        }
    }
    close(ends[0]);
    if (!ended)
    {
        kill(child, SIGKILL);
        out = "T\n";
    }
    waitpid(child, nullptr, 0);
    return out.empty() ? out : out.substr(0, out.size() - 1);
}
} // namespace QoSchemaSuite
