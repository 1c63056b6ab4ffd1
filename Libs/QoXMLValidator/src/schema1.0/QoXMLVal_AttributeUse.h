#pragma once

// Attribute uses: one xs:attribute inside a complex type or an attribute group. A use holds the use
// (optional, required, prohibited), the value constraint it adds, and its declaration: one it makes
// on the same element, or the top-level declaration its "ref" names.

#include <cstdint>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"

class QoXMLVal_AttributeUseImpl final : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_AttributeUseImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                              QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_AttributeUseImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetAttributeUseClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    const QoSymbol& GetComponentName() const override;
    const QoSymbol& GetTargetNamespace() const override;
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void ResolveReferences() override;
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CheckComponentConstraints() override;
    void CompleteDefinition() override { phaseFlags |= PhaseCompletedBase; }

    QoXMLVal_AttributeDeclarationImpl* GetDeclaration() const
    {
        return AsAttributeDeclaration(attributeDeclaration);
    }
    bool IsRequired() const { return use == UseRequired; }
    // cvc-au: the attribute's value against the use's fixed value; raises.
    bool CheckFixedValue(QoXMLData* attribute);

    static const QoSymbolImplClass* GetAttributeUseClass();

    uint32_t use = 0;
    QoSymbol attributeDeclaration;
    QoSymbol valueConstraint;
    // The schema for schemas names xml:lang, which it imports; until imports are read that
    // reference stays open there (and only there).
    bool unresolvedImport = false;
};

QoXMLVal_AttributeUseImpl* AsAttributeUse(const QoSymbol& component);

QoSymbol CreateAttributeUse(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                            QoXMLVal_SchemaValidator* validator);
