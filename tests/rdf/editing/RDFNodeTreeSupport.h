#pragma once

// Nodes written as short lines: type, kind and what the node shows (known namespaces as prefixes,
// every blank node as _:b), and a node's whole tree with every group expanded.

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "rdf/editing/QoRDFGUINodes.h"
#include "tests/rdf/editing/RDFEditingTestSupport.h"

inline std::string RDFShortTerm(const QoSymbol& term)
{
    static const std::pair<const char*, const char*> prefixes[] = {
        {"http://example.org/g#", "ex:"},
        {"http://example.org/people#", "ex:"},
        {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", "rdf:"},
        {"http://www.w3.org/2000/01/rdf-schema#", "rdfs:"},
        {"http://www.w3.org/2002/07/owl#", "owl:"},
        {"http://www.w3.org/2001/XMLSchema#", "xsd:"},
    };
    if (term.IsNull())
        return "-";
    if (const QoRDFResource resource = QoRDFResource::Of(term); !resource.IsNull())
    {
        if (resource.GetKind() == QoRDFResource::KIND_ANONYMOUS ||
            resource.GetKind() == QoRDFResource::KIND_NODE_ID)
            return "_:b";
        const std::string uri = RDFUtf8(resource.GetURI());
        for (const auto& [ns, prefix] : prefixes)
        {
            if (uri.rfind(ns, 0) == 0)
                return prefix + uri.substr(std::string(ns).size());
        }
        return "<" + uri + ">";
    }
    const QoRDFLiteral literal = QoRDFLiteral::Of(term);
    if (literal.IsNull())
        return "\"\"";
    std::string text = "\"" + RDFUtf8(literal.GetText()) + "\"";
    if (literal.GetKind() == QoRDFLiteral::KIND_LANGUAGE)
        text += "@" + RDFUtf8(literal.GetLanguage());
    else if (literal.GetKind() == QoRDFLiteral::KIND_TYPED)
        text += "^^" + RDFShortTerm(QoRDFResource::FromURI(literal.GetDatatype()));
    return text;
}

// "type/kind what": a resource by its name, a statement as [predicate object]; " *" for a placeholder.
inline std::string RDFNodeLine(const QoRDFGUINode& node)
{
    if (node.IsNull())
        return "(null)";
    std::string line = std::to_string(node->GetType()) + "/" + std::to_string(node->GetKind()) + " ";
    const QoSymbol symbol = node->GetResource();
    if (symbol.IsClass(QoRDFStatement::GetClassRecord()))
    {
        const QoRDFStatement statement(symbol);
        line +=
            "[" + RDFShortTerm(statement.GetPredicate()) + " " +
            (statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE ? std::string("(none)")
                                                                      : RDFShortTerm(statement.GetObject())) +
            "]";
    }
    else
        line += RDFShortTerm(symbol);
    if (node->IsPlaceholder())
        line += " *";
    return line;
}

// The lines of a group.
inline std::vector<std::string> RDFGroupLines(const QoRDFGUINodeList& group)
{
    std::vector<std::string> lines;
    for (const QoRDFGUINode& node : group)
        lines.push_back(RDFNodeLine(node));
    return lines;
}

// Every node reachable from the node with all groups expanded, depth first, one indented line each
// with the group it came from (A, B, C); visit sees each node. A node met again on its own path
// (a cycle of references) is written and not expanded.
inline void RDFWalkTree(const QoRDFGUINode& node, const std::function<void(const QoRDFGUINode&, int)>& visit,
                        int depth = 0, std::vector<const void*>* path = nullptr)
{
    std::vector<const void*> own;
    if (!path)
        path = &own;
    visit(node, depth);
    // Links (predicate groups, statements) repeat at every level; the resources under them close cycles.
    const void* key = node->IsLink() ? nullptr : node->GetResource().GetPointer();
    if ((key && std::find(path->begin(), path->end(), key) != path->end()) || depth > 12)
        return;
    path->push_back(key);
    for (const QoRDFGUINodeList* group :
         {&node->GetChildGroupA(), &node->GetChildGroupB(), &node->GetChildGroupC()})
    {
        // Copied: building a child's groups must not disturb the walk.
        const QoRDFGUINodeList children = *group;
        for (const QoRDFGUINode& child : children)
            RDFWalkTree(child, visit, depth + 1, path);
    }
    path->pop_back();
}

// Short triples, one a line, "s p o" with the prefixes ex: rdf: rdfs: owl: xsd:, "a" for rdf:type
// and literals without blanks; written out as N-Triples.
inline std::string RDFCompactNTriples(const std::string& text)
{
    static const std::pair<const char*, const char*> prefixes[] = {
        {"ex:", "http://example.org/g#"},
        {"rdf:", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
        {"rdfs:", "http://www.w3.org/2000/01/rdf-schema#"},
        {"owl:", "http://www.w3.org/2002/07/owl#"},
        {"xsd:", "http://www.w3.org/2001/XMLSchema#"},
    };
    auto term = [&](const std::string& token) -> std::string
    {
        if (token == "a")
            return "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>";
        if (token.rfind("_:", 0) == 0)
            return token;
        if (token[0] == '"')
        {
            const size_t typed = token.find("^^");
            if (typed == std::string::npos)
                return token;
            return token.substr(0, typed + 2) + "<http://www.w3.org/2001/XMLSchema#" +
                   token.substr(typed + 6) + ">";
        }
        for (const auto& [prefix, ns] : prefixes)
        {
            if (token.rfind(prefix, 0) == 0)
                return "<" + std::string(ns) + token.substr(std::string(prefix).size()) + ">";
        }
        return token;
    };
    std::istringstream lines(text);
    std::string line, out;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string s, p, o;
        if (!(words >> s >> p >> o))
            continue;
        out += term(s) + " " + term(p) + " " + term(o) + " .\n";
    }
    return out;
}
