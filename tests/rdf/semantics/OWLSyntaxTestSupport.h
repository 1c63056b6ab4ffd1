#pragma once

// Helpers of the OWL check tests: a small ontology read from N-Triples text into a repository with
// the semantic hook and its type flags computed, and problem entries as plain text with the number
// of the problem they show.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "resources/resource.h"
#include "tests/support/Utf8.h"

// Prefixes of the N-Triples texts of the tests, written out by OWLExpandNames.
#define OWLT_RDF "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
#define OWLT_RDFS "http://www.w3.org/2000/01/rdf-schema#"
#define OWLT_OWL "http://www.w3.org/2002/07/owl#"
#define OWLT_XSD "http://www.w3.org/2001/XMLSchema#"
#define OWLT_EX "http://example.org/t#"

// Turns "rdf:x", "rdfs:x", "owl:x", "xsd:x" and "ex:x" inside <...> into full URIs, so that the
// tables stay readable: "<ex:p> <rdf:type> <owl:Class> ." .
inline std::string OWLExpandNames(const std::string& text)
{
    static const std::pair<const char*, const char*> prefixes[] = {{"<rdf:", "<" OWLT_RDF},
                                                                   {"<rdfs:", "<" OWLT_RDFS},
                                                                   {"<owl:", "<" OWLT_OWL},
                                                                   {"<xsd:", "<" OWLT_XSD},
                                                                   {"<ex:", "<" OWLT_EX}};
    std::string out;
    for (size_t at = 0; at < text.size();)
    {
        bool replaced = false;
        for (const auto& [shortForm, longForm] : prefixes)
        {
            if (text.compare(at, std::char_traits<char>::length(shortForm), shortForm) == 0)
            {
                out += longForm;
                at += std::char_traits<char>::length(shortForm);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[at++];
    }
    return out;
}

// One repository with the semantic hook; the hook goes after the repository.
class OWLTestOntology
{
public:
    OWLTestOntology()
        : hook(new QoRDFSemanticRepositoryHook), repository(std::make_unique<QoRDFRepository>(hook))
    {
        repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"" OWLT_EX)));
    }
    // Reads N-Triples text (short names expanded) at a level and computes the type flags.
    OWLTestOntology(const std::string& ntriples, QoRDFLanguageLevel level) : OWLTestOntology()
    {
        Load(ntriples);
        hook->SetLanguageLevel(level);
        ComputeAllTypeFlags(repository.get());
    }
    OWLTestOntology(const OWLTestOntology&) = delete;
    OWLTestOntology& operator=(const OWLTestOntology&) = delete;
    ~OWLTestOntology()
    {
        registered.clear();
        repository.reset();
        delete hook;
    }

    // A further text needs a location of its own (a document is read once).
    bool Load(const std::string& ntriples, const char16_t* location = u"/tmp/owl-test.nt")
    {
        QoRDFTextSource source;
        source.location = location;
        const QoString text = QoString::FromUTF8(OWLExpandNames(ntriples));
        source.text = QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(
            text.c_str(), static_cast<uint64_t>(text.GetLength()), true));
        QoRDFNTLoader loader(repository.get(), &loadProblems);
        return loader.Load(source, false, false);
    }

    // Adds one statement between URI resources (short names expanded) without a reader: for graphs
    // too large to parse quickly under the sanitizers. Type flags are computed by the caller.
    void Add(const std::string& subject, const std::string& predicate, const std::string& object)
    {
        QoRDFStatement statement;
        statement.SetSubject(Registered(subject));
        statement.SetPredicate(Registered(predicate));
        statement.SetObjectResource(Registered(object));
        repository->AddStatement(statement);
    }

    // A resource by short or full name ("ex:p", "_:b" for a blank node label).
    QoRDFResource Get(const std::string& name) const
    {
        std::string full = OWLExpandNames("<" + name + ">");
        full = full.substr(1, full.size() - 2);
        if (full.rfind("_:", 0) == 0)
        {
            for (const QoRDFResource& resource : repository->GetResources())
            {
                if (resource.GetKind() == QoRDFResource::KIND_NODE_ID &&
                    Utf8(resource.GetNodeID().c_str()) == full.substr(2))
                    return resource;
            }
            return QoRDFResource();
        }
        const QoString uri = QoString::FromUTF8(full);
        return repository->FindResourceByText(uri.c_str());
    }

    // The registered resource of a name, registered on first use.
    QoRDFResource Registered(const std::string& name)
    {
        if (auto found = registered.find(name); found != registered.end())
            return found->second;
        const std::string full = OWLExpandNames("<" + name + ">");
        const QoString uri = QoString::FromUTF8(full.substr(1, full.size() - 2));
        QoRDFResource resource = repository->RegisterResource(QoRDFResource(uri.c_str()));
        registered.emplace(name, resource);
        return resource;
    }

    QoRDFSemanticRepositoryHook* hook;
    std::unique_ptr<QoRDFRepository> repository;
    QoRDFProblemList loadProblems;
    std::unordered_map<std::string, QoRDFResource> registered;
};

// The URI of a resource as narrow text.
inline std::string RDFNarrowURI(const QoRDFResource& resource)
{
    return Utf8(resource.GetURI().c_str());
}

// The text of an entry as the output window shows it.
inline std::string OWLProblemText(const QoRDFProblemEntry& entry)
{
    QoString text;
    for (const QoSymbol& part : entry.parts)
    {
        if (part.IsNull() || part.IsKindOf(QoSymbolStringImpl::GetStringClass()))
            text.Append(part.c_str());
        else
            FormatProblemSymbol(text, part);
    }
    // The tables write the example namespace short.
    std::string out = Utf8(text.c_str());
    const std::string longForm = "<" OWLT_EX;
    for (size_t at = out.find(longForm); at != std::string::npos; at = out.find(longForm, at))
        out.replace(at, longForm.size(), "<ex:");
    return out;
}

// Whether a text fits a string-table template, "$@$" and "%s" standing for any text.
inline bool OWLFitsTemplate(const std::string& text, const std::string& pattern)
{
    // Classic wildcard match with one star kind, written iteratively.
    std::string p;
    for (size_t i = 0; i < pattern.size();)
    {
        if (pattern.compare(i, 3, "$@$") == 0)
        {
            p += '\x01';
            i += 3;
        }
        else if (pattern.compare(i, 2, "%s") == 0)
        {
            p += '\x01';
            i += 2;
        }
        else
            p += pattern[i++];
    }
    size_t t = 0, q = 0, starP = std::string::npos, starT = 0;
    while (t < text.size())
    {
        if (q < p.size() && p[q] == '\x01')
        {
            starP = q++;
            starT = t;
        }
        else if (q < p.size() && p[q] == text[t])
        {
            ++q;
            ++t;
        }
        else if (starP != std::string::npos)
        {
            q = starP + 1;
            t = ++starT;
        }
        else
            return false;
    }
    while (q < p.size() && p[q] == '\x01')
        ++q;
    return q == p.size();
}

inline std::string OWLStringTableText(unsigned id)
{
    QoString text;
    text.LoadString(id);
    return Utf8(text.c_str());
}

// Whether an entry shows the problem of that number: its text fits one of the code's texts.
inline bool OWLShowsCode(const QoRDFProblemEntry& entry, int code)
{
    const std::string text = OWLProblemText(entry);
    const QoRDFProblemCodeInfo* info = GetProblemCodeInfo(code);
    if (info && OWLFitsTemplate(text, OWLStringTableText(info->stringId)))
        return true;
    // Second texts: code 2's lines on untyped parts, code 9 without rdf:type, code 41 with a node.
    const unsigned other = code == 2    ? IDS_RDF_SEM_UNKNOWN_RESOURCE
                           : code == 9  ? IDS_RDF_SEM_NO_ALLOWED_TYPE
                           : code == 41 ? IDS_RDF_SEM_LIST_RECURSION_AT
                                        : 0;
    return other != 0 && OWLFitsTemplate(text, OWLStringTableText(other));
}

// One expected problem: its number, kind and text as shown.
struct OWLExpectedProblem
{
    int code;
    int32_t kind;
    std::string text;
};

// One small ontology of a table with the problems a check gives, in order.
struct OWLCheckCase
{
    const char* name;
    QoRDFLanguageLevel level;
    const char* ntriples;
    std::vector<OWLExpectedProblem> problems;
};

// "kind: text" of each entry, in order, for messages.
inline std::string OWLProblemListing(const QoRDFProblemList& problems)
{
    std::string out;
    for (const QoRDFProblemEntry& entry : problems)
        out += "  " + std::to_string(entry.kind) + ": " + OWLProblemText(entry) + "\n";
    return out;
}

// Empty when the entries are the expected ones in order; else what differs.
inline std::string OWLCompareProblems(const QoRDFProblemList& problems,
                                      const std::vector<OWLExpectedProblem>& expected)
{
    std::string out;
    if (problems.size() != expected.size())
        out += "expected " + std::to_string(expected.size()) + " entries, got " +
               std::to_string(problems.size()) + "\n";
    for (size_t i = 0; i < problems.size() && i < expected.size(); ++i)
    {
        const std::string text = OWLProblemText(problems[i]);
        if (problems[i].kind != expected[i].kind || text != expected[i].text ||
            !OWLShowsCode(problems[i], expected[i].code))
            out += "entry " + std::to_string(i) + ": expected " + std::to_string(expected[i].code) + " " +
                   std::to_string(expected[i].kind) + ": " + expected[i].text + "\n";
    }
    return out.empty() ? out : out + "got:\n" + OWLProblemListing(problems);
}
