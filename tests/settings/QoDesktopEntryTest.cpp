/*
 * Installs a desktop entry and a MIME package into a sandbox of XDG folders, then checks them
 * through the files written and through the answers of the desktop's own tools. A small shell
 * script stands for the program: its path goes into the Exec line, is read back from there, and
 * the script records the arguments it is started with. Some tests swap PATH for a folder without
 * the tools, to show which calls can do without them; they put it back before anything else needs
 * a tool.
 */
#include "settings/QoDesktopEntry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/shell/ShellTools.h"
#include "platform/win32/PathText.h"
#include "tests/settings/XdgSandbox.h"

namespace
{
class DesktopEntryTest : public ::testing::Test
{
protected:
    std::string EntryFile() const { return xdg.Data() + "/applications/morvane-ontoforge.desktop"; }
    std::string PackageFile() const { return xdg.Data() + "/mime/packages/morvane-ontoforge.xml"; }

    // An executable that writes its arguments, one a line, into the file "arguments" of the sandbox.
    std::string MakeExecutable(const std::string& folderName)
    {
        const std::filesystem::path folder = xdg.folder.Path() / folderName;
        std::filesystem::create_directories(folder);
        const std::string program = (folder / "ontoforge").string();
        // The script writes to a side file and then renames it, so a test that waits for
        // "arguments" finds it complete. The sandbox path is put into the script within double
        // quotes, while the odd characters of folderName occur in the program's own path and not
        // in the script.
        TempFolder::Write(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (xdg.folder / "arguments.part") +
                                       "\"\nmv \"" + (xdg.folder / "arguments.part") + "\" \"" +
                                       (xdg.folder / "arguments") + "\"\n");
        ::chmod(program.c_str(), 0755);
        return program;
    }
    static QoString Text(const std::string& utf8) { return QoString(QoUTF8ToUTF16(utf8).c_str()); }
    static std::string FileTypeOf(const std::string& file)
    {
        const QoShellToolResult result = RunShellTool({"xdg-mime", "query", "filetype", file});
        return result.output.substr(0, result.output.find('\n'));
    }

    XdgSandbox xdg;
};

TEST_F(DesktopEntryTest, ExecQuotingRoundTrips)
{
    for (const std::string path : {"/opt/ontoforge/bin/ontoforge",
                                   "/home/a b/$HOME/`id`/\"q\"/back\\slash/100%/x", "/tmp/it's;&|<>~*?#()"})
    {
        SCOPED_TRACE(path);
        const std::string exec = DesktopEntryExecValue(path);
        EXPECT_EQ(path, DesktopEntryExecutable(exec));
        // The value ends in the field code that the launcher replaces with the chosen files. It
        // stands outside the quotes, since a quoted code would not be expanded.
        EXPECT_EQ(" %F", exec.substr(exec.size() - 3));
    }
    // A percent sign is doubled, because a single one would start a field code; reading the value
    // back must undo this.
    EXPECT_EQ("\"/a/100%%\" %F", DesktopEntryExecValue("/a/100%"));
    EXPECT_EQ("/usr/bin/other", DesktopEntryExecutable("/usr/bin/other %F"));
    // An opening quote without its partner gives no path at all, not the part read so far.
    EXPECT_EQ("", DesktopEntryExecutable("\"/usr/bin/unterminated %F"));
    EXPECT_EQ("", DesktopEntryExecutable("   "));
}

TEST_F(DesktopEntryTest, InstallsAValidEntryAndTheNTriplesType)
{
    QO_REQUIRE_XDG_TOOLS();
    TempFolder::Write(xdg.folder / "x.owl", "");
    TempFolder::Write(xdg.folder / "x.nt", "");
    TempFolder::Write(xdg.folder / "x.rdf", "");
    TempFolder::Write(xdg.folder / "x.rdfs", "");
    // Both questions are asked before the installation as well; if the type were known already,
    // the checks after it would prove nothing about the package.
    EXPECT_NE("application/n-triples", FileTypeOf(xdg.folder / "x.nt")) << "the package adds it";
    EXPECT_NE("application/n-triples", MimeTypeOfExtension(QoString(u".nt")));

    const std::string program = MakeExecutable("bin dir/$x \"q\" `y` back\\slash 100%");
    const QoDesktopEntryResult result = InstallDesktopEntry(Text(program));
    ASSERT_TRUE(result.succeeded) << QoUTF16ToUTF8(result.reason.c_str());
    EXPECT_TRUE(result.written);

    const QoShellToolResult valid = RunShellTool({"desktop-file-validate", EntryFile()});
    EXPECT_TRUE(valid.Succeeded()) << valid.output << valid.errors;
    // Stricter than the exit status: even a warning or a hint from the validator makes the test
    // fail.
    EXPECT_EQ("", valid.output + valid.errors);
    std::string exec;
    ASSERT_TRUE(ReadDesktopEntryValue(EntryFile(), "Exec", exec));
    EXPECT_EQ(program, DesktopEntryExecutable(exec));
    EXPECT_EQ((std::vector<std::string>{"application/rdf+xml", "application/n-triples"}),
              DesktopEntryMimeTypes(EntryFile()));

    // The shared database knew the RDF/XML extensions; N-Triples comes from the package.
    EXPECT_EQ("application/rdf+xml", FileTypeOf(xdg.folder / "x.rdf"));
    EXPECT_EQ("application/rdf+xml", FileTypeOf(xdg.folder / "x.owl"));
    EXPECT_EQ("application/rdf+xml", FileTypeOf(xdg.folder / "x.rdfs"));
    EXPECT_EQ("application/n-triples", FileTypeOf(xdg.folder / "x.nt"));
    // The same extension was asked about before the installation, so an answer kept from then must
    // be dropped once the database has changed.
    EXPECT_EQ("application/n-triples", MimeTypeOfExtension(QoString(u".nt")));
    EXPECT_EQ("application/rdf+xml", MimeTypeOfExtension(QoString(u".owl")));
    EXPECT_EQ("", MimeTypeOfExtension(QoString(u".")));
    EXPECT_EQ("", MimeTypeOfExtension(QoString(u"./x")));

    // The desktop's cache offers the entry for both types.
    const std::string cache = TempFolder::Read(xdg.Data() + "/applications/mimeinfo.cache");
    EXPECT_NE(std::string::npos, cache.find("application/rdf+xml=morvane-ontoforge.desktop;")) << cache;
    EXPECT_NE(std::string::npos, cache.find("application/n-triples=morvane-ontoforge.desktop;")) << cache;

    // Answers are kept while the databases stay the same: no tool is needed for them again.
    const std::string defaultOfRdf = DefaultDesktopEntryOf("application/rdf+xml");
    const std::string path = std::getenv("PATH");
    // From here no tool can be found, so a right answer must come from what was kept. "text/plain"
    // was not asked before and gives an empty string. The checks up to the restore are EXPECT and
    // not ASSERT, so PATH is put back even if one fails.
    setenv("PATH", (xdg.folder / "home").c_str(), 1);
    EXPECT_EQ("application/n-triples", MimeTypeOfExtension(QoString(u".nt")));
    EXPECT_EQ(defaultOfRdf, DefaultDesktopEntryOf("application/rdf+xml"));
    EXPECT_EQ("", DefaultDesktopEntryOf("text/plain")) << "not asked before";
    setenv("PATH", path.c_str(), 1);

    // Never made the default: no mimeapps.list names it.
    EXPECT_FALSE(std::filesystem::exists(xdg.Config() + "/mimeapps.list"));
    EXPECT_FALSE(IsAnyDefaultDesktopEntry(QoDesktopEntryId));
}

TEST_F(DesktopEntryTest, TheDesktopStartsTheEntryWithThePathAndTheFiles)
{
    QO_REQUIRE_XDG_TOOLS();
    if (!RunShellTool({"gio", "help", "launch"}).Succeeded())
        QO_SKIP_OR_FAIL_UNDER_CI() << "gio launch is missing";
    // No percent sign here: GLib looks for the program before it reads "%%" as "%".
    const std::string program = MakeExecutable("it's $a \"b\" `c` \\d;&");
    ASSERT_TRUE(InstallDesktopEntry(Text(program)).succeeded);
    const QoShellToolResult launch =
        RunShellTool({"gio", "launch", EntryFile(), xdg.folder / "one.rdf", xdg.folder / "two files.nt"});
    ASSERT_TRUE(launch.Succeeded()) << launch.errors;
    // The launcher does not wait for the program; its arguments file appears whole when it is done.
    const std::string arguments = xdg.folder / "arguments";
    // Waits at most 600 times 50 ms, which is 30 seconds, and then lets the comparison below fail.
    for (int i = 0; i < 600 && !std::filesystem::exists(arguments); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ((xdg.folder / "one.rdf") + "\n" + (xdg.folder / "two files.nt") + "\n",
              TempFolder::Read(arguments));
}

TEST_F(DesktopEntryTest, RewrittenOnlyWhenItNamesAnotherExecutable)
{
    QO_REQUIRE_XDG_TOOLS();
    const std::string first = MakeExecutable("first");
    const std::string second = MakeExecutable("second");
    ASSERT_TRUE(InstallDesktopEntry(Text(first)).written);

    // An entry that names this executable stays as it is, even with the user's own lines in it, and
    // no database tool runs for it: none is on the path, and the start still succeeds.
    TempFolder::Write(EntryFile(), TempFolder::Read(EntryFile()) + "X-User-Note=kept\n");
    const std::string kept = TempFolder::Read(EntryFile());
    const std::string path = std::getenv("PATH");
    setenv("PATH", (xdg.folder / "home").c_str(), 1);
    QoDesktopEntryResult again = InstallDesktopEntry(Text(first));
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(again.succeeded);
    EXPECT_FALSE(again.written);
    EXPECT_EQ(kept, TempFolder::Read(EntryFile()));

    QoDesktopEntryResult moved = InstallDesktopEntry(Text(second));
    EXPECT_TRUE(moved.succeeded);
    EXPECT_TRUE(moved.written);
    std::string exec;
    ASSERT_TRUE(ReadDesktopEntryValue(EntryFile(), "Exec", exec));
    EXPECT_EQ(second, DesktopEntryExecutable(exec));
    // The entry is written anew as a whole and not patched, so lines added by the user are lost
    // when the executable changes.
    EXPECT_EQ(std::string::npos, TempFolder::Read(EntryFile()).find("X-User-Note"));

    // A lost MIME package is written again; the entry is also written anew with it.
    std::filesystem::remove(PackageFile());
    EXPECT_TRUE(InstallDesktopEntry(Text(second)).written);
    EXPECT_TRUE(std::filesystem::exists(PackageFile()));
    EXPECT_EQ("application/n-triples", MimeTypeOfExtension(QoString(u".nt")));
    // Nothing is left of the files written beside their targets.
    for (const auto& file : std::filesystem::directory_iterator(xdg.Data() + "/applications"))
        EXPECT_NE('.', file.path().filename().string()[0]) << file.path();
}

TEST_F(DesktopEntryTest, BadExecutablesAndMissingToolsFailWithAReason)
{
    const std::string plain = xdg.folder / "plain";
    TempFolder::Write(plain, "not a program");
    // In order: empty, not absolute, a line break that an entry cannot hold on one line, no such
    // file, a file that was not made executable, and a folder.
    const std::string cases[] = {"",    "relative/ontoforge",      "/tmp/line\nbreak", xdg.folder / "missing",
                                 plain, xdg.folder.Path().string()};
    for (const std::string& path : cases)
    {
        SCOPED_TRACE(path);
        const QoDesktopEntryResult result = InstallDesktopEntry(Text(path));
        EXPECT_FALSE(result.succeeded);
        EXPECT_FALSE(result.written);
        EXPECT_FALSE(result.reason.IsEmpty());
    }
    // Bad paths must be refused before anything is written; not even the folder of the package may
    // appear.
    EXPECT_FALSE(std::filesystem::exists(xdg.Data() + "/mime"));
    EXPECT_FALSE(std::filesystem::exists(EntryFile()));

    // Without the database tools no entry is written, so that the next start tries again; a tool
    // that fails gives its own words as the reason.
    const std::string program = MakeExecutable("bin");
    const std::filesystem::path tools = xdg.folder.Path() / "tools";
    std::filesystem::create_directories(tools);
    const std::string path = std::getenv("PATH");
    // The folder is still empty, so the first installation finds no tool. The two scripts added
    // after it are what the second one finds.
    setenv("PATH", tools.c_str(), 1);
    QoDesktopEntryResult missing = InstallDesktopEntry(Text(program));
    TempFolder::Write(tools / "update-mime-database", "#!/bin/sh\nexit 0\n");
    // The message goes to the error stream and ends in a line break. The expected reason below
    // contains its text without that break.
    TempFolder::Write(tools / "update-desktop-database", "#!/bin/sh\necho 'no room' >&2\nexit 1\n");
    ::chmod((tools / "update-mime-database").c_str(), 0755);
    ::chmod((tools / "update-desktop-database").c_str(), 0755);
    QoDesktopEntryResult failing = InstallDesktopEntry(Text(program));
    setenv("PATH", path.c_str(), 1);

    EXPECT_FALSE(missing.succeeded);
    EXPECT_FALSE(missing.written);
    // The missing tool named here is the MIME one although both are missing, so it is the first to
    // be needed.
    EXPECT_EQ("update-mime-database could not be started", QoUTF16ToUTF8(missing.reason.c_str()));
    EXPECT_FALSE(failing.succeeded);
    // Written and succeeded are separate answers: the entry file was already in place when the
    // later database tool failed. A caller that looks at written alone would miss the failure.
    EXPECT_TRUE(failing.written);
    EXPECT_EQ("update-desktop-database failed: no room", QoUTF16ToUTF8(failing.reason.c_str()));
    EXPECT_TRUE(std::filesystem::exists(EntryFile()));
}
} // namespace
