#pragma once

// Validation components: everything the validator builds out of a grammar (schema components, DTD
// declarations) and the entity that stands for one loaded document. Components are symbol
// implementations, so they live in symbol sets and lists, are found by name and are told apart by
// their class records ("ValidationComponent" with "entity", "XMLValidationComponent" and
// "SchemaComponent" below it).

#include <cstdint>
#include <memory>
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
class QoXMLVal_SchemaValidator;

using QoXMLDataNodeVector = std::vector<QoXMLData*>;

// A counted handle to an implementation that lives already (QoSymbol's own constructor from a
// pointer adopts it without a reference); the empty symbol for null.
inline QoSymbol HoldSymbol(QoSymbolImpl* impl)
{
    QoSymbol held;
    if (impl)
        held = impl;
    return held;
}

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

    // Whether the component's own entity field names the entity (compared, never followed).
    bool NamesEntity(const QoXMLVal_ValidationComponentImpl* candidate) const noexcept
    {
        return entity == candidate;
    }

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

// The base of every schema component: the defining element, the owning schema and validator, the
// name with its NCName test, the parent relation and the phase flags of the construction protocol
// (load, resolve, mark, check, complete), each phase run at most once. A schema breaks the cycles
// between its components when the entity that holds it lets it go.
class QoXMLVal_SchemaComponentImpl : public QoXMLVal_ValidationComponentImpl
{
public:
    QoXMLVal_SchemaComponentImpl() = default;
    QoXMLVal_SchemaComponentImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                 QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_SchemaComponentImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetSchemaComponentClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    QoXMLData* GetXMLData() const override { return node; }
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override { return GetName(out); }
    QoXMLVal_ValidationComponentImpl* SetEntity(const QoSymbol& entity) override;
    QoXMLVal_ValidationComponentImpl* GetEntity() const override;
    bool GenerateDTD(QoXMLDataNodeVector&, QoXMLData*, uint32_t) override { return false; }
    bool GenerateXMLSchema(QoXMLDataNodeVector& out, QoXMLData* target, QoXMLData* context) override;

    // Each class first asks CanReleaseReferences, then sets PhaseReleased and lets go.
    virtual void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) = 0;
    virtual bool CanReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) const;
    // Fills target's base part; each class's own CopyTo calls it first.
    virtual void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema);

    // --- construction protocol ---
    // Attributes, then children; re-arms resolution and marking.
    void Load();
    virtual void ReadAttributes() {}
    virtual void ReadChildren();
    virtual void ResolveReferences() {}
    virtual void PropagateMark(bool) {}
    virtual void CheckRepresentationConstraints() {}
    virtual void CheckComponentConstraints() {}
    virtual void CompleteDefinition() {}
    virtual void FinishDefinition() {}
    void AddChild(const QoSymbol& child);
    virtual void OnAddChild(const QoSymbol&) {}

    // --- relations ---
    // The parent once resolution has started; the empty symbol before.
    QoSymbol GetParent() const;
    void ClearParent() { parent = nullptr; }
    virtual void SetParent(const QoSymbol& parentComponent);
    // The owning schema: the schema field while no parent is visible, else the parent's schema.
    virtual QoXMLVal_SchemaComponentImpl* GetSchema() const;
    virtual const QoSymbol& GetComponentName() const { return QoSymbol::GetEmpty(); }
    virtual const QoSymbol& GetTargetNamespace() const;
    virtual const QoSymbol& GetDocumentURI() const;
    bool IsGlobal() const { return (phaseFlags & PhaseGlobal) != 0; }

    // The NCName value of a name attribute's text (collapsed); the empty symbol for an empty text.
    // Raises kind 53 with the clause "NCName" when the text is no NCName.
    static QoSymbol CheckNCName(const QoXMLVal_SchemaComponentImpl* component, const char16_t* text,
                                QoXMLData* attribute);

    enum : uint8_t
    {
        StateResolved = 1,
        PhaseChecked = 1,
        PhaseMarked = 2,
        PhaseCompletedBase = 4,
        PhaseFinished = 8,
        PhaseReleased = 0x10,
        PhaseGlobal = 0x20,
    };

    QoXMLVal_SchemaValidator* validator = nullptr;
    QoXMLData* node = nullptr;
    QoXMLVal_SchemaComponentImpl* schema = nullptr;
    QoXMLVal_SchemaComponentImpl* definingSchema = nullptr;
    QoSymbol name;
    QoXMLVal_SchemaComponentImpl* parent = nullptr;
    QoXMLVal_SchemaComponentImpl* copySource = nullptr;
    uint8_t stateFlags = 0;
    uint8_t phaseFlags = 0;
    // How many entities hold the component as their schema or grammar. A validator's reset lets go
    // of the schemas it read, but not of those an entity still answers from.
    uint32_t entityHolds = 0;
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
    // Not counted (the space holds the entity); read it through GetLiveSymbolSpace, which answers
    // null once the space has ended.
    QoXMLValidatorSymbolSpaceImpl* symbolSpace = nullptr;
    std::weak_ptr<const void> symbolSpaceLife;
    QoXMLDataNodeVector namespaceNodes;
    uint64_t validationFlags = 0;
    QoXMLValidatorImpl* validator = nullptr;
    uint64_t dtdWord = 1;
    QoXMLDataIDTable infosetMap;
    QoXMLDataStore* privateStore = nullptr; // kept alive by the copies that live in it
    bool mark = false;

    QoXMLValidatorSymbolSpaceImpl* GetLiveSymbolSpace() const
    {
        return symbolSpaceLife.expired() ? nullptr : symbolSpace;
    }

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
