/*
 * Translates a QoIOError into the record's kind and level and copies its texts, after Reset has
 * removed what an earlier failure left.
 */
#include "io/resolver/QoXMLFileError.h"

#include "Libs/xmldata/src/QoIOError.h"

void QoXMLFileError::Reset()
{
    kind = KindNone;
    level = 0;
    message.Clear();
    details.clear();
}

void QoXMLFileError::SetFromIOError(const QoIOError& error)
{
    Reset();
    switch (error.GetKind())
    {
    case QoIOError::KindEncode:
        kind = KindEncode;
        level = 2;
        break;
    case QoIOError::KindDecode:
        kind = KindDecode;
        level = 2;
        break;
    default:
        level = 1;
        // The order decides: a code of 2 means an invalid location only when the error is neither
        // "not found" nor "access refused".
        if (error.IsNotFound())
            kind = KindNotFound;
        else if (error.IsAccessRefused())
            kind = KindAccessDenied;
        else if (error.GetCode() == 2)
            kind = KindInvalidLocation;
        else
            kind = KindOtherIO;
        break;
    }
    message = error.GetMessageText();
    details = error.GetMessageLines();
}
