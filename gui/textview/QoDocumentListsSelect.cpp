/*
 * Finds the place in styled XML text that a path of steps describes, and cuts styled text into
 * runs of one style with their screen points. The path search copies text and styles once, then
 * takes the steps in order: each one searches from where the step before it left off, by style
 * numbers and, to pass over whole elements, by the tag list. The tag list and the styles must
 * therefore describe the same state of the text. The last step's range becomes the selection, and
 * a step that finds nothing ends the walk without one.
 */
#include "gui/textview/QoDocumentListsSelect.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/lexers/QoLexerTarget.h"
#include "gui/textview/lexers/QoXMLLexer.h"

namespace
{
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

struct Range
{
    long long start = 0, end = 0; // [start, end)
};

// The text and its styles read once: node selection walks back and forth over them.
class StyledText
{
public:
    // Units and styles have one entry per text position, so one index serves both.
    explicit StyledText(const QoStyledTextSource& source)
    {
        const long long length = source.GetLength();
        units.resize(static_cast<size_t>(length));
        styles.resize(static_cast<size_t>(length));
        if (length > 0)
        {
            source.GetUnits(0, length, units.data());
            source.GetStyles(0, length, styles.data());
        }
    }

    long long Length() const { return static_cast<long long>(units.size()); }
    char16_t Unit(long long p) const
    {
        // Positions outside the text give a zero unit here and style -1 below, so the loops can
        // look one ahead or one back without a bounds check. A real style is 0 to 31 after the
        // mask and cannot equal -1.
        return p >= 0 && p < Length() ? units[static_cast<size_t>(p)] : u'\0';
    }
    int Style(long long p) const { return p >= 0 && p < Length() ? styles[static_cast<size_t>(p)] & 31 : -1; }
    std::u16string_view Text(Range r) const
    {
        return std::u16string_view(units).substr(static_cast<size_t>(r.start),
                                                 static_cast<size_t>(r.end - r.start));
    }

    // The run of one style that begins at p.
    Range RunAt(long long p) const
    {
        // At or past the end of the text the run is empty; inside the text it holds at least one
        // unit, so a loop that continues at its end moves forward.
        long long e = p;
        while (e < Length() && Style(e) == Style(p))
            ++e;
        return {p, e};
    }

    // The run without white space at its ends.
    Range Trimmed(Range r) const
    {
        // A run of nothing but white space collapses to an empty range at its end, which TextRun
        // uses to recognise a blank run.
        while (r.start < r.end && IsBlank(Unit(r.start)))
            ++r.start;
        while (r.end > r.start && IsBlank(Unit(r.end - 1)))
            --r.end;
        return r;
    }

    // A markup declaration from p: its style-14 units up to the next "<!" outside quoted literals.
    // A document type declaration is styled together with the first declaration of its internal
    // subset; each is a declaration of its own here.
    Range DeclarationAt(long long p) const
    {
        long long e = p;
        bool dq = false, sq = false;
        while (e < Length() && Style(e) == XML_STYLE_DECLARATION)
        {
            const char16_t c = Unit(e);
            // A quote of one kind inside a literal of the other does not count, so the apostrophe
            // in "it's" leaves the literal open until the next double quote. In <!ENTITY e "<!x">
            // the inner "<!" is therefore no new declaration.
            if (c == u'"' && !sq)
                dq = !dq;
            else if (c == u'\'' && !dq)
                sq = !sq;
            else if (c == u'<' && Unit(e + 1) == u'!' && e > p && !dq && !sq)
                break;
            ++e;
        }
        return {p, e};
    }

    // The start of the declaration that holds p.
    long long DeclarationStart(long long p) const
    {
        // Whether a "<!" lies in a literal is known only by reading forward, so this goes back to
        // the start of the whole run and steps through its declarations from there. The test for
        // an empty range keeps the loop from standing still.
        long long s = p;
        while (s > 0 && Style(s - 1) == XML_STYLE_DECLARATION)
            --s;
        // Step over the declarations before p in the same run.
        for (Range r = DeclarationAt(s); r.end <= p && r.end > r.start; r = DeclarationAt(r.end))
            s = r.end;
        return s;
    }

    std::u16string units;
    std::basic_string<unsigned char> styles;
};

// Carries the search position and the last element's name from step to step. Both begin fresh with
// the object, so one walker serves one path; it only refers to the text and the lists, which must
// outlive it.
class PathWalker
{
public:
    PathWalker(const StyledText& text, const QoDocumentLists& lists) : text(text), lists(lists) {}

    QoNodeSelection Walk(const std::vector<QoNodePathStep>& steps)
    {
        QoNodeSelection result;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            const QoNodePathStep& step = steps[i];
            if (step.kind < 1 || step.kind > 15)
                return result; // after the step before it has selected
            // A kind outside 1 to 15 ends the path just as running out of steps does, so the step
            // before it counts as the last one and delivers the selection.
            const bool last = i + 1 == steps.size() || steps[i + 1].kind < 1 || steps[i + 1].kind > 15;
            Range found;
            if (!Apply(step, last, found))
            {
                result.selects = false;
                return result;
            }
            if (last)
            {
                result.selects = true;
                result.start = found.start;
                result.end = found.end;
            }
        }
        // Reached only when every step was applied; a path cut short by a kind out of range
        // returns before this.
        result.found = result.selects;
        return result;
    }

private:
    bool Apply(const QoNodePathStep& step, bool last, Range& found)
    {
        // Kinds 7 and 9 are searched alike. Kind 2 passes the range check in Walk but has no case,
        // so it fails the path.
        switch (step.kind)
        {
        case 1:
            return Element(step, last, found);
        case 3:
            return Attribute(step, step.index, found);
        case 4:
            return AttributeValue(step, found);
        case 5:
            return TextRun(step, found);
        case 6:
            return Counted(step, XML_STYLE_CDATA, found);
        case 7:
        case 9:
            return Counted(step, XML_STYLE_PI, found);
        case 8:
            return Comment(step, found);
        case 10:
            return Declaration(step, u"!ELEMENT", last, found);
        case 11:
            return AttributeList(step, last, found);
        case 12:
            return NameInDeclaration(step, last, found);
        case 13:
            return Declaration(step, u"!ENTITY", last, found);
        case 14:
            return Declaration(step, u"!NOTATION", last, found);
        case 15:
            return Declaration(step, u"!DOCTYPE", last, found);
        default:
            return false;
        }
    }

    // Past the element whose start tag holds p: to after its end tag's ">", or its own end.
    long long SkipElement(long long p) const
    {
        const std::deque<TagEntry>& tags = lists.Tags();
        // With p + 1 a tag that starts exactly at p is found too, so p may be the "<" or a place
        // inside the tag.
        const long long at = lists.LastTagBefore(p + 1);
        if (at < 0 || tags[static_cast<size_t>(at)].kind != 0)
            return p + 1;
        const TagEntry& open = tags[static_cast<size_t>(at)];
        // An open tag has end -1, so the maximum with p + 1 keeps the caller's loop moving
        // forward.
        if (open.selfClosing)
            return std::max(p + 1, open.end + 1);
        // The end tag carries the depth of its start tag, so deeper tags are passed over. In
        // <a><b/></a> the search for a, depth 0, passes b at depth 1, meets the end tag at 7 to 10
        // and returns 11. A tag of smaller depth first means the element was never closed.
        for (size_t i = static_cast<size_t>(at) + 1; i < tags.size(); ++i)
        {
            if (tags[i].depth < open.depth)
                break;
            if (tags[i].kind == 1 && tags[i].depth == open.depth)
                return std::max(p + 1, tags[i].end + 1);
        }
        // An element left open runs to the end of the text.
        return text.Length();
    }

    // Takes the element name with the given zero-based index among the matches from scan on; an
    // empty step name matches any element. For name a and index 1 in <a/><b/><a/>, the first a
    // lowers left to 0, b is passed over and the second a is found.
    bool Element(const QoNodePathStep& step, bool last, Range& found)
    {
        int left = step.index;
        for (long long p = scan; p < text.Length();)
        {
            if (text.Style(p) != XML_STYLE_ELEMENT)
            {
                ++p;
                continue;
            }
            const Range run = text.RunAt(p);
            const Range name = text.Trimmed(run);
            const bool match =
                step.name.IsEmpty() || text.Text(name) == std::u16string_view(step.name.c_str());
            if (match && left == 0)
            {
                // Kept even when more steps follow, since TextRun falls back to this name.
                element = name;
                if (last)
                    found = name;
                else
                    scan = run.end;
                return true;
            }
            if (match)
                --left;
            // Passing over the whole element keeps the elements nested in it from being counted.
            p = SkipElement(p);
        }
        return false;
    }

    // The (index + 1)-th attribute name of the current start tag equal to the step's name.
    bool Attribute(const QoNodePathStep& step, int index, Range& found)
    {
        // The first unit in the tag style, such as the closing ">", ends the search, so attributes
        // of later elements are not reached.
        for (long long p = scan; p < text.Length() && text.Style(p) != XML_STYLE_TAG;)
        {
            if (text.Style(p) != XML_STYLE_ATTRIBUTE)
            {
                ++p;
                continue;
            }
            const Range run = text.RunAt(p);
            // The index is lowered only when the name is equal, because the right side of the &&
            // is not evaluated otherwise. The run may hold white space around the name, hence the
            // trimming.
            if (text.Text(text.Trimmed(run)) == std::u16string_view(step.name.c_str()) && index-- == 0)
            {
                found = text.Trimmed(run);
                scan = run.end;
                return true;
            }
            p = run.end;
        }
        return false;
    }

    bool AttributeValue(const QoNodePathStep& step, Range& found)
    {
        // Only index 0 is accepted; the attribute is then looked up by name alone.
        if (step.index != 0 || !Attribute(step, 0, found))
            return false;
        // "=", the quotes and white space; a name of another attribute ends the search.
        long long p = found.end;
        // The search starts behind the trimmed name, so white space still in the attribute style
        // has to be stepped over as well. With "=" and the quotes in the operator style, id="7"
        // moves p from 2 to 4 and selects the 7; id="" has no value unit, and id stays selected.
        while (p < text.Length() && (text.Style(p) == XML_STYLE_ATTRIBUTE_OP ||
                                     (text.Style(p) == XML_STYLE_ATTRIBUTE && IsBlank(text.Unit(p)))))
            ++p;
        if (p < text.Length() && text.Style(p) == XML_STYLE_ATTRIBUTE_VALUE)
            found = text.RunAt(p);
        // Without a value the name stays selected.
        scan = found.end;
        return true;
    }

    // Past a comment, processing instruction or CDATA section that begins at p.
    long long SkipConstruct(long long p) const
    {
        const int style = text.Style(p);
        if (style == XML_STYLE_COMMENT_DELIM || style == XML_STYLE_COMMENT)
        {
            // Steps over the four units of "<!--", as the 9 below does for "<![CDATA[". The
            // closing ">" must have the delimiter style, so "->" inside the comment's own text
            // does not end it. An unclosed construct runs to the end of the text, which the
            // minimum enforces.
            long long e = p + 4;
            while (e < text.Length() && !(text.Style(e) == XML_STYLE_COMMENT_DELIM && text.Unit(e) == u'>' &&
                                          text.Unit(e - 1) == u'-'))
                ++e;
            return std::min(e + 1, text.Length());
        }
        if (style == XML_STYLE_CDATA_DELIM || style == XML_STYLE_CDATA)
        {
            long long e = p + 9;
            while (e < text.Length() && !(text.Style(e) == XML_STYLE_CDATA_DELIM && text.Unit(e) == u'>' &&
                                          text.Unit(e - 1) == u']'))
                ++e;
            return std::min(e + 1, text.Length());
        }
        return text.RunAt(p).end;
    }

    // Never fails: when the element is self-closing or has no text run with the wanted index, the
    // element's name is selected instead. It first finds the end of the start tag and then counts
    // the content runs up to the next end tag.
    bool TextRun(const QoNodePathStep& step, Range& found)
    {
        long long p = scan;
        // To the end of the current start tag.
        for (; p < text.Length(); ++p)
        {
            // A "/" in the tag style marks a self-closing tag, which has no text.
            if (text.Style(p) == XML_STYLE_TAG && text.Unit(p) == u'/')
            {
                found = element;
                return true;
            }
            if (text.Style(p) == XML_STYLE_TAG && text.Unit(p) == u'>')
                break;
        }
        int left = step.index;
        for (++p; p < text.Length();)
        {
            const int style = text.Style(p);
            if (style == XML_STYLE_END_TAG)
                break;
            // A child is passed over with its end tag, so its text is not counted and its end tag
            // does not stop the loop.
            if (style == XML_STYLE_TAG && text.Unit(p) == u'<')
            {
                p = SkipElement(p);
                continue;
            }
            if (style == XML_STYLE_CONTENT)
            {
                const Range run = text.RunAt(p);
                const bool blank = text.Trimmed(run).start == run.end;
                const int next = text.Style(run.end);
                // White space before a child element, a comment or a processing instruction is
                // treated as layout and not counted; before the end tag it counts as text. In <a>
                // <b/>x</a> index 0 therefore selects x.
                if (blank && ((next == XML_STYLE_TAG && text.Unit(run.end) == u'<') ||
                              next == XML_STYLE_COMMENT_DELIM || next == XML_STYLE_PI))
                {
                    p = run.end;
                    continue;
                }
                if (left-- == 0)
                {
                    found = run;
                    scan = run.end;
                    return true;
                }
                p = run.end;
                continue;
            }
            // A comment, CDATA section or processing instruction is passed in one go; other styles
            // move on by one unit.
            p = style == XML_STYLE_COMMENT_DELIM || style == XML_STYLE_CDATA_DELIM || style == XML_STYLE_PI
                    ? SkipConstruct(p)
                    : p + 1;
        }
        found = element;
        return true;
    }

    // Counts whole runs of the style from scan to the end of the text. Two constructs count
    // separately only when a unit of another style lies between them.
    bool Counted(const QoNodePathStep& step, int style, Range& found)
    {
        int left = step.index;
        for (long long p = scan; p < text.Length();)
        {
            if (text.Style(p) != style)
            {
                ++p;
                continue;
            }
            const Range run = text.RunAt(p);
            if (left-- == 0)
            {
                found = run;
                scan = run.end;
                return true;
            }
            p = run.end;
        }
        return false;
    }

    bool Comment(const QoNodePathStep& step, Range& found)
    {
        int left = step.index;
        for (long long p = scan; p < text.Length(); ++p)
        {
            // Only the "<" that opens a comment is of interest; the other delimiter units are
            // passed over.
            if (text.Style(p) != XML_STYLE_COMMENT_DELIM || text.Unit(p) != u'<')
                continue;
            const long long end = SkipConstruct(p);
            if (left-- == 0)
            {
                found = {p, end};
                scan = end;
                return true;
            }
            // The loop's own increment then continues exactly behind the comment.
            p = end - 1;
        }
        return false;
    }

    // Whole-word occurrences of name in the range, the index-th.
    bool FindWord(Range in, std::u16string_view name, int& left, Range& found) const
    {
        if (name.empty())
            return false;
        const std::u16string_view body = text.Text(in);
        for (size_t at = body.find(name); at != std::u16string_view::npos; at = body.find(name, at + 1))
        {
            const size_t after = at + name.size();
            if (at == 0 || !IsBlank(body[at - 1]) || after >= body.size() || !IsBlank(body[after]))
                continue;
            if (left-- == 0)
            {
                found = {in.start + static_cast<long long>(at), in.start + static_cast<long long>(after)};
                return true;
            }
        }
        return false;
    }

    bool Declaration(const QoNodePathStep& step, std::u16string_view keyword, bool last, Range& found)
    {
        int left = step.index;
        for (long long p = scan; p < text.Length();)
        {
            if (text.Style(p) != XML_STYLE_DECLARATION)
            {
                ++p;
                continue;
            }
            const Range decl = text.DeclarationAt(p);
            const std::u16string_view body = text.Text(decl);
            // FindWord runs only for a declaration with the keyword, so names in other kinds of
            // declaration do not lower the count. The search from index 1 skips the leading "<".
            if (body.size() > 1 && body.find(keyword, 1) != std::u16string_view::npos &&
                FindWord(decl, std::u16string_view(step.name.c_str()), left, found))
            {
                if (!last)
                    scan = keyword == u"!DOCTYPE" ? found.end : found.end - 1;
                return true;
            }
            p = decl.end;
        }
        return false;
    }

    bool AttributeList(const QoNodePathStep& step, bool last, Range& found)
    {
        int left = step.index;
        for (long long p = scan; p < text.Length();)
        {
            if (text.Style(p) != XML_STYLE_DECLARATION)
            {
                ++p;
                continue;
            }
            const Range decl = text.DeclarationAt(p);
            const std::u16string_view body = text.Text(decl);
            // Counts the declarations themselves; the step's name plays no part, and the whole
            // declaration is selected.
            if (body.size() > 1 && body.find(u"!ATTLIST", 1) != std::u16string_view::npos && left-- == 0)
            {
                found = decl;
                if (!last)
                    scan = std::max(0LL, decl.start - 2);
                return true;
            }
            p = decl.end;
        }
        return false;
    }

    bool NameInDeclaration(const QoNodePathStep& step, bool last, Range& found)
    {
        // The declaration at the scan position; one that ends there (its ">") counts as passed.
        long long p = scan;
        if (text.Style(p) == XML_STYLE_DECLARATION &&
            !(text.Unit(p) == u'>' && text.Style(p + 1) != XML_STYLE_DECLARATION))
            p = text.DeclarationStart(p);
        else
            for (++p; p < text.Length() && text.Style(p) != XML_STYLE_DECLARATION;)
                ++p;
        if (p >= text.Length())
            return false;
        int left = step.index;
        // The whole declaration is searched again each time, so the index counts from its
        // beginning and not from scan.
        if (!FindWord(text.DeclarationAt(p), std::u16string_view(step.name.c_str()), left, found))
            return false;
        if (!last)
            scan = found.end;
        return true;
    }

    const StyledText& text;
    const QoDocumentLists& lists;
    // Where the next step starts searching; a step that fails leaves it unchanged.
    long long scan = 0;
    Range element; // the name of the element the last element step found
};
} // namespace

QoNodeSelection SelectNodeByPath(const QoStyledTextSource& source, const QoDocumentLists& lists,
                                 const QoNodePathRequest& request)
{
    QoNodeSelection result;
    // A given position is returned as the selection without reading the text or comparing it with
    // the text's length.
    if (request.position != -1)
    {
        result.found = result.selects = true;
        result.start = request.position;
        result.end = request.position + request.length;
        return result;
    }
    if (request.steps.empty())
        return result;
    const StyledText text(source);
    return PathWalker(text, lists).Walk(request.steps);
}

// Line breaks belong to no run, and a run also ends where the style changes or, with wrapped set,
// where the text moves to another screen line. Without wrapped, pointOf is asked only at the start
// of a run; with it, for nearly every character.
long long CollectStyleRuns(const QoStyledTextSource& source, std::vector<QoStyleRun>& runs, bool wrapped,
                           const std::function<QoRunPoint(long long position)>& pointOf)
{
    runs.clear();
    const long long length = source.GetLength();
    std::u16string units(static_cast<size_t>(length), u'\0');
    std::basic_string<unsigned char> styles(static_cast<size_t>(length), 0);
    if (length > 0)
    {
        source.GetUnits(0, length, units.data());
        source.GetStyles(0, length, styles.data());
    }
    long long runStart = -1;
    QoStyleRun open;
    // Stores the open run up to end, if there is one, and marks that none is open. The style and
    // point in open stay as they were.
    auto close = [&](long long end)
    {
        if (runStart >= 0 && end > runStart)
        {
            open.text = QoString(units.c_str() + runStart, end - runStart);
            runs.push_back(open);
        }
        runStart = -1;
    };
    for (long long i = 0; i < length; ++i)
    {
        const char16_t c = units[static_cast<size_t>(i)];
        if (c == u'\r' || c == u'\n')
        {
            close(i);
            continue;
        }
        // The second unit of a pair belongs to its character.
        if (c >= 0xDC00 && c <= 0xDFFF && i > 0 && units[static_cast<size_t>(i) - 1] >= 0xD800 &&
            units[static_cast<size_t>(i) - 1] <= 0xDBFF && runStart >= 0)
            continue;
        const int style = styles[static_cast<size_t>(i)] & 31;
        QoRunPoint point;
        // After a line break open still holds the old style, so runStart has to show that a run is
        // really open before the styles are compared.
        if (runStart >= 0 && style == open.style)
        {
            if (!wrapped)
                continue;
            point = pointOf(i);
            // The same y means the same screen line. If "def" of "abcdef" wraps to y 16, the runs
            // are "abc" at 0 and "def" at 16.
            if (point.y == open.y)
                continue;
        }
        else
        {
            point = pointOf(i);
        }
        // The old run must be stored before its style and point are overwritten.
        close(i);
        runStart = i;
        open.style = style;
        open.x = point.x;
        open.y = point.y;
    }
    // Text that does not end in a line break leaves its last run open.
    close(length);
    return static_cast<long long>(runs.size());
}
