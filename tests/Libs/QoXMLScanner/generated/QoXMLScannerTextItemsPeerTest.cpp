// Character data, comments, processing instructions and CDATA sections judged by libxml2: an item
// that one of our productions matches whole is exactly one that libxml2 accepts inside an element.

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <random>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDSect.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharData.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Comment.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PI.h"
#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/Libxml2Verdict.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannertextitemspeertest
{
namespace
{
// Whether libxml2 reads "<r>" item "</r>" as a well-formed document (given as UTF-16LE with a
// byte-order mark, so that lone surrogates reach its decoder).
bool Libxml2Accepts(const std::u16string& item)
{
    return Libxml2Verdict::AcceptsText(u"<r>" + item + u"</r>");
}

// Whether the production matches the whole item, over memory and as a stream of one-unit windows.
bool WeAccept(QoXMLScannerProductionFunction production, const std::u16string& item)
{
    bool accepted = false;
    int run = 0;
    for (const scannertest::InputKind& kind :
         {scannertest::InputKind{0, false}, scannertest::InputKind{1, true}})
    {
        const textscantest::RunResult r = textscantest::RunProduction(production, item, kind);
        const bool whole = r.matched && r.position + 1 == item.size();
        if (run++ == 0)
            accepted = whole;
        else
            EXPECT_EQ(whole, accepted) << "input kinds disagree on " << PythonPeer::HexUnits(item);
    }
    return accepted;
}

std::u16string RandomText(std::mt19937& random, const std::vector<std::u16string>& pieces, int most)
{
    std::u16string text;
    for (int k = random() % (most + 1); k > 0; --k)
        text += pieces[random() % pieces.size()];
    return text;
}

struct Kind
{
    const char* name;
    QoXMLScannerProductionFunction production;
    std::u16string open;
    std::vector<std::u16string> pieces;
    std::u16string close;
    std::u16string closeInside; // a text that would end the item early; such samples are skipped
};

TEST(QoXMLScannerTextItemsPeer, AcceptExactlyWhatLibxml2Accepts)
{
    const std::u16string pair = u"\xD83D\xDE00";
    const std::u16string high = u"\xD83D";
    const std::u16string low = u"\xDE00";
    const Kind kinds[] = {
        {"character data",
         QoXMLScanner_CharData,
         u"",
         {u"a", u"]", u">", u" ", u"\r", pair, high, low, u"\xFFFE", u"\x01"},
         u"",
         u""},
        {"comment",
         QoXMLScanner_Comment,
         u"<!--",
         {u"a", u"-", u">", u" ", pair, high, low, u"\xFFFF", u"<"},
         u"-->",
         u"-->"},
        {"processing instruction",
         QoXMLScanner_PI,
         u"<?",
         {u"p", u"xml", u"XmL", u"xml-s", u"1", u" ", u"a", u"?", u">", pair, high, low, u"\x0B"},
         u"?>",
         u"?>"},
        {"CDATA section",
         QoXMLScanner_CDSect,
         u"<![CDATA[",
         {u"a", u"]", u">", u"<", u"&", pair, high, low, u"\xFFFE"},
         u"]]>",
         u"]]>"},
    };
    std::mt19937 random(11);
    for (const Kind& kind : kinds)
    {
        int accepted = 0;
        int compared = 0;
        for (int n = 0; n < 1500; ++n)
        {
            const std::u16string body = RandomText(random, kind.pieces, 6);
            if (!kind.closeInside.empty() && body.find(kind.closeInside) != std::u16string::npos)
                continue;
            // Character data is never empty; the other items may end at their closing text.
            const std::u16string item = kind.open + body + kind.close;
            if (item.empty())
                continue;
            const bool ours = WeAccept(kind.production, item);
            EXPECT_EQ(ours, Libxml2Accepts(item)) << kind.name << ": " << PythonPeer::HexUnits(item);
            accepted += ours;
            ++compared;
        }
        // Both verdicts occur often enough for the comparison to mean something.
        EXPECT_GT(accepted, compared / 10) << kind.name;
        EXPECT_LT(accepted, compared - compared / 10) << kind.name;
    }
}
} // namespace

} // namespace qoxmlscannertextitemspeertest
