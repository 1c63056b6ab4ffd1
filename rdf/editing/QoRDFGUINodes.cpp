/*
 * Builds and manages the nodes of an editing tree laid over RDF data, where a node wraps either a
 * resource or a statement, and a literal is a statement node with its type fixed. Attaching the
 * wrapped object classifies the node, and child groups are filled when a getter first asks for
 * them, so even a yes-or-no question about a group can build it. A resource node keeps labels,
 * comments and groups A and B in a block allocated on demand, while group C sits in the node
 * itself. Cloning copies the wrapped object and rebuilds the groups already filled in the source,
 * instead of sharing child nodes.
 */
#include "rdf/editing/QoRDFGUINodes.h"

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"

// Tries the symbol as a resource first, then as a statement, and gives a null node when it is
// neither. Type comes before kind here, but the node constructors take kind first, so the two swap
// places in the calls below.
QoRDFGUINode QoRDFGUINode::Create(const QoSymbol& symbol, int32_t type, int32_t kind)
{
    if (const QoRDFResource resource = QoRDFResource::Of(symbol); !resource.IsNull())
        return QoRDFGUINode(new QoRDFGUIResourceNodeImpl(resource, kind, type));
    if (symbol.IsClass(QoRDFStatement::GetClassRecord()))
        return QoRDFGUINode(new QoRDFGUIStatementNodeImpl(QoRDFStatement(symbol), kind, type));
    return QoRDFGUINode();
}

namespace
{

// Null entries and cardinality constraints do not count, so a group holding nothing but
// constraints answers false although its list is not empty.
bool HasVisibleMember(const QoRDFGUINodeList& group)
{
    for (const QoRDFGUINode& node : group)
    {
        if (!node.IsNull() && node->GetType() != QO_NODE_CARDINALITY_CONSTRAINT)
            return true;
    }
    return false;
}

} // namespace

// Resource node.

QoRDFGUIResourceNodeImpl::QoRDFGUIResourceNodeImpl(const QoRDFResource& resource_, int32_t kind_,
                                                   int32_t type_)
    : QoRDFGUINodeImpl(kind_, type_)
{
    QoRDFGUIResourceNodeImpl::AttachResource(resource_);
}

QoRDFGUIResourceNodeImpl::~QoRDFGUIResourceNodeImpl()
{
    if (lists)
    {
        ReleaseGroup(lists->groupB);
        ReleaseGroup(lists->groupA);
        ReleaseGroup(lists->comments);
        ReleaseGroup(lists->labels);
    }
    resource = QoRDFResource();
}

// Allocates the block on first use. Code that must not allocate tests the lists pointer itself
// instead of calling this.
QoRDFGUIResourceNodeImpl::Lists& QoRDFGUIResourceNodeImpl::OwnLists()
{
    if (!lists)
        lists = std::make_unique<Lists>();
    return *lists;
}

// The resource is stored even when the result is false; a null resource, or one without a
// repository, merely skips classification.
bool QoRDFGUIResourceNodeImpl::AttachResource(const QoRDFResource& resource_)
{
    resource = resource_;
    if (resource.IsNull() || !resource.GetRepository())
        return false;
    TakeClassification(Classify(resource));
    return true;
}

bool QoRDFGUIResourceNodeImpl::IsStructuralPredicate() const
{
    const uint32_t word = resource.GetTypeFlags();
    // The mask for the current language level drops relation bits that do not apply there. Bit 0
    // must be set and another bit must survive: word 0x5 with mask 0x4 leaves 0x4 and passes,
    // while mask 0x1 leaves only bit 0 and fails.
    const uint32_t shared = word & GetLevelRelationMask(GetLanguageLevel());
    return (word & 1) != 0 && (shared & ~1u) != 0;
}

bool QoRDFGUIResourceNodeImpl::IsReference() const
{
    if (!GetParentPointer())
        return false;
    const int32_t t = GetType();
    return t == 1 || t == 2 || t == 3 || t == 13 || t == 14 || (t == 9 && GetKind() == 51);
}

bool QoRDFGUIResourceNodeImpl::CanEdit() const
{
    // Restriction property nodes and anonymous resources are exempt from the reference test.
    // Whatever passes here still needs the consent of its parent, so one refusing ancestor locks
    // the nodes below it.
    if (GetType() != QO_NODE_RESTRICTION_PROPERTY && resource.GetKind() != QoRDFResource::KIND_ANONYMOUS &&
        IsReference())
        return false;
    if (QoRDFGUINodeImpl* up = GetParentPointer())
        return up->CanEdit();
    return true;
}

bool QoRDFGUIResourceNodeImpl::IsLink() const
{
    const int32_t t = GetType();
    return t != 3 && t != 1 && GetParentPointer() != nullptr && IsStructuralPredicate();
}

bool QoRDFGUIResourceNodeImpl::IsDeprecated() const
{
    const char16_t* term = nullptr;
    if (GetType() == QO_NODE_CLASS)
        term = QoRDFVocabularyOWL::psz_DeprecatedClass;
    else if (GetType() == QO_NODE_PROPERTY)
        term = QoRDFVocabularyOWL::psz_DeprecatedProperty;
    if (!term || !resource.HasStatements())
        return false;
    const QoRDFResource typePredicate(QoRDFVocabularyRDF::psz_type);
    // The probe statement carries just a predicate, so the range holds what the container's
    // ordering treats as equal to it. A resource can have several types, hence the loop.
    auto range = resource.GetStatements().equal_range(QoRDFStatement(typePredicate));
    for (auto at = range.first; at != range.second; ++at)
    {
        if (at->GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE &&
            at->GetObjectResource().GetURI().EqualsText(term))
            return true;
    }
    return false;
}

int32_t QoRDFGUIResourceNodeImpl::GetNameForm() const
{
    // Must come before the switch: rdf:nil is named by a URI, yet as a container it shares form 2
    // with anonymous resources.
    if (GetType() == QO_NODE_CONTAINER && resource.GetURI().EqualsText(QoRDFVocabularyRDF::psz_nil))
        return 2;
    switch (resource.GetKind())
    {
    case QoRDFResource::KIND_URI:
        return 1;
    case QoRDFResource::KIND_ANONYMOUS:
        return 2;
    case QoRDFResource::KIND_NODE_ID:
        return 3;
    default:
        return 0;
    }
}

bool QoRDFGUIResourceNodeImpl::HasChildGroupA()
{
    return HasVisibleMember(GetChildGroupA());
}

bool QoRDFGUIResourceNodeImpl::HasChildGroupB()
{
    return HasVisibleMember(GetChildGroupB());
}

bool QoRDFGUIResourceNodeImpl::HasChildGroupC()
{
    return HasVisibleMember(GetChildGroupC());
}

const QoRDFGUINodeList& QoRDFGUIResourceNodeImpl::GetChildGroupA()
{
    QoRDFGUINodeList& groupA = OwnLists().groupA;
    // An empty list doubles as the mark for "not built yet", so a group that ends up without
    // members is built again on the next call.
    if (groupA.empty())
        BuildChildGroupA(groupA);
    return groupA;
}

const QoRDFGUINodeList& QoRDFGUIResourceNodeImpl::GetChildGroupB()
{
    QoRDFGUINodeList& groupB = OwnLists().groupB;
    if (groupB.empty())
        BuildChildGroupB(groupB);
    return groupB;
}

const QoRDFGUINodeList& QoRDFGUIResourceNodeImpl::GetChildGroupC()
{
    if (groupC.empty())
        BuildChildGroupC(groupC);
    return groupC;
}

QoRDFGUINode QoRDFGUIResourceNodeImpl::MakeClone()
{
    return QoRDFGUINode(new QoRDFGUIResourceNodeImpl(resource, kind, type));
}

QoRDFGUINode QoRDFGUIResourceNodeImpl::Clone()
{
    QoRDFGUINode fresh = MakeClone();
    auto* node = static_cast<QoRDFGUIResourceNodeImpl*>(fresh.GetPointer());
    // The parent is set before any group is built, because IsReference, IsLink and CanEdit depend
    // on it. The cast above is unchecked and relies on MakeClone returning a resource node.
    node->SetParent(GetParentPointer());
    if (lists && !lists->groupA.empty())
        node->GetChildGroupA();
    if (!groupC.empty())
        node->GetChildGroupC();
    if (lists && !lists->groupB.empty())
        node->GetChildGroupB();
    return fresh;
}

void QoRDFGUIResourceNodeImpl::ReuseChildren(QoRDFGUINodeImpl* old)
{
    QoRDFGUINodeImpl::ReuseChildren(old);
    // Nothing is reused into an unmade list, or from one.
    if (auto* other = dynamic_cast<QoRDFGUIResourceNodeImpl*>(old); other && lists && other->lists)
    {
        ReuseGroup(lists->groupA, other->lists->groupA);
        ReuseGroup(lists->groupB, other->lists->groupB);
    }
}

void QoRDFGUIResourceNodeImpl::TakeChildren(QoRDFGUINodeImpl* fresh)
{
    QoRDFGUINodeImpl::TakeChildren(fresh);
    if (lists)
    {
        lists->labels.clear();
        lists->comments.clear();
    }
    // If just one side has a block, the other gets one so that the swap can work; if neither has,
    // nothing is allocated. After the swap the fresh node holds the old groups and releases them
    // when it is destroyed.
    if (auto* other = dynamic_cast<QoRDFGUIResourceNodeImpl*>(fresh); other && (lists || other->lists))
    {
        Lists& own = OwnLists();
        Lists& theirs = other->OwnLists();
        own.groupA.swap(theirs.groupA);
        own.groupB.swap(theirs.groupB);
    }
}

bool QoRDFGUIResourceNodeImpl::CollectChildren(QoRDFGUINodeList& nodes)
{
    const size_t before = nodes.size();
    QoRDFGUINodeImpl::CollectChildren(nodes);
    if (lists)
    {
        nodes.insert(nodes.end(), lists->groupA.begin(), lists->groupA.end());
        nodes.insert(nodes.end(), lists->groupB.begin(), lists->groupB.end());
    }
    // Reports whether this call added something, not whether the list has entries: a list that
    // arrives with 2 nodes and leaves with 2 gives false. Labels and comments are not collected,
    // and unbuilt groups stay unbuilt.
    return nodes.size() != before;
}

void QoRDFGUIResourceNodeImpl::SetChildrenParent(QoRDFGUINodeImpl* newParent)
{
    QoRDFGUINodeImpl::SetChildrenParent(newParent);
    if (lists)
    {
        SetGroupParent(lists->comments, newParent);
        SetGroupParent(lists->labels, newParent);
        SetGroupParent(lists->groupA, newParent);
        SetGroupParent(lists->groupB, newParent);
    }
}

// Statement node.

QoRDFGUIStatementNodeImpl::QoRDFGUIStatementNodeImpl(const QoRDFStatement& statement_, int32_t kind_,
                                                     int32_t type_)
    : QoRDFGUINodeImpl(kind_, type_)
{
    QoRDFGUIStatementNodeImpl::AttachStatement(statement_);
}

QoRDFGUIStatementNodeImpl::~QoRDFGUIStatementNodeImpl()
{
    statement = QoRDFStatement();
}

bool QoRDFGUIStatementNodeImpl::AttachStatement(const QoRDFStatement& statement_)
{
    statement = statement_;
    // A statement that is not inserted is kept, but the node stays with the kind and type given to
    // its constructor.
    if (!statement.IsInserted())
        return false;
    TakeClassification(Classify(statement.GetPredicate()));
    return true;
}

bool QoRDFGUIStatementNodeImpl::CanEdit() const
{
    if (QoRDFGUINodeImpl* up = GetParentPointer())
        return up->CanEdit();
    // Without a parent the statement itself decides: one read from an import is never edited.
    return !IsImported();
}

bool QoRDFGUIStatementNodeImpl::IsImported() const
{
    return !statement.IsNull() && statement.IsFromOtherDocument();
}

int32_t QoRDFGUIStatementNodeImpl::GetNameForm() const
{
    // Compares the whole flag word, so a predicate with one further bit set gets form 1.
    return statement.GetPredicate().GetTypeFlags() == 0x2000001 ? 2 : 1;
}

bool QoRDFGUIStatementNodeImpl::HasChildGroupC()
{
    return HasVisibleMember(GetChildGroupC());
}

const QoRDFGUINodeList& QoRDFGUIStatementNodeImpl::GetChildGroupC()
{
    if (groupC.empty())
        BuildChildGroupC(groupC);
    return groupC;
}

QoRDFGUINode QoRDFGUIStatementNodeImpl::MakeClone()
{
    return QoRDFGUINode(new QoRDFGUIStatementNodeImpl(statement, kind, type));
}

QoRDFGUINode QoRDFGUIStatementNodeImpl::Clone()
{
    QoRDFGUINode fresh = MakeClone();
    fresh->SetParent(GetParentPointer());
    if (!groupC.empty())
        fresh->GetChildGroupC();
    return fresh;
}

// Literal node.

QoRDFGUILiteralNodeImpl::QoRDFGUILiteralNodeImpl(const QoRDFStatement& statement_, int32_t kind_)
    : QoRDFGUIStatementNodeImpl(statement_, 0, 0)
{
    // Type and kind are set in the body because the base constructor may already have classified
    // the node by its predicate, and that result must be overwritten.
    type = QO_NODE_LITERAL;
    // A nonzero kind from the caller wins. Otherwise object category 2 is tested before the object
    // is read as a literal: a typed literal outside that category gets 44, and what remains gets
    // 43.
    if (kind_ != 0)
        kind = kind_;
    else if (statement.GetObjectCategory() == 2)
        kind = 45;
    else if (QoRDFLiteral::Of(statement.GetObject()).GetKind() == QoRDFLiteral::KIND_TYPED)
        kind = 44;
    else
        kind = 43;
}

QoRDFGUINode QoRDFGUILiteralNodeImpl::MakeClone()
{
    // The kind is nonzero once construction is done, so the copy takes it as given and does not
    // derive it again.
    return QoRDFGUINode(new QoRDFGUILiteralNodeImpl(statement, kind));
}

QoRDFGUINode CreateLiteralNode(const QoRDFStatement& statement, int32_t kind)
{
    return QoRDFGUINode(new QoRDFGUILiteralNodeImpl(statement, kind));
}

QoRDFGUINode CreateEmptyLiteralNode()
{
    return QoRDFGUINode(new QoRDFGUILiteralNodeImpl(QoRDFStatement(), 0));
}
