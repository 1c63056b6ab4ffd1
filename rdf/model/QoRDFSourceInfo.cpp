/*
 * Stores source information for RDF statements, resources and repositories in records held by
 * QoSymbol handles, and answers for document nodes that may since have been deleted. A
 * process-wide table maps adopted trees by root and by serial number; a record keeps a raw node
 * pointer with its tree's number, and each read checks that number against the table. The document
 * must therefore be adopted, through SetRepositoryDocument or Adopt, before its nodes are
 * recorded, or they are stored as none. Setters reach a record through SourceInfoWritable, getters
 * through SourceInfoOf, which never creates one. The three sides of a statement share one code
 * path, steered by a SourceInfoSide.
 */
#include "rdf/model/QoRDFSourceInfo.h"

#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLData.h"

// --- trees ---

namespace
{

// The adopted trees by root and by serial number; an entry lives exactly as long as its tree.
struct SourceTrees
{
    // The pointers in both maps do not own: ownership lies with the shared pointers that Adopt
    // hands out.
    std::unordered_map<const QoXMLData*, QoRDFSourceTree*> byRoot;
    std::unordered_map<uint32_t, QoRDFSourceTree*> bySerial;
    uint32_t lastSerial = 0;
    // The tree a reader records nodes of, node after node.
    const QoXMLData* recentRoot = nullptr;
    QoRDFSourceTree* recentTree = nullptr;
};

// There is no lock, and even a lookup may write the recent pair, so calls that reach this table
// must not run on several threads at once.
SourceTrees& AdoptedTrees()
{
    static SourceTrees trees;
    return trees;
}

// The cost is the walk up to the topmost node, plus a map lookup when the root differs from the
// recent one. A miss leaves the recent pair as it was.
QoRDFSourceTree* FindTree(const QoXMLData* node)
{
    if (!node)
        return nullptr;
    while (node->GetParent())
        node = node->GetParent();
    SourceTrees& trees = AdoptedTrees();
    if (node == trees.recentRoot)
        return trees.recentTree;
    const auto found = trees.byRoot.find(node);
    if (found == trees.byRoot.end())
        return nullptr;
    trees.recentRoot = node;
    trees.recentTree = found->second;
    return found->second;
}

} // namespace

// Pass the topmost node: FindTree looks up the node that has no parent, so a tree adopted at an
// inner node would never be found from its nodes. From here on the tree object deletes the root,
// and the caller must not.
std::shared_ptr<QoRDFSourceTree> QoRDFSourceTree::Adopt(QoXMLData* root)
{
    if (!root)
        return nullptr;
    // A tree has one owner group: adopting it again shares it rather than deleting it twice.
    SourceTrees& trees = AdoptedTrees();
    if (auto found = trees.byRoot.find(root); found != trees.byRoot.end())
        return found->second->shared_from_this();
    // Serial numbers are not used again; 0 stands for no tree.
    uint32_t serial = ++trees.lastSerial;
    // When the 32-bit counter wraps past 4294967295 it yields 0, which is skipped here, as are the
    // numbers of trees that still live.
    while (serial == 0 || trees.bySerial.count(serial) != 0)
        serial = ++trees.lastSerial;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<QoRDFSourceTree> tree(new QoRDFSourceTree(root, serial));
    trees.byRoot[root] = tree.get();
    trees.bySerial[serial] = tree.get();
    return tree;
}

std::weak_ptr<QoRDFSourceTree> QoRDFSourceTree::Find(const QoXMLData* node)
{
    QoRDFSourceTree* tree = FindTree(node);
    return tree ? tree->weak_from_this() : std::weak_ptr<QoRDFSourceTree>();
}

uint32_t QoRDFSourceTree::FindSerial(const QoXMLData* node)
{
    const QoRDFSourceTree* tree = FindTree(node);
    return tree ? tree->serial : 0;
}

bool QoRDFSourceTree::IsLive(uint32_t serial)
{
    SourceTrees& trees = AdoptedTrees();
    // The destructor clears the recent pair, so a match here means a live tree without a map
    // lookup. Serial 0 cannot match, as no adopted tree has it.
    if (trees.recentTree && trees.recentTree->serial == serial)
        return true;
    return serial != 0 && trees.bySerial.count(serial) != 0;
}

QoRDFSourceTree::~QoRDFSourceTree()
{
    SourceTrees& trees = AdoptedTrees();
    // The entry is erased only if it names this very tree, so that another tree's entry under the
    // same key stays.
    if (auto found = trees.byRoot.find(root); found != trees.byRoot.end() && found->second == this)
        trees.byRoot.erase(found);
    if (auto found = trees.bySerial.find(serial); found != trees.bySerial.end() && found->second == this)
        trees.bySerial.erase(found);
    // FindTree and IsLive trust this pair without asking the maps. Left in place, it would report
    // a deleted tree as live, or match a new root allocated at the old address.
    if (trees.recentTree == this)
    {
        trees.recentRoot = nullptr;
        trees.recentTree = nullptr;
    }
    // The nodes go last, when lookups can no longer reach this tree.
    root->DeleteSelf();
}

// For a node outside every adopted tree the serial is 0, and the two-argument constructor then
// drops the pointer too, so GetRecorded is also null.
QoRDFSourceNode::QoRDFSourceNode(QoXMLData* node_) : QoRDFSourceNode(node_, QoRDFSourceTree::FindSerial(node_)) {}

// --- classes ---

#define QO_SOURCE_INFO_CLASS(Impl, Name)                                                                     \
    const QoSymbolImplClass* Impl::GetClassRecord()                                                          \
    {                                                                                                        \
        static const QoSymbolImplClass_T<Impl, QoSymbolImpl> record(QoSymbol::GetNullClass(), Name);         \
        return &record;                                                                                      \
    }

// Each class gets one static record, built on first call. Its address stays the same for the whole
// process and serves both the class test and the creation of new objects.
QO_SOURCE_INFO_CLASS(QoRDFXMLResourceInfoImpl, u"RDF resource XML information")
QO_SOURCE_INFO_CLASS(QoRDFXMLStatementInfoImpl, u"RDF statement XML information")
QO_SOURCE_INFO_CLASS(QoRDFXMLRepositoryInfoImpl, u"RDF repository XML information")
QO_SOURCE_INFO_CLASS(QoRDFNTStatementInfoImpl, u"RDF statement NT information")
QO_SOURCE_INFO_CLASS(QoRDFNTRepositoryInfoImpl, u"RDF repository N-triples information")

#undef QO_SOURCE_INFO_CLASS

void QoRDFXMLStatementInfoImpl::CopyFrom(const QoSymbolImpl& source)
{
    // The cast is unchecked: source must be a record of this same class.
    const auto& from = static_cast<const QoRDFXMLStatementInfoImpl&>(source);
    // Node and serial are copied as a pair, so the copy keeps the liveness check without a new
    // tree lookup.
    for (int side = 0; side < 3; ++side)
    {
        nodes[side] = from.nodes[side];
        trees[side] = from.trees[side];
    }
    forms = from.forms;
}

void QoRDFNTStatementInfoImpl::CopyFrom(const QoSymbolImpl& source)
{
    const auto& from = static_cast<const QoRDFNTStatementInfoImpl&>(source);
    comments = from.comments;
    index = from.index;
}

namespace
{

// With unshare false, a change to a shared record shows through every handle that holds it.
// Callers test the result for null and then leave the information as it is.
template <class Impl> Impl* SourceInfoWritable(QoSymbol& info, bool unshare)
{
    // A record of exactly the class, not shared or not to be unshared, is changed in place; its
    // dynamic type answers without the walk over the class records. A reader sets each of a
    // statement's fields through here.
    static_assert(std::is_final_v<Impl>);
    QoSymbolImpl* held = info.GetPointer();
    if (held != nullptr && typeid(*held) == typeid(Impl) && (!unshare || held->refCount <= 1))
        return static_cast<Impl*>(held);
    // Reached for an empty handle, for an object of another class, and for a shared record that is
    // to be separated.
    return static_cast<Impl*>(info.GetWritableImpl(*Impl::GetClassRecord(), unshare));
}

// Null for an empty handle or another class; the getters turn that into 0, a null node or an empty
// symbol.
template <class Impl> const Impl* SourceInfoOf(const QoSymbol& info)
{
    return info.IsClass(Impl::GetClassRecord()) ? static_cast<const Impl*>(info.GetPointer()) : nullptr;
}

// One side of a statement's RDF/XML information: its node field, the place of its form code and the
// code of a construct that lies in an entity's content.
struct SourceInfoSide
{
    int node;
    // The number of bits to shift by; each form code takes four bits of the record's forms field.
    int shift;
    unsigned notOwn;
};
// The subject takes bits 0 to 3, the predicate 4 to 7, the object 8 to 11. Subject 3, predicate 2
// and object 15 give 0xF23. A new side needs a shift that overlaps none of these.
constexpr SourceInfoSide SourceInfoSubject{0, 0, SUBJECT_FORM_NOT_OWN};
constexpr SourceInfoSide SourceInfoPredicate{1, 4, PREDICATE_FORM_NOT_OWN};
constexpr SourceInfoSide SourceInfoObject{2, 8, OBJECT_FORM_NOT_OWN};

void SourceInfoSetNode(QoSymbol& info, const SourceInfoSide& side, const QoRDFSourceNode& node, bool unshare)
{
    if (auto* impl = SourceInfoWritable<QoRDFXMLStatementInfoImpl>(info, unshare))
        impl->SetNode(side.node, node);
}

void SourceInfoSetForm(QoSymbol& info, const SourceInfoSide& side, unsigned code, bool unshare)
{
    // Clears the side's four bits, then puts the code in: predicate code 5 on 0xF23 gives 0xF03,
    // then 0xF53. A code above 15 loses its upper bits, so 16 would be stored as 0.
    if (auto* impl = SourceInfoWritable<QoRDFXMLStatementInfoImpl>(info, unshare))
        impl->forms = (impl->forms & ~(0xFu << side.shift)) | ((code & 0xFu) << side.shift);
}

// An answer of 0 means either that no form was set or that there is no such record.
unsigned SourceInfoGetForm(const QoSymbol& info, const SourceInfoSide& side)
{
    const auto* impl = SourceInfoOf<QoRDFXMLStatementInfoImpl>(info);
    return impl ? (impl->forms >> side.shift) & 0xFu : 0;
}

// Null has several causes: no record, no node recorded for this side, or a tree that is gone.
QoXMLData* SourceInfoGetNode(const QoSymbol& info, const SourceInfoSide& side)
{
    const auto* impl = SourceInfoOf<QoRDFXMLStatementInfoImpl>(info);
    return impl ? impl->GetNode(side.node).Get() : nullptr;
}

// The form (the not-own code for an item in an entity's content) and, with withNode, the item's
// owner node, else no node.
void SourceInfoRecord(QoSymbol& info, const SourceInfoSide& side, const QoInfoset_InformationItem& item,
                      unsigned code, bool unshare, bool withNode)
{
    // An item counts as own when its owner is its own node or, for an element's own text, that
    // element. Otherwise the passed code is dropped: an object item from an entity's content is
    // stored as 15 whatever the code was.
    QoXMLData* owner = item.GetOwnerNode();
    // An element's own text records no owner of its own: the element is its owner, and the text
    // lies in the document as the element does.
    const bool own = owner == item.GetNode() ||
                     (owner && owner == QoInfoset_InformationItem::GetOwnTextElement(item.GetNode()));
    SourceInfoSetForm(info, side, own ? code : side.notOwn, unshare);
    // The form call has already separated a shared record if asked to, so this one must not copy
    // again. Without withNode a node recorded earlier is cleared, not kept.
    SourceInfoSetNode(info, side, QoRDFSourceNode(withNode ? owner : nullptr), false);
}

// One side taken from another side of another statement; with an item, recorded from the item.
void SourceInfoFromOther(QoSymbol& info, const SourceInfoSide& side, const QoSymbol& other,
                         const SourceInfoSide& otherSide, unsigned code,
                         const QoInfoset_InformationItem* item, bool unshare)
{
    // With an item the other statement is ignored, and the code still passes the own test in
    // SourceInfoRecord.
    if (item)
    {
        SourceInfoRecord(info, side, *item, code, unshare, true);
        return;
    }
    // The node reference itself is copied: it keeps the tree it was recorded in.
    const auto* from = SourceInfoOf<QoRDFXMLStatementInfoImpl>(other);
    // Taken by value before info is changed, since info and other may hold the same record.
    const QoRDFSourceNode node = from ? from->GetNode(otherSide.node) : QoRDFSourceNode();
    SourceInfoSetForm(info, side, code, unshare);
    SourceInfoSetNode(info, side, node, false);
}

} // namespace

// Subject codes 1 to 9 become object codes 2 to 10, so 4 becomes 5, and the not-own code 11
// becomes 15. Subject code 10 has no counterpart and gives 0, as does every other value.
unsigned ObjectFormOfSubjectForm(unsigned subjectForm)
{
    if (subjectForm >= 1 && subjectForm <= 9)
        return subjectForm + 1;
    return subjectForm == SUBJECT_FORM_NOT_OWN ? unsigned(OBJECT_FORM_NOT_OWN) : 0u;
}

// The inverse: 5 becomes 4 and 15 becomes 11. Object code 1 has no subject counterpart and gives
// 0.
unsigned SubjectFormOfObjectForm(unsigned objectForm)
{
    if (objectForm >= 2 && objectForm <= 10)
        return objectForm - 1;
    return objectForm == OBJECT_FORM_NOT_OWN ? unsigned(SUBJECT_FORM_NOT_OWN) : 0u;
}

// --- statements ---

void SetStatementSubjectNode(QoSymbol& info, QoXMLData* node, bool unshare)
{
    // The node's tree is looked up now, not on reading: adopting the tree later does not revive a
    // node stored before.
    SourceInfoSetNode(info, SourceInfoSubject, QoRDFSourceNode(node), unshare);
}

void SetStatementPredicateNode(QoSymbol& info, QoXMLData* node, bool unshare)
{
    SourceInfoSetNode(info, SourceInfoPredicate, QoRDFSourceNode(node), unshare);
}

void SetStatementObjectNode(QoSymbol& info, QoXMLData* node, bool unshare)
{
    SourceInfoSetNode(info, SourceInfoObject, QoRDFSourceNode(node), unshare);
}

void SetStatementSubjectForm(QoSymbol& info, unsigned code, bool unshare)
{
    // The code is stored as given, without the own test that the Record functions make.
    SourceInfoSetForm(info, SourceInfoSubject, code, unshare);
}

void SetStatementPredicateForm(QoSymbol& info, unsigned code, bool unshare)
{
    SourceInfoSetForm(info, SourceInfoPredicate, code, unshare);
}

void SetStatementObjectForm(QoSymbol& info, unsigned code, bool unshare)
{
    SourceInfoSetForm(info, SourceInfoObject, code, unshare);
}

void RecordStatementSubject(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                            bool unshare)
{
    SourceInfoRecord(info, SourceInfoSubject, item, code, unshare, true);
}

void RecordStatementPredicate(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                              bool unshare)
{
    SourceInfoRecord(info, SourceInfoPredicate, item, code, unshare, true);
}

void RecordStatementPredicateForm(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                                  bool unshare)
{
    // Leaves the predicate without a node, so GetStatementInnermostNode passes on to the subject
    // when the object has none either.
    SourceInfoRecord(info, SourceInfoPredicate, item, code, unshare, false);
}

void RecordStatementObject(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code, bool unshare)
{
    SourceInfoRecord(info, SourceInfoObject, item, code, unshare, true);
}

void RecordStatementObjectForm(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                               bool unshare)
{
    SourceInfoRecord(info, SourceInfoObject, item, code, unshare, false);
}

void SetObjectFromSubjectOf(QoSymbol& info, const QoSymbol& other, const QoInfoset_InformationItem* item,
                            bool unshare)
{
    // The form is translated from the other statement before info is touched: a subject of form 3
    // there becomes an object of form 4 here.
    SourceInfoFromOther(info, SourceInfoObject, other, SourceInfoSubject,
                        ObjectFormOfSubjectForm(GetStatementSubjectForm(other)), item, unshare);
}

void SetSubjectFromObjectOf(QoSymbol& info, const QoSymbol& other, const QoInfoset_InformationItem* item,
                            bool unshare)
{
    SourceInfoFromOther(info, SourceInfoSubject, other, SourceInfoObject,
                        SubjectFormOfObjectForm(GetStatementObjectForm(other)), item, unshare);
}

QoXMLData* GetStatementSubjectNode(const QoSymbol& info)
{
    return SourceInfoGetNode(info, SourceInfoSubject);
}

QoXMLData* GetStatementPredicateNode(const QoSymbol& info)
{
    return SourceInfoGetNode(info, SourceInfoPredicate);
}

QoXMLData* GetStatementObjectNode(const QoSymbol& info)
{
    return SourceInfoGetNode(info, SourceInfoObject);
}

unsigned GetStatementSubjectForm(const QoSymbol& info)
{
    return SourceInfoGetForm(info, SourceInfoSubject);
}

unsigned GetStatementPredicateForm(const QoSymbol& info)
{
    return SourceInfoGetForm(info, SourceInfoPredicate);
}

unsigned GetStatementObjectForm(const QoSymbol& info)
{
    return SourceInfoGetForm(info, SourceInfoObject);
}

QoXMLData* GetStatementSubjectElement(const QoSymbol& info)
{
    QoXMLData* node = GetStatementSubjectNode(info);
    // For codes 1, 2, 3, 8 and 10 the element is the parent of the recorded node. For the others,
    // among them 0 and the not-own code 11, the recorded node itself is the answer.
    switch (GetStatementSubjectForm(info))
    {
    case 1:
    case 2:
    case 3:
    case 8:
    case 10:
        return node ? node->GetParent() : nullptr;
    default:
        return node;
    }
}

// Tries object, predicate, subject in that order and skips a side whose node is missing or gone.
QoXMLData* GetStatementInnermostNode(const QoSymbol& info)
{
    if (QoXMLData* node = GetStatementObjectNode(info))
        return node;
    if (QoXMLData* node = GetStatementPredicateNode(info))
        return node;
    return GetStatementSubjectNode(info);
}

// --- resources ---

void ResetResourceInfo(QoSymbol& info)
{
    // Changes the record in place, so other handles on it see the reset as well. With no node
    // left, the next RecordResourceNode is taken at any depth.
    if (auto* impl = SourceInfoWritable<QoRDFXMLResourceInfoImpl>(info, false))
    {
        impl->node = QoRDFSourceNode();
        impl->depth = 0;
        impl->form = 0;
    }
}

// Keeps the shallowest place at which a resource was recorded. Returns the depth held before the
// call, whether or not the record changes, and 0 if there was none.
unsigned RecordResourceNode(QoSymbol& info, QoXMLData* node, unsigned form, bool noDepth)
{
    auto* impl = SourceInfoWritable<QoRDFXMLResourceInfoImpl>(info, false);
    if (!impl)
        return 0;
    unsigned depth = 0;
    if (!noDepth && node)
    {
        // A node that is not an element, such as an attribute, counts at the depth of its parent.
        const QoXMLData* element = node->IsElement() ? node : node->GetParent();
        // Counts the elements above: 0 for the document's root element, 1 for its child.
        for (const QoXMLData* up = element ? element->GetParent() : nullptr; up && up->IsElement();
             up = up->GetParent())
            ++depth;
    }
    const unsigned previous = impl->depth;
    // On equal depth the later node wins. Depths 3, 2, 2, 4 in turn leave the third node in place
    // and return 0, 3, 2, 2. With noDepth the depth is 0, so the node always replaces the old one,
    // and then only another of depth 0 can replace it while its tree lives.
    if (!impl->node.Get() || impl->depth >= depth)
    {
        impl->node = QoRDFSourceNode(node);
        impl->depth = depth;
        impl->form = form;
    }
    return previous;
}

QoXMLData* GetResourceNode(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFXMLResourceInfoImpl>(info);
    return impl ? impl->node.Get() : nullptr;
}

// Depth and form are plain numbers and stay readable after the tree is gone, when GetResourceNode
// already answers null.
unsigned GetResourceDepth(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFXMLResourceInfoImpl>(info);
    return impl ? impl->depth : 0;
}

unsigned GetResourceForm(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFXMLResourceInfoImpl>(info);
    return impl ? impl->form : 0;
}

QoXMLData* GetResourceElement(const QoSymbol& info)
{
    QoXMLData* node = GetResourceNode(info);
    return node && !node->IsElement() ? node->GetParent() : node;
}

// --- repositories ---

void SetRepositoryDocument(QoSymbol& info, QoXMLData* root)
{
    if (auto* impl = SourceInfoWritable<QoRDFXMLRepositoryInfoImpl>(info, false))
    {
        // The new tree is adopted before the old one is released. If this record was the old
        // tree's last owner, its nodes are deleted here and records pointing into it answer null.
        // A null root only lets go of the document.
        if (!impl->document || impl->document->GetRoot() != root)
            impl->document = QoRDFSourceTree::Adopt(root);
    }
}

void SetHadRDFElement(QoSymbol& info, int32_t flag)
{
    if (auto* impl = SourceInfoWritable<QoRDFXMLRepositoryInfoImpl>(info, false))
        impl->hadRDFElement = flag;
}

// The pointer is borrowed: it is valid only while some owner keeps the tree.
QoXMLData* GetRepositoryDocument(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFXMLRepositoryInfoImpl>(info);
    return impl && impl->document ? impl->document->GetRoot() : nullptr;
}

int32_t GetHadRDFElement(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFXMLRepositoryInfoImpl>(info);
    return impl ? impl->hadRDFElement : 0;
}

// --- N-Triples ---

void SetNTStatementIndex(QoSymbol& info, unsigned n)
{
    // The N-Triples setters pass unshare as false, so handles that share a record all see the
    // change.
    if (auto* impl = SourceInfoWritable<QoRDFNTStatementInfoImpl>(info, false))
        impl->index = n;
}

void SetNTStatementLine(QoSymbol& info, unsigned n)
{
    if (auto* impl = SourceInfoWritable<QoRDFNTStatementInfoImpl>(info, false))
        impl->line = n;
}

void SetNTStatementComments(QoSymbol& info, const QoSymbol& list)
{
    if (auto* impl = SourceInfoWritable<QoRDFNTStatementInfoImpl>(info, false))
        impl->comments = list;
}

unsigned GetNTStatementIndex(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFNTStatementInfoImpl>(info);
    return impl ? impl->index : 0;
}

unsigned GetNTStatementLine(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFNTStatementInfoImpl>(info);
    return impl ? impl->line : 0;
}

// The reference leads into the record itself, so it must not outlive the record, and it shows
// later changes to the comments.
const QoSymbol& GetNTStatementComments(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFNTStatementInfoImpl>(info);
    return impl ? impl->comments : QoSymbol::GetEmpty();
}

void SetNTHeaderComments(QoSymbol& info, const QoSymbol& list)
{
    if (auto* impl = SourceInfoWritable<QoRDFNTRepositoryInfoImpl>(info, false))
        impl->headerComments = list;
}

void SetNTTrailingComments(QoSymbol& info, const QoSymbol& list)
{
    if (auto* impl = SourceInfoWritable<QoRDFNTRepositoryInfoImpl>(info, false))
        impl->trailingComments = list;
}

// As with the statement comments, the reference is good only as long as the record that info
// holds.
const QoSymbol& GetNTHeaderComments(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFNTRepositoryInfoImpl>(info);
    return impl ? impl->headerComments : QoSymbol::GetEmpty();
}

const QoSymbol& GetNTTrailingComments(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFNTRepositoryInfoImpl>(info);
    return impl ? impl->trailingComments : QoSymbol::GetEmpty();
}
