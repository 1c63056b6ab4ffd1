/*
 * Gives string implementations their shared hashing, iteration, substring and comparison, all
 * built on the c_str and GetCount that each class supplies. Hashing goes by the units alone, so a
 * borrowed view and a stored string with the same text meet in the same bucket.
 */
#include "Libs/qocore/QoSymbolStringImpl.h"

#include "Libs/qocore/QoSymbolCharPtr.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/QoSymbolStringIteratorImpl.h"

const char16_t QoSymbolStringImpl::EmptyText[1] = {0};

const QoSymbolImplClass* QoSymbolStringImpl::GetStringClass()
{
    static const QoSymbolImplClass record(QoSymbol::GetNullClass(), u"String");
    return &record;
}

const QoSymbolImplClass* QoSymbolStringImpl::GetClass() const
{
    return GetStringClass();
}

uint64_t QoSymbolStringImpl::GetHash() const
{
    return HashText(c_str(), GetCount());
}

QoSymbolIteratorImpl* QoSymbolStringImpl::NewIterator()
{
    return new QoSymbolStringIteratorImpl(this);
}

QoSymbolCharPtr& QoSymbolStringImpl::Substring(QoSymbolCharPtr& out, size_t start, size_t count) const
{
    const uint64_t length = GetCount();
    if (start >= length)
    {
        out = QoSymbolCharPtr::GetEmpty();
        return out;
    }
    // The test above keeps this subtraction from wrapping. With length 5, start 3 and count 10,
    // rest is 2 and the view covers units 3 and 4. It borrows this string's characters, so it must
    // not outlive them.
    const uint64_t rest = length - start;
    out = QoSymbolCharPtr(CharPtrAt(start), count < rest ? count : rest);
    return out;
}

void QoSymbolStringImpl::Truncate(size_t) {}

uint64_t QoSymbolStringImpl::HashText(const char16_t* text, size_t length) noexcept
{
    if (text == nullptr)
        return 0;
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
    {
        // For u"ab", h becomes 0x61 and then 0x610 + 0x62 = 0x672.
        h = (h << 4) + text[i];
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
        {
            // The top four bits are folded into bits 4 to 7 and then cleared, so h fits in 28 bits
            // after every round.
            h ^= g >> 24;
            h ^= g;
        }
    }
    return h;
}

int QoSymbolStringImpl::CompareUnits(const char16_t* text, size_t length, const char16_t* other,
                                     size_t otherLength) noexcept
{
    if (text == other && length == otherLength)
        return 0;
    if (otherLength == 0)
        return 1;
    const size_t common = length < otherLength ? length : otherLength;
    for (size_t i = 0; i < common; ++i)
    {
        if (text[i] != other[i])
            return text[i] < other[i] ? -1 : 1;
    }
    if (length == otherLength)
        return 0;
    // When one text begins with the other, the shorter sorts first: u"ab" comes before u"abc".
    return length < otherLength ? -1 : 1;
}

void QoSymbolStringImpl::TextOf(const QoSymbol& symbol, const char16_t*& text, size_t& length)
{
    if (!symbol.IsNull() && symbol.IsKindOf(GetStringClass()))
    {
        const QoSymbolStringImpl* s = static_cast<const QoSymbolStringImpl*>(symbol.GetPointer());
        text = s->c_str();
        length = s->GetCount();
        // A null text is reported with length 0, so callers that loop by length never read through
        // it.
        if (text == nullptr)
            length = 0;
        return;
    }
    // A null symbol or one that is not a string reads as empty text, with a pointer that is never
    // null.
    text = EmptyText;
    length = 0;
}

bool QoSymbolStringImpl::SameAsTerminated(const char16_t* chars, size_t length, const char16_t* text) noexcept
{
    // Unit by unit, so that a text shorter than chars is never read past its terminator, even
    // when chars holds zero units of its own.
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] == 0 || text[i] != chars[i])
            return false;
    }
    // All units matched, so text must end here too: chars u"ab" against u"abc" finds c at index 2
    // and answers false.
    return text[length] == 0;
}
