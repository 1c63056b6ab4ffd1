#pragma once

// The streams of the resolver chain for HTTP, HTTPS and FTP locations. A read streams the answer
// into the caller's buffer; an HTTP write collects everything and sends it with Flush; an FTP write
// streams to a file beside the target that Flush renames over it once the server has it all, so a
// cut transfer never leaves the target half written.

#include <cstdint>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOOutput.h"
#include "platform/inet/WinInet.h"

class QoIOEventHandler;

// One transfer: session, connection and request (for FTP the file) of one stream.
class QoWinInetTransfer
{
public:
    QoWinInetTransfer(const QoIOAccessOptions& options);
    QoWinInetTransfer(const QoWinInetTransfer&) = delete;
    QoWinInetTransfer& operator=(const QoWinInetTransfer&) = delete;
    ~QoWinInetTransfer();

    // Connects and, unless this is an HTTP write, sends the request; throws QoIOError.
    void Prepare(QoIOEventHandler* handler, QoResourceIdentifier& location, bool writing);
    // Closes the handles (an FTP upload that was not flushed is dropped) and frees the upload data.
    void Close();
    uint32_t ReceiveData(QoIOEventHandler* handler, const QoResourceIdentifier& location, void* buffer,
                         uint32_t count);
    uint32_t CollectOrSend(QoIOEventHandler* handler, const QoResourceIdentifier& location, const void* data,
                           uint32_t count);
    // HTTP: sends the collected data. FTP: completes the upload and puts it in place.
    void SendUpload(QoIOEventHandler* handler, QoResourceIdentifier& location);

    int32_t GetKind() const { return kind; }

private:
    void ResolveLocation(QoIOEventHandler* handler, const QoResourceIdentifier& location, bool writing);
    void Transfer(QoIOEventHandler* handler, QoResourceIdentifier& location, bool writing);
    void CloseHandles();
    void ReadSystemProxy();
    // Keeps the credentials only while the target is the scheme, host and port they were given for.
    void ForgetCredentialsElsewhere();
    void DropFtpUpload();

    int32_t kind = 0;
    QoString proxyHost;
    uint16_t proxyPort = 0;
    QoString proxyUser;
    QoString proxyPassword;
    QoString host;
    uint16_t port = 0;
    QoString path;
    QoString user;
    QoString password;
    QoString verb;
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    uint32_t timeout = 40000;
    uint8_t reload = 0;
    uint64_t uploadSize = 0;
    uint8_t* uploadData = nullptr;

    // Where the credentials belong.
    int32_t credentialsKind = 0;
    QoString credentialsHost;
    uint16_t credentialsPort = 0;
    // The FTP file that receives an upload until it is complete.
    QoString uploadPath;
};

class QoIOInputRemote : public QoIOInput
{
public:
    QoIOInputRemote(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                    const QoIOAccessOptions& options);
    ~QoIOInputRemote() override;
    void Open() override;
    void Close() override;
    uint32_t Read(void* buffer, uint32_t count) override;

private:
    QoWinInetTransfer transfer;
};

class QoIOOutputRemote : public QoIOOutput
{
public:
    QoIOOutputRemote(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                     const QoIOAccessOptions& options);
    ~QoIOOutputRemote() override;
    void Open() override;
    void Close() override;
    void Flush() override;
    uint32_t Write(const void* data, uint32_t count) override;

private:
    QoWinInetTransfer transfer;
};

// The remote layer's stream constructor, and its installation behind the default resolver.
void* CreateIORemoteStream(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                           const QoIOAccessOptions& options, int32_t requestKind);
void InstallIORemoteStreams();
