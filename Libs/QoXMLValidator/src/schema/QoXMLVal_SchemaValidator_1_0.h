#pragma once

// The XML Schema 1.0 validator as far as schema documents of simple types go: the component factory,
// the built-in schema for schemas read from its own document, the loading phases over a schema, and
// QName look-up across a grammar's schemas and the built-ins. A schema document is one schema
// component with its global components in tables by symbol space.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;

enum WhiteSpaceMode : int
{
    WhiteSpacePreserve = 0,
    WhiteSpaceReplace = 1,
    WhiteSpaceCollapse = 2,
};

// replace: tab, line feed and carriage return become spaces; collapse: also runs of spaces become
// one and leading and trailing ones go.
QoSymbol NormalizeWhiteSpace(const QoSymbol& value, int mode);

// An attribute's value as the information set has it (references replaced, white space characters as
// spaces); the empty symbol when the element has no such attribute.
QoSymbol ReadAttributeValue(const QoXMLData* element, const char16_t* localName);
QoSymbol AttributeValueText(QoXMLData* attribute);

// Symbol spaces of a schema's tables.
enum SchemaSymbolSpace : int
{
    SymbolSpaceTypes = 1,
    SymbolSpaceNotations = 6,
};

class QoXMLVal_SchemaImpl final : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_SchemaImpl(QoXMLData* element, QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_SchemaImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetSchemaClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    bool Equals(const QoSymbol& other) const override;
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    bool CanReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) const override;
    void ReadAttributes() override;
    void OnAddChild(const QoSymbol& child) override;
    QoXMLVal_SchemaComponentImpl* GetSchema() const override;
    const QoSymbol& GetTargetNamespace() const override { return targetNamespace; }
    const QoSymbol& GetDocumentURI() const override { return documentURI; }

    // The global component of the space by local name; the empty symbol when there is none.
    const QoSymbol& Find(int space, const char16_t* localName) const;
    // A component read inside a definition of a kind not built yet; it is resolved and checked with
    // the globals but found by no name.
    void AddLocalComponent(const QoSymbol& component);
    // Every component the schema read, globals and their descendants' owners alike, in order.
    const std::vector<QoSymbol>& GetGlobals() const { return globals; }

    static const QoSymbolImplClass* GetSchemaClass();

    QoSymbol targetNamespace;
    QoSymbol documentURI;
    uint32_t finalDefault = 0;
    bool finalDefaultStated = false;
    QoSymbol finalDefaultText;

private:
    std::map<std::pair<int, std::u16string>, QoSymbol> tables;
    std::vector<QoSymbol> globals;
};

class QoXMLVal_SchemaValidator_1_0 : public QoXMLVal_SchemaValidator
{
public:
    QoXMLVal_SchemaValidator_1_0(QoXMLValidator* owner, const QoSymbol& entity);
    ~QoXMLVal_SchemaValidator_1_0() override;

    void Reset() override;
    QoXMLData* ReparseNode(QoXMLData*) override { return nullptr; }
    QoXMLData* ReparseText(const QoSymbol&, QoXMLData*, bool) override { return nullptr; }
    QoXMLData* GetCurrentNode() const override { return currentNode; }
    const QoSymbol& GetVersion() const override;
    void ValidateDocument(QoXMLData*, uint32_t) override {}
    void LoadSchemaDocument(QoSymbol& schema, QoXMLData* element, uint32_t runFlags) override;
    QoSymbol FindRegisteredSchema(const QoSymbol& targetNamespace,
                                  QoXMLValidatorSymbolSpaceImpl* space) override;
    void RegisterSchema(const QoSymbol& schema, QoXMLValidatorSymbolSpaceImpl* space, bool replace) override;
    QoSymbol GetTargetNamespace(const QoSymbol& schema) override;
    void MarkSymbolSpaceEntities(QoXMLValidatorSymbolSpaceImpl*) override {}

    // The component of a schema-vocabulary element within the schema; kinds not built yet answer
    // the empty symbol.
    QoSymbol CreateComponent(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema);
    // Reads the schema for schemas from its document (once per validator).
    bool LoadBuiltInSchemas(QoXMLData* schemaForSchemas);
    const QoSymbol& GetBuiltInSchema() const { return builtInSchema; }
    // The global component called (localName, namespace) in the space: the schema's own tables, the
    // grammar's other schemas, then the built-ins. Raises src-resolve when asked to and nothing is
    // found; else answers the empty symbol.
    QoSymbol LookUpQName(QoXMLVal_SchemaComponentImpl* schema, QoXMLData* reference,
                         const QoSymbol& localName, const QoSymbol& ns, int space, bool raise);
    // Splits a QName text read on the node's element into (local name, namespace); false when the
    // prefix is not bound.
    static bool ResolveQNameValue(const QoSymbol& text, QoXMLData* node, QoSymbol& localName, QoSymbol& ns);

    // The namespace bindings an instance value's QName prefixes resolve through; none by default.
    const char16_t* LookUpInstancePrefix(const char16_t* prefix) const;
    void SetInstanceNamespaceContext(QoXMLData* element) { instanceContext = element; }
    QoXMLData* GetInstanceNamespaceContext() const { return instanceContext; }

    // The marker a component left when it met itself while resolving.
    QoSymbol circularReference;

private:
    void ReadNestedSimpleTypes(QoXMLVal_SchemaImpl& schema);

    QoSymbol builtInSchema;
    std::vector<QoSymbol> loadedSchemas; // by load order: a grammar's documents
    QoXMLData* currentNode = nullptr;
    QoXMLData* instanceContext = nullptr;
};
