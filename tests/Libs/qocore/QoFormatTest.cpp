/*
 * Checks a printf-style formatter for UTF-16 text in three ways. Numeric conversions are run
 * through both the formatter and the C library's vsnprintf, and the two texts are compared.
 * Strings, characters, pointers, invalid formats and bounded buffers are compared with literal
 * expected results, because there the Windows meanings differ from C. The last group drives the
 * same formatting through the string class, looking at length, capacity and where the text is
 * stored. The variadic helpers at the top turn test arguments into the va_list that the formatter,
 * vsnprintf and FormatV take.
 */
#include "Libs/qocore/QoFormat.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "tests/support/StringText.h"

namespace
{
// Turns each char into one UTF-16 unit without decoding, which is right only for ASCII. The
// formats passed here are plain ASCII.
std::u16string Widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

std::string Narrow(std::u16string_view s)
{
    // A unit outside ASCII becomes '?', which does not occur in the C library's numeric output, so
    // a stray wide character shows up as a mismatch instead of being cut down to a plausible byte.
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Our formatter's whole output (it must fit in 4,096 units).
std::u16string Ours(const char16_t* format, ...)
{
    char16_t buffer[4096];
    va_list args;
    va_start(args, format);
    QoFormatStatus status;
    // The capacity is given in char16_t units, not bytes. The status is checked with EXPECT
    // because ASSERT can't be used in a function that returns a value. The result is built from
    // the returned length, so zero units inside the text survive.
    const int n = QoVsnwprintf(buffer, std::size(buffer), format, args, &status);
    va_end(args);
    EXPECT_EQ(status, QoFormatStatus::Ok);
    return n < 0 ? u"<failed>" : std::u16string(buffer, static_cast<size_t>(n));
}

// The C library's output for the same arguments.
std::string Theirs(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would need, even when it cuts the output. The
    // text must therefore stay below 4,096 characters for the copy below to remain inside the
    // buffer.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? "<failed>" : std::string(buffer, static_cast<size_t>(n));
}

// QoVsnwprintf with its status.
int Bounded(char16_t* buffer, size_t count, QoFormatStatus* status, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = QoVsnwprintf(buffer, count, format, args, status);
    va_end(args);
    return n;
}

// Hands back the status and length together, so a test can see the needed length of a text that
// did not fit.
QoFormatResult BoundedResult(char16_t* buffer, size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const QoFormatResult r = QoFormatBounded(buffer, count, format, args);
    va_end(args);
    return r;
}

// FormatV takes a va_list, which only a variadic function can produce, hence this wrapper.
void FormatThroughV(QoString& s, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
}
} // namespace

// --- agreement with the C library on numbers ---

TEST(QoFormatNumbers, IntegersAgreeWithTheCLibrary)
{
    // The pairs test which flag wins: '+' over ' ', and '-' over '0'. Combined with the precisions
    // they also cover the C rule that an integer precision switches zero padding off: "[%06.3d]"
    // with 42 gives "[   042]".
    const char* flags[] = {"", "-", "+", " ", "#", "0", "-0", "+0", " 0", "#0", "+ ", "-#", "+-"};
    const char* widths[] = {"", "1", "6", "12"};
    const char* precisions[] = {"", ".", ".0", ".3", ".10"};
    const char conversions[] = {'d', 'i', 'u', 'o', 'x', 'X'};
    const int values[] = {0, 1, -1, 42, -42, 255, INT_MAX, INT_MIN};
    for (const char* f : flags)
        for (const char* w : widths)
            for (const char* p : precisions)
                for (char c : conversions)
                {
                    // The brackets make leading and trailing padding visible in a failure message.
                    // ASSERT stops at the first mismatch, since one defect could otherwise be
                    // reported for thousands of combinations.
                    const std::string format = std::string("[%") + f + w + p + c + "]";
                    const std::u16string wide = Widen(format);
                    for (int v : values)
                        ASSERT_EQ(Narrow(Ours(wide.c_str(), v)), Theirs(format.c_str(), v))
                            << format << " " << v;
                }
}

TEST(QoFormatNumbers, StarWidthAndPrecisionAgreeWithTheCLibrary)
{
    // A negative width from '*' means the '-' flag plus the absolute width, and a negative
    // precision counts as none given. So "%*.*d" with -8, 2 and -37 gives "-37" and five spaces,
    // while "%*.*f" with precision -1 falls back to six decimals.
    const int widths[] = {-8, -1, 0, 3, 9};
    const int precisions[] = {-5, -1, 0, 2, 7};
    const char* formats[] = {"%*.*d", "%-*.*d", "%0*.*x", "%+*.*i", "%*.*f", "%-*.*e", "%0*.*g"};
    for (const char* format : formats)
    {
        const std::u16string wide = Widen(format);
        // The conversion letter at the end decides whether a double or an int is passed. A
        // variadic callee reads what the format names, so the argument type has to match it.
        const bool floating = std::strchr("efg", format[std::strlen(format) - 1]) != nullptr;
        for (int w : widths)
            for (int p : precisions)
            {
                if (floating)
                    ASSERT_EQ(Narrow(Ours(wide.c_str(), w, p, -3.25)), Theirs(format, w, p, -3.25))
                        << format << " " << w << " " << p;
                else
                    ASSERT_EQ(Narrow(Ours(wide.c_str(), w, p, -37)), Theirs(format, w, p, -37))
                        << format << " " << w << " " << p;
            }
    }
}

// Windows sizes mapped to their C spellings: l is the C long, I32 and I64 are fixed, I is pointer-sized.
TEST(QoFormatNumbers, SizePrefixesAgreeWithTheirCMeaning)
{
    // Names the C type to pass for a row. The cast must happen at the call, because nothing
    // converts variadic arguments to the type that the format expects.
    enum Type
    {
        Int,
        Long,
        LongLong,
        PtrDiff,
        Size,
        IntMax,
    };
    struct Row
    {
        const char16_t* ours;
        const char* theirs;
        Type type;
    } rows[] = {
        {u"%hd", "%hd", Int},
        {u"%hu", "%hu", Int},
        {u"%hx", "%hx", Int},
        {u"%hhd", "%hhd", Int},
        {u"%hhu", "%hhu", Int},
        {u"%hhX", "%hhX", Int},
        {u"%ld", "%ld", Long},
        {u"%lu", "%lu", Long},
        {u"%lx", "%lx", Long},
        {u"%I32d", "%d", Int},
        {u"%I32u", "%u", Int},
        {u"%lld", "%lld", LongLong},
        {u"%llu", "%llu", LongLong},
        {u"%llx", "%llx", LongLong},
        {u"%I64d", "%lld", LongLong},
        {u"%I64u", "%llu", LongLong},
        {u"%I64X", "%llX", LongLong},
        {u"%+20I64d", "%+20lld", LongLong},
        {u"%-#18I64x", "%-#18llx", LongLong},
        {u"%.15I64o", "%.15llo", LongLong},
        {u"%Id", "%td", PtrDiff},
        {u"%Iu", "%zu", Size},
        {u"%IX", "%zX", Size},
        {u"%zu", "%zu", Size},
        {u"%td", "%td", PtrDiff},
        {u"%jd", "%jd", IntMax},
        {u"%ju", "%ju", IntMax},
    };
    // Values on both sides of the 8, 16, 32 and 64-bit limits, so a wrong argument size changes
    // the printed text. For instance 255 under "%hhd" gives -1, 65536 under "%hu" gives 0, and
    // 0xFFFFFFFF cast to int gives -1.
    const long long values[] = {0,          1,     -1,    LLONG_MIN, LLONG_MAX, 0x7FFFFFFF, 0x80000000LL,
                                0xFFFFFFFF, 65535, 65536, -129,      128,       255,        256};
    for (const Row& r : rows)
        for (long long v : values)
        {
            std::u16string ours;
            std::string theirs;
            switch (r.type)
            {
            case Int:
                // The h and hh rows also pass an int, since smaller integers are promoted in
                // variadic calls. The formatter itself has to narrow the value.
                ours = Ours(r.ours, static_cast<int>(v));
                theirs = Theirs(r.theirs, static_cast<int>(v));
                break;
            case Long:
                ours = Ours(r.ours, static_cast<long>(v));
                theirs = Theirs(r.theirs, static_cast<long>(v));
                break;
            case LongLong:
                ours = Ours(r.ours, v);
                theirs = Theirs(r.theirs, v);
                break;
            case PtrDiff:
                ours = Ours(r.ours, static_cast<ptrdiff_t>(v));
                theirs = Theirs(r.theirs, static_cast<ptrdiff_t>(v));
                break;
            case Size:
                ours = Ours(r.ours, static_cast<size_t>(v));
                theirs = Theirs(r.theirs, static_cast<size_t>(v));
                break;
            case IntMax:
                ours = Ours(r.ours, static_cast<intmax_t>(v));
                theirs = Theirs(r.theirs, static_cast<intmax_t>(v));
                break;
            }
            EXPECT_EQ(Narrow(ours), theirs) << r.theirs << " " << v;
        }
}

TEST(QoFormatNumbers, FloatingPointAgreesWithTheCLibrary)
{
    const char* flags[] = {"", "-", "+", " ", "#", "0", "-0", "+0"};
    const char* widths[] = {"", "8", "25"};
    const char* precisions[] = {"", ".0", ".3", ".17"};
    const char conversions[] = {'f', 'F', 'e', 'E', 'g', 'G', 'a', 'A'};
    // Includes the signed zero, the smallest denormal (5e-324), and infinities and NaN, which C
    // pads with spaces even under the '0' flag.
    const double values[] = {0.0,     -0.0,          1.5,    -2.25,    0.1,       1e300,
                             -1e-300, 123456789.125, 5e-324, INFINITY, -INFINITY, NAN};
    for (const char* f : flags)
        for (const char* w : widths)
            for (const char* p : precisions)
                for (char c : conversions)
                {
                    const std::string format = std::string("%") + f + w + p + c;
                    const std::u16string wide = Widen(format);
                    for (double v : values)
                        ASSERT_EQ(Narrow(Ours(wide.c_str(), v)), Theirs(format.c_str(), v))
                            << format << " " << v;
                }
    // l and L mean double, as on Windows; long outputs are not cut.
    EXPECT_EQ(Narrow(Ours(u"%lf|%Lg", 2.5, 0.25)), Theirs("%f|%g", 2.5, 0.25));
    // 1e300 prints as 301 digits, a point and 6 decimals, 308 characters in all. The next line
    // needs 602.
    EXPECT_EQ(Narrow(Ours(u"%f", 1e300)), Theirs("%f", 1e300));
    EXPECT_EQ(Narrow(Ours(u"%.600f", 1e-300)), Theirs("%.600f", 1e-300));
}

// --- the Windows meanings ---

TEST(QoFormatWindows, StringsAndCharacters)
{
    // Has no terminator, so "%.3s" must stop after three units without looking at a fourth.
    const char16_t unterminated[3] = {u'a', u'b', u'c'};
    // Each row formats while the array is being built, before any comparison runs. A precision
    // counts units of the source: "%.2hs" takes both bytes of one UTF-8 character, while "%.1hs"
    // cuts it in half and yields U+FFFD. A lone lead byte passed to "%C" gives U+FFFD as well.
    struct Row
    {
        std::u16string actual;
        std::u16string expected;
    } rows[] = {
        {Ours(u"%s|%ls|%ws", u"a", u"b", u"c"), u"a|b|c"},
        {Ours(u"%S|%hs|%hS", "x", "y", "z"), u"x|y|z"},
        {Ours(u"%lS|%wS", u"w1", u"w2"), u"w1|w2"},
        {Ours(u"%S", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u00E4\u20AC\U0001F600"},
        {Ours(u"%S", "a\xFF"
                     "b"),
         u"a\uFFFDb"},
        {Ours(u"%s|%S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
         u"(null)|(null)"},
        {Ours(u"%.3s|%.0s|%.2s", u"abcdef", u"abc", static_cast<const char16_t*>(nullptr)), u"abc||(n"},
        {Ours(u"%.3s", unterminated), u"abc"},
        {Ours(u"%.2hs|%.1hs", "\xC3\xA4x", "\xC3\xA4"), u"\u00E4|\uFFFD"}, // bytes are counted
        {Ours(u"%6s|%-6s|%06s|%-06s", u"ab", u"ab", u"ab", u"ab"), u"    ab|ab    |0000ab|ab    "},
        {Ours(u"%*s|%-*S", 4, u"x", -4, "y"), u"   x|y   "},
        {Ours(u"%c%lc%wc", u'A', u'\u00E4', 0x263A), u"A\u00E4\u263A"},
        {Ours(u"%C%hc%hC", 'A', 'b', 'c'), u"Abc"},
        {Ours(u"%C", 0xE9), u"\uFFFD"},
        {Ours(u"%lC|%wC", 0x263A, 0x263B), u"\u263A|\u263B"},
        {Ours(u"%3c|%-3c|%03c", u'x', u'y', u'z'), u"  x|y  |00z"},
        {Ours(u"%p", reinterpret_cast<void*>(0x1234)), u"0000000000001234"},
        {Ours(u"%p", static_cast<void*>(nullptr)), u"0000000000000000"},
        {Ours(u"%p", reinterpret_cast<void*>(0xABCDEF0123456789ULL)), u"ABCDEF0123456789"},
        {Ours(u"[%20p][%-18p]", reinterpret_cast<void*>(0xFF), reinterpret_cast<void*>(0xFF)),
         u"[    00000000000000FF][00000000000000FF  ]"},
        {Ours(u"100%% of %d%%", 5), u"100% of 5%"},
        {Ours(u"\u00E4%s\U0001F600", u"\u00DF"), u"\u00E4\u00DF\U0001F600"},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].actual, rows[i].expected) << "row " << i;

    // The '#' fill proves that the zero character and the terminator were really written. The zero
    // from "%c" counts as output, hence 3, and the comparison needs an explicit length to get past
    // it.
    char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(QoSnwprintf(buffer, 8, u"a%cb", 0), 3);
    EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"a\0b\0", 4));
    // A null format acts like an empty one: it returns 0 and still writes the terminator over the
    // 'a' left from before.
    EXPECT_EQ(QoSnwprintf(buffer, 8, nullptr), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST(QoFormatWindows, InvalidFormatsFailWithoutWriting)
{
    // Covers the refused %n, formats that end too early, an unknown letter, size prefixes that
    // don't go with their conversion, and widths or precisions too large for a 32-bit int.
    const char16_t* formats[] = {u"%n",    u"%hn",           u"%I64n",          u"%",     u"abc%", u"%k",
                                 u"%wd",   u"%Ld",           u"%lls",           u"%I64s", u"%hhc", u"%zc",
                                 u"%I64f", u"%99999999999d", u"%.99999999999d", u"%5.3"};
    for (const char16_t* format : formats)
    {
        char16_t buffer[16] = u"###############";
        // Its address is passed as the argument, so a %n that was carried out would change the
        // value.
        int written = 12345;
        QoFormatStatus status = QoFormatStatus::Ok;
        EXPECT_EQ(Bounded(buffer, 16, &status, format, &written), -1) << Narrow(format);
        EXPECT_EQ(status, QoFormatStatus::Invalid) << Narrow(format);
        // Even for "abc%" the buffer ends up as an empty string, without the valid text that
        // precedes the error.
        EXPECT_EQ(buffer[0], 0) << Narrow(format);
        EXPECT_EQ(QoSnwprintf(buffer, 16, format, &written), -1) << Narrow(format);
        EXPECT_EQ(written, 12345) << Narrow(format);
    }
}

TEST(QoFormatWindows, BoundedOutput)
{
    // Larger than the counts passed below, so the unit just past the limit can be inspected.
    char16_t buffer[10];
    QoFormatStatus status;
    auto reset = [&] { std::fill(std::begin(buffer), std::end(buffer), u'#'); };

    // Longer than the count: the count is filled, nothing after it is touched.
    reset();
    EXPECT_EQ(QoSnwprintf(buffer, 3, u"abcdef"), -1);
    EXPECT_EQ(std::u16string(buffer, 4), u"abc#");
    reset();
    // The full text is seven spaces and a 5, so the cut falls inside the padding.
    EXPECT_EQ(QoSnwprintf(buffer, 4, u"%8d", 5), -1);
    EXPECT_EQ(std::u16string(buffer, 5), u"    #");

    // Exactly the count: all of it, and no terminator.
    reset();
    // A return value equal to the count means that the text is complete but unterminated, so a
    // caller must not treat the buffer as a C string.
    EXPECT_EQ(QoSnwprintf(buffer, 6, u"ab%s", u"cdef"), 6);
    EXPECT_EQ(std::u16string(buffer, 7), u"abcdef#");

    // Shorter: terminated.
    reset();
    EXPECT_EQ(QoSnwprintf(buffer, 6, u"%d", -12), 3);
    EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"-12\0#", 5));

    // A count of 0 writes nothing.
    reset();
    EXPECT_EQ(QoSnwprintf(buffer, 0, u"a"), -1);
    // An empty text fits in a count of 0 and succeeds, but the terminator is left out too, as the
    // untouched '#' shows.
    EXPECT_EQ(QoSnwprintf(buffer, 0, u""), 0);
    EXPECT_EQ(buffer[0], u'#');

    // Truncation and invalid formats are told apart, and truncation reports the whole length.
    EXPECT_EQ(Bounded(buffer, 2, &status, u"abc"), -1);
    EXPECT_EQ(status, QoFormatStatus::Truncated);
    EXPECT_EQ(Bounded(buffer, 3, &status, u"abc"), 3);
    EXPECT_EQ(status, QoFormatStatus::Ok);
    // With a null buffer and a count of 0 the call only measures: ten digits plus "abc" make 13.
    const QoFormatResult r = BoundedResult(nullptr, 0, u"0123456789%s", u"abc");
    EXPECT_EQ(r.status, QoFormatStatus::Truncated);
    EXPECT_EQ(r.length, 13u);
}

// --- QoString::Format ---

TEST(QoStringFormat, FormatsAndShrinksToTheText)
{
    QoString s(u"old");
    // The last argument is the largest unsigned 64-bit value, which would print as -1 if it were
    // read as signed.
    s.Format(u"%d-%s-%I64u", 7, u"x", 18446744073709551615ULL);
    EXPECT_EQ(Text(s), u"7-x-18446744073709551615");
    EXPECT_EQ(s.GetCapacity(), s.GetLength());

    s.Format(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetCapacity(), 0);
    s.Format(u"");
    EXPECT_TRUE(s.IsEmpty());

    FormatThroughV(s, u"%s=%d", u"n", 42);
    EXPECT_EQ(Text(s), u"n=42");
}

TEST(QoStringFormat, LongTextsGrowUntilTheyFitAndEndWithTheExactCapacity)
{
    // Lengths just around 1024 and 2048, and one well beyond. The body is 5 units shorter because
    // "123" and "!!" supply the rest.
    for (size_t length : {1023u, 1024u, 1025u, 2048u, 2049u, 5000u})
    {
        const std::u16string body(length - 5, u'x');
        QoString s;
        // The arguments are read again on every attempt.
        s.Format(u"%s%d%s", body.c_str(), 123, u"!!");
        EXPECT_EQ(s.GetLength(), static_cast<long long>(length)) << length;
        EXPECT_EQ(s.GetCapacity(), static_cast<long long>(length)) << length;
        EXPECT_EQ(Text(s), body + u"123!!") << length;
    }
}

TEST(QoStringFormat, ArgumentsMayBeTheStringItself)
{
    QoString s(u"abc");
    // The arguments point into the string being replaced, so its old text must stay readable until
    // the new text is complete.
    s.Format(u"%s-%s", s.c_str(), s.c_str());
    EXPECT_EQ(Text(s), u"abc-abc");

    QoString big(std::u16string(1500, u'y').c_str());
    // Repeats this with a result of 1,502 units, where a longer text has to be built from the old
    // one.
    big.Format(u"<%s>", big.c_str());
    EXPECT_EQ(Text(big), u"<" + std::u16string(1500, u'y') + u">");
}

TEST(QoStringFormat, InvalidFormatLeavesTheStringEmpty)
{
    QoString s(u"keep?");
    int written = 99;
    // Both the earlier content and the valid "abc" before the error are dropped.
    s.Format(u"abc%n", &written);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(written, 99);
}

TEST(QoStringFormat, LengthEndsAtAnEmbeddedTerminator)
{
    QoString s;
    // The formatter produces five units here, with a zero as the third. The string ends at that
    // zero, unlike the raw buffer call, which counts it.
    s.Format(u"ab%cde", 0);
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(Text(s), u"ab");
}

TEST(QoStringFormat, InlineBufferIsKeptWhenTheTextFits)
{
    QoStringBuffer<16> b;
    // The byte range of the object itself. A text pointer within it means inline storage, and one
    // outside it means separately allocated storage.
    const auto* begin = reinterpret_cast<const unsigned char*>(&b);
    const auto* end = begin + sizeof b;
    auto inside = [&](const char16_t* p)
    {
        const auto* c = reinterpret_cast<const unsigned char*>(p);
        return c >= begin && c < end;
    };
    b.Format(u"%d:%s", 5, u"five");
    EXPECT_EQ(Text(b), u"5:five");
    EXPECT_TRUE(inside(b.c_str()));

    // 40 units exceed the 16 of the inline buffer, so the text has to move out of the object. The
    // temporary argument lives until the end of the statement, which keeps its pointer valid
    // during the call.
    b.Format(u"%s", std::u16string(40, u'z').c_str());
    EXPECT_EQ(b.GetLength(), 40);
    EXPECT_FALSE(inside(b.c_str()));
}
