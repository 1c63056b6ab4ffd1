#pragma once

// A small ontology for the partner-set and property-value tests: N-Triples lines written with the
// prefixes ex:, owl:, rdf:, rdfs: and xsd:, read into a repository with the semantic hook and the
// type flags computed, and the answers of the checks as short texts ("b@2 c@0": the local name of
// the resource each part points at, then the part's side).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/semantics/QoRDFPartnerSets.h"
#include "tests/rdf/readers/RDFReaderTestSupport.h"
#include "tests/support/Utf8.h"

#define PARTNER_EX "http://example.org/o#"
#define PARTNER_EX_U u"http://example.org/o#"

class PartnerOntology
{
public:
    explicit PartnerOntology(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += Expand(line) + " .\n";
        Load(text);
    }
    // A document given as finished N-Triples text.
    static std::unique_ptr<PartnerOntology> FromText(const std::string& text)
    {
        auto ontology = std::unique_ptr<PartnerOntology>(new PartnerOntology());
        ontology->Load(text);
        return ontology;
    }
    ~PartnerOntology()
    {
        repository.reset();
        delete hook;
    }
    PartnerOntology(const PartnerOntology&) = delete;
    PartnerOntology& operator=(const PartnerOntology&) = delete;

    // "ex:a", "owl:sameAs", "_:n" or a full URI; the null resource when it is not registered.
    QoRDFResource R(const std::string& name) const
    {
        std::string uri = Expand(name);
        if (uri.size() > 1 && uri.front() == '<')
            uri = uri.substr(1, uri.size() - 2);
        else if (uri.rfind("_:", 0) == 0)
            uri = "qordfnode:" + uri.substr(2);
        return repository->FindResourceByURI(QoSymbol(QoString::FromUTF8(uri).c_str()));
    }

    // The prefixed names of a line as full URIs in angle brackets.
    static std::string Expand(const std::string& line)
    {
        static const char* const prefixes[][2] = {
            {"ex:", PARTNER_EX},
            {"owl:", "http://www.w3.org/2002/07/owl#"},
            {"rdf:", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
            {"rdfs:", "http://www.w3.org/2000/01/rdf-schema#"},
            {"xsd:", "http://www.w3.org/2001/XMLSchema#"},
        };
        std::string out;
        bool quoted = false;
        for (size_t i = 0; i < line.size();)
        {
            const bool atStart = i == 0 || line[i - 1] == ' ' || line[i - 1] == '^';
            bool replaced = false;
            if (!quoted && atStart)
            {
                for (const auto& prefix : prefixes)
                {
                    const size_t length = std::char_traits<char>::length(prefix[0]);
                    if (line.compare(i, length, prefix[0]) != 0)
                        continue;
                    size_t end = i + length;
                    while (end < line.size() && line[end] != ' ')
                        ++end;
                    out += "<" + std::string(prefix[1]) + line.substr(i + length, end - i - length) + ">";
                    i = end;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
            if (line[i] == '"')
                quoted = !quoted;
            out += line[i++];
        }
        return out;
    }

    // The short name of a symbol: local name, "_:id" for a blank node, the text of a literal.
    static std::string Short(const QoSymbol& symbol)
    {
        if (QoRDFLiteral literal = QoRDFLiteral::Of(symbol); !literal.IsNull())
            return "\"" + Utf8(literal.GetText().c_str()) + "\"";
        const QoRDFResource resource = QoRDFResource::Of(symbol);
        if (resource.IsNull())
            return "null";
        const std::string uri = Utf8(resource.GetURI().c_str());
        if (uri.rfind("qordfnode:", 0) == 0)
            return "_:" + uri.substr(10);
        const size_t hash = uri.find_last_of("#/");
        return hash == std::string::npos ? uri : uri.substr(hash + 1);
    }
    static std::string Parts(const QoRDFPartSet& set)
    {
        std::string out;
        for (const auto& [value, part] : set)
        {
            if (!out.empty())
                out += ' ';
            out += Short(value) + "@" + std::to_string(QoRDFStatementPart::GetSide(part));
        }
        return out;
    }

    QoRDFSemanticRepositoryHook* hook = new QoRDFSemanticRepositoryHook;
    std::unique_ptr<QoRDFRepository> repository = std::make_unique<QoRDFRepository>(hook);
    QoRDFProblemList loadProblems;

private:
    PartnerOntology() = default;
    void Load(const std::string& text)
    {
        QoRDFNTLoader loader(repository.get(), &loadProblems);
        const bool ok = loader.Load(ReaderTextSource(text, u"/tmp/partner.nt"), false, false);
        EXPECT_TRUE(ok) << Utf8(loader.message) << " at line " << loader.line;
        ComputeAllTypeFlags(repository.get());
        // Problem texts show the names as ex:name.
        repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(PARTNER_EX_U)));
        repository->AddPrefix(
            QoRDFPrefixEntry(QoSymbol(u"xsd"), QoSymbol(u"http://www.w3.org/2001/XMLSchema#")));
    }
};
