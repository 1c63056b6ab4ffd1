#pragma once

// Identity-constraint definitions: one component per xs:unique, xs:key and xs:keyref inside an element
// declaration, with its selector and its fields. A keyref finds the key or unique it refers to among
// the definitions visible from its schema and checks that both have as many fields.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_XPathExpression.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;

// An xs:selector or xs:field: the xpath text and its compiled form (selector or field grammar,
// prefixes resolved at the schema element).
class QoXMLVal_XPathComponentImpl : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_XPathComponentImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                QoXMLVal_SchemaValidator* validator, bool isSelector);
    ~QoXMLVal_XPathComponentImpl() override;

    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override { stateFlags |= StateResolved; }
    void PropagateMark(bool) override { phaseFlags |= PhaseMarked; }
    void CheckRepresentationConstraints() override;
    void CheckComponentConstraints() override;

    const QoXMLVal_XPathExpression& GetPath() const { return path; }
    const QoSymbol& GetXPathText() const { return xpathText; }

    // The compiled path of a selector or field handle; a shared empty path of the mode for a null
    // handle or another value.
    static const QoXMLVal_XPathExpression& PathOf(const QoSymbol& component, bool isSelector);

protected:
    QoXMLVal_XPathExpression path;
    QoSymbol xpathText;
    QoSymbol annotation;
};

class QoXMLVal_selectorImpl final : public QoXMLVal_XPathComponentImpl
{
public:
    QoXMLVal_selectorImpl() : QoXMLVal_XPathComponentImpl(nullptr, nullptr, nullptr, true) {}
    QoXMLVal_selectorImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                          QoXMLVal_SchemaValidator* validator)
        : QoXMLVal_XPathComponentImpl(element, schema, validator, true)
    {
    }
    const QoSymbolImplClass* GetClass() const override { return GetSelectorClass(); }
    static const QoSymbolImplClass* GetSelectorClass();
};

class QoXMLVal_fieldImpl final : public QoXMLVal_XPathComponentImpl
{
public:
    QoXMLVal_fieldImpl() : QoXMLVal_XPathComponentImpl(nullptr, nullptr, nullptr, false) {}
    QoXMLVal_fieldImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                       QoXMLVal_SchemaValidator* validator)
        : QoXMLVal_XPathComponentImpl(element, schema, validator, false)
    {
    }
    const QoSymbolImplClass* GetClass() const override { return GetFieldClass(); }
    void ReadChildren() override;
    // Two fields are the same when their xpath texts are.
    bool IsSameField(const QoSymbol& other) const;
    static const QoSymbolImplClass* GetFieldClass();
};

class QoXMLVal_IdentityConstraintDefinitionImpl : public QoXMLVal_SchemaComponentImpl
{
public:
    enum : int32_t
    {
        CategoryKey = 0x40,
        CategoryKeyref = 0x80,
        CategoryUnique = 0x100,
    };

    QoXMLVal_IdentityConstraintDefinitionImpl() = default;
    QoXMLVal_IdentityConstraintDefinitionImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                              QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_IdentityConstraintDefinitionImpl() override;

    QoSymbol& GetName(QoSymbol& out) const override;
    const QoSymbol& GetComponentName() const override { return name; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override;
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CompleteDefinition() override { phaseFlags |= PhaseCompletedBase; }

    virtual int32_t GetCategory() const = 0;
    // The key or unique a keyref refers to; the empty symbol for the others.
    virtual const QoSymbol& GetReferencedKey() const { return QoSymbol::GetEmpty(); }

    // Same category, equal selectors, and every field of this one among the other's.
    bool IsSame(const QoSymbol& other) const;

    const QoSymbol& GetSelector() const { return selector; }
    const std::vector<QoSymbol>& GetFields() const { return fields; }
    const QoSymbol& GetAnnotation() const { return annotation; }

    static const QoSymbolImplClass* GetIdentityConstraintClass();

protected:
    void ResolveCommon();

    QoSymbol selector;
    std::vector<QoSymbol> fields;
    QoSymbol annotation;
};

class QoXMLVal_uniqueImpl final : public QoXMLVal_IdentityConstraintDefinitionImpl
{
public:
    using QoXMLVal_IdentityConstraintDefinitionImpl::QoXMLVal_IdentityConstraintDefinitionImpl;
    const QoSymbolImplClass* GetClass() const override { return GetUniqueClass(); }
    int32_t GetCategory() const override { return CategoryUnique; }
    static const QoSymbolImplClass* GetUniqueClass();
};

class QoXMLVal_keyImpl final : public QoXMLVal_IdentityConstraintDefinitionImpl
{
public:
    using QoXMLVal_IdentityConstraintDefinitionImpl::QoXMLVal_IdentityConstraintDefinitionImpl;
    const QoSymbolImplClass* GetClass() const override { return GetKeyClass(); }
    int32_t GetCategory() const override { return CategoryKey; }
    static const QoSymbolImplClass* GetKeyClass();
};

class QoXMLVal_keyrefImpl final : public QoXMLVal_IdentityConstraintDefinitionImpl
{
public:
    using QoXMLVal_IdentityConstraintDefinitionImpl::QoXMLVal_IdentityConstraintDefinitionImpl;
    ~QoXMLVal_keyrefImpl() override { refer = QoSymbol(); }
    const QoSymbolImplClass* GetClass() const override { return GetKeyrefClass(); }
    int32_t GetCategory() const override { return CategoryKeyref; }
    const QoSymbol& GetReferencedKey() const override { return refer; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void ResolveReferences() override;
    void CheckComponentConstraints() override;
    static const QoSymbolImplClass* GetKeyrefClass();

private:
    QoSymbol refer;
};

// A new unique, key or keyref by the element's local name; the empty symbol for any other name.
QoSymbol CreateIdentityConstraintDefinition(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                            QoXMLVal_SchemaValidator* validator);

// Null for a null handle or another value.
QoXMLVal_IdentityConstraintDefinitionImpl* AsIdentityConstraint(const QoSymbol& component);
// 0 for a null handle or another value.
int32_t GetIdentityConstraintCategory(const QoSymbol& component);
const QoSymbol& GetIdentityConstraintReferencedKey(const QoSymbol& component);
// The identityConstraints set of an element declaration handle; the empty symbol otherwise.
const QoSymbol& GetIdentityConstraints(const QoSymbol& elementDeclaration);
