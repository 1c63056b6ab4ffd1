#pragma once

// Complex type definitions as far as reading and resolving go: the simpleContent, complexContent,
// restriction and extension children, the particle, attribute uses, attribute group references,
// anyAttribute and the simple type of simple content are read, filed and resolved, so that the
// declarations inside a type resolve and the schema for schemas' anyType exists.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"

class QoXMLVal_ComplexTypeDefinitionImpl final : public QoXMLVal_TypeDefinitionImpl
{
public:
    QoXMLVal_ComplexTypeDefinitionImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                       QoXMLVal_SchemaValidator_1_0* validator);
    ~QoXMLVal_ComplexTypeDefinitionImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetComplexTypeClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    const QoSymbol& GetComponentName() const override { return name; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override;
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    // Content automata come later; an "all" group of the content fills its element table here.
    void CompleteDefinition() override;

    bool IsAnyType() const;
    bool IsMixed() const { return (flags & FlagMixed) != 0; }
    bool IsAbstract() const { return (flags & FlagAbstract) != 0; }
    bool HasComplexContent() const { return (flags & FlagComplexContent) != 0; }
    uint32_t GetDerivationMethod() const { return derivationMethod; }
    uint32_t GetBlock() const { return block; }
    const QoSymbol& GetBaseType() const { return baseType; }
    // Type derivation OK (Complex), least form: the base chain reaches base and no method on the way
    // is blocked by the set or by a base's final.
    bool IsValidlyDerivedFrom(const QoSymbol& base, uint32_t blocking) const;

    static bool IsXSIAttributeName(const char16_t* localName);
    static const QoSymbolImplClass* GetComplexTypeClass();

    enum : uint8_t
    {
        FlagAbstract = 1,
        FlagMixed = 2,
        FlagComplexContent = 4,
    };

    uint32_t derivationMethod = 0;
    uint8_t flags = FlagComplexContent;
    std::vector<QoSymbol> localAttributeUses; // uses and group references, prohibited ones not
    QoSymbol attributeUses;
    QoSymbol attributeWildcard;
    QoSymbol localWildcard;
    QoSymbol contentType; // a particle, a simple type or empty
    QoSymbol explicitParticle;
    QoSymbol simpleTypeChild;
    QoSymbol simpleContentType;
    uint32_t block = 0;
    std::vector<QoSymbol> annotations;
    QoSymbol prohibitedUses;
    std::vector<QoSymbol> prohibitedUseList;
    QoSymbol mixedText;
    QoXMLData* baseAttribute = nullptr;
    QoSymbol baseType;
    uint32_t final = 0;
    bool hasContentChild = false;
    bool hasDerivationChild = false;

private:
    void ReadComplexContent(QoXMLData* element);
    void ReadRestriction(QoXMLData* element, bool implicit);
    void ReadExtension(QoXMLData* element);
    void ReadSimpleContent(QoXMLData* element);
    void ReadSimpleContentRestriction(QoXMLData* element);
    void ResolveBaseType();
    void ComputeContentType();
    [[noreturn]] void Raise(int32_t kind, const char16_t* clause, const QoSymbol& value, int line,
                            QoXMLData* at = nullptr) const;
};

QoXMLVal_ComplexTypeDefinitionImpl* AsComplexType(const QoSymbol& component);

QoSymbol CreateComplexTypeDefinition(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                     QoXMLVal_SchemaValidator_1_0* validator);
