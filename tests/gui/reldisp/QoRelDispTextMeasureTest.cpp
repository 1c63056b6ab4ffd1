// Measured text widths: the quick path for plain lines must give exactly what a full text layout
// gives, on memory and window surfaces, for fonts of several sizes and styles.
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Printable ASCII from 0x20 to 0x7E is 95 characters, so the loops make 9025 pairs, or 18050 code
// units. They fill 300 texts of 60 units, and a last one of 50 goes in after the loops.
std::vector<std::u16string> Corpus()
{
    std::vector<std::u16string> texts = {u"item 12345 of the tree",
                                         u"Thing",
                                         u"AVAWAYAToTaTe",
                                         u"ffi fl ff",
                                         u"  leading and trailing  ",
                                         u"W.A.V.E. y, r. T; f'",
                                         u"1111 0000 7777",
                                         u"LocalBusiness",
                                         u"PerformingArtsTheater",
                                         u"a",
                                         u" ",
                                         u"~!@#$%^&*()_+"};
    // Every printable pair, which covers any kerning or ligature between two characters.
    std::u16string pairs;
    for (char16_t a = 0x20; a <= 0x7E; ++a)
        for (char16_t b = 0x20; b <= 0x7E; ++b)
        {
            pairs += a;
            pairs += b;
            // Units are added two at a time, so a text reaches exactly 60 and no pair is split
            // between two texts.
            if (pairs.size() >= 60)
            {
                texts.push_back(pairs);
                pairs.clear();
            }
        }
    texts.push_back(pairs);
    return texts;
}

// Mismatching texts of the corpus on the device context, the first few reported.
int Mismatches(CDC& dc, const std::vector<std::u16string>& texts, const char* where)
{
    int mismatches = 0;
    for (const std::u16string& text : texts)
    {
        RECT r{0, 0, 0, 0};
        // DT_CALCRECT sizes the rectangle without drawing. DT_NOPREFIX keeps the corpus's & an
        // ordinary character; taken as a mnemonic mark it would vanish from this width but not
        // from GetTextExtent's.
        dc.DrawText(text.c_str(), int(text.size()), &r, DT_NOPREFIX | DT_CALCRECT);
        const CSize full = dc.GetTextExtent(text.c_str(), int(text.size()));
        // The counter moves only on a mismatch, so the first three are reported and later ones are
        // merely counted.
        if (r.right - r.left != full.cx && ++mismatches < 4)
            ADD_FAILURE() << where << ": " << std::string(text.begin(), text.end()) << " " << r.right - r.left
                          << " against " << full.cx;
    }
    return mismatches;
}

TEST(TextMeasureTest, PlainLinesMeasureAsAFullLayoutDoes)
{
    const std::vector<std::u16string> texts = Corpus();
    CWnd window;
    ASSERT_TRUE(
        window.CreateEx(0, nullptr, u"measure", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    // Held by pointer so that the device context can be released while its window still exists.
    auto clientDC = std::make_unique<CClientDC>(&window);
    CDC& client = *clientDC;
    // Six heights, two weights and two slants give 24 fonts, each measured on both surfaces. A
    // negative height asks for a character height rather than a cell height.
    for (const int height : {-9, -11, -13, -16, -21, -27})
        for (const int weight : {FW_NORMAL, FW_BOLD})
            for (const BYTE italic : {BYTE(0), BYTE(1)})
            {
                // Zeroing the structure also terminates the face name, since the copy below brings
                // no terminator.
                LOGFONTW log{};
                log.lfHeight = height;
                log.lfWeight = weight;
                log.lfItalic = italic;
                std::u16string face = u"Liberation Sans";
                std::copy(face.begin(), face.end(), log.lfFaceName);
                CFont font;
                ASSERT_TRUE(font.CreateFontIndirect(&log));
                SCOPED_TRACE("height " + std::to_string(height) + " weight " + std::to_string(weight) +
                             " italic " + std::to_string(int(italic)));
                QoMemorySurface surface(10, 10);
                // The former font goes back in after measuring, because a font must not be
                // destroyed while it is selected.
                CFont* old = surface.dc.SelectObject(&font);
                EXPECT_EQ(Mismatches(surface.dc, texts, "memory"), 0);
                surface.dc.SelectObject(old);
                old = client.SelectObject(&font);
                EXPECT_EQ(Mismatches(client, texts, "window"), 0);
                client.SelectObject(old);
            }
    clientDC.reset();
    window.DestroyWindow();
}
} // namespace
