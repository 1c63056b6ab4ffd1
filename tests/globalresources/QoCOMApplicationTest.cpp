/*
 * Runs the two COM clients, Flowloom and Layscape, against a fake product program on a session bus
 * private to the test. A test registers the products in a scratch registry, writes a scenario that
 * tells the fake how to answer, resolves a resource or connects a client, and then compares the
 * fake's log with the calls it expects. The fixture passes the paths of registry, scenario and log
 * through environment variables and replaces the sleep clock, so waiting is recorded and takes no
 * time. The last test needs none of this and checks property writes on an object in its own
 * process.
 */
#include "globalresources/QoCOMApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "globalresources/QoAppOutputImport.h"
#include "platform/com/ComObject.h"
#include "globalresources/QoGlobalResourceMessages.h"
#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "platform/win32/Registry.h"
#include "tests/globalresources/GlobalResourcesTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClassesDefault.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSessionBus.h"
#include "tests/support/Utf8.h"

namespace
{
// The classes the tests register for the two products.
const char16_t* const FlowloomClass = u"{7A51D0E1-0C2B-4D3E-8F40-1A2B3C4D5E01}";
const char16_t* const LayscapeClass = u"{7A51D0E1-0C2B-4D3E-8F40-1A2B3C4D5E02}";
// Type-library ids differ from the class ids: the class's "Typelib" value leads to the key under
// "TypeLib" where the versions are listed.
const char16_t* const FlowloomLibrary = u"{7A51D0E1-0C2B-4D3E-8F40-1A2B3C4D5F01}";
const char16_t* const LayscapeLibrary = u"{7A51D0E1-0C2B-4D3E-8F40-1A2B3C4D5F02}";

// Held in a static because the sleep clock is a plain function pointer and can carry no state. The
// list therefore lives as long as the process, and SetUp has to empty it for each test.
std::vector<DWORD>& Sleeps()
{
    static std::vector<DWORD> sleeps;
    return sleeps;
}

// Returns at once, so a readiness wait of 100 times 300 ms costs the test no 30 seconds.
void RecordSleep(DWORD milliseconds)
{
    Sleeps().push_back(milliseconds);
}

// The calls with which a run reads the one warning of "messages=warnings".
std::vector<std::string> WarningImportCalls()
{
    // "Item" counts from 1, while the row and cell arguments count from 0. The child collection is
    // asked last, and its "Count" ends the list because no "Item" call follows for it. The lines
    // name instance 0, so they fit only runs made by that instance.
    return {"I0 messages.Count GET",
            "I0 messages.Item GET 1",
            "I0 warning.GetLineSeverity METHOD",
            "I0 warning.GetLineSymbol METHOD",
            "I0 warning.GetLineCount METHOD",
            "I0 warning.GetCellCountInLine METHOD 0",
            "I0 warning.GetIsCellText METHOD 0 0",
            "I0 warning.GetCellText METHOD 0 0",
            "I0 warning.GetCellTextDecoration METHOD 0 0",
            "I0 warning.GetCellSymbol METHOD 0 0",
            "I0 warning.ChildLines GET",
            "I0 warning-children.Count GET"};
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

// A session bus of the test's own, the products registered in a registry of its own, the fake
// clock, and the fake products' scenario and log.
class ProductTest : public GlobalResourcesFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: Reset() in the base sets the host to null and would undo the
        // SetGlobalResourcesHost(&host) below.
        GlobalResourcesFixture::SetUp();
        setenv("MORVANE_REGISTRY_DIR", (folder / "registry").c_str(), 1);
        // Comes after the variable is set, so that keys read from now on come from this test's
        // folder and not from what an earlier test left in memory.
        QoRegistryForgetHives();
        SetGlobalResourcesHost(&host);
        QoSetSleepClock(&RecordSleep);
        Sleeps().clear();
        // The message filter is shared by the whole process and collects its calls, while the
        // tests compare the complete list or its length.
        AfxOleGetMessageFilter()->ClearCalls();
        setenv("QO_FAKE_SCENARIO", (folder / "scenario").c_str(), 1);
        setenv("QO_FAKE_LOG", (folder / "log").c_str(), 1);
        // Started after the variables are set, so that processes started from here on can inherit
        // them.
        bus.Start();
    }
    void TearDown() override
    {
        bus.Stop();
        unsetenv("QO_FAKE_SCENARIO");
        unsetenv("QO_FAKE_LOG");
        QoSetSleepClock(nullptr);
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
        // Takes back the pointer to the host while the member still exists; it is destroyed with
        // the fixture object after TearDown.
        GlobalResourcesFixture::TearDown();
    }
    bool HaveBus() const { return TestSessionBus::IsThere(); }

    // A product registered with its ProgID, its program and type-library versions.
    static void Register(const char16_t* product, const char16_t* classId, const char16_t* library,
                         std::vector<std::u16string> versions = {u"1.0"}, const char* program = QO_FAKE_PRODUCT)
    {
        // The keys form a chain. For u"Flowloom", "Flowloom.Application\CLSID" holds the class id,
        // "CLSID\<class id>\LocalServer32" the program to start, and "CLSID\<class id>\Typelib"
        // the id under which the versions are found.
        SetClassesDefault(std::u16string(product) + u".Application\\CLSID", classId);
        SetClassesDefault(u"CLSID\\" + std::u16string(classId) + u"\\LocalServer32", QoUTF8ToUTF16(program));
        SetClassesDefault(u"CLSID\\" + std::u16string(classId) + u"\\Typelib", library);
        // The version is part of the key's name, so the value u"x" only makes the key exist. With
        // an empty list nothing is written under "TypeLib", and the client reads version 0.0.
        for (const std::u16string& version : versions)
            SetClassesDefault(u"TypeLib\\" + std::u16string(library) + u"\\" + version + u"\\0\\win32", u"x");
    }
    static void RegisterBoth()
    {
        Register(u"Flowloom", FlowloomClass, FlowloomLibrary);
        Register(u"Layscape", LayscapeClass, LayscapeLibrary);
    }
    // Replaces the whole file, so each call must repeat the settings that are still wanted. A test
    // that wants to add a setting opens the file for appending itself.
    void Scenario(const std::string& text) { std::ofstream(folder / "scenario") << text; }
    // The calls the products received, each as "I<instance> object.member KIND arguments".
    std::vector<std::string> Log() const
    {
        // A missing file gives an empty list, which is how a test sees that no product was called.
        std::vector<std::string> lines;
        std::ifstream file(folder / "log");
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }
    // Does nothing when there is no log yet, so it may be called before any product has started.
    void ClearLog() { std::filesystem::remove(folder / "log"); }
    size_t Count(const std::string& line) const
    {
        // Compares whole lines, so the instance number and the arguments must match as well as the
        // member.
        const std::vector<std::string> lines = Log();
        return size_t(std::count(lines.begin(), lines.end(), line));
    }

    // Resolves an alias that the test has already added and returns the status with the resulting
    // file. The lookup asks for a file resource although the tests add executions, and it is
    // expected to find those too. The sub-path names the requested output, such as u"9"; null
    // leaves the choice to the entry marked as active output.
    std::pair<QoIOError, std::string> Resolve(const char16_t* alias, const QoString* subPath = nullptr)
    {
        QoGlobalResources_Resource* resource = Manager().FindResource(QoGlobalResourceKindFile, alias);
        EXPECT_NE(resource, nullptr);
        QoIOError status(0, QoResourceIdentifier(), 0, nullptr);
        QoString file;
        QoString aliasPath = u"morvane://file_resource/";
        aliasPath += alias;
        ResolveGlobalResource(*resource, status, aliasPath, subPath, &file);
        return {status, Utf8(file)};
    }
    // Only builds the path; no design file is created, because the fake product is merely handed
    // the name.
    QoString Design(const std::string& name) const { return Q16(folder / name); }

    // Members are destroyed in reverse order, so the bus goes before the folder that holds the
    // registry, scenario and log.
    TempFolder folder;
    RecordingHost host;
    TestSessionBus bus;
};

// A macro and not a function, because the skip has to leave the test body itself. It belongs at
// the start of each test that really starts a product.
#define REQUIRE_BUS()                                                                                        \
    if (!HaveBus())                                                                                          \
    QO_SKIP_OR_FAIL_UNDER_CI() << "dbus-daemon is not installed"

// Needs no REQUIRE_BUS: each path here ends before a product is started, so the test also runs
// without dbus-daemon.
TEST_F(ProductTest, RegistrationAndTypeLibraryVersions)
{
    // Not registered: no product starts, and the run says so.
    QoCOMApplicationFlowloom missing(false);
    EXPECT_EQ(missing.GetState(), QoCOMApplicationBase::NotInstalled);
    Add(MakeExecution(u"A", 1, u"/d/s.sps", {}));
    Add(MakeExecution(u"B", 0, u"/d/m.mfd", {}));
    EXPECT_EQ(RenderLine(Resolve(u"A").first.GetMessageLines()[0]),
              "Layscape is not installed! Could not open /d/s.sps.");
    EXPECT_EQ(RenderLine(Resolve(u"B").first.GetMessageLines()[0]),
              "Flowloom is not installed! Could not open /d/m.mfd.");

    const struct
    {
        // The highest version wins, with the parts read as decimal numbers. "1.10" beats "1.9"
        // because 10 is greater than 9, "1.a" counts as 1.0, and "0.12" loses to "1.a" because the
        // major part decides first. Below 1.0, or with no version at all, the product is too old.
        std::vector<std::u16string> versions;
        int major, minor;
        bool tooOld;
    } cases[] = {
        {{u"1.a"}, 1, 0, false},
        {{u"2"}, 2, 0, false},
        {{u"0.9", u"1.a", u"0.12"}, 1, 0, false},
        {{u"1.2", u"1.10", u"1.9"}, 1, 10, false},
        {{u"0.9"}, 0, 9, true},
        {{}, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        // Version 1.10 shows as 110. Two of the cases expect 1.0 and both show as 100.
        SCOPED_TRACE(c.major * 100 + c.minor);
        // Memory and disk are both emptied. Otherwise the 1.10 of an earlier case would still be
        // found when 0.9 is to be the only version.
        QoRegistryForgetHives();
        std::filesystem::remove_all(folder / "registry");
        Register(u"Flowloom", FlowloomClass, FlowloomLibrary, c.versions);
        host.messages.clear();
        QoCOMApplicationFlowloom client(false);
        // Starts at -1 so that a call which leaves the numbers untouched fails even in the case
        // that expects 0.0.
        int major = -1, minor = -1;
        client.GetTypeLibVersion(major, minor);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(client.GetState(),
                  c.tooOld ? QoCOMApplicationBase::VersionTooOld : QoCOMApplicationBase::NotConnected);
        // A version too old is told unless the client is quiet (which also skips the check).
        if (c.tooOld)
        {
            ASSERT_EQ(host.messages.size(), 1U);
            EXPECT_EQ(host.messages[0],
                      "The currently installed version of Flowloom does not support the selected option.\n\n"
                      "Please make sure you have installed a correctly licensed version of Flowloom 2004 "
                      "Release 4 or later.");
        }
        else
        {
            EXPECT_TRUE(host.messages.empty());
        }
        host.messages.clear();
        EXPECT_EQ(QoCOMApplicationFlowloom(true).GetState(), QoCOMApplicationBase::NotConnected);
        EXPECT_TRUE(host.messages.empty());
    }
    // A type library too old: told when the run constructs its client; the client then starts
    // nothing and the run reports the same text.
    QoRegistryForgetHives();
    std::filesystem::remove_all(folder / "registry");
    Register(u"Flowloom", FlowloomClass, FlowloomLibrary, {u"0.9"});
    host.messages.clear();
    const auto [old, file] = Resolve(u"B");
    ASSERT_EQ(host.messages.size(), 1U);
    ASSERT_EQ(old.GetMessageLines().size(), 1U);
    EXPECT_EQ(RenderLine(old.GetMessageLines()[0]), "Communication with Flowloom failed: " + host.messages[0]);
    // The fake's first log entry is its "start" line, so a log that does not exist shows that no
    // product was started.
    EXPECT_FALSE(std::filesystem::exists(folder / "log"));
    // A program that is not a full path to an executable is not started.
    Register(u"Layscape", LayscapeClass, LayscapeLibrary, {u"1.0"}, "FakeProduct");
    QoCOMApplicationLayscape relative(true);
    // Set to the opposite of the expected result, so the failed Connect must really write false.
    // The tests below do the same.
    bool startedNew = true;
    EXPECT_EQ(relative.Connect(startedNew, true), QoCOMApplicationBase::CannotAccess);
    EXPECT_FALSE(startedNew);
}

TEST_F(ProductTest, ReadinessWaitsOnTheClockAndVisibleInstancesAreGivenBack)
{
    REQUIRE_BUS();
    RegisterBoth();
    // "Status" 1 throughout: 101 reads 300 ms apart, then the product cannot be accessed.
    Scenario("status=1\nvisible=0\n");
    {
        QoCOMApplicationFlowloom client(false);
        bool startedNew = true;
        EXPECT_EQ(client.Connect(startedNew, true), QoCOMApplicationBase::CannotAccess);
        EXPECT_FALSE(startedNew);
        // One read comes first and each of the 100 sleeps is followed by another, which makes 101
        // reads. No sleep follows the last read.
        EXPECT_EQ(Count("I0 app.Status GET"), 101U);
        EXPECT_EQ(Sleeps(), std::vector<DWORD>(100, 300));
        ASSERT_EQ(host.messages.size(), 1U);
        EXPECT_EQ(host.messages[0], "Flowloom cannot be accessed due to an internal error. Please, retry.");
        // The message filter: dialogs off around the creation, on again after it.
        EXPECT_EQ(AfxOleGetMessageFilter()->GetCalls(),
                  (std::vector<std::string>{"SetMessagePendingDelay(5000)", "EnableBusyDialog(0)",
                                            "EnableNotRespondingDialog(0)", "SetRetryReply(-1)",
                                            "SetMessagePendingDelay(5000)", "EnableNotRespondingDialog(1)",
                                            "EnableBusyDialog(1)", "SetRetryReply(0)"}));
    }
    // Ready at the first "Status" 0.
    ClearLog();
    // The waits of the first client are still in the list, and this part expects that there were
    // none.
    Sleeps().clear();
    Scenario("status=0\nvisible=0\n");
    {
        QoCOMApplicationLayscape client(true);
        bool startedNew = false;
        EXPECT_EQ(client.Connect(startedNew, true), QoCOMApplicationBase::Ready);
        EXPECT_TRUE(startedNew);
        EXPECT_EQ(Log(), (std::vector<std::string>{"I0 start", "I0 app.Status GET", "I0 app.Visible GET"}));
        EXPECT_TRUE(Sleeps().empty());
    }
    ClearLog();
    Scenario("visible=100\n");
    {
        QoCOMApplicationFlowloom client(true);
        bool startedNew = true;
        EXPECT_EQ(client.Connect(startedNew, true), QoCOMApplicationBase::CannotAccess);
        EXPECT_FALSE(startedNew);
        // The first instance and three more make I0 to I3. All of them are visible under
        // "visible=100", so the client gives up before an I4.
        EXPECT_EQ(Count("I3 start"), 1U);
        EXPECT_EQ(Count("I4 start"), 0U);
    }
    // Neither "Status" nor "Visible": not accessible.
    ClearLog();
    Scenario("");
    {
        QoCOMApplicationFlowloom client(true);
        bool startedNew = true;
        EXPECT_EQ(client.Connect(startedNew, true), QoCOMApplicationBase::CannotAccess);
        EXPECT_EQ(Log(), (std::vector<std::string>{"I0 start", "I0 app.Status unknown", "I0 app.Visible unknown"}));
    }
}

TEST_F(ProductTest, VisibleInstancesAreGivenBackAndRunningOnesReused)
{
    REQUIRE_BUS();
    RegisterBoth();
    // Without "Status" a product is ready when it answers "Visible"; a separate instance that the
    // user sees is given back and another one started, at most three times more.
    Scenario("visible=2\n");
    {
        QoCOMApplicationFlowloom client(true);
        bool startedNew = false;
        EXPECT_EQ(client.Connect(startedNew, true), QoCOMApplicationBase::Ready);
        EXPECT_TRUE(startedNew);
        // With "visible=2", I0 and I1 are visible and I2 is not, so I2 is kept. "Visible" is read
        // twice per instance: once as the readiness question in place of "Status", and once to
        // learn whether the user sees it. Where "Status" exists, only the second read is left.
        EXPECT_EQ(Log(), (std::vector<std::string>{
                             "I0 start", "I0 app.Status unknown", "I0 app.Visible GET", "I0 app.Visible GET",
                             "I1 start", "I1 app.Status unknown", "I1 app.Visible GET", "I1 app.Visible GET",
                             "I2 start", "I2 app.Status unknown", "I2 app.Visible GET", "I2 app.Visible GET"}));
        // Not separate: a running instance of the product is taken, nothing is started.
        ClearLog();
        // The first client must still be in scope here, because it holds the running instance that
        // this one can take.
        QoCOMApplicationFlowloom second(true);
        EXPECT_EQ(second.Connect(startedNew, false), QoCOMApplicationBase::Ready);
        EXPECT_FALSE(startedNew);
        for (const std::string& line : Log())
            EXPECT_EQ(line.find("start"), std::string::npos) << line;
    }
}

TEST_F(ProductTest, DataMappingRunCallsInOrder)
{
    REQUIRE_BUS();
    RegisterBoth();
    // "component=7:1" gives component 7 the Type 1, and "component=8:2" gives component 8 the Type
    // 2. The Type decides whether an entry's file is passed on.
    Scenario("status=0\nvisible=0\nversion=10.2\ncomponent=7:1\ncomponent=8:2\nmessages=warnings\n");
    Add(MakeExecution(u"Map", 0, Design("designs/Map.mfd"),
                      {MakeEntry(QoAppExecFileKindInput, u"in", u"/data/in.xml", u"7"),
                       MakeEntry(QoAppExecFileKindActiveOutput, u"out", u"", u"7"),
                       MakeEntry(QoAppExecFileKindOutput, u"other", u"/data/other.xml", u"8")}));
    const auto [status, file] = Resolve(u"Map");
    // Warnings of the data-mapping product are no failure.
    EXPECT_FALSE(status.HasCode());
    // Only the active output has an empty file name, so only it gets a temporary file. That file
    // is then the result of the resolution.
    ASSERT_EQ(GetTemporaryResultFiles().size(), 1U);
    const std::string temporary = Utf8(GetTemporaryResultFiles()[0]);
    EXPECT_EQ(file, temporary);
    EXPECT_EQ(TempFolder::Read(temporary), "<mapped/>");
    const std::string folderText = (folder / "designs/");
    // The entries are handled in their order. Component 7 has Type 1 and gets each file in both
    // file properties, so the output's temporary path replaces the input path there. Component 8
    // has Type 2 and gets none. The component to generate is then looked up again, and the output
    // directory is set to the design's folder before generation. "named:-3" is DISPID_PROPERTYPUT,
    // which a property write must carry.
    std::vector<std::string> expected = {
        "I0 start",
        "I0 app.Status GET",
        "I0 app.Visible GET",
        "I0 app.MajorVersion GET",
        "I0 app.MinorVersion GET",
        "I0 app.OpenDocument METHOD \"" + (folder / "designs/Map.mfd") + "\"",
        "I0 doc.FindComponentByID METHOD 7",
        "I0 comp7.Type GET",
        "I0 comp7.OutputInstanceFile PUT \"/data/in.xml\" named:-3",
        "I0 comp7.InputInstanceFile PUT \"/data/in.xml\" named:-3",
        "I0 doc.FindComponentByID METHOD 7",
        "I0 comp7.Type GET",
        "I0 comp7.OutputInstanceFile PUT \"" + temporary + "\" named:-3",
        "I0 comp7.InputInstanceFile PUT \"" + temporary + "\" named:-3",
        "I0 doc.FindComponentByID METHOD 8",
        "I0 comp8.Type GET",
        "I0 doc.FindComponentByID METHOD 7",
        "I0 comp7.Type GET",
        "I0 app.Options GET",
        "I0 options.CodeDefaultOutputDirectory GET",
        "I0 options.CodeDefaultOutputDirectory PUT \"" + folderText + "\" named:-3",
        "I0 comp7.GenerateOutput METHOD &bool(0)",
    };
    Append(expected, WarningImportCalls());
    // The output directory is a setting of the product and not of the run, so the previous value
    // is put back, after the messages have been read.
    Append(expected,
           {"I0 app.Options GET", "I0 options.CodeDefaultOutputDirectory PUT \"/previous/\" named:-3"});
    EXPECT_EQ(Log(), expected);
    // Dialogs off for the connection and for the run, on again after each.
    const std::vector<std::string>& filter = AfxOleGetMessageFilter()->GetCalls();
    // Eight calls come from the connection, as in the readiness test, and four from the run.
    ASSERT_EQ(filter.size(), 12U);
    EXPECT_EQ(filter[8], "EnableBusyDialog(0)");
    EXPECT_EQ(filter[9], "EnableNotRespondingDialog(0)");
    EXPECT_EQ(filter[10], "EnableBusyDialog(1)");
    EXPECT_EQ(filter[11], "EnableNotRespondingDialog(1)");

    // A requested output that is the Name of one entry and the InternalID of a later one: the last.
    ClearLog();
    // The first entry matches "9" by its Name and would lead to component 7; the second matches by
    // its InternalID and leads to component 9. Only component 9 may generate.
    Manager().resources[0].defaultConfiguration.AppExecParameters = {
        MakeEntry(QoAppExecFileKindOutput, u"9", u"/data/a.xml", u"7"),
        MakeEntry(QoAppExecFileKindOutput, u"b", u"/data/b.xml", u"9")};
    Scenario("status=0\nvisible=0\ncomponent=7:1\ncomponent=9:4\n");
    const QoString nine = u"9";
    Resolve(u"Map", &nine);
    EXPECT_EQ(Count("I0 comp9.GenerateOutput METHOD &bool(0)"), 1U);
    EXPECT_EQ(Count("I0 comp7.GenerateOutput METHOD &bool(0)"), 0U);
    // Without "MajorVersion" the run still takes place.
    EXPECT_EQ(Count("I0 app.MajorVersion unknown"), 1U);
}

TEST_F(ProductTest, StylesheetRunCallsInOrderAndReportsEveryMessage)
{
    REQUIRE_BUS();
    RegisterBoth();
    // A source is given as Type, Name and working file. Source 1 has Type 0 and the name "xml1",
    // so its file is replaced; source 2 has Type 3 and is passed over before its name is read. The
    // open document is a different design, so the run has to open its own.
    Scenario("status=0\nvisible=0\nversion=10.2\nsource=0:xml1:/old.xml\nsource=3:xml2:/x.xml\nparam=p1:old\n"
             "open=/elsewhere.sps\nmessages=warnings\n");
    const QoString design = Design("Report.sps");
    Add(MakeExecution(u"Report", 1, design,
                      {MakeEntry(QoAppExecFileKindInput, u"xml", u"/data/new.xml", u"xml1"),
                       MakeEntry(QoAppExecFileKindInput, u"p", u"value1", u"p1"),
                       MakeEntry(QoAppExecFileKindActiveOutput, u"html", u"", u"HTML")}));
    // MakeEntry sets no SubKind, yet it decides where an input goes. The first entry is matched to
    // the schema source "xml1". The second is matched to the parameter "p1", and its File field
    // holds the parameter's value, not a path.
    Manager().resources[0].defaultConfiguration.AppExecParameters[0].SubKind = QoAppExecFileSubKindLSInput;
    Manager().resources[0].defaultConfiguration.AppExecParameters[1].SubKind = QoAppExecFileSubKindLSParam;
    const auto [status, file] = Resolve(u"Report");
    // Any message of the stylesheet product fails the resolution; the result is still given.
    ASSERT_EQ(status.GetMessageLines().size(), 1U);
    EXPECT_EQ(status.GetKind(), 8);
    EXPECT_EQ(RenderLine(status.GetMessageLines()[0]),
              "When trying to retrieve/process " + Utf8(design) + ", Layscape reported a problem.");
    ASSERT_EQ(GetTemporaryResultFiles().size(), 1U);
    const std::string temporary = Utf8(GetTemporaryResultFiles()[0]);
    EXPECT_EQ(file, temporary);
    // The fake writes the name of the called method into the file, so the content shows which
    // export produced it.
    EXPECT_EQ(TempFolder::Read(temporary), "SaveGeneratedHTMLFileEx");
    // The open documents are searched before OpenDocument is called, so that a design already open
    // can be used as it is. Sources are set before parameters, and both before the export, which
    // would otherwise work on the old values.
    std::vector<std::string> expected = {
        "I0 start",
        "I0 app.Status GET",
        "I0 app.Visible GET",
        "I0 app.MajorVersion GET",
        "I0 app.MinorVersion GET",
        "I0 app.Documents GET",
        "I0 documents.Count GET",
        "I0 documents.Item GET 1",
        "I0 open1.FullName GET",
        "I0 app.OpenDocument METHOD \"" + Utf8(design) + "\"",
        "I0 doc.SchemaSources GET",
        "I0 sources.Count GET",
        "I0 sources.Item GET 1",
        "I0 source1.Type GET",
        "I0 source1.Name GET",
        "I0 source1.WorkingXMLFileName GET",
        "I0 source1.WorkingXMLFileName PUT \"/data/new.xml\" named:-3",
        "I0 sources.Item GET 2",
        "I0 source2.Type GET",
        "I0 doc.Parameters GET",
        "I0 params.Count GET",
        "I0 params.Item GET 1",
        "I0 param1.Name GET",
        "I0 param1.Value PUT \"value1\" named:-3",
        "I0 doc.SaveGeneratedHTMLFileEx METHOD &variant(empty) \"" + temporary + "\"",
    };
    // The messages are read before the document is closed, so the order of these two appends
    // matters.
    Append(expected, WarningImportCalls());
    Append(expected, {"I0 doc.Close METHOD"});
    EXPECT_EQ(Log(), expected);
}

TEST_F(ProductTest, OutputKindsOpenDesignsAndErrorFlags)
{
    REQUIRE_BUS();
    RegisterBoth();
    Scenario("status=0\nvisible=0\nversion=10.2\nopen=/d/open.sps\n");
    QoCOMApplicationLayscape client(true);
    bool startedNew = false;
    ASSERT_EQ(client.Connect(startedNew, true), QoCOMApplicationBase::Ready);
    const struct
    {
        // The InternalID of an output entry names the export, and upper and lower case count:
        // "HTML" has a method and "html" has none. A kind without a method is no error; the run
        // returns 0 with nothing produced.
        const char16_t* kind;
        const char* method;
    } kinds[] = {
        {u"HTML", "SaveGeneratedHTMLFileEx"},         {u"XSLTHTML", "SaveGeneratedXSLTHTMLFileEx"},
        {u"RTF", "SaveGeneratedRTFFileEx"},           {u"XSLTRTF", "SaveGeneratedXSLTRTFFileEx"},
        {u"FOF", "SaveGeneratedFOFileEx"},            {u"XSLTFOF", "SaveGeneratedXSLTFOFileEx"},
        {u"PDF", "SaveGeneratedPDFFileEx"},           {u"WORDML", "SaveGeneratedWord2007FileEx"},
        {u"html", nullptr},                           {u"DOCX", nullptr},
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(Utf8(QoString(k.kind)));
        ClearLog();
        const std::string out = folder / "out.bin";
        QoAppExecFileEntries entries = {MakeEntry(QoAppExecFileKindActiveOutput, u"o", Q16(out), k.kind)};
        bool produced = false;
        QoAppOutputCore_LinePtrList lines;
        EXPECT_EQ(RunLayscapeDesign(client, u"/d/s.sps", entries, produced, lines, nullptr), 0);
        EXPECT_EQ(produced, k.method != nullptr);
        const std::vector<std::string> log = Log();
        // Guards the index below: size() - 2 would wrap round on a shorter log.
        ASSERT_GE(log.size(), 2U);
        if (k.method)
        {
            // The scenario has no messages, so nothing is logged between the export and the
            // closing of the document.
            EXPECT_EQ(log[log.size() - 2], "I0 doc." + std::string(k.method) + " METHOD &variant(empty) \"" + out + "\"");
        }
        // A design the run opened is closed again.
        EXPECT_EQ(log.back(), "I0 doc.Close METHOD");
    }
    // The design the user has open stays open; a requested output replaces the active kind.
    ClearLog();
    QoAppExecFileEntries entries = {MakeEntry(QoAppExecFileKindActiveOutput, u"o", u"/out/a.html", u"HTML"),
                                    MakeEntry(QoAppExecFileKindOutput, u"p", u"/out/b.pdf", u"PDF")};
    bool produced = false;
    QoAppOutputCore_LinePtrList lines;
    // Matches the InternalID of the second entry, which is then generated although the first one
    // is marked active.
    const QoString pdf = u"PDF";
    EXPECT_EQ(RunLayscapeDesign(client, u"/d/open.sps", entries, produced, lines, &pdf), 0);
    EXPECT_EQ(Count("I0 doc.SaveGeneratedPDFFileEx METHOD &variant(empty) \"/out/b.pdf\""), 1U);
    EXPECT_EQ(Count("I0 doc.Close METHOD"), 0U);

    // The error flag: nothing produced; a failing method makes the run fail.
    const struct
    {
        // A run that produces nothing and gives no message ends as kind 1, code 15, and names the
        // alias path. An error message or a failed call ends as kind 8, code 1, and names the
        // product. A call that fails reads MethodInvocationError, while an unknown member or a
        // null document reads CannotAccessServer.
        const char* scenario;
        int32_t application;
        int32_t kind, code;
        const char* line;
    } failures[] = {
        {"errors=1\n", 0, 1, 15, "No Global Resource could be resolved for the path \"morvane://file_resource/R\"!"},
        {"errors=1\n", 1, 1, 15, "No Global Resource could be resolved for the path \"morvane://file_resource/R\"!"},
        {"errors=1\nmessages=errors\n", 0, 8, 1, "When trying to retrieve/process /d/m.x, Flowloom reported a problem."},
        {"fail=1\n", 0, 8, 1, "Communication with Flowloom failed: COMServerError_MethodInvocationError"},
        {"fail=1\n", 1, 8, 1, "Communication with Layscape failed: COMServerError_MethodInvocationError"},
        {"unknown=OpenDocument\n", 1, 8, 1, "Communication with Layscape failed: COMServerError_CannotAccessServer"},
        {"opennull=1\n", 0, 8, 1, "Communication with Flowloom failed: COMServerError_CannotAccessServer"},
        {"unknown=Type\n", 0, 8, 1, "Communication with Flowloom failed: COMServerError_CannotAccessServer"},
    };
    for (const auto& f : failures)
    {
        SCOPED_TRACE(f.scenario);
        Scenario(std::string("status=0\nvisible=0\ncomponent=7:1\n") + f.scenario);
        // The entry's InternalID depends on the product: an export kind for the stylesheet
        // product, a component id for the data-mapping product. Component 7 exists in the scenario
        // above.
        Manager().resources = {MakeExecution(
            u"R", f.application, u"/d/m.x",
            {MakeEntry(QoAppExecFileKindActiveOutput, u"o", u"", f.application ? u"HTML" : u"7")})};
        const auto [status, file] = Resolve(u"R");
        EXPECT_EQ(status.GetKind(), f.kind);
        EXPECT_EQ(status.GetCode(), f.code);
        ASSERT_EQ(status.GetMessageLines().size(), 1U);
        EXPECT_EQ(RenderLine(status.GetMessageLines()[0]), f.line);
    }
}

TEST_F(ProductTest, ImportSharesSymbolsAndEndsOnCircles)
{
    REQUIRE_BUS();
    RegisterBoth();
    Scenario("status=0\nvisible=0\ncomponent=7:1\nmessages=tree\n");
    QoCOMApplicationFlowloom client(true);
    QoAppExecFileEntries entries = {MakeEntry(QoAppExecFileKindActiveOutput, u"o", Q16(folder / "o.xml"), u"7")};
    bool produced = false;
    QoAppOutputCore_LinePtrList lines;
    // The output entry has a file of its own here, so no temporary result is involved.
    EXPECT_EQ(RunFlowloomMapping(client, u"/d/m.mfd", entries, produced, lines, nullptr, u"/d/"), 0);
    EXPECT_TRUE(produced);
    ASSERT_EQ(lines.size(), 2U);
    const QoAppOutputCore_Line& a = *lines.front();
    EXPECT_EQ(a.kind, 2);
    EXPECT_FALSE(a.GetSharedSymbol()); // a symbol without id
    ASSERT_EQ(a.GetRowCount(), 2);
    ASSERT_EQ(a.GetRow(0).size(), 2U);
    const auto* see = static_cast<const QoAppOutputCore_LinePart_Text*>(a.GetRow(0)[0]);
    const auto* link = static_cast<const QoAppOutputCore_LinePart_Text*>(a.GetRow(0)[1]);
    EXPECT_EQ(Utf8(see->GetText()), "See ");
    EXPECT_EQ(see->GetStyle(), 0);
    EXPECT_FALSE(see->GetSharedSymbol());
    EXPECT_EQ(Utf8(link->GetText()), "a.xml");
    EXPECT_EQ(link->GetStyle(), 1);
    EXPECT_EQ(link->GetRangeStart(), -1);
    ASSERT_TRUE(link->GetSharedSymbol());
    // Checked before the cast below, which is valid only for a URL symbol.
    ASSERT_EQ(link->GetSharedSymbol()->GetKind(), QoAppOutputCore_SymbolURL::kKind);
    EXPECT_EQ(Utf8(static_cast<QoAppOutputCore_SymbolURL*>(link->GetSharedSymbol().get())->GetText()),
              "file:///a.xml");
    // The cell that is no text adds nothing; the other symbol object with the same id shares it.
    ASSERT_EQ(a.GetRow(1).size(), 1U);
    // Compares the addresses, not the texts: two cells with equal links but separate symbols would
    // fail here.
    EXPECT_EQ(a.GetRow(1)[0]->GetSharedSymbol().get(), link->GetSharedSymbol().get());
    // The line that is its own child is there once.
    ASSERT_EQ(a.GetChildren().size(), 1U);
    const QoAppOutputCore_Line& b = *a.GetChildren().front();
    EXPECT_EQ(b.kind, 1);
    // The parent is a plain pointer to the line that holds this one in its child list.
    EXPECT_EQ(b.parent, &a);
    ASSERT_EQ(b.GetRowCount(), 1);
    EXPECT_FALSE(b.GetRow(0)[0]->GetSharedSymbol()); // not a link
    ASSERT_EQ(b.GetChildren().size(), 1U);
    const QoAppOutputCore_Line& c = *b.GetChildren().front();
    EXPECT_EQ(c.GetSharedSymbol().get(), link->GetSharedSymbol().get());
    EXPECT_EQ(c.GetRow(0)[0]->GetSharedSymbol().get(), link->GetSharedSymbol().get());
    // The address is fetched once however many cells and lines use the symbol. The second symbol
    // object is recognised by its id, so it is not even asked whether it is a link.
    EXPECT_EQ(Count("I0 link.GetSymbolHREF METHOD"), 1U);
    EXPECT_EQ(Count("I0 same.IsSymbolHREF METHOD"), 0U);
    EXPECT_EQ(Count("I0 A.GetLineSeverity METHOD"), 1U);
    // A chain deeper than 64 levels is read to the 64th.
    int depth = 1;
    for (const QoAppOutputCore_Line* line = lines.back().get(); !line->GetChildren().empty();
         line = line->GetChildren().front().get())
        ++depth;
    EXPECT_EQ(depth, QoAppOutputImportMaxLevels);
    // Reading the children of D63 yields D64, the last line that is kept. D64 is not asked for
    // children, so D65 is never touched.
    EXPECT_EQ(Count("I0 D63.ChildLines GET"), 1U);
    EXPECT_EQ(Count("I0 D64.ChildLines GET"), 0U);
    EXPECT_EQ(Count("I0 D65.GetLineSeverity METHOD"), 0U);
}

TEST_F(ProductTest, NestedRunsCirclesAndTemporaryResults)
{
    REQUIRE_BUS();
    RegisterBoth();
    Scenario("status=0\nvisible=0\ncomponent=7:1\n");
    // The outer stylesheet run reads the inner data-mapping run's result.
    Add(MakeExecution(u"Inner", 0, Design("Inner.mfd"),
                      {MakeEntry(QoAppExecFileKindActiveOutput, u"o", u"", u"7")}));
    Add(MakeExecution(u"Outer", 1, Design("Outer.sps"),
                      {MakeEntry(QoAppExecFileKindInput, u"in", u"morvane://file_resource/Inner", u"p1"),
                       MakeEntry(QoAppExecFileKindActiveOutput, u"html", u"", u"HTML")}));
    Manager().resources[1].defaultConfiguration.AppExecParameters[0].SubKind = QoAppExecFileSubKindLSParam;
    // Appended so that the settings written above stay. Without a parameter named p1 the fake
    // would have nothing to take the inner result.
    std::ofstream(folder / "scenario", std::ios::app) << "param=p1:none\n";
    // Makes OpenIOInput understand the alias paths. The layers stay installed for the rest of the
    // process.
    InstallChainOnce();
    {
        std::unique_ptr<QoIOInput> input(
            OpenIOInput(QoResourceIdentifier(u"morvane://file_resource/Outer"), nullptr, QoIOAccessOptions()));
        ASSERT_NE(input, nullptr);
        input->Open();
        char buffer[64] = {};
        EXPECT_EQ(std::string(buffer, input->Read(buffer, sizeof buffer)), "SaveGeneratedHTMLFileEx");
        // A copy, because the names are still needed after the input has been released.
        const std::vector<QoString> results = GetTemporaryResultFiles();
        ASSERT_EQ(results.size(), 2U);
        // Named after what the inner alias stands for: its result's extension.
        EXPECT_EQ(std::filesystem::path(Utf8(results[0])).extension(), ".xml");
        EXPECT_EQ(TempFolder::Read(Utf8(results[0])), "<mapped/>");
        // The inner run came first; the outer product was given its result.
        EXPECT_EQ(Count("I0 comp7.GenerateOutput METHOD &bool(0)"), 1U);
        // Instance 0 ran the inner mapping, so the stylesheet product is instance 1. Its parameter
        // receives the path of the finished file and not the alias.
        EXPECT_EQ(Count("I1 param1.Value PUT \"" + Utf8(results[0]) + "\" named:-3"), 1U);
        // The temporary results last as long as the opened input; releasing it deletes the inner
        // file as well as the outer one.
        input.reset();
        for (const QoString& result : results)
            EXPECT_FALSE(std::filesystem::exists(Utf8(result)));
    }
    // Circles start no product.
    ClearLog();
    // Closes the circle: Outer reads Inner, and Inner now reads Outer.
    Manager().resources[0].defaultConfiguration.AppExecParameters.push_back(
        MakeEntry(QoAppExecFileKindInput, u"back", u"morvane://file_resource/Outer"));
    EXPECT_EQ(RenderLine(Resolve(u"Outer").first.GetMessageLines()[0]), "Error when opening Global Resource Outer.");
    // Removes the circle again, so that the next case fails only because an output names another
    // execution.
    Manager().resources[0].defaultConfiguration.AppExecParameters.pop_back();
    Manager().resources[1].defaultConfiguration.AppExecParameters[1].File = u"morvane://file_resource/Inner";
    const auto [status, file] = Resolve(u"Outer");
    ASSERT_EQ(status.GetMessageLines().size(), 1U);
    ASSERT_EQ(status.GetMessageLines()[0]->GetChildLines().size(), 1U);
    EXPECT_EQ(RenderLine(status.GetMessageLines()[0]->GetChildLines()[0]),
              "The result of the application execution (html) refers to Global Resource Inner which is an "
              "application execution again.");
    EXPECT_TRUE(Log().empty());
}
} // namespace

namespace
{
// Records the kinds of the writes it receives; PUTREF fails when told to.
class WriteRecorder final : public QoComObjectOf<QoComLife::Static, QoComInterface<IDispatch, IID_IDispatch>>
{
public:
    // The name and type calls are not needed, because PutDispatchProperty is handed the member's
    // id, here 5.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override
    {
        EXPECT_EQ(id, 5);
        EXPECT_EQ(parameters->cArgs, 1U);
        EXPECT_EQ(parameters->cNamedArgs, 1U);
        // The single argument must carry this name for a write by reference too, because IDispatch
        // uses the same id for both kinds.
        EXPECT_EQ(parameters->rgdispidNamedArgs[0], DISPID_PROPERTYPUT);
        // Noted before the answer is chosen, so a refused attempt also appears in the list.
        kinds.push_back(kind);
        return kind == DISPATCH_PROPERTYPUTREF && refuseReference ? DISP_E_MEMBERNOTFOUND : S_OK;
    }
    std::vector<WORD> kinds;
    bool refuseReference = false;

private:
    // Any interface is this one.
    void* Interface(REFIID) override { return static_cast<IDispatch*>(this); }
};

TEST(COMApplicationTest, PropertyWritesByValueOrByReference)
{
    WriteRecorder target, other;
    const struct
    {
        // Objects, by-reference values and arrays are tried by reference first, and plain values
        // go by value at once. When the reference is refused with DISP_E_MEMBERNOTFOUND, the same
        // value is written again by value, which gives two entries.
        VARTYPE type;
        bool refuseReference;
        std::vector<WORD> kinds;
    } cases[] = {
        {VT_BSTR, false, {DISPATCH_PROPERTYPUT}},
        {VT_I4, false, {DISPATCH_PROPERTYPUT}},
        {VT_DISPATCH, false, {DISPATCH_PROPERTYPUTREF}},
        {VT_UNKNOWN, true, {DISPATCH_PROPERTYPUTREF, DISPATCH_PROPERTYPUT}},
        {VT_BYREF | VT_I4, false, {DISPATCH_PROPERTYPUTREF}},
        {VT_ARRAY | VT_I4, true, {DISPATCH_PROPERTYPUTREF, DISPATCH_PROPERTYPUT}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        target.kinds.clear();
        target.refuseReference = c.refuseReference;
        VARIANT value;
        VariantInit(&value);
        value.vt = c.type;
        // The pointer is set whatever the type, because the recorder looks only at the kind of the
        // call. The value is deliberately not given to VariantClear, which would treat the pointer
        // as a string or an array for those types.
        value.pdispVal = &other;
        EXPECT_EQ(S_OK, QoCOMApplicationBase::PutDispatchProperty(&target, 5, &value));
        EXPECT_EQ(target.kinds, c.kinds);
    }
    VARIANT value;
    VariantInit(&value);
    // A missing value and a missing target are told apart by their error codes.
    EXPECT_EQ(E_POINTER, QoCOMApplicationBase::PutDispatchProperty(&target, 5, nullptr));
    EXPECT_EQ(E_INVALIDARG, QoCOMApplicationBase::PutDispatchProperty(nullptr, 5, &value));
}
} // namespace
