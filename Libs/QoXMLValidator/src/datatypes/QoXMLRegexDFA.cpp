#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexUnicode.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegex_ANTLR_Lexer.h"

using QoRegexDFAKind = QoXMLRegexNodeKind;

namespace
{
// Whether two classes share a character, without building their intersection.
bool QoRegexClassesMeet(const QoXMLRegexCharClass& a, const QoXMLRegexCharClass& b)
{
    const std::vector<QoXMLRegexRange>& x = a.Ranges();
    const std::vector<QoXMLRegexRange>& y = b.Ranges();
    size_t p = 0, q = 0;
    while (p < x.size() && q < y.size())
    {
        if (x[p].last < y[q].first)
            ++p;
        else if (y[q].last < x[p].first)
            ++q;
        else
            return true;
    }
    return false;
}

// The outcome of the last patterns compiled on the thread with the default budget, by text.
std::unordered_map<std::u16string, int64_t>& QoRegexRecentCompiles()
{
    thread_local std::unordered_map<std::u16string, int64_t> recent;
    return recent;
}
} // namespace

static_assert(QoXMLRegex_ANTLR_Lexer::maxLeaves == QoXMLRegexDFA::maxPositions,
              "the lexer refuses what the automaton could not hold, and nothing more");
static_assert(QoXMLRegex_ANTLR_Lexer::maxClassRanges == QoXMLRegexDFA::maxClassRanges,
              "the lexer's classes are those the automaton holds");

bool QoXMLRegexDFA::Compile(const QoSymbol& pattern, const char16_t** errorPos)
{
    patternText = pattern;
    const char16_t* chars = patternText.c_str() ? patternText.c_str() : u"";
    const std::u16string text(chars); // up to the first U+0000
    antlr::StringInputStream input(text);
    QoXMLRegex_ANTLR_Lexer lexer(input);
    int64_t stopped = -1;
    try
    {
        const antlr::TokenRef token = lexer.NextToken();
        if (uint64_t(token->GetSize()) != patternText.GetCount())
            stopped = token->GetSize();
    }
    catch (const antlr::ANTLRException&)
    {
        stopped = lexer.ErrorPosition();
    }
    if (stopped < 0 && !BuildFromTree(lexer.GetTree()))
        stopped = 0; // too large to build exactly: the whole pattern is at fault
    if (stateLimit == compiledStateLimit && uint64_t(text.size()) == patternText.GetCount())
    {
        auto& recent = QoRegexRecentCompiles();
        if (recent.size() >= 256)
            recent.clear();
        recent.insert_or_assign(text, stopped);
    }
    if (stopped < 0)
        return true;
    if (errorPos)
        *errorPos = chars + stopped;
    return false;
}

bool QoXMLRegexDFA::FindRecentCompile(std::u16string_view text, int64_t& stoppedAt)
{
    const auto& recent = QoRegexRecentCompiles();
    const auto found = recent.find(std::u16string(text));
    if (found == recent.end())
        return false;
    stoppedAt = found->second;
    return true;
}

bool QoXMLRegexDFA::Match(const char16_t* text, const char16_t** errorPos)
{
    if (states.empty())
    {
        // Never compiled, or refused: nothing matches.
        if (errorPos)
            *errorPos = text;
        return false;
    }
    int32_t state = 0;
    const uint64_t madeBefore = statesMade;
    const char16_t* p = text;
    for (; *p; ++p)
    {
        // A text that has turned the whole table over is visiting states that do not come back
        // (each new, as in (a|b)*a(a|b){n}): building each costs more than stepping its positions.
        if (statesMade - madeBefore > stateLimit)
        {
            const PositionSteps& steps = GetPositionSteps();
            return MatchPositions(steps, states[size_t(state)].positions, p, errorPos);
        }
        const char16_t* at = p;
        char32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
        state = Step(uint32_t(state), c);
        if (state < 0)
        {
            if (errorPos)
                *errorPos = at;
            return false;
        }
    }
    if (IsAccepting(state))
        return true;
    if (errorPos)
        *errorPos = p;
    return false;
}

namespace
{
// out |= the words lo..hi of in, shifted by d positions (towards higher positions when d > 0);
// bits shifted past either end are dropped.
// The words of out written widen [outLo, outHi).
void QoRegexOrShifted(std::vector<uint64_t>& out, const std::vector<uint64_t>& in, size_t lo, size_t hi,
                      int64_t d, size_t& outLo, size_t& outHi)
{
    const int64_t n = int64_t(in.size());
    const int64_t wordShift = d >= 0 ? d / 64 : -((-d + 63) / 64);
    const unsigned bitShift = unsigned(d - wordShift * 64); // 0..63
    const auto mark = [&](int64_t t)
    {
        outLo = std::min(outLo, size_t(t));
        outHi = std::max(outHi, size_t(t) + 1);
    };
    for (int64_t w = int64_t(lo); w <= int64_t(hi); ++w)
    {
        const uint64_t bits = in[size_t(w)];
        if (!bits)
            continue;
        const int64_t t = w + wordShift;
        if (t >= 0 && t < n)
        {
            out[size_t(t)] |= bits << bitShift;
            mark(t);
        }
        if (bitShift && t + 1 >= 0 && t + 1 < n)
        {
            out[size_t(t + 1)] |= bits >> (64 - bitShift);
            mark(t + 1);
        }
    }
}
} // namespace

// Copies of a counted group follow each other at the same distances, so most follow links are
// one of a few distances q - p: those are taken for all positions at once, by shifting the dense
// set, and only positions with other links add their follow sets one by one (a follow set added
// whole where distances cover part of it changes nothing).
const QoXMLRegexDFA::PositionSteps& QoXMLRegexDFA::GetPositionSteps()
{
    if (positionSteps)
        return *positionSteps;
    auto steps = std::make_shared<PositionSteps>();
    const size_t words = (size_t(positionCount) + 63) / 64;
    steps->words = words;
    const auto setBit = [](std::vector<uint64_t>& set, uint32_t q)
    { set[q / 64] |= uint64_t(1) << (q % 64); };

    // Distances shared by at least a word's worth of positions, at most 16; looked for only where
    // the follow sets are not much larger than the positions.
    std::vector<int64_t>& distances = steps->distances;
    uint64_t links = 0;
    for (uint32_t q = 0; q < positionCount; ++q)
        for (const QoDFABits::Entry& e : FollowPositions(q).Entries())
            links += uint64_t(__builtin_popcountll(e.bits));
    steps->others.assign(words, 0);
    if (links <= 16 * uint64_t(positionCount))
    {
        std::unordered_map<int64_t, uint32_t> uses;
        for (uint32_t q = 0; q < positionCount; ++q)
            FollowPositions(q).ForEach([&](uint32_t r) { ++uses[int64_t(r) - int64_t(q)]; });
        for (const auto& [d, n] : uses)
            if (n >= 64)
                distances.push_back(d);
        std::sort(distances.begin(), distances.end(),
                  [&](int64_t x, int64_t y) { return uses[x] != uses[y] ? uses[x] > uses[y] : x < y; });
        if (distances.size() > 16)
            distances.resize(16);
        steps->takes.assign(distances.size(), std::vector<uint64_t>(words, 0));
        for (uint32_t q = 0; q < positionCount; ++q)
            FollowPositions(q).ForEach(
                [&](uint32_t r)
                {
                    const auto it = std::find(distances.begin(), distances.end(), int64_t(r) - int64_t(q));
                    if (it != distances.end())
                        setBit(steps->takes[size_t(it - distances.begin())], q);
                    else
                        setBit(steps->others, q);
                });
    }
    else
        for (uint32_t q = 0; q < positionCount; ++q)
            if (!FollowPositions(q).IsEmpty())
                setBit(steps->others, q);

    // Which positions a character can take: each word's positions by class, combined with the
    // classes that hold the character (for few classes, known at once as bits of one word; for
    // many, asked class by class as the step meets them).
    steps->byMasks = classes.size() <= 64;
    steps->wordStarts.assign(words + 1, 0);
    for (size_t w = 0; w < words; ++w)
    {
        steps->wordStarts[w] = uint32_t(steps->wordClasses.size());
        const size_t first = steps->wordClasses.size();
        for (uint32_t q = uint32_t(w * 64); q < positionCount && q < uint32_t(w * 64 + 64); ++q)
        {
            const uint64_t bit = uint64_t(1) << (q % 64);
            auto it =
                std::find_if(steps->wordClasses.begin() + std::ptrdiff_t(first), steps->wordClasses.end(),
                             [&](const auto& entry) { return entry.first == positionClasses[q]; });
            if (it == steps->wordClasses.end())
                steps->wordClasses.emplace_back(positionClasses[q], bit);
            else
                it->second |= bit;
        }
    }
    steps->wordStarts[words] = uint32_t(steps->wordClasses.size());
    positionSteps = std::move(steps);
    return *positionSteps;
}

bool QoXMLRegexDFA::MatchPositions(const PositionSteps& steps, const QoDFABits& from, const char16_t* p,
                                   const char16_t** errorPos) const
{
    const size_t words = steps.words;
    const std::vector<int64_t>& distances = steps.distances;
    const std::vector<std::vector<uint64_t>>& takes = steps.takes;
    const std::vector<uint64_t>& others = steps.others;
    const bool byMasks = steps.byMasks;
    // The classes holding each of the last few characters, as bits by class; once per character.
    std::vector<std::pair<char32_t, uint64_t>> holding;
    std::vector<uint64_t> asked(byMasks ? 0 : classes.size(), 0);
    std::vector<uint8_t> holds(asked.size(), 0);
    uint64_t generation = 0;

    // Every set below is zero outside the words its range names, so that a step costs what the
    // live positions span, not the whole pattern: a long text through a long pattern (\c{100000})
    // would otherwise cost text times pattern.
    std::vector<uint64_t> current(words, 0), next(words, 0), taken(words, 0), part(words, 0);
    size_t curLo = words, curHi = 0;
    for (const QoDFABits::Entry& e : from.Entries())
        if (e.base / 64 < words)
        {
            current[e.base / 64] |= e.bits;
            curLo = std::min(curLo, size_t(e.base / 64));
            curHi = std::max(curHi, size_t(e.base / 64) + 1);
        }
    for (; *p; ++p)
    {
        const char16_t* at = p;
        char32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
        if (byMasks)
        {
            auto known =
                std::find_if(holding.begin(), holding.end(), [c](const auto& h) { return h.first == c; });
            if (known == holding.end())
            {
                if (holding.size() >= 16)
                    holding.erase(holding.begin());
                uint64_t holders = 0;
                for (size_t k = 0; k < classes.size(); ++k)
                    if (classes[k].Contains(c))
                        holders |= uint64_t(1) << k;
                holding.emplace_back(c, holders);
                known = holding.end() - 1;
            }
            const uint64_t holders = known->second;
            for (size_t w = curLo; w < curHi; ++w)
            {
                uint64_t can = 0;
                for (uint32_t i = steps.wordStarts[w]; i < steps.wordStarts[w + 1]; ++i)
                    if (holders >> steps.wordClasses[i].first & 1)
                        can |= steps.wordClasses[i].second;
                taken[w] = current[w] & can;
            }
        }
        else
        {
            // Each class of a word is asked once per step, whatever number of its positions are live:
            // many live positions of one class (a long counted group) cost a word, not a bit each.
            ++generation;
            for (size_t w = curLo; w < curHi; ++w)
            {
                uint64_t can = 0;
                if (current[w])
                    for (uint32_t i = steps.wordStarts[w]; i < steps.wordStarts[w + 1]; ++i)
                    {
                        const auto& [k, mask] = steps.wordClasses[i];
                        if (!(current[w] & mask))
                            continue;
                        if (asked[k] != generation)
                        {
                            asked[k] = generation;
                            holds[k] = classes[k].Contains(c);
                        }
                        if (holds[k])
                            can |= mask;
                    }
                taken[w] = current[w] & can;
            }
        }
        // The taken positions of a long pattern are mostly few and close together.
        size_t lo = curLo, hi = std::max(curLo, curHi);
        while (lo < hi && !taken[lo])
            ++lo;
        while (hi > lo && !taken[hi - 1])
            --hi;
        size_t nextLo = words, nextHi = 0;
        for (size_t k = 0; lo < hi && k < distances.size(); ++k)
        {
            for (size_t w = lo; w < hi; ++w)
                part[w] = taken[w] & takes[k][w];
            QoRegexOrShifted(next, part, lo, hi - 1, distances[k], nextLo, nextHi);
        }
        for (size_t w = lo; w < hi; ++w)
            for (uint64_t bits = taken[w] & others[w]; bits; bits &= bits - 1)
                for (const QoDFABits::Entry& e :
                     FollowPositions(uint32_t(w * 64) + uint32_t(__builtin_ctzll(bits))).Entries())
                    if (e.base / 64 < words)
                    {
                        next[e.base / 64] |= e.bits;
                        nextLo = std::min(nextLo, size_t(e.base / 64));
                        nextHi = std::max(nextHi, size_t(e.base / 64) + 1);
                    }
        // Back to zero for the next step: taken and part were written within the current range,
        // current is about to become the next step's next.
        for (size_t w = curLo; w < curHi; ++w)
            taken[w] = part[w] = current[w] = 0;
        if (!std::any_of(next.begin() + std::ptrdiff_t(std::min(nextLo, nextHi)),
                         next.begin() + std::ptrdiff_t(nextHi), [](uint64_t b) { return b != 0; }))
        {
            if (errorPos)
                *errorPos = at;
            return false;
        }
        current.swap(next);
        curLo = nextLo;
        curHi = nextHi;
    }
    for (const QoDFABits::Entry& e : finalPositions.Entries())
        if (e.base / 64 < words && (current[e.base / 64] & e.bits))
            return true;
    if (errorPos)
        *errorPos = p;
    return false;
}

bool QoXMLRegexDFA::BuildFromTree(const QoXMLRegexTree& tree)
{
    positionCount = 0;
    followPositions.clear();
    positionClasses.clear();
    classes.clear();
    followWords = 0;
    classRanges = 0;
    overBudget = false;
    leafClasses.assign(tree.NodeCount(), 0);
    evictUpward = true;
    evictCursor = 0;
    states.clear();
    stateIndex.clear();
    Sets root;
    const bool built = ComputePositions(tree, tree.GetRoot(), root) && !overBudget;
    std::vector<uint32_t>().swap(leafClasses);
    if (!built)
    {
        positionCount = 0;
        followPositions.clear();
        positionClasses.clear();
        classes.clear();
        followWords = 0;
        classRanges = 0;
        firstPositions.Clear();
        finalPositions.Clear();
        return false;
    }
    firstPositions = std::move(root.first);
    finalPositions = std::move(root.last);
    ResetStates();
    return true;
}

void QoXMLRegexDFA::AddFollow(uint32_t position, const QoDFABits& set)
{
    if (overBudget)
        return;
    if (followPositions.size() <= position)
        followPositions.resize(size_t(position) + 1);
    QoDFABits& follow = followPositions[position];
    const size_t before = follow.Entries().size();
    follow.UnionWith(set);
    followWords += follow.Entries().size() - before;
    if (followWords > maxFollowWords)
        overBudget = true;
}

bool QoXMLRegexDFA::LeafClass(int32_t node, const QoXMLRegexCharClass& cls, uint32_t& classIndex)
{
    uint32_t& known = leafClasses[size_t(node)];
    if (known == 0)
    {
        classRanges += cls.Ranges().size();
        if (classRanges > maxClassRanges)
            return false;
        classes.push_back(cls);
        known = uint32_t(classes.size());
    }
    classIndex = known - 1;
    return true;
}

bool QoXMLRegexDFA::NewPosition(uint32_t classIndex, Sets& out)
{
    if (positionCount >= maxPositions || overBudget)
        return false;
    const uint32_t p = positionCount++;
    out.first.Insert(p);
    out.last.Insert(p);
    out.nullable = false;
    positionClasses.push_back(classIndex);
    return true;
}

void QoXMLRegexDFA::Concatenate(Sets& out, Sets& next)
{
    out.last.ForEach([&](uint32_t p) { AddFollow(p, next.first); });
    if (out.nullable)
        out.first.UnionWith(next.first);
    if (next.nullable)
        next.last.UnionWith(out.last);
    out.last = std::move(next.last);
    out.nullable = out.nullable && next.nullable;
}

bool QoXMLRegexDFA::ComputePositions(const QoXMLRegexTree& tree, int32_t node, Sets& out)
{
    out = Sets();
    if (node < 0)
        return true;
    const QoXMLRegexNode& n = tree.GetNode(node);
    switch (n.kind)
    {
    case QoRegexDFAKind::Or:
    case QoRegexDFAKind::Cat:
    {
        // Chains grow to the left, as long as the pattern: walk the spine without recursion,
        // leftmost operand first, so positions are numbered as a recursive walk would.
        std::vector<int32_t> spine;
        int32_t leftmost = node;
        while (leftmost >= 0 && tree.GetNode(leftmost).kind == n.kind)
        {
            spine.push_back(leftmost);
            leftmost = tree.GetNode(leftmost).left;
        }
        if (!ComputePositions(tree, leftmost, out))
            return false;
        Sets right;
        for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        {
            if (!ComputePositions(tree, tree.GetNode(*it).right, right))
                return false;
            if (n.kind == QoRegexDFAKind::Or)
            {
                out.first.UnionWith(right.first);
                out.last.UnionWith(right.last);
                out.nullable = out.nullable || right.nullable;
                continue;
            }
            Concatenate(out, right);
        }
        return true;
    }
    case QoRegexDFAKind::ZeroOrOne:
        if (!ComputePositions(tree, n.left, out))
            return false;
        out.nullable = true;
        return true;
    case QoRegexDFAKind::ZeroOrMore:
    case QoRegexDFAKind::OneOrMore:
        if (!ComputePositions(tree, n.left, out))
            return false;
        out.last.ForEach([&](uint32_t p) { AddFollow(p, out.first); });
        out.nullable = out.nullable || n.kind == QoRegexDFAKind::ZeroOrMore;
        return true;
    case QoRegexDFAKind::Char:
    case QoRegexDFAKind::Class:
    {
        uint32_t classIndex = 0;
        return LeafClass(node, n.charClass, classIndex) && NewPosition(classIndex, out);
    }
    case QoRegexDFAKind::End:
    {
        // The end marker's class is empty, whatever character the tree shows for it.
        uint32_t classIndex = 0;
        if (!LeafClass(node, QoXMLRegexCharClass(), classIndex) || !NewPosition(classIndex, out))
            return false;
        // The end position follows itself but, with an empty class, never consumes anything.
        const uint32_t p = positionCount - 1;
        QoDFABits self;
        self.Insert(p);
        AddFollow(p, self);
        return true;
    }
    case QoRegexDFAKind::Counted:
        return ComputeCounted(tree, n, out);
    }
    return true;
}

// X{min,max} as copies of X, exactly: the first min copies in sequence, then the optional ones
// nested as (X(X(X)?)?)?, so that a state holds only the copies a text can be in; an unbounded
// max makes the last required copy repeat. An X that also matches the empty text is built as its
// non-empty form X' with no lower bound: X{min,max} and X'{0,max} are the same language, and
// otherwise every copy would follow every earlier one (a square of follow sets and of state sizes).
// The budgets are the only limit.
bool QoXMLRegexDFA::ComputeCounted(const QoXMLRegexTree& tree, const QoXMLRegexNode& n, Sets& out)
{
    out = Sets();
    if (n.max == 0)
        return true; // X{0}: the empty text only
    const uint32_t before = positionCount;
    Sets copy;
    if (!ComputePositions(tree, n.left, copy))
        return false;
    if (positionCount == before)
        return true; // an operand without positions matches only the empty text, however often
    const bool emptyToo = copy.nullable;
    const uint32_t min = emptyToo ? 0 : uint32_t(n.min);
    const bool unbounded = n.max < 0;
    const uint32_t copies = unbounded ? std::max<uint32_t>(min, 1) : uint32_t(n.max);
    const uint32_t required = unbounded ? copies : min;

    // Copy by copy, in the order of their positions, keeping only what the next copy needs.
    Sets tail; // the optional copies: first of the outermost, last of all
    QoDFABits previousLast;
    for (uint32_t i = 0; i < copies; ++i)
    {
        if (i > 0 && (!ComputePositions(tree, n.left, copy) || overBudget))
            return false;
        copy.nullable = false;
        if (i < required)
        {
            if (i + 1 == required && unbounded)
            {
                // The last required copy repeats.
                const QoDFABits again = copy.first;
                copy.last.ForEach([&](uint32_t p) { AddFollow(p, again); });
            }
            Concatenate(out, copy);
            continue;
        }
        // An optional copy: its last positions are followed by the next copy's first, and the tail's
        // last set, all the copies' last sets, grows at its end.
        if (i == required)
            tail.first = copy.first;
        else
            previousLast.ForEach([&](uint32_t p) { AddFollow(p, copy.first); });
        tail.last.UnionWith(copy.last);
        previousLast = std::move(copy.last);
    }
    if (overBudget)
        return false;
    if (required < copies)
        Concatenate(out, tail); // tail is nullable: every optional copy may be left out
    out.nullable = out.nullable || min == 0;
    return !overBudget;
}

void QoXMLRegexDFA::ResetStates()
{
    positionSteps.reset();
    evictUpward = true;
    evictCursor = 0;
    states.clear();
    stateIndex.clear();
    FindOrAddState(firstPositions, ~uint32_t(0));
    InitTransitions(0);
}

uint64_t QoXMLRegexDFA::HashPositions(const QoDFABits& positions)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const QoDFABits::Entry& e : positions.Entries())
        if (e.bits) // words without bits count as absent
            h = (h ^ e.base ^ (e.bits * 0x9E3779B97F4A7C15ull)) * 0x100000001b3ull;
    return h;
}

bool QoXMLRegexDFA::IsLive(uint32_t s) const
{
    if (s == 0)
        return true;
    return evictUpward ? s < evictCursor : s > evictCursor;
}

uint32_t QoXMLRegexDFA::FindOrAddState(const QoDFABits& positions, uint32_t from)
{
    const uint32_t n = uint32_t(states.size());
    const uint64_t hash = HashPositions(positions);
    for (auto [it, end] = stateIndex.equal_range(hash); it != end; ++it)
        if (IsLive(it->second) && states[it->second].positions.Equals(positions))
            return it->second;
    ++statesMade;
    if (n < stateLimit)
    {
        states.push_back({positions, {}, false, {}});
        stateIndex.emplace(hash, n);
        evictCursor = n + 1;
        return n;
    }
    if (evictCursor == 0 || evictCursor >= stateLimit)
    {
        evictCursor = stateLimit / 2;
        if (evictCursor == from)
            evictCursor = stateLimit / 2 + 1;
        evictUpward = evictCursor > from;
        InvalidateTransitions();
    }
    const uint32_t q = evictCursor;
    for (auto [it, end] = stateIndex.equal_range(HashPositions(states[q].positions)); it != end; ++it)
        if (it->second == q)
        {
            stateIndex.erase(it);
            break;
        }
    states[q].transitions.clear();
    states[q].transitionsKnown = false;
    states[q].ascii.clear();
    states[q].positions = positions;
    stateIndex.emplace(hash, q);
    evictCursor = evictUpward ? q + 1 : q - 1;
    return q;
}

void QoXMLRegexDFA::InvalidateTransitions()
{
    const uint32_t r = evictCursor;
    const uint32_t n = uint32_t(states.size());
    for (uint32_t s = 0; s < n; ++s)
    {
        if (!IsLive(s))
            continue;
        const auto evicted = [&](int32_t t)
        {
            const uint32_t target = uint32_t(t);
            return evictUpward ? target >= r : (target >= n || (target >= 1 && target <= r));
        };
        for (QoXMLRegexTransition& t : states[s].transitions)
            if (evicted(t.target))
                t.target = TargetUnknown;
        for (int32_t& t : states[s].ascii)
            if (t >= 0 && evicted(t))
                t = TargetUnknown;
    }
}

void QoXMLRegexDFA::AddTransition(uint32_t state, const QoXMLRegexCharClass& cls, int32_t target)
{
    std::vector<QoXMLRegexTransition>& ts = states[state].transitions;
    bool found = false;
    for (size_t i = 0; i < ts.size();)
    {
        if (ts[i].target == target)
        {
            ts[i].charClass.Union(cls);
            found = true;
        }
        else
        {
            ts[i].charClass.Subtract(cls);
            if (ts[i].charClass.IsEmpty())
            {
                ts.erase(ts.begin() + int64_t(i));
                continue;
            }
        }
        ++i;
    }
    if (!found)
        ts.push_back({cls, target});
}

bool QoXMLRegexDFA::FirstOfClass(uint32_t p)
{
    // Copies of a counted group share their classes: a class met before in the same pass adds
    // nothing, and is looked at once.
    if (classStamps.size() != classes.size())
        classStamps.assign(classes.size(), 0);
    uint64_t& stamp = classStamps[positionClasses[p]];
    if (stamp == classPass)
        return false;
    stamp = classPass;
    return true;
}

void QoXMLRegexDFA::InitTransitions(uint32_t state)
{
    states[state].transitionsKnown = true;
    const QoDFABits positions = states[state].positions;
    ++classPass;
    positions.ForEach(
        [&](uint32_t p)
        {
            if (!FirstOfClass(p))
                return;
            QoXMLRegexCharClass rest = PositionClass(p);
            for (const QoXMLRegexTransition& t : states[state].transitions)
                rest.Subtract(t.charClass);
            if (!rest.IsEmpty())
                AddTransition(state, rest, TargetUnknown);
        });
}

int32_t QoXMLRegexDFA::StepByPositions(uint32_t state, char32_t c, QoXMLRegexCharClass* alike)
{
    // The classes first, each once: which hold c, and (when asked) the characters that behave like
    // c. Then the follow sets of the positions whose class holds c, gathered in a dense set.
    std::vector<bool> holds(classes.size(), false);
    ++classPass;
    states[state].positions.ForEach(
        [&](uint32_t p)
        {
            if (!FirstOfClass(p))
                return;
            const QoXMLRegexCharClass& cls = PositionClass(p);
            holds[positionClasses[p]] = cls.Contains(c);
            if (!alike)
                return;
            if (holds[positionClasses[p]])
                alike->Intersect(cls);
            else
                alike->Subtract(cls);
        });
    std::vector<uint64_t> dense((size_t(positionCount) + 63) / 64, 0);
    states[state].positions.ForEach(
        [&](uint32_t p)
        {
            if (holds[positionClasses[p]])
                for (const QoDFABits::Entry& e : FollowPositions(p).Entries())
                    dense[e.base / 64] |= e.bits;
        });
    QoDFABits next;
    for (size_t w = 0; w < dense.size(); ++w)
        for (uint64_t bits = dense[w]; bits; bits &= bits - 1)
            next.Insert(uint32_t(w * 64) + uint32_t(__builtin_ctzll(bits)));
    if (next.IsEmpty())
        return TargetNone;
    return int32_t(FindOrAddState(next, state));
}

int32_t QoXMLRegexDFA::Step(uint32_t state, char32_t c)
{
    // An ASCII character is looked up in the state's table of them; its first step goes by the
    // positions alone, without the class arithmetic that transitions need (the classes of names,
    // \i and \c, hold hundreds of ranges).
    if (c < 128)
    {
        if (const std::vector<int32_t>& ascii = states[state].ascii;
            !ascii.empty() && ascii[c] != TargetUnknown)
            return ascii[c];
        const int32_t t = StepByPositions(state, c, nullptr);
        // Adding a state may have moved the table.
        std::vector<int32_t>& ascii = states[state].ascii;
        if (ascii.empty())
            ascii.assign(128, TargetUnknown);
        ascii[c] = t;
        return t;
    }
    if (!states[state].transitionsKnown)
        InitTransitions(state);
    // A known transition is a scan over the state's few transitions; they cover every character
    // that the state's positions accept, so a character in none of them ends the match.
    bool covered = false;
    for (const QoXMLRegexTransition& t : states[state].transitions)
        if (t.charClass.Contains(c))
        {
            if (t.target != TargetUnknown)
                return t.target;
            covered = true;
            break;
        }
    if (!covered)
        return TargetNone;
    QoXMLRegexCharClass alike = QoXMLRegexCharClass::FromRange(0, QoXMLRegexCharClass::maxChar);
    const int32_t t = StepByPositions(state, c, &alike);
    if (t >= 0)
        AddTransition(state, alike, t);
    return t;
}

bool QoXMLRegexDFA::IsAccepting(int32_t state) const
{
    if (state < 0)
        return false;
    QoDFABits common = states[size_t(state)].positions;
    common.IntersectWith(finalPositions);
    return !common.IsEmpty();
}

bool QoXMLRegexDFA::Intersect(QoXMLRegexDFA& result, const QoXMLRegexDFA& other) const
{
    result = QoXMLRegexDFA(intersectionStateLimit);
    const uint64_t nA = positionClasses.size();
    const auto pairOf = [nA](uint64_t a, uint64_t b) { return a + nA * b; };
    // A pair whose classes share no character and that does not accept leads nowhere; it is left
    // out rather than counted.
    const auto live = [&](uint32_t a, uint32_t b)
    {
        return (finalPositions.Contains(a) && other.finalPositions.Contains(b)) ||
               QoRegexClassesMeet(PositionClass(a), other.PositionClass(b));
    };
    std::set<uint64_t> visited, finals;
    std::vector<uint64_t> worklist;
    std::map<uint64_t, std::vector<uint64_t>> successors, predecessors;
    // Both budgets are checked as the pairs are looked at, not after a whole expansion: two large
    // alternations give a square of first pairs at once. Every pair looked at counts as a link.
    uint64_t links = 0;
    bool tooLarge = false;
    const auto visit = [&](uint32_t a, uint32_t b)
    {
        if (tooLarge)
            return false;
        if (++links > maxFollowWords)
        {
            tooLarge = true;
            return false;
        }
        if (!live(a, b))
            return false;
        const uint64_t w = pairOf(a, b);
        if (visited.insert(w).second)
        {
            worklist.push_back(w);
            tooLarge = visited.size() > maxPositions;
        }
        return !tooLarge;
    };
    firstPositions.ForEach([&](uint32_t a)
                           { other.firstPositions.ForEach([&](uint32_t b) { visit(a, b); }); });
    while (!worklist.empty() && !tooLarge)
    {
        const uint64_t g = worklist.back();
        worklist.pop_back();
        const uint32_t a = uint32_t(g % nA), b = uint32_t(g / nA);
        if (finalPositions.Contains(a) && other.finalPositions.Contains(b))
            finals.insert(g);
        if (!QoRegexClassesMeet(PositionClass(a), other.PositionClass(b)))
            continue;
        FollowPositions(a).ForEach(
            [&](uint32_t a2)
            {
                other.FollowPositions(b).ForEach(
                    [&](uint32_t b2)
                    {
                        if (!visit(a2, b2))
                            return;
                        const uint64_t w = pairOf(a2, b2);
                        successors[g].push_back(w);
                        predecessors[w].push_back(g);
                    });
            });
    }
    if (tooLarge)
    {
        result = QoXMLRegexDFA(intersectionStateLimit);
        return false;
    }

    // Only pairs from which an accepting pair can be reached become positions, numbered in the
    // order a backward walk from the accepting pairs first reaches them. Pairs of the same two
    // classes share one class.
    std::map<uint64_t, uint32_t> numbering;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> classPairs;
    std::vector<uint64_t> back(finals.begin(), finals.end());
    while (!back.empty())
    {
        const uint64_t t = back.back();
        back.pop_back();
        if (numbering.count(t))
            continue;
        numbering[t] = uint32_t(result.positionClasses.size());
        result.followPositions.emplace_back();
        const uint32_t ca = positionClasses[t % nA], cb = other.positionClasses[t / nA];
        auto [known, added] = classPairs.try_emplace({ca, cb}, uint32_t(result.classes.size()));
        if (added)
            result.classes.push_back(QoXMLRegexCharClass::Intersection(classes[ca], other.classes[cb]));
        result.positionClasses.push_back(known->second);
        if (auto it = predecessors.find(t); it != predecessors.end())
            for (uint64_t p : it->second)
                if (!numbering.count(p))
                    back.push_back(p);
    }
    for (const auto& [t, n] : numbering)
    {
        if (firstPositions.Contains(uint32_t(t % nA)) && other.firstPositions.Contains(uint32_t(t / nA)))
            result.firstPositions.Insert(n);
        if (finals.count(t))
            result.finalPositions.Insert(n);
        if (auto it = successors.find(t); it != successors.end())
            for (uint64_t u : it->second)
                if (auto un = numbering.find(u); un != numbering.end())
                    result.followPositions[n].Insert(un->second);
    }
    result.positionCount = uint32_t(result.positionClasses.size());
    result.ResetStates();
    result.patternText = QoSymbol(u"generated");
    return true;
}

bool QoXMLRegexDFA::GenerateSample(std::u16string& out) const
{
    out.clear();
    struct Node
    {
        uint32_t position;
        int32_t parent;
    };
    std::vector<Node> nodes;
    std::deque<size_t> queue;
    QoDFABits visited = firstPositions;
    bool emptyAccepted = false;
    firstPositions.ForEach(
        [&](uint32_t v)
        {
            if (finalPositions.Contains(v))
                emptyAccepted = true;
            else if (!PositionClass(v).IsEmpty())
            {
                nodes.push_back({v, -1});
                queue.push_back(nodes.size() - 1);
            }
        });
    if (emptyAccepted)
        return true;
    while (!queue.empty())
    {
        const size_t k = queue.front();
        queue.pop_front();
        const uint32_t j = nodes[k].position;
        if (finalPositions.Contains(j))
        {
            // The path back from the accepting node, then spelled forwards; a character beyond
            // U+FFFF becomes its surrogate pair.
            // A class stands for many positions of a repeated group: its sample is found once.
            std::vector<char32_t> chars;
            std::unordered_map<const QoXMLRegexCharClass*, char32_t> samples;
            for (int32_t n = nodes[k].parent; n >= 0; n = nodes[size_t(n)].parent)
            {
                const QoXMLRegexCharClass& charClass = PositionClass(nodes[size_t(n)].position);
                const auto [found, added] = samples.try_emplace(&charClass, 0);
                if (added)
                    found->second = GetSampleChar(charClass);
                chars.push_back(found->second);
            }
            for (auto it = chars.rbegin(); it != chars.rend(); ++it)
            {
                if (*it > 0xFFFF)
                {
                    out += char16_t(0xD800 + ((*it - 0x10000) >> 10));
                    out += char16_t(0xDC00 + ((*it - 0x10000) & 0x3FF));
                }
                else
                    out += char16_t(*it);
            }
            return true;
        }
        FollowPositions(j).ForEach(
            [&](uint32_t m)
            {
                if (!finalPositions.Contains(m) && (visited.Contains(m) || PositionClass(m).IsEmpty()))
                    return;
                visited.Insert(m);
                nodes.push_back({m, int32_t(k)});
                queue.push_back(nodes.size() - 1);
            });
    }
    return false;
}
