/*
 * Reads and saves through alias locations against a chain of stream layers, with real files, a zip
 * archive and a local web server behind it. ChainTest sets up files and the resources that name
 * them; Read and Write open a location through the chain, and Handler keeps what was asked and
 * reported. A recorder behind the zip layer notes the locations that get that far, which shows
 * where an alias led. That record and the count of open resource inputs are shared state: the
 * record is cleared per test, and the count must return to zero.
 */
#include "globalresources/QoGlobalResourcesIO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "globalresources/QoGlobalResourceMessages.h"
#include "globalresources/QoGlobalResources.h"
#include "io/resolver/QoIOQueries.h"
#include "io/url/QoIORemoteStreams.h"
#include "io/zip/QoZipResolver.h"
#include "tests/globalresources/GlobalResourcesTestSupport.h"
#include "tests/support/RemoteServers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace
{
// Answers OnError from a script (0 when it runs out) and records the questions and the lines.
class Handler : public QoIODefaultEventHandler
{
public:
    int32_t& OnError(int32_t& answer, const QoIOError& error) override
    {
        asked.push_back({error.GetKind(), error.GetCode()});
        // The number of lines at this moment lets a test tell whether a line was reported before
        // the question or after it.
        linesBeforeAsking.push_back(lines.size());
        answer = answers.empty() ? 0 : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return answer;
    }
    void ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line) override
    {
        QoString where;
        resource.ToString(where, true);
        QoString text;
        line->RenderAsText(text, nullptr);
        lines.push_back(Utf8(where) + " | " + Utf8(text));
    }

    std::vector<int32_t> answers;
    std::vector<std::pair<int32_t, int32_t>> asked;
    std::vector<size_t> linesBeforeAsking;
    std::vector<std::string> lines;
};

// Owns the stream through the whole read, so an error thrown by Open or Read still destroys it;
// the checks for zero open inputs after a failure depend on that.
std::string Read(const std::string& location, QoIOEventHandler* handler)
{
    std::unique_ptr<QoIOInput> input(
        OpenIOInput(QoResourceIdentifier(Q16(location).c_str()), handler, QoIOAccessOptions()));
    input->Open();
    std::string bytes;
    char buffer[4096];
    // A read may return fewer than 4096 bytes, so the count decides how much is appended, and 0
    // ends the loop.
    for (uint32_t n; (n = input->Read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    input->Close();
    return bytes;
}

void Write(const std::string& location, const std::string& bytes, QoIOEventHandler* handler)
{
    std::unique_ptr<QoIOOutput> output(
        OpenIOOutput(QoResourceIdentifier(Q16(location).c_str()), handler, QoIOAccessOptions()));
    output->Open();
    EXPECT_EQ(output->Write(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    output->Flush();
    output->Close();
}

// Builds the archive with Python's zipfile, independent of the code under test. The three
// arguments are put between single quotes for the shell, so none may contain a single quote.
void MakeZip(const std::string& archive, const std::string& member, const std::string& bytes)
{
    const std::string command =
        "python3 -c 'import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], \"w\") as z: "
        "z.writestr(sys.argv[2], sys.argv[3])' '" +
        archive + "' '" + member + "' '" + bytes + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Returns the caught error as a copy, for checks after the call. A fatal assertion cannot be used
// in a function that returns a value, so a call that throws nothing records a failure and yields
// an error of kind 0.
template <class Call> QoIOError Thrown(Call call)
{
    try
    {
        call();
    }
    catch (const QoIOError& error)
    {
        return error;
    }
    ADD_FAILURE() << "no QoIOError";
    return QoIOError(0, QoResourceIdentifier(), 0, nullptr);
}

class ChainTest : public GlobalResourcesFixture
{
protected:
    void SetUp() override
    {
        GlobalResourcesFixture::SetUp();
        InstallChainOnce();
        // The record outlives a test, so entries from the one before have to go.
        RecordedLocations().clear();
        std::filesystem::create_directories(folder / "data/sub");
        qo_remote_test::WriteWhole(folder / "data/sub/a.rdf", "<rdf:RDF/>");
        qo_remote_test::WriteWhole(folder / "onto.owl", "<onto/>");
        std::filesystem::create_directories(folder / "data/sub dir");
        // The name holds a literal %41, which is an escaped A in a URL. A layer that decoded it
        // would look for bA.rdf, so the percent sign itself has to be escaped on the way, as
        // %2541.
        qo_remote_test::WriteWhole(folder / "data/sub dir/b%41.rdf", "<spaced/>");
        // One archive made by a peer, copied into each test's folder.
        static TempFolder made;
        // Initialising a static runs MakeZip once, on the first set-up; the comma expression just
        // gives it a value. Each test then works on its own copy, so saving into the archive does
        // not change another test's.
        static const bool zipped = (MakeZip(made / "set.zip", "m/a.owl", "<member/>"), true);
        (void)zipped;
        std::filesystem::copy_file(made / "set.zip", folder / "data/set.zip");
        Add(MakeResource(u"Data", QoGlobalResourceKindFolder, Q16(folder / "data/")));
        Add(MakeResource(u"Onto", QoGlobalResourceKindFile, Q16(folder / "onto.owl")));
        Add(MakeResource(u"Set", QoGlobalResourceKindFile, Q16(folder / "data/set.zip")));
        // The location itself names a member inside the archive, whereas Set names the archive and
        // leaves the member to the path.
        Add(MakeResource(u"Member", QoGlobalResourceKindFile, Q16(folder / "data/set.zip|zip/m/a.owl")));
        Add(MakeResource(u"DB", QoGlobalResourceKindDataSource, u""));
        Add(MakeResource(u"Run", QoGlobalResourceKindExecution, u""));
        Add(MakeResource(u"Self", QoGlobalResourceKindFile, u"morvane://file_resource/Self"));
    }

    TempFolder folder;
    Handler handler;
};

TEST_F(ChainTest, AliasesReadTheirTargetsThroughTheLayersBehind)
{
    const struct
    {
        std::string location;
        std::string bytes;
        std::string reachesRecorder; // the first location the layer behind zip sees
    } cases[] = {
        {"morvane://file_resource/Onto", "<onto/>", folder / "onto.owl"},
        {"morvane://file_resource/ONTO", "<onto/>", folder / "onto.owl"},
        {"morvane://folder_resource/Data/sub/a.rdf", "<rdf:RDF/>", folder / "data/sub/a.rdf"},
        {"morvane://folder_resource/Data/sub dir/b%41.rdf", "<spaced/>",
         folder / "data/sub%20dir/b%2541.rdf"},
        // The zip layer takes an alias with an archive part and opens the archive through the alias.
        {"morvane://folder_resource/Data/set.zip|zip/m/a.owl", "<member/>", folder / "data/set.zip"},
        {"morvane://file_resource/Set|zip/m/a.owl", "<member/>", folder / "data/set.zip"},
        // A resource whose location is a member goes on to the zip layer.
        {"morvane://file_resource/Member", "<member/>", folder / "data/set.zip"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        // Emptied per row, so that entry 0 is the first location of this read. For Data/sub
        // dir/b%41.rdf it has to be the file URL ending in sub%20dir/b%2541.rdf.
        RecordedLocations().clear();
        EXPECT_EQ(Read(c.location, &handler), c.bytes);
        ASSERT_FALSE(RecordedLocations().empty());
        EXPECT_EQ(RecordedLocations()[0], "file://" + c.reachesRecorder);
        for (const std::string& seen : RecordedLocations())
            EXPECT_EQ(seen.find("morvane:"), std::string::npos) << seen;
        EXPECT_EQ(GetOpenGlobalResourceInputs(), 0);
    }
    EXPECT_TRUE(handler.lines.empty());
}

TEST_F(ChainTest, SavesGoWhereTheSamePathReads)
{
    const struct
    {
        std::string location;
        std::string file; // the file that must hold the bytes afterwards
    } cases[] = {
        {"morvane://file_resource/Onto", folder / "onto.owl"},
        {"morvane://folder_resource/Data/sub/a.rdf", folder / "data/sub/a.rdf"},
        {"morvane://folder_resource/Data/sub/new.rdf", folder / "data/sub/new.rdf"},
        {"morvane://folder_resource/Data\\sub\\b.rdf", folder / "data/sub\\b.rdf"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        // The bytes name their own location, so every row writes something different and content
        // left by another row cannot pass.
        const std::string bytes = "<saved to='" + c.location + "'/>";
        Write(c.location, bytes, &handler);
        // Looks at the disk first, then reads through the alias; a save and a read that agreed on
        // a wrong place would pass the second check alone.
        EXPECT_EQ(qo_remote_test::ReadWhole(c.file), bytes);
        EXPECT_EQ(Read(c.location, &handler), bytes);
    }
    // The folder itself is no file and was never written over.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "data"));
    EXPECT_EQ(qo_remote_test::ReadWhole(folder / "data/sub/a.rdf").find("<saved"), 0U);

    // A member saved through an alias with an archive part.
    Write("morvane://file_resource/Set|zip/m/a.owl", "<new-member/>", &handler);
    // The member is written through Set and read through Member, two aliases that lead to the same
    // place in the archive.
    EXPECT_EQ(Read("morvane://file_resource/Member", &handler), "<new-member/>");
    EXPECT_TRUE(handler.lines.empty());
}

// Kind is 1 for inputs and 2 for outputs. Code 15 goes with an alias that cannot be resolved, and
// there the handler is asked; code 14 goes with a save that the resource's kind forbids, and that
// is thrown without asking.
TEST_F(ChainTest, FailuresGiveTheirCodesAndLines)
{
    const struct
    {
        const char* name;
        bool output;
        std::string location;
        int32_t kind, code;
        bool asked; // the handler is asked before the error is thrown
        std::string line;
    } cases[] = {
        {"unknown alias, input", false, "morvane://file_resource/Nothing", 1, 15, true,
         "No Global Resource could be resolved for the path \"morvane://file_resource/Nothing\"!"},
        {"unknown alias, output", true, "morvane://file_resource/Nothing", 2, 15, true,
         "No Global Resource could be resolved for the path \"morvane://file_resource/Nothing\"!"},
        {"unknown folder, input", false, "morvane://folder_resource/Onto/a.xml", 1, 15, true,
         "No Global Resource could be resolved for the path \"morvane://folder_resource/Onto/a.xml\"!"},
        {"save to a database", true, "morvane://database_resource/DB", 2, 14, false,
         "Error when trying to save \"morvane://database_resource/DB\"!\r\nYou can not save a file to a "
         "Database!"},
        {"save to a run", true, "morvane://file_resource/Run", 2, 14, false,
         "Error when trying to save \"morvane://file_resource/Run\"!\r\nYou can not save a file to a Global "
         "Resource that has a generated file as result!"},
        // A file's alias followed by anything but an archive member names nothing: neither read as
        // empty nor saved over the file.
        {"file with a sub-path, input", false, "morvane://file_resource/Onto/x.xml", 1, 15, true,
         "No Global Resource could be resolved for the path \"morvane://file_resource/Onto/x.xml\"!"},
        {"file with a sub-path, output", true, "morvane://file_resource/Onto/x.xml", 2, 15, true,
         "No Global Resource could be resolved for the path \"morvane://file_resource/Onto/x.xml\"!"},
        // A resource that stands for itself ends instead of recursing without end.
        {"alias of itself", false, "morvane://file_resource/Self", 1, 15, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handler recording;
        const QoIOError error = Thrown(
            [&]
            {
                if (c.output)
                    Write(c.location, "<lost/>", &recording);
                else
                    Read(c.location, &recording);
            });
        EXPECT_EQ(error.GetKind(), c.kind);
        EXPECT_EQ(error.GetCode(), c.code);
        // The alias of itself has no expected line, so its messages are not compared.
        if (!c.line.empty())
        {
            ASSERT_EQ(recording.lines.size(), 1U);
            EXPECT_EQ(recording.lines[0], c.location + " | " + c.line);
            ASSERT_EQ(error.GetMessageLines().size(), 1U);
            EXPECT_NE(dynamic_cast<QoGlobalResourceMessageLine*>(error.GetMessageLines()[0].GetPointer()),
                      nullptr);
        }
        EXPECT_EQ(recording.asked.size(), c.asked ? 1U : 0U);
        if (c.asked && !recording.asked.empty())
        {
            // Equal counts mean that no line came after the question: whoever answers has already
            // been given the message.
            EXPECT_EQ(recording.linesBeforeAsking[0], recording.lines.size());
        }
        // Checked for each row, above all for the save to Onto/x.xml, which must not end up in the
        // aliased file.
        EXPECT_EQ(qo_remote_test::ReadWhole(folder / "onto.owl"), "<onto/>");
        EXPECT_EQ(GetOpenGlobalResourceInputs(), 0);
    }
}

TEST_F(ChainTest, ATryAgainResolvesAnew)
{
    // The first answer asks for another pass, by which the resource exists.
    class Retrying : public Handler
    {
    public:
        int32_t& OnError(int32_t& answer, const QoIOError& error) override
        {
            // The base call comes first, since it records this question and asked.size() has to
            // include it.
            Handler::OnError(answer, error);
            if (asked.size() == 1)
            {
                QoGlobalResources_Manager::Instance().resources.push_back(
                    MakeResource(u"Later", QoGlobalResourceKindFile, Q16(file)));
                // Replaces the 0 set by the base call; 1 asks for another pass, and that pass
                // finds the resource just added.
                answer = 1;
            }
            return answer;
        }
        // A local class cannot reach the fixture's folder, so the path is handed in.
        std::string file;
    } retrying;
    retrying.file = folder / "onto.owl";
    EXPECT_EQ(Read("morvane://file_resource/Later", &retrying), "<onto/>");
    EXPECT_EQ(retrying.asked.size(), 1U);
    EXPECT_EQ(GetOpenGlobalResourceInputs(), 0);
}

TEST_F(ChainTest, OtherLocationsPassTheLayer)
{
    EXPECT_EQ(Read(folder / "onto.owl", &handler), "<onto/>");
    ASSERT_EQ(RecordedLocations().size(), 1U);
    EXPECT_EQ(RecordedLocations()[0], "file://" + folder / "onto.owl");
    // Queries of alias locations go on to the layers behind.
    std::unique_ptr<QoIOQueries> queries(
        OpenIOQueries(QoResourceIdentifier(u"morvane://file_resource/Onto"), &handler, QoIOAccessOptions()));
    EXPECT_NE(queries, nullptr);
}

TEST_F(ChainTest, AWebDAVFileThroughAnAlias)
{
    // A proxy from the environment could otherwise catch the requests to 127.0.0.1.
    qo_remote_test::ClearProxyEnvironment();
    qo_remote_test::ApacheServer apache;
    std::string reason;
    const bool ready = apache.Start(qo_remote_test::FreePort(), reason);
    QO_REQUIRE_SERVER(ready, reason);
    qo_remote_test::WriteWhole(apache.DocumentRoot() + "/open/remote.owl", "<remote/>");
    const std::string url = "http://127.0.0.1:" + std::to_string(apache.httpPort) + "/open/remote.owl";
    Add(MakeResource(u"Remote", QoGlobalResourceKindFile, Q16(url)));
    try
    {
        EXPECT_EQ(Read("morvane://file_resource/Remote", &handler), "<remote/>");
        Write("morvane://file_resource/Remote", "<changed/>", &handler);
    }
    catch (const QoIOError& error)
    {
        FAIL() << Utf8(error.GetMessageText());
    }
    // Read from the document root and not over HTTP, so this shows that the save reached the
    // server's file.
    EXPECT_EQ(qo_remote_test::ReadWhole(apache.DocumentRoot() + "/open/remote.owl"), "<changed/>");
    EXPECT_TRUE(handler.lines.empty()) << (handler.lines.empty() ? "" : handler.lines[0]);
}
} // namespace
