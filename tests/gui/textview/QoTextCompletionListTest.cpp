// The completion list's rules that need no window: where the popup goes in a work area, and which
// entry a typed word selects.

#include <gtest/gtest.h>

#include "gui/textview/QoTextCompletionList.h"

namespace
{
// The order given is kept, so an entry's position in the list is the index that FindByWord is
// expected to return.
std::vector<QoCompletionRecord> Records(std::initializer_list<const char16_t*> texts)
{
    std::vector<QoCompletionRecord> records;
    for (const char16_t* text : texts)
    {
        // Only the text is set here; a test that needs another matchOffset changes the record
        // afterwards.
        QoCompletionRecord record;
        record.text = text;
        records.push_back(record);
    }
    return records;
}
} // namespace

TEST(QoTextCompletionList, PlacedBelowTheCaretLineInsideTheWorkArea)
{
    struct Case
    {
        const char* what;
        // Top left of the caret line: the popup's top is one line height further down, as 200 + 16
        // = 216.
        wxPoint anchor;
        wxSize desired;
        // An empty rectangle sets no limits.
        wxRect work;
        wxRect expected;
    };
    const wxRect screen(0, 0, 1000, 800);
    // Line height 16, rows of 16 (two pixels of frame).
    const Case cases[] = {
        {"room everywhere", {100, 200}, {150, 162}, screen, {100, 216, 150, 162}},
        {"past the right edge moves left", {900, 200}, {150, 162}, screen, {850, 216, 150, 162}},
        {"wider than the area starts at its left", {900, 200}, {1200, 162}, screen, {0, 216, 1200, 162}},
        {"near the bottom: cut to whole rows, still below",
         {100, 700},
         {150, 162},
         screen,
         {100, 716, 150, 82}},
        {"one row just fits", {100, 766}, {150, 162}, screen, {100, 782, 150, 18}},
        {"not one row below: above the caret line", {100, 790}, {150, 162}, screen, {100, 628, 150, 162}},
        {"a work area that starts lower and further right",
         {1010, 300},
         {150, 50},
         wxRect(1000, 30, 800, 600),
         {1010, 316, 150, 50}},
        {"no work area known: as asked", {5000, 5000}, {150, 50}, wxRect(), {5000, 5016, 150, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first 16 is the line height, the second the row height. At y 700 the list starts at
        // 716, leaving 84 pixels: less 2 of frame that holds 5 whole rows, so the height is 5 * 16
        // + 2 = 82. At y 790 it would start at 806, past 800, so it goes above with its full
        // height: 790 - 162 = 628.
        EXPECT_EQ(c.expected, QoTextCompletionList::Place(c.anchor, 16, c.desired, 16, c.work));
    }
}

TEST(QoTextCompletionList, TypedWordSelectsSameCaseFirstThenAnyCase)
{
    // "element" stands before "ELEMENT" so that a search which ignored case from the start would
    // give 1 for "EL" instead of 2.
    const auto records = Records({u"ATTLIST", u"element", u"ELEMENT", u"ENTITY", u"-moz-box", u"Ångström"});
    struct Case
    {
        const char* what;
        std::u16string word;
        // Characters skipped at the start of both the word and the entry: with "-", the word
        // "-moz" is compared as "moz" against "moz-box".
        std::u16string wordChars;
        // Index into the records, or -1 for no match.
        int expected;
    };
    const Case cases[] = {
        {"same case wins over an earlier entry of another case", u"EL", u"", 2},
        {"lower case finds its own", u"el", u"", 1},
        {"mixed case falls back to any case, the first in order", u"El", u"", 1},
        {"any case finds a later entry", u"eNt", u"", 3},
        {"no entry starts with it", u"X", u"", -1},
        {"longer than every entry", u"ELEMENTS", u"", -1},
        {"leading word characters dropped on both sides", u"-moz", u"-", 4},
        {"without them as word characters the dash must match", u"moz", u"", -1},
        {"beyond ASCII ignoring case", u"ång", u"", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, QoTextCompletionList::FindByWord(records, c.word, c.wordChars));
    }
}

TEST(QoTextCompletionList, MatchOffsetSkipsThePrefix)
{
    auto records = Records({u"xs:string", u"xs:integer"});
    // Matching of this entry now begins at "integer", past the three characters of "xs:".
    records[1].matchOffset = 3;
    EXPECT_EQ(1, QoTextCompletionList::FindByWord(records, u"int", u""));
    EXPECT_EQ(-1, QoTextCompletionList::FindByWord(records, u"str", u"")) << "the first matches whole";
    EXPECT_EQ(0, QoTextCompletionList::FindByWord(records, u"xs:s", u""));
}
