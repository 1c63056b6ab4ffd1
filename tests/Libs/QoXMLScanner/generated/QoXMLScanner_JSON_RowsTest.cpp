// The JSON value productions by number: what each accepts, its events, where it leaves the position
// and which production a failure names (the value grammar's failure table), over every input kind.

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "tests/Libs/QoXMLScanner/generated/EventNames.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_json_rowstest
{
namespace
{
using namespace scannertest;

// One row of the table: a production number, the text it runs on and what must come of it. A
// matching row fills position, a failing one failedAt and failure; the fields of the other outcome
// stand at zero and are not compared.
struct JSONRowCase
{
    int32_t production;
    const char16_t* text;
    bool matched;
    // The last unit taken, not the one after it, so {} ends at 1. Production 119 may match without
    // taking anything: on an empty text it ends one before its start at 0, which wraps round to
    // ~uint64_t(0).
    uint64_t position;  // on success
    const char* events; // event names, '|'-separated; nullptr: not checked
    // At the end of the input this is one past the last unit: the text 1. has units 0 and 1 and
    // fails at 2.
    uint64_t failedAt;  // on failure
    // The refused brackets of 131 and 111 expect production 0 at position 0; the other failing
    // rows name a real production.
    int32_t failure;    // the production the failure names
};

// The failure record's production of one run over memory.
int32_t JSONRowFailure(int32_t production, const std::u16string& text, uint64_t& position)
{
    QoXMLScannerState state;
    // Without a builder, the failure record is what this run is for. The input is a single window
    // over the whole text.
    state.Init(MakeInput(text, {0, false}), nullptr);
    uint64_t p = 0;
    // The result is dropped and the pointer is not checked, so the caller must have made sure that
    // the number has a function and that the production fails on this text.
    GetProductionFunction(production)(&p, &state);
    position = state.failure.position;
    return state.failure.production;
}

TEST(QoXMLScannerJSONRowsTest, ProductionsByNumber)
{
    // A match need not use up the text: truex ends at 3, and 12.3.4 ends at 3 with its second dot
    // not taken. One blank can change both failure columns: [1,] fails at 3 in 114, while in [1, ]
    // the blank is taken and 128 fails at 4.
    const JSONRowCase cases[] = {
        // value (125): the choice by the first two characters, numbers, failures.
        {125, u"{ \"a\" : 1 , \"b\" : [ 1 , 2 ] }", true, 28,
         "JSONObjectStart|JSONObjectMembers|JSONObjectMembers|JSONString|JSONNumber|JSONString|"
         "JSONArrayStart|"
         "JSONArrayItems|JSONArrayItems|JSONNumber|JSONNumber|JSONArrayEnd|JSONObjectEnd",
         0, 0},
        {125, u"{}", true, 1, "JSONObjectStart|JSONObjectMembers|JSONObjectEnd", 0, 0},
        {125, u"[ ]", true, 2, "JSONArrayStart|JSONArrayItems|JSONArrayItems|JSONArrayEnd", 0, 0},
        {125, u"-0.5e+3", true, 6, "JSONNumber", 0, 0},
        {125, u"1E+2", true, 3, "JSONNumber", 0, 0},
        {125, u"-0", true, 1, "JSONNumber", 0, 0},
        {125, u"0x10", true, 0, "JSONNumber", 0, 0},
        {125, u"12.3.4", true, 3, "JSONNumber", 0, 0},
        {125, u"+1", false, 0, nullptr, 0, 125},
        {125, u".5", false, 0, nullptr, 0, 125},
        {125, u"1.", false, 0, nullptr, 2, 125},
        {125, u"1e", false, 0, nullptr, 2, 125},
        {125, u"-", false, 0, nullptr, 1, 125},
        {125, u"truex", true, 3, "JSONBoolean", 0, 0},
        {125, u"tx", false, 0, nullptr, 0, 125},
        {125, u"trux", false, 0, nullptr, 3, 130},
        {125, u"nul", false, 0, nullptr, 3, 109},
        {125, u"\"\\u00E9\"", true, 7, "JSONStringChars|JSONString", 0, 0},
        {125, u"\"\\uD83D\\uDE00\"", true, 13, "JSONStringChars|JSONStringChars|JSONString", 0, 0},
        {125, u"\"\\U1234\"", false, 0, nullptr, 2, 132},
        {125, u"\"\\u12\"", false, 0, nullptr, 5, 129},
        {125, u"\"a\tb\"", false, 0, nullptr, 2, 115},
        {125, u"{\"a\":1,\"a\":2}", true, 12, nullptr, 0, 0},
        {125, u"[1,]", false, 0, nullptr, 3, 114},
        {125, u"[1, ]", false, 0, nullptr, 4, 128},
        {125, u"{\"a\":1,}", false, 0, nullptr, 7, 120},
        {125, u"{\"a\":1, }", false, 0, nullptr, 8, 115},
        {125, u"{a:1}", false, 0, nullptr, 1, 120},
        {125, u"{'a':1}", false, 0, nullptr, 1, 120},
        {125, u"{\"a\" 1}", false, 0, nullptr, 5, 127},
        {125, u"[1 2]", false, 0, nullptr, 3, 112},
        // The stand-alone rows.
        {109, u"null", true, 3, "JSONNull", 0, 0},
        {109, u"nulx", false, 0, "", 3, 109},
        {130, u"false", true, 4, "JSONBoolean", 0, 0},
        {130, u"trux", false, 0, "", 3, 130},
        {130, u"x", false, 0, "", 0, 130},
        {115, u"\"ab\"", true, 3, "JSONString", 0, 0},
        {115, u"\"ab", false, 0, nullptr, 3, 115},
        {129, u"0aF9", true, 3, "", 0, 0},
        {129, u"0aG9", false, 0, "", 2, 129},
        {117, u"{ ", true, 1, "JSONObjectMembers|JSONObjectMembers", 0, 0},
        {117, u"{}", true, 0, "JSONObjectMembers", 0, 0},
        {121, u"[", true, 0, "JSONArrayItems", 0, 0},
        {121, u"x", false, 0, "", 0, 121},
        {131, u"}", true, 0, "", 0, 0},
        {131, u"]", false, 0, "", 0, 0},
        {111, u"]", true, 0, "", 0, 0},
        {111, u"}", false, 0, "", 0, 0},
        {119, u"", true, ~uint64_t(0), "", 0, 0},
        {119, u" \n", true, 1, "", 0, 0},
        {120, u"{\"a\":[1]}", true, 8,
         "JSONObjectMembers|JSONString|JSONArrayStart|JSONArrayItems|JSONNumber|"
         "JSONArrayEnd|JSONObjectEnd",
         0, 0},
        {120, u"{x}", false, 0, nullptr, 1, 120},
        {112, u"[1,2]", true, 4, "JSONArrayItems|JSONNumber|JSONNumber|JSONArrayEnd", 0, 0},
        {112, u"{}", false, 0, "", 0, 112},
        {127, u"\"k\" : true ", true, 10, "JSONString|JSONBoolean", 0, 0},
        {127, u"\"k\" 1", false, 0, nullptr, 4, 127},
        {127, u"\"k\": ", false, 0, nullptr, 5, 128},
        {114, u", 2 ", true, 3, "JSONNumber", 0, 0},
        {114, u",]", false, 0, nullptr, 1, 114},
        {128, u"1 ", true, 1, "JSONNumber", 0, 0},
        // value_pull (118): a container only opened.
        {118, u"{ \"a\":1}", true, 1, "JSONObjectMembers|JSONObjectMembers", 0, 0},
        {118, u"[1]", true, 0, "JSONArrayItems", 0, 0},
        {118, u"\"s\"", true, 2, "JSONString", 0, 0},
        {118, u"-12", true, 2, "JSONNumber", 0, 0},
        {118, u"tx", false, 0, nullptr, 0, 118},
        {118, u"1.", false, 0, nullptr, 2, 118},
    };
    for (const JSONRowCase& c : cases)
    {
        // The number is part of the trace because several texts run under more than one
        // production; tx, for one, fails in 125 and in 118 and each names itself.
        SCOPED_TRACE(std::to_string(c.production) + " " + Narrow(c.text));
        // Fatal, because the pointer is called below and again in JSONRowFailure; a number without
        // a function ends the whole test here.
        ASSERT_NE(GetProductionFunction(c.production), nullptr);
        const ProductionOutcome outcome = RunEverywhere(GetProductionFunction(c.production), c.text);
        EXPECT_EQ(outcome.matched, c.matched);
        // Holds for both outcomes: a production that fails midway must also take back the scopes
        // it opened.
        EXPECT_EQ(outcome.scopeDepth, 0u);
        if (c.matched)
        {
            EXPECT_EQ(outcome.position, c.position);
        }
        else
        {
            // A failure puts the position back to the start, however far the scan got; how far is
            // seen in the failure record instead.
            EXPECT_EQ(outcome.position, 0u);
            uint64_t failedAt = 0;
            // This second run fills failedAt, so it has to come before the comparison of failedAt
            // below.
            EXPECT_EQ(JSONRowFailure(c.production, c.text, failedAt), c.failure);
            EXPECT_EQ(failedAt, c.failedAt);
        }
        // Events are compared after failures too, since those raised before the failure are not
        // withdrawn. A row with nullptr leaves them open.
        if (c.events != nullptr)
        {
            EXPECT_EQ(EventNames(outcome.events), c.events);
        }
    }
}

// An escape's record runs from the character after the backslash to the escape's last character.
TEST(QoXMLScannerJSONRowsTest, EscapeRecordStartsAfterTheBackslash)
{
    const ProductionOutcome outcome = RunEverywhere(GetProductionFunction(125), u"\"a\\n\"");
    // Fatal, since the events of a failed run would say nothing about the record's bounds.
    ASSERT_TRUE(outcome.matched);
    // The units are the quote at 0, a at 1, the backslash at 2, n at 3 and the closing quote at 4,
    // so the escape's record in production 132 is 3-3. Searching for a part of the text leaves the
    // other events of the string unchecked.
    EXPECT_NE(outcome.events.find("JSONStringChars@3 132:3-3"), std::string::npos) << outcome.events;
}
} // namespace

} // namespace qoxmlscanner_json_rowstest
