#pragma once

// Reads a local file. The path is the location's input/output form; a path with percent escapes
// that does not open is tried once more decoded.

#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIOInput.h"
#include "platform/win32/Handles.h"

class QoIOInputLocal : public QoIOInput
{
public:
    QoIOInputLocal(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                   const QoIOAccessOptions& options);
    ~QoIOInputLocal() override;

    void Open() override;
    void Close() override;
    uint32_t Read(void* buffer, uint32_t count) override;

    bool IsOpen() const { return file != INVALID_HANDLE_VALUE; }

private:
    HANDLE file = INVALID_HANDLE_VALUE;
    QoIOAccessOptions options;
};
