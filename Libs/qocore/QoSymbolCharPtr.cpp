/*
 * Keeps a pointer and a unit count over characters it does not own, so the viewed text must
 * outlive every use of the view. Equality takes one of three routes, chosen by the class of the
 * other value, and leans on the comparison helpers of QoSymbolStringImpl. The empty view and the
 * class record are built on their first request.
 */
#include "Libs/qocore/QoSymbolCharPtr.h"

#include <string>

#include "Libs/qocore/QoSymbolImplClass.h"

namespace
{
size_t TextLength(const char16_t* text) noexcept
{
    return text != nullptr ? std::char_traits<char16_t>::length(text) : 0;
}
} // namespace

QoSymbolCharPtr::QoSymbolCharPtr(const char16_t* text) noexcept : chars(text), length(TextLength(text)) {}

QoSymbolCharPtr& QoSymbolCharPtr::operator=(const QoSymbolCharPtr& other) noexcept
{
    chars = other.chars;
    length = other.length;
    return *this;
}

QoSymbolCharPtr::~QoSymbolCharPtr()
{
    chars = nullptr;
    length = 0;
}

void QoSymbolCharPtr::Assign(const char16_t* text) noexcept
{
    chars = text;
    length = TextLength(text);
}

const QoSymbolCharPtr& QoSymbolCharPtr::GetEmpty()
{
    static const QoSymbolCharPtr empty;
    return empty;
}

const QoSymbolImplClass* QoSymbolCharPtr::GetClassRecord()
{
    static const QoSymbolImplClass record(QoSymbolStringImpl::GetStringClass(), u"String@CharPtr");
    return &record;
}

const QoSymbolImplClass* QoSymbolCharPtr::GetClass() const
{
    return GetClassRecord();
}

bool QoSymbolCharPtr::Equals(const QoSymbol& other) const
{
    if (other.IsNull())
        return false;
    if (other.IsClass(GetClassRecord()))
    {
        const QoSymbolCharPtr* view = static_cast<const QoSymbolCharPtr*>(other.GetPointer());
        if (view->length != length)
            return false;
        // An empty view may hold a null pointer, so length 0 is settled before any unit is read.
        return length == 0 || view->chars == chars ||
               std::char_traits<char16_t>::compare(view->chars, chars, length) == 0;
    }
    if (other.IsKindOf(GetStringClass()))
        return Compare(other) == 0;
    // A named value (a set, a pair) equals the text of its name.
    QoSymbol name;
    other.GetNameText(name);
    return Compare(name) == 0;
}

int QoSymbolCharPtr::Compare(const QoSymbol& other) const
{
    const char16_t* text = nullptr;
    size_t n = 0;
    TextOf(other, text, n);
    return CompareUnits(chars, length, text, n);
}

bool QoSymbolCharPtr::EqualsText(const char16_t* text) const
{
    // A null view matches only a null text: against u"" it answers false, although Equals takes a
    // null view and an empty view as equal.
    if (chars == nullptr || text == nullptr)
        return chars == text;
    return SameAsTerminated(chars, length, text);
}

const char16_t* QoSymbolCharPtr::CharPtrAt(size_t index) const
{
    // An index equal to length also gets EmptyText, because the viewed text need not have a
    // terminator there.
    return index < length ? chars + index : EmptyText;
}
