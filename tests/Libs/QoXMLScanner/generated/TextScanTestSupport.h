#pragma once

// Runs one production over a text as the scanner runs it: a fresh state over a windowed input
// (scannertest::MakeInput), a builder that records every event of character data, CDATA sections,
// comments, processing instructions and references with its position, the last match and the top
// scope at that moment. Results are compared across every input kind.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

namespace textscantest
{
// One event: its name, the position it was given, the last match and the first production of the
// top scope (0 with no scope) at that moment.
struct TextEvent
{
    std::string name;
    uint64_t position;
    int32_t production;
    uint64_t start;
    uint64_t end;
    int32_t topScope = -1; // -1: not compared

    bool operator==(const TextEvent& o) const
    {
        return name == o.name && position == o.position && production == o.production && start == o.start &&
               end == o.end && (topScope == -1 || o.topScope == -1 || topScope == o.topScope);
    }
};

inline std::ostream& operator<<(std::ostream& out, const TextEvent& e)
{
    out << e.name << "@" << e.position << " (" << e.production << ", " << e.start << ", " << e.end << ")";
    if (e.topScope != -1)
        out << " top " << e.topScope;
    return out;
}

class TextRecordingBuilder : public QoXMLScannerXMLBuilder
{
public:
#define TEXTSCANTEST_RECORD(op, label)                                                                       \
    void op(QoXMLScannerState* state, uint64_t* position) override                                           \
    {                                                                                                        \
        Record(label, state, position);                                                                      \
    }
    TEXTSCANTEST_RECORD(OnName, "Name")
    TEXTSCANTEST_RECORD(OnPITarget, "PITarget")
    TEXTSCANTEST_RECORD(OnPIStart, "PIStart")
    TEXTSCANTEST_RECORD(OnPIData, "PIData")
    TEXTSCANTEST_RECORD(OnPIEnd, "PIEnd")
    TEXTSCANTEST_RECORD(OnCommentStart, "CommentStart")
    TEXTSCANTEST_RECORD(OnCommentEnd, "CommentEnd")
    TEXTSCANTEST_RECORD(OnCharDataRun, "CharDataRun")
    TEXTSCANTEST_RECORD(OnCharData, "CharData")
    TEXTSCANTEST_RECORD(OnCDataStart, "CDataStart")
    TEXTSCANTEST_RECORD(OnCData, "CData")
    TEXTSCANTEST_RECORD(OnCDataEnd, "CDataEnd")
    TEXTSCANTEST_RECORD(OnReferenceStart, "ReferenceStart")
    TEXTSCANTEST_RECORD(OnReference, "Reference")
    TEXTSCANTEST_RECORD(OnCharRef, "CharRef")
    TEXTSCANTEST_RECORD(OnEntityRef, "EntityRef")
    TEXTSCANTEST_RECORD(OnAttValueStart, "AttValueStart")
    TEXTSCANTEST_RECORD(OnAttValueEnd, "AttValueEnd")
#undef TEXTSCANTEST_RECORD

    std::vector<TextEvent> events;

private:
    void Record(const char* name, QoXMLScannerState* state, uint64_t* position)
    {
        const int32_t top = state->scopes.IsEmpty() ? 0 : state->scopes.Top().productions[0];
        events.push_back({name, *position, state->lastMatch.production, state->lastMatch.start,
                          state->lastMatch.end, top});
    }
};

// What one run left behind.
struct RunResult
{
    bool matched = false;
    uint64_t position = 0;
    QoXMLScannerError failure;
    std::vector<TextEvent> events;
    uint8_t flags = 0;
    size_t scopeDepth = 0;
    QoXMLScannerMatch lastMatch;
};

// Runs the production at start over the text. Without events the state has no builder.
inline RunResult RunProduction(QoXMLScannerProductionFunction production, const std::u16string& text,
                               const scannertest::InputKind& kind, uint64_t start = 0, bool events = true,
                               bool nameTables = false)
{
    RunResult result;
    TextRecordingBuilder builder;
    QoXMLScannerState state;
    state.Init(scannertest::MakeInput(text, kind), events ? &builder : nullptr);
    if (nameTables)
        state.SetFlag(QoXMLScannerState::FlagNameTables);
    uint64_t position = start;
    result.matched = production(&position, &state);
    result.position = position;
    result.failure = state.failure;
    result.events = builder.events;
    result.flags = state.flags;
    result.scopeDepth = state.scopes.Size();
    result.lastMatch = state.lastMatch;
    return result;
}

// An expected-token list as a vector (empty for null).
inline std::vector<int32_t> Tokens(const int32_t* list)
{
    std::vector<int32_t> out;
    for (; list != nullptr && *list != QoXMLScannerError::TokenListEnd; ++list)
        out.push_back(*list);
    return out;
}

constexpr uint64_t None = ~uint64_t(0);
} // namespace textscantest

namespace textscantest
{
// One row of a production table: the text, whether it matches, where the match ends (its last
// unit) or where the failure is recorded, with the production and expected tokens recorded there.
struct ProductionCase
{
    const char* name;
    std::u16string text;
    bool matched;
    uint64_t at; // matched: last unit of the match; not matched: failure position
    int32_t failureProduction = 0;
    std::vector<int32_t> failureTokens = {};
};

// Runs the row over every input kind, with and without events: a match ends where the row says
// and offers the empty expectation after it; a failure leaves the position and the scope stack as
// they were and records what the row says.
inline void CheckProductionCase(QoXMLScannerProductionFunction production, const ProductionCase& c)
{
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
        for (bool events : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + ", " + scannertest::Describe(kind) +
                         (events ? "" : ", no events"));
            const RunResult r = RunProduction(production, c.text, kind, 0, events);
            EXPECT_EQ(r.matched, c.matched);
            EXPECT_EQ(r.scopeDepth, 0u);
            if (c.matched)
            {
                EXPECT_EQ(r.position, c.at);
                EXPECT_EQ(r.failure.position, c.at + 1);
                EXPECT_EQ(r.failure.production, 0);
                EXPECT_TRUE(Tokens(r.failure.expectedTokens).empty());
            }
            else
            {
                EXPECT_EQ(r.position, 0u);
                EXPECT_EQ(r.failure.kind, QoXMLScannerError::KindSyntax);
                EXPECT_EQ(r.failure.position, c.at);
                EXPECT_EQ(r.failure.production, c.failureProduction);
                EXPECT_EQ(Tokens(r.failure.expectedTokens), c.failureTokens);
            }
        }
}

// The events of one run are the same over every input kind; none without a builder.
inline void CheckEvents(QoXMLScannerProductionFunction production, const std::u16string& text,
                        const std::vector<TextEvent>& expected)
{
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        SCOPED_TRACE(scannertest::Describe(kind));
        EXPECT_EQ(RunProduction(production, text, kind).events, expected);
        EXPECT_TRUE(RunProduction(production, text, kind, 0, false).events.empty());
    }
}
} // namespace textscantest
