/*
 * Registers the program with the desktop as a handler of its document types and answers questions
 * about MIME types and default handlers. InstallDesktopEntry writes a MIME package and a desktop
 * entry and has the update tools rebuild their databases. Type and default queries run xdg-mime,
 * and their answers are cached until the files behind them look different. The user's default
 * lists are read and edited directly, through EditDefaults. An Exec value gets two layers of
 * escaping when written and loses them in reverse order when read, so both directions must change
 * together.
 */
#include "settings/QoDesktopEntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/shell/ShellFolders.h"
#include "platform/shell/ShellTools.h"
#include "platform/win32/PathText.h"

namespace
{
// Debian's shared MIME database already knows *.rdf, *.rdfs and *.owl as application/rdf+xml; it
// lacks N-Triples, so the package adds only that.
const char* const MimePackageText = R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/n-triples">
    <comment>N-Triples document</comment>
    <sub-class-of type="text/plain"/>
    <glob pattern="*.nt"/>
  </mime-type>
</mime-info>
)";

// Answers an empty string when the folder is not known. Callers have to test for that, since
// appending to it would give a path at the file system's root.
std::string SpecialFolder(int csidl)
{
    char16_t path[MAX_PATH];
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return std::string();
    return QoPathToUTF8(path);
}

std::string DataHome()
{
    return SpecialFolder(CSIDL_LOCAL_APPDATA);
}

std::string ConfigHome()
{
    return SpecialFolder(CSIDL_APPDATA);
}

// Empty parts between separators are kept, but none follows a final separator: "a;;b;" gives "a",
// "" and "b", and an empty text gives no parts. Callers skip the empty ones themselves.
std::vector<std::string> SplitList(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

// Text of white space alone gives an empty string; the early return keeps npos out of the length
// calculation below.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool ReadWholeFile(const std::string& file, std::string& text)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return false;
    std::ostringstream buffer;
    // For an empty file this sets the fail bit of buffer, not of stream, so the file still counts
    // as read, with empty text.
    buffer << stream.rdbuf();
    text = buffer.str();
    return !stream.bad();
}

// Replaces the file with the text: written beside it and renamed into place, so that a reader never
// sees half of it.
bool WriteFileAtomically(const std::string& file, const std::string& text, mode_t mode = 0644)
{
    const std::filesystem::path target(file);
    // The temporary file must be in the target's own folder, because rename cannot cross file
    // systems. That folder has to exist already.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // Fills in the six X characters in place, so temporary afterwards holds the real name needed
    // by rename and unlink.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file for its owner alone, so the wanted mode is set explicitly; unlike a
    // mode given at creation, this one is not cut by the umask.
    bool written = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; written && done < text.size();)
    {
        // A write may take only part of the text, so the loop goes on from done. An interrupted
        // call is repeated, while any other error or a write of nothing ends the loop as a
        // failure.
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        written = wrote > 0;
        if (written)
            done += static_cast<size_t>(wrote);
    }
    // The calls stand left of the "and", so the descriptor is closed even after a failed write.
    // Syncing before the rename keeps the new name from pointing at data that has not reached the
    // disk.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.c_str(), file.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

// A tool's failure as a reason: its name and what it said.
QoString ToolFailure(const char* tool, const QoShellToolResult& result)
{
    std::string text = std::string(tool) + (result.started ? " failed" : " could not be started");
    const std::string said = Trim(result.errors);
    if (!said.empty())
        text += ": " + said;
    return QoString(QoUTF8ToUTF16(text).c_str());
}

QoDesktopEntryResult Failure(const char* reason)
{
    QoDesktopEntryResult result;
    result.reason = QoString(QoUTF8ToUTF16(reason).c_str());
    return result;
}

// The text of a value in the format's escapes: backslash, space, newline, tab, return.
std::string EscapeValue(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
    {
        // Only the backslash needs work here: the Exec value begins with a quote, and
        // InstallDesktopEntry has refused control characters in the path before this runs.
        if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

std::string UnescapeValue(const std::string& text)
{
    std::string value;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size())
        {
            value += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next)
        {
        case 's':
            value += ' ';
            break;
        case 'n':
            value += '\n';
            break;
        case 't':
            value += '\t';
            break;
        case 'r':
            value += '\r';
            break;
        case '\\':
            value += '\\';
            break;
        default:
            // Escapes of lists and of Exec quoting stay for their own readers.
            value += '\\';
            value += next;
        }
    }
    return value;
}

std::string EntryText(const std::string& executablePath)
{
    // The path is quoted for Exec first and then escaped as a value. For /opt/a$b the quoting
    // gives "/opt/a\$b" and the escaping "/opt/a\\$b", each followed by %F. ReadDesktopEntryValue
    // undoes the second step and DesktopEntryExecutable the first.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Ontoforge\n"
           "Comment=Edit RDF, RDFS and OWL ontologies\n"
           "Exec=" +
           EscapeValue(DesktopEntryExecValue(executablePath)) +
           "\n"
           "Terminal=false\n"
           "MimeType=application/rdf+xml;application/n-triples;\n"
           "Categories=Development;\n";
}

// Checks both what is handed to xdg-mime and the type it answers, so an error text with spaces is
// not taken for a type.
bool IsMimeTypeText(const std::string& type)
{
    // Never an option for xdg-mime, always type/subtype.
    if (type.empty() || type[0] == '-' || type.find('/') == std::string::npos)
        return false;
    for (const char c : type)
        if (!(std::isalnum(static_cast<unsigned char>(c)) ||
              std::string_view("!#$&^_.+-/").find(c) != std::string_view::npos))
            return false;
    return true;
}

// The user's mimeapps.list files, in the order the desktop reads them.
std::vector<std::string> UserMimeAppsLists()
{
    std::vector<std::string> names;
    // With XDG_CURRENT_DESKTOP set to "ubuntu:GNOME" the names are ubuntu-mimeapps.list,
    // gnome-mimeapps.list and mimeapps.list, looked for first in the configuration folder and then
    // in the data folder's applications. A desktop name with a slash is skipped, since it would
    // lead to another folder.
    if (const char* desktops = std::getenv("XDG_CURRENT_DESKTOP"))
        for (std::string desktop : SplitList(desktops, ':'))
        {
            for (char& c : desktop)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!desktop.empty() && desktop.find('/') == std::string::npos)
                names.push_back(desktop + "-mimeapps.list");
        }
    names.push_back("mimeapps.list");
    std::vector<std::string> files;
    for (const std::string& folder :
         {ConfigHome(), DataHome().empty() ? std::string() : DataHome() + "/applications"})
        if (!folder.empty())
            for (const std::string& name : names)
                files.push_back(folder + "/" + name);
    return files;
}

// Calls visit(key, entries) for every line of [Default Applications]; a line that visit changes is
// written back (an emptied one removed). Returns whether the text changed.
template <typename Visit> bool EditDefaults(std::string& text, Visit visit)
{
    // The text is rebuilt line by line, and lines that visit leaves alone are copied unchanged,
    // including spaces and comments. The caller's text is replaced only if something changed.
    std::string result;
    bool inDefaults = false, changed = false;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::string trimmed = Trim(line);
        std::string replacement = line;
        bool drop = false;
        // Any other group header switches the flag off again, so keys of the same name in other
        // groups are left alone.
        if (!trimmed.empty() && trimmed[0] == '[')
            inDefaults = trimmed == "[Default Applications]";
        else if (inDefaults && trimmed.find('=') != std::string::npos)
        {
            const size_t equals = trimmed.find('=');
            std::vector<std::string> entries;
            for (const std::string& entry : SplitList(trimmed.substr(equals + 1), ';'))
                if (!Trim(entry).empty())
                    entries.push_back(Trim(entry));
            const std::string key = Trim(trimmed.substr(0, equals));
            // The visitor must return true exactly when it has altered entries. Removing a.desktop
            // from "text/plain = a.desktop;b.desktop" gives "text/plain=b.desktop;", and removing
            // the last entry drops the whole line.
            if (visit(key, entries))
            {
                changed = true;
                drop = entries.empty();
                if (!drop)
                {
                    replacement = key + "=";
                    for (const std::string& entry : entries)
                        replacement += entry + ";";
                }
            }
        }
        // A last line without a newline stays without one.
        if (!drop)
            result += replacement + (lastLine ? "" : "\n");
        start = end + 1;
    }
    if (changed)
        text = result;
    return changed;
}

// The data folders in the order the desktop reads them: the user's, then the system's.
std::vector<std::string> DataFolders()
{
    std::vector<std::string> folders;
    if (!DataHome().empty())
        folders.push_back(DataHome());
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    // An unset variable and an empty one both mean the default folders; relative paths in the list
    // are ignored.
    for (const std::string& folder : SplitList(dirs && *dirs ? dirs : "/usr/local/share:/usr/share", ':'))
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(folder);
    return folders;
}

// What the files say about their last change; a cached answer holds while it stays the same.
std::string Signature(const std::vector<std::string>& files)
{
    std::string signature;
    for (const std::string& file : files)
    {
        struct stat info;
        // The name is added even if the file does not exist, so a file that appears later changes
        // the signature. An existing one adds inode, size and modification time, such as
        // ":12:340:7.5"; the inode shows a replacement by rename even when size and time are
        // equal.
        signature += file;
        if (::stat(file.c_str(), &info) == 0)
            signature += ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
                         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        signature += "\n";
    }
    // The desktop's name decides which lists are read, so a change of it has to invalidate the
    // answers too.
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP"))
        signature += desktop;
    return signature;
}

// The compiled MIME databases, which the tools read the types from.
std::string MimeDatabaseSignature()
{
    std::vector<std::string> files;
    for (const std::string& folder : DataFolders())
        files.push_back(folder + "/mime/mime.cache");
    return Signature(files);
}

// The folders and files that the default handlers are read from.
std::string DefaultsSignature()
{
    std::vector<std::string> folders;
    if (!ConfigHome().empty())
        folders.push_back(ConfigHome());
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    for (const std::string& folder : SplitList(dirs && *dirs ? dirs : "/etc/xdg", ':'))
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(folder);
    for (const std::string& folder : DataFolders())
        folders.push_back(folder + "/applications");
    std::vector<std::string> files;
    // The empty name stands for the folder itself, whose modification time changes when an entry
    // is added to or removed from it.
    for (const std::string& folder : folders)
        for (const char* name : {"", "/mimeapps.list", "/defaults.list", "/mimeinfo.cache"})
            files.push_back(folder + name);
    for (const std::string& file : UserMimeAppsLists())
        files.push_back(file);
    return Signature(files);
}

// Answers of the tools, which take a noticeable time to start, kept while their sources stay
// unchanged. GUI thread only.
struct ToolAnswers
{
    std::string signature;
    std::map<std::string, std::string> answers;

    const std::string* Find(const std::string& currentSignature, const std::string& key)
    {
        // A changed signature discards all answers at once. Callers must come through here before
        // they store an answer, so that it is kept under the current signature.
        if (currentSignature != signature)
        {
            answers.clear();
            signature = currentSignature;
        }
        const auto found = answers.find(key);
        // The pointer leads into the map and is good only until the answers are next cleared;
        // callers copy the text at once.
        return found == answers.end() ? nullptr : &found->second;
    }
};

// Types and defaults have separate caches because their signatures differ; in a shared one, each
// kind of query would clear the answers of the other.
ToolAnswers& MimeTypeAnswers()
{
    static ToolAnswers answers;
    return answers;
}

ToolAnswers& DefaultAnswers()
{
    static ToolAnswers answers;
    return answers;
}
} // namespace

// Builds the quoted first argument and the field code for a list of files. Inside the quotes a
// backslash protects the four special characters, and a percent sign is doubled so that it does
// not start a field code: /opt/50% becomes "/opt/50%%" %F.
std::string DesktopEntryExecValue(const std::string& executablePath)
{
    std::string quoted = "\"";
    for (const char c : executablePath)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    return quoted + "\" %F";
}

// Takes the first argument of an Exec value and undoes what DesktopEntryExecValue did. Empty means
// that there is no argument or its quote is never closed; InstallDesktopEntry then sees no match
// and writes the entry anew.
std::string DesktopEntryExecutable(const std::string& execValue)
{
    size_t i = execValue.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::string();
    std::string argument;
    if (execValue[i] == '"')
    {
        bool closed = false;
        for (++i; i < execValue.size() && !closed; ++i)
        {
            // Whatever follows the backslash is taken literally, so an escaped quote does not end
            // the argument.
            if (execValue[i] == '\\' && i + 1 < execValue.size())
                argument += execValue[++i];
            else if (execValue[i] == '"')
                closed = true;
            else
                argument += execValue[i];
        }
        if (!closed)
            return std::string();
    }
    else
        argument = execValue.substr(i, execValue.find(' ', i) - i);
    std::string executable;
    for (size_t k = 0; k < argument.size(); ++k)
    {
        executable += argument[k];
        // Skips the second sign of a pair, so "50%%" becomes "50%"; a single percent sign stays.
        if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%')
            ++k;
    }
    return executable;
}

// The first matching line of the entry's main group wins. On false, which includes a file that
// cannot be opened, value keeps what it held.
bool ReadDesktopEntryValue(const std::string& file, const std::string& key, std::string& value)
{
    std::ifstream stream(file);
    bool inEntry = false;
    for (std::string line; std::getline(stream, line);)
    {
        if (!line.empty() && line[0] == '[')
        {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.compare(0, key.size(), key) != 0)
            continue;
        const std::string rest = line.substr(key.size());
        // Only spaces may stand between the key and the equals sign. Asked for "Name", this
        // accepts "Name = x" but passes over "Name[de]=x" and "NameX=x".
        const size_t equals = rest.find_first_not_of(' ');
        if (equals == std::string::npos || rest[equals] != '=')
            continue;
        // Trimming comes before unescaping, so a space written as \s at either end of the value
        // survives.
        value = UnescapeValue(Trim(rest.substr(equals + 1)));
        return true;
    }
    return false;
}

std::string FindDesktopEntry(const std::string& entryId)
{
    // The first folder that has the entry wins, so an entry of the user hides a system one with
    // the same id.
    for (const std::string& folder : DataFolders())
    {
        const std::string file = folder + "/applications/" + entryId;
        struct stat info;
        if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return file;
    }
    return std::string();
}

std::vector<std::string> DesktopEntryMimeTypes(const std::string& file)
{
    std::string value;
    std::vector<std::string> types;
    if (ReadDesktopEntryValue(file, "MimeType", value))
        for (const std::string& type : SplitList(value, ';'))
            if (!Trim(type).empty())
                types.push_back(Trim(type));
    return types;
}

std::string MimeTypeOfExtension(const QoString& extension)
{
    const std::string suffix = QoUTF16ToUTF8(extension.c_str());
    // The suffix becomes part of a file name below, so it needs its dot and at least one more
    // character, and a slash would point outside the probe's folder.
    if (suffix.size() < 2 || suffix[0] != '.' || suffix.find('/') != std::string::npos)
        return std::string();
    for (const char c : suffix)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::string();
    ToolAnswers& answers = MimeTypeAnswers();
    // The signature is taken before the tool runs. If the databases change meanwhile, the next
    // look-up sees another signature and drops the answer stored here.
    if (const std::string* known = answers.Find(MimeDatabaseSignature(), suffix))
        return *known;
    // An empty file of that name in a folder of our own: the tools tell a type by a file, not a name.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/morvane-mime-XXXXXX";
    // Creates a folder with a unique name that only the user can enter, and writes that name back
    // into folder.
    if (::mkdtemp(folder.data()) == nullptr)
        return std::string();
    const std::string probe = folder + "/x" + suffix;
    std::string type;
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
    {
        ::close(fd);
        const QoShellToolResult result = RunShellTool({"xdg-mime", "query", "filetype", probe});
        if (result.Succeeded())
            type = Trim(result.output.substr(0, result.output.find('\n')));
        ::unlink(probe.c_str());
    }
    ::rmdir(folder.c_str());
    // An unusable answer is returned as empty and not stored, so the next call asks the tool
    // again.
    if (!IsMimeTypeText(type))
        return std::string();
    answers.answers[suffix] = type;
    return type;
}

std::string DefaultDesktopEntryOf(const std::string& mimeType)
{
    if (!IsMimeTypeText(mimeType))
        return std::string();
    ToolAnswers& answers = DefaultAnswers();
    if (const std::string* known = answers.Find(DefaultsSignature(), mimeType))
        return *known;
    const QoShellToolResult result = RunShellTool({"xdg-mime", "query", "default", mimeType});
    if (!result.Succeeded())
        return std::string();
    // An empty answer from a tool that succeeded is stored as well, so a type without a default
    // does not start the tool each time; a failed run is not stored.
    return answers.answers[mimeType] = Trim(result.output.substr(0, result.output.find('\n')));
}

// True means that at least one list was actually rewritten; a list that could not be read or
// written does not stop the others.
bool DropDefaultDesktopEntry(const std::string& mimeType, const std::string& entryId)
{
    bool changedAny = false;
    for (const std::string& file : UserMimeAppsLists())
    {
        std::string text;
        if (!ReadWholeFile(file, text))
            continue;
        const bool changed = EditDefaults(text,
                                          [&](const std::string& key, std::vector<std::string>& entries)
                                          {
                                              if (key != mimeType)
                                                  return false;
                                              const size_t before = entries.size();
                                              // Removes every occurrence of the id and leaves the
                                              // user's other choices in their order.
                                              std::erase(entries, entryId);
                                              return entries.size() != before;
                                          });
        // The user's file keeps its permissions.
        struct stat info;
        if (changed && ::stat(file.c_str(), &info) == 0 &&
            WriteFileAtomically(file, text, info.st_mode & 07777))
            changedAny = true;
    }
    return changedAny;
}

bool IsAnyDefaultDesktopEntry(const std::string& entryId)
{
    bool found = false;
    for (const std::string& file : UserMimeAppsLists())
    {
        std::string text;
        if (ReadWholeFile(file, text))
            EditDefaults(text,
                         [&](const std::string&, std::vector<std::string>& entries)
                         {
                             for (const std::string& entry : entries)
                                 found = found || entry == entryId;
                             return false;
                         });
    }
    return found;
}

QoDesktopEntryResult InstallDesktopEntry(const QoString& executablePathText)
{
    const std::string executablePath = QoUTF16ToUTF8(executablePathText.c_str());
    if (executablePath.empty() || executablePath[0] != '/')
        return Failure("The path of the executable is not absolute");
    // A newline in the path would end the Exec line and let the rest of it be read as further keys
    // of the entry.
    for (const char c : executablePath)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return Failure("The path of the executable holds a control character");
    struct stat info;
    if (::stat(executablePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(executablePath.c_str(), X_OK) != 0)
        return Failure("The executable is not an executable file");
    const std::string dataHome = DataHome();
    if (dataHome.empty())
        return Failure("The user's data folder is not known");
    const std::string applications = dataHome + "/applications";
    const std::string mime = dataHome + "/mime";
    const std::string entryFile = applications + "/" + QoDesktopEntryId;
    const std::string packageFile = mime + "/packages/" + QoMimePackageName;

    std::string exec, package;
    // Of the entry only the executable is compared, but the package is compared as a whole. A
    // change to another line of EntryText therefore does not by itself replace an entry already
    // installed.
    const bool entryCurrent =
        ReadDesktopEntryValue(entryFile, "Exec", exec) && DesktopEntryExecutable(exec) == executablePath;
    const bool packageCurrent = ReadWholeFile(packageFile, package) && package == MimePackageText;
    QoDesktopEntryResult result;
    // Nothing is written and no tool is started when both are current, which keeps repeated calls
    // cheap.
    if (entryCurrent && packageCurrent)
    {
        result.succeeded = true;
        return result;
    }
    // Errors of the two calls are not looked at: if a folder is missing afterwards, the write into
    // it fails and gives the reason.
    std::error_code error;
    std::filesystem::create_directories(applications, error);
    std::filesystem::create_directories(mime + "/packages", error);
    // The MIME database first: when it cannot be updated no entry is written, so the next start
    // tries again.
    if (!WriteFileAtomically(packageFile, MimePackageText))
        return Failure("The MIME package could not be written");
    QoShellToolResult tool = RunShellTool({"update-mime-database", mime});
    if (!tool.Succeeded())
    {
        result.reason = ToolFailure("update-mime-database", tool);
        return result;
    }
    if (!WriteFileAtomically(entryFile, EntryText(executablePath)))
        return Failure("The desktop entry could not be written");
    // Set before the last tool runs, so a failure there is reported with written true and
    // succeeded not set: the entry is in place, but the database was not rebuilt.
    result.written = true;
    tool = RunShellTool({"update-desktop-database", applications});
    if (!tool.Succeeded())
    {
        result.reason = ToolFailure("update-desktop-database", tool);
        return result;
    }
    result.succeeded = true;
    return result;
}
