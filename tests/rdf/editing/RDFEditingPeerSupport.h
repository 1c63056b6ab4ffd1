#pragma once

// The editing tests on real ontologies judged by peers: the model's graph as N-Triples terms (blank
// nodes labelled so that anonymous ones and those with a node ID stay apart), rapper's reading of a
// file, and python3-rdflib's isomorphism over many pairs of graphs in one run of the interpreter.
// The release run (QO_EDITING_FULL=1) takes every node and the full count of sequences.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/rdf/editing/RDFEditingTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace RDFPeer
{
inline bool FullRun()
{
    const char* full = std::getenv("QO_EDITING_FULL");
    return full != nullptr && full[0] != 0 && full[0] != '0';
}

// The real documents: the ontologies of the shared test data and the wine and food ontologies.
inline std::vector<std::string> OntologyFiles()
{
    const std::filesystem::path data(QO_TESTDATA_DIR);
    std::vector<std::string> files;
    for (const char* name :
         {"dc.rdfs", "dc11.nt", "dc11.rdf", "dcterms.nt", "dcterms.rdf", "eor.rdfs", "foaf.nt", "foaf.rdf",
          "owl.owl", "rdfs.rdfs", "schemaorg-current-https.rdf", "skos.nt", "skos.rdf"})
        files.push_back(data / "ontologies" / name);
    for (const char* name : {"consistent001.rdf", "consistent002.rdf"})
        files.push_back(data / "owl-tests" / "owl1" / "miscellaneous" / name);
    return files;
}

inline std::string Hex(const std::string& text)
{
    return PythonPeer::HexBytes(text);
}

// A term as the peers read it; blank nodes are "_:a<hex>" when anonymous, "_:n<hex>" with a node ID.
inline std::string Term(const QoSymbol& symbol)
{
    const QoRDFResource resource = QoRDFResource::Of(symbol);
    if (!resource.IsNull() && resource.GetKind() == QoRDFResource::KIND_ANONYMOUS)
        return "_:a" + Hex(RDFUtf8(resource.GetURI()));
    if (!resource.IsNull() && resource.GetKind() == QoRDFResource::KIND_NODE_ID)
        return "_:n" + Hex(RDFUtf8(resource.GetURI()));
    return RDFTermText(symbol);
}

inline bool IsBlank(const std::string& term)
{
    return term.rfind("_:", 0) == 0;
}
inline bool IsAnonymous(const std::string& term)
{
    return term.rfind("_:a", 0) == 0;
}

struct Triple
{
    std::string s, p, o;
    auto operator<=>(const Triple&) const = default;
    std::string Line() const { return s + " " + p + " " + o + " ."; }
    bool HasBlank() const { return IsBlank(s) || IsBlank(o); }
};
using Graph = std::set<Triple>;

// The statements of the main document that have an object; each distinct term written once.
inline Graph ModelGraph(QoRDFRepository* repository)
{
    std::unordered_map<const void*, std::string> texts;
    auto term = [&](const QoSymbol& symbol) -> const std::string&
    {
        const auto [at, added] = texts.try_emplace(symbol.GetPointer());
        if (added)
            at->second = Term(symbol);
        return at->second;
    };
    std::vector<Triple> triples;
    for (const QoRDFStatement& statement : repository->GetPredicateIndex())
    {
        if (statement.IsFromOtherDocument() || statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE)
            continue;
        triples.push_back(
            {term(statement.GetSubject()), term(statement.GetPredicate()), term(statement.GetObject())});
    }
    std::sort(triples.begin(), triples.end());
    // Sorted, the set takes each triple at its end.
    return Graph(triples.begin(), triples.end());
}

inline std::string NTriples(const Graph& graph, bool blankOnly = false)
{
    std::string text;
    for (const Triple& t : graph)
    {
        if (!blankOnly || t.HasBlank())
            text += t.Line() + "\n";
    }
    return text;
}

inline bool RapperAvailable()
{
    return std::filesystem::exists("/usr/bin/rapper");
}

// rapper's N-Triples of a file (its notation by the suffix); false when rapper fails.
inline bool RapperGraph(const std::string& path, std::string& text)
{
    const std::string syntax = path.ends_with(".nt") ? "ntriples" : "rdfxml";
    const std::string command = "/usr/bin/rapper -q -i " + syntax + " -o ntriples '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char chunk[4096];
    size_t n;
    text.clear();
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, n);
    return pclose(pipe) == 0;
}

// rapper leaves the in-scope xml:lang off a literal written as a property attribute (dc:title on the
// ontology element of rdfs.rdfs), where RDF/XML gives it the language as to any other literal; its
// reading is mended there, so that every other difference still shows.
inline std::string KnownPeerDifferences(const std::string& path, std::string rapper)
{
    if (path.ends_with("/rdfs.rdfs"))
    {
        const std::string plain = "\"The RDF Schema vocabulary (RDFS)\" .";
        const size_t at = rapper.find(plain);
        EXPECT_NE(at, std::string::npos) << "rapper reads the title with its language now";
        if (at != std::string::npos)
            rapper.insert(at + plain.size() - 2, "@en");
    }
    return rapper;
}

// Pairs of N-Triples texts that must be isomorphic graphs, judged by rdflib in one run.
class IsomorphismBatch
{
public:
    void Add(const std::string& name, const std::string& left, const std::string& right)
    {
        // Equal texts need no judge; a pair differs only in blank-node labels or line order.
        if (left == right)
            return;
        pairs.push_back({name, left, right});
    }
    size_t Size() const { return pairs.size(); }

    // The names of the pairs that rdflib finds not isomorphic, each with the triple counts.
    //
    // An isomorphism leaves every triple without blank nodes as it is and maps each group of
    // triples that blank nodes link onto a group of the other graph. So the ground triples are
    // compared as sets, and rdflib judges the groups pair by pair: its canonical labelling of a
    // whole graph grows much faster than linearly with its blank nodes (a document of 1,300 linked
    // blank-node triples took it 8 s a pair, its groups 0.2 s).
    std::vector<std::string> Failures() const
    {
        if (pairs.empty())
            return {};
        static const char program[] = R"PY(
import rdflib
from rdflib import BNode
from rdflib.compare import isomorphic, to_isomorphic, graph_diff
def groups(g):
    # The ground triples, and the triples that blank nodes link, a graph each group.
    parent = {}
    def find(x):
        while parent.setdefault(x, x) != x:
            parent[x] = parent[parent[x]]
            x = parent[x]
        return x
    ground, linked = set(), {}
    for t in g:
        blanks = [x for x in t if isinstance(x, BNode)]
        for x in blanks[1:]:
            parent[find(x)] = find(blanks[0])
    for t in g:
        blanks = [x for x in t if isinstance(x, BNode)]
        if blanks:
            linked.setdefault(find(blanks[0]), rdflib.Graph()).add(t)
        else:
            ground.add(t)
    return ground, list(linked.values())
def shape(g):
    # What an isomorphism keeps of a group: its size and its terms that are no blank nodes.
    return (len(g), tuple(sorted(x.n3() for t in g for x in t if not isinstance(x, BNode))))
def same(a, b):
    if len(a) != len(b):
        return False
    ground_a, linked_a = groups(a)
    ground_b, linked_b = groups(b)
    if ground_a != ground_b or len(linked_a) != len(linked_b):
        return False
    unmatched = {}
    for g in linked_a:
        unmatched.setdefault(shape(g), []).append(g)
    for g in linked_b:
        candidates = unmatched.get(shape(g), [])
        match = next((i for i, h in enumerate(candidates) if isomorphic(g, h)), None)
        if match is None:
            return False
        candidates.pop(match)
    return True
for line in lines:
    name, left, right = line.split('\t')
    a = rdflib.Graph().parse(data=bytes.fromhex(left).decode('utf-8'), format='nt')
    b = rdflib.Graph().parse(data=bytes.fromhex(right).decode('utf-8'), format='nt')
    if not same(a, b):
        both, only_a, only_b = graph_diff(to_isomorphic(a), to_isomorphic(b))
        print(units(name), len(a), len(b), sorted(map(str, only_a))[:3], sorted(map(str, only_b))[:3])
)PY";
        std::vector<std::string> input;
        for (const Pair& pair : pairs)
        {
            std::u16string name(pair.name.begin(), pair.name.end());
            input.push_back(PythonPeer::HexUnits(name) + "\t" + Hex(pair.left) + "\t" + Hex(pair.right));
        }
        return PythonPeer::Run(program, input);
    }

private:
    struct Pair
    {
        std::string name, left, right;
    };
    std::vector<Pair> pairs;
};

// The graph after a change judged against the expected one: the triples without blank nodes must be
// equal here; the rest goes to rdflib unless it is textually the same.
inline std::string CompareGround(const Graph& expected, const Graph& actual)
{
    std::vector<std::string> missing, extra;
    for (const Triple& t : expected)
        if (!t.HasBlank() && !actual.count(t))
            missing.push_back(t.Line());
    for (const Triple& t : actual)
        if (!t.HasBlank() && !expected.count(t))
            extra.push_back(t.Line());
    std::string why;
    for (size_t i = 0; i < missing.size() && i < 5; ++i)
        why += "missing " + missing[i] + "\n";
    for (size_t i = 0; i < extra.size() && i < 5; ++i)
        why += "extra " + extra[i] + "\n";
    return why;
}
} // namespace RDFPeer
