#pragma once

// Wildcards: the namespace constraint and processContents of an any or anyAttribute element, or of a
// wildcard that a complex type or attribute group computes by union and intersection. The absent
// namespace is held as the text "##local"; a "not" constraint holds at most the one negated name, an
// empty one meaning every namespace name but not the absent namespace.

#include <cstdint>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLVal_SchemaValidator_1_0;

enum WildcardKind : uint32_t
{
    WILDCARD_ANY = 0x8000,
    WILDCARD_NOT = 0x10000,
    WILDCARD_SET = 0x20000,
};

enum ProcessContents : uint32_t
{
    PROCESS_SKIP = 4096,
    PROCESS_LAX = 8192,
    PROCESS_STRICT = 16384,
};

class QoXMLVal_WildcardImpl final : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_WildcardImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                          QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_WildcardImpl() override;

    // A wildcard on an any or anyAttribute element: any namespace and strict until read.
    static QoSymbol CreateForItem(QoXMLData* item, QoXMLVal_SchemaComponentImpl* schema,
                                  QoXMLVal_SchemaValidator* validator);
    // A computed wildcard; the set is shared, not copied.
    static QoSymbol Create(uint32_t processContents, uint32_t kind, const QoSymbol& namespaces,
                           const QoSymbol& annotation, QoXMLVal_SchemaValidator* validator);

    const QoSymbolImplClass* GetClass() const override { return GetWildcardClass(); }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    // Reads the namespace constraint, which needs the target namespace.
    void ResolveReferences() override;
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CompleteDefinition() override { phaseFlags |= PhaseCompletedBase; }

    // ns null is the absent namespace.
    bool AllowsNamespace(const QoSymbol& ns) const;
    bool IsSubsetOf(const QoXMLVal_WildcardImpl* super) const;
    // True, or raises cvc-wildcard-namespace, for the namespace of an element or attribute item.
    bool ValidateItemNamespace(QoXMLData* item) const;
    // derivation-ok-restriction clause 4 for this derived attribute wildcard against the base's.
    bool CheckAttributeWildcardRestriction(const QoXMLVal_WildcardImpl* base, bool baseIsUrType,
                                           const QoSymbol& derivedType, const QoSymbol& baseType,
                                           bool raise) const;
    // The loaded schemas whose namespace the wildcard admits, with their includes, redefines and
    // same-namespace imports.
    QoSymbol GetAllowedSchemas() const;

    // cos-aw-union and cos-aw-intersect on (kind, set) pairs; false when the result cannot be
    // expressed. outSet is expected empty on entry.
    static bool Union(uint32_t kind1, const QoSymbol& set1, uint32_t kind2, const QoSymbol& set2,
                      uint32_t& outKind, QoSymbol& outSet);
    static bool Intersect(uint32_t kind1, const QoSymbol& set1, uint32_t kind2, const QoSymbol& set2,
                          uint32_t& outKind, QoSymbol& outSet);

    static const QoSymbolImplClass* GetWildcardClass();

    uint32_t namespaceKind = WILDCARD_ANY;
    QoSymbol namespaces;
    uint32_t processContents = PROCESS_STRICT;
    QoSymbol annotation;

    enum : uint8_t
    {
        ResolutionDone = 2,
    };
};

// Null for a null handle or a symbol that is no wildcard.
QoXMLVal_WildcardImpl* AsWildcard(const QoSymbol& symbol);

// Null-safe operations on a wildcard handle.
class QoXMLVal_Wildcard : public QoSymbol
{
public:
    QoXMLVal_Wildcard() = default;
    QoXMLVal_Wildcard(const QoSymbol& other) : QoSymbol(other) {}

    bool AllowsNamespace(const QoSymbol& ns) const;
    bool IsSubsetOf(const QoSymbol& super) const;
    bool ValidateItemNamespace(QoXMLData* item) const;
    bool CheckAttributeWildcardRestriction(const QoSymbol& base, bool baseIsUrType,
                                           const QoSymbol& derivedType, const QoSymbol& baseType,
                                           bool raise) const;
    QoSymbol GetAllowedSchemas() const;
    uint32_t GetProcessContents() const;
};
