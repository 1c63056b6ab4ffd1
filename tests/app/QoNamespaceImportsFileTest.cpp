#include "app/QoNamespaceImportsFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "io/resolver/QoXMLFileError.h"
#include "rdf/readers/QoRDFImports.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

QoRDFView_SettingsNSImports List(std::vector<std::pair<QoString, QoString>> entries)
{
    QoRDFView_SettingsNSImports list;
    for (auto& [name, file] : entries)
        list.entries.emplace_back(name, file);
    return list;
}

std::vector<std::pair<std::string, std::string>> Entries(const QoRDFView_SettingsNSImports& list)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : list.entries)
        out.emplace_back(entry.namespaceText.ToUTF8String(), entry.importText.ToUTF8String());
    return out;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Document(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>" + entries + "</root>\r\n";
}

class QoNamespaceImportsFileTest : public ::testing::Test
{
protected:
    QoString User() const { return QoString::FromUTF8(UserPath()); }
    QoString Program() const { return QoString::FromUTF8(ProgramPath()); }
    std::string UserPath() const { return home / "data/morvane/Ontoforge/NSImports.xml"; }
    std::string ProgramPath() const { return home / "program/NSImports.xml"; }

    TempFolder home;
};

// What is written reads back as the same list, in order, duplicates and empty texts included; the
// user's folder is made when missing; the file is the declaration and "root" with one element per
// entry, empty texts left out.
TEST_F(QoNamespaceImportsFileTest, SavedListReadsBackTheSame)
{
    QoRDFView_SettingsNSImports saved = List({
        {u"http://www.w3.org/2004/02/skos/core#", u"/usr/share/onto/skos.rdf"},
        {u"http://www.w3.org/2004/02/skos/core#", u"/home/me/skos extra.rdf"},
        {u"http://example.org/a&b<c>\"d\"", u"/home/me/\u00fcber \u20ac.rdf"},
        {u"", u""},
    });
    QoXMLFileError error;
    ASSERT_TRUE(SaveNSImports(saved, User(), error)) << error.GetMessage().ToUTF8String();

    const std::string text = ReadFile(UserPath());
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n\t<Namespaceimports "
                            "namespace=\"http://www.w3.org/2004/02/skos/core#\""))
        << text;
    EXPECT_NE(std::string::npos, text.find("\t<Namespaceimports/>\r\n")) << text;

    QoRDFView_SettingsNSImports read = List({{u"http://stale.example/", u"/stale.rdf"}});
    ASSERT_TRUE(LoadNSImports(read, User(), Program(), error)) << error.GetMessage().ToUTF8String();
    EXPECT_EQ(Entries(saved), Entries(read));

    // An empty list is an empty "root", and reads back empty.
    QoRDFView_SettingsNSImports empty;
    ASSERT_TRUE(SaveNSImports(empty, User(), error));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root/>\r\n", ReadFile(UserPath()));
    ASSERT_TRUE(LoadNSImports(read, User(), Program(), error));
    EXPECT_TRUE(read.entries.empty());
}

// The user's copy wins; the program folder's copy is the default; with neither the list stays.
TEST_F(QoNamespaceImportsFileTest, TheUsersCopyElseTheProgramsCopyIsRead)
{
    const std::string userText = Document("<Namespaceimports namespace=\"u\" import=\"/u.rdf\"/>");
    const std::string programText = Document("<Namespaceimports namespace=\"p\" import=\"/p.rdf\"/>");
    const struct
    {
        bool user, program;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {true, true, {{"u", "/u.rdf"}}},
        {true, false, {{"u", "/u.rdf"}}},
        {false, true, {{"p", "/p.rdf"}}},
        {false, false, {{"kept", "/kept.rdf"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "user " << c.user << ", program " << c.program);
        fs::remove_all(home / "data");
        fs::remove_all(home / "program");
        if (c.user)
            WriteFile(UserPath(), userText);
        if (c.program)
            WriteFile(ProgramPath(), programText);
        QoRDFView_SettingsNSImports list = List({{u"kept", u"/kept.rdf"}});
        QoXMLFileError error;
        EXPECT_TRUE(LoadNSImports(list, User(), Program(), error)) << error.GetMessage().ToUTF8String();
        EXPECT_EQ(c.expected, Entries(list));
    }
}

// A document element of another name is read all the same; a copy that is not well-formed is
// reported and changes nothing, and the program's copy does not stand in for it.
TEST_F(QoNamespaceImportsFileTest, WhatTheFileHoldsDecidesTheList)
{
    WriteFile(ProgramPath(), Document("<Namespaceimports namespace=\"p\" import=\"/p.rdf\"/>"));
    const struct
    {
        const char* what;
        std::string text;
        bool read;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"another root name",
         "<list><Namespaceimports namespace=\"a\"/><Other namespace=\"x\"/><Namespaceimports "
         "import=\"/b\"/></list>",
         true,
         {{"a", ""}, {"", "/b"}}},
        {"the declaration alone",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
         false,
         {{"kept", "/kept.rdf"}}},
        {"cut short", "<root><Namespaceimports namespace=\"a\"", false, {{"kept", "/kept.rdf"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(UserPath(), c.text);
        QoRDFView_SettingsNSImports list = List({{u"kept", u"/kept.rdf"}});
        QoXMLFileError error;
        EXPECT_EQ(c.read, LoadNSImports(list, User(), Program(), error));
        EXPECT_EQ(c.read, error.GetKind() == QoXMLFileError::KindNone);
        EXPECT_EQ(c.expected, Entries(list));
    }
}

// A save that cannot complete is reported, and the file that was there stays as it was, with no
// half-written file left beside it.
TEST_F(QoNamespaceImportsFileTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    const std::string old = Document("<Namespaceimports namespace=\"old\" import=\"/old.rdf\"/>");
    std::vector<std::pair<QoString, QoString>> many;
    for (int i = 0; i < 200; ++i)
        many.emplace_back(u"http://example.org/namespace/number/", u"/a/rather/long/path/to/a/file.rdf");
    QoRDFView_SettingsNSImports list = List(many);

    // The disk fills up while the file is written (a file size limit stands in for it: it holds
    // for every user, root included).
    {
        WriteFile(UserPath(), old);
        struct rlimit saved;
        ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
        struct rlimit limited = saved;
        limited.rlim_cur = 4096;
        const auto previous = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
        QoXMLFileError error;
        const bool saved_ = SaveNSImports(list, User(), error);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, previous);
        EXPECT_FALSE(saved_);
        EXPECT_NE(QoXMLFileError::KindNone, error.GetKind());
        EXPECT_FALSE(error.GetMessage().IsEmpty());
        EXPECT_EQ(old, ReadFile(UserPath()));
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(UserPath()).parent_path()))
            ++files;
        EXPECT_EQ(1u, files);
    }
    // The data folder cannot be made: a file stands where it belongs.
    {
        fs::remove_all(home / "data");
        WriteFile(home / "data/morvane/Ontoforge", "not a folder");
        QoXMLFileError error;
        EXPECT_FALSE(SaveNSImports(list, User(), error));
        EXPECT_NE(QoXMLFileError::KindNone, error.GetKind());
        EXPECT_FALSE(error.GetMessage().IsEmpty());
    }
    // A folder and a file that the user may not write (permissions bind every user but root).
    if (::geteuid() != 0)
    {
        fs::remove_all(home / "data");
        WriteFile(UserPath(), old);
        fs::permissions(UserPath(), fs::perms::owner_read, fs::perm_options::replace);
        fs::permissions(fs::path(UserPath()).parent_path(), fs::perms::owner_read | fs::perms::owner_exec,
                        fs::perm_options::replace);
        QoXMLFileError error;
        EXPECT_FALSE(SaveNSImports(list, User(), error));
        EXPECT_NE(QoXMLFileError::KindNone, error.GetKind());
        EXPECT_EQ(old, ReadFile(UserPath()));
    }
}

bool XmllintAvailable()
{
    return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

// What xmllint prints for an XPath expression over the file; false when it fails.
bool XmllintXPath(const std::string& expression, const std::string& file, std::string& output)
{
    const std::string command = "xmllint --xpath '" + expression + "' '" + file + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char chunk[4096];
    size_t n;
    output.clear();
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    // xmllint ends what it prints with a line end of its own.
    if (output.ends_with('\n'))
        output.pop_back();
    return ::pclose(pipe) == 0;
}

// Saves the list, runs xmllint --noout over the file, and compares xmllint's reading of the first
// peerEntries entries and our own reading of all of them with the list.
void SaveAndCompare(const std::vector<std::pair<QoString, QoString>>& entries, size_t peerEntries,
                    const QoString& path, const QoString& programPath)
{
    const std::string file = path.ToUTF8String();
    QoRDFView_SettingsNSImports saved = List(entries);
    QoXMLFileError error;
    ASSERT_TRUE(SaveNSImports(saved, path, error)) << error.GetMessage().ToUTF8String();

    const std::string noout = "xmllint --noout '" + file + "' 2>&1";
    EXPECT_EQ(0, std::system(noout.c_str())) << ReadFile(file);

    std::string count;
    ASSERT_TRUE(XmllintXPath("count(/root/Namespaceimports)", file, count));
    EXPECT_EQ(std::to_string(entries.size()), count);
    for (size_t i = 0; i < peerEntries; ++i)
    {
        const std::string entry = "/root/Namespaceimports[" + std::to_string(i + 1) + "]";
        std::string nameSpace, import;
        ASSERT_TRUE(XmllintXPath("string(" + entry + "/@namespace)", file, nameSpace));
        ASSERT_TRUE(XmllintXPath("string(" + entry + "/@import)", file, import));
        EXPECT_EQ(Entries(saved)[i], std::make_pair(nameSpace, import)) << "xmllint, entry " << i;
    }

    QoRDFView_SettingsNSImports read;
    ASSERT_TRUE(LoadNSImports(read, path, programPath, error)) << error.GetMessage().ToUTF8String();
    ASSERT_EQ(saved.entries.size(), read.entries.size());
    for (size_t i = 0; i < saved.entries.size(); ++i)
    {
        EXPECT_EQ(std::u16string(saved.entries[i].namespaceText.View()),
                  std::u16string(read.entries[i].namespaceText.View()))
            << "entry " << i;
        EXPECT_EQ(std::u16string(saved.entries[i].importText.View()),
                  std::u16string(read.entries[i].importText.View()))
            << "entry " << i;
    }
}

// The written file is well-formed for xmllint, and xmllint reads from it the list that was saved,
// each text as it was: markup characters, characters beyond ASCII and beyond the BMP, runs of
// spaces; texts with units XML cannot hold, and texts with "&#" (which carries such units), still make
// a well-formed file and read back the same here (another reader sees them encoded).
TEST_F(QoNamespaceImportsFileTest, XmllintReadsTheWrittenFileAsTheSavedList)
{
    if (!XmllintAvailable())
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint is not installed";
    const std::vector<std::pair<QoString, QoString>> holdable = {
        {u"http://www.w3.org/2004/02/skos/core#", u"/usr/share/onto/skos.rdf"},
        {u"http://example.org/a&b<c>\"d\"'e'", u"/home/me/\u00fcber \u20ac \U0001F511.rdf"},
        {u"  two  spaces  ", u"]]> &amp; &lt;"},
        {u"", u"/only/an/import.rdf"},
        {u"urn:x", u""},
    };
    std::vector<std::pair<QoString, QoString>> entries = holdable;
    const std::vector<std::pair<QoString, QoString>>& all = entries;
    entries.insert(entries.end(), {{u"a\x01"
                                    u"b",
                                    u"\x1F"},
                                   {u"x\uFFFEy", u"&#1;\x02"},
                                   {u"&#38; as text", u"&#"}});
    for (const std::vector<std::pair<QoString, QoString>>* list : {&holdable, &all})
    {
        SCOPED_TRACE(list == &holdable ? "texts XML holds" : "with units XML cannot hold");
        SaveAndCompare(*list, holdable.size(), User(), Program());
    }
}

// Tabs, line feeds and carriage returns as they stand in an attribute value would be read as spaces
// by every XML reader, and the file's CR LF line ends would turn a line feed into CR LF; they are
// written as character references. A file path may hold any of them.
TEST_F(QoNamespaceImportsFileTest, TabsAndLineEndsInTheTextsReadBackAsTheyWere)
{
    if (!XmllintAvailable())
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint is not installed";
    SaveAndCompare({{u"urn:x:tab\tline\nreturn\rend", u"/home/me/two\nlines.rdf"}}, 1, User(), Program());
}

// Start-up and exit: the user's copy lives in the data home under morvane/<application>.
TEST_F(QoNamespaceImportsFileTest, TheProgramsListGoesToTheUsersDataFolder)
{
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    EXPECT_EQ(User(), GetNSImportsUserPath());
    QoRDFView_SettingsNSImports& list = QoRDFView_SettingsNSImports::Instance();
    const auto before = list.entries;
    list.entries = {{u"http://example.org/ns#", u"/ns.rdf"}};
    QoXMLFileError error;
    EXPECT_TRUE(LoadSaveNSImports(true, error)) << error.GetMessage().ToUTF8String();
    list.entries.clear();
    EXPECT_TRUE(LoadSaveNSImports(false, error));
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"http://example.org/ns#", "/ns.rdf"}}),
              Entries(list));
    list.entries = before;
    unsetenv("XDG_DATA_HOME");
}

// An exit with the list as the user's copy holds it writes nothing: a copy in a form of the
// user's own stays byte for byte; a changed list, or a copy gone meanwhile, is written, and the
// same list once more leaves what was written alone.
TEST_F(QoNamespaceImportsFileTest, AnUnchangedListLeavesTheUsersCopyAlone)
{
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    QoRDFView_SettingsNSImports& list = QoRDFView_SettingsNSImports::Instance();
    const auto before = list.entries;
    const std::string own = "<?xml version=\"1.0\"?>\n<root>\n  <!-- mine -->\n  <Namespaceimports "
                            "namespace=\"urn:a\" import=\"/a.rdf\"/>\n</root>\n";
    WriteFile(UserPath(), own);
    QoXMLFileError error;
    ASSERT_TRUE(LoadSaveNSImports(false, error)) << error.GetMessage().ToUTF8String();
    ASSERT_EQ((std::vector<std::pair<std::string, std::string>>{{"urn:a", "/a.rdf"}}), Entries(list));

    struct Case
    {
        const char* what;
        std::vector<std::pair<QoString, QoString>> entries;
        bool removeFile;
        bool written;
    };
    const Case cases[] = {
        {"the list as read", {{u"urn:a", u"/a.rdf"}}, false, false},
        {"an entry added", {{u"urn:a", u"/a.rdf"}, {u"urn:b", u"/b.rdf"}}, false, true},
        {"the same list again", {{u"urn:a", u"/a.rdf"}, {u"urn:b", u"/b.rdf"}}, false, false},
        {"the copy removed", {{u"urn:a", u"/a.rdf"}, {u"urn:b", u"/b.rdf"}}, true, true},
        {"an entry changed", {{u"urn:a", u"/other.rdf"}, {u"urn:b", u"/b.rdf"}}, false, true},
        {"an entry taken away", {{u"urn:b", u"/b.rdf"}}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string earlier = fs::exists(UserPath()) ? ReadFile(UserPath()) : "";
        const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(1);
        if (c.removeFile)
            fs::remove(UserPath());
        else
            fs::last_write_time(UserPath(), stamp);
        list.entries.clear();
        for (const auto& [name, file] : c.entries)
            list.entries.emplace_back(name, file);
        EXPECT_TRUE(LoadSaveNSImports(true, error)) << error.GetMessage().ToUTF8String();
        ASSERT_TRUE(fs::exists(UserPath()));
        EXPECT_EQ(c.written, fs::last_write_time(UserPath()) != stamp);
        if (!c.written)
        {
            EXPECT_EQ(earlier, ReadFile(UserPath()));
        }
        // What the file holds reads back as the list.
        QoRDFView_SettingsNSImports read;
        ASSERT_TRUE(LoadNSImports(read, User(), QoString(), error));
        EXPECT_EQ(Entries(list), Entries(read));
    }
    list.entries = before;
    unsetenv("XDG_DATA_HOME");
}
} // namespace
