#pragma once

// The root symbol space of a facade: the set tree in which grammars register their components, the
// entities of the documents that the facade loaded (by location), and the process-wide document
// counter that names documents without a location. As a metadata object it answers look-ups of
// global declarations and the declarations bound to nodes.

#include <cstdint>
#include <memory>

#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorSymbolSpaceMetaData.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLValidator;

class QoXMLValidatorSymbolSpaceImpl : public QoXMLValidatorSymbolSpaceInterface
{
public:
    QoXMLValidatorSymbolSpaceImpl(const QoSymbol& set, QoXMLValidator* owner);
    // Takes "/unresolved" and "/entities" out of the root set (every holder of the root sees them go)
    // and drops the bindings.
    ~QoXMLValidatorSymbolSpaceImpl() override;

    QoXMLValidator* GetOwner() const noexcept { return GetValidator(); }
    void SetOwner(QoXMLValidator* facade) noexcept { SetValidator(facade); }
    QoSymbol GetSet() const { return component; }

    // The counter increased by one; the first value is 1.
    static uint64_t NextDocumentNumber() noexcept;

    // The entity registered for the location under "/entities", or the empty symbol.
    const QoSymbol& FindEntity(const QoSymbol& location) const;
    void RegisterEntity(const QoSymbol& location, const QoSymbol& entity);

    // Expires when the space ends: the entities that name the space without counting it (it holds
    // them) tell through it whether the space is still there.
    std::weak_ptr<const void> GetLifeToken() const { return lifeToken; }

private:
    std::shared_ptr<const void> lifeToken = std::make_shared<char>(0);
};
