#pragma once

// Remote files behind the URL and WebDAV dialogs: one object on the caller's stack for one user
// action reads, writes, deletes, copies, moves and renames entries and makes folders at HTTP,
// HTTPS, FTP and file: locations. Operations return true on success; their failures are shown in
// message boxes (unless switched off) and end in false. After a success the user name and password
// that worked can be read back and are remembered for the same server (scheme, host and port) for
// the rest of the process.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/qocore/QoDateTime.h"
#include "Libs/qocore/QoString.h"
#include "platform/inet/WinInet.h"

// Service codes of a cracked location.
enum : uint32_t
{
    QoURLServiceFtp = 1,
    QoURLServiceGopher = 2,
    QoURLServiceHttp = 3,
    QoURLServiceFile = 4097,
    QoURLServiceHttps = 4107,
};

// Splits a location into its service, server, object (path and query, as written) and port (the
// scheme's default when none is written); the user name and password of the authority are left
// out. False for a text without a known scheme.
bool QoCrackURL(const char16_t* location, uint32_t& service, QoString& server, QoString& object,
                INTERNET_PORT& port);

// Host names compare without regard to ASCII letter case.
bool QoSameHostName(std::u16string_view a, std::u16string_view b);

// "scheme://server" with the port unless it is the scheme's default; "file://server"; empty for
// other services.
QoString QoURLLocationBase(uint32_t service, const QoString& server, INTERNET_PORT port);

// Whether a full location lies on the service, server and port: credentials go nowhere else.
bool QoURLOnSameTarget(const QoString& location, uint32_t service, const QoString& server,
                       INTERNET_PORT port);

// The location with the password of its authority replaced by "****", for messages.
QoString QoMaskLocationPassword(const char16_t* location);

class QoXMLDataBaseStruct;

// One entry of a folder listing (a full location; value 1 for a folder, 0 for a file) or of a
// check-out state list (a document name; its version-state flags).
struct QoURLFolderEntry
{
    QoString text;
    int32_t value = 0;
};

// Version-state flags of a WebDAV or SharePoint document; several may be set.
enum : int32_t
{
    VS_CHECKED_IN = 1,
    VS_CHECKED_OUT = 2,
    VS_UNDO_CHECKOUT = 4,
    VS_DELTAV = 8,
    VS_SHAREPOINT = 16,
    VS_OTHER_USER = 64,
};

// Reads an HTTP date in the RFC 1123, RFC 850 or asctime form into out; a text of no form, or an
// invalid date, leaves all six fields 0.
void ParseHTTPDate(const char16_t* text, QoDateTime& out);
// "Jan" 1 .. "Dec" 12 (exact case) from the first three characters; anything else 0.
int MonthFromName(const char16_t* name);

// Parses a server's reply text as a document of the parse mode (1: a document) under the
// process-wide response-parse lock; null when it does not parse (or for mode 5). The caller deletes
// the root.
QoXMLDataBaseStruct* ParseXMLResponse(int parseMode, const char16_t* text);

class QoURLUtilBase
{
public:
    QoURLUtilBase() = default;
    QoURLUtilBase(const QoURLUtilBase&) = delete;
    QoURLUtilBase& operator=(const QoURLUtilBase&) = delete;
    ~QoURLUtilBase();

    virtual bool ReadURL(const char16_t* location) = 0;
    virtual bool ListFolder(const char16_t* location) = 0;
    virtual bool WriteURL(const char16_t* location, const uint8_t* bytes, uint32_t count,
                          const char16_t* verb, const char16_t* contentType) = 0;
    virtual bool DeleteURL(const char16_t* location) = 0;
    virtual bool CopyURL(const char16_t* source, const char16_t* destination) = 0;
    virtual bool MoveURL(const char16_t* source, const char16_t* destination) = 0;
    virtual bool RenameURL(const char16_t* source, const char16_t* newLocation) = 0;
    virtual bool CreateFolder(const char16_t* location) = 0;
    // Progress of a transfer (kind 0 read, 1 upload, 2 properties and versions, 3 DELETE, 4 MKCOL,
    // 5 COPY, 6 MOVE); does nothing here.
    virtual void OnTransferProgress(uint64_t total, uint64_t received, int kind);

    void ResetOptions();
    void SetUseCache(bool on) { useCache = on; }
    void SetShowMessages(bool on) { showMessages = on; }
    bool GetShowMessages() const { return showMessages; }
    void SetAllowPrompt(bool on) { allowPrompt = on; }
    // The body of the last successful read or request; with detach the caller owns it (free()).
    uint8_t* TakeData(bool detach);
    uint32_t GetReceivedSize() const { return received; }
    // The message box of a failure (through the installed prompts) when messages are on, else 1.
    int ReportError(const QoString& text, unsigned type, unsigned helpId);

protected:
    void StoreResponse(uint8_t* bytes);

    std::vector<QoString> extraHeaders;
    QoString charset;
    bool useCache = true;
    bool showMessages = true;
    bool allowPrompt = true;
    uint8_t* response = nullptr;
    uint32_t received = 0;
};

class QoURLUtil : public QoURLUtilBase
{
public:
    QoURLUtil() = default;
    QoURLUtil(const char16_t* user, const char16_t* password) { SetCredentials(user, password); }

    void SetCredentials(const char16_t* user, const char16_t* password);
    QoString GetUserName() const { return userName; }
    QoString GetPassword() const { return password; }

    bool ReadURL(const char16_t* location) override;
    bool ListFolder(const char16_t* location) override;
    bool WriteURL(const char16_t* location, const uint8_t* bytes, uint32_t count, const char16_t* verb,
                  const char16_t* contentType) override;
    bool DeleteURL(const char16_t* location) override;
    bool CopyURL(const char16_t* source, const char16_t* destination) override;
    bool MoveURL(const char16_t* source, const char16_t* destination) override;
    bool RenameURL(const char16_t* source, const char16_t* newLocation) override;
    bool CreateFolder(const char16_t* location) override;
    // Error details a 500 reply's body holds (message 7718 appends them); none here.
    virtual QoString GetServerErrorDetails() { return QoString(); }

    // Folder listings.
    std::vector<QoURLFolderEntry> ListEntries(const char16_t* location, int parseMode);
    std::vector<QoURLFolderEntry> ListEntriesRecursive(const char16_t* location, int parseMode);
    bool DeleteRecursive(const char16_t* location, int parseMode);

    // WebDAV versioning.
    bool SetComment(const char16_t* location, const char16_t* comment);
    bool CheckOut(const char16_t* location);
    bool CheckIn(const char16_t* location);
    bool UndoCheckOut(const char16_t* location);
    int32_t GetVersionState(const char16_t* location, int parseMode);

    // SharePoint web services. The list name and folder of GetListCollection may be absent.
    virtual bool GetListCollection(QoString siteBase, QoString* listName, QoString* folder);
    bool GetListItems(QoString siteBase, const QoString& listName, const QoString& folder, int filter);
    QoString FindSharePointSite(const char16_t* location, QoString* listName = nullptr,
                                QoString* folder = nullptr);
    bool GetListItemsForURL(const char16_t* location, int filter, bool useCached);
    void ParseListItemsResponse(int kind, std::map<std::u16string, int32_t>& states);
    bool GetCheckoutStates(const char16_t* folder, std::vector<QoURLFolderEntry>& entries);
    int32_t GetCheckoutState(const char16_t* location);
    bool SharePointCheckOut(const char16_t* location);
    bool SharePointCheckIn(const char16_t* location, const char16_t* comment, int checkinType);
    bool SharePointUndoCheckOut(const char16_t* location);

protected:
    // One web-service request: a POST of the body, as UTF-8, to the service file below the site base.
    bool PostSoapRequest(const QoString& siteBase, const char16_t* serviceFile, const QoString& headers,
                         const QoString& body);

public:
    // Forgets every remembered login (tests).
    static void ClearCredentialsCache();

protected:
    bool ParseTarget(const char16_t* location, QoString& proxyUser, QoString& proxyPassword, DWORD& flags);
    bool SendHttpRequest(QoString verb, QoString headers, DWORD flags, QoString& proxyUser,
                         QoString& proxyPassword, int progressKind, bool zeroByte, const uint8_t* body,
                         uint32_t bodyLength);
    void ReadResponse(HINTERNET request, int progressKind, bool zeroByte);
    void RememberCredentials(const QoString& proxyUser, const QoString& proxyPassword);
    // What an operation carries from its parse to its end.
    struct Target
    {
        QoString proxyUser;
        QoString proxyPassword;
        DWORD flags = 0;
        bool remember = true; // the login is remembered after a success
    };
    // Parses the location, runs the road and, after its success, remembers the login.
    bool Operate(const char16_t* location, const std::function<bool(Target&)>& road);
    bool IsHttp() const;
    // One request without a body: "Accept" and "User-Agent", then the extra header lines.
    bool HttpCommand(Target& target, const char16_t* verb, const QoString& extra, int progressKind);
    void ReportUnsupported(const char16_t* location);

    // FTP (codes 0 read, 1 list, 3 write, 4 remove, 5 create folder, 6 rename) and the local roads
    // (7 list, 8 create folder, 9 delete).
    bool FtpOperation(int code, const uint8_t* bytes, uint32_t count);
    bool LocalFileOperation(int code);
    // The listings of those roads: the text listing (or the listing callback's calls for FTP).
    bool FtpList(HINTERNET connection);
    bool LocalList();
    // Keeps a text listing as the response: its UTF-8 bytes and a zero byte.
    void StoreTextListing(const std::string& text);
    // The recursive FTP delete: an entry deleted without a message (false when it refuses), and
    // the contents of a folder, stopping at the first entry that cannot be deleted.
    bool DeleteFtpEntryQuietly(const QoString& location);
    bool DeleteFtpContents(const char16_t* location, int parseMode);
    // CHECKOUT, CHECKIN or UNCHECKOUT of an HTTP location.
    bool VersionCommand(const char16_t* location, const char16_t* verb);
    // The PROPFIND of a folder listing, with the callback's properties when asked.
    bool PropfindRequest(Target& target, bool listingProperties);
    bool LocalWrite(const char16_t* location, const uint8_t* bytes, uint32_t count);
    bool GenericRead(const char16_t* location);
    bool CopyOrMove(const char16_t* source, const char16_t* destination, bool move);
    QoString ServerKey() const;
    // Detaches the response, decodes it as UTF-8 and parses it with ParseXMLResponse; null when there
    // is no response or it does not parse. The caller deletes the root.
    QoXMLDataBaseStruct* ParseDetachedResponse(int parseMode);

    bool userGiven = false;
    bool passwordGiven = false;
    QoString userName;
    QoString password;
    bool ignoreInvalidCertificateName = false;
    bool ignoreInvalidCertificateDate = false;
    bool detailedServerErrors = false;
    QoString connectUser;
    QoString connectPassword;
    uint32_t service = 0;
    QoString server;
    QoString object;
    INTERNET_PORT port = 0;
    std::function<void(const QoString&, bool, const QoDateTime&, uint64_t)> listingCallback;
    // The target the connect credentials were used or typed for: they go to no other.
    QoString credentialsTarget;
};

// The variant the SharePoint commands use: it resolves a list's internal name from the list
// collection and reads SOAP faults out of 500 replies.
class QoXMLURLUtil : public QoURLUtil
{
public:
    QoXMLURLUtil() = default;
    QoXMLURLUtil(const char16_t* user, const char16_t* password) : QoURLUtil(user, password) {}

    bool GetListCollection(QoString siteBase, QoString* listName, QoString* folder) override;
    QoString GetServerErrorDetails() override;
};
