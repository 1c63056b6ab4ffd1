/*
 * Checks processing instructions, from "<?" through the target and optional data to "?>", and the
 * target production by itself. Rows go through CheckProductionCase and CheckEvents, while the
 * target tests read the run result or the state directly. In the numbers 35 is the instruction, 7
 * its target and 90 a name. QoXMLScanner_PI reports the events; the target alone only matches or
 * fails.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PI.h"

#include <gtest/gtest.h>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"
#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_pitest
{
using namespace textscantest;

namespace
{
TEST(QoXMLScanner_PI, InstructionsAndTheirFailures)
{
    const ProductionCase cases[] = {
        {"no data", u"<?p?>", true, 4},
        {"blank, no data", u"<?p ?>", true, 5},
        {"data with '?' and '>' apart", u"<?p x?y>z?>", true, 10},
        {"'?' before \"?>\" is data", u"<?p ?\?>", true, 6},
        {"target that begins with xml", u"<?xml-stylesheet href='a'?>", true, 26},
        {"a pair in the data", u"<?p \xD83D\xDE00?>", true, 7},
        {"not '<'", u"x", false, 0, 35, {3}},
        {"not '?'", u"<x", false, 1, 35, {7}},
        {"no target", u"<?1?>", false, 2, 35, {14}},
        {"reserved target", u"<?xml ?>", false, 2, 35, {14}},
        {"reserved target, mixed case", u"<?XmL?>", false, 2, 35, {14}},
        {"neither \"?>\" nor blank", u"<?p?x?>", false, 4, 35, {10}},
        {"target then other", u"<?p-x", false, 5, 35, {23, 5}},
        {"data missing", u"<?p ", false, 4, 35, {31}},
        {"unterminated data", u"<?p x", false, 5, 35, {23}},
        {"unterminated after '?'", u"<?p x?", false, 6, 35, {23}},
        {"not a Char in the data", u"<?p x\x01?>", false, 5, 35, {23}},
        {"a lone half in the data", u"<?p x\xDE00?>", false, 5, 35, {23}},
    };
    for (const ProductionCase& c : cases)
        CheckProductionCase(QoXMLScanner_PI, c);
}

TEST(QoXMLScanner_PI, EventsInOrder)
{
    // Each entry holds the event position, the last match as production, start and end, and the
    // scope. PIStart already carries the target's match, so it is reported only after the target
    // has been accepted: a reserved name gives no start event.
    CheckEvents(QoXMLScanner_PI, u"<?p?>",
                {{"PIStart", 2, 7, 2, 2, 35}, {"PITarget", 2, 7, 2, 2, 35}, {"PIEnd", 4, 35, 0, 4, 35}});
    // Blank before "?>": data of no units, ending one before its start.
    CheckEvents(QoXMLScanner_PI, u"<?p ?>",
                {{"PIStart", 2, 7, 2, 2, 35},
                 {"PITarget", 2, 7, 2, 2, 35},
                 {"PIData", 3, 35, 4, 3, 35},
                 {"PIEnd", 5, 35, 0, 5, 35}});
    // The data runs from 5 to 7: the '?' at 6 belongs to it because no '>' follows directly.
    CheckEvents(QoXMLScanner_PI, u"<?tg x?y?>",
                {{"PIStart", 3, 7, 2, 3, 35},
                 {"PITarget", 3, 7, 2, 3, 35},
                 {"PIData", 7, 35, 5, 7, 35},
                 {"PIEnd", 9, 35, 0, 9, 35}});
    // Events before the failure stay.
    CheckEvents(QoXMLScanner_PI, u"<?p?x?>", {{"PIStart", 2, 7, 2, 2, 35}, {"PITarget", 2, 7, 2, 2, 35}});
}

// Letter case does not matter, but length does: xm and xmlx are fine, while xMl followed by a
// blank is refused. The text 1 fails under 90, since it is no name at all.
TEST(QoXMLScanner_PITarget, ReservedNameOnlyWhenExactlyThreeLetters)
{
    struct Case
    {
        std::u16string text;
        bool matched;
        uint64_t end;
        int32_t failureProduction;
    } const cases[] = {
        {u"p", true, 0, 0},    {u"xmlx", true, 3, 0}, {u"xm", true, 1, 0},    {u"xml-", true, 3, 0},
        {u"xml", false, 0, 7}, {u"XML", false, 0, 7}, {u"xMl ", false, 0, 7}, {u"1", false, 0, 90},
    };
    for (const Case& c : cases)
        for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
        {
            SCOPED_TRACE(scannertest::Describe(kind));
            const RunResult r = RunProduction(QoXMLScanner_PITarget, c.text, kind);
            EXPECT_EQ(r.matched, c.matched);
            EXPECT_EQ(r.position, c.end);
            EXPECT_TRUE(r.events.empty());
            if (c.matched)
            {
                EXPECT_EQ(r.lastMatch.production, 7);
                EXPECT_EQ(r.lastMatch.end, c.end);
            }
            else
            {
                EXPECT_EQ(r.failure.position, 0u);
                EXPECT_EQ(r.failure.production, c.failureProduction);
                EXPECT_EQ(r.failure.expectedTokens, nullptr);
            }
        }
}

TEST(QoXMLScanner_PITarget, ReservedNameReplacesAFurtherFailure)
{
    QoXMLScannerState state;
    state.Init(scannertest::MakeInput(u"xml", {0, false}), nullptr);
    // A failure already recorded at 50 must not hide the reserved name at 0, so both position and
    // production are overwritten.
    state.failure.position = 50;
    state.failure.production = 33;
    uint64_t position = 0;
    EXPECT_FALSE(QoXMLScanner_PITarget(&position, &state));
    EXPECT_EQ(state.failure.position, 0u);
    EXPECT_EQ(state.failure.production, 7);
}
} // namespace

} // namespace qoxmlscanner_pitest
