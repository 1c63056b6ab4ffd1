/*
 * Checks where the attribute and attribute-value scanners stop, what they expect when they fail,
 * which events they send and which scopes are open meanwhile. The table cases go through
 * RunEverywhere, and its outcome is compared field by field, with failure and events as text. A
 * second test moves one unit through twenty places of a value, to catch a stop that depends on the
 * place. The last test drives a state by hand, because its recorder notes the whole scope stack at
 * each event.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Attribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttValue.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"
#include "tests/Libs/QoXMLScanner/generated/ScopeStackRecorder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_attributetest
{
using namespace scannertest;

namespace
{
struct Case
{
    const char* what;
    QoXMLScannerProductionFunction production;
    std::u16string text;
    bool matched;
    // On a match, the index of the last unit taken: 6, the closing quote, for b = "x" with its
    // trailing blank left unread. On a failure it stays at the start, 0, and only the failure text
    // tells how far the scan got.
    uint64_t position;
    std::string failure;
    // Joined by '|', each as name@position and then production:start-end of the last match at that
    // moment. In b='&#x9;' the entry CharRef@7 42:3-7 spans '&' at 3 to ';' at 7. AttributeStart
    // already shows the match of the name, 90, so a text without a name sends nothing.
    std::string events;
};

// Attribute and AttValue run alone: the same logic as inside tags, with an empty expectation offered
// after the closing quote.
TEST(QoXMLScanner_Attribute, MatchesAloneAsInsideATag)
{
    const auto Attribute = QoXMLScanner_Attribute;
    const auto AttValue = QoXMLScanner_AttValue;
    const Case cases[] = {
        {"attribute with blanks around '='", Attribute, u"b = \"x\" ", true, 6, At(7, "0: "),
         "AttributeStart@0 90:0-0|Name@0 90:0-0|AttValueStart@4 53:0-3|AttValueEnd@6 71:4-6|AttributeEnd@6 "
         "75:0-6"},
        {"attribute with a reference", Attribute, u"b='&#x9;'", true, 8, At(9, "0: "),
         "AttributeStart@0 90:0-0|Name@0 90:0-0|AttValueStart@2 53:1-1|ReferenceStart@3 53:1-1|"
         "CharRef@7 42:3-7|Reference@7 20:3-7|AttValueEnd@8 71:2-8|AttributeEnd@8 75:0-8"},
        {"18: no name", Attribute, u"=''", false, 0, At(0, "Attribute: Name"), ""},
        {"attribute without a value", Attribute, u"b=", false, 0, At(2, "Attribute: \"\"\" \"'\" S"),
         "AttributeStart@0 90:0-0|Name@0 90:0-0"},
        {"value with an entity reference", AttValue, u"'a&b;c'", true, 6, At(7, "0: "),
         "AttValueStart@0 0:0-0|ReferenceStart@2 0:0-0|Name@3 90:3-3|EntityRef@4 79:2-4|Reference@4 20:2-4|"
         "AttValueEnd@6 71:0-6"},
        {"empty value", AttValue, u"\"\"", true, 1, At(2, "0: "),
         "AttValueStart@0 0:0-0|AttValueEnd@1 71:0-1"},
        {"a pair above U+FFFF", AttValue, u"\"\xDBFF\xDFFF\"", true, 3, At(4, "0: "),
         "AttValueStart@0 0:0-0|AttValueEnd@3 71:0-3"},
        {"8: no quote", AttValue, u"x", false, 0, At(0, "AttValue: \"\"\" \"'\""), ""},
        {"9: the end of the text", AttValue, u"\"ab", false, 0,
         At(3, "AttValue: \"\"\" \"&\" \"&#\" \"&#x\" [^<&\"]"), "AttValueStart@0 0:0-0"},
        {"10: a lone high surrogate", AttValue, u"'\xD800x'", false, 0,
         At(1, "AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']"), "AttValueStart@0 0:0-0"},
        {"a quote of its own kind ends the value early", AttValue, u"'a'b'", true, 2, At(3, "0: "),
         "AttValueStart@0 0:0-0|AttValueEnd@2 71:0-2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(c.production, c.text);
        EXPECT_EQ(o.matched, c.matched) << o;
        EXPECT_EQ(o.position, c.position);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.events, c.events);
        // Holds for the failing cases too: a value cut short after its start event must still
        // leave no scope open.
        EXPECT_EQ(o.scopeDepth, 0u);
    }
}

// A value read in runs of plain units stops at the same unit wherever in a run that unit stands.
TEST(QoXMLScanner_Attribute, EveryUnitOfAValueIsLookedAtWhereverItStands)
{
    struct Unit
    {
        const char* what;
        char16_t unit;
        bool ends;    // the value ends there
        bool matched; // else the value goes on to its closing quote
    };
    const Unit units[] = {
        {"its own quote", u'"', true, true}, {"the other quote", u'\'', false, true},
        {"'<'", u'<', false, false},         {"#x1F", 0x1F, false, false},
        {"#x7F", 0x7F, false, true},         {"#xE9", 0xE9, false, true},
        {"#x9", 0x9, false, true},           {"#xFFFE", 0xFFFE, false, false},
        {"#x8020", 0x8020, false, true},     {"'~'", u'~', false, true},
        {"' '", u' ', false, true},
    };
    for (const Unit& u : units)
    {
        for (size_t k = 0; k < 20; ++k)
        {
            SCOPED_TRACE(testing::Message() << u.what << " at " << k);
            // Always 22 units: the opening quote at 0, 20 units of content with the tested one at
            // k + 1, and the closing quote at 21. A unit that ends the value therefore gives
            // position k + 1, and one that is plain data gives 21.
            const std::u16string text =
                u"\"" + std::u16string(k, u'a') + u.unit + std::u16string(19 - k, u'b') + u"\"";
            const ProductionOutcome o = RunEverywhere(QoXMLScanner_AttValue, text);
            EXPECT_EQ(o.matched, u.matched) << o;
            if (u.matched)
            {
                EXPECT_EQ(o.position, u.ends ? k + 1 : 21u);
            }
        }
    }
}

// Each line lists the open scopes from the outermost in, as production@start. A scope is already
// open at its own start event and still open at its end event, so AttValueEnd shows 71@2 and
// AttributeEnd only 75@0. The name and the entity reference add no scope of their own.
TEST(QoXMLScanner_Attribute, OpensItsOwnScopeAndTheValuesAndReferencesInside)
{
    ScopeStackRecorder recorder;
    QoXMLScannerState state;
    state.Init(MakeInput(u"b='&c;'", {1, true}), &recorder);
    uint64_t position = 0;
    ASSERT_TRUE(QoXMLScanner_Attribute(&position, &state));
    const std::vector<std::string> expected = {
        "AttributeStart@0: 75@0",      "Name@0: 75@0",
        "AttValueStart@2: 75@0 71@2",  "ReferenceStart@3: 75@0 71@2 20@3",
        "Name@4: 75@0 71@2 20@3",      "EntityRef@5: 75@0 71@2 20@3",
        "Reference@5: 75@0 71@2 20@3", "AttValueEnd@6: 75@0 71@2",
        "AttributeEnd@6: 75@0",
    };
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_TRUE(state.scopes.IsEmpty());
}
} // namespace

} // namespace qoxmlscanner_attributetest
