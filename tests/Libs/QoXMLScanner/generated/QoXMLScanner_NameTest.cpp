#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_nametest
{
using namespace scannertest;

namespace
{
const int32_t someTokens[] = {8, -1};

enum Tables
{
    Ed5 = 0,
    Ed4 = QoXMLScannerState::FlagNameTables,
};

struct NameCase
{
    const char* what;
    QoXMLScannerProductionFunction production;
    int32_t number;
    std::u16string text;
    uint64_t start;
    uint8_t tables;
    bool matched;
    uint64_t last; // last character of the match
};

const NameCase nameCases[] = {
    {"Name: letters", QoXMLScanner_Name, 90, u"abc def", 0, Ed5, true, 2},
    {"Name: colon first", QoXMLScanner_Name, 90, u":a", 0, Ed5, true, 1},
    {"Name: underscore, digits, dot, hyphen", QoXMLScanner_Name, 90, u"_1.-x=", 0, Ed5, true, 4},
    {"Name: a:b", QoXMLScanner_Name, 90, u"a:b", 0, Ed5, true, 2},
    {"Name: digit first", QoXMLScanner_Name, 90, u"1a", 0, Ed5, false, 0},
    {"Name: empty input", QoXMLScanner_Name, 90, u"", 0, Ed5, false, 0},
    {"Name: from a later start", QoXMLScanner_Name, 90, u"<elem>", 1, Ed4, true, 4},
    {"Name: long over small windows", QoXMLScanner_Name, 90, u"abcdefghijklmnopq", 0, Ed4, true, 16},
    {"Name: #xB7 follows, does not begin", QoXMLScanner_Name, 90, u"a\xB7", 0, Ed5, true, 1},
    {"Name: #xB7 first", QoXMLScanner_Name, 90, u"\xB7", 0, Ed5, false, 0},
    // Relaxed tables: every Char from #xF8 up may begin a name; #xD7 and #xF7 may not.
    {"ed5: accented first", QoXMLScanner_Name, 90, u"\xC0x", 0, Ed5, true, 1},
    {"ed5: combining mark first", QoXMLScanner_Name, 90, u"\x0300x", 0, Ed5, true, 1},
    {"ed5: general punctuation first", QoXMLScanner_Name, 90, u"\x2000x", 0, Ed5, true, 1},
    {"ed5: multiplication sign", QoXMLScanner_Name, 90, u"\xD7", 0, Ed5, false, 0},
    {"ed5: division sign", QoXMLScanner_Name, 90, u"\xF7", 0, Ed5, false, 0},
    {"ed5: private use", QoXMLScanner_Name, 90, u"\xE000\xF8FF", 0, Ed5, true, 1},
    {"ed5: #xFFFE", QoXMLScanner_Name, 90, u"\xFFFE", 0, Ed5, false, 0},
    {"ed5: lone surrogate", QoXMLScanner_Name, 90, u"\xD800", 0, Ed5, false, 0},
    {"ed5: #xD7 after a letter ends the name", QoXMLScanner_Name, 90, u"a\xD7", 0, Ed5, true, 0},
    // Fourth-edition tables.
    {"ed4: accented first", QoXMLScanner_Name, 90, u"\xC0x", 0, Ed4, true, 1},
    {"ed4: combining mark first", QoXMLScanner_Name, 90, u"\x0300x", 0, Ed4, false, 0},
    {"ed4: combining mark follows", QoXMLScanner_Name, 90, u"x\x0300", 0, Ed4, true, 1},
    {"ed4: general punctuation first", QoXMLScanner_Name, 90, u"\x2000x", 0, Ed4, false, 0},
    {"ed4: ideograph #x3007", QoXMLScanner_Name, 90, u"\x3007", 0, Ed4, true, 0},
    {"ed4: ideograph #x3021", QoXMLScanner_Name, 90, u"\x3021", 0, Ed4, true, 0},
    {"ed4: #x9FA6", QoXMLScanner_Name, 90, u"\x9FA6", 0, Ed4, false, 0},
    {"ed4: #xD7A4", QoXMLScanner_Name, 90, u"\xD7A4", 0, Ed4, false, 0},
    {"ed4: Hangul", QoXMLScanner_Name, 90, u"\xAC00\xD7A3", 0, Ed4, true, 1},
    {"ed4: private use", QoXMLScanner_Name, 90, u"\xE000", 0, Ed4, false, 0},
    // NCName: no colon anywhere.
    {"NCName: stops before a colon", QoXMLScanner_NCName, 49, u"a:b", 0, Ed5, true, 0},
    {"NCName: colon first", QoXMLScanner_NCName, 49, u":a", 0, Ed5, false, 0},
    {"NCName: digit first", QoXMLScanner_NCName, 49, u"1a", 0, Ed5, false, 0},
    {"NCName: underscore first", QoXMLScanner_NCName, 49, u"_a-1 ", 0, Ed4, true, 3},
    {"NCName: empty input", QoXMLScanner_NCName, 49, u"", 0, Ed5, false, 0},
    {"NCName: ed4 combining mark first", QoXMLScanner_NCName, 49, u"\x0300", 0, Ed4, false, 0},
    // Nmtoken: any name characters, a colon and a digit first included.
    {"Nmtoken: digit first", QoXMLScanner_Nmtoken, 22, u"1a", 0, Ed5, true, 1},
    {"Nmtoken: punctuation", QoXMLScanner_Nmtoken, 22, u"-.:_ z", 0, Ed5, true, 3},
    {"Nmtoken: blank first", QoXMLScanner_Nmtoken, 22, u" a", 0, Ed5, false, 0},
    {"Nmtoken: empty input", QoXMLScanner_Nmtoken, 22, u"", 0, Ed5, false, 0},
    {"Nmtoken: ed4 combining mark first", QoXMLScanner_Nmtoken, 22, u"\x0300", 0, Ed4, true, 0},
    {"Nmtoken: ed4 #xB7 (an Extender)", QoXMLScanner_Nmtoken, 22, u"\xB7", 0, Ed4, true, 0},
    // A surrogate pair for U+10000 to U+EFFFF is one name character under the relaxed tables; a lone
    // half is none, and the fourth-edition tables know no such characters.
    {"ed5: pair first", QoXMLScanner_Name, 90, u"\U00010000", 0, Ed5, true, 1},
    {"ed5: pair inside", QoXMLScanner_Name, 90, u"a\U0001F600b=", 0, Ed5, true, 3},
    {"ed5: last name character U+EFFFF", QoXMLScanner_Name, 90, u"\U000EFFFFz", 0, Ed5, true, 2},
    {"ed5: private-use plane 15", QoXMLScanner_Name, 90, u"\U000F0000", 0, Ed5, false, 0},
    {"ed5: after a letter, plane 16", QoXMLScanner_Name, 90, u"a\U0010FFFD", 0, Ed5, true, 0},
    {"ed5: lone high surrogate ends a name", QoXMLScanner_Name, 90, u"ab\xD800" u"c", 0, Ed5, true, 1},
    {"ed5: lone high surrogate at the end", QoXMLScanner_Name, 90, u"ab\xD800", 0, Ed5, true, 1},
    {"ed5: lone low surrogate ends a name", QoXMLScanner_Name, 90, u"ab\xDC00" u"c", 0, Ed5, true, 1},
    {"ed5: reversed halves", QoXMLScanner_Name, 90, u"\xDC00\xD800", 0, Ed5, false, 0},
    {"ed4: pair first", QoXMLScanner_Name, 90, u"\U00010000", 0, Ed4, false, 0},
    {"ed4: pair after a letter", QoXMLScanner_Name, 90, u"a\U00010000", 0, Ed4, true, 0},
    {"NCName: pair", QoXMLScanner_NCName, 49, u"\U00020000:x", 0, Ed5, true, 1},
    {"Nmtoken: pair", QoXMLScanner_Nmtoken, 22, u"1\U00010000", 0, Ed5, true, 2},
    {"Nmtoken: ed4 pair", QoXMLScanner_Nmtoken, 22, u"\U00010000", 0, Ed4, false, 0},
};

// Char takes a valid pair, either half, and refuses a lone surrogate.
TEST(QoXMLScanner_Name, CharTakesSurrogatePairsWhole)
{
    struct Case
    {
        std::u16string text;
        uint64_t position;
        bool matched;
    } cases[] = {
        {u"\U0010FFFD", 0, true}, {u"\U0010FFFD", 1, true}, {u"\xD800x", 0, false}, {u"x\xDC00", 1, false},
        {u"\xDBFF", 0, false},    {u"\xFFFE", 0, false},    {u"\x9", 0, true},      {u"", 0, false},
    };
    for (const InputKind& kind : AllInputKinds())
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Describe(kind) + ", case " + std::to_string(&c - cases));
            QoXMLScannerState state;
            state.Init(MakeInput(c.text, kind), nullptr);
            uint64_t position = c.position;
            EXPECT_EQ(QoXMLScanner_Char(&position, &state), c.matched);
            EXPECT_EQ(position, c.position);
        }
}

// Every ASCII unit and a few others at every place of a long name, so that each falls at each lane
// of a block of eight and in the units short of a block: the name ends before the unit exactly when
// the unit is no name character.
TEST(QoXMLScanner_Name, EveryUnitAtEveryPlaceOfALongName)
{
    const std::u16string asciiNameChars =
        u"-.0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    std::vector<std::pair<char16_t, bool>> units;
    for (char16_t u = 1; u < 0x80; ++u)
        units.emplace_back(u, asciiNameChars.find(u) != std::u16string::npos);
    // Others, under the relaxed tables: #xB7 and units whose low byte is an ASCII letter continue a
    // name; #xD7, #xF7 and #xFFFE do not.
    units.insert(units.end(),
                 {{0xB7, true}, {0x0141, true}, {0xFF41, true}, {0xD7, false}, {0xF7, false}, {0xFFFE, false}});
    // One window over the whole text, where blocks are read, and windows of seven units.
    for (const InputKind kind : {InputKind{0, false}, InputKind{0, true}, InputKind{7, false}})
        for (const auto& [unit, continues] : units)
            for (size_t place = 1; place < 20; ++place)
            {
                std::u16string text(24, u'n');
                text[place] = unit;
                text += u" ";
                SCOPED_TRACE(Describe(kind) + ": unit " + std::to_string(unit) + " at " +
                             std::to_string(place));
                QoXMLScannerState state;
                state.Init(MakeInput(text, kind), nullptr);
                uint64_t position = 0;
                ASSERT_TRUE(QoXMLScanner_Name(&position, &state));
                EXPECT_EQ(position, continues ? text.size() - 2 : place - 1);
            }
}

// A success leaves the match in the last-match record and no scope; a failure replaces the record
// even when it held a failure further on, names the production and lists no tokens.
TEST(QoXMLScanner_Name, NamesAndNameTokensOverEveryInput)
{
    for (const InputKind& kind : AllInputKinds())
        for (const NameCase& c : nameCases)
        {
            SCOPED_TRACE(Describe(kind) + ": " + c.what);
            QoXMLScannerState state;
            state.Init(MakeInput(c.text, kind), nullptr);
            state.flags |= c.tables;
            state.OfferFailure(40, 85, someTokens, u"further", 1);
            uint64_t position = c.start;
            ASSERT_EQ(c.production(&position, &state), c.matched);
            EXPECT_TRUE(state.scopes.IsEmpty());
            if (c.matched)
            {
                EXPECT_EQ(position, c.last);
                EXPECT_EQ(state.lastMatch.production, c.number);
                EXPECT_EQ(state.lastMatch.start, c.start);
                EXPECT_EQ(state.lastMatch.end, c.last);
                EXPECT_EQ(state.failure.position, 40u); // a success records nothing
            }
            else
            {
                EXPECT_EQ(position, c.start);
                EXPECT_EQ(state.failure.kind, QoXMLScannerError::KindSyntax);
                EXPECT_EQ(state.failure.production, c.number);
                EXPECT_EQ(state.failure.position, c.start);
                EXPECT_EQ(state.failure.expectedTokens, nullptr);
            }
        }
}

// A name read from every start, so that its first unit falls on each place of windows of 1, 2, 3 and
// 7 units (the last unit of a window, the first of a later one) and beyond the window read last:
// ASCII names ended by ASCII, names with units beyond ASCII at their start or inside, a name at the
// end of the input, and a name that ends at once.
TEST(QoXMLScanner_Name, EveryStartOverEveryWindow)
{
    const struct
    {
        std::u16string name;
        std::u16string after;
    } names[] = {
        {u"name", u" "},       {u"name", u""},        {u"na\xC0me", u">"}, {u"\xC0name", u" "},
        {u"_x:y.z-1", u"="},   {u"n", u"/"},          {u"abcdefghijk", u"<"}, {u"abcdefgh\x0141ij", u" "},
    };
    for (const InputKind& kind : AllInputKinds())
        for (const auto& [name, after] : names)
            for (uint64_t start = 0; start < 10; ++start)
            {
                SCOPED_TRACE(Describe(kind) + ", start " + std::to_string(start) + ", name of " +
                             std::to_string(name.size()));
                QoXMLScannerState state;
                state.Init(MakeInput(std::u16string(start, u' ') + name + after, kind), nullptr);
                // What an earlier read of the input leaves: the window on the start or before it.
                if (start > 0)
                    state.CharAt(start - 1);
                uint64_t position = start;
                ASSERT_TRUE(QoXMLScanner_Name(&position, &state));
                EXPECT_EQ(position, start + name.size() - 1);
                EXPECT_EQ(state.lastMatch.production, 90);
                EXPECT_EQ(state.lastMatch.start, start);
                EXPECT_EQ(state.lastMatch.end, position);
                EXPECT_TRUE(state.scopes.IsEmpty());
            }
}

// Inside an open scope the production's own scope comes and goes; the caller's stays.
TEST(QoXMLScanner_Name, LeavesTheCallersScopesAsTheyWere)
{
    const int32_t callerScope[] = {28, 0};
    for (auto production : {QoXMLScanner_Name, QoXMLScanner_NCName, QoXMLScanner_Nmtoken})
        for (const char16_t* text : {u"ab", u"!"})
        {
            QoXMLScannerState state;
            state.Init(MakeInput(text, {0, false}), nullptr);
            state.PushExpectedTokens(0, callerScope);
            uint64_t position = 0;
            production(&position, &state);
            ASSERT_EQ(state.scopes.Size(), 1u);
            EXPECT_EQ(state.scopes.Top().productions, callerScope);
        }
}

// Only NCName reports: XPath name tests take prefix and local part from it.
TEST(QoXMLScanner_Name, NCNameReportsItselfNameAndNmtokenDoNot)
{
    for (const InputKind& kind : AllInputKinds())
    {
        SCOPED_TRACE(Describe(kind));
        RecordingBuilder builder;
        QoXMLScannerState state;
        state.Init(MakeInput(u"pre:local", kind), &builder);
        uint64_t position = 0;
        ASSERT_TRUE(QoXMLScanner_NCName(&position, &state));
        position = 4;
        ASSERT_TRUE(QoXMLScanner_NCName(&position, &state));
        position = 0;
        ASSERT_TRUE(QoXMLScanner_Name(&position, &state));
        ASSERT_TRUE(QoXMLScanner_Nmtoken(&position, &state));
        position = 3;
        ASSERT_FALSE(QoXMLScanner_NCName(&position, &state));
        const std::vector<Event> expected = {{"XPathNCName", 2, {49, 0, 2}}, {"XPathNCName", 8, {49, 4, 8}}};
        EXPECT_EQ(builder.events, expected);
    }
}

TEST(QoXMLScanner_Name, NoEventsWithoutTheEventsFlag)
{
    RecordingBuilder builder;
    QoXMLScannerState state;
    state.Init(MakeInput(u"ab c", {0, false}), &builder);
    state.ClearFlag(QoXMLScannerState::FlagEvents);
    uint64_t position = 0;
    EXPECT_TRUE(QoXMLScanner_NCName(&position, &state));
    position = 0;
    EXPECT_TRUE(QoXMLScanner_Nmtokens(&position, &state));
    EXPECT_EQ(position, 3u);
    EXPECT_TRUE(builder.events.empty());
}

struct NmtokensCase
{
    const char* what;
    std::u16string text;
    bool matched;
    uint64_t last;             // on success
    std::vector<Event> events; // one per name token, in order
    uint64_t failurePosition;  // the record afterwards
    int32_t failureProduction;
    int32_t failureToken; // first expected token
};

const NmtokensCase nmtokensCases[] = {
    {"two tokens", u"ab cd", true, 4, {{"Nmtoken", 1, {22, 0, 1}}, {"Nmtoken", 4, {22, 3, 4}}}, 5, 28, 139},
    {"three tokens, text after",
     u"a b c>",
     true,
     4,
     {{"Nmtoken", 0, {22, 0, 0}}, {"Nmtoken", 2, {22, 2, 2}}, {"Nmtoken", 4, {22, 4, 4}}},
     5,
     28,
     139},
    {"two blanks", u"ab  cd", false, 0, {{"Nmtoken", 1, {22, 0, 1}}}, 3, 28, 100},
    {"trailing blank",
     u"ab cd ",
     false,
     0,
     {{"Nmtoken", 1, {22, 0, 1}}, {"Nmtoken", 4, {22, 3, 4}}},
     6,
     28,
     100},
    {"a tab ends the list", u"ab\tcd", true, 1, {{"Nmtoken", 1, {22, 0, 1}}}, 2, 28, 139},
    {"a line feed ends the list", u"ab\ncd", true, 1, {{"Nmtoken", 1, {22, 0, 1}}}, 2, 28, 139},
    {"no token", u" ab", false, 0, {}, 0, 28, 100},
    {"empty input", u"", false, 0, {}, 0, 28, 100},
};

TEST(QoXMLScanner_Nmtokens, OneBlankBetweenTokensOverEveryInput)
{
    for (const InputKind& kind : AllInputKinds())
        for (const NmtokensCase& c : nmtokensCases)
        {
            SCOPED_TRACE(Describe(kind) + ": " + c.what);
            RecordingBuilder builder;
            QoXMLScannerState state;
            state.Init(MakeInput(c.text, kind), &builder);
            uint64_t position = 0;
            ASSERT_EQ(QoXMLScanner_Nmtokens(&position, &state), c.matched);
            EXPECT_EQ(builder.events, c.events);
            EXPECT_TRUE(state.scopes.IsEmpty());
            EXPECT_EQ(position, c.matched ? c.last : 0u);
            if (c.matched)
            {
                EXPECT_EQ(state.lastMatch.production, 28);
                EXPECT_EQ(state.lastMatch.start, 0u);
                EXPECT_EQ(state.lastMatch.end, c.last);
            }
            EXPECT_EQ(state.failure.position, c.failurePosition);
            EXPECT_EQ(state.failure.production, c.failureProduction);
            ASSERT_NE(state.failure.expectedTokens, nullptr);
            EXPECT_EQ(state.failure.expectedTokens[0], c.failureToken);
            EXPECT_EQ(state.failure.expectedTokens[1], QoXMLScannerError::TokenListEnd);
        }
}

// The expectation of a blank after the list is an offer: a failure recorded further on stays.
TEST(QoXMLScanner_Nmtokens, TheBlankExpectationDoesNotReplaceAFurtherFailure)
{
    QoXMLScannerState state;
    state.Init(MakeInput(u"ab cd", {0, false}), nullptr);
    state.OfferFailure(9, 85, someTokens, u"further", 1);
    uint64_t position = 0;
    EXPECT_TRUE(QoXMLScanner_Nmtokens(&position, &state));
    EXPECT_EQ(state.failure.position, 9u);
    EXPECT_EQ(state.failure.production, 85);
}
} // namespace

} // namespace qoxmlscanner_nametest
