#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_markupdecl.h"
#include "tests/Libs/QoXMLScanner/generated/DeclarationRun.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_markupdecltest
{
// One markup declaration of a DTD: the choice by the characters after '<', its failure points, the
// comment and processing-instruction alternatives, notation declarations and the flags that a
// declaration leaves for the next one.

using namespace scannertest;

namespace
{
constexpr uint8_t Consumed = QoXMLScannerState::FlagPEConsumed;
constexpr uint8_t Skipped = QoXMLScannerState::FlagResynchronised;
constexpr int32_t Notation = QoXMLScannerState::DeclNotation;

const DeclarationCase markupCases[] = {
    // The choice.
    {"not '<'", QoXMLScanner_markupdecl, u"x", false, 0,
     "0 markupdecl: \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\"", ""},
    {"empty input", QoXMLScanner_markupdecl, u"", false, 0,
     "0 markupdecl: \"<\" \"<!--\" \"<!ATTLIST\" \"<!ELEMENT\" \"<!ENTITY\" \"<!NOTATION\" \"<?\"", ""},
    {"a start tag", QoXMLScanner_markupdecl, u"<a>", false, 0, "1 markupdecl: \"!\" \"?\"", ""},
    {"a conditional section is no markup declaration", QoXMLScanner_markupdecl, u"<![INCLUDE[", false, 0,
     "2 markupdecl: \"-\" \"A\" \"E\" \"N\"", ""},
    {"'<!E' then neither 'L' nor 'N'", QoXMLScanner_markupdecl, u"<!EX", false, 0,
     "3 markupdecl: \"L\" \"N\"", ""},

    // Comments and processing instructions.
    {"comment", QoXMLScanner_markupdecl, u"<!-- c -->", true, 9,
     "10 0: ", "CommentStart@2 0:0-0|CommentEnd@9 47:0-9"},
    {"'--' inside a comment fails at the second '-'", QoXMLScanner_markupdecl, u"<!-- a--b -->", false, 0,
     "7 Comment: \"-\" Char - '-' )", "CommentStart@2 0:0-0"},
    {"processing instruction without data", QoXMLScanner_markupdecl, u"<?t?>", true, 4,
     "5 0: ", "PIStart@2 7:2-2|PITarget@2 7:2-2|PIEnd@4 35:0-4"},
    {"processing instruction with data", QoXMLScanner_markupdecl, u"<?t a b?>", true, 8,
     "9 0: ", "PIStart@2 7:2-2|PITarget@2 7:2-2|PIData@6 35:4-6|PIEnd@8 35:0-8"},

    // Notation declarations, and the reference flag that a closed declaration clears.
    {"notation declaration", QoXMLScanner_markupdecl, u"<!NOTATION gif SYSTEM \"image/gif\">", true, 33,
     "34 0: ",
     "NotationDeclStart@2 0:0-0|Name@13 90:11-13|ExternalIDStart@15 90:11-13|SystemLiteral@32 30:22-32|"
     "ExternalID@32 78:15-32|NotationDeclEnd@33 36:0-33",
     0, 0, 0, Notation},
    {"a closed declaration clears the reference flag", QoXMLScanner_markupdecl, u"<!NOTATION n SYSTEM \"s\">",
     true, 23, "24 0: ",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|SystemLiteral@22 30:20-22|"
     "ExternalID@22 78:13-22|NotationDeclEnd@23 36:0-23",
     Consumed, 0, 0, Notation},
    {"a comment leaves the reference flag", QoXMLScanner_markupdecl, u"<!---->", true, 6,
     "7 0: ", "CommentStart@2 0:0-0|CommentEnd@6 47:0-6", Consumed, 0, Consumed, 0},
    {"a skipped declaration closes at its '>' and clears the flag", QoXMLScanner_markupdecl,
     u"<!NOTATION n SYSTEM \"s\" x \"a>b\">", true, 31, "32 NotationDecl: ",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|SystemLiteral@22 30:20-22|"
     "ExternalID@22 78:13-22|SkipToMarkupBoundary@24 78:13-22|NotationDeclEnd@31 36:0-31",
     Consumed, 0, Skipped, 0},
    {"a skip that meets '<' fails and keeps the flag", QoXMLScanner_markupdecl,
     u"<!NOTATION n SYSTEM \"s\" x <!x>", false, 0, "26 NotationDecl: \">\"",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|SystemLiteral@22 30:20-22|"
     "ExternalID@22 78:13-22|SkipToMarkupBoundary@24 78:13-22",
     Consumed, 0, Consumed | Skipped, 0},
};

class MarkupDeclTable : public testing::TestWithParam<DeclarationCase>
{
};

TEST_P(MarkupDeclTable, EventsPositionFailureAndFlagsAtEveryWindow)
{
    CheckDeclarationCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkupDeclTable, testing::ValuesIn(markupCases), DeclarationCaseName);

TEST(MarkupDecl, LastMatchIsTheWholeDeclaration)
{
    const DeclarationOutcome outcome = RunDeclarationEverywhere(QoXMLScanner_markupdecl, u"<?t?>  ", 0, 0);
    EXPECT_EQ(outcome.run.lastMatch.production, 19);
    EXPECT_EQ(outcome.run.lastMatch.start, 0u);
    EXPECT_EQ(outcome.run.lastMatch.end, 4u);
}

// The other declarations belong to other grammar parts: each is reached through the table and,
// once there, is read whole with one start and one end event.
struct OtherDeclaration
{
    int32_t production;
    const char16_t* text;
    const char* startEvent;
    const char* endEvent;
};

TEST(MarkupDecl, ReadsEveryDeclarationKindWithOneStartAndOneEnd)
{
    const OtherDeclaration declarations[] = {
        {9, u"<!ELEMENT a (#PCDATA|b)*>", "ElementDeclStart", "ElementDeclEnd"},
        {34, u"<!ATTLIST a b CDATA #IMPLIED>", "AttlistDeclStart", "AttlistDeclEnd"},
        {5, u"<!ENTITY e \"v\">", "EntityDeclStart", "EntityDeclEnd"},
        {5, u"<!ENTITY % p SYSTEM \"p.ent\">", "EntityDeclStart", "EntityDeclEnd"},
    };
    for (const OtherDeclaration& d : declarations)
    {
        const std::u16string text = d.text;
        SCOPED_TRACE(Narrow(d.text));
        const DeclarationOutcome outcome = RunDeclarationEverywhere(QoXMLScanner_markupdecl, text, 0, 0);
        if (GetProductionFunction(d.production) == nullptr)
        {
            // Not there yet: the declaration does not scan, and the failure names it.
            EXPECT_FALSE(outcome.run.matched);
            EXPECT_EQ(outcome.run.failure, "0 " + Narrow(GetProductionName(d.production)) + ": -");
            continue;
        }
        EXPECT_TRUE(outcome.run.matched) << outcome.run;
        EXPECT_EQ(outcome.run.position, text.size() - 1);
        EXPECT_EQ(outcome.run.lastMatch.production, 19);
        size_t starts = 0;
        size_t ends = 0;
        for (size_t at = 0; (at = outcome.run.events.find(d.startEvent, at)) != std::string::npos; ++at)
            ++starts;
        for (size_t at = 0; (at = outcome.run.events.find(d.endEvent, at)) != std::string::npos; ++at)
            ++ends;
        EXPECT_EQ(starts, 1u) << outcome.run.events;
        EXPECT_EQ(ends, 1u) << outcome.run.events;
    }
}

TEST(MarkupDecl, IsARowOfTheProductionTable)
{
    EXPECT_EQ(GetProductionFunction(19), &QoXMLScanner_markupdecl);
}
} // namespace

namespace
{
// Inside an external subset: an element declaration whose content model is a reference and which
// then holds stray text is skipped to its '>' (a quoted '>' passed over); with no '>' before the next
// '<' the failure is what would have closed an element declaration there.
TEST(MarkupDecl, ElementDeclarationSkippedAfterAReference)
{
    const std::u16string closed = u"<!ELEMENT e %m; x \"a>b\">";
    const DeclarationOutcome skipped = RunDeclarationEverywhere(QoXMLScanner_markupdecl, closed, 0, 1);
    EXPECT_TRUE(skipped.run.matched) << skipped.run;
    EXPECT_EQ(skipped.run.position, closed.size() - 1);
    EXPECT_EQ(static_cast<int>(skipped.flags), static_cast<int>(Skipped));
    EXPECT_EQ(skipped.run.lastMatch.production, 19);
    EXPECT_NE(skipped.run.events.find("SkipToMarkupBoundary@"), std::string::npos) << skipped.run.events;
    const std::string end =
        "ElementDeclEnd@" + std::to_string(closed.size() - 1) + " 9:0-" + std::to_string(closed.size() - 1);
    EXPECT_NE(skipped.run.events.find(end), std::string::npos) << skipped.run.events;

    const DeclarationOutcome unclosed =
        RunDeclarationEverywhere(QoXMLScanner_markupdecl, u"<!ELEMENT e %m; x <!x>", 0, 1);
    EXPECT_FALSE(unclosed.run.matched);
    EXPECT_EQ(unclosed.run.position, 0u);
    EXPECT_EQ(unclosed.run.failure, "18 elementdecl: \"*\" \">\" S");
    EXPECT_EQ(static_cast<int>(unclosed.flags), static_cast<int>(Consumed | Skipped));
}
} // namespace

} // namespace qoxmlscanner_markupdecltest
