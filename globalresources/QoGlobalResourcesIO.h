#pragma once

// The global-resources layer of the resolver chain: alias locations read and write the file their
// resource stands for; every other request passes to the layer behind.

#include <cstdint>
#include <memory>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOOutput.h"
#include "io/resolver/QoIOResolver.h"
#include "io/zip/QoZipResolver.h"

class QoGlobalResources_Resource;

class QoGlobalResources_QoIOInput final : public QoIOInput
{
public:
    QoGlobalResources_QoIOInput(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                const QoIOAccessOptions& options);
    ~QoGlobalResources_QoIOInput() override;

    void Open() override;
    void Close() override;
    uint32_t Read(void* buffer, uint32_t count) override;

    QoGlobalResources_Resource* GetResource() const { return resource; }

private:
    QoIOEventHandlerForward forward;
    std::unique_ptr<QoIOInput> inner;
    QoGlobalResources_Resource* resource = nullptr; // not owned
    QoIOAccessOptions options;
    bool passOpen = false;
};

class QoGlobalResources_QoIOOutput final : public QoIOOutput
{
public:
    QoGlobalResources_QoIOOutput(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                 const QoIOAccessOptions& options);
    ~QoGlobalResources_QoIOOutput() override;

    void Open() override;
    void Close() override;
    void Flush() override;
    uint32_t Write(const void* data, uint32_t count) override;

private:
    QoIOEventHandlerForward forward;
    std::unique_ptr<QoIOOutput> inner;
    QoIOAccessOptions options;
};

void* GlobalResourcesIOResolver(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                const QoIOAccessOptions& options, int32_t requestKind);
// Puts the layer in front of the chain once; later calls change nothing.
void InstallGlobalResourcesIOHook();
// The number of global-resource inputs with an open pass.
int32_t GetOpenGlobalResourceInputs();
