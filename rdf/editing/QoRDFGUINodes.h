#pragma once

// The node classes: the node of a resource, the node of a statement and the node of a statement's
// literal object. Each builds its child groups on first request through its Build operations, keeps a
// group that came out with members, and builds an empty one again on the next request.
//
// Each statement of a resource is shown in one place: superclass-like statements in group A, the
// constraint of a restriction in group B of the restriction's property node, everything else in group
// C, where the statements of one structural predicate gather under one predicate node, a well-formed
// list shows its members and a simple restriction shows as a node holding its property.

#include <memory>

#include "rdf/editing/QoRDFGUINode.h"

class QoRDFGUIResourceNodeImpl : public QoRDFGUINodeImpl
{
public:
    QoRDFGUIResourceNodeImpl(const QoRDFResource& resource, int32_t kind, int32_t type);
    ~QoRDFGUIResourceNodeImpl() override;

    bool HasPropertyRows(bool withTemplates) override;
    int64_t CollectPropertyRows(std::vector<QoRDFGUINodeRow>& rows, bool withTemplates) override;
    QoRDFGUINodeRow MakeTypeRow() override;
    int64_t CollectActions(std::vector<QoRDFGUIAction>& actions) override;
    int32_t CollectItemActions(QoRDFGUIAction (&roles)[15]) override;

    bool IsStructuralPredicate() const override;
    bool CanEdit() const override;
    bool HasChildGroupA() override;
    bool HasChildGroupB() override;
    bool HasChildGroupC() override;
    const QoRDFGUINodeList& GetChildGroupA() override;
    const QoRDFGUINodeList& GetChildGroupB() override;
    const QoRDFGUINodeList& GetChildGroupC() override;
    const QoRDFGUINodeList& GetLabels(bool withTemplate) override;
    const QoRDFGUINodeList& GetComments(bool withTemplate) override;
    int32_t GetNameForm() const override;
    QoSymbol GetResource() const override { return resource; }
    QoRDFResource GetPredicate() const override { return resource; }
    void CollectRestrictionConstraints(const QoRDFResource& property, QoRDFGUINodeImpl* owner,
                                       QoRDFGUINodeList& nodes) override;
    QoRDFGUINode Clone() override;
    bool IsDeprecated() const override;
    bool IsDetached() const override { return resource.IsNull() || resource.GetRepository() == nullptr; }
    bool AttachResource(const QoRDFResource& resource) override;
    bool AttachStatement(const QoRDFStatement&) override { return false; }
    bool IsLink() const override;
    bool IsReference() const override;
    void ReuseChildren(QoRDFGUINodeImpl* old) override;
    void TakeChildren(QoRDFGUINodeImpl* fresh) override;
    bool CollectChildren(QoRDFGUINodeList& nodes) override;
    void SetChildrenParent(QoRDFGUINodeImpl* parent) override;
    std::pair<int32_t, int32_t> GetDefaultKindAndType() const override { return {0, QO_NODE_INDIVIDUAL}; }

    const QoRDFResource& GetResourceHandle() const { return resource; }

protected:
    // The group builds; each appends to its empty group.
    virtual void BuildChildGroupA(QoRDFGUINodeList& group);
    virtual void BuildChildGroupB(QoRDFGUINodeList& group);
    virtual void BuildChildGroupC(QoRDFGUINodeList& group);
    // A new node of the same class for the same resource, kind, type and parent, groups unbuilt.
    virtual QoRDFGUINode MakeClone();

    QoRDFResource resource;

private:
    // Groups A and B and the label and comment lists, made at the node's first build: a listing
    // makes a node for every resource it lists, and most of them are never expanded.
    struct Lists
    {
        QoRDFGUINodeList groupA;
        QoRDFGUINodeList groupB;
        QoRDFGUINodeList labels;
        QoRDFGUINodeList comments;
    };
    Lists& OwnLists();
    std::unique_ptr<Lists> lists;

    // The objects of the parent resource's statements with this node's predicate.
    void BuildPredicateGroup(QoRDFGUINodeList& group);
    void BuildOrdinaryGroup(QoRDFGUINodeList& group, int32_t level);
    const QoRDFGUINodeList& BuildTextList(QoRDFGUINodeList& list, uint8_t modeBit, const char16_t* predicate,
                                          int32_t textKind, bool withTemplate);
};

class QoRDFGUIStatementNodeImpl : public QoRDFGUINodeImpl
{
public:
    QoRDFGUIStatementNodeImpl(const QoRDFStatement& statement, int32_t kind, int32_t type);
    ~QoRDFGUIStatementNodeImpl() override;

    int64_t CollectActions(std::vector<QoRDFGUIAction>& actions) override;
    int32_t CollectItemActions(QoRDFGUIAction (&roles)[15]) override;
    bool IsStructuralPredicate() const override { return false; }
    bool IsPropertyNode() const override { return true; }
    bool CanEdit() const override;
    bool HasChildGroupA() override { return false; }
    bool HasChildGroupB() override { return false; }
    bool HasChildGroupC() override;
    const QoRDFGUINodeList& GetChildGroupA() override { return EmptyList(); }
    const QoRDFGUINodeList& GetChildGroupB() override { return EmptyList(); }
    const QoRDFGUINodeList& GetChildGroupC() override;
    // A statement has no labels or comments of its own.
    const QoRDFGUINodeList& GetLabels(bool) override { return EmptyList(); }
    const QoRDFGUINodeList& GetComments(bool) override { return EmptyList(); }
    int32_t GetNameForm() const override;
    QoSymbol GetResource() const override { return statement; }
    QoRDFResource GetPredicate() const override { return statement.GetPredicate(); }
    void CollectRestrictionConstraints(const QoRDFResource& property, QoRDFGUINodeImpl* owner,
                                       QoRDFGUINodeList& nodes) override;
    QoRDFGUINode Clone() override;
    bool IsDeprecated() const override { return false; }
    bool IsDetached() const override { return !statement.IsInserted(); }
    bool AttachResource(const QoRDFResource&) override { return false; }
    bool AttachStatement(const QoRDFStatement& statement) override;
    bool IsLink() const override { return true; }
    bool IsImported() const override;
    std::pair<int32_t, int32_t> GetDefaultKindAndType() const override { return {0, QO_NODE_PREDICATE}; }

    const QoRDFStatement& GetStatementHandle() const { return statement; }

protected:
    virtual void BuildChildGroupC(QoRDFGUINodeList& group);
    virtual QoRDFGUINode MakeClone();

    QoRDFStatement statement;
};

// The node of a statement's literal object (also the label and comment rows of a resource). Its type
// is 4; its kind 45 for an XML literal, 44 for a typed one, 43 otherwise, unless its creator gives one
// (46 label, 47 comment). It has no children.
class QoRDFGUILiteralNodeImpl : public QoRDFGUIStatementNodeImpl
{
public:
    QoRDFGUILiteralNodeImpl(const QoRDFStatement& statement, int32_t kind);

    int32_t CollectItemActions(QoRDFGUIAction (&roles)[15]) override;
    bool HasChildGroupC() override { return false; }
    const QoRDFGUINodeList& GetChildGroupC() override { return EmptyList(); }
    const QoRDFGUINodeList& GetLabels(bool) override { return EmptyList(); }
    const QoRDFGUINodeList& GetComments(bool) override { return EmptyList(); }

protected:
    QoRDFGUINode MakeClone() override;
};

// The literal-node factories: the node of a statement's literal (kind 0: from the literal), and a node
// without statement.
QoRDFGUINode CreateLiteralNode(const QoRDFStatement& statement, int32_t kind);
QoRDFGUINode CreateEmptyLiteralNode();

// The repository's owl:Thing, registered when the document has none yet (not recorded).
QoRDFResource GetThingResource(QoRDFRepository* repository);
// The resource of a URI in the repository, registered when absent (not recorded).
QoRDFResource GetOrRegisterResource(QoRDFRepository* repository, const char16_t* uri);

// The simple-restriction test: R is an owl:Restriction whose statements are exactly one owl:onProperty
// with a resource object, at most one constraint and rdf:type statements to restriction or class
// types. Answers the restricted property, or null. With a constraint output it receives the
// constraint statement (null when there is none); without one and without filter, a property node is
// appended to the owner's group C (with a set, only once per property); a filter makes any other
// property fail.
struct QoRDFNodeIdentitySet;
QoRDFResource GetRestrictionProperty(QoRDFGUINodeImpl* owner, const QoRDFResource& restriction,
                                     QoRDFNodeIdentitySet* set, QoRDFStatement* constraint,
                                     const QoRDFResource& filter);
// Appends the constraint node of R's restriction on the property to the vector.
void AddRestrictionConstraintNode(QoRDFGUINodeImpl* owner, const QoRDFResource& restriction,
                                  const QoRDFResource& property, QoRDFGUINodeList& nodes);
// The members of a well-formed RDF list from head, appended to the node's group C; false (and the
// group as it was) for a malformed list.
bool CollectListMembers(QoRDFGUINodeImpl* node, const QoRDFResource& head);
// Turns a node that shows a predicate or a list-valued term into a plain object.
void ShowAsPlainObject(QoRDFGUINodeImpl* node);

// Placeholder rows stop here for one property, however large the minimum a restriction asks for.
constexpr uint64_t QO_PROPERTY_ROW_CAP = 100;

// The class marks of every registered resource cleared; the marks of an individual's classes: its
// types and what they reach through rdfs:subClassOf (upwards) and owl:equivalentClass (both ways).
void ClearClassMarks(QoRDFRepository* repository);
void MarkClassesOf(const QoRDFResource& individual);

// The level a node without repository and parent stands at.
constexpr int32_t QO_DEFAULT_NODE_LEVEL = 0;

// The type-flag word of a resource "is predicate" code: bit 0 set and a shared bit besides bit 0.
inline bool IsPredicateCode(uint32_t word, uint32_t code)
{
    const uint32_t shared = word & code;
    return (word & 1) != 0 && shared != 0 && shared != 1;
}
