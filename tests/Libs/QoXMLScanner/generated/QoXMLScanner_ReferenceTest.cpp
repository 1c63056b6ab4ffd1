/*
 * Checks references in text: entity references such as &amp; and decimal or hexadecimal character
 * references. The same syntax is run in several forms: the standalone Reference, the inline form
 * used from content and attribute values, and EntityRef and CharRef alone. They agree on where a
 * reference ends but differ in the scopes they open, the events they report and the production
 * blamed for a failure. In the numbers 20 is Reference, 42 CharRef, 79 EntityRef and 90 a name.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Reference.h"

#include <gtest/gtest.h>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharRef.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityRef.h"
#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_referencetest
{
using namespace textscantest;

namespace
{
// The reference as content and attribute values scan it, with the '&' already seen.
bool InlineReference(uint64_t* position, QoXMLScannerState* state)
{
    // Gives the inline form the signature the run helpers expect. The text passed here comes back
    // as the source unit of a failure, which a test below checks.
    return QoXMLScanner_ReferenceInline(position, state, u"test");
}

TEST(QoXMLScanner_Reference, ReferencesAndTheirFailures)
{
    // The blamed production follows how far the text was decided: 20 up to and including the unit
    // after '&', 42 once "&#" was read, 79 once a name was read. In &#x4g; the digit 4 is at 3 and
    // g at 4, so the failure is at 4 under 42. The digits are only delimited, not judged as a
    // number: twenty of them match, ending with the ';' at 22.
    const ProductionCase cases[] = {
        {"entity", u"&amp;", true, 4},
        {"decimal", u"&#65;", true, 4},
        {"hexadecimal", u"&#x4a;", true, 5},
        {"upper-case digits", u"&#xBEEF;", true, 7},
        {"twenty digits", u"&#12345678901234567890;", true, 22},
        {"code point zero is only delimited", u"&#0;", true, 3},
        {"not '&'", u"x", false, 0, 20, {15, 16, 17}},
        {"'&' alone", u"&", false, 1, 20, {26, 8}},
        {"'&' then a digit", u"&1;", false, 1, 20, {26, 8}},
        {"upper-case X", u"&#X41;", false, 2, 42, {13, 36}},
        {"\"&#\" then ';'", u"&#;", false, 2, 42, {13, 36}},
        {"\"&#x\" then ';'", u"&#x;", false, 3, 42, {41}},
        {"not a hexadecimal digit", u"&#x4g;", false, 4, 42, {35, 41}},
        {"not a decimal digit", u"&#4a;", false, 3, 42, {35, 36}},
        {"a non-ASCII digit", u"&#\x0661;", false, 2, 42, {13, 36}},
        {"no ';' after the name", u"&a b", false, 2, 79, {35}},
        {"end after the name", u"&ab", false, 3, 79, {35}},
    };
    for (const ProductionCase& c : cases)
        CheckProductionCase(QoXMLScanner_Reference, c);
}

TEST(QoXMLScanner_Reference, EventsAndScopesOfTheStandaloneForm)
{
    // The name is reported under the inner scope (42, 79), not under Reference.
    CheckEvents(QoXMLScanner_Reference, u"&amp;",
                {{"ReferenceStart", 0, 0, 0, 0, 42},
                 {"Name", 3, 90, 1, 3, 42},
                 {"EntityRef", 4, 79, 0, 4, 42},
                 {"Reference", 4, 20, 0, 4, 20}});
    // A character reference reports no Name, and its digits are covered by the CharRef match 0-5.
    // The scope is 42 up to CharRef and 20 for the closing Reference event.
    CheckEvents(
        QoXMLScanner_Reference, u"&#x41;",
        {{"ReferenceStart", 0, 0, 0, 0, 42}, {"CharRef", 5, 42, 0, 5, 42}, {"Reference", 5, 20, 0, 5, 20}});
    // Events before the failure stay.
    CheckEvents(QoXMLScanner_Reference, u"&a b",
                {{"ReferenceStart", 0, 0, 0, 0, 42}, {"Name", 1, 90, 1, 1, 42}});
}

TEST(QoXMLScanner_Reference, InlineFormKeepsOneScopeNamingReference)
{
    // Same events and matches as the standalone form; only the scope differs, staying 20 from
    // start to end.
    CheckEvents(InlineReference, u"&amp;",
                {{"ReferenceStart", 0, 0, 0, 0, 20},
                 {"Name", 3, 90, 1, 3, 20},
                 {"EntityRef", 4, 79, 0, 4, 20},
                 {"Reference", 4, 20, 0, 4, 20}});
    CheckEvents(
        InlineReference, u"&#9;",
        {{"ReferenceStart", 0, 0, 0, 0, 20}, {"CharRef", 3, 42, 0, 3, 20}, {"Reference", 3, 20, 0, 3, 20}});
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        // No expectation is offered after the ';': the caller goes on.
        const RunResult matched = RunProduction(InlineReference, u"&amp;x", kind);
        EXPECT_TRUE(matched.matched);
        EXPECT_EQ(matched.position, 4u);
        EXPECT_EQ(matched.failure.kind, QoXMLScannerError::KindNone);
        EXPECT_EQ(matched.scopeDepth, 0u);
        // The ';' at 3 stands where a hexadecimal digit is needed. The caller's position stays at
        // 0, and only the failure carries the 3.
        const RunResult failed = RunProduction(InlineReference, u"&#x;", kind);
        EXPECT_FALSE(failed.matched);
        EXPECT_EQ(failed.position, 0u);
        EXPECT_EQ(failed.scopeDepth, 0u);
        EXPECT_EQ(failed.failure.position, 3u);
        // The failure names CharRef although the inline form opens no scope for it.
        EXPECT_EQ(failed.failure.production, 42);
        // Wrapped in a string so that the characters are compared and not the pointers.
        EXPECT_EQ(std::u16string(failed.failure.sourceUnit), u"test");
    }
}

TEST(QoXMLScanner_EntityRef, AloneReportsOnlyNameAndEnd)
{
    // Failures belong to 79 from the first unit on, and only tokens of an entity reference are
    // expected: &1; offers one token here, where Reference offers two.
    const ProductionCase cases[] = {
        {"entity", u"&lt;", true, 3},           {"not '&'", u"x", false, 0, 79, {15}},
        {"no name", u"&1;", false, 1, 79, {8}}, {"character reference", u"&#1;", false, 1, 79, {8}},
        {"no ';'", u"&a", false, 2, 79, {35}},
    };
    for (const ProductionCase& c : cases)
        CheckProductionCase(QoXMLScanner_EntityRef, c);
    // No ReferenceStart or Reference event appears, as those belong to the enclosing production.
    CheckEvents(QoXMLScanner_EntityRef, u"&a;", {{"Name", 1, 90, 1, 1, 79}, {"EntityRef", 2, 79, 0, 2, 79}});
}

TEST(QoXMLScanner_CharRef, AloneReportsOnlyTheEnd)
{
    // An entity reference fails at 1, directly after '&', since nothing but a character reference
    // can match here.
    const ProductionCase cases[] = {
        {"decimal", u"&#9;", true, 3},
        {"hexadecimal", u"&#xa;", true, 4},
        {"not '&'", u"x", false, 0, 42, {16, 17}},
        {"entity reference", u"&a;", false, 1, 42, {26}},
        {"\"&#x\" then ';'", u"&#x;", false, 3, 42, {41}},
        {"no ';'", u"&#12", false, 4, 42, {35, 36}},
    };
    for (const ProductionCase& c : cases)
        CheckProductionCase(QoXMLScanner_CharRef, c);
    CheckEvents(QoXMLScanner_CharRef, u"&#9;", {{"CharRef", 3, 42, 0, 3, 42}});
}
} // namespace

} // namespace qoxmlscanner_referencetest
