#pragma once

// Attribute declarations: one component per top-level xs:attribute, and one per local xs:attribute
// without "ref", made by its attribute use. The built-in declarations of xsi:nil and xsi:type are of
// the subclass for the XML Schema instance namespace.

#include <cstdint>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;

enum AttributeUseKind : uint32_t
{
    UseOptional = 0x40000,
    UseProhibited = 0x80000,
    UseRequired = 0x100000,
};

extern const char16_t* const XMLSchemaInstanceNamespaceText;

class QoXMLVal_AttributeDeclarationImpl : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_AttributeDeclarationImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                      QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_AttributeDeclarationImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetAttributeClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    const QoSymbol& GetComponentName() const override { return name; }
    const QoSymbol& GetTargetNamespace() const override;
    bool Equals(const QoSymbol& other) const override;
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override;
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CheckComponentConstraints() override;
    void CompleteDefinition() override { phaseFlags |= PhaseCompletedBase; }

    void SetNameAndType(const QoSymbol& newName, const QoSymbol& type);
    QoXMLVal_SimpleTypeDefinitionImpl* GetType() const { return AsSimpleType(typeDefinition); }
    // cvc-attribute: the attribute's text against the type and the fixed value; raises.
    bool CheckAttributeValue(QoXMLData* attribute);
    // The same with the attribute's value text as AttributeValueText reads it, read once by the caller.
    bool CheckAttributeValue(QoXMLData* attribute, const QoSymbol& text);

    static const QoSymbolImplClass* GetAttributeClass();

    QoSymbol typeDefinition;
    QoSymbol localType;
    QoSymbol valueConstraint;
    QoSymbol annotation;
    uint32_t use = UseOptional;
    QoSymbol form;

protected:
    QoXMLVal_AttributeDeclarationImpl() = default;
};

// xsi:nil and xsi:type: always in the XML Schema instance namespace.
class QoXMLVal_XSIAttributeDeclarationImpl final : public QoXMLVal_AttributeDeclarationImpl
{
public:
    QoXMLVal_XSIAttributeDeclarationImpl() = default;
    const QoSymbol& GetTargetNamespace() const override;
};

// The type of xsi:type's value: a QName whose prefixes resolve in the instance, validated by the
// built-in QName type it restricts.
class QoXMLVal_XSITypeQNameImpl final : public QoXMLVal_SimpleTypeDefinitionImpl
{
public:
    explicit QoXMLVal_XSITypeQNameImpl(QoXMLVal_SchemaValidator_1_0* validator, const QoSymbol& qnameType);
    const QoSymbolImplClass* GetClass() const override { return GetXSITypeQNameClass(); }
    void ResolveReferences() override {}
    void CheckRepresentationConstraints() override {}
    void CheckComponentConstraints() override {}

    static const QoSymbolImplClass* GetXSITypeQNameClass();
};

QoXMLVal_AttributeDeclarationImpl* AsAttributeDeclaration(const QoSymbol& component);

QoSymbol CreateAttributeDeclaration(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                    QoXMLVal_SchemaValidator* validator);

// The built-in QName and boolean types, taken from the schema of the XML Schema namespace when it
// loads; released at exit.
void ResolveXSITypes(const QoSymbol& schemaForSchemas);
// The one xsi:nil declaration, once the boolean type is known; empty before.
QoSymbol GetXSINilDeclaration();
// A new xsi:type declaration on every call.
QoSymbol CreateXSITypeDeclaration(QoXMLVal_SchemaValidator_1_0* validator);

// Whether two texts stand for the same value of the type: both normalised by the type and compared
// as values of its datatype (equal when it answers equal); as texts where the type has no datatype.
bool SameValueOfType(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& a, const QoSymbol& b);
