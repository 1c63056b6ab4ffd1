#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"

QoXMLScannerError::QoXMLScannerError(const char16_t* unit, uint64_t sourceLine, uint64_t at, uint64_t count,
                                     int32_t errorKind, const char16_t* first, const char16_t* second)
    : sourceUnit(unit), line(sourceLine), position(at), length(count), kind(errorKind),
      firstText(first != nullptr ? first : u""), secondText(second != nullptr ? second : u"")
{
}

void QoXMLScannerError::Clear()
{
    // Field by field, every one of them: every step of a pull walk clears the record, and texts that
    // are already empty need no new string.
    sourceUnit = nullptr;
    line = 0;
    position = 0;
    character = 0;
    zeroUnit = false;
    length = 0;
    kind = KindNone;
    if (!firstText.IsEmpty())
        firstText = QoString();
    if (!secondText.IsEmpty())
        secondText = QoString();
    production = 0;
    expectedTokens = nullptr;
}

void QoXMLScannerError::ClearToNone()
{
    Clear();
    position = NoPosition;
}

void QoXMLScannerError::SetCharacterFromBuffer(const QoTextFrameBuffer& buffer)
{
    character = GetFrameBufferChar(buffer, position);
    // A 0 read where the buffer holds a unit is a U+0000 of the text, a character like any other;
    // only the end of the input reads as 0 with nothing there.
    zeroUnit = character == 0 && buffer && position >= buffer->windowStart && position < buffer->windowEnd;
    if (length == 0 && (character != 0 || zeroUnit))
        length = 1;
}
