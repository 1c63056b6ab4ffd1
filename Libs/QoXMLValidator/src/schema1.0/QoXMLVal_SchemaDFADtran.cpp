/*
 * Steps a content model through its elements by position, using lookup tables that Setup derives
 * once from the owner's tokens and counter records. Next intersects the follow set of the current
 * position with the positions of the name's own token, then with the broad positions, and passes
 * the choice to CheckLeave and CheckCounters. The counts live in the owner and change even through
 * const methods, so a step is only right when the steps before it were made in document order.
 * IsIncomplete and GetTokensAt read those same counts to say whether content may end and what may
 * follow.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFADtran.h"

#include <algorithm>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFA.h"

namespace
{
// Gives null for a null pointer as well as for a token of another class, so callers test the
// result before using it.
QoXMLVal_SchemaDFATokenBase* DtranToken(const QoDFAToken& token)
{
    return dynamic_cast<QoXMLVal_SchemaDFATokenBase*>(token.Get());
}

// Whether the set holds the position: a set of one word, as most of a model's are, is answered in
// line.
bool Holds(const QoDFABits& set, uint32_t position)
{
    const QoDFABits::Words& words = set.Entries();
    if (words.size() == 1)
    {
        const QoDFABits::Entry& word = words.front();
        // An entry covers 64 positions from its base, a multiple of 64. Position 70 needs the
        // entry of base 64 with bit 6 set.
        return word.base == (position & ~uint32_t{63}) && ((word.bits >> (position & 63)) & 1) != 0;
    }
    return set.Contains(position);
}

// Calls f(position) in ascending order for every position in both sets until f answers true;
// walks the set with fewer words and looks words up in the other.
template <typename F> void ForEachCommon(const QoDFABits& a, const QoDFABits& b, F f)
{
    // Both choices use the same test, so sets of equal size still give one of each and never the
    // same set twice.
    const auto& small = a.Entries().size() <= b.Entries().size() ? a.Entries() : b.Entries();
    const auto& large = a.Entries().size() <= b.Entries().size() ? b.Entries() : a.Entries();
    auto from = large.begin();
    for (const QoDFABits::Entry& e : small)
    {
        // Entries ascend by base in both sets, so each search starts where the last one ended
        // instead of at the front.
        from = std::lower_bound(from, large.end(), e.base,
                                [](const QoDFABits::Entry& x, uint32_t base) { return x.base < base; });
        if (from == large.end())
            return;
        if (from->base != e.base)
            continue;
        // Clearing the lowest set bit on each turn yields ascending positions: common bits 1010 at
        // base 64 give 65, then 67.
        for (uint64_t bits = e.bits & from->bits; bits; bits &= bits - 1)
            if (f(e.base + uint32_t(__builtin_ctzll(bits))))
                return;
    }
}
} // namespace

QoXMLVal_SchemaDFADtran::QoXMLVal_SchemaDFADtran(QoXMLVal_SchemaDFA* owner)
    : QoDFADtran(owner), schemaOwner(owner)
{
}

bool QoXMLVal_SchemaDFADtran::Build(const QoDFAFollowSets& followSets, const QoDFANode* root)
{
    follow = followSets;
    Setup(root);
    return true;
}

void QoXMLVal_SchemaDFADtran::AdoptFollowSets(QoDFAFollowSets&& followSets, const QoDFANode* root)
{
    follow = std::move(followSets);
    Setup(root);
}

// The order matters: tokens learn their positions first, then the columns are adopted, and only
// then are the cast tables filled, since columnTokens must run parallel to uniqueTokens.
void QoXMLVal_SchemaDFADtran::Setup(const QoDFANode* root)
{
    if (root)
        initial = root->GetFirstPositions();
    const uint32_t end = owner->GetEndPosition();
    std::vector<QoDFAToken> columns;
    std::unordered_map<std::u16string, size_t> byName;
    // Position 0 stands for a refused step and the end position for the end of content, so neither
    // takes part in the name tables.
    for (uint32_t p = 1; p < end; ++p)
    {
        const QoDFAToken& token = owner->GetTokenAt(p);
        if (token.IsNull())
            continue;
        // A name standing at positions 1 and 3 gives its first token both, while the token at 3
        // learns only 3. Next looks names up by column, so it is the first token's set that counts
        // there.
        if (QoXMLVal_SchemaDFATokenBase* own = DtranToken(token))
            own->AddPosition(p);
        // A name token found again learns this position: the first token of a name knows them all.
        const auto [at, added] = byName.try_emplace(
            QoXMLVal_SchemaDFAMembers::Key(token.GetLocalName(), token.GetNamespace()), columns.size());
        if (added)
            columns.push_back(token);
        else if (QoXMLVal_SchemaDFATokenBase* first = DtranToken(columns[at->second]))
            first->AddPosition(p);
        const auto* name = dynamic_cast<const QoXMLVal_SchemaDFAQNameToken*>(token.Get());
        if (token.GetKind() == 4 || (name && name->GetMembers()))
            broad.Insert(p);
    }
    AdoptColumns(std::move(columns));
    positionTokens.assign(end, nullptr);
    for (uint32_t p = 1; p < end; ++p)
        positionTokens[p] = DtranToken(owner->GetTokenAt(p));
    columnTokens.clear();
    columnTokens.reserve(uniqueTokens.size());
    for (const QoDFAToken& column : uniqueTokens)
        columnTokens.push_back(DtranToken(column));
    const std::vector<QoDFACounter>& counters = *schemaOwner->GetCounters();
    low.assign(counters.size(), 0);
    high.assign(counters.size(), 0);
    for (size_t i = 0; i < counters.size(); ++i)
    {
        // A range without positions keeps these starting values, low all ones and high 0, and so
        // IsOutsideLoop puts every position outside it.
        uint32_t lo = 0xFFFFFFFFu;
        uint32_t hi = 0;
        counters[i].first.ForEach([&](uint32_t p) { lo = std::min(lo, p); });
        counters[i].last.ForEach([&](uint32_t p) { hi = std::max(hi, p); });
        low[i] = lo;
        high[i] = hi;
    }
    // Only sized here; FindInnerEntries fills an entry when a counter is first asked for.
    inner.assign(counters.size(), {});
    innerKnown.assign(counters.size(), false);
}

size_t QoXMLVal_SchemaDFADtran::GetStateCount() const
{
    return owner->GetEndPosition();
}

const QoDFAToken& QoXMLVal_SchemaDFADtran::TokenAt(int32_t position) const
{
    return owner->GetTokenAt(static_cast<uint32_t>(position));
}

const QoXMLVal_SchemaDFATokenBase* QoXMLVal_SchemaDFADtran::SchemaTokenAt(int32_t position) const
{
    // Slot 0 of the table is null and the end position has no slot, so both go to the owner's
    // token instead.
    if (position > 0 && static_cast<size_t>(position) < positionTokens.size())
        return positionTokens[static_cast<size_t>(position)];
    return DtranToken(TokenAt(position));
}

const QoXMLVal_SchemaDFATokenBase* QoXMLVal_SchemaDFADtran::SchemaColumn(const QoDFAToken* column) const
{
    // The column has to be an element of uniqueTokens, as its offset there is the index into
    // columnTokens.
    const size_t i = static_cast<size_t>(column - uniqueTokens.data());
    return i < columnTokens.size() ? columnTokens[i] : DtranToken(*column);
}

const QoDFABits& QoXMLVal_SchemaDFADtran::GetStateSet(int32_t state) const
{
    if (state == -1)
        return initial;
    // A refused or out-of-range state has an empty set, which leaves a caller without candidates
    // instead of with an error.
    if (state <= 0 || static_cast<size_t>(state) >= follow.size())
        return QoDFABits::GetEmpty();
    return follow[static_cast<size_t>(state)];
}

int32_t QoXMLVal_SchemaDFADtran::Next(int32_t state, std::u16string_view localName, std::u16string_view ns,
                                      QoDFAToken* tokenOut) const
{
    // Valid states are -1 and 1 up to the one before the end position. A refused state stays
    // refused, whatever name follows.
    if (state == 0 || (state != -1 && (state < 0 || static_cast<uint32_t>(state) >= owner->GetEndPosition())))
        return 0;
    const QoDFABits& candidates = GetStateSet(state);
    int32_t chosen = 0;
    QoSymbol component;
    // Chosen by the name's own token: the component is that token's.
    bool ownToken = false;
    // The name's own token goes first, so an element named in the model wins over a wildcard or a
    // group head that would also take it. The lowest common position is chosen.
    if (const QoDFAToken* own = FindUnique(localName, ns))
    {
        if (const QoXMLVal_SchemaDFATokenBase* impl = SchemaColumn(own))
        {
            // An empty set has no position in common with the candidates: it needs no test of its own.
            ForEachCommon(candidates, impl->GetPositions(),
                          [&](uint32_t p)
                          {
                              chosen = static_cast<int32_t>(p);
                              return true;
                          });
        }
        // The name's own token is handed out as it is: its component is not asked for.
        ownToken = chosen != 0;
    }
    if (!chosen)
        ForEachCommon(candidates, broad,
                      [&](uint32_t p)
                      {
                          const QoXMLVal_SchemaDFATokenBase* impl = SchemaTokenAt(static_cast<int32_t>(p));
                          if (!impl || !impl->MatchesComponent(localName, ns, &component))
                              return false;
                          chosen = static_cast<int32_t>(p);
                          return true;
                      });
    if (!chosen)
        return 0;
    const QoDFAToken& token = TokenAt(chosen);
    // Leaving is tested before counting because CheckCounters overwrites the counts that
    // CheckLeave reads. A step onto the same position leaves no range, so it needs no such test.
    if (state != -1 && state != chosen && !CheckLeave(state, chosen))
        return 0;
    if (!CheckCounters(state, chosen, token))
        return 0;
    if (tokenOut)
    {
        const QoXMLVal_SchemaDFATokenBase* impl = ownToken ? nullptr : SchemaTokenAt(chosen);
        // Components are compared by identity, not by text. A broad match on the token's own
        // component, or with null on both sides, hands out the token itself.
        if (ownToken || component.GetPointer() == (impl ? impl->GetComponent() : QoSymbol()).GetPointer())
            *tokenOut = token;
        else
        {
            // A member of the head's substitution group took the head's place.
            auto* member = new QoXMLVal_SchemaDFAQNameToken(component, token.GetParticle(), nullptr);
            member->position = chosen;
            member->compositor = token.GetCompositor();
            *tokenOut = QoDFAToken(member);
        }
    }
    return chosen;
}

bool QoXMLVal_SchemaDFADtran::IsOutsideLoop(int32_t position, size_t counter) const
{
    // The start state -1 becomes the largest unsigned value here, above any real last position,
    // and so counts as outside. With low 2 and high 4, position 3 is inside and 5 is outside.
    const auto p = static_cast<uint32_t>(position);
    return p < low[counter] || p > high[counter];
}

bool QoXMLVal_SchemaDFADtran::IsNewIteration(int32_t from, int32_t to, size_t counter,
                                             int32_t compositor) const
{
    const QoDFACounter& q = (*schemaOwner->GetCounters())[counter];
    // An iteration can end only at a last position. In a sequence with last positions 2 and 3, the
    // step 2 to 1 starts over, while 2 to 3 goes on in the same iteration; for compositor 2 every
    // step from a last position starts over.
    if (from <= 0 || !Holds(q.last, static_cast<uint32_t>(from)))
        return false;
    if (compositor == 1)
        return to <= from;
    return compositor == 2;
}

const std::vector<std::pair<uint32_t, int32_t>>& QoXMLVal_SchemaDFADtran::FindInnerEntries(size_t counter) const
{
    innerKnown[counter] = true;
    const QoDFACounter& q = (*schemaOwner->GetCounters())[counter];
    q.first.ForEach(
        [&](uint32_t b)
        {
            const QoDFACounterList* entered = TokenAt(static_cast<int32_t>(b)).GetEnteredCounters();
            if (!entered)
                return;
            for (const int32_t r : *entered)
            {
                // Relies on the entered list running from the innermost range outwards: for
                // counter 2 in the list 4, 2, 0 only range 4 is inner.
                if (static_cast<size_t>(r) == counter)
                    break;
                inner[counter].emplace_back(b, r);
            }
        });
    return inner[counter];
}

bool QoXMLVal_SchemaDFADtran::ReachesMinimum(size_t counter) const
{
    const std::vector<QoDFACounter>& counters = *schemaOwner->GetCounters();
    const QoDFACounter& q = counters[counter];
    if (q.count >= q.minimum)
        return true;
    // A range not yet entered has no repetitions that could be split.
    if (q.count == 0)
        return false;
    for (const auto& [b, r] : InnerEntries(counter))
    {
        const QoDFACounter& inner = counters[static_cast<size_t>(r)];
        // Only an inner range with the same first and last positions is the whole body, so that
        // its repetitions can be regrouped freely.
        if (!inner.first.Equals(q.first) || !inner.last.Equals(q.last))
            continue;
        // The current iteration's inner repetitions split into the iterations still missing, each
        // with at least the inner minimum; the inner maximum bounds no share more than it bounds them all.
        const uint64_t missing = uint64_t(q.minimum) - q.count + 1;
        // With minimum 3, count 1 and inner minimum 2, three iterations need 3 * 2 = 6 inner
        // repetitions: an inner count of 6 is enough, 5 is not. The first range that fits decides.
        return missing * inner.minimum <= inner.count;
    }
    return false;
}

void QoXMLVal_SchemaDFADtran::ResetNestedCounts(int32_t to, size_t counter) const
{
    std::vector<QoDFACounter>& counters = *schemaOwner->GetCounters();
    const bool sequence = counters[counter].compositor == 1;
    const auto target = static_cast<uint32_t>(to);
    for (const auto& [b, r] : InnerEntries(counter))
    {
        // Clears only what the new iteration has still to enter. In a sequence with target 3, an
        // inner range entered at 5 is cleared and one entered at 2 is kept.
        if (b == target || (sequence && b <= target))
            continue;
        QoDFACounter& nested = counters[static_cast<size_t>(r)];
        // A range that starts at the target has just been counted by CheckCounters, so zeroing it
        // would lose this step. For the others 0 makes their next entry start at 1.
        if (!Holds(nested.first, target))
            nested.count = 0;
    }
}

// Walks the entered ranges from the inside out until one accounts for the step. Take an element
// with inner maximum 2 inside a range with maximum 3: the third element restarts the inner count
// at 1 and raises the outer to 2. The seventh finds both full, no range is left to take the
// overflow, and the step is refused.
bool QoXMLVal_SchemaDFADtran::CheckCounters(int32_t from, int32_t to, const QoDFAToken& token) const
{
    if (mode == 0)
        return true;
    const QoDFACounterList* entered = token.GetEnteredCounters();
    if (!entered)
        return true;
    std::vector<QoDFACounter>& counters = *schemaOwner->GetCounters();
    bool overflow = false;
    for (const int32_t index : *entered)
    {
        const auto i = static_cast<size_t>(index);
        QoDFACounter& q = counters[i];
        // Entry from outside always begins at 1, whatever count an earlier pass left behind, and
        // the ranges further out still have to be looked at.
        if (q.count == 0 || IsOutsideLoop(from, i))
        {
            q.count = 1;
            continue;
        }
        const bool fresh = IsNewIteration(from, to, i, q.compositor);
        // An inner range that would pass its maximum may start over only within a new
        // iteration of a range around it; a move inside that range's current iteration cannot
        // account for it.
        if (overflow && !fresh)
            return false;
        if (q.count < q.maximum)
        {
            // A move within the current iteration counts nothing, and the ranges around it are not
            // affected either.
            if (!fresh)
                return true;
            // An unbounded range stops counting short of the all-ones word, which means unbounded.
            if (q.count < 0xFFFFFFFEu)
                ++q.count;
            ResetNestedCounts(to, i);
            return true;
        }
        if (fresh)
        {
            q.count = 1;
            ResetNestedCounts(to, i);
            overflow = true;
            continue;
        }
        // A full sequence still lets its last iteration run on to later positions.
        if (q.compositor == 1)
            return true;
    }
    return !overflow;
}

bool QoXMLVal_SchemaDFADtran::CheckLeave(int32_t from, int32_t to) const
{
    if (mode != 2 || from <= 0)
        return true;
    const QoXMLVal_SchemaDFATokenBase* impl = SchemaTokenAt(from);
    const QoDFACounterList* exits = impl ? impl->GetExitCounters() : nullptr;
    if (!exits)
        return true;
    const std::vector<QoDFACounter>& counters = *schemaOwner->GetCounters();
    for (const int32_t index : *exits)
    {
        const auto i = static_cast<size_t>(index);
        const QoDFACounter& q = counters[i];
        // A low count alone does not refuse the step: it must also be below effectiveMinimum. With
        // minimum 3 and count 2, the step fails for effectiveMinimum 3 and passes for 0.
        if (IsOutsideLoop(to, i) && (!ReachesMinimum(i) || q.count > q.maximum) &&
            q.count < static_cast<uint32_t>(q.effectiveMinimum))
            return false;
    }
    return true;
}

bool QoXMLVal_SchemaDFADtran::IsIncomplete(int32_t state) const
{
    const uint32_t end = owner->GetEndPosition();
    // Before the first element, content is complete only if the end is itself a first position,
    // that is, if the model accepts empty content.
    if (state == -1)
        return !Holds(initial, end);
    if (state <= 0 || static_cast<uint32_t>(state) >= end)
        return true;
    // The end position is passed as the target, so ranges still open are held to their minimum as
    // if one more step left them.
    return !(Holds(follow[static_cast<size_t>(state)], end) &&
             CheckLeave(state, static_cast<int32_t>(end)));
}

void QoXMLVal_SchemaDFADtran::AddExpandedToken(const QoDFAToken& token, std::vector<QoDFAToken>& out) const
{
    const QoXMLVal_SchemaDFATokenBase* impl = DtranToken(token);
    if (!impl || impl->IsImpossible())
        return;
    if (token.GetKind() == 4)
    {
        out.push_back(token);
        return;
    }
    const auto* name = dynamic_cast<const QoXMLVal_SchemaDFAQNameToken*>(impl);
    if (!name)
        return;
    // An abstract head cannot appear itself, but its members are still listed at its position.
    if (!name->IsAbstract())
        out.push_back(token);
    if (const QoXMLVal_SchemaDFAMembers* group = name->GetMembers())
        for (const QoXMLVal_SchemaDFAMembers::Member& m : group->members)
        {
            auto* member = new QoXMLVal_SchemaDFAQNameToken(m.declaration, token.GetParticle(), nullptr);
            member->position = token.GetPosition();
            out.push_back(QoDFAToken(member));
        }
}

void QoXMLVal_SchemaDFADtran::GetTokensAt(std::vector<QoDFAToken>& out, int32_t state) const
{
    const uint32_t end = owner->GetEndPosition();
    if (state == -1)
    {
        // Goes by position, so a name with two first positions is listed twice; the loop over
        // uniqueTokens further down lists a name once.
        initial.ForEach(
            [&](uint32_t p)
            {
                if (p != end)
                    AddExpandedToken(TokenAt(static_cast<int32_t>(p)), out);
            });
        return;
    }
    if (state <= 0 || static_cast<uint32_t>(state) >= end)
        return;
    const std::vector<QoDFACounter>& counters = *schemaOwner->GetCounters();
    const QoDFAToken& at = TokenAt(state);
    const QoXMLVal_SchemaDFATokenBase* atImpl = DtranToken(at);
    // Follow positions that a full range forbids; the loop goes outwards and a range with room
    // left lifts the ban again.
    QoDFABits excluded;
    if (mode > 0 && at.GetEnteredCounters())
    {
        for (const int32_t index : *at.GetEnteredCounters())
        {
            const QoDFACounter& q = counters[static_cast<size_t>(index)];
            // True when the range starts exactly at this token's own positions, as a range around
            // a single element does.
            const bool own = atImpl && q.first.Equals(atImpl->GetPositions());
            if (own || q.compositor == 2)
            {
                // Only at the end of an iteration does a count below the minimum call for another.
                if (mode == 2 && !ReachesMinimum(static_cast<size_t>(index)) &&
                    q.last.Contains(static_cast<uint32_t>(state)))
                {
                    q.first.ForEach([&](uint32_t p)
                                    { AddExpandedToken(TokenAt(static_cast<int32_t>(p)), out); });
                    return;
                }
                if (q.count == q.maximum)
                {
                    excluded = q.first;
                    continue;
                }
                // A new iteration of this range lets a full inner range start over, so its first
                // positions are open again and ranges further out need no look.
                excluded.Subtract(q.first);
                break;
            }
            if (q.compositor == 1 && q.count == q.maximum)
                q.first.ForEach(
                    [&](uint32_t p)
                    {
                        // Only going back would start another iteration of the full sequence;
                        // later positions belong to the current one.
                        if (p < static_cast<uint32_t>(state))
                            excluded.Insert(p);
                    });
        }
    }
    const QoDFABits& next = follow[static_cast<size_t>(state)];
    for (const QoDFAToken& t : uniqueTokens)
    {
        const QoXMLVal_SchemaDFATokenBase* impl = DtranToken(t);
        if (!impl || static_cast<uint32_t>(t.GetPosition()) == end)
            continue;
        bool listed = false;
        // A wildcard keeps no position set: each wildcard position is a token of its own.
        if (t.GetKind() == 4)
        {
            const auto p = static_cast<uint32_t>(t.GetPosition());
            if (next.Contains(p) && !excluded.Contains(p))
                AddExpandedToken(t, out);
            continue;
        }
        ForEachCommon(next, impl->GetPositions(),
                      [&](uint32_t p)
                      {
                          listed = !excluded.Contains(p);
                          // Stops at the first position that is not excluded: one open position is
                          // enough to list the name.
                          return listed;
                      });
        if (listed)
            AddExpandedToken(t, out);
    }
}
