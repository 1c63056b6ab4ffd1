#pragma once

// The root symbol space of a facade: the set tree in which grammars register their components, the
// entities of the documents that the facade loaded (by location), and the process-wide document
// counter that names documents without a location.

#include <cstdint>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLValidator;

class QoXMLValidatorSymbolSpaceImpl : public QoReferenceCounted
{
public:
    QoXMLValidatorSymbolSpaceImpl(const QoSymbol& set, QoXMLValidator* owner);
    QoXMLValidatorSymbolSpaceImpl(const QoXMLValidatorSymbolSpaceImpl&) = delete;
    QoXMLValidatorSymbolSpaceImpl& operator=(const QoXMLValidatorSymbolSpaceImpl&) = delete;

    QoXMLValidator* GetOwner() const noexcept { return owner; }
    void SetOwner(QoXMLValidator* facade) noexcept { owner = facade; }
    QoSymbol GetSet() const { return set; }

    // The counter increased by one; the first value is 1.
    static uint64_t NextDocumentNumber() noexcept;

    // The entity registered for the location under "/entities", or the empty symbol.
    const QoSymbol& FindEntity(const QoSymbol& location) const;
    void RegisterEntity(const QoSymbol& location, const QoSymbol& entity);

private:
    QoSymbol set;
    QoXMLValidator* owner;
};
