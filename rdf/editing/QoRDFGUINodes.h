#pragma once

// The node classes the factory makes: the node of a resource and the node of a statement. Each
// builds its child groups on first request through its Build operations, keeps a group that came out
// with members, and builds an empty one again on the next request.

#include "rdf/editing/QoRDFGUINode.h"

class QoRDFGUIResourceNodeImpl : public QoRDFGUINodeImpl
{
public:
    QoRDFGUIResourceNodeImpl(const QoRDFResource& resource, int32_t kind, int32_t type);
    ~QoRDFGUIResourceNodeImpl() override;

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
    virtual void BuildChildGroupA(QoRDFGUINodeList& /*group*/) {}
    virtual void BuildChildGroupB(QoRDFGUINodeList& /*group*/) {}
    virtual void BuildChildGroupC(QoRDFGUINodeList& /*group*/) {}
    // A new node of the same class for the same resource, kind, type and parent, groups unbuilt.
    virtual QoRDFGUINode MakeClone();

    QoRDFResource resource;
    QoRDFGUINodeList groupA;
    QoRDFGUINodeList groupB;
};

class QoRDFGUIStatementNodeImpl : public QoRDFGUINodeImpl
{
public:
    QoRDFGUIStatementNodeImpl(const QoRDFStatement& statement, int32_t kind, int32_t type);
    ~QoRDFGUIStatementNodeImpl() override;

    bool IsStructuralPredicate() const override { return false; }
    bool CanEdit() const override;
    bool HasChildGroupA() override { return false; }
    bool HasChildGroupB() override { return false; }
    bool HasChildGroupC() override;
    const QoRDFGUINodeList& GetChildGroupA() override { return EmptyList(); }
    const QoRDFGUINodeList& GetChildGroupB() override { return EmptyList(); }
    const QoRDFGUINodeList& GetChildGroupC() override;
    const QoRDFGUINodeList& GetLabels(bool) override { return labels; }
    const QoRDFGUINodeList& GetComments(bool) override { return comments; }
    int32_t GetNameForm() const override;
    QoSymbol GetResource() const override { return statement; }
    QoRDFResource GetPredicate() const override { return statement.GetPredicate(); }
    void CollectRestrictionConstraints(const QoRDFResource&, QoRDFGUINodeImpl*, QoRDFGUINodeList&) override {}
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
    virtual void BuildChildGroupC(QoRDFGUINodeList& /*group*/) {}
    virtual QoRDFGUINode MakeClone();

    QoRDFStatement statement;
};

// The level a node without repository and parent stands at.
constexpr int32_t QO_DEFAULT_NODE_LEVEL = 0;

// The type-flag word of a resource "is predicate" code: bit 0 set and a shared bit besides bit 0.
inline bool IsPredicateCode(uint32_t word, uint32_t code)
{
    const uint32_t shared = word & code;
    return (word & 1) != 0 && shared != 0 && shared != 1;
}
