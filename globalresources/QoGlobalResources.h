#pragma once

// The global-resources manager and its records: named resources (files, folders, data sources and
// product runs), each with a default configuration and named ones, one of which is active for the
// whole process. All four records serialise themselves; the configuration file is the manager
// written through the XML form of the settings serialiser.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "settings/SerializeClasses.h"

class QoGlobalResourcesExtendedFilePathProcessing;

// Resource kinds (the ContentKind of a configuration).
enum : int32_t
{
    QoGlobalResourceKindUnknown = -1,
    QoGlobalResourceKindFile = 0,
    QoGlobalResourceKindExecution = 1,
    QoGlobalResourceKindFolder = 2,
    QoGlobalResourceKindDataSource = 3,
};

// The products an Execution configuration runs.
enum : int32_t
{
    QoGlobalResourceApplicationUnknown = -1,
    QoGlobalResourceApplicationFlowloom = 0,
    QoGlobalResourceApplicationLayscape = 1,
};

// Kind and SubKind of a file entry of a run.
enum : int32_t
{
    QoAppExecFileKindUnknown = 0,
    QoAppExecFileKindInput = 1,
    QoAppExecFileKindOutput = 2,
    QoAppExecFileKindActiveOutput = 3,
};
enum : int32_t
{
    QoAppExecFileSubKindUnknown = 0,
    QoAppExecFileSubKindLSInput = 1,
    QoAppExecFileSubKindLSParam = 2,
    QoAppExecFileSubKindLSOutput = 3,
};

// Names ordered by plain code-unit comparison.
struct QoGlobalResourceNameLess
{
    bool operator()(const QoString& a, const QoString& b) const { return a.View() < b.View(); }
};
using QoGlobalResourceNameSet = std::set<QoString, QoGlobalResourceNameLess>;

// Case-insensitive equality of names and aliases.
bool QoGlobalResourceNamesEqual(const char16_t* a, const char16_t* b);

// The plug-in point of a data-source component. None exists here: every caller skips the calls
// while none is set.
class QoGlobalResourcesDataSourceExtension
{
public:
    // Connections and options are destroyed through this base by the configuration that holds them.
    class Object
    {
    public:
        virtual ~Object() = default;
    };

    virtual ~QoGlobalResourcesDataSourceExtension() = default;
    virtual Object* Clone(Object* connection) = 0;
    virtual Object* ReadConnection(morvane::serialize::Serializer& serializer, const QoString& alias) = 0;
    virtual void WriteConnection(morvane::serialize::Serializer& serializer, Object* connection) = 0;
    virtual void Reserved4() {}
    virtual void ReloadChanged(const QoGlobalResourceNameSet& aliases) = 0;
    virtual void Reserved6() {}
    virtual Object* CreateOptions() = 0;
    virtual void CopyOptions(Object* target, Object* source) = 0;
    virtual Object* ReadOptions(morvane::serialize::Serializer& serializer) = 0;
    virtual void WriteOptions(morvane::serialize::Serializer& serializer, Object* options) = 0;
};

// One file of a product run.
class QoComApplication_AppExecFileEntry : public morvane::serialize::Class
{
public:
    void Serialize(morvane::serialize::Serializer& serializer) override;

    QoString Name;
    QoString File;
    QoString InternalID;
    int32_t Kind = QoAppExecFileKindUnknown;
    int32_t SubKind = QoAppExecFileSubKindUnknown;
};
using QoAppExecFileEntries = std::vector<QoComApplication_AppExecFileEntry>;

// One configuration of a resource.
class QoGlobalResource_Configuration : public morvane::serialize::Class
{
public:
    QoGlobalResource_Configuration() = default;
    QoGlobalResource_Configuration(const QoGlobalResource_Configuration& other);
    QoGlobalResource_Configuration& operator=(const QoGlobalResource_Configuration& other);
    ~QoGlobalResource_Configuration() override;

    void Serialize(morvane::serialize::Serializer& serializer) override;

    int32_t ContentKind = QoGlobalResourceKindUnknown;
    QoString Location;
    int32_t Application = QoGlobalResourceApplicationUnknown;
    QoString ApplicationFile;
    // Owned; made only by a data-source extension.
    QoGlobalResourcesDataSourceExtension::Object* dataSourceConnection = nullptr;
    QoGlobalResourcesDataSourceExtension::Object* dataSourceOptions = nullptr;
    QoAppExecFileEntries AppExecParameters;
    QoString Configuration;
    QoString alias;

private:
    void DropDataSourceObjects();
};

// One named resource.
class QoGlobalResources_Resource : public morvane::serialize::Class
{
public:
    QoGlobalResources_Resource();
    QoGlobalResources_Resource(const QoGlobalResources_Resource&) = default;
    QoGlobalResources_Resource& operator=(const QoGlobalResources_Resource&) = default;

    void Serialize(morvane::serialize::Serializer& serializer) override;

    // The kind of the resource: that of its default configuration.
    int32_t GetKind() const { return defaultConfiguration.ContentKind; }
    // The default configuration for any spelling of "Default", else the named one; null for none.
    QoGlobalResource_Configuration* FindConfiguration(const char16_t* name);
    // FindConfiguration, or the default configuration.
    QoGlobalResource_Configuration* GetConfiguration(const char16_t* name);
    // Fields of the configuration of the manager's active name.
    QoString GetLocation();
    QoString GetApplicationFile();
    int32_t GetApplication();
    QoGlobalResourcesDataSourceExtension::Object* GetDataSourceConnection();
    QoGlobalResourcesDataSourceExtension::Object* GetDataSourceOptions();
    // A fresh configuration of the resource's kind under name, replacing one of that name.
    QoGlobalResource_Configuration* AddConfiguration(const QoString& name);
    // The prefix of the resource's kind followed by its alias; empty for kinds without one.
    QoString GetAliasPath() const;

    QoString Alias;
    std::map<QoString, QoGlobalResource_Configuration, QoGlobalResourceNameLess> namedConfigurations;
    QoGlobalResource_Configuration defaultConfiguration;

private:
    QoGlobalResource_Configuration& ActiveConfiguration();
};

// What the manager asks of the application. Without one the manager behaves as without a window.
class QoGlobalResourcesHost
{
public:
    virtual ~QoGlobalResourcesHost() = default;
    virtual bool IsUIHidden() = 0;
    // Shows the text in a message box with an OK button.
    virtual void ShowMessage(const QoString& text) = 0;
    // The text the application shows while a product runs, and its removal.
    virtual void PushProgressText(const QoString& /*text*/) {}
    virtual void PopProgressText() {}
    // The resource a project-file alias names, with its sub-name; no projects here.
    virtual QoGlobalResources_Resource* FindProjectFileResource(const QoString& /*path*/,
                                                                QoString& /*subName*/)
    {
        return nullptr;
    }
};
void SetGlobalResourcesHost(QoGlobalResourcesHost* host);
QoGlobalResourcesHost* GetGlobalResourcesHost();

class QoGlobalResources_Manager : public morvane::serialize::Class
{
public:
    // The process-wide manager; the first call reads the configuration file (ReadGlobalResourcesFile).
    static QoGlobalResources_Manager& Instance();

    QoGlobalResources_Manager();
    ~QoGlobalResources_Manager() override;
    QoGlobalResources_Manager(const QoGlobalResources_Manager&) = delete;
    QoGlobalResources_Manager& operator=(const QoGlobalResources_Manager&) = delete;

    void Serialize(morvane::serialize::Serializer& serializer) override;

    virtual void GetDataSourceAliases(std::vector<QoString>& aliases);
    virtual void GetAliases(std::vector<QoString>& aliases);
    virtual void GetDataSourceConfigurations(const QoString& alias,
                                             QoGlobalResourcesDataSourceExtension::Object*& connection,
                                             QoGlobalResourceNameSet& names);
    virtual QoGlobalResourcesDataSourceExtension::Object* GetDataSourceConnection(const QoString& alias,
                                                                                  int ignored, bool copy);
    virtual QoGlobalResourcesDataSourceExtension::Object* GetDataSourceOptions(const QoString& alias);

    // The first resource of the kind (File and Execution count as one) with the alias, any case.
    QoGlobalResources_Resource* FindResource(int32_t kind, const char16_t* alias);
    void SetActiveConfiguration(const char16_t* name) { activeConfiguration = name ? name : u""; }
    void ReloadDataSources(const QoGlobalResourceNameSet& aliases);

    std::vector<QoGlobalResources_Resource> resources;
    QoString activeConfiguration = u"Default";
    QoString lastConfirmedConfiguration;
    QoGlobalResourceNameSet changedDataSources;
    QoGlobalResourcesDataSourceExtension* dataSourceExtension = nullptr; // not owned

private:
    QoGlobalResourcesExtendedFilePathProcessing* pathHook;
};

// Where the configuration file is: morvane/GlobalResources.xml under $XDG_CONFIG_HOME (else
// ~/.config); empty when neither is known.
QoString GetGlobalResourcesFilePath();

// Reads the configuration file at path into the manager. A missing file leaves it empty and says
// nothing; a file that does not read (not well-formed, unknown names, a bad value) leaves it empty
// and gives one message, through the host's message box unless the UI is hidden; the file is never
// written. False when the file exists and did not read; message receives the text.
bool ReadGlobalResourcesFile(QoGlobalResources_Manager& manager, const QoString& path,
                             QoString* message = nullptr);
// Writes the manager to path as the configuration file; false with message on failure.
bool WriteGlobalResourcesFile(QoGlobalResources_Manager& manager, const QoString& path,
                              QoString* message = nullptr);
