#pragma once

// Two more judges of whole schema documents beside libxml2, each run once for a whole list:
// python3-xmlschema (XMLSchema10) in one Python process, and Xerces-C through DOMCount's list mode
// (-v=always -n -s -f), which reads a schema only through an instance that names it, so each schema
// gets a small no-namespace wrapper that includes or imports it and an instance of the wrapper's
// one element. A verdict is 1 (the schema loads), 0 (refused) or -1 (the peer said nothing of it).
// Xerces-C also judges instances that name their schemas, through SAX2Count over a list.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/KeptPythonPeer.h"

namespace QoSchemaPeers
{
// Starts the program args[0] (a full path) with the arguments after it, its standard stream
// `piped` on the writing end of the pipe fds and `silenced` on /dev/null, without a copy of this
// process: a test program under the sanitizers maps gigabytes, whose page tables a fork copies (about
// a twentieth of a suite's processor time went to that). The child's pid, or -1 when it does not
// start (a program that is not there).
inline pid_t SpawnPiped(std::vector<const char*> args, const int fds[2], int piped, int silenced)
{
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], piped);
    posix_spawn_file_actions_addopen(&actions, silenced, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, args[0], &actions, nullptr, const_cast<char* const*>(args.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

inline bool DOMCountAvailable()
{
    return access("/usr/bin/DOMCount", X_OK) == 0;
}

// Throws std::runtime_error when Python or the module is not at hand. One process answers every list
// of the program's run, a batch (ended by an empty line) for each: importing the module and building
// its schema for schemas take a third of a second, more than many sets' own schemas.
inline std::vector<int> XmlschemaLoads(const std::vector<std::string>& schemas)
{
    static KeptPythonPeer peer(R"PY(import warnings
import xmlschema
warnings.simplefilter("ignore")
def answer(paths):
    for path in paths:
        try:
            xmlschema.XMLSchema10(path, allow="local")
            print("1")
        except Exception:
            print("0")
)PY");
    std::vector<int> verdicts;
    for (const std::string& line : peer.Ask(schemas))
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

// Reads the child's lines from the pipe until it closes or stays silent for `patience` seconds,
// giving each to onLine; returns whether it went silent (the caller kills the child then).
template <class OnLine> bool ReadPeerLines(int fd, int patience, OnLine onLine)
{
    std::string pending;
    for (;;)
    {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, patience * 1000) == 0)
            return true;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        pending.append(buffer, size_t(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            onLine(pending.substr(0, end));
    }
}

// Runs DOMCount over the list from `first` on, adding one verdict per line it prints; stops at the
// end or once a file has kept it silent for `patience` seconds (Xerces expands occurrence bounds, so
// a maxOccurs of 99999999999 keeps it busy for minutes). Returns whether the list was finished.
inline bool RunDOMCountList(const std::vector<std::string>& instances, size_t first,
                            const std::filesystem::path& listPath, std::vector<int>& verdicts, int patience)
{
    {
        std::ofstream list(listPath);
        for (size_t i = first; i < instances.size(); ++i)
            list << instances[i] << "\n";
    }
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("no pipe for DOMCount");
    // stdbuf makes its standard output line-buffered, so that the lines before a stall arrive.
    const pid_t child = SpawnPiped({"/usr/bin/stdbuf", "-oL", "/usr/bin/DOMCount", "-l", "-v=always", "-n", "-s",
                                    "-f", listPath.c_str()},
                                   fds, 1, 2);
    close(fds[1]);
    if (child < 0)
    {
        // As a child that ends at once: no verdicts, and the list is done with.
        close(fds[0]);
        return true;
    }
    const bool stalled =
        ReadPeerLines(fds[0], patience,
                      [&verdicts](const std::string& line)
                      {
                          if (line.find_first_not_of(" \r") != std::string::npos)
                              verdicts.push_back(line.rfind("Errors occurred", 0) == 0       ? 0
                                                 : line.find(" elems)") != std::string::npos ? 1
                                                                                             : -1);
                      });
    if (stalled)
        kill(child, SIGKILL);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return !stalled;
}

// Xerces-C's verdicts on instances that name their schemas: 1 valid, 0 not, -1 no verdict. A file
// that stalls DOMCount gets no verdict and the list goes on after it.
inline std::vector<int> XercesValidates(const std::vector<std::string>& instances,
                                        const std::filesystem::path& listPath, int patience = 5)
{
    std::vector<int> verdicts;
    while (verdicts.size() < instances.size() &&
           !RunDOMCountList(instances, verdicts.size(), listPath, verdicts, patience))
        verdicts.push_back(-1);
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

// Xerces-C's verdicts through SAX2Count -v=always -f over a list, one process (started again after a
// file that keeps it busy past `patience` seconds, which gets no verdict). SAX2Count names each file
// on its error stream before it reads it and reports its errors after the name; a file is valid when
// no error follows its name before the next one. 1 valid, 0 not, -1 no verdict.
inline std::vector<int> SAX2CountValidates(const std::vector<std::string>& files,
                                           const std::filesystem::path& listPath, int patience = 5)
{
    std::vector<int> verdicts;
    while (verdicts.size() < files.size())
    {
        const size_t first = verdicts.size();
        {
            std::ofstream list(listPath);
            for (size_t i = first; i < files.size(); ++i)
                list << files[i] << "\n";
        }
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("no pipe for SAX2Count");
        const pid_t child =
            SpawnPiped({"/usr/bin/SAX2Count", "-v=always", "-f", "-l", listPath.c_str()}, fds, 2, 1);
        close(fds[1]);
        if (child < 0)
        {
            // As a child that ends at once naming no file: nothing to hope for from it.
            close(fds[0]);
            verdicts.push_back(-1);
            continue;
        }
        bool started = false, failed = false;
        const bool stalled =
            ReadPeerLines(fds[0], patience,
                          [&](const std::string& line)
                          {
                              if (line.rfind("==Parsing== ", 0) == 0)
                              {
                                  if (started)
                                      verdicts.push_back(failed ? 0 : 1);
                                  started = true;
                                  failed = false;
                              }
                              else if (line.rfind("Error at", 0) == 0 || line.rfind("Fatal Error at", 0) == 0)
                                  failed = true;
                          });
        if (stalled)
            kill(child, SIGKILL);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        const bool ended = !stalled && WIFEXITED(status);
        if (started)
            verdicts.push_back(failed ? 0 : ended ? 1 : -1);
        if (verdicts.size() == first)
            verdicts.push_back(-1); // it named no file: nothing more to hope for from this one
    }
    verdicts.resize(files.size(), -1);
    return verdicts;
}
} // namespace QoSchemaPeers
