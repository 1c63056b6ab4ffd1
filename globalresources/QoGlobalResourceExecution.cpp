/*
 * Turns a global resource alias into the file or folder it stands for under the active
 * configuration. ResolveGlobalResource drives this: a file or folder resolves directly, while an
 * execution resource has its entries checked, its aliases substituted by PrepareEntries and its
 * product run, and GetExecutionResultPath then picks the output. PrepareEntries calls back into
 * ResolveGlobalResource for entries that name another execution resource, so the recursion check
 * has to come first. The runner in use and the list of temporary names are shared by all calls,
 * without a lock.
 */
#include "globalresources/QoGlobalResourceExecution.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Libs/qocore/QoLocationText.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "globalresources/QoCOMApplication.h"
#include "globalresources/QoGlobalResourceMessages.h"
#include "globalresources/QoGlobalResourcePaths.h"
#include "resources/resource.h"

namespace
{
// Borrowed, not deleted here; null selects the automation runner.
QoGlobalResourcesProductRunner* g_runner = nullptr;
// Names handed out since the last DeleteTemporaryResults, whether or not a product has written the
// files yet.
std::vector<QoString> g_temporaryResults;

bool IsOutputEntry(const QoComApplication_AppExecFileEntry& entry)
{
    return entry.Kind == QoAppExecFileKindOutput || entry.Kind == QoAppExecFileKindActiveOutput;
}

// The configuration a look-up by the active name finds, else the resource's own.
QoGlobalResource_Configuration& ConfigurationInForce(QoGlobalResources_Resource& resource)
{
    return *resource.GetConfiguration(QoGlobalResources_Manager::Instance().activeConfiguration.c_str());
}

// The status's location is the alias path, parsed only when something fails.
void Fail(QoIOError& status, const QoString& aliasPath, QoXMLAppOutputMsgLine* line)
{
    // Callers pass a bare new, so the handle gives the line an owner before Reset takes it over.
    const QoXMLAppOutputMsgLineHandle keep(line);
    status.Reset(QoGlobalResourceStatusKind, QoResourceIdentifier(aliasPath.c_str()),
                 QoGlobalResourceCodeFailed, line);
}

// Resolution without a file is a failure: an input must not open empty what a save would then
// write over.
void FailNotResolved(QoIOError& status, const QoString& aliasPath)
{
    QoString text;
    text.FormatResource(IDS_GLOBALRES_NOT_RESOLVED, aliasPath.c_str());
    const QoXMLAppOutputMsgLineHandle line(new QoGlobalResourceMessageLine(text.c_str()));
    status.Reset(QoIOError::KindOpenInput, QoResourceIdentifier(aliasPath.c_str()),
                 QoGlobalResourceCodeNotResolved, line.GetPointer());
}

// A folder of the user's own for this process, made once (mode 0700).
QoString TemporaryFolder()
{
    // The initialiser runs once, so a failure is remembered too: the folder stays empty for the
    // rest of the process and no temporary names are given out.
    static const std::string folder = []
    {
        const char* base = std::getenv("TMPDIR");
        // A relative TMPDIR is ignored, since the folder would then depend on the current
        // directory. mkdtemp overwrites the six X's in place, which is why the pattern is a
        // writable string.
        std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/morvane-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return std::string();
        // Gone with the process when its results are.
        static std::string made;
        // atexit takes a plain function pointer, so the path must be static rather than captured.
        // Constructing it before registering the handler also means it is destroyed only after the
        // handler has run. rmdir removes only an empty folder, so DeleteTemporaryResults has to
        // come first.
        made = pattern;
        std::atexit([] { rmdir(made.c_str()); });
        return pattern;
    }();
    return QoString::FromUTF8(folder);
}

bool FileExists(const QoString& path)
{
    // lstat does not follow links, so a dangling symbolic link still counts as a name already
    // taken.
    struct stat info
    {
    };
    return lstat(path.ToUTF8String().c_str(), &info) == 0;
}

// Substitutes the alias paths of the entries by what they stand for; false when a nested run
// failed (status then holds its failure).
bool PrepareEntries(QoAppExecFileEntries& entries, const QoString& aliasPath, QoIOError& status)
{
    QoGlobalResources_Manager& manager = QoGlobalResources_Manager::Instance();
    for (QoComApplication_AppExecFileEntry& entry : entries)
    {
        // Only an output with no file falls through to the else branch and gets a temporary name;
        // everything else is merely checked for an alias.
        if (!entry.File.IsEmpty() || !IsOutputEntry(entry))
        {
            if (!(QoResourceIdentifier(entry.File.c_str()).GetKindFlags() & QoURLKindGlobalResource))
                continue;
            int32_t kind = 0;
            const QoString alias = ParseGlobalResourcePath(entry.File, kind);
            if (kind == QoGlobalResourcePathFile || kind == 1)
            {
                QoGlobalResources_Resource* target = manager.FindResource(kind, alias.c_str());
                // Unlike ConfigurationInForce, this look-up may yield null, and the entry then
                // keeps its alias path unchanged.
                QoGlobalResource_Configuration* configuration =
                    target ? target->FindConfiguration(manager.activeConfiguration.c_str()) : nullptr;
                if (configuration == nullptr)
                    continue;
                if (configuration->ContentKind == QoGlobalResourceKindFile)
                    entry.File = ResolveGlobalResourcePath(entry.File);
                else if (configuration->ContentKind == QoGlobalResourceKindExecution)
                {
                    // A separate status keeps the caller's untouched unless the nested run fails.
                    // The null sub-path asks the target for its active output. A nested run that
                    // delivers a file but also reports error lines still has a code, so it stops
                    // the outer run.
                    QoIOError nested(QoIOError::KindNone, QoResourceIdentifier(), 0, nullptr);
                    QoString result;
                    ResolveGlobalResource(*target, nested, entry.File, nullptr, &result);
                    if (nested.HasCode())
                    {
                        status = nested;
                        return false;
                    }
                    entry.File = result;
                }
            }
            else if (kind == QoGlobalResourcePathFolder)
                entry.File = ResolveGlobalResourcePath(entry.File);
        }
        else
        {
            QoString extension = aliasPath.GetExtension(true);
            entry.File = MakeTemporaryResultName(extension.c_str());
        }
    }
    return true;
}
} // namespace

void SetGlobalResourcesProductRunner(QoGlobalResourcesProductRunner* runner)
{
    // The runner must outlive its use here; passing null goes back to automation.
    g_runner = runner;
}

QoGlobalResourcesProductRunner* GetGlobalResourcesProductRunner()
{
    static QoGlobalResourcesCOMRunner automation;
    return g_runner != nullptr ? g_runner : &automation;
}

QoAppExecFileEntries GetActiveFileEntries(QoGlobalResources_Resource& resource)
{
    // Returns a copy, so PrepareEntries can overwrite paths without losing the aliases stored in
    // the configuration.
    return ConfigurationInForce(resource).AppExecParameters;
}

// filePath may be null. It is written only when the end is reached, so the early returns leave the
// caller's value as it was; check status as well as the path.
void ResolveGlobalResource(QoGlobalResources_Resource& resource, QoIOError& status, const QoString& aliasPath,
                           const QoString* subPath, QoString* filePath)
{
    QoGlobalResources_Manager& manager = QoGlobalResources_Manager::Instance();
    QoString result = resource.GetLocation();
    QoGlobalResource_Configuration& configuration = ConfigurationInForce(resource);
    const bool withSubPath = subPath != nullptr && !subPath->IsEmpty();
    const QoString noSubPath;
    const QoString& sub = withSubPath ? *subPath : noSubPath;

    if (configuration.ContentKind == QoGlobalResourceKindFile && withSubPath && sub.Find(u"|zip") == nullptr)
    {
        // Only an archive member can follow a file's alias.
        FailNotResolved(status, aliasPath);
        return;
    }
    if (resource.GetKind() == QoGlobalResourceKindFolder)
        result = aliasPath.IsEmpty() ? ResolveFolderPath(result) : ResolveFolderPath(aliasPath);
    else if (configuration.ContentKind == QoGlobalResourceKindExecution)
    {
        // Both checks finish before PrepareEntries, which may already start other products.
        // Without the input check, a resource that feeds on itself would make this function call
        // itself without end.
        const QoAppExecFileEntries checked = GetActiveFileEntries(resource);
        for (const QoComApplication_AppExecFileEntry& entry : checked)
        {
            // Fresh for each entry, so two inputs naming the same alias are not mistaken for a
            // cycle.
            std::vector<QoString> visited;
            if (entry.Kind == QoAppExecFileKindInput && IsRecursiveExecutionInput(entry.File, visited))
            {
                int32_t kind = 0;
                const QoString alias = ParseGlobalResourcePath(entry.File, kind);
                Fail(status, aliasPath,
                     new QoGlobalResourceMsgLine_InputIsRecursive(resource.Alias, entry.Name, alias));
                return;
            }
        }
        for (const QoComApplication_AppExecFileEntry& entry : checked)
        {
            // Only the output being asked for is tested: by name or internal ID with a sub-path,
            // otherwise the active output.
            bool inQuestion = false;
            if (withSubPath)
                inQuestion = IsOutputEntry(entry) && (entry.Name == sub || entry.InternalID == sub);
            else
                inQuestion = entry.Kind == QoAppExecFileKindActiveOutput;
            if (!inQuestion)
                continue;
            int32_t kind = 0;
            const QoString alias = ParseGlobalResourcePath(entry.File, kind);
            if (QoGlobalResources_Resource* target = manager.FindResource(kind, alias.c_str());
                target != nullptr &&
                ConfigurationInForce(*target).ContentKind == QoGlobalResourceKindExecution)
            {
                Fail(status, aliasPath,
                     new QoGlobalResourceMsgLine_OutputIsAppExecAlias(resource.Alias, entry.Name, alias));
                return;
            }
        }
        QoAppExecFileEntries prepared = GetActiveFileEntries(resource);
        if (!PrepareEntries(prepared, aliasPath, status))
            return;

        result = resource.GetApplicationFile();
        const int32_t application = configuration.Application;
        if (application == QoGlobalResourceApplicationFlowloom ||
            application == QoGlobalResourceApplicationLayscape)
        {
            const QoString designFolder = result.GetFolder(true);
            QoGlobalResourcesProductRunner* runner = GetGlobalResourcesProductRunner();
            if (!runner->IsInstalled(application))
            {
                Fail(status, aliasPath, new QoGlobalResourceMsgLine_AppNotInstalled(application, result));
                return;
            }
            // Messages outrank the code. Flowloom with two warnings and code 7 has its lines
            // cleared and reports 7; Layscape with two warnings and code 0 reports the lines as a
            // failure, yet goes on and still delivers the path if output was produced.
            QoGlobalResourcesRunResult run = runner->Run(application, result, prepared, sub, designFolder);
            // The data-mapping product's warnings alone are no failure.
            if (application == QoGlobalResourceApplicationFlowloom && !run.linesHaveErrors)
                run.lines.clear();
            if (!run.lines.empty())
                Fail(status, aliasPath,
                     new QoGlobalResourceMsgLine_AppMainMsg(application, result, run.lines));
            else if (run.code != 0)
            {
                Fail(status, aliasPath,
                     new QoGlobalResourceMsgLine_COMError(application, run.code, run.statusText));
                return;
            }
            if (!run.produced)
            {
                // Messages already reported say more than a plain "not resolved", so they are
                // kept.
                if (!status.HasCode())
                    FailNotResolved(status, aliasPath);
                return;
            }
            // A relative result is taken from the design's folder: with a design in /d/, "out.xml"
            // becomes /d/out.xml.
            result = GetExecutionResultPath(resource, withSubPath ? &sub : nullptr, &prepared, true);
            if (!result.IsEmpty() && QoStringBase::IsRelativePath(result.c_str(), true))
                result = designFolder + result;
        }
    }
    if (configuration.ContentKind == QoGlobalResourceKindFile && withSubPath)
        result += sub;
    if (result.IsEmpty() && !status.HasCode())
        FailNotResolved(status, aliasPath);
    if (filePath)
        *filePath = result;
}

// Null entries means the configuration's own list, with aliases not substituted. If several
// entries match, the last one wins.
QoString GetExecutionResultPath(QoGlobalResources_Resource& resource, const QoString* requestedOutput,
                                const QoAppExecFileEntries* entries, bool makeName)
{
    QoGlobalResource_Configuration& configuration = ConfigurationInForce(resource);
    const QoAppExecFileEntries& list = entries ? *entries : configuration.AppExecParameters;
    QoString file;
    QoString kind;
    const auto take = [&](const QoComApplication_AppExecFileEntry& entry)
    {
        file = entry.File;
        kind = entry.InternalID;
    };
    if (requestedOutput)
    {
        // A name match takes precedence; internal IDs are tried only when no output has the
        // requested name.
        bool byName = false;
        for (const QoComApplication_AppExecFileEntry& entry : list)
            if (IsOutputEntry(entry) && entry.Name == *requestedOutput)
            {
                take(entry);
                byName = true;
            }
        if (!byName)
            for (const QoComApplication_AppExecFileEntry& entry : list)
                if (IsOutputEntry(entry) && entry.InternalID == *requestedOutput)
                    take(entry);
    }
    else
        for (const QoComApplication_AppExecFileEntry& entry : list)
            if (entry.Kind == QoAppExecFileKindActiveOutput)
                take(entry);
    if (!file.IsEmpty() || !makeName)
        return file;

    // Reached only when the chosen entry has no file or nothing matched; the name is then built
    // from the application file's.
    QoString base = u"dummy";
    if (!configuration.ApplicationFile.IsEmpty())
        base = configuration.ApplicationFile.GetFileName().WithoutExtension();
    switch (configuration.Application)
    {
    case QoGlobalResourceApplicationLayscape:
    {
        // Looked up by the entry's internal ID. With no matching entry the ID is empty, nothing is
        // found and the result is empty.
        static constexpr std::pair<const char16_t*, const char16_t*> Extensions[] = {
            {u"HTML", u".html"}, {u"XSLTHTML", u".html"}, {u"RTF", u".rtf"}, {u"XSLTRTF", u".rtf"},
            {u"FOF", u".fof"},   {u"XSLTFOF", u".fof"},   {u"PDF", u".pdf"}, {u"WORDML", u".docx"},
        };
        for (const auto& [name, extension] : Extensions)
            if (kind == name)
                return base + extension;
        return QoString();
    }
    case QoGlobalResourceApplicationFlowloom:
    {
        const std::u16string_view requested =
            requestedOutput ? requestedOutput->View() : std::u16string_view();
        // The requested name decides the extension: for an application file named "sales",
        // "out.xlsx" gives sales.xlsx, while no request gives sales.xml.
        const bool workbook = requested.ends_with(u".xlsx") || requested.ends_with(u".xlsx|zip");
        return base + (workbook ? u".xlsx" : u".xml");
    }
    default:
        return QoString();
    }
}

QoString MakeTemporaryResultName(const char16_t* extension)
{
    const QoString ext = extension && *extension ? QoString(extension) : QoString(u"tmp");
    const QoString folder = TemporaryFolder();
    if (folder.IsEmpty())
        return QoString();
    const QoString prefix = folder.WithTrailingSeparator();
    for (int n = 0;; ++n)
    {
        QoString name;
        name.Format(u"%sMorvane%d.%s", prefix.c_str(), n, ext.c_str());
        if (FileExists(name))
            continue;
        // A name handed out earlier may not be on disk yet, so the disk test alone would give two
        // outputs of one run the same file. With the list, they get Morvane0.xml and Morvane1.xml.
        bool handedOut = false;
        for (const QoString& earlier : g_temporaryResults)
            handedOut = handedOut || earlier == name;
        if (handedOut)
            continue;
        g_temporaryResults.push_back(name);
        return name;
    }
}

void DeleteTemporaryResults()
{
    // Results of unlink are ignored, as a product may never have written the file. Paths returned
    // earlier are dead after this, and numbering can start again at 0.
    for (const QoString& name : g_temporaryResults)
        unlink(name.ToUTF8String().c_str());
    g_temporaryResults.clear();
}

const std::vector<QoString>& GetTemporaryResultFiles()
{
    // A live reference: later calls extend or empty the list, so copy it before resolving or
    // deleting while iterating.
    return g_temporaryResults;
}
