#pragma once

// Writes a local file. The old content of an existing file survives until the new content is
// complete: the bytes go to a new file beside it, which takes the old file's place when the stream
// is closed after a complete write. A write that failed, or a stream closed while an exception
// unwinds, leaves the old file as it was. Devices and pipes are written directly. Where the folder
// takes no new file, the file is written in place: its old bytes are kept in memory first and put
// back when the write does not complete.
//
// With compareBeforeWrite the new content is compared with the file first; a file whose content
// stays the same is not written at all, and content that only ends sooner cuts the file.

#include <memory>
#include <string>

#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIOOutput.h"
#include "platform/win32/Handles.h"

// A name in the folder of path that no file has yet, for a new file that takes path's place once
// it is complete.
QoString ReplacementNameBeside(const QoString& path);

class QoIOOutputLocal : public QoIOOutput
{
public:
    static constexpr uint32_t CompareChunkSize = 65536;

    QoIOOutputLocal(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                    const QoIOAccessOptions& options);
    // Closes the stream; a failure to put the new file in place has been reported to the handler.
    ~QoIOOutputLocal() override;

    void Open() override;
    // Puts the new content in place when the write was complete; throws QoIOError when that fails.
    void Close() override;
    uint32_t Write(const void* data, uint32_t count) override;

    bool IsOpen() const { return file != INVALID_HANDLE_VALUE || target != INVALID_HANDLE_VALUE; }

private:
    bool OpenForReplacing(const QoString& path);
    bool OpenInPlace(const QoString& path);
    bool OpenInPlaceKeepingOld(const QoString& path);
    // Reads the whole of the open file into oldContent; false with the last error set on failure.
    bool KeepOldContent(HANDLE handle);
    // Writes the kept bytes back over the file and cuts it after them.
    bool RestoreOldContent(HANDLE handle);
    HANDLE CreateReplacement();
    void StopComparing();
    uint32_t WriteToFile(const void* data, uint32_t count);
    [[noreturn]] void ThrowWriteError();

    HANDLE file = INVALID_HANDLE_VALUE; // where the bytes go: the new file, or the target itself
    QoIOAccessOptions options;          // compareBeforeWrite is cleared at the first difference
    std::unique_ptr<unsigned char[]> compareBuffer;
    HANDLE target = INVALID_HANDLE_VALUE; // the existing file, held open for its share mode
    QoString targetPath;                  // the file that is replaced (links resolved), or created
    QoString replacementPath;             // the new file beside it; empty when writing in place
    bool targetExists = false;
    std::string oldContent; // the file's bytes while it is written in place
    bool keepsOldContent = false;
    uint64_t matched = 0; // bytes found equal while comparing
    bool failed = false;
    int exceptionsAtOpen = 0;
};
