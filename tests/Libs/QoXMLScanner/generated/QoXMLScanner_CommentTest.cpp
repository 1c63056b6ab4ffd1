/*
 * Checks the comment scanner: which texts match, at which unit a bad one fails with which
 * expectation codes, and when the start and end events are sent. Inside the text a single dash is
 * data, but two in a row commit the scanner to closing, so only '>' may follow them.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Comment.h"

#include <gtest/gtest.h>

#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_commenttest
{
using namespace textscantest;

namespace
{
// Codes expected within the text, and below those after a single dash, where 28 is no longer among
// them.
const std::vector<int32_t> InText = {11, 28, 29};
const std::vector<int32_t> AfterDash = {11, 29};

TEST(QoXMLScanner_Comment, CommentsAndTheirFailures)
{
    // In the row "<!--x--->" the dashes at 5 and 6 already count as the close, so the third dash
    // at 7 fails where '>' is expected. A single dash followed by a surrogate pair goes on as
    // text.
    const ProductionCase cases[] = {
        {"text", u"<!--x-->", true, 7},
        {"empty text", u"<!---->", true, 6},
        {"single dashes", u"<!--a-b-c-->", true, 11},
        {"markup inside", u"<!--<a>&amp;-->", true, 14},
        {"a pair inside", u"<!--\xD83D\xDE00-->", true, 8},
        {"a pair after a dash", u"<!--a-\xD83D\xDE00-->", true, 10},
        {"not '<'", u"x", false, 0, 47, {1}},
        {"not '!'", u"<x", false, 1, 47, {6}},
        {"not '-'", u"<!x", false, 2, 47, {11}},
        {"one dash", u"<!-x", false, 3, 47, {11}},
        {"text ends with a dash", u"<!--x--->", false, 7, 47, {10}},
        {"two dashes inside", u"<!-- x -- y -->", false, 9, 47, {10}},
        {"unterminated", u"<!--x", false, 5, 47, InText},
        {"unterminated after a dash", u"<!--x-", false, 6, 47, AfterDash},
        {"not a Char", u"<!--\x01-->", false, 4, 47, InText},
        {"not a Char after a dash", u"<!--a-\xFFFE-->", false, 6, 47, AfterDash},
        {"a lone half", u"<!--\xD83D-->", false, 4, 47, InText},
        {"a lone low half", u"<!--a\xDE00-->", false, 5, 47, InText},
    };
    for (const ProductionCase& c : cases)
        CheckProductionCase(QoXMLScanner_Comment, c);
}

TEST(QoXMLScanner_Comment, StartEventAfterTheFirstDashEndEventAtTheClose)
{
    CheckEvents(QoXMLScanner_Comment, u"<!--x-->",
                {{"CommentStart", 2, 0, 0, 0, 47}, {"CommentEnd", 7, 47, 0, 7, 47}});
    // A comment that fails after its first dash has already been announced.
    CheckEvents(QoXMLScanner_Comment, u"<!--x--->", {{"CommentStart", 2, 0, 0, 0, 47}});
    // Fails at 2, before any dash, so nothing has been announced.
    CheckEvents(QoXMLScanner_Comment, u"<!x", {});
}
} // namespace

} // namespace qoxmlscanner_commenttest
