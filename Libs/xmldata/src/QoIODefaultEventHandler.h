#pragma once

// The program-wide default answers: give up on every error, sniff the XML declaration for the
// encoding, assume UTF-8, write a byte-order mark only for encodings other than UTF-8.

#include "Libs/xmldata/src/QoIOEventHandler.h"

class QoIODefaultEventHandler : public QoIOEventHandler
{
public:
    QoIODefaultEventHandler() = default;
    ~QoIODefaultEventHandler() = default;

    // The process-wide instance, made on first use and destroyed at exit.
    static QoIODefaultEventHandler& Instance();

    int32_t& OnError(int32_t& answer, const QoIOError& error) override;
    int32_t& OnQuestion(int32_t& answer) override;
    int32_t& OnConnectionError(int32_t& answer, const QoIOError& error, QoString& proxyHost,
                               uint16_t& proxyPort, QoString& proxyUser, QoString& proxyPassword) override;
    int32_t& OnProxyError(int32_t& answer, const QoIOError& error, QoString& proxyHost, uint16_t& proxyPort,
                          QoString& proxyUser, QoString& proxyPassword) override;
    int32_t& OnAuthorizationError(int32_t& answer, const QoIOError& error, QoString& user,
                                  QoString& password) override;
    bool DetectEncoding(const QoResourceIdentifier& resource, const char16_t* text, uint64_t length,
                        QoString& name) override;
    bool GetDefaultEncoding(const QoResourceIdentifier& resource, QoString& name) override;
    int32_t& QueryCodes(int32_t& answer, const QoResourceIdentifier& resource, QoString& name,
                        int32_t& code) override;
    const char16_t* GetLineBreak(const char16_t* proposed) override;
    bool ShouldWriteByteOrderMark(const QoResourceIdentifier& resource, bool isUTF8, bool current) override;
    int32_t& QueryContinue(int32_t& answer, const QoResourceIdentifier& resource) override;
    void NotifyResource(const QoResourceIdentifier& resource) override;
    void EndRead(const QoResourceIdentifier& resource) override;
    void BeginWrite(const QoResourceIdentifier& resource) override;
    void EndWrite(const QoResourceIdentifier& resource, bool success) override;
    void BeginArchiveUpdate(const QoResourceIdentifier& resource) override;
    void EndArchiveUpdate(const QoResourceIdentifier& resource, bool success) override;
    // 0 when the extension is "dtd" in any letter case, else 1.
    int QueryResourceKind(const QoResourceIdentifier& resource) override;
};
