// Characters above U+FFFF in whole documents: a high+low surrogate pair is one Char wherever text
// may stand, and one name character under the relaxed name tables; a lone half is never either.
// libxml2 judges the same documents.

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>

#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/Libxml2Verdict.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannersurrogatedocumentstest
{
namespace
{
bool Libxml2Accepts(const std::u16string& text, bool fourthEdition)
{
    return Libxml2Verdict::AcceptsText(text, fourthEdition);
}

struct Case
{
    const char* name;
    std::u16string text;
    bool valid;
    uint64_t failure = 0; // where a failure is reported
    bool fourthEdition = false;
};

const std::u16string Emoji = u"\xD83D\xDE00";   // U+1F600
const std::u16string ExtB = u"\xD840\xDC00";    // U+20000
const std::u16string Plane15 = u"\xDB80\xDC00"; // U+F0000, private use
const std::u16string High = u"\xD83D";
const std::u16string Low = u"\xDE00";

TEST(QoXMLScannerSurrogateDocuments, PairsAreCharactersLoneHalvesAreNot)
{
    const Case cases[] = {
        {"in text", u"<a>" + Emoji + u"</a>", true},
        {"in an attribute value", u"<a b=\"" + Emoji + u"\" c='" + ExtB + u"'/>", true},
        {"in a comment", u"<a><!--" + Emoji + u"--></a>", true},
        {"in a comment before the root", u"<!--" + Emoji + u"--><a/>", true},
        {"in PI data", u"<a><?p " + Emoji + u"?></a>", true},
        {"in a CDATA section", u"<a><![CDATA[" + Emoji + u"]]></a>", true},
        {"element name", u"<" + ExtB + u">x</" + ExtB + u">", true},
        {"element name after a letter", u"<x" + Emoji + u"/>", true},
        {"attribute name", u"<a " + ExtB + u"='1'/>", true},
        {"PI target", u"<?" + ExtB + u"?><a/>", true},
        {"lone high half in text", u"<a>x" + High + u"</a>", false, 4},
        {"lone low half in text", u"<a>" + Low + u"</a>", false, 3},
        {"halves swapped", u"<a>" + Low + High + u"</a>", false, 3},
        {"lone half in an attribute value", u"<a b='" + High + u"'/>", false, 6},
        {"lone half in a comment", u"<a><!--" + Low + u"--></a>", false, 7},
        {"lone half in PI data", u"<a><?p x" + High + u"?></a>", false, 8},
        {"lone half in a name", u"<a" + High + u"/>", false, 2},
        {"private-use plane in a name", u"<a" + Plane15 + u"/>", false, 2},
        {"private-use plane in text", u"<a>" + Plane15 + u"</a>", true},
        {"pair in a name, fourth edition", u"<a" + ExtB + u"/>", false, 2, true},
        {"pair in text, fourth edition", u"<a>" + ExtB + u"</a>", true, 0, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Libxml2Accepts(c.text, c.fourthEdition), c.valid) << c.name << " (libxml2)";
        for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
        {
            SCOPED_TRACE(std::string(c.name) + ", " + scannertest::Describe(kind));
            QoXMLScannerDriver driver(false);
            const bool valid = driver.ParseBufferIntoXMLData(nullptr, scannertest::MakeInput(c.text, kind),
                                                             QoXMLScannerDriver::ProductionDocument, false,
                                                             c.fourthEdition, false);
            EXPECT_EQ(valid, c.valid);
            if (!valid && !c.valid)
            {
                EXPECT_EQ(driver.GetLastError().position, c.failure);
            }
        }
    }
}
} // namespace

} // namespace qoxmlscannersurrogatedocumentstest
