#pragma once

// How the main document wrote its resources, statements and itself: the data-tree nodes and
// syntactic forms of RDF/XML, the comment lines and order of N-Triples. The writers reproduce the
// user's form from it; problem positions point from a problem into the source with it.
//
// The records point into the document tree that was read. The repository information owns that
// tree (QoRDFSourceTree) and the next load replaces it while records and problem lines may live
// on: every node pointer is held together with a weak reference to its tree and answers null once
// the tree is gone, so an old record never reaches into freed nodes.

#include <cstdint>
#include <memory>

#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImpl.h"
#include "rdf/model/QoRDFModelPool.h"

class QoXMLData;
class QoInfoset_InformationItem;
class QoSymbolImplClass;

// A data tree that source-form records may point into. Adopting takes the tree over (adopting it
// again shares it): it is deleted when the last owner lets go. Only nodes of an adopted tree can be
// recorded. Each adopted tree has a serial number of its own, never given to another tree of the
// process; a record keeps its node with that number and reaches the node only while the number
// names a live tree.
class QoRDFSourceTree : public std::enable_shared_from_this<QoRDFSourceTree>
{
public:
    static std::shared_ptr<QoRDFSourceTree> Adopt(QoXMLData* root);
    // The adopted tree that holds the node (walking up to its root); empty for any other node.
    static std::weak_ptr<QoRDFSourceTree> Find(const QoXMLData* node);
    // The serial number of the adopted tree that holds the node; 0 for any other node.
    static uint32_t FindSerial(const QoXMLData* node);
    // Whether an adopted tree with this serial number lives.
    static bool IsLive(uint32_t serial);

    QoRDFSourceTree(const QoRDFSourceTree&) = delete;
    QoRDFSourceTree& operator=(const QoRDFSourceTree&) = delete;
    ~QoRDFSourceTree();

    QoXMLData* GetRoot() const { return root; }
    uint32_t GetSerial() const { return serial; }

private:
    QoRDFSourceTree(QoXMLData* root_, uint32_t serial_) : root(root_), serial(serial_) {}

    QoXMLData* root;
    uint32_t serial;
};

// A node of an adopted tree, or none; null once its tree is gone.
class QoRDFSourceNode
{
public:
    QoRDFSourceNode() = default;
    explicit QoRDFSourceNode(QoXMLData* node);
    // A node taken apart before: its pointer and its tree's serial number.
    QoRDFSourceNode(QoXMLData* node_, uint32_t tree_) : node(tree_ ? node_ : nullptr), tree(tree_) {}

    QoXMLData* Get() const { return tree != 0 && QoRDFSourceTree::IsLive(tree) ? node : nullptr; }
    QoXMLData* GetRecorded() const { return node; }
    uint32_t GetTree() const { return tree; }

private:
    QoXMLData* node = nullptr;
    uint32_t tree = 0;
};

// Identity values: none of the information classes compares by content.
class QoRDFSourceInfoImplBase : public QoSymbolImpl
{
public:
    uint64_t GetHash() const override { return reinterpret_cast<uintptr_t>(this); }
    bool Equals(const QoSymbol& other) const override { return other.GetPointer() == this; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
};

class QoRDFXMLResourceInfoImpl final : public QoRDFSourceInfoImplBase
{
public:
    QO_RDF_POOLED_OBJECT
    static const QoSymbolImplClass* GetClassRecord();
    const QoSymbolImplClass* GetClass() const override { return GetClassRecord(); }
    void CopyFrom(const QoSymbolImpl&) override {}

    QoRDFSourceNode node;
    unsigned depth = 0;
    unsigned form = 0;
};

class QoRDFXMLStatementInfoImpl final : public QoRDFSourceInfoImplBase
{
public:
    QO_RDF_POOLED_OBJECT
    static const QoSymbolImplClass* GetClassRecord();
    const QoSymbolImplClass* GetClass() const override { return GetClassRecord(); }
    void CopyFrom(const QoSymbolImpl& source) override;

    // Sides: 0 the subject, 1 the predicate, 2 the object.
    QoRDFSourceNode GetNode(int side) const { return QoRDFSourceNode(nodes[side], trees[side]); }
    void SetNode(int side, const QoRDFSourceNode& node)
    {
        nodes[side] = node.GetRecorded();
        trees[side] = node.GetTree();
    }

    // A model holds one a statement: the sides' nodes are kept apart from their trees' serial
    // numbers, so that the record takes 56 bytes.
    QoXMLData* nodes[3] = {};
    uint32_t trees[3] = {};
    uint32_t forms = 0;
};

class QoRDFXMLRepositoryInfoImpl final : public QoRDFSourceInfoImplBase
{
public:
    static const QoSymbolImplClass* GetClassRecord();
    const QoSymbolImplClass* GetClass() const override { return GetClassRecord(); }
    void CopyFrom(const QoSymbolImpl&) override {}

    // Owns the document tree that was read; the writer edits it in place.
    std::shared_ptr<QoRDFSourceTree> document;
    int32_t hadRDFElement = 0;
};

class QoRDFNTStatementInfoImpl final : public QoRDFSourceInfoImplBase
{
public:
    QO_RDF_POOLED_OBJECT
    static const QoSymbolImplClass* GetClassRecord();
    const QoSymbolImplClass* GetClass() const override { return GetClassRecord(); }
    void CopyFrom(const QoSymbolImpl& source) override;

    QoSymbol comments;
    unsigned index = 0;
    unsigned line = 0;
};

class QoRDFNTRepositoryInfoImpl final : public QoRDFSourceInfoImplBase
{
public:
    static const QoSymbolImplClass* GetClassRecord();
    const QoSymbolImplClass* GetClass() const override { return GetClassRecord(); }
    void CopyFrom(const QoSymbolImpl&) override {}

    QoSymbol headerComments;
    QoSymbol trailingComments;
};

// Subject, predicate and object form codes of a statement's RDF/XML information.
enum : unsigned
{
    SUBJECT_FORM_NOT_OWN = 11,
    PREDICATE_FORM_NOT_OWN = 14,
    OBJECT_FORM_NOT_OWN = 15,
};
unsigned ObjectFormOfSubjectForm(unsigned subjectForm);
unsigned SubjectFormOfObjectForm(unsigned objectForm);

// Statement RDF/XML information. Each setter fills a null handle first; with unshare it first
// copies an object that other handles share, so that statements that hold it keep their values.
void SetStatementSubjectNode(QoSymbol& info, QoXMLData* node, bool unshare);
void SetStatementPredicateNode(QoSymbol& info, QoXMLData* node, bool unshare);
void SetStatementObjectNode(QoSymbol& info, QoXMLData* node, bool unshare);
void SetStatementSubjectForm(QoSymbol& info, unsigned code, bool unshare);
void SetStatementPredicateForm(QoSymbol& info, unsigned code, bool unshare);
void SetStatementObjectForm(QoSymbol& info, unsigned code, bool unshare);
void RecordStatementSubject(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                            bool unshare);
void RecordStatementPredicate(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                              bool unshare);
void RecordStatementPredicateForm(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                                  bool unshare);
void RecordStatementObject(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                           bool unshare);
void RecordStatementObjectForm(QoSymbol& info, const QoInfoset_InformationItem& item, unsigned code,
                               bool unshare);
// item may be null.
void SetObjectFromSubjectOf(QoSymbol& info, const QoSymbol& other, const QoInfoset_InformationItem* item,
                            bool unshare);
void SetSubjectFromObjectOf(QoSymbol& info, const QoSymbol& other, const QoInfoset_InformationItem* item,
                            bool unshare);
QoXMLData* GetStatementSubjectNode(const QoSymbol& info);
QoXMLData* GetStatementPredicateNode(const QoSymbol& info);
QoXMLData* GetStatementObjectNode(const QoSymbol& info);
unsigned GetStatementSubjectForm(const QoSymbol& info);
unsigned GetStatementPredicateForm(const QoSymbol& info);
unsigned GetStatementObjectForm(const QoSymbol& info);
QoXMLData* GetStatementSubjectElement(const QoSymbol& info);
QoXMLData* GetStatementInnermostNode(const QoSymbol& info);

// Resource RDF/XML information.
void ResetResourceInfo(QoSymbol& info);
unsigned RecordResourceNode(QoSymbol& info, QoXMLData* node, unsigned form, bool noDepth);
QoXMLData* GetResourceNode(const QoSymbol& info);
unsigned GetResourceDepth(const QoSymbol& info);
unsigned GetResourceForm(const QoSymbol& info);
QoXMLData* GetResourceElement(const QoSymbol& info);

// Repository RDF/XML information: it adopts the document tree (see QoRDFSourceTree).
void SetRepositoryDocument(QoSymbol& info, QoXMLData* root);
void SetHadRDFElement(QoSymbol& info, int32_t flag);
QoXMLData* GetRepositoryDocument(const QoSymbol& info);
int32_t GetHadRDFElement(const QoSymbol& info);

// N-Triples information.
void SetNTStatementIndex(QoSymbol& info, unsigned n);
void SetNTStatementLine(QoSymbol& info, unsigned n);
void SetNTStatementComments(QoSymbol& info, const QoSymbol& list);
unsigned GetNTStatementIndex(const QoSymbol& info);
unsigned GetNTStatementLine(const QoSymbol& info);
const QoSymbol& GetNTStatementComments(const QoSymbol& info);
void SetNTHeaderComments(QoSymbol& info, const QoSymbol& list);
void SetNTTrailingComments(QoSymbol& info, const QoSymbol& list);
const QoSymbol& GetNTHeaderComments(const QoSymbol& info);
const QoSymbol& GetNTTrailingComments(const QoSymbol& info);
