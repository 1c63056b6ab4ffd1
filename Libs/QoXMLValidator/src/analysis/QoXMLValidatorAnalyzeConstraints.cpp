// The analysers of the records raised while a schema's components are checked against each other
// (derivation, restriction and particle rules), of the value checks of the built-in facets and of the
// instance rules whose records reach them. They run
// first for the copies and collected records kept below a raised record, and again after the schema
// analysers for the records those declined.

#include <array>
#include <string_view>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisRows.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorComponentConstraints.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorInstanceAnalysis.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

// ---- the flag-set text ----

size_t FormatComponentFlags(uint32_t flags, QoTextChunkList& chunks)
{
    // Each row ties one flag bit to the word shown for it. The order of the rows, not the value of
    // the bits, fixes the order of the words, so flags 0x3000 give "lax, skip" although 0x1000 is
    // the lower bit.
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
    // The separator goes in front of each word except the first, so no comma is left over at the
    // end. Flags 0x30 match 0x10 and 0x20 and append three chunks: "extension", ", " and
    // "restriction". A bit without a row adds nothing.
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
    // The count includes the separators and whatever the list held before the call. It tells "no
    // known flag set" by zero only when the caller passes an empty list, as
    // GetDisallowedSubstitutionsText does.
    return chunks.size();
}

// The answer is the empty symbol both for a declaration that disallows nothing and for a symbol
// that is not an element declaration, since the latter is treated as flags 0. Callers cannot tell
// these two cases apart.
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
// The result is a reference handed through from ComponentOf, not a copy. Callers bind it to a
// const reference and use it only while the record is alive.
const QoSymbol& C(const QoXMLValidatorException& r)
{
    return qoanalysis::ComponentOf(r);
}

// Unlike C there is no fallback here: the field is answered as the record holds it, even when it
// is empty.
const QoSymbol& C2(const QoXMLValidatorException& r)
{
    return r.secondComponent;
}

// A short name for the clause test, bound as a reference to the function. The test is for the
// whole clause, so "2" does not match a record of clause "2.1", and the branches of the chains
// below may stand in any order.
constexpr auto& Is = qoanalysis::ClauseIs;

// The bit marks a record that belongs to another one as a further instance of the same finding.
// The analysers either give such a record no line or choose the shorter "related" message for it.
bool IsRepetition(const QoXMLValidatorException& r)
{
    return (r.flags & QoXMLValidatorException::FlagMember) != 0;
}

using qoanalysis::Build;

// The simple type that holds a facet.
QoSymbol Owner(const QoSymbol& facet)
{
    // The empty symbol stands both for a symbol that is not a facet and for a facet without an
    // owner type, so callers can pass the result on as an argument without a test of their own.
    const QoXMLVal_FacetImpl* f = AsFacet(facet);
    return f && f->ownerType ? HoldSymbol(f->ownerType) : QoSymbol();
}

// The first type on the base-type chain, the type included, that is built in or the simple ur-type.
QoSymbol BuiltInBase(const QoSymbol& type)
{
    // A symbol that is not a simple type leaves the pointer null, the loop does not run and the
    // empty symbol is answered.
    QoXMLVal_SimpleTypeDefinitionImpl* t = AsSimpleType(type);
    // A broken schema may chain its bases in a circle: the walk is bounded.
    for (int steps = 0; t != nullptr && steps < 1000; ++steps)
    {
        // The test comes before the step to the base, so a built-in type answers itself. For a
        // user type derived from another user type derived from xs:string, the first two rounds
        // move on and the third answers xs:string.
        if (t->IsBuiltin() || t->IsAnySimpleType())
            return HoldSymbol(t);
        QoXMLVal_SimpleTypeDefinitionImpl* base = t->GetBaseType();
        // A type that is its own base can lead nowhere else. Leaving here gives the same empty
        // answer as the step limit would, without repeating the same test up to 1000 times.
        if (base == t)
            break;
        t = base;
    }
    return QoSymbol();
}

// The answer is empty when the symbol is not a simple type and also when the type reports no item
// type.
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
    // The result stays the empty symbol until the first append. Null members are skipped, so a
    // union with nothing but null members looks the same to the caller as a type without members.
    for (QoXMLVal_SimpleTypeDefinitionImpl* member : t->GetMemberTypeDefinitions())
        if (member != nullptr)
            out.VectorAppend(HoldSymbol(member), true, true);
    return out;
}

// The result always has text: a symbol that is not an element declaration reads as "false", just
// like a declaration that is not nillable. Clause 3.2.1 of rcase_NameAndTypeOK shows this text for
// both elements side by side.
QoSymbol NillableText(const QoSymbol& elementDeclaration)
{
    const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(elementDeclaration);
    return QoSymbol(e && e->IsNillable() ? u"true" : u"false");
}

// The result refers to the field inside the declaration, so it is valid only as long as something
// keeps that declaration alive. For any other symbol it refers to the shared empty symbol, never
// to a temporary, which is why callers may bind it to a reference.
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
    // The order of the arguments belongs to the setter of M. All of them are QoSymbol, so the
    // compiler does not notice two that are swapped. The false returned here and in the other
    // helpers means that the record is claimed; true passes it on to whoever comes next.
    const QoSymbol& f = C(r);
    Build<M>(context, r, Owner(f), r.value, f, ReferencedComponentOf(f));
    return false;
}

// The four arguments of a minimum or maximum length facet: value, facet, facet as a value, owner.
template <class M> bool FacetLength(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r)
{
    // This differs from FacetBound in more than order: the facet is passed twice, once as itself
    // and once through Val as a value, and the facet value is not looked up separately. A message
    // class written for one shape cannot be moved to the other by changing only the template
    // argument.
    const QoSymbol& f = C(r);
    Build<M>(context, r, r.value, f, qoanalysis::Val(f), Owner(f));
    return false;
}

// The four arguments of a digits facet: owner, value, facet value, facet.
template <class M> bool FacetDigits(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r)
{
    // The same four symbols as in FacetBound, but with the facet's value before the facet. The two
    // helpers must stay separate because the setters of their message classes expect different
    // orders.
    const QoSymbol& f = C(r);
    Build<M>(context, r, Owner(f), r.value, ReferencedComponentOf(f), f);
    return false;
}

// An enumeration or pattern check: one line for the record and its repetitions, which vary in the
// facet; a repetition itself is claimed without a line.
template <class M> bool FacetSet(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r)
{
    // The pointer stays null for a repetition. It is tested again below, because the subject and
    // the suppression are set for both sorts of record while only a main record has a message to
    // mark.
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
    // The first component is the derived particle and the second the base. The dispatch at the end
    // also calls this helper directly for two kinds, so its false result must keep meaning
    // "claimed".
    Build<M>(context, r, C(r), C2(r));
    return false;
}
} // namespace qoconstraintanalysis

namespace qc = qoconstraintanalysis;

// Pastes a rule and its clause onto the common class prefix, with the dots of the clause written
// as underscores. Clause "2.1" of cos_particle_restrict thus becomes
// QoXMLValidatorErrorMsgSchema_cos_particle_restrict_2_1.
#define QO_CONSTRAINT_MSG(name) QoXMLValidatorErrorMsgSchema_##name

// ---- value checks of the built-in facets ----

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_datatype_valid(
    QoXMLValidatorAnalysisContext& context) const
{
    // The argument order changes between the branches: the two clauses that start with "2." pass
    // the value before the type, the "1" clauses pass the type first. The "1.2" clauses add a
    // third argument derived from the type, namely its built-in base, its item type or the vector
    // of its member types.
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

// No clause is tested here or in the pattern analyser below, so a record of either kind is claimed
// whatever clause it carries. FacetSet decides alone whether that happens with or without a line.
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
    // Three clauses have a message class here. A record with another one, such as "1.2", falls
    // through to the true at the end and stays unclaimed.
    if (qc::Is(*this, u"1.1"))
        return qc::FacetBound<QO_CONSTRAINT_MSG(cvc_length_valid_1_1)>(context, *this);
    if (qc::Is(*this, u"1.3"))
        return qc::FacetBound<QO_CONSTRAINT_MSG(cvc_length_valid_1_3)>(context, *this);
    if (qc::Is(*this, u"2"))
        return qc::FacetBound<QO_CONSTRAINT_MSG(cvc_length_valid_2)>(context, *this);
    return true;
}

// Defines a whole analyser for a rule that has only the clauses "1" and "2". The kind is pasted
// into the method name and both class names, and the shape must name a template in
// qoconstraintanalysis. With cvc_maxLength_valid and FacetLength, clause "2" builds
// QoXMLValidatorErrorMsgSchema_cvc_maxLength_valid_2 through qc::FacetLength. The methods still
// need their declarations in QoXMLValidatorException and their rows in the dispatch table.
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

// The shape given must fit the setters of both clause classes of the kind. The four bounds take
// the owner first, the two length facets take the value first and the owner last.
QO_FACET_TWO_CLAUSES(cvc_maxExclusive_valid, FacetBound)
QO_FACET_TWO_CLAUSES(cvc_maxInclusive_valid, FacetBound)
QO_FACET_TWO_CLAUSES(cvc_minExclusive_valid, FacetBound)
QO_FACET_TWO_CLAUSES(cvc_minInclusive_valid, FacetBound)
QO_FACET_TWO_CLAUSES(cvc_maxLength_valid, FacetLength)
QO_FACET_TWO_CLAUSES(cvc_minLength_valid, FacetLength)

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_totalDigits_valid(
    QoXMLValidatorAnalysisContext& context) const
{
    // The digits analysers know a single clause. They test for it and decline first, so the helper
    // is reached only with a record that its message class fits.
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
    // Clause "2.1" has three forms. A grouped record gets the collecting line without arguments. A
    // repetition with a single symbol as its value gets a related line naming that value.
    // Everything else, including a repetition whose value is empty or a symbol set, gets the plain
    // line with the component. The grouped test comes first, so it wins over the repetition flag.
    if (!qc::Is(*this, u"2.1"))
        return true;
    // A substitution group expanded to a choice: its members vary in the value.
    if (grouped)
        qc::Build<QO_CONSTRAINT_MSG(cos_particle_restrict_2_1_collected)>(context, *this);
    else if (qc::IsRepetition(*this) && !value.IsNull() && !value.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        qc::Build<QO_CONSTRAINT_MSG(cos_particle_restrict_2_1_related)>(context, *this, value);
    else
        qc::Build<QO_CONSTRAINT_MSG(cos_particle_restrict_2_1)>(context, *this, qc::C(*this));
    // Set for all three forms alike, so that a collecting line and the related ones agree on the
    // part of the record that tells them apart. The method is const, which works because this
    // field may be changed in a const record.
    subject = SubjectValue;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_rcase_MapAndSum(
    QoXMLValidatorAnalysisContext& context) const
{
    // The clause selects only the message class; both receive the derived and the base particle.
    // The same holds for the other rcase analysers that do nothing but call Particles.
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
    // Only clause "2" is handled. A record with clause "1" is declined here, not shown with the
    // message of the other clause.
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
    // The second component comes last in "2.2", "2.2.no_base" and "2.3.duplicate", but before the
    // first component in "2.3". This follows the setter of each class and should not be evened
    // out.
    const QoSymbol& c = qc::C(*this);
    if (qc::Is(*this, u"1"))
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_RecurseUnordered_1)>(context, *this);
    if (qc::Is(*this, u"2.1"))
    {
        // A base particle that several derived particles map to: they vary in the detail.
        subject = SubjectDetail;
        // A repetition names only its own detail, because the main record's line already carries
        // the value and the second component they have in common.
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
    // The derived particle and its element end in 1, the base particle and its element in 2,
    // throughout this method. The elements are fetched before the clause is known. If a particle
    // refers to something other than an element declaration, the helpers below fall back to
    // "false" or to empty symbols.
    const QoSymbol& p1 = qc::C(*this);
    const QoSymbol& p2 = qc::C2(*this);
    const QoSymbol e1 = ReferencedComponentOf(p1);
    const QoSymbol e2 = ReferencedComponentOf(p2);
    if (qc::Is(*this, u"1"))
    {
        // The repetition flag is tested before the grouping here, the reverse of
        // cos_particle_restrict. A record that has both therefore gets the related line with the
        // two particles and not the collecting one.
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
        // These references point into the declarations behind e1 and e2. Both locals live to the
        // end of the method, so the references stay valid while the arguments are built.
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
        const QoSymbol t1 = ReferencedComponentOf(e1);
        // The two types are needed beyond the message's own arguments: the name of the base type
        // decides about the hint, and the restriction's type becomes one of the hint's arguments.
        const QoSymbol t2 = ReferencedComponentOf(e2);
        // Build is not used because it sets the arguments right after construction, while here the
        // link symbol has to be stored as the subject first and then reused as the first argument.
        auto* message = new QO_CONSTRAINT_MSG(rcase_NameAndTypeOK_3_2_5)(context, *this);
        // This must happen before the hint is appended. AppendChildLine reads context.line as the
        // parent of the new line and puts it back afterwards, so the main message remains the
        // context's line.
        context.line = message;
        message->Subject = MakeUsageLinkRefSymbol(t1, e1, {u"@type"});
        // The link leads from the element to its type through the "@type" step. One symbol serves
        // as subject and first argument, and the base side gets a link of the same form.
        message->SetArguments(message->Subject, e1, MakeUsageLinkRefSymbol(t2, e2, {u"@type"}), e2);
        QoSymbol name;
        t2.GetNameText(name);
        // A base type without a name leaves the text null. An anonymous type cannot be referred to
        // by a derivation elsewhere in the schema, so this case gets an additional hint line below
        // the message.
        if (name.IsNull())
        {
            auto* hint = qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgHint_Schema_rcase_NameAndTypeOK_3_2_5>(
                context, *this);
            // The hint pairs the base element, whose type has no name, with the type used in the
            // restriction.
            hint->SetArguments(e2, t1);
        }
    }
    else
        return true;
    return false;
}

// ---- type derivation and other component rules ----

namespace qoconstraintanalysis
{
// GetPointer carries no type, so the class test is what makes the static_cast valid. Symbols of
// other classes and null symbols give a null pointer, which DefiningItem accepts.
QoXMLVal_SchemaComponentImpl* AsComponent(const QoSymbol& s)
{
    if (s.IsNull() || !s.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
        return nullptr;
    return static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer());
}

// The item of the schema element that defines the component. A null component and a component
// without a node both give the null item, so the calls can be nested without tests in between.
QoInfoset_InformationItem DefiningItem(const QoXMLVal_SchemaComponentImpl* c)
{
    return c && c->node ? QoInfoset_InformationItem::FromElementNode(c->node) : QoInfoset_InformationItem();
}

// Looks for the first name on the component's own element and for the second on the element of its
// schema. Presence counts, not content: for a type with its own "final", the "finalDefault" of the
// schema is not looked at, whatever "final" says.
QoSymbol AttributeOrDefault(const QoSymbol& component, const char16_t* a, const char16_t* b)
{
    const QoXMLVal_SchemaComponentImpl* c = AsComponent(component);
    QoInfoset_InformationItem found;
    if (const QoInfoset_InformationItem own = DefiningItem(c); !own.IsNull())
        found = own.FindAttribute(a, u"");
    // The component is tested again because a null one also leaves the item null, and GetSchema
    // needs an object. The schema itself may lack a node; DefiningItem then gives the null item
    // and nothing is found.
    if (found.IsNull() && c != nullptr)
        if (const QoInfoset_InformationItem schema = DefiningItem(c->GetSchema()); !schema.IsNull())
            found = schema.FindAttribute(b, u"");
    return qoanalysis::Wrap(found);
}

// The attribute of a type's definition that forbids a derivation: its own "final", else the
// "finalDefault" of its schema; the null item's symbol with neither.
QoSymbol Final(const QoSymbol& type)
{
    return AttributeOrDefault(type, u"final", u"finalDefault");
}

// A complex type holds its base as a symbol, a simple type gives a pointer that has to be wrapped.
// The base of a complex type may itself be simple, so a caller that needs a complex base must
// check for it, as cos_ct_extends does.
QoSymbol BaseType(const QoSymbol& type)
{
    if (const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(type))
        return ct->GetBaseType();
    if (const QoXMLVal_SimpleTypeDefinitionImpl* st = AsSimpleType(type))
        return st->GetBaseType() ? HoldSymbol(st->GetBaseType()) : QoSymbol();
    return QoSymbol();
}

// Empty for a simple type as well as for a symbol that is no type at all. Two such symbols compare
// equal in content, which matters where contents are compared.
QoSymbol Content(const QoSymbol& type)
{
    const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(type);
    return ct ? ct->contentType : QoSymbol();
}

QoSymbol AttributeWildcard(const QoSymbol& type)
{
    const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(type);
    return ct ? ct->attributeWildcard : QoSymbol();
}

// The result is the first step of the path from a type to its "@base" attribute. Anything without
// complex content, a symbol that is not a complex type included, gives "simpleContent".
const char16_t* ContentStep(const QoSymbol& type)
{
    const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(type);
    return ct && ct->HasComplexContent() ? u"complexContent" : u"simpleContent";
}

// Used where a type is to describe the value of an item. A complex type is dropped, so the value
// symbol is then made without a type.
QoSymbol SimpleTypeOrEmpty(const QoSymbol& type)
{
    return AsSimpleType(type) ? type : QoSymbol();
}

// The value of a declaration or facet, to be read as the given type. The remaining two parts of
// the value symbol are left empty.
QoSymbol ValueOf(const QoSymbol& symbol, const QoSymbol& type)
{
    return MakeValueSymbol(symbol, type, QoSymbol(), QoSymbol());
}

using qoanalysis::ItemOf;

// Goes through ItemOf and not through the item field, so a record that was raised with only a node
// still yields an item.
QoSymbol I(const QoXMLValidatorException& r)
{
    return qoanalysis::Wrap(ItemOf(r));
}

// The counterpart of ValueOf for instance rules: the value comes from the record's item and not
// from a schema component.
QoSymbol ItemValue(const QoXMLValidatorException& r, const QoSymbol& type)
{
    return MakeItemValueSymbol(ItemOf(r), type, QoSymbol(), QoSymbol());
}

// How a wildcard processes what it admits.
QoSymbol ProcessContents(const QoSymbol& component)
{
    return GetProcessContentsSymbol(component);
}

// The record's element or attribute paired with the global declaration of its name in the component's
// schema; the item alone when there is none.
QoSymbol PairWithGlobalDeclaration(const QoSymbol& component, const QoXMLValidatorException& r)
{
    // The leading :: selects the global function of the same name. This wrapper only supplies the
    // record's item in its wrapped form.
    return ::PairWithGlobalDeclaration(component, I(r));
}

// The text that may not stand in an element-only content: the character data or the entity reference
// the value wraps, or the value's own text; tabs and line ends shown as spaces.
QoSymbol OffendingText(const QoSymbol& value)
{
    // Stays empty when a wrapped item is neither character data nor an entity reference, or when
    // none of the three sources applies.
    QoSymbol text;
    // The wrapper is tested first because it carries an item and is read through it. A symbol with
    // a node comes next, but only if the node is neither an element nor an attribute and has text.
    // The last resort is the symbol's own string.
    if (!value.IsNull() && value.IsKindOf(QoInfoset_WrapperSymbolImpl::GetClassRecord()))
    {
        QoInfoset_InformationItem item;
        QoInfoset_WrapperSymbolImpl::GetItem(value, item);
        if (item.IsOfType(QoInfoset_InformationItem::GetCharDataItemType()))
            text = QoSymbol(item.GetRawText());
        else if (item.IsOfType(QoInfoset_InformationItem::GetUnexpandedEntityRefItemType()))
            text = QoSymbol(item.GetNodeName());
    }
    else if (QoXMLData* data = value.IsNull() ? nullptr : value.GetXMLData();
             data != nullptr && !data->IsElement() && !data->IsAttribute() && data->GetText() != nullptr)
        text = QoSymbol(data->GetText()); // a text node the record names by its node
    else if (value.c_str() != nullptr)
        text = value;
    // Replacing keeps the length: a line end followed by two spaces and "abc" becomes three spaces
    // and "abc". Collapsing would instead remove the leading spaces and hide where the text stood.
    return text.IsNull() ? text : NormalizeWhiteSpace(text, WhiteSpaceReplace);
}
} // namespace qoconstraintanalysis

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cos_ct_extends(QoXMLValidatorAnalysisContext& context) const
{
    // The first component is the extending type. The symbols below are worked out once for all
    // clauses, including those that do not use them.
    const QoSymbol& t = qc::C(*this);
    const QoSymbol b = qc::BaseType(t);
    // The base counts here only if it is complex; otherwise this is empty, and its content and
    // attribute wildcard are empty as well.
    const QoSymbol bc = AsComplexType(b) ? b : QoSymbol();
    // Shows the base type as reached from the extending type. For a type with complex content the
    // steps are "complexContent", "extension" and "@base".
    const QoSymbol l = MakeUsageLinkRefSymbol(b, t, {qc::ContentStep(t), u"extension", u"@base"});
    // Clauses "1.1" and "2.2" are both about a base that forbids the extension. They show the
    // attribute that forbids it, from the base or from its schema, and not the type itself.
    if (qc::Is(*this, u"1.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_1_1)>(context, *this, qc::Final(b));
    else if (qc::Is(*this, u"1.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_1_2)>(context, *this, l, t);
    else if (qc::Is(*this, u"1.3"))
        qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_1_3)>(context, *this, qc::AttributeWildcard(bc),
                                                         qc::AttributeWildcard(t));
    else if (qc::Is(*this, u"1.4"))
    {
        // One clause leads to two messages. If the type and its base have the same content, the
        // message of 1.4.2 is used, otherwise that of 1.4.1. A simple base contributes empty
        // content to this comparison.
        if (qc::Content(t) == qc::Content(bc))
            qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_1_4_2)>(context, *this, t, l);
        else
            qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_1_4_1)>(context, *this, t, l);
    }
    else if (qc::Is(*this, u"1.4.3.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_1_4_3_1)>(context, *this, t);
    else if (qc::Is(*this, u"1.4.3.2.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_1_4_3_2_2_1)>(context, *this, t, l);
    else if (qc::Is(*this, u"1.4.3.2.2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_1_4_3_2_2_2)>(context, *this, t);
    else if (qc::Is(*this, u"2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_2_1)>(context, *this, t, l);
    else if (qc::Is(*this, u"2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_ct_extends_2_2)>(context, *this, qc::Final(b));
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_derivation_ok_restriction(
    QoXMLValidatorAnalysisContext& context) const
{
    // The first component is the restricting type and the second its base. Where a clause concerns
    // parts of the types, value holds the part of the restriction and detail that of the base.
    const QoSymbol& c = qc::C(*this);
    const QoSymbol& c2 = qc::C2(*this);
    // The link shows the base type as the restriction refers to it, by way of the "restriction"
    // element and its "@base" attribute. Clauses that blame the reference take this link, those
    // that blame the type take the component.
    const QoSymbol l = MakeUsageLinkRefSymbol(c2, c, {qc::ContentStep(c2), u"restriction", u"@base"});
    // In clauses "2.1.2" and "2.1.3" two ReferencedComponentOf steps lead from an attribute use
    // over its declaration to the type of the attribute. A single step would stop at the
    // declaration.
    if (qc::Is(*this, u""))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction)>(context, *this, c, c2);
    else if (qc::Is(*this, u"1.complex"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_1_complex)>(context, *this, l, c);
    else if (qc::Is(*this, u"1.final"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_1_final)>(context, *this, qc::Final(c2));
    else if (qc::Is(*this, u"2.1.1"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_2_1_1)>(context, *this, value, detail);
    else if (qc::Is(*this, u"2.1.2"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_2_1_2)>(context, *this, ReferencedComponentOf(ReferencedComponentOf(value)), value,
                                                                      ReferencedComponentOf(ReferencedComponentOf(detail)));
    else if (qc::Is(*this, u"2.1.3"))
        // This class's setter takes the base use first.
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_2_1_3)>(context, *this, detail, value,
                                                                      qc::ValueOf(detail, ReferencedComponentOf(ReferencedComponentOf(detail))));
    else if (qc::Is(*this, u"2.2"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_2_2)>(context, *this, value, l);
    else if (qc::Is(*this, u"3"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_3)>(context, *this, detail, c);
    else if (qc::Is(*this, u"4.1"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_4_1)>(context, *this, l, c, value);
    else if (qc::Is(*this, u"4.2"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_4_2)>(context, *this, value, detail);
    else if (qc::Is(*this, u"4.3"))
    {
        // Kept in a variable because the same symbol may have to serve twice, as an argument and
        // as the subject of the line.
        const QoSymbol derived = qc::ProcessContents(value);
        auto& message = qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_4_3)>(context, *this, derived,
                                                                                    qc::ProcessContents(detail));
        // Only a value symbol replaces the subject. With any other result, the subject stays as
        // the constructor of the message left it.
        if (derived.GetClass() == QoXMLValidatorExceptionValueSymbolImpl::GetValueSymbolClass())
            message.Subject = derived;
    }
    else if (qc::Is(*this, u"5"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_5)>(context, *this, l);
    else if (qc::Is(*this, u"5.2"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_5_2)>(context, *this, qc::Content(c), qc::Content(c2));
    else if (qc::Is(*this, u"5.3"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_5_3)>(context, *this, qc::Content(c2));
    else if (qc::Is(*this, u"5.4"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_5_4)>(context, *this, qc::Content(c), qc::Content(c2));
    else if (qc::Is(*this, u"5.4.1.2"))
        qc::Build<QO_CONSTRAINT_MSG(derivation_ok_restriction_5_4_1_2)>(context, *this, c, l);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cos_st_restricts(QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& c = qc::C(*this);
    const QoSymbol& c2 = qc::C2(*this);
    if (qc::Is(*this, u"1.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_1_1)>(context, *this, c2);
    else if (qc::Is(*this, u"1.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_1_2)>(context, *this, qc::Final(c2));
    else if (qc::Is(*this, u"1.3.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_1_3_1)>(context, *this, value, c);
    else if (qc::Is(*this, u"1.3.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_1_3_2)>(context, *this, qc::ValueOf(value, qc::Owner(value)),
                                                             qc::ValueOf(detail, qc::Owner(detail)));
    else if (qc::Is(*this, u"2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_2_1)>(context, *this, qc::ItemType(c), c);
    else if (qc::Is(*this, u"2.3.1.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_2_3_1_1)>(context, *this, qc::Final(value), value);
    else if (qc::Is(*this, u"2.3.1.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_2_3_1_2)>(context, *this, c, value);
    else if (qc::Is(*this, u"2.3.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_2_3_2_1)>(context, *this, c2);
    else if (qc::Is(*this, u"2.3.2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_2_3_2_2)>(context, *this, qc::Final(c2));
    else if (qc::Is(*this, u"2.3.2.3"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_2_3_2_3)>(context, *this, value, detail);
    else if (qc::Is(*this, u"2.3.2.4"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_2_3_2_4)>(context, *this, value, detail);
    else if (qc::Is(*this, u"3.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_3_1)>(context, *this, value);
    else if (qc::Is(*this, u"3.3.1.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_3_3_1_1)>(context, *this, qc::Final(value));
    else if (qc::Is(*this, u"3.3.1.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_3_3_1_2)>(context, *this, value);
    else if (qc::Is(*this, u"3.3.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_3_3_2_1)>(context, *this, c2);
    else if (qc::Is(*this, u"3.3.2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_3_3_2_2)>(context, *this, qc::Final(c2));
    else if (qc::Is(*this, u"3.3.2.3"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_3_3_2_3)>(context, *this, value, detail);
    else if (qc::Is(*this, u"3.3.2.4"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_3_3_2_4)>(context, *this, value, detail);
    else if (qc::Is(*this, u"anySimpleType_restriction"))
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_anySimpleType_restriction)>(context, *this, c);
    else if (qc::Is(*this, u"fixed_facet_value"))
    {
        // In this clause value is the derived facet and detail the base facet. The base facet's
        // element is needed to point at its "fixed" attribute.
        const QoInfoset_InformationItem baseFacet = qc::DefiningItem(qc::AsComponent(detail));
        // A facet without a defining element gives the null item, and the attribute is then not
        // searched for.
        const QoInfoset_InformationItem fixed =
            baseFacet.IsNull() ? QoInfoset_InformationItem() : baseFacet.FindAttribute(u"fixed", u"");
        // The order runs from the derived facet to the base: its value read as its owner type, the
        // facet, then the base facet's value, the "fixed" attribute and the base facet itself.
        qc::Build<QO_CONSTRAINT_MSG(cos_st_restricts_fixed_facet_value)>(
            context, *this, qc::ValueOf(value, qc::Owner(value)), value, qc::ValueOf(detail, qc::Owner(detail)),
            qoanalysis::Wrap(fixed), detail);
    }
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cos_valid_default(
    QoXMLValidatorAnalysisContext& context) const
{
    // The first component is the declaration that carries the default and t is its type. Clause
    // "1" reads the default as that type directly. Clause "2.2.1" reads it as the content of t,
    // because a complex type is not itself the type of a text value.
    const QoSymbol& e = qc::C(*this);
    const QoSymbol t = ReferencedComponentOf(e);
    if (qc::Is(*this, u"1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_valid_default_1)>(context, *this, qc::ValueOf(e, t), t);
    else if (qc::Is(*this, u"2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_valid_default_2_1)>(context, *this, qc::Content(t), t);
    else if (qc::Is(*this, u"2.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_valid_default_2_2_1)>(context, *this, qc::ValueOf(e, qc::Content(t)), t);
    else if (qc::Is(*this, u"2.2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_valid_default_2_2_2)>(context, *this, qc::Content(t), t);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cos_element_consistent(
    QoXMLValidatorAnalysisContext& context) const
{
    // The value and the detail are not shown themselves; each is followed one step to the
    // component it refers to. The three clauses differ only in the message class.
    if (qc::Is(*this, u"1"))
        qc::Build<QO_CONSTRAINT_MSG(cos_element_consistent_1)>(context, *this, ReferencedComponentOf(value), ReferencedComponentOf(detail));
    else if (qc::Is(*this, u"2"))
        qc::Build<QO_CONSTRAINT_MSG(cos_element_consistent_2)>(context, *this, ReferencedComponentOf(value), ReferencedComponentOf(detail));
    else if (qc::Is(*this, u"3"))
        qc::Build<QO_CONSTRAINT_MSG(cos_element_consistent_3)>(context, *this, ReferencedComponentOf(value), ReferencedComponentOf(detail));
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cos_nonambig(QoXMLValidatorAnalysisContext& context) const
{
    if (!qc::Is(*this, u""))
        return true;
    qc::Build<QO_CONSTRAINT_MSG(cos_nonambig)>(context, *this, value, detail);
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_simple_type(QoXMLValidatorAnalysisContext& context) const
{
    if (!qc::Is(*this, u"1"))
        return true;
    qc::Build<QO_CONSTRAINT_MSG(cvc_simple_type_1)>(context, *this, qc::C(*this), value);
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_wildcard_namespace(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qc::Is(*this, u""))
        return true;
    qc::Build<QO_CONSTRAINT_MSG(cvc_wildcard_namespace)>(context, *this, qc::C(*this), qc::I(*this));
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_type(QoXMLValidatorAnalysisContext& context) const
{
    // The other clauses of this rule are declined here, so a record with one of them goes on
    // unclaimed.
    if (!qc::Is(*this, u"3.1.3"))
        return true;
    const QoSymbol& c2 = qc::C2(*this);
    // The second component is passed twice in different roles. As the type of the item's value it
    // is used only when it is simple; as the last argument it is shown in any case.
    auto& message = qc::Build<QO_CONSTRAINT_MSG(cvc_type_3_1_3)>(context, *this,
                                                                 qc::ItemValue(*this, qc::SimpleTypeOrEmpty(c2)), c2);
    message.MarkSubjectAsValue();
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_src_resolve(QoXMLValidatorAnalysisContext& context) const
{
    // The unresolved name: the attribute that holds it shown through its value, else the item, else
    // the name itself.
    QoSymbol name;
    // This reads the item field directly and not through ItemOf. A record raised about a node
    // alone therefore shows the name held in its value, not the element of the node.
    if (item.IsNull())
        name = value;
    else if (item.IsOfType(QoInfoset_InformationItem::GetAttributeItemType()))
        name = MakeItemValueSymbol(item, QoSymbol(), value, detail);
    else
        name = qoanalysis::Wrap(item);
    // The name is built before the clause is known because all four messages take it as their only
    // argument. For an unknown clause it is dropped and the record declined.
    if (qc::Is(*this, u"1"))
        qc::Build<QO_CONSTRAINT_MSG(src_resolve_1)>(context, *this, name);
    else if (qc::Is(*this, u"4.1"))
        qc::Build<QO_CONSTRAINT_MSG(src_resolve_4_1)>(context, *this, name);
    else if (qc::Is(*this, u"4.2"))
        qc::Build<QO_CONSTRAINT_MSG(src_resolve_4_2)>(context, *this, name);
    else if (qc::Is(*this, u"s4s_component_unavailable"))
        qc::Build<QO_CONSTRAINT_MSG(src_resolve_s4s_component_unavailable)>(context, *this, name);
    else
        return true;
    return false;
}

// ---- instance rules ----

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_attribute(QoXMLValidatorAnalysisContext& context) const
{
    // The first component is the attribute's declaration. Clauses "3" and "4" pair it with the
    // item, so that the line can show the attribute in the document together with what declares
    // it.
    const QoSymbol& c = qc::C(*this);
    const QoSymbol a = qc::I(*this);
    if (qc::Is(*this, u"2"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_attribute_2)>(context, *this, a);
    else if (qc::Is(*this, u"3"))
    {
        // In clause "3" the type comes from the record's second component. Clause "4" takes it
        // from the declaration instead and adds the value of the declaration's constraint as its
        // last argument.
        const QoSymbol& c2 = qc::C2(*this);
        // Build returns the message it has stored in the context, so the marking in the same
        // statement acts on that object after its arguments have been set.
        qc::Build<QO_CONSTRAINT_MSG(cvc_attribute_3)>(context, *this, qc::ItemValue(*this, qc::SimpleTypeOrEmpty(c2)),
                                                      QoSymbol::MakePair(a, c), c2)
            .MarkSubjectAsValue();
    }
    else if (qc::Is(*this, u"4"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_attribute_4)>(context, *this, qc::ItemValue(*this, ReferencedComponentOf(c)),
                                                      QoSymbol::MakePair(a, c),
                                                      ValueConstraintValue(qc::ValueConstraintOf(c)))
            .MarkSubjectAsValue();
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_complex_type(
    QoXMLValidatorAnalysisContext& context) const
{
    // The first component is the complex type that governs the element. Its place differs between
    // the setters: it comes first in "2.1", "2.2" and "3.2.1" but last in "2.2.type", "3.1" and
    // "3.1.prohibited". Clauses "2.3" and "4" do not show it at all.
    const QoSymbol& t = qc::C(*this);
    const QoSymbol& c2 = qc::C2(*this);
    if (qc::Is(*this, u"1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_complex_type_1)>(context, *this, t);
    else if (qc::Is(*this, u"2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_complex_type_2_1)>(context, *this, t, qc::I(*this));
    else if (qc::Is(*this, u"2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_complex_type_2_2)>(context, *this, t, qc::I(*this));
    else if (qc::Is(*this, u"2.2.type"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_complex_type_2_2_type)>(context, *this, qc::I(*this), t);
    else if (qc::Is(*this, u"2.3"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_complex_type_2_3)>(context, *this, qc::OffendingText(value), qc::I(*this));
    else if (qc::Is(*this, u"3.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_complex_type_3_1)>(context, *this, c2, t);
    else if (qc::Is(*this, u"3.1.prohibited"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_complex_type_3_1_prohibited)>(context, *this, qc::I(*this), value, t);
    else if (qc::Is(*this, u"3.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_complex_type_3_2_1)>(context, *this, t, value, qc::I(*this));
    else if (qc::Is(*this, u"4"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_complex_type_4)>(context, *this, c2, value);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_elt(QoXMLValidatorAnalysisContext& context) const
{
    // The value pairs the element with its declaration.
    const QoSymbol x = value.GetClass() == QoSymbolSetPairImpl::GetClassRecord() ? value.GetPairSecond() : QoSymbol();
    // If the value is not a pair, x is empty and so is the constraint, and the clauses that show
    // it receive empty parts. The reference points into the declaration behind x, which lives as
    // long as this method runs.
    const QoSymbol& vc = qc::ValueConstraintOf(x);
    // The pair is passed on whole where the line should show the element with its declaration.
    // Only clause "4.3", which needs the declared type, and the "5" clauses that show a default or
    // fixed value take the declaration apart.
    if (qc::Is(*this, u"1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_1)>(context, *this, qc::I(*this));
    else if (qc::Is(*this, u"2"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_2)>(context, *this, value);
    else if (qc::Is(*this, u"3.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_3_1)>(context, *this, value);
    else if (qc::Is(*this, u"3.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_3_2_1)>(context, *this, value);
    else if (qc::Is(*this, u"3.2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_3_2_2)>(context, *this, value);
    else if (qc::Is(*this, u"4.2"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_4_2)>(context, *this, qc::I(*this), qc::ItemValue(*this, QoSymbol()),
                                                  value)
            .MarkSubjectAsValue();
    else if (qc::Is(*this, u"4.3"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_4_3)>(context, *this, qc::C2(*this), ReferencedComponentOf(x), value);
    else if (qc::Is(*this, u"5.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_5_1)>(context, *this, ValueConstraintValue(vc), value, qc::C(*this));
    else if (qc::Is(*this, u"5.2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_5_2_2)>(context, *this, value, ValueConstraintValue(vc));
    else if (qc::Is(*this, u"5.2.2.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_5_2_2_2_1)>(context, *this, value, ValueConstraintValue(vc));
    else if (qc::Is(*this, u"5.2.2.2.2"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_5_2_2_2_2)>(context, *this, value, ValueConstraintValue(vc));
    else if (qc::Is(*this, u"5.1.2"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_5_1_2)>(context, *this, value, ValueConstraintVariety(vc),
                                                    ValueConstraintValue(vc), qc::C2(*this));
    else if (qc::Is(*this, u"5.2.1"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_elt_5_2_1)>(context, *this, value, qc::C2(*this));
    else
        return true;
    return false;
}

bool QoXMLValidatorException::AnalyzeConstraint_Schema_cvc_model_group(QoXMLValidatorAnalysisContext& context) const
{
    // One line for the record; its repetitions give none of their own.
    context.suppressRepetitions = 1;
    // A repetition is passed on with true here, while FacetSet claims it with false. The
    // suppression has been set by this point, and it also stays set when the clause turns out to
    // be unknown below.
    if (qc::IsRepetition(*this))
        return true;
    const QoSymbol& c = qc::C(*this);
    // The subject names the part in which repetitions differ. It becomes the detail for
    // "3.duplicate", "3.unexpected" and "unexpected" and the value for "missing"; "3.missing" and
    // "no_more" leave it unchanged.
    if (qc::Is(*this, u"3.duplicate"))
    {
        // For a duplicate the declaration is already known as the second component, so the pair is
        // made directly and no look-up by name takes place.
        qc::Build<QO_CONSTRAINT_MSG(cvc_model_group_3_duplicate)>(context, *this,
                                                                 QoSymbol::MakePair(qc::I(*this), qc::C2(*this)), value);
        subject = SubjectDetail;
    }
    else if (qc::Is(*this, u"3.missing"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_model_group_3_missing)>(context, *this, qc::I(*this), value);
    else if (qc::Is(*this, u"3.unexpected"))
    {
        // An unexpected element matched nothing in the group, so a declaration for it can only
        // come from a search by name among the global ones of the schema that c belongs to.
        qc::Build<QO_CONSTRAINT_MSG(cvc_model_group_3_unexpected)>(context, *this,
                                                                  qc::PairWithGlobalDeclaration(c, *this), value);
        subject = SubjectDetail;
    }
    else if (qc::Is(*this, u"missing"))
    {
        // There is no element to blame when content is missing, so the line is about the record's
        // item alone, and what was expected stays in the value.
        qc::Build<QO_CONSTRAINT_MSG(cvc_model_group_missing)>(context, *this, qc::I(*this));
        subject = SubjectValue;
    }
    else if (qc::Is(*this, u"no_more"))
        qc::Build<QO_CONSTRAINT_MSG(cvc_model_group_no_more)>(context, *this, qc::PairWithGlobalDeclaration(c, *this),
                                                             value);
    else if (qc::Is(*this, u"unexpected"))
    {
        // Unlike "3.unexpected", this message also takes the component itself, between the pair
        // and the value.
        qc::Build<QO_CONSTRAINT_MSG(cvc_model_group_unexpected)>(context, *this,
                                                                qc::PairWithGlobalDeclaration(c, *this), c, value);
        subject = SubjectDetail;
    }
    else
        return true;
    return false;
}

// ---- the dispatch ----

namespace
{
using ConstraintAnalyser = bool (QoXMLValidatorException::*)(QoXMLValidatorAnalysisContext&) const;

// Both limits are inclusive, which makes 99 entries: kind 62 has index 0 and kind 160 index 98. A
// new analyser for a kind outside them needs the limits moved first, because the table is filled
// without a range check.
constexpr int32_t kFirstConstraintKind = 62;
constexpr int32_t kLastConstraintKind = 160;

// Kind less 62 to its analyser; null passes the record on.
const std::array<ConstraintAnalyser, kLastConstraintKind - kFirstConstraintKind + 1>& ConstraintAnalysers()
{
    // The table is filled on the first call and only read afterwards. The language guarantees that
    // the initialisation of a local static runs once, even when several threads arrive together.
    static const auto table = []
    {
        // The braces set all entries to null, so a kind that gets no analyser below is recognised
        // by the dispatch and passed on.
        std::array<ConstraintAnalyser, kLastConstraintKind - kFirstConstraintKind + 1> t{};
        // Storing is a plain assignment: a second entry for the same kind would silently replace
        // the first.
        const auto set = [&t](int32_t kind, ConstraintAnalyser analyser)
        { t[kind - kFirstConstraintKind] = analyser; };
        using E = QoXMLValidatorException;
        set(k_Schema_cvc_attribute, &E::AnalyzeConstraint_Schema_cvc_attribute);
        set(k_Schema_cvc_complex_type, &E::AnalyzeConstraint_Schema_cvc_complex_type);
        set(k_Schema_cvc_elt, &E::AnalyzeConstraint_Schema_cvc_elt);
        set(k_Schema_cvc_model_group, &E::AnalyzeConstraint_Schema_cvc_model_group);
        set(k_Schema_cvc_simple_type, &E::AnalyzeConstraint_Schema_cvc_simple_type);
        set(k_Schema_cvc_type, &E::AnalyzeConstraint_Schema_cvc_type);
        set(k_Schema_cvc_wildcard_namespace, &E::AnalyzeConstraint_Schema_cvc_wildcard_namespace);
        set(k_Schema_src_resolve, &E::AnalyzeConstraint_Schema_src_resolve);
        set(k_Schema_cos_ct_extends, &E::AnalyzeConstraint_Schema_cos_ct_extends);
        set(k_Schema_cos_element_consistent, &E::AnalyzeConstraint_Schema_cos_element_consistent);
        set(k_Schema_cos_nonambig, &E::AnalyzeConstraint_Schema_cos_nonambig);
        set(k_Schema_cos_st_restricts, &E::AnalyzeConstraint_Schema_cos_st_restricts);
        set(k_Schema_cos_valid_default, &E::AnalyzeConstraint_Schema_cos_valid_default);
        set(k_Schema_derivation_ok_restriction, &E::AnalyzeConstraint_Schema_derivation_ok_restriction);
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
    // This range, 59 to 191, is wider than that of the table. It lets the two kinds below be
    // compared before the table's limits apply, so they are found wherever they lie within it.
    if (kind <= 58 || kind >= 192)
        return true;
    // Two kinds need no analyser of their own: whatever the clause, the line shows both particles.
    if (kind == k_Schema_cos_particle_extend)
        return qc::Particles<QO_CONSTRAINT_MSG(cos_particle_extend)>(context, *this);
    if (kind == k_Schema_rcase_RecurseAsIfGroup)
        return qc::Particles<QO_CONSTRAINT_MSG(rcase_RecurseAsIfGroup)>(context, *this);
    // The check must come before the subtraction below. Kind 60 would give -2, which turns into a
    // huge index once it is converted to size_t.
    if (kind < kFirstConstraintKind || kind > kLastConstraintKind)
        return true;
    // Within the limits the difference is never negative, and kind 100, for example, reads entry
    // 38.
    const ConstraintAnalyser analyser = ConstraintAnalysers()[static_cast<size_t>(kind - kFirstConstraintKind)];
    // A null entry answers true without a call. Otherwise the analyser's own answer is returned
    // unchanged, so a record whose clause it does not know is passed on in the same way as one of
    // an unlisted kind.
    return analyser == nullptr || (this->*analyser)(context);
}
