#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannertextscannerstest
{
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

// Long runs are taken several units at a time: a run ends just before its first stop ('<', '&', a unit
// that is no Char, "]]>") wherever that lies, and lone ']' and '>', tabs and units above #xDFFF stay
// in the run.
TEST(QoXMLScannerTextScanners, CharacterDataRunsEndAtTheirFirstStopAnywhere)
{
    const std::u16string stops[] = {u"<", u"&", u"\x01", u"\xFFFE", u"]]>"};
    for (const std::u16string& stop : stops)
        for (size_t length = 1; length <= 40; ++length)
            for (size_t at = 1; at <= length; ++at)
            {
                std::u16string text;
                for (size_t i = 0; i < length; ++i)
                    text += i % 11 == 6  ? u']'
                            : i % 13 == 9 ? u'>'
                            : i % 7 == 4  ? u'\t'
                            : i % 5 == 2  ? u'\xE000'
                                          : u'a';
                // Without a whole stop the run takes the text to its end.
                const bool stopped = at + stop.size() <= length;
                if (stopped)
                    text.replace(at, stop.size(), stop);
                SCOPED_TRACE(testing::Message()
                             << "stop " << int(stop[0]) << ", length " << length << ", at " << at);
                CheckScanner(ScanCharData, {text, true, stopped ? at - 1 : length - 1});
            }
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

} // namespace qoxmlscannertextscannerstest
