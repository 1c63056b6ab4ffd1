/*
 * Manages the storage behind a QoString and builds construction, assignment, appending, comparison
 * and UTF-8 conversion on top of it. _Reserve decides whether a string keeps its block, gets
 * another from _AllocateStorage or returns to an inline buffer. Callers then write their
 * characters and finish with _SetStringEnd, which stores terminator and length together. The
 * shared empty record must stay zero, so code that writes checks IsNullData or reserves storage
 * first. FlagNotOwned keeps inline storage away from free, while FlagHasInlineBuffer also stays on
 * a heap block that a buffer string has grown into.
 */
#include "Libs/qocore/QoString.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "Libs/qocore/QoStringHeader.h"
#include "Libs/qocore/QoUTF8.h"

namespace H = QoStringHeader;

// Zero-initialised storage without a dynamic initialiser: usable before any constructor runs.
QoString::TNullRecord QoString::TNullData;
QoStringA::TNullRecord QoStringA::TNullData;

namespace
{
const char* const kOutOfMemory = "QoString::_AllocateStorage out of memory!";
const char* const kWriteToNull = "QoString::_SetStringEnd attempt to write to a NULL string!";
const char* const kOutOfBounds = "QoString::CharPtrAt out of bounds!";
const char* const kNotZero = "QoString::TNullData has not been zero initialized!";

bool AllZero(const void* p, size_t n)
{
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

// Runs among the first static initialisers: the 8-bit record first, then the 16-bit one.
struct TNullDataCheck
{
    TNullDataCheck()
    {
        // The sizes are the 10 header bytes plus one terminator: 10 + 1 = 11 here, and 10 + 2 = 12
        // for the 16-bit record below.
        if (!AllZero(&QoStringA::TNullData, 11))
            throw std::logic_error(kNotZero);
        if (!AllZero(&QoString::TNullData, 12))
            throw std::logic_error(kNotZero);
    }
};
// Lower priorities run earlier and 101 is the first one open to programs, so the check precedes
// initialisers of default priority. An exception thrown here cannot be caught and ends the
// program.
__attribute__((init_priority(101))) TNullDataCheck g_tnullDataCheck;

// Allocations left before the test seam fails one; negative when switched off.
thread_local long long allocationsBeforeFault = -1;

long long CountUnits(const char16_t* p) noexcept
{
    return static_cast<long long>(std::char_traits<char16_t>::length(p));
}

void* BlockStart(char16_t* chars) noexcept
{
    // free needs the address malloc returned, which lies one header in front of the characters.
    return reinterpret_cast<unsigned char*>(chars) - H::HeaderBytes(chars);
}
} // namespace

// --- storage primitives ---

void QoString::_AllocateStorage(long long n)
{
    // The new block replaces chars without freeing the old one, so callers must release or
    // remember the old pointer first. Failures throw before chars changes, which leaves the string
    // as it was.
    const long long headerUnits = n <= 0x7FFFFFFF ? ShortHeaderUnits : LongHeaderUnits;
    // A byte count that overflows is a request no heap can meet.
    unsigned long long units = 0;
    // The extra unit holds the terminator. For n = 5 this gives 5 + 5 + 1 = 11 units, doubled to
    // 22 bytes.
    if (n < 0 || __builtin_add_overflow(static_cast<unsigned long long>(n), headerUnits + 1, &units) ||
        __builtin_mul_overflow(units, 2ULL, &units) || units > static_cast<unsigned long long>(PTRDIFF_MAX))
        throw std::runtime_error(kOutOfMemory);
    // The decrement also runs on the failing call, so the counter drops from 0 to -1 and the seam
    // switches itself off. With 2, two requests pass, the third throws and the fourth passes
    // again.
    if (allocationsBeforeFault >= 0 && allocationsBeforeFault-- == 0)
        throw std::runtime_error(kOutOfMemory);
    void* block = std::malloc(static_cast<size_t>(units));
    if (block == nullptr)
        throw std::runtime_error(kOutOfMemory);
    chars = reinterpret_cast<char16_t*>(static_cast<unsigned char*>(block) + headerUnits * 2);
    H::Init(chars, n);
}

void QoSetStringAllocationFault(long long allocationsBeforeFailure)
{
    allocationsBeforeFault = allocationsBeforeFailure < 0 ? -1 : allocationsBeforeFailure;
}

void QoString::_FreeBlock() noexcept
{
    // chars is left dangling here, which is fine only because the destructor is the caller.
    if (IsNullData() || (H::Flags(chars) & FlagNotOwned))
        return;
    std::free(BlockStart(chars));
}

// Kept out of line: where the compiler sees the address taken from a plain QoString it takes the
// header read behind it for an access past the object (the flag that leads here is never set on one).
[[gnu::noinline]] char16_t* QoString::_InlineChars() const
{
    // A QoStringBuffer lays out its inline header and characters right behind the pointer.
    return reinterpret_cast<char16_t*>(reinterpret_cast<unsigned char*>(const_cast<QoString*>(this)) +
                                       sizeof(QoString) + 10);
}

void QoString::_SetLength(long long n)
{
    if (IsNullData())
        return;
    H::SetLength(chars, n);
}

// Ends the text at n and records that length. There is no check against the capacity, so the
// caller must have reserved at least n characters. On the shared record an end of 0 is already
// true and is accepted.
void QoString::_SetStringEnd(long long n)
{
    if (IsNullData())
    {
        if (n > 0)
            throw std::logic_error(kWriteToNull);
        return;
    }
    chars[n] = 0;
    H::SetLength(chars, n);
}

long long QoString::GetLength() const
{
    if (IsNullData())
        return 0;
    // A negative stored length means unknown. The count then runs to the first zero and is cached,
    // so this const method can write to the header.
    long long n = H::StoredLength(chars);
    if (n >= 0)
        return n;
    n = CountUnits(chars);
    H::SetLength(chars, n);
    return n;
}

long long QoString::GetCapacity() const
{
    return IsNullData() ? 0 : H::Capacity(chars);
}

uint16_t QoString::GetFlags() const
{
    return IsNullData() ? 0 : H::Flags(chars);
}

void QoString::MarkLengthUnknown()
{
    if (!IsNullData())
        H::SetUnknownLength(chars);
}

// Without ReserveExact the capacity only grows; with it, the block may also shrink. ReserveKeep
// carries the old text over. Without it, a changed block has no defined text until the caller
// writes some and calls _SetStringEnd.
void QoString::_Reserve(long long n, unsigned options)
{
    if (n <= 0)
    {
        if (options & ReserveExact)
            Clear();
        if ((options & ReserveTerminate) && !IsNullData())
            _SetStringEnd(0);
        return;
    }
    if (IsNullData())
    {
        _AllocateStorage(n);
        // A fresh block must read as empty, so the zero goes to the front and not to position n.
        if (options & (ReserveTerminate | ReserveKeep))
            _SetStringEnd(0);
        return;
    }

    const long long oldCapacity = H::Capacity(chars);
    const long long oldLength = H::StoredLength(chars);
    if ((options & ReserveExact) ? n == oldCapacity : n <= oldCapacity)
        return;

    char16_t* const old = chars;
    const uint16_t oldFlags = H::Flags(old);
    if (oldFlags & FlagHasInlineBuffer)
    {
        char16_t* inlineChars = _InlineChars();
        if (n <= H::Capacity(inlineChars))
        {
            // Inline storage has a fixed size, so an exact request for fewer characters leaves it
            // as it is.
            if (old == inlineChars)
                return;
            chars = inlineChars;
            // The inline header still holds the length from before the text moved to the heap, so
            // it must not be believed.
            H::SetUnknownLength(chars);
        }
        else
        {
            _AllocateStorage(n);
            // The flag without FlagNotOwned marks a heap block that belongs to a buffer string: it
            // must be freed, and Clear can then find the way back to the inline characters.
            H::SetFlags(chars, FlagHasInlineBuffer);
        }
    }
    else
        _AllocateStorage(n);

    if (options & ReserveKeep)
    {
        // Copies the whole usable capacity plus the terminator, since the length may be unknown.
        // Growing from 4 to 10 copies 5 units; shrinking from 8 to 5 copies 6, and the last is
        // then overwritten with zero.
        long long copy = (oldCapacity < n ? oldCapacity : n) + 1;
        std::memcpy(chars, old, static_cast<size_t>(copy) * sizeof(char16_t));
        // The copied text may be longer than the new block: never leave it unterminated.
        chars[n] = 0;
        if (oldLength >= 0 && oldLength <= n)
            H::SetLength(chars, oldLength);
    }

    // Must come after the copy, which still reads the old block.
    if (!(oldFlags & FlagNotOwned))
        std::free(BlockStart(old));

    if (options & ReserveTerminate)
        chars[n] = 0;
}

void QoString::PrepareBuffer(const QoStringPos& n)
{
    _Reserve(n, 0);
}

// Changes the capacity, not the length: "abc" resized to 10 still reads "abc".
void QoString::Resize(const QoStringPos& n)
{
    _Reserve(n, ReserveTerminate | ReserveKeep);
}

// May cut the text: a heap string "abcdef" set to capacity 4 becomes "abcd".
void QoString::SetCapacity(const QoStringPos& n)
{
    _Reserve(n, ReserveExact | ReserveTerminate | ReserveKeep);
}

void QoString::FreeExtra()
{
    // GetLength also caches an unknown length, so _Reserve can carry it over. An empty string has
    // length 0 and ends up in Clear.
    _Reserve(GetLength(), ReserveExact | ReserveKeep);
}

char16_t* QoString::GetBuffer()
{
    // The caller may change the text through the pointer, so the next GetLength has to count
    // again. Reserve storage before writing, because an empty string may still point at the shared
    // record.
    MarkLengthUnknown();
    return chars;
}

const char16_t* QoString::CharPtrAt(long long index) const
{
    // An index equal to the capacity is allowed, as it addresses the terminator slot.
    if (index < 0 || index > GetCapacity())
        throw std::out_of_range(kOutOfBounds);
    return chars + index;
}

char16_t* QoString::CharPtrAtForWrite(long long index)
{
    const char16_t* p = CharPtrAt(index);
    // The shared empty record is never written.
    if (IsNullData())
        throw std::logic_error(kWriteToNull);
    MarkLengthUnknown();
    return const_cast<char16_t*>(p);
}

void QoString::Clear()
{
    if (IsNullData())
        return;
    const uint16_t flags = H::Flags(chars);
    if (!(flags & FlagHasInlineBuffer))
    {
        std::free(BlockStart(chars));
        chars = const_cast<char16_t*>(NullChars());
        return;
    }
    // This is a heap block of a buffer string, so it is freed and the string falls back to its
    // inline characters.
    if (!(flags & FlagNotOwned))
    {
        std::free(BlockStart(chars));
        chars = _InlineChars();
    }
    // An inline buffer keeps its storage but not its text: a cleared string is empty.
    _SetStringEnd(0);
}

// --- construction and destruction ---

QoString::QoString(const char16_t* text) : QoString()
{
    // Null or empty text allocates nothing and stays on the shared record. Since the default
    // constructor has already completed, the destructor runs if the allocation throws, and it
    // finds that record.
    if (text && *text)
    {
        long long n = CountUnits(text);
        _AllocateStorage(n);
        std::memcpy(chars, text, static_cast<size_t>(n) * sizeof(char16_t));
        _SetStringEnd(n);
    }
}

QoString::QoString(const char16_t* text, long long count) : QoString()
{
    if (count > 0)
    {
        _AllocateStorage(count);
        std::memcpy(chars, text, static_cast<size_t>(count) * sizeof(char16_t));
        _SetStringEnd(count);
    }
}

QoString::QoString(const char16_t* text, const QoStringPos& count) : QoString()
{
    if (text && count > 0)
    {
        _AllocateStorage(count);
        std::memcpy(chars, text, static_cast<size_t>(count.value) * sizeof(char16_t));
        _SetStringEnd(count);
    }
}

QoString::QoString(const QoStringPos& capacity, bool zeroFill) : QoString()
{
    if (capacity > 0)
    {
        _AllocateStorage(capacity);
        if (zeroFill)
            std::memset(chars, 0, static_cast<size_t>(capacity.value + 1) * sizeof(char16_t));
        // Sets the length to 0 even after a zero fill; the capacity is what the caller asked for.
        _SetStringEnd(0);
    }
}

QoString::QoString(const QoString& other) : QoString()
{
    // The copy gets a block of exactly the text's length, not the source's capacity.
    long long n = other.GetLength();
    if (n > 0)
    {
        _AllocateStorage(n);
        std::memcpy(chars, other.chars, static_cast<size_t>(n) * sizeof(char16_t));
        _SetStringEnd(n);
    }
}

QoString::QoString(QoString&& other) : QoString()
{
    // The flag is also set on a buffer string's heap block. Taking that block over would make a
    // plain QoString look for inline characters behind itself.
    if (other.GetFlags() & FlagHasInlineBuffer)
    {
        // An inline buffer cannot change hands: copy. Strings in this state only come from
        // QoStringBuffer objects, whose texts are short.
        long long n = other.GetLength();
        if (n > 0)
        {
            _AllocateStorage(n);
            std::memcpy(chars, other.chars, static_cast<size_t>(n) * sizeof(char16_t));
            _SetStringEnd(n);
        }
        return;
    }
    chars = other.chars;
    // Without this reset both destructors would free the same block.
    other.chars = const_cast<char16_t*>(NullChars());
}

QoString::~QoString()
{
    _FreeBlock();
}

// --- assignment ---

void QoString::Assign(const char16_t* text, long long count)
{
    // Covers self-assignment. The count is ignored in this case, so the text is not shortened.
    if (text == chars)
        return;
    if (GetCapacity() < count)
        _Reserve(count, 0);
    // The source may lie inside this string, so the ranges can overlap and memcpy would not do.
    if (count > 0)
        std::memmove(chars, text, static_cast<size_t>(count) * sizeof(char16_t));
    if (!IsNullData())
        _SetStringEnd(count > 0 ? count : 0);
}

void QoString::Assign(const char16_t* text, const QoStringPos& count)
{
    // Null text counts as empty. An existing block is kept for later use.
    long long n = (text && count > 0) ? count.value : 0;
    if (GetCapacity() < n)
        _Reserve(n, 0);
    if (n > 0)
        std::memmove(chars, text, static_cast<size_t>(n) * sizeof(char16_t));
    if (!IsNullData())
        _SetStringEnd(n);
}

QoString& QoString::operator=(const QoString& other)
{
    Assign(other.chars, other.GetLength());
    return *this;
}

QoString& QoString::operator=(const char16_t* text)
{
    Assign(text, text ? CountUnits(text) : 0);
    return *this;
}

QoString& QoString::operator=(QoString&& other)
{
    MoveAssign(other);
    return *this;
}

void QoString::MoveAssign(QoString& other)
{
    // Moving a string into itself keeps its value.
    if (&other == this)
        return;
    if ((GetFlags() | other.GetFlags()) & FlagHasInlineBuffer)
    {
        // Copies, so the source keeps its text, unlike in the pointer transfer below.
        Assign(other.chars, other.GetLength());
        return;
    }
    // Must run before chars is overwritten, or the old block would leak.
    Clear();
    chars = other.chars;
    other.chars = const_cast<char16_t*>(NullChars());
}

void QoString::AssignChar(char16_t ch)
{
    // A zero character would be a terminator, so it empties the string instead.
    if (ch == 0)
    {
        if (!IsNullData())
            _SetStringEnd(0);
        return;
    }
    if (GetCapacity() < 1)
        _Reserve(1, 0);
    chars[0] = ch;
    _SetStringEnd(1);
}

// --- appending ---

void QoString::Append(const char16_t* text, long long count)
{
    if (count <= 0)
        return;
    const long long length = GetLength();
    if (GetCapacity() < length + count)
    {
        // Text inside this string is appended as it was before the block moved.
        const char16_t* const oldChars = chars;
        const long long oldCapacity = GetCapacity();
        const bool inside = !IsNullData() && text >= oldChars && text <= oldChars + oldCapacity;
        // For "abcd" with capacity 4, appending its own "cd" gives offset 2; after growth to 6 the
        // source is read from the new chars + 2.
        const ptrdiff_t offset = text - oldChars;
        // Grows to exactly the size needed, so many small appends reallocate each time unless
        // Resize was called beforehand.
        _Reserve(length + count, ReserveKeep);
        if (inside)
            text = chars + offset;
    }
    std::memmove(chars + length, text, static_cast<size_t>(count) * sizeof(char16_t));
    _SetStringEnd(length + count);
}

void QoString::Append(const char16_t* text)
{
    if (text)
        Append(text, CountUnits(text));
}

void QoString::Append(const QoString& other)
{
    Append(other.chars, other.GetLength());
}

void QoString::AppendChar(char16_t ch)
{
    if (ch == 0)
        return;
    const long long length = GetLength();
    if (GetCapacity() < length + 1)
        _Reserve(length + 1, ReserveKeep);
    chars[length] = ch;
    _SetStringEnd(length + 1);
}

// --- comparison ---

bool QoString::operator==(const QoString& other) const
{
    // Compares by length, so zeros inside the text count; the overload for plain text stops at the
    // first zero.
    const long long n = GetLength();
    return n == other.GetLength() &&
           std::memcmp(chars, other.chars, static_cast<size_t>(n) * sizeof(char16_t)) == 0;
}

bool QoString::operator==(const char16_t* text) const
{
    if (text == nullptr)
        return IsEmpty();
    const char16_t* a = chars;
    while (*a != 0 && *a == *text)
    {
        ++a;
        ++text;
    }
    // Equal only if both ended together: "ab" against "abc" stops at zero and 'c', which differ.
    return *a == *text;
}

// --- the UTF-8 boundary ---

std::string QoString::ToUTF8String() const
{
    return QoUTF8::Encode(View());
}

QoString QoString::FromUTF8(std::string_view utf8)
{
    QoString s;
    // Measuring first allows a single block of the right size; empty input never allocates.
    const size_t n = QoUTF8::DecodedLength(utf8.data(), utf8.size());
    if (n > 0)
    {
        s._AllocateStorage(static_cast<long long>(n));
        QoUTF8::Decode(utf8.data(), utf8.size(), s.chars);
        s._SetStringEnd(static_cast<long long>(n));
    }
    return s;
}

std::ostream& operator<<(std::ostream& os, const QoString& s)
{
    return os << s.ToUTF8String();
}
