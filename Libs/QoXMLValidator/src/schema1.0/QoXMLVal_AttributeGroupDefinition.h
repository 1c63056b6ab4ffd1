#pragma once

// Attribute group definitions, and references to them: a reference takes over the uses, contents
// and wildcard of the definition it names once resolved.

#include <vector>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"

class QoXMLVal_AttributeGroupDefinitionImpl final : public QoXMLVal_RedefinableImpl
{
public:
    QoXMLVal_AttributeGroupDefinitionImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                          QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_AttributeGroupDefinitionImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetAttributeGroupClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    const QoSymbol& GetComponentName() const override { return name; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override;
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CompleteDefinition() override { phaseFlags |= PhaseCompletedBase; }

    // Read from the element when the component is made: the release at a validator's reset comes
    // after the schema documents are gone.
    bool IsReference() const { return isReference; }
    // The members of contents that are references, in order, whose "ref" names (localName, ns),
    // searched through the references' own contents too.
    static void CollectSelfReferences(const QoSymbol& localName, const QoSymbol& ns,
                                      QoXMLVal_AttributeGroupDefinitionImpl* group, QoSymbol& out);
    // The uses of the group in document order, each the member of effective equal to it, once.
    static void CollectAttributeUses(QoXMLVal_AttributeGroupDefinitionImpl* group, std::vector<QoSymbol>& out,
                                     QoSymbol& listed, const QoSymbol& effective);

    static const QoSymbolImplClass* GetAttributeGroupClass();

    enum : uint8_t
    {
        ResolutionStarted = 1,
        ResolutionInProgress = 2,
        BeingResolved = 4,
    };

    QoSymbol attributeUses;
    QoSymbol contents; // vector of uses and references
    QoSymbol attributeWildcard;
    QoSymbol annotation;
    QoSymbol localWildcard;

private:
    bool isReference = false;
};

QoXMLVal_AttributeGroupDefinitionImpl* AsAttributeGroup(const QoSymbol& component);

// While one is open (on this thread), the checks of attribute group definitions share what they learn
// of the circles of references, so that the checks of a schema's definitions walk each list once in
// all; opening or closing one lets what was learnt go.
class QoXMLVal_AttributeGroupCheckScope
{
public:
    QoXMLVal_AttributeGroupCheckScope();
    ~QoXMLVal_AttributeGroupCheckScope();
    QoXMLVal_AttributeGroupCheckScope(const QoXMLVal_AttributeGroupCheckScope&) = delete;
    QoXMLVal_AttributeGroupCheckScope& operator=(const QoXMLVal_AttributeGroupCheckScope&) = delete;
};

QoSymbol CreateAttributeGroupDefinition(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                        QoXMLVal_SchemaValidator* validator);
