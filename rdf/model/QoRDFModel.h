#pragma once

// The RDF graph of one document: statements, resources (URI resources and blank nodes), literals
// and statement parts, each a reference-counted symbol. Every resource holds the statements whose
// subject it is, ordered by predicate URI; that per-subject set is the primary storage of the graph.
//
// Handles are one pointer. Setters change the object in place (every handle sees the change); a
// setter applied to a null handle first makes a default object. Each setter that takes an undo step
// records there the action that restores the present state before it changes anything.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <typeinfo>

#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "rdf/model/QoRDFModelPool.h"

class QoRDFRepository;
class QoRDFUndoStep;
class QoXSDatatype;
class QoRDFStatementImpl;
class QoRDFResourceImpl;
class QoRDFLiteralImpl;
class QoRDFStatementPartImpl;
class QoRDFStatementIterator;

class QoRDFResource;

namespace qordf_detail
{
// The implementation when it is exactly of class Impl, else null. The model's implementation
// classes are final and alone in answering their class records, so the object's dynamic type
// answers the class test without a call. A class's type record is mostly one object in a program,
// so comparing the records' addresses answers in place; the library's comparison by name covers
// the rest.
template <class Impl> [[gnu::always_inline]] inline Impl* ExactImpl(QoSymbolImpl* impl)
{
    if (!impl)
        return nullptr;
    const std::type_info& type = typeid(*impl);
    return &type == &typeid(Impl) || type == typeid(Impl) ? static_cast<Impl*>(impl) : nullptr;
}
} // namespace qordf_detail

class QoRDFStatement : public QoSymbol
{
public:
    QoRDFStatement() = default;
    // A statement handle over any symbol: one that holds a resource serves as a search key.
    explicit QoRDFStatement(const QoSymbol& symbol) : QoSymbol(symbol) {}

    // Flag bits.
    enum : uint8_t
    {
        F_INSERTED = 0x01,
        F_HELD_FOR_UNDO = 0x02,
        F_SUBJECT_CHANGED = 0x04,
        F_MOVED_BY_MERGE = 0x08,
        F_PREDICATE_CHANGED = 0x10,
        F_OBJECT_CHANGED = 0x20,
        F_SYNTAX_MARK = 0x40,
    };
    // Object kinds.
    enum : int32_t
    {
        OBJECT_NONE = 1,
        OBJECT_LITERAL = 3,
        OBJECT_RESOURCE = 4,
    };

    QoRDFStatementImpl* GetImpl() const;

    QoRDFResource GetSubject() const;
    QoRDFResource GetPredicate() const;
    const QoSymbol& GetObject() const;
    QoRDFResource GetObjectResource() const;
    QoRDFResource GetObjectIfResource() const;
    int32_t GetObjectKind() const;
    // 2 for an rdf:XMLLiteral object, else the object kind.
    int32_t GetObjectCategory() const;
    QoSymbol GetObjectText() const;
    const QoSymbol& GetSourceInfo() const;
    const QoSymbol& GetDocument() const;

    uint8_t GetFlags() const;
    bool IsInserted() const { return (GetFlags() & F_INSERTED) != 0; }
    bool IsHeldForUndo() const { return (GetFlags() & F_HELD_FOR_UNDO) != 0; }
    bool IsSubjectChangedFlag() const { return (GetFlags() & F_SUBJECT_CHANGED) != 0; }
    bool IsMovedByMerge() const { return (GetFlags() & F_MOVED_BY_MERGE) != 0; }
    bool IsPredicateChangedFlag() const { return (GetFlags() & F_PREDICATE_CHANGED) != 0; }
    bool IsObjectChangedFlag() const { return (GetFlags() & F_OBJECT_CHANGED) != 0; }
    bool GetSyntaxMark() const { return (GetFlags() & F_SYNTAX_MARK) != 0; }
    // The change flags as undo records them: bit 0 flag 3, bit 1 flag 2, bit 2 flag 4, bit 3 flag 5.
    uint8_t GetChangeBits() const;

    bool IsSubjectSideChanged() const;
    bool IsPredicateSideChanged() const;
    bool IsObjectSideChanged() const;
    // Read from a document other than its subject's repository's main document.
    bool IsFromOtherDocument() const;

    // Simple setters, never recorded.
    void SetSourceInfo(const QoSymbol& info);
    void SetDocument(const QoSymbol& document);
    void SetInserted(bool on) { SetFlag(F_INSERTED, on); }
    void SetHeldForUndo(bool on) { SetFlag(F_HELD_FOR_UNDO, on); }
    void SetSubjectChangedFlag(bool on) { SetFlag(F_SUBJECT_CHANGED, on); }
    void SetMovedByMerge(bool on) { SetFlag(F_MOVED_BY_MERGE, on); }
    void SetPredicateChangedFlag(bool on) { SetFlag(F_PREDICATE_CHANGED, on); }
    void SetObjectChangedFlag(bool on) { SetFlag(F_OBJECT_CHANGED, on); }
    void SetSyntaxMark(bool on) { SetFlag(F_SYNTAX_MARK, on); }
    void SetChangeBits(uint8_t bits);

    // Recorded setters. SetSubject is refused (false) for an inserted statement.
    bool SetSubject(const QoRDFResource& subject, QoRDFUndoStep* step = nullptr, bool mark = false);
    void MoveToSubject(const QoRDFResource& subject, QoRDFStatementIterator* position, QoRDFUndoStep* step,
                       bool mark);
    void SetPredicate(const QoRDFResource& predicate, QoRDFUndoStep* step = nullptr,
                      QoRDFStatementIterator* position = nullptr);
    void SetObjectLiteral(const QoSymbol& literal, QoRDFUndoStep* step = nullptr);
    void SetObjectResource(const QoRDFResource& resource, QoRDFUndoStep* step = nullptr);
    void SetObjectXMLLiteral(const QoSymbol& text, QoRDFUndoStep* step = nullptr);
    void ClearObject(QoRDFUndoStep* step = nullptr);

    static const QoSymbolImplClass* GetClassRecord();

private:
    QoRDFStatementImpl* Writable();
    void SetFlag(uint8_t bit, bool on);
    void SetObject(int32_t kind, const QoSymbol& object, QoRDFUndoStep* step);
};

// Statements ordered by the URI of their predicate only; a handle that holds a resource stands for
// itself as predicate, so a resource can be the key of a look-up.
// Orders two URI texts by their UTF-16 units as QoSymbol::Compare does (a symbol that is not a
// string counts as the empty text), passing over the start that URIs of one namespace share
// several units at a time.
int QoRDFCompareURIText(const QoSymbol& a, const QoSymbol& b);
// The units of a URI symbol; the empty text for one that is not a string.
void QoRDFURITextOf(const QoSymbol& uri, const char16_t*& text, size_t& length);

template <> struct std::less<QoRDFStatement>
{
    bool operator()(const QoRDFStatement& a, const QoRDFStatement& b) const;
};

// Its nodes come from the model pool: a model holds two per statement.
using QoRDFStatementSet =
    std::multiset<QoRDFStatement, std::less<QoRDFStatement>, QoRDFPoolAllocator<QoRDFStatement>>;

constexpr uint32_t QO_RDF_MANY_OBJECT_USES = 255;

class QoRDFResource : public QoSymbol
{
public:
    QoRDFResource() = default;
    // A new URI resource (kind 2); null for an empty text.
    explicit QoRDFResource(const char16_t* uri);
    // The resource a symbol holds; null when it holds something else.
    static QoRDFResource Of(const QoSymbol& symbol);
    // A new URI resource from a URI symbol; null for an empty one.
    static QoRDFResource FromURI(const QoSymbol& uri);

    enum : int32_t
    {
        KIND_FRESH = 1,
        KIND_URI = 2,
        KIND_ANONYMOUS = 3,
        KIND_NODE_ID = 4,
    };
    // Status A bits.
    enum : uint8_t
    {
        S_DEFINED_BY_ID = 0x01,
        S_CONTAINER_MEMBERSHIP = 0x02,
        S_TOP_LEVEL = 0x04,
        S_HELD_FOR_UNDO = 0x08,
        S_URI_CHANGED = 0x10,
        S_STATEMENTS_CHANGED = 0x20,
        S_TYPED_INDIVIDUAL = 0x40,
        S_MARK = 0x80,
    };

    QoRDFResourceImpl* GetImpl() const;

    const QoSymbol& GetURI() const;
    int32_t GetKind() const;
    QoRDFRepository* GetRepository() const;
    const QoSymbol& GetSourceInfo() const;
    uint32_t GetTypeFlags() const;
    uint8_t GetStatusA() const;
    uint8_t GetStatusB() const;
    bool IsDefinedByID() const { return (GetStatusA() & S_DEFINED_BY_ID) != 0; }
    bool IsContainerMembershipProperty() const { return (GetStatusA() & S_CONTAINER_MEMBERSHIP) != 0; }
    bool IsTopLevel() const { return (GetStatusA() & S_TOP_LEVEL) != 0; }
    bool IsHeldForUndo() const { return (GetStatusA() & S_HELD_FOR_UNDO) != 0; }
    bool IsURIChanged() const { return (GetStatusA() & S_URI_CHANGED) != 0; }
    bool IsStatementsChanged() const { return (GetStatusA() & S_STATEMENTS_CHANGED) != 0; }
    bool IsTypedIndividual() const { return (GetStatusA() & S_TYPED_INDIVIDUAL) != 0; }
    bool IsMarked() const { return (GetStatusA() & S_MARK) != 0; }
    // Working bit 0 to 4 of the serialisers.
    bool GetWorkBit(int bit) const { return bit >= 0 && bit < 5 && ((GetStatusB() >> bit) & 1) != 0; }
    // Bit 1 the URI changed, bit 0 the statement set changed.
    uint8_t GetSaveBits() const;

    bool HasStatements() const;
    // How many statements, inserted or not, hold the resource as object: exact below
    // QO_RDF_MANY_OBJECT_USES, at least that many otherwise.
    uint32_t GetObjectUses() const;
    // The first of the statements, inserted or not, that hold the resource as object; the others
    // follow through their nextUse. In no particular order.
    const QoRDFStatementImpl* GetFirstObjectUse() const;
    const QoRDFStatementSet& GetStatements() const;
    QoRDFStatementIterator StatementsBegin() const;
    QoRDFStatementIterator StatementsEnd() const;
    // The element that holds exactly this statement object, walking from the start.
    QoRDFStatementIterator FindStatement(const QoRDFStatement& statement) const;
    QoSymbol GetNodeID() const;
    uint64_t GetBlankNodeNumber() const;
    bool IsClassDescription() const;

    void SetSourceInfo(const QoSymbol& info);
    void SetTypeFlags(uint32_t flags);
    void SetStatusA(uint8_t bit, bool on);
    void SetDefinedByID(bool on) { SetStatusA(S_DEFINED_BY_ID, on); }
    void SetTopLevel(bool on) { SetStatusA(S_TOP_LEVEL, on); }
    void SetHeldForUndo(bool on) { SetStatusA(S_HELD_FOR_UNDO, on); }
    void SetURIChanged(bool on) { SetStatusA(S_URI_CHANGED, on); }
    void SetStatementsChanged(bool on) { SetStatusA(S_STATEMENTS_CHANGED, on); }
    void SetTypedIndividual(bool on) { SetStatusA(S_TYPED_INDIVIDUAL, on); }
    void SetMarked(bool on) { SetStatusA(S_MARK, on); }
    void SetWorkBit(int bit, bool on);
    void ClearMarks();
    void MergeStatus(const QoRDFResource& other);
    void SetSaveBits(uint8_t bits);
    // The repository sets and clears its own pointer when it registers or drops the resource.
    void SetRepository(QoRDFRepository* repository);

    // Recorded edits of the statement set and the name.
    bool InsertStatement(const QoRDFStatement& statement, QoRDFStatementIterator* position = nullptr,
                         QoRDFUndoStep* step = nullptr);
    bool RemoveStatement(QoRDFStatementIterator& position, QoRDFUndoStep* step = nullptr,
                         QoRDFStatement* removed = nullptr);
    bool SetURI(int32_t kind, const char16_t* uri, QoRDFUndoStep* step = nullptr);
    bool SetURI(int32_t kind, const QoSymbol& uri, QoRDFUndoStep* step = nullptr);
    bool SetURIText(const char16_t* uri, QoRDFUndoStep* step = nullptr);
    bool SetURISymbol(const QoSymbol& uri, QoRDFUndoStep* step = nullptr);
    // Names the resource as a blank node with a fresh temporary name (unique in the repository).
    void MakeAnonymous(QoRDFRepository* repository, QoRDFUndoStep* step = nullptr);
    bool MakeAnonymousNumbered(uint64_t number, QoRDFUndoStep* step = nullptr);
    bool SetNodeID(const QoSymbol& nodeID, QoRDFUndoStep* step = nullptr);
    bool SetNodeIDInDocument(const QoSymbol& nodeID, uint32_t documentNumber);

    // Delete options and report bits.
    enum : uint32_t
    {
        DELETE_OWN_STATEMENTS = 1,
        DELETE_AS_PREDICATE = 2,
        DELETE_AS_OBJECT = 4,
        DELETE_KEEP_REGISTERED = 8,
    };
    // Removes the resource as far as the options allow; answers what it left in place.
    uint32_t Delete(uint32_t options, QoRDFUndoStep* step = nullptr);

    static const QoSymbolImplClass* GetClassRecord();

private:
    friend class QoRDFStatement;
    QoRDFResourceImpl* Writable();
    // The symbol form re-sorts the statements whose predicate the resource is.
    bool SetURIFull(int32_t kind, const QoSymbol& uri, QoRDFUndoStep* step, bool asPredicate);
};

// A position in one resource's statement set; it keeps the resource alive.
class QoRDFStatementIterator
{
public:
    QoRDFStatementIterator() = default;
    QoRDFStatementIterator(const QoRDFResource& resource_, QoRDFStatementSet::const_iterator at_)
        : resource(resource_), at(at_)
    {
    }

    bool IsEmpty() const { return resource.IsNull(); }
    const QoRDFResource& GetResource() const { return resource; }
    QoRDFStatementSet::const_iterator Get() const { return at; }
    bool IsEnd() const;
    const QoRDFStatement& operator*() const { return *at; }
    const QoRDFStatement* operator->() const { return &*at; }
    QoRDFStatementIterator& operator++()
    {
        ++at;
        return *this;
    }
    bool operator==(const QoRDFStatementIterator& other) const
    {
        return resource.IsSame(other.resource) && (resource.IsNull() || at == other.at);
    }

private:
    QoRDFResource resource;
    QoRDFStatementSet::const_iterator at{};
};

class QoRDFLiteral : public QoSymbol
{
public:
    QoRDFLiteral() = default;
    // The literal a symbol holds; null when it holds something else.
    static QoRDFLiteral Of(const QoSymbol& symbol);
    // Null when all three are empty; a datatype wins over a language.
    static QoRDFLiteral Create(const QoSymbol& text, const QoSymbol& datatype, const QoSymbol& language);

    enum : int32_t
    {
        KIND_PLAIN = 0,
        KIND_LANGUAGE = 1,
        KIND_TYPED = 2,
    };

    QoRDFLiteralImpl* GetImpl() const;
    const QoSymbol& GetText() const;
    int32_t GetKind() const;
    QoSymbol GetLanguage() const;
    QoSymbol GetDatatype() const;
    // The language or the datatype, whichever the literal holds.
    const QoSymbol& GetLanguageOrDatatype() const;
    const QoXSDatatype* GetXSDDatatype() const;
    QoRDFRepository* GetRepository() const;
    bool IsChanged() const;

    void SetRepository(QoRDFRepository* repository);
    void SetChanged(bool on);
    void SetText(const QoSymbol& text, QoRDFUndoStep* step = nullptr);
    void SetDatatype(const QoSymbol& datatype, QoRDFUndoStep* step = nullptr);
    void SetLanguage(const QoSymbol& language, QoRDFUndoStep* step = nullptr);

    static const QoSymbolImplClass* GetClassRecord();

private:
    QoRDFLiteralImpl* Writable();
    void RecordLanguageOrDatatype(QoRDFUndoStep* step);
};

// A statement seen from one side (0 subject, 1 predicate, 2 object), for links to that side.
class QoRDFStatementPart
{
public:
    static QoSymbol Create(const QoRDFStatement& statement, int32_t side);
    static QoRDFStatement GetStatement(const QoSymbol& part);
    static int32_t GetSide(const QoSymbol& part);
    static QoSymbol GetSideValue(const QoSymbol& part);
    static const QoSymbolImplClass* GetClassRecord();
};

class QoRDFStatementImpl final : public QoSymbolImpl
{
public:
    QO_RDF_POOLED_OBJECT
    QoRDFStatementImpl() = default;
    // Never copied: the object-use count of its object counts each statement once.
    QoRDFStatementImpl(const QoRDFStatementImpl&) = delete;
    QoRDFStatementImpl& operator=(const QoRDFStatementImpl&) = delete;
    ~QoRDFStatementImpl() override;
    void CopyFrom(const QoSymbolImpl&) override {}
    const QoSymbolImplClass* GetClass() const override { return QoRDFStatement::GetClassRecord(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    int32_t objectKind = QoRDFStatement::OBJECT_NONE;
    uint8_t flags = 0;
    // In the predicate index of its subject's repository, at indexPosition once merged there.
    bool indexed = false;
    QoRDFResource subject;
    QoRDFResource predicate;
    QoSymbol object;
    QoSymbol sourceInfo;
    QoSymbol document;
    // Where the statement stands in the predicate index, so that leaving it takes no walk along
    // the run of its predicate.
    QoRDFStatementSet::const_iterator indexPosition{};
    // The other statements whose object is the same resource, so that the statements naming a
    // resource are found without a walk over the graph (see QoRDFResourceImpl::firstUse).
    QoRDFStatementImpl* previousUse = nullptr;
    QoRDFStatementImpl* nextUse = nullptr;
};

class QoRDFResourceImpl final : public QoSymbolImpl, public QoRDFStatementSet
{
public:
    QO_RDF_POOLED_OBJECT
    ~QoRDFResourceImpl() override;
    void CopyFrom(const QoSymbolImpl&) override {}
    const QoSymbolImplClass* GetClass() const override { return QoRDFResource::GetClassRecord(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    // Pointers first, then the small fields packed behind them: 104 bytes.
    QoSymbol uri;
    QoRDFRepository* repository = nullptr;
    QoSymbol sourceInfo;
    uint32_t typeFlags = 0;
    int8_t kind = QoRDFResource::KIND_FRESH;
    // The statements that hold the resource as object, counted up to QO_RDF_MANY_OBJECT_USES, where
    // the count stays: a count below it is exact, so 0 answers "nothing names it" without a walk.
    uint8_t objectUses = 0;
    uint8_t statusA = 0;
    uint8_t statusB = 0;
    // The statements, inserted or not, that hold the resource as object, linked through their
    // previousUse and nextUse; the most recent first.
    QoRDFStatementImpl* firstUse = nullptr;
};

class QoRDFLiteralImpl final : public QoSymbolImpl
{
public:
    QO_RDF_POOLED_OBJECT
    QoRDFLiteralImpl();
    ~QoRDFLiteralImpl() override;
    void CopyFrom(const QoSymbolImpl&) override {}
    const QoSymbolImplClass* GetClass() const override { return QoRDFLiteral::GetClassRecord(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    // Makes the datatype value anew from the datatype URI (none outside the XML Schema namespace).
    void BindDatatype();

    QoSymbol text;
    QoSymbol languageOrDatatype;
    int32_t kind = QoRDFLiteral::KIND_PLAIN;
    uint8_t flags = 0;
    std::unique_ptr<QoXSDatatype> datatypeValue;
    QoRDFRepository* repository = nullptr;
};

class QoRDFStatementPartImpl : public QoSymbolImpl
{
public:
    void CopyFrom(const QoSymbolImpl&) override {}
    const QoSymbolImplClass* GetClass() const override { return QoRDFStatementPart::GetClassRecord(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    uint64_t GetHash() const override { return 0; }
    bool Equals(const QoSymbol&) const override { return false; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    QoRDFStatement statement;
    int32_t side = 1;
};

// The model's handles answer their implementation at nearly every step of a load, a check and a
// grid refill: always inline, a look at the object's dynamic type.
[[gnu::always_inline]] inline QoRDFStatementImpl* QoRDFStatement::GetImpl() const
{
    return qordf_detail::ExactImpl<QoRDFStatementImpl>(GetPointer());
}

[[gnu::always_inline]] inline QoRDFResourceImpl* QoRDFResource::GetImpl() const
{
    return qordf_detail::ExactImpl<QoRDFResourceImpl>(GetPointer());
}

[[gnu::always_inline]] inline QoRDFLiteralImpl* QoRDFLiteral::GetImpl() const
{
    return qordf_detail::ExactImpl<QoRDFLiteralImpl>(GetPointer());
}
