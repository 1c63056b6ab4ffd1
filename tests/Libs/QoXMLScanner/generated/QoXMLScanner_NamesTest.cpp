#include "Libs/QoXMLScanner/generated/QoXMLScanner_Names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_namestest
{
using namespace scannertest;

namespace
{
struct Case
{
    const char* what;
    std::u16string text;
    bool matched;
    uint64_t position;
    std::string failure;
    std::string events;
};

// Names separated by exactly one space; a space must be followed by a name.
TEST(QoXMLScanner_Names, TakesNamesSeparatedBySingleSpaces)
{
    const Case cases[] = {
        {"three names", u"ab cd ef", true, 7, At(8, "Names: \"0x20\""),
         "Name@1 90:0-1|Name@4 90:3-4|Name@7 90:6-7"},
        {"one name", u"a:b", true, 2, At(3, "Names: \"0x20\""), "Name@2 90:0-2"},
        {"a tab ends the names", u"ab\tcd", true, 1, At(2, "Names: \"0x20\""), "Name@1 90:0-1"},
        {"a space at the end fails the whole", u"ab cd ", false, 0, At(6, "Name: -"),
         "Name@1 90:0-1|Name@4 90:3-4"},
        {"two spaces fail the whole", u"ab  cd", false, 0, At(3, "Name: -"), "Name@1 90:0-1"},
        {"no name at all", u"1a", false, 0, At(0, "Names: Name"), ""},
        {"empty input", u"", false, 0, At(0, "Names: Name"), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(QoXMLScanner_Names, c.text);
        EXPECT_EQ(o.matched, c.matched) << o;
        EXPECT_EQ(o.position, c.position);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.events, c.events);
        if (c.matched)
        {
            EXPECT_EQ(o.lastMatch.production, 95);
            EXPECT_EQ(o.lastMatch.start, 0u);
            EXPECT_EQ(o.lastMatch.end, c.position);
        }
        EXPECT_EQ(o.scopeDepth, 0u);
    }
}
} // namespace

} // namespace qoxmlscanner_namestest
