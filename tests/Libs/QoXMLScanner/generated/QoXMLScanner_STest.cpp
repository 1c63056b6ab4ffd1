#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_stest
{
using namespace scannertest;

namespace
{
const int32_t someTokens[] = {8, -1};

struct WhiteSpaceCase
{
    std::u16string text;
    uint64_t start;
    bool matched;
    uint64_t position; // after the call
};

const WhiteSpaceCase whiteSpaceCases[] = {
    {u"abc", 0, false, 0},        {u"  \tx", 0, true, 2}, // on the last blank
    {u"\r\n", 0, true, 1},        {u" ", 0, true, 0},     {u"", 0, false, 0},
    {u"a \n\r\t b", 1, true, 5},  {u"a", 1, false, 1}, // at the end
    {u"\xA0\x3000", 0, false, 0},                      // other spaces are no S
    {u"\v\f", 0, false, 0},
};

// S neither opens a scope nor touches the failure record, the last match or the flags.
TEST(QoXMLScanner_S, MatchesBlankRunsOverEveryInput)
{
    for (const InputKind& kind : AllInputKinds())
        for (const WhiteSpaceCase& c : whiteSpaceCases)
        {
            SCOPED_TRACE(Describe(kind) + ", case " + std::to_string(&c - whiteSpaceCases));
            QoXMLScannerState state;
            state.Init(MakeInput(c.text, kind), nullptr);
            state.SetFailure(1, 90, someTokens, u"before", 1);
            state.SetLastMatch(90, 0, 0);
            const uint8_t flags = state.flags;
            uint64_t position = c.start;
            EXPECT_EQ(QoXMLScanner_S(&position, &state), c.matched);
            EXPECT_EQ(position, c.position);
            EXPECT_EQ(state.failure.production, 90);
            EXPECT_EQ(state.failure.position, 1u);
            EXPECT_EQ(state.lastMatch.production, 90);
            EXPECT_EQ(state.flags, flags);
            EXPECT_TRUE(state.scopes.IsEmpty());
        }
}

TEST(QoXMLScanner_SOrPEReference, WithoutParameterEntitiesItIsS)
{
    for (const InputKind& kind : AllInputKinds())
        for (const WhiteSpaceCase& c : whiteSpaceCases)
        {
            SCOPED_TRACE(Describe(kind) + ", case " + std::to_string(&c - whiteSpaceCases));
            QoXMLScannerState state;
            state.Init(MakeInput(c.text + u"%pe;", kind), nullptr);
            state.SetFailure(1, 90, someTokens, u"before", 1);
            const uint8_t flags = state.flags;
            uint64_t position = c.start;
            EXPECT_EQ(QoXMLScanner_SOrPEReference(&position, &state), c.matched);
            EXPECT_EQ(position, c.position);
            EXPECT_EQ(state.failure.production, 90);
            EXPECT_EQ(state.flags, flags);
        }
}

// With parameter entities recognised, a reference that is not there leaves no failure behind, not
// even the one recorded before the attempt; the consumed flag is never cleared here.
TEST(QoXMLScanner_SOrPEReference, AFailedReferenceAttemptClearsTheFailureRecord)
{
    struct Case
    {
        std::u16string text;
        bool matched;
        uint64_t position;
    } cases[] = {
        {u"  x", true, 1},
        {u"x", false, 0},
        {u"", false, 0},
        {u" %", true, 0},
    };
    for (const InputKind& kind : AllInputKinds())
        for (const Case& c : cases)
            for (bool consumedBefore : {false, true})
            {
                SCOPED_TRACE(Describe(kind));
                QoXMLScannerState state;
                state.Init(MakeInput(c.text, kind), nullptr);
                state.parameterEntityDepth = 1;
                state.SetFailure(0, 90, someTokens, u"before", 1);
                if (consumedBefore)
                    state.SetFlag(QoXMLScannerState::FlagPEConsumed);
                uint64_t position = 0;
                EXPECT_EQ(QoXMLScanner_SOrPEReference(&position, &state), c.matched);
                EXPECT_EQ(position, c.position);
                EXPECT_EQ(state.failure.position, QoXMLScannerError::NoPosition);
                EXPECT_EQ(state.failure.kind, 0);
                EXPECT_EQ(state.failure.production, 0);
                EXPECT_EQ(state.failure.expectedTokens, nullptr);
                EXPECT_FALSE(state.HasFlag(QoXMLScannerState::FlagPETrying));
                EXPECT_EQ(state.HasFlag(QoXMLScannerState::FlagPEConsumed), consumedBefore);
            }
}

// The reference production belongs to the declarations; until it is in the table this waits.
TEST(QoXMLScanner_SOrPEReference, ConsumesOneReferenceAndTheBlankAfterIt)
{
    struct Case
    {
        std::u16string text;
        uint64_t position;
    } cases[] = {
        {u"%pe; x", 4},     // the reference and the blank after it
        {u" %pe;x", 4},     // the blank before it and the reference
        {u"%pe;%pe; x", 3}, // one reference per call
    };
    for (const InputKind& kind : AllInputKinds())
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Describe(kind));
            RecordingBuilder builder;
            QoXMLScannerState state;
            state.Init(MakeInput(c.text, kind), &builder);
            state.parameterEntityDepth = 1;
            uint64_t position = 0;
            EXPECT_TRUE(QoXMLScanner_SOrPEReference(&position, &state));
            EXPECT_EQ(position, c.position);
            EXPECT_TRUE(state.HasFlag(QoXMLScannerState::FlagPEConsumed));
            EXPECT_FALSE(state.HasFlag(QoXMLScannerState::FlagPETrying));
            EXPECT_EQ(state.lastMatch.production, 61);
        }
}
} // namespace

} // namespace qoxmlscanner_stest
