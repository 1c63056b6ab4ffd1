#pragma once

// The error record that load and save operations fill for their caller instead of throwing: a kind,
// a level, the message shown to the user and the lines behind it.

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class QoIOError;
class QoXMLScannerError;

class QoXMLFileError
{
public:
    enum Kind : int
    {
        KindNone = 0,
        KindDecode = 1,
        KindEncode = 2,
        KindScanner = 3,
        KindInvalidLocation = 4,
        KindNotFound = 5,
        KindAccessDenied = 6,
        KindOtherIO = 7,
    };

    QoXMLFileError() = default;
    QoXMLFileError(const QoXMLFileError& other) = default;
    QoXMLFileError& operator=(const QoXMLFileError& other) = default;
    virtual ~QoXMLFileError() = default;

    void SetFromIOError(const QoIOError& error);
    // Defined with the scanner's error record.
    void SetFromScannerError(const QoXMLScannerError& error);

    int GetKind() const { return kind; }
    int GetLevel() const { return level; }
    const QoString& GetMessage() const { return message; }
    const QoXMLAppOutputMsgLineVector& GetDetails() const { return details; }

private:
    void Reset();

    int kind = KindNone;
    QoString message;
    int level = 0;
    QoXMLAppOutputMsgLineVector details;
};
