/*
 * Implements the tree nodes of the RDF views: what a resource is classified as, the texts it
 * shows, and how its children are rebuilt and released. Classify turns type flags, URI and
 * language level into a kind and type, which the namespace text and the reuse of nodes then depend
 * on. Parents own children through handles, while a child holds a raw parent pointer guarded by a
 * shared life token. Refresh clones the node, takes over the clone's children and puts matching
 * old nodes back, so existing subtrees survive.
 */
#include "rdf/editing/QoRDFGUINode.h"

#include <iterator>
#include <map>
#include <string_view>

#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"

const char16_t* GetNodeTypeName(int32_t type)
{
    static const char16_t* const names[] = {
        u"UnknownKind", u"Class",       u"Property", u"Individual",           u"Literal",
        u"Container",   u"Connective",  u"Scope",    u"Restriction",          u"Relation",
        u"Predicate",   u"Cardinality", u"Syntax",   u"Restriction property", u"Ontology",
    };
    // A type outside the table, negative ones included, gives an empty text instead of reading
    // past the array.
    return type >= 0 && type < static_cast<int32_t>(std::size(names)) ? names[type] : u"";
}

// Each higher level keeps the bits of the lower ones: 0x3 is contained in 0x3C3, and that in
// 0x96E03C3.
uint32_t GetLevelRelationMask(int32_t level)
{
    if (level <= 0)
        return 0x3;
    if (level == 1)
        return 0x3C3;
    return 0x96E03C3;
}

// Bit 0 must be set in the code but is not enough by itself; at least one other bit has to be
// shared. Code 0x41 against mask 0x3 shares just 1 and fails, while against 0x3C3 it shares 0x41
// and passes.
bool IsInRelationSet(uint32_t code, uint32_t mask)
{
    const uint32_t shared = code & mask;
    return (code & 1) != 0 && shared != 0 && shared != 1;
}

QoRDFGUINodeImpl::QoRDFGUINodeImpl(int32_t kind_, int32_t type_) : kind(kind_), type(type_) {}

// The outermost call drains the list; calls made by destructors during the drain only add their
// children and return, so the stack depth does not grow with the tree. Both variables are per
// thread, so trees released on different threads do not mix.
void QoRDFGUINodeImpl::ReleaseGroup(QoRDFGUINodeList& group)
{
    // A tree as deep as a long list would release itself recursively and overflow the stack: the
    // children of a node being destroyed wait in one list that the outermost release empties.
    static thread_local std::vector<QoRDFGUINode> pending;
    static thread_local bool draining = false;
    for (QoRDFGUINode& node : group)
        pending.push_back(std::move(node));
    group.clear();
    if (draining)
        return;
    draining = true;
    while (!pending.empty())
    {
        // The handle is moved out before pop_back so that the node dies at the end of this block.
        // Its destructor may append to pending, which must not happen while the vector is removing
        // an element.
        QoRDFGUINode last = std::move(pending.back());
        pending.pop_back();
    }
    draining = false;
}

// Children may outlive this node when other handles hold them. Marking the token dead makes their
// GetParentPointer answer null instead of a dangling pointer; the token itself stays until its
// last holder releases it.
QoRDFGUINodeImpl::~QoRDFGUINodeImpl()
{
    ReleaseGroup(groupC);
    namespaceText = QoSymbol();
    displayName = QoSymbol();
    if (lifeToken)
    {
        lifeToken->alive = false;
        Release(lifeToken);
    }
    Release(parentToken);
}

void QoRDFGUINodeImpl::Release(LifeToken* token)
{
    if (token && --token->references == 0)
        delete token;
}

const QoRDFGUINodeList& QoRDFGUINodeImpl::EmptyList()
{
    static const QoRDFGUINodeList empty;
    return empty;
}

// The token is checked before the raw pointer is handed out, because parent keeps its old value
// after the parent node is gone.
QoRDFGUINodeImpl* QoRDFGUINodeImpl::GetParentPointer() const
{
    return parentToken && parentToken->alive ? parent : nullptr;
}

QoRDFGUINode QoRDFGUINodeImpl::GetParent() const
{
    return QoRDFGUINode(GetParentPointer());
}

// The parent's token is created on demand, so a node that never becomes a parent has none. A null
// newParent detaches the node.
void QoRDFGUINodeImpl::SetParent(QoRDFGUINodeImpl* newParent)
{
    if (newParent && !newParent->lifeToken)
        newParent->lifeToken = new LifeToken();
    LifeToken* token = newParent ? newParent->lifeToken : nullptr;
    // Counting the new token before releasing the old one keeps the count from dipping when the
    // same parent is set again.
    if (token)
        ++token->references;
    Release(parentToken);
    parentToken = token;
    parent = newParent;
}

// Fills only fields that are still 0, each by itself, so a kind or type given at construction
// wins. The pair is ordered kind, then type.
void QoRDFGUINodeImpl::TakeClassification(std::pair<int32_t, int32_t> classified)
{
    if (type == 0)
        type = classified.second;
    if (kind == 0)
        kind = classified.first;
}

// The hook found for the node's own resource decides; without one the question goes up the parent
// chain, and a root without a hook answers 0.
int32_t QoRDFGUINodeImpl::GetLanguageLevel() const
{
    const QoRDFResource resource = GetPredicate();
    if (QoRDFSemanticRepositoryHook* hook = GetSemanticHook(resource))
        return hook->GetLanguageLevel();
    if (QoRDFGUINodeImpl* up = GetParentPointer())
        return up->GetLanguageLevel();
    return 0;
}

// The first matching test wins, so the order of the tests is part of the result. The answer is a
// pair of kind and type. Bit 0 of the flags splits the meaning of the other bits: at level 2,
// 0x80001 gives kind 48, type 9, while 0x80000 without bit 0 gives kind 37, type 9.
std::pair<int32_t, int32_t> QoRDFGUINodeImpl::Classify(const QoRDFResource& resource) const
{
    const uint32_t f = resource.GetTypeFlags();
    const bool b = (f & 1) != 0;
    const int32_t level = GetLanguageLevel();
    // The URI's units once, compared by length first: a grid's refill classifies every row.
    const char16_t* uriText = nullptr;
    size_t uriLength = 0;
    QoRDFURITextOf(resource.GetURI(), uriText, uriLength);
    const std::u16string_view uri(uriText, uriLength);
    auto has = [f](uint32_t mask) { return (f & mask) != 0; };
    auto is = [uri](std::u16string_view text) { return uri == text; };

    using OWL = QoRDFVocabularyOWL;
    static const std::u16string_view imports(OWL::psz_imports), versionInfo(OWL::psz_versionInfo),
        priorVersion(OWL::psz_priorVersion), backwardCompatibleWith(OWL::psz_backwardCompatibleWith),
        incompatibleWith(OWL::psz_incompatibleWith), label(QoRDFVocabularyRDFS::psz_label),
        comment(QoRDFVocabularyRDFS::psz_comment);

    if (b && has(0x2))
        return {1, 10};
    // These URIs are recognised by text and before the flag table, so a flag match cannot override
    // them. Below level 2 they are not recognised here.
    if (level >= 2)
    {
        if (is(imports))
            return {18, 10};
        if (is(versionInfo))
            return {20, 10};
        if (is(priorVersion))
            return {19, 10};
        if (is(backwardCompatibleWith))
            return {21, 10};
        if (is(incompatibleWith))
            return {22, 10};
        struct Test
        {
            bool property;
            uint32_t mask;
            int32_t kind, type;
        };
        // A row applies only when its property field equals bit 0 of the flags, which is why a
        // mask can appear twice: 0x10000 means kind 58 with the bit and 51 without. Rows are tried
        // from top to bottom, so moving one changes the result for resources with several flags.
        static const Test owlTests[] = {
            {true, 0x2000000, 28, 5}, {true, 0x20000, 42, 6},    {true, 0x10000000, 40, 6},
            {true, 0x800000, 41, 6},  {true, 0x2000, 34, 8},     {true, 0x800, 35, 8},
            {true, 0x1000, 36, 8},    {false, 0x8000000, 59, 1}, {true, 0x80000, 48, 9},
            {true, 0x200000, 49, 9},  {true, 0x400000, 50, 9},   {false, 0x10000, 51, 9},
            {true, 0x100000, 52, 9},  {true, 0x40000, 53, 9},    {true, 0x8000000, 54, 9},
            {true, 0x1000000, 55, 9}, {false, 0x80000, 37, 9},   {false, 0x40000, 3, 1},
            {false, 0x400, 3, 1},     {false, 0x2000000, 5, 14}, {false, 0x1000000, 9, 2},
            {false, 0x2, 9, 2},       {false, 0x100000, 10, 2},  {false, 0x4000000, 16, 2},
            {false, 0x20000, 15, 2},  {true, 0x4000, 56, 10},    {true, 0x8000, 57, 10},
            {true, 0x10000, 58, 10},  {false, 0x40000000, 6, 3}, {false, 0x4000, 6, 1},
            {false, 0x8000, 7, 1},
        };
        for (const Test& test : owlTests)
        {
            if (test.property == b && has(test.mask))
                return {test.kind, test.type};
        }
    }
    if (level >= 1)
    {
        if (b && has(0x100))
            return {38, 6};
        if (b && has(0x200))
            return {39, 6};
        if (b && has(0x40))
            return {32, 7};
        if (b && has(0x80))
            return {33, 7};
        if (is(label))
            return {46, 10};
        if (is(comment))
            return {47, 10};
        // From level 2 on, the table above has already taken 0x400 and 0x2 without bit 0 as kinds
        // 3 and 9, so kinds 2 and 8 come out at level 1.
        if (level <= 2 && !b && has(0x400))
            return {2, 1};
        if (level <= 2 && !b && has(0x2))
            return {8, 2};
        if (!b && has(0x8))
            return {26, 5};
        if (!b && has(0x80))
            return {24, 5};
        if (!b && has(0x40))
            return {25, 5};
        if (!b && has(0x20))
            return {23, 5};
    }
    // Reached when no test fits, and at level 0 for everything but the first test.
    return GetDefaultKindAndType();
}

// The name is computed on first use and kept until TakeChildren clears it. F_NO_PREFIX is set in
// the same step, so it is current only after this has run.
QoSymbol QoRDFGUINodeImpl::GetDisplayName()
{
    if (displayName.IsNull())
    {
        bool raw = false;
        displayName = GetResourceDisplaySymbol(GetPredicate(), &raw);
        SetFlag(F_NO_PREFIX, raw);
    }
    return displayName;
}

QoString QoRDFGUINodeImpl::GetDisplayText()
{
    // Blank nodes get a generated label and bypass the cached display name.
    const QoRDFResource resource = GetPredicate();
    if (resource.GetKind() == QoRDFResource::KIND_NODE_ID)
        return GetBlankNodeLabel(resource);
    // The name's units with their length: a grid asks for the text of every row it shows.
    const QoSymbol name = GetDisplayName();
    const char16_t* units = nullptr;
    size_t length = 0;
    QoRDFURITextOf(name, units, length);
    return QoString(units, static_cast<long long>(length));
}

// Kinds with a fixed vocabulary answer its namespace without looking at the URI; others have their
// URI split, but only in name form 1. In the remaining cases the text stays null, so the kind is
// tested again on the next call.
QoSymbol QoRDFGUINodeImpl::GetNamespaceText()
{
    if (!namespaceText.IsNull())
        return namespaceText;
    const int32_t k = GetKind();
    if (k >= 23 && k <= 26)
        namespaceText = QoSymbol(QoRDFVocabularyRDF::psz_Namespace);
    else if (k == 28 || k == 41 || k == 51 || k == 52)
        namespaceText = QoSymbol(QoRDFVocabularyOWL::psz_Namespace);
    else if (GetNameForm() == 1)
    {
        const QoRDFResource resource = GetPredicate();
        QoRDFRepository* repository = resource.GetRepository();
        // The split needs no prefix table of its own; an unregistered resource uses an empty one.
        static QoRDFAbbreviator noPrefixes;
        const QoRDFAbbreviator& splitter = repository ? *repository : noPrefixes;
        namespaceText = splitter.SplitNamespace(resource.GetURI());
    }
    return namespaceText;
}

// Maps a kind back to its vocabulary URI. Not every kind that Classify returns has an entry: 18 to
// 22, for example, end at the empty text below.
QoSymbol QoRDFGUINodeImpl::GetKindURI(int32_t kind)
{
    using RDF = QoRDFVocabularyRDF;
    using RDFS = QoRDFVocabularyRDFS;
    using OWL = QoRDFVocabularyOWL;
    static const std::map<int32_t, const char16_t*> table = {
        {1, RDF::psz_type},
        {2, RDFS::psz_Class},
        {3, OWL::psz_Class},
        {6, OWL::psz_Thing},
        {9, OWL::psz_ObjectProperty},
        {10, OWL::psz_DatatypeProperty},
        {11, OWL::psz_TransitiveProperty},
        {12, OWL::psz_SymmetricProperty},
        {13, OWL::psz_FunctionalProperty},
        {14, OWL::psz_InverseFunctionalProperty},
        {23, RDF::psz_Seq},
        {24, RDF::psz_Alt},
        {25, RDF::psz_Bag},
        {26, RDF::psz_List},
        {28, OWL::psz_oneOf},
        {29, RDF::psz_first},
        {30, RDF::psz_rest},
        {31, RDF::psz_nil},
        {32, RDFS::psz_domain},
        {33, RDFS::psz_range},
        {34, OWL::psz_hasValue},
        {35, OWL::psz_allValuesFrom},
        {36, OWL::psz_someValuesFrom},
        {37, OWL::psz_DataRange},
        {38, RDFS::psz_subClassOf},
        {39, RDFS::psz_subPropertyOf},
        {40, OWL::psz_unionOf},
        {41, OWL::psz_intersectionOf},
        {42, OWL::psz_complementOf},
        {46, RDFS::psz_label},
        {47, RDFS::psz_comment},
        {48, OWL::psz_disjointWith},
        {49, OWL::psz_equivalentClass},
        {50, OWL::psz_equivalentProperty},
        {51, OWL::psz_AllDifferent},
        {53, OWL::psz_differentFrom},
        {54, OWL::psz_sameAs},
        {55, OWL::psz_inverseOf},
        {56, OWL::psz_cardinality},
        {57, OWL::psz_maxCardinality},
        {58, OWL::psz_minCardinality},
        {59, OWL::psz_Restriction},
        {60, OWL::psz_onProperty},
    };
    auto found = table.find(kind);
    if (found != table.end())
        return QoSymbol(found->second);
    // Kind 27 stands for no single URI, so it gets the namespace with a generic _n ending.
    if (kind == 27)
        return QoSymbol(QO_RDF_NAMESPACE u"_n");
    return QoSymbol(u"");
}

// Replaces each fresh node by an old one with the same kind, type and resource, so that the old
// node's subtree is kept. Null handles are tolerated in old but not in fresh. An old node is used
// once, so two equal fresh entries take two different old nodes.
void QoRDFGUINodeImpl::ReuseGroup(QoRDFGUINodeList& fresh, QoRDFGUINodeList& old)
{
    std::vector<bool> taken(old.size(), false);
    // The lists mostly come in the same order: the search starts at the first node not taken yet.
    size_t first = 0;
    for (QoRDFGUINode& entry : fresh)
    {
        // Skips only the used or null nodes at the front. With old A, B, C and fresh B, A, the
        // first search passes A and takes B, the second takes A, and a third would start at C. An
        // unchanged order thus costs one comparison per entry.
        while (first < old.size() && (taken[first] || old[first].IsNull()))
            ++first;
        const QoSymbol symbol = entry->GetResource();
        const auto pair = entry->GetKindAndType();
        for (size_t i = first; i < old.size(); ++i)
        {
            if (taken[i] || old[i].IsNull())
                continue;
            if (old[i]->GetKindAndType() == pair && old[i]->GetResource() == symbol)
            {
                taken[i] = true;
                entry = old[i];
                break;
            }
        }
    }
}

void QoRDFGUINodeImpl::SetGroupParent(QoRDFGUINodeList& group, QoRDFGUINodeImpl* newParent)
{
    for (QoRDFGUINode& node : group)
    {
        if (!node.IsNull())
            node->SetParent(newParent);
    }
}

void QoRDFGUINodeImpl::ReuseChildren(QoRDFGUINodeImpl* old)
{
    ReuseGroup(groupC, old->groupC);
}

// Swaps rather than copies: afterwards fresh holds the previous children, which ReuseChildren then
// searches. The cached texts are dropped so that they are computed anew when next asked for.
void QoRDFGUINodeImpl::TakeChildren(QoRDFGUINodeImpl* fresh)
{
    groupC.swap(fresh->groupC);
    displayName = QoSymbol();
    namespaceText = QoSymbol();
}

// Appends without clearing nodes, and answers whether this node itself had children.
bool QoRDFGUINodeImpl::CollectChildren(QoRDFGUINodeList& nodes)
{
    nodes.insert(nodes.end(), groupC.begin(), groupC.end());
    return !groupC.empty();
}

void QoRDFGUINodeImpl::SetChildrenParent(QoRDFGUINodeImpl* newParent)
{
    SetGroupParent(groupC, newParent);
}

// Answers false and leaves the children untouched when the node is detached or cannot be cloned.
bool QoRDFGUINodeImpl::Refresh(bool recursive)
{
    if (IsDetached())
        return false;
    QoRDFGUINode fresh = Clone();
    if (fresh.IsNull())
        return false;
    // The order of these three calls matters. After the swap the clone holds the old children,
    // matching ones are then taken back from it, and finally all are pointed at this node, because
    // the clone dies on return together with the old children nobody else holds.
    TakeChildren(fresh.GetPointer());
    ReuseChildren(fresh.GetPointer());
    SetChildrenParent(this);
    if (recursive)
    {
        QoRDFGUINodeList work;
        CollectChildren(work);
        // The list grows while it is walked: every built descendant, breadth first.
        for (size_t i = 0; i < work.size(); ++i)
        {
            // A copy of the handle, not a reference, since CollectChildren below can reallocate
            // the list.
            QoRDFGUINode entry = work[i];
            if (entry.IsNull())
                continue;
            // Refreshing before collecting makes the walk continue into the new children, not
            // those just replaced. Passing false leaves the descent to this loop, so deep trees do
            // not recurse.
            entry->Refresh(false);
            entry->CollectChildren(work);
        }
    }
    return true;
}
