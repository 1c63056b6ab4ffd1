/*
 * Checks the part of a document before its root element, and the single item of comment,
 * processing instruction or white space that it is built from. Two tables of rows feed one
 * parameterised test, which compares events, position and failure record. Separate tests then look
 * at the span recorded as the last match and at the entries of the production table. The two
 * functions differ when nothing fits: the prolog still matches and ends at -1, while a single item
 * fails at 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Misc.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_prolog.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_prologtest
{
// The prolog, which never fails and stops after its last complete item, and Misc, one item.

using namespace scannertest;

namespace
{
// What may come next narrows as items are read, and the failure records show it: "<?xml" is
// expected only at the very start, and "<!DOCTYPE" only until one has been read. Where the root
// element begins, the '<' is tried and given back: after an XML declaration ending at 20, the
// record stands at 22, past the '<', while the position stays 20. Events already sent for an item
// that then breaks are not withdrawn. Offsets count UTF-16 units, so the character above U+FFFF
// takes 4 and 5 and its comment ends at 8.
const ProductionCase prologCases[] = {
    {"empty input", QoXMLScanner_prolog, u"", true, -1, "0 Misc: \"<!--\" \"<!DOCTYPE\" \"<?\" \"<?xml\" S",
     ""},
    {"XML declaration then the root element", QoXMLScanner_prolog, u"<?xml version='1.0'?><a/>", true, 20,
     "22 Misc: \"!\" \"?\"",
     "XMLDeclStart@2 90:2-4|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|XMLDeclEnd@20 12:0-20"},
    {"white space, then no XML declaration any more", QoXMLScanner_prolog, u" <?xml version='1.0'?>", true, 0,
     "3 PI: PITarget", ""},
    {"a target that only begins with xml is a PI, even first", QoXMLScanner_prolog,
     u"<?xml-stylesheet href='a'?><a/>", true, 26, "28 Misc: \"!\" \"?\"",
     "PIStart@15 7:2-15|PITarget@15 7:2-15|PIData@24 35:17-24|PIEnd@26 35:0-26"},
    {"upper-case XML first", QoXMLScanner_prolog, u"<?XML version='1.0'?>", true, -1,
     "2 prolog: \"x\" PITarget", ""},
    {"'<!' then neither '-' nor 'D'", QoXMLScanner_prolog, u"<!x", true, -1, "2 prolog: \"-\" \"D\"", ""},
    {"'--' in a comment fails at the second '-'", QoXMLScanner_prolog, u"<!-- a -- b --><a/>", true, -1,
     "8 Comment: \"-\" Char - '-' )", "CommentStart@2 0:0-0"},
    {"a comment ending in '--->'", QoXMLScanner_prolog, u"<!--a---><a/>", true, -1,
     "6 Comment: \"-\" Char - '-' )", "CommentStart@2 0:0-0"},
    {"a comment with a character above U+FFFF", QoXMLScanner_prolog, u"<!--\U0001F600--><a/>", true, 8,
     "10 Misc: \"!\" \"?\"", "CommentStart@2 0:0-0|CommentEnd@8 47:0-8"},
    {"a lone surrogate in a comment", QoXMLScanner_prolog, u"<!--\xD800--><a/>", true, -1,
     "4 Comment: \"-\" \"-->\" Char - '-' )", "CommentStart@2 0:0-0"},
    {"document type declaration, comment, root element", QoXMLScanner_prolog, u"<!DOCTYPE a><!--c--><a/>",
     true, 19, "21 Misc: \"!\" \"?\"",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@11 38:0-11|CommentStart@14 38:0-11|CommentEnd@19 "
     "47:12-19"},
    {"two document type declarations", QoXMLScanner_prolog, u"<!DOCTYPE a><!DOCTYPE b>", true, 11,
     "14 Comment: \"-\"", "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@11 38:0-11"},
    {"text after the document type declaration", QoXMLScanner_prolog, u"<!DOCTYPE a>x", true, 11,
     "12 Misc: \"<!--\" \"<?\" S", "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@11 38:0-11"},
    {"text before the document type declaration", QoXMLScanner_prolog, u"<!--c-->x", true, 7,
     "8 Misc: \"<!--\" \"<!DOCTYPE\" \"<?\" S", "CommentStart@2 0:0-0|CommentEnd@7 47:0-7"},
    {"'<?' and no target after the first item", QoXMLScanner_prolog, u" <? x?>", true, 0, "3 PI: PITarget",
     ""},
    {"every kind of item", QoXMLScanner_prolog, u"<!-- c -->\n<?pi data?>\n<!DOCTYPE doc>\n<!--x-->\n<doc/>",
     true, 46, "48 Misc: \"!\" \"?\"",
     "CommentStart@2 0:0-0|CommentEnd@9 47:0-9|PIStart@14 7:13-14|PITarget@14 7:13-14|PIData@19 35:16-19|"
     "PIEnd@21 35:11-21|DoctypeStart@25 76:22-22|Name@35 90:33-35|DoctypeEnd@36 38:23-36|CommentStart@40 "
     "76:37-37|"
     "CommentEnd@45 47:38-45"},
    {"a broken XML declaration: its start event stays", QoXMLScanner_prolog, u"<?xml version='1.0'", true, -1,
     "19 XMLDecl: \"?>\" S", "XMLDeclStart@2 90:2-4|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"the item before a broken one is kept", QoXMLScanner_prolog, u"\n<!-- x", true, 0,
     "7 Comment: \"-\" \"-->\" Char - '-' )", "CommentStart@3 76:0-0"},
};

// A run of white space counts as one item, so " \t\n<" ends at 2. Expectations can't be copied
// from the prolog table: for "<!-- a -- b" the prolog reports the second '-' at 8, while this
// function takes it and reports the missing '>' at 9.
const ProductionCase miscCases[] = {
    {"white space", QoXMLScanner_Misc, u" \t\n<", true, 2, "3 0: ", ""},
    {"comment", QoXMLScanner_Misc, u"<!--x-->", true, 7, "8 0: ", "CommentStart@2 0:0-0|CommentEnd@7 47:0-7"},
    {"processing instruction", QoXMLScanner_Misc, u"<?pi?>", true, 5,
     "6 0: ", "PIStart@3 7:2-3|PITarget@3 7:2-3|PIEnd@5 35:0-5"},
    {"neither markup nor white space", QoXMLScanner_Misc, u"x", false, 0, "0 Misc: \"<!--\" \"<?\" S", ""},
    {"an element", QoXMLScanner_Misc, u"<a", false, 0, "1 Misc: \"!\" \"?\"", ""},
    {"'<!' then not '-'", QoXMLScanner_Misc, u"<!x", false, 0, "2 Comment: \"-\"", ""},
    {"'--' in a comment fails after the second '-'", QoXMLScanner_Misc, u"<!-- a -- b -->", false, 0,
     "9 Comment: \">\"", "CommentStart@2 0:0-0"},
    {"no XML declaration here", QoXMLScanner_Misc, u"<?xml version='1.0'?>", false, 0, "2 PI: PITarget", ""},
    {"end of input", QoXMLScanner_Misc, u"", false, 0, "0 Misc: \"<!--\" \"<?\" S", ""},
};

// Shared by both tables, since each row names the function it runs.
class PrologTable : public testing::TestWithParam<ProductionCase>
{
};
TEST_P(PrologTable, EventsPositionAndFailureAtEveryWindow)
{
    CheckProductionCase(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Prolog, PrologTable, testing::ValuesIn(prologCases), CaseName);
// A second instantiation under its own prefix, so a row name needs to be unique only within its
// table.
INSTANTIATE_TEST_SUITE_P(Misc, PrologTable, testing::ValuesIn(miscCases), CaseName);

// The prolog's match runs from its start to its last complete item; Misc's spans its one item.
TEST(Prolog, LastMatchSpansTheCompleteItems)
{
    // The comment takes 0 to 7 and the two blanks 8 and 9. The match therefore ends at 9 and
    // leaves out the '<' of the root element.
    ProductionOutcome outcome = RunEverywhere(QoXMLScanner_prolog, u"<!--c-->  <a/>");
    EXPECT_EQ(outcome.lastMatch.production, 81);
    EXPECT_EQ(outcome.lastMatch.start, 0u);
    EXPECT_EQ(outcome.lastMatch.end, 9u);

    outcome = RunEverywhere(QoXMLScanner_prolog, u"x");
    EXPECT_EQ(outcome.lastMatch.production, 81);
    // An empty match ends one before its start, here before offset 0, so the end is read as a
    // signed number.
    EXPECT_EQ(static_cast<int64_t>(outcome.lastMatch.end), -1);

    outcome = RunEverywhere(QoXMLScanner_Misc, u"<?p x?>");
    // The record names the item as a whole, not the processing instruction inside it, because the
    // outer production writes its match last.
    EXPECT_EQ(outcome.lastMatch.production, 76);
    EXPECT_EQ(outcome.lastMatch.start, 0u);
    EXPECT_EQ(outcome.lastMatch.end, 6u);
}

TEST(Prolog, ReachedThroughTheProductionTable)
{
    // These are the numbers that the last matches above carry, so renumbering a production affects
    // both tests and the expected event strings.
    EXPECT_EQ(GetProductionFunction(81), QoXMLScanner_prolog);
    EXPECT_EQ(GetProductionFunction(76), QoXMLScanner_Misc);
}
} // namespace

} // namespace qoxmlscanner_prologtest
