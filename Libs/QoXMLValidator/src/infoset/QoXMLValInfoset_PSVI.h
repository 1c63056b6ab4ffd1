#pragma once

// Post-validation records: what schema validation found for one element or attribute node (the
// governing declaration, the type definition, the member type of a union, the validated value, the
// nil flag, the identity-constraint tables and, on one element, the ID table of the validation). A
// record is a symbol kept on the node (QoXMLData::GetPostValidation); writers change it in place.
//
// The component properties keep the schema documents they come from alive in the node's store: each
// component set with a node item counts once more for its document there, each replaced one once less.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValIDTable.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoXMLDataStore;

class QoXMLValInfoset_PSVIImpl : public QoSymbolImpl
{
public:
    // The origin of a node that was in the document and of an attribute that validation added.
    static constexpr int32_t OriginSpecified = 10005;
    static constexpr int32_t OriginDefaulted = 10006;
    // What an integer property of an unknown id reads.
    static constexpr int32_t NoIntProperty = 10000;

    // Every element and attribute of a validated document has a record: they are kept in the tree's
    // fixed-block pools, without a heap header each.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;

    QoXMLValInfoset_PSVIImpl() = default;
    ~QoXMLValInfoset_PSVIImpl() override { delete FindRare(); }
    QoXMLValInfoset_PSVIImpl(const QoXMLValInfoset_PSVIImpl&) = delete;
    QoXMLValInfoset_PSVIImpl& operator=(const QoXMLValInfoset_PSVIImpl&) = delete;

    // Records are written in place and never copied on write.
    void CopyFrom(const QoSymbolImpl&) override {}
    QoXMLData* GetXMLData() const override { return nullptr; }
    uint64_t GetHash() const override { return 0; }
    bool Equals(const QoSymbol& other) const override { return other.GetPointer() == this; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    virtual int32_t GetIntProperty(int32_t id) const = 0;
    virtual bool GetFlagProperty(int32_t id) const = 0;
    // The shared empty symbol for an unknown id.
    virtual const QoSymbol& GetProperty(int32_t id) const;
    virtual void SetIntProperty(int32_t id, int32_t value) = 0;
    virtual void SetFlagProperty(int32_t id, bool value) = 0;
    // A component property set with a node item moves one reference in the item's store from the old
    // component's schema document to the new one's. Unknown ids change nothing.
    virtual void SetProperty(int32_t id, const QoSymbol& value, const QoInfoset_InformationItem& item);
    virtual QoXMLValIDTable& GetIdTable() = 0;

    // A component property of a record that has none set yet, as SetProperty sets it with a node item
    // of the store (null: none): declaration 0, type definition 1, member type definition 2.
    void SetFirstComponent(int slot, const QoSymbol& component, QoXMLDataStore* store);
    // The declaration (null: left as it is) and the type definition of such a record, as
    // SetFirstComponent sets them one after the other without a store: the documents are written once.
    void SetFirstDeclarationAndType(const QoSymbol& declarationComponent, const QoSymbol& typeComponent);

    // perDocument references in the store for the schema document of each component property that
    // is set. Defined in line beside the functions that attach records, its only callers.
    inline void AddSchemaReferences(QoXMLDataStore* store, uint64_t perDocument = 1) const;
    void ReleaseSchemaReferences(QoXMLDataStore* store) const;

    static const QoSymbolImplClass* GetPSVIClass();

protected:
    // What few records have, made when first written: the member type definition of a union's value
    // with its schema document, the type definition's schema document where it is neither the
    // declaration's nor none, an origin other than OriginSpecified (and, on an element, what its
    // class adds). A record that has one keeps both of its schema documents there.
    struct Rare
    {
        virtual ~Rare() = default;
        QoSymbol memberTypeDefinition;
        QoReferenceCounted* memberDocument = nullptr;
        QoReferenceCounted* declarationDocument = nullptr;
        QoReferenceCounted* typeDocument = nullptr;
        int32_t origin = OriginSpecified;
    };

    // The field of a symbol property id, and whether it holds a component; null for an unknown id,
    // and, unless create, for a field of the rarely used record while there is none.
    virtual QoSymbol* FindProperty(int32_t id, bool& isComponent, bool create) = 0;
    virtual Rare* NewRare() const { return new Rare; }
    Rare& GetRare();
    // GetRare's making of the record, out of line: most callers find one or need none.
    [[gnu::noinline]] Rare& MakeRare();
    Rare* FindRare() const
    {
        return (documents & RareHeld) != 0 ? reinterpret_cast<Rare*>(documents & ~WordBits) : nullptr;
    }
    bool HasRare() const noexcept { return (documents & RareHeld) != 0; }

    QoSymbol declaration;
    QoSymbol value;
    QoSymbol typeDefinition;

private:
    // The schema documents of declaration (slot 0), typeDefinition (1) and the member type (2), taken
    // when each was set: the references go back to them even after the components' schema has gone.
    // The word holds the declaration's; its low bits tell where the type definition's is: the same
    // document (nearly every record) or none (a built-in type), and whether the origin is
    // OriginDefaulted (a defaulted attribute) rather than OriginSpecified. A record with a rarely used
    // record holds that record's address in the word instead, marked RareHeld, and both documents and
    // the origin there.
    static constexpr uintptr_t TypeDocumentNone = 1;
    static constexpr uintptr_t OriginDefaultedBit = 2;
    static constexpr uintptr_t RareHeld = 4;
    static constexpr uintptr_t WordBits = 7;
    uintptr_t documents = 0;
    QoReferenceCounted* DeclarationDocument() const
    {
        if (const Rare* held = FindRare())
            return held->declarationDocument;
        return reinterpret_cast<QoReferenceCounted*>(documents & ~WordBits);
    }
    QoReferenceCounted* TypeDocument() const
    {
        if (const Rare* held = FindRare())
            return held->typeDocument;
        return (documents & TypeDocumentNone) != 0 ? nullptr : DeclarationDocument();
    }
    QoReferenceCounted* MemberDocument() const
    {
        const Rare* held = FindRare();
        return held != nullptr ? held->memberDocument : nullptr;
    }
    int DocumentSlot(const QoSymbol* field) const;
    // AddSchemaReferences of a record whose components are not all from the declaration's document.
    void AddSeparateSchemaReferences(QoXMLDataStore* store, uint64_t perDocument) const;
    QoReferenceCounted* DocumentOfSlot(int slot) const;
    void SetDocuments(QoReferenceCounted* declarationDocument, QoReferenceCounted* typeDocument);
    void SetDocumentOfSlot(int slot, QoReferenceCounted* document);

protected:
    int32_t GetOrigin() const
    {
        if (const Rare* held = FindRare())
            return held->origin;
        return (documents & OriginDefaultedBit) != 0 ? OriginDefaulted : OriginSpecified;
    }
    void SetOrigin(int32_t newValue)
    {
        if (HasRare())
            GetRare().origin = newValue;
        else if (newValue == OriginSpecified)
            documents &= ~OriginDefaultedBit;
        else if (newValue == OriginDefaulted)
            documents |= OriginDefaultedBit;
        else
            GetRare().origin = newValue;
    }
};

class QoXMLValInfoset_ElementPSVIImpl final : public QoXMLValInfoset_PSVIImpl
{
public:
    enum : int32_t
    {
        PropertyNil = 0,
        PropertyOrigin = 1,
        PropertyDeclaration = 2,
        PropertyValue = 3,
        PropertyTypeDefinition = 4,
        PropertyMemberTypeDefinition = 5,
        PropertyIdentityConstraintTable = 6,
    };

    const QoSymbolImplClass* GetClass() const override { return GetElementPSVIClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;

    int32_t GetIntProperty(int32_t id) const override;
    bool GetFlagProperty(int32_t id) const override;
    void SetIntProperty(int32_t id, int32_t value) override;
    void SetFlagProperty(int32_t id, bool value) override;
    QoXMLValIDTable& GetIdTable() override
    {
        ElementRare& rare = GetElementRare();
        if (!rare.idTable)
            rare.idTable = std::make_unique<QoXMLValIDTable>();
        return *rare.idTable;
    }
    // Records of the attributes that the schema supplied (origin 10006): they never enter the tree,
    // so that validation leaves what the document writes unchanged. Their declarations name them.
    const std::vector<QoSymbol>& GetDefaultedAttributes() const;
    void SetDefaultedAttributes(std::vector<QoSymbol>&& records);

    static const QoSymbolImplClass* GetElementPSVIClass();
    static const QoSymbolImplClass* GetClassObject() { return GetElementPSVIClass(); }

private:
    // What few elements have: the nil flag set, the ID table (on the element a validation starts at),
    // defaulted attributes and the tables of identity constraints (only where the schema declares some).
    struct ElementRare : Rare
    {
        bool nil = false;
        // Only the element a validation starts at has one: an element with a defaulted attribute
        // does not carry an empty table.
        std::unique_ptr<QoXMLValIDTable> idTable;
        std::vector<QoSymbol> defaultedAttributes;
        QoSymbol identityConstraintTable;
    };

    QoSymbol* FindProperty(int32_t id, bool& isComponent, bool create) override;
    Rare* NewRare() const override { return new ElementRare; }
    ElementRare& GetElementRare() { return static_cast<ElementRare&>(GetRare()); }
    const ElementRare* FindElementRare() const { return static_cast<const ElementRare*>(FindRare()); }
};

class QoXMLValInfoset_AttributePSVIImpl final : public QoXMLValInfoset_PSVIImpl
{
public:
    enum : int32_t
    {
        PropertyOrigin = 0,
        PropertyDeclaration = 1,
        PropertyValue = 2,
        PropertyTypeDefinition = 3,
        PropertyMemberTypeDefinition = 4,
    };

    const QoSymbolImplClass* GetClass() const override { return GetAttributePSVIClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;

    int32_t GetIntProperty(int32_t id) const override;
    bool GetFlagProperty(int32_t) const override { return false; }
    void SetIntProperty(int32_t id, int32_t value) override;
    void SetFlagProperty(int32_t, bool) override {}
    // Attributes have no ID table: one shared empty table.
    QoXMLValIDTable& GetIdTable() override;

    static const QoSymbolImplClass* GetAttributePSVIClass();
    static const QoSymbolImplClass* GetClassObject() { return GetAttributePSVIClass(); }

private:
    QoSymbol* FindProperty(int32_t id, bool& isComponent, bool create) override;
};

namespace qovalidator_detail
{
struct DocumentMemoTable;

// While one is in force on the thread, the schema document of each component given to a record is
// looked up once: for the span of a validation run, whose grammar stays as it is. One made while
// another is in force changes nothing.
class SchemaDocumentMemo
{
public:
    SchemaDocumentMemo();
    ~SchemaDocumentMemo();
    SchemaDocumentMemo(const SchemaDocumentMemo&) = delete;
    SchemaDocumentMemo& operator=(const SchemaDocumentMemo&) = delete;

private:
    DocumentMemoTable* table = nullptr;
};
} // namespace qovalidator_detail

// The record attached to the item's node; the null symbol for the null item or a node without one.
QoSymbol& GetElementPSVI(QoSymbol& out, const QoInfoset_InformationItem& item);
QoSymbol& GetAttributePSVI(QoSymbol& out, const QoInfoset_InformationItem& item);
// Attaches the record to the item's node, replacing the one there: the new record's schema documents
// gain a reference in the node's store, the old one's lose one. Nothing for the null item.
void AttachPSVI(const QoInfoset_InformationItem& item, const QoSymbol& record);
// AttachPSVI of a record known to be one (impl is its pointer) to the node. setHere: the record is
// fresh and its components were set without a store (SetFirstComponent with null); they are counted
// here for that as well, as if they had been set with the node's item.
void AttachRecord(QoXMLData* node, const QoSymbol& record, const QoXMLValInfoset_PSVIImpl* impl,
                  bool setHere = false);
// Detaches the record of the item's node; deep also those of all its descendants.
void ResetPSVI(const QoInfoset_InformationItem& item, bool deep);

// These make the symbol hold a record of the class they write (a new one when it is null) and write
// it; a symbol that holds something else is left alone.
void SetElementPSVIFlag(QoSymbol& record, int32_t id, bool value);
void SetElementPSVIProperty(QoSymbol& record, int32_t id, const QoSymbol& value,
                            const QoInfoset_InformationItem& item);
// The record's ID table; a shared empty table when the symbol holds something else.
QoXMLValIDTable& GetElementPSVIIdTable(QoSymbol& record);
void SetAttributePSVIInt(QoSymbol& record, int32_t id, int32_t value);
void SetAttributePSVIProperty(QoSymbol& record, int32_t id, const QoSymbol& value,
                              const QoInfoset_InformationItem& item);
