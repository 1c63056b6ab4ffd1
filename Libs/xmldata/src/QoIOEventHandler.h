#pragma once

// The object through which the input/output layer asks the application what to do (retry after an
// error, which encoding to assume, whether to write a byte-order mark) and to which it reports
// message lines. Every input and output carries one; none of them owns it.
//
// Questions answer through their first argument, which they also return: for the error questions 0
// means give up (the caller throws its QoIOError) and anything else means try again.

#include <cstddef>
#include <cstdint>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class QoIOError;

class QoIOEventHandler
{
public:
    QoIOEventHandler() = default;
    QoIOEventHandler(const QoIOEventHandler&) = delete;
    QoIOEventHandler& operator=(const QoIOEventHandler&) = delete;

    // Asked after a failed open, or an HTTP failure other than authorization and connection.
    virtual int32_t& OnError(int32_t& answer, const QoIOError& error) = 0;
    virtual int32_t& OnQuestion(int32_t& answer) = 0;
    // Asked when a connection broke or the server was unreachable; the proxy settings may be
    // changed for the next try.
    virtual int32_t& OnConnectionError(int32_t& answer, const QoIOError& error, QoString& proxyHost,
                                       uint16_t& proxyPort, QoString& proxyUser, QoString& proxyPassword) = 0;
    // Asked on proxy failures and HTTP status 407.
    virtual int32_t& OnProxyError(int32_t& answer, const QoIOError& error, QoString& proxyHost,
                                  uint16_t& proxyPort, QoString& proxyUser, QoString& proxyPassword) = 0;
    // Asked on a wrong user name or password and HTTP status 401.
    virtual int32_t& OnAuthorizationError(int32_t& answer, const QoIOError& error, QoString& user,
                                          QoString& password) = 0;
    // The encoding that the text declares for itself (length in UTF-16 units); false for none.
    virtual bool DetectEncoding(const QoResourceIdentifier& resource, const char16_t* text, uint64_t length,
                                QoString& name) = 0;
    // The encoding to assume when nothing else tells.
    virtual bool GetDefaultEncoding(const QoResourceIdentifier& resource, QoString& name) = 0;
    // Asked for a replacement of a declared encoding that the encoder does not know; an answer of
    // 0 gives none.
    virtual int32_t& QueryCodes(int32_t& answer, const QoResourceIdentifier& resource, QoString& name,
                                int32_t& code) = 0;
    // The line-end text for writing; proposed may be null.
    virtual const char16_t* GetLineBreak(const char16_t* proposed) = 0;
    virtual bool ShouldWriteByteOrderMark(const QoResourceIdentifier& resource, bool isUTF8,
                                          bool current) = 0;
    // Asked when text held characters that the encoding could not take; 0 stops the operation.
    // Reports the line and answers 1.
    virtual int32_t& OnWarning(int32_t& answer, const QoResourceIdentifier& resource,
                               QoXMLAppOutputMsgLine* line);
    // Asked after the trial encoding of a save; 0 ends the save.
    virtual int32_t& QueryContinue(int32_t& answer, const QoResourceIdentifier& resource) = 0;
    virtual void SetReportingEnabled(bool enabled);
    virtual bool IsReportingEnabled() const;
    // While reporting is enabled, keeps the line (one reference) in the list kept for the resource.
    virtual void ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line);
    // Around the reading of a file buffer.
    virtual void NotifyResource(const QoResourceIdentifier& resource) = 0;
    virtual void EndRead(const QoResourceIdentifier& resource) = 0;
    // Around every write of a text or byte buffer.
    virtual void BeginWrite(const QoResourceIdentifier& resource) = 0;
    virtual void EndWrite(const QoResourceIdentifier& resource, bool success) = 0;
    // Around the write-back of a rewritten archive.
    virtual void BeginArchiveUpdate(const QoResourceIdentifier& resource) = 0;
    virtual void EndArchiveUpdate(const QoResourceIdentifier& resource, bool success) = 0;
    // The scanner mode for a resource: 0 DTD, 1 XML document, 2 external parsed entity, 3 JSON.
    virtual int QueryResourceKind(const QoResourceIdentifier& resource) = 0;
    // The lines kept for the resource, or null.
    virtual QoXMLAppOutputMsgLineVector* GetMessages(const QoResourceIdentifier& resource);
    // Drops the lines kept for the resource; the number of entries removed (0 or 1).
    virtual size_t EraseMessages(const QoResourceIdentifier& resource);
    virtual void ClearMessages();

protected:
    // Handlers are never deleted through this base.
    ~QoIOEventHandler() = default;

private:
    enum : uint8_t
    {
        FlagReporting = 1,
    };
    // The lines reported for each resource, oldest first.
    qomap<QoResourceIdentifier, QoXMLAppOutputMsgLineVector> messages;
    uint8_t flags = FlagReporting;
};
