#pragma once

// What a validation run asks of the two validators that the entity pool lends: the DTD/XML 1.0
// validator and the XML Schema validator. The concrete validators derive from these bases; until
// they exist the pool has none to lend and a run goes on without them.

#include <cstdint>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoInfosetValidator;
class QoXMLData;
class QoXMLValidatorSymbolSpaceImpl;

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

protected:
    QoSymbol grammar;
    uint32_t runState = 0;
};
