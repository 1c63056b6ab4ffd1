/*
 * Styles path expressions in three ways, each working on a range first clamped to the document and
 * returning the range it covered. Two of them loop over the units and decide each style on the
 * spot. The third runs a pass with state, which collects a token and picks its style at the last
 * unit, so that a keyword colours its whole run. Only that one may begin before the requested
 * start, to take in a comment from its opening.
 */
#include "gui/textview/lexers/QoXPathLexers.h"

#include <algorithm>
#include <string>

#include "gui/textview/lexers/QoLexerAccessor.h"
#include "gui/textview/lexers/QoLexerPass.h"

namespace
{
// Named apart from the other lexers' helpers, which share a unity batch with these.
namespace xpath
{
bool IsIdentifierUnit(char16_t c)
{
    // The underscore, the colon and the full stop are not among these, so "a_b" is looked up as
    // "a" and then "b".
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c > 160;
}

constexpr size_t MaxWordLength = 63;

struct Range
{
    long long start, end;
};

Range Clamp(QoLexerAccessor& styler, long long start, long long length)
{
    // The start is limited first because it is the lower bound for the end: with 100 units, start
    // 90 and length 50 give 90 to 100, and a negative length gives an empty range.
    start = std::clamp(start, 0LL, styler.Length());
    return {start, std::clamp(start + length, start, styler.Length())};
}

class XPath2Colouriser : public QoLexerPass<XPath2Colouriser>
{
    friend class QoLexerPass<XPath2Colouriser>;

public:
    XPath2Colouriser(QoLexerAccessor& styler, long long start, long long end, int initStyle,
                     const QoLexerKeywords& keywords)
        : QoLexerPass(styler, start, end, initStyle), keywords(keywords)
    {
    }

private:
    int PendingStyle() const { return XPATH2_STYLE_DEFAULT; }

    void Step()
    {
        const char16_t c = At(0);
        if (state == XPATH2_STYLE_COMMENT)
        {
            if (c == u':' && At(1) == u')')
            {
                ++pos;
                // Comments nest: "(: a (: b :) c :)" takes the depth through 1, 2, 1 and 0, and
                // just the last ":)" ends the run.
                if (--depth <= 0)
                {
                    depth = 0;
                    pending = true;
                }
            }
            else if (c == u'(' && At(1) == u':')
            {
                ++pos;
                ++depth;
            }
            return;
        }
        if (c == u'(' && At(1) == u':')
        {
            SetState(XPATH2_STYLE_COMMENT);
            // Stepping over the colon keeps "(:)" from being read as a comment opened and closed
            // at once.
            ++pos;
            depth = 1;
            return;
        }
        const char16_t before = pos > 0 ? At(-1) : u'\0';
        // The sign itself stays outside the variable or attribute run, which starts with the unit
        // after it.
        if (before == u'$' || before == u'@')
        {
            SetState(before == u'$' ? XPATH2_STYLE_VARIABLE : XPATH2_STYLE_ATTRIBUTE);
            CompleteWord();
            return;
        }
        if (c == u'(' || c == u')')
        {
            SetState(XPATH2_STYLE_LIST1);
            pending = true;
            return;
        }
        CompleteWord();
    }

    // At the last unit of a word: the word without the non-identifier units at its ends decides
    // the token's style, and the token ends.
    void CompleteWord()
    {
        if (IsIdentifierUnit(At(1)))
            return;
        std::u16string word;
        for (long long i = runStart; i <= pos; ++i)
            word += styler.UnitAt(i);
        // A run can carry leading units such as blanks: " for" is trimmed to "for" for the lookup,
        // yet the whole run takes the style. Without an identifier unit, first is not below last
        // and the word becomes empty.
        const auto first = std::find_if(word.begin(), word.end(), IsIdentifierUnit);
        const auto last = std::find_if(word.rbegin(), word.rend(), IsIdentifierUnit).base();
        word = first < last ? std::u16string(first, last) : std::u16string();
        pending = true;
        if (state == XPATH2_STYLE_VARIABLE || state == XPATH2_STYLE_ATTRIBUTE)
            return;
        state = XPATH2_STYLE_DEFAULT;
        if (word.empty() || word.size() > MaxWordLength)
            return;
        // A word found in several lists takes the style of the first.
        if (keywords[0].Contains(word))
            state = XPATH2_STYLE_LIST0;
        else if (keywords[1].Contains(word))
            state = XPATH2_STYLE_LIST1;
        else if (keywords[2].Contains(word))
            state = XPATH2_STYLE_LIST2;
    }

    const QoLexerKeywords& keywords;
    int depth = 0;
};
} // namespace xpath
} // namespace

QoLexedRange QoXPathLexers::ColouriseXPath(QoLexerTarget& target, long long start, long long length,
                                           const QoLexerKeywords& keywords)
{
    QoLexerAccessor styler(target);
    const xpath::Range r = xpath::Clamp(styler, start, length);
    styler.StartStyling(r.start);
    for (long long i = r.start; i < r.end; ++i)
        styler.ColourTo(i, keywords[0].Contains(std::u16string(1, styler.UnitAt(i))) ? 1 : 0);
    styler.Flush();
    return {r.start, r.end};
}

QoLexedRange QoXPathLexers::ColouriseXPath2(QoLexerTarget& target, long long start, long long length,
                                            int initStyle, const QoLexerKeywords& keywords)
{
    QoLexerAccessor styler(target);
    xpath::Range r = xpath::Clamp(styler, start, length);
    initStyle = r.start > 0 ? initStyle & 31 : XPATH2_STYLE_DEFAULT;
    // The styles do not hold the nesting depth, so a restart in the middle of a comment could not
    // tell how many ":)" are still due.
    if (initStyle == XPATH2_STYLE_COMMENT)
    {
        // From the comment's "(:", which the scan counts again.
        while (r.start > 0 && styler.StyleAt(r.start - 1) == XPATH2_STYLE_COMMENT)
            --r.start;
    }
    else
    {
        // Every other token ended before the start.
        initStyle = XPATH2_STYLE_DEFAULT;
    }
    xpath::XPath2Colouriser colouriser(styler, r.start, r.end, initStyle, keywords);
    return {r.start, colouriser.Run()};
}

QoLexedRange QoXPathLexers::ColouriseIdentityPath(QoLexerTarget& target, long long start, long long length,
                                                  int initStyle)
{
    QoLexerAccessor styler(target);
    const xpath::Range r = xpath::Clamp(styler, start, length);
    int style = r.start > 0 ? initStyle & 31 : 0;
    styler.StartStyling(r.start);
    for (long long i = r.start; i < r.end; ++i)
    {
        const char16_t c = styler.UnitAt(i);
        if (c == u'/' || c == u'|')
        {
            // For "a/b|c" styled from the document's start, the styles are 0, 1, 0, 1, 0.
            styler.ColourTo(i, 1);
            style = 0;
        }
        else
        {
            styler.ColourTo(i, style);
        }
    }
    styler.Flush();
    return {r.start, r.end};
}
