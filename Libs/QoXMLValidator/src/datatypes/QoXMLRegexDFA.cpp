#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexUnicode.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegex_ANTLR_Lexer.h"

using QoRegexDFAKind = QoXMLRegexNodeKind;

static_assert(QoXMLRegex_ANTLR_Lexer::maxLeaves == QoXMLRegexDFA::maxPositions,
              "the lexer refuses what the automaton could not hold, and nothing more");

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
    if (stopped < 0)
        return true;
    if (errorPos)
        *errorPos = chars + stopped;
    return false;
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
    const char16_t* p = text;
    for (; *p; ++p)
    {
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

bool QoXMLRegexDFA::BuildFromTree(const QoXMLRegexTree& tree)
{
    positionCount = 0;
    followPositions.clear();
    positionClasses.clear();
    evictUpward = true;
    evictCursor = 0;
    states.clear();
    stateIndex.clear();
    Sets root;
    if (!ComputePositions(tree, tree.GetRoot(), root))
    {
        positionCount = 0;
        followPositions.clear();
        positionClasses.clear();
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
    if (followPositions.size() <= position)
        followPositions.resize(size_t(position) + 1);
    followPositions[position].UnionWith(set);
}

bool QoXMLRegexDFA::NewPosition(const QoXMLRegexCharClass& cls, Sets& out)
{
    if (positionCount >= maxPositions)
        return false;
    const uint32_t p = positionCount++;
    out.first.Insert(p);
    out.last.Insert(p);
    out.nullable = false;
    positionClasses.push_back(cls);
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
        return NewPosition(n.charClass, out);
    case QoRegexDFAKind::End:
    {
        if (!NewPosition(QoXMLRegexCharClass(), out))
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
// max makes the last required copy repeat. The position budget is the only limit.
bool QoXMLRegexDFA::ComputeCounted(const QoXMLRegexTree& tree, const QoXMLRegexNode& n, Sets& out)
{
    const uint32_t min = uint32_t(n.min);
    const bool unbounded = n.max < 0;
    const uint32_t copies = unbounded ? std::max<uint32_t>(min, 1) : uint32_t(n.max);
    std::vector<Sets> walked;
    walked.reserve(copies < 1024 ? copies : 1024);
    for (uint32_t i = 0; i < copies; ++i)
    {
        const uint32_t before = positionCount;
        Sets copy;
        if (!ComputePositions(tree, n.left, copy))
            return false;
        if (i == 0 && positionCount == before)
        {
            // An operand without positions matches only the empty text, however often.
            out = Sets();
            return true;
        }
        walked.push_back(std::move(copy));
    }
    const bool nullable = !walked.empty() && walked[0].nullable;
    const uint32_t required = unbounded ? copies : min;

    // The optional tail, from its innermost copy outwards.
    Sets tail; // empty and nullable: nothing left
    for (uint32_t i = copies; i-- > required;)
    {
        Sets& x = walked[i];
        x.last.ForEach([&](uint32_t p) { AddFollow(p, tail.first); });
        if (nullable)
            x.first.UnionWith(tail.first);
        x.last.UnionWith(tail.last);
        tail.first = std::move(x.first);
        tail.last = std::move(x.last);
        tail.nullable = true;
    }

    // The required copies in sequence, then the tail.
    out = Sets();
    for (uint32_t i = 0; i <= required; ++i)
    {
        Sets& next = i < required ? walked[i] : tail;
        if (i == required && unbounded)
        {
            // out.last now ends with the last required copy, which repeats.
            const QoDFABits& again = walked[required - 1].first;
            out.last.ForEach([&](uint32_t p) { AddFollow(p, again); });
        }
        Concatenate(out, next);
    }
    out.nullable = out.nullable || min == 0;
    return true;
}

void QoXMLRegexDFA::ResetStates()
{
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
    if (n < stateLimit)
    {
        states.push_back({positions, {}});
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
        for (QoXMLRegexTransition& t : states[s].transitions)
        {
            const uint32_t target = uint32_t(t.target);
            if (evictUpward ? target >= r : (target >= n || (target >= 1 && target <= r)))
                t.target = TargetUnknown;
        }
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

void QoXMLRegexDFA::InitTransitions(uint32_t state)
{
    const QoDFABits positions = states[state].positions;
    positions.ForEach(
        [&](uint32_t p)
        {
            QoXMLRegexCharClass rest = positionClasses[p];
            for (const QoXMLRegexTransition& t : states[state].transitions)
                rest.Subtract(t.charClass);
            if (!rest.IsEmpty())
                AddTransition(state, rest, TargetUnknown);
        });
}

int32_t QoXMLRegexDFA::Step(uint32_t state, char32_t c)
{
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
    QoDFABits next;
    states[state].positions.ForEach(
        [&](uint32_t p)
        {
            if (positionClasses[p].Contains(c))
            {
                next.UnionWith(FollowPositions(p));
                alike.Intersect(positionClasses[p]);
            }
            else
                alike.Subtract(positionClasses[p]);
        });
    if (next.IsEmpty())
        return TargetNone;
    const uint32_t t = FindOrAddState(next, state);
    AddTransition(state, alike, int32_t(t));
    InitTransitions(t);
    return int32_t(t);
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
    std::set<uint64_t> visited, finals;
    std::vector<uint64_t> worklist;
    std::map<uint64_t, std::vector<uint64_t>> successors, predecessors;
    firstPositions.ForEach(
        [&](uint32_t a)
        {
            other.firstPositions.ForEach(
                [&](uint32_t b)
                {
                    if (visited.insert(pairOf(a, b)).second)
                        worklist.push_back(pairOf(a, b));
                });
        });
    while (!worklist.empty())
    {
        if (visited.size() > maxPositions)
            return false;
        const uint64_t g = worklist.back();
        worklist.pop_back();
        const uint32_t a = uint32_t(g % nA), b = uint32_t(g / nA);
        if (finalPositions.Contains(a) && other.finalPositions.Contains(b))
            finals.insert(g);
        if (QoXMLRegexCharClass::Intersection(positionClasses[a], other.positionClasses[b]).IsEmpty())
            continue;
        FollowPositions(a).ForEach(
            [&](uint32_t a2)
            {
                other.FollowPositions(b).ForEach(
                    [&](uint32_t b2)
                    {
                        const uint64_t w = pairOf(a2, b2);
                        if (visited.insert(w).second)
                            worklist.push_back(w);
                        successors[g].push_back(w);
                        predecessors[w].push_back(g);
                    });
            });
    }

    // Only pairs from which an accepting pair can be reached become positions, numbered in the
    // order a backward walk from the accepting pairs first reaches them.
    std::map<uint64_t, uint32_t> numbering;
    std::vector<uint64_t> back(finals.begin(), finals.end());
    while (!back.empty())
    {
        const uint64_t t = back.back();
        back.pop_back();
        if (numbering.count(t))
            continue;
        numbering[t] = uint32_t(result.positionClasses.size());
        result.followPositions.emplace_back();
        result.positionClasses.push_back(
            QoXMLRegexCharClass::Intersection(positionClasses[t % nA], other.positionClasses[t / nA]));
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
            else if (!positionClasses[v].IsEmpty())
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
            std::vector<char32_t> chars;
            for (int32_t n = nodes[k].parent; n >= 0; n = nodes[size_t(n)].parent)
                chars.push_back(GetSampleChar(positionClasses[nodes[size_t(n)].position]));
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
                if (!finalPositions.Contains(m) && (visited.Contains(m) || positionClasses[m].IsEmpty()))
                    return;
                visited.Insert(m);
                nodes.push_back({m, int32_t(k)});
                queue.push_back(nodes.size() - 1);
            });
    }
    return false;
}
