#pragma once

// Validation components: everything the validator builds out of a grammar (schema components, DTD
// declarations) and the entity that stands for one loaded document. Components are symbol
// implementations, so they live in symbol sets and lists, are found by name and are told apart by
// their class records ("ValidationComponent" with "entity", "XMLValidationComponent" and
// "SchemaComponent" below it).

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/xmldata/src/QoXMLDataIDTable.h"
#include "Libs/xmldata/src/QoXMLDataLocationPos.h"

class QoXMLData;
class QoXMLDataStore;
class QoXMLDataLocationList;
class QoXMLValidatorImpl;
class QoXMLValidatorSymbolSpaceImpl;

using QoXMLDataNodeVector = std::vector<QoXMLData*>;

class QoXMLVal_ValidationComponentImpl : public QoSymbolImpl
{
public:
    QoXMLVal_ValidationComponentImpl();
    QoXMLVal_ValidationComponentImpl(const QoXMLVal_ValidationComponentImpl&) = delete;
    QoXMLVal_ValidationComponentImpl& operator=(const QoXMLVal_ValidationComponentImpl&) = delete;
    ~QoXMLVal_ValidationComponentImpl() override = default;

    void CopyFrom(const QoSymbolImpl&) override {}
    const QoSymbolImplClass* GetClass() const override;
    QoSymbol& GetName(QoSymbol& out) const override;
    QoXMLData* GetXMLData() const override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    // The entity is not counted: it outlives the components of its document.
    virtual QoXMLVal_ValidationComponentImpl* SetEntity(const QoSymbol& entity);
    virtual QoXMLVal_ValidationComponentImpl* GetEntity() const;
    // Records the location of the component's node in the list (named by its document's location)
    // and answers the entry; no position when the component has no node.
    virtual QoXMLDataLocationPos& GetSourceLocation(QoXMLDataLocationPos& out,
                                                    QoXMLDataLocationList* list) const;
    // Append the nodes of a DTD or of an XML Schema document made from the grammar.
    virtual bool GenerateDTD(QoXMLDataNodeVector& out, QoXMLData* context, uint32_t options) = 0;
    virtual bool GenerateXMLSchema(QoXMLDataNodeVector& out, QoXMLData* target, QoXMLData* context) = 0;

    // The reference members of schema components (a particle's term, a declaration's type, a use's
    // value constraint, a type's content ...). A DTD component has none and answers the empty symbol.
    virtual const QoSymbol& GetReferencedComponent() const { return QoSymbol::GetEmpty(); }
    virtual const QoSymbol& GetSecondaryReference() const { return QoSymbol::GetEmpty(); }
    virtual const QoSymbol& GetContentReference() const { return QoSymbol::GetEmpty(); }
    // The effective total range of a particle's model group for the particle's occurrences; -1 is
    // unbounded. Nothing but a schema particle has one.
    virtual void ComputeEffectiveTotalRange(int32_t, int32_t, int32_t& minimum, int32_t& maximum) const
    {
        minimum = 0;
        maximum = 0;
    }

    uint64_t GetSequenceNumber() const noexcept { return sequenceNumber; }
    // The number the next component will receive.
    static uint64_t PeekNextSequenceNumber() noexcept;

    static const QoSymbolImplClass* GetValidationComponentClass();
    static const QoSymbolImplClass* GetXMLValidationComponentClass();
    static const QoSymbolImplClass* GetSchemaComponentClass();

protected:
    QoXMLVal_ValidationComponentImpl* entity = nullptr;

private:
    uint64_t sequenceNumber;
};

// The base of the DTD declaration components. What a declaration does with a node is the DTD
// validator's; here only what other subsystems reach through the handle.
class QoXMLVal_XMLValidationComponentImpl : public QoXMLVal_ValidationComponentImpl
{
public:
    const QoSymbolImplClass* GetClass() const override { return GetXMLValidationComponentClass(); }

    virtual void NoteNodeContext(QoXMLData* node) = 0;
    virtual bool ValidateNode(QoXMLData* node) = 0;
    virtual bool WriteDTDText(QoString& out, uint32_t options) = 0;
    virtual bool WriteSchemaText(QoString& out, uint32_t options) = 0;

    QoXMLValidatorImpl* validator = nullptr;
};

// The base of the schema components as far as the entity needs it: a schema breaks its cycles when
// the entity that holds it lets it go.
class QoXMLVal_SchemaComponentImpl : public QoXMLVal_ValidationComponentImpl
{
public:
    const QoSymbolImplClass* GetClass() const override { return GetSchemaComponentClass(); }
    virtual void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) = 0;
};

class QoXMLVal_entityImpl final : public QoXMLVal_ValidationComponentImpl
{
public:
    QoXMLVal_entityImpl();
    QoXMLVal_entityImpl(QoXMLData* root, const QoSymbol& baseURI);
    ~QoXMLVal_entityImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetEntityClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    QoXMLData* GetXMLData() const override { return rootNode; }
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    bool GenerateDTD(QoXMLDataNodeVector& out, QoXMLData* context, uint32_t options) override;
    bool GenerateXMLSchema(QoXMLDataNodeVector& out, QoXMLData* target, QoXMLData* context) override;
    virtual bool ValidateNode(QoXMLData*) { return true; }
    virtual void ProcessNode(QoXMLData*) {}
    virtual void SetMark(bool on) { mark = on; }

    static const QoSymbolImplClass* GetEntityClass();

    // Kinds the facade gives a document.
    enum : int32_t
    {
        KindXMLDocument = 1,
        KindDTD = 4,
        KindXMLSchema = 16,
    };

    QoSymbol xmlDeclaration;
    QoSymbol doctype;
    QoSymbol schema;
    QoSymbol grammar;
    QoSymbol referencedEntities;
    QoSymbol baseURI;
    QoSymbol documentURI;
    QoXMLData* rootNode = nullptr;
    int32_t kind = 0;
    uint64_t flags = 0;
    QoXMLValidatorSymbolSpaceImpl* symbolSpace = nullptr;
    QoXMLDataNodeVector namespaceNodes;
    uint64_t validationFlags = 0;
    QoXMLValidatorImpl* validator = nullptr;
    uint64_t dtdWord = 1;
    QoXMLDataIDTable infosetMap;
    QoXMLDataStore* privateStore = nullptr; // kept alive by the copies that live in it
    bool mark = false;

    void AddNamespaceNode(QoXMLData* node);
    void SetNamespaceNodes(const QoXMLDataNodeVector& nodes);
    void ClearNamespaceNodes();

private:
    void InitNamespaceNodes();
    QoXMLData* CopyIntoPrivateStore(const QoXMLData* node);
    // The grammar component that generation forwards to, or null.
    QoXMLVal_ValidationComponentImpl* GetGeneratingComponent() const;
};

// A handle of any validation component. Accessors on a null handle, or on one that holds a value of
// another class, answer null.
class QoXMLVal_ValidationComponent : public QoSymbol
{
public:
    using QoSymbol::QoSymbol;
    QoXMLVal_ValidationComponent() = default;
    QoXMLVal_ValidationComponent(const QoSymbol& other) : QoSymbol(other) {}

    QoXMLVal_ValidationComponentImpl* GetComponent() const;
    QoXMLVal_ValidationComponentImpl* GetEntity() const;
    void SetEntity(const QoSymbol& entity) const;
    bool GenerateDTD(QoXMLDataNodeVector& out, QoXMLData* context, uint32_t options) const;
};

class QoXMLVal_XMLValidationComponent : public QoSymbol
{
public:
    using QoSymbol::QoSymbol;
    QoXMLVal_XMLValidationComponent() = default;
    QoXMLVal_XMLValidationComponent(const QoSymbol& other) : QoSymbol(other) {}

    QoXMLVal_XMLValidationComponentImpl* GetComponent() const;
    QoXMLValidatorImpl* GetValidator() const;
    // Notes the node's context, then validates it; false for a null handle.
    bool ValidateNode(QoXMLData* node) const;
    bool WriteDTDText(QoString& out, uint32_t options) const;
    bool WriteSchemaText(QoString& out, uint32_t options) const;
};

class QoXMLVal_entity : public QoSymbol
{
public:
    using QoSymbol::QoSymbol;
    QoXMLVal_entity() = default;
    QoXMLVal_entity(const QoSymbol& other) : QoSymbol(other) {}

    static void Create(QoSymbol& out, QoXMLData* root, const QoSymbol& baseURI);
    // The entity, or null for a null handle or a value of another class.
    QoXMLVal_entityImpl* GetImpl() const;

    void AddReferencedEntity(const QoSymbol& entity);
    void SetKind(int32_t kind);
    int32_t GetKind() const;
    void AddFlags(uint64_t bits);
    QoRefHandle<QoXMLValidatorSymbolSpaceImpl> GetSymbolSpace() const;
    void SetSymbolSpace(QoXMLValidatorSymbolSpaceImpl* space);
    void SetValidator(QoXMLValidatorImpl* validator);
    void SetValidationFlags(uint64_t flags);
    void SetDTDWord(uint64_t word);
    void SetXMLDeclaration(const QoSymbol& component);
    void SetDoctype(const QoSymbol& component);
    void SetGrammar(const QoSymbol& component);
    // The old schema, when another, first lets go of its references to this entity.
    void SetSchema(const QoSymbol& schema);
    const QoXMLDataNodeVector& GetNamespaceNodes() const;
    void SetNamespaceNodes(const QoXMLDataNodeVector& nodes);
    void AddNamespaceNode(QoXMLData* node);
    void SetInfosetMap(const QoXMLDataIDTable& map);
    const QoXMLDataIDTable& GetInfosetMap() const;

    // The DOCTYPE of the component's entity; the null handle when either is missing.
    static const QoSymbol& GetDoctypeOfEntity(const QoSymbol& component);

private:
    QoXMLVal_entityImpl* Writable();
};

// A new XML declaration node for a generated document: version "1.0", encoding "UTF-8".
void MakeXMLDeclaration(QoXMLData*& out);

// The reference members read through any handle: the empty symbol (zero for the range) when the
// handle is null or holds no validation component.
const QoSymbol& GetReferencedComponent(const QoSymbol& component);
const QoSymbol& GetSecondaryReference(const QoSymbol& component);
const QoSymbol& GetContentReference(const QoSymbol& component);
void ComputeEffectiveTotalRange(const QoSymbol& particle, int32_t minOccurs, int32_t maxOccurs,
                                int32_t& minimum, int32_t& maximum);
