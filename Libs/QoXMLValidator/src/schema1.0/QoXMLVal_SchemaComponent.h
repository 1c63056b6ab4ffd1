#pragma once

// Handles of schema components whose operations tolerate a null handle: with a component they forward
// to it, without one they answer the neutral result (the empty symbol, null, 0 or false) and call
// nothing.

#include <cstdint>

#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLVal_SchemaComponentImpl;
class QoXMLVal_SchemaValidator;
class QoXMLVal_SimpleTypeDefinitionImpl;

class QoXMLVal_SchemaComponent : public QoSymbol
{
public:
    QoXMLVal_SchemaComponent() = default;
    QoXMLVal_SchemaComponent(const QoSymbol& other) : QoSymbol(other) {}

    // Null for a null handle or a value that is no schema component.
    QoXMLVal_SchemaComponentImpl* GetImpl() const;

    QoSymbol GetName() const;
    const QoSymbol& GetTargetNamespace() const;
    QoSymbol GetParent() const;
    QoSymbol GetSchema() const;
    // The schema given when the component was made.
    QoSymbol GetOwnerSchema() const;
    QoXMLData* GetDefinitionItem() const;
    bool IsResolved() const;
    bool IsTopLevel() const;
    void SetSchemaValidator(QoXMLVal_SchemaValidator* validator) const;
    bool HasParent() const;
    // Whether other is the parent or lies further up the parent chain; false at the top or when the
    // chain comes back on itself.
    bool IsBelow(const QoSymbol& other) const;
    void ReleaseReferences(const QoSymbol& requester) const;
    void ReadAttributes() const;
    void ResolveReferences() const;
    void PropagateMark(bool mark) const;
    void CheckRepresentationConstraints() const;
    void CompleteDefinition() const;
    // Nothing for an empty child.
    void AddChild(const QoSymbol& child) const;
    // Nothing for an empty container; a schema container makes the component a global one.
    void SetContainer(const QoSymbol& container) const;
};

class QoXMLVal_TypeDefinition : public QoXMLVal_SchemaComponent
{
public:
    using QoXMLVal_SchemaComponent::QoXMLVal_SchemaComponent;
    QoXMLVal_TypeDefinition() = default;

    QoSymbol GetBaseType() const;
    uint32_t GetFinal() const;
    bool IsDerivedFrom(const QoSymbol& localName, const QoSymbol& ns) const;
    bool IsValidlyDerivedFrom(const QoSymbol& base, uint32_t blocked, bool raise) const;

private:
    QoXMLVal_SimpleTypeDefinitionImpl* GetSimpleType() const;
};
