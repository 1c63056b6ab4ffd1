// What the failure records of the name, name-token, character-class and white-space productions say
// to a user: each run through the driver, its record turned into message lines and rendered.

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLAppOutputScannerErrorMsg.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerfailuremessagestest
{
using namespace scannertest;

namespace
{
// One scan and the three texts its failure must give. The rows of messageCases are filled by
// position, so a new field must be added at the same place in each row.
struct MessageCase
{
    const char* what;
    QoXMLScannerProductionFunction production;
    std::u16string text;
    // Passed on to the driver; true selects the fourth-edition tables. The row on \x0300 needs it:
    // the relaxed tables take each XML Char from #x100 up as a letter, the combining mark
    // included.
    bool nameTables;
    std::u16string mainText; // the one-line text of the failure
    std::u16string expected; // the expected-token list as shown: literals quoted
    std::u16string productionText;
};

// The Nmtokens rows show the rule of exactly one blank between tokens. In "ab  cd" the first blank
// separates, so the second stands where an Nmtoken must begin. In "ab\tcd" the tab stands where
// the separator is due, so the literal 0x20 is expected instead.
const MessageCase messageCases[] = {
    {"Name on a digit", QoXMLScanner_Name, u"1a", false, u"Character '1' is grammatically unexpected",
     u"Name", u"Production 'Name' not satisfied"},
    {"Name on nothing", QoXMLScanner_Name, u"", false, u"More characters are grammatically required", u"Name",
     u"Production 'Name' not satisfied"},
    {"NCName on a colon", QoXMLScanner_NCName, u":a", false, u"Character ':' is grammatically unexpected",
     u"NCName", u"Production 'NCName' not satisfied"},
    {"Nmtoken on a blank", QoXMLScanner_Nmtoken, u" a", false, u"Character ' ' is grammatically unexpected",
     u"Nmtoken", u"Production 'Nmtoken' not satisfied"},
    {"Nmtokens with two blanks", QoXMLScanner_Nmtokens, u"ab  cd", false,
     u"Character ' ' is grammatically unexpected", u"Nmtoken", u"Production 'Nmtokens' not satisfied"},
    {"Nmtokens then a tab", QoXMLScanner_Nmtokens, u"ab\tcd", false,
     u"Character #x0009 is grammatically unexpected", u"'0x20'", u"Production 'Nmtokens' not satisfied"},
    {"Nmtokens with a trailing blank", QoXMLScanner_Nmtokens, u"ab ", false,
     u"More characters are grammatically required", u"Nmtoken", u"Production 'Nmtokens' not satisfied"},
    {"Digit on a letter", QoXMLScanner_Digit, u"a", false, u"Character 'a' is grammatically unexpected",
     u"Digit", u"Production 'Digit' not satisfied"},
    {"Ideographic past its range", QoXMLScanner_Ideographic, u"\x9FA6", false,
     u"Character #x9FA6 is grammatically unexpected", u"Ideographic",
     u"Production 'Ideographic' not satisfied"},
    {"BaseChar on an ideograph", QoXMLScanner_BaseChar, u"\x4E00", false,
     u"Character #x4E00 is grammatically unexpected", u"BaseChar", u"Production 'BaseChar' not satisfied"},
    {"CombiningChar on a letter", QoXMLScanner_CombiningChar, u"\xE9", false,
     u"Character '\xE9' is grammatically unexpected", u"CombiningChar",
     u"Production 'CombiningChar' not satisfied"},
    {"fourth-edition Name on a combining mark", QoXMLScanner_Name, u"\x0300", true,
     u"Character #x0300 is grammatically unexpected", u"Name", u"Production 'Name' not satisfied"},
};

// Joins the parts of an expected-token line into one string for comparison. Two parts, a literal x
// and a symbol Name, would give 'x', Name.
std::u16string ListText(const QoXMLAppOutputMsgLine& reason)
{
    QoXMLAppOutputMsgTextParts parts;
    reason.CollectListParts(nullptr, parts);
    std::u16string shown;
    for (const QoXMLAppOutputMsgTextPart& part : parts)
    {
        // The separator goes in front of each part but the first, so a list of one part has no
        // comma.
        if (!shown.empty())
            shown += u", ";
        // Quotes mark literal text and leave production names bare, which tells '0x20' from
        // Nmtoken in the expected column.
        shown += part.IsQuoted() ? u"'" + std::u16string(part.text.View()) + u"'"
                                 : std::u16string(part.text.View());
    }
    return shown;
}

// Makes text printable in a failed comparison. Units from 0x80 up become '?', so the \xE9 in the
// CombiningChar row is compared as '?' on both sides.
std::string Narrow(const std::u16string& text)
{
    std::string s;
    for (char16_t c : text)
        s += c < 0x80 ? char(c) : '?';
    return s;
}

// Runs each case over each input kind, since the wording must not depend on how the text is stored
// in the buffer.
TEST(QoXMLScannerFailureMessages, ProductionFailuresAsMessageLines)
{
    for (const InputKind& kind : AllInputKinds())
        for (const MessageCase& c : messageCases)
        {
            SCOPED_TRACE(Describe(kind) + ": " + c.what);
            QoTextFrameBuffer input = MakeInput(c.text, kind);
            QoXMLScannerDriver driver(false);
            ASSERT_FALSE(driver.ParseWithBuilder(input, nullptr, c.production, false, c.nameTables));
            QoXMLScannerError error = driver.GetLastError();
            // Done before the message is built, because the main text names the character found at
            // the failure position.
            error.SetCharacterFromBuffer(input);

            QoString text;
            error.GetMessageText(text);
            EXPECT_EQ(Narrow(std::u16string(text.View())), Narrow(c.mainText));

            QoXMLAppOutputMsgLineVector lines;
            error.CreateMessageLines(lines, nullptr);
            // One top line with two children, the expected list first and the production text
            // second. These are ASSERTs because the indexing below relies on the counts.
            ASSERT_EQ(lines.size(), 1u);
            QoXMLAppOutputMsgLineVector& children = lines[0]->GetChildLines();
            ASSERT_EQ(children.size(), 2u);
            EXPECT_EQ(Narrow(ListText(*children[0])), Narrow(c.expected));
            QoString detail;
            children[1]->RenderAsText(detail, nullptr);
            EXPECT_EQ(Narrow(std::u16string(detail.View())), Narrow(c.productionText));
        }
}

// A match that leaves text behind fails at the first character after it, naming nothing expected.
TEST(QoXMLScannerFailureMessages, TextAfterAMatch)
{
    // S takes the blanks at positions 0 and 1 and stops, so the parse as a whole fails at position
    // 2, on the 'x'.
    QoXMLScannerDriver driver(false);
    QoTextFrameBuffer input = MakeInput(u"  x", {0, false});
    ASSERT_FALSE(driver.ParseWithBuilder(input, nullptr, QoXMLScanner_S, false, false));
    QoXMLScannerError error = driver.GetLastError();
    error.SetCharacterFromBuffer(input);
    EXPECT_EQ(error.position, 2u);
    EXPECT_EQ(error.character, u'x');
    QoString text;
    error.GetMessageText(text);
    EXPECT_EQ(Narrow(std::u16string(text.View())), "Character 'x' is grammatically unexpected");
}
} // namespace

} // namespace qoxmlscannerfailuremessagestest
