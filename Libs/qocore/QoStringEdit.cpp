// Changing a string in place: cuts, trimming, case, inserting, replacing, removing, and the
// buffer helpers that collapse runs and split at delimiters. Texts passed in may lie inside the
// string itself; they are read before the string's block is rewritten or moved.

#include "Libs/qocore/QoString.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "Libs/qocore/QoCharCase.h"
#include "Libs/qocore/QoStringCharSet.h"
#include "Libs/qocore/QoStringText.h"

namespace T = QoStringText;

namespace
{
using U16View = std::u16string_view;

void CopyUnits(char16_t* dest, const char16_t* src, long long count) noexcept
{
    if (count > 0)
        std::memmove(dest, src, static_cast<size_t>(count) * sizeof(char16_t));
}

// Replaces removeCount characters at pos by textCount characters of text. The caller has checked
// 0 <= pos <= length, 0 <= removeCount <= length - pos and textCount >= 0.
void Splice(QoString& s, long long pos, long long removeCount, const char16_t* text, long long textCount)
{
    QoString copy;
    if (textCount > 0 && T::PointsInto(s, text))
    {
        copy = QoString(text, textCount);
        text = copy.c_str();
    }
    const long long length = s.GetLength();
    const long long newLength = length - removeCount + textCount;
    if (s.GetCapacity() < newLength)
        s._Reserve(newLength, QoString::ReserveKeep);
    char16_t* c = s.GetBuffer();
    CopyUnits(c + pos + textCount, c + pos + removeCount, length - pos - removeCount);
    CopyUnits(c + pos, text, textCount);
    s._SetStringEnd(newLength);
}

// Normalises the position of an editing operation: a negative one is written back as 0 and ends
// the operation; one beyond the length ends it as well.
bool EditAt(const QoStringPos& pos, long long length) noexcept
{
    if (pos < 0)
    {
        pos.Set(0);
        return false;
    }
    return pos <= length;
}

bool InText(const char16_t* set, char16_t c) noexcept
{
    for (; *set != 0; ++set)
        if (*set == c)
            return true;
    return false;
}
} // namespace

// --- in-place cuts ---

void QoString::Truncate(long long pos)
{
    if (pos <= 0)
        _SetStringEnd(0);
    else if (pos < GetLength())
        _SetStringEnd(pos);
}

void QoString::KeepRight(long long count)
{
    if (count < 0)
    {
        _SetStringEnd(0);
        return;
    }
    const long long length = GetLength();
    if (count >= length)
        return;
    CopyUnits(chars, chars + length - count, count);
    _SetStringEnd(count);
}

void QoString::KeepMid(long long start, long long count)
{
    if (start < 0)
    {
        count += start;
        start = 0;
    }
    const long long length = GetLength();
    const long long n = start < length ? std::min(count, length - start) : 0;
    if (n <= 0)
    {
        _SetStringEnd(0);
        return;
    }
    CopyUnits(chars, chars + start, n);
    _SetStringEnd(n);
}

void QoString::RemoveHead(long long pos)
{
    if (pos <= 0)
        return;
    const long long length = GetLength();
    if (pos >= length)
    {
        _SetStringEnd(0);
        return;
    }
    CopyUnits(chars, chars + pos, length - pos);
    _SetStringEnd(length - pos);
}

void QoString::EraseBefore(const char16_t* p)
{
    const uintptr_t begin = reinterpret_cast<uintptr_t>(chars);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (at <= begin)
        return;
    RemoveHead(static_cast<long long>((at - begin) / sizeof(char16_t)));
}

// --- trimming ---

namespace
{
template <class Pred> void TrimLeftIf(QoString& s, Pred isTrimmed)
{
    const char16_t* c = s.c_str();
    const long long length = s.GetLength();
    long long i = 0;
    while (i < length && isTrimmed(c[i]))
        ++i;
    s.RemoveHead(i);
}

template <class Pred> void TrimRightIf(QoString& s, Pred isTrimmed)
{
    const char16_t* c = s.c_str();
    const long long length = s.GetLength();
    long long n = length;
    while (n > 0 && isTrimmed(c[n - 1]))
        --n;
    if (n < length)
        s._SetStringEnd(n);
}
} // namespace

void QoString::TrimLeft()
{
    TrimLeftIf(*this, T::IsWhiteSpace);
}

void QoString::TrimRight()
{
    TrimRightIf(*this, T::IsWhiteSpace);
}

void QoString::TrimLeftChars(const char16_t* set)
{
    if (set != nullptr)
        TrimLeftIf(*this, [set](char16_t c) { return InText(set, c); });
}

void QoString::TrimRightChars(const char16_t* set)
{
    if (set != nullptr)
        TrimRightIf(*this, [set](char16_t c) { return InText(set, c); });
}

void QoString::TrimLeftChar(char16_t ch)
{
    if (ch != 0)
        TrimLeftIf(*this, [ch](char16_t c) { return c == ch; });
}

void QoString::TrimRightChar(char16_t ch)
{
    if (ch != 0)
        TrimRightIf(*this, [ch](char16_t c) { return c == ch; });
}

// --- case and order ---

void QoString::MakeUpper(bool asciiOnly)
{
    if (IsNullData())
        return;
    if (asciiOnly)
    {
        const long long length = GetLength();
        for (long long i = 0; i < length; ++i)
            if (chars[i] >= u'a' && chars[i] <= u'z')
                chars[i] = static_cast<char16_t>(chars[i] - 0x20);
        return;
    }
    // The whole buffer up to its first zero, as a buffer written directly may hold more than
    // the recorded length.
    const long long capacity = GetCapacity();
    for (long long i = 0; i <= capacity && chars[i] != 0; ++i)
        chars[i] = QoCharToUpper(chars[i]);
    MarkLengthUnknown();
    GetLength();
}

void QoString::MakeLower(bool asciiOnly)
{
    if (IsNullData())
        return;
    if (asciiOnly)
    {
        const long long length = GetLength();
        for (long long i = 0; i < length; ++i)
            if (chars[i] >= u'A' && chars[i] <= u'Z')
                chars[i] = static_cast<char16_t>(chars[i] + 0x20);
        return;
    }
    const long long capacity = GetCapacity();
    for (long long i = 0; i <= capacity && chars[i] != 0; ++i)
        chars[i] = QoCharToLower(chars[i]);
    MarkLengthUnknown();
    GetLength();
}

void QoString::Reverse(long long count)
{
    if (count <= 0)
        return;
    const long long n = std::min(count, GetLength());
    std::reverse(chars, chars + n);
}

// --- editing ---

void QoString::Insert(const char16_t* text, long long count, const QoStringPos& pos)
{
    const long long length = GetLength();
    if (!EditAt(pos, length) || text == nullptr || text[0] == 0 || count <= 0)
        return;
    Splice(*this, pos, 0, text, count);
}

void QoString::InsertChar(char16_t ch, const QoStringPos& pos)
{
    // 0 is no character of a text: inserting it would cut the text short.
    const long long length = GetLength();
    if (!EditAt(pos, length) || ch == 0)
        return;
    Splice(*this, pos, 0, &ch, 1);
}

void QoString::SetRun(char16_t ch, long long count, const QoStringPos& pos)
{
    const long long length = GetLength();
    if (!EditAt(pos, length) || ch == 0 || count <= 0)
        return;
    const long long end = pos + count;
    if (GetCapacity() < end)
        _Reserve(end, ReserveKeep);
    std::fill(chars + pos.value, chars + end, ch);
    _SetStringEnd(end);
}

void QoString::ReplaceAt(const QoStringPos& pos, long long count, const char16_t* text, long long textCount)
{
    const long long length = GetLength();
    if (!EditAt(pos, length) || text == nullptr || text[0] == 0)
        return;
    const long long removeCount = std::clamp(count, 0LL, length - pos.value);
    Splice(*this, pos, removeCount, text, std::max(textCount, 0LL));
}

void QoString::ReplaceTail(const QoStringPos& pos, const char16_t* text)
{
    if (pos < 0)
        pos.Set(0);
    const long long length = GetLength();
    if (pos < length)
        Splice(*this, pos, length - pos, text, T::Length(text));
}

void QoString::Replace(const char16_t* find, long long findCount, const char16_t* with, long long withCount,
                       long long maxCount)
{
    if (find == nullptr || find[0] == 0 || findCount <= 0)
        return;
    if (with == nullptr || withCount < 0)
        withCount = 0;

    // Patterns inside this string would change under the edit or move with its block.
    QoString findCopy, withCopy;
    if (T::PointsInto(*this, find))
    {
        findCopy = QoString(find, findCount);
        find = findCopy.c_str();
    }
    if (withCount > 0 && T::PointsInto(*this, with))
    {
        withCopy = QoString(with, withCount);
        with = withCopy.c_str();
    }

    const long long length = GetLength();
    const U16View pattern(find, static_cast<size_t>(findCount));
    const size_t step = pattern.size();

    if (findCount == withCount)
    {
        const long long limit = maxCount < 0 ? 1 : maxCount;
        long long done = 0;
        const U16View text(chars, static_cast<size_t>(length));
        for (size_t i = text.find(pattern); i != U16View::npos && (limit == 0 || done < limit);
             i = text.find(pattern, i + step))
        {
            CopyUnits(chars + i, with, withCount);
            ++done;
        }
        return;
    }

    if (maxCount < 0)
        return;
    qovector<long long> at;
    {
        const U16View text(chars, static_cast<size_t>(length));
        for (size_t i = text.find(pattern);
             i != U16View::npos && (maxCount == 0 || static_cast<long long>(at.size()) < maxCount);
             i = text.find(pattern, i + step))
            at.push_back(static_cast<long long>(i));
    }
    if (at.empty())
        return;

    const long long k = static_cast<long long>(at.size());
    const long long newLength = length + k * (withCount - findCount);
    if (GetCapacity() < newLength)
        _Reserve(newLength, ReserveKeep);

    if (withCount > findCount)
    {
        // Growing: from the right, so that every character moves once and nothing unread is
        // overwritten.
        long long srcEnd = length;
        long long destEnd = newLength;
        for (long long j = k - 1; j >= 0; --j)
        {
            const long long tail = srcEnd - (at[j] + findCount);
            destEnd -= tail;
            CopyUnits(chars + destEnd, chars + at[j] + findCount, tail);
            destEnd -= withCount;
            CopyUnits(chars + destEnd, with, withCount);
            srcEnd = at[j];
        }
    }
    else
    {
        long long dest = at[0];
        for (long long j = 0; j < k; ++j)
        {
            CopyUnits(chars + dest, with, withCount);
            dest += withCount;
            const long long from = at[j] + findCount;
            const long long to = j + 1 < k ? at[j + 1] : length;
            CopyUnits(chars + dest, chars + from, to - from);
            dest += to - from;
        }
    }
    _SetStringEnd(newLength);
}

void QoString::RemoveChars(const QoStringCharSet& set)
{
    if (set.IsEmpty())
        return;
    const long long length = GetLength();
    long long w = 0;
    while (w < length && !set.Contains(chars[w]))
        ++w;
    if (w == length)
        return;
    for (long long r = w + 1; r < length; ++r)
        if (!set.Contains(chars[r]))
            chars[w++] = chars[r];
    _SetStringEnd(w);
}

void QoString::RemoveChar(char16_t ch)
{
    RemoveChars(QoStringCharSet(ch));
}

void QoString::InsertEvery(long long count, const char16_t* text, bool atEnd)
{
    // A count of 0 or less has no groups to separate.
    if (text == nullptr || text[0] == 0 || count <= 0)
        return;
    const long long length = GetLength();
    if (length == 0)
        return;
    const long long textLength = T::Length(text);

    QoString out;
    out._AllocateStorage(length + textLength * (length / count + 1));
    char16_t* w = out.chars;
    for (long long r = 0; r < length; ++r)
    {
        *w++ = chars[r];
        if ((r + 1) % count == 0 && r + 1 < length)
        {
            CopyUnits(w, text, textLength);
            w += textLength;
        }
    }
    if (atEnd)
    {
        CopyUnits(w, text, textLength);
        w += textLength;
    }
    out._SetStringEnd(w - out.chars);
    MoveAssign(out);
}

void QoString::ConvertLineEnds(const char16_t* source, const char16_t* lineEnd)
{
    if (source == nullptr)
        source = u"";
    if (lineEnd == nullptr)
        lineEnd = u"";
    const long long endLength = T::Length(lineEnd);
    const long long sourceLength = T::Length(source);
    const bool inside = T::PointsInto(*this, source);

    if (endLength == 1 && (lineEnd[0] == u'\r' || lineEnd[0] == u'\n'))
    {
        // The result is never longer, so it can be written over a source inside this string:
        // the write position never passes the read position.
        if (!inside && GetCapacity() < sourceLength)
            _Reserve(sourceLength, 0);
        char16_t* dest = GetBuffer();
        long long w = 0;
        for (long long r = 0; r < sourceLength; ++r)
        {
            const char16_t c = source[r];
            if (c == u'\r')
            {
                dest[w++] = lineEnd[0];
                if (source[r + 1] == u'\n')
                    ++r;
            }
            else if (c == u'\n')
                dest[w++] = lineEnd[0];
            else
                dest[w++] = c;
        }
        _SetStringEnd(w);
        return;
    }

    if (endLength != 2 || (lineEnd[0] != u'\r' && lineEnd[1] != u'\n'))
        return;

    long long resultLength = 0;
    for (long long r = 0; r < sourceLength; ++r)
    {
        if (source[r] == u'\r' && source[r + 1] == u'\n')
            ++r;
        resultLength += (source[r] == u'\r' || source[r] == u'\n') ? 2 : 1;
    }
    // With CR LF an unchanged length means every line end is CR LF already. Any other pair has to
    // be written even then.
    if (resultLength == sourceLength && lineEnd[0] == u'\r' && lineEnd[1] == u'\n')
    {
        Assign(source, sourceLength);
        return;
    }

    QoString temporary;
    QoString& target = inside ? temporary : *this;
    if (target.GetCapacity() < resultLength)
        target._Reserve(resultLength, 0);
    char16_t* dest = target.GetBuffer();
    long long w = 0;
    for (long long r = 0; r < sourceLength; ++r)
    {
        const char16_t c = source[r];
        if (c == u'\r' || c == u'\n')
        {
            if (c == u'\r' && source[r + 1] == u'\n')
                ++r;
            dest[w++] = lineEnd[0];
            dest[w++] = lineEnd[1];
        }
        else
            dest[w++] = c;
    }
    target._SetStringEnd(w);
    if (inside)
        MoveAssign(temporary);
}

const char16_t* QoString::ConvertLineEndsTo(const char16_t* source, const char16_t* lineEnd)
{
    ConvertLineEnds(source, lineEnd);
    return chars;
}

// --- buffer helpers ---

long long QoStringBase::CollapseRuns(char16_t* text, const char16_t* runChars, char16_t replacement,
                                     const char16_t* quoteChars, bool trimEnds)
{
    if (text == nullptr)
        return 0;
    const QoStringCharSet runs(runChars);
    const QoStringCharSet quotes(quoteChars);
    long long r = 0;
    long long w = 0;
    while (text[r] != 0)
    {
        const char16_t c = text[r];
        if (quotes.Contains(c))
        {
            // A quoted part is copied as it is, up to and including its closing quote.
            text[w++] = text[r++];
            while (text[r] != 0 && text[r] != c)
                text[w++] = text[r++];
            if (text[r] != 0)
                text[w++] = text[r++];
        }
        else if (runs.Contains(c))
        {
            const long long start = r;
            while (text[r] != 0 && runs.Contains(text[r]))
                ++r;
            if (!trimEnds || (start != 0 && text[r] != 0))
                text[w++] = replacement;
        }
        else
            text[w++] = text[r++];
    }
    text[w] = 0;
    return w;
}

void QoStringBase::SplitAtChars(const char16_t* text, qovector<QoString>& pieces,
                                const QoStringCharSet& delimiters, bool trim, bool skipEmpty, bool append)
{
    if (text == nullptr)
        text = u"";
    // Pieces are collected apart from the vector: the text may belong to one of its strings.
    qovector<QoString> found;
    const char16_t* start = text;
    for (const char16_t* p = text;; ++p)
    {
        const bool atEnd = *p == 0;
        if (!atEnd && !delimiters.Contains(*p))
            continue;
        const char16_t* b = start;
        const char16_t* e = p;
        if (trim)
        {
            while (b < e && T::IsWhiteSpace(*b))
                ++b;
            while (e > b && T::IsWhiteSpace(e[-1]))
                --e;
        }
        if (!skipEmpty || e > b)
            found.emplace_back(b, static_cast<long long>(e - b));
        if (atEnd)
            break;
        start = p + 1;
    }
    if (!append)
    {
        pieces = std::move(found);
        return;
    }
    for (QoString& piece : found)
        pieces.push_back(std::move(piece));
}
