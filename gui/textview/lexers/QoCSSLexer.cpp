/*
 * Styles CSS text, lists its selectors as ranges and sets its fold levels. Lex first runs
 * Colourise, whose pass takes the text unit by unit, and then folds the range that was really
 * styled, because folding reads the fresh styles. The pass keeps a style for the current run and
 * flags for the context: block, value, attribute selector, import. When it starts in the middle of
 * a text, it rebuilds the block and value flags from styles already set, so the text before the
 * start must be styled.
 */
#include "gui/textview/lexers/QoCSSLexer.h"

#include <algorithm>
#include <string>

#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/lexers/QoLexerAccessor.h"
#include "gui/textview/lexers/QoLexerPass.h"

namespace
{
// Named apart from the other lexers' helpers, which share a unity batch with these.
namespace css
{
// From 161 on every unit counts, so accented letters and both halves of a surrogate pair stay in
// the word, while the no-break space (160) ends it.
bool IsIdentifierUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'_' || c >= 161;
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Longer words are compared by their first 63 units, which bounds the work of each lookup.
constexpr long long MaxWordLength = 63;

class Colouriser : public QoLexerPass<Colouriser>
{
    friend class QoLexerPass<Colouriser>;

public:
    Colouriser(QoLexerAccessor& styler, long long start, long long end, int initStyle,
               const QoLexerKeywords& keywords)
        : QoLexerPass(styler, start, end, CSS_STYLE_DEFAULT), keywords(keywords)
    {
        // Only comments and strings run on over a line end; every other token ended before it.
        state = initStyle == CSS_STYLE_COMMENT || initStyle == CSS_STYLE_DOUBLE_STRING ||
                        initStyle == CSS_STYLE_SINGLE_STRING
                    ? initStyle
                    : CSS_STYLE_DEFAULT;
        // The block and value flags from the operators before the start.
        for (long long i = start - 1; i >= 0; --i)
        {
            // Only units styled as operators count, so a brace inside a comment or a string is
            // passed over.
            if (styler.StyleAt(i) != CSS_STYLE_OPERATOR)
                continue;
            const char16_t c = styler.UnitAt(i);
            if (c == u'{' || c == u'}')
            {
                inBlock = c == u'{';
                break;
            }
        }
        // The "{" found above stops this scan at the latest. Commas are operators too but settle
        // nothing: behind "{ color: red," it goes on to the ":" and resumes within the value.
        for (long long i = start - 1; inBlock && i >= 0; --i)
        {
            if (styler.StyleAt(i) != CSS_STYLE_OPERATOR)
                continue;
            const char16_t c = styler.UnitAt(i);
            if (c == u':' || c == u';' || c == u'{')
            {
                inValue = c == u':';
                break;
            }
        }
    }

private:
    // The style that follows a token ended by pending. It is handed out once and falls back to the
    // default, so a special follow-up must be set anew for each token.
    int PendingStyle()
    {
        const int style = afterPending;
        afterPending = CSS_STYLE_DEFAULT;
        return style;
    }

    // A token of one unit, or the end of the current one.
    void Single(int s)
    {
        SetState(s);
        pending = true;
    }

    // Looks one unit ahead, so a word is tested on its last unit, while it is still the current
    // run.
    bool WordEnds() { return !IsIdentifierUnit(At(1)); }

    std::u16string Word(long long from)
    {
        std::u16string word;
        for (long long i = from; i <= pos && i - from < MaxWordLength; ++i)
            word += styler.UnitAt(i);
        return word;
    }

    bool InString() const { return state == CSS_STYLE_DOUBLE_STRING || state == CSS_STYLE_SINGLE_STRING; }

    // The order of the tests matters. A comment swallows everything up to its end; braces and
    // comment openers come before the context parts, so they work in values and selectors alike,
    // but not in strings. Quotes and commas follow, and only then do the flags choose who handles
    // the unit.
    void Step()
    {
        const char16_t c = At(0);
        if (state == CSS_STYLE_COMMENT)
        {
            if (c == u'*' && At(1) == u'/')
            {
                ++pos;
                pending = true;
            }
            return;
        }
        if (!InString())
        {
            if (c == u'{')
            {
                Single(CSS_STYLE_OPERATOR);
                inBlock = true;
                return;
            }
            if (c == u'}' && inBlock)
            {
                Single(CSS_STYLE_OPERATOR);
                inBlock = inValue = false;
                return;
            }
            if (c == u'/' && At(1) == u'*')
            {
                SetState(CSS_STYLE_COMMENT);
                ++pos; // "/*/" does not close it
                return;
            }
        }
        if (InString())
        {
            if ((state == CSS_STYLE_DOUBLE_STRING && c == u'"') ||
                (state == CSS_STYLE_SINGLE_STRING && c == u'\''))
            {
                pending = true;
                // In [type="text"] the rest up to the "]" belongs to the attribute selector again,
                // so its style and not the default follows the closing quote.
                if (inAttributeSelector)
                    afterPending = CSS_STYLE_ATTRIBUTE;
            }
            return;
        }
        if (c == u'"' || c == u'\'')
        {
            SetState(c == u'"' ? CSS_STYLE_DOUBLE_STRING : CSS_STYLE_SINGLE_STRING);
            return;
        }
        if (c == u',')
        {
            Single(CSS_STYLE_OPERATOR);
            return;
        }
        if (inBlock && inValue)
        {
            ValuePart(c);
            return;
        }
        if (inBlock)
        {
            PropertyPart(c);
            return;
        }
        // Quotes and commas were handled above, so in "@import "a.css" screen;" only the blanks,
        // "screen" and the ";" get here.
        if (inImportValue)
        {
            if (c == u';')
            {
                Single(CSS_STYLE_OPERATOR);
                inImportValue = false;
            }
            else if (state == CSS_STYLE_DEFAULT)
            {
                SetState(CSS_STYLE_VALUE);
            }
            return;
        }
        if (inAttributeSelector)
        {
            if (c == u']')
            {
                EnsureState(CSS_STYLE_ATTRIBUTE);
                pending = true;
                inAttributeSelector = false;
            }
            else if (state == CSS_STYLE_DEFAULT)
            {
                SetState(CSS_STYLE_ATTRIBUTE);
            }
            return;
        }
        SelectorPart(c);
    }

    void ValuePart(char16_t c)
    {
        if (c == u';')
        {
            Single(CSS_STYLE_OPERATOR);
            inValue = false;
            return;
        }
        if (IsSpace(c))
        {
            EnsureState(CSS_STYLE_DEFAULT);
            return;
        }
        EnsureState(CSS_STYLE_VALUE);
        // Runs are split at blanks, so the "!" must begin one: "red !important" matches on its
        // last "t", whereas in "red!important" the run begins at the "r" and stays a plain value.
        if (WordEnds() && Word(runStart) == u"!important")
        {
            // Assigned directly and not through SetState, which would begin a new run here: the
            // whole word from runStart takes the style.
            state = CSS_STYLE_IMPORTANT;
            pending = true;
        }
    }

    void PropertyPart(char16_t c)
    {
        if (c == u':')
        {
            Single(CSS_STYLE_OPERATOR);
            inValue = true;
            return;
        }
        if (IsSpace(c))
        {
            EnsureState(CSS_STYLE_DEFAULT);
            return;
        }
        EnsureState(CSS_STYLE_UNKNOWN_PROPERTY);
        // A name counts as unknown until its last unit has been seen. As '-' belongs to words,
        // "font-size" is looked up whole and not already at "font".
        if (WordEnds() && keywords[0].Contains(Word(runStart)))
        {
            state = CSS_STYLE_PROPERTY;
            pending = true;
        }
    }

    void SelectorPart(char16_t c)
    {
        if (c == u'.')
        {
            SetState(CSS_STYLE_CLASS);
            return;
        }
        if (c == u'#')
        {
            SetState(CSS_STYLE_ID);
            return;
        }
        if (c == u'[')
        {
            SetState(CSS_STYLE_ATTRIBUTE);
            inAttributeSelector = true;
            return;
        }
        if (c == u'@')
        {
            SetState(CSS_STYLE_DIRECTIVE);
            return;
        }
        // The second colon of "::before" continues the run, so both colons and the name get one
        // style.
        if (c == u':' && !(state == CSS_STYLE_UNKNOWN_PSEUDO_CLASS && At(-1) == u':'))
            SetState(CSS_STYLE_UNKNOWN_PSEUDO_CLASS);
        else if (IsSpace(c))
            EnsureState(CSS_STYLE_DEFAULT);
        else if (state == CSS_STYLE_DEFAULT)
            SetState(CSS_STYLE_TAG);

        if (!WordEnds() || IsSpace(c))
            return;
        if (state == CSS_STYLE_DIRECTIVE)
        {
            // Only these two directives take a value up to the ";". Others, such as "@media", just
            // end at the next blank and leave selector handling on.
            const std::u16string word = Word(runStart);
            if (word == u"@charset" || word == u"@import")
            {
                pending = true;
                inImportValue = true;
            }
        }
        else if (state == CSS_STYLE_UNKNOWN_PSEUDO_CLASS && c != u':')
        {
            std::u16string word = Word(runStart);
            // The list is asked for the bare name: "::before" is looked up as "before".
            word.erase(0, word.find_first_not_of(u':'));
            if (keywords[1].Contains(word))
            {
                state = CSS_STYLE_PSEUDO_CLASS;
                pending = true;
            }
        }
    }

    const QoLexerKeywords& keywords;
    int afterPending = CSS_STYLE_DEFAULT;
    bool inBlock = false, inValue = false, inAttributeSelector = false, inImportValue = false;
};

bool OpensRange(int style)
{
    return style == CSS_STYLE_TAG || style == CSS_STYLE_CLASS || style == CSS_STYLE_PSEUDO_CLASS ||
           style == CSS_STYLE_UNKNOWN_PSEUDO_CLASS || style == CSS_STYLE_ID || style == CSS_STYLE_ATTRIBUTE;
}

// Blanks and strings may lie within a selector but do not begin one. A comma is an operator and
// splits: "h1 a, p {" gives the ranges [0, 4) and [6, 8), the second with the blank before the
// brace.
bool ContinuesRange(int style)
{
    return OpensRange(style) || style == CSS_STYLE_DEFAULT || style == CSS_STYLE_DOUBLE_STRING ||
           style == CSS_STYLE_SINGLE_STRING;
}

void ReportRanges(QoLexerAccessor& styler, QoDocumentLists& lists, long long start)
{
    // A range that reaches the start is found again from its own start.
    for (bool moved = true; moved && start > 0;)
    {
        moved = false;
        // A range that ends exactly at start counts too, since text there can lengthen it: with a
        // range [0, 4) and start 4, the search begins at 0. The pass is repeated because an
        // earlier start can touch further ranges.
        for (const QoRangeEntry& r : lists.Ranges())
            if (r.start < start && (r.end >= start || r.end == -1))
            {
                start = r.start;
                moved = true;
            }
    }
    lists.DropRangesFrom(start);
    const long long length = styler.Length();
    // Runs to the end of the text and not just of the styled part, since the ranges from start on
    // were dropped.
    for (long long i = start; i < length;)
    {
        if (!OpensRange(styler.StyleAt(i)))
        {
            ++i;
            continue;
        }
        QoRangeEntry range;
        range.kind = QoCSSSelectorRangeKind;
        range.start = i;
        while (i < length && ContinuesRange(styler.StyleAt(i)))
            ++i;
        range.end = i;
        lists.AddRange(range);
    }
}
} // namespace css
} // namespace

QoLexedRange QoCSSLexer::Colourise(QoLexerTarget& target, long long start, long long length, int initStyle,
                                   const QoLexerKeywords& keywords)
{
    QoLexerAccessor styler(target);
    start = std::clamp(start, 0LL, styler.Length());
    const long long end = std::clamp(start + length, start, styler.Length());
    // At position 0 there is nothing to carry on, so the given style is ignored.
    css::Colouriser colouriser(styler, start, end, start > 0 ? initStyle & 31 : CSS_STYLE_DEFAULT, keywords);
    const long long styledEnd = colouriser.Run();
    if (QoDocumentLists* lists = target.GetDocumentLists())
        css::ReportRanges(styler, *lists, start);
    return {start, styledEnd};
}

void QoCSSLexer::Fold(QoLexerTarget& target, long long start, long long length)
{
    QoLexerAccessor styler(target);
    const long long end = std::clamp(start + length, 0LL, styler.Length());
    const bool foldComment = target.GetProperty("fold.comment", 0) != 0;
    QoFoldLines lines(target, start);
    long long i = lines.LineStart();
    // The style before the first unit tells whether a comment runs in from the line above; it was
    // opened there and must not be opened twice.
    int previous = i > 0 ? styler.StyleAt(i - 1) : CSS_STYLE_DEFAULT;
    for (; i < end; ++i)
    {
        const int style = styler.StyleAt(i);
        const char16_t u = styler.UnitAt(i), u1 = styler.UnitAt(i + 1);
        // A comment closes on the first unit behind it. When it ends its line, that is the line
        // end, so the level still drops on the same line. Comments that touch count as one.
        if (foldComment && style == CSS_STYLE_COMMENT && previous != CSS_STYLE_COMMENT)
            lines.Open();
        else if (foldComment && style != CSS_STYLE_COMMENT && previous == CSS_STYLE_COMMENT)
            lines.Close();
        // Braces in comments and strings have other styles and do not change the level.
        if (style == CSS_STYLE_OPERATOR)
        {
            if (u == u'{')
                lines.Open();
            else if (u == u'}')
                lines.Close();
        }
        previous = style;
        lines.See(u);
        if (QoFoldLines::IsLineEnd(u, u1))
            lines.EndLine();
    }
    lines.Finish();
}

QoLexedRange QoCSSLexer::Lex(QoLexerTarget& target, long long start, long long length, int initStyle,
                             const QoLexerKeywords& keywords)
{
    const QoLexedRange styled = Colourise(target, start, length, initStyle, keywords);
    Fold(target, styled.start, styled.end - styled.start);
    return styled;
}
