#pragma once

// Runs a declaration production as ProductionRun.h does, with two more settings that only the DTD
// productions read: state flags set before the run (a parameter-entity reference taken in earlier)
// and the parameter-entity depth (inside an external subset). The cases of a table check the flags
// and the declaration kind that the run leaves behind as well.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"

namespace scannertest
{
struct DeclarationOutcome
{
    ProductionOutcome run;
    uint8_t flags = 0;
    int32_t declarationKind = 0;
};

inline DeclarationOutcome RunDeclaration(QoXMLScannerProductionFunction production,
                                         const std::u16string& text, const InputKind& kind, bool events,
                                         uint8_t flags, int32_t peDepth)
{
    EventRecorder recorder;
    QoXMLScannerState state;
    state.Init(MakeInput(text, kind), events ? &recorder : nullptr);
    state.SetFlag(flags);
    state.parameterEntityDepth = peDepth;
    DeclarationOutcome outcome;
    uint64_t position = 0;
    outcome.run.matched = production(&position, &state);
    outcome.run.position = position;
    outcome.run.failure = FailureText(state.failure);
    outcome.run.events = recorder.Joined();
    outcome.run.lastMatch = state.lastMatch;
    outcome.run.scopeDepth = state.scopes.Size();
    outcome.run.recursionDepth = state.recursionDepth;
    // The events flag only tells whether there was a builder, and the data-tree builder's own bits are
    // not the productions' business.
    outcome.flags = static_cast<uint8_t>(
        state.flags & (QoXMLScannerState::FlagPEConsumed | QoXMLScannerState::FlagResynchronised));
    outcome.declarationKind = state.declarationKind;
    return outcome;
}

// The outcome over the whole text in memory, after checking that every window, memory and stream,
// and a run without a builder agree with it (the skip then walks the buffer itself).
inline DeclarationOutcome RunDeclarationEverywhere(QoXMLScannerProductionFunction production,
                                                   const std::u16string& text, uint8_t flags, int32_t peDepth)
{
    const DeclarationOutcome reference = RunDeclaration(production, text, {0, false}, true, flags, peDepth);
    for (const InputKind& kind : AllInputKinds())
    {
        const DeclarationOutcome other = RunDeclaration(production, text, kind, true, flags, peDepth);
        EXPECT_TRUE(SameOutcome(reference.run, other.run, true) && reference.flags == other.flags &&
                    reference.declarationKind == other.declarationKind)
            << Describe(kind) << "\n"
            << other.run << "\nwhole text\n"
            << reference.run;
    }
    const DeclarationOutcome quiet = RunDeclaration(production, text, {3, true}, false, flags, peDepth);
    EXPECT_TRUE(SameOutcome(reference.run, quiet.run, false) && reference.flags == quiet.flags &&
                reference.declarationKind == quiet.declarationKind)
        << "no builder\n"
        << quiet.run << "\nwith a builder\n"
        << reference.run;
    return reference;
}

struct DeclarationCase
{
    const char* what;
    QoXMLScannerProductionFunction production;
    std::u16string text;
    bool matched;
    int64_t position;
    const char* failure;
    const char* events;
    uint8_t flagsBefore = 0;
    int32_t peDepth = 0;
    // After the run: flags 0x08 and 0x10 as they are left, and the declaration kind.
    uint8_t flagsAfter = 0;
    int32_t kindAfter = 0;
};

inline void PrintTo(const DeclarationCase& c, std::ostream* out)
{
    *out << c.what;
}

inline void CheckDeclarationCase(const DeclarationCase& c)
{
    const DeclarationOutcome outcome =
        RunDeclarationEverywhere(c.production, c.text, c.flagsBefore, c.peDepth);
    EXPECT_EQ(outcome.run.matched, c.matched);
    EXPECT_EQ(static_cast<int64_t>(outcome.run.position), c.position);
    EXPECT_EQ(outcome.run.failure, c.failure);
    EXPECT_EQ(outcome.run.events, c.events);
    EXPECT_EQ(outcome.run.scopeDepth, 0u);
    EXPECT_EQ(static_cast<int>(outcome.flags), static_cast<int>(c.flagsAfter));
    EXPECT_EQ(outcome.declarationKind, c.kindAfter);
}

inline std::string DeclarationCaseName(const testing::TestParamInfo<DeclarationCase>& info)
{
    std::string name = std::to_string(info.index) + "_";
    for (const char* w = info.param.what; *w; ++w)
        name += std::isalnum(static_cast<unsigned char>(*w)) ? *w : '_';
    return name;
}

} // namespace scannertest
