/*
 * Checks the productions that read external DTD subsets and conditional sections against tables of
 * short texts, then probes how deep sections may nest. Rows go to CheckProductionCase or, where a
 * broken declaration is skipped, to CheckDeclarationCase. The productions report trouble
 * differently: extSubset and extSubsetDecl return true and show their progress in the position,
 * the section productions return false and leave the position at the start, and ignoreSectContents
 * can return false with the position moved. The last tests call the driver or a production
 * directly, because they need thousands of nested sections or a preset recursion depth.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_conditionalSect.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_extSubset.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_extSubsetDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ignoreSect.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ignoreSectContents.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_includeSect.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/DeclarationRun.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"
#include "tests/Libs/QoXMLScanner/generated/SmallStack.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_extsubsettest
{
// External DTD subsets: the text declaration, the items between declarations, conditional sections
// and ignored text, with their events, where each production stops and what the failure record holds.

using namespace scannertest;

namespace
{
// Expected tokens appear in sorted order in the failure text, quoted tokens before bare names such
// as S. The list therefore stops before S, so that rows can insert "]]>" or "<?xml" at the right
// place.
#define ITEM_TOKENS                                                                                          \
    "\"%\" \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<![\" \"<?\""
// What may follow once something has been read. extSubsetDecl expects this list at position 0 too,
// as it takes no text declaration.
#define NEXT_ITEM ITEM_TOKENS " S"
// Expected by extSubset while it has read nothing. Leading white space already rules out the text
// declaration: after " \n" the failure at 2 lists NEXT_ITEM. "<?xml" sorts between "<?" and S, so
// this can't be NEXT_ITEM with a token added at the end.
#define FIRST_ITEM ITEM_TOKENS " \"<?xml\" S"

// Every row expects true, and the position tells how far complete items reached. In "<!ELEMENT a
// EMPTY><!ELEMENT b (c" the first declaration ends at 17 and the second runs out of input at 32:
// the position stays at 17, the failure record says 32, and the events of the unfinished
// declaration are kept. A consumer of the events therefore can't take a start event as proof that
// the item was completed. The rows named "declarations: ..." call extSubsetDecl, the others
// extSubset.
const ProductionCase subsetCases[] = {
    {"empty text", QoXMLScanner_extSubset, u"", true, -1, "0 extSubsetDecl: " FIRST_ITEM, ""},
    {"white space only", QoXMLScanner_extSubset, u" \n", true, 1, "2 extSubsetDecl: " NEXT_ITEM, ""},
    {"text declaration, then a declaration", QoXMLScanner_extSubset,
     u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!ELEMENT a EMPTY>", true, 55,
     "56 extSubsetDecl: " NEXT_ITEM,
     "TextDeclStart@2 90:2-4|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|EncName@34 "
     "68:30-34|EncodingDecl@35 21:19-35|TextDeclEnd@37 15:0-37|ElementDeclStart@41 15:0-37|Name@48 "
     "90:48-48|ContentSpecStart@50 90:48-48|ContentSpecEnd@54 77:50-54|ElementDeclEnd@55 9:38-55"},
    {"encoding without version, blanks", QoXMLScanner_extSubset, u"<?xml encoding = 'x' ?>", true, 22,
     "23 extSubsetDecl: " NEXT_ITEM,
     "TextDeclStart@2 90:2-4|EncName@18 68:18-18|EncodingDecl@19 21:5-19|TextDeclEnd@22 15:0-22"},
    {"version quotes differ", QoXMLScanner_extSubset, u"<?xml version='1.0\" encoding='x'?>", true, -1,
     "18 VersionInfo: \"'\"", "TextDeclStart@2 90:2-4|VersionNum@17 13:15-17"},
    {"version without encoding", QoXMLScanner_extSubset, u"<?xml version=\"1.0\"?>", true, -1,
     "19 EncodingDecl: S", "TextDeclStart@2 90:2-4|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"version, blank, no encoding", QoXMLScanner_extSubset, u"<?xml version=\"1.0\" ?>", true, -1,
     "20 EncodingDecl: \"encoding\"", "TextDeclStart@2 90:2-4|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"encoding name starts with a digit", QoXMLScanner_extSubset, u"<?xml encoding=\"8bit\"?>", true, -1,
     "16 EncodingDecl: EncName", "TextDeclStart@2 90:2-4"},
    {"upper-case XML", QoXMLScanner_extSubset, u"<?XML encoding=\"x\"?>", true, -1,
     "2 extSubset: \"x\" PITarget", ""},
    {"upper-case M after x", QoXMLScanner_extSubset, u"<?xMl encoding=\"x\"?>", true, -1, "3 TextDecl: \"m\"",
     "TextDeclStart@2 90:2-4"},
    {"xml-stylesheet is a processing instruction", QoXMLScanner_extSubset, u"<?xml-stylesheet a?>", true, 19,
     "20 extSubsetDecl: " NEXT_ITEM,
     "PIStart@15 7:2-15|PITarget@15 7:2-15|PIData@17 35:17-17|PIEnd@19 35:0-19"},
    {"text declaration after white space", QoXMLScanner_extSubset, u" <?xml encoding=\"x\"?>", true, 0,
     "3 PI: PITarget", ""},
    {"second text declaration", QoXMLScanner_extSubset, u"<?xml encoding=\"x\"?><?xml encoding=\"x\"?>", true,
     19, "22 PI: PITarget",
     "TextDeclStart@2 90:2-4|EncName@16 68:16-16|EncodingDecl@17 21:5-17|TextDeclEnd@19 15:0-19"},
    {"reference first", QoXMLScanner_extSubset, u"%p;", true, 2, "3 extSubsetDecl: " NEXT_ITEM,
     "Name@1 90:1-1|PEReference@2 61:0-2"},
    {"stray '<' first", QoXMLScanner_extSubset, u"<a", true, -1, "0 extSubsetDecl: " FIRST_ITEM, ""},
    {"stray '<' later", QoXMLScanner_extSubset, u"<!ELEMENT a EMPTY><a", true, 17,
     "18 extSubsetDecl: " NEXT_ITEM,
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|ContentSpecStart@12 90:10-10|ContentSpecEnd@16 "
     "77:12-16|ElementDeclEnd@17 9:0-17"},
    {"broken declaration after a complete one", QoXMLScanner_extSubset, u"<!ELEMENT a EMPTY><!ELEMENT b (c",
     true, 17, "32 children: \")\" \",\" \"|\"",
     "ElementDeclStart@3 0:0-0|Name@10 90:10-10|ContentSpecStart@12 90:10-10|ContentSpecEnd@16 "
     "77:12-16|ElementDeclEnd@17 9:0-17|ElementDeclStart@21 41:0-17|Name@28 90:28-28|ContentSpecStart@30 "
     "90:28-28|CpStart@31 90:28-28|Name@31 90:31-31|CpEnd@31 55:31-31"},
    {"section end outside a section", QoXMLScanner_extSubset, u"]]>", true, -1,
     "0 extSubsetDecl: " FIRST_ITEM, ""},
    {"declaration made of references", QoXMLScanner_extSubset, u"<!ELEMENT %n; %m;>", true, 17,
     "18 extSubsetDecl: " NEXT_ITEM,
     "ElementDeclStart@3 0:0-0|Name@11 90:11-11|PEReference@12 61:10-12|SkipToMarkupBoundary@14 "
     "0:10-12|ElementDeclEnd@17 9:0-17"},
    {"sections of each kind", QoXMLScanner_extSubset,
     u"<![INCLUDE[<!ELEMENT a EMPTY>]]><![IGNORE[<!ELEMENT b EMPTY>]]><![%k;[<!ELEMENT c EMPTY>]]>", true, 90,
     "91 extSubsetDecl: " NEXT_ITEM,
     "IncludeSectStart@4 0:0-0|ElementDeclStart@14 0:0-0|Name@21 90:21-21|ContentSpecStart@23 "
     "90:21-21|ContentSpecEnd@27 77:23-27|ElementDeclEnd@28 9:11-28|IncludeSectEnd@31 "
     "40:0-31|IgnoreSectStart@36 41:0-31|IgnoreSectEnd@62 80:32-62|IgnoreSectStart@67 90:67-67|Name@67 "
     "90:67-67|PEReference@68 61:66-68|IgnoreSectEnd@90 80:63-90"},

    {"declarations: end of input", QoXMLScanner_extSubsetDecl, u"", true, -1, "0 extSubsetDecl: " NEXT_ITEM,
     ""},
    {"declarations: ']' first", QoXMLScanner_extSubsetDecl, u"]", true, -1, "0 extSubsetDecl: " NEXT_ITEM,
     ""},
    {"declarations: reference, then a declaration", QoXMLScanner_extSubsetDecl, u"%p;<!ELEMENT a EMPTY>",
     true, 20, "21 extSubsetDecl: " NEXT_ITEM,
     "Name@1 90:1-1|PEReference@2 61:0-2|ElementDeclStart@6 23:0-2|Name@13 90:13-13|ContentSpecStart@15 "
     "90:13-13|ContentSpecEnd@19 77:15-19|ElementDeclEnd@20 9:3-20"},
    {"declarations: no ';'", QoXMLScanner_extSubsetDecl, u"%p]", true, -1, "2 PEReference: \";\"",
     "Name@1 90:1-1"},
    {"declarations: comment, then ']]>'", QoXMLScanner_extSubsetDecl, u"<!--c-->]]>", true, 7,
     "8 extSubsetDecl: " NEXT_ITEM, "CommentStart@2 0:0-0|CommentEnd@7 47:0-7"},
    {"declarations: nested include sections", QoXMLScanner_extSubsetDecl,
     u"<![INCLUDE[<![INCLUDE[<!ELEMENT a EMPTY>]]>]]>", true, 45, "46 extSubsetDecl: " NEXT_ITEM,
     "IncludeSectStart@4 0:0-0|IncludeSectStart@15 0:0-0|ElementDeclStart@25 0:0-0|Name@32 "
     "90:32-32|ContentSpecStart@34 90:32-32|ContentSpecEnd@38 77:34-38|ElementDeclEnd@39 "
     "9:22-39|IncludeSectEnd@42 40:11-42|IncludeSectEnd@45 40:0-45"},
    {"declarations: reference as keyword", QoXMLScanner_extSubsetDecl, u"<![%k;[<!ELEMENT a EMPTY>]]>", true,
     27, "28 extSubsetDecl: " NEXT_ITEM,
     "IgnoreSectStart@4 90:4-4|Name@4 90:4-4|PEReference@5 61:3-5|IgnoreSectEnd@27 80:0-27"},
    {"declarations: nested pair in ignored text", QoXMLScanner_extSubsetDecl, u"<![IGNORE[<![x]]>]]>", true,
     19, "20 extSubsetDecl: " NEXT_ITEM, "IgnoreSectStart@4 0:0-0|IgnoreSectEnd@19 80:0-19"},
    {"declarations: include open at the end", QoXMLScanner_extSubsetDecl, u"<![INCLUDE[<!ELEMENT a EMPTY>",
     true, -1, "29 includeSect: \"]]>\"",
     "IncludeSectStart@4 0:0-0|ElementDeclStart@14 0:0-0|Name@21 90:21-21|ContentSpecStart@23 "
     "90:21-21|ContentSpecEnd@27 77:23-27|ElementDeclEnd@28 9:11-28"},
    {"declarations: INCLUDE misspelt after IN", QoXMLScanner_extSubsetDecl, u"<![INX[]]>", true, -1,
     "5 includeSect: \"C\"", "IncludeSectStart@4 0:0-0"},
    {"declarations: '<!' and another letter", QoXMLScanner_extSubsetDecl, u"<!X>", true, -1,
     "2 extSubsetDecl: \"-\" \"A\" \"E\" \"N\" \"[\"", ""},
    {"declarations: lower-case keyword", QoXMLScanner_extSubsetDecl, u"<![include[]]>", true, -1,
     "3 ignoreSect: \"%\" \"IGNORE\" \"INCLUDE\" S", ""},
    {"declarations: text declaration", QoXMLScanner_extSubsetDecl, u"<?xml encoding=\"x\"?>", true, -1,
     "2 PI: PITarget", ""},
};

// An empty fixture gives the table a suite of its own. With one class shared by all tables,
// googletest would run each TEST_P of that class over every table, and the rows would be checked
// several times.
class ExternalSubsetTable : public testing::TestWithParam<ProductionCase>
{
};
// The difference between the two productions shows in the text declaration. extSubset reads "<?xml
// encoding="x"?>" to its end at 19, but a second one right after it is taken for a processing
// instruction and fails at 22, because xml is no allowed target. extSubsetDecl fails in the same
// way on the first one, at 2, and its position stays at -1.
TEST_P(ExternalSubsetTable, EventsPositionAndFailureAtEveryWindow)
{
    // Each row is a test of its own, so a failing row does not keep the others from running.
    CheckProductionCase(GetParam());
}
// The four tables in this namespace share the prefix ExternalSubsets; the fixture name keeps the
// full test names apart. A filter on the prefix runs them all.
INSTANTIATE_TEST_SUITE_P(ExternalSubsets, ExternalSubsetTable, testing::ValuesIn(subsetCases), CaseName);

// Expected when the input ends inside an ignored section: either more ignored text or the closing
// brackets could follow.
#define IGNORED_END "\"]]>\" ignoreSectContents"

// Here a match has to be complete. A matched row ends on the final '>' and its failure record
// holds the next position, production 0 and no tokens: "<![IGNORE[]]>" gives 12 and "13 0: ". A
// row that does not match leaves the position at 0, though events sent before the break stay in
// the list. Expected tokens depend on the production called: for an include section left open
// after a declaration, includeSect lists all items and "]]>", while the same text read through
// extSubsetDecl lists just "]]>".
const ProductionCase sectionCases[] = {
    {"empty ignored section", QoXMLScanner_conditionalSect, u"<![IGNORE[]]>", true, 12,
     "13 0: ", "IgnoreSectStart@4 0:0-0|IgnoreSectEnd@12 80:0-12"},
    {"blanks around IGNORE", QoXMLScanner_conditionalSect, u"<![ IGNORE [ ]]>", true, 15,
     "16 0: ", "IgnoreSectStart@5 0:0-0|IgnoreSectEnd@15 80:0-15"},
    {"nested pair in ignored text", QoXMLScanner_conditionalSect, u"<![IGNORE[<![ ]]> ]]>", true, 20,
     "21 0: ", "IgnoreSectStart@4 0:0-0|IgnoreSectEnd@20 80:0-20"},
    {"'<![' inside a would-be comment", QoXMLScanner_conditionalSect, u"<![IGNORE[<!-- <![ -->]]>", false, 0,
     "25 ignoreSect: " IGNORED_END, "IgnoreSectStart@4 0:0-0"},
    {"']' then another character", QoXMLScanner_conditionalSect, u"<![IGNORE[]x]]>", true, 14,
     "15 0: ", "IgnoreSectStart@4 0:0-0|IgnoreSectEnd@14 80:0-14"},
    {"three brackets", QoXMLScanner_conditionalSect, u"<![IGNORE[]]]>", true, 13,
     "14 0: ", "IgnoreSectStart@4 0:0-0|IgnoreSectEnd@13 80:0-13"},
    {"reference as keyword hides a declaration", QoXMLScanner_conditionalSect,
     u"<![%e;[<!ELEMENT a EMPTY>]]>", true, 27,
     "28 0: ", "IgnoreSectStart@4 90:4-4|Name@4 90:4-4|PEReference@5 61:3-5|IgnoreSectEnd@27 80:0-27"},
    {"blanks around the reference", QoXMLScanner_conditionalSect, u"<![ %e; [ ]]>", true, 12,
     "13 0: ", "IgnoreSectStart@5 90:5-5|Name@5 90:5-5|PEReference@6 61:4-6|IgnoreSectEnd@12 80:0-12"},
    {"blank inside the reference", QoXMLScanner_conditionalSect, u"<![% e;[]]>", false, 0,
     "4 PEReference: Name", ""},
    {"reference without ';'", QoXMLScanner_conditionalSect, u"<![%e[]]>", false, 0, "5 PEReference: \";\"",
     "IgnoreSectStart@4 90:4-4|Name@4 90:4-4"},
    {"lower-case keyword", QoXMLScanner_conditionalSect, u"<![ignore[]]>", false, 0,
     "3 ignoreSect: \"%\" \"IGNORE\" \"INCLUDE\" S", ""},
    {"lower-case keyword after a blank", QoXMLScanner_conditionalSect, u"<![ ignore[]]>", false, 0,
     "4 ignoreSect: \"%\" \"IGNORE\" \"INCLUDE\"", ""},
    {"INCLUDE then a letter", QoXMLScanner_conditionalSect, u"<![INCLUDEx[]]>", false, 0,
     "10 includeSect: \"[\" S", "IncludeSectStart@4 0:0-0"},
    {"INCLUDE, blank, then a letter", QoXMLScanner_conditionalSect, u"<![INCLUDE x", false, 0,
     "11 includeSect: \"[\"", "IncludeSectStart@4 0:0-0"},
    {"ignored section open at the end", QoXMLScanner_conditionalSect, u"<![IGNORE[", false, 0,
     "10 ignoreSect: " IGNORED_END, "IgnoreSectStart@4 0:0-0"},
    {"wrong second letter", QoXMLScanner_conditionalSect, u"<![IX[]]>", false, 0,
     "4 conditionalSect: \"G\" \"N\"", ""},
    {"IGNORE misspelt", QoXMLScanner_conditionalSect, u"<![IGNOXE[]]>", false, 0, "7 ignoreSect: \"R\"",
     "IgnoreSectStart@4 0:0-0"},
    {"not a section", QoXMLScanner_conditionalSect, u"x", false, 0, "0 conditionalSect: \"<![\"", ""},
    {"'<' only", QoXMLScanner_conditionalSect, u"<x", false, 0, "1 conditionalSect: \"!\"", ""},
    {"'<!' only", QoXMLScanner_conditionalSect, u"<!x", false, 0, "2 conditionalSect: \"[\"", ""},
    {"empty include section", QoXMLScanner_conditionalSect, u"<![INCLUDE[]]>", true, 13,
     "14 0: ", "IncludeSectStart@4 0:0-0|IncludeSectEnd@13 40:0-13"},
    {"include holding both kinds", QoXMLScanner_conditionalSect,
     u"<![INCLUDE[<![INCLUDE[]]><![IGNORE[x]]>]]>", true, 41, "42 0: ",
     "IncludeSectStart@4 0:0-0|IncludeSectStart@15 0:0-0|IncludeSectEnd@24 40:11-24|IgnoreSectStart@29 "
     "73:11-24|IgnoreSectEnd@38 80:25-38|IncludeSectEnd@41 40:0-41"},
    {"include: second ']' missing", QoXMLScanner_conditionalSect, u"<![INCLUDE[]x", false, 0,
     "12 includeSect: \"]\"", "IncludeSectStart@4 0:0-0"},
    {"include: '>' missing", QoXMLScanner_conditionalSect, u"<![INCLUDE[]]x", false, 0,
     "13 includeSect: \">\"", "IncludeSectStart@4 0:0-0"},

    {"ignored: include section", QoXMLScanner_ignoreSect, u"<![INCLUDE[]]>", false, 0, "4 ignoreSect: \"G\"",
     ""},
    {"ignored: IGNORE", QoXMLScanner_ignoreSect, u"<![IGNORE[x]]>", true, 13,
     "14 0: ", "IgnoreSectStart@4 0:0-0|IgnoreSectEnd@13 80:0-13"},
    {"ignored: reference", QoXMLScanner_ignoreSect, u"<![ %e;[]]>", true, 10,
     "11 0: ", "IgnoreSectStart@5 90:5-5|Name@5 90:5-5|PEReference@6 61:4-6|IgnoreSectEnd@10 80:0-10"},
    {"ignored: neither keyword nor blank", QoXMLScanner_ignoreSect, u"<![x", false, 0,
     "3 ignoreSect: \"%\" \"IGNORE\" S", ""},
    {"ignored: blank, then neither", QoXMLScanner_ignoreSect, u"<![ x", false, 0,
     "4 ignoreSect: \"%\" \"IGNORE\"", ""},
    {"ignored: not a section", QoXMLScanner_ignoreSect, u"<[", false, 0, "1 ignoreSect: \"!\"", ""},

    {"include: empty", QoXMLScanner_includeSect, u"<![INCLUDE[]]>", true, 13,
     "14 0: ", "IncludeSectStart@4 0:0-0|IncludeSectEnd@13 40:0-13"},
    {"include: declaration and reference", QoXMLScanner_includeSect, u"<![ INCLUDE [<!ELEMENT a EMPTY>%p;]]>",
     true, 36, "37 0: ",
     "IncludeSectStart@5 0:0-0|ElementDeclStart@16 0:0-0|Name@23 90:23-23|ContentSpecStart@25 "
     "90:23-23|ContentSpecEnd@29 77:25-29|ElementDeclEnd@30 9:13-30|Name@32 90:32-32|PEReference@33 "
     "61:31-33|IncludeSectEnd@36 40:0-36"},
    {"include: lower case", QoXMLScanner_includeSect, u"<![include[]]>", false, 0,
     "3 includeSect: \"INCLUDE\" S", ""},
    {"include: lower case after a blank", QoXMLScanner_includeSect, u"<![ include[]]>", false, 0,
     "4 includeSect: \"INCLUDE\"", ""},
    {"include: IGNORE", QoXMLScanner_includeSect, u"<![IGNORE[]]>", false, 0, "4 includeSect: \"N\"", ""},
    {"include: reference as keyword", QoXMLScanner_includeSect, u"<![%p;[]]>", false, 0,
     "3 includeSect: \"INCLUDE\" S", ""},
    {"include: open at the end", QoXMLScanner_includeSect, u"<![INCLUDE[<!ELEMENT a EMPTY>", false, 0,
     "29 includeSect: " ITEM_TOKENS " \"]]>\" S includeSect",
     "IncludeSectStart@4 0:0-0|ElementDeclStart@14 0:0-0|Name@21 90:21-21|ContentSpecStart@23 "
     "90:21-21|ContentSpecEnd@27 77:23-27|ElementDeclEnd@28 9:11-28"},
    {"include: stray letter", QoXMLScanner_includeSect,
     u"<![INCLUDE[<!ELEMENT a EMPTY>x<!ELEMENT b EMPTY>]]>", false, 0,
     "29 includeSect: " ITEM_TOKENS " \"]]>\" S includeSect",
     "IncludeSectStart@4 0:0-0|ElementDeclStart@14 0:0-0|Name@21 90:21-21|ContentSpecStart@23 "
     "90:21-21|ContentSpecEnd@27 77:23-27|ElementDeclEnd@28 9:11-28"},
    {"include: nested include and ignore", QoXMLScanner_includeSect,
     u"<![INCLUDE[<![INCLUDE[<!ELEMENT a EMPTY>]]><![IGNORE[<!x>]]>]]>", true, 62, "63 0: ",
     "IncludeSectStart@4 0:0-0|IncludeSectStart@15 0:0-0|ElementDeclStart@25 0:0-0|Name@32 "
     "90:32-32|ContentSpecStart@34 90:32-32|ContentSpecEnd@38 77:34-38|ElementDeclEnd@39 "
     "9:22-39|IncludeSectEnd@42 40:11-42|IgnoreSectStart@47 73:11-42|IgnoreSectEnd@59 "
     "80:43-59|IncludeSectEnd@62 40:0-62"},
    {"include: broken declaration", QoXMLScanner_includeSect, u"<![INCLUDE[<!ELEMENT a (b]]>", false, 0,
     "25 children: \")\" \",\" \"|\"",
     "IncludeSectStart@4 0:0-0|ElementDeclStart@14 0:0-0|Name@21 90:21-21|ContentSpecStart@23 "
     "90:21-21|CpStart@24 90:21-21|Name@24 90:24-24|CpEnd@24 55:24-24"},
    {"include: no second ']'", QoXMLScanner_includeSect, u"<![INCLUDE[]x", false, 0, "12 includeSect: \"]\"",
     "IncludeSectStart@4 0:0-0"},
    {"include: no '>'", QoXMLScanner_includeSect, u"<![INCLUDE[]]x", false, 0, "13 includeSect: \">\"",
     "IncludeSectStart@4 0:0-0"},
};

class ConditionalSectionTable : public testing::TestWithParam<ProductionCase>
{
};
// conditionalSect chooses by the letter after 'I': 'G' leads to the ignored section, 'N' to the
// included one, and another letter fails at that place, as "<![IX[]]>" does at 4. A parameter
// reference in place of the keyword is read as an ignored section. So "<![%e;[<!ELEMENT a
// EMPTY>]]>" matches up to 27 without an event for the declaration inside.
TEST_P(ConditionalSectionTable, EventsPositionAndFailureAtEveryWindow)
{
    // The rows also call the two specific productions directly. "<![INCLUDE[]]>" matches up to 13
    // through conditionalSect and includeSect, but ignoreSect refuses it at 4, where it wants 'G'.
    CheckProductionCase(GetParam());
}
INSTANTIATE_TEST_SUITE_P(ExternalSubsets, ConditionalSectionTable, testing::ValuesIn(sectionCases), CaseName);

// The ignored text itself: where the scan stops and whether it matched. It records nothing.
const ProductionCase ignoredTextCases[] = {
    {"text before the end", QoXMLScanner_ignoreSectContents, u"abc]]>", true, 2, "none", ""},
    {"end at once", QoXMLScanner_ignoreSectContents, u"]]>", false, 0, "none", ""},
    {"nothing", QoXMLScanner_ignoreSectContents, u"", false, 0, "none", ""},
    {"nested pair, then the end", QoXMLScanner_ignoreSectContents, u"<![ ]]> x]]>", true, 8, "none", ""},
    {"closed nested pair at the end of input", QoXMLScanner_ignoreSectContents, u"<![ ]]>", true, 6, "none",
     ""},
    {"open nested section", QoXMLScanner_ignoreSectContents, u"<![", false, 3, "none", ""},
    {"'<![' in a would-be literal", QoXMLScanner_ignoreSectContents, u"'<!['", false, 5, "none", ""},
    {"not a character", QoXMLScanner_ignoreSectContents, u"a\x01]]>", true, 0, "none", ""},
    {"three brackets", QoXMLScanner_ignoreSectContents, u"]]]>", true, 0, "none", ""},
    {"'<!' before '<!['", QoXMLScanner_ignoreSectContents, u"<!<![x]]>]]>", true, 8, "none", ""},
    {"']]' then a bracket run", QoXMLScanner_ignoreSectContents, u"]] ]]>", true, 2, "none", ""},
    {"surrogate pair", QoXMLScanner_ignoreSectContents, u"a\xD83D\xDE00]]>", true, 2, "none", ""},
    {"lone surrogate", QoXMLScanner_ignoreSectContents, u"a\xD800]]>", true, 0, "none", ""},
};

// For these rows the position is the last ignored code unit, not the end of a section: "abc]]>"
// gives 2, and the brackets are left for the caller. Empty ignored text counts as no match, so
// "]]>" gives false at 0. A nested section that is still open when the input ends also gives
// false, but with the position at the end of the input: 3 for "<![". Code that calls this
// production can't rely on the position being put back after a failure.
class IgnoredTextTable : public testing::TestWithParam<ProductionCase>
{
};
// Nested pairs are balanced: in "<![ ]]> x]]>" the first "]]>" closes the inner section at 6, the
// scan goes on to x at 8, and the second "]]>" stops it. Quotes and comment marks give no
// protection, so a "<![" between them opens a level as well. In "]]]>" the first bracket is text
// and the end starts at 1. A control character or a lone surrogate stops the scan in front of it,
// still with a match for the text before.
TEST_P(IgnoredTextTable, StopsBeforeTheClosingBrackets)
{
    // The expected failure text "none" stands for an empty record; the calling production reports
    // the failure, as the rows with IGNORED_END show.
    CheckProductionCase(GetParam());
}
INSTANTIATE_TEST_SUITE_P(ExternalSubsets, IgnoredTextTable, testing::ValuesIn(ignoredTextCases), CaseName);

// Inside an external subset a declaration that breaks after a reference is skipped to its '>' and the
// run goes on after it.
const DeclarationCase recoveredCases[] = {
    {"recovered declaration, then the next", QoXMLScanner_extSubsetDecl,
     u"<!ATTLIST e a (x %v;) #IMPLIED><!ATTLIST f>", true, 42, "43 extSubsetDecl: " NEXT_ITEM,
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15|Name@18 90:18-18|PEReference@19 61:17-19|SkipToMarkupBoundary@20 "
     "0:17-19|AttlistDeclEnd@30 34:0-30|AttlistDeclStart@33 19:0-30|Name@41 90:41-41|AttlistDeclEnd@42 "
     "34:31-42",
     0, 0, QoXMLScannerState::FlagResynchronised, QoXMLScannerState::DeclAttlist},
    {"recovered inside an include section", QoXMLScanner_includeSect,
     u"<![INCLUDE[<!ATTLIST e a (x %v;) #IMPLIED>]]>", true, 44, "45 0: ",
     "IncludeSectStart@4 0:0-0|AttlistDeclStart@13 0:0-0|Name@21 90:21-21|AttDefStart@22 90:21-21|Name@23 "
     "90:23-23|EnumerationStart@25 90:23-23|Nmtoken@26 22:26-26|Name@29 90:29-29|PEReference@30 "
     "61:28-30|SkipToMarkupBoundary@31 0:28-30|AttlistDeclEnd@41 34:11-41|IncludeSectEnd@44 40:0-44",
     0, 1, QoXMLScannerState::FlagResynchronised, QoXMLScannerState::DeclNone},
};

// A DeclarationCase carries four more values than a ProductionCase. The last two are a flag and a
// declaration kind of QoXMLScannerState: both rows expect FlagResynchronised, the first with
// DeclAttlist and the second, where the section closes after the declaration, with DeclNone.
class SubsetRecoveryTable : public testing::TestWithParam<DeclarationCase>
{
};
// In the first row the reference "%v;" ends at 19 and the declaration breaks at the ')' that
// follows. SkipToMarkupBoundary is sent at 20, AttlistDeclEnd at the '>' at 30, and the next
// declaration is read from 31 to 42. The attribute definition that was open gets no end event.
// Without a reference before the break there is no such skip: "<!ELEMENT b (c" in the first table
// simply ends the run.
TEST_P(SubsetRecoveryTable, BrokenDeclarationAfterAReference)
{
    CheckDeclarationCase(GetParam());
}
INSTANTIATE_TEST_SUITE_P(ExternalSubsets, SubsetRecoveryTable, testing::ValuesIn(recoveredCases),
                         DeclarationCaseName);

// Wraps one element declaration in depth include sections. Each opening takes 11 code units and
// each end 3, so the section at level n, counted from 0, starts at index 11 * n.
std::u16string NestedIncludes(int depth)
{
    std::u16string text;
    for (int i = 0; i < depth; ++i)
        text += u"<![INCLUDE[";
    // The innermost section holds a real declaration, so the text is an ordinary DTD at any depth.
    text += u"<!ELEMENT a EMPTY>";
    for (int i = 0; i < depth; ++i)
        text += u"]]>";
    return text;
}

// Nesting is bounded by the scanner's shared recursion depth, so a crafted DTD ends with an error long
// before a worker thread's stack would run out.
TEST(QoXMLScanner_extSubset, DeepIncludeNestingEndsWithTheRecursionLimit)
{
    // 10000 levels are far beyond the limit, so the input can't pass by a small change of the
    // limit.
    const std::u16string deep = NestedIncludes(10000);
    // Starts as true so that the check below fails if the lambda does not run.
    bool parsed = true;
    // Filled inside the lambda, because the driver that owns the last error is gone when the
    // lambda returns.
    QoXMLScannerError error;
    // 4u << 20 is 4194304, the stack size requested for the parse. If the depth limit did not stop
    // the recursion, this nesting would have to fit into that stack.
    RunWithStack(4u << 20,
                 [&]
                 {
                     QoXMLScannerDriver driver(false);
                     parsed = driver.ParseStringIntoXMLDataByKind(
                         nullptr, deep.c_str(), QoXMLScannerDriver::ModeExternalSubset, nullptr, true, false);
                     // The parse reports the limit through its result and the last error; a direct
                     // call of a production throws, as the includeSect test shows.
                     error = driver.GetLastError();
                 });
    EXPECT_FALSE(parsed);
    EXPECT_EQ(error.kind, QoXMLScannerError::KindRecursionLimit);
    // 1500 openings of 11 code units have been read, so the error stands at 16500, the start of
    // the 1501st section.
    EXPECT_EQ(error.position, 1500u * 11);
    // The text is checked as well as the kind, since the message is built separately from the
    // record.
    QoString message;
    error.GetMessageText(message);
    EXPECT_NE(std::u16string(message.View()).find(u"Recursion limit reached"), std::u16string::npos);

    // Up to the limit the nesting is an ordinary DTD.
    QoXMLScannerDriver driver(false);
    // Exactly 1500 levels pass, so the limit is inclusive. Together with the error position above
    // this pins the boundary from both sides; a change of the limit has to change both numbers.
    const std::u16string allowed = NestedIncludes(1500);
    EXPECT_TRUE(driver.ParseStringIntoXMLDataByKind(
        nullptr, allowed.c_str(), QoXMLScannerDriver::ModeExternalSubset, nullptr, true, false));
}

// The include production counts its own level too.
TEST(QoXMLScanner_includeSect, CountsItsOwnLevelAndGivesItBack)
{
    // The production is called without a driver, so that the test can set the depth counter before
    // the call.
    QoXMLScannerState state;
    state.Init(MakeInput(u"<![INCLUDE[]]>", {0, false}), nullptr);
    // The counter already stands at the limit, so the single section in the text is one level too
    // many.
    state.recursionDepth = QoXMLScannerState::RecursionLimit;
    uint64_t position = 0;
    EXPECT_THROW(QoXMLScanner_includeSect(&position, &state), QoXMLScannerError);
    // The level has to be given back when the call ends by an exception too. If it were not, a
    // state used again after an error would have fewer levels left.
    EXPECT_EQ(state.recursionDepth, QoXMLScannerState::RecursionLimit);
    // One free level is enough for a section without nested ones.
    state.recursionDepth = QoXMLScannerState::RecursionLimit - 1;
    // The same variable passes the start in and the end out, so it is set back before the second
    // call.
    position = 0;
    EXPECT_TRUE(QoXMLScanner_includeSect(&position, &state));
    // The normal return gives the level back as well; otherwise sections that merely follow one
    // another would use up the limit.
    EXPECT_EQ(state.recursionDepth, QoXMLScannerState::RecursionLimit - 1);
}
} // namespace

} // namespace qoxmlscanner_extsubsettest
