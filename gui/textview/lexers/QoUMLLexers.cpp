/*
 * Colours short UML texts by copying the range once, giving each unit a style number in an array
 * beside it, and sending the styles to the target in one go at the end. The three entry points
 * differ only in how they walk the copy. The feature walk goes unit by unit with one current state
 * and hands template parts to the shared signature and binding scanners. These return the position
 * of the last unit they took, so the caller's loop goes on right behind it. Rules may therefore
 * restyle units already passed, as keyword lookups do.
 */
#include "gui/textview/lexers/QoUMLLexers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gui/textview/lexers/QoLexerAccessor.h"

namespace
{
// Named apart from the other lexers' helpers, which share a unity batch with these.
namespace uml
{
constexpr char16_t LeftGuillemet = u'\u00AB';
constexpr char16_t RightGuillemet = u'\u00BB';
constexpr char16_t NoBreakSpace = u'\u00A0';
// A longer word is looked up by its last 99 units only.
constexpr size_t MaxWord = 99;

// ASCII letters, digits and the underscore only; any other unit ends a word.
bool IsNameUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The range's units and the styles given to them; units past the range read as 0.
class Scan
{
public:
    Scan(QoLexerTarget& target, long long start, long long length) : styler(target)
    {
        // A start outside the text or a negative length yields an empty range here, on which all
        // the loops below do nothing.
        this->start = std::clamp(start, 0LL, styler.Length());
        const long long end = std::clamp(this->start + length, this->start, styler.Length());
        for (long long i = this->start; i < end; ++i)
            text += styler.UnitAt(i);
        // Style 0 is UML_STYLE_SEPARATOR, so a unit that no rule styles comes out as a separator.
        styles.assign(text.size(), 0);
    }

    long long Size() const { return static_cast<long long>(text.size()); }
    // Reading 0 outside the range lets the rules look one or two units back and ahead without
    // testing the edges.
    char16_t At(long long i) const { return i >= 0 && i < Size() ? text[size_t(i)] : u'\0'; }
    void Style(long long i, int style)
    {
        if (i >= 0 && i < Size())
            styles[size_t(i)] = static_cast<unsigned char>(style);
    }
    // Both ends are included; parts outside the range are dropped.
    void StyleRun(long long from, long long to, int style)
    {
        for (long long i = std::max(from, 0LL); i <= to; ++i)
            Style(i, style);
    }
    // A plain "{" does not open properties, so that braces can still nest inside a default value.
    bool PropertiesOpen(long long i) const
    {
        return (At(i) == u'#' || At(i) == NoBreakSpace) && At(i + 1) == u'{';
    }
    // The word from..to (inclusive, at most 99 units back from to) as the lists hold it.
    std::u16string Word(long long from, long long to) const
    {
        // For a word from 0 to 149, from becomes 150 - 99 = 51, and the units 51 to 149 are taken.
        from = std::max(from, to + 1 - static_cast<long long>(MaxWord));
        return text.substr(size_t(from), size_t(to + 1 - from));
    }

    // Goes through the units in rising order; adding start turns an index in the copy into a
    // document position.
    QoLexedRange Finish()
    {
        styler.StartStyling(start);
        for (long long i = 0; i < Size(); ++i)
            styler.ColourTo(start + i, styles[size_t(i)]);
        styler.Flush();
        return {start, start + Size()};
    }

    // The test whether a ">" a template signature meets closes a parameter's bracket (true) or
    // the signature itself (false).
    bool SignatureClosingTest(long long p) const
    {
        // Looks back as far as the nearest "<" or ",". A ">" on the way that is not part of "->"
        // means that a bracket has already closed since then.
        for (long long j = p - 1; j >= 0 && At(j) != u'<' && At(j) != u','; --j)
            if (At(j) == u'>' && At(j - 1) != u'-')
                return false;
        // This count runs from the start of the text and not from the signature, and does not
        // depend on p. In "<T : X>" the ":" comes before the brackets balance, so the answer is
        // false and the ">" ends the signature. In "<T>>" the first ">" brings the count back to 0
        // and the answer is true.
        int count = 0;
        for (long long j = 0; j < Size(); ++j)
        {
            const char16_t c = At(j);
            if (c == u':')
                return false;
            if (c == u'<' && At(j - 1) != u'?')
                ++count;
            else if (c == u'>' && At(j - 1) != u'-')
            {
                --count;
                if (count == 0)
                    return true;
            }
        }
        return false;
    }

    // Whether a ">" after a "?" wildcard closes a bracket of the wildcard's type (true) or the binding.
    bool WildcardTest(long long p) const
    {
        const char16_t after = At(p + 1);
        // A doubled ">" closes the binding. So does a ">" that ends the text: both units behind it
        // read as 0 and compare equal.
        if (after == At(p) || after == At(p + 2))
            return false;
        // The ">" at p itself is not counted. In "<T->?<X>,U>>" with p on the ">" after X, the way
        // back gives 2, one for the "<" and one for the arrow. The two ">" at the end bring it to
        // 0, so the result is true; with only one there, 1 would be left and the result false.
        int count = 0;
        for (long long j = p - 1; j >= 0; --j)
        {
            if (At(j) == u'<')
                ++count;
            else if (At(j) == u'>')
            {
                if (At(j - 1) == u'-')
                {
                    // The arrow before the wildcard stands for the bracket of the binding it lies
                    // in, so the search back can stop here.
                    ++count;
                    break;
                }
                --count;
            }
        }
        for (long long j = p + 1; j < Size(); ++j)
        {
            const char16_t c = At(j);
            if (c == u':')
                break;
            if (c == u'<')
                ++count;
            else if (c == u'>' && At(j - 1) != u'-')
                --count;
        }
        return count < 1;
    }

    // A template binding from the "<" at i; the position of its last unit.
    long long Binding(long long i)
    {
        // A nested "<" calls this again, and the inner call's return value moves i past the inner
        // bracket. An arrow is tested before anything else, as its ">" would otherwise close the
        // binding.
        Style(i, UML_STYLE_BINDING_PUNCTUATION);
        int state = UML_STYLE_BINDING_ARGUMENT;
        bool wildcard = false;
        for (++i; i < Size(); ++i)
        {
            const char16_t c = At(i);
            if (c == u'-' && At(i + 1) == u'>')
            {
                StyleRun(i, i + 1, UML_STYLE_BINDING_ARROW);
                ++i;
                state = UML_STYLE_BINDING_TARGET;
            }
            else if (c == u',')
            {
                Style(i, UML_STYLE_BINDING_PUNCTUATION);
                state = UML_STYLE_BINDING_ARGUMENT;
                wildcard = false;
            }
            else if (c == u'?' && state == UML_STYLE_BINDING_TARGET)
            {
                // Only a "?" behind an arrow is a wildcard; in an argument it is an ordinary unit.
                Style(i, state);
                wildcard = true;
            }
            else if (c == u'<' && wildcard)
            {
                // The wildcard's bracket is not scanned by a nested call but stays in this loop,
                // which is why its ">" has to be told from the binding's own by WildcardTest. The
                // flag holds until the next comma.
                Style(i, UML_STYLE_TEMPLATE_CLOSE);
                state = UML_STYLE_TYPE;
            }
            else if (c == u'<')
                i = Binding(i);
            else if (c == u'>' && wildcard && WildcardTest(i))
            {
                Style(i, UML_STYLE_TEMPLATE_CLOSE);
                state = UML_STYLE_TYPE;
            }
            else if (c == u'>')
            {
                Style(i, UML_STYLE_BINDING_PUNCTUATION);
                return i;
            }
            else
                Style(i, state);
        }
        // An unclosed bracket takes the rest of the text, and the caller's loop ends with it.
        return Size() - 1;
    }

    // A template signature from i (its "<" in lexer 56, the text start in lexer 61); the position
    // of its last unit. With test, each ">" is put to the closing test; a failed one ends it.
    long long Signature(long long i, bool test)
    {
        // No rule below treats a "<" in this state, so the opening bracket takes the parameter
        // style.
        int state = UML_STYLE_TEMPLATE_PARAMETER;
        int depth = 0;
        for (; i < Size(); ++i)
        {
            const char16_t c = At(i);
            // Properties run up to their "}" whatever they hold, so a ">" or "," in them has no
            // effect.
            if (state == UML_STYLE_TEMPLATE_PROPERTIES)
            {
                Style(i, state);
                if (c == u'}')
                    state = UML_STYLE_AFTER_TEMPLATE;
                continue;
            }
            // Has to come before the test for ">": in "T = List<int>, U" the "<" raises depth to 1
            // and the ">" brings it back to 0 without ending the signature. The comma then stands
            // at depth 0 and starts the next parameter. The kinds of bracket are not matched with
            // each other.
            if (state == UML_STYLE_TEMPLATE_DEFAULT && depth > 0)
            {
                if (c == u'(' || c == u'[' || c == u'{' || c == u'<')
                    ++depth;
                else if (c == u')' || c == u']' || c == u'}' || c == u'>')
                    --depth;
                Style(i, state);
                continue;
            }
            if (c == u'>')
            {
                // Without test neither condition can hold, so lexer 61 goes on past every ">" to
                // the end of the text.
                if (state == UML_STYLE_TEMPLATE_OPEN_END || (test && !SignatureClosingTest(i)))
                {
                    Style(i, UML_STYLE_TEMPLATE_OPEN_END);
                    return i;
                }
                Style(i, UML_STYLE_TEMPLATE_CLOSE);
                const char16_t next = At(i + 1);
                // When another ">" follows directly, that one is marked as the signature's end in
                // advance and is not put to the test again.
                state = next == u'{'           ? UML_STYLE_TEMPLATE_PROPERTIES
                        : test && next == u'>' ? UML_STYLE_TEMPLATE_OPEN_END
                                               : UML_STYLE_AFTER_TEMPLATE;
                continue;
            }
            // A comma does not lead back to a parameter from here; it takes the same style as
            // other text after the bracket.
            if (state == UML_STYLE_AFTER_TEMPLATE)
            {
                if (c == u'<')
                    i = Binding(i);
                else if (c == u'{')
                {
                    Style(i, UML_STYLE_TEMPLATE_PROPERTIES);
                    state = UML_STYLE_TEMPLATE_PROPERTIES;
                }
                else
                    Style(i, state);
                continue;
            }
            // Only the first bracket of a default value comes here; while depth is above 0 the
            // nesting rule above takes every unit.
            if (state == UML_STYLE_TEMPLATE_DEFAULT && (c == u'(' || c == u'[' || c == u'{' || c == u'<'))
            {
                ++depth;
                Style(i, state);
            }
            else if (c == u':' && state == UML_STYLE_TEMPLATE_PARAMETER)
            {
                Style(i, UML_STYLE_SEPARATOR);
                state = UML_STYLE_TEMPLATE_TYPE;
            }
            else if (c == u'=' && state != UML_STYLE_TEMPLATE_DEFAULT)
            {
                Style(i, UML_STYLE_SEPARATOR);
                state = UML_STYLE_TEMPLATE_DEFAULT;
            }
            else if (c == u',')
            {
                Style(i, UML_STYLE_SEPARATOR);
                state = UML_STYLE_TEMPLATE_PARAMETER;
            }
            else if (c == u'{')
            {
                Style(i, UML_STYLE_TEMPLATE_PROPERTIES);
                state = UML_STYLE_TEMPLATE_PROPERTIES;
            }
            else
                Style(i, state == UML_STYLE_TEMPLATE_OPEN_END ? UML_STYLE_AFTER_TEMPLATE : state);
        }
        return Size() - 1;
    }

    QoLexerAccessor styler;
    long long start = 0;
    // Positions passed to the methods of this class are indexes into this copy, not document
    // positions.
    std::u16string text;
    std::vector<unsigned char> styles;
};

// Lexer 56 over a scan: one state per unit, the first rule that applies.
class FeatureLexer
{
public:
    FeatureLexer(Scan& scan, const QoLexerKeywords& keywords) : s(scan), keywords(keywords) {}

    void Run()
    {
        for (i = 0; i < s.Size(); ++i)
        {
            // The change waits for the next unit so that the unit ending a token still gets that
            // token's own style. What follows is a parameter or a name, depending on whether the
            // list is open by then.
            if (pending)
            {
                state = inParameters ? UML_STYLE_PARAMETER : UML_STYLE_NAME;
                tokenStart = i;
                pending = false;
            }
            Step();
        }
    }

private:
    // The current unit ends its token: the next one starts a new token.
    void End(int style)
    {
        s.Style(i, style);
        pending = true;
    }
    void Begin(int newState)
    {
        state = newState;
        tokenStart = i;
        s.Style(i, state);
    }

    // The order of the rules matters. Properties and default values come first because they take
    // punctuation that would mean something else outside them, and "[" comes before the type rule
    // so that a multiplicity can follow a type directly.
    void Step()
    {
        const char16_t c = s.At(i), next = s.At(i + 1);
        if (state == UML_STYLE_PROPERTIES)
        {
            c == u'}' ? End(state) : s.Style(i, state);
            return;
        }
        if (state == UML_STYLE_DEFAULT_VALUE)
            return DefaultValue(c);
        // In "a:int=5" nameSeen is still set from "a", as type units leave it alone, and the value
        // starts here. In "a :int=5" the space has cleared it, and the "=" rule in Type starts the
        // value instead.
        if (c == u'=' && nameSeen)
        {
            Begin(UML_STYLE_DEFAULT_VALUE);
            depth = 0;
            inQuotes = false;
            valueHasText = false;
            return;
        }
        if (state == UML_STYLE_MULTIPLICITY)
        {
            c == u']' ? End(state) : s.Style(i, state);
            return;
        }
        if (c == u'[')
            return Begin(UML_STYLE_MULTIPLICITY);
        if (state == UML_STYLE_TYPE)
            return Type(c);
        if (c == u':')
        {
            Begin(UML_STYLE_TYPE);
            depth = 0;
            return;
        }
        if (state == UML_STYLE_STEREOTYPE)
        {
            if (c == uml::RightGuillemet || (c == u'>' && next == u'>'))
            {
                // The first ">" is styled and i moves on to the second, which End then styles as
                // the last unit of the token.
                if (c == u'>')
                    s.Style(i++, state);
                End(state);
            }
            else
                s.Style(i, state);
            return;
        }
        // Spaces before the first name unit leave spaceAfterName unset, so an indented stereotype
        // is still recognised. A "<<" that fails this test can still begin a template signature
        // below.
        if ((c == uml::LeftGuillemet || (c == u'<' && next == u'<')) && !inParameters && !spaceAfterName)
            return Begin(UML_STYLE_STEREOTYPE);
        const bool inName = state == UML_STYLE_NAME || state == UML_STYLE_PARAMETER;
        if (inName && c == u' ')
        {
            End(UML_STYLE_SEPARATOR);
            spaceAfterName = spaceAfterName || nameSeen;
            nameSeen = false;
            return;
        }
        if (inName && c == u'/')
        {
            End(UML_STYLE_DERIVED);
            nameSeen = false;
            return;
        }
        // Has to be set before the keyword test, which may return.
        if (inName && IsNameUnit(c))
            nameSeen = true;
        if (c == u')')
        {
            inParameters = false;
            return End(UML_STYLE_PUNCTUATION);
        }
        if (c == u'(')
        {
            inParameters = true;
            directionFound = false;
            return End(UML_STYLE_PUNCTUATION);
        }
        if (s.PropertiesOpen(i))
            return Begin(UML_STYLE_PROPERTIES);
        if (c == u',' && inParameters)
        {
            directionFound = false;
            return End(UML_STYLE_PUNCTUATION);
        }
        // The lookup waits for the last unit of a word, so that "in" is not found at the start of
        // "index". The word reaches back to the start of the token, and on a match its units,
        // already styled as a name, are styled over.
        if (inName && IsNameUnit(c) && !IsNameUnit(next))
        {
            const std::u16string word = s.Word(tokenStart, i);
            if (!visibilityFound && keywords[0].Contains(word))
            {
                visibilityFound = true;
                s.StyleRun(tokenStart, i, UML_STYLE_VISIBILITY);
                pending = true;
                return;
            }
            if (inParameters && !directionFound && keywords[1].Contains(word))
            {
                directionFound = true;
                s.StyleRun(tokenStart, i, UML_STYLE_DIRECTION);
                pending = true;
                return;
            }
        }
        // Only the first such "<" starts a signature; a later one in a name is styled as part of
        // the name.
        if (c == u'<' && state == UML_STYLE_NAME && !signatureDone)
        {
            signatureDone = true;
            i = s.Signature(i, true);
            pending = true;
            return;
        }
        s.Style(i, state);
    }

    void DefaultValue(char16_t c)
    {
        if (c == u'"')
            inQuotes = !inQuotes;
        // Brackets and commas inside quotes are text, so "f(a=\",\")" keeps its quoted comma in
        // the value.
        if (!inQuotes && c != u'"')
        {
            if (depth == 0 && inParameters && (c == u',' || c == u')'))
            {
                if (c == u')')
                    inParameters = false;
                return End(UML_STYLE_PUNCTUATION);
            }
            // A value that itself begins with "#{" is not taken for properties: the "#" is styled
            // as value text, and the "{" behind it then counts as nesting.
            if (depth == 0 && !inParameters && valueHasText && s.PropertiesOpen(i))
                return Begin(UML_STYLE_PROPERTIES);
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if (c == u')' || c == u']' || c == u'}')
                --depth;
        }
        s.Style(i, state);
        // Blanks and the quote marks themselves do not count as text.
        if (c != u' ' && c != u'\t' && c != u'"')
            valueHasText = true;
    }

    void Type(char16_t c)
    {
        // Spaces and commas within round or curly brackets stay part of the type.
        if (depth == 0 && c == u' ')
            return End(state);
        if (depth == 0 && inParameters && (c == u')' || c == u','))
        {
            // The ")" that ends the last parameter's type closes the list as one after a name does.
            if (c == u')')
                inParameters = false;
            return End(UML_STYLE_PUNCTUATION);
        }
        if (c == u'(' || c == u'{')
            ++depth;
        else if (c == u')' || c == u'}')
            --depth;
        else if (c == u'<')
        {
            // The type ends with its binding; the next unit starts a new token.
            i = s.Binding(i);
            pending = true;
            return;
        }
        else if (c == u'=')
        {
            Begin(UML_STYLE_DEFAULT_VALUE);
            depth = 0;
            inQuotes = false;
            valueHasText = false;
            return;
        }
        s.Style(i, state);
    }

    Scan& s;
    const QoLexerKeywords& keywords;
    // A member, because a step may take several units and move it on itself.
    long long i = 0;
    long long tokenStart = 0;
    int state = UML_STYLE_NAME;
    // Shared by types and default values, which is why it is set to 0 whenever one of them begins.
    int depth = 0;
    bool pending = false;
    bool inParameters = false;
    bool inQuotes = false;
    bool valueHasText = false;
    bool nameSeen = false;
    bool spaceAfterName = false;
    bool visibilityFound = false;
    bool directionFound = false;
    bool signatureDone = false;
};
} // namespace uml
} // namespace

QoLexedRange QoUMLLexers::ColouriseFeature(QoLexerTarget& target, long long start, long long length, int,
                                           const QoLexerKeywords& keywords)
{
    uml::Scan scan(target, start, length);
    uml::FeatureLexer(scan, keywords).Run();
    return scan.Finish();
}

QoLexedRange QoUMLLexers::ColouriseTemplateSignature(QoLexerTarget& target, long long start, long long length,
                                                     int, const QoLexerKeywords&)
{
    uml::Scan scan(target, start, length);
    // The text has no opening bracket of its own to find, so the scan starts at the first unit and
    // covers the whole range; the returned position is not needed.
    scan.Signature(0, false);
    return scan.Finish();
}

QoLexedRange QoUMLLexers::ColouriseBindingList(QoLexerTarget& target, long long start, long long length, int,
                                               const QoLexerKeywords&)
{
    uml::Scan scan(target, start, length);
    const std::u16string& text = scan.text;
    const size_t colon = text.find(u':');
    const size_t bracket = text.find(u'<');
    // In "A : B<T->X>" the colon comes first, so "A" is styled as a name and "B" as a binding. In
    // "B<T->X>" the bracket comes first and "B" is a binding from the start. Without any bracket
    // the text starts as a name.
    int state = bracket != std::u16string::npos && (colon == std::u16string::npos || bracket < colon)
                    ? UML_STYLE_BINDING
                    : UML_STYLE_NAME;
    for (long long i = 0; i < scan.Size(); ++i)
    {
        const char16_t c = scan.At(i);
        if (c == u'<')
            i = scan.Binding(i);
        else if (c == u'-' && scan.At(i + 1) == u'>')
        {
            // This arrow lies outside any bracket, as Binding consumes those within; the target
            // state lasts until the next ":" or ",".
            scan.StyleRun(i, i + 1, UML_STYLE_BINDING_ARROW);
            ++i;
            state = UML_STYLE_BINDING_TARGET;
        }
        else if (c == u':' || c == u',')
        {
            scan.Style(i, UML_STYLE_BINDING_PUNCTUATION);
            state = UML_STYLE_BINDING;
        }
        else
            scan.Style(i, state);
    }
    return scan.Finish();
}
