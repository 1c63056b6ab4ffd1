#pragma once

// The grammar information that editors query through a facade. Until a document gives a facade
// grammar information of its own, the facade holds the shared default object, which answers every
// query with the empty result.

#include <cstdint>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLValidator;

class QoXMLValidatorInfoInterface : public QoReferenceCounted
{
public:
    QoXMLValidatorInfoInterface(const QoSymbol& component, QoXMLValidator* owner)
        : component(component), validator(owner)
    {
    }
    QoXMLValidatorInfoInterface(const QoXMLValidatorInfoInterface&) = delete;
    QoXMLValidatorInfoInterface& operator=(const QoXMLValidatorInfoInterface&) = delete;

    // The metadata kind of an entry object.
    virtual int GetKind() const { return 2; }
    virtual bool IsDefault() const = 0;
    // The document entity; empty for the default object.
    virtual const QoSymbol& GetComponent() const { return component; }
    // The entity's kind word (1 instance, 4 DTD, 16 schema; 0 without grammar).
    virtual int32_t GetComponentCategory() const;

    QoXMLValidator* GetValidator() const noexcept { return validator; }
    void SetValidator(QoXMLValidator* owner) noexcept { validator = owner; }

protected:
    QoSymbol component;
    QoXMLValidator* validator; // not owned
};

class QoXMLValidatorInfoDefaultImpl final : public QoXMLValidatorInfoInterface
{
public:
    QoXMLValidatorInfoDefaultImpl() : QoXMLValidatorInfoInterface(QoSymbol(), nullptr) {}
    bool IsDefault() const override { return true; }

    // The process-wide object; null outside start-up and shutdown.
    static QoXMLValidatorInfoDefaultImpl* Instance();
};
