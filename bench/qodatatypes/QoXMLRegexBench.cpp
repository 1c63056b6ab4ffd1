// Pattern matching time per character on texts that almost match, from 16 KB to 1 MB, for
// pathological and ordinary patterns, beside libxml2's xmlRegexpExec on the same pattern and text
// (libxml2 runs are skipped above 64 KB for the patterns it backtracks on). Compile time is timed
// on its own.

#include <benchmark/benchmark.h>

#include <string>

#include <libxml/xmlregexp.h>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"
#include "Libs/qocore/QoUTF8.h"

namespace
{
struct QoRegexBenchCase
{
    const char16_t* pattern;
    std::u16string (*text)(size_t length);
    bool pathological;
};

std::u16string QoRegexBenchRepeat(const std::u16string& unit, size_t length, const std::u16string& tail)
{
    std::u16string out;
    out.reserve(length + tail.size());
    while (out.size() + unit.size() <= length)
        out += unit;
    return out + tail;
}

const QoRegexBenchCase qoRegexBenchCases[] = {
    {u"(a|a)*b", [](size_t n) { return QoRegexBenchRepeat(u"a", n, u"c"); }, true},
    {u"(a*)*b", [](size_t n) { return QoRegexBenchRepeat(u"a", n, u"c"); }, true},
    {u"(a|aa)+c", [](size_t n) { return QoRegexBenchRepeat(u"a", n, u"b"); }, true},
    {u"(x+x+)+y", [](size_t n) { return QoRegexBenchRepeat(u"x", n, u"z"); }, true},
    {u"(.*a){20}", [](size_t n) { return QoRegexBenchRepeat(u"b", n, u"a"); }, true},
    {u"(a|b)*a(a|b){20}", [](size_t n) { return QoRegexBenchRepeat(u"ab", n, u"b"); }, true},
    {u"([a-z]+)*[0-9]", [](size_t n) { return QoRegexBenchRepeat(u"abc", n, u"!"); }, true},
    {u"(\\p{L}|\\p{Lu})*!", [](size_t n) { return QoRegexBenchRepeat(u"aB", n, u"?"); }, true},
    {u"([0-9]{4}-[0-9]{2}-[0-9]{2} )*", [](size_t n) { return QoRegexBenchRepeat(u"2024-01-31 ", n, u""); },
     false},
    {u"([a-z0-9._]+@[a-z0-9]+\\.[a-z]{2,4} )*",
     [](size_t n) { return QoRegexBenchRepeat(u"john.doe@example.org ", n, u""); }, false},
    {u"([A-Z]{3}[0-9]{4})*", [](size_t n) { return QoRegexBenchRepeat(u"ABC1234", n, u""); }, false},
    {u"\\p{L}+", [](size_t n) { return QoRegexBenchRepeat(u"abcdéf", n, u""); }, false},
};

void QoRegexBenchOurs(benchmark::State& state)
{
    const QoRegexBenchCase& c = qoRegexBenchCases[state.range(0)];
    const std::u16string text = c.text(size_t(state.range(1)));
    QoXMLRegexDFA dfa;
    if (!dfa.Compile(QoSymbol(c.pattern), nullptr))
    {
        state.SkipWithError("does not compile");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(dfa.Match(text.c_str(), nullptr));
    state.SetLabel(QoUTF8::Encode(c.pattern));
    state.counters["ns/char"] = benchmark::Counter(
        double(text.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void QoRegexBenchLibxml2(benchmark::State& state)
{
    const QoRegexBenchCase& c = qoRegexBenchCases[state.range(0)];
    if (c.pathological && state.range(1) > 65536)
    {
        state.SkipWithError("backtracks; cut");
        return;
    }
    const std::string text = QoUTF8::Encode(c.text(size_t(state.range(1))));
    xmlRegexpPtr re = xmlRegexpCompile(reinterpret_cast<const xmlChar*>(QoUTF8::Encode(c.pattern).c_str()));
    if (!re)
    {
        state.SkipWithError("does not compile");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(xmlRegexpExec(re, reinterpret_cast<const xmlChar*>(text.c_str())));
    xmlRegFreeRegexp(re);
    state.SetLabel(QoUTF8::Encode(c.pattern));
    state.counters["ns/char"] = benchmark::Counter(
        double(text.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void QoRegexBenchCompile(benchmark::State& state)
{
    const QoRegexBenchCase& c = qoRegexBenchCases[state.range(0)];
    for (auto _ : state)
    {
        QoXMLRegexDFA dfa;
        benchmark::DoNotOptimize(dfa.Compile(QoSymbol(c.pattern), nullptr));
    }
    state.SetLabel(QoUTF8::Encode(c.pattern));
}

void QoRegexBenchArguments(benchmark::internal::Benchmark* b)
{
    for (int64_t i = 0; i < int64_t(std::size(qoRegexBenchCases)); ++i)
        for (int64_t length : {16384, 1048576})
            b->Args({i, length});
}
} // namespace

BENCHMARK(QoRegexBenchOurs)->Apply(QoRegexBenchArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(QoRegexBenchLibxml2)->Apply(QoRegexBenchArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(QoRegexBenchCompile)
    ->DenseRange(0, int64_t(std::size(qoRegexBenchCases)) - 1)
    ->Unit(benchmark::kMicrosecond);
