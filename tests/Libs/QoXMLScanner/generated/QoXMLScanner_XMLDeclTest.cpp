/*
 * Checks the scanner's declaration productions from three sides. A table of inputs fixes the
 * result, end position, failure record and builder events of each production called directly, and
 * two smaller tests tie the productions to the numbers under which they record their matches and
 * are looked up. The last test goes through the whole driver instead, parsing a small document and
 * comparing the tree built from it. The production numbers link these parts: the 13 in an event
 * record, in the last match and in the lookup table is the same VersionNum, so renumbering a
 * production means changing all three.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EncName.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EncodingDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Eq.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_SDDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_TextDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_VersionInfo.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_VersionNum.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_XMLDecl.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"
#include "tests/Libs/xmldata/src/DataBuilderTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_xmldecltest
{
// The XML declaration, the text declaration and their parts (VersionInfo, EncodingDecl, SDDecl, Eq,
// VersionNum, EncName), each run alone over every kind of input.

using namespace scannertest;

namespace
{
// A row holds a label, the production, its input, whether it matches, the position after the call,
// the failure record and the events. Positions are indexes of the last matched character, so the
// 21 characters of the first row end at 20, and rejected rows expect 0, where they began. In
// "VersionNum@17 13:15-17" the event comes at index 17 and the last match is production 13 over
// indexes 15 to 17, the text 1.0. The start events show 0:0-0 because nothing has matched yet. "21
// 0: " is a failure record just past the match that names no production and no tokens.
const ProductionCase declCases[] = {
    // Complete declarations: the events in order, with the spans the builders read.
    {"version only, between apostrophes", QoXMLScanner_XMLDecl, u"<?xml version='1.0'?>", true, 20,
     "21 0: ", "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|XMLDeclEnd@20 12:0-20"},
    {"version, encoding and standalone", QoXMLScanner_XMLDecl,
     u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", true, 54, "55 0: ",
     "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|EncName@34 68:30-34|"
     "EncodingDecl@35 21:19-35|Standalone@52 51:36-52|XMLDeclEnd@54 12:0-54"},
    {"blanks around '=' and before '?>', mixed quotes", QoXMLScanner_XMLDecl,
     u"<?xml version = \"1.0\" encoding= 'x' ?>", true, 37, "38 0: ",
     "XMLDeclStart@2 0:0-0|VersionNum@19 13:17-19|VersionInfo@20 48:5-20|EncName@33 68:33-33|"
     "EncodingDecl@34 21:21-34|XMLDeclEnd@37 12:0-37"},
    {"standalone without encoding, tabs and newlines as blanks", QoXMLScanner_XMLDecl,
     u"<?xml\tversion='1.0'\n\r standalone='no'?>", true, 38, "39 0: ",
     "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|Standalone@36 51:19-36|"
     "XMLDeclEnd@38 12:0-38"},
    {"version 2.0 is only a form", QoXMLScanner_XMLDecl, u"<?xml version='2.0'?>", true, 20,
     "21 0: ", "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|XMLDeclEnd@20 12:0-20"},
    {"version abc is only a form", QoXMLScanner_XMLDecl, u"<?xml version='abc'?>", true, 20,
     "21 0: ", "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|XMLDeclEnd@20 12:0-20"},

    // Failure points of the XML declaration.
    {"not '<'", QoXMLScanner_XMLDecl, u"x", false, 0, "0 XMLDecl: \"<?xml\"", ""},
    {"upper-case XML", QoXMLScanner_XMLDecl, u"<?XML version='1.0'?>", false, 0, "2 XMLDecl: \"x\"", ""},
    {"'<?xm' then something else", QoXMLScanner_XMLDecl, u"<?xmL version='1.0'?>", false, 0,
     "4 XMLDecl: \"l\"", "XMLDeclStart@2 0:0-0"},
    {"no blank after '<?xml'", QoXMLScanner_XMLDecl, u"<?xml?>", false, 0, "5 VersionInfo: S",
     "XMLDeclStart@2 0:0-0"},
    {"blank but no 'version'", QoXMLScanner_XMLDecl, u"<?xml encoding='x'?>", false, 0,
     "6 VersionInfo: \"version\"", "XMLDeclStart@2 0:0-0"},
    {"misspelt keyword", QoXMLScanner_XMLDecl, u"<?xml verson='1.0'?>", false, 0, "10 VersionInfo: \"i\"",
     "XMLDeclStart@2 0:0-0"},
    {"keyword without '='", QoXMLScanner_XMLDecl, u"<?xml version?>", false, 0, "13 Eq: \"=\" S",
     "XMLDeclStart@2 0:0-0"},
    {"blank after the keyword, no '='", QoXMLScanner_XMLDecl, u"<?xml version 1.0?>", false, 0,
     "14 Eq: \"=\"", "XMLDeclStart@2 0:0-0"},
    {"no quote after '='", QoXMLScanner_XMLDecl, u"<?xml version=1.0?>", false, 0,
     "14 VersionInfo: \"\"\" \"'\" S", "XMLDeclStart@2 0:0-0"},
    {"no quote after '=' and a blank", QoXMLScanner_XMLDecl, u"<?xml version= 1.0?>", false, 0,
     "15 VersionInfo: \"\"\" \"'\"", "XMLDeclStart@2 0:0-0"},
    {"empty version", QoXMLScanner_XMLDecl, u"<?xml version=''?>", false, 0, "15 VersionInfo: VersionNum",
     "XMLDeclStart@2 0:0-0"},
    {"apostrophe closed by a double quote", QoXMLScanner_XMLDecl, u"<?xml version='1.0\"?>", false, 0,
     "18 VersionInfo: \"'\"", "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17"},
    {"encoding right after the version's quote", QoXMLScanner_XMLDecl, u"<?xml version='1.0'encoding='x'?>",
     false, 0, "19 XMLDecl: \"?>\" S", "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"something else after the version and a blank", QoXMLScanner_XMLDecl, u"<?xml version='1.0' x?>", false,
     0, "20 XMLDecl: \"?>\" \"encoding\" \"standalone\"",
     "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"misspelt encoding", QoXMLScanner_XMLDecl, u"<?xml version='1.0' encodin='x'?>", false, 0,
     "27 EncodingDecl: \"g\"", "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"encoding name starting with a digit", QoXMLScanner_XMLDecl, u"<?xml version='1.0' encoding='8bit'?>",
     false, 0, "30 EncodingDecl: EncName",
     "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"something else after the encoding and a blank", QoXMLScanner_XMLDecl,
     u"<?xml version='1.0' encoding='x' e?>", false, 0, "33 XMLDecl: \"?>\" \"standalone\"",
     "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|EncName@30 68:30-30|"
     "EncodingDecl@31 21:19-31"},
    {"standalone Yes", QoXMLScanner_XMLDecl, u"<?xml version='1.0' standalone='Yes'?>", false, 0,
     "32 SDDecl: \"no\" \"yes\"", "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"standalone ye", QoXMLScanner_XMLDecl, u"<?xml version='1.0' standalone='ye'?>", false, 0,
     "34 SDDecl: \"s\"", "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"standalone before encoding", QoXMLScanner_XMLDecl,
     u"<?xml version='1.0' standalone='no' encoding='x'?>", false, 0, "36 XMLDecl: \"?>\"",
     "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|Standalone@34 51:19-34"},
    {"standalone followed by neither blank nor '?'", QoXMLScanner_XMLDecl,
     u"<?xml version='1.0' standalone='no'x?>", false, 0, "35 XMLDecl: \"?>\" S",
     "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|Standalone@34 51:19-34"},
    {"'?' not followed by '>'", QoXMLScanner_XMLDecl, u"<?xml version='1.0'?x", false, 0, "20 XMLDecl: \">\"",
     "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"end of input inside", QoXMLScanner_XMLDecl, u"<?xml version='1.0'", false, 0, "19 XMLDecl: \"?>\" S",
     "XMLDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},

    // The text declaration: the encoding is required, the version optional, no standalone value.
    {"text declaration, encoding only", QoXMLScanner_TextDecl, u"<?xml encoding='UTF-8'?>", true, 23,
     "24 0: ", "TextDeclStart@2 0:0-0|EncName@20 68:16-20|EncodingDecl@21 21:5-21|TextDeclEnd@23 15:0-23"},
    {"text declaration, version and encoding", QoXMLScanner_TextDecl, u"<?xml version='1.0' encoding='x' ?>",
     true, 34, "35 0: ",
     "TextDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18|EncName@30 68:30-30|"
     "EncodingDecl@31 21:19-31|TextDeclEnd@34 15:0-34"},
    {"text declaration, not '<'", QoXMLScanner_TextDecl, u"x", false, 0, "0 TextDecl: \"<?xml\"", ""},
    {"text declaration, no blank", QoXMLScanner_TextDecl, u"<?xml?>", false, 0, "5 TextDecl: S",
     "TextDeclStart@2 0:0-0"},
    {"text declaration, nothing after the blank", QoXMLScanner_TextDecl, u"<?xml ?>", false, 0,
     "6 TextDecl: \"encoding\" \"version\"", "TextDeclStart@2 0:0-0"},
    {"text declaration, version and no encoding, no blank", QoXMLScanner_TextDecl, u"<?xml version='1.0'?>",
     false, 0, "19 EncodingDecl: S", "TextDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"text declaration, version and no encoding, a blank", QoXMLScanner_TextDecl, u"<?xml version='1.0' ?>",
     false, 0, "20 EncodingDecl: \"encoding\"",
     "TextDeclStart@2 0:0-0|VersionNum@17 13:15-17|VersionInfo@18 48:5-18"},
    {"text declaration with a standalone value", QoXMLScanner_TextDecl,
     u"<?xml encoding='x' standalone='yes'?>", false, 0, "19 TextDecl: \"?>\"",
     "TextDeclStart@2 0:0-0|EncName@16 68:16-16|EncodingDecl@17 21:5-17"},
    {"text declaration, neither blank nor '?' after the encoding", QoXMLScanner_TextDecl,
     u"<?xml encoding='x'x?>", false, 0, "18 TextDecl: \"?>\" S",
     "TextDeclStart@2 0:0-0|EncName@16 68:16-16|EncodingDecl@17 21:5-17"},

    // The parts alone: own scope, a blank first, the empty expectation after the closing quote.
    {"VersionInfo alone", QoXMLScanner_VersionInfo, u" version=\"1.0\"", true, 13,
     "14 0: ", "VersionNum@12 13:10-12|VersionInfo@13 48:0-13"},
    {"VersionInfo without its blank", QoXMLScanner_VersionInfo, u"version='1'", false, 0, "0 VersionInfo: S",
     ""},
    {"VersionInfo, another keyword", QoXMLScanner_VersionInfo, u" x", false, 0, "1 VersionInfo: \"version\"",
     ""},
    {"EncodingDecl alone", QoXMLScanner_EncodingDecl, u"\nencoding = 'a-b.c_d9'", true, 21,
     "22 0: ", "EncName@20 68:13-20|EncodingDecl@21 21:0-21"},
    {"EncodingDecl without its blank", QoXMLScanner_EncodingDecl, u"encoding='x'", false, 0,
     "0 EncodingDecl: S", ""},
    {"EncodingDecl, another keyword", QoXMLScanner_EncodingDecl, u" standalone='no'", false, 0,
     "1 EncodingDecl: \"encoding\"", ""},
    {"SDDecl alone", QoXMLScanner_SDDecl, u" standalone=\"no\"", true, 15, "16 0: ", "Standalone@15 51:0-15"},
    {"SDDecl, another keyword", QoXMLScanner_SDDecl, u" encoding='x'", false, 0, "1 SDDecl: \"standalone\"",
     ""},
    {"SDDecl, no 'o' after 'n'", QoXMLScanner_SDDecl, u" standalone='nx'", false, 0, "14 SDDecl: \"o\"", ""},
    {"Eq with blanks", QoXMLScanner_Eq, u" = x", true, 2, "3 0: ", ""},
    {"Eq without blanks: white space could follow", QoXMLScanner_Eq, u"=x", true, 0, "1 Eq: S", ""},
    {"Eq missing", QoXMLScanner_Eq, u"x", false, 0, "0 Eq: \"=\" S", ""},
    {"Eq missing after a blank", QoXMLScanner_Eq, u" x", false, 0, "1 Eq: \"=\"", ""},
    {"VersionNum: every allowed character", QoXMLScanner_VersionNum, u"1.0_a:b-cZ'", true, 9, "none",
     "VersionNum@9 13:0-9"},
    {"VersionNum: none", QoXMLScanner_VersionNum, u"'", false, 0, "0 VersionNum: -", ""},
    {"VersionNum: a blank is no version character", QoXMLScanner_VersionNum, u" 1", false, 0,
     "0 VersionNum: -", ""},
    {"EncName", QoXMLScanner_EncName, u"ISO-8859-1\"", true, 9, "10 0: ", "EncName@9 68:0-9"},
    {"EncName: UTF-16", QoXMLScanner_EncName, u"UTF-16", true, 5, "6 0: ", "EncName@5 68:0-5"},
    {"EncName: a digit first", QoXMLScanner_EncName, u"8bit", false, 0, "0 EncName: EncName", ""},
    {"EncName: a non-ASCII letter first", QoXMLScanner_EncName, u"\xE9t\xE9", false, 0, "0 EncName: EncName",
     ""},
};

// Adds nothing to the GoogleTest base class; it gives the table a suite name of its own and
// supplies GetParam() with one row per test. State added here would not carry from row to row,
// since GoogleTest builds a new fixture for each test.
class XMLDeclarationTable : public testing::TestWithParam<ProductionCase>
{
};

// Matching and recording a failure are not opposites, so both are compared in every row. Eq
// matches "=x" at 0 and still records "1 Eq: S", since a blank could have followed. Events are not
// taken back on failure either: with an apostrophe closed by a double quote, VersionNum is
// reported at 17, the failure is recorded at 18 and the position is back at 0. A change that
// delays events until the whole declaration has matched would break these rows.
TEST_P(XMLDeclarationTable, EventsPositionAndFailureAtEveryWindow)
{
    CheckProductionCase(GetParam());
}

// Without this line the TEST_P body would run for no row at all. ValuesIn takes the whole array,
// so a new row in declCases becomes a test without further registration. GoogleTest requires the
// names that CaseName yields to be distinct within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, XMLDeclarationTable, testing::ValuesIn(declCases), CaseName);

// The last match after a production that ran alone spans exactly its match.
TEST(XMLDeclaration, LastMatchOfTheProductionsAlone)
{
    // Inner productions record their matches too, so the last match is right only if the outermost
    // production writes its own after its parts. For " version='1'" VersionNum first records
    // production 13 over index 10; what must remain at the end is 48 over 0 to 11, which includes
    // the leading blank and the closing quote.
    struct Row
    {
        QoXMLScannerProductionFunction production;
        std::u16string text;
        // The number the production must leave in the last match, the same one by which the table
        // lookup below finds it.
        int32_t number;
        uint64_t start;
        // Inclusive, the index of the last matched character and not one past it: the five
        // characters of UTF-8 give 4, and Eq over " =  " gives 3 because the blanks after the sign
        // belong to the match.
        uint64_t end;
    } rows[] = {
        {QoXMLScanner_XMLDecl, u"<?xml version='1.0'?>", 12, 0, 20},
        {QoXMLScanner_TextDecl, u"<?xml encoding='x'?>", 15, 0, 19},
        {QoXMLScanner_VersionInfo, u" version='1'", 48, 0, 11},
        {QoXMLScanner_EncodingDecl, u" encoding='x'", 21, 0, 12},
        {QoXMLScanner_SDDecl, u" standalone='yes'", 51, 0, 16},
        {QoXMLScanner_Eq, u" =  ", 53, 0, 3},
        {QoXMLScanner_VersionNum, u"1.0", 13, 0, 2},
        {QoXMLScanner_EncName, u"UTF-8", 68, 0, 4},
    };
    for (const Row& r : rows)
    {
        const ProductionOutcome outcome = RunEverywhere(r.production, r.text);
        EXPECT_EQ(outcome.lastMatch.production, r.number);
        // The number is added to the message because two differing offsets would not tell which
        // row failed; the check above needs no such help, as it prints the expected number itself.
        EXPECT_EQ(outcome.lastMatch.start, r.start) << r.number;
        EXPECT_EQ(outcome.lastMatch.end, r.end) << r.number;
    }
}

// The productions of declarations are reached by their numbers.
TEST(XMLDeclaration, ReachedThroughTheProductionTable)
{
    // Code that starts a production by number, as the XPath tests do through the driver, depends
    // on this mapping. A swapped entry would run another grammar rule without any compile error,
    // since the functions share one type.
    const std::pair<int32_t, QoXMLScannerProductionFunction> rows[] = {
        {12, QoXMLScanner_XMLDecl},      {13, QoXMLScanner_VersionNum},  {15, QoXMLScanner_TextDecl},
        {21, QoXMLScanner_EncodingDecl}, {48, QoXMLScanner_VersionInfo}, {51, QoXMLScanner_SDDecl},
        {53, QoXMLScanner_Eq},           {68, QoXMLScanner_EncName},
    };
    // Function pointers are compared, which a failure message would show as bare addresses, so the
    // production number is streamed along with them.
    for (const auto& [number, function] : rows)
        EXPECT_EQ(GetProductionFunction(number), function) << number;
}
// The value of the standalone declaration reaches the document tree as written between the quotes,
// however much white space stands before the keyword (the data-tree builder once read it from a
// fixed offset and took "yes" for "no" after four blanks).
TEST(XMLDeclaration, StandaloneValueInTheTreeWhateverTheWhiteSpaceBefore)
{
    // The rows vary the blanks before the keyword from one to five, then use mixed white space
    // with blanks around the equals sign, and then put an encoding in between. The two rows with
    // "no" matter as much as the others: a builder that answered "yes" regardless of the text
    // would pass all the rest.
    const struct
    {
        std::u16string declaration;
        // The expected tree in the notation of DescribeTree: the declaration is an XML node with
        // its values as attributes in the order written, and the "a" after it is the root element
        // that the test appends.
        const char* tree;
    } rows[] = {
        {u"<?xml version='1.0' standalone='yes'?>", "#0:(XML(@version=1.0,@standalone=yes),a)"},
        {u"<?xml version='1.0'  standalone='yes'?>", "#0:(XML(@version=1.0,@standalone=yes),a)"},
        {u"<?xml version='1.0'   standalone='yes'?>", "#0:(XML(@version=1.0,@standalone=yes),a)"},
        {u"<?xml version='1.0'    standalone='yes'?>", "#0:(XML(@version=1.0,@standalone=yes),a)"},
        {u"<?xml version='1.0'     standalone=\"yes\"?>", "#0:(XML(@version=1.0,@standalone=yes),a)"},
        {u"<?xml version='1.0'\t\r\n \t\nstandalone = 'yes' ?>", "#0:(XML(@version=1.0,@standalone=yes),a)"},
        {u"<?xml version='1.0' encoding='UTF-8'      standalone='yes'?>",
         "#0:(XML(@version=1.0,@encoding=UTF-8,@standalone=yes),a)"},
        {u"<?xml version='1.0'    standalone='no'?>", "#0:(XML(@version=1.0,@standalone=no),a)"},
        {u"<?xml version='1.0' standalone='no'?>", "#0:(XML(@version=1.0,@standalone=no),a)"},
    };
    for (const auto& row : rows)
        for (const InputKind& kind : AllInputKinds())
        {
            SCOPED_TRACE(QoString(row.declaration.c_str()).ToUTF8String() + ", " + Describe(kind));
            // Store and driver are made anew for each row and input kind, so nothing left by one
            // parse can influence the next. The handle is declared before the document is parsed
            // and therefore still holds the store when the document is deleted at the end of the
            // body.
            QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
            QoXMLScannerDriver driver(false);
            // A declaration alone is no well-formed document, so an empty root element is appended
            // before parsing in document mode.
            QoXMLDataBaseStruct* document = driver.ParseEntityDocument(
                MakeInput(row.declaration + u"<a/>", kind), QoXMLScannerDriver::ModeDocument, false,
                store.GetPointer(), false);
            // An ASSERT rather than an EXPECT, because the lines below use the pointer. A null
            // result leaves the whole test function, so later rows and input kinds are not tried.
            ASSERT_NE(document, nullptr);
            EXPECT_EQ(databuildertest::DescribeTree(document), row.tree);
            // The parse hands back a raw pointer that the test has to dispose of itself. This
            // comes after the tree has been described, and the comparison above is an EXPECT, so a
            // wrong tree does not skip it.
            document->DeleteSelf();
        }
}
} // namespace

} // namespace qoxmlscanner_xmldecltest
