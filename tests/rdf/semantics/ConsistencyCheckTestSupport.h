#pragma once

// A small ontology for the consistency-check tests: N-Triples text read into a repository with the
// semantic hook at OWL DL, type flags computed and every statement accepted as the abstract-syntax
// check would accept it, and the check run over its resources as the document runs it.

#include <memory>
#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/semantics/QoRDFConsistencyChecker.h"
#include "tests/rdf/readers/RDFReaderTestSupport.h"
#include "tests/support/Utf8.h"

#define CC_EX "http://example.org/c#"
#define CC_RDF "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
#define CC_RDFS "http://www.w3.org/2000/01/rdf-schema#"
#define CC_OWL "http://www.w3.org/2002/07/owl#"
#define CC_XSD "http://www.w3.org/2001/XMLSchema#"

// Expands the short forms ex:, rdf:, rdfs:, owl: and xsd: in N-Triples-like lines into <...>.
inline std::string ConsistencyExpand(const std::string& text)
{
    static const std::pair<const char*, const char*> prefixes[] = {
        {"ex:", CC_EX}, {"rdf:", CC_RDF}, {"rdfs:", CC_RDFS}, {"owl:", CC_OWL}, {"xsd:", CC_XSD}};
    std::string out;
    size_t at = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (c == '"')
        {
            // A literal passes as it stands, up to its closing quote.
            const size_t close = text.find('"', at + 1);
            out += text.substr(at, close - at + 1);
            at = close + 1;
            if (text.compare(at, 2, "^^") == 0)
            {
                out += "^^";
                at += 2;
            }
            continue;
        }
        bool expanded = false;
        const bool atWordStart =
            at == 0 || text[at - 1] == ' ' || text[at - 1] == '\n' || text[at - 1] == '^';
        for (const auto& [prefix, ns] : prefixes)
        {
            const size_t length = std::char_traits<char>::length(prefix);
            if (atWordStart && text.compare(at, length, prefix) == 0)
            {
                size_t end = at + length;
                while (end < text.size() && text[end] != ' ' && text[end] != '\n')
                    ++end;
                out += "<" + std::string(ns) + text.substr(at + length, end - at - length) + ">";
                at = end;
                expanded = true;
                break;
            }
        }
        if (!expanded)
            out += text[at++];
    }
    return out;
}

// "code kind: text" of a problem entry: its text pieces and symbols alternate, the symbols shown as
// the output window shows them; the code is the one whose template the pieces form. Without the
// code, "kind: text" with text symbols shown as they stand.
inline std::string ConsistencyProblemLine(const QoRDFProblemEntry& entry, bool withCode)
{
    if (!withCode)
    {
        QoString text;
        for (const QoSymbol& part : entry.parts)
        {
            if (QoRDFResource::Of(part).IsNull() && QoRDFLiteral::Of(part).IsNull() &&
                part.IsKindOf(QoSymbolStringImpl::GetStringClass()))
                text.Append(part.c_str());
            else
                FormatProblemSymbol(text, part);
        }
        return std::to_string(entry.kind) + ": " + Utf8(text);
    }
    std::string pieces;
    std::string text;
    for (size_t i = 0; i < entry.parts.size(); ++i)
    {
        if (i % 2 == 0)
        {
            const std::string piece = Utf8(entry.parts[i].c_str());
            pieces += piece;
            text += piece;
            continue;
        }
        pieces += "$@$";
        QoString shown;
        FormatProblemSymbol(shown, entry.parts[i]);
        text += Utf8(shown);
    }
    int code = 0;
    for (int candidate = 33; candidate <= 64 && code == 0; ++candidate)
    {
        const QoRDFProblemCodeInfo* info = GetProblemCodeInfo(candidate);
        QoString pattern;
        if (info && pattern.LoadString(info->stringId) && Utf8(pattern) == pieces)
            code = candidate;
    }
    return std::to_string(code) + " " + std::to_string(entry.kind) + ": " + text;
}

struct ConsistencyModel
{
    QoRDFSemanticRepositoryHook* hook = new QoRDFSemanticRepositoryHook;
    std::unique_ptr<QoRDFRepository> repository = std::make_unique<QoRDFRepository>(hook);
    QoRDFProblemList loadProblems;
    bool loaded = false;
    // Problem lines with their codes.
    bool withCodes = false;

    // Lines of "subject predicate object ." with the short forms above; blank nodes as _:name.
    explicit ConsistencyModel(const std::string& triples, bool expand = true)
    {
        hook->SetLanguageLevel(3);
        QoRDFNTLoader loader(repository.get(), &loadProblems);
        loaded = loader.Load(ReaderTextSource(expand ? ConsistencyExpand(triples) : triples), false, false);
        // Problem texts show ex:name.
        repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"" CC_EX)));
        ComputeAllTypeFlags(repository.get());
        for (const QoRDFResource& resource : repository->GetResources())
            for (const QoRDFStatement& statement : resource.GetStatements())
                QoRDFStatement(statement).SetSyntaxMark(true);
    }
    ~ConsistencyModel()
    {
        ClearDisplayNameCache();
        repository.reset();
        delete hook;
    }

    QoRDFResource Get(const std::string& local) const
    {
        return repository->FindResourceByText(QoString::FromUTF8(CC_EX + local).c_str());
    }
    QoRDFResource Term(const char16_t* uri) const { return repository->FindResourceByText(uri); }

    // Every resource in registry order through the check of one individual, as the document runs
    // it: list nodes last. The lines are "kind: text" per problem.
    std::vector<std::string> CheckAll(bool withScope = true)
    {
        QoRDFProblemList problems;
        {
            std::unique_ptr<QoRDFConsistencyChecker::Scope> scope;
            if (withScope)
                scope = std::make_unique<QoRDFConsistencyChecker::Scope>(repository.get());
            for (int pass = 0; pass < 2; ++pass)
                for (const QoRDFResource& resource : repository->GetResources())
                {
                    const uint32_t word = resource.GetTypeFlags();
                    const bool listNode = (word & 1) == 0 && (word & TF_RDF_LIST) != 0;
                    if (listNode != (pass == 1))
                        continue;
                    QoRDFProblemReporter reporter(problems);
                    QoRDFConsistencyChecker::CheckIndividual(resource, 3, &reporter);
                }
        }
        return Lines(problems);
    }

    // One individual; the lines of its problems.
    std::vector<std::string> Check(const std::string& local, bool* result = nullptr)
    {
        QoRDFProblemList problems;
        QoRDFProblemReporter reporter(problems);
        const bool verdict = QoRDFConsistencyChecker::CheckIndividual(Get(local), 3, &reporter);
        if (result)
            *result = verdict;
        return Lines(problems);
    }

    std::vector<std::string> Lines(const QoRDFProblemList& problems) const
    {
        std::vector<std::string> lines;
        for (const QoRDFProblemEntry& entry : problems)
            lines.push_back(ConsistencyProblemLine(entry, withCodes));
        return lines;
    }
};

inline std::string ConsistencyJoin(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}
