/*
 * Finds, replaces and bookmarks text with Boost.Regex and ICU, working on a UTF-16 copy of the
 * document. Plain texts and regular expressions alike are translated to Perl syntax, compiled by
 * Matcher, which keeps the last pattern, and run by FindText. The finders above it add the style
 * filter: a match must lie in searchable text, and a regular expression may be shortened until it
 * does. FindNext and FindPrevious select what they find, the range variants only report it.
 * Positions count UTF-16 units, so ReplaceAll converts them before it addresses the component.
 */
#include "gui/textview/ScintillaSearch.h"

#include <algorithm>
#include <cctype>

#include <boost/regex/icu.hpp>
#include <unicode/uchar.h>

#include "gui/textview/ScintillaAccessor.h"

namespace
{
// Characters with a meaning in Perl syntax outside a set; one missing here would act as an
// operator in a plain text search.
bool IsPerlSpecial(char16_t c)
{
    return std::u16string_view(u"\\^$.|?*+()[]{}").find(c) != std::u16string_view::npos;
}

// Makes a character stand for itself: a dot becomes "\.", while a letter is copied unchanged.
void AppendLiteral(std::u16string& out, char16_t c)
{
    if (IsPerlSpecial(c))
        out.push_back(u'\\');
    out.push_back(c);
}

// Kind of text of a style number under the XML lexer (1 to 8).
int KindOfStyle(int style)
{
    // The result is an index into styleFilter, whose slot 0 is not a kind but switches the filter
    // on. Unlisted styles, 0 among them, count as kind 8.
    switch (style)
    {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 5:
        return 2;
    case 3:
        return 3;
    case 4:
    case 8:
        return 4;
    case 9:
    case 10:
        return 5;
    case 11:
    case 12:
        return 6;
    case 13:
        return 7;
    default:
        return 8;
    }
}

bool IsLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}
} // namespace

bool ScintillaIsWordChar(char16_t ch)
{
    // A surrogate unit is half of a character above U+FFFF and cannot be classified alone. It
    // counts as a word character, so no word boundary falls between the two halves.
    return ch == u'_' || (ch < 0xD800 || ch > 0xDFFF ? u_isalnum(UChar32(ch)) != 0 : true);
}

// Turns the editor's syntax into Perl syntax. Here groups are written \( and \), while bare
// parentheses, ?, | and braces are ordinary characters: "\(a+\)?" becomes "(a+)\?".
std::u16string ScintillaTranslatePattern(std::u16string_view pattern, bool regularExpression)
{
    std::u16string out;
    out.reserve(pattern.size() * 2);
    if (!regularExpression)
    {
        // In plain mode all operators are escaped, so "1+1" becomes "1\+1" and finds just that
        // text.
        for (char16_t c : pattern)
            AppendLiteral(out, c);
        return out;
    }
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // The anchors count only at the edges of the pattern: ^ as its first character and $ as
        // its last. In "a^b" the ^ is escaped. A backslash that ends the pattern has nothing to
        // escape and stands for itself.
        const char16_t c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size())
        {
            // The escaped character is consumed here, so it is not seen again as an operator. \<
            // and \> become a word boundary with a look at the side where the word must be. An
            // escape without a branch of its own yields the character itself, so "\b" finds a "b".
            const char16_t n = pattern[++i];
            if (n == u'(' || n == u')')
                out.push_back(n);
            else if (n == u'<')
                out += u"\\b(?=\\w)";
            else if (n == u'>')
                out += u"\\b(?<=\\w)";
            else if ((n >= u'1' && n <= u'9') ||
                     std::u16string_view(u"dDsSwWnrtfvae").find(n) != std::u16string_view::npos)
            {
                // Back references and these letters mean the same in Perl syntax and pass
                // unchanged.
                out.push_back(u'\\');
                out.push_back(n);
            }
            else if (n == u'x' && i + 2 < pattern.size() && std::isxdigit(int(pattern[i + 1])) &&
                     std::isxdigit(int(pattern[i + 2])))
            {
                // Exactly two hex digits are taken. With fewer, as in "\x4", the x is literal and
                // the pattern finds "x4".
                out += u"\\x";
                out.push_back(pattern[++i]);
                out.push_back(pattern[++i]);
            }
            else
                AppendLiteral(out, n);
        }
        else if (c == u'^' && i == 0)
            out.push_back(c);
        else if (c == u'$' && i + 1 == pattern.size())
            out.push_back(c);
        else if (c == u'.' || c == u'*' || c == u'+')
            out.push_back(c);
        else if (c == u'[')
        {
            // The set as it stands, up to its closing bracket; a ] first in it is one of its members.
            size_t j = i + 1;
            if (j < pattern.size() && pattern[j] == u'^')
                ++j;
            if (j < pattern.size() && pattern[j] == u']')
                ++j;
            // An escape is skipped as a pair, so an escaped ] does not end the set: in "[\]a]" the
            // scan goes from 1 to 3 to 4 and stops at the last bracket.
            while (j < pattern.size() && pattern[j] != u']')
                j += pattern[j] == u'\\' && j + 1 < pattern.size() ? 2 : 1;
            // Without a closing bracket the [ is an ordinary character, and translation goes on
            // right after it: "[ab" becomes "\[ab".
            if (j >= pattern.size())
            {
                AppendLiteral(out, c);
                continue;
            }
            out.push_back(u'[');
            for (size_t k = i + 1; k < j; ++k)
            {
                // A [ inside a set is a member, never the start of a class name.
                if (pattern[k] == u'[')
                    out.push_back(u'\\');
                out.push_back(pattern[k]);
                // An escaped pair is copied whole; otherwise a [ that is already escaped would get
                // a second backslash.
                if (pattern[k] == u'\\' && k + 1 < j)
                    out.push_back(pattern[++k]);
            }
            // Matches stay within a line: a negated set never takes a line end.
            if (pattern[i + 1] == u'^')
                out += u"\\r\\n";
            out.push_back(u']');
            // Leaves i on the closing bracket, which the loop's increment then passes.
            i = j;
        }
        else
            AppendLiteral(out, c);
    }
    return out;
}

// The compiled pattern of the last search.
class ScintillaAccessor::Matcher
{
public:
    // Repeated searches with the same pattern and flags reuse the compiled form, and a pattern
    // that failed is not tried again. The pointer refers to the member, so a later call with
    // another pattern changes what it points to. Null means that the pattern does not compile.
    const boost::u32regex* Compile(const std::u16string& pattern, unsigned flags)
    {
        if (m_valid && pattern == m_pattern && flags == m_flags)
            return m_ok ? &m_regex : nullptr;
        m_pattern = pattern;
        m_flags = flags;
        // Set before compiling: if make_u32regex throws, the entry stands as a remembered failure.
        m_valid = true;
        m_ok = false;
        std::u16string perl = ScintillaTranslatePattern(pattern, (flags & SCFIND_REGEXP) != 0);
        boost::regex_constants::syntax_option_type options = boost::regex_constants::perl;
        if ((flags & SCFIND_MATCHCASE) == 0)
            options |= boost::regex_constants::icase;
        try
        {
            const UChar* begin = reinterpret_cast<const UChar*>(perl.data());
            m_regex = boost::make_u32regex(begin, begin + perl.size(), options);
            m_ok = true;
        }
        catch (const boost::regex_error&)
        {
            // A pattern that does not compile finds nothing.
        }
        return m_ok ? &m_regex : nullptr;
    }

private:
    // The pattern as given, before translation; since the translation depends on the flags, both
    // together form the key.
    std::u16string m_pattern;
    unsigned m_flags = 0;
    // Stays false until the first Compile, so that the initial empty pattern and zero flags are
    // not taken for a cached result.
    bool m_valid = false;
    // Whether m_regex belongs to m_pattern; after a failure it does not.
    bool m_ok = false;
    boost::u32regex m_regex;
};

// Matcher is defined in this source alone, so the code that deletes it has to be here, where the
// type is complete.
void ScintillaAccessor::MatcherDelete::operator()(Matcher* matcher) const
{
    delete matcher;
}

// The order of from and to gives the direction. Forwards the first match is returned; backwards
// all matches from the low end are walked and the last one is kept. For "ab" in "abcabc", from 5
// down to 0, the matches at 0 and 3 are seen and 3 to 5 is returned. On failure match is left
// unchanged.
bool ScintillaAccessor::FindText(const QoString& pattern, Sci_Position from, Sci_Position to, Match& match)
{
    if (pattern.IsEmpty())
        return false;
    // Created by the first search and then kept with the accessor.
    if (matcher == nullptr)
        matcher.reset(new Matcher);
    const boost::u32regex* regex = matcher->Compile(std::u16string(pattern.View()), searchFlags);
    if (regex == nullptr)
        return false;
    const std::u16string& text = UnitText();
    const Sci_Position length = Sci_Position(text.size());
    const bool backward = to < from;
    // Positions outside the text are pulled to its edges, so callers may pass one past the end or
    // below zero.
    const Sci_Position lo = std::clamp<Sci_Position>(std::min(from, to), 0, length);
    const Sci_Position hi = std::clamp<Sci_Position>(std::max(from, to), 0, length);
    const UChar* base = reinterpret_cast<const UChar*>(text.data());
    // Forwards the match lies inside [lo, hi); backwards it starts in [lo, hi] and may run on.
    const Sci_Position last = backward ? length : hi;
    // The dot does not take a line break, so ".*" ends with its line.
    boost::match_flag_type flags = boost::match_default | boost::match_not_dot_newline;
    if (last < length)
    {
        // The engine takes the end of its range for the end of the text. If the range stops within
        // a line, $ must not match there, and within a word, no word end may be seen.
        if (!IsLineEnd(text[size_t(last)]))
            flags |= boost::match_not_eol;
        if (ScintillaIsWordChar(text[size_t(last)]))
            flags |= boost::match_not_eow;
    }
    const bool wholeWord = (searchFlags & SCFIND_WHOLEWORD) != 0;
    bool found = false;
    Sci_Position pos = lo;
    // The equality lets an empty match at the very end be found, such as $ on the last line.
    while (pos <= last)
    {
        boost::match_results<const UChar*> what;
        boost::match_flag_type runFlags = flags;
        // Lets the engine look at the character before the start. Otherwise each restart would
        // pass for the beginning of the text, and ^ would match in the middle of a line.
        if (pos > 0)
            runFlags |= boost::match_prev_avail;
        if (!boost::u32regex_search(base + pos, base + last, what, *regex, runFlags))
            break;
        const Sci_Position start = Sci_Position(what[0].first - base);
        const Sci_Position end = Sci_Position(what[0].second - base);
        // Forwards only an empty match may sit at hi itself; backwards hi is still a permitted
        // start.
        if (start > hi || (!backward && start >= hi && end > start))
            break;
        // The neighbours are looked up in the whole text, not in the range. In "concat cat" the
        // "cat" at 3 follows an n and is refused; the one at 7 is accepted.
        const bool wordOk = !wholeWord || ((start == 0 || !ScintillaIsWordChar(text[size_t(start - 1)])) &&
                                           (end >= length || !ScintillaIsWordChar(text[size_t(end)])));
        if (wordOk)
        {
            match.start = start;
            match.end = end;
            match.groups.clear();
            // Group 0 is the whole match. A group that took no part is stored as -1, -1, which
            // ExpandReplacement turns into nothing.
            for (size_t g = 0; g < what.size(); ++g)
                match.groups.emplace_back(what[g].matched ? Sci_Position(what[g].first - base) : -1,
                                          what[g].matched ? Sci_Position(what[g].second - base) : -1);
            found = true;
            if (!backward)
                return true;
        }
        // One past the start, not the end: empty matches still advance, and overlapping ones are
        // seen. Backwards, "aa" in "aaa" therefore gives 1 to 3.
        pos = start + 1;
    }
    return found;
}

bool ScintillaAccessor::IsSearchableAt(Sci_Position pos)
{
    // No filter, or a zero in slot 0, makes all text searchable.
    if (styleFilter == nullptr || styleFilter[0] == 0)
        return true;
    return styleFilter[KindOfStyle(GetStyleAt(pos))] != 0;
}

bool ScintillaAccessor::IsSearchableRange(Sci_Position from, Sci_Position to)
{
    if (styleFilter == nullptr || styleFilter[0] == 0)
        return true;
    // A single excluded position rejects the range; an empty range passes without a look at its
    // style.
    for (Sci_Position pos = from; pos < to; ++pos)
        if (!IsSearchableAt(pos))
            return false;
    return true;
}

// Chooses where a search for "$" begins, so that repeated searches move from line end to line end.
// In "ab\ncd" with the caret at 2, the first line end, e is 3: without rangeRule the result is 3,
// past this line end, and with it 2, so that this very line end can be replaced. The position is
// returned unchanged when regular expressions are off.
Sci_Position ScintillaAccessor::DollarRuleStart(bool rangeRule, Sci_Position caret, bool& noMatch)
{
    noMatch = false;
    if (!IsRegex())
        return caret;
    Sci_Position line = LineFromPosition(caret);
    Sci_Position e = PositionFromLine(line) + LineLength(line);
    // Nothing follows this line, so there is no further line end to move to, and the caller
    // reports no match.
    if (e >= GetTextLength())
    {
        noMatch = true;
        return caret;
    }
    if (rangeRule ? caret < e - 1 : e - 1 > 0)
        return caret + 1;
    return caret;
}

void ScintillaAccessor::SelectMatch(Sci_Position start, Sci_Position end)
{
    OnSearchSelected();
    GotoPos(start);
    EnsurePositionVisible(start);
    // Comes last, because GotoPos drops the selection.
    SetSel(start, end);
}

// A greedy match may run into excluded text, so the range is cut by one unit at a time until the
// match fits. If "a.*" matches 0 to 10 and the text from 7 on is excluded, ends 9 and 8 fail and 7
// is returned. The result is -1 when no shorter end works.
Sci_Position ScintillaAccessor::FindShorterMatchEnd(const QoString& pattern, Sci_Position start,
                                                    Sci_Position end)
{
    for (Sci_Position shorter = end - 1; shorter > start; --shorter)
    {
        Match match;
        if (!FindText(pattern, start, shorter, match))
            return -1;
        if (IsSearchableRange(match.start, match.end))
            return match.end;
    }
    return -1;
}

int ScintillaAccessor::FindNext(const QoString& pattern)
{
    if (pattern.IsEmpty())
        return 0;
    const Sci_Position a = GetSelectionStart();
    const Sci_Position b = GetSelectionEnd();
    // With a selection the search begins one past its start, so a selected match is not found
    // again but one overlapping it can be. With a bare caret it begins at the caret.
    Sci_Position start = std::min(a, b) + 1;
    if (a == b)
    {
        start = a;
        if (pattern == u"$")
        {
            bool noMatch = false;
            start = DollarRuleStart(false, a, noMatch);
            if (noMatch)
                return 0;
        }
    }
    const Sci_Position end = GetTextLength();
    Match match;
    bool found = FindText(pattern, start, end, match);
    while (found)
    {
        if (IsSearchableRange(match.start, match.end))
        {
            SelectMatch(match.start, match.end);
            return 1;
        }
        // Only a regular expression can match a shorter text at the same place; a plain text has a
        // fixed length.
        if (IsRegex())
        {
            Sci_Position shorter = FindShorterMatchEnd(pattern, match.start, match.end);
            if (shorter >= 0)
            {
                SelectMatch(match.start, shorter);
                return 1;
            }
        }
        // The refused match is left by one position, so the loop moves on and ends at the end of
        // the text.
        found = FindText(pattern, match.start + 1, end, match);
    }
    return 0;
}

int ScintillaAccessor::FindPrevious(const QoString& pattern)
{
    if (pattern.IsEmpty())
        return 0;
    Sci_Position selectionStart = GetSelectionStart();
    // One before the selection: with 10 to 13 selected, matches starting at 9 or earlier qualify,
    // even if they reach into it. At position 0 nothing is left to search.
    Sci_Position from = selectionStart < 0 ? GetCurrentPos() - 1 : selectionStart - 1;
    if (from < 0)
        return 0;
    Match match;
    bool found = FindText(pattern, from, 0, match);
    while (found)
    {
        if (IsSearchableRange(match.start, match.end))
        {
            SelectMatch(match.start, match.end);
            return 1;
        }
        if (IsRegex())
        {
            Sci_Position shorter = FindShorterMatchEnd(pattern, match.start, match.end);
            if (shorter >= 0)
            {
                SelectMatch(match.start, shorter);
                return 1;
            }
        }
        // A match at 0 has no position before it.
        if (match.start - 1 < 0)
            break;
        found = FindText(pattern, match.start - 1, 0, match);
    }
    return 0;
}

// Reports a match from the caret on without selecting it, so the caller sets the caret first.
// Equal start and end on entry tell that nothing is selected, which brings in the "$" rule. Unlike
// FindNext it judges the first match alone and does not go on to later ones. After a result of 0
// the two positions must not be used.
int ScintillaAccessor::FindNextRange(const QoString& pattern, Sci_Position& start, Sci_Position& end)
{
    if (pattern.IsEmpty())
        return 0;
    Sci_Position from = GetCurrentPos();
    if (start == end && pattern == u"$")
    {
        bool noMatch = false;
        from = DollarRuleStart(true, from, noMatch);
        if (noMatch)
            return 0;
    }
    Match match;
    if (!FindText(pattern, from, GetTextLength(), match))
        return 0;
    if (IsSearchableRange(match.start, match.end))
    {
        start = match.start;
        end = match.end;
        return 1;
    }
    if (!IsRegex())
        return 0;
    end = FindShorterMatchEnd(pattern, match.start, match.end);
    start = match.start;
    return end >= 0 ? 1 : 0;
}

// The counterpart for the other direction; it starts one before the selection start, so a caller
// that wants the match ending at a position collapses the selection there first.
int ScintillaAccessor::FindPreviousRange(const QoString& pattern, Sci_Position& start, Sci_Position& end)
{
    if (pattern.IsEmpty())
        return 0;
    Sci_Position selectionStart = GetSelectionStart();
    Sci_Position from = selectionStart < 0 ? GetCurrentPos() - 1 : selectionStart - 1;
    if (from < 0)
        return 0;
    Match match;
    if (!FindText(pattern, from, 0, match))
        return 0;
    if (IsSearchableRange(match.start, match.end))
    {
        start = match.start;
        end = match.end;
        return 1;
    }
    if (!IsRegex())
        return 0;
    end = FindShorterMatchEnd(pattern, match.start, match.end);
    start = match.start;
    return end >= 0 ? 1 : 0;
}

// Searches like FindNext but leaves the selection alone and returns the start of the match, or -1.
// The length is written only when there is a match.
Sci_Position ScintillaAccessor::FindFrom(Sci_Position from, Sci_Position to, const QoString& pattern,
                                         Sci_Position& length)
{
    if (pattern.IsEmpty())
        return -1;
    Sci_Position start = std::min(from, to) + 1;
    if (from == to)
    {
        start = from;
        if (pattern == u"$")
        {
            bool noMatch = false;
            start = DollarRuleStart(false, GetCurrentPos(), noMatch);
            if (noMatch)
                return -1;
        }
    }
    const Sci_Position end = GetTextLength();
    Match match;
    bool found = FindText(pattern, start, end, match);
    while (found)
    {
        if (IsSearchableRange(match.start, match.end))
        {
            length = match.end - match.start;
            return match.start;
        }
        if (IsRegex())
        {
            Sci_Position shorter = FindShorterMatchEnd(pattern, match.start, match.end);
            if (shorter >= 0)
            {
                length = shorter - match.start;
                return match.start;
            }
        }
        found = FindText(pattern, match.start + 1, end, match);
    }
    return -1;
}

// Fills in groups and escapes. With groups "ab" and "cd", "\2-\1" gives "cd-ab". The group
// positions index the present unit text, so this has to run before the match is replaced.
std::u16string ScintillaAccessor::ExpandReplacement(const QoString& replacement, const Match& match)
{
    const std::u16string_view text = replacement.View();
    const std::u16string& source = UnitText();
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        // A backslash at the very end has nothing to escape and is copied.
        if (c != u'\\' || i + 1 >= text.size())
        {
            out.push_back(c);
            continue;
        }
        char16_t n = text[++i];
        if (n >= u'0' && n <= u'9')
        {
            // One digit is read, so "\10" is group 1 followed by a zero. A group that is absent or
            // unmatched adds nothing.
            size_t g = size_t(n - u'0');
            if (g < match.groups.size() && match.groups[g].first >= 0)
                out.append(source, size_t(match.groups[g].first),
                           size_t(match.groups[g].second - match.groups[g].first));
            continue;
        }
        switch (n)
        {
        case u'\\':
            out.push_back(u'\\');
            break;
        case u'n':
            out.push_back(u'\n');
            break;
        case u'r':
            out.push_back(u'\r');
            break;
        case u't':
            out.push_back(u'\t');
            break;
        case u'a':
            out.push_back(u'\a');
            break;
        case u'b':
            out.push_back(u'\b');
            break;
        case u'f':
            out.push_back(u'\f');
            break;
        case u'v':
            out.push_back(u'\v');
            break;
        default:
            // An unknown escape keeps its backslash: "\q" stays "\q".
            out.push_back(u'\\');
            out.push_back(n);
        }
    }
    return out;
}

// Returns the inserted length in UTF-16 units after expansion, not the length of the given text
// and not the bytes sent; callers add it to a position to place the caret behind the insertion.
Sci_Position ScintillaAccessor::ReplaceSelectionAsTarget(const char16_t* text, const QoString& pattern)
{
    if (text == nullptr)
        return 0;
    std::u16string replacement(text);
    if (IsRegex())
    {
        // The match is sought again inside the selection, so that its groups are at hand.
        const Sci_Position start = GetSelectionStart();
        const Sci_Position end = GetSelectionEnd();
        Match match;
        // The groups are valid only if the match covers the selection exactly. Otherwise an empty
        // match is used: group references then vanish, while escapes such as \n still work.
        if (!FindText(pattern, start, end, match) || match.start != start || match.end != end)
            match = Match{};
        replacement = ExpandReplacement(QoString(text), match);
    }
    Send(SCI_TARGETFROMSELECTION);
    std::string bytes = qo_scintilla::ToBytes(replacement);
    Send(SCI_REPLACETARGET, bytes.size(), reinterpret_cast<intptr_t>(bytes.data()));
    return Sci_Position(replacement.size());
}

// Walks forward through the text or the selection and returns the number of replacements. Since
// the text changes on the way, the next start and the end are worked out anew after each one.
int ScintillaAccessor::ReplaceAll(const QoString& pattern, const QoString& replacement, bool inSelection)
{
    if (pattern.IsEmpty())
        return 0;
    const bool regex = IsRegex();
    const std::u16string_view patternText = pattern.View();
    const bool dollar = regex && patternText.substr(0, 1) == u"$";
    Sci_Position start = inSelection ? GetSelectionStart() : 0;
    Sci_Position end = inSelection ? GetSelectionEnd() : GetTextLength();
    int count = 0;
    // Opens the group that makes all replacements one undo step; the loop is left only by its
    // condition or a break, so the matching end is reached.
    Send(SCI_BEGINUNDOACTION);
    Match match;
    bool found = FindText(pattern, start, end, match);
    // An empty match at the end (a "$" on the last line) counts too: it inserts there.
    while (found && (match.start < end || (match.start == end && match.end == match.start)))
    {
        Sci_Position next = match.end;
        // An empty match at the end is the last one: what is inserted there would end at the end again.
        const bool atEnd = match.start == end;
        if (IsSearchableAt(match.start))
        {
            std::u16string text =
                regex ? ExpandReplacement(replacement, match) : std::u16string(replacement.View());
            // The end of the word the match starts in, in the text before the replacement.
            Sci_Position wordEnd = match.start;
            {
                const std::u16string& before = UnitText();
                while (wordEnd < Sci_Position(before.size()) && ScintillaIsWordChar(before[size_t(wordEnd)]))
                    ++wordEnd;
            }
            // The replaced range, in the unit text as in the component; the text kept in step.
            UnitText();
            // The unit text is taken out during the change and put back with the same edit
            // applied, which saves reading the whole document again for the next search.
            std::u16string cache = std::move(unitText);
            const Sci_Position from = ToComponent(match.start);
            const Sci_Position to = ToComponent(match.end);
            std::string bytes = qo_scintilla::ToBytes(text);
            Send(SCI_SETTARGETSTART, uintptr_t(from));
            Send(SCI_SETTARGETEND, uintptr_t(to));
            Send(SCI_REPLACETARGET, bytes.size(), reinterpret_cast<intptr_t>(bytes.data()));
            cache.replace(size_t(match.start), size_t(match.end - match.start), text);
            unitText = std::move(cache);
            unitTextValid = true;
            // A match of 3 units replaced by 5 shifts what follows by 2. The next search starts
            // behind the inserted text, so a replacement containing the pattern is not replaced
            // again.
            const Sci_Position shift = Sci_Position(text.size()) - (match.end - match.start);
            next = match.start + Sci_Position(text.size());
            if (dollar)
            {
                // What was inserted stands before the line end, which stays: the next try starts
                // after it, or the same line end would match again.
                const std::u16string& now = UnitText();
                // Both tests together pass a CR LF pair. In "a\r\nb" with ";" inserted at 1, next
                // goes from 2 to 4, the start of the second line.
                if (next < Sci_Position(now.size()) && now[size_t(next)] == u'\r')
                    ++next;
                if (next < Sci_Position(now.size()) && now[size_t(next)] == u'\n')
                    ++next;
            }
            // A word start stays found once: the rest of its word is not searched again.
            if (regex && patternText.substr(0, 2) == u"\\<")
                next = std::max(next, wordEnd + shift);
            // Length and selection have changed with the replacement, so the old end no longer
            // fits.
            end = inSelection ? GetSelectionEnd() : GetTextLength();
            ++count;
        }
        else if (regex && patternText.substr(0, 2) == u"\\<")
        {
            // The word start lies in excluded text: the rest of its word is passed, as after a
            // replacement.
            const std::u16string& now = UnitText();
            while (next < Sci_Position(now.size()) && ScintillaIsWordChar(now[size_t(next)]))
                ++next;
        }
        if (regex && patternText.substr(0, 2) == u"\\>")
            next = std::max(next, match.start + 1);
        // An empty match that was not replaced leaves next where it was; without this step the
        // same match would be found forever.
        if (match.end == match.start && next <= match.start)
            next = match.start + 1;
        if (atEnd || next > end)
            break;
        found = FindText(pattern, next, end, match);
    }
    Send(SCI_ENDUNDOACTION);
    return count;
}

// Counts matches, not lines: two matches in one line add 2 to the result but set one bookmark.
int ScintillaAccessor::BookmarkAll(const QoString& pattern)
{
    if (pattern.IsEmpty())
        return 0;
    const Sci_Position end = GetTextLength();
    int count = 0;
    Sci_Position from = 0;
    Match match;
    while (from <= end && FindText(pattern, from, end, match))
    {
        if (IsSearchableRange(match.start, match.end))
        {
            OnSearchSelected();
            Sci_Position line = LineFromPosition(match.start);
            // Bit 0 of the marker mask is marker 0, the bookmark. The test keeps a line from
            // getting it twice.
            if ((Send(SCI_MARKERGET, uintptr_t(line)) & 1) == 0)
                Send(SCI_MARKERADD, uintptr_t(line), 0);
            ++count;
        }
        from = match.start + 1;
    }
    return count;
}

void ScintillaAccessor::GotoNextBookmark()
{
    // The last argument is a mask, so 1 asks for marker 0. The search starts below the present
    // line and, if it returns a negative line, once more from the top.
    Sci_Position line = Send(SCI_MARKERNEXT, uintptr_t(GetCurrentLine() + 1), 1);
    if (line < 0)
        line = Send(SCI_MARKERNEXT, 0, 1);
    if (line < 0)
        return;
    // The line is made visible before the caret goes there, and centred last, because going to a
    // line may scroll the view.
    EnsureLineVisible(line);
    Send(SCI_GOTOLINE, uintptr_t(line));
    CentreLine(line);
}

void ScintillaAccessor::GotoPreviousBookmark()
{
    Sci_Position line = Send(SCI_MARKERPREVIOUS, uintptr_t(GetCurrentLine() - 1), 1);
    // Wraps round to the last line, found as the line that holds the end of the document. If this
    // fails too, there is no bookmark and the caret stays.
    if (line < 0)
        line = Send(SCI_MARKERPREVIOUS, uintptr_t(Send(SCI_LINEFROMPOSITION, uintptr_t(Send(SCI_GETLENGTH)))),
                    1);
    if (line < 0)
        return;
    EnsureLineVisible(line);
    Send(SCI_GOTOLINE, uintptr_t(line));
    CentreLine(line);
}
