#pragma once

// Helpers of the editing tests: documents loaded through the document context as the RDF view loads
// them, an undo history the actions run on (undo and redo as the views do them), a snapshot of the
// model (statements, type flags, registrations) that must come back exactly after undo, and the
// model as N-Triples for the peers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/model/QoRDFUndo.h"
#include "settings/undo/QoUndoManager.h"
#include "tests/rdf/context/RDFContextTestSupport.h"
#include "tests/support/TestPaths.h"

class RDFTestUndoProvider : public QoUndoProvider
{
public:
    QoUndoManager* GetUndoManager() override { return &manager; }
    morvane::utility::UndoStep* CreateUndoStep() override { return new QoRDFUndoStep(); }

    bool Undo() { return Move(true); }
    bool Redo() { return Move(false); }

    QoUndoManager manager;

private:
    // Runs the top step backwards into a new step on the other stack, as the views' Undo and Redo.
    bool Move(bool undo)
    {
        auto* step = static_cast<QoRDFUndoStep*>(undo ? manager.GetUndoTop() : manager.GetRedoTop());
        if (!step)
            return false;
        undo ? manager.PopUndo() : manager.PopRedo();
        auto* reverse = new QoRDFUndoStep();
        QoRDFUndoStep::PerformBackwards(step, reverse);
        delete step;
        undo ? manager.PushRedo(reverse) : manager.PushUndo(reverse);
        return true;
    }
};

inline std::string RDFUtf8(const QoSymbol& symbol)
{
    return Utf8(std::u16string_view(symbol.c_str()));
}

// One term as N-Triples writes it; blank nodes are labelled from their names in the model.
inline std::string RDFTermText(const QoSymbol& term)
{
    if (const QoRDFResource resource = QoRDFResource::Of(term); !resource.IsNull())
    {
        const std::string uri = RDFUtf8(resource.GetURI());
        if (resource.GetKind() == QoRDFResource::KIND_ANONYMOUS ||
            resource.GetKind() == QoRDFResource::KIND_NODE_ID)
        {
            std::string label = "b";
            for (unsigned char c : uri)
                label += std::isalnum(c) ? static_cast<char>(c) : 'x';
            return "_:" + label;
        }
        return "<" + uri + ">";
    }
    const QoRDFLiteral literal = QoRDFLiteral::Of(term);
    if (literal.IsNull())
        return "\"\"";
    std::string text = "\"";
    for (char c : RDFUtf8(literal.GetText()))
    {
        switch (c)
        {
        case '"':
            text += "\\\"";
            break;
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            text += c;
        }
    }
    text += "\"";
    if (literal.GetKind() == QoRDFLiteral::KIND_LANGUAGE)
        text += "@" + RDFUtf8(literal.GetLanguage());
    else if (literal.GetKind() == QoRDFLiteral::KIND_TYPED)
        text += "^^<" + RDFUtf8(literal.GetDatatype()) + ">";
    return text;
}

inline std::string RDFStatementText(const QoRDFStatement& statement)
{
    const std::string object = statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE
                                   ? "(none)"
                                   : RDFTermText(statement.GetObject());
    return RDFTermText(statement.GetSubject()) + " " + RDFTermText(statement.GetPredicate()) + " " + object +
           " .";
}

// The statements of the main document as sorted N-Triples lines (statements without object left out).
inline std::vector<std::string> RDFMainTriples(QoRDFRepository* repository)
{
    std::vector<std::string> lines;
    for (const QoRDFStatement& statement : repository->GetPredicateIndex())
    {
        if (statement.IsFromOtherDocument() || statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE)
            continue;
        lines.push_back(RDFStatementText(statement));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The distinct terms of the model, each written once: its text, and its rank among the texts.
class RDFTermTable
{
public:
    // The term's number; its text is made the first time the term is met.
    uint32_t Add(const QoSymbol& term)
    {
        const auto [at, added] = numbers.try_emplace(term.GetPointer(), static_cast<uint32_t>(texts.size()));
        if (added)
            texts.push_back(RDFTermText(term));
        return at->second;
    }
    // Gives every number its rank, so that equal texts have equal ranks.
    void Rank()
    {
        std::vector<uint32_t> order(texts.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return texts[a] < texts[b]; });
        ranks.assign(texts.size(), 0);
        for (size_t i = 0; i < order.size(); ++i)
            ranks[order[i]] = i > 0 && texts[order[i]] == texts[order[i - 1]] ? ranks[order[i - 1]]
                                                                              : static_cast<uint32_t>(i);
    }
    uint32_t RankOf(uint32_t number) const { return ranks[number]; }
    const std::string& Text(uint32_t number) const { return texts[number]; }

private:
    std::unordered_map<const void*, uint32_t> numbers;
    std::vector<std::string> texts;
    std::vector<uint32_t> ranks;
};

// Everything an undo must give back: each registered resource with its kind and type flags, each of
// its statements with the document it came from, and the predicate index. Each distinct term is
// written once and the lines are ordered by the ranks of their terms (plain integer keys, cheap in a
// debug build too), so that a document of thousands of statements costs little; the index is written
// out only where it differs from the statements of the resources.
inline std::string RDFSnapshot(QoRDFRepository* repository)
{
    RDFTermTable terms;
    constexpr uint32_t none = UINT32_MAX;
    // A line: its terms' numbers and, once ranked, a sort key.
    struct Line
    {
        uint32_t a, b, c;
        uint32_t extra;
        uint64_t high = 0, low = 0;
        bool operator<(const Line& other) const
        {
            return high != other.high ? high < other.high : low < other.low;
        }
    };
    std::vector<Line> resources, statements, index;
    auto statementLine = [&](const QoRDFStatement& statement, bool imported) -> Line
    {
        const bool hasObject = statement.GetObjectKind() != QoRDFStatement::OBJECT_NONE;
        return {terms.Add(statement.GetSubject()), terms.Add(statement.GetPredicate()),
                hasObject ? terms.Add(statement.GetObject()) : none, imported ? 1u : 0u};
    };
    for (const QoRDFResource& resource : repository->GetResources())
    {
        resources.push_back(
            {terms.Add(resource), static_cast<uint32_t>(resource.GetKind()), resource.GetTypeFlags(), 0});
        for (const QoRDFStatement& statement : resource.GetStatements())
            statements.push_back(statementLine(statement, statement.IsFromOtherDocument()));
    }
    for (const QoRDFStatement& statement : repository->GetPredicateIndex())
        index.push_back(statementLine(statement, false));
    terms.Rank();
    auto rank = [&](uint32_t number) -> uint64_t { return number == none ? none : terms.RankOf(number); };
    for (Line& l : resources)
    {
        l.high = rank(l.a) << 32 | l.b;
        l.low = l.c;
    }
    for (auto* lines : {&statements, &index})
    {
        for (Line& l : *lines)
        {
            l.high = rank(l.a) << 32 | rank(l.b);
            l.low = rank(l.c) << 1 | l.extra;
        }
        std::sort(lines->begin(), lines->end());
    }
    std::sort(resources.begin(), resources.end());

    std::string text;
    auto write = [&](const char* tag, const Line& l)
    {
        text += tag;
        text += terms.Text(l.a);
        text += ' ';
        text += terms.Text(l.b);
        text += ' ';
        text += l.c == none ? std::string("(none)") : terms.Text(l.c);
        text += l.extra ? " . imported\n" : " .\n";
    };
    char number[48];
    for (const Line& l : resources)
    {
        text += "R ";
        text += terms.Text(l.a);
        std::snprintf(number, sizeof number, " kind %d flags %x\n", static_cast<int32_t>(l.b), l.c);
        text += number;
    }
    for (const Line& l : statements)
        write("S ", l);
    // The index holds the statements of the resources, each once: only a difference is written.
    bool same = statements.size() == index.size();
    for (size_t i = 0; same && i < index.size(); ++i)
        same = statements[i].high == index[i].high && statements[i].low >> 1 == index[i].low >> 1;
    if (same)
        text += "I as S\n";
    else
    {
        for (const Line& l : index)
            write("I ", l);
    }
    return text;
}

// The type flags as a fresh computation gives them, in the snapshot's form. The bits of checkBits are
// marks that the document's checks add to the computed word (a class the OWL DL mapping finds
// complete): they are taken over as the resources hold them.
inline std::string RDFFreshFlagsSnapshot(QoRDFRepository* repository, uint32_t checkBits = 0)
{
    std::vector<std::pair<QoRDFResource, uint32_t>> kept;
    for (const QoRDFResource& resource : repository->GetResources())
        kept.emplace_back(resource, resource.GetTypeFlags());
    ComputeAllTypeFlags(repository);
    for (auto& [resource, flags] : kept)
    {
        QoRDFResource r = resource;
        if (flags & checkBits)
            r.SetTypeFlags(r.GetTypeFlags() | (flags & checkBits));
    }
    const std::string fresh = RDFSnapshot(repository);
    for (auto& [resource, flags] : kept)
    {
        QoRDFResource r = resource;
        r.SetTypeFlags(flags);
    }
    return fresh;
}

// Every statement of the main document, those without object too, as short sorted lines: known
// namespaces as prefixes, every blank node as _:b.
inline std::vector<std::string> RDFShortTriples(QoRDFRepository* repository)
{
    static const std::pair<const char*, const char*> prefixes[] = {
        {"http://example.org/people#", "ex:"},
        {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", "rdf:"},
        {"http://www.w3.org/2000/01/rdf-schema#", "rdfs:"},
        {"http://www.w3.org/2002/07/owl#", "owl:"},
        {"http://www.w3.org/2001/XMLSchema#", "xsd:"},
    };
    std::vector<std::string> lines;
    for (const QoRDFStatement& statement : repository->GetPredicateIndex())
    {
        if (statement.IsFromOtherDocument())
            continue;
        std::string line = RDFStatementText(statement);
        for (size_t at = 0; (at = line.find('<', at)) != std::string::npos;)
        {
            const size_t end = line.find('>', at);
            std::string uri = line.substr(at + 1, end - at - 1);
            for (const auto& [ns, prefix] : prefixes)
            {
                if (uri.rfind(ns, 0) == 0)
                {
                    line.replace(at, end - at + 1, prefix + uri.substr(std::string(ns).size()));
                    break;
                }
            }
            ++at;
        }
        for (size_t at = 0; (at = line.find("_:b", at)) != std::string::npos; at += 3)
        {
            size_t end = at + 3;
            while (end < line.size() && line[end] != ' ')
                ++end;
            line.erase(at + 3, end - at - 3);
        }
        if (line.size() >= 2)
            line.erase(line.size() - 2); // " ."
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The lines of after that are not in before (+) and the reverse (-), each side sorted.
inline std::vector<std::string> RDFDiff(const std::vector<std::string>& before,
                                        const std::vector<std::string>& after)
{
    std::vector<std::string> added, removed, diff;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(removed));
    for (const std::string& line : added)
        diff.push_back("+ " + line);
    for (const std::string& line : removed)
        diff.push_back("- " + line);
    return diff;
}

class RDFEditingTestBase : public RDFContextTestBase
{
protected:
    void TearDown() override
    {
        // The history goes before the model it refers to.
        undo.manager.ClearAll();
        RDFContextTestBase::TearDown();
    }

    // The fixture documents of tests/data/rdf/editing, written into the test's folder with the import
    // pointing at its copy; the main one loaded at the level with its owl:imports.
    void LoadPeople(QoRDFLanguageLevel level, bool withImports = true)
    {
        const std::string data = std::string(QO_SOURCE_DIR) + "/tests/data/rdf/editing/";
        std::stringstream main, imported;
        main << std::ifstream(data + "people.rdf").rdbuf();
        imported << std::ifstream(data + "imported.rdf").rdbuf();
        std::string text = main.str();
        text.replace(text.find("IMPORTED_URL"), 12, URL("imported.rdf"));
        Write("imported.rdf", imported.str());
        Write("people.rdf", text);
        StartAtLevel(level);
        ASSERT_TRUE(Load("people.rdf", QoRDFNotation::RDFXML, withImports ? 1 : 0).loaded);
    }

    void LoadFile(const std::string& path, QoRDFLanguageLevel level)
    {
        StartAtLevel(level);
        QoRDFLoadRequest request;
        request.storage = &storage;
        request.location = QoString::FromUTF8(path);
        request.notation = path.ends_with(".nt") ? QoRDFNotation::NTriples : QoRDFNotation::RDFXML;
        request.namespaceImports = &namespaceImports;
        ASSERT_TRUE(LoadRDFDocument(context, request).loaded) << path;
    }

    QoRDFRepository* Repository() const { return context->GetRepository(); }
    QoRDFResource Resource(const std::string& uri) const
    {
        return Repository()->FindResourceByText(QoString::FromUTF8(uri).c_str());
    }
    QoRDFResource Ex(const std::string& local) const
    {
        return Resource("http://example.org/people#" + local);
    }
    QoRDFGUINode Node(const std::string& local, int32_t type = 0, int32_t kind = 0) const
    {
        return QoRDFGUINode::Create(Ex(local), type, kind);
    }
    std::string Snapshot() const { return RDFSnapshot(Repository()); }
    std::vector<std::string> Triples() const { return RDFShortTriples(Repository()); }
    // A group node of the predicate under the node of a resource, as the views nest them.
    std::pair<QoRDFGUINode, QoRDFGUINode> Group(const std::string& local, const char16_t* predicate) const
    {
        QoRDFGUINode owner = Node(local);
        QoRDFResource resource = Repository()->RegisterResource(QoRDFResource(predicate));
        QoRDFGUINode group = QoRDFGUINode::Create(resource, 0, 0);
        group->SetParent(owner.GetPointer());
        return {owner, group};
    }

    // Runs the action on its path in a step of its own.
    QoRDFActionRun Run(const QoRDFGUIAction& action, QoRDFActionPath path = QoRDFActionPath::NodeMenu,
                       const std::u16string& value = u"")
    {
        return RunRDFGUIAction(action, &undo, 0, path, QoSymbol(value.c_str()));
    }

    RDFTestUndoProvider undo;
};
