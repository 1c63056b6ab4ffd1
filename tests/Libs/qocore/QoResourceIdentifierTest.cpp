#include "Libs/qocore/QoResourceIdentifier.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/Libs/qocore/ResourceIdentifierTestSupport.h"

using namespace ridtest;

// --- parsing ---

TEST(QoResourceIdentifier, ParsesTextsIntoPartsKindsAndRemarks)
{
    struct Case
    {
        const char* text;
        bool escape;
        int error;
        std::string parts;
        unsigned kind;
        unsigned long long parseFlags;
    };
    const Case cases[] = {
        // URIs with a scheme
        {"http://user@host:8080/a/b.owl?x=1#top", false, 0,
         Parts("http:", "//user@host:8080", "/a/b.owl", "?x=1", "", "#top"), 8, 0},
        {"https://h/x", false, 0, Parts("https:", "//h", "/x", "", "", ""), 16, 0},
        {"http://", false, 0, Parts("http:", "//", "/", "", "", ""), 8, 4},
        {"http://h?q", false, 0, Parts("http:", "//h", "/", "?q", "", ""), 8, 4},
        {"HTTP://x/", false, 0, Parts("HTTP:", "//x", "/", "", "", ""), 128, 0},
        {"File:///x", false, 0, Parts("File:", "//", "/x", "", "", ""), 128, 0},
        {"file:x", false, 0, Parts("file:", "", "x", "", "", ""), 0, 0},
        {"ftp:x", false, 0, Parts("ftp:", "", "x", "", "", ""), 32, 0},
        {"urn:isbn:0451450523", false, 0, Parts("urn:", "", "isbn:0451450523", "", "", ""), 128, 0},
        {"mailto:someone@example.org", false, 0, Parts("mailto:", "", "someone@example.org", "", "", ""), 128,
         0},
        {"http://h/../x", false, 0, Parts("http:", "//h", "/../x", "", "", ""), 8, 1},
        {"http://h/a?b//c#d//e", false, 0, Parts("http:", "//h", "/a", "?b//c", "", "#d//e"), 8, 0},
        // the program's own scheme
        {"morvane://ystream/XMLSchema.xsd", false, 0,
         Parts("morvane:", "//ystream", "/XMLSchema.xsd", "", "", ""), 64, 0},
        {"morvane://db2schema/s", false, 0, Parts("morvane:", "//db2schema", "/s", "", "", ""), 256, 0},
        {"morvane://oracleschema/s", false, 0, Parts("morvane:", "//oracleschema", "/s", "", "", ""), 1024,
         0},
        {"morvane://sqlserverschema/s", false, 0, Parts("morvane:", "//sqlserverschema", "/s", "", "", ""),
         2048, 0},
        {"morvane://file_resource/my alias", false, 0,
         Parts("morvane:", "//file_resource", "/my alias", "", "", ""), 512, 0},
        {"morvane://projectfile_resource/a", false, 0,
         Parts("morvane:", "//projectfile_resource", "/a", "", "", ""), 512, 0},
        {"morvane://folder_resource/a", false, 0, Parts("morvane:", "//folder_resource", "/a", "", "", ""),
         512, 0},
        {"morvane://database_resource/a", false, 0,
         Parts("morvane:", "//database_resource", "/a", "", "", ""), 512, 0},
        {"morvane://other/x", false, 0, Parts("morvane:", "//other", "/x", "", "", ""), 0, 0},
        {"morvane:x", false, 0, Parts("morvane:", "", "x", "", "", ""), 0, 0},
        // Windows paths
        {"C:\\dir\\a.rdf", false, 0, Parts("file:", "//", "/C:/dir/a.rdf", "", "", ""), 4, 0},
        {"c:/dir/a b.rdf", false, 0, Parts("file:", "//", "/c:/dir/a%20b.rdf", "", "", ""), 4, 0},
        {"\\\\srv\\share\\a b.rdf", false, 0, Parts("file:", "//srv", "/share/a%20b.rdf", "", "", ""), 4, 0},
        {"C:\\data\\set.zip|zip", false, 0, Parts("file:", "//", "/C:/data/set.zip", "", "|zip", ""), 4 + 1,
         0},
        {"C:\\x.zip|zip", false, 0, Parts("file:", "//", "/C:/x.zip", "", "|zip", ""), 4 + 1, 0},
        {"C:/a.zip|zip/../../b", false, 0, Parts("file:", "//", "/C:/a.zip", "", "|zip/b", ""), 4 + 2, 2},
        {"C:\\a.zip|zip\\b.zip|zip\\c.owl", false, 0,
         Parts("file:", "//", "/C:/a.zip", "", "|zip/b.zip|zip/c.owl", ""), 4 + 2, 0},
        {"C:\\a.zip|zip\\b.zip|zip", false, 0, Parts("file:", "//", "/C:/a.zip", "", "|zip/b.zip|zip", ""),
         4 + 2 + 1, 0},
        {"file:///C:/data/set.zip|zip/ont/a.owl", false, 0,
         Parts("file:", "//", "/C:/data/set.zip", "", "|zip/ont/a.owl", ""), 4 + 2, 0},
        {"http://h/a.zip|ZIP/m.owl#f", false, 0, Parts("http:", "//h", "/a.zip", "", "|zip/m.owl", "#f"),
         8 + 2, 0},
        {"http://h/p?q|zip/m", false, 0, Parts("http:", "//h", "/p", "?q", "|zip/m", ""), 8 + 2, 0},
        // local POSIX paths
        {"/home/u/a b.owl", false, 0, Parts("file:", "//", "/home/u/a%20b.owl", "", "", ""), 4, 0},
        {"/", false, 0, Parts("file:", "//", "/", "", "", ""), 4, 0},
        {"/tmp/a?b#c.owl", false, 0, Parts("file:", "//", "/tmp/a%3fb%23c.owl", "", "", ""), 4, 0},
        {"/tmp/a|b", false, 0, Parts("file:", "//", "/tmp/a%7cb", "", "", ""), 4, 0},
        {"/tmp/back\\slash", false, 0, Parts("file:", "//", "/tmp/back%5cslash", "", "", ""), 4, 0},
        {"/tmp/\xc3\xa9t\xc3\xa9.owl", false, 0, Parts("file:", "//", "/tmp/%c3%a9t%c3%a9.owl", "", "", ""),
         4, 0},
        {"/data/set.zip|zip/ont/a.owl", false, 0,
         Parts("file:", "//", "/data/set.zip", "", "|zip/ont/a.owl", ""), 4 + 2, 0},
        {"/data/set.zip|zip\\ont\\a b.owl", false, 0,
         Parts("file:", "//", "/data/set.zip", "", "|zip/ont/a%20b.owl", ""), 4 + 2, 0},
        {"/data/set.zip|zip", false, 0, Parts("file:", "//", "/data/set.zip", "", "|zip", ""), 4 + 1, 0},
        {"/a/../../b", false, 0, Parts("file:", "//", "/a/../../b", "", "", ""), 4, 1},
        {"//srv/share/a.rdf", false, 0, Parts("file:", "//srv", "/share/a.rdf", "", "", ""), 4, 0},
        // relative references
        {"", false, 0, Parts("", "", "", "", "", ""), 0, 0},
        {"../b.owl#c", false, 0, Parts("", "", "../b.owl", "", "", "#c"), 0, 0},
        {"//host:80/x", false, 0, Parts("", "//host:80", "/x", "", "", ""), 0, 0},
        {"//g", false, 0, Parts("", "//g", "/", "", "", ""), 0, 4},
        {"?y", false, 0, Parts("", "", "", "?y", "", ""), 0, 0},
        {"a%", false, 0, Parts("", "", "a%", "", "", ""), 0, 0},
        {"dir/a:b.owl", false, 0, Parts("", "", "dir/a:b.owl", "", "", ""), 0, 0},
        {"x.zip|ZIP\\m\\n.owl", false, 0, Parts("", "", "x.zip", "", "|zip/m/n.owl", ""), 2, 0},
        {"|zip/x", false, 0, Parts("", "", "", "", "|zip/x", ""), 2, 0},
        {"a.zip|zip/b c", false, 0, Parts("", "", "a.zip", "", "|zip/b c", ""), 2, 0},
        {"a b.owl", true, 0, Parts("", "", "a%20b.owl", "", "", ""), 0, 0},
        {"sub\\x.owl", true, 0, Parts("", "", "sub/x.owl", "", "", ""), 0, 0},
        {"../../x", false, 0, Parts("", "", "../../x", "", "", ""), 0, 0},
        // errors
        {"http:", false, 3, "", 0, 0},
        {"morvane:", false, 3, "", 0, 0},
        {"3:x", false, 1, "", 128, 0},
        {":x", false, 5, "", 0, 0},
        {"a//b", false, 4, "", 0, 0},
        {"file:/a//b", false, 4, "", 0, 0},
        {"a.zip|zipper/x", false, 1, "", 0, 0},
        {"http://h/a|b", false, 1, "", 0, 0},
        {"a.zip|zip b", false, 1, "", 0, 0},
        {"a b.owl", false, 1, "", 0, 0},
        {"sub\\x.owl", false, 1, "", 0, 0},
        {"a%2x", false, 2, "", 0, 0},
        {"http://h/{x}", false, 1, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        QoResourceIdentifier id;
        unsigned long long flags = 0;
        const int error = id.Parse(U(c.text).c_str(), c.escape, &flags);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(id.IsValid(), c.error == 0);
        EXPECT_EQ(id.GetKindFlags(), c.kind);
        EXPECT_EQ(Str(id.GetPointer()->rawText), c.text);
        if (c.error == 0)
        {
            EXPECT_EQ(Parts(id), c.parts);
            EXPECT_EQ(flags, c.parseFlags);
        }
        else
            EXPECT_EQ(ToStr(id), c.text) << "an invalid identifier shows its raw text";
    }
}

TEST(QoResourceIdentifier, ConstructorAlwaysHoldsAnImplementationAndReportsThroughPointers)
{
    int error = -1;
    unsigned long long flags = 0;
    QoResourceIdentifier empty(nullptr, &error, &flags);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetKindFlags(), 0u);
    EXPECT_EQ(ToStr(empty), "");

    QoResourceIdentifier bad(u"http:", &error, nullptr);
    EXPECT_EQ(error, 3);
    QoResourceIdentifier climbed(u"http://h/a/../../x", &error, &flags);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(flags, 1u);
    QoResourceIdentifier quiet(u"http://h/x"); // both pointers may be null
    EXPECT_EQ(quiet.GetKindFlags(), 8u);
}

// The plain shape is answered without a parse: wherever it says yes, the parse must give no error, a
// scheme and a rooted path.
TEST(QoResourceIdentifier, PlainRootedTextIsWhatTheParseTakesAsRooted)
{
    auto parsedRooted = [](const QoString& text)
    {
        QoResourceIdentifier id;
        return id.Parse(text.c_str()) == 0 && id.HasScheme() && id.HasRootedPath();
    };
    struct Case
    {
        const char* text;
        bool plain;
    };
    const Case cases[] = {
        {"http://a.example/s", true},
        {"http://a.example/s#frag", true},
        {"h+-.1://x/y", true},
        {"ab://", true},      // the authority ends the text: the path becomes "/"
        {"http://a?q", true}, // nor does a query before any path leave it unrooted
        {"http://a#f", true},
        {"http:///", true},   // an empty authority
        {"http:////a", true}, // "//a" is the path
        {"http://a/b#c#d", true},
        {"http://u:p@[::1]:80/a/./../b?x=1&y=2", true},
        {"http://a/%41%2f", true},
        {"http://a/%4g", false}, // a broken escape fails the parse
        {"http://a/%g1", false},
        {"http://a/%4", true},     // the character check lets an escape cut off by the end pass
        {"morvane://x/a b", true}, // nor does it look at the program's own locations
        {"http://a/b c", false},   // characters that need encoding take the full way
        {"http://a/b\"c", false},
        {"http://a/{b}", false},
        {"http://a/b\\c", false},
        {"http://a/\xc3\xa9", false},
        {"http://a/b|zip/c", false}, // an archive path
        {"http://a/b|c", false},
        {"c://h/p", false},   // one letter: a drive
        {"http:/a/b", false}, // rooted, but not the plain shape
        {"http:a", false},
        {"urn:isbn:1", false},
        {"1http://a/", false},
        {"ht%74p://a/", false},
        {"ht_p://a/", false},
        {"://a/", false},
        {"http", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        const QoString text = U(c.text);
        EXPECT_EQ(IsPlainRootedURIText(text.c_str(), static_cast<size_t>(text.GetLength())), c.plain)
            << c.text;
        // A text outside the shape may parse either way.
        EXPECT_TRUE(!c.plain || parsedRooted(text)) << c.text;
    }
    // Only the given length counts: what follows it is not looked at.
    EXPECT_TRUE(IsPlainRootedURIText(u"http://a/b c", 10));
    EXPECT_FALSE(IsPlainRootedURIText(u"http://a/b", 6));
    EXPECT_FALSE(IsPlainRootedURIText(nullptr, 0));

    // Every text of up to four pieces: wherever the shape says yes, so does the parse.
    const char* const pieces[] = {"a", "1", "+",  ":",    "/", "//", "://",      "?",
                                  "#", "%", "%4", "|zip", "|", " ",  "\xc3\xa9", "\""};
    const size_t n = std::size(pieces);
    int plain = 0;
    for (size_t count = 1; count <= 4; ++count)
    {
        size_t combinations = 1;
        for (size_t i = 0; i < count; ++i)
            combinations *= n;
        for (size_t k = 0; k < combinations; ++k)
        {
            std::string text = "ab";
            for (size_t i = 0, rest = k; i < count; ++i, rest /= n)
                text += pieces[rest % n];
            const QoString wide = U(text.c_str());
            if (!IsPlainRootedURIText(wide.c_str(), static_cast<size_t>(wide.GetLength())))
                continue;
            ++plain;
            EXPECT_TRUE(parsedRooted(wide)) << text;
        }
    }
    EXPECT_GT(plain, 1000);
}

TEST(QoResourceIdentifier, NormalisedPathDropsDotSegmentsButKeepsLeadingClimbsOfRelativePaths)
{
    struct Case
    {
        const char* text;
        const char* normalised;
    };
    const Case cases[] = {
        {"http://h/a/./b/../c", "/a/c"},
        {"http://h/../x", "/x"},
        {"../../x", "../../x"},
        {"a/b/../c", "a/c"},
        {"a/..", ""},
        {"/x/./y/", "/x/y/"},
        {"C:\\a\\..\\b.owl", "/C:/b.owl"},
        {"http://h/a/b/..", "/a/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const QoResourceIdentifier id = Id(c.text);
        ASSERT_TRUE(id.IsValid());
        EXPECT_EQ(Str(id.GetPointer()->normalisedPath), c.normalised);
    }
    EXPECT_EQ(ToStr(Id("http://h/a/./b/../c"), false), "http://h/a/./b/../c");
    EXPECT_EQ(ToStr(Id("http://h/a/./b/../c"), true), "http://h/a/c");
}

TEST(QoResourceIdentifier, ParsingAgainReplacesEverythingAndMayReadItsOwnText)
{
    QoResourceIdentifier id = Id("http://u@h/a.zip?q|zip/m#f");
    EXPECT_EQ(id.Parse(u"rel/x"), 0);
    EXPECT_EQ(Parts(id), Parts("", "", "rel/x", "", "", ""));
    EXPECT_EQ(id.GetKindFlags(), 0u);

    // The identifier's own raw text as the new text.
    id = Id("C:\\dir\\a.owl");
    EXPECT_EQ(id.Parse(id.GetPointer()->rawText.c_str()), 0);
    EXPECT_EQ(ToStr(id), "file:///C:/dir/a.owl");

    // A failed parse leaves an invalid identifier, and a later good one makes it valid again.
    EXPECT_EQ(id.Parse(u"a b"), 1);
    EXPECT_FALSE(id.IsValid());
    EXPECT_EQ(id.Parse(u"a%20b"), 0);
    EXPECT_TRUE(id.IsValid());
}

TEST(QoResourceIdentifier, CopiesShareUntilOneChanges)
{
    const QoResourceIdentifier original = Id("C:\\x.zip");
    QoResourceIdentifier copy(original);
    EXPECT_TRUE(copy.IsSame(original));
    EXPECT_EQ(original.GetRefCount(), 2u);

    copy.OpenArchive();
    EXPECT_FALSE(copy.IsSame(original));
    EXPECT_EQ(ToStr(original), "file:///C:/x.zip");
    EXPECT_EQ(ToStr(copy), "file:///C:/x.zip|zip");
    EXPECT_EQ(original.GetRefCount(), 1u);

    QoResourceIdentifier parsed(original);
    EXPECT_EQ(parsed.Parse(u"http://h/"), 0);
    EXPECT_EQ(ToStr(original), "file:///C:/x.zip");

    QoResourceIdentifier null;
    null.SetArchivePathMode(false); // a null handle gets an empty implementation of its own
    EXPECT_FALSE(null.IsNull());
    EXPECT_EQ(ToStr(null), "");
}

// --- queries ---

TEST(QoResourceIdentifier, NullHandleAnswersQueriesAsEmpty)
{
    const QoResourceIdentifier null;
    EXPECT_EQ(null.GetKindFlags(), 0u);
    EXPECT_TRUE(null.IsValid());
    EXPECT_FALSE(null.IsArchive());
    EXPECT_FALSE(null.IsInArchive());
    EXPECT_FALSE(null.HasScheme());
    EXPECT_FALSE(null.HasArchivePath());
    EXPECT_FALSE(null.HasRootedPath());
    EXPECT_EQ(Str(null.GetFileName()), "");
    EXPECT_EQ(null.GetExtension(), nullptr);
    EXPECT_TRUE(null.GetArchivePaths().empty());
    EXPECT_EQ(ToStr(null), "");
    EXPECT_EQ(FilePath(null), "");
    QoString out(u"old");
    null.GetIOLocation(out);
    EXPECT_EQ(Str(out), "");
}

TEST(QoResourceIdentifier, FlagQueriesFollowKindsAndState)
{
    struct Case
    {
        const char* text;
        bool archive, inArchive, scheme, archivePath, rooted;
    };
    const Case cases[] = {
        {"C:\\s.zip|zip", true, false, true, true, true},
        {"C:\\s.zip|zip\\m.owl", false, true, true, true, true},
        {"C:\\s.zip|zip\\in.zip|zip", true, true, true, true, true},
        {"/home/u/a.owl", false, false, true, false, true},
        {"urn:a", false, false, true, false, false},
        {"rel/x.owl", false, false, false, false, false},
        {"/rel", false, false, true, false, true},
        {"|zip/x", false, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const QoResourceIdentifier id = Id(c.text);
        EXPECT_EQ(id.IsArchive(), c.archive);
        EXPECT_EQ(id.IsInArchive(), c.inArchive);
        EXPECT_EQ(id.HasScheme(), c.scheme);
        EXPECT_EQ(id.HasArchivePath(), c.archivePath);
        EXPECT_EQ(id.HasRootedPath(), c.rooted);
    }
}

TEST(QoResourceIdentifier, FileNameAndExtensionPointIntoTheIdentifier)
{
    struct Case
    {
        const char* text;
        const char* name;
        const char* extension; // null: none
    };
    const Case cases[] = {
        {"http://h/a/b.owl?x=1#f", "b.owl", "owl"},
        {"C:\\s.zip|zip\\d\\m.rdf", "m.rdf", "rdf"},
        {"C:\\s.zip|zip", "s.zip", "zip"},
        {"C:\\s.zip|zip\\in.zip|zip", "in.zip", "zip"},
        {"http://h/dir/", "", nullptr},
        {"README", "README", nullptr},
        {"a.", "a.", ""},
        {"x/a.b.c", "a.b.c", "c"},
        {"http://h/a/../b.owl", "b.owl", "owl"},
        {"/home/u/.profile", ".profile", "profile"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const QoResourceIdentifier id = Id(c.text);
        const char16_t* name = id.GetFileName();
        EXPECT_EQ(Str(name), c.name);
        const char16_t* extension = id.GetExtension();
        if (c.extension == nullptr)
            EXPECT_EQ(extension, nullptr);
        else
        {
            ASSERT_NE(extension, nullptr);
            EXPECT_EQ(Str(extension), c.extension);
            EXPECT_GE(extension, name);
        }
    }
}

TEST(QoResourceIdentifier, TypeExtensionAsksTheApplicationOnlyForGlobalResources)
{
    QoString out(u"old");
    Id("morvane://file_resource/alias.rdf").GetTypeExtension(out);
    EXPECT_EQ(Str(out), "rdf") << "without an application the identifier's own extension";
    Id("http://h/dir/").GetTypeExtension(out);
    EXPECT_EQ(Str(out), "");

    FakeApplication application;
    application.typeExtension = "owl";
    Id("morvane://file_resource/alias.rdf#x").GetTypeExtension(out);
    EXPECT_EQ(Str(out), "owl");
    ASSERT_EQ(application.typeExtensionCalls.size(), 1u);
    EXPECT_EQ(application.typeExtensionCalls[0], "morvane://file_resource/alias.rdf#x");
    Id("http://h/a.xsd").GetTypeExtension(out);
    EXPECT_EQ(Str(out), "xsd");
    EXPECT_EQ(application.typeExtensionCalls.size(), 1u);
}

TEST(QoResourceIdentifier, ServerSchemeNamesAreTestedInOrder)
{
    EXPECT_EQ(Str(GetServerSchemeName(32)), "ftp");
    EXPECT_EQ(Str(GetServerSchemeName(8)), "http");
    EXPECT_EQ(Str(GetServerSchemeName(16)), "https");
    EXPECT_EQ(Str(GetServerSchemeName(4)), "file");
    EXPECT_EQ(Str(GetServerSchemeName(4 | 8 | 32)), "ftp");
    EXPECT_EQ(Str(GetServerSchemeName(4 | 16)), "https");
    EXPECT_EQ(GetServerSchemeName(64 | 128 | 512), nullptr);
}

// --- composition ---

TEST(QoResourceIdentifier, ToStringComposesThePartsInOrder)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\dir\\a b.rdf", "file:///C:/dir/a%20b.rdf"},
        {"\\\\srv\\share\\a b.rdf", "file://srv/share/a%20b.rdf"},
        {"/home/u/a b.owl", "file:///home/u/a%20b.owl"},
        {"http://h", "http://h/"},
        {"http://h/p?q|zip/m#f", "http://h/p?q|zip/m#f"},
        {"C:\\a.zip|zip\\b.zip|zip", "file:///C:/a.zip|zip/b.zip|zip"},
        {"x.zip|ZIP\\m", "x.zip|zip/m"},
        {"../b.owl#c", "../b.owl#c"},
        {"", ""},
        {"a b", "a b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToStr(Id(c.text)), c.expected);
        // What ToString gives parses back to an equal identifier.
        if (Id(c.text).IsValid())
        {
            EXPECT_TRUE(Id(c.expected) == Id(c.text));
        }
    }
}

TEST(QoResourceIdentifier, FilePathGivesLocalPathsInTheirOwnFormAndOtherLocationsAsText)
{
    struct Case
    {
        const char* text;
        bool skipEmpty;
        const char* expected;
    };
    const Case cases[] = {
        {"file:///C:/a%20b/set.zip|zip/x/y.owl", true, "C:\\a b\\set.zip|zip\\x\\y.owl"},
        {"file://srv/share/a.rdf", true, "\\\\srv\\share\\a.rdf"},
        {"file:///C:/set.zip|zip", true, "C:\\set.zip"},
        {"file:///C:/set.zip|zip", false, "C:\\set.zip|zip"},
        {"\\\\srv\\share\\a b.rdf", true, "\\\\srv\\share\\a b.rdf"},
        {"C:\\x.zip|zip", true, "C:\\x.zip"},
        {"file:///C:", true, "C:"},
        // POSIX paths keep their slashes, also inside archives
        {"/home/u/a b.owl", true, "/home/u/a b.owl"},
        {"file:///home/u/a%20b.owl", true, "/home/u/a b.owl"},
        {"file:///data/set.zip|zip/ont/a%20b.owl", true, "/data/set.zip|zip/ont/a b.owl"},
        {"/data/set.zip|zip/ont/a%20b.owl", true, "/data/set.zip|zip/ont/a%20b.owl"},
        {"/data/set.zip|zip", false, "/data/set.zip|zip"},
        {"file:///", true, "/"},
        // any other location: its text, with archive paths decoded
        {"http://h/a%20b.owl?q#f", true, "http://h/a%20b.owl?q#f"},
        {"http://h/a.zip|zip/m%20n.owl", true, "http://h/a.zip|zip/m n.owl"},
        {"http://h/a/../b", true, "http://h/b"},
        {"rel/x.owl", true, "rel/x.owl"},
        {"urn:a#b", true, "urn:a#b"},
        // an invalid identifier: its raw text, nothing added
        {"3:x.zip|zip/m", true, "3:x.zip|zip/m"},
        {"a b", true, "a b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath(Id(c.text), c.skipEmpty), c.expected);
    }
    QoString out;
    Id("C:\\x.zip|zip").GetFilePath(out);
    EXPECT_EQ(Str(out), "C:\\x.zip") << "GetFilePath skips the empty archive path";
}

TEST(QoResourceIdentifier, LocalPosixPathsSurviveTheRoundTripThroughTheIdentifier)
{
    const char* paths[] = {
        "/home/u/a.owl",
        "/home/u/my file.owl",
        "/tmp/100%.txt",
        "/tmp/a%20b.owl",
        "/tmp/what?.owl",
        "/tmp/#1.rdf",
        "/tmp/a;b=c.owl",
        "/tmp/back\\slash.owl",
        "/tmp/pipe|b.owl",
        "/tmp/\xc3\xa9t\xc3\xa9/\xe2\x82\xac.owl",
        "/tmp/\xf0\x9f\x98\x80.owl",
        "/tmp/a{b}<c>^`\".owl",
        "/",
    };
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        int error = -1;
        const QoResourceIdentifier id = Id(path, &error);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(id.GetKindFlags(), 4u);
        EXPECT_EQ(FilePath(id), path);
        QoString io;
        id.GetIOLocation(io);
        EXPECT_EQ(Str(io), path);
        // The URL form parses to the same location.
        QoString url;
        id.ToString(url, true);
        EXPECT_TRUE(QoResourceIdentifier(url.c_str()) == id) << Str(url);
    }
}

TEST(QoResourceIdentifier, IOLocationIsWhatTheInputOutputLayerOpens)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"file:///C:/dir/a%20b.rdf", "C:\\dir\\a b.rdf"},
        {"file://srv/share/a.rdf", "\\\\srv\\share\\a.rdf"},
        {"C:\\set.zip|zip\\m.owl", "C:\\set.zip"},
        {"/data/set.zip|zip/m.owl", "/data/set.zip"},
        {"file:///home/u/a%20b.owl#frag", "/home/u/a b.owl"},
        {"/home/u/a b.owl#1", "/home/u/a b.owl#1"},
        {"http://u:p@h/a/../b.owl?x#f", "http://u:p@h/b.owl?x"},
        {"http://h/a.zip|zip/m.owl", "http://h/a.zip"},
        {"ftp://h/a%20b.owl", "ftp://h/a%20b.owl"},
        {"morvane://file_resource/alias#f", "morvane://file_resource/alias"},
        {"morvane://ystream/XMLSchema.xsd", "XMLSchema.xsd"},
        {"urn:a#b", "urn:a#b"},
        {"rel/x.owl", "rel/x.owl"},
        {"a b", "a b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        QoString out;
        Id(c.text).GetIOLocation(out);
        EXPECT_EQ(Str(out), c.expected);
    }
}

TEST(QoResourceIdentifier, FolderPathEndsAfterTheLastSeparator)
{
    struct Case
    {
        const char* text;
        bool insideArchive;
        const char* expected;
    };
    const Case cases[] = {
        {"file:///C:/dir/a.owl?x#f", false, "C:\\dir\\"},
        {"/home/u/a.owl", false, "/home/u/"},
        {"C:\\s.zip|zip\\d\\m.owl", true, "C:\\s.zip|zip\\d\\"},
        {"C:\\s.zip|zip\\d\\m.owl", false, "C:\\"},
        {"/data/s.zip|zip/d/m.owl", true, "/data/s.zip|zip/d/"},
        {"http://h/d/a.owl?q#f", false, "http://h/d/"},
        {"a.owl", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        QoString out(u"old");
        Id(c.text).GetFolderPath(out, c.insideArchive);
        EXPECT_EQ(Str(out), c.expected);
    }
}

TEST(QoResourceIdentifier, ServerPartsSplitTheAuthority)
{
    struct Case
    {
        const char* text;
        unsigned result;
        const char* host;
        unsigned short port;
        const char* path;
        const char* user;     // "old": left as it was
        const char* password; // "old": left as it was
    };
    const Case cases[] = {
        {"http://user@host:8080/a/b.owl?x=1#top", 8, "host", 8080, "/a/b.owl?x=1", "user", "old"},
        {"http://u@h/", 8, "h", 80, "/", "u", "old"},
        {"http://h/x", 8, "h", 80, "/x", "old", "old"},
        {"https://h/", 16, "h", 443, "/", "old", "old"},
        {"https://h:8443/a", 16, "h", 8443, "/a", "old", "old"},
        {"ftp://u:p%40w@ftp.example.org/dir/a%20b.owl", 32, "ftp.example.org", 21, "/dir/a b.owl", "u",
         "p%40w"},
        {"ftp://h:2121/x%20y?z", 32, "h", 2121, "/x y", "old", "old"},
        {"http://h:65535/", 8, "h", 65535, "/", "old", "old"},
        {"http://h:0/", 8, "h", 0, "/", "old", "old"},
        {"http://[::1]:8080/x", 8, "[::1]", 8080, "/x", "old", "old"},
        {"http://[::1]/x", 8, "[::1]", 80, "/x", "old", "old"},
        // unusable: everything cleared
        {"http://h:65536/", 0, "", 0, "", "", ""},
        {"http://h:99999999999/", 0, "", 0, "", "", ""},
        {"http://h:80x/", 0, "", 0, "", "", ""},
        {"http://u:p@h:/", 0, "", 0, "", "", ""},
        {"http://[::1]x/", 0, "", 0, "", "", ""},
        {"ftp:x", 0, "", 0, "", "", ""},
        {"file:///C:/x", 0, "", 0, "", "", ""},
        {"HTTP://h/", 0, "", 0, "", "", ""},
        {"morvane://ystream/x", 0, "", 0, "", "", ""},
        {"rel/x", 0, "", 0, "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        QoString host(u"old"), path(u"old"), user(u"old"), password(u"old");
        unsigned short port = 1;
        EXPECT_EQ(Id(c.text).GetServerParts(host, port, path, user, password), c.result);
        EXPECT_EQ(Str(host), c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(Str(path), c.path);
        EXPECT_EQ(Str(user), c.user);
        EXPECT_EQ(Str(password), c.password);
    }
    QoString host(u"old"), path, user, password;
    unsigned short port = 7;
    EXPECT_EQ(QoResourceIdentifier().GetServerParts(host, port, path, user, password), 0u);
    EXPECT_EQ(Str(host), "");
    EXPECT_EQ(port, 0);
}

// --- comparison ---

TEST(QoResourceIdentifier, EqualityIgnoresCaseOnlyInSchemeAndHost)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"file:///C:/A.owl", "FILE:///C:/A.owl", true},
        {"http://HOST/a", "http://host/a", true},
        {"http://u@HOST:81/a", "http://u@host:81/a", true},
        {"C:\\dir\\a.owl", "file:///C:/dir/a.owl", true},
        {"/home/u/a.owl", "file:///home/u/a.owl", true},
        {"http://h/a/../b", "http://h/b", true},
        {"C:\\s.zip|zip\\m", "file:///C:/s.zip|zip/m", true},
        {"", "", true},
        {"a b", "a b", true},
        // everything but scheme and host is exact
        {"file:///C:/A.owl", "file:///C:/a.owl", false},
        {"file:///C:/A.owl", "FILE:///c:/a.owl", false},
        {"http://u@h/", "http://U@h/", false},
        {"http://h:80/", "http://h/", false},
        {"http://h/a?x", "http://h/a?X", false},
        {"http://h/a#x", "http://h/a#X", false},
        {"C:\\s.zip|zip\\m", "C:\\s.zip|zip\\M", false},
        // parts present on one side only
        {"http://h/a?x", "http://h/a", false},
        {"http://h/a#x", "http://h/a", false},
        {"C:\\s.zip", "C:\\s.zip|zip", false},
        {"//h/a", "/a", false},
        {"http:a", "a", false},
        // validity
        {"a b", "a  b", false},
        {"a b", "a%20b", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const QoResourceIdentifier a = Id(c.a), b = Id(c.b);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
        EXPECT_EQ(a != b, !c.equal);
        EXPECT_EQ(a != U(c.b).c_str(), !c.equal);
    }
}

TEST(QoResourceIdentifier, NullHandleEqualsOnlyAnEmptyValidIdentifier)
{
    const QoResourceIdentifier null;
    EXPECT_TRUE(null == QoResourceIdentifier());
    EXPECT_TRUE(null == Id(""));
    EXPECT_TRUE(Id("") == null);
    EXPECT_FALSE(null == Id("x"));
    EXPECT_FALSE(null == Id("?q"));
    EXPECT_FALSE(null == Id("|zip"));
    // An invalid identifier whose text was refused before any part was stored.
    const QoResourceIdentifier invalid = Id("\\x");
    ASSERT_FALSE(invalid.IsValid());
    EXPECT_FALSE(null == invalid);
    EXPECT_FALSE(invalid == null);

    EXPECT_FALSE(null != u"");
    EXPECT_FALSE(null != nullptr);
    EXPECT_TRUE(null != u"x");
    EXPECT_FALSE(Id("http://h/a") != u"HTTP://h/a");
    EXPECT_FALSE(Id("") != u"");
}

TEST(QoResourceIdentifier, OrderingIsStrictAndAgreesWithEquality)
{
    const char* texts[] = {
        "",
        "a",
        "a b",
        "a  b",
        "file:///C:/A.owl",
        "file:///C:/a.owl",
        "FILE:///C:/a.owl",
        "http://h/a",
        "http://H/a",
        "http://u@h/a",
        "http://h:81/a",
        "http://h/a?x",
        "http://h/a#x",
        "http://h/a?x#y",
        "http://h/a.zip|zip",
        "http://h/a.zip|zip/m",
        "http://h/a.zip|zip/M",
        "urn:a",
        "//h/a",
        "/home/u/a.owl",
    };
    std::vector<QoResourceIdentifier> ids{QoResourceIdentifier()};
    for (const char* text : texts)
        ids.push_back(Id(text));
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_FALSE(ids[i] < ids[i]);
        for (size_t j = 0; j < ids.size(); ++j)
        {
            if (i == 0 || j == 0)
                continue; // a null handle sorts first but equals the empty identifier
            SCOPED_TRACE(ToStr(ids[i]) + " vs " + ToStr(ids[j]));
            const bool less = ids[i] < ids[j];
            const bool greater = ids[j] < ids[i];
            EXPECT_FALSE(less && greater);
            EXPECT_EQ(!less && !greater, ids[i] == ids[j]);
            for (size_t k = 1; k < ids.size(); ++k)
            {
                if (less && ids[j] < ids[k])
                {
                    EXPECT_TRUE(ids[i] < ids[k]) << "transitive via " << ToStr(ids[k]);
                }
            }
        }
    }
    EXPECT_TRUE(Id("file:///C:/A.owl") < Id("file:///C:/a.owl"));
    EXPECT_TRUE(QoResourceIdentifier() < Id(""));
    EXPECT_FALSE(Id("") < QoResourceIdentifier());
    EXPECT_TRUE(Id("a b") < Id("a")) << "an invalid identifier sorts before a valid one";
    EXPECT_TRUE(Id("a") < Id("urn:a")) << "an absent scheme sorts first";
    EXPECT_TRUE(Id("http://h/a") < Id("http://h/a.zip|zip"));
}

TEST(QoResourceIdentifier, OrderedMapsFindWhatEqualityFinds)
{
    std::map<QoResourceIdentifier, int> open;
    open[Id("HTTP://Host/a.owl")] = 1;
    open[Id("http://host/a.owl")] = 2;
    open[Id("/home/u/a.owl")] = 3;
    open[Id("file:///home/u/a.owl")] = 4;
    open[Id("file:///home/u/A.owl")] = 5;
    EXPECT_EQ(open.size(), 3u);
    EXPECT_EQ(open[Id("http://HOST/a.owl")], 2);
    EXPECT_EQ(open[Id("/home/u/a.owl")], 4);
}

// --- archive paths ---

TEST(QoResourceIdentifier, OpeningAndLeavingArchives)
{
    QoResourceIdentifier id = Id("C:\\x.zip");
    id.OpenArchive();
    EXPECT_TRUE(id == Id("C:\\x.zip|zip"));
    EXPECT_EQ(ToStr(id), "file:///C:/x.zip|zip");
    EXPECT_EQ(id.GetKindFlags(), 4u + 1u);
    id.OpenArchive(); // already the archive itself: no second empty path
    EXPECT_EQ(id.GetArchivePaths().size(), 1u);

    id.RemoveLastArchivePath();
    EXPECT_EQ(ToStr(id), "file:///C:/x.zip");
    EXPECT_FALSE(id.HasArchivePath());
    EXPECT_EQ(id.GetKindFlags(), 4u);
    id.RemoveLastArchivePath(); // nothing left to remove
    EXPECT_EQ(ToStr(id), "file:///C:/x.zip");

    QoResourceIdentifier member = Id("C:\\x.zip|zip\\m.owl");
    member.OpenArchive();
    EXPECT_EQ(ToStr(member), "file:///C:/x.zip|zip/m.owl|zip");
    EXPECT_EQ(member.GetKindFlags(), 4u + 2u + 1u);

    QoResourceIdentifier nested = Id("C:\\a.zip|zip\\b.zip|zip\\c.owl");
    nested.RemoveLastArchivePath();
    EXPECT_EQ(ToStr(nested), "file:///C:/a.zip|zip/b.zip");
    EXPECT_EQ(nested.GetKindFlags(), 4u + 2u);
}

TEST(QoResourceIdentifier, ArchiveModeSwitchesTheArchivePathsOffAndOn)
{
    QoResourceIdentifier id = Id("/data/set.zip|zip/m.owl");
    id.SetArchivePathMode(false);
    EXPECT_EQ(ToStr(id), "file:///data/set.zip");
    EXPECT_EQ(id.GetKindFlags(), 4u);
    EXPECT_EQ(id.GetArchivePaths().size(), 1u) << "the list stays";
    EXPECT_TRUE(id == Id("/data/set.zip"));
    id.SetArchivePathMode(true);
    EXPECT_EQ(ToStr(id), "file:///data/set.zip|zip/m.owl");
    EXPECT_EQ(id.GetKindFlags(), 4u + 2u);

    id.ClearArchivePaths();
    EXPECT_EQ(ToStr(id), "file:///data/set.zip");
    EXPECT_TRUE(id.GetArchivePaths().empty());
    id.SetArchivePathMode(true);
    EXPECT_EQ(ToStr(id), "file:///data/set.zip|zip") << "archive mode without paths";
}

TEST(QoResourceIdentifier, ArchiveAncestry)
{
    struct Case
    {
        const char* archive;
        const char* other;
        bool direct;
        bool any;
    };
    const Case cases[] = {
        {"C:\\s.zip|zip", "C:\\s.zip|zip\\m.owl", true, true},
        {"C:\\s.zip", "C:\\s.zip|zip\\m.owl", true, true},
        {"FILE:///C:/s.zip|zip", "C:\\s.zip|zip\\m.owl", true, true},
        {"C:\\s.zip|zip", "C:\\s.zip|zip\\in.zip|zip\\m.owl", false, true},
        {"C:\\s.zip|zip\\in.zip|zip", "C:\\s.zip|zip\\in.zip|zip\\m.owl", true, true},
        {"C:\\s.zip|zip\\in.zip", "C:\\s.zip|zip\\in.zip|zip\\m.owl", true, true},
        {"C:\\s.zip|zip\\other.zip|zip", "C:\\s.zip|zip\\in.zip|zip\\m.owl", false, false},
        {"C:\\s.zip|zip\\IN.zip|zip", "C:\\s.zip|zip\\in.zip|zip\\m.owl", false, false},
        {"C:\\t.zip|zip", "C:\\s.zip|zip\\m.owl", false, false},
        {"C:\\s.zip|zip#f", "C:\\s.zip|zip\\m.owl", false, false},
        {"C:\\s.zip|zip\\m.owl", "C:\\s.zip|zip\\m.owl", false, false},
        {"C:\\s.zip|zip", "C:\\s.zip|zip", false, false},
        {"/data/s.zip|zip", "/data/s.zip|zip/d/m.owl", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.archive) + " over " + c.other);
        EXPECT_EQ(Id(c.archive).IsArchiveAncestorOf(Id(c.other), true), c.direct);
        EXPECT_EQ(Id(c.archive).IsArchiveAncestorOf(Id(c.other), false), c.any);
    }
    EXPECT_FALSE(QoResourceIdentifier().IsArchiveAncestorOf(Id("C:\\s.zip|zip\\m"), false));
    EXPECT_FALSE(Id("C:\\s.zip|zip").IsArchiveAncestorOf(QoResourceIdentifier(), false));
}

TEST(QoResourceIdentifier, RebasingMovesMembersIntoAnotherArchive)
{
    struct Case
    {
        const char* id;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\a.zip|zip\\x\\y.owl", "C:\\a.zip|zip", "C:\\b.zip|zip", "file:///C:/b.zip|zip/x/y.owl"},
        {"C:\\a.zip|zip\\x\\y.owl", "C:\\a.zip", "/data/b.zip", "file:///data/b.zip|zip/x/y.owl"},
        {"C:\\o.zip|zip\\in.zip|zip\\m.owl", "C:\\o.zip|zip\\in.zip|zip", "C:\\new.zip|zip",
         "file:///C:/new.zip|zip/m.owl"},
        {"C:\\a.zip|zip\\x\\y.owl", "C:\\a.zip|zip", "C:\\o.zip|zip\\a.zip|zip",
         "file:///C:/o.zip|zip/a.zip|zip/x/y.owl"},
        {"C:\\a.zip|zip", "C:\\a.zip|zip", "http://h/b.zip?v=2|zip", "http://h/b.zip?v=2|zip"},
        {"C:\\a.zip", "C:\\a.zip", "C:\\b.zip", "file:///C:/b.zip"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        QoResourceIdentifier id = Id(c.id);
        id.RebaseArchivePath(Id(c.from), Id(c.to));
        EXPECT_EQ(ToStr(id), c.expected);
        EXPECT_TRUE(id == Id(c.expected));
        EXPECT_EQ(id.GetKindFlags(), Id(c.expected).GetKindFlags());
        EXPECT_EQ(Str(id.GetPointer()->rawText), "");
    }
    QoResourceIdentifier id = Id("C:\\a.zip|zip\\m");
    id.RebaseArchivePath(QoResourceIdentifier(), Id("C:\\b.zip|zip"));
    EXPECT_EQ(ToStr(id), "file:///C:/a.zip|zip/m");
    id.RebaseArchivePath(Id("C:\\a.zip|zip"), QoResourceIdentifier());
    EXPECT_EQ(ToStr(id), "file:///C:/a.zip|zip/m");
}
