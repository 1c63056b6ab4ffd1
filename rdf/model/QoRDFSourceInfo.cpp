#include "rdf/model/QoRDFSourceInfo.h"

#include <unordered_map>

#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLData.h"

// --- trees ---

namespace
{

// The adopted trees by root; an entry lives exactly as long as its tree.
std::unordered_map<const QoXMLData*, QoRDFSourceTree*>& SourceTreesByRoot()
{
    static std::unordered_map<const QoXMLData*, QoRDFSourceTree*> trees;
    return trees;
}

} // namespace

std::shared_ptr<QoRDFSourceTree> QoRDFSourceTree::Adopt(QoXMLData* root)
{
    if (!root)
        return nullptr;
    std::shared_ptr<QoRDFSourceTree> tree(new QoRDFSourceTree(root));
    SourceTreesByRoot()[root] = tree.get();
    return tree;
}

std::weak_ptr<QoRDFSourceTree> QoRDFSourceTree::Find(const QoXMLData* node)
{
    if (!node)
        return {};
    while (node->GetParent())
        node = node->GetParent();
    auto& trees = SourceTreesByRoot();
    auto found = trees.find(node);
    return found == trees.end() ? std::weak_ptr<QoRDFSourceTree>() : found->second->weak_from_this();
}

QoRDFSourceTree::~QoRDFSourceTree()
{
    auto& trees = SourceTreesByRoot();
    auto found = trees.find(root);
    if (found != trees.end() && found->second == this)
        trees.erase(found);
    root->DeleteSelf();
}

QoRDFSourceNode::QoRDFSourceNode(QoXMLData* node_) : tree(QoRDFSourceTree::Find(node_)), node(node_) {}

// --- classes ---

#define QO_SOURCE_INFO_CLASS(Impl, Name)                                                                     \
    const QoSymbolImplClass* Impl::GetClassRecord()                                                          \
    {                                                                                                        \
        static const QoSymbolImplClass_T<Impl, QoSymbolImpl> record(QoSymbol::GetNullClass(), Name);         \
        return &record;                                                                                      \
    }

QO_SOURCE_INFO_CLASS(QoRDFXMLResourceInfoImpl, u"RDF resource XML information")
QO_SOURCE_INFO_CLASS(QoRDFXMLStatementInfoImpl, u"RDF statement XML information")
QO_SOURCE_INFO_CLASS(QoRDFXMLRepositoryInfoImpl, u"RDF repository XML information")
QO_SOURCE_INFO_CLASS(QoRDFNTStatementInfoImpl, u"RDF statement NT information")
QO_SOURCE_INFO_CLASS(QoRDFNTRepositoryInfoImpl, u"RDF repository N-triples information")

#undef QO_SOURCE_INFO_CLASS

void QoRDFXMLStatementInfoImpl::CopyFrom(const QoSymbolImpl& source)
{
    const auto& from = static_cast<const QoRDFXMLStatementInfoImpl&>(source);
    subjectNode = from.subjectNode;
    predicateNode = from.predicateNode;
    objectNode = from.objectNode;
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

template <class Impl> Impl* SourceInfoWritable(QoSymbol& info, bool unshare)
{
    return static_cast<Impl*>(info.GetWritableImpl(*Impl::GetClassRecord(), unshare));
}

template <class Impl> const Impl* SourceInfoOf(const QoSymbol& info)
{
    return info.IsClass(Impl::GetClassRecord()) ? static_cast<const Impl*>(info.GetPointer()) : nullptr;
}

// The node that a record names for an item: its owner when it lies in an entity's content.
QoXMLData* SourceInfoOwnerNode(const QoInfoset_InformationItem& item, bool& own)
{
    QoXMLData* owner = item.GetOwnerNode();
    own = owner == item.GetNode();
    return owner;
}

void SourceInfoSetForm(QoSymbol& info, int shift, unsigned code, bool unshare)
{
    if (auto* impl = SourceInfoWritable<QoRDFXMLStatementInfoImpl>(info, unshare))
        impl->forms = (impl->forms & ~(0xFu << shift)) | ((code & 0xFu) << shift);
}

unsigned SourceInfoGetForm(const QoSymbol& info, int shift)
{
    const auto* impl = SourceInfoOf<QoRDFXMLStatementInfoImpl>(info);
    return impl ? (impl->forms >> shift) & 0xFu : 0;
}

} // namespace

unsigned ObjectFormOfSubjectForm(unsigned subjectForm)
{
    if (subjectForm >= 1 && subjectForm <= 9)
        return subjectForm + 1;
    return subjectForm == SUBJECT_FORM_NOT_OWN ? unsigned(OBJECT_FORM_NOT_OWN) : 0u;
}

unsigned SubjectFormOfObjectForm(unsigned objectForm)
{
    if (objectForm >= 2 && objectForm <= 10)
        return objectForm - 1;
    return objectForm == OBJECT_FORM_NOT_OWN ? unsigned(SUBJECT_FORM_NOT_OWN) : 0u;
}

// --- statements ---

void SetStatementSubjectNode(QoSymbol& info, QoXMLData* node, bool unshare)
{
    if (auto* impl = SourceInfoWritable<QoRDFXMLStatementInfoImpl>(info, unshare))
        impl->subjectNode = QoRDFSourceNode(node);
}

void SetStatementPredicateNode(QoSymbol& info, QoXMLData* node, bool unshare)
{
    if (auto* impl = SourceInfoWritable<QoRDFXMLStatementInfoImpl>(info, unshare))
        impl->predicateNode = QoRDFSourceNode(node);
}

void SetStatementObjectNode(QoSymbol& info, QoXMLData* node, bool unshare)
{
    if (auto* impl = SourceInfoWritable<QoRDFXMLStatementInfoImpl>(info, unshare))
        impl->objectNode = QoRDFSourceNode(node);
}

void SetStatementSubjectForm(QoSymbol& info, unsigned code, bool unshare)
{
    SourceInfoSetForm(info, 0, code, unshare);
}

void SetStatementPredicateForm(QoSymbol& info, unsigned code, bool unshare)
{
    SourceInfoSetForm(info, 4, code, unshare);
}

void SetStatementObjectForm(QoSymbol& info, unsigned code, bool unshare)
{
    SourceInfoSetForm(info, 8, code, unshare);
}

void RecordStatementSubject(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                            bool unshare)
{
    bool own = true;
    QoXMLData* node = SourceInfoOwnerNode(item, own);
    SetStatementSubjectForm(info, own ? code : SUBJECT_FORM_NOT_OWN, unshare);
    SetStatementSubjectNode(info, node, false);
}

void RecordStatementPredicate(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                              bool unshare)
{
    bool own = true;
    QoXMLData* node = SourceInfoOwnerNode(item, own);
    SetStatementPredicateForm(info, own ? code : PREDICATE_FORM_NOT_OWN, unshare);
    SetStatementPredicateNode(info, node, false);
}

void RecordStatementPredicateForm(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                                  bool unshare)
{
    bool own = true;
    SourceInfoOwnerNode(item, own);
    SetStatementPredicateForm(info, own ? code : PREDICATE_FORM_NOT_OWN, unshare);
    SetStatementPredicateNode(info, nullptr, false);
}

void RecordStatementObject(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code, bool unshare)
{
    bool own = true;
    QoXMLData* node = SourceInfoOwnerNode(item, own);
    SetStatementObjectForm(info, own ? code : OBJECT_FORM_NOT_OWN, unshare);
    SetStatementObjectNode(info, node, false);
}

void RecordStatementObjectForm(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                               bool unshare)
{
    bool own = true;
    SourceInfoOwnerNode(item, own);
    SetStatementObjectForm(info, own ? code : OBJECT_FORM_NOT_OWN, unshare);
    SetStatementObjectNode(info, nullptr, false);
}

void SetObjectFromSubjectOf(QoSymbol& info, const QoSymbol& other, const QoInfoset_InformationItem* item,
                            bool unshare)
{
    const unsigned code = ObjectFormOfSubjectForm(GetStatementSubjectForm(other));
    if (item)
    {
        RecordStatementObject(info, *item, code, unshare);
        return;
    }
    // Copy the node reference itself: it keeps the tree it was recorded in.
    const auto* from = SourceInfoOf<QoRDFXMLStatementInfoImpl>(other);
    const QoRDFSourceNode node = from ? from->subjectNode : QoRDFSourceNode();
    SetStatementObjectForm(info, code, unshare);
    if (auto* impl = SourceInfoWritable<QoRDFXMLStatementInfoImpl>(info, false))
        impl->objectNode = node;
}

void SetSubjectFromObjectOf(QoSymbol& info, const QoSymbol& other, const QoInfoset_InformationItem* item,
                            bool unshare)
{
    const unsigned code = SubjectFormOfObjectForm(GetStatementObjectForm(other));
    if (item)
    {
        RecordStatementSubject(info, *item, code, unshare);
        return;
    }
    const auto* from = SourceInfoOf<QoRDFXMLStatementInfoImpl>(other);
    const QoRDFSourceNode node = from ? from->objectNode : QoRDFSourceNode();
    SetStatementSubjectForm(info, code, unshare);
    if (auto* impl = SourceInfoWritable<QoRDFXMLStatementInfoImpl>(info, false))
        impl->subjectNode = node;
}

QoXMLData* GetStatementSubjectNode(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFXMLStatementInfoImpl>(info);
    return impl ? impl->subjectNode.Get() : nullptr;
}

QoXMLData* GetStatementPredicateNode(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFXMLStatementInfoImpl>(info);
    return impl ? impl->predicateNode.Get() : nullptr;
}

QoXMLData* GetStatementObjectNode(const QoSymbol& info)
{
    const auto* impl = SourceInfoOf<QoRDFXMLStatementInfoImpl>(info);
    return impl ? impl->objectNode.Get() : nullptr;
}

unsigned GetStatementSubjectForm(const QoSymbol& info)
{
    return SourceInfoGetForm(info, 0);
}

unsigned GetStatementPredicateForm(const QoSymbol& info)
{
    return SourceInfoGetForm(info, 4);
}

unsigned GetStatementObjectForm(const QoSymbol& info)
{
    return SourceInfoGetForm(info, 8);
}

QoXMLData* GetStatementSubjectElement(const QoSymbol& info)
{
    QoXMLData* node = GetStatementSubjectNode(info);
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
    if (auto* impl = SourceInfoWritable<QoRDFXMLResourceInfoImpl>(info, false))
    {
        impl->node = QoRDFSourceNode();
        impl->depth = 0;
        impl->form = 0;
    }
}

unsigned RecordResourceNode(QoSymbol& info, QoXMLData* node, unsigned form, bool noDepth)
{
    auto* impl = SourceInfoWritable<QoRDFXMLResourceInfoImpl>(info, false);
    if (!impl)
        return 0;
    unsigned depth = 0;
    if (!noDepth && node)
    {
        const QoXMLData* element = node->IsElement() ? node : node->GetParent();
        for (const QoXMLData* up = element ? element->GetParent() : nullptr; up && up->IsElement();
             up = up->GetParent())
            ++depth;
    }
    const unsigned previous = impl->depth;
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
        if (!impl->document || impl->document->GetRoot() != root)
            impl->document = QoRDFSourceTree::Adopt(root);
    }
}

void SetHadRDFElement(QoSymbol& info, int32_t flag)
{
    if (auto* impl = SourceInfoWritable<QoRDFXMLRepositoryInfoImpl>(info, false))
        impl->hadRDFElement = flag;
}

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
