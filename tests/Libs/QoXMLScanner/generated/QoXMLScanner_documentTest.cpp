/*
 * Checks how the document production reads whole XML texts: whether it matches, where it stops,
 * what failure record it leaves and which events it reports on the way. Most inputs are rows of
 * one table run through a shared check. Separate tests cover a longer document, the scope stack
 * seen by event handlers, the nesting limit, and the lookup by production number that the driver
 * relies on. Positions are indexes of UTF-16 code units, and an end position names the last unit
 * consumed, not the one after it. The expected strings depend on production numbers, so
 * renumbering the grammar changes them.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_document.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_documenttest
{
// The document production: prolog, root element with its content, what may follow it.

using namespace scannertest;

namespace
{
// Tokens that can come next inside the root element. This is a macro because the rows splice it
// into neighbouring string literals, which a constant would not allow. The rows add the rest
// themselves: straight after a start tag both CharData and element are possible, but after "<a>t"
// CharData is missing because that run of text has already been taken.
#define CONTENT_LIST "\"&\" \"&#\" \"&#x\" \"<!--\" \"<![CDATA[\" \"</\" \"<?\""
// What could still follow a complete root element, so it ends the failure record of the matching
// rows. Text or another element there merely stops the match before it: "<a/><b/>" matches up to
// 3. Once "<!" has been read there is no way back, so "<a/><!DOCTYPE a>" fails as a whole at 6,
// where only the "-" of a comment fits.
#define END_OF_DOCUMENT "Misc: \"<!--\" \"<?\" S"

// A row holds the test name, the production, the input, whether it matches, the end position, the
// failure record and the events. A match leaves a failure record too: "<a/>" ends at 3, and the
// record says what was possible at 4. A failed row keeps position 0, yet events reported before
// the failure remain: a comment followed by "<?xml" still lists CommentStart and CommentEnd. A
// character above U+FFFF counts as two positions, so in the emoji row the value opens at 5, the
// character fills 6 and 7, and the closing quote is at 8.
const ProductionCase documentCases[] = {
    {"one empty-element tag", QoXMLScanner_document, u"<a/>", true, 3, "4 " END_OF_DOCUMENT,
     "StartTagStart@1 90:1-1|Name@1 90:1-1|EmptyElementTagEnd@3 37:0-3|ElementEnd@3 92:0-3"},
    {"empty input", QoXMLScanner_document, u"", false, 0,
     "0 Misc: \"<\" \"<!--\" \"<!DOCTYPE\" \"<?\" \"<?xml\" S", ""},
    {"white space only", QoXMLScanner_document, u" \n", false, 0,
     "2 Misc: \"<\" \"<!--\" \"<!DOCTYPE\" \"<?\" S", ""},
    {"text first", QoXMLScanner_document, u"x<a/>", false, 0,
     "0 Misc: \"<\" \"<!--\" \"<!DOCTYPE\" \"<?\" \"<?xml\" S", ""},
    {"white space around the root element: no events for it", QoXMLScanner_document, u" <a/> ", true, 5,
     "6 " END_OF_DOCUMENT,
     "StartTagStart@2 90:2-2|Name@2 90:2-2|EmptyElementTagEnd@4 37:1-4|ElementEnd@4 92:1-4"},
    {"XML declaration after white space", QoXMLScanner_document, u" <?xml version='1.0'?><a/>", false, 0,
     "3 PI: PITarget", ""},
    {"XML declaration after a comment", QoXMLScanner_document, u"<!--c--><?xml version='1.0'?><a/>", false, 0,
     "10 PI: PITarget", "CommentStart@2 0:0-0|CommentEnd@7 47:0-7"},
    {"upper-case XML declaration", QoXMLScanner_document, u"<?XML version='1.0'?><a/>", false, 0,
     "2 prolog: \"x\" PITarget", ""},
    {"xml-stylesheet first is a PI", QoXMLScanner_document, u"<?xml-stylesheet href='a'?><a/>", true, 30,
     "31 " END_OF_DOCUMENT,
     "PIStart@15 7:2-15|PITarget@15 7:2-15|PIData@24 35:17-24|PIEnd@26 35:0-26|StartTagStart@28 90:28-28|"
     "Name@28 90:28-28|EmptyElementTagEnd@30 37:27-30|ElementEnd@30 92:27-30"},
    {"'<' and neither markup nor a name", QoXMLScanner_document, u"< a/>", false, 0,
     "1 document: \"!\" \"?\" Name", ""},
    {"'<!' and neither '-' nor 'D'", QoXMLScanner_document, u"<![CDATA[x]]><a/>", false, 0,
     "2 prolog: \"-\" \"D\"", ""},
    {"lower-case doctype", QoXMLScanner_document, u"<!doctype a><a/>", false, 0, "2 prolog: \"-\" \"D\"", ""},
    {"second document type declaration", QoXMLScanner_document, u"<!DOCTYPE a><!DOCTYPE a><a/>", false, 0,
     "14 Comment: \"-\"", "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@11 38:0-11"},
    {"second document type declaration after a comment", QoXMLScanner_document,
     u"<!DOCTYPE a><!--c--><!DOCTYPE a><a/>", false, 0, "22 Comment: \"-\"",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@11 38:0-11|CommentStart@14 81:0-11|CommentEnd@19 "
     "47:12-19"},
    {"text after the document type declaration", QoXMLScanner_document, u"<!DOCTYPE a>x<a/>", false, 0,
     "12 Misc: \"<\" \"<!--\" \"<?\" S", "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@11 38:0-11"},
    {"document type declaration after the root element", QoXMLScanner_document, u"<a/><!DOCTYPE a>", false, 0,
     "6 Comment: \"-\"",
     "StartTagStart@1 90:1-1|Name@1 90:1-1|EmptyElementTagEnd@3 37:0-3|ElementEnd@3 92:0-3"},
    {"a second root element ends the document before it", QoXMLScanner_document, u"<a/><b/>", true, 3,
     "4 " END_OF_DOCUMENT,
     "StartTagStart@1 90:1-1|Name@1 90:1-1|EmptyElementTagEnd@3 37:0-3|ElementEnd@3 92:0-3"},
    {"text after the root element ends the document before it", QoXMLScanner_document, u"<a/> x", true, 4,
     "5 " END_OF_DOCUMENT,
     "StartTagStart@1 90:1-1|Name@1 90:1-1|EmptyElementTagEnd@3 37:0-3|ElementEnd@3 92:0-3"},
    {"comment and PI after the root element", QoXMLScanner_document, u"<a/><!--c--><?p?>", true, 16,
     "17 " END_OF_DOCUMENT,
     "StartTagStart@1 90:1-1|Name@1 90:1-1|EmptyElementTagEnd@3 37:0-3|ElementEnd@3 92:0-3|"
     "CommentStart@6 92:0-3|CommentEnd@11 47:4-11|PIStart@14 7:14-14|PITarget@14 7:14-14|PIEnd@16 35:12-16"},
    {"'--' in a comment after the root element", QoXMLScanner_document, u"<a/><!--a--b-->", false, 0,
     "10 Comment: \"-\" Char - '-' )",
     "StartTagStart@1 90:1-1|Name@1 90:1-1|EmptyElementTagEnd@3 37:0-3|ElementEnd@3 92:0-3|CommentStart@6 "
     "92:0-3"},
    {"end of input after the root's start tag", QoXMLScanner_document, u"<a>", false, 0,
     "3 content: " CONTENT_LIST " CharData element",
     "StartTagStart@1 90:1-1|Name@1 90:1-1|StartTagEnd@2 69:0-2"},
    {"end of input after text in the root", QoXMLScanner_document, u"<a>t", false, 0,
     "4 content: " CONTENT_LIST " element",
     "StartTagStart@1 90:1-1|Name@1 90:1-1|StartTagEnd@2 69:0-2|CharDataRun@3 69:0-2|CharData@3 39:3-3|"
     "CharDataRun@3 39:3-3"},
    {"every kind of content in the root", QoXMLScanner_document,
     u"<a>t<!--c--><b/>&r;<![CDATA[x]]><?p d?></a>", true, 42, "43 " END_OF_DOCUMENT,
     "StartTagStart@1 90:1-1|Name@1 90:1-1|StartTagEnd@2 69:0-2|CharDataRun@3 69:0-2|CharData@3 39:3-3|"
     "CharDataRun@3 39:3-3|CommentStart@6 33:3-3|CommentEnd@11 47:4-11|StartTagStart@13 90:13-13|Name@13 "
     "90:13-13|"
     "EmptyElementTagEnd@15 37:12-15|ElementEnd@15 92:12-15|ReferenceStart@16 33:12-15|Name@17 90:17-17|"
     "EntityRef@18 79:16-18|Reference@18 20:16-18|CDataStart@21 33:16-18|CData@28 27:28-28|CDataEnd@31 "
     "50:19-31|"
     "PIStart@34 7:34-34|PITarget@34 7:34-34|PIData@36 35:36-36|PIEnd@38 35:32-38|EndTagStart@40 33:32-38|"
     "Name@41 90:41-41|EndTagEnd@42 94:39-42|ElementEnd@42 92:0-42"},
    {"attributes on the root element", QoXMLScanner_document, u"<a b='1' c=\"&#x41;\"/>", true, 20,
     "21 " END_OF_DOCUMENT,
     "StartTagStart@1 90:1-1|Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|"
     "AttValueEnd@7 71:5-7|AttributeEnd@7 75:3-7|AttributeStart@9 90:9-9|Name@9 90:9-9|AttValueStart@11 "
     "53:10-10|"
     "ReferenceStart@12 53:10-10|CharRef@17 42:12-17|Reference@17 20:12-17|AttValueEnd@18 71:11-18|"
     "AttributeEnd@18 75:9-18|EmptyElementTagEnd@20 37:0-20|ElementEnd@20 92:0-20"},
    {"attributes without white space between them", QoXMLScanner_document, u"<a b='1'c='2'/>", false, 0,
     "8 element: \"/>\" \">\" S",
     "StartTagStart@1 90:1-1|Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|"
     "AttValueEnd@7 71:5-7|AttributeEnd@7 75:3-7"},
    {"an end tag of another name is the builders' concern", QoXMLScanner_document, u"<a></b>", true, 6,
     "7 " END_OF_DOCUMENT,
     "StartTagStart@1 90:1-1|Name@1 90:1-1|StartTagEnd@2 69:0-2|EndTagStart@4 69:0-2|Name@5 90:5-5|"
     "EndTagEnd@6 94:3-6|ElementEnd@6 92:0-6"},
    {"a broken end tag of the root", QoXMLScanner_document, u"<a></a x>", false, 0, "7 ETag: \">\"",
     "StartTagStart@1 90:1-1|Name@1 90:1-1|StartTagEnd@2 69:0-2|EndTagStart@4 69:0-2|Name@5 90:5-5"},
    {"characters above U+FFFF in the root's text and attribute", QoXMLScanner_document,
     u"<a b='\U0001F600'>\U00020000</a>", true, 15, "16 " END_OF_DOCUMENT,
     "StartTagStart@1 90:1-1|Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|"
     "AttValueEnd@8 71:5-8|AttributeEnd@8 75:3-8|StartTagEnd@9 69:0-9|CharDataRun@11 69:0-9|CharData@11 "
     "39:10-11|"
     "CharDataRun@11 39:10-11|EndTagStart@13 33:10-11|Name@14 90:14-14|EndTagEnd@15 94:12-15|ElementEnd@15 "
     "92:0-15"},
    {"a lone surrogate in the root's text", QoXMLScanner_document, u"<a>\xDC00</a>", false, 0,
     "3 content: " CONTENT_LIST " CharData element",
     "StartTagStart@1 90:1-1|Name@1 90:1-1|StartTagEnd@2 69:0-2"},

    // The document type declaration's own steps; its external ID and markup declarations are the DTD
    // grammar's.
    {"document type declaration", QoXMLScanner_document, u"<!DOCTYPE a><a/>", true, 15, "16 " END_OF_DOCUMENT,
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@11 38:0-11|StartTagStart@13 90:13-13|Name@13 90:13-13|"
     "EmptyElementTagEnd@15 37:12-15|ElementEnd@15 92:12-15"},
    {"empty internal subset without blanks", QoXMLScanner_document, u"<!DOCTYPE a[]><a/>", true, 17,
     "18 " END_OF_DOCUMENT,
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@13 38:0-13|StartTagStart@15 90:15-15|Name@15 90:15-15|"
     "EmptyElementTagEnd@17 37:14-17|ElementEnd@17 92:14-17"},
    {"blanks around the internal subset", QoXMLScanner_document, u"<!DOCTYPE a [ ] ><a/>", true, 20,
     "21 " END_OF_DOCUMENT,
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@16 38:0-16|StartTagStart@18 90:18-18|Name@18 90:18-18|"
     "EmptyElementTagEnd@20 37:17-20|ElementEnd@20 92:17-20"},
    {"parameter-entity reference between declarations", QoXMLScanner_document, u"<!DOCTYPE a [ %p; ]><a/>",
     true, 23, "24 " END_OF_DOCUMENT,
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|Name@15 90:15-15|PEReference@16 61:14-16|DoctypeEnd@19 38:0-19|"
     "StartTagStart@21 90:21-21|Name@21 90:21-21|EmptyElementTagEnd@23 37:20-23|ElementEnd@23 92:20-23"},
    {"no blank after DOCTYPE", QoXMLScanner_document, u"<!DOCTYPEa><a/>", false, 0, "9 doctypedecl: S",
     "DoctypeStart@2 0:0-0"},
    {"misspelt DOCTYPE", QoXMLScanner_document, u"<!DOCTYPO a><a/>", false, 0, "8 doctypedecl: \"E\"",
     "DoctypeStart@2 0:0-0"},
    {"no name", QoXMLScanner_document, u"<!DOCTYPE 1><a/>", false, 0, "10 doctypedecl: Name",
     "DoctypeStart@2 0:0-0"},
    {"after the name neither '>', '[' nor a blank", QoXMLScanner_document, u"<!DOCTYPE a%><a/>", false, 0,
     "11 doctypedecl: \">\" \"[\" S", "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
    {"after the name and a blank something else", QoXMLScanner_document, u"<!DOCTYPE a x><a/>", false, 0,
     "12 doctypedecl: \">\" \"PUBLIC\" \"SYSTEM\" \"[\"", "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
    {"unclosed internal subset", QoXMLScanner_document, u"<!DOCTYPE a [", false, 0,
     "13 doctypedecl: \"%\" \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\" "
     "\"]\" S",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
    {"text in the internal subset", QoXMLScanner_document, u"<!DOCTYPE a[ x]><a/>", false, 0,
     "13 doctypedecl: \"%\" \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\" "
     "\"]\" S",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
    {"something after the subset's ']'", QoXMLScanner_document, u"<!DOCTYPE a [ ] x>", false, 0,
     "16 doctypedecl: \">\"", "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
    {"']' followed by neither '>' nor a blank", QoXMLScanner_document, u"<!DOCTYPE a []x>", false, 0,
     "14 doctypedecl: \">\" S", "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
    {"reference without ';'", QoXMLScanner_document, u"<!DOCTYPE a [ %p ]>", false, 0,
     "16 PEReference: \";\"", "DoctypeStart@2 0:0-0|Name@10 90:10-10|Name@15 90:15-15"},
    {"reference without a name", QoXMLScanner_document, u"<!DOCTYPE a [ % p; ]>", false, 0,
     "15 PEReference: Name", "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
};

// The fixture is empty because each row carries its whole setup. It exists to bind the parameter
// type and to give the suite a name.
class DocumentTable : public testing::TestWithParam<ProductionCase>
{
};
// Runs once per table row, so a new case needs only a new row.
TEST_P(DocumentTable, EventsPositionAndFailureAtEveryWindow)
{
    // The comparison lives in the shared header, which keeps the rules the same for the other
    // productions' tables.
    CheckProductionCase(GetParam());
}
// CaseName turns a row into the test's name suffix. GoogleTest requires these suffixes to be
// unique within the suite, so two rows must not end up with the same one.
INSTANTIATE_TEST_SUITE_P(Cases, DocumentTable, testing::ValuesIn(documentCases), CaseName);

// Every kind of prolog item before the root, with the last matches the prolog items leave for the
// next start event, and the part after the root.
TEST(Document, PrologRootAndEpilogue)
{
    // Layout for the numbers below: declaration 0-20, line feed 21, DOCTYPE 22-35, line feed 36,
    // root element 37-48, line feed 49, comment 50-61, line feed 62.
    const ProductionOutcome outcome = RunEverywhere(
        QoXMLScanner_document, u"<?xml version='1.0'?>\n<!DOCTYPE doc>\n<doc>x</doc>\n<!--after-->\n");
    EXPECT_TRUE(outcome.matched);
    // The final line feed belongs to the document as white space after the root, so the match ends
    // on it and not on the comment's end at 61.
    EXPECT_EQ(outcome.position, 62u);
    // 63 is one past the last unit: the input ran out while more comments, PIs or white space were
    // still possible.
    EXPECT_EQ(outcome.failure, "63 " END_OF_DOCUMENT);
    // Each entry is the event and its position, then the latest finished match as
    // production:start-end. A start event can therefore show what came before it: DoctypeStart@24
    // has the line feed at 21 and CommentStart@52 the one at 49, while CommentEnd@61 has the
    // comment itself, 50-61. StartTagStart is reported only once the name has been read, so it
    // shares 90:38-40 with the Name event.
    EXPECT_EQ(outcome.events,
              "XMLDeclStart@2 90:2-4|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|XMLDeclEnd@20 12:0-20|"
              "DoctypeStart@24 81:21-21|Name@34 90:32-34|DoctypeEnd@35 38:22-35|StartTagStart@40 90:38-40|"
              "Name@40 90:38-40|StartTagEnd@41 69:37-41|CharDataRun@42 69:37-41|CharData@42 39:42-42|"
              "CharDataRun@42 39:42-42|EndTagStart@44 33:42-42|Name@47 90:45-47|EndTagEnd@48 94:43-48|"
              "ElementEnd@48 92:37-48|CommentStart@52 76:49-49|CommentEnd@61 47:50-61");
    // The outermost production finishes last, so its own match replaces those of the items inside
    // it.
    EXPECT_EQ(outcome.lastMatch.production, 89);
    EXPECT_EQ(outcome.lastMatch.start, 0u);
    EXPECT_EQ(outcome.lastMatch.end, 62u);
}

// Which scope is on top while the root's items report decides how builders read their names.
TEST(Document, TopScopesOfTheRootContent)
{
    // Declared before the state that is given a pointer to it, so it is destroyed after the state.
    EventRecorder recorder;
    QoXMLScannerState state;
    // The offsets behind the expected scopes: attribute at 3, reference in its value at 6,
    // reference in content at 11, comment at 14, end tag at 22.
    state.Init(MakeInput(u"<a b='&e;'>&r;<!--c--></a>", {0, false}), &recorder);
    uint64_t position = 0;
    ASSERT_TRUE(QoXMLScanner_document(&position, &state));
    // The loop uses one index for both vectors, so a difference in length has to stop the test
    // before it reads past the end of the shorter one.
    ASSERT_EQ(recorder.events.size(), recorder.topScopes.size());
    std::string names;
    // rfind with start 0 can only match at index 0, which makes it a prefix test. Including the
    // "@" keeps out events whose names merely begin the same way. Cutting at the first space drops
    // the last match: "Name@1 90:1-1" becomes "Name@1", and the top scope, written as
    // production@start, is appended.
    for (size_t i = 0; i < recorder.events.size(); ++i)
        if (recorder.events[i].rfind("Name@", 0) == 0 || recorder.events[i].rfind("CommentEnd@", 0) == 0)
            names += recorder.events[i].substr(0, recorder.events[i].find(' ')) + " " +
                     recorder.topScopes[i] + "|";
    // The element's name under the root's scope, the attribute's under Attribute, a reference in the
    // value under Reference, a reference in content under content, a comment under ETag-or-content.
    EXPECT_EQ(names, "Name@1 92@0|Name@3 75@3|Name@7 20@6|Name@12 33@11|CommentEnd@21 94@14|Name@24 94@22|");
}

// Nesting is counted by the element production only: 1500 levels below the root element are read,
// the 1501st throws the recursion error at its start tag.
TEST(Document, RecursionLimitBelowTheRootElement)
{
    // The root <r> is not counted in levels, so the text is levels + 1 elements deep.
    auto nested = [](int levels)
    {
        std::u16string text = u"<r>";
        // Every start tag is three units long, which makes offsets easy to compute: the n-th <e>
        // begins at 3 + 3 * (n - 1).
        for (int i = 0; i < levels; ++i)
            text += u"<e>";
        // Closing every level keeps the text well formed, so depth is the only thing that can make
        // it fail.
        for (int i = 0; i < levels; ++i)
            text += u"</e>";
        return text + u"</r>";
    };
    {
        QoXMLScannerState state;
        const std::u16string text = nested(1500);
        // Without an event handler, since only the result, the position and the depth counter
        // matter here.
        state.Init(MakeInput(text, {0, false}), nullptr);
        uint64_t position = 0;
        EXPECT_TRUE(QoXMLScanner_document(&position, &state));
        // With 1500 levels the text has 3 + 4500 + 6000 + 4 = 10507 units, so the match must end
        // at 10506.
        EXPECT_EQ(position, text.size() - 1);
        // Each element that raised the counter must lower it again on leaving. A remainder would
        // use up part of the limit for whatever is read next with this state.
        EXPECT_EQ(state.recursionDepth, 0u);
    }
    {
        // A fresh state, so that nothing from the first run counts towards the limit in this one.
        QoXMLScannerState state;
        state.Init(MakeInput(nested(1501), {0, false}), nullptr);
        uint64_t position = 0;
        // A try block instead of EXPECT_THROW, because the kind and the position of the error are
        // checked as well.
        try
        {
            QoXMLScanner_document(&position, &state);
            // Reached only if the call returns. Without it the test would pass when nothing is
            // thrown.
            ADD_FAILURE() << "no recursion error";
        }
        catch (const QoXMLScannerError& error)
        {
            // The same error type can carry other kinds, so catching it is not yet proof that the
            // depth limit was hit.
            EXPECT_EQ(error.kind, QoXMLScannerError::KindRecursionLimit);
            // The 1501st <e> below the root.
            EXPECT_EQ(error.position, 3u + 1500u * 3u);
        }
    }
}

// Ties the number 89 to the function the other tests call directly. The driver test below passes
// that number, so it exercises the same production.
TEST(Document, ReachedThroughTheProductionTable)
{
    EXPECT_EQ(GetProductionFunction(89), QoXMLScanner_document);
}
// Text after the root element ends the document before it; the driver then reports the record the
// document left there.
TEST(Document, TheDriverReportsTextAfterTheRootElement)
{
    QoXMLScannerDriver driver(false);
    // 13 is the length of the text in code units: four for the element, one for the line feed,
    // eight for the comment.
    EXPECT_TRUE(driver.CheckStringPrefix(u"<a/>\n<!--c-->", 13, 89, false, false));
    // The production itself returns true for this same text, as its table row shows, having
    // matched up to the blank at 4. The false comes from the driver, because the "x" is left over.
    EXPECT_FALSE(driver.CheckStringPrefix(u"<a/> x", 6, 89, false, false));
    // Read after the second call, so it describes that failure: 5 is the index of the "x", the
    // same position as in the table row's record.
    EXPECT_EQ(driver.GetLastError().position, 5u);
    // 76 is the number of Misc, the production named in the table row's record, and not 89 for the
    // document.
    EXPECT_EQ(driver.GetLastError().production, 76);
    // The same tokens as in END_OF_DOCUMENT, without the production name in front.
    EXPECT_EQ(TokensText(driver.GetLastError().expectedTokens), "\"<!--\" \"<?\" S");
}
} // namespace

} // namespace qoxmlscanner_documenttest
