#pragma once

// Pieces the program's smaller lexers share: keyword lists as the configuration gives them (words
// separated by white space) and the per-line fold words that every fold routine writes.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gui/textview/lexers/QoLexerTarget.h"

class QoLexerWordList
{
public:
    QoLexerWordList() = default;
    explicit QoLexerWordList(std::u16string_view words) { Set(words); }

    void Set(std::u16string_view words)
    {
        entries.clear();
        size_t i = 0;
        while (i < words.size())
        {
            while (i < words.size() && IsSeparator(words[i]))
                ++i;
            const size_t from = i;
            while (i < words.size() && !IsSeparator(words[i]))
                ++i;
            if (i > from)
                entries.emplace(words.substr(from, i - from));
        }
    }
    bool Contains(std::u16string_view word) const
    {
        return entries.find(std::u16string(word)) != entries.end();
    }
    // Letters A-Z compared as a-z; the list's own words are lowered once.
    bool ContainsIgnoringCase(std::u16string_view word) const
    {
        if (lowered.size() != entries.size() && !entries.empty())
        {
            lowered.clear();
            for (const std::u16string& w : entries)
                lowered.insert(Lower(w));
        }
        return lowered.find(Lower(word)) != lowered.end();
    }
    bool Empty() const { return entries.empty(); }

    static std::u16string Lower(std::u16string_view word)
    {
        std::u16string out(word);
        for (char16_t& c : out)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        return out;
    }

private:
    static bool IsSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

    std::set<std::u16string> entries;
    mutable std::set<std::u16string> lowered;
};

// The keyword lists of one lexer, by index; a list the caller did not give is empty.
class QoLexerKeywords
{
public:
    QoLexerKeywords() = default;
    QoLexerKeywords(std::initializer_list<std::u16string_view> lists)
    {
        for (std::u16string_view words : lists)
            this->lists.emplace_back(words);
    }
    void Set(size_t index, std::u16string_view words)
    {
        if (lists.size() <= index)
            lists.resize(index + 1);
        lists[index].Set(words);
    }
    const QoLexerWordList& operator[](size_t index) const
    {
        static const QoLexerWordList none;
        return index < lists.size() ? lists[index] : none;
    }

private:
    std::vector<QoLexerWordList> lists;
};

// The fold words of the lines from the one holding a position on: the line's own level in the low
// 16 bits, the level the next line starts with in the high 16 bits, the blank-line and header flags.
class QoFoldLines
{
public:
    static constexpr int32_t Base = 0x400;
    static constexpr int32_t NumberMask = 0x0FFF;
    static constexpr int32_t WhiteFlag = 0x1000;
    static constexpr int32_t HeaderFlag = 0x2000;

    QoFoldLines(QoLexerTarget& target, long long position)
        : target(target), foldCompact(target.GetProperty("fold.compact", 1) != 0)
    {
        line = target.GetLineOfPosition(std::clamp(position, 0LL, target.GetLength()));
        level = line > 0 ? (target.GetFoldLevel(line - 1) >> 16) & 0xFFFF : Base;
        minimum = level;
    }

    // Where the fold pass starts: whole lines, so the units of the first line before the position count.
    long long LineStart() const { return target.GetLineStart(line); }

    void Open()
    {
        minimum = std::min(minimum, level);
        ++level;
    }
    void Close() { --level; }
    // Counts a unit towards the line's visible units.
    void See(char16_t u)
    {
        if (!(u == u' ' || (u >= u'\t' && u <= u'\r')))
            ++visible;
    }
    static bool IsLineEnd(char16_t u, char16_t next) { return (u == u'\r' && next != u'\n') || u == u'\n'; }

    // Writes the current line's word and goes on to the next line.
    void EndLine()
    {
        Write();
        ++line;
    }
    // Writes the word of the line the pass ends in.
    void Finish() { Write(); }

private:
    void Write()
    {
        // Levels stay inside the number field, so that deep nesting cannot set the flags.
        const int32_t lo = std::clamp(minimum, 0, NumberMask);
        const int32_t hi = std::clamp(level, 0, NumberMask);
        int32_t word = hi << 16 | lo;
        if (visible == 0 && foldCompact)
            word |= WhiteFlag;
        if (lo < hi)
            word |= HeaderFlag;
        if (word != target.GetFoldLevel(line))
            target.SetFoldLevel(line, word);
        level = hi;
        minimum = level;
        visible = 0;
    }

    QoLexerTarget& target;
    bool foldCompact;
    long long line = 0;
    int32_t level = Base;
    int32_t minimum = Base;
    long long visible = 0;
};
