#pragma once
// The file an image export writes: a new file beside the target that takes the target's place only
// once it is complete. A target that exists and is no regular file (a device, a pipe) is written in
// place, as there is nothing to keep and no place beside it to write.

#include "platform/win32/Handles.h"

#include <cstddef>
#include <string>

class QoRelDispImageTarget
{
public:
    explicit QoRelDispImageTarget(const char16_t* path);
    ~QoRelDispImageTarget();
    QoRelDispImageTarget(const QoRelDispImageTarget&) = delete;
    QoRelDispImageTarget& operator=(const QoRelDispImageTarget&) = delete;

    // Chooses the path to write; false (with the error) when the target's folder is not there.
    bool Prepare();
    // Prepares and opens the path to write.
    bool Open();
    // Writes through the open handle; after the first failure nothing more is written.
    void Write(const void* data, size_t size);
    bool Failed() const { return error != 0; }
    // The system error code of the first failure, 0 while none.
    DWORD GetError() const { return error; }
    const std::u16string& GetWritePath() const { return writePath; }
    // Something else wrote the path to write (not through Open): Discard removes it too.
    void MarkCreated() { created = true; }
    // Closes the file and puts it in the target's place; false (with the error) when that fails, and
    // nothing is left behind then.
    bool Commit();
    // Closes and removes what was written beside the target; a target written in place is cut short.
    void Discard();

private:
    void Close();
    std::u16string target;
    std::u16string writePath;
    bool inPlace = false;
    bool prepared = false;
    bool done = false;
    bool created = false;
    HANDLE handle = nullptr;
    DWORD error = 0;
};
