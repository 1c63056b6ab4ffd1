#pragma once

// The grammar information that editors query through a facade. Until a document gives a facade
// grammar information of its own, the facade holds the shared default object, which answers every
// query with the empty result.

#include <cstdint>

#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLValidator;

class QoXMLValidatorInfoInterface : public QoXMLValidatorMetaData::Impl
{
public:
    QoXMLValidatorInfoInterface(const QoSymbol& component, QoXMLValidator* owner)
        : QoXMLValidatorMetaData::Impl(component, owner)
    {
    }

    // The metadata kind of an entry object.
    int32_t GetKind() const override { return MetaEntryObject; }
    virtual bool IsDefault() const = 0;
    // The entity's kind word (1 instance, 4 DTD, 16 schema; 0 without grammar).
    int32_t GetComponentCategory() const override;
};

// The entry object and the default one.
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
