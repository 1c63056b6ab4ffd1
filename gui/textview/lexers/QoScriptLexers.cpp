/*
 * Colours Haskell text, a single SQL column type and a list of SQL options, and writes fold levels
 * for Haskell and VB. The colourisers track the start of the current word or run and write styles
 * forward through the accessor, flushing at the end. The fold routines read styles back to
 * recognise block comments and keywords, so the colouring of their range has to be stored before
 * they run.
 */
#include "gui/textview/lexers/QoScriptLexers.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gui/textview/lexers/QoLexerAccessor.h"

namespace
{
// Named apart from the other lexers' helpers, which share a unity batch with these.
namespace script
{
bool IsWordUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool IsLineEndUnit(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

std::u16string Text(QoLexerAccessor& styler, long long from, long long to)
{
    std::u16string out;
    for (long long i = from; i < to; ++i)
        out += styler.UnitAt(i);
    return out;
}
} // namespace script
} // namespace

QoLexedRange QoScriptLexers::ColouriseHaskell(QoLexerTarget& target, long long start, long long length,
                                              int initStyle, const QoLexerKeywords& keywords)
{
    using namespace script;
    QoLexerAccessor styler(target);
    start = std::clamp(start, 0LL, styler.Length());
    long long end = std::clamp(start + length, start, styler.Length());
    // A block comment or string goes on over line ends: style it again from its first unit, so that
    // an edit inside it does not turn its rest into code.
    initStyle &= 31;
    // Strings or comments that touch are walked over together, which still ends at the opening of
    // the first. Other styles are not walked back, so the range has to begin outside a line
    // comment and a word.
    if (start > 0 && (initStyle == HASKELL_STYLE_BLOCK_COMMENT || initStyle == HASKELL_STYLE_STRING))
        while (start > 0 && styler.StyleAt(start - 1) == initStyle)
            --start;
    styler.StartStyling(start);
    int state = HASKELL_STYLE_DEFAULT;
    long long runStart = start;
    // Colours the run up to last and starts the next one behind it; with last before runStart
    // nothing is written.
    auto colourTo = [&](long long last, int style)
    {
        if (last >= runStart)
            styler.ColourTo(last, style);
        runStart = last + 1;
    };
    long long i = start;
    for (; i < end; ++i)
    {
        const char16_t c = styler.UnitAt(i), next = styler.UnitAt(i + 1);
        switch (state)
        {
        case HASKELL_STYLE_BLOCK_COMMENT:
            if (c == u'-' && next == u'}')
            {
                colourTo(++i, state);
                state = HASKELL_STYLE_DEFAULT;
            }
            continue;
        case HASKELL_STYLE_LINE_COMMENT:
            // In a CR LF pair the LF ends the comment, so both units keep its style.
            if (IsLineEndUnit(c) && !(c == u'\r' && next == u'\n'))
            {
                colourTo(i, state);
                state = HASKELL_STYLE_DEFAULT;
            }
            continue;
        case HASKELL_STYLE_STRING:
            if (c == u'"')
            {
                colourTo(i, state);
                state = HASKELL_STYLE_DEFAULT;
            }
            continue;
        case HASKELL_STYLE_IDENTIFIER:
            break;
        default:
            break;
        }
        if (state == HASKELL_STYLE_DEFAULT)
        {
            int opens = -1;
            if (c == u'{' && next == u'-')
                opens = HASKELL_STYLE_BLOCK_COMMENT;
            else if (c == u'-' && next == u'-')
                opens = HASKELL_STYLE_LINE_COMMENT;
            else if (c == u'"')
                opens = HASKELL_STYLE_STRING;
            if (opens >= 0)
            {
                colourTo(i - 1, HASKELL_STYLE_DEFAULT);
                state = opens;
                // Stepping past the - keeps {-} from closing the comment it has just opened.
                if (opens != HASKELL_STYLE_STRING)
                    ++i; // both units of the opening
                continue;
            }
            if (!IsWordUnit(c))
                continue;
            colourTo(i - 1, HASKELL_STYLE_DEFAULT);
            state = HASKELL_STYLE_IDENTIFIER;
        }
        // In a word.
        if (IsWordUnit(next))
            continue;
        const std::u16string word = Text(styler, runStart, i + 1);
        static const int listStyles[] = {HASKELL_STYLE_KEYWORD, HASKELL_STYLE_FUNCTION,
                                         HASKELL_STYLE_DATATYPE, HASKELL_STYLE_CLASS,
                                         HASKELL_STYLE_CONSTRUCTOR};
        int style = HASKELL_STYLE_IDENTIFIER;
        // The first list holding the word wins: one in both list 0 and list 2 is a keyword.
        for (size_t list = 0; list < 5; ++list)
            if (keywords[list].Contains(word))
            {
                style = listStyles[list];
                break;
            }
        colourTo(i, style);
        state = HASKELL_STYLE_DEFAULT;
    }
    // Colours what is still open at the end of the range, such as a comment without its closing; i
    // may stand one past end after a two-unit token.
    if (i > runStart)
        styler.ColourTo(i - 1, state);
    styler.Flush();
    end = i;
    return {start, end};
}

void QoScriptLexers::FoldHaskell(QoLexerTarget& target, long long start, long long length)
{
    QoLexerAccessor styler(target);
    const long long end = std::clamp(start + length, 0LL, styler.Length());
    const bool foldComment = target.GetProperty("fold.comment", 0) != 0;
    QoFoldLines lines(target, start);
    for (long long i = lines.LineStart(); i < end; ++i)
    {
        const char16_t u = styler.UnitAt(i), u1 = styler.UnitAt(i + 1);
        if (foldComment && styler.StyleAt(i) == HASKELL_STYLE_BLOCK_COMMENT)
        {
            if (u == u'{' && u1 == u'-')
                lines.Open();
            else if (u == u'-' && u1 == u'}')
                lines.Close();
        }
        lines.See(u);
        if (QoFoldLines::IsLineEnd(u, u1))
            lines.EndLine();
    }
    lines.Finish();
}

// Works on the whole text as one type: a name, then perhaps a bracket with numbers. Styles are
// gathered in a vector first, since just the recognised parts are filled and the rest stays 0, and
// are written in one pass at the end. The style of a known name is the index of its list plus one.
void QoScriptLexers::ColouriseSqlColumnType(QoLexerTarget& target, const QoLexerKeywords& keywords)
{
    using namespace script;
    QoLexerAccessor styler(target);
    const long long length = styler.Length();
    std::vector<unsigned char> styles(static_cast<size_t>(length), 0);
    const std::u16string text = Text(styler, 0, length);
    const size_t first = text.find_first_not_of(u" \t\n\v\f\r");
    auto fill = [&](size_t from, size_t to, unsigned char style)
    { std::fill(styles.begin() + long(from), styles.begin() + long(std::min(to, text.size())), style); };
    if (first != std::u16string::npos)
    {
        const size_t bracket = std::min(text.find_first_of(u"([<{", first), text.size());
        size_t nameEnd = bracket;
        // In decimal (10, 2) the bracket is at 8 and the blank at 7 is dropped, leaving a name of
        // units 0 to 6.
        while (nameEnd > first && IsBlank(text[nameEnd - 1]))
            --nameEnd;
        const std::u16string name = text.substr(first, nameEnd - first);
        int style = 0;
        for (size_t list = 0; list < 4 && !name.empty() && style == 0; ++list)
            if (keywords[list].ContainsIgnoringCase(name))
                style = int(list) + 1;
        if (name.empty())
        {
            fill(first, text.size(), 6);
        }
        else if (style == 0)
        {
            // A name of no list: a bracket after it, and all that follows, is wrong.
            if (bracket < text.size())
                fill(bracket, text.size(), 6);
        }
        else
        {
            fill(first, nameEnd, static_cast<unsigned char>(style));
            // A name from list 0 gets no check of what follows its bracket, which keeps style 0.
            if (style >= 2 && bracket < text.size())
            {
                size_t at = bracket;
                while (at < text.size() && (text[at] == u' ' || text.find_first_of(u"([<{", at) == at))
                    ++at;
                size_t digits = at;
                while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
                    ++digits;
                if (digits > at)
                {
                    fill(at, digits, 5);
                    if (style == 3)
                    {
                        // The scale: the next run of digits.
                        size_t scale = digits;
                        // For decimal (10, 2) with the name in list 2, at is 9, digits 11, scale
                        // 13 and scaleEnd 14, so 10 and 2 get style 5. Without a scale both end at
                        // the text's length and nothing is filled.
                        while (scale < text.size() && !(text[scale] >= u'0' && text[scale] <= u'9'))
                            ++scale;
                        size_t scaleEnd = scale;
                        while (scaleEnd < text.size() && text[scaleEnd] >= u'0' && text[scaleEnd] <= u'9')
                            ++scaleEnd;
                        fill(scale, scaleEnd, 5);
                    }
                }
                else if (style == 2)
                {
                    std::u16string word;
                    for (size_t w = at; w < text.size() && w < at + 3; ++w)
                        word += Lower(text[w]);
                    // The word has to end there, so maximum is not marked; varchar(max still being
                    // typed is.
                    if (word == u"max" && (at + 3 >= text.size() || !IsWordUnit(text[at + 3])))
                        fill(at, at + 3, 5);
                }
                else if (at < text.size())
                {
                    // Names of lists 2 and 3 need a number, so other text after the bracket is
                    // marked; a bracket alone is left as it is.
                    fill(at, text.size(), 6);
                }
            }
        }
    }
    if (length > 0)
    {
        styler.StartStyling(0);
        for (size_t i = 0; i < styles.size(); ++i)
            styler.ColourTo(static_cast<long long>(i), styles[i]);
        styler.Flush();
    }
}

// Walks the words and marks them as new option, repeat, value or unknown. With option list "a b"
// and value list "on", the text "a on a b" gets 1, 3, 2, 1: the second a is a repeat. Repeats are
// looked for within the range, so it has to cover the whole list.
QoLexedRange QoScriptLexers::ColouriseSqlOptionList(QoLexerTarget& target, long long start, long long length,
                                                    const QoLexerKeywords& keywords)
{
    using namespace script;
    QoLexerAccessor styler(target);
    start = std::clamp(start, 0LL, styler.Length());
    const long long end = std::clamp(start + length, start, styler.Length());
    constexpr long long MaxWord = 499;
    const bool values = !keywords[1].Empty();
    std::set<std::u16string> used;
    // 4 while an option is expected, 5 where a value may follow; it doubles as the style of an
    // unfinished last word.
    int nextStart = 4;
    styler.StartStyling(start);
    for (long long i = start; i < end;)
    {
        if (!IsWordUnit(styler.UnitAt(i)))
        {
            styler.ColourTo(i++, 0);
            continue;
        }
        long long wordEnd = i;
        while (wordEnd < end && IsWordUnit(styler.UnitAt(wordEnd)))
            ++wordEnd;
        const int began = nextStart;
        // A word over 499 units becomes empty, matches no list and is treated as unknown.
        std::u16string word = wordEnd - i <= MaxWord ? QoLexerWordList::Lower(Text(styler, i, wordEnd)) : u"";
        int style = 6;
        if (!word.empty() && keywords[0].ContainsIgnoringCase(word))
        {
            if (used.insert(word).second)
                style = 1;
            else
                style = began == 5 && keywords[1].ContainsIgnoringCase(word) ? 3 : 2;
        }
        else if (!word.empty() && began == 5 && keywords[1].ContainsIgnoringCase(word))
        {
            style = 3;
        }
        // The word being typed at the end is not marked yet.
        if (style == 6 && wordEnd == end)
            style = began;
        styler.ColourTo(wordEnd - 1, style);
        nextStart = (style == 1 || style == 2) && values ? 5 : 4;
        i = wordEnd;
    }
    styler.Flush();
    return {start, end};
}

// Opens a fold at Sub or Function and closes it at End Sub or End Function. The VB colouring has
// to be stored first, since the keyword style picks the places to examine.
void QoScriptLexers::FoldVB(QoLexerTarget& target, long long start, long long length)
{
    using namespace script;
    QoLexerAccessor styler(target);
    const long long end = std::clamp(start + length, 0LL, styler.Length());
    QoFoldLines lines(target, start);
    // Compares without regard to case, so word must be given in lower case, and returns its length
    // or 0. The unit behind must not go on with the word, so subtotal is not sub.
    auto wordAt = [&](long long at, const char16_t* word)
    {
        long long n = 0;
        for (; word[n] != 0; ++n)
            if (Lower(styler.UnitAt(at + n)) != word[n])
                return 0LL;
        return IsWordUnit(styler.UnitAt(at + n)) ? 0LL : n;
    };
    // "sub" or "function" after white space from at; the position after the word, or 0.
    auto procedureAfter = [&](long long at)
    {
        while (styler.UnitAt(at) == u' ' || styler.UnitAt(at) == u'\t')
            ++at;
        for (const char16_t* w : {u"sub", u"function"})
            if (long long n = wordAt(at, w))
                return at + n;
        return 0LL;
    };
    for (long long i = lines.LineStart(); i < end; ++i)
    {
        // The keyword style of the unit after this one marks the units examined.
        if (styler.StyleAt(i + 1) == QoVBKeywordStyle && (i == 0 || !IsWordUnit(styler.UnitAt(i - 1))))
        {
            long long skipTo = 0;
            if (wordAt(i, u"sub") || wordAt(i, u"function"))
            {
                lines.Open();
            }
            else if (long long n = wordAt(i, u"end"))
            {
                // End If and the like give 0 here and change no level.
                if ((skipTo = procedureAfter(i + n)) != 0)
                    lines.Close();
            }
            else if (long long m = wordAt(i, u"exit"))
            {
                // Exit Sub leaves the level alone; passing over its Sub keeps it from opening a
                // fold.
                skipTo = procedureAfter(i + m);
            }
            // The words taken are passed over, units of their line all the same.
            for (; skipTo > 0 && i + 1 < skipTo && i + 1 < end; ++i)
                lines.See(styler.UnitAt(i));
        }
        // After an End Sub starting at 10, skipTo is 17 and the loop above stops at 16, so the b
        // is counted here and the next turn begins behind the word.
        const char16_t u = styler.UnitAt(i), u1 = styler.UnitAt(i + 1);
        lines.See(u);
        if (QoFoldLines::IsLineEnd(u, u1))
            lines.EndLine();
    }
    lines.Finish();
}
