#include <gtest/gtest.h>

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"
#include "tests/Libs/QoXMLScanner/src/ToleranceTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_morvanepidatatest
{
namespace
{
constexpr int32_t PIData = 144;

TEST(QoXMLScanner_MorvanePIData, WholeTextOrWhereItStopsBeingData)
{
    const tolerancetest::Case cases[] = {
        {"plain", u"abc", true},
        {"'?' and '>' apart", u"a?b>c?", true},
        {"a pair", u"\xD83D\xDE00", true},
        // The failure is reported at the first unit that is not data.
        {"\"?>\" inside", u"ab?>c", false, 2},
        {"\"?>\" first", u"?>", false, 0},
        {"not a Char", u"a\x01", false, 1},
        {"a lone half", u"\xDE00x", false, 0},
        {"empty", u"", false, 0},
    };
    for (const tolerancetest::Case& c : cases)
        tolerancetest::CheckByNumber(PIData, c);
}

TEST(QoXMLScanner_MorvanePIData, RecordKeepsTheTokenListAndReportsTheData)
{
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        const auto r = textscantest::RunProduction(QoXMLScanner_MorvanePIData, u"ab?>", kind);
        EXPECT_TRUE(r.matched);
        EXPECT_EQ(r.position, 1u);
        EXPECT_EQ(r.failure.kind, QoXMLScannerError::KindSyntax);
        EXPECT_EQ(r.failure.position, 2u);
        EXPECT_EQ(r.failure.production, PIData);
        EXPECT_EQ(r.failure.expectedTokens, nullptr);
        EXPECT_EQ(r.events, (std::vector<textscantest::TextEvent>{{"PIData", 1, 35, 0, 1, 0}}));
    }
}
} // namespace

} // namespace qoxmlscanner_morvanepidatatest
