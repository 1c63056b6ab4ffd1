#include "globalresources/QoGlobalResourceExecution.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "globalresources/QoGlobalResourceMessages.h"
#include "globalresources/QoGlobalResourcesIO.h"
#include "io/zip/QoZipResolver.h"
#include "tests/globalresources/GlobalResourcesTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace
{
// A product stand-in: which products are there, and what each run does; every call recorded.
class FakeRunner : public QoGlobalResourcesProductRunner
{
public:
    // Holds copies as UTF-8 strings, so a test can compare them after the entries passed to the
    // run are gone.
    struct Call
    {
        int32_t application;
        std::string design;
        std::vector<std::string> files; // the entries' files as the product saw them
        std::string subPath;
        std::string designFolder;
    };

    // Application 0 is answered by one flag and any other number by the other flag, so a test can
    // take away one product and leave the other.
    bool IsInstalled(int32_t application) override { return application == 0 ? flowloom : layscape; }
    QoGlobalResourcesRunResult Run(int32_t application, const QoString& designFile,
                                   QoAppExecFileEntries& entries, const QoString& subPath,
                                   const QoString& designFolder) override
    {
        // The file list starts empty here and is filled from the entries below, before a scripted
        // run gets the chance to change them.
        Call call{application, Utf8(designFile), {}, Utf8(subPath), Utf8(designFolder)};
        for (const QoComApplication_AppExecFileEntry& entry : entries)
            call.files.push_back(Utf8(entry.File));
        // Recorded before the outcome is decided, so a run that fails is counted too; the failure
        // table relies on this for its cases with one run.
        calls.push_back(call);
        // An empty function means plain success: produced, with no lines and no code set. A
        // scripted one gets the entries by reference and can write to the file named in them.
        if (run)
            return run(entries);
        QoGlobalResourcesRunResult result;
        result.produced = true;
        return result;
    }

    bool flowloom = true;
    bool layscape = true;
    std::function<QoGlobalResourcesRunResult(QoAppExecFileEntries&)> run;
    std::vector<Call> calls;
};

class ExecutionTest : public GlobalResourcesFixture
{
protected:
    void SetUp() override
    {
        GlobalResourcesFixture::SetUp();
        // The runner is a member of the fixture and is registered by address, so the registration
        // must not be used once the test object is gone.
        SetGlobalResourcesProductRunner(&runner);
    }

    // Resolves the resource of the alias; the status and the file.
    std::pair<QoIOError, std::string> Resolve(const char16_t* alias, const QoString* subPath = nullptr)
    {
        QoGlobalResources_Resource* resource = Manager().FindResource(QoGlobalResourceKindFile, alias);
        EXPECT_NE(resource, nullptr);
        QoIOError status(0, QoResourceIdentifier(), 0, nullptr);
        // Starts with a text no test expects, so a resolve that should set the file but leaves it
        // alone fails the comparison.
        QoString file = u"stale";
        QoString aliasPath = u"morvane://file_resource/";
        aliasPath += alias;
        if (subPath)
        {
            aliasPath += u"/";
            aliasPath += *subPath;
        }
        ResolveGlobalResource(*resource, status, aliasPath, subPath, &file);
        return {status, Utf8(file)};
    }

    FakeRunner runner;
    TempFolder folder;
};

TEST_F(ExecutionTest, FailuresOfTheChecksAndTheProducts)
{
    // Points at the second resource of the cases that need two: once to close a circle A to B to
    // A, and twice to make an output refer to another execution.
    const QoString b = u"morvane://file_resource/B";
    const struct
    {
        const char* name;
        std::vector<QoGlobalResources_Resource> resources;
        bool flowloom, layscape;
        std::function<QoGlobalResourcesRunResult(QoAppExecFileEntries&)> run;
        const char16_t* subPath;
        int32_t kind, code;
        std::vector<std::string> lines; // the status's line and its child
        size_t runs;
    } cases[] = {
        {"data mapping not installed",
         {MakeExecution(u"A", 0, u"/d/m.mfd", {})},
         false,
         true,
         nullptr,
         nullptr,
         8,
         1,
         {"Flowloom is not installed! Could not open /d/m.mfd."},
         0},
        {"stylesheet not installed",
         {MakeExecution(u"A", 1, u"/d/s.sps", {})},
         true,
         false,
         nullptr,
         nullptr,
         8,
         1,
         {"Layscape is not installed! Could not open /d/s.sps."},
         0},
        {"input leads back",
         {MakeExecution(u"A", 0, u"/d/m.mfd", {MakeEntry(QoAppExecFileKindInput, u"src", b)}),
          MakeExecution(u"B", 0, u"/d/n.mfd",
                        {MakeEntry(QoAppExecFileKindInput, u"back", u"morvane://file_resource/A")})},
         true,
         true,
         nullptr,
         nullptr,
         8,
         1,
         {"Error when opening Global Resource A.", "Input parameter src relates to Global Resource B. This "
                                                   "leads to a recursive application execution."},
         0},
        {"active output is a run",
         {MakeExecution(u"A", 1, u"/d/s.sps", {MakeEntry(QoAppExecFileKindActiveOutput, u"main", b)}),
          MakeExecution(u"B", 1, u"/d/t.sps", {})},
         true,
         true,
         nullptr,
         nullptr,
         8,
         1,
         {"Error when opening Global Resource A.", "The result of the application execution (main) refers to "
                                                   "Global Resource B which is an application "
                                                   "execution again."},
         0},
        {"requested output is a run",
         {MakeExecution(u"A", 1, u"/d/s.sps", {MakeEntry(QoAppExecFileKindOutput, u"side", b, u"HTML")}),
          MakeExecution(u"B", 1, u"/d/t.sps", {})},
         true,
         true,
         nullptr,
         u"HTML",
         8,
         1,
         {"Error when opening Global Resource A.", "The result of the application execution (side) refers to "
                                                   "Global Resource B which is an application "
                                                   "execution again."},
         0},
        {"product's errors",
         {MakeExecution(u"A", 1, u"/d/s.sps",
                        {MakeEntry(QoAppExecFileKindActiveOutput, u"o", u"/out/o.html")})},
         true,
         true,
         [](QoAppExecFileEntries&)
         {
             // The file counts as produced, but for application 1 a single reported line is enough
             // to fail. The same outcome for application 0 passes in the test of the result paths.
             QoGlobalResourcesRunResult r;
             r.produced = true;
             r.lines.push_back(boost::shared_ptr<QoAppOutputCore_Line>(new QoAppOutputCore_Line()));
             return r;
         },
         nullptr,
         8,
         1,
         {"When trying to retrieve/process /d/s.sps, Layscape reported a problem."},
         1},
        {"failed state without lines",
         {MakeExecution(u"A", 0, u"/d/m.mfd", {})},
         true,
         true,
         [](QoAppExecFileEntries&)
         {
             // Only the code is set, so the message has to come from it. A result with neither
             // code nor lines nor a file ends in the other error, as the next case shows.
             QoGlobalResourcesRunResult r;
             r.code = 7;
             return r;
         },
         nullptr,
         8,
         1,
         {"Communication with Flowloom failed: COMServerError_CannotAccessServer"},
         1},
        // A run that gives no file fails instead of opening an empty document.
        {"nothing produced",
         {MakeExecution(u"A", 0, u"/d/m.mfd", {})},
         true,
         true,
         [](QoAppExecFileEntries&) { return QoGlobalResourcesRunResult(); },
         nullptr,
         1,
         15,
         {"No Global Resource could be resolved for the path \"morvane://file_resource/A\"!"},
         1},
        {"requested output names no entry",
         {MakeExecution(u"A", 1, u"/d/s.sps", {})},
         true,
         true,
         nullptr,
         u"Nothing",
         1,
         15,
         {"No Global Resource could be resolved for the path \"morvane://file_resource/A/Nothing\"!"},
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Replaces the whole list, so a resource A or B of the previous case cannot be found by
        // this one.
        Manager().resources = c.resources;
        runner.calls.clear();
        runner.flowloom = c.flowloom;
        runner.layscape = c.layscape;
        runner.run = c.run;
        // The string must outlive the call because its address is passed. A null pointer, not an
        // empty string, says that no output was requested.
        const QoString sub = c.subPath ? c.subPath : u"";
        const auto [status, file] = Resolve(u"A", c.subPath ? &sub : nullptr);
        EXPECT_EQ(status.GetKind(), c.kind);
        EXPECT_EQ(status.GetCode(), c.code);
        // Stops the case here when the count is wrong, because the first line is indexed next.
        ASSERT_EQ(status.GetMessageLines().size(), 1U);
        const QoXMLAppOutputMsgLineHandle& line = status.GetMessageLines()[0];
        EXPECT_EQ(RenderLine(line), c.lines[0]);
        // The first expected text is the line itself, so one text means no child and two texts
        // mean one child.
        ASSERT_EQ(line->GetChildLines().size(), c.lines.size() - 1);
        if (c.lines.size() > 1)
        {
            EXPECT_EQ(RenderLine(line->GetChildLines()[0]), c.lines[1]);
        }
        EXPECT_EQ(runner.calls.size(), c.runs);
    }
    // With no product seam at all the products are not installed.
    SetGlobalResourcesProductRunner(nullptr);
    // Both product flags are still true from the last case, so the message can only come from the
    // missing runner.
    Manager().resources = {MakeExecution(u"A", 1, u"/d/s.sps", {})};
    EXPECT_EQ(RenderLine(Resolve(u"A").first.GetMessageLines()[0]),
              "Layscape is not installed! Could not open /d/s.sps.");
}

TEST_F(ExecutionTest, EntriesAreResolvedBeforeTheRunAndResultsNamed)
{
    Add(MakeResource(u"Src", QoGlobalResourceKindFile, u"/files/src.xml"));
    Add(MakeResource(u"Data", QoGlobalResourceKindFolder, u"/data/"));
    Add(MakeExecution(u"Inner", 0, u"/inner/m.mfd",
                      {MakeEntry(QoAppExecFileKindActiveOutput, u"o", u"/inner/out.xml")}));
    // One entry for each way of naming a file: a file alias, a folder alias with a rest to append,
    // an alias that is itself a run, an alias nobody defined, and an output without a file.
    Add(MakeExecution(u"Outer", 1, u"/designs/report.sps",
                      {MakeEntry(QoAppExecFileKindInput, u"a", u"morvane://file_resource/Src"),
                       MakeEntry(QoAppExecFileKindInput, u"b", u"morvane://folder_resource/Data/x.xml"),
                       MakeEntry(QoAppExecFileKindInput, u"c", u"morvane://file_resource/Inner"),
                       MakeEntry(QoAppExecFileKindInput, u"d", u"morvane://file_resource/Nothing"),
                       MakeEntry(QoAppExecFileKindOutput, u"html", u"", u"HTML")}));

    const QoString html = u"html";
    auto [status, file] = Resolve(u"Outer", &html);
    EXPECT_FALSE(status.HasCode());
    // The nested run came first, the outer one saw real paths and a temporary result.
    ASSERT_EQ(runner.calls.size(), 2U);
    EXPECT_EQ(runner.calls[0].design, "/inner/m.mfd");
    EXPECT_EQ(runner.calls[1].design, "/designs/report.sps");
    EXPECT_EQ(runner.calls[1].subPath, "html");
    // The folder is the design's path up to and including the last slash.
    EXPECT_EQ(runner.calls[1].designFolder, "/designs/");
    ASSERT_EQ(runner.calls[1].files.size(), 5U);
    EXPECT_EQ(runner.calls[1].files[0], "/files/src.xml");
    EXPECT_EQ(runner.calls[1].files[1], "/data/x.xml");
    EXPECT_EQ(runner.calls[1].files[2], "/inner/out.xml");
    // An alias that cannot be found does not stop the run; the product gets the text unchanged.
    EXPECT_EQ(runner.calls[1].files[3], "morvane://file_resource/Nothing");
    // Named with the extension the alias path has for the core's path operations: the one of the
    // result the path stands for.
    const std::string temporary = runner.calls[1].files[4];
    EXPECT_EQ(std::filesystem::path(temporary).filename(), "Morvane0.html");
    // The caller must read the very file the product was told to write.
    EXPECT_EQ(file, temporary);
    // The records themselves are unchanged.
    EXPECT_EQ(Manager().FindResource(1, u"Outer")->defaultConfiguration.AppExecParameters[4].File, u"");

    // Under a configuration that the file resource lacks, its alias is handed on as it is.
    Manager().resources[0].AddConfiguration(u"Debug")->Location = u"/debug/src.xml";
    Manager().SetActiveConfiguration(u"Release");
    // Cleared so that the calls below belong to the second resolve; the last of them is the outer
    // run, since the inner one has to come first.
    runner.calls.clear();
    // Assigns to the names bound by the first resolve, which is why those are not const.
    std::tie(status, file) = Resolve(u"Outer", &html);
    EXPECT_EQ(runner.calls.back().files[0], "morvane://file_resource/Src");
    EXPECT_EQ(std::filesystem::path(runner.calls.back().files[4]).filename(), "Morvane1.html");
}

TEST_F(ExecutionTest, ResultPathsByProductAndOutputKind)
{
    // The active output has no file, so the result's name must be made from the design's name and
    // the output kind.
    const auto layscape = [](const char16_t* kind)
    {
        return MakeExecution(u"L", 1, u"/d/Report.sps",
                             {MakeEntry(QoAppExecFileKindActiveOutput, u"main", u"", kind)});
    };
    // For application 1 the kind picks the extension and its case matters: XSLTFOF gives
    // Report.fof, while html gives nothing. For application 0 the requested name gives it, cut at
    // the bar, so out.xlsx|zip makes Map.xlsx; without a request it is xml. An entry with its own
    // file, found here by 7, wins over a made name, and application -1 yields an empty path.
    const struct
    {
        QoGlobalResources_Resource resource;
        const char16_t* requested;
        const char* result;
    } cases[] = {
        {layscape(u"HTML"), nullptr, "Report.html"},
        {layscape(u"XSLTHTML"), nullptr, "Report.html"},
        {layscape(u"RTF"), nullptr, "Report.rtf"},
        {layscape(u"XSLTFOF"), nullptr, "Report.fof"},
        {layscape(u"PDF"), nullptr, "Report.pdf"},
        {layscape(u"WORDML"), nullptr, "Report.docx"},
        {layscape(u"html"), nullptr, ""},
        {layscape(u"PDF"), u"main", "Report.pdf"},
        {layscape(u"PDF"), u"other", ""},
        {MakeExecution(u"F", 0, u"/d/Map.mfd", {}), nullptr, "Map.xml"},
        {MakeExecution(u"F", 0, u"/d/Map.mfd", {}), u"out.xlsx", "Map.xlsx"},
        {MakeExecution(u"F", 0, u"/d/Map.mfd", {}), u"out.xlsx|zip", "Map.xlsx"},
        {MakeExecution(u"F", 0, u"", {}), nullptr, "dummy.xml"},
        {MakeExecution(u"F", 0, u"/d/Map.mfd", {MakeEntry(QoAppExecFileKindOutput, u"o", u"/x/o.xml", u"7")}),
         u"7", "/x/o.xml"},
        {MakeExecution(u"U", -1, u"/d/Map.mfd", {}), nullptr, ""},
    };
    // Works on a copy, so the call cannot alter the table.
    for (auto c : cases)
    {
        const QoString requested = c.requested ? c.requested : u"";
        EXPECT_EQ(Utf8(GetExecutionResultPath(c.resource, c.requested ? &requested : nullptr, nullptr, true)),
                  c.result)
            << Utf8(c.resource.defaultConfiguration.AppExecParameters.empty()
                        ? QoString()
                        : c.resource.defaultConfiguration.AppExecParameters[0].InternalID);
    }

    // After a run the made name lies in the design's folder; warnings of the data-mapping product
    // are no failure.
    Add(MakeExecution(u"F", 0, u"/d/Map.mfd", {}));
    runner.run = [](QoAppExecFileEntries&)
    {
        QoGlobalResourcesRunResult r;
        r.produced = true;
        r.lines.push_back(boost::shared_ptr<QoAppOutputCore_Line>(new QoAppOutputCore_Line()));
        return r;
    };
    const auto [status, file] = Resolve(u"F");
    EXPECT_FALSE(status.HasCode());
    EXPECT_EQ(file, "/d/Map.xml");
    // Without any product the design file is the result.
    Add(MakeExecution(u"U", -1, u"/d/Map.mfd", {}));
    // The run of F above was recorded, so the list must be emptied before it can show that U calls
    // no product.
    runner.calls.clear();
    EXPECT_EQ(Resolve(u"U").second, "/d/Map.mfd");
    EXPECT_TRUE(runner.calls.empty());
}

TEST_F(ExecutionTest, TemporaryNamesAreNewAndGoWhenTheLastInputCloses)
{
    const QoString first = MakeTemporaryResultName(u"xml");
    EXPECT_EQ(std::filesystem::path(Utf8(first)).filename(), "Morvane0.xml");
    // A file of the next name exists already.
    const std::filesystem::path next = std::filesystem::path(Utf8(first)).parent_path() / "Morvane1.xml";
    // The stream is a temporary and closes at the end of the statement, so the file is on disk
    // before the next name is asked for.
    std::ofstream(next) << "x";
    // Number 1 is taken on disk, so the search goes on to 2.
    EXPECT_EQ(std::filesystem::path(Utf8(MakeTemporaryResultName(u"xml"))).filename(), "Morvane2.xml");
    // Without an extension tmp is used, and numbering starts at 0 again although the xml names
    // have reached 2: a number is taken only together with its extension.
    EXPECT_EQ(std::filesystem::path(Utf8(MakeTemporaryResultName(nullptr))).filename(), "Morvane0.tmp");
    // The test made this file itself, so it removes it itself.
    std::filesystem::remove(next);
    // The folder is the user's own.
    struct stat info
    {
    };
    // The variable info is of the POSIX type stat and is zeroed by its empty braces; the braces do
    // not define a new type.
    ASSERT_EQ(stat(std::filesystem::path(Utf8(first)).parent_path().c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: 0700 gives the owner full
    // access and others none.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    // Empties the list, so the counts below start from zero.
    DeleteTemporaryResults();
    EXPECT_TRUE(GetTemporaryResultFiles().empty());

    // A run writes its result into the temporary file it was given.
    InstallChainOnce();
    Add(MakeExecution(u"Gen", 1, u"/d/s.sps",
                      {MakeEntry(QoAppExecFileKindActiveOutput, u"main", u"", u"HTML")}));
    runner.run = [](QoAppExecFileEntries& entries)
    {
        // Writes seven characters and closes at once, so the content is complete before the input
        // is opened and read.
        std::ofstream(Utf8(entries[0].File)) << "<html/>";
        QoGlobalResourcesRunResult r;
        r.produced = true;
        return r;
    };
    const auto open = []
    {
        std::unique_ptr<QoIOInput> input(
            OpenIOInput(QoResourceIdentifier(u"morvane://file_resource/Gen"), nullptr, QoIOAccessOptions()));
        input->Open();
        return input;
    };
    // One after the other: each close deletes.
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<QoIOInput> input = open();
        // Holds in the second round as well, which shows that the first close also emptied the
        // list.
        ASSERT_EQ(GetTemporaryResultFiles().size(), 1U);
        // Copied while the input is open, because the name is needed after the close has removed
        // it from the list.
        const std::string result = Utf8(GetTemporaryResultFiles()[0]);
        EXPECT_EQ(std::filesystem::path(result).extension(), ".html");
        char buffer[16] = {};
        // Sixteen bytes are asked for and seven come back, the length of what the run wrote.
        EXPECT_EQ(input->Read(buffer, sizeof buffer), 7U);
        input.reset();
        EXPECT_FALSE(std::filesystem::exists(result));
    }
    // Two open at once: only the last close deletes.
    std::unique_ptr<QoIOInput> a = open();
    std::unique_ptr<QoIOInput> b = open();
    EXPECT_EQ(GetOpenGlobalResourceInputs(), 2);
    ASSERT_EQ(GetTemporaryResultFiles().size(), 2U);
    // A copy, not a reference, since the last close clears the list and both files are still to be
    // checked.
    const std::vector<QoString> results = GetTemporaryResultFiles();
    a->Close();
    // Both files stay while one input is open: they go together when the count reaches zero.
    EXPECT_TRUE(std::filesystem::exists(Utf8(results[0])));
    // This input is already closed, so destroying it must not count down again: 2 becomes 1 at the
    // close, stays 1 here, and reaches 0 with the other input.
    a.reset();
    b.reset();
    EXPECT_EQ(GetOpenGlobalResourceInputs(), 0);
    for (const QoString& result : results)
        EXPECT_FALSE(std::filesystem::exists(Utf8(result)));
}
} // namespace
