#pragma once

// The small metadata objects that type metadata hands out for the parts of a type: a facet (or one
// allowed value of a DTD attribute), a model group of a content model and a wildcard. They answer
// what the type's own operations read of them.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"

// A facet of a simple type, or one allowed value of an enumerated or NOTATION attribute definition.
class QoXMLValidatorTypeFacetPart final : public QoXMLValidatorMetaData::Impl
{
public:
    // Over a schema facet component.
    QoXMLValidatorTypeFacetPart(const QoSymbol& facet, QoXMLValidator* owner);
    // Over an attribute definition and one of its values.
    QoXMLValidatorTypeFacetPart(const QoSymbol& definition, QoXMLValidator* owner, const QoString& value);

    int32_t GetKind() const override { return MetaFacet; }
    QoSymbol GetName() const override;
    // The facet kind bit; enumeration for a value of an attribute definition.
    uint32_t GetFacetKind() const;
    QoString GetValueText() const;

private:
    QoString dtdValue;
};

// A model group: a particle whose term is a model group, or a DTD content particle.
class QoXMLValidatorTypeGroupPart final : public QoXMLValidatorMetaData::Impl
{
public:
    struct Child
    {
        QoXMLValidatorMetaData object; // element, wildcard or model-group metadata
        uint32_t minOccurs = 1;
        uint32_t maxOccurs = 1; // 0xFFFFFFFF unbounded
    };
    using QoXMLValidatorMetaData::Impl::Impl;

    int32_t GetKind() const override { return MetaModelGroup; }
    // 0x80000 all, 0x200000 choice, 0x400000 sequence, 0x100000 mixed, 0x40000 empty; 0 otherwise.
    int32_t GetContentModelCode() const;
    uint32_t GetMinOccurs() const;
    uint32_t GetMaxOccurs() const;
    size_t GetChildren(std::vector<Child>& out) const;
};

// A wildcard: a particle whose term is one, or the wildcard itself.
class QoXMLValidatorTypeWildcardPart final : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;

    int32_t GetKind() const override { return MetaWildcard; }
    // 1 any namespace, 2 not the listed ones, 3 the listed ones; 0 without a wildcard.
    int32_t GetConstraintKind() const;
    bool AllowsNamespace(const QoSymbol& ns) const;
};
