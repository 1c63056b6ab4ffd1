/*
 * Colours C-family code that carries blocks in square brackets, and works out fold levels from
 * those colours. Colourise moves the start out of a block where needed and runs a Pass over the
 * range. Block gets the first look at a unit and Code takes what it leaves, with EndIdentifier and
 * Enter closing and opening runs of code. They share one cursor (pos, ch, chPrev, chNext) and one
 * open run (runStart, state), which is coloured when it closes. Fold reads the stored styles, so a
 * range must be coloured before it is folded.
 */
#include "gui/textview/lexers/QoZizLexer.h"

#include <algorithm>
#include <string>
#include <utility>

#include "gui/textview/lexers/QoLexerAccessor.h"

namespace
{
// Named apart from the other lexers' helpers, which share a unity batch with these.
namespace ziz
{
bool IsAsciiWordUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}
// Words of the C-family rules: letters, digits, "_", "$", "." and every unit above ASCII.
bool IsWordUnit(char16_t c)
{
    return IsAsciiWordUnit(c) || c == u'.' || c == u'$' || c >= 0x80;
}
// Digits and "." may continue a word but not start one.
bool IsWordStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$' || c >= 0x80;
}
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
// The range from tab to carriage return makes both line end units white space too.
bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0d);
}
bool IsOperator(char16_t c)
{
    return c < 0x80 && std::u16string_view(u"%^&*()-+=|{}[]:;<>,/?!.~").find(c) != std::u16string_view::npos;
}
bool IsLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}
// Styles that count as white space for what came before a "/".
bool IsSpaceEquivalent(int state)
{
    // The first test leans on the numbering of the enum: 0 to 3 are the default style, the two
    // plain comments and the doc comment.
    return state <= ZIZ_STYLE_COMMENT_DOC || state == ZIZ_STYLE_COMMENT_LINE_DOC ||
           state == ZIZ_STYLE_COMMENT_DOC_KEYWORD || state == ZIZ_STYLE_COMMENT_DOC_KEYWORD_ERROR;
}
bool IsDocKeywordUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           std::u16string_view(u"$@\\&<>#{}[]").find(c) != std::u16string_view::npos;
}

// The pass: units in order, each taking the state it is in; a change of state colours the run before.
class Pass
{
public:
    Pass(QoLexerAccessor& styler, long long start, long long end, int state, const QoLexerKeywords& keywords)
        : styler(styler), keywords(keywords), pos(start), end(end), runStart(start), state(state)
    {
        withinPreprocessor = styler.Target().GetProperty("styling.within.preprocessor", 0) != 0;
        Load();
    }

    // Block and Code leave pos on the last unit they took, because the loop's Forward steps to the
    // next. Where Block has stepped further it calls Back; where a state's end in Code has moved
    // onto a new unit, the rest of that same call looks at it.
    void Run()
    {
        styler.StartStyling(pos);
        for (; pos < end; Forward())
        {
            if (Block())
                continue;
            Code();
        }
        // The last run is still open here, as no change of state has closed it.
        if (pos > runStart)
            styler.ColourTo(pos - 1, state);
        styler.Flush();
    }

private:
    char16_t U(long long p) { return styler.UnitAt(p); }
    void Load()
    {
        ch = U(pos);
        chPrev = U(pos - 1);
        chNext = U(pos + 1);
        const long long length = styler.Length();
        // "\r\n" counts as one line end, seen on the "\n". In "a\r\nb" the "\r" is neither start
        // nor end, the "\n" is the line end and "b" the line start. The last unit of the document
        // also counts as a line end.
        atLineStart = pos == 0 || chPrev == u'\n' || (chPrev == u'\r' && ch != u'\n');
        atLineEnd = pos >= length - 1 || ch == u'\n' || (ch == u'\r' && chNext != u'\n');
    }
    void Forward()
    {
        ++pos;
        Load();
    }
    // Closes the open run just before pos and opens a new one at pos. An empty run is not
    // coloured, so of two calls at the same pos the second style wins.
    void SetState(int s)
    {
        if (pos > runStart)
            styler.ColourTo(pos - 1, state);
        runStart = pos;
        state = s;
    }
    // Restyles the whole open run without closing it. "int" is read as an identifier; if it proves
    // to be a keyword, ChangeState and then SetState colour all three units as a word.
    void ChangeState(int s) { state = s; }
    // Takes the current unit into the old run and starts the new style behind it, as a closing
    // quote needs.
    void ForwardSetState(int s)
    {
        Forward();
        SetState(s);
    }
    bool Match(const char16_t* text)
    {
        for (long long i = 0; text[i] != 0; ++i)
            if (U(pos + i) != text[i])
                return false;
        return true;
    }
    // The text of the open run up to, but without, the current unit. A run of more than 999 units
    // gives only its last 999.
    std::u16string Current()
    {
        std::u16string s;
        for (long long i = std::max(runStart, pos - 999); i < pos; ++i)
            s += U(i);
        return s;
    }

    // The bracketed blocks, in any state; true when the unit was taken.
    bool Block()
    {
        // A bracket right after a backslash neither opens nor closes a block.
        const bool escaped = chPrev == u'\\';
        if (state < ZIZ_STYLE_BLOCK_SEPARATOR)
        {
            if (ch != u'[' || escaped)
                return false;
            // The code goes on in this style after the "]", so a string with a block inside is a
            // string again behind it.
            saved = state;
            SetState(ZIZ_STYLE_BLOCK);
            blockRun = pos;
            separatorEnd = pos + 1;
            return true;
        }
        // Tested before the string and comment states, so a "]" ends the block from within those
        // as well. Blocks do not nest: an inner "[" is only a separator, and the first "]" closes.
        if (ch == u']' && !escaped)
        {
            SetState(ZIZ_STYLE_BLOCK);
            Forward();
            SetState(saved);
            // The unit after the block is looked at as the code's again.
            Back();
            return true;
        }
        if (state == ZIZ_STYLE_BLOCK_STRING)
        {
            // Steps over the escaped unit, so that the quote of \" does not end the string.
            if (ch == u'\\' && (chNext == u'"' || chNext == u'\\'))
                Forward();
            else if (ch == u'"')
            {
                Forward();
                SetState(ZIZ_STYLE_BLOCK);
                Back();
            }
            return true;
        }
        // A block comment runs to the line end, which falls through to the separator branch and
        // ends the comment there.
        if (state == ZIZ_STYLE_BLOCK_COMMENT && !IsLineEnd(ch))
            return true;
        if (state == ZIZ_STYLE_BLOCK_MEMBER && !(ch == u' ' || ch == u'\t' || ch == u'(' || ch == u'[' ||
                                                 ch == u'"' || ch == u'\'' || IsLineEnd(ch)))
            return true;
        // One unit of plain block text, a separator, or the start of a string or comment.
        if (ch == u' ' || ch == u'\t' || ch == u'(' || ch == u'[' || IsLineEnd(ch))
        {
            // A separator is a run of exactly one unit, and the next word to be looked up starts
            // behind it.
            SetState(ZIZ_STYLE_BLOCK_SEPARATOR);
            separatorEnd = pos + 1;
            ForwardSetState(ZIZ_STYLE_BLOCK);
            Back();
            return true;
        }
        if (ch == u'"')
        {
            SetState(ZIZ_STYLE_BLOCK_STRING);
            return true;
        }
        if (ch == u'\'')
        {
            SetState(ZIZ_STYLE_BLOCK_COMMENT);
            return true;
        }
        if (state != ZIZ_STYLE_BLOCK)
            SetState(ZIZ_STYLE_BLOCK);
        // The lookup happens on the last letter, digit or "_" before some other unit. In "foo-bar"
        // it is made with "foo" and, if that does not match, again with "foo-bar", since "-" is no
        // separator.
        if (IsAsciiWordUnit(ch) && !IsAsciiWordUnit(chNext))
            CloseWordAt(pos + 1);
        return true;
    }
    // Undoes a step so that the loop's Forward lands on the same unit again. After a SetState pos
    // is then one below runStart, so another SetState before that Forward would reopen a unit
    // already coloured.
    void Back()
    {
        --pos;
        Load();
    }
    // At the end of a word in a block: the text since the last separator is looked up.
    void CloseWordAt(long long after)
    {
        // The latest of four limits: the last separator, the unit after the "[", 99 units back,
        // and the open run, whose start keeps text that is already coloured out of the word.
        const long long from = std::max({separatorEnd, blockRun + 1, after - 99, runStart});
        std::u16string word;
        for (long long i = from; i < after; ++i)
            word += U(i);
        int style = ZIZ_STYLE_BLOCK;
        if (keywords[1].Contains(word))
            style = ZIZ_STYLE_BLOCK_KEYWORD;
        else if (!word.empty() && word[0] == u'$')
            style = ZIZ_STYLE_BLOCK_VARIABLE;
        // In "[$a.b]" the word "$a" ends before a ".": the "[" is coloured as block, "$a." as
        // variable, and "b" starts the member style. A word that is neither keyword nor variable
        // is still closed here if a "." follows, and keeps the block style.
        const bool member = U(after) == u'.';
        if (style == ZIZ_STYLE_BLOCK && !member)
            return;
        // The word's run: colour what came before it in the block's style, then the word.
        if (from > runStart)
            styler.ColourTo(from - 1, state);
        runStart = from;
        state = style;
        // pos stood on the word's last unit; this puts it behind the word, where SetState closes
        // the run.
        Forward();
        if (member)
            Forward(); // the "." joins the word
        SetState(member ? ZIZ_STYLE_BLOCK_MEMBER : ZIZ_STYLE_BLOCK);
        Back();
    }

    void Code()
    {
        if (atLineStart)
        {
            // Splits a string that a backslash carried over the line end. If it is left open
            // later, ChangeState to ZIZ_STYLE_STRING_EOL then reaches only the part on this line.
            if (state == ZIZ_STYLE_STRING || state == ZIZ_STYLE_CHARACTER)
                SetState(state);
            if (state == ZIZ_STYLE_PREPROCESSOR && !continuationLine)
                SetState(ZIZ_STYLE_DEFAULT);
            visibleChars = 0;
            lastWordWasUUID = false;
            isIncludePreprocessor = false;
            inRERange = false;
        }
        // A backslash at a line end joins the lines.
        if (ch == u'\\' && (IsLineEnd(chNext) || pos + 1 >= styler.Length()))
        {
            // Stops on the last unit of the line end, the "\n" of a "\r\n", so that the next unit
            // seen is a line start.
            Forward();
            if (ch == u'\r' && chNext == u'\n')
                Forward();
            // Holds for the next call of Code, which clears it at its end. That call is the one at
            // the line start, where the flag keeps directives and line comments going.
            continuationLine = true;
            return;
        }
        switch (state)
        {
        case ZIZ_STYLE_OPERATOR:
            SetState(ZIZ_STYLE_DEFAULT);
            break;
        case ZIZ_STYLE_NUMBER:
            // A sign belongs to the number only behind an exponent letter: "1e-5+2" gives the
            // number "1e-5", then an operator, then the number "2".
            if (!(IsWordUnit(ch) || ch == u'\'' ||
                  ((ch == u'+' || ch == u'-') &&
                   (chPrev == u'e' || chPrev == u'E' || chPrev == u'p' || chPrev == u'P'))))
                SetState(ZIZ_STYLE_DEFAULT);
            break;
        case ZIZ_STYLE_IDENTIFIER:
            // "." is a word unit for the sake of numbers such as "1.5", so it has to end an
            // identifier explicitly.
            if (atLineStart || atLineEnd || !IsWordUnit(ch) || ch == u'.')
                EndIdentifier();
            break;
        case ZIZ_STYLE_PREPROCESSOR:
            // With the property set only the directive word has the preprocessor style, and the
            // rest of the line is coloured as code. Without it the style lasts for the line, up to
            // a comment.
            if (withinPreprocessor)
            {
                if (IsSpace(ch))
                    SetState(ZIZ_STYLE_DEFAULT);
            }
            else if (isStringInPreprocessor && (ch == u'>' || ch == u'"' || atLineEnd))
                isStringInPreprocessor = false;
            else if (!isStringInPreprocessor)
            {
                if ((isIncludePreprocessor && ch == u'<') || ch == u'"')
                    isStringInPreprocessor = true;
                else if (Match(u"/*"))
                {
                    // A comment inside the line goes back to the line's style after it.
                    SetState(Match(u"/**") || Match(u"/*!") ? ZIZ_STYLE_COMMENT_DOC : ZIZ_STYLE_COMMENT);
                    preprocessorComment = true;
                    Forward();
                }
                else if (Match(u"//"))
                    SetState(ZIZ_STYLE_DEFAULT);
            }
            break;
        case ZIZ_STYLE_COMMENT:
            if (Match(u"*/"))
            {
                // std::exchange clears the flag as it reads it, so a later comment outside a
                // directive ends in the default style.
                Forward();
                ForwardSetState(std::exchange(preprocessorComment, false) ? ZIZ_STYLE_PREPROCESSOR
                                                                          : ZIZ_STYLE_DEFAULT);
            }
            break;
        case ZIZ_STYLE_COMMENT_DOC:
            if (Match(u"*/"))
            {
                Forward();
                ForwardSetState(std::exchange(preprocessorComment, false) ? ZIZ_STYLE_PREPROCESSOR
                                                                          : ZIZ_STYLE_DEFAULT);
            }
            else if ((ch == u'@' || ch == u'\\') && (IsSpace(chPrev) || chPrev == u'*') && !IsSpace(chNext) &&
                     !preprocessorComment)
            {
                // Both kinds of doc comment share one keyword style, so the style to go back to
                // has to be noted.
                styleBeforeDocKeyword = ZIZ_STYLE_COMMENT_DOC;
                SetState(ZIZ_STYLE_COMMENT_DOC_KEYWORD);
            }
            break;
        case ZIZ_STYLE_COMMENT_LINE:
            if (atLineStart && !continuationLine)
                SetState(ZIZ_STYLE_DEFAULT);
            break;
        case ZIZ_STYLE_COMMENT_LINE_DOC:
            if (atLineStart && !continuationLine)
                SetState(ZIZ_STYLE_DEFAULT);
            else if ((ch == u'@' || ch == u'\\') && (IsSpace(chPrev) || chPrev == u'/' || chPrev == u'!') &&
                     !IsSpace(chNext))
            {
                styleBeforeDocKeyword = ZIZ_STYLE_COMMENT_LINE_DOC;
                SetState(ZIZ_STYLE_COMMENT_DOC_KEYWORD);
            }
            break;
        case ZIZ_STYLE_COMMENT_DOC_KEYWORD:
            if (styleBeforeDocKeyword == ZIZ_STYLE_COMMENT_DOC && Match(u"*/"))
            {
                ChangeState(ZIZ_STYLE_COMMENT_DOC_KEYWORD_ERROR);
                Forward();
                ForwardSetState(ZIZ_STYLE_DEFAULT);
                seenDocKeyBrace = false;
            }
            else if (ch == u'[' || ch == u'{')
                seenDocKeyBrace = true;
            else if (!IsDocKeywordUnit(ch) && !(seenDocKeyBrace && (ch == u',' || ch == u'.')))
            {
                const std::u16string s = Current();
                // Even a listed keyword is an error unless white space or a zero unit follows:
                // "@param:" fails, "@param " is looked up without its "@". An open brace lets "."
                // and "," through, so "@code{.cpp}" is looked up whole, as "code{.cpp}".
                if (!(IsSpace(ch) || ch == 0))
                    ChangeState(ZIZ_STYLE_COMMENT_DOC_KEYWORD_ERROR);
                else if (!keywords[3].Contains(s.substr(1)))
                    ChangeState(ZIZ_STYLE_COMMENT_DOC_KEYWORD_ERROR);
                SetState(styleBeforeDocKeyword);
                seenDocKeyBrace = false;
            }
            break;
        case ZIZ_STYLE_STRING:
            if (atLineEnd)
                ChangeState(ZIZ_STYLE_STRING_EOL);
            else if (isIncludePreprocessor)
            {
                if (ch == u'>')
                {
                    ForwardSetState(ZIZ_STYLE_DEFAULT);
                    isIncludePreprocessor = false;
                }
            }
            else if (ch == u'\\')
            {
                // Only a quote or a backslash has to be skipped, because the second unit of other
                // escapes cannot end the string.
                if (chNext == u'"' || chNext == u'\'' || chNext == u'\\')
                    Forward();
            }
            else if (ch == u'"')
                ForwardSetState(ZIZ_STYLE_DEFAULT);
            break;
        case ZIZ_STYLE_CHARACTER:
            if (atLineEnd)
                ChangeState(ZIZ_STYLE_STRING_EOL);
            else if (ch == u'\\')
            {
                if (chNext == u'"' || chNext == u'\'' || chNext == u'\\')
                    Forward();
            }
            else if (ch == u'\'')
                ForwardSetState(ZIZ_STYLE_DEFAULT);
            break;
        case ZIZ_STYLE_REGEX:
            if (atLineStart)
                SetState(ZIZ_STYLE_DEFAULT);
            else if (!inRERange && ch == u'/')
            {
                // The lower-case letters after the closing "/" are flags and stay in the run, so
                // "/a+/g" is one expression.
                Forward();
                while (ch >= u'a' && ch <= u'z')
                    Forward();
                SetState(ZIZ_STYLE_DEFAULT);
            }
            else if (ch == u'\\' && !IsLineEnd(chNext) && pos + 1 < styler.Length())
                Forward();
            else if (ch == u'[')
                inRERange = true;
            else if (ch == u']')
                inRERange = false;
            break;
        case ZIZ_STYLE_STRING_EOL:
            if (atLineStart)
                SetState(ZIZ_STYLE_DEFAULT);
            break;
        case ZIZ_STYLE_VERBATIM:
            if (ch == u'"')
            {
                // A doubled quote stands for one quote inside the string: @"a""b" is a single run,
                // ended by the last quote.
                if (chNext == u'"')
                    Forward();
                else
                    ForwardSetState(ZIZ_STYLE_DEFAULT);
            }
            break;
        case ZIZ_STYLE_UUID:
            if (atLineEnd || ch == u')')
                SetState(ZIZ_STYLE_DEFAULT);
            break;
        default:
            break;
        }
        // A unit that a state's end moved onto may open a block.
        if (state < ZIZ_STYLE_BLOCK_SEPARATOR && ch == u'[' && chPrev != u'\\')
        {
            // In "s"[x] with its quotes, the closing quote moves pos onto the "[" within this
            // call, past the look that Run gives Block. Without this call the bracket would be
            // taken for an operator.
            Block();
            return;
        }
        // The steps above may have carried pos to the end of the range, where no new run may
        // start.
        if (state == ZIZ_STYLE_DEFAULT && pos < end)
            Enter();
        // Comments do not count, so a "#" behind a comment still starts a directive, and a "/"
        // behind one is judged by the code before the comment.
        if (!IsSpace(ch) && !IsSpaceEquivalent(state))
        {
            chPrevNonWhite = ch;
            ++visibleChars;
        }
        continuationLine = false;
    }

    // Called with the cursor on the first unit behind the word. The word lists are tried in order
    // and the first match gives the style; a quote directly behind the word may override it.
    void EndIdentifier()
    {
        const std::u16string s = Current();
        if (keywords[0].Contains(s))
        {
            // Remembered across the "(", so that the first digit or letter behind it starts a UUID
            // in Enter.
            lastWordWasUUID = s == u"uuid";
            ChangeState(ZIZ_STYLE_WORD);
        }
        else if (keywords[2].Contains(s))
            ChangeState(ZIZ_STYLE_WORD2);
        else if (keywords[4].Contains(s))
            ChangeState(ZIZ_STYLE_GLOBAL_CLASS);
        if (ch == u'"' || ch == u'\'')
        {
            const bool literalString = ch == u'"';
            const size_t n = s.size();
            // "L", "u" and "U" may stand before either quote, "u8" before a double quote only.
            // ChangeState then draws the prefix into the string: L"x" is one run, while in foo"x"
            // the word is closed and Enter opens the string.
            const bool valid = n == 0 || (n == 1 && (s[0] == u'L' || s[0] == u'u' || s[0] == u'U')) ||
                               (n == 2 && literalString && s[0] == u'u' && s[1] == u'8');
            if (valid)
                ChangeState(literalString ? ZIZ_STYLE_STRING : ZIZ_STYLE_CHARACTER);
            else
                SetState(ZIZ_STYLE_DEFAULT);
        }
        else
            SetState(ZIZ_STYLE_DEFAULT);
    }

    // Starts a run at the current unit, which must be in the default style. The order of the tests
    // matters: @" comes before identifiers, which may also start with "@", and comments come
    // before expressions and operators, which also start with "/".
    void Enter()
    {
        if (Match(u"@\""))
        {
            SetState(ZIZ_STYLE_VERBATIM);
            // Moves onto the opening quote, which the loop then leaves behind; otherwise it would
            // be read as the closing one.
            Forward();
        }
        else if (IsDigit(ch) || (ch == u'.' && IsDigit(chNext)))
        {
            SetState(lastWordWasUUID ? ZIZ_STYLE_UUID : ZIZ_STYLE_NUMBER);
            lastWordWasUUID = false;
        }
        else if (!atLineEnd && (IsWordStart(ch) || ch == u'@'))
        {
            SetState(lastWordWasUUID ? ZIZ_STYLE_UUID : ZIZ_STYLE_IDENTIFIER);
            lastWordWasUUID = false;
        }
        else if (Match(u"/*"))
        {
            SetState(Match(u"/**") || Match(u"/*!") ? ZIZ_STYLE_COMMENT_DOC : ZIZ_STYLE_COMMENT);
            Forward();
        }
        else if (Match(u"//"))
            SetState((Match(u"///") && !Match(u"////")) || Match(u"//!") ? ZIZ_STYLE_COMMENT_LINE_DOC
                                                                         : ZIZ_STYLE_COMMENT_LINE);
        else if (ch == u'/' &&
                 std::u16string_view(u"([{=,:;!%^&*|?~+-").find(chPrevNonWhite) !=
                     std::u16string_view::npos &&
                 chPrevNonWhite != 0)
        {
            // A "/" is an expression only after a unit that cannot end an operand: in "a = /b/"
            // the "=" comes before it, while in "a / b" the "a" makes it a division.
            SetState(ZIZ_STYLE_REGEX);
            inRERange = false;
        }
        else if (ch == u'"')
        {
            SetState(ZIZ_STYLE_STRING);
            // A quoted name must end at the quote, whereas the string state looks for ">" while
            // this flag is set.
            isIncludePreprocessor = false;
        }
        else if (isIncludePreprocessor && ch == u'<')
            SetState(ZIZ_STYLE_STRING);
        else if (ch == u'\'')
            SetState(ZIZ_STYLE_CHARACTER);
        else if (ch == u'#' && visibleChars == 0)
        {
            // Only the first visible unit of a line can start a directive. The blanks behind "#"
            // are skipped, so "#  include" is recognised too.
            SetState(ZIZ_STYLE_PREPROCESSOR);
            do
                Forward();
            while ((ch == u' ' || ch == u'\t') && pos < end);
            if (atLineEnd)
                SetState(ZIZ_STYLE_DEFAULT);
            else if (Match(u"include"))
                isIncludePreprocessor = true;
        }
        else if (IsOperator(ch))
            SetState(ZIZ_STYLE_OPERATOR);
    }

    QoLexerAccessor& styler;
    const QoLexerKeywords& keywords;
    long long pos;
    long long end;
    // Units before this one are already coloured; the open run reaches from here to pos.
    long long runStart;
    int state;
    char16_t ch = 0, chPrev = 0, chNext = 0;
    bool atLineStart = false, atLineEnd = false;
    bool withinPreprocessor = false;
    // The C-family pass.
    long long visibleChars = 0;
    // Starts as a blank, which is not in the list that lets a "/" open an expression.
    char16_t chPrevNonWhite = u' ';
    bool lastWordWasUUID = false;
    bool isIncludePreprocessor = false;
    bool isStringInPreprocessor = false;
    bool inRERange = false;
    bool continuationLine = false;
    bool seenDocKeyBrace = false;
    bool preprocessorComment = false;
    int styleBeforeDocKeyword = ZIZ_STYLE_DEFAULT;
    // The block: the code's style before it, where it began and where its last separator ended.
    int saved = ZIZ_STYLE_DEFAULT;
    long long blockRun = 0;
    // Together with blockRun this keeps separators and the opening bracket out of the looked-up
    // word.
    long long separatorEnd = 0;
};
} // namespace ziz
} // namespace

QoLexedRange QoZizLexer::Colourise(QoLexerTarget& target, long long start, long long length, int initStyle,
                                   const QoLexerKeywords& keywords)
{
    QoLexerAccessor styler(target);
    start = std::clamp(start, 0LL, styler.Length());
    const long long end = std::clamp(start + length, start, styler.Length());
    initStyle &= 31;
    // Inside a block: back to the last unit of code before it, and on from there in its style.
    if (start > 0 && styler.StyleAt(start - 1) > ZIZ_STYLE_GLOBAL_CLASS)
    {
        // The style to return to and the start of the current word live only in Pass and cannot be
        // read back from the stored styles, so a pass cannot resume in the middle of a block.
        while (start > 0 && styler.StyleAt(start - 1) > ZIZ_STYLE_GLOBAL_CLASS)
            --start;
        initStyle = start > 0 ? styler.StyleAt(start - 1) : ZIZ_STYLE_DEFAULT;
        if (start > 0)
            --start;
    }
    // An unclosed string ends with its line and must not colour what follows.
    if (initStyle == ZIZ_STYLE_STRING_EOL)
        initStyle = ZIZ_STYLE_DEFAULT;
    ziz::Pass(styler, start, end, initStyle, keywords).Run();
    // The start may lie before the one asked for.
    return {start, end};
}

// A line's fold word holds its own level in the low 16 bits and the level of the next line in the
// high 16 bits, with the flags added. That lets a range continue from the word of the line before
// it, which must therefore be up to date. start should be a line start, since units before it on
// the line are not counted.
void QoZizLexer::Fold(QoLexerTarget& target, long long start, long long length)
{
    using namespace ziz;
    QoLexerAccessor styler(target);
    const long long documentLength = styler.Length();
    const long long end = std::clamp(start + length, 0LL, documentLength);
    const bool foldComment = target.GetProperty("fold.comment", 0) != 0;
    const bool foldCommentMultiline = target.GetProperty("fold.cpp.comment.multiline", 1) != 0;
    const bool foldCommentExplicit = target.GetProperty("fold.cpp.comment.explicit", 1) != 0;
    const bool foldPreprocessor = target.GetProperty("fold.preprocessor", 0) != 0;
    const bool foldPreprocessorAtElse = target.GetProperty("fold.cpp.preprocessor.at.else", 0) != 0;
    const bool foldSyntaxBased = target.GetProperty("fold.cpp.syntax.based", 1) != 0;
    const bool foldCompact = target.GetProperty("fold.compact", 0) != 0;
    const bool foldAtElse = target.GetProperty("fold.at.else", 0) != 0;
    auto isStreamComment = [](int style)
    {
        return style == ZIZ_STYLE_COMMENT || style == ZIZ_STYLE_COMMENT_DOC ||
               style == ZIZ_STYLE_COMMENT_DOC_KEYWORD || style == ZIZ_STYLE_COMMENT_DOC_KEYWORD_ERROR;
    };
    start = std::clamp(start, 0LL, documentLength);
    long long line = target.GetLineOfPosition(start);
    int32_t levelCurrent = line > 0 ? (target.GetFoldLevel(line - 1) >> 16) & 0xFFFF : QoFoldLines::Base;
    long long nextLineStart = target.GetLineStart(line + 1);
    int32_t levelMinimum = levelCurrent;
    int32_t levelNext = levelCurrent;
    int visible = 0;
    bool inLineComment = false;
    // Lets the loop see that a comment was already open before the range, so it is not counted as
    // a new one.
    int style = start > 0 ? styler.StyleAt(start - 1) : 0;
    auto matchAt = [&](long long at, std::u16string_view word)
    {
        for (size_t k = 0; k < word.size(); ++k)
            if (styler.UnitAt(at + long(k)) != word[k])
                return false;
        return true;
    };
    for (long long i = start; i < end; ++i)
    {
        const char16_t ch = styler.UnitAt(i), chNext = styler.UnitAt(i + 1);
        const int stylePrev = style;
        style = styler.StyleAt(i);
        const int styleNext = styler.StyleAt(i + 1);
        const bool atLineEnd = i == nextLineStart - 1;
        // A keyword in a "///" comment has the same style as one in a stream comment. The flag
        // keeps it from being counted as the start of a stream comment, and lasts until the line
        // ends.
        if (style == ZIZ_STYLE_COMMENT_LINE || style == ZIZ_STYLE_COMMENT_LINE_DOC)
            inLineComment = true;
        if (foldComment && foldCommentMultiline && isStreamComment(style) && !inLineComment)
        {
            if (!isStreamComment(stylePrev))
                ++levelNext;
            else if (!isStreamComment(styleNext) && !atLineEnd)
                --levelNext;
        }
        if (foldComment && foldCommentExplicit && style == ZIZ_STYLE_COMMENT_LINE && ch == u'/' &&
            chNext == u'/')
        {
            const char16_t third = styler.UnitAt(i + 2);
            if (third == u'{')
                ++levelNext;
            else if (third == u'}')
                --levelNext;
        }
        if (foldPreprocessor && style == ZIZ_STYLE_PREPROCESSOR && ch == u'#')
        {
            long long j = i + 1;
            while (j < end && (styler.UnitAt(j) == u' ' || styler.UnitAt(j) == u'\t'))
                ++j;
            // Only the beginning is compared, so "if" also covers "ifdef" and "ifndef", and "end"
            // covers "endif" and "endregion".
            if (matchAt(j, u"region") || matchAt(j, u"if"))
                ++levelNext;
            else if (matchAt(j, u"end"))
                --levelNext;
            // Only the line's minimum drops, so the directive can head a new fold. It shows when
            // levelUse below is the minimum, which takes "fold.at.else".
            if (foldPreprocessorAtElse && (matchAt(j, u"else") || matchAt(j, u"elif")))
                --levelMinimum;
        }
        if (foldSyntaxBased && style == ZIZ_STYLE_OPERATOR)
        {
            if (ch == u'{' || ch == u'[' || ch == u'(')
            {
                // The minimum before a "{" lets "} else {" fold.
                if (foldAtElse && levelMinimum > levelNext)
                    levelMinimum = levelNext;
                ++levelNext;
            }
            else if (ch == u'}' || ch == u']' || ch == u')')
                --levelNext;
        }
        if (!IsSpace(ch))
            ++visible;
        if (atLineEnd || i == end - 1)
        {
            // Take "} else {" at level n+1: the "}" brings levelNext to n, the "{" records n as
            // minimum and raises levelNext to n+1. With the minimum n the line is a header; with
            // levelCurrent, n+1, it is not.
            const int32_t levelUse = foldSyntaxBased && foldAtElse ? levelMinimum : levelCurrent;
            int32_t word = levelUse | levelNext << 16;
            if (visible == 0 && foldCompact)
                word |= QoFoldLines::WhiteFlag;
            if (levelUse < levelNext)
                word |= QoFoldLines::HeaderFlag;
            if (word != target.GetFoldLevel(line))
                target.SetFoldLevel(line, word);
            ++line;
            nextLineStart = target.GetLineStart(line + 1);
            levelCurrent = levelNext;
            levelMinimum = levelCurrent;
            // An empty last line takes the level and is blank.
            if (atLineEnd && i == documentLength - 1)
                target.SetFoldLevel(line, (levelCurrent | levelCurrent << 16) | QoFoldLines::WhiteFlag);
            visible = 0;
            inLineComment = false;
        }
    }
}
