// The editing layer's operations on one document beside python3-rdflib doing the same by SPARQL
// query or Update (bench/editing_rdflib.py, started by this program after its own runs): every
// listing per level, the climb from a blank node ten links below a class, and each action with its
// undo. Prints per operation our median, rdflib's, their ratio and whether it is at most 1/20 of
// rdflib's time and under 100 ms.
//
//     qordfediting_compare FILE RUNS CLASS PROPERTY [DEEP-ROOT]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
#include "rdf/editing/QoRDFResourceActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/readers/QoRDFImports.h"
#include "settings/undo/QoUndoManager.h"

namespace
{
// Undo as the views do it: the top step run backwards into a new step on the other stack.
class UndoHistory : public QoUndoProvider
{
public:
    QoUndoManager* GetUndoManager() override { return &manager; }
    morvane::utility::UndoStep* CreateUndoStep() override { return new QoRDFUndoStep(); }
    // Returns false when the undo stack is empty. The popped step belongs to this method, which
    // must keep it alive until PerformBackwards has read it and then deletes it; the reverse step
    // is handed to the manager.
    bool Undo()
    {
        // The cast is unchecked; it holds because CreateUndoStep makes nothing but QoRDFUndoStep.
        auto* step = static_cast<QoRDFUndoStep*>(manager.GetUndoTop());
        if (!step)
            return false;
        manager.PopUndo();
        auto* reverse = new QoRDFUndoStep();
        QoRDFUndoStep::PerformBackwards(step, reverse);
        delete step;
        manager.PushRedo(reverse);
        return true;
    }
    QoUndoManager manager;
};

// Times each call separately, sorts the times and takes the middle one: the third of 5 runs and,
// without averaging, also the third of 4. At least one run is needed, or there would be no element
// to return.
double Median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QoString Text(const char* utf8)
{
    return QoString::FromUTF8(utf8);
}

// Returns the script's milliseconds by operation name, or an empty map when the pipe cannot be
// opened. An operation without an entry later counts as a missed target.
std::map<std::string, double> RunPeer(const std::vector<std::string>& arguments)
{
    std::string command = "/usr/bin/python3 " QO_BENCH_SOURCE_DIR "/bench/editing_rdflib.py";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    std::map<std::string, double> medians;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return medians;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
    {
        // One byte more than the 255 characters that the sscanf width allows, for the terminator.
        char name[256];
        double ms = 0;
        // A line counts only if it starts with a word and a number, so other output of the script
        // is passed over.
        if (std::sscanf(line, "%255s %lf", name, &ms) == 2)
            medians[name] = ms;
    }
    // pclose waits for the script to end. After a failure the figures already read are kept.
    if (pclose(pipe) != 0)
        std::fprintf(stderr, "editing_rdflib.py failed\n");
    return medians;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: %s FILE RUNS CLASS PROPERTY [DEEP-ROOT]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    // atoi gives 0 for text that is not a number; the lower bound of 1 keeps Median from running
    // on no times.
    const int runs = std::max(1, std::atoi(argv[2]));
    QoXMLValStartup::Start();
    QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);

    std::map<std::string, double> ours;
    // The map sorts by name, so this list keeps the order of measurement for the table.
    std::vector<std::string> order;
    auto record = [&](const std::string& name, double ms)
    {
        ours[name] = ms;
        order.push_back(name);
        // Our side as it is measured: rdflib's runs take minutes on the large documents.
        std::fprintf(stderr, "%-26s %12.3f\n", name.c_str(), ms);
    };
    {
        // The storage and the imports are declared before the context and so outlive it. All of
        // them are gone at the end of this block, before the script starts and before Shutdown.
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoRDFView_SettingsNSImports imports;
        std::unique_ptr<QoRDFDocumentContext> context;
        QoRDFLoadRequest request;
        request.storage = &storage;
        request.location = Text(path.c_str());
        // Only a lowercase .nt ending selects N-Triples; every other name is read as RDF/XML.
        request.notation = path.ends_with(".nt") ? QoRDFNotation::NTriples : QoRDFNotation::RDFXML;
        request.namespaceImports = &imports;
        const auto start = std::chrono::steady_clock::now();
        if (!LoadRDFDocument(context, request).loaded)
        {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            return 1;
        }
        // Loading is timed once, not as a median, and its row in the table has no target.
        record("load",
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        QoRDFRepository* repository = context->GetRepository();

        using Lister = int64_t (*)(const QoRDFDocumentContext&, QoRDFGUINodeList*, bool);
        const std::pair<const char*, Lister> listings[] = {{"classes", &ListClasses},
                                                           {"properties", &ListProperties},
                                                           {"instances", &ListInstances},
                                                           {"ontologies", &ListOntologies}};
        for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
        {
            // The level is switched outside the timed work, so the figures hold the listing alone.
            ChangeRDFLanguageLevel(*context, level);
            for (const auto& [kind, list] : listings)
            {
                // Level 0 lists only instances, level 1 everything but ontologies, and levels 2 to
                // 4 all four kinds: 1 + 3 + 12 = 16 rows.
                if ((level == 0 && std::string(kind) != "instances") ||
                    (level == 1 && std::string(kind) == "ontologies"))
                    continue;
                record(std::string("list-") + kind + "-" + std::to_string(level),
                       Median(runs,
                              [&, list = list]
                              {
                                  // A new list for each run, so every run starts empty and the
                                  // time includes freeing the nodes.
                                  QoRDFGUINodeList nodes;
                                  list(*context, &nodes, true);
                              }));
            }
        }
        // The loop above leaves the document at level 4; the climb and the actions are measured at
        // level 2.
        ChangeRDFLanguageLevel(*context, 2);

        const QoRDFResource cls = repository->FindResourceByText(Text(argv[3]).c_str());
        const QoRDFResource property = repository->FindResourceByText(Text(argv[4]).c_str());
        if (cls.IsNull() || property.IsNull())
        {
            std::fprintf(stderr, "the class or the property is not in the document\n");
            return 1;
        }
        if (argc > 5)
        {
            const QoRDFResource root = repository->FindResourceByText(Text(argv[5]).c_str());
            // Follows only the first statement with the predicate, and gives a null resource when
            // there is none. The order of a subject's statements therefore decides which branch is
            // descended.
            auto objectOf = [](const QoRDFResource& subject, const char16_t* predicate)
            {
                for (const QoRDFStatement& statement : subject.GetStatements())
                    if (statement.GetPredicate().GetURI().EqualsText(predicate))
                        return statement.GetObjectIfResource();
                return QoRDFResource();
            };
            // One subClassOf link and then up to nine someValuesFrom links make the ten. The loop
            // stops early at a null node, which the check below reports.
            QoRDFResource node = objectOf(root, QoRDFVocabularyRDFS::psz_subClassOf);
            for (int i = 0; i < 9 && !node.IsNull(); ++i)
                node = objectOf(node, QoRDFVocabularyOWL::psz_someValuesFrom);
            if (node.IsNull())
            {
                std::fprintf(stderr, "no blank node ten links below the root\n");
                return 1;
            }
            std::vector<QoSymbol> keys;
            bool found = true;
            record("problem-target-deep", Median(runs,
                                                 [&]
                                                 {
                                                     const QoRDFProblemTarget target =
                                                         CollectProblemTargets(*context, node, keys);
                                                     // Stays true only if every run ends at the root. A
                                                     // miss is reported below but changes neither the
                                                     // recorded time nor the exit status.
                                                     found = found && target.root == QoSymbol(root);
                                                 }));
            if (!found)
                std::fprintf(stderr, "the climb did not end at the root\n");
        }

        UndoHistory history;
        // Each run builds its action, performs it, undoes it and empties the history, all within
        // the measured time. The undo brings the document back for the next run and for the
        // actions that follow.
        auto timeAction = [&](const std::string& name, const std::function<QoRDFGUIAction()>& make,
                              QoRDFActionPath path, const QoString& value)
        {
            bool succeeded = true;
            record(
                name,
                Median(runs,
                       [&]
                       {
                           const QoRDFGUIAction action = make();
                           // After one refusal the && skips the action in the remaining runs, so
                           // the figure describes the action only when no refusal is printed.
                           succeeded =
                               succeeded &&
                               RunRDFGUIAction(action, &history, 0, path, QoSymbol(value.c_str())).succeeded;
                           history.Undo();
                           // Drops the reverse step that Undo put on the redo stack, so that the
                           // history does not grow from run to run.
                           history.manager.ClearAll();
                       }));
            if (!succeeded)
                std::fprintf(stderr, "%s was refused\n", name.c_str());
        };
        using namespace qordf_actions;
        timeAction(
            "add-subclassof+undo",
            [&] { return QoRDFGUIAction(new AddSubClassOf(QoRDFGUINode::Create(cls, QO_NODE_CLASS, 0))); },
            QoRDFActionPath::NodeMenu, QoString());
        timeAction(
            "toggle-functional+undo",
            [&] {
                return QoRDFGUIAction(
                    new ToggleFunctional(QoRDFGUINode::Create(property, QO_NODE_PROPERTY, 0)));
            },
            QoRDFActionPath::NodeMenu, QoString());
        timeAction(
            "rename+undo",
            [&]
            {
                // The new name is the CLASS argument with "Renamed" appended, passed as the typed
                // value. The undo must restore the old name, since later runs and the deletion use
                // the same resource.
                return QoRDFGUIAction(
                    new QoRDFGUIActionImpl_rename_resource(QoRDFGUINode::Create(cls, QO_NODE_CLASS, 0)));
            },
            QoRDFActionPath::TypedValue, Text((std::string(argv[3]) + "Renamed").c_str()));
        timeAction(
            "delete+undo",
            [&]
            {
                return QoRDFGUIAction(
                    new QoRDFGUIActionImpl_delete_resource(QoRDFGUINode::Create(cls, QO_NODE_CLASS, 0)));
            },
            QoRDFActionPath::NodeMenu, QoString());
        history.manager.ClearAll();
    }

    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Index 1 is RUNS, as the program name was left out. The script gets a third of our runs but
    // at least 3: 30 becomes 10, and 6 becomes 3.
    arguments[1] = std::to_string(std::max(3, runs / 3));
    const std::map<std::string, double> peer = RunPeer(arguments);
    std::printf("%-26s %12s %12s %10s  %s\n", "operation", "ours ms", "rdflib ms", "rdflib/ours", "target");
    int missed = 0;
    for (const std::string& name : order)
    {
        const auto found = peer.find(name);
        // An operation the script did not report gets 0, which fails the test below.
        const double theirs = found == peer.end() ? 0 : found->second;
        // Both limits must hold: 4 ms of ours needs at least 80 ms of rdflib's, and 100 ms or more
        // misses whatever the ratio.
        const bool met = name == "load" || (ours[name] < 100.0 && theirs > 0 && ours[name] * 20.0 <= theirs);
        missed += met ? 0 : 1;
        std::printf("%-26s %12.3f %12.3f %10.1f  %s\n", name.c_str(), ours[name], theirs,
                    ours[name] > 0 ? theirs / ours[name] : 0.0,
                    name == "load" ? "-" : (met ? "met" : "MISSED"));
    }
    QoXMLValStartup::Shutdown();
    // Status 3 means that a target was missed, apart from 1 for a failed load or lookup and 2 for
    // wrong usage.
    return missed == 0 ? 0 : 3;
}
