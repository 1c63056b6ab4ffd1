/*
 * Checks the character classes that names in a pattern stand for: Unicode 4.1.0 blocks, general
 * categories and the multi-character escapes of XML Schema 1.0. Each lookup takes a name and fills
 * a class, or returns false for a name it does not know. Some tests compare with ranges and counts
 * written out here, others with the name functions of the core library or with the running ICU.
 * The name tables at the top drive these loops, so a name missing there goes unchecked by them.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexUnicode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <unicode/uchar.h>

#include "Libs/qocore/QoXMLChars.h"

namespace
{
// The Unicode 4.1.0 blocks inside the Basic Multilingual Plane, with the three block names of
// XML Schema 1.0 that later versions renamed ("Greek", "CombiningMarksforSymbols", "PrivateUse").
const char16_t* const bmpBlockNames[] = {
    u"AlphabeticPresentationForms",
    u"Arabic",
    u"ArabicPresentationForms-A",
    u"ArabicPresentationForms-B",
    u"ArabicSupplement",
    u"Armenian",
    u"Arrows",
    u"BasicLatin",
    u"Bengali",
    u"BlockElements",
    u"Bopomofo",
    u"BopomofoExtended",
    u"BoxDrawing",
    u"BraillePatterns",
    u"Buginese",
    u"Buhid",
    u"CJKCompatibility",
    u"CJKCompatibilityForms",
    u"CJKCompatibilityIdeographs",
    u"CJKRadicalsSupplement",
    u"CJKStrokes",
    u"CJKSymbolsandPunctuation",
    u"CJKUnifiedIdeographs",
    u"CJKUnifiedIdeographsExtensionA",
    u"Cherokee",
    u"CombiningDiacriticalMarks",
    u"CombiningDiacriticalMarksSupplement",
    u"CombiningDiacriticalMarksforSymbols",
    u"CombiningHalfMarks",
    u"CombiningMarksforSymbols",
    u"ControlPictures",
    u"Coptic",
    u"CurrencySymbols",
    u"Cyrillic",
    u"CyrillicSupplement",
    u"Devanagari",
    u"Dingbats",
    u"EnclosedAlphanumerics",
    u"EnclosedCJKLettersandMonths",
    u"Ethiopic",
    u"EthiopicExtended",
    u"EthiopicSupplement",
    u"GeneralPunctuation",
    u"GeometricShapes",
    u"Georgian",
    u"GeorgianSupplement",
    u"Glagolitic",
    u"Greek",
    u"GreekExtended",
    u"GreekandCoptic",
    u"Gujarati",
    u"Gurmukhi",
    u"HalfwidthandFullwidthForms",
    u"HangulCompatibilityJamo",
    u"HangulJamo",
    u"HangulSyllables",
    u"Hanunoo",
    u"Hebrew",
    u"HighPrivateUseSurrogates",
    u"HighSurrogates",
    u"Hiragana",
    u"IPAExtensions",
    u"IdeographicDescriptionCharacters",
    u"Kanbun",
    u"KangxiRadicals",
    u"Kannada",
    u"Katakana",
    u"KatakanaPhoneticExtensions",
    u"Khmer",
    u"KhmerSymbols",
    u"Lao",
    u"Latin-1Supplement",
    u"LatinExtended-A",
    u"LatinExtended-B",
    u"LatinExtendedAdditional",
    u"LetterlikeSymbols",
    u"Limbu",
    u"LowSurrogates",
    u"Malayalam",
    u"MathematicalOperators",
    u"MiscellaneousMathematicalSymbols-A",
    u"MiscellaneousMathematicalSymbols-B",
    u"MiscellaneousSymbols",
    u"MiscellaneousSymbolsandArrows",
    u"MiscellaneousTechnical",
    u"ModifierToneLetters",
    u"Mongolian",
    u"Myanmar",
    u"NewTaiLue",
    u"NumberForms",
    u"Ogham",
    u"OpticalCharacterRecognition",
    u"Oriya",
    u"PhoneticExtensions",
    u"PhoneticExtensionsSupplement",
    u"PrivateUse",
    u"PrivateUseArea",
    u"Runic",
    u"Sinhala",
    u"SmallFormVariants",
    u"SpacingModifierLetters",
    u"Specials",
    u"SuperscriptsandSubscripts",
    u"SupplementalArrows-A",
    u"SupplementalArrows-B",
    u"SupplementalMathematicalOperators",
    u"SupplementalPunctuation",
    u"SylotiNagri",
    u"Syriac",
    u"Tagalog",
    u"Tagbanwa",
    u"TaiLe",
    u"Tamil",
    u"Telugu",
    u"Thaana",
    u"Thai",
    u"Tibetan",
    u"Tifinagh",
    u"UnifiedCanadianAboriginalSyllabics",
    u"VariationSelectors",
    u"VerticalForms",
    u"YiRadicals",
    u"YiSyllables",
    u"YijingHexagramSymbols",
};

// The Unicode 4.1.0 blocks beyond it; XML Schema 1.0 names nine of them.
const char16_t* const supplementaryBlockNames[] = {
    u"AegeanNumbers",
    u"AncientGreekMusicalNotation",
    u"AncientGreekNumbers",
    u"ByzantineMusicalSymbols",
    u"CJKCompatibilityIdeographsSupplement",
    u"CJKUnifiedIdeographsExtensionB",
    u"CypriotSyllabary",
    u"Deseret",
    u"Gothic",
    u"Kharoshthi",
    u"LinearBIdeograms",
    u"LinearBSyllabary",
    u"MathematicalAlphanumericSymbols",
    u"MusicalSymbols",
    u"OldItalic",
    u"OldPersian",
    u"Osmanya",
    u"Shavian",
    u"SupplementaryPrivateUseArea-A",
    u"SupplementaryPrivateUseArea-B",
    u"Tags",
    u"TaiXuanJingSymbols",
    u"Ugaritic",
    u"VariationSelectorsSupplement",
};

// Cs is left out on purpose of the partition test: the surrogates are in no category here, and
// GetCategoryClass refuses that name. The first letter of an entry is used as its one-letter
// category, and the ICU test copies exactly two characters of each.
const char16_t* const twoLetterCategories[] = {
    u"Lu", u"Ll", u"Lt", u"Lm", u"Lo", u"Mn", u"Mc", u"Me", u"Nd", u"Nl", u"No", u"Pc", u"Pd", u"Ps", u"Pe",
    u"Pi", u"Pf", u"Po", u"Zs", u"Zl", u"Zp", u"Sm", u"Sc", u"Sk", u"So", u"Cc", u"Cf", u"Co", u"Cn"};

// Works for the three lookups alike, as they share one signature. An unknown name fails the test
// but does not end it, and the caller then goes on with whatever the class holds. The message
// narrows each UTF-16 unit to a char, which is enough for the ASCII names used here.
QoXMLRegexCharClass RegexUnicodeClass(bool (*lookUp)(const char16_t*, QoXMLRegexCharClass&),
                                      const char16_t* name)
{
    QoXMLRegexCharClass c;
    EXPECT_TRUE(lookUp(name, c)) << std::string(name, name + std::char_traits<char16_t>::length(name));
    return c;
}

// Counts the ranges that begin inside the Basic Multilingual Plane. One that starts there and runs
// on beyond it counts once, as {33, 0x10FFFF} of \S would; one that starts beyond it does not
// count.
size_t RegexBmpRangeCount(const QoXMLRegexCharClass& c)
{
    size_t n = 0;
    for (const QoXMLRegexRange& r : c.Ranges())
        n += r.first <= 0xFFFF ? 1 : 0;
    return n;
}

// Gives the ranges as a plain vector, so that EXPECT_EQ can compare them with the lists written
// out in the tests.
std::vector<QoXMLRegexRange> RegexRangesOf(const QoXMLRegexCharClass& c)
{
    return c.Ranges();
}

TEST(QoXMLRegexUnicodeTest, BlocksOfThePlaneAndBeyond)
{
    for (const char16_t* name : bmpBlockNames)
    {
        // The class must begin inside the plane but may reach past it, as PrivateUse does. The
        // check for an empty class comes first and ends the test, because FirstChar is of no use
        // without a character.
        const QoXMLRegexCharClass c = RegexUnicodeClass(GetBlockClass, name);
        ASSERT_FALSE(c.IsEmpty());
        EXPECT_LE(c.FirstChar(), 0xFFFFu);
    }
    // Watches over the table itself: a name lost from it would otherwise just drop out of the loop
    // unnoticed.
    EXPECT_EQ(std::size(bmpBlockNames), 124u);
    using R = std::vector<QoXMLRegexRange>;
    // Blocks need not be disjoint by name. Greek and GreekandCoptic are the same range, and U+FEFF
    // is in Specials as well as at the end of ArabicPresentationForms-B. HighSurrogates ends at
    // 0xDB7F, where HighPrivateUseSurrogates takes over.
    const struct
    {
        const char16_t* name;
        R ranges;
    } rows[] = {
        {u"BasicLatin", {{0, 0x7F}}},
        {u"Greek", {{0x370, 0x3FF}}},
        {u"GreekandCoptic", {{0x370, 0x3FF}}},
        {u"CombiningMarksforSymbols", {{0x20D0, 0x20FF}}},
        {u"ArabicPresentationForms-B", {{0xFE70, 0xFEFF}}},
        {u"CJKUnifiedIdeographsExtensionA", {{0x3400, 0x4DBF}}},
        {u"CJKUnifiedIdeographs", {{0x4E00, 0x9FFF}}},
        {u"HangulSyllables", {{0xAC00, 0xD7AF}}},
        {u"HighSurrogates", {{0xD800, 0xDB7F}}},
        {u"HighPrivateUseSurrogates", {{0xDB80, 0xDBFF}}},
        {u"LowSurrogates", {{0xDC00, 0xDFFF}}},
        {u"HalfwidthandFullwidthForms", {{0xFF00, 0xFFEF}}},
        {u"Specials", {{0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFF}}},
        // XML Schema 1.0 gives PrivateUse the two supplementary private use planes as well.
        {u"PrivateUse", {{0xE000, 0xF8FF}, {0xF0000, 0x10FFFF}}},
        {u"PrivateUseArea", {{0xE000, 0xF8FF}}},
        {u"OldItalic", {{0x10300, 0x1032F}}},
        {u"Gothic", {{0x10330, 0x1034F}}},
        {u"MathematicalAlphanumericSymbols", {{0x1D400, 0x1D7FF}}},
        {u"CJKUnifiedIdeographsExtensionB", {{0x20000, 0x2A6DF}}},
        {u"Tags", {{0xE0000, 0xE007F}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RegexRangesOf(RegexUnicodeClass(GetBlockClass, row.name)), row.ranges);

    // A failed lookup must leave the caller's class as it was, so kept starts with a character
    // that would show a change. Names are matched exactly, with case and blanks, and come without
    // the "Is" that a pattern writes before them. A null name is refused like an unknown one.
    QoXMLRegexCharClass kept = QoXMLRegexCharClass::FromChar(U'k');
    for (const char16_t* name : {u"basicLatin", u"Basic Latin", u"IsBasicLatin", u"Cs", u"", u"Foo"})
        EXPECT_FALSE(GetBlockClass(name, kept));
    EXPECT_FALSE(GetBlockClass(nullptr, kept));
    EXPECT_EQ(kept, QoXMLRegexCharClass::FromChar(U'k'));
}

TEST(QoXMLRegexUnicodeTest, CategoriesPartitionTheCodeSpace)
{
    // Range counts within the plane, as the 4.1.0 data gives them.
    const std::map<std::u16string, size_t> bmpCounts = {
        {u"L", 292},  {u"Lu", 445}, {u"Ll", 452}, {u"Lt", 10}, {u"Lm", 26}, {u"Lo", 220},
        {u"M", 121},  {u"Mn", 113}, {u"Mc", 61},  {u"Me", 4},  {u"N", 44},  {u"Nd", 21},
        {u"Nl", 5},   {u"No", 21},  {u"P", 93},   {u"Pc", 6},  {u"Pd", 12}, {u"Ps", 67},
        {u"Pe", 65},  {u"Pi", 10},  {u"Pf", 9},   {u"Po", 85}, {u"Z", 9},   {u"Zs", 8},
        {u"Zl", 1},   {u"Zp", 1},   {u"S", 138},  {u"Sm", 49}, {u"Sc", 14}, {u"Sk", 23},
        {u"So", 106}, {u"C", 361},  {u"Cc", 2},   {u"Cf", 11}, {u"Co", 1},  {u"Cn", 355}};
    // The count of a one-letter category is not the sum of its parts, since ranges that touch are
    // merged in the union. Cc, Cf, Co and Cn have 2 + 11 + 1 + 355 = 369 ranges, but C has 361.
    for (const auto& [name, count] : bmpCounts)
        EXPECT_EQ(RegexBmpRangeCount(RegexUnicodeClass(GetCategoryClass, name.c_str())), count)
            << std::string(name.begin(), name.end());

    // Every code point but the surrogates is in exactly one two-letter category, and each
    // one-letter category is the union of its own.
    std::map<char16_t, QoXMLRegexCharClass> majors;
    QoXMLRegexCharClass all;
    uint64_t total = 0;
    for (const char16_t* name : twoLetterCategories)
    {
        const QoXMLRegexCharClass c = RegexUnicodeClass(GetCategoryClass, name);
        // This must come before the union with all: at this point all holds just the earlier
        // categories, so an empty intersection shows that the new one shares no code point with
        // them.
        EXPECT_TRUE(QoXMLRegexCharClass::Intersection(all, c).IsEmpty());
        all.Union(c);
        majors[name[0]].Union(c);
        // Ranges include both ends, hence the + 1.
        for (const QoXMLRegexRange& r : c.Ranges())
            total += r.last - r.first + 1;
    }
    // 0x110000 code points less 0x800 surrogates are 1112064. As the categories are disjoint, the
    // sum of their sizes reaches this number just when nothing is left out.
    EXPECT_EQ(total, 0x110000u - 0x800u);
    EXPECT_EQ(RegexRangesOf(all), (std::vector<QoXMLRegexRange>{{0, 0xD7FF}, {0xE000, 0x10FFFF}}));
    for (const auto& [letter, c] : majors)
        EXPECT_EQ(RegexUnicodeClass(GetCategoryClass, std::u16string(1, letter).c_str()), c);

    using R = std::vector<QoXMLRegexRange>;
    EXPECT_EQ(RegexRangesOf(RegexUnicodeClass(GetCategoryClass, u"Cc")), (R{{0, 0x1F}, {0x7F, 0x9F}}));
    EXPECT_EQ(RegexRangesOf(RegexUnicodeClass(GetCategoryClass, u"Me")),
              (R{{0x488, 0x489}, {0x6DE, 0x6DE}, {0x20DD, 0x20E0}, {0x20E2, 0x20E4}}));
    const QoXMLRegexCharClass cn = RegexUnicodeClass(GetCategoryClass, u"Cn");
    // U+FFFE, U+FFFF and U+10FFFE are noncharacters and stay unassigned in each Unicode version.
    // U+0242 was assigned later than 4.1, while its neighbour U+0241 below came with 4.1, so the
    // two together tell this data from both older and newer data.
    for (char32_t c : {0x242u, 0x24Fu, 0x7C0u, 0xA717u, 0xFFFEu, 0xFFFFu, 0x10FFFEu})
        EXPECT_TRUE(cn.Contains(c)) << std::hex << unsigned(c);
    EXPECT_TRUE(RegexUnicodeClass(GetCategoryClass, u"L").Contains(0x241));
    EXPECT_TRUE(RegexUnicodeClass(GetCategoryClass, u"Nd").Contains(0x1D7CE)); // a mathematical digit
    QoXMLRegexCharClass kept = QoXMLRegexCharClass::FromChar(U'k');
    for (const char16_t* name : {u"Cs", u"lu", u"LU", u"Lx", u"L ", u"IsBasicLatin"})
        EXPECT_FALSE(GetCategoryClass(name, kept));
    EXPECT_EQ(kept, QoXMLRegexCharClass::FromChar(U'k'));
}

TEST(QoXMLRegexUnicodeTest, MultiCharacterEscapes)
{
    const auto escape = [](const char16_t* name) { return RegexUnicodeClass(GetMultiCharEscapeClass, name); };
    using R = std::vector<QoXMLRegexRange>;
    EXPECT_EQ(RegexRangesOf(escape(u"s")), (R{{9, 10}, {13, 13}, {32, 32}}));
    // Unlike the categories, \S has no gap at the surrogates: it is the complement over the whole
    // range from 0 to 0x10FFFF.
    EXPECT_EQ(RegexRangesOf(escape(u"S")), (R{{0, 8}, {11, 12}, {14, 31}, {33, 0x10FFFF}}));
    EXPECT_EQ(escape(u"d"), RegexUnicodeClass(GetCategoryClass, u"Nd"));
    // The 21 ranges of \d are those of Nd in the category counts above; a change of the category
    // data has to be carried over to both places.
    const struct
    {
        const char16_t* name;
        size_t bmpRanges;
    } counts[] = {{u"s", 3}, {u"i", 206}, {u"c", 287}, {u"d", 21}, {u"w", 407}};
    for (const auto& row : counts)
        EXPECT_EQ(RegexBmpRangeCount(escape(row.name)), row.bmpRanges);
    for (const auto& [lower, upper] :
         {std::pair{u"s", u"S"}, {u"i", u"I"}, {u"c", u"C"}, {u"d", u"D"}, {u"w", u"W"}})
    {
        // Complement changes the class in place, so this works on a copy of the lower-case escape.
        // The upper-case one is looked up by its own name and must come out equal, range for
        // range.
        QoXMLRegexCharClass c = escape(lower);
        c.Complement();
        EXPECT_EQ(c, escape(upper));
    }
    // \i and \c are the name classes of XML 1.0, as the core library has them.
    const QoXMLRegexCharClass i = escape(u"i"), c = escape(u"c");
    // The name functions take a single UTF-16 unit, so the comparison covers the Basic
    // Multilingual Plane. The counter is a char32_t because a char16_t could never exceed 0xFFFF
    // and the loop would not end. ASSERT stops at the first mismatch instead of reporting up to
    // 65536 of them.
    for (char32_t u = 0; u <= 0xFFFF; ++u)
    {
        const char16_t ch = char16_t(u);
        const bool letter = IsXMLLetter(ch) || ch == u'_' || ch == u':';
        ASSERT_EQ(i.Contains(u), letter) << unsigned(u);
        ASSERT_EQ(c.Contains(u), letter || IsXMLDigit(ch) || ch == u'.' || ch == u'-' ||
                                     IsXMLCombiningChar(ch) || IsXMLExtender(ch))
            << unsigned(u);
    }
    EXPECT_FALSE(i.Contains(0x10000));
    // \w is everything outside the categories P, Z and C. The surrogates are in no category here,
    // so they fall into \w, whereas U+FFFF is unassigned, belongs to C through Cn and so falls
    // into \W.
    EXPECT_TRUE(escape(u"w").Contains(0xD800));
    EXPECT_FALSE(escape(u"W").Contains(0xDFFF));
    EXPECT_TRUE(escape(u"W").Contains(0xFFFF));
    EXPECT_TRUE(escape(u"w").Contains(0x10400)); // a Deseret letter
    EXPECT_FALSE(escape(u"C").Contains(0xD800) && escape(u"c").Contains(0xD800));
    QoXMLRegexCharClass kept;
    for (const char16_t* name : {u"x", u"p", u"ss", u""})
        EXPECT_FALSE(GetMultiCharEscapeClass(name, kept));
}

// The first character of a class is passed over if a better one follows: 0 to 0x20 gives the
// space, not 0. Controls or private use characters are taken when the class has nothing else, as
// in the second and third line. From 0xD800 on, the surrogates and the private use area up to
// 0xF8FF are skipped, which leads to 0xF900.
TEST(QoXMLRegexUnicodeTest, SampleCharPrefersReadableCharacters)
{
    EXPECT_EQ(GetSampleChar(QoXMLRegexCharClass::FromRange(0, 0x20)), 0x20u);
    EXPECT_EQ(GetSampleChar(QoXMLRegexCharClass::FromRange(0, 0x1F)), 0u);
    EXPECT_EQ(GetSampleChar(QoXMLRegexCharClass::FromRange(0xE000, 0xF8FF)), 0xE000u);
    EXPECT_EQ(GetSampleChar(QoXMLRegexCharClass::FromRange(0xD800, 0x10FFFF)), 0xF900u);
}

std::string RegexCodePointText(char32_t c)
{
    char text[16];
    // %04X pads to at least four digits and grows to six for the highest code points, so the
    // longest text, "U+10FFFF", fits the buffer with room to spare.
    snprintf(text, sizeof text, "U+%04X", unsigned(c));
    return text;
}

// Categories against the running ICU: code points that 4.1 had assigned keep their category,
// later ones are unassigned here. Every other difference is a later version's change of category.
TEST(QoXMLRegexUnicodeTest, CategoriesAgreeWithICUForTheCharactersOf41)
{
    // The classes are looked up once here, since the loop below asks all of them about more than a
    // million code points.
    std::vector<std::pair<std::string, QoXMLRegexCharClass>> categories;
    for (const char16_t* name : twoLetterCategories)
        categories.emplace_back(std::string(name, name + 2), RegexUnicodeClass(GetCategoryClass, name));
    const UVersionInfo v41 = {4, 1, 0, 0};
    std::vector<std::string> differences;
    char32_t last = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
    {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue; // surrogates are in no category here
        UVersionInfo age;
        u_charAge(UChar32(c), age);
        const bool assigned41 = u_charType(UChar32(c)) != U_UNASSIGNED && memcmp(age, v41, sizeof age) <= 0;
        const std::string expected =
            assigned41 ? u_getPropertyValueName(UCHAR_GENERAL_CATEGORY, u_charType(UChar32(c)),
                                                U_SHORT_PROPERTY_NAME)
                       : "Cn";
        // Stays empty if no category holds the character, which then shows up as a difference,
        // because ICU's short name is never empty.
        std::string ours;
        for (const auto& [name, cls] : categories)
            if (cls.Contains(c))
                ours = name;
        if (ours == expected)
            continue;
        // Runs of neighbours with the same change are one entry.
        const std::string change = " " + ours + " " + expected;
        // Looking for an empty list first also covers the start, where last is 0 without U+0000
        // having differed. For example, U+17B4 adds "U+17B4 Cf Mn"; U+17B5 follows directly with
        // the same change, so the entry becomes "U+17B4..U+17B5 Cf Mn".
        if (!differences.empty() && last + 1 == c && differences.back().ends_with(change))
        {
            const size_t dots = differences.back().find("..");
            differences.back() = differences.back().substr(0, dots == std::string::npos ? 6 : dots) + ".." +
                                 RegexCodePointText(c) + change;
        }
        else
            differences.push_back(RegexCodePointText(c) + change);
        // Reached for differing characters alone, so last is the latest one that differed, not the
        // latest one looked at.
        last = c;
    }
    // Ours, then the running ICU's; after each, the Unicode versions between which the change came.
    const std::vector<std::string> changedSince41 = {
        "U+00A7 So Po",         // 4.1 to 6.1
        "U+00AA Ll Lo",         // 4.1 to 6.1
        "U+00B6 So Po",         // 4.1 to 6.1
        "U+00BA Ll Lo",         // 4.1 to 6.1
        "U+0294 Ll Lo",         // 4.1 to 6.1
        "U+02EC Sk Lm",         // 4.1 to 6.1
        "U+0374 Sk Lm",         // 4.1 to 6.1
        "U+05BE Po Pd",         // 4.1 to 6.1
        "U+06DE Me So",         // 4.1 to 6.1
        "U+0F14 So Po",         // 4.1 to 6.1
        "U+10D0..U+10FA Lo Ll", // 9.0 to 11.0
        "U+1360 So Po",         // 4.1 to 6.1
        "U+13A0..U+13F4 Lo Lu", // 6.1 to 9.0
        "U+166D Po So",         // after 11.0
        "U+1734 Mn Mc",         // after 11.0
        "U+17B4..U+17B5 Cf Mn", // 4.1 to 6.1
        "U+180E Zs Cf",         // 6.1 to 9.0
        "U+1885..U+1886 Lo Mn", // 6.1 to 9.0
        "U+19B0..U+19C0 Mc Lo", // 6.1 to 9.0
        "U+19C8..U+19C9 Mc Lo", // 6.1 to 9.0
        "U+19DE..U+19DF Po So", // 4.1 to 6.1
        "U+1A1B Mc Mn",         // 6.1 to 9.0
        "U+1D62..U+1D6A Ll Lm", // 4.1 to 6.1
        "U+2071 Ll Lm",         // 4.1 to 6.1
        "U+207F Ll Lm",         // 4.1 to 6.1
        "U+2118 So Sm",         // 4.1 to 6.1
        "U+2132 So Lu",         // 4.1 to 6.1
        "U+2183 Nl Lu",         // 4.1 to 6.1
        "U+2308 Sm Ps",         // 6.1 to 9.0
        "U+2309 Sm Pe",         // 6.1 to 9.0
        "U+230A Sm Ps",         // 6.1 to 9.0
        "U+230B Sm Pe",         // 6.1 to 9.0
        "U+23B4 Ps So",         // 4.1 to 6.1
        "U+23B5 Pe So",         // 4.1 to 6.1
        "U+23B6 Po So",         // 4.1 to 6.1
        "U+302E..U+302F Mn Mc", // 4.1 to 6.1
        "U+A802 Mc Mn",         // 4.1 to 6.1
        "U+FD3E Ps Pe",         // 6.1 to 9.0
        "U+FD3F Pe Ps",         // 6.1 to 9.0
        "U+10102 So Po",        // 4.1 to 6.1
        "U+10341 Lo Nl",        // 4.1 to 6.1
        "U+103D0 So Po",        // 4.1 to 6.1
    };
    // The lists must agree entry by entry, in code point order. The outcome thus depends on the
    // Unicode version of the running ICU: one with the data of 11.0 would not report U+166D, and a
    // later change of category needs a new entry.
    EXPECT_EQ(differences, changedSince41);
}

TEST(QoXMLRegexUnicodeTest, BlocksAgreeWithICU)
{
    std::vector<std::string> differences;
    const auto check = [&](const char16_t* name)
    {
        if (std::u16string_view(name) == u"Greek" ||
            std::u16string_view(name) == u"CombiningMarksforSymbols" ||
            std::u16string_view(name) == u"PrivateUse" || std::u16string_view(name) == u"Specials")
            return; // names and ranges of XML Schema 1.0, not of Unicode
        const QoXMLRegexCharClass c = RegexUnicodeClass(GetBlockClass, name);
        // ICU's block is taken from our first character and not from the name, so this test judges
        // the extent of a block but not whether its name is the right one.
        const UBlockCode code = ublock_getCode(UChar32(c.FirstChar()));
        // Two checks together show that the sets are equal: each of our code points lies in ICU's
        // block, and both sides have the same size. The first alone would miss a block of ours
        // that is too short.
        uint64_t ours = 0, theirs = 0;
        for (const QoXMLRegexRange& r : c.Ranges())
            for (char32_t u = r.first; u <= r.last; ++u, ++ours)
                if (ublock_getCode(UChar32(u)) != code)
                    differences.push_back(std::string(name, name + std::char_traits<char16_t>::length(name)) +
                                          " " + RegexCodePointText(u));
        // Scans the whole code space again for each block, about 160 million ICU calls for the 144
        // names that are not skipped, which makes up most of this test's work.
        for (char32_t u = 0; u <= 0x10FFFF; ++u)
            theirs += ublock_getCode(UChar32(u)) == code ? 1 : 0;
        if (ours != theirs)
            differences.push_back(std::string(name, name + std::char_traits<char16_t>::length(name)) +
                                  " size " + std::to_string(ours) + " " + std::to_string(theirs));
    };
    for (const char16_t* name : bmpBlockNames)
        check(name);
    for (const char16_t* name : supplementaryBlockNames)
        check(name);
    EXPECT_EQ(differences, std::vector<std::string>{});
}
} // namespace
