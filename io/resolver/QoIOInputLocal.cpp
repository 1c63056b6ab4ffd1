/*
 * Streams a file through one Win32 handle, with INVALID_HANDLE_VALUE standing for closed. Open
 * tries again as long as the event handler asks for it, and otherwise reports a message line and
 * throws; a failed Read reports and throws without asking.
 */
#include "io/resolver/QoIOInputLocal.h"

#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOErrorText.h"
#include "io/resolver/QoIOMessageLines.h"
#include "platform/win32/Files.h"
#include "platform/win32/SystemErrors.h"

namespace
{
HANDLE OpenForReading(const QoString& path, DWORD shareMode)
{
    // Only an existing file is opened, none is created.
    return CreateFileW(path.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}
} // namespace

QoIOInputLocal::QoIOInputLocal(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                               const QoIOAccessOptions& options)
    : QoIOInput(handler, location), options(options)
{
}

QoIOInputLocal::~QoIOInputLocal()
{
    // The base destructor closes nothing, so the handle has to be released here.
    Close();
}

void QoIOInputLocal::Open()
{
    // Gives up the handle of an earlier Open, which the assignment below would otherwise leak.
    Close();
    QoString path;
    location.GetIOLocation(path);
    for (;;)
    {
        file = OpenForReading(path, options.inputShareMode);
        // The literal path goes first, so a file really named a%20b.txt wins over one named "a
        // b.txt".
        if (file == INVALID_HANDLE_VALUE && path.FindChar(u'%') != nullptr)
        {
            path.UnescapeURI();
            file = OpenForReading(path, options.inputShareMode);
        }
        if (file != INVALID_HANDLE_VALUE)
            return;

        QoString text;
        const uint32_t number = GetIOErrorText(text);
        int32_t reason = 1;
        QoXMLAppOutputMsgLineHandle line;
        // A missing folder gives ERROR_PATH_NOT_FOUND, which keeps reason 1 and takes the line
        // with the system's text.
        if (number == ERROR_FILE_NOT_FOUND)
        {
            reason = 3;
            line = new QoIOMessageLine_LocalFileNotFound(location);
        }
        else
        {
            if (number == ERROR_ACCESS_DENIED)
                reason = 4;
            line = new QoIOMessageLine_LocalFileOtherOpenError(location, text);
        }
        QoIOError error(QoIOError::KindOpenInput, location, reason, line.GetPointer());
        int32_t answer = 0;
        // Any nonzero answer tries again; 0 gives up.
        if (handler->OnError(answer, error) != 0)
            continue;
        handler->ReportMessage(location, line.GetPointer());
        throw error;
    }
}

void QoIOInputLocal::Close()
{
    if (file == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
}

uint32_t QoIOInputLocal::Read(void* buffer, uint32_t count)
{
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so the end is not an error.
    if (ReadFile(file, buffer, count, &read, nullptr))
        return read;
    QoString text;
    GetIOErrorText(text);
    const QoXMLAppOutputMsgLineHandle line(new QoIOMessageLine_LocalFileReadError(location, text));
    QoIOError error(QoIOError::KindRead, location, 1, line.GetPointer());
    handler->ReportMessage(location, line.GetPointer());
    throw error;
}
