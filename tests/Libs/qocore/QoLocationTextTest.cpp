#include "Libs/qocore/QoLocationText.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoUTF8.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace
{
QoString S(const char16_t* text)
{
    return QoString(text);
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes)
    {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string Unhex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

QoString DecodeWith(const std::u16string& source)
{
    std::u16string target(source.size() + 1, u'#');
    PercentDecodeInPlace(target.data(), source.c_str(), 0);
    return QoString(target.c_str());
}
} // namespace

// --- kinds of locations ---

TEST(QoLocationText, URLKindComesFromThePrefixOrALocalPath)
{
    struct Case
    {
        const char16_t* text;
        bool checkArchive;
        unsigned kind;
    };
    const Case cases[] = {
        {nullptr, true, 0},
        {u"", true, 0},
        {u"http://x", false, 8},
        {u"https://x", false, 16},
        {u"ftp:x", false, 32},
        {u"file:///C:/a", false, 4},
        {u"morvane://ystream/XMLSchema.xsd", false, 64},
        {u"morvane://ystream", false, 0},
        {u"morvane://db2schema/s", false, 256},
        {u"morvane://oracleschema/s", false, 1024},
        {u"morvane://sqlserverschema/s", false, 2048},
        {u"morvane://file_resource/a", false, 512},
        {u"morvane://projectfile_resource/a", false, 512},
        {u"morvane://folder_resource/a", false, 512},
        {u"morvane://database_resource/a", false, 512},
        {u"morvane://other/x", false, 0},
        {u"HTTP://x", false, 0},
        {u"http:x", false, 0},
        {u"C:\\a.xml", false, 4},
        {u"c:/a.xml", false, 4},
        {u"C:a.xml", false, 0},
        {u"\\\\server\\share", false, 4},
        {u"//server/share", false, 4},
        {u"\\\\server", false, 0},
        {u"//host:80/x", false, 0},
        {u"/home/u/a.xml", false, 4},
        {u"/", false, 4},
        {u"\\a.xml", false, 0},
        {u"rel/a.xml", false, 0},
        {u"C:\\a.zip|zip\\b", true, 4 + 2},
        {u"C:\\a.zip|zip\\b", false, 4},
        {u"x.zip|zip", true, 1},
        {u"/home/a.zip|zip/b.owl", true, 4 + 2},
        {u"/home/a.zip|zip", true, 4 + 1},
        {u"/a.zip|zip/in.zip|zip", true, 4 + 2 + 1},
        {u"x|zip", true, 1},
        {u"|zip", true, 0},
        {u"a.zip|zipper/x", true, 0},
        {u"a.zip|ZIP/x", true, 0},
        {u"http://h/a.zip|zip/x", true, 8 + 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << S(c.text) << (c.checkArchive ? " with archive check" : ""));
        EXPECT_EQ(GetURLKind(c.text, c.checkArchive), c.kind);
    }
}

TEST(QoLocationText, LocalPathsAreDrivesNetworkPathsAndPosixPaths)
{
    struct Case
    {
        const char16_t* text;
        size_t length;
        bool local;
    };
    const Case cases[] = {
        {u"C:\\x", 4, true},  {u"C:\\", 3, true},   {u"C:/", 3, true},      {u"C:", 2, false},
        {u"1:\\x", 4, false}, {u"C:x", 3, false},   {u"//a/b", 5, true},    {u"\\/a\\b", 5, true},
        {u"//a", 3, false},   {u"//a/b", 3, false}, {u"//a:b/c", 7, false}, {u"/a", 2, true},
        {u"/", 1, true},      {u"/a", 0, false},    {u"a/b", 3, false},     {u"http://x/y", 10, false},
        {nullptr, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << S(c.text) << " length " << c.length);
        EXPECT_EQ(IsLocalPath(c.text, c.length), c.local);
    }
}

// --- URI syntax ---

TEST(QoLocationText, CheckURICharactersRefusesCharactersAndBrokenEscapes)
{
    struct Case
    {
        const char16_t* text;
        size_t length;
        bool allowMarker;
        int result;
        long long position; // -1: the end of the text
    };
    const Case cases[] = {
        {u"http://h/a?b=c#d", 0, false, 0, -1},
        {u"a b", 0, false, 1, 1},
        {u"a\tb", 0, false, 1, 1},
        {u"a\"b", 0, false, 1, 1},
        {u"a<b", 0, false, 1, 1},
        {u"a>b", 0, false, 1, 1},
        {u"a\\b", 0, false, 1, 1},
        {u"a^b", 0, false, 1, 1},
        {u"a`b", 0, false, 1, 1},
        {u"a{b", 0, false, 1, 1},
        {u"a}b", 0, false, 1, 1},
        {u"a|b", 0, true, 1, 1},
        {u"aé", 0, false, 1, 1},
        {u"a\x7F", 0, false, 1, 1},
        {u"!$&'()*+,;=:@[]~_.-/?#", 0, false, 0, -1},
        // After an archive marker the member path may hold anything; a blank ends the check.
        {u"a|zip/b c", 0, true, 0, 7},
        {u"a|zip/b c", 0, false, 1, 1},
        {u"a|zip b", 0, true, 1, 1},
        {u"a|zip b", 0, false, 1, 1},
        {u"a|zip", 0, true, 0, -1},
        {u"a|ZiP\\b", 0, true, 0, -1},
        {u"a|zip/<\"{}>", 0, true, 0, -1},
        {u"a|zip/bé", 0, true, 0, 7},
        {u"a|zip/b|x", 0, true, 1, 7},
        {u"a|zip/b|zip/c", 0, true, 0, -1},
        {u"a|zip/%zz", 0, true, 2, 7},
        {u"a|zi", 0, true, 1, 1},
        // Escapes need two hexadecimal digits; one cut off by the end is not reported.
        {u"a%2", 0, false, 0, -1},
        {u"a%", 0, false, 0, -1},
        {u"a%2x", 0, false, 2, 3},
        {u"%G1", 0, false, 2, 1},
        {u"%41%4", 0, false, 0, -1},
        {u"%aF%Fa", 0, false, 0, -1},
        {u"a%%41", 0, false, 2, 2},
        {u"a%<", 0, false, 1, 2},
        // The program's own scheme passes at once.
        {u"morvane:any thing <>", 0, false, 0, -1},
        {u"Morvane: x", 0, false, 1, 8},
        {u"morvane", 0, false, 0, -1},
        // An explicit length ends the text.
        {u"a b", 1, false, 0, -1},
        {u"ab%4x", 4, false, 0, -1},
        {u"a|zip/b", 4, true, 1, 1},
        {u"", 0, false, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << S(c.text) << " length " << c.length << (c.allowMarker ? " markers" : ""));
        const char16_t* position = nullptr;
        EXPECT_EQ(CheckURICharacters(c.text, c.length, c.allowMarker, &position), c.result);
        const size_t end = c.length ? c.length : std::char_traits<char16_t>::length(c.text);
        const long long expected = c.position < 0 ? static_cast<long long>(end) : c.position;
        EXPECT_EQ(position - c.text, expected);
        EXPECT_EQ(CheckURICharacters(c.text, c.length, c.allowMarker), c.result);
    }
}

TEST(QoLocationText, SchemesStartWithALetter)
{
    struct Case
    {
        const char16_t* text;
        size_t length;
        bool valid;
    };
    const Case cases[] = {
        {u"http:", 0, true}, {u"h+t-t.p9:x", 0, true}, {u"3:x", 0, false},  {u"", 0, true},
        {u":x", 0, true},    {u"a_b:", 0, false},      {u"ab", 1, true},    {u"a b:", 0, false},
        {u"http", 0, true},  {u"é:", 0, false},        {u"a:b c", 0, true}, {u"a_b:", 1, true},
        {u"+a:", 0, false},  {nullptr, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << S(c.text) << " length " << c.length);
        EXPECT_EQ(IsValidURIScheme(c.text, c.length), c.valid);
    }
}

// --- dot segments ---

TEST(QoLocationText, RemoveDotSegmentsInPlaceAndIntoAnotherBuffer)
{
    struct Case
    {
        const char16_t* source;
        const char16_t* result;
        unsigned flags;
    };
    const Case cases[] = {
        {u"/a/b/../c", u"/a/c", 0},
        {u"/a/./b/.", u"/a/b/", 0},
        {u"a/..", u"", 0},
        {u"/..", u"/", 1},
        {u"../x", u"x", 1},
        {u"/a/b/../../..", u"/", 1},
        {u"a/b/..", u"a/", 0},
        {u"/a/.../.a/a./b", u"/a/.../.a/a./b", 0},
        {u"./a", u"a", 0},
        {u".", u"", 0},
        {u"..", u"", 1},
        {u"/", u"/", 0},
        {u"", u"", 0},
        {u"/a/b/../../c/./d/", u"/c/d/", 0},
        {u"/a/../../b", u"/b", 1},
        {u"a/b/c/../../d", u"a/d", 0},
        {u"a\\..\\b", u"a\\..\\b", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(S(c.source));
        std::u16string target(std::char_traits<char16_t>::length(c.source) + 1, u'#');
        EXPECT_EQ(RemoveDotSegments(c.source, target.data()), c.flags);
        EXPECT_EQ(S(target.c_str()), S(c.result));
        std::u16string inPlace(c.source);
        EXPECT_EQ(RemoveDotSegments(inPlace.c_str(), inPlace.data()), c.flags);
        EXPECT_EQ(S(inPlace.c_str()), S(c.result));
    }
}

// --- percent encoding ---

TEST(QoLocationText, PercentEncodeWritesUTF8BytesWithLowerCaseEscapes)
{
    struct Case
    {
        const char16_t* text;
        size_t length;
        bool backslashToSlash;
        const char16_t* keep;
        const char16_t* result;
    };
    const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
    const Case cases[] = {
        {u"a b", 0, false, nullptr, u"a%20b"},
        {u"é", 0, false, nullptr, u"%c3%a9"},
        {u"100%", 0, false, nullptr, u"100%25"},
        {u"x.zip|zip/y", 0, false, u"|", u"x.zip|zip/y"},
        {u"x.zip|zip/y", 0, false, nullptr, u"x.zip%7czip/y"},
        {u"a\\b", 0, false, nullptr, u"a%5cb"},
        {u"a\\b", 0, true, nullptr, u"a/b"},
        {u"C:\\dir\\a b.rdf", 0, true, u"|", u"C:/dir/a%20b.rdf"},
        {u"\"!$&'()*+,-./:;=?@[]_~", 0, false, nullptr, u"\"!$&'()*+,-./:;=?@[]_~"},
        {u"<>#%{}|\\^`", 0, false, nullptr, u"%3c%3e%23%25%7b%7d%7c%5c%5e%60"},
        {u"a b#c", 0, false, u" #", u"a b#c"},
        {u"é", 0, false, u"é\xC3\xA9", u"%c3%a9"}, // only ASCII can be kept
        {u"\t\x7F", 0, false, nullptr, u"%09%7f"},
        {u"𝄞€", 0, false, nullptr, u"%f0%9d%84%9e%e2%82%ac"},
        {loneSurrogate, 0, false, nullptr, u"a%ef%bf%bdb"},
        {u"abc def", 3, false, nullptr, u"abc"},
        {u"", 0, false, nullptr, u""},
        {nullptr, 0, false, nullptr, u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << S(c.text) << (c.backslashToSlash ? " slashes" : "") << " keep " << S(c.keep));
        QoString out(u"previous text");
        PercentEncodeUTF8(out, c.text, c.length, c.backslashToSlash, c.keep);
        EXPECT_EQ(out, S(c.result));
        EXPECT_EQ(out.GetLength(), S(c.result).GetLength());
    }
}

TEST(QoLocationText, PercentEncodeMayReadItsOwnOutput)
{
    QoString s(u"a b/é");
    PercentEncodeUTF8(s, s.c_str(), 0, false, nullptr);
    EXPECT_EQ(s, S(u"a%20b/%c3%a9"));
}

// --- percent decoding ---

TEST(QoLocationText, PercentDecodeKeepsMalformedEscapesAndReplacesMalformedUTF8)
{
    struct Case
    {
        const char16_t* source;
        size_t length;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"a%2", 0, u"a%2"},
        {u"%41%4", 0, u"A%4"},
        {u"%e2%82%ac", 0, u"€"},
        {u"%E2%82%AC", 0, u"€"},
        {u"%f0%9d%84%9e", 0, u"𝄞"},
        {u"%G", 0, u"%G"},
        {u"%4G", 0, u"%4G"},
        {u"%", 0, u"%"},
        {u"%%41", 0, u"%A"},
        {u"a%00b", 0, u"a"},
        {u"%c3", 0, u"\uFFFD"},
        {u"%c3%28", 0, u"\uFFFD("},
        {u"%ff%41", 0, u"\uFFFDA"},
        {u"%e2%82", 0, u"\uFFFD"},
        {u"%ed%a0%80", 0, u"\uFFFD\uFFFD\uFFFD"},
        {u"a+b%20c", 0, u"a+b c"},
        // Characters that were never encoded stay what they are.
        {u"é%41", 0, u"éA"},
        {u"€𝄞/%c3%a9", 0, u"€𝄞/é"},
        {u"%c3é", 0, u"\uFFFDé"},
        {u"%41%42", 3, u"A"},
        {u"%41%42", 4, u"A%"},
        {u"%41%42", 5, u"A%4"},
        {u"", 0, u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << S(c.source) << " length " << c.length);
        const size_t n = c.length ? c.length : std::char_traits<char16_t>::length(c.source);
        std::u16string target(n + 1, u'#');
        PercentDecodeInPlace(target.data(), c.source, c.length);
        EXPECT_EQ(S(target.c_str()), S(c.result));

        std::u16string inPlace(c.source);
        PercentDecodeInPlace(inPlace.data(), inPlace.c_str(), c.length);
        EXPECT_EQ(S(inPlace.c_str()), S(c.result));

        QoString assigned(u"previous");
        assigned.AssignPercentDecoded(c.source, c.length);
        EXPECT_EQ(assigned, S(c.result));
        EXPECT_EQ(assigned.GetLength(), S(c.result).GetLength());
    }
}

TEST(QoLocationText, AssignPercentDecodedMayReadItsOwnText)
{
    QoString s(u"%41b%c3%a9");
    s.AssignPercentDecoded(s.c_str(), 0);
    EXPECT_EQ(s, S(u"Abé"));

    QoString middle(u"xx%41%42yy");
    middle.AssignPercentDecoded(middle.c_str() + 2, 6);
    EXPECT_EQ(middle, S(u"AB"));

    QoStringBuffer<4> small(u"%41");
    small.AssignPercentDecoded(u"%41%42%43%44%45%46", 0);
    EXPECT_EQ(small, S(u"ABCDEF"));
    small.AssignPercentDecoded(small.c_str() + 1, 0);
    EXPECT_EQ(small, S(u"BCDEF"));

    QoString cleared(u"text");
    cleared.AssignPercentDecoded(nullptr, 5);
    EXPECT_TRUE(cleared.IsEmpty());
}

// --- cross-check with Python's urllib.parse ---

TEST(QoLocationText, PercentEncodingAndDecodingAgreeWithPython)
{
    const char* python = "/usr/bin/python3";
    const std::string script = std::string(QO_SOURCE_DIR) + "/tests/Libs/qocore/percent_peer.py";
    if (access(python, X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "/usr/bin/python3 is not installed: no peer for percent encoding";

    struct Row
    {
        std::string op;
        std::u16string keep;
        std::u16string text;
    };
    std::vector<Row> rows;
    const std::u16string fixed[] = {
        u"a b",    u"é",    u"100%",       u"x.zip|zip/y",   u"a\\b\\c", u"C:\\dir\\a b.rdf",
        u"%41%4",  u"a%2",  u"%e2%82%ac",  u"%G%4G%",        u"a%00b",   u"%c3%28%ff",
        u"é%41€𝄞", u"%%41", u"\t\r\n\x7F", u"<>#%{}|\\^`\"", u"",        u"%ed%a0%80%f4%90%80%80",
    };
    const std::u16string keeps[] = {u"", u"|", u" #", u"é|"};
    // Letters that make escapes likely, and characters of every UTF-8 length.
    const std::u16string alphabet = u"%%%0123456789abcdefABCDEFgG \\/|#?:@é€\x7F\t~<^";
    std::mt19937 random(20261213);
    std::vector<std::u16string> texts(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 400; ++i)
    {
        std::u16string text;
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k)
        {
            if (random() % 16 == 0)
                text += u"𝄞";
            else
                text.push_back(alphabet[random() % alphabet.size()]);
        }
        texts.push_back(text);
    }
    for (const std::u16string& text : texts)
    {
        rows.push_back({"dec", u"", text});
        for (const std::u16string& keep : keeps)
        {
            rows.push_back({"enc", keep, text});
            rows.push_back({"encs", keep, text});
        }
    }

    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string stem = "qo_percent_peer_" + std::to_string(getpid());
    const std::filesystem::path input = dir / (stem + ".in");
    const std::filesystem::path output = dir / (stem + ".out");
    {
        std::ofstream in(input);
        for (const Row& row : rows)
            in << row.op << '\t' << Hex(QoUTF8::Encode(row.keep)) << '\t' << Hex(QoUTF8::Encode(row.text))
               << '\n';
    }
    // Run with an argument vector: no shell reads the paths.
    const std::string inputName = input.string();
    const std::string outputName = output.string();
    char* const argv[] = {const_cast<char*>(python), const_cast<char*>(script.c_str()),
                          const_cast<char*>(inputName.c_str()), const_cast<char*>(outputName.c_str()),
                          nullptr};
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, python, nullptr, nullptr, argv, environ) == 0)
        waitpid(child, &status, 0);
    std::vector<std::string> answers;
    {
        std::ifstream out(output);
        for (std::string line; std::getline(out, line);)
            answers.push_back(line);
    }
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << python << ' ' << script;
    ASSERT_EQ(answers.size(), rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const Row& row = rows[i];
        const QoString expected = QoString::FromUTF8(Unhex(answers[i]));
        SCOPED_TRACE(testing::Message() << row.op << " keep '" << S(row.keep.c_str()) << "' text '"
                                        << S(row.text.c_str()) << "'");
        if (row.op == "dec")
        {
            EXPECT_EQ(DecodeWith(row.text), expected);
            QoString assigned;
            assigned.AssignPercentDecoded(row.text.c_str(), 0);
            EXPECT_EQ(assigned, expected);
        }
        else
        {
            QoString out;
            PercentEncodeUTF8(out, row.text.c_str(), row.text.size(), row.op == "encs", row.keep.c_str());
            EXPECT_EQ(out, expected);
        }
    }
}
