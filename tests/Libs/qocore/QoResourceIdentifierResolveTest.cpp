/*
 * Resolves references against base identifiers and compares the text, error code, parse flags and
 * kind that the base ends up with. Resolution works in place, so a helper parses both texts,
 * resolves, and then reads all results from the changed base; table-driven tests feed it rows of
 * inputs and expected values. One group of rows is also put to Python's urljoin through a child
 * process and a pair of temporary files. Later tests cover alias translation by a fake
 * application, the ResolveURI wrapper with its fallbacks, and the reverse step, where a location
 * is made relative and must resolve back to where it started.
 */
#include "Libs/qocore/QoResourceIdentifier.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/Libs/qocore/ResourceIdentifierTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

using namespace ridtest;

namespace
{
// Result of one resolution, gathered so that a test can check the pieces separately. On failure
// the text and kind are still filled in and describe whatever the base holds at that point.
struct Resolved
{
    // 0 on success. The rows below expect 6 for a relative base that gets a relative reference, 7
    // for an opaque base such as "urn:x" that gets a path, and 8 when an alias translates to a
    // text that does not parse.
    int error;
    std::string text;
    // The tables expect 1 when ".." tries to climb above the root of a plain location and 2 when
    // it tries to leave the root of an archive. Neither counts as an error: the surplus ".." is
    // dropped and the return code stays 0.
    unsigned long long parseFlags;
    unsigned kind;
};

// Parses both texts with Id, resolves the reference against the base and returns the state of the
// base afterwards. Passing false for translateAliases keeps a running application from being asked
// to translate the base.
Resolved ResolveText(const char* base, const char* reference, bool translateAliases = true)
{
    QoResourceIdentifier id = Id(base);
    unsigned long long flags = 0;
    // Resolve overwrites id, so the text and the kind in the return statement describe the result
    // and no longer the base that was passed in. It has to run in a statement of its own before
    // they are read.
    const int error = id.Resolve(Id(reference), &flags, translateAliases);
    return {error, ToStr(id), flags, id.GetKindFlags()};
}

std::string HexOfBytes(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: where char is signed, the byte 0xc3 would be negative, and the
    // shift below would index before the start of digits.
    for (const unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Undoes HexOfBytes, two digits at a time: "c3a9" gives the bytes 0xc3 and 0xa9. An empty line
// gives an empty string, an odd last digit is ignored, and a pair such as "zz" makes std::stoi
// throw, which fails the test.
std::string BytesOfHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// RFC 3986, section 5.4, with the base "http://a/b/c/d;p?q".
struct Rfc3986Example
{
    const char* reference;
    // Serves two tests: it is compared with our own result and, where pythonDeparture is null,
    // with the answer of urljoin.
    const char* expected;
    // 1 on the rows that climb too far. With "../../../g" the folder "/b/c/" is used up by the
    // first two steps, so the third has nothing left to remove.
    unsigned long long parseFlags;
    // A reason here takes the row out of the comparison with Python. The code tests it for null
    // and does not print it, so the text is there for the reader of the table.
    const char* pythonDeparture; // null: urljoin gives the same
};
// The reference replaces what follows the last '/' of the base path "/b/c/d;p", and dot segments
// are removed afterwards: "../g" becomes "/b/c/../g" and then "/b/g". Dots in a query or fragment
// are ordinary characters, as the rows "g?y/../x" and "g#s/../x" show.
const Rfc3986Example kRfc3986Examples[] = {
    // 5.4.1 normal examples
    {"g:h", "g:h", 0, nullptr},
    {"g", "http://a/b/c/g", 0, nullptr},
    {"./g", "http://a/b/c/g", 0, nullptr},
    {"g/", "http://a/b/c/g/", 0, nullptr},
    {"/g", "http://a/g", 0, nullptr},
    {"//g", "http://g", 0, nullptr},
    {"?y", "http://a/b/c/d;p?y", 0, nullptr},
    {"g?y", "http://a/b/c/g?y", 0, nullptr},
    {"#s", "http://a/b/c/d;p?q#s", 0, nullptr},
    {"g#s", "http://a/b/c/g#s", 0, nullptr},
    {"g?y#s", "http://a/b/c/g?y#s", 0, nullptr},
    {";x", "http://a/b/c/;x", 0, nullptr},
    {"g;x", "http://a/b/c/g;x", 0, nullptr},
    {"g;x?y#s", "http://a/b/c/g;x?y#s", 0, nullptr},
    {"", "http://a/b/c/d;p?q", 0, nullptr},
    {".", "http://a/b/c/", 0, nullptr},
    {"./", "http://a/b/c/", 0, nullptr},
    {"..", "http://a/b/", 0, nullptr},
    {"../", "http://a/b/", 0, nullptr},
    {"../g", "http://a/b/g", 0, nullptr},
    {"../..", "http://a/", 0, nullptr},
    {"../../", "http://a/", 0, nullptr},
    {"../../g", "http://a/g", 0, nullptr},
    // 5.4.2 abnormal examples
    {"../../../g", "http://a/g", 1, nullptr},
    {"../../../../g", "http://a/g", 1, nullptr},
    {"/./g", "http://a/g", 0, nullptr},
    {"/../g", "http://a/g", 1, nullptr},
    {"g.", "http://a/b/c/g.", 0, nullptr},
    {".g", "http://a/b/c/.g", 0, nullptr},
    {"g..", "http://a/b/c/g..", 0, nullptr},
    {"..g", "http://a/b/c/..g", 0, nullptr},
    {"./../g", "http://a/b/g", 0, nullptr},
    {"./g/.", "http://a/b/c/g/", 0, nullptr},
    {"g/./h", "http://a/b/c/g/h", 0, nullptr},
    {"g/../h", "http://a/b/c/h", 0, nullptr},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y", 0, nullptr},
    {"g;x=1/../y", "http://a/b/c/y", 0, nullptr},
    {"g?y/./x", "http://a/b/c/g?y/./x", 0, nullptr},
    {"g?y/../x", "http://a/b/c/g?y/../x", 0, nullptr},
    {"g#s/./x", "http://a/b/c/g#s/./x", 0, nullptr},
    {"g#s/../x", "http://a/b/c/g#s/../x", 0, nullptr},
    {"http:g", "http:g", 0, "urljoin takes the lenient reading (\"http://a/b/c/g\")"},
};

// Bases of other shapes: with a query, without a path, outside ASCII, opaque.
struct ShapeCase
{
    const char* base;
    const char* reference;
    // With a value other than 0 the row also states that the base keeps its text.
    int error;
    const char* expected; // the base's text afterwards
    // Has the same role as in Rfc3986Example: null sends the row to urljoin as well. A row with an
    // error needs a reason here, because the comparison with Python looks at texts and knows no
    // error codes.
    const char* pythonDeparture;
};
const ShapeCase kShapeCases[] = {
    {"http://a.example/dir/../doc?q=1", "#a", 0, "http://a.example/doc?q=1#a",
     "urljoin keeps the base's dot segments; ours are removed as the base is read"},
    {"http://a.example/doc?q=1", "#a", 0, "http://a.example/doc?q=1#a", nullptr},
    {"http://a.example/doc?q=1#old", "#a", 0, "http://a.example/doc?q=1#a", nullptr},
    {"http://a.example/doc?q=1", "", 0, "http://a.example/doc?q=1", nullptr},
    {"http://a.example/doc?q=1", "?r#a", 0, "http://a.example/doc?r#a", nullptr},
    {"http://a.example/doc?q=1", "b", 0, "http://a.example/b", nullptr},
    // An empty path stays empty unless the reference brings a path ("/" + its path).
    {"http://a.example", "#a", 0, "http://a.example#a", nullptr},
    {"http://a.example", "", 0, "http://a.example", nullptr},
    {"http://a.example", "?y", 0, "http://a.example?y", nullptr},
    {"http://a.example?q", "#a", 0, "http://a.example?q#a", nullptr},
    {"http://a.example#old", "#a", 0, "http://a.example#a", nullptr},
    {"http://a.example", "b", 0, "http://a.example/b", nullptr},
    {"http://a.example", "./b/../c", 0, "http://a.example/c", nullptr},
    {"http://a.example", "/b", 0, "http://a.example/b", nullptr},
    {"http://a.example/", "#a", 0, "http://a.example/#a", nullptr},
    {"http://a/b/c/d;p?q", "//g#s", 0, "http://g#s", nullptr},
    {"http://a/b/c/d;p?q", "//g?y", 0, "http://g?y", nullptr},
    {"http://a/b/c/d;p?q", "//g/", 0, "http://g/", nullptr},
    // IRIs
    {"http://\u4f8b\u3048.example/\u00e4/doc", "#a", 0, "http://\u4f8b\u3048.example/\u00e4/doc#a", nullptr},
    {"http://\u4f8b\u3048.example/\u00e4/doc", "b", 0, "http://\u4f8b\u3048.example/\u00e4/b", nullptr},
    {"http://\u4f8b\u3048.example/\u00e4/doc", "../x?y", 0, "http://\u4f8b\u3048.example/x?y", nullptr},
    {"http://a.example/d\u00e9j\u00e0/?\u00e9#\u00e9", "#a", 0, "http://a.example/d\u00e9j\u00e0/?\u00e9#a",
     nullptr},
    {"http://a.example/\U0001d11e/doc", "x", 0, "http://a.example/\U0001d11e/x", nullptr},
    {"http://a.example/d\u00e9j\u00e0/", "http://b.example/\u00fc", 0, "http://b.example/\u00fc", nullptr},
    // Opaque bases take fragments and empty references, nothing with a path.
    {"urn:isbn:0451450523", "#a", 0, "urn:isbn:0451450523#a", "urljoin resolves only the schemes it lists"},
    {"urn:isbn:0451450523", "", 0, "urn:isbn:0451450523", nullptr},
    {"urn:isbn:0451450523", "b", 7, "urn:isbn:0451450523", "urljoin resolves only the schemes it lists"},
};
} // namespace

// Runs the examples through our own resolver, including the parse flags.
// ResolutionAgreesWithPython relies on this test, since it takes the expected texts of these rows
// as our answers without resolving them again.
TEST(QoResourceIdentifierResolve, Rfc3986Examples)
{
    for (const Rfc3986Example& c : kRfc3986Examples)
    {
        // The checks in the loop are shared by all rows, so the trace is what tells which
        // reference failed.
        SCOPED_TRACE(std::string("reference '") + c.reference + "'");
        const Resolved r = ResolveText("http://a/b/c/d;p?q", c.reference);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.text, c.expected);
        EXPECT_EQ(r.parseFlags, c.parseFlags);
    }
}

// Checks error and text. Flags and kinds are not part of these rows; LocalArchiveAndOpaqueBases
// covers them for bases of many kinds.
TEST(QoResourceIdentifierResolve, BasesWithQueriesEmptyPathsAndIRIs)
{
    for (const ShapeCase& c : kShapeCases)
    {
        SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
        const Resolved r = ResolveText(c.base, c.reference);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.text, c.expected);
    }
}

// A base written without a path keeps none through same-document references, yet serves as "/" to
// every other use and comparison; the next reference with a path merges as usual.
TEST(QoResourceIdentifierResolve, AnEmptyPathStaysEmptyOnlyInTheText)
{
    // Parsing alone gives the text a trailing '/'. The root disappears from the text once a
    // reference without a path has been resolved, which is why the two checks around the first
    // Resolve differ.
    QoResourceIdentifier id = Id("http://a.example");
    EXPECT_EQ(ToStr(id), "http://a.example/") << "a parsed location keeps its written root";
    ASSERT_EQ(id.Resolve(Id("#a")), 0);
    EXPECT_EQ(ToStr(id), "http://a.example#a");
    // Equality treats the missing path as "/", so the two spellings name one location although
    // their texts differ.
    EXPECT_TRUE(id == Id("http://a.example/#a"));
    EXPECT_TRUE(id.HasRootedPath());
    QoString io;
    // The location used for input and output is written with its root and without the fragment,
    // unlike the text of the identifier.
    id.GetIOLocation(io);
    EXPECT_EQ(Str(io), "http://a.example/");
    QoString host, path, user, password;
    unsigned short port = 0;
    // The return value is the same 8 that the tables below expect as the kind of an http location.
    // The path comes back as "/" although the text shows none.
    EXPECT_EQ(id.GetServerParts(host, port, path, user, password), 8u);
    EXPECT_EQ(Str(path), "/");

    // The chain continues on a copy, so that the last check can show that id did not change along
    // with it.
    QoResourceIdentifier again = id;
    ASSERT_EQ(again.Resolve(Id("?y#b")), 0);
    EXPECT_EQ(ToStr(again), "http://a.example?y#b");
    ASSERT_EQ(again.Resolve(Id("c")), 0);
    EXPECT_EQ(ToStr(again), "http://a.example/c");
    ASSERT_EQ(again.Resolve(Id("#d")), 0);
    EXPECT_EQ(ToStr(again), "http://a.example/c#d") << "a merged path is written";
    EXPECT_EQ(ToStr(id), "http://a.example#a") << "the copy is left alone";

    // The relative form of a location against such a base still resolves back.
    QoResourceIdentifier relative = Id("http://a.example/x#k");
    // The fragment and the empty path of the base must not disturb the result: the folder of the
    // base counts as "/", which leaves "x#k" of "/x#k". Resolving that against the same base has
    // to restore the '/'.
    relative.MakeRelativeTo(id, false);
    EXPECT_EQ(ToStr(relative), "x#k");
    QoResourceIdentifier back = id;
    ASSERT_EQ(back.Resolve(relative), 0);
    EXPECT_EQ(ToStr(back), "http://a.example/x#k");
}

// A text with a scheme may hold characters past ASCII (an IRI); a relative text is still refused, so
// that callers that escape a refused reference keep doing so.
TEST(QoResourceIdentifierResolve, IRITextsParseWithASchemeOnly)
{
    struct Case
    {
        // UTF-16 rather than UTF-8, because some rows hold a lone surrogate, which has no valid
        // UTF-8 form.
        std::u16string text;
        // 0 when the text is accepted, 1 for a character that may not stand there, 2 for a '%'
        // without two hex digits after it.
        int error;
    };
    const Case cases[] = {
        {u"http://\u4f8b\u3048.example/\u00e4/doc", 0},
        {u"http://a.example/\U0001d11e?\u00e9#\u00e9", 0},
        {u"urn:\u00e9", 0},
        {u"\u00e4/doc", 1},
        {u"x:\u00e4", 1}, // a one-letter scheme may be a drive
        {u"http://a.example/\u00e4 b", 1},
        {u"http://a.example/%\u00e4", 2},
        {u"http://a.example/%4\u00e4", 2},
        {u"http://a.example/%41\u00e4", 0},
        {u"http://a.example/\xd800x", 1}, // a lone surrogate
        {u"http://a.example/\xdc00", 1},
        {u"http://a.example/\ufdd0", 1}, // not a character
        {u"http://a.example/\u0085", 1}, // a control
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Str(c.text.c_str()));
        // Starts at a value that no row expects, so a constructor that left the variable unwritten
        // would fail the check.
        int error = -1;
        const QoResourceIdentifier id(c.text.c_str(), &error);
        EXPECT_EQ(error, c.error);
        if (c.error == 0)
        {
            // An accepted text must come back unit for unit, without escaping. The comparison
            // stays in UTF-16, so no conversion can hide a difference.
            QoString out;
            id.ToString(out);
            EXPECT_EQ(out.View(), c.text);
        }
    }
}

// urljoin follows RFC 3986 for the schemes it lists; where it departs, the row says why.
TEST(QoResourceIdentifierResolve, ResolutionAgreesWithPython)
{
    const char* python = "/usr/bin/python3";
    const std::string script = std::string(QO_SOURCE_DIR) + "/tests/Libs/qocore/urljoin_peer.py";
    // Without the interpreter there is nothing to compare with, so the test ends here, before it
    // creates files or starts a process.
    if (access(python, X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "/usr/bin/python3 is not installed: no peer for resolution";
    // rows and ours grow together: entry i of ours is our answer to the question in entry i of
    // rows. The loop at the end depends on this order, and on the script answering one line per
    // question in the same order.
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::string> ours;
    for (const Rfc3986Example& c : kRfc3986Examples)
        if (!c.pythonDeparture)
        {
            rows.emplace_back("http://a/b/c/d;p?q", c.reference);
            ours.push_back(c.expected);
        }
    // These rows are resolved anew, so urljoin is compared with what the resolver really returns
    // and not with the expected column.
    for (const ShapeCase& c : kShapeCases)
        if (!c.pythonDeparture)
        {
            rows.emplace_back(c.base, c.reference);
            ours.push_back(ResolveText(c.base, c.reference).text);
        }

    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's files.
    const std::string stem = "qo_urljoin_peer_" + std::to_string(getpid());
    const std::string input = (dir / (stem + ".in")).string();
    const std::string output = (dir / (stem + ".out")).string();
    {
        // The inner block closes the stream, and so flushes it, before the child is started;
        // otherwise the script could read a file that is still incomplete.
        std::ofstream in(input);
        for (const auto& [base, reference] : rows)
            in << HexOfBytes(base) << '\t' << HexOfBytes(reference) << '\n';
    }
    // An argument vector: no shell reads the paths.
    char* const argv[] = {const_cast<char*>(python), const_cast<char*>(script.c_str()),
                          const_cast<char*>(input.c_str()), const_cast<char*>(output.c_str()), nullptr};
    pid_t child = 0;
    // Stays -1 if the child cannot be started. That value does not read as a normal exit, so the
    // assertion on the status fails instead of taking a missing run for a success.
    int status = -1;
    // Waiting for the child makes sure that its output is complete before it is read. The argument
    // pointers refer to the strings above, which live until the end of the test.
    if (posix_spawn(&child, python, nullptr, nullptr, argv, environ) == 0)
        waitpid(child, &status, 0);
    std::vector<std::string> answers;
    {
        std::ifstream out(output);
        for (std::string line; std::getline(out, line);)
            answers.push_back(BytesOfHex(line));
    }
    // Both files go before the assertions, because a failed ASSERT returns from the test at once
    // and would leave them behind.
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << python << ' ' << script;
    // Has to come before the loop, which indexes answers by the number of rows.
    ASSERT_EQ(answers.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(ours[i], answers[i]) << rows[i].first << " + " << rows[i].second;
}

// Here the parse flags and the kind are checked too, since a reference can move the base to
// another kind, as when a backslash path replaces an http location and the kind goes from 8 to 4.
TEST(QoResourceIdentifierResolve, LocalArchiveAndOpaqueBases)
{
    struct Case
    {
        const char* base;
        const char* reference;
        int error;
        const char* expected; // the base's text afterwards
        unsigned long long parseFlags;
        // A sum of bits. In these rows 4 goes with local files, 8 with http, 32 with ftp, 64 with
        // the morvane scheme and 128 with urn; 2 is added inside an archive, and 1 more when the
        // reference ends at an inner archive itself. Relative texts and "https:x" have 0.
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
        {"http://a/b/c/d;p?q", "|zip/x#f", 0, "http://a/b/c/d;p?q#f", 0, 8},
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

// A null identifier differs from an empty one. Two nulls resolve to a valid identifier with an
// empty text, and a null base takes over the reference whole.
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

    // A null reference drops both query and fragment, whereas the empty reference "" in
    // kShapeCases keeps the query.
    QoResourceIdentifier plain = Id("http://h/a?q#f");
    EXPECT_EQ(plain.Resolve(QoResourceIdentifier()), 0);
    EXPECT_EQ(ToStr(plain), "http://h/a");

    // The query stands before "|zip" and belongs to the address of the archive, so it stays while
    // the fragment goes.
    QoResourceIdentifier archive = Id("http://h/s.zip?v|zip/m#f");
    EXPECT_EQ(archive.Resolve(QoResourceIdentifier()), 0);
    EXPECT_EQ(ToStr(archive), "http://h/s.zip?v|zip/m") << "an archive location keeps its query";
}

TEST(QoResourceIdentifierResolve, ResolvingLeavesTheReferenceAndSharedCopiesAlone)
{
    const QoResourceIdentifier reference = Id("../x.owl");
    QoResourceIdentifier base = Id("http://h/a/b/c.owl");
    // Copied before the resolution, so it shows whether a change to base reaches other identifiers
    // made from the same value.
    const QoResourceIdentifier keep(base);
    EXPECT_EQ(base.Resolve(reference), 0);
    EXPECT_EQ(ToStr(base), "http://h/a/x.owl");
    EXPECT_EQ(ToStr(keep), "http://h/a/b/c.owl");
    EXPECT_EQ(ToStr(reference), "../x.owl");

    // An identifier resolved against itself.
    QoResourceIdentifier self = Id("http://h/a/b.owl");
    // The argument is the very object being changed, so Resolve must not depend on the reference
    // staying as it was while it writes.
    EXPECT_EQ(self.Resolve(self), 0);
    EXPECT_EQ(ToStr(self), "http://h/a/b.owl");
}

// Covers when the application is asked to translate a base, how often, and what is left when the
// translation cannot be used.
TEST(QoResourceIdentifierResolve, GlobalResourceBasesAreTranslatedByTheApplication)
{
    const char* alias = "morvane://file_resource/myalias";
    // Without an application, or when asked not to, the alias stays the base.
    EXPECT_EQ(ResolveText(alias, "x.owl").text, "morvane://file_resource/x.owl");
    {
        // The translation lasts as long as this object: the same alias resolved before the block
        // stays untranslated, and the last check expects no current application once the block has
        // ended.
        FakeApplication application;
        application.aliases[alias] = "file:///data/real/base.owl";
        EXPECT_EQ(ResolveText(alias, "x.owl", false).text, "morvane://file_resource/x.owl");
        EXPECT_TRUE(application.resolveCalls.empty());

        // The alias is replaced first and the reference resolved second, so "x.owl" takes the
        // place of "base.owl" in the translated path, and the kind is that of a local file.
        const Resolved r = ResolveText(alias, "x.owl");
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.text, "file:///data/real/x.owl");
        EXPECT_EQ(r.kind, 4u);
        ASSERT_EQ(application.resolveCalls.size(), 1u);
        EXPECT_EQ(application.resolveCalls[0], alias);

        // A reference that is itself a rooted location bypasses the translation.
        EXPECT_EQ(ResolveText(alias, "http://x/y").text, "http://x/y");
        // Still the one call from before, which proves that the application was not asked for a
        // reference that needs no base.
        EXPECT_EQ(application.resolveCalls.size(), 1u);
        // A rooted path written with '/' is a reference, so the translated base decides.
        EXPECT_EQ(ResolveText(alias, "/etc/x.owl").text, "file:///etc/x.owl");

        // The alias now leads to a text with a bare space, which does not parse. The base is left
        // holding that translated text and not the alias it began with.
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
    // One call of ResolveURI per row. A null pointer stands for an argument that the caller does
    // not have.
    struct Case
    {
        const char* base; // null: none
        const char* reference;
        // Returned as it is when no base works. If it is null too, the result is an empty string.
        const char* fallback;
        const char* secondBase;
        // For the reference "a b.owl", 0 escapes the space and 2 leaves it, so that the text is
        // refused and the fallback is returned. For "a%20b.owl", 0 keeps the escape that is there,
        // while 1 escapes the '%' itself and gives "a%2520b.owl".
        int escapeMode;
        // Asks for a local path instead of a file URI: backslashes after a drive letter, slashes
        // for a POSIX path, and spaces written plainly rather than as "%20".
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
        // These strings must outlive the call, which receives pointers into them.
        const QoString base = U(c.base), reference = U(c.reference), fallback = U(c.fallback),
                       second = U(c.secondBase);
        // U yields an object even for a null column, so each argument is chosen by the column
        // itself; otherwise the rows for missing arguments would not pass null.
        const QoString out =
            ResolveURI(c.base ? base.c_str() : nullptr, c.reference ? reference.c_str() : nullptr,
                       c.fallback ? fallback.c_str() : nullptr, c.secondBase ? second.c_str() : nullptr,
                       c.escapeMode, c.asFilePath);
        EXPECT_EQ(Str(out), c.expected);
    }
}

TEST(QoResourceIdentifierResolve, ResolveURITranslatesGlobalResourceBases)
{
    // Has to exist during the call, since ResolveURI takes no application as an argument and finds
    // the translation through the current one.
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
        // Allows an empty result when both name the same document. It has no effect once a query
        // is involved: "y.owl?q" keeps its name, and so does "y.owl#k" against a base with a
        // query.
        bool omitSameName;
        const char* expected; // the identifier's text afterwards; equal to id when unchanged
    };
    // The shared folders are dropped and each remaining folder of the base costs one "../":
    // "/a/b.owl" against "/a/x/y.owl" shares "/a/" and leaves "x/", hence "../b.owl". Scheme and
    // server are compared with their case, so "HTTP" against "http" or "SRV" against "srv" leaves
    // the identifier unchanged, as do different drives and locations in archives.
    const Case cases[] = {
        {"http://h/a/b.owl", "http://h/a/x/y.owl", false, "../b.owl"},
        {"http://h/a/x/z.owl", "http://h/a/x/y.owl", false, "z.owl"},
        {"http://h/a/x/y.owl#k", "http://h/a/x/y.owl", false, "#k"},
        // a query keeps the name: readers of the older rules take "?q" to the folder
        {"http://h/a/x/y.owl?q", "http://h/a/x/y.owl", false, "y.owl?q"},
        {"http://h/a/x/y.owl?q", "http://h/a/x/y.owl", true, "y.owl?q"},
        {"http://h/a/x/y.owl?q#k", "http://h/a/x/y.owl?p", false, "y.owl?q#k"},
        // "#k" would keep the base's query
        {"http://h/a/x/y.owl#k", "http://h/a/x/y.owl?p", false, "y.owl#k"},
        {"http://h/a/x/y.owl#k", "http://h/a/x/y.owl?p", true, "y.owl#k"},
        {"http://h/a/#k", "http://h/a/?p", false, "./#k"},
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
        // Resolves the text parsed anew rather than id itself, which shows that the written form
        // alone is enough to get back to the location.
        ASSERT_EQ(back.Resolve(Id(c.expected)), 0);
        EXPECT_TRUE(back == Id(c.id)) << ToStr(back);
    }
    // A null identifier has nothing to shorten and must stay null, not turn into an empty one.
    QoResourceIdentifier null;
    null.MakeRelativeTo(Id("http://h/a"), false);
    EXPECT_TRUE(null.IsNull());
}
