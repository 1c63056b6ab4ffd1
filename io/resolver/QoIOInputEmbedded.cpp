/*
 * Serves documents stored as resources in the program image. Opening turns the location into a
 * resource name, finds its bytes and points the stream at them, so reading is a bounded copy that
 * moves one pointer, and closing only clears the pointers. Open must succeed before Read delivers
 * anything.
 */
#include "io/resolver/QoIOInputEmbedded.h"

#include <algorithm>
#include <cstring>

#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOMessageLines.h"
#include "platform/win32/Resources.h"

namespace
{
const char16_t* const typeName = u"YSTREAM";
// Resource names are upper case; longer names than this are not looked up.
constexpr size_t nameBufferSize = 260;
} // namespace

// The lookup folds only a to z; other characters go through unchanged. The size is cleared first,
// so every failure leaves it 0.
const void* FindYStreamResource(const char16_t* name, uint32_t& size)
{
    size = 0;
    if (name == nullptr)
        return nullptr;
    char16_t upper[nameBufferSize];
    size_t length = 0;
    for (; name[length] != 0; ++length)
    {
        // Room for the terminator is kept: 259 characters still fit, while a name of 260 returns
        // null instead of being cut to a different name.
        if (length + 1 >= nameBufferSize)
            return nullptr;
        const char16_t c = name[length];
        upper[length] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    upper[length] = 0;
    HMODULE module = AfxFindResourceHandle(upper, typeName);
    if (module == nullptr)
        return nullptr;
    HRSRC resource = FindResourceW(module, upper, typeName);
    if (resource == nullptr)
        return nullptr;
    const DWORD bytes = SizeofResource(module, resource);
    // An empty resource counts as missing.
    if (bytes == 0)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr)
        return nullptr;
    size = bytes;
    return data;
}

void QoIOInputEmbedded::Open()
{
    for (;;)
    {
        QoString name;
        location.GetIOLocation(name);
        uint32_t size = 0;
        const auto* data = static_cast<const unsigned char*>(FindYStreamResource(name.c_str(), size));
        if (data != nullptr)
        {
            start = current = data;
            end = data + size;
            return;
        }
        const QoXMLAppOutputMsgLineHandle line(new QoIOMessageLine_YStreamFileNotFound(location));
        QoIOError error(QoIOError::KindOpenInput, location, 12, line.GetPointer());
        int32_t answer = 0;
        if (handler->OnError(answer, error) == 2)
            continue;
        // Any other answer fails: a stream over no data would read as an empty document.
        handler->ReportMessage(location, line.GetPointer());
        throw error;
    }
}

void QoIOInputEmbedded::Close()
{
    start = current = end = nullptr;
}

uint32_t QoIOInputEmbedded::Read(void* buffer, uint32_t count)
{
    // The minimum is taken in 64 bits and never exceeds count, so narrowing it loses nothing. A
    // closed stream has null pointers, whose difference is 0, and so reads as ended.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, static_cast<uint64_t>(end - current)));
    if (n == 0)
        return 0;
    std::memcpy(buffer, current, n);
    current += n;
    return n;
}
