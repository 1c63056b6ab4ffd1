/*
 * Runs the attribute-list productions over single inputs and compares each run with an exact
 * expected trace: match result, end position, failure record with expected tokens, and the events
 * in order with the last match seen at each. Three tables of rows feed three parameterised suites,
 * and each suite's one test hands its row to a shared checking function. The first table gives no
 * starting state; the other two add flags and parameter-entity depth before the run, and flags and
 * declaration kind after it. A change that adds, drops or moves an event therefore fails here even
 * if the same text is still accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttDef.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttType.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttlistDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_DefaultDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EnumeratedType.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Enumeration.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_NotationType.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_StringType.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_TokenizedType.h"
#include "tests/Libs/QoXMLScanner/generated/DeclarationRun.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_attlistdecltest
{
// The attribute-list productions: events with their last matches, failure points and expected tokens,
// at every window; the nine productions run by number; parameter-entity references in the external
// subset and the resynchronisation after them.

using namespace scannertest;

namespace
{
// Positions are zero-based offsets in UTF-16 units, and a matching row gives the last unit
// matched, not one past it. The worked example has 29 units, so it ends at 28, while its failure
// record starts with 29, the first unit not consumed, and lists no token. An event reads as name,
// position, then the last match as production number and range: AttDefStart@11 still shows 10-10,
// left behind by the element name at 10. A failing row has 0 as its position, so the place of the
// error stands in the failure record.
const ProductionCase cases[] = {
    {"worked example", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA #IMPLIED>", true, 28, "29 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18|AttDefEnd@27 "
     "56:11-27|AttlistDeclEnd@28 34:0-28"},
    {"no definitions", QoXMLScanner_AttlistDecl, u"<!ATTLIST e>", true, 11,
     "12 0: ", "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttlistDeclEnd@11 34:0-11"},
    {"blank before the end", QoXMLScanner_AttlistDecl, u"<!ATTLIST e >", true, 12,
     "13 0: ", "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|AttlistDeclEnd@12 34:0-12"},
    {"two definitions", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA #IMPLIED b CDATA #IMPLIED >", true,
     46, "47 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18|AttDefEnd@27 56:11-27|AttDefStart@28 "
     "56:11-27|Name@29 90:29-29|StringType@35 29:31-35|TokenizedTypePrefix@36 83:31-35|DefaultDecl@37 "
     "83:31-35|AttDefEnd@44 56:28-44|AttDefStart@45 56:28-44|AttlistDeclEnd@46 34:0-46"},
    {"lower-case type", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a cdata #IMPLIED>", false, 0,
     "14 AttType: \"(\" \"CDATA\" \"ENTITIES\" \"ENTITY\" \"ID\" \"IDREF\" \"IDREFS\" \"NMTOKEN\" "
     "\"NMTOKENS\" \"NOTATION\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12"},
    {"lower-case default", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA #implied>", false, 0,
     "21 DefaultDecl: \"R\" \"I\" \"F\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18"},
    {"IDREFS", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a IDREFS #REQUIRED>", true, 30, "31 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|TokenizedTypePrefix@16 90:12-12|TokenizedType@19 18:14-19|TokenizedTypePrefix@20 "
     "83:14-19|DefaultDecl@21 83:14-19|AttDefEnd@29 56:11-29|AttlistDeclEnd@30 34:0-30"},
    {"NMTOKEN", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a NMTOKEN #REQUIRED>", true, 31, "32 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|TokenizedTypePrefix@16 90:12-12|TokenizedType@20 18:14-20|TokenizedTypePrefix@21 "
     "83:14-20|DefaultDecl@22 83:14-20|AttDefEnd@30 56:11-30|AttlistDeclEnd@31 34:0-31"},
    {"ID", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a ID #REQUIRED>", true, 26, "27 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|TokenizedType@15 "
     "18:14-15|TokenizedTypePrefix@16 83:14-15|DefaultDecl@17 83:14-15|AttDefEnd@25 "
     "56:11-25|AttlistDeclEnd@26 34:0-26"},
    {"ENTITY ENTITIES NMTOKENS IDREF", QoXMLScanner_AttlistDecl,
     u"<!ATTLIST e a ENTITY #IMPLIED b ENTITIES #IMPLIED c NMTOKENS #IMPLIED d IDREF #IMPLIED>", true, 86,
     "87 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|TokenizedTypePrefix@16 90:12-12|TokenizedType@19 18:14-19|TokenizedTypePrefix@20 "
     "83:14-19|DefaultDecl@21 83:14-19|AttDefEnd@28 56:11-28|AttDefStart@29 56:11-28|Name@30 "
     "90:30-30|TokenizedTypePrefix@34 90:30-30|TokenizedType@39 18:32-39|TokenizedTypePrefix@40 "
     "83:32-39|DefaultDecl@41 83:32-39|AttDefEnd@48 56:29-48|AttDefStart@49 56:29-48|Name@50 "
     "90:50-50|TokenizedTypePrefix@54 90:50-50|TokenizedType@59 18:52-59|TokenizedTypePrefix@60 "
     "83:52-59|DefaultDecl@61 83:52-59|AttDefEnd@68 56:49-68|AttDefStart@69 56:49-68|Name@70 "
     "90:70-70|TokenizedTypePrefix@74 90:70-70|TokenizedType@76 18:72-76|TokenizedTypePrefix@77 "
     "83:72-76|DefaultDecl@78 83:72-76|AttDefEnd@85 56:69-85|AttlistDeclEnd@86 34:0-86"},
    {"IDR", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a IDR #IMPLIED>", false, 0, "17 TokenizedType: \"E\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|TokenizedTypePrefix@16 90:12-12"},
    {"ENTIT", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a ENTIT #IMPLIED>", false, 0,
     "19 TokenizedType: \"Y\" \"I\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|TokenizedTypePrefix@16 90:12-12"},
    {"IDX", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a IDX #IMPLIED>", false, 0, "16 AttDef: S",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12"},
    {"NX", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a NX #IMPLIED>", false, 0, "15 AttType: \"M\" \"O\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12"},
    {"empty enumeration", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a () #IMPLIED>", false, 0,
     "15 Enumeration: Nmtoken",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12"},
    {"bar then nothing", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a (x|) #IMPLIED>", false, 0,
     "17 Enumeration: Nmtoken",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15"},
    {"two tokens without bar", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a (x y) #IMPLIED>", false, 0,
     "17 Enumeration: \")\" \"|\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15"},
    {"blanks in enumeration", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a ( x | y ) #IMPLIED>", true, 32,
     "33 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@16 22:16-16|Nmtoken@20 22:20-20|EnumeratedTypeEnd@22 52:14-22|TokenizedTypePrefix@23 "
     "83:14-22|DefaultDecl@24 83:14-22|AttDefEnd@31 56:11-31|AttlistDeclEnd@32 34:0-32"},
    {"name tokens", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a (1|2.5|-x) '1'>", true, 28, "29 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15|Nmtoken@19 22:17-19|Nmtoken@22 22:21-22|EnumeratedTypeEnd@23 "
     "52:14-23|TokenizedTypePrefix@24 83:14-23|DefaultDecl@25 83:14-23|AttValueEnd@27 71:25-27|AttDefEnd@27 "
     "56:11-27|AttlistDeclEnd@28 34:0-28"},
    {"NOTATION without blank", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a NOTATION(n) #IMPLIED>", false, 0,
     "22 NotationType: S",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|NotationTypeStart@15 90:12-12"},
    {"NOTATION then no blank", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a NOTATION (n)#IMPLIED>", false, 0,
     "26 AttDef: S",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|NotationTypeStart@15 90:12-12|Name@24 90:24-24|EnumeratedTypeEnd@25 52:14-25"},
    {"NOTATION list", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a NOTATION ( n | m ) #IMPLIED>", true, 41,
     "42 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|NotationTypeStart@15 90:12-12|Name@25 90:25-25|Name@29 90:29-29|EnumeratedTypeEnd@31 "
     "52:14-31|TokenizedTypePrefix@32 83:14-31|DefaultDecl@33 83:14-31|AttDefEnd@40 "
     "56:11-40|AttlistDeclEnd@41 34:0-41"},
    {"enumeration then no blank", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a (x)#IMPLIED>", false, 0,
     "17 AttDef: S",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15|EnumeratedTypeEnd@16 52:14-16"},
    {"FIXED then quote", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA #FIXED\"y\">", false, 0,
     "26 DefaultDecl: S",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18"},
    {"FIXED value", QoXMLScanner_AttlistDecl, u"<!ATTLIST e c (x|y) #FIXED \"y\">", true, 30, "31 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15|Nmtoken@17 22:17-17|EnumeratedTypeEnd@18 52:14-18|TokenizedTypePrefix@19 "
     "83:14-18|DefaultDecl@20 83:14-18|DefaultDecl@27 83:14-18|AttValueEnd@29 71:20-29|AttDefEnd@29 "
     "56:11-29|AttlistDeclEnd@30 34:0-30"},
    {"value with <", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA 'a<b'>", false, 0,
     "22 AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18"},
    {"unterminated value", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA 'ab", false, 0,
     "23 AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18"},
    {"empty value", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA ''>", true, 22, "23 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18|AttValueEnd@21 71:20-21|AttDefEnd@21 "
     "56:11-21|AttlistDeclEnd@22 34:0-22"},
    {"references in a value", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA \"v&amp;&#33;&#x21;\">", true,
     39, "40 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18|ReferenceStart@22 83:14-18|Name@25 "
     "90:23-25|EntityRef@26 79:22-26|Reference@26 20:22-26|ReferenceStart@27 20:22-26|CharRef@31 "
     "42:27-31|Reference@31 20:27-31|ReferenceStart@32 20:27-31|CharRef@37 42:32-37|Reference@37 "
     "20:32-37|AttValueEnd@38 71:20-38|AttDefEnd@38 56:11-38|AttlistDeclEnd@39 34:0-39"},
    {"bad hex reference", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA '&#xZ;'>", false, 0,
     "24 CharRef: [0-9a-fA-F]",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18|ReferenceStart@21 83:14-18"},
    {"empty reference", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA '&;'>", false, 0,
     "22 Reference: \"#\" Name",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18|ReferenceStart@21 83:14-18"},
    {"unclosed reference", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA '&a'>", false, 0,
     "23 EntityRef: \";\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18|ReferenceStart@21 83:14-18|Name@22 "
     "90:22-22"},
    {"qualified names and white space", QoXMLScanner_AttlistDecl, u"<!ATTLIST\te:f\nx:a\rCDATA #IMPLIED>",
     true, 32, "33 0: ",
     "AttlistDeclStart@2 0:0-0|Name@12 90:10-12|AttDefStart@13 90:10-12|Name@16 90:14-16|StringType@22 "
     "29:18-22|TokenizedTypePrefix@23 83:18-22|DefaultDecl@24 83:18-22|AttDefEnd@31 "
     "56:13-31|AttlistDeclEnd@32 34:0-32"},
    {"reference in the internal subset", QoXMLScanner_AttlistDecl, u"<!ATTLIST e %p;>", false, 0,
     "12 AttlistDecl: \">\" Name", "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10"},
    {"wrong keyword letter", QoXMLScanner_AttlistDecl, u"<!ATTLYST e>", false, 0, "6 AttlistDecl: \"I\"",
     "AttlistDeclStart@2 0:0-0"},
    {"not markup", QoXMLScanner_AttlistDecl, u"x", false, 0, "0 AttlistDecl: \"<!ATTLIST\"", ""},
    {"no name", QoXMLScanner_AttlistDecl, u"<!ATTLIST >", false, 0, "10 AttlistDecl: Name",
     "AttlistDeclStart@2 0:0-0"},
    {"no default", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA>", false, 0, "19 AttDef: S",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18"},
    {"surrogate pair in a value", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA '\U0001F600'>", true, 24,
     "25 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18|AttValueEnd@23 71:20-23|AttDefEnd@23 "
     "56:11-23|AttlistDeclEnd@24 34:0-24"},
    {"lone surrogate in a value", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA '\xD800'>", false, 0,
     "21 AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18"},
    {"AttDef alone", QoXMLScanner_AttDef, u" c (x|y) #FIXED \"y\"", true, 18, "19 0: ",
     "AttDefStart@0 0:0-0|Name@1 90:1-1|EnumerationStart@3 90:1-1|Nmtoken@4 22:4-4|Nmtoken@6 "
     "22:6-6|EnumeratedTypeEnd@7 52:3-7|TokenizedTypePrefix@8 83:3-7|DefaultDecl@9 83:3-7|DefaultDecl@16 "
     "83:3-7|AttValueEnd@18 71:9-18|AttDefEnd@18 56:0-18"},
    {"AttDef without blank", QoXMLScanner_AttDef, u"c CDATA #IMPLIED", false, 0, "0 AttDef: S", ""},
    {"TokenizedType IDX", QoXMLScanner_TokenizedType, u"IDX", true, 1, "2 TokenizedType: \"R\"",
     "TokenizedType@1 18:0-1"},
    {"AttType IDX", QoXMLScanner_AttType, u"IDX", true, 1, "2 TokenizedType: \"R\"", ""},
    {"AttType IDREFS", QoXMLScanner_AttType, u"IDREFS ", true, 5,
     "6 0: ", "TokenizedTypePrefix@2 0:0-0|TokenizedTypePrefix@5 0:0-0|TokenizedType@5 18:0-5"},
    {"TokenizedType NMTOKENS", QoXMLScanner_TokenizedType, u"NMTOKENS", true, 7,
     "8 0: ", "TokenizedTypePrefix@2 0:0-0|TokenizedTypePrefix@7 0:0-0|TokenizedType@7 18:0-7"},
    {"TokenizedType CDATA", QoXMLScanner_TokenizedType, u"CDATA", false, 0,
     "0 TokenizedType: \"ENTITIES\" \"ENTITY\" \"ID\" \"IDREF\" \"IDREFS\" \"NMTOKEN\" \"NMTOKENS\"", ""},
    {"StringType", QoXMLScanner_StringType, u"CDATAx", true, 4, "5 0: ", "StringType@4 29:0-4"},
    {"EnumeratedType enumeration", QoXMLScanner_EnumeratedType, u"(a|b)", true, 4,
     "5 0: ", "EnumerationStart@0 0:0-0|Nmtoken@1 22:1-1|Nmtoken@3 22:3-3|EnumeratedTypeEnd@4 52:0-4"},
    {"EnumeratedType NOTATION", QoXMLScanner_EnumeratedType, u"NOTATION (a)", true, 11,
     "12 0: ", "NotationTypeStart@1 0:0-0|Name@10 90:10-10|EnumeratedTypeEnd@11 52:0-11"},
    {"Enumeration", QoXMLScanner_Enumeration, u"( a )", true, 4,
     "5 0: ", "EnumerationStart@0 0:0-0|Nmtoken@2 22:2-2"},
    {"NotationType", QoXMLScanner_NotationType, u"NOTATION (a|b)", true, 13,
     "14 0: ", "NotationTypeStart@1 0:0-0|Name@10 90:10-10|Name@12 90:12-12"},
    {"DefaultDecl FIXED", QoXMLScanner_DefaultDecl, u"#FIXED 'v'", true, 9,
     "10 0: ", "DefaultDecl@0 0:0-0|DefaultDecl@7 0:0-0|AttValueEnd@9 71:7-9"},
    {"DefaultDecl wrong letter", QoXMLScanner_DefaultDecl, u"#X", false, 0,
     "1 DefaultDecl: \"R\" \"I\" \"F\"", "DefaultDecl@0 0:0-0"},
};

// Rows run whole declarations first and then parts alone, because a part may match where the whole
// cannot. For IDX, TokenizedType alone matches ID, ends at 1 and keeps a record that an R could
// have followed at 2. In the declaration the same ID ends at 15, and AttDef then needs white space
// at 16 but meets the X, so that row fails with S as the expected token. A change to keyword
// matching has to keep both results.
class AttlistTable : public testing::TestWithParam<ProductionCase>
{
};
// Keywords with a common start are followed as far as the text allows, and the failure record
// shows where that stopped. IDR has its R at 16, so it does not fall back to ID but fails at 17
// wanting E, while ENTIT stops at 19 wanting Y or I. Window size matters for such inputs: a
// keyword may be cut at any unit, and neither the events nor the failure point may depend on where
// the cut falls.
TEST_P(AttlistTable, EventsPositionAndFailureAtEveryWindow)
{
    // White space is where nearly equal rows differ. (x)#IMPLIED closes its enumeration at 16 and
    // fails at 17, NOTATION(n) fails at 22 and #FIXED"y" at 26, each for a missing separator. A
    // blank before the closing '>' is optional, and there AttDefStart is raised at 11 although no
    // definition follows and the declaration ends at 12. AttDefStart is thus no proof that an
    // attribute is present; AttDefEnd marks a completed one.
    CheckProductionCase(GetParam());
}
// GoogleTest calls CaseName for the suffix of each test's name. It accepts letters, digits and
// underscores there and refuses duplicates, whereas the rows' own names hold blanks and signs such
// as '<', so give a new row a name that stays distinct once such signs are gone. A new case needs
// nothing beyond its row in the table; without this instantiation the test body would run on no
// row at all.
INSTANTIATE_TEST_SUITE_P(AttributeLists, AttlistTable, testing::ValuesIn(cases), CaseName);

// Marks that a parameter-entity reference has been taken in. Rows use it on both sides of a run:
// as a starting flag it stands for a reference that lies before the tested text, and as an
// expected flag it shows that the run took one itself or kept the mark it was given. Its effect at
// the start is plain from one input: the (x y) declaration matches through 28 with it and fails at
// 17 without it.
constexpr uint8_t Consumed = QoXMLScannerState::FlagPEConsumed;
// Marks that a broken declaration was skipped towards its '>'. The rows that stop at a '<' or at
// the end of the input expect it beside a failed match, so it tells that a skip began, not that it
// found an end. Code that reads this flag has to look at the match result as well.
constexpr uint8_t Skipped = QoXMLScannerState::FlagResynchronised;
// A skip depends on an earlier reference and leaves the mark of that reference in place, so no row
// expects Skipped without Consumed. Expecting both bits also catches a change that assigns the new
// flag over the old one instead of adding it.
constexpr uint8_t ConsumedAndSkipped = Consumed | Skipped;
// The declaration kind expected in the state after a run. It is expected where AttlistDecl ran
// without a skip, whether the declaration matched or failed. The value is 0 after a skip, even one
// that ended in failure, and also where AttDef or AttType ran alone, since setting the kind is not
// their work. The value thus follows from the skip and not from the verdict.
constexpr int32_t Attlist = QoXMLScannerState::DeclAttlist;

// A reference taken in before the declaration began (flag 0x08 already set) allows the
// resynchronisation as one taken inside it does; these need no reference production.
const DeclarationCase resynchronised[] = {
    {"broken enumeration is skipped to the '>'", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a (x y) #IMPLIED>",
     true, 28, "29 Enumeration: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15|SkipToMarkupBoundary@17 22:15-15|AttlistDeclEnd@28 34:0-28",
     Consumed, 0, ConsumedAndSkipped, 0},
    {"a quoted '>' does not end the skip", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a IDX \"a>b\" \"c\">",
     true, 27, "28 AttDef: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|SkipToMarkupBoundary@16 "
     "90:12-12|AttlistDeclEnd@27 34:0-27",
     Consumed, 0, ConsumedAndSkipped, 0},
    {"a '<' first ends the skip in a failure", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a (x y) <x>", false, 0,
     "20 Enumeration: \")\" \"|\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15|SkipToMarkupBoundary@17 22:15-15",
     Consumed, 0, ConsumedAndSkipped, 0},
    {"the end of the input ends the skip in a failure", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a (x y",
     false, 0, "18 Enumeration: \")\" \"|\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15|SkipToMarkupBoundary@17 22:15-15",
     Consumed, 0, ConsumedAndSkipped, 0},
    {"a declaration that matched is not resynchronised", QoXMLScanner_AttlistDecl, u"<!ATTLIST e>x>", true,
     11, "12 0: ", "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttlistDeclEnd@11 34:0-11", Consumed, 0,
     Consumed, Attlist},
    {"without a reference a broken declaration fails", QoXMLScanner_AttlistDecl,
     u"<!ATTLIST e a (x y) #IMPLIED>", false, 0, "17 Enumeration: \")\" \"|\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15",
     0, 0, 0, Attlist},
    {"the attribute definition alone does not resynchronise", QoXMLScanner_AttDef, u" a (x y) #IMPLIED>",
     false, 0, "6 Enumeration: \")\" \"|\"",
     "AttDefStart@0 0:0-0|Name@1 90:1-1|EnumerationStart@3 90:1-1|Nmtoken@4 22:4-4", Consumed, 0, Consumed,
     0},
};

// The last four values of a row are the flags and the parameter-entity depth before the run, then
// the flags and the declaration kind after it. This fixture is kept apart from the one for
// references although both take the same row type: GoogleTest runs every test body of a fixture on
// every table bound to it, so with one shared fixture each row of both tables would run twice.
class AttlistResynchronisation : public testing::TestWithParam<DeclarationCase>
{
};
// The skip begins where the parse broke and steps over quoted text as a whole. In the IDX row it
// starts at 16, passes the '>' at 20 because that lies within the quotes at 18 and 22, and ends at
// the '>' at 27. An unquoted '<' stops it in failure: with (x y) <x> it halts at 20 and does not
// go on to the '>' at 22, so markup that follows an unclosed declaration is not swallowed.
TEST_P(AttlistResynchronisation, SkipsToTheNextGreaterThan)
{
    // A skip also changes the failure record. When it succeeds, as for (x y) #IMPLIED>, the record
    // moves to 29 and loses its tokens but still names Enumeration. When the input ends after the
    // y, the record keeps the tokens wanted at the break, a closing bracket or a bar, but gives
    // 18, where the text ran out. The break itself was at 17, which is the position of the
    // SkipToMarkupBoundary event.
    CheckDeclarationCase(GetParam());
}
// Some rows here guard against skipping too much. With the flag set, a declaration that matched
// still stops at its own '>' at 11, although another one follows at 13. AttDef run alone fails at
// 6 with no skip, so the recovery is the work of AttlistDecl, and the parts it calls just report
// their failure. Moving the skip into a part would change that row.
INSTANTIATE_TEST_SUITE_P(AttributeLists, AttlistResynchronisation, testing::ValuesIn(resynchronised),
                         DeclarationCaseName);

// In the external subset (parameter-entity depth 1) a reference in a separator stands for the part of
// the declaration that the grammar expects next.
const DeclarationCase references[] = {
    {"reference for the element type name", QoXMLScanner_AttlistDecl, u"<!ATTLIST %e; a CDATA #IMPLIED>",
     true, 30, "31 0: ",
     "AttlistDeclStart@2 0:0-0|Name@11 90:11-11|PEReference@12 61:10-12|Name@14 90:14-14|StringType@20 "
     "29:16-20|TokenizedTypePrefix@21 83:16-20|DefaultDecl@22 83:16-20|AttDefEnd@29 "
     "56:0-29|AttlistDeclEnd@30 34:0-30",
     0, 1, Consumed, Attlist},
    {"reference for the type", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a %t; #IMPLIED>", true, 26, "27 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|Name@15 "
     "90:15-15|PEReference@16 61:14-16|DefaultDecl@18 0:14-16|AttDefEnd@25 56:11-25|AttlistDeclEnd@26 "
     "34:0-26",
     0, 1, Consumed, Attlist},
    {"reference for the attribute name", QoXMLScanner_AttlistDecl, u"<!ATTLIST e %a; CDATA #IMPLIED>", true,
     30, "31 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|Name@13 90:13-13|PEReference@14 61:12-14|AttDefStart@15 "
     "0:12-14|StringType@20 29:16-20|TokenizedTypePrefix@21 83:16-20|DefaultDecl@22 83:16-20|AttDefEnd@29 "
     "56:11-29|AttlistDeclEnd@30 34:0-30",
     0, 1, Consumed, Attlist},
    {"reference for the default", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a CDATA %d; b CDATA #IMPLIED>",
     true, 40, "41 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|Name@21 90:21-21|PEReference@22 61:20-22|TokenizedTypePrefix@23 0:20-22|Name@24 "
     "90:24-24|StringType@30 29:26-30|TokenizedTypePrefix@31 83:26-30|DefaultDecl@32 83:26-30|AttDefEnd@39 "
     "56:0-39|AttlistDeclEnd@40 34:0-40",
     0, 1, Consumed, Attlist},
    {"reference for the fixed value", QoXMLScanner_AttlistDecl,
     u"<!ATTLIST e a CDATA #FIXED %v; b CDATA #IMPLIED>", true, 47, "48 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|StringType@18 "
     "29:14-18|TokenizedTypePrefix@19 83:14-18|DefaultDecl@20 83:14-18|Name@28 90:28-28|PEReference@29 "
     "61:27-29|Name@31 90:31-31|StringType@37 29:33-37|TokenizedTypePrefix@38 83:33-37|DefaultDecl@39 "
     "83:33-37|AttDefEnd@46 56:0-46|AttlistDeclEnd@47 34:0-47",
     0, 1, Consumed, Attlist},
    {"reference for an enumerated value", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a (%v;|y) #IMPLIED>", true,
     30, "31 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Name@16 90:16-16|PEReference@17 61:15-17|Nmtoken@19 22:19-19|EnumeratedTypeEnd@20 "
     "52:14-20|TokenizedTypePrefix@21 83:14-20|DefaultDecl@22 83:14-20|AttDefEnd@29 "
     "56:11-29|AttlistDeclEnd@30 34:0-30",
     0, 1, Consumed, Attlist},
    {"reference after an enumerated value", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a (x %v;) #IMPLIED>",
     true, 30, "31 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|EnumerationStart@14 "
     "90:12-12|Nmtoken@15 22:15-15|Name@18 90:18-18|PEReference@19 61:17-19|SkipToMarkupBoundary@20 "
     "0:17-19|AttlistDeclEnd@30 34:0-30",
     0, 1, ConsumedAndSkipped, 0},
    {"reference after NOTATION", QoXMLScanner_AttlistDecl, u"<!ATTLIST e a NOTATION %n; #IMPLIED>", true, 35,
     "36 0: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 "
     "90:12-12|NotationTypeStart@15 90:12-12|Name@24 90:24-24|PEReference@25 "
     "61:23-25|SkipToMarkupBoundary@27 0:23-25|AttlistDeclEnd@35 34:0-35",
     0, 1, ConsumedAndSkipped, 0},
    {"keyword then a reference, quoted '>' skipped", QoXMLScanner_AttlistDecl,
     u"<!ATTLIST e a ID%p; \"a>b\" \"c\">", true, 29, "30 AttlistDecl: ",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|AttDefStart@11 90:10-10|Name@12 90:12-12|Name@17 "
     "90:17-17|PEReference@18 61:16-18|TokenizedTypePrefix@19 0:16-18|SkipToMarkupBoundary@20 "
     "0:16-18|AttlistDeclEnd@29 34:0-29",
     0, 1, ConsumedAndSkipped, 0},
    {"a matched declaration ends at its '>'", QoXMLScanner_AttlistDecl, u"<!ATTLIST %e; a CDATA #IMPLIED>]>",
     true, 30, "31 0: ",
     "AttlistDeclStart@2 0:0-0|Name@11 90:11-11|PEReference@12 61:10-12|Name@14 90:14-14|StringType@20 "
     "29:16-20|TokenizedTypePrefix@21 83:16-20|DefaultDecl@22 83:16-20|AttDefEnd@29 "
     "56:0-29|AttlistDeclEnd@30 34:0-30",
     0, 1, Consumed, Attlist},
    {"a skip that meets '<' fails", QoXMLScanner_AttlistDecl, u"<!ATTLIST e %p; <x>", false, 0,
     "16 AttType: \"(\" \"CDATA\" \"ENTITIES\" \"ENTITY\" \"ID\" \"IDREF\" \"IDREFS\" \"NMTOKEN\" "
     "\"NMTOKENS\" \"NOTATION\"",
     "AttlistDeclStart@2 0:0-0|Name@10 90:10-10|Name@13 90:13-13|PEReference@14 61:12-14|AttDefStart@15 "
     "0:12-14|SkipToMarkupBoundary@16 0:12-14",
     0, 1, ConsumedAndSkipped, 0},
    {"attribute definition alone: reference for the default", QoXMLScanner_AttDef, u" a CDATA %d;", false, 0,
     "12 0: -",
     "AttDefStart@0 0:0-0|Name@1 90:1-1|StringType@7 29:3-7|Name@10 90:10-10|PEReference@11 "
     "61:9-11|TokenizedTypePrefix@11 0:9-11",
     0, 1, Consumed, 0},
    {"attribute definition alone: reference for the name", QoXMLScanner_AttDef, u" %a; CDATA #IMPLIED", true,
     18, "19 0: ",
     "Name@2 90:2-2|PEReference@3 61:1-3|AttDefStart@4 0:1-3|StringType@9 29:5-9|TokenizedTypePrefix@10 "
     "83:5-9|DefaultDecl@11 83:5-9|AttDefEnd@18 56:0-18",
     0, 1, Consumed, 0},
    {"the type alone takes no reference", QoXMLScanner_AttType, u"(%v;|y)", false, 0,
     "1 Enumeration: Nmtoken", "EnumerationStart@0 0:0-0", 0, 1, 0, 0},
};

// Each row starts with no flags and depth 1, so an expected Consumed can come from the tested text
// alone. The first table gives no depth, and there <!ATTLIST e %p;> fails at 12, on the '%'. A
// reference raises events of its own: %e; at 10 to 12 gives Name@11 and then PEReference@12, so a
// reader of the events must not take that first Name for the element type.
class AttlistReferences : public testing::TestWithParam<DeclarationCase>
{
};
// The reference fills one place in the grammar and the parse goes on behind it. In e a %t;
// #IMPLIED it covers 14 to 16 as the type, so no type event appears and DefaultDecl comes next, at
// 18. With %d; as the default, the parse goes on to the name b at 24, and the two definitions
// together raise one AttDefStart, at 11, and one AttDefEnd, at 39. Counting these events does not
// count the attributes once references occur.
TEST_P(AttlistReferences, StandForWhatTheGrammarExpectsNext)
{
    // Where a reference does not fit the place it is taken for, the skip steps in. In (%v;|y) it
    // stands for the first value, and the whole declaration is parsed. In (x %v;) the parse breaks
    // on the closing bracket at 20 and skips to the '>'. Both rows match with 30 as their
    // position, so the result alone does not tell a full parse from a skipped one; the flags, the
    // declaration kind and the events do.
    CheckDeclarationCase(GetParam());
}
// Depth 1 is not enough for every production to take a reference. AttType alone stops on the '%'
// at 1 and leaves the flags at 0, though the same (%v;|y) is accepted inside a whole declaration.
// AttDef alone does take them: %a; for the name lets it match through 18. With %d; as the last
// text it fails at 12, where the input ends, yet Consumed stays set, so a failed run can still
// leave its mark in the state.
INSTANTIATE_TEST_SUITE_P(AttributeLists, AttlistReferences, testing::ValuesIn(references),
                         DeclarationCaseName);
} // namespace

} // namespace qoxmlscanner_attlistdecltest
