// The file error record filled from a failed scan.

#include "io/resolver/QoXMLFileError.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"

void QoXMLFileError::SetFromScannerError(const QoXMLScannerError& error)
{
    Reset();
    if (error.kind == QoXMLScannerError::KindNone)
        return;
    kind = KindScanner;
    level = 3;
    error.GetMessageText(message);
    error.CreateMessageLines(details, nullptr);
}
