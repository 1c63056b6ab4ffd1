#pragma once

// Alias paths: "morvane://file_resource/Alias/rest" and its folder, project-file and database
// forms, how they are taken apart, and what they stand for under the active configuration. The
// path hook lets the core's path operations see through them.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoString.h"

class QoGlobalResources_Resource;

inline constexpr char16_t QoGlobalResourceFolderPrefix[] = u"morvane://folder_resource/";
inline constexpr char16_t QoGlobalResourceFilePrefix[] = u"morvane://file_resource/";
inline constexpr char16_t QoGlobalResourceProjectFilePrefix[] = u"morvane://projectfile_resource/";
inline constexpr char16_t QoGlobalResourceDatabasePrefix[] = u"morvane://database_resource/";

// Parser kinds.
enum : int32_t
{
    QoGlobalResourcePathNone = -1,
    QoGlobalResourcePathFile = 0,
    QoGlobalResourcePathFolder = 2,
    QoGlobalResourcePathDatabase = 3,
    QoGlobalResourcePathProjectFile = 4,
};

// The alias of the path, and its kind (-1 without a prefix, when the whole path is split).
QoString ParseGlobalResourcePath(const QoString& path, int32_t& kind);
// The manager's resource that the path names, or null.
QoGlobalResources_Resource* FindGlobalResourceForPath(const QoString& path);
QoString StripProjectFilePrefix(const QoString& path);
// The path an alias path stands for; anything else comes back unchanged. Runs nothing.
QoString ResolveGlobalResourcePath(const QoString& path);
// A folder alias path resolved against its resource's location; empty when it names none. rest
// receives the remainder after the alias (separator included) when the alias was found.
QoString ResolveFolderResourcePath(const QoString& path, QoString& rest);
QoString ResolveFolderPath(const QoString& path);
// Whether the path names an Execution resource reached again through Input entries; visited grows.
bool IsRecursiveExecutionInput(const QoString& path, std::vector<QoString>& visited);

// The path hook the manager registers while it exists.
class QoGlobalResourcesExtendedFilePathProcessing final : public QoStringBase::TExtendedFilePathProcessing
{
public:
    bool IsFileLocation(const char16_t* path) override;
    // For alias paths: the lower-case extension of what the path resolves to, "xml" when it
    // resolves to no real path.
    bool QueryExtension(const char16_t* path, QoString& extension) override;
    void ResolvePath(QoString& path) override;
};
