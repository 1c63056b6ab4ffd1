#pragma once

// Helpers of the editing tests: documents loaded through the document context as the RDF view loads
// them, an undo history the actions run on (undo and redo as the views do them), a snapshot of the
// model (statements, type flags, registrations) that must come back exactly after undo, and the
// model as N-Triples for the peers.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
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

// Everything an undo must give back: each registered resource with its kind and type flags, each of
// its statements with the document it came from, and the predicate index.
inline std::string RDFSnapshot(QoRDFRepository* repository)
{
    std::vector<std::string> lines;
    for (const QoRDFResource& resource : repository->GetResources())
    {
        std::ostringstream line;
        line << "R " << RDFTermText(resource) << " kind " << resource.GetKind() << " flags " << std::hex
             << resource.GetTypeFlags();
        lines.push_back(line.str());
        for (const QoRDFStatement& statement : resource.GetStatements())
            lines.push_back("S " + RDFStatementText(statement) +
                            (statement.IsFromOtherDocument() ? " imported" : ""));
    }
    std::vector<std::string> index;
    for (const QoRDFStatement& statement : repository->GetPredicateIndex())
        index.push_back("I " + RDFStatementText(statement));
    std::sort(lines.begin(), lines.end());
    std::sort(index.begin(), index.end());
    std::string text;
    for (const auto* part : {&lines, &index})
    {
        for (const std::string& line : *part)
            text += line + "\n";
    }
    return text;
}

// The type flags as a fresh computation gives them, in the snapshot's form.
inline std::string RDFFreshFlagsSnapshot(QoRDFRepository* repository)
{
    std::vector<std::pair<QoRDFResource, uint32_t>> kept;
    for (const QoRDFResource& resource : repository->GetResources())
        kept.emplace_back(resource, resource.GetTypeFlags());
    ComputeAllTypeFlags(repository);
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
