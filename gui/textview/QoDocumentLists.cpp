/*
 * Keeps tags and ranges as records sorted by their start, and words as an ordered set, for lookup
 * by text position and for cutting off everything from a position on. Cutting by halving and
 * finding the last tag before a position rely on that order, so records must be added in text
 * order. During a hold the tag deque keeps its old records while new ones gather in a second
 * deque, until EndTagHold joins the two.
 */
#include "gui/textview/QoDocumentLists.h"

#include <algorithm>
#include <string_view>

namespace
{
std::u16string_view Units(const QoString& s)
{
    return std::u16string_view(s.c_str(), static_cast<size_t>(s.GetLength()));
}

// Both ends are inclusive: a record from 10 to 14 contains 10 and 14 but not 15. One with end -1
// contains every position from its start on.
template <class Entry> bool Contains(const Entry& e, long long position)
{
    return e.start <= position && (e.end >= position || e.end == -1);
}
} // namespace

bool QoStringUnitOrder::operator()(const QoString& a, const QoString& b) const
{
    // Compares unit by unit, so case counts and "B" sorts before "a".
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
    // Records are in text order: the first one at or after the position, found by halving, and all
    // after it go at once.
    const auto before = [&](const TagEntry& t) { return t.start < position; };
    // The added records lie behind the head, so the head shrinks only once none of them is left.
    // Only headEnd moves; erasing from tags here would shift the held records away from holdAt.
    if (holding)
    {
        added.erase(std::partition_point(added.begin(), added.end(), before), added.end());
        if (added.empty())
            headEnd = size_t(std::partition_point(tags.begin(), tags.begin() + std::ptrdiff_t(headEnd), before) -
                             tags.begin());
        return;
    }
    if (position <= 0)
    {
        tags.clear();
        return;
    }
    tags.erase(std::partition_point(tags.begin(), tags.end(), before), tags.end());
}

int32_t QoDocumentLists::TagDepthToContinue() const
{
    const TagEntry* last = nullptr;
    if (holding)
        last = !added.empty() ? &added.back() : headEnd > 0 ? &tags[headEnd - 1] : nullptr;
    else if (!tags.empty())
        last = &tags.back();
    if (last == nullptr)
        return -1;
    // After an open start tag of depth 2 the answer is 2; after an end tag or a self-closing tag
    // of depth 2 it is 1, the parent's depth. A closed root gives -1, as an empty list does.
    return last->kind == 0 && !last->selfClosing ? last->depth : last->depth - 1;
}

void QoDocumentLists::HoldTagsFrom(size_t index)
{
    // A hold still running is ended first with all its records kept, so index counts in the joined
    // list.
    if (holding)
        EndTagHold(0, 0);
    holding = true;
    holdAt = headEnd = std::min(index, tags.size());
    added.clear();
}

void QoDocumentLists::EndTagHold(size_t keepFrom, long long delta)
{
    if (!holding)
        return;
    holding = false;
    // The records between the list's part before the held ones and the kept ones give way to the
    // added ones; the deque moves the shorter side when their numbers differ.
    const size_t from = headEnd;
    // The slots from headEnd up to here are replaced. With 10 tags, holdAt 4, headEnd 3 and
    // keepFrom 2 this is 6, a gap of 3; 5 added records need 2 more slots, fill 3 to 7, and the
    // kept ones then begin at 8.
    const size_t to = holdAt + std::min(keepFrom, tags.size() - holdAt);
    const size_t count = added.size();
    if (count > to - from)
        tags.insert(tags.begin() + std::ptrdiff_t(to), count - (to - from), TagEntry());
    else if (count < to - from)
        tags.erase(tags.begin() + std::ptrdiff_t(from + count), tags.begin() + std::ptrdiff_t(to));
    std::copy(added.begin(), added.end(), tags.begin() + std::ptrdiff_t(from));
    added.clear();
    if (delta != 0)
        for (auto it = tags.begin() + std::ptrdiff_t(from + count); it != tags.end(); ++it)
        {
            it->start += delta;
            // An end of -1 marks an open tag and must not be shifted.
            if (it->end >= 0)
                it->end += delta;
        }
}

long long QoDocumentLists::LastTagBefore(long long position) const
{
    // Records are in text order, so their starts ascend.
    auto it =
        std::partition_point(tags.begin(), tags.end(), [&](const TagEntry& t) { return t.start < position; });
    // With starts 0, 5 and 9, position 5 gives index 0 and position 6 gives 1; a caller that wants
    // a tag starting at p included passes p + 1.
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
