/*
 * Keeps the global resources and their configurations, reads and writes them as XML and answers
 * lookups by kind and alias. Instance() gives the shared manager and reads the user's file on
 * first use. A question about a resource goes through the manager's activeConfiguration to the
 * configuration of that name, or to the default one if there is none. The Serialize methods serve
 * both directions, with the serializer telling which. Connections and options of data sources
 * belong to the configuration that holds them and are made, copied and stored through the
 * manager's extension.
 */
#include "globalresources/QoGlobalResources.h"

#include <unicode/uchar.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "globalresources/QoGlobalResourcePaths.h"
#include "io/resolver/QoXMLDocumentPipelines.h"
#include "io/resolver/QoXMLFileError.h"
#include "resources/resource.h"
#include "settings/xml/ToXMLT.h"

using morvane::serialize::Serializer;
using morvane::serialize::SignedEnumName;

namespace
{
constexpr char16_t DefaultName[] = u"Default";

// The numbers for File, Folder and DataSource equal the parser's path kinds 0, 2 and 3, which lets
// a parsed kind go straight into FindResource; a change here has to keep that.
constexpr SignedEnumName ContentKindNames[] = {
    {u"Unknown", -1}, {u"File", 0}, {u"Execution", 1}, {u"Folder", 2}, {u"DataSource", 3}};
constexpr SignedEnumName ApplicationNames[] = {{u"Unknown", -1}, {u"Flowloom", 0}, {u"Layscape", 1}};
constexpr SignedEnumName KindNames[] = {{u"Unknown", 0}, {u"Input", 1}, {u"Output", 2}, {u"ActiveOutput", 3}};
constexpr SignedEnumName SubKindNames[] = {
    {u"Unknown", 0}, {u"LSParam", 2}, {u"LSOutput", 3}, {u"LSInput", 1}};

// Null until a host is set, so users of it have to test it first.
QoGlobalResourcesHost* g_host = nullptr;

// The XML form escapes attribute values itself: the escaped-string member would escape them twice
// and give other readers of the file texts with "&amp;amp;" in them.
void SerializeText(Serializer& serializer, const char16_t* name, QoString* member)
{
    serializer.SerializeString(name, member, u"", morvane::serialize::NoCheckers());
}

QoGlobalResourcesDataSourceExtension* Extension()
{
    // Reached from the copying of configurations, which also happens while Instance() is still
    // reading the file; Instance() has to allow for such nested calls.
    return QoGlobalResources_Manager::Instance().dataSourceExtension;
}

// Frees a tree through the node's own DeleteSelf, so that the read and write functions release it
// on each way out, exceptions included.
struct DeleteTree
{
    void operator()(QoXMLData* node) const
    {
        if (node)
            node->DeleteSelf();
    }
};
using Tree = std::unique_ptr<QoXMLData, DeleteTree>;

// Without a host, or with its UI hidden, the text is lost here; a caller that needs it must pass
// it on in another way as well.
void Tell(const QoString& text)
{
    if (g_host != nullptr && !g_host->IsUIHidden())
        g_host->ShowMessage(text);
}
} // namespace

// Null counts as the empty name. Folding works on single UTF-16 units, one to one: "Orders" equals
// "ORDERS", but "ß" does not equal "ss", and equal names have equal length.
bool QoGlobalResourceNamesEqual(const char16_t* a, const char16_t* b)
{
    a = a ? a : u"";
    b = b ? b : u"";
    for (;; ++a, ++b)
    {
        if (*a != *b && u_foldCase(*a, U_FOLD_CASE_DEFAULT) != u_foldCase(*b, U_FOLD_CASE_DEFAULT))
            return false;
        // Both strings end here, as a lone terminator would have failed the comparison above;
        // neither is read past its end.
        if (*a == 0)
            return true;
    }
}

void SetGlobalResourcesHost(QoGlobalResourcesHost* host)
{
    g_host = host;
}

QoGlobalResourcesHost* GetGlobalResourcesHost()
{
    return g_host;
}

// --- file entry ---

void QoComApplication_AppExecFileEntry::Serialize(Serializer& serializer)
{
    serializer.SerializeEnum(u"Kind", &Kind, 0, KindNames, std::size(KindNames));
    serializer.SerializeEnum(u"SubKind", &SubKind, 0, SubKindNames, std::size(SubKindNames));
    SerializeText(serializer, u"File", &File);
    SerializeText(serializer, u"Name", &Name);
    SerializeText(serializer, u"InternalID", &InternalID);
}

// --- configuration ---

QoGlobalResource_Configuration::QoGlobalResource_Configuration(const QoGlobalResource_Configuration& other)
{
    *this = other;
}

// The two data source objects are owned, so a copy needs its own: the connection is cloned, the
// options are created and then filled. Without an extension the target ends up with neither.
QoGlobalResource_Configuration&
QoGlobalResource_Configuration::operator=(const QoGlobalResource_Configuration& other)
{
    if (this == &other)
        return *this;
    ContentKind = other.ContentKind;
    Location = other.Location;
    Application = other.Application;
    ApplicationFile = other.ApplicationFile;
    AppExecParameters = other.AppExecParameters;
    Configuration = other.Configuration;
    alias = other.alias;
    // Has to come after the test for self-assignment, or the objects to be cloned would be gone.
    // The copy constructor runs through here too, so both pointers must be null from the start.
    DropDataSourceObjects();
    if (QoGlobalResourcesDataSourceExtension* extension = Extension())
    {
        if (other.dataSourceConnection)
            dataSourceConnection = extension->Clone(other.dataSourceConnection);
        if (other.dataSourceOptions)
        {
            dataSourceOptions = extension->CreateOptions();
            if (dataSourceOptions)
                extension->CopyOptions(dataSourceOptions, other.dataSourceOptions);
        }
    }
    return *this;
}

QoGlobalResource_Configuration::~QoGlobalResource_Configuration()
{
    DropDataSourceObjects();
}

// Setting the pointers to null makes a second call harmless, such as the destructor's after an
// assignment that cloned nothing.
void QoGlobalResource_Configuration::DropDataSourceObjects()
{
    delete dataSourceConnection;
    dataSourceConnection = nullptr;
    delete dataSourceOptions;
    dataSourceOptions = nullptr;
}

void QoGlobalResource_Configuration::Serialize(Serializer& serializer)
{
    SerializeText(serializer, u"Configuration", &Configuration);
    serializer.SerializeEnum(u"ContentKind", &ContentKind, -1, ContentKindNames, std::size(ContentKindNames));
    SerializeText(serializer, u"Location", &Location);
    serializer.SerializeEnum(u"Application", &Application, -1, ApplicationNames, std::size(ApplicationNames));
    SerializeText(serializer, u"ApplicationFile", &ApplicationFile);
    // ContentKind must have been serialized before this point, as it decides which parts follow.
    // The entries of a configuration that is no longer a run are therefore not written.
    if (ContentKind == QoGlobalResourceKindExecution)
        serializer.SerializeList(u"AppExecParameters", u"File", AppExecParameters);
    if (ContentKind == QoGlobalResourceKindDataSource)
    {
        if (QoGlobalResourcesDataSourceExtension* extension = Extension())
        {
            if (serializer.IsWriting())
            {
                if (dataSourceConnection)
                    extension->WriteConnection(serializer, dataSourceConnection);
                if (dataSourceOptions)
                    extension->WriteOptions(serializer, dataSourceOptions);
            }
            else
            {
                // The pointers are about to be overwritten, so the objects they own have to go
                // first.
                DropDataSourceObjects();
                dataSourceConnection = extension->ReadConnection(serializer, alias);
                dataSourceOptions = extension->ReadOptions(serializer);
            }
        }
    }
}

// --- resource ---

QoGlobalResources_Resource::QoGlobalResources_Resource()
{
    // A new resource carries this text from the string resources as its alias until a read or the
    // user of the object sets another.
    Alias.LoadString(IDS_GLOBALRES_ALIAS);
}

void QoGlobalResources_Resource::Serialize(Serializer& serializer)
{
    SerializeText(serializer, u"Alias", &Alias);
    std::vector<QoGlobalResource_Configuration> list;
    if (serializer.IsWriting())
    {
        // The default configuration lives outside the map and is written first, under its fixed
        // name; by that name the read finds it again.
        defaultConfiguration.Configuration = DefaultName;
        list.push_back(defaultConfiguration);
        for (auto& [name, configuration] : namedConfigurations)
        {
            // The map key is the name that counts; copying it over keeps the written name in step
            // with it.
            configuration.Configuration = name;
            list.push_back(configuration);
        }
        serializer.SerializeList(u"Configurations", u"Configuration", list);
        return;
    }
    serializer.SerializeList(u"Configurations", u"Configuration", list);
    // defaultConfiguration is not reset, so a list without a "Default" entry leaves it as it was.
    namedConfigurations.clear();
    for (QoGlobalResource_Configuration& read : list)
    {
        read.alias = Alias;
        if (read.Configuration == DefaultName)
            defaultConfiguration = read;
        else
        {
            auto found = namedConfigurations.find(read.Configuration);
            if (found == namedConfigurations.end())
                AddConfiguration(read.Configuration);
            // If a name occurs twice in the list, the later entry replaces the earlier one.
            namedConfigurations[read.Configuration] = read;
        }
    }
}

QoGlobalResource_Configuration* QoGlobalResources_Resource::FindConfiguration(const char16_t* name)
{
    // The default configuration is no member of the map, so its name, in whatever case, is tested
    // apart.
    if (QoGlobalResourceNamesEqual(name, DefaultName))
        return &defaultConfiguration;
    for (auto& [key, configuration] : namedConfigurations)
        if (QoGlobalResourceNamesEqual(key.c_str(), name))
            return &configuration;
    return nullptr;
}

// Does not return null, and callers dereference the result without a test. With "Release" asked
// for and just "Debug" present, the default configuration answers.
QoGlobalResource_Configuration* QoGlobalResources_Resource::GetConfiguration(const char16_t* name)
{
    QoGlobalResource_Configuration* found = FindConfiguration(name);
    return found ? found : &defaultConfiguration;
}

// Looked up anew on each call, so a change of the manager's activeConfiguration takes effect at
// once in the getters below.
QoGlobalResource_Configuration& QoGlobalResources_Resource::ActiveConfiguration()
{
    return *GetConfiguration(QoGlobalResources_Manager::Instance().activeConfiguration.c_str());
}

QoString QoGlobalResources_Resource::GetLocation()
{
    return ActiveConfiguration().Location;
}

QoString QoGlobalResources_Resource::GetApplicationFile()
{
    return ActiveConfiguration().ApplicationFile;
}

int32_t QoGlobalResources_Resource::GetApplication()
{
    return ActiveConfiguration().Application;
}

QoGlobalResourcesDataSourceExtension::Object* QoGlobalResources_Resource::GetDataSourceConnection()
{
    // The object still belongs to the configuration: it must not be deleted by the caller, and it
    // is gone once the configuration is assigned to or read again.
    return ActiveConfiguration().dataSourceConnection;
}

QoGlobalResourcesDataSourceExtension::Object* QoGlobalResources_Resource::GetDataSourceOptions()
{
    return ActiveConfiguration().dataSourceOptions;
}

// The new configuration takes over the content kind of the default one and is otherwise fresh. If
// the name is already in the map, what was stored under it is overwritten.
QoGlobalResource_Configuration* QoGlobalResources_Resource::AddConfiguration(const QoString& name)
{
    QoGlobalResource_Configuration fresh;
    fresh.ContentKind = defaultConfiguration.ContentKind;
    QoGlobalResource_Configuration& stored = namedConfigurations[name];
    stored = fresh;
    return &stored;
}

QoString QoGlobalResources_Resource::GetAliasPath() const
{
    const char16_t* prefix = nullptr;
    switch (GetKind())
    {
    // Files and runs share one prefix, so a stored alias path goes on working when a resource
    // changes from one to the other; FindResource treats the two kinds as equal to match.
    case QoGlobalResourceKindFile:
    case QoGlobalResourceKindExecution:
        prefix = QoGlobalResourceFilePrefix;
        break;
    case QoGlobalResourceKindFolder:
        prefix = QoGlobalResourceFolderPrefix;
        break;
    case QoGlobalResourceKindDataSource:
        prefix = QoGlobalResourceDatabasePrefix;
        break;
    default:
        // A resource of unknown kind has no prefix and so no alias path.
        return QoString();
    }
    QoString path(prefix);
    path += Alias;
    return path;
}

// --- manager ---

QoGlobalResources_Manager& QoGlobalResources_Manager::Instance()
{
    static QoGlobalResources_Manager* manager = nullptr;
    static bool reading = false;
    static QoGlobalResources_Manager instance;
    // The file is read after instance is complete and not in its constructor, because a nested
    // call during the construction would enter the initialisation of the same static again. While
    // reading is set, such a call gets the instance as far as it is filled.
    if (manager == nullptr && !reading)
    {
        // Copies of configurations made while reading ask for the manager again.
        reading = true;
        const QoString path = GetGlobalResourcesFilePath();
        if (!path.IsEmpty())
            ReadGlobalResourcesFile(instance, path);
        reading = false;
        // Set whether or not the read succeeded, so a file that could not be used is not tried
        // again on the next call.
        manager = &instance;
    }
    return instance;
}

QoGlobalResources_Manager::QoGlobalResources_Manager()
    : pathHook(new QoGlobalResourcesExtendedFilePathProcessing())
{
    QoStringBase::SetExtendedFilePathProcessing(pathHook);
}

QoGlobalResources_Manager::~QoGlobalResources_Manager()
{
    // Another hook may have been set in the meantime and must stay. Our own has to be taken out
    // before it is deleted, or the core would be left with a dangling pointer.
    if (QoStringBase::GetExtendedFilePathProcessing() == pathHook)
        QoStringBase::SetExtendedFilePathProcessing(nullptr);
    delete pathHook;
}

void QoGlobalResources_Manager::Serialize(Serializer& serializer)
{
    // Cleared before the scope is tried, so a document without the GlobalResources element leaves
    // an empty list and not the old one.
    if (serializer.IsReading())
        resources.clear();
    Serializer::ChildScope scope(serializer, u"GlobalResources");
    if (!scope.IsEntered())
        return;
    // A file without a version counts as version 1. With another version the resources are not
    // read and the user is told; this raises no error, so ReadGlobalResourcesFile does not count
    // it as a failure.
    int32_t version = 1;
    serializer.SerializeInt(u"Version", &version, 1, morvane::serialize::NoCheckers());
    if (serializer.IsWriting() || version == 1)
        serializer.SerializeList(u"Resources", u"Resource", resources);
    else
    {
        resources.clear();
        QoString text;
        text.LoadString(IDS_GLOBALRES_BAD_VERSION);
        Tell(text);
    }
}

void QoGlobalResources_Manager::GetDataSourceAliases(std::vector<QoString>& aliases)
{
    aliases.clear();
    for (QoGlobalResources_Resource& resource : resources)
        if (resource.GetKind() == QoGlobalResourceKindDataSource)
            aliases.push_back(resource.Alias);
}

void QoGlobalResources_Manager::GetAliases(std::vector<QoString>& aliases)
{
    aliases.clear();
    for (QoGlobalResources_Resource& resource : resources)
        aliases.push_back(resource.Alias);
}

void QoGlobalResources_Manager::GetDataSourceConfigurations(
    const QoString& alias, QoGlobalResourcesDataSourceExtension::Object*& connection,
    QoGlobalResourceNameSet& names)
{
    // Both results are reset first, so an alias that no data source has gives a null connection
    // and an empty set. For a data source that is found, the set holds at least "Default".
    names.clear();
    connection = nullptr;
    for (QoGlobalResources_Resource& resource : resources)
        if (resource.GetKind() == QoGlobalResourceKindDataSource &&
            QoGlobalResourceNamesEqual(resource.Alias.c_str(), alias.c_str()))
        {
            connection = resource.GetDataSourceConnection();
            names.insert(DefaultName);
            for (const auto& entry : resource.namedConfigurations)
                names.insert(entry.first);
            return;
        }
}

// With copy set and an extension present the result is a clone, separate from the configuration's
// object; otherwise it is that object itself, which the configuration goes on owning.
QoGlobalResourcesDataSourceExtension::Object*
QoGlobalResources_Manager::GetDataSourceConnection(const QoString& alias, int /*ignored*/, bool copy)
{
    for (QoGlobalResources_Resource& resource : resources)
        if (resource.GetKind() == QoGlobalResourceKindDataSource &&
            QoGlobalResourceNamesEqual(resource.Alias.c_str(), alias.c_str()))
        {
            QoGlobalResourcesDataSourceExtension::Object* connection = resource.GetDataSourceConnection();
            if (copy && connection && dataSourceExtension)
                return dataSourceExtension->Clone(connection);
            return connection;
        }
    return nullptr;
}

QoGlobalResourcesDataSourceExtension::Object*
QoGlobalResources_Manager::GetDataSourceOptions(const QoString& alias)
{
    for (QoGlobalResources_Resource& resource : resources)
        if (resource.GetKind() == QoGlobalResourceKindDataSource &&
            QoGlobalResourceNamesEqual(resource.Alias.c_str(), alias.c_str()))
            return resource.GetDataSourceOptions();
    return nullptr;
}

// The first match in list order wins. The result points into resources and must not be kept across
// a read, which clears the list.
QoGlobalResources_Resource* QoGlobalResources_Manager::FindResource(int32_t kind, const char16_t* alias)
{
    const auto fileOrRun = [](int32_t k)
    { return k == QoGlobalResourceKindFile || k == QoGlobalResourceKindExecution; };
    for (QoGlobalResources_Resource& resource : resources)
    {
        const int32_t own = resource.GetKind();
        if ((own == kind || (fileOrRun(own) && fileOrRun(kind))) &&
            QoGlobalResourceNamesEqual(resource.Alias.c_str(), alias))
            return &resource;
    }
    return nullptr;
}

void QoGlobalResources_Manager::ReloadDataSources(const QoGlobalResourceNameSet& aliases)
{
    changedDataSources.clear();
    if (dataSourceExtension)
        dataSourceExtension->ReloadChanged(QoGlobalResourceNameSet(aliases));
}

// --- the file ---

QoString GetGlobalResourcesFilePath()
{
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME: with HOME "/home/u" the result
    // is "/home/u/.config/morvane/GlobalResources.xml". With neither usable the path is empty, and
    // Instance() then reads nothing.
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    else
        return QoString();
    return QoString::FromUTF8(folder + "/morvane/GlobalResources.xml");
}

bool ReadGlobalResourcesFile(QoGlobalResources_Manager& manager, const QoString& path, QoString* message)
{
    manager.resources.clear();
    struct stat info
    {
    };
    // A user without the file simply has no resources, so this counts as success; loading it would
    // report an error instead.
    if (stat(path.ToUTF8String().c_str(), &info) != 0)
        return true;
    QoXMLFileError failure;
    Tree tree(LoadXMLDocumentFromLocation(path.c_str(), QoXMLLoadModeDocument,
                                          &QoIODefaultEventHandler::Instance(), failure, QoIOAccessOptions(),
                                          QoIODecoderOptions()));
    // Doubles as the mark of failure: it stays empty as long as nothing went wrong and is tested
    // at the end.
    QoString text;
    QoXMLDataEntityError entityError;
    if (!tree)
    {
        text = path;
        text += u"\n";
        text += failure.GetMessage();
    }
    else if (QoXMLDataExpandEntities(tree.get(), QoXMLDataEntityLimits(), &entityError) !=
             QoXMLDataEntityResult::Done)
    {
        // Entities that expand beyond bounds or in a circle: the file is not used.
        text = path;
        text += u"\nThe entity \"";
        text += entityError.entityName;
        text += u"\" cannot be expanded.";
    }
    else
    {
        morvane::serialize::ToXMLT<Serializer> reader(0);
        // Every member clears the error of the one before: the first error ends the read.
        reader.GetOptions().throwErrors = true;
        reader.SetCurrentElement(tree.get());
        try
        {
            manager.Serialize(reader);
        }
        catch (const morvane::serialize::Error* error)
        {
            // A value the file cannot mean: nothing of it is used.
            manager.resources.clear();
            text = path;
            text += u"\n";
            text += error->text;
            if (!error->detail.IsEmpty())
            {
                text += u": \"";
                text += error->detail;
                text += u"\"";
            }
        }
    }
    // Whenever false is returned the list is empty: it was cleared at the start and not filled
    // since, or the handler above cleared what had been read up to the error.
    if (text.IsEmpty())
        return true;
    if (message)
        *message = text;
    Tell(text);
    return false;
}

bool WriteGlobalResourcesFile(QoGlobalResources_Manager& manager, const QoString& path, QoString* message)
{
    Tree tree(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    morvane::serialize::ToXMLT<Serializer> writer(1);
    // Values that equal their default are written as well, so the file states them in full.
    writer.GetOptions().omitDefaults = false;
    writer.SetCurrentElement(tree.get());
    manager.Serialize(writer);
    QoXMLFileError error;
    QoIOEncoderOptions encode;
    encode.spec.name = u"UTF-8";
    QoXMLDataTextOptions text;
    text.indentation = u"\t";
    if (SaveXMLDataToLocation(tree.get(), path.c_str(), &QoIODefaultEventHandler::Instance(), error,
                              QoIOAccessOptions(), encode, text, u"\n"))
        return true;
    // Unlike the read, a failed write is not shown through the host; the caller has to look at the
    // result and pass message if the reason is wanted.
    if (message)
        *message = error.GetMessage();
    return false;
}
