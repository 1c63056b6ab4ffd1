/*
 * Runs the content production of the XML scanner over short UTF-16 texts and checks where it
 * stops, which failure it records, which events a builder receives and whether it leaves the
 * scanner state balanced. Two tables of cases go through a shared runner and are compared field by
 * field with its outcome. The scope test and the depth tests set up a scanner state themselves,
 * because they look at the open scopes or start from a chosen recursion depth. Positions are
 * zero-based indices of UTF-16 units, and an end position names the last unit taken, not the one
 * after it.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"
#include "tests/Libs/QoXMLScanner/generated/ScopeStackRecorder.h"
#include "tests/Libs/QoXMLScanner/generated/SmallStack.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_contenttest
{
using namespace scannertest;

namespace
{
// Content ends before the first item that fails: one before its start when nothing was complete.
constexpr uint64_t None = ~uint64_t(0);

// Expected where a new item may start and no character data has just ended: at the start of
// content, or after an element, reference, comment, CDATA section or processing instruction.
const char* const list1 = "content: \"&\" \"&#\" \"&#x\" \"<\" \"<!--\" \"<![CDATA[\" \"<?\" CharData";
// The same without CharData: a run of text takes all the characters it can, so a second run cannot
// follow it directly. In "ab<c/>de" the input ends after text, at 8, and this list is recorded.
const char* const list2 = "content: \"&\" \"&#\" \"&#x\" \"<\" \"<!--\" \"<![CDATA[\" \"<?\"";
// Expected once a '<' has been read. An end tag's '/' is not in the list, which is how content
// comes to stop in front of "</a>": it fails at 1, on the '/', and gives the '<' back.
const char* const list3 = "content: \"!\" \"?\" Name";

// One row of a table. The rows are brace-initialized by position, so a new field belongs at the
// end with a default, or all rows have to change.
struct ContentCase
{
    // Shown through SCOPED_TRACE when a check fails, so it should tell the rows apart.
    const char* what;
    std::u16string text;
    uint64_t position; // where content ends
    // The recorded failure, which can lie well beyond position: in "ab<!-- x --y -->" content ends
    // at 1, while the failure stays at 11, where the comment needed its '>'.
    std::string failure;
    // May be left out, as the rows of RecordsEachFailurePoint do; that test does not compare
    // events.
    std::string events = "";
};

// Content always matches; what it took, what it reported and why it stopped.
TEST(QoXMLScanner_content, TakesItemsUntilOneFails)
{
    // An event reads as its name, the position where it was reported, then the last match at that
    // moment as production:start-end. In "ab<c/>de" the text gives "CharData@1 39:0-1", and the
    // closing "/>" gives "EmptyElementTagEnd@5 37:2-5" for the tag at 2 to 5. Events already
    // reported are not taken back when an item fails later: the last row keeps those of its first
    // attribute although the element is not taken.
    const ContentCase cases[] = {
        {"empty content before an end tag", u"</a>", None, At(1, list3), ""},
        {"empty input", u"", None, At(0, list1), ""},
        {"text, an empty-element tag and text", u"ab<c/>de", 7, At(8, list2),
         "CharDataRun@1 0:0-0|CharData@1 39:0-1|CharDataRun@1 39:0-1|StartTagStart@3 90:3-3|Name@3 90:3-3|"
         "EmptyElementTagEnd@5 37:2-5|ElementEnd@5 92:2-5|CharDataRun@7 92:2-5|CharData@7 39:6-7|"
         "CharDataRun@7 39:6-7"},
        {"two attributes and text", u"<a x='1' y=\"2\">t</a>", 19, At(20, list1),
         "StartTagStart@1 90:1-1|Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|"
         "AttValueEnd@7 71:5-7|AttributeEnd@7 75:3-7|AttributeStart@9 90:9-9|Name@9 90:9-9|"
         "AttValueStart@11 53:10-10|AttValueEnd@13 71:11-13|AttributeEnd@13 75:9-13|StartTagEnd@14 69:0-14|"
         "CharDataRun@15 69:0-14|CharData@15 39:15-15|CharDataRun@15 39:15-15|EndTagStart@17 33:16-15|"
         "Name@18 90:18-18|EndTagEnd@19 94:16-19|ElementEnd@19 92:0-19"},
        {"references in content and in a value", u"&a;<b c='&#9;'/>&#x20;", 21, At(22, list1),
         "ReferenceStart@0 0:0-0|Name@1 90:1-1|EntityRef@2 79:0-2|Reference@2 20:0-2|StartTagStart@4 90:4-4|"
         "Name@4 90:4-4|AttributeStart@6 90:6-6|Name@6 90:6-6|AttValueStart@8 53:7-7|ReferenceStart@9 53:7-7|"
         "CharRef@12 42:9-12|Reference@12 20:9-12|AttValueEnd@13 71:8-13|AttributeEnd@13 75:6-13|"
         "EmptyElementTagEnd@15 37:3-15|ElementEnd@15 92:3-15|ReferenceStart@16 92:3-15|CharRef@21 42:16-21|"
         "Reference@21 20:16-21"},
        {"comment, CDATA section and processing instruction", u"<!--c--><![CDATA[d]]><?p e?>", 27,
         At(28, list1),
         "CommentStart@2 0:0-0|CommentEnd@7 47:0-7|CDataStart@10 47:0-7|CData@17 27:17-17|CDataEnd@20 "
         "50:8-20|"
         "PIStart@23 7:23-23|PITarget@23 7:23-23|PIData@25 35:25-25|PIEnd@27 35:21-27"},
        {"an end tag with another name passes: builders compare", u"<a></b>", 6, At(7, list1),
         "StartTagStart@1 90:1-1|Name@1 90:1-1|StartTagEnd@2 69:0-2|EndTagStart@4 33:3-2|Name@5 90:5-5|"
         "EndTagEnd@6 94:3-6|ElementEnd@6 92:0-6"},
        {"'--' followed by a letter: content ends after the text, the comment's failure stays",
         u"ab<!-- x --y -->", 1, At(11, "Comment: \">\""),
         "CharDataRun@1 0:0-0|CharData@1 39:0-1|CharDataRun@1 39:0-1|CommentStart@4 39:0-1"},
        {"character references to no character are only delimited", u"&#0;&#x110000;", 13, At(14, list1),
         "ReferenceStart@0 0:0-0|CharRef@3 42:0-3|Reference@3 20:0-3|ReferenceStart@4 20:0-3|"
         "CharRef@13 42:4-13|Reference@13 20:4-13"},
        {"no blank between two attributes", u"<a x='1'y='2'/>", None, At(8, "element: \"/>\" \">\" S"),
         "StartTagStart@1 90:1-1|Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|"
         "AttValueEnd@7 71:5-7|AttributeEnd@7 75:3-7"},
    };
    for (const ContentCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(QoXMLScanner_content, c.text);
        EXPECT_TRUE(o.matched);
        EXPECT_EQ(o.position, c.position);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.events, c.events);
        // Content records itself as the last match even when it took nothing; the end is then
        // None, just like the position.
        EXPECT_EQ(o.lastMatch.production, 33);
        EXPECT_EQ(o.lastMatch.end, c.position);
        // Holds for the rows that break off inside a tag or comment too: a failing production has
        // to close the scopes it opened.
        EXPECT_EQ(o.scopeDepth, 0u);
        EXPECT_EQ(o.recursionDepth, 0u);
    }
}

// Every failure point of the content grammar: where content stops and what the record expects.
TEST(QoXMLScanner_content, RecordsEachFailurePoint)
{
    // The failure position is that of the first unit that does not fit, or the length of the text
    // when the input ran out, as with "<?p " at 4. The reserved target in "<?XmL?>" is the
    // exception: it is read as a whole and refused at its start, 2. Most rows break their first
    // item and so end at None; the two that begin with complete text, "ab]]>" and "x<1", keep that
    // text and end at 1 and 0.
    const ContentCase cases[] = {
        {"item start: nothing that content holds", u"\x01", None, At(0, list1)},
        {"after character data: neither '&' nor '<'", u"ab]]>", 1, At(2, list2)},
        {"after '<': no '!', '?' or name", u"x<1", 0, At(2, list3)},
        {"after '<!': neither '-' nor '['", u"<!x", None, At(2, "content: \"-\" \"[\"")},
        {"after '<!-': no '-'", u"<!-x", None, At(3, "Comment: \"-\"")},
        {"inside a comment: no comment character", u"<!--\x01-->", None,
         At(4, "Comment: \"-\" \"-->\" Char - '-' )")},
        {"after a single '-': no comment character", u"<!--x-\x01", None,
         At(6, "Comment: \"-\" Char - '-' )")},
        {"after '--': no '>'", u"<!--x--y", None, At(7, "Comment: \">\"")},
        {"after '<![': a letter of CDATA[ missing", u"<![CDATx", None, At(7, "CDStart: \"A\"")},
        {"after '<![': the '[' missing", u"<![CDATA(", None, At(8, "CDStart: \"[\"")},
        {"after the CDATA text: no ']'", u"<![CDATA[x", None, At(10, "CDEnd: \"]]>\"")},
        {"after '<?': no target", u"<?1?>", None, At(2, "PI: PITarget")},
        {"after '<?': the reserved target", u"<?XmL?>", None, At(2, "PI: PITarget")},
        {"after the target: neither '?' nor white space", u"<?p!", None, At(3, "PI: \"?>\" S")},
        {"after the white space: no PI data (end)", u"<?p ", None,
         At(4, "PI: *  * - ( Char * '?>' Char * ) )")},
        {"after the data: no '?'", u"<?p x", None, At(5, "PI: \"?>\"")},
        {"after '?': no '>'", u"<?p?x", None, At(4, "PI: \">\"")},
        {"after the element name: none of '/', '>', white space", u"<a\"", None,
         At(2, "element: \"/>\" \">\" S")},
        {"after that white space: none of '/', '>', a name", u"<a =", None,
         At(3, "element: \"/>\" \">\" Name")},
        {"after '/' in a tag: no '>'", u"<a/x", None, At(3, "EmptyElemTag: \">\"")},
        {"after the attribute name: neither '=' nor white space", u"<a b>", None, At(4, "Eq: \"=\" S")},
        {"after that white space: no '='", u"<a b x", None, At(5, "Eq: \"=\"")},
        {"after '=': neither a quote nor white space", u"<a b=>", None, At(5, "Attribute: \"\"\" \"'\" S")},
        {"after '=' and white space: no quote", u"<a b= x", None, At(6, "AttValue: \"\"\" \"'\"")},
        {"double-quoted value: '<'", u"<a b=\"<", None,
         At(6, "AttValue: \"\"\" \"&\" \"&#\" \"&#x\" [^<&\"]")},
        {"single-quoted value: '<'", u"<a b='<", None, At(6, "AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']")},
        {"after '&': neither '#' nor a name", u"&;", None, At(1, "Reference: \"#\" Name")},
        {"after '&#': neither 'x' nor a digit", u"&#;", None, At(2, "CharRef: \"x\" [0-9]")},
        {"after '&#x': no hex digit", u"&#x;", None, At(3, "CharRef: [0-9a-fA-F]")},
        {"in decimal digits: neither ';' nor a digit", u"&#1a", None, At(3, "CharRef: \";\" [0-9]")},
        {"in hex digits: neither ';' nor a hex digit", u"&#x1g", None, At(4, "CharRef: \";\" [0-9a-fA-F]")},
        {"after the entity name: no ';'", u"&a ", None, At(2, "EntityRef: \";\"")},
        {"after the nested content: no '<'", u"<a>x\x01", None, At(4, "ETag: \"</\"")},
        {"after that '<': no '/'", u"<a><1", None, At(4, "ETag: \"/\"")},
        {"after '</': no name", u"<a></1", None, At(5, "ETag: Name")},
        {"after the end-tag name: neither '>' nor white space", u"<a></a!", None, At(6, "ETag: \">\" S")},
        {"after that white space: no '>'", u"<a></a x", None, At(7, "ETag: \">\"")},
        {"a failure deep inside a nested element wins", u"<a><b><c d='&'/></b></a>", None,
         At(13, "Reference: \"#\" Name")},
        // A surrogate unit is a Char only as one half of a high+low pair.
        {"lone low surrogate in a comment", u"<!--\xDC00-->", None,
         At(4, "Comment: \"-\" \"-->\" Char - '-' )")},
        {"lone high surrogate in a value", u"<a b='\xD800'/>", None,
         At(6, "AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']")},
    };
    for (const ContentCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(QoXMLScanner_content, c.text);
        EXPECT_TRUE(o.matched);
        // An item that breaks off is dropped whole: in "<a><b><c d='&'/></b></a>" the fault at 13
        // undoes all three elements, and content ends before its start.
        EXPECT_EQ(o.position, c.position);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.lastMatch.production, 33);
        EXPECT_EQ(o.lastMatch.end, c.position);
        EXPECT_EQ(o.scopeDepth, 0u);
    }
}

// A pair split in the value or the comment would make the element fail and leave position at None;
// taking half of the last pair would leave it one unit short.
TEST(QoXMLScanner_content, TakesCharactersAboveTheBasicPlaneWhole)
{
    const std::u16string text = u"<a b='\xD83D\xDE00'><!--\xDBFF\xDFFF-\xD800\xDC00--></a>\xD840\xDC00";
    const ProductionOutcome o = RunEverywhere(QoXMLScanner_content, text);
    EXPECT_EQ(o.position, text.size() - 1) << o;
}

// Builders read the scope stack to tell a name or reference in a tag from one in content.
TEST(QoXMLScanner_content, OpensTheScopesBuildersRead)
{
    const std::u16string text = u"<a x=\"&r;\">t&e;<!--c--></a>";
    // A line gives the event and its position, then the open scopes as production@start, outermost
    // first. The reference in the attribute value sits under 75@3 and 71@5, while the one in the
    // text sits under a second 33, opened at 11 after the start tag; that is what tells them
    // apart. The two CharDataRun lines differ as well: the first comes with 39@11 still open, the
    // second after it has closed.
    const std::vector<std::string> expected = {
        "StartTagStart@1: 33@0 47@0",
        "Name@1: 33@0 47@0",
        "AttributeStart@3: 33@0 47@0 75@3",
        "Name@3: 33@0 47@0 75@3",
        "AttValueStart@5: 33@0 47@0 75@3 71@5",
        "ReferenceStart@6: 33@0 47@0 75@3 71@5 20@6",
        "Name@7: 33@0 47@0 75@3 71@5 20@6",
        "EntityRef@8: 33@0 47@0 75@3 71@5 20@6",
        "Reference@8: 33@0 47@0 75@3 71@5 20@6",
        "AttValueEnd@9: 33@0 47@0 75@3 71@5",
        "AttributeEnd@9: 33@0 47@0 75@3",
        "StartTagEnd@10: 33@0 47@0",
        "CharDataRun@11: 33@0 47@0 33@11 39@11",
        "CharData@11: 33@0 47@0 33@11 39@11",
        "CharDataRun@11: 33@0 47@0 33@11",
        "ReferenceStart@12: 33@0 47@0 33@11 20@12",
        "Name@13: 33@0 47@0 33@11 20@12",
        "EntityRef@14: 33@0 47@0 33@11 20@12",
        "Reference@14: 33@0 47@0 33@11 20@12",
        "CommentStart@17: 33@0 47@0 33@11 47@15",
        "CommentEnd@22: 33@0 47@0 33@11 47@15",
        "EndTagStart@24: 33@0 47@0 94@23",
        "Name@25: 33@0 47@0 94@23",
        "EndTagEnd@26: 33@0 47@0 94@23",
        "ElementEnd@26: 33@0 47@0",
    };
    for (const InputKind& kind : AllInputKinds())
    {
        SCOPED_TRACE(Describe(kind));
        // A fresh recorder for each kind of input, since its lines are compared as a whole.
        ScopeStackRecorder recorder;
        QoXMLScannerState state;
        state.Init(MakeInput(text, kind), &recorder);
        uint64_t position = 0;
        ASSERT_TRUE(QoXMLScanner_content(&position, &state));
        EXPECT_EQ(position, text.size() - 1);
        EXPECT_EQ(recorder.lines, expected);
        EXPECT_TRUE(state.scopes.IsEmpty());
    }
}

// Builds levels start tags of 3 units followed by as many end tags of 4, 7 units a level:
// Nested(2) is "<a><a></a></a>", 14 units.
std::u16string Nested(int levels)
{
    std::u16string text;
    for (int i = 0; i < levels; ++i)
        text += u"<a>";
    for (int i = 0; i < levels; ++i)
        text += u"</a>";
    return text;
}

// What one run left behind. The error is copied here so that it can be checked after the exception
// is gone.
struct ContentRun
{
    bool threw = false;
    QoXMLScannerError error;
    uint64_t position = 0;
    uint32_t depthAfter = 0;
};

// Runs content once over text and turns a scanner error into data. builder may be null, and then
// no events are reported. depthBefore stands for the levels a caller has already used.
ContentRun RunContent(const std::u16string& text, QoXMLScannerXMLBuilder* builder, uint32_t depthBefore = 0)
{
    ContentRun run;
    QoXMLScannerState state;
    state.Init(MakeInput(text, {0, false}), builder);
    state.recursionDepth = depthBefore;
    try
    {
        EXPECT_TRUE(QoXMLScanner_content(&run.position, &state));
    }
    catch (const QoXMLScannerError& error)
    {
        run.threw = true;
        run.error = error;
    }
    // Read after a normal return and after a throw alike, so it shows whether the unwound calls
    // gave their levels back.
    run.depthAfter = state.recursionDepth;
    return run;
}

// The outermost call runs at depth 1 and the content of every element with an end tag one deeper:
// the call that would run at depth 1501 throws before it reads anything.
TEST(QoXMLScanner_content, NestingEndsAtTheRecursionLimitWithItsError)
{
    EventRecorder builder;
    // The outermost call and 1499 nested ones make 1500, the deepest that is allowed. The whole
    // text is taken, up to unit 10492.
    const ContentRun limit = RunContent(Nested(1499), &builder);
    EXPECT_FALSE(limit.threw);
    EXPECT_EQ(limit.position, 1499u * 7 - 1);
    EXPECT_EQ(limit.depthAfter, 0u);

    const ContentRun over = RunContent(Nested(1500), &builder);
    ASSERT_TRUE(over.threw);
    EXPECT_EQ(over.error.kind, QoXMLScannerError::KindRecursionLimit);
    // The position just behind the 1500th start tag, where the content of that element would have
    // begun.
    EXPECT_EQ(over.error.position, 1500u * 3);
    EXPECT_EQ(over.depthAfter, 0u);

    // Empty-element tags add no call.
    std::u16string flat = Nested(1499);
    // Unit 4497 lies between the last start tag and the first end tag, where content already runs
    // at depth 1500. One more call there would throw.
    flat.insert(1499 * 3, u"<b/><b/>");
    EXPECT_FALSE(RunContent(flat, nullptr).threw);

    // Depth already used by the caller (an entity's text scanned inside an element) counts too.
    const ContentRun inside = RunContent(u"<a></a>", nullptr, 1499);
    ASSERT_TRUE(inside.threw);
    // The outer call takes level 1500, so the content of a, starting at 3, would be level 1501.
    EXPECT_EQ(inside.error.position, 3u);
    EXPECT_EQ(inside.depthAfter, 1499u);
    // The check comes before any input is looked at, so even an empty text throws when the caller
    // has used up all levels.
    const ContentRun atLimit = RunContent(u"", nullptr, 1500);
    ASSERT_TRUE(atLimit.threw);
    EXPECT_EQ(atLimit.error.position, 0u);
    EXPECT_EQ(atLimit.depthAfter, 1500u);
}

// No end tag is present, so nothing but the limit stops the descent. With 4 MiB for 1500 levels,
// one level of nesting, including the calls between two content calls, may use about 2790 bytes of
// stack; larger frames in the productions would show up here.
TEST(QoXMLScanner_content, DeepInputNeverExhaustsTheStack)
{
    std::u16string text;
    for (int i = 0; i < 200000; ++i)
        text += u"<a>";
    ContentRun run;
    RunWithStack(4u << 20, [&] { run = RunContent(text, nullptr); });
    ASSERT_TRUE(run.threw);
    EXPECT_EQ(run.error.kind, QoXMLScannerError::KindRecursionLimit);
    EXPECT_EQ(run.error.position, 1500u * 3);
    EXPECT_EQ(run.depthAfter, 0u);
}

// The error comes from the builder at "</c>", while a is still open and calls of content are still
// active, so the depth has to be restored during unwinding. firstText is the name in the end tag,
// secondText the one in the start tag.
TEST(QoXMLScanner_content, ABuildersErrorPassesWithTheDepthGivenBack)
{
    TagCheckingBuilder builder;
    const ContentRun run = RunContent(u"x<a><b></c></a>", &builder);
    ASSERT_TRUE(run.threw);
    EXPECT_EQ(run.error.kind, QoXMLScannerError::KindTagMismatch);
    EXPECT_EQ(run.error.firstText, u"c");
    EXPECT_EQ(run.error.secondText, u"b");
    EXPECT_EQ(run.depthAfter, 0u);
    // The same text without a builder is taken whole, up to unit 14, which shows that the mismatch
    // was the builder's finding and not the scanner's.
    const ContentRun quiet = RunContent(u"x<a><b></c></a>", nullptr);
    EXPECT_FALSE(quiet.threw);
    EXPECT_EQ(quiet.position, 14u);
}
} // namespace

} // namespace qoxmlscanner_contenttest
