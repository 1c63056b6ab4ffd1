/*
 * Styles XML text one UTF-16 unit at a time, then derives the tag list and the fold levels from
 * the styles just written. Lex runs the colouring first and the fold second, because both the tag
 * report and the fold trust the style of a "<", "/" or ">" to tell markup from plain text. A pass
 * that starts amid a tag is moved back to an earlier unit, so the later steps take the range that
 * the colouring returns, not the one asked for. Between passes the colouriser keeps nothing: a new
 * pass knows only the style it is given and what is stored in the target.
 */
#include "gui/textview/lexers/QoXMLLexer.h"

#include <algorithm>

#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/lexers/QoLexerAccessor.h"
#include "gui/textview/lexers/QoLexerPass.h"

namespace
{
// What the pass expects next, kept beside the style of the current token. The two can differ:
// right after "<!--" the style is still that of the delimiter, while the context already says that
// comment text follows.
enum class Context
{
    ElementName,
    EndTagName,
    Attributes,
    AfterEquals,
    AttributeValue,
    // After the "/" of a start tag. Units up to the ">" keep the tag style.
    Slash,
    Content,
    Comment,
    CData,
};

bool IsTagSpace(char16_t c)
{
    // LF counts with CR: the text keeps the line ends it came with.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The state machine itself. The base class drives it and calls the private Step and PendingStyle,
// hence the friend declaration.
class Colouriser : public QoLexerPass<Colouriser>
{
    friend class QoLexerPass<Colouriser>;

public:
    Colouriser(QoLexerAccessor& styler, long long start, long long end, int initStyle)
        : QoLexerPass(styler, start, end, initStyle)
    {
    }

private:
    // A closed token is followed by content.
    int PendingStyle() const { return XML_STYLE_CONTENT; }

    // Takes the next units into the current token.
    void Skip(long long count) { pos += count; }

    // The token ends with the current unit; content follows it.
    void CloseToken() { pending = true; }

    // False while a quoted literal is open, which keeps a "<" or ">" in a value such as a="x>y"
    // from acting as markup.
    bool OutsideQuotes() const { return !inDoubleQuote && !inSingleQuote; }

    // Handles the current unit and whatever Skip adds: "<![CDATA[" is nine units, the current one
    // and Skip(8). The order of the tests matters. Instructions, comments, script blocks, CDATA
    // and declarations come before the tag tests and return early, so a "<" in their text cannot
    // open a tag.
    void Step()
    {
        const char16_t c = At(0);
        // Processing instruction: only its end is looked for.
        if (state == XML_STYLE_PI)
        {
            if (c == u'?' && At(1) == u'>')
            {
                Skip(1);
                CloseToken();
            }
            return;
        }
        if (c == u'<' && At(1) == u'?' && state != XML_STYLE_COMMENT)
        {
            if (context != Context::Comment && state != XML_STYLE_CDATA && state != XML_STYLE_DECLARATION &&
                state != XML_STYLE_SCRIPT && context != Context::CData)
            {
                SetState(XML_STYLE_PI);
                Skip(1);
                return;
            }
        }
        // Both tests are needed. The context covers the first unit after "<!--", when the style is
        // still the delimiter's; the style covers a pass that starts inside a comment, when the
        // context is still Content.
        if (state == XML_STYLE_COMMENT || context == Context::Comment)
        {
            // The opening has already taken its own two dashes, so "<!-->" does not close itself:
            // the next unit looked at is the ">".
            if (c == u'-' && At(1) == u'-' && At(2) == u'>')
            {
                SetState(XML_STYLE_COMMENT_DELIM);
                Skip(2);
                CloseToken();
                context = Context::Content;
            }
            else
            {
                EnsureState(XML_STYLE_COMMENT);
            }
            return;
        }
        if (Ahead(u"<!--") && state != XML_STYLE_SCRIPT && state != XML_STYLE_CDATA &&
            state != XML_STYLE_DECLARATION && context != Context::CData)
        {
            SetState(XML_STYLE_COMMENT_DELIM);
            Skip(3);
            context = Context::Comment;
            return;
        }
        if (state == XML_STYLE_SCRIPT)
        {
            if (c == u'%' && At(1) == u'>')
            {
                Skip(1);
                CloseToken();
            }
            return;
        }
        if (c == u'<' && At(1) == u'%' && state != XML_STYLE_CDATA && state != XML_STYLE_DECLARATION &&
            context != Context::CData)
        {
            SetState(XML_STYLE_SCRIPT);
            Skip(1);
            return;
        }
        // As with comments, the context serves the first unit after the opening and the style
        // serves a pass that starts inside the section.
        if (state == XML_STYLE_CDATA || context == Context::CData)
        {
            if (c == u']' && At(1) == u']' && At(2) == u'>')
            {
                SetState(XML_STYLE_CDATA_DELIM);
                Skip(2);
                CloseToken();
                context = Context::Content;
            }
            else
            {
                EnsureState(XML_STYLE_CDATA);
            }
            return;
        }
        if (state == XML_STYLE_DECLARATION)
        {
            // A quote inside a literal of the other kind is literal text (an entity value "don't").
            if (c == u'"' && !inSingleQuote)
                inDoubleQuote = !inDoubleQuote;
            else if (c == u'\'' && !inDoubleQuote)
                inSingleQuote = !inSingleQuote;
            else if (c == u'>' && OutsideQuotes())
                CloseToken();
            return;
        }
        // Must stand before the "<!" test below, which would otherwise take the section for a
        // declaration.
        if (Ahead(u"<![CDATA["))
        {
            SetState(XML_STYLE_CDATA_DELIM);
            Skip(8);
            context = Context::CData;
            return;
        }
        if (c == u'<' && At(1) == u'!' && (state == XML_STYLE_CONTENT || state == XML_STYLE_DEFAULT))
        {
            SetState(XML_STYLE_DECLARATION);
            return;
        }
        // Ends a declaration that holds others. In "<!DOCTYPE r [<!ELEMENT r ANY>]>" the first ">"
        // closes the token and content follows, so the final "]>" is met in content and is given
        // the declaration style here. "]]>" does the same for a conditional section such as
        // "<![INCLUDE[ ... ]]>".
        if (state == XML_STYLE_CONTENT && c == u']')
        {
            if (At(1) == u']' && At(2) == u'>')
            {
                SetState(XML_STYLE_DECLARATION);
                Skip(2);
                CloseToken();
                return;
            }
            if (At(1) == u'>')
            {
                SetState(XML_STYLE_DECLARATION);
                Skip(1);
                CloseToken();
                return;
            }
        }
        // A "<" outside quotes opens a new tag even if the one before it has no ">". Each branch
        // sets its own flag and clears the others, so nothing of the unfinished tag carries over.
        if (c == u'<' && OutsideQuotes())
        {
            if (At(1) == u'/')
            {
                SetState(XML_STYLE_END_TAG);
                Skip(1);
                inEndTag = true;
                context = Context::EndTagName;
                inStartTag = contentOpen = nameSeen = false;
            }
            else
            {
                SetState(XML_STYLE_TAG);
                inStartTag = true;
                context = Context::ElementName;
                inEndTag = contentOpen = nameSeen = false;
            }
            return;
        }
        if (c == u'>' && OutsideQuotes())
        {
            if (inStartTag)
            {
                SetState(XML_STYLE_TAG);
                // Looks at the unit just before the ">": "<a>" leaves content open, "<a/>" does
                // not.
                contentOpen = At(-1) != u'/';
                inStartTag = inEndTag = false;
                context = Context::Content;
                CloseToken();
                return;
            }
            // A ">" in the text after a start tag also gets the tag style, and content stays open.
            // ReportTags counts on this style to find such a unit.
            if (contentOpen)
            {
                SetState(XML_STYLE_TAG);
                CloseToken();
                return;
            }
            if (inEndTag)
            {
                SetState(XML_STYLE_END_TAG);
                inEndTag = false;
                context = Context::Content;
                CloseToken();
                return;
            }
        }
        if (inStartTag && InStartTag(c))
            return;
        // Everything between "</" and ">" is styled as the end tag's name, white space included.
        if (inEndTag)
        {
            EnsureState(XML_STYLE_END_ELEMENT);
            return;
        }
        Elsewhere(c);
    }

    // False when the context is none of a start tag's.
    bool InStartTag(char16_t c)
    {
        switch (context)
        {
        case Context::ElementName:
            // White space ends the name only once a unit of it has been seen, so in "< a b" the
            // first blank still belongs to the name part and the second one starts the attributes.
            if (nameSeen && IsTagSpace(c))
            {
                SetState(XML_STYLE_ATTRIBUTE);
                context = Context::Attributes;
            }
            else if (c == u'/')
            {
                SetState(XML_STYLE_TAG);
                context = Context::Slash;
            }
            else
            {
                EnsureState(XML_STYLE_ELEMENT);
                if (!IsTagSpace(c))
                    nameSeen = true;
            }
            return true;
        case Context::Attributes:
            if (c == u'/')
            {
                SetState(XML_STYLE_TAG);
                context = Context::Slash;
            }
            else if (c == u'=')
            {
                SetState(XML_STYLE_ATTRIBUTE_OP);
                context = Context::AfterEquals;
            }
            else
            {
                EnsureState(XML_STYLE_ATTRIBUTE);
            }
            return true;
        case Context::AfterEquals:
            // White space may stand between "=" and the value, line ends included.
            if (IsTagSpace(c))
            {
                EnsureState(XML_STYLE_ATTRIBUTE_OP);
            }
            else if ((c == u'"' && !inSingleQuote) || (c == u'\'' && !inDoubleQuote))
            {
                // The opening quote shares the style of "=", as the closing quote does below, so
                // the value style covers only the text between the quotes.
                EnsureState(XML_STYLE_ATTRIBUTE_OP);
                (c == u'"' ? inDoubleQuote : inSingleQuote) = true;
                context = Context::AttributeValue;
            }
            else
            {
                // A value without quotes is not treated as a value: in a=5 the "5" goes back to
                // the attribute style.
                SetState(XML_STYLE_ATTRIBUTE);
                context = Context::Attributes;
            }
            return true;
        case Context::AttributeValue:
            // Only the kind of quote that opened the value closes it, so the apostrophe in
            // a="it's" is plain value text.
            if ((c == u'"' && inDoubleQuote) || (c == u'\'' && inSingleQuote))
            {
                SetState(XML_STYLE_ATTRIBUTE_OP);
                (c == u'"' ? inDoubleQuote : inSingleQuote) = false;
                context = Context::Attributes;
            }
            else
            {
                EnsureState(XML_STYLE_ATTRIBUTE_VALUE);
            }
            return true;
        case Context::Slash:
            return true;
        // Reached, for instance, after a comment inside a start tag: its end sets the context to
        // Content while inStartTag is still set. The unit is then handled by the rest of Step.
        default:
            return false;
        }
    }

    void Elsewhere(char16_t c)
    {
        if (contentOpen || state == XML_STYLE_CONTENT)
        {
            EnsureState(XML_STYLE_CONTENT);
        }
        else if (state == XML_STYLE_ATTRIBUTE || state == XML_STYLE_ATTRIBUTE_VALUE)
        {
            // The range began inside a start tag.
            inStartTag = true;
            context = state == XML_STYLE_ATTRIBUTE ? Context::Attributes : Context::AttributeValue;
            if (c == u'>')
            {
                // Ends the tag as any ">" outside quotes does.
                --pos;
                return;
            }
            InStartTag(c);
        }
        else
        {
            SetState(XML_STYLE_CONTENT);
            contentOpen = true;
        }
    }

    // These start out false in each pass, because a new Colouriser is made for it. That is why
    // Colourise does not resume in the middle of a start tag but goes back.
    bool inDoubleQuote = false, inSingleQuote = false, inStartTag = false, inEndTag = false,
         contentOpen = false, nameSeen = false;
    Context context = Context::Content;
};

} // namespace

// Rebuilds the tag list from start on, reading styles and units only. Positions are inclusive at
// both ends. If the depth to continue is 0, "<a><b/></a>" gives a depth 1, b depth 2, and the end
// tag depth 1, after which the depth is 0 again.
void QoXMLLexer::ReportTags(QoLexerAccessor& styler, QoDocumentLists& lists, long long start, long long end)
{
    // The drop comes first, so that the depth asked for next follows from the tags that stay.
    lists.DropTagsFrom(start);
    int32_t depth = lists.TagDepthToContinue();
    bool open = false;
    TagEntry tag;
    auto record = [&](long long last)
    {
        tag.end = last;
        lists.AddTag(tag);
        open = false;
        // An end tag closes its element even when its ">" is missing.
        if (tag.kind == 1 || tag.selfClosing)
            --depth;
    };
    for (long long i = start; i < end; ++i)
    {
        // A "<" or ">" in a comment, a CDATA section or an attribute value has another style and
        // is passed over here.
        const int style = styler.StyleAt(i);
        if (style != XML_STYLE_TAG && style != XML_STYLE_END_TAG)
            continue;
        const char16_t c = styler.UnitAt(i);
        if (c == u'<')
        {
            // The previous tag had no ">", so it ends at the unit before this "<".
            if (open)
                record(i - 1);
            tag = TagEntry();
            tag.start = i;
            if (style == XML_STYLE_TAG)
            {
                tag.kind = 0;
                tag.depth = ++depth;
            }
            else
            {
                tag.kind = 1;
                tag.depth = depth;
            }
            open = true;
        }
        else if (style == XML_STYLE_TAG && c == u'/')
        {
            // The slash of "</" does not get here, since it has the end-tag style.
            if (open && tag.kind == 0)
                tag.selfClosing = true;
        }
        else if (c == u'>')
        {
            if (open)
            {
                record(i);
            }
            else if (style == XML_STYLE_TAG)
            {
                // A ">" in character data after a start tag.
                TagEntry stray;
                stray.start = stray.end = i;
                // One deeper than the element around it, the depth a child tag would have at this
                // place.
                stray.depth = depth + 1;
                lists.AddTag(stray);
            }
        }
    }
    // The range stops inside a tag, so the entry is cut at the last unit of the range.
    if (open)
        record(end - 1);
}

bool QoXMLLexer::IsXMLLexer(int identifier)
{
    return identifier == QoXMLLexerFolding || identifier == QoXMLLexerPlain ||
           identifier == QoXMLLexerVariant;
}

bool QoXMLLexer::Folds(int identifier)
{
    return identifier == QoXMLLexerFolding || identifier == QoXMLLexerVariant;
}

// Only the folding lexer does both jobs: the plain one reports tags without folding, and the
// variant folds without reporting.
bool QoXMLLexer::ReportsTags(int identifier)
{
    return identifier == QoXMLLexerFolding || identifier == QoXMLLexerPlain;
}

QoLexedRange QoXMLLexer::Colourise(QoLexerTarget& target, int identifier, long long start, long long length,
                                   int initStyle)
{
    QoLexerAccessor styler(target);
    start = std::clamp(start, 0LL, styler.Length());
    // A negative length gives an empty range. The end is fixed before the start may move back, so
    // going back lengthens the pass and does not shift it.
    long long end = std::clamp(start + length, start, styler.Length());
    initStyle &= 31;
    // Inside a start tag or a declaration the state at the start is not known from one style:
    // go back to the tag's "<".
    const bool restart = initStyle == XML_STYLE_ELEMENT || initStyle == XML_STYLE_ATTRIBUTE ||
                         initStyle == XML_STYLE_ATTRIBUTE_VALUE || initStyle == XML_STYLE_ATTRIBUTE_OP ||
                         (initStyle == XML_STYLE_DECLARATION && identifier != QoXMLLexerVariant);
    if (restart && start > 0)
    {
        // Relies on the styles before start still being valid. In a start tag whose "<" is at 10,
        // a pass asked to start at 25 inside an attribute value walks back over value, operator,
        // attribute and name styles to 10. The loop stops at 0 if no tag style is found.
        long long back = start - 1;
        while (back > 0 && styler.StyleAt(back) != XML_STYLE_TAG)
            --back;
        start = back;
        initStyle = styler.StyleAt(back);
    }
    Colouriser colouriser(styler, start, end, initStyle);
    // The end that Run returns replaces the requested one, and the tag report and the caller's
    // fold both use it.
    end = colouriser.Run();
    if (ReportsTags(identifier))
        if (QoDocumentLists* lists = target.GetDocumentLists())
            ReportTags(styler, *lists, start, end);
    return {start, end};
}

// Each line's word holds the level after the line in its high 16 bits and the level the line
// itself has, with the flags, in its low 16. A line that starts at level 5 and holds "<a>" gets 5
// low and 6 high, and is a header because the low one is smaller.
void QoXMLLexer::Fold(QoLexerTarget& target, long long start, long long length)
{
    QoLexerAccessor styler(target);
    const long long end = std::clamp(start + length, 0LL, styler.Length());
    const bool foldComment = target.GetProperty("fold.comment", 0) != 0;
    const bool foldCompact = target.GetProperty("fold.compact", 1) != 0;

    long long line = target.GetLineOfPosition(std::clamp(start, 0LL, styler.Length()));
    // Whole lines: the units of the first line before the start count too.
    long long i = target.GetLineStart(line);
    long long lineStart = i;
    // The pass continues from the high half of the line above, so that line's word must already be
    // right. The first line has none above it and starts at the base level.
    int32_t level = line > 0 ? (target.GetFoldLevel(line - 1) >> 16) & 0xFFFF : QoFoldLevelBase;
    int32_t minimum = level;
    long long visible = 0;
    auto writeLine = [&]()
    {
        // Levels stay inside the number field, so that deep nesting cannot set the flags.
        const int32_t lo = std::clamp(minimum, 0, QoFoldLevelNumberMask);
        const int32_t hi = std::clamp(level, 0, QoFoldLevelNumberMask);
        int32_t word = hi << 16 | lo;
        if (visible == 0 && foldCompact)
            word |= QoFoldLevelWhiteFlag;
        if (lo < hi)
            word |= QoFoldLevelHeaderFlag;
        if (word != target.GetFoldLevel(line))
            target.SetFoldLevel(line, word);
        // Carries on from the clamped level, the same value a later pass would read back from this
        // word. Surplus end tags therefore cannot push the level below zero.
        level = hi;
        minimum = level;
        visible = 0;
    };
    for (; i < end; ++i)
    {
        const int style = styler.StyleAt(i);
        const char16_t u = styler.UnitAt(i), u1 = styler.UnitAt(i + 1);
        if (foldComment && style == XML_STYLE_COMMENT_DELIM)
        {
            if (u == u'<' && u1 == u'!' && styler.UnitAt(i + 2) == u'-' && styler.UnitAt(i + 3) == u'-')
            {
                minimum = std::min(minimum, level);
                ++level;
            }
            else if (u == u'-' && u1 == u'-' && styler.UnitAt(i + 2) == u'>')
            {
                --level;
            }
        }
        else if (style == XML_STYLE_TAG)
        {
            if (u == u'<' && u1 != u'!' && u1 != u'/' && u1 != u'?')
            {
                // The minimum is lowered only just before a rise, not when a tag closes. From
                // level 6, a line with just "</a>" keeps 6 as its own level and stays in the fold
                // it ends, while "</a><b>" drops to 5, rises to 6 and becomes a header.
                minimum = std::min(minimum, level);
                ++level;
            }
            else if (u == u'/' && u1 == u'>')
            {
                // Undoes the rise made at the "<" of the same tag, so "<b/>" on one line leaves
                // the level unchanged.
                --level;
            }
        }
        else if (style == XML_STYLE_END_TAG && u == u'<' && u1 == u'/')
        {
            --level;
        }
        if (!(u == u' ' || (u >= u'\t' && u <= u'\r')))
            ++visible;
        // CR LF counts as one line end, taken at the LF; a CR alone or an LF alone counts as well.
        if ((u == u'\r' && u1 != u'\n') || u == u'\n')
        {
            writeLine();
            ++line;
            lineStart = i + 1;
        }
    }
    // A range that ends where a line starts has not seen that line: its word is written when a pass
    // reaches it (a guess written here would change twice, and every change of a fold word below the
    // painted lines makes the component paint its whole window again). The empty last line of the
    // text is the range's own.
    if (lineStart < end || end >= styler.Length())
        writeLine();
}

QoLexedRange QoXMLLexer::Lex(QoLexerTarget& target, int identifier, long long start, long long length,
                             int initStyle)
{
    const QoLexedRange styled = Colourise(target, identifier, start, length, initStyle);
    // Folds the range actually styled, which may start before the one requested.
    if (Folds(identifier))
        Fold(target, styled.start, styled.end - styled.start);
    return styled;
}
