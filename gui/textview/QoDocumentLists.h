#pragma once

// The lists an editing document keeps beside its text, following the structure the lexers find:
// the tags of the XML lexers, the ranges of the CSS lexer and the words of the XQuery lexer. Each
// lexer refills its part after every styling pass, from the pass's start on.

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "Libs/qocore/QoString.h"

// One tag as the XML lexer reports it. end is the position of its ">", or of the last unit before
// whatever cut it off; -1 counts as still open.
struct TagEntry
{
    int32_t kind = 0;   // 0 start tag, 1 end tag
    int32_t depth = -1; // 0 for the root element
    long long start = -1;
    long long end = -1;
    bool selfClosing = false;

    bool operator==(const TagEntry&) const = default;
};

// One range of the CSS lexer: 24 bytes, the kind in a word of its own.
struct QoRangeEntry
{
    int64_t kind = 0;
    long long start = -1;
    long long end = -1; // -1 counts as open

    bool operator==(const QoRangeEntry&) const = default;
};

// Words ordered by their UTF-16 units.
struct QoStringUnitOrder
{
    bool operator()(const QoString& a, const QoString& b) const;
};
using QoWordSet = std::set<QoString, QoStringUnitOrder>;

class QoDocumentLists
{
public:
    // ---- tag list ----
    void AddTag(const TagEntry& tag) { (holding ? added : tags).push_back(tag); }
    // The first record that contains the position; kind 0, depth -1, start and end -1 when none does.
    TagEntry FindTag(long long position) const;
    // Removes the first record that contains the position.
    void RemoveTag(long long position);
    // Drops the records from the position on; position 0 empties the list.
    void DropTagsFrom(long long position);
    // The nesting depth that a tag after the last record continues from (-1 for an empty list).
    int32_t TagDepthToContinue() const;
    // The list in place.
    const std::deque<TagEntry>& Tags() const { return tags; }
    // Index of the last record whose start lies before the position; -1 when none.
    long long LastTagBefore(long long position) const;
    // Copies the list into the caller's queue; the number of records.
    long long CopyTags(std::deque<TagEntry>& out) const;

    // A pass that restyles a stretch and keeps the records behind it. HoldTagsFrom sets the records
    // from the index on aside, as they are: until EndTagHold the list ends before them for the
    // lexer (DropTagsFrom, TagDepthToContinue and AddTag work on the part before them and on what
    // is added). EndTagHold puts the held records from keepFrom on back after the added ones, each
    // moved by delta, and drops the others. Both are done in place: in the middle of a large text
    // the records behind the pass are half the list, and they are neither copied nor rebuilt.
    void HoldTagsFrom(size_t index);
    size_t HeldTagCount() const { return holding ? tags.size() - holdAt : 0; }
    const TagEntry& HeldTag(size_t i) const { return tags[holdAt + i]; }
    void EndTagHold(size_t keepFrom, long long delta);

    // ---- range list ----
    void AddRange(const QoRangeEntry& range) { ranges.push_back(range); }
    // The first record that contains the position; start and end -1 when none does.
    QoRangeEntry FindRange(long long position) const;
    void RemoveRange(long long position);
    // Drops the records from the position on, and a record that spans it.
    void DropRangesFrom(long long position);
    const std::vector<QoRangeEntry>& Ranges() const { return ranges; }

    // ---- word set ----
    void AddWord(const QoString& word);
    void ClearWords() { words.clear(); }
    // Replaces the caller's set with a copy; the number of words.
    long long CopyWords(QoWordSet& out) const;
    const QoWordSet& Words() const { return words; }

private:
    std::deque<TagEntry> tags;
    // While records are held: they begin at holdAt; the list before them ends at headEnd (the lexer
    // may drop some before the held ones), and the records added since are in added.
    bool holding = false;
    size_t holdAt = 0;
    size_t headEnd = 0;
    std::deque<TagEntry> added;
    std::vector<QoRangeEntry> ranges;
    QoWordSet words;
};
