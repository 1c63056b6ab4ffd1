/*
 * Checks how alias paths are taken apart, resolved to real locations, searched for runs that feed
 * themselves, and seen through by the core's path hook. Apart from parsing, which needs no
 * resources, the tests fill the manager's resource list and then call functions that look the
 * alias up in that shared state. Resources and the active configuration have to be set before a
 * path is resolved, as the result follows whichever configuration is active at that moment.
 */
#include "globalresources/QoGlobalResourcePaths.h"

#include <gtest/gtest.h>

#include <string>

#include "globalresources/QoGlobalResourceExecution.h"
#include "globalresources/QoGlobalResources.h"
#include "tests/globalresources/GlobalResourcesTestSupport.h"
#include "tests/support/Utf8.h"

namespace
{
class PathsTest : public GlobalResourcesFixture
{
};

TEST_F(PathsTest, AliasPathsSplitIntoKindAndAlias)
{
    const struct
    {
        const char16_t* path;
        int32_t kind;
        const char16_t* alias;
    } cases[] = {
        {u"morvane://file_resource/Report", 0, u"Report"},
        {u"Morvane://file_resource/Report", -1, u"Morvane:"},
        {u"morvane://file_resource/A\\B/C", 0, u"A"},
        {u"morvane://file_resource/\\B", 0, u"\\B"},
        {u"morvane://file_resource/|B/x", 0, u"|B"},
        {u"morvane://file_resource//x", 0, u""},
        {u"morvane://file_resource/", 0, u""},
        {u"morvane://file_resource/Run|x", 0, u"Run"},
        {u"morvane://folder_resource/Data/sub/f.xml", 2, u"Data"},
        {u"morvane://projectfile_resource/P/a.xml", 4, u"P"},
        {u"morvane://database_resource/DB", 3, u"DB"},
        {u"/home/u/a.xml", -1, u""},
        {u"a\\b", -1, u"a"},
    };
    for (const auto& c : cases)
    {
        // 99 is no expected kind, so a parser that leaves the argument unset fails the row.
        int32_t kind = 99;
        EXPECT_EQ(ParseGlobalResourcePath(c.path, kind), c.alias) << Utf8(c.path);
        EXPECT_EQ(kind, c.kind) << Utf8(c.path);
    }
    EXPECT_EQ(StripProjectFilePrefix(u"morvane://projectfile_resource/P/a.xml"), u"P/a.xml");
    EXPECT_EQ(StripProjectFilePrefix(u"x/morvane://projectfile_resource/P"),
              u"x/morvane://projectfile_resource/P");
}

// A run resource whose entries name its outputs; nothing is ever run by path resolution.
void AddRun()
{
    QoGlobalResources_Resource run = MakeResource(u"Run", QoGlobalResourceKindExecution, u"");
    run.defaultConfiguration.Application = QoGlobalResourceApplicationLayscape;
    run.defaultConfiguration.ApplicationFile = u"/designs/report.sps";
    // The active output is what the bare alias Run resolves to. Run/HTML selects the other entry,
    // and what follows that name is ignored, so Run/HTML/x.html gives /out/r.html too.
    run.defaultConfiguration.AppExecParameters = {
        MakeEntry(QoAppExecFileKindOutput, u"HTML", u"/out/r.html", u"HTML"),
        MakeEntry(QoAppExecFileKindActiveOutput, u"Main", u"/out/main.pdf", u"PDF"),
    };
    QoGlobalResources_Manager::Instance().resources.push_back(run);
}

TEST_F(PathsTest, AliasPathsResolvePerActiveConfiguration)
{
    // Three spellings of the folder location test the join with the rest of the path, which keeps
    // one separator: "/data/" and "/data" both give /data/sub/f.xml, and an empty location leaves
    // /sub/f.xml.
    QoGlobalResources_Resource& data = Add(MakeResource(u"Data", QoGlobalResourceKindFolder, u"/data/"));
    data.AddConfiguration(u"Plain")->Location = u"/data";
    data.AddConfiguration(u"Empty")->Location = u"";
    QoGlobalResources_Resource& report =
        Add(MakeResource(u"report", QoGlobalResourceKindFile, u"/r/report.xml"));
    report.AddConfiguration(u"Release")->Location = u"/release/report.xml";
    Add(MakeResource(u"DB", QoGlobalResourceKindDataSource, u""));
    AddRun();

    const struct
    {
        const char16_t* configuration;
        const char16_t* path;
        const char16_t* resolved;
    } cases[] = {
        {u"Default", u"morvane://folder_resource/Data/sub/f.xml", u"/data/sub/f.xml"},
        {u"Default", u"morvane://folder_resource/DATA\\sub\\f.xml", u"/data/sub\\f.xml"},
        {u"Default", u"morvane://folder_resource/Data", u"/data/"},
        {u"Plain", u"morvane://folder_resource/Data/sub/f.xml", u"/data/sub/f.xml"},
        {u"Plain", u"morvane://folder_resource/Data", u"/data"},
        {u"Empty", u"morvane://folder_resource/Data/sub/f.xml", u"/sub/f.xml"},
        {u"Release", u"morvane://folder_resource/Data/a.xml", u"/data/a.xml"},
        {u"Default", u"morvane://file_resource/Report", u"/r/report.xml"},
        {u"release", u"morvane://file_resource/REPORT", u"/release/report.xml"},
        {u"Debug", u"morvane://file_resource/Report", u"/r/report.xml"},
        {u"Default", u"Morvane://file_resource/Report", u"Morvane://file_resource/Report"},
        {u"Default", u"morvane://folder_resource/Report", u"morvane://folder_resource/Report"},
        {u"Default", u"morvane://file_resource/Nothing", u"morvane://file_resource/Nothing"},
        {u"Default", u"morvane://database_resource/DB", u"morvane://database_resource/DB"},
        {u"Default", u"morvane://projectfile_resource/P/a.xml", u"morvane://projectfile_resource/P/a.xml"},
        {u"Default", u"/plain/path.xml", u"/plain/path.xml"},
        // Execution resources resolve to their result file without a run.
        {u"Default", u"morvane://file_resource/Run", u"/out/main.pdf"},
        {u"Default", u"morvane://file_resource/Run/HTML", u"/out/r.html"},
        {u"Default", u"morvane://file_resource/Run/HTML/x.html", u"/out/r.html"},
        {u"Default", u"morvane://file_resource/Run/PDF", u"/out/main.pdf"},
    };
    for (const auto& c : cases)
    {
        // Configuration names ignore case, and one the resource lacks falls back to its default:
        // Data has no Release, so /data/ is used there. Paths that cannot be resolved come back
        // unchanged.
        Manager().SetActiveConfiguration(c.configuration);
        EXPECT_EQ(ResolveGlobalResourcePath(c.path), c.resolved)
            << Utf8(c.configuration) << " " << Utf8(c.path);
    }

    // A failed lookup returns an empty string and must leave the second argument as it was.
    QoString rest = u"untouched";
    EXPECT_EQ(ResolveFolderResourcePath(u"morvane://folder_resource/Nope/a", rest), u"");
    EXPECT_EQ(rest, u"untouched");
    Manager().SetActiveConfiguration(u"Default");
    EXPECT_EQ(ResolveFolderResourcePath(u"morvane://folder_resource/Data/a/b", rest), u"/data/a/b");
    // The rest keeps its leading slash even though the joined path has just one between folder and
    // rest.
    EXPECT_EQ(rest, u"/a/b");
}

// The search follows inputs from alias A through other runs. A run met twice already counts as
// recursive: A taking B as two inputs is reported although B has no inputs and there is no circle.
// Outputs do not count, and neither do inputs that are files.
TEST_F(PathsTest, RecursionOfExecutionInputs)
{
    const QoString a = u"morvane://file_resource/A";
    const QoString b = u"morvane://file_resource/B";
    const auto run = [](const char16_t* alias, std::vector<QoComApplication_AppExecFileEntry> entries)
    {
        QoGlobalResources_Resource resource = MakeResource(alias, QoGlobalResourceKindExecution, u"");
        resource.defaultConfiguration.AppExecParameters = std::move(entries);
        return resource;
    };
    const struct
    {
        const char* name;
        std::vector<QoGlobalResources_Resource> resources;
        bool recursive;
    } cases[] = {
        {"own alias as input", {run(u"A", {MakeEntry(QoAppExecFileKindInput, u"in", a)})}, true},
        {"the same run twice",
         {run(u"A", {MakeEntry(QoAppExecFileKindInput, u"1", b), MakeEntry(QoAppExecFileKindInput, u"2", b)}),
          run(u"B", {})},
         true},
        {"a circle of two",
         {run(u"A", {MakeEntry(QoAppExecFileKindInput, u"in", b)}),
          run(u"b", {MakeEntry(QoAppExecFileKindInput, u"in", a)})},
         true},
        {"outputs do not count", {run(u"A", {MakeEntry(QoAppExecFileKindOutput, u"out", a)})}, false},
        {"file inputs",
         {run(u"A",
              {MakeEntry(QoAppExecFileKindInput, u"in", b), MakeEntry(QoAppExecFileKindInput, u"x", u"/x")}),
          MakeResource(u"B", QoGlobalResourceKindFile, u"/b")},
         false},
        {"a file resource", {MakeResource(u"A", QoGlobalResourceKindFile, u"/a")}, false},
        {"no resource", {}, false},
    };
    for (const auto& c : cases)
    {
        Manager().resources = c.resources;
        // Every row asks about A, so names left from an earlier row could be taken for repeats.
        std::vector<QoString> visited;
        EXPECT_EQ(IsRecursiveExecutionInput(a, visited), c.recursive) << c.name;
    }
}

TEST_F(PathsTest, ThePathHookSeesThroughAliases)
{
    Add(MakeResource(u"Data", QoGlobalResourceKindFolder, u"/data/"));
    Add(MakeResource(u"Onto", QoGlobalResourceKindFile, u"/o/Family.OWL"));
    Add(MakeResource(u"Bare", QoGlobalResourceKindFile, u"/o/noextension"));
    // The manager exists, so the hook is registered.
    QoStringBase::TExtendedFilePathProcessing* hook = QoStringBase::GetExtendedFilePathProcessing();
    ASSERT_NE(hook, nullptr);
    ASSERT_NE(dynamic_cast<QoGlobalResourcesExtendedFilePathProcessing*>(hook), nullptr);

    const struct
    {
        const char16_t* path;
        const char16_t* extension;
    } cases[] = {
        {u"morvane://file_resource/Onto", u"owl"},
        {u"morvane://file_resource/Bare", u""},
        {u"morvane://folder_resource/Data/sub/a.RDF", u"rdf"},
        {u"morvane://file_resource/Nothing", u"xml"},
        {u"morvane://database_resource/DB", u"xml"},
        {u"/home/u/a.Ttl", u"Ttl"},
    };
    for (const auto& c : cases)
    {
        // The old value shows that Bare, whose file has no extension, clears the argument rather
        // than leaving it.
        QoString extension = u"stale";
        EXPECT_TRUE(hook->QueryExtension(c.path, extension)) << Utf8(c.path);
        EXPECT_EQ(extension, c.extension) << Utf8(c.path);
    }
    QoString path = u"morvane://folder_resource/Data/sub/a.rdf";
    hook->ResolvePath(path);
    EXPECT_EQ(path, u"/data/sub/a.rdf");
    // The hook rewrites its argument in place, and a path that is no alias has to survive
    // unchanged.
    path = u"/plain/a.rdf";
    hook->ResolvePath(path);
    EXPECT_EQ(path, u"/plain/a.rdf");
    EXPECT_TRUE(hook->IsFileLocation(u"/home/u/a.xml"));
    EXPECT_FALSE(hook->IsFileLocation(u"morvane://file_resource/Onto"));
    EXPECT_FALSE(hook->IsFileLocation(u"http://example.org/a.xml"));
    // The core's own operations ask it.
    EXPECT_EQ(QoString(u"morvane://file_resource/Onto").GetExtension(true), u"owl");
}
} // namespace
