/*
 * Pins down the encoding table and the lookups over it: id to names, name to id, charset to id,
 * and the two converters that answer from static buffers. Most tests walk a list of cases and
 * print the offending input when one fails. One test instead derives its inputs from the table
 * itself through NamesOfRow, so a new row is covered without a new case. An id of 0 stands for "no
 * such encoding" when looking up by name, and a null pointer does so when looking up by id.
 */
#include "Libs/qocore/QoEncodingNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "Libs/qocore/QoString.h"

namespace
{
// Turns a null result into visible text, so that a missing name can be compared and printed like
// any other string.
std::string Utf8(const char16_t* text)
{
    return text ? QoString(text).ToUTF8String() : std::string("(null)");
}

// Every way the table itself names a row: canonical name, aliases, aliases behind "X-", and
// number aliases behind the registry and vendor prefixes.
std::vector<std::u16string> NamesOfRow(const QoEncodingEntry& e)
{
    std::vector<std::u16string> names{e.name};
    std::u16string_view aliases(e.aliases);
    while (!aliases.empty())
    {
        const size_t end = aliases.find(u';');
        const std::u16string alias(aliases.substr(0, end));
        // The check for npos is needed: npos + 1 wraps to 0, substr(0) would give back the whole
        // rest, and the loop would never end. For the last alias, substr(0, npos) above has
        // already taken everything that was left.
        aliases = end == std::u16string_view::npos ? std::u16string_view() : aliases.substr(end + 1);
        names.push_back(alias);
        names.push_back(u"X-" + alias);
        // An alias 850 adds ISO-850, ISO850, CP850, IBM850, IBM-850, WINDOWS-850 and MS-850. The
        // prefixes are not matched to the kind of number, so a number may stand in one row only.
        if (alias[0] >= u'0' && alias[0] <= u'9')
            for (const char16_t* prefix : {u"ISO-", u"ISO", u"CP", u"IBM", u"IBM-", u"WINDOWS-", u"MS-"})
                names.push_back(prefix + alias);
    }
    return names;
}
} // namespace

TEST(QoEncodingNamesTest, TableHasItsRowsInOrder)
{
    // The order is that of the table, not numeric: 52 comes before 50, and 1001 before 1000. A row
    // added or moved in the table must be added or moved here too.
    const int ids[] = {1,  2,  3,  4,   5,   6,  7,  8,  9,    11,   13,   14,   15,
                       16, 30, 31, 40,  41,  52, 50, 51, 53,   54,   55,   56,   57,
                       58, 80, 92, 200, 500, 93, 94, 95, 1001, 1000, 2000, 3000, 4000};
    // Must stop the test on a mismatch, because the loop below indexes ids by the table's size and
    // would read past its end if the table were longer.
    ASSERT_EQ(std::size(ids), EncodingTableSize);
    for (size_t i = 0; i < EncodingTableSize; ++i)
        EXPECT_EQ(EncodingTable[i].id, ids[i]) << "row " << i;
}

TEST(QoEncodingNamesTest, NamesOfIds)
{
    // Id 42 has no row of its own yet answers with the names of 41, while 43 gives null. The
    // negative of a valid id, -41, is unknown as well.
    struct Case
    {
        int id;
        const char* name;
        const char* displayName;
    } cases[] = {
        {1, "ISO-8859-1", "ISO 8859-1 (Latin-1/West European)"},
        {11, "ISO-8859-11", "ISO 8859-11/TIS-620 (Thai)"},
        {31, "ebcdic-cp-us", "EBCDIC (IBM Mainframes)"},
        {41, "IBM850", "Codepage 850 (DOS, Latin-1)"},
        {42, "IBM850", "Codepage 850 (DOS, Latin-1)"},
        {52, "windows-1252", "Codepage 1252 (Western)"},
        {92, "Shift_JIS", "Shift-JIS (Japanese)"},
        {95, "Big5", "Big5 (Taiwanese)"},
        {1000, "UTF-8", "Unicode UTF-8"},
        {4000, "ISO-10646-UCS-4", "ISO-10646-UCS-4 (Unicode 32-bit)"},
        {0, nullptr, nullptr},
        {-1, nullptr, nullptr},
        {-41, nullptr, nullptr},
        {10, nullptr, nullptr},
        {12, nullptr, nullptr},
        {43, nullptr, nullptr},
        {5000, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        // A null expectation becomes the same "(null)" that Utf8 returns for a null result, so the
        // two compare equal as strings.
        EXPECT_EQ(Utf8(GetEncodingName(c.id)), c.name ? c.name : "(null)") << c.id;
        EXPECT_EQ(Utf8(GetEncodingDisplayName(c.id)), c.displayName ? c.displayName : "(null)") << c.id;
    }
}

// Whole names only: an alias inside a longer name is not a match.
TEST(QoEncodingNamesTest, IdFromName)
{
    // The edition suffix is a colon and exactly four digits, so ":87" and ":19870" both fail. It
    // does not help an unknown name: ISO-8859-10:1992 stays 0 because there is no row 10. LE and
    // BE must follow the wide name directly, without a dash.
    struct Case
    {
        const char16_t* name;
        int id;
    } cases[] = {
        // Canonical names and aliases, any case, '_' read as '-'.
        {u"ISO-8859-1", 1},
        {u"iso_8859-1", 1},
        {u"ISO-8859-15", 15},
        {u"8859-15", 15},
        {u"ISO-8859-11", 11},
        {u"tis-620", 11},
        {u"US-ASCII", 30},
        {u"ascii", 30},
        {u"ebcdic-cp-us", 31},
        {u"EBCDIC", 31},
        {u"IBM", 31},
        {u"IBM437", 40},
        {u"windows-1252", 52},
        {u"WINDOWS_1250", 50},
        {u"windows-874", 80},
        {u"Shift_JIS", 92},
        {u"MS_Kanji", 92},
        {u"EUC-JP", 200},
        {u"ISO-2022-JP", 500},
        {u"GB2312", 93},
        {u"GBK", 93},
        {u"euc-cn", 93},
        {u"EUC-KR", 94},
        {u"UHC", 94},
        {u"Big5", 95},
        {u"UTF-7", 1001},
        {u"UTF-8", 1000},
        {u"utf-8", 1000},
        {u"UTF-16", 2000},
        {u"ISO-10646-UCS-2", 3000},
        {u"UCS-2", 3000},
        {u"ucs-4", 4000},
        // An alias behind a common prefix.
        {u"ISO8859-1", 1},
        {u"ISO-8859-2", 2},
        {u"cp1251", 51},
        {u"CP1252", 52},
        {u"IBM037", 31},
        {u"cp437", 40},
        {u"IBM850", 41},
        {u"CP850", 41},
        {u"x-euc-jp", 200},
        {u"x-UTF-16", 2000},
        {u"x-shift_jis", 92},
        {u"ibm-850", 41},
        // The registered names with the year of the standard's edition.
        {u"ISO_8859-1:1987", 1},
        {u"ISO_8859-7:1987", 7},
        {u"ISO_8859-15:1998", 15},
        // A byte-order suffix on the wide encodings.
        {u"UTF-16LE", 2000},
        {u"utf-16le", 2000},
        {u"UTF-16BE", 2000},
        {u"utf_16be", 2000},
        {u"UCS-2LE", 3000},
        {u"UCS-2BE", 3000},
        {u"UCS-4LE", 4000},
        {u"ISO-10646-UCS-2BE", 3000},
        // Not in the table, or not a whole name of it.
        {u"utf8", 0},
        {u"x-mac-roman", 0},
        {u"ISO-8859-10", 0},
        {u"ISO-8859-1x", 0},
        {u"ISO-8859-1:87", 0},
        {u"ISO-8859-1:19870", 0},
        {u"ISO-8859-1:", 0},
        {u"ISO-8859-10:1992", 0},
        {u":1987", 0},
        {u"ISO-8859-150", 0},
        {u"windows-12520", 0},
        {u"IBM4370", 0},
        {u"UTF-8LE", 0},
        {u"UTF-16XE", 0},
        {u"UTF-16-LE", 0},
        {u"LE", 0},
        {u"UTF-32", 0},
        {u"latin1", 0},
        {u"utf-8 ", 0},
        {u" utf-8", 0},
        // Registry and vendor prefixes stand only before numbers.
        {u"CPIBM", 0},
        {u"ISOUTF-8", 0},
        {u"WINDOWS-UTF-8", 0},
        {u"MS-EBCDIC", 0},
        {u"ISO-", 0},
        {u"", 0},
        // Only ASCII letters fold: U+0131 (dotless i) does not stand for 'I'.
        {u"\u0131bm437", 0},
        {u"\u017Fhift_jis", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEncodingIdFromName(c.name), c.id) << Utf8(c.name);
    EXPECT_EQ(GetEncodingIdFromName(nullptr), 0);
}

// No name of one row is also a name of another: whichever the prefix, the row is found.
TEST(QoEncodingNamesTest, EveryNameOfARowFindsThatRow)
{
    // If two rows shared a name, the lookup could return only one id and the other row would fail
    // here. The check with "9" appended also means that no name in the table may be another name
    // plus a 9.
    for (const QoEncodingEntry& e : EncodingTable)
        for (const std::u16string& name : NamesOfRow(e))
        {
            std::u16string lower = name;
            // Folds A to Z alone, 'A' (65) becoming 'a' (97). Without the range check, digits, '-'
            // and '_' would be shifted into other characters.
            for (char16_t& c : lower)
                if (c >= u'A' && c <= u'Z')
                    c = static_cast<char16_t>(c + 32);
            EXPECT_EQ(GetEncodingIdFromName(name.c_str()), e.id) << Utf8(name.c_str());
            EXPECT_EQ(GetEncodingIdFromName(lower.c_str()), e.id) << Utf8(lower.c_str());
            // One more character makes it another name.
            EXPECT_EQ(GetEncodingIdFromName((name + u"9").c_str()), 0) << Utf8(name.c_str());
        }
}

TEST(QoEncodingNamesTest, OverlongNamesMatchNothing)
{
    // The text ends in a valid name, so a lookup that kept only the tail of a long input would
    // wrongly answer 1000.
    std::u16string name(300, u'-');
    name += u"UTF-8";
    EXPECT_EQ(GetEncodingIdFromName(name.c_str()), 0);
    const std::u16string exact255(255, u'A');
    EXPECT_EQ(GetEncodingIdFromName(exact255.c_str()), 0);
}

TEST(QoEncodingNamesTest, IdFromCharset)
{
    // The second argument is the answer for a charset that is not mapped. No mapped case expects
    // 1000, so a fallback cannot be mistaken for a mapping.
    struct Case
    {
        unsigned charset;
        int id;
    } cases[] = {
        {0, 52},   {128, 92}, {129, 94},   {134, 93},   {136, 95},          {161, 53}, {162, 54},
        {163, 58}, {177, 55}, {178, 56},   {186, 57},   {204, 51},          {222, 80}, {238, 50},
        {1, 1000}, {2, 1000}, {255, 1000}, {130, 1000}, {0xFFFFFFFF, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEncodingIdFromCharset(c.charset, 1000), c.id) << c.charset;
    // The fallback comes back unchanged, even when it is no id of the table.
    EXPECT_EQ(GetEncodingIdFromCharset(1, -7), -7);
}

TEST(QoEncodingNamesTest, StaticBuffers)
{
    const char* narrow = NarrowToStaticBuffer(u"caf\u00E9 \u03A9");
    // Only the low byte of each character is kept, so U+03A9 becomes 0xA9. Wrapping the result in
    // std::string compares the text; two bare char pointers in EXPECT_EQ compare addresses, which
    // the next check relies on.
    EXPECT_EQ(std::string(narrow), "caf\xE9 \xA9");
    // The same buffer is reused by the next call.
    EXPECT_EQ(NarrowToStaticBuffer(u"x"), narrow);
    // The earlier pointer now shows the new text, so a caller that needs a result beyond the next
    // call must copy it.
    EXPECT_STREQ(narrow, "x");
    EXPECT_STREQ(NarrowToStaticBuffer(u""), "");
    EXPECT_STREQ(NarrowToStaticBuffer(nullptr), "");

    // Bytes from 0x80 up must widen as unsigned: sign extension would turn 0xE9 into U+FFE9
    // instead of U+00E9.
    const char16_t* wide = WidenToStaticBuffer("caf\xE9\xFF");
    EXPECT_EQ(std::u16string(wide), u"caf\u00E9\u00FF");
    EXPECT_EQ(WidenToStaticBuffer("y"), wide);
    EXPECT_EQ(std::u16string(WidenToStaticBuffer(nullptr)), u"");

    // Texts longer than the buffers are cut to 511 characters.
    const std::u16string longWide(600, u'a');
    EXPECT_EQ(std::string(NarrowToStaticBuffer(longWide.c_str())), std::string(511, 'a'));
    const std::string longNarrow(600, 'b');
    EXPECT_EQ(std::u16string(WidenToStaticBuffer(longNarrow.c_str())), std::u16string(511, u'b'));
    // The longest text that passes whole; one character more would be cut.
    const std::u16string exact511(511, u'c');
    EXPECT_EQ(std::string(NarrowToStaticBuffer(exact511.c_str())), std::string(511, 'c'));
}
