/*
 * Runs the scanner driver over short texts and compares the match result and the recorded failure
 * with fixed tables. The tables go through several kinds of input buffer, since the window in
 * which a character arrives must not change the outcome. Numbered productions are run through the
 * driver's buffer, string and prefix entry points, while ParseWithBuilder takes hand-written
 * productions and builders that expose the scanner state, the events and the handling of
 * exceptions. A failure is then followed into message lines, a single text and a file error.
 * Positions count from 0, and a match ends on its last character, not after it.
 */
#include "Libs/xmldata/src/QoXMLScannerDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLAppOutputScannerErrorMsg.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"
#include "io/resolver/QoXMLFileError.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerdrivertest
{
namespace
{
// Indexes into the scanner's production table, the same numbers that a failure gives back in its
// production field.
constexpr int32_t Nmtokens = 28;
constexpr int32_t S = 44;
constexpr int32_t Name = 90;

// One way of handing a text to the driver. Every table runs over all of them with the same results:
// memory, windows that can be loaded again, and a stream that only goes forward, in windows of 1,
// 2, 3 and 7 units.
struct InputPath
{
    std::string name;
    // Makes a new buffer on each call, because a forward-only stream that has been read cannot
    // serve a second case.
    std::function<QoTextFrameBuffer(const std::u16string&)> make;
};

std::vector<InputPath> InputPaths()
{
    std::vector<InputPath> paths;
    paths.push_back({"memory", [](const std::u16string& text) {
                         return QoTextFrameBuffer(
                             new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
                     }});
    // Four sizes, each with and without seeking back, make eight windowed paths beside the memory
    // one. A window of 1 unit puts a boundary between every two characters, so a lookahead that
    // stays within one window would show up.
    for (uint64_t size : {1, 2, 3, 7})
        for (bool seekBack : {true, false})
            paths.push_back(
                {(seekBack ? "windows of " : "stream of ") + std::to_string(size),
                 [size, seekBack](const std::u16string& text)
                 { return QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, size, seekBack)); }});
    return paths;
}

std::u16string Str(const QoString& text)
{
    return std::u16string(text.View());
}

// The texts of a failure's expected tokens; "<none>" for no list.
std::vector<std::u16string> TokenTexts(const QoXMLScannerError& error)
{
    if (error.expectedTokens == nullptr)
        return {u"<none>"};
    std::vector<std::u16string> texts;
    for (const int32_t* index = error.expectedTokens; *index != QoXMLScannerError::TokenListEnd; ++index)
        texts.push_back(GetExpectedToken(*index).text);
    return texts;
}

// A line's own text in its role.
std::u16string Expand(QoXMLAppOutputMsgLine& line)
{
    QoXMLAppOutputMsgLineHelper helper(nullptr);
    // The line's own level is passed as the role, so the text is the one shown for that level.
    helper.ExpandMessageText(line.GetLevel(), line);
    return std::u16string(helper.outputText.View());
}

std::vector<std::u16string> ListParts(const QoXMLAppOutputMsgLine& line)
{
    QoXMLAppOutputMsgTextParts parts;
    line.CollectListParts(nullptr, parts);
    std::vector<std::u16string> texts;
    // Quotation marks are put around quoted parts so that the tables can tell a literal from a
    // production name: '0x20' against Nmtoken.
    for (const QoXMLAppOutputMsgTextPart& part : parts)
        texts.push_back(part.IsQuoted() ? u"'" + Str(part.text) + u"'" : Str(part.text));
    return texts;
}

// A run of a numbered production and what the driver is to make of it.
struct RunCase
{
    int32_t production;
    std::u16string text;
    bool matched;
    // For a failure:
    uint64_t position = 0;
    // The offending character, or 0 at the end of the input. A stored U+0000 also gives 0, so only
    // the length tells the two apart: 1 for a character, 0 for the end.
    char16_t character = 0;
    uint64_t length = 0;
    // 0 when no production claims the failure, as when text is left over after a complete match.
    int32_t failedProduction = 0;
    std::vector<std::u16string> tokens = {};
};

const std::vector<RunCase>& RunCases()
{
    // Built once and shared by the tests, which refer to its rows by reference. The texts are
    // std::u16string with an explicit length where a 0 is stored, since a plain literal would be
    // cut there.
    static const std::vector<RunCase> cases = {
        {S, u" \t\r\n ", true},
        // S names nothing when it fails: the failure is where the run stopped.
        {S, u"abc", false, 0, u'a', 1, 0, {}},
        {S, u"  x", false, 2, u'x', 1, 0, {}},
        {S, u"", false, 0, 0, 0, 0, {}},
        {Name, u"abc", true},
        {Name, u"_a:b-c.d9", true},
        {Name, u"1abc", false, 0, u'1', 1, Name, {u"<none>"}},
        {Name, u"", false, 0, 0, 0, Name, {u"<none>"}},
        // Text after a complete match fails the run at its first character.
        {Name, u"ab cd", false, 2, u' ', 1, 0, {}},
        {Name, u"ab\tcd", false, 2, u'\t', 1, 0, {}},
        // A 0 stored in the text is not the end of the input: the failure marks it as a character.
        {Name, std::u16string(u"ab\0cd", 5), false, 2, 0, 1, 0, {}},
        {Name, std::u16string(u"ab\0", 3), false, 2, 0, 1, 0, {}},
        {Nmtokens, u"ab cd", true},
        {Nmtokens, u"ab cd!", false, 5, u'!', 1, Nmtokens, {u"0x20"}},
        {Nmtokens, u"ab  cd", false, 3, u' ', 1, Nmtokens, {u"Nmtoken"}},
        {Nmtokens, u"ab ", false, 3, 0, 0, Nmtokens, {u"Nmtoken"}},
    };
    return cases;
}

std::string Describe(const RunCase& c)
{
    std::string text;
    // Characters outside printable ASCII become '?', so tabs and stored zeros cannot garble or cut
    // the trace message.
    for (char16_t ch : c.text)
        text += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
    return "production " + std::to_string(c.production) + " over \"" + text + "\"";
}

void ExpectFailure(const QoXMLScannerError& error, const RunCase& c)
{
    EXPECT_EQ(error.kind, QoXMLScannerError::KindSyntax);
    EXPECT_EQ(error.position, c.position);
    EXPECT_EQ(error.character, c.character);
    EXPECT_EQ(error.length, c.length);
    EXPECT_EQ(error.production, c.failedProduction);
    // Compared by text, not by index, so the rows stay readable; this also separates a missing
    // list from an empty one.
    EXPECT_EQ(TokenTexts(error), c.tokens);
}

TEST(QoXMLScannerDriverTest, ANumberedProductionRunsOverEveryInputPath)
{
    for (const InputPath& path : InputPaths())
    {
        for (const RunCase& c : RunCases())
        {
            SCOPED_TRACE(path.name + ": " + Describe(c));
            // A new driver for each case, because a successful run does not clear the failure of
            // an earlier one.
            QoXMLScannerDriver driver(false);
            // With no target document, the run yields just the match result and the recorded
            // failure.
            EXPECT_EQ(
                driver.ParseBufferIntoXMLData(nullptr, path.make(c.text), c.production, false, false, false),
                c.matched);
            if (!c.matched)
                ExpectFailure(driver.GetLastError(), c);
        }
    }
}

TEST(QoXMLScannerDriverTest, ANumberedProductionRunsOverAString)
{
    for (const RunCase& c : RunCases())
    {
        if (c.text.find(u'\0') != std::u16string::npos)
            continue; // a string ends at its first 0
        SCOPED_TRACE(Describe(c));
        QoXMLScannerDriver driver(false);
        EXPECT_EQ(driver.ParseStringIntoXMLData(nullptr, c.text.c_str(), c.production, false, nullptr, false,
                                                false),
                  c.matched);
        if (!c.matched)
            ExpectFailure(driver.GetLastError(), c);

        // A second driver keeps the two results apart: the failure examined below cannot be the
        // one left by the string run. With the full length as prefix, the same table must hold.
        QoXMLScannerDriver checker(false);
        EXPECT_EQ(checker.CheckStringPrefix(c.text.c_str(), c.text.size(), c.production, false, false),
                  c.matched);
        if (!c.matched)
            ExpectFailure(checker.GetLastError(), c);
    }
}

TEST(QoXMLScannerDriverTest, FailuresBecomeMessageLinesAndOneText)
{
    struct Case
    {
        int32_t production;
        std::u16string text;
        std::u16string main;
        std::vector<std::u16string> expected;
        std::u16string detail;
    };
    // For "1abc" the failure carries no token list, and the production's own name, Name, is listed
    // as expected instead. For "ab\tc" the production is 0 and the list is empty, so nothing is
    // listed and the name between the quotation marks is empty.
    const Case cases[] = {
        {Name,
         u"1abc",
         u"Character '1' is grammatically unexpected",
         {u"Name"},
         u"Production 'Name' not satisfied"},
        {Name,
         u"",
         u"More characters are grammatically required",
         {u"Name"},
         u"Production 'Name' not satisfied"},
        {Name, u"ab\tc", u"Character #x0009 is grammatically unexpected", {}, u"Production '' not satisfied"},
        // A U+0000 of the text is a character no production takes, not the end of the input.
        {Name,
         std::u16string(u"ab\0c", 4),
         u"Character #x0000 is grammatically unexpected",
         {},
         u"Production '' not satisfied"},
        {Nmtokens,
         u"ab cd!",
         u"Character '!' is grammatically unexpected",
         {u"'0x20'"},
         u"Production 'Nmtokens' not satisfied"},
        {Nmtokens,
         u"ab ",
         u"More characters are grammatically required",
         {u"Nmtoken"},
         u"Production 'Nmtokens' not satisfied"},
        {Nmtokens,
         u"a \xFFFE",
         u"Character #xFFFE is grammatically unexpected",
         {u"Nmtoken"},
         u"Production 'Nmtokens' not satisfied"},
    };
    for (const InputPath& path : InputPaths())
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(path.name);
            QoXMLScannerDriver driver(false);
            ASSERT_FALSE(
                driver.ParseBufferIntoXMLData(nullptr, path.make(c.text), c.production, false, false, false));
            const QoXMLScannerError& error = driver.GetLastError();

            QoXMLAppOutputMsgLineVector lines;
            error.CreateMessageLines(lines, u"file:///data/t.xml");
            // One failure makes one top line; the reason and the detail hang below it as children,
            // and their order is relied on further down.
            ASSERT_EQ(lines.size(), 1u);
            QoXMLAppOutputMsgLine& main = *lines[0];
            EXPECT_EQ(main.GetLevel(), 0);
            EXPECT_EQ(Expand(main), c.main);
            // The address, position and length are read through the derived type, so the main line
            // has to be of that type and not a plain message line.
            const auto* located = dynamic_cast<const QoXMLAppOutputScannerErrorMsg*>(&main);
            ASSERT_NE(located, nullptr);
            EXPECT_EQ(Str(located->GetDocumentAddress()), u"file:///data/t.xml");
            EXPECT_EQ(located->GetPosition(), error.position);
            EXPECT_EQ(located->GetLength(), error.length);

            ASSERT_EQ(main.GetChildLines().size(), 2u);
            QoXMLAppOutputMsgLine& reason = *main.GetChildLines()[0];
            QoXMLAppOutputMsgLine& detail = *main.GetChildLines()[1];
            // The levels differ by role: 0 for the main line, 1 for the reason with its list of
            // expected items, 3 for the production that was not satisfied.
            EXPECT_EQ(reason.GetLevel(), 1);
            EXPECT_EQ(Expand(reason), u"one of the following is expected");
            EXPECT_EQ(ListParts(reason), c.expected);
            EXPECT_EQ(detail.GetLevel(), 3);
            EXPECT_EQ(Expand(detail), c.detail);

            // One text: the main line alone.
            EXPECT_EQ(Str(RenderMessageLinesAsText(lines)), c.main);
            // The failure can also render itself without a list of lines or an address, and must
            // give the same words.
            QoString text;
            error.GetMessageText(text);
            EXPECT_EQ(Str(text), c.main);

            QoXMLFileError fileError;
            // The file error takes the main text as its message and keeps the whole line, with
            // both children, as its single detail.
            fileError.SetFromScannerError(error);
            EXPECT_EQ(fileError.GetKind(), QoXMLFileError::KindScanner);
            EXPECT_EQ(fileError.GetLevel(), 3);
            EXPECT_EQ(Str(fileError.GetMessage()), c.main);
            ASSERT_EQ(fileError.GetDetails().size(), 1u);
            EXPECT_EQ(fileError.GetDetails()[0]->GetChildLines().size(), 2u);
        }
    }
}

TEST(QoXMLScannerDriverTest, AProductionThatDoesNotExistLeavesTheLastErrorAlone)
{
    QoXMLScannerDriver driver(false);
    EXPECT_EQ(driver.GetMode(), QoXMLScannerDriver::ModeNone);
    // Plants a real failure first; without it, a driver that wrongly reset its error could not be
    // told from one that left it alone.
    ASSERT_FALSE(driver.ParseStringIntoXMLData(nullptr, u"1", Name, false, nullptr, false, false));
    // A copy, not a reference: the calls below work on the same driver, and a reference would
    // compare the last error with itself.
    const QoXMLScannerError before = driver.GetLastError();
    ASSERT_EQ(before.kind, QoXMLScannerError::KindSyntax);

    // Production 0 without a mode, numbers past the table, and start productions not built yet.
    const int32_t numbers[] = {0, 145, 1000, -1};
    for (int32_t number : numbers)
    {
        EXPECT_FALSE(driver.ParseStringIntoXMLData(nullptr, u"abc", number, false, nullptr, false, false))
            << number;
        EXPECT_FALSE(driver.CheckStringPrefix(u"abc", 3, number, false, false)) << number;
    }
    // No production function is given here, which counts as a production that does not exist: the
    // call returns false and does not touch the error either.
    EXPECT_FALSE(driver.ParseWithBuilder(QoTextFrameBuffer(), nullptr, nullptr, false, false));
    const QoXMLScannerError& after = driver.GetLastError();
    EXPECT_EQ(after.kind, before.kind);
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.character, before.character);
    EXPECT_EQ(after.production, before.production);
}

TEST(QoXMLScannerDriverTest, ASuccessfulRunKeepsTheEarlierFailure)
{
    QoXMLScannerDriver driver(false);
    ASSERT_FALSE(driver.ParseStringIntoXMLData(nullptr, u"ab cd!", Nmtokens, false, nullptr, false, false));
    ASSERT_TRUE(driver.ParseStringIntoXMLData(nullptr, u"ab cd", Nmtokens, false, nullptr, false, false));
    // The failure still describes "ab cd!", so the return value, not the last error, tells whether
    // the latest run matched.
    EXPECT_EQ(driver.GetLastError().kind, QoXMLScannerError::KindSyntax);
    EXPECT_EQ(driver.GetLastError().position, 5u);
    EXPECT_EQ(driver.GetLastError().character, u'!');
}

TEST(QoXMLScannerDriverTest, CheckStringPrefixLooksAtTheFirstCharactersOnly)
{
    struct Case
    {
        const char16_t* text;
        size_t length;
        bool matched;
    };
    // Of "abc def", 3 characters are the name "abc" and match, 4 include the blank and fail, and 7
    // fail at the same blank. A length of 0 leaves an empty input, which Name does not accept.
    const Case cases[] = {
        {u"abc def", 3, true},
        {u"abc def", 4, false}, // the blank follows the name
        {u"abc def", 7, false},
        {u"abc", 3, true},
        {u"abc", 2, true},
        {u"1bc", 1, false},
        {u"abc", 0, false},
        // A length beyond the text stops at its end.
        {u"abc", 50, true},
        {u"ab c", 50, false},
    };
    for (const Case& c : cases)
    {
        QoXMLScannerDriver driver(false);
        EXPECT_EQ(driver.CheckStringPrefix(c.text, c.length, Name, false, false), c.matched)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " " << c.length;
    }
    QoXMLScannerDriver driver(false);
    // A null text fails for a length of 0 as well as for a positive one.
    EXPECT_FALSE(driver.CheckStringPrefix(nullptr, 0, Name, false, false));
    EXPECT_FALSE(driver.CheckStringPrefix(nullptr, 4, S, false, false));

    // The failure of a prefix lies inside it.
    ASSERT_FALSE(driver.CheckStringPrefix(u"ab cd", 3, Nmtokens, false, false));
    // The prefix is "ab ", so after the blank another token is due at index 3. The 'c' that stands
    // there in the full string must not be seen: the character is 0, as at the end of an input.
    EXPECT_EQ(driver.GetLastError().position, 3u);
    EXPECT_EQ(driver.GetLastError().character, 0);
}

TEST(QoXMLScannerDriverTest, BlankInputCountsAsSuccessOnlyWhenAccepted)
{
    struct Case
    {
        int32_t production;
        std::u16string text;
        bool accepting;
        bool matched;
    };
    // Accepting helps only where the input is empty. Three blanks still fail for Name, since the
    // run stops at index 0 with characters left to read, and "x!" fails on its second character.
    const Case cases[] = {
        {Name, u"", true, true},
        {Name, u"", false, false},
        {Nmtokens, u"", true, true},
        // The run stopped before the end of the input: its window is not empty.
        {Name, u"   ", true, false},
        {S, u"  x", true, false},
        {Name, u"x!", true, false},
    };
    for (const InputPath& path : InputPaths())
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(path.name);
            QoXMLScannerDriver driver(c.accepting);
            // An earlier failure, so that the kind is seen to change.
            ASSERT_FALSE(driver.ParseBufferIntoXMLData(nullptr, path.make(u"1"), Name, false, false, false));
            EXPECT_EQ(
                driver.ParseBufferIntoXMLData(nullptr, path.make(c.text), c.production, false, false, false),
                c.matched);
            // An accepted empty input clears the kind to none, in contrast to an ordinary match,
            // which leaves the earlier failure in place.
            EXPECT_EQ(driver.GetLastError().kind,
                      c.matched ? QoXMLScannerError::KindNone : QoXMLScannerError::KindSyntax);
        }
    }
}

// What a production saw of the state a run gave it.
struct Observed
{
    bool called = false;
    // Starts at the largest value so that an entry position of 0 can only come from a production
    // that really ran.
    uint64_t entry = ~uint64_t(0);
    int32_t peDepth = -1;
    uint8_t flags = 0;
    QoXMLScannerXMLBuilder* builder = nullptr;
    bool cached = false;
    uint64_t keepFrom = 0;
    std::u16string text;
};
// Global because a production is a plain function that receives a position and the state, with no
// room for a test's own object. Reset it before each run.
Observed observed;

// Records the state and reads the whole input; matches everything but the last character.
bool ObservingProduction(uint64_t* position, QoXMLScannerState* state)
{
    observed.called = true;
    observed.entry = *position;
    observed.peDepth = state->parameterEntityDepth;
    observed.flags = state->flags;
    observed.builder = state->builder;
    // Remains null if the state holds another kind of buffer; the keep mark is then reported as 0,
    // so the cached flag has to be checked along with it.
    auto* cached = dynamic_cast<QoFrameBufferCachedImpl<char16_t>*>(state->buffer.GetPointer());
    observed.cached = cached != nullptr;
    observed.keepFrom = cached ? cached->GetKeepFromMark() : 0;
    observed.text.clear();
    // CharAt gives 0 past the end, which ends the loop. Reading it all pulls in every window, so a
    // lost or shifted window would change the text.
    for (uint64_t p = *position; state->CharAt(p) != 0; ++p)
        observed.text += state->CharAt(p);
    // The position must end on the last matched character. For ten characters it moves from 0 to 8
    // and leaves index 9 over; with fewer than two characters there would be nothing to match, or
    // the subtraction would wrap around.
    if (observed.text.size() < 2)
        return false;
    *position += observed.text.size() - 2;
    return true;
}

// Keeps the tokens and flushes in the order they arrive, so that a test can compare what was
// announced before a run ended.
class RecordingBuilder : public QoXMLScannerXMLBuilder
{
public:
    void OnNmtoken(QoXMLScannerState* state, uint64_t* position) override
    {
        // Both ends are inclusive, so a token of one character has equal start and end. At the
        // event the position still stands on the token's last character.
        tokens.push_back({state->lastMatch.start, state->lastMatch.end});
        EXPECT_EQ(*position, state->lastMatch.end);
    }
    void OnFlushCharData(QoXMLScannerState* /*state*/, bool moreFollows) override
    {
        flushes.push_back(moreFollows);
    }

    std::vector<std::pair<uint64_t, uint64_t>> tokens;
    std::vector<bool> flushes;
};

TEST(QoXMLScannerDriverTest, ARunStartsAtTheBeginningWithTheFlagsAsked)
{
    for (const InputPath& path : InputPaths())
    {
        SCOPED_TRACE(path.name);
        // One buffer serves all three runs below, so each run also has to begin again after the
        // previous one has read it to the end.
        const QoTextFrameBuffer buffer = path.make(u"abcdefghij");
        // The caller's buffer has been read to its end: the run still starts at the first character.
        buffer->Load(9);
        RecordingBuilder builder;
        struct Flags
        {
            bool pe;
            bool names;
            QoXMLScannerXMLBuilder* builder;
        };
        // Each row turns on one of the two flags at most, and one row has no builder, so a
        // mixed-up argument shows as a wrong flag.
        const Flags runs[] = {{false, false, nullptr}, {true, false, &builder}, {false, true, &builder}};
        for (const Flags& run : runs)
        {
            observed = Observed();
            QoXMLScannerDriver driver(false);
            // The result is ignored on purpose: the production leaves the last character over, so
            // the run does not match. Only the state it was given matters here.
            driver.ParseWithBuilder(buffer, run.builder, ObservingProduction, run.pe, run.names);
            ASSERT_TRUE(observed.called);
            EXPECT_EQ(observed.entry, 0u);
            EXPECT_EQ(observed.text, u"abcdefghij");
            // Asking for parameter entities starts the depth at 1 instead of 0, as if the text
            // were already inside one.
            EXPECT_EQ(observed.peDepth, run.pe ? 1 : 0);
            EXPECT_EQ((observed.flags & QoXMLScannerState::FlagNameTables) != 0, run.names);
            EXPECT_EQ((observed.flags & QoXMLScannerState::FlagEvents) != 0, run.builder != nullptr);
            // Set on entry for each combination, not something the caller asks for.
            EXPECT_NE(observed.flags & QoXMLScannerState::FlagWhitespaceOnly, 0);
            EXPECT_EQ(observed.builder, run.builder);
            // Whatever buffer the caller passes, the production sees a cached one, with its keep
            // mark at the first character.
            EXPECT_TRUE(observed.cached);
            EXPECT_EQ(observed.keepFrom, 0u);
        }
    }
}

TEST(QoXMLScannerDriverTest, TheCallersBuilderHearsTheEventsAndTheFinalFlush)
{
    for (const InputPath& path : InputPaths())
    {
        SCOPED_TRACE(path.name);
        QoXMLScannerDriver driver(false);
        RecordingBuilder builder;
        ASSERT_TRUE(driver.ParseWithBuilder(path.make(u"ab cde f"), &builder, GetProductionFunction(Nmtokens),
                                            false, false));
        // In "ab cde f" the tokens cover indexes 0 to 1, 3 to 5 and 7 alone.
        const std::vector<std::pair<uint64_t, uint64_t>> tokens = {{0, 1}, {3, 5}, {7, 7}};
        EXPECT_EQ(builder.tokens, tokens);
        // One flush after the last token, telling the builder that no more follows.
        EXPECT_EQ(builder.flushes, std::vector<bool>{false});

        // No flush after a failed run, also when the production matched.
        RecordingBuilder failing;
        EXPECT_FALSE(driver.ParseWithBuilder(path.make(u"ab cd!"), &failing, GetProductionFunction(Nmtokens),
                                             false, false));
        // Both tokens were announced before the '!' was reached, so a builder has to cope with
        // events from a run that fails afterwards.
        EXPECT_EQ(failing.tokens.size(), 2u);
        EXPECT_TRUE(failing.flushes.empty());
        // The caller reads the character itself when it wants it.
        EXPECT_EQ(driver.GetLastError().position, 5u);
        // The same text run through ParseBufferIntoXMLData reports '!' in this field.
        EXPECT_EQ(driver.GetLastError().character, 0);
    }
}

// Matches the first character and leaves a record of its own before it returns.
QoXMLScannerError plantedRecord;
// Leaves the position untouched, which means a match of exactly one character. It returns true
// with a failure already in the state, so the driver has to decide what becomes of that record.
bool PlantingProduction(uint64_t* /*position*/, QoXMLScannerState* state)
{
    state->failure = plantedRecord;
    return true;
}

TEST(QoXMLScannerDriverTest, TheFailureOfARunFallsBackToWhereTheMatchEnded)
{
    struct Case
    {
        const char* name;
        uint64_t plantedPosition;
        int32_t plantedKind;
        uint64_t position;
    };
    // The text is "abcd" and the match covers index 0, so the first unread character is at 1. A
    // record further on, at 3, is kept, as it tells more than the end of the match does.
    const Case cases[] = {
        // A record at position 0 moves to the first character after the match.
        {"at 0", 0, QoXMLScannerError::KindSyntax, 1},
        {"further on", 3, QoXMLScannerError::KindSyntax, 3},
        // A record of no failure at all also ends where the match ended.
        {"none", QoXMLScannerError::NoPosition, QoXMLScannerError::KindNone, 1},
        {"nothing", 0, QoXMLScannerError::KindNone, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plantedRecord = QoXMLScannerError(u"unit", 7, c.plantedPosition, 0, c.plantedKind, nullptr, nullptr);
        // The production number must survive even where the position is moved; a record of no
        // failure carries 0.
        plantedRecord.production = c.plantedKind == QoXMLScannerError::KindNone ? 0 : 44;
        QoXMLScannerDriver driver(false);
        ASSERT_FALSE(driver.ParseWithBuilder(
            QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(u"abcd", 4, false)), nullptr,
            PlantingProduction, false, false));
        const QoXMLScannerError& error = driver.GetLastError();
        EXPECT_EQ(error.position, c.position);
        // Also where the planted kind was none: text left over makes the run a syntax failure.
        EXPECT_EQ(error.kind, QoXMLScannerError::KindSyntax);
        EXPECT_EQ(error.production, plantedRecord.production);
    }
}

// Throws what the test asks for at its first event.
class ThrowingBuilder : public QoXMLScannerXMLBuilder
{
public:
    // Takes any callable, so one class can raise a scanner error in one test step and a foreign
    // exception in the next.
    explicit ThrowingBuilder(std::function<void()> thrower) : thrower(std::move(thrower)) {}
    void OnNmtoken(QoXMLScannerState* /*state*/, uint64_t* /*position*/) override { thrower(); }

    std::function<void()> thrower;
};

TEST(QoXMLScannerDriverTest, AScannerErrorThrownDuringTheRunBecomesTheLastError)
{
    // The kind is carried over as thrown and not turned into a syntax failure, so callers can tell
    // a tag mismatch, a recursion limit or a stop asked for by a handler apart.
    for (int32_t kind : {QoXMLScannerError::KindSyntax, QoXMLScannerError::KindTagMismatch,
                         QoXMLScannerError::KindRecursionLimit, QoXMLScannerError::KindStoppedByHandler})
    {
        ThrowingBuilder builder([kind]
                                { throw QoXMLScannerError(u"builder", 12, 3, 4, kind, u"end", u"start"); });
        QoXMLScannerDriver driver(false);
        EXPECT_FALSE(driver.ParseWithBuilder(
            QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(u"ab cd", 5, false)), &builder,
            GetProductionFunction(Nmtokens), false, false));
        const QoXMLScannerError& error = driver.GetLastError();
        EXPECT_EQ(error.kind, kind);
        // Position 3 and length 4 are made up by the builder and do not fit the token being read,
        // so they can only have come from the thrown error.
        EXPECT_EQ(error.position, 3u);
        EXPECT_EQ(error.length, 4u);
        EXPECT_EQ(Str(error.firstText), u"end");
        EXPECT_EQ(Str(error.secondText), u"start");
        EXPECT_EQ(std::u16string(error.sourceUnit), u"builder");
    }

    // Anything else passes to the caller.
    ThrowingBuilder builder([] { throw std::runtime_error("handler failed"); });
    QoXMLScannerDriver driver(false);
    EXPECT_THROW(
        driver.ParseWithBuilder(QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(u"ab", 2, false)),
                                &builder, GetProductionFunction(Nmtokens), false, false),
        std::runtime_error);
}

TEST(QoXMLScannerDriverTest, NoBufferReadsAsAnEmptyInput)
{
    QoXMLScannerDriver driver(false);
    // A buffer handle that holds nothing is read as a text of no characters: Name fails at 0 with
    // no character. The null string below fails in the same way.
    EXPECT_FALSE(driver.ParseBufferIntoXMLData(nullptr, QoTextFrameBuffer(), Name, false, false, false));
    EXPECT_EQ(driver.GetLastError().position, 0u);
    EXPECT_EQ(driver.GetLastError().character, 0);
    EXPECT_EQ(driver.GetLastError().production, Name);
    EXPECT_FALSE(driver.ParseStringIntoXMLData(nullptr, nullptr, Name, false, nullptr, false, false));
    // The empty input rule applies here too, so an accepting driver takes a missing buffer as
    // success.
    QoXMLScannerDriver accepting(true);
    EXPECT_TRUE(accepting.ParseBufferIntoXMLData(nullptr, QoTextFrameBuffer(), Name, false, false, false));
}

TEST(QoXMLScannerDriverTest, AnEntityDocumentOfNoKnownKindIsOnlyChecked)
{
    QoXMLScannerDriver driver(false);
    // The text itself is well-formed, so the null result comes from the kind, 7 or -1, and not
    // from a failure in the text.
    EXPECT_EQ(driver.ParseStringToEntityDocument(u"<a/>", 7, false, nullptr, false), nullptr);
    EXPECT_EQ(driver.ParseStringToEntityDocument(u"<a/>", -1, false, nullptr, false), nullptr);
}
} // namespace

} // namespace qoxmlscannerdrivertest
