// Searching a string and taking substrings of it. No operation here changes the string; positions
// that are negative are written back as 0.

#include "Libs/qocore/QoString.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "Libs/qocore/QoCharCase.h"
#include "Libs/qocore/QoStringText.h"

namespace T = QoStringText;

namespace
{
using U16View = std::u16string_view;
constexpr size_t npos = U16View::npos;

// Separators around a whole word for FindWord.
bool IsWordSeparator(char16_t c) noexcept
{
    // Tab, hyphen, apostrophe and underscore are not in the list, so "known" inside "well-known"
    // is not a whole word.
    switch (c)
    {
    case u' ':
    case u',':
    case u'.':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'\r':
    case u'\n':
    case u'"':
    case u'<':
    case u'>':
    case u'(':
    case u')':
    case u'[':
    case u']':
        return true;
    default:
        return false;
    }
}

// Normalises a forward start position: a negative one is written back as 0. Returns false when
// the position lies beyond the text.
bool StartAt(const QoStringPos& pos, long long length, long long& start) noexcept
{
    start = pos;
    if (start < 0)
    {
        pos.Set(0);
        start = 0;
    }
    // A start equal to the length is accepted: the callers then search an empty rest and find
    // nothing.
    return start <= length;
}
} // namespace

// --- search ---

const char16_t* QoString::FindChar(char16_t ch, const QoStringPos& pos) const
{
    const long long length = GetLength();
    long long start;
    if (!StartAt(pos, length, start))
        return nullptr;
    // The view ends before the terminator, so searching for the character 0 does not report the
    // end of the string.
    const size_t i = U16View(chars, static_cast<size_t>(length)).find(ch, static_cast<size_t>(start));
    return i == npos ? nullptr : chars + i;
}

const char16_t* QoString::Find(const char16_t* text, const QoStringPos& pos) const
{
    const long long length = GetLength();
    long long start;
    if (!StartAt(pos, length, start) || text == nullptr || text[0] == 0)
        return nullptr;
    const size_t i = U16View(chars, static_cast<size_t>(length)).find(text, static_cast<size_t>(start));
    return i == npos ? nullptr : chars + i;
}

const char16_t* QoString::ReverseFind(const char16_t* text, long long count, const QoStringPos& pos) const
{
    if (text == nullptr || text[0] == 0 || count <= 0)
        return nullptr;
    const long long length = GetLength();
    // pos is an exclusive end here, cut to the length. A negative one fails the next test, since
    // count is at least 1, and is not written back.
    const long long end = std::min<long long>(pos, length);
    if (end < count || length < count)
        return nullptr;
    // The occurrence must end at or before end, so it starts at or before end - count.
    const size_t i = U16View(chars, static_cast<size_t>(length))
                         .rfind(U16View(text, static_cast<size_t>(count)), static_cast<size_t>(end - count));
    return i == npos ? nullptr : chars + i;
}

const char16_t* QoString::ReverseFindChar(char16_t ch, const QoStringPos& pos) const
{
    if (pos < 0)
    {
        pos.Set(0);
        return nullptr;
    }
    const long long end = std::min<long long>(pos, GetLength());
    if (end == 0)
        return nullptr;
    // Cutting the view at end keeps the character at pos itself out of the search: in "a.b.c" a
    // pos of 3 finds the dot at 1, a pos of 4 the one at 3.
    const size_t i = U16View(chars, static_cast<size_t>(end)).rfind(ch);
    return i == npos ? nullptr : chars + i;
}

const char16_t* QoString::FindFirstOf(const char16_t* set, const QoStringPos& pos,
                                      QoStringFindPredicate predicate) const
{
    const long long length = GetLength();
    long long start;
    if (!StartAt(pos, length, start) || set == nullptr || set[0] == 0)
        return nullptr;
    const size_t setLength = static_cast<size_t>(T::Length(set));
    // The predicate gets the place of the character within set, or null when it is not there, and
    // so decides whether members or non-members of the set are looked for. The explicit set length
    // keeps the terminator from counting as a member.
    for (long long i = start; i < length; ++i)
        if (predicate(std::char_traits<char16_t>::find(set, setLength, chars[i])))
            return chars + i;
    return nullptr;
}

// Returns an index, or -1, where the other searches return a pointer. pos is the first possible
// start when searching forwards, but the exclusive end of the match when searching backwards; that
// is why a pos that is out of range fails in one direction and is clamped in the other.
long long QoString::FindWord(const char16_t* word, const QoStringPos& pos, bool backwards) const
{
    if (word == nullptr || word[0] == 0)
        return -1;
    const long long length = GetLength();
    const U16View text(chars, static_cast<size_t>(length));
    const U16View w(word);
    const long long wordLength = static_cast<long long>(w.size());

    long long p = pos;
    if (p < 0)
    {
        pos.Set(0);
        if (backwards)
            return -1;
        p = 0;
    }
    if (p > length)
    {
        if (!backwards)
            return -1;
        p = length;
    }

    // Both ends of the text count as word borders, and testing them first keeps the neighbour
    // reads inside the text.
    auto isWhole = [&](long long i)
    {
        const long long end = i + wordLength;
        return (i == 0 || IsWordSeparator(chars[i - 1])) && (end == length || IsWordSeparator(chars[end]));
    };

    if (!backwards)
    {
        for (;;)
        {
            const size_t i = text.find(w, static_cast<size_t>(p));
            if (i == npos)
                return -1;
            if (isWhole(static_cast<long long>(i)))
                return static_cast<long long>(i);
            // Advances by one unit, not by the word length, so that overlapping occurrences are
            // tried. For "a a" in "xa a a" the match at 1 is rejected because of the x, and the
            // whole one at 3 overlaps it.
            p = static_cast<long long>(i) + 1;
        }
    }

    // The first occurrence must end at or before p. After a rejected one at i, every occurrence
    // that starts before i is a candidate, also one overlapping it: a word that itself contains a
    // separator can be whole there.
    if (p < wordLength)
        return -1;
    // For "cat" in "cat concat" with p = 10 the search starts at 7, rejects that match because of
    // the n before it, goes on from 6 and returns 0.
    long long lastStart = p - wordLength;
    for (;;)
    {
        const size_t i = text.rfind(w, static_cast<size_t>(lastStart));
        if (i == npos)
            return -1;
        if (isWhole(static_cast<long long>(i)))
            return static_cast<long long>(i);
        // Without this exit lastStart would become -1, which as a size_t is the largest value, and
        // the search would start again from the end for ever.
        if (i == 0)
            return -1;
        lastStart = static_cast<long long>(i) - 1;
    }
}

long long QoString::CountChar(char16_t ch, const QoStringPos& pos) const
{
    const long long length = GetLength();
    long long start;
    if (!StartAt(pos, length, start))
        return 0;
    return std::count(chars + start, chars + length, ch);
}

bool QoString::EndsWith(const char16_t* text, long long count) const
{
    const long long length = GetLength();
    // Checking the lengths first keeps the start of the comparison inside the text. An empty
    // ending is never matched.
    if (text == nullptr || count <= 0 || length < count)
        return false;
    return std::memcmp(chars + length - count, text, static_cast<size_t>(count) * sizeof(char16_t)) == 0;
}

bool QoString::StartsWithNoCase(const char16_t* prefix) const
{
    return StringStartsWith(chars, prefix, true);
}

// An empty or null prefix gives false, so callers cannot use one to mean "matches anything".
bool QoStringBase::StringStartsWith(const char16_t* text, const char16_t* prefix, bool ignoreCase)
{
    if (prefix == nullptr || prefix[0] == 0)
        return false;
    if (text == nullptr)
        text = u"";
    for (; *prefix != 0; ++prefix, ++text)
    {
        // The end of text is tested before the characters are compared, so a text shorter than the
        // prefix is never read beyond its zero.
        if (*text == 0)
            return false;
        if (*text != *prefix && (!ignoreCase || QoCharToLower(*text) != QoCharToLower(*prefix)))
            return false;
    }
    return true;
}

bool QoString::FindLineEnd(long long lineIndex, long long maxLength, QoStringPos& result) const
{
    const long long length = GetLength();
    long long i = 0;
    for (long long line = 0; line < lineIndex && i < length; ++line)
    {
        while (i < length && chars[i] != u'\r' && chars[i] != u'\n')
            ++i;
        if (i == length)
            break;
        // CR LF is one line end.
        i += (chars[i] == u'\r' && i + 1 < length && chars[i + 1] == u'\n') ? 2 : 1;
    }

    // Comparing maxLength with the remaining length avoids an overflow of i + maxLength for very
    // large values.
    const long long limit = maxLength <= 0 ? i : (maxLength >= length - i ? length : i + maxLength);
    for (long long j = i; j < limit; ++j)
    {
        if (chars[j] == u'\r' || chars[j] == u'\n')
        {
            result.Set(j);
            return false;
        }
    }
    result.Set(limit);
    return true;
}

// --- substrings as new strings ---

QoString QoString::Left(long long count) const
{
    const long long length = GetLength();
    if (count >= length)
        return *this;
    return QoString(chars, count);
}

QoString QoString::Right(long long count) const
{
    const long long length = GetLength();
    if (count >= length)
        return *this;
    // The maximum keeps the pointer from passing the end of the text when count is negative.
    return QoString(chars + length - std::max(count, 0LL), count);
}

QoString QoString::Mid(long long start, long long count) const
{
    if (start < 0)
    {
        // The part before the text is taken off the count: Mid(-2, 5) becomes start 0 and count 3,
        // the first three characters.
        count += start;
        start = 0;
    }
    const long long length = GetLength();
    if (start >= length)
        return QoString();
    return QoString(chars + start, std::min(count, length - start));
}

QoString QoString::Mid(long long start) const
{
    if (start <= 0)
        return *this;
    const long long length = GetLength();
    if (start >= length)
        return QoString();
    return QoString(chars + start, length - start);
}

QoString QoString::BeforeFirst(char16_t ch, const char16_t* fallback) const
{
    const char16_t* p = FindChar(ch);
    // The fallback stands for a missing ch only; a ch at position 0 gives an empty string, not the
    // fallback.
    return p ? QoString(chars, static_cast<long long>(p - chars)) : QoString(fallback);
}

QoString QoString::BeforeFirstText(const char16_t* pattern, const char16_t* fallback) const
{
    const char16_t* p = Find(pattern);
    return p ? QoString(chars, static_cast<long long>(p - chars)) : QoString(fallback);
}

QoString QoString::BeforeLast(char16_t ch, const char16_t* fallback) const
{
    // ReverseFindChar takes an exclusive end, so passing the length includes the last character.
    const char16_t* p = ReverseFindChar(ch, GetLength());
    return p ? QoString(chars, static_cast<long long>(p - chars)) : QoString(fallback);
}

QoString QoString::AfterFirst(char16_t ch, const char16_t* fallback) const
{
    const char16_t* p = FindChar(ch);
    // For "a=b" and '=' p is at 1 and the count is 3 - 2 = 1. A ch in last place leaves a count of
    // 0.
    return p ? QoString(p + 1, GetLength() - (p + 1 - chars)) : QoString(fallback);
}

QoString QoString::AfterLast(char16_t ch, const char16_t* fallback) const
{
    const char16_t* p = ReverseFindChar(ch, GetLength());
    return p ? QoString(p + 1, GetLength() - (p + 1 - chars)) : QoString(fallback);
}

QoString QoString::BeforeColon() const
{
    return BeforeFirst(u':', nullptr);
}

QoString QoString::AfterColon() const
{
    const char16_t* p = FindChar(u':');
    // Without a colon the whole string is returned, whereas BeforeColon then falls back to its
    // null text.
    return p ? QoString(p + 1, GetLength() - (p + 1 - chars)) : *this;
}
