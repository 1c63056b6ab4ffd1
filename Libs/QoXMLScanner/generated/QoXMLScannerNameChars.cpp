// The unit tests behind the name and character productions. A surrogate unit passes none of them.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

namespace
{
#include "Libs/QoXMLScanner/generated/QoXMLScannerNameBitmaps.inc"

inline bool TestBit(const uint32_t* words, unsigned offset)
{
    return (words[offset >> 5] >> (offset & 31)) & 1u;
}

// One shape for both fourth-edition tables: three bit-table stretches and two whole runs.
inline bool InFourthEditionClass(char16_t ch, const uint32_t* low, const uint32_t* latin,
                                 const uint32_t* kana)
{
    if (ch < 0x1200)
        return TestBit(low, ch);
    if (ch >= 0x1E00 && ch < 0x21A0)
        return TestBit(latin, ch - 0x1E00u);
    if (ch >= 0x3000 && ch < 0x3140)
        return TestBit(kana, ch - 0x3000u);
    return (ch >= 0x4E00 && ch <= 0x9FA5) || (ch >= 0xAC00 && ch <= 0xD7A3);
}
} // namespace

bool QoXMLScanner_IsXMLChar(char16_t ch)
{
    if (ch >= 0x20)
        return ch <= 0xD7FF || (ch >= 0xE000 && ch <= 0xFFFD);
    return ch == 0x9 || ch == 0xA || ch == 0xD;
}

bool QoXMLScanner_IsLetterEd4(char16_t ch)
{
    return InFourthEditionClass(ch, scannerLetterLow, scannerLetterLatin, scannerLetterKana);
}

// Wider than the fifth edition's NameStartChar: every Char from #xF8 up counts as a letter.
bool QoXMLScanner_IsLetterEd5(char16_t ch)
{
    if (ch < 0xC0)
        return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
    if (ch < 0xF8)
        return ch != 0xD7 && ch != 0xF7;
    return QoXMLScanner_IsXMLChar(ch);
}

bool QoXMLScanner_IsNameCharRelaxed(char16_t ch)
{
    if (ch >= 0x100)
        return QoXMLScanner_IsXMLChar(ch);
    return QoXMLScanner_IsLetterEd5(ch) || (ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'-' ||
           ch == u'_' || ch == u':' || ch == 0xB7;
}

bool QoXMLScanner_IsNameCharFourthEdition(char16_t ch)
{
    return InFourthEditionClass(ch, scannerNameCharLow, scannerNameCharLatin, scannerNameCharKana);
}
