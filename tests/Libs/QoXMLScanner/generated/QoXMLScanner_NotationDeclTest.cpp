/*
 * Checks how the scanner reads a <!NOTATION ...> declaration: which events it reports, where it
 * stops, what failure it records, and which flags and declaration kind it leaves in the state. One
 * table of inputs goes through CheckDeclarationCase; a second runs inside an external subset,
 * where references such as %n; replace parts of the declaration. Further tests set up
 * QoXMLScannerState by hand, because they need a preset last match or a recorder that changes the
 * state during the run. Joined events read as name@position followed by the last match as
 * production:start-end, with zero-based, inclusive positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_NotationDecl.h"
#include "tests/Libs/QoXMLScanner/generated/DeclarationRun.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_notationdecltest
{
// Notation declarations run alone over every kind of input: both identifier forms, every failure
// point, the skip to the closing '>' after a parameter-entity reference, and references standing
// for the items of the declaration inside an external subset.

using namespace scannertest;

namespace
{
// Set once a parameter-entity reference has been taken in. Rows that pass it in as a starting flag
// act as if the reference came before the declaration.
constexpr uint8_t Consumed = QoXMLScannerState::FlagPEConsumed;
// Expected only together with Consumed in both tables, since a declaration may be skipped to its
// '>' only after a reference.
constexpr uint8_t Skipped = QoXMLScannerState::FlagResynchronised;
// Expected afterwards when the start event was reported and no skip followed; a skipped
// declaration expects 0 instead.
constexpr int32_t Notation = QoXMLScannerState::DeclNotation;

// In the first row gif fills 11-13, SYSTEM starts at 15, the literal with its quotes spans 22-32
// and '>' is at 33. The match therefore ends at 33, and the failure text shows 34, one past it,
// with production 0. When a row does not match, the position stays 0 and the failure text alone
// tells the place. The trailing values are the flags before the run, the parameter-entity depth,
// the flags after the run and the declaration kind after it.
const DeclarationCase notationCases[] = {
    {"SYSTEM form", QoXMLScanner_NotationDecl, u"<!NOTATION gif SYSTEM \"image/gif\">", true, 33, "34 0: ",
     "NotationDeclStart@2 0:0-0|Name@13 90:11-13|ExternalIDStart@15 90:11-13|SystemLiteral@32 30:22-32|"
     "ExternalID@32 78:15-32|NotationDeclEnd@33 36:0-33",
     0, 0, 0, Notation},
    {"PUBLIC form with a system literal", QoXMLScanner_NotationDecl, u"<!NOTATION n PUBLIC \"p\" \"s\">",
     true, 27, "28 0: ",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|PubidLiteral@22 66:20-22|"
     "PublicID@22 96:13-22|SystemLiteral@26 30:24-26|ExternalID@26 78:13-26|NotationDeclEnd@27 36:0-27",
     0, 0, 0, Notation},
    {"public identifier and a blank before '>'", QoXMLScanner_NotationDecl, u"<!NOTATION n PUBLIC \"p\" >",
     true, 24, "25 0: ",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|PubidLiteral@22 66:20-22|"
     "PublicID@22 96:13-22|NotationDeclEnd@24 36:0-24",
     0, 0, 0, Notation},
    {"public identifier directly before '>'", QoXMLScanner_NotationDecl, u"<!NOTATION n PUBLIC ''>", true, 22,
     "23 0: ",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|PubidLiteral@21 66:20-21|"
     "PublicID@21 96:13-21|NotationDeclEnd@22 36:0-22",
     0, 0, 0, Notation},

    // Failure points.
    {"empty input", QoXMLScanner_NotationDecl, u"", false, 0, "0 NotationDecl: \"<!NOTATION\"", ""},
    {"'<?'", QoXMLScanner_NotationDecl, u"<?x?>", false, 0, "1 NotationDecl: \"!\"", ""},
    {"lower-case keyword", QoXMLScanner_NotationDecl, u"<!notation n SYSTEM \"s\">", false, 0,
     "2 NotationDecl: \"N\"", ""},
    {"misspelt keyword after the start event", QoXMLScanner_NotationDecl, u"<!NOTATON n SYSTEM \"s\">", false,
     0, "7 NotationDecl: \"I\"", "NotationDeclStart@2 0:0-0", 0, 0, 0, Notation},
    {"no blank after the keyword", QoXMLScanner_NotationDecl, u"<!NOTATIONn SYSTEM \"s\">", false, 0,
     "10 NotationDecl: S", "NotationDeclStart@2 0:0-0", 0, 0, 0, Notation},
    {"'%' outside an external subset", QoXMLScanner_NotationDecl, u"<!NOTATION %n; SYSTEM \"s\">", false, 0,
     "11 NotationDecl: Name", "NotationDeclStart@2 0:0-0", 0, 0, 0, Notation},
    {"no blank after the name", QoXMLScanner_NotationDecl, u"<!NOTATION n>", false, 0, "12 NotationDecl: S",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11", 0, 0, 0, Notation},
    {"neither PUBLIC nor SYSTEM", QoXMLScanner_NotationDecl, u"<!NOTATION n system \"s\">", false, 0,
     "13 ExternalID: \"PUBLIC\" \"SYSTEM\"", "NotationDeclStart@2 0:0-0|Name@11 90:11-11", 0, 0, 0, Notation},
    {"misspelt PUBLIC", QoXMLScanner_NotationDecl, u"<!NOTATION n PUBLIK \"p\">", false, 0,
     "18 NotationDecl: \"C\"", "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11", 0, 0,
     0, Notation},
    {"misspelt SYSTEM", QoXMLScanner_NotationDecl, u"<!NOTATION n SYSTEX \"s\">", false, 0,
     "18 ExternalID: \"M\"", "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11", 0, 0,
     0, Notation},
    {"SYSTEM directly followed by a quote", QoXMLScanner_NotationDecl, u"<!NOTATION n SYSTEM\"s\">", false, 0,
     "19 ExternalID: S", "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11", 0, 0, 0,
     Notation},
    {"PUBLIC directly followed by a quote", QoXMLScanner_NotationDecl, u"<!NOTATION n PUBLIC\"p\">", false, 0,
     "19 NotationDecl: S", "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11", 0, 0, 0,
     Notation},
    {"no system literal after SYSTEM", QoXMLScanner_NotationDecl, u"<!NOTATION n SYSTEM >", false, 0,
     "20 SystemLiteral: \"\"\" \"'\"",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11", 0, 0, 0, Notation},
    {"refused character in the public literal", QoXMLScanner_NotationDecl, u"<!NOTATION n PUBLIC \"a&b\">",
     false, 0, "22 PubidLiteral: \"\"\"",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11", 0, 0, 0, Notation},
    {"no blank between the literals", QoXMLScanner_NotationDecl, u"<!NOTATION n PUBLIC \"p\"\"s\">", false, 0,
     "23 NotationDecl: \">\" S",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|PubidLiteral@22 66:20-22|"
     "PublicID@22 96:13-22",
     0, 0, 0, Notation},
    {"no quote where the system literal begins", QoXMLScanner_NotationDecl, u"<!NOTATION n PUBLIC \"p\" s>",
     false, 0, "24 NotationDecl: \">\" \"\"\" \"'\"",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|PubidLiteral@22 66:20-22|"
     "PublicID@22 96:13-22",
     0, 0, 0, Notation},
    {"unterminated system literal", QoXMLScanner_NotationDecl, u"<!NOTATION n SYSTEM 's>", false, 0,
     "23 SystemLiteral: \"'\" [^']", "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11",
     0, 0, 0, Notation},
    {"stray text after the identifier", QoXMLScanner_NotationDecl, u"<!NOTATION n SYSTEM \"s\" x>", false, 0,
     "24 NotationDecl: \">\"",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|SystemLiteral@22 30:20-22|"
     "ExternalID@22 78:13-22",
     0, 0, 0, Notation},

    // A reference taken in before the declaration began allows the skip; a declaration that matched is
    // never skipped.
    {"skip over a quoted '>' to the closing one", QoXMLScanner_NotationDecl,
     u"<!NOTATION n SYSTEM \"s\" x \"a>b\">", true, 31, "32 NotationDecl: ",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|SystemLiteral@22 30:20-22|"
     "ExternalID@22 78:13-22|SkipToMarkupBoundary@24 78:13-22|NotationDeclEnd@31 36:0-31",
     Consumed, 0, Consumed | Skipped, 0},
    {"skip that meets '<' fails there", QoXMLScanner_NotationDecl, u"<!NOTATION n SYSTEM \"s\" x <!x>", false,
     0, "26 NotationDecl: \">\"",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|SystemLiteral@22 30:20-22|"
     "ExternalID@22 78:13-22|SkipToMarkupBoundary@24 78:13-22",
     Consumed, 0, Consumed | Skipped, 0},
    {"skip to the end of the input fails there", QoXMLScanner_NotationDecl, u"<!NOTATION n 'x", false, 0,
     "15 ExternalID: \">\"", "NotationDeclStart@2 0:0-0|Name@11 90:11-11|SkipToMarkupBoundary@13 90:11-11",
     Consumed, 0, Consumed | Skipped, 0},
    {"a matched declaration is not skipped", QoXMLScanner_NotationDecl, u"<!NOTATION n SYSTEM \"s\">]]>",
     true, 23, "24 0: ",
     "NotationDeclStart@2 0:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|SystemLiteral@22 30:20-22|"
     "ExternalID@22 78:13-22|NotationDeclEnd@23 36:0-23",
     Consumed, 0, Consumed, Notation},
    {"no skip before the keyword began", QoXMLScanner_NotationDecl, u"<!X>", false, 0,
     "2 NotationDecl: \"N\"", "", Consumed, 0, Consumed, 0},
};

// Adds no state of its own; it only ties the row type to the parameterised test below.
class NotationDeclTable : public testing::TestWithParam<DeclarationCase>
{
};

// The skip rows depend on quotes. In <!NOTATION n SYSTEM "s" x "a>b"> the stray x at 24 starts the
// skip, the '>' at 28 stands between quotes and is passed over, and the one at 31 ends the
// declaration. A '<' outside quotes stops the skip with a failure, as at 26 in the row that ends
// in <!x>.
TEST_P(NotationDeclTable, EventsPositionFailureAndFlagsAtEveryWindow)
{
    CheckDeclarationCase(GetParam());
}

// Google Test wants unique parameter names made of letters, digits and underscores.
// DeclarationCaseName supplies them, as descriptions with blanks and quotes could not serve as
// they stand.
INSTANTIATE_TEST_SUITE_P(Cases, NotationDeclTable, testing::ValuesIn(notationCases), DeclarationCaseName);

// Inside an external subset a reference may stand for the name, the whole identifier or one literal.
struct ReferenceCase
{
    const char* what;
    std::u16string text;
    bool matched;
    // Index of the closing '>' on a match, 0 otherwise. For <!NOTATION n %id;> the reference fills
    // 13-16, so the value is 17.
    int64_t position;
    // Each row expects Consumed, because the run starts without flags and the reference inside the
    // declaration sets it.
    uint8_t flagsAfter;
    // Notation, or 0 once the skip was used, even if the skip then finds no '>'.
    int32_t kindAfter;
    std::vector<std::string> present; // event names that must be reported
    std::vector<std::string> absent;  // and those that must not
};

// Looks for a whole event name in the joined text. The '@' added to the name keeps ExternalID from
// being found in "ExternalIDStart@13", and the '|' in front keeps Reference from being found in
// "PEReference@13".
bool HasEvent(const std::string& events, const std::string& name)
{
    const std::string key = name + "@";
    // rfind with position 0 can match only at the very start, which covers the first event, as
    // that one has no '|' before it.
    return events.rfind(key, 0) == 0 || events.find("|" + key) != std::string::npos;
}

// What a reference hides depends on where it stands. After "PUBLIC " the keyword has been read, so
// ExternalIDStart is still reported, but no PubidLiteral or PublicID follows. In place of the
// whole identifier not even ExternalIDStart appears. Once the identifier is complete there is
// nothing left to stand for: in the row with "s" %x;> the skip is used although '>' comes right
// after the reference, at 27.
const ReferenceCase referenceCases[] = {
    {"reference as the name",
     u"<!NOTATION %n; SYSTEM \"s\">",
     true,
     25,
     Consumed,
     Notation,
     {"PEReference", "ExternalIDStart", "SystemLiteral", "ExternalID", "NotationDeclEnd"},
     {}},
    {"reference as the whole identifier",
     u"<!NOTATION n %id;>",
     true,
     17,
     Consumed,
     Notation,
     {"PEReference", "NotationDeclEnd"},
     {"ExternalIDStart", "SystemLiteral", "ExternalID"}},
    {"reference as the public literal",
     u"<!NOTATION n PUBLIC %p;>",
     true,
     23,
     Consumed,
     Notation,
     {"ExternalIDStart", "NotationDeclEnd"},
     {"PubidLiteral", "PublicID", "ExternalID"}},
    {"reference as the public literal, then a system literal",
     u"<!NOTATION n PUBLIC %p; \"s\">",
     true,
     27,
     Consumed,
     Notation,
     {"SystemLiteral", "ExternalID", "NotationDeclEnd"},
     {"PubidLiteral", "PublicID"}},
    {"reference as the system literal of the PUBLIC form",
     u"<!NOTATION n PUBLIC \"p\" %s;>",
     true,
     27,
     Consumed,
     Notation,
     {"PublicID", "NotationDeclEnd"},
     {"SystemLiteral", "ExternalID"}},
    {"reference as the system literal",
     u"<!NOTATION n SYSTEM %s;>]]>",
     true,
     23,
     Consumed,
     Notation,
     {"ExternalIDStart", "NotationDeclEnd"},
     {"SystemLiteral", "ExternalID"}},
    {"reference after a complete identifier: skipped to '>'",
     u"<!NOTATION n SYSTEM \"s\" %x;>",
     true,
     27,
     Consumed | Skipped,
     0,
     {"ExternalID", "SkipToMarkupBoundary", "NotationDeclEnd"},
     {}},
    {"text after a reference that stands for the literal: skipped",
     u"<!NOTATION n SYSTEM %s; x>",
     true,
     25,
     Consumed | Skipped,
     0,
     {"SkipToMarkupBoundary", "NotationDeclEnd"},
     {"SystemLiteral"}},
    {"no '>' after the skip",
     u"<!NOTATION n SYSTEM \"s\" %x; <!ELEMENT",
     false,
     0,
     Consumed | Skipped,
     0,
     {"SkipToMarkupBoundary"},
     {"NotationDeclEnd"}},
};

// Checks only which event names occur, not their positions or order; the exact sequences are
// pinned by the table above.
TEST(NotationDeclReferences, StandForTheItemsOfTheDeclaration)
{
    for (const ReferenceCase& c : referenceCases)
    {
        SCOPED_TRACE(c.what);
        // Starts with no flags and at depth 1, which puts the run inside an external subset. Any
        // Consumed flag found afterwards thus comes from the declaration itself.
        const DeclarationOutcome outcome = RunDeclarationEverywhere(QoXMLScanner_NotationDecl, c.text, 0, 1);
        EXPECT_EQ(outcome.run.matched, c.matched);
        EXPECT_EQ(static_cast<int64_t>(outcome.run.position), c.position);
        // Holds for the failing row too: scopes opened along the way must be closed on every way
        // out.
        EXPECT_EQ(outcome.run.scopeDepth, 0u);
        // Google Test prints uint8_t as a character, so both sides become int to give readable
        // numbers when they differ.
        EXPECT_EQ(static_cast<int>(outcome.flags), static_cast<int>(c.flagsAfter));
        EXPECT_EQ(outcome.declarationKind, c.kindAfter);
        for (const std::string& name : c.present)
            EXPECT_TRUE(HasEvent(outcome.run.events, name)) << name << " in " << outcome.run.events;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(HasEvent(outcome.run.events, name)) << name << " in " << outcome.run.events;
    }
}

// The same kind of text as in the table, but at depth 0, where '%' has no special meaning and is
// simply not a quote.
TEST(NotationDeclReferences, OutsideAnExternalSubsetAReferenceIsNoSeparator)
{
    const DeclarationOutcome outcome =
        RunDeclarationEverywhere(QoXMLScanner_NotationDecl, u"<!NOTATION n SYSTEM %s;>", 0, 0);
    EXPECT_FALSE(outcome.run.matched);
    // SYSTEM fills 13-18 and the blank is at 19, so the '%' at 20 is where a literal should begin.
    EXPECT_EQ(outcome.run.failure, "20 SystemLiteral: \"\"\" \"'\"");
    // Neither flag may be set: no reference was taken in, and so no skip was allowed either.
    EXPECT_EQ(outcome.flags, 0);
}

TEST(NotationDecl, IsARowOfTheProductionTable)
{
    // 36 is also the production number in the last match of NotationDeclEnd, as in "36:0-33".
    // Table index, reported number and function have to stay in step.
    EXPECT_EQ(GetProductionFunction(36), &QoXMLScanner_NotationDecl);
}
} // namespace

namespace
{
// A parameter-entity reference between declarations leaves its match (61) behind; the blank after
// "<!NOTATION" is then still only a blank, inside or outside an external subset.
TEST(NotationDeclReferences, AReferenceBeforeTheDeclarationIsNotTakenForTheName)
{
    // Depth 1 is the risky one, as only there may a reference stand for the name; depth 0 must
    // give the same result.
    for (int32_t depth : {0, 1})
    {
        SCOPED_TRACE(depth);
        const std::u16string text = u"<!NOTATION n SYSTEM 'x'>";
        EventRecorder recorder;
        QoXMLScannerState state;
        state.Init(MakeInput(text, {2, true}), &recorder);
        state.parameterEntityDepth = depth;
        // Set before the scan starts, so the state looks as if a reference had just matched. The
        // first expected event shows it as 61:0-0, where the table rows have 0:0-0.
        state.SetLastMatch(61, 0, 0);
        uint64_t position = 0;
        EXPECT_TRUE(QoXMLScanner_NotationDecl(&position, &state));
        EXPECT_EQ(position, text.size() - 1);
        // Name@11 is the proof: had the old match counted as a reference in place of the name, the
        // n at 11 would not have been reported as one.
        EXPECT_EQ(recorder.Joined(),
                  "NotationDeclStart@2 61:0-0|Name@11 90:11-11|ExternalIDStart@13 90:11-11|"
                  "SystemLiteral@22 30:20-22|ExternalID@22 78:13-22|NotationDeclEnd@23 36:0-23");
        // A skip would also reach the '>' at 23, so the position alone could not rule it out.
        EXPECT_FALSE(state.HasFlag(QoXMLScannerState::FlagResynchronised));
    }
}
} // namespace

namespace
{
// The data-tree builder clears the declaration kind when the identifier begins; the skip after a
// reference must not depend on it.
class KindClearingRecorder : public EventRecorder
{
public:
    void OnExternalIDStart(QoXMLScannerState* s, uint64_t* p) override
    {
        // Record first, then clear. The kind is thus already gone at 13, while the literal and the
        // skip that starts at the x at 24 are still to come.
        EventRecorder::OnExternalIDStart(s, p);
        s->declarationKind = QoXMLScannerState::DeclNone;
    }
};

TEST(NotationDeclReferences, TheSkipDoesNotDependOnTheBuilder)
{
    const std::u16string text = u"<!NOTATION n SYSTEM \"s\" x \"a>b\">";
    KindClearingRecorder recorder;
    QoXMLScannerState state;
    state.Init(MakeInput(text, {3, true}), &recorder);
    // Stands in for a reference taken in before the declaration; without it the stray x would be a
    // plain failure, as in the table row for stray text.
    state.SetFlag(QoXMLScannerState::FlagPEConsumed);
    uint64_t position = 0;
    EXPECT_TRUE(QoXMLScanner_NotationDecl(&position, &state));
    EXPECT_EQ(position, text.size() - 1);
    EXPECT_TRUE(state.HasFlag(QoXMLScannerState::FlagResynchronised));
    // The end event is reported after a skip as well, with the match spanning the whole
    // declaration from 0 to 31, past the quoted '>' at 28.
    EXPECT_EQ(recorder.events.back(), "NotationDeclEnd@31 36:0-31");
}
} // namespace

} // namespace qoxmlscanner_notationdecltest
