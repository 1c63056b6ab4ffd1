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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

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
// libxml2's verdicts on the documents against the schema document, as xmllint --schema gives them:
// 'V' valid, 'I' invalid, 'N' not read; empty when the schema does not compile, "T" when xmllint has
// not finished within the seconds given (libxml2 makes its automata deterministic state by state, and
// some content models, a repeated choice of counted elements, take it minutes). xmllint runs as a
// process of its own, spawned without copying this one: a fork of a sanitized test program costs
// about a tenth of a second of the kernel's time in page tables and copied pages.
inline std::string Libxml2Verdicts(const std::string& schemaPath, const std::vector<std::string>& documents,
                                   int seconds = 10)
{
    const std::string limit = std::to_string(seconds);
    std::vector<std::string> arguments = {"/usr/bin/timeout", limit, "/usr/bin/xmllint", "--noout",
                                          "--nonet", "--schema", schemaPath};
    arguments.insert(arguments.end(), documents.begin(), documents.end());
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = -1;
    const bool spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; spawned && (n = read(ends[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            said.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    close(ends[0]);
    int status = 0;
    if (!spawned || waitpid(child, &status, 0) != child)
        return "";
    // timeout's own status when the time ran out.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 124)
        return "T";
    // xmllint goes on without the schema when it does not compile (and ends with status 5, unless a
    // document that does not read sets another).
    if ((WIFEXITED(status) && WEXITSTATUS(status) == 5) ||
        said.find("WXS schema " + schemaPath + " failed to compile") != std::string::npos)
        return "";
    std::map<std::string, char> verdicts;
    for (size_t at = 0, end; at < said.size(); at = end + 1)
    {
        end = said.find('\n', at);
        if (end == std::string::npos)
            end = said.size();
        const std::string line = said.substr(at, end - at);
        for (const auto& [suffix, verdict] : {std::pair<const char*, char>{" validates", 'V'},
                                              {" fails to validate", 'I'},
                                              {" validation generated an internal error", 'I'}})
        {
            const size_t length = std::strlen(suffix);
            if (line.size() > length && line.compare(line.size() - length, length, suffix) == 0)
                verdicts.emplace(line.substr(0, line.size() - length), verdict);
        }
    }
    // A document that does not read has no verdict line.
    std::string out;
    for (const std::string& d : documents)
    {
        const auto found = verdicts.find(d);
        out += found == verdicts.end() ? 'N' : found->second;
    }
    return out;
}
} // namespace QoSchemaSuite
