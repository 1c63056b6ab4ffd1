#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneCharDataOrReference.h"

#include <gtest/gtest.h>

#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_morvanechardataorreferencetest
{
using namespace textscantest;

namespace
{
TEST(QoXMLScanner_MorvaneCharDataOrReference, HowFarATextIsContent)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        bool matched;
        uint64_t end;     // matched: last unit taken
        uint64_t failure; // the recorded failure's position
        int32_t failureProduction;
    } const cases[] = {
        {"data and references", u"a&amp;b&#10;", true, 11, 12, 133},
        {"leading blanks", u"  x", true, 2, 3, 133},
        {"a pair in the data", u"\xD83D\xDE00", true, 1, 2, 133},
        {"stops before markup", u"a<b", true, 0, 1, 133},
        // The broken reference is the furthest failure; the run stops before it.
        {"stops before a broken reference", u"a&b", true, 0, 3, 79},
        {"stops before \"]]>\"", u"a]]>", true, 0, 1, 133},
        {"blanks alone", u"   ", false, 0, 3, 133},
        {"empty", u"", false, 0, 0, 133},
        {"markup first", u"<a", false, 0, 0, 133},
        {"broken reference first", u"&x", false, 0, 2, 79},
        {"blanks, then a broken reference", u" &#x;", false, 0, 4, 42},
    };
    for (const Case& c : cases)
        for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
        {
            SCOPED_TRACE(std::string(c.name) + ", " + scannertest::Describe(kind));
            const RunResult r = RunProduction(QoXMLScanner_MorvaneCharDataOrReference, c.text, kind);
            EXPECT_EQ(r.matched, c.matched);
            EXPECT_EQ(r.position, c.end);
            EXPECT_EQ(r.failure.position, c.failure);
            EXPECT_EQ(r.failure.production, c.failureProduction);
            EXPECT_EQ(r.scopeDepth, 0u);
            if (c.matched)
            {
                EXPECT_EQ(r.lastMatch.production, 133);
                EXPECT_EQ(r.lastMatch.start, 0u);
                EXPECT_EQ(r.lastMatch.end, c.end);
            }
        }
}

TEST(QoXMLScanner_MorvaneCharDataOrReference, ReferenceEventsThenCharacterDataEvents)
{
    // Leading blanks raise nothing; the reference is scanned as in content (its name under the
    // Reference scope); character data gets a second run event of the production's own.
    CheckEvents(QoXMLScanner_MorvaneCharDataOrReference, u"  &amp;x",
                {{"ReferenceStart", 2, 0, 0, 0, 20},
                 {"Name", 5, 90, 3, 5, 20},
                 {"EntityRef", 6, 79, 2, 6, 20},
                 {"Reference", 6, 20, 2, 6, 20},
                 {"CharDataRun", 7, 20, 2, 6, 39},
                 {"CharData", 7, 39, 7, 7, 39},
                 {"CharDataRun", 7, 39, 7, 7, 133}});
}
} // namespace

} // namespace qoxmlscanner_morvanechardataorreferencetest
