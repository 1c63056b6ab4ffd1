// Particle Valid (Restriction) where the derived term is a model group: against a wildcard
// (NSRecurseCheckCardinality) and against a group (Recurse, RecurseLax, MapAndSum, RecurseUnordered).
// The mappings of members are greedy first-fit walks without backtracking.

#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ParticleRestriction.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoSymbolVectorImpl.h"

using namespace qoparticle_restriction;

namespace
{
// HoldSymbol wants a mutable pointer, hence the const_cast; the handle only serves to pass this
// particle to helpers and reports that take a QoSymbol.
QoSymbol Hold(const QoXMLVal_ParticleImpl* particle)
{
    return HoldSymbol(const_cast<QoXMLVal_ParticleImpl*>(particle));
}

// Judged by the range of the whole particle: an optional group counts, and so does a required one
// whose content may all be absent.
bool Emptiable(const QoSymbol& particle)
{
    return QoXMLVal_ParticleImpl::IsEmptiableByRange(particle);
}

// A base particle 1..1 whose group holds one wildcard particle: any number of derived members may
// each restrict that wildcard.
bool IsSingleWildcardBase(const QoSymbol& base, const std::vector<QoSymbol>& baseMembers)
{
    // All three conditions matter: with a base group repeated or holding a second particle, one
    // wildcard could no longer stand for the entire base. The members must already be reduced,
    // since the size is taken from that list.
    const QoXMLVal_Particle b(base);
    return b.GetMinOccurs() == 1 && b.GetMaxOccurs() == 1 && baseMembers.size() == 1 &&
           AsWildcard(QoXMLVal_Particle(baseMembers.front()).GetTerm());
}

// Packs the members into one symbol, so that a report value can carry several particles. No
// members give an empty vector, not an empty handle.
QoSymbol ListOf(const std::vector<QoSymbol>& members)
{
    auto* vector = new QoSymbolVectorImpl();
    for (const QoSymbol& m : members)
        vector->push_back(m);
    QoSymbol out;
    out._SetImpl(vector);
    return out;
}

bool IsResourceLimit(const QoXMLValidatorException& e)
{
    return e.kind == k_Other_RecursionLimitReached;
}
} // namespace

// Tests each member of the group against the base wildcard without its range, then compares the
// range of the group as a whole. A member with an empty handle has no term to test, so it passes
// only where the base may be absent.
bool QoXMLVal_ParticleImpl::CheckNSRecurseCheckCardinality(const QoSymbol& base, bool /*rangeFlag*/)
{
    // The group's total range is compared whatever the caller's range flag says.
    const QoSymbol self = Hold(this);
    const std::vector<QoSymbol> members = ReducedMembers(self);
    // From here on each failing exit calls Restore before Record, so that the failure is recorded
    // after what was set aside is back in place.
    SetAside aside(RecordingValidator(self, base));
    for (const QoSymbol& m : members)
    {
        // The false range flag leaves occurrence counts out of the member test; they are judged
        // together further down.
        const bool ok = m.GetPointer() ? IsValidRestriction(m, base, false) : IsEmptiableByRange(base);
        if (!ok)
        {
            aside.Restore();
            Record(self, base, k_Schema_rcase_NSRecurseCheckCardinality, u"1", __LINE__, {},
                   AsModelGroup(term) ? AsModelGroup(term)->node : nullptr);
            return false;
        }
    }
    // The total multiplies the group's content by this particle's own occurrence. A sequence of
    // two 1..1 elements taken 2..3 times totals 4..6, which a wildcard of 0..5 refuses because 6
    // exceeds 5.
    uint32_t range[2] = {0, 0};
    QoXMLVal_ModelGroup(term).GetEffectiveTotalRange(range, minOccurs, maxOccurs);
    const QoXMLVal_Particle b(base);
    if (!CheckRangeOK(self, range[0], range[1], b.GetMinOccurs(), b.GetMaxOccurs()))
    {
        aside.Restore();
        Record(self, base, k_Schema_rcase_NSRecurseCheckCardinality, u"2", __LINE__);
        return false;
    }
    return true;
}

// Order-preserving walk with one cursor in each list. With base (a, b?, c) and derived (a, c), a
// takes a, c fails on b, which may be absent and is passed over, then c takes c. Derived (a, b)
// leaves the required c unmatched and fails with clause 2.2.
bool QoXMLVal_ParticleImpl::CheckRecurse(const QoSymbol& base, bool rangeFlag)
{
    const QoSymbol self = Hold(this);
    const QoXMLVal_Particle b(base);
    if (rangeFlag && !CheckRangeOK(self, minOccurs, maxOccurs, b.GetMinOccurs(), b.GetMaxOccurs()))
    {
        Record(self, base, k_Schema_rcase_Recurse, u"1", __LINE__);
        return false;
    }
    const std::vector<QoSymbol> derivedMembers = ReducedMembers(self);
    const std::vector<QoSymbol> baseMembers = ReducedMembers(base);
    QoXMLValidatorImpl* v = RecordingValidator(self, base);
    SetAside aside(v);
    const bool singleWildcard = IsSingleWildcardBase(base, baseMembers);
    // The line is a parameter because __LINE__ inside the lambda would be the same for each
    // clause. The constant false lets callers return the call directly.
    auto fail = [&](const char16_t* clause, int line)
    {
        aside.Restore();
        Record(self, base, k_Schema_rcase_Recurse, clause, line);
        return false;
    };
    size_t d = 0;
    // The header has no step: each pass advances d, advances at, or leaves the loop, and a new
    // branch must do one of these to keep the walk finite.
    for (size_t at = 0; at < baseMembers.size();)
    {
        const QoSymbol& member = baseMembers[at];
        // The derived members are used up, so what remains of the base must be able to be absent.
        // For a single wildcard, at never moves, and the walk has to end here instead.
        if (d == derivedMembers.size())
        {
            if (singleWildcard)
                break;
            if (!Emptiable(member))
                return fail(u"2.2", __LINE__);
            ++at;
            continue;
        }
        bool ok = false;
        try
        {
            ok = MemberRestricts(derivedMembers[d], member);
        }
        catch (const QoXMLValidatorException& e)
        {
            // A limit that ends the check is no verdict about this pair.
            if (IsResourceLimit(e))
                throw;
            ok = false; // a member test that raises has failed
        }
        if (ok)
        {
            // A match clears the exception list, so that failed tries against base members passed
            // over on the way do not linger as errors. There may be no validator, hence the test.
            if (v)
                v->ClearExceptionList();
            ++d;
            if (!singleWildcard)
                ++at;
            continue;
        }
        // The order of these two tests picks the clause: a required wildcard that does not fit
        // reports 2.2, while an emptiable one leaves the loop with derived members over and
        // reports 2.1.
        if (!Emptiable(member))
            return fail(u"2.2", __LINE__);
        if (singleWildcard)
            break;
        ++at;
    }
    // Derived members without a counterpart: base (a) against derived (a, b) ends with d at 1 of
    // 2.
    if (d < derivedMembers.size())
        return fail(u"2.1", __LINE__);
    return true;
}

// Like CheckRecurse, but a base member may be passed over even if it is required, as an
// alternative need not be chosen. Order still counts: against base (a | b | c), derived (a | c)
// passes, while (c | a) fails, since c uses up the last base member and a finds none left.
bool QoXMLVal_ParticleImpl::CheckRecurseLax(const QoSymbol& base, bool rangeFlag)
{
    const QoSymbol self = Hold(this);
    const QoXMLVal_Particle b(base);
    if (rangeFlag && !CheckRangeOK(self, minOccurs, maxOccurs, b.GetMinOccurs(), b.GetMaxOccurs()))
    {
        Record(self, base, k_Schema_rcase_RecurseLax, u"1", __LINE__);
        return false;
    }
    const std::vector<QoSymbol> derivedMembers = ReducedMembers(self);
    const std::vector<QoSymbol> baseMembers = ReducedMembers(base);
    const bool singleWildcard = IsSingleWildcardBase(base, baseMembers);
    SetAside aside(RecordingValidator(self, base));
    QoSymbol lastDerived, lastBase;
    size_t at = 0;
    for (size_t d = 0; d < derivedMembers.size();)
    {
        // An empty base list ends here at once, before baseMembers is indexed. The report names
        // the last pair compared; if nothing was compared yet, it names the current derived member
        // and no base.
        if (!singleWildcard && at == baseMembers.size())
        {
            aside.Restore();
            Record(self, base, k_Schema_rcase_RecurseLax, u"2", __LINE__,
                   QoXMLValidatorExceptionValue::Make(
                       lastDerived.GetPointer() ? lastDerived : derivedMembers[d], lastBase));
            return false;
        }
        const QoSymbol& member = singleWildcard ? baseMembers.front() : baseMembers[at];
        lastDerived = derivedMembers[d];
        lastBase = member;
        // Unlike in CheckRecurse, an exception from the member test is not caught here and ends
        // the whole check.
        if (MemberRestricts(derivedMembers[d], member))
        {
            ++d;
            if (!singleWildcard)
                ++at;
        }
        else if (singleWildcard)
        {
            aside.Restore();
            Record(self, base, k_Schema_rcase_RecurseLax, u"2", __LINE__,
                   QoXMLValidatorExceptionValue::Make(lastDerived, lastBase));
            return false;
        }
        else
            ++at;
    }
    return true;
}

// Each derived member searches the base from its start, so order is free and several may map to
// the same base member. Derived (a, b, a) maps onto base (a | b), and the count of members then
// enters the range comparison.
bool QoXMLVal_ParticleImpl::CheckMapAndSum(const QoSymbol& base)
{
    const QoSymbol self = Hold(this);
    const std::vector<QoSymbol> derivedMembers = ReducedMembers(self);
    const std::vector<QoSymbol> baseMembers = ReducedMembers(base);
    SetAside aside(RecordingValidator(self, base));
    for (const QoSymbol& m : derivedMembers)
    {
        bool mapped = false;
        for (const QoSymbol& member : baseMembers)
            if (MemberRestricts(m, member))
            {
                mapped = true;
                break;
            }
        if (!mapped)
        {
            aside.Restore();
            Record(self, base, k_Schema_rcase_MapAndSum, u"1", __LINE__);
            return false;
        }
    }
    // The products are taken in 64 bits: past the word they are the largest word, for a maximum
    // unbounded, never a small number that wrapped.
    const uint32_t n = derivedMembers.size() >= OCCURS_UNBOUNDED
                           ? OCCURS_UNBOUNDED
                           : static_cast<uint32_t>(derivedMembers.size());
    // Three members in a group of 2..3 give 6..9, which a base of 0..8 refuses.
    const uint32_t least = OccursProduct(minOccurs, n);
    const uint32_t most = maxOccurs == OCCURS_UNBOUNDED ? OCCURS_UNBOUNDED : OccursProduct(maxOccurs, n);
    const QoXMLVal_Particle b(base);
    if (!CheckRangeOK(self, least, most, b.GetMinOccurs(), b.GetMaxOccurs()))
    {
        aside.Restore();
        Record(self, base, k_Schema_rcase_MapAndSum, u"2", __LINE__);
        return false;
    }
    return true;
}

// Maps each derived member to the first base member it restricts, in any order, and judges the
// mapping only once it is complete: no base member may be taken twice, and none left out unless it
// may be absent.
bool QoXMLVal_ParticleImpl::CheckRecurseUnordered(const QoSymbol& base, bool rangeFlag)
{
    const QoSymbol self = Hold(this);
    const std::vector<QoSymbol> derivedMembers = ReducedMembers(self);
    const std::vector<QoSymbol> baseMembers = ReducedMembers(base);
    SetAside aside(RecordingValidator(self, base));
    const QoXMLVal_Particle b(base);
    if (rangeFlag && !CheckRangeOK(self, minOccurs, maxOccurs, b.GetMinOccurs(), b.GetMaxOccurs()))
    {
        aside.Restore();
        Record(self, base, k_Schema_rcase_RecurseUnordered, u"1", __LINE__);
        return false;
    }
    // The base's element table refuses an ambiguous "all" group before anything maps onto it.
    if (QoXMLVal_ModelGroupImpl* g = AsModelGroup(b.GetTerm()))
        g->CompleteDefinition();
    // Runs parallel to baseMembers. The derived members themselves are kept, not a count, because
    // the report of clause 2.1 lists them.
    std::vector<std::vector<QoSymbol>> mapped(baseMembers.size());
    for (const QoSymbol& m : derivedMembers)
    {
        size_t at = 0;
        // A base member already taken is not skipped. Against base (a, b?), derived (a, a) puts
        // both into the first slot, which the next loop reports as 2.1; derived (b) leaves that
        // slot empty and gives 2.3.
        while (at < baseMembers.size() && !MemberRestricts(m, baseMembers[at]))
            ++at;
        if (at == baseMembers.size())
        {
            aside.Restore();
            Record(self, base, k_Schema_rcase_RecurseUnordered, u"2.2.no_base", __LINE__,
                   QoXMLValidatorExceptionValue::Make(m, QoSymbol()));
            return false;
        }
        mapped[at].push_back(m);
    }
    for (size_t at = 0; at < baseMembers.size(); ++at)
    {
        if (mapped[at].size() > 1)
        {
            aside.Restore();
            Record(self, base, k_Schema_rcase_RecurseUnordered, u"2.1", __LINE__,
                   QoXMLValidatorExceptionValue::Make(baseMembers[at], ListOf(mapped[at])));
            return false;
        }
        if (mapped[at].empty() && !Emptiable(baseMembers[at]))
        {
            aside.Restore();
            Record(self, base, k_Schema_rcase_RecurseUnordered, u"2.3", __LINE__,
                   QoXMLValidatorExceptionValue::Make(baseMembers[at], QoSymbol()));
            return false;
        }
    }
    return true;
}
