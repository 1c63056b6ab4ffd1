/*
 * Checks start tags and empty-element tags, which share their syntax up to the closing '>' or
 * "/>". Matching tags are compared by their full event text, failing ones by position, production
 * and expected tokens, and one test records the open scopes at each event. In the event text 69 is
 * the start tag, 37 the empty-element tag, 75 an attribute, 71 its value, 53 the equals sign and
 * 20 a reference. Events go out while the tag is being scanned, so they do not prove that the tag
 * will match.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_STag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_EmptyElemTag.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"
#include "tests/Libs/QoXMLScanner/generated/ScopeStackRecorder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_stagtest
{
using namespace scannertest;

namespace
{
// Has no field for the result, because the test expects each row to match up to the last unit of
// its text.
struct TagCase
{
    const char* what;
    QoXMLScannerProductionFunction production;
    std::u16string text;
    std::string events;
};

TEST(QoXMLScanner_STag, ReportsTheTagWithItsAttributesAndReferences)
{
    // No event marks the start of a tag; the element's Name comes first. AttributeStart carries
    // the match of the attribute's name, so it is reported after that name was read but before its
    // Name event. In the references row &e; spans 6-8, &#1; 9-12 and &#x2; 13-17, each with its
    // own Reference event, and the quotes at 5 and 18 enclose them. The character above U+FFFF
    // takes two units, 6 and 7, so its closing quote is at 8.
    const TagCase cases[] = {
        {"name only", QoXMLScanner_STag, u"<a>", "Name@1 90:1-1|StartTagEnd@2 69:0-2"},
        {"name and a blank", QoXMLScanner_STag, u"<a \n>", "Name@1 90:1-1|StartTagEnd@4 69:0-4"},
        {"entity, decimal and hexadecimal references in a value", QoXMLScanner_STag,
         u"<a b=\"&e;&#1;&#x2;\">",
         "Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|ReferenceStart@6 53:4-4|"
         "Name@7 90:7-7|EntityRef@8 79:6-8|Reference@8 20:6-8|ReferenceStart@9 20:6-8|CharRef@12 42:9-12|"
         "Reference@12 20:9-12|ReferenceStart@13 20:9-12|CharRef@17 42:13-17|Reference@17 20:13-17|"
         "AttValueEnd@18 71:5-18|AttributeEnd@18 75:3-18|StartTagEnd@19 69:0-19"},
        {"blanks on both sides of '=', quotes of the other kind inside, an empty value", QoXMLScanner_STag,
         u"<a b = '\"' c=\"'\" d=''>",
         "Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@7 53:3-6|AttValueEnd@9 71:7-9|"
         "AttributeEnd@9 75:3-9|AttributeStart@11 90:11-11|Name@11 90:11-11|AttValueStart@13 53:12-12|"
         "AttValueEnd@15 71:13-15|AttributeEnd@15 75:11-15|AttributeStart@17 90:17-17|Name@17 90:17-17|"
         "AttValueStart@19 53:18-18|AttValueEnd@20 71:19-20|AttributeEnd@20 75:17-20|StartTagEnd@21 69:0-21"},
        {"a character above U+FFFF in a value", QoXMLScanner_STag, u"<a b='\xD83D\xDE00'>",
         "Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|AttValueEnd@8 71:5-8|"
         "AttributeEnd@8 75:3-8|StartTagEnd@9 69:0-9"},
        {"empty-element tag", QoXMLScanner_EmptyElemTag, u"<a/>",
         "Name@1 90:1-1|EmptyElementTagEnd@3 37:0-3"},
        {"empty-element tag with a blank and an attribute", QoXMLScanner_EmptyElemTag, u"<a b='c' />",
         "Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4|AttValueEnd@7 71:5-7|"
         "AttributeEnd@7 75:3-7|EmptyElementTagEnd@10 37:0-10"},
    };
    for (const TagCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(c.production, c.text);
        EXPECT_TRUE(o.matched) << o;
        // Positions name the last unit taken, so a full match ends at size minus one.
        EXPECT_EQ(o.position, c.text.size() - 1);
        EXPECT_EQ(o.events, c.events);
        // After a match the failure stands one past the text and names production 0 with no
        // expected tokens.
        EXPECT_EQ(o.failure, At(c.text.size(), "0: "));
        EXPECT_EQ(o.scopeDepth, 0u);
    }
}

// The top scope tells builders where a name stands: the element's, an attribute's, one in a reference.
TEST(QoXMLScanner_STag, OpensItsScopesAroundAttributesValuesAndReferences)
{
    const std::u16string text = u"<a b=\"&e;\">";
    // Each line shows the open scopes from the outside in, as production@position. The three names
    // differ only in their top scope: 69 for the element, 75 for the attribute, 20 for the entity.
    // A reference adds just 20, without a scope for 42 or 79. End events are reported before their
    // scope closes, so AttValueEnd still sees 71@5 and AttributeEnd still sees 75@3.
    const std::vector<std::string> expected = {
        "Name@1: 69@0",
        "AttributeStart@3: 69@0 75@3",
        "Name@3: 69@0 75@3",
        "AttValueStart@5: 69@0 75@3 71@5",
        "ReferenceStart@6: 69@0 75@3 71@5 20@6",
        "Name@7: 69@0 75@3 71@5 20@6",
        "EntityRef@8: 69@0 75@3 71@5 20@6",
        "Reference@8: 69@0 75@3 71@5 20@6",
        "AttValueEnd@9: 69@0 75@3 71@5",
        "AttributeEnd@9: 69@0 75@3",
        "StartTagEnd@10: 69@0",
    };
    ScopeStackRecorder recorder;
    QoXMLScannerState state;
    state.Init(MakeInput(text, {2, true}), &recorder);
    uint64_t position = 0;
    ASSERT_TRUE(QoXMLScanner_STag(&position, &state));
    EXPECT_EQ(recorder.lines, expected);
    // The scope of the tag itself must be closed as well once the function returns, although
    // StartTagEnd still shows it open.
    EXPECT_TRUE(state.scopes.IsEmpty());
}

struct FailureCase
{
    const char* what;
    QoXMLScannerProductionFunction production;
    std::u16string text;
    // Position, production and expected tokens in one text, so a change in the set of tokens or in
    // their order shows up too.
    std::string failure;
};

TEST(QoXMLScanner_STag, FailsWhereTheTagStopsBeingOne)
{
    const auto STag = QoXMLScanner_STag;
    const auto Empty = QoXMLScanner_EmptyElemTag;
    // The leading number of a row marks the place in the tag syntax where it fails; rows with the
    // same number fail at the same place with another tag or input. The expected tokens depend on
    // what came before: after the name a blank or the end may follow, but after a blank only the
    // end or another name. In <a b='1'c='2'> the first value closes at 7, so the c at 8 fails for
    // lack of a blank. Inside a reference the inner production is blamed: in '&#xag;' the g at 10
    // fails under CharRef.
    const FailureCase cases[] = {
        {"1: no '<'", STag, u"a>", At(0, "STag: \"<\"")},
        {"1: no '<', empty-element tag", Empty, u"a/>", At(0, "EmptyElemTag: \"<\"")},
        {"2: no name", STag, u"<1>", At(1, "STag: Name")},
        {"2: no name, empty-element tag", Empty, u"< a/>", At(1, "EmptyElemTag: Name")},
        {"3: neither '>' nor a blank", STag, u"<a\">", At(2, "STag: \">\" S")},
        {"3: '/>' does not end a start tag", STag, u"<a/>", At(2, "STag: \">\" S")},
        {"3: '>' does not end an empty-element tag", Empty, u"<a>", At(2, "EmptyElemTag: \"/>\" S")},
        {"3: no blank between two attributes", STag, u"<a b='1'c='2'>", At(8, "STag: \">\" S")},
        {"3: the same in an empty-element tag", Empty, u"<a b='1'c='2'/>", At(8, "EmptyElemTag: \"/>\" S")},
        {"4: after a blank neither '>' nor a name", STag, u"<a =''>", At(3, "STag: \">\" Name")},
        {"4: the same in an empty-element tag", Empty, u"<a 1/>", At(3, "EmptyElemTag: \"/>\" Name")},
        {"5: attribute name then neither '=' nor a blank", STag, u"<a b>", At(4, "Eq: \"=\" S")},
        {"6: no '=' after the blank", STag, u"<a b x>", At(5, "Eq: \"=\"")},
        {"7: after '=' neither a quote nor a blank", STag, u"<a b=x>", At(5, "Attribute: \"\"\" \"'\" S")},
        {"8: no quote after the blank", STag, u"<a b= x>", At(6, "AttValue: \"\"\" \"'\"")},
        {"9: '<' in a double-quoted value", STag, u"<a b=\"<\">",
         At(6, "AttValue: \"\"\" \"&\" \"&#\" \"&#x\" [^<&\"]")},
        {"9: the end of the text in a value", STag, u"<a b=\"x",
         At(7, "AttValue: \"\"\" \"&\" \"&#\" \"&#x\" [^<&\"]")},
        {"10: '<' in an apostrophe-quoted value", STag, u"<a b='<'>",
         At(6, "AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']")},
        {"10: a lone surrogate in a value", Empty, u"<a b='\xDE00'/>",
         At(6, "AttValue: \"&\" \"&#\" \"&#x\" \"'\" [^<&']")},
        {"11: '&;'", STag, u"<a b='&;'>", At(7, "Reference: \"#\" Name")},
        {"12: '&#;'", STag, u"<a b='&#;'>", At(8, "CharRef: \"x\" [0-9]")},
        {"12: upper-case X", STag, u"<a b='&#X1;'>", At(8, "CharRef: \"x\" [0-9]")},
        {"13: '&#x;'", STag, u"<a b='&#x;'>", At(9, "CharRef: [0-9a-fA-F]")},
        {"14: a non-digit among hexadecimal digits", STag, u"<a b='&#xag;'>",
         At(10, "CharRef: \";\" [0-9a-fA-F]")},
        {"15: a non-digit among decimal digits", STag, u"<a b='&#1a;'>", At(9, "CharRef: \";\" [0-9]")},
        {"16: a name without ';'", STag, u"<a b='&e '>", At(8, "EntityRef: \";\"")},
        {"17: a blank between '/' and '>'", Empty, u"<a/ >", At(3, "EmptyElemTag: \">\"")},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProductionOutcome o = RunEverywhere(c.production, c.text);
        EXPECT_FALSE(o.matched);
        // The position stays at the start however far the scan came, even where the failure itself
        // is at 10, so a caller can try something else from the same place.
        EXPECT_EQ(o.position, 0u);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.scopeDepth, 0u);
    }
}

// Events already reported for a tag that fails later are not taken back.
TEST(QoXMLScanner_STag, KeepsTheEventsOfATagThatFailsLater)
{
    const ProductionOutcome o = RunEverywhere(QoXMLScanner_STag, u"<a b='x<'>");
    EXPECT_FALSE(o.matched);
    // The '<' at 7 ends the scan inside the value. AttributeStart and AttValueStart therefore stay
    // without their end events, and whoever consumes the events has to cope with that.
    EXPECT_EQ(o.events, "Name@1 90:1-1|AttributeStart@3 90:3-3|Name@3 90:3-3|AttValueStart@5 53:4-4");
}
} // namespace

} // namespace qoxmlscanner_stagtest
