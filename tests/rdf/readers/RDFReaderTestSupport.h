#pragma once

// Helpers of the reader tests: a text source over a UTF-8 text or file, the graph of a repository as
// a sorted list of N-Triples-like lines, and running a peer that prints N-Triples.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/readers/QoRDFTextSource.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

inline QoRDFTextSource ReaderTextSource(const std::string& utf8, const char16_t* location = u"/tmp/t.nt")
{
    QoRDFTextSource source;
    source.location = location;
    const QoString text = QoString::FromUTF8(utf8);
    source.text = QoTextFrameBuffer(
        new QoFrameBufferMemoryImpl<char16_t>(text.c_str(), static_cast<uint64_t>(text.GetLength()), true));
    return source;
}

inline bool ReaderReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

inline std::string ReaderTermText(const QoSymbol& symbol)
{
    if (QoRDFLiteral literal = QoRDFLiteral::Of(symbol); !literal.IsNull())
    {
        std::string text = "\"" + Utf8(literal.GetText().c_str()) + "\"";
        if (literal.GetKind() == QoRDFLiteral::KIND_LANGUAGE)
            text += "@" + Utf8(literal.GetLanguage().c_str());
        else if (literal.GetKind() == QoRDFLiteral::KIND_TYPED)
            text += "^^<" + Utf8(literal.GetDatatype().c_str()) + ">";
        return text;
    }
    const std::string uri = Utf8(QoRDFResource::Of(symbol).GetURI().c_str());
    if (uri.rfind("qordfnode", 0) == 0 || uri.rfind("qordftemp:", 0) == 0)
        return "_:" + uri.substr(uri.find(':') + 1);
    return "<" + uri + ">";
}

// Every statement of the repository, one sorted line each, duplicates dropped.
inline std::vector<std::string> ReaderGraphLines(const QoRDFRepository& repository)
{
    std::vector<std::string> lines;
    for (const QoRDFResource& resource : repository.GetResources())
    {
        for (const QoRDFStatement& statement : resource.GetStatements())
            lines.push_back(ReaderTermText(statement.GetSubject()) + " " +
                            ReaderTermText(statement.GetPredicate()) + " " +
                            ReaderTermText(statement.GetObject()));
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// The standard output of a command, and its exit status.
inline int ReaderRunPeer(const std::string& command, std::string& out)
{
    out.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReaderQuote(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Empties the statement sets of the repository's resources, so the graph's cycles do not leak.
inline void ReaderClear(QoRDFRepository& repository)
{
    repository.Clear();
}

// The graph with blank nodes renamed canonically (colour refinement over their statements), so that
// two isomorphic graphs give the same lines; duplicates dropped.
inline std::vector<std::string> ReaderCanonicalLines(const std::vector<std::string>& lines)
{
    struct Triple
    {
        std::string term[3];
    };
    auto split = [](const std::string& line)
    {
        Triple t;
        size_t at = 0;
        for (int i = 0; i < 3; ++i)
        {
            if (i == 2)
            {
                t.term[2] = line.substr(at);
                break;
            }
            const size_t end = line.find(' ', at);
            t.term[i] = line.substr(at, end - at);
            at = end + 1;
        }
        return t;
    };
    std::vector<Triple> triples;
    for (const std::string& line : lines)
        triples.push_back(split(line));
    auto isBlank = [](const std::string& term) { return term.rfind("_:", 0) == 0; };
    std::map<std::string, std::string> colour;
    for (const Triple& t : triples)
        for (const std::string& term : t.term)
            if (isBlank(term))
                colour[term] = "b";
    for (int round = 0; round < 6; ++round)
    {
        std::map<std::string, std::vector<std::string>> signature;
        for (const Triple& t : triples)
        {
            for (int i = 0; i < 3; ++i)
            {
                if (!isBlank(t.term[i]))
                    continue;
                std::string s = std::to_string(i);
                for (int j = 0; j < 3; ++j)
                    s += " " +
                         (j == i ? std::string("*") : (isBlank(t.term[j]) ? colour[t.term[j]] : t.term[j]));
                signature[t.term[i]].push_back(s);
            }
        }
        std::map<std::string, std::string> next;
        for (auto& [node, parts] : signature)
        {
            std::sort(parts.begin(), parts.end());
            std::string joined = colour[node];
            for (const std::string& part : parts)
                joined += "|" + part;
            next[node] = std::to_string(std::hash<std::string>()(joined));
        }
        colour = next;
    }
    std::vector<std::string> out;
    for (const Triple& t : triples)
    {
        std::string line;
        for (int i = 0; i < 3; ++i)
            line += (i ? " " : "") + (isBlank(t.term[i]) ? "_:" + colour[t.term[i]] : t.term[i]);
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// N-Triples text with the \u and \U escapes inside IRIs replaced by their characters (UTF-8): the
// reader takes IRIs as written, the suites' results and the peers escape them.
inline std::string ReaderUnescapeIRIs(const std::string& text)
{
    std::string out;
    bool inIRI = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '<')
            inIRI = true;
        else if (c == '>' || c == '\n' || c == '"')
            inIRI = false;
        if (inIRI && c == '\\' && i + 1 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'U'))
        {
            const size_t count = text[i + 1] == 'u' ? 4 : 8;
            if (i + 2 + count <= text.size())
            {
                const unsigned long code = std::stoul(text.substr(i + 2, count), nullptr, 16);
                std::u16string unit;
                if (code >= 0x10000)
                {
                    unit += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
                    unit += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
                }
                else
                    unit += static_cast<char16_t>(code);
                out += Utf8(unit);
                i += 1 + count;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Peers that read many files in one process each: per file the N-Triples the peer gives, or
// nothing when it refused the file. Files are lines of path and base, separated by a tab.
struct ReaderPeerFile
{
    std::string path;
    std::string base;
};

namespace reader_detail
{
inline std::vector<std::optional<std::string>> SplitPeerResults(const std::string& out, size_t count)
{
    std::vector<std::optional<std::string>> results;
    size_t at = 0;
    while (results.size() < count)
    {
        const size_t end = out.find("\n#END\n", at);
        if (end == std::string::npos || out.compare(at, 3, "#OK") != 0)
            results.emplace_back();
        else
            results.emplace_back(out.substr(at + 4, end - at - 4));
        at = end == std::string::npos ? out.size() : end + 6;
    }
    return results;
}

inline void WritePeerFileList(const TempFolder& folder, const std::vector<ReaderPeerFile>& files)
{
    std::ofstream list(folder / "files.txt", std::ios::binary);
    for (const ReaderPeerFile& file : files)
        list << file.path << "\t" << file.base << "\n";
}
} // namespace reader_detail

// rapper reads each file with its base (one shell for all, so that the test forks once).
inline std::vector<std::optional<std::string>> ReaderRapperRead(const std::vector<ReaderPeerFile>& files,
                                                                const std::string& syntax)
{
    TempFolder folder;
    reader_detail::WritePeerFileList(folder, files);
    std::ofstream(folder / "read.sh") << "while IFS=\"$(printf '\\t')\" read -r path base; do\n"
                                         "  if out=$(rapper -q -i "
                                      << syntax
                                      << " -o ntriples \"$path\" \"$base\" 2>/dev/null); then\n"
                                         "    printf '#OK\\n%s\\n#END\\n' \"$out\"\n"
                                         "  else printf '#ERROR\\n#END\\n'; fi\n"
                                         "done < \"$1\"\n";
    std::string out;
    ReaderRunPeer("/bin/sh " + folder / "read.sh" + " " + folder / "files.txt", out);
    return reader_detail::SplitPeerResults(out, files.size());
}

// rdflib, under Debian's own python3, reads each file (format "xml" or "nt") with its base. An
// empty result when rdflib is not installed.
inline std::vector<std::optional<std::string>> ReaderRdflibRead(const std::vector<ReaderPeerFile>& files,
                                                                const std::string& format)
{
    std::string ignored;
    if (ReaderRunPeer("/usr/bin/python3 -c 'import rdflib' 2>/dev/null", ignored) != 0)
        return {};
    TempFolder folder;
    reader_detail::WritePeerFileList(folder, files);
    std::ofstream(folder / "read.py") << R"(import sys, rdflib
fmt = sys.argv[1]
for line in open(sys.argv[2], encoding="utf-8"):
    path, base = line.rstrip("\n").split("\t")
    try:
        g = rdflib.Graph()
        g.parse(path, format=fmt, publicID=base or None)
        text = g.serialize(format="nt")
        if isinstance(text, bytes):
            text = text.decode("utf-8")
        sys.stdout.write("#OK\n" + text + "\n#END\n")
    except Exception:
        sys.stdout.write("#ERROR\n#END\n")
)";
    std::string out;
    ReaderRunPeer("/usr/bin/python3 " + folder / "read.py" + " " + format + " " + folder / "files.txt" +
                      " 2>/dev/null",
                  out);
    return reader_detail::SplitPeerResults(out, files.size());
}
