#pragma once

// Named model groups: a top-level group element with a name whose child is an all, choice or
// sequence. Particles that refer to the group take its model group as their term. A group in a
// redefine element replaces the group of the same name in the redefined schema.

#include <vector>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"

class QoXMLVal_ModelGroupDefinitionImpl final : public QoXMLVal_RedefinableImpl
{
public:
    QoXMLVal_ModelGroupDefinitionImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                      QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_ModelGroupDefinitionImpl() override;

    static QoSymbol CreateForItem(QoXMLData* item, QoXMLVal_SchemaComponentImpl* schema,
                                  QoXMLVal_SchemaValidator* validator);

    const QoSymbolImplClass* GetClass() const override { return GetModelGroupDefinitionClass(); }
    QoSymbol& GetName(QoSymbol& out) const override
    {
        out = name;
        return out;
    }
    const QoSymbol& GetComponentName() const override { return name; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override { ResolveReferencesWith(nullptr); }
    void ResolveReferencesWith(std::vector<QoSymbol>* deferred);
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CheckComponentConstraints() override;
    // Completes the anonymous types of the group's local element declarations.
    void CompleteDefinition() override;

    // The model group: the particle's term; before resolution the term as read.
    const QoSymbol& GetModelGroup() const;
    // The particles under P whose "group" element refers to (name, ns), not entering references or
    // "all" groups.
    static void CollectSelfReferences(const QoSymbol& name, const QoSymbol& ns, const QoSymbol& particle,
                                      std::vector<QoSymbol>& out);

    static const QoSymbolImplClass* GetModelGroupDefinitionClass();

    QoSymbol modelGroup;
    QoSymbol annotation;
    QoSymbol particle;

    enum : uint8_t
    {
        ResolutionDone = 2,
    };
};

QoXMLVal_ModelGroupDefinitionImpl* AsModelGroupDefinition(const QoSymbol& symbol);
