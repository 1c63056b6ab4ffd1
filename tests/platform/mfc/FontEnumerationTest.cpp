/*
 * Exercises font enumeration through a collecting callback, and the per-face character lookup
 * directly. Enumerate passes a FaceList through the LPARAM argument, CollectFace appends a copy of
 * each reported face, and the tests inspect the list once the walk is over. An empty face name
 * lists the families, a given name the styles of that family. The expectations need Liberation
 * Sans and DejaVu Sans to be installed.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/FontEnumeration.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
struct EnumeratedFace
{
    std::u16string face;
    std::u16string fullName;
    std::u16string style;
    LONG weight;
    BYTE italic;
    BYTE charset;
    DWORD type;
    NEWTEXTMETRICW metrics;
};

struct FaceList
{
    std::vector<EnumeratedFace> faces;
    // Number of faces after which CollectFace ends the walk; 0 means no limit.
    size_t stopAfter = 0;
};

int CollectFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data)
{
    auto* list = reinterpret_cast<FaceList*>(data);
    // LOGFONTW is the first member of ENUMLOGFONTEXW, so the same pointer also reaches the full
    // name and style.
    const auto* log = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
    list->faces.push_back({font->lfFaceName, log->elfFullName, log->elfStyle, font->lfWeight, font->lfItalic,
                           font->lfCharSet, type, *static_cast<const NEWTEXTMETRICW*>(metrics)});
    // The face is stored before this check, so with stopAfter 2 the first call answers 1 (1 < 2)
    // and the second answers 0 with both faces kept.
    return list->stopAfter == 0 || list->faces.size() < list->stopAfter ? 1 : 0;
}

FaceList Enumerate(const char16_t* face, BYTE charset = DEFAULT_CHARSET, size_t stopAfter = 0)
{
    LOGFONTW pattern{};
    pattern.lfCharSet = charset;
    // The + 1 copies the terminating zero too. The length is not checked, so a name must fit
    // lfFaceName with its terminator.
    std::char_traits<char16_t>::copy(pattern.lfFaceName, face, std::char_traits<char16_t>::length(face) + 1);
    FaceList list;
    list.stopAfter = stopAfter;
    QoMemorySurface surface(4, 4);
    EnumFontFamiliesExW(surface.dc.GetSafeHdc(), &pattern, CollectFace, reinterpret_cast<LPARAM>(&list), 0);
    return list;
}

TEST(FontEnumeration, EveryFamilyOnceInNameOrder)
{
    FaceList all = Enumerate(u"");
    ASSERT_GT(all.faces.size(), 1u);
    std::vector<std::u16string> names;
    for (const EnumeratedFace& f : all.faces)
    {
        names.push_back(f.face);
        EXPECT_EQ(f.type, TRUETYPE_FONTTYPE);
        EXPECT_EQ(f.charset, ANSI_CHARSET) << "the default character set reports itself as ANSI";
        EXPECT_GT(f.metrics.tmHeight, 0);
        EXPECT_EQ(f.metrics.ntmSizeEM, 2048u);
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // adjacent_find compares neighbours only, so it proves uniqueness only together with the sort
    // order checked above.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "one entry per family";
    // The fonts the set-up installs.
    EXPECT_NE(std::find(names.begin(), names.end(), u"DejaVu Sans"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Liberation Sans"), names.end());
    for (const EnumeratedFace& f : all.faces)
        if (f.face == u"Liberation Sans")
        {
            EXPECT_EQ(f.weight, FW_NORMAL) << "a family is listed by its regular style";
            EXPECT_EQ(f.italic, 0);
            EXPECT_EQ(f.fullName, u"Liberation Sans");
        }
}

TEST(FontEnumeration, StylesOfOneFamily)
{
    // The lower-case name shows that lookup ignores case; the faces must still report the
    // installed spelling.
    FaceList styles = Enumerate(u"liberation sans", 238);
    // Fatal on a mismatch, because the loop below indexes four entries.
    ASSERT_EQ(styles.faces.size(), 4u) << "regular, bold, italic and bold italic";
    struct Expected
    {
        const char16_t* style;
        LONG weight;
        BYTE italic;
        DWORD flags;
    };
    // The order matters: entry i is compared with the i-th face reported.
    const Expected expected[] = {{u"Regular", FW_NORMAL, 0, NTM_REGULAR},
                                 {u"Bold", FW_BOLD, 0, NTM_BOLD},
                                 {u"Italic", FW_NORMAL, 1, NTM_ITALIC},
                                 {u"Bold Italic", FW_BOLD, 1, NTM_BOLD | NTM_ITALIC}};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const EnumeratedFace& f = styles.faces[i];
        EXPECT_EQ(f.face, u"Liberation Sans");
        EXPECT_EQ(f.style, expected[i].style);
        EXPECT_EQ(f.weight, expected[i].weight);
        EXPECT_EQ(f.italic, expected[i].italic);
        EXPECT_EQ(f.metrics.ntmFlags, expected[i].flags);
        EXPECT_EQ(f.charset, 238) << "a character set asked for is reported";
    }
    EXPECT_EQ(styles.faces[1].fullName, u"Liberation Sans Bold");
    EXPECT_LT(styles.faces[0].metrics.tmAveCharWidth, styles.faces[1].metrics.tmAveCharWidth)
        << "the bold style is measured as bold";
}

TEST(FontEnumeration, UnknownFacesAndStoppingEarly)
{
    EXPECT_TRUE(Enumerate(u"No Such Face Here").faces.empty());
    LOGFONTW pattern{};
    pattern.lfCharSet = DEFAULT_CHARSET;
    // Without a device context and a callback the call returns 0.
    EXPECT_EQ(EnumFontFamiliesExW(nullptr, &pattern, nullptr, 0, 0), 0);
    FaceList two = Enumerate(u"", DEFAULT_CHARSET, 2);
    EXPECT_EQ(two.faces.size(), 2u) << "a callback that answers 0 ends the walk";
}
} // namespace

TEST(FaceCharacters, AFaceAnswersForItsOwnGlyphsOnly)
{
    EXPECT_TRUE(QoFaceHasCharacter(u"DejaVu Sans", U'?'));
    EXPECT_TRUE(QoFaceHasCharacter(u"dejavu sans", U'A'));
    // No fallback to another face, and nothing for a face that is not installed.
    EXPECT_FALSE(QoFaceHasCharacter(u"DejaVu Sans", U'\U0010FFFD'));
    EXPECT_FALSE(QoFaceHasCharacter(u"No Such Face", U'?'));
    // An empty name matches no face here, whereas in Enumerate it stands for all families.
    EXPECT_FALSE(QoFaceHasCharacter(u"", U'?'));
}
