// The consistency check over generated individuals with functional and inverse-functional property
// values (bench/gen_individuals.py): 10,000 against 100,000 individuals. The check of ten times the
// individuals should take at most fifteen times as long; the load and the syntax check at OWL DL (which
// runs first, as the document runs it) are timed beside it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/semantics/QoRDFConsistencyChecker.h"
#include "rdf/semantics/QoRDFSyntaxCheck.h"

namespace
{

// The N-Triples text of n generated individuals, made once per size.
const std::string& IndividualsText(int64_t n)
{
    // One entry per n, added empty before the generator runs. If a later step fails, that empty
    // text stays and is returned for this n from then on, without a second try. References into a
    // std::map stay valid when other sizes are added, so callers may hold on to the result.
    static std::map<int64_t, std::string> texts;
    auto [found, inserted] = texts.try_emplace(n);
    if (!inserted)
        return found->second;
    // mkdtemp writes the unique name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/qoindividualsXXXXXX";
    if (!mkdtemp(folder))
        return found->second;
    const std::string prefix = std::string(folder) + "/individuals";
    const std::string command = "/usr/bin/python3 " QO_BENCH_SOURCE_DIR "/bench/gen_individuals.py " +
                                std::to_string(n) + " " + prefix;
    if (std::system(command.c_str()) == 0)
    {
        std::ifstream in(prefix + ".nt", std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        found->second = buffer.str();
    }
    // The files go first because a folder can only be removed once it is empty. Removing a file
    // that was never written just fails, so this also serves the failed run.
    std::remove((prefix + ".nt").c_str());
    std::remove((prefix + ".rdf").c_str());
    std::remove(folder);
    return found->second;
}

struct IndividualsModel
{
    // Declared before the repository, whose initialiser takes this pointer.
    QoRDFSemanticRepositoryHook* hook = new QoRDFSemanticRepositoryHook;
    std::unique_ptr<QoRDFRepository> repository = std::make_unique<QoRDFRepository>(hook);

    explicit IndividualsModel(const std::string& utf8)
    {
        hook->SetLanguageLevel(3);
        QoRDFTextSource source;
        source.location = u"/tmp/individuals.nt";
        const QoString text = QoString::FromUTF8(utf8);
        source.text = QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(
            text.c_str(), static_cast<uint64_t>(text.GetLength()), true));
        QoRDFProblemList problems;
        QoRDFNTLoader loader(repository.get(), &problems);
        loader.Load(source, false, true);
        // Needs the loaded statements, so it comes after Load; being in the constructor, it counts
        // towards the time of BM_LoadIndividuals.
        ComputeAllTypeFlags(repository.get());
    }
    // The syntax check at OWL DL, which marks the statements the consistency check may read.
    size_t CheckSyntax()
    {
        QoRDFProblemList problems;
        CheckSyntaxOfRepository(repository.get(), 3, &problems);
        return problems.size();
    }
    ~IndividualsModel()
    {
        // The repository is reset by hand because members are destroyed only after this body,
        // which would be after the hook it was given is deleted.
        ClearDisplayNameCache();
        repository.reset();
        delete hook;
    }
};

void BM_LoadIndividuals(benchmark::State& state)
{
    // Fetched before the loop, so running the generator is not timed.
    const std::string& text = IndividualsText(state.range(0));
    for (auto _ : state)
    {
        auto model = std::make_unique<IndividualsModel>(text);
        benchmark::DoNotOptimize(model->repository->GetResources().size());
        // The model lives on the heap so that its destruction can be placed here, outside the
        // measured time.
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

void BM_SyntaxCheckIndividuals(benchmark::State& state)
{
    // One model serves all iterations, so each pass after the first checks a repository that has
    // been checked before.
    IndividualsModel model(IndividualsText(state.range(0)));
    size_t problemCount = 0;
    for (auto _ : state)
        problemCount = model.CheckSyntax();
    state.counters["problems"] = static_cast<double>(problemCount);
}

void BM_CheckIndividuals(benchmark::State& state)
{
    IndividualsModel model(IndividualsText(state.range(0)));
    // This untimed pass must come before the loop: the consistency check depends on the marks it
    // leaves.
    if (model.CheckSyntax() != 0)
    {
        state.SkipWithError("the generated document is not well-formed at OWL DL");
        return;
    }
    uint64_t problemCount = 0;
    for (auto _ : state)
    {
        // A new list per iteration, so the count reported is that of one pass and not a running
        // sum.
        QoRDFProblemList problems;
        // Built inside the loop, so setting up and tearing down the scope is part of the time of
        // each pass.
        QoRDFConsistencyChecker::Scope scope(model.repository.get());
        for (const QoRDFResource& resource : model.repository->GetResources())
        {
            QoRDFProblemReporter reporter(problems);
            QoRDFConsistencyChecker::CheckIndividual(resource, 3, &reporter);
        }
        problemCount = problems.size();
    }
    state.counters["problems"] = static_cast<double>(problemCount);
    state.counters["individuals"] = static_cast<double>(state.range(0));
}

} // namespace

// Arg arrives as state.range(0). Iterations(3) fixes the number of passes instead of letting the
// library choose it from the running time.
BENCHMARK(BM_LoadIndividuals)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SyntaxCheckIndividuals)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckIndividuals)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
