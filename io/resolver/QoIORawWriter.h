#pragma once

// Passes bytes through to an output stream, which it opens when it is made and flushes and closes
// at the end. The output is not owned.
//
// Destroying the writer closes the output: normally after a Flush, so that its data is delivered
// and a failure is thrown from the destructor; while an exception unwinds, without a Flush, so that
// unfinished content is discarded (a local file keeps its old content), and failures are dropped
// after the output has reported them. Hold the writer on the stack or delete it directly, not
// through an owner whose destructor is noexcept.

#include <cstdint>

#include "io/resolver/QoIOOutput.h"
#include "io/resolver/QoRawWriter.h"

class QoIORawWriter : public QoRawWriter
{
public:
    enum : uint8_t
    {
        FlagOwnsOutput = 1, // never set by the program
        FlagOpen = 2,
    };

    // Opens the output; its errors pass through.
    explicit QoIORawWriter(QoIOOutput* output);
    QoIORawWriter(const QoIORawWriter&) = delete;
    QoIORawWriter& operator=(const QoIORawWriter&) = delete;
    ~QoIORawWriter() noexcept(false) override;

    uint64_t WriteBytes(const void* data, uint64_t count) override;
    void Flush() override {}
    // Flushes and closes the output; the writer is no longer open, also when that fails.
    void Close() override;

    bool IsOpen() const { return (flags & FlagOpen) != 0; }

private:
    QoIOOutput* output;
    uint8_t flags = 0;
    int exceptionsAtCreation;
};
