/*
 * Splits a text into tokens with a small state machine in Next, and tests whether a whole text is
 * a single reference. The list holds the text, its length and the delimiters; an iterator holds
 * its place and reads the list again at each Next, so the list must outlive it. A walk is over
 * when the iterator equals the list's end.
 */
#include "Libs/QoXMLScanner/generated/QoXMLTokenList.h"

namespace
{
uint64_t CountUnits(const char16_t* text)
{
    uint64_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// Scan states of Next.
enum
{
    StateNone = 0,
    StatePlain = 1,
    StateReference = 2,
    StateQuoted = 3,
    StateWhitespace = 4,
};
} // namespace

QoXMLTokenList::QoXMLTokenList(const QoXMLCharsAndTokens* charTable, const char16_t* source,
                               int64_t sourceLength, int32_t skipWhitespaceTokens, int32_t callerOption)
    : table(charTable), skipWhitespace(skipWhitespaceTokens), option(callerOption)
{
    // Works before the delimiters are filled in, because the end iterator built there never scans.
    SetText(source, sourceLength);
    const char16_t* standard = u"%&;'\"";
    int n = 0;
    for (const char16_t* c = standard; *c != 0; ++c)
        delimiters[n++] = *c;
    // The five standard delimiters leave room for four white-space characters; further ones are
    // dropped.
    for (const char16_t* c = table->GetWhitespaceChars(); *c != 0 && n < MaxDelimiters; ++c)
        delimiters[n++] = *c;
    delimiters[n] = 0;
}

void QoXMLTokenList::SetText(const char16_t* source, int64_t sourceLength)
{
    text = nullptr;
    length = 0;
    if (source != nullptr && sourceLength != 0)
    {
        const uint64_t n = sourceLength < 0 ? CountUnits(source) : static_cast<uint64_t>(sourceLength);
        if (n != 0)
        {
            text = source;
            length = n;
        }
    }
    // Iterators compare by position, so the end has to be rebuilt for the new text.
    end = QoXMLTokenIterator(this, true);
}

bool QoXMLTokenList::IsDelimiter(char16_t ch) const
{
    // The terminator is not a member: a zero unit in the text is an ordinary character.
    for (const char16_t* d = delimiters; *d != 0; ++d)
        if (*d == ch)
            return true;
    return false;
}

// Text and current tokens stay as they are; an existing iterator uses the new set from its next
// call of Next.
void StoreShortName(QoXMLTokenList* list, const char16_t* chars)
{
    int n = 0;
    if (chars != nullptr)
        for (; chars[n] != 0 && n < QoXMLTokenList::MaxDelimiters; ++n)
            list->delimiters[n] = chars[n];
    list->delimiters[n] = 0;
}

const char16_t* GetReferenceDelimiters()
{
    return u"%&;";
}

QoXMLTokenIterator::QoXMLTokenIterator(QoXMLTokenList* tokenList, bool atEnd) : list(tokenList)
{
    if (atEnd)
    {
        position = list->text + list->length;
        return;
    }
    position = list->text;
    // On the empty list this takes nothing and advance stays 0, so the new iterator already equals
    // end.
    Next();
}

// With the constructor's delimiters, "a &b; 'c d'" gives "a", " ", "&b;", " " and "'c d'": the ';'
// and the closing quote belong to their tokens, and the blank inside the quotes does not split.
void QoXMLTokenIterator::Next()
{
    const char16_t* const textEnd = list->text + list->length;
    for (;;)
    {
        // Steps over the current token, or over a white-space run just skipped. At the end advance
        // is 0, so further calls stay there.
        position += advance;
        advance = 0;
        char16_t quote = 0;
        int state = StateNone;
        const char16_t* p = position;
        bool done = false;
        while (!done && p < textEnd)
        {
            const char16_t c = *p;
            bool take = true;
            if (!list->IsDelimiter(c))
            {
                if (state == StateWhitespace)
                    take = false;
                else if (state == StateNone)
                    state = StatePlain;
            }
            else if (c == u'%' || c == u'&')
            {
                // Inside quotes the unit is ordinary; elsewhere it ends the token before it, so
                // "&a&b;" gives "&a" and "&b;".
                if (state == StateNone)
                    state = StateReference;
                else if (state != StateQuoted)
                    take = false;
            }
            else if (c == u';')
            {
                if (state == StateReference)
                    done = true;
                else if (state == StateNone)
                    state = StatePlain;
            }
            else if (c == u'\'' || c == u'"')
            {
                if (state == StateQuoted)
                {
                    // Only the kind of quote that opened the string closes it; without one the
                    // token runs to the end of the text.
                    done = c == quote;
                }
                else if (state == StateNone)
                {
                    quote = c;
                    state = StateQuoted;
                }
                else
                {
                    take = false;
                }
            }
            else if (list->table->IsWhitespace(c))
            {
                if (state == StateNone)
                    state = StateWhitespace;
                else if (state == StatePlain || state == StateReference)
                    take = false;
            }
            // Any other delimiter is taken and leaves the state as it is.
            if (!take)
                break;
            // A closing ';' or quote gets here and is counted; a unit that stops the token has
            // left the loop and begins the next one.
            ++p;
        }
        advance = tokenLength = static_cast<uint64_t>(p - position);
        // The key is empty for the empty list and for a token that begins with a zero unit, while
        // tokenLength keeps the count of units taken.
        token = (position == nullptr || *position == 0) ? QoWideStringKey()
                                                        : MakeWideStringKey(position, advance);
        // Only a white-space run is skipped: with delimiters that leave white space out, a plain run
        // may begin with a blank and still carry text.
        if ((list->skipWhitespace & 0xFF) != 0 && p < textEnd && state == StateWhitespace &&
            list->table->IsWhitespace(*position))
            continue;
        // A white-space run that reaches the end of the text is returned even when skipping is on.
        return;
    }
}

namespace
{
bool IsReference(const QoXMLCharsAndTokens* table, char16_t lead, const char16_t* text, int64_t length)
{
    if (text == nullptr || text[0] == 0 || length == 0)
        return false;
    const uint64_t n = length < 0 ? CountUnits(text) : static_cast<uint64_t>(length);
    // The shortest reference has three units: the lead, one name character and ';'. For "&lt;" n
    // is 4, and the name test gets the two units in between.
    if (n <= 2 || text[0] != lead || text[n - 1] != u';')
        return false;
    // The name test stops at a zero unit; a zero inside the given length is no name character.
    for (uint64_t i = 1; i + 1 < n; ++i)
        if (text[i] == 0)
            return false;
    return table->IsName(text + 1, static_cast<long long>(n - 2), nullptr);
}

bool IsDecimal(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsHex(char16_t c)
{
    return IsDecimal(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
} // namespace

bool QoXMLCharsAndTokens_IsPEReference(const QoXMLCharsAndTokens* table, const char16_t* text, int64_t length)
{
    return IsReference(table, u'%', text, length);
}

bool QoXMLCharsAndTokens_IsEntityReference(const QoXMLCharsAndTokens* table, const char16_t* text,
                                           int64_t length)
{
    return IsReference(table, u'&', text, length);
}

// Tests the spelling, not the number: "&#0;" passes. The 'x' must be lower case, as "&#X1;" fails
// the decimal test.
bool QoXMLCharsAndTokens_IsCharReference(const char16_t* text, int64_t length)
{
    if (text == nullptr || text[0] == 0 || length == 0)
        return false;
    const uint64_t n = length < 0 ? CountUnits(text) : static_cast<uint64_t>(length);
    if (n < 4 || text[0] != u'&' || text[1] != u'#' || text[n - 1] != u';')
        return false;
    if (text[2] == u'x')
    {
        // "&#x;" has four units and would pass the digit loop below without a single digit.
        if (n < 5)
            return false;
        for (uint64_t i = 3; i + 1 < n; ++i)
            if (!IsHex(text[i]))
                return false;
        return true;
    }
    for (uint64_t i = 2; i + 1 < n; ++i)
        if (!IsDecimal(text[i]))
            return false;
    return true;
}

void QoXMLCharsAndTokens_Trim(const QoXMLCharsAndTokens* table, QoWideStringKey& result, const char16_t* text,
                              int64_t length)
{
    result = QoWideStringKey();
    if (text == nullptr || text[0] == 0 || length == 0)
        return;
    uint64_t n = length < 0 ? CountUnits(text) : static_cast<uint64_t>(length);
    // The trailing end goes first: a text of white space alone is down to n = 0 here, and the
    // leading loop does not run. For " ab " n goes from 4 to 3, then start moves by one and n is
    // 2.
    while (n > 0 && table->IsWhitespace(text[n - 1]))
        --n;
    const char16_t* start = text;
    while (n > 0 && table->IsWhitespace(*start))
    {
        ++start;
        --n;
    }
    result = MakeWideStringKey(start, n);
}
