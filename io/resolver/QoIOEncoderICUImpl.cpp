/*
 * Turns UTF-16 text into the bytes of a chosen encoding through an ICU converter. Begin settles
 * the encoding name, opens the converter, sizes the output from it, deals with the byte-order mark
 * and converts the first input; Recode goes on with later input through the same converter. The
 * settled name outlives Reset, so a further Begin neither asks the handler for an encoding nor
 * checks the name again.
 */
#include "io/resolver/QoIOEncoderICUImpl.h"

#include <cstring>
#include <new>

#include <unicode/ucnv.h>

#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOEncodingNames.h"

void QoIOEncoderICUImpl::Begin(QoIORecodeCursor& cursor, QoMemoryRefCounted& output)
{
    CloseConverter();
    if (resolvedName.IsEmpty())
    {
        QoIOEncodingSpec& spec = options.spec;
        if (options.askHandler && handler)
        {
            const char16_t* text = reinterpret_cast<const char16_t*>(cursor.inputBegin);
            QoString declared = spec.name;
            // The handler may work out the encoding from the text itself. Its default counts only
            // when it declines here and no name is configured.
            if (handler->DetectEncoding(location, text, cursor.inputLength / 2, declared))
                spec.name = declared;
            else if (spec.name.IsEmpty())
            {
                QoString byDefault;
                if (handler->GetDefaultEncoding(location, byDefault))
                    spec.name = byDefault;
            }
        }
        if (!IsKnownEncoding(spec.name))
        {
            QoRefHandle<QoXMLAppOutputMsgLine> line =
                new QoIOMessageLine_EncodeUnknownEncoding(location, spec.name);
            QoIOError error(6, location, 13, line.GetPointer());
            if (handler)
                handler->ReportMessage(location, line.GetPointer());
            throw error;
        }
        resolvedName = spec.GetResolvedName();
    }

    if (OpenConverter(resolvedName) == OpenFailed)
        throw QoIOError(6, location, 1, nullptr);

    // Needs the open converter: without one GetMaxOutputSize assumes 4 bytes per character.
    const uint64_t size = GetMaxOutputSize(cursor.inputLength);
    if (!output.Allocate(size))
        throw std::bad_alloc();
    cursor.SetOutput(static_cast<uint8_t*>(output->data), size);

    if (IsUnicodeEncoding(resolvedName))
    {
        bool bom = options.spec.hasBOM != 0;
        if (options.askHandler && handler)
            bom = handler->ShouldWriteByteOrderMark(location, SameEncodingName(u"UTF-8", resolvedName), bom);
        const bool generic = IsGenericUnicodeEncoding(resolvedName);
        // Equal flags need no work here: a generic converter writes the wanted mark itself, and
        // the other ones write none unasked.
        if (bom != generic)
        {
            // The generic converters write a mark of their own on the first call: a U+FEFF converted
            // now spends it. Without a wanted mark those bytes are dropped; otherwise they are the mark.
            const UChar mark = 0xFEFF;
            const UChar* source = &mark;
            char bytes[16];
            char* target = bytes;
            UErrorCode status = U_ZERO_ERROR;
            ucnv_fromUnicode(converter, &target, bytes + sizeof bytes, &source, source + 1, nullptr, false,
                             &status);
            if (U_FAILURE(status))
                throw QoIOError(6, location, 1, nullptr);
            const size_t n = static_cast<size_t>(target - bytes);
            if (bom && n <= cursor.OutputRemaining())
            {
                std::memcpy(cursor.outputCurrent, bytes, n);
                cursor.outputCurrent += n;
            }
        }
    }
    Recode(cursor);
}

int QoIOEncoderICUImpl::Recode(QoIORecodeCursor& cursor)
{
    const int result = ConvertFromUnicode(cursor);
    // Only a failed conversion throws; other results go back to the caller.
    if (result == RecodeFailed)
        throw QoIOError(6, location, 1, nullptr);
    return result;
}

void QoIOEncoderICUImpl::Reset()
{
    if (converter)
        ResetConverter();
    invalidBytes.clear();
}

uint64_t QoIOEncoderICUImpl::GetMaxOutputSize(uint64_t inputBytes)
{
    const int8_t maxCharSize = converter ? ucnv_getMaxCharSize(converter) : 4;
    // Two input bytes make one UTF-16 unit, and the extra 4 leave room for a mark. With a maximum
    // of 3 bytes per character, 100 input bytes give 100 * 3 / 2 + 4 = 154.
    return inputBytes * static_cast<uint64_t>(maxCharSize > 0 ? maxCharSize : 4) / 2 + 4;
}

void CreateIOEncoder(QoIORecoder& out, const QoResourceIdentifier& location, QoIOEventHandler* handler,
                     const QoIOEncoderOptions& options)
{
    out = new QoIOEncoderICUImpl(location, handler, options);
}
