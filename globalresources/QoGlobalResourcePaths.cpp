/*
 * Takes alias paths apart and replaces them by the real path that the active configuration gives.
 * Parsing yields a kind and an alias, the manager looks up the resource for them, and the content
 * kind of its active configuration decides between a plain location, the result file of a run and
 * a folder joined with the rest of the path. The active configuration is looked up on each call,
 * so the same path can lead elsewhere once it changes. The hook class at the end puts this behind
 * the core's path operations.
 */
#include "globalresources/QoGlobalResourcePaths.h"

#include <string_view>

#include "Libs/qocore/QoLocationText.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "globalresources/QoGlobalResourceExecution.h"
#include "globalresources/QoGlobalResources.h"

namespace
{
bool StartsWith(const QoString& text, std::u16string_view prefix)
{
    // substr cuts the count to what is there, so a text shorter than the prefix compares unequal
    // and does not throw.
    return text.View().substr(0, prefix.size()) == prefix;
}

// No prefix parses to the kind of an execution resource: its alias paths carry the file prefix and
// come out as kind 0.
bool IsFileOrRun(int32_t kind)
{
    return kind == QoGlobalResourceKindFile || kind == QoGlobalResourceKindExecution;
}

// The alias of the text after a prefix: it ends before the first "/", "\" or "|"; a "\" or "|"
// in the very first place does not end it, a "/" there gives the empty alias.
long long AliasEnd(std::u16string_view text)
{
    const auto at = [&](char16_t c)
    {
        const size_t p = text.find(c);
        return p == std::u16string_view::npos ? -1LL : static_cast<long long>(p);
    };
    // In "A\b/c" the "/" is at 3 and the "\" at 1, so the end moves to 1 and the alias is "A". In
    // "\b/c" the "\" at 0 is passed over and the "/" at 2 ends the alias "\b". An end of 0 from a
    // leading "/" stays, as no later position is smaller.
    long long end = at(u'/');
    for (const long long p : {at(u'\\'), at(u'|')})
        if (p > 0 && (p < end || end == -1))
            end = p;
    return end;
}

QoString AliasOf(std::u16string_view text)
{
    const long long end = AliasEnd(text);
    return end == -1 ? QoString(text.data(), static_cast<long long>(text.size()))
                     : QoString(text.data(), end);
}
} // namespace

QoString ParseGlobalResourcePath(const QoString& path, int32_t& kind)
{
    kind = QoGlobalResourcePathNone;
    std::u16string_view text = path.View();
    // The order of the table does not matter, since none of the prefixes begins another. They are
    // compared exactly, case included, while aliases are later compared without regard to case.
    static constexpr std::pair<std::u16string_view, int32_t> Prefixes[] = {
        {QoGlobalResourceFolderPrefix, QoGlobalResourcePathFolder},
        {QoGlobalResourceFilePrefix, QoGlobalResourcePathFile},
        {QoGlobalResourceProjectFilePrefix, QoGlobalResourcePathProjectFile},
        {QoGlobalResourceDatabasePrefix, QoGlobalResourcePathDatabase},
    };
    for (const auto& [prefix, prefixKind] : Prefixes)
        if (text.substr(0, prefix.size()) == prefix)
        {
            kind = prefixKind;
            text.remove_prefix(prefix.size());
            break;
        }
    return AliasOf(text);
}

QoGlobalResources_Resource* FindGlobalResourceForPath(const QoString& path)
{
    int32_t kind = 0;
    const QoString alias = ParseGlobalResourcePath(path, kind);
    // A project-file path has kind 4, which is no content kind, so it gives null here;
    // ResolveGlobalResourcePath asks the host for those.
    return QoGlobalResources_Manager::Instance().FindResource(kind, alias.c_str());
}

QoString StripProjectFilePrefix(const QoString& path)
{
    static constexpr std::u16string_view prefix = QoGlobalResourceProjectFilePrefix;
    return StartsWith(path, prefix) ? path.Mid(static_cast<long long>(prefix.size())) : path;
}

QoString ResolveGlobalResourcePath(const QoString& path)
{
    int32_t kind = 0;
    const QoString alias = ParseGlobalResourcePath(path, kind);
    QoGlobalResources_Manager& manager = QoGlobalResources_Manager::Instance();
    QoGlobalResources_Resource* resource = manager.FindResource(kind, alias.c_str());
    QoString subName;
    if (resource == nullptr && kind == QoGlobalResourcePathProjectFile)
    {
        if (QoGlobalResourcesHost* host = GetGlobalResourcesHost())
            resource = host->FindProjectFileResource(path, subName);
    }
    else if (resource != nullptr && IsFileOrRun(kind))
    {
        const QoString remainder = path.Mid(resource->GetAliasPath().GetLength());
        if (StartsWith(remainder, u"/"))
        {
            const std::u16string_view rest = remainder.View().substr(1);
            const size_t end = rest.find_first_of(u"/|");
            subName = QoString(rest.data(),
                               static_cast<long long>(end == std::u16string_view::npos ? rest.size() : end));
        }
    }
    if (resource == nullptr)
        return path;
    // This is not null: an unknown configuration name falls back to the default configuration.
    const QoGlobalResource_Configuration* configuration =
        resource->GetConfiguration(manager.activeConfiguration.c_str());
    switch (configuration->ContentKind)
    {
    case QoGlobalResourceKindFile:
        return configuration->Location;
    case QoGlobalResourceKindExecution:
        return GetExecutionResultPath(*resource, subName.IsEmpty() ? nullptr : &subName, nullptr, true);
    case QoGlobalResourceKindFolder:
        return ResolveFolderPath(path);
    // A data source has no file to stand for, so its alias path comes back as it is;
    // QueryExtension takes a result that is still an alias path as "xml".
    default:
        return path;
    }
}

QoString ResolveFolderResourcePath(const QoString& path, QoString& rest)
{
    static constexpr std::u16string_view prefix = QoGlobalResourceFolderPrefix;
    if (!StartsWith(path, prefix))
        return QoString();
    const std::u16string_view text = path.View().substr(prefix.size());
    const QoString alias = AliasOf(text);
    QoGlobalResources_Resource* resource =
        QoGlobalResources_Manager::Instance().FindResource(QoGlobalResourceKindFolder, alias.c_str());
    if (resource == nullptr)
        return QoString();
    QoString location = resource->GetLocation();
    rest = path.Mid(static_cast<long long>(prefix.size()) + alias.GetLength());
    const auto isSeparator = [](char16_t c) { return c == u'/' || c == u'\\'; };
    const long long n = location.GetLength();
    // Keeps one separator at the joint: "/data/" with "/a.xml" and "/data" with "/a.xml" both give
    // "/data/a.xml".
    if (n > 0 && isSeparator(location.c_str()[n - 1]) && !rest.IsEmpty() && isSeparator(rest.c_str()[0]))
        location.Append(rest.c_str() + 1);
    else
        location.Append(rest);
    return location;
}

QoString ResolveFolderPath(const QoString& path)
{
    QoString rest;
    return ResolveFolderResourcePath(path, rest);
}

// Follows Input entries depth first. A path that names no resource, or one whose active
// configuration is not a run, ends its branch with false. If A has B as input and B has A, visited
// holds A and B when A comes up again, and the answer is true; this check is also what ends the
// descent in a circle.
bool IsRecursiveExecutionInput(const QoString& path, std::vector<QoString>& visited)
{
    int32_t kind = 0;
    const QoString alias = ParseGlobalResourcePath(path, kind);
    QoGlobalResources_Manager& manager = QoGlobalResources_Manager::Instance();
    QoGlobalResources_Resource* resource = manager.FindResource(kind, alias.c_str());
    if (resource == nullptr)
        return false;
    QoGlobalResource_Configuration* configuration =
        resource->GetConfiguration(manager.activeConfiguration.c_str());
    if (configuration->ContentKind != QoGlobalResourceKindExecution)
        return false;
    for (const QoString& seen : visited)
        if (seen == alias)
            return true;
    visited.push_back(alias);
    const QoAppExecFileEntries entries = configuration->AppExecParameters;
    for (const QoComApplication_AppExecFileEntry& entry : entries)
        if (entry.Kind == QoAppExecFileKindInput && IsRecursiveExecutionInput(entry.File, visited))
            return true;
    return false;
}

// --- the path hook ---

bool QoGlobalResourcesExtendedFilePathProcessing::IsFileLocation(const char16_t* path)
{
    return (GetURLKind(path, false) & QoURLKindFile) != 0;
}

bool QoGlobalResourcesExtendedFilePathProcessing::QueryExtension(const char16_t* path, QoString& extension)
{
    if (GetURLKind(path, true) & QoURLKindGlobalResource)
    {
        const QoString resolved = ResolveGlobalResourcePath(QoString(path));
        if (GetURLKind(resolved.c_str(), true) & QoURLKindGlobalResource)
            extension = u"xml";
        else
        {
            QoResourceIdentifier location(resolved.c_str());
            const char16_t* found = location.IsValid() ? location.GetExtension() : nullptr;
            extension = found ? found : u"";
            extension.MakeLower(false);
        }
        return true;
    }
    // A plain path keeps the case of its extension. False means that the path could not be parsed;
    // a path without an extension still gives true, with an empty text.
    QoResourceIdentifier location;
    if (location.Parse(path) != QoURIErrorNone)
        return false;
    const char16_t* found = location.GetExtension();
    extension = found ? found : u"";
    return true;
}

void QoGlobalResourcesExtendedFilePathProcessing::ResolvePath(QoString& path)
{
    if (GetURLKind(path.c_str(), true) & QoURLKindGlobalResource)
        path = ResolveGlobalResourcePath(path);
}
