/*
 * Turns a bracketed class such as [a-z-[aeiou]] into a set of characters. ParseCharClassExpr
 * starts a state machine at depth 0, which calls itself for each subtracted class. It reads
 * literals and escapes through ParseCharClassItem and holds the latest one back as pending,
 * because only the following character shows whether it stands alone or begins a range.
 * ParseCharClassItem leaves its position on the last unit it read, while the bracket parser leaves
 * its own just past the ']'; on failure the latter reports where the text went wrong.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClassExpr.h"

#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexUnicode.h"

// Zero can serve as the failure value because no accepted escape yields U+0000.
char16_t GetSingleCharEscape(char16_t letter)
{
    switch (letter)
    {
    case u'n':
        return 0x0A;
    case u'r':
        return 0x0D;
    case u't':
        return 0x09;
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u'-':
    case u'.':
    case u'?':
    case u'[':
    case u'\\':
    case u']':
    case u'^':
    case u'{':
    case u'|':
    case u'}':
        return letter;
    default:
        return 0;
    }
}

bool GetPropertyEscapeClass(const char16_t* name, bool complement, QoXMLRegexCharClass& out)
{
    // The second unit is read only after an 'I', so an empty name is not read past its terminator.
    const bool block = name[0] == u'I' && name[1] == u's';
    if (!(block ? GetBlockClass(name + 2, out) : GetCategoryClass(name, out)))
        return false;
    if (complement)
        out.Complement();
    return true;
}

// The caller's position moves only on success, but item.start is set before any check, so a failed
// item can still be located.
bool ParseCharClassItem(const char16_t*& position, QoXMLRegexCharClassItem& item, bool first)
{
    const char16_t* p = position;
    item.charClass.Clear();
    item.start = p;
    item.first = first;
    if (*p != u'\\')
    {
        char32_t c = *p;
        // A surrogate pair is one character; p stays on its last unit.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
        {
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        item.charClass = QoXMLRegexCharClass::FromChar(c);
        // Only a bare '-' becomes ItemHyphen; an escaped one ends up as ItemChar and may therefore
        // bound a range.
        item.kind = c == u'-' ? QoXMLRegexItemKind::ItemHyphen : QoXMLRegexItemKind::ItemChar;
        position = p;
        return true;
    }
    const char16_t letter = *++p;
    if (letter == u'p' || letter == u'P')
    {
        if (p[1] != u'{')
            return false;
        const char16_t* close = p + 2;
        while (*close && *close != u'}')
            ++close;
        if (!*close)
            return false;
        const std::u16string name(p + 2, close);
        if (!GetPropertyEscapeClass(name.c_str(), letter == u'P', item.charClass))
            return false;
        item.kind = QoXMLRegexItemKind::ItemClass;
        position = close;
        return true;
    }
    const char16_t name[2] = {letter, 0};
    // A backslash at the end of the text gives letter 0, which skips this lookup and is then
    // refused by GetSingleCharEscape.
    if (letter && GetMultiCharEscapeClass(name, item.charClass))
    {
        item.kind = QoXMLRegexItemKind::ItemClass;
        position = p;
        return true;
    }
    const char16_t x = GetSingleCharEscape(letter);
    if (!x)
        return false;
    item.charClass = QoXMLRegexCharClass::FromChar(x);
    item.kind = QoXMLRegexItemKind::ItemChar;
    position = p;
    return true;
}

namespace
{
enum class QoRegexBracketState
{
    BeforeOpen,
    AfterOpen,
    ItemMayStart,
    // An item has been read but is not yet in the set.
    ItemPending,
    // The pending item was followed by '-', which may turn out to be a range or a literal hyphen.
    PendingHyphen,
    SubtractionNext,
    AfterSubtraction,
};

// Subtractions nest by recursion; a pattern from outside must not be able to exhaust the stack.
constexpr int qoRegexMaxBracketDepth = 256;

bool QoRegexParseBracket(const char16_t*& position, QoXMLRegexCharClass& charClass, int depth);
} // namespace

bool ParseCharClassExpr(const char16_t*& position, QoXMLRegexCharClass& charClass)
{
    return QoRegexParseBracket(position, charClass, 0);
}

namespace
{
bool QoRegexParseBracket(const char16_t*& position, QoXMLRegexCharClass& charClass, int depth)
{
    using S = QoRegexBracketState;
    using K = QoXMLRegexItemKind;
    const char16_t* q = position;
    S state = S::BeforeOpen;
    bool first = true;
    bool negated = false;
    QoXMLRegexCharClassItem pending, next;
    charClass.Clear();

    const auto failAt = [&](const char16_t* at)
    {
        position = at;
        return false;
    };
    // A literal '-' after the first item may only stand before ']' or a subtraction.
    const auto strayHyphen = [&] { return pending.kind == K::ItemHyphen && !pending.first; };
    // Moves q past the item on success only; the loop relies on q standing at the next unread
    // character.
    const auto readItem = [&](QoXMLRegexCharClassItem& item, bool isFirst)
    {
        const char16_t* p = q;
        if (!ParseCharClassItem(p, item, isFirst))
            return false;
        q = p + 1;
        return true;
    };

    for (;;)
    {
        const char16_t ch = *q;
        if (ch == 0)
            return false; // position stays at this expression's '['
        // Escapes are consumed whole by readItem, so a '[' seen here is unescaped: it opens the
        // expression or a subtraction, and is an error elsewhere.
        if (ch == u'[')
        {
            if (state == S::SubtractionNext)
            {
                QoXMLRegexCharClass subtracted;
                const char16_t* nested = q;
                if (depth + 1 >= qoRegexMaxBracketDepth)
                    return failAt(q);
                if (!QoRegexParseBracket(nested, subtracted, depth + 1))
                    return failAt(nested);
                // Negation applies before subtraction: [^a-c-[x]] is everything but a to c, less
                // x. Clearing the flag keeps the closing ']' from complementing again.
                if (negated)
                {
                    charClass.Complement();
                    negated = false;
                }
                charClass.Subtract(subtracted);
                state = S::AfterSubtraction;
                q = nested;
                continue;
            }
            if (state != S::BeforeOpen)
                return failAt(q);
            state = S::AfterOpen;
            ++q;
            continue;
        }
        if (ch == u']' && state != S::BeforeOpen)
        {
            // Still no item: [] and [^] are refused.
            if (first)
                return failAt(q);
            // In [a-] the hyphen had no range end, so both 'a' and '-' are added.
            if (state == S::PendingHyphen)
            {
                if (strayHyphen())
                    return failAt(pending.start);
                charClass.AddChar(u'-');
                charClass.Union(pending.charClass);
            }
            else if (state == S::ItemPending)
                charClass.Union(pending.charClass);
            if (negated)
                charClass.Complement();
            position = q + 1;
            return true;
        }
        switch (state)
        {
        case S::BeforeOpen:
        case S::SubtractionNext:
        case S::AfterSubtraction:
            return failAt(q);
        case S::AfterOpen:
            // Only a '^' directly after '[' negates. first stays true, so the hyphen in [^-a]
            // still counts as leading.
            if (ch == u'^')
            {
                negated = true;
                state = S::ItemMayStart;
                ++q;
                continue;
            }
            [[fallthrough]];
        case S::ItemMayStart:
            if (ch == u'-' && q[1] == u'[')
            {
                // [-[a]] has nothing to subtract from.
                if (first)
                    return failAt(q);
                state = S::SubtractionNext;
                ++q;
            }
            else
            {
                if (!readItem(pending, first))
                    return failAt(pending.start);
                state = S::ItemPending;
            }
            first = false;
            continue;
        case S::ItemPending:
            if (ch == u'-')
            {
                if (q[1] == u'[')
                {
                    charClass.Union(pending.charClass);
                    state = S::SubtractionNext;
                }
                else
                    state = S::PendingHyphen;
                ++q;
                continue;
            }
            // Another item follows, so a hyphen held here is in the middle: [a-z-x] fails at its
            // second '-'.
            if (strayHyphen())
                return failAt(pending.start);
            charClass.Union(pending.charClass);
            if (!readItem(pending, false))
                return failAt(pending.start);
            continue;
        case S::PendingHyphen:
            if (ch == u'-')
            {
                // [a--[b]] takes the first '-' as a literal and the second as the subtraction
                // sign; [a--z] fails at the second.
                if (q[1] != u'[')
                    return failAt(q);
                if (strayHyphen())
                    return failAt(pending.start);
                charClass.AddChar(u'-');
                charClass.Union(pending.charClass);
                state = S::SubtractionNext;
                ++q;
                continue;
            }
            // A class escape or a bare hyphen cannot start a range, so [\d-z] fails at the
            // backslash.
            if (pending.kind != K::ItemChar)
                return failAt(pending.start);
            {
                const char32_t lo = pending.charClass.FirstChar();
                if (!readItem(next, false) || next.kind != K::ItemChar)
                    return failAt(next.start);
                const char32_t hi = next.charClass.FirstChar();
                // Equal ends are accepted, as in [a-a]; [z-a] fails at the 'a'.
                if (hi < lo)
                    return failAt(next.start);
                charClass.AddRange(lo, hi);
            }
            // The range is already added and its end is not left pending, so it cannot start
            // another: in [a-c-e] the second '-' is read as an item and then refused.
            state = S::ItemMayStart;
            continue;
        }
    }
}
} // namespace
