/*
 * Checks the end-tag scanner on single tags: how far it reads, what it expects on failure and
 * which events it sends. No start tag is read beforehand, so a match says nothing about whether
 * the name fits an open element.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ETag.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_etagtest
{
using namespace scannertest;

namespace
{
struct Case
{
    const char* what;
    std::u16string text;
    bool matched;
    // The index of '>' on a match; it stays 0 on a failure, whose place is given in the failure
    // text.
    uint64_t position;
    std::string failure;
    std::string events;
};

TEST(QoXMLScanner_ETag, MatchesAnEndTagWithoutComparingItsName)
{
    // Expectations narrow as the tag is read: after the name '>' or a blank may follow, but once a
    // blank is taken only '>' is left, as "</a b>" shows at 4. The start event is sent at the '/',
    // so a tag without a name has already sent it when it fails.
    const Case cases[] = {
        {"name and '>'", u"</a>", true, 3, At(4, "0: "),
         "EndTagStart@1 0:0-0|Name@2 90:2-2|EndTagEnd@3 94:0-3"},
        {"blanks before '>'", u"</a:b \t\r\n>x", true, 9, At(10, "0: "),
         "EndTagStart@1 0:0-0|Name@4 90:2-4|EndTagEnd@9 94:0-9"},
        {"no '<'", u"x", false, 0, At(0, "ETag: \"</\""), ""},
        {"no '/'", u"<a>", false, 0, At(1, "ETag: \"/\""), ""},
        {"no name", u"</ a>", false, 0, At(2, "ETag: Name"), "EndTagStart@1 0:0-0"},
        {"neither '>' nor a blank", u"</a/>", false, 0, At(3, "ETag: \">\" S"),
         "EndTagStart@1 0:0-0|Name@2 90:2-2"},
        {"no '>' after the blank", u"</a b>", false, 0, At(4, "ETag: \">\""),
         "EndTagStart@1 0:0-0|Name@2 90:2-2"},
        {"the end of the text", u"</a", false, 0, At(3, "ETag: \">\" S"),
         "EndTagStart@1 0:0-0|Name@2 90:2-2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(QoXMLScanner_ETag, c.text);
        EXPECT_EQ(o.matched, c.matched) << o;
        EXPECT_EQ(o.position, c.position);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.events, c.events);
        EXPECT_EQ(o.scopeDepth, 0u);
    }
}
} // namespace

} // namespace qoxmlscanner_etagtest
