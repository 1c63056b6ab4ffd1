#include "Libs/qocore/QoXMLChars.h"

#include <vector>

#include <gtest/gtest.h>
#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>

#include "Libs/qocore/QoXMLNameRuns.h"

namespace
{
struct CharClass
{
    const char* name;
    bool (*ours)(char16_t);
    bool (*peer)(unsigned);
    int size; // members in the standard's table
};

// libxml2 keeps the same Appendix B tables (its XML 1.0 fourth-edition classes).
const CharClass charClasses[] = {
    {"Letter", IsXMLLetter, [](unsigned c) { return xmlIsLetter(static_cast<int>(c)) != 0; }, 34514},
    {"Ideographic", IsXMLIdeographic, [](unsigned c) { return xmlIsIdeographic(c) != 0; }, 20912},
    {"CombiningChar", IsXMLCombiningChar, [](unsigned c) { return xmlIsCombining(c) != 0; }, 437},
    {"Digit", IsXMLDigit, [](unsigned c) { return xmlIsDigit(c) != 0; }, 149},
    {"Extender", IsXMLExtender, [](unsigned c) { return xmlIsExtender(c) != 0; }, 18},
};
} // namespace

TEST(QoXMLChars, EveryUnitAgreesWithLibxml2)
{
    for (const CharClass& cls : charClasses)
    {
        int mismatches = 0;
        int members = 0;
        for (unsigned c = 0; c <= 0xFFFF; ++c)
        {
            bool ours = cls.ours(static_cast<char16_t>(c));
            members += ours;
            if (ours != cls.peer(c) && ++mismatches <= 5)
                ADD_FAILURE() << cls.name << " differs from libxml2 at U+" << std::hex << c << ": ours "
                              << ours;
        }
        EXPECT_EQ(mismatches, 0) << cls.name;
        EXPECT_EQ(members, cls.size) << cls.name;
    }
}

TEST(QoXMLChars, ClassesAreDisjointAndSurrogatesBelongToNone)
{
    for (unsigned c = 0; c <= 0xFFFF; ++c)
    {
        char16_t ch = static_cast<char16_t>(c);
        // Letter holds Ideographic; the other classes exclude each other and Letter.
        int classes = IsXMLLetter(ch) + IsXMLCombiningChar(ch) + IsXMLDigit(ch) + IsXMLExtender(ch);
        ASSERT_LE(classes, 1) << "U+" << std::hex << c;
        if (IsXMLIdeographic(ch))
        {
            ASSERT_TRUE(IsXMLLetter(ch)) << "U+" << std::hex << c;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
        {
            ASSERT_EQ(classes, 0) << "U+" << std::hex << c;
        }
    }
}

// The standard's own choices, which a table taken from a newer Unicode would lose.
TEST(QoXMLChars, ChoicesOfTheStandard)
{
    struct Row
    {
        char16_t ch;
        bool (*test)(char16_t);
        bool expected;
    } rows[] = {
        {0xAC00, IsXMLLetter, true}, // Hangul syllables are letters
        {0xD7A3, IsXMLLetter, true},
        {0xD7A4, IsXMLLetter, false},
        {0x4E00, IsXMLLetter, true}, // through Ideographic
        {0x9FA5, IsXMLIdeographic, true},
        {0x9FA6, IsXMLIdeographic, false}, // later Unicode ideographs are not
        {0x3007, IsXMLIdeographic, true},
        {0x00D7, IsXMLLetter, false}, // multiplication sign
        {0x00AA, IsXMLLetter, false}, // feminine ordinal: a letter in Unicode, not here
        {0x0BE7, IsXMLDigit, true},
        {0x0BE6, IsXMLDigit, false}, // Tamil zero came later
        {0x0E46, IsXMLExtender, true},
        {0x0EC6, IsXMLExtender, true},
        {0x0E46, IsXMLLetter, false},
        {0x00B7, IsXMLExtender, true}, // middle dot
        {0x0300, IsXMLCombiningChar, true},
        {0x0346, IsXMLCombiningChar, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.test(row.ch), row.expected) << "U+" << std::hex << unsigned(row.ch);
}

// The runs handed out for \i and \c: ascending, each as long as it can be, and together exactly the
// units that libxml2's classes make name-start and name characters.
TEST(QoXMLChars, NameRunsCoverExactlyTheNameClasses)
{
    const auto letter = [](unsigned c) { return xmlIsLetter(static_cast<int>(c)) != 0; };
    const auto nameStart = [&](unsigned c) { return letter(c) || c == '_' || c == ':'; };
    const auto nameChar = [&](unsigned c)
    {
        return nameStart(c) || xmlIsDigit(c) || xmlIsCombining(c) || xmlIsExtender(c) || c == '.' || c == '-';
    };
    for (const bool chars : {false, true})
    {
        std::vector<std::pair<unsigned, unsigned>> runs;
        ForEachXMLNameRun(
            chars,
            [](void* context, char16_t first, char16_t last)
            { static_cast<std::vector<std::pair<unsigned, unsigned>>*>(context)->emplace_back(first, last); },
            &runs);
        ASSERT_FALSE(runs.empty());
        std::vector<bool> covered(0x10000, false);
        for (size_t i = 0; i < runs.size(); ++i)
        {
            ASSERT_LE(runs[i].first, runs[i].second);
            // A gap of at least one unit between runs: two touching runs would be one.
            if (i > 0)
            {
                ASSERT_GT(runs[i].first, runs[i - 1].second + 1) << "run " << i;
            }
            for (unsigned c = runs[i].first; c <= runs[i].second; ++c)
                covered[c] = true;
        }
        int mismatches = 0;
        for (unsigned c = 0; c <= 0xFFFF; ++c)
        {
            if (covered[c] != (chars ? nameChar(c) : nameStart(c)) && ++mismatches <= 5)
                ADD_FAILURE() << (chars ? "name char" : "name start") << " U+" << std::hex << c << ": in a run "
                              << covered[c];
        }
        EXPECT_EQ(mismatches, 0);
    }
}
