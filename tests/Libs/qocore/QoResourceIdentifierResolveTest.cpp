#include "Libs/qocore/QoResourceIdentifier.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Libs/qocore/ResourceIdentifierTestSupport.h"

using namespace ridtest;

namespace
{
struct Resolved
{
    int error;
    std::string text;
    unsigned long long parseFlags;
    unsigned kind;
};

Resolved ResolveText(const char* base, const char* reference, bool translateAliases = true)
{
    QoResourceIdentifier id = Id(base);
    unsigned long long flags = 0;
    const int error = id.Resolve(Id(reference), &flags, translateAliases);
    return {error, ToStr(id), flags, id.GetKindFlags()};
}
} // namespace

// RFC 3986, section 5.4, with the base "http://a/b/c/d;p?q". Rows where this resolver keeps the older
// rules of RFC 2396 (or its own) give both results and name the difference.
TEST(QoResourceIdentifierResolve, Rfc3986Examples)
{
    struct Case
    {
        const char* reference;
        const char* rfc3986;
        const char* ours; // null: the same as RFC 3986
        const char* difference;
        unsigned long long parseFlags;
    };
    const Case cases[] = {
        // 5.4.1 normal examples
        {"g:h", "g:h", nullptr, "", 0},
        {"g", "http://a/b/c/g", nullptr, "", 0},
        {"./g", "http://a/b/c/g", nullptr, "", 0},
        {"g/", "http://a/b/c/g/", nullptr, "", 0},
        {"/g", "http://a/g", nullptr, "", 0},
        {"//g", "http://g", "http://g/", "the empty path after an authority becomes \"/\"", 0},
        {"?y", "http://a/b/c/d;p?y", "http://a/b/c/?y",
         "RFC 2396: a query-only reference merges an empty path, dropping the last segment", 0},
        {"g?y", "http://a/b/c/g?y", nullptr, "", 0},
        {"#s", "http://a/b/c/d;p?q#s", "http://a/b/c/d;p#s",
         "RFC 2396 (\"current document\"): the base's query is dropped", 0},
        {"g#s", "http://a/b/c/g#s", nullptr, "", 0},
        {"g?y#s", "http://a/b/c/g?y#s", nullptr, "", 0},
        {";x", "http://a/b/c/;x", nullptr, "", 0},
        {"g;x", "http://a/b/c/g;x", nullptr, "", 0},
        {"g;x?y#s", "http://a/b/c/g;x?y#s", nullptr, "", 0},
        {"", "http://a/b/c/d;p?q", "http://a/b/c/d;p",
         "RFC 2396 (\"current document\"): the base's query is dropped", 0},
        {".", "http://a/b/c/", nullptr, "", 0},
        {"./", "http://a/b/c/", nullptr, "", 0},
        {"..", "http://a/b/", nullptr, "", 0},
        {"../", "http://a/b/", nullptr, "", 0},
        {"../g", "http://a/b/g", nullptr, "", 0},
        {"../..", "http://a/", nullptr, "", 0},
        {"../../", "http://a/", nullptr, "", 0},
        {"../../g", "http://a/g", nullptr, "", 0},
        // 5.4.2 abnormal examples
        {"../../../g", "http://a/g", nullptr, "", 1},
        {"../../../../g", "http://a/g", nullptr, "", 1},
        {"/./g", "http://a/g", nullptr, "", 0},
        {"/../g", "http://a/g", nullptr, "", 1},
        {"g.", "http://a/b/c/g.", nullptr, "", 0},
        {".g", "http://a/b/c/.g", nullptr, "", 0},
        {"g..", "http://a/b/c/g..", nullptr, "", 0},
        {"..g", "http://a/b/c/..g", nullptr, "", 0},
        {"./../g", "http://a/b/g", nullptr, "", 0},
        {"./g/.", "http://a/b/c/g/", nullptr, "", 0},
        {"g/./h", "http://a/b/c/g/h", nullptr, "", 0},
        {"g/../h", "http://a/b/c/h", nullptr, "", 0},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y", nullptr, "", 0},
        {"g;x=1/../y", "http://a/b/c/y", nullptr, "", 0},
        {"g?y/./x", "http://a/b/c/g?y/./x", nullptr, "", 0},
        {"g?y/../x", "http://a/b/c/g?y/../x", nullptr, "", 0},
        {"g#s/./x", "http://a/b/c/g#s/./x", nullptr, "", 0},
        {"g#s/../x", "http://a/b/c/g#s/../x", nullptr, "", 0},
        {"http:g", "http:g", nullptr, "", 0}, // the strict reading
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("reference '") + c.reference + "' " + c.difference);
        const Resolved r = ResolveText("http://a/b/c/d;p?q", c.reference);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.text, c.ours ? c.ours : c.rfc3986);
        EXPECT_EQ(r.parseFlags, c.parseFlags);
    }
}

TEST(QoResourceIdentifierResolve, LocalArchiveAndOpaqueBases)
{
    struct Case
    {
        const char* base;
        const char* reference;
        int error;
        const char* expected; // the base's text afterwards
        unsigned long long parseFlags;
        unsigned kind;
    };
    const Case cases[] = {
        // Windows and POSIX local paths
        {"file:///C:/dir/a.owl", "/x.owl", 0, "file:///C:/x.owl", 0, 4},
        {"C:\\dir\\a.owl", "sub/b.owl", 0, "file:///C:/dir/sub/b.owl", 0, 4},
        {"C:\\dir\\a.owl", "../../../x.owl", 0, "file:///x.owl", 1, 4},
        {"\\\\srv\\share\\a.rdf", "/x.rdf", 0, "file://srv/x.rdf", 0, 4},
        {"/home/u/a.owl", "b.owl", 0, "file:///home/u/b.owl", 0, 4},
        {"/home/u/a.owl", "/etc/x.owl", 0, "file:///etc/x.owl", 0, 4},
        {"/home/u/a.owl", "../v/c.owl#k", 0, "file:///home/v/c.owl#k", 0, 4},
        {"/home/u/a.owl", "C:\\other\\x.owl", 0, "file:///C:/other/x.owl", 0, 4},
        // inside archives
        {"file:///C:/set.zip|zip/ont/a.owl", "b.owl", 0, "file:///C:/set.zip|zip/ont/b.owl", 0, 4 + 2},
        {"file:///C:/set.zip|zip/ont/a.owl", "/top.owl", 0, "file:///C:/set.zip|zip/top.owl", 0, 4 + 2},
        {"file:///C:/set.zip|zip/ont/a.owl", "../../x.owl", 0, "file:///C:/set.zip|zip/x.owl", 2, 4 + 2},
        {"file:///C:/set.zip|zip/ont/a.owl", "/../x.owl", 0, "file:///C:/set.zip|zip/x.owl", 2, 4 + 2},
        {"file:///C:/set.zip|zip/ont/a.owl", "inner.zip|zip/m.owl", 0,
         "file:///C:/set.zip|zip/ont/inner.zip|zip/m.owl", 0, 4 + 2},
        {"file:///C:/set.zip|zip/ont/a.owl", "inner.zip|zip", 0, "file:///C:/set.zip|zip/ont/inner.zip|zip",
         0, 4 + 2 + 1},
        {"/data/set.zip|zip/ont/a.owl", "b.owl#k", 0, "file:///data/set.zip|zip/ont/b.owl#k", 0, 4 + 2},
        {"file:///C:/set.zip|zip", "m.owl", 0, "file:///C:/set.zip|zip/m.owl", 0, 4 + 2},
        {"file:///C:/a.owl", "set.zip|zip/m.owl", 0, "file:///C:/set.zip|zip/m.owl", 0, 4 + 2},
        {"http://h/s.zip?v=1|zip/a.owl", "b.owl", 0, "http://h/s.zip?v=1|zip/b.owl", 0, 8 + 2},
        {"http://h/s.zip?v=1|zip/a.owl", "#f", 0, "http://h/s.zip?v=1|zip/a.owl#f", 0, 8 + 2},
        {"http://h/s.zip?v=1|zip/a.owl", "//g/x.owl", 0, "http://g/x.owl", 0, 8},
        {"http://a/b/c/d;p?q", "|zip/x#f", 0, "http://a/b/c/d;p#f", 0, 8},
        // other servers and schemes
        {"http://a/b/c/d;p?q", "//g/x", 0, "http://g/x", 0, 8},
        {"http://a/b/c/d;p?q", "//g/./y/../x?z", 0, "http://g/x?z", 0, 8},
        {"http://a/b/c/d;p?q", "https:x", 0, "https:x", 0, 0},
        {"http://a/b/c/d;p?q", "/a%20b.owl", 0, "http://a/a%20b.owl", 0, 8},
        {"http://a/b/c/d;p?q", "/g?y#s", 0, "http://a/g?y#s", 0, 8},
        {"http://a/b/c/d;p?q", "/a b.owl", 0, "http://a/a%20b.owl", 0, 8},
        {"http://a/b/c/d;p?q", "\\\\srv\\share\\x", 0, "file://srv/share/x", 0, 4},
        {"ftp://u:p@h/d/a.owl", "b.owl", 0, "ftp://u:p@h/d/b.owl", 0, 32},
        {"urn:x", "#f", 0, "urn:x#f", 0, 128},
        {"morvane://ystream/XMLSchema.xsd", "xml.xsd", 0, "morvane://ystream/xml.xsd", 0, 64},
        // errors leave what was already taken over
        {"rel/x", "b", 6, "rel/x", 0, 0},
        {"urn:x", "b", 7, "urn:x", 0, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
        const Resolved r = ResolveText(c.base, c.reference);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.text, c.expected);
        EXPECT_EQ(r.parseFlags, c.parseFlags);
        EXPECT_EQ(r.kind, c.kind);
    }
}

TEST(QoResourceIdentifierResolve, NullBaseAndNullReference)
{
    QoResourceIdentifier base;
    EXPECT_EQ(base.Resolve(QoResourceIdentifier()), 0);
    EXPECT_FALSE(base.IsNull());
    EXPECT_TRUE(base.IsValid());
    EXPECT_EQ(ToStr(base), "");

    QoResourceIdentifier fromNull;
    EXPECT_EQ(fromNull.Resolve(Id("http://h/a?q#f")), 0);
    EXPECT_EQ(ToStr(fromNull), "http://h/a?q#f");

    QoResourceIdentifier plain = Id("http://h/a?q#f");
    EXPECT_EQ(plain.Resolve(QoResourceIdentifier()), 0);
    EXPECT_EQ(ToStr(plain), "http://h/a");

    QoResourceIdentifier archive = Id("http://h/s.zip?v|zip/m#f");
    EXPECT_EQ(archive.Resolve(QoResourceIdentifier()), 0);
    EXPECT_EQ(ToStr(archive), "http://h/s.zip?v|zip/m") << "an archive location keeps its query";
}

TEST(QoResourceIdentifierResolve, ResolvingLeavesTheReferenceAndSharedCopiesAlone)
{
    const QoResourceIdentifier reference = Id("../x.owl");
    QoResourceIdentifier base = Id("http://h/a/b/c.owl");
    const QoResourceIdentifier keep(base);
    EXPECT_EQ(base.Resolve(reference), 0);
    EXPECT_EQ(ToStr(base), "http://h/a/x.owl");
    EXPECT_EQ(ToStr(keep), "http://h/a/b/c.owl");
    EXPECT_EQ(ToStr(reference), "../x.owl");

    // An identifier resolved against itself.
    QoResourceIdentifier self = Id("http://h/a/b.owl");
    EXPECT_EQ(self.Resolve(self), 0);
    EXPECT_EQ(ToStr(self), "http://h/a/b.owl");
}

TEST(QoResourceIdentifierResolve, GlobalResourceBasesAreTranslatedByTheApplication)
{
    const char* alias = "morvane://file_resource/myalias";
    // Without an application, or when asked not to, the alias stays the base.
    EXPECT_EQ(ResolveText(alias, "x.owl").text, "morvane://file_resource/x.owl");
    {
        FakeApplication application;
        application.aliases[alias] = "file:///data/real/base.owl";
        EXPECT_EQ(ResolveText(alias, "x.owl", false).text, "morvane://file_resource/x.owl");
        EXPECT_TRUE(application.resolveCalls.empty());

        const Resolved r = ResolveText(alias, "x.owl");
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.text, "file:///data/real/x.owl");
        EXPECT_EQ(r.kind, 4u);
        ASSERT_EQ(application.resolveCalls.size(), 1u);
        EXPECT_EQ(application.resolveCalls[0], alias);

        // A reference that is itself a rooted location bypasses the translation.
        EXPECT_EQ(ResolveText(alias, "http://x/y").text, "http://x/y");
        EXPECT_EQ(application.resolveCalls.size(), 1u);
        // A rooted path written with '/' is a reference, so the translated base decides.
        EXPECT_EQ(ResolveText(alias, "/etc/x.owl").text, "file:///etc/x.owl");

        application.aliases[alias] = "a b";
        const Resolved bad = ResolveText(alias, "x.owl");
        EXPECT_EQ(bad.error, 8);
        EXPECT_EQ(bad.text, "a b");
    }
    EXPECT_EQ(QoApplicationLocationServices::GetCurrent(), nullptr);
}

// --- ResolveURI ---

TEST(QoResourceIdentifierResolve, ResolveURIFallsBackOnEveryFailure)
{
    struct Case
    {
        const char* base; // null: none
        const char* reference;
        const char* fallback;
        const char* secondBase;
        int escapeMode;
        bool asFilePath;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h/d/a.owl", "b.owl", "FB", nullptr, 0, false, "http://h/d/b.owl"},
        {"http://h/d/a.owl", "a b.owl", "FB", nullptr, 0, false, "http://h/d/a%20b.owl"},
        {"http://h/d/a.owl", "a b.owl", "FB", nullptr, 2, false, "FB"},
        {"http://h/d/a.owl", "a%20b.owl", "FB", nullptr, 0, false, "http://h/d/a%20b.owl"},
        {"http://h/d/a.owl", "a%20b.owl", "FB", nullptr, 1, false, "http://h/d/a%2520b.owl"},
        {"http://h/d/a.owl", "a%2x.owl", "FB", nullptr, 2, false, "FB"},
        {"http://h/d/a.owl", nullptr, "FB", nullptr, 0, false, "http://h/d/a.owl"},
        {"http://h/d/a.owl", "", "FB", nullptr, 0, false, "http://h/d/a.owl"},
        {"urn:a", "b", "FB", nullptr, 0, false, "FB"},
        {"urn:a", "#f", "FB", nullptr, 0, false, "urn:a#f"},
        {"rel/x", "b", "FB", nullptr, 0, false, "FB"},
        {"rel/x", "http://h/b", "FB", nullptr, 0, false, "http://h/b"},
        {"rel/x", "b", "FB", "http://h/d/a.owl", 0, false, "http://h/d/b"},
        {"a b", "b", "FB", "http://h/d/", 0, false, "http://h/d/b"},
        {"a b", "b", "FB", nullptr, 0, false, "FB"},
        {"a b", "b", "FB", "x y", 0, false, "FB"},
        {nullptr, "b", "FB", "http://h/d/", 0, false, "http://h/d/b"},
        {nullptr, "b", "FB", nullptr, 0, false, "FB"},
        {nullptr, "b", nullptr, nullptr, 0, false, ""},
        {"C:\\dir\\a.owl", "sub\\x y.owl", "FB", nullptr, 0, true, "C:\\dir\\sub\\x y.owl"},
        {"C:\\dir\\a.owl", "sub/x.owl", "FB", nullptr, 0, false, "file:///C:/dir/sub/x.owl"},
        {"/home/u/a.owl", "x y.owl", "FB", nullptr, 0, true, "/home/u/x y.owl"},
        {"/home/u/a.owl", "../x.owl", "FB", nullptr, 0, false, "file:///home/x.owl"},
        {"/home/u/s.zip|zip/a.owl", "b.owl", "FB", nullptr, 0, true, "/home/u/s.zip|zip/b.owl"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.base ? c.base : "(null)") + " + " +
                     (c.reference ? c.reference : "(null)"));
        const QoString base = U(c.base), reference = U(c.reference), fallback = U(c.fallback),
                       second = U(c.secondBase);
        const QoString out =
            ResolveURI(c.base ? base.c_str() : nullptr, c.reference ? reference.c_str() : nullptr,
                       c.fallback ? fallback.c_str() : nullptr, c.secondBase ? second.c_str() : nullptr,
                       c.escapeMode, c.asFilePath);
        EXPECT_EQ(Str(out), c.expected);
    }
}

TEST(QoResourceIdentifierResolve, ResolveURITranslatesGlobalResourceBases)
{
    FakeApplication application;
    application.aliases["morvane://file_resource/a"] = "/data/real/a.owl";
    EXPECT_EQ(Str(ResolveURI(u"morvane://file_resource/a", u"b.owl", u"FB", nullptr, 0, true)),
              "/data/real/b.owl");
}

// --- relative forms ---

TEST(QoResourceIdentifierResolve, MakeRelativeToGivesTheShortestReferenceThatResolvesBack)
{
    struct Case
    {
        const char* id;
        const char* base;
        bool omitSameName;
        const char* expected; // the identifier's text afterwards; equal to id when unchanged
    };
    const Case cases[] = {
        {"http://h/a/b.owl", "http://h/a/x/y.owl", false, "../b.owl"},
        {"http://h/a/x/z.owl", "http://h/a/x/y.owl", false, "z.owl"},
        {"http://h/a/x/y.owl#k", "http://h/a/x/y.owl", false, "#k"},
        // a query-only reference would lose the file name: "?q" resolves to "http://h/a/x/?q"
        {"http://h/a/x/y.owl?q", "http://h/a/x/y.owl", false, "y.owl?q"},
        {"http://h/a/x/y.owl?q", "http://h/a/x/y.owl", true, "y.owl?q"},
        {"http://h/a/x/y.owl?q#k", "http://h/a/x/y.owl?p", false, "y.owl?q#k"},
        {"http://h/a/x/y.owl#k", "http://h/a/x/y.owl?p", false, "#k"},
        {"http://h/a/x/y.owl", "http://h/a/x/y.owl", false, "y.owl"},
        {"http://h/a/x/y.owl", "http://h/a/x/y.owl", true, ""},
        {"http://h/a/", "http://h/a/x/y.owl", false, "../"},
        {"http://h/a/", "http://h/a/", false, "./"},
        {"http://h/a/b/c.owl", "http://h/a/", false, "b/c.owl"},
        {"http://h/x.owl", "http://h/a/b/c/d.owl", false, "../../../x.owl"},
        {"http://h/a/x.owl?v=2", "http://h/a/b/y.owl", false, "../x.owl?v=2"},
        {"http://h/a/b/../c.owl", "http://h/a/x.owl", false, "c.owl"},
        {"file:///C:/dir/a.owl", "file:///C:/dir/sub/b.owl", false, "../a.owl"},
        {"/home/u/a/x.owl", "/home/u/b/y.owl", false, "../a/x.owl"},
        {"/a/x.owl", "/b/y.owl", false, "../a/x.owl"},
        {"/home/u/s.owl", "/home/u/a.owl", false, "s.owl"},
        // an empty result would name the base document, not its folder
        {"http://h/a/", "http://h/a/y.owl", false, "./"},
        // a ':' in the first segment would read as a scheme
        {"http://h/d/a:b.owl", "http://h/d/x.owl", false, "./a:b.owl"},
        // left unchanged
        {"file:///D:/x.owl", "file:///C:/y.owl", false, "file:///D:/x.owl"},
        {"file:///C:/x.owl", "/home/y.owl", false, "file:///C:/x.owl"},
        {"file://srv/a/x.owl", "file://SRV/a/y.owl", false, "file://srv/a/x.owl"},
        {"http://h/a/x.owl", "https://h/a/y.owl", false, "http://h/a/x.owl"},
        {"http://h/a/x.owl", "HTTP://h/a/y.owl", false, "http://h/a/x.owl"},
        {"http://h/a/x.owl", "http://g/a/y.owl", false, "http://h/a/x.owl"},
        {"C:\\s.zip|zip\\x.owl", "C:\\s.zip|zip\\y.owl", false, "file:///C:/s.zip|zip/x.owl"},
        {"C:\\x.owl", "C:\\s.zip|zip\\y.owl", false, "file:///C:/x.owl"},
        {"urn:a", "urn:b", false, "urn:a"},
        {"rel/x.owl", "http://h/y.owl", false, "rel/x.owl"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " against " + c.base);
        QoResourceIdentifier id = Id(c.id);
        const QoResourceIdentifier base = Id(c.base);
        id.MakeRelativeTo(base, c.omitSameName);
        EXPECT_EQ(ToStr(id), c.expected);
        EXPECT_EQ(Str(id.GetPointer()->rawText), c.id) << "the raw text stays";
        if (ToStr(id) == ToStr(Id(c.id)) || (c.omitSameName && c.expected[0] == 0))
            continue;
        // The relative form resolves back to the location it came from.
        EXPECT_EQ(id.GetKindFlags(), 0u);
        QoResourceIdentifier back = base;
        ASSERT_EQ(back.Resolve(Id(c.expected)), 0);
        EXPECT_TRUE(back == Id(c.id)) << ToStr(back);
    }
    QoResourceIdentifier null;
    null.MakeRelativeTo(Id("http://h/a"), false);
    EXPECT_TRUE(null.IsNull());
}
