#pragma once

// The editing node: what the RDF views show for one resource, statement or literal at one place of
// their item tree. A node answers the views' questions (kind, type, names, children in three groups,
// labels, comments, whether it may be edited) and is rebuilt in place after an edit by Refresh, which
// keeps the child objects that still match so that the views keep their item state.
//
// The parent link is weak: a node that outlives its parent answers as a node without parent.

#include <cstdint>
#include <utility>
#include <vector>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/model/QoRDFModel.h"

class QoRDFGUINodeImpl;
class QoRDFGUIActionImpl;
class QoRDFUndoStep;

// The handle of an action; the execute operations of a null handle answer false.
class QoRDFGUIAction : public QoRefHandle<QoRDFGUIActionImpl>
{
public:
    using QoRefHandle<QoRDFGUIActionImpl>::QoRefHandle;
    QoRDFGUIAction() = default;
    QoRDFGUIAction(const QoRefHandle<QoRDFGUIActionImpl>& other) : QoRefHandle<QoRDFGUIActionImpl>(other) {}

    const QoString& GetErrorText() const;
    bool NeedsValue() const;
    int32_t GetCommandId() const;
    int32_t GetTargetTab() const;
    // The items the action created; a null handle answers one shared empty vector.
    const std::vector<QoSymbol>& GetResultItems() const;
    bool Execute(QoRDFUndoStep* step) const;
    bool ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) const;
};

// Node types (the item view and the action list follow them).
enum : int32_t
{
    QO_NODE_UNKNOWN = 0,
    QO_NODE_CLASS = 1,
    QO_NODE_PROPERTY = 2,
    QO_NODE_INDIVIDUAL = 3,
    QO_NODE_LITERAL = 4,
    QO_NODE_CONTAINER = 5,
    QO_NODE_CONNECTIVE = 6,
    QO_NODE_SCOPE = 7,
    QO_NODE_RESTRICTION = 8,
    QO_NODE_RELATION = 9,
    QO_NODE_PREDICATE = 10,
    QO_NODE_RESTRICTION_PROPERTY = 13,
    QO_NODE_ONTOLOGY = 14,
    QO_NODE_ANONYMOUS_RESTRICTION = 15,
    QO_NODE_CARDINALITY_CONSTRAINT = 16,
};

// The display name of a node type; the empty text for types without one.
const char16_t* GetNodeTypeName(int32_t type);

// The level relation sets: predicate codes the views show as relation groups, by language level.
uint32_t GetLevelRelationMask(int32_t level);
// A predicate code is in the set when it has bit 0 and shares another bit with the mask.
bool IsInRelationSet(uint32_t code, uint32_t mask);

class QoRDFGUINode;
using QoRDFGUINodeList = std::vector<QoRDFGUINode>;

// The effective cardinality bounds of a restriction property row: the largest minimum and the
// smallest maximum, owl:cardinality counting as both; a null text where there is none.
struct QoRDFCardinalityBounds
{
    QoSymbol minimum;
    QoSymbol maximum;
};

class QoRDFGUINode : public QoRefHandle<QoRDFGUINodeImpl>
{
public:
    using QoRefHandle<QoRDFGUINodeImpl>::QoRefHandle;
    QoRDFGUINode() = default;

    // A resource node for a resource, a statement node for a statement, else the null handle.
    static QoRDFGUINode Create(const QoSymbol& symbol, int32_t type, int32_t kind);

    // Forwarders to the node (the handle must hold one, except where said).
    int32_t GetType() const;
    int32_t GetKind() const;
    std::pair<int32_t, int32_t> GetKindAndType() const;
    int64_t CollectActions(std::vector<QoRDFGUIAction>& actions) const;
    int32_t CollectItemActions(QoRDFGUIAction (&roles)[15]) const;
    bool HasChildGroupA() const;
    bool HasChildGroupB() const;
    bool HasChildGroupC() const;
    const QoRDFGUINodeList& GetChildGroupA() const;
    const QoRDFGUINodeList& GetChildGroupB() const;
    const QoRDFGUINodeList& GetChildGroupC() const;
    bool IsPropertyNode() const;
    QoSymbol GetResource() const;
    QoRDFResource GetPredicate() const;
    bool IsDetached() const;
    QoRDFGUINode GetParent() const;
    QoRDFCardinalityBounds GetCardinalityBounds() const;

    // The views keep an item's expansion state in its node: group C, and groups A and B together.
    // The setters take the low bit of the value.
    bool IsGroupCExpanded() const;
    void SetGroupCExpanded(uint32_t value) const;
    void SetGroupsABExpanded(uint32_t value) const;
    bool AreGroupsABExpanded() const;
};

// The predicate cell and the value cell of one property row or the type row.
struct QoRDFGUINodeRow
{
    QoRDFGUINode predicate;
    QoRDFGUINode value;
};

class QoRDFGUINodeImpl : public QoReferenceCounted
{
public:
    // A listing makes one node per listed resource: they come from the model's pool, not the C heap.
    QO_RDF_POOLED_OBJECT

    // Flag bits.
    enum : uint8_t
    {
        F_GROUP_C_EXPANDED = 0x01,
        F_GROUPS_AB_EXPANDED = 0x02,
        F_NO_PREFIX = 0x04,
        F_PLACEHOLDER = 0x08,
    };
    // List-mode bits: the label and comment lists were last built with their template row.
    enum : uint8_t
    {
        L_LABEL_TEMPLATE = 0x01,
        L_COMMENT_TEMPLATE = 0x02,
    };

    QoRDFGUINodeImpl(int32_t kind, int32_t type);
    QoRDFGUINodeImpl(const QoRDFGUINodeImpl&) = delete;
    QoRDFGUINodeImpl& operator=(const QoRDFGUINodeImpl&) = delete;
    ~QoRDFGUINodeImpl() override;

    virtual bool IsPlaceholder() const { return (flags & F_PLACEHOLDER) != 0; }
    virtual bool HasPropertyRows(bool /*withTemplates*/) { return false; }
    virtual int64_t CollectPropertyRows(std::vector<QoRDFGUINodeRow>& /*rows*/, bool /*withTemplates*/)
    {
        return 0;
    }
    virtual QoRDFGUINodeRow MakeTypeRow() { return {}; }
    virtual int64_t CollectActions(std::vector<QoRDFGUIAction>& /*actions*/) { return 0; }
    virtual int32_t CollectItemActions(QoRDFGUIAction (&/*roles*/)[15]) { return 0; }
    virtual int32_t GetKind() const { return kind; }
    virtual int32_t GetType() const { return type; }
    virtual std::pair<int32_t, int32_t> GetKindAndType() const { return {kind, type}; }
    virtual int32_t GetDisplayType() const { return GetType(); }
    virtual bool IsStructuralPredicate() const = 0;
    // Statement and literal nodes always; a resource node when it shows a structural predicate.
    virtual bool IsPropertyNode() const { return IsStructuralPredicate(); }
    virtual bool CanEdit() const = 0;
    virtual bool HasChildGroupA() = 0;
    virtual bool HasChildGroupB() = 0;
    virtual bool HasChildGroupC() = 0;
    virtual const QoRDFGUINodeList& GetChildGroupA() = 0;
    virtual const QoRDFGUINodeList& GetChildGroupB() = 0;
    virtual const QoRDFGUINodeList& GetChildGroupC() = 0;
    virtual const QoRDFGUINodeList& GetLabels(bool withTemplate) = 0;
    virtual const QoRDFGUINodeList& GetComments(bool withTemplate) = 0;
    // 0 none, 1 its URI name, 2 anonymous, 3 a named blank node.
    virtual int32_t GetNameForm() const = 0;
    virtual QoSymbol GetResource() const = 0;
    virtual QoRDFResource GetPredicate() const = 0;
    virtual void CollectRestrictionConstraints(const QoRDFResource& property, QoRDFGUINodeImpl* owner,
                                               QoRDFGUINodeList& nodes) = 0;
    virtual QoRDFGUINode Clone() = 0;
    virtual bool IsDeprecated() const = 0;
    virtual bool IsDetached() const = 0;
    virtual bool AttachResource(const QoRDFResource& resource) = 0;
    virtual bool AttachStatement(const QoRDFStatement& statement) = 0;
    virtual bool IsLink() const = 0;
    virtual bool IsReference() const { return false; }
    virtual bool IsImported() const { return false; }
    virtual int32_t GetLanguageLevel() const;
    virtual void ReuseChildren(QoRDFGUINodeImpl* old);
    virtual void TakeChildren(QoRDFGUINodeImpl* fresh);
    virtual bool CollectChildren(QoRDFGUINodeList& nodes);
    virtual void SetChildrenParent(QoRDFGUINodeImpl* parent);
    virtual std::pair<int32_t, int32_t> GetDefaultKindAndType() const { return {0, 0}; }

    QoRDFGUINode GetParent() const;
    QoRDFGUINodeImpl* GetParentPointer() const;
    void SetParent(QoRDFGUINodeImpl* parent);
    QoSymbol GetDisplayName();
    QoString GetDisplayText();
    QoSymbol GetNamespaceText();
    std::pair<int32_t, int32_t> Classify(const QoRDFResource& resource) const;
    bool Refresh(bool recursive);
    static QoSymbol GetKindURI(int32_t kind);

    uint8_t GetFlags() const { return flags; }
    void SetFlag(uint8_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    void SetPlaceholder(bool on) { SetFlag(F_PLACEHOLDER, on); }
    uint8_t GetListMode() const { return listMode; }
    // Creators that fix a role (plain objects, predicate rows) set the type after classification.
    void SetType(int32_t value) { type = value; }

    // The shared list that the classes without a group answer.
    static const QoRDFGUINodeList& EmptyList();
    // Group C as the group builders of other nodes fill it (restriction and list members).
    QoRDFGUINodeList& GroupCStorage() { return groupC; }

protected:
    // Fills zero kind and type fields from a classification.
    void TakeClassification(std::pair<int32_t, int32_t> classified);
    static void ReuseGroup(QoRDFGUINodeList& fresh, QoRDFGUINodeList& old);
    static void SetGroupParent(QoRDFGUINodeList& group, QoRDFGUINodeImpl* parent);
    // Empties a group without recursing into the destruction of its subtree.
    static void ReleaseGroup(QoRDFGUINodeList& group);

    QoSymbol displayName;
    QoSymbol namespaceText;
    QoRDFGUINodeList groupC;
    int32_t kind = 0;
    int32_t type = 0;
    uint8_t flags = 0;
    uint8_t listMode = 0;

private:
    // A node's liveness as its children see it: made when the node first becomes a parent, held by
    // the node and each child that names it, marked dead when the node goes. Plain counts: the nodes
    // live on the views' thread, and a tree holds millions of them.
    struct LifeToken
    {
        uint32_t references = 1;
        bool alive = true;
    };
    static void Release(LifeToken* token);

    // The parent is not owned: the link is a pointer with a token that goes when the parent goes.
    QoRDFGUINodeImpl* parent = nullptr;
    LifeToken* parentToken = nullptr;
    LifeToken* lifeToken = nullptr;
};

inline int32_t QoRDFGUINode::GetType() const
{
    return ptr->GetType();
}
inline int32_t QoRDFGUINode::GetKind() const
{
    return ptr->GetKind();
}
inline std::pair<int32_t, int32_t> QoRDFGUINode::GetKindAndType() const
{
    return ptr->GetKindAndType();
}
inline int64_t QoRDFGUINode::CollectActions(std::vector<QoRDFGUIAction>& actions) const
{
    return ptr->CollectActions(actions);
}
inline int32_t QoRDFGUINode::CollectItemActions(QoRDFGUIAction (&roles)[15]) const
{
    return ptr->CollectItemActions(roles);
}
inline bool QoRDFGUINode::HasChildGroupA() const
{
    return ptr->HasChildGroupA();
}
inline bool QoRDFGUINode::HasChildGroupB() const
{
    return ptr->HasChildGroupB();
}
inline bool QoRDFGUINode::HasChildGroupC() const
{
    return ptr->HasChildGroupC();
}
inline const QoRDFGUINodeList& QoRDFGUINode::GetChildGroupA() const
{
    return ptr->GetChildGroupA();
}
inline const QoRDFGUINodeList& QoRDFGUINode::GetChildGroupB() const
{
    return ptr->GetChildGroupB();
}
inline const QoRDFGUINodeList& QoRDFGUINode::GetChildGroupC() const
{
    return ptr->GetChildGroupC();
}
inline bool QoRDFGUINode::IsPropertyNode() const
{
    return ptr->IsPropertyNode();
}
inline QoSymbol QoRDFGUINode::GetResource() const
{
    return ptr ? ptr->GetResource() : QoSymbol();
}
inline QoRDFResource QoRDFGUINode::GetPredicate() const
{
    return ptr ? ptr->GetPredicate() : QoRDFResource();
}
inline bool QoRDFGUINode::IsDetached() const
{
    return !ptr || ptr->IsDetached();
}
inline QoRDFGUINode QoRDFGUINode::GetParent() const
{
    return ptr ? ptr->GetParent() : QoRDFGUINode();
}
inline bool QoRDFGUINode::IsGroupCExpanded() const
{
    return (ptr->GetFlags() & QoRDFGUINodeImpl::F_GROUP_C_EXPANDED) != 0;
}
inline void QoRDFGUINode::SetGroupCExpanded(uint32_t value) const
{
    ptr->SetFlag(QoRDFGUINodeImpl::F_GROUP_C_EXPANDED, (value & 1) != 0);
}
inline void QoRDFGUINode::SetGroupsABExpanded(uint32_t value) const
{
    ptr->SetFlag(QoRDFGUINodeImpl::F_GROUPS_AB_EXPANDED, (value & 1) != 0);
}
inline bool QoRDFGUINode::AreGroupsABExpanded() const
{
    return (ptr->GetFlags() & QoRDFGUINodeImpl::F_GROUPS_AB_EXPANDED) != 0;
}
