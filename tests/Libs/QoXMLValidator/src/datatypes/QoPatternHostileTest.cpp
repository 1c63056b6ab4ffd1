#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"
#include "Libs/qocore/QoUTF8.h"
#include "tests/support/Watchdog.h"

// Patterns of a few hundred bytes that once held the compiler for minutes and took gigabytes: each
// now compiles within the budgets or is refused at its first character, and matches with a bounded
// state table. Bounds are asserted by counts; the watchdog only stops a hang.

namespace
{
std::u16string HostileRepeat(const std::u16string& s, size_t n)
{
    std::u16string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

std::u16string HostileAlternation(const std::u16string& branch, size_t n)
{
    std::u16string out = u"(" + branch;
    for (size_t i = 1; i < n; ++i)
        out += u"|" + branch;
    return out + u")";
}

uint64_t HostileFollowWords(const QoXMLRegexDFA& dfa)
{
    uint64_t words = 0;
    for (uint32_t p = 0; p < dfa.PositionCount(); ++p)
        words += dfa.FollowPositions(p).Entries().size();
    return words;
}

struct HostileText
{
    std::u16string text;
    ptrdiff_t at; // -1: matches
};

struct HostileRow
{
    const char* name;
    std::u16string pattern;
    bool compiles;
    std::vector<HostileText> texts;
};

TEST(QoPatternHostileTest, CompileWithinTheBudgetsOrAreRefusedAtTheirStart)
{
    QoTestWatchdog watchdog(std::chrono::minutes(10), "a hostile pattern");
    const std::u16string a1000 = HostileRepeat(u"a", 1000);
    const std::vector<HostileRow> rows = {
        // Counted groups that also match the empty text.
        {"(a?){0,100000}", u"(a?){0,100000}", true, {{u"", -1}, {a1000, -1}, {a1000 + u"b", 1000}}},
        {"(a?){40000}",
         u"(a?){40000}",
         true,
         {{u"", -1}, {HostileRepeat(u"a", 40000), -1}, {HostileRepeat(u"a", 40001), 40000}}},
        {"(a?){0,20000}b",
         u"(a?){0,20000}b",
         true,
         {{a1000 + u"b", -1}, {HostileRepeat(u"a", 20001) + u"b", 20000}, {a1000, 1000}}},
        {"(a*){3,}b", u"(a*){3,}b", true, {{u"b", -1}, {a1000 + u"b", -1}}},
        {"((a?){0,100}){0,100}b", u"((a?){0,100}){0,100}b", true, {{HostileRepeat(u"a", 5000) + u"b", -1}}},
        // A deterministic automaton of 2^20000 states: matched with a bounded table.
        {"(a|b)*a(a|b){20000}",
         u"(a|b)*a(a|b){20000}",
         true,
         {{u"a" + HostileRepeat(u"b", 20000), -1},
          {u"ba" + HostileRepeat(u"ab", 10000), -1},
          {HostileRepeat(u"b", 20001), 20001}}},
        // Classes count by their ranges, follow sets by their words.
        {"150000 \\W", HostileRepeat(u"\\W", 150000), false, {}},
        {"150000 \\p{L}", HostileRepeat(u"\\p{L}", 150000), false, {}},
        {"(a|...|a)* of 50000", HostileAlternation(u"a", 50000) + u"*", false, {}},
        {"(a?){0,100000} twice", u"(a?){0,100000}(b?){0,100000}", false, {}},
        // The same classes, repeated, are held once.
        {"\\p{L}{1,5000}", u"\\p{L}{1,5000}", true, {{u"\u00E9t\u00E9", -1}, {u"a1", 1}}},
    };
    for (const HostileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        QoXMLRegexDFA dfa;
        const char16_t* at = nullptr;
        ASSERT_EQ(dfa.Compile(QoSymbol(row.pattern), &at), row.compiles);
        if (!row.compiles)
        {
            // Refused as too large: the whole pattern is at fault.
            EXPECT_EQ(at, dfa.PatternText().c_str());
            EXPECT_EQ(dfa.PositionCount(), 0u);
            continue;
        }
        EXPECT_LE(dfa.PositionCount(), QoXMLRegexDFA::maxPositions);
        // Follow sets stay linear in the positions, not a square of them.
        EXPECT_LE(HostileFollowWords(dfa), 4 * uint64_t(dfa.PositionCount()));
        EXPECT_LE(dfa.ClassCount(), 8u);
        for (const HostileText& t : row.texts)
        {
            const char16_t* failed = nullptr;
            const uint64_t made = dfa.StatesMade();
            EXPECT_EQ(dfa.Match(t.text.c_str(), &failed), t.at < 0) << t.text.size();
            // A text that would make a state per character steps by positions once the table
            // has turned over.
            EXPECT_LE(dfa.StatesMade() - made, uint64_t(dfa.StateLimit()) + 1) << t.text.size();
            if (t.at >= 0)
            {
                EXPECT_EQ(failed - t.text.c_str(), t.at) << t.text.size();
            }
            EXPECT_LE(dfa.States().size(), dfa.StateLimit());
        }
    }
}

TEST(QoPatternHostileTest, IntersectionsStopAtTheirBudgetWhileTheyGrow)
{
    QoTestWatchdog watchdog(std::chrono::minutes(10), "a hostile pattern");
    QoXMLRegexDFA a, b, result;
    ASSERT_TRUE(a.Compile(QoSymbol(HostileAlternation(u"ab", 6000)), nullptr));
    ASSERT_TRUE(b.Compile(QoSymbol(HostileAlternation(u"a[bc]", 6000)), nullptr));
    EXPECT_FALSE(a.Intersect(result, b));
    EXPECT_EQ(result.PositionCount(), 0u);
    EXPECT_FALSE(result.Match(u"ab", nullptr));

    // Within the budget an alternation of a few hundred branches still intersects.
    QoXMLRegexDFA c;
    ASSERT_TRUE(c.Compile(QoSymbol(HostileAlternation(u"xy", 200) + u"|ab"), nullptr));
    ASSERT_TRUE(a.Intersect(result, c));
    EXPECT_TRUE(result.Match(u"ab", nullptr));
    EXPECT_FALSE(result.Match(u"xy", nullptr));
    std::u16string sample;
    ASSERT_TRUE(result.GenerateSample(sample));
    EXPECT_EQ(sample, u"ab");
}

// Texts that turn a small table over are stepped by sets of positions: the verdicts and error
// positions must be those of a table large enough never to replace a state.
TEST(QoPatternHostileTest, SteppingByPositionsAgreesWithTheStateTable)
{
    QoTestWatchdog watchdog(std::chrono::minutes(10), "a hostile pattern");
    std::mt19937 random(40);
    const std::vector<std::u16string> atoms = {
        u"a",  u"b",       u"[ab]", u".",    u"(a|b)",      u"(ab)?",
        u"a*", u"(a|bb)+", u"c",    u"[^a]", u"\U00010000", HostileAlternation(u"[ab]", 70)};
    const std::vector<std::u16string> counts = {u"",      u"",       u"?",    u"*",    u"{2}",
                                                u"{0,3}", u"{1,70}", u"{65}", u"{3,}", u"{0,130}"};
    const std::u16string letters = u"abc\U00010000";
    size_t compared = 0;
    for (int round = 0; round < 400; ++round)
    {
        std::u16string pattern;
        for (int piece = 0, pieces = 1 + int(random() % 4); piece < pieces; ++piece)
            pattern += u"(" + atoms[random() % atoms.size()] + u")" + counts[random() % counts.size()];
        QoXMLRegexDFA wide(100000), narrow(3);
        ASSERT_TRUE(wide.Compile(QoSymbol(pattern), nullptr)) << QoUTF8::Encode(pattern);
        ASSERT_TRUE(narrow.Compile(QoSymbol(pattern), nullptr));
        for (int t = 0; t < 10; ++t)
        {
            std::u16string text;
            for (size_t i = 0, n = random() % 200; i < n; ++i)
                text += letters[random() % letters.size()]; // a lone surrogate now and then
            const char16_t* wideAt = nullptr;
            const char16_t* narrowAt = nullptr;
            const bool matches = wide.Match(text.c_str(), &wideAt);
            ASSERT_EQ(narrow.Match(text.c_str(), &narrowAt), matches)
                << QoUTF8::Encode(pattern) << " on " << QoUTF8::Encode(text);
            if (!matches)
            {
                ASSERT_EQ(narrowAt - text.c_str(), wideAt - text.c_str())
                    << QoUTF8::Encode(pattern) << " on " << QoUTF8::Encode(text);
            }
            ++compared;
        }
        EXPECT_LE(narrow.States().size(), 3u);
    }
    EXPECT_EQ(compared, 4000u);
}
} // namespace
