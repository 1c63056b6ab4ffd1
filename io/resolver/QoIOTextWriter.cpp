#include "io/resolver/QoIOTextWriter.h"

#include <exception>
#include <memory>

QoIOTextWriter::QoIOTextWriter(QoIOOutput* output, const QoIORecoder& encoder)
    : rawWriter(new QoIORawWriter(output)), encoder(encoder), exceptionsAtCreation(std::uncaught_exceptions())
{
}

QoIOTextWriter::~QoIOTextWriter() noexcept(false)
{
    flags &= ~FlagStarted;
    // Deleted on every way out; once closed, its own destructor has nothing left to throw.
    const std::unique_ptr<QoIORawWriter> raw(rawWriter);
    rawWriter = nullptr;
    // While an exception unwinds, the raw writer's destructor closes without delivering.
    if (std::uncaught_exceptions() <= exceptionsAtCreation)
        raw->Close();
}

void QoIOTextWriter::WriteChars(const char16_t* characters, uint64_t count)
{
    if (characters == nullptr)
        count = 0;
    if (encoder.IsNull())
    {
        rawWriter->WriteBytes(characters, 2 * count);
        return;
    }
    cursor.SetInput(reinterpret_cast<const uint8_t*>(characters));
    cursor.SetInputLength(2 * count);
    if (!(flags & FlagStarted))
    {
        flags |= FlagStarted;
        encoder->Begin(cursor, outputMemory);
    }
    WriteProduced();
    while (cursor.InputRemaining() > 0)
    {
        const uint8_t* before = cursor.inputCurrent;
        encoder->Recode(cursor);
        const bool produced = cursor.OutputProduced() > 0;
        WriteProduced();
        // A converter that neither takes input nor gives output would hold us here for ever.
        if (cursor.inputCurrent == before && !produced)
            break;
    }
}

void QoIOTextWriter::WriteText(const char16_t* text)
{
    uint64_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    WriteChars(text, length);
}

void QoIOTextWriter::Flush()
{
    rawWriter->Flush();
}

void QoIOTextWriter::Close()
{
    flags &= ~FlagStarted;
    rawWriter->Close();
}

void QoIOTextWriter::WriteProduced()
{
    const uint64_t produced = cursor.OutputProduced();
    if (produced > 0)
        rawWriter->WriteBytes(cursor.outputBegin, produced);
    cursor.RewindOutput();
}
