/*
 * Compares complete searches over real folders with what the find program prints for the same
 * tree. SearchTree builds a temporary tree with known sizes and times. A FilterCase is then turned
 * into search settings by Apply and into find arguments by FindExpression, and both result lists
 * must agree, usually including their order. Further tests cover unreadable folders, the details
 * of single elements, the search options, separate rules for files and folders, and cancelling.
 */
#include "io/iteration/QoFileSystemSearch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "io/iteration/QoFileSystemIteratorFactory_WindowsCom.h"
#include "platform/win32/FindFiles.h"
#include "platform/win32/SystemErrors.h"
#include "tests/io/iteration/IterationTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace
{
using Paths = std::vector<std::string>;

Paths Collect(QoFileSystemSearch& search, const std::string& root)
{
    return PathsFound(search.Find(QoString::FromUTF8(root)));
}

// What find prints for the root and the arguments after it.
Paths Find(const std::string& root, const std::vector<std::string>& expression)
{
    // The minimum depth of 1 drops the root itself, which a search does not report either.
    std::vector<std::string> arguments{"/usr/bin/find", root, "-mindepth", "1"};
    arguments.insert(arguments.end(), expression.begin(), expression.end());
    // The print action binds to what stands directly before it, so an expression containing an
    // alternative has to come in parentheses, as FindExpression writes it.
    arguments.push_back("-print");
    ChildProcess find(arguments);
    find.CloseInput();
    Paths paths;
    std::string line;
    while (find.ReadLine(line))
        paths.push_back(line);
    return paths;
}

// Works in local time, as the date limits of a search and the times of its elements do.
time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    struct tm parts
    {
    };
    // struct tm counts years from 1900 and months from 0, so June 2024 is stored as 124 and 5.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // A negative value lets mktime find out whether summer time applied on that date. With 0, the
    // June time would come out an hour off in zones that observe it.
    parts.tm_isdst = -1;
    return mktime(&parts);
}

void SetTime(const std::string& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // Without the no-follow flag the call would change the link's target: linkfile would alter
    // a.xml, and dangling would fail for lack of a target. The nanoseconds are zero, so times fall
    // on whole seconds.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A tree with hidden entries, a link loop, links to a file and to nothing, a read-only file, an empty
// folder, a folder made unreadable through the listing seam, and files of known sizes and times.
class SearchTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        root = folder.Path().string();
        // The two times lie on either side of the start of 2022, which the filter test uses as its
        // dividing date.
        const time_t old = LocalSeconds(2020, 1, 1, 12, 0, 0);
        const time_t recent = LocalSeconds(2024, 6, 15, 8, 30, 0);
        // The sizes 1999, 2000 and 2001 sit on and just beyond the limits of the sizes case, so a
        // limit that is off by one changes the result.
        File("a.xml", 100, old);
        File("b.TXT", 2000, recent);
        File(".hidden.xml", 10, recent);
        fs::create_directories(root + "/.hiddendir");
        File(".hiddendir/inner.xml", 1999, old);
        fs::create_directories(root + "/sub/deep");
        File("sub/c.xml", 1999, recent);
        File("sub/deep/d.rdf", 2001, old);
        fs::create_directories(root + "/locked");
        File("locked/e.xml", 5, recent);
        fs::create_directories(root + "/empty");
        File("ro.xml", 7, recent);
        // Comes after the file has been written, since a read-only file could not be opened for
        // writing by an ordinary user.
        chmod((root + "/ro.xml").c_str(), 0444);
        fs::create_symlink(".", root + "/loop");
        fs::create_symlink("../sub", root + "/sub/deep/up");
        fs::create_symlink("a.xml", root + "/linkfile");
        fs::create_symlink("nowhere", root + "/dangling");
        // A new link carries the current time. linkfile and dangling go through the file tests of
        // the date filters, so they need a known time as well.
        for (const char* link : {"loop", "sub/deep/up", "linkfile", "dangling"})
            SetTime(root + "/" + link, old);
    }
    // The listing fault outlives the search that met it, so it is removed after every test,
    // including one that stopped at a failed assertion.
    void TearDown() override { QoSetFindFirstFileFault(nullptr, 0); }

    // The folder has to exist already. The time is set last because writing the content would
    // replace it.
    void File(const std::string& name, size_t size, time_t time)
    {
        TempFolder::Write(root + "/" + name, std::string(size, 'x'));
        SetTime(root + "/" + name, time);
    }

    TempFolder folder;
    std::string root;
};

TEST_F(SearchTree, DefaultOptionsReportEverythingInTheOrderOfFind)
{
    QoFileSystemSearch search;
    const Paths found = Collect(search, root);
    EXPECT_EQ(found, Find(root, {})) << "hidden entries included, links listed and never entered";
    // The fixed count guards against both lists being short in the same way. loop points to its
    // own folder, so the walk ends only because links are not entered.
    EXPECT_EQ(found.size(), 17u);
    EXPECT_TRUE(std::find(found.begin(), found.end(), root + "/loop") != found.end());
    EXPECT_TRUE(std::find(found.begin(), found.end(), root + "/.hiddendir/inner.xml") != found.end());
}

TEST_F(SearchTree, AnUnreadableFolderIsListedButNotItsContents)
{
    QoSetFindFirstFileFault(U16(root + "/locked").c_str(), ERROR_ACCESS_DENIED);
    QoFileSystemSearch search;
    const Paths found = Collect(search, root);
    // The fault affects the search alone and find still reads the folder, so its one file is taken
    // out of the expected list. The folder itself stays in.
    Paths expected = Find(root, {});
    expected.erase(std::remove(expected.begin(), expected.end(), root + "/locked/e.xml"), expected.end());
    EXPECT_EQ(found, expected);

    // The same folder as the root of a search: nothing, or the failure when asked for.
    EXPECT_TRUE(Collect(search, root + "/locked").empty());
    // The same failure that gave an empty result above now throws. A missing root is treated
    // alike, whereas an empty folder is a valid root whose search equals the end at once.
    QoFileSystemSearch throwing;
    throwing.m_throwOnFailure = true;
    EXPECT_THROW(throwing.Find(QoString::FromUTF8(root + "/locked")),
                 QoFileSystemIteratorInternal::TException);
    EXPECT_THROW(throwing.Find(QoString::FromUTF8(root + "/missing")),
                 QoFileSystemIteratorInternal::TException);
    EXPECT_NO_THROW(throwing.Find(QoString::FromUTF8(root + "/empty")));
    EXPECT_TRUE(throwing.Find(QoString::FromUTF8(root + "/empty")) == throwing.End());
}

TEST_F(SearchTree, ElementsDescribeTheirEntries)
{
    QoFileSystemIteratorFactory_WindowsCom source;
    EXPECT_TRUE(source.CanIterate(u""));
    EXPECT_TRUE(source.CanIterate(u"/"));
    EXPECT_TRUE(source.CanIterate(QoString::FromUTF8(root + "/loop")));
    EXPECT_FALSE(source.CanIterate(QoString::FromUTF8(root + "/a.xml")));
    EXPECT_FALSE(source.CanIterate(u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"));
    // An empty path stands for the file system root; otherwise backslashes become slashes and a
    // trailing separator is dropped.
    EXPECT_EQ(Utf8(QoFileSystemIteratorFactory_WindowsCom::FolderOfPath(u"")), "/");
    EXPECT_EQ(Utf8(QoFileSystemIteratorFactory_WindowsCom::FolderOfPath(u"\\usr\\share\\")), "/usr/share");

    auto level = source.CreateIterator(QoString::FromUTF8(root + "\\sub"), false);
    std::map<std::string, QoFileSystemElement> elements;
    for (; level.IsValid(); level.Next())
    {
        QoString name;
        level.GetCurrentRef().GetName(name);
        // Stores the element itself, not the reference used for the name, because the level moves
        // on and the elements are read after the loop.
        elements[Utf8(name)] = level.GetCurrent();
    }
    ASSERT_EQ(elements.size(), 2u) << "a path with backslashes names the same folder";
    const auto& file = elements["c.xml"].GetImpl();
    EXPECT_EQ(file->GetSize(), 1999u);
    EXPECT_FALSE(file->IsDirectory());
    QoDateTime time;
    file->GetModificationTime(time);
    EXPECT_EQ(time.date.year, 2024);
    EXPECT_EQ(time.date.month, 6);
    EXPECT_EQ(time.date.day, 15);
    EXPECT_EQ(time.time.hour, 8);
    EXPECT_EQ(time.time.minute, 30);
    QoString path;
    elements["c.xml"].GetPath(path);
    EXPECT_EQ(Utf8(path), root + "/sub/c.xml") << "an element outlives the listing's later entries";
    EXPECT_TRUE(elements["deep"].GetImpl()->IsDirectory());

    using A = QoFileSystemAttributes;
    // Lists the top level once and records attributes and the folder flag by name, so the checks
    // below do not depend on the order of the listing.
    auto top = source.CreateIterator(QoString::FromUTF8(root), false);
    std::map<std::string, QoFileSystemAttributes> attributes;
    std::map<std::string, bool> folders;
    for (; top.IsValid(); top.Next())
    {
        QoString name;
        top.GetCurrentRef().GetName(name);
        top.GetCurrentRef().GetImpl()->GetAttributes(attributes[Utf8(name)]);
        folders[Utf8(name)] = top.GetCurrentRef().GetImpl()->IsDirectory();
    }
    EXPECT_EQ(attributes[".hidden.xml"].GetField(A::Hidden), A::Set);
    EXPECT_EQ(attributes["a.xml"].GetField(A::Hidden), A::Clear);
    EXPECT_EQ(attributes["ro.xml"].GetField(A::ReadOnly), A::Set);
    EXPECT_EQ(attributes["a.xml"].GetField(A::ReadOnly), A::Clear);
    EXPECT_EQ(attributes["sub"].GetField(A::Directory), A::Set);
    EXPECT_TRUE(folders["loop"]) << "a link to a folder counts as a folder";
    EXPECT_FALSE(folders["dangling"]);
    EXPECT_FALSE(folders["linkfile"]);
    auto looped = source.CreateIterator(QoString::FromUTF8(root), false);
    while (looped.IsValid())
    {
        QoString name;
        looped.GetCurrentRef().GetName(name);
        if (name == u"loop")
            break;
        looped.Next();
    }
    // Has to stop the test here: if loop was not found, the level is at its end and has no current
    // element to pass on.
    ASSERT_TRUE(looped.IsValid());
    // The same link can be listed when named as a path, as CanIterate showed above, and it counts
    // as a folder. Only the step from an element to its children refuses it, which keeps a
    // recursive walk finite.
    EXPECT_FALSE(source.CreateChildIterator(looped.GetCurrentRef(), true).IsValid())
        << "a link is never entered";
}

// The filter settings of a case and the find expression that must give the same elements.
struct FilterCase
{
    const char* name;
    const char16_t* includeFiles;
    const char16_t* ignoreFiles;
    int64_t minSize; // -1: none
    int64_t maxSize;
    time_t from; // 0: none
    time_t till;
    // Holds the name tests only; the arguments for size and date are derived from the fields above
    // by FindExpression.
    std::vector<std::string> find;
};

// A date limit of whole seconds as find writes it: from is inclusive (newer than one nanosecond
// before), till inclusive to the end of its second.
std::string EpochText(time_t seconds, bool endOfSecond)
{
    // The newer-than test of find is strict. A from limit of 1000 becomes @999.999999999, so a
    // file at exactly 1000 passes. A till limit of 1000 becomes @1000.999999999 and is negated by
    // the caller, so 1000.5 passes and 1001 does not.
    char text[64];
    std::snprintf(text, sizeof text, "@%lld.%s", static_cast<long long>(endOfSecond ? seconds : seconds - 1),
                  "999999999");
    return text;
}

// Reverses LocalSeconds, adding back the offsets of year and month, so both sides of a comparison
// describe the same second.
QoDateTime LocalDateTime(time_t seconds)
{
    struct tm parts;
    localtime_r(&seconds, &parts);
    return QoDateTime(QoDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                      QoTime(parts.tm_hour, parts.tm_min, parts.tm_sec));
}

void Apply(QoFileSystemSearch& search, const FilterCase& c)
{
    search.m_useConstraints = true;
    QoFileFilterConstraints& constraints = search.m_constraints;
    // An empty include text means no restriction on names here, as the sizes case expects,
    // although an empty list in QoMatch_IncludeIgnore accepts nothing.
    constraints.m_includeFiles = c.includeFiles;
    constraints.m_ignoreFiles = c.ignoreFiles;
    // The limits are cleared first, so that a limit the case does not name stays off whatever the
    // search held before.
    constraints.m_sizeFrom = {};
    constraints.m_sizeTill = {};
    constraints.m_dateFrom = {};
    constraints.m_dateTill = {};
    if (c.minSize >= 0)
        constraints.m_sizeFrom = {true, false, static_cast<uint64_t>(c.minSize), QoFileSizeBytes};
    if (c.maxSize >= 0)
        constraints.m_sizeTill = {true, false, static_cast<uint64_t>(c.maxSize), QoFileSizeBytes};
    if (c.from != 0)
        constraints.m_dateFrom = {true, LocalDateTime(c.from)};
    if (c.till != 0)
        constraints.m_dateTill = {true, LocalDateTime(c.till)};
}

std::vector<std::string> FindExpression(const FilterCase& c)
{
    // Starts with a test that is true for everything, because find rejects empty parentheses and a
    // case may have no tests of its own.
    std::vector<std::string> files{"-true"};
    files.insert(files.end(), c.find.begin(), c.find.end());
    // A plus means strictly more and a minus strictly less, so the inclusive range 1999 to 2000
    // becomes +1998c and -2001c. The c counts bytes; without it find would round up to blocks.
    if (c.minSize >= 0)
        files.insert(files.end(), {"-size", "+" + std::to_string(c.minSize - 1) + "c"});
    if (c.maxSize >= 0)
        files.insert(files.end(), {"-size", "-" + std::to_string(c.maxSize + 1) + "c"});
    if (c.from != 0)
        files.insert(files.end(), {"-newermt", EpochText(c.from, false)});
    if (c.till != 0)
        files.insert(files.end(), {"!", "-newermt", EpochText(c.till, true)});
    // Folders (and links to folders) pass; files pass the file tests.
    std::vector<std::string> expression{"(", "-xtype", "d", "-o", "("};
    expression.insert(expression.end(), files.begin(), files.end());
    expression.insert(expression.end(), {")", ")"});
    return expression;
}

// The given time splits the files for the date cases, so files should exist on both sides of it.
// The find side uses -iname because the patterns of the search ignore letter case.
std::vector<FilterCase> FilterCases(time_t middle)
{
    // The pattern *.* accepts names without a dot too, such as linkfile, so its row adds no name
    // test for find. In the last row the dates run from ten years before the given time to one
    // year after; with 2022 that admits the files of 2020 and excludes those of 2024.
    return {
        {"names", u"*.xml", u"", -1, -1, 0, 0, {"-iname", "*.xml"}},
        {"names without case, two patterns and an ignore list",
         u"*.XML;*.rdf",
         u"*hidden*",
         -1,
         -1,
         0,
         0,
         {"(", "-iname", "*.xml", "-o", "-iname", "*.rdf", ")", "!", "-iname", "*hidden*"}},
        {"all files", u"*.*", u"", -1, -1, 0, 0, {}},
        {"sizes", u"", u"", 1999, 2000, 0, 0, {}},
        {"from a date", u"", u"", -1, -1, middle, 0, {}},
        {"till a date", u"*.xml", u"", -1, -1, 0, middle, {"-iname", "*.xml"}},
        {"everything at once", u"*", u"", 10, 3000, middle - 86400 * 365 * 10, middle + 86400 * 365, {}},
    };
}

TEST_F(SearchTree, FiltersGiveWhatFindGives)
{
    for (const FilterCase& c : FilterCases(LocalSeconds(2022, 1, 1, 0, 0, 0)))
    {
        QoFileSystemSearch search;
        Apply(search, c);
        EXPECT_EQ(Collect(search, root), Find(root, FindExpression(c))) << c.name;
    }
    // A date limit at a file's own second includes it from both sides.
    const time_t exact = LocalSeconds(2020, 1, 1, 12, 0, 0);
    for (const FilterCase& c : {FilterCase{"from exactly", u"", u"", -1, -1, exact, 0, {}},
                                FilterCase{"till exactly", u"", u"", -1, -1, 0, exact, {}}})
    {
        QoFileSystemSearch search;
        Apply(search, c);
        const Paths found = Collect(search, root);
        EXPECT_EQ(found, Find(root, FindExpression(c))) << c.name;
        // Looks for the file by name, so the test cannot pass merely because both lists lack it.
        EXPECT_TRUE(std::find(found.begin(), found.end(), root + "/a.xml") != found.end()) << c.name;
    }
}

TEST(SearchSystemFilesTest, FiltersOverTheSystemsXmlFilesGiveWhatFindGives)
{
    const std::string root = "/usr/share/xml";
    if (!std::filesystem::is_directory(root))
        QO_SKIP_OR_FAIL_UNDER_CI() << root << " is absent";
    // The median modification time of the files splits them.
    std::vector<time_t> times;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        struct stat info;
        // lstat describes a link itself and not its target, which matches the time that find
        // compares by default.
        if (lstat(entry.path().c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            times.push_back(info.st_mtime);
    }
    // The median is read by index next, which needs at least one entry.
    ASSERT_FALSE(times.empty());
    std::sort(times.begin(), times.end());
    // With an even number of files this takes the later of the two middle ones. As it is the time
    // of an existing file, a limit falls exactly on that file.
    const time_t middle = times[times.size() / 2];
    // Each case is taken by value because the size limits are changed below. The two-byte range
    // made for the temporary tree says little about files of arbitrary size.
    for (FilterCase c : FilterCases(middle))
    {
        if (std::string(c.name) == "sizes")
            c.minSize = 1000, c.maxSize = 20000;
        QoFileSystemSearch search;
        Apply(search, c);
        const Paths found = Collect(search, root);
        EXPECT_EQ(found, Find(root, FindExpression(c))) << c.name;
        EXPECT_FALSE(found.empty()) << c.name;
    }
    QoFileSystemSearch all;
    EXPECT_EQ(Collect(all, root), Find(root, {}));
}

TEST_F(SearchTree, OptionsOfTheSearch)
{
    QoFileSystemSearch flat;
    flat.m_recursive = false;
    // Both sides are sorted, so this comparison is about which entries are found and not about
    // their order.
    EXPECT_EQ(Sorted(Collect(flat, root)), Sorted(Find(root, {"-maxdepth", "1"})));

    QoFileSystemSearch extensions;
    // rdf is on the list, yet sub/deep/d.rdf is not found: deep has no such extension, so it is
    // refused and not entered.
    extensions.m_includeExtensions = u"xml;rdf";
    extensions.m_ignoreExtensions = u".TXT";
    EXPECT_EQ(Collect(extensions, root + "/sub"), (Paths{root + "/sub/c.xml"}))
        << "extension lists refuse folders, so none is entered";
    EXPECT_EQ(Sorted(Collect(extensions, root)),
              Sorted(Paths{root + "/a.xml", root + "/.hidden.xml", root + "/ro.xml"}));

    // The sources are assembled once.
    QoFileSystemSearch search;
    // The first Find fixes the sources, so clearing the flag afterwards changes nothing for this
    // object. An object whose flag is cleared before its first Find gets no source and finds
    // nothing.
    EXPECT_FALSE(Collect(search, root).empty());
    search.m_useShellNamespace = false;
    EXPECT_FALSE(Collect(search, root).empty());
    QoFileSystemSearch none;
    none.m_useShellNamespace = false;
    EXPECT_TRUE(Collect(none, root).empty());
    // Takes effect on an object that has already searched, so unlike the sources this option is
    // read again for each Find.
    none.m_throwOnFailure = true;
    EXPECT_THROW(none.Find(QoString::FromUTF8(root)), QoFileSystemIteratorInternal::TException);
}

TEST_F(SearchTree, ConstraintGroupsDecideFilesAndFoldersApart)
{
    // A constructed group accepts everything.
    QoFileSystemSearch constructed;
    constructed.m_useConstraints = true;
    EXPECT_EQ(Collect(constructed, root), Find(root, {}));

    // Hidden files refused, hidden folders kept until they are refused as well.
    QoFileSystemSearch hidden;
    hidden.m_useConstraints = true;
    // Applies to files alone: .hidden.xml disappears, but .hiddendir is still entered and
    // inner.xml, which is not hidden by its own name, is found.
    hidden.m_constraints.m_fileAttributes.SetField(QoFileSystemAttributes::Hidden,
                                                   QoFileSystemAttributes::Clear);
    Paths found = Collect(hidden, root);
    EXPECT_TRUE(std::find(found.begin(), found.end(), root + "/.hidden.xml") == found.end());
    EXPECT_TRUE(std::find(found.begin(), found.end(), root + "/.hiddendir/inner.xml") != found.end());
    // With folders restricted as well, .hiddendir is refused, and inner.xml goes with it because a
    // refused folder is not entered.
    hidden.m_constraints.m_dirAttributes.SetField(QoFileSystemAttributes::Hidden,
                                                  QoFileSystemAttributes::Clear);
    found = Collect(hidden, root);
    EXPECT_TRUE(std::find(found.begin(), found.end(), root + "/.hiddendir") == found.end());
    EXPECT_TRUE(std::find(found.begin(), found.end(), root + "/.hiddendir/inner.xml") == found.end());

    // Folder patterns: an ignored folder is neither reported nor entered.
    QoFileSystemSearch folders;
    folders.m_useConstraints = true;
    // The pattern .* removes .hiddendir but not .hidden.xml, since folder patterns are not applied
    // to files. The find tests work on whole paths, so they drop the contents of both folders too.
    folders.m_constraints.m_ignoreDirs = u"deep;.*";
    found = Collect(folders, root);
    EXPECT_EQ(found, Find(root, {"!", "-path", "*/deep*", "!", "-path", "*/.hiddendir*"}));
}

// Counts the calls and cancels at the given one.
class StopAt : public QoProgressCallBack
{
public:
    explicit StopAt(int at) : at(at) {}
    // Counts first and compares afterwards, so with at 5 the first four calls let the search go on
    // and the fifth stops it; with at 1 the very first call does.
    bool OnProgress(int) override { return ++calls < at; }
    int at;
    int calls = 0;
};

TEST_F(SearchTree, ACancelledSearchEqualsTheEnd)
{
    QoFileSystemSearch search;
    StopAt first(1);
    // Find itself catches a cancel that comes while it looks for the first match, so the caller
    // receives the end and no exception.
    EXPECT_TRUE(search.Find(QoString::FromUTF8(root), &first, 3) == search.End());
    StopAt later(5);
    QoFileSystemIterator it = search.Find(QoString::FromUTF8(root), &later, 3);
    int steps = 0;
    // Needs no check for cancelling, because a cancelled iterator compares equal to the end and
    // the loop stops as it would after the last element.
    for (; it != search.End(); ++it)
        ++steps;
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 18);
}
} // namespace
