/*
 * Checks how a manager of aliased resources survives being written to an XML file and read back,
 * which files it accepts, and how it finds resources and configurations. Most tests go through
 * Write and Read, which share one path in a temporary folder, so text written by one call can be
 * fed straight to the other. The manager comes from the fixture and keeps its resources between
 * calls, which lets tests plant a stale entry and see whether a read removes it. RecordingHost
 * collects the messages a read raises, and CountingExtension stands in for a data-source component
 * and counts its live connections. Both are locals handed over by pointer.
 */
#include "globalresources/QoGlobalResources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/resolver/QoXMLDocumentPipelines.h"
#include "io/resolver/QoXMLFileError.h"
#include "globalresources/QoGlobalResourcePaths.h"
#include "settings/xml/ToXMLT.h"
#include "tests/globalresources/GlobalResourcesTestSupport.h"
#include "tests/support/EntityBomb.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace
{
// Binary mode keeps line ends as stored, so a test can compare the result byte for byte. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a reader opens it.
    std::ofstream(path, std::ios::binary) << text;
}

// The version text is pasted directly behind the root element's name, so it has to bring its own
// leading space. An empty string leaves the attribute out altogether.
std::string Resources(const std::string& inner, const std::string& version = " Version=\"1\"")
{
    return "<?xml version=\"1.0\"?>\n<GlobalResources" + version + "><Resources>" + inner +
           "</Resources></GlobalResources>\n";
}

class ManagerTest : public GlobalResourcesFixture
{
protected:
    // Writes the manager, reads it into the manager again and answers the written text.
    std::string Write()
    {
        QoString message;
        // An expectation, not an assertion: gtest's fatal assertions cannot be used in a function
        // that returns a value, and the caller can still print whatever the file holds.
        EXPECT_TRUE(WriteGlobalResourcesFile(Manager(), Q16(file), &message)) << message.ToUTF8String();
        return ReadAll(file);
    }
    // Replaces the file that Write uses and answers whether the reader accepted it. The outcome
    // has two halves, since a file can be accepted and still leave the manager without resources.
    bool Read(const std::string& text)
    {
        WriteAll(file, text);
        return ReadGlobalResourcesFile(Manager(), Q16(file));
    }

    // Must stay above the file path, because members are initialised in declaration order and the
    // path is built from the folder.
    TempFolder folder;
    std::string file = folder / "GlobalResources.xml";
};

TEST_F(ManagerTest, TheFileIsReadOnceAtTheFirstUse)
{
    EXPECT_EQ(FirstUseAliases(), std::vector<std::string>{"Boot"});
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An assertion, since the next check builds a std::string from the pointer and that is
    // undefined for null.
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(GetGlobalResourcesFilePath().ToUTF8String(),
              std::string(config) + "/morvane/GlobalResources.xml");
}

TEST_F(ManagerTest, EveryRecordRoundTripsThroughTheFile)
{
    // The ampersand and the quotes in the location have to be escaped inside an attribute, so this
    // one value tests both the escaping on writing and the unescaping on reading.
    Add(MakeResource(u"Schemas", QoGlobalResourceKindFile, u"/s/a & \"b\".xsd"));
    // A File configuration keeps its entries in memory but never writes them.
    Manager().resources.back().defaultConfiguration.AppExecParameters.push_back(
        MakeEntry(QoAppExecFileKindInput, u"ignored", u"/x"));
    // Each reference returned by Add is used only until the next Add, so it does not matter
    // whether a growing list moves its elements.
    QoGlobalResources_Resource& folder = Add(MakeResource(u"Data", QoGlobalResourceKindFolder, u"/data/"));
    // Release is added before Debug on purpose: the file must show Debug first, which insertion
    // order would not give.
    folder.AddConfiguration(u"Release")->Location = u"/release/";
    folder.AddConfiguration(u"Debug")->Location = u"/debug/";
    QoGlobalResources_Resource& run = Add(MakeResource(u"Run", QoGlobalResourceKindExecution, u""));
    run.defaultConfiguration.Application = QoGlobalResourceApplicationLayscape;
    run.defaultConfiguration.ApplicationFile = u"/designs/report.sps";
    QoComApplication_AppExecFileEntry input =
        MakeEntry(QoAppExecFileKindInput, u"in", u"morvane://file_resource/Schemas", u"src");
    input.SubKind = QoAppExecFileSubKindLSInput;
    run.defaultConfiguration.AppExecParameters = {
        input, MakeEntry(QoAppExecFileKindActiveOutput, u"out", u"", u"HTML")};
    // An Execution resource without entries is the edge case for the list count below: it still
    // has to write its list element, while the File, Folder and DataSource resources write none.
    Add(MakeResource(u"Empty", QoGlobalResourceKindExecution, u""));
    Add(MakeResource(u"DB", QoGlobalResourceKindDataSource, u""));

    const std::string first = Write();
    EXPECT_NE(first.find("<Resource Alias=\"Schemas\">"), std::string::npos) << first;
    EXPECT_NE(first.find(
                  "Configuration=\"Default\" ContentKind=\"File\" Location=\"/s/a &amp; &quot;b&quot;.xsd\""),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("Version=\"1\""), std::string::npos);
    EXPECT_NE(first.find("Kind=\"Input\" SubKind=\"LSInput\""), std::string::npos) << first;
    EXPECT_NE(first.find("Application=\"Layscape\""), std::string::npos);
    // The default configuration first, then the named ones in name order.
    EXPECT_LT(first.find("\"/data/\""), first.find("\"/debug/\""));
    EXPECT_LT(first.find("\"/debug/\""), first.find("\"/release/\""));
    // Only the two Execution resources write entry lists, the empty one an empty list.
    size_t lists = 0;
    // Each search starts one character behind the last hit, so every list counts once. The leading
    // angle bracket keeps closing tags out, because those have a slash after it.
    for (size_t at = first.find("<AppExecParameters"); at != std::string::npos;
         at = first.find("<AppExecParameters", at + 1))
        ++lists;
    EXPECT_EQ(lists, 2U) << first;

    // The manager still holds the five resources it wrote. Finding five afterwards, not ten, shows
    // that a read replaces the list instead of adding to it.
    ASSERT_TRUE(Read(first));
    ASSERT_EQ(Manager().resources.size(), 5U);
    // Index 2 is Run, because the file keeps the order in which the resources were added: Schemas,
    // Data, Run, Empty, DB.
    const QoGlobalResources_Resource& readRun = Manager().resources[2];
    ASSERT_EQ(readRun.defaultConfiguration.AppExecParameters.size(), 2U);
    EXPECT_EQ(readRun.defaultConfiguration.AppExecParameters[0].SubKind, QoAppExecFileSubKindLSInput);
    // The configuration carries the alias of its resource after a read.
    EXPECT_EQ(readRun.defaultConfiguration.alias, u"Run");
    // The entry named "ignored" was in memory before the write. It is gone now, because it never
    // reached the file.
    EXPECT_TRUE(Manager().resources[0].defaultConfiguration.AppExecParameters.empty());
    EXPECT_EQ(Manager().resources[0].defaultConfiguration.Location, u"/s/a & \"b\".xsd");
    EXPECT_EQ(Manager().resources[1].namedConfigurations.size(), 2U);
    // Writing what was just read gives the same bytes, so nothing that the file can hold is lost
    // or reordered by a read.
    EXPECT_EQ(Write(), first);
}

// One input text and what a read of it must give. Acceptance, resource count and message count are
// separate because they do not follow from each other: a version 2 file is accepted, gives no
// resources and still raises a message.
struct ReadCase
{
    const char* name;
    std::string text;
    bool reads;       // the file is accepted
    size_t resources; // resources after the read
    size_t messages;  // message boxes with the UI shown
    // Null where no message is expected. Otherwise a fragment, so the rest of the wording is free
    // to change.
    const char* messagePart;
};

TEST_F(ManagerTest, FilesReadAsTheyMayAndBadOnesGiveOneMessageAndNoResources)
{
    const std::string file1 = "<Resource Alias=\"A\"><Configurations><Configuration "
                              "Configuration=\"Default\" ContentKind=\"File\"/>"
                              "</Configurations></Resource>";
    const std::u16string bomb = QoEntityBombDeclarations(u"b", u"ha");
    // The case that is not well-formed is cut after 60 characters. The declaration with its line
    // end takes 22 and the root's start tag 29, so the text stops inside the start tag of the
    // Resources element.
    const ReadCase cases[] = {
        {"version 1", Resources(file1), true, 1, 0, nullptr},
        {"no version reads as 1", Resources(file1, ""), true, 1, 0, nullptr},
        {"version 2", Resources(file1, " Version=\"2\""), true, 0, 1,
         "The Global Resources Configuration file has a incompatible version number!"},
        {"no root element of that name", "<Other/>", true, 0, 0, nullptr},
        {"no Resources list", "<GlobalResources Version=\"1\"/>", true, 0, 0, nullptr},
        {"other children skipped", Resources("<Note/>" + file1 + "<Resource Alias=\"B\"/>"), true, 2, 0,
         nullptr},
        {"not well-formed", Resources(file1).substr(0, 60), false, 0, 1, "GlobalResources.xml"},
        {"unknown kind name (case counts)",
         Resources("<Resource Alias=\"F\"><Configurations><Configuration ContentKind=\"folder\"/>"
                   "</Configurations></Resource>"),
         false, 0, 1, "folder"},
        {"unknown application name",
         Resources("<Resource Alias=\"F\"><Configurations><Configuration Application=\"Other\"/>"
                   "</Configurations></Resource>"),
         false, 0, 1, "Other"},
        {"entity bomb",
         "<?xml version=\"1.0\"?><!DOCTYPE GlobalResources [" + Utf8(bomb) +
             "]><GlobalResources Version=\"1\"><Resources><Resource "
             "Alias=\"&b9;\"/></Resources></GlobalResources>",
         false, 0, 1, "GlobalResources.xml"},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every text is read with the UI shown and hidden. Result and resource count must be the
        // same both times; only the number of messages drops to zero when hidden.
        for (const bool hidden : {false, true})
        {
            // A new host for each pass starts with an empty message list, so counts do not add up
            // over the cases.
            RecordingHost host;
            host.hidden = hidden;
            SetGlobalResourcesHost(&host);
            // The expected counts leave this entry out, so a rejected file must also clear what
            // was there before.
            Manager().resources.push_back(MakeResource(u"Stale", QoGlobalResourceKindFile, u"/stale"));
            EXPECT_EQ(Read(c.text), c.reads);
            EXPECT_EQ(Manager().resources.size(), c.resources);
            EXPECT_EQ(host.messages.size(), hidden ? 0U : c.messages);
            // The count check above does not stop the test, so the list is tested for being empty
            // before its first element is used.
            if (!hidden && c.messagePart && !host.messages.empty())
            {
                EXPECT_NE(host.messages[0].find(c.messagePart), std::string::npos) << host.messages[0];
            }
            // The file is read, never written.
            EXPECT_EQ(ReadAll(file), c.text);
            // The host is a local of the loop body, so its pointer is withdrawn before the host is
            // destroyed.
            SetGlobalResourcesHost(nullptr);
        }
    }
}

// A path that was never written in the fresh folder counts as a successful read of nothing: it
// returns true and clears the stale entry, unlike a damaged file, which returns false with a
// message.
TEST_F(ManagerTest, AMissingFileMeansNoResourcesAndNoMessage)
{
    RecordingHost host;
    SetGlobalResourcesHost(&host);
    Add(MakeResource(u"Stale", QoGlobalResourceKindFile, u"/stale"));
    EXPECT_TRUE(ReadGlobalResourcesFile(Manager(), Q16(folder / "none.xml")));
    EXPECT_TRUE(Manager().resources.empty());
    EXPECT_TRUE(host.messages.empty());
}

// Five configuration elements become one default and three named ones. Only the exact spelling
// "Default" fills the default configuration while reading, whereas look-ups ignore case.
TEST_F(ManagerTest, ConfigurationNamesAsTheFileGivesThem)
{
    ASSERT_TRUE(
        Read(Resources("<Resource Alias=\"R\"><Configurations>"
                       "<Configuration Configuration=\"Default\" ContentKind=\"Folder\" Location=\"/d\"/>"
                       "<Configuration Configuration=\"default\" Location=\"/lower\"/>"
                       "<Configuration Configuration=\"Test\" Location=\"/t1\"/>"
                       "<Configuration Configuration=\"Test\" Location=\"/t2\"/>"
                       "<Configuration Configuration=\"Debug\" Location=\"/debug\"/>"
                       "</Configurations></Resource>")));
    ASSERT_EQ(Manager().resources.size(), 1U);
    QoGlobalResources_Resource& resource = Manager().resources[0];
    EXPECT_EQ(resource.GetKind(), QoGlobalResourceKindFolder);
    // "default" is a named configuration, but every spelling of the name finds the default one.
    EXPECT_EQ(resource.namedConfigurations.count(u"default"), 1U);
    EXPECT_EQ(resource.FindConfiguration(u"default"), &resource.defaultConfiguration);
    EXPECT_EQ(resource.FindConfiguration(u"DEFAULT"), &resource.defaultConfiguration);
    // The second "Test" replaces the first.
    EXPECT_EQ(resource.namedConfigurations.size(), 3U);
    // The look-up finds "Test" by another spelling, and the location tells which of the two
    // elements was kept.
    EXPECT_EQ(resource.FindConfiguration(u"TEST")->Location, u"/t2");
    EXPECT_EQ(resource.FindConfiguration(u"Release"), nullptr);

    // A configuration the resource has is used in any spelling, so "debug" gives "/debug". An
    // unknown name and the empty name both fall back to the default location "/d".
    const std::pair<const char16_t*, const char16_t*> active[] = {
        {u"Default", u"/d"}, {u"debug", u"/debug"}, {u"Release", u"/d"}, {u"", u"/d"}};
    for (const auto& [name, location] : active)
    {
        Manager().SetActiveConfiguration(name);
        EXPECT_EQ(resource.GetLocation(), location) << Utf8(name);
    }
}

// The reader's option decides whether enumeration names match by case. The plain file read rejects
// "folder"; here the same spelling is accepted, because the manager is serialised from a tree with
// a reader set up by the test.
TEST_F(ManagerTest, EnumerationNamesFollowTheSerialisersComparison)
{
    // The tree is released through its own DeleteSelf, not delete. It is declared before the
    // reader, which holds a raw pointer into it, and so is destroyed after it.
    std::unique_ptr<QoXMLData, void (*)(QoXMLData*)> tree(nullptr, [](QoXMLData* n) { n->DeleteSelf(); });
    WriteAll(file,
             Resources("<Resource Alias=\"F\"><Configurations><Configuration Configuration=\"Default\" "
                       "ContentKind=\"folder\" Application=\"flowloom\"/></Configurations></Resource>"));
    QoXMLFileError failure;
    tree.reset(LoadXMLDocumentFromLocation(Q16(file).c_str(), QoXMLLoadModeDocument,
                                           &QoIODefaultEventHandler::Instance(), failure, QoIOAccessOptions(),
                                           QoIODecoderOptions()));
    ASSERT_TRUE(tree);
    morvane::serialize::ToXMLT<morvane::serialize::Serializer> reader(0);
    // Has to be set before Serialize, which is where the names are compared.
    reader.GetOptions().enumIgnoreCase = true;
    reader.SetCurrentElement(tree.get());
    Manager().Serialize(reader);
    ASSERT_EQ(Manager().resources.size(), 1U);
    EXPECT_EQ(Manager().resources[0].GetKind(), QoGlobalResourceKindFolder);
    EXPECT_EQ(Manager().resources[0].defaultConfiguration.Application, QoGlobalResourceApplicationFlowloom);
}

TEST_F(ManagerTest, LookUpsByKindAndAliasAndTheDataSourceQueries)
{
    Add(MakeResource(u"Report", QoGlobalResourceKindExecution, u""));
    Add(MakeResource(u"Data", QoGlobalResourceKindFolder, u"/d"));
    QoGlobalResources_Resource& db = Add(MakeResource(u"DB", QoGlobalResourceKindDataSource, u""));
    db.AddConfiguration(u"Test");
    Add(MakeResource(u"Plain", QoGlobalResourceKindFile, u"/p"));

    // File and Execution stand in for each other in look-ups: asking for a File finds the
    // Execution resource Report, and asking for an Execution finds the File resource Plain. Folder
    // has no such partner, so "report" is not found as a Folder. Aliases match in any case.
    EXPECT_EQ(Manager().FindResource(QoGlobalResourceKindFile, u"REPORT"), &Manager().resources[0]);
    EXPECT_EQ(Manager().FindResource(QoGlobalResourceKindExecution, u"plain"), &Manager().resources[3]);
    EXPECT_EQ(Manager().FindResource(QoGlobalResourceKindFolder, u"report"), nullptr);
    EXPECT_EQ(Manager().FindResource(QoGlobalResourceKindFolder, u"data"), &Manager().resources[1]);

    std::vector<QoString> aliases;
    Manager().GetAliases(aliases);
    EXPECT_EQ(aliases.size(), 4U);
    // The same vector is passed again with four aliases in it. One alias afterwards shows that the
    // call replaces the contents.
    Manager().GetDataSourceAliases(aliases);
    ASSERT_EQ(aliases.size(), 1U);
    EXPECT_EQ(aliases[0], u"DB");

    // The planted name must vanish, which shows that the set is refilled, not extended. The
    // default configuration is listed along with the named one.
    QoGlobalResourceNameSet names{u"stale"};
    QoGlobalResourcesDataSourceExtension::Object* connection = nullptr;
    Manager().GetDataSourceConfigurations(u"db", connection, names);
    EXPECT_EQ(names, (QoGlobalResourceNameSet{u"Default", u"Test"}));
    // Plain is a File, so as a data source it has no configurations, and the names from the call
    // before are cleared.
    Manager().GetDataSourceConfigurations(u"Plain", connection, names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(connection, nullptr);

    QoGlobalResources_Resource made;
    EXPECT_EQ(made.Alias, u"Alias");
    EXPECT_EQ(made.AddConfiguration(u"X")->ContentKind, QoGlobalResourceKindUnknown);
}
} // namespace

namespace
{
// A data-source component that counts what the manager and the configurations ask of it.
class CountingExtension : public QoGlobalResourcesDataSourceExtension
{
public:
    // Raises the shared counter when made and lowers it when destroyed, so the counter is the
    // number of connections alive at the moment.
    struct Connection : Object
    {
        explicit Connection(std::string name, int* alive) : name(std::move(name)), alive(alive) { ++*alive; }
        ~Connection() override { --*alive; }
        std::string name;
        // Points into the extension that made the connection, which therefore has to outlive all
        // its connections.
        int* alive;
    };

    // Hands a new object to the caller, who has to destroy it. The cast holds because this
    // extension makes nothing but Connection objects.
    Object* Clone(Object* connection) override
    {
        ++clones;
        return new Connection(static_cast<Connection*>(connection)->name, &alive);
    }
    Object* ReadConnection(morvane::serialize::Serializer& serializer, const QoString&) override
    {
        // Stays empty if the element has no Server attribute, since the empty string is passed as
        // the default.
        QoString name;
        serializer.SerializeString(u"Server", &name, u"", morvane::serialize::NoCheckers());
        return new Connection(Utf8(name), &alive);
    }
    void WriteConnection(morvane::serialize::Serializer& serializer, Object* connection) override
    {
        // A local copy, because SerializeString takes a pointer it may write through. The same
        // call serves reading and writing, and the serializer decides the direction.
        QoString name = Q16(static_cast<Connection*>(connection)->name);
        serializer.SerializeString(u"Server", &name, u"", morvane::serialize::NoCheckers());
    }
    void ReloadChanged(const QoGlobalResourceNameSet& aliases) override { reloaded = aliases; }
    Object* CreateOptions() override { return nullptr; }
    void CopyOptions(Object*, Object*) override {}
    Object* ReadOptions(morvane::serialize::Serializer&) override { return nullptr; }
    void WriteOptions(morvane::serialize::Serializer&, Object*) override {}

    int alive = 0;
    int clones = 0;
    QoGlobalResourceNameSet reloaded;
};

// Follows one connection through its life: made by ReadConnection, handed out as itself or as a
// copy, written back by WriteConnection and destroyed with its configuration.
TEST_F(ManagerTest, ADataSourceExtensionKeepsItsConnectionsInTheFile)
{
    CountingExtension extension;
    Manager().dataSourceExtension = &extension;
    ASSERT_TRUE(
        Read(Resources("<Resource Alias=\"DB\"><Configurations><Configuration Configuration=\"Default\" "
                       "ContentKind=\"DataSource\" Server=\"db.example\"/></Configurations></Resource>")));
    ASSERT_EQ(Manager().resources.size(), 1U);
    // With false as the last argument the manager returns the configuration's own object, so this
    // pointer must not be deleted and is valid only while the resource exists.
    auto* connection =
        static_cast<CountingExtension::Connection*>(Manager().GetDataSourceConnection(u"db", 0, false));
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->name, "db.example");
    // A copy on request belongs to the caller.
    std::unique_ptr<QoGlobalResourcesDataSourceExtension::Object> copy(
        Manager().GetDataSourceConnection(u"DB", 0, true));
    EXPECT_NE(copy.get(), connection);
    // The copy also counts as alive, so it has to go before the counter is compared with zero at
    // the end.
    copy.reset();
    EXPECT_NE(Write().find("Server=\"db.example\""), std::string::npos);
    Manager().ReloadDataSources({u"DB"});
    EXPECT_EQ(extension.reloaded, QoGlobalResourceNameSet{u"DB"});
    // Every connection made is destroyed with its configuration.
    Manager().resources.clear();
    EXPECT_EQ(extension.alive, 0);
    // The extension is a local of this test, so it is detached before it goes out of scope. The
    // resources were cleared earlier, while it could still count their connections.
    Manager().dataSourceExtension = nullptr;
}
} // namespace
