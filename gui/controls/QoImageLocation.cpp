// BMP pictures from local files and from HTTP, HTTPS and FTP servers (the splash image).

#include <string_view>

#include "Libs/qocore/QoLocationText.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "gui/controls/QoDIB.h"
#include "platform/inet/WinInet.h"
#include "platform/win32/Files.h"

namespace
{
class InternetStream : public QoBitmapStream
{
public:
    // The handle is borrowed: InternetHandles in LoadFromServer closes it, so a stream must not
    // outlive that object.
    explicit InternetStream(HINTERNET file) : m_file(file) {}
    size_t Read(void* buffer, size_t count) override
    {
        DWORD read = 0;
        // The cap of 1 MiB keeps the size_t count within a DWORD. A request for 3 MiB yields 1 MiB
        // at most, so a short count does not by itself mean the end of the data.
        const auto asked = DWORD(std::min<size_t>(count, 1u << 20));
        // A failed read and the end of the data look the same to the reader: both give 0.
        if (!InternetReadFile(m_file, buffer, asked, &read))
            return 0;
        return read;
    }

private:
    HINTERNET m_file;
};

class FileStream : public QoBitmapStream
{
public:
    // Borrows the handle too; LoadImageFromLocation closes it after the bitmap has been read.
    explicit FileStream(HANDLE file) : m_file(file) {}
    size_t Read(void* buffer, size_t count) override
    {
        DWORD read = 0;
        const auto asked = DWORD(std::min<size_t>(count, 1u << 20));
        if (!ReadFile(m_file, buffer, asked, &read, nullptr))
            return 0;
        return read;
    }

private:
    HANDLE m_file;
};

// Closes the handles in the order file, connection, session.
struct InternetHandles
{
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET file = nullptr;
    ~InternetHandles()
    {
        for (HINTERNET handle : {file, connection, session})
            if (handle != nullptr)
                InternetCloseHandle(handle);
    }
};

// Any failing step returns null, and the destructor of InternetHandles closes whatever had been
// opened by then.
HBITMAP LoadFromServer(unsigned kind, const char16_t* location, HPALETTE* palette, CDC* dc)
{
    QoResourceIdentifier identifier(location);
    QoString host, path, user, password;
    unsigned short port = 0;
    const unsigned server = identifier.GetServerParts(host, port, path, user, password);
    if (server == 0 || host.IsEmpty())
        return nullptr;
    // A location that names just a host asks for the root of the server.
    if (path.IsEmpty())
        path = u"/";
    InternetHandles handles;
    handles.session = InternetOpenW(u"Ontoforge", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (handles.session == nullptr)
        return nullptr;
    // Null instead of an empty text leaves the choice to WinINet, which logs in to FTP servers
    // anonymously when no name is given.
    const char16_t* userText = user.IsEmpty() ? nullptr : user.c_str();
    const char16_t* passwordText = password.IsEmpty() ? nullptr : password.c_str();
    if (kind & QoURLKindFtp)
    {
        handles.connection = InternetConnectW(handles.session, host.c_str(), port, userText, passwordText,
                                              INTERNET_SERVICE_FTP, 0, 0);
        if (handles.connection == nullptr)
            return nullptr;
        // Binary transfer matters: text mode may convert line ends and would corrupt the pixels.
        handles.file =
            FtpOpenFileW(handles.connection, path.c_str(), GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
    }
    else
    {
        handles.connection = InternetConnectW(handles.session, host.c_str(), port, userText, passwordText,
                                              INTERNET_SERVICE_HTTP, 0, 0);
        if (handles.connection == nullptr)
            return nullptr;
        // HTTPS shares the HTTP path and differs in this flag; the port comes from the identifier
        // in both cases.
        const DWORD flags = (kind & QoURLKindHttps) ? INTERNET_FLAG_SECURE : 0;
        handles.file =
            HttpOpenRequestW(handles.connection, u"GET", path.c_str(), nullptr, nullptr, nullptr, flags, 0);
        if (handles.file == nullptr || !HttpSendRequestW(handles.file, nullptr, 0, nullptr, 0))
            return nullptr;
        // An error page is no picture.
        DWORD status = 0;
        // The length goes in as the size of the buffer. The number flag makes WinINet write the
        // status as a DWORD instead of text.
        DWORD length = sizeof status;
        if (!HttpQueryInfoW(handles.file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                            nullptr) ||
            status != 200)
            return nullptr;
    }
    // Just the FTP branch can arrive here with a null file, as the HTTP branch has tested its
    // request already.
    if (handles.file == nullptr)
        return nullptr;
    InternetStream stream(handles.file);
    return LoadDIBFromStream(stream, palette, dc);
}
} // namespace

HBITMAP LoadImageFromLocation(const char16_t* location, HPALETTE* palette, CDC* dc)
{
    // Cleared before the first return, so the caller reads no stale palette handle after a
    // failure.
    if (palette != nullptr)
        *palette = nullptr;
    if (location == nullptr || *location == 0)
        return nullptr;
    // Other kinds are masked out and fall through to the local file branch.
    const unsigned kind = GetURLKind(location, false) & (QoURLKindHttp | QoURLKindHttps | QoURLKindFtp);
    if (kind != 0)
        return LoadFromServer(kind, location, palette, dc);
    QoString path(location);
    if (std::u16string_view(location).starts_with(u"file:"))
        QoResourceIdentifier(location).GetFilePath(path);
    // Others may read the file meanwhile, but opening fails while another handle has it open for
    // writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    FileStream stream(file);
    HBITMAP bitmap = LoadDIBFromStream(stream, palette, dc);
    CloseHandle(file);
    return bitmap;
}
