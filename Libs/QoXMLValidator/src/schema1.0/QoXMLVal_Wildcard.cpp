/*
 * Models an XML Schema 1.0 wildcard as a namespace kind plus a set of names, and answers whether a
 * namespace is admitted, whether one wildcard lies within another, and what two combine to. A
 * wildcard made from an element starts as any and strict; ReadAttributes and ResolveReferences
 * then narrow it, so namespace queries are meaningful only after ResolveReferences has run.
 * Computed wildcards arrive through Create, already resolved. Union and Intersect work on bare
 * kind and set pairs and touch no object. Set handles are shared between wildcards, so code that
 * builds a new set fills a fresh one. The handle class at the end forwards through AsWildcard and
 * picks an answer for null.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"

#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
const char16_t* const wildcardUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_Wildcard";
// Same text as the schema token, so a written ##local goes into the set untranslated and is still
// found by the lookups for the absent namespace.
const char16_t* const absentNamespace = u"##local";

// A null set or a null name gives false, so the absent namespace is never found here; it has to be
// looked up by its text with ContainsText.
bool Contains(const QoSymbol& set, const QoSymbol& name)
{
    return set.GetPointer() && name.GetPointer() && set.SetFind(name).GetPointer();
}

bool ContainsText(const QoSymbol& set, const char16_t* text)
{
    return set.GetPointer() && set.SetFindText(text).GetPointer();
}

// A null set and an empty one both count 0, which lets the callers treat them alike.
uint64_t CountOf(const QoSymbol& set)
{
    return set.GetPointer() ? set.GetCount() : 0;
}

// Every name of a is in b.
bool Within(const QoSymbol& a, const QoSymbol& b)
{
    // A null set has no names, so it is within every set, a null one included.
    if (!a.GetPointer())
        return true;
    for (QoSymbol::Iterator it(a.NewIteratorImpl()); it.IsValid(); it.Next())
        if (!Contains(b, it.GetCurrent()))
            return false;
    return true;
}

// Equal counts plus inclusion one way are enough, since a set holds no name twice: {a, b} and {a,
// c} both count 2, but b is missing from the second. The pointer test spares the walk when both
// handles share one set. Null and empty compare equal.
bool SameSet(const QoSymbol& a, const QoSymbol& b)
{
    return a.GetPointer() == b.GetPointer() || (CountOf(a) == CountOf(b) && Within(a, b));
}

// For a "not" constraint this is the one negated name; an empty or null set gives the empty
// symbol.
const QoSymbol& FirstName(const QoSymbol& set)
{
    if (set.GetPointer())
        for (QoSymbol::Iterator it(set.NewIteratorImpl()); it.IsValid(); it.Next())
            return it.GetCurrent();
    return QoSymbol::GetEmpty();
}

// Needed before adding names to a set taken from a wildcard: assigning the handle would share the
// set, and the insertions would then show in the source wildcard too.
QoSymbol CopySet(const QoSymbol& set)
{
    QoSymbol out;
    if (set.GetPointer())
        for (QoSymbol::Iterator it(set.NewIteratorImpl()); it.IsValid(); it.Next())
            out.SetInsert(it.GetCurrent(), true);
    return out;
}
} // namespace

// The kind test comes before the static_cast, which checks nothing itself.
QoXMLVal_WildcardImpl* AsWildcard(const QoSymbol& symbol)
{
    if (!symbol.GetPointer() || !symbol.IsKindOf(QoXMLVal_WildcardImpl::GetWildcardClass()))
        return nullptr;
    return static_cast<QoXMLVal_WildcardImpl*>(symbol.GetPointer());
}

// One record for the whole process, built on first use. Its address is the identity of the class,
// and its link to the schema component class lets IsKindOf accept a wildcard as a component.
const QoSymbolImplClass* QoXMLVal_WildcardImpl::GetWildcardClass()
{
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"wildcard");
    return &record;
}

QoXMLVal_WildcardImpl::QoXMLVal_WildcardImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema,
                                             QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_SchemaComponentImpl(element, owningSchema, schemaValidator)
{
}

QoXMLVal_WildcardImpl::~QoXMLVal_WildcardImpl() = default;

QoSymbol QoXMLVal_WildcardImpl::CreateForItem(QoXMLData* item, QoXMLVal_SchemaComponentImpl* owningSchema,
                                              QoXMLVal_SchemaValidator* schemaValidator)
{
    QoSymbol out;
    out._SetImpl(new QoXMLVal_WildcardImpl(item, owningSchema, schemaValidator));
    return out;
}

// There is no element and no owning schema behind a computed wildcard, so node is null and the
// constraint comes wholly from the arguments.
QoSymbol QoXMLVal_WildcardImpl::Create(uint32_t contents, uint32_t kind, const QoSymbol& set,
                                       const QoSymbol& annotationComponent,
                                       QoXMLVal_SchemaValidator* schemaValidator)
{
    auto* impl = new QoXMLVal_WildcardImpl(nullptr, nullptr, schemaValidator);
    impl->processContents = contents;
    impl->namespaceKind = kind;
    impl->namespaces = set;
    impl->annotation = annotationComponent;
    // A computed wildcard has nothing left to read.
    impl->stateFlags |= uint8_t(ResolutionDone) | uint8_t(StateResolved);
    QoSymbol out;
    out._SetImpl(impl);
    return out;
}

void QoXMLVal_WildcardImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    // Only an annotation that is not global is released along with the wildcard. A global one just
    // loses this handle below.
    if (auto* a = static_cast<QoXMLVal_SchemaComponentImpl*>(annotation.GetPointer());
        a && annotation.IsKindOf(GetSchemaComponentClass()) && !a->IsGlobal())
        a->ReleaseReferences(schema);
    annotation = QoSymbol();
}

void QoXMLVal_WildcardImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                   QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_SchemaComponentImpl::CopyTo(target, newSchema);
    // A target of another class receives only the base part copied above.
    auto* copy = dynamic_cast<QoXMLVal_WildcardImpl*>(&target);
    if (!copy)
        return;
    copy->namespaceKind = namespaceKind;
    copy->namespaces = namespaces;
    copy->processContents = processContents;
    copy->annotation = annotation;
}

// Text that is none of the three words leaves processContents as it was, strict by default.
// Collapsing first lets a value such as " lax " match.
void QoXMLVal_WildcardImpl::ReadAttributes()
{
    const QoSymbol text =
        NormalizeWhiteSpace(ReadAttributeValue(node, u"processContents"), WhiteSpaceCollapse);
    if (text.EqualsText(u"lax"))
        processContents = PROCESS_LAX;
    else if (text.EqualsText(u"skip"))
        processContents = PROCESS_SKIP;
    else if (text.EqualsText(u"strict"))
        processContents = PROCESS_STRICT;
}

void QoXMLVal_WildcardImpl::ReadChildren()
{
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
    QoXMLVal_SchemaComponentImpl::ReadChildren();
}

void QoXMLVal_WildcardImpl::OnAddChild(const QoSymbol& child)
{
    // The test is for the exact class, so children of other kinds are ignored. A later annotation
    // replaces an earlier one.
    if (child.GetClass() != QoXMLVal_AnnotationImpl::GetAnnotationClass())
        return;
    QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(validator, child, {this, nullptr}, {});
    annotation = child;
}

void QoXMLVal_WildcardImpl::ResolveReferences()
{
    if (stateFlags & ResolutionDone)
        return;
    // Set before the attribute is looked up, so an element without a namespace attribute also
    // counts as resolved and keeps the default of any namespace.
    stateFlags |= uint8_t(ResolutionDone) | uint8_t(StateResolved);
    QoXMLData* attribute = node ? node->FindAttribute(u"namespace") : nullptr;
    if (!attribute)
        return;
    const QoSymbol& target = GetTargetNamespace();
    const QoSymbol text = NormalizeWhiteSpace(AttributeValueText(attribute), WhiteSpaceCollapse);
    namespaces = QoSymbol();
    if (text.EqualsText(u"##any"))
    {
        namespaceKind = WILDCARD_ANY;
        return;
    }
    if (text.EqualsText(u"##other"))
    {
        namespaceKind = WILDCARD_NOT;
        // Without a target namespace the set stays empty, which as a "not" constraint admits every
        // namespace name but still refuses the absent namespace.
        if (target.GetPointer())
            namespaces.SetInsert(target, true);
        return;
    }
    // An empty list matches nothing; tokens other than ##targetNamespace stand as written.
    namespaceKind = WILDCARD_SET;
    // Whitespace collapse leaves single spaces between tokens and none at the ends, so no empty
    // token arises. With target urn:t, "##targetNamespace urn:a ##local" gives the set {urn:t,
    // urn:a, ##local}; with no target, the first token becomes ##local and the set is {##local,
    // urn:a}.
    std::u16string_view rest(text.c_str() ? text.c_str() : u"");
    while (!rest.empty())
    {
        const size_t space = rest.find(u' ');
        const std::u16string_view token = rest.substr(0, space);
        if (token == u"##targetNamespace")
            namespaces.SetInsert(target.GetPointer() ? target : QoSymbol(absentNamespace), true);
        else
            namespaces.SetInsert(QoSymbol(std::u16string(token)), true);
        rest = space == std::u16string_view::npos ? std::u16string_view() : rest.substr(space + 1);
    }
}

void QoXMLVal_WildcardImpl::PropagateMark(bool mark)
{
    // The flag makes a second call do nothing, whatever its mark, so the annotation is reached
    // once at most.
    if (phaseFlags & PhaseMarked)
        return;
    phaseFlags |= PhaseMarked;
    if (auto* a = dynamic_cast<QoXMLVal_SchemaComponentImpl*>(annotation.GetPointer()))
        a->PropagateMark(mark);
}

void QoXMLVal_WildcardImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    if (auto* a = dynamic_cast<QoXMLVal_SchemaComponentImpl*>(annotation.GetPointer()))
        a->CheckRepresentationConstraints();
}

bool QoXMLVal_WildcardImpl::AllowsNamespace(const QoSymbol& ns) const
{
    // An empty name counts as absent, the same as a null one.
    const bool absent = !ns.GetPointer() || !ns.c_str() || !*ns.c_str();
    switch (namespaceKind)
    {
    case WILDCARD_ANY:
        return true;
    case WILDCARD_NOT:
        // With {urn:a} negated, urn:b passes, while urn:a and the absent namespace are refused.
        // The absent test must stay separate, as ##local is not held in a "not" set.
        return !absent && !Contains(namespaces, ns);
    case WILDCARD_SET:
        return absent ? ContainsText(namespaces, absentNamespace) : Contains(namespaces, ns);
    default:
        return false;
    }
}

// Cases are decided by kind first. Any fits only within any, and a "not" constraint never fits
// within a list, since it admits unboundedly many names; both fall to false.
bool QoXMLVal_WildcardImpl::IsSubsetOf(const QoXMLVal_WildcardImpl* super) const
{
    if (!super)
        return false;
    if (super->namespaceKind == WILDCARD_ANY)
        return true;
    if (namespaceKind == WILDCARD_NOT)
        return super->namespaceKind == WILDCARD_NOT && SameSet(namespaces, super->namespaces);
    if (namespaceKind == WILDCARD_SET)
    {
        if (super->namespaceKind == WILDCARD_SET)
            return Within(namespaces, super->namespaces);
        if (super->namespaceKind == WILDCARD_NOT)
        {
            // A "not" constraint excludes the absent namespace as well as its negated name, so a
            // list with ##local cannot lie within it. Against not {urn:a}, the list {urn:b}
            // passes, while {urn:a, urn:b} and {urn:b, ##local} fail.
            if (ContainsText(namespaces, absentNamespace))
                return false;
            if (super->namespaces.GetPointer())
                for (QoSymbol::Iterator it(super->namespaces.NewIteratorImpl()); it.IsValid(); it.Next())
                    if (Contains(namespaces, it.GetCurrent()))
                        return false;
            return true;
        }
    }
    return false;
}

// outSet must be a different object from set1 and set2, because some branches clear it before
// reading them. On false outKind is left unset, so neither output may be used.
bool QoXMLVal_WildcardImpl::Union(uint32_t kind1, const QoSymbol& set1, uint32_t kind2, const QoSymbol& set2,
                                  uint32_t& outKind, QoSymbol& outSet)
{
    if (kind1 == kind2 && SameSet(set1, set2))
    {
        outKind = kind1;
        outSet = set1;
        return true;
    }
    if (kind1 == WILDCARD_ANY || kind2 == WILDCARD_ANY)
    {
        outKind = WILDCARD_ANY;
        outSet = QoSymbol();
        return true;
    }
    if (kind1 == WILDCARD_SET && kind2 == WILDCARD_SET)
    {
        outKind = WILDCARD_SET;
        outSet = CopySet(set1);
        if (set2.GetPointer())
            for (QoSymbol::Iterator it(set2.NewIteratorImpl()); it.IsValid(); it.Next())
                outSet.SetInsert(it.GetCurrent(), true);
        return true;
    }
    if (kind1 == WILDCARD_NOT && kind2 == WILDCARD_NOT)
    {
        // The sets differ here, so a name refused by one side is admitted by the other. Only the
        // absent namespace is refused by both, which the empty "not" set expresses.
        outKind = WILDCARD_NOT;
        outSet = QoSymbol();
        return true;
    }
    const bool notFirst = kind1 == WILDCARD_NOT && kind2 == WILDCARD_SET;
    const bool notSecond = kind2 == WILDCARD_NOT && kind1 == WILDCARD_SET;
    if (!notFirst && !notSecond)
        return false;
    const QoSymbol& negated = notFirst ? set1 : set2;
    const QoSymbol& listed = notFirst ? set2 : set1;
    const bool local = ContainsText(listed, absentNamespace);
    outSet = QoSymbol();
    // The "not" side already admits every namespace name, so the list can add only the absent
    // namespace. If it does, nothing is refused and the result is any.
    if (!CountOf(negated))
    {
        outKind = local ? WILDCARD_ANY : WILDCARD_NOT;
        return true;
    }
    // The list gives back the negated name. Not {urn:a} with {urn:a, ##local} becomes any; with
    // {urn:a} alone, the absent namespace is still refused and the result is an empty "not" set.
    const bool negatedListed = Contains(listed, FirstName(negated));
    if (negatedListed)
    {
        outKind = local ? WILDCARD_ANY : WILDCARD_NOT;
        return true;
    }
    if (local)
        return false; // every namespace but N, and the absent one: no 1.0 form says that
    outKind = WILDCARD_NOT;
    outSet = negated;
    return true;
}

// outSet is cleared before the inputs are read, so it must not be the same object as set1 or set2.
// On false outKind is left unset.
bool QoXMLVal_WildcardImpl::Intersect(uint32_t kind1, const QoSymbol& set1, uint32_t kind2,
                                      const QoSymbol& set2, uint32_t& outKind, QoSymbol& outSet)
{
    outSet = QoSymbol();
    if (kind1 == kind2 && SameSet(set1, set2))
    {
        outKind = kind1;
        outSet = set1;
        return true;
    }
    if (kind1 == WILDCARD_ANY)
    {
        outKind = kind2;
        outSet = set2;
        return true;
    }
    if (kind2 == WILDCARD_ANY)
    {
        outKind = kind1;
        outSet = set1;
        return true;
    }
    const bool notFirst = kind1 == WILDCARD_NOT && kind2 == WILDCARD_SET;
    const bool notSecond = kind2 == WILDCARD_NOT && kind1 == WILDCARD_SET;
    if (notFirst || notSecond)
    {
        const QoSymbol& negated = notFirst ? set1 : set2;
        const QoSymbol& listed = notFirst ? set2 : set1;
        // The result is the list less what the "not" side refuses: not {urn:a} with {urn:a, urn:b,
        // ##local} leaves {urn:b}. If nothing is left, the empty list matches nothing, and that
        // still counts as success.
        outKind = WILDCARD_SET;
        if (listed.GetPointer())
            for (QoSymbol::Iterator it(listed.NewIteratorImpl()); it.IsValid(); it.Next())
                if (!Contains(negated, it.GetCurrent()) && !it.GetCurrent().EqualsText(absentNamespace))
                    outSet.SetInsert(it.GetCurrent(), true);
        return true;
    }
    if (kind1 == WILDCARD_SET && kind2 == WILDCARD_SET)
    {
        outKind = WILDCARD_SET;
        if (set1.GetPointer())
            for (QoSymbol::Iterator it(set1.NewIteratorImpl()); it.IsValid(); it.Next())
                if (Contains(set2, it.GetCurrent()))
                    outSet.SetInsert(it.GetCurrent(), true);
        return true;
    }
    if (kind1 == WILDCARD_NOT && kind2 == WILDCARD_NOT)
    {
        // An empty "not" set refuses only the absent namespace, which the other side refuses too,
        // so the other side is the result. Two different negated names would need a set of two,
        // which a "not" constraint cannot hold.
        if (!CountOf(set1) || !CountOf(set2))
        {
            outKind = WILDCARD_NOT;
            outSet = CountOf(set1) ? set1 : set2;
            return true;
        }
        return false;
    }
    return false;
}

bool QoXMLVal_WildcardImpl::ValidateItemNamespace(QoXMLData* item) const
{
    // Stays null for a null item or one that is neither element nor attribute, which is then
    // tested as the absent namespace.
    QoSymbol ns;
    if (item && (item->IsElement() || item->IsAttribute()))
        ns = QoSymbol(item->GetNamespaceURI());
    if (AllowsNamespace(ns))
        return true;
    // Control must leave through this call, since no return value follows it.
    RaiseValidationError(k_Schema_cvc_wildcard_namespace, wildcardUnit, __LINE__, u"",
                         QoXMLValidatorExceptionValue::Make(ns, QoSymbol()), validator, item,
                         HoldSymbol(const_cast<QoXMLVal_WildcardImpl*>(this)));
}

bool QoXMLVal_WildcardImpl::CheckAttributeWildcardRestriction(const QoXMLVal_WildcardImpl* base,
                                                              bool baseIsUrType, const QoSymbol& derivedType,
                                                              const QoSymbol& baseType, bool raise) const
{
    const QoSymbol self = HoldSymbol(const_cast<QoXMLVal_WildcardImpl*>(this));
    const QoSymbol other = base ? HoldSymbol(const_cast<QoXMLVal_WildcardImpl*>(base)) : QoSymbol();
    // Stays null while the restriction holds; otherwise it names the first clause that failed, and
    // later ones are not tested.
    const char16_t* clause = nullptr;
    if (!base)
        clause = u"4.1";
    else if (!IsSubsetOf(base))
        clause = u"4.2";
    else if (!baseIsUrType && processContents < base->processContents)
        clause = u"4.3";
    if (!clause)
        return true;
    // With raise false the caller just gets the answer and no error is reported. The derived type
    // is named as the component at fault, or the wildcard itself when there is no such type.
    if (raise)
        RaiseComponentError(k_Schema_derivation_ok_restriction, wildcardUnit, __LINE__, clause,
                            QoXMLValidatorExceptionValue::Make(self, other), validator,
                            derivedType.GetPointer() ? derivedType : self, derivedType, baseType);
    return false;
}

// Gathers into one result the documents of each loaded schema that qualifies by its target
// namespace. Without a schema 1.0 validator the result is null.
QoSymbol QoXMLVal_WildcardImpl::GetAllowedSchemas() const
{
    QoSymbol result;
    auto* v = AsSchemaValidator10(validator);
    if (!v)
        return result;
    for (const QoSymbol& loaded : v->GetLoadedSchemas())
    {
        if (!loaded.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()) || !loaded.GetPointer())
            continue;
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(loaded.GetPointer());
        const QoSymbol& ns = s->GetTargetNamespace();
        bool qualifies = false;
        switch (namespaceKind)
        {
        case WILDCARD_ANY:
            qualifies = true;
            break;
        case WILDCARD_NOT:
            qualifies = ns.GetPointer() && !Contains(namespaces, ns);
            break;
        case WILDCARD_SET:
            // A schema with no target namespace qualifies only if the list holds ##local.
            qualifies =
                ns.GetPointer() ? Contains(namespaces, ns) : ContainsText(namespaces, absentNamespace);
            break;
        default:
            break;
        }
        if (qualifies)
            s->CollectDocuments(result, false, true, true, true, nullptr);
    }
    return result;
}

// ---- the null-safe handle ----

bool QoXMLVal_Wildcard::AllowsNamespace(const QoSymbol& ns) const
{
    const QoXMLVal_WildcardImpl* w = AsWildcard(*this);
    return w && w->AllowsNamespace(ns);
}

bool QoXMLVal_Wildcard::IsSubsetOf(const QoSymbol& super) const
{
    const QoXMLVal_WildcardImpl* w = AsWildcard(*this);
    // A super that is null or no wildcard becomes a null pointer, for which the answer is false.
    return w && w->IsSubsetOf(AsWildcard(super));
}

bool QoXMLVal_Wildcard::ValidateItemNamespace(QoXMLData* item) const
{
    const QoXMLVal_WildcardImpl* w = AsWildcard(*this);
    // A null handle gives false without raising, unlike a wildcard that refuses the item, so
    // callers must look at the result too.
    return w && w->ValidateItemNamespace(item);
}

bool QoXMLVal_Wildcard::CheckAttributeWildcardRestriction(const QoSymbol& base, bool baseIsUrType,
                                                          const QoSymbol& derivedType,
                                                          const QoSymbol& baseType, bool raise) const
{
    const QoXMLVal_WildcardImpl* w = AsWildcard(*this);
    // With no derived wildcard there is nothing that could exceed the base, so a null handle
    // passes.
    return !w ||
           w->CheckAttributeWildcardRestriction(AsWildcard(base), baseIsUrType, derivedType, baseType, raise);
}

QoSymbol QoXMLVal_Wildcard::GetAllowedSchemas() const
{
    const QoXMLVal_WildcardImpl* w = AsWildcard(*this);
    return w ? w->GetAllowedSchemas() : QoSymbol();
}

uint32_t QoXMLVal_Wildcard::GetProcessContents() const
{
    const QoXMLVal_WildcardImpl* w = AsWildcard(*this);
    // The 0 for a null handle equals none of the ProcessContents values, so it can be told apart
    // from skip.
    return w ? w->processContents : 0;
}
