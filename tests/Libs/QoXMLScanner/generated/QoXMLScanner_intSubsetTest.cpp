/*
 * Runs the document type declaration, its internal subset and the declaration separator over short
 * texts and compares all that a run leaves behind. A row carries its function, text and expected
 * results, and the parameterised tests hand it to the shared checkers, so a new case is a new row.
 * The first table covers plain runs. The second uses the longer row type, which also gives the
 * flags and the parameter-entity depth at the start and the state at the end, because skipping a
 * broken declaration depends on them.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_DeclSep.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_doctypedecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_intSubset.h"
#include "tests/Libs/QoXMLScanner/generated/DeclarationRun.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_intsubsettest
{
// The document type declaration run by its number, the internal subset and the declaration
// separator: events with their last matches, where each stops and what the failure record holds.

using namespace scannertest;

namespace
{
// The position is the offset of the last unit taken: "<!DOCTYPE a>" has twelve units and ends at
// 11. A failed match reports 0, while a subset that takes nothing still matches and reports -1. An
// event reads name@offset, then the last match as production:start-end, with 0:0-0 before there is
// one. The failure record keeps the furthest point reached even after the position has gone back:
// "<!ATTLIST a>% p;" ends at 11, yet its record stands at 13, where a name was due.
const ProductionCase cases[] = {
    {"name only", QoXMLScanner_doctypedecl, u"<!DOCTYPE a>", true, 11,
     "12 0: ", "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@11 38:0-11"},
    {"empty subset", QoXMLScanner_doctypedecl, u"<!DOCTYPE a[]>", true, 13,
     "14 0: ", "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@13 38:0-13"},
    {"system ID and empty subset", QoXMLScanner_doctypedecl, u"<!DOCTYPE a SYSTEM \"x\"[]>", true, 24,
     "25 0: ",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|ExternalIDStart@12 90:10-10|SystemLiteral@21 "
     "30:19-21|ExternalID@21 78:12-21|DoctypeEnd@24 38:0-24"},
    {"blank before the end", QoXMLScanner_doctypedecl, u"<!DOCTYPE a >", true, 12,
     "13 0: ", "DoctypeStart@2 0:0-0|Name@10 90:10-10|DoctypeEnd@12 38:0-12"},
    {"system ID and blank", QoXMLScanner_doctypedecl, u"<!DOCTYPE a SYSTEM \"x\" >", true, 23, "24 0: ",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|ExternalIDStart@12 90:10-10|SystemLiteral@21 "
     "30:19-21|ExternalID@21 78:12-21|DoctypeEnd@23 38:0-23"},
    {"public ID", QoXMLScanner_doctypedecl, u"<!DOCTYPE a PUBLIC \"p\" \"s\">", true, 26, "27 0: ",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|ExternalIDStart@12 90:10-10|PubidLiteral@21 "
     "66:19-21|SystemLiteral@25 30:23-25|ExternalID@25 78:12-25|DoctypeEnd@26 38:0-26"},
    {"lower case", QoXMLScanner_doctypedecl, u"<!doctype a>", false, 0, "2 doctypedecl: \"D\"", ""},
    {"no blank after the keyword", QoXMLScanner_doctypedecl, u"<!DOCTYPEa>", false, 0, "9 doctypedecl: S",
     "DoctypeStart@2 0:0-0"},
    {"public ID without system literal", QoXMLScanner_doctypedecl, u"<!DOCTYPE a PUBLIC \"p\">", false, 0,
     "22 ExternalID: S",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|ExternalIDStart@12 90:10-10|PubidLiteral@21 66:19-21"},
    {"SYSTEM without literal", QoXMLScanner_doctypedecl, u"<!DOCTYPE a SYSTEM>", false, 0, "18 ExternalID: S",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|ExternalIDStart@12 90:10-10"},
    {"reference between declarations", QoXMLScanner_doctypedecl, u"<!DOCTYPE a [ %p; ]>", true, 19, "20 0: ",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|Name@15 90:15-15|PEReference@16 61:14-16|DoctypeEnd@19 38:0-19"},
    // A reference between declarations ends as a separator: the next declaration does not read its
    // record as a reference of its own.
    {"reference, then a parameter entity", QoXMLScanner_doctypedecl,
     u"<!DOCTYPE a [<!ENTITY % e \"x\">%e; <!ENTITY % f \"y\">]>", true, 52, "53 0: ",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|EntityDeclStart@16 90:10-10|PEDeclStart@22 90:10-10|Name@24 "
     "90:24-24|EntityValue@28 86:26-28|EntityDeclEnd@29 5:13-29|Name@31 90:31-31|PEReference@32 "
     "61:30-32|EntityDeclStart@37 23:30-32|PEDeclStart@43 23:30-32|Name@45 90:45-45|EntityValue@49 "
     "86:47-49|EntityDeclEnd@50 5:34-50|DoctypeEnd@52 38:0-52"},
    {"reference, then a general entity", QoXMLScanner_doctypedecl, u"<!DOCTYPE a [%e;<!ENTITY f \"y\">]>",
     true, 32, "33 0: ",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|Name@14 90:14-14|PEReference@15 61:13-15|EntityDeclStart@19 "
     "23:13-15|GEDecl@25 90:25-25|Name@25 90:25-25|EntityValue@29 86:27-29|EntityDeclEnd@30 "
     "5:16-30|DoctypeEnd@32 38:0-32"},
    {"reference before each other kind of declaration", QoXMLScanner_doctypedecl,
     u"<!DOCTYPE a [%e;<!ELEMENT a ANY>%e;<!ATTLIST a b CDATA #IMPLIED>%e;<!NOTATION n SYSTEM \"s\">]>", true,
     92, "93 0: ",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|Name@14 90:14-14|PEReference@15 61:13-15|ElementDeclStart@19 "
     "23:13-15|Name@26 90:26-26|ContentSpecStart@28 90:26-26|ContentSpecEnd@30 77:28-30|ElementDeclEnd@31 "
     "9:16-31|Name@33 90:33-33|PEReference@34 61:32-34|AttlistDeclStart@37 23:32-34|Name@45 "
     "90:45-45|AttDefStart@46 "
     "90:45-45|Name@47 90:47-47|StringType@53 29:49-53|TokenizedTypePrefix@54 83:49-53|DefaultDecl@55 "
     "83:49-53|AttDefEnd@62 56:46-62|AttlistDeclEnd@63 34:35-63|Name@65 90:65-65|PEReference@66 "
     "61:64-66|NotationDeclStart@69 23:64-66|Name@78 90:78-78|ExternalIDStart@80 90:78-78|SystemLiteral@89 "
     "30:87-89|ExternalID@89 78:80-89|NotationDeclEnd@90 36:67-90|DoctypeEnd@92 38:0-92"},
    {"reference in place of a content model", QoXMLScanner_doctypedecl, u"<!DOCTYPE a [ <!ELEMENT a %p;> ]>",
     false, 0, "26 contentspec: \"(\" \"ANY\" \"EMPTY\"",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|ElementDeclStart@17 90:10-10|Name@24 90:24-24"},
    {"subset not closed", QoXMLScanner_doctypedecl, u"<!DOCTYPE a [", false, 0,
     "13 doctypedecl: \"%\" \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\" "
     "\"]\" S",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
    {"text after the subset", QoXMLScanner_doctypedecl, u"<!DOCTYPE a [ ] x>", false, 0,
     "16 doctypedecl: \">\"", "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
    {"attribute list in the subset", QoXMLScanner_doctypedecl,
     u"<!DOCTYPE a [<!ATTLIST a b CDATA #IMPLIED>]>", true, 43, "44 0: ",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|AttlistDeclStart@15 90:10-10|Name@23 90:23-23|AttDefStart@24 "
     "90:23-23|Name@25 90:25-25|StringType@31 29:27-31|TokenizedTypePrefix@32 83:27-31|DefaultDecl@33 "
     "83:27-31|AttDefEnd@40 56:24-40|AttlistDeclEnd@41 34:13-41|DoctypeEnd@43 38:0-43"},
    {"broken declaration fails the whole", QoXMLScanner_doctypedecl, u"<!DOCTYPE a [<!ATTLIST a b CDATA>]>",
     false, 0, "32 AttDef: S",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|AttlistDeclStart@15 90:10-10|Name@23 90:23-23|AttDefStart@24 "
     "90:23-23|Name@25 90:25-25|StringType@31 29:27-31"},
    {"not a declaration", QoXMLScanner_doctypedecl, u"x", false, 0, "0 doctypedecl: \"<!DOCTYPE\"", ""},
    {"'<' only", QoXMLScanner_doctypedecl, u"<x", false, 0, "1 doctypedecl: \"!\"", ""},
    {"after the name", QoXMLScanner_doctypedecl, u"<!DOCTYPE a x>", false, 0,
     "12 doctypedecl: \">\" \"PUBLIC\" \"SYSTEM\" \"[\"", "DoctypeStart@2 0:0-0|Name@10 90:10-10"},
    {"comment and PI in the subset", QoXMLScanner_doctypedecl, u"<!DOCTYPE a [<!--c--><?p d?>]>", true, 29,
     "30 0: ",
     "DoctypeStart@2 0:0-0|Name@10 90:10-10|CommentStart@15 90:10-10|CommentEnd@20 47:13-20|PIStart@23 "
     "7:23-23|PITarget@23 7:23-23|PIData@25 35:25-25|PIEnd@27 35:21-27|DoctypeEnd@29 38:0-29"},
    {"empty input", QoXMLScanner_intSubset, u"", true, -1,
     "0 intSubset: \"%\" \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\" S",
     ""},
    {"subset end at once", QoXMLScanner_intSubset, u"]", true, -1,
     "0 intSubset: \"%\" \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\" S",
     ""},
    {"items", QoXMLScanner_intSubset, u" %p; <!ATTLIST a>\n<!--c--><?pi?>]", true, 31,
     "32 intSubset: \"%\" \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\" S",
     "Name@2 90:2-2|PEReference@3 61:1-3|AttlistDeclStart@7 23:4-4|Name@15 90:15-15|AttlistDeclEnd@16 "
     "34:5-16|CommentStart@20 23:17-17|CommentEnd@25 47:18-25|PIStart@29 7:28-29|PITarget@29 "
     "7:28-29|PIEnd@31 35:26-31"},
    {"reference, then a declaration", QoXMLScanner_intSubset, u"<!ENTITY % e \"x\">%e; <!ENTITY % f \"y\">]",
     true, 37,
     "38 intSubset: \"%\" \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\" S",
     "EntityDeclStart@3 0:0-0|PEDeclStart@9 0:0-0|Name@11 90:11-11|EntityValue@15 86:13-15|EntityDeclEnd@16 "
     "5:0-16|Name@18 90:18-18|PEReference@19 61:17-19|EntityDeclStart@24 23:20-20|PEDeclStart@30 "
     "23:20-20|Name@32 90:32-32|EntityValue@36 86:34-36|EntityDeclEnd@37 5:21-37"},
    {"blank after '%'", QoXMLScanner_intSubset, u"<!ATTLIST a>% p;", true, 11, "13 PEReference: Name",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttlistDeclEnd@11 34:0-11"},
    {"no ';' after the name", QoXMLScanner_intSubset, u"%p]", true, -1, "2 PEReference: \";\"",
     "Name@1 90:1-1"},
    {"conditional section", QoXMLScanner_intSubset, u" <![INCLUDE[]]>", true, 0,
     "3 markupdecl: \"-\" \"A\" \"E\" \"N\"", ""},
    {"broken declaration after a complete one", QoXMLScanner_intSubset, u"<!ATTLIST a><!ATTLIST b c (x>",
     true, 11, "28 Enumeration: \")\" \"|\" S",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttlistDeclEnd@11 34:0-11|AttlistDeclStart@14 "
     "19:0-11|Name@22 90:22-22|AttDefStart@23 90:22-22|Name@24 90:24-24|EnumerationStart@26 "
     "90:24-24|Nmtoken@27 22:27-27"},
    {"reference in a declaration", QoXMLScanner_intSubset, u"<!ATTLIST a %p;>", true, -1,
     "12 AttlistDecl: \">\" Name", "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10"},
    {"white space", QoXMLScanner_DeclSep, u" \t\r\nx", true, 3, "4 0: ", ""},
    {"reference", QoXMLScanner_DeclSep, u"%p; ", true, 2, "3 0: ", "Name@1 90:1-1|PEReference@2 61:0-2"},
    {"neither", QoXMLScanner_DeclSep, u"x", false, 0, "0 DeclSep: \"%\" S", ""},
    {"no name", QoXMLScanner_DeclSep, u"% p;", false, 0, "1 PEReference: Name", ""},
    {"no ';'", QoXMLScanner_DeclSep, u"%p ", false, 0, "2 PEReference: \";\"", "Name@1 90:1-1"},
};

// Adds nothing to the GoogleTest base class and serves only to tie the row type to the suite. The
// subset and the declaration differ on broken content: the subset still matches up to its last
// complete item, while the declaration around it fails as a whole, because its "]" and ">" are
// then not reached.
class SubsetTable : public testing::TestWithParam<ProductionCase>
{
};
// The last matches inside the event strings matter as much as the event names. After "%e;" at
// 30-32 the next declaration starts with 23:30-32 and no longer with the reference's own 61:30-32,
// which shows that the reference was closed as a separator. Blanks differ too: the subset run
// alone records one as a match of its own (23:20-20), while the declaration passes over it and
// leaves the last match as it was.
TEST_P(SubsetTable, EventsPositionAndFailureAtEveryWindow)
{
    // Events are compared in full, including those of an item that is later given up. "%p]" takes
    // nothing, yet its Name event stays in the expected string.
    CheckProductionCase(GetParam());
}
// GoogleTest wants parameter names that are unique within an instantiation and made of letters,
// digits and underscores. The row names hold blanks and quotes, so they go through CaseName, and
// two rows should not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(DocumentTypeSubsets, SubsetTable, testing::ValuesIn(cases), CaseName);

// With the parameter-entity depth above 0 (as for an external subset) a declaration that breaks after a
// reference is recovered and the subset goes on after it; one whose skip meets '<' ends the subset.
constexpr uint8_t Skipped = QoXMLScannerState::FlagResynchronised;
// Expected when the skip finds no '>' to close the declaration. The consumed flag is cleared by a
// declaration that closes, so here it is still set beside the skip flag. In a recovered
// declaration only the skip flag is left, and it outlasts a following declaration that reads
// normally.
constexpr uint8_t ConsumedAndSkipped = QoXMLScannerState::FlagPEConsumed | Skipped;

// The last four columns are the flags at the start, the depth, the flags at the end and the
// declaration kind left on record. In the first row the skip starts at 20, just after "%v;", and
// closes at the '>' at 30. The next declaration then reads normally up to 42 and leaves
// DeclAttlist. In the second row the skip starts at 28 on a '<', so nothing closes: the subset
// falls back to 11, the end of its first declaration, the kind is 0, and the third declaration is
// not read.
const DeclarationCase recovered[] = {
    {"recovered declaration, then the next", QoXMLScanner_intSubset,
     u"<!ATTLIST e a (x %v;) #IMPLIED><!ATTLIST f>]", true, 42,
     "43 intSubset: \"%\" \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\" S",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15|Name@18 90:18-18|PEReference@19 61:17-19|SkipToMarkupBoundary@20 "
     "0:17-19|AttlistDeclEnd@30 34:0-30|AttlistDeclStart@33 19:0-30|Name@41 90:41-41|AttlistDeclEnd@42 "
     "34:31-42",
     0, 1, Skipped, QoXMLScannerState::DeclAttlist},
    {"recovery that meets '<'", QoXMLScanner_intSubset, u"<!ATTLIST f><!ATTLIST e %p; <!ATTLIST f>]", true,
     11, "28 AttlistDecl: \">\" Name",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttlistDeclEnd@11 34:0-11|AttlistDeclStart@14 "
     "19:0-11|Name@22 90:22-22|Name@25 90:25-25|PEReference@26 61:24-26|AttDefStart@27 "
     "0:24-26|SkipToMarkupBoundary@28 0:24-26",
     0, 1, ConsumedAndSkipped, 0},
};

// Kept apart from the other suite because its rows are of another type, and a GoogleTest fixture
// takes a single parameter type.
class SubsetRecovery : public testing::TestWithParam<DeclarationCase>
{
};
// In both rows the subset itself matches, so the result alone does not tell a recovered
// declaration from an abandoned one. The difference shows in the position, in the flags and in
// whether an AttlistDeclEnd follows SkipToMarkupBoundary.
TEST_P(SubsetRecovery, BrokenDeclarationAfterAReference)
{
    // The row brings its own starting flags and depth. The depth of 1 matters: in the table above,
    // "<!ATTLIST a %p;>" stops at the '%' at 12 with no skip event.
    CheckDeclarationCase(GetParam());
}
// The prefix is the same as for the first table. The suite name keeps the two sets of tests apart,
// so it must stay different.
INSTANTIATE_TEST_SUITE_P(DocumentTypeSubsets, SubsetRecovery, testing::ValuesIn(recovered),
                         DeclarationCaseName);
} // namespace

} // namespace qoxmlscanner_intsubsettest
