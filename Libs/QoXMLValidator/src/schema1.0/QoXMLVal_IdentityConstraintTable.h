#pragma once

// Identity-constraint evaluation over an instance: the key sequences of the elements a constraint's
// selector picks, the per-element tables they are entered into and propagated through, and the path
// stack that the instance walk drives element by element (scopes, selections, field values).

#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_XPathExpression.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImpl.h"

class QoXMLData;
class QoXSDatatype;
class QoXMLVal_SchemaValidator_1_0;
class QoXMLVal_SimpleTypeDefinitionImpl;

// One key sequence: a value per field of the definition, each with the type it was read as.
class QoXMLVal_KeySequenceImpl final : public QoSymbolImpl
{
public:
    struct Field
    {
        // The value's canonical text in the field's type.
        QoSymbol value;
        // The simple type of the matched node; set once the field has matched.
        QoSymbol type;
        QoXMLData* node = nullptr;
        // The value as its primitive type writes it: fields of two types that compare equal agree on it.
        uint64_t valueHash = 0;
    };

    // The fields in one array, held in the sequence itself up to two: most keys have one or two, and a
    // million of them then cost a million allocations, not two million.
    class FieldArray
    {
    public:
        explicit FieldArray(size_t fieldCount)
            : heap(fieldCount > std::size(inlined) ? new Field[fieldCount] : nullptr), count(fieldCount)
        {
        }
        FieldArray(const FieldArray&) = delete;
        FieldArray& operator=(const FieldArray&) = delete;
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        Field* begin() { return heap ? heap.get() : inlined; }
        Field* end() { return begin() + count; }
        const Field* begin() const { return heap ? heap.get() : inlined; }
        const Field* end() const { return begin() + count; }
        Field& operator[](size_t i) { return begin()[i]; }
        const Field& operator[](size_t i) const { return begin()[i]; }
        const Field& front() const { return *begin(); }

    private:
        std::unique_ptr<Field[]> heap;
        Field inlined[2];
        size_t count;
    };

    explicit QoXMLVal_KeySequenceImpl(size_t count) : fields(count) {}

    void CopyFrom(const QoSymbolImpl&) override {}
    const QoSymbolImplClass* GetClass() const override { return GetKeySequenceClass(); }
    QoSymbol& GetName(QoSymbol& out) const override { return GetValueText(out); }
    // Every field's value takes part, compared the way Equals compares it.
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    // The values one after the other.
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    static const QoSymbolImplClass* GetKeySequenceClass();
    // Whether two values compare equal as their types define it.
    static bool FieldsEqual(const Field& a, const Field& b);

    FieldArray fields;
    // The element the selector picked, whose fields these are: where a failure of the sequence is
    // reported.
    QoXMLData* selected = nullptr;
};

// The entries of one table in the order they were entered, found by value through an open-addressed
// index beside them. Each entry's hash is kept, so that a probe reads an entry only when the hashes
// agree and growing the index reads none: a million keys cost one slot and one hash each.
class QoXMLVal_KeySequenceTable
{
public:
    // The stored entry equal to the symbol (an entry's own Equals decides, as in a symbol set); null
    // when there is none.
    const QoSymbol* Find(const QoSymbol& probe) const { return Find(probe, probe.GetHash()); }
    // Enters the symbol unless an equal one is there: the entry that stands, and whether it is new.
    std::pair<const QoSymbol*, bool> Insert(const QoSymbol& entry);
    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    std::vector<QoSymbol>::const_iterator begin() const { return entries.begin(); }
    std::vector<QoSymbol>::const_iterator end() const { return entries.end(); }

private:
    const QoSymbol* Find(const QoSymbol& probe, uint64_t hash) const;
    void Grow();
    // The first slot to try: the top bits of the hash times a large odd number, so that hashes that
    // differ in any of their bits spread over the slots.
    size_t Home(uint64_t hash) const { return static_cast<size_t>((hash * 0x9e3779b97f4a7c15ULL) >> shift); }

    std::vector<QoSymbol> entries;
    std::vector<uint64_t> hashes;
    // Per slot the entry's position plus one; 0 marks a free slot. Its size is a power of two, at
    // least twice the entries.
    std::vector<uint32_t> slots;
    // 64 less the number of bits of a slot's position.
    unsigned shift = 64;
};

// The table of one definition at one element: the key sequences the element's own selector picked,
// and those its descendants' tables passed up.
class QoXMLVal_IdentityConstraintBindingImpl final : public QoSymbolImpl
{
public:
    QoXMLVal_IdentityConstraintBindingImpl() = default;
    explicit QoXMLVal_IdentityConstraintBindingImpl(const QoSymbol& definitionComponent)
        : definition(definitionComponent)
    {
    }

    void CopyFrom(const QoSymbolImpl& source) override;
    const QoSymbolImplClass* GetClass() const override { return GetBindingClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    uint64_t GetHash() const override;
    // Equal to its definition, and to another table of the same definition.
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override
    {
        out = QoSymbol();
        return out;
    }
    uint64_t GetCount() const override { return 1; }

    static const QoSymbolImplClass* GetBindingClass();

    QoSymbol definition;
    QoXMLVal_KeySequenceTable ownEntries;
    QoXMLVal_KeySequenceTable propagatedEntries;
};

// A key sequence that came up from a descendant, with the last one that met it from elsewhere.
class QoXMLVal_IdentityConstraintBindingPropagatedImpl final : public QoSymbolImpl
{
public:
    QoXMLVal_IdentityConstraintBindingPropagatedImpl() = default;
    explicit QoXMLVal_IdentityConstraintBindingPropagatedImpl(const QoSymbol& key) : keySequence(key) {}

    void CopyFrom(const QoSymbolImpl& source) override;
    const QoSymbolImplClass* GetClass() const override { return GetPropagatedClass(); }
    QoSymbol& GetName(QoSymbol& out) const override { return keySequence.GetName(out); }
    uint64_t GetHash() const override { return keySequence.GetHash(); }
    // Compares key sequences: another entry's, or the other side itself.
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    uint64_t GetCount() const override { return 1; }

    static const QoSymbolImplClass* GetPropagatedClass();

    QoSymbol keySequence;
    QoSymbol conflict;
};

namespace QoXMLVal_IdentityTables
{
QoSymbol CreateTable(const QoSymbol& definition);
// The key sequence when it was new in the own entries; the empty symbol when an equal one was there.
QoSymbol InsertKeySequence(const QoSymbol& table, const QoSymbol& keySequence);
void MergeIntoParent(const QoSymbol& parentTable, const QoSymbol& childTable);
// Found among the own entries, or among the propagated ones without a conflict. A conflicting entry
// met on the way is handed out.
bool FindForKeyref(const QoSymbol& keyTable, const QoSymbol& keySequence, QoSymbol& conflict);
QoSymbol WrapAsPropagated(const QoSymbol& entry);
// The table of the definition in a set of tables, inserted empty when missing.
QoSymbol FindOrInsert(QoSymbol& tables, const QoSymbol& definition);
} // namespace QoXMLVal_IdentityTables

// The constraints in force while an instance is walked. The walk calls, per element: PushScope for each
// definition of the element's declaration, StartElement, OfferNode for the element and its attributes
// once their types are known, then the children, then EndElement. Errors are thrown as records of
// cvc-identity-constraint.
class QoXMLVal_XPathStack
{
public:
    explicit QoXMLVal_XPathStack(QoXMLVal_SchemaValidator_1_0* validator);
    ~QoXMLVal_XPathStack();
    QoXMLVal_XPathStack(const QoXMLVal_XPathStack&) = delete;
    QoXMLVal_XPathStack& operator=(const QoXMLVal_XPathStack&) = delete;

    void Clear();
    // Trades what the two walks hold, so that a walk begun inside another leaves it as it was.
    void Swap(QoXMLVal_XPathStack& other);
    bool IsEmpty() const { return scopes.empty() && selections.empty(); }
    void PushScope(const QoSymbol& definition, QoXMLData* element);
    // Most elements lie in no constraint's scope: they leave the stack untouched, with no call made.
    void StartElement(QoXMLData* element)
    {
        if (!scopes.empty())
            MatchSelectors(element);
    }
    // text: the node's value as validation read it (the element's value or default, the attribute's
    // value); memberType: the member of a union type that took it, when known.
    void OfferNode(QoXMLData* node, const QoSymbol& type, const QoSymbol& declaration, const QoSymbol& text,
                   const QoSymbol& memberType);
    // An attribute that the element's record supplies from a default, absent from the tree.
    void OfferDefaultedAttribute(QoXMLData* element, const char16_t* localName, const char16_t* ns,
                                 const QoSymbol& type, const QoSymbol& text);
    // Whether a field of a selection open now may take an attribute of that local name: one that none
    // may take need not be offered.
    bool MayTakeAttribute(std::u16string_view localName) const;
    void EndElement(QoXMLData* element);
    // The element's table set once it ended (then forgotten here); the empty symbol when it has none.
    QoSymbol TakeTable(QoXMLData* element);

private:
    // The name tests of a definition's selector and fields, made once per definition and walk.
    struct DefinitionTests
    {
        // Holds the expressions whose texts the tests read.
        QoSymbol definition;
        QoXMLVal_XPathNameTest selector;
        std::vector<QoXMLVal_XPathNameTest> fields;
        // The field paths, one per field of the key sequence.
        std::vector<const QoXMLVal_XPathExpression*> paths;
    };
    struct Scope
    {
        QoXMLData* element;
        QoSymbol definition;
        const QoXMLVal_XPathExpression* selector;
        const DefinitionTests* tests;
    };
    struct Selection
    {
        QoXMLData* selected;
        QoXMLData* scope;
        QoSymbol definition;
        QoSymbol keySequence;
        // The definition's field paths, one per field of the key sequence.
        const std::vector<const QoXMLVal_XPathExpression*>* paths;
        const DefinitionTests* tests;
    };

    const DefinitionTests& TestsOf(const QoSymbol& definition);

    void MatchSelectors(QoXMLData* element);
    void StartSelection(const QoSymbol& definition, QoXMLData* scope, QoXMLData* selected);
    void OfferMatched(const std::vector<std::pair<size_t, size_t>>& matches, QoXMLData* node, QoXMLData* at,
                      const QoSymbol& type, const QoSymbol& declaration, const QoSymbol& text,
                      const QoSymbol& memberType);
    QoSymbol& TableOf(QoXMLData* element) { return tables[element]; }
    // The canonical text of the text as a value of the built-in type code (the datatype's own or a
    // base of it), read by one value object per built-in type for the whole walk; the empty symbol
    // when the text is no such value.
    QoSymbol CanonicalValue(const QoXSDatatype& datatype, int code, const QoSymbol& text);

    std::vector<Scope> scopes;
    std::vector<Selection> selections;
    std::unordered_map<const QoXMLData*, QoSymbol> tables;
    std::unordered_map<const QoXMLData*, QoSymbol> finished;
    std::unordered_map<int, std::unique_ptr<QoXSDatatype>> valueReaders;
    // The (selection, field) pairs a node matched, kept for the next node's call.
    std::vector<std::pair<size_t, size_t>> matchScratch;
    std::unordered_map<const QoSymbolImpl*, std::unique_ptr<DefinitionTests>> definitionTests;
    // Emptied at the start of each call that matches paths.
    QoXMLVal_XPathNamespaceMemo namespaces;
    QoXMLVal_SchemaValidator_1_0* owner;
};
