#pragma once

// One folder of a server (WebDAV over HTTP or HTTPS, FTP) or of the local disk, listed for the
// server tree of the URL dialog: its folders and files with their names and, on versioning
// servers, their check-in and check-out states; and the texts the dialog keeps in its histories.

#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

// One item of the server tree.
struct QoURLDlgFolderEntry
{
    QoString name; // shown in the tree
    QoString url;  // absolute
    bool isFolder = false;
    bool checkedIn = false;
    bool checkedOut = false;
    bool checkedOutByOther = false;
    bool canUndoCheckOut = false;
    int versioning = 0; // 0 none, 1 WebDAV versioning, 2 SharePoint
    bool childrenListed = false;

    QoURLDlgFolderEntry() = default;
    QoURLDlgFolderEntry(const QoString& location, bool folder);

    // The URL ('\' read as '/') and the name made of its last segment (percent-decoded unless the
    // URL is an FTP one; a final '/' does not count).
    void SetURL(const QoString& text);
};

// Lists the folder's entries, folders first, then by name without regard to case. The user name
// and password are used for the server and, on success, replaced by the ones that worked (the
// password prompt may have changed them). With interactive, failures are shown in message boxes;
// sharePoint adds the check-out states of a SharePoint document library.
void ListRemoteFolder(const QoURLDlgFolderEntry& folder, std::vector<QoURLDlgFolderEntry>& entries,
                      bool reload, QoString& user, QoString& password, bool interactive, bool sharePoint);

// The entries of a WebDAV folder's PROPFIND reply (unsorted); nothing for a reply that is no
// multistatus document or for a folder that is not an HTTP or HTTPS one.
void QoReadRemoteFolderReply(const QoURLDlgFolderEntry& folder, const std::string& reply,
                             std::vector<QoURLDlgFolderEntry>& entries);

// Folders before files; within each by name without regard to case.
void SortFolderEntries(std::vector<QoURLDlgFolderEntry>& entries);

// The location as the histories keep it: a user name and password in its authority are left out, so
// that no stored list carries a login.
QoString QoURLWithoutUserInfo(const QoString& location);

// Puts the location (without its user information) first in the history; an equal older entry goes,
// and the list keeps at most 30 entries.
void QoAddToURLHistory(qovector<QoString>& history, const QoString& location);

// Whether the text is a location the URL dialog accepts: it parses, it is a local file, an HTTP,
// HTTPS or FTP location or has no scheme, and a path beginning with '/' comes with a scheme and a
// server.
bool QoIsAcceptableURLLocation(const QoString& text);

// The text when acceptable, else its percent-encoded form when that is, else the text.
QoString QoNormalizeURLLocation(const QoString& text);
