/*
 * Turns the error numbers of the internet functions into sentences for display. Words left through
 * SetInternetFailureDetail are placed by a later GetInternetErrorText between the fixed text for
 * the number and the closing full stop. The two functions share one thread-local string, so
 * details of different threads do not mix, and the text has to be asked for on the thread that set
 * the detail.
 */
#include "platform/inet/WinInet.h"

#include <cstring>
#include <string>

#include "platform/win32/PathText.h"

// The texts of the internet error numbers live apart from the transfers, so that a program that only
// shows errors does not load the network library.

namespace
{
// The detail of the calling thread's last failure, shown after the error's own text.
thread_local std::string lastFailureDetail;
} // namespace

void SetInternetFailureDetail(std::string detail)
{
    // Reading the detail does not clear it: it stays until the next call here replaces it, and an
    // empty string removes it.
    lastFailureDetail = std::move(detail);
}

bool GetInternetErrorText(DWORD number, LPWSTR buffer, DWORD size, DWORD* length)
{
    // Refused before anything is written, so *length and the buffer keep their old contents.
    if (number < 12000 || number > 12999)
        return false;
    const char* base = nullptr;
    switch (number)
    {
    case ERROR_INTERNET_TIMEOUT:
        base = "The operation timed out";
        break;
    case ERROR_INTERNET_EXTENDED_ERROR:
        base = "The server returned extended information";
        break;
    case ERROR_INTERNET_INVALID_URL:
        base = "The URL is invalid";
        break;
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        base = "The server name or address could not be resolved";
        break;
    // These three share one text; only the detail can tell them apart in the message.
    case ERROR_INTERNET_INCORRECT_USER_NAME:
    case ERROR_INTERNET_INCORRECT_PASSWORD:
    case ERROR_INTERNET_LOGIN_FAILURE:
        base = "The login request was denied";
        break;
    case ERROR_INTERNET_ITEM_NOT_FOUND:
        base = "The requested item could not be located";
        break;
    case ERROR_INTERNET_CANNOT_CONNECT:
        base = "A connection with the server could not be established";
        break;
    case ERROR_INTERNET_CONNECTION_ABORTED:
        base = "The connection with the server was terminated abnormally";
        break;
    case ERROR_INTERNET_CONNECTION_RESET:
        base = "The connection with the server was reset";
        break;
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        base = "The date in the certificate is invalid or has expired";
        break;
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        base = "The host name in the certificate is invalid or does not match";
        break;
    case ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR:
        base = "The redirection would leave a secure connection for one that is not secure";
        break;
    case ERROR_INTERNET_INVALID_CA:
        base = "The certificate authority is invalid or incorrect";
        break;
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
        base = "A security channel error occurred";
        break;
    case ERROR_HTTP_HEADER_NOT_FOUND:
        base = "The requested header could not be located";
        break;
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
        base = "The server response could not be parsed";
        break;
    case ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION:
        base = "The redirection requires user confirmation";
        break;
    // A number in the range without a text of its own, such as 12004, still succeeds with this
    // sentence.
    default:
        base = "An internet error occurred";
        break;
    }
    std::string text = base;
    if (!lastFailureDetail.empty())
        text += ": " + lastFailureDetail;
    text += ".";
    const std::u16string wide = QoUTF8ToUTF16(text);
    // Counted in UTF-16 units without the terminator, and set even when the buffer turns out too
    // small. Without a detail, ERROR_INTERNET_INVALID_URL gives 19, so the caller needs room for
    // 20.
    if (length != nullptr)
        *length = static_cast<DWORD>(wide.size());
    // A null buffer with size 0 is a successful length query. Otherwise a size equal to the text
    // length fails too, since the terminator would not fit, and the buffer is left unwritten.
    if (buffer == nullptr || size <= wide.size())
        return size == 0 && buffer == nullptr;
    std::memcpy(buffer, wide.data(), wide.size() * sizeof(char16_t));
    buffer[wide.size()] = 0;
    return true;
}
