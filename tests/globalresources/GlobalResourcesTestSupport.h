#pragma once

// Shared by the global-resources tests: the process's configuration folder in a scratch folder
// (holding a file the manager reads at its first use), a fixture that empties the manager before
// each test, builders of resources, and a host that records its message boxes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "globalresources/QoGlobalResourceExecution.h"
#include "globalresources/QoGlobalResourceMessages.h"
#include "globalresources/QoGlobalResources.h"
#include "globalresources/QoGlobalResourcesIO.h"
#include "io/url/QoIORemoteStreams.h"
#include "io/zip/QoZipResolver.h"
#include "tests/support/Utf8.h"
#include "tests/support/TempFolder.h"

// Records the message boxes; hidden answers the UI question.
class RecordingHost : public QoGlobalResourcesHost
{
public:
    bool IsUIHidden() override { return hidden; }
    void ShowMessage(const QoString& text) override { messages.push_back(text.ToUTF8String()); }

    bool hidden = false;
    std::vector<std::string> messages;
};

// The aliases that the manager read at its first use, from the file the environment wrote.
inline std::vector<std::string>& FirstUseAliases()
{
    static std::vector<std::string> aliases;
    return aliases;
}

class GlobalResourcesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::filesystem::create_directories(folder / "config/morvane");
        std::ofstream(folder / "config/morvane/GlobalResources.xml")
            << "<?xml version=\"1.0\"?>\n<GlobalResources Version=\"1\"><Resources>"
               "<Resource Alias=\"Boot\"><Configurations><Configuration Configuration=\"Default\" "
               "ContentKind=\"File\" Location=\"/boot.xml\"/></Configurations></Resource>"
               "</Resources></GlobalResources>\n";
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        for (const QoGlobalResources_Resource& resource : QoGlobalResources_Manager::Instance().resources)
            FirstUseAliases().push_back(resource.Alias.ToUTF8String());
    }

private:
    TempFolder folder;
};

inline const bool globalResourcesEnvironmentAdded =
    (::testing::AddGlobalTestEnvironment(new GlobalResourcesEnvironment), true);

inline QoGlobalResources_Resource MakeResource(const char16_t* alias, int32_t kind, const QoString& location)
{
    QoGlobalResources_Resource resource;
    resource.Alias = alias;
    resource.defaultConfiguration.ContentKind = kind;
    resource.defaultConfiguration.Location = location;
    return resource;
}

inline QoComApplication_AppExecFileEntry MakeEntry(int32_t kind, const char16_t* name, const QoString& file,
                                                   const char16_t* internalId = u"")
{
    QoComApplication_AppExecFileEntry entry;
    entry.Kind = kind;
    entry.Name = name;
    entry.File = file;
    entry.InternalID = internalId;
    return entry;
}

// An execution resource of the product (0 data mapping, 1 stylesheet) with its design and entries.
inline QoGlobalResources_Resource MakeExecution(const char16_t* alias, int32_t application,
                                                const QoString& design,
                                                std::vector<QoComApplication_AppExecFileEntry> entries)
{
    QoGlobalResources_Resource resource = MakeResource(alias, QoGlobalResourceKindExecution, u"");
    resource.defaultConfiguration.Application = application;
    resource.defaultConfiguration.ApplicationFile = design;
    resource.defaultConfiguration.AppExecParameters = std::move(entries);
    return resource;
}

// A message line as the user reads it.
inline std::string RenderLine(const QoXMLAppOutputMsgLineHandle& line)
{
    QoString text;
    line->RenderAsText(text, nullptr);
    return Utf8(text);
}

inline QoString Q16(const std::string& text)
{
    return QoString::FromUTF8(text);
}

// Every test starts from an empty manager in the configuration "Default", without host or runner.
class GlobalResourcesFixture : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        QoGlobalResources_Manager& manager = QoGlobalResources_Manager::Instance();
        manager.resources.clear();
        manager.resources.reserve(64); // references handed out by Add stay valid
        manager.SetActiveConfiguration(u"Default");
        manager.dataSourceExtension = nullptr;
        SetGlobalResourcesHost(nullptr);
        SetGlobalResourcesProductRunner(nullptr);
        DeleteTemporaryResults();
    }
    static QoGlobalResources_Manager& Manager() { return QoGlobalResources_Manager::Instance(); }
    static QoGlobalResources_Resource& Add(QoGlobalResources_Resource resource)
    {
        Manager().resources.push_back(std::move(resource));
        return Manager().resources.back();
    }
};

// The locations that reach the layer behind zip, in order.
inline std::vector<std::string>& RecordedLocations()
{
    static std::vector<std::string> recorded;
    return recorded;
}

inline QoIOResolverHook& BehindRecorder()
{
    static QoIOResolverHook hook = nullptr;
    return hook;
}

inline void* RecordingLayer(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                            const QoIOAccessOptions& options, int32_t requestKind)
{
    QoString text;
    location.ToString(text, true);
    RecordedLocations().push_back(Utf8(text));
    return BehindRecorder()(location, handler, options, requestKind);
}

// The program's order: the global layer, then zip, then (here) the recorder before the default.
// The second install must change nothing.
inline void InstallChainOnce()
{
    static const bool installed = []
    {
        InstallIORemoteStreams();
        BehindRecorder() = SetIOResolver(&RecordingLayer);
        InstallZipIOHook();
        InstallGlobalResourcesIOHook();
        InstallGlobalResourcesIOHook();
        return true;
    }();
    (void)installed;
}
