/*
 * Keeps a table from variable names to folder paths, fills it once when the single instance is
 * built, and uses it to expand target paths for file and folder copies. The constructor asks the
 * system for each listed folder and passes the results to Assign, which SetMakerCommonFolder also
 * uses later to change one entry. Expand reads that table, while the registry-root lookup and
 * CreateFolderPath are static and don't touch it. CopyFolder ties the parts together: it expands
 * the target, creates it, copies the files through CopyOneFile and calls itself for sub-folders.
 */
#include "settings/QoShellVariablesResolver.h"

#include "platform/shell/ShellFolders.h"
#include "platform/win32/FileOperations.h"
#include "platform/win32/LastError.h"
#include "settings/QoEnvironment.h"

namespace
{
struct FolderVariable
{
    const char16_t* name;
    int csidl;
};

// In the order they are assigned.
constexpr FolderVariable FolderVariables[] = {
    {u"%DesktopFolder%", CSIDL_DESKTOPDIRECTORY},
    {u"%ProgramMenuFolder%", CSIDL_PROGRAMS},
    {u"%StartMenuFolder%", CSIDL_STARTMENU},
    {u"%StartUpFolder%", CSIDL_STARTUP},
    {u"%TemplateFolder%", CSIDL_TEMPLATES},
    {u"%AdminToolsFolder%", CSIDL_ADMINTOOLS},
    {u"%AppDataFolder%", CSIDL_APPDATA},
    {u"%CommonAppDataFolder%", CSIDL_COMMON_APPDATA},
    {u"%FavoritesFolder%", CSIDL_FAVORITES},
    {u"%PersonalFolder%", CSIDL_PERSONAL},
    {u"%SendToFolder%", CSIDL_SENDTO},
    {u"%FontsFolder%", CSIDL_FONTS},
    {u"%ProgramFilesFolder%", CSIDL_PROGRAM_FILES},
    {u"%CommonFilesFolder%", CSIDL_PROGRAM_FILES_COMMON},
    {u"%WindowsFolder%", CSIDL_WINDOWS},
    {u"%SystemFolder%", CSIDL_SYSTEM},
    {u"%CommonAppDataFolder%", CSIDL_COMMON_APPDATA},
    {u"%LocalAppDataFolder%", CSIDL_LOCAL_APPDATA},
    {u"%MyPicturesFolder%", CSIDL_MYPICTURES},
};

struct RootName
{
    const char16_t* name;
    HKEY root;
};

bool IsFolder(const QoString& path)
{
    // The failure value has all bits set, so it would pass the directory test too. It must be
    // ruled out before the bit is looked at.
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

QoString ChildPath(const QoString& folder, const char16_t* name)
{
    QoString path = folder;
    path += u'/';
    path += name;
    return path;
}

// One file into the target folder: an existing target is kept without overwrite; with it, a target
// that refuses to be written for its read-only or hidden attributes loses them and is tried again.
bool CopyOneFile(const QoString& source, const QoString& target, bool overwrite)
{
    // The third argument of CopyFileW means "fail if the target exists", hence the inverted flag.
    if (CopyFileW(source, target, !overwrite))
        return true;
    // Saved at once, because the calls further down set the last error anew.
    const DWORD error = GetLastError();
    if (!overwrite)
        return error == ERROR_FILE_EXISTS;
    if (error != ERROR_ACCESS_DENIED)
        return false;
    const DWORD attributes = GetFileAttributesW(target);
    constexpr DWORD Blocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    // If neither attribute is set, the denial has another cause and a second attempt would not
    // help.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & Blocking) == 0)
        return false;
    SetFileAttributesW(target, attributes & ~Blocking);
    return CopyFileW(source, target, FALSE) != FALSE;
}
} // namespace

QoString GetSpecialFolderPath(int csidl)
{
    // SHGetSpecialFolderPathW takes no buffer length and expects room for MAX_PATH characters. The
    // final FALSE asks it not to create a missing folder.
    WCHAR path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return QoString();
    return QoString(path);
}

QoShellVariablesResolver& QoShellVariablesResolver::Instance()
{
    static QoShellVariablesResolver resolver;
    return resolver;
}

QoShellVariablesResolver::QoShellVariablesResolver()
{
    for (const FolderVariable& variable : FolderVariables)
    {
        // A folder the system does not supply gets no variable, so its name stays in the text.
        const QoString folder = GetSpecialFolderPath(variable.csidl);
        if (!folder.IsEmpty())
            Assign(variable.name, folder);
    }
    const QoString sibling = GetSiblingExeFolder();
    // The value is the folder text without its last character. The test for empty above keeps the
    // length passed to Left from becoming -1.
    if (!sibling.IsEmpty())
        Assign(u"%MorvaneCommonFolder%", sibling.Left(sibling.GetLength() - 1));
}

QoShellVariablesResolver::~QoShellVariablesResolver() = default;

void QoShellVariablesResolver::Assign(const char16_t* name, const QoString& value)
{
    // Inserts or overwrites, so a name assigned twice ends as one entry with the later value. That
    // is how SetMakerCommonFolder replaces what the constructor found.
    variables[QoString(name)] = value;
}

void QoShellVariablesResolver::SetMakerCommonFolder(const QoString& path)
{
    Assign(u"%MorvaneCommonFolder%", path);
}

QoString QoShellVariablesResolver::Expand(const QoString& text) const
{
    QoString expanded = text;
    // Each pass scans the text as the earlier passes left it. If "%MorvaneCommonFolder%" is
    // "%WindowsFolder%/M", the result is fully expanded, as W sorts after M; with
    // "%AppDataFolder%/M" the inner name stays, because its pass is already over.
    for (const auto& [name, value] : variables)
        expanded.Replace(name.c_str(), name.GetLength(), value.c_str(), value.GetLength());
    return expanded;
}

HKEY QoShellVariablesResolver::GetRegistryRoot(const QoString& name)
{
    static const RootName Roots[] = {
        {u"HKCU", HKEY_CURRENT_USER},   {u"HKLM", HKEY_LOCAL_MACHINE}, {u"HKCR", HKEY_CLASSES_ROOT},
        {u"HKCC", HKEY_CURRENT_CONFIG}, {u"HKUS", HKEY_USERS},
    };
    for (const RootName& root : Roots)
        if (name == root.name)
            return root.root;
    return nullptr;
}

bool QoShellVariablesResolver::CreateFolderPath(const QoString& path)
{
    if (path.IsEmpty())
        return false;
    // An empty parent is the root or the current folder: there is nothing above it to make, which
    // ends the climb for a path none of whose ancestors exists.
    const QoString parent = path.GetFolder(false);
    if (!parent.IsEmpty() && parent.GetLength() < path.GetLength() &&
        GetFileAttributesW(parent) == INVALID_FILE_ATTRIBUTES && !CreateFolderPath(parent))
        return false;
    // CreateDirectoryW also fails when the path exists. IsFolder turns that into success for a
    // folder, while a file of the same name still gives false.
    return CreateDirectoryW(path, nullptr) || IsFolder(path);
}

bool QoShellVariablesResolver::CopyFile(const QoString& source, const QoString& target, bool overwrite) const
{
    if (CopyFileW(source, Expand(target), !overwrite))
        return true;
    return !overwrite && GetLastError() == ERROR_FILE_EXISTS;
}

bool QoShellVariablesResolver::CopyFolder(const QoString& source, const QoString& target, bool recurse,
                                          bool overwrite) const
{
    const QoString expandedTarget = Expand(target);
    bool complete = CreateFolderPath(expandedTarget);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(ChildPath(source, u"*"), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return complete && GetLastError() == ERROR_FILE_NOT_FOUND; // an empty folder
    do
    {
        const QoString name(entry.cFileName);
        if (name == u"." || name == u"..")
            continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        {
            // The sub-folder gets the unexpanded target, since the call expands its own argument.
            if (recurse && !CopyFolder(ChildPath(source, name), ChildPath(target, name), recurse, overwrite))
                complete = false;
        }
        else if (!CopyOneFile(ChildPath(source, name), ChildPath(expandedTarget, name), overwrite))
            complete = false;
    } while (FindNextFileW(find, &entry));
    // FindNextFileW returns false both at the end and on an error, and the code tells them apart.
    // It has to be read before FindClose, which may change it.
    if (GetLastError() != ERROR_NO_MORE_FILES)
        complete = false;
    FindClose(find);
    return complete;
}
