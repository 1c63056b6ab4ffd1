// Pattern matching time per character on texts that almost match, from 16 KB to 1 MB, for
// pathological and ordinary patterns, beside libxml2's xmlRegexpExec and Python's re on the
// translation python3-xmlschema uses (elementpath's translate_pattern) with the same pattern and
// text. Each peer run is a process of its own, cut at 10 s (reported as an error "cut at 10 s").
// Compile times are timed on their own, the hostile patterns' among them.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include <libxml/xmlregexp.h>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"
#include "Libs/qocore/QoUTF8.h"
#include "tests/support/ChildProcess.h"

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

constexpr int qoRegexBenchCutMilliseconds = 10000;

// Runs work in a child process and returns its seconds per run, or a negative number when it was
// cut at 10 s or failed.
double QoRegexBenchInChild(double (*work)(const void*), const void* argument)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -2;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(channel[0]);
        const double seconds = work(argument);
        (void)!write(channel[1], &seconds, sizeof seconds);
        _exit(0);
    }
    close(channel[1]);
    pollfd wait = {channel[0], POLLIN, 0};
    double seconds = -1;
    if (poll(&wait, 1, qoRegexBenchCutMilliseconds) <= 0 ||
        read(channel[0], &seconds, sizeof seconds) != sizeof seconds)
    {
        kill(pid, SIGKILL);
        seconds = -1;
    }
    close(channel[0]);
    waitpid(pid, nullptr, 0);
    return seconds;
}

struct QoRegexBenchRun
{
    std::string pattern, text;
};

// Seconds per xmlRegexpExec, repeated for at least a fifth of a second; -2 when it does not compile.
double QoRegexBenchLibxml2Child(const void* argument)
{
    const auto& run = *static_cast<const QoRegexBenchRun*>(argument);
    xmlRegexpPtr re = xmlRegexpCompile(reinterpret_cast<const xmlChar*>(run.pattern.c_str()));
    if (!re)
        return -2;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    int runs = 0;
    do
    {
        benchmark::DoNotOptimize(xmlRegexpExec(re, reinterpret_cast<const xmlChar*>(run.text.c_str())));
        ++runs;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < 0.2);
    xmlRegFreeRegexp(re);
    return elapsed / runs;
}

void QoRegexBenchReport(benchmark::State& state, double seconds, size_t length, const char16_t* pattern)
{
    state.SetLabel(QoUTF8::Encode(pattern));
    if (seconds == -1)
    {
        state.SkipWithError("cut at 10 s");
        return;
    }
    if (seconds < 0)
    {
        state.SkipWithError("does not compile");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(seconds);
    state.counters["ns/char"] = seconds * 1e9 / double(length);
}

void QoRegexBenchLibxml2(benchmark::State& state)
{
    const QoRegexBenchCase& c = qoRegexBenchCases[state.range(0)];
    const std::u16string text = c.text(size_t(state.range(1)));
    const QoRegexBenchRun run{QoUTF8::Encode(c.pattern), QoUTF8::Encode(text)};
    QoRegexBenchReport(state, QoRegexBenchInChild(QoRegexBenchLibxml2Child, &run), text.size(), c.pattern);
}

// Python's re on the translation python3-xmlschema makes: the pattern and the text go through a
// temporary file, the program prints the seconds per fullmatch (compile and reading left out).
void QoRegexBenchPython(benchmark::State& state)
{
    const QoRegexBenchCase& c = qoRegexBenchCases[state.range(0)];
    const std::u16string text = c.text(size_t(state.range(1)));
    // A pattern cut on the small text is cut on the large one too; it is not run again.
    static std::set<int64_t> cut;
    if (cut.count(state.range(0)))
    {
        QoRegexBenchReport(state, -1, text.size(), c.pattern);
        return;
    }
    char folder[] = "/tmp/qo-regex-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = std::string(folder) + "/case.txt";
    std::ofstream(file, std::ios::binary) << QoUTF8::Encode(c.pattern) << '\n' << QoUTF8::Encode(text);
    static const char program[] = R"PY(
import re, sys, time
from elementpath.regex import translate_pattern
with open(sys.argv[1], encoding='utf-8') as f:
    pattern, text = f.read().split('\n', 1)
try:
    rx = re.compile(translate_pattern(pattern, xsd_version='1.0'))
except Exception:
    print(-2, flush=True); sys.exit(0)
runs, start = 0, time.perf_counter()
while True:
    rx.fullmatch(text)
    runs += 1
    elapsed = time.perf_counter() - start
    if elapsed >= 0.2: break
print(elapsed / runs, flush=True)
)PY";
    double seconds = -1;
    {
        ChildProcess python({"/usr/bin/python3", "-I", "-c", program, file});
        python.CloseInput();
        std::string line;
        if (python.HasOutputWithin(qoRegexBenchCutMilliseconds) && python.ReadLine(line))
            seconds = std::stod(line);
    }
    std::remove(file.c_str());
    rmdir(folder);
    if (seconds == -1)
        cut.insert(state.range(0));
    QoRegexBenchReport(state, seconds, text.size(), c.pattern);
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

// Patterns from outside that must end quickly, compiled or refused, in bounded memory.
std::u16string QoRegexBenchHostile(int64_t which)
{
    switch (which)
    {
    case 0:
        return u"a{4294967295}";
    case 1:
        return u"(a{9999}){9999}";
    case 2:
        return std::u16string(100000, u'(');
    default:
    {
        std::u16string alternation = u"a";
        while (alternation.size() < (1u << 20))
            alternation += u"|bc";
        return alternation;
    }
    }
}

void QoRegexBenchCompileHostile(benchmark::State& state)
{
    const std::u16string pattern = QoRegexBenchHostile(state.range(0));
    bool compiled = false;
    for (auto _ : state)
    {
        QoXMLRegexDFA dfa;
        compiled = dfa.Compile(QoSymbol(pattern), nullptr);
        benchmark::DoNotOptimize(compiled);
    }
    state.SetLabel((pattern.size() > 20 ? QoUTF8::Encode(pattern.substr(0, 12)) + "... (" +
                                              std::to_string(pattern.size()) + " characters)"
                                        : QoUTF8::Encode(pattern)) +
                   (compiled ? " compiled" : " refused"));
}

// The hostile patterns of a few kilobytes that once held the compiler or the matcher for seconds to
// minutes, each beside an ordinary pattern and text of the same sizes: the two figures of a row are
// the comparison. Row: what is done, the hostile pattern, its text, a second pattern to intersect.
struct QoRegexBenchHostileRow
{
    const char* name;
    std::u16string pattern;
    std::u16string text;
    std::u16string other;
};

std::u16string QoRegexBenchAlternation(size_t branches)
{
    std::u16string out = u"(";
    for (size_t i = 0; i < branches; ++i)
    {
        out += i ? u"|b" : u"b";
        for (const char digit : std::to_string(i))
            out += char16_t(digit);
    }
    return out + u")";
}

QoRegexBenchHostileRow QoRegexBenchHostileCase(int64_t which)
{
    switch (which)
    {
    case 0:
        return {"compile (a?){0,100000}", u"(a?){0,100000}", u"", u""};
    case 1:
        return {"compile (a?){40000}", u"(a?){40000}", u"", u""};
    case 2:
        return {"compile 150,000 \\W", QoRegexBenchRepeat(u"\\W", 300000, u""), u"", u""};
    case 3:
        return {"compile 150,000 \\p{L}", QoRegexBenchRepeat(u"\\p{L}", 750000, u""), u"", u""};
    case 4:
        return {"match (a?){0,20000}b", u"(a?){0,20000}b", std::u16string(1000, u'a'), u""};
    case 5:
        return {"match (a|b)*a(a|b){20000}", u"(a|b)*a(a|b){20000}", QoRegexBenchRepeat(u"ab", 100000, u""),
                u""};
    default:
        return {"intersect two 6,000-branch alternations", QoRegexBenchAlternation(6000), u"",
                QoRegexBenchAlternation(6000)};
    }
}

// The ordinary twin: a pattern of the same length made of a common shape, the same text.
std::u16string QoRegexBenchOrdinaryPattern(size_t length)
{
    const std::u16string unit = u"[A-Z]{2}[0-9]+-";
    std::u16string out = QoRegexBenchRepeat(unit, length, u"");
    while (out.size() < length)
        out += u'x';
    return out;
}

void QoRegexBenchHostileRun(benchmark::State& state, const QoRegexBenchHostileRow& row)
{
    bool done = false;
    for (auto _ : state)
    {
        QoXMLRegexDFA dfa;
        done = dfa.Compile(QoSymbol(row.pattern), nullptr);
        if (done && !row.text.empty())
            done = dfa.Match(row.text.c_str(), nullptr);
        if (done && !row.other.empty())
        {
            QoXMLRegexDFA other, both;
            done = other.Compile(QoSymbol(row.other), nullptr) && dfa.Intersect(both, other);
        }
        benchmark::DoNotOptimize(done);
    }
    state.SetLabel(std::string(row.name) + " (" + std::to_string(row.pattern.size()) + " characters, " +
                   std::to_string(row.text.size()) + " of text): " + (done ? "done" : "refused or no match"));
}

void QoRegexBenchHostilePatterns(benchmark::State& state)
{
    QoRegexBenchHostileRun(state, QoRegexBenchHostileCase(state.range(0)));
}

void QoRegexBenchHostileTwins(benchmark::State& state)
{
    QoRegexBenchHostileRow row = QoRegexBenchHostileCase(state.range(0));
    row.name = "ordinary twin";
    row.pattern = QoRegexBenchOrdinaryPattern(row.pattern.size());
    if (!row.other.empty())
        row.other = QoRegexBenchOrdinaryPattern(row.other.size());
    QoRegexBenchHostileRun(state, row);
}

void QoRegexBenchArguments(benchmark::internal::Benchmark* b)
{
    for (int64_t i = 0; i < int64_t(std::size(qoRegexBenchCases)); ++i)
        for (int64_t length : {16384, 1048576})
            b->Args({i, length});
}
} // namespace

BENCHMARK(QoRegexBenchOurs)->Apply(QoRegexBenchArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(QoRegexBenchLibxml2)
    ->Apply(QoRegexBenchArguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(QoRegexBenchPython)
    ->Apply(QoRegexBenchArguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(QoRegexBenchCompile)
    ->DenseRange(0, int64_t(std::size(qoRegexBenchCases)) - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(QoRegexBenchCompileHostile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(QoRegexBenchHostilePatterns)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(QoRegexBenchHostileTwins)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
