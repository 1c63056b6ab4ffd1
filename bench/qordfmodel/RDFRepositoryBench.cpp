// A million statements added to a repository and removed again: the time of each half and the heap
// bytes per statement at the peak, the figure that the readers' benchmarks build on.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "rdf/model/QoRDFModelPool.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"

namespace
{
std::atomic<long long> g_rdfBenchLive{0};
std::atomic<long long> g_rdfBenchPeak{0};
// The same in the bytes the C heap takes for each request: its size word, rounded up to 16, at
// least 32.
std::atomic<long long> g_rdfBenchHeapLive{0};
std::atomic<long long> g_rdfBenchHeapPeak{0};

void RDFBenchRaise(std::atomic<long long>& peakCounter, long long live)
{
    long long peak = peakCounter.load();
    while (live > peak && !peakCounter.compare_exchange_weak(peak, live))
    {
    }
}

long long RDFBenchHeapBytes(size_t size)
{
    const size_t chunk = (size + sizeof(size_t) + 15) & ~size_t{15};
    return static_cast<long long>(chunk < 32 ? 32 : chunk);
}

void RDFBenchCount(size_t size, bool added)
{
    const long long bytes = static_cast<long long>(size);
    RDFBenchRaise(g_rdfBenchPeak, g_rdfBenchLive += added ? bytes : -bytes);
    const long long heapBytes = RDFBenchHeapBytes(size);
    RDFBenchRaise(g_rdfBenchHeapPeak, g_rdfBenchHeapLive += added ? heapBytes : -heapBytes);
}
} // namespace

// Every allocation carries its size in front, so that the live total is exact (blocks of the model's
// pool are counted by the pool).
void* operator new(size_t size)
{
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(size_t) * 2));
    if (!block)
        throw std::bad_alloc();
    block[0] = size;
    RDFBenchCount(size, true);
    return block + 2;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    auto* block = static_cast<size_t*>(p) - 2;
    RDFBenchCount(block[0], false);
    std::free(block);
}

void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

namespace
{
constexpr int kStatements = 1000000;

std::vector<QoSymbol> MakeNames(const char16_t* stem, int count)
{
    std::vector<QoSymbol> names;
    for (int i = 0; i < count; ++i)
        names.emplace_back(std::u16string(stem) +
                           std::u16string(std::to_string(i).begin(), std::to_string(i).end()));
    return names;
}

void BM_AddAndRemoveStatements(benchmark::State& state)
{
    const std::vector<QoSymbol> subjects = MakeNames(u"http://example.org/data#s", kStatements / 10);
    const std::vector<QoSymbol> predicates = MakeNames(u"http://example.org/vocab#p", 50);
    // Argument 1: with the semantic hook that documents carry, and every type-flag word computed.
    const bool withHook = state.range(0) != 0;
    for (auto _ : state)
    {
        QoRDFSemanticRepositoryHook hook;
        QoRDFRepository repository(withHook ? &hook : nullptr);
        const long long before = g_rdfBenchLive.load();
        g_rdfBenchPeak = before;
        const long long heapBefore = g_rdfBenchHeapLive.load();
        g_rdfBenchHeapPeak = heapBefore;
        // The model's many small objects come from its pool, not from operator new: counted apart.
        const size_t pooledBefore = QoRDFModelPool::ThreadBytesInUse();
        auto start = std::chrono::steady_clock::now();
        repository.BeginDocument(QoSymbol());
        for (int i = 0; i < kStatements; ++i)
        {
            QoRDFStatement statement;
            statement.SetSubject(QoRDFResource::FromURI(subjects[static_cast<size_t>(i) % subjects.size()]));
            statement.SetPredicate(
                QoRDFResource::FromURI(predicates[static_cast<size_t>(i) % predicates.size()]));
            if (i % 2)
                statement.SetObjectResource(
                    QoRDFResource::FromURI(subjects[static_cast<size_t>(i * 7) % subjects.size()]));
            else
                statement.SetObjectLiteral(QoRDFLiteral::Create(QoSymbol(u"a literal value"), {}, {}));
            repository.AddStatement(statement);
        }
        repository.EndDocument(QoSymbol());
        // The predicate index is built on its first use; a document is not ready before it is.
        benchmark::DoNotOptimize(repository.GetPredicateIndex().size());
        const double addSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (withHook)
        {
            start = std::chrono::steady_clock::now();
            ComputeAllTypeFlags(&repository);
            state.counters["type_flags_s"] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const auto pooled = static_cast<long long>(QoRDFModelPool::ThreadBytesInUse() - pooledBefore);
        const long long peak = g_rdfBenchPeak.load() - before + pooled;
        const long long heapPeak = g_rdfBenchHeapPeak.load() - heapBefore + pooled;
        start = std::chrono::steady_clock::now();
        for (const QoRDFResource& registered : repository.GetResources())
        {
            QoRDFResource resource = registered;
            for (QoRDFStatementIterator at = resource.StatementsBegin(); !at.IsEnd();)
                resource.RemoveStatement(at);
        }
        repository.PruneRemovedStatements();
        const double removeSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["add_s"] = addSeconds;
        state.counters["remove_s"] = removeSeconds;
        state.counters["peak_bytes_per_statement"] = static_cast<double>(peak) / kStatements;
        state.counters["peak_heap_bytes_per_statement"] = static_cast<double>(heapPeak) / kStatements;
        benchmark::DoNotOptimize(repository.GetPredicateIndex().size());
    }
}
BENCHMARK(BM_AddAndRemoveStatements)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
