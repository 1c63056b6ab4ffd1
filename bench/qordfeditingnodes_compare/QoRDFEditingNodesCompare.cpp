// The editing layer's node tree of a whole document beside python3-rdflib computing the same groups by
// SPARQL (bench/editing_nodes_rdflib.py, started by this program after its own runs): every top-level
// item of the four tabs with all its groups expanded, and every node's command list and item roles
// collected; then, with a class given, 10,000 "Add &new instance" on it, each in an undo step of its
// own, against rdflib reading the class's restrictions and inserting the instance by SPARQL Update.
// Prints both times, their ratio, the heap the expanded tree takes per node, and whether the targets
// (at most 1/20 of rdflib's time, at most 200 bytes per node) are met.
//
//     qordfeditingnodes_compare FILE LEVEL [CLASS [INSERTS]]

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/editing/QoRDFMemberActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/readers/QoRDFImports.h"
#include "settings/undo/QoUndoManager.h"

namespace
{
class UndoHistory : public QoUndoProvider
{
public:
    QoUndoManager* GetUndoManager() override { return &manager; }
    morvane::utility::UndoStep* CreateUndoStep() override { return new QoRDFUndoStep(); }
    QoUndoManager manager;
};

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct TreeFigures
{
    size_t nodes = 0, actions = 0, roles = 0, items = 0;
};

// Expands the node as the views do (groups A, B and C, labels and comments with their template rows),
// collecting each node's command list and roles; a reference below the top is shown but not expanded,
// and a resource already on the path closes a cycle.
void Expand(const QoRDFGUINode& node, int depth, std::vector<const void*>& path, TreeFigures& figures)
{
    ++figures.nodes;
    {
        std::vector<QoRDFGUIAction> actions;
        figures.actions += static_cast<size_t>(node->CollectActions(actions));
        QoRDFGUIAction roles[15];
        figures.roles += static_cast<size_t>(node->CollectItemActions(roles));
    }
    if (depth > 0 && node->IsReference() && node->GetType() != QO_NODE_RESTRICTION_PROPERTY)
        return;
    const void* key = node->IsLink() ? nullptr : node->GetResource().GetPointer();
    if ((key && std::find(path.begin(), path.end(), key) != path.end()) || depth > 24)
        return;
    path.push_back(key);
    for (const QoRDFGUINodeList* group :
         {&node->GetChildGroupA(), &node->GetChildGroupB(), &node->GetChildGroupC()})
    {
        for (size_t i = 0; i < group->size(); ++i)
            Expand((*group)[i], depth + 1, path, figures);
    }
    for (const QoRDFGUINode& label : node->GetLabels(true))
        Expand(label, depth + 1, path, figures);
    for (const QoRDFGUINode& comment : node->GetComments(true))
        Expand(comment, depth + 1, path, figures);
    path.pop_back();
}

std::map<std::string, double> RunPeer(const std::vector<std::string>& arguments)
{
    std::string command = "/usr/bin/python3 " QO_BENCH_SOURCE_DIR "/bench/editing_nodes_rdflib.py";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    std::map<std::string, double> figures;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return figures;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
    {
        char name[256];
        double value = 0;
        if (std::sscanf(line, "%255s %lf", name, &value) == 2)
            figures[name] = value;
        std::fputs(line, stderr);
    }
    if (pclose(pipe) != 0)
        std::fprintf(stderr, "editing_nodes_rdflib.py failed\n");
    return figures;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s FILE LEVEL [CLASS [INSERTS]]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const auto level = static_cast<QoRDFLanguageLevel>(std::atoi(argv[2]));
    const std::string className = argc > 3 ? argv[3] : "";
    const size_t inserts = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 10000;
    QoXMLValStartup::Start();
    QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);

    double loadMs = 0, expandMs = 0, insertMs = 0;
    TreeFigures figures;
    double bytesPerNode = 0;
    size_t insertedStatements = 0;
    {
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoRDFView_SettingsNSImports imports;
        std::unique_ptr<QoRDFDocumentContext> context;
        QoRDFLoadRequest request;
        request.storage = &storage;
        request.location = QoString::FromUTF8(path);
        request.notation = path.ends_with(".nt") ? QoRDFNotation::NTriples : QoRDFNotation::RDFXML;
        request.namespaceImports = &imports;
        auto start = std::chrono::steady_clock::now();
        if (!LoadRDFDocument(context, request).loaded)
        {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            return 1;
        }
        // The level's syntax verdict does not matter here.
        ChangeRDFLanguageLevel(*context, level);
        loadMs = Since(start);
        QoRDFRepository* repository = context->GetRepository();

        // The tree stays alive until it is measured; the command lists and roles are dropped at once,
        // as a menu drops them.
        const size_t heapBefore = HeapInUse();
        start = std::chrono::steady_clock::now();
        QoRDFGUINodeList items;
        ListOntologies(*context, &items, true);
        ListClasses(*context, &items, true);
        ListProperties(*context, &items, true);
        ListInstances(*context, &items, true);
        figures.items = items.size();
        std::vector<const void*> trail;
        for (const QoRDFGUINode& item : items)
            Expand(item, 0, trail, figures);
        expandMs = Since(start);
        const size_t heapAfter = HeapInUse();
        bytesPerNode = figures.nodes ? static_cast<double>(heapAfter - heapBefore) / figures.nodes : 0;
        items.clear();

        if (!className.empty())
        {
            const QoRDFResource cls = repository->FindResourceByText(QoString::FromUTF8(className).c_str());
            if (cls.IsNull())
            {
                std::fprintf(stderr, "%s is not in the document\n", className.c_str());
                return 1;
            }
            const size_t before = repository->GetPredicateIndex().size();
            UndoHistory history;
            const QoRDFGUINode node = QoRDFGUINode::Create(cls, 0, 0);
            size_t refused = 0;
            start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < inserts; ++i)
            {
                const QoRDFGUIAction action = MakeAddClassMemberAction(node);
                if (!RunRDFGUIAction(action, &history, 0, QoRDFActionPath::NodeMenu).succeeded)
                    ++refused;
            }
            insertMs = Since(start);
            insertedStatements = repository->GetPredicateIndex().size() - before;
            if (refused)
                std::fprintf(stderr, "%zu inserts were refused\n", refused);
            history.manager.ClearAll();
        }
    }

    std::fprintf(stderr,
                 "ours: load %.1f ms; %zu items, %zu nodes, %zu command-list entries, %zu roles in %.1f ms; "
                 "%.1f bytes per node; %zu inserts (%zu statements) in %.1f ms\n",
                 loadMs, figures.items, figures.nodes, figures.actions, figures.roles, expandMs, bytesPerNode,
                 className.empty() ? 0 : inserts, insertedStatements, insertMs);
    std::vector<std::string> arguments = {path, std::to_string(static_cast<int>(level))};
    if (!className.empty())
    {
        arguments.push_back(className);
        arguments.push_back(std::to_string(inserts));
    }
    const std::map<std::string, double> peer = RunPeer(arguments);
    auto theirs = [&](const char* name)
    {
        const auto found = peer.find(name);
        return found == peer.end() ? 0.0 : found->second;
    };
    int missed = 0;
    std::printf("%-22s %12s %12s %10s  %s\n", "operation", "ours ms", "rdflib ms", "rdflib/ours", "target");
    auto row = [&](const char* name, double ours, double peerMs)
    {
        const bool met = peerMs > 0 && ours * 20.0 <= peerMs;
        missed += met ? 0 : 1;
        std::printf("%-22s %12.1f %12.1f %10.1f  %s\n", name, ours, peerMs, ours > 0 ? peerMs / ours : 0.0,
                    met ? "met" : "MISSED");
    };
    row("groups+actions", expandMs, theirs("groups"));
    if (!className.empty())
        row("new-instance", insertMs, theirs("inserts"));
    const bool memoryMet = bytesPerNode <= 200.0;
    missed += memoryMet ? 0 : 1;
    std::printf("%-22s %12.1f %12s %10s  %s\n", "bytes-per-node", bytesPerNode, "-", "-",
                memoryMet ? "met" : "MISSED");
    QoXMLValStartup::Shutdown();
    return missed == 0 ? 0 : 3;
}
