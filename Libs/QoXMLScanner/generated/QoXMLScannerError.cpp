#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"

QoXMLScannerError::QoXMLScannerError(const char16_t* unit, uint64_t sourceLine, uint64_t at, uint64_t count,
                                     int32_t errorKind, const char16_t* first, const char16_t* second)
    : sourceUnit(unit), line(sourceLine), position(at), length(count), kind(errorKind),
      firstText(first != nullptr ? first : u""), secondText(second != nullptr ? second : u"")
{
}

void QoXMLScannerError::Clear()
{
    *this = QoXMLScannerError();
}

void QoXMLScannerError::ClearToNone()
{
    Clear();
    position = NoPosition;
}

void QoXMLScannerError::SetCharacterFromBuffer(const QoTextFrameBuffer& buffer)
{
    character = GetFrameBufferChar(buffer, position);
    if (length == 0 && character != 0)
        length = 1;
}
