/*
 * Works out where the program runs and builds its links to the web site. The folder functions read
 * a path through a loop that enlarges its buffer until the whole text fits, then cut or test the
 * result. The link functions form a chain: a string id becomes a page, the page is joined to the
 * site address and the language code from the string table, and the finished link goes to the
 * desktop's opener. Two folders are kept in function statics after the first call, the rest is
 * looked up anew each time.
 */
#include "settings/QoEnvironment.h"

#include <string>

#include "platform/shell/Hyperlinks.h"
#include "platform/shell/ShellFolders.h"
#include "platform/win32/FileOperations.h"
#include "platform/win32/Modules.h"

namespace
{
// Entries of the program's string table.
constexpr unsigned UILanguageNameString = 25428;
constexpr unsigned WebSiteAddressString = 25429;

// Calls a Windows-style text query (size in, length out, or the size needed when it does not fit)
// until the answer fits.
template <typename Query> QoString QueryText(DWORD firstSize, Query query)
{
    std::u16string buffer(firstSize, u'\0');
    for (;;)
    {
        const DWORD length = query(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return QoString();
        // Success returns the length without the terminator, so it is below the buffer size; a
        // larger or equal value is the size needed.
        if (length < buffer.size())
            return QoString(buffer.data(), static_cast<long long>(length));
        // The new size always exceeds the old one, so the loop gains room even if the answer grows
        // between calls. With 260 units and a 300-character path, the query returns 301, the
        // buffer becomes 302, and the next call returns 300.
        buffer.assign(length + 1, u'\0');
    }
}

// A module's full file name, as long as it is.
QoString ModuleFileName(HMODULE module)
{
    std::u16string buffer(512, u'\0');
    for (;;)
    {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return QoString();
        if (length < buffer.size())
            return QoString(buffer.data(), static_cast<long long>(length));
        // Unlike the queries above, this call cuts a long name and returns the buffer size, not
        // the size needed, so the buffer can only be doubled: 512, 1024 and so on.
        buffer.assign(buffer.size() * 2, u'\0');
    }
}

// The text up to and with the last '/', or the whole text when it has none.
QoString FolderOfFile(const QoString& file)
{
    const size_t slash = file.View().rfind(u'/');
    if (slash == std::u16string_view::npos)
        return file;
    // The slash itself is kept: for "/opt/app/tool" it is found at 8, and the first 9 characters
    // give "/opt/app/".
    return file.Left(static_cast<long long>(slash) + 1);
}

// Only the text is lowered, so the marker must be passed in lower case.
bool ContainsNoCase(const QoString& text, const char16_t* marker)
{
    QoString lower = text;
    lower.MakeLower(true);
    return lower.Find(marker) != nullptr;
}
} // namespace

QoString QoEnvironmentDetail::LanguageCodeOf(const QoString& languageName)
{
    if (languageName == u"English")
        return u"en";
    if (languageName == u"Deutsch")
        return u"de";
    return QoString();
}

QoString QoEnvironmentDetail::JoinWebLink(const QoString& site, const QoString& languageCode,
                                          const QoString& page)
{
    // Both slashes are added whatever the parts hold, so the site must come without a trailing
    // one.
    QoString link = site;
    link += u'/';
    link += languageCode;
    link += u'/';
    link += page;
    return link;
}

QoString GetUILanguageCode()
{
    QoString name;
    name.LoadStringOrClear(UILanguageNameString);
    return QoEnvironmentDetail::LanguageCodeOf(name);
}

QoString BuildWebLink(const QoString& page)
{
    QoString site;
    site.LoadStringOrClear(WebSiteAddressString);
    return QoEnvironmentDetail::JoinWebLink(site, GetUILanguageCode(), page);
}

QoString BuildWebLinkForString(int stringId)
{
    QoString page;
    // -1 is tested before the cast, which would turn it into a huge id.
    if (stringId != -1)
        page.LoadStringOrClear(static_cast<unsigned>(stringId));
    return BuildWebLink(page);
}

void OpenWebPage(const QoString& page)
{
    OpenURL(BuildWebLink(page));
}

void OpenURL(const QoString& address)
{
    // The outcome is not shown: the desktop's opener reports its own failures.
    HlinkNavigateString(nullptr, address.c_str());
}

QoString GetModuleFolder(bool, const char16_t* moduleName)
{
    return FolderOfFile(ModuleFileName(GetModuleHandleW(moduleName)));
}

QoString GetInstanceFolder(HINSTANCE instance)
{
    const QoString file = ModuleFileName(instance);
    if (file.IsEmpty())
        return QoString();
    return FolderOfFile(file);
}

QoString GetCurrentFolder()
{
    // The lambda swaps the arguments, because this call takes the size first.
    return QueryText(MAX_PATH, [](LPWSTR buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

QoString GetShortPath(const QoString& path)
{
    const QoString shortPath =
        QueryText(MAX_PATH, [&](LPWSTR buffer, DWORD size) { return GetShortPathNameW(path, buffer, size); });
    return shortPath.IsEmpty() ? path : shortPath;
}

QoString GetCompanyFolder()
{
    static QoString companyFolder;
    if (companyFolder.IsEmpty())
    {
        WCHAR programFiles[MAX_PATH] = {};
        if (SHGetSpecialFolderPathW(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE))
            companyFolder = programFiles;
        // Appended even when the folder query fails, so the string is never empty afterwards and
        // the emptiness test above runs this block once.
        companyFolder += u"/Morvane/";
    }
    return companyFolder;
}

QoString GetSiblingExeFolder()
{
    // An empty folder is a valid answer here, so a separate flag records that the work was done.
    static bool computed = false;
    static QoString siblingFolder;
    if (!computed)
    {
        computed = true;
        const QoString folder = GetInstanceFolder(GetModuleHandleW(nullptr));
        // A short-form path could hide the marker, so the long form is searched; the plain folder
        // serves when it cannot be had.
        QoString longFolder = QueryText(MAX_PATH, [&](LPWSTR buffer, DWORD size)
                                        { return GetLongPathNameW(folder, buffer, size); });
        if (longFolder.IsEmpty())
            longFolder = folder;
        if (ContainsNoCase(longFolder, u"markwrightexefolder"))
            siblingFolder = longFolder;
    }
    return siblingFolder;
}
