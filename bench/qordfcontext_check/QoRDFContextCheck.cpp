// qordfcontext_check: loads one RDF/XML or N-Triples file through the document context at OWL DL, as
// the RDF view loads a document, then runs the syntax check and the semantics check on it, in a process
// of its own, so that bench/owl_checks_compare.sh can set the times of the checks beside the time of
// loading the same file.
//
// Usage: qordfcontext_check rdfxml|ntriples FILE [LEVEL]
// Prints one line: "load S syntax S semantics S" (seconds; the load includes the load-time mapping),
// and on the error stream the verdicts, the number of problems of each step and the time to find the
// positions of all the problems.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Libs/qocore/QoHugePageChunks.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFRepository.h"

namespace
{
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}
} // namespace

int main(int argc, char** argv)
{
    // A model of millions of small objects: its heap on huge pages.
    QoHugePageChunks::UseForHeap(argv);
    if ((argc != 3 && argc != 4) ||
        (std::strcmp(argv[1], "rdfxml") != 0 && std::strcmp(argv[1], "ntriples") != 0))
    {
        std::fprintf(stderr, "usage: qordfcontext_check rdfxml|ntriples FILE [LEVEL]\n");
        return 2;
    }
    const QoRDFLanguageLevel level = argc == 4 ? std::atoi(argv[3]) : 3;
    QoXMLValStartup::Start();
    QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());

    // The view's context before the rebuild holds the level the load keeps.
    auto context = std::make_unique<QoRDFDocumentContext>();
    context->SetLanguageLevel(level);
    QoRDFLoadRequest request;
    request.storage = &storage;
    request.location = QoString::FromUTF8(argv[2]);
    request.notation = std::strcmp(argv[1], "rdfxml") == 0 ? QoRDFNotation::RDFXML : QoRDFNotation::NTriples;
    Clock::time_point start = Clock::now();
    const QoRDFLoadOutcome outcome = LoadRDFDocument(context, request);
    const double load = Seconds(start);
    const size_t loadProblems = context->GetProblems().size();

    QoRDFProblemList syntaxProblems;
    start = Clock::now();
    const bool wellFormed = context->CheckSyntax(&syntaxProblems);
    const double syntax = Seconds(start);

    QoRDFProblemList semanticProblems;
    start = Clock::now();
    const bool consistent = context->CheckConsistency(&semanticProblems);
    const double semantics = Seconds(start);

    // Every problem of both checks given its position, as the problem list shows them.
    start = Clock::now();
    size_t placed = 0;
    for (const QoRDFProblemList* list : {&syntaxProblems, &semanticProblems})
    {
        for (const auto& position : GetProblemSourcePositions(*list, context->GetRepository()))
            placed += position.first || position.second;
    }
    const double positions = Seconds(start);
    // The worst case of a problem list: every resource of the model, each found through the index.
    start = Clock::now();
    size_t resourcesPlaced = 0;
    {
        const QoRDFProblemPositionIndex index(context->GetRepository());
        for (const auto& resource : context->GetRepository()->GetResources())
        {
            const auto position = GetProblemSourcePosition(resource, &index);
            resourcesPlaced += position.first || position.second;
        }
    }
    const double resourcePositions = Seconds(start);

    std::printf("load %.3f syntax %.3f semantics %.3f\n", load, syntax, semantics);
    std::fprintf(stderr,
                 "positions %.3f s for %zu problems (%zu placed), %.3f s for %zu resources (%zu placed)\n",
                 positions, syntaxProblems.size() + semanticProblems.size(), placed, resourcePositions,
                 context->GetRepository()->GetResources().size(), resourcesPlaced);
    std::fprintf(
        stderr, "loaded %d (%zu problems), well-formed %d (%zu), consistent %d (%zu), %zu resources\n",
        outcome.loaded ? 1 : 0, loadProblems, wellFormed ? 1 : 0, syntaxProblems.size(), consistent ? 1 : 0,
        semanticProblems.size(), context->GetRepository()->GetResources().size());
    return outcome.loaded ? 0 : 1;
}
