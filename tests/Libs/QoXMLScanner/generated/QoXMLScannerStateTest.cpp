/*
 * Tests the per-run state of the scanner and its error record directly, without running a scan.
 * State tests call Init before relying on any field, then drive one part of the state at a time:
 * character reads, the stack of expected lists, the failure record or the recursion depth. Tests
 * that read characters repeat over the buffer kinds from the shared test support, so results must
 * not depend on how the text is delivered. The stack, failure and recursion tests pass an empty
 * buffer handle, because they work on positions given as plain numbers.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerRecursionGuard.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerstatetest
{
using namespace scannertest;

namespace
{
// Production lists end at 0. listACopy has the contents of listA at another address, which
// separates comparison by content from comparison by pointer, and listAB begins like listA but
// goes on.
const int32_t listA[] = {90, 0};
const int32_t listACopy[] = {90, 0};
const int32_t listB[] = {22, 0};
const int32_t listAB[] = {90, 22, 0};
// Token lists end at -1 instead, since 0 is an ordinary entry here. The tests compare these lists
// by address only.
const int32_t tokens1[] = {0, -1};
const int32_t tokens2[] = {8, -1};

TEST(QoXMLScannerState, InitStartsEveryRunFromScratch)
{
    RecordingBuilder builder;
    QoTextFrameBuffer input = MakeInput(u"abc", {0, false});
    QoXMLScannerState state;
    // Leave traces of an earlier run everywhere, then start again.
    state.Init(input, &builder);
    state.declarationState = 3;
    state.declarationKind = QoXMLScannerState::DeclAttlist;
    state.origin = state.mark = state.literalStart = 9;
    state.SetFailure(2, 90, tokens1, u"unit", 7);
    state.failure.firstText = u"x";
    state.PushExpectedTokens(1, listA);
    state.SetLastMatch(90, 1, 2);
    // SetLastMatch has to come first: the copies spread its production 90 to the other two
    // records, so all three have something to lose.
    state.pendingText = state.keptMatches[2] = state.lastMatch;
    state.declarationScopeDepth = 4;
    state.parameterEntityDepth = state.suppressionDepth = state.ignoreDepth = 2;
    state.recursionDepth = 5;
    // With every bit set, the exact comparison below fails if Init merely adds its flags to the
    // old ones.
    state.flags = 0xFF;

    struct Case
    {
        QoXMLScannerXMLBuilder* builder;
        uint8_t flags;
    } cases[] = {{nullptr, QoXMLScannerState::FlagWhitespaceOnly},
                 {&builder, QoXMLScannerState::FlagWhitespaceOnly | QoXMLScannerState::FlagEvents}};
    // Only the first pass meets the leftovers set above. The second starts from a state that was
    // just initialised without a builder, and shows that passing one adds FlagEvents.
    for (const Case& c : cases)
    {
        state.Init(input, c.builder);
        EXPECT_EQ(state.flags, c.flags);
        EXPECT_EQ(state.builder, c.builder);
        EXPECT_TRUE(state.buffer.IsSame(input));
        EXPECT_EQ(state.declarationState, 0);
        EXPECT_EQ(state.declarationKind, 0);
        // One check covers three unsigned fields: a single leftover 9 would make the sum 9, and
        // all three would make it 27.
        EXPECT_EQ(state.origin + state.mark + state.literalStart, 0u);
        EXPECT_EQ(state.failure.position, 0u);
        EXPECT_EQ(state.failure.kind, 0);
        EXPECT_EQ(state.failure.production, 0);
        EXPECT_EQ(state.failure.expectedTokens, nullptr);
        EXPECT_TRUE(state.failure.firstText.IsEmpty());
        EXPECT_TRUE(state.scopes.IsEmpty());
        // The push above had already moved the next capacity on to 200, so 100 here means that
        // growth starts over and not just that the stack was emptied.
        EXPECT_EQ(state.scopes.NextCapacity(), 100u);
        EXPECT_EQ(state.lastMatch.production + state.pendingText.production + state.keptMatches[2].production,
                  0);
        EXPECT_EQ(state.lastMatch.end + state.keptMatches[2].end, 0u);
        EXPECT_EQ(state.declarationScopeDepth, 0u);
        EXPECT_EQ(state.parameterEntityDepth + state.suppressionDepth + state.ignoreDepth, 0);
        EXPECT_EQ(state.recursionDepth, 0u);
    }
}

// A pull step's restart starts from scratch like Init but keeps the scope array for the next run.
TEST(QoXMLScannerState, RestartKeepsOnlyTheScopeArray)
{
    RecordingBuilder builder;
    QoTextFrameBuffer input = MakeInput(u"abc", {0, false});
    QoXMLScannerState state;
    // The run starts without a builder so that Restart has to replace the pointer and also switch
    // events on.
    state.Init(input, nullptr);
    state.PushExpectedTokens(1, listA);
    state.SetFailure(2, 90, tokens1, u"unit", 7);
    state.SetLastMatch(90, 1, 2);
    state.recursionDepth = 5;
    // Taken after the push, so it is the size of a real allocation; taken before, it would be 0
    // and the comparison below would prove nothing.
    const size_t capacity = state.scopes.Capacity();
    state.Restart(input, &builder);
    EXPECT_TRUE(state.scopes.IsEmpty());
    EXPECT_EQ(state.scopes.Capacity(), capacity);
    EXPECT_EQ(state.failure.production, 0);
    EXPECT_EQ(state.lastMatch.end, 0u);
    EXPECT_EQ(state.recursionDepth, 0u);
    EXPECT_EQ(state.builder, &builder);
    EXPECT_TRUE(state.EventsOn());
    // The contrast to Restart: Init gives the scope array up, so the capacity falls back to 0.
    state.Init(input, nullptr);
    EXPECT_EQ(state.scopes.Capacity(), 0u);
}

TEST(QoXMLScannerState, StateHoldsOneReferenceToItsBuffer)
{
    QoTextFrameBuffer input(new QoFrameBufferMemoryImpl<char16_t>(u"ab", 2, true));
    {
        QoXMLScannerState state;
        state.Init(input, nullptr);
        // One count belongs to the local handle and one to the state. Leaving the inner block
        // destroys the state, which must give its count back.
        EXPECT_EQ(input.GetRefCount(), 2u);
    }
    EXPECT_EQ(input.GetRefCount(), 1u);
}

// Reads forwards, backwards across window edges and past the end, over every kind of input.
TEST(QoXMLScannerState, CharAtReadsAnyPositionOverEveryInput)
{
    const std::u16string text = u"0123456789abcdefghij";
    // The text has 20 characters, so 20 and 25 lie past the end. The reads of 18 and 7 after them
    // check that such a read does not spoil later ones, and steps such as 19 to 4 jump far back.
    const uint64_t order[] = {0, 1, 2, 5, 3, 19, 4, 0, 12, 11, 10, 13, 20, 25, 18, 7};
    for (const InputKind& kind : AllInputKinds())
    {
        SCOPED_TRACE(Describe(kind));
        QoXMLScannerState state;
        // The handle from MakeInput is a temporary that is gone after this statement, so the reads
        // below rely on the reference kept by the state.
        state.Init(MakeInput(text, kind), nullptr);
        // A stream behind the cache is read in order first, as a scan does; then anything goes.
        for (uint64_t p = 0; p < text.size(); ++p)
            ASSERT_EQ(state.CharAt(p), text[p]) << p;
        for (uint64_t p : order)
            EXPECT_EQ(state.CharAt(p), p < text.size() ? text[p] : u'\0') << p;
    }
    // Without a buffer, a read gives the same 0 as a read past the end.
    QoXMLScannerState noInput;
    noInput.Init(QoTextFrameBuffer(), nullptr);
    EXPECT_EQ(noInput.CharAt(0), 0);
}

TEST(QoXMLScannerState, CodePointAtJoinsOnlyAValidSurrogatePair)
{
    // Seven units: the letter at 0, the pair D83D DE00 at 1 and 2, then D800, x, DC00 and DBFF at
    // 3 to 6. The pair joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The x also ends the hex
    // escape before it; a hex digit in its place would be read as part of the escape.
    const std::u16string text = u"a\U0001F600\xD800x\xDC00\xDBFF";
    struct Case
    {
        uint64_t position;
        uint32_t codePoint;
        int units;
    } cases[] = {
        {0, u'a', 1},   {1, 0x1F600, 2}, // a pair
        {2, 0xDE00, 1},                  // its low half alone
        {3, 0xD800, 1},                  // a high surrogate before a letter
        {5, 0xDC00, 1},                  // a lone low surrogate
        {6, 0xDBFF, 1},                  // a high surrogate at the end
        {7, 0, 1},
    };
    for (const InputKind& kind : AllInputKinds())
    {
        SCOPED_TRACE(Describe(kind));
        QoXMLScannerState state;
        state.Init(MakeInput(text, kind), nullptr);
        for (const Case& c : cases)
        {
            // Starts at 0, a count that no case expects, so the call has to write it even at the
            // end of the text, where the code point is 0 and the count is still 1.
            int units = 0;
            EXPECT_EQ(state.CodePointAt(c.position, &units), c.codePoint) << c.position;
            EXPECT_EQ(units, c.units) << c.position;
        }
    }
}

// Each step pushes (p > 0: position, list) or pops (p == 0: production in n); the stack after it.
TEST(QoXMLScannerState, ScopeStackPushesOnlyNewListsAndPopsOnlyNamedOnes)
{
    struct Step
    {
        uint64_t position;
        const int32_t* list;
        int32_t pop;
        std::vector<uint64_t> positionsAfter;
    } steps[] = {
        {1, listA, 0, {1}},
        {2, listA, 0, {1}},          // same pointer: the first scope stays, with its position
        {3, listACopy, 0, {1}},      // equal contents
        {4, listB, 0, {1, 4}},       // another list
        {5, listAB, 0, {1, 4, 5}},   // a longer list that starts like another is another list
        {0, nullptr, 49, {1, 4, 5}}, // a number the top does not name: nothing
        {0, nullptr, 22, {1, 4}},    // the top names 22 as its second entry
        {6, listA, 0, {1, 4, 6}},    // equal to a scope below the top: pushed
        {0, nullptr, 90, {1, 4}},
        {0, nullptr, 90, {1, 4}}, // the top is listB now
        {0, nullptr, 22, {1}},
        {0, nullptr, 90, {}},
        {0, nullptr, 90, {}}, // an empty stack stays empty
    };
    QoXMLScannerState state;
    state.Init(QoTextFrameBuffer(), nullptr);
    int i = 0;
    for (const Step& s : steps)
    {
        // The list selects the action; a pop step's position is never read.
        if (s.list)
            state.PushExpectedTokens(s.position, s.list);
        else
            state.PopExpectedTokens(s.pop);
        // Every push step has its own position, so positions identify the entries: the listA
        // pushed at 6 can be told from the one kept from 1, although their lists are equal.
        std::vector<uint64_t> positions;
        for (size_t k = 0; k < state.scopes.Size(); ++k)
            positions.push_back(state.scopes[k].position);
        EXPECT_EQ(positions, s.positionsAfter) << "step " << i;
        ++i;
    }
}

TEST(QoXMLScannerState, ScopeStackGrowsBy100ThenDoublesAndKeepsItsEntries)
{
    QoXMLScannerState state;
    state.Init(QoTextFrameBuffer(), nullptr);
    EXPECT_EQ(state.scopes.Capacity(), 0u);
    std::vector<std::pair<size_t, size_t>> growth; // (capacity, next capacity) after each growth
    // Alternating the lists keeps each push different from the top; a repeated list would not be
    // stored. 701 pushes outgrow the capacities 100, 200 and 400 and end within 800.
    for (uint64_t i = 0; i < 701; ++i)
    {
        const size_t before = state.scopes.Capacity();
        state.PushExpectedTokens(i, (i % 2) ? listA : listB);
        if (state.scopes.Capacity() != before)
            growth.emplace_back(state.scopes.Capacity(), state.scopes.NextCapacity());
    }
    const std::vector<std::pair<size_t, size_t>> expected = {{100, 200}, {200, 400}, {400, 800}, {800, 1600}};
    EXPECT_EQ(growth, expected);
    ASSERT_EQ(state.scopes.Size(), 701u);
    for (size_t i = 0; i < 701; ++i)
    {
        // Entries from before each growth must survive it, with position and list still belonging
        // together.
        ASSERT_EQ(state.scopes[i].position, i);
        ASSERT_EQ(state.scopes[i].productions, (i % 2) ? listA : listB);
    }
    state.scopes.Truncate(3);
    EXPECT_EQ(state.scopes.Size(), 3u);
    state.scopes.Truncate(10); // never grows
    EXPECT_EQ(state.scopes.Size(), 3u);
}

// A run of offers; the record after it. Offers with `force` are written without the comparison.
TEST(QoXMLScannerState, FailureRecordKeepsTheFurthestOffer)
{
    struct Offer
    {
        uint64_t position;
        int32_t production;
        const int32_t* tokens;
        bool force;
    };
    // Ties go to the later offer, which is also why a fresh record, whose position is 0 after
    // Init, accepts an offer at 0.
    struct Case
    {
        const char* what;
        std::vector<Offer> offers;
        uint64_t position;
        int32_t production;
        const int32_t* tokens;
    } cases[] = {
        {"further wins", {{3, 90, tokens1, false}, {5, 22, tokens2, false}}, 5, 22, tokens2},
        {"nearer loses", {{5, 22, tokens2, false}, {3, 90, tokens1, false}}, 5, 22, tokens2},
        {"equal: the later wins", {{4, 90, tokens1, false}, {4, 22, tokens2, false}}, 4, 22, tokens2},
        {"fresh record (position 0) takes position 0", {{0, 90, tokens1, false}}, 0, 90, tokens1},
        {"forced write replaces a further one",
         {{9, 90, tokens1, false}, {2, 49, nullptr, true}},
         2,
         49,
         nullptr},
        {"success offer at production 0", {{3, 90, tokens1, false}, {4, 0, tokens2, false}}, 4, 0, tokens2},
    };
    for (const Case& c : cases)
    {
        // A new state for each case, as a far position left by one case would beat the nearer
        // offers of the next.
        QoXMLScannerState state;
        state.Init(QoTextFrameBuffer(), nullptr);
        int line = 1;
        for (const Offer& o : c.offers)
        {
            if (o.force)
                state.SetFailure(o.position, o.production, o.tokens, u"unit", line++);
            else
                state.OfferFailure(o.position, o.production, o.tokens, u"unit", line++);
        }
        EXPECT_EQ(state.failure.kind, QoXMLScannerError::KindSyntax) << c.what;
        EXPECT_EQ(state.failure.position, c.position) << c.what;
        EXPECT_EQ(state.failure.production, c.production) << c.what;
        EXPECT_EQ(state.failure.expectedTokens, c.tokens) << c.what;
    }
}

TEST(QoXMLScannerState, ARecordOfNoPositionTakesAnyOffer)
{
    QoXMLScannerState state;
    state.Init(QoTextFrameBuffer(), nullptr);
    // Position 7 would beat the later offer at 2, so that offer can only win because the record
    // was cleared in between.
    state.OfferFailure(7, 90, tokens1, u"unit", 1);
    state.failure.ClearToNone();
    EXPECT_EQ(state.failure.position, QoXMLScannerError::NoPosition);
    EXPECT_EQ(state.failure.kind, 0);
    EXPECT_EQ(state.failure.production, 0);
    EXPECT_EQ(state.failure.expectedTokens, nullptr);
    EXPECT_EQ(state.failure.sourceUnit, nullptr);
    state.OfferFailure(2, 22, tokens2, u"unit", 2);
    EXPECT_EQ(state.failure.position, 2u);
    EXPECT_EQ(state.failure.production, 22);
}

// Counts `levels` nested guards; the thrown error, if any.
void Nest(QoXMLScannerState& state, uint32_t levels, std::vector<uint32_t>& depths)
{
    if (levels == 0)
        return;
    // The position is computed before the guard counts its level, so the first guard gets 1000 and
    // the 1500th gets 2499. The guard lives until the nested call returns or throws, which is when
    // its level is taken back.
    QoXMLScannerRecursionGuard guard(&state, 1000 + state.recursionDepth);
    // Reached only if the guard accepted the level, so the first entry is 1 and a refused level
    // leaves none.
    depths.push_back(state.recursionDepth);
    Nest(state, levels - 1, depths);
}

TEST(QoXMLScannerState, RecursionGuardAccepts1500LevelsAndThrowsAtTheNext)
{
    QoXMLScannerState state;
    state.Init(QoTextFrameBuffer(), nullptr);
    std::vector<uint32_t> depths;
    Nest(state, 1500, depths);
    EXPECT_EQ(depths.back(), 1500u);
    EXPECT_EQ(state.recursionDepth, 0u);

    depths.clear();
    try
    {
        // The 1501st guard throws from its constructor, so its destructor does not run; the
        // refused level must therefore leave nothing in the count by itself.
        Nest(state, 1501, depths);
        FAIL() << "no recursion error";
    }
    catch (const QoXMLScannerError& e)
    {
        EXPECT_EQ(e.kind, QoXMLScannerError::KindRecursionLimit);
        // 1500 levels were open when the refused guard was built, which gives 2500.
        EXPECT_EQ(e.position, 1000u + 1500u);
        EXPECT_EQ(e.length, 0u);
        EXPECT_EQ(e.line, 182u);
        EXPECT_EQ(std::u16string(e.sourceUnit), u"Libs/QoXMLScanner/generated/QoXMLScannerImpl");
        EXPECT_TRUE(e.firstText.IsEmpty());
        EXPECT_TRUE(e.secondText.IsEmpty());
    }
    // Every level is taken back while the error unwinds, so the state can run again.
    EXPECT_EQ(state.recursionDepth, 0u);
    EXPECT_EQ(depths.size(), 1500u);
}

TEST(QoXMLScannerError, ConstructorTakesNullTextsAsEmpty)
{
    QoXMLScannerError e(u"unit", 4, 10, 2, QoXMLScannerError::KindTagMismatch, u"b", nullptr);
    EXPECT_EQ(e.line, 4u);
    EXPECT_EQ(e.position, 10u);
    EXPECT_EQ(e.length, 2u);
    // Compared with the bare number, so renumbering the kinds fails here even if the constant is
    // changed along with them.
    EXPECT_EQ(e.kind, 3);
    EXPECT_TRUE(e.firstText == u"b");
    EXPECT_TRUE(e.secondText.IsEmpty());
    // The constructor has no parameters for these three fields, so they must start out empty.
    EXPECT_EQ(e.character, 0);
    EXPECT_EQ(e.production, 0);
    EXPECT_EQ(e.expectedTokens, nullptr);
    QoXMLScannerError copy(e);
    EXPECT_TRUE(copy.firstText == u"b");
    // Changing the original after the copy was made shows that the copy keeps its own text value.
    e.firstText = u"changed";
    EXPECT_TRUE(copy.firstText == u"b");
}

TEST(QoXMLScannerError, SetCharacterFromBufferReadsTheFailurePosition)
{
    // The text below has four units, so 3 is the last readable position and 4 is the end. A length
    // of 0 becomes 1 only when there is a character to mark.
    struct Case
    {
        uint64_t position;
        uint64_t length;
        char16_t character;
        uint64_t lengthAfter;
    } cases[] = {
        {0, 0, u'<', 1}, {3, 0, u'x', 1},
        {3, 5, u'x', 5}, // a length already set stays
        {4, 0, 0, 0},    // at the end: more characters required, nothing to mark
        {40, 0, 0, 0},   {QoXMLScannerError::NoPosition, 0, 0, 0},
    };
    for (const InputKind& kind : AllInputKinds())
    {
        SCOPED_TRACE(Describe(kind));
        QoTextFrameBuffer input = MakeInput(u"<a/x", kind);
        for (const Case& c : cases)
        {
            QoXMLScannerError e;
            e.position = c.position;
            e.length = c.length;
            e.SetCharacterFromBuffer(input);
            EXPECT_EQ(e.character, c.character) << c.position;
            EXPECT_EQ(e.length, c.lengthAfter) << c.position;
        }
    }
    QoXMLScannerError e;
    // With no buffer there is nothing to read, and the character stays 0.
    e.SetCharacterFromBuffer(QoTextFrameBuffer());
    EXPECT_EQ(e.character, 0);
}
} // namespace

} // namespace qoxmlscannerstatetest
