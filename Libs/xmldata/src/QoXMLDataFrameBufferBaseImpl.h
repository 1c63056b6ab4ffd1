#pragma once

// Base of the frame buffers whose windows are produced from a data tree: the root, the cached length
// and the window storage (allocated by the subclass, freed here). Going back means producing the text
// again from the start, so only position 0 can be loaded again; characters before the window read 0.

#include <cstdint>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"

class QoXMLData;

class QoXMLDataFrameBufferBaseImpl : public QoFrameBufferImpl<char16_t>
{
public:
    // Window size in characters of the tree buffers.
    static constexpr uint64_t WindowChars = 65536;

    explicit QoXMLDataFrameBufferBaseImpl(QoXMLData* treeRoot) : root(treeRoot) {}
    ~QoXMLDataFrameBufferBaseImpl() override;

    void* GetSourceObject() override { return root; }
    const char16_t* First() override;
    const char16_t* Next() override;
    bool Load(uint64_t position) override = 0;
    int32_t GetSourceKind() override { return SourceInMemory; }
    // Produces the whole text once when nothing past the first window is loaded; -1 otherwise.
    int64_t GetByteSize() override;
    const char16_t* Restart() override { return First(); }
    bool CanSeekBack(uint64_t /*position*/) override { return false; }
    char16_t CharBefore(uint64_t /*position*/) override { return 0; }

    // A non-null root replaces the current one; the text starts again from the beginning.
    virtual void Reset(QoXMLData* newRoot) = 0;
    // Options of the writer that a subclass keeps (continuation flag and a value).
    virtual void SetWriterOptions(bool flag, int64_t value) = 0;

    QoXMLData* GetRoot() const noexcept { return root; }

protected:
    // The window storage; throws std::bad_alloc.
    void AllocateWindow(uint64_t chars);

    QoXMLData* root;
    int64_t lengthCache = -1;
    char16_t* windowBuffer = nullptr;
};
