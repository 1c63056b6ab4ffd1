/*
 * Turns a byte source into windows of UTF-16 text, all written to one output block that the next
 * window may overwrite. First gathers the opening bytes and lets the decoder begin; Next goes
 * forward through Decode, which asks TakeInput for bytes whenever the cursor has none left.
 * windowStart and windowEnd count UTF-16 units from the start of the content, while the cursor
 * counts output in bytes, hence the halving.
 */
#include "io/resolver/QoIORecodingBufferImpl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "io/resolver/QoIOFileBufferImpl.h"

namespace
{
const unsigned char kNoInput[1] = {0};
// Output room below this is raised so that every call has space for a few characters.
constexpr uint64_t kMinOutputSize = 4096;

uint64_t WindowLength(const QoByteFrameBuffer& buffer)
{
    return buffer->windowEnd - buffer->windowStart;
}
} // namespace

QoIORecodingBufferImpl::QoIORecodingBufferImpl(const QoByteFrameBuffer& source, const QoIORecoder& decoder)
    : source(source), decoder(decoder)
{
    // A virtual call made during construction runs this class's First, even if a derived class
    // overrides it.
    First();
}

QoIORecodingBufferImpl::~QoIORecodingBufferImpl() = default;

void QoIORecodingBufferImpl::GatherFirstInput(const unsigned char*& data, uint64_t& length)
{
    data = source->First();
    length = data ? WindowLength(source) : 0;
    sourceDone = data == nullptr;
    // A first window of 65536 bytes or more is used where it lies and in full, so only shorter
    // ones are copied.
    if (data == nullptr || length >= FirstInputSize)
        return;
    // The source reuses its window memory, so the pieces are copied before moving on.
    if (!firstInput.Allocate(FirstInputSize))
        throw std::bad_alloc();
    unsigned char* gathered = static_cast<unsigned char*>(firstInput->data);
    std::memcpy(gathered, data, length);
    while (length < FirstInputSize)
    {
        const unsigned char* more = source->Next();
        if (more == nullptr)
        {
            sourceDone = true;
            break;
        }
        const uint64_t n = WindowLength(source);
        const uint64_t take = std::min(n, FirstInputSize - length);
        std::memcpy(gathered + length, more, take);
        length += take;
        // With source windows of 40000 bytes, the second gives 25536 to fill the block and leaves
        // 14464 in rest. That tail still lies in the source's memory, so TakeInput has to hand it
        // out before it calls source->Next() again.
        if (take < n)
        {
            rest = more + take;
            restLength = n - take;
        }
    }
    data = gathered;
}

const char16_t* QoIORecodingBufferImpl::First()
{
    if (windowStart == 0 && windowEnd != 0)
        return window;
    output.Free();
    window = nullptr;
    windowStart = windowEnd = 0;
    cursor.Rewind();
    cursor.SetOutput(nullptr, 0);
    rest = nullptr;
    restLength = 0;
    finished = false;
    if (!source || !decoder)
    {
        sourceDone = true;
        return nullptr;
    }

    const unsigned char* data = nullptr;
    uint64_t length = 0;
    GatherFirstInput(data, length);
    cursor.SetInput(data ? data : kNoInput);
    cursor.SetInputLength(length);
    // All of the content is in hand: the converter may flush a sequence cut off at its end.
    cursor.flush = sourceDone && rest == nullptr ? 1 : 0;
    decoder->Begin(cursor, output);
    window = output ? static_cast<const char16_t*>(output->data) : nullptr;
    windowEnd += cursor.OutputProduced() / 2;
    // Begin may take its input without giving any text; an empty window here would look like the
    // end of the content, so decoding goes on.
    if (windowEnd == 0)
        Decode();
    return windowEnd > windowStart ? window : nullptr;
}

bool QoIORecodingBufferImpl::TakeInput()
{
    if (rest)
    {
        cursor.SetInput(rest);
        cursor.SetInputLength(restLength);
        rest = nullptr;
        restLength = 0;
        return true;
    }
    if (!sourceDone)
    {
        if (const unsigned char* data = source->Next())
        {
            cursor.SetInput(data);
            cursor.SetInputLength(WindowLength(source));
            return true;
        }
        sourceDone = true;
    }
    cursor.SetInput(kNoInput);
    return false;
}

void QoIORecodingBufferImpl::Decode()
{
    if (!decoder || finished)
        return;
    if (output.IsNull() || output->size < kMinOutputSize)
    {
        if (!output.Allocate(kMinOutputSize))
            throw std::bad_alloc();
    }
    window = static_cast<const char16_t*>(output->data);
    cursor.SetOutput(static_cast<uint8_t*>(output->data), output->size);
    for (;;)
    {
        // Once every input has gone in, one more call with flush set gives what the converter
        // still holds, and reports a sequence cut off at the end of the content.
        if (cursor.InputRemaining() == 0 && !TakeInput())
            cursor.flush = 1;
        const int result = decoder->Recode(cursor);
        // RecodeOutputFull means text is still waiting, so only RecodeDone ends the content. If
        // this last call also produced text, that window is handed out first and the following
        // Next returns null.
        if (cursor.flush && cursor.InputRemaining() == 0 && result == QoIORecoderImpl::RecodeDone)
            finished = true;
        if (cursor.OutputProduced() != 0 || finished)
            break;
    }
    windowEnd += cursor.OutputProduced() / 2;
}

const char16_t* QoIORecodingBufferImpl::Next()
{
    // Once the content has ended, nothing is added to windowEnd, so the window stays empty and
    // further calls keep returning null.
    windowStart = windowEnd;
    Decode();
    return windowEnd > windowStart ? window : nullptr;
}

bool QoIORecodingBufferImpl::Load(uint64_t position)
{
    // Text before the current window is no longer held, so the search starts over from the first
    // window.
    if (position < windowStart)
        First();
    while (position >= windowEnd)
        if (Next() == nullptr)
            return false;
    return true;
}

int64_t QoIORecodingBufferImpl::GetByteSize()
{
    if (!source)
        return -1;
    const int64_t size = source->GetByteSize();
    if (size < 0 || !decoder)
        return size;
    return static_cast<int64_t>(decoder->GetMaxOutputSize(static_cast<uint64_t>(size)));
}

void CreateRecodingFileBuffer(QoTextFrameBuffer& out, const QoIORecoder& decoder,
                              const char16_t* locationText, QoIOEventHandler* handler,
                              const QoIOAccessOptions& options)
{
    QoByteFrameBuffer bytes;
    OpenIOFileBuffer(bytes, locationText, handler, options);
    // The constructor already decodes the first window, so an exception thrown there leaves out
    // unchanged.
    out = new QoIORecodingBufferImpl(bytes, decoder);
}
