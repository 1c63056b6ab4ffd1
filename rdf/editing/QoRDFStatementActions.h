#pragma once

// The commands that add, fill in, toggle, remove or re-point one kind of statement of the selected
// resource, the helpers the other actions share, and the two undo entries that keep an edited
// resource's type flags right across undo and redo.

#include <cstdint>

#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"

class QoRDFRepository;

// Recorded before a change of a resource's statements, with the resource's type-flag word at that
// time: its undo gives the restored statements that word back (recomputed when it was not known).
class TSemanticAnnotationExecutor : public QoRDFUndoAction
{
public:
    explicit TSemanticAnnotationExecutor(const QoRDFResource& resource_)
        : resource(resource_), flags(resource_.GetTypeFlags())
    {
    }
    void Perform(QoRDFUndoStep* step) override;

    QoRDFResource resource;
    uint32_t flags = 0;
};

// Recorded after the change: it plants the executor in the redo step.
class TSemanticAnnotationProxy : public QoRDFUndoAction
{
public:
    explicit TSemanticAnnotationProxy(const QoRDFResource& resource_) : resource(resource_) {}
    void Perform(QoRDFUndoStep* step) override;

    QoRDFResource resource;
};

// The two halves of the type-flag bracket around a change of R's statements.
void BeginTypeFlagBracket(const QoRDFResource& resource, QoRDFUndoStep* step);
void EndTypeFlagBracket(const QoRDFResource& resource, QoRDFUndoStep* step);

// Makes and inserts (subject, predicate, object) as a statement of the main document; the null
// symbol when the repository refuses it. A null object leaves the statement without object.
QoRDFStatement CreateStatement(QoRDFRepository* repository, const QoRDFResource& subject,
                               const QoRDFResource& predicate, const QoRDFResource& object,
                               QoRDFUndoStep* step);
// The statement a node stands for, or the subject's first statement with the predicate (the node's
// own when none is given) and the object (a null object: the first without object).
QoRDFStatement FindNodeStatement(const QoRDFGUINode& node, const QoRDFResource& predicate,
                                 const QoSymbol& object);
// Removes every statement of the resource with the predicate and the object; an imported one stops
// it with blocked set. False when nothing matched.
bool RemoveMatchingStatements(const QoRDFResource& resource, const QoRDFResource& predicate,
                              const QoSymbol& object, QoRDFUndoStep* step, bool& blocked);
// Gives a new restriction the property owl:ObjectProperty itself until the user names the real one.
void AddOnPropertyPlaceholder(const QoRDFResource& restriction, QoRDFResource& placeholder,
                              QoRDFUndoStep* step);

class QoRDFGUIActionImpl_add_resource_statement : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD>
{
public:
    QoRDFGUIActionImpl_add_resource_statement(const QoRDFGUINode& node, unsigned captionId,
                                              uint32_t predicateCode, const char16_t* predicateURI,
                                              const char16_t* defaultObjectURI);
    bool Execute(QoRDFUndoStep* step) override;

    uint32_t predicateCode = 0;
    QoRDFResource predicate;
    QoRDFResource defaultObject;
};

template <uint32_t Code, int32_t CommandId, const char16_t* Predicate, const char16_t* DefaultObject>
class QoRDFGUIActionImpl_add_resource_statement_T : public QoRDFGUIActionImpl_add_resource_statement
{
public:
    explicit QoRDFGUIActionImpl_add_resource_statement_T(const QoRDFGUINode& node)
        : QoRDFGUIActionImpl_add_resource_statement(node, CommandId, Code, Predicate, DefaultObject)
    {
    }
};

class QoRDFGUIActionImpl_remove_resource_statement : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_ADD>
{
public:
    QoRDFGUIActionImpl_remove_resource_statement(const QoRDFGUINode& node, unsigned captionId,
                                                 uint32_t predicateCode, const char16_t* predicateURI,
                                                 const char16_t* objectURI);
    bool Execute(QoRDFUndoStep* step) override;

    uint32_t predicateCode = 0;
    QoRDFResource predicate;
    QoRDFResource object;
};

class QoRDFGUIActionImpl_toggle_resource_statement : public QoRDFGUIActionImpl_remove_resource_statement
{
public:
    using QoRDFGUIActionImpl_remove_resource_statement::QoRDFGUIActionImpl_remove_resource_statement;
    bool Execute(QoRDFUndoStep* step) override;
};

template <int32_t CaptionId, uint32_t Code, const char16_t* Predicate, const char16_t* Object>
class QoRDFGUIActionImpl_toggle_resource_statement_T : public QoRDFGUIActionImpl_toggle_resource_statement
{
public:
    explicit QoRDFGUIActionImpl_toggle_resource_statement_T(const QoRDFGUINode& node)
        : QoRDFGUIActionImpl_toggle_resource_statement(node, CaptionId, Code, Predicate, Object)
    {
    }
};

class QoRDFGUIActionImpl_set_statement_resource : public QoRDFGUIActionImpl
{
public:
    QoRDFGUIActionImpl_set_statement_resource(const QoRDFGUINode& node, unsigned captionId,
                                              uint32_t predicateCode, const char16_t* predicateURI,
                                              const char16_t* objectTypeURI, bool blankNode);
    int32_t GetCategory() const override { return blankNode ? QO_ACTION_ADD : QO_ACTION_ADD_AND_RENAME; }
    bool Execute(QoRDFUndoStep* step) override;

    uint32_t predicateCode = 0;
    QoRDFResource predicate;
    // After a run, the resource the statement was pointed at.
    QoRDFResource objectType;
    bool blankNode = false;
};

template <int32_t CommandId, uint32_t Code, const char16_t* Predicate, const char16_t* ObjectType>
class QoRDFGUIActionImpl_set_statement_resource_T : public QoRDFGUIActionImpl_set_statement_resource
{
public:
    explicit QoRDFGUIActionImpl_set_statement_resource_T(const QoRDFGUINode& node)
        : QoRDFGUIActionImpl_set_statement_resource(node, CommandId, Code, Predicate, ObjectType, false)
    {
    }
};

template <int32_t CommandId, uint32_t Code, const char16_t* Predicate, const char16_t* ObjectType>
class QoRDFGUIActionImpl_set_statement_blanknode_T : public QoRDFGUIActionImpl_set_statement_resource
{
public:
    explicit QoRDFGUIActionImpl_set_statement_blanknode_T(const QoRDFGUINode& node)
        : QoRDFGUIActionImpl_set_statement_resource(node, CommandId, Code, Predicate, ObjectType, true)
    {
    }
};

// Adds a new restriction as the object and selects its placeholder property for renaming.
class QoRDFGUIActionImpl_set_statement_restriction : public QoRDFGUIActionImpl_set_statement_resource
{
public:
    QoRDFGUIActionImpl_set_statement_restriction(const QoRDFGUINode& node, unsigned captionId,
                                                 uint32_t predicateCode, const char16_t* predicateURI);
    int32_t GetCategory() const override { return QO_ACTION_ADD_AND_RENAME; }
    bool Execute(QoRDFUndoStep* step) override;
};

template <int32_t CommandId, uint32_t Code, const char16_t* Predicate, int32_t Fixed>
class QoRDFGUIActionImpl_set_statement_restriction_T : public QoRDFGUIActionImpl_set_statement_restriction
{
public:
    explicit QoRDFGUIActionImpl_set_statement_restriction_T(const QoRDFGUINode& node)
        : QoRDFGUIActionImpl_set_statement_restriction(node, CommandId, Code, Predicate)
    {
    }
};

class QoRDFGUIActionImpl_change_statement_resource
    : public QoRDFGUIActionImpl_OfKind_T<QO_ACTION_CHANGE_REFERENCE>
{
public:
    QoRDFGUIActionImpl_change_statement_resource(const QoRDFGUINode& node, bool blankNode);
    bool NeedsValue() const override { return true; }
    bool ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) override;

    bool blankNode = false;
};

// The instances of the template families, one menu command each.
namespace qordf_actions
{
using RDF = QoRDFVocabularyRDF;
using RDFS = QoRDFVocabularyRDFS;
using OWL = QoRDFVocabularyOWL;

template <uint32_t C, int32_t I, const char16_t* P, const char16_t* O>
using Add = QoRDFGUIActionImpl_add_resource_statement_T<C, I, P, O>;
using AddSubClassOf = Add<0x101, 15550, RDFS::psz_subClassOf, nullptr>;
using AddIntersectionOf = Add<0x800001, 15551, OWL::psz_intersectionOf, RDF::psz_nil>;
using AddEquivalentClass = Add<0x200001, 15552, OWL::psz_equivalentClass, nullptr>;
using AddUnionOf = Add<0x10000001, 15553, OWL::psz_unionOf, RDF::psz_nil>;
using AddComplementOf = Add<0x20001, 15554, OWL::psz_complementOf, nullptr>;
using AddOneOf = Add<0x2000001, 15555, OWL::psz_oneOf, RDF::psz_nil>;
using AddDisjointWith = Add<0x80001, 15556, OWL::psz_disjointWith, nullptr>;
using AddSubPropertyOf = Add<0x201, 15557, RDFS::psz_subPropertyOf, nullptr>;
using AddDomain = Add<0x41, 15558, RDFS::psz_domain, nullptr>;
using AddRange = Add<0x81, 15559, RDFS::psz_range, nullptr>;
using AddEquivalentProperty = Add<0x400001, 15560, OWL::psz_equivalentProperty, nullptr>;
using AddInverseOf = Add<0x1000001, 15561, OWL::psz_inverseOf, nullptr>;
using AddSameAs = Add<0x8000001, 15345, OWL::psz_sameAs, nullptr>;
using AddDifferentFrom = Add<0x40001, 15346, OWL::psz_differentFrom, nullptr>;
using AddDistinctMembers = Add<0x100001, 15492, OWL::psz_distinctMembers, RDF::psz_nil>;
using AddTypeThing = Add<0x3, 15597, RDF::psz_type, OWL::psz_Thing>;

template <int32_t I, const char16_t* O>
using Toggle = QoRDFGUIActionImpl_toggle_resource_statement_T<I, 0x3, RDF::psz_type, O>;
using ToggleFunctional = Toggle<15562, OWL::psz_FunctionalProperty>;
using ToggleInverseFunctional = Toggle<15563, OWL::psz_InverseFunctionalProperty>;
using ToggleTransitive = Toggle<15564, OWL::psz_TransitiveProperty>;
using ToggleSymmetric = Toggle<15565, OWL::psz_SymmetricProperty>;
using ToggleDeprecatedClass = Toggle<15493, OWL::psz_DeprecatedClass>;
using ToggleDeprecatedProperty = Toggle<15493, OWL::psz_DeprecatedProperty>;

template <int32_t I, uint32_t C, const char16_t* P, const char16_t* T>
using Set = QoRDFGUIActionImpl_set_statement_resource_T<I, C, P, T>;
using SetSubClassOfClass = Set<15567, 0x101, RDFS::psz_subClassOf, OWL::psz_Class>;
using SetSubClassOfRDFSClass = Set<15567, 0x101, RDFS::psz_subClassOf, RDFS::psz_Class>;
using SetEquivalentClassClass = Set<15567, 0x200001, OWL::psz_equivalentClass, OWL::psz_Class>;
using SetComplementOfClass = Set<15567, 0x20001, OWL::psz_complementOf, OWL::psz_Class>;
using SetDisjointWithClass = Set<15567, 0x80001, OWL::psz_disjointWith, OWL::psz_Class>;
using SetDomainClass = Set<15567, 0x41, RDFS::psz_domain, OWL::psz_Class>;
using SetDomainRDFSClass = Set<15567, 0x41, RDFS::psz_domain, RDFS::psz_Class>;
using SetRangeClass = Set<15567, 0x81, RDFS::psz_range, OWL::psz_Class>;
using SetRangeRDFSClass = Set<15567, 0x81, RDFS::psz_range, RDFS::psz_Class>;
using SetRangeDatatype = Set<15497, 0x81, RDFS::psz_range, RDFS::psz_Datatype>;
using SetSubPropertyOfObject = Set<15568, 0x201, RDFS::psz_subPropertyOf, OWL::psz_ObjectProperty>;
using SetSubPropertyOfDatatype = Set<15568, 0x201, RDFS::psz_subPropertyOf, OWL::psz_DatatypeProperty>;
using SetSubPropertyOfAnnotation = Set<15568, 0x201, RDFS::psz_subPropertyOf, OWL::psz_AnnotationProperty>;
using SetSubPropertyOfOntology = Set<15568, 0x201, RDFS::psz_subPropertyOf, OWL::psz_OntologyProperty>;
using SetSubPropertyOfProperty = Set<15568, 0x201, RDFS::psz_subPropertyOf, RDF::psz_Property>;
using SetEquivalentPropertyObject =
    Set<15568, 0x400001, OWL::psz_equivalentProperty, OWL::psz_ObjectProperty>;
using SetEquivalentPropertyDatatype =
    Set<15568, 0x400001, OWL::psz_equivalentProperty, OWL::psz_DatatypeProperty>;
using SetInverseOfObject = Set<15568, 0x1000001, OWL::psz_inverseOf, OWL::psz_ObjectProperty>;
using SetInverseOfDatatype = Set<15568, 0x1000001, OWL::psz_inverseOf, OWL::psz_DatatypeProperty>;

template <int32_t I, uint32_t C, const char16_t* P, const char16_t* T>
using Blank = QoRDFGUIActionImpl_set_statement_blanknode_T<I, C, P, T>;
using BlankSubClassOf = Blank<15585, 0x101, RDFS::psz_subClassOf, OWL::psz_Class>;
using BlankEquivalentClass = Blank<15585, 0x200001, OWL::psz_equivalentClass, OWL::psz_Class>;
using BlankComplementOf = Blank<15585, 0x20001, OWL::psz_complementOf, OWL::psz_Class>;
using BlankDisjointWith = Blank<15585, 0x80001, OWL::psz_disjointWith, OWL::psz_Class>;

using RestrictionSubClassOf =
    QoRDFGUIActionImpl_set_statement_restriction_T<15586, 0x101, RDFS::psz_subClassOf, 16385>;
} // namespace qordf_actions
