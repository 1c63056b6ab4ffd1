// The analysers of the records raised while a schema's components are checked against each other
// (derivation, restriction and particle rules) and of the value checks of the built-in facets. They run
// first for the copies and collected records kept below a raised record, and again after the schema
// analysers for the records those declined.

#include <array>
#include <string_view>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisRows.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorComponentConstraints.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/qocore/QoSymbolSetImpl.h"

// ---- the flag-set text ----

size_t FormatComponentFlags(uint32_t flags, QoTextChunkList& chunks)
{
    struct Word
    {
        uint32_t bit;
        const char16_t* text;
    };
    // "lax" comes before "skip": the order is the one users know from the schema elements.
    static constexpr Word words[] = {
        {0x1, u"atomic"},        {0x2, u"list"},          {0x4, u"union"},       {0x8, u"substitution"},
        {0x10, u"extension"},    {0x20, u"restriction"},  {0x40, u"key"},        {0x80, u"keyref"},
        {0x100, u"unique"},      {0x200, u"all"},         {0x400, u"choice"},    {0x800, u"sequence"},
        {0x2000, u"lax"},        {0x1000, u"skip"},       {0x4000, u"strict"},   {0x8000, u"##any"},
        {0x10000, u"##other"},   {0x20000, u"##set"},     {0x40000, u"optional"}, {0x80000, u"prohibited"},
        {0x100000, u"required"},
    };
    bool first = true;
    for (const Word& word : words)
    {
        if ((flags & word.bit) == 0)
            continue;
        if (!first)
            chunks.emplace_back(u", ");
        chunks.emplace_back(word.text);
        first = false;
    }
    return chunks.size();
}

QoSymbol GetDisallowedSubstitutionsText(const QoSymbol& elementDeclaration)
{
    const QoXMLVal_ElementDeclarationImpl* declaration = AsElementDeclaration(elementDeclaration);
    QoTextChunkList chunks;
    if (FormatComponentFlags(declaration ? declaration->disallowedSubstitutions : 0, chunks) == 0)
        return QoSymbol();
    QoSymbol out;
    ConcatenateTextChunks(out, chunks.begin(), chunks.end());
    return out;
}

namespace qoconstraintanalysis
{
const QoSymbol& C(const QoXMLValidatorException& r)
{
    return qoanalysis::ComponentOf(r);
}

const QoSymbol& C2(const QoXMLValidatorException& r)
{
    return r.secondComponent;
}

bool Is(const QoXMLValidatorException& r, const char16_t* literal)
{
    return std::u16string_view(r.clause ? r.clause : u"") == literal;
}

bool IsRepetition(const QoXMLValidatorException& r)
{
    return (r.flags & QoXMLValidatorException::FlagMember) != 0;
}

// Makes the line of class M, stores it in the context and gives it its arguments in order.
template <class M, class... A>
M& Build(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record, const A&... arguments)
{
    M* message = new M(context, record);
    context.line = message;
    if constexpr (sizeof...(A) > 0)
        message->SetArguments(static_cast<const QoSymbol&>(arguments)...);
    return *message;
}

// The simple type that holds a facet.
QoSymbol Owner(const QoSymbol& facet)
{
    const QoXMLVal_FacetImpl* f = AsFacet(facet);
    return f && f->ownerType ? HoldSymbol(f->ownerType) : QoSymbol();
}

// What a component refers to: the term of a particle, the declaration of an attribute use, the type
// of a declaration, the value of a facet.
QoSymbol Ref(const QoSymbol& component)
{
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        return p->term;
    if (const QoXMLVal_AttributeUseImpl* u = AsAttributeUse(component))
        return u->attributeDeclaration;
    if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(component))
        return e->typeDefinition;
    if (const QoXMLVal_AttributeDeclarationImpl* a = AsAttributeDeclaration(component))
        return a->typeDefinition;
    if (const QoXMLVal_FacetImpl* f = AsFacet(component))
        return f->value;
    if (component.IsNull() ||
        !component.IsKindOf(QoXMLVal_ValidationComponentImpl::GetValidationComponentClass()))
        return QoSymbol();
    return static_cast<QoXMLVal_ValidationComponentImpl*>(component.GetPointer())->GetReferencedComponent();
}

// The first type on the base-type chain, the type included, that is built in or the simple ur-type.
QoSymbol BuiltInBase(const QoSymbol& type)
{
    QoXMLVal_SimpleTypeDefinitionImpl* t = AsSimpleType(type);
    // A broken schema may chain its bases in a circle: the walk is bounded.
    for (int steps = 0; t != nullptr && steps < 1000; ++steps)
    {
        if (t->IsBuiltin() || t->IsAnySimpleType())
            return HoldSymbol(t);
        QoXMLVal_SimpleTypeDefinitionImpl* base = t->GetBaseType();
        if (base == t)
            break;
        t = base;
    }
    return QoSymbol();
}

QoSymbol ItemType(const QoSymbol& type)
{
    const QoXMLVal_SimpleTypeDefinitionImpl* t = AsSimpleType(type);
    QoXMLVal_SimpleTypeDefinitionImpl* item = t ? t->GetItemTypeDefinition() : nullptr;
    return item ? HoldSymbol(item) : QoSymbol();
}

// The member types of a union as a vector; the empty symbol without any.
QoSymbol MemberTypes(const QoSymbol& type)
{
    const QoXMLVal_SimpleTypeDefinitionImpl* t = AsSimpleType(type);
    QoSymbol out;
    if (t == nullptr)
        return out;
    for (QoXMLVal_SimpleTypeDefinitionImpl* member : t->GetMemberTypeDefinitions())
        if (member != nullptr)
            out.VectorAppend(HoldSymbol(member), true, true);
    return out;
}

QoSymbol NillableText(const QoSymbol& elementDeclaration)
{
    const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(elementDeclaration);
    return QoSymbol(e && e->IsNillable() ? u"true" : u"false");
}

const QoSymbol& ValueConstraintOf(const QoSymbol& declaration)
{
    if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(declaration))
        return e->valueConstraint;
    if (const QoXMLVal_AttributeDeclarationImpl* a = AsAttributeDeclaration(declaration))
        return a->valueConstraint;
    return QoSymbol::GetEmpty();
}

// The four arguments of a bound or length facet: owner, value, facet, facet value.
template <class M> bool FacetBound(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r)
{
    const QoSymbol& f = C(r);
    Build<M>(context, r, Owner(f), r.value, f, Ref(f));
    return false;
}

// The four arguments of a minimum or maximum length facet: value, facet, facet as a value, owner.
template <class M> bool FacetLength(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r)
{
    const QoSymbol& f = C(r);
    Build<M>(context, r, r.value, f, qoanalysis::Val(f), Owner(f));
    return false;
}

// The four arguments of a digits facet: owner, value, facet value, facet.
template <class M> bool FacetDigits(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r)
{
    const QoSymbol& f = C(r);
    Build<M>(context, r, Owner(f), r.value, Ref(f), f);
    return false;
}

// An enumeration or pattern check: one line for the record and its repetitions, which vary in the
// facet; a repetition itself is claimed without a line.
template <class M> bool FacetSet(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r)
{
    M* message = nullptr;
    if (!IsRepetition(r))
        message = &Build<M>(context, r, r.value, Owner(C(r)));
    r.subject = QoXMLValidatorException::SubjectFirstComponent;
    context.suppressRepetitions = 1;
    if (message != nullptr)
        message->MarkSubjectAsValue();
    return false;
}

// A particle case whose arguments are the derived and the base particle.
template <class M> bool Particles(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r)
{
    Build<M>(context, r, C(r), C2(r));
    return false;
}
} // namespace qoconstraintanalysis

namespace qc = qoconstraintanalysis;

#define QO_CONSTRAINT_MSG(name) QoXMLValidatorErrorMsgSchema_##name

// ---- value checks of the built-in facets ----

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_datatype_valid(
    QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& c = qc::C(*this);
    if (qc::Is(*this, u"2.enumerations"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_datatype_valid_2_enumerations)>(context, *this, value, c);
    else if (qc::Is(*this, u"2.fixed_facets"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_datatype_valid_2_fixed_facets)>(context, *this, value, c);
    else if (qc::Is(*this, u"1.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_datatype_valid_1_1)>(context, *this, c, value);
    else if (qc::Is(*this, u"1.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_datatype_valid_1_2_1)>(context, *this, c, value, qc::BuiltInBase(c));
    else if (qc::Is(*this, u"1.2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_datatype_valid_1_2_2)>(context, *this, c, value, qc::ItemType(c));
    else if (qc::Is(*this, u"1.2.3"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_datatype_valid_1_2_3)>(context, *this, c, value, qc::MemberTypes(c));
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_enumeration_valid(
    QoXMLValidatorAnalysisContext& context) const
{
    return qc::FacetSet<QO_CONSTRAINT_MSG(cvc_enumeration_valid)>(context, *this);
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_pattern_valid(
    QoXMLValidatorAnalysisContext& context) const
{
    return qc::FacetSet<QO_CONSTRAINT_MSG(cvc_pattern_valid)>(context, *this);
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_length_valid(
    QoXMLValidatorAnalysisContext& context) const
{
    if (qc::Is(*this, u"1.1"))
        return qc::FacetBound<QO_CONSTRAINT_MSG(cvc_length_valid_1_1)>(context, *this);
    if (qc::Is(*this, u"1.3"))
        return qc::FacetBound<QO_CONSTRAINT_MSG(cvc_length_valid_1_3)>(context, *this);
    if (qc::Is(*this, u"2"))
        return qc::FacetBound<QO_CONSTRAINT_MSG(cvc_length_valid_2)>(context, *this);
    return true;
}

#define QO_FACET_TWO_CLAUSES(kindName, shape)                                                                \
    bool QoXMLValidatorException::AnalyzeConstraint_Schema_##kindName(QoXMLValidatorAnalysisContext& context) \
        const                                                                                                \
    {                                                                                                        \
        if (qc::Is(*this, u"1"))                                                                             \
            return qc::shape<QO_CONSTRAINT_MSG(kindName##_1)>(context, *this);                               \
        if (qc::Is(*this, u"2"))                                                                             \
            return qc::shape<QO_CONSTRAINT_MSG(kindName##_2)>(context, *this);                               \
        return true;                                                                                         \
    }

QO_FACET_TWO_CLAUSES(cvc_maxExclusive_valid, FacetBound)
QO_FACET_TWO_CLAUSES(cvc_maxInclusive_valid, FacetBound)
QO_FACET_TWO_CLAUSES(cvc_minExclusive_valid, FacetBound)
QO_FACET_TWO_CLAUSES(cvc_minInclusive_valid, FacetBound)
QO_FACET_TWO_CLAUSES(cvc_maxLength_valid, FacetLength)
QO_FACET_TWO_CLAUSES(cvc_minLength_valid, FacetLength)

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_totalDigits_valid(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qc::Is(*this, u"1"))
        return true;
    return qc::FacetDigits<QO_CONSTRAINT_MSG(cvc_totalDigits_valid_1)>(context, *this);
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_fractionDigits_valid(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qc::Is(*this, u"1"))
        return true;
    return qc::FacetDigits<QO_CONSTRAINT_MSG(cvc_fractionDigits_valid_1)>(context, *this);
}

// ---- particle derivation ----

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cos_particle_restrict(
    QoXMLValidatorAnalysisContext& context) const
{
    if (qc::Is(*this, u"2"))
        return qc::Particles<QO_CONSTRAINT_MSG(cos_particle_restrict_2)>(context, *this);
    if (!qc::Is(*this, u"2.1"))
        return true;
    // A substitution group expanded to a choice: its members vary in the value.
    if (grouped)
        qc::Build<QO_CONSTRAINT_MSG(cos_particle_restrict_2_1_collected)>(context, *this);
    else if (qc::IsRepetition(*this) && !value.IsNull() && !value.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        qc::Build<QO_CONSTRAINT_MSG(cos_particle_restrict_2_1_related)>(context, *this, value);
    else
        qc::Build<QO_CONSTRAINT_MSG(cos_particle_restrict_2_1)>(context, *this, qc::C(*this));
    subject = SubjectValue;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_rcase_MapAndSum(
    QoXMLValidatorAnalysisContext& context) const
{
    if (qc::Is(*this, u"1"))
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_MapAndSum_1)>(context, *this);
    if (qc::Is(*this, u"2"))
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_MapAndSum_2)>(context, *this);
    return true;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_rcase_NSCompat(
    QoXMLValidatorAnalysisContext& context) const
{
    if (qc::Is(*this, u"1"))
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_NSCompat_1)>(context, *this);
    if (qc::Is(*this, u"2"))
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_NSCompat_2)>(context, *this);
    return true;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_rcase_NSRecurseCheckCardinality(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qc::Is(*this, u"2"))
        return true;
    return qc::Particles<QO_CONSTRAINT_MSG(rcase_NSRecurseCheckCardinality_2)>(context, *this);
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_rcase_NSSubset(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qc::Is(*this, u"1"))
        return true;
    return qc::Particles<QO_CONSTRAINT_MSG(rcase_NSSubset_1)>(context, *this);
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_rcase_Recurse(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qc::Is(*this, u"1"))
        return true;
    return qc::Particles<QO_CONSTRAINT_MSG(rcase_Recurse_1)>(context, *this);
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_rcase_RecurseLax(
    QoXMLValidatorAnalysisContext& context) const
{
    if (qc::Is(*this, u"1"))
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_RecurseLax_1)>(context, *this);
    if (qc::Is(*this, u"2"))
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_RecurseLax_2)>(context, *this);
    return true;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_rcase_RecurseUnordered(
    QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& c = qc::C(*this);
    if (qc::Is(*this, u"1"))
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_RecurseUnordered_1)>(context, *this);
    if (qc::Is(*this, u"2.1"))
    {
        // A base particle that several derived particles map to: they vary in the detail.
        subject = SubjectDetail;
        if (qc::IsRepetition(*this))
            qc::Build<QO_CONSTRAINT_MSG(rcase_RecurseUnordered_2_1_related)>(context, *this, detail);
        else
            qc::Build<QO_CONSTRAINT_MSG(rcase_RecurseUnordered_2_1_collected)>(context, *this, value, qc::C2(*this));
    }
    else if (qc::Is(*this, u"2.2"))
        qc::Build<QO_CONSTRAINT_MSG(rcase_RecurseUnordered_2_2)>(context, *this, value, c, detail, qc::C2(*this));
    else if (qc::Is(*this, u"2.2.no_base"))
        qc::Build<QO_CONSTRAINT_MSG(rcase_RecurseUnordered_2_2_no_base)>(context, *this, value, c, qc::C2(*this));
    else if (qc::Is(*this, u"2.3"))
        qc::Build<QO_CONSTRAINT_MSG(rcase_RecurseUnordered_2_3)>(context, *this, value, qc::C2(*this), c);
    else if (qc::Is(*this, u"2.3.duplicate"))
        qc::Build<QO_CONSTRAINT_MSG(rcase_RecurseUnordered_2_3_duplicate)>(context, *this, value, c, detail,
                                                                          qc::C2(*this));
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_rcase_NameAndTypeOK(
    QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& p1 = qc::C(*this);
    const QoSymbol& p2 = qc::C2(*this);
    const QoSymbol e1 = qc::Ref(p1);
    const QoSymbol e2 = qc::Ref(p2);
    if (qc::Is(*this, u"1"))
    {
        if (qc::IsRepetition(*this))
            qc::Build<QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_1_related)>(context, *this, p1, p2);
        else if (grouped)
            qc::Build<QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_1_collected)>(context, *this, p1);
        else
            qc::Build<QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_1)>(context, *this, p1, p2);
    }
    else if (qc::Is(*this, u"2"))
        qc::Build<QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_2)>(context, *this, p1, p2);
    else if (qc::Is(*this, u"3.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_3_2_1)>(context, *this, p1, p2, e1, qc::NillableText(e1),
                                                                e2, qc::NillableText(e2));
    else if (qc::Is(*this, u"3.2.2"))
    {
        const QoSymbol& vc1 = qc::ValueConstraintOf(e1);
        const QoSymbol& vc2 = qc::ValueConstraintOf(e2);
        // This class's setter takes the base particle's side first.
        qc::Build<QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_3_2_2)>(
            context, *this, p2, p1, e2, ValueConstraintVariety(vc2), ValueConstraintValue(vc2), e1,
            ValueConstraintVariety(vc1), ValueConstraintValue(vc1));
    }
    else if (qc::Is(*this, u"3.2.3"))
        qc::Build<QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_3_2_3)>(context, *this, p1, p2);
    else if (qc::Is(*this, u"3.2.4"))
        qc::Build<QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_3_2_4)>(context, *this, p1, p2, e1,
                                                                GetDisallowedSubstitutionsText(e1), e2,
                                                                GetDisallowedSubstitutionsText(e2));
    else if (qc::Is(*this, u"3.2.5"))
    {
        // The restriction's element type is not derived from the base element's type.
        const QoSymbol t1 = qc::Ref(e1);
        const QoSymbol t2 = qc::Ref(e2);
        auto* message = new QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_3_2_5)(context, *this);
        context.line = message;
        message->Subject = MakeUsageLinkRefSymbol(t1, e1, {u"@type"});
        message->SetArguments(message->Subject, e1, MakeUsageLinkRefSymbol(t2, e2, {u"@type"}), e2);
        QoSymbol name;
        t2.GetNameText(name);
        if (name.IsNull())
        {
            auto* hint = qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgHint_Schema_rcase_NameAndTypeOK_3_2_5>(
                context, *this);
            hint->SetArguments(e2, t1);
        }
    }
    else
        return true;
    return false;
}

// ---- the dispatch ----

namespace
{
using ConstraintAnalyser = bool (QoXMLValidatorException::*)(QoXMLValidatorAnalysisContext&) const;

constexpr int32_t kFirstConstraintKind = 62;
constexpr int32_t kLastConstraintKind = 160;

// Kind less 62 to its analyser; null passes the record on.
const std::array<ConstraintAnalyser, kLastConstraintKind - kFirstConstraintKind + 1>& ConstraintAnalysers()
{
    static const auto table = []
    {
        std::array<ConstraintAnalyser, kLastConstraintKind - kFirstConstraintKind + 1> t{};
        const auto set = [&t](int32_t kind, ConstraintAnalyser analyser)
        { t[kind - kFirstConstraintKind] = analyser; };
        using E = QoXMLValidatorException;
        set(k_Schema_cos_particle_restrict, &E::AnalyzeConstraint_Schema_cos_particle_restrict);
        set(k_Schema_rcase_MapAndSum, &E::AnalyzeConstraint_Schema_rcase_MapAndSum);
        set(k_Schema_rcase_NameAndTypeOK, &E::AnalyzeConstraint_Schema_rcase_NameAndTypeOK);
        set(k_Schema_rcase_NSCompat, &E::AnalyzeConstraint_Schema_rcase_NSCompat);
        set(k_Schema_rcase_NSRecurseCheckCardinality, &E::AnalyzeConstraint_Schema_rcase_NSRecurseCheckCardinality);
        set(k_Schema_rcase_NSSubset, &E::AnalyzeConstraint_Schema_rcase_NSSubset);
        set(k_Schema_rcase_Recurse, &E::AnalyzeConstraint_Schema_rcase_Recurse);
        set(k_Schema_rcase_RecurseLax, &E::AnalyzeConstraint_Schema_rcase_RecurseLax);
        set(k_Schema_rcase_RecurseUnordered, &E::AnalyzeConstraint_Schema_rcase_RecurseUnordered);
        set(k_Schema_cvc_datatype_valid, &E::AnalyzeConstraint_Schema_cvc_datatype_valid);
        set(k_Schema_cvc_enumeration_valid, &E::AnalyzeConstraint_Schema_cvc_enumeration_valid);
        set(k_Schema_cvc_fractionDigits_valid, &E::AnalyzeConstraint_Schema_cvc_fractionDigits_valid);
        set(k_Schema_cvc_length_valid, &E::AnalyzeConstraint_Schema_cvc_length_valid);
        set(k_Schema_cvc_maxExclusive_valid, &E::AnalyzeConstraint_Schema_cvc_maxExclusive_valid);
        set(k_Schema_cvc_maxInclusive_valid, &E::AnalyzeConstraint_Schema_cvc_maxInclusive_valid);
        set(k_Schema_cvc_maxLength_valid, &E::AnalyzeConstraint_Schema_cvc_maxLength_valid);
        set(k_Schema_cvc_minExclusive_valid, &E::AnalyzeConstraint_Schema_cvc_minExclusive_valid);
        set(k_Schema_cvc_minInclusive_valid, &E::AnalyzeConstraint_Schema_cvc_minInclusive_valid);
        set(k_Schema_cvc_minLength_valid, &E::AnalyzeConstraint_Schema_cvc_minLength_valid);
        set(k_Schema_cvc_pattern_valid, &E::AnalyzeConstraint_Schema_cvc_pattern_valid);
        set(k_Schema_cvc_totalDigits_valid, &E::AnalyzeConstraint_Schema_cvc_totalDigits_valid);
        return t;
    }();
    return table;
}
} // namespace

bool QoXMLValidatorException::AnalyzeSchemaComponentConstraints(QoXMLValidatorAnalysisContext& context) const
{
    if (kind <= 58 || kind >= 192)
        return true;
    // Two kinds need no analyser of their own: whatever the clause, the line shows both particles.
    if (kind == k_Schema_cos_particle_extend)
        return qc::Particles<QO_CONSTRAINT_MSG(cos_particle_extend)>(context, *this);
    if (kind == k_Schema_rcase_RecurseAsIfGroup)
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_RecurseAsIfGroup)>(context, *this);
    if (kind < kFirstConstraintKind || kind > kLastConstraintKind)
        return true;
    const ConstraintAnalyser analyser = ConstraintAnalysers()[static_cast<size_t>(kind - kFirstConstraintKind)];
    return analyser == nullptr || (this->*analyser)(context);
}
