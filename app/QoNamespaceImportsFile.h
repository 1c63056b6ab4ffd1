#pragma once

// The namespace-import list's file "NSImports.xml": an XML declaration and an element "root" that
// holds the list in the settings' XML form. The copy in the program folder is the list the program
// comes with; the user's copy in the user's data folder is read in its place when it exists, and
// is the one written, since the program folder is not the user's to write.

#include "Libs/qocore/QoString.h"

class QoRDFView_SettingsNSImports;
class QoXMLFileError;

// The program folder's "NSImports.xml".
QoString GetNSImportsProgramPath();
// "NSImports.xml" in the user's data folder: morvane/<application name> under the data home.
// Empty when the system names no data home.
QoString GetNSImportsUserPath();

// Reads the list from the user's copy, else from the program folder's copy. With neither file the
// list stays as it is and the answer is true. A copy that exists but cannot be read leaves the list
// as it is: false with the error filled.
bool LoadNSImports(QoRDFView_SettingsNSImports& list, const QoString& userPath, const QoString& programPath,
                   QoXMLFileError& error);
// Writes the list to the path, making its folder when missing. The file is replaced whole, so a
// write that fails keeps the old file: false with the error filled.
bool SaveNSImports(QoRDFView_SettingsNSImports& list, const QoString& path, QoXMLFileError& error);
// Start-up (loading) and exit (saving) of the program's list with the two paths above. The caller
// shows a failure to the user. An exit that finds the list as the user's copy held it when it was
// read or last written leaves the file alone.
bool LoadSaveNSImports(bool save, QoXMLFileError& error);
