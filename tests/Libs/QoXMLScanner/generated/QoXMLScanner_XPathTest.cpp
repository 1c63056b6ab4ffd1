// The identity-constraint XPath productions: what the selector and field grammars accept as whole
// texts, the events a path reports in text order, and each failure point of the grammar with the
// production and expected tokens that the driver's last error names, run by production number as
// any start production is.

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_XPath.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_xpathtest
{
namespace xpathproductiontest
{
using namespace scannertest;

// The text has to be used up for a row to be accepted, a matching beginning is not enough:
// production 91 accepts "@a" but rejects "@a/b", although the latter starts with a complete field.
struct WholeTextCase
{
    int32_t production;
    std::u16string text;
    bool accepted;
};

// 88 selector, 91 field.
const WholeTextCase wholeTextCases[] = {
    {88, u"a", true},      {88, u"a/b", true},
    {88, u".//a", true},   {88, u".", true},
    {88, u"*", true},      {88, u"p:*", true},
    {88, u"a/*/c", true},  {88, u"a|b", true},
    {88, u"a | b", true},  {88, u".//a/b | .//c", true},
    {88, u"a ", true},     {88, u" .// a / b ", true},
    {88, u"./a", true},    {88, u"a |", false},
    {88, u"@x", false},    {88, u"child::a", true},
    {88, u". //a", true},  {88, u"./ /a", false},
    {88, u"a//b", false},  {88, u"p :a", false},
    {88, u"p: a", false},  {88, u"", false},
    {88, u"|", false},     {88, u"/", false},
    {88, u"a/", false},    {88, u"1a", false},
    {91, u"@a", true},     {91, u"a/@b", true},
    {91, u"@*", true},     {91, u"@p:*", true},
    {91, u"a | @b", true}, {91, u"a/b", true},
    {91, u" @ a ", true},  {91, u".//@a", true},
    {91, u"@a/b", false},  {91, u"attribute::a", true},
    {91, u"@", false},     {91, u"a/@", false},
    {91, u"@a|", false},
    // The axes spelt out, with white space between any two tokens but never inside "::" or "//".
    {88, u"child::p:*", true},           {88, u" child :: a / child:: * ", true},
    {88, u".  //  child::a", true},      {88, u"a/child::b|child::c", true},
    {88, u"child", true},                {88, u"child:a", true},
    {88, u"child::", false},             {88, u"child::.", false},
    {88, u"child: :a", false},           {88, u"children::a", false},
    {88, u"attribute::a", false},        {88, u"a/. //b", false},
    {88, u". / /a", false},              {88, u"child::child::a", false},
    {91, u"a/attribute::p:b", true},     {91, u"attribute :: *", true},
    {91, u"child::a/@b", true},          {91, u"attribute/b", true},
    {91, u". //attribute::a", true},     {91, u"attribute::a/b", false},
    {91, u"attribute::", false},         {91, u"@attribute::a", false},
    {91, u"attribute::@a", false},       {91, u"a/attribute::", false},
};

// The rows pin down where the grammar is easily loosened by mistake. White space may stand between
// tokens but not around the colon of a prefixed name, so "p :a" and "p: a" fail. A double slash is
// accepted after the leading dot but not between steps, so ".//a" passes while "a//b" and "a/.
// //b" fail. The axis words are ordinary names unless a double colon follows: "child" and
// "child:a" are names, "child::" lacks its name test, and "children::a" is no axis.
TEST(QoXMLScanner_XPath, SelectorsAndFieldsAsWholeTexts)
{
    for (const WholeTextCase& c : wholeTextCases)
    {
        // A new driver per row keeps the error or state of one text from reaching the next.
        QoXMLScannerDriver driver(false);
        // The length is passed explicitly, so the empty text is checked as a text of size 0. The
        // outcome is a plain bool, hence the production number and the text in the message.
        EXPECT_EQ(driver.CheckStringPrefix(c.text.c_str(), c.text.size(), c.production, false, false),
                  c.accepted)
            << c.production << " '" << Narrow(c.text.c_str()) << "'";
    }
}

// Events, positions and records over every kind of input, and the same outcome without events.
const ProductionCase productionCases[] = {
    {"wildcard", QoXMLScanner_XPath_Wildcard, u"*", true, 0, "1 0: ", "XPathWildcard@0 84:0-0"},
    {"wildcard on a name", QoXMLScanner_XPath_Wildcard, u"a", false, 0, "0 0: \"*\"", ""},
    {"descendant", QoXMLScanner_XPath_Desc, u".//", true, 2, "none", "XPathDescendant@2 3:0-2"},
    {"descendant after white space", QoXMLScanner_XPath_Desc, u". //", true, 3, "none", "XPathDescendant@3 3:0-3"},
    {"attribute axis", QoXMLScanner_XPath_Field, u"attribute :: p:a", true, 15, "16 XPath_Field: \"|\"",
     "XPathFieldPathStart@0 0:0-0|XPathAttribute@11 65:0-11|XPathNCName@13 49:13-13|XPathNCName@15 49:15-15|"
     "XPathStepEnd@15 8:13-15"},
    {"attribute", QoXMLScanner_XPath_Attribute, u"@", true, 0, "none", "XPathAttribute@0 65:0-0"},
    {"prefixed name", QoXMLScanner_XPath_NameTest, u"p:q", true, 2, "0 0: \"*\"",
     "XPathNCName@0 49:0-0|XPathNCName@2 49:2-2|XPathStepEnd@2 8:0-2"},
    {"lone name offers a colon", QoXMLScanner_XPath_NameTest_part2, u"ab", true, 1, "2 0: \":\"",
     "XPathNCName@1 49:0-1"},
    {"dot step", QoXMLScanner_XPath_Step, u" . ", true, 2, "3 0: \"/\"", ""},
    {"selector path", QoXMLScanner_XPath_Selector, u".//p:a/b", true, 7, "8 XPath_Selector: \"|\"",
     "XPathPathStart@0 0:0-0|XPathDescendant@2 3:0-2|XPathNCName@3 49:3-3|XPathNCName@5 49:5-5|"
     "XPathStepEnd@5 8:3-5|XPathNCName@7 49:7-7|XPathStepEnd@7 8:7-7"},
    {"field with attribute", QoXMLScanner_XPath_Field, u"a/@*|.", true, 5, "6 XPath_Field: \"|\"",
     "XPathFieldPathStart@0 0:0-0|XPathNCName@0 49:0-0|XPathStepEnd@0 8:0-0|XPathAttribute@2 65:2-2|"
     "XPathWildcard@3 84:3-3|XPathStepEnd@3 8:3-3|XPathFieldPathStart@5 31:0-3"},
    {"one path start per attempt after the bar", QoXMLScanner_XPath_Selector, u"a | ", false, 0,
     "4 XPath_Selector: XPath_Path",
     "XPathPathStart@0 0:0-0|XPathNCName@0 49:0-0|XPathStepEnd@0 8:0-0|XPathPathStart@3 32:0-1|"
     "XPathPathStart@4 32:0-1"},
};

// An empty fixture that keeps the XPath rows in a suite separate from the declaration rows.
class QoXMLScanner_XPathCases : public testing::TestWithParam<ProductionCase>
{
};

// The productions are called directly here, not through the driver, so the events can be compared
// as well. They include those of attempts that come to nothing: "a | " reports a path start at 3
// and another at 4, though no path follows the bar. Both carry 32:0-1, the record of the path
// already matched, which is the name and the blank after it.
TEST_P(QoXMLScanner_XPathCases, OutcomeOnEveryInput)
{
    CheckProductionCase(GetParam());
}

// Registers one test per row of productionCases; rows added to the array are picked up here.
INSTANTIATE_TEST_SUITE_P(Table, QoXMLScanner_XPathCases, testing::ValuesIn(productionCases), CaseName);

// The production named in the failure need not be the one started. Selector 88 on "child::" fails
// inside the name test, at 7, the end of the text. Productions 65 and 84 show 0 in place of a
// name. The token list depends on what has been consumed: "a|" still offers S at 2, while "a| "
// has used its blank and at 3 expects just a path.
struct FailureCase
{
    // The production to start with, given by number because the driver takes it that way; the
    // failure text uses names instead.
    int32_t production;
    std::u16string text;
    const char* failure; // the driver's last error: "position production: tokens"
};

// One row per failure point of the grammar.
const FailureCase failureCases[] = {
    {3, u"x", "0 XPath_Desc: \".//\""},
    {3, u".x", "1 XPath_Desc: \"/\""},
    {3, u"./x", "2 XPath_Desc: \"/\""},
    {3, u". /x", "3 XPath_Desc: \"/\""},
    {65, u"x", "0 0: \"@\""},
    {72, u"1", "0 XPath_NameTest_part2: NCName"},
    {72, u"p:1", "2 XPath_NameTest_part2: NCName XPath_Wildcard"},
    {8, u"1", "0 XPath_NameTest: XPath_NameTest_part2 XPath_Wildcard"},
    {6, u"/", "0 XPath_Step: \".\" S XPath_NameTest_part2 XPath_Wildcard"},
    {6, u" /", "1 XPath_Step: \".\" XPath_NameTest_part2 XPath_Wildcard"},
    {32, u"/", "0 XPath_Path: \".\" S XPath_Desc XPath_NameTest_part2 XPath_Wildcard"},
    {32, u"  /", "2 XPath_Path: \".\" S XPath_Desc XPath_NameTest_part2 XPath_Wildcard"},
    {32, u".//", "3 XPath_Step: \".\" S XPath_NameTest_part2 XPath_Wildcard"},
    {32, u"a/", "2 XPath_Step: \".\" S XPath_NameTest_part2 XPath_Wildcard"},
    {32, u".// ", "4 XPath_Step: \".\" XPath_NameTest_part2 XPath_Wildcard"},
    {32, u"a/ ", "3 XPath_Step: \".\" XPath_NameTest_part2 XPath_Wildcard"},
    {31, u"/", "0 XPath_FieldPath: \".\" S XPath_Attribute XPath_Desc XPath_NameTest_part2 XPath_Wildcard"},
    {31, u" /", "1 XPath_FieldPath: \".\" S XPath_Attribute XPath_Desc XPath_NameTest_part2 XPath_Wildcard"},
    {31, u".//", "3 XPath_FieldPath: \".\" S XPath_Attribute XPath_NameTest_part2 XPath_Wildcard"},
    {31, u"a/", "2 XPath_FieldPath: \".\" S XPath_Attribute XPath_NameTest_part2 XPath_Wildcard"},
    {31, u".// ", "4 XPath_FieldPath: \".\" XPath_Attribute XPath_NameTest_part2 XPath_Wildcard"},
    {31, u"a/ ", "3 XPath_FieldPath: \".\" XPath_Attribute XPath_NameTest_part2 XPath_Wildcard"},
    {31, u"@", "1 XPath_FieldPath: S XPath_NameTest_part2 XPath_Wildcard"},
    {31, u"a/@", "3 XPath_FieldPath: S XPath_NameTest_part2 XPath_Wildcard"},
    {31, u"@ ", "2 XPath_NameTest: XPath_NameTest_part2 XPath_Wildcard"},
    {84, u"a", "0 0: \"*\""},
    {88, u"", "0 XPath_Selector: XPath_Path"},
    {88, u"@x", "0 XPath_Selector: XPath_Path"},
    {88, u"a|", "2 XPath_Selector: S XPath_Path"},
    {88, u"a| ", "3 XPath_Selector: XPath_Path"},
    {88, u"a b", "2 XPath_Selector: \"|\""},
    {88, u"child::", "7 XPath_NameTest: XPath_NameTest_part2 XPath_Wildcard"},
    {91, u"", "0 XPath_Field: XPath_FieldPath"},
    {91, u"a|", "2 XPath_Field: S XPath_FieldPath"},
    {91, u"a| ", "3 XPath_Field: XPath_FieldPath"},
    {91, u"@a/b", "2 XPath_Field: \"|\""},
    {91, u"attribute::", "11 XPath_NameTest: XPath_NameTest_part2 XPath_Wildcard"},
};

// Checks the message as well as the rejection, since a grammar change can keep rejecting a text
// while reporting another place or other tokens. For "@a/b" the field is complete after the
// attribute name, so the failure lies at 2, on the slash, and the bar is the one token expected
// there.
TEST(QoXMLScanner_XPath, FailurePointsThroughTheDriver)
{
    for (const FailureCase& c : failureCases)
    {
        // Names the row for both checks below, neither of which prints the production number or
        // the input.
        SCOPED_TRACE(std::to_string(c.production) + " '" + Narrow(c.text.c_str()) + "'");
        QoXMLScannerDriver driver(false);
        EXPECT_FALSE(driver.CheckStringPrefix(c.text.c_str(), c.text.size(), c.production, false, false));
        // The last error belongs to the check just made, so it has to be read after that call and
        // from the same driver.
        EXPECT_EQ(FailureText(driver.GetLastError()), c.failure);
    }
}
} // namespace xpathproductiontest

} // namespace qoxmlscanner_xpathtest
