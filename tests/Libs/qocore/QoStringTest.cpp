#include "Libs/qocore/QoString.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

#include "Libs/qocore/QoStringHeader.h"

namespace
{
const char16_t* Null()
{
    return QoString::NullChars();
}

// The exception text of a call, or "" when it does not throw.
template <class F> std::string ThrownText(F f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "";
}
} // namespace

TEST(QoStringStorage, EmptyStringsShareTheNullRecord)
{
    QoString a;
    QoString b(static_cast<const char16_t*>(nullptr));
    QoString c(u"");
    QoString d(u"abc", 0LL);
    QoString e(u"abc", -3LL);
    QoString f(nullptr, QoStringPos(5));
    QoString g(QoStringPos(0), true);
    QoString h(a);
    for (const QoString* s : {&a, &b, &c, &d, &e, &f, &g, &h})
    {
        EXPECT_EQ(s->c_str(), Null());
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_EQ(s->GetCapacity(), 0);
    }
    // The record stays all zero after being read everywhere.
    unsigned char zero[12] = {};
    EXPECT_EQ(std::memcmp(&QoString::TNullData, zero, 12), 0);
}

TEST(QoStringStorage, ConstructionCopiesExactly)
{
    QoString s(u"hello");
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s.GetCapacity(), 5);
    EXPECT_EQ(s, u"hello");

    QoString part(u"hello", 3LL);
    EXPECT_EQ(part, u"hel");
    EXPECT_EQ(part.GetCapacity(), 3);

    QoString zeroed(QoStringPos(4), true);
    EXPECT_EQ(zeroed.GetLength(), 0);
    EXPECT_EQ(zeroed.GetCapacity(), 4);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(zeroed.c_str()[i], 0);

    QoString copy(s);
    EXPECT_NE(copy.c_str(), s.c_str());
    EXPECT_EQ(copy, s);
}

TEST(QoStringStorage, LengthIsCountedOnceAfterDirectWrites)
{
    QoString s(QoStringPos(10), false);
    char16_t* buffer = s.GetBuffer();
    std::memcpy(buffer, u"abc", 4 * sizeof(char16_t));
    EXPECT_EQ(QoStringHeader::StoredLength(s.c_str()), -1);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(QoStringHeader::StoredLength(s.c_str()), 3);

    // The shared record is never written, not even by GetBuffer.
    QoString empty;
    empty.GetBuffer();
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(QoStringHeader::StoredLength(empty.c_str()), 0);
}

TEST(QoStringStorage, HeaderFormsReadBack)
{
    // The long form is chosen by the sign of the capacity word; exercise it on a raw block rather
    // than allocating 4 GiB.
    struct Case
    {
        long long capacity;
        long long length;
        bool longForm;
    };
    const Case cases[] = {
        {0x7FFFFFFFLL, 0, false},
        {0x7FFFFFFFLL, 0x7FFFFFFFLL, false},
        {0x80000000LL, 0, true},
        {0x80000000LL, 5, true},
        {0x80000000LL, 0x80000000LL, true},
        {0x123456789ALL, 0x1234567LL, true},
        {0x123456789ALL, 0x12345678LL, true},
    };
    for (const Case& c : cases)
    {
        alignas(8) unsigned char block[32] = {};
        char16_t* chars = reinterpret_cast<char16_t*>(block + 18);
        if (!c.longForm)
            chars = reinterpret_cast<char16_t*>(block + 10);
        QoStringHeader::Init(chars, c.capacity);
        EXPECT_EQ(QoStringHeader::IsLong(chars), c.longForm) << c.capacity;
        EXPECT_EQ(QoStringHeader::HeaderBytes(chars), c.longForm ? 18 : 10);
        EXPECT_EQ(QoStringHeader::Capacity(chars), c.capacity);
        EXPECT_EQ(QoStringHeader::StoredLength(chars), -1);
        QoStringHeader::SetLength(chars, c.length);
        EXPECT_EQ(QoStringHeader::StoredLength(chars), c.length) << c.capacity << " " << c.length;
        EXPECT_EQ(QoStringHeader::Capacity(chars), c.capacity);
        EXPECT_EQ(QoStringHeader::Flags(chars), 0);
        // A length of 0 is 0 in either form.
        QoStringHeader::SetLength(chars, 0);
        EXPECT_EQ(QoStringHeader::Read32(chars, 10), 0);
        QoStringHeader::SetUnknownLength(chars);
        EXPECT_EQ(QoStringHeader::StoredLength(chars), -1);
    }
}

TEST(QoStringStorage, Failures)
{
    QoString empty;
    EXPECT_EQ(ThrownText([&] { empty._SetStringEnd(0); }), "");
    EXPECT_EQ(ThrownText([&] { empty._SetStringEnd(1); }),
              "QoString::_SetStringEnd attempt to write to a NULL string!");
    EXPECT_THROW(empty._SetStringEnd(1), std::logic_error);

    QoString s(u"abc");
    EXPECT_EQ(s.CharPtrAt(3), s.c_str() + 3);
    EXPECT_EQ(*s.CharPtrAt(3), 0);
    EXPECT_THROW(s.CharPtrAt(4), std::out_of_range);
    EXPECT_EQ(ThrownText([&] { s.CharPtrAt(-1); }), "QoString::CharPtrAt out of bounds!");
    EXPECT_EQ(empty.CharPtrAt(0), Null());
    EXPECT_THROW(empty.CharPtrAtForWrite(0), std::logic_error);

    QoString huge;
    EXPECT_EQ(ThrownText([&] { huge._AllocateStorage(0x7FFFFFFFFFFFFFF0LL); }),
              "QoString::_AllocateStorage out of memory!");
    EXPECT_TRUE(huge.IsNullData());

    // A failed growth keeps the previous text.
    QoString kept(u"keep");
    EXPECT_THROW(kept._Reserve(0x7FFFFFFFFFFFFFF0LL, QoString::ReserveKeep), std::runtime_error);
    EXPECT_EQ(kept, u"keep");
}

TEST(QoStringStorage, WritingThroughCharPtrAtMarksLengthUnknown)
{
    QoString s(u"abcd");
    s.SetCharAt(2, 0);
    EXPECT_EQ(s.GetLength(), 2);
    s.SetCharAt(2, u'x');
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_EQ(s, u"abxd");
}

TEST(QoStringStorage, ReserveVariants)
{
    QoString s(u"hello");
    s._Reserve(20, QoString::ReserveKeep);
    EXPECT_EQ(s.GetCapacity(), 20);
    EXPECT_EQ(QoStringHeader::StoredLength(s.c_str()), 5);
    EXPECT_EQ(s, u"hello");

    const char16_t* before = s.c_str();
    s.Resize(10); // fits: nothing at all happens
    EXPECT_EQ(s.c_str(), before);
    EXPECT_EQ(s.GetCapacity(), 20);

    s.SetCapacity(3);
    EXPECT_EQ(s.GetCapacity(), 3);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s, u"hel");

    s.FreeExtra();
    EXPECT_EQ(s.GetCapacity(), 3);
    s.Append(u"lo");
    s._Reserve(30, QoString::ReserveKeep);
    s.FreeExtra();
    EXPECT_EQ(s.GetCapacity(), 5);
    EXPECT_EQ(s, u"hello");

    // Without keep the old text is not carried over.
    s.PrepareBuffer(100);
    EXPECT_GE(s.GetCapacity(), 100);

    s._Reserve(0, QoString::ReserveExact);
    EXPECT_TRUE(s.IsNullData());

    QoString t;
    t.Resize(4);
    EXPECT_EQ(t.GetCapacity(), 4);
    EXPECT_EQ(t.GetLength(), 0);

    // Keep without terminate into a smaller block never leaves the text unterminated.
    QoString u(u"abcdefgh");
    u._Reserve(3, QoString::ReserveExact | QoString::ReserveKeep);
    EXPECT_EQ(u.GetLength(), 3);
    EXPECT_EQ(u, u"abc");
}

TEST(QoStringStorage, ClearReleasesTheBlock)
{
    QoString s(u"abc");
    s.Clear();
    EXPECT_TRUE(s.IsNullData());
    s.Clear();
    EXPECT_TRUE(s.IsNullData());
}

TEST(QoStringAssign, AssignmentRules)
{
    QoString s(u"abcdef");
    s.Assign(s.c_str(), 2LL); // own pointer: nothing happens
    EXPECT_EQ(s, u"abcdef");
    s = s;
    EXPECT_EQ(s, u"abcdef");

    s.Assign(s.c_str() + 2, 3LL); // text inside the block moves down
    EXPECT_EQ(s, u"cde");

    s.Assign(s.c_str(), QoStringPos(2)); // no same-pointer test in this form
    EXPECT_EQ(s, u"cd");

    s.Assign(u"xyz", QoStringPos(0));
    EXPECT_EQ(s, u"");
    EXPECT_FALSE(s.IsNullData());

    s = u"longer text than before";
    EXPECT_EQ(s, u"longer text than before");
    s = static_cast<const char16_t*>(nullptr);
    EXPECT_EQ(s.GetLength(), 0);

    QoString e;
    e.Assign(u"x", 0LL);
    EXPECT_TRUE(e.IsNullData());

    s.AssignChar(u'q');
    EXPECT_EQ(s, u"q");
    s.AssignChar(0);
    EXPECT_EQ(s, u"");
    QoString n;
    n.AssignChar(0);
    EXPECT_TRUE(n.IsNullData());
    n.AssignChar(u'z');
    EXPECT_EQ(n, u"z");
}

TEST(QoStringAssign, MoveRules)
{
    QoString a(u"text");
    const char16_t* block = a.c_str();
    QoString b;
    b.MoveAssign(a);
    EXPECT_EQ(b.c_str(), block);
    EXPECT_TRUE(a.IsNullData());

    // A self-move keeps the value.
    b.MoveAssign(b);
    EXPECT_EQ(b, u"text");
    QoString& alias = b;
    b = std::move(alias);
    EXPECT_EQ(b, u"text");

    QoString c(std::move(b));
    EXPECT_EQ(c.c_str(), block);
    EXPECT_TRUE(b.IsNullData());
}

TEST(QoStringAppend, AppendRules)
{
    QoString s;
    s.Append(u"ab", 0LL);
    s.AppendChar(0);
    s.Append(static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(s.IsNullData());

    s.Append(u"ab");
    s.AppendChar(u'c');
    EXPECT_EQ(s, u"abc");
    // Capacity is exact: one more character reallocates for length + 1.
    EXPECT_EQ(s.GetCapacity(), 3);

    s.Append(s); // must grow: the text appended is the text before the call
    EXPECT_EQ(s, u"abcabc");
    s._Reserve(100, QoString::ReserveKeep);
    s.Append(s); // room enough: same result
    EXPECT_EQ(s, u"abcabcabcabc");
    s.Append(s.c_str() + 9, 3LL);
    EXPECT_EQ(s, u"abcabcabcabcabc");
}

TEST(QoStringCompare, ExactUnits)
{
    QoString a(u"abc");
    QoString b;
    b._Reserve(50, 0);
    b = u"abc";
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(QoString(u"a") == QoString(u"A"));
    EXPECT_TRUE(a == u"abc");
    EXPECT_FALSE(a == u"ab");
    EXPECT_FALSE(a == u"abcd");
    EXPECT_TRUE(QoString() == static_cast<const char16_t*>(nullptr));
    EXPECT_FALSE(a == static_cast<const char16_t*>(nullptr));
}

TEST(QoStringBuffer, InlineBufferLifecycle)
{
    QoStringBuffer<4> s;
    const char16_t* inlineChars = s.c_str();
    EXPECT_EQ(s.GetCapacity(), 4);
    EXPECT_EQ(s.GetFlags(), QoString::FlagHasInlineBuffer | QoString::FlagNotOwned);

    s = u"abcd";
    EXPECT_EQ(s.c_str(), inlineChars);
    s.AppendChar(u'e'); // outgrows the inline buffer
    EXPECT_NE(s.c_str(), inlineChars);
    EXPECT_EQ(s.GetFlags(), QoString::FlagHasInlineBuffer);
    EXPECT_EQ(s, u"abcde");

    s.SetCapacity(3); // back to the inline buffer, text kept up to the new end
    EXPECT_EQ(s.c_str(), inlineChars);
    EXPECT_EQ(s, u"abc");

    s.AppendChar(u'X');
    s.AppendChar(u'Y');
    EXPECT_NE(s.c_str(), inlineChars);
    s.Clear(); // releases the heap block and returns to the inline buffer, empty
    EXPECT_EQ(s.c_str(), inlineChars);
    EXPECT_EQ(s.GetLength(), 0);

    s = u"xy";
    s.Clear(); // the inline buffer itself: a cleared string is empty
    EXPECT_EQ(s.c_str(), inlineChars);
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(QoStringBuffer, MovesCopyAroundInlineBuffers)
{
    QoStringBuffer<8> inl(u"abc");
    QoString plain(u"plain");
    plain.MoveAssign(inl); // an inline source is copied and stays unchanged
    EXPECT_EQ(plain, u"abc");
    EXPECT_EQ(inl, u"abc");

    QoString other(u"other text");
    inl.MoveAssign(other); // an inline target copies as well
    EXPECT_EQ(inl, u"other text");
    EXPECT_EQ(other, u"other text");

    QoString moved(std::move(inl));
    EXPECT_EQ(moved, u"other text");
    EXPECT_EQ(inl, u"other text");
    EXPECT_EQ(moved.GetFlags(), 0);

    QoStringBuffer<2> copy(inl);
    EXPECT_EQ(copy, u"other text");
}

// A move that has to copy out of an inline buffer reports a failed allocation as the string
// classes do, and leaves the target as it was; a move of a heap string allocates nothing.
TEST(QoStringBuffer, AMoveThatCannotAllocateThrowsTheOutOfMemoryError)
{
    struct FaultOff
    {
        ~FaultOff() { QoSetStringAllocationFault(-1); }
    } off;
    QoStringBuffer<4> inl(u"inline");
    QoString target(u"kept");
    QoSetStringAllocationFault(0);
    try
    {
        QoString moved(std::move(inl));
        ADD_FAILURE() << "the move constructor allocated nothing";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "QoString::_AllocateStorage out of memory!");
    }
    QoSetStringAllocationFault(0);
    EXPECT_THROW(target = std::move(inl), std::runtime_error);
    EXPECT_EQ(target, u"kept");
    EXPECT_EQ(inl, u"inline");

    // Heap strings change hands.
    QoString heap(u"a heap string");
    const char16_t* block = heap.c_str();
    QoSetStringAllocationFault(0);
    QoString taken(std::move(heap));
    EXPECT_EQ(taken.c_str(), block);
    QoString assigned;
    assigned = std::move(taken);
    EXPECT_EQ(assigned.c_str(), block);
    EXPECT_TRUE(taken.IsNullData());
}

TEST(QoStringStream, WritesUTF8)
{
    std::ostringstream os;
    os << QoString(u"a\u00e9\U0001F600");
    EXPECT_EQ(os.str(), "a\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(QoString::FromUTF8("a\xc3\xa9"), u"a\u00e9");
}
