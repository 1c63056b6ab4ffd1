/*
 * Runs the element production and the productions beneath it over short texts and compares what
 * they leave behind: builder events, scope stack, failure record, final position and depth
 * counters. Most tests are tables of cases: a row's text goes through RunEverywhere, and the
 * outcome is compared with strings written out by hand, so a change in event order or token lists
 * shows up as a text difference. The nesting tests use RunDeep instead, which turns a thrown
 * scanner error into data and reads the recursion depth after unwinding. The last test reaches the
 * same functions through their numbers, the ones that also appear in the expected events and scope
 * entries.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttValue.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Attribute.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ETag.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EmptyElemTag.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Names.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_STag.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_content.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"
#include "tests/Libs/QoXMLScanner/generated/ScopeStackRecorder.h"
#include "tests/Libs/QoXMLScanner/generated/SmallStack.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_elementtest
{
using namespace scannertest;

namespace
{
// Chooses the name tables. With flags 0 a name may begin with U+0300 and hold U+E000; with this
// flag "<\x0300/>" is refused at position 1 and "<a\xE000/>" at position 2. U+00B7 as a first
// character is refused either way.
constexpr uint8_t FourthEdition = QoXMLScannerState::FlagNameTables;

// What the failures name, as FailureText writes them.
const char* const itemList =
    "content: \"&\" \"&#\" \"&#x\" \"<!--\" \"<![CDATA[\" \"</\" \"<?\" CharData element";
// The same list without CharData, for a place where a run of character data has just ended and
// another cannot follow directly. In "<a>x]]></a>" the run takes the x at 3 and stops before
// "]]>", so the record at 4 carries this list; in "<a>]]></a>" no run has begun, so the record at
// 3 carries the full one.
const char* const afterCharDataList =
    "content: \"&\" \"&#\" \"&#x\" \"<!--\" \"<![CDATA[\" \"</\" \"<?\" element";

// One row of the event test. The expected events form a single string joined by '|', with each
// entry written as event@position, then the production number and the inclusive start and end of
// the last match when the event was reported.
struct EventCase
{
    const char* what;
    std::u16string text;
    std::string events;
};

// Every builder event with its position and the last match at that moment, over every input.
TEST(QoXMLScanner_element, ReportsEveryConstructInOrder)
{
    // The last match shows when an event is sent. StartTagStart@1 with 90:1-1 comes after the
    // tag's name has been matched, and Name follows with the same match. In the first row
    // StartTagEnd@8 carries 69:0-8, the whole start tag. An empty-element tag also opens with
    // StartTagStart, because its kind is known only at its end, where EmptyElementTagEnd carries
    // 37 in place of 69.
    const EventCase cases[] = {
        {"attribute, text and a comment", u"<a b=\"c\">t<!--x--></a>",
         "StartTagStart@1 90:1-1|Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|"
         "AttValueEnd@7 71:5-7|AttributeEnd@7 75:3-7|StartTagEnd@8 69:0-8|CharDataRun@9 69:0-8|CharData@9 "
         "39:9-9|"
         "CharDataRun@9 39:9-9|CommentStart@12 33:9-9|CommentEnd@17 47:10-17|EndTagStart@19 33:10-17|"
         "Name@20 90:20-20|EndTagEnd@21 94:18-21|ElementEnd@21 92:0-21"},
        {"references in a value and in content, a child, a PI and a CDATA section",
         u"<a b='&amp;&#x41;'><b/><?p x?><![CDATA[z]]>&lt;</a>",
         "StartTagStart@1 90:1-1|Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|"
         "ReferenceStart@6 53:4-4|Name@9 90:7-9|EntityRef@10 79:6-10|Reference@10 20:6-10|"
         "ReferenceStart@11 20:6-10|CharRef@16 42:11-16|Reference@16 20:11-16|AttValueEnd@17 71:5-17|"
         "AttributeEnd@17 75:3-17|StartTagEnd@18 69:0-18|StartTagStart@20 90:20-20|Name@20 90:20-20|"
         "EmptyElementTagEnd@22 37:19-22|ElementEnd@22 92:19-22|PIStart@25 7:25-25|PITarget@25 7:25-25|"
         "PIData@27 35:27-27|PIEnd@29 35:23-29|CDataStart@32 33:23-29|CData@39 27:39-39|CDataEnd@42 50:30-42|"
         "ReferenceStart@43 33:30-42|Name@45 90:44-45|EntityRef@46 79:43-46|Reference@46 20:43-46|"
         "EndTagStart@48 33:43-46|Name@49 90:49-49|EndTagEnd@50 94:47-50|ElementEnd@50 92:0-50"},
        {"empty-element tag with blanks and a decimal reference", u"<e \t x = '&#10;' />",
         "StartTagStart@1 90:1-1|Name@1 90:1-1|AttributeStart@5 90:5-5|Name@5 90:5-5|AttValueStart@9 53:5-8|"
         "ReferenceStart@10 53:5-8|CharRef@14 42:10-14|Reference@14 20:10-14|AttValueEnd@15 71:9-15|"
         "AttributeEnd@15 75:5-15|EmptyElementTagEnd@18 37:0-18|ElementEnd@18 92:0-18"},
        {"empty value, PI with data that holds '?' and '>'", u"<a v=\"\"><?p x?y>z?></a >",
         "StartTagStart@1 90:1-1|Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|"
         "AttValueEnd@6 71:5-6|AttributeEnd@6 75:3-6|StartTagEnd@7 69:0-7|PIStart@10 7:10-10|PITarget@10 "
         "7:10-10|"
         "PIData@16 35:12-16|PIEnd@18 35:8-18|EndTagStart@20 33:8-18|Name@21 90:21-21|EndTagEnd@23 94:19-23|"
         "ElementEnd@23 92:0-23"},
        {"a target directly followed by '?>' has no PI data; CDATA text ']'", u"<a><?p?><![CDATA[]]]></a>",
         "StartTagStart@1 90:1-1|Name@1 90:1-1|StartTagEnd@2 69:0-2|PIStart@5 7:5-5|PITarget@5 7:5-5|"
         "PIEnd@7 35:3-7|CDataStart@10 33:3-7|CData@17 27:17-17|CDataEnd@20 50:8-20|EndTagStart@22 33:8-20|"
         "Name@23 90:23-23|EndTagEnd@24 94:21-24|ElementEnd@24 92:0-24"},
    };
    // The ranges to check by hand when adding a row are those of optional parts. In "<a v=\"\"><?p
    // x?y>z?></a >" the PI data is 12-16: the '?' at 13 and the '>' at 15 belong to it because
    // they are not adjacent, and it stops before the "?>" at 17-18.
    for (const EventCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(QoXMLScanner_element, c.text);
        EXPECT_TRUE(o.matched) << o;
        // A match leaves the position on its last character, not behind it, so a text taken whole
        // ends at size() - 1.
        EXPECT_EQ(o.position, c.text.size() - 1);
        EXPECT_EQ(o.events, c.events);
        // The offer after the final '>' is the last word of the record.
        EXPECT_EQ(o.failure, At(c.text.size(), "0: "));
        // What was pushed and counted during the run must be taken back by its end; a leftover
        // entry would shift the stack that builders read for whatever is scanned next with the
        // same state.
        EXPECT_EQ(o.scopeDepth, 0u);
        EXPECT_EQ(o.recursionDepth, 0u);
    }
}

// Builders read the scope stack: the data builder ignores a name under a Reference entry, the SAX2
// builder reports a reference in content when the entry below the top is the element's.
TEST(QoXMLScanner_element, KeepsTheScopeStackInTheShapeBuildersRead)
{
    // The text puts a reference in both places that builders must tell apart: "&x;" at 6-8 inside
    // the attribute value and "&y;" at 12-14 in content.
    const std::u16string text = u"<a b=\"&x;\">t&y;<!--c--><c/></a>";
    // Entries are listed from the bottom up as production@start. The value's reference adds its
    // own entry, 20@6, above 71@5, while the one in content adds none and is reported under 92@0
    // 33@12. The comment is reported under a 94 entry that starts at its '<', and the child under
    // 33@23. An empty-element tag keeps the 69 entry of a start tag, although its last match is
    // numbered 37.
    const std::vector<std::string> expected = {
        "StartTagStart@1: 92@0 69@0",
        "Name@1: 92@0 69@0",
        "AttributeStart@3: 92@0 69@0 75@3",
        "Name@3: 92@0 69@0 75@3",
        "AttValueStart@5: 92@0 69@0 75@3 71@5",
        "ReferenceStart@6: 92@0 69@0 75@3 71@5 20@6",
        "Name@7: 92@0 69@0 75@3 71@5 20@6",
        "EntityRef@8: 92@0 69@0 75@3 71@5 20@6",
        "Reference@8: 92@0 69@0 75@3 71@5 20@6",
        "AttValueEnd@9: 92@0 69@0 75@3 71@5",
        "AttributeEnd@9: 92@0 69@0 75@3",
        "StartTagEnd@10: 92@0 69@0",
        "CharDataRun@11: 92@0 33@11 39@11",
        "CharData@11: 92@0 33@11 39@11",
        "CharDataRun@11: 92@0 33@11",
        "ReferenceStart@12: 92@0 33@12",
        "Name@13: 92@0 33@12",
        "EntityRef@14: 92@0 33@12",
        "Reference@14: 92@0 33@12",
        "CommentStart@17: 92@0 94@15",
        "CommentEnd@22: 92@0 94@15",
        "StartTagStart@24: 92@0 33@23 92@23 69@23",
        "Name@24: 92@0 33@23 92@23 69@23",
        "EmptyElementTagEnd@26: 92@0 33@23 92@23 69@23",
        "ElementEnd@26: 92@0 33@23 92@23",
        "EndTagStart@28: 92@0 94@27",
        "Name@29: 92@0 94@27",
        "EndTagEnd@30: 92@0 94@27",
        "ElementEnd@30: 92@0",
    };
    // The stack must have the same shape whatever kind of input delivers the text. Recorder and
    // state are created anew for each kind, since the recorded lines are compared as a whole.
    for (const InputKind& kind : AllInputKinds())
    {
        SCOPED_TRACE(Describe(kind));
        ScopeStackRecorder recorder;
        QoXMLScannerState state;
        state.Init(MakeInput(text, kind), &recorder);
        uint64_t position = 0;
        ASSERT_TRUE(QoXMLScanner_element(&position, &state));
        EXPECT_EQ(recorder.lines, expected);
        // ElementEnd is still reported with 92@0 on the stack, so the outermost entry is removed
        // after the last event and before the production returns.
        EXPECT_TRUE(state.scopes.IsEmpty());
    }
}

// A row for both the refusing and the accepting test. The accepting test passes "" as failure and
// does not compare it; the field still has to be written there when a row sets flags, which come
// after it.
struct FailureCase
{
    const char* what;
    std::u16string text;
    std::string failure; // "position production: tokens"
    uint8_t flags = 0;
};

// Where a malformed element fails and what the record says is expected there.
TEST(QoXMLScanner_element, FailsAtTheFurthestPointWithItsExpectedTokens)
{
    // The record names the production that got furthest, not the outermost one: "<a><b c></b></a>"
    // fails at 7 in Eq, inside the child. The tokens are what could still follow at that point.
    // After a name the element expects "/>", ">" or S; once the blank is consumed, Name takes the
    // place of S, which is why "<a\"/>" and "<a =\"1\"/>" have different lists.
    const FailureCase cases[] = {
        {"no '<'", u"a", At(0, "element: \"<\"")},
        {"empty input", u"", At(0, "element: \"<\"")},
        {"no name after '<'", u"<1/>", At(1, "element: Name")},
        {"after the name: neither end nor blank", u"<a\"/>", At(2, "element: \"/>\" \">\" S")},
        {"no blank between attributes", u"<a b=\"1\"c=\"2\"/>", At(8, "element: \"/>\" \">\" S")},
        {"after a blank: no name", u"<a =\"1\"/>", At(3, "element: \"/>\" \">\" Name")},
        {"blank between '/' and '>'", u"<a/ >", At(3, "EmptyElemTag: \">\"")},
        {"attribute without '='", u"<a b>", At(4, "Eq: \"=\" S")},
        {"attribute, blank, no '='", u"<a b />", At(5, "Eq: \"=\"")},
        {"no value after '='", u"<a b=>", At(5, "Attribute: \"\"\" \"'\" S")},
        {"no value after '=' and a blank", u"<a b= >", At(6, "AttValue: \"\"\" \"'\"")},
        {"'<' in a double-quoted value", u"<a b=\"<\"/>",
         At(6, "AttValue: \"\"\" \"&\" \"&#\" \"&#x\" [^<&\"]")},
        {"'<' in an apostrophe-quoted value", u"<a b='<'/>",
         At(6, "AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']")},
        {"value cut off by the end", u"<a b=\"x", At(7, "AttValue: \"\"\" \"&\" \"&#\" \"&#x\" [^<&\"]")},
        {"'&' then ';' in a value", u"<a b='&;'/>", At(7, "Reference: \"#\" Name")},
        {"'&' alone in content", u"<a>&</a>", At(4, "Reference: \"#\" Name")},
        {"upper-case X", u"<a>&#X41;</a>", At(5, "CharRef: \"x\" [0-9]")},
        {"'&#;'", u"<a>&#;</a>", At(5, "CharRef: \"x\" [0-9]")},
        {"'&#x;'", u"<a>&#x;</a>", At(6, "CharRef: [0-9a-fA-F]")},
        {"letter among decimal digits", u"<a>&#12a;</a>", At(7, "CharRef: \";\" [0-9]")},
        {"letter among hexadecimal digits", u"<a>&#x1g;</a>", At(7, "CharRef: \";\" [0-9a-fA-F]")},
        {"entity reference without ';'", u"<a>&b </a>", At(5, "EntityRef: \";\"")},
        {"end of the text inside the element", u"<a>", At(3, itemList)},
        {"end of the text after character data", u"<a>xy", At(5, afterCharDataList)},
        {"']]>' in character data", u"<a>]]></a>", At(3, itemList)},
        {"']]>' after character data", u"<a>x]]></a>", At(4, afterCharDataList)},
        {"'<!' followed by neither '-' nor '['", u"<a><!x></a>", At(5, "content: \"-\" \"[\"")},
        {"'<!-' without the second '-'", u"<a><!-x--></a>", At(6, "Comment: \"-\"")},
        {"'--' inside a comment", u"<a><!-- x -- y --></a>", At(12, "Comment: \">\"")},
        {"three dashes before '>'", u"<a><!--x---></a>", At(10, "Comment: \">\"")},
        {"a control character in a comment", u"<a><!--\x01--></a>",
         At(7, "Comment: \"-\" \"-->\" Char - '-' )")},
        {"a control character after a dash", u"<a><!--x-\x01--></a>", At(9, "Comment: \"-\" Char - '-' )")},
        {"comment cut off by the end", u"<a><!--x", At(8, "Comment: \"-\" \"-->\" Char - '-' )")},
        {"'<![' not followed by CDATA[", u"<a><![CDAT></a>", At(10, "CDStart: \"A\"")},
        {"CDATA section cut off by the end", u"<a><![CDATA[x", At(13, "CDEnd: \"]]>\"")},
        {"a control character ends the CDATA text", u"<a><![CDATA[x\x01]]></a>", At(13, "CDEnd: \"]]>\"")},
        {"the reserved target", u"<a><?xml x?></a>", At(5, "PI: PITarget")},
        {"'<?' without a target", u"<a><? x?></a>", At(5, "PI: PITarget")},
        {"target followed by neither '?' nor a blank", u"<a><?p!?></a>", At(6, "PI: \"?>\" S")},
        {"'?' after the target not followed by '>'", u"<a><?p?x?></a>", At(7, "PI: \">\"")},
        {"PI data cut off by the end", u"<a><?p x", At(8, "PI: \"?>\"")},
        {"end of the text right after the blank", u"<a><?p ", At(7, "PI: *  * - ( Char * '?>' Char * ) )")},
        {"end tag without a name", u"<a></>", At(5, "ETag: Name")},
        {"end tag: neither '>' nor a blank", u"<a></a!>", At(6, "ETag: \">\" S")},
        {"end tag: no '>' after the blank", u"<a></a x>", At(7, "ETag: \">\"")},
        {"a child that fails", u"<a><b c></b></a>", At(7, "Eq: \"=\" S")},
        // Fourth-edition tables: the element production itself is where such a name fails.
        {"name beginning with U+0300", u"<\x0300/>", At(1, "element: Name"), FourthEdition},
        {"name holding U+E000", u"<a\xE000/>", At(2, "element: \"/>\" \">\" S"), FourthEdition},
        {"name beginning with U+00B7", u"<\xB7/>", At(1, "element: Name")},
        {"name beginning with U+00B7, fourth edition", u"<\xB7/>", At(1, "element: Name"), FourthEdition},
        // A surrogate unit is a Char only as one half of a high+low pair.
        {"lone high surrogate in a value", u"<a b=\"\xD83D\"/>",
         At(6, "AttValue: \"\"\" \"&\" \"&#\" \"&#x\" [^<&\"]")},
        {"lone low surrogate in a value", u"<a b='\xDE00'/>",
         At(6, "AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']")},
        {"pair in the wrong order in a value", u"<a b='\xDE00\xD83D'/>",
         At(6, "AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']")},
        {"lone low surrogate in a comment", u"<a><!--\xDE00--></a>",
         At(7, "Comment: \"-\" \"-->\" Char - '-' )")},
        {"lone high surrogate at the end of a comment", u"<a><!--x\xD83D",
         At(8, "Comment: \"-\" \"-->\" Char - '-' )")},
        {"lone high surrogate after text", u"<a>x\xD83D</a>", At(4, afterCharDataList)},
        {"a pair in a name under the fourth-edition tables", u"<\xD840\xDC00/>", At(1, "element: Name"),
         FourthEdition},
        {"a lone surrogate in a name", u"<a\xDC00/>", At(2, "element: \"/>\" \">\" S")},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(QoXMLScanner_element, c.text, c.flags);
        EXPECT_FALSE(o.matched);
        // A refusal leaves the position where it was, however far the scan got. For "<a>xy" the
        // record says 5 while the position is still 0, so a caller learns the place of the error
        // from the record alone.
        EXPECT_EQ(o.position, 0u);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.scopeDepth, 0u);
        EXPECT_EQ(o.recursionDepth, 0u);
    }
}

// Texts the production accepts whole; what they test is in the name.
TEST(QoXMLScanner_element, AcceptsWellFormedElements)
{
    // These rows mark the limits of what the production checks. It delimits "&#0;" without asking
    // whether the number is a character, and pairs "<a>" with "</b>" without comparing names. Text
    // such as "a]>]>b]" passes because "]>" occurs in it but "]]>" does not.
    const FailureCase cases[] = {
        {"end tag with another name: builders compare names", u"<a></b>", ""},
        {"blank before '>' of the end tag", u"<a></a \r\n\t>", ""},
        {"blanks on both sides of '='", u"<a b \n=\t'1'/>", ""},
        {"apostrophe in a double-quoted value and the reverse", u"<a b=\"'\" c='\"'/>", ""},
        {"character references to no character are only delimited", u"<a>&#0;&#x110000;&#55296;</a>", ""},
        {"twenty decimal digits", u"<a>&#12345678901234567890;</a>", ""},
        {"comment with text ending in single dashes", u"<a><!-- a-b - c --></a>", ""},
        {"empty comment", u"<a><!----></a>", ""},
        {"']' and '>' apart in text", u"<a>a]>]>b]</a>", ""},
        {"target that begins with xml", u"<a><?xml-stylesheet x?><?XMLa?></a>", ""},
        {"names with ':' are scanned whole", u"<p:a xmlns:p='u' p:b=''></p:a>", ""},
        {"nested elements and mixed content", u"<a>x<b>y<c/>z</b>&amp;<d></d></a>", ""},
        {"relaxed tables: name beginning with U+0300 and holding U+E000", u"<\x0300\xE000/>", ""},
        {"name with U+00B7 after its first letter", u"<a\xB7/>", ""},
        {"name with U+00B7 after its first letter, fourth edition", u"<a\xB7/>", "", FourthEdition},
        {"characters above U+FFFF in text, a value and a comment",
         u"<a b='\xD83D\xDE00'>\xD840\xDC00<!--\xD83D\xDE00-\xD83D\xDE00--></a>", ""},
        {"names made of characters above U+FFFF", u"<\xD840\xDC00 a\xDB7F\xDFFF='1'></\xD840\xDC00>", ""},
        {"a pair after a dash in a comment and at the end of a value",
         u"<a b=\"x\xDBFF\xDFFF\"><!---\xD800\xDC00--></a>", ""},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(QoXMLScanner_element, c.text, c.flags);
        EXPECT_TRUE(o.matched) << o;
        EXPECT_EQ(o.position, c.text.size() - 1);
        EXPECT_EQ(o.recursionDepth, 0u);
    }
}

// Writes all start tags first and then all end tags, so the elements nest rather than follow one
// another: Nested(2) is "<a><a></a></a>". A level takes 3 + 4 = 7 units, which the position checks
// below rely on.
std::u16string Nested(int levels)
{
    std::u16string text;
    for (int i = 0; i < levels; ++i)
        text += u"<a>";
    for (int i = 0; i < levels; ++i)
        text += u"</a>";
    return text;
}

// What is left of a run once its state is gone. The error holds something meaningful only when
// threw is true, so tests assert threw before they read it; matched stays false after a throw.
struct DeepRun
{
    bool matched = false;
    bool threw = false;
    QoXMLScannerError error;
    uint32_t depthAfter = 0;
    uint64_t position = 0;
};

// Runs a production once on a fresh state and turns a QoXMLScannerError into fields of the result;
// other exceptions pass through. A null builder means a run without events.
DeepRun RunDeep(QoXMLScannerProductionFunction production, const std::u16string& text,
                QoXMLScannerXMLBuilder* builder, const InputKind& kind = {0, false})
{
    DeepRun run;
    QoXMLScannerState state;
    state.Init(MakeInput(text, kind), builder);
    try
    {
        run.matched = production(&run.position, &state);
    }
    catch (const QoXMLScannerError& error)
    {
        run.threw = true;
        run.error = error;
    }
    // Read after the try block, so that it covers both ways out. After a throw it shows whether
    // the levels that were unwound gave back their count.
    run.depthAfter = state.recursionDepth;
    return run;
}

// Each element counts one level: 1500 nest, the element at level 1501 ends the run at its '<'.
TEST(QoXMLScanner_element, NestingEndsAtTheRecursionLimitWithItsError)
{
    for (const InputKind& kind : {InputKind{0, false}, InputKind{7, true}})
    {
        SCOPED_TRACE(Describe(kind));
        EventRecorder builder;
        const DeepRun limit = RunDeep(QoXMLScanner_element, Nested(1500), &builder, kind);
        EXPECT_TRUE(limit.matched);
        EXPECT_FALSE(limit.threw);
        // 1500 levels of 7 units make 10500, and the last '>' stands at 10499.
        EXPECT_EQ(limit.position, 1500u * 7 - 1);
        EXPECT_EQ(limit.depthAfter, 0u);

        const DeepRun over = RunDeep(QoXMLScanner_element, Nested(1501), &builder, kind);
        ASSERT_TRUE(over.threw);
        EXPECT_EQ(over.error.kind, QoXMLScannerError::KindRecursionLimit);
        // The first 1500 start tags fill 0 to 4499, so the '<' of the element one level too deep
        // stands at 4500. The error points there with length 0, because nothing of that element
        // has been taken.
        EXPECT_EQ(over.error.position, 1500u * 3);
        EXPECT_EQ(over.error.length, 0u);
        EXPECT_EQ(over.depthAfter, 0u);
    }
    // Without events the limit is the same.
    EXPECT_TRUE(RunDeep(QoXMLScanner_element, Nested(1500), nullptr).matched);
    EXPECT_TRUE(RunDeep(QoXMLScanner_element, Nested(1501), nullptr).threw);
}

// Input nested far deeper than the limit ends with the recursion error, not with the stack: even a
// thread with a small stack (a few times what 1500 levels take) gets the error.
TEST(QoXMLScanner_element, DeepInputNeverExhaustsTheStack)
{
    // The end tags can be left out: the run has to stop at 4500 of these 600000 units, long before
    // a missing end tag could matter.
    std::u16string text;
    for (int i = 0; i < 200000; ++i)
        text += u"<a>";
    DeepRun run;
    // The stack size is 4194304, which leaves about 2796 for each of 1500 levels, so a production
    // that needs much more per level can break this test. The result is written through a captured
    // reference and read right afterwards, so the function must have finished when RunWithStack
    // returns.
    RunWithStack(4u << 20, [&] { run = RunDeep(QoXMLScanner_element, text, nullptr); });
    ASSERT_TRUE(run.threw);
    EXPECT_EQ(run.error.kind, QoXMLScannerError::KindRecursionLimit);
    EXPECT_EQ(run.error.position, 1500u * 3);
    EXPECT_EQ(run.depthAfter, 0u);
}

// A builder's error (here the tag mismatch of the data builders) passes out of every level and takes
// the levels it passed back.
TEST(QoXMLScanner_element, ABuildersErrorPassesWithTheDepthGivenBack)
{
    TagCheckingBuilder builder;
    // Three elements are open when "</x>" is read. The error names the end tag's name first and
    // the open element's second, x against c; the end tags after it would have matched.
    const DeepRun run = RunDeep(QoXMLScanner_element, u"<a><b><c></x></b></a>", &builder);
    ASSERT_TRUE(run.threw);
    EXPECT_EQ(run.error.kind, QoXMLScannerError::KindTagMismatch);
    EXPECT_EQ(run.error.firstText, u"x");
    EXPECT_EQ(run.error.secondText, u"c");
    EXPECT_EQ(run.depthAfter, 0u);
    // The same text without events passes: only builders compare names.
    EXPECT_TRUE(RunDeep(QoXMLScanner_element, u"<a><b><c></x></b></a>", nullptr).matched);
}

// The driver reaches these productions by number, as callers that check a piece of text do.
TEST(QoXMLScanner_element, TheProductionTableRunsTheElementProductions)
{
    // A row ties a number to its function and gives one text to take and one to refuse. Two of the
    // refused texts begin with something the production can match, "a" in "a<b" for content and "a
    // b" in "a b " for Names, so a match that leaves a remainder must count as a refusal.
    const struct
    {
        int32_t number;
        QoXMLScannerProductionFunction function;
        const char16_t* match;
        const char16_t* noMatch;
    } rows[] = {
        {33, QoXMLScanner_content, u"a<b/>&c;", u"a<b"},
        {37, QoXMLScanner_EmptyElemTag, u"<a b='c'/>", u"<a>"},
        {69, QoXMLScanner_STag, u"<a b='c'>", u"<a/>"},
        {71, QoXMLScanner_AttValue, u"'&lt;'", u"'<'"},
        {75, QoXMLScanner_Attribute, u"a='b'", u"a"},
        {92, QoXMLScanner_element, u"<a>b</a>", u"<a>b</a"},
        {94, QoXMLScanner_ETag, u"</a >", u"</a/>"},
        {95, QoXMLScanner_Names, u"a b", u"a b "},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(GetProductionFunction(row.number), row.function);
        // One driver serves both checks of a row, so the refusal is also tested on a driver that
        // has just completed a successful check.
        QoXMLScannerDriver driver(false);
        EXPECT_TRUE(driver.CheckStringPrefix(row.match, 100, row.number, false, false));
        EXPECT_FALSE(driver.CheckStringPrefix(row.noMatch, 100, row.number, false, false));
    }
}
} // namespace

} // namespace qoxmlscanner_elementtest
