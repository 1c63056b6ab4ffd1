/*
 * Runs QoXMLScanner_extParsedEnt over short UTF-16 texts and compares the end position, the
 * failure record and the events with expected strings. The table rows go one by one to
 * CheckProductionCase; the tests below the table set up a QoXMLScannerState themselves or go
 * through QoXMLScannerDriver. A position is the index of the last code unit read, so a run that
 * takes nothing ends at -1. Broken input still gives a true result in the table, so the position
 * and the failure record are what tell a whole entity from a partly read one.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_extParsedEnt.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_extparsedenttest
{
// The text of an external parsed entity: an optional text declaration and content at the top level,
// read as far as complete items go.

using namespace scannertest;

namespace
{
// The tokens expected right after a run of character data. CharData is missing because such a run
// has just ended; rows that stop after another kind of item append it, as "&e;" does. "<?xml" is
// appended just for a failure at position 0, since a text declaration has to come first.
#define ITEM_LIST "\"&\" \"&#\" \"&#x\" \"<\" \"<!--\" \"<![CDATA[\" \"<?\""

// Each row holds a name, the production, the text, the result, the last position read, the failure
// record and the events. A failure record gives a position, a production and the tokens expected
// there. An event gives its name and position, then number:start-end of a match, 0:0-0 while there
// is none. In "t<a x=></a>" the tag breaks at 6, where a quote is due, and the position stays at
// 0, yet the events for a and x remain in the list.
const ProductionCase entityCases[] = {
    {"empty text", QoXMLScanner_extParsedEnt, u"", true, -1, "0 content: " ITEM_LIST " \"<?xml\" CharData",
     ""},
    {"text declaration and character data", QoXMLScanner_extParsedEnt, u"<?xml encoding='x'?>text", true, 23,
     "24 content: " ITEM_LIST,
     "TextDeclStart@2 90:2-4|EncName@16 68:16-16|EncodingDecl@17 21:5-17|TextDeclEnd@19 15:0-19|"
     "CharDataRun@23 15:0-19|CharData@23 39:20-23|CharDataRun@23 39:20-23"},
    {"a text declaration that is not first", QoXMLScanner_extParsedEnt, u" <?xml encoding='x'?>", true, 0,
     "3 PI: PITarget", "CharDataRun@0 0:0-0|CharData@0 39:0-0|CharDataRun@0 39:0-0"},
    {"a broken text declaration stops before itself", QoXMLScanner_extParsedEnt, u"<?xml version='1.0'?>x",
     true, -1, "19 EncodingDecl: S", "TextDeclStart@2 90:2-4|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"'<?' first: neither a target nor 'x'", QoXMLScanner_extParsedEnt, u"<?XML encoding='x'?>", true, -1,
     "2 extParsedEnt: \"x\" PITarget", ""},
    {"xml-stylesheet first is a PI", QoXMLScanner_extParsedEnt, u"<?xml-stylesheet?>x", true, 18,
     "19 content: " ITEM_LIST,
     "PIStart@15 7:2-15|PITarget@15 7:2-15|PIEnd@17 35:0-17|CharDataRun@18 33:0-17|CharData@18 39:18-18|"
     "CharDataRun@18 39:18-18"},
    {"an entity reference", QoXMLScanner_extParsedEnt, u"&e;", true, 2, "3 content: " ITEM_LIST " CharData",
     "ReferenceStart@0 0:0-0|Name@1 90:1-1|EntityRef@2 79:0-2|Reference@2 20:0-2"},
    {"character data around a character reference", QoXMLScanner_extParsedEnt, u"a&#10;b", true, 6,
     "7 content: " ITEM_LIST,
     "CharDataRun@0 0:0-0|CharData@0 39:0-0|CharDataRun@0 39:0-0|ReferenceStart@1 33:0-0|CharRef@5 42:1-5|"
     "Reference@5 20:1-5|CharDataRun@6 33:1-5|CharData@6 39:6-6|CharDataRun@6 39:6-6"},
    {"several top-level elements with text between", QoXMLScanner_extParsedEnt, u"<a/>t<b>u</b>", true, 12,
     "13 content: " ITEM_LIST " CharData",
     "StartTagStart@1 90:1-1|Name@1 90:1-1|EmptyElementTagEnd@3 37:0-3|ElementEnd@3 92:0-3|CharDataRun@4 "
     "33:0-3|"
     "CharData@4 39:4-4|CharDataRun@4 39:4-4|StartTagStart@6 90:6-6|Name@6 90:6-6|StartTagEnd@7 69:5-7|"
     "CharDataRun@8 69:5-7|CharData@8 39:8-8|CharDataRun@8 39:8-8|EndTagStart@10 33:9-8|Name@11 90:11-11|"
     "EndTagEnd@12 94:9-12|ElementEnd@12 92:5-12"},
    {"comment, CDATA section and PI", QoXMLScanner_extParsedEnt, u"<!--c--><![CDATA[]]><?p?>", true, 24,
     "25 content: " ITEM_LIST " CharData",
     "CommentStart@2 0:0-0|CommentEnd@7 47:0-7|CDataStart@10 33:0-7|CData@16 27:17-16|CDataEnd@19 50:8-19|"
     "PIStart@22 7:22-22|PITarget@22 7:22-22|PIEnd@24 35:20-24"},
    {"a broken start tag stops before itself", QoXMLScanner_extParsedEnt, u"t<a x=></a>", true, 0,
     "6 Attribute: \"\"\" \"'\" S",
     "CharDataRun@0 0:0-0|CharData@0 39:0-0|CharDataRun@0 39:0-0|StartTagStart@2 90:2-2|Name@2 90:2-2|"
     "AttributeStart@4 90:4-4|Name@4 90:4-4"},
    {"an element without its end tag", QoXMLScanner_extParsedEnt, u"<a>", true, -1, "3 ETag: \"</\"",
     "StartTagStart@1 90:1-1|Name@1 90:1-1|StartTagEnd@2 69:0-2"},
    {"an end tag at the top level", QoXMLScanner_extParsedEnt, u"x</a>", true, 0,
     "2 content: \"!\" \"?\" Name", "CharDataRun@0 0:0-0|CharData@0 39:0-0|CharDataRun@0 39:0-0"},
    {"'<!' and neither '-' nor '['", QoXMLScanner_extParsedEnt, u"<!DOCTYPE a>", true, -1,
     "2 content: \"-\" \"[\"", ""},
    {"']]>' is no character data", QoXMLScanner_extParsedEnt, u"]]>", true, -1,
     "0 content: " ITEM_LIST " \"<?xml\" CharData", ""},
    {"a character above U+FFFF and a lone surrogate", QoXMLScanner_extParsedEnt, u"\U0001F600\xD800", true, 1,
     "2 content: " ITEM_LIST, "CharDataRun@1 0:0-0|CharData@1 39:0-1|CharDataRun@1 39:0-1"},
};

class ExtParsedEntTable : public testing::TestWithParam<ProductionCase>
{
};
TEST_P(ExtParsedEntTable, EventsPositionAndFailureAtEveryWindow)
{
    CheckProductionCase(GetParam());
}
// googletest needs the names that CaseName returns to be unique within the suite and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExtParsedEntTable, testing::ValuesIn(entityCases), CaseName);

// A reference at the top level is reported under the content scope, not under Reference.
TEST(ExtParsedEnt, TopLevelReferenceIsUnderContent)
{
    // Declared before the state that gets its address, so it is destroyed after it.
    EventRecorder recorder;
    QoXMLScannerState state;
    state.Init(MakeInput(u"x&e;", {0, false}), &recorder);
    uint64_t position = 0;
    ASSERT_TRUE(QoXMLScanner_extParsedEnt(&position, &state));
    // The x gives three events and "&e;" four, so index 4 is the Name event. A shorter list has to
    // end the test here, because the lines below index into it.
    ASSERT_EQ(recorder.events.size(), 7u);
    EXPECT_EQ(recorder.events[4], "Name@2 90:2-2");
    // Scope 33 with position 1, the index of '&'.
    EXPECT_EQ(recorder.topScopes[4], "33@1");
    EXPECT_EQ(state.lastMatch.production, 54);
    EXPECT_EQ(state.lastMatch.start, 0u);
    // The end is inclusive: the text has four code units.
    EXPECT_EQ(state.lastMatch.end, 3u);
}

// The content of every element is read by the content production, one counted call per element
// with a start tag: 1500 levels of elements are read, the 1501st throws the recursion error.
TEST(ExtParsedEnt, NestingIsCountedBelowTheTopLevel)
{
    // Writes all start tags, then as many end tags, seven code units per level. For 1500 levels
    // that is 10500 units, so a complete read ends at 10499.
    auto nested = [](int levels)
    {
        std::u16string text;
        for (int i = 0; i < levels; ++i)
            text += u"<e>";
        for (int i = 0; i < levels; ++i)
            text += u"</e>";
        return text;
    };
    {
        QoXMLScannerState state;
        const std::u16string text = nested(1500);
        state.Init(MakeInput(text, {0, false}), nullptr);
        uint64_t position = 0;
        EXPECT_TRUE(QoXMLScanner_extParsedEnt(&position, &state));
        EXPECT_EQ(position, text.size() - 1);
    }
    {
        QoXMLScannerState state;
        state.Init(MakeInput(nested(1501), {0, false}), nullptr);
        uint64_t position = 0;
        EXPECT_THROW(QoXMLScanner_extParsedEnt(&position, &state), QoXMLScannerError);
    }
}

TEST(ExtParsedEnt, ReachedThroughTheProductionTable)
{
    // Ties the number 54, which the driver calls below pass, to this production.
    EXPECT_EQ(GetProductionFunction(54), QoXMLScanner_extParsedEnt);
}
// The production never fails; the driver decides by what is left over: an empty text is a whole
// entity, text after a broken item is reported with the failure recorded inside that item.
TEST(ExtParsedEnt, TheDriverRequiresTheWholeText)
{
    QoXMLScannerDriver driver(false);
    EXPECT_TRUE(driver.CheckStringPrefix(u"", 0, 54, false, false));
    // The second argument is the length of the text: 20 units of text declaration, then six for
    // "a<b/>c".
    EXPECT_TRUE(driver.CheckStringPrefix(u"<?xml encoding='x'?>a<b/>c", 26, 54, false, false));
    EXPECT_FALSE(driver.CheckStringPrefix(u"t<a x=></a>", 11, 54, false, false));
    // Index 6 is the '>' that stands where the attribute value should open, the same place the
    // table expects for this text.
    EXPECT_EQ(driver.GetLastError().position, 6u);
    EXPECT_EQ(driver.GetLastError().production, 75);
}
} // namespace

} // namespace qoxmlscanner_extparsedenttest
