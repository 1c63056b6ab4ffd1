/*
 * Implements the two kinds of breakpoint of the XML views, the list that owns them, and the search
 * for a text breakpoint's new place after an edit. A data breakpoint answers from its node, a text
 * breakpoint from a range and a snapshot of the text there. SetRange renews range, drawn mark and
 * snapshot together, and IsTextUnchanged later compares the snapshot with the view. The converting
 * constructor, GetName and QoReanchorBreakpointRange all rely on a range that runs one unit past
 * the name.
 */
#include "app/shell/QoXMLViewBreakpoints.h"

#include <algorithm>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "app/shell/QoDocument.h"
#include "app/shell/QoXMLTextView.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "resources/resource.h"

namespace
{
// The deepest element or attribute whose source range holds the position.
QoXMLData* NodeAt(QoXMLData* node, long long position)
{
    QoXMLData* found = nullptr;
    // A negative start never matches, and the end is exclusive, so a position where two nodes meet
    // belongs to the second.
    if ((node->IsElement() || node->IsAttribute()) && node->GetSourceStart() >= 0 &&
        node->GetSourceStart() <= position && position < node->GetSourceEnd())
        found = node;
    const QoXMLDataChildList* children = node->GetChildListConst();
    if (children == nullptr)
        return found;
    // Children are searched even when this node's own range misses the position, so a node that is
    // neither element nor attribute still leads to its descendants. A hit below wins over the node
    // itself.
    for (QoXMLDataChildPos at = children->Begin(); at != children->End(); at = at->next)
    {
        if (at->node == nullptr)
            continue;
        if (QoXMLData* inner = NodeAt(at->node, position); inner != nullptr)
            return inner;
    }
    return found;
}
} // namespace

QoString MarkwrightXMLBreakpoint::GetLocation(const QoDocument* document) const
{
    return document != nullptr ? document->GetLocation() : QoString();
}

QoString MarkwrightXMLBreakpoint::GetLocationSuffix(const QoDocument* document) const
{
    QoString suffix(u"  (");
    suffix += GetLocation(document);
    suffix += u')';
    return suffix;
}

// --- data breakpoints ---

int MarkwrightXMLBreakpointData::GetNodeKind() const
{
    return node != nullptr ? node->GetKind() : -1;
}

QoString MarkwrightXMLBreakpointData::GetName() const
{
    return node != nullptr ? QoString(node->GetName()) : QoString();
}

// --- text breakpoints ---

MarkwrightXMLBreakpointText::MarkwrightXMLBreakpointText(QoXMLTextView* view, long long start, long long end)
    : view(view)
{
    SetRange(start, end);
}

MarkwrightXMLBreakpointText::MarkwrightXMLBreakpointText(QoXMLTextView* view,
                                                         const MarkwrightXMLBreakpoint& other)
    : view(view)
{
    setFlags = other.setFlags;
    enabledFlags = other.enabledFlags;
    name = other.name;
    // A text breakpoint is copied field by field without reading this view, so IsTextUnchanged
    // compares the view with the text the source was set on.
    if (other.GetKind() == 1)
    {
        const auto& source = static_cast<const MarkwrightXMLBreakpointText&>(other);
        start = source.start;
        end = source.end;
        markStart = source.markStart;
        markEnd = source.markEnd;
        text = source.text;
        return;
    }
    QoXMLData* node = other.GetNode();
    if (node == nullptr)
    {
        SetRange(0, 0);
        return;
    }
    // The node's name, after the "<" of an element.
    long long from = node->GetSourceStart();
    const char16_t* nodeName = node->GetName();
    // The range covers the name and one unit after it: an element "item" starting at 10 gives [10,
    // 16), five units for "<item" and one more. That last unit makes a lengthened name, such as
    // "items", show up as changed text.
    long long to =
        from + static_cast<long long>(std::char_traits<char16_t>::length(nodeName ? nodeName : u"")) + 1;
    if (node->GetKind() == 4)
        ++to;
    view->AdjustBreakpointRange(from, to);
    SetRange(from, to);
}

void MarkwrightXMLBreakpointText::SetRange(long long newStart, long long newEnd)
{
    start = newStart;
    end = newEnd;
    // The mark starts as the whole range, and the view may then narrow or move it; start and end
    // stay as given.
    markStart = start;
    markEnd = end;
    view->AdjustBreakpointMark(markStart, markEnd);
    text = std::make_shared<const std::u16string>(view->GetRangeText(start, end).View());
}

QoString MarkwrightXMLBreakpointText::GetText() const
{
    return text != nullptr ? QoString(text->c_str(), static_cast<long long>(text->size())) : QoString();
}

bool MarkwrightXMLBreakpointText::IsTextUnchanged() const
{
    const QoString now = view->GetRangeText(start, end);
    const std::u16string_view kept = text != nullptr ? std::u16string_view(*text) : std::u16string_view();
    return now.View() == kept;
}

int MarkwrightXMLBreakpointText::GetNodeKind() const
{
    return text != nullptr && !text->empty() && text->front() == u'<' ? 4 : 5;
}

QoString MarkwrightXMLBreakpointText::GetName() const
{
    std::u16string_view shown = text != nullptr ? std::u16string_view(*text) : std::u16string_view();
    // Drops the unit after the name before the "<" is tested, so a snapshot of one unit yields an
    // empty name.
    if (!shown.empty())
        shown.remove_suffix(1);
    if (!shown.empty() && shown.front() == u'<')
        shown.remove_prefix(1);
    QoString result(shown.data(), static_cast<long long>(shown.size()));
    // The suffix calls the virtual GetLocation, so line and column appear here as well.
    result += GetLocationSuffix(view->GetViewDocument());
    return result;
}

QoXMLData* MarkwrightXMLBreakpointText::GetNode() const
{
    QoDocument* document = view->GetViewDocument();
    QoXMLFileStorageRecord* record = document != nullptr ? document->GetFileRecord() : nullptr;
    QoXMLData* tree = record != nullptr ? record->PeekDocument() : nullptr;
    return tree != nullptr ? NodeAt(tree, markStart) : nullptr;
}

QoString MarkwrightXMLBreakpointText::GetLocation(const QoDocument* document) const
{
    QoString location = MarkwrightXMLBreakpoint::GetLocation(document);
    long line = 0;
    long column = 0;
    view->GetLineAndColumn(markStart, line, column);
    QoString position;
    position.FormatResource(IDS_CARET_POSITION, line, column);
    location += u": ";
    location += position;
    return location;
}

// --- the list ---

void QoXMLViewBreakpoints::RemoveAt(size_t index)
{
    if (index < records.size())
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
}

std::unique_ptr<MarkwrightXMLBreakpoint> QoXMLViewBreakpoints::TakeAt(size_t index)
{
    if (index >= records.size())
        return nullptr;
    // The record is moved out first, so erase destroys only an empty pointer.
    std::unique_ptr<MarkwrightXMLBreakpoint> taken = std::move(records[index]);
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
    return taken;
}

namespace
{
bool IsLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

bool IsTagWhite(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// A "<" that opens an element's start tag (not "<%", "</" or "<[").
bool OpensTag(std::u16string_view text, size_t at)
{
    if (text[at] != u'<')
        return false;
    const char16_t next = at + 1 < text.size() ? text[at + 1] : 0;
    return next != u'%' && next != u'/' && next != u'[';
}
} // namespace

bool QoReanchorBreakpointRange(std::u16string_view text, long long start, long long end, long long& newStart,
                               long long& newEnd)
{
    const size_t size = text.size();
    // One past the old start, so that the backward scans below include the unit at start itself. A
    // text now too short to reach p has no place left.
    const size_t p = static_cast<size_t>(std::max<long long>(0, start + 1));
    if (p > size)
        return false;
    // The line of p: [lineStart, lineEnd).
    size_t lineStart = p;
    while (lineStart > 0 && !IsLineEnd(text[lineStart - 1]))
        --lineStart;
    size_t lineEnd = p;
    while (lineEnd < size && !IsLineEnd(text[lineEnd]))
        ++lineEnd;

    size_t n = std::u16string_view::npos;
    // Starts at p or at the last unit, whichever is lower, because p may equal the size.
    for (size_t i = std::min(p, size == 0 ? 0 : size - 1) + 1; i-- > 0;)
        if (OpensTag(text, i))
        {
            n = i;
            break;
        }
    if (n != std::u16string_view::npos && n < p)
    {
        // An attribute: white space first in the tag or right after a closing quote marks it.
        size_t mark = std::u16string_view::npos;
        char16_t quote = 0;
        bool seenRun = false;
        bool afterQuote = false;
        bool inMarkedRun = false;
        for (size_t i = n + 1; i < p && i < size; ++i)
        {
            const char16_t c = text[i];
            if (quote != 0)
            {
                if (c == quote)
                {
                    quote = 0;
                    afterQuote = true;
                }
                continue;
            }
            if (IsTagWhite(c))
            {
                // Only the first white space in the tag, or one directly after a closing quote,
                // can precede an attribute name. The space in "b =" follows neither and is passed
                // over.
                if (!inMarkedRun && (!seenRun || afterQuote))
                    inMarkedRun = true;
                // Moves on through the run, so mark ends on the white space directly before the
                // name.
                if (inMarkedRun)
                    mark = i;
                seenRun = true;
                afterQuote = false;
                continue;
            }
            inMarkedRun = false;
            afterQuote = false;
            if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u'/' || c == u'<' || c == u'>')
            {
                // Outside quotes these characters end the attribute list, so the breakpoint is not
                // on an attribute and n stays on the "<".
                mark = std::u16string_view::npos;
                break;
            }
        }
        if (mark != std::u16string_view::npos)
            n = mark;
    }
    if (n == std::u16string_view::npos || n < lineStart || n > lineEnd)
    {
        // Forwards to the end of the line.
        n = std::u16string_view::npos;
        for (size_t i = p; i < lineEnd; ++i)
            if (OpensTag(text, i))
            {
                n = i;
                break;
            }
        if (n == std::u16string_view::npos)
            return false;
    }
    size_t nameEnd = n + 1;
    while (nameEnd < lineEnd)
    {
        const char16_t c = text[nameEnd];
        if (c == u'\t' || c == u' ' || c == u'/' || c == u'<' || c == u'=' || c == u'>')
            break;
        ++nameEnd;
    }
    if (nameEnd == n + 1)
        return false;
    // The "<" belongs to the range, the white space before an attribute does not. In text
    // beginning "<a b=" with old range [3, 5), mark is 2, the name ends at 4, and the result is
    // [3, 5) again.
    newStart = static_cast<long long>(text[n] == u'<' ? n : n + 1);
    newEnd = static_cast<long long>(nameEnd) + 1;
    // An empty old range still accepts its own start.
    return newStart >= start && newStart < std::max(end, start + 1);
}
