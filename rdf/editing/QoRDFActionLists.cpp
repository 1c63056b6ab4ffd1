/*
 * Decides which editing commands a resource node offers and appends them to the caller's vector in
 * menu order. Each builder serves one sort of node, narrows the choice by language level and often
 * by a type word, and answers the vector's new size, so a builder with nothing to offer returns
 * the size it found. The class and property builders pass most add commands through tests that can
 * hide a command once its statement exists. Level 1 is RDFS, 2 OWL Full, 3 OWL DL and 4 OWL Lite,
 * so a higher number does not mean a richer language.
 */
#include "rdf/editing/QoRDFActionLists.h"

#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/editing/QoRDFAnnotationActions.h"
#include "rdf/editing/QoRDFMemberActions.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFRestrictionActions.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFTypeFlags.h"

using namespace qordf_actions;

namespace
{

// One of these five bits (22, 23, 24, 28 and 29) is enough for an object property, so test for a
// nonzero result and do not compare with the whole mask.
constexpr uint32_t OBJECT_PROPERTY_BITS = 0x31C00000;

// An odd word is a predicate code, whose higher bits mean something else, so it never counts as a
// class word. For example 0x1000001, matched below for the inverse commands, shares bit 24 with
// OBJECT_PROPERTY_BITS, yet its low bit makes the answer false.
bool ListHasClassBit(uint32_t word, uint32_t bits)
{
    return (word & 1) == 0 && (word & bits) != 0;
}

template <class Action> void Offer(std::vector<QoRDFGUIAction>& actions, QoRDFGUIResourceNodeImpl* node)
{
    actions.push_back(QoRDFGUIAction(new Action(QoRDFGUINode(node))));
}

// The add test of an add_resource_statement_T instance, read from its template arguments.
template <class Action> struct AddArguments;
// Only instances of Add match here and the primary template has no definition, so another action
// type given to the two helpers below does not compile. Reading code and predicate from the action
// type ties the test to that very command.
template <uint32_t C, int32_t I, const char16_t* P, const char16_t* O> struct AddArguments<Add<C, I, P, O>>
{
    static constexpr uint32_t code = C;
    static constexpr const char16_t* predicate = P;
};

template <class Action>
void OfferIfAddable(std::vector<QoRDFGUIAction>& actions, QoRDFGUIResourceNodeImpl* node, int32_t level)
{
    if (OffersAddStatement(node->GetResourceHandle(), AddArguments<Action>::code,
                           AddArguments<Action>::predicate, level))
        Offer<Action>(actions, node);
}

template <class Action>
void OfferIfPropertyAddable(std::vector<QoRDFGUIAction>& actions, QoRDFGUIResourceNodeImpl* node,
                            int32_t level)
{
    if (OffersAddPropertyStatement(node->GetResourceHandle(), AddArguments<Action>::code,
                                   AddArguments<Action>::predicate, level))
        Offer<Action>(actions, node);
}

int64_t Size(const std::vector<QoRDFGUIAction>& actions)
{
    return static_cast<int64_t>(actions.size());
}

// The word of the resource whose statements a group node shows.
uint32_t OwnerWord(QoRDFGUIResourceNodeImpl* node)
{
    // Without a parent the word is 0, which is even but has no class bit, so the owner tests of
    // the callers fail and no command that depends on the owner's type is offered.
    QoRDFGUINodeImpl* up = node->GetParentPointer();
    return up ? up->GetPredicate().GetTypeFlags() : 0;
}

bool IsGroupOf(QoRDFGUIResourceNodeImpl* node, uint32_t code)
{
    return IsPredicateCode(node->GetResourceHandle().GetTypeFlags(), code);
}

bool HasStatementWith(const QoRDFResource& resource, const char16_t* predicateURI)
{
    const QoRDFStatementSet& statements = resource.GetStatements();
    return statements.find(QoRDFStatement(QoRDFResource(predicateURI))) != statements.end();
}

} // namespace

bool OffersAddStatement(const QoRDFResource& resource, uint32_t predicateCode, const char16_t* predicateURI,
                        int32_t level)
{
    // A result of 1 means that only the low bit is shared, which predicate codes have in common.
    // With code 0x101, a mask holding 0x100 leads to the search for an existing statement; a mask
    // without it leaves 0 or 1, and the command stays on offer even beside an existing statement.
    const uint32_t shared = predicateCode & GetLevelRelationMask(level);
    if (shared == 0 || shared == 1)
        return true;
    return !HasStatementWith(resource, predicateURI);
}

bool OffersAddPropertyStatement(const QoRDFResource& property, uint32_t predicateCode,
                                const char16_t* predicateURI, int32_t level)
{
    const uint32_t word = property.GetTypeFlags();
    if (level != 2 && ListHasClassBit(word, TF_OWL_ANNOTATION_PROPERTY | TF_OWL_ONTOLOGY_PROPERTY))
        return false;
    // The codes are those the group nodes are matched with further down, such as 0x41 for domain
    // and 0x81 for range. A predicate not listed is refused, so a new one needs its own case
    // before OfferIfPropertyAddable can offer it.
    switch (predicateCode)
    {
    case 0x41:
    case 0x81:
    case 0x201:
        if (level < 1 || level > 4)
            return false;
        break;
    case 0x8000001:
    case 0x40001:
        if (level != 2)
            return false;
        break;
    case 0x400001:
        if (level < 2 || level > 4)
            return false;
        break;
    // A datatype property is refused an inverse at each level, OWL Full included.
    case 0x1000001:
        if (level < 2 || level > 4 || ListHasClassBit(word, TF_OWL_DATATYPE_PROPERTY))
            return false;
        break;
    default:
        return false;
    }
    return OffersAddStatement(property, predicateCode, predicateURI, level);
}

// A reference node gets no commands. The four header commands are offered at every level without a
// look at existing statements, so they stay on the menu after one has been used.
int64_t CollectOntologyActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                               int32_t level)
{
    if (node->IsReference())
        return Size(actions);
    const QoRDFGUINode self(node);
    // owl:backwardCompatibleWith is not offered.
    actions.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_add_ontology_property(self, 15395, OWL::psz_imports)));
    actions.push_back(
        QoRDFGUIAction(new QoRDFGUIActionImpl_add_ontology_property(self, 15396, OWL::psz_priorVersion)));
    actions.push_back(
        QoRDFGUIAction(new QoRDFGUIActionImpl_add_ontology_property(self, 15397, OWL::psz_versionInfo)));
    actions.push_back(
        QoRDFGUIAction(new QoRDFGUIActionImpl_add_ontology_property(self, 15399, OWL::psz_incompatibleWith)));
    if (level == 2)
        Offer<QoRDFGUIActionImpl_Add_Predicate>(actions, node);
    else
        Offer<QoRDFGUIActionImpl_Add_OntologyProperty>(actions, node);
    return Size(actions);
}

// Level 0 leaves only the annotation property command, and level 1 adds subClassOf. For a class
// without statements level 4 yields six entries: subClassOf, intersectionOf, equivalentClass, the
// deprecation toggle, annotation property and class member.
int64_t CollectClassActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                            int32_t level)
{
    const bool owl = level >= 2 && level <= 4;
    const bool fullOrDL = level == 2 || level == 3;
    if (level >= 1 && level <= 4)
        OfferIfAddable<AddSubClassOf>(actions, node, level);
    if (owl)
    {
        OfferIfAddable<AddIntersectionOf>(actions, node, level);
        OfferIfAddable<AddEquivalentClass>(actions, node, level);
    }
    // OWL Lite has none of these four constructs, so level 4 must not get here.
    if (fullOrDL)
    {
        OfferIfAddable<AddUnionOf>(actions, node, level);
        OfferIfAddable<AddComplementOf>(actions, node, level);
        OfferIfAddable<AddOneOf>(actions, node, level);
        OfferIfAddable<AddDisjointWith>(actions, node, level);
    }
    if (owl)
        Offer<ToggleDeprecatedClass>(actions, node);
    // In OWL Full a class can also be an individual, which is why sameAs and differentFrom appear
    // for a class at level 2 only.
    if (level == 2)
    {
        OfferIfAddable<AddSameAs>(actions, node, level);
        OfferIfAddable<AddDifferentFrom>(actions, node, level);
        Offer<QoRDFGUIActionImpl_Add_Predicate>(actions, node);
    }
    else
        Offer<QoRDFGUIActionImpl_Add_AnnotationProperty>(actions, node);
    if (owl)
        actions.push_back(MakeAddClassMemberAction(QoRDFGUINode(node)));
    return Size(actions);
}

// The level checks for the statement commands sit in OffersAddPropertyStatement, so at level 0
// each of them drops out and only the annotation property command remains.
int64_t CollectPropertyActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                               int32_t level)
{
    const int32_t kind = node->GetKind();
    OfferIfPropertyAddable<AddSubPropertyOf>(actions, node, level);
    OfferIfPropertyAddable<AddDomain>(actions, node, level);
    OfferIfPropertyAddable<AddRange>(actions, node, level);
    OfferIfPropertyAddable<AddEquivalentProperty>(actions, node, level);
    // Kind 10 is never offered an inverse, whatever its type word says; other kinds still have to
    // pass the datatype test in OffersAddPropertyStatement.
    if (kind != 10)
        OfferIfPropertyAddable<AddInverseOf>(actions, node, level);
    if (level == 2 || ((level == 3 || level == 4) && kind != 15 && kind != 16))
        Offer<ToggleDeprecatedProperty>(actions, node);
    if (level == 2)
    {
        OfferIfPropertyAddable<AddSameAs>(actions, node, level);
        OfferIfPropertyAddable<AddDifferentFrom>(actions, node, level);
        Offer<QoRDFGUIActionImpl_Add_Predicate>(actions, node);
    }
    else
        Offer<QoRDFGUIActionImpl_Add_AnnotationProperty>(actions, node);
    return Size(actions);
}

// A node that cannot be edited gets nothing. The type command asks HasStatementWith directly,
// because OffersAddStatement answers true for a predicate outside the level mask even when the
// statement is present. Levels 3 and 4 offer the general predicate command and the annotation
// property command side by side.
int64_t CollectIndividualActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                                 int32_t level)
{
    if (!node->CanEdit())
        return Size(actions);
    Offer<QoRDFGUIActionImpl_Add_Predicate>(actions, node);
    // An exact search for rdf:type, at the RDFS level too.
    if (level >= 1 && level <= 4 && !HasStatementWith(node->GetResourceHandle(), RDF::psz_type))
        Offer<AddTypeThing>(actions, node);
    if (level >= 2 && level <= 4)
    {
        OfferIfAddable<AddSameAs>(actions, node, level);
        OfferIfAddable<AddDifferentFrom>(actions, node, level);
    }
    if (level == 3 || level == 4)
        Offer<QoRDFGUIActionImpl_Add_AnnotationProperty>(actions, node);
    return Size(actions);
}

// The level plays no part. Kind 26 gets only the list member command, and other kinds get only the
// general predicate command.
int64_t CollectContainerActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions, int32_t)
{
    if (node->GetKind() == 26)
        actions.push_back(
            QoRDFGUIAction(new QoRDFGUIActionImpl_Add_list_member(15592, QoRDFGUINode(node), OWL::psz_Thing)));
    else
        Offer<QoRDFGUIActionImpl_Add_Predicate>(actions, node);
    return Size(actions);
}

// Serves the group nodes of subClassOf (0x101), subPropertyOf (0x201) and complementOf (0x20001);
// for other nodes the vector stays as it was.
int64_t CollectConnectiveActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                                 int32_t level)
{
    if (!node->IsStructuralPredicate())
        return Size(actions);
    if (IsGroupOf(node, 0x101))
    {
        if (level == 1)
            Offer<SetSubClassOfRDFSClass>(actions, node);
        else if (level == 2 || level == 3)
        {
            Offer<SetSubClassOfClass>(actions, node);
            Offer<BlankSubClassOf>(actions, node);
            Offer<QoRDFGUIActionImpl_add_restriction>(actions, node);
        }
        else if (level == 4)
        {
            Offer<SetSubClassOfClass>(actions, node);
            Offer<RestrictionSubClassOf>(actions, node);
        }
    }
    if (IsGroupOf(node, 0x201))
    {
        // The super-property has to suit the type of the property that owns the group, so the
        // owner's word picks the command at the OWL levels. An odd owner word is no class word and
        // gets none.
        const uint32_t owner = OwnerWord(node);
        if (level == 1)
            Offer<SetSubPropertyOfProperty>(actions, node);
        else if (level >= 2 && level <= 4 && (owner & 1) == 0)
        {
            // The order decides when several bits are set: an owner typed as both datatype and
            // object property gets the datatype command only. The plain property bit comes last,
            // for owners without a more specific one.
            if (owner & TF_OWL_DATATYPE_PROPERTY)
                Offer<SetSubPropertyOfDatatype>(actions, node);
            else if (owner & OBJECT_PROPERTY_BITS)
                Offer<SetSubPropertyOfObject>(actions, node);
            else if (owner & TF_OWL_ANNOTATION_PROPERTY)
                Offer<SetSubPropertyOfAnnotation>(actions, node);
            else if (owner & TF_OWL_ONTOLOGY_PROPERTY)
                Offer<SetSubPropertyOfOntology>(actions, node);
            else if (owner & TF_RDF_PROPERTY)
                Offer<SetSubPropertyOfProperty>(actions, node);
        }
    }
    if (IsGroupOf(node, 0x20001) && (level == 2 || level == 3))
    {
        Offer<SetComplementOfClass>(actions, node);
        Offer<BlankComplementOf>(actions, node);
        Offer<QoRDFGUIActionImpl_add_restriction>(actions, node);
    }
    return Size(actions);
}

// Handles the group nodes of rdfs:domain (0x41) and rdfs:range (0x81). The domain commands ignore
// the owner, while the range commands depend on its type at the OWL levels.
int64_t CollectScopeActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                            int32_t level)
{
    if (level <= 0 || level > 4)
        return Size(actions);
    if (IsGroupOf(node, 0x41))
    {
        if (level == 1)
            Offer<SetDomainRDFSClass>(actions, node);
        else
        {
            Offer<SetDomainClass>(actions, node);
            if (level < 4)
                Offer<QoRDFGUIActionImpl_add_restriction>(actions, node);
        }
    }
    if (IsGroupOf(node, 0x81))
    {
        // At levels 2 to 4 an owner that is neither a datatype nor an object property gets no
        // range command. A datatype owner gets two entries at level 3, the datatype and the
        // owl:DataRange command, and only the first at level 4.
        const uint32_t owner = OwnerWord(node);
        if (level == 1)
            Offer<SetRangeRDFSClass>(actions, node);
        else if (ListHasClassBit(owner, TF_OWL_DATATYPE_PROPERTY))
        {
            Offer<SetRangeDatatype>(actions, node);
            if (level < 4)
                actions.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_set_statement_resource(
                    QoRDFGUINode(node), 15569, 0x81, RDFS::psz_range, OWL::psz_DataRange, true)));
        }
        else if (ListHasClassBit(owner, OBJECT_PROPERTY_BITS))
        {
            Offer<SetRangeClass>(actions, node);
            if (level < 4)
                Offer<QoRDFGUIActionImpl_add_restriction>(actions, node);
        }
    }
    return Size(actions);
}

// Two node kinds are served first and return at once. The rest applies to the group nodes of
// equivalence, disjointness, inverse and identity predicates, at the OWL levels only.
int64_t CollectRelationActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                               int32_t level)
{
    const bool owl = level >= 2 && level <= 4;
    const int32_t kind = node->GetKind();
    if (kind == 51 && !node->IsReference() && owl)
    {
        Offer<AddDistinctMembers>(actions, node);
        return Size(actions);
    }
    if (kind == 37 && owl)
    {
        // Offered without a check for an existing owl:oneOf, unlike in CollectClassActions.
        Offer<AddOneOf>(actions, node);
        return Size(actions);
    }
    if (!node->IsStructuralPredicate() || !owl)
        return Size(actions);
    const uint32_t owner = OwnerWord(node);
    // Both can be false, for example without a parent, and the equivalentProperty and inverseOf
    // groups then offer nothing. If both are true, the datatype command wins.
    const bool datatype = ListHasClassBit(owner, TF_OWL_DATATYPE_PROPERTY);
    const bool object = ListHasClassBit(owner, OBJECT_PROPERTY_BITS);
    if (IsGroupOf(node, 0x200001))
    {
        if (level == 4)
            Offer<SetEquivalentClassClass>(actions, node);
        else
        {
            Offer<BlankEquivalentClass>(actions, node);
            Offer<QoRDFGUIActionImpl_add_restriction>(actions, node);
            Offer<SetEquivalentClassClass>(actions, node);
        }
    }
    if (IsGroupOf(node, 0x400001))
    {
        if (datatype)
            Offer<SetEquivalentPropertyDatatype>(actions, node);
        else if (object)
            Offer<SetEquivalentPropertyObject>(actions, node);
    }
    if (IsGroupOf(node, 0x80001) && level != 4)
    {
        Offer<SetDisjointWithClass>(actions, node);
        Offer<BlankDisjointWith>(actions, node);
    }
    if (IsGroupOf(node, 0x1000001))
    {
        if (datatype)
            Offer<SetInverseOfDatatype>(actions, node);
        else if (object)
            Offer<SetInverseOfObject>(actions, node);
    }
    if (IsGroupOf(node, 0x8000001) || IsGroupOf(node, 0x40001))
        actions.push_back(QoRDFGUIAction(
            new QoRDFGUIActionImpl_AddObjectResource(QoRDFGUINode(node), OWL::psz_Thing, 15592)));
    return Size(actions);
}

// The objects of an rdf:type group (0x3) are classes, so it gets the class commands, while other
// predicates get the instance commands. At level 0 an rdf:type group is treated like any other
// predicate, and literals and lists are offered too.
int64_t CollectPredicateActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                                int32_t level)
{
    if (!node->CanEdit())
        return Size(actions);
    const QoRDFGUINode self(node);
    const bool owl = level >= 2 && level <= 4;
    if (level >= 1 && IsGroupOf(node, 0x3))
    {
        const char16_t* type = owl ? OWL::psz_Class : RDFS::psz_Class;
        actions.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_AddObjectResource(self, type, 15567)));
        actions.push_back(QoRDFGUIAction(
            new QoRDFGUIActionImpl_set_statement_resource(self, 15585, 0x3, RDF::psz_type, type, true)));
        Offer<QoRDFGUIActionImpl_add_restriction>(actions, node);
    }
    else
    {
        // The default instance type is rdfs:Resource below the OWL levels.
        const char16_t* instance = owl ? OWL::psz_Thing : RDFS::psz_Resource;
        actions.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_AddObjectResource(self, instance, 15592)));
        actions.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_AddObjectResource(self, nullptr, 15588)));
    }
    if (level == 0)
    {
        Offer<QoRDFGUIActionImpl_AddObjectLiteral>(actions, node);
        Offer<QoRDFGUIActionImpl_AddObjectList>(actions, node);
    }
    return Size(actions);
}

// Constraint 34 is left out at level 4, which gives two entries there and three at levels 2 and 3.
int64_t CollectRestrictionPropertyActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                                          int32_t level)
{
    if (level < 2 || level > 4)
        return Size(actions);
    QoRDFGUINodeImpl* up = node->GetParentPointer();
    // When the parent's predicate belongs to the level's relation set, the check for an existing
    // constraint is skipped; with no parent it is made.
    const bool underGroup = up && IsInRelationSet(up->GetPredicate().GetTypeFlags(), GetLevelRelationMask(level));
    // A restriction on the property that already carries a constraint takes no second one.
    if (!underGroup && RestrictionContext(QoRDFGUINode(node), nullptr).hasConstraint)
        return Size(actions);
    const QoRDFGUINode self(node);
    actions.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_add_restriction_constraint(self, 35)));
    actions.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_add_restriction_constraint(self, 36)));
    if (level < 4)
        actions.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_add_restriction_constraint(self, 34)));
    return Size(actions);
}
