/*
 * Checks the scanning of CDATA sections, first whole and then split into start, data and end. A
 * section runs the three in that order, and a failure carries the production of the part that
 * failed: 17 for the start, 10 for the end. Data cannot fail, so a unit that is not allowed merely
 * stops it, and the end part then reports the failure at that unit. Most cases are rows handed to
 * the shared check functions.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDSect.h"

#include <gtest/gtest.h>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDEnd.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDStart.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CData.h"
#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_cdsecttest
{
using namespace textscantest;

namespace
{
TEST(QoXMLScanner_CDSect, SectionsAndTheirFailures)
{
    // The number after the flag is the last unit taken on a match and the failing unit otherwise,
    // followed by the failing production and its expectation codes. In the section cut off after
    // "ab]" the lone ']' at 11 counts as data, so the end part fails at 12, on its first unit. The
    // literal with the lone half is split because the 'b' would otherwise be read as one more hex
    // digit of the escape.
    const ProductionCase cases[] = {
        {"text", u"<![CDATA[x<&y]]>", true, 15},
        {"empty", u"<![CDATA[]]>", true, 11},
        {"one ']'", u"<![CDATA[]]]>", true, 12},
        {"two ']'", u"<![CDATA[]]]]>", true, 13},
        {"\"]>\" is data", u"<![CDATA[a]>b]]>", true, 15},
        {"a pair is data", u"<![CDATA[\xD83D\xDE00]]>", true, 13},
        {"not '<'", u"x", false, 0, 17, {18}},
        {"not '!'", u"<x", false, 1, 17, {6}},
        {"not '['", u"<!x", false, 2, 17, {37}},
        {"keyword letter", u"<![CDATX[", false, 7, 17, {46}},
        {"keyword cut short", u"<![CDA", false, 6, 17, {38}},
        {"no second '['", u"<![CDATA", false, 8, 17, {37}},
        {"unterminated", u"<![CDATA[abc", false, 12, 10, {62}},
        {"unterminated after ']'", u"<![CDATA[ab]", false, 12, 10, {62}},
        {"a lone half ends the data",
         u"<![CDATA[a\xD83D"
         u"b]]>",
         false,
         10,
         10,
         {62}},
        {"#xFFFF ends the data", u"<![CDATA[a\xFFFF]]>", false, 10, 10, {62}},
    };
    for (const ProductionCase& c : cases)
        CheckProductionCase(QoXMLScanner_CDSect, c);
}

// After the name come the position, the last match as production, start and end, and one more
// production code. For the data "ab" the match is 27 from 9 to 10; the end event then sees the
// whole section, 50 from 0 to 13.
TEST(QoXMLScanner_CDSect, EventsCarryTheDataSpan)
{
    CheckEvents(
        QoXMLScanner_CDSect, u"<![CDATA[ab]]>",
        {{"CDataStart", 2, 0, 0, 0, 17}, {"CData", 10, 27, 9, 10, 50}, {"CDataEnd", 13, 50, 0, 13, 50}});
    // Empty data ends one before it starts.
    CheckEvents(
        QoXMLScanner_CDSect, u"<![CDATA[]]>",
        {{"CDataStart", 2, 0, 0, 0, 17}, {"CData", 8, 27, 9, 8, 50}, {"CDataEnd", 11, 50, 0, 11, 50}});
    // The start event is not withdrawn when the keyword fails.
    CheckEvents(QoXMLScanner_CDSect, u"<![CDATX[", {{"CDataStart", 2, 0, 0, 0, 17}});
}

TEST(QoXMLScanner_CDSect, PartsAlone)
{
    const ProductionCase starts[] = {
        {"whole", u"<![CDATA[", true, 8},
        {"not '<'", u"]", false, 0, 17, {18}},
        {"short", u"<![CDATA", false, 8, 17, {37}},
    };
    for (const ProductionCase& c : starts)
        CheckProductionCase(QoXMLScanner_CDStart, c);
    // Alone, the end part can also fail on its second or third unit, with codes of their own.
    const ProductionCase ends[] = {
        {"whole", u"]]>", true, 2},
        {"not ']'", u"x", false, 0, 10, {62}},
        {"one ']'", u"]x", false, 1, 10, {60}},
        {"no '>'", u"]]x", false, 2, 10, {10}},
    };
    for (const ProductionCase& c : ends)
        CheckProductionCase(QoXMLScanner_CDEnd, c);
    // Both parts match here yet send nothing: the start and end events appear only when they run
    // within a section.
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        EXPECT_TRUE(RunProduction(QoXMLScanner_CDStart, u"<![CDATA[", kind).events.empty());
        EXPECT_TRUE(RunProduction(QoXMLScanner_CDEnd, u"]]>", kind).events.empty());
    }
}

// Empty data is a match as well and still sends its one event. It would end one before index 0, so
// None stands for both the position and the end of the match. In "a]]]>" the first ']' is data and
// the end is 1, because only the last two belong to the close.
TEST(QoXMLScanner_CDSect, DataAloneNeverFails)
{
    struct Case
    {
        std::u16string text;
        uint64_t end; // last data unit; None for empty data
    } const cases[] = {
        {u"ab]]>", 1}, {u"]]>", None}, {u"", None}, {u"a]]]>", 1}, {u"a]>b", 3}, {u"x\xD83D\xDE00y\x01", 3},
    };
    for (const Case& c : cases)
        for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
        {
            const RunResult r = RunProduction(QoXMLScanner_CData, c.text, kind);
            EXPECT_TRUE(r.matched);
            EXPECT_EQ(r.position, c.end);
            EXPECT_EQ(r.lastMatch.production, 27);
            EXPECT_EQ(r.lastMatch.start, 0u);
            EXPECT_EQ(r.lastMatch.end, c.end);
            EXPECT_EQ(r.failure.kind, QoXMLScannerError::KindNone);
            ASSERT_EQ(r.events.size(), 1u);
            EXPECT_EQ(r.events[0].name, "CData");
        }
}
} // namespace

} // namespace qoxmlscanner_cdsecttest
