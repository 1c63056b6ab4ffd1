/*
 * Colours JSON text in one forward pass and then turns braces into fold levels. The pass hands
 * units one by one to a step routine that keeps a current style and the start of its run; when it
 * meets a quote it looks around the string to choose between key and value. Folding reads the
 * stored styles to tell a brace operator from a brace in a string, so colouring has to come first,
 * as the combined entry point does.
 */
#include "gui/textview/lexers/QoJSONLexer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gui/textview/lexers/QoLexerAccessor.h"
#include "gui/textview/lexers/QoLexerPass.h"

namespace
{
// Named apart from the other lexers' helpers, which share a unity batch with these.
namespace json
{
bool IsWordUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsOperator(char16_t c)
{
    return c == u',' || c == u':' || c == u'[' || c == u']' || c == u'{' || c == u'}';
}

// Longest word looked up in the keyword list; a longer one keeps the default style.
constexpr long long MaxWordLength = 255;

// Reads the text in blocks going backwards as well as forwards: the key test walks back from a
// string to what it stands in.
class Units
{
public:
    explicit Units(QoLexerTarget& target) : target(target), length(target.GetLength()) {}

    long long Length() const { return length; }
    char16_t At(long long position)
    {
        if (position < 0 || position >= length)
            return u'\0';
        if (position < blockStart || position >= blockStart + static_cast<long long>(block.size()))
        {
            // Centred on the position, so that walking either way reads few blocks.
            blockStart = std::max(0LL, position - BlockSize / 2);
            block.resize(static_cast<size_t>(std::min(BlockSize, length - blockStart)));
            target.GetUnits(blockStart, static_cast<long long>(block.size()), block.data());
        }
        return block[static_cast<size_t>(position - blockStart)];
    }

private:
    static constexpr long long BlockSize = 8192;
    QoLexerTarget& target;
    long long length;
    std::vector<char16_t> block;
    long long blockStart = 0;
};

// After a comma: inside an array (a value) or an object (a key).
bool CommaInObject(Units& units, long long comma)
{
    // Closers met on the way back are counted, so that the openers matching them are skipped and
    // the first unmatched opener decides. In [{"a":1},"b" the } raises braces to 1, the { lowers
    // it to 0, and the [ finds brackets at 0: an array.
    long long braces = 0, brackets = 0;
    for (long long i = comma - 1; i >= 0; --i)
    {
        const char16_t c = units.At(i);
        if (c == u'}')
            ++braces;
        else if (c == u']')
            ++brackets;
        else if (c == u'[')
        {
            if (brackets == 0)
                return false;
            --brackets;
        }
        else if (c == u'{')
        {
            if (braces == 0)
                return true;
            --braces;
        }
        else if (c == u':' && braces == 0)
        {
            // A colon outside the objects being skipped is taken as part of the member before the
            // comma, which saves walking to the opening brace.
            return true;
        }
    }
    return true;
}

// Looks at the nearest unit before the quote that is not white space; just a comma or an
// unexpected unit needs a longer search.
bool IsKey(Units& units, long long quote)
{
    long long i = quote - 1;
    while (i >= 0 && IsSpace(units.At(i)))
        --i;
    const char16_t before = units.At(i);
    if (i >= 0)
    {
        if (before == u':' || before == u'[')
            return false;
        if (before == u'{')
            return true;
        if (before == u',')
            return CommaInObject(units, i);
    }
    // Anything else: a key when a ":" follows the string.
    long long j = quote + 1;
    while (j < units.Length() && !(units.At(j) == u'"' && units.At(j - 1) != u'\\'))
        ++j;
    ++j;
    while (j < units.Length() && IsSpace(units.At(j)))
        ++j;
    // An unfinished string that reaches the end of the text counts as a key.
    return j >= units.Length() || units.At(j) == u':';
}

class Colouriser : public QoLexerPass<Colouriser>
{
    friend class QoLexerPass<Colouriser>;

public:
    Colouriser(QoLexerAccessor& styler, Units& units, long long start, long long end,
               const QoLexerKeywords& keywords)
        : QoLexerPass(styler, start, end, JSON_STYLE_DEFAULT), units(units), keywords(keywords)
    {
    }

private:
    int PendingStyle() const { return JSON_STYLE_DEFAULT; }

    // The units through the lexer's own block reader.
    char16_t At(long long offset) { return units.At(pos + offset); }

    void Step()
    {
        const char16_t c = At(0);
        if (state == JSON_STYLE_KEY || state == JSON_STYLE_STRING)
        {
            if (c == u'\\' && (At(1) == u'"' || At(1) == u'\\'))
                ++pos;
            else if (c == u'"')
                pending = true;
            return;
        }
        // Outside strings the state is 0, 3 or 4.
        if (c == u'"')
        {
            wordOpen = false;
            SetState(IsKey(units, pos) ? JSON_STYLE_KEY : JSON_STYLE_STRING);
            return;
        }
        if (IsOperator(c))
        {
            wordOpen = false;
            SetState(JSON_STYLE_OPERATOR);
            pending = true;
            return;
        }
        if (state == JSON_STYLE_NUMBER)
        {
            // The unit that ends the number still belongs to its run: in 1.5 the point is styled
            // as number, then 5 starts a new number.
            if (!IsDigit(c))
                pending = true;
            return;
        }
        if (IsDigit(c) && state == JSON_STYLE_DEFAULT)
        {
            wordOpen = false;
            SetState(JSON_STYLE_NUMBER);
            return;
        }
        if (!IsWordUnit(c))
            return;
        if (!wordOpen)
        {
            // A new run starts at the word's first unit, since the lookup below reads the word
            // from runStart.
            SetState(JSON_STYLE_DEFAULT);
            wordOpen = true;
        }
        if (!IsWordUnit(At(1)) && pos - runStart < MaxWordLength)
        {
            std::u16string word;
            for (long long i = runStart; i <= pos; ++i)
                word += units.At(i);
            if (keywords[0].Contains(word))
            {
                // Set directly rather than through SetState, so that the run from the word's first
                // unit takes the keyword style when it is coloured.
                state = JSON_STYLE_KEYWORD;
                pending = true;
                wordOpen = false;
            }
        }
    }

    Units& units;
    const QoLexerKeywords& keywords;
    bool wordOpen = false;
};
} // namespace json
} // namespace

QoLexedRange QoJSONLexer::Colourise(QoLexerTarget& target, long long start, long long length,
                                    const QoLexerKeywords& keywords)
{
    QoLexerAccessor styler(target);
    json::Units units(target);
    start = std::clamp(start, 0LL, styler.Length());
    const long long end = std::clamp(start + length, start, styler.Length());
    json::Colouriser colouriser(styler, units, start, end, keywords);
    return {start, colouriser.Run()};
}

void QoJSONLexer::Fold(QoLexerTarget& target, long long start, long long length)
{
    QoLexerAccessor styler(target);
    const long long end = std::clamp(start + length, 0LL, styler.Length());
    QoFoldLines lines(target, start);
    for (long long i = lines.LineStart(); i < end; ++i)
    {
        const char16_t u = styler.UnitAt(i), u1 = styler.UnitAt(i + 1);
        if (styler.StyleAt(i) == JSON_STYLE_OPERATOR)
        {
            if (u == u'{')
                lines.Open();
            else if (u == u'}')
                lines.Close();
        }
        lines.See(u);
        if (QoFoldLines::IsLineEnd(u, u1))
            lines.EndLine();
    }
    lines.Finish();
}

QoLexedRange QoJSONLexer::Lex(QoLexerTarget& target, long long start, long long length,
                              const QoLexerKeywords& keywords)
{
    const QoLexedRange styled = Colourise(target, start, length, keywords);
    // Folds the range really styled, which may end one unit later when an escape sits on the last
    // unit.
    Fold(target, styled.start, styled.end - styled.start);
    return styled;
}
