/*
 * Exercises the two kinds of string value a QoSymbol handle can hold: a copy that owns its units,
 * and a QoSymbolCharPtr view that only points at text kept elsewhere. Most tests build the same
 * text in both forms and check that count, hash, equality and order agree. A view is a local
 * object wrapped by passing its address to a handle, so the view and its text must both outlive
 * that handle. Empty text is represented by the null handle, and several tests depend on that
 * rule. The last tests split a string into tokens through the First, IsValid, Next protocol.
 */
#include "Libs/qocore/QoSymbolStringImpl.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

#include "Libs/qocore/QoSymbolCharPtr.h"
#include "Libs/qocore/QoSymbolStringImpl_Copy.h"
#include "Libs/qocore/QoSymbolStringIteratorImpl.h"

namespace
{
// Built from pointer and count rather than up to the terminator, so units after an embedded zero
// are kept and a view is cut at its own end.
std::u16string Text(const QoSymbol& s)
{
    return std::u16string(s.c_str(), s.GetCount());
}

// Each token is copied out before Next, because the iterator replaces its current symbol as it
// moves. For a null handle NewIteratorImpl gives nullptr; the Iterator around it is never valid,
// so the result is an empty vector.
std::vector<std::u16string> Tokens(const QoSymbol& s)
{
    std::vector<std::u16string> tokens;
    QoSymbol::Iterator it(s.NewIteratorImpl());
    for (it.First(); it.IsValid(); it.Next())
        tokens.push_back(Text(it.GetCurrent()));
    return tokens;
}

// The largest size_t, passed as a count to mean "up to the first zero": QoSymbol(u"abc", ToZero)
// holds three units.
constexpr size_t ToZero = static_cast<size_t>(-1);
} // namespace

TEST(QoSymbolString, EmptyTextsGiveTheNullHandle)
{
    const char16_t embedded[] = u"\0abc";
    // The row with nullptr and a count of 5 must not be read at all: the missing text decides
    // before the count does.
    QoSymbol values[] = {
        QoSymbol(static_cast<const char16_t*>(nullptr)),
        QoSymbol(u""),
        QoSymbol(u"abc", 0),
        QoSymbol(nullptr, 5),
        QoSymbol(u"", ToZero),
        QoSymbol(embedded, 4), // an empty text, whatever follows its first zero
        QoSymbol(std::u16string()),
    };
    for (const QoSymbol& s : values)
    {
        EXPECT_TRUE(s.IsNull());
        EXPECT_EQ(s.GetCount(), 0u);
        // A null handle still has to give a readable, terminated text here, since constructing a
        // std::u16string from a null pointer is undefined.
        EXPECT_EQ(std::u16string(s.c_str()), u"");
    }
    QoSymbol assigned(u"x");
    assigned = u"";
    EXPECT_TRUE(assigned.IsNull());
    assigned = std::u16string();
    EXPECT_TRUE(assigned.IsNull());
    // The factories answer nullptr too, rather than an object of length zero, so empty text has
    // one form whichever way it is made.
    EXPECT_EQ(QoSymbolStringImpl_Copy::Create(u"", ToZero), nullptr);
    EXPECT_EQ(QoSymbolStringImpl_Copy::CreateUninitialised(0), nullptr);
}

TEST(QoSymbolString, CopiesExactlyTheUnitsAsked)
{
    QoSymbol part(u"abcdef", 3);
    EXPECT_EQ(Text(part), u"abc");
    EXPECT_EQ(part.c_str()[3], 0); // terminated after the copied units
    EXPECT_TRUE(part.IsClass(QoSymbolStringImpl_Copy::GetClassRecord()));
    EXPECT_EQ(Text(QoSymbol(u"abc", ToZero)), u"abc");

    // The length is given explicitly because a constructor taking just the pointer would stop at
    // the zero and keep "a".
    const std::u16string withZero(u"a\0b", 3);
    QoSymbol wide(withZero);
    EXPECT_EQ(wide.GetCount(), 3u);
    EXPECT_EQ(Text(wide), withZero);
    QoSymbol assigned;
    assigned = withZero;
    EXPECT_TRUE(assigned == wide);
}

// The text assigned may live in the value being replaced.
TEST(QoSymbolString, AssigningATextOfTheOldValue)
{
    QoSymbol s(u"abcdef");
    // The right side points into the buffer s itself holds, and s is its sole holder. The new text
    // must therefore be copied before the old value is released, or the copy would read freed
    // memory. Dropping two units of "abcdef" leaves "cdef", whose unit 3 is "f".
    s = s.c_str() + 2;
    EXPECT_EQ(Text(s), u"cdef");
    s = s.CharPtrAt(3);
    EXPECT_EQ(Text(s), u"f");
    s = s.c_str();
    EXPECT_EQ(Text(s), u"f");
}

// For each unit the hash is shifted left by 4 bits and the unit added, with the top bits folded
// back once they fill. "Set" shows the plain part: 0x53, then 0x530 + 0x65 = 0x595, then 0x5950 +
// 0x74 = 0x59c4. Copy and view must give the same number, or equal symbols would land in different
// hash buckets.
TEST(QoSymbolString, HashIsTheElfHashOfTheUnits)
{
    struct Row
    {
        std::u16string text;
        uint64_t hash; // computed independently
    };
    const Row rows[] = {
        {u"List", 0x530a4},
        {u"Set", 0x59c4},
        {u"a", 0x61},
        {u"abc", 0x6783},
        {u"Set::Pair", 0x7df3fc2},
        {u"hello world, this is a longer text", 0xe1edd74},
        {u"\uffff\u1234\uabcd\u00e9zz\U0001F600", 0x1bf5f30},
        {u"owl:Class", 0xfea5e73},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(QoSymbolStringImpl::HashText(row.text.data(), row.text.size()), row.hash);
        QoSymbol copy(row.text);
        QoSymbolCharPtr view(row.text.data(), row.text.size());
        EXPECT_EQ(copy.GetHash(), row.hash);
        EXPECT_EQ(view.GetHash(), row.hash);
    }
    // Null text and a zero count both hash to 0, which is also the hash of the null handle.
    EXPECT_EQ(QoSymbolStringImpl::HashText(nullptr, 5), 0u);
    EXPECT_EQ(QoSymbolStringImpl::HashText(u"abc", 0), 0u);
    // Only the symbol's own units count, not what follows them.
    QoSymbolCharPtr prefix(u"abcdef", 3);
    EXPECT_EQ(prefix.GetHash(), 0x6783u);
}

TEST(QoSymbolString, CopyAndViewAreEqualBothWays)
{
    const char16_t text[] = u"shared text";
    QoSymbol copy(text);
    QoSymbol other(text);
    QoSymbolCharPtr v(text);
    // The handle refers to v itself and copies no text, so v and text have to stay in place while
    // view is used.
    QoSymbol view(&v);
    EXPECT_TRUE(copy == other);
    EXPECT_EQ(copy.Compare(other), 0);
    EXPECT_TRUE(copy == view);
    EXPECT_TRUE(view == copy);
    EXPECT_EQ(view.Compare(copy), 0);
    EXPECT_EQ(copy.GetHash(), view.GetHash());

    // Two views: the same address or the same units.
    std::u16string elsewhere(text);
    QoSymbolCharPtr w(elsewhere.c_str());
    // Starts at the same address as v but covers 6 units instead of 11, so equal addresses alone
    // must not count as equal text.
    QoSymbolCharPtr shorter(text, 6);
    EXPECT_TRUE(v.Equals(QoSymbol(&w)));
    EXPECT_FALSE(v.Equals(QoSymbol(&shorter)));
    EXPECT_FALSE(copy == QoSymbol(&shorter));
    EXPECT_FALSE(copy == QoSymbol::MakeSet(QoSymbol(text))); // a copy string equals strings only
}

// The first differing unit decides before length does, so "b" sorts after "abc"; if one text is a
// prefix of the other, the shorter comes first. Units compare as unsigned: 0xFFFF is 65535 and
// sorts after "a" (97), while a signed 16-bit reading would make it -1. The null handle sorts
// before text. Results are exactly -1, 0 or 1, not just a sign.
TEST(QoSymbolString, CompareOrdersByUnsignedUnits)
{
    struct Row
    {
        const char16_t* a;
        const char16_t* b;
        int expected;
    };
    const Row rows[] = {
        {u"abc", u"abc", 0}, {u"ab", u"abc", -1},   {u"abc", u"ab", 1},    {u"abc", u"abd", -1},
        {u"b", u"abc", 1},   {u"\uffff", u"a", 1},  {u"a", u"\uffff", -1}, {nullptr, u"a", -1},
        {u"a", nullptr, 1},  {nullptr, nullptr, 0},
    };
    for (const Row& row : rows)
    {
        QoSymbol a(row.a);
        QoSymbol b(row.b);
        EXPECT_EQ(a.Compare(b), row.expected) << (row.a ? "a" : "null");
        // Two copies are equal exactly when they compare equal, in both directions.
        if (!a.IsNull())
        {
            EXPECT_EQ(a == b, row.expected == 0);
            EXPECT_EQ(b == a, row.expected == 0);
        }
        if (row.a == nullptr || row.b == nullptr)
            continue;
        // A view compares as the copy of the same text does.
        QoSymbolCharPtr va(row.a);
        EXPECT_EQ(QoSymbol(&va).Compare(b), row.expected);
    }
}

// A null handle matches both u"" and nullptr, since both mean empty text, whereas a symbol with
// units matches neither.
TEST(QoSymbolString, EqualsText)
{
    QoSymbol null;
    EXPECT_TRUE(null.EqualsText(u""));
    EXPECT_TRUE(null.EqualsText(nullptr));
    EXPECT_FALSE(null.EqualsText(u"a"));

    QoSymbol s(u"abc");
    EXPECT_TRUE(s.EqualsText(u"abc"));
    EXPECT_FALSE(s.EqualsText(u"ab"));
    EXPECT_FALSE(s.EqualsText(u"abcd"));
    EXPECT_FALSE(s.EqualsText(u""));
    EXPECT_FALSE(s.EqualsText(nullptr));

    // A zero unit inside the symbol does not let a shorter text match.
    QoSymbol zero(std::u16string(u"a\0b", 3));
    EXPECT_FALSE(zero.EqualsText(u"a"));

    // Asked directly, without a handle around it, an empty view tells the two apart: it matches
    // nullptr but not u"". Code that swaps a handle for a bare view gets a different answer for
    // u"".
    QoSymbolCharPtr nullView;
    EXPECT_TRUE(nullView.EqualsText(nullptr));
    EXPECT_FALSE(nullView.EqualsText(u""));
    QoSymbolCharPtr view(u"abcdef", 3);
    EXPECT_TRUE(view.EqualsText(u"abc"));
    EXPECT_FALSE(view.EqualsText(u"abcdef"));
    EXPECT_FALSE(view.EqualsText(nullptr));
    EXPECT_FALSE(QoSymbol(u"abc").EqualsText(u"abd"));
}

// The out view is pointed into the symbol's own buffer and no units are copied, so it is usable
// only while that buffer lives. The count is cut to what remains after the start: 33 units from 15
// in a text of 20 give 20 - 15 = 5.
TEST(QoSymbolString, SubstringsAreViewsClippedToTheText)
{
    const std::u16string fifty(50, u'x');
    const std::u16string twenty(20, u'y');
    QoSymbol longText(fifty);
    QoSymbol shortText(twenty);
    QoSymbolCharPtr out;
    EXPECT_EQ(longText.GetSubstring(out, 0, 33).GetCount(), 33u);
    EXPECT_EQ(out.c_str(), longText.c_str());
    EXPECT_EQ(shortText.GetSubstring(out, 0, 33).GetCount(), 20u);
    EXPECT_EQ(shortText.GetSubstring(out, 15, 33).GetCount(), 5u);
    EXPECT_EQ(out.c_str(), shortText.c_str() + 15);

    // At the end, one past it and far past it. The start has to be tested before subtracting,
    // because 20 - 21 in size_t wraps to a huge remainder. The out view must also lose the pointer
    // it kept from the call before.
    for (size_t start : {size_t(20), size_t(21), size_t(1000)})
    {
        shortText.GetSubstring(out, start, 3);
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_EQ(out.c_str(), nullptr);
    }
    QoSymbol().GetSubstring(out, 0, 3);
    EXPECT_TRUE(out.IsEmpty());

    // A prefix test through a view.
    QoSymbol uri(u"http://example.org/");
    EXPECT_TRUE(uri.GetSubstring(out, 0, 7).EqualsText(u"http://"));
}

TEST(QoSymbolString, CharacterAccessAndFindChar)
{
    QoSymbol s(u"abca");
    EXPECT_EQ(*s.CharPtrAt(1), u'b');
    // An index equal to the count is allowed and lands on the terminator, giving an empty text
    // rather than an invalid pointer.
    EXPECT_EQ(std::u16string(s.CharPtrAt(4)), u"");
    EXPECT_EQ(std::u16string(QoSymbol().CharPtrAt(0)), u"");
    EXPECT_EQ(s.FindChar(u'a'), 0);
    EXPECT_EQ(s.FindChar(u'c'), 2);
    EXPECT_EQ(s.FindChar(u'z'), -1);
    // The terminator is not one of the counted units, so a search for zero fails although the
    // buffer ends in one.
    EXPECT_EQ(s.FindChar(0), -1);
    EXPECT_EQ(QoSymbol().FindChar(u'a'), -1);
    // Only the view's own units are searched.
    QoSymbolCharPtr view(u"abcdef", 3);
    EXPECT_EQ(QoSymbol(&view).FindChar(u'e'), -1);
}

TEST(QoSymbolString, AllocateCharsHandsOutAZeroedBuffer)
{
    QoSymbol s(u"old");
    QoSymbol other(s);
    // The handle moves to a new string of 4 units, and the caller writes straight into it. The
    // terminator sits at index 4, so indexes 0 to 3 are the ones to fill.
    char16_t* buffer = s.AllocateChars(4);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[4], 0);
    buffer[0] = u'n';
    buffer[1] = u'e';
    buffer[2] = u'w';
    buffer[3] = u'!';
    EXPECT_EQ(Text(s), u"new!");
    EXPECT_EQ(s.GetCount(), 4u);
    // Hashed after the writes, so the result has to reflect the units now in the buffer and not
    // the zeros it started with.
    EXPECT_EQ(s.GetHash(), QoSymbol(u"new!").GetHash());
    EXPECT_EQ(Text(other), u"old"); // the old value stays with its other holder

    EXPECT_EQ(s.AllocateChars(0), nullptr);
    EXPECT_TRUE(s.IsNull());
}

// Unlike GetWritableImpl with unshare set, Truncate makes no private copy: it shortens the shared
// string in place, so b changes along with a.
TEST(QoSymbolString, TruncateIsSeenByEveryHolder)
{
    QoSymbol a(u"abcdef");
    QoSymbol b(a);
    a.Truncate(3);
    EXPECT_EQ(Text(b), u"abc");
    EXPECT_EQ(b.c_str()[3], 0);
    EXPECT_TRUE(b == QoSymbol(u"abc"));
    EXPECT_EQ(b.GetHash(), QoSymbol(u"abc").GetHash());
    a.Truncate(10); // not shorter: nothing
    EXPECT_EQ(Text(b), u"abc");
    // Zero is the exception to shared truncation. Empty text is the null handle, so a just drops
    // its reference and b keeps "abc".
    a.Truncate(0);
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(Text(b), u"abc");

    // A view is never truncated.
    QoSymbolCharPtr v(u"abcdef");
    QoSymbol view(&v);
    view.Truncate(2);
    EXPECT_EQ(view.GetCount(), 6u);
}

TEST(QoSymbolString, OutOfMemoryThrows)
{
    // With a 64-bit size_t this is 2^63 - 1 units, or 2^64 - 2 bytes. Two more bytes for a
    // terminator would wrap the sum to 0, so the count has to be checked before the size is
    // computed.
    EXPECT_THROW(QoSymbolStringImpl_Copy::CreateUninitialised(static_cast<size_t>(-1) / 2), std::bad_alloc);
    // 2^51 bytes do not wrap, so here it is the allocation itself that has to fail.
    EXPECT_THROW(QoSymbolStringImpl_Copy::CreateUninitialised(size_t(1) << 50), std::bad_alloc);
    QoSymbol s(u"kept");
    // The new buffer must be obtained before the old value is released; otherwise the exception
    // would leave s without its text.
    EXPECT_THROW(s.AllocateChars(size_t(1) << 50), std::bad_alloc);
    EXPECT_EQ(Text(s), u"kept");
}

TEST(QoSymbolCharPtr, ConstructionAndAssignment)
{
    QoSymbolCharPtr empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.c_str(), nullptr);
    EXPECT_TRUE(QoSymbolCharPtr(static_cast<const char16_t*>(nullptr)).IsEmpty());
    EXPECT_TRUE(QoSymbolCharPtr(u"").IsEmpty());

    const char16_t* text = u"hello";
    QoSymbolCharPtr v(text);
    EXPECT_EQ(v.GetCount(), 5u);
    EXPECT_EQ(v.c_str(), text);
    QoSymbolCharPtr copy(v);
    // Copying a view copies pointer and count, so both views then depend on the same outside text.
    EXPECT_EQ(copy.c_str(), text);
    EXPECT_EQ(copy.GetCount(), 5u);
    QoSymbolCharPtr assigned;
    assigned = v;
    EXPECT_EQ(assigned.GetCount(), 5u);
    assigned.Assign(u"hi");
    EXPECT_EQ(assigned.GetCount(), 2u);
    assigned.Assign(nullptr);
    EXPECT_TRUE(assigned.IsEmpty());

    EXPECT_TRUE(QoSymbolCharPtr::GetEmpty().IsEmpty());
    EXPECT_EQ(&QoSymbolCharPtr::GetEmpty(), &QoSymbolCharPtr::GetEmpty());
}

// The view starts with a count of 1, which h takes over; copy raises it to 2, and the two
// destructors bring it down to 0. Reaching 0 must not free anything, because the view is a local
// variable. A later handle then releases at 0, where a plain decrement of the unsigned count would
// wrap.
TEST(QoSymbolCharPtr, HandlesBorrowWithoutOwning)
{
    QoSymbolCharPtr view(u"abc");
    EXPECT_EQ(view.refCount, 1u);
    {
        QoSymbol h(&view); // no reference added
        EXPECT_EQ(h.GetRefCount(), 1u);
        QoSymbol copy(h);
        EXPECT_EQ(view.refCount, 2u);
    }
    EXPECT_EQ(view.refCount, 0u); // reached 0; DestroySelf freed nothing
    {
        QoSymbol again(&view);
        EXPECT_TRUE(again.EqualsText(u"abc"));
    }
    EXPECT_EQ(view.refCount, 0u); // a count of 0 is left alone
    EXPECT_EQ(view.GetCount(), 3u);

    QoSymbolCharPtr empty;
    // Wrapping an empty view gives a null handle instead of a handle on an empty object, whether
    // the pointer is null or just the count is 0.
    EXPECT_TRUE(QoSymbol(&empty).IsNull());
    QoSymbolCharPtr emptyText(u"abc", 0);
    EXPECT_TRUE(QoSymbol(&emptyText).IsNull());
}

// A view compares its text with the name of a set or pair, and the second part of the pair plays
// no role. A copy string is stricter: it is not equal to a set of the same name.
TEST(QoSymbolCharPtr, ViewEqualsTheNameOfANamedValue)
{
    QoSymbolCharPtr view(u"ns");
    EXPECT_TRUE(view.Equals(QoSymbol::MakeSet(QoSymbol(u"ns"))));
    EXPECT_TRUE(view.Equals(QoSymbol::MakePair(QoSymbol(u"ns"), QoSymbol(u"v"))));
    EXPECT_FALSE(view.Equals(QoSymbol::MakeSet(QoSymbol(u"other"))));
    EXPECT_FALSE(view.Equals(QoSymbol()));
}

// Runs of blanks and blanks at either end yield no empty tokens, so a text of blanks alone gives
// none.
TEST(QoSymbolStringIterator, YieldsTheTokensBetweenSeparators)
{
    struct Row
    {
        const char16_t* text;
        std::vector<std::u16string> tokens;
    };
    const Row rows[] = {
        {u" \t\r\n  ", {}},
        {u"x", {u"x"}},
        {u"one", {u"one"}},
        {u"a b", {u"a", u"b"}},
        {u"  lead\t\ttab  trail \r\n", {u"lead", u"tab", u"trail"}},
        {u"a\u00a0b c", {u"a\u00a0b", u"c"}}, // only the four XML blanks separate
    };
    for (const Row& row : rows)
        EXPECT_EQ(Tokens(QoSymbol(row.text)), row.tokens) << std::u16string(row.text).size();
    EXPECT_TRUE(Tokens(QoSymbol()).empty());

    // Through a view: only its own units are walked.
    QoSymbolCharPtr view(u"ab cd ef", 5);
    // The last token ends at the view's count, with no separator or terminator inside the view to
    // stop it.
    EXPECT_EQ(Tokens(QoSymbol(&view)), (std::vector<std::u16string>{u"ab", u"cd"}));
}

TEST(QoSymbolStringIterator, ProtocolDetails)
{
    QoSymbol s(u"p q");
    QoSymbol::Iterator it(s.NewIteratorImpl());
    EXPECT_EQ(s.GetRefCount(), 2u); // the iterator holds the string
    it.First();
    EXPECT_TRUE(it.GetCurrent().EqualsText(u"p"));
    it.Next();
    EXPECT_TRUE(it.GetCurrent().EqualsText(u"q"));
    it.Next();
    EXPECT_FALSE(it.IsValid());
    it.Next(); // nothing past the end
    EXPECT_FALSE(it.IsValid());
    EXPECT_TRUE(it.GetCurrent().IsNull());
    QoSymbol out(u"x");
    EXPECT_TRUE(it.GetContainer(out).IsNull());
    it.First(); // again from the start
    EXPECT_TRUE(it.GetCurrent().EqualsText(u"p"));

    // The string lives as long as the iterator.
    s.Release();
    // s has let go, so the iterator's own reference is what keeps the units of the second token
    // readable.
    it.Next();
    EXPECT_TRUE(it.GetCurrent().EqualsText(u"q"));
    QoSymbol kept(it.GetCurrent()); // callers keep a copy: the shared token is replaced
    it.First();
    EXPECT_TRUE(kept.EqualsText(u"q"));
    it.Release();
}
