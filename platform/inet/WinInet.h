#pragma once

// The internet functions of the remote streams and URL access, on libcurl. Every request is one
// curl easy handle driven through a multi handle by the caller's own calls, so that a response is
// read straight into the caller's buffer and an FTP upload streams from the caller's writes.
//
// What differs from the platform the callers were written for:
// - Nothing follows a redirect. An answer with a "Location" header fails HttpSendRequestW with
//   ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION, so that the caller decides where its credentials go;
//   a redirect status without that header is an ordinary status.
// - The system proxy is the http_proxy, https_proxy and no_proxy variables.
// - The receive time-out is a low-speed limit (less than one byte a second for that long), the
//   send time-out the connect limit.
// - TLS is checked against the system's CA store (or the file of SetInternetTrustedCAFile). The
//   certificate-name flag skips only the host name check; the date flag relaxes nothing here.
// - An FTP connection is a logged-in check of the server; each file or command afterwards logs in
//   again with the same credentials.
// - Nothing is ever logged: curl's verbose output stays off.
// - libcurl is opened (dlopen) on the first transfer, so that a program that never reads a remote
//   file does not load it and the many libraries it needs.

#include <cstdint>
#include <string>

#include "platform/win32/Files.h"
#include "platform/win32/FindFiles.h"
#include "platform/win32/WinTypes.h"

struct HINTERNET__;
using HINTERNET = HINTERNET__*;
using INTERNET_PORT = uint16_t;
using DWORD_PTR = uintptr_t;

// Error numbers of the internet functions (GetLastError).
constexpr DWORD INTERNET_ERROR_BASE = 12000;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_INCORRECT_USER_NAME = 12013;
constexpr DWORD ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
constexpr DWORD ERROR_INTERNET_LOGIN_FAILURE = 12015;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_NOT_PROXY_REQUEST = 12020;
constexpr DWORD ERROR_INTERNET_ITEM_NOT_FOUND = 12028;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
constexpr DWORD ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
constexpr DWORD ERROR_INTERNET_SERVER_UNREACHABLE = 12164;
constexpr DWORD ERROR_INTERNET_PROXY_SERVER_UNREACHABLE = 12165;
constexpr DWORD ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION = 12168;

// InternetOpenW access types.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

// InternetConnectW services.
constexpr DWORD INTERNET_SERVICE_FTP = 1;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

// Request flags.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;
constexpr DWORD INTERNET_FLAG_RESYNCHRONIZE = 0x00000800;
constexpr DWORD INTERNET_FLAG_PASSIVE = 0x08000000;
constexpr DWORD INTERNET_FLAG_TRANSFER_BINARY = 0x00000002;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 0x00000002;

// Options.
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr DWORD INTERNET_OPTION_USERNAME = 28;
constexpr DWORD INTERNET_OPTION_PASSWORD = 29;
constexpr DWORD INTERNET_OPTION_PROXY = 38;
constexpr DWORD INTERNET_OPTION_PROXY_USERNAME = 43;
constexpr DWORD INTERNET_OPTION_PROXY_PASSWORD = 44;

// HttpQueryInfoW.
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_LOCATION = 33;
constexpr DWORD HTTP_QUERY_CUSTOM = 65535;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// HttpAddRequestHeadersW.
constexpr DWORD HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

// The answer of INTERNET_OPTION_PROXY; the texts lie in the caller's buffer behind the record.
struct INTERNET_PROXY_INFO
{
    DWORD dwAccessType;
    LPCWSTR lpszProxy;
    LPCWSTR lpszProxyBypass;
};

// A session: the agent name, the proxy, the time-outs.
HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);
// A connection to one server. HTTP connects nothing yet; FTP logs in and fails with
// ERROR_INTERNET_INCORRECT_PASSWORD when the server refuses the login.
HINTERNET InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context);
// Closes any handle; a request still running is cut. A child must be closed before its parent.
// FALSE for an FTP upload that did not complete.
BOOL InternetCloseHandle(HINTERNET handle);
// Time-outs (milliseconds) on a session or connection; user names and passwords on a connection;
// buffers hold UTF-16 texts (length in bytes, or 0 for a zero-terminated text) or a DWORD.
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length);
// INTERNET_OPTION_PROXY only.
BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD* length);
// Reads what has arrived, waiting for at least one byte; *read is 0 at the end of the response.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD count, DWORD* read);
// Writes to an FTP file opened for writing; returns when curl has taken every byte.
BOOL InternetWriteFile(HINTERNET file, LPCVOID buffer, DWORD count, DWORD* written);

// An HTTP request on a connection; path is the object as written in the location (escaped).
HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                           LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Header lines separated by "\r\n"; length in characters or (DWORD)-1 for a zero-terminated text.
BOOL HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD length, DWORD modifiers);
// Sends the request (again, when called again) and waits for the answer's headers.
BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength);
// A header of the answer as text (length in bytes, in and out) or, with HTTP_QUERY_FLAG_NUMBER, a
// DWORD; for HTTP_QUERY_CUSTOM the buffer holds the header's name on entry.
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, DWORD* length, DWORD* index);

// An FTP file for reading or writing; a read fails with ERROR_INTERNET_ITEM_NOT_FOUND when the server
// has no such file. A write that InternetCloseHandle does not see complete leaves what the server
// made of the cut transfer.
HINTERNET FtpOpenFileW(HINTERNET connection, LPCWSTR fileName, DWORD access, DWORD flags, DWORD_PTR context);
BOOL FtpDeleteFileW(HINTERNET connection, LPCWSTR fileName);
BOOL FtpRenameFileW(HINTERNET connection, LPCWSTR existing, LPCWSTR newName);
BOOL FtpCreateDirectoryW(HINTERNET connection, LPCWSTR directory);
BOOL FtpRemoveDirectoryW(HINTERNET connection, LPCWSTR directory);
// The entries of an FTP folder as a find handle. The folder is the pattern up to its last "/" (the
// login folder when it has none), read with MLSD, or with LIST in the Unix "ls -l" form from a
// server without MLSD; the names that match the pattern's last part ("*" and "?"; "*.*" matches
// every name) are handed out, decoded from UTF-8. Entries that name the folder itself or its parent
// in MLSD, names with a "/" and names longer than cFileName holds are passed over. Times are UTC
// file times (0 when the listing gives none); the attribute is FILE_ATTRIBUTE_DIRECTORY or
// FILE_ATTRIBUTE_NORMAL. No match: null with ERROR_NO_MORE_FILES; a folder the server refuses:
// null with the transfer's error.
HINTERNET FtpFindFirstFileW(HINTERNET connection, LPCWSTR searchFile, WIN32_FIND_DATAW* data, DWORD flags,
                            DWORD_PTR context);
// The next entry of a find handle; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL InternetFindNextFileW(HINTERNET find, LPVOID data);
// The folder the login starts in (the server's answer to PWD); length in characters, terminator
// included, in and out.
BOOL FtpGetCurrentDirectoryW(HINTERNET connection, LPWSTR directory, DWORD* length);

// The text of an internet error number, with the detail of the calling thread's last failure
// (curl's or the server's words, never a password); false for a number outside 12000 to 12999.
bool GetInternetErrorText(DWORD number, LPWSTR buffer, DWORD size, DWORD* length);
// Keeps the words that GetInternetErrorText adds to the calling thread's next error text.
void SetInternetFailureDetail(std::string detail);

// Trusts the certificates of a PEM file besides the system's store (empty: the store alone).
void SetInternetTrustedCAFile(const char* path);
// The file name libcurl is opened by at the next transfer (null: "libcurl.so.4"). The library is
// opened on the first transfer, not at start; when it cannot be, every transfer fails with
// ERROR_INTERNET_INTERNAL_ERROR and the loader's reason in the error text. Tests name a missing one.
void SetInternetLibraryName(const char* name);
