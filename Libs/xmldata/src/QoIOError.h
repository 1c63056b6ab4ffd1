#pragma once

// The exception of the input/output layer, thrown and caught by value: the resource, the operation
// that failed, the failure code, and the message lines that explain it with their rendered text.

#include <cstdint>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class QoIOError
{
public:
    // The operation that failed.
    enum Kind : int32_t
    {
        KindNone = 0,
        KindOpenInput = 1,
        KindOpenOutput = 2,
        KindRead = 3,
        KindWrite = 4,
        KindEncode = 6,
        KindDecode = 7,
    };

    QoIOError(int32_t kind, const QoResourceIdentifier& resource, int32_t code, QoXMLAppOutputMsgLine* line);
    QoIOError(const QoIOError& other) = default;
    QoIOError& operator=(const QoIOError& other) = default;
    virtual ~QoIOError() = default;

    void Reset(int32_t kind, const QoResourceIdentifier& resource, int32_t code, QoXMLAppOutputMsgLine* line);
    // Replaces every line by this one (none for null) and renders the text anew.
    void SetMessageLine(QoXMLAppOutputMsgLine* line);

    int32_t GetKind() const { return kind; }
    void SetKind(int32_t newKind) { kind = newKind; }
    int32_t GetCode() const { return code; }
    void SetCode(int32_t newCode) { code = newCode; }
    // Something was not found: a local file, a remote file, a global resource, a zip member.
    bool IsNotFound() const;
    // Access was refused: access denied, proxy authorization, authorization, a forbidden remote
    // file, a zip member that could not be read.
    bool IsAccessRefused() const;
    bool HasCode() const { return code != 0; }

    const QoResourceIdentifier& GetResource() const { return resource; }
    const QoString& GetMessageText() const { return messageText; }
    const QoXMLAppOutputMsgLineVector& GetMessageLines() const { return messageLines; }

private:
    QoResourceIdentifier resource;
    QoString messageText;
    QoXMLAppOutputMsgLineVector messageLines;
    int32_t kind = KindNone;
    int32_t code = 0;
};
