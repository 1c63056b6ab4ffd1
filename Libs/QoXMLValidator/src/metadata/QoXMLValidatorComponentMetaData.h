#pragma once

// Metadata over the smaller components that declarations lead to: identity constraints, the groups,
// wildcards and facets of content models and simple types.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"

// The compositor of a model group.
enum QoXMLValidatorContentModelCode : int32_t
{
    ContentModelEmpty = 0x40000,
    ContentModelAll = 0x80000,
    ContentModelMixed = 0x100000,
    ContentModelChoice = 0x200000,
    ContentModelSequence = 0x400000,
};

// The kind of a facet; FacetKindFixable is every kind that can be fixed.
enum QoXMLValidatorFacetKindCode : int32_t
{
    FacetKindLength = 2,
    FacetKindMinLength = 4,
    FacetKindMaxLength = 8,
    FacetKindPattern = 16,
    FacetKindEnumeration = 32,
    FacetKindWhiteSpace = 64,
    FacetKindMaxInclusive = 128,
    FacetKindMaxExclusive = 256,
    FacetKindMinExclusive = 512,
    FacetKindMinInclusive = 1024,
    FacetKindTotalDigits = 2048,
    FacetKindFractionDigits = 4096,
    FacetKindFixable = 8142,
};

// The name of a facet kind; the empty text for any other code.
void FacetKindName(int32_t code, QoString& out);

class QoXMLVal_ModelGroupImpl;
// The code of a schema model group's compositor (all, choice or sequence); 0 without a group or for
// another compositor.
int32_t ContentModelCodeOf(const QoXMLVal_ModelGroupImpl* group);

// A unique, key or keyref definition with its selector and fields.
class QoXMLValidatorIdentityConstraintImpl final : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;
    int32_t GetKind() const override { return MetaIdentityConstraint; }
    QoXMLValidatorMetaData GetAnnotation() const override;
    QoSymbol GetName() const override;
    QoSymbol GetNamespace() const override;

    // 1 key, 2 keyref, 3 unique, 0 for anything else.
    int32_t GetCategory() const;
    QoString GetSelector() const;
    // Appends the fields' XPath texts; answers the vector's size.
    size_t GetFields(std::vector<QoString>* out) const;
    // The key a keyref refers to (an object over nothing for a key or unique); null for another
    // component.
    QoXMLValidatorMetaData GetReferencedKey() const;
};

// One group of a content model: a schema particle or a DTD content particle.
class QoXMLValidatorModelGroupImpl final : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;
    int32_t GetKind() const override { return MetaModelGroup; }
    QoXMLValidatorMetaData GetAnnotation() const override;
    QoSymbol GetName() const override;

    int32_t GetCompositor() const;
    // -1 unbounded.
    int32_t GetMaxOccurs() const;
    int32_t GetMinOccurs() const;
    // Appends an object per child (elements, wildcards, groups); answers the vector's size.
    size_t GetChildren(std::vector<QoXMLValidatorMetaData>* out) const;
};

// An element wildcard of a content model (a particle) or a bare wildcard (an attribute wildcard, or
// the single child of a group over a wildcard particle). Both answer for their wildcard.
class QoXMLValidatorWildcardImpl final : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;
    int32_t GetKind() const override { return MetaWildcard; }
    QoXMLValidatorMetaData GetAnnotation() const override;
    size_t GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const override;
    QoSymbol GetName() const override;

    // 1 skip, 2 lax, 3 strict, 0 otherwise.
    int32_t GetProcessContents() const;
    // 1 any, 2 not, 3 a list, 0 otherwise.
    int32_t GetNamespaceConstraint() const;
    size_t GetNamespaces(std::vector<QoString>* out) const;
    // Whether an element or attribute of the namespace matches the wildcard.
    bool AllowsNamespace(const QoSymbol& ns) const;
    int32_t GetMaxOccurs() const;
    int32_t GetMinOccurs() const;
};

// A facet of a simple type, or one enumeration value of a DTD attribute type.
class QoXMLValidatorFacetImpl final : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;
    QoXMLValidatorFacetImpl(const QoSymbol& component, QoXMLValidator* owner, const QoSymbol& value);
    int32_t GetKind() const override { return MetaFacet; }
    QoXMLValidatorMetaData GetAnnotation() const override;
    QoSymbol GetName() const override;
    QoSymbol GetNamespace() const override;

    int32_t GetFacetKind() const;
    bool IsFixedFacet() const;
    QoString GetValue() const;

private:
    QoString value;
};
