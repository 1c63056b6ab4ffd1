#pragma once

// The program's place in the XDG desktop: its desktop entry in $XDG_DATA_HOME/applications, which
// offers it for RDF/XML and N-Triples files, and a MIME package that teaches the shared MIME
// database the N-Triples extension it lacks. The entry never makes the program a default handler;
// which handler is the default is the user's choice, read and changed with xdg-mime.
// The readers below serve the file-type table: the MIME type of an extension, the types an entry
// lists, the default handler of a type, and the removal of a default whose entry is gone.

#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"

// The program's desktop entry and MIME package names.
inline constexpr const char* QoDesktopEntryId = "morvane-ontoforge.desktop";
inline constexpr const char* QoMimePackageName = "morvane-ontoforge.xml";

struct QoDesktopEntryResult
{
    bool succeeded = false;
    bool written = false; // the entry and the MIME package were (re)written and the databases updated
    QoString reason;      // why it failed; empty on success
};

// Writes the entry and the MIME package when the entry is missing or names another executable (or
// the package is missing or differs), then runs update-mime-database and update-desktop-database on
// the user's folders. An entry that names this executable is left alone. The path must be absolute.
QoDesktopEntryResult InstallDesktopEntry(const QoString& executablePath);

// The Exec value of an entry for the executable: the path quoted as the desktop entry format
// wants it, then %F for the files.
std::string DesktopEntryExecValue(const std::string& executablePath);
// The executable that an Exec value names (its first argument, unquoted); empty when there is none.
std::string DesktopEntryExecutable(const std::string& execValue);

// The value of a key in the [Desktop Entry] group of an entry file, with the escapes of the format
// resolved; false when the file or the key is missing.
bool ReadDesktopEntryValue(const std::string& file, const std::string& key, std::string& value);
// The file of a desktop entry: $XDG_DATA_HOME/applications first, then each folder of
// $XDG_DATA_DIRS; empty when there is none.
std::string FindDesktopEntry(const std::string& entryId);
// The MIME types that an entry lists.
std::vector<std::string> DesktopEntryMimeTypes(const std::string& file);

// The MIME type of files with the extension (".rdf"), as `xdg-mime query filetype` names it for an
// empty file of that name; empty when it cannot be told.
std::string MimeTypeOfExtension(const QoString& extension);
// The desktop entry that `xdg-mime query default` names for the type; empty when none.
std::string DefaultDesktopEntryOf(const std::string& mimeType);
// Takes the entry out of the type's default handlers in the user's mimeapps.list files; other
// types and other entries stay as they are. True when a file was changed.
bool DropDefaultDesktopEntry(const std::string& mimeType, const std::string& entryId);
// True when a user's mimeapps.list names the entry as a default handler of some type.
bool IsAnyDefaultDesktopEntry(const std::string& entryId);
