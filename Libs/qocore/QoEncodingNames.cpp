/*
 * Translates between numeric encoding ids and their names through one constant table, and converts
 * short texts through two shared buffers. Going from id to name is a scan for the row with that
 * id. Going from name to id first folds the name to upper case with hyphens, strips an edition
 * year, then scores the rows and keeps the best. Font character sets are mapped by a switch whose
 * ids are rows of the same table. The text conversions are independent of the table and return
 * pointers into static storage that the next call of the same function overwrites.
 */
#include "Libs/qocore/QoEncodingNames.h"

#include <string_view>

// Aliases are compared exactly with an already folded name, so they must be upper case, use '-'
// instead of '_', and leave no empty entry between separators. Shift_JIS needs its alias
// SHIFT-JIS: the underscore in its canonical name can't equal the hyphen that folding puts in the
// input.
const QoEncodingEntry EncodingTable[EncodingTableSize] = {
    {1, u"ISO-8859-1", u"ISO 8859-1 (Latin-1/West European)", u"8859-1", false},
    {2, u"ISO-8859-2", u"ISO 8859-2 (Latin-2/Central and East European)", u"8859-2", false},
    {3, u"ISO-8859-3", u"ISO 8859-3 (Latin-3/South European)", u"8859-3", false},
    {4, u"ISO-8859-4", u"ISO 8859-4 (Latin-4/North European)", u"8859-4", false},
    {5, u"ISO-8859-5", u"ISO 8859-5 (Cyrillic)", u"8859-5", false},
    {6, u"ISO-8859-6", u"ISO 8859-6 (Arabic)", u"8859-6", false},
    {7, u"ISO-8859-7", u"ISO 8859-7 (Greek)", u"8859-7", false},
    {8, u"ISO-8859-8", u"ISO 8859-8 (Hebrew)", u"8859-8", false},
    {9, u"ISO-8859-9", u"ISO 8859-9 (Latin-5/Turkish)", u"8859-9", false},
    {11, u"ISO-8859-11", u"ISO 8859-11/TIS-620 (Thai)", u"8859-11;TIS-620", false},
    {13, u"ISO-8859-13", u"ISO 8859-13 (Latin-7/Baltic)", u"8859-13", false},
    {14, u"ISO-8859-14", u"ISO 8859-14 (Latin-8/Celtic)", u"8859-14", false},
    {15, u"ISO-8859-15", u"ISO 8859-15 (Latin-9/West European with Euro)", u"8859-15", false},
    {16, u"ISO-8859-16", u"ISO 8859-16 (Latin-10/Romanian)", u"8859-16", false},
    {30, u"US-ASCII", u"US-ASCII (ISO-646-US)", u"ASCII;ISO-646", false},
    {31, u"ebcdic-cp-us", u"EBCDIC (IBM Mainframes)", u"EBCDIC;037;IBM", false},
    {40, u"IBM437", u"Codepage 437 (DOS, US)", u"437", false},
    {41, u"IBM850", u"Codepage 850 (DOS, Latin-1)", u"850", false},
    {52, u"windows-1252", u"Codepage 1252 (Western)", u"1252", false},
    {50, u"windows-1250", u"Codepage 1250 (Central European)", u"1250", false},
    {51, u"windows-1251", u"Codepage 1251 (Cyrillic)", u"1251", false},
    {53, u"windows-1253", u"Codepage 1253 (Greek)", u"1253", false},
    {54, u"windows-1254", u"Codepage 1254 (Turkish)", u"1254", false},
    {55, u"windows-1255", u"Codepage 1255 (Hebrew)", u"1255", false},
    {56, u"windows-1256", u"Codepage 1256 (Arabic)", u"1256", false},
    {57, u"windows-1257", u"Codepage 1257 (Baltic)", u"1257", false},
    {58, u"windows-1258", u"Codepage 1258 (Vietnamese)", u"1258", false},
    {80, u"windows-874", u"Codepage 874 (Thai)", u"874", false},
    {92, u"Shift_JIS", u"Shift-JIS (Japanese)", u"SHIFT-JIS;MS-KANJI", false},
    {200, u"EUC-JP", u"EUC-JP (Japanese)", u"EUC-JP", false},
    {500, u"ISO-2022-JP", u"ISO-2022-JP (Japanese)", u"ISO-2022-JP", false},
    {93, u"GB2312", u"GB2312 (Chinese)", u"2312;GBK;EUC-CN", false},
    {94, u"EUC-KR", u"EUC-KR (Korean)", u"EUC-KR;UHC", false},
    {95, u"Big5", u"Big5 (Taiwanese)", u"BIG5;FIVE", false},
    {1001, u"UTF-7", u"Unicode UTF-7", u"UTF-7", false},
    {1000, u"UTF-8", u"Unicode UTF-8", u"UTF-8", false},
    {2000, u"UTF-16", u"Unicode UTF-16", u"UTF-16", true},
    {3000, u"ISO-10646-UCS-2", u"ISO-10646-UCS-2 (Unicode 16-bit)", u"UCS-2", true},
    {4000, u"ISO-10646-UCS-4", u"ISO-10646-UCS-4 (Unicode 32-bit)", u"UCS-4", true},
};

namespace
{
using View = std::u16string_view;

const size_t kNameBufferSize = 256;
const size_t kStaticBufferSize = 512;

// Prefixes that names in the wild put in front of an alias. The registry and vendor prefixes
// ("ISO8859-1", "cp1252", "IBM037", "ibm-850") stand before a number only; the private-name marker "X-"
// ("x-euc-jp") before any alias.
const View kNumberPrefixes[] = {u"ISO-", u"ISO", u"CP", u"IBM", u"IBM-", u"WINDOWS-", u"MS-"};
const View kAnyAliasPrefix = u"X-";

const QoEncodingEntry* FindEntry(int id)
{
    // There is no row 42, so the id must be replaced before the scan.
    if (id == 42)
        id = 41;
    if (id <= 0)
        return nullptr;
    // The rows are not sorted by id (52 stands before 50), which rules out a binary search.
    for (const QoEncodingEntry& e : EncodingTable)
        if (e.id == id)
            return &e;
    return nullptr;
}

bool IsDigits(View text)
{
    for (char16_t c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// Folds only the second argument; the first must be upper case already.
bool EqualsNoCase(View upperName, View name)
{
    if (upperName.size() != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (upperName[i] != AsciiUpper(name[i]))
            return false;
    return true;
}

// Both views must be folded already. The name has to be strictly longer than the alias: "CP1252"
// with alias "1252" leaves the prefix "CP" and matches, while "IBM1437" with alias "437" leaves
// "IBM1" and does not.
bool IsPrefixedAlias(View name, View alias)
{
    if (name.size() <= alias.size() || name.substr(name.size() - alias.size()) != alias)
        return false;
    const View prefix = name.substr(0, name.size() - alias.size());
    if (prefix == kAnyAliasPrefix)
        return true;
    // Keeps number prefixes away from word aliases, so "ISO-UTF-8" is not taken for UTF-8.
    if (alias[0] < u'0' || alias[0] > u'9')
        return false;
    for (View p : kNumberPrefixes)
        if (prefix == p)
            return true;
    return false;
}

// How well the upper-case name stands for the row: 2 for its canonical name or an alias, 1 for an
// alias behind a known prefix, 0 for no match.
int MatchRow(const QoEncodingEntry& e, View name)
{
    if (EqualsNoCase(name, e.name))
        return 2;
    int best = 0;
    View aliases(e.aliases);
    while (!aliases.empty())
    {
        const size_t end = aliases.find(u';');
        // For the last alias end is npos, and substr then takes all that remains.
        const View alias = aliases.substr(0, end);
        aliases = end == View::npos ? View() : aliases.substr(end + 1);
        if (name == alias)
            return 2;
        // The search goes on after a prefixed match, because a later alias may still equal the
        // name and score 2.
        if (IsPrefixedAlias(name, alias))
            best = 1;
    }
    return best;
}
} // namespace

const char16_t* GetEncodingName(int id)
{
    const QoEncodingEntry* e = FindEntry(id);
    return e ? e->name : nullptr;
}

const char16_t* GetEncodingDisplayName(int id)
{
    const QoEncodingEntry* e = FindEntry(id);
    return e ? e->displayName : nullptr;
}

// For "ISO_8859-1:1987" the folded text has 15 units with the colon at index 10; cutting the year
// leaves "ISO-8859-1", which scores 2 on row 1. An empty name matches no row and gives 0.
int GetEncodingIdFromName(const char16_t* name)
{
    if (name == nullptr)
        return 0;
    char16_t buffer[kNameBufferSize];
    size_t n = 0;
    for (; name[n]; ++n)
    {
        // No name in the table comes near this length.
        if (n + 1 == kNameBufferSize)
            return 0;
        // Encoding names are ASCII: only ASCII letters are folded, so that no other character
        // can pass for one of them.
        buffer[n] = name[n] == u'_' ? u'-' : AsciiUpper(name[n]);
    }
    // The view carries the length, so the buffer gets no terminating zero.
    View whole(buffer, n);

    // The year of the standard's edition, as in the registered "ISO_8859-1:1987".
    if (n > 5 && whole[n - 5] == u':' && IsDigits(whole.substr(n - 4)))
    {
        n -= 5;
        whole = whole.substr(0, n);
    }

    // A byte-order suffix names the byte order of a wide encoding, not another encoding.
    View base;
    // Runs after the year is cut, since the suffix is looked for at the new end. An empty base
    // means there is no suffix to try.
    if (n > 2 && (whole.ends_with(u"LE") || whole.ends_with(u"BE")))
        base = whole.substr(0, n - 2);

    int bestId = 0;
    int bestScore = 0;
    for (const QoEncodingEntry& e : EncodingTable)
    {
        int score = MatchRow(e, whole);
        // The shortened name is tried only when the whole one fails, and only on wide rows:
        // "UTF-16LE" finds UTF-16, but "UTF-8LE" finds nothing.
        if (score == 0 && e.byteOrderSuffix && !base.empty())
            score = MatchRow(e, base);
        // The strict comparison lets the earlier row win a tie, while an exact match still
        // replaces a prefixed one found before it.
        if (score > bestScore)
        {
            bestScore = score;
            bestId = e.id;
        }
    }
    return bestId;
}

// The case values are the Windows GDI character set numbers.
int GetEncodingIdFromCharset(unsigned charset, int defaultId)
{
    switch (charset)
    {
    case 0: // ANSI
        return 52;
    case 128: // Shift-JIS
        return 92;
    case 129: // Hangul
        return 94;
    case 134: // GB2312
        return 93;
    case 136: // Chinese Big5
        return 95;
    case 161: // Greek
        return 53;
    case 162: // Turkish
        return 54;
    case 163: // Vietnamese
        return 58;
    case 177: // Hebrew
        return 55;
    case 178: // Arabic
        return 56;
    case 186: // Baltic
        return 57;
    case 204: // Russian
        return 51;
    case 222: // Thai
        return 80;
    case 238: // East Europe
        return 50;
    default:
        // Handed back unchecked, so a caller may pass a value outside the table, such as 0, to
        // detect an unknown character set.
        return defaultId;
    }
}

namespace
{
// With a buffer for each direction, a narrowed result survives a call that widens, and the
// reverse.
char g_narrowBuffer[kStaticBufferSize];
char16_t g_wideBuffer[kStaticBufferSize];
} // namespace

// Null gives an empty string. The loop stops at 511 characters to keep room for the zero. A unit
// above 0xFF loses its high byte: U+20AC becomes 0xAC.
const char* NarrowToStaticBuffer(const char16_t* text)
{
    size_t n = 0;
    if (text)
        for (; text[n] && n + 1 < kStaticBufferSize; ++n)
            g_narrowBuffer[n] = static_cast<char>(text[n] & 0xFF);
    g_narrowBuffer[n] = 0;
    return g_narrowBuffer;
}

// The cast to unsigned char matters where char is signed: without it byte 0xE9 would widen to
// 0xFFE9 instead of 0x00E9. Null gives an empty string here too.
const char16_t* WidenToStaticBuffer(const char* text)
{
    size_t n = 0;
    if (text)
        for (; text[n] && n + 1 < kStaticBufferSize; ++n)
            g_wideBuffer[n] = static_cast<unsigned char>(text[n]);
    g_wideBuffer[n] = 0;
    return g_wideBuffer;
}
