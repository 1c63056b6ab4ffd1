#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"

using namespace textscantest;

namespace
{
bool ScanCharData(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScanner_ScanCharData(position, state);
}
bool ScanPIData(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScanner_ScanPIData(position, state);
}
bool ScanEncName(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScanner_ScanEncName(position, state);
}

struct Case
{
    std::u16string text;
    bool matched;
    uint64_t end; // last unit taken; None: taken nothing (one before the start)
};

// Scanners write no failure record and push no scope; a failure leaves the position alone.
void CheckScanner(QoXMLScannerProductionFunction scanner, const Case& c)
{
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        SCOPED_TRACE(scannertest::Describe(kind));
        const RunResult r = RunProduction(scanner, c.text, kind);
        EXPECT_EQ(r.matched, c.matched);
        EXPECT_EQ(r.position, c.matched ? c.end : 0u);
        EXPECT_EQ(r.failure.kind, QoXMLScannerError::KindNone);
        EXPECT_EQ(r.scopeDepth, 0u);
    }
}

TEST(QoXMLScannerTextScanners, CharacterData)
{
    const Case cases[] = {
        {u"a]]>b", true, 0}, {u"a]>]>b", true, 5}, {u"]]>", false, 0},  {u"", false, 0},
        {u"ab<", true, 1},   {u"ab&", true, 1},    {u"\x01", false, 0},
    };
    for (const Case& c : cases)
        CheckScanner(ScanCharData, c);
}

TEST(QoXMLScannerTextScanners, ProcessingInstructionData)
{
    const Case cases[] = {
        {u"?\?>", true, 0}, // stops before the second '?'
        {u"x?y?>", true, 2},     {u"?>", true, None},   {u"", false, 0},       {u">?", true, 1},
        {u"a?b", true, 2},       {u"a\x01?>", true, 0}, {u"\x01", true, None}, {u"\xD83D\xDE00?>", true, 1},
        {u"a\xD83D?>", true, 0},
    };
    for (const Case& c : cases)
        CheckScanner(ScanPIData, c);
}

TEST(QoXMLScannerTextScanners, ProcessingInstructionDataEvent)
{
    // The last match is the data, one before its start when empty, and the event follows it.
    CheckEvents(ScanPIData, u"ab?>", {{"PIData", 1, 35, 0, 1, 0}});
    CheckEvents(ScanPIData, u"?>", {{"PIData", None, 35, 0, None, 0}});
    CheckEvents(ScanPIData, u"", {});
}

TEST(QoXMLScannerTextScanners, EncodingNames)
{
    const Case cases[] = {
        {u"UTF-8", true, 4},
        {u"ISO_8859-1.x\"", true, 11},
        {u"a b", true, 0},
        {u"8bit", false, 0},
        {u"-x", false, 0},
        {u"", false, 0},
        {u"\x00E9"
         u"t\x00E9",
         false, 0},
        {u"e\x00E9", true, 0},
    };
    for (const Case& c : cases)
        CheckScanner(ScanEncName, c);
}
} // namespace
