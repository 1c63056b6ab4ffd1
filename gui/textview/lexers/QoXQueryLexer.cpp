/*
 * Colours XQuery text, where expressions and literal XML constructors contain each other, and
 * computes its folds. A mode flag sends each step either to the expression rules or to the markup
 * rules: a "<" before a name switches to markup, a "{" in content or in a quoted attribute value
 * switches back, and the "}" returns by the flags that the constructor left set. Once the pass has
 * ended, the document's tags and variable names are collected from the written styles. Folding
 * also reads styles rather than parsing, so it has to follow the colouring, over the range that
 * was really styled.
 */
#include "gui/textview/lexers/QoXQueryLexer.h"

#include <algorithm>
#include <string>

#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/lexers/QoLexerAccessor.h"
#include "gui/textview/lexers/QoLexerPass.h"

namespace
{
// Named apart from the other lexers' helpers, which share a unity batch with these.
namespace xquery
{
// Names of the expression syntax: ASCII letters and digits, "-", ":" and "_".
bool IsNameUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u':' || c == u'_';
}

bool IsTagSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

constexpr long long MaxKeywordLength = 63;

// Where the markup step stands. The style alone cannot say this: right after "<!--" the style is
// still that of the delimiter, while the next unit already belongs to the comment.
enum class Context
{
    ElementName,
    EndTagName,
    Attributes,
    AfterEquals,
    AttributeValue,
    Slash,
    Content,
    Comment,
    CData,
};

class Colouriser : public QoLexerPass<Colouriser>
{
    friend class QoLexerPass<Colouriser>;

public:
    Colouriser(QoLexerAccessor& styler, long long start, long long end, int initStyle,
               const QoLexerKeywords& keywords)
        : QoLexerPass(styler, start, end, initStyle), keywords(keywords)
    {
        // Rebuilds the mode from the style before the range: the default and the styles numbered
        // from XQUERY_STYLE_KEYWORD to XQUERY_STYLE_PRAGMA mean an expression, the rest markup. A
        // new expression style must be numbered inside that span, or a restart after it begins in
        // markup mode.
        xmlMode =
            !(state == XML_STYLE_DEFAULT || (state >= XQUERY_STYLE_KEYWORD && state <= XQUERY_STYLE_PRAGMA));
        if (state == XQUERY_STYLE_COMMENT)
            depth = 0; // the "(:" at the start raises it again
    }

private:
    int PendingStyle() const { return xmlMode ? XML_STYLE_CONTENT : XML_STYLE_DEFAULT; }

    void Step()
    {
        if (xmlMode)
            XmlStep();
        else
            ExpressionStep();
    }

    // Moves to the last unit of a delimiter, not past it, so the count is the delimiter's length
    // less one: 3 for "<!--", 8 for "<![CDATA[".
    void Skip(long long count) { pos += count; }

    void StartComment()
    {
        SetState(XQUERY_STYLE_COMMENT);
        Skip(1);
        depth = 1;
        // Comment nesting is counted in ExpressionStep alone, so a comment met in element content
        // has to leave markup mode.
        xmlMode = false;
    }

    void EnterStartTag()
    {
        SetState(XML_STYLE_TAG);
        xmlMode = true;
        inStartTag = true;
        context = Context::ElementName;
        inEndTag = contentOpen = nameSeen = false;
        // A leftover inDoubleQuote would keep InStartTag from accepting a single quote as the
        // opening of a value, and the other way round.
        inDoubleQuote = inSingleQuote = false;
    }

    void EnterEndTag()
    {
        SetState(XML_STYLE_END_TAG);
        Skip(1);
        xmlMode = true;
        inEndTag = true;
        context = Context::EndTagName;
        // XmlStep tests contentOpen before inEndTag, so contentOpen must be cleared for the ">" to
        // get the end tag's style.
        inStartTag = contentOpen = nameSeen = false;
        inDoubleQuote = inSingleQuote = false;
    }

    std::u16string Word()
    {
        std::u16string word;
        for (long long i = runStart; i <= pos; ++i)
            word += styler.UnitAt(i);
        return word;
    }

    // Runs that last until a closing mark are tried early, then the marks that enter markup, then
    // blanks, variables, operators and names. A unit that one branch takes goes no further, so the
    // order decides between them.
    void ExpressionStep()
    {
        const char16_t c = At(0);
        if (state == XQUERY_STYLE_COMMENT)
        {
            if (c == u':' && At(1) == u')')
            {
                Skip(1);
                if (--depth <= 0)
                {
                    depth = 0;
                    pending = true;
                }
            }
            else if (c == u'(' && At(1) == u':')
            {
                Skip(1);
                ++depth;
            }
            return;
        }
        if (c == u'(' && At(1) == u':' && state != XQUERY_STYLE_STRING)
        {
            StartComment();
            return;
        }
        if (state == XQUERY_STYLE_PRAGMA)
        {
            if (c == u'#' && At(1) == u')')
            {
                Skip(1);
                pending = true;
            }
            return;
        }
        if (c == u'(' && At(1) == u'#')
        {
            SetState(XQUERY_STYLE_PRAGMA);
            inStringDouble = inStringSingle = false;
            return;
        }
        if (state == XQUERY_STYLE_STRING)
        {
            // Only the mark that opened the string ends it, so "it's" stays whole. A doubled mark,
            // as in "a""b", ends one string and opens the next, and both have the string style.
            if ((c == u'"' && inStringDouble) || (c == u'\'' && inStringSingle))
            {
                inStringDouble = inStringSingle = false;
                pending = true;
            }
            return;
        }
        if (c == u'"' || c == u'\'')
        {
            SetState(XQUERY_STYLE_STRING);
            (c == u'"' ? inStringDouble : inStringSingle) = true;
            return;
        }
        if (c == u'<')
        {
            const char16_t next = At(1);
            // A name must follow directly: in "a < b" the blank keeps the "<" a comparison, and it
            // falls through to the operator branch.
            if (IsNameUnit(next))
            {
                EnterStartTag();
                return;
            }
            if (next == u'/')
            {
                EnterEndTag();
                return;
            }
            if (next == u'?')
            {
                SetState(XML_STYLE_PI);
                Skip(1);
                xmlMode = true;
                return;
            }
            if (Ahead(u"<!--"))
            {
                SetState(XML_STYLE_COMMENT_DELIM);
                Skip(3);
                xmlMode = true;
                context = Context::Comment;
                return;
            }
            if (Ahead(u"<![CDATA["))
            {
                SetState(XML_STYLE_CDATA_DELIM);
                Skip(8);
                xmlMode = true;
                context = Context::CData;
                return;
            }
        }
        if (c == u' ' || c == u'\t' || c == u'\r')
        {
            EnsureState(XML_STYLE_DEFAULT);
            return;
        }
        if (state == XQUERY_STYLE_VARIABLE)
        {
            if (!IsNameUnit(At(1)))
                pending = true;
            return;
        }
        if (c == u'$')
        {
            SetState(XQUERY_STYLE_VARIABLE);
            // A "$" without a name is a variable of its own, not the start of the next token.
            if (!IsNameUnit(At(1)))
                pending = true;
            return;
        }
        if (!IsNameUnit(c))
        {
            EnsureState(XQUERY_STYLE_OPERATOR);
            if (c == u'}')
            {
                // The constructor set these flags, and the units of a plain expression leave them
                // alone. In "<a b='{$x}'>" the "}" finds inStartTag set and the context still at
                // AttributeValue, so the next quote is read as the end of the value.
                if (inStartTag || contentOpen)
                {
                    // The enclosed expression of a constructor ends.
                    while (At(1) == u'}')
                        Skip(1);
                    xmlMode = true;
                    pending = true;
                }
                else if (At(1) == u'"')
                {
                    // Restarted inside an attribute value's enclosed expression.
                    xmlMode = true;
                    // No flag survives a restart, so the state of a double-quoted value is set up
                    // by hand here; the next unit, the quote, then ends the value in InStartTag.
                    inStartTag = true;
                    context = Context::AttributeValue;
                    inDoubleQuote = true;
                    inSingleQuote = false;
                    pending = true;
                }
            }
            return;
        }
        if (state != XQUERY_STYLE_CONTENTS)
            SetState(XQUERY_STYLE_CONTENTS);
        // The lookup waits for the last unit, when the run is the whole word. The distance must be
        // below 63, so words of up to 63 units are looked up. Setting state directly recolours the
        // run already begun, whereas SetState would start a new one at this unit.
        if (!IsNameUnit(At(1)) && pos - runStart < MaxKeywordLength)
        {
            const std::u16string word = Word();
            if (keywords[0].Contains(word))
            {
                state = XQUERY_STYLE_KEYWORD;
                pending = true;
            }
            else if (keywords[1].Contains(word))
            {
                state = XQUERY_STYLE_FUNCTION;
                pending = true;
            }
        }
    }

    // Processing instructions, comments and CDATA come before the tag tests because "<" and ">"
    // inside them are plain data. A unit that none of the marks claims goes to InStartTag, to the
    // end tag's name or to Elsewhere.
    void XmlStep()
    {
        const char16_t c = At(0);
        if (state == XML_STYLE_PI)
        {
            if (c == u'?' && At(1) == u'>')
            {
                Skip(1);
                pending = true;
                xmlMode = false;
            }
            return;
        }
        if (c == u'<' && At(1) == u'?' && state != XML_STYLE_COMMENT && context != Context::Comment &&
            state != XML_STYLE_CDATA && context != Context::CData)
        {
            SetState(XML_STYLE_PI);
            Skip(1);
            return;
        }
        // Both tests are needed: right after "<!--" only the context says comment, and after a
        // restart inside one only the style does, as the context begins as Content.
        if (state == XML_STYLE_COMMENT || context == Context::Comment)
        {
            if (Ahead(u"-->"))
            {
                SetState(XML_STYLE_COMMENT_DELIM);
                Skip(2);
                pending = true;
                context = Context::Content;
                xmlMode = false;
            }
            else
            {
                EnsureState(XML_STYLE_COMMENT);
            }
            return;
        }
        if (Ahead(u"<!--") && state != XML_STYLE_CDATA && context != Context::CData)
        {
            SetState(XML_STYLE_COMMENT_DELIM);
            Skip(3);
            context = Context::Comment;
            return;
        }
        if (state == XML_STYLE_CDATA || context == Context::CData)
        {
            if (Ahead(u"]]>"))
            {
                SetState(XML_STYLE_CDATA_DELIM);
                Skip(2);
                pending = true;
                context = Context::Content;
                xmlMode = false;
            }
            else
            {
                EnsureState(XML_STYLE_CDATA);
            }
            return;
        }
        if (Ahead(u"<![CDATA["))
        {
            SetState(XML_STYLE_CDATA_DELIM);
            Skip(8);
            context = Context::CData;
            return;
        }
        // Quotes do not protect "<" and ">" here: a constructor's attribute value holds no markup.
        if (c == u'<')
        {
            if (At(1) == u'/')
                EnterEndTag();
            else
                EnterStartTag();
            return;
        }
        if (c == u'>')
        {
            if (inStartTag)
            {
                SetState(XML_STYLE_TAG);
                // After "<a>" content is open; in "<a/>" the slash before the ">" leaves it
                // closed.
                contentOpen = At(-1) != u'/';
                inStartTag = inEndTag = false;
                inDoubleQuote = inSingleQuote = false;
                context = Context::Content;
                pending = true;
                return;
            }
            if (contentOpen)
            {
                SetState(XML_STYLE_TAG);
                pending = true;
                return;
            }
            if (inEndTag)
            {
                SetState(XML_STYLE_END_TAG);
                inEndTag = false;
                context = Context::Content;
                pending = true;
                return;
            }
        }
        if (inStartTag && InStartTag(c))
            return;
        if (inEndTag)
        {
            EnsureState(XML_STYLE_END_ELEMENT);
            return;
        }
        Elsewhere(c);
    }

    void ToExpression(int style)
    {
        SetState(style);
        xmlMode = false;
        pending = true;
    }

    // Styles one unit by the context and moves the context on; false means that the context is not
    // one of a start tag, and the caller goes on. In "<a b='1'>" the "a" becomes element, the
    // blank and "b" attribute, "=" and the first quote operator, "1" value and the second quote
    // operator. The ">" does not get here, since XmlStep handles it first.
    bool InStartTag(char16_t c)
    {
        switch (context)
        {
        case Context::ElementName:
            // Blanks before the name do not end it; nameSeen tells them from the blank that starts
            // the attributes.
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
            if (IsTagSpace(c))
            {
                EnsureState(XML_STYLE_ATTRIBUTE_OP);
            }
            else if ((c == u'"' && !inSingleQuote) || (c == u'\'' && !inDoubleQuote))
            {
                EnsureState(XML_STYLE_ATTRIBUTE_OP);
                (c == u'"' ? inDoubleQuote : inSingleQuote) = true;
                context = Context::AttributeValue;
            }
            else
            {
                SetState(XML_STYLE_ATTRIBUTE);
                context = Context::Attributes;
            }
            return true;
        case Context::AttributeValue:
            if ((c == u'"' && inDoubleQuote) || (c == u'\'' && inSingleQuote))
            {
                SetState(XML_STYLE_ATTRIBUTE_OP);
                (c == u'"' ? inDoubleQuote : inSingleQuote) = false;
                context = Context::Attributes;
            }
            else if (c == u'{' && (inDoubleQuote || inSingleQuote))
            {
                // An enclosed expression; its "}" comes back here.
                ToExpression(XQUERY_STYLE_OPERATOR);
            }
            else
            {
                EnsureState(XML_STYLE_ATTRIBUTE_VALUE);
            }
            return true;
        case Context::Slash:
            return true;
        default:
            return false;
        }
    }

    void Elsewhere(char16_t c)
    {
        if (!contentOpen && (state == XML_STYLE_ATTRIBUTE || state == XML_STYLE_ATTRIBUTE_VALUE))
        {
            // The range began inside a start tag.
            inStartTag = true;
            context = state == XML_STYLE_ATTRIBUTE ? Context::Attributes : Context::AttributeValue;
            // The style does not record which quote opened the value, and a double one is assumed.
            // With neither flag set, no quote would end the value and "{" would not open an
            // expression.
            if (context == Context::AttributeValue)
                inDoubleQuote = true;
            InStartTag(c);
            return;
        }
        if (c == u'{' || c == u'}')
        {
            // "{{" and "}}" stand for the brace itself.
            if (At(1) == c)
            {
                EnsureState(XML_STYLE_CONTENT);
                Skip(1);
                return;
            }
            if (At(-1) != c)
            {
                ToExpression(XQUERY_STYLE_OPERATOR);
                return;
            }
        }
        // The depth of elements is not counted, so the text has to show where an expression goes
        // on after a constructor: in "f(<a/>, 1)" the comma after "/>" switches back.
        if (c == u')' || c == u',' || c == u'/')
        {
            ToExpression(XQUERY_STYLE_OPERATOR);
            return;
        }
        if (c == u'(' && At(1) == u':')
        {
            StartComment();
            return;
        }
        if (state != XML_STYLE_CONTENT && !contentOpen)
            contentOpen = true;
        EnsureState(XML_STYLE_CONTENT);
    }

    const QoLexerKeywords& keywords;
    bool xmlMode = false;
    bool inStringDouble = false, inStringSingle = false;
    int depth = 0;
    bool inDoubleQuote = false, inSingleQuote = false, inStartTag = false, inEndTag = false,
         contentOpen = false, nameSeen = false;
    Context context = Context::Content;
};

// Moves the start back to the first unit of the run of the style that ends before it.
long long RunStart(QoLexerAccessor& styler, long long start, int style)
{
    while (start > 0 && styler.StyleAt(start - 1) == style)
        --start;
    return start;
}

// Rebuilds the document's words from scratch over the full text, not just the styled range, since
// an edit may have removed the last use of a name. A word is an unbroken run of the variable style
// and includes its "$"; a name used twice is passed to AddWord twice.
void FillWordSet(QoLexerAccessor& styler, QoDocumentLists& lists)
{
    lists.ClearWords();
    std::u16string word;
    for (long long i = 0; i < styler.Length(); ++i)
    {
        if (styler.StyleAt(i) == XQUERY_STYLE_VARIABLE)
        {
            word += styler.UnitAt(i);
            continue;
        }
        if (!word.empty())
            lists.AddWord(QoString(word.c_str(), static_cast<long long>(word.size())));
        word.clear();
    }
    if (!word.empty())
        lists.AddWord(QoString(word.c_str(), static_cast<long long>(word.size())));
}
} // namespace xquery
} // namespace

QoLexedRange QoXQueryLexer::Colourise(QoLexerTarget& target, long long start, long long length, int initStyle,
                                      const QoLexerKeywords& keywords)
{
    QoLexerAccessor styler(target);
    start = std::clamp(start, 0LL, styler.Length());
    const long long end = std::clamp(start + length, start, styler.Length());
    initStyle = start > 0 ? initStyle & 31 : XML_STYLE_DEFAULT;
    // Comments, strings and pragmas are styled again from their first unit, where their opening is
    // seen again; a pragma restarted in the middle would otherwise turn into character data.
    if (initStyle == XQUERY_STYLE_COMMENT || initStyle == XQUERY_STYLE_STRING ||
        initStyle == XQUERY_STYLE_PRAGMA)
    {
        // Goes back by the styles already stored, so it must come before the pass overwrites them;
        // the end stays put and the range just grows.
        start = xquery::RunStart(styler, start, initStyle);
        // With the string style kept, the opening quote would meet the string branch with neither
        // quote flag set, and no quote could end the string. From the default style it opens the
        // string afresh.
        if (initStyle == XQUERY_STYLE_STRING)
            initStyle = XML_STYLE_DEFAULT;
    }
    xquery::Colouriser colouriser(styler, start, end, initStyle, keywords);
    const long long styledEnd = colouriser.Run();
    if (QoDocumentLists* lists = target.GetDocumentLists())
    {
        QoXMLLexer::ReportTags(styler, *lists, start, styledEnd);
        xquery::FillWordSet(styler, *lists);
    }
    return {start, styledEnd};
}

void QoXQueryLexer::Fold(QoLexerTarget& target, long long start, long long length)
{
    QoLexerAccessor styler(target);
    const long long end = std::clamp(start + length, 0LL, styler.Length());
    const bool foldComment = target.GetProperty("fold.comment", 0) != 0;
    QoFoldLines lines(target, start);
    for (long long i = lines.LineStart(); i < end; ++i)
    {
        const int style = styler.StyleAt(i);
        const char16_t u = styler.UnitAt(i), u1 = styler.UnitAt(i + 1);
        if (foldComment && style == XQUERY_STYLE_COMMENT)
        {
            if (u == u'(' && u1 == u':')
                lines.Open();
            else if (u == u':' && u1 == u')')
                lines.Close();
        }
        else if (style == XQUERY_STYLE_OPERATOR)
        {
            // Braces count with the operator style only, so those in strings and comments, and the
            // doubled braces of element content, do not fold.
            if (u == u'{')
                lines.Open();
            else if (u == u'}')
                lines.Close();
        }
        if (foldComment && style == XML_STYLE_COMMENT_DELIM)
        {
            if (u == u'<' && u1 == u'!' && styler.UnitAt(i + 2) == u'-' && styler.UnitAt(i + 3) == u'-')
                lines.Open();
            else if (u == u'-' && u1 == u'-' && styler.UnitAt(i + 2) == u'>')
                lines.Close();
        }
        else if (style == XML_STYLE_TAG)
        {
            // In "<a/>" the "<" opens a level and the "/>" closes it again, so the tag leaves no
            // fold; "<a>" opens one that waits for the "</" of an end tag.
            if (u == u'<' && u1 != u'!' && u1 != u'/' && u1 != u'?')
                lines.Open();
            else if (u == u'/' && u1 == u'>')
                lines.Close();
        }
        else if (style == XML_STYLE_END_TAG && u == u'<' && u1 == u'/')
        {
            lines.Close();
        }
        lines.See(u);
        if (QoFoldLines::IsLineEnd(u, u1))
            lines.EndLine();
    }
    lines.Finish();
}

QoLexedRange QoXQueryLexer::Lex(QoLexerTarget& target, long long start, long long length, int initStyle,
                                const QoLexerKeywords& keywords)
{
    const QoLexedRange styled = Colourise(target, start, length, initStyle, keywords);
    // The range returned by Colourise is folded, not the one asked for, because a restart may have
    // moved the start back and changed styles on earlier lines.
    Fold(target, styled.start, styled.end - styled.start);
    return styled;
}
