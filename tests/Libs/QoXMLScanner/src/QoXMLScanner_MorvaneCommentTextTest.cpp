#include <gtest/gtest.h>

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"
#include "tests/Libs/QoXMLScanner/src/ToleranceTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_morvanecommenttexttest
{
namespace
{
constexpr int32_t CommentText = 143;

TEST(QoXMLScanner_MorvaneCommentText, WholeTextOrWhereItStopsBeingCommentText)
{
    const tolerancetest::Case cases[] = {
        {"single dash inside", u"a-b", true},
        {"empty", u"", true},
        {"markup characters", u"<a> & \"x\"", true},
        {"a pair", u"\xD83D\xDE00-\xD83D\xDE00", true},
        {"dash at the end", u"a-", false, 1},
        {"two dashes", u"a--b", false, 1},
        {"not a Char", u"ab\x01", false, 2},
        {"a lone half", u"a\xDE00", false, 1},
        // Nothing valid at all is not valid up to the end either.
        {"a dash alone", u"-", false, 0},
        {"a lone half alone", u"\xD83D", false, 0},
    };
    for (const tolerancetest::Case& c : cases)
        tolerancetest::CheckByNumber(CommentText, c);
}

TEST(QoXMLScanner_MorvaneCommentText, AlwaysMatchesAndReplacesTheRecord)
{
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        const auto r = textscantest::RunProduction(QoXMLScanner_MorvaneCommentText, u"ab--", kind);
        EXPECT_TRUE(r.matched);
        EXPECT_EQ(r.position, 1u);
        EXPECT_EQ(r.failure.position, 2u);
        EXPECT_EQ(r.failure.production, CommentText);
        EXPECT_TRUE(r.events.empty());
        const auto none = textscantest::RunProduction(QoXMLScanner_MorvaneCommentText, u"--", kind);
        EXPECT_TRUE(none.matched);
        EXPECT_EQ(none.position, textscantest::None);
        EXPECT_EQ(none.failure.position, 0u);
    }
}
} // namespace

} // namespace qoxmlscanner_morvanecommenttexttest
