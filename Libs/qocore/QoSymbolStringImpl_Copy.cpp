/*
 * Builds, compares and frees strings whose object and characters share one malloc block. Creation
 * runs from Create through CreateExact to Allocate, while CreateUninitialised serves a caller that
 * fills in the units afterwards; a zero length gives null instead of an object. Equals and Compare
 * first look for an operand of this same class and read its fields directly, and otherwise go
 * through the base class's view of a symbol as text.
 */
#include "Libs/qocore/QoSymbolStringImpl_Copy.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

const QoSymbolImplClass* QoSymbolStringImpl_Copy::GetClassRecord()
{
    static const QoSymbolStringImpl_Copy_Class record(QoSymbolStringImpl::GetStringClass(), u"String@Copy");
    return &record;
}

const QoSymbolImplClass* QoSymbolStringImpl_Copy::GetClass() const
{
    return GetClassRecord();
}

QoSymbolStringImpl_Copy* QoSymbolStringImpl_Copy::Allocate(size_t n)
{
    // The units start at this + 1, so the object's size must leave that address aligned for
    // char16_t.
    static_assert(sizeof(QoSymbolStringImpl_Copy) % alignof(char16_t) == 0);
    size_t bytes = 0;
    // Computes (n + 1) * 2 + object size with each step checked. Without this, n = size_t(-1)
    // would wrap to 0 units and yield a block far too small for the copy that follows.
    if (__builtin_add_overflow(n, size_t(1), &bytes) ||
        __builtin_mul_overflow(bytes, sizeof(char16_t), &bytes) ||
        __builtin_add_overflow(bytes, sizeof(QoSymbolStringImpl_Copy), &bytes))
        throw std::bad_alloc();
    void* block = std::malloc(bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    return new (block) QoSymbolStringImpl_Copy(n);
}

QoSymbolStringImpl_Copy* QoSymbolStringImpl_Copy::CreateUninitialised(size_t n)
{
    if (n == 0)
        return nullptr;
    QoSymbolStringImpl_Copy* s = Allocate(n);
    std::memset(s->Chars(), 0, (n + 1) * sizeof(char16_t));
    return s;
}

QoSymbolStringImpl_Copy* QoSymbolStringImpl_Copy::CreateExact(const char16_t* text, size_t n)
{
    if (n == 0)
        return nullptr;
    // The units are copied once: only the terminator is written besides them.
    QoSymbolStringImpl_Copy* s = Allocate(n);
    std::memcpy(s->Chars(), text, n * sizeof(char16_t));
    s->Chars()[n] = 0;
    return s;
}

QoSymbolStringImpl_Copy* QoSymbolStringImpl_Copy::Create(const char16_t* text, size_t n)
{
    // The first unit is tested even when a length is given, so a text that begins with a zero unit
    // gives null here, while CreateExact would keep it.
    if (text == nullptr || n == 0 || text[0] == 0)
        return nullptr;
    if (n == static_cast<size_t>(-1))
        n = std::char_traits<char16_t>::length(text);
    return CreateExact(text, n);
}

void QoSymbolStringImpl_Copy::DestroySelf()
{
    // The object was placed into malloc memory, so destruction and release are separate steps;
    // delete would not match the allocation.
    this->~QoSymbolStringImpl_Copy();
    std::free(this);
}

bool QoSymbolStringImpl_Copy::Equals(const QoSymbol& other) const
{
    if (other.IsNull())
        return false;
    // Names and namespaces are mostly copy strings compared with copy strings: their lengths and
    // units are read directly, without asking the other for its class's ancestry and its text.
    if (other.GetPointer()->GetClass() == GetClassRecord())
    {
        const auto* s = static_cast<const QoSymbolStringImpl_Copy*>(other.GetPointer());
        // The length test comes first, so memcmp stays inside both blocks. Bytes suffice for
        // equality; order is left to CompareUnits, which works on whole units.
        return s->length == length && std::memcmp(s->Chars(), Chars(), length * sizeof(char16_t)) == 0;
    }
    return other.IsKindOf(GetStringClass()) && Compare(other) == 0;
}

int QoSymbolStringImpl_Copy::Compare(const QoSymbol& other) const
{
    const char16_t* text = nullptr;
    size_t n = 0;
    if (!other.IsNull() && other.GetPointer()->GetClass() == GetClassRecord())
    {
        const auto* s = static_cast<const QoSymbolStringImpl_Copy*>(other.GetPointer());
        text = s->c_str();
        n = s->length;
    }
    else
        TextOf(other, text, n);
    return CompareUnits(c_str(), length, text, n);
}

bool QoSymbolStringImpl_Copy::EqualsText(const char16_t* text) const
{
    // An empty text is represented by the null symbol, so it matches no copy string.
    if (text == nullptr || text[0] == 0)
        return false;
    return SameAsTerminated(Chars(), length, text);
}

const char16_t* QoSymbolStringImpl_Copy::CharPtrAt(size_t index) const
{
    return index < length ? Chars() + index : EmptyText;
}

const char16_t* QoSymbolStringImpl_Copy::c_str() const
{
    return length != 0 ? Chars() : EmptyText;
}

void QoSymbolStringImpl_Copy::Truncate(size_t n)
{
    if (n < length)
    {
        // Only the length and terminator change; the block keeps its size, and the units past n
        // stay in it unused.
        length = n;
        Chars()[n] = 0;
    }
}
