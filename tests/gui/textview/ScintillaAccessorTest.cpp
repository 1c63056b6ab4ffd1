// The accessor's own logic: margins, fonts, ranges, caret placement, fold reveal and the XSLT check.

#include <gtest/gtest.h>

#include "platform/mfc/GdiRaster.h"
#include "tests/gui/textview/ScintillaTestSupport.h"

namespace
{
// Joins count - 1 copies of "line" and a line feed with a final "last" that has no line end, so
// the text has exactly count lines: 3 gives "line\nline\nlast". A count of 1 or less still gives
// the one line "last".
std::u16string Lines(int count)
{
    std::u16string text;
    for (int i = 1; i < count; ++i)
        text += u"line\n";
    return text + u"last";
}
} // namespace

// The width follows the line count on each SetText: 9 lines need one digit and get two, 10 lines
// need two and get three, so the width changes at each power of ten. The 3 added to the digits is
// a fixed number of pixels.
TEST(ScintillaAccessorMargins, LineNumberMarginHasOneDigitMoreThanTheLineCountNeeds)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    // Style 33 is the component's line number style. The width of its "8" is the unit in which all
    // three margins are measured.
    const int w8 = window.Control()->TextWidth(33, "8");
    ASSERT_GT(w8, 0);
    const struct
    {
        int lines;
        int digitsShown;
    } cases[] = {{1, 2}, {9, 2}, {10, 3}, {99, 3}, {100, 4}};
    for (const auto& c : cases)
    {
        accessor.SetText(Lines(c.lines).c_str());
        ASSERT_EQ(accessor.GetLineCount(), c.lines);
        EXPECT_EQ(window.Control()->GetMarginWidth(0), w8 * c.digitsShown + 3) << c.lines << " lines";
        EXPECT_EQ(window.Control()->GetMarginWidth(1), 3 * w8);
        EXPECT_EQ(window.Control()->GetMarginWidth(2), 2 * w8);
    }
    // A margin whose switch is off is left as it is.
    accessor.HideLineNumberMargin();
    // The hidden margin has width 0. With the switch still on, the next SetText would size it
    // again for 5 lines and bring it back.
    accessor.settings.lineNumberMargin = false;
    accessor.SetText(Lines(5).c_str());
    EXPECT_EQ(window.Control()->GetMarginWidth(0), 0);
}

TEST(ScintillaAccessorFonts, BoldOnlyAtWeight700AndTheBraceStyleAlwaysBoldAndOnePointLarger)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    CClientDC dc(window.Editor());
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
    // One accessor takes all the fonts in turn, so each call has to undo the bold and italic of
    // the one before. Weight 800 is expected not to be bold: the rule is equality with 700, not a
    // lower limit.
    const struct
    {
        LONG height;
        LONG weight;
        bool bold;
        BYTE italic;
    } cases[] = {{-13, 700, true, 0}, {-13, 600, false, 1}, {-16, 400, false, 0}, {-20, 800, false, 1}};
    for (const auto& c : cases)
    {
        LOGFONTW font{};
        // A negative lfHeight is a character height in pixels, without the internal leading, which
        // is what the point size below is worked out from.
        font.lfHeight = c.height;
        font.lfWeight = c.weight;
        font.lfItalic = c.italic;
        std::u16string face = u"DejaVu Sans Mono";
        std::copy(face.begin(), face.end(), font.lfFaceName);
        accessor.SetFontForAllStyles(font);
        // Pixels to points, rounded to the nearest by adding half the divisor. At 96 dpi, 13
        // pixels give (936 + 48) / 96 = 10, where plain division of 936 would give 9.
        const int size = int((-c.height * 72 + dpi / 2) / dpi);
        for (int style : {0, 5, 33, 127})
        {
            EXPECT_EQ(window.Control()->StyleGetBold(style), c.bold) << style;
            EXPECT_EQ(window.Control()->StyleGetSize(style), size) << style;
            EXPECT_EQ(window.Control()->StyleGetItalic(style), c.italic != 0) << style;
            EXPECT_EQ(window.Control()->StyleGetFaceName(style), wxS("DejaVu Sans Mono"));
        }
        // Style 34 is the component's style for matched braces. It stays bold for the fonts whose
        // weight leaves the other styles regular.
        EXPECT_TRUE(window.Control()->StyleGetBold(34));
        EXPECT_EQ(window.Control()->StyleGetSize(34), size + 1);
    }
}

TEST(ScintillaAccessorText, RangesLinesAndCharactersInUnits)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    // Unit positions: a 0, é 1, the emoji's pair 2 and 3, b 4, the line end 5 and 6, then the
    // second line at 7 and 8. The component counts UTF-8 bytes, where b is already at 7, so an
    // unconverted position shows up in the checks below.
    accessor.SetText(u"a\u00E9\U0001F600b\r\n\u4E2Dz");
    EXPECT_EQ(accessor.GetTextLength(), 9);
    // An empty range, a negative start and a reversed range each give an empty string.
    EXPECT_TRUE(accessor.GetTextRange(5, 5).IsEmpty());
    EXPECT_TRUE(accessor.GetTextRange(-1, 3).IsEmpty());
    EXPECT_TRUE(accessor.GetTextRange(4, 2).IsEmpty());
    EXPECT_EQ(std::u16string(accessor.GetTextRange(1, 5).View()), u"\u00E9\U0001F600b");
    EXPECT_EQ(std::u16string(accessor.GetLine(0).View()), u"a\u00E9\U0001F600b\r\n");
    EXPECT_EQ(std::u16string(accessor.GetLine(1).View()), u"\u4E2Dz");
    EXPECT_TRUE(accessor.GetLine(2).IsEmpty());
    EXPECT_EQ(accessor.LineLength(0), 7);
    EXPECT_EQ(accessor.PositionFromLine(1), 7);
    EXPECT_EQ(accessor.LineFromPosition(8), 1);
    EXPECT_EQ(accessor.GetCharAt(2), char16_t(0xD83D));
    EXPECT_EQ(accessor.GetCharAt(3), char16_t(0xDE00));
    // The position just past the last unit reads as 0.
    EXPECT_EQ(accessor.GetCharAt(9), char16_t(0));
    // The buffer is filled with ones so that the comparison ends after two units only if the call
    // writes the closing 0 itself.
    char16_t buffer[4] = {1, 1, 1, 1};
    accessor.GetTextRangeInto(7, 9, buffer);
    EXPECT_EQ(std::u16string(buffer), u"\u4E2Dz");
    accessor.SetSel(1, 4);
    EXPECT_EQ(std::u16string(accessor.GetSelectedText().View()), u"\u00E9\U0001F600");
    // Columns count from 1 and in units: position 4 is column 5 because the pair counts as two,
    // and position 8 is 8 - 7 + 1 = 2.
    EXPECT_EQ(accessor.GetColumnNumber(4), 5);
    EXPECT_EQ(accessor.GetColumnNumber(8), 2);
}

TEST(ScintillaAccessorText, GotoLineColumnStopsBeforeTheLinesLastUnit)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    accessor.SetText(u"abc\n\u00E9\U0001F600z\n\nend");
    const struct
    {
        Sci_Position line;
        Sci_Position column;
        Sci_Position caret;
    } cases[] = {{0, 1, 1},  {0, 99, 3}, {1, 2, 5},  {1, 3, 7},   {1, 99, 8},
                 {1, -5, 4}, {2, 3, 9},  {-4, 2, 2}, {3, 99, 12}, {3, 1, 11}};
    for (const auto& c : cases)
    {
        accessor.GotoLineColumn(c.line, c.column);
        EXPECT_EQ(accessor.GetCurrentPos(), c.caret) << c.line << ":" << c.column;
    }
}

TEST(ScintillaAccessorText, ReplaceRangeAsOneStepIsOneUndoStepAndKeepsZeroUnits)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    accessor.SetText(u"0123456789");
    // Drops the step SetText may have left, so that CanUndo at the end speaks for the replacement
    // alone.
    accessor.EmptyUndoBuffer();
    const char16_t withZero[] = {u'x', 0, u'y'};
    accessor.ReplaceRangeAsOneStep(QoString(withZero, 3), 2, 5);
    EXPECT_EQ(std::u16string(accessor.GetText().View()), std::u16string(u"01x") + char16_t(0) + u"y56789");
    // The start lies after the end, so nothing is replaced and no undo step is added: the length
    // stays 10, and a single Undo below restores the digits.
    accessor.ReplaceRangeAsOneStep(QoString(u"!"), 4, 3);
    // A whole string set by its length, its 0 unit and what follows it kept, read-only lifted and kept.
    ScintillaTestWindow other;
    other.accessor.SetReadOnly(true);
    other.accessor.SetText(QoString(withZero, 3));
    EXPECT_EQ(other.accessor.GetTextLength(), 3);
    EXPECT_EQ(other.accessor.GetCharAt(2), u'y');
    EXPECT_TRUE(other.accessor.GetReadOnly());
    EXPECT_EQ(accessor.GetTextLength(), 10);
    accessor.Undo();
    EXPECT_EQ(std::u16string(accessor.GetText().View()), u"0123456789");
    EXPECT_FALSE(accessor.CanUndo());
}

TEST(ScintillaAccessorFolding, EnsureLineVisibleOpensAHeaderOnTheFirstLine)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    wxStyledTextCtrl* control = window.Control();
    // With the container lexer the component computes no fold levels of its own, so those set by
    // hand below stay.
    control->SetLexer(wxSTC_LEX_CONTAINER);
    accessor.SetText(u"<a>\n <b>\n  x\n </b>\n</a>\n");
    const int levels[] = {
        0x400 | SC_FOLDLEVELHEADERFLAG, 0x401 | SC_FOLDLEVELHEADERFLAG, 0x402, 0x402, 0x401, 0x400};
    for (int line = 0; line < 6; ++line)
        control->SetFoldLevel(line, levels[line]);
    accessor.ToggleFold(1);
    accessor.ToggleFold(0);
    ASSERT_FALSE(control->GetLineVisible(2));
    ASSERT_FALSE(control->GetLineVisible(1));
    accessor.EnsureLineVisible(2);
    for (int line = 0; line < 6; ++line)
        EXPECT_TRUE(control->GetLineVisible(line)) << line;
    // Collapse and expand the children of the first line.
    accessor.CollapseChildren(0);
    EXPECT_TRUE(accessor.GetFoldExpanded(0));
    EXPECT_FALSE(accessor.GetFoldExpanded(1));
    EXPECT_FALSE(control->GetLineVisible(2));
    accessor.ExpandChildren(0);
    EXPECT_TRUE(accessor.GetFoldExpanded(1));
    EXPECT_TRUE(control->GetLineVisible(2));
    // A position on a hidden line is revealed too.
    accessor.ToggleFold(1);
    accessor.EnsurePositionVisible(accessor.PositionFromLine(2) + 1);
    EXPECT_TRUE(control->GetLineVisible(2));
}

// The first element decides: declarations, comments and instructions before it are skipped, even
// with "<" inside them. The version is read from that element's own tag, so one on a child does
// not count, and it is 1 when none is found or the text is no stylesheet.
TEST(ScintillaAccessorXslt, DetectXsltVersion)
{
    const struct
    {
        const char16_t* text;
        bool stylesheet;
        int version;
    } cases[] = {
        {u"<?xml version=\"1.0\"?>\n<!-- c < d -->\n<xsl:stylesheet xmlns:xsl=\"x\" version=\"2.0\">", true,
         2},
        {u"<xsl:stylesheet version = '2.0'>", true, 2},
        {u"<xsl:stylesheet version=\"2.01\">", true, 2},
        {u"<xsl:stylesheet version=\"1.0\">", true, 1},
        {u"<xsl:stylesheet\n version=\"2.0\">", true, 1},
        {u"<xsl:stylesheet><x version=\"2.0\"/>", true, 1},
        {u"<xsl:transform version=\"2.0\">", true, 2},
        {u"<root/><xsl:stylesheet version=\"2.0\">", false, 1},
        {u"<!DOCTYPE x><?pi?><xsl:transform>", true, 1},
        {u"<?pi a<b?><!-- <x> --><xsl:stylesheet version='2.0'>", true, 2},
        {u"<!-- <xsl:stylesheet version='2.0'> --><r/>", false, 1},
        {u"<root/>", false, 1},
        {u"", false, 1},
    };
    for (const auto& c : cases)
    {
        ScintillaTestWindow window;
        window.accessor.SetText(c.text);
        // No case expects 0, so the check also shows that the version is written when the answer
        // is false.
        int version = 0;
        EXPECT_EQ(window.accessor.DetectXSLTVersion(&version), c.stylesheet) << std::u16string(c.text).size();
        EXPECT_EQ(version, c.version) << std::u16string(c.text).size();
        // The version pointer may be null when just the yes or no is wanted.
        EXPECT_EQ(window.accessor.DetectXSLTVersion(nullptr), c.stylesheet);
    }
}

// A plain static control stands in for the component. It does not know the component's messages
// and answers 0 to them, and the accessor's calls must cope with that.
TEST(ScintillaAccessorDispatch, AWindowThatDoesNotAnswerMakesEveryMessageReadAsZero)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, u"Static", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 1));
    ScintillaAccessor accessor;
    EXPECT_EQ(accessor.Send(SCI_GETLENGTH), 0); // no window yet
    accessor.SetWindow(&plain);
    accessor.SetText(u"abc");
    EXPECT_EQ(accessor.Send(SCI_GETLENGTH), 0);
    EXPECT_EQ(accessor.GetTextLength(), 0);
    EXPECT_TRUE(accessor.GetText().IsEmpty());
    EXPECT_EQ(accessor.GetLineCount(), 0);
    // This 0 is the unanswered message, not a match at the start of the text.
    EXPECT_EQ(accessor.FindNext(QoString(u"a")), 0);
    EXPECT_EQ(accessor.ReplaceAll(QoString(u"a"), QoString(u"b"), false), 0);
    EXPECT_FALSE(accessor.DetectXSLTVersion(nullptr));
    plain.DestroyWindow();
    frame.DestroyWindow();
}
