#pragma once

// What a validation run asks of the two validators that the entity pool lends: the DTD/XML 1.0
// validator and the XML Schema validator. The concrete validators derive from these bases; until
// they exist the pool has none to lend and a run goes on without them.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoInfosetValidator;
class QoXMLData;
class QoXMLValidatorSymbolSpaceImpl;
class QoXMLVal_SchemaValidator_1_0;

class QoXMLVal_XMLValidatorBase : public QoXMLValidatorImpl
{
public:
    using QoXMLValidatorImpl::QoXMLValidatorImpl;

    int GetKind() const override { return 1; }
    // Validates the node with the run's flag word; errors unwind as records.
    virtual void ValidateNode(QoXMLData* node, uint32_t runFlags) = 0;
    // The DOCTYPE component made from the declarations the validator read for the node.
    virtual QoSymbol MakeDoctype(QoXMLData* node) = 0;
    // The declarations the content pass checks against (a DOCTYPE component), or none.
    virtual void SetDeclarations(const QoSymbol& doctype) = 0;
    virtual void ClearDeclarations() = 0;
    // The infoset of a document node; the empty item for any other node.
    virtual QoInfoset_InformationItem BuildInfoset(QoXMLData* node, bool flag) = 0;
    // What the node's store calls back while the infoset is used; null when none.
    virtual QoInfosetValidator* GetInfosetCallback() { return nullptr; }

    uint64_t GetDTDWord() const noexcept { return dtdWord; }
    void SetDTDWord(uint64_t word) noexcept { dtdWord = word; }

protected:
    uint64_t dtdWord = 1;
};

class QoXMLVal_SchemaValidator : public QoXMLValidatorImpl
{
public:
    using QoXMLValidatorImpl::QoXMLValidatorImpl;

    int GetKind() const override { return 2; }
    // The validator as the XML Schema 1.0 one, or null: the answer of a cast, without its walk
    // through the class hierarchy.
    virtual QoXMLVal_SchemaValidator_1_0* AsSchemaValidator10() { return nullptr; }
    // Validates an instance from its document element.
    virtual void ValidateDocument(QoXMLData* element, uint32_t runFlags) = 0;
    // Loads the document element as a schema document in the phases the flags select; the schema
    // component made so far is in schema also when an error unwinds.
    virtual void LoadSchemaDocument(QoSymbol& schema, QoXMLData* element, uint32_t runFlags) = 0;
    // The schema registered in the space for the namespace, or the null symbol.
    virtual QoSymbol FindRegisteredSchema(const QoSymbol& targetNamespace,
                                          QoXMLValidatorSymbolSpaceImpl* space) = 0;
    virtual void RegisterSchema(const QoSymbol& schema, QoXMLValidatorSymbolSpaceImpl* space,
                                bool replace) = 0;
    virtual QoSymbol GetTargetNamespace(const QoSymbol& schema) = 0;
    // Marks the document entities of the space as kept.
    virtual void MarkSymbolSpaceEntities(QoXMLValidatorSymbolSpaceImpl* space) = 0;

    const QoSymbol& GetGrammar() const noexcept { return grammar; }
    void SetGrammar(const QoSymbol& schema) { grammar = schema; }
    uint32_t GetRunState() const noexcept { return runState; }
    void SetRunState(uint32_t state) noexcept { runState = state; }

    // Flag bits of the schema validator's word.
    static constexpr uint32_t FlagKeepListedDocuments = 0x20;  // a document added again stays
    static constexpr uint32_t FlagRegisterMetadata = 0x80000;  // ids and annotations registered
    static constexpr uint32_t FlagUnimportedVisible = 0x40000; // any namespace visible, loaded on demand

    // --- namespace schemas in symbol spaces ---
    // The grammar of the namespace (the no-namespace one for a null one) in the space, made when the
    // space has none.
    QoSymbol FindNamespaceSchema(const QoSymbol& ns, QoSymbol& space);
    // Adds the document to the grammar of its target namespace in the space.
    void AddSchemaDocument(const QoSymbol& document, QoSymbol& space, bool replace);
    // Every grammar of the space, sub-spaces included, forgets the documents of the URIs.
    static void ForgetDocuments(const QoSymbol& space, const QoSymbol& uris);
    // Like FindNamespaceSchema, never making anything; the null symbol when there is none.
    static QoSymbol FindSpaceSchema(const QoSymbol& ns, const QoSymbol& space);
    // The document of the namespace's grammar in the space whose entity lies where the node's tree
    // was loaded from; the null symbol when none.
    QoSymbol FindDocumentSchema(const QoSymbol& ns, const QoSymbol& space, QoXMLData* node) const;
    // Mode 1 marks the entities of the space as kept; mode 2 moves the unmarked ones into collected.
    // "/unresolved" is never entered.
    static void MarkSpace(QoSymbol& space, int mode, QoSymbol* collected);
    // The XML Schema anyType of the owner's root space; the empty symbol when not loaded.
    QoSymbol GetAnyType() const;

    // --- schema documents by location ---
    // The document a schemaLocation names: a relative location is mapped through the store's
    // catalog and resolved against base; then the store looks every location up in its catalog, by
    // the namespace first and by the address after, so that a web address with an entry loads from
    // its local copy. The loaded document's base URI becomes the location as written, resolved
    // against documentBase. Null when nothing loads or the document is empty, with errorKind, when
    // given, the file error's kind; loadedLocation receives the facade's location of the document.
    static QoXMLData* LoadSchemaDocument(const QoSymbol& ns, const QoSymbol& location, const QoSymbol& base,
                                         const QoSymbol& documentBase, QoSymbol& loadedLocation,
                                         QoXMLValidator* facade, bool registerDocument,
                                         QoXMLData* referencingNode, int* errorKind = nullptr);
    // The schema read from the document: the one being read ("/unresolved") unless the document was
    // parsed again since, else the grammar a nested run loads for it. Null when none; an error that
    // the nested run recorded ends the step with an abort record.
    QoSymbol GetSchemaForDocument(QoXMLValidator* facade, QoXMLData* document, const QoSymbol& ns,
                                  uint32_t runFlags);
    // Assesses the attributes and children of an element that no declaration governs: those with a
    // top-level declaration are validated against it, elements of a namespace with a grammar but no
    // declaration are walked in turn, the rest are passed by.
    void AssessLax(QoXMLData* element);
    // Hands one child item of validated content on: mode 2 validates an element against the
    // declaration, mode 1 passes the item by.
    void AssessItem(QoXMLData* item, const QoSymbol& declaration, int mode);

    // --- schema metadata (only with FlagRegisterMetadata) ---
    using MetadataPair = std::pair<const void*, const void*>;
    // The raw text of the item's unqualified id attribute, when it has one.
    static void RegisterIdMetadata(QoXMLValidatorImpl* validator, QoXMLData* item, const MetadataPair& pair,
                                   std::initializer_list<uint32_t> codes);
    static void RegisterAnnotationMetadata(QoXMLValidatorImpl* validator, const QoSymbol& component,
                                           const MetadataPair& pair, std::initializer_list<uint32_t> codes);
    // Context codes of the metadata.
    static constexpr uint32_t MetadataInInclude = 0x800000;
    static constexpr uint32_t MetadataInImport = 0x1000000;
    static constexpr uint32_t MetadataInRedefine = 0x2000000;

    // The component a redefining definition replaces while it resolves its own references.
    const QoSymbol& GetRedefinedComponent() const noexcept { return redefinedComponent; }
    void SetRedefinedComponent(const QoSymbol& component) { redefinedComponent = component; }
    const QoSymbol& GetCurrentComponent() const noexcept { return currentComponent; }
    // The particle under test as the whole content model of a complex type or group definition (the
    // only place an "all" group may stand); null when none.
    const QoSymbol& GetOutermostParticle() const noexcept { return outermostParticle; }
    void SetOutermostParticle(const QoSymbol& particle) { outermostParticle = particle; }
    void SetCurrentComponent(const QoSymbol& component) { currentComponent = component; }

protected:
    // What lax assessment does with an item that a top-level declaration governs; the declaration
    // kinds come with their components, so by default there is nothing to check against.
    virtual void ValidateAttributeWithDeclaration(QoXMLData* /*attribute*/, const QoSymbol& /*declaration*/)
    {
    }
    virtual void ValidateElementWithDeclaration(QoXMLData* /*element*/, const QoSymbol& /*declaration*/,
                                                int /*mode*/)
    {
    }

    QoSymbol grammar;
    uint32_t runState = 0;
    QoSymbol redefinedComponent;
    QoSymbol currentComponent;
    QoSymbol outermostParticle;
};
