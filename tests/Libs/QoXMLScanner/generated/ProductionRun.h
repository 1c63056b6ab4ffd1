#pragma once

// Runs one production over a text the way the driver would (a fresh state from position 0) and
// collects what a test compares: the result, the position, the furthest failure as a line of text,
// the events and the scope depth left behind. RunEverywhere repeats the run over windows of 1, 2, 3
// and 7 units and the whole text, over memory and as a cached stream, and once with the events flag
// clear; every run must give the same outcome.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"
#include "tests/Libs/QoXMLScanner/generated/EventRecorder.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

namespace scannertest
{
// A failure message's prefix: the position the case is at and what it checks.
inline std::string At(uint64_t position, const std::string& what)
{
    return std::to_string(position) + " " + what;
}

inline std::string Narrow(const char16_t* text)
{
    std::string out;
    for (const char16_t* t = text; t != nullptr && *t != 0; ++t)
        out += *t < 0x80 ? static_cast<char>(*t) : '?';
    return out;
}

// A token list as the messages show it: literals in double quotes, the other tokens by name; "-" for
// no list at all (the failure then names its production).
inline std::string TokensText(const int32_t* tokens)
{
    if (tokens == nullptr)
        return "-";
    std::string out;
    for (const int32_t* t = tokens; *t != QoXMLScannerError::TokenListEnd; ++t)
    {
        const QoXMLScannerToken& token = GetExpectedToken(*t);
        if (!out.empty())
            out += " ";
        out += token.kind == QoXMLScannerToken::KindLiteral ? "\"" + Narrow(token.text) + "\""
                                                            : Narrow(token.text);
    }
    return out;
}

// "position production: tokens", or "none" when nothing was recorded.
inline std::string FailureText(const QoXMLScannerError& failure)
{
    if (failure.kind == QoXMLScannerError::KindNone)
        return "none";
    return std::to_string(failure.position) + " " +
           (failure.production == 0 ? std::string("0") : Narrow(GetProductionName(failure.production))) +
           ": " + TokensText(failure.expectedTokens);
}

struct ProductionOutcome
{
    bool matched = false;
    uint64_t position = 0;
    std::string failure;
    std::string events;
    QoXMLScannerMatch lastMatch;
    size_t scopeDepth = 0;
    uint32_t recursionDepth = 0;
};

inline bool SameOutcome(const ProductionOutcome& a, const ProductionOutcome& b, bool withEvents)
{
    return a.matched == b.matched && a.position == b.position && a.failure == b.failure &&
           a.scopeDepth == b.scopeDepth && a.recursionDepth == b.recursionDepth &&
           a.lastMatch.production == b.lastMatch.production && a.lastMatch.start == b.lastMatch.start &&
           a.lastMatch.end == b.lastMatch.end && (!withEvents || a.events == b.events);
}

inline std::ostream& operator<<(std::ostream& out, const ProductionOutcome& o)
{
    return out << (o.matched ? "matched, " : "failed, ") << "position " << static_cast<int64_t>(o.position)
               << ", failure " << o.failure << ", last match " << o.lastMatch.production << ":"
               << o.lastMatch.start << "-" << static_cast<int64_t>(o.lastMatch.end) << ", scopes "
               << o.scopeDepth << "\n  events " << o.events;
}

// One run from position 0 with the given extra state flags.
inline ProductionOutcome RunProduction(QoXMLScannerProductionFunction production, const std::u16string& text,
                                       const InputKind& kind, bool events, uint8_t flags = 0)
{
    EventRecorder recorder;
    QoXMLScannerState state;
    state.Init(MakeInput(text, kind), events ? &recorder : nullptr);
    state.SetFlag(flags);
    ProductionOutcome outcome;
    uint64_t position = 0;
    outcome.matched = production(&position, &state);
    outcome.position = position;
    outcome.failure = FailureText(state.failure);
    outcome.events = recorder.Joined();
    outcome.lastMatch = state.lastMatch;
    outcome.scopeDepth = state.scopes.Size();
    outcome.recursionDepth = state.recursionDepth;
    return outcome;
}

// The outcome at the whole text in memory, after checking that every other input and a run without
// events agree with it.
inline ProductionOutcome RunEverywhere(QoXMLScannerProductionFunction production, const std::u16string& text,
                                       uint8_t flags = 0)
{
    const ProductionOutcome reference = RunProduction(production, text, {0, false}, true, flags);
    for (const InputKind& kind : AllInputKinds())
    {
        const ProductionOutcome other = RunProduction(production, text, kind, true, flags);
        EXPECT_TRUE(SameOutcome(reference, other, true)) << Describe(kind) << "\n"
                                                         << other << "\nwhole text\n"
                                                         << reference;
    }
    const ProductionOutcome quiet = RunProduction(production, text, {3, true}, false, flags);
    EXPECT_TRUE(SameOutcome(reference, quiet, false)) << "events off\n"
                                                      << quiet << "\nevents on\n"
                                                      << reference;
    EXPECT_TRUE(quiet.events.empty()) << quiet.events;
    return reference;
}
} // namespace scannertest
