/*
 * Keeps one text in one of two states, told apart by the borrowed pointer alone: null means the
 * characters are in own, anything else means they are read from outside. Lookups work on c_str()
 * and GetLength() in either state, and the suffixes they return borrow from this value's text, so
 * they hold only until it changes or goes. Changing methods first switch to the owned state
 * through MakeOwned and then let own do the work; EscapeXML instead swaps in a finished result.
 */
#include "Libs/qocore/QoStringRef.h"

#include <string_view>

QoStringRef QoStringRef::_Borrow(const char16_t* text, long long count) noexcept
{
    QoStringRef r;
    r.borrowed = text;
    r.length = count;
    return r;
}

QoStringRef QoStringRef::_Own(QoString&& s)
{
    QoStringRef r;
    r.own.MoveAssign(s);
    return r;
}

QoStringRef::QoStringRef(const char16_t* text) noexcept : borrowed(text), length(-1) {}

QoStringRef::QoStringRef(const QoStringRef& other)
    : own(other.own), borrowed(other.borrowed), length(other.length)
{
}

QoStringRef& QoStringRef::operator=(const QoStringRef& other)
{
    if (this != &other)
    {
        own = other.own;
        borrowed = other.borrowed;
        length = other.length;
    }
    return *this;
}

QoStringRef::QoStringRef(QoStringRef&& other) noexcept : borrowed(other.borrowed), length(other.length)
{
    own.MoveAssign(other.own);
}

QoStringRef& QoStringRef::operator=(QoStringRef&& other) noexcept
{
    if (this != &other)
    {
        own.MoveAssign(other.own);
        borrowed = other.borrowed;
        length = other.length;
    }
    return *this;
}

QoStringRef::~QoStringRef() = default;

// A borrowed text is counted on the first call and the count is kept; -1 marks it as not counted,
// so a length of 0 is cached too. An owned value asks own and ignores the field.
long long QoStringRef::GetLength() const
{
    if (borrowed == nullptr)
        return own.GetLength();
    if (length < 0)
        length = static_cast<long long>(std::char_traits<char16_t>::length(borrowed));
    return length;
}

void QoStringRef::MakeOwned()
{
    if (borrowed == nullptr)
        return;
    // The copy is taken while borrowed is still set, because GetLength depends on it.
    QoString copy(borrowed, GetLength());
    own.MoveAssign(copy);
    borrowed = nullptr;
    length = -1;
}

void QoStringRef::SetEnd(long long position)
{
    if (borrowed == nullptr)
    {
        own._SetStringEnd(position);
        return;
    }
    // A borrowed text is never written: the value takes its own copy first.
    MakeOwned();
    own._SetStringEnd(position);
}

const char16_t* QoStringRef::Find(const char16_t* text, const QoStringPos& pos) const
{
    if (pos < 0)
        pos.Set(0);
    const long long n = GetLength();
    // An empty text finds nothing, although the view's own find would report a match at pos.
    if (text == nullptr || *text == 0 || pos > n)
        return nullptr;
    std::u16string_view hay(c_str(), static_cast<size_t>(n));
    size_t at = hay.find(text, static_cast<size_t>(pos.value));
    return at == std::u16string_view::npos ? nullptr : c_str() + at;
}

QoStringRef QoStringRef::Mid(const QoStringPos& start) const
{
    if (start <= 0)
        return *this;
    // For "abcdef" and start 2 the result borrows "cdef" with length 4; from start 6 on it is
    // empty.
    if (start < GetLength())
        return _Borrow(c_str() + start, GetLength() - start);
    return QoStringRef(nullptr);
}

QoStringRef QoStringRef::AfterColon() const
{
    std::u16string_view v(c_str(), static_cast<size_t>(GetLength()));
    size_t at = v.find(u':');
    if (at == std::u16string_view::npos)
        return *this;
    return _Borrow(c_str() + at + 1, GetLength() - static_cast<long long>(at) - 1);
}

QoStringRef QoStringRef::GetFileName() const
{
    std::u16string_view v(c_str(), static_cast<size_t>(GetLength()));
    // Both slashes count: in "a/b\c.txt" the last one is at 3 and the result borrows "c.txt".
    size_t at = v.find_last_of(u"/\\");
    if (at == std::u16string_view::npos)
        return *this;
    return _Borrow(c_str() + at + 1, GetLength() - static_cast<long long>(at) - 1);
}

const char16_t* QoStringRef::FindExtension() const
{
    return QoStringBase::FindExtensionOf(c_str(), GetLength());
}

QoStringRef QoStringRef::GetExtension(bool lowerCase) const
{
    QoStringRef result(nullptr);
    bool decided = false;
    if (QoStringBase::TExtendedFilePathProcessing* hook = QoStringBase::GetExtendedFilePathProcessing())
    {
        QoString ext;
        if (hook->QueryExtension(c_str(), ext))
        {
            result = _Own(std::move(ext));
            decided = true;
        }
    }
    if (!decided)
        if (const char16_t* dot = FindExtension())
            result = _Borrow(dot + 1);
    // Lowering turns a borrowed extension into an owned copy, so this value's text stays
    // unchanged.
    if (lowerCase)
        result.MakeLower(false);
    return result;
}

void QoStringRef::TrimRightChar(char16_t ch)
{
    const long long n = GetLength();
    if (n == 0 || c_str()[n - 1] != ch)
        return;
    MakeOwned();
    own.TrimRightChar(ch);
}

void QoStringRef::MakeUpper(bool asciiOnly)
{
    MakeOwned();
    own.MakeUpper(asciiOnly);
}

void QoStringRef::MakeLower(bool asciiOnly)
{
    MakeOwned();
    own.MakeLower(asciiOnly);
}

void QoStringRef::UnescapeEntities(bool numeric, bool named)
{
    // An entity starts with '&', so a text without one stays borrowed and needs no copy.
    if (std::u16string_view(c_str(), static_cast<size_t>(GetLength())).find(u'&') ==
        std::u16string_view::npos)
        return;
    MakeOwned();
    own.UnescapeEntities(numeric, named);
}

void QoStringRef::EscapeXML(bool quotes, const char16_t* extraChars)
{
    QoString out;
    // The escaped text goes to a separate string, so no copy is made first. On false the value
    // stays as it was, borrowed or owned.
    if (!QoStringBase::EscapeXMLText(c_str(), out, quotes, extraChars))
        return;
    own.MoveAssign(out);
    borrowed = nullptr;
    length = -1;
}

void QoStringRef::ToUTF8Units()
{
    MakeOwned();
    own.ToUTF8Units();
}

void QoStringRef::EscapeURI(int mode)
{
    MakeOwned();
    own.EscapeURI(mode);
}

void QoStringRef::NormalizePath(bool full)
{
    MakeOwned();
    own.NormalizePath(full);
}
