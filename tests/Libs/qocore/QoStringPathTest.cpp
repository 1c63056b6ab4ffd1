/*
 * Checks the path functions of QoString with tables of drive, network, URL and POSIX paths:
 * splitting, comparing, removing dot segments, resolving against a base, and converting to and
 * from file URLs. A hook installed through a static setter can answer for extensions, alias bases
 * and file locations in place of the ordinary rules. The hook tests install it through a scoped
 * guard, since a hook left behind could change the results of tests that run later.
 */
#include "Libs/qocore/QoString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Gives both sides of a comparison the same type, so that contents and not pointers are compared.
// Some rows pass null here, which has to be accepted.
QoString S(const char16_t* text)
{
    return QoString(text);
}

// Installs a path hook for the lifetime of a test and removes it again, also when the test fails.
class ScopedHook
{
public:
    // The getter hands back the same address, so the hook is not copied. Declare the hook before
    // its guard, so that it is still alive when the guard removes it.
    explicit ScopedHook(QoStringBase::TExtendedFilePathProcessing* hook)
    {
        QoStringBase::SetExtendedFilePathProcessing(hook);
    }
    // Sets null and not the hook that was there before, so an inner guard would also switch off an
    // outer one. Copying is deleted because the end of a copy would remove the hook too early.
    ~ScopedHook() { QoStringBase::SetExtendedFilePathProcessing(nullptr); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;
};

// Maps the alias "alias://base" to a real location, answers extensions of "alias:" texts itself
// and calls only texts that start with "local:" file locations.
class AliasHook final : public QoStringBase::TExtendedFilePathProcessing
{
public:
    // Keeps the pointer, not the text, so the text has to outlive the hook; the tests pass
    // literals.
    explicit AliasHook(const char16_t* real) : real(real) {}

    bool IsFileLocation(const char16_t* path) override
    {
        ++fileLocationCalls;
        return QoString(path).View().starts_with(u"local:");
    }
    bool QueryExtension(const char16_t* path, QoString& extension) override
    {
        if (QoString(path).View().starts_with(u"alias:"))
        {
            // Upper case, so that lowering done after the hook's answer can be seen.
            extension = u"ALIAS";
            return true;
        }
        extension = u"junk"; // must not leak into the answer
        return false;
    }
    void ResolvePath(QoString& path) override
    {
        if (path == u"alias://base")
            path = real;
    }

    const char16_t* real;
    int fileLocationCalls = 0;
};
} // namespace

// --- splitting ---

TEST(QoStringPath, ExtensionTakesTheTextAfterTheLastDotUnlessAStopCharacterFollows)
{
    // A slash, backslash, #, blank, % or semicolon after the last dot means there is no extension,
    // so dir.x/file has none. A question mark does not stop it: a.xml?x=1 gives xml?x=1. A leading
    // dot counts like any other, so .profile is all extension.
    struct Case
    {
        const char16_t* path;
        const char16_t* extension;      // GetExtension(false)
        const char16_t* lower;          // GetExtension(true)
        const char16_t* withoutDotPart; // WithoutExtension()
    };
    const Case cases[] = {
        {u"C:\\dir.old\\Data.XML", u"XML", u"xml", u"C:\\dir.old\\Data"},
        {u"C:\\dir.old\\README", u"", u"", u"C:\\dir.old\\README"},
        {u"/home/u.v/Data.XML", u"XML", u"xml", u"/home/u.v/Data"},
        {u"/home/u.v/README", u"", u"", u"/home/u.v/README"},
        {u"a.xml?x=1", u"xml?x=1", u"xml?x=1", u"a"},
        {u"dir.x/file", u"", u"", u"dir.x/file"},
        {u"dir.x\\file", u"", u"", u"dir.x\\file"},
        {u"a.b.c", u"c", u"c", u"a.b"},
        {u"a.xml#frag", u"", u"", u"a.xml#frag"},
        {u"a.x y", u"", u"", u"a.x y"},
        {u"a.x%20", u"", u"", u"a.x%20"},
        {u"a.x;v", u"", u"", u"a.x;v"},
        {u"a b.xml", u"xml", u"xml", u"a b"},
        {u"file.", u"", u"", u"file"},
        {u".profile", u"profile", u"profile", u""},
        {u"Ä.ÄÖB", u"ÄÖB", u"äöb", u"Ä"},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(S(c.path));
        const QoString path(c.path);
        EXPECT_EQ(path.GetExtension(false), S(c.extension));
        EXPECT_EQ(path.GetExtension(true), S(c.lower));
        EXPECT_EQ(path.WithoutExtension(), S(c.withoutDotPart));
        const char16_t* dot = path.FindExtension();
        if (dot)
        {
            EXPECT_EQ(*dot, u'.');
        }
        // The row "file." shows why an empty extension is no substitute for this test: its
        // extension is empty, yet the dot is found and cut off.
        EXPECT_EQ(dot == nullptr, path.WithoutExtension() == path);
    }
}

TEST(QoStringPath, FileNameAndFolderSplitAtTheLastSeparatorOfEitherKind)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* fileName;
        const char16_t* folderWith;
        const char16_t* folderWithout;
        long long separatorIndex; // -1: none
    };
    const Case cases[] = {
        {u"C:\\a\\b", u"b", u"C:\\a\\", u"C:\\a", 4},
        {u"b", u"b", u"", u"", -1},
        {u"/home/u/x.xml", u"x.xml", u"/home/u/", u"/home/u", 7},
        {u"a\\b/c", u"c", u"a\\b/", u"a\\b", 3},
        {u"a/b\\c", u"c", u"a/b\\", u"a/b", 3},
        {u"a/", u"", u"a/", u"a", 1},
        {u"/", u"", u"/", u"", 0},
        {u"proto://host/a", u"a", u"proto://host/", u"proto://host", 12},
        {u"", u"", u"", u"", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(S(c.path));
        const QoString path(c.path);
        EXPECT_EQ(path.GetFileName(), S(c.fileName));
        EXPECT_EQ(path.GetFolder(true), S(c.folderWith));
        EXPECT_EQ(path.GetFolder(false), S(c.folderWithout));
        const char16_t* at = path.FindLastSeparator(false);
        const char16_t* after = path.FindLastSeparator(true);
        if (c.separatorIndex < 0)
        {
            EXPECT_EQ(at, nullptr);
            EXPECT_EQ(after, nullptr);
        }
        else
        {
            // Both pointers lead into the string's own text, so they hold only while path is alive
            // and unchanged.
            EXPECT_EQ(at, path.c_str() + c.separatorIndex);
            EXPECT_EQ(after, path.c_str() + c.separatorIndex + 1);
        }
    }
}

TEST(QoStringPath, ParentFolderIgnoresATrailingSeparatorAndClimbsLevels)
{
    struct Case
    {
        const char16_t* path;
        // The number of segments to drop; 0 acts like 1. A trailing separator is set aside first,
        // so a/b/c/ gives a/b. Climbing /home/u/x by 3 leaves only the root separator, if it is
        // asked for, and by 4 leaves nothing.
        int levels;
        const char16_t* without;
        const char16_t* with;
    };
    const Case cases[] = {
        {u"a/b/c", 1, u"a/b", u"a/b/"},
        {u"a/b/c/", 1, u"a/b", u"a/b/"},
        {u"a/b/c", 2, u"a", u"a/"},
        {u"a/b/c", 3, u"", u""},
        {u"a/b/c", 0, u"a/b", u"a/b/"},
        {u"C:\\a\\b\\", 1, u"C:\\a", u"C:\\a\\"},
        {u"C:\\a\\b\\", 2, u"C:", u"C:\\"},
        {u"/home/u/x", 1, u"/home/u", u"/home/u/"},
        {u"/home/u/x", 2, u"/home", u"/home/"},
        {u"/home/u/x", 3, u"", u"/"},
        {u"/home/u/x", 4, u"", u""},
        {u"proto://host/a/b", 2, u"proto://host", u"proto://host/"},
        {u"x", 1, u"", u""},
        {u"/", 1, u"", u""},
        {u"", 1, u"", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << S(c.path) << " levels " << c.levels);
        const QoString path(c.path);
        EXPECT_EQ(path.GetParentFolder(false, c.levels), S(c.without));
        EXPECT_EQ(path.GetParentFolder(true, c.levels), S(c.with));
    }
    EXPECT_EQ(S(u"a/b/c").GetParentFolder(false), S(u"a/b")); // one level by default
}

TEST(QoStringPath, AppendSeparatorDropsTrailingBlanksAndPicksTheSeparatorInUse)
{
    // Trailing blanks go first, and if nothing is left no separator is added, so a blank text does
    // not turn into the root. A backslash anywhere in the path makes the new separator a
    // backslash: C:\a/b becomes C:\a/b\. Otherwise a slash is used. A separator already at the end
    // is not doubled.
    struct Case
    {
        const char16_t* path;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"C:\\dir  ", u"C:\\dir\\"},
        {u"proto://host/dir", u"proto://host/dir/"},
        {u"", u""},
        {u" \t\r\n", u""},
        {u"/home/u", u"/home/u/"},
        {u"/home/u/", u"/home/u/"},
        {u"C:\\dir\\", u"C:\\dir\\"},
        {u"C:\\a/b", u"C:\\a/b\\"},
        {u"dir", u"dir/"},
        {u"dir\t", u"dir/"},
        {u"a b ", u"a b/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(S(c.path));
        const QoString original(c.path);
        EXPECT_EQ(original.WithTrailingSeparator(), S(c.result));
        EXPECT_EQ(original, S(c.path)); // the copy is changed, not the original
        QoString inPlace(c.path);
        inPlace.AppendSeparator();
        EXPECT_EQ(inPlace, S(c.result));
        // The length has to follow both steps: C:\dir with two blanks behind it has 8 characters
        // and ends up with 7.
        EXPECT_EQ(inPlace.GetLength(), S(c.result).GetLength());
    }
}

// --- classification and comparison ---

TEST(QoStringPath, RelativePathsHaveNoColonAndNoNetworkPrefix)
{
    // A colon at any position rules a path out, even in dir/x:y, and so do two leading separators,
    // mixed or not. A single leading separator is refused only with rejectRooted. Null and empty
    // text are not relative in either mode.
    struct Case
    {
        const char16_t* path;
        bool relative;       // rejectRooted false
        bool relativeStrict; // rejectRooted true
    };
    const Case cases[] = {
        {nullptr, false, false}, {u"", false, false},
        {u"/a", true, false},    {u"\\a", true, false},
        {u"//a", false, false},  {u"\\\\a", false, false},
        {u"/\\a", false, false}, {u"C:a", false, false},
        {u"a:b", false, false},  {u"C:\\a", false, false},
        {u"a/b", true, true},    {u"./a", true, true},
        {u"../a", true, true},   {u"/home/u/a.xml", true, false},
        {u"a b", true, true},    {u"dir/x:y", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path ? S(c.path) : S(u"(null)"));
        EXPECT_EQ(QoStringBase::IsRelativePath(c.path, false), c.relative);
        EXPECT_EQ(QoStringBase::IsRelativePath(c.path, true), c.relativeStrict);
    }
}

TEST(QoStringPath, NormalizePathLowersOnlySchemeAndHost)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* full;
        const char16_t* plain;
    };
    const Case cases[] = {
        {u"C:\\Dir\\.\\Sub\\..\\A.xml", u"c:/Dir/A.xml", u"c:/Dir/./Sub/../A.xml"},
        {u"/Home/U/./x/../A.xml", u"/Home/U/A.xml", u"/Home/U/./x/../A.xml"},
        {u"Dir\\A.xml", u"Dir/A.xml", u"Dir/A.xml"},
        {u"HTTP://Example.COM/A/B", u"http://example.com/A/B", u"http://example.com/A/B"},
        {u"http://User:PW@Host.ORG:80/X?Q=1#F", u"http://User:PW@host.org:80/X?Q=1#F",
         u"http://User:PW@host.org:80/X?Q=1#F"},
        {u"\\\\Server\\Share\\X", u"//server/Share/X", u"//server/Share/X"},
        {u"URN:ISBN:X", u"urn:ISBN:X", u"urn:ISBN:X"},
        {u"HTTP://HÖST/Ä", u"http://höst/Ä", u"http://hÖst/Ä"},
        {u"File:///C:/A.xml", u"file:///C:/A.xml", u"file:///C:/A.xml"},
        {u"", u"", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(S(c.path));
        QoString full(c.path);
        full.NormalizePath(true);
        EXPECT_EQ(full, S(c.full));
        EXPECT_EQ(full.GetLength(), S(c.full).GetLength());
        QoString plain(c.path);
        plain.NormalizePath(false);
        EXPECT_EQ(plain, S(c.plain));
    }
}

TEST(QoStringPath, PathsCompareWithSchemeAndHostIgnoringCaseAndTheRestExactly)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        // When set, dot segments are resolved and host letters outside ASCII match without case;
        // otherwise C:\Dir\..\a.xml and c:/a.xml differ. Slash and backslash match in both modes,
        // but a trailing separator counts, so a and a/ differ.
        bool full;
        bool equal;
    };
    const Case cases[] = {
        // File names are case-sensitive here, so the drive form differs only in its drive letter.
        {u"C:\\Dir\\..\\A.xml", u"c:/a.xml", true, false},
        {u"C:\\Dir\\..\\a.xml", u"c:/a.xml", true, true},
        {u"C:\\Dir\\..\\a.xml", u"c:/a.xml", false, false},
        {u"/home/u/./x/../a.xml", u"/home/u/a.xml", true, true},
        {u"/home/u/./x/../a.xml", u"/home/u/a.xml", false, false},
        {u"/home/U/a.xml", u"/home/u/a.xml", true, false},
        {u"/home/u\\a.xml", u"/home/u/a.xml", false, true},
        {u"HTTP://Example.COM/A", u"http://example.com/A", false, true},
        {u"http://example.com/A", u"http://example.com/a", true, false},
        {u"http://user@host/x", u"http://User@host/x", true, false},
        {u"\\\\Server\\Share\\x", u"//server/Share/x", false, true},
        {u"\\\\Server\\Share\\x", u"//server/share/x", false, false},
        {u"HTTP://HÖST/x", u"http://höst/x", true, true},
        {u"HTTP://HÖST/x", u"http://höst/x", false, false},
        {u"a", u"a/", true, false},
        {nullptr, u"", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << S(c.a) << " vs " << S(c.b) << (c.full ? " full" : ""));
        EXPECT_EQ(QoStringBase::ArePathsEqual(c.a, c.b, c.full), c.equal);
        EXPECT_EQ(QoStringBase::ArePathsEqual(c.b, c.a, c.full), c.equal);
    }
}

// --- dot segments ---

TEST(QoStringPath, NormalizePathSegmentsKeepsTheRootAndAuthority)
{
    // A .. removes the segment before it only if that segment has a separator in front: a/b/../c
    // becomes a/c, while a/../c stays. At the root or behind a host there is nothing left to
    // remove and the .. itself goes, so /../x becomes /x. Repeated separators shrink to one even
    // with both flags off, but the pair in front of a host or server stays.
    struct Case
    {
        const char16_t* path;
        bool removeDot;
        // Works apart from removeDot: with this flag alone, C:/a/./b/../c keeps its single dot and
        // becomes C:/a/./c.
        bool removeDotDot;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"C:/a/./b/../c", true, true, u"C:/a/c"},
        {u"proto://host/a/../../b", true, true, u"proto://host/b"},
        {u"/../x", true, true, u"/x"},
        {u"a/b/../c", true, true, u"a/c"},
        {u"a/../c", true, true, u"a/../c"},
        {u"./a/./b", true, true, u"a/b"},
        {u"././a", true, true, u"a"},
        {u"C:/..", true, true, u"C:/"},
        {u"/..", true, true, u"/"},
        {u"a/b/..", true, true, u"a/"},
        {u"a/./", true, true, u"a/"},
        {u"a//b", true, true, u"a/b"},
        {u"/home//u/./x/..", true, true, u"/home/u"},
        {u"/a/b/../../../c", true, true, u"/c"},
        {u"\\\\server\\share\\..\\x", true, true, u"\\\\server\\x"},
        {u"C:\\a\\.\\b\\..\\c", true, true, u"C:\\a\\c"},
        {u"proto://host", true, true, u"proto://host"},
        {u"abc", true, true, u"abc"},
        {u"C:", true, true, u"C:"},
        {u"C:a/../b", true, true, u"C:a/../b"},
        {u"a/./../b", true, true, u"a/../b"},
        {u"a/../../b", true, true, u"a/../../b"},
        {u"dir/x:y/../z", true, true, u"dir/x:y/../z"},
        // A "./" path stays relative: the first segment has no separator in front of it.
        {u"./a/../c", true, true, u"c"},
        {u".//a", true, true, u"a"},
        {u"./", true, true, u""},
        {u"./../x", true, true, u"../x"},
        // One option at a time, and none.
        {u"C:/a/./b/../c", true, false, u"C:/a/b/../c"},
        {u"C:/a/./b/../c", false, true, u"C:/a/./c"},
        {u"a/./../b", false, true, u"a/./../b"},
        {u"a//b/./c/../d", false, false, u"a/b/./c/../d"},
        {u"", true, true, u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << S(c.path) << " dot " << c.removeDot << " dotdot " << c.removeDotDot);
        // The function edits the text in place, so each row needs its own writable copy. The
        // string object does not learn of the new length, which is why the text is read up to its
        // terminator below.
        std::u16string buffer(c.path);
        const long long length =
            QoStringBase::NormalizePathSegments(buffer.data(), c.removeDot, c.removeDotDot);
        const std::u16string_view expected(c.result);
        EXPECT_EQ(length, static_cast<long long>(expected.size()));
        EXPECT_EQ(S(buffer.c_str()), S(c.result));
    }
    EXPECT_EQ(QoStringBase::NormalizePathSegments(nullptr, true, true), 0);
}

// --- relative resolution ---

TEST(QoStringPath, ResolveRelativePathCombinesWithTheBaseFolder)
{
    // The folder is normally the base up to its last separator. The base folder steps in when the
    // base is null, empty or a bare file name, and gets a separator if it lacks one. A reference
    // with a leading separator keeps only the drive or host of the base: \x.xml against
    // C:\dir\a.xml gives C:\x.xml. Against a URL, backslashes in the reference become slashes.
    struct Case
    {
        const char16_t* relative;
        const char16_t* base;
        const char16_t* baseFolder;
        // Both flags act on the joined path, not on the reference alone. From /home/u/a.xml,
        // ../../../x.xml climbs more levels than there are, stops at the root and gives /x.xml.
        // With both flags off the dot segments stay in the result.
        bool removeDot;
        bool removeDotDot;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"sub\\x.xml", u"C:\\dir\\a.xml", nullptr, true, true, u"C:\\dir\\sub\\x.xml"},
        {u"../x.xml", u"proto://host/dir/a.xml", nullptr, false, true, u"proto://host/x.xml"},
        {u"/x.xml", u"proto://host/dir/a.xml", nullptr, true, true, u"proto://host/x.xml"},
        {u"\\x.xml", u"C:\\dir\\a.xml", nullptr, true, true, u"C:\\x.xml"},
        {u"x.xml", u"", u"C:\\dir", true, true, u"C:\\dir\\x.xml"},
        {u"x", u"C:", nullptr, true, true, u"C:x"},
        {u"sub/x.xml", u"/home/u/a.xml", nullptr, true, true, u"/home/u/sub/x.xml"},
        {u"../x.xml", u"/home/u/a.xml", nullptr, true, true, u"/home/x.xml"},
        {u"./../x.xml", u"/home/u/a.xml", nullptr, false, false, u"/home/u/./../x.xml"},
        {u"../../../x.xml", u"/home/u/a.xml", nullptr, true, true, u"/x.xml"},
        {u"/etc/x.xml", u"/home/u/a.xml", nullptr, true, true, u"/etc/x.xml"},
        {u"\\x.xml", u"/home/u/a.xml", nullptr, true, true, u"\\x.xml"},
        {u"x.xml", u"", u"/home/u", true, true, u"/home/u/x.xml"},
        {u"x.xml", nullptr, u"/home/u/", true, true, u"/home/u/x.xml"},
        {u"x.xml", u"/home/u/", u"/ignored", true, true, u"/home/u/x.xml"},
        {u"x.xml", u"proto://host", nullptr, true, true, u"proto://host/x.xml"},
        {u"/x\\y.xml", u"proto://host/a/b", nullptr, true, true, u"proto://host/x/y.xml"},
        {u"/x.xml", u"", u"proto://host\\", true, true, u"proto://host/x.xml"},
        {u"/", u"", u"proto://host\\", true, true, u"proto://host/"},
        {u"/x.xml", u"C:", nullptr, true, true, u"C:/x.xml"},
        // A bare file name as base lies in the base folder.
        {u"x.xml", u"a.xml", u"/home/u", true, true, u"/home/u/x.xml"},
        {u"x.xml", u"a.xml", nullptr, true, true, u"x.xml"},
        // Absolute or network references are taken as they are.
        {u"http://a/b", u"C:\\dir\\a.xml", nullptr, true, true, u"http://a/b"},
        {u"C:\\x.xml", u"/home/u/a.xml", nullptr, true, true, u"C:\\x.xml"},
        {u"//srv/x", u"/home/u/a.xml", nullptr, true, true, u"//srv/x"},
        {u"", u"/home/u/a.xml", nullptr, true, true, u""},
        {u"x.xml", nullptr, nullptr, true, true, u"x.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << S(c.relative) << " against " << S(c.base) << " in " << S(c.baseFolder));
        const QoString relative(c.relative);
        // Old text in the output shows that it gets replaced in every row, also when the reference
        // is empty and the result must be empty too.
        QoString out(u"old text");
        QoStringBase::ResolveRelativePath(out, relative, c.base, c.baseFolder, c.removeDot, c.removeDotDot);
        EXPECT_EQ(out, S(c.result));
        EXPECT_EQ(
            QoStringBase::ResolveRelativePath(relative, c.base, c.baseFolder, c.removeDot, c.removeDotDot),
            S(c.result));
    }
}

TEST(QoStringPath, ResolveRelativePathAllowsTheOutputToBeAnInput)
{
    QoString same(u"http://a/b");
    QoStringBase::ResolveRelativePath(same, same, u"/home/u/a.xml", nullptr, true, true);
    EXPECT_EQ(same, S(u"http://a/b"));

    QoString rel(u"../x.xml");
    // The base folder has to go in front of text held by the output itself, so the reference must
    // be read before it is overwritten: /home/u/ and ../x.xml give /home/x.xml.
    QoStringBase::ResolveRelativePath(rel, rel, u"/home/u/a.xml", nullptr, true, true);
    EXPECT_EQ(rel, S(u"/home/x.xml"));

    QoString out(u"/home/u/a.xml");
    // The base points into the buffer of out, so clearing or regrowing out before the base is read
    // would lose the text behind that pointer.
    QoStringBase::ResolveRelativePath(out, S(u"x.xml"), out.c_str(), nullptr, true, true);
    EXPECT_EQ(out, S(u"/home/u/x.xml"));
}

// --- the path hook ---

TEST(QoStringPath, HookResolvesAnAliasBaseBeforeCombining)
{
    struct Case
    {
        const char16_t* real;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"C:\\real\\base.xml", u"C:\\real\\x.xml"},
        {u"/real/base.xml", u"/real/x.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(S(c.real));
        // Declared inside the loop and before its guard: each row gets its own target, and the
        // guard ends before the hook does.
        AliasHook hook(c.real);
        ScopedHook installed(&hook);
        EXPECT_EQ(QoStringBase::GetExtendedFilePathProcessing(), &hook);
        EXPECT_EQ(QoStringBase::ResolveRelativePath(S(u"x.xml"), u"alias://base", nullptr, true, true),
                  S(c.result));
        // Other bases are left to the ordinary rule.
        EXPECT_EQ(QoStringBase::ResolveRelativePath(S(u"x.xml"), u"/other/b.xml", nullptr, true, true),
                  S(u"/other/x.xml"));
    }
    EXPECT_EQ(QoStringBase::GetExtendedFilePathProcessing(), nullptr);
    // Without the hook the alias is an ordinary URL.
    EXPECT_EQ(QoStringBase::ResolveRelativePath(S(u"x.xml"), u"alias://base", nullptr, true, true),
              S(u"alias://base/x.xml"));
}

TEST(QoStringPath, HookAnswersExtensionsFirst)
{
    AliasHook hook(u"/real/base.xml");
    ScopedHook installed(&hook);
    EXPECT_EQ(S(u"alias://file.xml").GetExtension(false), S(u"ALIAS"));
    EXPECT_EQ(S(u"alias://file.xml").GetExtension(true), S(u"alias"));
    // A declined query leaves the ordinary rule, whatever the hook wrote meanwhile.
    EXPECT_EQ(S(u"/a/b.Owl").GetExtension(true), S(u"owl"));
    // With no dot the ordinary rule has no text to put over what the hook wrote, so the result
    // must be emptied.
    EXPECT_EQ(S(u"/a/README").GetExtension(true), S(u""));
    // FindExtension is the plain text rule.
    EXPECT_EQ(S(u"alias://file").FindExtension(), nullptr);
}

TEST(QoStringPath, HookDecidesWhichLocationsAreFiles)
{
    AliasHook hook(u"/real/base.xml");
    {
        ScopedHook installed(&hook);
        EXPECT_EQ(QoStringBase::PathToFileURL(u"C:\\a b.xml"), S(u"C:/a%20b.xml"));
        EXPECT_EQ(QoStringBase::PathToFileURL(u"local:a b"), S(u"file:///local:a%20b"));
        // Relative and POSIX paths are not asked about.
        const int calls = hook.fileLocationCalls;
        EXPECT_EQ(QoStringBase::PathToFileURL(u"/home/a b"), S(u"file:///home/a%20b"));
        EXPECT_EQ(QoStringBase::PathToFileURL(u"a b"), S(u"a%20b"));
        // An unchanged count proves that the two calls above were settled without the hook.
        EXPECT_EQ(hook.fileLocationCalls, calls);
    }
    EXPECT_EQ(QoStringBase::PathToFileURL(u"C:\\a b.xml"), S(u"file:///C:/a%20b.xml"));
}

// --- file URLs ---

TEST(QoStringPath, PathToFileURLPrefixesLocalPathsAndEscapes)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* url;
    };
    const Case cases[] = {
        {u"C:\\dir\\a b.xml", u"file:///C:/dir/a%20b.xml"},
        {u"\\\\server\\share\\x", u"file://server/share/x"},
        {u"\\\\server", u"file://server/"},
        {u"proto://host/a b", u"proto://host/a%20b"},
        {u"C:\\100%.txt", u"file:///C:/100%25.txt"},
        {u"file:///C:/a%20b", u"file:///C:/a%20b"},
        {u"FILE:///C:/a b", u"FILE:///C:/a%20b"},
        {u"/home/a b.xml", u"file:///home/a%20b.xml"},
        {u"/home/100%.txt", u"file:///home/100%25.txt"},
        {u"/home/a%20b.xml", u"file:///home/a%2520b.xml"},
        {u"/home/ä.xml", u"file:///home/%C3%A4.xml"},
        {u"/", u"file:///"},
        {u" \t\r\n/home/x", u"file:///home/x"},
        {u"//server/share/x", u"file://///server/share/x"},
        {u"dir/a b.xml", u"dir/a%20b.xml"},
        {u"dir\\a%20b.xml", u"dir/a%20b.xml"},
        {u"http://h/a%20b c", u"http://h/a%20b%20c"},
        {u"", u""},
        {u"   ", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(S(c.path));
        EXPECT_EQ(QoStringBase::PathToFileURL(c.path), S(c.url));
    }
    EXPECT_EQ(QoStringBase::PathToFileURL(nullptr), S(u""));
}

TEST(QoStringPath, FileURLToPathGivesPosixAndWindowsForms)
{
    struct Case
    {
        const char16_t* url;
        const char16_t* path;
    };
    const Case cases[] = {
        {u"file:///C:/a%20b/c.xml", u"C:\\a b\\c.xml"},
        {u"file://server/share/x.xml", u"\\\\server\\share\\x.xml"},
        {u"file:/C:/x", u"\\C:\\x"},
        {u"file://C:/x", u"C:\\x"},
        {u"FILE:///C:/x", u"FILE:///C:/x"},
        {u"file://\\\\server\\x", u"\\\\server\\x"},
        {u"file:///home/a%20b.xml", u"/home/a b.xml"},
        {u"file:///home/%C3%A4%E2%82%AC.xml", u"/home/ä€.xml"},
        {u"file:/home/x", u"/home/x"},
        {u"file:///", u"/"},
        {u"file:////server/share", u"//server/share"},
        {u"file:", u""},
        {u"  file:///home/x", u"/home/x"},
        {u"http://h/a%20b", u"http://h/a%20b"},
        {u"C:\\a%20b", u"C:\\a%20b"},
        {u"", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(S(c.url));
        EXPECT_EQ(QoStringBase::FileURLToPath(c.url), S(c.path));
    }
    EXPECT_EQ(QoStringBase::FileURLToPath(nullptr), S(u""));
}

TEST(QoStringPath, PosixPathsSurviveTheRoundTripThroughFileURLs)
{
    // The path /tmp/50%41 shows that decoding happens once: its % goes out as %25 and comes back
    // as %, and the %41 must not turn into A. The clef is a surrogate pair in UTF-16 and must be
    // encoded as one character.
    const char16_t* paths[] = {
        u"/home/a b.xml", u"/tmp/100%.txt", u"/tmp/50%41", u"/a/ä€𝄞.xml", u"/",
        u"/x#y?z.xml",    u"/a/b/",         u"/a:b/c",
    };
    for (const char16_t* path : paths)
    {
        SCOPED_TRACE(S(path));
        const QoString url = QoStringBase::PathToFileURL(path);
        // The way back returns a text without file: as it is, so the round trip alone could pass
        // with no conversion at all.
        EXPECT_TRUE(url.View().starts_with(u"file:///"));
        EXPECT_EQ(QoStringBase::FileURLToPath(url), S(path));
    }
}
