#pragma once

// The consistency-check model of a few N-Triples lines (with the prefixes ex:, owl:, rdf:, rdfs: and
// xsd:) for the partner-set and property-value tests, and the answers of the checks as short texts ("b@2
// c@0": the local name of the resource each part points at, then the part's side).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/semantics/QoRDFPartnerSets.h"
#include "tests/rdf/semantics/ConsistencyCheckTestSupport.h"
#include "tests/support/Utf8.h"

class PartnerOntology : public ConsistencyModel
{
public:
    // Lines without their closing " .".
    explicit PartnerOntology(const std::vector<std::string>& lines) : ConsistencyModel(Join(lines))
    {
        EXPECT_TRUE(loaded);
        repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"xsd"), QoSymbol(u"" CC_XSD)));
    }
    // A document given as finished N-Triples text.
    static std::unique_ptr<PartnerOntology> FromText(const std::string& text)
    {
        return std::unique_ptr<PartnerOntology>(new PartnerOntology(text, WholeText{}));
    }

    // "ex:a", "owl:sameAs", "_:n" or a full URI; the null resource when it is not registered.
    QoRDFResource R(const std::string& name) const
    {
        std::string uri = ConsistencyExpand(name);
        if (uri.size() > 1 && uri.front() == '<')
            uri = uri.substr(1, uri.size() - 2);
        else if (uri.rfind("_:", 0) == 0)
            uri = "qordfnode:" + uri.substr(2);
        return repository->FindResourceByURI(QoSymbol(QoString::FromUTF8(uri).c_str()));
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

private:
    struct WholeText
    {
    };
    PartnerOntology(const std::string& text, WholeText) : ConsistencyModel(text, false)
    {
        EXPECT_TRUE(loaded);
    }
    static std::string Join(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + " .\n";
        return text;
    }
};
