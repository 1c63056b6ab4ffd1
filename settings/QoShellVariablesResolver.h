#pragma once

// Shell variables such as "%AppDataFolder%" stand for the user's and the system's special folders in
// texts that the program takes from the registry (first-run actions) and in catalog paths. The
// resolver is the process-wide table of them: it expands them in a text, names the registry roots by
// their short names, creates folder paths and copies files and folder trees to expanded targets.
// GUI thread only.

#include <map>

#include "Libs/qocore/QoString.h"
#include "platform/win32/Registry.h"

// The special folder of a CSIDL number; empty when the system supplies none.
QoString GetSpecialFolderPath(int csidl);

class QoShellVariablesResolver
{
public:
    // Made on first use with the special folders as they are then; never refreshed.
    static QoShellVariablesResolver& Instance();
    virtual ~QoShellVariablesResolver();
    QoShellVariablesResolver(const QoShellVariablesResolver&) = delete;
    QoShellVariablesResolver& operator=(const QoShellVariablesResolver&) = delete;

    // Sets "%MorvaneCommonFolder%", the maker's common folder.
    void SetMakerCommonFolder(const QoString& path);
    // Replaces every occurrence of each variable name (exact case), in the order of the names; a
    // value holding a name that sorts later has that one replaced too. Names of folders the system
    // does not supply stay as they are.
    QoString Expand(const QoString& text) const;
    // "HKCU", "HKLM", "HKCR", "HKCC" and "HKUS" (exact case) give their roots, anything else null.
    static HKEY GetRegistryRoot(const QoString& name);
    // Creates the folder and its missing parents. True when the path is a folder afterwards (also
    // when it was one before); creation stops at the first folder that cannot be made.
    static bool CreateFolderPath(const QoString& path);
    // Copies a file to the expanded target; true when copied, and when overwrite is off and the
    // target exists already (it is kept).
    bool CopyFile(const QoString& source, const QoString& target, bool overwrite) const;
    // Copies the files of a folder (and with recurse its sub-folders) into the expanded target,
    // creating it. A read-only target file is made writable and replaced when overwrite is on;
    // without overwrite existing files are kept. True when everything was copied or kept; a file or
    // folder that could not be copied makes it false, and the rest is still copied.
    bool CopyFolder(const QoString& source, const QoString& target, bool recurse, bool overwrite) const;

private:
    QoShellVariablesResolver();
    void Assign(const char16_t* name, const QoString& value);

    struct NameOrder
    {
        bool operator()(const QoString& a, const QoString& b) const { return a.View() < b.View(); }
    };
    std::map<QoString, QoString, NameOrder> variables;
};
