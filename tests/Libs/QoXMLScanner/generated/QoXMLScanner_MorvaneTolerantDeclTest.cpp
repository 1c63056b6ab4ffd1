/*
 * Runs seven declaration productions over short texts and compares the match, the last unit taken,
 * the failure record and the events with a table. Each row becomes a test of its own through a
 * parameterized suite, which hands the row to the shared CheckProductionCase. A separate test ties
 * the same functions to the numbers 134 to 140 and checks the last-match record, which the table
 * has no column for. Positions are zero-based and name the last unit taken, so a match from the
 * start of a ten-unit text ends at 9.
 */
#include <gtest/gtest.h>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneExternalID.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneExternalIDOrPublidID.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneNameOrPEReference.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneNmtokenOrPEReference.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvanePEDeclName.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvanePubidLiteral.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneSystemLiteral.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_morvanetolerantdecltest
{
// The tolerant declaration pieces: a parameter-entity reference wherever a name, a name token or a
// literal may stand, in any subset, and the public form that stops after its public literal.

using namespace scannertest;

namespace
{
// The expected-token list for a place where either kind of quote or a '%' may stand, each token in
// its own quotes. It is a macro because the rows join it to the position and production before it
// by literal concatenation, which a constant would not allow.
#define LITERAL_OR_REFERENCE "\"\"\" \"'\" \"%\""

// The sixth column reads as position, production and expected tokens, the last as event, position,
// production and range. Matching rows mostly expect production 0 and no tokens one past the match.
// The public form without a system literal differs: PUBLIC "p" matches at 9, yet the record asks
// for a blank at 10. Once that blank is there, the second literal is required and the same
// production fails at 11. Failing rows keep the events raised before the failure, as
// PubidLiteral@9 shows there.
const ProductionCase tolerantCases[] = {
    {"PE name", QoXMLScanner_MorvanePEDeclName, u"% e x", true, 2, "3 0: ", "Name@2 90:2-2"},
    {"PE name without blank", QoXMLScanner_MorvanePEDeclName, u"%e", false, 0, "1 MorvanePEDeclName: S", ""},
    {"PE name missing", QoXMLScanner_MorvanePEDeclName, u"% 1", false, 0, "2 MorvanePEDeclName: Name", ""},
    {"PE name without '%'", QoXMLScanner_MorvanePEDeclName, u"e", false, 0, "0 MorvanePEDeclName: \"%\"", ""},

    {"public form ends after its literal", QoXMLScanner_MorvaneExternalIDOrPublidID, u"PUBLIC \"p\"", true, 9,
     "10 MorvanePubidLiteral: S", "PubidLiteral@9 66:7-9"},
    {"public form, blank and the end", QoXMLScanner_MorvaneExternalIDOrPublidID, u"PUBLIC \"p\" ", false, 0,
     "11 MorvanePubidLiteral: " LITERAL_OR_REFERENCE, "PubidLiteral@9 66:7-9"},
    {"public and system literal", QoXMLScanner_MorvaneExternalIDOrPublidID, u"PUBLIC 'p' 's'", true, 13,
     "14 0: ", "PubidLiteral@9 66:7-9|SystemLiteral@13 30:11-13"},
    {"reference for the public literal", QoXMLScanner_MorvaneExternalIDOrPublidID, u"PUBLIC %p; \"s\"", true,
     13, "14 0: ", "Name@8 90:8-8|PEReference@9 61:7-9|SystemLiteral@13 30:11-13"},
    {"system form with a reference", QoXMLScanner_MorvaneExternalIDOrPublidID, u"SYSTEM %s;", true, 9,
     "10 0: ", "Name@8 90:8-8|PEReference@9 61:7-9"},
    {"system form without literal", QoXMLScanner_MorvaneExternalIDOrPublidID, u"SYSTEM x", false, 0,
     "7 MorvaneExternalID: " LITERAL_OR_REFERENCE, ""},
    {"keyword misspelt", QoXMLScanner_MorvaneExternalIDOrPublidID, u"PUBLIX", false, 0,
     "5 MorvaneExternalID: \"C\"", ""},
    {"neither keyword", QoXMLScanner_MorvaneExternalIDOrPublidID, u"public", false, 0,
     "0 MorvaneExternalID: \"PUBLIC\" \"SYSTEM\"", ""},
    {"no literal after PUBLIC", QoXMLScanner_MorvaneExternalIDOrPublidID, u"PUBLIC x", false, 0,
     "7 MorvanePubidLiteral: " LITERAL_OR_REFERENCE, ""},
    {"bad public character", QoXMLScanner_MorvaneExternalIDOrPublidID, u"PUBLIC \"{\"", false, 0,
     "8 PubidLiteral: \"\"\"", ""},
    {"system literal open at the end", QoXMLScanner_MorvaneExternalIDOrPublidID, u"SYSTEM 's", false, 0,
     "9 SystemLiteral: \"'\" [^']", ""},
    {"reference without ';'", QoXMLScanner_MorvaneExternalIDOrPublidID, u"SYSTEM %s", false, 0,
     "9 PEReference: \";\"", "Name@8 90:8-8"},

    {"external ID: public only", QoXMLScanner_MorvaneExternalID, u"PUBLIC \"p\"", false, 0,
     "10 MorvanePubidLiteral: S", "PubidLiteral@9 66:7-9"},
    {"external ID: both literals", QoXMLScanner_MorvaneExternalID, u"PUBLIC \"p\" \"s\"", true, 13,
     "14 0: ", "PubidLiteral@9 66:7-9|SystemLiteral@13 30:11-13"},
    {"external ID: no blank after SYSTEM", QoXMLScanner_MorvaneExternalID, u"SYSTEM\"s\"", false, 0,
     "6 MorvaneExternalID: S", ""},

    {"name token", QoXMLScanner_MorvaneNmtokenOrPEReference, u"-1 ", true, 1, "2 0: ", "Nmtoken@1 22:0-1"},
    {"name token reference", QoXMLScanner_MorvaneNmtokenOrPEReference, u"%n;", true, 2,
     "3 0: ", "Name@1 90:1-1|PEReference@2 61:0-2"},
    {"name token reference without ';'", QoXMLScanner_MorvaneNmtokenOrPEReference, u"%n", false, 0,
     "2 PEReference: \";\"", "Name@1 90:1-1"},
    {"no name token", QoXMLScanner_MorvaneNmtokenOrPEReference, u"(", false, 0,
     "0 MorvaneNmtokenOrPEReference: \"%\" Nmtoken", ""},

    {"literal pair", QoXMLScanner_MorvanePubidLiteral, u"%p; 's'", true, 6,
     "7 0: ", "Name@1 90:1-1|PEReference@2 61:0-2|SystemLiteral@6 30:4-6"},
    {"literal pair without blank", QoXMLScanner_MorvanePubidLiteral, u"\"p\"'s'", false, 0,
     "3 MorvanePubidLiteral: S", "PubidLiteral@2 66:0-2"},
    {"literal pair without system part", QoXMLScanner_MorvanePubidLiteral, u"\"p\" x", false, 0,
     "4 MorvanePubidLiteral: " LITERAL_OR_REFERENCE, "PubidLiteral@2 66:0-2"},

    {"system literal", QoXMLScanner_MorvaneSystemLiteral, u"\"a'b\"", true, 4,
     "5 0: ", "SystemLiteral@4 30:0-4"},
    {"system reference", QoXMLScanner_MorvaneSystemLiteral, u"%s;", true, 2,
     "3 0: ", "Name@1 90:1-1|PEReference@2 61:0-2"},
    {"neither quote nor '%'", QoXMLScanner_MorvaneSystemLiteral, u"s", false, 0,
     "0 MorvaneSystemLiteral: " LITERAL_OR_REFERENCE, ""},

    {"name", QoXMLScanner_MorvaneNameOrPEReference, u"a:b c", true, 2, "3 0: ", "Name@2 90:0-2"},
    {"name reference", QoXMLScanner_MorvaneNameOrPEReference, u"%n;", true, 2,
     "3 0: ", "Name@1 90:1-1|PEReference@2 61:0-2"},
    {"name reference without ';'", QoXMLScanner_MorvaneNameOrPEReference, u"%n ", false, 0,
     "2 PEReference: \";\"", "Name@1 90:1-1"},
    {"no name", QoXMLScanner_MorvaneNameOrPEReference, u"1", false, 0,
     "0 MorvaneNameOrPEReference: \"%\" Name", ""},
};

// Holds no state of its own; it only binds the suite to ProductionCase as its parameter type.
class TolerantDeclarationTable : public testing::TestWithParam<ProductionCase>
{
};
TEST_P(TolerantDeclarationTable, EventsPositionAndFailureAtEveryWindow)
{
    // GetParam is the row of this test instance, so a row that fails does not keep the later ones
    // from running.
    CheckProductionCase(GetParam());
}
// ValuesIn takes the whole array, so a new row needs no other change. CaseName supplies the end of
// each test's name, and GoogleTest demands that these be unique within the suite and made of
// letters, digits and underscores. The prefix equals the suite name of the test below, so the
// filter TolerantDeclarations* selects both.
INSTANTIATE_TEST_SUITE_P(TolerantDeclarations, TolerantDeclarationTable, testing::ValuesIn(tolerantCases),
                         CaseName);

// The seven are reached by number, and the last match names the production that matched.
TEST(TolerantDeclarations, TableEntriesAndTheirLastMatch)
{
    // The order is that of the production numbers: the first entry belongs to 134, the last to
    // 140.
    const QoXMLScannerProductionFunction functions[] = {
        QoXMLScanner_MorvanePEDeclName,        QoXMLScanner_MorvaneExternalIDOrPublidID,
        QoXMLScanner_MorvaneExternalID,        QoXMLScanner_MorvaneNmtokenOrPEReference,
        QoXMLScanner_MorvanePubidLiteral,      QoXMLScanner_MorvaneSystemLiteral,
        QoXMLScanner_MorvaneNameOrPEReference,
    };
    // The bounds and the offset belong to the seven entries above. Raising the upper bound without
    // adding a function would read past the end of the array, and a function added without raising
    // it would go unchecked.
    for (int32_t n = 134; n <= 140; ++n)
        EXPECT_EQ(GetProductionFunction(n), functions[n - 134]) << n;
    // The function is the second entry, number 135. The text is the short public form, which
    // MorvaneExternalID, number 136, refuses in the table above.
    const ProductionOutcome outcome =
        RunEverywhere(QoXMLScanner_MorvaneExternalIDOrPublidID, u"PUBLIC \"p\"");
    // The outermost production has to be the one left in the record, not the public literal piece,
    // 138, or the literal inside it, 66, both of which are finished earlier.
    EXPECT_EQ(outcome.lastMatch.production, 135);
    EXPECT_EQ(outcome.lastMatch.start, 0u);
    // The text has ten units, 0 to 9, and the end is the closing quote itself.
    EXPECT_EQ(outcome.lastMatch.end, 9u);
}
} // namespace

} // namespace qoxmlscanner_morvanetolerantdecltest
