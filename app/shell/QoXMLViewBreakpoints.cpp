#include "app/shell/QoXMLViewBreakpoints.h"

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
    if ((node->IsElement() || node->IsAttribute()) && node->GetSourceStart() >= 0 &&
        node->GetSourceStart() <= position && position < node->GetSourceEnd())
        found = node;
    const QoXMLDataChildList* children = node->GetChildListConst();
    if (children == nullptr)
        return found;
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
    if (!shown.empty())
        shown.remove_suffix(1);
    if (!shown.empty() && shown.front() == u'<')
        shown.remove_prefix(1);
    QoString result(shown.data(), static_cast<long long>(shown.size()));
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
    std::unique_ptr<MarkwrightXMLBreakpoint> taken = std::move(records[index]);
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
    return taken;
}
