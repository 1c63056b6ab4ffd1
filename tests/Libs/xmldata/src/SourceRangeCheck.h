/*
 * Walks a parsed tree beside the text it came from and collects a message for each place where the
 * two disagree. CheckSourceRanges builds a checker, and CheckRoot steps through the top-level
 * nodes and hands those with a range to Check, which picks the test for the node's kind. Elements
 * and DOCTYPEs call Check again for their children, so the walk goes down the tree by recursion.
 * The methods share the source view, the white space mode and the message list; a failed test adds
 * a message and the walk goes on with the next node where it can.
 */
#pragma once

// Checks that the source text between each node's recorded positions is exactly the markup the node
// stands for: an element from its "<" to the ">" of its end tag, with its attributes inside the start
// tag and its children covering its content without gaps or overlaps (the element's own text being
// the whole content when it has no other children); an attribute as name, "=" and quoted value; a
// text as its text; comments, processing instructions and CDATA sections with their delimiters; the
// XML declaration with its pseudo-attributes; the DOCTYPE with its external ID. Between the children
// of the root only white space may stand. Returns one line per problem found.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace databuildertest
{
// Positions are offsets into the whole source, start included and end excluded. The markup passed
// to the Check methods is a slice of it, so offsets into the markup differ from source positions
// by the node's start, which several methods call base.
class SourceRangeChecker
{
public:
    // The source is kept as a view, not copied, so its characters must outlive the checker. With
    // blanksDropped, white space that has no node of its own is accepted between the children of
    // an element.
    SourceRangeChecker(std::u16string_view source, bool blanksDropped)
        : src(source), blanksDropped(blanksDropped)
    {
    }

    // For a source "<!--x--> <a/>" the comment covers [0,8) and the element [9,13): the gap [8,9)
    // must be blank, and so must the empty rest from 13 to the end.
    void CheckRoot(const QoXMLData* root)
    {
        // End of the last child that had a range. A child without one leaves it unchanged, so the
        // next gap is still measured from the last known position.
        size_t at = 0;
        for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
        {
            const QoXMLData* child = pos->node;
            if (!HasRange(child))
            {
                // Further definitions of one attribute-list declaration share its range.
                if (child->GetKind() != QoXMLDataKind::DefAttlist)
                    Problem(child, "no source range");
                continue;
            }
            // The gap is tested before the child itself, which keeps the messages in source order.
            ExpectBlank(child, at, static_cast<size_t>(child->GetSourceStart()), "before");
            Check(child);
            at = static_cast<size_t>(child->GetSourceEnd());
        }
        ExpectBlank(root, at, src.size(), "after the last child of");
    }

    // Read by CheckSourceRanges after the walk; Problem is the one place that adds to it, and it
    // stops at 20 entries.
    std::vector<std::string> problems;

private:
    static bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
    static std::string Utf8(std::u16string_view text)
    {
        // A view need not end in a zero, so it is copied into a string before its pointer is
        // handed on.
        return QoString(std::u16string(text).c_str()).ToUTF8String();
    }
    // Turns a null pointer into an empty view, since a string_view must not be built from null.
    // The view borrows the node's characters and is good only as long as they are.
    static std::u16string_view View(const char16_t* text)
    {
        return text ? std::u16string_view(text) : std::u16string_view();
    }
    // A negative position means that none was recorded. It has to be ruled out before a cast to
    // size_t, which would turn -1 into a huge offset.
    static bool HasRange(const QoXMLData* node)
    {
        return node->GetSourceStart() >= 0 && node->GetSourceEnd() >= 0;
    }

    // Gives an empty view for a reversed range or one that ends past the source, where substr
    // would throw or take the wrong length. A recorded -1 ends up here too, because the cast makes
    // it larger than any source size.
    std::u16string_view RangeOf(const QoXMLData* node) const
    {
        const size_t start = static_cast<size_t>(node->GetSourceStart());
        const size_t end = static_cast<size_t>(node->GetSourceEnd());
        if (end < start || end > src.size())
            return {};
        return src.substr(start, end - start);
    }

    // Messages read like "kind 'name' [start,end): what". Once 20 are stored, further ones are
    // dropped, so a list of 20 means at least 20 problems.
    void Problem(const QoXMLData* node, const std::string& what)
    {
        if (problems.size() >= 20)
            return;
        std::string where = Utf8(View(node->GetKindName())) + " '" + Utf8(View(node->GetName())) + "' [" +
                            std::to_string(node->GetSourceStart()) + "," +
                            std::to_string(node->GetSourceEnd()) + ")";
        problems.push_back(where + ": " + what);
    }

    // Tests the source positions from "from" up to but not including "to"; equal positions are an
    // empty gap and pass. The word in "where" completes the message, as in "overlaps the node
    // before it".
    void ExpectBlank(const QoXMLData* node, size_t from, size_t to, const char* where)
    {
        if (to < from)
        {
            Problem(node, std::string("overlaps the node ") + where + " it");
            return;
        }
        for (size_t i = from; i < to; ++i)
        {
            if (!IsSpace(src[i]))
            {
                // One message per gap is enough. It quotes up to 40 units from the start of the
                // gap, not from the unit that failed.
                Problem(node, std::string("text other than white space ") + where + " it: '" +
                                  Utf8(src.substr(from, std::min<size_t>(to - from, 40))) + "'");
                return;
            }
        }
    }

    // Returns i unchanged when no white space stands there, and also when i is at or past the end.
    // Callers compare the result with the index they passed to learn whether there was any white
    // space.
    static size_t SkipSpace(std::u16string_view text, size_t i)
    {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        return i;
    }

    // name S? "=" S? quote value quote, from i; the end, or npos.
    static size_t MatchAttribute(std::u16string_view text, size_t i, std::u16string_view name,
                                 std::u16string_view value)
    {
        // Traced for the text a = "x" with name a and value x: the "=" is found at 2, the opening
        // quote at 4, the closing one at 6, and the result is 4 + 1 + 2 = 7, the length of the
        // text. The value is compared as it is spelled in the source.
        if (text.substr(i, name.size()) != name)
            return std::u16string_view::npos;
        i = SkipSpace(text, i + name.size());
        if (i >= text.size() || text[i] != u'=')
            return std::u16string_view::npos;
        i = SkipSpace(text, i + 1);
        if (i >= text.size() || (text[i] != u'"' && text[i] != u'\''))
            return std::u16string_view::npos;
        const char16_t quote = text[i];
        if (text.substr(i + 1, value.size()) != value || i + 1 + value.size() >= text.size() ||
            text[i + 1 + value.size()] != quote)
            return std::u16string_view::npos;
        return i + value.size() + 2;
    }

    // Kinds without a case are accepted untested here; an external ID is one of them, and
    // CheckDoctype looks at it instead.
    void Check(const QoXMLData* node)
    {
        const std::u16string_view markup = RangeOf(node);
        const std::u16string_view name = View(node->GetName());
        const std::u16string_view text = View(node->GetText());
        switch (node->GetKind())
        {
        case QoXMLDataKind::Element:
            CheckElement(node, markup, name, text);
            break;
        case QoXMLDataKind::Attribute:
            // One comparison covers both failures: npos differs from the size of the markup, and a
            // smaller result means that something follows the closing quote.
            if (MatchAttribute(markup, 0, name, text) != markup.size())
                Problem(node, "is not name=\"value\": '" + Utf8(markup) + "'");
            break;
        case QoXMLDataKind::Text:
            if (markup != text)
                Problem(node, "range '" + Utf8(markup) + "' is not the text");
            break;
        case QoXMLDataKind::CData:
            if (markup != u"<![CDATA[" + std::u16string(text) + u"]]>")
                Problem(node, "is not the CDATA section: '" + Utf8(markup) + "'");
            break;
        case QoXMLDataKind::Comment:
            if (markup != u"<!--" + std::u16string(text) + u"-->")
                Problem(node, "is not the comment: '" + Utf8(markup) + "'");
            break;
        case QoXMLDataKind::PI:
            CheckPI(node, markup, name, text);
            break;
        case QoXMLDataKind::XMLDecl:
            CheckXMLDecl(node, markup);
            break;
        case QoXMLDataKind::Doctype:
            CheckDoctype(node, markup, name);
            CheckInternalSubset(node, markup);
            break;
        case QoXMLDataKind::DefElement:
            // The empty text makes CheckDeclaration stop after the name, so the content of element
            // and attribute-list declarations is not compared.
            CheckDeclaration(node, markup, u"<!ELEMENT", name, {});
            break;
        case QoXMLDataKind::DefAttlist:
            CheckDeclaration(node, markup, u"<!ATTLIST", name, {});
            break;
        case QoXMLDataKind::DefEntity:
            CheckDeclaration(node, markup, u"<!ENTITY", name, text);
            break;
        case QoXMLDataKind::DefNotation:
            CheckDeclaration(node, markup, u"<!NOTATION", name, text);
            break;
        default:
            break;
        }
    }

    // keyword S name ... (text) S? ">": the declared name after the keyword, the declaration's text
    // (when given) right before the closing '>'.
    void CheckDeclaration(const QoXMLData* node, std::u16string_view markup, std::u16string_view keyword,
                          std::u16string_view name, std::u16string_view text)
    {
        // An unchanged index means that no white space follows the keyword. The keyword must be
        // compared first: in a markup shorter than it, this index lies past the end and the later
        // substr would throw.
        const size_t at = SkipSpace(markup, keyword.size());
        if (markup.substr(0, keyword.size()) != keyword || at == keyword.size() ||
            markup.substr(at, name.size()) != name || markup.empty() || markup.back() != u'>')
        {
            Problem(node, "is not the declaration of its name: '" + Utf8(markup.substr(0, 60)) + "'");
            return;
        }
        if (text.empty())
            return;
        // Steps back over white space before the ">". In <!ENTITY e "x" > with the quoted "x" as
        // text, end goes from 15 to 14 and the three units from 11 are compared.
        size_t end = markup.size() - 1;
        while (end > 0 && IsSpace(markup[end - 1]))
            --end;
        if (end < text.size() || markup.substr(end - text.size(), text.size()) != text)
            Problem(node, "text is not the end of the declaration: '" + Utf8(markup.substr(0, 60)) + "'");
    }

    void CheckPI(const QoXMLData* node, std::u16string_view markup, std::u16string_view name,
                 std::u16string_view text)
    {
        // The length test, name plus four units for the delimiters, must come before the last
        // substr and the subtraction below, which would otherwise wrap around.
        if (markup.substr(0, 2) != u"<?" || markup.substr(2, name.size()) != name ||
            markup.size() < name.size() + 4 || markup.substr(markup.size() - 2) != u"?>")
        {
            Problem(node, "is not a processing instruction with its target: '" + Utf8(markup) + "'");
            return;
        }
        // What stands between the target and "?>". For <?t d?> this is " d", and the data starts
        // at 1. A rest that does not begin with white space means the target in the source is
        // longer than the node's name.
        const std::u16string_view rest = markup.substr(2 + name.size(), markup.size() - 4 - name.size());
        const size_t data = SkipSpace(rest, 0);
        if ((data == 0 && !rest.empty()) || rest.substr(data) != text)
            Problem(node, "data is not the text: '" + Utf8(markup) + "'");
    }

    void CheckXMLDecl(const QoXMLData* node, std::u16string_view markup)
    {
        // Seven units are the least that hold both "<?xml" and "?>" without sharing any.
        if (markup.substr(0, 5) != u"<?xml" || markup.size() < 7 || markup.substr(markup.size() - 2) != u"?>")
        {
            Problem(node, "is not an XML declaration: '" + Utf8(markup) + "'");
            return;
        }
        // The pseudo-attributes follow each other directly, each with the white space before it.
        size_t at = static_cast<size_t>(node->GetSourceStart()) + 5;
        // These ranges include the leading white space, unlike those of element attributes, so
        // they are tested here and not through Check. In <?xml version="1.0"?> the child covers
        // [5,19), which ends right where the "?>" begins.
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            const QoXMLData* attr = pos->node;
            const std::u16string_view piece = RangeOf(attr);
            if (static_cast<size_t>(attr->GetSourceStart()) != at || piece.empty() || !IsSpace(piece[0]) ||
                MatchAttribute(piece, SkipSpace(piece, 0), View(attr->GetName()), View(attr->GetText())) !=
                    piece.size())
                Problem(attr,
                        "is not ' name=\"value\"' right after the previous part: '" + Utf8(piece) + "'");
            at = static_cast<size_t>(attr->GetSourceEnd());
        }
        const size_t end = static_cast<size_t>(node->GetSourceEnd());
        if (at > end - 2)
            Problem(node, "pseudo-attributes reach into the '?>'");
        else
            ExpectBlank(node, at, end - 2, "before the '?>' of");
    }

    void CheckDoctype(const QoXMLData* node, std::u16string_view markup, std::u16string_view name)
    {
        if (markup.substr(0, 9) != u"<!DOCTYPE" || SkipSpace(markup, 9) == 9 ||
            markup.substr(SkipSpace(markup, 9), name.size()) != name || markup.back() != u'>')
        {
            Problem(node, "is not a DOCTYPE with its name: '" + Utf8(markup.substr(0, 60)) + "'");
            return;
        }
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            const QoXMLData* child = pos->node;
            if (child->GetKind() != QoXMLDataKind::ExternalID)
                continue;
            const std::u16string_view piece = RangeOf(child);
            const std::u16string_view keyword = View(child->GetName());
            // Everything after the keyword and its white space must equal the child's text, so the
            // range has to end exactly with the last literal.
            const size_t literals = SkipSpace(piece, keyword.size());
            if (piece.substr(0, keyword.size()) != keyword || literals == keyword.size() ||
                piece.substr(literals) != View(child->GetText()))
                Problem(child, "is not the keyword and its literals: '" + Utf8(piece) + "'");
        }
    }

    // The items of the internal subset follow each other between '[' and ']' in source order, with
    // only white space between them; further definitions of one attribute-list declaration share its
    // range and have none of their own.
    void CheckInternalSubset(const QoXMLData* node, std::u16string_view markup)
    {
        const size_t base = static_cast<size_t>(node->GetSourceStart());
        // Only a starting value: the first item with a range moves it to just after the "[". A
        // DOCTYPE without such items never needs a "[" at all.
        size_t at = base + markup.size();
        bool inside = false;
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            const QoXMLData* child = pos->node;
            if (child->GetKind() == QoXMLDataKind::ExternalID)
                continue;
            if (!HasRange(child))
            {
                if (child->GetKind() != QoXMLDataKind::DefAttlist)
                    Problem(child, "no source range");
                continue;
            }
            const size_t start = static_cast<size_t>(child->GetSourceStart());
            if (!inside)
            {
                const size_t open = markup.find(u'[');
                if (open == std::u16string_view::npos)
                {
                    Problem(child, "a DOCTYPE child without an internal subset");
                    return;
                }
                at = base + open + 1;
                inside = true;
            }
            ExpectBlank(child, at, start, "before");
            Check(child);
            at = static_cast<size_t>(child->GetSourceEnd());
        }
        if (!inside)
            return;
        // Searches backwards from the last unit of the DOCTYPE, but not past the end of the last
        // item, so a "]" inside an item is not taken for the closing one. In <!DOCTYPE a
        // [<!ELEMENT a ANY>]> it goes from 30 to 29, where the item ends.
        size_t close = base + markup.size() - 1;
        while (close > at && src[close] != u']')
            --close;
        if (close < at || src[close] != u']')
            Problem(node, "the internal subset does not end with ']' after its last item");
        else
            ExpectBlank(node, at, close, "after the last item of the internal subset of");
    }

    void CheckElement(const QoXMLData* node, std::u16string_view markup, std::u16string_view name,
                      std::u16string_view ownText)
    {
        const size_t base = static_cast<size_t>(node->GetSourceStart());
        // The shortest element is <a/>, the name plus three units.
        if (markup.size() < name.size() + 3 || markup[0] != u'<' || markup.substr(1, name.size()) != name ||
            markup.back() != u'>')
        {
            Problem(node, "does not run from '<name' to '>': '" + Utf8(markup.substr(0, 60)) + "'");
            return;
        }
        // Attributes inside the start tag, each after white space.
        size_t at = 1 + name.size();
        // The position is declared outside the loop because it is used further on: it stops at the
        // first child that is not an attribute, where the content begins.
        QoXMLDataChildPos pos = node->BeginChildren();
        for (; !node->IsEnd(pos) && pos->node->IsAttribute(); pos = pos->next)
        {
            const QoXMLData* attr = pos->node;
            if (!HasRange(attr))
            {
                Problem(attr, "no source range");
                return;
            }
            const size_t start = static_cast<size_t>(attr->GetSourceStart()) - base;
            // The first test demands at least one unit of white space. In <a b="1"c="2"> the
            // second attribute starts at 8, just where the first one ends, and is reported.
            if (start <= at || SkipSpace(markup, at) != start)
                Problem(attr, "does not follow the previous part after white space");
            Check(attr);
            at = static_cast<size_t>(attr->GetSourceEnd()) - base;
        }
        at = SkipSpace(markup, at);
        if (markup.substr(at) == u"/>")
        {
            if (!node->IsEnd(pos) || !ownText.empty())
                Problem(node, "an empty-element tag with content");
            return;
        }
        if (at >= markup.size() || markup[at] != u'>')
        {
            Problem(node, "the start tag does not end where the attributes do");
            return;
        }
        const size_t contentStart = at + 1;
        // The end tag: "</" name S? ">".
        size_t end = markup.size() - 1;
        // For <a>x</a > the index goes from 8 back to 7, the three units before it are "</a", and
        // the content is [3,4). The limit below keeps the end tag from reaching into the start
        // tag.
        while (end > contentStart && IsSpace(markup[end - 1]))
            --end;
        if (end < contentStart + name.size() + 2 ||
            markup.substr(end - name.size() - 2, name.size() + 2) != u"</" + std::u16string(name))
        {
            Problem(node, "does not end with its end tag");
            return;
        }
        const size_t contentEnd = end - name.size() - 2;
        if (node->IsEnd(pos))
        {
            if (markup.substr(contentStart, contentEnd - contentStart) != ownText)
                Problem(node, "own text is not the content: '" + Utf8(markup.substr(contentStart, 40)) + "'");
            return;
        }
        if (!ownText.empty())
            Problem(node, "has children and an own text");
        // The children cover the content.
        at = contentStart;
        // Offsets count from the element's start here, so base is added back for ExpectBlank,
        // which works on the whole source. Without blanksDropped each child must start exactly
        // where the one before it ended.
        for (; !node->IsEnd(pos); pos = pos->next)
        {
            const QoXMLData* child = pos->node;
            if (!HasRange(child))
            {
                Problem(child, "no source range");
                return;
            }
            const size_t start = static_cast<size_t>(child->GetSourceStart()) - base;
            if (blanksDropped)
                ExpectBlank(child, base + at, base + start, "before");
            else if (start != at)
                Problem(child, "does not start where the previous part ends");
            Check(child);
            at = static_cast<size_t>(child->GetSourceEnd()) - base;
        }
        if (blanksDropped)
            ExpectBlank(node, base + at, base + contentEnd, "after the last child of");
        else if (at != contentEnd)
            Problem(node, "children do not reach the end tag");
    }

    std::u16string_view src;
    bool blanksDropped;
};

// Returns a copy of the messages, which stays valid after the checker is gone; an empty list means
// that no test failed. The flag must match how the tree was parsed, or white space between
// children is reported or missed.
inline std::vector<std::string> CheckSourceRanges(std::u16string_view source, const QoXMLData* root,
                                                  bool blanksDropped)
{
    SourceRangeChecker checker(source, blanksDropped);
    checker.CheckRoot(root);
    return checker.problems;
}
} // namespace databuildertest
