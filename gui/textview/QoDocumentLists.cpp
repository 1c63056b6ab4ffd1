#include "gui/textview/QoDocumentLists.h"

#include <algorithm>
#include <string_view>

namespace
{
std::u16string_view Units(const QoString& s)
{
    return std::u16string_view(s.c_str(), static_cast<size_t>(s.GetLength()));
}

template <class Entry> bool Contains(const Entry& e, long long position)
{
    return e.start <= position && (e.end >= position || e.end == -1);
}
} // namespace

bool QoStringUnitOrder::operator()(const QoString& a, const QoString& b) const
{
    return Units(a) < Units(b);
}

TagEntry QoDocumentLists::FindTag(long long position) const
{
    for (const TagEntry& tag : tags)
        if (Contains(tag, position))
            return tag;
    return TagEntry();
}

void QoDocumentLists::RemoveTag(long long position)
{
    auto it =
        std::find_if(tags.begin(), tags.end(), [&](const TagEntry& t) { return Contains(t, position); });
    if (it != tags.end())
        tags.erase(it);
}

void QoDocumentLists::DropTagsFrom(long long position)
{
    if (position <= 0)
    {
        tags.clear();
        return;
    }
    // Records are in text order: the first one at or after the position, found by halving, and all
    // after it go at once (in the middle of a large text every key drops half the list).
    tags.erase(std::partition_point(tags.begin(), tags.end(), [&](const TagEntry& t) { return t.start < position; }),
               tags.end());
}

int32_t QoDocumentLists::TagDepthToContinue() const
{
    if (tags.empty())
        return -1;
    const TagEntry& last = tags.back();
    return last.kind == 0 && !last.selfClosing ? last.depth : last.depth - 1;
}

long long QoDocumentLists::LastTagBefore(long long position) const
{
    // Records are in text order, so their starts ascend.
    auto it =
        std::partition_point(tags.begin(), tags.end(), [&](const TagEntry& t) { return t.start < position; });
    return static_cast<long long>(it - tags.begin()) - 1;
}

long long QoDocumentLists::CopyTags(std::deque<TagEntry>& out) const
{
    out = tags;
    return static_cast<long long>(out.size());
}

QoRangeEntry QoDocumentLists::FindRange(long long position) const
{
    for (const QoRangeEntry& range : ranges)
        if (Contains(range, position))
            return range;
    return QoRangeEntry();
}

void QoDocumentLists::RemoveRange(long long position)
{
    auto it = std::find_if(ranges.begin(), ranges.end(),
                           [&](const QoRangeEntry& r) { return Contains(r, position); });
    if (it != ranges.end())
        ranges.erase(it);
}

void QoDocumentLists::DropRangesFrom(long long position)
{
    if (position <= 0)
    {
        ranges.clear();
        return;
    }
    while (!ranges.empty())
    {
        const QoRangeEntry& last = ranges.back();
        if (last.start >= position)
        {
            ranges.pop_back();
            continue;
        }
        // A range that spans the position goes too; nothing before it can reach further.
        if (Contains(last, position))
            ranges.pop_back();
        break;
    }
}

void QoDocumentLists::AddWord(const QoString& word)
{
    if (!word.IsEmpty())
        words.insert(word);
}

long long QoDocumentLists::CopyWords(QoWordSet& out) const
{
    out = words;
    return static_cast<long long>(out.size());
}
